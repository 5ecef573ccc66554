// Graphs of the panel model without any widget: axes, plots and their handles, cursors and
// the notices a view repaints on.
#include "platform/cvi_graph.h"
#include "platform/cvi_graph_bars.h"
#include "platform/cvi_graph_reduce.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <vector>

using namespace cvi;

namespace {

// Drives the graph model purely through its calls and reads the state back through handles,
// snapshots and notice counts. The fixture gives each test an empty model holding one panel with
// graph 43, and a listener that counts the change notices of that graph. Plot tests add plots,
// keep the returned handles and look the plots up by them, while the cursor test follows the
// events sent to a control callback. The reduction tests use no fixture, because they work on
// plain arrays and compare two reducers with each other.
class GraphModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        ResetGraphs();
        panel = NewPanel(0, "Trace", 20, 20, 400, 600);
        ASSERT_EQ(NewGraph(panel, 43, "", 0, 0, 300, 533), UIE_OK);
        // Added after the graph exists, so creating it is not counted. The lambda reads panel when
        // it is called, so a test that makes a new panel and stores it there keeps counting for
        // the right one.
        listener = AddGraphListener([this](int p, int c) {
            if (p == panel && c == 43)
                ++notices;
        });
    }
    void TearDown() override
    {
        // The listener captures this, so it has to be gone before the fixture object is.
        RemoveGraphListener(listener);
        ResetGraphs();
        ResetModel();
    }
    // Adds a 10 x 10 filled polygon whose outline and fill share one colour. The result is passed
    // on unchecked: a handle above 0, or an error code when the panel is gone.
    int Square(int colour)
    {
        const std::int32_t x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
        return PlotPolygon(panel, 43, x, y, 4, VAL_INTEGER, VAL_INTEGER, colour, colour);
    }
    int panel = 0;
    int listener = 0;
    int notices = 0;
};

TEST_F(GraphModel, AxesDivisionsAndPlotAreaFollowTheControl)
{
    EXPECT_EQ(SetAxisRange(panel, 43, VAL_YAXIS, 393216, 655360), UIE_OK);
    // An axis with both ends at 5 has no extent to spread pixels over, so the call is refused.
    EXPECT_EQ(SetAxisRange(panel, 43, VAL_XAXIS, 5, 5), UIE_BAD_VALUE);
    EXPECT_EQ(SetGraphAttribute(panel, 43, ATTR_YREVERSE, 1), UIE_OK);
    EXPECT_EQ(SetGraphAttribute(panel, 43, ATTR_XDIVISIONS, 0), UIE_BAD_VALUE);
    SetGraphAttribute(panel, 43, ATTR_XDIVISIONS, 10);
    SetGraphAttribute(panel, 43, ATTR_YDIVISIONS, 8);
    SetGraphAttribute(panel, 43, ATTR_MARGIN_LEFT, 16);
    SetGraphAttribute(panel, 43, ATTR_MARGIN_RIGHT, 17);
    SetGraphAttribute(panel, 43, ATTR_MARGIN_TOP, 9);
    SetGraphAttribute(panel, 43, ATTR_MARGIN_BOTTOM, 9);
    int w = 0, h = 0;
    GetGraphAttribute(panel, 43, ATTR_PLOT_AREA_WIDTH, w);
    GetGraphAttribute(panel, 43, ATTR_PLOT_AREA_HEIGHT, h);
    // The plot area is the control's size less its margins: 533 - 16 - 17 = 500 wide and 300 - 9 -
    // 9 = 282 high.
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 282);
    SetCtrlAttribute(panel, 43, ATTR_HEIGHT, 200);
    GetGraphAttribute(panel, 43, ATTR_PLOT_AREA_HEIGHT, h);
    // Resizing the control is enough, with no margin set again: 200 - 9 - 9 = 182.
    EXPECT_EQ(h, 182);
    GraphSnapshot s = Snapshot(panel, 43);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.yMin, 393216);
    EXPECT_EQ(s.yMax, 655360);
    EXPECT_EQ(s.yReverse, 1);
    EXPECT_EQ(s.xDivisions, 10);
    EXPECT_EQ(s.yDivisions, 8);

    // A control that is not a graph, and a graph whose panel went away.
    NewCtrl(panel, CtrlKind::TextMsg, 22, "", 0, 0);
    EXPECT_EQ(SetGraphAttribute(panel, 22, ATTR_XDIVISIONS, 4), UIE_NOT_A_GRAPH);
    // Leaves a plot on the graph, so that the empty list after the panel is discarded shows that
    // plots go with their panel.
    EXPECT_EQ(Square(0xFF0000) > 0, true);
    DiscardPanel(panel);
    EXPECT_FALSE(IsGraph(panel, 43));
    EXPECT_EQ(Square(0xFF0000), UIE_BAD_PANEL);
    // Listing the plots of a graph that is gone gives an empty list, not an error.
    EXPECT_TRUE(GraphPlots(panel, 43).empty());
}

