// The span walk: whole-pixel pieces with the sub-pixel carry, against a
// plain walk that visits every span as written out step by step.
#include "channel_spans.h"
#include "span_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace velmora;

namespace {

struct Piece {
    int k, x, n;
    bool operator==(const Piece& o) const { return k == o.k && x == o.x && n == o.n; }
};

struct Src {
    const CChannelSpans& s;
    double End(int k) const { return s.SpanEnd(k); }
    int FirstEndingAtOrAfter(int from, double v) const { return s.FirstEndingAtOrAfter(from, v); }
};

// As the row painter's source: the walk also hands it prefetch hints.
struct PrefetchingSrc : Src {
    int* hints;
    void Prefetch(int from, double v) const
    {
        ++*hints;
        s.Prefetch(from, v);
    }
};

template <class Source>
std::vector<Piece> WalkWith(const CChannelSpans& spans, const Source& src, double L, double P, int budget)
{
    std::vector<Piece> out;
    SpanWalkSetup setup{L, P, 0, budget, std::max(spans.IndexByPos(std::trunc(L)), 0), spans.Count() - 1};
    WalkSpans(setup, src, [&](const DrawnSpan& d) { out.push_back({d.k, d.x, d.n}); });
    return out;
}

std::vector<Piece> Walk(const CChannelSpans& spans, double L, double P, int budget)
{
    return WalkWith(spans, Src{spans}, L, P, budget);
}

// Every span in turn: width r x P, less the part of the first sample left of x = 0, carry kept.
std::vector<Piece> Reference(const CChannelSpans& spans, double L, double P, int budget)
{
    std::vector<Piece> out;
    const double a = std::trunc(L);
    int k = std::max(spans.IndexByPos(a), 0);
    double carry = 0;
    int x = 0;
    bool first = true;
    while (budget > 0 && k < spans.Count()) {
        const double r = first ? spans.SpanEnd(k) - a : spans.SpanEnd(k) - spans.PosByIndex(k);
        double f = first ? std::max(0.0, r * P - (L - a) * P) : r * P;
        first = false;
        f = std::min(f, static_cast<double>(budget));
        int n = static_cast<int>(f);
        carry += f - n;
        if (carry >= 1) {
            n += static_cast<int>(carry);
            carry -= std::trunc(carry);
        }
        if (n > 0) {
            n = std::min(n, budget);
            out.push_back({k, x, n});
            x += n;
            budget -= n;
        }
        ++k;
    }
    return out;
}

// Every span in turn, each ending at the whole part of its end x (no search,
// no carried fractions: long runs of tiny spans keep every boundary exact).
std::vector<Piece> EveryEnd(const CChannelSpans& spans, double L, double P, int budget)
{
    std::vector<Piece> out;
    int x = 0;
    for (int k = std::max(spans.IndexByPos(std::trunc(L)), 0); budget > 0 && k < spans.Count(); ++k) {
        const long long e = static_cast<long long>(std::floor((spans.SpanEnd(k) - L) * P));
        if (e <= x)
            continue;
        const int n = static_cast<int>(std::min<long long>(e - x, budget));
        out.push_back({k, x, n});
        x += n;
        budget -= n;
    }
    return out;
}

}  // namespace

TEST(SpanWalk, QuarterPixelPulsesDrawEveryFourthOnePixelWide)
{
    std::vector<uint32_t> list;
    for (uint32_t p = 0; p < 400; ++p)
        list.push_back(p);
    CChannelSpans spans(&list, 400);
    const std::vector<Piece> pieces = Walk(spans, 0, 0.25, 1000);
    ASSERT_EQ(pieces.size(), 100u);
    int total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].k, static_cast<int>(4 * i + 3));
        EXPECT_EQ(pieces[i].n, 1);
        total += pieces[i].n;
    }
    EXPECT_EQ(total, 100);  // 400 samples x 0.25
}

