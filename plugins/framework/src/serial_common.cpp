// Frequency and time texts.
#include "busmodule/serial_common.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "platform/c_number.h"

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
    plat::SnprintfC(buffer, sizeof buffer, "%0.3f", hz);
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

bool ParseTimeText(std::string_view t, double* seconds)
{
    double value = 0;
    bool done = false;
    if (t.size() >= 2) {
        std::string last2(t.substr(t.size() - 2));
        for (char& c : last2)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const UnitSuffix& u : kTwoLetterUnits)
            if (last2 == u.suffix) {
                value = LeadingNumber(std::string(t.substr(0, t.size() - 2))) * u.scale;
                done = true;
                break;
            }
    }
    if (!done && !t.empty() && std::toupper(static_cast<unsigned char>(t.back())) == 'S') {
        value = LeadingNumber(std::string(t.substr(0, t.size() - 1)));
        done = true;
    }
    if (!done)
        value = LeadingNumber(std::string(t)) * 1e-9;
    if (seconds)
        *seconds = value;
    return true;
}

bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds)
{
    double value = 0;
    ParseTimeText(text ? std::string_view(text, strnlen(text, maxLength)) : std::string_view(), &value);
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

int32_t TimeTextToSamples(std::string_view text, double sampleRate)
{
    double seconds = 0;
    ParseTimeText(text, &seconds);
    const double samples = std::trunc(seconds * sampleRate);
    if (!std::isfinite(samples))
        return 0;
    // The low 32 bits of the whole number (taken modulo 2^64 first where it is larger).
    constexpr double kTwo64 = 18446744073709551616.0, kTwo63 = 9223372036854775808.0;
    if (samples > -kTwo63 && samples < kTwo63)
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(samples))));
    double wrapped = std::fmod(samples, kTwo64);
    if (wrapped < 0)
        wrapped += kTwo64;
    const uint64_t bits = wrapped >= kTwo63 ? static_cast<uint64_t>(wrapped - kTwo63) + (uint64_t{1} << 63)
                                            : static_cast<uint64_t>(wrapped);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}
