// The scope window's tools on the panel model: channel and trigger markers, the trigger drag
// and the marker drop, the cursors with their read-outs and the phase, the horizontal zoom
// and its scroll bar, the references.
#include "scope_window_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/scope_tools.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_controls.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include "platform/c_number.h"

namespace ostrana::testing {
namespace {

class ScopeToolsTest : public ScopeWindowTest {
protected:
    void SetUp() override
    {
        ScopeWindowTest::SetUp();
        ResetScopeTools();
        ScopeWindowEnvironment s = GetScopeWindowEnvironment();
        s.AffichageCurseurs = nullptr;  // the window's own
        s.ControleTrace = nullptr;
        s.FormatUnite = [](double v, const std::string& unit) { return Format_unite(v, unit); };
        s.TimeBaseText = [](int i) { return TexteAffiche(Format_unite(TbaseRange[i], "s/div")); };
        s.DetectionCurseurs = [this] { ++detections; return 0; };
        s.MAJ_controleScope = [this] { ++scopeRefreshes; };
        SetScopeWindowEnvironment(s);
        for (int n = 0; n < 4; ++n) {
            data[Sonde[n]] = 1;
            data[Sensibilite[n]] = 8;  // 1 V/div
            data[VoieActive[n]] = 1;
            data[Decadrage[n]] = 0;
        }
        data[FacteurZoom] = 100;
        data[DebutZoom] = 0;
        data[BaseDeTemps] = 18;  // 1 ms/div
        data[BaseDeTempsAcquisition] = 18;
        data[ModeCurseurs] = 0;
        data[CurseursLibres] = 1;
        geometry[2] = 384;  // plot area 344 pixels high: eight divisions of 43
    }
    int OpenWindow()
    {
        const int p = Open();
        sent.clear();
        sentWithDialCom.clear();
        return p;
    }
    int PlotH(int p)
    {
        int h = 0;
        cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
        return h;
    }
    int CursorAttr(int p, int cursor, cvi::CursorAttr a)
    {
        int v = 0;
        cvi::GetCursorAttribute(p, kTraceGraph, cursor, a, v);
        return v;
    }
    double CursorX(int p, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(p, kTraceGraph, c, x, y);
        return x;
    }
    double CursorY(int p, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(p, kTraceGraph, c, x, y);
        return y;
    }
    bool SentWith(const std::string& head)
    {
        for (const std::string& s : sent)
            if (s.rfind(head, 0) == 0)
                return true;
        return false;
    }
    std::string Shown(double v, const char* unit) { return TexteAffiche(Format_unite(v, unit)); }
    int detections = 0, scopeRefreshes = 0;
};

// --- markers -------------------------------------------------------------------------------

TEST_F(ScopeToolsTest, ChannelMarkersStandAtTheirPositionWithStubsBeyondTheScreen)
{
    const int p = OpenWindow();
    const int h = PlotH(p);
    ASSERT_EQ(h, 344);
    struct Case {
        int position, top, width, labelTop;
    };
    const Case cases[] = {
        {0, h / 2 + 7, 10, h / 2 + 7 - 9},  // the centre
        {88, 7, 10, -2},                     // the top edge
        {89, 0, 3, 3},                       // above the screen: a stub
        {-88, h + 7, 10, h - 2},
        {-89, h + 12, 3, h + 3},             // below the screen
        {22, 7 + 3 * h / 8, 10, 7 + 3 * h / 8 - 9},
    };
    for (const Case& c : cases) {
        DataTrace.MasqueVoies = 0x1;
        DataTrace.PosVoie[0] = std::int16_t(c.position);
        DataTrace.GaucheGraphe = 128;
        AfficheRepere();
        EXPECT_EQ(Attr(p, kCtrlMarkerFirst, cvi::ATTR_TOP), c.top) << c.position;
        EXPECT_EQ(Attr(p, kCtrlMarkerFirst, cvi::ATTR_WIDTH), c.width) << c.position;
        EXPECT_EQ(Attr(p, kCtrlMarkerFirst, cvi::ATTR_LEFT), 128) << c.position;
        EXPECT_EQ(Attr(p, kTraceMarkerLabel1, cvi::ATTR_TOP), c.labelTop) << c.position;
        EXPECT_EQ(Attr(p, kTraceMarkerLabel1, cvi::ATTR_LEFT), 129) << c.position;
        EXPECT_EQ(Attr(p, kCtrlMarkerFirst, cvi::ATTR_VISIBLE), 1);
        // CH2 is not in the frame: hidden.
        EXPECT_EQ(Attr(p, kCtrlMarkerFirst + 1, cvi::ATTR_VISIBLE), 0);
        EXPECT_EQ(Attr(p, kTraceMarkerLabel2, cvi::ATTR_VISIBLE), 0);
    }
}

TEST_F(ScopeToolsTest, TriggerMarkerIsPinnedAtTheEdgesWithTheOutOfRangeStyles)
{
    const int p = OpenWindow();
    ASSERT_EQ(DataTrace.CurseurTrig, 1);
    struct Case {
        double retard;       // trigger delay / 5000
        double xTrig, cursorX;
        int crossHair, point;
    };
    // XTrig = 100 x (-50 x retard) / 100: -50 x retard plot points.
    const Case cases[] = {
        {2, 0, 0, cvi::VAL_NO_CROSS, cvi::VAL_POINT_CROSS},      // the trigger left of the part shown
        {-11, 500, 499, cvi::VAL_NO_CROSS, cvi::VAL_POINT_CROSS},  // right of it
        {-5, 250, 250, cvi::VAL_SHORT_CROSS, cvi::VAL_POINT_SQUARE},
        {-10, 500, 499, cvi::VAL_SHORT_CROSS, cvi::VAL_POINT_SQUARE},
    };
    for (const Case& c : cases) {
        DataTrace.RetardTrig = c.retard;
        DataTrace.SourceTrig = 0;
        DataTrace.NiveauTrig[0] = 0;
        PositionTriggerFenetre();
        EXPECT_DOUBLE_EQ(DataTrace.XTrig, c.xTrig) << c.retard;
        EXPECT_DOUBLE_EQ(CursorX(p, 1), c.cursorX) << c.retard;
        EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), c.crossHair) << c.retard;
        EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CURSOR_POINT_STYLE), c.point) << c.retard;
    }
    // A level above the screen pins the cursor at the top; YTrig keeps its value.
    DataTrace.RetardTrig = -5;
    DataTrace.NiveauTrig[0] = 100;
    PositionTriggerFenetre();
    EXPECT_DOUBLE_EQ(CursorY(p, 1), 394178);
    EXPECT_DOUBLE_EQ(DataTrace.YTrig, 524288 - (100.0 * 260730) / 176);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), cvi::VAL_NO_CROSS);
    // The mains kind: the level is not shown, the cross hair is a vertical line.
    data[TypeTrigger] = kTrigKindMains;
    DataTrace.NiveauTrig[0] = 22;
    PositionTriggerFenetre();
    EXPECT_DOUBLE_EQ(CursorY(p, 1), 524288);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), cvi::VAL_VERTICAL_LINE);
}

