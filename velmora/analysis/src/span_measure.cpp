#include "span_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "time_text.h"

namespace velmora {

namespace {

// Smallest difference a period must exceed a bound by in period mode.
constexpr double kPeriodEpsilon = 0.0001;

uint64_t SpanEnd(const std::vector<uint32_t>& list, uint32_t recordLength, int i)
{
    const size_t next = static_cast<size_t>(i) + 1;
    return next < list.size() ? list[next] : recordLength;
}

uint64_t Minus(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

bool CSpanCounter::Within(uint64_t len, uint64_t min, uint64_t max)
{
    // len × 100000 fits in 64 bits for every 32-bit sample count.
    const uint64_t scaled = len * kConditionScale;
    return len != 0 && min <= scaled && scaled <= max;
}

void CSpanCounter::ApplyWarning(uint64_t period)
{
    if (!m_warning.on || m_r.warningFired || period == 0)
        return;
    const double p = static_cast<double>(period);
    bool fire = false;
    if (m_warning.periodMode) {
        fire = (m_warning.maxPeriodCheck && p - m_warning.boundA > kPeriodEpsilon) ||
               (m_warning.minPeriodCheck && m_warning.boundB - p > kPeriodEpsilon);
    } else if (m_warning.frequencyMode) {
        fire = (m_warning.maxFrequencyCheck && p < m_warning.boundA) ||
               (m_warning.minFrequencyCheck && p > m_warning.boundB);
    }
    if (fire)
        m_r.warningFired = true;
}

void CSpanCounter::Step(uint64_t len, int level)
{
    if (level) {
        ++m_r.highCount;
        m_r.highTotal += len;
        m_r.currentHigh = len;
    } else {
        ++m_r.lowCount;
        m_r.lowTotal += len;
        m_r.currentLow = len;
    }
    if (m_conditions.on) {
        if (Within(m_r.currentHigh, m_conditions.highMin, m_conditions.highMax))
            ++m_r.conditionalHigh;
        if (Within(m_r.currentLow, m_conditions.lowMin, m_conditions.lowMax))
            ++m_r.conditionalLow;
    }
    m_r.periodAccumulator += m_r.currentHigh + m_r.currentLow;
    if (m_r.highCount != 0 && m_r.highCount == m_r.lowCount) {
        const uint64_t period = m_r.periodAccumulator;
        ++m_r.fullCount;
        m_r.highTotalAtFull = m_r.highTotal;
        m_r.lowTotalAtFull = m_r.lowTotal;
        if (m_conditions.on && Within(period, m_conditions.fullMin, m_conditions.fullMax))
            ++m_r.conditionalFull;
        ApplyWarning(period);
        m_r.periodAccumulator = 0;
    }
    m_r.currentHigh = 0;
    m_r.currentLow = 0;
}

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
    counter.Step(Minus(SpanEnd(list, recordLength, is), s), SpanLevel(is));
    for (int i = is + 1; i < ie; ++i)
        counter.Step(Minus(SpanEnd(list, recordLength, i), list[static_cast<size_t>(i)]), SpanLevel(i));
    counter.Step(Minus(e, list[static_cast<size_t>(ie)]), SpanLevel(ie));
    return true;
}

bool MeasureCompleteSpans(const std::vector<uint32_t>& list, uint32_t recordLength, uint32_t s, uint32_t e,
                          CSpanCounter& counter)
{
    const int is = SpanIndexAt(list, s);
    const int ie = SpanIndexAt(list, e);
    if (is < 0 || ie < is + 1)
        return false;
    for (int i = is + 1; i < ie; ++i)
        counter.Step(Minus(SpanEnd(list, recordLength, i), list[static_cast<size_t>(i)]), SpanLevel(i));
    return true;
}

uint64_t ReadSelectedBits(const std::vector<uint32_t>& list, int64_t start, int64_t end, std::string& bits)
{
    bits.clear();
    uint64_t value = 0;
    const int64_t d = end - start;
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
    if (d <= 0 || d > 64 || static_cast<int64_t>(bits.size()) < d)
        return {};
    const std::string shown = bits.substr(0, static_cast<size_t>(d));
    switch (radix) {
    case kRadixHex: {
        std::string text = "0X";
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
    if (d <= 0 || d > 64)
        return {};
    std::string bits;
    const uint64_t value = ReadSelectedBits(list, start, end, bits);
    return FormatSelectedData(radix, value, d, bits);
}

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
    uint64_t* fields[6] = {&limits.fullMax, &limits.highMax, &limits.lowMax,
                           &limits.fullMin, &limits.highMin, &limits.lowMin};
    for (size_t i = 0; i < texts.size(); ++i) {
        double t = 0;
        if (texts[i].empty() || !CTimeText::TextToTime(texts[i], t))
            continue;
        const double scaled = std::nearbyint(t * sampleRate * static_cast<double>(kConditionScale));
        *fields[i] = scaled <= 0 ? 0 : scaled >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(scaled);
    }
}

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
        if (!texts[3].empty() && CTimeText::TextToFrequency(texts[3], v) && v != 0)
            warning.boundB = sampleRate / v;
        if (!texts[2].empty() && CTimeText::TextToFrequency(texts[2], v) && v != 0)
            warning.boundA = sampleRate / v;
    }
}

}  // namespace velmora
