// The capture document: construction, initialisation, the display-event
// handshake, view refresh and the per-channel trigger conditions.
#include "velmora_doc.h"

#include "doc_host.h"
#include "project_file.h"
#include "platform/profile.h"

#include <thread>

namespace velmora {

std::atomic<int> CVelmoraDoc::s_waveRefreshDelayMs{100};

namespace {
const char* const kAreaSection = "AreaDataMode";
const char* const kIndexModeKey = "IndexMode";
const char* const kSettingSection = "Setting";

bool IsEdgeCondition(int t)
{
    return t == CViewItem::TrigRising || t == CViewItem::TrigFalling || t == CViewItem::TrigEither;
}

int ProfileInt(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def);
}
} // namespace

// The base constructor has already set the channel count that is copied here.
CVelmoraDoc::CVelmoraDoc()
{
    m_run.m_pDoc = this;
    m_lastLevel.fill(1);
    m_nActiveChannelCount = m_nChannelCount;
}

CVelmoraDoc::~CVelmoraDoc()
{
    // An export still reading the document is stopped and let go first.
    StopExport();
    // A running capture thread is stopped and joined before anything it uses goes away.
    if (m_run.m_thread.joinable()) {
        // Set before the stop request so that the thread's waits end. A finished thread that was
        // not joined is also joinable and takes this path, since destroying it unjoined would end
        // the program.
        m_bClosing = true;
        StopRun();
        m_bRunning = false;
        // The local shared pointer keeps the events alive while both are set, which releases a
        // thread waiting for a display that will no longer come.
        if (std::shared_ptr<CDisplayEvents> events = m_run.m_pEvents) {
            events->Set(CDisplayEvents::kWaveDisplay);
            events->Set(CDisplayEvents::kListDisplay);
        }
        JoinCaptureThread();
    }
    DeleteAllBuses();
    DeleteAllViewItems();
    FreeSampleBuffer();
    m_bars.DeleteAllBars();
    for (auto& list : m_transitions)
        list.clear();
}

// Sets up bars, record size, display settings, buffer, rows and buses in that order. The steps
// depend on each other: the buffer is sized from the sample count, and the buses are made from the
// group rows among the default rows.
bool CVelmoraDoc::InitDocument()
{
    CVelmoraBaseDoc::InitDocument();
    m_bars.DeleteAllBars();
    m_bars.CreateDefaultBars();
    m_nActiveChannelCount = m_nChannelCount;
    m_bRunning = false;
    m_bHasWaveData = false;
    m_nSampleCount = m_nRecordLength = static_cast<uint32_t>(m_param.GetRecordDepth());
    m_dSamplingFrequency = m_param.GetSamplingFrequency();
    // Uses the sampling frequency stored on the line before.
    m_dSamplePeriod = ComputeSamplePeriod();

    // The trigger position goes to both the parameter block and bar T, which have to agree.
    const DefaultBarPositions bars = GetDefaultBarPositions(m_nRecordLength);
    m_param.SetTriggerBarPos(static_cast<int>(bars.t));
    m_param.SetTriggerPercent(50);
    m_bars.SetBarPosition(CBarList::kTriggerBar, bars.t);
    m_bars.SetBarPosition(CBarList::kBarA, bars.a);
    m_bars.SetBarPosition(CBarList::kBarB, bars.b);
    m_bars.SetBarPosition(CBarList::kDataStartBar, bars.ds);
    m_bars.SetBarPosition(CBarList::kDataStopBar, bars.dp);

    m_nRowHeight = ProfileInt(kSettingSection, "ItemHeight", kDefaultRowHeight);
    m_nFontSize = ProfileInt(kSettingSection, "FontSize", 12);
    m_bUseFontSize = ProfileInt(kSettingSection, "UseFontSize", 0) != 0 ? 1 : 0;
    if (IDocumentHost* host = GetDocumentHost()) {
        const CModelOptions& options = host->GetModelOptions();
        // The limit only decides whether the height is reduced; it is not used as the height. With
        // a limit of 20 and a profile height of 26, rows become 18 high.
        if (options.IsLoaded() && options.GetOption2(kRowHeightOption) < m_nRowHeight)
            m_nRowHeight = kLimitedRowHeight;
    }

    AllocSampleBuffer();
    CreateDefaultChannels();
    CreateBusesFromRows();
    m_nDocModeWord = 1;
    ScanBusModules();
    return true;
}

// T lies one sample before the middle, with A and B 15 samples to either side. A length of 2048
// gives T 1023, A 1008, B 1038, Ds 0 and Dp 2048. Halving is done in integers, but the subtraction
// in double, so a length of 0 gives T -1 instead of wrapping.
DefaultBarPositions CVelmoraDoc::GetDefaultBarPositions(uint32_t recordLength)
{
    const double t = static_cast<double>(recordLength / 2) - 1;
    return {t, t - 15, t + 15, 0, static_cast<double>(recordLength)};
}

double CVelmoraDoc::ComputeSamplePeriod() const
{
    return m_dSamplingFrequency > 0 ? 1.0 / m_dSamplingFrequency : 0.0;
}

