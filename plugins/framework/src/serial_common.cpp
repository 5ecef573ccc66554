// Frequency and time texts.
#include "busmodule/serial_common.h"

#include "busmodule/time_text.h"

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
    // Any length: a fixed buffer would cut the digits of a large value. "%f"
    // writes a digit before the point, so a leading point never shows.
    std::string t = plat::FormatC("%0.3f", hz);
    if (t.find('.') != std::string::npos) {
        const size_t last = t.find_last_not_of('0');
        t.resize(t[last] == '.' ? last : last + 1);
    }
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
