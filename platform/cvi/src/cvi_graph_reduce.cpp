#include "platform/cvi_graph_reduce.h"

#include <algorithm>
#include <cmath>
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
