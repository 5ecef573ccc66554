// The span measurement against a brute-force counter over per-sample levels,
// the worked examples, the Selected Data cell, probe labels and the limits.
#include <gtest/gtest.h>

#include <random>

#include "span_measure.h"

namespace velmora {
namespace {

// Per-sample levels of a transition list (span 0 high), one extra sample at the
// record length holding the last level.
std::vector<int> Levels(const std::vector<uint32_t>& list, uint32_t n)
{
    // One entry more than the record has samples, because the tests also put a range end at n
    // itself.
    std::vector<int> out(n + 1);
    for (size_t i = 0; i < list.size(); ++i) {
        // An even index starts a high span and an odd one a low span, each lasting up to the next
        // transition. With {0, 10, 13}, samples 0 to 9 are high, 10 to 12 low, and the rest up to
        // and including n high.
        const uint32_t to = i + 1 < list.size() ? list[i + 1] : n + 1;
        for (uint32_t p = list[i]; p < to && p <= n; ++p)
            out[p] = (i & 1) ? 0 : 1;
    }
    return out;
}

// A run of equal samples. The length can be 0 once a test has taken the end sample off the last
// run.
struct Span {
    uint64_t len;
    int level;
};

// SpansOf of equal levels over samples [from, to] inclusive.
std::vector<Span> SpansOf(const std::vector<int>& levels, uint32_t from, uint32_t to)
{
    // Neighbouring runs differ in level, which lets Expect pair them as one high and one low. A
    // range with from above to gives no runs.
    std::vector<Span> runs;
    for (uint32_t p = from; p <= to; ++p) {
        if (runs.empty() || levels[p] != runs.back().level)
            runs.push_back({0, levels[p]});
        ++runs.back().len;
    }
    return runs;
}

// What the panel should show for a list of counted spans, worked out per pair.
CSpanResults Expect(const std::vector<Span>& runs, const CStatConditions& c, const CStatWarning& w)
{
    CSpanResults r;
    // Limits are in hundred-thousandths of a sample, both ends included, so a run of 2 samples
    // meets a limit of exactly 200000. A run of length 0 never matches, even with a lower limit of
    // 0.
    auto within = [](uint64_t len, uint64_t lo, uint64_t hi) {
        return len != 0 && lo <= len * 100000 && len * 100000 <= hi;
    };
    for (const Span& run : runs) {
        (run.level ? r.highCount : r.lowCount)++;
        (run.level ? r.highTotal : r.lowTotal) += run.len;
        if (c.on && within(run.len, run.level ? c.highMin : c.lowMin, run.level ? c.highMax : c.lowMax))
            (run.level ? r.conditionalHigh : r.conditionalLow)++;
    }
    // Periods are pairs taken from the first run on and do not overlap: runs 3, 5, 4, 2 give
    // periods of 8 and 6. An odd run at the end belongs to no period. Writing k + 1 on the left
    // keeps an empty list from wrapping the unsigned size.
    for (size_t k = 0; k + 1 < runs.size(); k += 2) {
        const uint64_t p = runs[k].len + runs[k + 1].len;
        ++r.fullCount;
        if (c.on && within(p, c.fullMin, c.fullMax))
            ++r.conditionalFull;
        const double d = static_cast<double>(p);
        if (w.on && p != 0) {
            // Both modes compare lengths in samples. In period mode boundA is the longest and
            // boundB the shortest period allowed, with a margin of 0.0001. In frequency mode the
            // sense turns round, since a period shorter than boundA means a frequency above the
            // maximum. One bad period is enough, and later good ones do not clear the flag.
            if (w.periodMode)
                r.warningFired |= (w.maxPeriodCheck && d - w.boundA > 0.0001) ||
                                  (w.minPeriodCheck && w.boundB - d > 0.0001);
            else if (w.frequencyMode)
                r.warningFired |= (w.maxFrequencyCheck && d < w.boundA) || (w.minFrequencyCheck && d > w.boundB);
        }
    }
    // Only runs that belong to a complete pair count here. With three runs fullCount is 1, so the
    // third adds to highTotal or lowTotal but not to these sums.
    for (size_t k = 0; k < r.fullCount * 2; ++k)
        (runs[k].level ? r.highTotalAtFull : r.lowTotalAtFull) += runs[k].len;
    return r;
}

void ExpectSame(const CSpanResults& want, const CSpanResults& got, const std::string& where)
{
    // EXPECT rather than ASSERT, so a failing round reports each field that differs.
    EXPECT_EQ(want.highTotal, got.highTotal) << where;
    EXPECT_EQ(want.lowTotal, got.lowTotal) << where;
    EXPECT_EQ(want.highCount, got.highCount) << where;
    EXPECT_EQ(want.lowCount, got.lowCount) << where;
    EXPECT_EQ(want.fullCount, got.fullCount) << where;
    EXPECT_EQ(want.highTotalAtFull, got.highTotalAtFull) << where;
    EXPECT_EQ(want.lowTotalAtFull, got.lowTotalAtFull) << where;
    EXPECT_EQ(want.conditionalFull, got.conditionalFull) << where;
    EXPECT_EQ(want.conditionalHigh, got.conditionalHigh) << where;
    EXPECT_EQ(want.conditionalLow, got.conditionalLow) << where;
    EXPECT_EQ(want.warningFired, got.warningFired) << where;
}

std::vector<uint32_t> RandomList(std::mt19937& rng, uint32_t n, int maxSpan)
{
    // The list begins at 0 and grows by at least 1 each time, staying below n. With maxSpan 1
    // there is a transition at every sample.
    std::vector<uint32_t> list{0};
    std::uniform_int_distribution<int> span(1, maxSpan);
    for (uint32_t p = static_cast<uint32_t>(span(rng)); p < n; p += static_cast<uint32_t>(span(rng)))
        list.push_back(p);
    return list;
}

CStatConditions RandomConditions(std::mt19937& rng)
{
    std::uniform_int_distribution<int> len(0, 12);
    CStatConditions c;
    c.on = rng() % 4 != 0;
    auto pair = [&](uint64_t& lo, uint64_t& hi) {
        // The lower limit falls on a whole or a half sample and the upper one lies whole samples
        // above it, so the pair is never reversed. For example, 350000 to 550000 accepts runs of 4
        // and 5 samples.
        lo = static_cast<uint64_t>(len(rng)) * 100000 + (rng() % 2) * 50000;
        hi = lo + static_cast<uint64_t>(len(rng)) * 100000;
    };
    pair(c.fullMin, c.fullMax);
    pair(c.highMin, c.highMax);
    pair(c.lowMin, c.lowMax);
    return c;
}

CStatWarning RandomWarning(std::mt19937& rng)
{
    CStatWarning w;
    w.on = rng() % 3 != 0;
    w.periodMode = rng() % 2;
    // Exactly one of the two modes is on, as Expect tests them one after the other.
    w.frequencyMode = !w.periodMode;
    w.maxPeriodCheck = rng() % 2;
    w.minPeriodCheck = rng() % 2;
    w.maxFrequencyCheck = rng() % 2;
    w.minFrequencyCheck = rng() % 2;
    std::uniform_int_distribution<int> bound(2, 20);
    // Bounds on, just off and well off whole periods (the 0.0001 margin of period mode).
    const double offsets[] = {0.0, 0.00005, -0.00004, 0.5, -0.00011};
    // Around a period of 8, a maximum of 7.99996 is inside the margin and stays quiet, while
    // 7.99989 is 0.00011 short and fires.
    w.boundA = bound(rng) + offsets[rng() % 5];
    w.boundB = bound(rng) + offsets[rng() % 5];
    return w;
}

TEST(SpanMeasure, PartialAndCompleteSpansMatchBruteForce)
{
    // The fixed seed repeats the same rounds on each run, so the round number in a failure message
    // leads back to its data.
    std::mt19937 rng(70);
    for (int round = 0; round < 1500; ++round) {
        const uint32_t n = 20 + rng() % 300;
        const auto list = RandomList(rng, n, 1 + static_cast<int>(rng() % 12));
        const auto levels = Levels(list, n);
        // The two ends are drawn independently, so some rounds have the end before the start and
        // others have an end at n.
        const uint32_t s = rng() % (n + 1);
        const uint32_t e = rng() % (n + 1);
        const CStatConditions c = RandomConditions(rng);
        const CStatWarning w = RandomWarning(rng);
        const std::string where = "round " + std::to_string(round) + " s=" + std::to_string(s) +
                                  " e=" + std::to_string(e);

        CSpanCounter partial(c, w);
        const bool ok = MeasurePartialSpans(list, n, s, e, partial);
        EXPECT_EQ(ok, e >= s) << where;
        if (e >= s) {
            // Samples s..e, the sample at e itself not counted.
            std::vector<Span> runs = SpansOf(levels, s, e);
            // The run stays in the list even if this leaves it empty. When a new span starts right
            // at e it counts as one span of length 0, and it can complete a period.
            --runs.back().len;
            ExpectSame(Expect(runs, c, w), partial.Results(), "partial " + where);
        }

        // Whole spans only: the runs strictly between the ones holding s and e.
        const std::vector<Span> all = SpansOf(levels, 0, n - 1);
        std::vector<uint32_t> starts;
        uint32_t at = 0;
        for (const Span& r : all) {
            starts.push_back(at);
            at += static_cast<uint32_t>(r.len);
        }
        // upper_bound gives the first start beyond p, and the run before it holds p. With starts
        // 0, 10, 13, position 12 gives index 1. The first start is 0, so the result is never
        // negative.
        auto runOf = [&](uint32_t p) {
            return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin()) - 1;
        };
        const int a = runOf(s);
        const int b = runOf(e);
        CSpanCounter complete(c, w);
        // Ends in neighbouring runs still succeed, with nothing between them to count; only ends
        // in the same run, or in reversed order, fail.
        EXPECT_EQ(MeasureCompleteSpans(list, n, s, e, complete), b >= a + 1) << where;
        if (b >= a + 1) {
            const std::vector<Span> inner(all.begin() + a + 1, all.begin() + b);
            ExpectSame(Expect(inner, c, w), complete.Results(), "complete " + where);
        }
    }
}

TEST(SpanMeasure, WorkedExamples)
{
    const CStatConditions off;
    const CStatWarning none;
    // Low 3, high 5, low 4, high 2, the range ending inside the last high span.
    const std::vector<uint32_t> list{0, 10, 13, 18, 22, 30};
    CSpanCounter counter(off, none);
    ASSERT_TRUE(MeasurePartialSpans(list, 40, 10, 24, counter));
    const CSpanResults& r = counter.Results();
    EXPECT_EQ(r.lowCount, 2u);
    EXPECT_EQ(r.highCount, 2u);
    // The periods are 3 + 5 and 4 + 2, so all four spans belong to one: the highs add up to 5 + 2
    // and the lows to 3 + 4.
    EXPECT_EQ(r.fullCount, 2u);
    EXPECT_EQ(r.highTotalAtFull, 7u);
    EXPECT_EQ(r.lowTotalAtFull, 7u);

    // Whole spans: the ones holding the start (even on its transition) and the end are left out.
    CSpanCounter complete(off, none);
    // Sample 10 lies in the low span 10 to 12 and sample 24 in the high span from 22, which leaves
    // the high 5 and the low 4.
    ASSERT_TRUE(MeasureCompleteSpans(list, 40, 10, 24, complete));
    EXPECT_EQ(complete.Results().highCount + complete.Results().lowCount, 2u);
    EXPECT_EQ(complete.Results().highTotal, 5u);
    EXPECT_EQ(complete.Results().lowTotal, 4u);
    CSpanCounter adjacent(off, none);
    // Samples 11 and 12 share the low span that starts at 10, so there is no span between them to
    // measure.
    EXPECT_FALSE(MeasureCompleteSpans(list, 40, 11, 12, adjacent));
}

TEST(SpanMeasure, BothEndsInOneSpanCountOnlyBetweenThem)
{
    const std::vector<uint32_t> list{0, 100};
    CSpanCounter counter({}, {});
    ASSERT_TRUE(MeasurePartialSpans(list, 200, 20, 30, counter));
    EXPECT_EQ(counter.Results().highTotal, 10u);
    EXPECT_EQ(counter.Results().highCount, 1u);
    EXPECT_EQ(counter.Results().lowCount, 0u);
}

TEST(SpanMeasure, WarningBoundaries)
{
    // The value a goes to boundA and b to boundB. The frequency rows show that a period equal to
    // either bound passes and that one sample outside it fires.
    struct Case {
        bool periodMode;
        bool maxCheck, minCheck;
        double a, b;
        uint64_t period;
        bool fires;
    } cases[] = {
        {true, true, false, 99.99996, 0, 100, false},
        {true, true, false, 99.99996, 0, 101, true},
        {true, false, true, 0, 100.00004, 100, false},
        {true, false, true, 0, 101, 100, true},
        {false, true, true, 100, 200, 100, false},
        {false, true, true, 100, 200, 200, false},
        {false, true, true, 100, 200, 99, true},
        {false, true, true, 100, 200, 201, true},
    };
    for (const Case& k : cases) {
        CStatWarning w;
        w.on = true;
        w.periodMode = k.periodMode;
        w.frequencyMode = !k.periodMode;
        // Both pairs of checks are set alike, so the mode alone decides which pair takes effect.
        w.maxPeriodCheck = w.maxFrequencyCheck = k.maxCheck;
        w.minPeriodCheck = w.minFrequencyCheck = k.minCheck;
        w.boundA = k.a;
        w.boundB = k.b;
        CSpanCounter counter({}, w);
        // The period arrives as a high and a low step, 101 as 50 and 51, and is complete only
        // after the second.
        counter.Step(k.period / 2, 1);
        counter.Step(k.period - k.period / 2, 0);
        EXPECT_EQ(counter.Results().warningFired, k.fires) << k.period << " mode " << k.periodMode;
    }
}

TEST(SpanMeasure, ConditionsOfOneSampleAndLongSpans)
{
    CStatConditions c;
    c.on = true;
    // Every limit is exactly one sample. The single high and low match, their period of 2 samples
    // does not, and the last high of 2 matches nothing and has no partner.
    c.fullMax = c.highMax = c.lowMax = c.fullMin = c.highMin = c.lowMin = 100000;
    CSpanCounter counter(c, {});
    counter.Step(1, 1);
    counter.Step(1, 0);
    counter.Step(2, 1);
    EXPECT_EQ(counter.Results().conditionalHigh, 1u);
    EXPECT_EQ(counter.Results().conditionalLow, 1u);
    EXPECT_EQ(counter.Results().conditionalFull, 0u);

    // Spans above 42,949 samples: their scaled length does not wrap around.
    CStatConditions wide;
    wide.on = true;
    // The ull suffix makes the product 64 bits wide; 5,000,000,000 does not fit in 32.
    wide.highMin = 50000ull * 100000;
    wide.highMax = 60000ull * 100000;
    wide.lowMin = 0;
    wide.lowMax = 1000ull * 100000;
    wide.fullMin = 0;
    wide.fullMax = 50000ull * 100000;
    CSpanCounter longSpans(wide, {});
    longSpans.Step(55000, 1);  // within
    longSpans.Step(42950 + 1000, 0);  // would wrap to a small value in 32 bits
    EXPECT_EQ(longSpans.Results().conditionalHigh, 1u);
    EXPECT_EQ(longSpans.Results().conditionalLow, 0u);
    EXPECT_EQ(longSpans.Results().conditionalFull, 0u);
}

TEST(SpanMeasure, SelectedDataCell)
{
    // Levels 1,0,1,0,0,0,0,1 from sample 0, then anything at the end sample.
    const std::vector<uint32_t> list{0, 1, 2, 3, 7, 8};
    // The earliest sample is the highest bit, so 10100001 reads as 161 or 0XA1. The level at the
    // end sample is not part of the value.
    EXPECT_EQ(SelectedDataText(list, 0, 8, kRadixHex), "0XA1");
    EXPECT_EQ(SelectedDataText(list, 0, 8, kRadixDecimal), "161");
    EXPECT_EQ(SelectedDataText(list, 0, 8, kRadixBinary), "10100001");
    // 1,0,1,1,0
    const std::vector<uint32_t> five{0, 1, 2, 4};
    // The bits are not filled up to a whole byte: 10110 is 22, which is 0X16.
    EXPECT_EQ(SelectedDataText(five, 0, 5, kRadixHex), "0X16");
    // An empty range, one of more than 64 samples and one with its ends reversed all give an empty
    // text.
    EXPECT_EQ(SelectedDataText(list, 3, 3, kRadixHex), "");
    EXPECT_EQ(SelectedDataText(list, 0, 65, kRadixHex), "");
    EXPECT_EQ(SelectedDataText(list, 5, 2, kRadixHex), "");

    // 64 levels keep all their bits in decimal: alternating 1,0 from sample 0.
    std::vector<uint32_t> alt;
    for (uint32_t p = 0; p <= 70; ++p)
        alt.push_back(p);
    // This value is above the largest signed 64-bit number, so it also shows that the text is made
    // from an unsigned one.
    EXPECT_EQ(SelectedDataText(alt, 0, 64, kRadixDecimal), "12297829382473034410");
    EXPECT_EQ(SelectedDataText(alt, 0, 64, kRadixHex), "0XAAAAAAAAAAAAAAAA");
    EXPECT_EQ(SelectedDataText(alt, 0, 33, kRadixDecimal), std::to_string(0x155555555ull));
}

TEST(SpanMeasure, ProbeLabels)
{
    // Eight channels share a letter: 9 is one group of eight and one over, hence B and 01. Channel
    // 127 is the last with a label.
    EXPECT_EQ(GetProbeLabel(9), "B[01]");
    EXPECT_EQ(GetProbeLabel(0), "A[00]");
    EXPECT_EQ(GetProbeLabel(127), "P[07]");
    EXPECT_EQ(GetProbeLabel(128), "");
    EXPECT_EQ(GetProbeLabel(-1), "");
}

TEST(SpanMeasure, LimitsAtOneHundredMegahertz)
{
    CStatWarning w;
    w.on = true;
    // One sample is 10 ns at 100 MHz, so 100us is 10000 samples and 10us is 1000.
    ComputeWarningLimits({"100us", "10us", "100KHz", "10KHz"}, 100e6, w);
    EXPECT_DOUBLE_EQ(w.boundA, 10000);
    EXPECT_DOUBLE_EQ(w.boundB, 1000);
    w.periodMode = false;
    w.frequencyMode = true;
    // Frequency texts also become periods in samples, 100 MHz divided by the frequency. The higher
    // frequency therefore gives the smaller bound, 1000 for 100KHz.
    ComputeWarningLimits({"100us", "10us", "100KHz", "10KHz"}, 100e6, w);
    EXPECT_DOUBLE_EQ(w.boundA, 1000);
    EXPECT_DOUBLE_EQ(w.boundB, 10000);
    // A text that does not read keeps the bound.
    ComputeWarningLimits({"", "", "abc", ""}, 100e6, w);
    EXPECT_DOUBLE_EQ(w.boundA, 1000);

    CStatConditions c;
    c.on = true;
    // The texts are the three maxima for full, high and low, then the three minima in the same
    // order. Full periods must be exactly 2 samples, and high and low spans exactly 1.
    ComputeConditionLimits({"20ns", "10ns", "10ns", "20ns", "10ns", "10ns"}, 100e6, c);
    EXPECT_EQ(c.fullMax, 200000u);
    EXPECT_EQ(c.highMin, 100000u);
    CSpanCounter counter(c, {});
    counter.Step(1, 1);
    counter.Step(1, 0);
    counter.Step(2, 1);
    counter.Step(1, 0);
    EXPECT_EQ(counter.Results().conditionalFull, 1u);
    EXPECT_EQ(counter.Results().conditionalHigh, 1u);
    EXPECT_EQ(counter.Results().conditionalLow, 2u);
    // A limit of a long time stays whole: 1 ms at 100 MHz is 100000 samples.
    ComputeConditionLimits({"1ms", "", "", "", "", ""}, 100e6, c);
    EXPECT_EQ(c.fullMax, 100000ull * 100000);
    CStatConditions off;
    // While the conditions are off the texts are not taken over, and the limits keep their zero.
    ComputeConditionLimits({"1ms", "1ms", "1ms", "1ms", "1ms", "1ms"}, 100e6, off);
    EXPECT_EQ(off.fullMax, 0u);
}

}  // namespace
}  // namespace velmora
