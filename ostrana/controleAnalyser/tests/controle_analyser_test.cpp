// The analyser control panel on the panel model against the simulated box: its build (the
// recalled recording left, two-channel instruments, the reference list, the toolbar), the
// controls and the six menus.
#include "ostrana/controle_analyser.h"

#include "ostrana/echelle_vert.h"
#include "ostrana/info_syst.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope_parts.h"
#include "scope_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ostrana;

// File choices answered by the test.
class Choices : public cvi::IDialogs {
public:
    // Answers any message box with 1 and shows nothing, so a handler that asks a question carries
    // on without a user.
    int MessageBox(const cvi::MessageBoxRequest&) override { return 1; }
    // The request is recorded before the answer is given, so a cancelled dialog leaves its request
    // as well. An empty answer stands for a cancel: the path is set to it and the result is false.
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        requests.push_back(r);
        path = answer;
        return !answer.empty();
    }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::string answer;
    std::vector<cvi::FileRequest> requests;
};

class AnalyserPanelTest : public ScopePanelTest {
protected:
    // The base fixture comes up first, then the parts are put back to their defaults, and the
    // hooks are laid over them. Each hook appends a line to calls or works on folder, so a test
    // checks which operation ran, in which order and with which arguments.
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        ResetAnalyserParts();
        // Mode 2 is the analyser's own. The mode switch test relies on it: "Fermer 2" is this
        // value, handed over as the mode being left.
        data[ModeAppareil] = 2;
        // The height of 353 differs from the 280 expected after a build, so the build's resize of
        // the main window can be seen.
        main = cvi::NewPanel(0, "Main", 0, 0, 353, 1000);
        cvi::DisplayPanel(main);
        ScopeState().FenPrinc[4] = main;
        AnalyserPanelParts& p = AnalyserParts();
        // The hook's parameter hides the fixture's panel, hence this->panel. The text holds 1 or 0
        // for "the panel under test" instead of a handle, so "MajPanel 1 1" means this panel with
        // a rebuild, whatever number the panel got.
        p.MajPanel = [this](int panel, int rebuild) {
            calls.push_back("MajPanel " + std::to_string(panel == this->panel) + " " + std::to_string(rebuild));
        };
        p.FermerAffichageTrace = [this](int mode) { calls.push_back("Fermer " + std::to_string(mode)); };
        p.Message = [this](const std::string& t, const std::string& m) { calls.push_back("message " + t + "|" + m); };
        // The returned hook keeps a bare pointer to its text. That holds because the texts passed
        // below are string literals, which live as long as the program.
        auto note = [this](const char* what) { return [this, what] { calls.push_back(what); }; };
        p.CreatePanelPrint = note("print");
        p.Quitter = note("exit");
        p.CreatePanelNet = note("network");
        p.Wifi = note("wifi");
        p.Autotest = note("autotest");
        p.InfosSysteme = note("system infos");
        p.CreatePanelMAJ = note("firmware");
        p.Aide = note("help");
        p.APropos = note("about");
        p.UniteVerticale = [this](int n) { calls.push_back("unit " + std::to_string(n)); };
        p.ChangementLangue = [this](int k) { calls.push_back("language " + std::to_string(k)); };
        // Both folder hooks work on the same member, so a folder chosen in one file dialog is the
        // one proposed by the next.
        p.DossierSetup = [this] { return folder; };
        p.ChoisirDossierSetup = [this](const std::string& f) { folder = f; };
        // The dialogs in place before are kept and put back in TearDown, because choices goes away
        // with the fixture.
        previousDialogs = cvi::SetDialogs(&choices);
    }
    // The hooks capture this fixture, so they are taken out before it is destroyed. The language
    // is a global that some tests set to 1 or 2, and it goes back to 0 for the next test.
    void TearDown() override
    {
        cvi::SetDialogs(previousDialogs);
        ResetAnalyserParts();
        LangueAppli = 0;
        ScopePanelTest::TearDown();
    }
    // The channel count is copied to the scope state before the build, which decides on it. Clear
    // then drops what the build itself sent and called, so Sent() and calls hold just what the
    // test does afterwards.
    int BuildAnalyser()
    {
        ScopeState().Appareil2Voies = twoChannelsFlag;
        panel = CreateControleAnalyser();
        EXPECT_GT(panel, 0);
        Clear();
        return panel;
    }
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    // The bar is looked up at each call, so the answer follows the latest build and not a bar that
    // was discarded.
    bool Checked(int item)
    {
        int v = 0;
        cvi::GetMenuBarAttribute(MenuAnalyser().bar, item, cvi::ATTR_CHECKED, v);
        return v != 0;
    }

    int main = 0;
    std::string folder = "/tmp";
    Choices choices;
    cvi::IDialogs* previousDialogs = nullptr;
};

