// The drawing of the refresh passes, checked on the graph model: the ring of each channel's
// traces and its fading, references, the persistence image with its grid, XY.
#include "scope_window_fixture.h"

#include <algorithm>
#include <vector>

namespace ostrana::testing {
namespace {

// Runs refresh passes through TraceCourbes and compares the plots that the graph model holds
// afterwards. Tests fill Pt and PtRef through Channel and Reference, call Pass, then check
// colours, coordinates and handles. A previous mode of -1 begins a series, 0 continues a series of
// traces, and 16 stands for the persistence image. Handles and the ring position carry over from
// pass to pass, so the order of the calls in a test is part of what it checks.
class TraceDrawing : public ScopeWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the environments and registers the panel
        // before Open creates it.
        ScopeWindowTest::SetUp();
        panel = Open();
        data[Graticule] = 1;
        data[MinMax] = 0;
        data[ModeAffichage] = 1;
    }
    // The samples form a ramp, so each one is recognisable: with the default level, sample 6 is
    // 0x80006. Switching a channel off still rewrites its samples; only VoieActive tells the
    // drawing to leave it out.
    void Channel(int ch, bool on, std::int32_t level = 0x80000)
    {
        DataTrace.VoieActive[ch] = on ? 1 : 0;
        for (int i = 0; i < kPlotPoints; ++i)
            Pt[ch][i] = level + i;
    }
    // A flat line at a non-zero level. References left at zero by SetUp are not drawn, which the
    // plot counts below rely on.
    void Reference(int ch, std::int32_t level)
    {
        for (int i = 0; i < kPlotPoints; ++i)
            PtRef[ch][i] = level;
    }
    // p = 0 selects the scope panel. The order is that of GraphPlots, and tests take back() as the
    // plot drawn last.
    std::vector<cvi::Plot> Plots(int p = 0, int control = kTraceGraph)
    {
        std::vector<cvi::Plot> out;
        const int on = p ? p : panel;
        for (int h : cvi::GraphPlots(on, control)) {
            cvi::Plot plot;
            cvi::GetPlot(on, control, h, plot);
            out.push_back(plot);
        }
        return out;
    }
    std::vector<int> Colours()
    {
        std::vector<int> c;
        for (const cvi::Plot& p : Plots())
            c.push_back(p.color);
        return c;
    }
    // A pass of the refresh task in mode 0 after one in previous.
    void Pass(int previous = 0) { TraceCourbes(0, previous, kPlotPoints); }
    int panel = 0;
};

TEST_F(TraceDrawing, WithoutPersistenceOnlyTheNewestTracePerChannelStays)
{
    Channel(0, true);
    Channel(1, true);
    Reference(2, 0x70000);
    Pass(-1);
    // Twelve passes go round the ring of eight and into reused slots, so an old trace left behind
    // would show up as an extra colour.
    for (int pass = 0; pass < 12; ++pass) {
        Pass();
        std::vector<int> c = Colours();
        // Sorted because the drawing order of the channels changes from pass to pass.
        std::sort(c.begin(), c.end());
        std::vector<int> want = {CouleurTrace[0], CouleurTrace[1], CouleurTraceRef[2]};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(c, want) << pass;
    }
    // The polygons carry the trace layout: even points out, odd points back.
    for (const cvi::Plot& p : Plots())
        if (p.color == CouleurTrace[1]) {
            // Vertex i below 250 has x = 2i; from 250 on, x = 499 - 2(i - 250). Vertex 3 is
            // therefore sample 6, and vertex 496 is sample 7.
            ASSERT_EQ(p.x.size(), 500u);
            EXPECT_EQ(p.x[0], 0);
            EXPECT_EQ(p.x[249], 498);
            EXPECT_EQ(p.x[250], 499);
            EXPECT_EQ(p.x[499], 1);
            EXPECT_EQ(p.y[3], Pt[1][6]);
            EXPECT_EQ(p.y[499 - 3], Pt[1][7]);
            EXPECT_EQ(p.fillColor, CouleurTrace[1]);
        }
    // A channel switched off leaves the graph with its whole ring.
    Channel(1, false);
    Pass();
    // Channel 0 and the reference of channel 2 remain.
    EXPECT_EQ(Plots().size(), 2u);
    EXPECT_EQ(HandleVoie(1, CurrentSlot()), 0);
}

