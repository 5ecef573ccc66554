/*
 * Converts bus values to and from three text codings with static methods that keep no state.
 * Values go out as 32-bit integers and come back as the raw bit pattern of the bus width, so a
 * 4-bit "-5" returns as 13, not as a negative number. The Gray text alone is turned into binary
 * digits instead of a number. Reading decimal and complement texts clamps the width to 1..64,
 * which keeps the shifts defined.
 */
#include "value_coding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxWidth = 64;

// Bit k of a value widened to 64 bits with its sign; bits past 63 repeat the sign.
int BitOf(int32_t value, int k)
{
    // Widening through int64_t copies the sign upward, so -1 at a width of 40 gives forty 1
    // digits.
    const uint64_t u = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int>((u >> std::min(k, kMaxWidth - 1)) & 1u);
}

// 2^(n-1) for n in 1..64, as the raw 64-bit pattern.
uint64_t TopBit(int n) { return uint64_t{1} << (n - 1); }

// Mask of the low n-1 bits for n in 1..64.
uint64_t LowMask(int n) { return TopBit(n) - 1; }

// Leading blanks, optional sign, decimal digits up to the first other character.
int64_t ReadDecimal(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// A digit text as an unsigned binary number; a character other than "1" is a 0 digit.
uint64_t ReadBinary(const std::string& digits)
{
    uint64_t v = 0;
    for (char c : digits)
        v = (v << 1) | (c == '1' ? 1u : 0u);
    return v;
}

// A text of n or more characters comes back whole, never cut; callers pick the digits they need.
std::string PadLeft(const std::string& text, int n)
{
    if (static_cast<int>(text.size()) >= n)
        return text;
    return std::string(static_cast<size_t>(n) - text.size(), '0') + text;
}

int ClampWidth(int n) { return std::clamp(n, 1, kMaxWidth); }

} // namespace

std::string CValueCoding::ValueToSignMagnitudeText(int32_t value, int n)
{
    char buffer[32];
    if (n < 2 || value <= 0) {
        std::snprintf(buffer, sizeof buffer, "%d", value);
        return buffer;
    }
    const int w = ClampWidth(n);
    const uint64_t u = static_cast<uint64_t>(static_cast<uint32_t>(value));
    // The top bit of the width is the sign and the rest the magnitude: 13 (1101) at width 4 gives
    // "-5", 5 gives "+5". A magnitude of 0 is written without a sign, so 8 (1000) gives "0".
    const bool negative = w <= 32 && ((u >> (w - 1)) & 1u);
    const uint64_t magnitude = u & LowMask(w);
    if (magnitude == 0)
        return "0";
    std::snprintf(buffer, sizeof buffer, "%c%llu", negative ? '-' : '+', static_cast<unsigned long long>(magnitude));
    return buffer;
}

int64_t CValueCoding::SignMagnitudeTextToValue(const std::string& text, int n)
{
    if (text.empty())
        return 0;
    if (text[0] == '-') {
        const int w = ClampWidth(n);
        const uint64_t m = static_cast<uint64_t>(ReadDecimal(text.substr(1)));
        // The sign becomes the top bit and the magnitude is cut to the bits below it: "-5" at
        // width 4 gives 8 + 5 = 13.
        return static_cast<int64_t>(TopBit(w) + (m & LowMask(w)));
    }
    if (text[0] == '+')
        return ReadDecimal(text.substr(1));
    return ReadDecimal(text);
}

std::string CValueCoding::ValueToGrayText(int32_t value, int n)
{
    std::string text;
    if (n <= 0)
        return text;
    text.reserve(static_cast<size_t>(n));
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        const int b = BitOf(value, n - 1 - i);
        // The first digit is the top bit itself, each later one the XOR of two neighbouring bits:
        // 6 (0110) gives "0101".
        text.push_back((i == 0 ? b : (b ^ previous)) ? '1' : '0');
        previous = b;
    }
    return text;
}

std::string CValueCoding::GrayTextToBinaryText(const std::string& text, int n)
{
    if (text.size() < 2)
        return text;
    if (n <= 0)
        return std::string();
    const std::string in = PadLeft(text, n);
    std::string out(static_cast<size_t>(n), '0');
    out[0] = in[0] == '1' ? '1' : '0';
    for (int i = 1; i < n; ++i) {
        const char digit = in[i] == '1' ? '1' : '0';
        // Undoes the XOR from left to right, so it needs the output digit before it: "0101" gives
        // "0110".
        out[i] = digit == out[i - 1] ? '0' : '1';
    }
    return out;
}

std::string CValueCoding::ValueToComplementText(int32_t value, int n)
{
    std::string text;
    for (int i = n - 1; i >= 0; --i)
        text.push_back(BitOf(value, i) ? '1' : '0');
    return text;
}

int64_t CValueCoding::ComplementTextToValue(const std::string& text, int n)
{
    // A single character is read as a decimal number, so "7" gives 7; an empty text gives 0.
    if (text.size() < 2)
        return ReadDecimal(text);
    const int w = ClampWidth(n);
    const std::string in = PadLeft(text, w);
    if (in[0] == '0')
        return static_cast<int64_t>(ReadBinary(in.substr(0, static_cast<size_t>(w))));
    const std::string low = in.substr(in.size() - static_cast<size_t>(w - 1));
    // The leading 1 counts as the plain weight of the top bit: "1101" at width 4 gives 8 + 5 = 13.
    return static_cast<int64_t>(TopBit(w) + ReadBinary(low));
}
