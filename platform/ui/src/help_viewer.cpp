/*
 * Builds the path of a help page from a folder, a help file's name and a topic, and opens it in
 * the installed browser function or, when there is none, through the desktop's URL handler.
 * OpenHelpPage joins the two steps; OpenHelpFile resolves the path first and reports a missing
 * page or a failed viewer in a warning box.
 */
#include "platform/help_viewer.h"

#include "platform/help_path.h"
#include "platform/message_box.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <utility>

namespace plat {

namespace {
HelpBrowser& Browser()
{
    // Made on first use, so it is ready whichever start-up code asks first.
    static HelpBrowser browser;
    return browser;
}
}  // namespace

std::string HelpFolder(const std::string& programFolder, int language)
{
    const char* lang = language == 1 ? "Si" : (language == 2 ? "Tr" : "Eng");
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "help/" + lang + "/";
}

std::string HelpPagePath(const std::string& helpFolder, const std::string& file, const std::string& topic)
{
    // Only the name counts: "x.chm", "/a/b/x.chm" and "x" open the same folder.
    std::string name = std::filesystem::path(file).filename().string();
    // The extension goes in any letter case: "X.CHM" gives "X". A name that is just ".chm" has
    // four characters and is kept.
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".chm")
            name.resize(name.size() - 4);
    }
    std::string page = DecodeHelpTopic(topic);
    // A decoded topic "::/intro.htm" ends as "intro.htm", which keeps the page relative to its
    // help file's folder.
    while (!page.empty() && (page.front() == ':' || page.front() == '/'))
        page.erase(page.begin());
    if (page.empty())
        page = "index.htm";
    std::string folder = helpFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name + "/" + page;
}

HelpBrowser SetHelpBrowser(HelpBrowser browser)
{
    // After the swap the parameter holds the previous browser, which the caller can put back
    // later.
    std::swap(Browser(), browser);
    return browser;
}

bool OpenHelpFile(const std::string& path)
{
    const std::string page = ResolveHelpPage(path);
    if (page.empty()) {
        MessageBox(kHelpPageMissingText + path, kMessageBoxCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool shown = Browser() ? Browser()(page)
                                 : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
    if (!shown) {
        MessageBox(kHelpViewerMissingText + page, kMessageBoxCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool OpenHelpPage(const std::string& helpFolder, const std::string& file, const std::string& topic)
{
    return OpenHelpFile(HelpPagePath(helpFolder, file, topic));
}

}  // namespace plat
