// The recorder control panel on the panel model, its link on the simulated box: the
// reference channel, probe decimals, trigger levels and types, the duration lists, the
// delayed start, the math editor of a two-channel unit, recorder files by link kind and
// the Italian texts; the Autotest and Wi-Fi items.
#include "ostrana/controle_recorder.h"
#include "ostrana/langue.h"
#include "ostrana/trace_r.h"

#include "scope_fixture.h"

#include "ostrana/calendar.h"
#include "platform/ansi.h"
#include "platform/cvi_popup.h"

#include <algorithm>

#include <gtest/gtest.h>
#include "platform/c_number.h"

namespace ostrana {
namespace {

// Message boxes and file dialogs answered by the test.
class Dialogs : public cvi::IDialogs {
public:
    // Title and text are joined with a bar, so a test checks both with one string; the button
    // reported back is whatever `answer` holds.
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        boxes.push_back(r.title + "|" + r.text);
        return answer;
    }
    // An empty `file` plays the cancelled dialog: the path comes back empty with false. The filter
    // is recorded either way.
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        files.push_back(r.filter);
        path = file;
        return !file.empty();
    }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> boxes, files;
    std::string file;
    int answer = 1;
};

// Fixture for the recorder panel. SetUp resets the shared state and installs recording hooks; a
// test then writes `data` and the link or language settings, calls BuildRecorder, operates
// controls and compares `data`, the commands sent, `dialogs.boxes` and `calls`.
class RecorderPanel : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        ResetRecorderState();
        ResetRecorderParts();
        ResetTraceRParts();
        // The handlers are process-wide, so the ones replaced here are kept for TearDown to put
        // back.
        previous = cvi::SetDialogs(&dialogs);
        previousMessages = cvi::SetMessageHandler(
            [this](const std::string& t, const std::string& m) { dialogs.boxes.push_back(t + "|" + m); });
        // These hooks must follow ResetRecorderParts, which would otherwise replace them. They
        // only note the call, so no editor opens and no recorder file is written.
        RecorderParts().EditeurMath = [this](int n) { calls.push_back("math editor " + std::to_string(n)); };
        RecorderParts().SauvegardeTraceREC = [this](const std::string& p) { calls.push_back("save " + p); };
        data[ModeAppareil] = 1;
        // Created 353 high, so the 450 checked in the first test can only come from building the
        // recorder panel.
        main = cvi::NewPanel(0, "Ostrana", 0, 0, 353, 1000);
        ScopeState().FenPrinc[4] = main;
        cvi::DisplayPanel(main);
        LangueAppli = 0;
    }
    void TearDown() override
    {
        // Both handlers point into this fixture, so they must be put back before it is destroyed;
        // otherwise later messages would reach a dead object.
        cvi::SetDialogs(previous);
        cvi::SetMessageHandler(previousMessages);
        LangueAppli = 0;
        ResetRecorderParts();
        ResetRecorderState();
        ScopePanelTest::TearDown();
    }
    int BuildRecorder()
    {
        // The channel count is copied just before the panel is created, so a test has to set
        // twoChannelsFlag, and any `data` that shapes the panel, before calling this.
        ScopeState().Appareil2Voies = twoChannelsFlag;
        panel = CreateControleRecorder();
        EXPECT_GT(panel, 0);
        // Drops the commands sent during creation, so a test can compare Sent() with exactly what
        // its own actions caused.
        Clear();
        return panel;
    }
    bool Checked(int item)
    {
        int v = 0;
        cvi::GetMenuBarAttribute(RecorderState().CtrlRMenuBar, item, cvi::ATTR_CHECKED, v);
        return v != 0;
    }
    // Reads from `panel`, so BuildRecorder must have run first; the same holds for AttrD and Text.
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    double AttrD(int control, cvi::Attr a)
    {
        double v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    std::string Text(int control, cvi::Attr a)
    {
        std::string v;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    Dialogs dialogs;
    cvi::IDialogs* previous = nullptr;
    cvi::MessageHandler previousMessages;
    int main = 0;
};

TEST_F(RecorderPanel, BuildsInTheMainWindowWithItsMenusAndStoppedState)
{
    BuildRecorder();
    int height = 0;
    cvi::GetPanelAttribute(main, cvi::ATTR_HEIGHT, height);
    EXPECT_EQ(height, 450); // the panel's 420 and the menu bar
    EXPECT_EQ(cvi::Menus(RecorderState().CtrlRMenuBar).size(), 8u);
    EXPECT_TRUE(Checked(RecorderState().menus.instRec));
    EXPECT_FALSE(Checked(RecorderState().menus.instScope));
    // The panel starts stopped with its first run still to come, which is what makes the first
    // press below differ from the second.
    EXPECT_EQ(data[ArretAcquisition], 1);
    EXPECT_EQ(RecorderState().premierRun, 1);
    EXPECT_EQ(Items(panel, kRecCouplage), (std::vector<std::string>{"DC"}));
    EXPECT_EQ(Attr(kRecCouplage, cvi::ATTR_INDICATOR), 1);
    const auto durations = Items(panel, kRecDuree);
    ASSERT_EQ(durations.size(), 12u);
    EXPECT_EQ(durations[0], "2 s");
    EXPECT_EQ(durations[3], "1 min");
    EXPECT_EQ(durations[7], "12 hr");
    EXPECT_EQ(durations[10], "7 days");
    EXPECT_EQ(Items(panel, kRecTypeTrig)[4], "Exterior");
    // The item families take the vocabulary's texts.
    auto name = [&](int item) {
        std::string text;
        cvi::GetMenuBarAttribute(RecorderState().CtrlRMenuBar, item, cvi::ATTR_ITEM_NAME, text);
        return text;
    };
    // Item arrays count from 0 while their texts count from 1: unite[1] is "ch2", math[2] is
    // "Math3...".
    EXPECT_EQ(name(RecorderState().menus.unite[1]), "ch2 vertical unit");
    EXPECT_EQ(name(RecorderState().menus.math[2]), "Math3...");
    EXPECT_EQ(name(RecorderState().menus.trace[3]), "Trace4");
    EXPECT_EQ(name(RecorderState().menus.minMaxTrace[0]), "Trace1");
    // The first run sends the capture kind, the next ones a plain run.
    cvi::OperateCommit(panel, kRecRunStop);
    // The whole list is compared: the first run must send this one command and nothing else.
    EXPECT_EQ(Sent(), (std::vector<std::string>{":INIT:CONT:NAME REC,ON"}));
    Clear();
    cvi::OperateCommit(panel, kRecRunStop);
    EXPECT_EQ(Sent().at(0), ":TRIG:RUN:STAT 1");
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(RecorderPanel, ReferenceMovesOffASwitchedOffChannel)
{
    // Channels 1 to 3 are on and the reference is channel 1 (index 0), so switching that one off
    // forces a new choice, the next active channel.
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 1;
    data[VoieActive[2]] = 1;
    data[VoieReference] = 0;
    BuildRecorder();
    cvi::OperateSetValue(panel, kRecVoie, 0);
    EXPECT_EQ(data[VoieActive[0]], 0);
    EXPECT_EQ(data[VoieReference], 1);
    const auto sent = Sent();
    // Commands number channels from 1, so index 0 is STAT1 and the new reference, index 1, is
    // INT2. They are searched for because their position among the other commands is not fixed
    // here.
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":DISP:TRAC:STAT1 0"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":DISP:CURS:REF INT2"), sent.end());
    EXPECT_TRUE(Checked(RecorderState().menus.trace[1]));
    EXPECT_FALSE(Checked(RecorderState().menus.trace[0]));
    const int tp = cvi::ToolbarPanel(ScopeState().gToolbar);
    EXPECT_EQ(Items(tp, 8), (std::vector<std::string>{"Meas : CH2", "Meas : CH3"}));
    int selected = -1;
    cvi::GetCtrlVal(tp, 8, selected);
    // The selected value is the channel index, not the place in the list: CH2 now stands first,
    // yet its value is 1.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(DialCom.load(), 0) << "no stall: the lock is free again";
}

