// Interface language: "Config.ini", "Language.txt", the language choice,
// help folders and the restart for a new language.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Language indexes.
inline constexpr int kLanguageSimplified = 1;
inline constexpr int kLanguageTraditional = 2;
inline constexpr int kLanguageEnglish = 3;

// Files beside the program.
inline constexpr const char* kConfigIniName = "Config.ini";
inline constexpr const char* kLanguageInfoSection = "LanguageInfo";
inline constexpr const char* kLanguageListName = "Language.txt";
inline constexpr const char* kSimplifiedLibrary = "CHINESE.dll";
inline constexpr const char* kTraditionalLibrary = "TCHINESE.dll";
inline constexpr size_t kLanguageLineMax = 1024;

// Profile values of the language.
inline constexpr const char* kLanguagesSection = "Languages";
inline constexpr const char* kLanguageKey = "Language";
inline constexpr const char* kWhetherLanguageKey = "whetherLanguage";

// Messages when a forced Chinese library is missing (after the model name).
inline constexpr const char* kNeedSimplifiedText = "The Software only supports working under simple system.\n";
inline constexpr const char* kNeedTraditionalText = "The Software only supports working under traditional system.\n";

// One additional language of "Language.txt".
struct CLanguageEntry {
    std::string library;      // lower case
    std::string displayName;  // as written
    int32_t id = 0;
    std::string folder;       // where the library was found (empty: the program folder)
};

// What "Config.ini" says.
struct CConfigIni {
    bool readable = false;
    bool forced = false;
    int forcedLanguage = 1;
};

// Reads section "LanguageInfo" of "Config.ini" in the folder.
CConfigIni ReadConfigIni(const std::string& programFolder);
// Splits one "Language.txt" line into display name, library and id; false without a comma.
bool ParseLanguageLine(const std::string& line, CLanguageEntry& entry);
// The lines of "Language.txt" in the folder (line ends removed), empty when it is missing.
std::vector<std::string> ReadLanguageList(const std::string& programFolder);
// Appends the entry of the first line whose library equals the file name (any case), found
// in the folder.
void AddLanguageEntry(const std::vector<std::string>& languageLines, const std::string& fileName,
                      std::vector<CLanguageEntry>& entries, const std::string& folder = std::string());
// Walks the folder and its subfolders (none starting with '.') for language libraries.
std::vector<CLanguageEntry> ScanLanguageFolders(const std::string& programFolder);

// What the language choice works from.
struct CLanguageInputs {
    bool forced = false;
    int forcedLanguage = 1;
    int profileLanguage = 0;  // "Languages"/"Language", 0 when missing
    uint16_t systemLangId = 0;
    std::vector<CLanguageEntry> entries;
};

// What the language choice decided.
struct CLanguageChoice {
    bool ok = true;                     // false: start-up ends
    int index = 0;                      // the language index
    std::string loadedLibrary;          // the library file that became the resource source
    int loadedLanguage = 0;             // the language its texts are kept under (0: none loaded)
    std::string currentLibraryName;     // name of the additional language's library
    std::optional<int> writeLanguage;   // value to store as "Languages"/"Language"
    bool resetWhetherLanguage = false;  // "whetherLanguage" goes back to 0
    std::string failureText;            // text of the message box when !ok (without the model name)
};

// Tries to load a language library, by file name beside the program or by its path when it was
// found in another folder, as the texts of a language; true when it became the resource source.
using LanguageLoader = std::function<bool(const std::string& library, int index)>;

// Chooses the language: forced, profile, or the system language id.
CLanguageChoice ChooseLanguage(const CLanguageInputs& in, const LanguageLoader& load);

// The Windows-style language id (primary | sublanguage << 10) of a locale name like "zh_CN".
uint16_t LanguageIdOfLocale(const std::string& localeName);
// The help folder of a language index, with a closing '/'.
std::string GetHelpFolder(const std::string& programFolder, int languageIndex);

// The command that starts the program again: its own executable, no arguments.
struct CRestartCommand {
    std::string program;
    std::vector<std::string> arguments;
};
CRestartCommand LanguageRestartCommand(const std::string& ownExecutable);

}  // namespace velmora
