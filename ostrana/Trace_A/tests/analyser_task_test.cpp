// The analyser refresh task against the simulated box: frames over the network and raw USB
// reach the table and the bars; texts that end far after the first read and come in pieces;
// hostile frames fail the pass and change nothing; frames of another mode are ignored; a
// failed pass recovers the link (on the network the curve session too).
#include "trace_a_fixture.h"

#include "ostrana_sim.h"
#include "sim_link_fixture.h"

#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ostrana::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeoutScale = "timeout-scale = 0.1\n";
constexpr int kWaitSteps = 3000;  // of 10 ms

template <class F>
bool WaitFor(F done)
{
    for (int i = 0; i < kWaitSteps && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class AnalyserTask : public TraceAFixture {
protected:
    void SetUp() override
    {
        TraceAFixture::SetUp();
        remap = testing::UseRemap("ostrana_trace_a_", kTimeoutScale);
        link.records.AdresseIPAppareil = address;
        link.records.VersionLogiciel = &version;
        ASSERT_TRUE(sim.Start());
        testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) {
            r[VoieActive[0]] = 1;
            r[VoieActive[2]] = 1;
        });
    }
    void TearDown() override
    {
        if (poolHandle)
            FermerAffichageTrace(2);
        testing::CloseLink(link, sim);
        testing::RemoveRemap(remap);
        TraceAFixture::TearDown();
    }
    void ConnectNetwork() { testing::ConnectNetwork(link, sim); }
    void ConnectUsb() { testing::ConnectUsb(link, usb, cycles); }
    void Analyser() { sim.Instrument().Feed(":DEV:MODE ANALYS\r"); }
    std::string Cell(int column, int ch)
    {
        std::string t;
        cvi::GetCtrlVal(PanelTraceA(), kTraceACells[column][ch], t);
        return t;
    }
    int Plots(int ch) { return int(cvi::GraphPlots(PanelTraceA(), kTraceAGraphs[ch]).size()); }
    int Messages() { return windows.Count("AfficherMessage 33 COMMUNICATION ERROR No dialog with the scope!\n"); }

    void ShowsTheBoxFrames(bool network)
    {
        if (network)
            ConnectNetwork();
        else
            ConnectUsb();
        Analyser();
        sim.Instrument().Feed(":DISP:MEAS:HARM 3\r");
        LancerAffichageTrace(2);
        ASSERT_NE(PanelTraceA(), 0);
        ASSERT_TRUE(WaitFor([&] { return Cell(4, 0) == "150.0Hz"; })) << Cell(4, 0);
        std::string caption;
        cvi::GetCtrlVal(PanelTraceA(), kTraceARefCaption, caption);
        EXPECT_EQ(caption, "Ref:Harmonic 3");
        EXPECT_EQ(Cell(0, 2), "2.000V");
        EXPECT_EQ(Cell(0, 1), "-.--");
        EXPECT_TRUE(WaitFor([&] { return Plots(0) == 1 && Plots(2) == 1; }));
        EXPECT_EQ(Plots(1), 0);
        EXPECT_EQ(Messages(), 0);
        // The analyser's pacing: 200 ms at the start of each pass.
        EXPECT_GE(clock.DelaysOf(0.2), 1u);
        FermerAffichageTrace(2);
        EXPECT_EQ(PanelTraceA(), 0);
        EXPECT_EQ(traceRect[2], 500) << "the window's place is kept";
    }
    // One case of a frame that must fail the pass (DefiniteBlock'ed over the command link).
    void FailsThePass(bool network, const std::string& frame)
    {
        const std::string good = AnalyserFrame(1, 1, 8, 0, std::vector<std::string>(24, "ok"));
        const std::string late = AnalyserFrame(1, 1, 8, 0, std::vector<std::string>(24, "late"));
        auto reply = [&](const std::string& f) {
            if (network)
                sim.Instrument().ScriptCurve(f);
            else
                sim.Instrument().Script("ZC:CAL:HTTP?", ostranasim::DefiniteBlock(f));
        };
        reply(good);
        LancerAffichageTrace(2);
        ASSERT_TRUE(WaitFor([&] { return Cell(0, 0) == "ok" && Plots(0) == 1; }));
        const int connections = sim.CurvePort().Connections();
        cycles = 0;
        windows.ClearCalls();
        reply(frame);
        ASSERT_TRUE(WaitFor([&] { return windows.Count("EffacerMessage") >= 1; }));
        EXPECT_GE(Messages(), 1);
        EXPECT_EQ(Cell(0, 0), "ok");
        EXPECT_EQ(Cell(5, 3), "ok");
        panel = PanelTraceA();
        EXPECT_EQ(Bars(0).size(), 8u);
        if (network)  // the box counts the connection when its accept has run
            EXPECT_TRUE(WaitFor([&] { return sim.CurvePort().Connections() > connections; }))
                << "the curve session is reopened";
        else
            EXPECT_GE(cycles, 1) << "the USB device is restarted";
        // The instrument answers again: the display goes on.
        reply(late);
        EXPECT_TRUE(WaitFor([&] { return Cell(0, 0) == "late"; }));
        FermerAffichageTrace(2);
    }

    fs::path remap;
    char address[kAdresseIPSize] = "127.0.0.1";
    ostranasim::COstranaSim sim;
    ostranasim::CUsbRawDevice usb{sim.Instrument()};
    std::atomic<int> cycles{0};
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

TEST_F(AnalyserTask, TheBoxFramesReachTheTableAndTheBarsOverTheNetwork) { ShowsTheBoxFrames(true); }
TEST_F(AnalyserTask, TheBoxFramesReachTheTableAndTheBarsOverRawUsb) { ShowsTheBoxFrames(false); }
// The header's texts end far after the first 170-byte read and come in small pieces with
// pauses: every text is shown whole and the bars start right behind them.
TEST_F(AnalyserTask, NetworkTextsAfterTheFirstReadInPieces)
{
    ConnectNetwork();
    std::vector<std::string> texts;
    for (int t = 0; t < 24; ++t)
        texts.push_back(std::string(13, char('A' + t)) + std::to_string(t % 10));
    sim.Instrument().ScriptCurve(AnalyserFrame(1, 1, 20, 2, texts));
    sim.CurvePort().SetShaping({37, 2, 0});
    LancerAffichageTrace(2);
    ASSERT_TRUE(WaitFor([&] { return Plots(0) == 1; }));
    for (int c = 0; c < 6; ++c)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(Cell(c, ch), texts[std::size_t(4 * c + ch)]) << c << " " << ch;
    panel = PanelTraceA();
    const std::vector<double> bars = Bars(0);
    ASSERT_EQ(bars.size(), 20u);
    EXPECT_EQ(bars[0], 1000.0);
    EXPECT_EQ(bars[19], 1019.0);
    EXPECT_EQ(Messages(), 0);
    FermerAffichageTrace(2);
}

// Frames that must fail the pass: the table and the bars keep what they showed, the next pass
// shows the message and recovers; over the network the curve session is opened again.
TEST_F(AnalyserTask, HostileFramesFailThePassOverTheNetwork)
{
    ConnectNetwork();
    Analyser();
    const struct Case {
        const char* what;
        std::string frame;
    } cases[] = {
        {"501 bars", AnalyserFrame(1, 1, 501, 0, {})},
        {"garbage", std::string(300, '\xff')},
        {"texts missing", "1,2,0,0,1,1,8,0,0,0,0,0,a,b,c,"},
        {"negative count", AnalyserFrame(1, 1, -8, 0, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailsThePass(true, c.frame);
    }
}

TEST_F(AnalyserTask, HostileFramesFailThePassOverRawUsb)
{
    ConnectUsb();
    Analyser();
    const std::string good = AnalyserFrame(1, 1, 8, 0, std::vector<std::string>(24, "ok"));
    const struct Case {
        const char* what;
        std::string frame;
    } cases[] = {
        {"501 bars", AnalyserFrame(1, 1, 501, 0, {})},
        {"short: bars missing", good.substr(0, good.size() - 4) + "xyz"},
        {"bars announced past the frame", AnalyserFrame(1, 3, 8, 0, {}).substr(0, good.size())},
        {"past the 45000-byte buffer", AnalyserFrame(1, 1, 8, 0, {}) + std::string(45000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailsThePass(false, c.frame);
    }
}

// While the box is not in analyser mode its scope frames are read and ignored: no failure,
// nothing shown; once it is, the table fills.
TEST_F(AnalyserTask, FramesOfAnotherModeAreIgnored)
{
    ConnectNetwork();
    LancerAffichageTrace(2);
    const auto requests = [&] {
        const std::string t = sim.CurvePort().Transcript();
        int n = 0;
        for (std::size_t at = t.find("GET /courbe"); at != std::string::npos; at = t.find("GET /courbe", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return requests() >= 4; }));
    EXPECT_EQ(Messages(), 0);
    EXPECT_EQ(Cell(0, 0), "----");
    EXPECT_EQ(Plots(0), 0);
    Analyser();
    EXPECT_TRUE(WaitFor([&] { return Cell(0, 0) == "1.000V"; }));
    FermerAffichageTrace(2);
}

} // namespace
} // namespace ostrana::testing