TEST_F(GraphModel, PlotsKeepTheirPointsInEveryElementType)
{
    // The last value tells signed from unsigned: read as a signed integer, 0xFFFFFFF0 would come
    // back as -16 instead of 4294967280.
    const std::uint32_t ux[3] = {0, 2, 0xFFFFFFF0u};
    const std::int32_t sy[3] = {-5, 0x78000, 0x88000};
    int h = PlotPolygon(panel, 43, ux, sy, 3, VAL_UNSIGNED_INTEGER, VAL_INTEGER, 0x00A000, VAL_TRANSPARENT);
    ASSERT_GT(h, 0);
    Plot p;
    ASSERT_TRUE(GetPlot(panel, 43, h, p));
    EXPECT_EQ(p.kind, PlotKind::Polygon);
    EXPECT_EQ(p.x, (std::vector<double>{0, 2, 4294967280.0}));
    EXPECT_EQ(p.y, (std::vector<double>{-5, 0x78000, 0x88000}));
    EXPECT_EQ(p.color, 0x00A000);
    EXPECT_EQ(p.fillColor, VAL_TRANSPARENT);

    const double dx[2] = {1.5, 2.5};
    const std::int16_t sh[2] = {-2, 3};
    // Zero points and a null array are both refused as bad values. The handle list at the end of
    // this test confirms that neither call left a plot behind.
    EXPECT_EQ(PlotPolygon(panel, 43, dx, sh, 0, VAL_DOUBLE, VAL_SHORT_INTEGER, 0, 0), UIE_BAD_VALUE);
    EXPECT_EQ(PlotPolygon(panel, 43, dx, nullptr, 2, VAL_DOUBLE, VAL_SHORT_INTEGER, 0, 0), UIE_BAD_VALUE);
    int h2 = PlotPolygon(panel, 43, dx, sh, 2, VAL_DOUBLE, VAL_SHORT_INTEGER, 1, 2);
    ASSERT_TRUE(GetPlot(panel, 43, h2, p));
    EXPECT_EQ(p.x, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(p.y, (std::vector<double>{-2, 3}));

    int line = PlotLine(panel, 43, 0, 1, 2, 3, 0xFFFFFF);
    int rect = PlotRectangle(panel, 43, 4, 5, 6, 7, 0x123456, VAL_TRANSPARENT);
    ASSERT_TRUE(GetPlot(panel, 43, line, p));
    EXPECT_EQ(p.kind, PlotKind::Line);
    // Lines and rectangles store just their two end points or opposite corners, so the arguments
    // 0, 1, 2, 3 split into x {0, 2} and y {1, 3}.
    EXPECT_EQ(p.y, (std::vector<double>{1, 3}));
    ASSERT_TRUE(GetPlot(panel, 43, rect, p));
    EXPECT_EQ(p.kind, PlotKind::Rectangle);
    EXPECT_EQ(p.x, (std::vector<double>{4, 6}));
    // Handles are listed in the order the plots were added.
    EXPECT_EQ(GraphPlots(panel, 43), (std::vector<int>{h, h2, line, rect}));
}

TEST_F(GraphModel, HandlesAreNeverReusedSoStaleOnesTouchNothing)
{
    int a = Square(0xFF0000), b = Square(0x00FF00);
    ASSERT_GT(b, a);
    EXPECT_EQ(DeleteGraphPlot(panel, 43, VAL_ALL_OBJECTS, VAL_IMMEDIATE_DRAW), UIE_OK);
    int c = Square(0x0000FF), d = Square(0xFFFF00);
    EXPECT_GT(c, b);
    EXPECT_GT(d, c);
    // The old handles name nothing: no delete, no recolour of the new plots.
    EXPECT_EQ(DeleteGraphPlot(panel, 43, a, VAL_IMMEDIATE_DRAW), UIE_INVALID_PLOT);
    EXPECT_EQ(SetPlotAttribute(panel, 43, b, ATTR_TRACE_COLOR, 0x111111), UIE_INVALID_PLOT);
    EXPECT_EQ(GraphPlots(panel, 43), (std::vector<int>{c, d}));
    int colour = 0;
    GetPlotAttribute(panel, 43, c, ATTR_TRACE_COLOR, colour);
    // The refused recolouring through the stale handle b must not have reached c, the first plot
    // made after the deletion.
    EXPECT_EQ(colour, 0x0000FF);
    // Handles run on across graphs and after the model is reset.
    NewGraph(panel, 10, "", 0, 0, 100, 100);
    const std::int32_t x[1] = {0};
    int e = PlotPolygon(panel, 10, x, x, 1, VAL_INTEGER, VAL_INTEGER, 0, 0);
    EXPECT_GT(e, d);
    // Handle c is still live on graph 43, but a handle counts only on the graph that owns it.
    EXPECT_EQ(DeleteGraphPlot(panel, 10, c, VAL_IMMEDIATE_DRAW), UIE_INVALID_PLOT);
    ResetGraphs();
    ResetModel();
    panel = NewPanel(0, "Trace", 20, 20, 400, 600);
    NewGraph(panel, 43, "", 0, 0, 300, 533);
    // The handle counter outlives both resets, so a handle kept from before a reset cannot match a
    // plot made after it.
    EXPECT_GT(Square(0), e);

    // Recolouring outline and fill of a live plot.
    int f = Square(0xFF0000);
    EXPECT_EQ(SetPlotAttribute(panel, 43, f, ATTR_TRACE_COLOR, 0xFF2020), UIE_OK);
    EXPECT_EQ(SetPlotAttribute(panel, 43, f, ATTR_PLOT_FILL_COLOR, 0xFF4040), UIE_OK);
    Plot p;
    GetPlot(panel, 43, f, p);
    EXPECT_EQ(p.color, 0xFF2020);
    EXPECT_EQ(p.fillColor, 0xFF4040);
}

TEST_F(GraphModel, DelayedDeletionsWaitForTheNextPaintedChange)
{
    int a = Square(1);
    ASSERT_GT(a, 0);
    // Drops the notice raised by adding the plot, so the counts below start from the deletion.
    notices = 0;
    DeleteGraphPlot(panel, 43, a, VAL_DELAYED_DRAW);
    EXPECT_EQ(notices, 0);
    // Only the notice is held back; the plot itself leaves the model at once.
    EXPECT_TRUE(GraphPlots(panel, 43).empty());
    RefreshGraph(panel, 43);
    EXPECT_EQ(notices, 1);
    Square(2);
    EXPECT_EQ(notices, 2);
    DeleteGraphPlot(panel, 43, VAL_ALL_OBJECTS, VAL_IMMEDIATE_DRAW);
    // Deleting all plots raises one notice for the whole call.
    EXPECT_EQ(notices, 3);
}

TEST_F(GraphModel, IntensityCellsTakeTheirMapColourAndHiColourAboveIt)
{
    // Three columns by two rows; entries 0..2 map to three colours, above 2 to hiColor.
    const std::uint8_t v[6] = {0, 1, 2, 3, 255, 1};
    ColorMapEntry map[3] = {{2, 0x0000FF}, {0, 0xFF0000}, {1, 0x00FF00}};  // any order
    int h = PlotScaledIntensity(panel, 43, v, 3, 2, VAL_UNSIGNED_CHAR, 1490, 393216, 2, 0, map, 0x000000, 3);
    ASSERT_GT(h, 0);
    Plot p;
    ASSERT_TRUE(GetPlot(panel, 43, h, p));
    EXPECT_EQ(p.kind, PlotKind::Intensity);
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.rows, 2);
    // Cells run row by row and each value is looked up by the entry's value, not its position: 0
    // finds red although that entry is second. The values 3 and 255 lie above the top entry, 2,
    // and take hiColor, here 0.
    EXPECT_EQ(p.cellColors, (std::vector<int>{0xFF0000, 0x00FF00, 0x0000FF, 0, 0, 0x00FF00}));
    EXPECT_EQ(p.yGain, 1490);
    EXPECT_EQ(p.yOffset, 393216);
    EXPECT_EQ(p.xGain, 2);
    // A y gain of 0 is refused, as is a missing colour map.
    EXPECT_EQ(PlotScaledIntensity(panel, 43, v, 3, 2, VAL_UNSIGNED_CHAR, 0, 0, 2, 0, map, 0, 3), UIE_BAD_VALUE);
    EXPECT_EQ(PlotScaledIntensity(panel, 43, v, 3, 2, VAL_UNSIGNED_CHAR, 1, 0, 2, 0, nullptr, 0, 3), UIE_BAD_VALUE);
}

