// The recorder zoom window's arithmetic: the window of a mode, scrolling and zooming, the
// overview drag, the envelope, the trigger marker, the date texts, the cursor read-outs and
// the layout of a resize. Nothing here touches a panel.
#include "ostrana/zoom_r.h"

#include "ostrana/calendar.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/recorder_curseurs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ostrana {

ZoomRRecord Zoom_R;
std::int32_t MinZPt[kZRSamples] = {};
std::int32_t MaxZPt[kZRSamples] = {};
double PosCurseursZR[2][2] = {};

namespace {

// Right-hand limit for scrolls and drags: callers clamp the window's end with this and then derive
// start and centre from it, so the width survives the clamp.
int Min50000(int v) { return v < kZRSamples ? v : kZRSamples; }
int Max0(int v) { return v < 1 ? 0 : v; }

// Rebuilds the window around its centre after FacteurZoom has changed, so the new factor must be
// stored first. Only the left side is limited: with factor 10 and centre 1000, 1000 - 2500 is
// below DebutMem 0, so the window becomes 0..5000 and its centre moves to 2500. The right end may
// pass the record, which zooming out corrects itself.
void Recentre(ZoomRRecord& z)
{
    const int F = int(z.FacteurZoom);
    const int s = z.CentreZoom - 250 * F;
    z.DebutZoom = s > z.DebutMem ? s : z.DebutMem;
    z.CentreZoom = z.DebutZoom + 250 * F;
    z.FinZoom = z.DebutZoom + 500 * F;
}

} // namespace

// Maps a position to a stored sample value that falls as the position rises. Position 88 gives 88
// * 261632 / 176 = 130816, plus 524032 is 654848, and 1048576 - 654848 = 393728. Multiplying
// before dividing keeps the precision, and the product fits an int for positions up to 8208 either
// way.
std::int32_t DefautEchantillonZR(int position)
{
    return 0x100000 - (position * 261632 / 176 + 524032);
}

// Sets the starting window from ModeDefauts and DureeRec, which must be filled beforehand. It
// establishes the rule the other methods rely on: a window spans 500 times its factor, with the
// centre 250 factors after the start.
void FenetreInitialeZR(ZoomRRecord& z)
{
    const bool record = z.ModeDefauts == 0;
    z.DebutMem = 0;
    z.FinMem = record ? 50000 : 5000;
    z.PasDefil = record ? 50 : 500;
    z.FacteurMem = record ? 100 : 10;
    z.FacteurZoom = record ? 100 : 1;
    z.DebutZoom = 0;
    z.CentreZoom = record ? 25000 : 250;
    z.FinZoom = record ? 50000 : 500;
    // DureeRec covers ten divisions: the whole record in record mode, one capture of 500 samples
    // otherwise. CommandeZR does not touch BdtZoom, so after a zoom it has to be brought in line
    // with the new width before times are computed from it.
    z.BdtZoom = record ? z.DureeRec / 10 : z.DureeRec * z.FacteurZoom / 10;
}

