// Time texts into seconds and samples.
#include "busmodule/time_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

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
    if (mantissa == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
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
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

struct Suffix {
    char first, second;
    double factor;
};
constexpr Suffix kSuffixes[] = {{'K', 'S', 1000.0}, {'M', 'S', 0.001}, {'U', 'S', 1e-6}, {'N', 'S', 1e-9}, {'P', 'S', 1e-12}};

} // namespace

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
    return static_cast<int32_t>(static_cast<uint32_t>(TruncateToInt64(TimeTextToSampleCount(text, sampleRate))));
}

std::string MicrosecondsText(int64_t us)
{
    return std::to_string(us) + "US";
}

} // namespace timetext
