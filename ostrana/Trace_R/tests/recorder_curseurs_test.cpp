// The recorder window's cursors: the rules on plain values (confinement, min/max, following
// a trace, time axis, read-out texts) and the read-out column on the panel model.
#include "ostrana/recorder_curseurs.h"

#include "ostrana/calendar.h"
#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "recorder_panel_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ostrana::testing {
namespace {

std::uint32_t Date(int y, int mo, int d, int h, int mi, int s)
{
    std::uint32_t t = 0;
    ConversionDate01011970(t, y, mo, d, h, mi, s);
    return t;
}

TEST(ConfinerCurseurs, TheCursorThatMovedChoosesTheSection)
{
    struct Case {
        double x1, x2, kept1, kept2;
        double want1, want2;
        int section;
    } cases[] = {
        {170, 60, 10, 60, 170, 199, 3},   // cursor 1 dragged: cursor 2 to the section's last point
        {199, 60, 10, 60, 199, 199, 3},   // cursor 1 already on the last point: cursor 2 joins it
        {60, 170, 60, 49, 160, 170, 3},   // cursor 2 dragged: cursor 1 to the section's trigger
        {60, 155, 60, 49, 155, 155, 3},   // ... or onto cursor 2 when that is before the trigger
        {170, 180, 10, 60, 170, 180, 3},  // the other cursor already inside stays
        {170, 150, 10, 60, 170, 199, 3},  // the section's first point counts as outside
        {60, 70, 60, 70, 60, 70, 1},      // nothing moved: cursor 1's section
    };
    for (const Case& c : cases) {
        double x1 = c.x1, x2 = c.x2;
        EXPECT_EQ(ConfinerCurseurs(x1, x2, c.kept1, c.kept2), c.section) << c.x1 << "/" << c.x2;
        EXPECT_EQ(x1, c.want1) << c.x1 << "/" << c.x2;
        EXPECT_EQ(x2, c.want2) << c.x1 << "/" << c.x2;
    }
}

TEST(ChercherMinMax, SkipsLeadingEmptyPointsAndKeepsTheFirstOfEqualValues)
{
    const std::int32_t e = PointVideRecorder(0);
    std::int32_t row[kPlotPoints];
    std::fill(std::begin(row), std::end(row), e);
    PlacementMinMax p;
    // Every point empty: nothing placed, and nothing read past the range.
    p.x1 = p.x2 = 77;
    EXPECT_FALSE(ChercherMinMax(row, 0, kPlotPoints, e, p));
    EXPECT_FALSE(ChercherMinMax(row, 450, 500, e, p));
    EXPECT_FALSE(ChercherMinMax(row, 500, 550, e, p));
    EXPECT_EQ(p.x1, 77);

    // A flat trace after 20 empty points: cursor 2 on the first point, cursor 1 on the next.
    std::fill(row + 20, row + kPlotPoints, 500000);
    ASSERT_TRUE(ChercherMinMax(row, 0, kPlotPoints, e, p));
    EXPECT_EQ(p.x2, 20);
    EXPECT_EQ(p.x1, 21);
    EXPECT_EQ(p.y1, 500000);
    EXPECT_EQ(p.y2, 500000);

    // A peak and a dip, each twice: the first occurrences win.
    row[30] = row[40] = 420000;
    row[35] = row[45] = 600000;
    ASSERT_TRUE(ChercherMinMax(row, 0, kPlotPoints, e, p));
    EXPECT_EQ(p.x2, 30);
    EXPECT_EQ(p.y2, 420000);
    EXPECT_EQ(p.x1, 35);
    EXPECT_EQ(p.y1, 600000);
    // Only within the range.
    ASSERT_TRUE(ChercherMinMax(row, 36, 50, e, p));
    EXPECT_EQ(p.x2, 40);
    EXPECT_EQ(p.x1, 45);
}

TEST(HauteurCurseurSuivi, FollowsTheTraceWithinItsPoints)
{
    std::int32_t row[kPlotPoints] = {};
    row[10] = 500000;
    row[11] = 100;
    row[499] = 700000;
    double y = -1;
    EXPECT_TRUE(HauteurCurseurSuivi(row, 10.7, kCursRDefaultY1, y));
    EXPECT_EQ(y, 500000);
    EXPECT_TRUE(HauteurCurseurSuivi(row, 12, kCursRDefaultY2, y));
    EXPECT_EQ(y, kCursRDefaultY2);
    EXPECT_TRUE(HauteurCurseurSuivi(row, 11, kCursRDefaultY1, y));
    EXPECT_EQ(y, kCursRYMin);
    EXPECT_TRUE(HauteurCurseurSuivi(row, 499.5, kCursRDefaultY1, y));
    EXPECT_EQ(y, kCursRYMax);
    // A cursor at 500 (or before 0) reads nothing and stays where it is.
    y = 123;
    EXPECT_FALSE(HauteurCurseurSuivi(row, 500, kCursRDefaultY1, y));
    EXPECT_FALSE(HauteurCurseurSuivi(row, -1, kCursRDefaultY1, y));
    EXPECT_EQ(y, 123);
}

TEST(AxeTemps, OriginAndStepOfEachView)
{
    std::uint32_t times[kMaxDefauts];
    for (int i = 0; i < kMaxDefauts; ++i)
        times[i] = 1000000u + 1000u * i;
    // Plain recording: the whole recording over 500 points from fault time 0.
    AxeTempsR a = AxeTemps(600, 0, 0, 7, 12, times, 250);
    EXPECT_EQ(a.dt, 1.2);
    EXPECT_EQ(a.t0, times[0]);
    EXPECT_EQ(a.b, 0);
    // Single-fault view: the fault shown.
    a = AxeTemps(600, 1, 1, 7, 12, times, 250);
    EXPECT_EQ(a.t0, times[7]);
    EXPECT_EQ(a.dt, 1.2);
    // Ten-fault view, 12 faults: fault 5 first, a cursor at 60 in fault 6's section.
    a = AxeTemps(600, 1, 0, 0, 12, times, 60);
    EXPECT_EQ(a.dt, 12);
    EXPECT_EQ(a.t0, times[6]);
    EXPECT_EQ(a.b, 50);
    EXPECT_EQ(AxeTemps(600, 2, 0, 0, 5, times, 60).t0, times[1]);
    EXPECT_EQ(AxeTemps(600, 1, 0, 0, 100, times, 499).t0, times[99]);
    EXPECT_EQ(AxeTemps(600, 1, 0, 0, 100, times, 499).b, 450);
}

TEST(TexteCurseurTemps, DatesTimesAndElapsedTimes)
{
    const std::uint32_t t0 = Date(2012, 3, 5, 14, 2, 9);
    // A 600 s recording stamped t0, cursor 1 at 250: t0 + 300 s, 000 ms.
    TexteTempsCurseur t = TexteCurseurTemps(1, t0 + 1.2 * 250 + 0.0005, true, false, 0);
    EXPECT_EQ(t.label, "X1 = ");
    EXPECT_EQ(t.date, "03/05/2012");
    EXPECT_EQ(t.time, "14:07:09.000");
    EXPECT_TRUE(t.dateTimeVisible);
    for (int langue = 1; langue <= 4; ++langue)
        EXPECT_EQ(TexteCurseurTemps(2, t0 + 0.2505, true, false, langue).date, "05/03/2012") << langue;
    EXPECT_EQ(TexteCurseurTemps(2, t0 + 0.2515, true, false, 0).time, "14:02:09.251");
    EXPECT_EQ(TexteCurseurTemps(2, t0, true, true, 0).label, "XM = ");

    // Without a time stamp: the elapsed time, whole in the label below a day.
    t = TexteCurseurTemps(1, 300.0005, false, false, 0);
    EXPECT_EQ(t.label, "X1 = 00:05:00.000");
    EXPECT_FALSE(t.dateTimeVisible);
    EXPECT_EQ(TexteCurseurTemps(1, 59.9995 + 0.0005, false, true, 0).label, "Xm = 00:01:00.000");
    // A day or more: label, day count and the time with three-digit milliseconds.
    t = TexteCurseurTemps(2, 2 * 86400 + 3661.0125, false, false, 0);
    EXPECT_EQ(t.label, "X2 = ");
    EXPECT_EQ(t.date, "2 day");
    EXPECT_EQ(t.time, "01:01:01.012");
    EXPECT_TRUE(t.dateTimeVisible);
}

TEST(TexteEcartCurseurs, DxWithDaysOrInUnits)
{
    // 31 days from point 0 to 499.
    TexteEcart e = TexteEcartCurseurs(499 * 2678400.0 / 500, 0);
    EXPECT_EQ(e.label, "dX = ");
    EXPECT_EQ(e.days, "30 day");
    EXPECT_EQ(e.time, "22:30:43.20");
    EXPECT_TRUE(e.detailVisible);
    // 10 points on a 10 s recording.
    e = TexteEcartCurseurs(10 * 0.02, 0);
    EXPECT_EQ(e.label, "dX = " + Format_unite(0.2, "s"));
    EXPECT_EQ(e.label, "dX = 200ms");
    EXPECT_EQ(e.inverse, "1/dX = " + Format_unite(5.0, "Hz"));
    EXPECT_FALSE(e.detailVisible);
    // An hour and a bit: the whole text in the label.
    e = TexteEcartCurseurs(3725.25, 0);
    EXPECT_EQ(e.label, "dX = 01:02:05.25");
    EXPECT_FALSE(e.detailVisible);
    // Microseconds reach the control as UTF-8.
    EXPECT_EQ(TexteEcartCurseurs(0.000004, 0).label, "dX = 4.00\xC2\xB5s");
}

class RecorderCursorsTest : public RecorderPanelTest {
protected:
    void SetUp() override
    {
        RecorderPanelTest::SetUp();
        ResetCurseursR();
        InstallCurseursR();
        GetTraceRParts().AfficheRepereR = [this] { ++reperes; };
        data[ModeCurseurs] = 1;
        data[CurseursLibres] = 1;
        data[FacteurZoom] = 10.0f;
        data[IndexDureeEnregistrement] = 4;  // 600 s
        for (int c = 0; c < 4; ++c)
            data[VoieActive[c]] = 1;
    }
    int reperes = 0;
};

TEST_F(RecorderCursorsTest, SwitchingOnAndOff)
{
    data[CurseursLibres] = 0;
    data[VoieReference] = 1;
    AffichageCurseursR();
    EXPECT_EQ(DataTrace.GaucheGraphe, kGaucheGrapheCurseurs);
    EXPECT_EQ(DataTrace.NbCurseurs, 2);
    // The first positions come from the zoom factor: the trigger and the end of section 1.
    EXPECT_EQ(CursorX(1), 10);
    EXPECT_EQ(CursorX(2), 49);
    int colour = 0;
    cvi::GetCursorAttribute(panel, kTraceRGraph, 2, cvi::ATTR_CURSOR_COLOR, colour);
    EXPECT_EQ(colour, kCursRColour2);
    // Attached to CH2: only its block shows.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Visible(kCursRBlockFrame[c]), c == 1) << c;
        EXPECT_EQ(Visible(kCursRChannelName[c] + 3), c == 1) << c;
    }
    EXPECT_TRUE(Visible(kCursRX1Label));
    EXPECT_EQ(reperes, 1);

