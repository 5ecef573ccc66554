/*
 * Checks the ordered list of bars: the five fixed ones at indexes 0 to 4, user bars behind them,
 * and the sums that turn trigger offsets, zoom steps and typed texts into values. Bars are reached
 * by index, so the order carries meaning, and inserting or removing a bar shifts those after it.
 * The offset conversions combine the position of bar 0 with run copies in CParamClass, which their
 * tests refresh with TakeRunCopies after changing a parameter. The last test works on one list
 * from two threads at once.
 */
#include "bar_list.h"

#include "param_class.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class BarListTest : public ::testing::Test {
protected:
    TempProfile profile;
    CParamClass params;
    CBarList bars;
};

TEST_F(BarListTest, DefaultBarsAreTheFiveFixedOnes)
{
    ASSERT_TRUE(bars.CreateDefaultBars());
    const struct {
        const char* name;
        uint32_t color;
    } fixed[] = {{"T", 0x0000FF}, {"A", 0x00FFFF}, {"B", 0xFFFF00}, {"Ds", 0xFF8000}, {"Dp", 0xFF8000}};
    ASSERT_EQ(bars.GetBarCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bars.GetBarName(i), fixed[i].name);
        EXPECT_EQ(bars.GetBarColor(i), fixed[i].color);
        EXPECT_EQ(bars.GetBarPosition(i), 0.0);
        EXPECT_FALSE(bars.GetBar(i)->IsAutoBar());
    }
}

TEST_F(BarListTest, IndexPastTheEndAddressesTheTriggerBar)
{
    bars.CreateDefaultBars();
    bars.SetBarPosition(0, 321.0);
    bars.SetBarPosition(1, 5.0);
    EXPECT_EQ(bars.GetBarPosition(7), 321.0);
    EXPECT_EQ(bars.GetBar(5), bars.GetBar(0));
    EXPECT_TRUE(bars.SetBarPosition(7, 99.0));
    EXPECT_EQ(bars.GetBarPosition(0), 99.0);
    EXPECT_EQ(bars.GetBarName(12), "T");

    EXPECT_EQ(bars.GetBar(-1), nullptr);
    EXPECT_EQ(bars.GetBarName(-1), "");
    EXPECT_EQ(bars.GetBarColor(-1), 0u);
    EXPECT_EQ(bars.GetBarPosition(-1), 0.0);
    EXPECT_EQ(bars.GetBarPositionAt(-1), 0.0);
    EXPECT_FALSE(bars.SetBarPosition(-1, 1.0));
    EXPECT_FALSE(bars.SetBarPositionAt(-1, 1.0));
    // The two refused writes at -1 must not have fallen back to bar 0, which still holds 99.
    EXPECT_EQ(bars.GetBarPosition(0), 99.0);
}

TEST_F(BarListTest, EmptyListAnswersNothing)
{
    EXPECT_EQ(bars.GetBar(0), nullptr);
    EXPECT_EQ(bars.GetBarPositionAt(3), 0.0);
    EXPECT_FALSE(bars.SetBarPositionAt(0, 1.0));
    EXPECT_TRUE(bars.SetBarPosition(0, 1.0)); // non-negative index: true even with no bar
    EXPECT_EQ(bars.GetBarName(0), "");
    EXPECT_EQ(bars.GetBarColor(0), 0u);
}

TEST_F(BarListTest, DataBarsAreInsertedAndReset)
{
    // a file from before the analytic range: T, A, B and a user bar
    for (const char* name : {"T", "A", "B", "U1"}) {
        auto bar = CBarList::NewBar();
        bar->SetName(name);
        bar->SetPosition(42.0);
        bars.AppendBar(std::move(bar));
    }
    // Ds and Dp go in at 3 and 4, so U1 moves from 3 to 5; Dp starts at the given length and Ds at
    // 0.
    ASSERT_TRUE(bars.CreateDataBars(4096.0));
    ASSERT_EQ(bars.GetBarCount(), 6);
    EXPECT_EQ(bars.GetBarName(3), "Ds");
    EXPECT_EQ(bars.GetBarPosition(3), 0.0);
    EXPECT_EQ(bars.GetBarName(4), "Dp");
    EXPECT_EQ(bars.GetBarPosition(4), 4096.0);
    EXPECT_EQ(bars.GetBarColor(4), 0xFF8000u);
    EXPECT_EQ(bars.GetBarName(5), "U1");

    bars.SetBarPosition(3, 10.0);
    bars.SetBarPosition(4, 20.0);
    bars.ResetDataBars(2048.0);
    EXPECT_EQ(bars.GetBarPosition(3), 0.0);
    EXPECT_EQ(bars.GetBarPosition(4), 2048.0);

    // ResetDataBars looks at the name as well as the index: the renamed bar 4 keeps 20 instead of
    // taking 1024.
    bars.GetBar(4)->SetName("X");
    bars.SetBarPosition(4, 20.0);
    bars.ResetDataBars(1024.0);
    EXPECT_EQ(bars.GetBarPosition(4), 20.0); // another name keeps its position

    CBarList few;
    few.CreateDefaultBars();
    // Bar 4 goes first, because removing bar 3 first would move Dp down to 3 and leave no bar 4 to
    // remove.
    few.RemoveBar(4);
    few.RemoveBar(3);
    few.ResetDataBars(100.0); // bar 3 missing: nothing happens
    EXPECT_EQ(few.GetBarCount(), 3);
}

