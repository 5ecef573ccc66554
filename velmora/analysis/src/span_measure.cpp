/*
 * Measures the high and low spans of a recorded signal, held as an ascending list of start
 * positions; a span runs to the next entry, the last one to the record length, and levels
 * alternate. The two Measure functions locate the spans at both ends of a selection and feed
 * lengths to CSpanCounter, which gathers counts, totals, condition hits and one latched warning.
 * The Compute functions turn typed limits into sample units and must run before the counting that
 * uses them. The remaining functions render a selection as bits, hexadecimal or decimal text.
 */
#include "span_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "time_text.h"

namespace velmora {

namespace {

// Smallest difference a period must exceed a bound by in period mode.
constexpr double kPeriodEpsilon = 0.0001;

// The last span has no following entry, so the record length closes it.
uint64_t SpanEnd(const std::vector<uint32_t>& list, uint32_t recordLength, int i)
{
    const size_t next = static_cast<size_t>(i) + 1;
    return next < list.size() ? list[next] : recordLength;
}

// Stops at 0 where an unsigned difference would wrap to a huge length, for instance when the
// record ends before the last entry.
uint64_t Minus(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

namespace {

// Len within [min, max] after scaling; len × 100000 fits in 64 bits for every 32-bit count.
inline bool Within(uint64_t len, uint64_t min, uint64_t max)
{
    // Limits are samples times the scale, so fractions count: a minimum of 2.5 samples is 250000,
    // which 3 samples (300000) meet and 2 (200000) do not.
    const uint64_t scaled = len * kConditionScale;
    // Length 0 never matches, even with a minimum of 0. SpanStep relies on this: it tests both
    // levels at each step while one of them is 0.
    return len != 0 && min <= scaled && scaled <= max;
}

// Period mode wins when both modes are set. In frequency mode the bounds are periods too, so the
// comparisons turn round: a frequency above its maximum shows as a period shorter than boundA.
inline bool Breaks(const CStatWarning& w, uint64_t period)
{
    const double p = static_cast<double>(period);
    if (w.periodMode)
        return (w.maxPeriodCheck && p - w.boundA > kPeriodEpsilon) ||
               (w.minPeriodCheck && w.boundB - p > kPeriodEpsilon);
    if (w.frequencyMode)
        return (w.maxFrequencyCheck && p < w.boundA) || (w.minFrequencyCheck && p > w.boundB);
    return false;
}

// The span step on results the caller holds (a local copy in the loops).
inline void SpanStep(CSpanResults& r, const CStatConditions& c, const CStatWarning& w, uint64_t len, int level)
{
    if (level) {
        ++r.highCount;
        r.highTotal += len;
        r.currentHigh = len;
    } else {
        ++r.lowCount;
        r.lowTotal += len;
        r.currentLow = len;
    }
    // Runs while only this span's length is set; the other level is 0 and adds nothing.
    if (c.on) {
        r.conditionalHigh += Within(r.currentHigh, c.highMin, c.highMax);
        r.conditionalLow += Within(r.currentLow, c.lowMin, c.lowMax);
    }
    r.periodAccumulator += r.currentHigh + r.currentLow;
    // Equal counts close a full period, whichever level came first. A high of 3 leaves the period
    // open with 3 accumulated; a low of 5 then closes it at 8.
    if (r.highCount != 0 && r.highCount == r.lowCount) {
        const uint64_t period = r.periodAccumulator;
        ++r.fullCount;
        // Snapshots at the last closed period, so a trailing open span is in the totals but not in
        // these.
        r.highTotalAtFull = r.highTotal;
        r.lowTotalAtFull = r.lowTotal;
        if (c.on)
            r.conditionalFull += Within(period, c.fullMin, c.fullMax);
        // Latches: after the first violation later periods are not tested. A period of 0 never
        // fires.
        if (w.on && !r.warningFired && period != 0 && Breaks(w, period))
            r.warningFired = true;
        r.periodAccumulator = 0;
    }
    // Both must be 0 again, or the next step would test and accumulate this span a second time.
    r.currentHigh = 0;
    r.currentLow = 0;
}

// The span lengths a pair of scaled limits admits: lo..hi whole samples, never 0.
struct LengthRange {
    uint64_t lo = 1;
    uint64_t width = 0;  // hi - lo; no length holds when empty
    bool empty = true;
    // Turns scaled limits into whole lengths that give the same answers as Within: 250000 to
    // 799999 becomes 3 to 7 samples.
    static LengthRange Of(uint64_t min, uint64_t max)
    {
        LengthRange r;
        // Rounds up through the remainder, as adding to min first could overflow near the 64-bit
        // limit. A minimum of 0 still gives 1, which keeps length 0 out.
        const uint64_t lo = std::max<uint64_t>(1, min / kConditionScale + (min % kConditionScale != 0));
        const uint64_t hi = max / kConditionScale;
        if (hi >= lo) {
            r.lo = lo;
            r.width = hi - lo;
            r.empty = false;
        }
        return r;
    }
    // One unsigned comparison covers both ends: with lo 3 and width 4, length 2 wraps to a huge
    // number and fails, while 7 gives 4 and holds.
    bool Holds(uint64_t len) const { return !empty & (len - lo <= width); }
};

// The warning rule on whole periods: fires from `above` up and from `below` down.
struct WarningThresholds {
    uint64_t above = UINT64_MAX;
    uint64_t below = 0;
    bool useAbove = false;
    bool useBelow = false;
    // Gives Breaks as two whole-number limits. With the warning off or no mode chosen both stay
    // unused and nothing fires.
    static WarningThresholds Of(const CStatWarning& w)
    {
        WarningThresholds t;
        if (!w.on || (!w.periodMode && !w.frequencyMode))
            return t;
        // A period is too long by the maximum period or by the minimum frequency, so the frequency
        // checks and their bounds swap sides here.
        const bool hiCheck = w.periodMode ? w.maxPeriodCheck : w.minFrequencyCheck;
        const bool loCheck = w.periodMode ? w.minPeriodCheck : w.maxFrequencyCheck;
        const double hiRef = w.periodMode ? w.boundA : w.boundB;
        const double loRef = w.periodMode ? w.boundB : w.boundA;
        // Each test is monotone in the period: find where it starts to fire.
        if (hiCheck)
            t.useAbove = FirstAbove(w.periodMode, hiRef, t.above);
        if (loCheck)
            t.useBelow = LastBelow(w.periodMode, loRef, t.below);
        return t;
    }
    // Smallest p with p - ref > eps (period mode) or p > ref; false when none fits 2^53.
    static bool FirstAbove(bool periodMode, double ref, uint64_t& out)
    {
        const double eps = periodMode ? kPeriodEpsilon : 0.0;
        auto fires = [&](uint64_t p) { return periodMode ? static_cast<double>(p) - ref > eps : static_cast<double>(p) > ref; };
        // Written as a negation so that a NaN bound is refused as well; beyond this size doubles
        // stop telling neighbouring whole numbers apart.
        if (!(ref < 9.0e15))
            return false;
        // Only an estimate: the two walks below settle on the exact edge with the same
        // floating-point test as Breaks. In period mode a bound of 100 starts at 100 and ends at
        // 101.
        double start = std::floor(ref + eps);
        uint64_t p = start < 0 ? 0 : static_cast<uint64_t>(start);
        while (p > 0 && fires(p - 1))
            --p;
        while (!fires(p))
            ++p;
        out = p;
        return true;
    }
    // Largest p with ref - p > eps (period mode) or p < ref; false when none.
    static bool LastBelow(bool periodMode, double ref, uint64_t& out)
    {
        const double eps = periodMode ? kPeriodEpsilon : 0.0;
        auto fires = [&](uint64_t p) { return periodMode ? ref - static_cast<double>(p) > eps : static_cast<double>(p) < ref; };
        // If even 0 does not fire, no larger period can. A bound of 100 in period mode gives 99.
        if (!fires(0))
            return false;
        const double start = std::ceil(ref - eps);
        uint64_t p = !(start < 9.0e15) ? uint64_t(9.0e15) : start < 0 ? 0 : static_cast<uint64_t>(start);
        while (!fires(p))
            --p;
        while (fires(p + 1))
            ++p;
        out = p;
        return true;
    }
    // The use flags are needed because the default limits are themselves valid periods. Zero is
    // excluded as in SpanStep.
    bool Fires(uint64_t p) const { return (p != 0) & ((useAbove & (p >= above)) | (useBelow & (p <= below))); }
};

}  // namespace

void CSpanCounter::Step(uint64_t len, int level)
{
    SpanStep(m_r, m_conditions, m_warning, len, level);
}

// Counts spans from up to but not including to, which must not exceed the list size. The results
// must equal those of calling Step for each span.
void CSpanCounter::StepSpans(const std::vector<uint32_t>& list, uint32_t recordLength, int from, int to)
{
    if (from >= to)
        return;
    // Works on a copy that is stored back once at the end, so m_r does not change while the loops
    // run.
    CSpanResults r = m_r;
    const CStatConditions c = m_conditions;
    const CStatWarning w = m_warning;
    const uint32_t* at = list.data();
    const int last = static_cast<int>(list.size()) - 1;
    // Spans below inner have a following entry in the list. The list's last span ends at
    // recordLength and is left to the final loop.
    const int inner = std::min(to, last);
    int i = from;
    // Until the counts are even a span leaves the period open (at most one step).
    while (i < inner && r.highCount != r.lowCount) {
        SpanStep(r, c, w, Minus(at[i + 1], at[i]), SpanLevel(i));
        ++i;
    }
    // From even counts on, every two spans close a full period: they go in pairs.
    if (i + 1 < inner) {
        // One look is enough: levels alternate and the loop moves by two, so each pair starts at
        // the same level.
        const bool firstHigh = SpanLevel(i) != 0;
        uint64_t highTotal = r.highTotal;
        uint64_t lowTotal = r.lowTotal;
        uint64_t pairs = 0;
        uint64_t condHigh = 0;
        uint64_t condLow = 0;
        uint64_t condFull = 0;
        // The same tests on whole numbers: limits in samples, the warning as two thresholds.
        const LengthRange hr = LengthRange::Of(c.highMin, c.highMax);
        const LengthRange lr = LengthRange::Of(c.lowMin, c.lowMax);
        const LengthRange fr = LengthRange::Of(c.fullMin, c.fullMax);
        const WarningThresholds wt = WarningThresholds::Of(w);
        bool fired = r.warningFired;
        const bool conditions = c.on;
        // With i + 1 below inner, at[i + 2] is still inside the list. For starts 0, 3, 8, 10, 15
        // and all five spans, the pairs are 3+5 and 2+5, and the last span goes to the final loop.
        for (; i + 1 < inner; i += 2) {
            // The list ascends (a broken one gives wrong counts, never a wrong access).
            const uint64_t a = at[i + 1] - at[i];
            const uint64_t b = at[i + 2] - at[i + 1];
            const uint64_t high = firstHigh ? a : b;
            const uint64_t low = firstHigh ? b : a;
            // The sum is the full period because the accumulator is 0 whenever the counts are
            // even.
            const uint64_t period = a + b;
            highTotal += high;
            lowTotal += low;
            ++pairs;
            if (conditions) {
                condHigh += hr.Holds(high);
                condLow += lr.Holds(low);
                condFull += fr.Holds(period);
            }
            fired |= wt.Fires(period);
        }
        r.highCount += pairs;
        r.lowCount += pairs;
        r.fullCount += pairs;
        // After whole pairs no span is open, so the totals and their snapshots are equal.
        r.highTotal = r.highTotalAtFull = highTotal;
        r.lowTotal = r.lowTotalAtFull = lowTotal;
        r.conditionalHigh += condHigh;
        r.conditionalLow += condLow;
        r.conditionalFull += condFull;
        r.warningFired = fired;
        r.periodAccumulator = 0;
    }
    // Takes a span left without a partner and the one closed by the record length.
    for (; i < to; ++i)
        SpanStep(r, c, w, Minus(SpanEnd(list, recordLength, i), at[i]), SpanLevel(i));
    m_r = r;
}

// Finds the span holding a position by binary search: with starts 0, 10, 25, position 9 is in span
// 0, 10 in span 1 and 30 in span 2. A position before the first entry counts as span 0; an empty
// list gives -1.
int SpanIndexAt(const std::vector<uint32_t>& list, uint32_t pos)
{
    if (list.empty())
        return -1;
    const auto it = std::upper_bound(list.begin(), list.end(), pos);
    return it == list.begin() ? 0 : static_cast<int>(it - list.begin()) - 1;
}

bool MeasurePartialSpans(const std::vector<uint32_t>& list, uint32_t recordLength, uint32_t s, uint32_t e,
                         CSpanCounter& counter)
{
    const int is = SpanIndexAt(list, s);
    const int ie = SpanIndexAt(list, e);
    // An end before the start counts nothing, also inside one span.
    if (is < 0 || ie < is || e < s)
        return false;
    if (is == ie) {
        // Both ends in one span: it counts from the start to the end only.
        counter.Step(Minus(e, s), SpanLevel(is));
        return true;
    }
    // Cut first span, whole spans between, cut last span. With starts 0, 10, 25, s = 4 and e = 30
    // the lengths are 6, 15 and 5, together e - s.
    counter.Step(Minus(SpanEnd(list, recordLength, is), s), SpanLevel(is));
    counter.StepSpans(list, recordLength, is + 1, ie);
    counter.Step(Minus(e, list[static_cast<size_t>(ie)]), SpanLevel(ie));
    return true;
}

// Leaves out the spans that hold s and e, even if s lies exactly on a start. With starts 0, 10,
// 25, s = 4 and e = 30 only the 15 is counted; ends in neighbouring spans succeed with nothing
// counted.
bool MeasureCompleteSpans(const std::vector<uint32_t>& list, uint32_t recordLength, uint32_t s, uint32_t e,
                          CSpanCounter& counter)
{
    const int is = SpanIndexAt(list, s);
    const int ie = SpanIndexAt(list, e);
    if (is < 0 || ie < is + 1)
        return false;
    counter.StepSpans(list, recordLength, is + 1, ie);
    return true;
}

// Reads both ends, so bits gets one character more than value has bits: levels 1, 0, 1, 1, 0 give
// "10110" and 11 (binary 1011). On a refused range bits is empty, which tells it from a real value
// of 0.
uint64_t ReadSelectedBits(const std::vector<uint32_t>& list, int64_t start, int64_t end, std::string& bits)
{
    bits.clear();
    uint64_t value = 0;
    const int64_t d = end - start;
    // Also makes the casts to 32 bits below lossless, and keeps value within its 64 bits.
    if (list.empty() || start < 0 || d < 0 || d > 64 || end > UINT32_MAX)
        return 0;
    for (int64_t p = start; p <= end; ++p) {
        const int level = SpanLevel(SpanIndexAt(list, static_cast<uint32_t>(p)));
        bits.push_back(level ? '1' : '0');
        if (p < end)
            value = (value << 1) | static_cast<uint64_t>(level);
    }
    return value;
}

std::string BitsToHexDigit(const std::string& bits)
{
    unsigned v = 0;
    for (char ch : bits)
        v = (v << 1) | (ch == '1' ? 1u : 0u);
    char out[8];
    std::snprintf(out, sizeof out, "%X", v & 0xFu);
    return out;
}

std::string FormatSelectedData(int radix, uint64_t value, int64_t d, const std::string& bits)
{
    // A failed reading arrives with empty bits and so ends as an empty text, not as a zero.
    if (d <= 0 || d > 64 || static_cast<int64_t>(bits.size()) < d)
        return {};
    const std::string shown = bits.substr(0, static_cast<size_t>(d));
    switch (radix) {
    case kRadixHex: {
        std::string text = "0X";
        // The short group goes first, so the digits line up from the right: "101101" splits into
        // "10" and "1101" and becomes "0X2D".
        const size_t lead = shown.size() % 4;
        if (lead)
            text += BitsToHexDigit(shown.substr(0, lead));
        for (size_t i = lead; i < shown.size(); i += 4)
            text += BitsToHexDigit(shown.substr(i, 4));
        return text;
    }
    case kRadixDecimal:
        return std::to_string(value);
    case kRadixBinary:
        return shown;
    default:
        return {};
    }
}

std::string SelectedDataText(const std::vector<uint32_t>& list, int64_t start, int64_t end, int radix)
{
    const int64_t d = end - start;
    // A selection of no length gives no text, although ReadSelectedBits would accept it and read
    // one bit.
    if (d <= 0 || d > 64)
        return {};
    std::string bits;
    const uint64_t value = ReadSelectedBits(list, start, end, bits);
    return FormatSelectedData(radix, value, d, bits);
}

// Eight channels to a letter, A to P: channel 19 is "C[3]".
std::string GetProbeLabel(int channel)
{
    if (channel < 0 || channel > 127)
        return {};
    char out[16];
    std::snprintf(out, sizeof out, "%c[0%d]", 'A' + channel / 8, channel % 8);
    return out;
}

void ComputeConditionLimits(const ConditionTexts& texts, double sampleRate, CStatConditions& limits)
{
    if (!limits.on)
        return;
    // The order must match that of the texts: maxima of full, high and low, then the minima.
    uint64_t* fields[6] = {&limits.fullMax, &limits.highMax, &limits.lowMax,
                           &limits.fullMin, &limits.highMin, &limits.lowMin};
    for (size_t i = 0; i < texts.size(); ++i) {
        double t = 0;
        // An empty or unreadable text leaves its limit at the value it had.
        if (texts[i].empty() || !CTimeText::TextToTime(texts[i], t))
            continue;
        // A time of 0.0000025 at a rate of 1000000 is 2.5 samples, stored as 250000. The result is
        // clamped because converting a double outside the 64-bit range is undefined.
        const double scaled = std::nearbyint(t * sampleRate * static_cast<double>(kConditionScale));
        *fields[i] = scaled <= 0 ? 0 : scaled >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(scaled);
    }
}

// Bounds are plain samples, neither scaled nor rounded, as Breaks compares them with periods
// directly. Empty or unreadable texts keep the earlier bound.
void ComputeWarningLimits(const WarningTexts& texts, double sampleRate, CStatWarning& warning)
{
    if (!warning.on)
        return;
    double v = 0;
    if (warning.periodMode) {
        if (!texts[1].empty() && CTimeText::TextToTime(texts[1], v))
            warning.boundB = sampleRate * v;
        if (!texts[0].empty() && CTimeText::TextToTime(texts[0], v))
            warning.boundA = sampleRate * v;
    } else {
        // A frequency becomes the period it stands for: 2000 at a rate of 1000000 is 500 samples.
        // Zero is skipped, as it has no period.
        if (!texts[3].empty() && CTimeText::TextToFrequency(texts[3], v) && v != 0)
            warning.boundB = sampleRate / v;
        if (!texts[2].empty() && CTimeText::TextToFrequency(texts[2], v) && v != 0)
            warning.boundA = sampleRate / v;
    }
}

}  // namespace velmora
