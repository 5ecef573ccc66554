// Bar shortcut commands in the application's keyboard-shortcut manager: the
// shortcut of a bar loaded from a project file, and its removal with the bar.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

class CAcceleratorManager;

// Registers a bar's command (no key yet, unlocked, named after the bar) on a
// working copy that then replaces the manager's tables; false when refused.
bool AddBarShortcut(CAcceleratorManager& manager, uint16_t commandId, const std::string& barName);
// Removes a bar's command the same way; false when the manager has none.
bool DeleteBarShortcut(CAcceleratorManager& manager, uint16_t commandId);

} // namespace velmora
