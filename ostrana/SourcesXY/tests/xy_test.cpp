// The XY source panel and the XY window on the panel model.
#include "xy_fixture.h"

#include "platform/cvi_controls.h"

namespace {

using namespace ostrana;

// Drives the XY source panel and the XY window through the panel model, without widgets, and
// checks control attributes, texts, saved settings and the commands sent. The tests set shared
// arrays such as data and PtRef before opening a panel; a later change shows once the matching
// display function or callback has run. Two scales explain the expected numbers: 22 position steps
// make one division, and so do 32768 cursor codes counted from the centre 524288, where a larger
// code means a lower value. The plot is 8 divisions wide and high.
TEST_F(XYTest, OkSendsOnlyChangedSourcesAndOpensTheWindow)
{
    data[VoiesXY[0]] = 0;
    data[VoiesXY[1]] = 1;
    int p = Sources();
    EXPECT_EQ(cvi::Popups(), std::vector<int>{p});
    EXPECT_EQ(cvi::CtrlValue(p, kSrcX).number, 1);
    EXPECT_EQ(cvi::CtrlValue(p, kSrcY + 1).number, 1);
    cvi::OperateCommit(p, kSrcOK);
    EXPECT_TRUE(Sent().empty()) << "unchanged sources send nothing";
    EXPECT_GT(XY(), 0);
    EXPECT_EQ(AfficheTraceXY.load(), 1);
    EXPECT_EQ(fen[kPanelSrcXY], 0);
    EXPECT_TRUE(cvi::Popups().empty());
    // Bit 1 of FenetresTrace records that the XY window is open; closing the window clears it.
    EXPECT_EQ(data[FenetresTrace] & 2, 2);
    std::string title;
    cvi::GetPanelAttribute(XY(), cvi::ATTR_TITLE, title);
    // rfind with start 0 matches at the very beginning or not at all, so this is a prefix test.
    EXPECT_EQ(title.rfind("- DQV - XY : ", 0), 0u) << title;
    int top = 0, left = -1;
    cvi::GetPanelAttribute(XY(), cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(XY(), cvi::ATTR_LEFT, left);
    EXPECT_EQ(top, 22) << "a saved top above 23 is brought down";
    EXPECT_EQ(left, 0);

    // The switch closes it; then the same channel on both axes is allowed.
    Switch(0);
    EXPECT_EQ(XY(), 0);
    EXPECT_EQ(data[FenetresTrace] & 2, 0);
    // Closing writes the window's geometry back to rect, in the order top, left, height, width.
    EXPECT_EQ(rect[2], 400);
    p = Sources();
    cvi::OperateCommit(p, kSrcX + 2);
    cvi::OperateCommit(p, kSrcY + 2);
    EXPECT_EQ(cvi::CtrlValue(p, kSrcX).number, 0) << "one button per row";
    EXPECT_EQ(cvi::CtrlValue(p, kSrcY + 1).number, 0);
    EXPECT_TRUE(Sent().empty()) << "nothing goes before OK";
    cvi::OperateCommit(p, kSrcOK);
    // The sources are numbered from 0 in data and from 1 in the command, so index 2 goes out as
    // INT3.
    EXPECT_EQ(Sent(), (std::vector<std::string>{":DISP:TRAC:XY:XDEF INT3", ":DISP:TRAC:XY:YDEF INT3"}));
    EXPECT_EQ(data[VoiesXY[0]], 2);
    EXPECT_EQ(data[VoiesXY[1]], 2);
    EXPECT_EQ(DialCom.load(), 0);
}

// Closing the source panel without OK acts as a cancel: no command goes out, no window opens and
// the XY switch falls back to 0.
TEST_F(XYTest, ClosingTheSourcePanelLeavesXYOff)
{
    const int p = Sources();
    cvi::OperateClosePanel(p);
    EXPECT_EQ(fen[kPanelSrcXY], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_EQ(data[FenetresTrace] & 2, 0);
    EXPECT_EQ(cvi::CtrlValue(Scope(), kCtrlXY).number, 0);
    EXPECT_EQ(XY(), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(XYTest, WindowCloseBoxClearsTheFlagAndTheSwitch)
{
    cvi::OperateCommit(Sources(), kSrcOK);
    ASSERT_GT(XY(), 0);
    // Moved first, so that the place saved on closing can be told from the one it opened with.
    cvi::SetPanelPos(XY(), 60, 70);
    cvi::OperateClosePanel(XY());
    EXPECT_EQ(AfficheTraceXY.load(), 0);
    EXPECT_EQ(XY(), 0);
    EXPECT_EQ(data[FenetresTrace] & 2, 0);
    EXPECT_EQ(cvi::CtrlValue(Scope(), kCtrlXY).number, 0);
    EXPECT_EQ(rect[0], 60);
    EXPECT_EQ(rect[1], 70);
}

TEST_F(XYTest, MarkersFollowThePositionsAndArePinnedBeyondTheScreen)
{
    data[VoiesXY[0]] = 1;
    // One channel on both axes lets a single position drive an X marker and a Y marker together.
    data[VoiesXY[1]] = 1;
    DataTrace.MasqueVoies = 0x2;
    DataTrace.PosVoie[1] = 22;  // one division
    CreatePanelTraceXY();
    const int p = XY();
    const int h = PlotHeight(), w = PlotWidth();
    ASSERT_GT(h, 0);
    ASSERT_GT(w, 0);
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_VISIBLE), 1) << "X = Y: both markers are that channel's";
    EXPECT_EQ(Attr(p, kXYMarqueX, cvi::ATTR_VISIBLE), 0);
    // One division right of the centre is 4 + 1 = 5 eighths of the width; the 8 pixels and the
    // left margin are added after it.
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_LEFT), int(5.0 * w / 8 + 8) + kGaucheSansCurseurs);
    // Upwards is a smaller top, so the same division gives 4 - 1 = 3 eighths of the height.
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_TOP), int(3.0 * h / 8 + 8));
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_HEIGHT), 10);

    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        // The screen ends at 4 x 22 = 88 steps, so 89 is the first position beyond it. The marker
        // is then pinned past the edge and thinned from 10 pixels to 3.
        DataTrace.PosVoie[1] = 89;
        AfficheRepereXY();  // as the refresh task does
    }
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_LEFT), w + 15 + kGaucheSansCurseurs);
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_HEIGHT), 3);
    EXPECT_EQ(Attr(p, kXYLabelX + 1, cvi::ATTR_LEFT), w + 15 - 8 + kGaucheSansCurseurs);
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_TOP), 0);
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_WIDTH), 3);
    // The mirror case: the X marker is pinned at the left and the Y marker below the plot.
    DataTrace.PosVoie[1] = -89;
    AfficheRepereXY();
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_LEFT), 2 + kGaucheSansCurseurs);
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_TOP), h + 13);

    DataTrace.MasqueVoies = 0;
    AfficheRepereXY();
    EXPECT_EQ(Attr(p, kXYMarqueX + 1, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kXYInfoX, cvi::ATTR_VISIBLE), 0);
}