TEST_F(ScopeToolsTest, DraggingTheTriggerCursorSendsLevelAndDelayUnderTheLinkLock)
{
    const int p = OpenWindow();
    // Locked at first: the cursor may not be dragged.
    EXPECT_EQ(cvi::OperateDragCursor(p, kTraceGraph, 1, 250, 491520, true), cvi::UIE_NOT_ACCESSIBLE);
    cvi::CallCtrlCallback(p, kTraceTrigLocked, cvi::EVENT_COMMIT);
    EXPECT_EQ(DataTrace.VerrouTrig, 0);
    EXPECT_EQ(Attr(p, kTraceTrigFree, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kTraceTrigLocked, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CURSOR_ENABLED), 1);
    EXPECT_TRUE(sent.empty()) << "the lock buttons send nothing";

    // Dragging: the long cross hair; released one division above the centre, mid-screen.
    ASSERT_EQ(cvi::OperateDragCursor(p, kTraceGraph, 1, 200, 500000, false), cvi::UIE_OK);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), cvi::VAL_LONG_CROSS);
    ASSERT_EQ(cvi::OperateDragCursor(p, kTraceGraph, 1, 250, 524288 - 32768, true), cvi::UIE_OK);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), cvi::VAL_SHORT_CROSS);
    EXPECT_EQ(data[NiveauTrigger[0]], 22);
    EXPECT_EQ(data[PositionTrigger], -25000);
    EXPECT_DOUBLE_EQ(DataTrace.RetardTrig, -5);
    EXPECT_EQ(sent, (std::vector<std::string>{":TRIG:LEV 1.000000\r", ":SWE:OFFS:TIME -0.005000\r"}));
    for (int held : sentWithDialCom)
        EXPECT_EQ(held, 1);
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_EQ(scopeRefreshes, 1);

    // The mains kind moves only the delay.
    sent.clear();
    data[TypeTrigger] = kTrigKindMains;
    ASSERT_EQ(cvi::OperateDragCursor(p, kTraceGraph, 1, 100, 400000, true), cvi::UIE_OK);
    EXPECT_EQ(data[NiveauTrigger[0]], 22);
    EXPECT_EQ(data[PositionTrigger], -10000);
    EXPECT_EQ(sent, (std::vector<std::string>{":SWE:OFFS:TIME -0.002000\r"}));
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CROSS_HAIR_STYLE), cvi::VAL_VERTICAL_LINE);

    // Locked again.
    cvi::CallCtrlCallback(p, kTraceTrigFree, cvi::EVENT_COMMIT);
    EXPECT_EQ(DataTrace.VerrouTrig, 1);
    EXPECT_EQ(CursorAttr(p, 1, cvi::ATTR_CURSOR_ENABLED), 0);
}

