// A bus value typed or shown as text in one of the seven value formats
// (1 hexadecimal .. 7 complement), as the bus trigger and bus filter dialogs
// and the Bus Data Color dialog do it. The dialogs differ in a few rules; each
// passes its own.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

// Characters a value of a bus of n members takes in a format: hexadecimal n/4 rounded up, decimal
// the digits of 2^n, binary n, ASCII 1, signed decimal the digits of 2^n plus the sign, Gray code
// and complement n; 0 for any other format.
int BusValueDigits(int format, int n);

// The largest value of n members in a format: 127 in ASCII, 2^(n-1)-1 in signed decimal (n > 1),
// else 2^n-1, with at most maxBits bits set (all 64 from n = 64 on).
int64_t BusValueMaximum(int format, int n, int maxBits = 64);

// How a text shows a negative value (don't care, or a pattern with don't-care members).
enum class BusNegative { AsMaximum, AsIs };

// The text of a value of n members: "%llX", the unsigned decimal, n binary digits (last member
// first), the character of the code, or the signed decimal, Gray code and complement texts of the
// low 32 bits; empty for any other format. A negative value shows the maximum when asked, except
// in the complement format.
std::string BusValueText(int format, int64_t value, int n, BusNegative negative = BusNegative::AsMaximum);

// How a dialog reads a text.
struct BusReadRules {
    bool emptyReadsZero = true;     // an empty hexadecimal, decimal or binary text reads as 0
    int decimalDigits = 10;         // the longest decimal text read (0: any length)
    int keptBits = 64;              // the low bits a hexadecimal, decimal or binary reading keeps
    bool asciiOneCharacter = false; // ASCII: exactly one character above the space, not 127,
                                    // read unsigned; otherwise the first character, sign-extended
};

// A text read as a value; ok false (value -1) when the text cannot be read in the format.
struct BusValueReading {
    bool ok;
    int64_t value;
};

BusValueReading ReadBusValue(int format, const std::string& text, int n, const BusReadRules& rules = {});

// Which ASCII characters typing refuses.
struct BusCharRules {
    unsigned char asciiLowest = 0;  // codes below it
    bool asciiRefuseDelete = false; // code 127
    bool asciiRefuseHigh = true;    // codes from 0x80 up
};

// Index of the first character typing refuses in a format, -1 when every one passes: decimal
// 0-9; binary, Gray code and complement 0, 1, X, x; hexadecimal 0-9, A-F, a-f; signed decimal
// 0-9, '+' and '-'; ASCII by the rules. Other formats refuse nothing.
int FirstRefusedBusChar(int format, const std::string& text, const BusCharRules& rules = {});

}  // namespace velmora
