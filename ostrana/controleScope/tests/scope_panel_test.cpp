// The scope panel on the panel model: every action replayed as a person would, with what
// reached the simulated box, what `data` holds after it and what the panel shows.
#include "scope_fixture.h"

#include "ostrana/trace_state.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ostrana;

namespace {

using Commands = std::vector<std::string>;

TEST_F(ScopePanelTest, ChannelThreeOfATwoChannelUnitOpensTheMathEditor)
{
    twoChannelsFlag = 1;
    Build();
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlVoie + 2, 1), 0);
    // The editor gets the index from 0, so the third channel's button gives 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"math editor 2"}));
    EXPECT_EQ(Int(kCtrlVoie + 2), 0) << "the button goes back to the channel's state";
    EXPECT_TRUE(Sent().empty());
    EXPECT_GE(callbacks, 1);

    // In SPO mode the third and fourth columns stay off.
    data[ModeAppareil] = 16;
    cvi::DiscardPanel(panel);
    Build();
    // SetCtrlVal changes the value without running the callback, so the commit event is sent
    // separately. The handler then has to put the button back to 0 itself.
    cvi::SetCtrlVal(panel, kCtrlVoie + 3, 1);
    cvi::CallCtrlCallback(panel, kCtrlVoie + 3, cvi::EVENT_COMMIT);
    EXPECT_EQ(data[VoieActive[3]], 0);
    EXPECT_EQ(Int(kCtrlVoie + 3), 0);
    int dimmed = 0;
    cvi::GetCtrlAttribute(panel, kCtrlSensib + 3, cvi::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
}

TEST_F(ScopePanelTest, ChannelButtonSendsRefreshesAndFollowsTheReference)
{
    // Both channels start off with the reference on CH1. Switching on CH2 alone would leave the
    // reference on a channel that is not shown, which is the case being tested.
    data[VoieActive[0]] = 0;
    data[VoieActive[1]] = 0;
    data[VoieReference] = 0;
    Build();
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlVoie + 1, 1), 0);
    const Commands sent = Sent();
    // Only the first and last commands are fixed: the switch itself and the reference move. What
    // the refresh sends between them may vary, but there must be something.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), ":DISP:TRAC:STAT2 1");
    EXPECT_EQ(sent.back(), ":DISP:CURS:REF INT2") << "the reference moves to the only channel shown";
    EXPECT_EQ(data[VoieActive[1]], 1);
    EXPECT_EQ(data[VoieReference], 1);
    EXPECT_EQ(ScopeState().VoieSelect, 1);
    std::vector<int> values;
    EXPECT_EQ(Items(cvi::ToolbarPanel(ScopeState().gToolbar), 11, &values),
              (std::vector<std::string>{"Meas : CH2"}));
}

TEST_F(ScopePanelTest, TimeBaseWithFftOpenNeverGoesBelowFiveAndFastIndexesZoomTheTrace)
{
    Build();
    // With the FFT open, the requested index 2 is raised to 5, and the stored acquisition index,
    // both controls and the command sent must all agree on that value.
    fftFlag = 1;
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlBaseTemps, 2), 0);
    EXPECT_EQ(data[BaseDeTemps], 5);
    EXPECT_EQ(data[BaseDeTempsAcquisition], 5);
    EXPECT_EQ(Int(kCtrlBaseTemps), 5);
    EXPECT_EQ(Int(kCtrlFreqFFT), 5);
    EXPECT_EQ(Sent().back(), ":DISP:TRAC:X:PDIV 50E-9");

    fftFlag = 0;
    ScopeState().FenPrinc[32] = 99;  // the trace window is open
    // A factor other than 1 makes the handler send the full 0 to 100 range before the new zoom.
    data[FacteurZoom] = 20.0f;
    Clear();
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlBaseTemps, 3), 0);
    EXPECT_EQ(data[BaseDeTemps], 3);
    const Commands sent = Sent();
    // The exact count matters: with the trace window open, index 3 is reached without a time base
    // command for it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], ":DISP:TRAC:ZOOM:H 0,100.000000") << "a zoom is undone first";
    EXPECT_EQ(calls, (std::vector<std::string>{"zoom"})) << "then the trace window zooms index 3";
}

