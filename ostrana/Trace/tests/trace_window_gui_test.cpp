// The scope trace window shown offscreen: what a person sees of the refresh passes (the
// envelope band, the persistence image cell by cell) and the clipboard copy.
#include "scope_window_fixture.h"

#include "ostrana/scope_windows.h"
#include "ostrana_sim.h"
#include "platform/cvi_graph_view.h"
#include "platform/ui_call.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <thread>

namespace ostrana::testing {
namespace {

int At(const QImage& image, int x, int y) { return int(image.pixel(x, y) & 0xFFFFFF); }

class TraceWindowView : public ScopeWindowTest {
protected:
    void SetUp() override
    {
        ScopeWindowTest::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        view.reset();
        ScopeWindowTest::TearDown();
    }
    QImage Grab(int panel, int control)
    {
        view->Sync();
        QApplication::processEvents();
        return view->CtrlWidget(panel, control)->grab().toImage();
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(TraceWindowView, LiveTracesWithReferenceAndAnEnvelopeBand)
{
    geometry[2] = 420;
    geometry[3] = 640;
    data[Graticule] = 1;
    data[ModeAffichage] = 2;  // envelope
    const int p = Open();
    DataTrace.VoieActive[0] = DataTrace.VoieActive[1] = 1;
    for (int k = 0; k < 250; ++k) {
        Pt[0][2 * k] = 0x78000;
        Pt[0][2 * k + 1] = 0x88000;
        const int v = 0x90000 + int(20000 * std::sin(k / 20.0));
        Pt[1][2 * k] = v - 3000;
        Pt[1][2 * k + 1] = v + 3000;
        PtRef[2][2 * k] = PtRef[2][2 * k + 1] = 0x64000 + int(15000 * std::cos(k / 15.0));
    }
    TraceCourbes(0, -1, kPlotPoints);
    QImage image = Grab(p, kTraceGraph);
    image.save(QString::fromStdString(::testing::TempDir() + "ostrana_scope_window.png"));
    view->PanelWidget(p)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_scope_panel.png"));
    int plotW = 0, plotH = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_WIDTH, plotW);
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, plotH);
    ASSERT_EQ(plotH, DataTrace.HauteurGraphe);
    // CH1's band spans the two middle divisions of the eight, across the graph.
    const double div = plotH / 8.0;
    for (int x : {30, plotW / 3, plotW - 40}) {
        const int px = kTracePlotLeft + x;
        EXPECT_EQ(At(image, px, kTracePlotTop + int(3 * div) + 3), CouleurTrace[0]) << x;
        EXPECT_EQ(At(image, px, kTracePlotTop + int(4 * div) + 1), CouleurTrace[0]) << x;
        EXPECT_EQ(At(image, px, kTracePlotTop + int(5 * div) - 3), CouleurTrace[0]) << x;
        EXPECT_NE(At(image, px, kTracePlotTop + int(3 * div) - 3), CouleurTrace[0]) << x;
        EXPECT_NE(At(image, px, kTracePlotTop + int(5 * div) + 3), CouleurTrace[0]) << x;
    }
    // Grid lines at the divisions; CH2 lower down, the reference near the top.
    EXPECT_EQ(At(image, kTracePlotLeft + plotW / 10, kTracePlotTop + 4), 0x606060);
    bool ch2 = false, ref = false;
    for (int y = kTracePlotTop; y < kTracePlotTop + plotH; ++y) {
        ch2 = ch2 || At(image, kTracePlotLeft + plotW / 2, y) == CouleurTrace[1];
        ref = ref || (At(image, kTracePlotLeft + plotW / 2, y) == CouleurTraceRef[2] && y < kTracePlotTop + plotH / 4);
    }
    EXPECT_TRUE(ch2);
    EXPECT_TRUE(ref);
}

TEST_F(TraceWindowView, PersistenceImageCellsLandAtTwiceTheColumnAndTheirRow)
{
    // A window whose plot area is 500 x 176: one pixel per image row, two per column.
    data[ModeAppareil] = 16;
    data[Graticule] = 0;
    geometry[2] = 176 + 18 + 25 - 3;
    geometry[3] = 500 + 33 - 10;
    const int p = Open();
    int plotW = 0, plotH = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_WIDTH, plotW);
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, plotH);
    ASSERT_EQ(plotW, 500);
    ASSERT_EQ(plotH, 176);
    std::memset(Ptz, 5, sizeof Ptz);
    struct Cell {
        int c, r, v;
    };
    const Cell cells[] = {{0, 0, 200}, {10, 20, 100}, {125, 88, 251}, {249, 175, 30}, {60, 40, 252}, {61, 41, 255}};
    for (const Cell& k : cells)
        Ptz[k.r * 250 + k.c] = std::uint8_t(k.v);
    TraceCourbes(16, 0, 0);
    const QImage image = Grab(p, kTraceGraph);
    image.save(QString::fromStdString(::testing::TempDir() + "ostrana_persistence.png"));
    for (const Cell& k : cells) {
        const int want = k.v > 251 ? 0x000000 : int(link.TabCol[k.v].color);
        EXPECT_EQ(At(image, kTracePlotLeft + 2 * k.c, kTracePlotTop + k.r), want) << k.c << "," << k.r;
        EXPECT_EQ(At(image, kTracePlotLeft + 2 * k.c + 1, kTracePlotTop + k.r), want) << k.c << "," << k.r;
    }
    EXPECT_EQ(At(image, kTracePlotLeft + 22, kTracePlotTop + 20), int(link.TabCol[5].color));
    // With the grid switch on, the grid polygon's lines at x 50 .. 450 in entry 200's colour.
    data[Graticule] = 1;
    TraceCourbes(16, 16, 0);
    const QImage grid = Grab(p, kTraceGraph);
    for (int x = 50; x <= 450; x += 50)
        EXPECT_EQ(At(grid, kTracePlotLeft + x, kTracePlotTop + 100), int(link.TabCol[200].color)) << x;
    EXPECT_EQ(At(grid, kTracePlotLeft + 75, kTracePlotTop + 100), int(link.TabCol[5].color));
}

