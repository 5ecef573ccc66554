// The FFT window: panel 34 on the panel model, its opening and closing, the spectra of every
// pass, the frequency zoom with its scroll bar, the channel markers and their drop, the
// cursors with their read-outs and the peak search.
#include "ostrana/trace_fft.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <span>
#include <string>

namespace ostrana {

// One row per channel, rewritten by TraceCourbesFFT on a pass with the window open. The values are
// graph ordinates with the channel's vertical offset already added, so whoever turns one into a
// level must take the offset out again, as ValeurCurseursImpl does.
std::int32_t SignalFFT[4][kFftPoints] = {};
// Entries 0 to 3 hold the plots of the live spectra and 4 to 7 those of the references, so channel
// 2 uses entries 2 and 6. Zero means nothing is plotted; an identifier is valid only in the graph
// that issued it, which is why opening and closing clear the table.
int IdentPlotFFT[8] = {};
// Number of bins on show when each reference was last plotted. TraceCourbesFFT compares it with
// the present span to know that a zoom step calls for a new plot.
int NbPointsRefFFT[4] = {};
int AfficheTraceFFT = 0;
// One row per cursor, holding x then y. The x counts bins from the left edge of the view, not from
// bin 0, and both x at zero is read as "not placed yet" by AffichageCurseursImpl.
double PosCurseursFFT[2][2] = {{0, 425984}, {0, 622592}};
int PlotFenetreRechercheFFT = 0;
ZoomFFTState ZoomFFT;

namespace {

TraceFFTEnvironment g_env;
// Shared by the callbacks and the drawing, so it is read and written under TraceModelMutex. Its
// exists flag tells whether the scroll bar is in use; the control itself stays on the panel,
// hidden, when the flag is false.
ScrollBarFFTState g_scroll;
int g_ownFenPrinc[50] = {};

inline constexpr int kScopeWindowZoom = 47;   // scope window: its zoom button, dimmed with the FFT open
inline constexpr int kScopeWindowPhase = 21;  // scope window: the acquisition state
inline constexpr int kCtrlC = 0x10000 | 'C';
inline constexpr double kZeroLinear = 425984;  // the read-outs' zero line on the linear scale

// Chooses the table of panel handles by priority: the scope state's, then the scope window
// environment's, then the local array, so that the window can be opened even when neither of the
// others has been supplied.
int* Fen()
{
    if (ScopeState().FenPrinc)
        return ScopeState().FenPrinc;
    if (GetScopeWindowEnvironment().FenPrinc)
        return GetScopeWindowEnvironment().FenPrinc;
    return g_ownFenPrinc;
}

// Turns a stale or unset handle into 0, so callers can use the result directly as a condition
// before touching the panel.
int Open(int number)
{
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}
int Window() { return Open(kWinTraceFFT); }
ViSession Session() { return ScopeState().session; }
int Lang() { return LangueValide(ScopeState().LangueAppli); }

double F(int index) { return HzParDivision(index); }

std::string Unite(double value, const char* unit) { return TexteAffiche(Format_unite(value, unit)); }
void Text(int p, int c, const std::string& t) { cvi::SetCtrlVal(p, c, t); }
void Show(int p, int c, bool on) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, on ? 1 : 0); }

// The zoom shown: percent of the 1250 bins, and the first bin, as the set-up database holds them.
double Zoom() { return data[FacteurZoomFFT]; }
// The clamp keeps the result usable as an index: at the extreme, 1249, one computed bin still lies
// to its right edge, so plotting from it has at least one point.
int FirstBin() { return std::clamp(int(data[PositionZoomFFT]), 0, kFftBins - 1); }
int TimeBaseIndex() { return data[BaseDeTemps]; }

// Volts per division of channel n (its math function's scale while it shows one).
double VoltsParDivision(int n)
{
    const EchelleVoie& t = ScopeState().dataTrace[n];
    if (data[MathActive[n]])
        return ScopeState().sensibFct[n];
    return SensRange[IndexSensValide(t.IndexSensibilite)];
}
double ProbeOf(int n) { return ScopeState().dataTrace[n].CoefSonde; }

void SetHzDiv(int p, int index) { Text(p, kFftCtrlHzDiv, Unite(F(index), "Hz/div")); }

// --- the zoom's scroll bar -------------------------------------------------------------
void SetScrollBar(double centre)
{
    // The centre is a bin number, and half the visible span is taken from it to get the left edge.
    // With a 10 % zoom the span is 125 bins, so centre 200 gives 200 - 62.5, truncated to 137,
    // within a maximum of 1125 and with a page of 112. Callers must have stored the zoom and set
    // FacteurZoomBarreFFT first, since both are read here.
    const double zb = ZoomFFT.FacteurZoomBarreFFT;
    const double z = Zoom();
    g_scroll.maximum = int(1250 * (1 - zb / 100));
    g_scroll.value = std::clamp(int(centre - z * 2500 / 400), 0, std::max(g_scroll.maximum, 0));
    g_scroll.page = int(1250 * (1 - zb / 100) * zb / 100);
    // The state above is updated even without a window. The control gets its maximum before its
    // value, and a page of at least 1 because the computed page falls to 0 at 100 %.
    if (const int p = Window(); p && g_scroll.exists) {
        cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_MAX_VALUE, double(std::max(g_scroll.maximum, 0)));
        cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_PAGE_SIZE, std::max(g_scroll.page, 1));
        cvi::SetCtrlVal(p, kFftCtrlScrollBar, g_scroll.value);
    }
}

void CreateScrollBar(int p)
{
    DataTraceRecord& d = DataTrace;
    // A second call changes nothing. Setting the flag is what lets SetScrollBar reach the control
    // and AjustImpl place it, so this has to come before both when the zoom is switched on.
    if (g_scroll.exists)
        return;
    g_scroll.exists = true;
    d.ScrollBarZoomFFT = 1;
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_TOP, d.HauteurGrapheFFT - 5);
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_LEFT, d.GaucheGraphe + 10);
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_WIDTH, d.LargeurGrapheFFT);
    // 15 px high: it ends right above the zoom buttons (at H - 23), which it would cover by a row.
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_HEIGHT, 15);
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_BACK_COLOR, 0xB0B0B0);
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_MIN_VALUE, 0.0);
    Show(p, kFftCtrlScrollBar, true);
}

void DiscardScrollBar(int p)
{
    // Clearing the state also clears exists, so that FFT_ScrollBarCallback and the layout ignore
    // the hidden control until CreateScrollBar takes it up again.
    g_scroll = {};
    DataTrace.ScrollBarZoomFFT = 0;
    if (p)
        Show(p, kFftCtrlScrollBar, false);
}

// The left edge reads "0Hz" only when the view starts at bin 0; otherwise "<" tells that part of
// the spectrum lies to the left.
void SetStart(int p, int b) { Text(p, kFftCtrlStart, b != 0 ? "<" : "0Hz"); }

// --- implementations (TraceModelMutex held) ----------------------------------------------
void AfficheRepereImpl();
void ValeurCurseursImpl();
void AjustImpl(int panel, int event, int eventData1);

void AffichageZoomOffImpl()
{
    // Cleared before the window is looked up, so the zoom counts as off even if the panel is gone.
    // AjustImpl, called at the end, reads this flag to give the scroll bar's strip back to the
    // graph.
    DataTrace.ZoomActifFFT = 0;
    const int p = Window();
    if (!p)
        return;
    DiscardScrollBar(p);
    Show(p, kFftCtrlZoomOn, true);
    for (int c : {kFftCtrlZoomIn, kFftCtrlZoomOut, kFftCtrlZoomOff})
        Show(p, c, false);
    SetHzDiv(p, TimeBaseIndex());
    Text(p, kFftCtrlStart, "0Hz");
    AjustImpl(p, cvi::EVENT_PANEL_SIZE, 0);
}