TEST_F(ScopePanelTest, TriggerPositionInDivisionsBecomesSamples)
{
    Build();
    // At this index one division is 0.1 ms and 5000 samples, and the sign turns round on the way:
    // 2.5 divisions become -12500 samples and -0.25 ms, 10 divisions become -50000 samples and -1
    // ms.
    data[BaseDeTemps] = 15;  // 0.1 ms/div
    struct Row {
        double divisions;
        int samples;
        const char* sent;
    } rows[] = {{10, -50000, ":SWE:OFFS:TIME -0.001000"}, {0, 0, ":SWE:OFFS:TIME 0.000000"},
                {2.5, -12500, ":SWE:OFFS:TIME -0.000250"}};
    for (const Row& r : rows) {
        Clear();
        ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlPosTrig, r.divisions), 0);
        EXPECT_EQ(data[PositionTrigger], r.samples) << r.divisions;
        EXPECT_EQ(Sent(), Commands{r.sent});
    }
    // The refresh does the reverse conversion. The last row left -12500 samples, which must read
    // as 2.5 divisions again; -25000 written straight into `data` must read as 5.
    MAJ_controleScope();
    double shown = 0;
    cvi::GetCtrlVal(panel, kCtrlPosTrig, shown);
    EXPECT_DOUBLE_EQ(shown, 2.5);
    data[PositionTrigger] = -25000;
    MAJ_controleScope();
    cvi::GetCtrlVal(panel, kCtrlPosTrig, shown);
    EXPECT_DOUBLE_EQ(shown, 5);
}

TEST_F(ScopePanelTest, TvLineClampsOnlyWithThe525LineStandard)
{
    data[TypeTrigger] = 4;
    Build();
    // Standard 0 is the one with 525 lines: 600 is cut to 525 in `data`, in the control and in the
    // command alike. Standard 1 lets 600 through unchanged.
    data[StandardTV] = 0;
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlLigneTV, 600), 0);
    EXPECT_EQ(data[LigneTV], 525);
    EXPECT_EQ(Int(kCtrlLigneTV), 525);
    EXPECT_EQ(Sent(), Commands{":TRIG:VID:LINE:SEL 525"});
    Clear();
    data[StandardTV] = 1;
    ASSERT_EQ(cvi::OperateSetValue(panel, kCtrlLigneTV, 600), 0);
    EXPECT_EQ(data[LigneTV], 600);
    EXPECT_EQ(Sent(), Commands{":TRIG:VID:LINE:SEL 600"});
}

TEST_F(ScopePanelTest, AutosetAtIndexFiveWithZoomTwentyEndsAtIndexThree)
{
    Build();
    // The set-up is recorded in the simulated box and not written to `data`, so the values checked
    // afterwards have come through the autoset path.
    ConfigScope box = DefaultConfigScope();
    box[BaseDeTemps] = 5;
    box[BaseDeTempsAcquisition] = 5;
    box[FacteurZoom] = 20.0f;
    box[VoieActive[0]] = 1;
    BoxRecord(box);
    // The box's autoset keeps this set-up: the program's step from index 5 is what is looked at.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) { return b.autosetKeepsSetup = true; });
    ASSERT_EQ(cvi::OperateCommit(panel, kCtrlAutoset), 0);
    // Starting from index 5 with zoom 20, the program steps down to index 3 and keeps the zoom
    // factor as it was.
    EXPECT_EQ(data[BaseDeTemps], 3);
    EXPECT_FLOAT_EQ(data[FacteurZoom], 20.0f);
    EXPECT_EQ(Sent().front(), ":DISP:TRAC:Y:PDIV1 2.000000");

    // A refused autoset says so and sends the stored set-up back.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) { return b.autosetProbe = 2.0; });
    Clear();
    ASSERT_EQ(cvi::OperateCommit(panel, kCtrlAutoset), 0);
    // Stops the test here if nothing was recorded, as front() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::string("message |") + Texte(MsgAutoset));
}

