// The top pane's column layout by width, trigger-relative offsets, value
// texts by display mode and the shortening of the range text.
#include "top_pane_logic.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TopPaneLogic, ColumnCountsByWidth)
{
    struct Case {
        int width, count;
        bool scrollBar;
    };
    const Case cases[] = {{200, 5, false}, {320, 5, false}, {479, 5, false}, {480, 3, true}, {639, 3, true},
                          {640, 4, true},  {799, 4, true},  {800, 5, false}, {1600, 5, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TopPaneColumnCount(c.width), c.count) << c.width;
        EXPECT_EQ(LayoutTopPane(c.width, 1, false, 0).scrollBar, c.scrollBar) << c.width;
    }
}

TEST(TopPaneLogic, ColumnPlaces)
{
    TopPaneColumns five = LayoutTopPane(1000, 1, false, 0);
    const int x5[] = {10, 210, 410, 610, 810};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(five.x[k], x5[k]);
        EXPECT_EQ(five.y[k], 0);
    }

    TopPaneColumns four = LayoutTopPane(700, 1, false, 0);
    const int x4[] = {3, 178, 353, 528, 3};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(four.x[k], x4[k]);
    EXPECT_EQ(four.y[3], 0);
    EXPECT_EQ(four.y[4], -100);
    TopPaneColumns fourOther = LayoutTopPane(700, 0, false, 0);
    EXPECT_EQ(fourOther.y[0], -100);
    EXPECT_EQ(fourOther.y[4], 0);

    TopPaneColumns three = LayoutTopPane(500, 2, false, 0);
    EXPECT_EQ(three.x[3], 1);
    EXPECT_EQ(three.x[4], 167);
    EXPECT_EQ(three.y[2], -100);
    EXPECT_EQ(three.y[3], 0);

    // A narrower first monitor bounds the width; the count still comes from the client width.
    TopPaneColumns clipped = LayoutTopPane(1000, 1, false, 900);
    EXPECT_EQ(clipped.count, 5);
    EXPECT_EQ(clipped.x[1], 5 + 180);
    // While printing at most 1000 pixels.
    EXPECT_EQ(LayoutTopPane(3000, 1, true, 0).x[1], 210);
}

TEST(TopPaneLogic, TriggerRelativeOffsets)
{
    struct Case {
        const char* what;
        TriggerFrame f;
        double offset;
        double pairBar0;
        double pairBar1;  // bar 1 at position 700
    };
    const Case cases[] = {
        {"pages, N > 1", {1000, 400, true, 3, 50, 0}, 1600, 0, 2300},
        {"pages, N = 1", {1000, 400, true, 1, 50, 0}, -400, 400, 700},
        {"percent, delay inside the record", {1000, 400, false, 1, 50, 0}, -499, 400, 700},
        {"percent, delay past the record", {1000, 400, false, 1, 50, 600}, 100, 0, 800},
        {"percent 0", {1000, 400, false, 1, 0, 0}, 0, 0, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(SinglePositionOffset(c.f), c.offset);
        EXPECT_DOUBLE_EQ(PairRelativePosition(c.f, 0, 400), c.pairBar0);
        EXPECT_DOUBLE_EQ(PairRelativePosition(c.f, 1, 700), c.pairBar1);
    }
    // Page mode with N > 1 truncates the offset toward zero.
    TriggerFrame f{1000, 400.75, true, 2, 50, 0};
    EXPECT_DOUBLE_EQ(SinglePositionOffset(f), 599);
}

TEST(TopPaneLogic, ValueTextsByMode)
{
    const double period = 1e-6;  // 1 MHz
    EXPECT_EQ(FormatReadout(1234.4, 2, false, period), "1234");
    EXPECT_EQ(FormatReadout(0, 3, true, period), "0 Hz");
    // Mode 3 without frequency falls back to a time.
    EXPECT_EQ(FormatReadout(1000, 3, false, period), FormatReadout(1000, 1, false, period));
    EXPECT_NE(FormatReadout(1000, 3, true, period), FormatReadout(1000, 1, false, period));
    EXPECT_EQ(FormatReadout(1000, 0, false, period), "");
    EXPECT_EQ(FormatReadout(1000, 4, true, period), "");
}

TEST(TopPaneLogic, LeadingZerosAndCutRangeText)
{
    const std::pair<const char*, const char*> zeros[] = {
        {"00.5", "0.5"}, {"0.5us", "0.5us"}, {"-0012", "-12"}, {"000", "0"}, {"-00.25ms", "-0.25ms"}, {"120", "120"}};
    for (const auto& [in, out] : zeros)
        EXPECT_EQ(StripLeadingZeros(in), out) << in;

    const std::string text = "Display Range:-123456 ~ 456789";  // 30 characters
    ASSERT_EQ(text.size(), 30u);
    // Needs 30 x 6 x 0.875 = 157 pixels; the room is 800 / 5 - 10 = 150: k = 28, raised to 29.
    EXPECT_EQ(CutRangeText(text, 6, 800, 5), text.substr(0, 26) + "...");
    EXPECT_EQ(CutRangeText(text, 6, 1000, 5), text);
    // Wide columns: the room is window width / (column width / 180).
    EXPECT_EQ(CutRangeText(text, 8, 1500, 5), text);
    EXPECT_EQ(CutRangeText(text, 0, 800, 5), text);
}
