/*
 * Turns the texts typed for a bus colour rule into 64-bit values that records can be compared
 * with, and supplies the default texts. A format outside 1..4 is treated as hexadecimal. Texts for
 * buses of up to 32 bits are read as a 32-bit word and sign-extended; wider buses keep up to 64
 * bits.
 */
#include "bus_color_rule.h"

#include "bus_value_text.h"


namespace velmora {

namespace {

uint32_t FullScale32(int bits)
{
    // Shifting a 32-bit word by 32 is undefined, so such widths get all ones directly; 4 bits give
    // 15.
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
}

// The bits a read value keeps: the bus width, at least the 32 of a plain word.
int KeptBits(int bits)
{
    return bits < 32 ? 32 : (bits > 64 ? 64 : bits);
}

// Back to the 64-bit value the records hold: a word sign-extended, a wider bus as it stands.
int64_t AsRecordValue(uint64_t v, int bits)
{
    // At 32 bits FFFFFFFF becomes -1; at 40 bits the same value stays 4294967295.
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
    return BusValueDigits(ColorRuleFormat(format), bits);
}

// From 32 bits up the texts are fixed: "0" in decimal, a run of x in binary, "~" in ASCII and a
// run of F in hexadecimal. Below that the largest value itself is formatted, 255 for 8 bits.
std::string FullScaleText(int format, int bits)
{
    const int w = ColorRuleDigits(format, bits);
    const uint32_t full = FullScale32(bits);
    switch (format) {
    case kColorDecimal:
        if (bits >= 32)
            return "0";
        break;
    case kColorBinary:
        if (bits >= 32)
            return std::string(static_cast<size_t>(w), 'x');
        break;
    case kColorAscii:
        if (bits >= 32)
            return "~";
        return std::string(1, static_cast<char>(full & 0xFF));
    default:
        if (bits >= 32)
            return std::string(static_cast<size_t>(w), 'F');
        break;
    }
    return BusValueText(ColorRuleFormat(format), full, bits);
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
    // The minimum's ASCII character must be printable; codes from 0x80 pass.
    BusCharRules rules;
    rules.asciiLowest = minimum ? '!' : 0;
    rules.asciiRefuseDelete = minimum;
    rules.asciiRefuseHigh = false;
    return FirstRefusedBusChar(ColorRuleFormat(format), text, rules) < 0;
}

RuleValue ReadRuleValue(int format, const std::string& text, int bits)
{
    BusReadRules rules;
    rules.emptyReadsZero = false;
    rules.decimalDigits = 0;
    rules.keptBits = KeptBits(bits);
    rules.asciiOneCharacter = true;
    const BusValueReading r = ReadBusValue(ColorRuleFormat(format), text, bits, rules);
    if (!r.ok)
        return {false, -1};
    return {true, AsRecordValue(static_cast<uint64_t>(r.value), bits)};
}

// Accepts "0", "7", "-5" and "+12". Refuses an empty text, a lone sign and a leading zero, as in
// "05" or "-0".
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
