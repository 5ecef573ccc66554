// The tab control of panels: pages as child panels, one showing, the page-change event to
// the picked page, and what a discarded frame leaves.
#include "platform/cvi_panel.h"
#include "platform/cvi_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test starts from an emptied model holding one displayed frame with a canvas, control 2, at
// top 10 and left 20. The tests turn that canvas into a tab control themselves, so the refusals
// before the conversion can be checked too.
class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        // Three page resources share one builder, which titles the panel and installs the callback
        // by name. The id 999 is left unregistered on purpose, as a later test needs one that
        // fails to load.
        for (int id : {101, 102, 103})
            cvi::RegisterPanelResource(id, [id](int p) {
                cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, "page " + std::to_string(id));
                cvi::InstallPanelCallback(p, "Page");
            });
        // Records which panel heard which event, so a test can check the receiver as well as the
        // number of events.
        cvi::BindPanelCallback("Page", [this](int panel, int event, void*, int, int) {
            events.emplace_back(panel, event);
            return 0;
        });
        frame = cvi::NewPanel(0, "frame", 0, 0, 300, 400);
        cvi::NewCtrl(frame, cvi::CtrlKind::Custom, 2, "", 10, 20);
        cvi::DisplayPanel(frame);
    }
    void TearDown() override { cvi::ResetModel(); }
    int Visible(int panel)
    {
        // Starting from -1 lets a failed read stand out, since it equals neither 0 (hidden) nor 1
        // (showing).
        int v = -1;
        cvi::GetPanelAttribute(panel, cvi::ATTR_VISIBLE, v);
        return v;
    }
    int frame = 0;
    std::vector<std::pair<int, int>> events;
};

TEST_F(TabTest, PagesShowOneAtATimeAndThePickedOneHearsOfIt)
{
    ASSERT_EQ(cvi::EasyTab_ConvertFromCanvas(frame, 2), 2);
    std::vector<int> pages;
    ASSERT_EQ(cvi::EasyTab_LoadPanels(frame, 2, 1, {101, 102, 103}, pages), 0);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(cvi::TabPages(frame, 2), pages);
    int top = 0, left = 0, parent = 0;
    cvi::GetPanelAttribute(pages[1], cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(pages[1], cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(pages[1], cvi::ATTR_PARENT, parent);
    // A page sits below the strip of tabs: its top is the canvas top of 10 plus the strip height,
    // and its left is the canvas left of 20.
    EXPECT_EQ(top, 10 + cvi::kTabStripHeight);
    EXPECT_EQ(left, 20);
    EXPECT_EQ(parent, frame);
    int active = 0;
    cvi::EasyTab_GetAttribute(frame, 2, cvi::EASYTAB_ATTR_ACTIVE_PANEL, active);
    // The first page is active right after loading, without a selection.
    EXPECT_EQ(active, pages[0]);
    EXPECT_EQ(Visible(pages[0]), 1);
    EXPECT_EQ(Visible(pages[1]), 0);

    ASSERT_EQ(cvi::OperateSelectTab(frame, 2, pages[2]), 0);
    cvi::EasyTab_GetAttribute(frame, 2, cvi::EASYTAB_ATTR_ACTIVE_PANEL, active);
    EXPECT_EQ(active, pages[2]);
    EXPECT_EQ(Visible(pages[0]), 0);
    EXPECT_EQ(Visible(pages[2]), 1);
    // The comparison covers the whole list, so it also proves that loading raised no event and
    // that the page being hidden heard nothing.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{pages[2], cvi::EVENT_TAB_CHANGED}}));

    // Set by the program: no event.
    ASSERT_EQ(cvi::EasyTab_SetAttribute(frame, 2, cvi::EASYTAB_ATTR_ACTIVE_PANEL, pages[1]), 0);
    EXPECT_EQ(events.size(), 1u);
    // The frame is a real panel but no page of this tab control, so existing is not enough to be
    // made active.
    EXPECT_EQ(cvi::EasyTab_SetAttribute(frame, 2, cvi::EASYTAB_ATTR_ACTIVE_PANEL, frame), cvi::UIE_BAD_VALUE);
    EXPECT_EQ(cvi::OperateSelectTab(frame, 2, 9999), cvi::UIE_BAD_VALUE);

    // Other attributes are kept as given.
    int other = 0;
    // Reading an attribute that was not set before is refused; once 2 has been stored under the
    // same number, it reads back as 2.
    EXPECT_EQ(cvi::EasyTab_GetAttribute(frame, 2, 3803, other), cvi::UIE_BAD_ATTRIBUTE);
    ASSERT_EQ(cvi::EasyTab_SetAttribute(frame, 2, 3803, 2), 0);
    cvi::EasyTab_GetAttribute(frame, 2, 3803, other);
    EXPECT_EQ(other, 2);
}

TEST_F(TabTest, RefusesWhatIsNoTabControlAndForgetsADiscardedFrame)
{
    cvi::NewCtrl(frame, cvi::CtrlKind::Numeric, 3, "", 0, 0);
    EXPECT_EQ(cvi::EasyTab_ConvertFromCanvas(frame, 3), cvi::UIE_BAD_CONTROL);
    EXPECT_EQ(cvi::EasyTab_ConvertFromCanvas(frame + 50, 2), cvi::UIE_BAD_PANEL);
    std::vector<int> pages;
    // Control 2 is still a plain canvas here, so pages cannot be loaded until it has been
    // converted.
    EXPECT_EQ(cvi::EasyTab_LoadPanels(frame, 2, 1, {101}, pages), cvi::UIE_BAD_CONTROL);
    ASSERT_EQ(cvi::EasyTab_ConvertFromCanvas(frame, 2), 2);
    // The first id is good and the second is not. The call fails as a whole and the caller's list
    // stays empty, with no half-loaded set of pages.
    EXPECT_EQ(cvi::EasyTab_LoadPanels(frame, 2, 1, {101, 999}, pages), cvi::UIE_NO_PANEL_RESOURCE);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(cvi::EasyTab_LoadPanels(frame, 2, 1, {101, 102}, pages), 0);

    // A pick through OperateSelectTab needs a frame that is showing, so it is refused here and no
    // page hears of it.
    cvi::HidePanel(frame);
    EXPECT_EQ(cvi::OperateSelectTab(frame, 2, pages[1]), cvi::UIE_NOT_ACCESSIBLE);
    EXPECT_TRUE(events.empty());

    // The pages are children of the frame and go with it. Asking for the pages of a frame that is
    // gone gives an empty list.
    cvi::DiscardPanel(frame);
    EXPECT_FALSE(cvi::PanelExists(pages[0]));
    EXPECT_FALSE(cvi::IsTabCtrl(frame, 2));
    EXPECT_TRUE(cvi::TabPages(frame, 2).empty());
}

} // namespace
