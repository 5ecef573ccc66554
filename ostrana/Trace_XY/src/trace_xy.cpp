// The XY window: opening, closing, layout, source markers, cursors and read-outs.
#include "ostrana/trace_xy.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace.h"
#include "ostrana/trace_state.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ostrana {

// Opens, lays out and closes the XY window, and keeps its source markers, cursors and read-outs in
// step with the scope settings. Opening builds the panel, places it, sets the cursors and then
// runs the size handler, an order that matters because the cursor mode decides the graph's left
// edge from which the width is worked out. Markers and read-outs are redrawn from the shared model
// and do nothing while the window is closed. A dropped marker travels the other way: it becomes a
// position in the scope panel's control, which is then committed. Closing and the size update take
// the model mutex, so neither may be called with it held.
static_assert(kEventMarqueurDepose == cvi::EVENT_DROPPED);

std::atomic<int> AfficheTraceXY{0};
// Each value lies 98304 counts, or 3 divisions, from the centre 524288. As larger codes are on the
// negative side, cursor 1 starts at (-3, +3) divisions, upper left, and cursor 2 at (+3, -3),
// lower right.
double PosCurseursXY[2][2] = {{622592, 425984}, {425984, 622592}};

// The object is created on the first call, so it already exists when the static initialiser below
// fills it.
TraceXYHooks& TraceXYParts()
{
    static TraceXYHooks hooks;
    return hooks;
}

// Without a saved rectangle, opening keeps the built size and closing stores no place. The pointer
// is borrowed: whoever sets it must keep the four integers alive while the window is in use.
void ResetTraceXYParts()
{
    TraceXYHooks& h = TraceXYParts();
    h.FenetreXY = nullptr;
    h.NomDuScope = [] { return ScopeState().NomFichierScope; };
}

namespace {

// Runs the reset during static initialisation. CreatePanelTraceXY calls NomDuScope without testing
// it, and an empty std::function would throw.
const bool g_defaults = (ResetTraceXYParts(), true);

// The graph's left edge in the window: the read-outs take the room left of it. The XY
// window keeps its own, so that its cursors do not move the scope window's graph.
int g_gaucheGraphe = kGaucheSansCurseurs;

// Screen centre and counts per division of the plot points.
constexpr double kCentre = 524288;
// Eight divisions make 262144 counts, so the axes run from 393216 to 655360.
constexpr double kParDivision = 32768;
// Positions are in 1/22 division; beyond ±88 a marker is pinned to its edge.
constexpr int kPasParDivision = 22;
// Four divisions of 22 steps, the distance from the centre to an edge.
constexpr int kPositionMax = 88;
constexpr int kMarge = 8;  // plot area inside the graph
constexpr int kPasseBord = 8;  // the graph past the window's right edge
// A marker is a bar 3 px thick: the number beside it starts 3 px from its edge.
constexpr int kMarqueLongue = 10, kMarqueCourte = 3, kMarqueEpaisseur = 3;
// The numbers are 10 px high, as the scope window's: an X marker's stands in the graph's top
// margin (its foot on the plot's edge) and a Y marker's over its marker.
constexpr int kHauteurNumero = 10;

// Both axes' markers and labels for the four channels, as plain control numbers. They repeat the
// ranges of the control enum and have to change with it.
constexpr int kMarqueursEtLabels[] = {11, 12, 13, 14, 15, 16, 17, 18, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int kLecturesX[] = {kXYCadreX, kXYNomX, kXYX1, kXYX2, kXYdX};
constexpr int kLecturesY[] = {kXYCadreY, kXYNomY, kXYY1, kXYY2, kXYdY};

// The window table may not be set yet. Panel and PanelScope then give 0, which their callers take
// as no window.
int* Fen() { return ScopeState().FenPrinc; }
int Panel() { return Fen() ? Fen()[kPanelTraceXY] : 0; }
int PanelScope() { return Fen() ? Fen()[kScopePanel] : 0; }

// The result indexes per-channel arrays and is added to control numbers, so a stored value outside
// 0 to 3 is brought to the nearest end: 7 becomes 3.
int SourceX() { return std::clamp(int(data[VoiesXY[0]]), 0, 3); }
int SourceY() { return std::clamp(int(data[VoiesXY[1]]), 0, 3); }

void Visible(int p, int c, bool on) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Couleur(int p, int c, int colour) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, colour); }
void Place(int p, int c, int top, int left)
{
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_TOP, top);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_LEFT, left);
}

