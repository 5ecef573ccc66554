// The recorder window: panel 35 on the panel model, its opening at the saved place, the
// layout of its three views (plain recording, ten faults, one fault), its keys, close and
// refresh, and its place in the live display's chain of windows.
#include "ostrana/config_scope.h"
#include "ostrana/langue_textes.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace ostrana {

// The fault list's width in the panel's layout, and the width its longest line needs ("  1 :  12/31/2026-
// 23:59:59   01/01/2027    00:00:09" in the list's font, with the list's frame and arrow).
constexpr int kTraceRFaultListWidth = 276;
constexpr int kTraceRFaultLineWidth = 340;

namespace {

inline constexpr int kDefaultHeight = 390;
inline constexpr int kDefaultWidth = 443;
inline constexpr int kBackground = 0xE0E0E0;

// Refuses a number outside the table's 50 places and a panel that is gone; 0 means not open.
int Fen(int number)
{
    const int* fen = GetTraceREnvironment().FenPrinc;
    if (!fen || number < 0 || number >= 50)
        return 0;
    const int p = fen[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}

bool InfosShown()
{
    const std::int32_t* infos = GetTraceREnvironment().InfosVoies;
    return infos && *infos != 0;
}

void Text(int panel, int control, int top, int left, int width, int height = 14)
{
    cvi::NewCtrl(panel, cvi::CtrlKind::TextMsg, control, "", top, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, height);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_BACK_COLOR, kBackground);
}

void Show(int panel, int control, bool on) { cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Place(int panel, int control, int left, int top)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, top);
}

// Every control of the window by its number; the resize places them.
void BuildTraceR(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Recorder Trace"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, kDefaultHeight);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, kDefaultWidth);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, kBackground);
    cvi::InstallPanelCallback(p, "AjustTraceR");

    cvi::NewGraph(p, kTraceRGraph, "", 0, 0, kDefaultHeight + 3, kDefaultWidth + 5);
    cvi::SetAxisRange(p, kTraceRGraph, cvi::VAL_XAXIS, 0, kPlotPoints);
    cvi::SetAxisRange(p, kTraceRGraph, cvi::VAL_YAXIS, kScaleTop, kScaleBottom);
    // A higher position has a smaller sample value: PointVideRecorder gives 524544 for position 0
    // and 393728 for 88. Reversed, the axis puts small values at the top, so traces rise with
    // their markers.
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_YREVERSE, 1);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_MARGIN_LEFT, kTracePlotLeft);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_MARGIN_RIGHT, kTracePlotRight);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_MARGIN_TOP, kTracePlotTop);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_MARGIN_BOTTOM, kTracePlotBottom);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_PLOT_BGCOLOR, 0xFFFFFF);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_GRAPH_BGCOLOR, kBackground);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_GRID_COLOR, 0xA0A0A0);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_XDIVISIONS, 10);
    cvi::SetGraphAttribute(p, kTraceRGraph, cvi::ATTR_YDIVISIONS, 8);
    cvi::InstallCtrlCallback(p, kTraceRGraph, "ReglageR");

    const char* const names[4] = {"1", "2", "3", "4"};
    for (int ch = 0; ch < 4; ++ch) {
        Text(p, kTraceRMarker1 + ch, 50 + 20 * ch, 2, 12, 12);
        cvi::SetCtrlVal(p, kTraceRMarker1 + ch, names[ch]);
        Text(p, kTraceRInfo1 + ch, 8, 15, 180, 12);
        Show(p, kTraceRInfo1 + ch, false);
    }
    for (int i = 0; i < kTraceRFaultLabels; ++i) {
        Text(p, kTraceRFaultLabel1 + i, 300, 8 + 42 * i, kTraceRFaultLabelWidth, 12);
        cvi::SetCtrlVal(p, kTraceRFaultLabel1 + i, cvi::FmtString("%d", i + 1));
    }
    Text(p, kTraceRFaultHeader, 330, 74, 260, 14);
    cvi::NewCtrl(p, cvi::CtrlKind::Ring, kTraceRFaultList, "", 346, 62);
    cvi::SetCtrlAttribute(p, kTraceRFaultList, cvi::ATTR_WIDTH, kTraceRFaultListWidth);
    cvi::SetCtrlAttribute(p, kTraceRFaultList, cvi::ATTR_HEIGHT, 18);
    for (int c : {int(kTraceRFaultUp), int(kTraceRFaultDown)}) {
        cvi::NewCtrl(p, cvi::CtrlKind::Command, c, c == kTraceRFaultUp ? "<" : ">", 347, 344);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 22);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 18);
    }
    Text(p, kTraceRPhase, 370, 320, 90, 14);
    Text(p, kTraceRTrigPos, 370, 88, 10, 10);
    cvi::SetCtrlVal(p, kTraceRTrigPos, "T");
    Text(p, kTraceRNbFichiersLabel, 320, 5, 120, 14);
    Text(p, kTraceRNbFichiers, 320, 130, 50, 14);
    cvi::SetCtrlVal(p, kTraceRNbFichiers, "0");
    AjouterReperesCurseursR(p);
    for (int c : {int(kTraceRFaultList), int(kTraceRFaultUp), int(kTraceRFaultDown)})
        cvi::InstallCtrlCallback(p, c, "AffichDefaut");
}

} // namespace

