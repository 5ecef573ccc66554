/*
 * Works out which interface language the program uses and which resource library supplies its
 * texts. ReadConfigIni and ScanLanguageFolders gather the forced setting and the additional
 * languages, LanguageIdOfLocale turns a locale name into an id, and ChooseLanguage weighs such
 * inputs in a fixed order: forced, then a non-zero profile value, then the system id.
 * ChooseLanguage writes no settings itself; it loads through the function it is given and reports
 * in CLanguageChoice what the caller is to store.
 */
#include "language.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The C library's decimal conversion: blanks, a sign, leading digits; 0 when none.
int32_t DecimalPrefix(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long v = 0;
    // The cap at 2^32 keeps a long run of digits from overflowing, yet stays above INT32_MAX so
    // that the clamp below still sees the value as too large: "99999999999" ends as 2147483647.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        v = std::min<long long>(v * 10 + (s[i] - '0'), 1LL << 32);
    v = negative ? -v : v;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Reads one key of one section of an INI file (names compared in any case).
std::optional<std::string> IniValue(const std::string& path, const std::string& section, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t.front() == '[') {
            const size_t close = t.find(']');
            inSection = close != std::string::npos && Lower(Trim(t.substr(1, close - 1))) == Lower(section);
            continue;
        }
        const size_t eq = t.find('=');
        // The first match wins, and its value keeps its own case. A file that can't be opened
        // yields no lines and so nullopt.
        if (inSection && eq != std::string::npos && Lower(Trim(t.substr(0, eq))) == Lower(key))
            return Trim(t.substr(eq + 1));
    }
    return std::nullopt;
}

struct CChineseSub {
    uint16_t sublanguage;
    const char* library;
    int index;
};
constexpr uint16_t kPrimaryChinese = 4;
constexpr CChineseSub kChineseSubs[] = {
    {2, kSimplifiedLibrary, kLanguageSimplified},
    {1, kTraditionalLibrary, kLanguageTraditional},
};

const CLanguageEntry* EntryOfId(const std::vector<CLanguageEntry>& entries, int id)
{
    for (const CLanguageEntry& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Loads an additional language's library; its name is remembered even when it fails.
// Its texts are kept under the entry's id, the language index it is chosen by.
void LoadEntry(const CLanguageEntry* entry, const LanguageLoader& load, CLanguageChoice& out)
{
    if (!entry)
        return;
    out.currentLibraryName = entry->library;
    const std::string file = entry->folder.empty() ? entry->library : (fs::path(entry->folder) / entry->library).string();
    if (load(file, entry->id)) {
        out.loadedLibrary = entry->library;
        out.loadedLanguage = entry->id;
    }
}

}  // namespace

CConfigIni ReadConfigIni(const std::string& programFolder)
{
    CConfigIni cfg;
    const std::string path = (fs::path(programFolder) / kConfigIniName).string();
    std::ifstream probe(path);
    // On some systems a folder opens as a stream without error, so a folder of that name is ruled
    // out too; the defaults then stay.
    if (!probe.is_open() || fs::is_directory(path))
        return cfg;
    cfg.readable = true;
    // Section and key names match in any case, but the value must be exactly YES.
    cfg.forced = IniValue(path, kLanguageInfoSection, "bSing").value_or("NO") == "YES";
    const auto lang = IniValue(path, kLanguageInfoSection, "Language");
    // A missing key gives 1, while a value without leading digits gives 0.
    cfg.forcedLanguage = lang ? DecimalPrefix(*lang) : 1;
    return cfg;
}

bool ParseLanguageLine(const std::string& line, CLanguageEntry& entry)
{
    const size_t first = line.find(',');
    if (first == std::string::npos)
        return false;
    // Cutting at the first and the last comma lets the library part hold commas itself.
    // "German,german.dll,7" gives German, german.dll and 7; in "German,7" both positions are the
    // same and the library is empty.
    const size_t last = line.rfind(',');
    entry.displayName = line.substr(0, first);
    entry.library = last > first ? line.substr(first + 1, last - first - 1) : std::string();
    entry.id = DecimalPrefix(line.substr(last + 1));
    return true;
}

std::vector<std::string> ReadLanguageList(const std::string& programFolder)
{
    std::vector<std::string> lines;
    std::ifstream in(fs::path(programFolder) / kLanguageListName);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line longer than the reader's buffer is read as several lines.
        const size_t piece = kLanguageLineMax - 1;
        // A line of 2000 characters becomes pieces of 1023 and 977, and each is later parsed as a
        // line of its own. Empty lines are kept.
        if (line.size() <= piece)
            lines.push_back(line);
        else
            for (size_t pos = 0; pos < line.size(); pos += piece)
                lines.push_back(line.substr(pos, piece));
    }
    return lines;
}

