// The scope trace window's markers, cursors and read-outs, horizontal zoom and references.
#include "ostrana/scope_tools.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_controls.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include "platform/c_number.h"

namespace ostrana {

// X and Y of cursor 2, then X and Y of cursor 3, in graph units. AffichageCurseurs saves them here
// before it rebuilds the cursors and puts them back from here afterwards.
double PosCurseurs[4] = {50, 425984, 450, 622592};
ZoomTraceState ZoomTrace;

namespace {

// Middle of the vertical scale. Eight divisions span 262144 units, so one division is 32768, and a
// smaller value lies higher on the graph: 524288 - 3 * 32768 = 425984 is three divisions above the
// middle.
inline constexpr int kMid = 524288;
inline constexpr int kCursorTop = 394178;      // highest point a cursor or trace takes
inline constexpr int kCursorBottom = 654908;   // lowest
inline constexpr int kNoSampleY1 = 425984;     // cursor 2 over no sample: one division below the top
inline constexpr int kNoSampleY2 = 622592;     // cursor 3: one division above the bottom
// The 500 plot points cover this record at factor 100: the zoom factor is the number of samples
// per plot point, so 500 * 100 = 50000, and a window at factor f is 500 * f samples wide.
inline constexpr int kSamples = 50000;         // samples of an acquisition
inline constexpr int kLastTimeBase = 34;
inline constexpr int kFastestRealTimeBase = 5;  // 50 ns/div, behind the five fastest

// Cursor option word bits.
inline constexpr int kOptCursors = 0x01;
inline constexpr int kOptManualPhase = 0x02;
inline constexpr int kOptAutoPhase = 0x08;
inline constexpr int kOptMeasures = 0x10;

// Controls of other windows the references label.
inline constexpr int kFftHzDiv = 16;
inline constexpr int kFftRefLabel[4] = {11, 10, 9, 8};
inline constexpr int kXYRefLabelX = 21;
inline constexpr int kXYRefLabelY = 32;

inline constexpr int kPointInRange = cvi::VAL_POINT_SQUARE;     // 10
inline constexpr int kPointOutOfRange = cvi::VAL_POINT_CROSS;   // 18
inline constexpr int kPointPhase = cvi::VAL_POINT_CIRCLE;       // 8

const ScopeWindowEnvironment& Env() { return GetScopeWindowEnvironment(); }
int Window() { return FenetreOuverte(kWinTrace); }
int Mode() { return data[ModeAppareil]; }
// Gives 0 while the environment has no link.
ViSession Session()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    return env.link ? env.link->session : 0;
}
bool TwoChannels()
{
    const TraceEnvironment& env = GetTraceEnvironment();
    return env.link && env.link->Appareil2Voies != 0;
}
bool TvOrMains()
{
    const int kind = data[TypeTrigger];
    return kind == kTrigKindTv || kind == kTrigKindMains;
}

void Show(int p, int control, bool on) { cvi::SetCtrlAttribute(p, control, cvi::ATTR_VISIBLE, on ? 1 : 0); }
void Place(int p, int control, int top, int left)
{
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_TOP, top);
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_LEFT, left);
}
void CursorStyle(int p, int cursor, int crossHair, int point)
{
    cvi::SetCursorAttribute(p, kTraceGraph, cursor, cvi::ATTR_CROSS_HAIR_STYLE, crossHair);
    cvi::SetCursorAttribute(p, kTraceGraph, cursor, cvi::ATTR_CURSOR_POINT_STYLE, point);
}
// Stays 0 when the attribute cannot be read, which is why RefVoie tests the height before dividing
// by it.
int PlotHeight(int p)
{
    int h = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    return h;
}

// The formatter's ANSI text shown in a control (the micro prefix as UTF-8).
std::string Affiche(const std::string& ansi)
{
    std::string out;
    for (char c : ansi) {
        if (c == '\xB5')
            out += "\xC2\xB5";
        else
            out += c;
    }
    return out;
}
// RefVoie calls this with an empty unit and reads the prefix from the last byte. It therefore
// needs this text as it is, before Affiche turns the micro sign into two bytes.
std::string FormatAnsi(double v, const std::string& unit)
{
    if (Env().FormatUnite)
        return Env().FormatUnite(v, unit);
    char text[64];
    plat::SnprintfC(text, sizeof text, "%g%s", v, unit.c_str());
    return text;
}
std::string Format(double v, const std::string& unit) { return Affiche(FormatAnsi(v, unit)); }

// Scale of channel n, from the environment's hook when there is one, otherwise put together from
// the live set-up. The fallback does not fill sensibFct, which VoltsParDivision uses for a maths
// channel.
EchelleCanal Echelle(int n)
{
    if (Env().Echelle)
        return Env().Echelle(n);
    EchelleCanal e;
    e.IndexBaseTemps = data[BaseDeTemps];
    e.CoefSonde = data[Sonde[n]];
    e.IndexSensibilite = data[Sensibilite[n]];
    const char* unit = data[UniteVoie[n]];
    // At most three characters are taken, so a unit that fills its three places needs no
    // terminating zero.
    e.Unite.assign(unit, strnlen(unit, 3));
    return e;
}
// An index outside the table gives 0 instead of a read beyond its end; Tbase follows the same
// rule.
double Sens(int index) { return index >= 0 && index < kSensRangeSize ? SensRange[index] : 0; }
double Tbase(int index) { return index >= 0 && index < kTbaseRangeSize ? TbaseRange[index] : 0; }

// Volts (or the channel's unit) per division of a channel as its read-outs show it.
double VoltsParDivision(int n)
{
    const EchelleCanal e = Echelle(n);
    return data[MathActive[n]] != 0 ? e.CoefSonde * e.sensibFct : e.CoefSonde * Sens(e.IndexSensibilite);
}

// Optional hook. Its callers in this code have already released TraceModelMutex when they reach
// it.
void Detection()
{
    if (Env().DetectionCurseurs)
        Env().DetectionCurseurs();
}

// --- zoom --------------------------------------------------------------------------------

void SetScrollBar(int p, double centre)
{
    const int bar = DataTrace.ScrollBarZoom;
    if (!p || !bar || !cvi::CtrlExists(p, bar))
        return;
    const double f = ZoomTrace.FacteurZoomCourant;
    const int maximum = std::max(1, int(kSamples / f - 500));
    cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_MAXIMUM, maximum);
    cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_VALUE, std::clamp(int(centre / f - 250), 0, maximum));
    cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_PAGE_SIZE, int(500 * (1 - f / 100)));
}

void TimeBaseText(int p, int index)
{
    if (p)
        cvi::SetCtrlVal(p, kTraceTimeBase, Format(Tbase(index), "s/div"));
}

// Calls the size handler directly with a panel-size event, because the scroll bar and the zoom
// buttons have just appeared or gone although the panel itself kept its size.
void Relayout(int p)
{
    if (p)
        AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
}