// Applies one button to the window and, when the window leaves it, to the overview. A step moves
// by PasDefil * FacteurZoom samples and a page by eight steps: with factor 10 and step 50, a
// window at 20000 moves to 20500 or 24000. In record mode the overview already covers 0..50000, so
// only the window moves.
void CommandeZR(ZoomRRecord& z, int control)
{
    const int F = int(z.FacteurZoom), Fm = int(z.FacteurMem), S = z.PasDefil;
    int& s = z.DebutZoom;
    int& c = z.CentreZoom;
    int& e = z.FinZoom;
    int& ms = z.DebutMem;
    int& me = z.FinMem;
    switch (control) {
    case kZRPageRight: {
        const int e2 = Min50000(c + (8 * S + 250) * F);
        e = e2;
        // The overview advances by the same page as the window and is clamped by the same limit,
        // so the window still ends inside it.
        if (me < e2) {
            me = Min50000(me + 8 * S * F);
            ms = me - 500 * Fm;
        }
        c = e2 - 250 * F;
        s = e2 - 500 * F;
        break;
    }
    case kZRPageLeft: {
        const int s2 = Max0(c - (8 * S + 250) * F);
        s = s2;
        if (s2 < ms) {
            ms = Max0(ms - 8 * S * F);
            me = ms + 500 * Fm;
        }
        c = s2 + 250 * F;
        e = s2 + 500 * F;
        break;
    }
    case kZRStepRight: {
        e = Min50000(c + (S + 250) * F);
        if (me < e) {
            me = Min50000(me + S * F);
            ms = me - 500 * Fm;
            // The window is laid against the overview's new end: stepping from 4500..5000 by 500
            // gives an overview of 500..5500 and a window of 5000..5500.
            e = me;
        }
        c = e - 250 * F;
        s = e - 500 * F;
        break;
    }
    case kZRStepLeft: {
        s = Max0(c - (S + 250) * F);
        if (s < ms) {
            ms = Max0(ms - S * F);
            me = ms + 500 * Fm;
            s = ms;
        }
        c = s + 250 * F;
        e = s + 500 * F;
        break;
    }
    case kZRWhole:
        z.FacteurZoom = z.FacteurMem;
        s = ms;
        c = ms + 250 * Fm;
        e = ms + 500 * Fm;
        break;
    case kZRZoomOut: {
        std::uint32_t& f = z.FacteurZoom;
        // The factor climbs 1, 2, 5, 10 and then by tens up to 100, where 500 * 100 is the whole
        // record.
        if (f < 10) {
            if (f == 1)
                f = 2;
            else if (f == 2)
                f = 5;
            else if (f == 5)
                f = 10;
        } else {
            f = std::min<std::uint32_t>(f + 10, 100);
        }
        Recentre(z);
        // Pulls the window back when Recentre let it run past the record. From factor 90 and
        // centre 49000, factor 100 gives 24000..74000, which becomes 0..50000. The references s, c
        // and e see what Recentre wrote, but F still holds the old factor, hence f here.
        if (e > kZRSamples) {
            e = kZRSamples;
            s = kZRSamples - 500 * int(f);
            c = s + 250 * int(f);
        }
        break;
    }
    case kZRZoomIn: {
        std::uint32_t& f = z.FacteurZoom;
        if (f <= 10) {
            // Integer halving walks 10, 5, 2, 1, and the floor below keeps a further press from
            // reaching zero. No right-hand clamp is needed afterwards, because a narrower window
            // around the same centre stays within the former one.
            f = f / 2;
            if (f < 2)
                f = 1;
        } else {
            f -= 10;
        }
        Recentre(z);
        break;
    }
    default:
        break;
    }
}

// Moves the window to the dragged position, given in samples from the overview's left edge. The
// direction relative to the current centre decides which end is clamped and which side of the
// overview may scroll.
void GlisserApercuZR(ZoomRRecord& z, double cursorX)
{
    const int F = int(z.FacteurZoom), Fm = int(z.FacteurMem), S = z.PasDefil;
    int p = z.DebutMem + static_cast<int>(cursorX);
    if (z.ModeDefauts != 0)
        p = (p / 500) * 500 + 250;
    if (p > z.CentreZoom) {
        int e = Min50000(p + 250 * F);
        // Reaching the overview's end scrolls the overview one step and leaves the window one
        // width short of the new end. With an overview of 0..5000 and e at 5000, the overview
        // becomes 500..5500 and e stays 5000. At the record's end me2 equals e and nothing shifts.
        if (e >= z.FinMem) {
            const int me2 = Min50000(z.FinMem + S * F);
            z.DebutMem = me2 - 500 * Fm;
            z.FinMem = me2;
            if (e != me2)
                e = me2 - 500 * F;
        }
        z.FinZoom = e;
        z.CentreZoom = e - 250 * F;
        z.DebutZoom = e - 500 * F;
    } else {
        int s = Max0(p - 250 * F);
        if (s <= z.DebutMem) {
            const int ms2 = Max0(z.DebutMem - S * F);
            z.FinMem = ms2 + 500 * Fm;
            z.DebutMem = ms2;
            if (s != ms2)
                s = ms2 + 500 * F;
        }
        z.DebutZoom = s;
        z.CentreZoom = s + 250 * F;
        z.FinZoom = s + 500 * F;
    }
}