// The flag supplied by the window environment has priority; the scope state's own copy serves when
// none was supplied.
bool InfosVoies()
{
    const ScopeWindowEnvironment& e = GetScopeWindowEnvironment();
    return e.InfosVoies ? *e.InfosVoies != 0 : ScopeState().InfosVoies != 0;
}

void Texte(int p, int c, int top, int left, int width, const std::string& text = "")
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, c, "", top, left);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 16);
    cvi::SetCtrlVal(p, c, text);
}

// Registered by InstallTraceXY as the builder of this panel. The 360 x 360 size stays when no
// saved size is given, and the final positions come from AfficheRepereXY and AjustTraceXY.
void Build(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 360);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 360);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
    // Callbacks are attached by name; this string and those used below must match the names bound
    // in InstallTraceXY.
    cvi::InstallPanelCallback(p, "AjustTraceXY");

    cvi::NewGraph(p, kXYGraphe, "", 0, kGaucheSansCurseurs, 360, 360);
    // Larger codes lie on the negative side of both axes.
    cvi::SetAxisRange(p, kXYGraphe, cvi::VAL_XAXIS, kCentre - 4 * kParDivision, kCentre + 4 * kParDivision);
    cvi::SetAxisRange(p, kXYGraphe, cvi::VAL_YAXIS, kCentre - 4 * kParDivision, kCentre + 4 * kParDivision);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_XREVERSE, 1);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_YREVERSE, 1);
    for (cvi::GraphAttr a : {cvi::ATTR_MARGIN_LEFT, cvi::ATTR_MARGIN_TOP, cvi::ATTR_MARGIN_BOTTOM})
        cvi::SetGraphAttribute(p, kXYGraphe, a, kMarge);
    // The graph reaches 8 px past the window's right edge (its width is the window's + 8 - its
    // left): the plot area ends as far inside the window as it starts, its right border shown.
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_MARGIN_RIGHT, kMarge + kPasseBord);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_PLOT_BGCOLOR, 0x000000);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_GRAPH_BGCOLOR, 0xE0E0E0);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_GRID_COLOR, 0x606060);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_XDIVISIONS, 8);
    cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_YDIVISIONS, 8);
    cvi::InstallCtrlCallback(p, kXYGraphe, "ReglageXY");

    // Every channel gets a marker and a label on both edges, so a change of source needs no new
    // controls: AfficheRepereXY just shows another pair.
    for (int n = 0; n < 4; ++n) {
        for (int c : {kXYMarqueX + n, kXYMarqueY + n}) {
            cvi::NewCtrl(p, cvi::CtrlKind::Decoration, c, "", 0, 0);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, kMarqueEpaisseur);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, kMarqueEpaisseur);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_BACK_COLOR, CouleurTrace[n]);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_DRAGGABLE, 1);
            cvi::InstallCtrlCallback(p, c, "RefVoieXY");
        }
        // In the channel's colour: where the number reaches the black plot it still shows.
        for (int c : {kXYLabelX + n, kXYLabelY + n}) {
            Texte(p, c, 0, 0, 10, std::to_string(n + 1));
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, kHauteurNumero);
            Couleur(p, c, CouleurTrace[n]);
        }
    }
    Texte(p, kXYInfoX, 12, kMarge, 200);
    Texte(p, kXYInfoY, 30, kMarge, 200);
    Texte(p, kXYRefX, 0, 0, 150);
    Texte(p, kXYRefY, 0, 0, 150);
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kXYCadreX, "", 20, 4);
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kXYCadreY, "", 110, 4);
    // The frames end at 4 + 118 = 122, inside the 128 px column left of the graph. The X frame
    // covers 20 to 104 and its last text 84 to 100; the Y frame covers 110 to 194 and its last
    // text 174 to 190.
    for (int c : {kXYCadreX, kXYCadreY}) {
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 118);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 84);
    }
    const int x[4] = {kXYNomX, kXYX1, kXYX2, kXYdX};
    const int y[4] = {kXYNomY, kXYY1, kXYY2, kXYdY};
    for (int i = 0; i < 4; ++i) {
        Texte(p, x[i], 24 + 20 * i, 8, 112);
        Texte(p, y[i], 114 + 20 * i, 8, 112);
    }
}