// Enters the zoom. The factor f, start s and centre c are chosen in one of three ways: from the
// time base when forced is set, one step in around the middle of the record when nothing usable is
// remembered, or from the remembered zoom. The choice is made under the model lock; sending and
// drawing follow under DialCom. With p at 0 the zoom is still computed and sent, only the window
// is left alone.
void ZoomEntry(int p, int forced)
{
    double f = data[FacteurZoom];
    double s = data[DebutZoom];
    double c = 0;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTraceRecord& d = DataTrace;
        const int tb = data[BaseDeTemps];
        d.ZoomActif = 1;
        ZoomTrace.FacteurZoomMax = 100;
        ZoomTrace.IndexBdtZoom = tb;
        if (forced) {
            // Time bases with an index below 5 are displayed as a zoom into an acquisition at
            // index 5, so that index becomes the reference and the factor comes from the table. A
            // factor of 2 on 50 ns/div shows 50 * 2 / 100 = 1 ns/div.
            if (tb < kFastestRealTimeBase) {
                static constexpr double kForced[5] = {2, 4, 10, 20, 50};
                f = kForced[tb];
                d.IndexBdtZoomRef = kFastestRealTimeBase;
                data[EtatZoom] = 2;
                // PositionTrigger holds the trigger's sample number negated. The window is centred
                // on the trigger: with -25000 and factor 20, c is 25000 and s is 25000 - 250 * 20
                // = 20000.
                c = double(std::uint32_t(-data[PositionTrigger]));
                s = c - 250 * f > 0 ? c - 250 * f : 0;
                s = BorneDebutZoom(s, f);
            } else {
                // A slower time base needs no table: the factor and start already in the set-up
                // are kept and only the centre is derived from them.
                d.IndexBdtZoomRef = std::uint16_t(tb);
                c = s + 250 * f;
            }
            d.FacteurZoomMem = f;
            d.DebutZoomMem = std::uint16_t(s);
            d.IndexBdtZoomMem = std::uint16_t(IndexBdtAffiche(f, d.IndexBdtZoomRef));
            ZoomTrace.IndexBdtZoom = d.IndexBdtZoomMem;
        } else if (d.FacteurZoomMem == 100 || d.IndexBdtZoomRef != tb) {
            d.IndexBdtZoomRef = std::uint16_t(tb);
            c = 25000;
            if (tb != 0 && f != 1) {
                f = 100 * Tbase(tb - 1) / Tbase(tb);
                ZoomTrace.IndexBdtZoom = tb - 1;
            }
            s = BorneDebutZoom(c - 250 * f > 0 ? c - 250 * f : 0, f);
            d.FacteurZoomMem = f;
            d.DebutZoomMem = std::uint16_t(s);
            d.IndexBdtZoomMem = std::uint16_t(ZoomTrace.IndexBdtZoom);
        } else {
            // The time base is unchanged since the last zoom, so that zoom is resumed where it was
            // left.
            f = d.FacteurZoomMem;
            s = d.DebutZoomMem;
            ZoomTrace.IndexBdtZoom = d.IndexBdtZoomMem;
            // Half a window is kept free to the right of the centre, so the window cannot run past
            // the last sample.
            c = std::min(s + 250 * f, kSamples - 250 * f);
        }
    }
    // DialCom is taken only after the model lock has been released. The refresh task takes DialCom
    // first and the model lock second, so waiting here with the model locked could block both
    // threads.
    DialComHold hold;
    data[FacteurZoom] = float(f);
    data[DebutZoom] = int(s);
    ZoomH(Session(), int(s), float(f));
    data[EtatZoom] = 2;
    // Has to be set before SetScrollBar below, which reads the factor from ZoomTrace and not from
    // the set-up.
    ZoomTrace.FacteurZoomCourant = f;
    if (p) {
        TimeBaseText(p, ZoomTrace.IndexBdtZoom);
        Show(p, kTraceTrigPosMarker, true);
        // A bar that is still there from an earlier entry is used again; a second one would leave
        // the first without an owner.
        if (!DataTrace.ScrollBarZoom || !cvi::CtrlExists(p, DataTrace.ScrollBarZoom)) {
            const int bar = cvi::ScrollBar_Create(p, DataTrace.HauteurGraphe - 5, DataTrace.GaucheGraphe + 10,
                                                  cvi::SCROLLBAR_HORIZONTAL, "ScrollBarCallback");
            DataTrace.ScrollBarZoom = bar > 0 ? bar : 0;
        }
        if (const int bar = DataTrace.ScrollBarZoom) {
            cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_WIDTH, DataTrace.LargeurGraphe);
            cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_HEIGHT, 16);
            cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_MINIMUM, 0);
            cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_PROPORTIONAL, 1);
            cvi::ScrollBar_SetAttribute(p, bar, cvi::SCROLLBAR_COLOR, 0xB0B0B0);
            SetScrollBar(p, c);
        }
        Show(p, kTraceZoom, false);
        for (int control : {kTraceZoomIn, kTraceZoomOut, kTraceZoomOff})
            Show(p, control, true);
        Relayout(p);
    }
    // Asks for the trigger cursor and its markers to be placed again, because their X depends on
    // the start and factor just changed. The refresh task clears the flag when it does so.
    newPos = 1;
    MajPanelTrace();
    Detection();
}

// A new zoom step, DialCom held by the caller: factor f from start s, remembered for the
// time base, sent to the instrument, the scroll bar around centre c and the panels updated.
void ApplyZoom(int p, double f, double s, double c)
{
    DataTrace.FacteurZoomMem = f;
    // A start limited by BorneDebutZoom is at most 50000 - 500 * f, so it fits in 16 bits.
    DataTrace.DebutZoomMem = std::uint16_t(s);
    DataTrace.IndexBdtZoomMem = std::uint16_t(ZoomTrace.IndexBdtZoom);
    data[FacteurZoom] = float(f);
    data[DebutZoom] = int(s);
    ZoomH(Session(), int(s), float(f));
    ZoomTrace.FacteurZoomCourant = f;
    SetScrollBar(p, c);
    newPos = 1;
    MajPanelTrace();
    Detection();
}

// One time base slower around the same centre. The new factor is taken from the ratio of table
// entries to the reference time base and not from the old factor, so repeated steps do not build
// up rounding. It is capped at FacteurZoomMax, and on reaching that cap the zoom is switched off.
void ZoomOut(int p)
{
    double f = data[FacteurZoom];
    const double c = double(std::uint32_t(data[DebutZoom] + 250 * f));
    if (ZoomTrace.IndexBdtZoom != kLastTimeBase) {
        f = std::min(100 * Tbase(ZoomTrace.IndexBdtZoom + 1) / Tbase(DataTrace.IndexBdtZoomRef), ZoomTrace.FacteurZoomMax);
        ++ZoomTrace.IndexBdtZoom;
    }
    const double s = BorneDebutZoom(c - 250 * f > 0 ? c - 250 * f : 0, f);
    TimeBaseText(p, ZoomTrace.IndexBdtZoom);
    DialComHold hold;
    if (f == ZoomTrace.FacteurZoomMax)
        AffichageZoomOff();
    // Also runs after the zoom has been switched off. It then leaves FacteurZoomMem at the maximum
    // of 100, which makes the next ZoomEntry start afresh instead of resuming.
    ApplyZoom(p, f, s, c);
}

