// How much of each fixed toolbar list a model offers and what the boxes show first.
#include <gtest/gtest.h>

#include "model_options_image.h"
#include "toolbar_edits.h"
#include "toolbar_lists.h"

using namespace velmora;
using velmora_test::MakeOptions;

// Checks how a model's limits shorten the fixed toolbar lists and which text the height and font
// boxes show first. The functions take plain values and an options pointer, so no window is
// needed. MakeOptions builds the options from index and value pairs: in its second list entry 0
// limits the pages and entry 4 the row height, and in its first list entry 10 decides on the short
// trigger position list.
TEST(ToolbarLists, ChoiceCountsFollowTheModelLimits)
{
    const CModelOptions none;
    const CModelOptions low = MakeOptions({}, {{0, 4}, {4, 26}});
    // Limits beyond the end of a list don't lengthen it: 100 pages still give 7 choices and a
    // height of 500 still gives 14.
    const CModelOptions high = MakeOptions({}, {{0, 100}, {4, 500}});
    EXPECT_EQ(HeightChoiceCount(nullptr), 14);
    EXPECT_EQ(HeightChoiceCount(&none), 14) << "options that were not loaded count as none";
    EXPECT_EQ(HeightChoiceCount(&low), 5) << "18 .. 26";
    EXPECT_EQ(HeightChoiceCount(&high), 14);
    EXPECT_EQ(PageChoiceCount(nullptr), 7);
    EXPECT_EQ(PageChoiceCount(&low), 4) << "1 .. 4";
    EXPECT_EQ(PageChoiceCount(&high), 7);
}

TEST(ToolbarLists, PageListEndsAtTheMaximumPages)
{
    struct Case { int ramIndex, family, count; const char* last; };
    const Case cases[] = {{0, 0, 7, "15"}, {5, 3, 7, "15"}, {8, 0, 5, "5"}, {8, 3, 5, "5"}};
    for (const Case& c : cases) {
        const int n = PageListCount(MaxTriggerPages(c.ramIndex, c.family));
        EXPECT_EQ(n, c.count) << c.ramIndex;
        // The count is turned into the index of the last entry offered, so 5 choices end at
        // kPageCounts[4], which is 5, and 7 end at kPageCounts[6], which is 15.
        EXPECT_EQ(std::to_string(kPageCounts[static_cast<size_t>(n - 1)]), c.last) << c.ramIndex;
    }
}

TEST(ToolbarLists, FirstTextsOfTheHeightAndFontBoxes)
{
    const CModelOptions limit40 = MakeOptions({}, {{4, 40}});
    struct Case { int stored; const CModelOptions* options; const char* want; };
    // A stored height that can't be used falls back to 18. The model's limit is itself allowed:
    // with 40 as the limit, 40 stays and 41 becomes 18.
    const Case cases[] = {{0, nullptr, "18"}, {26, nullptr, "26"}, {200, nullptr, "18"},
                          {180, nullptr, "180"}, {41, &limit40, "18"}, {40, &limit40, "40"}};
    for (const Case& c : cases)
        EXPECT_EQ(HeightBoxText(c.stored, c.options), c.want) << c.stored;
    EXPECT_EQ(FontSizeBoxText(0), "12");
    EXPECT_EQ(FontSizeBoxText(-3), "12");
    EXPECT_EQ(FontSizeBoxText(9), "9");
}

TEST(ToolbarLists, TopRamSizeAndTriggerPositionList)
{
    EXPECT_EQ(RamSizeListCount(6, false), 6);
    EXPECT_EQ(RamSizeListCount(6, true), 5);
    EXPECT_EQ(RamSizeListCount(0, true), 0) << "an unknown model lists nothing";
    EXPECT_TRUE(IsWithoutTopRamSize(true, false, 2));
    EXPECT_TRUE(IsWithoutTopRamSize(false, true, 1));
    EXPECT_FALSE(IsWithoutTopRamSize(false, true, 2)) << "double mode keeps the top size";
    EXPECT_FALSE(IsWithoutTopRamSize(false, false, 1));
    // Only options that hold 0 in this entry shorten the list; having no options leaves it long.
    const CModelOptions on = MakeOptions({{10, 1}}), off = MakeOptions({{10, 0}});
    EXPECT_FALSE(IsShortTriggerPosList(nullptr));
    EXPECT_FALSE(IsShortTriggerPosList(&on));
    EXPECT_TRUE(IsShortTriggerPosList(&off));
}