// Volts (or the unit) per division of a source as its last curve shows it.
double Echelle(int n)
{
    const ScopePanelState& st = ScopeState();
    // A math curve carries its own scale. A channel's is the probe coefficient times the table
    // value, so a coefficient of 10 on 0.5 per division gives 5.
    if (data[MathActive[n]])
        return st.sensibFct[n];
    const EchelleVoie& t = st.dataTrace[n];
    return double(t.CoefSonde) * SensRange[IndexSensValide(t.IndexSensibilite)];
}

// Converts a plot code to signed divisions from the centre. The subtraction is reversed because
// larger codes are negative: 425984 gives 98304 / 262144 * 8 = 3 and 622592 gives -3.
double Divisions(double c) { return (kCentre - c) / 262144 * 8; }

// Memory display takes priority over math, and math over the plain channel. n counts from 0, so n
// = 1 on axis Y with neither active gives "Y = CH2".
std::string NomSource(int n, char axis)
{
    const char* kind = data[MemoireAffichee[n]] ? "MEM" : data[MathActive[n]] ? "MATH" : "CH";
    return std::string(1, axis) + " = " + kind + std::to_string(n + 1);
}

// Copies the graph's cursors, numbered from 1, into the remembered positions. Callers do this only
// when the cursor flags in DataTrace are set, and before they change the graph.
void LireCurseurs()
{
    const int p = Panel();
    for (int i = 0; i < 2; ++i)
        cvi::GetGraphCursor(p, kXYGraphe, i + 1, PosCurseursXY[i][0], PosCurseursXY[i][1]);
}

} // namespace

void ChangeLanguePanelTraceXY(int panel)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE,
                           "- " + ScopeState().NomFichierScope + " - " + std::string(ostrana::Texte(PanelTraceXYTitle)));
}

// The XY window at its saved place unless it would cover another window; else beside the scope trace window (where the FFT window would be),
// beside the main window, or at the screen's right edge.
static void PlaceXY(int p)
{
    int top = 0, left = 0, width = 0, screenHeight = 0, screenWidth = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, width);
    cvi::GetMonitorSize(0, screenHeight, screenWidth);
    // The candidate places are listed in order of preference, starting with the one the panel has
    // now.
    std::vector<cvi::PanelPlace> places{{top, left}};
    for (int number : {kWinTrace, kWinMain})
        if (const int w = Fen()[number]; w > 0) {
            int t = 0, l = 0, wd = 0;
            cvi::GetPanelAttribute(w, cvi::ATTR_TOP, t);
            cvi::GetPanelAttribute(w, cvi::ATTR_LEFT, l);
            cvi::GetPanelAttribute(w, cvi::ATTR_WIDTH, wd);
            // The new window starts right of the other one, clear of both frame borders plus 6 px:
            // a left of 100 and a width of 500 give 606 plus twice the border.
            places.push_back({t, l + wd + 2 * cvi::kFrameBorder + 6});
        }
    places.push_back({cvi::kFrameTitleBar, screenWidth});
    places.push_back({screenHeight, screenWidth});
    cvi::PlacePanelBesideShown(p, Fen()[kWinTrace], places);
}