// One time base faster around the same centre, the counterpart of ZoomOut. On the fastest time
// base, or at the smallest factor, the current factor is kept and sent again.
void ZoomIn(int p)
{
    double f = data[FacteurZoom];
    const double c = double(std::uint32_t(data[DebutZoom] + 250 * f));
    if (ZoomTrace.IndexBdtZoom != 0 && f != 1) {
        const double g = 100 * Tbase(ZoomTrace.IndexBdtZoom - 1) / Tbase(DataTrace.IndexBdtZoomRef);
        // Two samples per plot point is the smallest factor a step may reach. The limit sits just
        // below 2 so that a ratio that should be exactly 2 is not refused for a rounding error.
        if (g >= 1.999999999) {
            f = g;
            --ZoomTrace.IndexBdtZoom;
        }
    }
    const double start = std::trunc(c - 250 * f);
    const double s = BorneDebutZoom(start > 0 ? c - 250 * f : 0, f);
    TimeBaseText(p, ZoomTrace.IndexBdtZoom);
    DialComHold hold;
    ApplyZoom(p, f, s, c);
}

// --- phase ------------------------------------------------------------------------------

std::string Degres(double value)
{
    char text[64];
    cvi::Fmt(text, "%f[p1]", value);
    return std::string(text) + "\xC2\xB0";
}

// Layout of the read-out controls.
inline constexpr int kReadoutsHidden[] = {7, 8, 9, 11, 12, 13, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                          33, 34, 35, 36, 37, 38, 39, 40, 41, 42};

} // namespace

// Limits a window start so that all 500 * f samples lie inside the record, and cuts it to a whole
// sample. At factor 20 the last start is 50000 - 10000 = 40000, so 45000 becomes 40000. The test
// against 0 comes second because the upper limit itself goes negative for a factor above 100.
int BorneDebutZoom(double s, double f)
{
    const double top = kSamples - 500 * f;
    if (s > top)
        s = top;
    if (s < 0)
        s = 0;
    return int(s);
}

// Index of the first time base that is not faster than f percent of the reference one. With a
// reference of 200 us/div and factor 50 it looks for 100 us/div. A product above the whole table
// ends on the last index.
int IndexBdtAffiche(double f, int reference)
{
    // A table entry that equals the product but for its last bits counts as not below it.
    const double want = f * Tbase(reference) / 100 * (1 - 1e-9);
    int i = 0;
    while (i < kLastTimeBase && Tbase(i) < want)
        ++i;
    return i;
}

// Phase of row b against row a, from the points where each passes its middle level while its
// values fall, which is a rise on the screen. c1 and c2 are two such points of a, one period
// apart; b1 is the first one of b, and b2 a neighbour used as a check. Flat rows, fewer than two
// crossings or periods that disagree leave the dashes and xDefault in the result.
PhaseAuto MesurePhase(const std::int32_t* a, const std::int32_t* b, int xDefault)
{
    PhaseAuto r;
    r.texte = "----";
    r.x = xDefault;
    struct Levels {
        std::uint32_t lo = 0, mid = 0, hi = 0;
        bool flat = true;
    };
    auto levels = [](const std::int32_t* row) {
        std::uint32_t mn = 654848, mx = 393216;
        for (int i = 0; i < kPlotPoints; ++i) {
            mn = std::min(mn, std::uint32_t(row[i]));
            mx = std::max(mx, std::uint32_t(row[i]));
        }
        Levels l;
        // A row that swings by less than 32768, one division, is too flat to have usable
        // crossings.
        l.flat = mx < mn || mx - mn < 32768;
        l.mid = (mx + mn) / 2;
        // The levels at 10 and 90 percent act as hysteresis: a new middle crossing counts only
        // after the row has been to both, so noise around the middle is not taken for a period. A
        // row from 400000 to 600000 gives 420000, 500000 and 580000.
        l.lo = std::uint32_t(mn + 0.1 * (double(mx) - mn));
        l.hi = std::uint32_t(mn + 0.9 * (double(mx) - mn));
        return l;
    };
    const Levels la = levels(a), lb = levels(b);
    if (la.flat || lb.flat)
        return r;
    auto A = [a](int i) { return std::uint32_t(a[i]); };
    auto B = [b](int i) { return std::uint32_t(b[i]); };
    int i = 0;
    while (i < kPlotPoints && A(i) < la.hi) ++i;
    // The search in b starts here too, where a first reaches its 90 percent level, so that both
    // rows are read from the same part of the trace.
    const int i0 = i;
    while (i < kPlotPoints && A(i) > la.mid) ++i;
    const int c1 = i;
    while (i < kPlotPoints && A(i) > la.lo) ++i;
    while (i < kPlotPoints && A(i) < la.hi) ++i;
    while (i < kPlotPoints && A(i) > la.mid) ++i;
    const int c2 = i;
    while (i < kPlotPoints && A(i) > la.lo) ++i;
    // The second crossing is accepted only if the row then goes on down to its 10 percent level
    // before the data ends.
    if (i >= kPlotPoints || c2 == c1)
        return r;
    int j = i0;
    while (j < kPlotPoints && B(j) < lb.hi) ++j;
    while (j < kPlotPoints && B(j) > lb.mid) ++j;
    const int b1 = j;
    int b2 = 0;
    // With b1 in the first half of the row the check crossing is sought one period later.
    // Otherwise the scan goes backwards through the high, low and middle levels to the same kind
    // of crossing one period earlier, as the row may end too soon after b1.
    if (b1 <= 250) {
        while (j < kPlotPoints && B(j) > lb.lo) ++j;
        while (j < kPlotPoints && B(j) < lb.hi) ++j;
        while (j < kPlotPoints && B(j) > lb.mid) ++j;
        b2 = j;
    } else {
        // b1 equals kPlotPoints when no crossing was found; the limit keeps the read inside the
        // row, and the test below then rejects b1.
        j = std::min(b1, kPlotPoints - 1);
        while (j > 0 && B(j) < lb.hi) --j;
        while (j > 0 && B(j) > lb.lo) --j;
        while (j > 0 && B(j) < lb.mid) --j;
        b2 = j;
    }
    // Both periods have to agree within 3 points. With c1 = 100, c2 = 200, b1 = 125 and b2 = 223
    // the periods are 100 and 98, so the phase is 360 * 25 / 100 = 90 degrees. A b2 of 0 means
    // that the backward scan ran out of data.
    if (b2 > 0 && b2 < kPlotPoints && std::abs(std::abs(b2 - b1) - (c2 - c1)) < 4 && b1 < kPlotPoints) {
        r.texte = Degres(360.0 * (b1 - c1) / (c2 - c1));
        r.x = b1;
    }
    return r;
}