uint8_t CVelmoraDoc::GetRawPortDByte(uint32_t offset) const
{
    // Added in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass the bounds
    // check.
    const uint64_t at = static_cast<uint64_t>(offset) + 3;
    if (!m_pSampleBuffer || at >= m_nAllocatedSize)
        return 0;
    return m_pSampleBuffer[at];
}

// Before the first run there are no events and the call does nothing. A reset touches only the
// given key, while a set also signals displays without an open view: with only the listing open,
// setting key 1 sets key 0 too.
void CVelmoraDoc::SetViewEvent(int key, bool set)
{
    std::shared_ptr<CDisplayEvents> events = m_run.m_pEvents;
    if (!events)
        return;
    if (!set) {
        events->Reset(key);
        return;
    }
    // The order must match the event numbers, waveform 0 and listing 1.
    const bool open[CDisplayEvents::kCount] = {HasViewOfKind(DocViewKind::WaveView),
                                               HasViewOfKind(DocViewKind::ListDataView)};
    for (int i = 0; i < CDisplayEvents::kCount; ++i)
        if (i == key || !open[i])
            events->Set(i); // a run never waits for a display that does not exist
}

bool CVelmoraDoc::RefreshAllViews()
{
    // Read once, so that all top panes get the same index mode.
    const int mode = ProfileInt(kAreaSection, kIndexModeKey, kDefaultIndexMode);
    for (CDocView* view : GetViews()) {
        switch (view->GetViewKind()) {
        case DocViewKind::WaveView:
            // Sleeps on the calling thread once for each waveform view. The loop walks a copy of
            // the view list, so other threads can still use the list meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(s_waveRefreshDelayMs.load()));
            view->ResetBarLabels();
            view->RedrawAfterData();
            break;
        case DocViewKind::ListDataView:
            view->RedrawAfterData();
            break;
        case DocViewKind::ListPosView:
            view->ReloadIndexMode();
            break;
        case DocViewKind::ButtonView:
        case DocViewKind::ButtonEnableView:
            view->InvalidateView();
            break;
        case DocViewKind::TopPane:
        case DocViewKind::ListTopPane:
            view->SetIndexMode(mode);
            break;
        default:
            break;
        }
    }
    return true;
}

bool CVelmoraDoc::ScanBusModules()
{
    GetProjectFileHost().ScanBusModules(*this);
    return true;
}

bool CVelmoraDoc::DeleteAllViewItems()
{
    ClearViewItems();
    // Has to follow the clearing: the buses and the SPI record would otherwise keep pointers to
    // deleted rows.
    RebindRowPointers();
    if (IDocumentHost* host = GetDocumentHost())
        host->MarkMainFrameRefresh();
    return true;
}

// Nothing changes, not even the rows, when the channel is out of range or there is no host. Every
// row showing the channel gets the condition.
bool CVelmoraDoc::SetChannelTriggerCondition(int channel, int condition)
{
    IDocumentHost* host = GetDocumentHost();
    if (channel < 0 || channel >= m_nActiveChannelCount || !host)
        return false;
    for (const auto& row : m_rows) {
        // A new edge condition removes the edges of all other rows, while level conditions stay.
        // With channel 2 rising, setting channel 5 to falling leaves channel 2 at none.
        if (IsEdgeCondition(condition) && IsEdgeCondition(row->GetTriggerCondition()))
            row->SetTriggerCondition(CViewItem::TrigNone);
        if (row->GetChannel() == channel)
            row->SetTriggerCondition(condition);
    }
    // All active channels are sent again because the loop above may have changed others too. A
    // channel without a row gives -1 and is sent as 0.
    for (int c = 0; c < m_nActiveChannelCount; ++c) {
        const int t = GetChannelTriggerCondition(c);
        host->SetChannelTriggerState(c, t < 0 ? 0 : t);
    }
    return true;
}

int CVelmoraDoc::GetChannelTriggerCondition(int channel) const
{
    if (channel < 0 || channel >= m_nActiveChannelCount)
        return -1;
    // The first row with the channel decides when several rows show it.
    for (const auto& row : m_rows)
        if (row->GetChannel() == channel)
            return row->GetTriggerCondition();
    return -1;
}

// First notes which filter channels still have a channel row, then resets the others. Bus rows do
// not count as use.
void CVelmoraDoc::ClearUnusedFilterConditions()
{
    std::array<bool, CParamClass::kFilterChannels> used{};
    for (const auto& row : m_rows) {
        const int c = row->GetChannel();
        if (!row->IsBus() && c >= 0 && c < CParamClass::kFilterChannels)
            used[static_cast<size_t>(c)] = true;
    }
    bool anyLeft = false;
    for (int c = 0; c < CParamClass::kFilterChannels; ++c) {
        if (!used[static_cast<size_t>(c)])
            m_param.SetFilterCondition(c, 0);
        if (m_param.GetFilterCondition(c) != 0)
            anyLeft = true;
    }
    // With no condition left on any channel the filter is switched off. It is never switched on
    // here.
    if (!anyLeft)
        m_param.SetFilterOn(false);
}

bool CVelmoraDoc::SetChannelColor(int channel, uint32_t color)
{
    if (channel < 0)
        return false;
    for (const auto& row : m_rows)
        if (row->GetChannel() == channel)
            row->SetColor(color);
    // True even when no row shows the channel.
    return true;
}

} // namespace velmora
