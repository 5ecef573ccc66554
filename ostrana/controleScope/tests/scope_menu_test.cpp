// The scope menus and keys on the panel model, against the simulated box.
#include "scope_menu_fixture.h"

using namespace ostrana;
using menu_test::ScopeMenuTest;

namespace {

// --- File ------------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, TraceFilesNeedANetworkLinkThatIsNotWifi)
{
    // Either flag alone is enough to refuse the file functions; the last row, with both at 0, is
    // the one that lets them through.
    struct Case {
        int usb, wifi;
        bool allowed;
    } const cases[] = {{1, 0, false}, {0, 1, false}, {0, 0, true}};
    for (const Case& c : cases) {
        ScopeState().DialUSB = c.usb;
        ScopeState().DialWiFi = c.wifi;
        Build();
        messages.clear();
        dialogs.files.clear();
        for (int item : {I().SaveTrcVoie[0], I().SaveTxtVoie[0], I().OpenTrcMem[0]}) {
            // Runs the callback directly, not through Menu(), so that the link check is reached
            // although SaveTrcVoie[0] is dimmed while its channel is off.
            cvi::CallMenuCallback(I().menuBar, item);
            EXPECT_EQ(DialCom.load(), 0);
        }
        SCOPED_TRACE(c.usb ? "USB" : c.wifi ? "Wi-Fi" : "Ethernet");
        // Three items give either three dialogs and no warning, or three warnings and no dialog.
        // No path is queued, so the allowed dialogs end as cancelled and no file is transferred.
        EXPECT_EQ(dialogs.files.size(), c.allowed ? 3u : 0u);
        EXPECT_EQ(messages.size(), c.allowed ? 0u : 3u);
        if (!c.allowed) {
            EXPECT_EQ(messages[0], "WARNING !|Function only possible if ETHERNET link is running");
        }
        // Each case needs a newly built panel, so the old one goes first.
        cvi::DiscardPanel(panel);
    }
}

TEST_F(ScopeMenuTest, TraceDialogsTakeTheModesPatternAndTheNextOpensInTheSavedFilesFolder)
{
    // Writes the starting folder into the buffer the menu code uses, limited to its size
    // TailleRep.
    std::snprintf(MenuParts().RepTrace, MenuParts().TailleRep, "%s", "/start/traces");
    data[VoieActive[1]] = 1;
    Build();
    EXPECT_TRUE(Dimmed(I().SaveTrcVoie[0]));  // a channel that is off has nothing to save
    EXPECT_FALSE(Dimmed(I().SaveTrcVoie[1]));
    // The first dialog is accepted and the second cancelled. Both are needed: the second shows
    // which folder the accepted path left behind, and that cancelling does not change it.
    dialogs.paths = {"/data/run 7/first.TRC", ""};
    Menu(I().SaveTrcVoie[1]);
    Menu(I().SaveTrcVoie[1]);
    ASSERT_EQ(dialogs.files.size(), 2u);
    EXPECT_EQ(dialogs.files[0].folder, "/start/traces");
    EXPECT_EQ(dialogs.files[0].filter, "*.TRC");
    EXPECT_EQ(dialogs.files[0].title, "Save...");
    EXPECT_EQ(dialogs.files[0].mode, cvi::FILE_SAVE);
    EXPECT_EQ(dialogs.files[1].folder, "/data/run 7");
    // A cancelled dialog keeps the folder.
    EXPECT_STREQ(MenuParts().RepTrace, "/data/run 7");

    // SPO mode: ".PER" files, and the texts of its items.
    cvi::DiscardPanel(panel);
    // Mode 16 is SPO. It is set before Build(), where the bar takes on the texts of the mode.
    data[ModeAppareil] = 16;
    Build();
    std::string text;
    cvi::GetMenuBarAttribute(I().menuBar, I().FichierSaveTrc, cvi::ATTR_ITEM_NAME, text);
    EXPECT_EQ(text, "Save Trace (.per)");
    Menu(I().OpenTrcMem[0]);
    ASSERT_EQ(dialogs.files.size(), 3u);
    EXPECT_EQ(dialogs.files[2].filter, "*.PER");
    EXPECT_EQ(dialogs.files[2].title, "Open...");
    EXPECT_EQ(dialogs.files[2].mode, cvi::FILE_LOAD);
}

TEST_F(ScopeMenuTest, SetupSaveAndRecallGoThroughCfgFilesAndARecallRebuilds)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ostrana_menu_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Points the set-up folder at a directory of this process, which the dialog must then offer as
    // its start.
    std::snprintf(MenuParts().RepSetup, MenuParts().TailleRep, "%s", dir.c_str());
    Build();
    const std::string file = (dir / "bench.CFG").string();
    data[Graticule] = 1;
    dialogs.paths = {file};
    Menu(I().FichierSaveCfg);
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.files[0].filter, "*.CFG");
    EXPECT_EQ(dialogs.files[0].folder, dir.string());
    EXPECT_TRUE(fs::exists(file));

    // Flipped after saving, so a 1 found after the recall can only have come from the file.
    data[Graticule] = 0;
    // Drops what the save logged and sent, so the checks below see just the recall.
    Clear();
    dialogs.paths = {file};
    Menu(I().FichierRappelCfg);
    EXPECT_EQ(data[Graticule], 1);
    // Argument 1 asks for a rebuild, which the recall needs because any setting shown on the panel
    // may have changed.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MajPanel 1"), calls.end());
    EXPECT_NE(IndexSent(":TRIG:RUN:STAT 0"), std::string::npos);  // the acquisition stopped first
    EXPECT_EQ(DialCom.load(), 0);
    fs::remove_all(dir);
}

