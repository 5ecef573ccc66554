// The scope zoom window (panel 40) and its information panel (panel 15): the whole
// acquisition memory (50000 samples per channel in `Signal`, read by the scope control
// panel's Capture command) in a memory graph with the zoomed part framed, and that part in
// the zoom graph below; scrolling, the zoom ladder, the drag of the memory graph's cursor,
// the channel boxes, memory traces on their own time bases, two measurement cursors with
// their read-outs, the trigger and channel markers, and the information panel that mirrors
// the scope control panel at the time of the acquisition, with its print and export buttons.
//
// Threads: everything runs on the user-interface thread; the scope refresh task never
// touches `Zoom_S` or `Signal`. The graphs hold every sample; their painter shows each pixel
// column's lowest and highest value (platform/cvi_graph_reduce.h).
#pragma once
#include "platform/visa.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kWinZoomS = 40;
inline constexpr int kWinZoomInfoS = 15;

// Controls of panel 40.
enum ZoomSControl {
    kZsGraphMem = 64,
    kZsGraphZoom = 40,
    kZsCoarseRight = 41, kZsCoarseLeft = 42, kZsFineRight = 43, kZsFineLeft = 44,
    kZsWhole = 45, kZsZoomOut = 46, kZsZoomIn = 47,
    kZsBdtMem = 52, kZsBdtZoom = 57,
    kZsTrigPosMem = 38, kZsTrigPosZoom = 39, kZsTrigLevelMem = 37, kZsTrigLevelZoom = 36,
    kZsReadoutFrame = 2, kZsX1 = 7, kZsX2 = 8, kZsDX = 13, kZsInvDX = 14,
};
inline constexpr int kZsCheck[4] = {61, 60, 59, 58};
inline constexpr int kZsInfo[4] = {62, 70, 63, 65};
inline constexpr int kZsMemBdt[4] = {51, 50, 49, 48};       // under the memory graph
inline constexpr int kZsMemBdtZoom[4] = {55, 56, 54, 53};   // under the zoom graph
inline constexpr int kZsMarkerMem[4] = {30, 69, 31, 32};
inline constexpr int kZsMarkerZoom[4] = {33, 68, 34, 35};
inline constexpr int kZsGroupFrame[4] = {6, 5, 4, 3};
inline constexpr int kZsGroupTitle[4] = {15, 67, 22, 26};
inline constexpr int kZsY[4][3] = {{16, 17, 18}, {19, 20, 21}, {23, 24, 25}, {27, 28, 29}};  // Y1, Y2, dY
inline constexpr int kZsMemDX[4] = {12, 66, 11, 10};

// Controls of the information panel (15); the recorder's (14) uses the same numbers.
enum ZoomInfoControl {
    kZiVoie = 3,          // 3-6 channel buttons
    kZiSonde = 8,         // 8-11 probe values
    kZiSensib = 13,       // 13-16 V/div lists
    kZiCouplage = 18,     // 18-21
    kZiPosition = 23,     // 23-26
    kZiBande = 28,        // 28-31 bandwidth limit
    kZiBaseTemps = 43, kZiHorizontal = 54,
    kZiModeTrig = 46, kZiTypeTrig = 47, kZiSourceTrig = 49,
    kZiTrigValue1 = 50, kZiTrigValue2 = 51,  // the rising and falling slopes
    kZiNiveauTrig = 53, kZiNiveauCaption = 52,
    kZiPrint = 57, kZiExport = 58,
};
inline constexpr int kZiMemTexts[4][2] = {{39, 38}, {37, 36}, {35, 34}, {33, 32}};

// The vertical scale of both graphs: 8 divisions of 32768 around 524288, larger values lower.
inline constexpr int kZsSamples = 50000;
inline constexpr int kZsScreenTop = 393216;
inline constexpr int kZsScreenBottom = 655360;
inline constexpr int kZsClampTop = 394178;
inline constexpr int kZsClampBottom = 654908;
inline constexpr int kZsCentre = 524288;
inline constexpr int kZsCursorWidth = 129;   // read-out column left of the zoom graph
inline constexpr double kZsCoarseStep = 1.3;
inline constexpr double kZsFineStep = 0.6;