TEST_F(GraphModel, CursorsMoveAndDragWithTheirEvents)
{
    std::vector<int> events;
    BindCtrlCallback("GraphCb", [&](int, int, int e, void*, int, int) {
        events.push_back(e);
        return 0;
    });
    InstallCtrlCallback(panel, 43, "GraphCb");
    // The cursor number is checked before visibility: the panel is still hidden here, yet the
    // answer is a bad cursor.
    EXPECT_EQ(OperateDragCursor(panel, 43, 1, 10, 0, true), UIE_BAD_CURSOR);
    SetGraphAttribute(panel, 43, ATTR_NUM_CURSORS, 1);
    EXPECT_EQ(OperateDragCursor(panel, 43, 1, 10, 0, true), UIE_NOT_ACCESSIBLE);  // panel hidden
    DisplayPanel(panel);
    SetAxisRange(panel, 43, VAL_XAXIS, 0, 500);
    EXPECT_EQ(SetGraphCursor(panel, 43, 2, 10, 20), UIE_BAD_CURSOR);
    EXPECT_EQ(SetGraphAttribute(panel, 43, ATTR_NUM_CURSORS, 11), UIE_BAD_VALUE);
    SetGraphAttribute(panel, 43, ATTR_NUM_CURSORS, 2);
    EXPECT_EQ(SetGraphCursor(panel, 43, 2, 100, 5), UIE_OK);
    EXPECT_EQ(SetCursorAttribute(panel, 43, 2, ATTR_CROSS_HAIR_STYLE, VAL_SHORT_CROSS), UIE_OK);
    EXPECT_EQ(SetCursorAttribute(panel, 43, 2, ATTR_CROSS_HAIR_STYLE, 9), UIE_BAD_VALUE);
    SetCursorAttribute(panel, 43, 2, ATTR_CURSOR_COLOR, 0x800080);
    double x = 0, y = 0;
    GetGraphCursor(panel, 43, 2, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 5);

    EXPECT_EQ(OperateDragCursor(panel, 43, 2, 250, 6, false), UIE_OK);
    EXPECT_EQ(OperateDragCursor(panel, 43, 2, 900, 6, true), UIE_OK);  // held inside the axis
    GetGraphCursor(panel, 43, 2, x, y);
    EXPECT_EQ(x, 500);
    int active = 0;
    GetActiveGraphCursor(panel, 43, active);
    EXPECT_EQ(active, 2);
    // A drag step sends a value change and the final one a commit. Setting the cursor from the
    // program sent nothing, nor did the refused drags.
    EXPECT_EQ(events, (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT}));

    SetCursorAttribute(panel, 43, 1, ATTR_CURSOR_ENABLED, 0);
    EXPECT_EQ(OperateDragCursor(panel, 43, 1, 10, 0, true), UIE_NOT_ACCESSIBLE);
    SetCtrlAttribute(panel, 43, ATTR_DIMMED, 1);
    EXPECT_EQ(OperateDragCursor(panel, 43, 2, 10, 0, true), UIE_NOT_ACCESSIBLE);
    // Drags refused for a disabled cursor or a dimmed control send no event either.
    EXPECT_EQ(events.size(), 2u);
    GraphSnapshot s = Snapshot(panel, 43);
    ASSERT_EQ(s.cursors.size(), 2u);
    // Cursor numbers start at 1 but the snapshot's list at 0, so index 1 is cursor 2.
    EXPECT_EQ(s.cursors[1].crossHair, VAL_SHORT_CROSS);
    EXPECT_EQ(s.cursors[1].color, 0x800080);
}