// Returns 0 on success, and also when there is no window table; a failed load returns the loader's
// own result. An open window is closed first, which stores its place, so the new one comes back
// from that same rectangle.
int CreatePanelTraceXY()
{
    if (!Fen())
        return 0;
    if (AfficheTraceXY)
        ClosePanelTraceXY();
    const int p = cvi::LoadPanel(0, kPanelTraceXY);
    if (p <= 0)
        return p;
    // Stored at once because the cursor and marker functions called below find the panel through
    // this table.
    Fen()[kPanelTraceXY] = p;
    if (const std::int32_t* r = TraceXYParts().FenetreXY) {
        // The rectangle holds top, left, height and width. A top under 23 becomes 22 and a left
        // under 1 becomes 0; a zero height or width keeps the built one. So {0, -5, 0, 0} asks for
        // (22, 0) at 360 x 360.
        cvi::SetPanelPos(p, r[0] < 23 ? 22 : r[0], r[1] < 1 ? 0 : r[1]);
        if (r[2] > 0)
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, r[2]);
        if (r[3] > 0)
            cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, r[3]);
    }
    PlaceXY(p);
    // Must be set before the cursor and marker calls below, which return at once while it is 0.
    AfficheTraceXY = 1;
    ChangeLanguePanelTraceXY(p);

    const int x = SourceX(), y = SourceY();
    for (int n = 0; n < 4; ++n) {
        Couleur(p, kXYMarqueY + n, CouleurTrace[n]);
        Couleur(p, kXYMarqueX + n, CouleurTrace[n]);
    }
    Couleur(p, kXYNomX, CouleurTrace[x]);
    Couleur(p, kXYNomY, CouleurTrace[y]);
    Couleur(p, kXYX1, kCouleurCurseur1);
    Couleur(p, kXYY1, kCouleurCurseur1);
    Couleur(p, kXYX2, kCouleurCurseur2);
    Couleur(p, kXYY2, kCouleurCurseur2);
    Couleur(p, kXYInfoX, CouleurTrace[x]);
    cvi::SetCtrlVal(p, kXYInfoX, TexteAffiche(GetInfosVoie(PanelScope(), x)));
    Couleur(p, kXYInfoY, CouleurTrace[y]);
    cvi::SetCtrlVal(p, kXYInfoY, TexteAffiche(GetInfosVoie(PanelScope(), y)));

    std::string tx, ty;
    // With no scope panel both names stay empty and the title is still written.
    if (PanelScope() > 0) {
        cvi::GetCtrlAttribute(PanelScope(), kCtrlVoie + x, cvi::ATTR_LABEL_TEXT, tx);
        cvi::GetCtrlAttribute(PanelScope(), kCtrlVoie + y, cvi::ATTR_LABEL_TEXT, ty);
    }
    // Replaces the general title that ChangeLanguePanelTraceXY has just set with one naming the
    // two sources.
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, "- " + TraceXYParts().NomDuScope() + " - XY : " + tx + " - " + ty);

    // The cursors come first: they set g_gaucheGraphe, which the size handler uses for the graph
    // width. In the other order the graph would be sized for the previous left edge. The panel is
    // displayed last, already laid out.
    AffichageCurseursXY();
    AjustTraceXY(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    AffichageGraticule();
    cvi::DisplayPanel(p);
    return 0;
}

int ClosePanelTraceXY()
{
    // A refresh pass places the markers and read-outs holding the model lock: the panel
    // goes only once it has ended.
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    // Cleared under the lock, so a refresh pass that gets the lock next finds the window closed
    // and leaves the panel alone.
    AfficheTraceXY = 0;
    const int p = Panel();
    if (p > 0) {
        // The place has to be read before the panel is discarded. With no panel open this whole
        // step is skipped, so a stored place is not overwritten.
        if (std::int32_t* r = TraceXYParts().FenetreXY) {
            cvi::GetPanelAttribute(p, cvi::ATTR_TOP, r[0]);
            cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, r[1]);
            cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, r[2]);
            cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, r[3]);
        }
        cvi::DiscardPanel(p);
    }
    if (Fen())
        Fen()[kPanelTraceXY] = 0;
    return 0;
}

// Clears the window's bit in the stored display flags and leaves the others, so 7 becomes 5, then
// closes. ClosePanelTraceXY alone keeps the bit, which is what reopening the window needs.
void FermerTraceXY()
{
    data[FenetresTrace] = static_cast<std::uint16_t>(data[FenetresTrace] & ~2);
    ClosePanelTraceXY();
}

