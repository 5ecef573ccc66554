// The waveform view under the mouse and the keys, as a person uses it: bars
// dragged and snapped to the selected row's edges, the range bars kept in
// order, the zoom box and the hand, the wheel, tooltips, the Delete key and
// the letter and digit keys, with the main frame's followers recorded.
#include "wave_main_stub.h"
#include "wave_fixture.h"
#include "wave_format.h"
#include "wave_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

using namespace velmora;
using wavetest::MakeDoc;
using wavetest::Pixel;

namespace {

// Records what the view asks of the main frame.
struct FakeMain : wavetest::WaveMainStub {
    // By default the packet list follows, the analyzer is visible and the range display is off, so
    // a test changes only the flag it is about.
    bool packetFollow = true, analyzerShown = true, rangeDisplay = false;
    // Only this bar number is reported as tracked, so analyzerPositions fills when bar 1 moves and
    // the other bars can be dragged without adding to it.
    int trackedBar = 1;
    std::vector<double> packetPositions, analyzerPositions;
    int contrastCalls = 0, zoomTexts = 0, statistics = 0;
    bool IsPacketListFollowing() const override { return packetFollow; }
    void PacketListSyncToPosition(double p) override { packetPositions.push_back(p); }
    bool IsMemoryAnalyzerVisible() const override { return analyzerShown; }
    bool MemoryAnalyzerIsTrackedBar(int bar) const override { return bar == trackedBar; }
    void MemoryAnalyzerGoToPosition(double p) override { analyzerPositions.push_back(p); }
    void SyncContrastPartner(CVelmoraDoc*) override { ++contrastCalls; }
    void UpdateZoomText() override { ++zoomTexts; }
    void UpdateStatistics(CVelmoraDoc*) override { ++statistics; }
    bool IsRangeDisplay() const override { return rangeDisplay; }
    // Stands for the answer of the modal dialog, so a double click returns at once. -1 is the
    // answer that picks no bar.
    int chosenBar = -1;
    int RunSelectBarDialog(CVelmoraDoc*) override { return chosenBar; }
};

// gtest builds a new fixture for each test, so the recorder starts empty there, but a test that
// loops over cases shares one recorder and must clear it between rounds. Views keep a pointer to
// the fixture's main and to the document, so a test declares its document before its view and the
// view is destroyed first.
class WaveInputTest : public ::testing::Test {
protected:
    // Pixel positions and row heights are compared exactly, so the font must not depend on the
    // machine.
    void SetUp() override { wavetest::UseFixedFont(); }
    // A view of 800 x h pixels centred on sample 50000 at one pixel per sample.
    std::unique_ptr<CWaveView> Show(CVelmoraDoc& doc, int h = 200, WaveSources sources = {})
    {
        // The sources come in by value and main is filled in here, so a test that needs buses sets
        // only that field.
        sources.main = &main;
        // Bar 0 is the trigger bar. With the view centred on it, it stands at x 400 in these
        // tests, and pixel x shows sample 50000 + (x - 400) at the default scale.
        doc.GetBars().SetBarPosition(0, 50000);
        auto view = std::make_unique<CWaveView>();
        view->SetDocument(&doc, sources);
        view->OnInitialUpdate();
        view->show();
        // The frame around the viewport is measured after show() and added back, so that the
        // viewport itself, not the widget, becomes 800 x h.
        const QSize frame = view->size() - view->viewport()->size();
        view->resize(QSize(800, h) + frame);
        // The pending resize has to reach the view before the scroll range is worked out from its
        // width.
        QApplication::processEvents();
        view->UpdateHorzScrollRange();
        view->SetCenterPosition(50000);
        return view;
    }
    // sendEvent delivers synchronously, so a test can check the result on the next line. The event
    // goes to the viewport, in viewport coordinates, while held gives the buttons that are down
    // once the event has happened.
    static void Mouse(CWaveView& v, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::NoButton)
    {
        const QPointF p(x, y);
        QMouseEvent e(type, p, v.viewport()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &e);
    }
    // Following Qt's convention, a press lists its own button among the held ones, and the release
    // below no longer does.
    static void Press(CWaveView& v, int x, int y) { Mouse(v, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
    // A move has no button that caused it. The left button appears only in the held set, which is
    // what makes the move a drag.
    static void Drag(CWaveView& v, int x, int y) { Mouse(v, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    static void Release(CWaveView& v, int x, int y) { Mouse(v, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
    // Keys go to the view itself, unlike the mouse events, which go to its viewport.
    static void Key(CWaveView& v, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&v, &e);
    }
    // The delta is the vertical angle in eighths of a degree, so 120 is one notch of an ordinary
    // wheel. The pixel delta stays empty.
    static void Wheel(CWaveView& v, int delta)
    {
        QWheelEvent e(QPointF(100, 50), v.viewport()->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &e);
    }
    // The middle of row 0, away from its high and low lines.
    int RowMid(CWaveView& v) const { return CWaveView::kLabelStrip + v.GetRowHeight() / 2; }

    wavetest::TempProfile profile;
    FakeMain main;
};

}  // namespace

// Covers both sides of the snap limit. The edge at sample 50100 stands at x 500, so drops at 450
// and 550 are exactly 50 pixels away and snap, while 449 and 551 are 51 away and stay where they
// fall.
TEST_F(WaveInputTest, ADraggedBarSnapsToTheSelectedRowsEdgeWithinFiftyPixels)
{
    struct Case {
        int dropX;
        bool snaps;
    } cases[] = {{450, true}, {449, false}, {550, true}, {551, false}};
    // Each case gets its own document and view, since the drag leaves bar A moved and selected.
    for (const Case& c : cases) {
        auto doc = MakeDoc(100000, 2);
        *doc->GetTransitionList(0) = {0, 50100};  // one edge at x 500
        doc->GetBars().SetBarPosition(1, 49800);  // bar A at x 200
        auto view = Show(*doc);
        const int y = RowMid(*view);
        // A hover without a button shows that x 200 really lies on bar A before the press relies
        // on it.
        view->OnMouseMove(200, y, false);
        EXPECT_EQ(view->GetCursorId(), kCursorBarA);
        Press(*view, 200, y);
        Drag(*view, c.dropX, y);
        // The highlight is checked while the button is still down, because the release below
        // clears it.
        EXPECT_EQ(view->IsSnapHighlight(), c.snaps) << c.dropX;
        // The 4-pixel marker in the row's colour stands beside the edge line only while snapping.
        const QImage shown = view->Render();
        int green = 0;
        // The ten columns reach to both sides of the edge at x 500. Without a snap only the edge
        // line itself is green there, giving a count of 1.
        for (int x = 496; x < 506; ++x)
            green += Pixel(shown, x, y) == 0x00FF00;
        EXPECT_EQ(green, c.snaps ? 4 : 1) << c.dropX;
        Release(*view, c.dropX, y);
        // A drop that does not snap lands on the sample under the mouse: 449 gives 50049 and 551
        // gives 50151.
        const double expected = c.snaps ? 50100 : 50000 + (c.dropX - 400);
        EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(1), expected) << c.dropX;
        EXPECT_FALSE(view->IsSnapHighlight());
        EXPECT_EQ(view->GetSelectedBar(), 1);
        // The memory analyzer followed bar A while it moved.
        EXPECT_FALSE(main.analyzerPositions.empty());
        // Emptied so that the next case cannot pass on the calls of this one.
        main.analyzerPositions.clear();
    }
}

// The press lands on the trigger bar at x 400 and the drag goes 100 pixels on. The bar must stay
// at 50000 while the press still acts on the row below the mouse.
TEST_F(WaveInputTest, TheTriggerBarNeverMovesAndAPressOnItSelectsTheRow)
{
    auto doc = MakeDoc(100000, 3);
    auto view = Show(*doc);
    // Row 0 is selected first, so finding row 1 selected at the end can only come from the press.
    doc->SetSelectedRow(0);
    // One whole row plus half a row below the label strip is the middle of the second row.
    const int y = CWaveView::kLabelStrip + view->GetRowHeight() + view->GetRowHeight() / 2;  // row 1
    Press(*view, 400, y);
    Drag(*view, 500, y);
    Release(*view, 500, y);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(0), 50000);
    EXPECT_EQ(doc->GetSelectedRow(), 1);
}

// The record holds 50300 samples, of which the first 49800 are unknown. Ds starts at 49900 and Dp
// at 50200, so a drop of Ds at x 700 means 50300, past Dp, and is undone, while x 350 means 49950
// and is kept.
TEST_F(WaveInputTest, RangeBarsDroppedOutOfOrderGoBack)
{
    struct Case {
        const char* what;
        int bar, dropX;
        double expected;
    } cases[] = {
        {"Ds beyond Dp goes back", 3, 700, 49900},
        {"Ds inside the range stays", 3, 350, 49950},
        {"Dp into the unknown samples goes back", 4, 150, 50200},
        {"Dp beyond the record end stops at the end", 4, 790, 50300},
        {"Dp inside the range stays", 4, 500, 50100},
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc(50300, 2);  // the channels have no transitions: nothing to snap to
        doc->SetHasUnknowSamples(true);
        doc->SetUnknowSize(49800);
        doc->m_bAnalyticRange = true;
        // When Dp is dragged, Ds is put far left at 49100. Dropping Dp at x 150 means 49750, which
        // is still right of Ds, so only the limit of the unknown samples at 49800 can send it
        // back.
        doc->GetBars().SetBarPosition(3, c.bar == 3 ? 49900 : 49100);
        doc->GetBars().SetBarPosition(4, 50200);
        auto view = Show(*doc);
        view->SetCenterPosition(50000);
        // The grab point is computed from the bar's position: x 300 for Ds and x 600 for Dp.
        const int from = static_cast<int>(view->PositionToPixel(doc->GetBars().GetBarPosition(c.bar)));
        const int y = RowMid(*view);
        Press(*view, from, y);
        Drag(*view, c.dropX, y);
        Release(*view, c.dropX, y);
        EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(c.bar), c.expected) << c.what;
        // One drag asks for the statistics exactly once, even when the bar went back to its old
        // place.
        EXPECT_EQ(main.statistics, 1) << c.what;
        main.statistics = 0;
    }
    // With the range off Ds and Dp cannot be grabbed.
    auto doc = MakeDoc(100000, 2);
    // Ds is placed at x 300, right under the press, so that the bar staying put is due to the
    // range being off and not to a missed grab.
    doc->GetBars().SetBarPosition(3, 49900);
    auto view = Show(*doc);
    Press(*view, 300, RowMid(*view));
    Drag(*view, 350, RowMid(*view));
    Release(*view, 350, RowMid(*view));
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(3), 49900);
}

// The searches start from the bar that is current in the bar panel and look in the selected row.
// From bar 1 at 50100 the neighbours are 50050 on the left and 50300 on the right.
TEST_F(WaveInputTest, EdgeSearchesFromTheDraggedBar)
{
    auto doc = MakeDoc(100000, 2);
    *doc->GetTransitionList(0) = {100, 50050, 50300};
    doc->GetBars().SetBarPosition(1, 50100);
    auto view = Show(*doc);
    // This picks the bar the searches start from. The selected row below picks the transition list
    // they read.
    view->BarPanel().SetCurrentBar(1);
    doc->SetSelectedRow(0);
    int p = -1;
    ASSERT_TRUE(view->FindPrevEdge(p));
    EXPECT_EQ(p, 50050);
    ASSERT_TRUE(view->FindNextEdge(p));
    EXPECT_EQ(p, 50300);
    // A channel without transitions has no edge on either side (no read before its first entry).
    doc->SetSelectedRow(1);
    // Reset to a value no edge has, to show that a failed search leaves the caller's variable
    // untouched.
    p = -1;
    EXPECT_FALSE(view->FindPrevEdge(p));
    EXPECT_FALSE(view->FindNextEdge(p));
    EXPECT_EQ(p, -1);
    // A bar before the first transition has no previous edge either.
    doc->SetSelectedRow(0);
    doc->GetBars().SetBarPosition(1, 50);
    EXPECT_FALSE(view->FindPrevEdge(p));
    ASSERT_TRUE(view->FindNextEdge(p));
    EXPECT_EQ(p, 100);
}

// n is the box width in divisions and s the samples per division. Zooming in gives s * n / 50 and
// zooming out s * n / 5, so 10 divisions at 0.001 become 0.002 outwards. A result below 0.001 or
// above 1e9 is refused, as are zooming in over more than 50 divisions and zooming out over fewer
// than 5.
TEST_F(WaveInputTest, ZoomRulesByBoxWidthAndScale)
{
    struct Case {
        int n;
        double s;
        bool in;
        double inScale;
        bool out;
        double outScale;
    } cases[] = {
        {0, 0.001, false, 0, false, 0},     {4, 0.001, false, 0, false, 0},
        {5, 0.001, false, 0, true, 0.001},  {10, 0.001, false, 0, true, 0.002},
        {50, 0.001, true, 0.001, true, 0.01}, {51, 0.001, false, 0, true, 0.0102},
        {0, 1e9, false, 0, false, 0},       {4, 1e9, true, 8e7, false, 0},
        {5, 1e9, true, 1e8, true, 1e9},     {10, 1e9, true, 2e8, false, 0},
        {50, 1e9, true, 1e9, false, 0},     {51, 1e9, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // The scale is compared only where the rule accepts, so the table's 0 beside a refusal is
        // a filler and not an expected result.
        double s = 0;
        EXPECT_EQ(CWaveView::ZoomInRule(c.n, c.s, s), c.in) << c.n << " at " << c.s;
        if (c.in) {
            EXPECT_DOUBLE_EQ(s, c.inScale) << c.n << " at " << c.s;
        }
        EXPECT_EQ(CWaveView::ZoomOutRule(c.n, c.s, s), c.out) << c.n << " at " << c.s;
        if (c.out) {
            EXPECT_DOUBLE_EQ(s, c.outScale) << c.n << " at " << c.s;
        }
    }
    // 0x646464 gives its complement 0x9B9B9B. For the middle grey 0x808080 the complement would be
    // 0x7F7F7F, hardly visible on it, and black is expected instead.
    struct Colour {
        plat::COLORREF background, box;
    } colours[] = {{0xFFFFFF, 0x000000}, {0x808080, 0x000000}, {0x000000, 0xFFFFFF}, {0x646464, 0x9B9B9B}};
    for (const Colour& c : colours)
        EXPECT_EQ(CWaveView::ZoomBoxColour(c.background), c.box) << std::hex << c.background;
}

// A division is 16 pixels wide here. The box from x 100 to 600 covers 500 / 16 = 31 whole
// divisions and, at two samples per pixel, 1000 samples, which is the figure in the readout.
TEST_F(WaveInputTest, ZoomBoxDraggedRightZoomsInAndLeftZoomsOut)
{
    auto doc = MakeDoc(100000, 2, 32.0);  // two samples per pixel
    auto view = Show(*doc);
    Key(*view, Qt::Key_E);
    ASSERT_TRUE(view->IsZoomMode());
    EXPECT_EQ(view->GetCursorId(), kCursorZoom);
    const int y = 100;
    // Taken before the drag, so that pixels that were white already are not counted as part of the
    // box.
    const QImage before = view->Render();
    Press(*view, 100, y);
    // The mouse also goes 40 pixels down to give the box some height. Its upper edge stays on y,
    // the line scanned below.
    Drag(*view, 600, y + 40);
    EXPECT_EQ(view->GetMeasureText(), "Address:1000");
    // The dotted box shows in white on the black background.
    const QImage boxed = view->Render();
    int white = 0;
    for (int x = 100; x < 600; ++x)
        white += Pixel(boxed, x, y) == 0xFFFFFF && Pixel(before, x, y) != 0xFFFFFF;
    // The edge is dotted, so only part of its 500 pixels can be white.
    EXPECT_GT(white, 100);
    // The middle of the box must be read before the release, because the release changes both the
    // scale and the centre that PixelToPosition depends on.
    const double mid = view->PixelToPosition(350);
    Release(*view, 600, y + 40);
    EXPECT_DOUBLE_EQ(doc->GetParam().GetZoomScale(), 31 / 50.0 * 32);  // 500 px is 31 divisions
    EXPECT_DOUBLE_EQ(doc->GetParam().GetPreviousZoomScale(), 32);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), mid);
    EXPECT_EQ(main.zoomTexts, 1);

