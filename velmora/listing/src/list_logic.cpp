/*
 * Works out the listing's rows, cell texts, colours, scroll positions and column hits from plain
 * numbers, keeping no state of its own. A caller passes the current first row or offset with the
 * sizes and stores the value it gets back. The row scrolling functions widen to 64 bits, cap at
 * the record length less the visible rows and only then raise to 0. That order matters: a record
 * shorter than the window gives a negative cap, which must end as row 0.
 */
#include "list_logic.h"

#include "bar_list.h"
#include "value_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace velmora {

int ListGeometry::VisibleRows() const
{
    // With the default sizes and a client height of 300 this is (300 - 50 - 3 - 0) / 12 = 20. A
    // client lower than the header gives a negative number, which becomes 0.
    const int n = (clientHeight - headerHeight - topMargin - bottomMargin) / rowHeight;
    return std::max(n, 0);
}

int ListGeometry::SampleAtY(int y, int first) const
{
    if (y < 0 || y >= clientHeight)
        return -1;
    // A y inside the header gives rows before first: with a 50-pixel header and 12-pixel rows, y =
    // 0 is -50 / 12 = -4, so first - 4.
    return (y - headerHeight) / rowHeight + first;
}

ListRowSpan ListDrawnRows(int first, int n, int64_t recordLength, bool analysisRange, double ds, double dp,
                          int listMode, int changedDots)
{
    ListRowSpan span;
    int64_t begin = first;
    int64_t end = recordLength;
    if (analysisRange) {
        begin = std::max<int64_t>(first, static_cast<int64_t>(ds));
        end = static_cast<int64_t>(dp);
    }
    // The last changed dot only closes the row before it, so 50 dots make 49 rows, 0 to 48.
    if (listMode != 0)
        end = std::min<int64_t>(end, changedDots > 0 ? changedDots - 1 : 0);
    // first + n is inclusive, so one row more than n is drawn to fill a partly visible line: first
    // 10 and n 20 give rows 10 to 30.
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(first) + n, end - 1);
    span.begin = static_cast<int>(begin);
    // An empty span is always stored as last = begin - 1, however far begin lies past the end.
    span.last = static_cast<int>(std::max<int64_t>(last, begin - 1));
    return span;
}

std::string FormatListValue(int format, uint64_t value, int bits)
{
    // The cast makes a value with all 64 bits set print as -1; bits plays no part in decimal.
    if (format == kFormatDecimal) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        return buf;
    }
    std::string out;
    FormatValue(out, format, value, bits);
    return out;
}

std::string BusCellText(int16_t kind, uint64_t v, const BusCellFields& f, int valueFormat, int memberBits)
{
    // Only kind 0 uses the caller's format and width; the other kinds that print a number take
    // base and bits from the field. Kinds between the ranges, such as 3999 or 5299, give an empty
    // text.
    if (kind == 0)
        return FormatListValue(valueFormat, v, memberBits);
    if (kind == 1 || (kind >= 3000 && kind <= 3998))
        return f.name;
    if (kind >= 4000 && kind <= 4998)
        return f.name + " : " + FormatListValue(f.base, v, f.bits);
    if (kind >= 5000 && kind <= 5298)
        return f.name + " : " + f.recordText;
    if (kind >= 5300 && kind <= 5598)
        return f.recordText;
    if (kind >= 5600 && kind <= 5998)
        return f.name + " : " + FormatListValue(f.base, v, f.bits) + " . " + f.recordText;
    return std::string();
}

bool IsListTriggerBarDrawn(bool triggered, bool runTriggerPageMode, int pageInEffect, uint32_t recordLength,
                           int triggerPercent, int triggerDelay)
{
    if (!triggered)
        return false;
    if (runTriggerPageMode)
        return pageInEffect <= 1;
    // A record of 1000 at 30 percent gives 700 and the bar is drawn; 0 percent gives 1000, which
    // is not below the length. A negative delay wraps and comes out right in the sum: -100 turns
    // 700 into 600.
    const uint32_t after = recordLength * (100u - static_cast<uint32_t>(triggerPercent)) / 100u +
                           static_cast<uint32_t>(triggerDelay);
    return after < recordLength;
}

int ListVScroll(int code, int first, int n, int64_t recordLength, int thumb)
{
    int64_t row = first;
    switch (code) {
    case kLineUp: row -= 1; break;
    case kLineDown: row += 1; break;
    case kPageUp: row -= n; break;
    case kPageDown: row += n; break;
    case kThumbPosition: row = thumb; break;
    case kTop: row = 0; break;
    // Deliberately too far: the cap below turns it into the last full page, 980 for 1000 rows with
    // 20 visible.
    case kBottom: row = recordLength; break;
    default: return first;
    }
    row = std::min<int64_t>(row, recordLength - n);
    row = std::max<int64_t>(row, 0);
    return static_cast<int>(row);
}

int ListWheel(int delta, int first, int n, int64_t recordLength)
{
    // Only the sign of delta counts; a turn moves ten rows whatever its size.
    const int64_t limit = recordLength - n;
    int64_t row = first;
    if (delta < 0)
        row = first < limit ? std::min<int64_t>(first + 10, limit) : limit;
    else
        row = first > 10 ? first - 10 : 0;
    return static_cast<int>(std::max<int64_t>(row, 0));
}

