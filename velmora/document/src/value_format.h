// Bus values as texts in the seven value formats that the waveform and the
// listing windows offer.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

enum ValueFormat { kFormatHex = 1, kFormatDecimal, kFormatBinary, kFormatAscii, kFormatSigned, kFormatGray, kFormatComplement };

// A bus value of `bits` bits in a format (1..7); other formats leave out unchanged.
bool FormatValue(std::string& out, int format, uint64_t value, int bits);
// Characters a `bits`-bit value takes in a format: 1 bits/4+1, 2 twelve, 3 bits, 4 two, others none.
int FormatValueWidth(int format, int bits);

}  // namespace velmora