// Two channels are marked as recalled, then the panel is built with a wrapped write function that
// looks at the panel's visibility at the moment the set-up command passes. A second build, with
// the marks gone, must send no set-up.
TEST_F(AnalyserPanelTest, EnteringFromARecalledRecordingSendsTheLiveSetupBeforeShowing)
{
    data[MemoireAffichee[1]] = 1;
    data[MemoireAffichee[3]] = 1;
    // The simulator's count of set-ups received is read first and compared as a difference, so the
    // test does not depend on what the fixture sent earlier.
    const int taken = sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) { return s.setupsTaken; });
    // Whether panel 5 was showing when the set-up went out.
    int shownWhenSent = -1;
    // SetCommandIo hands back the functions in place, so installing an empty set is the way to
    // read them. The gap closes when the wrapped set goes in, before the build sends anything.
    CommandIo io = SetCommandIo({});
    CommandIo watching = io;
    watching.write = [&](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
        // The buffer comes with a length and need not end in a zero, so the text is built from
        // both. rfind with position 0 tests the start of the text alone.
        if (std::string(reinterpret_cast<const char*>(b), n).rfind("SYST:SET", 0) == 0) {
            // With no panel in slot 5 yet, visible stays 0 and counts as not showing. If no set-up
            // is sent at all, shownWhenSent keeps its -1, so the check for 0 proves both that it
            // went out and that the panel was hidden.
            const int p5 = ScopeState().FenPrinc[5];
            int visible = 0;
            if (p5 > 0)
                cvi::GetPanelAttribute(p5, cvi::ATTR_VISIBLE, visible);
            shownWhenSent = visible;
        }
        return io.write(v, b, n, done);
    };
    SetCommandIo(watching);
    panel = CreateControleAnalyser();
    // The plain functions go back before the test ends, as the wrapper refers to local variables
    // of this test.
    SetCommandIo(io);
    EXPECT_EQ(shownWhenSent, 0) << "the set-up goes out before the panel shows";
    int shown = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_VISIBLE, shown);
    EXPECT_EQ(shown, 1);
    ASSERT_GT(panel, 0);
    // Two flags were set, but all four must read 0 after the build.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(data[MemoireAffichee[n]], 0);
    EXPECT_EQ(sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) { return s.setupsTaken; }), taken + 1);
    // The main window takes the analyser's height; the panel sits at its top left.
    int h = 0, top = -1, left = -1;
    cvi::GetPanelAttribute(main, cvi::ATTR_HEIGHT, h);
    cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, left);
    EXPECT_EQ(h, 280);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ScopeState().FenPrinc[5], panel);
    std::string title;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Harmonic Analyser Control");

    // Nothing recalled: nothing sent.
    cvi::DiscardPanel(panel);
    // The first build cleared the recalled flags, so this one starts from a live set-up. Clear
    // removes the earlier SYST:SET from the record, which would otherwise fail the loop below.
    Clear();
    panel = CreateControleAnalyser();
    for (const std::string& c : Sent())
        EXPECT_EQ(c.rfind("SYST:SET", 0), std::string::npos) << c;
}

