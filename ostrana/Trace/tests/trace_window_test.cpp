// The scope trace window on the panel model: opening at its place, texts, the layout of
// every resize, the keys, close, the graticule and the persistence controls.
#include "scope_window_fixture.h"

#include "platform/cvi_view.h"

#include <string>
#include <vector>

namespace ostrana::testing {
namespace {

using cvi::ATTR_LEFT;
using cvi::ATTR_TOP;
using cvi::ATTR_VISIBLE;

TEST(TraceLayoutTable, ControlsFollowWidthHeightAndGraphLeft)
{
    struct Case {
        int W, H, G, B;
    };
    for (const Case c : {Case{439, 385, 0, 25}, Case{800, 600, 128, 25}, Case{1000, 700, -2, 41}, Case{520, 400, 128, 41}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " G" + std::to_string(c.G));
        const TraceLayout t = LayoutTrace(c.W, c.H, c.G, c.B);
        const int L = c.W - 23 - c.G, Z = (c.W + c.G - 24) / 2;
        EXPECT_EQ(t.HauteurGraphe, c.H - 15 - c.B);
        EXPECT_EQ(t.graphHeight, c.H + 3 - c.B);
        EXPECT_EQ(t.LargeurGraphe, L);
        EXPECT_EQ(t.graphLeft, c.G);
        EXPECT_EQ(t.graphWidth, c.W + 10 - c.G);
        std::map<int, std::pair<int, int>> at;
        for (const TracePlace& p : t.places)
            at[p.control] = {p.left, p.top};
        EXPECT_EQ(at.size(), 22u);
        const std::map<int, std::pair<int, int>> want = {
            {21, {c.W - 120, c.H - c.B - 7}}, {47, {Z, c.H - 23}},          {46, {Z, c.H - 23}},
            {45, {Z - 25, c.H - 23}},         {44, {Z + 25, c.H - 23}},     {22, {c.G + (L - 70) / 2, c.H - c.B - 10}},
            {10, {c.W - 104, c.H - 19}},      {57, {c.G + 3, c.H - 19}},    {56, {c.G + L, c.H - 21}},
            {58, {c.G + L, c.H - 21}},        {17, {c.G + 25, c.H - 23}},   {16, {c.G + 25, c.H - 13}},
            {15, {c.G + L / 2 + 48, c.H - 23}}, {14, {c.G + L / 2 + 48, c.H - 13}}, {59, {c.G + 15, 8}},
            {60, {c.G + 15, 19}},             {62, {c.G + L / 2 + 48, 8}},  {61, {c.G + L / 2 + 48, 19}},
            {52, {c.G + 50, c.H - 21}},       {54, {c.G + 175, c.H - 17}},  {53, {c.G + 191, c.H - 21}},
            {55, {c.G + 304, c.H - 21}}};
        EXPECT_EQ(at, want);
    }
    // Cursors off: the graph starts two pixels left of the window and is two wider.
    EXPECT_EQ(LayoutTrace(600, 400, -2, 25).graphLeft, -2);
    EXPECT_EQ(LayoutTrace(600, 400, -2, 25).graphWidth, LayoutTrace(600, 400, 0, 25).graphWidth + 2);
}

TEST_F(ScopeWindowTest, OpensAtTheSavedPlaceWithTopAndLeftClamped)
{
    struct Case {
        int top, left, wantTop, wantLeft;
    };
    for (const Case c : {Case{10, -5, 22, 0}, Case{22, 0, 22, 0}, Case{23, 1, 23, 1}, Case{140, 300, 140, 300}}) {
        geometry[0] = c.top;
        geometry[1] = c.left;
        geometry[2] = 420;
        geometry[3] = 640;
        const int p = Open();
        int top = 0, left = 0, h = 0, w = 0;
        cvi::GetPanelAttribute(p, ATTR_TOP, top);
        cvi::GetPanelAttribute(p, ATTR_LEFT, left);
        cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, h);
        cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, w);
        EXPECT_EQ(top, c.wantTop) << c.top;
        EXPECT_EQ(left, c.wantLeft) << c.left;
        EXPECT_EQ(h, 420);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(fen[kWinTrace], p);
        // Laid out at once: the graph and the s/div read-out for that size.
        EXPECT_EQ(Attr(p, kTraceGraph, cvi::ATTR_HEIGHT), 420 + 3 - 25);
        EXPECT_EQ(Attr(p, kTraceGraph, cvi::ATTR_WIDTH), 650);
        EXPECT_EQ(DataTrace.LargeurGraphe, 640 - 23);
        int plotH = 0;
        cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, plotH);
        EXPECT_EQ(plotH, DataTrace.HauteurGraphe);
        EXPECT_EQ(Val(p, kTraceTimeBase), "tb" + std::to_string(int(data[BaseDeTemps])) + "s/div");
        cvi::DiscardPanel(p);
    }
}

