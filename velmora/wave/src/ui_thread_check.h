// The waveform window's widgets are touched only on the UI thread. Every
// place that changes a widget checks it; a test installs a hook that is told
// about a widget touched from another thread.
#pragma once
#include <functional>

namespace velmora {

// Told where a widget was touched off the UI thread; null removes the hook.
using UiThreadViolationHook = std::function<void(const char* where)>;
void SetUiThreadViolationHook(UiThreadViolationHook hook);
// Reports `where` to the hook when the caller is not on the UI thread.
void CheckUiThread(const char* where);

}  // namespace velmora
