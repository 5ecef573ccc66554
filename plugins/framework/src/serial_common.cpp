// Frequency and time texts.
#include "busmodule/serial_common.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The leading decimal number of text; 0 when there is none.
double LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

struct UnitSuffix {
    const char* suffix;
    double scale;
};
constexpr UnitSuffix kTwoLetterUnits[] = {{"KS", 1e3}, {"MS", 1e-3}, {"US", 1e-6}, {"NS", 1e-9}, {"PS", 1e-12}};
constexpr const char* kFrequencyUnits[] = {"Hz", "KHz", "MHz", "GHz"};

} // namespace

std::string FormatFrequencyText(double hz)
{
    int divisions = 0;
    while (divisions < 3 && std::fabs(hz) / 1000.0 >= 1.0) {
        hz *= 0.001;
        ++divisions;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.3f", hz);
    std::string t = buffer;
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (!t.empty() && t.back() == '.')
            t.pop_back();
    }
    while (t.size() > 1 && t[0] == '0' && t[1] != '.')
        t.erase(0, 1);
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-'))
        t.insert(0, "0");
    return t + kFrequencyUnits[divisions];
}

bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds)
{
    const std::string t = text ? std::string(text, strnlen(text, maxLength)) : std::string();
    double value = 0;
    bool done = false;
    if (t.size() >= 2) {
        std::string last2 = t.substr(t.size() - 2);
        for (char& c : last2)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const UnitSuffix& u : kTwoLetterUnits)
            if (last2 == u.suffix) {
                value = LeadingNumber(t.substr(0, t.size() - 2)) * u.scale;
                done = true;
                break;
            }
    }
    if (!done && !t.empty() && std::toupper(static_cast<unsigned char>(t.back())) == 'S') {
        value = LeadingNumber(t.substr(0, t.size() - 1));
        done = true;
    }
    if (!done)
        value = LeadingNumber(t) * 1e-9;
    if (!(value <= maxSeconds && value >= minSeconds))
        return false;
    if (seconds)
        *seconds = value;
    return true;
}

uint32_t IdleSampleCount(double samples, uint32_t limit)
{
    if (!std::isfinite(samples) || samples < 0)
        return 0;
    return samples >= static_cast<double>(limit) ? limit : static_cast<uint32_t>(samples);
}