// Panel callback for the copy key, the close box and resizing. CreatePanelTraceXY also calls it
// directly to get the first layout.
int AjustTraceXY(int panel, int event, void*, int eventData1, int)
{
    if (event == cvi::EVENT_KEYPRESS && eventData1 == kToucheCtrlCXY) {
        cvi::ClipboardPutPanelImage(panel);
    } else if (event == cvi::EVENT_CLOSE) {
        FermerTraceXY();
        // The close box bypasses the scope panel's XY switch, so the switch is set to off here.
        if (PanelScope() > 0)
            cvi::SetCtrlVal(PanelScope(), kCtrlXY, 0);
    } else if (event == cvi::EVENT_PANEL_SIZE) {
        const ScopeWindowEnvironment& e = GetScopeWindowEnvironment();
        // A maximised window asks for the channel information if it is off. The InfosVoies test
        // stops further resizes from asking again once it is on.
        if (e.Maximised && e.Maximised(panel) && !InfosVoies() && e.GestionMenuAffichage)
            e.GestionMenuAffichage(55);
        // The cursor positions are read before the graph changes size and written back afterwards,
        // so they keep their graph coordinates.
        const bool both = DataTrace.Curseur1XY != 0 && DataTrace.Curseur2XY != 0;
        if (both)
            LireCurseurs();
        int H = 0, W = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, H);
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
        const int L = g_gaucheGraphe;
        {
            // The mutex is not recursive, so the lock is confined to the two model fields and
            // released before the control and drawing calls.
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            DataTrace.HauteurGrapheXY = H;
            DataTrace.LargeurGrapheXY = W + 8 - L;
        }
        cvi::SetCtrlAttribute(panel, kXYGraphe, cvi::ATTR_HEIGHT, H);
        // The graph always ends 8 px past the window: for a width of 360 it is 370 wide from -2,
        // or 240 wide from 128, and ends at 368 both times.
        cvi::SetCtrlAttribute(panel, kXYGraphe, cvi::ATTR_WIDTH, W + 8 - L);
        cvi::SetCtrlAttribute(panel, kXYInfoX, cvi::ATTR_LEFT, L + 8);
        cvi::SetCtrlAttribute(panel, kXYInfoY, cvi::ATTR_LEFT, L + 8);
        if (both)
            for (int i = 0; i < 2; ++i)
                cvi::SetGraphCursor(panel, kXYGraphe, i + 1, PosCurseursXY[i][0], PosCurseursXY[i][1]);
        AfficheRepereXY();
        cvi::ProcessDrawEvents();
    }
    return 0;
}

