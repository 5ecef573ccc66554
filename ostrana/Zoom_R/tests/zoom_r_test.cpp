// The recorder zoom window on the panel model: opening, modes, layout, cursors, markers,
// drawing, and the zoom command against the simulated box.
#include "ostrana/config_scope.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"

#include "ostrana_sim.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ostrana {
namespace {

// Drives the recorder zoom window through a simulated panel and graph model and checks the control
// values, plots and shared globals that result. SetUp fills the globals and hands the window an
// environment pointing at members of this fixture, so a test changes those members or the globals
// first and then calls Open. User actions go in through the cvi Operate calls and Resize, and the
// helpers read the outcome back from the model. The module state is global and outlives a test,
// which is why SetUp rebuilds it and TearDown closes the window before detaching the environment.
class ZoomRTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The models are emptied before the panel is registered, so handles, controls and plots
        // left by an earlier test cannot be picked up here.
        cvi::ResetModel();
        cvi::ResetGraphs();
        RegisterPanelZoomR();
        InitDatabase();
        DataTrace = DataTraceRecord{};
        // One bit for each of the four channels, bit 0 being channel 1; 0xF turns them all on.
        DataTrace.MasqueVoies = 0xF;
        Zoom_R = ZoomRRecord{};
        AffichZCursMinMax = 0;
        ResetDefauts();
        Recorder_Default_Capture = 0;
        RefCursMinMax = 0;
        for (auto& c : PosCurseursZR)
            c[0] = c[1] = 0;
        std::fill(std::begin(fen), std::end(fen), 0);
        for (int k = 0; k < 4; ++k) {
            data[VoieActive[k]] = 1;
            data[MemoireAffichee[k]] = 0;
            DataTrace.VoieActive[k] = 1;
            ScopeState().dataTrace[k] = EchelleVoie{};
            ScopeState().dataTrace[k].IndexSensibilite = 8;
            ScopeState().dataTrace[k].CoefSonde = 1;
            // The same sawtooth goes into the four channels: 500000 up to 509990 in steps of 10,
            // restarting at sample 1000, 2000 and so on. Tests that need a recognisable value
            // overwrite single samples.
            for (int i = 0; i < kZRSamples; ++i)
                Signal[k][i] = 500000 + (i % 1000) * 10;
        }
        data[IndexDureeEnregistrement] = 1;  // 10 s
        data[ModeCurseurs] = 0;
        // The rectangles, the window table and the information flag are shared by address, so the
        // window's writes show up in the fixture and a test can still change them after SetUp.
        ZoomREnvironment e;
        e.FenPrinc = fen;
        e.FenetreZoom = zoomRect;
        e.FenetreInfo = infoRect;
        e.InfosVoies = &infos;
        e.NomFichierScope = "BOX";
        e.NomDuScope = "OX BOX";
        e.Maximised = [this](int) { return maximised; };
        // Stands in for the main menu: it logs the item and flips the flag as a toggle, so a
        // second unwanted call would be visible both in the log and in the flag.
        e.GestionMenuAffichage = [this](int item) {
            menuItems.push_back(item);
            if (item == kMenuRecorderInfosVoies)
                infos = !infos;
        };
        SetZoomREnvironment(e);
    }
    void TearDown() override
    {
        // The window has to close while the environment still points at live members, because
        // closing writes its position back through them. The empty environment set next drops
        // those pointers and the lambdas that captured this fixture.
        if (PanelZoomR())
            ClosePanelZoomR();
        SetZoomREnvironment(ZoomREnvironment{});
        cvi::ResetGraphs();
        cvi::ResetModel();
    }
    int Open()
    {
        CreatePanelZoomR();
        return PanelZoomR();
    }
    // Looked up in the window table at each use, so the helpers follow the window when a test
    // closes and reopens it. It is 0 once the window is closed.
    int P() const { return fen[kPanelZoomRecorder]; }
    std::string Str(int control)
    {
        std::string t;
        cvi::GetCtrlVal(P(), control, t);
        return t;
    }
    // Takes the panel as an argument, unlike the other readers, because the information panel is
    // queried through it too. The zero start value is what comes back if the model does not fill
    // it in.
    int Attr(int p, int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(p, control, a, v);
        return v;
    }
    bool Visible(int control) { return Attr(P(), control, cvi::ATTR_VISIBLE) != 0; }
    double CursorX(int control, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(P(), control, c, x, y);
        return x;
    }
    double CursorY(int control, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(P(), control, c, x, y);
        return y;
    }
    // Kinds in the order of the graph's plot list, so a test can compare a whole drawing or count
    // one kind of plot.
    std::vector<cvi::PlotKind> Kinds(int control)
    {
        std::vector<cvi::PlotKind> out;
        for (const auto& p : cvi::Snapshot(P(), control).plots)
            out.push_back(p.kind);
        return out;
    }
    // Height comes first. The size event is sent by hand after both attributes are set, so the
    // layout code sees the final pair.
    void Resize(int height, int width)
    {
        cvi::SetPanelAttribute(P(), cvi::ATTR_HEIGHT, height);
        cvi::SetPanelAttribute(P(), cvi::ATTR_WIDTH, width);
        cvi::CallPanelCallback(P(), cvi::EVENT_PANEL_SIZE);
    }
    // A recalled recording whose first descriptor has the given sample count.
    void FileRecording(int samples, int faults)
    {
        for (int k = 0; k < 4; ++k)
            data[MemoireAffichee[k]] = 1;
        recorderPageId[0] = DescripteurDefaut{};
        recorderPageId[0].NbEchantillons = samples;
        recorderPageId[0].DureeRecord = 2;
        NbDefautsMem = std::uint16_t(faults);
        for (int i = 0; i < 100; ++i)
            ListeDefautsMem[i] = i < faults ? 1000 * (i + 1) : 0;
    }

    int fen[50] = {};
    // Top, left, height, width.
    std::int32_t zoomRect[4] = {100, 50, 460, 600};
    // Top and left; the information panel's size is not saved.
    std::int32_t infoRect[2] = {300, 700};
    std::int32_t infos = 0;
    bool maximised = false;
    std::vector<int> menuItems;
};

