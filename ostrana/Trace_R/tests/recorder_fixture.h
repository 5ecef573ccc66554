// The recorder display's environment for tests: the trace fixture's link and recording
// windows, the recorder window chained in front of them on a panel table of its own, the
// hooks of the recorder's neighbours counted, and the simulated box in recorder mode.
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"

#include "ostrana_sim.h"
#include "sim_link_fixture.h"
#include "trace_fixture.h"

#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace ostrana::testing {

namespace fs = std::filesystem;

// Multiplied by the 10 ms sleep in WaitUntil, this gives a condition at least 30 s before the wait
// gives up.
inline constexpr int kRecorderWaitSteps = 3000;  // of 10 ms

// Polls until done() holds or the steps run out. A condition already true costs no sleep.
template <class F>
bool WaitUntil(F done)
{
    for (int i = 0; i < kRecorderWaitSteps && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more after the loop, so a condition that comes true during the last sleep still
    // counts. After a success done() therefore runs a second time: it must be repeatable and must
    // not consume what it tests.
    return done();
}

// Big-endian words.
inline std::string Word(std::uint32_t w)
{
    // Each cast keeps the low eight bits, so 0x01020304 gives the bytes 01 02 03 04. The braces
    // build the string from a list of characters, so zero bytes are kept and the length is 4 for
    // any value.
    return std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
}
inline std::string Words(int n, std::uint32_t w)
{
    // The same word n times, 4 * n bytes in all; n of zero gives an empty string.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += Word(w);
    return s;
}

// A recorder header: content, blocks, mask, words a block, fault count, positions, run/stop.
inline std::string RecHeader(unsigned content, int blocks, unsigned mask, int points, int count,
                             const int (&pos)[4], int runStop)
{
    char h[200];
    // Content and mask are written in hexadecimal, the other arguments in decimal: a mask of 10
    // goes out as "a". The argument order must match the format, with blocks before mask. The text
    // ends with a comma after runStop.
    std::snprintf(h, sizeof h, "%x,1,0,0,%d,%x,%d,%d,0,0,0,0,%d,%d,%d,%d,%d,", content, blocks, mask, points, count,
                  pos[0], pos[1], pos[2], pos[3], runStop);
    return h;
}

class RecorderFixture : public TraceFixture {
protected:
    void SetUp() override
    {
        TraceFixture::SetUp();
        cvi::ResetModel();
        const std::int32_t place[4] = {40, 10, 390, 443};
        std::copy(place, place + 4, traceRect);
        for (int& f : fen)
            f = 0;
        ResetTraceRParts();
        TraceRParts& p = GetTraceRParts();
        // These hooks only count their calls, so a test sees that the display called a neighbour
        // without running the neighbour's code. They capture this and must be gone before the
        // fixture is.
        p.AfficheRepereR = [this] { ++repere; };
        p.ValeurCurseursR = [this] { ++valeurs; };
        p.AffichageCurseursR = [this] { ++affichage; };
        p.MAJListeDefaut = [this](int) { ++liste; };
        TraceREnvironment env;
        env.FenPrinc = fen;
        env.InfosVoies = &infos;
        env.Appareil2Voies = &two;
        SetTraceREnvironment(env);
        // Starts from the environment the base fixture installed and replaces two members, so its
        // other settings stay in force.
        TraceEnvironment t = GetTraceEnvironment();
        t.windows = &recorder;
        t.TacheRefreshTraceR = [] { return TacheRefreshTraceR(); };
        SetTraceEnvironment(t);
        RegisterPanelTraceR();
        data[ModeAppareil] = 1;
        ResetDefauts();
        Recorder_Default_Capture = 0;
        ZoomDefaut = 0;
        DemarrageAppli = 0;
        g_mesuresVues = 0;
        // The timings and the PC clock are globals: they are saved here and put back in TearDown
        // so that the next test finds them unchanged.
        savedTiming = g_recorderTiming;
        g_recorderTiming.recoverCommand = 0.01;
        g_recorderTiming.recoverNetwork = 0.01;
        g_recorderTiming.dialPoll = 0.002;
        savedClock = g_horlogePC;
        g_horlogePC = [this] { return pcClock.load(); };
    }
    void TearDown() override
    {
        // The display is closed first, while the hooks, timings and windows it was opened with are
        // still in place.
        if (poolHandle)
            FermerAffichageTrace(1);
        g_recorderTiming = savedTiming;
        g_horlogePC = savedClock;
        ResetTraceRParts();
        SetTraceREnvironment({});
        TraceFixture::TearDown();
        cvi::ResetModel();
    }
    // The window opened as the display opens it, with TacheTraceActivee set as it is then.
    int OpenWindow()
    {
        TacheTraceActivee = 1;
        CreatePanelTraceR();
        return fen[kPanelTraceR];
    }
    // Decodes a recorder frame into the task state (the pass's exchange).
    void Load(RecorderPassState& t, const std::string& frame)
    {
        // The size is checked before the copy into the fixed buffer. A failed assertion leaves
        // only Load, not the calling test.
        ASSERT_LE(frame.size(), sizeof t.buffer);
        std::memcpy(t.buffer, frame.data(), frame.size());
        ASSERT_EQ(DecodeFrame(FrameKind::Recorder, t.buffer, int(frame.size()), t.frame), FrameStatus::Good);
    }

    int fen[50] = {};
    std::int32_t infos = 0;
    int two = 0;
    // Wraps the base fixture's windows, which exist by then because base members are constructed
    // first.
    RecorderWindows recorder{windows};
    std::atomic<int> repere{0}, valeurs{0}, affichage{0}, liste{0};
    std::atomic<std::uint32_t> pcClock{0};
    // Declared before useClock, which refers to it, and so destroyed after it.
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
    RecorderTaskTiming savedTiming;
    std::function<std::uint32_t()> savedClock;
};

// The same against the simulated box in recorder mode, over the network.
class RecorderSimFixture : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        m_remap = testing::UseRemap("ostrana_trace_r_", "timeout-scale = 0.05\n");
        link.records.AdresseIPAppareil = address;
        link.records.VersionLogiciel = &version;
        // The process id keeps test processes running at the same time out of each other's folder;
        // the remove that follows clears leftovers under a reused id.
        folder = fs::temp_directory_path() / ("ostrana_rec_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(sim.Start());
        sim.Instrument().Feed(":DEV:MODE REC\r");
        testing::EditBoxSetup(sim.Instrument(), [](ConfigScope& r) {
            r[VoieActive[0]] = 1;
            r[VoieActive[2]] = 1;
            r[Decadrage[2]] = 44;
            r[ModeAppareil] = 1;
        });
        // Drops the commands recorded during preparation, so Count sees only what comes later.
        sim.Instrument().ClearTranscript();
    }
    void TearDown() override
    {
        // Closed before the link and the simulated box go away. The base TearDown makes the same
        // check again.
        if (poolHandle)
            FermerAffichageTrace(1);
        testing::CloseLink(link, sim);
        testing::RemoveRemap(m_remap);
        fs::remove_all(folder);
        TraceFiles() = TraceFileContext{};
        RecorderFixture::TearDown();
    }
    void ConnectNetwork()
    {
        testing::ConnectNetwork(link, sim);
        // Copied after connecting, since the session belongs to the link just opened.
        TraceFiles().session = link.session;
        TraceFiles().RepRecorder = folder.string();
        TraceFiles().RepTrace = folder.string();
        sim.Instrument().ClearTranscript();
    }
    void ConnectUsb()
    {
        testing::ConnectUsb(link, usb, cycles);
        sim.Instrument().ClearTranscript();
    }
    template <class F>
    void Recorder(F f)
    {
        // The callback has to return a value; the 0 is ignored.
        sim.Instrument().WithRecorder([&](ostranasim::RecorderState& r) {
            f(r);
            return 0;
        });
    }
    int Count(const std::string& command)
    {
        const auto c = sim.Instrument().Commands();
        // Counts commands equal to the whole text; a command that merely contains it does not
        // count.
        return int(std::count(c.begin(), c.end(), command));
    }

    fs::path m_remap, folder;
    char address[kAdresseIPSize] = "127.0.0.1";
    ostranasim::COstranaSim sim;
    // Built on the instrument inside sim, so sim must stay declared above it.
    ostranasim::CUsbRawDevice usb{sim.Instrument()};
    std::atomic<int> cycles{0};
};

} // namespace ostrana::testing
