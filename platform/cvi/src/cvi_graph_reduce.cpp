#include "platform/cvi_graph_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cvi {
namespace {

// Appends the kept points of one column: its lowest and highest, in index order.
inline void Emit(std::vector<std::uint32_t>& keep, std::size_t lo, std::size_t hi)
{
    const std::size_t a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
    if (keep.empty() || keep.back() != a)
        keep.push_back(std::uint32_t(a));
    if (b != a)
        keep.push_back(std::uint32_t(b));
}

inline void EmitLast(std::vector<std::uint32_t>& keep, std::size_t count)
{
    if (count > 0 && keep.back() != count - 1)
        keep.push_back(std::uint32_t(count - 1));
}

// The first index whose column is at least c for a waveform (x = i), given the mapping.
inline std::size_t FirstOfColumn(double c, const ColumnMapping& m, std::size_t count)
{
    const double i = std::ceil((c - m.origin) / m.pixelsPerUnit);
    if (!(i > 0))
        return 0;
    if (i >= double(count))
        return count;
    return std::size_t(i);
}

} // namespace

bool ReduceToColumns(const double* x, const double* y, std::size_t count, const ColumnMapping& m,
                     std::vector<std::uint32_t>& keep)
{
    keep.clear();
    if (count == 0)
        return true;
    if (!(m.pixelsPerUnit > 0) || !std::isfinite(m.origin) || !std::isfinite(x[0]))
        return false;
    keep.reserve(std::min<std::size_t>(count, 1024));
    keep.push_back(0);
    // The first x of the next column: the loop compares against it and works out the column
    // only where the line enters a new one.
    auto nextOf = [&m](double column) { return (column + 1 - m.origin) / m.pixelsPerUnit; };
    double column = std::floor(m.origin + x[0] * m.pixelsPerUnit);
    double next = nextOf(column);
    double previousX = x[0];
    std::size_t lo = 0, hi = 0;
    double low = y[0], high = y[0];
    for (std::size_t i = 1; i < count; ++i) {
        const double xi = x[i];
        if (!(xi >= previousX)) {  // going back, or not a number
            keep.clear();
            return false;
        }
        previousX = xi;
        if (xi >= next) {
            const double c = std::floor(m.origin + xi * m.pixelsPerUnit);
            if (c != column) {
                Emit(keep, lo, hi);
                column = c;
                next = nextOf(c);
                lo = hi = i;
                low = high = y[i];
                continue;
            }
            // Rounding put the bound a little low: the column goes on past this point.
            next = std::max(nextOf(c), std::nextafter(xi, std::numeric_limits<double>::infinity()));
        }
        const double v = y[i];
        if (v < low) {
            low = v;
            lo = i;
        } else if (v > high) {
            high = v;
            hi = i;
        }
    }
    Emit(keep, lo, hi);
    EmitLast(keep, count);
    return std::isfinite(previousX);
}

template <class T>
void ReduceWaveform(const T* y, std::size_t count, const ColumnMapping& m, std::vector<std::uint32_t>& keep)
{
    keep.clear();
    if (count == 0)
        return;
    if (!(m.pixelsPerUnit > 0) || !std::isfinite(m.origin)) {
        for (std::size_t i = 0; i < count; ++i)
            keep.push_back(std::uint32_t(i));
        return;
    }
    keep.reserve(std::min<std::size_t>(count, 4096));
    keep.push_back(0);
    // Column by column: the bounds come from the mapping, the inner loop only compares.
    double column = std::floor(m.origin);
    std::size_t begin = 0;
    while (begin < count) {
        std::size_t end = FirstOfColumn(column + 1, m, count);
        if (end <= begin)
            end = begin + 1;  // rounding: a column holds at least the point that starts it
        std::size_t lo = begin, hi = begin;
        T low = y[begin], high = y[begin];
        for (std::size_t i = begin + 1; i < end; ++i) {
            const T v = y[i];
            if (v < low) {
                low = v;
                lo = i;
            } else if (v > high) {
                high = v;
                hi = i;
            }
        }
        Emit(keep, lo, hi);
        begin = end;
        column = std::floor(m.origin + double(begin) * m.pixelsPerUnit);
    }
    EmitLast(keep, count);
}

template void ReduceWaveform<double>(const double*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);
template void ReduceWaveform<float>(const float*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);
template void ReduceWaveform<std::int32_t>(const std::int32_t*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);
template void ReduceWaveform<std::uint32_t>(const std::uint32_t*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);
template void ReduceWaveform<std::int16_t>(const std::int16_t*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);
template void ReduceWaveform<std::uint16_t>(const std::uint16_t*, std::size_t, const ColumnMapping&, std::vector<std::uint32_t>&);

} // namespace cvi

