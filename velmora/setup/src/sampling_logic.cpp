/*
 * Holds the arithmetic and limits of the sampling settings, kept free of controls and of the
 * document. Typed rates are parsed by CTimeText and then tested against their limits; an accepted
 * internal rate is also rounded up to a grid, while an external one is kept as parsed. The trigger
 * position and the hint texts depend on their arguments alone.
 */
#include "sampling_logic.h"

#include "time_text.h"

#include <cmath>

namespace velmora::sampling {

namespace {

struct GridStep {
    int64_t from, to, step;
};

const GridStep kGrid[] = {
    {100, 499, 25},
    {500, 999, 100},
    {1000, 49999, 1000},
    {50000, 99999, 10000},
    {100000, 499999, 20000},
    {500000, 999999, 100000},
    {1000000, 9999999, 1000000},
    {10000000, 49999999, 2000000},
    {50000000, 99999999, 5000000},
    {100000000, 199999999, 10000000},
};

constexpr int64_t kExactlyTwentyFiveMHz = 25000000;

}  // namespace

int64_t RoundToRateGrid(int64_t hz)
{
    // The loop goes on with the rounded value, so 490 becomes 500 and is then checked against the
    // next range, where it stays 500. Rates outside every range come back unchanged.
    for (const GridStep& g : kGrid) {
        if (hz < g.from || hz > g.to)
            continue;
        // The 2 MHz step would turn 25 MHz into 26 MHz, so that rate is let through.
        if (g.step == 2000000 && hz == kExactlyTwentyFiveMHz)
            continue;
        hz = (hz + g.step - 1) / g.step * g.step;
    }
    return hz;
}

int64_t MaxInternalRate(int family, bool option16, bool option22)
{
    if ((family == 4 && option16) || (family == 7 && option22))
        return 100000000;
    return 200000000;
}

bool ParseInternalRate(const std::string& text, int64_t maxHz, int& hz)
{
    double value = 0;
    if (!CTimeText::TextToFrequency(text, value) || !std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    // Tested before rounding; hz stays untouched on failure.
    if (truncated < 100 || truncated > static_cast<double>(maxHz))
        return false;
    hz = static_cast<int>(RoundToRateGrid(static_cast<int64_t>(truncated)));
    return true;
}

bool HasSlowExternalClock(int family)
{
    return family == 4 || family == 5 || family == 7;
}

std::string ExternalRangeText(int family)
{
    return HasSlowExternalClock(family) ? "Min:0.001Hz, Max:75MHz" : "Min:0.001Hz, Max:100MHz";
}

bool ParseExternalRate(const std::string& text, int family, double& hz)
{
    double value = 0;
    if (!CTimeText::TextToFrequency(text, value) || !std::isfinite(value))
        return false;
    const double top = HasSlowExternalClock(family) ? 75000000.0 : 100000000.0;
    if (value < 0.001 || value > top)
        return false;
    hz = value;
    return true;
}

int TriggerBarPosition(int samples, int percent, bool doubleMode)
{
    // The product is formed in 64 bits so that it cannot overflow int. 2048 samples at 50 percent
    // give 1024, which double mode keeps and other modes lower to 1023.
    int t = static_cast<int>(static_cast<int64_t>(samples) * percent / 100);
    if (doubleMode)
        return t / 2 * 2;
    return t > 0 ? t - 1 : t;
}

bool IsSixteenChannelFamily(int family)
{
    return family == 3 || family == 4 || family == 7 || family == 8;
}

std::string ChannelLimitHint(int mode, int family)
{
    if (family != 1 && family != 2 && family != 5 && family != 6)
        return "";
    switch (mode) {
    case 1:
        return "Channel number will be limited to 24";
    case 3:
        return "Channel number will be limited to 16";
    default:
        return "Channel number will be limited to 32";
    }
}

}  // namespace velmora::sampling
