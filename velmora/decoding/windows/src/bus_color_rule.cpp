#include "bus_color_rule.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

uint32_t FullScale32(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
}

// The bits a read value keeps: the bus width, at least the 32 of a plain word.
int KeptBits(int bits)
{
    return bits < 32 ? 32 : (bits > 64 ? 64 : bits);
}

uint64_t Mask(int kept)
{
    return kept >= 64 ? ~0ull : ((1ull << kept) - 1ull);
}

// Back to the 64-bit value the records hold: a word sign-extended, a wider bus as it stands.
int64_t AsRecordValue(uint64_t v, int bits)
{
    if (bits <= 32)
        return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return static_cast<int64_t>(v);
}

}  // namespace

int ColorRuleFormat(int valueFormat)
{
    return valueFormat >= 1 && valueFormat <= 4 ? valueFormat : kColorHex;
}

int ColorRuleDigits(int format, int bits)
{
    switch (format) {
    case kColorDecimal: {
        // decimal digits of 2^n
        const double digits = std::floor(static_cast<double>(bits) * std::log10(2.0)) + 1;
        return static_cast<int>(digits);
    }
    case kColorBinary: return bits;
    case kColorAscii: return 1;
    default: return (bits + 3) / 4;
    }
}

std::string FullScaleText(int format, int bits)
{
    const int w = ColorRuleDigits(format, bits);
    const uint32_t full = FullScale32(bits);
    char buf[32];
    switch (format) {
    case kColorDecimal:
        if (bits >= 32)
            return "0";
        std::snprintf(buf, sizeof buf, "%u", full);
        return buf;
    case kColorBinary: {
        if (bits >= 32)
            return std::string(static_cast<size_t>(w), 'x');
        std::string s(static_cast<size_t>(w), '0');
        for (int i = 0; i < w; ++i)
            if (full & (1u << i))
                s[static_cast<size_t>(w - 1 - i)] = '1';
        return s;
    }
    case kColorAscii:
        if (bits >= 32)
            return "~";
        return std::string(1, static_cast<char>(full & 0xFF));
    default:
        if (bits >= 32)
            return std::string(static_cast<size_t>(w), 'F');
        std::snprintf(buf, sizeof buf, "%X", full);
        return buf;
    }
}

std::string MinimumResetText(int format, int bits)
{
    if (format == kColorAscii)
        return "!";
    return std::string(static_cast<size_t>(ColorRuleDigits(format, bits)), '0');
}

bool PassesCharacterCheck(int format, const std::string& text, bool minimum)
{
    if (text.empty())
        return false;
    for (char ch : text) {
        const unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)));
        bool ok = false;
        switch (format) {
        case kColorDecimal: ok = u >= '0' && u <= '9'; break;
        case kColorBinary: ok = u == '0' || u == '1' || u == 'X'; break;
        case kColorAscii: ok = !minimum || (u >= '!' && u != 127); break;
        default: ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

RuleValue ReadRuleValue(int format, const std::string& text, int bits)
{
    const RuleValue refused{false, -1};
    if (text.empty())
        return refused;
    const int kept = KeptBits(bits);
    const uint64_t mask = Mask(kept);
    uint64_t v = 0;
    switch (format) {
    case kColorDecimal:
        for (char ch : text) {
            if (ch < '0' || ch > '9')
                return refused;
            v = (v * 10 + static_cast<uint64_t>(ch - '0')) & mask;
        }
        break;
    case kColorBinary:
        for (char ch : text) {
            if (ch != '0' && ch != '1')
                return refused;
            v = ((v << 1) | static_cast<uint64_t>(ch - '0')) & mask;
        }
        break;
    case kColorAscii:
        for (char ch : text) {
            const unsigned char u = static_cast<unsigned char>(ch);
            if (u <= ' ' || u == 127)
                return refused;
        }
        if (text.size() != 1)
            return refused;
        v = static_cast<unsigned char>(text[0]);
        break;
    default:
        for (char ch : text) {
            const int u = std::toupper(static_cast<unsigned char>(ch));
            int d;
            if (u >= '0' && u <= '9')
                d = u - '0';
            else if (u >= 'A' && u <= 'F')
                d = u - 'A' + 10;
            else
                return refused;
            v = ((v << 4) | static_cast<uint64_t>(d)) & mask;
        }
        break;
    }
    return {true, AsRecordValue(v, bits)};
}

bool IsSignedDecimalText(const std::string& text)
{
    if (text.empty())
        return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.size() == 1)
        return digit(text[0]);
    const char first = text[0];
    if (!(digit(first) || first == '+' || first == '-'))
        return false;
    if (first == '0')
        return false;
    const bool sign = first == '+' || first == '-';
    if (sign && text[1] == '0')
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!digit(text[i]))
            return false;
    return true;
}

}  // namespace velmora
