// The run-time's time services: Delay pauses the calling thread, Timer gives seconds from
// an arbitrary start. Both go through one clock that tests replace (FakeClock below), so
// waits and polls run without real time passing.
#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>

namespace cvi {

class IClock {
public:
    virtual ~IClock() = default;
    virtual void Delay(double seconds) = 0;
    virtual double Now() = 0;
};

// Pauses the calling thread for seconds (nothing for zero or less).
void Delay(double seconds);
// Seconds since an arbitrary start, never going back.
double Timer();

// The clock in use; nullptr puts back the system clock. The caller keeps the clock alive
// while it is installed and installs it before other threads use it.
void SetClock(IClock* clock);

class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// A clock for tests: a delay moves the time on at once (and lets other threads run) and
// is counted by its length. A delay of a thread other than the one that made the clock (a
// background task pacing its passes) also takes some real time, up to kOtherThreadPace
// seconds: a task that loops on its delays keeps a pace of that order instead of spinning
// and starving the cores.
class FakeClock : public IClock {
public:
    static constexpr double kOtherThreadPace = 0.02;

    void Delay(double seconds) override;
    double Now() override;
    void Advance(double seconds);
    // How many delays of this length were asked for.
    std::size_t DelaysOf(double seconds) const;
    std::size_t DelayCount() const;

private:
    mutable std::mutex mutex_;
    double now_ = 0;
    std::map<double, std::size_t> delays_;
    std::size_t count_ = 0;
    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace cvi