// A two-channel build is compared with a four-channel one in the same test, which also shows that
// nothing of the first build stays behind in the second.
TEST_F(AnalyserPanelTest, TwoChannelInstrumentsDimCh3AndCh4AndLoseTheirUnitItems)
{
    twoChannelsFlag = 1;
    BuildAnalyser();
    // Controls are numbered from a base plus the channel index, so 2 and 3 are CH3 and CH4. A unit
    // entry of 0 in the menu structure means that the bar has no such item.
    for (int n : {2, 3}) {
        EXPECT_EQ(Attr(kCtrlVoie + n, cvi::ATTR_DIMMED), 1) << n;
        EXPECT_EQ(Attr(kCtrlSensib + n, cvi::ATTR_DIMMED), 1) << n;
        EXPECT_EQ(Attr(kCtrlPosition + n, cvi::ATTR_DIMMED), 1) << n;
        EXPECT_EQ(Attr(kCtrlPosition + n, cvi::ATTR_INDICATOR), 1) << n;
        EXPECT_EQ(Attr(kCtrlAutosetVoie + n, cvi::ATTR_VISIBLE), 0) << n;
        EXPECT_EQ(MenuAnalyser().unite[n], 0) << n;
    }
    for (int n : {0, 1}) {
        EXPECT_EQ(Attr(kCtrlVoie + n, cvi::ATTR_DIMMED), 0) << n;
        EXPECT_NE(MenuAnalyser().unite[n], 0) << n;
    }
    std::vector<std::string> vertical;
    for (const cvi::MenuEntry& e : cvi::MenuEntries(MenuAnalyser().bar, MenuAnalyser().vertical))
        vertical.push_back(e.text);
    EXPECT_EQ(vertical, (std::vector<std::string>{"ch1 vertical unit", "ch2 vertical unit"}));
    // Dimming has to refuse the operation and not just look grey: a commit on the dimmed CH3
    // button is answered with UIE_NOT_ACCESSIBLE.
    EXPECT_EQ(cvi::OperateCommit(panel, kCtrlVoie + 2), cvi::UIE_NOT_ACCESSIBLE);

    // Four channels: all there.
    cvi::DiscardPanel(panel);
    twoChannelsFlag = 0;
    BuildAnalyser();
    for (int n : {2, 3}) {
        EXPECT_EQ(Attr(kCtrlAutosetVoie + n, cvi::ATTR_VISIBLE), 1) << n;
        EXPECT_EQ(Attr(kCtrlVoie + n, cvi::ATTR_DIMMED), 0) << n;
        EXPECT_NE(MenuAnalyser().unite[n], 0) << n;
    }
}

TEST_F(AnalyserPanelTest, TheReferenceListNamesTheHarmonicsAndSendsTheRank)
{
    BuildAnalyser();
    std::vector<int> values;
    const std::vector<std::string> items = Items(panel, kCtrlARef, &values);
    // A wrong count stops the test here, since the lines below index up to entry 30.
    ASSERT_EQ(items.size(), 31u);
    EXPECT_EQ(items[0], "Fundamental");
    EXPECT_EQ(items[1], "Harmonic 2");
    EXPECT_EQ(items[30], "Harmonic 31");
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(values[std::size_t(i)], i);
    // The stored value counts from 0 and the command from 1: entry 4 is "Harmonic 5", is kept as 4
    // and goes out as HARM 5.
    ASSERT_EQ(cvi::OperateSetIndex(panel, kCtrlARef, 4), 0);
    EXPECT_EQ(data[Harmonique], 4);
    EXPECT_EQ(Sent(), (std::vector<std::string>{":DISP:MEAS:HARM 5"}));

    // French.
    cvi::DiscardPanel(panel);
    // The language is set before the build because the list texts are made during it. The rank of
    // 4 chosen above is still in data and has to be selected again.
    LangueAppli = 1;
    BuildAnalyser();
    EXPECT_EQ(Items(panel, kCtrlARef)[0], "Fondamental");
    EXPECT_EQ(Int(kCtrlARef), 4) << "the stored rank is selected";
}

