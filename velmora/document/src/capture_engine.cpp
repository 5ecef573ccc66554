// The capture engine: single, repetitive and replay runs on the capture
// thread, the trigger wait, the memory read and the demonstration pattern.
//
// The two threads share only atomics (running, thread busy, stop request,
// stop after read, views busy, run mode); main-frame calls of the thread go
// through MainFrameCall, which blocks until the UI thread has run them.
#include "capture_host.h"
#include "hw_fill.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui_call.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace velmora {

namespace {

constexpr const char* kRunFlagSection = "setting";
constexpr const char* kRunFlagKey = "sycrun";
constexpr const char* kSettingSection = "Setting";
constexpr const char* kReserveKey = "reserve";
constexpr const char* kNowAddressKey = "nowaddress";
constexpr int kCaptureThreadNice = 1;         // below the UI thread's priority
constexpr int kAllTriggerChannels = 32;
constexpr int kTriggerModuleEitherEdge = 5;
constexpr int kTriggerModuleRisingEdge = 3;
// Milliseconds of one repetitive-stop time unit (seconds, minutes, hours, days).
constexpr uint64_t kStopTimeUnitMs[] = {1000, 60000, 3600000, 86400000};

void PauseMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WriteProfileInt(const char* section, const char* key, int value)
{
    if (auto profile = plat::CProfile::Default())
        profile->WriteInt(section, key, value);
}

int ReadProfileInt(const char* section, const char* key, int def)
{
    auto profile = plat::CProfile::Default();
    return profile ? profile->GetInt(section, key, def) : def;
}

uint64_t TickMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void LowerThreadPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kCaptureThreadNice);
}

} // namespace

CIoControl* CVelmoraDoc::GetIoControl() const
{
    ICaptureHost* host = GetCaptureHost();
    return host ? host->GetIoControl() : nullptr;
}

bool CVelmoraDoc::IsUnitConnected() const
{
    CIoControl* io = GetIoControl();
    return io && io->GetState() == 1;
}

void CVelmoraDoc::SendProgress(int code)
{
    MainFrameCall([code](ICaptureHost& h) { h.OnProgress(code); });
}

int CVelmoraDoc::NextTriggerWaitCode(int n, int code)
{
    if (n % 10 == 2)
        return kProgressWait2;
    if (n % 20 == 3)
        return kProgressWait3;
    if (n % 30 == 4)
        return kProgressWait1;
    return code;
}

bool CVelmoraDoc::RepetitiveLimitReached(const CParamClass& params, int passes, uint64_t elapsedMs)
{
    if (!params.m_bRepetitiveStop)
        return false;
    if (params.m_nStopByCount != 0)
        return passes >= params.m_nStopCount;
    const int unit = params.m_nStopTimeUnit;
    if (unit < 0 || unit >= static_cast<int>(std::size(kStopTimeUnitMs)))
        return false;
    const uint64_t limit = static_cast<uint64_t>(static_cast<int64_t>(params.m_nStopTime)) * kStopTimeUnitMs[unit];
    return elapsedMs >= limit;
}

bool CVelmoraDoc::SetupUnit()
{
    CIoControl* io = GetIoControl();
    if (!io)
        return false;
    // A protocol trigger makes its bus's channel the only one that triggers, on either edge.
    int markChannel = -1;
    const bool marked = GetTriggerMarkChannel(markChannel);
    for (int c = 0; c < m_nActiveChannelCount; ++c) {
        const int condition = GetChannelTriggerCondition(c);
        if (condition == -1)
            io->SetChannelTriggerState(c, 0);
        else
            io->SetChannelTriggerState(c, marked ? GetMarkTriggerState(c, markChannel) : condition);
    }
    if (m_param.IsTriggerModuleActive()) {
        for (int c = 0; c < kAllTriggerChannels; ++c)
            io->SetChannelTriggerState(c, 0);
        // the module's output drives the channel of its "in" row
        if (const CViewItem* row = FindViewItemById(m_param.GetTcInItemId()))
            io->SetChannelTriggerState(row->GetChannel(), m_nTriggerModuleKind == 1 ? kTriggerModuleEitherEdge
                                                                                      : kTriggerModuleRisingEdge);
    }
    if (io->CheckUnitBusy() == -1) {
        io->SetLinkLost(true);
        ReportUnitLost();
        return false;
    }
    CopyStackedUnitsToUnitAccess();
    return io->ApplyParametersToAllUnits() != -1;
}

