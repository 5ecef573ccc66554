// The graph painter offscreen: where plots, the intensity image, the grid and cursors land
// in pixels, and the graph widget of the view repainting after a change from another thread.
#include "platform/cvi_graph_bars.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using namespace cvi;

namespace {

inline constexpr int kBlack = 0x000000;
inline constexpr int kGrid = 0x808080;

int At(const QImage& image, int x, int y) { return int(image.pixel(x, y) & 0xFFFFFF); }

// A graph whose plot area is exactly plotW x plotH pixels at (0, 0) of the image: x 0..500,
// the 20-bit scale 393216..655360 with larger values lower, 10 x 8 divisions.
class GraphPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        ResetGraphs();
        panel = NewPanel(0, "Trace", 0, 0, 600, 700);
    }
    void TearDown() override
    {
        ResetGraphs();
        ResetModel();
    }
    void MakeGraph(int plotW, int plotH, bool grid)
    {
        NewGraph(panel, 43, "", 0, 0, plotH, plotW);
        SetAxisRange(panel, 43, VAL_XAXIS, 0, 500);
        SetAxisRange(panel, 43, VAL_YAXIS, 393216, 655360);
        SetGraphAttribute(panel, 43, ATTR_YREVERSE, 1);
        SetGraphAttribute(panel, 43, ATTR_XDIVISIONS, 10);
        SetGraphAttribute(panel, 43, ATTR_YDIVISIONS, 8);
        SetGraphAttribute(panel, 43, ATTR_XGRID_VISIBLE, grid);
        SetGraphAttribute(panel, 43, ATTR_YGRID_VISIBLE, grid);
        SetGraphAttribute(panel, 43, ATTR_GRID_COLOR, kGrid);
        SetGraphAttribute(panel, 43, ATTR_PLOT_BGCOLOR, kBlack);
    }
    int panel = 0;
};

// 250 (min, max) pairs laid out as an envelope: x 0, 2 .. 498 along the minima, back along
// the maxima.
void Envelope(std::uint32_t lo, std::uint32_t hi, std::uint32_t (&x)[500], std::uint32_t (&y)[500])
{
    for (int k = 0; k < 250; ++k) {
        x[k] = x[499 - k] = std::uint32_t(2 * k);
        y[k] = lo;
        y[499 - k] = hi;
    }
}

TEST_F(GraphPixels, EnvelopeBandIsTwoDivisionsHighAndCentredOnAReversedScale)
{
    MakeGraph(500, 400, false);
    std::uint32_t x[500], y[500];
    Envelope(0x78000, 0x88000, x, y);
    ASSERT_GT(PlotPolygon(panel, 43, x, y, 500, VAL_UNSIGNED_INTEGER, VAL_UNSIGNED_INTEGER, 0xFF0000, 0xFF0000), 0);
    // A band near the largest values: it must lie at the bottom.
    Envelope(0x98000, 0xA0000, x, y);
    PlotPolygon(panel, 43, x, y, 500, VAL_UNSIGNED_INTEGER, VAL_UNSIGNED_INTEGER, 0x00A000, 0x00A000);
    QImage image = RenderGraph(panel, 43);
    ASSERT_EQ(image.height(), 400);
    // One division is 50 pixels: the band runs from 150 to 250 across the graph.
    for (int px : {1, 75, 260, 497}) {
        EXPECT_EQ(At(image, px, 146), kBlack) << px;
        for (int py : {151, 200, 248})
            EXPECT_EQ(At(image, px, py), 0xFF0000) << px << "," << py;
        EXPECT_EQ(At(image, px, 254), kBlack) << px;
        EXPECT_EQ(At(image, px, 370), 0x00A000) << px;
        EXPECT_EQ(At(image, px, 20), kBlack) << px;
    }
    EXPECT_EQ(At(image, 499, 200) == 0xFF0000 || At(image, 499, 200) == kBlack, true);
}