void AffichageCurseursImpl()
{
    DataTraceRecord& d = DataTrace;
    const int p = Window();
    if (!p)
        return;
    // The user may have dragged the cursors since they were saved, so the graph's own positions
    // are taken over before they are written back further down. Without cursors on the graph the
    // saved positions stay as they are, which brings them back in place when cursors are switched
    // on again.
    if (d.Curseur1FFT != 0)
        for (int c = 0; c < 2; ++c)
            cvi::GetGraphCursor(p, kFftCtrlGraph, c + 1, PosCurseursFFT[c][0], PosCurseursFFT[c][1]);
    // Bit 0 shows the cursors. Bit 1, like a non-zero CurseursLibres, stops them from following
    // the reference channel's spectrum.
    const unsigned mode = data[ModeCurseurs];
    if (mode & 1) {
        const double z = Zoom();
        // First showing: the cursors are put at one tenth and nine tenths of the visible span,
        // once the axis covers that span. At 100 % this is 125 and 1125 on an axis of 0 to 1249;
        // at 10 % it is 12.5 and 112.5 on an axis of 0 to 124.
        if (PosCurseursFFT[0][0] == 0 && PosCurseursFFT[1][0] == 0) {
            const int n = int(z * 2500 / 2 / 100);
            cvi::SetAxisRange(p, kFftCtrlGraph, cvi::VAL_XAXIS, 0, std::max(n - 1, 1));
            PosCurseursFFT[0][0] = z * 1250 / 1000;
            PosCurseursFFT[1][0] = z * 11250 / 1000;
        }
        d.NbCurseursFFT = 2;
        d.Curseur1FFT = 1;
        d.Curseur2FFT = 2;
        cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_NUM_CURSORS, 2);
        const bool twoChannels = ScopeState().Appareil2Voies != 0;
        for (int n = 0; n < 4; ++n) {
            const std::string k = std::to_string(n + 1);
            // A displayed memory takes precedence over a math function. On a two-channel
            // instrument the third and fourth traces are named MATH even while no function is
            // active on them.
            std::string name = "CH" + k;
            if (data[MemoireAffichee[n]])
                name = "MEM" + k;
            else if (data[MathActive[n]] || (n >= 2 && twoChannels))
                name = "MATH" + k;
            Text(p, kFftChannelReadouts[n][1], name);
        }
        // While tracking, both cursors sit on one spectrum, so only the reference channel's
        // read-out group is shown. The two peak buttons appear in this mode alone, because they
        // rely on the tracking to bring the cursor to the height of the peak.
        const bool tracking = data[CurseursLibres] == 0 && (mode & 2) == 0;
        const int r = std::min<int>(data[VoieReference], 3);
        for (int n = 0; n < 4; ++n)
            for (int c : kFftChannelReadouts[n])
                Show(p, c, !tracking || n == r);
        Show(p, kFftCtrlPeakNear, tracking);
        Show(p, kFftCtrlPeakSpan, tracking);
        cvi::SetCursorAttribute(p, kFftCtrlGraph, 1, cvi::ATTR_CURSOR_COLOR, kCursor1Colour);
        cvi::SetCursorAttribute(p, kFftCtrlGraph, 2, cvi::ATTR_CURSOR_COLOR, kCursor2Colour);
        for (int c = 1; c <= 2; ++c) {
            cvi::SetCursorAttribute(p, kFftCtrlGraph, c, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
            cvi::SetCursorAttribute(p, kFftCtrlGraph, c, cvi::ATTR_CURSOR_POINT_STYLE, cvi::VAL_POINT_SQUARE);
        }
        // Leaves room for the read-out column, whose frames are 124 px wide. AjustImpl and
        // AfficheRepereImpl take their left edge from this field, so it must change together with
        // the control's own position.
        d.GaucheGraphe = 128;
        cvi::SetCtrlAttribute(p, kFftCtrlGraph, cvi::ATTR_LEFT, 128);
        for (int c : {int(kFftCtrlReadoutFrame), int(kFftCtrlX1), int(kFftCtrlX2), int(kFftCtrlDX), int(kFftCtrlInvDX)})
            Show(p, c, true);
        // The positions go back to the graph before the read-outs are computed, as
        // ValeurCurseursImpl asks the graph for them and not PosCurseursFFT.
        for (int c = 0; c < 2; ++c)
            cvi::SetGraphCursor(p, kFftCtrlGraph, c + 1, PosCurseursFFT[c][0], PosCurseursFFT[c][1]);
        ValeurCurseursImpl();
    } else {
        // With Curseur1FFT at 0, neither the read-outs nor the layout asks the graph for cursors
        // it no longer has.
        d.NbCurseursFFT = d.Curseur1FFT = d.Curseur2FFT = 0;
        cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_NUM_CURSORS, 0);
        d.GaucheGraphe = -2;
        cvi::SetCtrlAttribute(p, kFftCtrlGraph, cvi::ATTR_LEFT, -2);
        for (int c : {int(kFftCtrlReadoutFrame), int(kFftCtrlX1), int(kFftCtrlX2), int(kFftCtrlDX), int(kFftCtrlInvDX),
                      int(kFftCtrlPeakNear), int(kFftCtrlPeakSpan)})
            Show(p, c, false);
        for (const auto& group : kFftChannelReadouts)
            for (int c : group)
                Show(p, c, false);
    }
    // The markers stand at the graph's left edge, which either branch may just have moved.
    AfficheRepereImpl();
}

void MajPanelImpl()
{
    const int p = Window();
    if (!p)
        return;
    // While zoomed, the Hz/div text belongs to the zoom scale chosen in ControleImpl and must not
    // be overwritten with that of the acquisition.
    if (!DataTrace.ZoomActifFFT)
        SetHzDiv(p, data[BaseDeTempsAcquisition]);
    AffichageGraticule();
    AffichageCurseursImpl();
}

// Reads both cursors from the graph, snaps them to the reference spectrum when tracking, then
// converts bins into frequencies and ordinates into levels channel by channel. It runs on each
// pass that follows the spectrum as well as after a cursor change, so it has to hold up with no
// window or no cursors.
void ValeurCurseursImpl()
{
    DataTraceRecord& d = DataTrace;
    const int p = Window();
    if (!p || d.Curseur1FFT == 0)
        return;
    const int b = FirstBin();
    double x[2], y[2];
    for (int c = 0; c < 2; ++c) {
        cvi::GetGraphCursor(p, kFftCtrlGraph, c + 1, x[c], y[c]);
        // From here on x is a bin counted from the start of the spectrum; the view's first bin
        // comes off again when the cursor is written back.
        x[c] += b;
    }
    const unsigned mode = data[ModeCurseurs];
    const bool tracking = (mode & 1) && data[CurseursLibres] == 0 && (mode & 2) == 0;
    const int r = std::min<int>(data[VoieReference], 3);
    if (tracking) {
        for (int c = 0; c < 2; ++c) {
            // The cursor may stand between two bins, so its height is interpolated: at x = 100.25
            // with samples 1000 and 2000 it becomes 1000 + 0.25 * 1000 = 1250.
            const int k = std::clamp(int(x[c]), 0, kFftPoints - 1);
            double v = double(std::uint32_t(SignalFFT[r][k]));
            const double f = x[c] - std::trunc(x[c]);
            // Only computed bins take part: bin 1249 has no neighbour to interpolate with.
            if (f != 0 && k + 1 < kFftBins)
                v += f * (double(std::uint32_t(SignalFFT[r][k + 1])) - v);
            if ((std::uint32_t(std::int64_t(v)) & kFftSampleMask) == 0)
                v = c == 0 ? 622592 : 425984;
            // Keeps the cursor within its allowed heights when the spectrum runs off the graph.
            // The read-outs below use this limited height, so they give the limit and not the true
            // level in that case.
            y[c] = std::clamp(v, double(kFftCursorMin), double(kFftCursorMax));
            cvi::SetGraphCursor(p, kFftCtrlGraph, c + 1, x[c] - b, y[c]);
        }
    }
    int index = TimeBaseIndex();
    // A displayed memory carries its own time base, which may differ from the present one; its
    // bins must be converted with that one when the cursors are tied to the reference channel.
    if (data[CurseursLibres] == 0 && data[MemoireAffichee[r]])
        index = IndexTbaseValide(ScopeState().dataTrace[r].IndexBaseTemps);
    // At full span ten divisions cover 1250 bins, so a bin is worth 1/125 of a division. At 1000
    // Hz/div a bin is 8 Hz, and a cursor on bin 125 reads 1000 Hz.
    const double hz = F(index) * 20 / 2500;
    const double dx = std::fabs(x[1] - x[0]);
    Text(p, kFftCtrlX1, "X1 = " + Unite(hz * x[0], "Hz"));
    Text(p, kFftCtrlX2, "X2 = " + Unite(hz * x[1], "Hz"));
    Text(p, kFftCtrlDX, "dX = " + Unite(hz * dx, "Hz"));
    Text(p, kFftCtrlInvDX, "1/dX = " + Unite(1 / (hz * dx), "s"));
    // Heights become divisions counted from a base line: the top of the graph in dB, the zero line
    // on the linear scale. A division is 262144 / 8 = 32768 units, so on the linear scale a cursor
    // at 491520 stands 2 divisions above the zero line.
    const bool db = data[EchelleFFT] == 1;
    const double base = db ? kFftGraphTop : kZeroLinear;
    const double v1 = (y[0] - base) / 262144 * 8;
    const double v2 = (y[1] - base) / 262144 * 8;
    for (int n = 0; n < 4; ++n) {
        if (tracking && n != r)
            continue;
        const int* ids = kFftChannelReadouts[n];
        if (!data[VoieActive[n]]) {
            Text(p, ids[2], "Y1 = ...");
            Text(p, ids[3], "Y2 = ...");
            Text(p, ids[4], "dY = ...");
            continue;
        }
        // A division is worth 10 dB whatever the channel; the linear scale replaces both the step
        // and the unit below.
        double s = 10;
        std::string unit = "dB";
        if (!db) {
            s = data[MathActive[n]] ? ScopeState().sensibFct[n] : ProbeOf(n) * VoltsParDivision(n);
            // The length is limited to three characters so that a unit filling its field without a
            // terminating zero is still read correctly.
            unit = std::string(ScopeState().dataTrace[n].Unite, strnlen(ScopeState().dataTrace[n].Unite, 3));
        }
        // Offsets are stored in steps of 1/22 of a division. TraceCourbesFFT adds the offset to
        // the spectrum, so it is taken out of Y1 and Y2; dY needs no correction, as the same
        // offset is in both heights.
        const double q = d.PosVoieFFT[n] / 22.0;
        Text(p, ids[2], "Y1 = " + Unite(s * (v1 - q), unit.c_str()));
        Text(p, ids[3], "Y2 = " + Unite(s * (v2 - q), unit.c_str()));
        Text(p, ids[4], "dY = " + Unite(s * std::fabs(v2 - v1), unit.c_str()));
    }
}

