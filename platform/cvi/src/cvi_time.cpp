#include "platform/cvi_time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace cvi {
namespace {

class SystemClock : public IClock {
public:
    void Delay(double seconds) override
    {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    double Now() override
    {
        // Time counts from the first call, which therefore returns about zero.
        static const auto start = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

SystemClock systemClock;
std::atomic<IClock*> current{&systemClock};

} // namespace

void Delay(double seconds) { current.load()->Delay(seconds); }
double Timer() { return current.load()->Now(); }
// Null brings back the system clock; another clock must outlive its use here, as only the pointer
// is kept.
void SetClock(IClock* clock) { current.store(clock ? clock : &systemClock); }

void FakeClock::Delay(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (seconds > 0)
            now_ += seconds;
        ++delays_[seconds];
        ++count_;
    }
    if (seconds > 0 && std::this_thread::get_id() != owner_)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, kOtherThreadPace)));
    else
        std::this_thread::yield();
}

double FakeClock::Now()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void FakeClock::Advance(double seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += seconds;
}

std::size_t FakeClock::DelaysOf(double seconds) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = delays_.find(seconds);
    return it == delays_.end() ? 0 : it->second;
}

std::size_t FakeClock::DelayCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

} // namespace cvi
