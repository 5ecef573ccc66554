// Run preparation before a Single or Repetitive Run, and the unit's trigger
// report after the read: trigger bar, unknown prefix and the unit-lost report.
#include "capture_host.h"
#include "doc_host.h"
#include "hw_fill.h"
#include "velmora_doc.h"

#include "doc_strings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kUnitChannels = 32;
constexpr int kFamilyWithFixedChannels = 3;
constexpr int kFixedChannelCount = 16;
} // namespace

// Saves the old bar positions, record length and sampling frequency, takes the new sizes from
// m_param, then places the bars for the new record. The old values must be saved first, because
// the steps below overwrite them.
bool CVelmoraDoc::PrepareRun()
{
    const double previousT = GetBarPos(CBarList::kTriggerBar);
    m_nPrevTriggerPos = static_cast<int32_t>(previousT);
    m_nPrevRecordLength = m_nRecordLength;
    m_dPrevSamplingFrequency = m_dSamplingFrequency;
    m_prevMeasureBars = {GetBarPos(CBarList::kBarA), GetBarPos(CBarList::kBarB)};
    m_bMeasureBarsMoved = false;
    bool placeA = true, placeB = true;  // A and B follow T unless a rule below puts them

    m_nSampleCount = static_cast<uint32_t>(m_param.GetRecordDepth());
    m_dSamplingFrequency = m_param.GetSamplingFrequency();
    m_dSamplePeriod = ComputeSamplePeriod();
    m_nRecordLength = m_nSampleCount;
    const uint32_t depth = m_nSampleCount;

    SetStackedUnitSizes();
    AllocSampleBuffer();
    MainFrameCall([this](ICaptureHost& h) {
        h.RefreshZoomDisplay(*this);
        h.RefreshDelayDisplay(*this);
    });

    // The analysed range survives only if it is switched on and both its bars fit the new depth.
    // Otherwise the range becomes the whole record, 0 to depth.
    if (!(m_bAnalyticRange && GetBarPos(CBarList::kDataStartBar) <= depth && GetBarPos(CBarList::kDataStopBar) <= depth)) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, depth);
    }

    CIoControl* io = GetIoControl();
    const bool compressed16 = m_param.GetCompression() != 0 && m_param.GetCompressionType() == 2;
    // In this mode the trigger position is taken directly as a sample number; the else branch
    // derives it from the percentage and the delay.
    if (m_param.IsTriggerPageMode()) {
        const int t = m_param.GetTriggerBarPos();
        SetBarPos(CBarList::kTriggerBar, t);
        if (compressed16) {
            if (io)
                io->SetTriggerSamplePosition(t);
            m_param.SetCompressedTriggerPos(t);
        } else {
            m_param.SetTriggerBarPos(static_cast<int>(GetBarPos(CBarList::kTriggerBar)));
            if (io)
                ApplyTriggerPosition(m_param, *io);
        }
    } else {
        // Samples after the trigger point: a record of 1000 at 25 percent gives 1000 * 75 / 100 =
        // 750. Adding the delay gives p, the distance of T from the end of the record.
        const uint32_t post = m_nRecordLength * static_cast<uint32_t>(100 - m_param.GetTriggerPercent()) / 100;
        int64_t p = static_cast<int64_t>(m_param.GetTriggerDelay()) + post;
        if (io)
            ApplyTriggerPosition(m_param, *io);
        if (compressed16) {
            // Clearing the low bit rounds p down to an even number, so 851 becomes 850.
            p &= ~int64_t(1);
            if (io)
                io->SetTriggerSamplePosition(static_cast<int>(p));
            if (p < depth) {
                // With depth 1000, post 750 and delay 100, p is 850, so T lands on 148 and A on
                // 898. A is exactly post samples after T, whatever the delay.
                const int64_t t = depth - p - 2;
                SetBarPos(CBarList::kTriggerBar, static_cast<double>(t));
                SetBarPos(CBarList::kBarA, static_cast<double>(depth + post - p - 2));
                placeA = false;
                m_param.SetCompressedTriggerPos(static_cast<int>(t));
            } else {
                // The delay has pushed the trigger point out in front of the record, so there is
                // no sample to put T on.
                m_param.SetCompressedTriggerPos(0);
                placeA = placeB = false;  // the bars stay
            }
        } else if (p < depth) {
            // Same layout as the compressed case but one sample later: p = 850 in a depth of 1000
            // puts T on 149.
            SetBarPos(CBarList::kTriggerBar, static_cast<double>(depth - p - 1));
            SetBarPos(CBarList::kBarA, static_cast<double>(depth + post - p - 1));
            placeA = false;
        } else {
            SetBarPos(CBarList::kTriggerBar, GetBarPos(CBarList::kBarA));
            placeA = false;  // T came to A
        }
    }

    // A record of another length (Sampling Setup's OK, the RAM-size box) puts T elsewhere; bars
    // A and B keep their distance to T, inside the new record, so they stay beside it on the
    // screen instead of at their old sample numbers.
    if (m_nRecordLength != m_nPrevRecordLength && (placeA || placeB)) {
        // If T went from 500 to 1000, a bar that stood at 520 goes to 1020. The saved positions
        // are used, not the current ones.
        const double shift = GetBarPos(CBarList::kTriggerBar) - previousT;
        // An empty record gives 0 here, which keeps the upper limit of the clamp from falling
        // below the lower one.
        const double last = depth > 0 ? static_cast<double>(depth - 1) : 0.0;
        if (placeA)
            m_bars.PlaceBar(CBarList::kBarA, std::clamp(m_prevMeasureBars[0] + shift, 0.0, last));
        if (placeB)
            m_bars.PlaceBar(CBarList::kBarB, std::clamp(m_prevMeasureBars[1] + shift, 0.0, last));
        m_bMeasureBarsMoved = true;
    }

    const double t = GetBarPos(CBarList::kTriggerBar);
    for (CDocView* view : GetViews()) {
        if (auto* wave = dynamic_cast<IWaveViewOps*>(view))
            wave->PlaceAllBarLabels();
        if (auto* list = dynamic_cast<IListViewOps*>(view))
            list->CenterOnSample(t);
    }
    return true;
}

