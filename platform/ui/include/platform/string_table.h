// The program's string tables: every text by its id, with its translations
// beside it or from a language file. Rows marked as triplets also answer to
// ids n+1 (Simplified Chinese) and n+2 (Traditional Chinese); every other id
// is its own text in every language.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <map>
#include <unordered_map>
#include <vector>

namespace plat {

// Language offsets of the triplet scheme.
enum StringLanguage { langEnglish = 0, langSimplified = 1, langTraditional = 2 };

// One row of an area's static table (UTF-8; a null or empty translation falls back to English).
// A triplet row owns ids n+1 and n+2 as its Simplified and Traditional texts.
struct StringEntry {
    unsigned id;
    const char* english;
    const char* simplified;
    const char* traditional;
    bool triplet = false;
};

// All registered texts of the process and the current language.
class StringTable {
public:
    // The process-wide table.
    static StringTable& Instance();

    // Adds an area's table; a later row with the same id replaces the earlier one.
    void Register(const StringEntry* entries, size_t count);
    template <size_t N>
    void Register(const StringEntry (&entries)[N]) { Register(entries, N); }

    // Sets the current language: 1 Simplified, 2 Traditional, another positive value the
    // language of a loaded language file, anything else English.
    void SetLanguage(int language);
    // The current language offset of the built-in texts (0, 1 or 2).
    int GetLanguage() const { return InlineSlot(m_language.load()); }

    // The text of id in the current language (English where no translation is given).
    // An id n+1 or n+2 of a registered triplet n gives that language's text itself.
    // An unknown id gives an empty text.
    std::string LoadString(unsigned id) const;
    // The text of a registered id in the given language, with English fallback.
    std::string LoadString(unsigned id, int language) const;
    // True when id is a registered id or a member of a registered triplet.
    bool HasString(unsigned id) const;
    // Every registered id (triplet members not included), in ascending order.
    std::vector<unsigned> RegisteredIds() const;

    // A text that has no id (a menu item, a dialog caption) in the current language: the
    // language file's translation, else the English text itself.
    std::string TranslateText(const std::string& english) const;

    // Reads a language file: UTF-8 lines "id<TAB>text" (id the English id) and
    // "text<TAB>English<TAB>translation" for texts without an id (the texts may escape a line
    // break, a tab and a backslash as \n, \t and \\), taken as the given language's texts.
    // Blank lines, lines starting with '#' and garbled lines are skipped. Gives the number of
    // texts taken, or -1 when the file cannot be read or the language is English (0 or 3) or
    // negative.
    int LoadLanguageFile(const std::string& path, int language);
    // Forgets the texts of every loaded language file.
    void ClearLanguageFiles();

private:
    struct Texts {
        std::array<std::string, 3> text;  // empty translation: English is used
        bool triplet = false;
    };
    struct LoadedTexts {
        std::unordered_map<unsigned, std::string> byId;
        std::unordered_map<std::string, std::string> byText;
    };
    static int InlineSlot(int language);
    const std::string* FindLocked(unsigned id, int language) const;

    mutable std::shared_mutex m_mutex;  // guards both maps
    std::unordered_map<unsigned, Texts> m_texts;
    std::map<int, LoadedTexts> m_loaded;  // from language files, by language
    std::atomic<int> m_language{langEnglish};
};

// Shorthands for the process-wide table.
void RegisterStrings(const StringEntry* entries, size_t count);
template <size_t N>
void RegisterStrings(const StringEntry (&entries)[N]) { RegisterStrings(entries, N); }
// The text of id in the current language.
std::string LoadString(unsigned id);
// A text without an id in the current language.
std::string TranslateText(const std::string& english);

// A text kept as ANSI bytes (a project file's row, bus and bar names) as UTF-8 to show, in
// the code page of the current language (Windows-1252, GBK or Big5); the system's own texts
// are UTF-8 already and are shown as they are.
std::string AnsiForDisplay(std::string_view ansi);
// A shown (typed) text back to ANSI bytes in the current language's code page.
std::string AnsiFromDisplay(std::string_view utf8);

}  // namespace plat
