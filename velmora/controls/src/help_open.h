// Opens a topic of the program's help in the interface language, through the
// platform's help viewer: help/<Eng|Si|Tr>/<file name>/<topic> beside the program.
#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "platform/help_viewer.h"

namespace velmora {

// The page a help file and topic open for the language (1 Simplified, 2 Traditional, else English).
std::string HelpPagePath(const std::string& programFolder, int language, const std::string& file,
                         const std::string& topic);
// Replaces the browser (tests record the pages); empty: the default browser again.
using HelpBrowser = plat::HelpBrowser;
inline HelpBrowser SetHelpBrowser(HelpBrowser browser) { return plat::SetHelpBrowser(std::move(browser)); }
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&, const std::string&>>
HelpBrowser SetHelpBrowser(F recorder)
{
    return plat::SetHelpBrowser(std::move(recorder));
}
// The folder the program runs from, where its help folder lies; empty (the default): the
// folder of the running executable. The program's composition sets it.
void SetHelpProgramFolder(const std::string& folder);
// The help folder of the interface language beside the program.
std::string ProgramHelpFolder();
// Opens the topic in the current language; false (and the message) when the page is missing.
bool OpenHelpTopic(const std::string& file, const std::string& topic);
// Opens one of two topics of the program's help: the English one in English, the other in
// every other language.
bool OpenLanguageHelpTopic(const std::string& file, const std::string& englishTopic, const std::string& otherTopic);

}  // namespace velmora
