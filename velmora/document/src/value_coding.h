// Bus value codings besides binary, decimal, hexadecimal and ASCII:
// "Decimal(Signed)" (sign and magnitude), "Gray Code" and "Complement".
#pragma once
#include <cstdint>
#include <string>

class CValueCoding {
public:
    // "Decimal(Signed)" text of an n-bit bus value.
    static std::string ValueToSignMagnitudeText(int32_t value, int n);
    // Raw n-bit value of a "Decimal(Signed)" text.
    static int64_t SignMagnitudeTextToValue(const std::string& text, int n);
    // "Gray Code" text of n digits, most significant first.
    static std::string ValueToGrayText(int32_t value, int n);
    // Binary digit text of an n-digit Gray text.
    static std::string GrayTextToBinaryText(const std::string& text, int n);
    // "Complement" text: the n low bits, most significant first.
    static std::string ValueToComplementText(int32_t value, int n);
    // Raw n-bit value of a "Complement" text.
    static int64_t ComplementTextToValue(const std::string& text, int n);
};
