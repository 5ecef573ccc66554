// Ostrana started with "-ip" against the simulator, shown with Qt Widgets offscreen: the
// start panel, then the main window at its place; its close box asks and exits.
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"

#include <QApplication>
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
    WriteFile(remap, "timeout-scale = 0.1\nTCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" +
                         std::to_string(sim.CommandPort().Port()) + "\nTCPIP0::127.0.0.1::80::SOCKET = 127.0.0.1:" +
                         std::to_string(sim.CurvePort().Port()) + "\n");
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
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "&Exit")
                    b->click();
            return;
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

} // namespace
