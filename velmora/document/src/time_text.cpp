#include "time_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include "platform/c_number.h"

namespace {

struct TimeUnit {
    const char* text;
    double scale; // value = seconds * scale
};
// These values index kTimeUnits, so both lists must keep the same order.
enum { kKs, kS, kMs, kUs, kNs, kPs };
constexpr TimeUnit kTimeUnits[] = {
    {"ks", 1e-3}, {"s", 1.0}, {"ms", 1e3}, {"us", 1e6}, {"ns", 1e9}, {"ps", 1e12},
};

// Suffixes of typed times, tested in this order (upper case).
struct TimeSuffix {
    const char* text;
    double toSeconds;
};
// Plain "S" is absent because these suffixes all end in it; TextToTime tries it only after they
// fail.
constexpr TimeSuffix kTimeSuffixes[] = {
    {"KS", 1e3}, {"MS", 1e-3}, {"US", 1e-6}, {"NS", 1e-9}, {"PS", 1e-12},
};

constexpr const char* kFrequencyUnits[] = {"Hz", "KHz", "MHz", "GHz"};

struct FrequencySuffix {
    const char* text;
    double toHz;
};
constexpr FrequencySuffix kFrequencySuffixes[] = {{"KHZ", 1e3}, {"MHZ", 1e6}, {"GHZ", 1e9}};

bool HasIntegerPart(double x) { return std::trunc(x) != 0.0; }

std::string Upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number part of a typed value, checked and converted like atof.
bool ReadNumber(const std::string& number, double& value)
{
    // Checking first keeps out forms strtod would accept, such as "1e3", "0x10" or "inf". A blank
    // between number and unit is refused too. An empty number counts as 0, so "ms" alone reads as
    // zero.
    if (!CTimeText::IsNumberChars(number))
        return false;
    value = number.empty() ? 0.0 : plat::StrtodC(number.c_str(), nullptr);
    return true;
}

// Removes leading zeros, keeping one before a "." (steps 1 and 4 of the trim).
std::string StripLeadingZeros(const std::string& s)
{
    // A text of zeros alone comes back empty, which callers have to handle; "00.5" becomes "0.5".
    size_t n = 0;
    while (n < s.size() && s[n] == '0')
        ++n;
    if (n > 0 && n < s.size() && s[n] == '.')
        --n;
    return s.substr(n);
}

} // namespace

bool CTimeText::TimeToText(double seconds, std::string& text)
{
    // The tests run from the smallest unit to the largest and each hit replaces the last, so the
    // largest unit with a non-zero whole part wins: 0.0025 s ends at ms and gives "2.5ms". Zero
    // and anything below 1 ps stay in ns.
    int unit = kNs;
    if (HasIntegerPart(seconds * 1e12))
        unit = kPs;
    if (HasIntegerPart(seconds * 1e9))
        unit = kNs;
    if (HasIntegerPart(seconds * 1e6))
        unit = kUs;
    if (HasIntegerPart(seconds * 1e3))
        unit = kMs;
    if (HasIntegerPart(seconds))
        unit = HasIntegerPart(std::trunc(seconds) / 1000.0) ? kKs : kS;

    const double value = seconds * kTimeUnits[unit].scale;
    char buffer[400];
    // The negative format is one wider to make room for the sign. The padding zeros are trimmed
    // next, and 400 characters hold even the largest double.
    plat::SnprintfC(buffer, sizeof buffer, seconds >= 0 ? "%010.6f" : "%011.6f", value);
    text = buffer;
    TrimNumberText(text);
    text += kTimeUnits[unit].text;
    return true;
}

bool CTimeText::FrequencyToText(double hz, std::string& text)
{
    int unit = 0;
    double divisor = 1.0;
    // Stops at the first divisor that is too large: 1500 Hz passes 1 and 1000 but not 1000000,
    // giving "1.5KHz". Values below 1 stay in Hz, and GHz is the upper limit.
    for (int i = 0; i < 4; ++i, divisor *= 1000.0) {
        if (std::fabs(hz / divisor) >= 1.0)
            unit = i;
        else
            break;
    }
    double value = hz;
    for (int i = 0; i < unit; ++i)
        value /= 1000.0;
    char buffer[400];
    plat::SnprintfC(buffer, sizeof buffer, "%0.3f", value);
    text = buffer;
    TrimNumberText(text);
    text += kFrequencyUnits[unit];
    return true;
}

