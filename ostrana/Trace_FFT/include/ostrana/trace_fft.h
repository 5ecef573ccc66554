// The FFT window (panel 34): the amplitude spectrum of every channel that is on, the stored
// FFT references, the Hz/div read-out, a frequency zoom with its scroll bar, one offset marker
// per channel, two cursors with their read-outs (tracking the reference channel or free) and
// the peak search.
//
// Threads: TraceCourbesFFT and AfficheRepereFFT run on the refresh thread, which holds
// TraceModelMutex() around them (they assume it held). The panel's callbacks and the hooks
// installed for the scope control panel run on the user-interface thread and take the same
// lock themselves, so closing the window waits for a drawing pass that is under way and a
// pass never draws into a discarded panel. No exchange with the instrument happens under it.
#pragma once
#include "ostrana/fft.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_panel.h"

#include <cstdint>
#include <span>
#include <string>

namespace ostrana {

// Controls of panel 34.
enum TraceFFTControl {
    kFftCtrlGraph = 31,
    kFftCtrlHzDiv = 16,
    kFftCtrlStart = 15,           // "0Hz" or "<"
    kFftCtrlPhase = 14,
    kFftCtrlZoomOn = 35, kFftCtrlZoomIn = 33, kFftCtrlZoomOut = 32, kFftCtrlZoomOff = 34,
    kFftCtrlScrollBar = 60,       // the zoom scroll bar (its value is the first bin shown)
    kFftCtrlReadoutFrame = 3,
    kFftCtrlX1 = 12, kFftCtrlX2 = 13, kFftCtrlDX = 17, kFftCtrlInvDX = 18,
    kFftCtrlPeakNear = 40,        // peak search around the active cursor
    kFftCtrlPeakSpan = 41,        // peak search over the span shown
};
inline constexpr int kFftRefLabels[4] = {11, 10, 9, 8};
inline constexpr int kFftInfoLabels[4] = {42, 49, 45, 43};
inline constexpr int kFftMarkers[4] = {36, 37, 38, 39};
inline constexpr int kFftMarkerLabels[4] = {2, 52, 48, 44};
// Per channel: group frame, name label, Y1, Y2, dY.
inline constexpr int kFftChannelReadouts[4][5] = {
    {7, 19, 20, 21, 22}, {6, 50, 23, 24, 51}, {5, 46, 25, 26, 47}, {4, 27, 28, 29, 30}};

// Events of the window's controls: a marker dropped at the new top in event data 1, and the
// peak button losing the focus (the panel model's EVENT_DROPPED and EVENT_LOST_FOCUS).
inline constexpr int kEventMarkerDrop = cvi::EVENT_DROPPED;
inline constexpr int kEventLostFocus = cvi::EVENT_LOST_FOCUS;

// The graph's vertical range: eight divisions of 32768 units.
inline constexpr int kFftGraphBottom = 393216;
inline constexpr int kFftGraphTop = 655360;
inline constexpr int kFftCursorMin = 394178;
inline constexpr int kFftCursorMax = 654908;
inline constexpr int kMainHeightWithFft = 495;
inline constexpr double kFftZoomMax = 100;

// Spectra of CH1-CH4 in graph units, offset added (0..1249 used).
extern std::int32_t SignalFFT[4][kFftPoints];
// Plot handles: 0-3 the spectra, 4-7 the references; 0 = none.
extern int IdentPlotFFT[8];
extern int NbPointsRefFFT[4];
// 1 while the window is open.
extern int AfficheTraceFFT;
// Cursor positions remembered across switching off and re-layout: (x, y) of cursors 1, 2.
extern double PosCurseursFFT[2][2];
extern int PlotFenetreRechercheFFT;

// The window's zoom state between calls.
struct ZoomFFTState {
    int IndexEchelleFFT = 5;
    double FacteurZoomMaxFFT = kFftZoomMax;
    double FacteurZoomBarreFFT = kFftZoomMax;
};
extern ZoomFFTState ZoomFFT;

// The zoom scroll bar's settings (it exists while zoomed).
struct ScrollBarFFTState {
    bool exists = false;
    int maximum = 0, value = 0, page = 0;
};
ScrollBarFFTState ScrollBarFFT();

// What the window reads of the program's settings (`Setup`).
struct TraceFFTEnvironment {
    std::int32_t* FenetreFFT = nullptr;  // top, left, height, width of the FFT window
};
void SetTraceFFTEnvironment(const TraceFFTEnvironment& environment);

// Hz/div of a time-base index on the FFT display (index 5..34; lower reads index 5).
double HzParDivision(int index);

// The open window's panel handle, or 0.
int PanelTraceFFT();

// Registers panel 34's builder and the callbacks it names, and installs the window in the
// scope control panel's parts and the scope window's drawing.
void RegisterPanelTraceFFT();

// --- user-interface thread (they take TraceModelMutex) ---------------------------------
// Opens the window (the caller holds DialCom: it sends the zoom's time base and ":ZC:FFT 1").
int CreatePanelTraceFFT();
// Closes it (the caller holds DialCom: it sends ":ZC:FFT 0").
int ClosePanelTraceFFT();
// The main window's height in scope mode: taller while the FFT window is open. Opening and
// closing the FFT window set it, whichever path closes it.
int HauteurFenetrePrincipale();
void MajHauteurFenetrePrincipale();
int MajPanelTraceFFT();
void AffichageZoomOffFFT();
void AffichageCurseursFFT();
void ValeurCurseursFFT();
int AjustTraceFFT(int panel, int event, void* callbackData, int eventData1, int eventData2);
int ControleTraceFFT(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FFT_ScrollBarCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RefVoieFFT(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ReglageFFT(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void ChangeLanguePanelTraceFFT(int panel);

// --- refresh thread (TraceModelMutex held by the caller) -------------------------------
// Computes and draws the spectra of the channels that are on; nothing while closed.
void TraceCourbesFFT();
// Places the channel markers from the set-up database's FFT offsets.
void AfficheRepereFFT();

// Index of the largest value of first..last (unsigned compare, the lowest index of equal
// maxima; zeros never count), or -1.
int TrouverMaxTableau(std::span<const std::int32_t> values, int first, int last);

} // namespace ostrana