// --- Instrument ---------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, SpoInSpoModeChangesNothing)
{
    data[ModeAppareil] = 16;
    Build();
    // Choosing the mode that is already running must not restart it: no command, no window closed,
    // no rebuild.
    Menu(I().Inst[1]);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(data[ModeAppareil], 16);
}

TEST_F(ScopeMenuTest, SpoOnATwoChannelUnitSwitchesChannelThreeOffFirst)
{
    // Build() copies this flag into ScopeState, so it is set beforehand.
    twoChannelsFlag = 1;
    data[VoieActive[2]] = 1;
    Build();
    // Shows channel 3 as on in its control as well as in the record; the Clear() after it keeps
    // this preparation out of the log.
    cvi::SetCtrlVal(panel, kCtrlVoie + 2, 1);
    Clear();
    Menu(I().Inst[1]);
    EXPECT_EQ(data[ModeAppareil], 16);
    EXPECT_EQ(data[VoieActive[2]], 0);
    const std::vector<std::string> sent = Sent();
    const std::size_t mode = IndexSent(":DEV:MODE");
    ASSERT_NE(mode, std::string::npos) << testing::PrintToString(sent);
    ASSERT_GT(mode, 0u);  // the channel command went first
    // The trace display is closed before anything else and the panel is rebuilt last, once the
    // mode and the channels have their new values.
    EXPECT_EQ(calls.front(), "Fermer 0");
    EXPECT_EQ(calls.back(), "MajPanel 1");
    // The switch waits twice, 0.5 s and 1.0 s. The fake clock records the delays, so their number
    // can be checked.
    EXPECT_EQ(clock.DelaysOf(0.5), 1u);
    EXPECT_EQ(clock.DelaysOf(1.0), 1u);
    EXPECT_EQ(DialCom.load(), 0);
}

