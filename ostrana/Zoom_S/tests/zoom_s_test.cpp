// The scope zoom window on the panel model: the capture from the simulated box, the reload,
// the memory-trace shift, the layout, the information texts, the zoom commands, the cursors
// with their read-outs and the markers.
#include "zoom_s_fixture.h"

#include "ostrana/langue.h"
#include "ostrana_sim_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ostrana::testing {
namespace {

using ZoomWindow = ZoomSTest;

std::size_t Count(const std::vector<std::string>& sent, const std::string& text)
{
    return std::size_t(std::count(sent.begin(), sent.end(), text));
}

TEST_F(ZoomWindow, CaptureStopsReadsEveryShownChannelRestartsAndShowsTheWholeMemory)
{
    Channels({1, 1, 0, 1});
    ASSERT_GT(Capture(), 0);
    const auto sent = Sent();
    EXPECT_EQ(Count(sent, "TRAC? INT1"), 1u);
    EXPECT_EQ(Count(sent, "TRAC? INT2"), 1u);
    EXPECT_EQ(Count(sent, "TRAC? INT3"), 0u);
    EXPECT_EQ(Count(sent, "TRAC? INT4"), 1u);
    // The acquisition is stopped before the first read and restarted after the last.
    const auto first = std::find(sent.begin(), sent.end(), "TRAC? INT1");
    const auto last = std::find(sent.begin(), sent.end(), "TRAC? INT4");
    EXPECT_NE(std::find(sent.begin(), first, ":TRIG:RUN:STAT 0"), first) << ::testing::PrintToString(sent);
    EXPECT_NE(std::find(last, sent.end(), ":TRIG:RUN:STAT 1"), sent.end());
    // Every sample as 0x100000 minus the box's 20 bits.
    for (int i : {0, 1, 12345, 49999}) {
        EXPECT_EQ(Signal[0][i], Stored(0, i)) << i;
        EXPECT_EQ(Signal[3][i], Stored(3, i)) << i;
    }
    // The whole memory: factor 100, 0..49999, frame across the memory graph, cursor at 25000.
    EXPECT_EQ(Now(), (Window{100, 0, 25000, 49999}));
    cvi::Plot frame;
    ASSERT_TRUE(cvi::GetPlot(Zs(), kZsGraphMem, Zoom_S.PlotCadre, frame));
    EXPECT_EQ(frame.kind, cvi::PlotKind::Rectangle);
    EXPECT_EQ(frame.x, (std::vector<double>{0, 49999}));
    EXPECT_EQ(frame.y, (std::vector<double>{654908, 394178}));
    EXPECT_EQ(CursorX(kZsGraphMem, 1), 25000);
    EXPECT_EQ(CursorY(kZsGraphMem, 1), 524288);
    // Every sample of every shown channel is handed to both graphs.
    const auto mem = Lines(kZsGraphMem);
    ASSERT_EQ(mem.size(), 3u);
    EXPECT_EQ(mem[0].y.size(), 50000u);
    EXPECT_EQ(mem[0].y[31337], double(Stored(0, 31337)));
    EXPECT_EQ(mem[2].color, CouleurTrace[3]);
    ASSERT_EQ(Lines(kZsGraphZoom).size(), 3u);
    EXPECT_EQ(Lines(kZsGraphZoom)[1].y.size(), 49999u);
    EXPECT_EQ(Str(kZsBdtMem), "1.00ms/div");
    EXPECT_EQ(Str(kZsBdtZoom), "1.00ms/div");
    EXPECT_GT(Info(), 0);

    // A second Capture reloads the open window back to the whole memory.
    Commit(kZsZoomIn);
    const int window = Zs();
    Clear();
    Capture();
    EXPECT_EQ(Zs(), window);
    EXPECT_EQ(Now(), (Window{100, 0, 25000, 49999}));
    EXPECT_EQ(Count(Sent(), "TRAC? INT1"), 1u);
}

TEST_F(ZoomWindow, AFailedReadShowsTheMessageAndLeavesTheWindowAsItWas)
{
    sim.Instrument().WithStore([](ostranasim::SimulatedStore& s) {
        s.cutBlocksAt = 1000;
        return 0;
    });
    EXPECT_EQ(Capture(), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "message " + std::string(Texte(MsgAttention)) + "|" + Texte(MsgErreurLectureEchant)),
              calls.end());
    EXPECT_EQ(std::string(Texte(MsgErreurLectureEchant)), "An error occured during samples loading ...");