int CaptureZR(const ZoomRRecord& z) { return z.ModeDefauts != 0 ? z.DebutZoom / 500 : 0; }

// The date of capture c: only the entries the last reload filled count (entry 0 is always
// filled for a recording from the instrument); the others may be left from an earlier load.
std::uint32_t DateCaptureZR(const ZoomRRecord& z, int c)
{
    // Zero doubles as the answer for no date, which DatesFenetreZR and TexteCurseurZR test for.
    if (c < 0 || c >= 100)
        return 0;
    const bool filled = c < int(z.NbDefautsZoom) || (c == 0 && z.RecFichier == 0);
    return filled ? z.DatesDefauts[c] : 0;
}

// Builds one closed outline: even samples go forward from the front of the arrays, odd ones
// backward from the end, so each sample is kept. minPt receives x, relative to debut, and maxPt
// receives y. For n = 8, x is 0 2 4 6 6 4 2 0. Both arrays need n entries and n should be even, as
// an odd n leaves the middle entry unwritten.
void EnveloppeZoomR(const std::int32_t* signal, int debut, int n, std::int32_t* minPt, std::int32_t* maxPt)
{
    const std::int32_t* src = signal + debut;
    for (int j = 0; j < n / 2; ++j) {
        minPt[j] = minPt[n - 1 - j] = 2 * j;
        maxPt[j] = src[2 * j];
        maxPt[n - 1 - j] = src[2 * j + 1];
    }
}

MarqueTrigger MarqueTriggerZR(const ZoomRRecord& z)
{
    const int t = z.IndexTrigZoom;
    const int G = z.GaucheGrapheZoom;
    const std::uint32_t L = z.LargeurGrapheZoom;
    if (z.FinZoom < t)
        return {"T>", G + int(L) - 30};
    if (t < z.DebutZoom)
        return {"<T", G};
    const std::uint32_t span = std::uint32_t(z.FinZoom - z.DebutZoom);
    // Scales the trigger's offset to the graph less 26 pixels: 388 * 10000 / 50000 = 77 for a
    // width of 414. The arithmetic is unsigned, so L must be at least 26, and an empty window
    // gives zero instead of a division by zero.
    const std::uint32_t off = span ? (L - 26) * std::uint32_t(t - z.DebutZoom) / span : 0;
    return {"T", G + int(off) + 6};
}

int GaucheTriggerApercuZR(const ZoomRRecord& z)
{
    return int(std::uint32_t(z.GaucheGrapheMem) + (z.LargeurGrapheMem - 26) * 10000u / 50000u + 5u);
}

std::string TexteBdtZR(double bdt)
{
    if (bdt >= 1.0)
        return Format_temps(bdt) + "/div";
    return Format_unite(bdt, "s/div");
}

// Cuts t to milliseconds without rounding, so callers add half a millisecond first. Seconds and
// fraction come from the same sum, which lets 59.9996 + 0.0005 roll over to the next minute with
// .000.
std::string TexteDateHeureZR(double t, int langue)
{
    const auto s = static_cast<std::uint32_t>(t);
    const int ms = static_cast<int>((t - s) * 1000);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    FormatDate01011970(s, y, mo, d, h, mi, se);
    const bool english = LangueValide(langue) == 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d, %02d:%02d:%02d.%03d", english ? mo : d, english ? d : mo, y, h,
                  mi, se, ms);
    return buf;
}

