/*
 * Converts bus values to text and text back to values, with one switch over the format codes for
 * each job. Hexadecimal, decimal, binary and ASCII are worked out here on unsigned 64-bit words,
 * while signed decimal, Gray code and complement rely on CValueCoding. BusValueDigits and
 * FirstRefusedBusChar serve the typing of a text, ReadBusValue its reading and BusValueText its
 * display. No state is kept between calls, so what differs between dialogs arrives as parameters.
 */
#include "bus_value_text.h"

#include "value_coding.h"
#include "value_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

uint64_t LowBits(int bits)
{
    // Both ends are handled apart because shifting a 64-bit word by a negative count or by 64 is
    // undefined.
    if (bits <= 0)
        return 0;
    return bits >= 64 ? ~0ull : ((1ull << bits) - 1ull);
}

// Decimal digits of 2^n.
int DecimalDigitsOfPower(int n)
{
    if (n < 0)
        n = 0;
    // Below 64 the power fits the word and repeated division counts exactly: n = 10 gives 1024,
    // four digits. From 64 on the logarithm takes over: 64 * 0.30103 is about 19.27, so 20 digits.
    if (n < 64) {
        uint64_t v = 1ull << n;
        int digits = 0;
        do {
            ++digits;
            v /= 10;
        } while (v != 0);
        return digits;
    }
    return static_cast<int>(std::floor(static_cast<double>(n) * std::log10(2.0))) + 1;
}

int HexDigit(char ch)
{
    const int u = std::toupper(static_cast<unsigned char>(ch));
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Callers must test ok rather than the value, since -1 can also be a good reading: sixteen
// hexadecimal F digits with 64 kept bits give it.
const BusValueReading kUnreadable{false, -1};

BusValueReading ReadBinaryDigits(const std::string& text, const BusReadRules& rules)
{
    if (text.empty())
        return rules.emptyReadsZero ? BusValueReading{true, 0} : kUnreadable;
    const uint64_t mask = LowBits(rules.keptBits);
    uint64_t v = 0;
    for (char ch : text) {
        if (ch != '0' && ch != '1')
            return kUnreadable;
        // Masking at each step drops high digits instead of failing: with keptBits 4, "10110"
        // keeps 0110 and reads as 6.
        v = ((v << 1) | static_cast<uint64_t>(ch - '0')) & mask;
    }
    return {true, static_cast<int64_t>(v)};
}

}  // namespace

int BusValueDigits(int format, int n)
{
    if (n < 0)
        n = 0;
    switch (format) {
    case kFormatHex: return (n + 3) / 4;
    case kFormatDecimal: return DecimalDigitsOfPower(n);
    case kFormatBinary:
    case kFormatGray:
    case kFormatComplement: return n;
    case kFormatAscii: return 1;
    case kFormatSigned: return DecimalDigitsOfPower(n) + 1;
    default: return 0;
    }
}

int64_t BusValueMaximum(int format, int n, int maxBits)
{
    if (format == kFormatAscii)
        return 127;
    int bits = format == kFormatSigned && n > 1 ? n - 1 : n;
    if (bits > maxBits)
        bits = maxBits;
    // With all 64 bits set the cast yields -1; BusValueText goes back to unsigned, so hexadecimal
    // then shows sixteen F digits.
    return static_cast<int64_t>(LowBits(bits));
}

std::string BusValueText(int format, int64_t value, int n, BusNegative negative)
{
    if (value < 0 && negative == BusNegative::AsMaximum && format != kFormatComplement)
        value = BusValueMaximum(format, n);
    const uint64_t u = static_cast<uint64_t>(value);
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(u));
    char buf[32];
    switch (format) {
    case kFormatHex:
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
        return buf;
    case kFormatDecimal:
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(u));
        return buf;
    case kFormatBinary: {
        std::string text;
        // Each bit goes in front, so member 0 ends up rightmost: value 5 with n = 4 gives "0101".
        // The k < 64 test keeps the shift defined and shows members past 63 as 0.
        for (int k = 0; k < n; ++k)
            text.insert(text.begin(), k < 64 && ((u >> k) & 1u) ? '1' : '0');
        return text;
    }
    case kFormatAscii: {
        const char ch = static_cast<char>(u & 0xFFu);
        // Code 0 gives an empty text, not a string holding a NUL.
        return ch == '\0' ? std::string() : std::string(1, ch);
    }
    case kFormatSigned: return CValueCoding::ValueToSignMagnitudeText(low, n);
    case kFormatGray: return CValueCoding::ValueToGrayText(low, n);
    case kFormatComplement: return CValueCoding::ValueToComplementText(low, n);
    default: return std::string();
    }
}

