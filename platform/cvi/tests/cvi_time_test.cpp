/*
 * Checks that the timer and the delay follow the system clock, and that within a scope a fake
 * clock replaces it, counting delays without waiting.
 */
#include "platform/cvi_time.h"

#include <gtest/gtest.h>

namespace {

TEST(CviTime, SystemDelayWaitsAndTimerMovesOn)
{
    double start = cvi::Timer();
    cvi::Delay(0.02);
    double elapsed = cvi::Timer() - start;
    // The lower bound leaves 1 ms for timer rounding, the upper one leaves room for a busy
    // machine.
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LT(elapsed, 5.0);
    cvi::Delay(-1); // nothing
}

TEST(CviTime, FakeClockTakesOverAndGivesBack)
{
    cvi::FakeClock fake;
    {
        cvi::ScopedClock use(fake);
        double before = cvi::Timer();
        cvi::Delay(16.0); // no real wait
        cvi::Delay(1.0);
        cvi::Delay(1.0);
        EXPECT_DOUBLE_EQ(cvi::Timer() - before, 18.0);
        EXPECT_EQ(fake.DelaysOf(1.0), 2u);
        EXPECT_EQ(fake.DelayCount(), 3u);
        fake.Advance(2.0);
        EXPECT_DOUBLE_EQ(cvi::Timer() - before, 20.0);
    }
    cvi::Delay(0.001);
    EXPECT_EQ(fake.DelayCount(), 3u) << "the system clock is back";
}

} // namespace
