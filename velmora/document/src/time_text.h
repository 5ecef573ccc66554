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
// The time of a number of samples at a rate as the windows show it: FormatTimeWithUnit's value
// directly followed by its unit ("0" and "ns" without a rate).
std::string SamplesTimeText(double samples, double rate);

// Where a time that is no whole number of samples goes: to its whole samples or one more.
enum class InexactTime { ToWholeSamples, ToNextSample };
// What a window takes a time typed into its sample-count field for.
struct SamplesOfTime {
    int64_t samples = 0;
    bool corrected = false; // the time did not say this count: the window announces it
};
// The one rule of the windows that show a count of samples as a time (SamplesTimeText) and read
// it back, within lo..hi samples:
// 1. a time that is the text the window shows for `shown` samples is `shown`, and one that is the
//    text of n samples is n (the text the window writes is always taken back as written, also where
//    one text stands for several counts);
// 2. otherwise x = seconds x rate, d = RoundAlmostUp(x): d below lo gives lo, above hi gives hi,
//    x - d of at most 0.0005 gives d, all else d or d + 1 (by `inexact`), corrected.
SamplesOfTime SamplesOfShownTime(double seconds, double rate, int64_t lo, int64_t hi, int64_t shown,
                                 InexactTime inexact);
} // namespace velmora
