// The recorder mode in the program against the simulated box: the scope's Instrument menu
// rebuilds the main window with the recorder panel and window, the live display runs its
// passes, and the recorder's own Instrument menu goes back to the scope.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/dialcom.h"
#include "platform/cvi_graph.h"
#include "ostrana/menu_scope.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_r.h"
#include "ostrana_sim.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

using namespace ostrana;
using namespace spine_test;

namespace {

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        usleep(10000);
    return condition();
}

class RecorderMode : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
        ASSERT_TRUE(sim.Start());
        WriteFile(remap, "timeout-scale = 0.1\nTCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" +
                             std::to_string(sim.CommandPort().Port()) + "\nTCPIP0::127.0.0.1::80::SOCKET = 127.0.0.1:" +
                             std::to_string(sim.CurvePort().Port()) + "\n");
    }
    int Run()
    {
        const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
        return OstranaMain(3, argv);
    }
    ostranasim::COstranaSim sim;
};

TEST_F(RecorderMode, TheInstrumentMenuRebuildsTheMainWindowForTheRecorder)
{
    int height = 0, recorderPanel = 0, recorderWindow = 0, scopeAfter = -1, recorderAfter = -1;
    int parent = -1, passes = 0, plots = 0;
    std::size_t stoppedWaits = 0;
    std::string phase;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        ASSERT_GT(MenuScope().menuBar, 0);
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        recorderPanel = FenPrinc[kPanelRecorder];
        recorderWindow = FenPrinc[kPanelTraceR];
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, height);
        cvi::GetPanelAttribute(recorderPanel, cvi::ATTR_PARENT, parent);
        // The box records: its envelopes reach the window, pass after pass.
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = true;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.2) >= 5 && EnvelopePlot(0) != 0; });
        passes = int(clock.DelaysOf(0.2));
        plots = int(cvi::GraphPlots(recorderWindow, kTraceRGraph).size());
        // Stopped: half a second more every pass.
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = false;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.5) >= 2; });
        stoppedWaits = clock.DelaysOf(0.5);
        cvi::GetCtrlVal(recorderWindow, kTraceRPhase, phase);
        // The recorder's own Instrument menu goes back to the scope.
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.instScope);
        scopeAfter = FenPrinc[kPanelScope];
        recorderAfter = FenPrinc[kPanelRecorder];
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    EXPECT_GT(recorderPanel, 0);
    EXPECT_GT(recorderWindow, 0);
    EXPECT_EQ(height, 410);
    EXPECT_GT(parent, 0) << "the panel lives in the main window";
    EXPECT_GE(passes, 5);
    EXPECT_GE(plots, 1);
    EXPECT_GE(stoppedWaits, 2u);
    EXPECT_EQ(phase, "STOP");
    EXPECT_GT(scopeAfter, 0);
    EXPECT_EQ(recorderAfter, 0);
    const auto commands = sim.Instrument().Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE REC"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE SCOP"), commands.end());
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
