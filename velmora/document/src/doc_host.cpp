// The process-wide document host.
#include "doc_host.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace velmora {

namespace {
// Not owned: nothing here deletes a host, including one that is being replaced.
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

bool LookupLocalBarShortcutName(const std::string& name, int& position)
{
    static std::mutex mutex;
    static std::vector<std::string> names;
    // Search and append share one lock, so two threads cannot both add the same new name.
    const std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            position = static_cast<int>(i);
            return true;
        }
    position = static_cast<int>(names.size());
    names.push_back(name);
    return false;
}

const CDeviceIdentity& CurrentIdentity()
{
    static const CDeviceIdentity none;
    // One load serves both the null test and the call, so a concurrent swap cannot slip a null in
    // between.
    IDocumentHost* host = g_host.load();
    return host ? host->GetIdentity() : none;
}

} // namespace velmora
