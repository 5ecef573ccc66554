// The gate of a decoder library: a modal call keeps it for its thread, whose nested calls go
// through, while another thread waits without any lock held until the modal call returns.
#include "bus_module_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(BusModuleGate, AModalCallLetsItsOwnThreadThroughAndHoldsOtherThreadsUntilItReturns)
{
    CBusModuleGate gate;
    std::atomic<bool> otherIn{false};
    std::atomic<bool> modalDone{false};
    std::thread other;
    gate.CallModal([&] {
        EXPECT_TRUE(gate.IsInModalCall());
        EXPECT_TRUE(gate.IsOwnedByThisThread());
        // A worker asks while the modal window is open.
        other = std::thread([&] {
            std::lock_guard<CBusModuleGate> lock(gate);
            otherIn = true;
            EXPECT_TRUE(modalDone.load());
        });
        // The nested loop's timer on the same thread goes through, twice over.
        for (int i = 0; i < 2; ++i) {
            std::lock_guard<CBusModuleGate> lock(gate);
            EXPECT_TRUE(gate.try_lock());
            gate.unlock();
        }
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(otherIn.load());
        modalDone = true;
    });
    other.join();
    EXPECT_TRUE(otherIn.load());
    EXPECT_FALSE(gate.IsInModalCall());
    EXPECT_FALSE(gate.IsOwnedByThisThread());
}

TEST(BusModuleGate, CallsOfTwoThreadsNeverOverlapAndAForeignUnlockChangesNothing)
{
    CBusModuleGate gate;
    int inside = 0, most = 0, total = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            std::lock_guard<CBusModuleGate> lock(gate);
            most = std::max(most, ++inside);
            ++total;
            --inside;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 4000);

    gate.lock();
    std::thread([&] {
        gate.unlock();  // not the owner: ignored
        EXPECT_FALSE(gate.try_lock());
    }).join();
    EXPECT_TRUE(gate.IsOwnedByThisThread());
    gate.unlock();
    std::thread([&] {
        EXPECT_TRUE(gate.try_lock());
        gate.unlock();
    }).join();
}

}  // namespace