    cvi::SetGraphCursor(panel, kTraceRGraph, 1, 100, 500000);
    data[ModeCurseurs] = 0;
    AffichageCurseursR();
    EXPECT_EQ(DataTrace.GaucheGraphe, kGaucheGrapheSansCurseurs);
    EXPECT_EQ(DataTrace.NbCurseurs, 0);
    EXPECT_EQ(DataTrace.Curseur1, 0);
    int n = -1;
    cvi::GetGraphAttribute(panel, kTraceRGraph, cvi::ATTR_NUM_CURSORS, n);
    EXPECT_EQ(n, 0);
    for (int c : {6, 11, 12, 13, 17, 18, 19, 20, 22, 25, 37})
        EXPECT_FALSE(Visible(c)) << c;
    EXPECT_EQ(reperes, 2);
    // Back on: the positions kept at the switch.
    data[ModeCurseurs] = 1;
    AffichageCurseursR();
    EXPECT_EQ(CursorX(1), 100);
    EXPECT_EQ(CursorX(2), 49);
}

TEST_F(RecorderCursorsTest, ReadOutOfAStampedAndOfAnUnstampedRecording)
{
    const std::uint32_t t0 = Date(2012, 3, 5, 14, 2, 9);
    ListeDefauts[0] = t0;
    AffichageCurseursR();
    cvi::SetGraphCursor(panel, kTraceRGraph, 1, 250, 524288 - 2 * 32768);
    cvi::SetGraphCursor(panel, kTraceRGraph, 2, 260, 524288);
    ValeurCurseursR();
    EXPECT_EQ(Text(kCursRX1Label), "X1 = ");
    EXPECT_EQ(Text(kCursRX1Date), "03/05/2012");
    EXPECT_EQ(Text(kCursRX1Time), "14:07:09.000");
    EXPECT_TRUE(Visible(kCursRX1Date));
    EXPECT_EQ(Text(kCursRDXLabel), "dX = 12.0s");
    EXPECT_EQ(Text(kCursRInvDX), "1/dX = 83.3mHz");
    // Values: CH1 at 5 mV/div, cursor 1 two divisions up, position 0.
    EXPECT_EQ(Text(kCursRChannelName[0]), "CH1");
    EXPECT_EQ(Text(23), "Y1 = 10.0mV");
    EXPECT_EQ(Text(24), "Y2 = " + Format_unite(0.0, "V"));
    EXPECT_EQ(Text(25), "dY = 10.0mV");
    // A channel that is off keeps its placeholders; a math channel is named so.
    data[VoieActive[2]] = 0;
    data[MathActive[3]] = 1;
    cvi::SetCtrlVal(panel, 31, "Y1 = ...");
    ValeurCurseursR();
    EXPECT_EQ(Text(31), "Y1 = ...");
    EXPECT_EQ(Text(kCursRChannelName[3]), "MATH4");

    ListeDefauts[0] = 0;
    ValeurCurseursR();
    EXPECT_EQ(Text(kCursRX1Label), "X1 = 00:05:00.000");
    EXPECT_FALSE(Visible(kCursRX1Date));
    EXPECT_FALSE(Visible(kCursRX1Time));
}

