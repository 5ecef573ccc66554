// The recorder zoom window in the program: the recorder panel's CAPTURE... reads the box and
// opens the window; the shut-down closes it and keeps its place in Setup. Where both modes'
// capture information panels open.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "ostrana_sim.h"

#include <ostream>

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

// A capture's information panel opens inside the screen, its title bar included, and never
// over the zoom window it belongs to; where the screen has room, over neither the main window
// nor the live trace window either. On the first run (the set-up's default places). The
// export panel its button shows opens inside the screen too.
struct InfoPlaceCase {
    bool recorder;
    int screenHeight, screenWidth;
    bool room;  // the screen has room beside the main window
};

std::ostream& operator<<(std::ostream& out, const InfoPlaceCase& c)
{
    return out << (c.recorder ? "recorder" : "scope") << " on " << c.screenWidth << "x" << c.screenHeight;
}

class CaptureInfoPlaces : public SpineTest, public ::testing::WithParamInterface<InfoPlaceCase> {};

TEST_P(CaptureInfoPlaces, TheInformationPanelOpensOnTheScreenBesideItsZoomWindow)
{
    const InfoPlaceCase c = GetParam();
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    cvi::SetMonitorSize(c.screenHeight, c.screenWidth);
    // A window with a frame of the desktop's: its title bar above it, a thin border.
    struct Frame {
        int top = 0, left = 0, height = 0, width = 0;
    };
    auto frame = [](int panel) {
        Frame f;
        cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, f.top);
        cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, f.left);
        cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, f.height);
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, f.width);
        constexpr int kTitle = 24, kBorder = 1;
        return Frame{f.top - kTitle, f.left - kBorder, f.height + kTitle + kBorder, f.width + 2 * kBorder};
    };
    auto apart = [](const Frame& a, const Frame& b) {
        return a.top + a.height <= b.top || b.top + b.height <= a.top || a.left + a.width <= b.left ||
               b.left + b.width <= a.left;
    };
    Frame info, zoom, main, trace, excel;
    bool opened = false, traceShown = false, exported = false;
    cvi::SetEventPump([&] {
        if (c.recorder) {
            data[ModeAppareil] = 1;
            MajPanel(0, 1);
            cvi::OperateCommit(FenPrinc[kPanelRecorder], kRecCapture);
        } else {
            cvi::OperateCommit(FenPrinc[kPanelScope], kCtrlCapture);
        }
        const int i = FenPrinc[c.recorder ? kPanelZoomInfoR : kWinZoomInfoS];
        const int z = FenPrinc[c.recorder ? kPanelZoomR : kWinZoomS];
        const int t = FenPrinc[c.recorder ? kWinTraceR : kWinTrace];
        opened = i > 0 && z > 0;
        if (opened) {
            info = frame(i), zoom = frame(z), main = frame(FenPrinc[kPanelMain]);
            traceShown = t > 0;
            if (traceShown)
                trace = frame(t);
            cvi::OperateCommit(i, kZiExport);
            exported = FenPrinc[kPanelExcel] > 0;
            if (exported)
                excel = frame(FenPrinc[kPanelExcel]);
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_TRUE(opened);
    EXPECT_GE(info.top, 0);
    EXPECT_GE(info.left, 0);
    EXPECT_LE(info.top + info.height, c.screenHeight);
    EXPECT_LE(info.left + info.width, c.screenWidth);
    EXPECT_TRUE(apart(info, zoom)) << "the information panel at " << info.top << "," << info.left << " "
                                   << info.height << "x" << info.width << ", the zoom window at " << zoom.top
                                   << "," << zoom.left << " " << zoom.height << "x" << zoom.width;
    ASSERT_TRUE(exported);
    EXPECT_GE(excel.top, 0);
    EXPECT_GE(excel.left, 0);
    EXPECT_LE(excel.top + excel.height, c.screenHeight);
    EXPECT_LE(excel.left + excel.width, c.screenWidth);
    if (c.room) {
        EXPECT_TRUE(apart(info, main)) << "over the main window, at " << info.top << "," << info.left;
        EXPECT_TRUE(traceShown);
        EXPECT_TRUE(apart(info, trace)) << "over the trace window at " << trace.top << "," << trace.left << ", at "
                                        << info.top << "," << info.left;
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndScreens, CaptureInfoPlaces,
                         ::testing::Values(InfoPlaceCase{false, 1000, 1600, true}, InfoPlaceCase{true, 1000, 1600, true},
                                           InfoPlaceCase{false, 1080, 1920, true}, InfoPlaceCase{false, 768, 1024, false},
                                           InfoPlaceCase{true, 768, 1024, false}));

} // namespace