TEST_F(ZoomRTest, OpensAtTheSavedPlacesAndSavesThemBack)
{
    // A place too high and off the left edge: top 10 is brought down to 22 and left -5 to 0, while
    // the saved width of 600 is kept.
    zoomRect[0] = 10;
    zoomRect[1] = -5;
    // A saved information panel place clear of the window and inside the screen is kept.
    infoRect[0] = 600;
    infoRect[1] = 700;
    const int p = Open();
    ASSERT_GT(p, 0);
    int top = 0, left = 0, width = 0;
    cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, width);
    EXPECT_EQ(top, 22);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(width, 600);
    const int info = fen[kPanelInfoZoomRecorder];
    ASSERT_GT(info, 0);
    cvi::GetPanelAttribute(info, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(info, cvi::ATTR_LEFT, left);
    EXPECT_EQ(top, 600);
    EXPECT_EQ(left, 700);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- BOX - Capture: Recorder Trace");
    cvi::GetPanelAttribute(info, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- OX BOX - Capture: Recorder Control");
    // Moved before closing so that the saved values must come from the panel's current place and
    // not from the one it opened at. Closing the zoom window also takes the information panel down
    // and clears both table slots.
    cvi::SetPanelPos(p, 140, 33);
    EXPECT_EQ(cvi::OperateClosePanel(p), 0);
    EXPECT_EQ(PanelZoomR(), 0);
    EXPECT_EQ(fen[kPanelInfoZoomRecorder], 0);
    EXPECT_FALSE(cvi::PanelExists(info));
    EXPECT_EQ(zoomRect[0], 140);
    EXPECT_EQ(zoomRect[1], 33);
    EXPECT_EQ(infoRect[0], 600);
}

TEST_F(ZoomRTest, InformationPanelMirrorsTheRecorderPanel)
{
    // A recorder control panel with the controls the information panel copies.
    const int rec = cvi::NewPanel(0, "Recorder", 0, 0, 300, 400);
    // Slot 6 of the window table is where the information panel looks for the recorder panel it
    // copies; it must be filled before Open.
    fen[6] = rec;
    for (int k = 0; k < 4; ++k) {
        cvi::NewCtrl(rec, cvi::CtrlKind::Toggle, kRecVoie + k, "CH" + std::to_string(k + 1), 0, 0);
        cvi::SetCtrlVal(rec, kRecVoie + k, 1);
        cvi::NewCtrl(rec, cvi::CtrlKind::Ring, kRecSensib + k, "", 0, 0);
        // List values differ from list positions here: 1V sits at position 1 but has value 8, so a
        // copy that mixed up the two would give another label.
        cvi::InsertListItem(rec, kRecSensib + k, -1, "500mV", 7);
        cvi::InsertListItem(rec, kRecSensib + k, -1, "1V", 8);
        cvi::SetCtrlVal(rec, kRecSensib + k, 8);
        cvi::NewCtrl(rec, cvi::CtrlKind::Ring, kRecCouplage + k, "", 0, 0);
        for (int i = 0; i < 3; ++i)
            cvi::InsertListItem(rec, kRecCouplage + k, -1, i == 1 ? "DC" : "AC", i);
        cvi::SetCtrlVal(rec, kRecCouplage + k, 1);
        cvi::NewCtrl(rec, cvi::CtrlKind::Ring, kRecBande + k, "", 0, 0);
        cvi::InsertListItem(rec, kRecBande + k, -1, "None", 0);
        cvi::InsertListItem(rec, kRecBande + k, -1, "5kHz", 3);
        // Channel 2 alone gets a bandwidth limit, which is why its text alone ends in bwl 5kHz
        // below.
        cvi::SetCtrlVal(rec, kRecBande + k, k == 1 ? 3 : 0);
        cvi::NewCtrl(rec, cvi::CtrlKind::Numeric, kRecNiveau2 + k, "Level 2", 0, 0);
        // Level 2 is dimmed for channel 3 alone, to show that the state is copied channel by
        // channel.
        cvi::SetCtrlAttribute(rec, kRecNiveau2 + k, cvi::ATTR_DIMMED, k == 2 ? 1 : 0);
    }
    cvi::NewCtrl(rec, cvi::CtrlKind::Ring, kRecDuree, "", 0, 0);
    for (int i = 0; i < 12; ++i)
        cvi::InsertListItem(rec, kRecDuree, -1, BdtRec[i], i);
    cvi::SetCtrlVal(rec, kRecDuree, 4);
    // Channel 4 counts as read from a file, which must dim its level control although the recorder
    // panel leaves it enabled.
    data[MemoireAffichee[3]] = 1;
    infos = 1;
    Open();
    const int info = fen[kPanelInfoZoomRecorder];
    std::string label;
    cvi::GetLabelFromIndex(info, 13, 0, label);
    EXPECT_EQ(label, "1V");
    int count = 0;
    // The sensitivity ring holds just the selected entry, so its label is at position 0 whatever
    // the position on the recorder panel.
    cvi::GetNumListItems(info, 13, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Str(kZRInfoTexts[0]), "CH1: 1V-DC");
    EXPECT_EQ(Str(kZRInfoTexts[1]), "CH2: 1V-DC-bwl 5kHz");
    EXPECT_TRUE(Visible(kZRInfoTexts[0]));
    // Level 2 dimmed as on the recorder panel, or for a channel read from a file.
    EXPECT_EQ(Attr(info, 46, cvi::ATTR_DIMMED), 0);
    // Controls 45 to 48 are Level 2 for channels 1 to 4: 47 follows the dimmed recorder control,
    // 48 is dimmed because channel 4 comes from a file.
    EXPECT_EQ(Attr(info, 47, cvi::ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(info, 48, cvi::ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(info, 43, cvi::ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(info, 42, cvi::ATTR_DIMMED), 0);
    std::string level;
    cvi::GetCtrlAttribute(info, 45, cvi::ATTR_LABEL_TEXT, level);
    EXPECT_EQ(level, "Level 2");
    int duration = 0;
    // The duration ring keeps its full list, unlike the sensitivity ring, so value 4 is also
    // position 4.
    cvi::GetCtrlVal(info, 55, duration);
    EXPECT_EQ(duration, 4);
    cvi::GetLabelFromIndex(info, 55, 4, label);
    EXPECT_EQ(label, TexteAffiche(TexteDureeEnregistrement(4, 0)));
}

TEST_F(ZoomRTest, CtrlCCopiesThePanelAndTheLanguageRelabelsBothPanels)
{
    const int p = Open();
    cvi::OperateKey(p, 0x10000 | 'C');
    EXPECT_EQ(cvi::LastClipboardPanel(), p);
    LangueAppli = 1;
    ChangeLanguePanelZoomR();
    ChangeLanguePanelInfo_ZR();
    // The start text is written when the traces are drawn, so it needs a redraw to change
    // language; relabelling the panels is not enough. With no fault date set it shows the date
    // pattern.
    AffichageTracesZR();
    // The language is a global that SetUp does not reset, so it is put back before the checks; the
    // texts read below are already stored in the controls.
    LangueAppli = 0;
    const int info = fen[kPanelInfoZoomRecorder];
    std::string label;
    cvi::GetLabelFromIndex(info, 50, 3, label);
    EXPECT_EQ(label, "Inf./Sup.");
    cvi::GetCtrlAttribute(info, kZiPrint, cvi::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "Impression");
    EXPECT_EQ(Str(kZRStartText), "JJ/MM/AAAA, hh:mm:ss");
}

TEST_F(ZoomRTest, FileRecordingModeByItsFirstDescriptor)
{
    // 50000 samples in the first descriptor make one long record: a single window that can be
    // zoomed, starting at factor 100 for the whole record.
    FileRecording(50000, 1);
    Open();
    EXPECT_EQ(Zoom_R.ModeDefauts, 0);
    EXPECT_EQ(Zoom_R.FacteurZoom, 100u);
    EXPECT_EQ(Zoom_R.DebutZoom, 0);
    EXPECT_EQ(Zoom_R.FinZoom, 50000);
    for (int c : {kZRZoomIn, kZRZoomOut, kZRWhole})
        EXPECT_TRUE(Visible(c)) << c;
    double lo = 0, hi = 0;
    cvi::GetAxisRange(P(), kZRGraph, cvi::VAL_XAXIS, lo, hi);
    // The end of the window is exclusive: FinZoom is 50000 while the axis stops at the last
    // sample, 49999.
    EXPECT_EQ(hi, 49999);
    ClosePanelZoomR();

    // 500 samples per capture select the fault mode. The zoom graph then shows one capture of 500
    // samples, the overview ten of them (5000), and the zoom buttons are hidden.
    FileRecording(500, 12);
    Open();
    EXPECT_EQ(Zoom_R.ModeDefauts, 1);
    EXPECT_EQ(Zoom_R.DebutZoom, 0);
    EXPECT_EQ(Zoom_R.FinZoom, 500);
    EXPECT_EQ(Zoom_R.DebutMem, 0);
    EXPECT_EQ(Zoom_R.FinMem, 5000);
    EXPECT_EQ(Zoom_R.NbDefautsZoom, 12);
    EXPECT_EQ(Zoom_R.DatesDefauts[11], 12000u);
    for (int c : {kZRZoomIn, kZRZoomOut, kZRWhole})
        EXPECT_FALSE(Visible(c)) << c;
    cvi::GetAxisRange(P(), kZROverview, cvi::VAL_XAXIS, lo, hi);
    EXPECT_EQ(hi, 4999);
    cvi::GetAxisRange(P(), kZRGraph, cvi::VAL_XAXIS, lo, hi);
    EXPECT_EQ(hi, 499);
    // Ten captures: nine separating lines, the frame; labels 1..10.
    const auto kinds = Kinds(kZROverview);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), cvi::PlotKind::Line), 9);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), cvi::PlotKind::Rectangle), 1);
    EXPECT_EQ(Str(kZRCaptureLabels), "1");
    EXPECT_EQ(Str(kZRCaptureLabels + 9), "10");
    EXPECT_FALSE(Visible(kZRTrigOverview));
    // A step right past the overview: captures 2..11 shown, the window on capture 11.
    for (int i = 0; i < 10; ++i)
        cvi::OperateCommit(P(), kZRStepRight);
    EXPECT_EQ(Zoom_R.DebutMem, 500);
    EXPECT_EQ(Str(kZRCaptureLabels), "2");
    int shown = 0;
    cvi::GetCtrlVal(P(), kZRCapture, shown);
    EXPECT_EQ(shown, 11);
    // Capture 11 has date 11000 s, which is 3 h (10800 s) plus 200 s, hence 03:03:20.
    EXPECT_EQ(Str(kZRStartText), "01/01/1970, 03:03:20.000");
    // Capture 13 is past the 12 faults of this file.
    cvi::OperateCommit(P(), kZRStepRight);
    cvi::OperateCommit(P(), kZRStepRight);
    EXPECT_EQ(Str(kZRStartText), "MM/DD/YYYY, hh:mm:ss");
}