TEST_F(BarListTest, UserBarsAreAddedAndRemoved)
{
    bars.CreateDefaultBars();
    auto bar = CBarList::NewBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "");
    EXPECT_EQ(bar->GetColor(), 0u);
    bar->SetName("C");
    bar->m_nCommandId = 61656;
    bars.AppendBar(std::move(bar));
    ASSERT_EQ(bars.GetBarCount(), 6);

    // RemoveBar hands the bar back to the caller with its data intact; an index without a bar
    // gives null, with no fallback to bar 0.
    std::unique_ptr<CBarItem> removed = bars.RemoveBar(5);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetName(), "C");
    EXPECT_EQ(removed->m_nCommandId, 61656u);
    EXPECT_EQ(bars.GetBarCount(), 5);
    EXPECT_EQ(bars.RemoveBar(5), nullptr);
    EXPECT_EQ(bars.RemoveBar(-1), nullptr);
    bars.DeleteAllBars();
    EXPECT_EQ(bars.GetBarCount(), 0);
}

TEST_F(BarListTest, TriggerOffsetsInPageMode)
{
    bars.CreateDefaultBars();
    bars.SetBarPosition(0, 400.0);
    params.SetTriggerPage(3);
    params.SetTriggerPageMode(true);
    params.TakeRunCopies();
    // Page 3 of 1000 samples lies two pages on: 0 + 400 - 2 * 1000 = -1600, and the inverse adds
    // the 2000 back before taking off 400.
    EXPECT_DOUBLE_EQ(bars.TriggerOffsetToPosition(0.0, params, 1000, 1000), -1600.0);
    EXPECT_DOUBLE_EQ(bars.PositionToTriggerOffset(-1600.0, params, 1000, 1000), 0.0);
    bars.SetBarPosition(0, 400.7); // the forward conversion truncates T, the inverse does not
    EXPECT_DOUBLE_EQ(bars.TriggerOffsetToPosition(10.0, params, 1000, 1000), -1590.0);
    // -1590 + 2000 - 400.7 = 9.3, where the forward step used 10 + 400 - 2000, so the round trip
    // is off by the fraction of T.
    EXPECT_NEAR(bars.PositionToTriggerOffset(-1590.0, params, 1000, 1000), 9.3, 1e-9);

    params.SetTriggerPage(1);
    params.TakeRunCopies();
    bars.SetBarPosition(0, 400.0);
    EXPECT_DOUBLE_EQ(bars.TriggerOffsetToPosition(-25.5, params, 1000, 1000), 374.5);
    EXPECT_DOUBLE_EQ(bars.PositionToTriggerOffset(374.5, params, 1000, 1000), -25.5);
}

TEST_F(BarListTest, TriggerOffsetsInDelayMode)
{
    bars.CreateDefaultBars();
    bars.SetBarPosition(0, 300.0);
    params.SetTriggerPageMode(false);
    params.SetTriggerPercent(50);
    const struct {
        int delay;
        int64_t length;
        int32_t depth;
        // Offset 10 goes to 310 in the first case but comes back as 310 - 399 = -89, so backOffset
        // is listed apart from offset. In the last case the 50 percent is taken of the length
        // 2000, giving G = 100 + 1000 = 1100: past the depth 1000 for the forward sum, still below
        // the length for the inverse.
        double offset, position, backOffset;
    } cases[] = {
        // G = D + 500 below the depth: offset + T; inverse takes the trigger point as L - G - 1
        {100, 1000, 1000, 10.0, 310.0, 310.0 - (1000 - 600 - 1)},
        // G at least the depth: T is ignored
        {600, 1000, 1000, 10.0, 10.0 - 100.0, -90.0 + 100.0},
        {500, 1000, 1000, 0.0, 0.0, 0.0},
        // forward compares with the depth, inverse with the record length
        {100, 2000, 1000, 0.0, 0.0 - (1100 - 1000), -100.0 - (2000 - 1100 - 1)},
    };
    for (const auto& c : cases) {
        params.SetTriggerDelay(c.delay);
        params.TakeRunCopies();
        EXPECT_DOUBLE_EQ(bars.TriggerOffsetToPosition(c.offset, params, c.length, c.depth), c.position) << c.delay;
        EXPECT_DOUBLE_EQ(bars.PositionToTriggerOffset(c.position, params, c.length, c.depth), c.backOffset)
            << c.delay;
    }
}

