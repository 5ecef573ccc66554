// The recorder zoom window (panel 39) and its information panel (panel 14): the current
// recording, from the instrument or from a ".REC" file, as a whole record of 50000 samples
// (record mode) or as 100 fault captures of 500 samples (fault mode), in an overview graph
// and a zoom graph, with page and step scrolling, the zoom ladder, the overview cursor that
// snaps to a capture, two measurement cursors with dates, min/max and tracking, the channel
// and trigger-level markers and the trigger-type images.
//
// The arithmetic of the window (scrolling, zooming, cursor read-outs, the drawing's choices,
// the layout) is plain functions over the record `Zoom_R` and sample arrays; the panel
// functions apply them to the panel model. Everything runs on the user-interface thread.
#pragma once
#include "ostrana/recorder_curseurs.h"
#include "platform/visa.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// --- panels and controls ---------------------------------------------------------------
inline constexpr int kPanelZoomRecorder = 39;
inline constexpr int kPanelInfoZoomRecorder = 14;

enum ZoomRControl {
    kZRGraph = 51, kZROverview = 85,
    kZRPageRight = 52, kZRPageLeft = 53, kZRStepRight = 54, kZRStepLeft = 55,
    kZRWhole = 56, kZRZoomOut = 57, kZRZoomIn = 62,
    kZRTrigOverview = 49, kZRTrigZoom = 50,
    kZRSecDiv = 65, kZRStartText = 64, kZREndText = 63, kZRCapture = 84,
    kZRReadoutFrame = 7,
    kZRX1Time = 12, kZRX1Date = 13, kZRX1Label = 14,
    kZRX2Time = 15, kZRX2Date = 16, kZRX2Label = 17,
    kZRdXTime = 18, kZRdXDays = 19, kZRdX = 20, kZRInvdX = 21,
};
inline constexpr int kZRCheckBoxes[4] = {73, 72, 71, 66};
// The channels' check boxes: side by side under the overview, each as wide as its box and
// digit; in a fault capture, whose numbers take that row and which hides the zoom buttons, one
// under another in the zoom buttons' column.
inline constexpr int kZRCheckTop = 70, kZRCheckLeft = 300, kZRCheckWidth = 28, kZRCheckHeight = 24;
inline constexpr int kZRCheckStackWidth = 27, kZRCheckStackHeight = 17;
inline constexpr int kZRInfoTexts[4] = {67, 68, 69, 70};
inline constexpr int kZRMarkersOverview[4] = {41, 42, 43, 44};
inline constexpr int kZRMarkersZoom[4] = {45, 46, 47, 48};
inline constexpr int kZRImages[4] = {58, 59, 60, 61};
inline constexpr int kZRLevel1[4] = {6, 38, 39, 40};
inline constexpr int kZRLevel2[4] = {2, 3, 4, 5};
inline constexpr int kZRCaptureLabels = 74;  // 74..83
// Per channel: frame, title, Y1, Y2, dY.
inline constexpr int kZRGroups[4][5] = {{11, 22, 23, 24, 25}, {10, 26, 27, 28, 29}, {9, 30, 31, 32, 33}, {8, 34, 35, 36, 37}};
inline constexpr int kZRCursor1Colour = 0x0000FF;
inline constexpr int kZRCursor2Colour = 0x800080;
// The recorder Display menu's channel-information item.
inline constexpr int kMenuRecorderInfosVoies = 34;

// --- the 20-bit sample scale -----------------------------------------------------------
inline constexpr int kZRSamples = 50000;
inline constexpr int kZRCaptureSamples = 500;
inline constexpr std::int32_t kZRCentre = 524288;
inline constexpr std::int32_t kZRBandTop = 394178;
inline constexpr std::int32_t kZRBandBottom = 654908;
inline constexpr std::int32_t kZRScaleTop = 393216;
inline constexpr std::int32_t kZRScaleBottom = 655360;
inline constexpr std::uint32_t kZRNoData = 0x80000;
inline constexpr std::int32_t kZRCursor1Empty = 425984;
inline constexpr std::int32_t kZRCursor2Empty = 622592;
inline constexpr int kZRReadoutWidth = 129;
inline constexpr int kZREnvelopeMax = 10000;