// --- markers -------------------------------------------------------------------------------

void AfficheRepereImpl()
{
    const int p = Window();
    if (!p)
        return;
    const DataTraceRecord& d = DataTrace;
    const int h = PlotHeight(p);
    for (int n = 0; n < 4; ++n) {
        const int marker = kCtrlMarkerFirst + n, label = kTraceMarkerLabels[n];
        const bool on = ((d.MasqueVoies >> n) & 1) != 0;
        Show(p, marker, on);
        Show(p, label, on);
        if (!on)
            continue;
        const int q = d.PosVoie[n];
        double y = 0;
        int offset = 9, width = 10;
        if (q > 88) {
            y = 0, offset = -3, width = 3;
        } else if (q < -88) {
            y = h + 12, width = 3;
        } else {
            // With a plot 400 pixels high, a position of 22 gives (4 - 1) * 400 / 8 + 7 = 157, one
            // division above the middle. RefVoie inverts this formula when a marker is dropped.
            y = (4 - q / 22.0) * h / 8 + 7;
        }
        const int top = int(y);
        cvi::SetCtrlAttribute(p, marker, cvi::ATTR_WIDTH, width);
        Place(p, marker, top, d.GaucheGraphe);
        Place(p, label, top - offset, d.GaucheGraphe + 1);
    }
}

// Derives the trigger cursor's place from delay, level and zoom and moves the cursor and its
// markers there. XTrig and YTrig keep the result for Reglage, which compares them with the cursor
// to find out whether the user has moved it. The caller holds TraceModelMutex.
void PositionTriggerImpl()
{
    const int p = Window();
    DataTraceRecord& d = DataTrace;
    if (!p || !d.CurseurTrig)
        return;
    const double f = data[FacteurZoom];
    const int s = data[DebutZoom];
    const int W = d.LargeurGraphe, H = d.HauteurGraphe, G = d.GaucheGraphe;
    // The delay is in divisions, negative when the trigger lies after the start of the record. For
    // -5 divisions, start 20000 and factor 20, the trigger is at point 250 of the whole record and
    // the window starts at point 200, so X is 100 * 50 / 20 = 250.
    d.XTrig = 100 * (-500 * d.RetardTrig / 10 - (500 * s) / 50000) / f;
    const int src = d.SourceTrig;
    // 176 is eight divisions of 22 steps. The channel's own position is added because the level is
    // relative to its zero line. A source without a channel slot gets the middle.
    d.YTrig = src >= 0 && src <= 3 ? kMid - ((d.NiveauTrig[src] + d.PosVoie[src]) * 260730) / 176 : kMid;
    double cx = 0;
    int hoff = -17, voff = 0;
    // A trigger outside the window is held at the edge, without cross hair and with the
    // out-of-range point, so that it stays visible.
    if (d.XTrig < 0) {
        CursorStyle(p, d.CurseurTrig, cvi::VAL_NO_CROSS, kPointOutOfRange);
        d.XTrig = 0;
        cx = 0;
    } else if (d.XTrig > 500) {
        CursorStyle(p, d.CurseurTrig, cvi::VAL_NO_CROSS, kPointOutOfRange);
        d.XTrig = 500;
        // The last plot point is 499, although XTrig itself may be 500.
        cx = 499;
        hoff = 2;
    } else {
        CursorStyle(p, d.CurseurTrig, TvOrMains() ? cvi::VAL_VERTICAL_LINE : cvi::VAL_SHORT_CROSS, kPointInRange);
        cx = std::min(d.XTrig, 499.0);
        // The offsets are subtracted further down, so -17 puts the marker 17 pixels to the right.
        // It changes side at the middle of the graph so that it does not run off the edge.
        hoff = d.XTrig <= 250 ? -17 : 2;
    }
    // TV and mains triggers have no level to show, so their vertical line is placed on the middle.
    double y = TvOrMains() ? kMid : d.YTrig;
    if (y > kCursorBottom) {
        y = kCursorBottom;
        CursorStyle(p, d.CurseurTrig, cvi::VAL_NO_CROSS, kPointOutOfRange);
        hoff = -5;
        voff = 10;
    } else if (y < kCursorTop) {
        y = kCursorTop;
        CursorStyle(p, d.CurseurTrig, cvi::VAL_NO_CROSS, kPointOutOfRange);
        hoff = -5;
        voff = -8;
    } else {
        voff = y < kMid ? -8 : 10;
    }
    const int t = int((y - kScaleTop) / 262144 * H);
    const int u = int(d.XTrig * W / 500);
    Place(p, kTraceTrigMarker, t - voff, u - hoff + G);
    Place(p, kTraceTrigLabel, t - voff + 7, u - hoff + G + 6);
    cvi::SetGraphCursor(p, kTraceGraph, d.CurseurTrig, cx, y);
    // This marker shows the trigger within the whole record, so it uses the delay alone and
    // neither the zoom start nor the factor.
    cvi::SetCtrlAttribute(p, kTraceTrigPosMarker, cvi::ATTR_LEFT, int(500 * (-d.RetardTrig) / 10 * (W - 25) / 500) + 22 + G);
}

// Locking form of AfficheRepereImpl. The mutex is not recursive, so code that already holds it has
// to call the Impl function; the same goes for the other pairs in this code.
void AfficheRepere()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    AfficheRepereImpl();
}

void PositionTriggerFenetre()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    PositionTriggerImpl();
}