TEST_F(ScopePanelTest, LogicAnalyzerStartsBelowTheProgramFolder)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("ostrana_la_path_" + std::to_string(getpid()));
    const fs::path standard = folder / "Logic Analyzer/Vexora/KV2900/Standard";
    // Makes an empty file with its parent folders. Being there is enough, because a start is only
    // recorded in `calls` in this test and nothing is run.
    const auto make = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "";
    };
    // Each case gives the files present, the path in the settings and the single call expected. An
    // empty path means a search: the standard folder wins when both programs exist, the one beside
    // the program folder is taken when it is alone, and when neither exists the message names the
    // standard path.
    struct Case {
        std::vector<fs::path> programs;  // below the program folder
        // Written with backslashes as in the settings; the expected calls show it turned into a
        // path with forward slashes below the program folder.
        std::string pathVelmora;
        std::string call;
    } const cases[] = {
        // The default folder first, then the analyzer beside the program.
        {{standard / "Velmora", folder / "velmora"}, "", "start " + (standard / "Velmora").string()},
        {{folder / "velmora"}, "", "start " + (folder / "velmora").string()},
        // A path of the settings is always taken, relative to the program folder.
        {{folder / "tools/la/Velmora", folder / "velmora"}, "tools\\la\\Velmora",
         "start " + (folder / "tools/la/Velmora").string()},
        // No program there: said so, nothing started.
        {{folder / "velmora"}, "tools\\missing",
         std::string("message ") + Texte(TitreErreurFichier) + "|" + Texte(MsgErreurOuvertureFichier) + "\n" +
             (folder / "tools/missing").string()},
        {{}, "",
         std::string("message ") + Texte(TitreErreurFichier) + "|" + Texte(MsgErreurOuvertureFichier) + "\n" +
             (standard / "Velmora").string()},
    };
    ScopeState().RepConfigCourant = folder.string();
    Build();
    for (const Case& c : cases) {
        // Wiped for each case, otherwise a program left by the case before would be found. In the
        // last case the folder does not exist at all.
        fs::remove_all(folder);
        for (const fs::path& p : c.programs)
            make(p);
        ScopeState().PathVelmora = c.pathVelmora;
        calls.clear();
        ASSERT_EQ(cvi::OperateCommit(panel, kCtrlAnalyseur), 0);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.pathVelmora;
    }
    // Starting the analyzer is a matter for the computer alone, so the box must have heard nothing
    // in any case.
    EXPECT_TRUE(Sent().empty());
    fs::remove_all(folder);
}

TEST_F(ScopePanelTest, LogicAnalyzerProgramIsReallyStartedDetached)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("ostrana_la_" + std::to_string(getpid()));
    fs::create_directories(folder / "bin");
    // The script creates this file when it runs, which is the only sign the test has of a detached
    // process.
    const fs::path mark = folder / "started";
    {
        // The inner block closes the script before it is started. Until then its text may still be
        // in the stream's buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream program(folder / "bin" / "standin");
        program << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
    }
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    fs::permissions(folder / "bin" / "standin", fs::perms::owner_all);
    ResetScopeParts();  // the program's own start
    ScopeState().RepConfigCourant = folder.string();
    ScopeState().PathVelmora = "bin\\standin";
    Build();
    ASSERT_EQ(cvi::OperateCommit(panel, kCtrlAnalyseur), 0);
    // The start does not wait for the program, so the mark is looked for up to 500 times at 10 ms,
    // about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(mark));
    fs::remove_all(folder);
}

TEST_F(ScopePanelTest, RefreshShowsTheDatabase)
{
    Build();
    // FFT open with the acquisition at index 3: both time bases become 5, nothing is sent
    // but the trigger delay.
    fftFlag = 1;
    data[BaseDeTempsAcquisition] = 3;
    data[BaseDeTemps] = 3;
    MAJ_controleScope();
    EXPECT_EQ(data[BaseDeTempsAcquisition], 5);
    EXPECT_EQ(data[BaseDeTemps], 5);
    // rfind with position 0 can only match at the start of the text, so npos means that the
    // command does not begin with the time base prefix.
    for (const std::string& c : Sent())
        EXPECT_EQ(c.rfind(":DISP:TRAC:X:PDIV", 0), std::string::npos) << c;
    fftFlag = 0;

    data[TypeTrigger] = 5;
    MAJ_controleScope();
    std::vector<int> values;
    // Trigger type 5 leaves one source, and its item value is 4 although its position in the list
    // is 0.
    EXPECT_EQ(Items(panel, kCtrlSourceTrig, &values), std::vector<std::string>{"LINE"});
    EXPECT_EQ(values, std::vector<int>{4});

    data[TypeTrigger] = 0;
    ScopeState().Appareil2Voies = 1;
    // Still holds the 4 of the previous read.
    values.clear();
    MAJ_controleScope();
    EXPECT_EQ(Items(panel, kCtrlSourceTrig, &values), (std::vector<std::string>{"CH1", "CH2", "EXT"}));
    // The values are source numbers and not positions: without CH3 and CH4 the third item, EXT,
    // still has the value 3. Code that reads this list must use the value.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 3}));
    ScopeState().Appareil2Voies = 0;

    for (int n = 0; n < 4; ++n)
        data[VoieActive[n]] = 0;
    // The reference names a channel that is off. With no channel shown, the measurement list must
    // be empty rather than offer that one.
    data[VoieReference] = 2;
    MAJ_controleScope();
    EXPECT_TRUE(Items(cvi::ToolbarPanel(ScopeState().gToolbar), 11).empty());

    // The level 50 % button shows in scope mode whatever the trigger kind.
    data[TypeTrigger] = 4;
    MAJ_controleScope();
    int visible = 0;
    cvi::GetCtrlAttribute(panel, kCtrlLevel50, cvi::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);
}

