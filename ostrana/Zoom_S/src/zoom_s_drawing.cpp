// The drawing of the scope zoom window: the memory graph (every sample of every shown
// channel, the frame over the zoomed part, the cursor at its centre), the zoom graph, the
// trigger-position and trigger-level markers and the s/div read-outs. Every sample goes to
// the graph as it stands in `Signal`; the painter reduces each line to its pixel columns.
#include "ostrana/zoom_s.h"

#include "zoom_s_internal.h"

#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace ostrana {

using namespace zs;

namespace {

// The number of samples to plot from first up to end (exclusive): up to the last non-zero
// sample after first, 2 when there is none.
int PlotLength(const std::int32_t* channel, int first, int end)
{
    for (int i = end - 1; i >= first + 1; --i)
        if (channel[i] != 0)
            return i - first + 1;
    return 2;
}

} // namespace

void zs::PlotMemoryTraces(int p)
{
    ZoomS& z = Zoom_S;
    std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
    cvi::DeleteGraphPlot(p, kZsGraphMem, cvi::VAL_ALL_OBJECTS, cvi::VAL_DELAYED_DRAW);
    z.PlotCadre = 0;
    for (int k = 0; k < 4; ++k) {
        if (!z.VoieZoom[k])
            continue;
        const int n = std::min(PlotLength(Signal[k], 0, kZsSamples), kZsSamples);
        cvi::PlotY(p, kZsGraphMem, Signal[k], n, cvi::VAL_UNSIGNED_INTEGER, CouleurTrace[k]);
    }
    cvi::RefreshGraph(p, kZsGraphMem);
}

void AffichageTracesMemZS()
{
    const int p = PanelZoomS();
    if (!p)
        return;
    PlotMemoryTraces(p);
    Text(p, kZsBdtMem, Unite(Zoom_S.BdtAcq, "s/div"));
}

void AffichageTracesZS()
{
    ZoomS& z = Zoom_S;
    const int p = PanelZoomS();
    if (!p)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
        if (z.PlotCadre != 0)
            cvi::DeleteGraphPlot(p, kZsGraphMem, z.PlotCadre, cvi::VAL_DELAYED_DRAW);
        z.PlotCadre = cvi::PlotRectangle(p, kZsGraphMem, z.DebutZoom, kZsClampBottom, z.FinZoom, kZsClampTop, 0,
                                         cvi::VAL_TRANSPARENT);
        cvi::SetGraphCursor(p, kZsGraphMem, 1, z.CentreZoom, kZsCentre);

        cvi::DeleteGraphPlot(p, kZsGraphZoom, cvi::VAL_ALL_OBJECTS, cvi::VAL_DELAYED_DRAW);
        cvi::SetAxisRange(p, kZsGraphZoom, cvi::VAL_XAXIS, 0, z.FinZoom - z.DebutZoom + 1);
        const int first = std::clamp(z.DebutZoom, 0, kZsSamples - 1);
        const int end = std::clamp(z.FinZoom, first + 1, kZsSamples);
        for (int k = 0; k < 4; ++k) {
            if (!z.VoieZoom[k])
                continue;
            const int n = std::min(PlotLength(Signal[k], first, end), kZsSamples - first);
            cvi::PlotY(p, kZsGraphZoom, Signal[k] + first, n, cvi::VAL_UNSIGNED_INTEGER, CouleurTrace[k]);
        }
        cvi::RefreshGraph(p, kZsGraphZoom);
    }

    // Trigger position: at sample -RetardTrigZoom.
    const int t = -z.RetardTrigZoom;
    const int wm = int(z.LargeurGrapheMem), wz = int(z.LargeurGrapheZoom);
    // 3 px above the memory graph, but no higher than the window's top.
    Place(p, kZsTrigPosMem, std::max(z.HautGrapheMem - 3, 0),
          z.GaucheGrapheMem + 3 + int(std::int64_t(t) * (wm - 26) / kZsSamples) + 1);
    int left;
    if (t > z.FinZoom) {
        Text(p, kZsTrigPosZoom, "T>");
        left = z.GaucheGrapheZoom + wz - 20;
    } else if (t < z.DebutZoom) {
        Text(p, kZsTrigPosZoom, "<T");
        left = z.GaucheGrapheZoom;
    } else {
        Text(p, kZsTrigPosZoom, "T");
        const int span = std::max(z.FinZoom - z.DebutZoom, 1);
        left = z.GaucheGrapheZoom + int(std::int64_t(wz - 26) * (t - z.DebutZoom) / span) + 5;
    }
    Place(p, kZsTrigPosZoom, z.HautGrapheZoom - 4, left);

    double yTrig;
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        yTrig = DataTrace.YTrig;
    }
    const double f = (yTrig - kZsScreenTop) / 262144;
    Place(p, kZsTrigLevelMem, int(std::trunc(f * z.HauteurGrapheMem - 1)), z.GaucheGrapheMem + wm - 18);
    Place(p, kZsTrigLevelZoom, int(std::trunc(z.HautGrapheZoom + f * (z.HauteurGrapheZoom - 16))),
          z.GaucheGrapheZoom + wz - 15);

    Text(p, kZsBdtZoom, Unite(z.BdtZoom, "s/div"));
    for (int k = 0; k < 4; ++k)
        if (z.MemVoie[k])
            Text(p, kZsMemBdtZoom[k], Unite(z.BdtMemZoom[k], "s/div"));
}

} // namespace ostrana
