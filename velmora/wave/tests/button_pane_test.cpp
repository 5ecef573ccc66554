// Bus filter and trigger values from member conditions, the condition
// cycles, and which row a point of a button pane hits.
#include "button_pane_fixture.h"
#include "button_pane_logic.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ButtonPaneLogic, BusFilterValues)
{
    // Condition 1 sets a member's bit and 2 leaves it clear, so {1, 2, 1} gives 1 + 4 = 5. All
    // conditions 0 give mode 1. A 0 among others, or a channel number of 64, gives mode 2. Both
    // modes carry -1 and an empty text.
    struct Case {
        std::vector<int> conditions;
        std::vector<int> channels;
        int mode;
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {{1, 2, 1}, {0, 1, 2}, 0, 5, "OX5"},
        {{1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}, 0, 0x1f, "OX1F"},
        {{2, 2}, {0, 1}, 0, 0, "OX0"},
        {{1, 0, 1}, {0, 1, 2}, 2, -1, ""},
        {{0, 0, 0}, {0, 1, 2}, 1, -1, ""},
        {{1, 2}, {0, 64}, 2, -1, ""},
    };
    for (const Case& c : cases) {
        BusFilterValue v = ComputeBusFilterValue(c.conditions, c.channels);
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(BusFilterText(v), c.text);
    }
}

TEST(ButtonPaneLogic, BusTriggerValuesAndStoredForm)
{
    // A mix of conditions is stored as ~1ull and all don't care as ~0ull, and both have an empty
    // text. Condition 3 has no bit value, so {1, 3, 1} counts as mixed even though no member is 0.
    struct Case {
        std::vector<int> conditions;
        BusTriggerValue::Kind kind;
        uint64_t stored;
        const char* text;
    };
    const Case cases[] = {
        {{1, 2, 1}, BusTriggerValue::kValue, 5, "0X5"},
        {{0, 0, 0}, BusTriggerValue::kAllDontCare, ~0ull, ""},
        {{1, 0, 1}, BusTriggerValue::kMixed, ~1ull, ""},
        {{1, 3, 1}, BusTriggerValue::kMixed, ~1ull, ""},
        {{2, 2, 2}, BusTriggerValue::kValue, 0, "0X0"},
    };
    for (const Case& c : cases) {
        BusTriggerValue v = ComputeBusTriggerValue(c.conditions);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(StoredBusTriggerValue(v), c.stored);
        EXPECT_EQ(BusTriggerText(v), c.text);
    }
    // 64 members all high is a value, not the "all don't care" marker.
    BusTriggerValue high64 = ComputeBusTriggerValue(std::vector<int>(64, 1));
    // All 64 bits set is the same number as the ~0ull stored for all don't care, so only the kind
    // tells the two apart.
    EXPECT_EQ(high64.kind, BusTriggerValue::kValue);
    EXPECT_EQ(BusTriggerText(high64), "0XFFFFFFFFFFFFFFFF");
}

TEST(ButtonPaneLogic, ConditionCycles)
{
    std::vector<int> filter{0};
    for (int i = 0; i < 3; ++i)
        filter.push_back(NextFilterCondition(filter.back()));
    EXPECT_EQ(filter, (std::vector<int>{0, 1, 2, 0}));

    std::vector<int> full{0}, module{0};
    for (int i = 0; i < 6; ++i)
        full.push_back(NextTriggerCondition(full.back(), false));
    // With the second argument true the cycle returns to 0 after 2, so conditions 3 to 5 are not
    // reached.
    for (int i = 0; i < 3; ++i)
        module.push_back(NextTriggerCondition(module.back(), true));
    EXPECT_EQ(full, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(module, (std::vector<int>{0, 1, 2, 0}));
}

TEST(ButtonPaneLogic, RowsUnderPointsAndButtonRectangles)
{
    panetest::PaneDocFixture f;
    f.AddChannels(6);
    f.doc->GetViewItem(1)->SetShown(0);  // rows shown: 0, 2, 3, 4, 5
    const int h = 18;

    // One expanded 120-pixel oscilloscope row: the first button starts at 148.
    const int y0 = ButtonBandTop(120);
    EXPECT_EQ(y0, 148);
    EXPECT_EQ(RowAtPoint(*f.doc, 140, y0, h), -1);
    EXPECT_EQ(RowAtPoint(*f.doc, 148, y0, h), -1);
    struct Case {
        int y;
        int row;
    };
    // A row covers the pixels from y0 + 1 to y0 + 18, so 166 is still the first button and 167 the
    // second, which is row 2 because row 1 is hidden. At 203 the fourth button gives row 4, and
    // 239 lies below the fifth.
    const Case cases[] = {{149, 0}, {166, 0}, {167, 2}, {148 + 3 * 18 + 1, 4}, {148 + 5 * 18, 5}, {148 + 5 * 18 + 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(RowAtPoint(*f.doc, c.y, y0, h), c.row) << c.y;

    std::vector<ButtonRow> buttons = LayoutButtons(*f.doc, 28, h, 1, 60, 28 + 2 * h);
    ASSERT_EQ(buttons.size(), 3u);  // (height - 28) / h + 1
    EXPECT_EQ(buttons[1].row, 2);
    EXPECT_EQ(buttons[1].rect.top, 28 + h);
    // Top 28 + 18 = 46 and bottom 63: the rectangle stops one pixel short of the next button's top
    // at 64.
    EXPECT_EQ(buttons[1].rect.bottom, 28 + 2 * h - 1);
    EXPECT_EQ(buttons[1].rect.left, 1);
    EXPECT_EQ(buttons[1].rect.right, 59);

    // After scrolling down by three shown rows the first button shows the fourth shown row.
    f.doc->SetCurrentRow(4);
    buttons = LayoutButtons(*f.doc, 28, h, 0, 60, 400);
    EXPECT_EQ(buttons.front().row, 4);
    EXPECT_EQ(RowAtPoint(*f.doc, 29, 28, h), 4);
    // Past the end of the list the selected row is taken.
    f.doc->SetSelectedRow(2);
    // y 82 falls on the third button place, but only rows 4 and 5 are left from the current row
    // on.
    EXPECT_EQ(RowAtPoint(*f.doc, 28 + 3 * h, 28, h), 2);
}

TEST(ButtonPaneLogic, FilterConditionsOutsideTheFilterChannelsReadAsDontCare)
{
    panetest::PaneDocFixture f;
    f.doc->GetParam().SetFilterCondition(3, 1);
    EXPECT_EQ(SafeFilterCondition(*f.doc, 3), 1);
    EXPECT_EQ(SafeFilterCondition(*f.doc, -1), 0);
    EXPECT_EQ(SafeFilterCondition(*f.doc, 40), 0);
}
