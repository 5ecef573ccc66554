// Ostrana started with "-ip" against the simulator, shown with Qt Widgets offscreen: the
// start panel, then the main window at its place; its close box asks and exits.
#include "exit_question.h"
#include "spine_fixture.h"

#include "modal_answer.h"
#include "ostrana/controle_analyser.h"
#include "ostrana/controle_scope.h"
#include "ostrana/menu_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_a.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ostrana;
using namespace spine_test;

namespace {

using StartupWindow = SpineTest;

TEST_F(StartupWindow, IpShowsTheMainWindowAndItsCloseBoxExits)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    cvi::View view;
    QString startVersion, question;
    bool startSeen = false, mainSeen = false, startGoneWhenMain = false;
    QRect mainGeometry;
    bool scopeInMain = false, timeBaseShown = false;
    // Watches what a person sees, then closes the main window and answers Exit.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!startSeen && FenPrinc[kPanelStart] > 0) {
            if (auto* w = view.PanelWidget(FenPrinc[kPanelStart]); w && w->isVisible()) {
                startSeen = true;
                startVersion = qobject_cast<QLabel*>(view.CtrlWidget(FenPrinc[kPanelStart], kStartVersion))->text();
            }
        }
        if (!mainSeen && FenPrinc[kPanelMain] > 0) {
            QWidget* main = view.PanelWidget(FenPrinc[kPanelMain]);
            if (main && main->isVisible()) {
                mainSeen = true;
                mainGeometry = main->geometry();
                QWidget* start = view.PanelWidget(FenPrinc[kPanelStart]);
                startGoneWhenMain = !start || !start->isVisible();
                // The scope control panel shows inside the main window with its time base.
                if (QWidget* scope = FenPrinc[kPanelScope] > 0 ? view.PanelWidget(FenPrinc[kPanelScope]) : nullptr) {
                    scopeInMain = scope->isVisible() && main->isAncestorOf(scope);
                    QWidget* timeBase = view.CtrlWidget(FenPrinc[kPanelScope], kCtrlBaseTemps);
                    timeBaseShown = timeBase && timeBase->isVisible();
                }
                // The close box asks first; the answer is Exit.
                spine_test::AnswerExitQuestion(&question);
                main->close();
            }
        }
    });
    watch.start();
    const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
    EXPECT_EQ(OstranaMain(3, argv), 0);
    watch.stop();
    EXPECT_TRUE(startSeen);
    EXPECT_EQ(startVersion, "Ostrana v2.07");
    ASSERT_TRUE(mainSeen);
    EXPECT_EQ(mainGeometry.topLeft(), QPoint(5, 30));
    EXPECT_TRUE(startGoneWhenMain);
    EXPECT_TRUE(scopeInMain);
    EXPECT_TRUE(timeBaseShown);
    EXPECT_EQ(question, "Are you sure you want to quit Ostrana ?\n");
    // Exit closed down: the instrument reset and released, the files written.
    for (int i = 0; i < 300 && sim.Instrument().Used(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(sim.Instrument().Used());
    EXPECT_NE(sim.Instrument().Transcript().find("*RST\rZC:USED 0\r"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "DQV.ini"));
    QApplication::processEvents();
    EXPECT_FALSE(view.PanelWidget(FenPrinc[kPanelMain]));
}

// Instrument > Analyser in the program as a person sees it: the main window 280 pixels high
// with the analyser panel inside it, the analyser window beside it with the box's readings in
// its table and the bars of the channels that are on.
TEST_F(StartupWindow, TheAnalyserModeShowsItsPanelAndWindow)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Script(":SYST:COMM:SOCK:ADDR?", "127.0.0.1\n\r");
    RemapToBox(sim);
    InstallMenuScope();
    cvi::View view;
    enum { kWaitMain, kSwitching, kWaitTable, kDone } step = kWaitMain;
    int mainHeight = 0;
    bool panelInMain = false, windowShown = false, menuShown = false;
    QString vrms;
    QImage bars;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view.PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (step == kWaitMain && main && main->isVisible() && FenPrinc[kPanelScope] > 0) {
            step = kSwitching;
            cvi::OperateSetValue(FenPrinc[kPanelScope], kCtrlVoie, 1);
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[3]);
            step = kWaitTable;
            return;
        }
        if (step != kWaitTable || FenPrinc[kWinTraceA] <= 0)
            return;
        view.Sync();
        auto* cell = qobject_cast<QLabel*>(view.CtrlWidget(FenPrinc[kWinTraceA], kTraceACells[0][0]));
        if (!cell || cell->text() != "1.000V")
            return;
        step = kDone;
        vrms = cell->text();
        mainHeight = main->height();
        QWidget* panel = view.PanelWidget(FenPrinc[kPanelAnalyser]);
        panelInMain = panel && panel->isVisible() && main->isAncestorOf(panel);
        menuShown = view.MenuBarWidget(FenPrinc[kPanelAnalyser]) != nullptr;
        QWidget* window = view.PanelWidget(FenPrinc[kWinTraceA]);
        windowShown = window && window->isVisible();
        QTest::qWait(50);
        view.Sync();
        bars = view.CtrlWidget(FenPrinc[kWinTraceA], kTraceAGraphs[0])->grab().toImage();
        main->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_analyser_main.png"));
        window->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_analyser_trace.png"));
        spine_test::AnswerExitQuestion();
        main->close();
    });
    watch.start();
    const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
    EXPECT_EQ(OstranaMain(3, argv), 0);
    watch.stop();
    ASSERT_EQ(step, kDone);
    EXPECT_EQ(vrms, "1.000V");
    EXPECT_TRUE(panelInMain);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(windowShown);
    EXPECT_GE(mainHeight, 280 - 40);
    EXPECT_LE(mainHeight, 280);
    int red = 0;
    for (int y = 0; y < bars.height(); ++y)
        for (int x = 0; x < bars.width(); ++x)
            red += int(bars.pixel(x, y) & 0xFFFFFF) == CouleurTrace[0];
    EXPECT_GT(red, 100) << "CH1's bars";
}

} // namespace