    // Right to left over 10 divisions doubles the samples per division; 4 divisions do nothing.
    const double s = doc->GetParam().GetZoomScale();
    // 160 pixels to the left are 10 divisions, giving a factor of 10 / 5 = 2. The second drag, of
    // 64 pixels, is 4 divisions and falls below the minimum of 5.
    Press(*view, 700, y);
    Drag(*view, 540, y);
    Release(*view, 540, y);
    EXPECT_DOUBLE_EQ(doc->GetParam().GetZoomScale(), 2 * s);
    Press(*view, 700, y);
    Drag(*view, 636, y);
    Release(*view, 636, y);
    EXPECT_DOUBLE_EQ(doc->GetParam().GetZoomScale(), 2 * s);

    // "E" again goes back to normal; "H" in zoom mode switches to the hand.
    Key(*view, Qt::Key_E);
    EXPECT_TRUE(view->IsNormalMode());
    Key(*view, Qt::Key_E);
    Key(*view, Qt::Key_H);
    EXPECT_TRUE(view->IsHandMode());
    EXPECT_FALSE(view->IsZoomMode());
    EXPECT_EQ(view->GetCursorId(), kCursorHand);
}

// With this index mode the readout gives a time instead of a number of samples. The drag covers
// 250 samples, shown as 250us, so one sample lasts a microsecond in this document.
TEST_F(WaveInputTest, TimeReadoutOutsideAddressMode)
{
    profile.profile->WriteInt("AreaDataMode", "IndexMode", 1);
    auto doc = MakeDoc(100000, 2);
    auto view = Show(*doc);
    view->OnEnclose();
    Press(*view, 100, 100);
    Drag(*view, 350, 100);
    std::string value, unit;
    FormatSpanValue(250, value, unit, doc->ComputeSamplePeriod(), 1);
    EXPECT_EQ(view->GetMeasureText(), "Time:" + value + unit);
    // The literal text is checked besides the formatted one, because a mistake in FormatSpanValue
    // would alter both sides of the comparison above alike.
    EXPECT_EQ(view->GetMeasureText(), "Time:250us");
}

