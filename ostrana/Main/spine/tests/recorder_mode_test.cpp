// The recorder mode in the program against the simulated box: the scope's Instrument menu
// rebuilds the main window with the recorder panel and window, the live display runs its
// passes, and the recorder's own Instrument menu goes back to the scope.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/dialcom.h"
#include "platform/cvi_graph.h"
#include "ostrana/menu_scope.h"
#include "ostrana/majsoft.h"
#include "ostrana/mesures.h"
#include "ostrana/config_scope.h"
#include "ostrana/calendar.h"
#include "ostrana/affich_defaut.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_files.h"
#include "ostrana/zoom_r.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "ostrana/selection.h"
#include "ostrana/setup_files.h"
#include "platform/cvi_net.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace ostrana;
using namespace spine_test;

namespace {

class RecorderMode : public SpineBoxTest {
protected:
    int Run()
    {
        const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
        return OstranaMain(3, argv);
    }
};

TEST_F(RecorderMode, TheInstrumentMenuRebuildsTheMainWindowForTheRecorder)
{
    int height = 0, recorderPanel = 0, recorderWindow = 0, scopeAfter = -1, recorderAfter = -1;
    int parent = -1, passes = 0, plots = 0;
    int recorderAgain = 0, measures = 0, checkedOpen = 0, checkedClosed = 1, measuresAfter = -1;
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
        // Stopped: half a second more every pass (counted from here: the mode's set-up and
        // run commands wait half a second too).
        const std::size_t waitsBefore = clock.DelaysOf(0.5);
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = false;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.5) >= waitsBefore + 2; });
        stoppedWaits = clock.DelaysOf(0.5) - waitsBefore;
        cvi::GetCtrlVal(recorderWindow, kTraceRPhase, phase);
        // The recorder's own Instrument menu goes back to the scope.
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.instScope);
        scopeAfter = FenPrinc[kPanelScope];
        recorderAfter = FenPrinc[kPanelRecorder];
        // And again to the recorder, whose Measure item opens the measurement panel; its
        // close box takes the item's mark off.
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        recorderAgain = FenPrinc[kPanelRecorder];
        const int bar = RecorderState().CtrlRMenuBar;
        const int item = RecorderState().menus.mesAuto;
        cvi::OperateMenu(bar, item);
        measures = FenPrinc[kPanelMesures];
        cvi::GetMenuBarAttribute(bar, item, cvi::ATTR_CHECKED, checkedOpen);
        if (measures > 0)
            cvi::OperateClosePanel(measures);
        measuresAfter = FenPrinc[kPanelMesures];
        cvi::GetMenuBarAttribute(bar, item, cvi::ATTR_CHECKED, checkedClosed);
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    EXPECT_GT(recorderPanel, 0);
    EXPECT_GT(recorderWindow, 0);
    EXPECT_EQ(height, 450);
    EXPECT_GT(parent, 0) << "the panel lives in the main window";
    EXPECT_GE(passes, 5);
    EXPECT_GE(plots, 1);
    EXPECT_GE(stoppedWaits, 2u);
    EXPECT_EQ(phase, "STOP");
    EXPECT_GT(scopeAfter, 0);
    EXPECT_EQ(recorderAfter, 0);
    EXPECT_GT(recorderAgain, 0);
    EXPECT_GT(measures, 0);
    EXPECT_EQ(checkedOpen, 1);
    EXPECT_EQ(measuresAfter, 0);
    EXPECT_EQ(checkedClosed, 0);
    EXPECT_EQ(data[ModeCurseurs] & 0x10, 0);
    const auto commands = sim.Instrument().Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE REC"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE SCOP"), commands.end());
    EXPECT_EQ(DialCom.load(), 0);
}