// Only the family with fixed channels gets a count here; for the others m_nActiveChannelCount
// keeps its value.
bool CVelmoraDoc::SetChannelCountForMode(int samplingType)
{
    (void)samplingType;
    if (CurrentIdentity().GetModelFamily() == kFamilyWithFixedChannels)
        m_nActiveChannelCount = kFixedChannelCount;
    return true;
}

// Resets trigger and filter state from m_nChannelCount up to channel 31: with 16 channels, 16 to
// 31. Returns false, changing nothing, when no unit is open.
bool CVelmoraDoc::ClearUnusedChannelStates()
{
    CIoControl* io = GetIoControl();
    if (!io || !IsUnitOpen(*io))
        return false;
    for (int c = std::max(m_nChannelCount, 0); c < kUnitChannels; ++c) {
        io->SetChannelTriggerState(c, 0);
        io->SetChannelFilterState(c, 0);
    }
    return true;
}

// False also means that no unit is open, so it does not prove that a channel trigger is set.
bool CVelmoraDoc::HasNoChannelTrigger() const
{
    CIoControl* io = GetIoControl();
    if (!io || !IsUnitOpen(*io))
        return false;
    for (int c = 0; c < m_nChannelCount; ++c)
        if (io->GetChannelTriggerState(c) != 0)
            return false;
    return true;
}

// Counts the samples at the front of the record that hold no known data, from the stop address and
// the RAM size; 0 if the unit did not trigger.
int32_t CVelmoraDoc::ComputeUnknownSize() const
{
    if (!m_snapshot.triggered)
        return 0;
    const int64_t R = const_cast<CParamClass&>(m_param).GetRamSizeSamples();
    const int64_t S = m_snapshot.triggerStopAddress;
    CIoControl* io = GetIoControl();
    const bool compressed = io && io->IsCompressionOn();
    const int type = io ? io->GetCompressionType() : 0;
    // R = 1000 and S = 900 give 99 unknown samples; a stop address at or past the RAM size gives
    // none.
    if (!compressed || type == 1)
        return S < R ? static_cast<int32_t>(R - S - 1) : 0;
    if (type == 2 && io->GetTriggerSamplePosition() != 0) {
        // Each address counts for two samples here: R = 1000 and S = 450 give (500 - 450 - 1) * 2
        // = 98. The signed 64-bit type lets a stop address past the half show up as a negative
        // value, which becomes 0.
        const int64_t v = (R / 2 - S - 1) * 2;
        return v >= 0 ? static_cast<int32_t>(v) : 0;
    }
    return 0;
}

// BeginDecode reads both fields to choose the first sample to split, so this has to run before the
// decode.
bool CVelmoraDoc::UpdateUnknownPrefix()
{
    m_bHasUnknownSamples = m_snapshot.triggered != 0;
    m_nUnknownSize = m_bHasUnknownSamples ? ComputeUnknownSize() : 0;
    return true;
}

bool CVelmoraDoc::SetStoppedTriggerPosition()
{
    const int64_t R = m_param.GetRamSizeSamples();
    const int64_t C = m_snapshot.nowAddress;
    const int64_t A = m_snapshot.triggerAddress;
    m_bHasUnknownSamples = true;
    m_nUnknownSize = static_cast<int32_t>(std::max<int64_t>(R - C, 0));
    // The R - C unknown samples lie in front, so the trigger address moves up by as many. With R =
    // 1000, C = 600 and A = 200, T goes to 600.
    int64_t t = A + (R - C);
    if (t > R)
        t = C;
    if (t < 0)
        t = 0;
    SetBarPos(CBarList::kTriggerBar, static_cast<double>(t));
    return true;
}

// Sets the same unknown prefix as SetStoppedTriggerPosition but leaves bar T where it is.
bool CVelmoraDoc::SetStoppedNoTrigger()
{
    const int64_t R = m_param.GetRamSizeSamples();
    m_bHasUnknownSamples = true;
    m_nUnknownSize = static_cast<int32_t>(std::max<int64_t>(R - static_cast<int64_t>(m_snapshot.nowAddress), 0));
    return true;
}

void CVelmoraDoc::ReportUnitLost()
{
    RegisterDocumentStrings();
    plat::MessageBox(plat::LoadString(IDS_UNIT_LOST), plat::kMessageBoxCaption, plat::MB_OK);
    SendProgress(kProgressIdle);
}

} // namespace velmora
