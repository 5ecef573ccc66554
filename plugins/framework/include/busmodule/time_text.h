// Time limits written as text ("190US", "2ms", "5"): parsed into seconds and
// turned into sample counts at a sampling frequency. A suffix KS, MS (milli),
// US, NS, PS or S names the unit, in any case; a bare number is nanoseconds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace timetext {

// Seconds of a time text; a text with no number reads as 0.
double ParseTimeText(std::string_view text);
// Seconds times the sampling frequency, not rounded.
double TimeTextToSampleCount(std::string_view text, double sampleRate);
// The sample count truncated toward zero, its low 32 bits (0 where the
// product is not a number; saturated where it passes the 64-bit range).
int32_t TimeTextToSamples(std::string_view text, double sampleRate);
// The text of a whole number of microseconds ("190US").
std::string MicrosecondsText(int64_t us);
// A double truncated toward zero into 64 bits: 0 for NaN, saturated at the ends.
int64_t TruncateToInt64(double v);

} // namespace timetext
