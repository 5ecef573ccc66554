#include "ostrana/trace.h"

#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_threadpool.h"
#include "platform/ui_call.h"

#include <cstring>
#include <string>

namespace ostrana {

namespace {
TraceEnvironment g_environment;
}

std::atomic<int> AutoRangeV{0};

void SetTraceEnvironment(const TraceEnvironment& environment) { g_environment = environment; }
const TraceEnvironment& GetTraceEnvironment() { return g_environment; }

bool BuildCurveRequest(bool usb, const char* address, char (&request)[kRequestSize])
{
    request[0] = 0;
    if (usb) {
        std::strcpy(request, "ZC:CAL:HTTP?\r");
        return true;
    }
    // The address comes from the set-up database, which a ".CFG" file may fill: only a
    // dotted IPv4 address goes into the request.
    const std::string ip(address ? address : "", address ? strnlen(address, kAdresseIPSize) : 0);
    if (NetworkResource(ip.c_str(), 80).empty())
        return false;
    return cvi::Fmt(request, "GET /courbe HTTP/1.1\r\nHost: %s\r\nConnection: Keep-Alive\r\n\r\n", ip) == 1;
}

int EnvironmentLanguage()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    const int l = env.LangueAppli ? *env.LangueAppli : 0;
    return l >= 0 && l < 5 ? l : 0;
}

bool FirmwareBelow2()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    return env.VersionLogiciel && *env.VersionLogiciel < 2.0;
}

void LancerAffichageTrace(int mode)
{
    const TraceEnvironment& env = g_environment;
    if (!env.link || !env.windows || (!env.link->CnxHttp && !env.link->DialUSB))
        return;
    // Only the four modes have a display; any other starts nothing, so the next start is
    // not refused for a task that never ran.
    if (mode != 0 && mode != 16 && mode != 1 && mode != 2)
        return;
    char request[kRequestSize];
    if (!BuildCurveRequest(env.link->DialUSB != 0, data[AdresseIPAppareil], request))
        return;
    int pool = 0;
    if (cvi::CmtNewThreadPool(1, &pool) != 0)
        return;
    TacheTraceActivee = 1;
    poolHandle = pool;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        RazTableauPt();
        std::memcpy(DataTrace.RequeteCourbe, request, sizeof request);
        // The first pass of a new run shows the phase and the run state again (the
        // windows' opening sets the same).
        DataTrace.EtatRunStop = -1;
        DataTrace.EtatAcquisition = 0xFFFFFFFFu;
    }
    ITraceWindows& w = *env.windows;
    if (mode == 0 || mode == 16) {
        StopRefresh = data[ArretAcquisition] != 0 ? 1 : 0;
        w.CreatePanelTrace();
        if (mode == 0) {
            if ((data[ModeCurseurs] & 0x10) && !w.MesuresAutoAffichees())
                w.CreatePanelMeas();
            if (data[FenetresTrace] == 2 && !w.AfficheTraceXY())
                w.CreatePanelTraceXY();
            if (env.FenetreFFTOuverte && *env.FenetreFFTOuverte && !w.AfficheTraceFFT())
                w.CreatePanelTraceFFT();
        }
        cvi::CmtScheduleThreadPoolFunction(pool, [] { return TacheRefreshTrace(); });
    } else if (mode == 1) {
        w.CreatePanelTraceR();
        if ((data[ModeCurseurs] & 0x10) && !w.MesuresAutoAffichees())
            w.CreatePanelMeas();
        if (env.TacheRefreshTraceR)
            cvi::CmtScheduleThreadPoolFunction(pool, env.TacheRefreshTraceR);
    } else {
        w.CreatePanelTraceA();
        if (env.TacheRefreshTraceA)
            cvi::CmtScheduleThreadPoolFunction(pool, env.TacheRefreshTraceA);
    }
    cvi::CmtSetThreadPoolAttribute(pool, cvi::kPoolAttrThreadPriority, 0);
}

