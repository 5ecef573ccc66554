// The process-wide document host.
#include "doc_host.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<IDocumentHost*> g_host{nullptr};
}

IDocumentHost* GetDocumentHost()
{
    return g_host.load();
}

IDocumentHost* SetDocumentHost(IDocumentHost* host)
{
    return g_host.exchange(host);
}

const CDeviceIdentity& CurrentIdentity()
{
    static const CDeviceIdentity none;
    IDocumentHost* host = g_host.load();
    return host ? host->GetIdentity() : none;
}

} // namespace velmora
