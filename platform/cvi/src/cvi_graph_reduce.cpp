#include "platform/cvi_graph_reduce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
// 32-bit integers four at a time (signed compares; unsigned values are moved by 2^31 first).
inline __m128i Lower(__m128i a, __m128i b)
{
    const __m128i aAbove = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aAbove, b), _mm_andnot_si128(aAbove, a));
}

inline __m128i Higher(__m128i a, __m128i b)
{
    const __m128i aAbove = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aAbove, a), _mm_andnot_si128(aAbove, b));
}

template <class T>
inline void LowHigh32(const T* v, std::size_t n, double& low, double& high)
{
    constexpr std::uint32_t kBias = std::is_signed_v<T> ? 0 : 0x80000000u;
    const __m128i bias = _mm_set1_epi32(std::int32_t(kBias));
    __m128i lo = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)), bias), hi = lo;
    std::size_t i = 4;
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), bias);
        lo = Lower(lo, x);
        hi = Higher(hi, x);
    }
    alignas(16) std::int32_t l[4], h[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
    std::int32_t a = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
    std::int32_t b = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
    for (; i < n; ++i) {
        const std::int32_t x = std::int32_t(std::uint32_t(v[i]) ^ kBias);
        a = std::min(a, x);
        b = std::max(b, x);
    }
    low = double(T(std::uint32_t(a) ^ kBias));
    high = double(T(std::uint32_t(b) ^ kBias));
}
#endif

template <class T>
inline void LowHigh(const T* v, std::size_t n, double& low, double& high)
{
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 4 && std::is_integral_v<T>) {
        if (n >= 8) {
            LowHigh32(v, n, low, high);
            return;
        }
    }
#endif
    T l0 = v[0], l1 = v[0], l2 = v[0], l3 = v[0];
    T h0 = v[0], h1 = v[0], h2 = v[0], h3 = v[0];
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
    low = double(std::min(std::min(l0, l1), std::min(l2, l3)));
    high = double(std::max(std::max(h0, h1), std::max(h2, h3)));
}

} // namespace

template <class T>
bool ReduceToSpans(const double* x, const T* y, std::size_t count, bool envelope, const ColumnMapping& m,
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
    // Where each column ends: the first point of a later one. Where x = i it is worked out
    // column by column (each on its own, so the work of the columns overlaps), else the
    // points are walked once.
    const std::size_t columns = out.columns.size();
    thread_local std::vector<std::size_t> ends;
    ends.resize(columns);
    if (!x) {
        const double inverse = 1 / m.pixelsPerUnit;
        for (std::size_t k = 0; k < columns; ++k) {
            const double c = firstColumn + double(k);
            const double guess = -floorOf(-((c + 1 - m.origin) * inverse));  // ceil
            std::size_t e = guess <= 0 ? 0 : guess >= double(count) ? count : std::size_t(guess);
            while (e > 0 && columnOf(e - 1) > c)
                --e;
            while (e < count && columnOf(e) <= c)
                ++e;
            ends[k] = e;
        }
    } else {
        // From a guess as long as the column before, stepped to the bound.
        std::size_t begin = 0, length = 1;
        for (std::size_t k = 0; k < columns; ++k) {
            const double c = firstColumn + double(k);
            std::size_t e = std::min(count, begin + length);
            while (e > begin && columnOf(e - 1) > c)
                --e;
            while (e < count && columnOf(e) <= c)
                ++e;
            ends[k] = e;
            if (e > begin)
                length = e - begin;
            begin = e;
        }
    }
    ends[columns - 1] = count;
    std::size_t begin = 0;
    std::size_t previous = 0;  // the last column with points
    for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t end = std::max(begin, ends[c]);
        if (end == begin)
            continue;  // no point: filled from the join below
        ColumnSpan& s = out.columns[c];
        LowHigh(y + begin, end - begin, s.low, s.high);
        s.first = double(y[begin]);
        s.last = double(y[end - 1]);
        if (envelope) {
            double low2, high2;
            LowHigh(y + 2 * count - end, end - begin, low2, high2);
            s.low = std::min(s.low, low2);
            s.high = std::max(s.high, high2);
        }
        // Columns no point falls in (a line steeper than the columns) take the join.
        if (c > previous + 1) {
            const double from = out.columns[previous].last, step = (s.first - from) / double(c - previous);
            for (std::size_t k = previous + 1; k < c; ++k) {
                const double a = from + step * (double(k - previous) - 0.5), b = a + step;
                out.columns[k] = {std::min(a, b), std::max(a, b), a, b};
            }
        }
        previous = c;
        begin = end;
    }
    return true;
}

template bool ReduceToSpans<double>(const double*, const double*, std::size_t, bool, const ColumnMapping&, ColumnSpans&);
template bool ReduceToSpans<std::int32_t>(const double*, const std::int32_t*, std::size_t, bool, const ColumnMapping&,
                                          ColumnSpans&);
template bool ReduceToSpans<std::uint32_t>(const double*, const std::uint32_t*, std::size_t, bool, const ColumnMapping&,
                                           ColumnSpans&);

} // namespace cvi