// The window's state (one record, kept while the window is closed; never written to a file).
struct ZoomS {
    int VoieZoom[4] = {};
    int MemVoie[4] = {};
    char UniteVoie[4][4] = {};
    unsigned short CalibreVoie[4] = {};
    float SondeVoie[4] = {1, 1, 1, 1};
    unsigned FacteurZoom = 100;
    int DebutZoom = 0;
    int CentreZoom = 25000;
    int FinZoom = 49999;
    int PlotCadre = 0;
    unsigned LargeurGrapheMem = 316;
    unsigned HauteurGrapheMem = 68;
    int GaucheGrapheMem = 47;
    int HautGrapheMem = 0;
    unsigned LargeurGrapheZoom = 414;
    int HauteurGrapheZoom = 345;
    int GaucheGrapheZoom = 0;
    int HautGrapheZoom = 81;
    int LargeurCurseurs = 0;
    int Curseur1Zoom = 0;
    int Curseur2Zoom = 0;
    unsigned MasqueReperes = 0;
    double BdtAcq = 0;
    double BdtZoom = 0;
    double BdtMem[4] = {};
    double BdtMemZoom[4] = {};
    int RetardTrigZoom = 0;
};
extern ZoomS Zoom_S;
// The measurement cursors' last positions (x in zoom-graph units, y in sample units), kept
// for the whole run.
extern double PosCurseursZS[2][2];
// Set by the print button before the print panel opens.
extern int ImprimZoom;

// What the window reads of the program and the entry points of other windows.
struct ZoomSEnvironment {
    std::int32_t* FenetreZoom = nullptr;      // top, left, height, width of panel 40
    std::int32_t* FenetreInfoZoom = nullptr;  // top, left of panel 15
    const char* NomDuScope = nullptr;         // model and name, for the information panel's title
    // The print and export panels (their module): build and return the panel (13 or 11),
    // 0 when there is none.
    std::function<int()> CreatePanelPrint, CreatePanelExcel;
};
void SetZoomSEnvironment(const ZoomSEnvironment& environment);

// The memory-trace shift of a channel: its recorded position (dataTrace) against its
// position in the set-up database, both in steps of 1/22 division, in sample units.
int DecalageMemoire(double recordedPosition, std::int16_t position);

// Reads the 50000 samples of every channel shown by the display into `Signal` (0 for a
// missing sample); -1 when any read failed (the others are still read). The caller holds
// DialCom and has stopped the acquisition.
int LectureSignauxZoom(ViSession session);

int CreatePanelZoomS();
void ReloadPanelZoomS();
void ReloadPanelInfoZS();
int ClosePanelZoomS();
// The window's title and the information panel's, in the current language.
void ChangeLanguePanelZoomS(int panel);
void ChangeLanguePanelInfo_ZS(int panel);
// Where a zoom window's information panel opens: at its saved place unless the panel would
// cover the zoom window or another shown window of the program; else beside the zoom window
// or the main window, at the screen's right edge, or beside any shown window; inside the
// screen, title bar included, and where no place is clear the one that covers the least.
// Shared by the recorder's zoom window.
void PlaceInfoBesideZoom(int info, int zoom);
// Where a capture (zoom) window opens: at its saved place unless it would cover another of the
// program's windows; else beside the trace window it captures,
// beside the main window, or at the screen's right edge; as the information panel's place.
// Shared by the recorder's zoom window.
void PlaceCaptureWindow(int zoom);
// The open window's handle, or 0.
int PanelZoomS();
int PanelInfoZS();

void AffichInfosVoiesZS();
void AffichageTracesMemZS();
void AffichageTracesZS();
void AffichageCurseursZS();
void ValeurCurseursZS();
void AfficheRepereZS();
int MajPanelZoom_S();

// The channel-information text of channel 0..3 from a zoom information panel (scope 15 or
// recorder 14).
std::string GetInfosVoiesZ(int panel, int channel);

// Callbacks (bound by name).
int AjustTraceZS(int panel, int event, void* data, int eventData1, int eventData2);
int ControleZoomS(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ReglageMemZS(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ReglageZS(int panel, int control, int event, void* data, int eventData1, int eventData2);
int OptionsZoom(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Registers panels 40 and 15 and the callbacks, and makes the scope control panel's Capture
// command read the memory and open or reload the window.
void RegisterPanelZoomS();

} // namespace ostrana
