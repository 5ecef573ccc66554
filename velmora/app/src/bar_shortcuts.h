// Bar shortcut commands in the application's keyboard-shortcut manager: the
// shortcut of a bar loaded from a project file, and its removal with the bar.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

class CAcceleratorManager;
class CBarNameRegistry;

// Registers a bar's command (no key yet, unlocked, named after the bar) on a
// working copy that then replaces the manager's tables; false when refused.
bool AddBarShortcut(CAcceleratorManager& manager, uint16_t commandId, const std::string& barName);
// Removes a bar's command the same way; false when the manager has none.
bool DeleteBarShortcut(CAcceleratorManager& manager, uint16_t commandId);

// What the capture documents ask of the application for their bars' shortcuts: the place of a
// name in the application's name list, and the commands in its keyboard-shortcut manager, whose
// window table is renewed after each change.
class CAppBarShortcuts {
public:
    CAppBarShortcuts(CBarNameRegistry& names, CAcceleratorManager& manager) : m_names(names), m_manager(manager) {}
    // True with the name's place when known; else the name is appended and false with its place.
    bool LookupName(const std::string& name, int& position);
    void Add(uint32_t commandId, const std::string& barName);
    bool Has(uint32_t commandId) const;
    void Remove(uint32_t commandId);

private:
    CBarNameRegistry& m_names;
    CAcceleratorManager& m_manager;
};

} // namespace velmora