void AddLanguageEntry(const std::vector<std::string>& languageLines, const std::string& fileName,
                      std::vector<CLanguageEntry>& entries, const std::string& folder)
{
    const std::string name = Lower(fileName);
    for (const std::string& line : languageLines) {
        CLanguageEntry e;
        if (!ParseLanguageLine(line, e))
            continue;
        e.library = Lower(e.library);
        // Stopping at the first match gives one entry per file found, even if the list names the
        // library twice; a copy in another folder still adds its own entry.
        if (e.library == name) {
            e.folder = folder;
            entries.push_back(e);
            return;
        }
    }
}

namespace {
void WalkFolder(const fs::path& folder, const std::vector<std::string>& lines, std::vector<CLanguageEntry>& entries)
{
    std::error_code ec;
    // The error_code forms don't throw: a folder that can't be read ends only its own loop, and
    // the walk goes on in the parent.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Symbolic links to folders are not followed, so a loop of links cannot trap the walk.
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(st)) {
            if (!name.empty() && name[0] != '.')
                WalkFolder(it->path(), lines, entries);
        } else if (!fs::is_symlink(st) || !fs::is_directory(it->path(), ec)) {
            // A link to a file is matched like a file; a link to a folder is neither entered nor
            // matched.
            AddLanguageEntry(lines, name, entries, folder.string());
        }
    }
}
}  // namespace

std::vector<CLanguageEntry> ScanLanguageFolders(const std::string& programFolder)
{
    std::vector<CLanguageEntry> entries;
    const std::vector<std::string> lines = ReadLanguageList(programFolder);
    if (lines.empty())
        return entries;
    WalkFolder(programFolder, lines, entries);
    return entries;
}