// The cursor read-out column at the window's left: X1, X2, dX and 1/dX one under another, above
// the first channel's read-outs, none over another.
TEST_F(ScopeWindowTest, TheCursorReadOutsStandOneUnderAnother)
{
    geometry[2] = 420;
    geometry[3] = 640;
    const int p = Open();
    struct Box {
        int control, top, left, height, width;
    };
    std::vector<Box> boxes;
    for (int c : {int(kTraceX1), int(kTraceX2), int(kTraceDX), int(kTraceInvDX), kTraceChannelReadouts[0][1]})
        boxes.push_back({c, Attr(p, c, ATTR_TOP), Attr(p, c, ATTR_LEFT), Attr(p, c, cvi::ATTR_HEIGHT),
                         Attr(p, c, cvi::ATTR_WIDTH)});
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        EXPECT_GE(boxes[i + 1].top, boxes[i].top + boxes[i].height)
            << "control " << boxes[i + 1].control << " under control " << boxes[i].control;
        EXPECT_EQ(boxes[i + 1].left, boxes[i].left) << "one column";
    }
    cvi::DiscardPanel(p);
}

TEST_F(ScopeWindowTest, ForcedZoomBelowTimeBaseFiveInScopeModeOnly)
{
    struct Case {
        int mode, base, zoomState;
        bool zoomed;
    };
    for (const Case c : {Case{0, 3, 0, true}, Case{0, 4, 0, true}, Case{0, 5, 0, false}, Case{0, 9, 2, true},
                         Case{16, 3, 0, false}}) {
        zoomCalls.clear();
        sent.clear();
        data[ModeAppareil] = std::uint16_t(c.mode);
        data[BaseDeTemps] = std::uint16_t(c.base);
        data[BaseDeTempsAcquisition] = 7;
        data[EtatZoom] = std::uint16_t(c.zoomState);
        const int p = Open();
        EXPECT_EQ(DataTrace.ZoomActif, c.zoomed ? 1 : 0) << c.base;
        if (c.zoomed) {
            // The acquisition time base goes out, then the zoom is entered in its forced form.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], ":DISP:TRAC:X:PDIV 0.2E-6\r");
            EXPECT_EQ(sentWithDialCom, std::vector<int>{1});
            EXPECT_EQ(zoomCalls, std::vector<std::string>{"47,1,1"});
            // Zoomed, the band below the graph is 41 and the s/div read-out is left alone.
            EXPECT_EQ(Attr(p, kTraceGraph, cvi::ATTR_HEIGHT), geometry[2] + 3 - 41);
            EXPECT_EQ(Val(p, kTraceTimeBase), "");
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(zoomCalls.empty());
        }
        sentWithDialCom.clear();
        cvi::DiscardPanel(p);
    }
}