namespace {

// What the two run commands do differently.
struct RunStart {
    bool checkContrast;
    int32_t runKind;
    uint8_t runMode;
};
constexpr RunStart kSingleRunStart = {true, 1, 0};
constexpr RunStart kRepetitiveRunStart = {false, 2, 1};

} // namespace

static bool StartRun(CVelmoraDoc& doc, const RunStart& how);

bool CVelmoraDoc::StartSingleRun()
{
    return StartRun(*this, kSingleRunStart);
}

bool CVelmoraDoc::StartRepetitiveRun()
{
    return StartRun(*this, kRepetitiveRunStart);
}

static bool StartRun(CVelmoraDoc& doc, const RunStart& how)
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return false;
    if (doc.IsCaptureThreadAlive())
        return false; // one capture thread per document
    // A capture rewrites what an export reads: the export stops first.
    doc.StopExport();
    if (how.checkContrast && !host->IsContrastIdle()) {
        plat::MessageBox("The waveform can't be changed during contrasting.");
        return false;
    }
    CIoControl* io = doc.GetIoControl();
    if (io && io->IsLinkLost()) {
        host->ShowDisconnectedStatus();
        doc.ReportUnitLost();
        return false;
    }
    if (doc.IsUnitConnected()) {
        io->ResetUnit();
        ApplyToUnit(doc.GetParam(), *io);
        if (!doc.SetupUnit()) {
            io->SetLinkLost(true);
            doc.ReportUnitLost();
            return false;
        }
    }
    if (IDsoScopeHooks* dso = doc.GetDsoScope()) {
        dso->SetSampleRate(static_cast<int>(doc.GetSamplingFrequency()));
        // From here the run is the connected scope's: another scope's record goes from the band
        // before the capture thread starts, not only once the scope is armed.
        dso->BeginRun();
    } else
        host->SetScopeSampleRate(static_cast<int>(doc.GetSamplingFrequency()));
    PauseMs(CaptureTimings::preRunDelayMs.load());

    doc.m_bRunning = true;
    doc.m_bStopRequest = false;
    doc.m_bStopAfterRead = false;
    doc.SetFileVersion(CVelmoraBaseDoc::kFileVersion);
    doc.m_autoSave.runKind = how.runKind;
    doc.m_autoSave.passCounter = 1;
    doc.CheckAutoSaveNumbering();

    CaptureRunBlock& block = doc.GetRunBlock();
    if (block.m_thread.joinable())
        block.m_thread.join(); // the previous thread has exited
    block.m_nRunMode = how.runMode;
    block.m_pDoc = &doc;
    block.m_pEvents = std::make_shared<CDisplayEvents>(true);
    block.m_bExited = false;
    block.m_thread = std::thread([&doc, &block] {
        LowerThreadPriority();
        if (block.m_pDoc)
            doc.RunCapturePasses();
        block.m_bExited = true;
    });
    // The replay that decodes a file just opened leaves it unchanged.
    bool& loadReplay = doc.GetProjectState().m_bLoadReplay;
    if (!loadReplay)
        doc.SetModifiedFlag(true);
    loadReplay = false;
    return true;
}

bool CVelmoraDoc::StopRun()
{
    if (m_bThreadBusy) {
        m_bStopRequest = true;
        return false;
    }
    m_run.m_nRunMode = 0;
    m_bRunning = false;
    m_bStopRequest = false;
    // a thread waiting for the displays wakes and ends without another pass
    if (std::shared_ptr<CDisplayEvents> events = m_run.m_pEvents) {
        events->Set(CDisplayEvents::kWaveDisplay);
        events->Set(CDisplayEvents::kListDisplay);
    }
    SendProgress(kProgressIdle);
    return true;
}

void CVelmoraDoc::JoinCaptureThread()
{
    if (!m_run.m_thread.joinable())
        return;
    plat::WaitPumping([this] { return m_run.m_bExited.load(); });
    m_run.m_thread.join();
}