// Has to run before CreatePanelTraceR, whose LoadPanel builds the window through the resource
// registered here.
void RegisterPanelTraceR()
{
    cvi::RegisterPanelResource(kPanelTraceR, BuildTraceR);
    cvi::BindPanelCallback("AjustTraceR", AjustTraceR);
    cvi::BindCtrlCallback("ReglageR", ReglageR);
}

void ChangeLanguePanelTraceR(int panel)
{
    const int l = EnvironmentLanguage();
    const char* name = GetTraceREnvironment().NomFichierScope;
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE,
                           cvi::FmtString("- %s - %s", std::string(name ? name : ""), std::string(PanelTraceRTitle[l])));
    cvi::SetCtrlVal(panel, kTraceRFaultHeader, std::string(PanelDefautLabelDefauts[l]));
    cvi::SetCtrlVal(panel, kTraceRNbFichiersLabel, std::string(PanelTraceRNbFichier[l]));
}

// Resets the display model, loads the panel, restores its place and lays it out before showing it.
// It returns 0 whether or not the panel loaded; the entry in FenPrinc is what tells an open
// window.
int CreatePanelTraceR()
{
    const TraceREnvironment& env = GetTraceREnvironment();
    const bool two = env.Appareil2Voies && *env.Appareil2Voies != 0;
    {
        // The lock ends with this block because AjustTraceR, called further down, takes the same
        // non-recursive mutex; holding it until then would block the thread on itself.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        for (int ch = 0; ch < 4; ++ch) {
            d.PosVoie[ch] = data[Decadrage[ch]];
            d.VoieActive[ch] = data[VoieActive[ch]];
        }
        for (int ch = 0; ch < 3; ++ch)
            d.NiveauTrig[ch] = data[NiveauTrigger[ch]];
        // On a two-channel instrument the fourth place holds the external trigger's level instead
        // of channel 4's.
        d.NiveauTrig[3] = two ? data[NiveauTriggerExterne] : data[NiveauTrigger[3]];
        d.GaucheGraphe = 0;
        // With an empty mask, the first frame that has a channel differs from the model and makes
        // the refresh task place the markers.
        d.MasqueVoies = 0;
        d.LargeurGraphe = 416;
        d.HauteurGraphe = 345;
        d.RetardTrig = -4.0;
        d.NbCurseurs = 0;
        d.NbFichiersRec = 0;
        // Neither running nor stopped, so the first frame's state counts as a change and its text
        // gets written.
        d.EtatRunStop = -1;
        // Plot handles left from an earlier opening belong to a graph that is gone; kept, the
        // refresh task would try to delete them from the new one.
        ClearEnvelopePlots();
    }
    Recorder_Default_Capture = data[CaptureDefauts];
    const int p = cvi::LoadPanel(0, kPanelTraceR);
    if (p <= 0)
        return 0;
    if (env.FenPrinc)
        env.FenPrinc[kPanelTraceR] = p;
    if (const std::int32_t* g = GetTraceEnvironment().FenetreTrace) {
        // The saved place is top, left, height, width. A top under 23 becomes 22 and a left under
        // 1 becomes 0: a window saved at -40, -5 opens at 22, 0.
        cvi::SetPanelPos(p, g[0] < 23 ? 22 : g[0], g[1] < 1 ? 0 : g[1]);
        // A place never saved (zero size) keeps the panel's own size.
        if (g[2] > 0 && g[3] > 0) {
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
        }
    }
    // AjustTraceR places these four controls but does not show or hide them, so their visibility
    // is settled here.
    const bool capture = Recorder_Default_Capture != 0;
    for (int c : {int(kTraceRFaultList), int(kTraceRFaultHeader), int(kTraceRFaultUp), int(kTraceRFaultDown)})
        Show(p, c, capture);
    for (int ch = 0; ch < 4; ++ch) {
        cvi::SetCtrlVal(p, kTraceRInfo1 + ch, GetTraceRParts().InfosVoie(ch));
        Show(p, kTraceRInfo1 + ch, data[VoieActive[ch]] != 0 && InfosShown());
    }
    ChangeLanguePanelTraceR(p);
    for (int ch = 0; ch < 4; ++ch)
        cvi::SetCtrlAttribute(p, kTraceRMarker1 + ch, cvi::ATTR_BACK_COLOR, CouleurTrace[ch]);
    MajPanelTraceR();
    // A size event by direct call: the controls get their places from the window's real size
    // before DisplayPanel shows them.
    AjustTraceR(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    cvi::PlacePanelBesideShown(p);
    cvi::DisplayPanel(p);
    return 0;
}

