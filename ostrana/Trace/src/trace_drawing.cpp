// The drawing step of the scope refresh task: each channel keeps its last eight traces on the
// scope graph in a ring of plot handles, faded by age when the persistence display is on;
// references stay until cleared; persistence frames show the instrument's image with its
// grid; the XY window gets its figure. The whole step holds the graphs' lock, so the window
// is only ever painted with a finished pass.
#include "ostrana/config_scope.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_graph.h"

#include <cstring>
#include <mutex>

namespace ostrana {

// Indexed by channel, then by age in passes. DrawTraces reads columns 1 to 7; the newest trace is
// drawn in CouleurTrace instead, so column 0 is not used there.
const int CoulDegrad[4][8] = {
    {0xFF0000, 0xFF2020, 0xFF4040, 0xFF6060, 0xFF8080, 0xFFA0A0, 0xFFC0C0, 0xFFE0E0},
    {0x00A000, 0x00E000, 0x00FF00, 0x40FF40, 0x80FF80, 0xA0FFA0, 0xC0FFC0, 0xE0FFE0},
    {0x6464FF, 0x8080FF, 0x9090FF, 0xA0A0FF, 0xB0B0FF, 0xC0C0FF, 0xD0D0FF, 0xF0F0FF},
    {0xFF00FF, 0xFF20FF, 0xFF40FF, 0xFF60FF, 0xFF80FF, 0xFFA0FF, 0xFFC0FF, 0xFFE0FF},
};

// Nine inner vertical lines x = 50 .. 450 and seven inner horizontal lines 0x68100 .. 0x98100
// as one closed outline whose joining strokes lie on or outside the plot area.
const std::int32_t kGridPolygonX[34] = {50,  50,  100, 100, 150, 150, 200, 200, 250, 250, 300, 300,
                                        350, 350, 400, 400, 450, 450, 500, 510, -10, -10, 510, 510,
                                        -10, -10, 510, 510, -10, -10, 510, 510, -10, -10};
// Entry k pairs with kGridPolygonX[k]. Entries 0 to 3 go down x = 50, across outside the plot and
// back along x = 100; entries 19 and 20 draw the line at 0x98100 from x = 510 to x = -10. Both
// tables and the count 34 in DrawImage must change together.
const std::int32_t kGridPolygonY[34] = {
    0x60000, 0xA0100, 0xA0100, 0x60000, 0x60000, 0xA0100, 0xA0100, 0x60000, 0x60000, 0xA0100, 0xA0100, 0x60000,
    0x60000, 0xA0100, 0xA0100, 0x60000, 0x60000, 0xA0100, 0xA0100, 0x98100, 0x98100, 0x90100, 0x90100, 0x88100,
    0x88100, 0x80100, 0x80100, 0x78100, 0x78100, 0x70100, 0x70100, 0x68100, 0x68100, 0x60100};

namespace {

inline constexpr int kRing = 8;
inline constexpr int kImageColumns = 250;
inline constexpr int kImageRows = 176;
inline constexpr double kImageXGain = 2.0;
inline constexpr double kImageYGain = 1490.0;
inline constexpr int kGridColourEntry = 200;
inline constexpr int kXYReferenceColour = 0xFFC880;
inline constexpr int kXYColour = 0xCC6600;

// The drawing's own state for one run of the refresh task (refresh thread only).
struct Drawing {
    // Plot handles by channel and ring slot; 0 means the slot holds no plot.
    int HandleVoie[4][kRing] = {};
    int HandleRef[4] = {};
    // Slot of the newest trace, shared by all four channels.
    int slot = 0;
    int rotation = 0;
    int TabVoie[4] = {0, 1, 2, 3};
    std::uint32_t xTrace[kPlotPoints] = {};
    std::uint32_t xEnvelope[kPlotPoints] = {};
    std::uint32_t yTrace[4][kPlotPoints] = {};
    std::uint32_t yRef[4][kPlotPoints] = {};
    cvi::ColorMapEntry map[kTabColSize] = {};

