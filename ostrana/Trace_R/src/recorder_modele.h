// The display model's lock around the recorder window's markers and read-outs. The refresh
// task calls them holding TraceModelMutex(); the user-interface thread calls them from
// callbacks and menus that do not hold it, and takes it here (after DialCom, when its caller
// holds that, as the task does). A call made inside another one runs as it stands.
#pragma once
#include "ostrana/trace_state.h"
#include "platform/ui_call.h"

#include <QCoreApplication>

#include <mutex>

namespace ostrana::detail {

template <class F>
void AvecModeleR(F fn)
{
    static thread_local int depth = 0;
    if (depth > 0) {
        fn();
        return;
    }
    std::unique_lock<std::mutex> lock(TraceModelMutex(), std::try_to_lock);
    // Held by someone else: on the user-interface thread that is the refresh task, which
    // lets it go; elsewhere it is this thread's own caller (the task, or a test in its place).
    if (!lock.owns_lock() && QCoreApplication::instance() && plat::UiCall::IsUiThread())
        lock.lock();
    ++depth;
    fn();
    --depth;
}

} // namespace ostrana::detail