namespace cvi {
namespace {

// The lowest and highest of n >= 1 values, in four independent runs so the comparisons do not
// wait on each other.
inline void LowHigh(const double* v, std::size_t n, double& low, double& high)
{
    double l0 = v[0], l1 = v[0], l2 = v[0], l3 = v[0];
    double h0 = v[0], h1 = v[0], h2 = v[0], h3 = v[0];
    std::size_t i = 1;
    for (; i + 4 <= n; i += 4) {
        l0 = std::min(l0, v[i]);
        h0 = std::max(h0, v[i]);
        l1 = std::min(l1, v[i + 1]);
        h1 = std::max(h1, v[i + 1]);
        l2 = std::min(l2, v[i + 2]);
        h2 = std::max(h2, v[i + 2]);
        l3 = std::min(l3, v[i + 3]);
        h3 = std::max(h3, v[i + 3]);
    }
    for (; i < n; ++i) {
        l0 = std::min(l0, v[i]);
        h0 = std::max(h0, v[i]);
    }
    low = std::min(std::min(l0, l1), std::min(l2, l3));
    high = std::max(std::max(h0, h1), std::max(h2, h3));
}

} // namespace

bool ReduceToSpans(const double* x, const double* y, std::size_t count, bool envelope, const ColumnMapping& m,
                   ColumnSpans& out)
{
    out.columns.clear();
    out.origin = m.origin;
    out.scale = m.pixelsPerUnit;
    out.filled = envelope;
    out.firstColumn = 0;
    if (count == 0)
        return true;
    if (!(m.pixelsPerUnit > 0) || !std::isfinite(m.origin))
        return false;
    auto X = [x](std::size_t i) { return x ? x[i] : double(i); };
    if (x) {
        for (std::size_t i = 1; i < count; ++i)
            if (!(x[i] >= x[i - 1]))  // going back, or not a number
                return false;
        if (!std::isfinite(x[0]) || !std::isfinite(x[count - 1]))
            return false;
    }
    // floor(origin + x * scale) without a call: the columns are known to be few (below).
    auto floorOf = [](double t) {
        const double k = double(std::int64_t(t));
        return k > t ? k - 1 : k;
    };
    auto columnOf = [&](std::size_t i) { return floorOf(m.origin + X(i) * m.pixelsPerUnit); };
    const double firstEdge = m.origin + X(0) * m.pixelsPerUnit, lastEdge = m.origin + X(count - 1) * m.pixelsPerUnit;
    if (!(std::fabs(firstEdge) < 1e15 && std::fabs(lastEdge) < 1e15))
        return false;
    const double firstColumn = columnOf(0), lastColumn = columnOf(count - 1);
    if (!(lastColumn - firstColumn < double(1 << 24)))
        return false;
    out.firstColumn = int(firstColumn);
    out.columns.resize(std::size_t(lastColumn - firstColumn) + 1);
    std::size_t begin = 0;
    std::size_t previous = 0;  // the last column filled
    std::size_t length = 1;    // its number of points
    bool any = false;
    while (begin < count) {
        const double column = columnOf(begin);
        // The first point of a later column (the columns of x never decrease): from a guess
        // (where x = i, worked out; else as long as the column before), stepped to the bound.
        double guess;
        if (x)
            guess = double(begin + std::max<std::size_t>(1, length));
        else
            guess = std::ceil((column + 1 - m.origin) / m.pixelsPerUnit);
        std::size_t end = guess >= double(count) ? count : guess > double(begin + 1) ? std::size_t(guess) : begin + 1;
        while (end > begin + 1 && columnOf(end - 1) > column)
            --end;
        while (end < count && columnOf(end) <= column)
            ++end;
        length = end - begin;
        const std::size_t c = std::size_t(column - firstColumn);
        ColumnSpan& s = out.columns[c];
        LowHigh(y + begin, end - begin, s.low, s.high);
        s.first = y[begin];
        s.last = y[end - 1];
        if (envelope) {
            double low2, high2;
            LowHigh(y + 2 * count - end, end - begin, low2, high2);
            s.low = std::min(s.low, low2);
            s.high = std::max(s.high, high2);
        }
        // Columns no point falls in (a line steeper than the columns) take the join.
        if (any && c > previous + 1) {
            const double from = out.columns[previous].last, step = (s.first - from) / double(c - previous);
            for (std::size_t k = previous + 1; k < c; ++k) {
                const double a = from + step * (double(k - previous) - 0.5), b = a + step;
                out.columns[k] = {std::min(a, b), std::max(a, b), a, b};
            }
        }
        previous = c;
        any = true;
        begin = end;
    }
    return true;
}

} // namespace cvi
