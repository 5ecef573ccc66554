// The two display events of a run: index 0 the waveform display, index 1 the
// listing display. Views set them when they have drawn the new data; the
// capture thread waits for both before its next pass.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora {

class CDisplayEvents {
public:
    static constexpr int kCount = 2;
    static constexpr int kWaveDisplay = 0;
    static constexpr int kListDisplay = 1;

    // Both events start signalled, or both reset.
    explicit CDisplayEvents(bool signalled = true);
    // Signals event i (ignored outside 0..1).
    void Set(int i);
    // Resets event i (ignored outside 0..1).
    void Reset(int i);
    // Whether event i is signalled.
    bool IsSet(int i) const;
    // Waits until both are signalled, then resets both; false on time-out.
    bool WaitAll(std::chrono::milliseconds timeout);
    // Waits without limit until both are signalled, then resets both.
    void WaitAll();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::array<bool, kCount> m_set{};
};

} // namespace velmora