TEST_F(ScopeToolsTest, DroppingAChannelMarkerSetsItsOffsetThroughTheScopePanel)
{
    const int p = OpenWindow();
    const int h = PlotH(p);
    DataTrace.MasqueVoies = 0xF;
    AfficheRepere();
    // At the graph's middle: offset 0.
    ASSERT_EQ(cvi::OperateDropCtrl(p, kCtrlMarkerFirst, h / 2 + 7, 3), cvi::UIE_OK);
    ASSERT_EQ(scope.actions.size(), 1u);
    EXPECT_EQ(scope.actions[0], "commit 23=0");
    EXPECT_DOUBLE_EQ(scope.values[kScopePositionFirst], 0);
    // CH2 one division up, at 200 mV/div: 200 in the panel's mV.
    data[Sensibilite[1]] = 6;
    ASSERT_EQ(cvi::OperateDropCtrl(p, kCtrlMarkerFirst + 1, h / 2 + 7 - h / 8, 3), cvi::UIE_OK);
    EXPECT_NEAR(scope.values[kScopePositionFirst + 1], 200, 1e-9);
    // CH4 dropped below the graph: held at the bottom, its own label (63) follows.
    ASSERT_EQ(cvi::OperateDropCtrl(p, kCtrlMarkerFirst + 3, h + 40, 3), cvi::UIE_OK);
    EXPECT_EQ(Attr(p, kCtrlMarkerFirst + 3, cvi::ATTR_TOP), h + 7);
    EXPECT_EQ(Attr(p, kTraceMarkerLabel4, cvi::ATTR_TOP), h + 7 - 9);
    EXPECT_NEAR(scope.values[kScopePositionFirst + 3], -4, 1e-9);  // four divisions down, in V
    // Above the graph: held at the top edge.
    ASSERT_EQ(cvi::OperateDropCtrl(p, kCtrlMarkerFirst + 2, 1, 3), cvi::UIE_OK);
    EXPECT_EQ(Attr(p, kCtrlMarkerFirst + 2, cvi::ATTR_TOP), 7);
    EXPECT_NEAR(scope.values[kScopePositionFirst + 2], 4, 1e-9);
    EXPECT_EQ(scope.actions.size(), 4u);
}

// --- cursors -------------------------------------------------------------------------------

void Sine(int channel, double period, double shift)
{
    for (int i = 0; i < kPlotPoints; ++i)
        Pt[channel][i] = 524288 + int(std::lround(65536 * std::sin(2 * std::numbers::pi * (i - shift) / period)));
}

