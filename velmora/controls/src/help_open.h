// Opens a topic of the program's help in the default browser: the file and
// topic ("Velmora.chm", "::/Main.htm") become help/<Eng|Si|Tr>/<file stem>/<topic>
// beside the program; a missing page gives one message box naming it.
#pragma once
#include <functional>
#include <string>

namespace velmora {

// The page a help file and topic open for the language (1 Simplified, 2 Traditional, else English).
std::string HelpPagePath(const std::string& programFolder, int language, const std::string& file,
                         const std::string& topic);
// Replaces the browser (tests record the pages); empty: the default browser again.
using HelpBrowser = std::function<void(const std::string& page)>;
HelpBrowser SetHelpBrowser(HelpBrowser browser);
// Opens the topic in the current language; false (and the message) when the page is missing.
bool OpenHelpTopic(const std::string& file, const std::string& topic);

}  // namespace velmora