// In a fault capture, the run state and the number of files: their 14 px rows end above the
// fault numbers' row (H - 58). At H - 67 (as for a smaller font) "RUN" lay over the number 9.
static int CaptureTextsTop(int H) { return H - 58 - 15; }

// Works out the places without touching a control or shared state. For W = 443, H = 390, L = 0 in
// a ten-fault capture, the plot is 420 wide, d = 42, the graph is 333 high, the fault numbers
// start at 332 and the run state at 317, ending at 331. Without capture the graph is 393 high and
// the run state sits at 375.
TraceRLayout LayoutTraceR(int W, int H, int L, int capture, int zoomDefaut)
{
    TraceRLayout t;
    t.HauteurGraphe = H - 15;
    t.LargeurGraphe = W - 23 - L;
    const double d = t.LargeurGraphe / 10.0;
    t.graphLeft = L;
    t.graphWidth = W + 5 - L;
    t.faultLabelsVisible = capture != 0 && zoomDefaut == 0;
    t.trigPosLeft = int(2 * d + 4 + L + 2);
    t.phaseLeft = W - 120;
    if (capture == 0) {
        t.graphHeight = H + 3;
        t.phaseTop = H - 15; // the whole 14-px run-state text above the window's foot
        t.trigPosVisible = true;
    } else {
        t.graphHeight = H - 57;
        // Above the fault numbers' row (from H - 58), clear of its last numbers.
        t.phaseTop = CaptureTextsTop(H);
        t.trigPosVisible = zoomDefaut != 0;
    }
    for (int i = 0; i < kTraceRFaultLabels; ++i)
        t.faultLabelLeft[i] = int(L + 8 + i * d + (d - kTraceRFaultLabelWidth) / 2);
    t.faultLabelTop = H - 58;
    return t;
}