    // Open and zoomed in; a capture whose CH2 read fails keeps the window and its zoom, CH1
    // read well takes its new samples and CH2 keeps the ones it had.
    sim.Instrument().WithStore([](ostranasim::SimulatedStore& s) {
        s.cutBlocksAt = -1;
        return 0;
    });
    ASSERT_GT(Capture(), 0);
    Commit(kZsZoomIn);
    Signal[0][3000] = 400000;
    Signal[1][3000] = 300000;
    sim.Instrument().Script("TRAC? INT2", "#9");
    calls.clear();
    Clear();
    EXPECT_GT(Capture(), 0);
    EXPECT_EQ(Count(Sent(), "TRAC? INT1"), 1u);
    EXPECT_EQ(Count(Sent(), "TRAC? INT2"), 1u);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(Now(), (Window{90, 2500, 25000, 47499}));
    EXPECT_EQ(Signal[0][3000], Stored(0, 3000));
    EXPECT_EQ(Signal[1][3000], 300000);
    Commit(kZsFineLeft);
    EXPECT_EQ(Lines(kZsGraphZoom)[0].y[3000 - Zoom_S.DebutZoom], Stored(0, 3000));
}

TEST_F(ZoomWindow, ReloadFillsGapsFromTheLeftAndAnEmptyChannelIsFlatAtTheCentre)
{
    // CH2 is on in the set-up but not read: its memory stays 0.
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        DataTrace.VoieActive[1] = 0;
    }
    ASSERT_GT(Capture(), 0);
    for (int i : {0, 1, 25000, 49999})
        EXPECT_EQ(Signal[1][i], 524288) << i;
    const auto mem = Lines(kZsGraphMem);
    ASSERT_EQ(mem.size(), 2u);
    EXPECT_EQ(*std::min_element(mem[1].y.begin(), mem[1].y.end()), 524288);
    EXPECT_EQ(*std::max_element(mem[1].y.begin(), mem[1].y.end()), 524288);

    // Holes inside a channel take their left neighbour's value.
    Signal[0][100] = 0;
    Signal[0][101] = 0x100000;  // no value in its low 20 bits either
    const std::int32_t left = Signal[0][99];
    ReloadPanelZoomS();
    EXPECT_EQ(Signal[0][100], left);
    EXPECT_EQ(Signal[0][101], left);
}

TEST_F(ZoomWindow, MemoryTraceShiftGoesOnceOntoTheSamplesJustRead)
{
    struct Case {
        double recorded;
        std::int16_t now;
        int shift;
    };
    for (const Case& c : {Case{22, 0, 32767}, Case{0, 0, 0}, Case{0, 22, -32767}, Case{5.5, -5, 15639},
                          Case{-11, 0, -16383}})
        EXPECT_EQ(DecalageMemoire(c.recorded, c.now), c.shift) << c.recorded << " " << c.now;

    // MEM1 recorded one division above where CH1 stands now.
    data[MemoireAffichee[0]] = 1;
    dataTrace[0].Position = 22;
    data[Decadrage[0]] = 0;
    ASSERT_GT(Capture(), 0);
    EXPECT_EQ(Signal[0][777], Stored(0, 777) + 32767);
    EXPECT_EQ(Signal[1][777], Stored(1, 777)) << "a live channel is not shifted";
    EXPECT_EQ(Str(kZsGroupTitle[0]), "MEM1");
    EXPECT_TRUE(Visible(kZsMemBdt[0]));
    EXPECT_FALSE(Visible(kZsMemBdt[1]));
    int label = 0;
    std::string check;
    cvi::GetCtrlAttribute(Zs(), kZsCheck[0], cvi::ATTR_LABEL_TEXT, check);
    EXPECT_EQ(check, "M");
    (void)label;

    // A reload without a fresh read leaves the samples where they are.
    ReloadPanelZoomS();
    ReloadPanelZoomS();
    EXPECT_EQ(Signal[0][777], Stored(0, 777) + 32767);

    // The shift never takes a sample out of 20 bits.
    dataTrace[0].Position = 22 * 40;
    Capture();
    for (int i : {0, 777, 49999}) {
        EXPECT_LE(Signal[0][i], 0xFFFFF) << i;
        EXPECT_GE(Signal[0][i], 1) << i;
    }
}