BusValueReading ReadBusValue(int format, const std::string& text, int n, const BusReadRules& rules)
{
    const uint64_t mask = LowBits(rules.keptBits);
    switch (format) {
    case kFormatHex: {
        if (text.empty())
            return rules.emptyReadsZero ? BusValueReading{true, 0} : kUnreadable;
        uint64_t v = 0;
        for (char ch : text) {
            const int d = HexDigit(ch);
            if (d < 0)
                return kUnreadable;
            v = ((v << 4) | static_cast<uint64_t>(d)) & mask;
        }
        return {true, static_cast<int64_t>(v)};
    }
    case kFormatDecimal: {
        if (text.empty())
            return rules.emptyReadsZero ? BusValueReading{true, 0} : kUnreadable;
        // The limit is on characters, so leading zeros count towards it.
        if (rules.decimalDigits > 0 && static_cast<int>(text.size()) > rules.decimalDigits)
            return kUnreadable;
        uint64_t v = 0;
        for (char ch : text) {
            if (ch < '0' || ch > '9')
                return kUnreadable;
            // The result wraps modulo 2^keptBits: with 8 kept bits, "300" goes 3, 30, then 300 &
            // 255 = 44.
            v = (v * 10 + static_cast<uint64_t>(ch - '0')) & mask;
        }
        return {true, static_cast<int64_t>(v)};
    }
    case kFormatBinary: return ReadBinaryDigits(text, rules);
    case kFormatAscii:
        if (text.empty())
            return kUnreadable;
        if (rules.asciiOneCharacter) {
            const unsigned char u = static_cast<unsigned char>(text[0]);
            if (text.size() != 1 || u <= ' ' || u == 127)
                return kUnreadable;
            return {true, u};
        }
        // Codes from 0x80 up come out negative: 0xE9 reads as -23.
        return {true, static_cast<int64_t>(static_cast<signed char>(text[0]))};
    case kFormatSigned: {
        // A -1 from CValueCoding counts as unreadable; the read rules play no part in this format
        // or in complement.
        const int64_t v = CValueCoding::SignMagnitudeTextToValue(text, n);
        return v == -1 ? kUnreadable : BusValueReading{true, v};
    }
    // The empty-text rule, the digit check and keptBits all apply to the converted binary text,
    // not to the typed one.
    case kFormatGray: return ReadBinaryDigits(CValueCoding::GrayTextToBinaryText(text, n), rules);
    case kFormatComplement: {
        const int64_t v = CValueCoding::ComplementTextToValue(text, n);
        return v == -1 ? kUnreadable : BusValueReading{true, v};
    }
    default: return kUnreadable;
    }
}

int FirstRefusedBusChar(int format, const std::string& text, const BusCharRules& rules)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        const int up = std::toupper(u);
        bool ok = true;
        switch (format) {
        case kFormatDecimal: ok = u >= '0' && u <= '9'; break;
        case kFormatBinary:
        case kFormatGray:
        // X passes typing, yet ReadBinaryDigits refuses it, so a binary text accepted here may
        // still be unreadable.
        case kFormatComplement: ok = u == '0' || u == '1' || up == 'X'; break;
        case kFormatHex: ok = (up >= '0' && up <= '9') || (up >= 'A' && up <= 'F'); break;
        case kFormatSigned: ok = (u >= '0' && u <= '9') || u == '+' || u == '-'; break;
        case kFormatAscii:
            ok = u >= rules.asciiLowest && !(rules.asciiRefuseDelete && u == 127) && !(rules.asciiRefuseHigh && u >= 0x80);
            break;
        default: break;
        }
        if (!ok)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace velmora
