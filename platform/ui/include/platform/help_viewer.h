// The program's help pages: a help file name and topic ("Velmora.chm",
// "::/Main.htm") become the HTML page <help folder><name>/<topic> that the
// default browser shows; a missing page, or a desktop with no program to show
// it, gives one message box naming it.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace plat {

// The text of the message for a page that is missing (the page follows it).
inline constexpr const char* kHelpPageMissingText = "Cannot open the help page ";
// The text of the message when the desktop has no program that shows the page (the page follows it).
inline constexpr const char* kHelpViewerMissingText = "No program to show the help page is available: ";

// The help folder of a language beside the program: "<folder>/help/<Si|Tr|Eng>/"
// (1 Simplified, 2 Traditional, any other English).
std::string HelpFolder(const std::string& programFolder, int language);
// The page of a help file and topic: the file's name without ".chm" becomes a folder of the help
// folder, the topic (leading ':' and '/' dropped, "%20" read as a space) a page in it; no topic
// is "index.htm".
std::string HelpPagePath(const std::string& helpFolder, const std::string& file, const std::string& topic);

// Replaces the browser (tests record the pages); empty: the desktop's browser again. The browser
// answers false when it could not show the page.
using HelpBrowser = std::function<bool(const std::string& page)>;
HelpBrowser SetHelpBrowser(HelpBrowser browser);
// A recorder that returns nothing counts as a browser that showed the page.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&, const std::string&>>
HelpBrowser SetHelpBrowser(F recorder)
{
    return SetHelpBrowser(HelpBrowser([recorder = std::move(recorder)](const std::string& page) mutable {
        recorder(page);
        return true;
    }));
}

// Opens the page of a help file and topic (a Chinese page missing: the English one); false
// (after the message) when the page is missing or nothing could show it.
bool OpenHelpPage(const std::string& helpFolder, const std::string& file, const std::string& topic = std::string());
// Opens a page by its path as OpenHelpPage does.
bool OpenHelpFile(const std::string& page);

}  // namespace plat