// Callback of the graph's cursors. While one is dragged only its cross hair changes. On commit the
// trigger cursor's place is turned back into level and delay, stored under the model lock and sent
// to the instrument once that lock is released, with DialCom held throughout.
int Reglage(int panel, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_VAL_CHANGED) {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (Window() != panel)
            return 0;
        int active = 0;
        cvi::GetActiveGraphCursor(panel, kTraceGraph, active);
        if (active > 0)
            cvi::SetCursorAttribute(panel, kTraceGraph, active, cvi::ATTR_CROSS_HAIR_STYLE,
                                    active == DataTrace.CurseurTrig && TvOrMains() ? cvi::VAL_VERTICAL_LINE
                                                                                  : cvi::VAL_LONG_CROSS);
        return 0;
    }
    if (event != cvi::EVENT_COMMIT)
        return 0;
    // DialCom comes before the model lock, in the same order as in the refresh task.
    DialComHold hold;
    bool sendLevel = false, moved = false;
    double volts = 0, seconds = 0;
    bool readouts = false;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (Window() != panel)
            return 0;
        DataTraceRecord& d = DataTrace;
        int active = 0;
        cvi::GetActiveGraphCursor(panel, kTraceGraph, active);
        if (active > 0 && (active == d.CurseurTrig || active == d.CurseurPhase))
            cvi::SetCursorAttribute(panel, kTraceGraph, active, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_SHORT_CROSS);
        if (d.CurseurTrig) {
            double x = 0, y = 0;
            cvi::GetGraphCursor(panel, kTraceGraph, d.CurseurTrig, x, y);
            if (TvOrMains()) {
                cvi::SetCursorAttribute(panel, kTraceGraph, d.CurseurTrig, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_VERTICAL_LINE);
                y = kMid;
            }
            // A commit that leaves the trigger cursor where it was, such as one for a measuring
            // cursor, sends nothing.
            if (x != d.XTrig || y != d.YTrig) {
                moved = true;
                const int W = d.LargeurGraphe, H = d.HauteurGraphe, G = d.GaucheGraphe;
                d.XTrig = x;
                const int hoff = x <= 250 ? -17 : 2;
                const int voff = y < kMid ? -8 : 10;
                const int t = int((y - kScaleTop) / 262144 * H);
                const int u = int(x * W / 500);
                Place(panel, kTraceTrigMarker, t - voff, u - hoff + G);
                Place(panel, kTraceTrigLabel, t - voff + 7, u - hoff + G);
                cvi::SetCtrlAttribute(panel, kTraceTrigPosMarker, cvi::ATTR_LEFT, u + G + 10);
                const int src = d.SourceTrig;
                if (!TvOrMains()) {
                    d.YTrig = y;
                    if (src >= 0 && src <= 3) {
                        // Inverse of the placing: Y becomes steps of 22 per division, less the
                        // channel's position. One division above the middle, 491520, gives 176 *
                        // 32768 / 262144 = 22; with the channel at position 11 the level is 11.
                        d.NiveauTrig[src] = 22.0 * 8 * (kMid - y) / 262144 - d.PosVoie[src];
                        data[NiveauTrigger[src]] = std::int16_t(d.NiveauTrig[src]);
                        // Level divided by 22 is a number of divisions; the range and the probe
                        // factor make it volts at the probe.
                        volts = d.NiveauTrig[src] * data[Sonde[src]] * Sens(data[Sensibilite[src]]) / 22;
                        sendLevel = true;
                    }
                }
                const double f = data[FacteurZoom];
                // The cursor's sample is start + x * f, stored negated. Start 20000, X 250 and
                // factor 20 give -25000, and at 5000 samples per division a delay of -5 divisions.
                data[PositionTrigger] = int(-double(data[DebutZoom]) - x * f);
                d.RetardTrig = data[PositionTrigger] / 5000.0;
                seconds = d.RetardTrig * Tbase(data[BaseDeTemps]);
            }
        }
        readouts = d.Curseur1 != 0;
    }
    if (moved) {
        if (sendLevel)
            TrigLevelChx(Session(), volts);
        RunAfterDelay(Session(), seconds);
        if ((Mode() == kModeScopeDisplay || Mode() == kModeSpoDisplay) && Env().MAJ_controleScope)
            Env().MAJ_controleScope();
    }
    if (data[ModeCurseurs] & kOptMeasures)
        Detection();
    // ValeurCurseurs locks the model itself, so it can run only after the block above has ended.
    if (readouts)
        ValeurCurseurs();
    return 0;
}

// Handles a channel marker dropped at a new height: the drop is limited to the plot, turned into
// divisions and then into the channel's unit, and handed to the scope control panel as that
// channel's position. The position in DataTrace is not changed here.
int RefVoie(int panel, int control, int event, void*, int eventData1, int)
{
    if (event != cvi::EVENT_DROPPED)
        return 0;
    // A marker, or the number drawn with it: dropping the number drops its marker with it.
    int k = control - kCtrlMarkerFirst;
    const int* label = std::find(std::begin(kTraceMarkerLabels), std::end(kTraceMarkerLabels), control);
    const bool byLabel = label != std::end(kTraceMarkerLabels);
    if (byLabel)
        k = int(label - std::begin(kTraceMarkerLabels));
    if (k < 0 || k > 3)
        return 0;
    const int marker = kCtrlMarkerFirst + k;
    double value = 0;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        if (Window() != panel)
            return 0;
        const int h = PlotHeight(panel);
        // The number sits 9 px above its marker, or 3 px below it while the marker is pinned at the top.
        const int labelOffset = DataTrace.PosVoie[k] > 88 ? -3 : 9;
        int top = byLabel ? eventData1 + labelOffset : eventData1;
        if (byLabel) {
            cvi::SetCtrlAttribute(panel, marker, cvi::ATTR_TOP, top);
            cvi::SetCtrlAttribute(panel, marker, cvi::ATTR_LEFT, DataTrace.GaucheGraphe);
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LEFT, DataTrace.GaucheGraphe + 1);
        }
        if (top > h + 7) {
            top = h + 7;
            cvi::SetCtrlAttribute(panel, marker, cvi::ATTR_TOP, top);
            cvi::SetCtrlAttribute(panel, kTraceMarkerLabels[k], cvi::ATTR_TOP, top - 9);
        }
        if (top < 7) {
            top = 7;
            cvi::SetCtrlAttribute(panel, marker, cvi::ATTR_TOP, top);
            if (byLabel)
                cvi::SetCtrlAttribute(panel, control, cvi::ATTR_TOP, top - labelOffset);
        }
        // With a plot 400 pixels high, a marker at 157 gives (407 - 157) / 50 - 4 = 1 division. A
        // plot lower than 8 pixels counts as 0 and avoids a division by a height of 0.
        const double divisions = h >= 8 ? double(h + 7 - top) / (h / 8.0) - 4 : 0;
        double v = VoltsParDivision(k);
        const std::string text = FormatAnsi(v, "");
        const char last = text.empty() ? '0' : text.back();
        // The position control is given a number in the prefixed unit that the formatter chose, so
        // the scale is adapted to that prefix. If 0.02 is written with a final m, v becomes 20;
        // without a prefix it stays as it is.
        v *= last == 'M' ? 1e-6 : last == '\xB5' ? 1e6 : last == 'k' ? 0.001 : last == 'm' ? 1000 : last == 'n' ? 1e9 : 1;
        value = divisions * v;
    }
    // The scope control panel stores the offset, sends it and refreshes what depends on it.
    const ScopeWindowEnvironment& env = Env();
    if (env.scopePanel) {
        env.scopePanel->SetValue(kScopePositionFirst + k, value);
        env.scopePanel->Commit(kScopePositionFirst + k);
    } else if (const int scope = FenetreOuverte(kWinScopeControls)) {
        cvi::SetCtrlVal(scope, kScopePositionFirst + k, cvi::Value(value));
        // The commit is passed on explicitly so that the panel's own callback handles the new
        // value.
        cvi::CallCtrlCallback(scope, kScopePositionFirst + k, cvi::EVENT_COMMIT);
    }
    return 0;
}

// --- zoom ----------------------------------------------------------------------------------

