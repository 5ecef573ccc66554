// What the serial decoders share: frequencies with their unit, time texts
// with a unit suffix, and idle times as sample counts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A frequency as "38.4KHz": divided by 1000 while it stays at least 1 (at most
// three times), "%0.3f" without trailing zeros or point, one zero before a
// leading point, then "Hz", "KHz", "MHz" or "GHz".
std::string FormatFrequencyText(double hz);

// A time text in seconds: "KS", "MS", "US", "NS" or "PS" (any case) at the
// end scales the number before it, a final "S" means seconds, and a bare
// number is nanoseconds; the number is the leading decimal part (sign,
// digits, point, exponent), 0 where there is none. Never refused: true.
bool ParseTimeText(std::string_view text, double* seconds);
// The same rule over at most maxLength characters of text; false, with
// seconds untouched, when the result lies outside minSeconds..maxSeconds.
bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds);

// An idle time already scaled to samples, as a whole count: truncated, 0 for a
// value that is not finite or below 0, at most limit (the capture's length).
uint32_t IdleSampleCount(double samples, uint32_t limit);

// A time text as whole samples at sampleRate: seconds times the rate,
// truncated toward zero, its low 32 bits.
int32_t TimeTextToSamples(std::string_view text, double sampleRate);
