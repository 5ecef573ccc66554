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

namespace timetext {

// A time as the setup pages show it: in s, ms, us or ns (the largest unit
// with a whole part), "%0.3f" without leading or trailing zeros ("100" "ns",
// "2.621" "ms").
struct TimeForm {
    std::string number;
    std::string unit;
    std::string Text() const { return number + unit; }
};
TimeForm FormatTimeForm(double seconds);
// The unit of a typed bit time: its last two characters when they are "ns",
// "us" or "ms" in either case, else its last character when it is "s" or "S",
// else "ns" (a bare number).
std::string BitTimeUnit(std::string_view text);
// Seconds of a typed bit time: the leading decimal number times its unit.
double BitTimeSeconds(std::string_view text);

} // namespace timetext

namespace timetext {
// A value in a unit ("s", "ms", "us", "ns") in seconds; any other unit leaves the value as it is.
double ScaleTimeUnit(double value, std::string_view unit);
} // namespace timetext

namespace timetext {
// Whole samples a time spans at a sampling frequency, as the setup sheets
// count them: seconds ÷ (1 ÷ rate) written with "%.3f" and cut at the point,
// so a time of whole sample periods counts them all where the quotient comes
// out a hair below (10us at 100 kHz: 0.99999...). 0 without a rate or for a
// time that is not a number; saturated at the ends of the 64-bit range.
int64_t SamplesForTime(double seconds, double sampleRate);
// The whole samples a time typed on a setup page stands for: SamplesForTime,
// or one more where the time is that many sample periods as the pages write
// them (rounded at the third digit of their unit: 49151 periods at 150 MHz
// read "327.673us", 49150.95 of them).
int64_t SamplesOfTime(double seconds, double sampleRate);
// Whether a time stands for lo to hi whole samples (SamplesOfTime) at the
// rate, or is one of the bounds as the pages write it (65535 periods at
// 10 MHz read "6.554ms", 65540 samples), so that whatever a sheet proposes is accepted
// when the user takes it.
bool TimeWithinSamples(double seconds, double sampleRate, int64_t lo, int64_t hi);
// The rate (per second) of a period of `samples` sample periods at a
// sampling frequency, as the setup sheets show a measured rate:
// 1 ÷ (samples × (1 ÷ rate)) written with "%.3f" and cut at the point, so a
// period of whole samples shows its rate where the quotient comes out a hair
// below (1000 samples at 100 MHz: 99999.99...). 0 without a rate or for a
// period that is not a positive number; saturated at the 64-bit range's end.
int64_t RateOfSamples(double samples, double sampleRate);
} // namespace timetext
