// The trigger pages' rules without windows: labels, repairs, limits, lists,
// the trigger position and the read-out of the record's span.
#include "trigger_logic.h"

#include "model_options_image.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

using velmora_test::MakeOptions;

// The label row is picked by the number of stacked units, 1 to 4. The letters are not a plain run:
// the second unit adds J under Port C, and the third adds G under Port B.
TEST(TriggerLogic, PortLabelsFollowTheStackedUnits)
{
    const std::vector<std::array<std::string, 4>> expected = {
        {"Port A", "Port B", "Port C", "Port D"},
        {"Port A,E", "Port B,F", "Port C,J", "Port D,H"},
        {"Port A,E,I", "Port B,F,G", "Port C,J,K", "Port D,H,L"},
        {"Port A,E,I,M", "Port B,F,G,N", "Port C,J,K,O", "Port D,H,L,P"},
    };
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(PortLabels(n), expected[static_cast<size_t>(n - 1)]) << n;
    // Counts outside 1 to 4 fall back to the labels of a single unit instead of indexing past the
    // table.
    EXPECT_EQ(PortLabels(0), expected[0]);
    EXPECT_EQ(PortLabels(5), expected[0]);
}

TEST(TriggerLogic, PartialThresholdTexts)
{
    // A text is partial when it is one to four dashes, or a digit from 1 to 6 followed by a dash.
    for (const char* t : {"-", "--", "---", "----", "1-", "2-", "3-", "4-", "5-", "6-"})
        EXPECT_TRUE(IsPartialVoltageText(t)) << t;
    // Five dashes, digits outside 1 to 6 before the dash, the empty text and finished numbers such
    // as "1" or "-1.3" must not count as partial, or a valid threshold would be replaced.
    for (const char* t : {"", "-----", "7-", "0-", "-1", "1.5", "-1.3", ".", "1"})
        EXPECT_FALSE(IsPartialVoltageText(t)) << t;
}

TEST(TriggerLogic, PresetsAndTheirVoltages)
{
    const struct {
        int preset;
        const char* text;
        double volts;
    } cases[] = {{0, "TTL", 1.5}, {1, "CMOS(5V)", 2.5}, {2, "CMOS(3.3V)", 1.65}, {3, "ECL", -1.3},
                 {4, "User Defined", 0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PresetText(c.preset), c.text);
        EXPECT_DOUBLE_EQ(PresetVoltage(c.preset), c.volts);
    }
}