TEST_F(TraceDrawing, PersistenceFadesEightTracesByAgeAndTheNinthPassDropsTheOldest)
{
    persistance = 1;
    Channel(0, true);
    std::vector<int> handles;
    for (int pass = 0; pass < 8; ++pass) {
        Pass(pass == 0 ? -1 : 0);
        // Kept in drawing order, so after eight passes handles[7] is the newest and the trace of a
        // given age is handles[7 - age].
        handles.push_back(HandleVoie(0, CurrentSlot()));
    }
    std::vector<cvi::Plot> plots = Plots();
    ASSERT_EQ(plots.size(), 8u);
    for (int age = 0; age < 8; ++age) {
        cvi::Plot p;
        ASSERT_TRUE(cvi::GetPlot(panel, kTraceGraph, handles[std::size_t(7 - age)], p)) << age;
        EXPECT_EQ(p.color, CoulDegrad[0][age]) << age;
        EXPECT_EQ(p.fillColor, CoulDegrad[0][age]) << age;
    }
    // The ninth trace takes the place of the first, so the count stays at eight.
    Pass();
    cvi::Plot gone;
    EXPECT_FALSE(cvi::GetPlot(panel, kTraceGraph, handles[0], gone));
    EXPECT_EQ(Plots().size(), 8u);
    EXPECT_EQ(Plots().back().color, CoulDegrad[0][0]);
    // Switching the persistence display off keeps only the newest.
    persistance = 0;
    // A single pass is enough to remove all the older traces of the ring.
    Pass();
    ASSERT_EQ(Plots().size(), 1u);
    EXPECT_EQ(Plots()[0].color, CouleurTrace[0]);
}

TEST_F(TraceDrawing, EachChannelIsDrawnLastOnePassInFour)
{
    for (int ch = 0; ch < 4; ++ch)
        Channel(ch, true);
    std::vector<int> lastDrawn;
    for (int pass = 0; pass < 5; ++pass) {
        Pass(pass == 0 ? -1 : 0);
        const int top = Plots().back().color;
        // A colour that belongs to none of the four channels gives index 4, which the expected
        // list does not contain.
        lastDrawn.push_back(int(std::find(CouleurTrace, CouleurTrace + 4, top) - CouleurTrace));
    }
    // The fifth pass repeats the first, which closes the cycle of four.
    EXPECT_EQ(lastDrawn, (std::vector<int>{3, 0, 1, 2, 3}));
}

TEST_F(TraceDrawing, EnvelopeLayoutInEnvelopeModeAndMinMax)
{
    Channel(0, true);
    // Overwrites the ramp with pairs: the low value in the even sample, the high one in the odd
    // sample.
    for (int k = 0; k < 250; ++k) {
        Pt[0][2 * k] = 0x78000;
        Pt[0][2 * k + 1] = 0x88000;
    }
    // Pairs of ModeAffichage and MinMax; either setting alone must give the envelope layout.
    for (auto mode : {std::pair{2, 0}, std::pair{1, 1}}) {
        data[ModeAffichage] = std::uint16_t(mode.first);
        data[MinMax] = std::uint16_t(mode.second);
        Pass(-1);
        const std::vector<cvi::Plot> plots = Plots();
        ASSERT_EQ(plots.size(), 1u);
        // Vertices 10 and 489 share x = 20, low value on the way out and high value on the way
        // back. In the plain trace layout vertex 489 would be at x = 21.
        EXPECT_EQ(plots[0].x[10], 20);
        EXPECT_EQ(plots[0].x[499 - 10], 20);
        EXPECT_EQ(plots[0].y[10], 0x78000);
        EXPECT_EQ(plots[0].y[499 - 10], 0x88000);
    }
}

TEST_F(TraceDrawing, ImageThenTracesDeletesTheImageAndRedrawsTheReferences)
{
    Channel(0, true);
    Reference(1, 0x70000);
    persistance = 1;
    for (int pass = 0; pass < 4; ++pass)
        Pass(pass == 0 ? -1 : 0);
    const int oldRef = HandleRef(1);
    std::vector<int> oldRing;
    // Reads all eight slots although only four passes have run; the check further down requires
    // that none of these handles names a live plot.
    for (int s = 0; s < 8; ++s)
        oldRing.push_back(HandleVoie(0, s));
    std::memset(Ptz, 0, sizeof Ptz);
    // Row 3, column 7 of an image 250 cells wide; its value 200 selects TabCol[200].
    Ptz[3 * 250 + 7] = 200;
    TraceCourbes(16, 0, 0);
    std::vector<cvi::Plot> plots = Plots();
    // Only the image and its grid are left: the image pass also takes the traces and the reference
    // off the graph.
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].kind, cvi::PlotKind::Intensity);
    EXPECT_EQ(plots[0].columns, 250);
    EXPECT_EQ(plots[0].rows, 176);
    // Column 249 lands at x = 498. Rows start at 393216 = 0x60000, so row 3 lies at 393216 + 3 *
    // 1490 = 397686.
    EXPECT_EQ(plots[0].xGain, 2.0);
    EXPECT_EQ(plots[0].yGain, 1490.0);
    EXPECT_EQ(plots[0].yOffset, 393216.0);
    EXPECT_EQ(plots[0].cellColors[3 * 250 + 7], int(link.TabCol[200].color));
    EXPECT_EQ(plots[0].cellColors[0], int(link.TabCol[0].color));
    EXPECT_EQ(plots[1].kind, cvi::PlotKind::Polygon);
    EXPECT_EQ(plots[1].x.size(), 34u);
    EXPECT_EQ(plots[1].color, int(link.TabCol[200].color));
    // A filled grid polygon would hide the image beneath it.
    EXPECT_EQ(plots[1].fillColor, cvi::VAL_TRANSPARENT);
    // Image passes keep replacing the image; without the grid switch no grid.
    data[Graticule] = 0;
    TraceCourbes(16, 16, 0);
    ASSERT_EQ(Plots().size(), 1u);

    // Back to traces: the image goes, the reference comes back under a new handle, and the
    // stale ring entries delete or recolour nothing.
    Pass(16);
    auto sorted = [this] {
        std::vector<int> c = Colours();
        std::sort(c.begin(), c.end());
        return c;
    };
    // The expected colours are listed in ascending numeric order to match sorted(), so changing a
    // colour constant may require reordering them.
    EXPECT_EQ(sorted(), (std::vector<int>{CouleurTraceRef[1], CouleurTrace[0]}));
    EXPECT_NE(HandleRef(1), oldRef);
    for (int h : oldRing)
        EXPECT_EQ(cvi::SetPlotAttribute(panel, kTraceGraph, h, cvi::ATTR_TRACE_COLOR, 0), cvi::UIE_INVALID_PLOT);
    Pass();
    // The ring starts afresh after the image: two passes give one new and one faded trace, and the
    // four earlier ones do not return.
    EXPECT_EQ(sorted(), (std::vector<int>{CouleurTraceRef[1], CouleurTrace[0], CoulDegrad[0][1]}));
}

