// Draggable markers, focus and click events and the scroll bar on the panel model.
#include "platform/cvi_controls.h"

#include <gtest/gtest.h>
#include <vector>

using namespace cvi;

namespace {

// One callback run as the tests see it. The first int and the pointer passed to the callback are
// not kept.
struct Call {
    int control, event, d1, d2;
};

// The panel model is global, so it is reset on both sides of each test. "Record" is bound before
// any control names it, because installing a callback goes by name.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        // The lambda holds this fixture's address and must not run after the test object is gone;
        // each SetUp binds the name again to the current object.
        BindCtrlCallback("Record", [this](int, int c, int e, void*, int d1, int d2) {
            calls.push_back({c, e, d1, d2});
            return 0;
        });
        panel = NewPanel(0, "Trace", 0, 0, 300, 400);
        DisplayPanel(panel);
    }
    void TearDown() override { ResetModel(); }
    int panel = 0;
    std::vector<Call> calls;
};

TEST_F(Controls, ADraggableMarkerMovesAndReportsItsNewTopAndLeft)
{
    NewCtrl(panel, CtrlKind::TextMsg, 48, "1", 100, 5);
    InstallCtrlCallback(panel, 48, "Record");
    // Not draggable until the program says so.
    EXPECT_EQ(OperateDropCtrl(panel, 48, 60, 5), UIE_NOT_ACCESSIBLE);
    EXPECT_TRUE(calls.empty());

    // The drop position comes back twice: as d1 and d2 of the event, and as the control's top and
    // left. 60 and 7 both differ from the 100 and 5 used at creation, so an unmoved marker would
    // show.
    SetCtrlAttribute(panel, 48, ATTR_DRAGGABLE, 1);
    ASSERT_EQ(OperateDropCtrl(panel, 48, 60, 7), UIE_OK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, EVENT_DROPPED);
    EXPECT_EQ(calls[0].d1, 60);
    EXPECT_EQ(calls[0].d2, 7);
    int top = 0, left = 0;
    GetCtrlAttribute(panel, 48, ATTR_TOP, top);
    GetCtrlAttribute(panel, 48, ATTR_LEFT, left);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(left, 7);

    // Hidden, dimmed or behind a popup: a person cannot reach it.
    SetCtrlAttribute(panel, 48, ATTR_VISIBLE, 0);
    EXPECT_EQ(OperateDropCtrl(panel, 48, 10, 7), UIE_NOT_ACCESSIBLE);
    // Each obstacle is lifted before the next is set, so every refusal has a single cause.
    SetCtrlAttribute(panel, 48, ATTR_VISIBLE, 1);
    SetCtrlAttribute(panel, 48, ATTR_DIMMED, 1);
    EXPECT_EQ(OperateDropCtrl(panel, 48, 10, 7), UIE_NOT_ACCESSIBLE);
    SetCtrlAttribute(panel, 48, ATTR_DIMMED, 0);
    const int popup = NewPanel(0, "Sources", 0, 0, 100, 100);
    InstallPopup(popup);
    EXPECT_EQ(OperateDropCtrl(panel, 48, 10, 7), UIE_NOT_ACCESSIBLE);
    RemovePopup(1);
    // Still the one event from the accepted drop: none of the refusals ran the callback.
    EXPECT_EQ(calls.size(), 1u);
    // Number 99 was never created, and that is told apart from a control which exists but cannot
    // be reached.
    EXPECT_EQ(OperateDropCtrl(panel, 99, 10, 7), UIE_BAD_CONTROL);
}

TEST_F(Controls, LeftClickAndLostFocusReachTheCallback)
{
    NewCtrl(panel, CtrlKind::Command, 40, "Peak", 10, 10);
    InstallCtrlCallback(panel, 40, "Record");
    EXPECT_EQ(OperateLeftClick(panel, 40), UIE_OK);
    EXPECT_EQ(OperateCommit(panel, 40), UIE_OK);
    EXPECT_EQ(OperateLostFocus(panel, 40), UIE_OK);
    // Exactly one event per call, in call order; a commit does not bring a click or a lost focus
    // of its own along.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(calls[1].event, EVENT_COMMIT);
    EXPECT_EQ(calls[2].event, EVENT_LOST_FOCUS);
    SetCtrlAttribute(panel, 40, ATTR_DIMMED, 1);
    EXPECT_EQ(OperateLeftClick(panel, 40), UIE_NOT_ACCESSIBLE);
}