int ControleTrace(int panel, int control, int event, void*, int eventData1, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    const int p = Window() == panel ? panel : 0;
    switch (control) {
    case kTraceZoom: ZoomEntry(p, eventData1); break;
    case kTraceZoomOut: ZoomOut(p); break;
    case kTraceZoomIn: ZoomIn(p); break;
    case kTraceZoomOff: {
        DialComHold hold;
        AffichageZoomOff();
        break;
    }
    case kTraceTrigLocked:
    case kTraceTrigFree: {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        // Pressing the locked button unlocks and the other one locks; each hides itself and shows
        // its counterpart.
        const bool unlock = control == kTraceTrigLocked;
        DataTrace.VerrouTrig = unlock ? 0 : 1;
        if (p) {
            Show(p, kTraceTrigLocked, !unlock);
            Show(p, kTraceTrigFree, unlock);
            if (DataTrace.CurseurTrig)
                cvi::SetCursorAttribute(p, kTraceGraph, DataTrace.CurseurTrig, cvi::ATTR_CURSOR_ENABLED, unlock ? 1 : 0);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Leaves the zoom and resets the scope and FFT zoom settings to the whole record. ZoomH sends on
// the session, so DialCom has to be held by the caller, as in ControleTrace and ZoomOut. The
// remembered zoom is left alone, so ZoomEntry can resume it on the same time base.
void AffichageZoomOff()
{
    DataTrace.ZoomActif = 0;
    const int p = Window();
    if (p && Mode() == kModeScopeDisplay) {
        if (DataTrace.ScrollBarZoom && cvi::CtrlExists(p, DataTrace.ScrollBarZoom))
            cvi::DiscardCtrl(p, DataTrace.ScrollBarZoom);
        // With the number cleared, SetScrollBar does nothing and the next ZoomEntry creates a new
        // bar.
        DataTrace.ScrollBarZoom = 0;
        Show(p, kTraceZoom, true);
        for (int control : {kTraceZoomIn, kTraceZoomOut, kTraceZoomOff, kTraceTrigPosMarker})
            Show(p, control, false);
        Relayout(p);
    }
    // The five fastest time bases are displayed only by zooming, so without the zoom the set-up
    // goes back to the fastest one that is acquired directly.
    if (Mode() == kModeScopeDisplay && data[BaseDeTemps] < kFastestRealTimeBase) {
        data[BaseDeTemps] = kFastestRealTimeBase;
        data[BaseDeTempsAcquisition] = kFastestRealTimeBase;
    }
    data[EtatZoom] = 0;
    data[EtatZoomFFT] = 0;
    data[DebutZoom] = 0;
    data[PositionZoomFFT] = 0;
    data[FacteurZoom] = 100.0f;
    data[FacteurZoomFFT] = 100.0f;
    ZoomH(Session(), 0, 100.0f);
    if (Env().MAJ_controleScope)
        Env().MAJ_controleScope();
    newPos = 1;
    MajPanelTrace();
    Detection();
}

// Moves the zoom window to the bar's value times the factor: 1000 at factor 20 starts at sample
// 20000. The start is also remembered, so that entering the zoom again resumes at the scrolled
// place.
int ScrollBarCallback(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_SCROLL_BAR_VALUE_CHANGED || Window() != panel)
        return 0;
    int v = 0;
    cvi::ScrollBar_GetAttribute(panel, control, cvi::SCROLLBAR_VALUE, v);
    const double f = ZoomTrace.FacteurZoomCourant;
    const int s = BorneDebutZoom(std::trunc(f * v), f);
    data[DebutZoom] = s;
    DataTrace.DebutZoomMem = std::uint16_t(s);
    DialComHold hold;
    ZoomH(Session(), s, float(f));
    newPos = 1;
    MajPanelTrace();
    return 0;
}

// --- cursors and read-outs -------------------------------------------------------------

void PositionsCurseurs(double& x1, double& x2)
{
    x1 = x2 = 0;
    const int p = Window();
    if (!p || !DataTrace.Curseur1)
        return;
    double y = 0;
    cvi::GetGraphCursor(p, kTraceGraph, DataTrace.Curseur1, x1, y);
    cvi::GetGraphCursor(p, kTraceGraph, DataTrace.Curseur2, x2, y);
}

// Rebuilds the graph's cursors and read-outs from the option word. Cursor 1 is the trigger, 2 and
// 3 measure, and 4 is the phase cursor, present only with a phase option. The whole rebuild runs
// under one model lock, so the refresh task does not meet a half-built set, and therefore calls
// the Impl functions.
void AffichageCurseurs()
{
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        const int p = Window();
        if (!p)
            return;
        DataTraceRecord& d = DataTrace;
        const int o = data[ModeCurseurs];
        // The positions are read first, because reducing the number of cursors to 1 below removes
        // cursors 2 and 3.
        if (d.Curseur1) {
            cvi::GetGraphCursor(p, kTraceGraph, d.Curseur1, PosCurseurs[0], PosCurseurs[1]);
            cvi::GetGraphCursor(p, kTraceGraph, d.Curseur2, PosCurseurs[2], PosCurseurs[3]);
        }
        d.NbCurseurs = 1;
        d.CurseurTrig = 1;
        Show(p, kTraceTrigMarker, true);
        Show(p, kTraceTrigLabel, true);
        cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, 1);
        cvi::SetCursorAttribute(p, kTraceGraph, 1, cvi::ATTR_CURSOR_COLOR, kCursor1Colour);
        CursorStyle(p, 1, TvOrMains() ? cvi::VAL_VERTICAL_LINE : cvi::VAL_SHORT_CROSS, kPointInRange);
        cvi::SetCursorAttribute(p, kTraceGraph, 1, cvi::ATTR_CURSOR_ENABLED, d.VerrouTrig == 0 ? 1 : 0);
        if ((o & (kOptCursors | kOptManualPhase | kOptAutoPhase)) == 0) {
            d.CurseurPhase = d.Curseur2 = d.Curseur1 = 0;
            d.GaucheGraphe = -2;
            for (int c : kReadoutsHidden)
                Show(p, c, false);
        } else {
            d.NbCurseurs = 3;
            d.Curseur1 = 2;
            d.Curseur2 = 3;
            cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, 3);
            const bool two = TwoChannels();
            for (int n = 0; n < 4; ++n) {
                const std::string k = std::to_string(n + 1);
                std::string name = "CH" + k;
                if (data[MemoireAffichee[n]])
                    name = "MEM" + k;
                else if (data[MathActive[n]] || (n >= 2 && two))
                    name = "MATH" + k;
                cvi::SetCtrlVal(p, kTraceChannelReadouts[n][1], name);
            }
            // The cursors follow the reference channel's trace unless they are free or a manual
            // phase is measured. While they follow, only that channel's read-outs are shown, as
            // the heights have no meaning for the others.
            const bool following = data[CurseursLibres] == 0 && (o & kOptManualPhase) == 0;
            const int r = std::min<int>(data[VoieReference], 3);
            for (int n = 0; n < 4; ++n)
                for (int c : kTraceChannelReadouts[n])
                    Show(p, c, !following || n == r);
            cvi::SetCursorAttribute(p, kTraceGraph, 2, cvi::ATTR_CURSOR_COLOR, kCursor1Colour);
            cvi::SetCursorAttribute(p, kTraceGraph, 3, cvi::ATTR_CURSOR_COLOR, kCursor2Colour);
            CursorStyle(p, 2, cvi::VAL_LONG_CROSS, kPointInRange);
            CursorStyle(p, 3, cvi::VAL_LONG_CROSS, kPointInRange);
            d.GaucheGraphe = 128;
            for (int c : {kTraceCursorFrame, kTraceX1, kTraceX2, kTraceDX, kTraceInvDX})
                Show(p, c, true);
            if ((o & (kOptManualPhase | kOptAutoPhase)) == 0) {
                if (d.CurseurPhase) {
                    d.CurseurPhase = 0;
                    cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, d.NbCurseurs);
                }
                for (int c : {kTracePhaseFrame, kTracePhaseLabel, kTracePhaseValue})
                    Show(p, c, false);
            } else {
                d.NbCurseurs = 4;
                d.CurseurPhase = 4;
                cvi::SetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, 4);
                cvi::SetCursorAttribute(p, kTraceGraph, 4, cvi::ATTR_CURSOR_COLOR, 0x000000);
                CursorStyle(p, 4, cvi::VAL_SHORT_CROSS, kPointPhase);
                cvi::SetGraphCursor(p, kTraceGraph, 4, (PosCurseurs[0] + PosCurseurs[2]) / 2,
                                    (PosCurseurs[1] + PosCurseurs[3]) / 2);
                // In automatic phase the program places this cursor, so the user cannot drag it.
                cvi::SetCursorAttribute(p, kTraceGraph, 4, cvi::ATTR_CURSOR_ENABLED, (o & kOptAutoPhase) ? 0 : 1);
                Show(p, kTracePhaseFrame, true);
                std::string label = "Phase:";
                if (o & kOptAutoPhase) {
                    char text[64];
                    std::snprintf(text, sizeof text, "Phase CH%d/CH%d:", int(data[VoiePhase]) + 1, int(data[VoieReference]) + 1);
                    label = text;
                }
                cvi::SetCtrlVal(p, kTracePhaseLabel, label);
                Show(p, kTracePhaseLabel, true);
                Show(p, kTracePhaseValue, true);
            }
            cvi::SetGraphCursor(p, kTraceGraph, 2, PosCurseurs[0], PosCurseurs[1]);
            cvi::SetGraphCursor(p, kTraceGraph, 3, PosCurseurs[2], PosCurseurs[3]);
            ValeurCurseursImpl();
        }
        PositionTriggerImpl();
        AfficheRepereImpl();
    }
    Detection();
}