// Keys, close and size events end up here, and CreatePanelTraceR calls it directly for the first
// layout. The size branch reads the cursors, stores the new plot size in the model, moves the
// controls, puts the cursors back and redraws. The order matters: the cursors must be read before
// the graph changes size and set again after it.
int AjustTraceR(int panel, int event, void*, int eventData1, int)
{
    TraceRParts& parts = GetTraceRParts();
    if (event == cvi::EVENT_KEYPRESS) {
        if (eventData1 == (cvi::KEY_CTRL | 'C'))
            cvi::ClipboardPutPanelImage(panel);
        return 0;
    }
    if (event == cvi::EVENT_CLOSE) {
        // Closing the recorder window is leaving the program.
        parts.SortirPanelCallback(panel);
        return 0;
    }
    if (event != cvi::EVENT_PANEL_SIZE)
        return 0;
    // 1. A maximised window shows the channel information.
    if (parts.Maximised(panel) && !InfosShown())
        parts.BasculerInfosVoies();
    int W = 0, H = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, H);
    // 2. The cursors stay where they were.
    double cx[2] = {}, cy[2] = {};
    int cursors = 0;
    cvi::GetGraphAttribute(panel, kTraceRGraph, cvi::ATTR_NUM_CURSORS, cursors);
    // Unless both cursors exist and are set in the model, nothing is read into cx and cy, and
    // restoring would send the cursors to 0, 0.
    const bool both = cursors >= 2 && DataTrace.Curseur1 != 0 && DataTrace.Curseur2 != 0;
    if (both)
        for (int i = 0; i < 2; ++i)
            cvi::GetGraphCursor(panel, kTraceRGraph, i + 1, cx[i], cy[i]);
    // 3.
    const int capture = Recorder_Default_Capture;
    TraceRLayout t;
    int L = 0;
    {
        // Held just to read the left edge and store the sizes. MajPanelTraceR below calls the
        // cursor read-outs, which take this mutex on the user-interface thread (see AvecModeleR),
        // so it must be free by then.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        L = d.GaucheGraphe;
        t = LayoutTraceR(W, H, L, capture, ZoomDefaut);
        d.HauteurGraphe = t.HauteurGraphe;
        d.LargeurGraphe = t.LargeurGraphe;
    }
    // 4-6.
    cvi::SetCtrlAttribute(panel, kTraceRGraph, cvi::ATTR_LEFT, t.graphLeft);
    cvi::SetCtrlAttribute(panel, kTraceRGraph, cvi::ATTR_WIDTH, t.graphWidth);
    // The fault list as wide as a fault's line with its end time where the window leaves room
    // (the layout's 276 at the least), its buttons after it (the layout's L + 344 and L + 370 then).
    const int listWidth = std::clamp(W - L - 62 - 54, kTraceRFaultListWidth, kTraceRFaultLineWidth);
    cvi::SetCtrlAttribute(panel, kTraceRFaultList, cvi::ATTR_LEFT, L + 62);
    cvi::SetCtrlAttribute(panel, kTraceRFaultList, cvi::ATTR_WIDTH, listWidth);
    cvi::SetCtrlAttribute(panel, kTraceRFaultHeader, cvi::ATTR_LEFT, L + 74);
    // In the list's width, 62 is its left edge and 54 the buttons' share. With W = 443 and L = 0
    // the list is 443 - 116 = 327 wide, "<" starts at 395 and ">" at 421, ending at 443. From W =
    // 456 on, the list stays at 340.
    cvi::SetCtrlAttribute(panel, kTraceRFaultUp, cvi::ATTR_LEFT, L + 68 + listWidth);
    cvi::SetCtrlAttribute(panel, kTraceRFaultDown, cvi::ATTR_LEFT, L + 94 + listWidth);
    Place(panel, kTraceRInfo1, L + 15, 8);
    Place(panel, kTraceRInfo1 + 1, L + 15, 19);
    Place(panel, kTraceRInfo1 + 2, L + t.LargeurGraphe / 2 + 48, 8);
    Place(panel, kTraceRInfo1 + 3, L + t.LargeurGraphe / 2 + 48, 19);
    // 7.
    for (int i = 0; i < kTraceRFaultLabels; ++i)
        Show(panel, kTraceRFaultLabel1 + i, t.faultLabelsVisible);
    // 8-9.
    cvi::SetCtrlAttribute(panel, kTraceRGraph, cvi::ATTR_HEIGHT, t.graphHeight);
    Place(panel, kTraceRPhase, t.phaseLeft, t.phaseTop);
    cvi::SetCtrlAttribute(panel, kTraceRTrigPos, cvi::ATTR_LEFT, t.trigPosLeft);
    Show(panel, kTraceRTrigPos, t.trigPosVisible);
    if (capture != 0) {
        // With H = 390 the rows below the graph are the fault numbers at 332, the header at 347
        // and the list at 363.
        cvi::SetCtrlAttribute(panel, kTraceRFaultList, cvi::ATTR_TOP, H - 27);
        cvi::SetCtrlAttribute(panel, kTraceRFaultHeader, cvi::ATTR_TOP, H - 43);
        cvi::SetCtrlAttribute(panel, kTraceRFaultUp, cvi::ATTR_TOP, H - 26);
        cvi::SetCtrlAttribute(panel, kTraceRFaultDown, cvi::ATTR_TOP, H - 26);
        Show(panel, kTraceRSingleFaultLabel, true);
        for (int i = 0; i < kTraceRFaultLabels; ++i)
            Place(panel, kTraceRFaultLabel1 + i, t.faultLabelLeft[i], t.faultLabelTop);
        Place(panel, kTraceRNbFichiersLabel, L + 5, CaptureTextsTop(H));
        Place(panel, kTraceRNbFichiers, L + 130, CaptureTextsTop(H));
    }
    // 10-11.
    if (both)
        for (int i = 0; i < 2; ++i)
            cvi::SetGraphCursor(panel, kTraceRGraph, i + 1, cx[i], cy[i]);
    MajPanelTraceR();
    cvi::RefreshGraph(panel, kTraceRGraph);
    return 0;
}