CLanguageChoice ChooseLanguage(const CLanguageInputs& in, const LanguageLoader& load)
{
    CLanguageChoice out;
    if (in.forced) {
        out.index = in.forcedLanguage;
        const char* library = in.forcedLanguage == kLanguageSimplified    ? kSimplifiedLibrary
                              : in.forcedLanguage == kLanguageTraditional ? kTraditionalLibrary
                                                                          : nullptr;
        // Only the two Chinese indexes need a library when forced, and a failed load ends the
        // choice with ok false and nothing to write. Another forced index, such as 3, is accepted
        // without a load.
        if (library) {
            if (!load(library, out.index)) {
                out.ok = false;
                out.failureText = in.forcedLanguage == kLanguageSimplified ? kNeedSimplifiedText : kNeedTraditionalText;
                return out;
            }
            out.loadedLibrary = library;
            out.loadedLanguage = out.index;
        }
        out.writeLanguage = out.index;
        return out;
    }

    // A non-zero profile index is kept even when its library fails to load; loadedLanguage then
    // stays 0 and writeLanguage stays empty.
    out.index = in.profileLanguage;
    out.resetWhetherLanguage = true;
    if (out.index == kLanguageSimplified || out.index == kLanguageTraditional) {
        const char* library = out.index == kLanguageSimplified ? kSimplifiedLibrary : kTraditionalLibrary;
        if (load(library, out.index)) {
            out.loadedLibrary = library;
            out.loadedLanguage = out.index;
        }
    } else if (out.index != 0) {
        LoadEntry(EntryOfId(in.entries, out.index), load, out);
    } else {
        // The low ten bits are the primary language, the rest the sublanguage: 0x0804 gives 4 and
        // 2, which kChineseSubs maps to Simplified, and 0x0404 gives 4 and 1, Traditional.
        const int primary = in.systemLangId & 0x3FF;
        const int sub = in.systemLangId >> 10;
        if (primary == 0) {
            out.index = kLanguageEnglish;
            out.writeLanguage = kLanguageEnglish;
        } else if (primary == kPrimaryChinese) {
            // English is set before the loop as the fallback: it stands when the sublanguage has
            // no row or its library fails to load.
            out.index = kLanguageEnglish;
            out.writeLanguage = kLanguageEnglish;
            for (const CChineseSub& s : kChineseSubs) {
                if (s.sublanguage == sub && load(s.library, s.index)) {
                    out.index = s.index;
                    out.writeLanguage = s.index;
                    out.loadedLibrary = s.library;
                    out.loadedLanguage = s.index;
                }
            }
        } else {
            // For 0x0407 this looks for the entry with id 7. The index stays 0 and writeLanguage
            // stays empty even when the library loads; loadedLanguage then tells which language it
            // is.
            LoadEntry(EntryOfId(in.entries, primary), load, out);
        }
    }
    return out;
}

namespace {
struct CLocaleId {
    const char* prefix;  // language, or language_territory
    uint16_t langId;
};
// The system language ids of the locales the program tells apart; more specific rows first.
constexpr CLocaleId kLocaleIds[] = {
    {"zh_cn", 0x0804}, {"zh_sg", 0x1004}, {"zh_tw", 0x0404}, {"zh_hk", 0x0C04}, {"zh_mo", 0x1404},
    {"zh", 0x0804},    {"en_us", 0x0409}, {"en_gb", 0x0809}, {"en", 0x0409},    {"de", 0x0407},
    {"fr", 0x040C},    {"es", 0x0C0A},    {"it", 0x0410},    {"ja", 0x0411},    {"ko", 0x0412},
    {"ru", 0x0419},    {"pt", 0x0416},    {"nl", 0x0413},    {"pl", 0x0415},    {"tr", 0x041F},
};
}  // namespace

uint16_t LanguageIdOfLocale(const std::string& localeName)
{
    std::string name = Lower(localeName);
    std::replace(name.begin(), name.end(), '-', '_');
    const size_t dot = name.find_first_of(".@");
    if (dot != std::string::npos)
        name.resize(dot);
    // The prefix must be the whole name or be followed by an underscore: "de_AT.UTF-8" is cut to
    // "de_at" and matches "de", while "den" would not. An unknown name gives 0, which
    // ChooseLanguage turns into English when it has to go by the system id.
    for (const CLocaleId& row : kLocaleIds) {
        const std::string p = row.prefix;
        if (name == p || (name.size() > p.size() && name.compare(0, p.size(), p) == 0 && name[p.size()] == '_'))
            return row.langId;
    }
    return 0;
}

std::string GetHelpFolder(const std::string& programFolder, int languageIndex)
{
    const char* sub = languageIndex == kLanguageSimplified    ? "Help/Si/"
                      : languageIndex == kLanguageTraditional ? "Help/Tr/"
                                                              : "Help/Eng/";
    std::string folder = programFolder;
    // An empty program folder gets no slash, so the result stays a relative path instead of
    // starting at the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + sub;
}

CRestartCommand LanguageRestartCommand(const std::string& ownExecutable)
{
    return CRestartCommand{ownExecutable, {}};
}

}  // namespace velmora