// Reads cursors 2 and 3, puts them on the trace when they follow it, and writes the time, level
// and phase read-outs. It does nothing without measuring cursors; the caller holds
// TraceModelMutex.
void ValeurCurseursImpl()
{
    const int p = Window();
    DataTraceRecord& d = DataTrace;
    if (!p || !d.Curseur1)
        return;
    const int o = data[ModeCurseurs];
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cvi::GetGraphCursor(p, kTraceGraph, 2, x1, y1);
    cvi::GetGraphCursor(p, kTraceGraph, 3, x2, y2);
    const int k = std::min<int>(data[VoieReference], 3);
    if (d.CurseurPhase) {
        if ((o & kOptAutoPhase) == 0) {
            double xp = 0, yp = 0;
            cvi::GetGraphCursor(p, kTraceGraph, d.CurseurPhase, xp, yp);
            // In manual phase the distance between the two cursors stands for 360 degrees. With
            // cursors at 100 and 300 and the phase cursor at 150 the result is 50 * 360 / 200 =
            // 90. Cursors on the same X show dashes instead of a division by 0.
            cvi::SetCtrlVal(p, kTracePhaseValue, x2 != x1 ? Degres((xp - x1) * 360 / (x2 - x1)) : std::string("----"));
        } else {
            const int b = std::min<int>(data[VoiePhase], 3);
            const PhaseAuto r = MesurePhase(Pt[k], Pt[b], int(x1));
            cvi::SetCtrlVal(p, kTracePhaseValue, r.texte);
            const int x = std::clamp(r.x, 0, kPlotPoints - 1);
            // The phase cursor is put on the measured channel's trace at the crossing found, or at
            // cursor 2's X when there was no result.
            cvi::SetGraphCursor(p, kTraceGraph, d.CurseurPhase, x, Pt[b][x]);
        }
    }
    const bool following = data[CurseursLibres] == 0 && (o & kOptManualPhase) == 0;
    if (following) {
        // Height of the reference trace at x, interpolated between two points: 500000 and 500400
        // at x = 10.25 give 500100. The last point has no right neighbour and is used alone. A
        // height of 0 stands for no sample and gives the default passed in.
        auto at = [k](double x, int none) {
            const int i = std::clamp(int(x), 0, kPlotPoints - 1);
            double v = Pt[k][i];
            if (i < kPlotPoints - 1)
                v += (x - i) * (double(Pt[k][i + 1]) - Pt[k][i]);
            if (std::trunc(v) == 0)
                v = none;
            return std::clamp(v, double(kCursorTop), double(kCursorBottom));
        };
        y1 = at(x1, kNoSampleY1);
        y2 = at(x2, kNoSampleY2);
        cvi::SetGraphCursor(p, kTraceGraph, 2, x1, y1);
        cvi::SetGraphCursor(p, kTraceGraph, 3, x2, y2);
    }
    int tb = data[BaseDeTemps];
    // A trace shown from memory has its own time base, which may differ from the current one. Free
    // cursors are tied to no trace and use the current one.
    if (data[CurseursLibres] == 0 && data[MemoireAffichee[k]] != 0)
        tb = Echelle(k).IndexBaseTemps;
    if (!(Mode() == kModeSpoDisplay || tb > kFastestRealTimeBase))
        tb = kFastestRealTimeBase;
    // A division is 50 plot points or 5000 samples. At 1 ms/div, factor 20 and start 20000, one
    // point is 20 us * 20 / 100 = 4 us and the window starts at 4 ms, so X = 250 reads 1 ms + 4 ms
    // = 5 ms.
    double pt = Tbase(tb) / 50;
    const double t0 = data[DebutZoom] * Tbase(tb) / 5000;
    pt = pt * data[FacteurZoom] / 100;
    cvi::SetCtrlVal(p, kTraceX1, "X1 = " + Format(pt * x1 + t0, "s"));
    cvi::SetCtrlVal(p, kTraceX2, "X2 = " + Format(pt * x2 + t0, "s"));
    const double dx = pt * std::abs(x2 - x1);
    cvi::SetCtrlVal(p, kTraceDX, "dX = " + Format(dx, "s"));
    cvi::SetCtrlVal(p, kTraceInvDX, dx > 0 ? "1/dX = " + Format(1 / dx, "Hz") : std::string("1/dX = ----"));
    // Heights in divisions from the middle, positive upwards: 425984 gives 8 * 98304 / 262144 = 3.
    // Taking off q / 22 below makes the reading relative to the channel's zero line, so at
    // position 22 it is 2 divisions. dY needs no such correction, because the position cancels
    // out.
    const double d1 = 8 * (kMid - y1) / 262144, d2 = 8 * (kMid - y2) / 262144;
    for (int n = 0; n < 4; ++n) {
        if (following && n != k)
            continue;
        std::string t1 = "Y1 = ...", t2 = "Y2 = ...", t3 = "dY = ...";
        if (data[VoieActive[n]] != 0) {
            const EchelleCanal e = Echelle(n);
            const double v = VoltsParDivision(n);
            const std::string unit = e.Unite.substr(0, 3);
            const double q = d.PosVoie[n];
            t1 = "Y1 = " + Format(v * (d1 - q / 22), unit);
            t2 = "Y2 = " + Format(v * (d2 - q / 22), unit);
            t3 = "dY = " + Format(v * std::abs(d2 - d1), unit);
        }
        cvi::SetCtrlVal(p, kTraceChannelReadouts[n][2], t1);
        cvi::SetCtrlVal(p, kTraceChannelReadouts[n][3], t2);
        cvi::SetCtrlVal(p, kTraceChannelReadouts[n][4], t3);
    }
}