TEST_F(ZoomWindow, LayoutFollowsThePanelSizeAndTheCursorColumn)
{
    ASSERT_GT(Capture(), 0);
    cvi::SetPanelAttribute(Zs(), cvi::ATTR_WIDTH, 500);
    cvi::SetPanelAttribute(Zs(), cvi::ATTR_HEIGHT, 500);
    cvi::CallPanelCallback(Zs(), cvi::EVENT_PANEL_SIZE);
    EXPECT_EQ(Zoom_S.LargeurGrapheMem, 404u);
    EXPECT_EQ(Zoom_S.HauteurGrapheZoom, 402);
    EXPECT_EQ(Zoom_S.LargeurGrapheZoom, 500u);
    EXPECT_EQ(Attr(kZsGraphMem, cvi::ATTR_WIDTH), 404);
    EXPECT_EQ(Attr(kZsGraphZoom, cvi::ATTR_HEIGHT), 402);
    EXPECT_EQ(Attr(kZsGraphZoom, cvi::ATTR_LEFT), 0);
    EXPECT_EQ(Attr(kZsZoomIn, cvi::ATTR_LEFT), 47 + 404 + 24);
    EXPECT_EQ(Attr(kZsBdtZoom, cvi::ATTR_LEFT), (500 - 90) / 2);
    EXPECT_EQ(Attr(kZsBdtZoom, cvi::ATTR_TOP), 81 + 402);

    data[ModeCurseurs] = 1;
    AffichageCurseursZS();
    EXPECT_EQ(Zoom_S.LargeurCurseurs, 129);
    EXPECT_EQ(Zoom_S.LargeurGrapheZoom, 371u);
    EXPECT_EQ(Attr(kZsGraphZoom, cvi::ATTR_LEFT), 129);
    EXPECT_EQ(Attr(kZsGraphZoom, cvi::ATTR_WIDTH), 371);
    EXPECT_EQ(Attr(kZsInfo[0], cvi::ATTR_LEFT), 129 + 15);
}