TEST_F(ScopeWindowTest, TextsColoursAndPersistenceControlsByMode)
{
    std::strcpy(UnitRef[0], "REF1: 2ms, 1V");
    data[ReferenceAffichee[0]] = 1;
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 0;
    infosVoies = 1;
    data[AcquisitionRepetitive] = 1;
    data[Moyennage] = 3;
    data[TypeTrigger] = 0;
    data[SourceTrigger] = 1;
    data[CouplageTrigger[1]] = 0;
    int p = Open();
    int shown = 0;
    cvi::GetPanelAttribute(p, ATTR_VISIBLE, shown);
    EXPECT_EQ(shown, 1);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- BOX1 - Oscilloscope Trace");
    EXPECT_EQ(Val(p, kTraceAcqMode), "Average rate: 16");
    EXPECT_EQ(Attr(p, kTraceRef1, ATTR_VISIBLE), 1);
    EXPECT_EQ(Val(p, kTraceRef1), "REF1: 2ms, 1V");
    EXPECT_EQ(Attr(p, kTraceRef1, cvi::ATTR_TEXT_COLOR), CouleurTraceRef[0]);
    EXPECT_EQ(Attr(p, kTraceRef2, ATTR_VISIBLE), 0);
    EXPECT_EQ(Val(p, kTraceInfo1), "CH1 1V");
    EXPECT_EQ(Attr(p, kTraceInfo1, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kTraceInfo2, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kCtrlMarkerFirst + 2, cvi::ATTR_BACK_COLOR), CouleurTrace[2]);
    EXPECT_EQ(Attr(p, kTraceX1, cvi::ATTR_TEXT_COLOR), kCursor1Colour);
    EXPECT_EQ(Attr(p, 41, cvi::ATTR_TEXT_COLOR), kCursor2Colour);
    EXPECT_EQ(Attr(p, kTraceTrigMarker, cvi::ATTR_BACK_COLOR), CouleurTrace[1]);
    EXPECT_EQ(Val(p, kTraceTrigLabel), "AC");
    EXPECT_EQ(Attr(p, kTraceZoom, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kTraceSpoDuration, ATTR_VISIBLE), 0);
    std::string tip;
    cvi::GetCtrlAttribute(p, kTracePersistence, cvi::ATTR_TOOLTIP, tip);
    EXPECT_EQ(tip, "Persistence");
    // The trigger marker opens locked and its lock buttons tell how to free and lock it.
    cvi::GetCtrlAttribute(p, kTraceTrigLocked, cvi::ATTR_TOOLTIP, tip);
    EXPECT_EQ(tip, "Trigger marker locked: click to move it with the mouse");
    cvi::GetCtrlAttribute(p, kTraceTrigFree, cvi::ATTR_TOOLTIP, tip);
    EXPECT_EQ(tip, "Trigger marker free: drag it, click to lock it");
    EXPECT_EQ(Attr(p, kTracePersistence, ATTR_VISIBLE), 0);  // persistence display off
    cvi::DiscardPanel(p);

    // Persistence mode: no references, no zoom, the persistence controls with the set-up.
    persistance = 1;
    data[ModeAppareil] = 16;
    data[DureePersistance] = 3;
    data[PalettePersistance] = 1;
    data[SourceTrigger] = 3;
    link.Appareil2Voies = 1;
    p = Open();
    EXPECT_EQ(Val(p, kTraceAcqMode), "");
    EXPECT_EQ(Attr(p, kTraceRef1, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kTraceZoom, ATTR_VISIBLE), 0);
    for (int c : {52, 53, 54, 55})
        EXPECT_EQ(Attr(p, c, ATTR_VISIBLE), 1) << c;
    int v = 0;
    cvi::GetCtrlVal(p, kTraceSpoDuration, v);
    EXPECT_EQ(v, 3);
    cvi::GetCtrlVal(p, kTraceSpoPalette, v);
    EXPECT_EQ(v, 1);
    std::string first;
    cvi::GetLabelFromIndex(p, kTraceSpoDuration, 0, first);
    EXPECT_EQ(first, "infinite");
    cvi::Value firstValue;
    cvi::GetValueFromIndex(p, kTraceSpoDuration, 0, firstValue);
    EXPECT_EQ(firstValue.number, 8);
    EXPECT_EQ(Attr(p, kTraceTrigMarker, cvi::ATTR_BACK_COLOR), kExternalColour);
    cvi::DiscardPanel(p);

    // Mains trigger: blue marker, empty label; the signal is not repetitive.
    data[ModeAppareil] = 0;
    data[TypeTrigger] = kTrigKindMains;
    data[AcquisitionRepetitive] = 0;
    persistance = 1;
    p = Open();
    EXPECT_EQ(Attr(p, kTraceTrigMarker, cvi::ATTR_BACK_COLOR), 0x0000FF);
    EXPECT_EQ(Val(p, kTraceTrigLabel), "");
    EXPECT_EQ(Val(p, kTraceAcqMode), "NON REPETITIVE SIGNAL");
    EXPECT_EQ(Attr(p, kTracePersistence, ATTR_VISIBLE), 1);
}

TEST_F(ScopeWindowTest, TextsComeFromTheProgramsTablesInTheCurrentLanguage)
{
    ScopeWindowEnvironment s = GetScopeWindowEnvironment();
    s.Texte = [](const char* table) {
        const std::string t = table;
        return t == "PanelTraceTitle" ? std::string("Trace Oscilloscope")
             : t == "SPO_DureeInf"    ? std::string("infinie")
                                      : std::string();
    };
    SetScopeWindowEnvironment(s);
    const int p = Open();
    std::string title, first, palette;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    cvi::GetLabelFromIndex(p, kTraceSpoDuration, 0, first);
    cvi::GetCtrlAttribute(p, kTraceSpoPalette, cvi::ATTR_LABEL_TEXT, palette);
    EXPECT_EQ(title, "- BOX1 - Trace Oscilloscope");
    EXPECT_EQ(first, "infinie");
    EXPECT_EQ(palette, "Multicolor");  // a table the program does not give: English
}

