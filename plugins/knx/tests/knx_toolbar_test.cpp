// knxmod's toolbar buttons through its six exports, loaded as the packet list loads them.
#include <gtest/gtest.h>

#include "toolbar_plugin_kit.h"

namespace {

const std::string kLibrary = std::string(KNXMOD_DIR).append("/knxmod.so");

TEST(KnxToolbar, SevenFilterButtonsAddedAndRemovedAsTheHostDoes)
{
    const ToolbarButtonExpectation rows[] = {
        {50126, "Control Field", 0, 4600}, {50127, "Command", 0, 3330}, {50128, "Data", 0, 4320},
        {50129, "Address", 0, 4500},       {50130, "ACPI", 0, 4560},    {50131, "TCPI", 0, 4680},
        {50132, "NCPI", 0, 4700},
    };
    ExpectToolbarTable(kLibrary, "KNXv10000", rows, false);
}

TEST(KnxToolbar, TheRecordOfZerosEndsTheTableAndIsNoButton)
{
    ToolbarPlugInLoad load(kLibrary);
    ASSERT_TRUE(load.Complete());
    EXPECT_EQ(load.Interface().GetListColumnCount(1), 7);
    FakeToolbar bar;
    const ToolbarInitResult r = InitToolbarButton(load, bar, 0);
    EXPECT_EQ(r.command, 50126);
    EXPECT_EQ(r.caption, "Control Field");
    EXPECT_EQ(r.handled, 0);
    int16_t kind = 0;
    EXPECT_NE(load.filter(50127, &kind), 0);
    EXPECT_EQ(kind, 3330);
    EXPECT_EQ(load.filter(50133, &kind), 0);
    EXPECT_EQ(kind, -1);
    // Index 7 is the zero record: nothing added; a host button of command 0 is not the plug-in's.
    EXPECT_EQ(InitToolbarButton(load, bar, 7).command, 0);
    bar.AddOther(0);
    EXPECT_EQ(load.filter(0, &kind), 0);
    load.destroy();
    EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{0}));
}

} // namespace
