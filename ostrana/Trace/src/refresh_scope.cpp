// The scope refresh task. Each pass fetches one curve frame, applies its header to
// DataTrace and the set-up database, turns its blocks into plot points and has the windows
// update their models, all under TraceModelMutex(); it never holds that lock while it waits
// for DialCom or for the user-interface thread.
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/refresh_recovery.h"
#include "ostrana/refresh_scope_state.h"
#include "ostrana/dialcom.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_time.h"
#include "platform/ui_call.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace ostrana {

ScopeTaskTiming g_scopeTiming;

namespace {

inline constexpr std::uint32_t kSampleMask = 0xFFFFF;
inline constexpr std::uint32_t kEnvelopeBottom = 654908;  // 0x9FE3C
inline constexpr std::uint32_t kEnvelopeTop = 394178;     // 0x603C2
inline constexpr int kFrozenCycle = 100;

// Kept from one run of the task to the next.
int g_frozenPasses = 0;

using ScopeTask = ScopePassState;

// Waits seconds in short steps; false as soon as the task is stopped.
bool WaitWhileActive(double seconds)
{
    const double step = g_scopeTiming.stopPoll > 0 ? g_scopeTiming.stopPoll : seconds;
    for (double waited = 0; waited < seconds; waited += step) {
        if (!TacheTraceActivee)
            return false;
        cvi::Delay(std::min(step, seconds - waited));
    }
    return TacheTraceActivee != 0;
}

// Command link: under DialCom, after a failed pass.
void RecoverCommand(ScopeTask& t) { RecoverCommandLink(kWinTrace, t.drain, RecoveryOf(g_scopeTiming)); }

// Network link: the command session is drained under DialCom and the curve session reopened.
void RecoverNetwork(ScopeTask& t) { RecoverNetworkLink(kWinTrace, t.drain, RecoveryOf(g_scopeTiming)); }

// Turns a block of big-endian words into samples and fills its gaps.
void ConvertBlock(const std::uint8_t* block, std::int32_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = std::int32_t(WordAt(block + 4 * i) & kSampleMask);
    if (out[0] == 0) {
        for (int i = 1; i < count; ++i)
            if (out[i] != 0) {
                out[0] = out[i];
                break;
            }
    }
    for (int i = 1; i < count; ++i)
        if (out[i] == 0)
            out[i] = out[i - 1];
}

// 2500 words to 500 plot points: min/max pairs of ten words, or every fifth word.
void ReduceFft(int ch)
{
    if (data[MinMax] == 1) {
        for (int k = 0; k < kPlotPoints / 2; ++k) {
            std::uint32_t lo = kEnvelopeBottom, hi = kEnvelopeTop;
            for (int i = 10 * k; i < 10 * k + 10; ++i) {
                const std::uint32_t v = std::uint32_t(PtLectFFT[ch][i]);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            Pt[ch][2 * k] = std::int32_t(lo);
            Pt[ch][2 * k + 1] = std::int32_t(hi);
        }
    } else {
        for (int j = 0; j < kPlotPoints; ++j)
            Pt[ch][j] = PtLectFFT[ch][5 * j];
    }
}

// Vertical auto-range over the four channels: one V/div step where a trace is clipped or
// would fit one range lower. The change goes through the scope control panel on the
// user-interface thread; the waits after it end at a stop.
void AutoRange()
{
    ITraceWindows& w = *GetTraceEnvironment().windows;
    bool math = false;
    for (int c = 0; c < 4; ++c)
        math = math || data[MathActive[c]] != 0;
    const double pause = math ? g_scopeTiming.autoRangeMath : g_scopeTiming.autoRange;
    for (int c = 0; c < 4 && TacheTraceActivee; ++c) {
        if (data[VoieActive[c]] == 0 || data[MathActive[c]] != 0)
            continue;
        std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
        {
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            for (int i = 0; i < kPlotPoints; ++i) {
                lo = std::min(lo, std::uint32_t(Pt[c][i]));
                hi = std::max(hi, std::uint32_t(Pt[c][i]));
            }
        }
        const double centre = 524288 - (int(data[Decadrage[c]]) * 32768) / 22;
        const int r = data[Sensibilite[c]];
        int step = 0;
        if (r != 14 && (lo < 393728 || hi > 654848)) {
            step = 1;
        } else if (r > 1 && r < 15) {
            const double g = SensRange[r] / SensRange[r - 1] + 0.1;
            if (centre - g * (centre - lo) > 393216.0 && centre + g * (hi - centre) < 654848.0)
                step = -1;
        }
        if (step == 0 || r + step < 0 || r + step > 14)
            continue;
        const int control = kCtrlVdivFirst + c;
        plat::UiCall::Send([&] {
            // Skipped once a stop has begun: the stopping side may hold DialCom.
            if (!TacheTraceActivee)
                return;
            w.SetCtrlVal(kWinScopeControls, control, r + step);
            w.ControleScope(kWinScopeControls, control, kEventCommit);
        });
        if (!WaitWhileActive(pause))
            return;
    }
}

} // namespace

// Steps 5 to 16 of a pass on a good scope frame.
void ProcessScopeFrame(ScopeTask& t, bool network)
{
    ITraceWindows& w = *GetTraceEnvironment().windows;
    const TrameCourbe& f = t.frame;
    std::unique_lock<std::mutex> lock(TraceModelMutex());
    DataTraceRecord& d = DataTrace;

    unsigned phase = unsigned(f.State()) & 0x0F;
    const bool second = (f.State() & 0x10) != 0;
    if (f.RunStop() != d.EtatRunStop) {
        data[ArretAcquisition] = std::int16_t(f.RunStop());
        d.EtatRunStop = f.RunStop();
        StopRefresh = f.RunStop() == 1 ? 1 : 0;
        t.runStopChanged = true;
        d.EtatAcquisition = 0xFFFFFFFFu;
    }
    if (f.RunStop() == 1)
        phase = 0;
    w.SetCtrlVal(kWinScopeControls, kCtrlAcqIndicator, second || phase > 4 ? 1 : 0);
    if (phase != d.EtatAcquisition) {
        if (phase > 7)
            phase = 8;
        const char* text = itemTracePhaseTrig[phase][EnvironmentLanguage()];
        w.SetCtrlText(kWinTrace, kCtrlPhaseText, text);
        if (w.AfficheTraceFFT())
            w.SetCtrlText(kWinTraceFFT, kCtrlFftPhaseText, text);
        d.EtatAcquisition = phase;
    }
    if (f.MasqueTrame != d.MasqueVoies) {
        t.markersChanged = true;
        d.MasqueVoies = f.MasqueTrame;
    }
    if (f.Source() != d.SourceTrig)
        newPos = 1;
    d.SourceTrig = f.Source();
    // Sources 4 and above share the CH4 slot; so does a negative one.
    const int slot = f.Source() < 0 || f.Source() > 3 ? 3 : f.Source();
    const double delay = f.Delay() / 5000.0;
    if (f.Level() != d.NiveauTrig[slot] || delay != d.RetardTrig) {
        d.NiveauTrig[slot] = f.Level();
        d.RetardTrig = delay;
        newPos = 1;
    }
    bool moved = false;
    for (int ch = 0; ch < 4; ++ch)
        moved = moved || f.Position(ch) != d.PosVoie[ch];
    if (moved) {
        for (int ch = 0; ch < 4; ++ch)
            d.PosVoie[ch] = std::int16_t(f.Position(ch));
        newPos = 1;
        t.markersChanged = true;
    }
    if (newPos || ChangeTrig) {
        newPos = 0;
        ChangeTrig = 0;
        w.PositionTrigger();
    }
    if (t.markersChanged) {
        t.markersChanged = false;
        w.AfficheRepere();
        w.AfficheRepereXY();
        if (w.AfficheTraceFFT())
            w.AfficheRepereFFT();
        w.ValeurCurseurs();
        if (w.AfficheTraceXY())
            w.ValeurCurseursXY();
    }
    const bool curves = (f.ContenuTrame & 1) != 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int bit = (f.MasqueTrame >> ch) & 1;
        if (bit != d.VoieActive[ch]) {
            d.VoieActive[ch] = bit;
            w.SetCtrlVisible(kWinTrace, kCtrlMarkerFirst + ch, bit != 0);
        }
        if (bit && curves && f.ModeTrame == 0 && f.block[ch] >= 0) {
            if (f.NbPointsTrame == kPlotPoints) {
                ConvertBlock(t.buffer + f.block[ch], Pt[ch], kPlotPoints);
            } else if (f.NbPointsTrame == kFftSamples) {
                ConvertBlock(t.buffer + f.block[ch], PtLectFFT[ch], kFftSamples);
                ReduceFft(ch);
            }
            d.VoieActive[ch] = 1;
        }
    }
    if (f.measures >= 0) {
        // The hand-over may send the reference channel on `session`: DialCom is taken
        // here, once, and never while the model is locked.
        lock.unlock();
        if (TakeDialComForRefresh(TacheTraceActivee, g_scopeTiming.dialPoll)) {
            {
                std::lock_guard<std::mutex> relock(TraceModelMutex());
                w.LectureMesuresAutomatiques(t.buffer + f.measures);
            }
            ReleaseDialCom();
        }
        lock.lock();
    }
    if (curves && f.ModeTrame == 16 && f.image >= 0) {
        std::memcpy(Ptz, t.buffer + f.image, kImageBytes);
        if (Ptz[0] == 0)
            std::memset(Ptz, 16, kImageBytes);
    }
    if ((d.Curseur1 != 0 && data[CurseursLibres] == 0) || t.runStopChanged)
        w.ValeurCurseurs();
    t.runStopChanged = false;
    w.AffichageReference();
    if (!network || g_frozenPasses <= 1)
        w.TraceCourbes(f.ModeTrame, t.previousMode, f.NbPointsTrame);
    lock.unlock();
    if (AutoRangeV && phase > 4)
        AutoRange();
    t.previousMode = f.ModeTrame;
}

