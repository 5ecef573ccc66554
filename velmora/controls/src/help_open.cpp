#include "help_open.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

namespace velmora {

namespace {
HelpBrowser& Browser()
{
    static HelpBrowser browser;
    return browser;
}
}  // namespace

std::string HelpPagePath(const std::string& programFolder, int language, const std::string& file,
                         const std::string& topic)
{
    const char* lang = language == 1 ? "Si" : (language == 2 ? "Tr" : "Eng");
    std::string stem = std::filesystem::path(file).stem().string();
    std::string page = topic;
    while (!page.empty() && (page.front() == ':' || page.front() == '/'))
        page.erase(page.begin());
    if (page.empty())
        page = "index.htm";
    return programFolder + "/help/" + lang + "/" + stem + "/" + page;
}

HelpBrowser SetHelpBrowser(HelpBrowser browser)
{
    std::swap(Browser(), browser);
    return browser;
}

bool OpenHelpTopic(const std::string& file, const std::string& topic)
{
    const int language = plat::StringTable::Instance().GetLanguage();
    const std::string page =
        HelpPagePath(QCoreApplication::applicationDirPath().toStdString(), language, file, topic);
    std::error_code ec;
    if (!std::filesystem::exists(page, ec)) {
        plat::MessageBox("Cannot open the help page " + page, plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    if (Browser())
        Browser()(page);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
    return true;
}

}  // namespace velmora
