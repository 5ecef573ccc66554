// The auto-scroll event: a view being dragged at its edge sets a direction
// and signals the event; a worker thread of the view then scrolls it at a
// fixed pace until the view resets the event. The worker ends when its owner
// asks it to stop, before the event goes.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

// Paces of the auto-scroll in milliseconds; tests may shorten them. The waveform
// view's worker steps at waveStepMs; the listing views scroll at listStepMs on
// their own thread (a timer of the view), read when the view is made.
struct ScrollEventTimings {
    static inline std::atomic<int> waveStepMs{10};  // waveform view
    static inline std::atomic<int> listStepMs{50};  // listing views
};

class CScrollEvent {
public:
    enum Direction { kNone = 0, kBackward = 1, kForward = 2 };

    CScrollEvent() = default;
    virtual ~CScrollEvent() = default;
    CScrollEvent(const CScrollEvent&) = delete;
    CScrollEvent& operator=(const CScrollEvent&) = delete;

    // Written by the owner (UI thread), read by the worker after each wake-up.
    std::atomic<void*> m_pOwner{nullptr};
    std::atomic<int> m_nDirection{kNone};
    std::atomic<int> m_nPosition{-100};
    std::atomic<int> m_nItem{-1};

    // The manual-reset event: stays set until Reset.
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or a stop is asked for; false once stopping.
    bool Wait();
    // Sleeps up to ms unless a stop is asked for first; false once stopping.
    bool Pause(int ms);
    // Wakes the worker for good: Wait and Pause give false from now on.
    void RequestStop();
    bool IsStopRequested() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet = false;
    bool m_bStop = false;
};

// The worker of one owner: forever waits on the event, pauses one step, and while the
// direction is backward or forward hands it to step. Destroying it stops and joins the thread.
class CScrollWorker {
public:
    using Step = std::function<void(int direction)>;
    CScrollWorker(CScrollEvent& event, const std::atomic<int>& stepMs, Step step);
    ~CScrollWorker();
    CScrollWorker(const CScrollWorker&) = delete;
    CScrollWorker& operator=(const CScrollWorker&) = delete;
    // Asks the thread to end and waits for it (the step must not wait on the caller then).
    void Stop();
    // Passes of the loop that handed a direction to step.
    int GetStepCount() const { return m_nSteps.load(); }

private:
    void Run();

    CScrollEvent& m_event;
    const std::atomic<int>& m_stepMs;
    Step m_step;
    std::atomic<int> m_nSteps{0};
    std::thread m_thread;
};

}  // namespace plat