TEST_F(ZoomRTest, InstrumentRecordingTakesTheFirstFaultTimeAlways)
{
    // With a fault count of 0 the first date is still copied, but the second is not: the 7 planted
    // in the zoom record must survive and 99 must not appear.
    DataTrace.NbDefauts = 0;
    ListeDefauts[0] = 86400;
    ListeDefauts[1] = 99;
    Zoom_R.DatesDefauts[1] = 7;
    Open();
    EXPECT_EQ(Zoom_R.RecFichier, 0);
    EXPECT_EQ(Zoom_R.DatesDefauts[0], 86400u);
    EXPECT_EQ(Zoom_R.DatesDefauts[1], 7u);
    EXPECT_DOUBLE_EQ(Zoom_R.DureeRec, 10);
    // 86400 s is exactly one day after 1 January 1970. The end time adds the 10 s record length.
    EXPECT_EQ(Str(kZRStartText), "01/02/1970, 00:00:00.000");
    EXPECT_EQ(Str(kZREndText), "01/02/1970, 00:00:10.000");
}

TEST_F(ZoomRTest, MaximisingSwitchesChannelInformationOnOnce)
{
    Open();
    EXPECT_FALSE(Visible(kZRInfoTexts[0]));
    maximised = true;
    Resize(700, 900);
    // A second resize while still maximised must not call the menu again, since the item is a
    // toggle and would switch the information off.
    Resize(710, 910);
    EXPECT_EQ(menuItems, (std::vector<int>{kMenuRecorderInfosVoies}));
    maximised = false;
    // Going back to normal size leaves the information switched on; the flag is not toggled back.
    Resize(460, 600);
    EXPECT_EQ(infos, 1);
    AffichInfosVoiesZR();
    EXPECT_TRUE(Visible(kZRInfoTexts[0]));
}

