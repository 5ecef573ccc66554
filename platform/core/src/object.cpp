/*
 * Maps class names to their runtime-class descriptors in one process-wide table. Registration and
 * lookup take the same mutex, so they may run on different threads.
 */
#include "platform/object.h"

#include <mutex>
#include <unordered_map>

namespace plat {

namespace {
struct Registry {
    std::mutex mutex;
    // Holds the caller's pointers and never deletes them, so a descriptor must outlive the lookups
    // that return it.
    std::unordered_map<std::string, const CRuntimeClass*> byName;
};
Registry& registry()
{
    static Registry r; // built on first use: safe during static initialisation
    return r;
}
} // namespace

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    if (!cls || !cls->m_lpszClassName)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byName.emplace(cls->m_lpszClassName, cls); // the first registration wins
}

} // namespace plat
