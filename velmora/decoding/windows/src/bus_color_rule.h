// The texts and values of a bus colour rule: the number format the rule is
// typed in, the full-scale text of a bus, the character checks and the readers
// that turn a text into the value a record is compared with.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

// Number formats of the rule's texts.
enum BusColorFormat { kColorHex = 1, kColorDecimal = 2, kColorBinary = 3, kColorAscii = 4 };
// Rule conditions (the list order).
enum BusColorCondition { kColorEqual = 0, kColorNotEqual = 1, kColorInRange = 2, kColorNotInRange = 3 };
inline constexpr uint32_t kDefaultRuleColor = 0x33CC33;

// The format of a document value format (1..4; anything else hexadecimal).
int ColorRuleFormat(int valueFormat);
// Digits the format needs for a bus of n bits.
int ColorRuleDigits(int format, int bits);
// The text of the largest value of a bus of n bits.
std::string FullScaleText(int format, int bits);
// The text a refused minimum is reset to: w zeros, or "!" in ASCII.
std::string MinimumResetText(int format, int bits);
// Whether every character of the text passes the format's check (an empty text does not);
// minimum: the ASCII minimum also refuses characters below '!' and 127.
bool PassesCharacterCheck(int format, const std::string& text, bool minimum);

// A text read as a rule value: ok false (value -1) for an empty or refused text.
struct RuleValue {
    bool ok;
    int64_t value;
};
// Reads a text in the format at the bus's width (n bits, at least 32 and at most 64 kept), so
// a value of a bus wider than 32 channels is compared with its records as it stands.
RuleValue ReadRuleValue(int format, const std::string& text, int bits);
// A signed decimal as the signed-decimal mode accepts it.
bool IsSignedDecimalText(const std::string& text);

}  // namespace velmora
