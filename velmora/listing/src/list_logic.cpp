#include "list_logic.h"

#include "bar_list.h"
#include "value_format.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

int ListGeometry::VisibleRows() const
{
    const int n = (clientHeight - headerHeight - topMargin - bottomMargin) / rowHeight;
    return std::max(n, 0);
}

int ListGeometry::SampleAtY(int y, int first) const
{
    if (y < 0 || y >= clientHeight)
        return -1;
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
    if (listMode != 0)
        end = std::min<int64_t>(end, changedDots > 0 ? changedDots - 1 : 0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(first) + n, end - 1);
    span.begin = static_cast<int>(begin);
    span.last = static_cast<int>(std::max<int64_t>(last, begin - 1));
    return span;
}

std::string FormatListValue(int format, uint64_t value, int bits)
{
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
    case kBottom: row = recordLength; break;
    default: return first;
    }
    row = std::min<int64_t>(row, recordLength - n);
    row = std::max<int64_t>(row, 0);
    return static_cast<int>(row);
}

int ListWheel(int delta, int first, int n, int64_t recordLength)
{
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
    x = std::min(x, total - clientWidth);
    return std::max(x, 0);
}

int ListCentreFirstRow(int64_t s, int c, int64_t recordLength)
{
    int64_t row = s - c / 2;
    row = std::min<int64_t>(row, recordLength - c);
    return static_cast<int>(std::max<int64_t>(row, 0));
}

std::string BarNameFromIndex(int n)
{
    return CBarList::MakeBarName(n);
}

}  // namespace velmora