TEST_F(BarListTest, TriggerBarVisibility)
{
    params.SetTriggerPageMode(true);
    params.SetTriggerPageInEffect(1);
    EXPECT_TRUE(CBarList::IsTriggerBarVisible(params, 1000));
    params.SetTriggerPageInEffect(2);
    EXPECT_FALSE(CBarList::IsTriggerBarVisible(params, 1000));

    params.SetTriggerPageMode(false);
    params.SetTriggerPercent(25);  // 750 after the trigger
    // 249 + 750 = 999 still lies within the 1000 samples; a delay of 250 reaches 1000 and the bar
    // is out.
    params.SetTriggerDelay(249);
    EXPECT_TRUE(CBarList::IsTriggerBarVisible(params, 1000));
    params.SetTriggerDelay(250);
    EXPECT_FALSE(CBarList::IsTriggerBarVisible(params, 1000));
}

TEST_F(BarListTest, ZoomSteps)
{
    // A step halves or doubles the scale and is refused when the result would leave the range:
    // 0.0015 would give 0.00075, while 0.002 may reach 0.001; 6e8 would give 1.2e9, while 5e8 may
    // reach 1e9.
    const struct {
        bool in;
        double from;
        bool ok;
        double to;
    } cases[] = {
        {true, 0.0015, false, 0.0015}, {true, 0.002, true, 0.001}, {true, 1.0, true, 0.5},
        {false, 6e8, false, 6e8},      {false, 5e8, true, 1e9},    {false, 1.0, true, 2.0},
    };
    for (const auto& c : cases) {
        params.SetZoomScale(c.from);
        // -1 marks the previous scale, so a refused step can be seen to leave it alone.
        params.SetPreviousZoomScale(-1.0);
        EXPECT_EQ(c.in ? CBarList::ZoomIn(params) : CBarList::ZoomOut(params), c.ok) << c.from;
        EXPECT_DOUBLE_EQ(params.GetZoomScale(), c.to) << c.from;
        EXPECT_DOUBLE_EQ(params.GetPreviousZoomScale(), c.ok ? c.from : -1.0) << c.from;
    }
}

TEST_F(BarListTest, AddBarPositionTexts)
{
    bars.CreateDefaultBars();
    bars.SetBarPosition(0, 1000.0);
    params.SetTriggerPageMode(true);
    params.TakeRunCopies();
    const double period = 1e-6; // 1 MHz

    // 1250 - 1000 = 250 samples from T; with 0 as the second argument the same distance is given
    // as time, 250 * 1 us.
    EXPECT_EQ(bars.ProposeUserBarText(1250.0, 2, params, 4096, 4096, period), "250");
    EXPECT_EQ(bars.ProposeUserBarText(999.5, 2, params, 4096, 4096, period), "-0.5");
    EXPECT_EQ(bars.ProposeUserBarText(1250.0, 0, params, 4096, 4096, period), "250us");

    EXPECT_DOUBLE_EQ(bars.UserBarPosition("-100", 2, 7.0, params, 4096, 4096, period), 900.0);
    // 1.5 ms is 1500 samples of 1 us, added to T at 1000. The text with an exponent is not
    // accepted, and the passed 7.0 comes back.
    EXPECT_NEAR(bars.UserBarPosition("1.5ms", 0, 7.0, params, 4096, 4096, period), 2500.0, 1e-6);
    EXPECT_DOUBLE_EQ(bars.UserBarPosition("1e3ms", 0, 7.0, params, 4096, 4096, period), 7.0);
}

} // namespace

// The capture thread moves bars while the user interface adds, reads and
// deletes them: every access goes through the list's guard, so neither side
// sees the list in the middle of a change (the AddressSanitizer build shows it).
TEST(BarListGuard, CaptureThreadWritesWhileTheUiAddsAndDeletes)
{
    CBarList bars;
    ASSERT_TRUE(bars.CreateDefaultBars());
    std::atomic<bool> stop{false};
    std::thread capture([&] {
        for (double p = 0; !stop.load(); p += 1) {
            bars.SetBarPosition(CBarList::kTriggerBar, p);
            bars.SetBarPosition(CBarList::kDataStopBar, p * 2);
            (void)bars.GetBarPosition(CBarList::kDataStartBar);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 8; ++i) {
            auto bar = CBarList::NewBar();
            bar->SetName("U" + std::to_string(i));
            bars.AppendBar(std::move(bar));
        }
        {
            const auto lock = bars.Lock(); // several steps as one: the pointer stays valid
            const CBarItem* last = bars.GetBar(bars.GetBarCount() - 1);
            EXPECT_EQ(last ? last->GetName() : std::string(), "U7");
        }
        // Removal works from the end down to the first user bar, so the fixed bars keep the
        // indexes the capture thread is writing to.
        while (bars.GetBarCount() > CBarList::kFirstUserBar)
            bars.RemoveBar(bars.GetBarCount() - 1);
    }
    // The thread uses bars and stop by reference, so it must be joined before they go out of
    // scope.
    stop = true;
    capture.join();
    EXPECT_EQ(bars.GetBarCount(), 5);
    EXPECT_EQ(bars.GetBarName(CBarList::kTriggerBar), "T");
}
