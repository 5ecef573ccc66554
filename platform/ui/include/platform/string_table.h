// The program's string tables: every text by id in three languages (id n
// English, n+1 Simplified Chinese, n+2 Traditional Chinese).
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace plat {

// Language offsets of the triplet scheme.
enum StringLanguage { langEnglish = 0, langSimplified = 1, langTraditional = 2 };

// One row of an area's static table (UTF-8; a null or empty translation falls back to English).
struct StringEntry {
    unsigned id;
    const char* english;
    const char* simplified;
    const char* traditional;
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

    // Sets the current language: 1 Simplified, 2 Traditional, any other value English.
    void SetLanguage(int language);
    // The current language offset (0, 1 or 2).
    int GetLanguage() const { return m_language.load(); }

    // The text of id in the current language (English where no translation is given).
    // An id n+1 or n+2 of a registered triplet n gives that language's text itself.
    // An unknown id gives an empty text.
    std::string LoadString(unsigned id) const;
    // The text of a registered base id in the given language, with English fallback.
    std::string LoadString(unsigned id, int language) const;
    // True when id is a registered base id or a member of a registered triplet.
    bool HasString(unsigned id) const;

    // Reads a language file: UTF-8 lines "id<TAB>text" (id the English id, text with \n, \t and
    // \\ escapes) whose texts replace the given language's (1 or 2) texts. Blank lines, lines
    // starting with '#' and garbled lines are skipped. Gives the number of texts taken, or -1
    // when the file cannot be read or the language is not 1 or 2.
    int LoadLanguageFile(const std::string& path, int language);
    // Forgets the texts of every loaded language file.
    void ClearLanguageFiles();

private:
    struct Texts {
        std::array<std::string, 3> text;  // empty translation: English is used
    };
    const std::string* FindLocked(unsigned baseId, int language) const;

    mutable std::shared_mutex m_mutex;  // guards both maps
    std::unordered_map<unsigned, Texts> m_texts;
    std::array<std::unordered_map<unsigned, std::string>, 3> m_loaded;  // from language files
    std::atomic<int> m_language{langEnglish};
};

// Shorthands for the process-wide table.
void RegisterStrings(const StringEntry* entries, size_t count);
template <size_t N>
void RegisterStrings(const StringEntry (&entries)[N]) { RegisterStrings(entries, N); }
// The text of id in the current language.
std::string LoadString(unsigned id);

}  // namespace plat
