// The Trigger Property command: the sheet's changed pages applied to the
// parameter block and the trigger toolbar, with the delay range check, and
// the per-port threshold settings.
#include "capture_host.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "doc_strings.h"
#include "port_threshold.h"
#include "time_text.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kLargeDelayBase = 0x1FFFFFF; // RAM size index 8
constexpr int kDelayBase = 0xFFFFFF;
constexpr int kLargeRamSizeIndex = 8;
constexpr int kDelayLimitOption = 2;       // second table of the model options
constexpr int kTriggerDelayPage = 1;

} // namespace

// The toolbar boxes are refreshed from the document before the sheet opens. Without a main frame
// the command does nothing.
void CVelmoraDoc::OnTriggerProperty()
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return;
    host->RefreshTriggerBoxes(*this);
    host->RefreshDelayBox(*this);
    RunTriggerPropertySheet(0);
}

// Stores the pages the user changed, each in its own block, and mirrors the trigger values to the
// toolbar. False means that the sheet could not be shown; a cancelled sheet returns true with
// nothing stored.
bool CVelmoraDoc::RunTriggerPropertySheet(int startPage)
{
    ICaptureHost* host = GetCaptureHost();
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!host || !host->HasMainFrame() || !dialogs)
        return false;
    RegisterDocumentStrings();
    int mode = ReadIndexMode();
    // A negative index mode is taken as 1. The mode decides below whether delays are written as
    // clock counts or as times.
    if (mode < 0)
        mode = 1;
    CTriggerSheetValues v;
    bool reopen = false; // after a delay out of range, once this run's pages are all stored
    if (!dialogs->RunTriggerPropertySheet(*this, plat::LoadString(IDS_TRIGGER_PROPERTY), startPage, v))
        return true;

    if (v.contentChanged) {
        m_param.SetTriggerCount(v.triggerCount);
        host->SetTriggerCountText(FormatInt(v.triggerCount));
        for (int port = 0; port < CParamClass::kPorts; ++port)
            SetPortThreshold(port, v.portVoltage[static_cast<size_t>(port)], v.portPreset[static_cast<size_t>(port)]);
        SetSettingsChanged(true);
    }
    if (v.delayChanged) {
        m_param.SetTriggerPageMode(v.triggerPageMode);
        SetTriggerPercentAndPos(v.triggerPercent);
        host->SetTriggerPositionText(FormatInt(v.triggerPercent) + "%");
        // With page mode on, the page count is stored and the delay is neither checked nor
        // changed.
        if (v.triggerPageMode) {
            m_param.SetTriggerPage(v.triggerPages);
            host->SetTriggerPageText(FormatInt(v.triggerPages));
        } else {
            const int base = m_param.GetRamSizeIndex() == kLargeRamSizeIndex ? kLargeDelayBase : kDelayBase;
            int limit = GetModelDelayLimit(base);
            // The share of the samples after the trigger: 1,000,000 samples at 10 percent give
            // 900,000. The product is made in 64 bits because a large sample count times 100 can
            // exceed an int.
            const int pre = static_cast<int>(static_cast<int64_t>(m_nSampleCount) * (100 - v.triggerPercent) / 100);
            // A model limit this small would leave no valid delay, so the base takes its place.
            // With 16,777,215 and the 900,000 above, the largest delay is 15,877,215.
            if (limit <= pre)
                limit = base;
            const int maxDelay = limit - pre;
            const double period = m_dSamplePeriod;
            auto delayText = [&](int d) {
                if (mode == kDefaultIndexMode)
                    return FormatInt(d);
                std::string text;
                CTimeText::TimeToText(d * period, text);
                return text;
            };
            if (v.delay >= 1 && v.delay <= maxDelay) {
                m_param.SetTriggerDelay(v.delay);
                host->SetTriggerDelayText(delayText(v.delay));
            } else {
                const std::string range = delayText(1) + " ~ " + delayText(maxDelay) + ".";
                const unsigned id = mode == kDefaultIndexMode ? IDS_DELAY_CLOCK_RANGE : IDS_DELAY_TIME_RANGE;
                plat::MessageBox(plat::LoadString(id) + range, plat::kMessageBoxCaption, plat::MB_OK);
                // A value out of range is replaced by the nearer end: 0 becomes 1, anything too
                // large becomes maxDelay.
                const int nearer = v.delay > maxDelay ? maxDelay : 1;
                m_param.SetTriggerDelay(nearer);
                host->SetTriggerDelayText(delayText(nearer));
                reopen = true;
            }
        }
    }
    if (v.rangeChanged) {
        m_param.m_bRepetitiveStop = v.rangeActive ? 1 : 0;
        m_param.m_nStopByCount = v.rangeKind;
        m_param.m_nStopTimeUnit = v.rangeTimeUnit;
        m_param.m_nStopTime = v.rangeTime;
        m_param.m_nStopCount = v.rangeCount;
    }
    // Opened again on the delay page so that the user can correct the replaced value. This waits
    // until the range page is stored, since the new run starts with fresh sheet values.
    if (reopen)
        RunTriggerPropertySheet(kTriggerDelayPage);
    return true;
}

// The voltage and preset are stored for any valid port; the code follows if the port has channels.
// False can therefore still mean that two of the three values have changed. Port 0 skips the
// channel check.
bool CVelmoraDoc::SetPortThreshold(int port, double volts, int preset)
{
    if (port < 0 || port >= CParamClass::kPorts)
        return false;
    m_param.SetPortVoltage(port, volts);
    m_param.SetPortLevelType(port, preset);
    if (port != 0) {
        const int channels = GetChannelCount();
        // Port n needs more than 8 * n channels: with 16 channels port 1 passes, as 16 > 8, and
        // port 2 does not.
        if (channels <= 0 || channels <= 8 * port)
            return false; // the port's channels do not exist: its code stays
    }
    m_param.SetPortThresholdCode(port, VoltageToThresholdCode(volts));
    return true;
}

// Sets the percentage and the bar position derived from it together, so that the two agree.
bool CVelmoraDoc::SetTriggerPercentAndPos(int percent)
{
    const int position = PercentToTriggerPos(percent);
    m_param.SetTriggerPercent(percent);
    m_param.SetTriggerBarPos(position);
    SetSettingsChanged(true);
    return true;
}

// Turns a percentage of the RAM size into a position counted from 0: 1000 samples at 50 percent
// give 500, so position 499. A result that truncates to 0 stays 0 instead of becoming -1.
int CVelmoraDoc::PercentToTriggerPos(int percent)
{
    const auto x = static_cast<int64_t>(std::trunc(m_param.GetRamSizeSamples() / 100.0 * percent));
    return x != 0 ? static_cast<int>(x - 1) : 0;
}

// The model's own option can lower the given limit but not raise it. With no host or no loaded
// options the limit comes back unchanged.
int CVelmoraDoc::GetModelDelayLimit(int limit)
{
    const IDocumentHost* host = GetDocumentHost();
    if (host && host->GetModelOptions().IsLoaded()) {
        const int own = host->GetModelOptions().GetOption2(kDelayLimitOption);
        if (own < limit)
            return own;
    }
    return limit;
}

bool CVelmoraDoc::ClearBusTriggerConditions(int32_t busId)
{
    // The channels are collected first, so that no loop over m_rows is running while the
    // conditions are being set.
    std::vector<int> channels;
    for (const auto& row : m_rows)
        if (row && row->GetBusId() == busId)
            channels.push_back(row->GetChannel());
    for (int c : channels)
        SetChannelTriggerCondition(c, CViewItem::TrigNone);
    // Also true when no row belongs to the bus.
    return true;
}

} // namespace velmora
