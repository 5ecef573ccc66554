// Worker-to-UI calls under a QCoreApplication: queued, blocking, the UI thread
// waiting for a blocked worker, and cancellation at shutdown.
#include "platform/ui_call.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// globals that outlast the application of each test.
int g_argc = 1;
char g_arg0[] = "ui_call_test";
char* g_argv[] = {g_arg0, nullptr};

constexpr int kLongMs = 10000;  // a bound that only a hang reaches

// Every test gets a fresh application, built on the thread that runs the test, which makes that
// thread the UI thread. TearDown destroys it before the next SetUp, since only one
// QCoreApplication may exist at a time.
class UiCallTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<QCoreApplication>(g_argc, g_argv); }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QCoreApplication> app;
};

// Waits a little for the worker to reach its blocking call.
void Settle()
{
    // A fixed pause, not a handshake: a worker about to block inside a call has no way to signal
    // that it has done so.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(UiCallTest, QueuedCallsRunLaterOnTheUiThreadInOrder)
{
    const auto ui = std::this_thread::get_id();
    std::vector<int> order;  // touched only on the UI thread
    std::atomic<bool> wrongThread{false};
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        EXPECT_FALSE(plat::UiCall::IsUiThread());
        for (int i = 0; i < 3; ++i) {
            // i is captured by value because the loop has moved on by the time the queued call
            // runs; the other captures refer to locals of the test body, which outlive the wait.
            plat::UiCall::Post([&, i] {
                if (std::this_thread::get_id() != ui)
                    wrongThread = true;
                order.push_back(i);
            });
        }
        posted = true;
    });
    // The condition and the queued calls run on this same thread, so order needs no lock.
    ASSERT_TRUE(plat::WaitPumping([&] { return order.size() == 3; }, kLongMs));
    worker.join();
    // Checked only after the join: the third call can run, and end the wait, before the worker
    // gets to setting posted.
    EXPECT_TRUE(posted);
    EXPECT_FALSE(wrongThread);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(UiCallTest, BlockingCallGivesTheUiThreadsResultWhileTheUiWaitsPumping)
{
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> finished{false};
    int result = 0;
    bool ranOnUi = false;
    std::thread worker([&] {
        // The -1 is what SendFor gives when the call does not run, so a result of 42 shows that
        // the lambda ran and its value crossed back to the worker.
        result = plat::UiCall::SendFor<int>([&] {
            ranOnUi = std::this_thread::get_id() == ui;
            return 42;
        }, -1);
        // Set last, so that the wait ends only once the result has been stored.
        finished = true;
    });
    // The UI thread waits for the worker the way stop and close do.
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, kLongMs));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(ranOnUi);
}

TEST_F(UiCallTest, BlockingCallHandsAnExceptionBackToTheWorker)
{
    std::atomic<bool> finished{false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The lambda throws on the UI thread, yet the catch below is in the worker: Send has
            // to carry the exception across with its type kept, or the handler for runtime_error
            // would not match.
            plat::UiCall::Send([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        finished = true;
    });
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, kLongMs));
    worker.join();
    EXPECT_EQ(caught, "boom");
}