TEST_F(RecorderCursorsTest, ThirtyOneDaysShowTheDayCount)
{
    data[IndexDureeEnregistrement] = 11;
    AffichageCurseursR();
    cvi::SetGraphCursor(panel, kTraceRGraph, 1, 0, 500000);
    cvi::SetGraphCursor(panel, kTraceRGraph, 2, 499, 500000);
    ValeurCurseursR();
    EXPECT_EQ(Text(kCursRDXLabel), "dX = ");
    EXPECT_EQ(Text(kCursRDXDays), "30 day");
    EXPECT_EQ(Text(kCursRDXTime), "22:30:43.20");
    EXPECT_TRUE(Visible(kCursRDXDays));
    EXPECT_TRUE(Visible(kCursRDXTime));
    EXPECT_EQ(Text(kCursRX2Label), "X2 = ");
    EXPECT_EQ(Text(kCursRX2Date), "30 day");
    EXPECT_EQ(Text(kCursRX2Time), "22:30:43.200");
}

TEST_F(RecorderCursorsTest, TenFaultViewConfinesAndDatesFromTheFaultOfTheSection)
{
    Recorder_Default_Capture = 1;
    DataTrace.NbDefauts = 12;
    for (int i = 0; i < 12; ++i)
        ListeDefauts[i] = Date(2020, 1, 1, 0, 0, 0) + 3600u * i;
    AffichageCurseursR();  // cursors at 10 and 49
    cvi::SetGraphCursor(panel, kTraceRGraph, 1, 60, 500000);
    ValeurCurseursR();
    EXPECT_EQ(CursorX(2), 99);
    // Fault 6 at 06:00:00, plus 10 points of 600/50 s.
    EXPECT_EQ(Text(kCursRX1Time), "06:02:00.000");
    cvi::SetGraphCursor(panel, kTraceRGraph, 2, 170, 500000);
    ValeurCurseursR();
    EXPECT_EQ(CursorX(1), 160);  // the trigger of fault 8's section
    EXPECT_EQ(Text(kCursRX1Time), "08:02:00.000");
}