// The steps share one bar and build on each other's values, so their order matters.
TEST_F(Controls, ScrollBarKeepsItsValueWithinItsRangeAndReportsAPersonsMove)
{
    const int bar = ScrollBar_Create(panel, 330, 20, SCROLLBAR_HORIZONTAL, "Record");
    // Numbers handed out by the model start at 1000 or above, away from the small ones a program
    // picks itself, such as 40 or 48.
    ASSERT_GE(bar, 1000);
    EXPECT_EQ(GetCtrlKind(panel, bar), CtrlKind::ScrollBar);
    // A second one takes the next free number; discarding frees it.
    const int other = ScrollBar_Create(panel, 10, 20, SCROLLBAR_VERTICAL, "");
    EXPECT_EQ(other, bar + 1);
    int v = 0;
    // Nothing has set the height yet, so 120 is what a vertical bar is created with.
    ScrollBar_GetAttribute(panel, other, SCROLLBAR_HEIGHT, v);
    EXPECT_EQ(v, 120);
    EXPECT_EQ(DiscardCtrl(panel, other), UIE_OK);
    EXPECT_FALSE(CtrlExists(panel, other));

    struct Set {
        int attr, value, rc;
    };
    // The rows run in order on the same bar. 501 is one above the maximum of 500. A maximum of 0
    // would equal the minimum and a minimum of 500 the maximum; both are refused, so the range
    // always spans more than one value.
    const Set sets[] = {
        {SCROLLBAR_MAXIMUM, 500, UIE_OK},    {SCROLLBAR_MINIMUM, 0, UIE_OK},
        {SCROLLBAR_PAGE_SIZE, 250, UIE_OK},  {SCROLLBAR_PROPORTIONAL, 1, UIE_OK},
        {SCROLLBAR_COLOR, 0xB0B0B0, UIE_OK}, {SCROLLBAR_WIDTH, 416, UIE_OK},
        {SCROLLBAR_HEIGHT, 16, UIE_OK},      {SCROLLBAR_VALUE, 250, UIE_OK},
        {SCROLLBAR_VALUE, 501, UIE_BAD_VALUE}, {SCROLLBAR_MAXIMUM, 0, UIE_BAD_VALUE},
        {SCROLLBAR_MINIMUM, 500, UIE_BAD_VALUE}, {8, 1, UIE_BAD_ATTRIBUTE},
    };
    for (const Set& s : sets)
        EXPECT_EQ(ScrollBar_SetAttribute(panel, bar, s.attr, s.value), s.rc) << s.attr << " " << s.value;
    // Reading back also proves that refused writes changed nothing: the value is 250 and not 501,
    // the maximum 500 and not 0.
    const std::pair<int, int> reads[] = {{SCROLLBAR_VALUE, 250}, {SCROLLBAR_PAGE_SIZE, 250}, {SCROLLBAR_MINIMUM, 0},
                                         {SCROLLBAR_MAXIMUM, 500}, {SCROLLBAR_COLOR, 0xB0B0B0},
                                         {SCROLLBAR_WIDTH, 416}, {SCROLLBAR_PROPORTIONAL, 1}};
    for (auto [attr, want] : reads) {
        ScrollBar_GetAttribute(panel, bar, attr, v);
        EXPECT_EQ(v, want) << attr;
    }
    EXPECT_TRUE(calls.empty());  // the program's own settings are not a person's move

    // A lower maximum pulls the value in.
    ScrollBar_SetAttribute(panel, bar, SCROLLBAR_MAXIMUM, 200);
    ScrollBar_GetAttribute(panel, bar, SCROLLBAR_VALUE, v);
    EXPECT_EQ(v, 200);

    // A person's move: clamped, and reported only when the value changed.
    EXPECT_EQ(OperateScroll(panel, bar, 900), UIE_OK);
    // 900 is clamped to 200, which the bar already holds, so the call succeeds without an event.
    // The empty list also shows that lowering the maximum, which moved the value from 250 to 200,
    // was not reported.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(OperateScroll(panel, bar, 120), UIE_OK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, EVENT_SCROLL_BAR_VALUE_CHANGED);
    ScrollBar_GetAttribute(panel, bar, SCROLLBAR_VALUE, v);
    EXPECT_EQ(v, 120);
    // -5 is clamped to the minimum, 0.
    EXPECT_EQ(OperateScroll(panel, bar, -5), UIE_OK);
    ScrollBar_GetAttribute(panel, bar, SCROLLBAR_VALUE, v);
    EXPECT_EQ(v, 0);
    SetCtrlAttribute(panel, bar, ATTR_VISIBLE, 0);
    EXPECT_EQ(OperateScroll(panel, bar, 50), UIE_NOT_ACCESSIBLE);

    // Only scroll bars answer the scroll-bar calls.
    NewCtrl(panel, CtrlKind::Numeric, 5, "n", 0, 0);
    // Control 5 exists but is of another kind; the code is the same as for a number that does not
    // exist.
    EXPECT_EQ(ScrollBar_SetAttribute(panel, 5, SCROLLBAR_VALUE, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(OperateScroll(panel, 5, 1), UIE_BAD_CONTROL);
    // The result is either a control number or an error code, so it has to be checked before use.
    EXPECT_EQ(ScrollBar_Create(panel, 0, 0, 0, "NoSuchCallback"), UIE_NO_SUCH_CALLBACK);
}

} // namespace