// --- Horizontal -----------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, AveragingIsOutOfReachWithoutRepetitiveSignalAndKeepsItsRate)
{
    data[AcquisitionRepetitive] = 0;
    // A rate is stored while repetitive acquisition is off. The submenu is then dimmed, yet its
    // tick must still show the stored rate.
    data[Moyennage] = 3;
    Build();
    EXPECT_TRUE(Dimmed(I().HorizMoy));
    EXPECT_TRUE(Checked(I().HorizMoyValeur[3]));
    // The item toggles: this click turns the repetitive signal on and makes averaging reachable,
    // and the one at the end turns it off and dims averaging again.
    Menu(I().HorizSignalRp);
    EXPECT_FALSE(Dimmed(I().HorizMoy));
    EXPECT_TRUE(Checked(I().HorizSignalRp));
    EXPECT_EQ(data[Moyennage], 3);
    Menu(I().HorizMoyValeur[1]);
    EXPECT_EQ(data[Moyennage], 1);
    EXPECT_TRUE(Checked(I().HorizMoyValeur[1]));
    EXPECT_FALSE(Checked(I().HorizMoyValeur[3]));
    Menu(I().HorizSignalRp);
    EXPECT_TRUE(Dimmed(I().HorizMoy));
    EXPECT_EQ(DialCom.load(), 0);
}

// --- Measure --------------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, ModeCurseursBitsFromEveryStartingWord)
{
    // Starting words, then the word after each item (scope mode, cursors not free, channel 1
    // shown, automatic phase on CH1).
    const std::uint16_t starts[] = {0x00, 0x01, 0x02, 0x08, 0x10, 0x11, 0x1A, 0x04};
    // Column k of a row is the word expected from starts[k]. The rows show the rules: snap and the
    // two phase items exclude each other when switched on, 0x10 toggles on its own, and 0x04 is
    // carried along unchanged. "phase CH1" turns 0x11 into 0x18, clearing 0x01 and setting 0x08.
    // From 0x1A its bit is already set, so just that bit goes, leaving 0x12.
    struct Row {
        const char* item;
        std::uint16_t after[8];
    } const rows[] = {
        {"snap", {0x01, 0x00, 0x01, 0x01, 0x11, 0x10, 0x11, 0x05}},
        {"free", {0x01, 0x01, 0x01, 0x01, 0x11, 0x11, 0x11, 0x05}},
        {"phase CH1", {0x08, 0x08, 0x08, 0x00, 0x18, 0x18, 0x12, 0x0C}},
        {"manual phase", {0x02, 0x02, 0x00, 0x02, 0x12, 0x12, 0x18, 0x06}},
        {"automatic", {0x10, 0x11, 0x12, 0x18, 0x00, 0x01, 0x0A, 0x14}},
    };
    data[VoieActive[0]] = 1;
    Build();
    // Same order as rows, since both are read with index r.
    const int items[] = {I().MeasManu, I().MeasCurseurs, I().MeasPhaseVoie[0], I().MeasManuPhase, I().MeasAuto};
    for (std::size_t r = 0; r < std::size(rows); ++r)
        for (std::size_t k = 0; k < std::size(starts); ++k) {
            // All three fields are set again for every combination, because the items change them:
            // the free cursors item sets CurseursLibres, for example, and that would alter the
            // next result.
            data[ModeCurseurs] = starts[k];
            data[CurseursLibres] = 0;
            data[VoiePhase] = 0;
            Menu(items[r]);
            EXPECT_EQ(data[ModeCurseurs], rows[r].after[k])
                << rows[r].item << " from 0x" << std::hex << int(starts[k]);
        }
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(ScopeMenuTest, AutomaticPhaseChannelItemsMoveOrSwitchOff)
{
    // All four channels are on, so the phase items of channels 2 and 3 can be chosen.
    for (int n = 0; n < 4; ++n)
        data[VoieActive[n]] = 1;
    Build();
    Menu(I().MeasPhaseVoie[1]);
    EXPECT_EQ(data[ModeCurseurs] & kPhaseAuto, kPhaseAuto);
    EXPECT_EQ(data[VoiePhase], 1);
    EXPECT_TRUE(Checked(I().MeasPhaseVoie[1]));
    // Another channel while automatic phase is on moves it there; the bit stays set and the tick
    // follows VoiePhase.
    Menu(I().MeasPhaseVoie[2]);
    EXPECT_EQ(data[ModeCurseurs] & kPhaseAuto, kPhaseAuto);
    EXPECT_EQ(data[VoiePhase], 2);
    EXPECT_FALSE(Checked(I().MeasPhaseVoie[1]));
    EXPECT_TRUE(Checked(I().MeasPhaseVoie[2]));
    // The channel that is already ticked acts as the off switch.
    Menu(I().MeasPhaseVoie[2]);
    EXPECT_EQ(data[ModeCurseurs] & kPhaseAuto, 0);
    EXPECT_FALSE(Checked(I().MeasPhaseVoie[2]));
}

TEST_F(ScopeMenuTest, FreeThenSnapCursorsInOneStep)
{
    data[VoieActive[0]] = 1;
    Build();
    Menu(I().MeasCurseurs);
    EXPECT_EQ(data[CurseursLibres], 1);
    EXPECT_TRUE(Checked(I().MeasCurseurs));
    // With free cursors on, snap clears CurseursLibres and keeps the measurement bit. With them
    // off, the same item would toggle the bit away, as the table in
    // ModeCurseursBitsFromEveryStartingWord shows for 0x01.
    Menu(I().MeasManu);
    EXPECT_EQ(data[CurseursLibres], 0);
    EXPECT_EQ(data[ModeCurseurs] & kCurseursMesure, kCurseursMesure);
    EXPECT_TRUE(Checked(I().MeasManu));
    EXPECT_FALSE(Checked(I().MeasCurseurs));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "curseurs"), calls.end());
}

