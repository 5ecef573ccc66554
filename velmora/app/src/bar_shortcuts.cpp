/*
 * Edits the shortcut tables on a working copy and assigns it back only on success, so a refused
 * change leaves the manager as it was. CAppBarShortcuts adds the application's side: it narrows
 * command ids to the 16 bits the manager uses and renews the window table.
 */
#include "bar_shortcuts.h"

#include "accelerator_manager.h"
#include "app_services.h"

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

bool CAppBarShortcuts::LookupName(const std::string& name, int& position)
{
    const bool known = m_names.LookupBarShortcutName(name);
    // A name just appended is the last in the list: if it is the fourth, its position is 3.
    position = known ? m_names.GetFoundIndex() : static_cast<int>(m_names.GetNames().size()) - 1;
    return known;
}

void CAppBarShortcuts::Add(uint32_t commandId, const std::string& barName)
{
    AddBarShortcut(m_manager, static_cast<uint16_t>(commandId), barName);
    m_manager.UpdateWndTable();
}

bool CAppBarShortcuts::Has(uint32_t commandId) const
{
    return m_manager.FindCommand(static_cast<uint16_t>(commandId)) != nullptr;
}

void CAppBarShortcuts::Remove(uint32_t commandId)
{
    if (DeleteBarShortcut(m_manager, static_cast<uint16_t>(commandId)))
        m_manager.UpdateWndTable();
}

} // namespace velmora