DatesFenetre DatesFenetreZR(const ZoomRRecord& z, int langue)
{
    const int c = CaptureZR(z);
    const std::uint32_t date = DateCaptureZR(z, c);
    if (date == 0) {
        const std::string t = TexteEn(RecDateDefaut, langue);
        return {t, t};
    }
    double t0 = date;
    // A recording has one date, that of its first sample, so the window's start is added in
    // proportion: 10 s * 25000 / 50000 = 5 s. A capture's date already belongs to the window's
    // start.
    if (z.ModeDefauts == 0)
        t0 += z.DureeRec * z.DebutZoom / 50000;
    t0 += 0.0005;
    const double t1 = t0 + 10 * z.BdtZoom;
    return {TexteDateHeureZR(t0, langue), TexteDateHeureZR(t1, langue)};
}

// Searches debut up to but excluding fin, clamped to the channel. Only leading kZRNoData samples
// are skipped; later ones compete like other values. x1, y1 receive the largest stored value and
// x2, y2 the smallest, the first of equals winning. When nothing is found, out is left untouched.
bool ChercheMinMaxZR(const std::int32_t* channel, int debut, int fin, MinMaxZR& out)
{
    debut = std::max(debut, 0);
    fin = std::min(fin, kZRSamples);
    int i = debut;
    while (i < fin && std::uint32_t(channel[i]) == kZRNoData)
        ++i;
    if (i >= fin)
        return false;
    std::uint32_t lo = std::uint32_t(channel[i]), hi = lo;
    int xlo = i, xhi = i;
    for (++i; i < fin; ++i) {
        const std::uint32_t v = std::uint32_t(channel[i]);
        if (v < lo) {
            lo = v;
            xlo = i;
        } else if (v > hi) {
            hi = v;
            xhi = i;
        }
    }
    out.x1 = xhi;
    out.y1 = hi;
    out.x2 = xlo;
    out.y2 = lo;
    return true;
}

std::int32_t SuiviCurseurZR(const std::int32_t* channel, double x, int cursor)
{
    // A cursor at the right edge of a window ending at 50000 stands past the last sample.
    const int i = std::clamp(static_cast<int>(x), 0, kZRSamples - 1);
    std::uint32_t y = std::uint32_t(channel[i]);
    // Tested before the clamp, which would otherwise turn an empty sample into kZRBandTop.
    if (y == 0)
        y = std::uint32_t(cursor == 1 ? kZRCursor1Empty : kZRCursor2Empty);
    y = std::clamp<std::uint32_t>(y, kZRBandTop, kZRBandBottom);
    return std::int32_t(y);
}

// Seconds per sample: ten divisions spread over the window, so 1 s/div over 50000 samples gives
// 0.0002. An empty window yields zero.
double PasTempsZR(const ZoomRRecord& z)
{
    const int n = z.FinZoom - z.DebutZoom;
    return n > 0 ? z.BdtZoom * 10 / n : 0;
}

// Counts time from the capture's first sample, or from the record's start in record mode. For
// capture 7 at x = 3750 and 0.004 s per sample, that is (3750 - 3500) * 0.004 = 1 s after its
// date. Without a date, t is plain elapsed time.
TexteTempsCurseur TexteCurseurZR(const ZoomRRecord& z, double x, int cursor, bool minmax, int langue)
{
    const int c = CaptureZR(z);
    const double o = z.ModeDefauts != 0 ? 500.0 * c : 0.0;
    const std::uint32_t date = DateCaptureZR(z, c);
    const double t = double(date) + (x - o) * PasTempsZR(z) + 0.0005;
    return TexteCurseurTemps(cursor, t, date != 0, minmax, langue);
}

TexteEcart TexteIntervalleZR(const ZoomRRecord& z, double x1, double x2, int langue)
{
    return TexteEcartCurseurs(std::fabs(x2 - x1) * PasTempsZR(z), langue);
}

std::string TexteYZR(const char* prefixe, double volts, const char* unite, bool visible)
{
    std::string out = prefixe;
    if (!visible)
        return out + "...";
    return out + Format_unite(volts, unite);
}

