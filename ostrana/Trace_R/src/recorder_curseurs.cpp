/*
 * Turns cursor positions on the recorder graph into read-out text, split into plain-value rules
 * and two operations that touch the panel. AffichageCurseursR saves or restores the positions,
 * sets the cursor flags in DataTrace and, when switching on, goes on to ValeurCurseursR. That one
 * reads both cursors, confines them to a section, applies a pending min/max placement, snaps them
 * to the followed trace, writes them back and only then derives times and values. The order
 * matters because each step works on the positions the step before left. g_gardes and
 * AffichCursMinMax carry state between calls, so callers must hold the model lock.
 */
#include "ostrana/recorder_curseurs.h"

#include "recorder_modele.h"

#include "ostrana/calendar.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_format.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrana {

namespace {

constexpr int kGraph = kTraceRGraph;
// Added before a time is cut to milliseconds, so that the cut rounds to nearest: 1.2996 s becomes
// 1.3001 and shows as 1.300.
constexpr double kDemiMilliseconde = 0.0005;
constexpr int kSecondesParJour = 86400;

// Kept between calls: the cursor positions of the last switch, and the x positions the
// ten-fault confinement last applied.
struct Gardes {
    // Both x at 0 stands for "not placed yet" and makes AffichageCurseursR compute start
    // positions.
    double x1 = 0, y1 = kCursRDefaultY1, x2 = 0, y2 = kCursRDefaultY2;
    // Compared with the current x positions to tell which cursor moved; kept apart from x1 and x2,
    // which only the switch updates.
    double confine1 = 0, confine2 = 0;
};
Gardes g_gardes;

int Fenetre()
{
    const int* fen = GetTraceREnvironment().FenPrinc;
    return fen ? fen[kPanelTraceR] : 0;
}

bool DeuxVoies()
{
    // Without an environment pointer the instrument counts as a four-channel one.
    const int* two = GetTraceREnvironment().Appareil2Voies;
    return two && *two;
}

void Visible(int panel, int control, bool visible)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, visible ? 1 : 0);
}

// The value texts Y1, Y2, dY of channel c.
int ValeurY(int c, int i) { return kCursRChannelName[c] + 1 + i; }

// Channel c shows its math function (CH3 and CH4 of a two-channel instrument always do).
bool Math(int c) { return data[MathActive[c]] != 0 || (c >= 2 && DeuxVoies()); }

// Time of day of a whole second count below a day, or of a date.
void Heure(std::uint32_t seconds, int& h, int& mi, int& s)
{
    // The date routine also serves for a plain duration below a day, since its count starts at
    // midnight; the date parts are dropped.
    int y, mo, d;
    FormatDate01011970(seconds, y, mo, d, h, mi, s);
}

// Limits the value before the cast, because converting a negative or too large double to an
// unsigned integer is undefined in C++.
std::uint32_t Secondes(double t) { return t <= 0 ? 0u : t >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(t); }

} // namespace

int ConfinerCurseurs(double& x1, double& x2, double kept1, double kept2)
{
    auto section = [](double x) { return int(std::trunc(x)) / kPointsSection; };
    int k;
    // An exact comparison is enough, as the kept values are copies of earlier positions. If both
    // cursors moved, cursor 1 wins and cursor 2 is the one adjusted.
    if (x1 != kept1) {
        k = section(x1);
        const int last = kPointsSection * k + kPointsSection - 1;
        // The section's first point counts as outside here. With x1 = 120 the section is 2 (points
        // 100 to 149), so an x2 of 30 is brought to 149.
        if (x2 <= kPointsSection * k || x2 >= kPointsSection * k + kPointsSection)
            x2 = x1 >= last ? x1 : last;
    } else if (x2 != kept2) {
        k = section(x2);
        const int trig = kPointsSection * k + kPointTrigSection;
        // Cursor 1 goes to the trigger point, or onto cursor 2 if that lies before it, so it does
        // not end up to its right. x2 = 230 gives section 4 and x1 = 210; x2 = 205 gives x1 = 205.
        if (x1 <= kPointsSection * k || x1 >= kPointsSection * k + kPointsSection)
            x1 = x2 <= trig ? x2 : trig;
    } else {
        k = section(x1);
    }
    return k;
}

