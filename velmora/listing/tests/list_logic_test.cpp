// The listing table's rules without a window: value texts, cell texts by
// field kind, drawn rows, the trigger-bar rule, scrolling and bar names.
#include "list_logic.h"

#include <gtest/gtest.h>

using namespace velmora;

// Hex is padded to the field's width in whole digits but a larger value is not cut: 10 bits take
// three digits, so 5 reads 0X005, while 511 in 8 bits still reads 0X1FF. Binary does cut to the
// width, and with no bits it is empty. The character format gives text for 33 to 127 and nothing
// at 32 or 128.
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

// The table takes kinds in pairs, such as 4000 and 4998, that must read alike, and then kinds that
// must give an empty text: 2, 3999, 6000 and a negative one.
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
        // Kind 0 gets 42, which is 0X2A; the others get 0x41, which is 65 in the decimal check
        // below.
        const uint64_t v = c.kind == 0 ? 42 : 0x41;
        EXPECT_EQ(BusCellText(c.kind, v, f, 1, 8), c.text) << c.kind;
    }
    // In the table the field's base and the view's format are both 1, so it cannot tell which one
    // was used. With base 2 against format 1, 65 has to come out in decimal.
    f.base = 2;  // the kind's own base wins over the view's format
    EXPECT_EQ(BusCellText(4000, 65, f, 1, 8), "Data : 65");
}

// Both ends of a span are inclusive. Ten rows from 0 give 0 to 10, one more than fits; from 995
// the end is cut to 999, the record's last row. The analysis range includes Ds but not Dp, so 95
// to 98 leaves rows 95 to 97. With six dots the last row is 4.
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
        // For an empty span only the order of its ends counts; the numbers in the table are not
        // compared, so the function may return any last below its begin.
        if (c.last < c.begin) {
            EXPECT_LT(s.last, s.begin) << c.what;
        } else {
            EXPECT_EQ(s.begin, c.begin) << c.what;
            EXPECT_EQ(s.last, c.last) << c.what;
        }
    }
}

// The part of the record after the trigger plus the delay has to stay below the length. At 50 % of
// 1000, a delay of 499 gives 999 and the bar is drawn; 500 gives 1000 and it is not. Page mode
// alone does not hide the bar, more than one page does.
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

// The first row stays between 0 and the length less the visible rows: a page down from 950 would
// reach 990 and stops at 1000 - 40 = 960. A record of 20 rows in a window of 40 stays at 0.
// Tracking the thumb leaves the first row alone; releasing it at 700 moves there.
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
    // One wheel notch of 120 moves ten rows, and a negative delta moves towards later samples.
    // Both ends are clamped as for the scroll codes.
    EXPECT_EQ(ListWheel(-120, 0, 40, 1000), 10);
    EXPECT_EQ(ListWheel(-120, 955, 40, 1000), 960);
    EXPECT_EQ(ListWheel(-120, 960, 40, 1000), 960);
    EXPECT_EQ(ListWheel(120, 25, 40, 1000), 15);
    EXPECT_EQ(ListWheel(120, 10, 40, 1000), 0);
    // Horizontally a line is 10 units and the limit is the content less the window, 1000 - 300 =
    // 700. Content narrower than the window stays at 0.
    EXPECT_EQ(ListHScroll(kLineDown, 0, 300, 1000, 0), 10);
    EXPECT_EQ(ListHScroll(kPageDown, 600, 300, 1000, 0), 700);
    EXPECT_EQ(ListHScroll(kLineUp, 5, 300, 1000, 0), 0);
    EXPECT_EQ(ListHScroll(kLineDown, 0, 300, 200, 0), 0);
    // Half the visible rows go above the wanted one: 500 - 20 = 480. Near the ends the clamp wins
    // over centring.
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
    // The hit test counts from the header's lower edge at 50 and leaves out the 3-pixel margin
    // that RowTop adds: (62 - 50) / 12 is 1, hence row 11. At y 10, -40 / 12 truncates to -3,
    // hence row 7.
    EXPECT_EQ(g.SampleAtY(62, 10), 11);
    EXPECT_EQ(g.SampleAtY(10, 10), 7) << "no margin: inside the header band the rows count back from the first";
}