void AfficheRepereImpl()
{
    DataTraceRecord& d = DataTrace;
    // The offsets are copied even when no window is open, since the spectra and the read-outs work
    // from PosVoieFFT and not from the set-up database.
    for (int n = 0; n < 4; ++n)
        d.PosVoieFFT[n] = data[DecadrageFFT[n]];
    const int p = Window();
    if (!p)
        return;
    int h = 0;
    cvi::GetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    const bool db = data[EchelleFFT] == 1;
    for (int n = 0; n < 4; ++n) {
        const bool on = (d.MasqueVoies >> n) & 1;
        if (on) {
            const int o = d.PosVoieFFT[n];
            double y;
            int shift = 9, width = 10;
            // Limits and middle are those of the scale: 4 divisions up or down in dB, and from 1
            // below to 7 above zero on the linear one, at 22 steps each. For a plot area 340 px
            // high and no offset, the marker lies at 4 * 340 / 8 + 8 = 178 in dB and at 7 * 340 /
            // 8 + 8 = 305 (truncated) on the linear scale.
            const int high = db ? 88 : 154, low = db ? -88 : -22, middle = db ? 4 : 7;
            // An offset beyond the top leaves a narrow marker at the edge, with its label moved 3
            // px below it; the next branch does the same at the bottom, where the label stays
            // above.
            if (o > high) {
                y = 0, shift = -3, width = 3;
            } else if (o < low) {
                y = h + 14, width = 3;
            } else {
                y = (middle - o / 22.0) * h / 8 + 8;
            }
            cvi::SetCtrlAttribute(p, kFftMarkers[n], cvi::ATTR_TOP, int(y));
            cvi::SetCtrlAttribute(p, kFftMarkers[n], cvi::ATTR_WIDTH, width);
            cvi::SetCtrlAttribute(p, kFftMarkers[n], cvi::ATTR_LEFT, d.GaucheGraphe);
            cvi::SetCtrlAttribute(p, kFftMarkerLabels[n], cvi::ATTR_TOP, int(y) - shift);
            cvi::SetCtrlAttribute(p, kFftMarkerLabels[n], cvi::ATTR_LEFT, d.GaucheGraphe + 1);
        }
        Show(p, kFftMarkers[n], on);
        Show(p, kFftMarkerLabels[n], on);
    }
}

// Copies the panel image on Ctrl+C and lays out the whole window on a size event. Other functions
// call it with EVENT_PANEL_SIZE to force a layout after changing GaucheGraphe or ZoomActifFFT, the
// two fields that move things without the window changing size.
void AjustImpl(int p, int event, int eventData1)
{
    DataTraceRecord& d = DataTrace;
    if (event == cvi::EVENT_KEYPRESS && eventData1 == kCtrlC) {
        cvi::ClipboardPutPanelImage(p);
        return;
    }
    if (event != cvi::EVENT_PANEL_SIZE)
        return;
    // Read before the graph changes and written back after, so that the cursors keep their places
    // on the axes through the resize. Both must be active, otherwise there is nothing valid to
    // read.
    const bool cursors = d.Curseur1FFT && d.Curseur2FFT;
    if (cursors)
        for (int c = 0; c < 2; ++c)
            cvi::GetGraphCursor(p, kFftCtrlGraph, c + 1, PosCurseursFFT[c][0], PosCurseursFFT[c][1]);
    // Height reserved below the graph: the row of buttons, and 16 px more while the scroll bar is
    // shown.
    const int bande = d.ZoomActifFFT ? 41 : 25;
    int H = 0, W = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, H);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, W);
    const int L = d.GaucheGraphe;
    // These derive from the graph's margins: with a 560 px window and a left edge of -2 the
    // control is 572 wide, and less its margins of 16 and 17 the plot area is 539, which is
    // LargeurGrapheFFT. The controls are kept to 20 px at least when the window is made very
    // small.
    d.HauteurGrapheFFT = H - 15 - bande;
    d.LargeurGrapheFFT = W - 23 - L;
    cvi::SetCtrlAttribute(p, kFftCtrlGraph, cvi::ATTR_HEIGHT, std::max(H + 3 - bande, 20));
    cvi::SetCtrlAttribute(p, kFftCtrlGraph, cvi::ATTR_WIDTH, std::max(W + 10 - L, 20));
    cvi::SetCtrlAttribute(p, kFftCtrlGraph, cvi::ATTR_LEFT, L);
    auto place = [p](int c, int left, int top) {
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_LEFT, left);
        if (top != -1)
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_TOP, top);
    };
    const int mid = (W + L - 24) / 2;
    place(kFftCtrlPhase, W - 120, H - 7 - bande);
    // "0Hz" on the Hz/div's line: below the plot area, and above the scroll bar while zoomed.
    place(kFftCtrlStart, L + 7, H - 10 - bande);
    place(kFftCtrlPeakNear, 4, H - 23);
    place(kFftCtrlPeakSpan, 64, H - 23);
    place(kFftCtrlZoomOn, mid, H - 23);
    place(kFftCtrlZoomOff, mid, H - 23);
    place(kFftCtrlZoomIn, mid - 25, H - 23);
    place(kFftCtrlZoomOut, mid + 25, H - 23);
    place(kFftCtrlHzDiv, L + (d.LargeurGrapheFFT - 70) / 2, H - 10 - bande);
    place(kFftRefLabels[0], L + 10, H - 23);
    place(kFftRefLabels[1], L + 10, H - 13);
    place(kFftRefLabels[2], L + d.LargeurGrapheFFT / 2 + 48, H - 23);
    place(kFftRefLabels[3], L + d.LargeurGrapheFFT / 2 + 48, H - 13);
    place(kFftInfoLabels[0], L + 15, 8);
    place(kFftInfoLabels[1], L + 15, 19);
    place(kFftInfoLabels[2], L + d.LargeurGrapheFFT / 2 + 48, 8);
    place(kFftInfoLabels[3], L + d.LargeurGrapheFFT / 2 + 48, 19);
    // For a window 385 px high the zoomed layout gives HauteurGrapheFFT = 385 - 15 - 41 = 329 and
    // puts the bar at 347; with its 15 px it ends at 362, where the zoom buttons begin.
    if (g_scroll.exists) {
        cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_WIDTH, d.LargeurGrapheFFT + 21);
        cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_TOP, d.HauteurGrapheFFT + 18);
        cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_LEFT, L + 2);
    }
    if (cursors)
        for (int c = 0; c < 2; ++c)
            cvi::SetGraphCursor(p, kFftCtrlGraph, c + 1, PosCurseursFFT[c][0], PosCurseursFFT[c][1]);
    // Comes last because the marker positions depend on the plot area's new height.
    AfficheRepereImpl();
}

