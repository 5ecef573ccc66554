/*
 * Exercises DialCom, the shared word that holds 1 while one side uses the instrument link and 0
 * while it is free. Most waiting tests take it on the main thread, start a second thread that has
 * to wait, let that thread poll a few times, then release the word or drop the task flag and join.
 * The fixture puts a fake clock in place of the real one, so the number and length of the recorded
 * delays show how each side polls. One test instead lets two threads compete for many rounds and
 * counts overlaps.
 */
#include "ostrana/dialcom.h"

#include "platform/cvi_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace ostrana;

class DialComTest : public ::testing::Test {
protected:
    void SetUp() override { DialCom = 0; }
    void TearDown() override { DialCom = 0; }

    // Waits (in real time, bounded) until the fake clock has seen count delays of length.
    bool WaitForDelays(double length, std::size_t count)
    {
        // The bound makes a waiter that never polls fail the test instead of hanging it.
        for (int i = 0; i < 200000 && clock.DelaysOf(length) < count; ++i)
            std::this_thread::yield();
        return clock.DelaysOf(length) >= count;
    }

    // Declared before useClock, which refers to it, so the clock is built first and destroyed
    // last.
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

TEST_F(DialComTest, TestAndSetIsNotReentrant)
{
    EXPECT_TRUE(TryTakeDialCom());
    EXPECT_EQ(DialCom.load(), 1);
    // The holder itself is refused too: takes are not counted, so a single release frees the word.
    EXPECT_FALSE(TryTakeDialCom());
    ReleaseDialCom();
    EXPECT_EQ(DialCom.load(), 0);
    {
        DialComHold hold;
        EXPECT_EQ(DialCom.load(), 1);
    }
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(DialComTest, TwoThreadsLoopingNeverHoldItTogether)
{
    constexpr int kRounds = 20000;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> running{1};
    // Plain integers are enough, since one thread writes each and the main thread reads them only
    // after join.
    int uiRounds = 0;
    int refreshRounds = 0;
    auto exchange = [&] {
        // fetch_add returns the count before the addition, so anything but 0 means the other
        // thread is inside. The yield that follows widens the window in which an overlap could
        // show.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) {
            TakeDialCom();
            exchange();
            ++uiRounds;
            ReleaseDialCom();
        }
    });
    std::thread refresh([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!TakeDialComForRefresh(running))
                break;
            exchange();
            ++refreshRounds;
            ReleaseDialCom();
        }
    });
    ui.join();
    refresh.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(uiRounds, kRounds);
    EXPECT_EQ(refreshRounds, kRounds);
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(DialComTest, UserInterfaceSideChecksEveryMillisecond)
{
    ASSERT_TRUE(TryTakeDialCom()); // held by "the other side"
    std::atomic<bool> taken{false};
    std::thread ui([&] {
        TakeDialCom();
        taken = true;
    });
    ASSERT_TRUE(WaitForDelays(kDialComUiPoll, 5));
    EXPECT_FALSE(taken.load());
    ReleaseDialCom();
    ui.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(DialCom.load(), 1) << "the waiting side holds it now";
    EXPECT_EQ(clock.DelaysOf(kDialComUiPoll), clock.DelayCount()) << "no other pause";
}

TEST_F(DialComTest, RefreshWaitEndsWhenTheTaskFlagDrops)
{
    ASSERT_TRUE(TryTakeDialCom()); // the user-interface side holds the link
    std::atomic<int> running{1};
    // Stays at -1 until the call returns, then becomes 1 for taken or 0 for given up.
    std::atomic<int> result{-1};
    std::thread refresh([&] { result = TakeDialComForRefresh(running) ? 1 : 0; });
    ASSERT_TRUE(WaitForDelays(kDialComRefreshPoll, 3));
    EXPECT_EQ(result.load(), -1) << "still waiting while the lock is held";
    // The lock is still held here, so the flag is the only thing that can end the wait.
    running = 0;
    refresh.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(DialCom.load(), 1) << "a stopped task leaves the lock alone";
    EXPECT_EQ(clock.DelaysOf(kDialComRefreshPoll), clock.DelayCount()) << "it checks every 20 ms";

    // A stopped task does not take a free lock either.
    ReleaseDialCom();
    EXPECT_FALSE(TakeDialComForRefresh(running));
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(DialComTest, RefreshTakesTheLockOnceFreed)
{
    ASSERT_TRUE(TryTakeDialCom());
    std::atomic<int> running{1};
    std::atomic<int> result{-1};
    std::thread refresh([&] { result = TakeDialComForRefresh(running) ? 1 : 0; });
    ASSERT_TRUE(WaitForDelays(kDialComRefreshPoll, 2));
    ReleaseDialCom();
    refresh.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(DialCom.load(), 1);
}

} // namespace