TEST_F(ZoomRTest, CursorsSwitchOnAtTheirFirstPlacesAndSurviveAResize)
{
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    Open();
    // First places are 20% and 90% of the 50000 samples.
    EXPECT_EQ(CursorX(kZRGraph, 1), 10000);
    EXPECT_EQ(CursorX(kZRGraph, 2), 45000);
    EXPECT_EQ(Zoom_R.LargeurCurseurs, kZRReadoutWidth);
    // The read-out column takes 129 pixels on the left, so the graph starts there and loses the
    // same width: 600 - 129 = 471.
    EXPECT_EQ(Attr(P(), kZRGraph, cvi::ATTR_WIDTH), 600 - 129);
    EXPECT_EQ(Attr(P(), kZRGraph, cvi::ATTR_LEFT), 129);
    EXPECT_TRUE(Visible(kZRReadoutFrame));
    // A place that differs from the first ones, so a resize that set the cursors up afresh would
    // be noticed.
    cvi::SetGraphCursor(P(), kZRGraph, 1, 1234, 500000);
    Resize(500, 800);
    EXPECT_EQ(CursorX(kZRGraph, 1), 1234);
    EXPECT_EQ(CursorY(kZRGraph, 1), 500000);
    EXPECT_EQ(CursorX(kZRGraph, 2), 45000);
    EXPECT_EQ(Attr(P(), kZRGraph, cvi::ATTR_WIDTH), 800 - 129);
    EXPECT_EQ(Attr(P(), kZRGraph, cvi::ATTR_HEIGHT), 500 - 68 - 30);
    // Record, 10 s over 50000 samples, no date: cursor 2 at 9 s.
    EXPECT_EQ(Str(kZRX2Label), "X2 = 00:00:09.000");
    EXPECT_FALSE(Visible(kZRX2Date));
    // Off: the read-out goes and the graph takes the whole width.
    data[ModeCurseurs] = 0;
    AffichageCurseursZR();
    EXPECT_FALSE(Visible(kZRReadoutFrame));
    EXPECT_FALSE(Visible(kZRGroups[0][2]));
    EXPECT_EQ(Attr(P(), kZRGraph, cvi::ATTR_WIDTH), 800);
}