TEST_F(RecorderCursorsTest, MinMaxPlacementIsOneShot)
{
    RefCursMinMax = 0;
    DataTrace.PosVoie[0] = 0;
    const std::int32_t e = PointVideRecorder(0);
    for (int i = 0; i < kPlotPoints; ++i)
        Pt[0][i] = i < 20 ? e : 524288;
    Pt[0][100] = 600000;  // lowest point of the signal
    Pt[0][200] = 450000;  // highest
    AffichageCurseursR();
    AffichCursMinMax = 1;
    ValeurCurseursR();
    EXPECT_EQ(CursorX(1), 100);
    EXPECT_EQ(CursorY(1), 600000);
    EXPECT_EQ(CursorX(2), 200);
    EXPECT_EQ(Text(kCursRX1Label), "Xm = 00:02:00.000");
    EXPECT_EQ(Text(kCursRX2Label), "XM = 00:04:00.000");
    EXPECT_EQ(Text(23).substr(0, 5), "Ym = ");
    EXPECT_EQ(Text(24).substr(0, 5), "YM = ");
    EXPECT_EQ(Text(27).substr(0, 5), "Y1 = ");
    EXPECT_EQ(AffichCursMinMax, 0);
    ValeurCurseursR();
    EXPECT_EQ(Text(kCursRX1Label), "X1 = 00:02:00.000");
    EXPECT_EQ(Text(23).substr(0, 5), "Y1 = ");

    // A range with no sample: the cursors stay where they are.
    for (int i = 0; i < kPlotPoints; ++i)
        Pt[0][i] = e;
    AffichCursMinMax = 1;
    ValeurCurseursR();
    EXPECT_EQ(CursorX(1), 100);
    EXPECT_EQ(CursorX(2), 200);
}

TEST_F(RecorderCursorsTest, AttachedCursorsFollowTheTraceAndStayPutAtTheEnd)
{
    data[CurseursLibres] = 0;
    data[VoieReference] = 2;
    Pt[2][10] = 480000;
    AffichageCurseursR();
    EXPECT_EQ(CursorY(1), 480000);
    EXPECT_EQ(CursorY(2), kCursRDefaultY2);
    cvi::SetGraphCursor(panel, kTraceRGraph, 2, 500, 430000);
    ValeurCurseursR();
    EXPECT_EQ(CursorX(2), 500);
    EXPECT_EQ(CursorY(2), 430000);
}

TEST_F(RecorderCursorsTest, NothingWithoutCursors)
{
    AffichCursMinMax = 1;
    ValeurCurseursR();
    EXPECT_EQ(AffichCursMinMax, 0);
    EXPECT_EQ(Text(kCursRX1Label), "");
}

} // namespace
} // namespace ostrana::testing