// The reduction of a long line to its lowest and highest point per pixel column.
TEST(GraphReduce, KeepsEachColumnsExtremesInOrderAndASingleSampleSpike)
{
    // 50000 samples over 1000 columns: a slow ramp with noise and one spike of one sample.
    std::vector<std::uint32_t> y(50000);
    std::vector<double> xs(50000), ys(50000);
    for (std::size_t i = 0; i < y.size(); ++i) {
        // Within a column's 50 samples no two values are equal, so the lowest and highest each
        // have one index and the search below is unambiguous.
        y[i] = 500000u + std::uint32_t(i) + std::uint32_t((i * 7919u) % 301u);
        xs[i] = double(i);
    }
    y[31337] = 394178;  // far above the rest, one sample wide
    y[40000] = 654908;  // far below
    for (std::size_t i = 0; i < y.size(); ++i)
        ys[i] = y[i];
    // 1000 / 50000 is 0.02 pixels per sample, so 50 samples share a column and sample 31337 falls
    // in column 626.
    const ColumnMapping m{0, 1000.0 / 50000.0};
    std::vector<std::uint32_t> wave, general;
    ReduceWaveform(y.data(), y.size(), m, wave);
    ASSERT_TRUE(ReduceToColumns(xs.data(), ys.data(), ys.size(), m, general));
    // The waveform form takes no x values and uses the sample index instead; with xs[i] equal to i
    // both must keep the same points.
    EXPECT_EQ(wave, general);
    ASSERT_FALSE(wave.empty());
    // At most two points per column, plus the first and last sample of the line, which are always
    // kept.
    EXPECT_LE(wave.size(), 2u * 1000u + 2u);
    EXPECT_EQ(wave.front(), 0u);
    EXPECT_EQ(wave.back(), 49999u);
    EXPECT_TRUE(std::is_sorted(wave.begin(), wave.end()));
    // Sorted and without equal neighbours means strictly rising indices, even where a column's
    // extreme is also the first or last sample.
    EXPECT_EQ(std::adjacent_find(wave.begin(), wave.end()), wave.end());
    EXPECT_NE(std::find(wave.begin(), wave.end(), 31337u), wave.end());
    EXPECT_NE(std::find(wave.begin(), wave.end(), 40000u), wave.end());
    // Every column's extremes are among the kept points.
    for (int c = 0; c < 1000; ++c) {
        const auto first = y.begin() + 50 * c, last = first + 50;
        const auto lo = std::size_t(std::min_element(first, last) - y.begin());
        const auto hi = std::size_t(std::max_element(first, last) - y.begin());
        EXPECT_NE(std::find(wave.begin(), wave.end(), std::uint32_t(lo)), wave.end()) << c;
        EXPECT_NE(std::find(wave.begin(), wave.end(), std::uint32_t(hi)), wave.end()) << c;
    }
}