int ListHScroll(int code, int offset, int clientWidth, int total, int thumb)
{
    int x = offset;
    switch (code) {
    case kLineUp: x -= 10; break;
    case kLineDown: x += 10; break;
    case kPageUp: x -= clientWidth; break;
    case kPageDown: x += clientWidth; break;
    case kThumbPosition: x = thumb; break;
    default: return offset;
    }
    // Content narrower than the client makes this negative, and the next line brings it back to 0.
    x = std::min(x, total - clientWidth);
    return std::max(x, 0);
}

int ListCentreFirstRow(int64_t s, int c, int64_t recordLength)
{
    // With c = 20 and 1000 rows, sample 500 gives 490, sample 995 is capped at 980 and sample 5 is
    // raised to 0.
    int64_t row = s - c / 2;
    row = std::min<int64_t>(row, recordLength - c);
    return static_cast<int>(std::max<int64_t>(row, 0));
}

std::string BarNameFromIndex(int n)
{
    return CBarList::MakeBarName(n);
}

// ---------------------------------------------------------------- position column

double ListTriggerRelative(const TriggerFrame& f, double p)
{
    return p + SinglePositionOffset(f);
}

std::string ListFormatPosition(double x, int mode, bool allowFrequency, double samplePeriod)
{
    if (mode == 2) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
        return buf;
    }
    return FormatReadout(x, mode, allowFrequency, samplePeriod);
}

uint32_t BarTagTextColor(uint32_t c)
{
    const auto v = static_cast<int32_t>(c);
    // The inverse of a middle grey is nearly the same grey and would be unreadable, so that band
    // gets black. The test is on the whole number, not on each channel.
    return v < 6579301 || v > 11184809 ? 16777215u - c : 0u;
}

int PosGeometry::VisibleRows() const
{
    return std::max((clientHeight - headerHeight - topMargin - bottomMargin) / rowHeight, 0);
}

int PosGeometry::BarY(double p, int first) const
{
    // Aims at the middle of the row: sample 12 with first 10 gives 50 + 3 + 6 + 2 * 12 = 83. The
    // sum is 64-bit because a bar may be far from the visible rows.
    const int64_t y = headerHeight + topMargin + rowHeight / 2 + (static_cast<int64_t>(p) - first) * rowHeight;
    return static_cast<int>(std::clamp<int64_t>(y, headerHeight + topMargin, clientHeight - bottomMargin));
}

int PosGeometry::SampleAtY(int y, int first) const
{
    // Both limits count as inside, so the y values that BarY clamps to still map to a sample.
    if (y < headerHeight + topMargin || y > clientHeight - bottomMargin)
        return -1;
    return (y - headerHeight - topMargin) / rowHeight + first;
}

// ---------------------------------------------------------------- data view columns

int ListColumnFromX(const std::vector<int>& widths, int p)
{
    int s = 0;
    for (size_t k = 0; k < widths.size(); ++k) {
        // The right edge is exclusive, so a column of no width is never hit: widths 40, 0, 60 with
        // p = 40 give column 2.
        if (p >= s && p < s + widths[k])
            return static_cast<int>(k);
        s += widths[k];
    }
    return -1;
}

int ListDropIndex(const std::vector<int>& widths, int p)
{
    const int k = ListColumnFromX(widths, p);
    if (k >= 0)
        return k;
    return p < 0 && !widths.empty() ? 0 : static_cast<int>(widths.size());
}

int ListHitColumnBorder(const std::vector<int>& widths, const std::vector<bool>& shown, int p, bool* zeroWidthNext)
{
    int s = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Borders to the right of a hidden column cannot be reached.
        if (i >= shown.size() || !shown[i])
            return -1;
        s += widths[i];
        if (std::abs(p - s) < 5) {
            const bool last = i + 1 == widths.size();
            // With widths 40, 0, 60, p = 41 returns column 1 to pull open, while p = 37 returns
            // column 0 to resize.
            const bool pull = p >= s - 1 && !last && widths[i + 1] <= 0;
            if (zeroWidthNext)
                *zeroWidthNext = pull;
            return static_cast<int>(pull ? i + 1 : i);
        }
    }
    return -1;
}

int ListHandDragFirstRow(int first, int d, int64_t recordLength, int visibleRows)
{
    // Upwards (d < 0) the first row grows by |d|, downwards it shrinks by d.
    int64_t row = static_cast<int64_t>(first) - d;
    row = std::min<int64_t>(row, recordLength - visibleRows);
    return static_cast<int>(std::max<int64_t>(row, 0));
}

int ListCollapseOffset(int offset, int oldWidth, int collapsedWidth)
{
    const int d = oldWidth - collapsedWidth;
    // Moves the view left by the width lost: from 100 to 20, offset 90 becomes 10 and offset 50
    // becomes 0.
    return d > 0 ? std::max(offset - d, 0) : offset;
}

}  // namespace velmora