bool ChercherMinMax(const std::int32_t* row, int first, int end, std::int32_t empty, PlacementMinMax& out)
{
    // Keeps the range inside the row whatever the caller passes; a range that becomes empty ends
    // in the false return below.
    first = std::max(first, 0);
    end = std::min(end, kPlotPoints);
    int i = first;
    while (i < end && row[i] == empty)
        ++i;
    if (i >= end)
        return false;
    PlacementMinMax p;
    // Both positions start on a real sample, so they are valid even if no value passes the
    // starting limits.
    p.x1 = p.x2 = i;
    // The limits start crossed, the maximum at the band's low end and the minimum at its high end.
    // Samples 500000, 520000, 480000 give y1 = 520000 on the second point and y2 = 480000 on the
    // third.
    std::uint32_t max = kCursRYMin, min = kCursRYMax;
    for (; i < end; ++i) {
        const auto v = static_cast<std::uint32_t>(row[i]);
        if (v < min) {
            min = v;
            p.x2 = i;
        } else if (v > max) {
            max = v;
            p.x1 = i;
        }
    }
    p.y1 = std::int32_t(max);
    p.y2 = std::int32_t(min);
    out = p;
    return true;
}

bool HauteurCurseurSuivi(const std::int32_t* row, double x, std::int32_t missing, double& y)
{
    const double i = std::trunc(x);
    // Written as a negated range test so that a NaN position is rejected too, before it is used as
    // an index.
    if (!(i >= 0 && i < kPlotPoints))
        return false;
    std::int32_t v = row[int(i)];
    // A stored 0 is what counts as no sample here, unlike ChercherMinMax, which is told its empty
    // value.
    if (v == 0)
        v = missing;
    y = std::clamp(v, kCursRYMin, kCursRYMax);
    return true;
}

AxeTempsR AxeTemps(double duration, int capture, int zoomDefaut, int currentDefault, int nbDefauts,
                   const std::uint32_t* times, double x1)
{
    AxeTempsR a;
    if (capture != 0 && zoomDefaut == 0) {
        // Zero-based index of the first fault shown. With 100 faults the first label is 91, so f0
        // = 90; x1 = 120 lies in section 2, giving fault index 92 and origin point b = 100. For a
        // duration of 10 s, dt is 0.2 s and x1 reads 4 s after times[92].
        const int f0 = PremierDefautZone(nbDefauts) - 1;
        const int f = std::min(f0 + int(std::trunc(x1)) / kPointsSection, kMaxDefauts - 1);
        a.dt = duration / kPointsSection;
        a.t0 = times[std::max(f, 0)];
        a.b = kPointsSection * (f - f0);
        return a;
    }
    a.dt = duration / kPlotPoints;
    // In the single-fault view the trace spans all the plot points and starts at the chosen
    // fault's time; a plain recording uses entry 0. The origin point b stays 0 in both cases.
    const int f = capture != 0 ? std::clamp(currentDefault, 0, kMaxDefauts - 1) : 0;
    a.t0 = times[f];
    return a;
}

TexteTempsCurseur TexteCurseurTemps(int cursor, double T, bool stamped, bool minMax, int langue)
{
    const char* label = cursor == 1 ? (minMax ? "Xm = " : "X1 = ") : (minMax ? "XM = " : "X2 = ");
    TexteTempsCurseur out;
    if (stamped) {
        const std::uint32_t whole = Secondes(T);
        const int ms = int(std::trunc((T - std::trunc(T)) * 1000));
        int y, mo, d, h, mi, s;
        FormatDate01011970(whole, y, mo, d, h, mi, s);
        out.label = label;
        out.date = langue == 0 ? cvi::FmtString("%d[w2p0]/%d[w2p0]/%d[w4p0]", mo, d, y)
                               : cvi::FmtString("%d[w2p0]/%d[w2p0]/%d[w4p0]", d, mo, y);
        out.time = cvi::FmtString("%d[w2p0]:%d[w2p0]:%d[w2p0].%d[w3p0]", h, mi, s, ms);
        out.dateTimeVisible = true;
        return out;
    }
    // Elapsed time is split into whole days and a rest: 90061.5 s gives 1 day and 01:01:01.500.
    const int days = int(std::trunc(T / kSecondesParJour));
    out.date = cvi::FmtString("%d[p0] %s", days, TexteEn(RecJour, langue));
    const double R = T - double(days) * kSecondesParJour;
    int h, mi, s;
    Heure(Secondes(R), h, mi, s);
    const int ms = int(std::trunc((R - std::trunc(R)) * 1000));
    // Milliseconds in three digits whether the time is below a day or not.
    const std::string time = cvi::FmtString("%d[w2p0]:%d[w2p0]:%d[w2p0].%d[w3p0]", h, mi, s, ms);
    // Below a day the time goes into the label and out.time stays empty, which ValeurCurseursR
    // takes as a sign not to write the time control.
    if (days == 0) {
        out.label = label + time;
        out.dateTimeVisible = false;
    } else {
        out.label = label;
        out.time = time;
        out.dateTimeVisible = true;
    }
    return out;
}

