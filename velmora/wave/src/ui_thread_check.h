// The waveform window's widgets are touched only on the UI thread. Every
// place that changes a widget checks it; a test installs a hook that is told
// about a widget touched from another thread.
#pragma once
#include "platform/ui_call.h"

#include <functional>

namespace velmora {

// Told where a widget was touched off the UI thread; null removes the hook.
using UiThreadViolationHook = std::function<void(const char* where)>;
void SetUiThreadViolationHook(UiThreadViolationHook hook);
// Reports `where` to the hook when the caller is not on the UI thread.
void CheckUiThread(const char* where);
// Off the UI thread: queues fn to the receiver and gives true (the caller returns). On it: false.
bool PostUnlessUiThread(plat::UiCallReceiver& calls, std::function<void()> fn);

}  // namespace velmora
