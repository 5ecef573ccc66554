// Time texts into seconds and samples.
#include "busmodule/time_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace timetext {

namespace {

// The longest number at the start of text (after white space): sign, digits,
// decimal point, exponent; read in the C locale whatever the program's is.
double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The number is read from behind the sign, as from_chars accepts no leading plus. The sign is
    // put back on return.
    const size_t from = i;
    auto digits = [&](size_t& at) {
        const size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return at - start;
    };
    size_t mantissa = digits(i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits(i);
    }
    // A lone sign or point, or text with no digits in front, reads as zero.
    if (mantissa == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent counts only if digits follow it: "5e" reads as 5, with the "e" left over.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (digits(j) > 0)
            i = j;
    }
    double v = 0.0;
    const auto r = std::from_chars(text.data() + from, text.data() + i, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero (as strtod reads them).
        const std::string_view n = text.substr(from, i - from);
        const size_t e = n.find_first_of("eE");
        v = e != std::string_view::npos && e + 1 < n.size() && n[e + 1] == '-' ? 0.0 : HUGE_VAL;
    }
    return negative ? -v : v;
}

char Upper(char c)
{
    // The cast is needed because toupper is undefined for negative char values.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

struct Suffix {
    char first, second;
    double factor;
};
constexpr Suffix kSuffixes[] = {{'K', 'S', 1000.0}, {'M', 'S', 0.001}, {'U', 'S', 1e-6}, {'N', 'S', 1e-9}, {'P', 'S', 1e-12}};

} // namespace

// Gives seconds. Two-letter suffixes are tried before a bare S, or "5MS" would read as five
// seconds. Case does not matter, and a number without a unit is taken as nanoseconds: "2.5ms"
// gives 0.0025 and "100" gives 1e-7.
double ParseTimeText(std::string_view text)
{
    if (text.size() >= 2) {
        const char a = Upper(text[text.size() - 2]), b = Upper(text[text.size() - 1]);
        for (const Suffix& s : kSuffixes)
            if (a == s.first && b == s.second)
                return LeadingNumber(text.substr(0, text.size() - 2)) * s.factor;
    }
    if (!text.empty() && Upper(text.back()) == 'S')
        return LeadingNumber(text.substr(0, text.size() - 1));
    return LeadingNumber(text) * 1e-9;
}

double TimeTextToSampleCount(std::string_view text, double sampleRate)
{
    return ParseTimeText(text) * sampleRate;
}

// Converting a double outside the range of int64_t is undefined, so the limits sit a little below
// 2^63, about 9.22e18. NaN becomes 0, and other values are cut toward zero.
int64_t TruncateToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

int32_t TimeTextToSamples(std::string_view text, double sampleRate)
{
    // Keeps the low 32 bits instead of clamping: 5000000000 samples become 705032704, and a count
    // held at INT64_MAX becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(TruncateToInt64(TimeTextToSampleCount(text, sampleRate))));
}

std::string MicrosecondsText(int64_t us)
{
    return std::to_string(us) + "US";
}

} // namespace timetext

namespace timetext {

// Takes the largest unit that leaves a non-zero whole part, or ns if none does: 0.0025 gives "2.5"
// and "ms". The unit is chosen before rounding, so 0.9999999 s comes out as "1000" ms.
TimeForm FormatTimeForm(double seconds)
{
    double x = seconds;
    const char* unit = "ns";
    if (std::trunc(x) != 0)
        unit = "s";
    else if (std::trunc(x * 1000) != 0)
        x *= 1000, unit = "ms";
    else if (std::trunc(x * 1e6) != 0)
        x *= 1e6, unit = "us";
    else
        x *= 1e9;
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, "%0.3f", x);
    std::string n = buf;
    // leading zeros up to the digit before the point, trailing zeros and point
    size_t lead = 0;
    while (lead + 1 < n.size() && n[lead] == '0' && n[lead + 1] != '.')
        ++lead;
    n.erase(0, lead);
    // Trimming stops at the point, so zeros of the whole part survive: "100.000" becomes "100".
    if (n.find('.') != std::string::npos) {
        while (!n.empty() && n.back() == '0')
            n.pop_back();
        if (!n.empty() && n.back() == '.')
            n.pop_back();
    }
    if (n.empty() || !(std::isdigit(static_cast<unsigned char>(n[0])) || n[0] == '-'))
        n = "0" + n;
    return {n, unit};
}

