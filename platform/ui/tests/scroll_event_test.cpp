// The auto-scroll event and its worker: steps only while a direction is set,
// stops when the event is reset, and ends when its owner goes, even while set.
#include <gtest/gtest.h>

#include "platform/scroll_event.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace plat;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(CScrollEvent, StartsClearWithItsDefaults)
{
    CScrollEvent e;
    EXPECT_EQ(e.m_nDirection.load(), CScrollEvent::kNone);
    EXPECT_EQ(e.m_nPosition.load(), -100);
    EXPECT_EQ(e.m_nItem.load(), -1);
    EXPECT_FALSE(e.IsSet());
    e.Set();
    EXPECT_TRUE(e.IsSet());
    e.Reset();
    EXPECT_FALSE(e.IsSet());
}

TEST(CScrollWorker, StepsWhileSetWithADirectionAndEndsWithItsOwner)
{
    std::atomic<int> stepMs{1};
    CScrollEvent e;
    std::mutex m;
    std::vector<int> steps;
    auto worker = std::make_unique<CScrollWorker>(e, stepMs, [&](int d) {
        std::lock_guard<std::mutex> lock(m);
        steps.push_back(d);
    });
    auto count = [&] {
        std::lock_guard<std::mutex> lock(m);
        return steps.size();
    };

    // Set without a direction: the worker wakes but sends nothing.
    e.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count(), 0u);

    e.m_nDirection = CScrollEvent::kForward;
    ASSERT_TRUE(WaitFor([&] { return count() >= 3; }));
    e.m_nDirection = CScrollEvent::kBackward;
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return !steps.empty() && steps.back() == CScrollEvent::kBackward;
    }));

    // Reset: the steps stop; only the pass ending as the count is read and one already under way
    // may still send a step, however late a loaded machine lets them run (at a 1 ms pace a
    // worker that went on would send dozens).
    const size_t atReset = count();
    e.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(count(), atReset + 2);

    // Going while set and scrolling, with a long pace: the worker ends at once.
    stepMs = 60000;
    e.Set();
    const auto t0 = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_TRUE(e.IsStopRequested());
    EXPECT_FALSE(e.Wait()) << "a stopped event never blocks again";
}
