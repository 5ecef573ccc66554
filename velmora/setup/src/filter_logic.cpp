#include "filter_logic.h"

#include <cmath>

#include "time_text.h"

namespace velmora::filter {

DelayMode DelayModeFromStored(int p, int e)
{
    if (p == 1 && e == 0)
        return {1, 1};
    if (p == 1 && e == 1)
        return {1, 2};
    if (p == 1 && e == 2)
        return {1, 3};
    if (p == 0 && e == 1)
        return {2, 1};
    if (p == 0 && e == 0)
        return {2, 2};
    if (e == 3 && (p == 0 || p == 1))
        return {2, 3};
    // Reads like (1, 2), so saving the shown mode again stores (1, 2) and not (0, 2).
    if (p == 0 && e == 2)
        return {1, 3};
    return {1, 1};
}

void StoredFromDelayMode(const DelayMode& mode, int& p, int& e)
{
    static const int kEdge[2][3] = {{0, 1, 2}, {1, 0, 3}};  // [opposite][start - 1]
    const bool opposite = mode.polarity == 2;
    const int start = mode.start >= 1 && mode.start <= 3 ? mode.start : 1;
    p = opposite ? 0 : 1;
    e = kEdge[opposite ? 1 : 0][start - 1];
}

ClockCheck CheckTime(double seconds, double f, int shown)
{
    const SamplesOfTime r = SamplesOfShownTime(seconds, f, 1, kMaxClocks, shown, InexactTime::ToWholeSamples);
    return {static_cast<int>(r.samples), r.corrected};
}

ClockCheck CheckClocks(long long n)
{
    if (n > kMaxClocks || n < 0)
        return {kMaxClocks, true};
    if (n == 0)
        return {1, true};
    return {static_cast<int>(n), false};
}

long long HexTextToValue(const std::string& text)
{
    // Fifteen digits are 60 bits, so a valid value stays non-negative and cannot be mistaken for
    // the -1 of bad text.
    if (text.empty() || text.size() > 15)
        return -1;
    long long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v << 4 | d;
    }
    return v;
}

int InsertFlagFromText(const std::string& text, int port)
{
    static const int kDefaults[4] = {0x12, 0x34, 0x56, 0x78};
    const long long v = HexTextToValue(text);
    if (v < 0)
        return port >= 0 && port < 4 ? kDefaults[port] : -1;
    return static_cast<int>(v);
}

}  // namespace velmora::filter
