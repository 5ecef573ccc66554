/*
 * Lets code detect that it runs off the UI thread, either reporting this to an installed hook or
 * queueing the work through a receiver.
 */
#include "ui_thread_check.h"

#include "platform/ui_call.h"

#include <mutex>

namespace velmora {

namespace {
std::mutex& HookMutex()
{
    static std::mutex m;
    return m;
}
UiThreadViolationHook& Hook()
{
    static UiThreadViolationHook hook;
    return hook;
}
}  // namespace

void SetUiThreadViolationHook(UiThreadViolationHook hook)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

void CheckUiThread(const char* where)
{
    if (plat::UiCall::IsUiThread())
        return;
    // The mutex stays locked while the hook runs, so a hook must not call
    // SetUiThreadViolationHook.
    std::lock_guard<std::mutex> lock(HookMutex());
    if (Hook())
        Hook()(where);
}

bool PostUnlessUiThread(plat::UiCallReceiver& calls, std::function<void()> fn)
{
    // False means fn was not run and the caller carries on itself.
    if (plat::UiCall::IsUiThread())
        return false;
    calls.Post(std::move(fn));
    return true;
}

}  // namespace velmora