TEST_F(UiCallTest, OnTheUiThreadCallsRunAtOnce)
{
    EXPECT_TRUE(plat::UiCall::IsUiThread());
    int ran = 0;
    // Nothing pumps here. If Send queued the call and waited, the UI thread would be waiting for
    // itself.
    EXPECT_TRUE(plat::UiCall::Send([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(plat::UiCall::SendFor<int>([] { return 7; }, -1), 7);
}

TEST_F(UiCallTest, CancelAtShutdownReleasesABlockedWorkerAndRefusesLaterCalls)
{
    std::atomic<bool> finished{false};
    std::atomic<bool> ran{false};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        // Two separate signs of a cancelled call: ran stays false, and the answer is the fallback
        // -1 instead of the lambda's 1.
        answer = plat::UiCall::SendFor<int>([&] { ran = true; return 1; }, -1);
        finished = true;
    });
    Settle();  // the UI thread does not pump: the worker stays blocked
    EXPECT_FALSE(finished);
    plat::UiCall::CancelPending();
    // Only waiting (no pumping) is needed now.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(finished);
    worker.join();
    EXPECT_EQ(answer, -1);

    // The queued call is dropped, not run later; new calls are refused at once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    bool later = false;
    // Joined without pumping, so a Send that queued its call and waited would hang here; the
    // refusal has to come from Send itself.
    std::thread refused([&] { later = plat::UiCall::Send([] {}); });
    refused.join();
    EXPECT_FALSE(later);
    bool posted = false;
    // A Post from the UI thread is refused too; processEvents gives it the chance to run if it had
    // been queued after all.
    plat::UiCall::Post([&] { posted = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(posted);
}

TEST_F(UiCallTest, ANewApplicationTakesCallsAgainAfterTheLastOneWasCancelled)
{
    plat::UiCall::CancelPending();
    // The old application must be gone before the new one is built, hence the reset ahead of the
    // assignment, which would otherwise construct the second while the first still exists.
    app.reset();
    app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    std::atomic<bool> finished{false};
    bool sent = false;
    std::thread worker([&] {
        sent = plat::UiCall::Send([] {});
        finished = true;
    });
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, kLongMs));
    worker.join();
    EXPECT_TRUE(sent);
}

TEST_F(UiCallTest, ApplicationGoingAwayReleasesABlockedWorker)
{
    std::atomic<bool> finished{false};
    // Starts as true so that the false checked at the end can only have come from Send.
    bool sent = true;
    std::thread worker([&] {
        sent = plat::UiCall::Send([] {});
        finished = true;
    });
    Settle();
    // No CancelPending comes first: destroying the application must release the worker by itself,
    // or the join below would never return.
    app.reset();
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(sent);
}

TEST_F(UiCallTest, ReceiverDestroyedWhileAWorkerWaitsCancelsItsCall)
{
    auto receiver = std::make_unique<plat::UiCallReceiver>();
    // The worker uses a plain pointer because the UI thread resets the unique_ptr while the worker
    // is still inside its call.
    plat::UiCallReceiver* raw = receiver.get();
    std::atomic<bool> finished{false};
    std::atomic<bool> ran{false};
    int answer = 0;
    std::thread worker([&] {
        answer = raw->SendFor<int>([&] { ran = true; return 1; }, -1);
        finished = true;
    });
    Settle();
    EXPECT_FALSE(finished);
    receiver.reset();  // the window that received the calls closes
    worker.join();
    EXPECT_EQ(answer, -1);
    // Gives a call left in the queue the chance to run, so that ran shows it was really dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST_F(UiCallTest, ReceiverOwnCallsWorkUntilItIsCancelled)
{
    plat::UiCallReceiver receiver;
    std::atomic<bool> finished{false};
    int answer = 0;
    std::thread worker([&] {
        answer = receiver.SendFor<int>([] { return 5; }, -1);
        finished = true;
    });
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, kLongMs));
    worker.join();
    EXPECT_EQ(answer, 5);

    int posted = 0;
    // Unlike Send, Post on the UI thread queues the call; had it run at once, posted would already
    // be 1.
    receiver.Post([&] { ++posted; });
    receiver.Cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 0);  // queued before the cancel, dropped after it
    EXPECT_FALSE(receiver.Send([] {}));
}

TEST_F(UiCallTest, WaitPumpingTimesOutAndStillWorksAfterQuit)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(plat::WaitPumping([] { return false; }, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    // A quit asked for before the wait must not end the wait early.
    QCoreApplication::exit(0);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        plat::UiCall::Send([] {});
        finished = true;
    });
    EXPECT_TRUE(plat::WaitPumping([&] { return finished.load(); }, kLongMs));
    worker.join();
}

TEST_F(UiCallTest, WaitPumpingOffTheUiThreadPolls)
{
    std::atomic<bool> flag{false};
    std::atomic<bool> result{false};
    // Here the waiting thread is not the UI thread, and the UI thread only sleeps and joins, so
    // the waiter has to notice the flag without any events being pumped.
    std::thread waiter([&] { result = plat::WaitPumping([&] { return flag.load(); }, kLongMs); });
    Settle();
    flag = true;
    waiter.join();
    EXPECT_TRUE(result);
}

TEST(UiCallNoApplication, CallsRunDirectlyOnTheCallingThread)
{
    // This test uses no fixture, so no application exists and there is no UI thread to hand calls
    // to.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    std::thread::id ranOn;
    std::thread worker([&] {
        EXPECT_TRUE(plat::UiCall::Send([&] { ranOn = std::this_thread::get_id(); }));
        const auto self = std::this_thread::get_id();
        // A default thread id stands for no thread, so the two match only if the lambda ran, and
        // ran on this worker.
        EXPECT_EQ(ranOn, self);
        int posted = 0;
        plat::UiCall::Post([&] { ++posted; });
        EXPECT_EQ(posted, 1);
    });
    worker.join();
}

}  // namespace
