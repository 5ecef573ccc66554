/*
 * A process-wide flag, 0 when free and 1 when taken, that callers poll for and give back by
 * storing 0; the acquire exchange pairs with that release store.
 */
#include "ostrana/dialcom.h"

#include "platform/cvi_time.h"

namespace ostrana {

std::atomic<int> DialCom{0};

bool TryTakeDialCom()
{
    int expected = 0;
    return DialCom.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void TakeDialCom(double poll)
{
    while (!TryTakeDialCom())
        cvi::Delay(poll);
}

bool TakeDialComForRefresh(const std::atomic<int>& taskRunning, double poll)
{
    for (;;) {
        // Looked at before each attempt, so a stopped task leaves even a free flag alone.
        if (!taskRunning.load())
            return false;
        if (TryTakeDialCom())
            return true;
        cvi::Delay(poll);
    }
}

void ReleaseDialCom() { DialCom.store(0, std::memory_order_release); }

} // namespace ostrana
