// The walk over the spans of a row (channel pulses, bus values) that turns
// them into whole-pixel pieces: span k covers the pixels from the whole part
// of its start x to the whole part of its end x, so the drawn widths add up
// to the exact total and a span that completes no pixel is not drawn. Where
// spans are denser than pixels the walk jumps by search to the span that
// ends each pixel column, so its cost follows the visible pixels.
#pragma once
#include <cmath>

namespace velmora {

// How many pixel columns ahead of the walk a source that can prefetch is
// asked to start loading the spans ending that column.
constexpr int kSpanPrefetchColumns = 2;

struct SpanWalkSetup {
    double L = 0;      // sample position at x = 0 (after the start offset)
    double P = 1;      // pixels per sample
    int x0 = 0;        // start offset in pixels
    int budget = 0;    // pixels left after the start offset
    int first = 0;     // span holding trunc(L)
    int last = 0;      // last span index K
};

struct DrawnSpan {
    int k = 0;           // span index
    int x = 0;           // first pixel
    int n = 0;           // width in pixels
    int budgetBefore = 0;
    bool first = false;  // the first drawn span of the row
};

// Walks the spans; src gives End(k) (sample where span k ends, clipped for K)
// and FirstEndingAtOrAfter(from, s), and may give Prefetch(from, s), a hint
// that a search from 'from' for s follows soon. draw(const DrawnSpan&) is
// called per piece.
template <class Source, class Draw>
void WalkSpans(const SpanWalkSetup& s, const Source& src, Draw&& draw)
{
    int x = s.x0;
    int budget = s.budget;
    int k = s.first;
    bool first = true;
    while (budget > 0 && k <= s.last && k >= 0) {
        const double endX = s.x0 + (src.End(k) - s.L) * s.P;
        long long e = static_cast<long long>(std::floor(endX));
        if (e <= x) {
            // Completes no pixel: jump to the span that ends this pixel column.
            const double sNext = s.L + (x + 1 - s.x0) / s.P;
            int j = src.FirstEndingAtOrAfter(k + 1, sNext);
            if constexpr (requires { src.Prefetch(j, sNext); })
                src.Prefetch(j, s.L + (x + 1 + kSpanPrefetchColumns - s.x0) / s.P);
            k = j > k ? j : k + 1;
            continue;
        }
        int n = static_cast<int>(std::min<long long>(e - x, budget));
        draw(DrawnSpan{k, x, n, budget, first});
        first = false;
        x += n;
        budget -= n;
        ++k;
    }
}

}  // namespace velmora
