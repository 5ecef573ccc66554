/*
 * Runs functions in the background, one thread per pool, in the order they were scheduled. Callers
 * hold an integer handle; Find turns it into a shared pointer, so a pool stays alive while a call
 * uses it even if another thread discards it. Scheduling queues a function and wakes Loop, and
 * discarding closes the pool, lets the queue run out and joins the thread.
 */
#include "platform/cvi_threadpool.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace cvi {

namespace {

// One pool: its thread and its queue, guarded by the pool's own mutex.
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<int()>> queue;
    bool running = false;  // a function is executing
    bool closing = false;
    std::thread thread;

    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Closing alone does not end the loop: with two functions still queued, both run
            // before the empty queue lets it return.
            wake.wait(lock, [&] { return closing || !queue.empty(); });
            if (queue.empty())
                return;  // closing and nothing left
            std::function<int()> fn = std::move(queue.front());
            queue.pop_front();
            running = true;
            // The lock is released during the call, so the function itself can schedule more work
            // or ask whether the pool is busy.
            lock.unlock();
            fn();
            lock.lock();
            running = false;
            wake.notify_all();
        }
    }
};

// The table of pools by handle, under its own mutex.
std::mutex g_tableMutex;
std::map<int, std::shared_ptr<Pool>> g_pools;
int g_nextHandle = 1;

std::shared_ptr<Pool> Find(int handle)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    const auto it = g_pools.find(handle);
    return it == g_pools.end() ? nullptr : it->second;
}

} // namespace

int CmtNewThreadPool(int numThreads, int* poolHandle)
{
    if (!poolHandle)
        return -1;
    *poolHandle = 0;
    if (numThreads != 1)
        return -1;
    auto pool = std::make_shared<Pool>();
    // The raw pointer stays valid because CmtDiscardThreadPool joins the thread before letting go
    // of its pool.
    pool->thread = std::thread([p = pool.get()] { p->Loop(); });
    std::lock_guard<std::mutex> lock(g_tableMutex);
    *poolHandle = g_nextHandle++;
    g_pools[*poolHandle] = std::move(pool);
    return 0;
}

int CmtScheduleThreadPoolFunction(int poolHandle, std::function<int()> fn)
{
    const auto pool = Find(poolHandle);
    if (!pool || !fn)
        return -1;
    std::lock_guard<std::mutex> lock(pool->mutex);
    // Find may have returned the pool just before a discard closed it.
    if (pool->closing)
        return -1;
    pool->queue.push_back(std::move(fn));
    pool->wake.notify_all();
    return 0;
}

int CmtSetThreadPoolAttribute(int poolHandle, int attribute, int)
{
    if (!Find(poolHandle))
        return -1;
    return attribute == kPoolAttrThreadPriority ? 0 : -1;
}

bool CmtThreadPoolBusy(int poolHandle)
{
    const auto pool = Find(poolHandle);
    if (!pool)
        return false;
    std::lock_guard<std::mutex> lock(pool->mutex);
    // The running function has already left the queue, so both are checked.
    return pool->running || !pool->queue.empty();
}

int CmtDiscardThreadPool(int poolHandle)
{
    std::shared_ptr<Pool> pool;
    {
        // Taken out of the table first, so a second discard finds nothing to join.
        std::lock_guard<std::mutex> lock(g_tableMutex);
        const auto it = g_pools.find(poolHandle);
        // A function running on the pool cannot discard it, since the thread would be joining
        // itself.
        if (it == g_pools.end() || it->second->thread.get_id() == std::this_thread::get_id())
            return -1;
        pool = std::move(it->second);
        g_pools.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->closing = true;
        pool->wake.notify_all();
    }
    pool->thread.join();  // the queue runs out first
    return 0;
}

} // namespace cvi