    // Builds the abscissae once, folded so that a polygon runs out along the first half and back
    // along the second. For k = 1, xTrace[1] is 2 and the last but one entry is 3. The envelope
    // gives both the value 2, so its two ordinates stand on one vertical.
    Drawing()
    {
        for (int k = 0; k < kPlotPoints / 2; ++k) {
            xTrace[k] = std::uint32_t(2 * k);
            xTrace[kPlotPoints - 1 - k] = std::uint32_t(2 * k + 1);
            xEnvelope[k] = xEnvelope[kPlotPoints - 1 - k] = std::uint32_t(2 * k);
        }
    }
};

Drawing g_drawing;

// Points 2k along the first half, points 2k + 1 back along the second.
void Ordinates(const std::int32_t* points, std::uint32_t* out)
{
    // The fold must match the one in Drawing's constructor, or ordinates would be paired with the
    // wrong abscissae.
    for (int k = 0; k < kPlotPoints / 2; ++k) {
        out[k] = std::uint32_t(points[2 * k]);
        out[kPlotPoints - 1 - k] = std::uint32_t(points[2 * k + 1]);
    }
}

int Panel(int number) { return FenetreOuverte(number); }

// Zeroing the handle makes a second call on the same slot do nothing, which DrawTraces relies on
// when it empties a whole ring.
void DeletePlot(int panel, int& handle, cvi::DrawMode draw)
{
    if (handle)
        cvi::DeleteGraphPlot(panel, kTraceGraph, handle, draw);
    handle = 0;
}

int Polygon(int panel, int control, const std::uint32_t* x, const std::uint32_t* y, int colour)
{
    return cvi::PlotPolygon(panel, control, x, y, kPlotPoints, cvi::VAL_UNSIGNED_INTEGER, cvi::VAL_UNSIGNED_INTEGER,
                            colour, colour);
}

void DrawImage(int panel)
{
    Drawing& d = g_drawing;
    const TraceEnvironment& env = GetTraceEnvironment();
    cvi::DeleteGraphPlot(panel, kTraceGraph, cvi::VAL_ALL_OBJECTS, cvi::VAL_DELAYED_DRAW);
    // The colour table comes from the link, so without one the step ends with the old plots
    // deleted and no image.
    if (!env.link)
        return;
    // The mask keeps the low 24 bits of each colour and drops the top byte.
    for (int i = 0; i < kTabColSize; ++i)
        d.map[i] = {double(env.link->TabCol[i].dataValue), int(env.link->TabCol[i].color & 0xFFFFFF)};
    // Column c lies at x = 2c, so the 250 columns span 0 to 498, the same scale as the grid
    // polygon's lines. Row r lies 1490 r from kScaleTop.
    cvi::PlotScaledIntensity(panel, kTraceGraph, Ptz, kImageColumns, kImageRows, cvi::VAL_UNSIGNED_CHAR, kImageYGain,
                             double(kScaleTop), kImageXGain, 0.0, d.map, 0x000000, kTabColSize);
    // Plotted after the image so that the lines lie over it, with a transparent fill that leaves
    // it visible. AffichageGraticule switches the graph's own grid off in this mode.
    if (data[Graticule] != 0)
        cvi::PlotPolygon(panel, kTraceGraph, kGridPolygonX, kGridPolygonY, 34, cvi::VAL_INTEGER, cvi::VAL_INTEGER,
                         int(env.link->TabCol[kGridColourEntry].color & 0xFFFFFF), cvi::VAL_TRANSPARENT);
}

void DrawXY()
{
    Drawing& d = g_drawing;
    const int panel = Panel(kWinTraceXY);
    if (!panel)
        return;
    // These numbers index four-row arrays, so a pair with either one outside 0 to 3 draws nothing.
    const int x = data[VoiesXY[0]], y = data[VoiesXY[1]];
    if (x < 0 || x > 3 || y < 0 || y > 3)
        return;
    // The curves reuse the ordinates DrawTraces has just filled, so this must follow it in the
    // pass. The deletion is delayed when a new plot follows and immediate when the graph is to
    // stay empty.
    if (data[VoieActive[x]] != 0 && data[VoieActive[y]] != 0) {
        cvi::DeleteGraphPlot(panel, kXYGraph, cvi::VAL_ALL_OBJECTS, cvi::VAL_DELAYED_DRAW);
        if (PtRef[x][0] != 0 && PtRef[y][0] != 0)
            Polygon(panel, kXYGraph, d.yRef[x], d.yRef[y], kXYReferenceColour);
        Polygon(panel, kXYGraph, d.yTrace[x], d.yTrace[y], kXYColour);
    } else {
        cvi::DeleteGraphPlot(panel, kXYGraph, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    }
}

void DrawTraces(int panel, bool modeChanged)
{
    Drawing& d = g_drawing;
    const ScopeWindowEnvironment& e = GetScopeWindowEnvironment();
    // Advancing first makes this pass take over the oldest slot: after 7 comes 0.
    d.slot = (d.slot + 1) % kRing;
    if (modeChanged)
        cvi::DeleteGraphPlot(panel, kTraceGraph, cvi::VAL_ALL_OBJECTS, cvi::VAL_IMMEDIATE_DRAW);
    const bool envelope = data[ModeAffichage] == 2 || data[MinMax] != 0;
    const std::uint32_t* xs = envelope ? d.xEnvelope : d.xTrace;
    // The drawing order turns by one channel each pass, so that the channel plotted last changes:
    // rotation 1 gives 1, 2, 3, 0 and the next pass 2, 3, 0, 1.
    for (int j = 0; j < 4; ++j)
        DataTrace.TabVoie[j] = d.TabVoie[j] = (d.rotation + j) % 4;
    d.rotation = (d.rotation + 1) % 4;
    for (int ch = 0; ch < 4; ++ch) {
        if (DataTrace.VoieActive[ch])
            Ordinates(Pt[ch], d.yTrace[ch]);
        if (PtRef[ch][0] != 0)
            Ordinates(PtRef[ch], d.yRef[ch]);
    }
    const bool persistence = e.Persistance && *e.Persistance != 0;
    for (int ch : d.TabVoie) {
        // A reference is plotted once and kept over later passes. It is plotted again after a mode
        // change, which has emptied the graph, and removed when its entry 0 is zero.
        if (PtRef[ch][0] == 0)
            DeletePlot(panel, d.HandleRef[ch], cvi::VAL_DELAYED_DRAW);
        else if (d.HandleRef[ch] == 0 || modeChanged)
            d.HandleRef[ch] = Polygon(panel, kTraceGraph, xs, d.yRef[ch], CouleurTraceRef[ch]);
        int* ring = d.HandleVoie[ch];
        // This slot still holds the trace of eight passes ago; its plot must go before the handle
        // is overwritten, or nothing could delete it later.
        DeletePlot(panel, ring[d.slot], cvi::VAL_IMMEDIATE_DRAW);
        // A channel switched off loses its whole trail at once.
        if (!DataTrace.VoieActive[ch]) {
            for (int s = 0; s < kRing; ++s)
                DeletePlot(panel, ring[s], cvi::VAL_IMMEDIATE_DRAW);
            continue;
        }
        ring[d.slot] = Polygon(panel, kTraceGraph, xs, d.yTrace[ch], CouleurTrace[ch]);
        for (int age = 1; age < kRing; ++age) {
            // Adding kRing keeps the index positive: with slot 2, age 3 gives (2 - 3 + 8) % 8 = 7.
            int& h = ring[(d.slot - age + kRing) % kRing];
            if (persistence) {
                cvi::SetPlotAttribute(panel, kTraceGraph, h, cvi::ATTR_TRACE_COLOR, CoulDegrad[ch][age]);
                cvi::SetPlotAttribute(panel, kTraceGraph, h, cvi::ATTR_PLOT_FILL_COLOR, CoulDegrad[ch][age]);
            } else {
                // When persistence is switched off, the first pass removes the older traces and
                // later passes find zero handles.
                DeletePlot(panel, h, cvi::VAL_IMMEDIATE_DRAW);
            }
        }
    }
}

} // namespace

// Forgets the handles without deleting their plots. CreatePanelTrace calls it before loading the
// panel, since old handles mean nothing on a new graph.
void ResetTraceDrawing()
{
    std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
    Drawing& d = g_drawing;
    std::memset(d.HandleVoie, 0, sizeof d.HandleVoie);
    std::memset(d.HandleRef, 0, sizeof d.HandleRef);
    d.slot = 0;
    d.rotation = 0;
}

void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame)
{
    std::lock_guard<std::recursive_mutex> lock(cvi::GraphMutex());
    const int panel = Panel(kWinTrace);
    if (!panel)
        return;
    const TraceEnvironment& env = GetTraceEnvironment();
    if (modeTrame == kModeSpoDisplay) {
        DrawImage(panel);
        return;
    }
    if (modeTrame != kModeScopeDisplay)
        return;
    // A frame in a mode other than the previous one makes DrawTraces empty the graph and plot the
    // references again.
    DrawTraces(panel, modeTrame != previousMode);
    if (env.windows && env.windows->AfficheTraceXY())
        DrawXY();
    const ScopeWindowEnvironment& e = GetScopeWindowEnvironment();
    // The FFT curves need a frame of exactly kFftSamples points; after frames of another length
    // they stay as they were.
    if (env.windows && env.windows->AfficheTraceFFT() && nbPointsTrame == kFftSamples && e.TraceCourbesFFT)
        e.TraceCourbesFFT();
}

// The masks wrap the arguments into the table: channel 5 reads channel 1.
int HandleVoie(int channel, int slot) { return g_drawing.HandleVoie[channel & 3][slot & 7]; }
int HandleRef(int channel) { return g_drawing.HandleRef[channel & 3]; }
int CurrentSlot() { return g_drawing.slot; }

} // namespace ostrana
