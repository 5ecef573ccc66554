// Start-up, mode switching and shut-down on the panel model, against the simulated box.
#include "spine_fixture.h"

#include "ostrana/commandes.h"
#include "ostrana/controle_analyser.h"
#include "ostrana/menu_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/trace.h"
#include "ostrana/trace_a.h"
#include "ostrana/trace_fft.h"
#include "ostrana/trace_window.h"
#include "ostrana/trace_files.h"
#include "closed_port.h"
#include "ostrana_sim.h"

#include <utime.h>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace ostrana;
using namespace spine_test;

namespace {

// Runs the whole program through Run(). Each hook of the appliance selection panel is replaced by
// one that writes its name to calls or returns a fixed list, so a test can compare the exact order
// of what the command line set off. The "-ip" tests do not go through these hooks and talk to a
// simulated box or a closed port instead.
class Startup : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
        Parts().AffichePanelCom = [this] { calls.push_back("AffichePanelCom"); };
        // The order matters: "Bench20" stands before "Bench2", so a search by prefix for "Bench2"
        // stops at index 0 although an exact name follows at index 1.
        Parts().ListeAppareils = [] { return std::vector<std::string>{"Bench20", "Bench2", "Other"}; };
        Parts().SelectionneAppareil = [this](int i) { calls.push_back("Selectionne " + std::to_string(i)); };
        Parts().ConnecterAppareil = [this] { calls.push_back("Connecter"); };
    }
    // The box reads what was sent on a thread of its own: the last commands may still be
    // on their way when the program's loop ends. The commands once `last` is in.
    static std::vector<std::string> CommandsOnceIn(ostranasim::COstranaSim& sim, const std::string& last)
    {
        WaitFor([&] {
            const std::vector<std::string> c = sim.Instrument().Commands();
            return std::find(c.begin(), c.end(), last) != c.end();
        });
        return sim.Instrument().Commands();
    }
    std::vector<std::string> calls;
};

// The options and the ".ini" ending match in either case, while the appliance name keeps its case.
// "Bench2.ini" is cut to "Bench2", which is a prefix of "Bench20", so index 0 is selected and then
// connected. Without the ending, or with a name that matches nothing, the run stays at the
// selection panel.
TEST_F(Startup, TheCommandLineChoosesTheStart)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> calls;
    } cases[] = {
        {{}, {"AffichePanelCom"}},
        {{"-ip"}, {"AffichePanelCom"}},  // no address: the selection panel
        {{"-auto"}, {"AffichePanelCom", "Connecter"}},
        {{"-AUTO"}, {"AffichePanelCom", "Connecter"}},
        {{"-conf", "Bench2.ini"}, {"AffichePanelCom", "Selectionne 0", "Connecter"}},  // the first prefix match
        {{"-CONF", "Other.INI"}, {"AffichePanelCom", "Selectionne 2", "Connecter"}},
        {{"-conf", "Bench2"}, {"AffichePanelCom"}},
        {{"-conf", "bench2.ini"}, {"AffichePanelCom"}},  // names compare with their case
        {{"-conf", "Nothing.ini"}, {"AffichePanelCom"}},
        {{"-conf"}, {"AffichePanelCom"}},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so the list is emptied for each run. The messages are left
        // to add up, and the check after the loop shows that no row, not even an unknown name, put
        // up a message.
        calls.clear();
        EXPECT_EQ(Run(c.args), 0);
        EXPECT_EQ(calls, c.calls) << (c.args.empty() ? "" : c.args[0]);
    }
    EXPECT_TRUE(messages.empty());
}