// Computes sizes and positions from the panel's size without changing z; kZRKeep marks a
// coordinate not computed here. Each call adds 74 places in either mode, which the array must
// hold. W must be at least 96 and LargeurCurseurs, or the unsigned widths wrap.
LayoutZR LayoutZoomR(const ZoomRRecord& z, int W, int H)
{
    LayoutZR l;
    l.LargeurGrapheMem = std::uint32_t(W - 96);
    l.HauteurGrapheZoom = H - int(z.HauteurGrapheMem) - 30;
    l.LargeurGrapheZoom = std::uint32_t(W - z.LargeurCurseurs);
    l.GaucheGrapheZoom = z.LargeurCurseurs;
    auto put = [&l](int control, int top, int left) { l.places[l.count++] = PlaceZR{control, top, left}; };
    const int LC = z.LargeurCurseurs;
    const int m = z.GaucheGrapheMem + int(l.LargeurGrapheMem);
    const int zb = z.HautGrapheZoom + l.HauteurGrapheZoom;
    const double a = (double(l.LargeurGrapheMem) - 25) / 10;
    put(kZRStepRight, kZRKeep, m - 1);
    put(kZRPageRight, kZRKeep, m - 1);
    for (int c : {kZRZoomIn, kZRZoomOut, kZRWhole})
        put(c, kZRKeep, m + 24);
    for (int k = 0; k < 4; ++k)
        if (z.ModeDefauts != 0)
            put(kZRCheckBoxes[k], kZRCheckStackHeight * k, m + 23);
        else
            put(kZRCheckBoxes[k], kZRCheckTop, kZRCheckLeft + kZRCheckWidth * k);
    for (int i = 0; i < 10; ++i)
        put(kZRCaptureLabels + i, kZRKeep, static_cast<int>(z.GaucheGrapheMem + i * a + (a - 22) / 2 + 10));
    for (int k = 0; k < 4; ++k) {
        put(kZRImages[k], zb - 8, W - 60 + 10 * k);
        put(kZRMarkersZoom[k], kZRKeep, LC);
        put(kZRLevel1[k], kZRKeep, W - 20);
        put(kZRLevel2[k], kZRKeep, W - 20);
    }
    const int lgz = int(l.LargeurGrapheZoom);
    put(kZRSecDiv, zb - 11, LC + (lgz - 110) / 2);
    put(kZRStartText, zb, 10);
    put(kZREndText, zb, W - 170);
    put(kZRCapture, zb, (W - 40) / 2);
    const int hgm = int(z.HauteurGrapheMem);
    put(kZRInfoTexts[0], hgm + 21, LC + 15);
    put(kZRInfoTexts[1], hgm + 32, LC + 15);
    put(kZRInfoTexts[2], hgm + 21, LC + lgz / 2 + 48);
    put(kZRInfoTexts[3], hgm + 32, LC + lgz / 2 + 48);
    const int t = z.HautGrapheZoom + 2;
    const struct { int control, dy; } column[] = {
        {kZRReadoutFrame, 0}, {kZRX1Date, 0}, {kZRX1Label, 7}, {kZRX1Time, 14}, {kZRX2Date, 28}, {kZRX2Label, 35},
        {kZRX2Time, 42}, {kZRdXDays, 56}, {kZRdX, 63}, {kZRdXTime, 70}, {kZRInvdX, 84}};
    for (const auto& r : column)
        put(r.control, t + r.dy, kZRKeep);
    // Groups follow every 60 pixels below the time read-outs; the first two controls of a group
    // share a row.
    for (int g = 0; g < 4; ++g) {
        const int u = t + 102 + 60 * g;
        put(kZRGroups[g][0], u, kZRKeep);
        put(kZRGroups[g][1], u, kZRKeep);
        put(kZRGroups[g][2], u + 14, kZRKeep);
        put(kZRGroups[g][3], u + 28, kZRKeep);
        put(kZRGroups[g][4], u + 42, kZRKeep);
    }
    return l;
}

} // namespace ostrana
