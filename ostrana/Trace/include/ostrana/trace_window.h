// The scope trace window (panel 32): its panel built in code, opening at the saved place,
// the refresh after a change of settings, the layout on every resize, the keys that replay
// the scope control panel, closing (a quit request), the clipboard copy, the graticule of
// every trace window, the persistence controls, and the drawing of every refresh pass
// (traces with their fading history, references, the persistence image, XY).
#pragma once
#include "ostrana/trace.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// Controls of panel 32.
enum TraceControl {
    kTraceGraph = 43,
    kTraceMarkerLabel1 = 2, kTraceMarkerLabel2 = 3, kTraceMarkerLabel3 = 4, kTraceMarkerLabel4 = 63,
    kTraceTrigMarker = 6, kTraceTrigLabel = 64,
    kTraceTrigPosMarker = 5,
    kTraceRef1 = 17, kTraceRef2 = 16, kTraceRef3 = 15, kTraceRef4 = 14,
    kTraceInfo1 = 59, kTraceInfo2 = 60, kTraceInfo3 = 62, kTraceInfo4 = 61,
    kTraceAcqMode = 18,
    kTraceTimeBase = 22,
    kTraceCursorFrame = 7, kTraceX1 = 19, kTraceX2 = 20, kTraceDX = 23, kTraceInvDX = 24,
    kTracePhaseFrame = 8, kTracePhaseLabel = 37, kTracePhaseValue = 39,
    kTraceZoom = 47, kTraceZoomIn = 45, kTraceZoomOut = 44, kTraceZoomOff = 46,
    kTraceTrigLocked = 56, kTraceTrigFree = 58,
    kTracePersistence = 57,
    kTraceSpoDuration = 52, kTraceSpoCompanion = 53, kTraceSpoPalette = 54, kTraceSpoRefresh = 55,
    kTraceCorner = 10,
};
// Per-channel read-outs (Part of the cursors): frame, name, Y1, Y2, dY of CH1-CH4.
inline constexpr int kTraceChannelReadouts[4][5] = {
    {13, 25, 26, 27, 28}, {12, 29, 30, 31, 32}, {11, 33, 34, 35, 36}, {9, 38, 40, 41, 42}};
inline constexpr int kTraceRefLabels[4] = {kTraceRef1, kTraceRef2, kTraceRef3, kTraceRef4};
inline constexpr int kTraceInfoLabels[4] = {kTraceInfo1, kTraceInfo2, kTraceInfo3, kTraceInfo4};
inline constexpr int kTraceMarkerLabels[4] = {kTraceMarkerLabel1, kTraceMarkerLabel2, kTraceMarkerLabel3,
                                              kTraceMarkerLabel4};

// Other windows' graphs that the graticule sets.
inline constexpr int kFftGraph = 31;        // panel 34
inline constexpr int kXYGraph = 10;         // panel 36
inline constexpr int kRecorderGraph = 83;   // panel 35
inline constexpr int kAnalyserGraphs[4] = {2, 3, 4, 5};  // panel 33

// Controls of the scope control panel (panel 7) that the keys replay.
// They are the numbers of the scope control panel (ostrana/controleScope's ScopeControl),
// which sits above this library: its time-base ring, sensitivity rings, channel autoset
// buttons, full autoset, trigger level at 50 % and trigger level.
inline constexpr int kScopeTimeBase = 63;
inline constexpr int kScopeFocusFirst = 13;        // + VoieSelect: the sensitivity ring
inline constexpr int kScopeSensitivityFirst = 13;  // + VoieSelect
inline constexpr int kScopeAutosetFirst = 32;      // CH1 .. CH4: 32 .. 35
inline constexpr int kScopeFullAutoset = 89;
inline constexpr int kScopeTrigLevel50 = 49;
inline constexpr int kScopeTrigLevel = 51;
// The channel position controls of CH1-CH4 (a channel marker's drop sets them) and the FFT
// scale rings (a reference's FFT label copies their item).
inline constexpr int kScopePositionFirst = 23;
inline constexpr int kScopeSensitivityFFTFirst = 70;

// Instrument modes of the set-up database.
inline constexpr int kModeScopeDisplay = 0;
inline constexpr int kModeRecorderDisplay = 1;
inline constexpr int kModeAnalyserDisplay = 2;
inline constexpr int kModeSpoDisplay = 16;

inline constexpr int kMenuInfosVoies = 55;  // display menu: channel information

inline constexpr int kTrigKindTv = 4;
inline constexpr int kTrigKindMains = 5;
inline constexpr int kExternalColour = 0xCC6600;
inline constexpr int kCursor1Colour = 0x0000FF;
inline constexpr int kCursor2Colour = 0x800080;

// The plot area inside graph 43: 18 pixels lower and 33 narrower than the graph, with the
// band below it for the read-outs that the resize places there.
inline constexpr int kTracePlotLeft = 16;
inline constexpr int kTracePlotRight = 17;
inline constexpr int kTracePlotTop = 3;
inline constexpr int kTracePlotBottom = 15;

// The 20-bit sample scale of the scope graphs: 393216 at the top edge, 655360 at the bottom.
inline constexpr int kScaleTop = 393216;
inline constexpr int kScaleBottom = 655360;

// The scope control panel as the trace window's keys use it. Its own module fills it;
// ModelScopePanel stands for it on the panel model meanwhile.
class IScopePanel {
public:
    virtual ~IScopePanel() = default;
    virtual double Value(int control) = 0;
    virtual void SetValue(int control, double value) = 0;
    virtual double Increment(int control) = 0;
    virtual void Focus(int control) = 0;
    // The control's change applied as if a person had made it (ControleScope, commit).
    virtual void Commit(int control) = 0;
    // The channel selected for Page Up/Down and F9 (`VoieSelect`).
    virtual int VoieSelect() = 0;
    virtual void SetVoieSelect(int channel) = 0;
    // The information text of a channel (`GetInfosVoie`).
    virtual std::string InfosVoie(int channel) = 0;
};

