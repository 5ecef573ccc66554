/*
 * Runs a step repeatedly on a worker thread while an event is set. Wait holds the worker until the
 * event is set, and Pause spaces out the steps; a stop request wakes both and ends the loop. Reset
 * holds back further steps without ending the thread.
 */
#include "platform/scroll_event.h"

#include <chrono>

namespace plat {

void CScrollEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSet = true;
    }
    m_cv.notify_all();
}

void CScrollEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSet = false;
}

bool CScrollEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bSet;
}

bool CScrollEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bSet || m_bStop; });
    // A stop wins even if the event is also set.
    return !m_bStop;
}

bool CScrollEvent::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop; });
    return !m_bStop;
}

void CScrollEvent::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
}

bool CScrollEvent::IsStopRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStop;
}

// The thread starts during construction, so the members that Run uses must be declared before
// m_thread.
CScrollWorker::CScrollWorker(CScrollEvent& event, const std::atomic<int>& stepMs, Step step)
    : m_event(event), m_stepMs(stepMs), m_step(std::move(step)), m_thread([this] { Run(); })
{
}

CScrollWorker::~CScrollWorker()
{
    Stop();
}

void CScrollWorker::Stop()
{
    m_event.RequestStop();
    if (m_thread.joinable())
        m_thread.join();
}

void CScrollWorker::Run()
{
    while (m_event.Wait() && m_event.Pause(m_stepMs.load())) {
        // Read after the pause, so a change of direction during it applies to this step.
        const int direction = m_event.m_nDirection.load();
        if (direction == CScrollEvent::kBackward || direction == CScrollEvent::kForward) {
            ++m_nSteps;
            if (m_step)
                m_step(direction);
        }
    }
}

}  // namespace plat
