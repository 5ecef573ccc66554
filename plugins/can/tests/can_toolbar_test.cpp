// canmod's toolbar buttons through its six exports, loaded as the packet list loads them.
#include <gtest/gtest.h>

#include "toolbar_plugin_kit.h"

namespace {

const std::string kLibrary = std::string(CANMOD_DIR).append("/canmod.so");

TEST(CanToolbar, FiveFilterButtonsAddedAndRemovedAsTheHostDoes)
{
    // The last column is the record kind that the filter export reports for the command, as the
    // next test checks with 50029 and 3504.
    const ToolbarButtonExpectation rows[] = {
        {50027, "Standard", 0, 3502}, {50028, "Extend", 0, 3503}, {50029, "Remote", 0, 3504},
        {50030, "Overload", 0, 3008}, {50031, "Error", 0, 3100},
    };
    ExpectToolbarTable(kLibrary, "CanBusv10000", rows, false);
}

TEST(CanToolbar, OneButtonAtATimeAndItsCommands)
{
    ToolbarPlugInLoad load(kLibrary);
    ASSERT_TRUE(load.Complete());
    FakeToolbar bar;
    // Index 4 counts from zero, so it picks the fifth button, "Error". The 5 passed last comes
    // back unchanged in r.checked.
    const ToolbarInitResult r = InitToolbarButton(load, bar, 4, 5);
    EXPECT_EQ(r.command, 50031);
    EXPECT_EQ(r.caption, "Error");
    EXPECT_EQ(r.handled, 0);
    EXPECT_EQ(r.checked, 5);
    ASSERT_EQ(bar.buttons.size(), 1u);
    EXPECT_FALSE(bar.buttons[0].Checked());
    int16_t kind = 0;
    EXPECT_NE(load.filter(50029, &kind), 0);
    EXPECT_EQ(kind, 3504);
    // 50032 is one past the last command, so the filter returns 0 and sets the kind to -1.
    EXPECT_EQ(load.filter(50032, &kind), 0);
    EXPECT_EQ(kind, -1);
    // A command of the plug-in is routed without effect on the module or the toolbar.
    int32_t size = 0;
    auto* block = static_cast<const uint8_t*>(load.Interface().GetSettingsBlock(&size));
    ASSERT_EQ(size, 448);
    // A copy is needed because the block is read again through the same pointer after the event.
    const std::vector<uint8_t> before(block, block + size);
    EXPECT_NE(load.event(50027, 0, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<uint8_t>(block, block + size), before);
    EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{50031}));
    EXPECT_NE(load.destroy(), 0);
    EXPECT_TRUE(bar.buttons.empty());
}

} // namespace