TEST_F(ScopePanelTest, ColumnsForLiveMathAndRecalledChannels)
{
    // A probe factor of 10 multiplies the whole sensitivity list. Index 0 is 2.50mV at factor 1,
    // as the recalled trace below shows, so it becomes 25.0mV here, the last item because the list
    // runs from large to small.
    data[Sonde[0]] = 10.0f;
    data[Sensibilite[0]] = 0;
    data[Sonde[1]] = 1.5f;
    data[Sonde[2]] = 1.005f;
    data[MathActive[3]] = 1;
    std::strcpy(data[FonctionMath[3]], "ch1 +");
    Build();
    const std::vector<std::string> sens = Items(panel, kCtrlSensib);
    ASSERT_EQ(sens.size(), 15u);
    EXPECT_EQ(sens.front(), "1.00kV");
    EXPECT_EQ(sens.back(), "25.0mV");
    EXPECT_EQ(Items(panel, kCtrlBande), (std::vector<std::string>{"15MHz", "1,5MHz", "5kHz"}));
    // The selected value 1 stands for 15MHz, the first item, as the channel's summary text further
    // down confirms.
    EXPECT_EQ(Int(kCtrlBande), 1);
    int decimals[3] = {};
    for (int n = 0; n < 3; ++n)
        cvi::GetCtrlAttribute(panel, kCtrlSonde + n, cvi::ATTR_PRECISION, decimals[n]);
    // The decimals follow the probe factor: 10 and 1.5 are shown with two, while 1.005 needs more
    // and gets five.
    EXPECT_EQ(decimals[0], 2);
    EXPECT_EQ(decimals[1], 2) << "1.5";
    EXPECT_EQ(decimals[2], 5);
    // A math channel has no choice of sensitivity, so its list holds a single entry in divisions.
    EXPECT_EQ(Items(panel, kCtrlSensib + 3), std::vector<std::string>{"1.00div"});
    std::string caption;
    cvi::GetCtrlAttribute(panel, kCtrlVoie + 3, cvi::ATTR_LABEL_TEXT, caption);
    EXPECT_EQ(caption, "MATH4");
    EXPECT_EQ(GetInfosVoie(panel, 0), "CH1: 25.0mV-AC-bwl 15MHz");

    // A recalled trace whose file header names indexes past the tables shows as index 0.
    data[MemoireAffichee[1]] = 1;
    // A reference into the global trace table, not a copy: the changes are seen by the panel and
    // would be seen by later tests, hence the reset at the end.
    EnteteTrace& t = ostrana::dataTrace[1];
    t.IndexSensibilite = 999;
    t.IndexBaseTemps = 77;
    t.CoefSonde = 1;
    std::strcpy(t.Unite, "V");
    std::strcpy(ScopeState().FileNameMem[1], "TRACE1.TRC");
    MajParametresVoies(panel);
    cvi::GetCtrlAttribute(panel, kCtrlVoie + 1, cvi::ATTR_LABEL_TEXT, caption);
    EXPECT_EQ(caption, "MEM2");
    // Index 999 must not read past the sensitivity table nor 77 past the time base table. Both
    // fall back to entry 0, here 2.50mV and 1.00ns/div.
    EXPECT_EQ(Items(panel, kCtrlSensib + 1), std::vector<std::string>{"2.50mV"});
    std::string text;
    cvi::GetCtrlVal(panel, kCtrlMemBdt + 1, text);
    EXPECT_EQ(text, "1.00ns/div");
    t = EnteteTrace{};
}

