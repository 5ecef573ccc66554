// Recorder mode shown with Qt Widgets offscreen: the scope's Instrument menu puts the
// recorder control panel in the main window and opens the recorder window, whose graph
// shows the box's recording.
#include "exit_question.h"
#include "modal_answer.h"
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/menu_scope.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_window.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

using namespace ostrana;
using namespace spine_test;

namespace {

// The pixels painted in CH1's colour.
int RedPixels(const QImage& graph)
{
    int red = 0;
    for (int y = 0; y < graph.height(); ++y)
        for (int x = 0; x < graph.width(); ++x)
            red += int(graph.pixel(x, y) & 0xFFFFFF) == ostrana::CouleurTrace[0];
    return red;
}

using RecorderModeWindow = SpineTest;

TEST_F(RecorderModeWindow, RecorderPanelInTheMainWindowAndTheRecordingInItsWindow)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    cvi::View view;
    bool switched = false, running = false, shown = false, panelInMain = false, windowShown = false;
    int menus = 0, ticks = 0;
    QString mainTitle, windowTitle;
    QImage graph;
    QElapsedTimer banded;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view.PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (!main || !main->isVisible())
            return;
        if (!switched) {
            switched = true;
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
            return;
        }
        if (shown)
            return;
        // The box is given the program's set-up, stopped; RUN/STOP starts the recording.
        if (!running && FenPrinc[kPanelRecorder] > 0) {
            running = true;
            cvi::OperateCommit(FenPrinc[kPanelRecorder], kRecRunStop);
            return;
        }
        // Some passes on the recording once the box records (its run begins the record anew,
        // so the display of before the run says nothing), then a look once CH1's band is on the
        // graph (on a busy machine the first passes may hold only a few points of it). The look
        // is the image that showed the band.
        const bool recording = sim.Instrument().WithRecorder(
            [](ostranasim::RecorderState& r) { return r.running.value_or(false) && r.columns > 0; });
        if ((!recording || EnvelopePlot(0) == 0) && ++ticks < 20000)
            return;
        view.Sync();
        QApplication::processEvents();
        if (!banded.isValid())
            banded.start();
        const QImage look = view.CtrlWidget(FenPrinc[kPanelTraceR], kTraceRGraph)->grab().toImage();
        if (banded.elapsed() < 10000 && RedPixels(look) <= 200)
            return;
        graph = look;
        shown = true;
        QWidget* panel = view.PanelWidget(FenPrinc[kPanelRecorder]);
        panelInMain = panel && panel->isVisible() && main->isAncestorOf(panel);
        if (auto* bar = main->findChild<QMenuBar*>())
            menus = int(bar->actions().size());
        mainTitle = main->windowTitle();
        QWidget* window = view.PanelWidget(FenPrinc[kPanelTraceR]);
        windowShown = window && window->isVisible();
        if (window) {
            windowTitle = window->windowTitle();
            window->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_recorder_mode_window.png"));
        }
        main->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_recorder_mode_main.png"));
        spine_test::AnswerExitQuestion();
        main->close();
    });
    watch.start();
    const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
    EXPECT_EQ(OstranaMain(3, argv), 0);
    watch.stop();
    EXPECT_TRUE(switched);
    EXPECT_TRUE(running);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(panelInMain);
    EXPECT_GE(menus, 8);
    EXPECT_TRUE(mainTitle.contains("Recorder Control")) << mainTitle.toStdString();
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(windowTitle.contains("Recorder Trace")) << windowTitle.toStdString();
    // CH1's band (the box's sine) is painted in CH1's colour somewhere on the graph.
    EXPECT_GT(RedPixels(graph), 200);
}

} // namespace