int FrozenPassCounter() { return g_frozenPasses; }
void SetFrozenPassCounter(int value) { g_frozenPasses = value; }

int TacheRefreshTrace()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    InstrumentLink& link = *env.link;
    auto task = std::make_unique<ScopeTask>();
    ScopeTask& t = *task;
    for (;;) {
        cvi::Delay(g_scopeTiming.pass);
        const bool network = !link.DialUSB && link.CnxHttp;
        bool good = false;
        if (!network) {
            const bool below2 = FirmwareBelow2();
            if (below2)
                cvi::Delay(g_scopeTiming.slowLink);
            if (TakeDialComForRefresh(TacheTraceActivee, g_scopeTiming.dialPoll)) {
                if (t.failures != 0 && TacheTraceActivee)
                    RecoverCommand(t);
                t.failures = 0;
                VisaCurveIo io(link.session);
                good = ReadFrameCommand(io, DataTrace.RequeteCourbe, FrameKind::Scope, below2, t.buffer, t.frame) ==
                       FrameStatus::Good;
                if (!good)
                    ++t.failures;
                ReleaseDialCom();
            }
        } else {
            if (t.failures != 0)
                RecoverNetwork(t);
            t.failures = 0;
            if (g_frozenPasses > 1 && !StopRefresh)
                g_frozenPasses = 0;
            if (StopRefresh)
                g_frozenPasses = (g_frozenPasses + 1) % kFrozenCycle;
            VisaCurveIo io(link.HTTP_session);
            good = ReadFrameNetwork(io, DataTrace.RequeteCourbe, FrameKind::Scope, t.buffer, t.frame) ==
                   FrameStatus::Good;
            if (!good)
                ++t.failures;
        }
        if (TacheTraceActivee == 1 && t.failures == 0 && good)
            ProcessScopeFrame(t, network);
        if (!TacheTraceActivee)
            return 0;
    }
}

} // namespace ostrana
