#include "parallel_pass.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

std::atomic<int> ParallelPass::threads{0};
std::atomic<int> ParallelPass::watchIntervalMs{5};

int ParallelPass::WorkerCount()
{
    const int wanted = threads.load();
    if (wanted > 0)
        return wanted;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool ParallelPass::Run(size_t n, const std::function<void(size_t)>& task, const std::function<bool(size_t)>& watch)
{
    const size_t workers = std::min<size_t>(static_cast<size_t>(WorkerCount()), n);
    if (workers <= 1) {
        for (size_t i = 0; i < n; ++i) {
            task(i);
            if (watch && !watch(i + 1))
                return i + 1 == n;
        }
        return true;
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    size_t done = 0;
    size_t ended = 0; // workers that have left their loop
    auto work = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                break;
            const size_t i = next.fetch_add(1);
            if (i >= n)
                break;
            task(i);
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        ++ended;
        changed.notify_one();
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back(work);

    const auto interval = std::chrono::milliseconds(std::max(1, watchIntervalMs.load()));
    bool stopped = false;
    std::unique_lock<std::mutex> lock(mutex);
    size_t seen = 0;
    while (ended < workers) {
        changed.wait_for(lock, interval, [&] { return ended == workers || done != seen; });
        seen = done;
        if (watch && !stopped) {
            lock.unlock();
            const bool goOn = watch(seen);
            lock.lock();
            if (!goOn) {
                stopped = true;
                stop = true;
            }
        }
    }
    const bool all = done == n;
    lock.unlock();
    for (std::thread& t : pool)
        t.join();
    return all;
}

} // namespace velmora