// The recorder's capture of a recording in the program: its record is what the recorder
// window showed (CH1's sine once over the recording, not the 1 kHz input sampled over two
// seconds), and its cursor read-outs are in the channel's volts.
TEST_F(RecorderMode, TheCaptureShowsTheRecordingInTheChannelsUnit)
{
    int zoom = 0, crossings = -1;
    std::string y1, y2;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = true;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.2) >= 5 && EnvelopePlot(0) != 0; });
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = false;
            return 0;
        });
        // Cursor measurements on, from the recorder's Measure menu.
        if ((data[ModeCurseurs] & 1) == 0)
            cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesManu);
        cvi::OperateCommit(FenPrinc[kPanelRecorder], kRecCapture);
        zoom = FenPrinc[kPanelZoomR];
        if (zoom > 0) {
            cvi::GetCtrlVal(zoom, kZRGroups[0][2], y1);
            cvi::GetCtrlVal(zoom, kZRGroups[0][3], y2);
            crossings = 0;
            for (int i = 50; i < kSamplesPerTrace; i += 50)
                crossings += (Signal[0][i] > 0x80000) != (Signal[0][i - 50] > 0x80000);
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    ASSERT_GT(zoom, 0);
    EXPECT_GE(crossings, 1);
    EXPECT_LE(crossings, 3) << "CH1's sine once over the record";
    for (const std::string& y : {y1, y2}) {
        ASSERT_GT(y.size(), 6u) << y;
        EXPECT_EQ(y.back(), 'V') << y;
        EXPECT_EQ(y.find("0.00n"), std::string::npos) << y;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// "100 faults capture" with CH1 "Greater than" 19 mV: the box captures while its 0.1 V sine is
// above the level, and the recorder window's fault list fills while the recording runs, each
// fault with the time it came on the clock the program gave the box (the PC's).
TEST_F(RecorderMode, TheFaultListFillsDuringTheRunWithThePcsTimes)
{
    const auto began = std::chrono::steady_clock::now();
    int listed = 0, running = 0;
    std::uint32_t times[4] = {};
    std::string firstRow;
    std::vector<std::string> sent;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        const int panel = FenPrinc[kPanelRecorder];
        const int window = FenPrinc[kPanelTraceR];
        ASSERT_GT(panel, 0);
        ASSERT_GT(window, 0);
        cvi::OperateSetValue(panel, kRecVoie, 1);
        cvi::OperateSetValue(panel, kRecTypeTrig, 2);  // "Greater than"
        cvi::OperateSetValue(panel, kRecNiveau1, 19.0);  // mV at 50 mV/div
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.capture100);
        // The ten-fault item and four faults; the list ends with the ten-fault item. Both are
        // read in one look, as the display's pass may be refilling the list in between.
        WaitFor([&] {
            cvi::GetNumListItems(window, kDefautList, listed);
            firstRow.clear();
            if (listed >= 5)
                cvi::GetLabelFromIndex(window, kDefautList, listed - 2, firstRow);
            return listed >= 5 && !firstRow.empty();
        });
        running = sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) { return r.running.value_or(false); }) &&
                  data[ArretAcquisition] == 0;
        for (int i = 0; i < 4; ++i)
            times[i] = Defaut.HeureDefaut[i];
        sent = sim.Instrument().Commands();
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":TRIG:SEQ7:LEV1 0.019000"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":TRIG:SEQ7:SLOP1 POS"), sent.end());
    ASSERT_GE(listed, 5) << "faults listed while the box records";
    EXPECT_EQ(running, 1) << "still recording";
    // The clock the program set at connection, and the seconds gone since.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(sim.Instrument().Date().c_str(), "%d,%d,%d", &y, &mo, &d), 3);
    ASSERT_EQ(std::sscanf(sim.Instrument().Time().c_str(), "%d,%d,%d", &h, &mi, &s), 3);
    std::uint32_t set = 0;
    ConversionDate01011970(set, y, mo, d, h, mi, s);
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
    for (std::uint32_t t : times) {
        EXPECT_GE(t, set);
        EXPECT_LE(t, set + std::uint32_t(gone) + 2) << "a fault's time is when it came, not ahead of the clock";
    }
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", mo, d, y);
    EXPECT_NE(firstRow.find(date), std::string::npos) << firstRow;
}

// Settings saved in recorder mode: "-auto" connects the last instrument and the program opens
// the recorder panel and window first, the scope panel never built, its menus and the
// measurement panel at hand all the same.
class RecorderStart : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(udp.Start());
        RemapToBox(sim);
        WriteFile(dir / "config" / "Ostrana" / "ostrana.ini",
                  "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=" + std::to_string(udp.Port()) +
                      "\nPingAnswers=127.0.0.1\n");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBox\r\n\r\n\r\n");
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        InstallerSelection();
        // The panel model's reset dropped the measurement panel's registration of an earlier
        // test of this program; a program registers it once.
        InstallMesures();
        // The instrument's settings, saved in recorder mode.
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "DQV105x4");
        std::strcpy(ostrana::Setup.NumeroSerie, "12345");
        const std::uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
        ostrana::Setup.VersionLogiciel = 2.07;
        InitDatabase();
        data[ModeAppareil] = 1;
        SauverSetupAveugle(DataPath("Box.ini"));
        ostrana::Setup = {};
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        cvi::SetHostAddressProvider(nullptr);
        SpineTest::TearDown();
    }
    ostranasim::COstranaSim sim{[] {
        ostranasim::InstrumentSettings s;
        s.model = "DQV105x4";
        s.serial = "12345";
        return s;
    }()};
    ostranasim::CDiscoveryResponder udp{sim.Instrument()};
    std::string oldConfig;
    bool hadConfig = false;
};

TEST_F(RecorderStart, SettingsSavedInRecorderModeOpenTheRecorderFirst)
{
    int recorderPanel = 0, recorderWindow = 0, scopePanel = -1, measures = 0, upgrade = 0;
    std::size_t passes = 0;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done || FenPrinc[kPanelRecorder] <= 0 || !TacheTraceActivee)
            return;
        done = true;
        recorderPanel = FenPrinc[kPanelRecorder];
        recorderWindow = FenPrinc[kPanelTraceR];
        scopePanel = FenPrinc[kPanelScope];
        WaitFor([&] { return clock.DelaysOf(0.2) + clock.DelaysOf(0.5) >= 2; });
        passes = clock.DelaysOf(0.2) + clock.DelaysOf(0.5);
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesAuto);
        measures = FenPrinc[kPanelMesures];
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.miseAJour);
        upgrade = FenPrinc[kPanelMAJ];
        if (upgrade > 0) {
            cvi::RemovePopup(0);
            cvi::DiscardPanel(upgrade);
            FenPrinc[kPanelMAJ] = 0;
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    const char* argv[] = {"ostrana", "-auto"};
    OstranaMain(2, argv);
    cvi::SetEventPump(nullptr);
    EXPECT_GT(recorderPanel, 0);
    EXPECT_GT(recorderWindow, 0);
    EXPECT_EQ(scopePanel, 0);
    EXPECT_GE(passes, 2u);
    EXPECT_GT(measures, 0);
    EXPECT_GT(upgrade, 0) << "the scope menus' firmware upgrade reached from the recorder's Tools menu";
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