TEST_F(ScopeMenuTest, SpoFreeCursorsOffLeaveNoMeasurementMode)
{
    data[ModeAppareil] = 16;
    // Starts with two mode bits set and free cursors on, so the zero expected below proves that
    // the whole word is cleared and not one bit.
    data[ModeCurseurs] = 0x03;
    data[CurseursLibres] = 1;
    Build();
    Menu(I().MeasCurseurs);
    EXPECT_EQ(data[CurseursLibres], 0);
    EXPECT_EQ(data[ModeCurseurs], 0);
    EXPECT_FALSE(Checked(I().MeasCurseurs));
}

TEST_F(ScopeMenuTest, SpoBarLosesTheScopeOnlyItems)
{
    twoChannelsFlag = 1;
    data[ModeAppareil] = 16;
    ScopeState().OptionIP = 1;
    Build();
    const int bar = I().menuBar;
    // These items must be gone from the bar, not just dimmed, hence the test for existence.
    // VertEchelle[2] belongs to the third channel, while VertEchelle[1] in the second list stays.
    for (int item : {I().VertMath[0], I().VertEchelle[2], I().HorizSignalRp, I().HorizMoy, I().FichierSaveTxt,
                     I().AffichModeAff, I().MeasRef, I().MeasAuto, I().MeasManu, I().MeasPhase, I().UtilExcel,
                     I().UtilReseau})
        EXPECT_FALSE(cvi::MenuItemExists(bar, item)) << item;
    for (int item : {I().VertEchelle[1], I().HorizMinMax, I().MeasManuPhase, I().MeasCurseurs, I().UtilLangue})
        EXPECT_TRUE(cvi::MenuItemExists(bar, item)) << item;
    EXPECT_TRUE(Checked(I().Inst[1]));
    EXPECT_FALSE(Checked(I().Inst[0]));
}

