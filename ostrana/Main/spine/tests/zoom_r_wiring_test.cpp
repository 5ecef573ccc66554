// The recorder zoom window in the program: the recorder panel's CAPTURE... reads the box and
// opens the window; the shut-down closes it and keeps its place in Setup.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/trace_files.h"
#include "ostrana/zoom_r.h"
#include "ostrana_sim.h"

#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

using ZoomRecorderWiring = SpineTest;

TEST_F(ZoomRecorderWiring, CaptureOnTheRecorderPanelOpensTheWindowAndTheShutDownClosesIt)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    int zoom = 0, info = 0, after = -1, top = 0;
    std::string title;
    bool read = false;
    cvi::SetEventPump([&] {
        data[ModeAppareil] = 1;
        MajPanel(0, 1);
        const int rec = FenPrinc[kPanelRecorder];
        for (int k = 0; k < 4; ++k)
            Signal[k][0] = 7;
        sim.Instrument().ClearTranscript();
        cvi::OperateCommit(rec, kRecCapture);
        zoom = FenPrinc[kPanelZoomR];
        info = FenPrinc[kPanelZoomInfoR];
        read = Signal[0][0] != 7;
        if (zoom > 0) {
            cvi::GetPanelAttribute(zoom, cvi::ATTR_TITLE, title);
            cvi::SetPanelPos(zoom, 123, 45);
        }
        ToutFermer(0);
        after = FenPrinc[kPanelZoomR];
        top = ostrana::Setup.Fenetres[4].top;
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EXPECT_GT(zoom, 0);
    EXPECT_GT(info, 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(title.rfind("- ", 0), 0u);
    EXPECT_NE(title.find("Capture: Recorder Trace"), std::string::npos);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(top, 123);
    const std::string sent = sim.Instrument().Transcript();
    EXPECT_NE(sent.find("TRAC? INT1\r"), std::string::npos);
}

} // namespace