// Four bars on a 400 x 200 plot area, x -0.5 .. 3.5 and y 0 .. 100: each bar is 80 pixels
// wide around the middle of its 100-pixel slot and as high as its value; the gaps and the
// space above stay background.
TEST_F(GraphPixels, BarsStandOnTheAxisAsHighAsTheirValues)
{
    NewGraph(panel, 43, "", 0, 0, 200, 400);
    SetAxisRange(panel, 43, VAL_XAXIS, -0.5, 3.5);
    SetAxisRange(panel, 43, VAL_YAXIS, 0, 100);
    SetGraphAttribute(panel, 43, ATTR_XGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 43, ATTR_YGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 43, ATTR_PLOT_BGCOLOR, kBlack);
    const std::uint32_t values[4] = {100, 50, 0, 25};
    ASSERT_GT(PlotYBars(panel, 43, values, 4, VAL_UNSIGNED_INTEGER, 0xFF0000), 0);
    QImage image = RenderGraph(panel, 43);
    ASSERT_EQ(image.width(), 400);
    struct Column {
        int x;
        int top;  // first red row; 200: none
    } const columns[] = {{50, 0}, {15, 0}, {85, 0}, {150, 100}, {250, 200}, {350, 150}};
    for (const Column& c : columns) {
        if (c.top > 2) {
            EXPECT_EQ(At(image, c.x, c.top - 3), kBlack) << c.x;
        }
        if (c.top < 197) {
            EXPECT_EQ(At(image, c.x, c.top + 2), 0xFF0000) << c.x;
        }
        EXPECT_EQ(At(image, c.x, 198) == 0xFF0000, c.top < 200) << c.x;
    }
    // Between two bars.
    for (int x : {3, 100, 197, 300})
        EXPECT_EQ(At(image, x, 190), kBlack) << x;
}

TEST_F(GraphPixels, ImageCellsLandTwoPixelsWideOneRowHighInTheirMapColour)
{
    MakeGraph(500, 176, false);
    std::vector<std::uint8_t> bytes(250 * 176, 0);
    struct Cell {
        int c, r;
        std::uint8_t v;
    };
    const Cell cells[] = {{0, 0, 10}, {17, 3, 200}, {124, 88, 251}, {249, 175, 77}, {60, 40, 252}, {61, 40, 255}};
    for (const Cell& k : cells)
        bytes[std::size_t(k.r * 250 + k.c)] = k.v;
    std::vector<ColorMapEntry> map(252);
    auto colour = [](int i) { return (i << 16) | ((255 - i) << 8) | 0x07; };
    for (int i = 0; i < 252; ++i)
        map[std::size_t(i)] = {double(i), colour(i)};
    ASSERT_GT(PlotScaledIntensity(panel, 43, bytes.data(), 250, 176, VAL_UNSIGNED_CHAR, 1490.0, 393216.0, 2.0, 0.0,
                                  map.data(), kBlack, 252), 0);
    QImage image = RenderGraph(panel, 43);
    for (const Cell& k : cells) {
        const int want = k.v > 251 ? kBlack : colour(k.v);
        EXPECT_EQ(At(image, 2 * k.c, k.r), want) << k.c << "," << k.r;
        EXPECT_EQ(At(image, 2 * k.c + 1, k.r), want) << k.c << "," << k.r;
    }
    // Neighbours keep the colour of value 0.
    EXPECT_EQ(At(image, 36, 3), colour(0));
    EXPECT_EQ(At(image, 34, 4), colour(0));
    EXPECT_EQ(At(image, 33, 3), colour(0));
}

TEST_F(GraphPixels, GridLinesLieAtTheDivisionsAndCursorsOnTop)
{
    MakeGraph(500, 400, true);
    SetGraphAttribute(panel, 43, ATTR_NUM_CURSORS, 1);
    SetGraphCursor(panel, 43, 1, 125, 524288);
    SetCursorAttribute(panel, 43, 1, ATTR_CURSOR_COLOR, 0x0000FF);
    SetCursorAttribute(panel, 43, 1, ATTR_CROSS_HAIR_STYLE, VAL_VERTICAL_LINE);
    QImage image = RenderGraph(panel, 43);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(At(image, 50 * i, 10), kGrid) << i;
        EXPECT_EQ(At(image, 50 * i + 1, 10), kBlack) << i;
        EXPECT_EQ(At(image, 50 * i - 1, 10), kBlack) << i;
    }
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(At(image, 10, 50 * i), kGrid) << i;
        EXPECT_EQ(At(image, 10, 50 * i + 1), kBlack) << i;
    }
    // The cursor's vertical line at x 125 crosses the whole plot area; no horizontal one.
    for (int py : {0, 123, 399})
        EXPECT_EQ(At(image, 125, py), 0x0000FF) << py;
    EXPECT_EQ(At(image, 130, 200), kGrid);
    EXPECT_EQ(At(image, 140, 201), kBlack);

    SetGraphAttribute(panel, 43, ATTR_XGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 43, ATTR_YGRID_VISIBLE, 0);
    image = RenderGraph(panel, 43);
    EXPECT_EQ(At(image, 50, 10), kBlack);
    EXPECT_EQ(At(image, 10, 50), kBlack);
}