TEST_F(RecorderPanel, ProbeDecimals)
{
    BuildRecorder();
    // Small probe factors need more decimals: 0.005 gets five, while 0.25 and 10 both stay at two.
    for (const auto& [probe, decimals] : {std::pair{0.005, 5}, {0.25, 2}, {10.0, 2}}) {
        SCOPED_TRACE(probe);
        cvi::OperateSetValue(panel, kRecSonde, probe);
        EXPECT_EQ(Attr(kRecSonde, cvi::ATTR_PRECISION), decimals);
    }
}

TEST_F(RecorderPanel, TriggerLevelsInTheChannelsUnit)
{
    data[Sensibilite[0]] = 8;  // 1 V/div
    data[Sonde[0]] = 1;
    BuildRecorder();
    EXPECT_EQ(Text(kRecNiveau1, cvi::ATTR_LABEL_TEXT), " V");
    EXPECT_DOUBLE_EQ(AttrD(kRecNiveau1, cvi::ATTR_MAX_VALUE), 8.0);
    EXPECT_DOUBLE_EQ(AttrD(kRecNiveau1, cvi::ATTR_MIN_VALUE), -8.0);
    EXPECT_DOUBLE_EQ(AttrD(kRecNiveau1, cvi::ATTR_INCR_VALUE), 1.0 / 22);
    struct Case {
        double typed;
        int code;
    };
    for (const Case& c : {Case{0.5, 11}, Case{-0.02, 0}, Case{-0.5, -11}}) {
        SCOPED_TRACE(c.typed);
        Clear();
        cvi::OperateSetValue(panel, kRecNiveau1, c.typed);
        EXPECT_EQ(data[NiveauTrigger[0]], c.code);
        ASSERT_FALSE(Sent().empty());
        EXPECT_EQ(Sent()[0].rfind(":TRIG:SEQ7:LEV1 ", 0), 0u);
        EXPECT_NEAR(plat::AtofC(Sent()[0].substr(16)), c.typed, 1e-6);
        // The field shows the level held, in steps of 1/22 division, and holds whole steps.
        double shown = 0;
        cvi::GetCtrlVal(panel, kRecNiveau1, shown);
        EXPECT_NEAR(shown, c.code / 22.0, 1e-9);
        int holds = 0;
        cvi::GetCtrlAttribute(panel, kRecNiveau1, cvi::ATTR_HOLDS_STEPS, holds);
        EXPECT_EQ(holds, 1);
    }
    // 5 mV/div: millivolts, -40 to 40.
    cvi::OperateSetIndex(panel, kRecSensib, 13);  // entries run from 100 V down to 2.5 mV
    data[Sensibilite[0]] = 1;
    MAJ_controleRecorder();
    EXPECT_EQ(Text(kRecNiveau1, cvi::ATTR_LABEL_TEXT), "mV");
    EXPECT_DOUBLE_EQ(AttrD(kRecNiveau1, cvi::ATTR_MAX_VALUE), 40.0);
}

