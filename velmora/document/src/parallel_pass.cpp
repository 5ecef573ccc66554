#include "parallel_pass.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

std::atomic<int> ParallelPass::threads{0};
std::atomic<int> ParallelPass::watchIntervalMs{5};

namespace {

// One Run's tasks as the workers see them. Guarded by the pool's lock except `next` and `stop`.
struct Job {
    size_t n = 0;
    const std::function<void(size_t)>* task = nullptr;
    size_t maxWorkers = 1;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    size_t done = 0;
    size_t active = 0; // workers inside the job
};

// Worker threads kept for the life of the program, so a pass does not start threads. Several
// passes (the capture thread's decoding, the UI thread's save) may share them at once.
class Pool {
public:
    static Pool& Instance()
    {
        static Pool* pool = new Pool; // never destroyed: its threads may still wait at exit
        return *pool;
    }

    // Runs the job to its end (or its stop) and returns once no worker holds it.
    bool Run(Job& job, const std::function<bool(size_t)>& watch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_threads < job.maxWorkers) {
            std::thread(&Pool::Work, this).detach();
            ++m_threads;
        }
        m_jobs.push_back(&job);
        m_work.notify_all();
        const auto interval = std::chrono::milliseconds(std::max(1, ParallelPass::watchIntervalMs.load()));
        size_t seen = 0;
        bool queued = true;
        while (queued || job.active > 0) {
            m_changed.wait_for(lock, interval, [&] { return job.done != seen || (job.active == 0 && Claimed(job)); });
            seen = job.done;
            if (watch && !job.stop) {
                lock.unlock();
                const bool goOn = watch(seen);
                lock.lock();
                if (!goOn)
                    job.stop = true;
            }
            if (queued && Claimed(job)) {
                m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
                queued = false;
            }
        }
        return job.done == job.n;
    }

private:
    static bool Claimed(const Job& job) { return job.stop || job.next.load() >= job.n; }

    Job* Pick()
    {
        for (Job* j : m_jobs)
            if (j->active < j->maxWorkers && !Claimed(*j))
                return j;
        return nullptr;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            Job* job = nullptr;
            m_work.wait(lock, [&] { return (job = Pick()) != nullptr; });
            ++job->active;
            lock.unlock();
            for (;;) {
                if (job->stop.load(std::memory_order_relaxed))
                    break;
                const size_t i = job->next.fetch_add(1);
                if (i >= job->n)
                    break;
                (*job->task)(i);
                std::lock_guard<std::mutex> done(m_mutex);
                ++job->done;
                m_changed.notify_all();
            }
            lock.lock();
            --job->active;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work, m_changed;
    std::deque<Job*> m_jobs;
    size_t m_threads = 0;
};

} // namespace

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
    Job job;
    job.n = n;
    job.task = &task;
    job.maxWorkers = workers;
    return Pool::Instance().Run(job, watch);
}

} // namespace velmora
