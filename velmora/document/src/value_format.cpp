/*
 * Turns a bus value into display text by switching on the format number. Hexadecimal, decimal,
 * binary and ASCII are built here, while the signed, Gray and complement formats go to
 * CValueCoding, which takes only the low 32 bits of the value.
 */
#include "value_format.h"

#include "value_coding.h"

#include <cstdio>

namespace velmora {

bool FormatValue(std::string& out, int format, uint64_t value, int bits)
{
    char buf[80];
    switch (format) {
    case kFormatHex: {
        // Rounds up to whole hex digits: 10 bits need 3, so 0x2A becomes "0X02A". A value with
        // more digits is not cut.
        const int digits = bits % 4 == 0 ? bits / 4 : bits / 4 + 1;
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
        std::string hex = buf;
        if (static_cast<int>(hex.size()) < digits)
            hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
        out = "0X" + hex;
        break;
    }
    case kFormatDecimal:
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
        out = buf;
        break;
    case kFormatBinary:
        out.clear();
        for (int i = 0; i < bits; ++i) {
            const int bit = bits - 1 - i;
            // Shifting a 64-bit value by 64 or more is undefined, so positions past bit 63 are
            // written as 0.
            out.push_back(bit < 64 && ((value >> bit) & 1u) ? '1' : '0');
        }
        break;
    case kFormatAscii:
        // Blanks and control codes below 33, and values above 127, give an empty text.
        out = value >= 33 && value <= 127 ? std::string(1, static_cast<char>(value)) : std::string();
        break;
    case kFormatSigned:
        out = CValueCoding::ValueToSignMagnitudeText(static_cast<int32_t>(value), bits);
        break;
    case kFormatGray:
        out = CValueCoding::ValueToGrayText(static_cast<int32_t>(value), bits);
        break;
    case kFormatComplement:
        out = CValueCoding::ValueToComplementText(static_cast<int32_t>(value), bits);
        break;
    default:
        break;
    }
    return true;
}

int FormatValueWidth(int format, int bits)
{
    switch (format) {
    case kFormatHex: return bits / 4 + 1;
    case kFormatDecimal: return 12;
    case kFormatBinary: return bits;
    case kFormatAscii: return 2;
    default: return 0;
    }
}

}  // namespace velmora