int CVelmoraDoc::RunCapturePasses()
{
    CaptureRunBlock& block = m_run;
    MainFrameCall([this](ICaptureHost& h) { h.SetCaptureDoc(this); });
    WriteProfileInt(kRunFlagSection, kRunFlagKey, 1);
    int pass = 0;
    const uint64_t start = TickMs();
    MainFrameCall([](ICaptureHost& h) { h.NotifyRunState(0); });
    m_bAskBeforeReplace = true;
    std::shared_ptr<CDisplayEvents> events = block.m_pEvents;
    std::string reopenPath; // renewal mode 3: the run's first auto-saved file

    auto stopped = [this] { return !m_bRunning || m_bStopRequest || m_bClosing; };
    for (;;) {
        ++pass;
        if (events)
            events->WaitAll();
        SendProgress(kProgressIdle);
        // A StopRun that came during the display wait ends the run before anything is armed.
        if (stopped())
            break;
        m_bThreadBusy = true;
        if (!m_bReplay) {
            const bool ok = IsUnitConnected() ? AcquireFromUnit(block) : FillDemoPattern(block);
            if (!ok) {
                m_bThreadBusy = false;
                break;
            }
        }
        m_bThreadBusy = false;
        bool viewsFree = false;
        for (int i = 0; i < CaptureTimings::viewsBusyPolls.load() && !m_bClosing; ++i) {
            if (!m_bViewsBusy) {
                viewsFree = true;
                break;
            }
            PauseMs(CaptureTimings::viewsBusyPollMs.load());
        }
        if (!viewsFree)
            break;
        // The panes that show what was decoded follow the waveform and the listing.
        const auto refreshResultPanes = [this] {
            MainFrameCall([this](ICaptureHost& h) {
                h.RefreshPacketList();
                h.UpdateStatistics(this);
                h.RefreshMemoryAnalyzer();
            });
        };
        m_bThreadBusy = true;
        if (!DecodeByMode(block)) {
            // A decoding that failed (or was given up as the document closes) leaves no
            // capture: no pane keeps the results of the one before.
            m_bHasWaveData = false;
            m_bThreadBusy = false;
            refreshResultPanes();
            break;
        }
        m_bThreadBusy = false;
        refreshResultPanes();
        if (!m_bReplay && m_autoSave.enabled) {
            if (!AutoSaveCapture()) {
                m_bThreadBusy = false;
                break;
            }
            if (m_autoSave.runKind == 2 && m_autoSave.renewalMode == kRenewOpenFirst && m_autoSave.passCounter == 1)
                reopenPath = GetPathName();
        }
        if (m_bStopAfterRead || stopped() || block.m_nRunMode.load() == 0)
            break;
        if (IsUnitConnected()) {
            CIoControl* io = GetIoControl();
            io->ResetUnit();
            ApplyToUnit(m_param, *io);
            if (!SetupUnit())
                break;
        }
        m_nPrevRecordLength = m_nRecordLength;
        m_nPrevTriggerPos = static_cast<int32_t>(GetBarPos(CBarList::kTriggerBar));
        m_dPrevSamplingFrequency = m_dSamplingFrequency;
        if (stopped() || RepetitiveLimitReached(m_param, pass, TickMs() - start))
            break;
        if (m_autoSave.enabled) {
            // The pause between auto-saved passes: whole seconds, in steps a Stop can end.
            m_bThreadBusy = true;
            ++m_autoSave.passCounter;
            for (int i = 0; i < m_autoSave.intervalMs / kAutoSavePauseStepMs && !stopped(); ++i)
                PauseMs(kAutoSavePauseStepMs);
            m_bThreadBusy = false;
        }
        if (IsUnitConnected() && GetIoControl()->CheckUnitBusy() == -1) {
            GetIoControl()->SetLinkLost(true);
            ReportUnitLost();
            break;
        }
    }

    if (IsReadOnlyFile() && !m_bReplay) {
        if (IsUnitConnected())
            SetDemoData(0);
        SetReadOnlyFile(0);
        SetSaveOverride(1);
    }
    // A replay decodes the samples in memory once (a file just opened, a new noise filter);
    // the next run captures from the unit again.
    m_bReplay = false;
    // The events stay with the block until the next start (on the UI thread), so the views'
    // handshake never races with the thread clearing them.
    SendProgress(kProgressIdle);
    if (!reopenPath.empty() && OnOpenDocument(reopenPath)) {
        MainFrameCall([this](ICaptureHost& h) { h.LeaveContrastList(*this); });
        m_autoSave.lastPath = reopenPath;
        SendProgress(kProgressAutoSaveEnd);
    }
    m_bRunning = false;
    m_bThreadBusy = false;
    WriteProfileInt(kRunFlagSection, kRunFlagKey, 0);
    MainFrameCall([](ICaptureHost& h) {
        h.RefreshContrast();
        h.RunModuleContrast(0);
        h.NotifyRunState(1);
    });
    // Queued, so the handler may start the next run while this thread returns.
    if (ICaptureHost* host = GetCaptureHost())
        plat::UiCall::Post([host] { host->OnRunEnd(); });
    return 1;
}