void ValeurCurseurs()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    ValeurCurseursImpl();
}

// --- references ----------------------------------------------------------------------------

namespace {

std::string SansUnite(const std::string& readout)
{
    // The read-out without its last four characters ("/div"), counted as they show.
    std::string s = readout;
    for (int i = 0; i < 4 && !s.empty(); ++i) {
        s.pop_back();
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
            s.pop_back();
    }
    return s;
}

// Text of the ring's selected entry; empty when the panel is closed or nothing is selected.
std::string RingLabel(int panel, int control)
{
    int index = -1;
    std::string label;
    if (panel && cvi::GetCtrlIndex(panel, control, index) == 0 && index >= 0)
        cvi::GetLabelFromIndex(panel, control, index, label);
    return label;
}

// Longer text is cut so that the last byte stays 0.
void CopyLabel(char (&to)[kUnitTextSize], const std::string& text)
{
    std::memset(to, 0, sizeof to);
    std::memcpy(to, text.data(), std::min<std::size_t>(text.size(), kUnitTextSize - 1));
}

} // namespace

// Takes a copy of each trace newly shown as a reference, labels it with the scales in force at
// that moment, then brings the labels' visibility up to date. The caller holds TraceModelMutex.
void AffichageReferenceImpl()
{
    if (Mode() == kModeSpoDisplay)
        return;
    const int p = Window();
    const int scope = FenetreOuverte(kWinScopeControls);
    const int fft = FenetreOuverte(kWinTraceFFT);
    const int xy = FenetreOuverte(kWinTraceXY);
    const int sx = data[VoiesXY[0]] & 3, sy = data[VoiesXY[1]] & 3;
    for (int n = 0; n < 4; ++n) {
        // A first point other than 0 marks a reference already taken. It is left as it is, so
        // later passes do not overwrite it with the live trace.
        if (PtRef[n][0] != 0 || data[ReferenceAffichee[n]] == 0)
            continue;
        std::memcpy(PtRef[n], Pt[n], sizeof PtRef[n]);
        const std::int32_t* spectrum = fft && Env().SpectreFFT ? Env().SpectreFFT(n) : nullptr;
        if (spectrum)
            std::memcpy(PtRefFFT[n], spectrum, sizeof PtRefFFT[n]);
        const std::string prefix = "REF" + std::to_string(n + 1) + ": ";
        std::string readout;
        if (p)
            cvi::GetCtrlVal(p, kTraceTimeBase, readout);
        CopyLabel(UnitRef[n], prefix + SansUnite(readout) + ", " + RingLabel(scope, kScopeSensitivityFirst + n));
        const std::string label(UnitRef[n], strnlen(UnitRef[n], kUnitTextSize));
        if (p)
            cvi::SetCtrlVal(p, kTraceRefLabels[n], label);
        if (fft) {
            std::string hz;
            cvi::GetCtrlVal(fft, kFftHzDiv, hz);
            CopyLabel(UnitRefFFT[n], prefix + SansUnite(hz) + ", " + RingLabel(scope, kScopeSensitivityFFTFirst + n));
            cvi::SetCtrlVal(fft, kFftRefLabel[n], std::string(UnitRefFFT[n], strnlen(UnitRefFFT[n], kUnitTextSize)));
        } else {
            // Without an FFT window there is no spectrum to copy. The 0 marks the FFT reference as
            // empty, which keeps its label hidden below.
            PtRefFFT[n][0] = 0;
        }
        if (xy) {
            // Both axes are checked, because the same channel may be used for X and Y.
            for (auto [source, control] : {std::pair{sx, kXYRefLabelX}, std::pair{sy, kXYRefLabelY}}) {
                if (source != n)
                    continue;
                cvi::SetCtrlAttribute(xy, control, cvi::ATTR_TEXT_COLOR, int(CouleurTraceRef[n]));
                cvi::SetCtrlVal(xy, control, label);
            }
        }
    }
    for (int n = 0; n < 4; ++n) {
        const bool on = data[ReferenceAffichee[n]] != 0;
        if (p)
            Show(p, kTraceRefLabels[n], on);
        if (fft)
            Show(fft, kFftRefLabel[n], on && PtRefFFT[n][0] != 0);
    }
    if (xy) {
        // An XY reference needs both of its channels, so neither label shows until both have been
        // taken.
        const bool both = PtRef[sx][0] != 0 && PtRef[sy][0] != 0;
        Show(xy, kXYRefLabelX, both);
        Show(xy, kXYRefLabelY, both);
    }
}

void AffichageReference()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    AffichageReferenceImpl();
}

// --- set-up ----------------------------------------------------------------------------

void RegisterScopeTools()
{
    cvi::BindCtrlCallback("Reglage", Reglage);
    cvi::BindCtrlCallback("RefVoie", RefVoie);
    cvi::BindCtrlCallback("ControleTrace", ControleTrace);
    cvi::BindCtrlCallback("ScrollBarCallback", ScrollBarCallback);
}

// Restores the cursor positions and zoom state to their starting values. The graph, DataTrace and
// the set-up are not touched.
void ResetScopeTools()
{
    PosCurseurs[0] = 50;
    PosCurseurs[1] = kNoSampleY1;
    PosCurseurs[2] = 450;
    PosCurseurs[3] = kNoSampleY2;
    ZoomTrace = ZoomTraceState{};
}

} // namespace ostrana
