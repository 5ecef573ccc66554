// The gate of one decoder library: one owning thread, taken again by it, waited for by others.
#include "bus_module_gate.h"

// Builds a re-entrant lock from an owner and a count. Taking it waits until the count is 0 or the
// caller is the owner; the release that brings the count back to 0 clears the owner and wakes the
// waiters. ModalScope takes the gate before it counts its modal call and undoes both in reverse.
void CBusModuleGate::lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_state);
    m_free.wait(guard, [&] { return m_depth == 0 || m_owner == self; });
    m_owner = self;
    ++m_depth;
}

bool CBusModuleGate::try_lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(m_state);
    if (m_depth != 0 && m_owner != self)
        return false;
    m_owner = self;
    ++m_depth;
    return true;
}

void CBusModuleGate::unlock()
{
    {
        std::lock_guard<std::mutex> guard(m_state);
        // A call from a thread that is not the owner changes nothing.
        if (m_depth == 0 || m_owner != std::this_thread::get_id())
            return;
        if (--m_depth > 0)
            return;
        m_owner = std::thread::id();
    }
    m_free.notify_all();
}

bool CBusModuleGate::IsInModalCall() const
{
    std::lock_guard<std::mutex> guard(m_state);
    return m_modalDepth > 0;
}

bool CBusModuleGate::IsOwnedByThisThread() const
{
    std::lock_guard<std::mutex> guard(m_state);
    return m_depth > 0 && m_owner == std::this_thread::get_id();
}

CBusModuleGate::ModalScope::ModalScope(CBusModuleGate& gate) : m_gate(gate)
{
    m_gate.lock();
    std::lock_guard<std::mutex> guard(m_gate.m_state);
    ++m_gate.m_modalDepth;
}

CBusModuleGate::ModalScope::~ModalScope()
{
    {
        // This block must end before unlock, which locks m_state itself.
        std::lock_guard<std::mutex> guard(m_gate.m_state);
        --m_gate.m_modalDepth;
    }
    m_gate.unlock();
}