// The build marks the stored index 1; choosing item 3 must move the mark, store 3 and send the
// rate that the item's text shows, 16.
TEST_F(AnalyserPanelTest, AveragingChecksOneItemAndSendsItsIndex)
{
    data[Moyennage] = 1;
    BuildAnalyser();
    const AnalyserMenu& m = MenuAnalyser();
    EXPECT_TRUE(Checked(m.moyennage[1]));
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.moyennage[3]), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Checked(m.moyennage[i]), i == 3) << i;
    EXPECT_EQ(data[Moyennage], 3);
    EXPECT_EQ(Sent(), (std::vector<std::string>{":AVER:COUN 16"}));
    // The link count is back at 0, so the menu handler gave up the link it took.
    EXPECT_EQ(DialCom.load(), 0);
    std::string text;
    cvi::GetMenuBarAttribute(m.bar, m.moyennage[3], cvi::ATTR_ITEM_NAME, text);
    EXPECT_EQ(text, "Average rate: 16");
}

TEST_F(AnalyserPanelTest, ControlsStoreSendAndRefresh)
{
    BuildAnalyser();
    // One row a control: the value set on it and the exact commands expected. The record is
    // cleared before each row, so a command too many fails as well as a missing one.
    struct Case {
        const char* what;
        int control;
        cvi::Value value;
        std::vector<std::string> sent;
    } const cases[] = {
        {"CH2 on", kCtrlVoie + 1, 1, {":DISP:TRAC:STAT2 1"}},
        {"CH1 coupling GND", kCtrlCouplage, 2, {":INP1:COUP GROUND"}},
        {"CH3 bandwidth 5kHz", kCtrlBande + 2, 3, {":BAND3 5kHz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        ASSERT_EQ(cvi::OperateSetValue(panel, c.control, c.value), 0);
        EXPECT_EQ(Sent(), c.sent);
    }
    // The index in data is the offset from the control's base number: kCtrlBande + 2 stores into
    // LimiteBande[2].
    EXPECT_EQ(data[VoieActive[1]], 1);
    EXPECT_EQ(data[Couplage[0]], 2);
    EXPECT_EQ(data[LimiteBande[2]], 3);
    // A position typed in volts becomes the position code the instrument gets.
    Clear();
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlPosition, 50.0), 0);
    EXPECT_NE(data[Decadrage[0]], 0);
    ASSERT_EQ(Sent().size(), 1u);
    // A probe factor below 0.01 with a fraction shows five decimals.
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlSonde + 1, 0.005), 0);
    // The factor is stored as a float, and 0.005 has no exact float value, so the comparison
    // allows for the rounding.
    EXPECT_FLOAT_EQ(data[Sonde[1]], 0.005f);
    EXPECT_EQ(Attr(kCtrlSonde + 1, cvi::ATTR_PRECISION), 5);
    // A refused vertical autoset says so; the channel stays on.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) { return b.verticalProbe = 2.0; });
    Clear();
    ASSERT_EQ(cvi::OperateCommit(panel, kCtrlAutosetVoie + 1), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "message |CH2 vertical autoset impossible");
    EXPECT_EQ(data[VoieActive[1]], 1);
}

