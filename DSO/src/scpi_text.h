// Reading and writing the numbers of SCPI text replies and commands, as the
// VISA drivers of the makers other than Tektronix do: a reply's leading decimal
// number (0 when there is none), volts as truncated millivolts, seconds as
// nanoseconds, fields of comma-separated replies, and printf-style command texts.
#pragma once
#include <cstdint>
#include <string>

namespace dso {

// The leading decimal number of text (blanks before it skipped, read up to the first character
// that cannot continue it); 0 when the text starts with none. Never infinite or NaN.
double LeadingNumber(const std::string& text);
// volts × 1000, truncated toward zero, held to the range of int.
int Millivolts(double volts);
// A reply in seconds as ns, truncated (CDsoSettings::ParseSecondsToNs on its leading number).
int64_t SecondsToNs(const std::string& reply);
// The text between the index-th and the next comma of a reply (index 1: after the first),
// empty unless both commas are there: the model of an "*IDN?" reply is field 1.
std::string CommaField(const std::string& reply, int index);
// printf with one value.
std::string Fmt(const char* format, double value);
std::string Fmt(const char* format, int value);
// The skipped length of a definite-length block header at the start of text ("#", n, n
// digits); 0 when there is none.
size_t DefiniteBlockHeader(const char* text, size_t length, size_t* dataLength = nullptr);

} // namespace dso
