// The recorder window (panel 35) and the recorder mode's live display: the shared recorder
// state (fault times, capture kind, fault view), the window's controls by number, its
// opening, layout and refresh, and the recorder refresh task `TacheRefreshTraceR`.
//
// The window's markers, cursor read-outs and fault list are other modules; the window and
// the task reach them through TraceRParts(), whose members do nothing until those modules
// fill them.
//
// Threads: the refresh task runs on the display's pool thread. Every call it makes into
// TraceRParts() or into the panel model is made while it holds TraceModelMutex(); such a
// call writes panel models only (never a widget) and waits neither for DialCom nor for the
// user-interface thread. Calls marked "DialCom held" are made by the task with the link lock
// taken around them: they may use `session` but must not take DialCom themselves.
#pragma once
#include "ostrana/trace.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// --- panel 35 ------------------------------------------------------------------------------
inline constexpr int kPanelTraceR = 35;
enum TraceRControl {
    kTraceRPhase = 21,          // run state text ("RUN" / "STOP")
    kTraceRTrigPos = 42,        // trigger-position mark, two divisions from the plot's left
    kTraceRMarker1 = 55,        // channel markers CH1-CH4: 55-58
    kTraceRFaultLabel1 = 59,    // the ten fault-number labels: 59-68
    kTraceRFaultHeader = 69,    // the fault list's column header
    kTraceRFaultList = 70,      // the fault list
    kTraceRFaultUp = 71,        // its step buttons
    kTraceRFaultDown = 72,
    kTraceRNbFichiers = 77,     // number of recorded files
    kTraceRNbFichiersLabel = 78,
    kTraceRInfo1 = 79,          // channel-information texts CH1-CH4: 79-82
    kTraceRGraph = 83,          // the recording, 500 plot points wide
};
inline constexpr int kTraceRFaultLabels = 10;
// The fault labels' width, and the single-fault view's one remaining label.
inline constexpr int kTraceRFaultLabelWidth = 39;
inline constexpr int kTraceRSingleFaultLabel = 63;
// The recorder panel's (panel 6) delayed-start control, hidden once its time has passed.
inline constexpr int kRecorderDelayedStart = 61;
inline constexpr int kPanelRecorderControls = 6;

// --- shared recorder state -------------------------------------------------------------------
inline constexpr int kMaxDefauts = 100;
// Fault times of the current recording, seconds since 1970, host order; DataTrace.NbDefauts
// entries are meaningful. Written by the refresh task under TraceModelMutex().
extern std::uint32_t ListeDefauts[kMaxDefauts];
// The fault-capture kind in force: 0 plain recording, 1 fault capture, 2 fault capture into
// files (the set-up's, or that of a recalled recording).
extern std::atomic<int> Recorder_Default_Capture;
// The single-fault view is shown (ZoomDefaut non-zero) with fault CurrentDefault; the fault
// list sets both, the recorder menus clear ZoomDefaut.
extern int ZoomDefaut, CurrentDefault;
// Min/max cursors: reference channel and the windows' flags.
extern int RefCursMinMax, AffichCursMinMax, AffichZCursMinMax;
// The first pass after the program's start (cleared by the refresh task's first good pass).
extern std::atomic<int> DemarrageAppli;

// Sets the 100 fault times to 0.
void ResetDefauts();