// Five pixels of vertical pull make one row, so 100 pixels give 20 rows. Horizontally the picture
// follows the mouse, so the centre moves the opposite way.
TEST_F(WaveInputTest, TheHandPullsThePictureAndTheRows)
{
    // The 60 rows leave enough to scroll for the view to reach row 20.
    auto doc = MakeDoc(100000, 60);
    auto view = Show(*doc, 300);
    Key(*view, Qt::Key_H);
    ASSERT_TRUE(view->IsHandMode());
    Press(*view, 400, 250);
    Drag(*view, 400, 150);  // 100 px up: 20 rows
    EXPECT_EQ(view->VertScroll().pos, 20);
    EXPECT_EQ(doc->GetCurrentRow(), 20);
    Drag(*view, 400, 146);  // under 5 px: no row step
    EXPECT_EQ(view->VertScroll().pos, 20);
    // y stays at 146 so that this step is purely horizontal.
    Drag(*view, 450, 146);  // 50 px right pulls 50 samples in from the left
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 49950);
    EXPECT_DOUBLE_EQ(main.packetPositions.back(), 49950);
    Release(*view, 450, 146);
    EXPECT_FALSE(view->DragLine().IsPanning());
}

// The wheel and the right button are tried first with the left button down, where they must do
// nothing, and again after the release, where the same input works.
TEST_F(WaveInputTest, WheelAndRightClicksWaitWhileTheLeftButtonIsHeld)
{
    auto doc = MakeDoc(100000, 3);
    auto view = Show(*doc);
    doc->SetSelectedRow(0);
    const int row2 = CWaveView::kLabelStrip + 2 * view->GetRowHeight() + 3;
    Press(*view, 100, RowMid(*view));
    Wheel(*view, 120);
    // Both buttons are in the held set, as Qt reports a right press made while the left one is
    // down.
    Mouse(*view, QEvent::MouseButtonPress, 100, row2, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000);
    EXPECT_EQ(doc->GetSelectedRow(), 0);
    Release(*view, 100, RowMid(*view));
    Wheel(*view, 120);
    // One notch up moves the view 10 divisions of 16 samples to the left, to 49840, and the packet
    // list is sent to the same place.
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000 - 10 * 16);
    EXPECT_DOUBLE_EQ(main.packetPositions.back(), 50000 - 10 * 16);
    Mouse(*view, QEvent::MouseButtonPress, 100, row2, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(doc->GetSelectedRow(), 2);
}

