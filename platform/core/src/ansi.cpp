/*
 * Fills and reads fixed character fields, and converts text between ANSI code pages and UTF-8
 * through iconv. Both directions fetch a converter from a per-thread cache and hand it to one
 * shared loop, with a callback that decides what replaces a refused sequence. Fetching a converter
 * also resets it, so no shift state passes from one text to the next. Where iconv offers no
 * converter, ASCII still passes and the rest is replaced by a marker.
 */
#include "platform/ansi.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {

TextCodepage CodepageForLanguage(int language)
{
    switch (language) {
    case 1: return TextCodepage::GBK;
    case 2: return TextCodepage::Big5;
    default: return TextCodepage::Windows1252;
    }
}

void CopyToField(char* field, size_t n, std::string_view text)
{
    if (!field || n == 0)
        return;
    // One byte is held back for the terminator: with n = 4, "abcdef" is stored as "abc" and a
    // zero. A zero inside the text ends it sooner, so "a\0b" leaves one character and three zeros.
    size_t len = text.size() < n - 1 ? text.size() : n - 1;
    if (const void* nul = std::memchr(text.data(), 0, len))
        len = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    if (len)
        std::memcpy(field, text.data(), len);
    std::memset(field + len, 0, n - len);
}

std::string FieldText(const char* field, size_t n)
{
    if (!field)
        return {};
    const void* nul = std::memchr(field, 0, n);
    const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : n;
    return std::string(field, len);
}

namespace {

const char* iconvName(TextCodepage cp)
{
    switch (cp) {
    case TextCodepage::GBK: return "CP936";   // GBK as Windows has it (0x80 is the euro sign)
    case TextCodepage::Big5: return "CP950";  // Big5 as Windows has it
    default: return "CP1252";
    }
}

// One converter per code page and direction, per thread (iconv_t is not shareable).
class Converters {
public:
    // Runs when the owning thread ends, as the object is thread_local.
    ~Converters()
    {
        for (auto& row : m_cd)
            for (iconv_t cd : row)
                if (cd != invalid())
                    iconv_close(cd);
    }
    // toUtf8: ANSI -> UTF-8; otherwise UTF-8 -> ANSI. Returns invalid() when iconv lacks it.
    iconv_t get(TextCodepage cp, bool toUtf8)
    {
        iconv_t& cd = m_cd[static_cast<int>(cp)][toUtf8 ? 0 : 1];
        // The flag makes a failed open final for this thread, so a missing converter is not looked
        // up again on each call.
        if (cd == invalid() && !m_tried[static_cast<int>(cp)][toUtf8 ? 0 : 1]) {
            m_tried[static_cast<int>(cp)][toUtf8 ? 0 : 1] = true;
            cd = toUtf8 ? iconv_open("UTF-8", iconvName(cp)) : iconv_open(iconvName(cp), "UTF-8");
        }
        if (cd != invalid())
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return cd;
    }
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    // Each slot needs its explicit invalid() because a zeroed one would pass for an open
    // converter. The rows are indexed by TextCodepage, so a new code page needs a row here and in
    // m_tried.
    iconv_t m_cd[3][2] = {{invalid(), invalid()}, {invalid(), invalid()}, {invalid(), invalid()}};
    bool m_tried[3][2] = {};
};

Converters& converters()
{
    thread_local Converters c;
    return c;
}

// Handles code points up to U+FFFF, enough for its callers, which pass nothing above U+FFFD. For
// example, 0x81 becomes C2 81.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at s (0 when it is not one), and its code point.
size_t utf8Sequence(const unsigned char* s, size_t left, uint32_t& cp)
{
    const unsigned char c = s[0];
    size_t len;
    uint32_t min;
    if (c < 0x80) { cp = c; return 1; }
    else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (left < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
    // must reach. Surrogates and values past U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Runs cd over in; onBad is called at each sequence iconv refuses and returns how many input bytes it consumed.
template <class OnBad>
std::string convert(iconv_t cd, std::string_view in, size_t factor, OnBad onBad)
{
    std::string out;
    // The factor is a first guess at output bytes per input byte; a guess too small costs a
    // resize, not data.
    out.resize(in.size() * factor + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Taken before the result is examined, because iconv may have converted a good stretch,
        // and moved src past it, before it stopped.
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ or EINVAL: a byte sequence the converter refuses.
        out.resize(used);
        // The output is first cut to what is in use, so the callback's replacement lands right
        // behind the converted text. It must consume between 1 and srcLeft bytes: zero would loop
        // forever, and more would wrap srcLeft.
        const size_t skip = onBad(reinterpret_cast<const unsigned char*>(src), srcLeft, out);
        used = out.size();
        out.resize(used + srcLeft * factor + 16);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

bool isUnused1252(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi, TextCodepage cp)
{
    if (ansi.empty())
        return {};
    // One byte is consumed per refusal, so the byte after a bad lead byte gets its own chance. A
    // GBK text ending in a lone 0x81 ends in U+FFFD, while a refused 0x81 in Windows-1252 becomes
    // U+0081, which Utf8ToAnsi can turn back.
    auto onBad = [cp](const unsigned char* s, size_t left, std::string& out) -> size_t {
        if (cp == TextCodepage::Windows1252 && (s[0] < 0x80 || isUnused1252(s[0])))
            appendUtf8(out, s[0]);
        else
            appendUtf8(out, 0xFFFD);
        return 1;
    };
    iconv_t cd = converters().get(cp, true);
    if (cd == Converters::invalid()) {
        // No converter on this system: ASCII passes, the rest is marked.
        std::string out;
        for (unsigned char c : ansi)
            appendUtf8(out, c < 0x80 ? c : 0xFFFD);
        return out;
    }
    return convert(cd, ansi, 3, onBad);
}

std::string Utf8ToAnsi(std::string_view utf8, TextCodepage cp)
{
    if (utf8.empty())
        return {};
    auto onBad = [cp](const unsigned char* s, size_t left, std::string& out) -> size_t {
        uint32_t code = 0;
        const size_t len = utf8Sequence(s, left, code);
        if (len == 0) {
            out += '?';
            return 1;
        }
        if (cp == TextCodepage::Windows1252 && code < 0x100 && isUnused1252(static_cast<unsigned char>(code)))
            out += static_cast<char>(code);
        else
            out += '?';
        return len;
    };
    iconv_t cd = converters().get(cp, false);
    if (cd == Converters::invalid()) {
        std::string out;
        const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
        size_t i = 0;
        while (i < utf8.size()) {
            uint32_t code = 0;
            const size_t len = utf8Sequence(s + i, utf8.size() - i, code);
            // The length is tested as well because a refused byte such as a stray 0x80 leaves code
            // at 0, which would otherwise pass as ASCII.
            out += code < 0x80 && len == 1 ? static_cast<char>(code) : '?';
            i += len ? len : 1;
        }
        return out;
    }
    return convert(cd, utf8, 2, onBad);
}

} // namespace plat
