// The recorder window on the panel model: its place when it opens, the layout of its three
// views, the close box, fault capture off and the maximised window.
#include "recorder_fixture.h"

#include "platform/cvi_graph.h"
#include "platform/cvi_view.h"

namespace ostrana {
namespace {

// These tests drive the recorder window through the panel model and read the results back from
// control attributes and from the shared DataTrace. A test fills the settings and hooks first,
// then opens the window and keeps its handle in p, which the attribute, visibility and resize
// helpers all use, so p has to be set before any of them is called. Resizing writes the new size
// and then calls the window's own size handler directly, so the layout is finished when the checks
// run.
class RecorderWindow : public testing::RecorderFixture {
protected:
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(p, control, a, v);
        return v;
    }
    bool Visible(int control) { return Attr(control, cvi::ATTR_VISIBLE) != 0; }
    void Resize(int width, int height)
    {
        cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, height);
        AjustTraceR(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    }
    int p = 0;
};

TEST_F(RecorderWindow, OpensOnTheScreenAtItsSavedPlace)
{
    struct Case {
        int top, left, wantTop, wantLeft;
    };
    // The cases stand on both sides of the limits: a saved top of 0 or 22 opens at 22 while 23 is
    // kept, and a left of -5 opens at 0 while 1 is kept.
    for (const Case& c : {Case{0, -5, 22, 0}, Case{22, 0, 22, 0}, Case{23, 1, 23, 1}, Case{140, 300, 140, 300}}) {
        SCOPED_TRACE(c.top);
        traceRect[0] = c.top;
        traceRect[1] = c.left;
        p = OpenWindow();
        ASSERT_GT(p, 0);
        int top = 0, left = 0, width = 0;
        cvi::GetPanelAttribute(p, cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, left);
        cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, width);
        EXPECT_EQ(top, c.wantTop);
        EXPECT_EQ(left, c.wantLeft);
        EXPECT_EQ(width, 443);
        // Each pass opens its own window, so the previous one is discarded first.
        cvi::DiscardPanel(p);
    }
}

TEST_F(RecorderWindow, TenFaultLayout)
{
    Recorder_Default_Capture = 1;
    data[CaptureDefauts] = 1;
    p = OpenWindow();
    Resize(443, 390);
    // The layout sizes follow from 443 x 390: 443 - 23 = 420 wide and 390 - 15 = 375 high. Ten
    // fault zones share the 420, which gives the label step of 42, so the tenth label starts at 9
    // + 9 * 42 = 387.
    EXPECT_EQ(DataTrace.LargeurGraphe, 420);
    EXPECT_EQ(DataTrace.HauteurGraphe, 375);
    EXPECT_EQ(Attr(kTraceRFaultLabel1, cvi::ATTR_LEFT), 9);
    EXPECT_EQ(Attr(kTraceRFaultLabel1 + 9, cvi::ATTR_LEFT), 9 + 9 * 42);
    EXPECT_EQ(Attr(kTraceRFaultLabel1, cvi::ATTR_TOP), 390 - 58);
    EXPECT_EQ(Attr(kTraceRGraph, cvi::ATTR_HEIGHT), 390 - 57);
    EXPECT_EQ(Attr(kTraceRGraph, cvi::ATTR_WIDTH), 448);
    EXPECT_EQ(Attr(kTraceRPhase, cvi::ATTR_LEFT), 443 - 120);
    // The 14-px run state ends above the fault numbers' row (390 - 58), not on it.
    EXPECT_EQ(Attr(kTraceRPhase, cvi::ATTR_TOP), 390 - 73);
    EXPECT_EQ(Attr(kTraceRFaultList, cvi::ATTR_TOP), 390 - 27);
    for (int i = 0; i < kTraceRFaultLabels; ++i)
        EXPECT_TRUE(Visible(kTraceRFaultLabel1 + i));
    EXPECT_TRUE(Visible(kTraceRFaultList));
    EXPECT_FALSE(Visible(kTraceRTrigPos)) << "the trigger mark belongs to the single-fault view";
    EXPECT_EQ(Attr(kTraceRTrigPos, cvi::ATTR_LEFT), int(2 * 42.0 + 4 + 2));
    // The single-fault view: label 63 only, the trigger mark shown.
    ZoomDefaut = 1;
    Resize(443, 390);
    // The right-hand side is true for a single index, so this checks both that the one label is
    // shown and that the others are hidden.
    for (int i = 0; i < kTraceRFaultLabels; ++i)
        EXPECT_EQ(Visible(kTraceRFaultLabel1 + i), kTraceRFaultLabel1 + i == kTraceRSingleFaultLabel);
    EXPECT_TRUE(Visible(kTraceRTrigPos));
    // With the cursor column (GaucheGraphe 128) everything moves right.
    ZoomDefaut = 0;
    DataTrace.GaucheGraphe = 128;
    // The window is wider by exactly the cursor column, 443 + 128 = 571, so the graph width must
    // stay 420 while the left positions shift by 128.
    Resize(571, 390);
    EXPECT_EQ(DataTrace.LargeurGraphe, 420);
    EXPECT_EQ(Attr(kTraceRGraph, cvi::ATTR_LEFT), 128);
    EXPECT_EQ(Attr(kTraceRFaultLabel1, cvi::ATTR_LEFT), 137);
    EXPECT_EQ(Attr(kTraceRFaultList, cvi::ATTR_LEFT), 128 + 62);
}

