/*
 * Keeps a first-in, first-out queue of functions that any thread may post and that run on the
 * thread calling ProcessDeferredCalls.
 */
#include "platform/cvi_deferred.h"

#include <deque>
#include <mutex>
#include <utility>

namespace cvi {

namespace {

std::mutex g_mutex;
std::deque<std::function<void()>> g_calls;

} // namespace

int PostDeferredCall(std::function<void()> fn)
{
    if (!fn)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(std::move(fn));
    return 0;
}

int ProcessDeferredCalls()
{
    // Calls posted by a running call are run and counted in this same pass.
    int ran = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_calls.empty())
                return ran;
            fn = std::move(g_calls.front());
            g_calls.pop_front();
        }
        fn();  // without the lock: it may post again
        ++ran;
    }
}

} // namespace cvi
