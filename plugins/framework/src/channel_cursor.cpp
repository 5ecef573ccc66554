// Channel cursor.
#include "busmodule/channel_cursor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "busmodule/module_base.h"

ChannelCursor::ChannelCursor(const CBPOSubItem& channel, bool inverted)
    : m_ch(&channel), m_inverted(inverted), m_count(channel.GetAryCount()), m_edge(inverted ? 0 : 1)
{
}

const CBPOSubItem* FindBusChannel(const CBPOParamters& record, int64_t number)
{
    if (record.GetChannelCount() < 1)
        return nullptr;
    const int found = FindChannelIndex(record, number);
    return record.GetChannel(found < 0 ? 0 : found);
}

uint32_t SampleSerialBits(ChannelCursor& line, int64_t firstBit, double bitTime, int bits, int* ones)
{
    uint32_t value = 0;
    const double b = static_cast<double>(firstBit);
    for (int k = 0; k < bits && k < 32; ++k) {
        const int bit = line.Level(TruncPosition(b + (2 * k + 1) * bitTime / 2));
        value |= static_cast<uint32_t>(bit) << k;
        if (ones)
            *ones += bit;
    }
    return value;
}

SerialScanRange ScanRangeOf(const CBPOSubItem& ch, const CBPOParamters& record)
{
    const int64_t rangeStart = record.m_nRangeStart, rangeEnd = record.m_nRangeEnd;
    const int64_t unknown = std::max<int64_t>(0, static_cast<int64_t>(record.GetUnknowSize()));
    int first = ch.GetAryIndexByPos(ChannelCursor::Clamp(unknown + 1));
    if (ch.GetPosByAryIndex(first) < rangeStart) {
        first = ch.GetAryIndexByPos(static_cast<uint32_t>(rangeStart));
        if (ch.GetPosByAryIndex(first) < rangeStart)
            ++first;
    }
    int end = ch.GetAryCount();
    if (rangeEnd < ch.m_nEnd)
        end = std::min(end, ch.GetAryIndexByPos(static_cast<uint32_t>(rangeEnd)));
    return {first, end};
}

namespace {

// How many edges from the stretch's start are fitted, how many intervals a
// span covers at most, and the bits beyond which a span is idle line.
constexpr int kFitEdges = 256;
constexpr int kFitRun = 12;
constexpr double kFitLongestBits = 40;

// Bit times in [lo, hi] that a span of w samples fits: some whole number k
// of bits long within a sample, |w - k * b| <= 1. One +1/-1 pair a run of
// such bit times (the ranges of neighbouring k that overlap merged, so that
// a span counts once at any bit time).
void AddSpanFits(double w, double lo, double hi, std::vector<std::pair<double, int>>& events)
{
    const double kFrom = std::max(1.0, std::ceil((w - 1) / hi));
    const double kTo = std::floor((w + 1) / lo);
    double runLo = 0, runHi = -1;
    for (double k = kFrom; k <= kTo; ++k) {
        const double a = std::max(lo, (w - 1) / k), z = std::min(hi, (w + 1) / k);
        if (a > z)
            continue;
        if (runHi >= runLo && z >= runLo) {
            runLo = a; // k grows: this range lies below the last one and touches it
            continue;
        }
        if (runHi >= runLo) {
            events.emplace_back(runLo, 1);
            events.emplace_back(runHi, -1);
        }
        runLo = a;
        runHi = z;
    }
    if (runHi >= runLo) {
        events.emplace_back(runLo, 1);
        events.emplace_back(runHi, -1);
    }
}

// Runs of bit times with how many spans fit them, in ascending order.
struct FitRun {
    double lo, hi;
    int fits;
};
std::vector<FitRun> FitRuns(std::vector<std::pair<double, int>>& events)
{
    // At one bit time the starts count before the ends: a span fits the ends of its ranges.
    std::sort(events.begin(), events.end(),
              [](const auto& x, const auto& y) { return x.first != y.first ? x.first < y.first : x.second > y.second; });
    std::vector<FitRun> runs;
    int fits = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        fits += events[i].second;
        if (i + 1 < events.size() && events[i + 1].first > events[i].first)
            runs.push_back({events[i].first, events[i + 1].first, fits});
    }
    return runs;
}

} // namespace

double FitBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, double coarse)
{
    if (!UsableBitTime(coarse))
        return coarse;
    // Real edges only: not the line's start (position 0) nor its end.
    const int first = std::max(channel.GetAryIndexByPos(from), 0);
    const int last = std::min({channel.GetAryIndexByPos(to), channel.GetAryCount() - 1, first + kFitEdges});
    // The bit time lies within a sample of the coarse value; half a sample
    // more on either side keeps a fit near those ends whole.
    const double lo = std::max(1.0, coarse - 1.5), hi = coarse + 1.5;
    auto at = [&](int j) { return static_cast<double>(channel.GetPosByAryIndex(j)); };
    std::vector<std::pair<double, int>> events;
    int spans = 0;
    for (int j = first; j < last; ++j) {
        if (at(j) <= 0)
            continue;
        for (int n = 1; n <= kFitRun && j + n <= last; ++n) {
            const double w = at(j + n) - at(j);
            if (w > kFitLongestBits * hi)
                break;
            AddSpanFits(w, lo, hi, events);
            ++spans;
        }
    }
    const std::vector<FitRun> runs = FitRuns(events);
    // A span that takes in an idle gap fits a bit time b only by chance, as
    // a span of any length would: within a sample of a whole number of bits
    // for about 2 / b of the lengths (all of them below two samples a bit).
    // Every span fits a bit time a whole number of times shorter as well.
    // The line's bit time is where the most spans fit beyond that chance.
    auto beyondChance = [&](size_t i) {
        return runs[i].fits - std::min(1.0, 4.0 / (runs[i].lo + runs[i].hi)) * spans;
    };
    size_t chosen = runs.size();
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].fits > 0 && (chosen == runs.size() || beyondChance(i) > beyondChance(chosen)))
            chosen = i;
    if (chosen == runs.size() || !(beyondChance(chosen) > 0))
        return coarse;
    // Around it, while at least half as many fit beyond chance, the middle
    // of the bit times that the most spans fit.
    const double half = beyondChance(chosen) / 2;
    size_t bottom = chosen, top = chosen;
    while (bottom > 0 && beyondChance(bottom - 1) >= half)
        --bottom;
    while (top + 1 < runs.size() && beyondChance(top + 1) >= half)
        ++top;
    int most = 0;
    double bestLo = coarse, bestHi = coarse;
    for (size_t i = bottom; i <= top; ++i) {
        if (runs[i].fits > most) {
            most = runs[i].fits;
            bestLo = runs[i].lo;
            bestHi = runs[i].hi;
        } else if (runs[i].fits == most) {
            bestHi = runs[i].hi;
        }
    }
    return (bestLo + bestHi) / 2;
}
