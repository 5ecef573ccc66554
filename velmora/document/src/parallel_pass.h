// Independent tasks spread over worker threads while the calling thread keeps
// reporting progress and watching for a stop.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>

namespace velmora {

struct ParallelPass {
    // Worker threads of a pass; 0 takes the cores this process may run on.
    static std::atomic<int> threads;
    // How often the calling thread looks at the pass while the workers run.
    static std::atomic<int> watchIntervalMs;

    // The worker count a pass uses (at least 1).
    static int WorkerCount();

    // Runs task(i) for every i in [0, n). The calling thread calls watch(done) as tasks finish
    // (at least every watchIntervalMs); when watch returns false no further task starts and Run
    // returns false once the running ones have ended. With one worker the tasks run in order on
    // the calling thread. True when every task ran.
    static bool Run(size_t n, const std::function<void(size_t)>& task,
                    const std::function<bool(size_t done)>& watch = {});
};

} // namespace velmora