bool CVelmoraDoc::AcquireFromUnit(CaptureRunBlock& block)
{
    CIoControl* io = GetIoControl();
    if (!io || !IsUnitConnected())
        return false;
    const int reserve = ReadProfileInt(kSettingSection, kReserveKey, 1);
    WriteProfileInt(kSettingSection, kNowAddressKey, static_cast<int>(io->GetTriggerNowAddress()));
    auto indicator = [](int stage, bool show) {
        MainFrameCall([stage, show](ICaptureHost& h) {
            h.InvalidateLoadingIndicator();
            if (stage >= 0)
                h.SetLoadingStage(stage);
            h.ShowLoadingIndicator(show);
        });
    };
    auto hide = [] { MainFrameCall([](ICaptureHost& h) { h.ShowLoadingIndicator(false); }); };
    indicator(kStageWait, true);

    ICaptureHost* host = GetCaptureHost();
    int started = 0;
    IDsoScopeHooks* scope = GetDsoScope();
    const bool connected = scope ? scope->IsConnected() : (host && host->IsScopeConnected());
    const int brand = !connected ? 0 : scope ? scope->GetBrand() : host->GetScopeBrand();
    // Each pass is the connected scope's before either instrument starts.
    if (scope && connected)
        scope->BeginRun();
    auto armScope = [&] {
        if (scope)
            scope->ArmScope();
        else
            host->ArmScope();
    };
    switch (ChooseScopeArmOrder(connected, m_nDsoMaster, brand)) {
    case ScopeArmOrder::kUnitsFirst:
        started = io->StartAllUnits();
        PauseMs(CaptureTimings::scopeArmGapMs.load());
        armScope();
        break;
    case ScopeArmOrder::kScopeFirst:
        armScope();
        PauseMs(CaptureTimings::scopeArmGapMs.load());
        started = io->StartAllUnits();
        break;
    case ScopeArmOrder::kUnitsOnly:
        started = io->StartAllUnits();
        break;
    }
    if (started == -1) {
        ReportUnitLost();
        hide();
        return false;
    }
    if (m_bStopRequest) {
        io->StopAllUnits();
        io->ResetAllUnits();
        hide();
        return false;
    }

    // A pass the unit does not finish leaves the previous capture's record on screen.
    auto keepPrevious = [this] {
        m_bHasUnknownSamples = m_bPrevHasUnknownSamples;
        m_nUnknownSize = m_nPrevUnknownSize;
        RestorePreviousRecord();
    };

    // Trigger wait: a short pause between polls; an unchanged code is sent again only
    // after triggerCodeRepeatMs, so the UI thread is not handed one call per poll.
    int code = kProgressWait1;
    int lastSent = -1;
    uint64_t lastSentAt = 0;
    for (int n = 0;;) {
        const int busy = io->CheckUnitBusy();
        // A Stop asked for while the wait was shown keeps the capture on screen, also when the
        // unit filled its memory since the last poll, and also when this poll found the unit
        // gone: the previous capture comes back first, then the unit-lost message.
        if (m_bStopRequest && reserve != 0) {
            io->StopAllUnits();
            hide();
            keepPrevious();
            if (busy == -1)
                ReportUnitLost();
            SendProgress(kProgressIdle);
            io->StopAllUnits();
            io->ResetAllUnits();
            return false;
        }
        if (busy == 0)
            break;
        ++n;
        code = NextTriggerWaitCode(n, code);
        if (m_bStopRequest) {
            io->StopAllUnits();
            m_bStopAfterRead = true;
            break;
        }
        if (busy == -1) {
            hide();
            keepPrevious();
            ReportUnitLost();
            SendProgress(kProgressIdle);
            io->StopAllUnits();
            io->ResetAllUnits();
            return false;
        }
        const uint64_t now = TickMs();
        if (code != lastSent || now - lastSentAt >= static_cast<uint64_t>(CaptureTimings::triggerCodeRepeatMs.load())) {
            SendProgress(code);
            lastSent = code;
            lastSentAt = now;
        }
        PauseMs(CaptureTimings::triggerPollPauseMs.load());
    }

    indicator(kStageTransmit, true);
    SendProgress(kProgressReading);
    const bool stacked = m_param.GetStackedUnits().m_bEnabled != 0;
    size_t bytes = GetAllocatedSize(); // the stacked read places each unit's block itself
    if (!stacked) {
        uint32_t s = static_cast<uint32_t>(m_param.GetRamSizeSamples());
        if (m_param.IsHalfDepth())
            s /= 2;
        bytes = static_cast<size_t>(s / 8) * 32;
    }
    m_bReadDone = false;
    const bool fits = bytes <= GetAllocatedSize() && GetSampleBuffer();
    if (!fits || io->ReadAllUnits(GetSampleBuffer(), bytes) != 0) {
        io->StopAllUnits();
        io->ResetAllUnits();
        keepPrevious();
        ReportUnitLost();
        hide();
        return false;
    }
    m_bReadDone = true;
    io->GetTriggeredUnitSnapshot(static_cast<uint32_t>(m_param.GetRamSizeSamples()), m_snapshot);
    hide();
    SendProgress(kProgressProcessing);
    m_bTriggered = true;
    if (m_bStopAfterRead) {
        if (io->GetTriggerAddress() != 0) {
            SetStoppedTriggerPosition();
        } else {
            SetStoppedNoTrigger();
            m_bTriggered = false;
        }
        m_bSettingsChanged = true;
    } else {
        UpdateUnknownPrefix();
    }
    m_bPrevHasUnknownSamples = m_bHasUnknownSamples;
    m_nPrevUnknownSize = m_nUnknownSize;
    io->ResetAllUnits();
    if (IDsoScopeHooks* dso = GetDsoScope())
        (void)dso->ReadCapture();
    else if (host)
        host->ReadScopeCapture();
    (void)block;
    return true;
}