// The window's state.
struct ZoomRRecord {
    int VoieZoom[4] = {};
    char UniteVoie[4][4] = {};
    std::uint16_t CalibreVoie[4] = {};
    float SondeVoie[4] = {};
    std::uint32_t FacteurZoom = 100;
    std::uint32_t FacteurMem = 100;
    int DebutZoom = 0;
    int CentreZoom = 25000;
    int FinZoom = 50000;
    int DebutMem = 0;
    int FinMem = 50000;
    int PlotCadre = 0;
    std::uint32_t LargeurGrapheMem = 316;
    std::uint32_t HauteurGrapheMem = 68;
    int GaucheGrapheMem = 47;
    int HautGrapheMem = 0;
    std::uint32_t LargeurGrapheZoom = 414;
    int HauteurGrapheZoom = 345;
    int GaucheGrapheZoom = 0;
    int HautGrapheZoom = 81;
    int LargeurCurseurs = 0;
    int IndexTrigZoom = 10000;
    int Curseur1Zoom = 0;
    int Curseur2Zoom = 0;
    std::uint32_t MasqueReperes = 0;
    double DureeRec = 0;
    double BdtZoom = 0;
    int PasDefil = 50;
    std::int16_t PosVoieZ[4] = {};
    std::int16_t Niveau1Voie[4] = {};
    std::int16_t Niveau2Voie[4] = {};
    std::uint16_t TypeTrigVoie[4] = {};
    std::uint16_t NbDefautsZoom = 0;
    std::uint32_t DatesDefauts[100] = {};
    std::uint16_t ModeDefauts = 0;
    int RecFichier = 0;
};
extern ZoomRRecord Zoom_R;

// Envelope work arrays of the zoom graph (x coordinates, sample values).
extern std::int32_t MinZPt[kZRSamples];
extern std::int32_t MaxZPt[kZRSamples];
// The one-shot min/max request of the recorder Display menu is AffichZCursMinMax, for the
// channel RefCursMinMax (ostrana/trace_r.h).
// The last graph positions of both cursors: (x, y) of cursor 1 and cursor 2.
extern double PosCurseursZR[2][2];

// --- the window's arithmetic -------------------------------------------------------------

// The value a missing sample of a channel at position p (1/22 division) takes.
std::int32_t DefautEchantillonZR(int position);

// The window and overview of a mode as a reload sets them (DureeRec already set).
void FenetreInitialeZR(ZoomRRecord& z);

// A button of the window: page right/left, step right/left, whole view, zoom out, zoom in.
// Other controls change nothing.
void CommandeZR(ZoomRRecord& z, int control);
// The overview cursor dragged to graph x (fault mode snaps to the capture's centre).
void GlisserApercuZR(ZoomRRecord& z, double cursorX);

// The capture of the window (fault mode), 0 in record mode.
int CaptureZR(const ZoomRRecord& z);
// The date of capture c, or 0: only the entries the last reload filled count (entry 0 is
// always filled for a recording from the instrument); the others may hold an earlier load's.
std::uint32_t DateCaptureZR(const ZoomRRecord& z, int c);
// True when the zoom graph draws envelopes (n samples at most kZREnvelopeMax).
inline bool EnveloppeZR(int n) { return n <= kZREnvelopeMax; }
// Builds the envelope polygon of n samples from signal[debut..]: x into minPt, values into maxPt.
void EnveloppeZoomR(const std::int32_t* signal, int debut, int n, std::int32_t* minPt, std::int32_t* maxPt);

// The zoom graph's trigger marker: its text and left.
struct MarqueTrigger {
    std::string texte;
    int gauche = 0;
};
MarqueTrigger MarqueTriggerZR(const ZoomRRecord& z);
// The overview trigger marker's left.
int GaucheTriggerApercuZR(const ZoomRRecord& z);
// The s/div text ("2.00s/div" style, or a duration followed by "/div" from 1 s on), as
// ANSI bytes.
std::string TexteBdtZR(double bdt);
// A time in seconds since 1970 as "MM/DD/YYYY, hh:mm:ss.mmm" (English) or day first.
std::string TexteDateHeureZR(double t, int langue);
// The start and end texts of the window (the placeholder without a date).
struct DatesFenetre {
    std::string debut, fin;
};
DatesFenetre DatesFenetreZR(const ZoomRRecord& z, int langue);