// A column that shows a math function (here in divisions) captures faults on its input: its
// levels stay in the input's unit and V/div.
TEST_F(RecorderPanel, LevelsBesideAMathColumnAreTheInputs)
{
    data[Sensibilite[0]] = 8;  // 1 V/div
    data[Sonde[0]] = 1;
    data[MathActive[0]] = 1;
    std::strcpy(data[FonctionMath[0]], "ch2*2");
    BuildRecorder();
    // Checks the premise first: the column itself is in "div", so a level that took the column's
    // unit would fail the checks below.
    ASSERT_EQ(plat::FieldText(ScopeState().dataTrace[0].Unite), "div");
    for (int control : {kRecNiveau1, kRecNiveau2}) {
        EXPECT_EQ(Text(control, cvi::ATTR_LABEL_TEXT), " V") << control;
        EXPECT_DOUBLE_EQ(AttrD(control, cvi::ATTR_INCR_VALUE), 1.0 / 22) << control;
    }
    Clear();
    cvi::OperateSetValue(panel, kRecNiveau1, 0.5);
    // 0.5 V at 1 V/div is again 0.5 × 22 = 11, the same code as without the function.
    EXPECT_EQ(data[NiveauTrigger[0]], 11);
}

TEST_F(RecorderPanel, ExteriorEnablesLevel2)
{
    BuildRecorder();
    EXPECT_EQ(Attr(kRecNiveau2, cvi::ATTR_DIMMED), 1);
    // Type 4, "Exterior", needs two levels, so it alone enables level 2. It comes last in the
    // loop, which is why the last command sent is the window one.
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        cvi::OperateSetValue(panel, kRecTypeTrig, type);
        EXPECT_EQ(data[TypeTriggerRec[0]], type);
        EXPECT_EQ(Attr(kRecNiveau2, cvi::ATTR_DIMMED), type == 4 ? 0 : 1);
    }
    EXPECT_EQ(Sent().back(), ":TRIG:SEQ7:SLOP1 WIND");
}

