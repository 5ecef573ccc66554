// The scope refresh task against the simulated box: over the network curve port and over
// raw USB, its pacing on the fake clock, its recovery, the frozen display and the stop.
#include "ostrana/curve_frame.h"
#include "ostrana/trace.h"

#include "ostrana_sim.h"
#include "sim_link_fixture.h"
#include "trace_fixture.h"

#include "platform/cvi_threadpool.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace ostrana {
namespace {

namespace fs = std::filesystem;
using ostranasim::COstranaSim;

// I/O time-outs scaled down so silences cost little.
constexpr const char* kTimeoutScale = "timeout-scale = 0.3\n";
constexpr int kWaitSteps = 3000;  // of 10 ms: a bounded wait for the task

// Waits (bounded) until done() holds.
template <class F>
bool WaitFor(F done)
{
    for (int i = 0; i < kWaitSteps && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class ScopeTask : public testing::TraceFixture {
protected:
    void SetUp() override
    {
        TraceFixture::SetUp();
        m_remap = testing::UseRemap("ostrana_trace_", kTimeoutScale);
        link.records.AdresseIPAppareil = address;
        link.records.VersionLogiciel = &version;
        ASSERT_TRUE(sim.Start());
        testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) {
            r[VoieActive[0]] = 1;
            r[VoieActive[2]] = 1;
            r[Decadrage[2]] = 44;
            r[ArretAcquisition] = 0;  // running
        });
        data[ArretAcquisition] = 0;
    }
    void TearDown() override
    {
        if (poolHandle)
            FermerAffichageTrace(0);
        testing::CloseLink(link, sim);
        testing::RemoveRemap(m_remap);
        TraceFixture::TearDown();
    }
    void ConnectNetwork() { testing::ConnectNetwork(link, sim); }
    void ConnectUsb() { testing::ConnectUsb(link, usb, cycles); }
    int Draws() const { return windows.Count("TraceCourbes"); }

    fs::path m_remap;
    char address[kAdresseIPSize] = "127.0.0.1";
    COstranaSim sim;
    ostranasim::CUsbRawDevice usb{sim.Instrument()};
    std::atomic<int> cycles{0};
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

// A sample word of the box's channel ch at point i of its frame-th acquisition on its set-up,
// to 20 bits.
std::int32_t BoxSample(COstranaSim& sim, int ch, int i, unsigned frame)
{
    ConfigScope s;
    sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& b) {
        std::memcpy(s.bytes.data(), b.record.data(), b.record.size());
        return 0;
    });
    ConversionEndianDatabase(s);
    return std::int32_t(ostranasim::SignalSample(s, ch, i, 500, ostranasim::Acquire(s, frame)) & 0xFFFFF);
}

TEST_F(ScopeTask, NetworkCurvesWithoutTheLinkLock)
{
    ConnectNetwork();
    LancerAffichageTrace(0);
    ASSERT_NE(poolHandle.load(), 0);
    EXPECT_STREQ(DataTrace.RequeteCourbe,
                 "GET /courbe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
    ASSERT_TRUE(WaitFor([&] { return Draws() >= 3; }));
    // The curve session never takes DialCom: the passes go on while another holds it.
    TakeDialCom();
    const int held = Draws();
    EXPECT_TRUE(WaitFor([&] { return Draws() >= held + 3; }));
    ReleaseDialCom();
    FermerAffichageTrace(0);
    EXPECT_EQ(poolHandle.load(), 0);
    const int after = Draws();
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        EXPECT_EQ(DataTrace.MasqueVoies, 5u);
        EXPECT_EQ(DataTrace.PosVoie[2], 44);
        // CH1 is one of the box's sines: within two divisions of the centre (and its noise).
        const int noise = int(32768 * ostranasim::kNoiseDivisions) + 1;
        for (int i = 0; i < kPlotPoints; ++i) {
            ASSERT_GE(Pt[0][i], 524288 - 65536 - noise);
            ASSERT_LE(Pt[0][i], 524288 + 65536 + noise);
        }
        bool matched = false;
        for (unsigned f = 0; f < 2000 && !matched; ++f)
            matched = Pt[0][7] == BoxSample(sim, 0, 7, f) && Pt[0][300] == BoxSample(sim, 0, 300, f);
        EXPECT_TRUE(matched) << "CH1 is not the box's sine";
        EXPECT_LT(Pt[2][0], 524288) << "CH3 sits 2 divisions up";
    }
    // Every pass began with its 50 ms wait; nothing draws after the stop.
    EXPECT_GE(clock.DelaysOf(0.05), std::size_t(after));
    EXPECT_EQ(clock.DelaysOf(0.1), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Draws(), after);
}