// Redraws the markers from the model's positions and channel mask. It takes no lock itself,
// because the refresh thread calls it while already holding the model mutex and a second lock
// would block it.
void AfficheRepereXY()
{
    const int p = Panel();
    if (!AfficheTraceXY || p <= 0)
        return;
    int h = 0, w = 0;
    cvi::GetGraphAttribute(p, kXYGraphe, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    cvi::GetGraphAttribute(p, kXYGraphe, cvi::ATTR_PLOT_AREA_WIDTH, w);
    // All sixteen are hidden first, since the sources may have changed since the last call and the
    // old channel's marker would stay.
    for (int c : kMarqueursEtLabels)
        Visible(p, c, false);
    const int G = g_gaucheGraphe;
    const int x = SourceX(), y = SourceY();
    const bool infos = InfosVoies();

    {
        const int o = DataTrace.PosVoie[x];
        // Bit n of the mask stands for channel n + 1, so a mask of 5 shows CH1 and CH3.
        const bool on = (DataTrace.MasqueVoies >> x & 1) != 0;
        double X;
        int shift, height;
        if (o > kPositionMax) {
            // Past the right edge the number goes to the left of the marker, where there is still
            // room, and the short marker tells that the real position lies outside.
            X = w + 15, shift = -8, height = kMarqueCourte;
        } else if (o < -kPositionMax) {
            X = 2, shift = 3, height = kMarqueCourte;
        } else {
            // The centre is 4 divisions in, plus the 8 px margin. With w = 344, a position of 0
            // gives 180 and a position of 22, one division, gives 5 * 43 + 8 = 223.
            X = (4 + double(o) / kPasParDivision) * w / 8 + 8, shift = 3, height = kMarqueLongue;
        }
        const int m = kXYMarqueX + x, l = kXYLabelX + x;
        cvi::SetCtrlAttribute(p, m, cvi::ATTR_HEIGHT, height);
        cvi::SetCtrlAttribute(p, m, cvi::ATTR_WIDTH, kMarqueEpaisseur);
        Place(p, m, 0, int(std::trunc(X)) + G);
        Place(p, l, 0, int(std::trunc(X)) + shift + G);
        Visible(p, m, on);
        Visible(p, l, on);
        Visible(p, kXYInfoX, on && infos);
    }
    {
        const int o = DataTrace.PosVoie[y];
        const bool on = (DataTrace.MasqueVoies >> y & 1) != 0;
        double Y;
        int shift, width;
        if (o > kPositionMax) {
            Y = 0, shift = -3, width = kMarqueCourte;
        } else if (o < -kPositionMax) {
            Y = h + 13, shift = 9, width = kMarqueCourte;
        } else {
            // The sign is opposite to X because pixels grow downwards while positions grow
            // upwards: with h = 344, a position of 22 gives 3 * 43 + 8 = 137, above the centre at
            // 180.
            Y = (4 - double(o) / kPasParDivision) * h / 8 + 8, shift = 9, width = kMarqueLongue;
        }
        const int m = kXYMarqueY + y, l = kXYLabelY + y;
        cvi::SetCtrlAttribute(p, m, cvi::ATTR_WIDTH, width);
        cvi::SetCtrlAttribute(p, m, cvi::ATTR_HEIGHT, kMarqueEpaisseur);
        Place(p, m, int(std::trunc(Y)), G);
        // The number at the graph's left edge, but inside the window (the graph starts 2 px
        // past it while the cursors are off).
        Place(p, l, int(std::trunc(Y)) - shift, std::max(G, 0));
        Visible(p, m, on);
        Visible(p, l, on);
        Visible(p, kXYInfoY, on && infos);
    }
    // The two reference texts appear together, and only if both sources have a reference.
    const bool refs = PtRef[x][0] != 0 && PtRef[y][0] != 0;
    Couleur(p, kXYRefX, CouleurTraceRef[x]);
    // The length is bounded by the field size, as the text may fill its field without a
    // terminating zero.
    cvi::SetCtrlVal(p, kXYRefX, TexteAffiche(std::string(UnitRef[x], ::strnlen(UnitRef[x], kUnitTextSize))));
    Couleur(p, kXYRefY, CouleurTraceRef[y]);
    cvi::SetCtrlVal(p, kXYRefY, TexteAffiche(std::string(UnitRef[y], ::strnlen(UnitRef[y], kUnitTextSize))));
    Visible(p, kXYRefX, refs);
    Visible(p, kXYRefY, refs);
    Place(p, kXYRefX, h - 2, G + 10);
    Place(p, kXYRefY, h - 2, w / 2 + 10 + G);
}

// Switches the cursors and their read-outs on or off from the lowest bit of the cursor mode, and
// chooses the graph's left edge to suit.
void AffichageCurseursXY()
{
    const int p = Panel();
    if (p <= 0)
        return;
    // Saved before the cursor count changes below, so that cursors switched off come back later
    // where the user left them.
    if (DataTrace.Curseur1XY != 0)
        LireCurseurs();
    const int x = SourceX(), y = SourceY();
    if (data[ModeCurseurs] & 1) {
        DataTrace.Curseur1XY = 1;
        DataTrace.Curseur2XY = 2;
        cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_NUM_CURSORS, 2);
        cvi::SetCtrlVal(p, kXYNomX, NomSource(x, 'X'));
        cvi::SetCtrlVal(p, kXYNomY, NomSource(y, 'Y'));
        Couleur(p, kXYNomX, CouleurTrace[x]);
        Couleur(p, kXYdX, CouleurTrace[x]);
        Couleur(p, kXYNomY, CouleurTrace[y]);
        Couleur(p, kXYdY, CouleurTrace[y]);
        for (int c : kLecturesX)
            Visible(p, c, true);
        for (int c : kLecturesY)
            Visible(p, c, true);
        const int colours[2] = {kCouleurCurseur1, kCouleurCurseur2};
        for (int i = 0; i < 2; ++i) {
            cvi::SetCursorAttribute(p, kXYGraphe, i + 1, cvi::ATTR_CURSOR_COLOR, colours[i]);
            cvi::SetCursorAttribute(p, kXYGraphe, i + 1, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
            cvi::SetCursorAttribute(p, kXYGraphe, i + 1, cvi::ATTR_CURSOR_POINT_STYLE, 10);
        }
        // Only the left edge moves here. The width is worked out from g_gaucheGraphe in
        // AjustTraceXY, which has to run afterwards for the graph to end at the same place in the
        // window.
        g_gaucheGraphe = kGaucheAvecCurseurs;
        cvi::SetCtrlAttribute(p, kXYGraphe, cvi::ATTR_LEFT, kGaucheAvecCurseurs);
        for (int i = 0; i < 2; ++i)
            cvi::SetGraphCursor(p, kXYGraphe, i + 1, PosCurseursXY[i][0], PosCurseursXY[i][1]);
        // Comes after the flag and the cursor positions are set, because it returns while the flag
        // is 0 and reads the cursors back from the graph.
        ValeurCurseursXY();
    } else {
        DataTrace.Curseur1XY = DataTrace.Curseur2XY = 0;
        cvi::SetGraphAttribute(p, kXYGraphe, cvi::ATTR_NUM_CURSORS, 0);
        g_gaucheGraphe = kGaucheSansCurseurs;
        cvi::SetCtrlAttribute(p, kXYGraphe, cvi::ATTR_LEFT, kGaucheSansCurseurs);
        for (int c : kLecturesX)
            Visible(p, c, false);
        for (int c : kLecturesY)
            Visible(p, c, false);
    }
    AfficheRepereXY();
}

// Reads both cursors from the graph and writes position 1, position 2 and their distance for each
// axis, in the unit of that axis's source. Like AfficheRepereXY it takes no lock, as the refresh
// thread calls it with the mutex held.
void ValeurCurseursXY()
{
    const int p = Panel();
    if (!AfficheTraceXY || p <= 0 || DataTrace.Curseur1XY == 0)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cvi::GetGraphCursor(p, kXYGraphe, 1, x1, y1);
    cvi::GetGraphCursor(p, kXYGraphe, 2, x2, y2);
    const ScopePanelState& st = ScopeState();
    const auto show = [&](int n, bool yAxis, double c1, double c2) {
        const int controls[3] = {yAxis ? kXYY1 : kXYX1, yAxis ? kXYY2 : kXYX2, yAxis ? kXYdY : kXYdX};
        if (!data[VoieActive[n]]) {
            // A source that is off shows its texts without values.
            const char* const off[2][3] = {{"X1 = ...", "X2 = ...", "dX = ..."}, {"Y1 = ...", "Y2 = ", "dY = "}};
            for (int i = 0; i < 3; ++i)
                cvi::SetCtrlVal(p, controls[i], std::string(off[yAxis][i]));
            return;
        }
        const double S = Echelle(n);
        // At most three characters are taken, so a unit field that is full and unterminated is not
        // overrun.
        const std::string unit(st.dataTrace[n].Unite, ::strnlen(st.dataTrace[n].Unite, 3));
        const double d1 = Divisions(c1), d2 = Divisions(c2);
        const char a = yAxis ? 'Y' : 'X';
        cvi::SetCtrlVal(p, controls[0], TexteAffiche(std::string(1, a) + "1 = " + Format_unite(S * d1, unit)));
        cvi::SetCtrlVal(p, controls[1], TexteAffiche(std::string(1, a) + "2 = " + Format_unite(S * d2, unit)));
        // The distance has no sign, whichever cursor is further along. With the starting cursors
        // and 0.5 V per division, X1 is -1.5 V, X2 is 1.5 V and dX is 3 V.
        cvi::SetCtrlVal(p, controls[2], TexteAffiche(std::string("d") + a + " = " + Format_unite(S * std::fabs(d1 - d2), unit)));
    };
    show(SourceX(), false, x1, x2);
    show(SourceY(), true, y1, y2);
}

// The read-outs are worked out on a commit. A value change just gives the active cursor its long
// cross again.
int ReglageXY(int panel, int control, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT) {
        ValeurCurseursXY();
    } else if (event == cvi::EVENT_VAL_CHANGED) {
        int active = 0;
        cvi::GetActiveGraphCursor(panel, control, active);
        if (active > 0)
            cvi::SetCursorAttribute(panel, control, active, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
    }
    return 0;
}

// Turns the pixel position of a dropped marker into divisions from the centre and hands it to the
// scope panel's position control. It ignores other events and controls. The marker's final place
// comes from the model at the next AfficheRepereXY.
int RefVoieXY(int panel, int control, int event, void*, int eventData1, int eventData2)
{
    if (event != kEventMarqueurDepose)
        return 0;
    int h = 0, w = 0;
    cvi::GetGraphAttribute(panel, kXYGraphe, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    cvi::GetGraphAttribute(panel, kXYGraphe, cvi::ATTR_PLOT_AREA_WIDTH, w);
    int n;
    double v;
    if (control >= kXYMarqueY && control < kXYMarqueY + 4) {
        n = control - kXYMarqueY;
        // Takes off the plot margin, then limits the result to the plot. This is the inverse of
        // the marker placing: with h = 344, a top of 137 gives 129, and (344 - 129) / 43 - 4 is +1
        // division.
        double p = eventData1 - 8;
        if (p > h) {
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, h + 8);
            cvi::SetCtrlAttribute(panel, kXYLabelY + n, cvi::ATTR_TOP, h - 1);
            p = h;
        }
        if (p < 0)
            p = 0;
        // A plot area without height gives 0 instead of a division by zero.
        v = h > 0 ? (h - p) / (h / 8.0) - 4 : 0;
    } else if (control >= kXYMarqueX && control < kXYMarqueX + 4) {
        n = control - kXYMarqueX;
        const int L = std::max(g_gaucheGraphe, 0);
        double p = std::trunc(double(eventData2 - L - 8));
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, kMarqueLongue);
        if (p > w) {
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, L + w + 8);
            cvi::SetCtrlAttribute(panel, kXYLabelX + n, cvi::ATTR_LEFT, L + w + 8 + 3);
            p = w;
        }
        if (p < 0) {
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, L + 8);
            cvi::SetCtrlAttribute(panel, kXYLabelX + n, cvi::ATTR_LEFT, L + 8 + 3);
            p = 0;
        }
        // The sign is turned so that right is positive. With the graph at 128 and w = 344, a left
        // of 351 gives p = 215, then 129 / 43 - 4 = -1, so v is +1 division.
        v = w > 0 ? -((w - p) / (w / 8.0) - 4) : 0;
    } else {
        return 0;
    }
    // Uses the current settings, whereas Echelle takes the probe and sensitivity of the last
    // curve: the position is a new setting, not a reading of what is drawn.
    const double scale = data[MathActive[n]] ? ScopeState().sensibFct[n] : SensRange[IndexSensValide(data[Sensibilite[n]])];
    double S = double(data[Sonde[n]]) * scale;
    // The prefix is chosen from the scale per division, not from the position, so the number sent
    // is in the same unit wherever the marker was dropped.
    S *= MultiplicateurAffichage(PrefixeEchelle(S));
    const int scope = PanelScope();
    if (scope > 0) {
        cvi::SetCtrlVal(scope, kCtrlPosition + n, S * v);
        // Writing the value does not run the control's callback, so the commit is passed on
        // explicitly. With no scope panel the drop changes no setting.
        ControleScope(scope, kCtrlPosition + n, cvi::EVENT_COMMIT, nullptr, 0, 0);
    }
    return 0;
}

// Axis 0 writes the X read-out and any other value the Y one; with the window closed the call does
// nothing.
void InfosSourceXY(int axis, const std::string& info)
{
    const int p = Panel();
    if (p > 0)
        cvi::SetCtrlVal(p, axis == 0 ? kXYInfoX : kXYInfoY, TexteAffiche(info));
}

// Has to run before the window is first opened, since loading panel 36 depends on the builder
// registered here and the builder's callback names on the bindings.
void InstallTraceXY()
{
    cvi::RegisterPanelResource(kPanelTraceXY, Build);
    cvi::BindPanelCallback("AjustTraceXY", AjustTraceXY);
    cvi::BindCtrlCallback("ReglageXY", ReglageXY);
    cvi::BindCtrlCallback("RefVoieXY", RefVoieXY);
    ScopePanelParts& s = ScopeParts();
    s.AfficheTraceXY = [] { return AfficheTraceXY.load() != 0; };
    // Goes through FermerTraceXY and not ClosePanelTraceXY, so closing from the scope panel also
    // clears the stored display bit.
    s.CloseTraceXY = [] { FermerTraceXY(); };
    s.ValeurCurseursXY = [] { ValeurCurseursXY(); };
}

} // namespace ostrana