TEST_F(ScopeToolsTest, AutomaticPhaseOfSynthesisedSines)
{
    struct Case {
        double shift;
        const char* text;
    };
    const Case cases[] = {{0, "0.0\xC2\xB0"}, {25, "90.0\xC2\xB0"}};
    for (const Case& c : cases) {
        Sine(0, 100, 0);
        Sine(1, 100, c.shift);
        const PhaseAuto r = MesurePhase(Pt[0], Pt[1], 77);
        EXPECT_EQ(r.texte, c.text) << c.shift;
        EXPECT_NE(r.x, 77) << c.shift;
    }
    // A flat trace, or one whose period does not fit twice: no phase.
    for (int i = 0; i < kPlotPoints; ++i)
        Pt[1][i] = 524288 + (i % 2) * 1000;
    EXPECT_EQ(MesurePhase(Pt[0], Pt[1], 77).texte, "----");
    EXPECT_EQ(MesurePhase(Pt[0], Pt[1], 77).x, 77);
    Sine(0, 400, 0);
    Sine(1, 400, 0);
    EXPECT_EQ(MesurePhase(Pt[0], Pt[1], 5).texte, "----");
}

TEST_F(ScopeToolsTest, CursorLayoutFromTheOptionWordAndTheirReadOuts)
{
    const int p = OpenWindow();
    // No cursor option: only the trigger cursor, the graph at -2, read-outs hidden.
    EXPECT_EQ(DataTrace.GaucheGraphe, -2);
    EXPECT_EQ(DataTrace.NbCurseurs, 1);
    int cursors = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, cursors);
    EXPECT_EQ(cursors, 1);
    EXPECT_EQ(Attr(p, kTraceX1, cvi::ATTR_VISIBLE), 0);

    // Measurement cursors, free: three cursors at their first places, all four groups.
    data[ModeCurseurs] = 0x01;
    AffichageCurseurs();
    EXPECT_EQ(DataTrace.GaucheGraphe, 128);
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, cursors);
    EXPECT_EQ(cursors, 3);
    EXPECT_DOUBLE_EQ(CursorX(p, 2), 50);
    EXPECT_DOUBLE_EQ(CursorY(p, 3), 622592);
    EXPECT_EQ(CursorAttr(p, 3, cvi::ATTR_CURSOR_COLOR), 0x800080);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Attr(p, kTraceChannelReadouts[n][2], cvi::ATTR_VISIBLE), 1) << n;
    EXPECT_EQ(Val(p, kTraceChannelReadouts[0][1]), "CH1");

    // A 1 kHz signal at 1 ms/div: one period is 50 points.
    cvi::SetGraphCursor(p, kTraceGraph, 2, 100, 524288 - 32768);
    cvi::SetGraphCursor(p, kTraceGraph, 3, 150, 524288 + 65536);
    ValeurCurseurs();
    EXPECT_EQ(Val(p, kTraceDX), "dX = " + Shown(0.001, "s"));
    EXPECT_EQ(Val(p, kTraceInvDX), "1/dX = " + Shown(1000, "Hz"));
    EXPECT_EQ(Val(p, kTraceX1), "X1 = " + Shown(0.002, "s"));
    EXPECT_EQ(Val(p, kTraceChannelReadouts[0][2]), "Y1 = " + Shown(1, "V"));
    EXPECT_EQ(Val(p, kTraceChannelReadouts[0][4]), "dY = " + Shown(3, "V"));
    data[VoieActive[2]] = 0;
    ValeurCurseurs();
    EXPECT_EQ(Val(p, kTraceChannelReadouts[2][2]), "Y1 = ...");

    // At 10 ns/div the zoom factor 20 gives 0.2 ns a point.
    data[BaseDeTemps] = 3;
    data[FacteurZoom] = 20;
    cvi::SetGraphCursor(p, kTraceGraph, 2, 0, 500000);
    cvi::SetGraphCursor(p, kTraceGraph, 3, 5, 500000);
    ValeurCurseurs();
    EXPECT_EQ(Val(p, kTraceDX), "dX = " + Shown(1e-9, "s"));
    data[BaseDeTemps] = 18;
    data[FacteurZoom] = 100;

    // Off and on again: the cursors come back where they were.
    cvi::SetGraphCursor(p, kTraceGraph, 2, 123, 450000);
    cvi::SetGraphCursor(p, kTraceGraph, 3, 321, 600000);
    data[ModeCurseurs] = 0;
    AffichageCurseurs();
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, cursors);
    EXPECT_EQ(cursors, 1);
    data[ModeCurseurs] = 0x01;
    AffichageCurseurs();
    EXPECT_DOUBLE_EQ(CursorX(p, 2), 123);
    EXPECT_DOUBLE_EQ(CursorY(p, 2), 450000);
    EXPECT_DOUBLE_EQ(CursorX(p, 3), 321);

    // Following CH2: only its group; cursors over no samples go one division inside.
    data[CurseursLibres] = 0;
    data[VoieReference] = 1;
    std::memset(Pt, 0, sizeof Pt);
    for (int i = 300; i < kPlotPoints; ++i)
        Pt[1][i] = 500000 + i;
    AffichageCurseurs();
    EXPECT_EQ(Attr(p, kTraceChannelReadouts[0][2], cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kTraceChannelReadouts[1][2], cvi::ATTR_VISIBLE), 1);
    EXPECT_DOUBLE_EQ(CursorY(p, 2), 425984);
    EXPECT_DOUBLE_EQ(CursorY(p, 3), 500000 + 321);
    cvi::SetGraphCursor(p, kTraceGraph, 3, 100.5, 0);
    ValeurCurseurs();
    EXPECT_DOUBLE_EQ(CursorY(p, 3), 622592);
    cvi::SetGraphCursor(p, kTraceGraph, 2, 400.5, 0);
    ValeurCurseurs();
    EXPECT_DOUBLE_EQ(CursorY(p, 2), 500400.5);

    // The phase cursor: manual, then automatic with its label.
    data[CurseursLibres] = 1;
    data[ModeCurseurs] = 0x03;
    AffichageCurseurs();
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_NUM_CURSORS, cursors);
    EXPECT_EQ(cursors, 4);
    EXPECT_EQ(Val(p, kTracePhaseLabel), "Phase:");
    cvi::SetGraphCursor(p, kTraceGraph, 2, 100, 500000);
    cvi::SetGraphCursor(p, kTraceGraph, 3, 200, 500000);
    cvi::SetGraphCursor(p, kTraceGraph, 4, 125, 500000);
    ValeurCurseurs();
    EXPECT_EQ(Val(p, kTracePhaseValue), "90.0\xC2\xB0");
    EXPECT_EQ(CursorAttr(p, 4, cvi::ATTR_CURSOR_ENABLED), 1);
    data[ModeCurseurs] = 0x09;
    data[VoiePhase] = 2;
    data[VoieReference] = 0;
    AffichageCurseurs();
    EXPECT_EQ(Val(p, kTracePhaseLabel), "Phase CH3/CH1:");
    EXPECT_EQ(CursorAttr(p, 4, cvi::ATTR_CURSOR_ENABLED), 0);
    EXPECT_EQ(CursorAttr(p, 4, cvi::ATTR_CURSOR_POINT_STYLE), cvi::VAL_POINT_CIRCLE);
    EXPECT_GT(detections, 0);
}