// The zoom buttons (commit only); restore (event data 1 on zoom-on) takes the set-up's zoom.
void ControleImpl(int p, int control, int restore)
{
    DataTraceRecord& d = DataTrace;
    ZoomFFTState& zs = ZoomFFT;
    int t = TimeBaseIndex();
    double z = Zoom();
    int b = int(data[PositionZoomFFT]);
    auto store = [&] {
        data[FacteurZoomFFT] = float(z);
        data[PositionZoomFFT] = b;
    };
    auto forceTimeBase = [&] {
        // Index 5 is the first with a scale of its own; lower ones would all read the same table
        // entry, and stepping through them would not change the zoom.
        if (t < 5) {
            t = 5;
            data[BaseDeTemps] = 5;
            data[BaseDeTempsAcquisition] = 5;
        }
    };
    switch (control) {
    case kFftCtrlZoomOn: {
        d.ZoomActifFFT = 1;
        // This is the last scale of the table, so there is nothing finer to zoom into. The flag
        // set just above is taken back and the window stays as it was.
        if (t == 34) {
            d.ZoomActifFFT = 0;
            return;
        }
        zs.FacteurZoomMaxFFT = kFftZoomMax;
        forceTimeBase();
        zs.IndexEchelleFFT = t;
        double centre;
        // The zoom and first bin come from the set-up, and the scale that matches them has to be
        // found. With 1000 Hz/div and a zoom of 10 %, the loop goes forward to the first index at
        // 100 Hz/div or finer, stopping at 34.
        if (restore) {
            d.IndexZoomFFTRef = d.IndexZoomFFT = std::uint16_t(t);
            d.FacteurZoomFFT = z;
            d.DebutZoomFFT = std::uint16_t(b);
            const double r = F(t) * z / 100;
            int i = t;
            while (F(i) > r && i < 34)
                ++i;
            d.IndexZoomFFT = std::uint16_t(i);
            zs.IndexEchelleFFT = i;
            centre = double(unsigned(b + z * 625 / 100));
        } else if (d.FacteurZoomFFT == kFftZoomMax || d.IndexZoomFFTRef != t) {
            d.IndexZoomFFTRef = std::uint16_t(t);
            if (zs.IndexEchelleFFT != 34 && z != 1) {
                const double r = F(zs.IndexEchelleFFT + 1) * 100 / F(t);
                if (r >= 1) {
                    z = r;
                    ++zs.IndexEchelleFFT;
                }
            }
            centre = double(unsigned(b + z * 625 / 100));
            d.FacteurZoomFFT = z;
            d.DebutZoomFFT = std::uint16_t(b);
            d.IndexZoomFFT = std::uint16_t(zs.IndexEchelleFFT);
        } else {
            // The time base has not changed since the last zoom, so that zoom and its position are
            // taken up again. The centre is limited so that the view ends at bin 1250: at 50 % it
            // may not pass 937.5.
            d.IndexZoomFFTRef = std::uint16_t(t);
            z = d.FacteurZoomFFT;
            b = d.DebutZoomFFT;
            zs.IndexEchelleFFT = d.IndexZoomFFT;
            centre = std::min((1 - z / 200) * 1250, b + z * 2500 / 400);
        }
        // CreatePanelTraceFFT tests for this value to reopen the window already zoomed.
        data[EtatZoomFFT] = 2;
        store();
        SetHzDiv(p, zs.IndexEchelleFFT);
        // The order counts: the bar's factor, then the bar itself, then its range and value, and
        // the layout at the end, once the bar is in use and ZoomActifFFT is set.
        zs.FacteurZoomBarreFFT = z;
        CreateScrollBar(p);
        SetScrollBar(centre);
        Show(p, kFftCtrlZoomOn, false);
        for (int c : {kFftCtrlZoomIn, kFftCtrlZoomOut, kFftCtrlZoomOff})
            Show(p, c, true);
        SetStart(p, b);
        AjustImpl(p, cvi::EVENT_PANEL_SIZE, 0);
        break;
    }
    case kFftCtrlZoomIn: {
        // One scale finer, compared with the reference time base and not with the present view. On
        // a 1000 Hz/div reference, 200 Hz/div gives 20 % and is accepted, while 50 Hz/div would
        // give 5 % and is refused, leaving zoom and index as they were.
        if (zs.IndexEchelleFFT != 34 && z != 10) {
            const double r = F(zs.IndexEchelleFFT + 1) * 100 / F(d.IndexZoomFFTRef);
            if (r >= 10) {
                z = r;
                ++zs.IndexEchelleFFT;
            }
        }
        SetHzDiv(p, zs.IndexEchelleFFT);
        store();
        d.FacteurZoomFFT = z;
        d.DebutZoomFFT = std::uint16_t(b);
        d.IndexZoomFFT = std::uint16_t(zs.IndexEchelleFFT);
        zs.FacteurZoomBarreFFT = z;
        SetScrollBar(double(unsigned(b + z * 625 / 100)));
        SetStart(p, b);
        break;
    }
    case kFftCtrlZoomOut: {
        // One scale coarser, down to index 5 and no further than the full span, whatever ratio the
        // table gives.
        if (zs.IndexEchelleFFT != 5) {
            z = std::min(F(zs.IndexEchelleFFT - 1) * 100 / F(d.IndexZoomFFTRef), zs.FacteurZoomMaxFFT);
            --zs.IndexEchelleFFT;
        }
        SetHzDiv(p, zs.IndexEchelleFFT);
        // Compared as float, the precision in which the database holds the factor, so that a
        // last-digit difference does not keep the zoom open at full span.
        const bool out = float(z) == float(zs.FacteurZoomMaxFFT);
        if (out) {
            forceTimeBase();
            data[EtatZoomFFT] = 0;
            b = 0;
        }
        d.FacteurZoomFFT = z;
        d.DebutZoomFFT = std::uint16_t(b);
        d.IndexZoomFFT = std::uint16_t(zs.IndexEchelleFFT);
        // A wider view may no longer fit to the right of its old start: from bin 1000, a 50 % view
        // is brought back to bin 625, so that its 625 bins end at 1250.
        b = int(std::min(double(b), (1 - z / 100) * 1250));
        store();
        const double centre = std::min(b + z * 2500 / 400, (1 - z / 200) * 1250);
        zs.FacteurZoomBarreFFT = z;
        if (out) {
            AffichageZoomOffImpl();
        } else {
            Text(p, kFftCtrlStart, "<");
            if (g_scroll.exists)
                SetScrollBar(centre);
        }
        break;
    }
    // Returns to the full span without touching the zoom remembered in DataTrace. Pressing Zoom
    // again on the same time base therefore goes back to the last view, whereas zooming out to the
    // full span replaces that memory.
    case kFftCtrlZoomOff:
        forceTimeBase();
        data[EtatZoom] = 0;
        data[EtatZoomFFT] = 0;
        b = 0;
        z = kFftZoomMax;
        store();
        AffichageZoomOffImpl();
        break;
    default:
        return;
    }
    // The changed zoom alters the axis scale and the meaning of the cursor positions, so the
    // graticule, cursors and read-outs are brought up to date for every button handled above.
    MajPanelImpl();
}