TEST_F(XYTest, ReferenceLabelsNeedBothSources)
{
    data[VoiesXY[0]] = 0;
    data[VoiesXY[1]] = 2;
    // A nonzero first point marks a reference as present. Only the X source has one so far, so
    // neither label may show.
    PtRef[0][0] = 524288;
    std::strcpy(UnitRef[0], "1V/div");
    std::strcpy(UnitRef[2], "5V/div");
    CreatePanelTraceXY();
    const int p = XY();
    EXPECT_EQ(Attr(p, kXYRefX, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kXYRefY, cvi::ATTR_VISIBLE), 0);
    // With the Y source's reference filled too, both labels appear on the next call.
    PtRef[2][0] = 500000;
    AfficheRepereXY();
    EXPECT_EQ(Attr(p, kXYRefX, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kXYRefY, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Text(p, kXYRefY), "5V/div");
    EXPECT_EQ(Attr(p, kXYRefX, cvi::ATTR_TEXT_COLOR), CouleurTraceRef[0]);
    EXPECT_EQ(Attr(p, kXYRefY, cvi::ATTR_TOP), PlotHeight() - 2);
}

TEST_F(XYTest, CursorReadOutsShowEachSourcesScale)
{
    data[ModeCurseurs] = 1;
    data[VoiesXY[0]] = 0;
    data[VoiesXY[1]] = 1;
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 0;
    // Channel index 1 is off while its math function is on, so the Y source is named MATH2 and not
    // CH2.
    data[MathActive[1]] = 1;
    ScopeState().dataTrace[0].IndexSensibilite = 8;  // 1 V/div
    // The probe factor multiplies the scale: 1 V/div x 10 = 10 V per division, so 3 divisions read
    // as 30 V.
    ScopeState().dataTrace[0].CoefSonde = 10;
    CreatePanelTraceXY();
    const int p = XY();
    EXPECT_EQ(Text(p, kXYNomX), "X = CH1");
    EXPECT_EQ(Text(p, kXYNomY), "Y = MATH2");
    EXPECT_EQ(Attr(p, kXYGraphe, cvi::ATTR_LEFT), kGaucheAvecCurseurs);
    EXPECT_EQ(Attr(p, kXYX1, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kXYX1, cvi::ATTR_TEXT_COLOR), kCouleurCurseur1);
    EXPECT_EQ(Attr(p, kXYY2, cvi::ATTR_TEXT_COLOR), kCouleurCurseur2);
    // Cursor 1 at (622592, 425984): -3 and +3 divisions; cursor 2 the other way round.
    EXPECT_EQ(Text(p, kXYX1), "X1 = " + Format_unite(-30.0, "V"));
    EXPECT_EQ(Text(p, kXYX2), "X2 = " + Format_unite(30.0, "V"));
    // The difference is X2 - X1 = 30 - (-30) = 60 V.
    EXPECT_EQ(Text(p, kXYdX), "dX = " + Format_unite(60.0, "V"));
    // The math source gives no value here: Y1 shows dots, and Y2 and dY keep just their names.
    EXPECT_EQ(Text(p, kXYY1), "Y1 = ...");
    EXPECT_EQ(Text(p, kXYY2), "Y2 = ");
    EXPECT_EQ(Text(p, kXYdY), "dY = ");

    // A dragged cursor gives new values.
    cvi::SetGraphCursor(p, kXYGraphe, 1, 524288 - 32768, 0);
    cvi::CallCtrlCallback(p, kXYGraphe, cvi::EVENT_COMMIT);
    EXPECT_EQ(Text(p, kXYX1), "X1 = " + Format_unite(10.0, "V"));

    // Cursors off: the read-outs go and the graph takes the room.
    data[ModeCurseurs] = 0;
    AffichageCurseursXY();
    EXPECT_EQ(Attr(p, kXYX1, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kXYNomY, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kXYGraphe, cvi::ATTR_LEFT), kGaucheSansCurseurs);
    double x = 0, y = 0;
    cvi::GetGraphCursor(p, kXYGraphe, 1, x, y);
    EXPECT_EQ(PosCurseursXY[0][0], 524288 - 32768) << "the cursor's place is kept";
}

TEST_F(XYTest, MarkerDropsSetThePositionYFromDataOneXFromDataTwo)
{
    data[VoiesXY[0]] = 0;
    data[VoiesXY[1]] = 1;
    CreatePanelTraceXY();
    const int p = XY();
    const int h = PlotHeight(), w = PlotWidth();
    // The drops below use h / 4 and h / 2, which match whole divisions exactly only when h is a
    // multiple of 8.
    ASSERT_EQ(h % 8, 0) << "the layout gives whole pixels per division here";
    // Emptied after the window has opened, so that what is found sent afterwards comes from the
    // drop.
    written.clear();
    // A quarter below the top: +2 divisions; data 2 is not looked at.
    cvi::CallCtrlCallback(p, kXYMarqueY + 1, kEventMarqueurDepose, 8 + h / 4, 99999);
    EXPECT_EQ(data[Decadrage[1]], 44);
    EXPECT_FALSE(Sent().empty());
    // Below the plot area: pinned to the bottom, -4 divisions.
    cvi::CallCtrlCallback(p, kXYMarqueY + 1, kEventMarqueurDepose, h + 500, 0);
    // The drop is limited to the plot before it is converted, so the lowest value is -4 x 22 =
    // -88.
    EXPECT_EQ(data[Decadrage[1]], -88);
    EXPECT_EQ(Attr(p, kXYMarqueY + 1, cvi::ATTR_TOP), h + 8);
    // X: three quarters across (from the graph's left edge, L = max(GaucheGraphe, 0)).
    cvi::CallCtrlCallback(p, kXYMarqueX, kEventMarqueurDepose, 99999, 8 + 3 * w / 4);
    EXPECT_EQ(data[Decadrage[0]], 44);
    cvi::CallCtrlCallback(p, kXYMarqueX, kEventMarqueurDepose, 0, -50);
    EXPECT_EQ(data[Decadrage[0]], -88);
    EXPECT_EQ(Attr(p, kXYMarqueX, cvi::ATTR_LEFT), 8);
    // At -88 the marker is on the edge and not beyond it, so it keeps its full height of 10.
    EXPECT_EQ(Attr(p, kXYMarqueX, cvi::ATTR_HEIGHT), 10);
    EXPECT_EQ(DialCom.load(), 0);

    // A person drags the (shown) marker: the drop reports its new top and left.
    DataTrace.MasqueVoies = 0x3;
    AfficheRepereXY();
    written.clear();
    ASSERT_EQ(cvi::OperateDropCtrl(p, kXYMarqueY + 1, 8 + h / 2, 0), cvi::UIE_OK);
    // A top of 8 + h / 2 is the centre of the plot, so the position becomes 0.
    EXPECT_EQ(data[Decadrage[1]], 0);
    EXPECT_FALSE(Sent().empty());
}

} // namespace