// --- zoom ----------------------------------------------------------------------------------

struct ZoomSent {
    int start;
    double factor;
};
ZoomSent LastZoom(const std::vector<std::string>& sent)
{
    ZoomSent z{-1, -1};
    for (const std::string& s : sent)
        plat::SscanfC(s.c_str(), ":DISP:TRAC:ZOOM:H %d,%lf", &z.start, &z.factor);
    return z;
}

TEST_F(ScopeToolsTest, ZoomEntryRemembersItsZoomPerTimeBase)
{
    data[BaseDeTemps] = 9;  // 1 us/div, nothing remembered
    const int p = OpenWindow();
    cvi::CallCtrlCallback(p, kTraceZoom, cvi::EVENT_COMMIT);
    ZoomSent z = LastZoom(sent);
    EXPECT_EQ(z.start, 12500);
    EXPECT_DOUBLE_EQ(z.factor, 50);
    EXPECT_EQ(DataTrace.ZoomActif, 1);
    EXPECT_EQ(data[EtatZoom], 2);
    EXPECT_EQ(Val(p, kTraceTimeBase), Shown(500e-9, "s/div"));
    EXPECT_EQ(Attr(p, kTraceZoom, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kTraceZoomIn, cvi::ATTR_VISIBLE), 1);
    const int bar = DataTrace.ScrollBarZoom;
    ASSERT_GT(bar, 0);
    int v = 0;
    cvi::ScrollBar_GetAttribute(p, bar, cvi::SCROLLBAR_MAXIMUM, v);
    EXPECT_EQ(v, 500);
    cvi::ScrollBar_GetAttribute(p, bar, cvi::SCROLLBAR_VALUE, v);
    EXPECT_EQ(v, 250);
    cvi::ScrollBar_GetAttribute(p, bar, cvi::SCROLLBAR_PAGE_SIZE, v);
    EXPECT_EQ(v, 250);
    for (int held : sentWithDialCom)
        EXPECT_EQ(held, 1);

    // The scroll bar at its end: s = 50000 - 500 x f.
    sent.clear();
    ASSERT_EQ(cvi::OperateScroll(p, bar, 500), cvi::UIE_OK);
    EXPECT_EQ(LastZoom(sent).start, 50000 - 500 * 50);
    EXPECT_EQ(data[DebutZoom], 25000);

    // Zoom in down to the last factor not below 1.999999999: 2.5 at 25 ns/div.
    for (int i = 0; i < 8; ++i)
        cvi::CallCtrlCallback(p, kTraceZoomIn, cvi::EVENT_COMMIT);
    EXPECT_DOUBLE_EQ(data[FacteurZoom], 2.5);
    EXPECT_EQ(ZoomTrace.IndexBdtZoom, 4);
    EXPECT_EQ(Val(p, kTraceTimeBase), Shown(25e-9, "s/div"));

    // Off, then the zoom button again: the remembered zoom comes back.
    cvi::CallCtrlCallback(p, kTraceZoomOff, cvi::EVENT_COMMIT);
    EXPECT_EQ(DataTrace.ZoomActif, 0);
    EXPECT_EQ(DataTrace.ScrollBarZoom, 0);
    EXPECT_FALSE(cvi::CtrlExists(p, bar));
    EXPECT_DOUBLE_EQ(data[FacteurZoom], 100);
    EXPECT_EQ(LastZoom(sent).start, 0);
    sent.clear();
    cvi::CallCtrlCallback(p, kTraceZoom, cvi::EVENT_COMMIT);
    EXPECT_DOUBLE_EQ(LastZoom(sent).factor, 2.5);

    // Zooming out up to the largest factor leaves the zoom: start 0, factor 100.
    for (int i = 0; i < 8; ++i)
        cvi::CallCtrlCallback(p, kTraceZoomOut, cvi::EVENT_COMMIT);
    EXPECT_EQ(DataTrace.ZoomActif, 0);
    EXPECT_EQ(data[DebutZoom], 0);
    EXPECT_DOUBLE_EQ(data[FacteurZoom], 100);
    EXPECT_EQ(DataTrace.ScrollBarZoom, 0);
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(ScopeToolsTest, ZoomButtonAtTheFastestIndexOnlyReCentres)
{
    data[BaseDeTemps] = 0;
    data[FacteurZoom] = 20;
    const int p = OpenWindow();  // forced entry for a fast time base
    DataTrace.FacteurZoomMem = 100;  // nothing remembered
    data[FacteurZoom] = 20;
    sent.clear();
    ControleTrace(p, kTraceZoom, cvi::EVENT_COMMIT, nullptr, 0, 0);
    const ZoomSent z = LastZoom(sent);
    EXPECT_DOUBLE_EQ(z.factor, 20);
    EXPECT_EQ(z.start, 25000 - 250 * 20);
}

TEST_F(ScopeToolsTest, OpeningAtTenNanosecondsZoomsTheFiftyNanosecondAcquisition)
{
    data[BaseDeTemps] = 3;  // 10 ns/div
    data[PositionTrigger] = -25000;
    const int p = OpenWindow();
    EXPECT_DOUBLE_EQ(data[FacteurZoom], 20);
    EXPECT_EQ(data[DebutZoom], 20000);
    EXPECT_EQ(DataTrace.IndexBdtZoomRef, 5);
    EXPECT_EQ(DataTrace.IndexBdtZoomMem, 3);
    EXPECT_EQ(Val(p, kTraceTimeBase), Shown(10e-9, "s/div"));
    // Leaving it raises the time base to the fastest real one.
    cvi::CallCtrlCallback(p, kTraceZoomOff, cvi::EVENT_COMMIT);
    EXPECT_EQ(data[BaseDeTemps], 5);
    EXPECT_EQ(data[BaseDeTempsAcquisition], 5);
    EXPECT_EQ(LastZoom(sent).start, 0);
    EXPECT_DOUBLE_EQ(LastZoom(sent).factor, 100);
    EXPECT_GE(scopeRefreshes, 1);
}

TEST(ScopeZoomArithmetic, StartIsClampedAndTheTimeBaseFollowsTheFactor)
{
    struct Case {
        double s, f;
        int want;
    };
    const Case cases[] = {{-10, 50, 0}, {12500.7, 50, 12500}, {30000, 50, 25000}, {100, 100, 0}, {49000, 2, 49000}};
    for (const Case& c : cases)
        EXPECT_EQ(BorneDebutZoom(c.s, c.f), c.want) << c.s << " " << c.f;
    EXPECT_EQ(IndexBdtAffiche(20, 5), 3);   // 10 ns
    EXPECT_EQ(IndexBdtAffiche(50, 9), 8);   // 500 ns
    EXPECT_EQ(IndexBdtAffiche(100, 34), 34);
}

// --- references ----------------------------------------------------------------------------

TEST_F(ScopeToolsTest, ReferencesAreTakenOnceLabelledAndShownWhileSwitchedOn)
{
    // The scope control panel's sensitivity ring of CH1.
    const int scopePanel = cvi::NewPanel(0, "Scope", 0, 0, 100, 100);
    fen[kWinScopeControls] = scopePanel;
    cvi::NewCtrl(scopePanel, cvi::CtrlKind::Ring, kScopeSensitivityFirst, "", 0, 0);
    cvi::InsertListItem(scopePanel, kScopeSensitivityFirst, -1, "500mV", 7);
    cvi::InsertListItem(scopePanel, kScopeSensitivityFirst, -1, "1V", 8);
    cvi::SetCtrlVal(scopePanel, kScopeSensitivityFirst, 8);
    data[BaseDeTemps] = 17;  // 500 us/div ...
    const int p = OpenWindow();
    cvi::SetCtrlVal(p, kTraceTimeBase, "2ms/div");  // ... as the read-out shows 2 ms
    data[ReferenceAffichee[0]] = 1;
    // CH1 without data: an all-zero snapshot counts as empty and is taken again.
    AffichageReference();
    EXPECT_EQ(PtRef[0][0], 0);
    for (int i = 0; i < kPlotPoints; ++i)
        Pt[0][i] = 500000 + i;
    AffichageReference();
    EXPECT_EQ(PtRef[0][0], 500000);
    EXPECT_EQ(PtRef[0][499], 500499);
    EXPECT_EQ(std::string(UnitRef[0]), "REF1: 2ms, 1V");
    EXPECT_EQ(Val(p, kTraceRef1), "REF1: 2ms, 1V");
    EXPECT_EQ(Attr(p, kTraceRef1, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(PtRefFFT[0][0], 0) << "no FFT reference while the FFT window is closed";
    // Kept while it stays: a new curve does not replace it.
    Pt[0][0] = 1;
    AffichageReference();
    EXPECT_EQ(PtRef[0][0], 500000);
    // Switched off: only the label goes.
    data[ReferenceAffichee[0]] = 0;
    AffichageReference();
    EXPECT_EQ(Attr(p, kTraceRef1, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(PtRef[0][0], 500000);
    // Persistence mode: nothing is taken or shown.
    RazTableauPtRef(0);
    data[ReferenceAffichee[0]] = 1;
    data[ModeAppareil] = kModeSpoDisplay;
    AffichageReference();
    EXPECT_EQ(PtRef[0][0], 0);
    EXPECT_EQ(Attr(p, kTraceRef1, cvi::ATTR_VISIBLE), 0);
}

} // namespace
} // namespace ostrana::testing