// --- panel 34 built in code ------------------------------------------------------------
void NewText(int p, int c, int top, int left, int width = 120, int height = 12)
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, c, "", top, left);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, height);
}

// The cursor read-outs: one line each, 14 px apart, each as high as its line ("µ" included).
inline constexpr int kReadoutLine = 14;

// Creates each control once, with the callbacks given by name; the names must match those bound in
// RegisterPanelTraceFFT. Positions here are provisional: CreatePanelTraceFFT ends with a layout
// that replaces most of them according to the real window size.
void BuildTraceFFT(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("FFT Trace"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 385);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 560);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, 0xE0E0E0);
    cvi::InstallPanelCallback(p, "AjustTraceFFT");

    cvi::NewGraph(p, kFftCtrlGraph, "", 0, -2, 363, 572);
    cvi::SetAxisRange(p, kFftCtrlGraph, cvi::VAL_XAXIS, 0, kFftBins - 1);
    cvi::SetAxisRange(p, kFftCtrlGraph, cvi::VAL_YAXIS, kFftGraphBottom, kFftGraphTop);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_MARGIN_LEFT, 16);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_MARGIN_RIGHT, 17);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_MARGIN_TOP, 9);
    // The foot of the graph holds the "0Hz" and Hz/div line (12 px from H - 10 - B, the graph
    // ending at H + 3 - B): the plot area ends above it so that it is not drawn under the plot.
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_MARGIN_BOTTOM, 13);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_PLOT_BGCOLOR, 0x000000);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_GRAPH_BGCOLOR, 0xE0E0E0);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_GRID_COLOR, 0x606060);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_XDIVISIONS, 10);
    cvi::SetGraphAttribute(p, kFftCtrlGraph, cvi::ATTR_YDIVISIONS, 8);
    cvi::InstallCtrlCallback(p, kFftCtrlGraph, "ReglageFFT");

    // The foot's texts end above the zoom buttons (H - 23) and, while zoomed, above the scroll bar
    // (H - 38): the Hz/div and "0Hz" line (12 px, the "/" reaching below the baseline) at
    // H - 10 - B, the state (10 px, capitals) at H - 7 - B.
    NewText(p, kFftCtrlHzDiv, 345, 250, 90);
    NewText(p, kFftCtrlStart, 345, 8, 30);
    Text(p, kFftCtrlStart, "0Hz");
    NewText(p, kFftCtrlPhase, 345, 440, 90, 10);
    const struct { int id; const char* text; } buttons[] = {
        {kFftCtrlZoomOn, "Zoom"}, {kFftCtrlZoomIn, "+"}, {kFftCtrlZoomOut, "-"}, {kFftCtrlZoomOff, "x"}};
    for (const auto& bt : buttons) {
        cvi::NewCtrl(p, cvi::CtrlKind::Command, bt.id, bt.text, 362, 270);
        // "+", "-" and "x" sit 25 pixels apart below the graph: each 24 wide and 20 high, so
        // that they neither cover one another nor reach past the window's bottom edge.
        cvi::SetCtrlAttribute(p, bt.id, cvi::ATTR_WIDTH, bt.id == kFftCtrlZoomOn ? 44 : 24);
        cvi::SetCtrlAttribute(p, bt.id, cvi::ATTR_HEIGHT, 20);
        cvi::InstallCtrlCallback(p, bt.id, "ControleTraceFFT");
        Show(p, bt.id, bt.id == kFftCtrlZoomOn);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::ScrollBar, kFftCtrlScrollBar, "", 340, 10);
    cvi::SetCtrlAttribute(p, kFftCtrlScrollBar, cvi::ATTR_PROPORTIONAL_THUMB, 1);
    cvi::InstallCtrlCallback(p, kFftCtrlScrollBar, "FFT_ScrollBarCallback");
    Show(p, kFftCtrlScrollBar, false);
    const char* const names[4] = {"1", "2", "3", "4"};
    for (int n = 0; n < 4; ++n) {
        NewText(p, kFftRefLabels[n], 340, 25, 160);
        Show(p, kFftRefLabels[n], false);
        NewText(p, kFftInfoLabels[n], 8, 15, 180);
        Show(p, kFftInfoLabels[n], false);
        NewText(p, kFftMarkers[n], 50 + 20 * n, 0, 10);
        cvi::SetCtrlVal(p, kFftMarkers[n], names[n]);
        cvi::InstallCtrlCallback(p, kFftMarkers[n], "RefVoieFFT");
        cvi::SetCtrlAttribute(p, kFftMarkers[n], cvi::ATTR_DRAGGABLE, 1);
        NewText(p, kFftMarkerLabels[n], 50 + 20 * n, 1, 12);
        cvi::SetCtrlVal(p, kFftMarkerLabels[n], names[n]);
        // Each channel's group: its frame round its name and three read-outs.
        cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kFftChannelReadouts[n][0], "", 80 + 70 * n, 2);
        cvi::SetCtrlAttribute(p, kFftChannelReadouts[n][0], cvi::ATTR_WIDTH, 124);
        // A frame is 60 px high and the groups are 70 px apart, which leaves 10 px between them.
        // The fourth starts at 290 and ends at 350, above the peak buttons at 362.
        cvi::SetCtrlAttribute(p, kFftChannelReadouts[n][0], cvi::ATTR_HEIGHT, 4 * kReadoutLine + 4);
        // Entry 0 of a group is its frame, 1 the name and 2 to 4 are Y1, Y2 and dY.
        // AffichageCurseursImpl and ValeurCurseursImpl fill the texts by these same positions.
        for (int k = 1; k < 5; ++k)
            NewText(p, kFftChannelReadouts[n][k], 82 + 70 * n + kReadoutLine * (k - 1), 4, 120, kReadoutLine);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kFftCtrlReadoutFrame, "", 2, 2);
    cvi::SetCtrlAttribute(p, kFftCtrlReadoutFrame, cvi::ATTR_WIDTH, 124);
    cvi::SetCtrlAttribute(p, kFftCtrlReadoutFrame, cvi::ATTR_HEIGHT, 4 * kReadoutLine + 6);
    const int readouts[] = {kFftCtrlX1, kFftCtrlX2, kFftCtrlDX, kFftCtrlInvDX};
    for (int i = 0; i < 4; ++i)
        NewText(p, readouts[i], 6 + kReadoutLine * i, 4, 120, kReadoutLine);
    // The peak searches side by side at the foot of the read-out column; the resize keeps them
    // there, on the zoom buttons' row.
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kFftCtrlPeakNear, "Peak", 362, 4);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kFftCtrlPeakSpan, "Max", 362, 64);
    for (int c : {kFftCtrlPeakNear, kFftCtrlPeakSpan}) {
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 56);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 20);
        cvi::InstallCtrlCallback(p, c, "ReglageFFT");
    }
    // The search window shows while the button is pressed and goes when it loses the focus.
    cvi::SetCtrlAttribute(p, kFftCtrlPeakNear, cvi::ATTR_CLICK_EVENTS, 1);
    // Hidden until AffichageCurseursImpl finds the cursors switched on.
    for (int c : {int(kFftCtrlReadoutFrame), int(kFftCtrlX1), int(kFftCtrlX2), int(kFftCtrlDX), int(kFftCtrlInvDX),
                  int(kFftCtrlPeakNear), int(kFftCtrlPeakSpan)})
        Show(p, c, false);
    for (const auto& group : kFftChannelReadouts)
        for (int c : group)
            Show(p, c, false);
}

}  // namespace

void SetTraceFFTEnvironment(const TraceFFTEnvironment& environment) { g_env = environment; }
ScrollBarFFTState ScrollBarFFT()
{
    // The state is returned as a copy made under the lock, so the caller gets values that belong
    // together.
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    return g_scroll;
}

int PanelTraceFFT() { return Window(); }

// The table has 30 entries for indices 5 to 34. Anything below 5 gets the first entry and anything
// above 34 the last, so an index one step out of range is harmless to the zoom arithmetic.
double HzParDivision(int index) { return TbaseRangeFFT[std::clamp(index - 5, 0, 29)]; }

