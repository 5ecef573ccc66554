// String tables by id in the triplet scheme, with texts from language files
// laid over the built-in ones.
#include "platform/string_table.h"

#include <QString>

#include <charconv>
#include <fstream>
#include <mutex>

namespace plat {
namespace {

int ClampLanguage(int language)
{
    return (language == langSimplified || language == langTraditional) ? language : langEnglish;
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

void StringTable::Register(const StringEntry* entries, size_t count)
{
    std::unique_lock lock(m_mutex);
    for (size_t i = 0; i < count; ++i) {
        const StringEntry& e = entries[i];
        Texts& t = m_texts[e.id];
        t.text[langEnglish] = e.english ? e.english : "";
        t.text[langSimplified] = e.simplified ? e.simplified : "";
        t.text[langTraditional] = e.traditional ? e.traditional : "";
    }
}

void StringTable::SetLanguage(int language)
{
    m_language.store(ClampLanguage(language));
}

const std::string* StringTable::FindLocked(unsigned baseId, int language) const
{
    auto loaded = m_loaded[language].find(baseId);
    if (loaded != m_loaded[language].end())
        return &loaded->second;
    auto it = m_texts.find(baseId);
    if (it == m_texts.end())
        return nullptr;
    const std::string& text = it->second.text[language];
    return text.empty() ? &it->second.text[langEnglish] : &text;
}

std::string StringTable::LoadString(unsigned id) const
{
    std::shared_lock lock(m_mutex);
    if (const std::string* s = FindLocked(id, m_language.load()))
        return *s;
    // A member of a triplet asked for by its own id.
    for (int offset = langSimplified; offset <= langTraditional; ++offset) {
        if (id >= static_cast<unsigned>(offset) && m_texts.count(id - offset))
            return *FindLocked(id - offset, offset);
    }
    return std::string();
}

std::string StringTable::LoadString(unsigned id, int language) const
{
    std::shared_lock lock(m_mutex);
    const std::string* s = FindLocked(id, ClampLanguage(language));
    return s ? *s : std::string();
}

bool StringTable::HasString(unsigned id) const
{
    std::shared_lock lock(m_mutex);
    for (int offset = langEnglish; offset <= langTraditional; ++offset) {
        if (id >= static_cast<unsigned>(offset) && m_texts.count(id - offset))
            return true;
    }
    return false;
}

int StringTable::LoadLanguageFile(const std::string& path, int language)
{
    if (language != langSimplified && language != langTraditional)
        return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::unordered_map<unsigned, std::string> taken;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        unsigned id = 0;
        const char* begin = line.data();
        auto [end, ec] = std::from_chars(begin, begin + tab, id);
        if (ec != std::errc() || end != begin + tab)
            continue;
        std::string text;
        if (!Unescape(line.substr(tab + 1), text) || !IsValidUtf8(text))
            continue;
        taken[id] = std::move(text);
    }
    const int count = static_cast<int>(taken.size());
    std::unique_lock lock(m_mutex);
    for (auto& [id, text] : taken)
        m_loaded[language][id] = std::move(text);
    return count;
}

void StringTable::ClearLanguageFiles()
{
    std::unique_lock lock(m_mutex);
    for (auto& map : m_loaded)
        map.clear();
}

void RegisterStrings(const StringEntry* entries, size_t count)
{
    StringTable::Instance().Register(entries, count);
}

std::string LoadString(unsigned id)
{
    return StringTable::Instance().LoadString(id);
}

}  // namespace plat
