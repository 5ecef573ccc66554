/*
 * Checks a pool of one worker thread through its whole life: creation, scheduling, the busy query
 * and the discard. The discard is the point where the threads meet, as it returns after the
 * scheduled functions have run; the tests read their results after it. A handle is dead from then
 * on, and further calls on it are refused. Functions capture the test's locals by reference, so
 * the discard has to come before those locals go away.
 */
#include "platform/cvi_threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ThreadPool, RunsScheduledFunctionsInOrderOnOneThread)
{
    int pool = 0;
    ASSERT_EQ(cvi::CmtNewThreadPool(1, &pool), 0);
    ASSERT_NE(pool, 0);
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // The index is captured by value, because the loop may have moved on by the time the worker
    // runs the function.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(cvi::CmtScheduleThreadPoolFunction(pool, [&, i] {
                      std::lock_guard<std::mutex> lock(m);
                      order.push_back(i);
                      threads.push_back(std::this_thread::get_id());
                      return 0;
                  }),
                  0);
    // The priority is taken and does nothing; other attributes are refused.
    EXPECT_EQ(cvi::CmtSetThreadPoolAttribute(pool, cvi::kPoolAttrThreadPriority, 0), 0);
    EXPECT_LT(cvi::CmtSetThreadPoolAttribute(pool, 99, 0), 0);
    // The discard drains the queue, so both vectors are complete and can be read below without the
    // lock.
    ASSERT_EQ(cvi::CmtDiscardThreadPool(pool), 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& t : threads) {
        EXPECT_EQ(t, threads[0]);
        EXPECT_NE(t, std::this_thread::get_id());
    }
    // Gone: nothing more is accepted.
    EXPECT_LT(cvi::CmtScheduleThreadPoolFunction(pool, [] { return 0; }), 0);
    EXPECT_LT(cvi::CmtDiscardThreadPool(pool), 0);
    EXPECT_FALSE(cvi::CmtThreadPoolBusy(pool));
}

TEST(ThreadPool, DiscardWaitsForTheRunningFunction)
{
    int pool = 0;
    ASSERT_EQ(cvi::CmtNewThreadPool(1, &pool), 0);
    std::atomic<bool> started{false}, release{false}, finished{false};
    cvi::CmtScheduleThreadPoolFunction(pool, [&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
        return 0;
    });
    // Waits until the function is really running; asked earlier, the busy query could find it
    // still in the queue.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(cvi::CmtThreadPoolBusy(pool));
    // The discard blocks this thread, so another one has to release the function. The 50 ms give a
    // discard that does not wait enough time to return first and leave finished false.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    EXPECT_EQ(cvi::CmtDiscardThreadPool(pool), 0);
    EXPECT_TRUE(finished) << "the discard returned before the function";
    releaser.join();
}

TEST(ThreadPool, RefusesWhatItCannotDo)
{
    // Starts at 7 to show that a refused creation sets the handle to 0.
    int pool = 7;
    EXPECT_LT(cvi::CmtNewThreadPool(2, &pool), 0);
    EXPECT_EQ(pool, 0);
    EXPECT_LT(cvi::CmtNewThreadPool(1, nullptr), 0);
    // A pool's own function cannot discard it (it would wait for itself).
    ASSERT_EQ(cvi::CmtNewThreadPool(1, &pool), 0);
    // Starts at 1, so the last check fails if the function did not run at all.
    std::atomic<int> fromInside{1};
    cvi::CmtScheduleThreadPoolFunction(pool, [&] {
        fromInside = cvi::CmtDiscardThreadPool(pool);
        return 0;
    });
    EXPECT_EQ(cvi::CmtDiscardThreadPool(pool), 0);
    EXPECT_LT(fromInside, 0);
}

} // namespace