// The four addresses each break another rule: a part above 255, too few parts, letters, and a
// negative part. Each ends the run with 1 before the main window exists and with OptionIP still 0,
// and the start panel is the one thing the user has seen.
TEST_F(Startup, AMalformedAddressEndsSilentlyAfterTheStartPanel)
{
    for (const char* address : {"192.168.0.256", "10.0.0", "a.b.c.d", "1.2.3.-1"}) {
        // The model and the handle table are cleared together. Handles left over from the previous
        // address would let the check for a start panel pass without a new one having been made.
        cvi::ResetModel();
        std::memset(FenPrinc, 0, sizeof FenPrinc);
        EXPECT_EQ(Run({"-ip", address}), 1) << address;
        EXPECT_GT(FenPrinc[kPanelStart], 0);
        EXPECT_EQ(cvi::Popups(), std::vector<int>{FenPrinc[kPanelStart]});
        EXPECT_EQ(FenPrinc[kPanelMain], 0);
        EXPECT_EQ(OptionIP, 0);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(Startup, IpAgainstTheSimulatorConnectsShowsTheMainWindowAndClosesDown)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Script(":SYST:COMM:SOCK:ADDR?", "127.0.0.1\n\r");
    sim.Instrument().Script(":SYST:COMM:SOCK:MASK?", "255.0.0.0\n\r");
    sim.Instrument().Script(":SYST:COMM:SOCK:GATE?", "127.0.0.254\n\r");
    sim.Instrument().Script(":ZC:CAL:MAC?", "00-0a-0b-0c-0d-0e\n\r");
    RemapToBox(sim);
    // The program file is dated 27 February 2014.
    const fs::path program = dir / "Ostrana";
    WriteFile(program, "");
    std::tm day{};
    day.tm_year = 2014 - 1900, day.tm_mon = 1, day.tm_mday = 27, day.tm_hour = 12, day.tm_isdst = -1;
    utimbuf times{std::mktime(&day), std::mktime(&day)};
    ASSERT_EQ(utime(program.c_str(), &times), 0);
    Parts().ProgramFile = [program] { return program.string(); };
    // A saved main window place of an earlier direct start is not used: "-ip" starts on
    // the defaults.
    std::string version, date, title;
    int dateVisible = 0, mainVisible = 0, top = 0, left = 0, turns = 0;
    std::vector<int> popupsWhenShown{-1};
    int scopeWidth = 0, mainWidth = -1, mainHeight = 0;
    int mainPanel = 0, scopePanel = 0, scopeParent = -1, timeBases = 0, triggerPanel = 0;
    bool stateBound = false;
    std::string timeBaseText;
    int timeBaseIndex = -1;
    ViSession fileSession = 0;
    std::string fileFolder;
    cvi::SetEventPump([&] {
        if (++turns > 1)
            return;
        int start = FenPrinc[kPanelStart];
        cvi::GetCtrlVal(start, kStartVersion, version);
        cvi::GetCtrlAttribute(start, kStartDate, cvi::ATTR_LABEL_TEXT, date);
        cvi::GetCtrlAttribute(start, kStartDate, cvi::ATTR_VISIBLE, dateVisible);
        int main = FenPrinc[kPanelMain];
        cvi::GetPanelAttribute(main, cvi::ATTR_VISIBLE, mainVisible);
        cvi::GetPanelAttribute(main, cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(main, cvi::ATTR_LEFT, left);
        popupsWhenShown = cvi::Popups();
        fileSession = TraceFiles().session;
        fileFolder = TraceFiles().RepTrace;
        // Mode 0 shows the scope control panel inside the main window, on the program's
        // link and panel table; its advanced-trigger button opens the trigger panel.
        scopePanel = FenPrinc[kPanelScope];
        mainPanel = main;
        cvi::GetPanelAttribute(scopePanel, cvi::ATTR_PARENT, scopeParent);
        cvi::GetNumListItems(scopePanel, kCtrlBaseTemps, timeBases);
        cvi::GetPanelAttribute(scopePanel, cvi::ATTR_WIDTH, scopeWidth);
        cvi::GetPanelAttribute(main, cvi::ATTR_WIDTH, mainWidth);
        cvi::GetPanelAttribute(main, cvi::ATTR_HEIGHT, mainHeight);
        stateBound = ScopeState().FenPrinc == FenPrinc && ScopeState().session == Link.session;
        // The scope window's s/div read-out comes from the scope panel's scale table.
        if (const int window = FenPrinc[kWinTrace])
            cvi::GetCtrlVal(window, kTraceTimeBase, timeBaseText);
        timeBaseIndex = data[BaseDeTemps];
        cvi::CallCtrlCallback(scopePanel, kCtrlTrigAvance, cvi::EVENT_COMMIT, 0);
        triggerPanel = FenPrinc[kPanelTrigger];
        WaitFor([&] { return sim.Instrument().Transcript().find(":SWE:OFFS:TIME") != std::string::npos; });
        sim.Instrument().ClearTranscript();
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-IP", "127.0.0.1"}), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(version, "Ostrana v2.07");
    EXPECT_EQ(date, "27 FEB 2014");
    EXPECT_EQ(dateVisible, 1);
    EXPECT_EQ(mainVisible, 1);
    EXPECT_EQ(top, 30);
    EXPECT_EQ(left, 5);
    EXPECT_TRUE(popupsWhenShown.empty());  // the start panel is gone
    EXPECT_EQ(OptionIP, 1);
    // Named by the file this road keeps it in, not by the instrument last used ("Bench").
    EXPECT_STREQ(NomDuScope, "OX7104 DQV");
    EXPECT_STREQ(ostrana::Setup.AdresseMAC, "00-0A-0B-0C-0D-0E");
    EXPECT_STREQ(data[MasqueSousReseau], "255.0.0.0");
    EXPECT_STREQ(data[Passerelle], "127.0.0.254");
    EXPECT_STREQ(data[AdresseIPAppareil], "127.0.0.1");
    // The file operations use the open session and the folders of Setup.
    EXPECT_NE(fileSession, 0u);
    EXPECT_EQ(fileFolder, dir.string());
    EXPECT_GT(scopePanel, 0);
    EXPECT_EQ(scopeParent, mainPanel);
    EXPECT_EQ(timeBases, kTbaseIndexCount);  // 200 s down to 1 ns
    EXPECT_GT(scopeWidth, 0);
    EXPECT_EQ(mainWidth, scopeWidth);  // the whole panel shows
    EXPECT_EQ(mainHeight, kMainHeightWithoutFft);
    EXPECT_TRUE(stateBound);
    EXPECT_GT(triggerPanel, 0);
    EXPECT_EQ(timeBaseText, TexteBaseDeTemps(timeBaseIndex));
    EXPECT_NE(timeBaseText.find("s/div"), std::string::npos) << timeBaseText;

    // Shut-down: the reset and the release, then both files in the data folder.
    ASSERT_TRUE(WaitFor([&] { return sim.Instrument().Transcript().size() >= 15; }));
    EXPECT_EQ(sim.Instrument().Transcript(), "*RST\rZC:USED 0\r");
    EXPECT_EQ(std::string(FichierConfigCourant), (dir / "DQV.ini").string());
    EXPECT_EQ(fs::file_size(dir / "DQV.ini"), kIniFileSize);
    EXPECT_TRUE(fs::exists(dir / "DQV.ini.CFG"));
    EXPECT_EQ(ReadFile(dir / "setup.7up").substr(0, 3), "1\r\n");
    EXPECT_EQ(FenPrinc[kPanelMain], 0);
    EXPECT_EQ(FenPrinc[kPanelScope], 0);
    EXPECT_FALSE(cvi::PanelExists(FenPrinc[kPanelStart]));
    EXPECT_EQ(rSession, 0u);
    EXPECT_FALSE(sim.Instrument().Used());
}

// Checks the order of the opening from the box's side: the four address queries, the set-up block,
// the self-test, then the first command of the scope panel.
TEST_F(Startup, IpTheOpeningSequenceThenTheAddressesTheSetUpAndTheSelfTest)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Script(":SYST:AUTOTEST?", "3FFA\n\r");
    RemapToBox(sim);
    // The loop is left without ToutFermer, so the shut-down commands do not get into the list. The
    // test copies the commands and messages first and closes the program itself afterwards.
    cvi::SetEventPump([] { cvi::QuitUserInterface(0); });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const std::vector<std::string> commands = CommandsOnceIn(sim, ":ZC:FFT 0");
    const std::vector<std::string> shown = messages;
    ToutFermer(0);
    std::vector<std::string> tail;
    bool after = false;
    for (const std::string& c : commands) {
        after = after || c == ":ZC:CAL:MAC?";
        // The set-up goes out as a binary block, and its bytes can look like commands of their
        // own. The block's head, pieces with a zero byte and pieces of 40 characters or more are
        // dropped, so that the short text commands stay next to each other in their order.
        if (after && c.rfind("SYST:SET", 0) != 0 && c.find('\0') == std::string::npos && c.size() < 40)
            tail.push_back(c);
    }
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 4),
              (std::vector<std::string>{":ZC:CAL:MAC?", ":SYST:COMM:SOCK:GATE?", ":SYST:COMM:SOCK:MASK?",
                                        ":SYST:COMM:SOCK:ADDR?"}));
    EXPECT_NE(sim.Instrument().Transcript().find("SYST:SET #41640"), std::string::npos);
    // The self-test ends the opening; the scope panel then builds in the main window and
    // sends its FFT state first.
    const auto panel = std::find(tail.begin(), tail.end(), ":ZC:FFT 0");
    ASSERT_NE(panel, tail.end());
    // Stepping back by one is within the list: collecting starts at the MAC query, which is kept,
    // so the first entry is that query and the FFT command can't be at the front.
    EXPECT_EQ(*(panel - 1), ":SYST:AUTOTEST?");
    // Tests 0 and 2 failed.
    ASSERT_EQ(shown.size(), 1u);
    // A clear bit in the answer stands for a failed test. 3FFA ends in binary 1010, with bits 0
    // and 2 clear, and the message shows these two as a mask: 1 + 4 = 0x5.
    EXPECT_EQ(shown[0], "Autotest error!|Error n\xC2\xB0 0x5");
}

// Turns the FFT control on and off as a user would and takes a copy after each step. Closing the
// window sets its handle back to 0, so the open state can't be checked after the run. The close
// result starts at -1, so that its 0 must come from the pump.
TEST_F(Startup, IpTheScopePanelsFftSwitchOpensTheLiveFftWindow)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    int fftPanel = 0, fftFlag = 0, spectrumPlot = 0, fftAfterClose = -1;
    bool commandsSeeIt = false;
    cvi::SetEventPump([&] {
        const int scope = FenPrinc[kPanelScope];
        cvi::OperateSetValue(scope, kCtrlFFT, 1);
        fftPanel = FenPrinc[kWinTraceFFT];
        fftFlag = AfficheTraceFFT;
        // The addresses are compared, not the values: the commands must look at the program's own
        // flag, or they would miss a later change of it.
        commandsSeeIt = CommandState().AfficheTraceFFT == &AfficheTraceFFT;
        // The live display draws the channel's spectrum into the window.
        WaitFor([] { return IdentPlotFFT[0] != 0; });
        spectrumPlot = IdentPlotFFT[0];
        cvi::OperateSetValue(scope, kCtrlFFT, 0);
        fftAfterClose = FenPrinc[kWinTraceFFT];
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EXPECT_GT(fftPanel, 0);
    EXPECT_EQ(fftFlag, 1);
    EXPECT_TRUE(commandsSeeIt);
    EXPECT_NE(spectrumPlot, 0);
    EXPECT_EQ(fftAfterClose, 0);
    const std::vector<std::string> commands = CommandsOnceIn(sim, ":ZC:FFT 0");
    const auto on = std::find(commands.begin(), commands.end(), ":ZC:FFT 1");
    ASSERT_NE(on, commands.end());
    // The search starts at the command that turned the FFT on. The scope panel already sends
    // ":ZC:FFT 0" while it is built, so a search from the front would find that one and prove
    // nothing about the switch-off.
    EXPECT_NE(std::find(on, commands.end(), ":ZC:FFT 0"), commands.end());
}

// Analyser mode in the program: Instrument > Analyser rebuilds the main window (280 high)
// with panel 5 and the analyser window after the 2 s wait, the live display fills its table from the box, and the
// panel's Instrument menu goes back to the scope.
TEST_F(Startup, IpTheAnalyserModeShowsItsPanelAndWindowAndGoesBackToTheScope)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    // The box gives its loopback address: every session stays on it.
    sim.Instrument().Script(":SYST:COMM:SOCK:ADDR?", "127.0.0.1\n\r");
    RemapToBox(sim);
    // The scope menus as the program registers them once (the model was reset since).
    InstallMenuScope();
    int analyserPanel = 0, traceA = 0, mainHeight = 0, scopeAfter = 0, analyserAfter = -1, traceAAfter = -1;
    std::string vrms;
    std::size_t waits = 0;
    cvi::SetEventPump([&] {
        // Channel 1 on, then Instrument > Analyser of the scope menus.
        cvi::OperateSetValue(FenPrinc[kPanelScope], kCtrlVoie, 1);
        // The menu call returns when the mode change is complete, so the new handles, the height
        // and the recorded delay can be read directly after it. The table's value comes later from
        // the live display and has to be waited for.
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[3]);
        analyserPanel = FenPrinc[kPanelAnalyser];
        traceA = FenPrinc[kWinTraceA];
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, mainHeight);
        waits = clock.DelaysOf(kStartDisplayWaitAnalyser);
        WaitFor([&] {
            cvi::GetCtrlVal(FenPrinc[kWinTraceA], kTraceACells[0][0], vrms);
            return vrms == "1.000V";
        });
        cvi::OperateMenu(MenuAnalyser().bar, MenuAnalyser().scope);
        scopeAfter = FenPrinc[kPanelScope];
        analyserAfter = FenPrinc[kPanelAnalyser];
        traceAAfter = FenPrinc[kWinTraceA];
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EXPECT_STREQ(data[AdresseIPAppareil], "127.0.0.1");
    EXPECT_GT(analyserPanel, 0);
    EXPECT_GT(traceA, 0);
    EXPECT_EQ(mainHeight, 280);
    EXPECT_GE(waits, 1u);
    EXPECT_EQ(vrms, "1.000V");
    EXPECT_GT(scopeAfter, 0);
    EXPECT_EQ(analyserAfter, 0);
    EXPECT_EQ(traceAAfter, 0);
    const std::vector<std::string> commands = CommandsOnceIn(sim, ":DEV:MODE SCOP");
    const auto analyser = std::find(commands.begin(), commands.end(), ":DEV:MODE ANALYS");
    ASSERT_NE(analyser, commands.end());
    // The scope command must come after the analyser command. The search therefore starts there,
    // and one sent earlier would not count.
    EXPECT_NE(std::find(analyser, commands.end(), ":DEV:MODE SCOP"), commands.end());
}

// Two ways for the connection to fail, both ending the run with 1. A box that can't be reached
// gives the general communication error as the last message, and a box already in use gives one
// message of its own with no general error after it.
TEST_F(Startup, IpFailuresEndAfterTheirMessage)
{
    // Nothing listens on the address.
    const velmora_test::ClosedPort command, curve;
    // The link uses two ports, 23 for commands and 80 for curves. Both are led to closed local
    // ports, so the attempt fails without reaching a real device.
    WriteFile(remap, "timeout-scale = 0.1\nTCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" + std::to_string(command.Port()) +
                         "\nTCPIP0::127.0.0.1::80::SOCKET = 127.0.0.1:" + std::to_string(curve.Port()) + "\n");
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 1);
    ASSERT_FALSE(messages.empty());
    // rfind with position 0 tests whether the text begins with this. What follows the colon is
    // left open.
    EXPECT_EQ(messages.back().rfind("COMMUNICATION ERROR|The attempt to connect to the oscilloscope failed:", 0), 0u);
    EXPECT_EQ(rSession, 0u);
    EXPECT_EQ(FenPrinc[kPanelMain], 0);

    // In use: only the link's own message.
    messages.clear();
    ostranasim::InstrumentSettings used;
    used.used = true;
    ostranasim::COstranaSim busy(used);
    ASSERT_TRUE(busy.Start());
    RemapToBox(busy);
    cvi::ResetModel();
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("INSTRUMENT ERROR|", 0), 0u);
}