TEST_F(ScopePanelTest, CursorPositionsReferenceAndTraceToReference)
{
    Build();
    DataTrace.GaucheGraphe = -2;
    EXPECT_EQ(DetectionCurseurs(), VI_SUCCESS);
    // Without measurement cursors on screen, the two are sent to the ends of the record, samples 0
    // and 49999.
    EXPECT_EQ(Sent(), (Commands{":DISP:CURS:TIME1:POS 0", ":DISP:CURS:TIME2:POS 49999"}));
    Clear();
    DataTrace.GaucheGraphe = 128;  // the measurement cursors are shown
    data[FacteurZoom] = 100.0f;
    ScopeParts().PositionsCurseurs = [](double& a, double& b) { a = 10.7, b = 250.2; };
    DetectionCurseurs();
    // The fraction is dropped before the zoom factor is applied: 10.7 becomes 10 and then 1000,
    // not 1070, and 250.2 becomes 25000.
    EXPECT_EQ(Sent(), (Commands{":DISP:CURS:TIME1:POS 1000", ":DISP:CURS:TIME2:POS 25000"}));
    // Puts the global back to the value for hidden cursors.
    DataTrace.GaucheGraphe = -2;

    for (int n = 0; n < 4; ++n)
        data[VoieActive[n]] = n == 1 || n == 3;
    // Channel 2 is off while 1 and 3 are on, so the reference falls to the lowest channel shown.
    // With none on, the result is 0.
    data[VoieReference] = 2;
    EXPECT_EQ(GetMesureReference(), 1);
    data[VoieActive[1]] = 0;
    data[VoieActive[3]] = 0;
    EXPECT_EQ(GetMesureReference(), 0);

    for (int n = 0; n < 4; ++n)
        data[VoieActive[n]] = n == 0 || n == 2;
    calls.clear();
    // The commit works as a toggle. The first one takes a reference for each channel shown, and
    // channels 0 and 2 give the calls 1 and 3.
    MemCallback(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(data[ReferenceAffichee[0]], 1);
    EXPECT_EQ(data[ReferenceAffichee[2]], 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"raz ref 1", "raz ref 3"}));
    calls.clear();
    MemCallback(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(data[ReferenceAffichee[0]], 0);
    // The second commit clears all four references, 0 to 3, and not just the two that were taken.
    EXPECT_EQ(calls, (std::vector<std::string>{"raz ref 0", "raz ref 1", "raz ref 2", "raz ref 3"}));
}

TEST_F(ScopePanelTest, EveryControlLeavesTheLinkFree)
{
    for (int fft : {0, 1}) {
        Build();
        // Set after Build, so both rounds build the panel in the same state and only the handlers
        // see the FFT flag change.
        fftFlag = fft;
        callbacks = 0;
        const std::vector<int> controls = cvi::Controls(panel);
        int bound = 0;
        for (int c : controls) {
            std::string name;
            cvi::GetCtrlAttribute(panel, c, cvi::ATTR_CALLBACK_NAME, name);
            // Only controls bound to this handler are exercised; others may have a callback of
            // their own or none.
            if (name != "ControleScope")
                continue;
            ++bound;
            cvi::CallCtrlCallback(panel, c, cvi::EVENT_COMMIT);
            // Checked after each control, so a failure names the handler that returned without
            // giving the link back.
            EXPECT_EQ(DialCom.load(), 0) << "control " << c;
        }
        // One callback for each control called: a handler that returns early must still be
        // counted.
        EXPECT_EQ(callbacks, bound);
        // Keeps the test from passing without testing anything if the name filter stopped
        // matching.
        EXPECT_GT(bound, 60);
        cvi::DiscardPanel(panel);
        fftFlag = 0;
    }
}

TEST_F(ScopePanelTest, RightClickOnAChannelOpensItsMathEditorInScopeModeOnly)
{
    Build();
    ASSERT_EQ(cvi::OperateRightClick(panel, kCtrlVoie + 1), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"math editor 1"});
    // Compared with the default set-up because a right click must open the editor without also
    // toggling the channel.
    EXPECT_EQ(data[VoieActive[1]], DefaultConfigScope()[VoieActive[1]]) << "the button is not changed";
    calls.clear();
    // Mode 16 is SPO, where the same click must do nothing.
    data[ModeAppareil] = 16;
    cvi::OperateRightClick(panel, kCtrlVoie + 1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
