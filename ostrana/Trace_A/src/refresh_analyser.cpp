// The analyser refresh task: one analyser frame per pass, its 24 texts into the table, the
// reference caption and the bars of every channel that is on; nothing of a failed or
// foreign frame reaches the window.
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/refresh_recovery.h"
#include "ostrana/trace_a.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_graph_bars.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace ostrana {

AnalyserTaskTiming g_analyserTiming;

namespace {

// Head-room above the highest bar.
inline constexpr double kBarHeadroom = 1.1;

// The bars of one channel on its graph (TraceModelMutex held).
void DrawBars(int panel, int ch, int count)
{
    const int g = kTraceAGraphs[ch];
    // The graph changes as a whole: a painter never sees it between deletion and plot.
    std::lock_guard<std::recursive_mutex> whole(cvi::GraphMutex());
    if (!DataTrace.VoieActive[ch] || count <= 0) {
        cvi::DeleteGraphPlot(panel, g, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
        return;
    }
    cvi::DeleteGraphPlot(panel, g, cvi::VAL_ALL_OBJECTS, cvi::VAL_DELAYED_DRAW);
    std::uint32_t top = 0;
    for (int i = 0; i < count; ++i)
        top = std::max(top, std::uint32_t(Pt[ch][i]));
    cvi::SetAxisRange(panel, g, cvi::VAL_XAXIS, -0.5, count - 0.5);
    cvi::SetAxisRange(panel, g, cvi::VAL_YAXIS, 0, top > 0 ? top * kBarHeadroom : 1.0);
    cvi::PlotYBars(panel, g, Pt[ch], count, cvi::VAL_UNSIGNED_INTEGER, CouleurTrace[ch]);
}

} // namespace

void ProcessAnalyserFrame(AnalyserPassState& t)
{
    const TrameCourbe& f = t.frame;
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    DataTraceRecord& d = DataTrace;
    d.MasqueVoies = f.MasqueTrame;
    const int p = PanelTraceA();
    if (!p)
        return;
    for (int c = 0; c < 6; ++c)
        for (int ch = 0; ch < 4; ++ch)
            cvi::SetCtrlVal(p, kTraceACells[c][ch], TexteAffiche(f.Textes[4 * c + ch]));
    const std::string reference = ReferenceHarmonique(f.Reference);
    if (!reference.empty())
        cvi::SetCtrlVal(p, kTraceARefCaption, reference);
    if (f.ContenuTrame & 1) {
        // The frame's count fits Pt (the decoder refuses more than 500 bars).
        const int count = std::clamp(f.NbPointsTrame, 0, kPlotPoints);
        for (int ch = 0; ch < 4; ++ch) {
            d.VoieActive[ch] = int((f.MasqueTrame >> ch) & 1);
            if (!d.VoieActive[ch] || f.block[ch] < 0)
                continue;
            const std::uint8_t* block = t.buffer + f.block[ch];
            for (int i = 0; i < count; ++i)
                Pt[ch][i] = std::int32_t(WordAt(block + 4 * i));
        }
        t.bars = count;
    }
    for (int ch = 0; ch < 4; ++ch)
        DrawBars(p, ch, t.bars);
}

int TacheRefreshTraceA()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    InstrumentLink& link = *env.link;
    auto task = std::make_unique<AnalyserPassState>();
    AnalyserPassState& t = *task;
    for (;;) {
        cvi::Delay(g_analyserTiming.pass);
        const bool network = !link.DialUSB && link.CnxHttp;
        FrameStatus status = FrameStatus::Refused;
        bool exchanged = false;
        if (!network) {
            if (TakeDialComForRefresh(TacheTraceActivee, g_analyserTiming.dialPoll)) {
                if (t.failures != 0 && TacheTraceActivee)
                    RecoverCommandLink(kWinTraceA, t.drain, RecoveryOf(g_analyserTiming));
                t.failures = 0;
                VisaCurveIo io(link.session);
                status = ReadFrameCommand(io, DataTrace.RequeteCourbe, FrameKind::Analyser, FirmwareBelow2(), t.buffer,
                                          t.frame);
                exchanged = true;
                ReleaseDialCom();
            }
        } else {
            // The recovery also reopens the curve session: a dropped connection comes back.
            if (t.failures != 0)
                RecoverNetworkLink(kWinTraceA, t.drain, RecoveryOf(g_analyserTiming));
            t.failures = 0;
            VisaCurveIo io(link.HTTP_session);
            status = ReadFrameNetwork(io, DataTrace.RequeteCourbe, FrameKind::Analyser, t.buffer, t.frame);
            exchanged = true;
        }
        // A frame of another mode is read and ignored; it is no failure.
        if (exchanged && status == FrameStatus::Refused)
            ++t.failures;
        if (TacheTraceActivee == 1 && t.failures == 0 && status == FrameStatus::Good && t.frame.ModeTrame == 2)
            ProcessAnalyserFrame(t);
        if (!TacheTraceActivee)
            return 0;
    }
}

} // namespace ostrana
