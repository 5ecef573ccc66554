// The recorder refresh task. Each pass fetches one recorder frame; a good one is applied to
// DataTrace, Pt, ListeDefauts and the set-up database, its envelopes drawn on the recorder
// graph, all under TraceModelMutex(). DialCom is taken with the model unlocked, and the
// model is locked again inside it, never the other way round.
#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue_textes.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/refresh_recovery.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"

#include <ctime>
#include <memory>
#include <mutex>

namespace ostrana {

RecorderTaskTiming g_recorderTiming;
int g_mesuresVues = 1;

std::function<std::uint32_t()> g_horlogePC = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::uint32_t seconds = 0;
    ConversionDate01011970(seconds, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec);
    return seconds;
};

namespace {

inline constexpr std::uint32_t kLow20Bits = 0xFFFFF;
inline constexpr int kZoneTop = 393216;
inline constexpr int kZoneBottom = 655360;
inline constexpr int kZoneStep = 50;   // plot points of one fault in the ten-fault view
inline constexpr int kFaultRecord = 500;
inline constexpr float kTenFaults = 10.0f;
inline constexpr int kRunText = 7;     // itemTracePhaseTrig: "RUN"
inline constexpr int kStopText = 0;    // "STOP"

// Written only by the refresh thread (and cleared by the window's opening, with no task
// running), read by tests.
int g_envelopes[4] = {};

// The x table: 0, 2 .. 498, then 498 .. 2, 0.
struct XTable {
    std::int32_t x[kPlotPoints];
    XTable()
    {
        for (int j = 0; j < kPlotPoints / 2; ++j) {
            x[j] = 2 * j;
            x[kPlotPoints - 1 - j] = 2 * j;
        }
    }
};
const XTable kX;

int Fen(int number)
{
    const int* fen = GetTraceREnvironment().FenPrinc;
    return fen ? fen[number] : 0;
}

// Runs fn holding DialCom and the model lock, the model unlocked while DialCom is awaited.
// False when the task was stopped meanwhile (fn not run).
template <class F>
bool WithDialCom(std::unique_lock<std::mutex>& model, F fn)
{
    model.unlock();
    const bool taken = TakeDialComForRefresh(TacheTraceActivee, g_recorderTiming.dialPoll);
    model.lock();
    if (!taken)
        return false;
    fn();
    model.unlock();
    ReleaseDialCom();
    model.lock();
    return true;
}

void SetText(int panel, int control, const std::string& text)
{
    if (panel > 0)
        cvi::SetCtrlVal(panel, control, text);
}

void SetVisible(int panel, int control, bool visible)
{
    if (panel > 0)
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, visible ? 1 : 0);
}

} // namespace

int PremierDefautZone(int count)
{
    if (count >= kMaxDefauts)
        return 91;
    return count < 6 ? 1 : 5 * (count / 5) - 4;
}

std::int32_t PointVideRecorder(int pos)
{
    // The product fits 32 bits for every 16-bit position; the division truncates toward 0.
    return 1048576 - ((pos * 261632) / 176 + 524032);
}

int EnvelopePlot(int channel) { return channel >= 0 && channel < 4 ? g_envelopes[channel] : 0; }
void ClearEnvelopePlots()
{
    for (int& h : g_envelopes)
        h = 0;
}