TEST_F(RecorderPanel, SamplingIntervalsOfTheCaptureKind)
{
    data[CaptureDefauts] = 0;
    BuildRecorder();
    EXPECT_EQ(Items(panel, kRecIntervalle)[0], "40 \xC2\xB5s");
    // The menu handler is called directly with the item's identifier, as a click on the menu would
    // do.
    GestionMenuRecDeclenchement(RecorderState().CtrlRMenuBar, RecorderState().menus.capture100, nullptr, panel);
    EXPECT_EQ(data[CaptureDefauts], 1);
    EXPECT_EQ(Recorder_Default_Capture.load(), 1);
    EXPECT_TRUE(Checked(RecorderState().menus.capture100));
    const auto intervals = Items(panel, kRecIntervalle);
    // The interval is the duration divided by 500: 2 s gives 4 ms, and 12 hr gives 43200 / 500 =
    // 86.4 s, shown as 1 min 26 s. Without fault capture the first entry was 40 µs, a hundred
    // times finer.
    EXPECT_EQ(intervals[0], "4 ms");
    EXPECT_EQ(intervals[7], " 1 min 26 s");
    // 31 days is 2678400 s, and a 500th of it is 5356.8 s. The fraction is dropped, not rounded,
    // which gives 16 s and not 17.
    EXPECT_EQ(intervals[11], "1 hr 29 min 16 s");
    const auto sent = Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":INIT:NAME CAPT"), sent.end());
    EXPECT_EQ(DialCom.load(), 0);
    // Either list sets both and the duration.
    Clear();
    // Both lists share one index, so interval 7 selects duration 7, 12 hr, and one command carries
    // it as 43200 seconds.
    cvi::OperateSetValue(panel, kRecIntervalle, 7);
    EXPECT_EQ(data[IndexDureeEnregistrement], 7);
    EXPECT_EQ(Int(kRecDuree), 7);
    EXPECT_EQ(Sent(), (std::vector<std::string>{":SWE:TIME 43200"}));
}

TEST_F(RecorderPanel, DelayedStartHiddenOnceTheInstrumentsClockPassedIt)
{
    // The simulated clock is set to five minutes before the planned start, and before the build,
    // so that the start is still ahead when the panel first reads it.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) {
        s.date = "2014,2,27";
        s.time = "9,55,0";
        return 0;
    });
    std::uint32_t start = 0;
    ConversionDate01011970(start, 2014, 2, 27, 10, 0, 0);
    data[DepartDiffere] = 1;
    data[HeureDepartDiffere] = start;
    BuildRecorder();
    EXPECT_EQ(Attr(kRecDepartDiffere, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Text(kRecDepartDiffere, cvi::ATTR_LABEL_TEXT), "02/27/2014 - 10:00:00");
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) {
        s.time = "10,5,0";
        return 0;
    });
    // At 10:05 the 10:00 start has passed. The refresh clears the flag in `data` as well as hiding
    // the control, so the two stay in step.
    MAJ_controleRecorder();
    EXPECT_EQ(data[DepartDiffere], 0);
    EXPECT_EQ(Attr(kRecDepartDiffere, cvi::ATTR_VISIBLE), 0);
}