TEST_F(ZoomRTest, TrackingCursorsFollowTheCursorChannelOnly)
{
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 2;
    // A sample of 0 means no data. Cursor 1 then goes to a fixed height instead of following the
    // trace, while cursor 2 gets a real sample at the centre line.
    Signal[2][10000] = 0;
    Signal[2][45000] = kZRCentre;
    Open();
    for (int g = 0; g < 4; ++g)
        for (int c : kZRGroups[g])
            EXPECT_EQ(Visible(c), g == 2) << g << " " << c;
    EXPECT_EQ(CursorY(kZRGraph, 1), kZRCursor1Empty);
    EXPECT_EQ(CursorY(kZRGraph, 2), kZRCentre);
    // 1 V/div, channel at 0: cursor 2 at the centre reads 0 V, cursor 1 three divisions up.
    EXPECT_EQ(Str(kZRGroups[2][3]), "Y2 = " + TexteAffiche(Format_unite(0.0, "V")));
    EXPECT_EQ(Str(kZRGroups[2][2]), "Y1 = 3.00V");
    // The difference is Y1 - Y2, here 3 V - 0 V.
    EXPECT_EQ(Str(kZRGroups[2][4]), "dY = 3.00V");
    EXPECT_EQ(Str(kZRGroups[0][2]), "");
    // The right edge of the whole record reads the channel's last sample.
    Signal[2][49999] = 600000;
    Signal[3][0] = 400000;
    cvi::OperateDragCursor(P(), kZRGraph, 2, 50000, 0, true);
    EXPECT_EQ(CursorY(kZRGraph, 2), 600000);
}