TEST_F(ScopeWindowTest, AveragingTextsAndResizeAfterAChange)
{
    const int p = Open();
    const char* const want[] = {"", "Average rate: 2", "Average rate: 4", "Average rate: 16", "Average rate: 64", ""};
    for (int m = 0; m <= 5; ++m) {
        data[Moyennage] = std::uint16_t(m);
        cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 700 + m);
        AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
        EXPECT_EQ(Val(p, kTraceAcqMode), want[m]) << m;
        const int L = 700 + m - 23;
        EXPECT_EQ(Attr(p, kTraceAcqMode, ATTR_LEFT), (L - Attr(p, kTraceAcqMode, cvi::ATTR_WIDTH)) / 2);
        EXPECT_EQ(Attr(p, kTraceTimeBase, ATTR_LEFT), (L - 70) / 2);
    }
    // The lock buttons follow VerrouTrig; markers and trigger are placed again.
    windows.calls.clear();
    DataTrace.VerrouTrig = 0;
    AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    EXPECT_EQ(Attr(p, kTraceTrigLocked, ATTR_VISIBLE), 0);
    EXPECT_EQ(Attr(p, kTraceTrigFree, ATTR_VISIBLE), 1);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"PositionTrigger", "AfficheRepere"}));
}

TEST_F(ScopeWindowTest, AMaximisedWindowSwitchesTheChannelInformationOn)
{
    bool maximised = false;
    std::vector<int> items;
    ScopeWindowEnvironment s = GetScopeWindowEnvironment();
    s.Maximised = [&](int) { return maximised; };
    s.GestionMenuAffichage = [&](int item) {
        items.push_back(item);
        infosVoies = 1;
    };
    SetScopeWindowEnvironment(s);
    const int p = Open();
    EXPECT_TRUE(items.empty());
    maximised = true;
    AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    AjustTrace(p, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);  // already on: once only
    EXPECT_EQ(items, std::vector<int>{kMenuInfosVoies});
}

TEST_F(ScopeWindowTest, KeysReplayTheScopePanel)
{
    const int p = Open();
    scope.values = {{kScopeTimeBase, 10}, {kScopeSensitivityFirst + 1, 6}, {kScopeTrigLevel, 20}};
    scope.voie = 1;
    auto press = [&](int key) {
        scope.actions.clear();
        cvi::OperateKey(p, key);
        return scope.actions;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(press(cvi::VKEY_LEFT), V{"commit 63=11"});
    EXPECT_EQ(press(cvi::VKEY_RIGHT), V{"commit 63=10"});
    EXPECT_EQ(press(cvi::VKEY_PAGE_UP), (V{"focus 14", "commit 14=5"}));
    EXPECT_EQ(press(cvi::VKEY_PAGE_DOWN), (V{"focus 14", "commit 14=6"}));
    EXPECT_EQ(press(cvi::VKEY_F1), V{"commit 32=0"});
    EXPECT_EQ(press(cvi::VKEY_F1 + 3), V{"commit 35=0"});
    EXPECT_EQ(press(cvi::VKEY_F1 + 4), V{"commit 89=0"});
    EXPECT_EQ(press(cvi::VKEY_F1 + 5), V{"commit 49=0"});
    EXPECT_EQ(press(cvi::VKEY_F1 + 6), V{"commit 51=16"});
    EXPECT_EQ(press(cvi::VKEY_F1 + 7), V{"commit 51=20"});
    EXPECT_EQ(press('A'), V{});
    // F9 runs through the four channels, and only the first two on a two-channel box.
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        press(cvi::VKEY_F1 + 8);
        seen.push_back(scope.voie);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 0, 1, 2}));
    link.Appareil2Voies = 1;
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(press(cvi::VKEY_F1 + 8), V{});
        seen.push_back(scope.voie);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0}));
    // F3 on two channels, F1 on a math channel and F5 in persistence mode do nothing.
    EXPECT_EQ(press(cvi::VKEY_F1 + 2), V{});
    EXPECT_EQ(press(cvi::VKEY_F1 + 1), V{"commit 33=0"});
    data[MathActive[0]] = 1;
    EXPECT_EQ(press(cvi::VKEY_F1), V{});
    data[ModeAppareil] = 16;
    EXPECT_EQ(press(cvi::VKEY_F1 + 4), V{});
    EXPECT_EQ(press(cvi::VKEY_F1 + 1), V{});
    // Ctrl+C copies the window.
    EXPECT_EQ(press(cvi::KEY_CTRL | 'C'), V{});
    EXPECT_EQ(cvi::LastClipboardPanel(), p);
}