bool CVelmoraDoc::FillDemoPattern(CaptureRunBlock& block)
{
    (void)block;
    const uint32_t n = m_nRecordLength;
    const uint32_t stride = m_param.GetSamplingMode() == 3 ? 2 : 4;
    m_bHasUnknownSamples = false;
    m_nUnknownSize = 0;
    uint8_t* buffer = GetSampleBuffer();
    const uint32_t size = std::min(GetBufferSize(), GetAllocatedSize());
    if (buffer)
        std::memset(buffer, 0, GetAllocatedSize());
    SendProgress(kProgressReading);
    for (uint32_t j = 0; buffer && j < n && static_cast<uint64_t>(j) * stride < size; ++j)
        buffer[static_cast<size_t>(j) * stride] = static_cast<uint8_t>(j % 255);
    SendProgress(kProgressIdle);
    return true;
}

void CVelmoraDoc::RestorePreviousRecord()
{
    SetBarPos(CBarList::kTriggerBar, m_nPrevTriggerPos);
    if (m_bMeasureBarsMoved) {
        SetBarPos(CBarList::kBarA, m_prevMeasureBars[0]);
        SetBarPos(CBarList::kBarB, m_prevMeasureBars[1]);
        m_bMeasureBarsMoved = false;
    }
    m_nRecordLength = m_nPrevRecordLength;
    m_dSamplingFrequency = m_dPrevSamplingFrequency;
    if (!m_bAnalyticRange) {
        SetBarPos(CBarList::kDataStartBar, 0);
        SetBarPos(CBarList::kDataStopBar, m_nRecordLength);
    }
    for (CDocView* view : GetViews()) {
        if (view->GetViewKind() == DocViewKind::WaveView) {
            if (auto* ops = dynamic_cast<IWaveViewOps*>(view))
                ops->UpdateHorzScrollRange();
            view->InvalidateView();
        } else if (auto* list = dynamic_cast<IListViewOps*>(view)) {
            list->CenterOnSample(GetBarPos(CBarList::kTriggerBar));
        }
    }
}

double CVelmoraDoc::GetBarPos(int bar) const
{
    return m_bars.GetBarPosition(bar);
}

void CVelmoraDoc::SetBarPos(int bar, double position)
{
    m_bars.SetBarPosition(bar, position);
}

} // namespace velmora