// --- what other modules provide ----------------------------------------------------------------
struct TraceRParts {
    // Markers: the channel and threshold markers of panel 35 (refresh thread, or UI).
    std::function<void()> AfficheRepereR;
    // Cursor read-outs: recompute the read-out column (refresh thread, or UI).
    std::function<void()> ValeurCurseursR;
    // Show or hide the cursors and their column, then place the markers (UI thread).
    std::function<void()> AffichageCurseursR;
    // Fault list: rebuild it from ListeDefauts/NbDefauts for the window `panel` (refresh
    // thread with DialCom held, or the File menu holding DialCom); clear the list and the
    // instrument's fault record (UI thread, DialCom held by the caller).
    std::function<void(int panel)> MAJListeDefaut;
    std::function<void()> EffacerDefauts;
    // Closing the window is leaving the program: the shared exit dialog.
    std::function<void(int panel)> SortirPanelCallback;
    // The recorder panel's information text of a channel (`GetInfosVoie`).
    std::function<std::string(int channel)> InfosVoie;
    // The window is maximised (its view knows); the Display menu's channel-information item.
    std::function<bool(int panel)> Maximised;
    std::function<void()> BasculerInfosVoies;
    // A five-language text by table name in the current language (empty: English).
    std::function<std::string(const char* table)> Texte;
};
TraceRParts& GetTraceRParts();
// Every member back to its do-nothing stand-in.
void ResetTraceRParts();

// What the window reads of the program.
// (The window's saved place is the trace environment's FenetreTrace, that of the trace
// window of the current mode.)
struct TraceREnvironment {
    int* FenPrinc = nullptr;                  // 50 panel handles by number
    const std::int32_t* InfosVoies = nullptr; // channel information shown
    const int* Appareil2Voies = nullptr;
    const char* NomFichierScope = nullptr;    // the window's title
};
void SetTraceREnvironment(const TraceREnvironment& environment);
const TraceREnvironment& GetTraceREnvironment();

// --- the window ----------------------------------------------------------------------------------
// Registers panel 35's builder and its callbacks ("AjustTraceR", "ReglageR"). Idempotent.
void RegisterPanelTraceR();
// Opens the window at its saved place and lays it out; 0.
int CreatePanelTraceR();
// The window's panel callback: Ctrl+C, close, resize.
int AjustTraceR(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The graph's callback: the end of a cursor drag recomputes the read-outs.
int ReglageR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Grid, cursors and file count; nothing while no refresh task runs.
int MajPanelTraceR();
// Title and texts of the window in the current language.
void ChangeLanguePanelTraceR(int panel);

// The layout for a window of width W, height H and GaucheGraphe L (what the resize does).
struct TraceRLayout {
    int HauteurGraphe = 0, LargeurGraphe = 0;
    int graphLeft = 0, graphWidth = 0, graphHeight = 0;
    int phaseLeft = 0, phaseTop = 0;
    int trigPosLeft = 0;
    bool trigPosVisible = true;
    bool faultLabelsVisible = false;
    int faultLabelLeft[kTraceRFaultLabels] = {};
    int faultLabelTop = 0;
};
TraceRLayout LayoutTraceR(int W, int H, int L, int capture, int zoomDefaut);

// --- the refresh task -------------------------------------------------------------------------
struct RecorderTaskTiming {
    double pass = 0.200;           // wait at the start of every pass
    double stopped = 0.500;        // more while the instrument is stopped
    double dialPoll = 0.020;       // poll of DialCom
    double recoverCommand = 1.0;   // after draining the command link
    double recoverNetwork = 2.0;   // before draining on a network link
};
extern RecorderTaskTiming g_recorderTiming;

// The recorder refresh task (mode 1), run on the pool thread; returns 0 once
// TacheTraceActivee is found cleared.
int TacheRefreshTraceR();

// The first fault-zone label for a fault count (1 below 6, then steps of five, 91 at 100).
int PremierDefautZone(int count);
// The empty-point value of a channel at vertical position pos (1/22 division).
std::int32_t PointVideRecorder(int pos);

// The PC's clock in seconds since 1970 (local time) for the delayed start; tests set it.
extern std::function<std::uint32_t()> g_horlogePC;

// The live display's windows with panel 35 done here and every other call passed on (in the
// program's chain of windows, between the FFT window and the stand-ins).
class RecorderWindows : public ChainedTraceWindows {
public:
    explicit RecorderWindows(ITraceWindows& others) : ChainedTraceWindows(others) {}

    void CreatePanelTraceR() override;
    bool PanelOpen(int panel) override;
    void DiscardPanel(int panel) override;

protected:
    int OwnPanel(int panel) override;
};

} // namespace ostrana
