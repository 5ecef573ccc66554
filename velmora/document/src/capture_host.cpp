// The process-wide capture host and the blocking main-frame call.
#include "capture_host.h"

#include "platform/ui_call.h"

namespace velmora {

namespace {
std::atomic<ICaptureHost*> g_captureHost{nullptr};
}

ICaptureHost* GetCaptureHost()
{
    return g_captureHost.load();
}

ICaptureHost* SetCaptureHost(ICaptureHost* host)
{
    return g_captureHost.exchange(host);
}

void MainFrameCall(const std::function<void(ICaptureHost&)>& fn)
{
    ICaptureHost* host = g_captureHost.load();
    if (!host)
        return;
    plat::UiCall::Send([&] { fn(*host); });
}

} // namespace velmora