TEST_F(TraceDrawing, ClearedReferenceLeavesTheGraphAndStaysUntouchedOtherwise)
{
    Channel(0, true);
    Reference(3, 0x90000);
    Pass(-1);
    const int ref = HandleRef(3);
    // Without this, a reference that was never plotted would pass the next comparison as 0 equal
    // to 0.
    ASSERT_NE(ref, 0);
    Pass();
    EXPECT_EQ(HandleRef(3), ref);  // not plotted again
    RazTableauPtRef(3);
    Pass();
    EXPECT_EQ(HandleRef(3), 0);
    ASSERT_EQ(Plots().size(), 1u);
    EXPECT_EQ(Plots()[0].color, CouleurTrace[0]);
}

TEST_F(TraceDrawing, XYFigureFromTheSourceChannels)
{
    const int xy = cvi::NewPanel(0, "XY", 0, 0, 300, 300);
    cvi::NewGraph(xy, kXYGraph, "", 0, 0, 200, 200);
    // The fake's CreatePanelTraceXY does nothing, so the test makes the panel itself and enters it
    // in fen, where the drawing finds it.
    fen[kWinTraceXY] = xy;
    windows.xy = true;
    data[VoiesXY[0]] = 0;
    data[VoiesXY[1]] = 1;
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 1;
    Channel(0, true, 0x70000);
    Channel(1, true, 0x90000);
    Pass(-1);
    Pass();
    std::vector<cvi::Plot> plots = Plots(xy, kXYGraph);
    // Still one figure after two passes: the new one replaces the old.
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].color, kExternalColour);
    EXPECT_EQ(plots[0].fillColor, 0xCC6600);
    // Vertex 1 pairs sample 2 of both channels: x = 0x70002 from channel 0, y = 0x90002 from
    // channel 1.
    EXPECT_EQ(plots[0].x[1], Pt[0][2]);
    EXPECT_EQ(plots[0].y[1], Pt[1][2]);
    Reference(0, 0x71000);
    Reference(1, 0x91000);
    Pass();
    plots = Plots(xy, kXYGraph);
    // With references stored for both sources, their figure comes first and the live one second.
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].color, 0xFFC880);
    EXPECT_EQ(plots[0].x[0], 0x71000);
    EXPECT_EQ(plots[1].color, 0xCC6600);
    // One inactive source is enough to remove both figures, although DataTrace still marks the
    // channel active.
    data[VoieActive[1]] = 0;
    Pass();
    EXPECT_TRUE(Plots(xy, kXYGraph).empty());
    // A closed XY window is left alone.
    windows.xy = false;
    // Both sources are active again, so only the closed window can keep the graph empty.
    data[VoieActive[1]] = 1;
    Pass();
    EXPECT_TRUE(Plots(xy, kXYGraph).empty());
}

TEST_F(TraceDrawing, FftWindowRedrawnOnlyForLongBlocks)
{
    int fftDraws = 0;
    // Works on a copy of the installed environment, so the other hooks stay as SetUp left them.
    // The new hook refers to the local counter and must not be called once the test body has
    // ended.
    ScopeWindowEnvironment s = GetScopeWindowEnvironment();
    s.TraceCourbesFFT = [&] { ++fftDraws; };
    SetScopeWindowEnvironment(s);
    windows.fft = true;
    Channel(0, true);
    TraceCourbes(0, -1, kPlotPoints);
    EXPECT_EQ(fftDraws, 0);
    TraceCourbes(0, 0, kFftSamples);
    EXPECT_EQ(fftDraws, 1);
    windows.fft = false;
    // The block is long enough here, so the unchanged count comes from the closed window alone.
    TraceCourbes(0, 0, kFftSamples);
    EXPECT_EQ(fftDraws, 1);
}

} // namespace
} // namespace ostrana::testing