TEST_F(AnalyserPanelTest, MenuMarksAndTheToolbar)
{
    // The link and module flags are set before the build, as the menu's contents and the toolbar's
    // last entries are decided there.
    ScopeState().OptionIP = 1;
    ScopeState().ModuleWifi = 0;
    ScopeState().DialUSB = 1;
    LangueAppli = 2;
    BuildAnalyser();
    const AnalyserMenu& m = MenuAnalyser();
    EXPECT_TRUE(Checked(m.analyser));
    EXPECT_FALSE(Checked(m.scope));
    EXPECT_FALSE(Checked(m.recorder));
    EXPECT_EQ(m.reseau, 0) << "connected with -ip: no Network item";
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Checked(m.langues[k]), k == 2) << k;
    int dimmed = 0;
    cvi::GetMenuBarAttribute(m.bar, m.wifi, cvi::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    std::vector<std::string> menus;
    for (int id : cvi::Menus(m.bar)) {
        std::string t;
        cvi::GetMenuBarAttribute(m.bar, id, cvi::ATTR_ITEM_NAME, t);
        menus.push_back(t);
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"File", "Instrument", "Vertical", "Horizontal", "Tools", "Help"}));
    // Toolbar: four mode buttons, print, help, the link's picture and text; the buttons run
    // their menu items.
    const int tb = ToolbarAnalyser();
    ASSERT_GT(tb, 0);
    const int tp = cvi::ToolbarPanel(tb);
    const std::vector<int> tools = cvi::Controls(tp);
    // The count is asserted first because the lines below pick tools by position.
    ASSERT_EQ(tools.size(), 11u);
    std::string text;
    cvi::GetCtrlVal(tp, tools.back(), text);
    EXPECT_EQ(text, "USB");
    Clear();
    ASSERT_EQ(cvi::OperateCommit(tp, tools[5]), 0);  // print
    ASSERT_EQ(cvi::OperateCommit(tp, tools[7]), 0);  // help
    EXPECT_EQ(calls, (std::vector<std::string>{"print", "help"}));
}

TEST_F(AnalyserPanelTest, ModesToolsAndHelpMenus)
{
    BuildAnalyser();
    const AnalyserMenu& m = MenuAnalyser();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.analyser), 0);
    EXPECT_TRUE(calls.empty()) << "Analyser does nothing";
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.recorder), 0);
    // The display is closed with the mode being left, 2, before the new mode 1 is stored.
    // Reversing the two would give "Fermer 1".
    EXPECT_EQ(calls, (std::vector<std::string>{"Fermer 2", "MajPanel 1 1"}));
    EXPECT_EQ(data[ModeAppareil], 1);
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], ":DEV:MODE REC");
    EXPECT_EQ(DialCom.load(), 0);

    // The recorder item stored mode 1, so the analyser's mode is put back before the other items
    // run.
    data[ModeAppareil] = 2;
    Clear();
    // The items run in this order and each leaves one line, so the two lists pair up entry by
    // entry. The unit hook gets the channel counted from 0.
    for (int item : {m.unite[1], m.unite[3], m.reseau, m.wifi, m.autotest, m.infos, m.firmware, m.langues[1], m.help,
                     m.about, m.print, m.exit})
        cvi::CallMenuCallback(m.bar, item);
    EXPECT_EQ(calls, (std::vector<std::string>{"unit 1", "unit 3", "network", "wifi", "autotest", "system infos",
                                               "firmware", "language 1", "help", "about", "print", "exit"}));
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(AnalyserPanelTest, SetupSaveAndRecall)
{
    namespace fs = std::filesystem;
    BuildAnalyser();
    const AnalyserMenu& m = MenuAnalyser();
    const fs::path dir = remap.string() + "_cfg";
    fs::create_directories(dir);
    // The rank of 7 serves as a marker. It is saved, then set to 0 before the recall, so a 7 read
    // afterwards can only have come from the file.
    data[Harmonique] = 7;
    choices.answer = (dir / "bench.CFG").string();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.saveSetup), 0);
    ASSERT_EQ(choices.requests.size(), 1u);
    EXPECT_EQ(choices.requests[0].filter, "*.CFG");
    EXPECT_EQ(choices.requests[0].folder, "/tmp");
    EXPECT_EQ(choices.requests[0].mode, cvi::FILE_SAVE);
    EXPECT_TRUE(fs::exists(dir / "bench.CFG"));
    // Saving moves the remembered folder from "/tmp" to the file's own, and the recall dialog
    // below must open there.
    EXPECT_EQ(folder, dir.string());

    data[Harmonique] = 0;
    Clear();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.recallSetup), 0);
    EXPECT_EQ(choices.requests.back().mode, cvi::FILE_LOAD);
    EXPECT_EQ(choices.requests.back().folder, dir.string());
    EXPECT_EQ(data[Harmonique], 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"MajPanel 1 1"}));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0].rfind("SYST:SET", 0), 0u);

    // A file that is no set-up changes nothing and rebuilds nothing.
    std::ofstream(dir / "bad.CFG") << "not a set-up";
    choices.answer = (dir / "bad.CFG").string();
    Clear();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.recallSetup), 0);
    EXPECT_EQ(data[Harmonique], 7);
    // Other calls, such as a message, are allowed here; only a rebuild of the panel is not.
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("MajPanel", 0) == 0; }));
    // Cancelled: nothing.
    choices.answer.clear();
    Clear();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.saveSetup), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(DialCom.load(), 0);
    fs::remove_all(dir);
}