// The fitted scale spreads the length plus a tenth over 50 divisions: 100000 * 1.1 / 50 = 2200.
// The centre is the middle of samples 0 to 99999, rounded down.
TEST_F(WaveInputTest, ShowAllFitsTheRecordOrTheRange)
{
    auto doc = MakeDoc(100000, 2);
    auto view = Show(*doc);
    // Calls made while the view was being set up are dropped, so the count below belongs to
    // OnShowAllData alone.
    main.contrastCalls = 0;
    view->OnShowAllData();
    EXPECT_DOUBLE_EQ(doc->GetParam().GetZoomScale(), 2200);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 49999);
    EXPECT_EQ(main.contrastCalls, 1);
    main.rangeDisplay = true;
    doc->GetBars().SetBarPosition(3, 1000);
    // Ds and Dp on the same sample make an empty range. It is counted as one sample long, so the
    // scale becomes 1.1 / 50 and not zero.
    doc->GetBars().SetBarPosition(4, 1000);
    view->ZoomToShowAll();
    EXPECT_DOUBLE_EQ(doc->GetParam().GetZoomScale(), 1.1 / 50);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 1000);
    EXPECT_DOUBLE_EQ(doc->GetParam().GetPreviousZoomScale(), 2200);
}

// Channels 0 and 1 take the first two rows and the bus is appended as row 2. At one sample per
// pixel the low pulse 49900 to 50100 runs from x 300 to 500, which is also the width of its
// tooltip rectangle.
TEST_F(WaveInputTest, TooltipTextsByRowAndFieldKind)
{
    auto doc = MakeDoc(100000, 2);
    *doc->GetTransitionList(0) = {0, 49900, 50100};  // high until 49900, low to 50100, then high
    wavetest::FakeBus bus;
    bus.values = {{49000, 500, 0x12, 0, 0x00FFFF, ""}, {49500, 1000, 0x34, 0, 0x00FFFF, ""}};
    auto busRow = std::make_unique<CViewItem>("BUS");
    busRow->SetBus(1);
    busRow->SetChannel(0);
    // The document takes over the item in the next line. This plain pointer stays usable for as
    // long as the document keeps the item.
    CViewItem* busItem = busRow.get();
    doc->AppendViewItem(std::move(busRow));
    wavetest::FakeBuses buses;
    // The bus is registered under the id of its view item, which is also the id
    // GetSerialNumberText is given further down.
    buses.byId[busItem->GetId()] = &bus;
    WaveSources sources;
    sources.buses = &buses;
    auto view = Show(*doc, 200, sources);
    const int h = view->GetRowHeight();
    const std::string name = doc->GetViewItem(0)->GetName();
    const int y0 = CWaveView::kLabelStrip + 3, y2 = CWaveView::kLabelStrip + 2 * h + 3;

    view->UpdateTooltip(0, 400, y0);  // sample 50000, in the low pulse 49900 .. 50100
    ASSERT_TRUE(view->IsTooltipActive());
    EXPECT_EQ(view->GetTooltipText(), name + " = 0\n" + name + "[Time] = 200");
    EXPECT_EQ(view->GetTooltipRect(), QRect(QPoint(300, CWaveView::kLabelStrip), QPoint(500, CWaveView::kLabelStrip + h)));

    view->UpdateTooltip(2, 400, y2);  // bus value 2 (0x34) over 49500 .. the record end
    ASSERT_TRUE(view->IsTooltipActive());
    // The value text comes from the shared formatter, so this test checks the layout of the tip
    // and not the number format.
    const std::string value = MakeBusFieldText(bus, 1, 0x34, 0, 1, doc->GetChildChannelCount(busItem)).text;
    // The last value runs to the end of the record, 100000 - 49500 = 50500, whatever its own
    // length of 1000 says. Sequence numbers count from 1.
    EXPECT_EQ(view->GetTooltipText(), "BUS = " + value + "\nBUS[Time] = 50500\nSequence Number:2");

    // A module-decoded bus gives the serial number of a data item in its packet.
    struct KindedBus : wavetest::FakeBus {
        // Kind 10 opens a packet and kind 20 is data. Kinds 11 and 3 in the list below are
        // neither.
        bool IsPacketStartKind(int16_t k) const override { return k == 10; }
        bool IsDataKind(int16_t k) const override { return k == 20; }
    } packet;
    packet.protocol = true;
    packet.values = {{49000, 100, 0, 10, 0, ""}, {49100, 100, 1, 11, 0, ""}, {49200, 100, 2, 20, 0, ""},
                     {49300, 100, 3, 3, 0, ""},  {49400, 100, 4, 20, 0, ""}};
    // The same id now leads to the other bus, so the view needs no new row.
    buses.byId[busItem->GetId()] = &packet;
    std::string line;
    EXPECT_FALSE(view->GetSerialNumberText(busItem->GetId(), 49150, line)) << "an address record";
    ASSERT_TRUE(view->GetSerialNumberText(busItem->GetId(), 49450, line));
    // Sample 49450 lies in the fifth record, but only data records since the start of the packet
    // are counted: 49200 is the first and 49400 the second.
    EXPECT_EQ(line, "\nSerial Number:2");

    // Over the unknown start of the record the tip reads "Unknown" across the whole stretch.
    doc->SetHasUnknowSamples(true);
    doc->SetUnknowSize(50100);
    view->UpdateTooltip(0, 400, y0);
    EXPECT_EQ(view->GetTooltipText(), "Unknown");
    // The stretch begins at sample 0, far left of the window, so the rectangle is cut off at x 0.
    // It ends at sample 50100, x 500.
    EXPECT_EQ(view->GetTooltipRect().left(), 0);
    EXPECT_EQ(view->GetTooltipRect().right(), 500);
    doc->SetHasUnknowSamples(false);

    // Left of sample 0.00001 there is no tip; with "WaveTooltip"/"show" 0 no tip at all.
    view->SetCenterPosition(0);
    view->UpdateTooltip(0, 400, y0);
    EXPECT_FALSE(view->IsTooltipActive());
    view->SetCenterPosition(50000);
    view->OnMouseMove(400, y0, false);
    ASSERT_TRUE(view->IsTooltipActive());
    // The setting is changed while the view is open and a tip is showing. The next mouse move must
    // already obey it and take the tip away.
    profile.profile->WriteInt("WaveTooltip", "show", 0);
    view->OnMouseMove(410, y0, false);
    EXPECT_FALSE(view->IsTooltipActive());
}