// Tests MajPanel without a box. The panel, trace, zoom and display functions are replaced by ones
// that note their name in calls, and those with an effect MajPanel relies on also change the
// shared handle table or the running flag.
class ModeSwitch : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        SpineParts& p = Parts();
        // The returned function holds its own copy of the text, because it is called long after
        // SetUp has ended.
        auto note = [this](const std::string& what) { return [this, what] { calls.push_back(what); }; };
        p.MAJ_controleScope = note("MAJ_controleScope");
        p.MAJ_controleRecorder = note("MAJ_controleRecorder");
        p.MAJ_controleAnalyser = note("MAJ_controleAnalyser");
        p.MajPanelTrace = note("MajPanelTrace");
        p.MajPanelTraceR = note("MajPanelTraceR");
        p.RetitleZoomS = note("RetitleZoomS");
        p.RetitleZoomR = note("RetitleZoomR");
        p.ClosePanelZoomS = [this] {
            calls.push_back("ClosePanelZoomS");
            // A closed window has handle 0 in the table. The replacement must keep to this, or the
            // zoom would still count as open after it was closed.
            FenPrinc[kPanelZoomS] = 0;
            return 0;
        };
        p.ClosePanelZoomR = [this] {
            calls.push_back("ClosePanelZoomR");
            FenPrinc[kPanelZoomR] = 0;
            return 0;
        };
        auto create = [this](int number, const char* name) {
            return [this, number, name] {
                calls.push_back(name);
                // A real child panel is made in the model and entered under its number, so the
                // main window must be loaded before any test switches modes.
                FenPrinc[number] = cvi::NewPanel(FenPrinc[kPanelMain], name, 0, 0, 10, 10);
                return FenPrinc[number];
            };
        };
        p.CreateControleScope = create(kPanelScope, "CreateControleScope");
        p.CreateControleRecorder = create(kPanelRecorder, "CreateControleRecorder");
        p.CreateControleAnalyser = create(kPanelAnalyser, "CreateControleAnalyser");
        p.LancerAffichageTrace = [this](int mode) {
            // The note also says whether the wait cursor was on at that moment, which shows that
            // the restart happens while the user is told to wait. The flag set next marks the
            // display as running, and the stop function clears it.
            calls.push_back("Lancer " + std::to_string(mode) + (cvi::GetWaitCursor() ? " waiting" : ""));
            TacheTraceActivee = 1;
        };
        p.FermerAffichageTrace = [this](int mode) {
            calls.push_back("Fermer " + std::to_string(mode));
            TacheTraceActivee = 0;
        };
        RegisterPanels();
        FenPrinc[kPanelMain] = cvi::LoadPanel(0, kPanelMain);
    }
    std::vector<std::string> calls;
};