TEST_F(TraceWindowView, CtrlCPutsTheWindowOnTheClipboard)
{
    const int p = Open();
    QApplication::clipboard()->clear();
    view->Sync();
    cvi::OperateKey(p, cvi::KEY_CTRL | 'C');
    QApplication::processEvents();
    const QImage copy = QApplication::clipboard()->image();
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.size(), view->PanelWidget(p)->size());
}

// How long the live test waits for the simulator's traces.
inline constexpr int kLiveWaitMs = 5000;

TEST_F(TraceWindowView, LiveDisplayFromTheSimulatorDrawsEveryPass)
{
    ostranasim::COstranaSim sim;
    // The box shows CH1 and CH2.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& setup) {
        ConfigScope s = DefaultConfigScope();
        s[VoieActive[0]] = 1;
        s[VoieActive[1]] = 1;
        ConversionEndianDatabase(s);
        std::memcpy(setup.record.data(), s.bytes.data(), setup.record.size());
    });
    ASSERT_TRUE(sim.Start());
    std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
    link.settings.curvePort = sim.CurvePort().Port();
    link.DialUSB = 0;
    ASSERT_EQ(link.InitCom(link.RessourceName[0], link.session), 0);
    std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
    data[ModeAppareil] = 0;
    data[BaseDeTemps] = 15;
    ScopeWindows scopeWindows(windows);
    TraceEnvironment env = GetTraceEnvironment();
    env.windows = &scopeWindows;
    SetTraceEnvironment(env);
    const ScopeTaskTiming saved = g_scopeTiming;
    g_scopeTiming.pass = 0.005;
    TacheTraceActivee = 0;
    LancerAffichageTrace(0);
    const int p = fen[kWinTrace];
    ASSERT_GT(p, 0);
    auto traces = [&] {
        int n = 0;
        for (int h : cvi::GraphPlots(p, kTraceGraph)) {
            cvi::Plot plot;
            if (cvi::GetPlot(p, kTraceGraph, h, plot) && plot.color == CouleurTrace[0])
                ++n;
        }
        return n;
    };
    EXPECT_TRUE(plat::WaitPumping([&] { return traces() > 0; }, kLiveWaitMs));
    view->Sync();
    QApplication::processEvents();
    view->PanelWidget(p)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_live.png"));
    // Persistence display off: one trace of CH1 on the graph, whatever the pass, and CH2's.
    EXPECT_EQ(traces(), 1);
    EXPECT_EQ(cvi::GraphPlots(p, kTraceGraph).size(), 2u);
    EXPECT_NE(Val(p, kCtrlPhaseText), "");
    FermerAffichageTrace(0);
    EXPECT_EQ(fen[kWinTrace], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    g_scopeTiming = saved;
    link.CloseCommHTTP(link.HTTP_session);
    link.CloseComm(link.session, 0);
}

} // namespace
} // namespace ostrana::testing