// At x 320 and x 620 the mouse is on samples 49920 and 50220, 20 samples past the start of the
// first and the second insert. The second was added with 7000, yet its tip must read null.
TEST_F(WaveInputTest, DisplayBarTooltipShowsTheGapOrNull)
{
    auto doc = MakeDoc(100000, 1);
    doc->AddInsert(49900, 5000, 50);
    doc->AddInsert(50200, 7000, 50);
    auto view = Show(*doc);
    const int y = CWaveView::kLabelStrip + 3;
    view->UpdateTooltip(0, 320, y);
    EXPECT_EQ(view->GetTooltipText(), "Display Bar\n[Time] = 5000");
    view->UpdateTooltip(0, 620, y);
    EXPECT_EQ(view->GetTooltipText(), "Display Bar\n[Time] = null");
}

// Digit 3 belongs to bars 6 and 9, so repeated presses go 6, 9 and back to 6. Each jump centres
// the view on the bar, for example on 41000 for bar 6.
TEST_F(WaveInputTest, LetterAndDigitKeysMoveThroughTheBars)
{
    auto doc = MakeDoc(100000, 2);
    const int keys[] = {1, 3, 2, 4, 3};  // bars 5 .. 9
    for (int i = 0; i < 5; ++i) {
        auto bar = CBarList::NewBar();
        bar->SetKey(keys[i]);
        bar->SetPosition(40000 + 1000 * i);
        doc->GetBars().AppendBar(std::move(bar));
    }
    doc->GetBars().SetBarPosition(1, 45000);
    doc->GetBars().SetBarPosition(2, 55000);
    auto view = Show(*doc);
    view->ResetBarLabels();
    view->PlaceAllBarLabels();
    for (int expected : {6, 9, 6}) {
        Key(*view, Qt::Key_3);
        EXPECT_EQ(view->GetSelectedBar(), expected);
        // The view and the bar panel each report a selected bar, and the two must agree.
        EXPECT_EQ(view->BarPanel().GetSelectedBar(), expected);
        EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 40000 + 1000 * (expected - 5));
    }
    Key(*view, Qt::Key_7);  // no bar carries 7
    // A digit without a bar ends the selection of bar 6 and leaves 0, while the T key below leaves
    // -1.
    EXPECT_EQ(view->GetSelectedBar(), 0);

    Key(*view, Qt::Key_A);
    EXPECT_EQ(view->GetSelectedBar(), 1);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 45000);
    // Right moves bar A one division right of its division boundary.
    Key(*view, Qt::Key_Right);
    // The view was just centred on the bar at 45000, and a division is 16 samples.
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(1), 45016);
    Key(*view, Qt::Key_B);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 55000);
    EXPECT_EQ(view->BarPanel().GetSelectedBar(), 2);

    // T only while the trigger lies inside the record: by percent and delay, or by the trigger page.
    doc->GetParam().m_bRunTriggerPageMode = 0;
    doc->GetParam().SetTriggerPercent(50);
    Key(*view, Qt::Key_T);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000);
    EXPECT_EQ(view->GetSelectedBar(), -1);
    // Each row fails the condition its mode looks at. With the page mode off, percent 0 is
    // refused; with it on, page 2 is refused although the percentage is 50.
    struct Outside {
        int pageMode, page, percent;
    } outside[] = {{0, 1, 0}, {1, 2, 50}};
    for (const Outside& o : outside) {
        // The view is moved away from the trigger first, so that a T that wrongly worked would
        // show as a jump.
        view->SetCenterPosition(60000);
        doc->GetParam().m_bRunTriggerPageMode = o.pageMode;
        doc->GetParam().m_nRunTriggerPage = o.page;
        doc->GetParam().SetTriggerPercent(o.percent);
        Key(*view, Qt::Key_T);
        EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 60000) << o.pageMode;
    }
    // With no bar selected the arrows scroll a division.
    Key(*view, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 60000 - 16);
}

