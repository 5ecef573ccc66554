// What the serial decoders share: frequencies with their unit, time texts
// held to a range, and idle times as sample counts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A frequency as "38.4KHz": divided by 1000 while it stays at least 1 (at most
// three times), "%0.3f" without trailing zeros or point, one zero before a
// leading point, then "Hz", "KHz", "MHz" or "GHz".
std::string FormatFrequencyText(double hz);

// A time text (timetext::ParseTimeText, busmodule/time_text.h) over at most
// maxLength characters of text; false, with seconds untouched, when the
// result lies outside minSeconds..maxSeconds.
bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds);

// An idle time already scaled to samples, as a whole count: truncated, 0 for a
// value that is not finite or below 0, at most limit (the capture's length).
uint32_t IdleSampleCount(double samples, uint32_t limit);

// How much later than a character of `bits` bits (from its start edge, at
// samplesPerBit nominal samples a bit) the next edge may lie through rounding
// alone, not through a gap on the line: nothing where a bit is a whole number
// of samples (a gap of one sample counts); else a sample for the rounding of
// the edges to samples and what a sender's clock up to 1 % slow adds over the
// character's bits.
double CharacterRounding(double samplesPerBit, int bits);