TEST_F(ZoomRTest, MinMaxRequestPlacesBothCursorsOnce)
{
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    Open();
    // Samples are overwritten after Open, so the search has to work on the current contents of
    // Signal. Raw counts run against the voltage: 640000 is the lowest point of the trace and
    // 410000 the highest.
    std::fill(Signal[1], Signal[1] + kZRSamples, 520000);
    std::fill(Signal[1], Signal[1] + 100, 0x80000);
    Signal[1][300] = 640000;  // the signal's minimum
    Signal[1][700] = 410000;  // its maximum
    // The request is a one-shot flag, cleared by the call that serves it. RefCursMinMax picks the
    // channel by index, so 1 is channel 2.
    AffichZCursMinMax = 1;
    RefCursMinMax = 1;
    ValeurCurseursZR();
    EXPECT_EQ(AffichZCursMinMax, 0);
    EXPECT_EQ(CursorX(kZRGraph, 1), 300);
    EXPECT_EQ(CursorY(kZRGraph, 1), 640000);
    EXPECT_EQ(CursorX(kZRGraph, 2), 700);
    EXPECT_EQ(Str(kZRX1Label).substr(0, 5), "Xm = ");
    EXPECT_EQ(Str(kZRX2Label).substr(0, 5), "XM = ");
    EXPECT_EQ(Str(kZRGroups[1][2]).substr(0, 5), "Ym = ");
    // The Ym wording goes to the searched channel; channel 1 keeps its ordinary Y1 text.
    EXPECT_EQ(Str(kZRGroups[0][2]).substr(0, 5), "Y1 = ");
    // With the flag cleared, the next pass returns to the X1 wording.
    ValeurCurseursZR();
    EXPECT_EQ(Str(kZRX1Label).substr(0, 5), "X1 = ");
    // A channel whose marker is off: nothing placed.
    DataTrace.MasqueVoies = 0xD;
    ReloadPanelZoomR();
    cvi::SetGraphCursor(P(), kZRGraph, 1, 5, 500000);
    AffichZCursMinMax = 1;
    ValeurCurseursZR();
    EXPECT_EQ(CursorX(kZRGraph, 1), 5);
    EXPECT_EQ(Str(kZRX1Label).substr(0, 5), "X1 = ");
}