// Bars 0 to 4 are built in and the two added here become 5 and 6, which makes 7. Delete must spare
// bar 4, must wait while a search is open and then remove bar 6 only.
TEST_F(WaveInputTest, DeleteRemovesOnlyAUserBarAndNotWhileASearchIsOpen)
{
    auto doc = MakeDoc(100000, 2);
    for (int i = 0; i < 2; ++i) {
        auto bar = CBarList::NewBar();
        bar->SetPosition(50000 + 100 * i);
        doc->GetBars().AppendBar(std::move(bar));
    }
    auto view = Show(*doc);
    view->ResetBarLabels();
    view->BarPanel().SelectBar(4);
    Key(*view, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), 7);
    view->BarPanel().SelectBar(6);
    // One open search is enough to block the key, even with a user bar selected.
    doc->m_bFindOpen[1] = true;
    Key(*view, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), 7);
    doc->m_bFindOpen[1] = false;
    Key(*view, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), 6);
    // Bar 5 keeps its number and position, which shows that the selected bar was removed and not
    // its neighbour.
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(5), 50000);
    EXPECT_EQ(view->BarPanel().GetSelectedBar(), -1);
}

// Ds at 49900 stands at x 300. Placing Dp at x 299 would put it on 49899, before Ds, and is
// refused, while x 300 is accepted because the two may coincide.
TEST_F(WaveInputTest, PlaceDpBarKeepsTheRangeInOrder)
{
    auto doc = MakeDoc(100000, 2);
    doc->m_bAnalyticRange = true;
    doc->GetBars().SetBarPosition(3, 49900);
    doc->GetBars().SetBarPosition(4, 50300);
    auto view = Show(*doc);
    EXPECT_TRUE(view->IsRangeBarItemEnabled());
    view->SetContextX(299);  // left of Ds
    view->OnPlaceDpBar();
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(4), 50300);
    view->SetContextX(300);  // exactly at Ds
    view->OnPlaceDpBar();
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(4), 49900);
    doc->m_bAnalyticRange = false;
    EXPECT_FALSE(view->IsRangeBarItemEnabled());
    // x 500 would be a valid place right of Ds, so Dp staying at 49900 is due to the range being
    // off.
    view->SetContextX(500);
    view->OnPlaceDpBar();
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(4), 49900);
}