TexteEcart TexteEcartCurseurs(double v, int langue)
{
    TexteEcart out;
    const int days = int(std::trunc(v / kSecondesParJour));
    out.days = cvi::FmtString("%d[p0] %s", days, TexteEn(RecJour, langue));
    // The half millisecond is added before the split into hours, minutes and seconds, so 59.9996 s
    // carries over to 00:01:00.00 and takes the longer label form.
    const double R = v - double(days) * kSecondesParJour + kDemiMilliseconde;
    int h, mi, s;
    Heure(Secondes(R), h, mi, s);
    const int hundredths = int(std::trunc((R - std::trunc(R)) * 100));
    const std::string full = cvi::FmtString("dX = %d[w2p0]:%d[w2p0]:%d[w2p0].%d[w2p0]", h, mi, s, hundredths);
    // Drops the five characters of "dX = ", which the label already shows when the time has its
    // own control.
    out.time = full.substr(5);
    // Three forms by size: below a minute a value with its unit, below a day the clock form
    // (3725.5 s gives 01:02:05.50), and from a day on only the prefix, with days and time in their
    // own controls.
    if (days == 0 && h == 0 && mi == 0)
        out.label = "dX = " + TexteAffiche(Format_unite(v, "s"));
    else if (days == 0)
        out.label = full;
    else
        out.label = "dX = ";
    out.detailVisible = days != 0;
    // Coinciding cursors have no 1/dX; the scope window shows the same dashes.
    out.inverse = v > 0 ? "1/dX = " + TexteAffiche(Format_unite(1 / v, "Hz")) : std::string("1/dX = ----");
    return out;
}

void ResetCurseursR() { g_gardes = Gardes{}; }

void AffichageCurseursR()
{
    const int panel = Fenetre();
    DataTraceRecord& d = DataTrace;
    // Positions are read before the cursor count changes below, so switching off and on again
    // brings the cursors back where they were. NbCurseurs still holds the state of the previous
    // switch here.
    if (panel && d.NbCurseurs > 0) {
        cvi::GetGraphCursor(panel, kGraph, 1, g_gardes.x1, g_gardes.y1);
        cvi::GetGraphCursor(panel, kGraph, 2, g_gardes.x2, g_gardes.y2);
    }
    if (data[ModeCurseurs] & 1) {
        // Start positions work out to F and 5F - 1: a factor of 100 gives points 100 and 499.
        if (g_gardes.x1 == 0 && g_gardes.x2 == 0) {
            const double F = data[FacteurZoom];
            g_gardes.x1 = F * 1000 / 1000;
            g_gardes.x2 = F * 500 / 100 - 1;
        }
        // These flags must be set before ValeurCurseursR is called, which returns at once while
        // Curseur1 is 0.
        d.NbCurseurs = 2;
        d.Curseur1 = 1;
        d.Curseur2 = 2;
        d.GaucheGraphe = kGaucheGrapheCurseurs;
        if (panel) {
            cvi::SetGraphAttribute(panel, kGraph, cvi::ATTR_NUM_CURSORS, 2);
            const bool attached = data[CurseursLibres] == 0;
            const int followed = data[VoieReference];
            for (int c = 0; c < 4; ++c) {
                // Attached cursors show only the followed channel's block, matching the values
                // ValeurCurseursR writes; free cursors show all four.
                const bool shown = !attached || c == followed;
                Visible(panel, kCursRBlockFrame[c], shown);
                for (int i = 0; i < 4; ++i)
                    Visible(panel, kCursRChannelName[c] + i, shown);
            }
            const int colours[2] = {kCursRColour1, kCursRColour2};
            for (int n = 1; n <= 2; ++n) {
                cvi::SetCursorAttribute(panel, kGraph, n, cvi::ATTR_CURSOR_COLOR, colours[n - 1]);
                cvi::SetCursorAttribute(panel, kGraph, n, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_LONG_CROSS);
                cvi::SetCursorAttribute(panel, kGraph, n, cvi::ATTR_CURSOR_POINT_STYLE, cvi::VAL_POINT_SQUARE);
            }
            cvi::SetGraphCursor(panel, kGraph, 1, g_gardes.x1, g_gardes.y1);
            cvi::SetGraphCursor(panel, kGraph, 2, g_gardes.x2, g_gardes.y2);
            for (int c : {kCursRFrame, kCursRX1Label, kCursRX2Label, kCursRDXLabel, kCursRInvDX})
                Visible(panel, c, true);
        }
        ValeurCurseursR();
    } else {
        d.NbCurseurs = d.Curseur1 = d.Curseur2 = 0;
        d.GaucheGraphe = kGaucheGrapheSansCurseurs;
        if (panel) {
            cvi::SetGraphAttribute(panel, kGraph, cvi::ATTR_NUM_CURSORS, 0);
            // Hides controls 6 to 20 here and 22 to 37 in the next loop. Number 21 between them is
            // the run state text, which must stay visible, so the two loops cannot be merged.
            for (int c = kCursRFrame; c <= kCursRInvDX; ++c)
                Visible(panel, c, false);
            for (int c = kCursRChannelName[0]; c <= kCursRChannelName[3] + 3; ++c)
                Visible(panel, c, false);
        }
    }
    if (const auto& reperes = GetTraceRParts().AfficheRepereR)
        reperes();
}