TEST(SpanWalk, MatchesThePlainWalkOnRandomEdges)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint32_t> list{0};
        std::uniform_int_distribution<int> gap(1, round % 2 ? 3 : 400);
        while (list.back() < 200000)
            list.push_back(list.back() + static_cast<uint32_t>(gap(rng)));
        const uint32_t length = list.back() + 50;
        list.pop_back();
        CChannelSpans spans(&list, length);
        const double P = std::ldexp(1.0, -(round % 12)) * (round % 3 ? 1.0 : 3.0);
        const double L = (round * 977) % 5000 + (round % 4) * 0.5;
        EXPECT_EQ(Walk(spans, L, P, 1480), Reference(spans, L, P, 1480)) << "round " << round << " P " << P;
    }
}

TEST(SpanWalk, BurstsFarFromTheAverageDensityMatchThePlainWalk)
{
    // Dense bursts between long quiet stretches: the search's guess from the
    // average span width is far off in both directions, and the prefetch
    // hints point at the wrong place; the pieces must not change.
    std::mt19937 rng(11);
    for (int round = 0; round < 24; ++round) {
        std::vector<uint32_t> list;
        uint32_t p = round % 5;
        std::uniform_int_distribution<int> quiet(1000, 60000), burst(20, 4000), dense(1, 4);
        while (p < 2000000) {
            for (int b = burst(rng); b > 0; --b) {
                list.push_back(p);
                p += static_cast<uint32_t>(dense(rng));
            }
            list.push_back(p);
            p += static_cast<uint32_t>(quiet(rng));
        }
        const uint32_t length = p + static_cast<uint32_t>(round * 37);
        CChannelSpans spans(&list, length);
        const double P = 1280.0 / (length * (1.0 + round % 4 * 0.3));
        const double L = round % 3 ? (round * 7919.0) + 0.25 : 0;
        int hints = 0;
        const std::vector<Piece> reference = EveryEnd(spans, L, P, 1280);
        EXPECT_EQ(Walk(spans, L, P, 1280), reference) << "round " << round;
        EXPECT_EQ(WalkWith(spans, PrefetchingSrc{{spans}, &hints}, L, P, 1280), reference) << "round " << round;
        EXPECT_GT(hints, 0);
    }
}

TEST(SpanWalk, PrefetchHintsOutsideTheListAreHarmless)
{
    std::vector<uint32_t> list{0, 10, 25};
    CChannelSpans spans(&list, 40);
    for (int from : {-5, 0, 1, 2, 3, 99})
        for (double s : {-1e9, 0.0, 11.0, 39.0, 1e12})
            spans.Prefetch(from, s);
    CChannelSpans(nullptr, 40).Prefetch(0, 20);
    std::vector<uint32_t> none;
    CChannelSpans(&none, 0).Prefetch(0, 20);
    EXPECT_EQ(spans.FirstEndingAtOrAfter(0, 11), 1);
}

TEST(SpanWalk, ChannelQueries)
{
    std::vector<uint32_t> list{0, 10, 25};
    CChannelSpans spans(&list, 40);
    int index = 0, width = 0;
    bool level = false;
    EXPECT_EQ(spans.EdgeInfo(12, index, level, width), 13);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(level);
    EXPECT_EQ(width, 15);
    EXPECT_EQ(spans.PulseWidth(2, level), 15);
    EXPECT_TRUE(level);
    EXPECT_EQ(spans.PosByIndex(3), 40u);
    EXPECT_EQ(spans.PosByIndex(-1), 0u);
    // A record length short of the last transition: past the end is that transition.
    CChannelSpans shortRecord(&list, 20);
    EXPECT_EQ(shortRecord.PosByIndex(3), 25u);
    EXPECT_EQ(shortRecord.SpanEnd(2), 25u);
    EXPECT_EQ(spans.IndexByPos(9.5), 0);
    EXPECT_EQ(spans.FirstEndingAtOrAfter(0, 11), 1);
    EXPECT_EQ(spans.FirstEndingAtOrAfter(0, 41), 3);
    CChannelSpans empty(nullptr, 40);
    EXPECT_EQ(empty.IndexByPos(5), -1);
    EXPECT_FALSE(empty.LevelAt(5, level));
}