TEST(TriggerLogic, PresetBoxesByFamilyAndCompression)
{
    using E = std::array<bool, 4>;
    // The number of open boxes hangs on all three inputs. Family 1 opens four boxes without
    // compression but three with compression type 1, while family 3 has two even without it.
    const struct {
        int family;
        bool compression;
        int type;
        E enabled;
    } cases[] = {
        {3, false, 0, {true, true, false, false}}, {4, false, 0, {true, true, false, false}},
        {7, false, 0, {true, true, false, false}}, {8, true, 1, {true, true, false, false}},
        {1, false, 0, {true, true, true, true}},   {1, true, 1, {true, true, true, false}},
        {2, true, 2, {true, true, false, false}},  {5, false, 1, {true, true, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetBoxesEnabled(c.family, c.compression, c.type), c.enabled) << c.family << " " << c.type;
}

TEST(TriggerLogic, PageLimitByRamIndexAndFamily)
{
    // Some families get half the pages at the same index: index 5 gives 64 for family 0 and 32 for
    // families 1 and 3. At index 9, 4 pages of 4194304 samples make 16777216 samples, and families
    // 6 and 8 stop at 2.
    const struct {
        int ram, family, limit;
    } cases[] = {
        {0, 0, 8192}, {0, 3, 8192}, {5, 3, 32}, {5, 0, 64}, {5, 1, 32}, {8, 2, 4}, {8, 0, 8}, {4, 4, 64},
        {4, 5, 64},   {3, 7, 128},  {4, 7, 128},
        // index 9 ("4M") has its own depth, 4194304 samples
        {9, 0, 4}, {9, 6, 2}, {9, 8, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TriggerPageLimit(c.ram, c.family), c.limit) << c.ram << " " << c.family;
}

TEST(TriggerLogic, PageAndPositionLists)
{
    EXPECT_TRUE(TriggerPageList(8192, nullptr).empty());
    // The first list sets switches and the second sets limits, each as slot and value. Limit slot
    // 0 is 4 here, so the list ends at the smaller of 4 and the limit passed in: 4 for 8192, but 2
    // for 2.
    const CModelOptions o = MakeOptions({}, {{0, 4}});
    EXPECT_EQ(TriggerPageList(8192, &o), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(TriggerPageList(2, &o), (std::vector<int>{1, 2}));
    EXPECT_EQ(ShownPageLimit(8192, &o), 4);
    EXPECT_EQ(ShownPageLimit(8192, nullptr), 8192);

    const std::vector<int> all = TriggerPositionList(nullptr);
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(PositionOfIndex(all, 5), 50);
    // Switch 10 at 0 drops the ends 0 and 100, so 50 % moves from index 5 to index 4. An index
    // past the end, 9 in this list of nine, gives 5.
    const CModelOptions inside = MakeOptions({{10, 0}}, {});
    const std::vector<int> nine = TriggerPositionList(&inside);
    EXPECT_EQ(nine, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(PositionOfIndex(nine, 4), 50);
    EXPECT_EQ(PositionOfIndex(nine, 9), 5);
    const CModelOptions free = MakeOptions({{10, 1}}, {});
    EXPECT_EQ(TriggerPositionList(&free).size(), 11u);
}

TEST(TriggerLogic, TriggerPositionAndPercent)
{
    // The position is the truncated share of the depth less one, never below 0: 10 % of 2048 is
    // 204.8, so 204 and then 203. Going back must round, since 203 of 2048 is 9.9 % and has to
    // read as 10.
    const struct {
        int depth, percent, position, back;
    } cases[] = {{2048, 50, 1023, 50}, {2048, 10, 203, 10}, {2048, 0, 0, 0}, {2048, 100, 2047, 100},
                 {1000, 25, 249, 25},  {2048, 90, 1842, 90}};
    for (const auto& c : cases) {
        EXPECT_EQ(PercentToPosition(c.depth, c.percent), c.position) << c.percent;
        EXPECT_EQ(PositionToPercent(c.position, c.depth), c.back) << c.percent;
    }
}

TEST(TriggerLogic, DelayTopAndLimit)
{
    // the page and OK's check share one top: only RAM size index 8 has the large one
    EXPECT_EQ(DelayTop(8), 33554431);
    for (int ram : {0, 5, 7, 9})
        EXPECT_EQ(DelayTop(ram), 16777215) << ram;
    // At 50 % half of the 2048 samples follow the trigger. The delay limit is the top less these
    // samples, so 16777215 - 1024.
    EXPECT_EQ(PostTriggerSamples(50, 2048), 1024);
    EXPECT_EQ(DelayLimit(16777215, 1024, nullptr), 16777215 - 1024);
    const CModelOptions o = MakeOptions({}, {{2, 100000}});
    EXPECT_EQ(DelayLimit(16777215, 1024, &o), 100000 - 1024);
    // a model limit not above the samples after the trigger is not used
    EXPECT_EQ(DelayLimit(16777215, 100000, &o), 16777215 - 100000);
}

TEST(TriggerLogic, SpanReadouts)
{
    // By pages, page 3 starts two records later: 2 * 1000 - 499 = 1501. By delay, 900 exceeds the
    // 500 samples after the trigger and starts at 900 - 500 = 400, while 100 starts at 100 - 499 =
    // -399. While editing, the late case ends one sample further, at 1401.
    const struct {
        TriggerSpan span;
        double start, end;
    } cases[] = {
        {SpanByPages(1000, 499, 1), -499, 501},       {SpanByPages(1000, 499, 3), 1501, 2501},
        {SpanByDelay(1000, 100, 50), -399, 601},      {SpanByDelay(1000, 900, 50), 400, 1400},
        {SpanWhileEditing(1000, 900, 50), 400, 1401}, {SpanWhileEditing(1000, 100, 50), -399, 601},
        {SpanByPosition(1000, 50, 1), -499, 501},     {SpanByPosition(1000, 0, 1), 0, 1000},
        {SpanByPosition(1000, 10, 2), 901, 1901},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.span.start, c.start);
        EXPECT_DOUBLE_EQ(c.span.end, c.end);
    }
    EXPECT_EQ(SpanText(SpanByPages(1000, 499, 1), 2, 1e-8), "T Pos = 0 , Start Pos = -499 , End Pos = 501");
    EXPECT_EQ(SpanText({-0.5, 10}, 2, 1e-8), "T Pos = 0 , Start Pos = -0.5 , End Pos = 10");
    // Mode 1 multiplies the samples by the period, so -100 at 1e-8 s reads -1us; mode 2 prints the
    // bare sample numbers.
    EXPECT_EQ(SpanText({-100, 1}, 1, 1e-8), "T Pos = 0ns , Start Pos = -1us , End Pos = 10ns");
}

}  // namespace
