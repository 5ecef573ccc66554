// The listing table's rules without a window: value texts, cell texts by
// field kind, drawn rows, the trigger-bar rule, scrolling and bar names.
#include "list_logic.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ListValueText, FormatsByCodeAndWidth)
{
    struct Case {
        int format;
        uint64_t v;
        int bits;
        const char* text;
    } cases[] = {
        {1, 5, 12, "0X005"},  {1, 5, 10, "0X005"}, {1, 511, 8, "0X1FF"}, {1, 0xABCD, 4, "0XABCD"},
        {2, 1234, 16, "1234"}, {2, ~0ull, 64, "-1"},                       // signed 64-bit decimal
        {3, 5, 4, "0101"},    {3, 5, 0, ""},       {3, 0x1FF, 3, "111"},
        {4, 32, 8, ""},       {4, 33, 8, "!"},     {4, 127, 8, "\x7f"},  {4, 128, 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatListValue(c.format, c.v, c.bits), c.text) << c.format << " " << c.v << " " << c.bits;
}

TEST(ListValueText, CellTextByFieldKind)
{
    BusCellFields f;
    f.name = "Data";
    f.base = 1;
    f.bits = 8;
    f.recordText = "frame error";
    struct Case {
        int16_t kind;
        const char* text;
    } cases[] = {
        {0, "0X2A"},          // plain value: the view's format over the member count
        {1, "Data"},          {3000, "Data"},        {3998, "Data"},
        {4000, "Data : 0X41"}, {4998, "Data : 0X41"},
        {5000, "Data : frame error"}, {5298, "Data : frame error"},
        {5300, "frame error"}, {5598, "frame error"},
        {5600, "Data : 0X41 . frame error"},
        {2, ""}, {3999, ""}, {6000, ""}, {-1, ""},
    };
    for (const Case& c : cases) {
        const uint64_t v = c.kind == 0 ? 42 : 0x41;
        EXPECT_EQ(BusCellText(c.kind, v, f, 1, 8), c.text) << c.kind;
    }
    f.base = 2;  // the kind's own base wins over the view's format
    EXPECT_EQ(BusCellText(4000, 65, f, 1, 8), "Data : 65");
}

TEST(ListRows, DrawnRowsOfAColumn)
{
    struct Case {
        const char* what;
        int first, n;
        int64_t length;
        bool range;
        double ds, dp;
        int mode, dots;
        int begin, last;
    } cases[] = {
        {"all data, one row more than fits", 0, 10, 1000, false, 0, 0, 0, 0, 0, 10},
        {"all data at the end", 995, 10, 1000, false, 0, 0, 0, 0, 995, 999},
        {"analysis range cuts both ends", 90, 10, 1000, true, 95, 98, 0, 0, 95, 97},
        {"analysis range from Ds 100 to before Dp 200", 150, 100, 1000, true, 100, 200, 0, 0, 150, 199},
        {"analysis range before Ds: nothing", 0, 10, 1000, true, 100, 200, 0, 0, 100, 10},
        {"compression: rows before dots - 1 only", 0, 10, 1000, false, 0, 0, 1, 6, 0, 4},
        {"compression without dots", 0, 10, 1000, false, 0, 0, 2, 0, 0, -1},
        {"empty record", 0, 10, 0, false, 0, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const ListRowSpan s = ListDrawnRows(c.first, c.n, c.length, c.range, c.ds, c.dp, c.mode, c.dots);
        if (c.last < c.begin) {
            EXPECT_LT(s.last, s.begin) << c.what;
        } else {
            EXPECT_EQ(s.begin, c.begin) << c.what;
            EXPECT_EQ(s.last, c.last) << c.what;
        }
    }
}

TEST(ListBars, TriggerBarRule)
{
    struct Case {
        bool triggered, pageMode;
        int pages;
        uint32_t length;
        int percent, delay;
        bool drawn;
    } cases[] = {
        {true, false, 1, 1000, 50, 0, true},     // 500 < 1000
        {false, false, 1, 1000, 50, 0, false},   // not triggered
        {true, true, 2, 1000, 50, 0, false},     // several trigger pages
        {true, true, 1, 1000, 50, 0, true},
        {true, false, 1, 1000, 0, 0, false},     // 1000 >= 1000
        {true, false, 1, 1000, 50, 500, false},  // the delay pushes it out
        {true, false, 1, 1000, 50, 499, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsListTriggerBarDrawn(c.triggered, c.pageMode, c.pages, c.length, c.percent, c.delay), c.drawn)
            << c.percent << " " << c.delay << " " << c.pages;
}

TEST(ListScrolling, VerticalCodesStayInTheRecord)
{
    struct Case {
        int code, first, n;
        int64_t length;
        int thumb, expected;
    } cases[] = {
        {kPageUp, 2, 40, 1000, 0, 0},        {kPageDown, 0, 40, 1000, 0, 40},
        {kPageDown, 950, 40, 1000, 0, 960},  {kBottom, 0, 40, 1000, 0, 960},
        {kBottom, 0, 40, 20, 0, 0},          {kTop, 500, 40, 1000, 0, 0},
        {kLineUp, 0, 40, 1000, 0, 0},        {kLineDown, 5, 40, 1000, 0, 6},
        {kThumbPosition, 0, 40, 1000, 700, 700}, {kThumbTrack, 5, 40, 1000, 700, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListVScroll(c.code, c.first, c.n, c.length, c.thumb), c.expected) << c.code << " from " << c.first;
}

TEST(ListScrolling, WheelHorizontalAndCentring)
{
    EXPECT_EQ(ListWheel(-120, 0, 40, 1000), 10);
    EXPECT_EQ(ListWheel(-120, 955, 40, 1000), 960);
    EXPECT_EQ(ListWheel(-120, 960, 40, 1000), 960);
    EXPECT_EQ(ListWheel(120, 25, 40, 1000), 15);
    EXPECT_EQ(ListWheel(120, 10, 40, 1000), 0);
    EXPECT_EQ(ListHScroll(kLineDown, 0, 300, 1000, 0), 10);
    EXPECT_EQ(ListHScroll(kPageDown, 600, 300, 1000, 0), 700);
    EXPECT_EQ(ListHScroll(kLineUp, 5, 300, 1000, 0), 0);
    EXPECT_EQ(ListHScroll(kLineDown, 0, 300, 200, 0), 0);
    EXPECT_EQ(ListCentreFirstRow(500, 40, 1000), 480);
    EXPECT_EQ(ListCentreFirstRow(990, 40, 1000), 960);
    EXPECT_EQ(ListCentreFirstRow(5, 40, 1000), 0);
}

TEST(ListGeometryRules, RowsAndHits)
{
    ListGeometry g;
    g.clientWidth = 400;
    g.clientHeight = 533;  // (533 - 53) / 12 = 40
    EXPECT_EQ(g.VisibleRows(), 40);
    EXPECT_EQ(g.RowTop(12, 10), 50 + 3 + 24);
    EXPECT_EQ(g.SampleAtY(-1, 10), -1);
    EXPECT_EQ(g.SampleAtY(533, 10), -1);
    EXPECT_EQ(g.SampleAtY(62, 10), 11);
    EXPECT_EQ(g.SampleAtY(10, 10), 7) << "no margin: inside the header band the rows count back from the first";
}

TEST(ListBars, NamesFromIndex)
{
    const std::pair<int, const char*> cases[] = {{0, "A"}, {2, "C"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(BarNameFromIndex(n), name);
}