// With 0 as its second argument MajPanel refreshes and does not rebuild: no panel is created, no
// display is stopped and no delay is taken. Scope and SPO share their panels, and a mode outside
// the known ones, such as 5, touches nothing.
TEST_F(ModeSwitch, RefreshOnlyTouchesTheCurrentModesPanels)
{
    struct Case {
        int mode;
        std::vector<std::string> calls;
    } cases[] = {
        {kModeAnalyser, {"MAJ_controleAnalyser"}},
        {kModeScope, {"MAJ_controleScope", "MajPanelTrace"}},
        {kModeSpo, {"MAJ_controleScope", "MajPanelTrace"}},
        {kModeRecorder, {"MAJ_controleRecorder", "MajPanelTraceR"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        data[ModeAppareil] = std::uint16_t(c.mode);
        MajPanel(0, 0);
        EXPECT_EQ(calls, c.calls) << c.mode;
    }
    EXPECT_EQ(clock.DelayCount(), 0u);
}

// The rows fix the order: stop the old display, deal with the zooms, create the panel, restart,
// refresh. A zoom that fits the new mode is retitled and kept, the other is closed, and the
// analyser closes both. SPO starts with 16 but is stopped with 0 like the scope. The wait is 2 s
// for the analyser and 1 s for the others.
TEST_F(ModeSwitch, RebuildStopsTheDisplayClosesOtherZoomsAndRestartsAfterItsWait)
{
    struct Case {
        int from, to;
        bool zoomS, zoomR;
        std::vector<std::string> calls;
        double wait;
    } cases[] = {
        {kModeScope, kModeSpo, true, false,
         {"Fermer 0", "ClosePanelZoomS", "CreateControleScope", "Lancer 16 waiting", "MajPanelTrace"}, 1.0},
        {kModeSpo, kModeScope, true, true,
         {"Fermer 0", "RetitleZoomS", "ClosePanelZoomR", "CreateControleScope", "Lancer 0 waiting", "MajPanelTrace"},
         1.0},
        {kModeScope, kModeRecorder, true, true,
         {"Fermer 0", "RetitleZoomR", "ClosePanelZoomS", "CreateControleRecorder", "Lancer 1 waiting",
          "MajPanelTraceR"},
         1.0},
        {kModeRecorder, kModeAnalyser, true, true,
         {"Fermer 1", "ClosePanelZoomS", "ClosePanelZoomR", "CreateControleAnalyser", "Lancer 2 waiting"}, 2.0},
        {kModeAnalyser, kModeScope, false, false,
         {"Fermer 2", "CreateControleScope", "Lancer 0 waiting", "MajPanelTrace"}, 1.0},
    };
    for (const Case& c : cases) {
        // The old mode runs.
        data[ModeAppareil] = std::uint16_t(c.from);
        FenPrinc[kPanelScope] = FenPrinc[kPanelRecorder] = FenPrinc[kPanelAnalyser] = 0;
        int old = c.from == kModeRecorder ? kPanelRecorder : c.from == kModeAnalyser ? kPanelAnalyser : kPanelScope;
        FenPrinc[old] = cvi::NewPanel(FenPrinc[kPanelMain], "", 0, 0, 10, 10);
        const int oldPanel = FenPrinc[old];
        // 99 and 98 belong to no panel. They just have to differ from 0 to count as open zooms,
        // since the replaced close functions do no more than set the handle to 0.
        FenPrinc[kPanelZoomS] = c.zoomS ? 99 : 0;
        FenPrinc[kPanelZoomR] = c.zoomR ? 98 : 0;
        TacheTraceActivee = 1;
        calls.clear();
        // Each row gets its own clock, so the counts start at 0 and the row must show exactly one
        // delay, the one of its new mode.
        cvi::FakeClock fresh;
        cvi::ScopedClock use(fresh);

        // The new mode is stored before the call, as MajPanel expects. The display to stop can
        // then no longer be told from the mode and must come from the old panel: going from
        // recorder to analyser still gives "Fermer 1".
        data[ModeAppareil] = std::uint16_t(c.to);
        MajPanel(oldPanel, 1);
        EXPECT_EQ(calls, c.calls) << c.from << " -> " << c.to;
        EXPECT_EQ(fresh.DelaysOf(c.wait), 1u);
        EXPECT_EQ(fresh.DelayCount(), 1u);
        EXPECT_FALSE(cvi::PanelExists(oldPanel));
        EXPECT_EQ(cvi::GetWaitCursor(), 0);
    }
}

// The start of the display and its wait depend on the running flag, while the panel is created and
// refreshed in either case.
TEST_F(ModeSwitch, ARunningDisplayIsNotStartedAgain)
{
    // No control panel loaded, but the display still runs: no wait, no second start.
    data[ModeAppareil] = kModeScope;
    TacheTraceActivee = 1;
    MajPanel(0, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateControleScope", "MajPanelTrace"}));
    EXPECT_EQ(clock.DelayCount(), 0u);
}

// Opens the link and builds scope mode directly, without the program's own start. The transcript
// is emptied at the end, so what a test finds in it was sent by its own shut-down.
class Shutdown : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        ASSERT_TRUE(sim.Start());
        // The simulated box takes free ports, so the command port goes into the resource name and
        // the curve port into the settings. Both must be in place before InitCom, which opens the
        // two links.
        std::strcpy(Link.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
        Link.settings.curvePort = sim.CurvePort().Port();
        ASSERT_EQ(Link.InitCom(Link.RessourceName[0], Link.session), 0);
        ASSERT_EQ(Link.CnxHttp, 1);
        RegisterPanels();
        FenPrinc[kPanelMain] = cvi::LoadPanel(0, kPanelMain);
        // A place unlike the default 30 and 5, so that the saved window position can be told from
        // it later.
        cvi::SetPanelPos(FenPrinc[kPanelMain], 140, 260);
        data[ModeAppareil] = kModeScope;
        MajPanel(0, 1);
        std::strcpy(FichierConfigCourant, (dir / "Bench.ini").c_str());
        // The scope panel's build ends with the trigger delay; the box has it before the
        // transcript is cleared.
        WaitFor([&] { return sim.Instrument().Transcript().find(":SWE:OFFS:TIME") != std::string::npos; });
        sim.Instrument().ClearTranscript();
    }
    // Waits for a number of characters because the box reads on its own thread. If fewer arrive it
    // returns what there is, and the caller's comparison shows the difference.
    std::string Received(std::size_t atLeast)
    {
        WaitFor([&] { return sim.Instrument().Transcript().size() >= atLeast; });
        return sim.Instrument().Transcript();
    }
    ostranasim::COstranaSim sim;
};

TEST_F(Shutdown, ScopeModeResetsReleasesAndSavesBothFiles)
{
    data[MemoireAffichee[0]] = 1;
    data[MemoireAffichee[2]] = 1;
    ToutFermer(0);
    EXPECT_EQ(Received(15), "*RST\rZC:USED 0\r");
    EXPECT_EQ(clock.DelaysOf(kResetWait), 2u);  // the display start's and the reset's
    EXPECT_EQ(Link.session, 0u);
    EXPECT_EQ(Link.CnxHttp, 0);
    EXPECT_EQ(int(data[MemoireAffichee[0]]), 0);
    EXPECT_EQ(int(data[MemoireAffichee[2]]), 0);
    EXPECT_EQ(ostrana::Setup.Fenetres[0].top, 140);
    EXPECT_EQ(ostrana::Setup.Fenetres[0].left, 260);
    EXPECT_EQ(fs::file_size(dir / "Bench.ini"), kIniFileSize);
    EXPECT_TRUE(fs::exists(dir / "Bench.ini.CFG"));
    EXPECT_TRUE(fs::exists(dir / "setup.7up"));
    EXPECT_EQ(FenPrinc[kPanelMain], 0);
    EXPECT_EQ(FenPrinc[kPanelScope], 0);
    EXPECT_TRUE(cvi::Panels().empty());
    EXPECT_EQ(TacheTraceActivee, 0);
}

// In recorder mode the shut-down sends the set-up block where scope mode sends the reset. The
// length of the transcript is not known beforehand, so the test waits for the release command and
// then checks that it is the last thing sent.
TEST_F(Shutdown, RecorderModeSendsNoResetAndClearsARecalledRecording)
{
    data[ModeAppareil] = kModeRecorder;
    data[MemoireAffichee[0]] = 1;
    std::strcpy(data[NomFichierRappele], "REC0001.REC");
    ToutFermer(0);
    WaitFor([&] { return sim.Instrument().Transcript().find("ZC:USED 0\r") != std::string::npos; });
    const std::string all = sim.Instrument().Transcript();
    EXPECT_EQ(all.find("*RST"), std::string::npos);
    const std::size_t set = all.find("SYST:SET #41640");
    ASSERT_NE(set, std::string::npos);
    EXPECT_LT(set, all.find("ZC:USED 0\r"));
    EXPECT_EQ(all.substr(all.size() - 10), "ZC:USED 0\r");
    EXPECT_EQ(int(data[MemoireAffichee[0]]), 0);
    EXPECT_EQ(data[NomFichierRappele][0], 0);
}

TEST_F(Shutdown, WifiReleaseTellsTheInstrumentAndWaits)
{
    ToutFermer(1);
    // The 15 characters of the normal shut-down and 12 more for "ZC:WIFI OFF" with its carriage
    // return make 27. The Wi-Fi command comes after the release.
    EXPECT_EQ(Received(27), "*RST\rZC:USED 0\rZC:WIFI OFF\r");
    EXPECT_EQ(clock.DelaysOf(kWifiReleaseWait), 1u);
    EXPECT_EQ(Link.session, 0u);
}

TEST_F(Shutdown, WithoutALinkOnlyTheWindowsCloseAndTheFilesAreSaved)
{
    Link.CloseCommHTTP(Link.HTTP_session);
    Link.CloseComm(Link.session, 0);
    Link.CnxHttp = 0;
    sim.Instrument().ClearTranscript();
    ToutFermer(0);
    // Nothing can be waited for when nothing should arrive. The 50 ms give the box's reading
    // thread time to record a command sent against the rule.
    usleep(50000);
    EXPECT_EQ(sim.Instrument().Transcript(), "");
    EXPECT_TRUE(fs::exists(dir / "Bench.ini"));
    EXPECT_EQ(FenPrinc[kPanelMain], 0);
}

TEST_F(SpineTest, TheMessagePanelShowsOverItsParentAndGoes)
{
    RegisterPanels();
    int parent = cvi::NewPanel(0, "Main", 100, 50, 400, 400);
    cvi::DisplayPanel(parent);
    EffacerMessage();  // nothing shown: nothing happens
    EXPECT_TRUE(cvi::Popups().empty());

    AfficherMessage(parent, "Please wait", "Reading the file...");
    int p = FenPrinc[kPanelMessage];
    ASSERT_GT(p, 0);
    EXPECT_EQ(cvi::Popups(), std::vector<int>{p});
    int top = 0, left = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
    // The message is placed relative to its parent: 130 below the parent's top of 100 gives 230,
    // and 35 right of its left edge at 50 gives 85.
    EXPECT_EQ(top, 230);
    EXPECT_EQ(left, 85);
    std::string title, text;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    cvi::GetCtrlVal(p, kMessageText, text);
    EXPECT_EQ(title, "Please wait");
    EXPECT_EQ(text, "Reading the file...");
    // A second message uses the same panel.
    AfficherMessage(parent, "Please wait", "Writing the file...");
    EXPECT_EQ(FenPrinc[kPanelMessage], p);
    EXPECT_EQ(cvi::Popups().size(), 1u);

    EffacerMessage();
    EXPECT_EQ(FenPrinc[kPanelMessage], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_TRUE(cvi::Popups().empty());
    int other = cvi::NewPanel(0, "", 0, 0, 10, 10);
    // The popup on top belongs to someone else here. EffacerMessage has to go by the message
    // panel's own handle, which is 0 now, and not just remove the top popup.
    cvi::InstallPopup(other);
    EffacerMessage();
    EXPECT_EQ(cvi::Popups(), std::vector<int>{other});
}

// The texts show three significant digits with a prefix: 2.00 ms, 2.50 µs, 200 s. Index 34 is the
// last valid entry, and an index outside the table gives the text of index 0, so it can't read
// past the ends.
TEST(ScopeWindowReadOut, TimeBaseTextsFollowTheScaleTable)
{
    const struct {
        int index;
        const char* text;
    } cases[] = {
        {19, "2.00ms/div"},
        {10, "2.50\xC2\xB5s/div"},  // the micro prefix as the window shows it
        {34, "200s/div"},
        {0, "1.00ns/div"},
        {35, "1.00ns/div"},  // the end mark and beyond read as index 0
        {-3, "1.00ns/div"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TexteBaseDeTemps(c.index), c.text) << c.index;
}

// The last argument picks the form: 0 gives the English month name, while 1 and 4 give digits with
// hyphens. Months count from 1 here, unlike tm_mon, and day and month are filled up to two digits,
// so 5 becomes "05".
TEST(StartPanelDate, EnglishMonthAbbreviationsOtherwiseDigits)
{
    EXPECT_EQ(StartPanelDate(27, 2, 2014, 0), "27 FEB 2014");
    EXPECT_EQ(StartPanelDate(5, 12, 2020, 0), "05 DEC 2020");
    EXPECT_EQ(StartPanelDate(27, 2, 2014, 1), "27-02-2014");
    EXPECT_EQ(StartPanelDate(1, 9, 2014, 4), "01-09-2014");
}

} // namespace
