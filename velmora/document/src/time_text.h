// Time and frequency texts (a trimmed number directly followed by its unit),
// their parsing, time/sample conversions, the rate split and a rounding rule.
#pragma once
#include <cstdint>
#include <string>

class CTimeText {
public:
    // Seconds as a text in the largest unit (ks, s, ms, us, ns, ps) holding at least 1.
    static bool TimeToText(double seconds, std::string& text);
    // Hz as a text in Hz, KHz, MHz or GHz with three decimals, trimmed.
    static bool FrequencyToText(double hz, std::string& text);
    // Removes the leading and trailing zeros of a number text with a decimal point.
    static bool TrimNumberText(std::string& text);
    // True when the text holds at most one ".".
    static bool IsNumberText(const std::string& text);
    // True when every character is a digit, "-" or "." (an empty text passes).
    static bool IsNumberChars(const std::string& text);
    // Parses a time text; without a unit the number is in nanoseconds.
    static bool TextToTime(const std::string& text, double& seconds);
    // Parses a frequency text; without a unit the number is in Hz.
    static bool TextToFrequency(const std::string& text, double& hz);
    // Seconds as a number of samples of the given period (0 for a period of 0).
    static double TimeToSamples(double seconds, double samplePeriod);
    // Samples as seconds of the given period.
    static double SamplesToTime(double samples, double samplePeriod);
    // Splits a rate into the unit record's value and unit code (0 Hz, 1 kHz, 2 MHz).
    static bool SplitRate(int32_t rateHz, int32_t& value, int32_t& unitCode);
    // Integer part, plus 1 when the fraction is at least 0.99.
    static int32_t RoundAlmostUp(double x);
};

namespace velmora {
// Seconds as a trimmed value with three decimals and "s", "ms", "us" or "ns".
bool FormatTimeWithUnit(double seconds, std::string& value, std::string& unit);
} // namespace velmora
