// The harmonic-analyser window (panel 33): one bar graph per channel and the table of six
// readings per channel (the signal's Vrms and THD; the ratio, phase, frequency and Vrms of the
// reference harmonic) under the reference caption, its opening at the saved place, its
// layout on every resize, the clipboard copy and the close; and the analyser refresh task,
// which fetches one analyser frame every 200 ms and writes the table and the bars.
//
// Threads: the task writes the window's panel model (never a widget) while it holds
// TraceModelMutex(); the window's callbacks run on the user-interface thread. The window is
// discarded only after FermerAffichageTrace has seen the task's pass end.
#pragma once
#include "ostrana/curve_frame.h"
#include "ostrana/refresh_scope_state.h"
#include "ostrana/trace.h"

#include <cstdint>
#include <string>

namespace ostrana {

// Controls of panel 33.
inline constexpr int kTraceAGraphs[4] = {2, 3, 4, 5};
inline constexpr int kTraceASignalCaption = 26;
inline constexpr int kTraceARefCaption = 21;
inline constexpr int kTraceAOrnament6 = 6;
inline constexpr int kTraceAOrnament7 = 7;
// Column captions, columns 1 to 6.
inline constexpr int kTraceAColumnCaptions[6] = {31, 16, 11, 10, 9, 8};
inline constexpr int kTraceARowCaptions[4] = {40, 41, 42, 43};
// The 24 reading cells by column and channel; the frame's text fields come in this order.
inline constexpr int kTraceACells[6][4] = {
    {36, 37, 38, 39}, {32, 33, 34, 35}, {27, 28, 29, 30}, {22, 23, 24, 25}, {17, 18, 19, 20}, {12, 13, 14, 15}};
inline constexpr const char* kTraceAPlaceholders[6] = {"----", "----", "----", "------", "-----", "-----"};
inline constexpr int kAnalyserControlPanel = 5;  // its channels' information labels the graphs
inline constexpr int kTraceATableHeight = 100;

// Where the resize puts the graphs and the table.
struct TraceAPlace {
    int control, left, top;
};
struct TraceALayout {
    int graphWidth = 0, graphHeight = 0;
    TraceAPlace graphs[4] = {};
    int tableTop = 0, margin = 0;
    TraceAPlace table[40] = {};   // captions, ornaments, row captions and cells
    int tableCount = 0;
};
// For a window of width W and height H (two channels: the graphs take the full height).
TraceALayout LayoutTraceA(int W, int H, bool twoChannels);

// Registers panel 33's builder and its callback ("AjustTraceA").
void RegisterPanelTraceA();
// Opens the window at its saved place; 0 (its handle is in the panel table).
int CreatePanelTraceA();
int ClosePanelTraceA();
// The handle of the open window, or 0.
int PanelTraceA();
// The window's panel callback: Ctrl+C, close, resize.
int AjustTraceA(int panel, int event, void* callbackData, int eventData1, int eventData2);
// Title and captions in the current language.
void ChangeLanguePanelTraceA(int panel);
// The reference caption of header field 12 (0 the fundamental, n harmonic n + 1); an index
// outside 0-30 gives an empty text (the caption stays as it was).
std::string ReferenceHarmonique(int index);

// Timing of the analyser task, in seconds (tests shorten them).
struct AnalyserTaskTiming {
    double pass = 0.200;
    double dialPoll = 0.020;
    double recoverCommand = 1.0;
    double recoverNetwork = 2.0;
};
extern AnalyserTaskTiming g_analyserTiming;

// The task's own state for one run.
struct AnalyserPassState : ScopePassState {
    int bars = 0;  // bars per channel of the last frame that carried them
};
// Applies a good analyser frame (state.frame, state.buffer) to the window: the table, the
// reference caption, the channel mask and the bars.
void ProcessAnalyserFrame(AnalyserPassState& state);
// The analyser refresh task (mode 2); returns 0 once TacheTraceActivee is found cleared.
int TacheRefreshTraceA();

// The trace windows with the analyser window done by this module and every other call passed
// on to the windows given.
class AnalyserWindows : public ChainedTraceWindows {
public:
    explicit AnalyserWindows(ITraceWindows& others) : ChainedTraceWindows(others) {}

    void CreatePanelTraceA() override { ostrana::CreatePanelTraceA(); }
    bool PanelOpen(int panel) override;
    void DiscardPanel(int panel) override;

protected:
    int OwnPanel(int panel) override;
};

} // namespace ostrana