// Returns the unit in the case it was written, and "ns" if the text ends in none.
std::string BitTimeUnit(std::string_view text)
{
    if (text.size() >= 2) {
        const std::string_view two = text.substr(text.size() - 2);
        for (const char* u : {"ns", "us", "ms", "NS", "US", "MS"})
            if (two == u)
                return std::string(two);
    }
    if (!text.empty() && (text.back() == 's' || text.back() == 'S'))
        return std::string(1, text.back());
    return "ns";
}

double BitTimeSeconds(std::string_view text)
{
    // A string_view need not end in a null character, which the C-style parser needs, hence the
    // copy.
    const std::string s(text);
    const double number = plat::StrtodC(s.c_str(), nullptr);
    std::string unit = BitTimeUnit(text);
    for (char& c : unit)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const double factor = unit == "s" ? 1.0 : unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : 1e-9;
    return number * factor;
}

} // namespace timetext

namespace timetext {

double ScaleTimeUnit(double value, std::string_view unit)
{
    if (unit == "s")
        return value;
    if (unit == "ms")
        return value * 1e-3;
    if (unit == "us")
        return value * 1e-6;
    if (unit == "ns")
        return value * 1e-9;
    // An unknown or empty unit leaves the value as it is, thus as seconds, where BitTimeSeconds
    // falls back to nanoseconds. Only lower-case units match.
    return value;
}

} // namespace timetext

namespace timetext {

int64_t SamplesForTime(double seconds, double sampleRate)
{
    // Written as a negation so that a NaN rate is turned away as well.
    if (!(sampleRate > 0))
        return 0;
    const double q = seconds / (1.0 / sampleRate);
    if (std::isnan(q))
        return 0;
    if (q >= 9.0e18)
        return INT64_MAX;
    if (q <= -9.0e18)
        return INT64_MIN;
    // Rounding to three decimals before cutting absorbs floating-point error: 2.9999999 prints as
    // "3.000" and gives 3, while 2.9994 prints as "2.999" and gives 2. strtoll stops at the point.
    char buf[48];
    plat::SnprintfC(buf, sizeof buf, "%.3f", q);
    return std::strtoll(buf, nullptr, 10);
}

namespace {

// Whether a time is n sample periods as the setup pages write them: within
// half the third digit of the unit FormatTimeForm picks for it (however the
// writer rounded its last digit).
bool WrittenAsPeriods(double seconds, int64_t n, double sampleRate)
{
    const double exact = static_cast<double>(n) / sampleRate;
    // The size in seconds of the third decimal in the unit that would be shown, such as 1e-9 when
    // the unit is us. The small extra factor below lets exact halves pass despite rounding error.
    const double digit = ScaleTimeUnit(0.001, FormatTimeForm(exact).unit);
    return std::fabs(seconds - exact) <= digit * 0.5 * (1 + 1e-9);
}

} // namespace

// Takes one sample more when the time matches w + 1 periods as written. At 3 MHz four periods are
// 1.3333 us, written "1.333us". That is 3.999 periods and cuts to 3, but it lies within 0.5 ns of
// four, so the answer is 4. The INT64_MAX test keeps w + 1 from overflowing.
int64_t SamplesOfTime(double seconds, double sampleRate)
{
    const int64_t w = SamplesForTime(seconds, sampleRate);
    if (sampleRate > 0 && w >= 0 && w < INT64_MAX && WrittenAsPeriods(seconds, w + 1, sampleRate))
        return w + 1;
    return w;
}

int64_t RateOfSamples(double samples, double sampleRate)
{
    if (!(sampleRate > 0) || !(samples > 0))
        return 0;
    const double q = 1.0 / (samples * (1.0 / sampleRate));
    if (std::isnan(q))
        return 0;
    if (q >= 9.0e18)
        return INT64_MAX;
    char buf[48];
    plat::SnprintfC(buf, sizeof buf, "%.3f", q);
    return std::strtoll(buf, nullptr, 10);
}

bool TimeWithinSamples(double seconds, double sampleRate, int64_t lo, int64_t hi)
{
    const int64_t w = SamplesOfTime(seconds, sampleRate);
    if (w >= lo && w <= hi)
        return true;
    if (!(sampleRate > 0) || !(seconds > 0))
        return false;
    // A written time can stand for many sample counts, so a bound is accepted if it would be
    // written the same way. At 1 GHz a lower bound of 1000400 samples is 1.0004 ms, written as "1"
    // ms, so 0.001 s passes.
    for (const int64_t bound : {lo, hi})
        if (bound > 0 && WrittenAsPeriods(seconds, bound, sampleRate))
            return true;
    return false;
}

} // namespace timetext