void ValeurCurseursR()
{
    const int panel = Fenetre();
    const DataTraceRecord& d = DataTrace;
    // A pending min/max request is dropped when it cannot be carried out, so it does not take
    // effect later when the cursors are switched on.
    if (d.Curseur1 == 0 || !panel) {
        AffichCursMinMax = 0;
        return;
    }
    const int langue = LangueAppli;
    const bool minMax = AffichCursMinMax != 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cvi::GetGraphCursor(panel, kGraph, 1, x1, y1);
    cvi::GetGraphCursor(panel, kGraph, 2, x2, y2);

    for (int c = 0; c < 4; ++c)
        TexteControle(panel, kCursRChannelName[c], cvi::FmtString(Math(c) ? "MATH%d" : "CH%d", c + 1));

    // The range of the min/max search, and the ten-fault view's confinement.
    int first = 0, end = kPlotPoints;
    const int capture = Recorder_Default_Capture;
    if (capture != 0 && ZoomDefaut == 0) {
        const int k = ConfinerCurseurs(x1, x2, g_gardes.confine1, g_gardes.confine2);
        first = kPointsSection * k;
        end = first + kPointsSection;
        // Saved after confinement, so the adjustment made here is not taken for a move on the next
        // call.
        g_gardes.confine1 = x1;
        g_gardes.confine2 = x2;
    }
    const int ref = RefCursMinMax;
    if (minMax && ref >= 0 && ref < 4) {
        PlacementMinMax p;
        // If the range holds no sample, the cursors stay where they were.
        if (ChercherMinMax(Pt[ref], first, end, PointVideRecorder(d.PosVoie[ref]), p)) {
            x1 = p.x1;
            x2 = p.x2;
            y1 = p.y1;
            y2 = p.y2;
        }
    }
    const bool attached = data[CurseursLibres] == 0;
    const int followed = data[VoieReference];
    // Runs after the min/max placement, so the heights come from the followed trace even if the
    // extremes were searched on another channel.
    if (attached && followed < 4) {
        HauteurCurseurSuivi(Pt[followed], x1, kCursRDefaultY1, y1);
        HauteurCurseurSuivi(Pt[followed], x2, kCursRDefaultY2, y2);
    }
    cvi::SetGraphCursor(panel, kGraph, 1, x1, y1);
    cvi::SetGraphCursor(panel, kGraph, 2, x2, y2);

    // Times.
    const bool recalled = data[MemoireAffichee[0]] == 1;
    // A recalled recording brings its own time-base index; otherwise the current setting applies.
    // The index is clamped before the table is read.
    const int index = recalled ? ScopeState().dataTrace[0].IndexBaseTemps : data[IndexDureeEnregistrement];
    const double D = TbaseRangeRecorder[std::clamp(index, 0, kTbaseRangeRecorderSize - 1)];
    const AxeTempsR axe = AxeTemps(D, capture, ZoomDefaut, CurrentDefault, d.NbDefauts, ListeDefauts, x1);
    // Each position is counted from the origin point b, then scaled to seconds and added to the
    // time stamp. With t0 = 0 the result is plain elapsed time.
    const double T[2] = {axe.t0 + axe.dt * (x1 - axe.b) + kDemiMilliseconde,
                         axe.t0 + axe.dt * (x2 - axe.b) + kDemiMilliseconde};
    const int controls[2][3] = {{kCursRX1Label, kCursRX1Date, kCursRX1Time}, {kCursRX2Label, kCursRX2Date, kCursRX2Time}};
    for (int n = 0; n < 2; ++n) {
        const TexteTempsCurseur t = TexteCurseurTemps(n + 1, T[n], axe.t0 != 0, minMax, langue);
        TexteControle(panel, controls[n][0], t.label);
        TexteControle(panel, controls[n][1], t.date);
        if (!t.time.empty())
            TexteControle(panel, controls[n][2], t.time);
        Visible(panel, controls[n][1], t.dateTimeVisible);
        Visible(panel, controls[n][2], t.dateTimeVisible);
    }
    // The origin cancels out in a difference, so only the time per point is needed, and the
    // absolute value makes the cursors' order irrelevant.
    const TexteEcart e = TexteEcartCurseurs(std::fabs(x2 - x1) * axe.dt, langue);
    TexteControle(panel, kCursRDXLabel, e.label);
    TexteControle(panel, kCursRDXDays, e.days);
    TexteControle(panel, kCursRDXTime, e.time);
    Visible(panel, kCursRDXDays, e.detailVisible);
    Visible(panel, kCursRDXTime, e.detailVisible);
    TexteControle(panel, kCursRInvDX, e.inverse);

    // Channel values: the followed channel with attached cursors, all four with free ones.
    const double yd1 = (524288 - y1) / 262144 * 8;
    const double yd2 = (524288 - y2) / 262144 * 8;
    for (int c = 0; c < 4; ++c) {
        if (attached && c != followed)
            continue;
        const EchelleVoie& echelle = ScopeState().dataTrace[c];
        const double S = Math(c) ? ScopeState().sensibFct[c]
                                 : echelle.CoefSonde * SensRange[std::clamp<int>(echelle.IndexSensibilite, 0, kSensRangeSize - 1)];
        // At most three characters are taken, so a unit that fills its field without a terminating
        // zero is still read correctly.
        const std::string unit(echelle.Unite, strnlen(echelle.Unite, 3));
        const bool extremes = minMax && c == ref;
        std::string t1 = extremes ? "Ym = ..." : "Y1 = ...";
        std::string t2 = extremes ? "YM = ..." : "Y2 = ...";
        std::string t3 = "dY = ...";
        // An inactive channel keeps the "..." placeholders; for an active one the first five
        // characters stay and the value replaces the dots.
        if (data[VoieActive[c]] != 0) {
            // The channel's offset is in 1/22 division and is taken off so that values count from
            // its zero line: at S = 0.5, yd1 = 3 and P = 22 the value is 0.5 * (3 - 1) = 1. dY
            // needs no such correction because the offset cancels.
            const double P = data[Decadrage[c]];
            t1 = t1.substr(0, 5) + TexteAffiche(Format_unite(S * (yd1 - P / 22.0), unit));
            t2 = t2.substr(0, 5) + TexteAffiche(Format_unite(S * (yd2 - P / 22.0), unit));
            t3 = t3.substr(0, 5) + TexteAffiche(Format_unite(S * std::fabs(yd2 - yd1), unit));
        }
        TexteControle(panel, ValeurY(c, 0), t1);
        TexteControle(panel, ValeurY(c, 1), t2);
        TexteControle(panel, ValeurY(c, 2), t3);
    }
    // Makes the placement one-shot: without this, each refresh would pull the cursors back to the
    // extremes after the user had moved them.
    AffichCursMinMax = 0;
}

void InstallCurseursR()
{
    TraceRParts& parts = GetTraceRParts();
    // Outside callers come in through these wrappers; AffichageCurseursR calls ValeurCurseursR
    // directly because it already runs under the model lock.
    parts.AffichageCurseursR = [] { detail::AvecModeleR(AffichageCurseursR); };
    parts.ValeurCurseursR = [] { detail::AvecModeleR(ValeurCurseursR); };
}

void TexteControle(int panel, int control, const std::string& text)
{
    if (!cvi::CtrlExists(panel, control))
        return;
    const cvi::CtrlKind kind = cvi::GetCtrlKind(panel, control);
    if (kind == cvi::CtrlKind::TextMsg || kind == cvi::CtrlKind::String)
        cvi::SetCtrlVal(panel, control, text);
    else
        cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, text);
}

} // namespace ostrana