// --- Display -----------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, PersistenceKeepsTheDisplayModeAndVectorSwitchesItOff)
{
    // Mode 2 is the envelope display, the mode that persistence has to bring back later.
    data[ModeAffichage] = 2;
    Build();
    EXPECT_TRUE(Checked(I().AffichModeAffEnvelopp));
    Clear();
    // Turning persistence on stores mode 1 in the record and remembers the 2. The second click on
    // the same item restores it, tick included.
    Menu(I().AffichModeAffRemanence);
    EXPECT_EQ(*MenuParts().Persistance, 1);
    EXPECT_EQ(data[ModeAffichage], 1);
    EXPECT_FALSE(Checked(I().AffichModeAffEnvelopp));
    Menu(I().AffichModeAffRemanence);
    EXPECT_EQ(data[ModeAffichage], 2);
    EXPECT_TRUE(Checked(I().AffichModeAffEnvelopp));
    // On once more, so that the vector item meets active persistence and has to switch it off
    // itself.
    Menu(I().AffichModeAffRemanence);
    Menu(I().AffichModeAffVecteur);
    EXPECT_EQ(*MenuParts().Persistance, 0);
    EXPECT_FALSE(Checked(I().AffichModeAffRemanence));
    EXPECT_TRUE(Checked(I().AffichModeAffVecteur));
    EXPECT_EQ(Sent().size(), 4u);  // one display-mode command per item
}

TEST_F(ScopeMenuTest, FftWindowDimsVectorEnvelopeAndMinMax)
{
    // Set before Build(), which dims the items when an FFT window is open.
    fftFlag = 1;
    Build();
    EXPECT_TRUE(Dimmed(I().AffichModeAffVecteur));
    EXPECT_TRUE(Dimmed(I().AffichModeAffEnvelopp));
    EXPECT_TRUE(Dimmed(I().HorizMinMax));
    // The flag is still 1 here: the function follows its argument, not the state of the window.
    DimModesAffichage(false);
    EXPECT_FALSE(Dimmed(I().AffichModeAffVecteur));
    EXPECT_FALSE(Dimmed(I().AffichModeAffEnvelopp));
    EXPECT_FALSE(Dimmed(I().HorizMinMax));
}

// --- Tools and Help ---------------------------------------------------------------------------

