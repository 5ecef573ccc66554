/*
 * Converts between what the signal filter stores and what its dialog shows, without touching a
 * control or the document. The delay mode is translated in both directions, a time or count is
 * turned into a clock count from 1 to kMaxClocks, and hexadecimal text becomes an insert flag.
 * Nothing is kept between calls.
 */
#include "filter_logic.h"

#include <cmath>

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

int ClocksFromExact(double x)
{
    const double whole = std::trunc(x);
    // Clamped before the cast, since converting a double outside int's range is undefined.
    int n = whole > 2e9 ? 2000000000 : whole < -2e9 ? -2000000000 : static_cast<int>(whole);
    if (x - whole >= 0.99)
        ++n;
    return n;
}

ClockCheck CheckTime(double seconds, double f, bool barWidth)
{
    const double x = seconds * f;
    const int n = ClocksFromExact(x);
    if (n < 1)
        return {1, true};
    if (n > kMaxClocks)
        return {kMaxClocks, true};
    // d is negative when ClocksFromExact rounded up, so 4.995 clocks gives n = 5 and passes as
    // exact, while 4.5 gives n = 4, d = 0.5 and a correction.
    const double d = x - n;
    const bool exact = barWidth ? d <= 0.0005 : d < 0.0005;
    return {n, !exact};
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