// A channel's scale as the scope control panel keeps it (its trace header fields).
struct EchelleCanal {
    int IndexBaseTemps = 0;      // time base of a memory trace
    double CoefSonde = 1;        // probe factor
    int IndexSensibilite = 0;    // into SensRange
    std::string Unite = "V";     // unit text (3 characters used)
    double sensibFct = 1;        // volts per division of the channel's math function
};

// What the scope window reads of the program beyond the trace environment.
struct ScopeWindowEnvironment {
    int* FenPrinc = nullptr;                    // 50 panel handles by number
    IScopePanel* scopePanel = nullptr;
    const std::int32_t* InfosVoies = nullptr;   // program set-up: channel information shown
    const std::int32_t* Persistance = nullptr;  // program set-up: persistence display
    const char* NomFichierScope = nullptr;
    // A five-language text in the current language by its table name (the program's text
    // tables); without it, or for an empty answer, the window shows the English.
    std::function<std::string(const char* table)> Texte;
    // The time base's read-out for an index ("2ms/div"), from the scale table.
    std::function<std::string(int index)> TimeBaseText;
    // Horizontal zoom entry (control 47, commit, eventData1 1 = forced).
    std::function<void(int panel, int control, int event, int eventData1)> ControleTrace;
    // The window is maximised (its view knows), and the display menu's handler for an item
    // (55 switches the channel information on).
    std::function<bool(int panel)> Maximised;
    std::function<void(int item)> GestionMenuAffichage;
    // Cursors and read-outs (also re-places the markers).
    std::function<void()> AffichageCurseurs;
    // The zoom scroll bar: left, top, width.
    std::function<void(int left, int top, int width)> PlaceZoomScrollBar;
    // The FFT window's drawing of 2500-point curves.
    std::function<void()> TraceCourbesFFT;
    // The scope control panel's value formatter (Format_unite: the micro prefix is the
    // byte 0xB5); without it a plain "%g" with the unit.
    std::function<std::string(double value, const std::string& unit)> FormatUnite;
    // The cursor positions sent to the instrument (DetectionCurseurs) and the scope control
    // panel shown again from `data` (MAJ_controleScope); both send, the caller holds DialCom.
    std::function<int()> DetectionCurseurs;
    std::function<void()> MAJ_controleScope;
    // A channel's scale; without it the set-up database's probe, sensitivity and unit.
    std::function<EchelleCanal(int channel)> Echelle;
    // The current spectrum of a channel (1250 points used) while the FFT window exists.
    std::function<const std::int32_t*(int channel)> SpectreFFT;
};
void SetScopeWindowEnvironment(const ScopeWindowEnvironment& environment);
const ScopeWindowEnvironment& GetScopeWindowEnvironment();
// The handle of the open window of a panel number, or 0.
int FenetreOuverte(int number);

// The scope control panel on the panel model (panel 7's handle in FenPrinc): values and
// increments of its controls, commits through their callbacks.
class ModelScopePanel : public IScopePanel {
public:
    double Value(int control) override;
    void SetValue(int control, double value) override;
    double Increment(int control) override;
    void Focus(int) override {}
    void Commit(int control) override;
    int VoieSelect() override { return m_voieSelect; }
    void SetVoieSelect(int channel) override { m_voieSelect = channel; }
    std::string InfosVoie(int) override { return std::string(); }

private:
    int m_voieSelect = 0;
};

// Registers panel 32's builder and the callbacks it names ("AjustTrace", "ParamSPO").
void RegisterPanelTrace();

// Opens the scope window at its saved place; returns its handle (also in FenPrinc 32).
int CreatePanelTrace();
// Refreshes the window after a change of settings; nothing while no refresh task runs.
int MajPanelTrace();
// The window's panel callback: keys, close, resize.
int AjustTrace(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The grid of the current mode's graphs.
void AffichageGraticule();
// The persistence controls 52, 54 and 55 (commit only).
int ParamSPO(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Title and persistence texts in the current language.
void ChangeLanguePanelTrace(int panel);

// Where the resize puts the graph and the controls.
struct TracePlace {
    int control, left, top;
};
struct TraceLayout {
    int HauteurGraphe = 0, LargeurGraphe = 0;
    int graphLeft = 0, graphWidth = 0, graphHeight = 0;
    TracePlace places[22] = {};
};
// For a window of width W and height H, GaucheGraphe G and the bottom band B.
TraceLayout LayoutTrace(int W, int H, int G, int B);
inline constexpr int kBandPlain = 25;   // not zoomed, or persistence mode
inline constexpr int kBandZoomed = 41;  // with the zoom scroll bar

// --- drawing (refresh thread, TraceModelMutex held) --------------------------------------
// Fading colours of a channel's trace by age 0-7.
extern const int CoulDegrad[4][8];
// The grid polygon drawn over the persistence image.
extern const std::int32_t kGridPolygonX[34];
extern const std::int32_t kGridPolygonY[34];

// One drawing step after a decoded scope frame.
void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame);
// An empty ring, slot 0 and rotation 0, for a new run.
void ResetTraceDrawing();
// The plot handles the drawing keeps (for tests): ring slots and references.
int HandleVoie(int channel, int slot);
int HandleRef(int channel);
int CurrentSlot();

} // namespace ostrana