void ProcessRecorderFrame(RecorderPassState& t)
{
    const TraceEnvironment& env = GetTraceEnvironment();
    TraceRParts& parts = GetTraceRParts();
    InstrumentLink& link = *env.link;
    const TrameCourbe& f = t.frame;
    const int window = Fen(kPanelTraceR);
    const int runStop = f.Recorder[4];
    const int count = f.NbTemps;
    const int capture = Recorder_Default_Capture;
    bool rebuildList = false;

    std::unique_lock<std::mutex> model(TraceModelMutex());
    DataTraceRecord& d = DataTrace;
    d.NbDefauts = std::uint16_t(count);

    // 1. Run state.
    if (runStop != d.EtatRunStop) {
        data[ArretAcquisition] = std::int16_t(runStop);
        d.EtatRunStop = runStop;
        StopRefresh = runStop == 1 ? 1 : 0;
        SetText(window, kTraceRPhase, itemTracePhaseTrig[runStop == 1 ? kStopText : kRunText][EnvironmentLanguage()]);
        t.justStopped = StopRefresh != 0;
        if (runStop == 1) {
            rebuildList = true;
        } else {
            t.downloadPending = false;
            d.NbFichiersRec = 0;
            SetText(window, kTraceRNbFichiers, cvi::FmtString("%d", 0));
        }
    }
    // 2. Markers.
    bool markers = false;
    if (f.MasqueTrame != d.MasqueVoies) {
        markers = true;
        d.MasqueVoies = f.MasqueTrame;
    }
    bool moved = false;
    for (int ch = 0; ch < 4; ++ch)
        moved = moved || f.Recorder[ch] != d.PosVoie[ch];
    if (moved) {
        for (int ch = 0; ch < 4; ++ch)
            d.PosVoie[ch] = std::int16_t(f.Recorder[ch]);
        markers = true;
    }
    if (markers)
        parts.AfficheRepereR();
    // 3-4. Channels and their samples: big-endian words to their low 20 bits, a point
    // without a sample at the channel's empty-point level.
    const bool curves = (f.ContenuTrame & 1) != 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int bit = int((f.MasqueTrame >> ch) & 1u);
        if (bit != d.VoieActive[ch]) {
            d.VoieActive[ch] = d.VoieActive[ch] ? 0 : 1;
            SetVisible(window, kTraceRMarker1 + ch, d.VoieActive[ch] != 0);
        }
        if (bit && curves && f.block[ch] >= 0) {
            const std::int32_t empty = PointVideRecorder(d.PosVoie[ch]);
            const std::uint8_t* block = t.buffer + f.block[ch];
            for (int i = 0; i < f.NbPointsTrame && i < kPlotPoints; ++i) {
                const std::int32_t v = std::int32_t(WordAt(block + 4 * i) & kLow20Bits);
                Pt[ch][i] = v == 0 ? empty : v;
            }
            d.VoieActive[ch] = 1;
        }
    }
    // 5. Fault times and the first zone label.
    if (f.faults >= 0 && (runStop != 1 || t.justStopped)) {
        for (int i = 0; i < count; ++i)
            ListeDefauts[i] = WordAt(t.buffer + f.faults + 4 * i);
        if (capture == 1 || capture == 2) {
            if (count == 99)
                t.downloadPending = true;
            const int first = PremierDefautZone(count);
            if (DemarrageAppli && runStop == 1)
                WithDialCom(model, [&] { ZoomH(link.session, kFaultRecord * (first - 1), kTenFaults); });
            for (int i = 0; i < kTraceRFaultLabels; ++i)
                SetText(window, kTraceRFaultLabel1 + i, cvi::FmtString("%d", first + i));
        }
    }
    // 6. The fault list, once the instrument has stopped, and while it runs in a fault-capture
    // mode as each new fault comes (in the ten-fault view: a fault the person chose stays chosen).
    const bool newFaults = runStop != 1 && (capture == 1 || capture == 2) && f.faults >= 0 && count != t.listedFaults &&
                           ZoomDefaut == 0;
    if ((rebuildList || newFaults) && data[CaptureDefauts] != 0) {
        t.listedFaults = count;
        WithDialCom(model, [&] { parts.MAJListeDefaut(window); });
    }
    // 7. Measurements (the hand-over may send the reference channel).
    if (f.measures >= 0) {
        g_mesuresVues = 1;
        WithDialCom(model, [&] { env.windows->LectureMesuresAutomatiques(t.buffer + f.measures); });
    } else if (g_mesuresVues) {
        WithDialCom(model, [&] { env.windows->LectureMesuresAutomatiques(nullptr); });
        g_mesuresVues = 0;
    }
    // 8. Cursors.
    if (t.justStopped || (d.Curseur1 != 0 && data[CurseursLibres] == 0))
        parts.ValeurCurseursR();
    // 9. Envelopes, the channel drawn last changing from pass to pass.
    if (window > 0) {
        static std::int32_t e[4][kPlotPoints];
        for (int ch = 0; ch < 4; ++ch)
            if (d.VoieActive[ch])
                for (int j = 0; j < kPlotPoints / 2; ++j) {
                    e[ch][j] = Pt[ch][2 * j];
                    e[ch][kPlotPoints - 1 - j] = Pt[ch][2 * j + 1];
                }
        // The graph changes as a whole: a painter never sees an envelope between its
        // deletion and its new plot.
        std::lock_guard<std::recursive_mutex> whole(cvi::GraphMutex());
        for (int k = 0; k < 4; ++k) {
            const int ch = (t.rotation + k) % 4;
            const bool had = g_envelopes[ch] != 0;
            if (had)
                cvi::DeleteGraphPlot(window, kTraceRGraph, g_envelopes[ch], cvi::VAL_DELAYED_DRAW);
            if (d.VoieActive[ch]) {
                const int h = cvi::PlotPolygon(window, kTraceRGraph, kX.x, e[ch], kPlotPoints, cvi::VAL_INTEGER,
                                               cvi::VAL_INTEGER, CouleurTrace[ch], CouleurTrace[ch]);
                g_envelopes[ch] = h > 0 ? h : 0;
            } else if (had) {
                cvi::RefreshGraph(window, kTraceRGraph);
                g_envelopes[ch] = 0;
            }
        }
        t.rotation = (t.rotation + 1) % 4;
        // 10. The separators of the ten fault zones.
        if ((capture == 1 || capture == 2) && ZoomDefaut == 0) {
            for (int i = 1; i < kZoneLines; ++i)
                if (t.zoneLines[i] == 0) {
                    const int h = cvi::PlotLine(window, kTraceRGraph, kZoneStep * i, kZoneBottom, kZoneStep * i,
                                                kZoneTop, 0);
                    t.zoneLines[i] = h > 0 ? h : 0;
                }
            SetVisible(window, kTraceRTrigPos, false);
        } else {
            SetVisible(window, kTraceRTrigPos, true);
            for (int i = 1; i < kZoneLines; ++i)
                if (t.zoneLines[i] != 0) {
                    cvi::DeleteGraphPlot(window, kTraceRGraph, t.zoneLines[i], cvi::VAL_IMMEDIATE_DRAW);
                    t.zoneLines[i] = 0;
                }
        }
    }
    // 11. While stopped, a slower pace.
    if (StopRefresh) {
        model.unlock();
        cvi::Delay(g_recorderTiming.stopped);
        model.lock();
    }
    // 12. "Capture in files": the records the instrument wrote, once its count began again
    // or it stopped.
    if (capture == 2 && t.downloadPending && (count == 1 || t.justStopped)) {
        t.downloadPending = false;
        WithDialCom(model, [&] {
            int n = kRecorderDownloadNames;
            model.unlock();
            ListeFichierScope(link.session, n, t.names);
            if (n > 0)
                RapatriementFichiers(n, t.names);
            model.lock();
            if (n > 0)
                d.NbFichiersRec = std::uint16_t(d.NbFichiersRec + n);
        });
        SetText(window, kTraceRNbFichiers, cvi::FmtString("%d", int(d.NbFichiersRec)));
    }
    // 13.
    t.justStopped = false;
    DemarrageAppli = 0;
    // 14. The end of the delayed start.
    if (data[DepartDiffere] != 0 && g_horlogePC() > data[HeureDepartDiffere]) {
        data[DepartDiffere] = 0;
        const int panel = Fen(kPanelRecorderControls);
        if (panel > 0 && cvi::PanelExists(panel))
            SetVisible(panel, kRecorderDelayedStart, false);
    }
}