// The graph commits when a cursor is moved, and the read-outs follow at once instead of at a later
// refresh pass.
int ReglageR(int, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT)
        GetTraceRParts().ValeurCurseursR();
    return 0;
}

// Does nothing while the refresh task is off, so when the window opens before the task starts, the
// file count and its visibility are not set here.
int MajPanelTraceR()
{
    if (!TacheTraceActivee)
        return 0;
    AffichageGraticule();
    GetTraceRParts().AffichageCurseursR();
    if (const int p = Fen(kPanelTraceR)) {
        cvi::SetCtrlVal(p, kTraceRNbFichiers, cvi::FmtString("%d", int(DataTrace.NbFichiersRec)));
        // Mode 2 is the capture in files, the one in which the refresh task downloads records and
        // raises NbFichiersRec.
        const bool files = Recorder_Default_Capture == 2;
        Show(p, kTraceRNbFichiers, files);
        Show(p, kTraceRNbFichiersLabel, files);
    }
    return 0;
}

// --- the live display's chain --------------------------------------------------------------

void RecorderWindows::CreatePanelTraceR() { ostrana::CreatePanelTraceR(); }

// Only the recorder window is answered here; other panels pass to the next link, m_others.
bool RecorderWindows::PanelOpen(int panel)
{
    return panel == kPanelTraceR ? Fen(kPanelTraceR) != 0 : m_others.PanelOpen(panel);
}

// A recorder window that is not open is also passed on. For an open one, the table entry and
// envelope handles are cleared after the discard, so that neither names a panel or plot that no
// longer exists.
void RecorderWindows::DiscardPanel(int panel)
{
    const int p = panel == kPanelTraceR ? Fen(kPanelTraceR) : 0;
    if (!p) {
        m_others.DiscardPanel(panel);
        return;
    }
    cvi::DiscardPanel(p);
    if (int* fen = GetTraceREnvironment().FenPrinc)
        fen[kPanelTraceR] = 0;
    ClearEnvelopePlots();
}

// Unlike PanelOpen, does not ask m_others: 0 for a panel that is not the recorder's own or not
// open.
int RecorderWindows::OwnPanel(int panel)
{
    return panel == kPanelTraceR ? Fen(kPanelTraceR) : 0;
}

} // namespace ostrana