bool CTimeText::TrimNumberText(std::string& text)
{
    // 1. leading zeros
    text = StripLeadingZeros(text);
    // 2. trailing zeros, and the point when only zeros followed it
    size_t end = text.size();
    // The text needs a decimal part: "100.000" becomes "100", but "100" would shrink to "1".
    while (end > 0 && text[end - 1] == '0')
        --end;
    if (end > 0 && text[end - 1] == '.')
        --end;
    text.erase(end);
    // 3. a text that does not start with a digit or a sign gets a "0"
    if (text.empty() || (!IsDigit(text[0]) && text[0] != '-'))
        text.insert(text.begin(), '0');
    // 4. zeros after a leading sign
    if (text[0] == '-' && text.size() > 1 && text[1] == '0') {
        std::string rest = StripLeadingZeros(text.substr(1));
        // Only zeros followed the sign: "-0.000" is "-0" after step 2 and ends as "0", so no
        // negative zero is shown.
        if (rest.empty()) {
            text = "0";
        } else {
            if (!IsDigit(rest[0]))
                rest.insert(rest.begin(), '0');
            text = "-" + rest;
        }
    }
    return true;
}

bool CTimeText::IsNumberText(const std::string& text)
{
    // Only the points are counted; IsNumberChars checks which characters occur.
    return std::count(text.begin(), text.end(), '.') <= 1;
}

bool CTimeText::IsNumberChars(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '-' || c == '.'; });
}

bool CTimeText::TextToTime(const std::string& text, double& seconds)
{
    const std::string upper = Upper(text);
    // A number without a unit is taken as nanoseconds, so "250" gives 2.5e-7 s.
    double factor = 1e-9;
    size_t numberLength = text.size();
    bool found = false;
    if (upper.size() >= 2) {
        const std::string last2 = upper.substr(upper.size() - 2);
        for (const auto& suffix : kTimeSuffixes) {
            if (last2 == suffix.text) {
                factor = suffix.toSeconds;
                numberLength = text.size() - 2;
                found = true;
                break;
            }
        }
    }
    if (!found && !upper.empty() && upper.back() == 'S') {
        factor = 1.0;
        numberLength = text.size() - 1;
    }
    double number = 0.0;
    if (!ReadNumber(text.substr(0, numberLength), number))
        return false;
    seconds = number * factor;
    return true;
}

bool CTimeText::TextToFrequency(const std::string& text, double& hz)
{
    const std::string last3 = Upper(text.size() > 3 ? text.substr(text.size() - 3) : text);
    double factor = 1.0;
    size_t numberLength = text.size();
    bool found = false;
    for (const auto& suffix : kFrequencySuffixes) {
        if (last3 == suffix.text) {
            factor = suffix.toHz;
            numberLength = text.size() - 3;
            found = true;
            break;
        }
    }
    // Position 1 means one other character stands before "HZ", as in "50Hz", whose last three are
    // "0HZ". An unlisted prefix stays in the number part, so "5THz" leaves "5T" and is refused.
    if (!found && last3.find("HZ") == 1)
        numberLength = text.size() - 2;
    double number = 0.0;
    if (!ReadNumber(text.substr(0, numberLength), number))
        return false;
    hz = number * factor;
    return true;
}

double CTimeText::TimeToSamples(double seconds, double samplePeriod)
{
    // A zero period gives 0 instead of a division by zero. The result is not rounded and can be
    // fractional.
    return samplePeriod == 0.0 ? 0.0 : seconds / samplePeriod;
}

double CTimeText::SamplesToTime(double samples, double samplePeriod) { return samplePeriod * samples; }