void ChangeLanguePanelTraceFFT(int panel)
{
    char title[400];
    const std::string name = ScopeState().NomFichierScope;
    cvi::Fmt(title, "- %s - %s", name, std::string(TexteEn(PanelTraceFFTTitle, Lang())));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(title));
}

// Opens the window in three stages: the panel and its state under the lock, then the channel texts
// and the restored zoom without it, because ControleTraceFFT takes the same non-recursive mutex,
// and finally a full update under the lock before display. If the window is already open its
// handle is returned; a failed load returns the loader's code and leaves the state untouched.
int CreatePanelTraceFFT()
{
    int p = 0;
    bool zoom = false;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        if (Window())
            return Window();
        p = cvi::LoadPanel(0, kWinTraceFFT);
        if (p <= 0)
            return p;
        // Has to be stored before anything else is done to the panel, since Window() finds it
        // through this table and the functions below return early without it.
        Fen()[kWinTraceFFT] = p;
        if (const std::int32_t* g = g_env.FenetreFFT) {
            // A saved top under 23 becomes 22 and a saved left under 1 becomes 0, so the title bar
            // stays within reach. The size is applied only if both dimensions are positive;
            // otherwise the built-in one remains.
            cvi::SetPanelPos(p, g[0] >= 23 ? g[0] : 22, g[1] >= 1 ? g[1] : 0);
            if (g[2] > 0 && g[3] > 0) {
                cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, g[2]);
                cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, g[3]);
            }
        }
        // Set before the main window's height is updated, because that height is chosen from this
        // flag.
        AfficheTraceFFT = 1;
        MajHauteurFenetrePrincipale();
        if (const int scope = Open(kWinScopeControls))
            Show(scope, kCtrlFftHidden, true);
        ChangeLanguePanelTraceFFT(p);
        for (int n = 0; n < 4; ++n)
            d.PosVoieFFT[n] = data[DecadrageFFT[n]];
        // The full-span value stands for "no zoom remembered": it makes the first press on Zoom
        // choose a fresh step and not go back to an earlier view.
        d.FacteurZoomFFT = kFftZoomMax;
        d.DebutZoomFFT = 0;
        d.IndexZoomFFT = 5;
        d.ScrollBarZoomFFT = 0;
        g_scroll = {};
        d.ZoomActifFFT = data[EtatZoomFFT] == 2 ? 1 : 0;
        // The graph is new, so identifiers from an earlier one must not be handed to
        // DeleteGraphPlot on the first pass.
        std::fill(std::begin(IdentPlotFFT), std::end(IdentPlotFFT), 0);
        for (int n = 0; n < 4; ++n) {
            cvi::SetCtrlAttribute(p, kFftMarkers[n], cvi::ATTR_TEXT_COLOR, CouleurTrace[n]);
            cvi::SetCtrlAttribute(p, kFftMarkerLabels[n], cvi::ATTR_TEXT_COLOR, CouleurTrace[n]);
            cvi::SetCtrlAttribute(p, kFftChannelReadouts[n][2], cvi::ATTR_TEXT_COLOR, kCursor1Colour);
            cvi::SetCtrlAttribute(p, kFftChannelReadouts[n][3], cvi::ATTR_TEXT_COLOR, kCursor2Colour);
            cvi::SetCtrlAttribute(p, kFftRefLabels[n], cvi::ATTR_TEXT_COLOR, CouleurTraceRef[n]);
            Text(p, kFftRefLabels[n], TexteAffiche(std::string(UnitRefFFT[n], strnlen(UnitRefFFT[n], kUnitTextSize))));
            // A first point of 0 means that no reference has been recorded; TraceCourbesFFT uses
            // the same test before plotting one.
            Show(p, kFftRefLabels[n], data[ReferenceAffichee[n]] && PtRefFFT[n][0] != 0);
        }
        cvi::SetCtrlAttribute(p, kFftCtrlX1, cvi::ATTR_TEXT_COLOR, kCursor1Colour);
        cvi::SetCtrlAttribute(p, kFftCtrlX2, cvi::ATTR_TEXT_COLOR, kCursor2Colour);
        SetHzDiv(p, data[BaseDeTempsAcquisition]);
        // Replaces whatever an earlier session left, so that the first transform does not show old
        // samples as a spectrum.
        for (auto& row : PtLectFFT)
            std::fill(std::begin(row), std::end(row), kFftZeroSample);
        zoom = d.ZoomActifFFT != 0;
    }
    // The channel texts come from the scope control panel, outside the display's lock.
    for (int n = 0; n < 4; ++n) {
        const std::string info = Open(kWinScopeControls) ? GetInfosVoieFFT(n) : std::string();
        Text(p, kFftInfoLabels[n], TexteAffiche(info));
        Show(p, kFftInfoLabels[n], data[VoieActive[n]] && ScopeState().InfosVoies);
    }
    if (zoom) {
        TimeBase(Session(), data[BaseDeTempsAcquisition]);
        // The 1 passed as event data selects the restoring branch, which keeps the zoom and first
        // bin of the set-up.
        ControleTraceFFT(p, kFftCtrlZoomOn, cvi::EVENT_COMMIT, nullptr, 1, 0);
    }
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (const int w = Open(kWinTrace)) {
            std::string phase;
            cvi::GetCtrlVal(w, kScopeWindowPhase, phase);
            Text(p, kFftCtrlPhase, phase);
        }
        // The cursor display decides GaucheGraphe, from which the layout that follows takes every
        // horizontal position.
        MajPanelImpl();
        AjustImpl(p, cvi::EVENT_PANEL_SIZE, 0);
    }
    cvi::PlacePanelBesideShown(p, Open(kWinTrace));
    cvi::DisplayPanel(p);
    // Samples are asked for only once the window is complete; closing withdraws the request with
    // 0.
    DemandeEchantFFT(Session(), 1);
    return p;
}

int HauteurFenetrePrincipale() { return AfficheTraceFFT ? kMainHeightWithFft : kMainHeightWithoutFft; }

void MajHauteurFenetrePrincipale()
{
    if (const int main = Open(kWinMain))
        cvi::SetPanelAttribute(main, cvi::ATTR_HEIGHT, HauteurFenetrePrincipale());
}

// Works in two locked stages with the sample request withdrawn between them. The first clears
// AfficheTraceFFT, so that a pass starting in the meantime leaves the graph alone; the second
// removes the panel. Calling it with no window open is allowed.
int ClosePanelTraceFFT()
{
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        AfficheTraceFFT = 0;
        AffichageZoomOffImpl();
    }
    DemandeEchantFFT(Session(), 0);
    // A drawing pass holds the lock: the panel goes only once it has ended.
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    const int p = Window();
    if (p) {
        if (std::int32_t* g = g_env.FenetreFFT) {
            int top = 0, left = 0, height = 0, width = 0, mh = 0, mw = 0;
            cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
            cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
            cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, height);
            cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, width);
            cvi::GetMonitorSize(p, mh, mw);
            // The stored position keeps a corner of the window on the monitor: on one 1920 px
            // wide, a left of 1915 is saved as 1900.
            g[0] = std::clamp(top, 20, std::max(mh, 20));
            g[1] = std::clamp(left, 0, std::max(mw - 20, 0));
            g[2] = height;
            g[3] = width;
        }
        cvi::DiscardPanel(p);
    }
    // The handle goes first and the height follows; AfficheTraceFFT is already 0 by now, so the
    // main window returns to its size without the FFT.
    Fen()[kWinTraceFFT] = 0;
    MajHauteurFenetrePrincipale();
    DataTrace.ScrollBarZoomFFT = 0;
    std::fill(std::begin(IdentPlotFFT), std::end(IdentPlotFFT), 0);
    PlotFenetreRechercheFFT = 0;
    return 0;
}

int MajPanelTraceFFT()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    MajPanelImpl();
    return 0;
}

void AffichageZoomOffFFT()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    AffichageZoomOffImpl();
}

void AffichageCurseursFFT()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    AffichageCurseursImpl();
}

void ValeurCurseursFFT()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    ValeurCurseursImpl();
}