int TacheRefreshTraceR()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    InstrumentLink& link = *env.link;
    auto task = std::make_unique<RecorderPassState>();
    RecorderPassState& t = *task;
    for (;;) {
        cvi::Delay(g_recorderTiming.pass);
        bool good = false;
        if (link.DialUSB) {
            const bool below2 = FirmwareBelow2();
            if (TakeDialComForRefresh(TacheTraceActivee, g_recorderTiming.dialPoll)) {
                if (t.failures != 0 && TacheTraceActivee)
                    RecoverCommandLink(kWinTraceR, t.drain, RecoveryOf(g_recorderTiming));
                t.failures = 0;
                VisaCurveIo io(link.session);
                good = ReadFrameCommand(io, DataTrace.RequeteCourbe, FrameKind::Recorder, below2, t.buffer,
                                        t.frame) == FrameStatus::Good;
                if (!good)
                    ++t.failures;
                ReleaseDialCom();
            }
        } else if (link.CnxHttp) {
            if (t.failures != 0) {
                t.failures = 0;
                RecoverNetworkLink(kWinTraceR, t.drain, RecoveryOf(g_recorderTiming));
            }
            VisaCurveIo io(link.HTTP_session);
            const FrameStatus status =
                ReadFrameNetwork(io, DataTrace.RequeteCourbe, FrameKind::Recorder, t.buffer, t.frame);
            // A frame of another kind is dropped without counting as a failure.
            good = status == FrameStatus::Good;
            if (status == FrameStatus::Refused)
                ++t.failures;
        }
        if (TacheTraceActivee == 1 && t.failures == 0 && good)
            ProcessRecorderFrame(t);
        if (!TacheTraceActivee)
            return 0;
    }
}

} // namespace ostrana
