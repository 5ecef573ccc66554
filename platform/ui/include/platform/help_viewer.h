// The program's help pages: a help file name and topic ("Velmora.chm",
// "::/Main.htm") become the HTML page <help folder><name>/<topic> that the
// default browser shows; a missing page gives one message box naming it.
#pragma once
#include <functional>
#include <string>

namespace plat {

// The text of the message for a page that is missing (the page follows it).
inline constexpr const char* kHelpPageMissingText = "Cannot open the help page ";

// The help folder of a language beside the program: "<folder>/help/<Si|Tr|Eng>/"
// (1 Simplified, 2 Traditional, any other English).
std::string HelpFolder(const std::string& programFolder, int language);
// The page of a help file and topic: the file's name without ".chm" becomes a folder of the help
// folder, the topic (leading ':' and '/' dropped) a page in it; no topic is "index.htm".
std::string HelpPagePath(const std::string& helpFolder, const std::string& file, const std::string& topic);

// Replaces the browser (tests record the pages); empty: the default browser again.
using HelpBrowser = std::function<void(const std::string& page)>;
HelpBrowser SetHelpBrowser(HelpBrowser browser);

// Opens the page of a help file and topic; false (after the message) when the page is missing.
bool OpenHelpPage(const std::string& helpFolder, const std::string& file, const std::string& topic = std::string());

}  // namespace plat
