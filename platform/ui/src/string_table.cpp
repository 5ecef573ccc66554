// String tables by id in the triplet scheme, with texts from language files
// laid over the built-in ones.
#include "platform/string_table.h"

#include "platform/ansi.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <mutex>

namespace plat {
namespace {

// The first field of a language-file line that translates a text without an id.
constexpr const char* kTextKey = "text";

// Languages that a language file may carry: not English (0, or the host's index 3).
bool IsFileLanguage(int language)
{
    return language > 0 && language != 3;
}

// Undoes the \n, \t and \\ escapes of a language file; false on a stray backslash.
bool Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // Steps onto the escaped character; a backslash at the end of the text has none and fails.
        if (++i >= in.size())
            return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

// Qt replaces malformed bytes with U+FFFD when decoding, so bad input does not survive the round
// trip: a lone 0xFF comes back as three different bytes.
bool IsValidUtf8(const std::string& s)
{
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return q.toUtf8() == QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

StringTable& StringTable::Instance()
{
    static StringTable table;
    return table;
}

// Registering an id again replaces all of its texts and its triplet flag. Null texts are stored as
// empty, which makes FindLocked fall back to English.
void StringTable::Register(const StringEntry* entries, size_t count)
{
    std::unique_lock lock(m_mutex);
    for (size_t i = 0; i < count; ++i) {
        const StringEntry& e = entries[i];
        Texts& t = m_texts[e.id];
        t.text[langEnglish] = e.english ? e.english : "";
        t.text[langSimplified] = e.simplified ? e.simplified : "";
        t.text[langTraditional] = e.traditional ? e.traditional : "";
        t.triplet = e.triplet;
    }
}

// Built-in texts exist only for these languages, so any other language maps to the English slot
// and the array index stays in range.
int StringTable::InlineSlot(int language)
{
    return (language == langSimplified || language == langTraditional) ? language : langEnglish;
}

void StringTable::SetLanguage(int language)
{
    m_language.store(IsFileLanguage(language) ? language : langEnglish);
}

// The caller must hold m_mutex, and the returned pointer is good only while it does. A language
// file's text comes first, then the built-in one, then English if that is empty. An empty text
// from a file is returned as it is.
const std::string* StringTable::FindLocked(unsigned id, int language) const
{
    auto loaded = m_loaded.find(language);
    if (loaded != m_loaded.end()) {
        auto text = loaded->second.byId.find(id);
        if (text != loaded->second.byId.end())
            return &text->second;
    }
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return nullptr;
    const std::string& text = it->second.text[InlineSlot(language)];
    return text.empty() ? &it->second.text[langEnglish] : &text;
}

std::string StringTable::LoadString(unsigned id) const
{
    std::shared_lock lock(m_mutex);
    // An id with a text of its own wins over being read as a member of a triplet.
    if (const std::string* s = FindLocked(id, m_language.load()))
        return *s;
    // A member of a triplet asked for by its own id; other neighbours are texts of their own.
    for (int offset = langSimplified; offset <= langTraditional; ++offset) {
        // The id is unsigned, so subtracting a larger offset would wrap round to a huge value.
        if (id < static_cast<unsigned>(offset))
            continue;
        auto it = m_texts.find(id - offset);
        // For a triplet registered at 100, asking for 100 + langTraditional gives its traditional
        // text whatever the current language. The base id was just found, so FindLocked cannot
        // return null here.
        if (it != m_texts.end() && it->second.triplet)
            return *FindLocked(id - offset, offset);
    }
    return std::string();
}

// Looks up just this id, without trying triplet members, and gives an empty string if it is
// unknown.
std::string StringTable::LoadString(unsigned id, int language) const
{
    std::shared_lock lock(m_mutex);
    const std::string* s = FindLocked(id, IsFileLanguage(language) ? language : langEnglish);
    return s ? *s : std::string();
}

// Consults only the registered tables, so an id known solely from a language file gives false even
// though LoadString can return its text.
bool StringTable::HasString(unsigned id) const
{
    std::shared_lock lock(m_mutex);
    if (m_texts.count(id))
        return true;
    for (int offset = langSimplified; offset <= langTraditional; ++offset) {
        if (id < static_cast<unsigned>(offset))
            continue;
        auto it = m_texts.find(id - offset);
        if (it != m_texts.end() && it->second.triplet)
            return true;
    }
    return false;
}

std::vector<unsigned> StringTable::RegisteredIds() const
{
    std::shared_lock lock(m_mutex);
    std::vector<unsigned> ids;
    ids.reserve(m_texts.size());
    for (const auto& [id, texts] : m_texts)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The whole English text is the key and must match exactly; without a translation it comes back
// unchanged.
std::string StringTable::TranslateText(const std::string& english) const
{
    std::shared_lock lock(m_mutex);
    auto loaded = m_loaded.find(m_language.load());
    if (loaded != m_loaded.end()) {
        auto it = loaded->second.byText.find(english);
        if (it != loaded->second.byText.end())
            return it->second;
    }
    return english;
}

// Returns -1 if the language is not allowed or the file cannot be opened, otherwise the number of
// distinct entries read. Malformed lines are skipped without failing the load.
int StringTable::LoadLanguageFile(const std::string& path, int language)
{
    if (!IsFileLanguage(language))
        return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    LoadedTexts taken;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark would otherwise become part of the first key.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        // The file is opened in binary mode, so the carriage return of a CRLF line ending is still
        // there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        if (line.compare(0, tab, kTextKey) == 0) {
            // Such a line has three fields, as in text, tab, Open, tab, Ouvrir. An empty English
            // field is refused, but an empty translation is accepted.
            const size_t second = line.find('\t', tab + 1);
            std::string english, text;
            if (second == std::string::npos || second == tab + 1 ||
                !Unescape(line.substr(tab + 1, second - tab - 1), english) ||
                !Unescape(line.substr(second + 1), text) || !IsValidUtf8(text))
                continue;
            taken.byText[english] = std::move(text);
            continue;
        }
        unsigned id = 0;
        const char* begin = line.data();
        auto [end, ec] = std::from_chars(begin, begin + tab, id);
        // The number must fill the whole field, so 12a is skipped rather than read as 12.
        if (ec != std::errc() || end != begin + tab)
            continue;
        std::string text;
        if (!Unescape(line.substr(tab + 1), text) || !IsValidUtf8(text))
            continue;
        // If an id occurs twice in the file, the later line wins and it counts once.
        taken.byId[id] = std::move(text);
    }
    const int count = static_cast<int>(taken.byId.size() + taken.byText.size());
    // Locked only for the merge, so lookups are not held up while the file is read. Entries
    // replace earlier ones with the same key and leave the rest of that language in place.
    std::unique_lock lock(m_mutex);
    LoadedTexts& into = m_loaded[language];
    for (auto& [id, text] : taken.byId)
        into.byId[id] = std::move(text);
    for (auto& [english, text] : taken.byText)
        into.byText[english] = std::move(text);
    return count;
}

// Built-in texts are kept, so lookups fall back to them.
void StringTable::ClearLanguageFiles()
{
    std::unique_lock lock(m_mutex);
    m_loaded.clear();
}

void RegisterStrings(const StringEntry* entries, size_t count)
{
    StringTable::Instance().Register(entries, count);
}

std::string LoadString(unsigned id)
{
    return StringTable::Instance().LoadString(id);
}

std::string TranslateText(const std::string& english)
{
    return StringTable::Instance().TranslateText(english);
}

// The codepage follows the language set at the time of the call, so the same bytes may decode
// differently after SetLanguage.
std::string AnsiForDisplay(std::string_view ansi)
{
    return AnsiToUtf8(ansi, CodepageForLanguage(StringTable::Instance().GetLanguage()));
}

std::string AnsiFromDisplay(std::string_view utf8)
{
    return Utf8ToAnsi(utf8, CodepageForLanguage(StringTable::Instance().GetLanguage()));
}

}  // namespace plat
