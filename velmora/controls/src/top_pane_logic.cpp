/*
 * Computes where the top pane's five read-outs stand and what they say, without touching a widget
 * or keeping state between calls. LayoutTopPane takes its column count from TopPaneColumnCount,
 * and both position functions share PercentDelay, so single positions and pair differences rest on
 * the same delay. The text functions work on plain strings and return new ones.
 */
#include "top_pane_logic.h"

#include "time_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include "platform/c_number.h"

namespace velmora {

int TopPaneColumnCount(int width)
{
    // Whole division: widths 480 to 639 give 3 and 640 to 799 give 4, while narrower panes get 5
    // just as wider ones do.
    const int n = width / kTopPaneReadoutWidth;
    return n == 3 || n == 4 ? n : 5;
}

TopPaneColumns LayoutTopPane(int clientWidth, int columnSetPos, bool printing, int monitorWidth)
{
    TopPaneColumns c;
    int width = clientWidth;
    if (printing && width > 1000)
        width = 1000;
    c.count = TopPaneColumnCount(width);
    c.scrollBar = c.count != 5;
    // The count is already fixed here, so a small monitor narrows the columns but keeps their
    // number: width 700 on a 640 monitor stays at 4 columns of 160.
    if (monitorWidth > 0 && monitorWidth < width + 4)
        width = monitorWidth;
    const int w = width / c.count;
    // Width 700 in 4 columns gives w = 175, m = 15 / 4 = 3 and x = 3, 178, 353, 528.
    const int m = (w - kTopPaneReadoutWidth) / 4;
    for (int k = 0; k < 5; ++k)
        c.y[k] = 0;
    if (c.count == 5) {
        for (int k = 0; k < 5; ++k)
            c.x[k] = m + k * w;
    } else if (c.count == 4) {
        for (int k = 0; k < 4; ++k)
            c.x[k] = m + k * w;
        // The fifth read-out shares the first column's place, so one of the two sets must always
        // be at -100.
        c.x[4] = m;
        const bool first = columnSetPos == 1;
        for (int k = 0; k < 4; ++k)
            c.y[k] = first ? 0 : -100;
        c.y[4] = first ? -100 : 0;
    } else {
        for (int k = 0; k < 3; ++k)
            c.x[k] = m + k * w;
        c.x[3] = m;
        c.x[4] = m + w;
        const bool first = columnSetPos == 1;
        for (int k = 0; k < 3; ++k)
            c.y[k] = first ? 0 : -100;
        c.y[3] = c.y[4] = first ? -100 : 0;
    }
    return c;
}

std::string FormatReadout(double samples, int mode, bool allowFrequency, double samplePeriod)
{
    if (mode == 3 && !allowFrequency)
        mode = 1;
    std::string text;
    switch (mode) {
    case 1:
        CTimeText::TimeToText(samples * samplePeriod, text);
        CTimeText::TrimNumberText(text);
        break;
    case 2: {
        char buf[64];
        plat::SnprintfC(buf, sizeof buf, "%0.0f", samples);
        text = buf;
        break;
    }
    case 3: {
        const double t = samples * samplePeriod;
        // Guards the division below, for zero samples as well as a zero period.
        if (t == 0.0)
            text = "0 Hz";
        else
            CTimeText::FrequencyToText(1.0 / t, text);
        break;
    }
    default:
        break;
    }
    return text;
}

namespace {

// d = D + L x (100 - p) / 100 in unsigned arithmetic, as the unit counts.
double PercentDelay(const TriggerFrame& f)
{
    // The product is taken in 64 bits so that it cannot overflow. With L = 1000, p = 30 and D = 50
    // the result is 50 + 700 = 750.
    const uint32_t L = static_cast<uint32_t>(f.recordLength);
    const uint32_t d = static_cast<uint32_t>(f.delay) +
                       static_cast<uint32_t>(static_cast<uint64_t>(L) * static_cast<uint32_t>(100 - f.percent) / 100u);
    return static_cast<double>(d);
}

}  // namespace

double SinglePositionOffset(const TriggerFrame& f)
{
    const double L = f.recordLength;
    if (f.pageMode)
        return f.pages > 1 ? std::trunc((L * f.pages - L) - f.triggerPos) : -f.triggerPos;
    const double d = PercentDelay(f);
    // For L = 1000, d = 750 gives -249 and d = 1200 gives 200.
    return d < L ? -(L - d - 1) : d - L;
}

double PairRelativePosition(const TriggerFrame& f, int bar, double P)
{
    const double L = f.recordLength;
    if (f.pageMode) {
        if (f.pages > 1)
            return bar == 0 ? 0.0 : (L * f.pages - L) - f.triggerPos + P;
        return P;
    }
    const double d = PercentDelay(f);
    if (d < L)
        return P;
    // Bar 0 is the reference at 0; other bars shift by d - L, so P = 300 with L = 1000 and d =
    // 1200 gives 500.
    return bar == 0 ? 0.0 : d - (L - P);
}

std::string StripLeadingZeros(const std::string& text)
{
    const bool negative = !text.empty() && text[0] == '-';
    size_t i = negative ? 1 : 0;
    while (i < text.size() && text[i] == '0')
        ++i;
    std::string rest = text.substr(i);
    // "-007" gives "-7", "000" and an empty text give "0", and "0.5" gets back the zero the loop
    // removed, while ".5" stays as it is.
    if (rest.empty())
        rest = "0";
    else if (!std::isdigit(static_cast<unsigned char>(rest[0])) && i > (negative ? 1u : 0u))
        rest = "0" + rest;
    return (negative ? "-" : "") + rest;
}

std::string CutRangeText(const std::string& text, int w, int windowWidth, int columnCount)
{
    if (w <= 0 || columnCount <= 0)
        return text;
    const int n = static_cast<int>(text.size());
    // Texts of 16 characters or more are reckoned at 7/8 of the average width: 30 characters at w
    // = 8 need 210.
    const int need = n < 16 ? n * w : static_cast<int>(n * w * 0.875);
    int room = windowWidth / columnCount;
    if (room > 250)
        room = windowWidth / (room / 180);
    room -= 10;
    if (room >= need)
        return text;
    int k = static_cast<int>(room / (w * 0.875));
    // Makes the number of kept characters even: room 150 at w = 8 gives k = 21 and keeps 18, and k
    // = 20 is raised to 21 for the same result.
    if ((k - 3) % 2 != 0)
        ++k;
    const int keep = k - 3 > 0 ? k - 3 : 0;
    return text.substr(0, static_cast<size_t>(std::min(keep, n))) + "...";
}

}  // namespace velmora
