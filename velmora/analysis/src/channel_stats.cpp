/*
 * Turns bar positions of a capture document into a sample range and hands it, with one channel's
 * transition list, to the span and text functions. MeasureChannel also bounds its range by the two
 * range bars, which SelectedDataBetweenBars does not. Both give a false or empty result when the
 * channel has no list.
 */
#include "channel_stats.h"

#include <algorithm>

#include "param_class.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

int64_t BarSample(const CVelmoraDoc& doc, int bar)
{
    return static_cast<int64_t>(doc.GetBarPos(bar));  // toward zero
}

}  // namespace

bool MeasureChannel(CVelmoraDoc& doc, int c, int firstBar, int secondBar, bool completeOnly, CSpanCounter& counter)
{
    if (!doc.HasWaveData())
        return false;
    auto bars = doc.LockBars();
    int64_t lo = BarSample(doc, kRangeStartBar);
    int64_t hi = BarSample(doc, kRangeEndBar) - 1;
    int64_t s = BarSample(doc, firstBar);
    int64_t e = BarSample(doc, secondBar);
    // Cleared before the later checks, so a false from them leaves no counts of an earlier channel
    // behind.
    counter.Reset();
    const int64_t n = doc.GetRecordLength();
    if (lo < 0 || lo > n) {
        lo = 0;
        doc.SetBarPos(kRangeStartBar, 0);
    }
    if (hi < 0 || hi > n) {
        hi = n;
        doc.SetBarPos(kRangeEndBar, static_cast<double>(n));
    }
    bars.unlock();
    // std::clamp needs ordered limits: with lo 500 and hi 299 the upper limit becomes 500 and both
    // ends meet there.
    s = std::clamp(s, lo, std::max(lo, hi));
    e = std::clamp(e, lo, std::max(lo, hi));
    if (doc.HasUnknowSamples())
        s = std::max<int64_t>(s, doc.GetUnknowSize());
    if (c < 0 || c >= doc.GetChannelCount() || c >= CVelmoraDoc::kDataChannels)
        return false;
    const std::vector<uint32_t>* list = doc.GetTransitionList(c);
    if (!list || list->empty())
        return false;
    const auto rs = static_cast<uint32_t>(s);
    const auto re = static_cast<uint32_t>(e);
    return completeOnly ? MeasureCompleteSpans(*list, doc.GetRecordLength(), rs, re, counter)
                        : MeasurePartialSpans(*list, doc.GetRecordLength(), rs, re, counter);
}

std::string SelectedDataBetweenBars(const CVelmoraDoc& doc, int c, int a, int b, int radix)
{
    const CParamClass& p = doc.GetParam();
    // Bar 0 counts at its own position only in this case; otherwise sample 0 is used for it.
    const bool triggerCounts = p.IsRunTriggerPageMode() && p.GetRunTriggerPage() < 2;
    const int64_t start = a == 0 && !triggerCounts ? 0 : static_cast<int64_t>(doc.GetBarPos(a));
    const int64_t end = b == 0 && !triggerCounts ? 0 : static_cast<int64_t>(doc.GetBarPos(b));
    auto* self = const_cast<CVelmoraDoc*>(&doc);
    const std::vector<uint32_t>* list = c >= 0 && c < CVelmoraDoc::kDataChannels ? self->GetTransitionList(c) : nullptr;
    if (!list)
        return {};
    return SelectedDataText(*list, start, end, radix);
}

}  // namespace velmora