TEST(GraphReduce, ShortLinesStayWholeAndLinesGoingBackAreNotReduced)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double pixelsPerUnit;
        bool reduced;
        std::vector<std::uint32_t> keep;
    };
    // In the one-column case x * 0.1 stays below 1, so all five points share column 0. The lowest
    // value is at index 2 and the highest at 1; with both ends added, only index 3 is dropped.
    // Kept indices follow the line, not the size of the values.
    const Case cases[] = {
        {"fewer points than columns", {0, 1, 2, 3}, {5, 1, 7, 2}, 10, true, {0, 1, 2, 3}},
        {"one column: lowest then highest, first and last", {0, 1, 2, 3, 4}, {5, 9, 1, 7, 6}, 0.1, true, {0, 1, 2, 4}},
        {"flat column: its first point and the last", {0, 1, 2}, {3, 3, 3}, 0.1, true, {0, 2}},
        {"x going back", {0, 2, 1, 3}, {1, 2, 3, 4}, 0.1, false, {}},
        {"one point", {4}, {4}, 1, true, {0}},
    };
    for (const Case& c : cases) {
        // The 99 stands for leftovers of an earlier call: the output must be replaced on success
        // and emptied when x goes back.
        std::vector<std::uint32_t> keep{99};
        EXPECT_EQ(ReduceToColumns(c.x.data(), c.y.data(), c.x.size(), {0, c.pixelsPerUnit}, keep), c.reduced) << c.name;
        EXPECT_EQ(keep, c.keep) << c.name;
        if (c.reduced) {
            std::vector<std::uint32_t> wave;
            // Fits these cases because their x values equal the index; the single point at x 4
            // gives index 0 either way.
            ReduceWaveform(c.y.data(), c.y.size(), {0, c.pixelsPerUnit}, wave);
            EXPECT_EQ(wave, c.keep) << c.name;
        }
    }
}

} // namespace

