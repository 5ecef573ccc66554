// Auto-reset display events with a wait for both.
#include "doc_display_events.h"

namespace velmora {

// Keeps two flags under one mutex so that a waiting thread sleeps until both are set and then
// clears them under the same lock; Set wakes the waiter, and an index out of range is ignored.
CDisplayEvents::CDisplayEvents(bool signalled)
{
    m_set.fill(signalled);
}

void CDisplayEvents::Set(int i)
{
    if (i < 0 || i >= kCount)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set[static_cast<size_t>(i)] = true;
    }
    // Notifying after the lock is released lets a woken thread take the mutex at once.
    m_cv.notify_all();
}

void CDisplayEvents::Reset(int i)
{
    if (i < 0 || i >= kCount)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set[static_cast<size_t>(i)] = false;
}

bool CDisplayEvents::IsSet(int i) const
{
    if (i < 0 || i >= kCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set[static_cast<size_t>(i)];
}

bool CDisplayEvents::WaitAll(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool ok = m_cv.wait_for(lock, timeout, [this] { return m_set[0] && m_set[1]; });
    // A time-out leaves a flag that was already set, so the next wait needs just the other.
    if (ok)
        m_set.fill(false);
    return ok;
}

void CDisplayEvents::WaitAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_set[0] && m_set[1]; });
    m_set.fill(false);
}

} // namespace velmora