TEST_F(ScopeTask, UsbPassesTakeTheLockAndPaceBelowFirmware2)
{
    ConnectUsb();
    LancerAffichageTrace(0);
    ASSERT_TRUE(WaitFor([&] { return Draws() >= 3; }));
    EXPECT_EQ(clock.DelaysOf(0.1), 0u);
    // Over the command link the task waits while DialCom is held.
    TakeDialCom();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int held = Draws();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(Draws(), held + 1);
    ReleaseDialCom();
    EXPECT_TRUE(WaitFor([&] { return Draws() >= held + 3; }));
    // Below firmware 2.0 each pass waits 100 ms more (the version changes with the display
    // stopped, as at a connection).
    FermerAffichageTrace(0);
    version = 1.9;
    LancerAffichageTrace(0);
    const std::size_t slow = clock.DelaysOf(0.1);
    const int before = Draws();
    EXPECT_TRUE(WaitFor([&] { return Draws() >= before + 3; }));
    EXPECT_GE(clock.DelaysOf(0.1), slow + 2);
    FermerAffichageTrace(0);
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        EXPECT_EQ(DataTrace.MasqueVoies, 5u);
    }
    const auto commands = sim.Instrument().Commands();
    EXPECT_GE(std::count(commands.begin(), commands.end(), "ZC:CAL:HTTP?"), 6);
}

// A refused frame: the next pass shows "No dialog with the scope!", recovers the link and
// removes the message; once the instrument answers again the display goes on.
class ScopeTaskRecovers : public ScopeTask {
protected:
    void Check(bool network)
    {
        if (network) {
            ConnectNetwork();
            sim.Instrument().ScriptCurve("garbage");
        } else {
            ConnectUsb();
            sim.Instrument().Script("ZC:CAL:HTTP?", "X1");
        }
        const int curveConnections = sim.CurvePort().Connections();
        LancerAffichageTrace(0);
        ASSERT_TRUE(WaitFor([&] { return windows.Count("EffacerMessage") >= 1; }));
        EXPECT_GE(windows.Count("AfficherMessage 32 COMMUNICATION ERROR No dialog with the scope!\n"), 1);
        EXPECT_EQ(Draws(), 0) << "a failed pass leaves the display";
        if (network)  // the box counts the connection when its accept has run
            EXPECT_TRUE(WaitFor([&] { return sim.CurvePort().Connections() > curveConnections; }))
                << "the curve session is reopened";
        else
            EXPECT_GE(cycles, 1) << "the USB device is restarted";
        if (network)
            sim.Instrument().ScriptCurve("");
        else
            sim.Instrument().Script("ZC:CAL:HTTP?", ostranasim::DefiniteBlock(sim.Instrument().CurveFrame()));
        EXPECT_TRUE(WaitFor([&] { return Draws() >= 2; }));
        EXPECT_TRUE(WaitFor([&] { return !windows.MessageShown(); }));
        FermerAffichageTrace(0);
    }
};

TEST_F(ScopeTaskRecovers, OverTheNetwork) { Check(true); }
TEST_F(ScopeTaskRecovers, OverRawUsb) { Check(false); }

TEST_F(ScopeTask, AFrozenNetworkDisplayIsDrawnOnTwoPassesOfAHundred)
{
    ConnectNetwork();
    testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) { r[ArretAcquisition] = 1; });
    data[ArretAcquisition] = 1;
    int passes = 0;
    windows.onCall = [&](const std::string& call) {
        if (call == "AffichageReference" && ++passes == 100)
            TacheTraceActivee = 0;  // the task ends after this pass
    };
    LancerAffichageTrace(0);
    ASSERT_TRUE(WaitFor([&] { return !cvi::CmtThreadPoolBusy(poolHandle); }));
    EXPECT_EQ(passes, 100);
    EXPECT_EQ(Draws(), 2);
    EXPECT_EQ(StopRefresh.load(), 1);
    EXPECT_EQ(windows.Text(kWinTrace, kCtrlPhaseText), "STOP");
    FermerAffichageTrace(0);
    EXPECT_EQ(FrozenPassCounter(), 0) << "kept for the next run";
}