TEST_F(ScopeMenuTest, AutotestReportsItsResult)
{
    Build();
    Menu(I().UtilAutotest);
    // Fatal, since the next line reads messages[0]. The text arrives there as "title|text" through
    // the fixture's handler.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "AutoTest|AutoTest end : no error.");
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(ScopeMenuTest, LanguageItemRebuildsInTheChosenLanguage)
{
    Build();
    EXPECT_TRUE(Checked(I().Langue[0]));
    Menu(I().Langue[1]);
    EXPECT_EQ(LangueAppli, 1);
    // The rebuild is just logged by the fixture, so the next line relabels the bar by hand to
    // check the texts.
    EXPECT_EQ(calls.back(), "MajPanel 1");
    ChangeLangueMenuScope(I().menuBar);
    std::string text;
    cvi::GetMenuBarAttribute(I().menuBar, I().UtilLangue, cvi::ATTR_ITEM_NAME, text);
    EXPECT_EQ(text, "Langue");
    // LangueAppli is global and would carry over to later tests, so it goes back to 0, which also
    // checks the return to English.
    LangueAppli = 0;
    ChangeLangueMenuScope(I().menuBar);
    cvi::GetMenuBarAttribute(I().menuBar, I().UtilLangue, cvi::ATTR_ITEM_NAME, text);
    EXPECT_EQ(text, "Language");
}

TEST_F(ScopeMenuTest, WifiItemFollowsTheLinkAndTheModule)
{
    // Without the module the item is dimmed. With it, either a running Wi-Fi link or the
    // activation flag is enough to turn the text into "Deactivate".
    struct Case {
        int module, dialWifi, activ;
        const char* text;
        bool dimmed;
    } const cases[] = {
        {0, 0, 0, "Activate WiFi ...", true},
        {1, 0, 0, "Activate WiFi ...", false},
        {1, 0, 1, "Deactivate WiFi ...", false},
        {1, 1, 0, "Deactivate WiFi ...", false},
    };
    for (const Case& c : cases) {
        ScopeState().ModuleWifi = c.module;
        ScopeState().DialWiFi = c.dialWifi;
        *MenuParts().ActivWiFi = c.activ;
        Build();
        std::string text;
        cvi::GetMenuBarAttribute(I().menuBar, I().UtilWifi, cvi::ATTR_ITEM_NAME, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(Dimmed(I().UtilWifi), c.dimmed);
        cvi::DiscardPanel(panel);
    }
    // Over a Wi-Fi link the item asks first; No (also Escape) changes nothing.
    ScopeState().DialWiFi = 1;
    Build();
    int closes = 0;
    // Adds the argument instead of counting calls, so closes rises only when the function is
    // called with a non-zero argument.
    MenuParts().ToutFermer = [&](int wifi) { closes += wifi; };
    // Button 2 is No. It is also the Enter button, so confirming without reading does not close
    // the link.
    dialogs.answers = {2};
    Menu(I().UtilWifi);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "WiFi");
    EXPECT_EQ(dialogs.boxes[0].enterButton, 2);
    EXPECT_EQ(closes, 0);
    // Button 1 confirms, and then everything is closed with argument 1.
    dialogs.answers = {1};
    Menu(I().UtilWifi);
    EXPECT_EQ(closes, 1);
}

TEST_F(ScopeMenuTest, ShortcutHelpStaysOpenAcrossARebuild)
{
    Build();
    // The toolbar is a panel of its own. Its button is looked up by callback name, so the test
    // does not depend on a control number.
    const int toolbar = cvi::ToolbarPanel(ScopeState().gToolbar);
    int button = 0;
    for (int c : cvi::Controls(toolbar)) {
        std::string name;
        cvi::GetCtrlAttribute(toolbar, c, cvi::ATTR_CALLBACK_NAME, name);
        if (name == "AstuceClavier")
            button = c;
    }
    ASSERT_GT(button, 0);
    cvi::OperateCommit(toolbar, button);
    // FenPrinc[1] holds the handle of the help window, and 0 means that it is closed.
    const int help = ScopeState().FenPrinc[1];
    ASSERT_GT(help, 0);
    // Carries out a real rebuild, in which the help window has to survive or be opened again.
    cvi::DiscardPanel(panel);
    Build();
    EXPECT_GT(ScopeState().FenPrinc[1], 0);
    EXPECT_TRUE(cvi::PanelExists(ScopeState().FenPrinc[1]));
    // The window may have a new handle after the rebuild, but then the old one must be gone, or
    // two help windows would be open.
    EXPECT_FALSE(cvi::PanelExists(help) && help != ScopeState().FenPrinc[1]);
    // The button again closes it.
    cvi::OperateCommit(cvi::ToolbarPanel(ScopeState().gToolbar), button);
    EXPECT_EQ(ScopeState().FenPrinc[1], 0);
}

// --- keys -------------------------------------------------------------------------------------

TEST_F(ScopeMenuTest, F9CyclesTheSelectedChannel)
{
    for (int two : {0, 1}) {
        twoChannelsFlag = two;
        ScopeState().VoieSelect = 0;
        Build();
        std::vector<int> seen;
        // Five presses go past the end of the cycle in both cases: four channels wrap after 3, two
        // channels after 1.
        for (int i = 0; i < 5; ++i) {
            // F1 plus 8 is F9.
            cvi::OperateKey(panel, cvi::VKEY_F1 + 8);
            seen.push_back(ScopeState().VoieSelect);
        }
        EXPECT_EQ(seen, two ? (std::vector<int>{1, 0, 1, 0, 1}) : (std::vector<int>{1, 2, 3, 0, 1}));
        // Selecting a channel is a matter of the panel alone and sends no command.
        EXPECT_TRUE(Sent().empty());
        cvi::DiscardPanel(panel);
    }
}

TEST_F(ScopeMenuTest, ArrowsStepTheTimeBaseAndTheSlowestIsSentAgain)
{
    // Starts at the last index of the table, so the first key press has nowhere further to go.
    data[BaseDeTemps] = data[BaseDeTempsAcquisition] = kTbaseIndexCount - 1;
    Build();
    cvi::OperateKey(panel, cvi::VKEY_LEFT);
    EXPECT_EQ(Int(kCtrlBaseTemps), kTbaseIndexCount - 1);
    // The index stays, but the command is still sent, as the first one.
    EXPECT_EQ(IndexSent(":DISP:TRAC:X:PDIV"), 0u) << testing::PrintToString(Sent());
    Clear();
    cvi::OperateKey(panel, cvi::VKEY_RIGHT);
    EXPECT_EQ(Int(kCtrlBaseTemps), kTbaseIndexCount - 2);
    EXPECT_EQ(data[BaseDeTemps], kTbaseIndexCount - 2);
    // Page Down: the selected channel one step less sensitive.
    ScopeState().VoieSelect = 1;
    data[VoieActive[1]] = 1;
    // The check is relative to this value, so it holds whatever sensitivity the record starts
    // with.
    const int before = Int(kCtrlSensib + 1);
    cvi::OperateKey(panel, cvi::VKEY_PAGE_DOWN);
    EXPECT_EQ(Int(kCtrlSensib + 1), before + 1);
    // The key also makes the channel button of the selected channel the active control.
    EXPECT_EQ(cvi::GetActiveCtrl(panel), kCtrlVoie + 1);
}

TEST_F(ScopeMenuTest, CtrlCOnThePanelCopiesTheMainWindow)
{
    Build();
    cvi::InstallPanelCallback(ScopeState().FenPrinc[4], "SortirPanelCallback");
    // The key is pressed on the scope panel, but the panel that ends up on the clipboard is the
    // main window in FenPrinc[4].
    cvi::OperateKey(panel, cvi::KEY_CTRL | 'C');
    EXPECT_EQ(cvi::LastClipboardPanel(), ScopeState().FenPrinc[4]);
}

TEST_F(ScopeMenuTest, F5InSpoRefreshesWithTheLinkFree)
{
    data[ModeAppareil] = 16;
    Build();
    // Builds a minimal trace window by hand: a panel in FenPrinc[32] whose control 55 runs
    // "ParamSPO", which is all F5 needs to find the refresh.
    const int trace = cvi::NewPanel(0, "trace", 0, 0, 200, 200);
    ScopeState().FenPrinc[32] = trace;
    cvi::NewCtrl(trace, cvi::CtrlKind::Command, 55, "Refresh", 0, 0);
    int refreshes = 0;
    bool tookLink = false;
    cvi::BindCtrlCallback("ParamSPO", [&](int, int, int event, void*, int, int) {
        if (event == cvi::EVENT_COMMIT) {
            ++refreshes;
            // The refresh takes the link itself.
            tookLink = TryTakeDialCom();
            // Given back at once, because the fixture expects a free link after the key's callback
            // and the second half of the test sends commands.
            if (tookLink)
                ReleaseDialCom();
        }
        return 0;
    });
    cvi::InstallCtrlCallback(trace, 55, "ParamSPO");
    cvi::OperateKey(panel, cvi::VKEY_F1 + 4);
    EXPECT_EQ(refreshes, 1);
    // Fails if the key handler still holds the link while it triggers the refresh.
    EXPECT_TRUE(tookLink);
    EXPECT_EQ(IndexSent(":AUTOS:EXE"), std::string::npos) << "no autoset in SPO mode";
    // In scope mode F5 is not the refresh but the Autoset button's shortcut.
    cvi::DiscardPanel(panel);
    data[ModeAppareil] = 0;
    Build();
    Clear();
    cvi::OperateKey(panel, cvi::VKEY_F1 + 4);
    // The count is still 1, so the second F5 did not reach the refresh button although the trace
    // panel still exists.
    EXPECT_EQ(refreshes, 1);
    EXPECT_NE(IndexSent(":AUTOS:EXE"), std::string::npos) << testing::PrintToString(Sent());
}

} // namespace