TEST_F(RecorderPanel, ThirdChannelOfATwoChannelUnitOpensTheMathEditor)
{
    twoChannelsFlag = 1;
    BuildRecorder();
    cvi::OperateSetValue(panel, kRecVoie + 2, 1);
    // The editor gets the channel index, 2 for the third channel. The button falls back to off,
    // the channel stays inactive and nothing is sent.
    EXPECT_EQ(calls, (std::vector<std::string>{"math editor 2"}));
    EXPECT_EQ(data[VoieActive[2]], 0);
    EXPECT_EQ(Int(kRecVoie + 2), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(cvi::MenuItemExists(RecorderState().CtrlRMenuBar, RecorderState().menus.unite[2]));
}

TEST_F(RecorderPanel, RecorderFilesNeedTheEthernetLink)
{
    struct Case {
        int usb, wifi;
        bool refused;
    };
    // Ethernet is the case with neither USB nor Wi-Fi set. It comes last, so both link flags end
    // at 0 for whatever follows.
    for (const Case& c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.usb * 10 + c.wifi);
        ScopeState().DialUSB = c.usb;
        ScopeState().DialWiFi = c.wifi;
        BuildRecorder();
        // Boxes and calls pile up over the cases and the build, so they are emptied just before
        // the action under test.
        dialogs.boxes.clear();
        // A file is offered in the refused cases too, so an empty `calls` proves the refusal and
        // not a cancelled dialog.
        dialogs.file = "/tmp/none.REC";
        calls.clear();
        GestionMenuRecFichier(RecorderState().CtrlRMenuBar, RecorderState().menus.saveRec, nullptr, panel);
        if (c.refused) {
            EXPECT_EQ(dialogs.boxes,
                      (std::vector<std::string>{"WARNING !|Function only possible if ETHERNET link is running"}));
            EXPECT_TRUE(calls.empty()) << "nothing saved";
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
            EXPECT_EQ(calls, (std::vector<std::string>{"save /tmp/none.REC"}));
        }
        EXPECT_EQ(DialCom.load(), 0);
        // Each pass builds a new panel in the same main window, so the old one has to go first.
        cvi::DiscardPanel(panel);
    }
}

TEST_F(RecorderPanel, ItalianTexts)
{
    // Set before the build because the title and the lists take their texts while the panel is
    // created.
    LangueAppli = 4;
    RecorderState().NomDuScope = "OX7104 Bench";
    BuildRecorder();
    std::string title;
    cvi::GetPanelAttribute(main, cvi::ATTR_TITLE, title);
    EXPECT_NE(title.find("Controlo Registratore"), std::string::npos) << title;
    EXPECT_EQ(Items(panel, kRecDuree)[7], "12 ore");
    // The same interval that the fault capture test reads in English as "1 hr 29 min 16 s".
    EXPECT_EQ(TexteIntervalle(11, 1, 4), "1 ora 29 min 16 s");
}

// The Autotest and Wi-Fi items are the scope menus': the self-test result in a message box,
// the Wi-Fi item's text by the link and the module, Autotest dimmed below firmware 2.0.
TEST_F(RecorderPanel, AutotestAndWifiItemsAreTheScopes)
{
    BuildRecorder();
    const RecorderMenus& m = RecorderState().menus;
    GestionMenuRecUtilitaire(RecorderState().CtrlRMenuBar, m.autotest, nullptr, panel);
    // Stops the test here when no box came, since the next line indexes the first one.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], "AutoTest|AutoTest end : no error.");
    EXPECT_EQ(DialCom.load(), 0);
    auto name = [&](int item) {
        std::string text;
        cvi::GetMenuBarAttribute(RecorderState().CtrlRMenuBar, item, cvi::ATTR_ITEM_NAME, text);
        return text;
    };
    auto dimmed = [&](int item) {
        int v = 0;
        cvi::GetMenuBarAttribute(RecorderState().CtrlRMenuBar, item, cvi::ATTR_DIMMED, v);
        return v != 0;
    };
    EXPECT_EQ(name(m.wifi), "Activate WiFi ...");
    EXPECT_FALSE(dimmed(m.autotest));
    cvi::DiscardPanel(panel);
    // Link and firmware are changed between two builds, so the second panel must show the other
    // Wi-Fi text and a dimmed Autotest: 1.9 is below 2.0.
    ScopeState().DialWiFi = 1;
    ScopeState().VersionLogiciel = 1.9;
    BuildRecorder();
    EXPECT_EQ(name(RecorderState().menus.wifi), "Deactivate WiFi ...");
    EXPECT_TRUE(dimmed(RecorderState().menus.autotest));
    // Puts the shared scope state back to its start values, 0 and 2.0.
    ScopeState().DialWiFi = 0;
    ScopeState().VersionLogiciel = 2.0;
}

} // namespace
} // namespace ostrana