TEST_F(ScopeTask, TheBoxsFramesFollowItsSetUp)
{
    testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) {
        r[VoieActive[1]] = 1;
        r[Decadrage[1]] = -30;
        r[SourceTrigger] = 1;
        r[NiveauTrigger[1]] = 17;
        r[PositionTrigger] = 12500;
        r[ArretAcquisition] = 1;
        r[ModeCurseurs] = 0x10;
        r[VoieReference] = 2;
    });
    std::vector<std::uint8_t> buffer(kFrameBufferSize);
    TrameCourbe f;
    std::string frame = sim.Instrument().CurveFrame();
    std::memcpy(buffer.data(), frame.data(), frame.size());
    ASSERT_EQ(DecodeFrame(FrameKind::Scope, buffer.data(), int(frame.size()), f), FrameStatus::Good);
    EXPECT_EQ(f.ContenuTrame, 3u);
    EXPECT_EQ(f.MasqueTrame, 7u);
    EXPECT_EQ(f.NbBlocsTrame, 3);
    EXPECT_EQ(f.Position(1), -30);
    EXPECT_EQ(f.Position(2), 44);
    EXPECT_EQ(f.Source(), 1);
    EXPECT_EQ(f.Level(), 17);
    EXPECT_EQ(f.Delay(), 12500);
    EXPECT_EQ(f.RunStop(), 1);
    EXPECT_EQ(f.State() & 0x0F, 0);
    EXPECT_EQ(WordAt(buffer.data() + f.measures) >> 16, 2u) << "reference channel 2 first, then the texts";
    // The upper 12 bits carry nothing; CH2's sine (whole periods on the screen) sits 30/22
    // divisions below the centre.
    EXPECT_EQ(WordAt(buffer.data() + f.block[1]) >> 20, 0xABCu);
    double sum = 0;
    for (int i = 0; i < 500; ++i)
        sum += WordAt(buffer.data() + f.block[1] + 4 * i) & 0xFFFFF;
    EXPECT_NEAR(sum / 500, 524288 + 30 * 32768 / 22, 100);
    // FFT samples and the persistence display.
    sim.Instrument().Feed(":ZC:FFT 1\r");
    frame = sim.Instrument().CurveFrame();
    std::memcpy(buffer.data(), frame.data(), frame.size());
    ASSERT_EQ(DecodeFrame(FrameKind::Scope, buffer.data(), int(frame.size()), f), FrameStatus::Good);
    EXPECT_EQ(f.NbPointsTrame, 2500);
    testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) { r[ModeAppareil] = 16; });
    frame = sim.Instrument().CurveFrame();
    std::memcpy(buffer.data(), frame.data(), frame.size());
    ASSERT_EQ(DecodeFrame(FrameKind::Scope, buffer.data(), int(frame.size()), f), FrameStatus::Good);
    EXPECT_EQ(f.ModeTrame, 16);
    ASSERT_GE(f.image, 0);
    EXPECT_NE(buffer[size_t(f.image)], 0) << "a drawn image";
    EXPECT_EQ(f.measures, f.image + 44000);
}

TEST_F(ScopeTask, CurveRepliesInPiecesWithPausesAndSilences)
{
    ConnectNetwork();
    sim.CurvePort().SetShaping({97, 2, 0});
    LancerAffichageTrace(0);
    ASSERT_TRUE(WaitFor([&] { return Draws() >= 3; }));
    EXPECT_EQ(windows.Count("EffacerMessage"), 0) << "pieces and pauses are no failure";
    // A request left without an answer fails its pass; the next one recovers.
    sim.CurvePort().SetShaping({0, 0, 1});
    const int before = Draws();
    ASSERT_TRUE(WaitFor([&] { return windows.Count("AfficherMessage 32 COMMUNICATION ERROR No dialog with the scope!\n") >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return windows.Count("EffacerMessage") >= 1 && Draws() >= before + 2; }));
    FermerAffichageTrace(0);
}

// The stop while the task waits for the user-interface thread (an auto-range change), and
// while the user-interface thread holds DialCom: the stop pumps events, the change is not
// made, and neither side waits for the other.
TEST_F(ScopeTask, StopWhileAnAutoRangeChangeWaitsForTheUserInterface)
{
    int argc = 1;
    char name[] = "scope_task_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ConnectNetwork();
    // CH1 clipped at the bottom of the screen, the phase after the trigger.
    std::string frame = "1,0,0,0,1,1,500,0,0,0,0,0,0,0,0,0,0,0,5,0,";
    for (int i = 0; i < kPlotPoints; ++i)
        frame += std::string{0, 0x0A, 0, 0};
    sim.Instrument().ScriptCurve(frame);
    data[VoieActive[0]] = 1;
    AutoRangeV = 1;
    LancerAffichageTrace(0);
    // First let one change through: ControleScope runs on this thread.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return windows.Count("ControleScope 7 13 1") >= 1;
    }));
    ASSERT_FALSE(windows.ControleScopeThreads().empty());
    EXPECT_EQ(windows.ControleScopeThreads()[0], std::this_thread::get_id());
    // Now the task blocks in its next change until this thread handles events.
    ASSERT_TRUE(WaitFor([&] { return windows.Count("AffichageReference") >= 2; }));
    const int changes = windows.Count("ControleScope 7 13 1");
    TakeDialCom();
    FermerAffichageTrace(0);
    EXPECT_EQ(poolHandle.load(), 0);
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_LE(windows.Count("ControleScope 7 13 1"), changes) << "no change once the stop began";
}

} // namespace
} // namespace ostrana