bool CTimeText::SplitRate(int32_t rateHz, int32_t& value, int32_t& unitCode)
{
    // A larger unit is used only when it divides the rate exactly, so no digits are lost: 2000000
    // gives 2 with code 2, 2500000 gives 2500 with code 1, and 1500 stays 1500 with code 0.
    if (rateHz / 1000000 >= 1 && rateHz % 1000000 == 0) {
        value = rateHz / 1000000;
        unitCode = 2;
    } else if (rateHz / 1000 < 1 || rateHz % 1000 != 0) {
        value = rateHz;
        unitCode = 0;
    } else {
        value = rateHz / 1000;
        unitCode = 1;
    }
    return true;
}

int32_t CTimeText::RoundAlmostUp(double x)
{
    // NaN has to leave here, since converting it to an integer is undefined.
    if (std::isnan(x))
        return 0;
    const double whole = std::trunc(x);
    // Rounds up only from a fraction of 0.99: 2.995 gives 3 and 2.98 gives 2. Negative values have
    // fractions of zero or less, so they just lose them.
    double result = whole + ((x - whole) >= 0.99 ? 1.0 : 0.0);
    // Limiting the range before the cast matters because converting an out-of-range double is
    // undefined.
    result = std::clamp(result, static_cast<double>(std::numeric_limits<int32_t>::min()),
                        static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(result);
}

namespace velmora {

namespace {
// The largest excess over a whole number of samples that still counts as that number.
constexpr double kExactSampleExcess = 0.0005;
} // namespace

bool FormatTimeWithUnit(double t, std::string& value, std::string& unit)
{
    static const struct {
        double scale;
        const char* unit;
    } kUnits[] = {{1.0, "s"}, {1e3, "ms"}, {1e6, "us"}, {1e9, "ns"}};
    // Nanoseconds remain when no larger unit has a whole part. Unlike TimeToText, this scan starts
    // at the largest unit and stops at the first hit, with no ks or ps.
    size_t u = 3;
    for (size_t i = 0; i < 3; ++i)
        if (std::trunc(t * kUnits[i].scale) != 0) {
            u = i;
            break;
        }
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, "%0.6f", t * kUnits[u].scale);
    std::string text = buf;
    // Drops the last three of six decimals instead of rounding to three: 1.9996 s prints as
    // "1.999600" and is cut to "1.999". The three decimals left keep the point that TrimNumberText
    // needs.
    text.resize(text.size() - 3);
    CTimeText::TrimNumberText(text);
    value = text;
    unit = kUnits[u].unit;
    return true;
}

std::string SamplesTimeText(double samples, double rate)
{
    std::string value;
    std::string unit;
    FormatTimeWithUnit(rate > 0 ? samples / rate : 0.0, value, unit);
    return value + unit;
}

namespace {

// Whether a time is the one the window's text for n samples says (typed in any unit).
bool IsTextOfSamples(double seconds, int64_t n, double rate)
{
    double written = 0.0;
    if (!CTimeText::TextToTime(SamplesTimeText(static_cast<double>(n), rate), written))
        return false;
    return std::fabs(seconds - written) <= 1e-9 * std::fabs(written);
}

} // namespace

SamplesOfTime SamplesOfShownTime(double seconds, double rate, int64_t lo, int64_t hi, int64_t shown,
                                 InexactTime inexact)
{
    const double x = rate > 0 && std::isfinite(seconds) ? seconds * rate : 0.0;
    if (rate > 0 && std::isfinite(x) && x > 0 && x < 9e15) {
        const int64_t below = static_cast<int64_t>(std::floor(x));
        for (const int64_t n : {shown, below, below + 1})
            if (n >= lo && n <= hi && IsTextOfSamples(seconds, n, rate))
                return {n, false};
    }
    const int64_t d = CTimeText::RoundAlmostUp(x);
    if (d < lo || d <= 0)
        return {lo, true};
    if (d > hi)
        return {hi, true};
    if (x - static_cast<double>(d) <= kExactSampleExcess)
        return {d, false};
    return {inexact == InexactTime::ToNextSample ? std::min(d + 1, hi) : d, true};
}

} // namespace velmora