// Without the test's hooks the menus reach what the scope menus reach: the vertical-unit and
// system-information panels as popups, the mode switch and the about panel of MenuParts(),
// the set-up folder of the settings, and the language change with its rebuild.
TEST_F(AnalyserPanelTest, TheDefaultsOpenTheSharedPanels)
{
    // This takes out the hooks that SetUp installed, so the test runs the default parts. The
    // recording is done one level lower, in the scope menus' parts.
    ResetAnalyserParts();
    ResetMenuParts();
    std::vector<std::string> seen;
    ScopeMenuParts& mp = MenuParts();
    mp.MajPanel = [&](int p, int rebuild) { seen.push_back("MajPanel " + std::to_string(p == panel) + std::to_string(rebuild)); };
    mp.APropos = [&] { seen.push_back("about"); };
    std::snprintf(mp.RepSetup, mp.TailleRep, "%s", "/tmp/setups");
    // The language change replaces the help copy in the data folder: the test's own.
    const std::filesystem::path data = remap.string() + "_data";
    // From here to the end of the test the name data is this path and hides the set-up database of
    // the same name.
    std::filesystem::create_directories(data / "help");
    mp.DossierDonnees = data.string();
    mp.DossierProgramme = data.string();
    BuildAnalyser();
    const AnalyserMenu& m = MenuAnalyser();
    // Popups are counted from the number open now. Each one is removed after its check, so the
    // next check again expects one more than this.
    const std::size_t popups = cvi::Popups().size();
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.unite[1]), 0);
    ASSERT_EQ(cvi::Popups().size(), popups + 1);
    int resource = 0;
    cvi::GetPanelAttribute(cvi::Popups().back(), cvi::ATTR_RESOURCE_ID, resource);
    EXPECT_EQ(resource, kPanelEchelleVert);
    cvi::RemovePopup(0);
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.infos), 0);
    ASSERT_EQ(cvi::Popups().size(), popups + 1);
    cvi::GetPanelAttribute(cvi::Popups().back(), cvi::ATTR_RESOURCE_ID, resource);
    EXPECT_EQ(resource, kPanelSyst);
    cvi::RemovePopup(0);
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.about), 0);
    ASSERT_EQ(cvi::OperateMenu(m.bar, m.langues[1]), 0);
    EXPECT_EQ(LangueAppli, 1);
    // This hook writes its two digits without a space: "11" is the panel under test, then the
    // rebuild flag.
    EXPECT_EQ(seen, (std::vector<std::string>{"about", "MajPanel 11"}));
    EXPECT_EQ(AnalyserParts().DossierSetup(), "/tmp/setups");
    AnalyserParts().ChoisirDossierSetup("/data/cfg");
    EXPECT_STREQ(mp.RepSetup, "/data/cfg");
    // The hooks refer to local variables of this test, so they are taken out before it returns.
    ResetMenuParts();
    std::filesystem::remove_all(data);
}

} // namespace