TEST(ListBars, NamesFromIndex)
{
    // Two letters start at 26 with AA, not BA, because there is no letter for zero; the first
    // letter moves on after 26 more names, so 52 is BA.
    const std::pair<int, const char*> cases[] = {{0, "A"}, {2, "C"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(BarNameFromIndex(n), name);
}

TEST(ListPositions, TriggerRelativeByRunSettings)
{
    // A frame lists record length, T's position, page mode, pages, percent and delay. Outside page
    // mode the reading comes from percent and delay: 500 + 600 passes the record of 1000 by 100,
    // so row 10 reads 110. In page mode it comes from T: 100 - 300 = -200 with one page.
    struct Case {
        const char* what;
        TriggerFrame f;
        double p;
        double relative;
    } cases[] = {
        // 50 %, no delay, record 1000: the trigger row is 499.
        {"row 499", {1000, 500, false, 1, 50, 0}, 499, 0},
        {"row 500", {1000, 500, false, 1, 50, 0}, 500, 1},
        {"row 0", {1000, 500, false, 1, 50, 0}, 0, -499},
        // A delay that puts the trigger past the record counts on from its end.
        {"delay past the record", {1000, 500, false, 1, 50, 600}, 10, 10 + 100},
        // Page mode, 3 pages, T at 1500: row 0 reads 3000 - 1000 - 1500.
        {"three pages", {1000, 1500, true, 3, 50, 0}, 0, 500},
        {"one page", {1000, 300, true, 1, 50, 0}, 100, -200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListTriggerRelative(c.f, c.p), c.relative) << c.what;
}

TEST(ListPositions, TextsByDisplayMode)
{
    // Mode 2 writes plain sample counts, cut towards zero, so -0.5 reads 0 without a minus sign.
    // Mode 1 multiplies by the sample period: 1500 samples of 1e-6 s are 1.5 ms.
    EXPECT_EQ(ListFormatPosition(-499, 2, false, 1e-6), "-499");
    EXPECT_EQ(ListFormatPosition(12.9, 2, false, 1e-6), "12") << "the integer part";
    EXPECT_EQ(ListFormatPosition(-0.5, 2, false, 1e-6), "0");
    EXPECT_EQ(ListFormatPosition(1500, 1, false, 1e-6), "1.5ms");
    EXPECT_EQ(ListFormatPosition(1500, 3, false, 1e-6), "1.5ms") << "frequency not allowed: a time";
    // A zero distance has no frequency to divide out and needs a text of its own.
    EXPECT_EQ(ListFormatPosition(0, 3, true, 1e-6), "0 Hz");
    // A distance of 1000 samples is 1 ms, or 1 kHz. Only the unit is checked, which leaves the
    // number of decimals open.
    EXPECT_NE(ListFormatPosition(1000, 3, true, 1e-6).find("KHz"), std::string::npos);
}

TEST(ListPositions, TagTextColourAgainstItsBack)
{
    // The text is the inverse of the tag colour except in a middle band, where an inverse would be
    // too close to its background; there it is black. The band is tested on the whole packed
    // number: 6579300 is 0x646464 and still inverted, 0x646465 is not.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0xFFFFFF},                  // black tag, white text
        {0x808080, 0},                  // mid grey, black text
        {6579300, 16777215 - 6579300},  // just below the band
        {6579301, 0},        {11184809, 0},
        {11184810, 16777215 - 11184810},
        {0xFFFFFF, 0},       // white tag: the inverse is black
    };
    for (const auto& [back, text] : cases)
        EXPECT_EQ(BarTagTextColor(back), text) << back;
}

TEST(ListPositions, ColumnGeometry)
{
    // Unlike ListGeometry's hit test, this one starts below the margin at 53 and still accepts the
    // bottom line: (533 - 53) / 12 = 40 gives row 50. BarY aims at the middle of a 12-pixel row
    // and clamps bars outside the view to the edges instead of dropping them.
    PosGeometry g;
    g.clientHeight = 533;
    EXPECT_EQ(g.VisibleRows(), 40);
    EXPECT_EQ(g.BarY(10, 10), 50 + 3 + 6);
    EXPECT_EQ(g.BarY(12, 10), 50 + 3 + 6 + 24);
    EXPECT_EQ(g.BarY(0, 10), 53) << "above the rows: the top edge";
    EXPECT_EQ(g.BarY(500, 10), 533) << "below them: the bottom edge";
    EXPECT_EQ(g.SampleAtY(52, 10), -1);
    EXPECT_EQ(g.SampleAtY(53, 10), 10);
    EXPECT_EQ(g.SampleAtY(533, 10), 10 + 40);
    EXPECT_EQ(g.SampleAtY(534, 10), -1);
}

TEST(ListColumns, HitsBordersAndDropIndexes)
{
    // The right edges lie at 30, 70, 70 and 120; columns 1 and 2 share one edge because column 2
    // has no width.
    const std::vector<int> widths = {30, 40, 0, 50};
    const std::vector<bool> shown = {true, true, true, true};
    EXPECT_EQ(ListColumnFromX(widths, 0), 0);
    EXPECT_EQ(ListColumnFromX(widths, 29), 0);
    EXPECT_EQ(ListColumnFromX(widths, 30), 1);
    EXPECT_EQ(ListColumnFromX(widths, 70), 3) << "a column of no width is never under the pointer";
    EXPECT_EQ(ListColumnFromX(widths, 120), -1);
    EXPECT_EQ(ListDropIndex(widths, 35), 1);
    EXPECT_EQ(ListDropIndex(widths, 120), 4) << "at the end: after the last column";
    EXPECT_EQ(ListDropIndex(widths, 500), 4);

    bool pull = true;
    struct Case {
        int p, border;
        bool pull;
    } cases[] = {
        {26, 0, false}, {34, 0, false},   // 4 pixels either side of 30 are caught
        {25, -1, false}, {35, -1, false}, // 5 are not
        {68, 1, false},                   // left of the edge at 70: column 1 itself
        {70, 2, true},  {73, 2, true},    // at or right of it: the width-0 column 2 is pulled open
        {120, 3, false},                  // the last column's edge
    };
    for (const Case& c : cases) {
        // The flag starts out opposite to the expected value, so a call that finds a border
        // without writing it fails.
        pull = !c.pull;
        EXPECT_EQ(ListHitColumnBorder(widths, shown, c.p, &pull), c.border) << c.p;
        if (c.border >= 0) {
            EXPECT_EQ(pull, c.pull) << c.p;
        }
    }
    EXPECT_EQ(ListHitColumnBorder(widths, {true, false, true, true}, 70), -1) << "the walk stops at a hidden row";
}

TEST(ListColumns, HandDragAndCollapseOffset)
{
    // Dragging three rows upwards brings three later samples into view.
    EXPECT_EQ(ListHandDragFirstRow(100, -3, 1000, 40), 103);
    // The result keeps to the scroll limits: 1 - 3 stops at 0, and 958 + 5 stops at 1000 - 40 =
    // 960.
    EXPECT_EQ(ListHandDragFirstRow(100, 3, 1000, 40), 97);
    EXPECT_EQ(ListHandDragFirstRow(1, 3, 1000, 40), 0);
    EXPECT_EQ(ListHandDragFirstRow(958, -5, 1000, 40), 960);
    // The offset drops by the width the column loses, 127 - 27 = 100, and not below 0; a column
    // that keeps its width changes nothing.
    EXPECT_EQ(ListCollapseOffset(200, 127, 27), 100);
    EXPECT_EQ(ListCollapseOffset(50, 127, 27), 0);
    EXPECT_EQ(ListCollapseOffset(50, 27, 27), 50);
}
