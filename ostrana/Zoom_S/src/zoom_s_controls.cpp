// The commands of the scope zoom window: scrolling, the whole memory, the zoom ladder, the
// drag of the memory graph's cursor and the channel boxes. They work on the samples already
// in `Signal`; nothing goes to the instrument.
#include "ostrana/zoom_s.h"

#include "zoom_s_internal.h"

#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <cmath>

namespace ostrana {

using namespace zs;

namespace {

// Button and cursor callbacks change the zoomed window held in `Zoom_S`, then redraw the traces
// and refresh the cursor read-outs from it. The window is a first, centre and last sample that
// must be set together, about 500 samples wide per unit of `FacteurZoom`. Zoom steps also rescale
// the time bases, while scrolling and dragging leave factor and time bases alone.
int Width(const ZoomS& z) { return 500 * int(z.FacteurZoom); }

// The new start is measured from the centre, not from the old start, so k = 0.5 leaves the window
// in place and k = 1 moves it by half a width. At factor 10 with centre 20000, k = 1 gives 15000
// to 19999 around 17500.
void ScrollLeft(ZoomS& z, double k)
{
    const int w = Width(z);
    int s = z.CentreZoom - int(std::trunc(k * w));
    if (s <= 0)
        s = 0;
    z.DebutZoom = s;
    z.CentreZoom = s + w / 2;
    z.FinZoom = s + w - 1;
}

void ScrollRight(ZoomS& z, double k)
{
    const int w = Width(z);
    int e = z.CentreZoom + int(std::trunc(k * w));
    // Stopping at the last sample and counting the start back from it keeps the full width at the
    // right edge.
    if (e >= kZsSamples - 1)
        e = kZsSamples - 1;
    z.FinZoom = e;
    z.CentreZoom = e - w / 2;
    z.DebutZoom = e - w + 1;
}

void ZoomedTimeBases(ZoomS& z)
{
    z.BdtZoom = z.BdtAcq * z.FacteurZoom / 100;
    for (int k = 0; k < 4; ++k)
        z.BdtMemZoom[k] = z.BdtMem[k] * z.FacteurZoom / 100;
}

// The window of the factor around the centre, from sample 0 at the left.
void AroundCentre(ZoomS& z)
{
    const int half = 250 * int(z.FacteurZoom);
    const int s = z.CentreZoom - half;
    z.DebutZoom = s > 0 ? s : 0;
    z.CentreZoom = z.DebutZoom + half;
    z.FinZoom = z.DebutZoom + 2 * half - 1;
}

void ZoomIn(ZoomS& z)
{
    // Steps of ten down to 10, then halves, never below 1.
    if (z.FacteurZoom <= 10)
        z.FacteurZoom = z.FacteurZoom / 2 >= 1 ? z.FacteurZoom / 2 : 1;
    else
        z.FacteurZoom -= 10;
    AroundCentre(z);
    ZoomedTimeBases(z);
}

void ZoomOut(ZoomS& z)
{
    if (z.FacteurZoom < 10) {
        if (z.FacteurZoom == 1)
            z.FacteurZoom = 2;
        else if (z.FacteurZoom == 2)
            z.FacteurZoom = 5;
        else if (z.FacteurZoom == 5)
            z.FacteurZoom = 10;
    } else {
        z.FacteurZoom = z.FacteurZoom + 10 <= 100 ? z.FacteurZoom + 10 : 100;
    }
    AroundCentre(z);
    // AroundCentre guards only the left edge, so a wider window can run past the end: factor 90
    // around 40000 would end at 62499 and is pushed back whole.
    if (z.FinZoom >= kZsSamples) {
        z.FinZoom = kZsSamples - 1;
        z.DebutZoom = kZsSamples - 1 - Width(z) + 1;
        z.CentreZoom = z.DebutZoom + 250 * int(z.FacteurZoom);
    }
    ZoomedTimeBases(z);
}

void Whole(ZoomS& z)
{
    z.FacteurZoom = 100;
    z.DebutZoom = 0;
    z.CentreZoom = 25000;
    z.FinZoom = 49999;
    z.BdtZoom = z.BdtAcq;
    for (int k = 0; k < 4; ++k)
        z.BdtMemZoom[k] = z.BdtMem[k];
}

void Channel(int p, int k)
{
    ZoomS& z = Zoom_S;
    int v = 0;
    cvi::GetCtrlVal(p, kZsCheck[k], v);
    z.VoieZoom[k] = v != 0;
    Show(p, kZsMarkerMem[k], z.VoieZoom[k]);
    Show(p, kZsMarkerZoom[k], z.VoieZoom[k]);
    const bool mem = z.MemVoie[k] && z.VoieZoom[k];
    Show(p, kZsMemBdt[k], mem);
    Show(p, kZsMemBdtZoom[k], mem);
    Show(p, kZsMemDX[k], mem && z.Curseur1Zoom != 0);
    // This deletes the frame along with the traces and zeroes `PlotCadre`; the AffichageTracesZS
    // call at the end of ControleZoomS draws it again.
    PlotMemoryTraces(p);
    Show(p, kZsInfo[k], z.VoieZoom[k] && InfosVoiesOn());
}

} // namespace

int ControleZoomS(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    ZoomS& z = Zoom_S;
    switch (control) {
    case kZsCoarseRight: ScrollRight(z, kZsCoarseStep); break;
    case kZsCoarseLeft: ScrollLeft(z, kZsCoarseStep); break;
    case kZsFineRight: ScrollRight(z, kZsFineStep); break;
    case kZsFineLeft: ScrollLeft(z, kZsFineStep); break;
    case kZsWhole: Whole(z); break;
    case kZsZoomOut: ZoomOut(z); break;
    case kZsZoomIn: ZoomIn(z); break;
    default:
        for (int k = 0; k < 4; ++k)
            if (control == kZsCheck[k])
                Channel(panel, k);
        break;
    }
    AffichageTracesZS();
    ValeurCurseursZS();
    return 0;
}

int ReglageMemZS(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_VAL_CHANGED)
        return 0;
    ZoomS& z = Zoom_S;
    double x = 0, y = 0;
    cvi::GetGraphCursor(panel, control, 1, x, y);
    const int c = int(std::trunc(x));
    const int half = 250 * int(z.FacteurZoom);
    // The direction of the drag decides which edge can be hit and is clamped. At factor 10 a drag
    // from 20000 to 1000 gives start 0 and centre 2500, and AffichageTracesZS then sets the cursor
    // back to that centre.
    if (c > z.CentreZoom) {
        const int e = c + half;
        z.FinZoom = unsigned(e) < unsigned(kZsSamples) ? e : kZsSamples;
        z.DebutZoom = z.FinZoom - 2 * half;
        z.CentreZoom = z.FinZoom - half;
    } else {
        const int s = c - half;
        z.DebutZoom = s >= 1 ? s : 0;
        z.CentreZoom = z.DebutZoom + half;
        z.FinZoom = z.DebutZoom + 2 * half;
    }
    AffichageTracesZS();
    ValeurCurseursZS();
    return 0;
}

} // namespace ostrana