TEST_F(ZoomWindow, InformationPanelMirrorsTheScopePanelAndTheChannelTexts)
{
    // CH2 with the 15 MHz limit; CH1 without.
    cvi::SetCtrlVal(panel, kCtrlBande + 1, 1);
    ASSERT_GT(Capture(), 0);
    const int info = Info();
    ASSERT_GT(info, 0);
    const std::string ch1 = GetInfosVoiesZ(info, 0);
    EXPECT_EQ(ch1.find("bwl"), std::string::npos) << ch1;
    EXPECT_EQ(ch1.rfind("CH1: ", 0), 0u) << ch1;
    EXPECT_EQ(Str(kZsInfo[0]), ch1);
    const std::string ch2 = GetInfosVoiesZ(info, 1);
    EXPECT_NE(ch2.find("-bwl 15MHz"), std::string::npos) << ch2;
    // The trigger settings as the scope panel shows them.
    for (auto [from, to] : {std::pair{int(kCtrlSourceTrig), int(kZiSourceTrig)}, {int(kCtrlModeTrig), int(kZiModeTrig)},
                            {int(kCtrlFrontMontant), int(kZiTrigValue1)}, {int(kCtrlFrontDescendant), int(kZiTrigValue2)},
                            {int(kCtrlSonde + 1), int(kZiSonde + 1)}}) {
        double a = -1, b = -2;
        cvi::GetCtrlVal(panel, from, a);
        cvi::GetCtrlVal(info, to, b);
        EXPECT_EQ(a, b) << to;
    }
    int colour = 0, mirrored = 1;
    cvi::GetCtrlAttribute(panel, kCtrlSourceTrig, cvi::ATTR_TEXT_COLOR, colour);
    cvi::GetCtrlAttribute(info, kZiTrigValue1, cvi::ATTR_LABEL_COLOR, mirrored);
    EXPECT_EQ(mirrored, colour);
    // The V/div list holds the selected item only.
    int items = 0;
    cvi::GetNumListItems(info, kZiSensib, items);
    EXPECT_EQ(items, 1);
    std::string title;
    cvi::GetPanelAttribute(info, cvi::ATTR_TITLE, title);
    EXPECT_NE(title.find("Capture: Oscilloscope Control"), std::string::npos);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_TITLE, title);
    EXPECT_NE(title.find("Capture: Oscilloscope Trace"), std::string::npos);
    // Channel information shown for shown channels while the setting is on.
    EXPECT_TRUE(Visible(kZsInfo[0]));
    EXPECT_FALSE(Visible(kZsInfo[2]));
    ScopeState().InfosVoies = 0;
    AffichInfosVoiesZS();
    EXPECT_FALSE(Visible(kZsInfo[0]));

    // Relabelled in another language in place; the bandwidth lists keep their choice.
    std::string label;
    const int saved = LangueAppli;
    LangueAppli = 1;
    ChangeLanguePanelInfo_ZS(info);
    LangueAppli = saved;
    cvi::GetCtrlAttribute(info, kZiPrint, cvi::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "Impression");
    EXPECT_EQ(GetInfosVoiesZ(info, 1), ch2);
    EXPECT_EQ(Str(7, info), "Probe");

    // Print and export go to their panels' entry points.
    cvi::OperateCommit(info, kZiPrint);
    cvi::OperateCommit(info, kZiExport);
    EXPECT_EQ(ImprimZoom, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"print panel", "export panel"}));
}

TEST_F(ZoomWindow, ZoomCommandsMoveTheWindowOverTheMemory)
{
    ASSERT_GT(Capture(), 0);
    struct Case {
        const char* name;
        Window from;
        std::vector<int> controls;
        Window to;
    };
    const Case cases[] = {
        {"zoom in once", {100, 0, 25000, 49999}, {kZsZoomIn}, {90, 2500, 25000, 47499}},
        {"zoom in twice", {100, 0, 25000, 49999}, {kZsZoomIn, kZsZoomIn}, {80, 5000, 25000, 44999}},
        {"10 -> 5", {10, 22500, 25000, 27499}, {kZsZoomIn}, {5, 23750, 25000, 26249}},
        {"10 -> 2", {10, 22500, 25000, 27499}, {kZsZoomIn, kZsZoomIn}, {2, 24500, 25000, 25499}},
        {"10 -> 1 and kept", {10, 22500, 25000, 27499}, {kZsZoomIn, kZsZoomIn, kZsZoomIn, kZsZoomIn},
         {1, 24750, 25000, 25249}},
        {"zoom out 5 -> 10", {5, 23750, 25000, 26249}, {kZsZoomOut}, {10, 22500, 25000, 27499}},
        {"zoom out 90 -> 100", {90, 2500, 25000, 47499}, {kZsZoomOut}, {100, 0, 25000, 49999}},
        {"zoom out 100 stays", {100, 0, 25000, 49999}, {kZsZoomOut}, {100, 0, 25000, 49999}},
        {"zoom out at the right end", {10, 45500, 48000, 50499}, {kZsZoomOut}, {20, 40000, 45000, 49999}},
        {"coarse left", {10, 22500, 25000, 27499}, {kZsCoarseLeft}, {10, 18500, 21000, 23499}},
        {"fine left", {10, 22500, 25000, 27499}, {kZsFineLeft}, {10, 22000, 24500, 26999}},
        {"coarse left clamped", {10, 0, 2500, 4999}, {kZsCoarseLeft}, {10, 0, 2500, 4999}},
        {"coarse right clamped", {10, 44500, 47000, 49499}, {kZsCoarseRight}, {10, 45000, 47499, 49999}},
        {"fine right", {10, 22500, 25000, 27499}, {kZsFineRight}, {10, 23001, 25500, 28000}},
        {"whole memory", {2, 24500, 25000, 25499}, {kZsWhole}, {100, 0, 25000, 49999}},
    };
    for (const Case& c : cases) {
        Set(c.from);
        for (int control : c.controls)
            Commit(control);
        EXPECT_EQ(Now(), c.to) << c.name;
        EXPECT_DOUBLE_EQ(Zoom_S.BdtZoom, 1e-3 * c.to.factor / 100) << c.name;
        EXPECT_EQ(CursorX(kZsGraphMem, 1), c.to.centre) << c.name;
    }
    // The zoom graph shows the window's samples from its first.
    Set({10, 22500, 25000, 27499});
    Commit(kZsFineLeft);
    const auto zoom = Lines(kZsGraphZoom);
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_EQ(zoom[0].y.size(), 4999u);
    EXPECT_EQ(zoom[0].y[0], double(Signal[0][22000]));
    double lo = 0, hi = 0;
    cvi::GetAxisRange(Zs(), kZsGraphZoom, cvi::VAL_XAXIS, lo, hi);
    EXPECT_EQ(hi, 5000);
    EXPECT_EQ(Str(kZsBdtZoom), "100\xC2\xB5s/div");
}