// Takes no lock, unlike its neighbours: the caller must already hold TraceModelMutex. Callers that
// do not hold it go through the entry in ScopeParts, which locks first.
void AfficheRepereFFT() { AfficheRepereImpl(); }

int AjustTraceFFT(int panel, int event, void*, int eventData1, int)
{
    if (event == cvi::EVENT_CLOSE) {
        if (const int scope = Open(kWinScopeControls))
            cvi::SetCtrlVal(scope, kCtrlFftSwitch, 0);
        {
            // Kept for the whole block, so it covers the closing as well as the update of the
            // scope panel. TraceModelMutex is not taken here because ClosePanelTraceFFT locks it
            // itself.
            DialComHold hold;
            ClosePanelTraceFFT();
            ScopeState().FFTOuverte = 0;
            if (const TraceEnvironment& env = GetTraceEnvironment(); env.FenetreFFTOuverte)
                *env.FenetreFFTOuverte = 0;
            if (const int scope = Open(kWinScopeControls))
                Show(scope, kCtrlFftHidden, false);
            if (const int w = Open(kWinTrace))
                cvi::SetCtrlAttribute(w, kScopeWindowZoom, cvi::ATTR_DIMMED, 0);
            // The scope menu's "Vector" and "Envelope" are available again.
            DimModesAffichage(false);
            if (Open(kWinScopeControls))
                MAJ_controleScope();
        }
        return 0;
    }
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    // Events from a panel that is no longer the FFT window are dropped.
    if (Window() == panel)
        AjustImpl(panel, event, eventData1);
    return 0;
}

int ControleTraceFFT(int panel, int control, int event, void*, int eventData1, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    // The event data goes through as the restore flag, which only the Zoom button looks at.
    if (Window() == panel)
        ControleImpl(panel, control, eventData1);
    return 0;
}

int FFT_ScrollBarCallback(int panel, int control, int event, void*, int, int)
{
    // Value changes are accepted as well as the commit, so the view can follow the thumb while it
    // moves.
    if (event != cvi::EVENT_COMMIT && event != cvi::EVENT_VAL_CHANGED && event != cvi::EVENT_SCROLL_BAR_VALUE_CHANGED)
        return 0;
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    if (Window() != panel || !g_scroll.exists)
        return 0;
    int b = 0;
    cvi::GetCtrlVal(panel, control, b);
    b = std::clamp(b, 0, std::max(g_scroll.maximum, 0));
    g_scroll.value = b;
    // The position goes to two places: the database, from which the view is drawn, and
    // DebutZoomFFT, from which the zoom is taken up again after being switched off.
    data[PositionZoomFFT] = b;
    DataTrace.DebutZoomFFT = std::uint16_t(b);
    SetStart(panel, b);
    MajPanelImpl();
    return 0;
}

// Turns the place where a marker was dropped into an offset in the unit shown on the scope panel,
// then passes it on as if it had been typed there. The event data is the marker's top in pixels.
int RefVoieFFT(int panel, int control, int event, void*, int eventData1, int)
{
    if (event != kEventMarkerDrop)
        return 0;
    // The channel comes from the distance to the first marker, which requires the four marker
    // identifiers to be consecutive.
    const int n = control - kFftMarkers[0];
    if (n < 0 || n > 3)
        return 0;
    double value = 0;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (Window() != panel)
            return 0;
        int h = 0;
        cvi::GetGraphAttribute(panel, kFftCtrlGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
        int y = eventData1;
        // The plot area spans 8 to h + 8 in marker positions; a drop outside it is brought back to
        // the nearer edge.
        if (y > h + 8) {
            y = h + 8;
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, y);
            cvi::SetCtrlAttribute(panel, kFftMarkerLabels[n], cvi::ATTR_TOP, y - 9);
        }
        if (y < 8) {
            y = 8;
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, y);
        }
        // Divisions from the middle of the graph, 4 at the top and -4 at the bottom. With h = 340,
        // a marker at 178 gives (348 - 178) / 42.5 - 4 = 0. Under 8 px of height the division
        // would be meaningless and the middle is used.
        const double v = h >= 8 ? (h + 8 - y) / (h / 8.0) - 4 : 0;
        double s = 10, k = -4;
        if (data[EchelleFFT] != 1) {
            // Shifts the origin to the one of the linear scale: v + 3 runs from -1 to 7, the same
            // range as the markers in AfficheRepereImpl. In dB, k = -4 makes the top 0 and the
            // middle -40.
            s = ProbeOf(n) * VoltsParDivision(n);
            k = 3;
        }
        const std::string text = Format_unite(s, "");
        const char last = text.empty() ? '0' : text.back();
        // The panel's control holds the number without its prefix, so the scale is converted to
        // the prefix that Format_unite chose: 0.5 shown in m becomes 500.
        s *= last == 'M' ? 1e-6 : last == kMicro ? 1e6 : last == 'k' ? 0.001 : last == 'm' ? 1000 : last == 'n' ? 1e9 : 1;
        value = s * (v + k);
    }
    // The scope control panel stores and sends the offset and re-places the markers.
    if (const int scope = Open(kWinScopeControls)) {
        // Done after the lock is released: the marker update reached through ScopeParts takes the
        // same mutex, and locking it twice in one thread would hang.
        cvi::SetCtrlVal(scope, kCtrlPositionFFT + n, value);
        ControleScope(scope, kCtrlPositionFFT + n, cvi::EVENT_COMMIT, nullptr, 0, 0);
    }
    return 0;
}

// Handles the two peak buttons and the dragging of a cursor. The locked block searches and moves
// the cursor; the read-outs are refreshed after it, since ValeurCurseursFFT locks again.
int ReglageFFT(int panel, int control, int event, void*, int, int)
{
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (Window() != panel)
            return 0;
        const double z = Zoom();
        // n is the visible span in bins and w the reach of the near search on each side of the
        // cursor, a fortieth of that span: 1250 and 31.25 at 100 %, 125 and 3.125 at 10 %.
        const double n = z * 2500 / 200;
        const double w = z * 2500 / 8000;
        const int b = FirstBin();
        const int r = std::min<int>(data[VoieReference], 3);
        const std::span<const std::int32_t> row(SignalFFT[r], kFftPoints);
        int active = 0;
        cvi::GetActiveGraphCursor(panel, kFftCtrlGraph, active);
        // With no active cursor the search works on the first.
        if (active < 1 || active > 2)
            active = 1;
        double x = 0, y = 0;
        cvi::GetGraphCursor(panel, kFftCtrlGraph, active, x, y);
        auto dropRectangle = [&] {
            // Clearing the identifier makes a second call harmless, which happens when the commit
            // has removed the rectangle and the button then loses the focus.
            if (PlotFenetreRechercheFFT)
                cvi::DeleteGraphPlot(panel, kFftCtrlGraph, PlotFenetreRechercheFFT, cvi::VAL_IMMEDIATE_DRAW);
            PlotFenetreRechercheFFT = 0;
        };
        if (control == kFftCtrlPeakNear && event == cvi::EVENT_LEFT_CLICK) {
            dropRectangle();
            PlotFenetreRechercheFFT = cvi::PlotRectangle(panel, kFftCtrlGraph, std::max(0.0, x - w), kFftCursorMax,
                                                         std::min(n, x + w), kFftCursorMin, 0x000000, cvi::VAL_TRANSPARENT);
        } else if (control == kFftCtrlPeakNear && event == cvi::EVENT_COMMIT) {
            const double lo = std::max(0.0, x - w), hi = std::min(n, x + w);
            // Limits in view coordinates become bins of the whole spectrum by adding b, and the
            // result loses it again for the cursor. With x = 50 at full span the search covers
            // bins 18 to 80.
            const int k = TrouverMaxTableau(row, int(lo + b), int(hi + b - 1));
            // The height given here is provisional: while tracking, the read-out update after this
            // block puts the cursor on the spectrum.
            if (k != -1)
                cvi::SetGraphCursor(panel, kFftCtrlGraph, active, k - b, 524288);
            dropRectangle();
        } else if (control == kFftCtrlPeakSpan && event == cvi::EVENT_COMMIT) {
            // Searches everything on show and moves cursor 1, whichever cursor is active.
            const int k = TrouverMaxTableau(row, b, int(n + b - 1));
            if (k != -1)
                cvi::SetGraphCursor(panel, kFftCtrlGraph, 1, k - b, 524288);
        } else if (control == kFftCtrlPeakNear && event == kEventLostFocus) {
            dropRectangle();
        } else if (control == kFftCtrlGraph && event == cvi::EVENT_VAL_CHANGED && active >= 1) {
            // A cursor being dragged: the long cross hair.
            cvi::SetCursorAttribute(panel, kFftCtrlGraph, active, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
        }
        // The other events change nothing that the read-outs depend on here, so they stop before
        // the update.
        if (event != cvi::EVENT_COMMIT)
            return 0;
    }
    ValeurCurseursFFT();
    return 0;
}