TEST_F(GraphPixels, ViewShowsTheGraphAndRepaintsAfterAPlotFromAnotherThread)
{
    View view;
    NewGraph(panel, 43, "", 10, 20, 200, 300);
    SetAxisRange(panel, 43, VAL_XAXIS, 0, 100);
    SetAxisRange(panel, 43, VAL_YAXIS, 0, 100);
    SetGraphAttribute(panel, 43, ATTR_XGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 43, ATTR_YGRID_VISIBLE, 0);
    DisplayPanel(panel);
    view.Sync();
    auto* w = dynamic_cast<GraphWidget*>(view.CtrlWidget(panel, 43));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(20, 10, 300, 200));
    QImage before = w->grab().toImage();
    EXPECT_EQ(At(before, 150, 100), kBlack);
    std::thread worker([this] { PlotRectangle(panel, 43, 10, 10, 90, 90, 0x00FF00, 0x00FF00); });
    worker.join();
    QApplication::processEvents();
    QImage after = w->grab().toImage();
    EXPECT_EQ(At(after, 150, 100), 0x00FF00);
    EXPECT_EQ(At(after, 5, 5), kBlack);
}

// A 50000-point waveform drawn 1000 pixels wide is drawn through each column's extremes: a
// spike one sample wide shows, and every column covers the rows of its samples.
TEST_F(GraphPixels, LongWaveformKeepsASingleSampleSpikeAndEveryColumnsExtent)
{
    NewGraph(panel, 44, "", 0, 0, 400, 1000);
    SetAxisRange(panel, 44, VAL_XAXIS, 0, 50000);
    SetAxisRange(panel, 44, VAL_YAXIS, 393216, 655360);
    SetGraphAttribute(panel, 44, ATTR_YREVERSE, 1);
    SetGraphAttribute(panel, 44, ATTR_XGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 44, ATTR_YGRID_VISIBLE, 0);
    SetGraphAttribute(panel, 44, ATTR_PLOT_BGCOLOR, kBlack);
    std::vector<std::uint32_t> y(50000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 524288u + std::uint32_t((i * 7919u) % 20000u) - 10000u;  // a noisy band at the centre
    y[31337] = 400000;  // one sample, far above the band
    ASSERT_GT(PlotY(panel, 44, y.data(), int(y.size()), VAL_UNSIGNED_INTEGER, 0xFFFF00), 0);
    const QImage image = RenderGraph(panel, 44);
    // The spike's column (626) reaches row (400000 - 393216) * 400 / 262144 = 10.
    const int spikeColumn = 31337 * 1000 / 50000;
    int top = -1;
    for (int py = 0; py < 400 && top < 0; ++py)
        if (At(image, spikeColumn, py) == 0xFFFF00)
            top = py;
    EXPECT_GE(top, 9);
    EXPECT_LE(top, 11);
    auto extent = [](const QImage& im, int px, int& lo, int& hi) {
        lo = -1, hi = -1;
        for (int py = 0; py < im.height(); ++py)
            if ((im.pixel(px, py) & 0xFFFFFF) == 0xFFFF00) {
                if (lo < 0)
                    lo = py;
                hi = py;
            }
    };
    // Each column shows at least the rows of its own samples, and no more than those of its
    // neighbours (the line joins them).
    auto rows = [&](int px, int& top, int& bottom) {
        const auto first = y.begin() + 50 * px, last = first + 50;
        top = int((double(*std::min_element(first, last)) - 393216) * 400 / 262144);
        bottom = int((double(*std::max_element(first, last)) - 393216) * 400 / 262144);
    };
    for (int px = 1; px < 999; ++px) {
        int lo, hi, top, bottom, topL, bottomL, topR, bottomR;
        extent(image, px, lo, hi);
        rows(px, top, bottom);
        rows(px - 1, topL, bottomL);
        rows(px + 1, topR, bottomR);
        ASSERT_GE(lo, 0) << px;
        EXPECT_LE(lo, top + 1) << px;
        EXPECT_GE(hi, bottom - 1) << px;
        EXPECT_GE(lo, std::min({top, topL, topR}) - 1) << px;
        EXPECT_LE(hi, std::max({bottom, bottomL, bottomR}) + 1) << px;
    }
}

} // namespace