// The viewport ends at x 800, so 850 and -20 lie outside on either side. Scrolling starts when the
// mouse leaves, stops when it comes back in and stops for good on release.
TEST_F(WaveInputTest, ABarHeldOutsideTheWindowKeepsScrollingUntilReleased)
{
    auto doc = MakeDoc(100000, 2);
    doc->GetBars().SetBarPosition(1, 49800);
    auto view = Show(*doc);
    const int y = RowMid(*view);
    Press(*view, 200, y);
    Drag(*view, 850, y);
    EXPECT_TRUE(view->AutoScroll().IsSet());
    // The item is the number of the bar being held, and -1 once no bar is held.
    EXPECT_EQ(view->AutoScroll().m_nItem.load(), 1);
    Drag(*view, 300, y);
    EXPECT_FALSE(view->AutoScroll().IsSet());
    Drag(*view, -20, y);
    EXPECT_TRUE(view->AutoScroll().IsSet());
    Release(*view, -20, y);
    EXPECT_FALSE(view->AutoScroll().IsSet());
    EXPECT_EQ(view->AutoScroll().m_nItem.load(), -1);
}

// Bar 3 can be picked only with the range on, while bar 2 does not need it. The answer -1 leaves
// nothing selected even though the range is on.
TEST_F(WaveInputTest, DoubleClickOnTheLabelStripPicksABar)
{
    struct Case {
        int chosen;
        bool range;
        int selected;
    } cases[] = {{2, false, 2}, {3, false, -1}, {3, true, 3}, {-1, true, -1}};
    for (const Case& c : cases) {
        auto doc = MakeDoc(100000, 2);
        doc->m_bAnalyticRange = c.range;
        auto view = Show(*doc);
        main.chosenBar = c.chosen;
        Mouse(*view, QEvent::MouseButtonDblClick, 300, 10, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(view->GetSelectedBar(), c.selected) << c.chosen << " range " << c.range;
        // The panel is compared only where a bar was picked.
        if (c.selected > 0) {
            EXPECT_EQ(view->BarPanel().GetSelectedBar(), c.selected);
        }
    }
}