// --- cursors ---------------------------------------------------------------------------
// The min/max search of channel values over debut <= i < fin, skipping the leading no-data
// samples. False when every sample is no data (nothing placed).
struct MinMaxZR {
    int x1 = 0, x2 = 0;          // positions of the signal's minimum and maximum
    std::uint32_t y1 = 0, y2 = 0; // the stored values there
};
bool ChercheMinMaxZR(const std::int32_t* channel, int debut, int fin, MinMaxZR& out);
// The tracking cursor's stored value at sample position x of channel values (clamped to
// the channel), 0 replaced by the cursor's empty height, clamped to the visible band.
std::int32_t SuiviCurseurZR(const std::int32_t* channel, double x, int cursor);

// The time texts of cursor 1 or 2 at sample position x (absolute), minmax while a min/max
// request is served: the date and time from the capture's fault date, or the elapsed time
// from the capture's start, in the recorder window's forms.
TexteTempsCurseur TexteCurseurZR(const ZoomRRecord& z, double x, int cursor, bool minmax, int langue);
// dX and 1/dX between two sample positions.
TexteEcart TexteIntervalleZR(const ZoomRRecord& z, double x1, double x2, int langue);
// Seconds per sample of the zoom window.
double PasTempsZR(const ZoomRRecord& z);
// A channel's Y text: the prefix ("Y1 = ", "Ym = ", "dY = ") and, when shown, the value.
std::string TexteYZR(const char* prefixe, double volts, const char* unite, bool visible);

// --- layout ----------------------------------------------------------------------------
inline constexpr int kZRKeep = -0x7FFFFFFF;  // a place left as it is
struct PlaceZR {
    int control = 0, top = kZRKeep, left = kZRKeep;
};
struct LayoutZR {
    std::uint32_t LargeurGrapheMem = 0;
    int HauteurGrapheZoom = 0;
    std::uint32_t LargeurGrapheZoom = 0;
    int GaucheGrapheZoom = 0;
    PlaceZR places[80] = {};
    int count = 0;
};
// The places of the resize for a panel of width W and height H.
LayoutZR LayoutZoomR(const ZoomRRecord& z, int W, int H);

// --- the panels ----------------------------------------------------------------------------

// What the window reads of the program.
struct ZoomREnvironment {
    int* FenPrinc = nullptr;                 // panel handles by number (50)
    ViSession session = 0;
    std::int32_t* FenetreZoom = nullptr;     // Setup: top, left, height, width
    std::int32_t* FenetreInfo = nullptr;     // Setup: top, left of the information panel
    const std::int32_t* InfosVoies = nullptr;  // Setup: channel information shown
    const char* NomFichierScope = nullptr;   // the window title's instrument
    const char* NomDuScope = nullptr;        // the information panel title's instrument
    std::string dossierImages;               // the program's folder, holding "bitmap"
    // The window is maximised (its view knows) and the recorder Display menu's handler.
    std::function<bool(int panel)> Maximised;
    std::function<void(int item)> GestionMenuAffichage;
};
void SetZoomREnvironment(const ZoomREnvironment& environment);
ZoomREnvironment& ZoomREnv();

// Registers panels 39 and 14 and the callbacks they name. Idempotent.
void RegisterPanelZoomR();

int CreatePanelZoomR();
void ReloadPanelZoomR();
int ClosePanelZoomR();
void ReloadPanelInfoZR();
// Reads the 50000 samples of every channel the display has on into `Signal` (a missing
// sample takes the channel's default); -1 when any read failed (the others are still read,
// a failed channel keeps its samples). The caller holds DialCom and stopped the recording.
int LectureSignauxZoomR();
void AffichInfosVoiesZR();
void ChangeLanguePanelZoomR();
void ChangeLanguePanelInfo_ZR();
void AffichageTracesMemZR();
void AffichageTracesZR();
void AffichageCurseursZR();
void ValeurCurseursZR();
void AfficheRepereZR();
int MajPanelZoom_R();
int AjustTraceZR(int panel, int event, void* callbackData, int eventData1, int eventData2);
int ControleZoomR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ReglageMemZR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ReglageZR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The open window's handle, or 0.
int PanelZoomR();

// The trigger-type image of channel k (0-3) for a type, found in the "bitmap" folder
// whatever the case of its name; empty for a type outside 0-4.
std::string ImageTypeTriggerZR(int type, int channel);

} // namespace ostrana