TEST_F(ScopeWindowTest, CloseBoxAsksTheMainWindowToQuit)
{
    std::vector<int> mainEvents;
    cvi::BindPanelCallback("MainClose", [&](int, int event, void*, int, int) {
        mainEvents.push_back(event);
        return 0;
    });
    const int main = cvi::NewPanel(0, "Ostrana", 0, 0, 300, 400);
    cvi::InstallPanelCallback(main, "MainClose");
    fen[4] = main;
    const int p = Open();
    cvi::OperateClosePanel(p);
    EXPECT_EQ(mainEvents, std::vector<int>{cvi::EVENT_CLOSE});
    EXPECT_TRUE(cvi::PanelExists(p));
}

TEST_F(ScopeWindowTest, GraticuleOfEveryMode)
{
    const int p = Open();
    const int xy = cvi::NewPanel(0, "XY", 0, 0, 300, 300);
    cvi::NewGraph(xy, kXYGraph, "", 0, 0, 200, 200);
    fen[kWinTraceXY] = xy;
    const int rec = cvi::NewPanel(0, "Recorder", 0, 0, 300, 300);
    cvi::NewGraph(rec, kRecorderGraph, "", 0, 0, 200, 200);
    fen[kWinTraceR] = rec;
    auto attr = [](int panel, int control, cvi::GraphAttr a) {
        int v = -1;
        cvi::GetGraphAttribute(panel, control, a, v);
        return v;
    };
    data[Graticule] = 1;
    data[ModeAppareil] = 0;
    AffichageGraticule();
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_XDIVISIONS), 10);
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_YDIVISIONS), 8);
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_XGRID_VISIBLE), 1);
    EXPECT_EQ(attr(xy, kXYGraph, cvi::ATTR_XDIVISIONS), 8);
    EXPECT_EQ(attr(xy, kXYGraph, cvi::ATTR_YGRID_VISIBLE), 1);
    data[Graticule] = 0;
    AffichageGraticule();
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_YGRID_VISIBLE), 0);
    EXPECT_EQ(attr(xy, kXYGraph, cvi::ATTR_XGRID_VISIBLE), 0);
    data[ModeAppareil] = 1;
    AffichageGraticule();
    EXPECT_EQ(attr(rec, kRecorderGraph, cvi::ATTR_XGRID_VISIBLE), 1);  // always shown
    EXPECT_EQ(attr(rec, kRecorderGraph, cvi::ATTR_YDIVISIONS), 8);
    data[Graticule] = 1;
    data[ModeAppareil] = 0;
    AffichageGraticule();
    data[ModeAppareil] = 16;
    AffichageGraticule();
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_XGRID_VISIBLE), 0);
    EXPECT_EQ(attr(p, kTraceGraph, cvi::ATTR_YGRID_VISIBLE), 0);
}

TEST_F(ScopeWindowTest, PersistenceControlsSendUnderTheLinkLockAndStore)
{
    data[ModeAppareil] = 16;
    const int p = Open();
    sent.clear();
    sentWithDialCom.clear();
    cvi::OperateSetIndex(p, kTraceSpoDuration, 4);  // "1 s"
    cvi::OperateSetValue(p, kTraceSpoPalette, 1);
    cvi::OperateCommit(p, kTraceSpoRefresh);
    cvi::OperateSetIndex(p, kTraceSpoDuration, 0);  // infinite
    cvi::OperateSetValue(p, kTraceSpoPalette, 0);
    EXPECT_EQ(sent, (std::vector<std::string>{":DISP:TRAC:PERS:TIME 1s\r", ":DISP:TRAC:PERS:PALE MULTI\r",
                                              ":DISP:TRAC:PERS:REFR\r", ":DISP:TRAC:PERS:TIME inf\r",
                                              ":DISP:TRAC:PERS:PALE MONO\r"}));
    EXPECT_EQ(sentWithDialCom, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_EQ(int(data[DureePersistance]), 8);
    EXPECT_EQ(int(data[PalettePersistance]), 0);
    // Only commits send.
    sent.clear();
    ParamSPO(p, kTraceSpoRefresh, cvi::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScopeWindowTest, RefreshDoesNothingWithoutARefreshTask)
{
    const int p = Open();
    cvi::SetCtrlVal(p, kTraceTimeBase, "old");
    TacheTraceActivee = 0;
    data[BaseDeTemps] = 20;
    EXPECT_EQ(MajPanelTrace(), 0);
    EXPECT_EQ(Val(p, kTraceTimeBase), "old");
    TacheTraceActivee = 1;
    MajPanelTrace();
    EXPECT_EQ(Val(p, kTraceTimeBase), "tb20s/div");
}

} // namespace
} // namespace ostrana::testing