// Vertical bars keep every value at its place, in the type given; bad input makes no plot.
TEST_F(GraphModel, BarsHoldTheirValuesAtZeroToCountMinusOne)
{
    const std::uint32_t bars[3] = {0xFFFFFFF0u, 7, 0};
    const int h = PlotYBars(panel, 43, bars, 3, VAL_UNSIGNED_INTEGER, 0x00A000);
    ASSERT_GT(h, 0);
    Plot p;
    ASSERT_TRUE(GetPlot(panel, 43, h, p));
    EXPECT_EQ(p.kind, PlotKind::Bars);
    EXPECT_EQ(p.x, (std::vector<double>{0, 1, 2}));
    // A double holds every 32-bit unsigned value exactly, so comparing for equality is sound here.
    EXPECT_EQ(p.y, (std::vector<double>{double(0xFFFFFFF0u), 7, 0}));
    EXPECT_EQ(p.color, 0x00A000);
    EXPECT_EQ(PlotYBars(panel, 43, bars, 0, VAL_UNSIGNED_INTEGER, 0), UIE_BAD_VALUE);
    EXPECT_EQ(PlotYBars(panel, 43, nullptr, 3, VAL_UNSIGNED_INTEGER, 0), UIE_BAD_VALUE);
    // An element type outside the known ones is refused, since the values could not be read.
    EXPECT_EQ(PlotYBars(panel, 43, bars, 3, DataType(99), 0), UIE_BAD_VALUE);
    EXPECT_EQ(PlotYBars(panel, 44, bars, 3, VAL_UNSIGNED_INTEGER, 0), UIE_BAD_CONTROL);
    // Only the first call made a plot; the refused ones left nothing on the graph.
    EXPECT_EQ(GraphPlots(panel, 43).size(), 1u);
}