namespace {

void StoreAndDiscard(int panel)
{
    const TraceEnvironment& env = g_environment;
    ITraceWindows& w = *env.windows;
    if (!w.PanelOpen(panel))
        return;
    const PanelRect r = w.PanelGeometry(panel);
    if (env.FenetreTrace) {
        env.FenetreTrace[0] = r.top;
        env.FenetreTrace[1] = r.left;
        env.FenetreTrace[2] = r.height;
        env.FenetreTrace[3] = r.width;
    }
    w.DiscardPanel(panel);
}

} // namespace

namespace {

void StopTask()
{
    const int pool = poolHandle;
    if (!pool)
        return;
    TacheTraceActivee = 0;
    StopRefresh = 0;
    // The running pass may wait for the user-interface thread (auto-range): keep handling
    // events until it has returned, so nothing is drawn into a discarded window and neither
    // side waits for the other.
    plat::WaitPumping([pool] { return !cvi::CmtThreadPoolBusy(pool); });
    cvi::CmtDiscardThreadPool(pool);
    poolHandle = 0;
}

} // namespace

void FermerAffichageTrace(int mode)
{
    const TraceEnvironment& env = g_environment;
    if (!env.link || !env.windows || (!env.link->CnxHttp && !env.link->DialUSB)) {
        // The link went first: the windows and the link lock stay as they are, but a task
        // still running would go on with a closed session, so it is stopped.
        StopTask();
        return;
    }
    StopTask();
    ITraceWindows& w = *env.windows;
    if (mode == 0 || mode == 16) {
        if (w.PanelOpen(kWinTrace)) {
            StoreAndDiscard(kWinTrace);
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            DataTrace.ScrollBarZoom = 0;
        }
        if (w.AfficheTraceXY())
            w.ClosePanelTraceXY();
        if (w.AfficheTraceFFT()) {
            w.SetCtrlVal(kWinScopeControls, kCtrlFftSwitch, 0);
            w.ClosePanelTraceFFT();
            w.SetPanelHeight(kWinMain, kMainHeightWithoutFft);
            w.SetCtrlVisible(kWinScopeControls, kCtrlFftHidden, false);
        }
        if (w.MesuresAutoAffichees())
            w.ClosePanelMeas();
    } else if (mode == 1) {
        StoreAndDiscard(kWinTraceR);
        if (w.MesuresAutoAffichees())
            w.ClosePanelMeas();
    } else if (mode == 2) {
        StoreAndDiscard(kWinTraceA);
    }
    ReleaseDialCom();
}

PanelRect ChainedTraceWindows::PanelGeometry(int panel)
{
    const int p = OwnPanel(panel);
    if (!p)
        return m_others.PanelGeometry(panel);
    PanelRect r;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, r.top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, r.left);
    cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, r.height);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, r.width);
    return r;
}

void ChainedTraceWindows::SetCtrlVal(int panel, int control, int value)
{
    if (const int p = OwnPanel(panel))
        cvi::SetCtrlVal(p, control, value);
    else
        m_others.SetCtrlVal(panel, control, value);
}

int ChainedTraceWindows::GetCtrlVal(int panel, int control)
{
    int v = 0;
    if (const int p = OwnPanel(panel))
        cvi::GetCtrlVal(p, control, v);
    else
        v = m_others.GetCtrlVal(panel, control);
    return v;
}

void ChainedTraceWindows::SetCtrlText(int panel, int control, const std::string& text)
{
    if (const int p = OwnPanel(panel))
        cvi::SetCtrlVal(p, control, text);
    else
        m_others.SetCtrlText(panel, control, text);
}

void ChainedTraceWindows::SetCtrlVisible(int panel, int control, bool visible)
{
    if (const int p = OwnPanel(panel))
        cvi::SetCtrlAttribute(p, control, cvi::ATTR_VISIBLE, visible ? 1 : 0);
    else
        m_others.SetCtrlVisible(panel, control, visible);
}

} // namespace ostrana
