// Frequency and time texts.
#include "busmodule/serial_common.h"

#include "busmodule/time_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "platform/c_number.h"

namespace {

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

bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds)
{
    const double value =
        timetext::ParseTimeText(text ? std::string_view(text, strnlen(text, maxLength)) : std::string_view());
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

double CharacterRounding(double samplesPerBit, int bits)
{
    if (std::fabs(samplesPerBit - std::round(samplesPerBit)) < 1e-9)
        return 0.0;
    return 1.0 + 0.01 * bits * samplesPerBit;
}