TEST_F(ZoomRTest, MarkersImagesAndLevels)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs in parallel from sharing a folder.
    const fs::path folder = fs::temp_directory_path() / ("zoom_r_images_" + std::to_string(getpid()));
    fs::create_directories(folder / "bitmap");
    // A dummy byte is enough, since the checks compare the path held by the control and not a
    // picture.
    std::ofstream(folder / "bitmap" / "INFSUP2.BMP") << "x";
    ZoomREnv().dossierImages = folder.string();
    // The trigger type decides the markers: type 4 shows both levels, type 1 the first level
    // alone, type 0 none.
    data[TypeTriggerRec[0]] = 4;
    data[TypeTriggerRec[1]] = 3;
    data[TypeTriggerRec[2]] = 1;
    data[TypeTriggerRec[3]] = 0;
    // 22 counts make one division, so these two levels lie one division above and one below the
    // channel's position.
    data[NiveauTrigger[0]] = 22;
    data[NiveauTrigger2[0]] = -22;
    Open();
    EXPECT_TRUE(Visible(kZRLevel1[0]));
    EXPECT_TRUE(Visible(kZRLevel2[0]));
    EXPECT_TRUE(Visible(kZRLevel1[2]));
    EXPECT_FALSE(Visible(kZRLevel2[2]));
    EXPECT_FALSE(Visible(kZRLevel1[3]));
    std::string image;
    cvi::GetCtrlAttribute(P(), kZRImages[1], cvi::ATTR_IMAGE_FILE, image);
    EXPECT_EQ(image, (folder / "bitmap" / "INFSUP2.BMP").string());
    cvi::GetCtrlAttribute(P(), kZRImages[0], cvi::ATTR_IMAGE_FILE, image);
    EXPECT_EQ(fs::path(image).filename(), "Ext1.bmp");
    // One division up and down from the channel at 0.
    const int H = Attr(P(), kZRGraph, cvi::ATTR_HEIGHT);
    EXPECT_EQ(H, 460 - 68 - 30);
    // With H = 362 a division is (362 - 20) / 8 = 42.75 pixels and the centre offset is 81 + 181 -
    // 3 = 259. Level 1 lands at 216.25, cut to 216, and level 2 at 301.75, cut to 301.
    EXPECT_EQ(Attr(P(), kZRLevel1[0], cvi::ATTR_TOP), int(-1.0 * (H - 20) / 8 + 81 + H / 2 - 3));
    EXPECT_EQ(Attr(P(), kZRLevel2[0], cvi::ATTR_TOP), int(1.0 * (H - 20) / 8 + 81 + H / 2 - 3));
    // The CH4 markers follow its check box.
    EXPECT_TRUE(Visible(kZRMarkersZoom[3]));
    cvi::OperateSetValue(P(), kZRCheckBoxes[3], 0);
    EXPECT_FALSE(Visible(kZRMarkersZoom[3]));
    EXPECT_FALSE(Visible(kZRMarkersOverview[3]));
    EXPECT_EQ(Zoom_R.VoieZoom[3], 0);
    ClosePanelZoomR();
    // A recording from a file shows neither the images nor the level markers.
    FileRecording(50000, 1);
    Open();
    EXPECT_FALSE(Visible(kZRImages[0]));
    EXPECT_FALSE(Visible(kZRLevel1[0]));
    EXPECT_FALSE(Visible(kZRLevel2[0]));
    fs::remove_all(folder);
}

