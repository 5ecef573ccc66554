// Calls from a worker thread to the UI thread: queued (run later) or
// blocking (run and wait), with cancellation when the receiver goes away.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace plat {

// Poll interval of WaitPumping, in milliseconds.
inline constexpr int kWaitPumpingIntervalMs = 5;

namespace detail {
struct UiCallState;
}

// A receiver of calls on the UI thread. Destroying it (or Cancel) makes every waiting
// blocking call return "cancelled" and drops calls not yet run; later calls are refused.
// It may be destroyed while a worker waits in Send. Without a QCoreApplication, and on the
// UI thread itself, calls run at once.
class UiCallReceiver {
public:
    // Create it on the UI thread (else it is moved there).
    UiCallReceiver();
    ~UiCallReceiver();
    UiCallReceiver(const UiCallReceiver&) = delete;
    UiCallReceiver& operator=(const UiCallReceiver&) = delete;

    // Runs fn on the UI thread later; dropped once cancelled.
    void Post(std::function<void()> fn);
    // Runs fn on the UI thread and waits; false when cancelled before it ran.
    bool Send(std::function<void()> fn);
    // Runs fn on the UI thread and gives its result; cancelledValue when cancelled.
    template <class R, class F>
    R SendFor(F&& fn, R cancelledValue)
    {
        std::optional<R> result;
        if (!Send([&] { result.emplace(fn()); }) || !result)
            return cancelledValue;
        return std::move(*result);
    }
    // Cancels waiting calls and refuses later ones.
    void Cancel();
    // True once cancelled.
    bool IsCancelled() const;

private:
    std::shared_ptr<detail::UiCallState> m_state;
};

// The process-wide receiver, bound to the current QCoreApplication (cancelled when it goes away).
class UiCall {
public:
    // True on the QCoreApplication's thread, or everywhere when there is none.
    static bool IsUiThread();
    // Runs fn on the UI thread later.
    static void Post(std::function<void()> fn);
    // Runs fn on the UI thread and waits; false when cancelled.
    static bool Send(std::function<void()> fn);
    // Runs fn on the UI thread and gives its result; cancelledValue when cancelled.
    template <class R, class F>
    static R SendFor(F&& fn, R cancelledValue)
    {
        std::optional<R> result;
        if (!Send([&] { result.emplace(fn()); }) || !result)
            return cancelledValue;
        return std::move(*result);
    }
    // At shutdown: waiting blocking calls return cancelled, later calls are refused
    // until the next QCoreApplication.
    static void CancelPending();
};

// Waits until done() gives true while the UI thread keeps handling its events (so a worker
// blocked in a UI call can finish); off the UI thread it polls. timeoutMs < 0 waits without
// limit. Gives done()'s last answer.
bool WaitPumping(const std::function<bool()>& done, int timeoutMs = -1);

}  // namespace plat
