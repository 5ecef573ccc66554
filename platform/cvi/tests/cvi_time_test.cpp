#include "platform/cvi_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// A background task that loops on its delays (a refresh pass's pace) keeps a pace of real
// time under the fake clock instead of spinning; the test's own thread waits for nothing.
TEST(CviTime, FakeClockPacesTheDelaysOfOtherThreads)
{
    using namespace std::chrono;
    cvi::FakeClock fake;
    cvi::ScopedClock use(fake);
    const auto realSince = [](steady_clock::time_point t) { return duration<double>(steady_clock::now() - t).count(); };
    // 50 paced delays would take a second; the clock's own thread waits for none of them.
    auto start = steady_clock::now();
    for (int i = 0; i < 50; ++i)
        cvi::Delay(60.0);
    EXPECT_LT(realSince(start), 25 * cvi::FakeClock::kOtherThreadPace) << "the clock's own thread";
    for (const double pass : {0.005, 0.2, 30.0}) {
        double took = 0, moved = 0;
        std::thread task([&] {
            const double before = cvi::Timer();
            const auto t = steady_clock::now();
            for (int i = 0; i < 5; ++i)
                cvi::Delay(pass);
            took = realSince(t);
            moved = cvi::Timer() - before;
        });
        task.join();
        EXPECT_GE(took, 5 * std::min(pass, cvi::FakeClock::kOtherThreadPace) * 0.9) << pass;
        EXPECT_LT(took, 5.0) << pass;
        EXPECT_NEAR(moved, 5 * pass, 1e-9) << "the fake time moves on by the whole delay: " << pass;
        EXPECT_EQ(fake.DelaysOf(pass), 5u);
    }
}

} // namespace