TEST_F(ZoomRTest, LinesForTheWholeRecordEnvelopesWhenZoomed)
{
    Open();
    EXPECT_EQ(Kinds(kZRGraph), std::vector<cvi::PlotKind>(4, cvi::PlotKind::Polyline));
    // 10 s over ten divisions.
    EXPECT_EQ(Str(kZRSecDiv), "1 s /div");
    MarqueTrigger want = MarqueTriggerZR(Zoom_R);
    EXPECT_EQ(Str(kZRTrigZoom), "T");
    EXPECT_EQ(Attr(P(), kZRTrigZoom, cvi::ATTR_LEFT), want.gauche);
    // Each press takes 10 off the factor: eight presses go from 100 to 20.
    for (int i = 0; i < 8; ++i)
        cvi::OperateCommit(P(), kZRZoomIn);
    EXPECT_EQ(Zoom_R.FacteurZoom, 20u);
    const auto kinds = Kinds(kZRGraph);
    EXPECT_EQ(kinds, std::vector<cvi::PlotKind>(4, cvi::PlotKind::Polygon));
    cvi::Plot plot;
    ASSERT_TRUE(cvi::GetPlot(P(), kZRGraph, cvi::GraphPlots(P(), kZRGraph)[0], plot));
    // At factor 20 the window covers 20% of 50000 samples, 10000. The second polygon point is the
    // sample two after the window start.
    EXPECT_EQ(plot.x.size(), 10000u);
    EXPECT_EQ(plot.y[1], Signal[0][Zoom_R.DebutZoom + 2]);
    // The frame on the overview follows the window.
    const auto frames = cvi::Snapshot(P(), kZROverview).plots;
    ASSERT_FALSE(frames.empty());
    // The frame is the last plot in the overview's list, after the traces.
    EXPECT_EQ(frames.back().kind, cvi::PlotKind::Rectangle);
    EXPECT_EQ(frames.back().x[0], Zoom_R.DebutZoom);
    EXPECT_EQ(CursorX(kZROverview, 1), Zoom_R.CentreZoom);
    // Dragging the overview cursor moves the window there.
    cvi::OperateDragCursor(P(), kZROverview, 1, 40000, kZRCentre, false);
    EXPECT_EQ(Zoom_R.CentreZoom, 40000);
    EXPECT_EQ(Str(kZRTrigZoom), "<T");
}

TEST_F(ZoomRTest, AFailedReadReportsAndKeepsTheSamples)
{
    ZoomREnv().session = 0;
    // 7 cannot occur in the sawtooth, so it proves that the failed read left the buffers alone.
    for (int k = 0; k < 4; ++k)
        Signal[k][0] = 7;
    EXPECT_EQ(LectureSignauxZoomR(), -1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Signal[k][0], 7) << k;
}

TEST_F(ZoomRTest, SamplesReadFromTheBoxThenTheWindowOpensAndReloads)
{
    namespace fs = std::filesystem;
    const fs::path remap = fs::temp_directory_path() / ("ostrana_zoomr_" + std::to_string(getpid()));
    std::ofstream(remap) << "timeout-scale = 0.1\n";
    // The variable has to be set before the VISA session is opened for the shortened timeouts to
    // apply.
    setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    ViSession rm = 0, s = 0;
    ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
    const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
    ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
    ZoomREnv().session = s;
    for (int k = 0; k < 4; ++k)
        std::fill(Signal[k], Signal[k] + kZRSamples, 7);
    // Channel 2 is switched off before the read, so its sentinel 7 must remain while channel 1
    // gets new samples.
    DataTrace.VoieActive[1] = 0;
    EXPECT_EQ(LectureSignauxZoomR(), 0);
    EXPECT_NE(Signal[0][0], 7);
    EXPECT_EQ(Signal[1][0], 7) << "a channel that is off is not read";
    CreatePanelZoomR();
    const int p = PanelZoomR();
    ASSERT_GT(p, 0);
    cvi::OperateCommit(p, kZRZoomIn);
    EXPECT_EQ(Zoom_R.FacteurZoom, 90u);
    // A reload reuses the open panel, hence the same handle, but starts the zoom over.
    ReloadPanelZoomR();
    EXPECT_EQ(PanelZoomR(), p);
    EXPECT_EQ(Zoom_R.FacteurZoom, 100u) << "a reload shows the whole record again";
    // The instrument session is closed before the resource manager it was opened from.
    plat::visa::Close(s);
    plat::visa::Close(rm);
    // The variable belongs to the whole process, so it is removed to keep it from reaching later
    // tests.
    unsetenv(plat::visa::kRemapVariable);
    fs::remove(remap);
}

} // namespace
} // namespace ostrana