TEST_F(RecorderWindow, FaultCaptureOffHidesTheListAndItsLabels)
{
    Recorder_Default_Capture = 0;
    data[CaptureDefauts] = 0;
    p = OpenWindow();
    Resize(443, 390);
    for (int c : {int(kTraceRFaultList), int(kTraceRFaultHeader), int(kTraceRFaultUp), int(kTraceRFaultDown)})
        EXPECT_FALSE(Visible(c)) << c;
    for (int i = 0; i < kTraceRFaultLabels; ++i)
        EXPECT_FALSE(Visible(kTraceRFaultLabel1 + i));
    // Without the fault rows the graph takes their height: 390 + 3 = 393 instead of the 333 of the
    // ten-fault layout.
    EXPECT_EQ(Attr(kTraceRGraph, cvi::ATTR_HEIGHT), 393);
    EXPECT_EQ(Attr(kTraceRPhase, cvi::ATTR_TOP), 390 - 15); // the whole run-state text inside
    EXPECT_TRUE(Visible(kTraceRTrigPos));
    EXPECT_FALSE(Visible(kTraceRNbFichiers));
    EXPECT_FALSE(Visible(kTraceRNbFichiersLabel));
    // "Capture in files" shows the file count.
    Recorder_Default_Capture = 2;
    DataTrace.NbFichiersRec = 3;
    // The window is already open, so the new capture mode and file count show only after this
    // update.
    MajPanelTraceR();
    EXPECT_TRUE(Visible(kTraceRNbFichiers));
    std::string count;
    cvi::GetCtrlVal(p, kTraceRNbFichiers, count);
    EXPECT_EQ(count, "3");
}

TEST_F(RecorderWindow, CloseBoxAsksToQuitAndCtrlCCopies)
{
    int quits = 0;
    // p is read when the hook runs, not when it is set, so the comparison sees the handle that
    // OpenWindow returns further down.
    GetTraceRParts().SortirPanelCallback = [&](int panel) {
        EXPECT_EQ(panel, p);
        ++quits;
    };
    p = OpenWindow();
    cvi::DisplayPanel(p);
    cvi::OperateClosePanel(p);
    EXPECT_EQ(quits, 1);
    cvi::OperateKey(p, cvi::KEY_CTRL | 'C');
    EXPECT_EQ(cvi::LastClipboardPanel(), p);
    // Without the exit dialog the main window's close box is asked.
    ResetTraceRParts();
    const int main = cvi::NewPanel(0, "Ostrana", 0, 0, 300, 300);
    // The close request finds the main window through this table entry.
    fen[kWinMain] = main;
    int mainCloses = 0;
    cvi::BindPanelCallback("MainClose", [&](int, int event, void*, int, int) {
        // Other events may reach the callback too; the comparison adds 1 for a close and 0 for the
        // rest.
        mainCloses += event == cvi::EVENT_CLOSE;
        return 0;
    });
    cvi::InstallPanelCallback(main, "MainClose");
    cvi::OperateClosePanel(p);
    EXPECT_EQ(mainCloses, 1);
}

TEST_F(RecorderWindow, MaximisingSwitchesChannelInformationOn)
{
    bool maximised = false;
    int switched = 0;
    // The flag is captured by reference, so the test can maximise the window after it has opened.
    GetTraceRParts().Maximised = [&](int) { return maximised; };
    GetTraceRParts().BasculerInfosVoies = [&] {
        ++switched;
        // Setting infos stands for the information now being shown; it is what keeps the second
        // resize from switching again.
        infos = 1;
    };
    p = OpenWindow();
    EXPECT_EQ(switched, 0);
    maximised = true;
    AjustTraceR(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    EXPECT_EQ(switched, 1);
    AjustTraceR(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    EXPECT_EQ(switched, 1) << "already on";
}

TEST_F(RecorderWindow, OpeningTakesTheSetUpAndTheCursorDragEndRecomputes)
{
    data[Decadrage[1]] = -30;
    data[VoieActive[1]] = 1;
    data[NiveauTrigger[2]] = 12;
    data[NiveauTrigger[3]] = 5;
    data[NiveauTriggerExterne] = 9;
    data[CaptureDefauts] = 2;
    // On a two-channel unit the fourth level comes from the external trigger setting, so 9 is
    // expected below and not the 5 stored for the fourth channel.
    two = 1;
    infos = 1;
    GetTraceRParts().InfosVoie = [](int ch) { return "CH" + std::to_string(ch + 1) + ": 1.00V-DC"; };
    p = OpenWindow();
    EXPECT_EQ(DataTrace.PosVoie[1], -30);
    EXPECT_EQ(DataTrace.VoieActive[1], 1);
    EXPECT_EQ(DataTrace.NiveauTrig[2], 12);
    EXPECT_EQ(DataTrace.NiveauTrig[3], 9) << "a two-channel unit's fourth level";
    EXPECT_EQ(DataTrace.RetardTrig, -4.0);
    EXPECT_EQ(DataTrace.EtatRunStop, -1);
    EXPECT_EQ(Recorder_Default_Capture.load(), 2);
    std::string text;
    cvi::GetCtrlVal(p, kTraceRInfo1 + 1, text);
    EXPECT_EQ(text, "CH2: 1.00V-DC");
    EXPECT_TRUE(Visible(kTraceRInfo1 + 1));
    EXPECT_FALSE(Visible(kTraceRInfo1)) << "CH1 is off";
    EXPECT_EQ(Attr(kTraceRMarker1 + 2, cvi::ATTR_BACK_COLOR), CouleurTrace[2]);
    // A value change during the drag must leave the counter alone; the commit raises it by exactly
    // one.
    const int before = valeurs;
    ReglageR(p, kTraceRGraph, cvi::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(valeurs.load(), before);
    ReglageR(p, kTraceRGraph, cvi::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(valeurs.load(), before + 1);
}

} // namespace
} // namespace ostrana