// One display pass: transforms the samples of the active channels, adds their offsets, then
// replaces the plots. It works on the shared model without locking it, so the caller must hold
// TraceModelMutex.
void TraceCourbesFFT()
{
    const int p = Window();
    if (!p || !AfficheTraceFFT)
        return;
    DataTraceRecord& d = DataTrace;
    for (int v = 0; v < 4; ++v) {
        if (!d.VoieActive[v])
            continue;
        // Value of one graph unit, with 262143 units over 8 divisions: at 1 V/div and a probe
        // factor of 1 this is about 0.00003 V.
        const double s = ProbeOf(v) * VoltsParDivision(v) * 8 / 262143;
        Fft(PtLectFFT[v], 0, 1, data[TypeFenetreFFT], SignalFFT[v], data[EchelleFFT], s);
        // 176 is 8 divisions of 22 offset steps, so an offset of 22 moves the spectrum by 32767
        // units, one division.
        const int offset = int(d.PosVoieFFT[v]) * 262143 / 176;
        // Levels are taken into the 20-bit graph range before the offset: a bin below 0 counts
        // (far below the graph) or above 0xFFFFF stays on its own side instead of wrapping
        // round to the other edge; a bin without level (0x80000000) is 0.
        for (int k = 0; k < kFftBins; ++k) {
            const std::int32_t level = SignalFFT[v][k] == std::int32_t(kFftNoPoint)
                                           ? 0
                                           : std::clamp<std::int32_t>(SignalFFT[v][k], 0, std::int32_t(kFftSampleMask));
            SignalFFT[v][k] = level + offset;
        }
    }
    const int b = FirstBin();
    // At least one bin, so that neither the axis nor the plots get an empty span.
    const int n = std::max(int(unsigned(Zoom() * 2500 / 2 / 100)), 1);
    // The graph changes as a whole: a painter never sees a spectrum between its deletion and
    // its new plot.
    std::unique_lock<std::recursive_mutex> whole(cvi::GraphMutex());
    cvi::SetAxisRange(p, kFftCtrlGraph, cvi::VAL_XAXIS, 0, std::max(n - 1, 1));
    // References hold 1250 points: a span beyond them draws what there is.
    const int nRef = std::min(n, kFftReference - b);
    // TabVoie gives the order in which the channels are plotted, each with its reference first.
    // Its entries are clamped because they index the plot tables directly.
    for (int slot = 0; slot < 4; ++slot) {
        const int c = std::clamp(d.TabVoie[slot], 0, 3);
        int& ref = IdentPlotFFT[4 + c];
        if (PtRefFFT[c][0] == 0) {
            if (ref)
                cvi::DeleteGraphPlot(p, kFftCtrlGraph, ref, cvi::VAL_DELAYED_DRAW);
            ref = 0;
        } else if (!ref || NbPointsRefFFT[c] != n) {
            if (ref)
                cvi::DeleteGraphPlot(p, kFftCtrlGraph, ref, cvi::VAL_DELAYED_DRAW);
            ref = cvi::PlotY(p, kFftCtrlGraph, &PtRefFFT[c][b], nRef, cvi::VAL_UNSIGNED_INTEGER, CouleurTraceRef[c]);
            NbPointsRefFFT[c] = n;
        }
        int& plot = IdentPlotFFT[c];
        // The live spectrum is new on each pass and is always replaced; an inactive channel just
        // loses its plot. Drawing is delayed so that the single refresh below shows all the
        // changes at once.
        if (plot)
            cvi::DeleteGraphPlot(p, kFftCtrlGraph, plot, cvi::VAL_DELAYED_DRAW);
        plot = d.VoieActive[c]
                   ? cvi::PlotY(p, kFftCtrlGraph, &SignalFFT[c][b], std::min(n, kFftPoints - b), cvi::VAL_UNSIGNED_INTEGER,
                                CouleurTrace[c])
                   : 0;
    }
    cvi::RefreshGraph(p, kFftCtrlGraph);
    // The plots are complete, so the graph can be released before the cursor read-outs are worked
    // out.
    whole.unlock();
    // Cursors tied to a spectrum have to follow its new levels; free ones depend on no sample and
    // need no update here.
    if (d.Curseur1FFT != 0 && data[CurseursLibres] == 0)
        ValeurCurseursImpl();
}

// Both bounds are included and are first cut to the array. Only a value strictly above the best so
// far is taken, so the first of equal peaks wins: 5, 9, 9 gives index 1. An empty range or one
// holding nothing but zeros gives -1, which callers must test before moving a cursor.
int TrouverMaxTableau(std::span<const std::int32_t> values, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, int(values.size()) - 1);
    std::uint32_t best = 0;
    int index = -1;
    for (int i = first; i <= last; ++i)
        if (std::uint32_t(values[std::size_t(i)]) > best) {
            best = std::uint32_t(values[std::size_t(i)]);
            index = i;
        }
    return index;
}

// Has to run before the window is first opened: it supplies the builder for LoadPanel and the
// functions behind the callback names used there. It also gives the scope panel and the scope
// window their entry points, so that they reach the FFT window through tables of functions.
void RegisterPanelTraceFFT()
{
    cvi::RegisterPanelResource(kWinTraceFFT, BuildTraceFFT);
    cvi::BindPanelCallback("AjustTraceFFT", AjustTraceFFT);
    cvi::BindCtrlCallback("ControleTraceFFT", ControleTraceFFT);
    cvi::BindCtrlCallback("FFT_ScrollBarCallback", FFT_ScrollBarCallback);
    cvi::BindCtrlCallback("RefVoieFFT", RefVoieFFT);
    cvi::BindCtrlCallback("ReglageFFT", ReglageFFT);
    ScopePanelParts& parts = ScopeParts();
    parts.AfficheTraceFFT = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        return AfficheTraceFFT != 0 && Window() != 0;
    };
    // The scope panel's FFT switch: the program's settings remember the choice, so the next
    // start of the display (a mode change back to scope) opens the window or not as chosen.
    parts.CreatePanelTraceFFT = [] {
        CreatePanelTraceFFT();
        if (const TraceEnvironment& env = GetTraceEnvironment(); env.FenetreFFTOuverte)
            *env.FenetreFFTOuverte = 1;
    };
    parts.ClosePanelTraceFFT = [] {
        ClosePanelTraceFFT();
        if (const TraceEnvironment& env = GetTraceEnvironment(); env.FenetreFFTOuverte)
            *env.FenetreFFTOuverte = 0;
    };
    parts.AffichageZoomOffFFT = AffichageZoomOffFFT;
    parts.MajPanelTraceFFT = [] { MajPanelTraceFFT(); };
    parts.AffichageCurseursFFT = AffichageCurseursFFT;
    parts.ValeurCurseursFFT = ValeurCurseursFFT;
    parts.AfficheRepereFFT = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        AfficheRepereImpl();
    };
    // The environment is read, completed and written back, which keeps the fields set by others.
    ScopeWindowEnvironment env = GetScopeWindowEnvironment();
    env.TraceCourbesFFT = TraceCourbesFFT;
    // The mask keeps the channel within the four rows. The pointer leads to the shared array
    // itself, so its contents change with the next drawing pass.
    env.SpectreFFT = [](int channel) -> const std::int32_t* { return SignalFFT[channel & 3]; };
    SetScopeWindowEnvironment(env);
}

} // namespace ostrana
