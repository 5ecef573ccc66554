/*
 * Builds the path of a help page from the program folder, the interface language and a topic, and
 * leaves opening it to the platform's viewer. The language is read anew at each call, so a switch
 * takes effect with the next topic opened.
 */
#include "help_open.h"

#include "platform/string_table.h"

#include <QCoreApplication>

namespace velmora {

std::string HelpPagePath(const std::string& programFolder, int language, const std::string& file,
                         const std::string& topic)
{
    return plat::HelpPagePath(plat::HelpFolder(programFolder, language), file, topic);
}

namespace {
std::string& HelpProgramFolder()
{
    // Created at first use, so the folder can be set even during static initialization.
    static std::string folder;
    return folder;
}
}  // namespace

void SetHelpProgramFolder(const std::string& folder) { HelpProgramFolder() = folder; }

std::string ProgramHelpFolder()
{
    const std::string& set = HelpProgramFolder();
    // The fallback asks Qt for the executable's folder, which needs an existing QCoreApplication.
    return plat::HelpFolder(set.empty() ? QCoreApplication::applicationDirPath().toStdString() : set,
                            plat::StringTable::Instance().GetLanguage());
}

bool OpenHelpTopic(const std::string& file, const std::string& topic)
{
    return plat::OpenHelpPage(ProgramHelpFolder(), file, topic);
}

bool OpenLanguageHelpTopic(const std::string& file, const std::string& englishTopic, const std::string& otherTopic)
{
    const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
    return OpenHelpTopic(file, english ? englishTopic : otherTopic);
}

}  // namespace velmora