TEST_F(ZoomWindow, DraggingTheMemoryCursorCentresTheWindowWithinTheMemory)
{
    ASSERT_GT(Capture(), 0);
    Set({10, 22500, 25000, 27499});
    cvi::OperateDragCursor(Zs(), kZsGraphMem, 1, 49000, 524288, false);
    EXPECT_EQ(Now(), (Window{10, 45000, 47500, 50000}));
    EXPECT_EQ(CursorX(kZsGraphMem, 1), 47500) << "the cursor is put back on the centre";
    // The drawing never reads past the last sample.
    ASSERT_FALSE(Lines(kZsGraphZoom).empty());
    EXPECT_EQ(Lines(kZsGraphZoom)[0].y.size(), 5000u);
    cvi::OperateDragCursor(Zs(), kZsGraphMem, 1, 1000, 524288, false);
    cvi::OperateDragCursor(Zs(), kZsGraphMem, 1, 1000, 524288, true);
    EXPECT_EQ(Now(), (Window{10, 0, 2500, 5000}));
}

TEST_F(ZoomWindow, UntickingAChannelRemovesItFromBothGraphsWithItsMarkersAndTexts)
{
    data[MemoireAffichee[1]] = 1;
    ASSERT_GT(Capture(), 0);
    ASSERT_TRUE(Visible(kZsMarkerMem[1]));
    ASSERT_TRUE(Visible(kZsMemBdt[1]));
    ASSERT_TRUE(Visible(kZsInfo[1]));
    cvi::OperateSetValue(Zs(), kZsCheck[1], 0);
    EXPECT_EQ(Zoom_S.VoieZoom[1], 0);
    for (int graph : {int(kZsGraphMem), int(kZsGraphZoom)}) {
        const auto lines = Lines(graph);
        ASSERT_EQ(lines.size(), 1u) << graph;
        EXPECT_EQ(lines[0].color, CouleurTrace[0]) << graph;
    }
    for (int c : {kZsMarkerMem[1], kZsMarkerZoom[1], kZsMemBdt[1], kZsMemBdtZoom[1], kZsInfo[1]})
        EXPECT_FALSE(Visible(c)) << c;
    EXPECT_TRUE(Visible(kZsMarkerMem[0]));
    EXPECT_TRUE(Visible(kZsInfo[0]));
    // The frame is drawn again over the redrawn memory graph.
    EXPECT_EQ(Plots(kZsGraphMem).size(), 2u);
}

