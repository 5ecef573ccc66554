#include "bar_shortcuts.h"

#include "accelerator_manager.h"

namespace velmora {

namespace {
constexpr uint8_t kBarVirtFlags = 1;
constexpr uint16_t kNoKey = 0;
} // namespace

bool AddBarShortcut(CAcceleratorManager& manager, uint16_t commandId, const std::string& barName)
{
    CAcceleratorManager working;
    working = manager;
    if (!working.SetAccel(kBarVirtFlags, commandId, kNoKey, barName, false))
        return false;
    manager = working;
    return true;
}

bool DeleteBarShortcut(CAcceleratorManager& manager, uint16_t commandId)
{
    CAcceleratorManager working;
    working = manager;
    if (!working.DeleteEntry(commandId))
        return false;
    manager = working;
    return true;
}

} // namespace velmora