TEST_F(ZoomWindow, CursorsSwitchOnAtTenAndNinetyPercentAndReadTheirTimes)
{
    ASSERT_GT(Capture(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    AffichageCurseursZS();
    EXPECT_EQ(Zoom_S.Curseur1Zoom, 1);
    EXPECT_EQ(CursorX(kZsGraphZoom, 1), 5000);
    EXPECT_EQ(CursorX(kZsGraphZoom, 2), 45000);
    EXPECT_TRUE(Visible(kZsX1));

    // The whole memory at 1 ms/div, 5000 samples apart.
    cvi::SetGraphCursor(Zs(), kZsGraphZoom, 1, 1000, 425984);
    cvi::SetGraphCursor(Zs(), kZsGraphZoom, 2, 6000, 622592);
    cvi::OperateDragCursor(Zs(), kZsGraphZoom, 2, 6000, 622592, true);
    const double dt = 1e-3 * 10 / 49999;
    EXPECT_EQ(Str(kZsDX), "dX = 1.00ms");
    EXPECT_EQ(Str(kZsInvDX), "1/dX = " + TexteAffiche(Format_unite(1 / (dt * 5000), std::string("Hz"))));
    EXPECT_NEAR(1 / (dt * 5000), 999.98, 0.005);
    EXPECT_EQ(Str(kZsX1), "X1 = " + TexteAffiche(Format_unite(dt * 1000, std::string("s"))));
    // Free cursors: every shown channel reads Y; a channel not shown keeps the dots.
    EXPECT_EQ(Str(kZsY[0][0]), "Y1 = 3.00V");
    EXPECT_EQ(Str(kZsY[0][1]), "Y2 = -3.00V");
    EXPECT_EQ(Str(kZsY[0][2]), "dY = 6.00V");
    EXPECT_EQ(Str(kZsY[2][0]), "Y1 = ...");
    EXPECT_EQ(Str(kZsY[2][2]), "dY = ...");

    // Switched off and on again at factor 10: the cursors come back where they were; the
    // first switch-on of a run puts them at 500 and 4500.
    data[ModeCurseurs] = 0;
    AffichageCurseursZS();
    EXPECT_EQ(Zoom_S.Curseur1Zoom, 0);
    EXPECT_FALSE(Visible(kZsX1));
    EXPECT_EQ(Zoom_S.LargeurCurseurs, 0);
    PosCurseursZS[0][0] = PosCurseursZS[1][0] = 0;
    Set({10, 22500, 25000, 27499});
    data[ModeCurseurs] = 1;
    AffichageCurseursZS();
    EXPECT_EQ(CursorX(kZsGraphZoom, 1), 500);
    EXPECT_EQ(CursorX(kZsGraphZoom, 2), 4500);
}

TEST_F(ZoomWindow, AttachedCursorsRideOnTheirChannelWithinTheScreen)
{
    ASSERT_GT(Capture(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 1;
    Signal[1][5000] = 700000;
    Signal[1][45000] = 400000;
    AffichageCurseursZS();
    EXPECT_EQ(CursorY(kZsGraphZoom, 1), 654908);
    EXPECT_EQ(CursorY(kZsGraphZoom, 2), 400000);
    // Only the cursor channel's group is shown.
    EXPECT_TRUE(Visible(kZsY[1][0]));
    EXPECT_FALSE(Visible(kZsY[0][0]));
    EXPECT_FALSE(Visible(kZsGroupFrame[3]));
}

TEST_F(ZoomWindow, GroupTitlesNameMemoryAndMathChannels)
{
    ScopeState().Appareil2Voies = 1;
    data[MemoireAffichee[1]] = 1;
    ASSERT_GT(Capture(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    AffichageCurseursZS();
    EXPECT_EQ(Str(kZsGroupTitle[0]), "CH1");
    EXPECT_EQ(Str(kZsGroupTitle[1]), "MEM2");
    EXPECT_EQ(Str(kZsGroupTitle[2]), "MATH3");
    EXPECT_EQ(Str(kZsGroupTitle[3]), "MATH4");
    EXPECT_TRUE(Visible(kZsMemDX[1]));
    EXPECT_FALSE(Visible(kZsMemDX[0]));
    EXPECT_EQ(Str(kZsMemDX[1]).rfind("dX = ", 0), 0u);
}

TEST_F(ZoomWindow, TriggerMarkersTellWhereTheTriggerLiesAgainstTheWindow)
{
    data[PositionTrigger] = -30000;  // the trigger at sample 30000
    ASSERT_GT(Capture(), 0);
    const int W = int(Zoom_S.LargeurGrapheZoom);
    struct Case {
        Window window;
        const char* text;
        int left;
    };
    for (const Case& c : {Case{{20, 0, 5000, 9999}, "T>", W - 20}, Case{{20, 40000, 45000, 49999}, "<T", 0},
                          Case{{20, 25000, 30000, 34999}, "T", (W - 26) * 5000 / 9999 + 5}}) {
        Set(c.window);
        Commit(kZsFineLeft + 100);  // a commit without a command redraws
        AffichageTracesZS();
        EXPECT_EQ(Str(kZsTrigPosZoom), c.text) << c.text;
        EXPECT_EQ(Attr(kZsTrigPosZoom, cvi::ATTR_LEFT), c.left) << c.text;
        EXPECT_EQ(Attr(kZsTrigPosZoom, cvi::ATTR_TOP), 81 - 4) << c.text;
    }
    EXPECT_EQ(Attr(kZsTrigPosMem, cvi::ATTR_LEFT), 47 + 3 + 30000 * (int(Zoom_S.LargeurGrapheMem) - 26) / 50000 + 1);
    // The level at the screen centre.
    EXPECT_EQ(Attr(kZsTrigLevelZoom, cvi::ATTR_TOP), 81 + (Zoom_S.HauteurGrapheZoom - 16) / 2);
}

TEST_F(ZoomWindow, AWindowEndingInMissingSamplesStopsItsPlotThere)
{
    ASSERT_GT(Capture(), 0);
    for (int i = 20000; i < 50000; ++i)
        Signal[0][i] = 0;
    Set({40, 10000, 20000, 29999});
    AffichageTracesZS();
    const auto zoom = Lines(kZsGraphZoom);
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_EQ(zoom[0].y.size(), 10000u);
    EXPECT_EQ(zoom[1].y.size(), 19999u);
}

// The place a closed window had is where it opens next, while nothing shown lies there; a
// place over a shown window (here the control panel, a window of its own in this fixture) is
// left for a free one.
TEST_F(ZoomWindow, ClosingKeepsThePlaceForTheNextOpening)
{
    ASSERT_GT(Capture(), 0);
    int controlTop = 0, controlHeight = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, controlTop);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, controlHeight);
    const int below = controlTop + controlHeight + 40;
    cvi::SetPanelPos(Zs(), below, 140);
    cvi::SetPanelAttribute(Zs(), cvi::ATTR_WIDTH, 520);
    cvi::SetPanelPos(Info(), below, 700);
    cvi::OperateClosePanel(Zs());
    EXPECT_EQ(Zs(), 0);
    EXPECT_EQ(Info(), 0);
    EXPECT_EQ(geometry[0], below);
    EXPECT_EQ(geometry[1], 140);
    EXPECT_EQ(geometry[3], 520);
    EXPECT_EQ(infoGeometry[0], below);
    EXPECT_EQ(infoGeometry[1], 700);
    ASSERT_GT(Capture(), 0);
    int top = 0, left = 0, width = 0;
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_WIDTH, width);
    EXPECT_EQ(top, below);
    EXPECT_EQ(left, 140);
    EXPECT_EQ(width, 520);
    // Saved over the control panel: opened clear of it.
    cvi::SetPanelPos(Zs(), controlTop + 10, 140);
    cvi::OperateClosePanel(Zs());
    ASSERT_GT(Capture(), 0);
    int height = 0, controlLeft = 0, controlWidth = 0;
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_HEIGHT, height);
    cvi::GetPanelAttribute(Zs(), cvi::ATTR_WIDTH, width);
    cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, controlLeft);
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, controlWidth);
    const bool across = left < controlLeft + controlWidth && controlLeft < left + width;
    const bool along = top < controlTop + controlHeight && controlTop < top + height;
    EXPECT_FALSE(across && along) << "reopened at " << left << "," << top << " over the control panel";
}

} // namespace
} // namespace ostrana::testing
