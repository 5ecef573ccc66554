/*
 * Holds the built-in shortcuts as a fixed table and feeds them to an accelerator manager row by
 * row. A row pairs flags and a key with a command, plus a name that a menu text may replace.
 * InstallDefaultKeyboardMap walks the table in order, settles the name through the optional lookup
 * and registers the result.
 */
#include "default_keyboard.h"

#include "accel_key.h"
#include "accelerator_manager.h"

namespace velmora {

namespace {
// Each modifier set includes kAccelVirtKey. The flags are part of the shortcut, so a key may
// appear twice: 65 with A is Add Bar, 65 with C is Place A Bar.
constexpr uint8_t V = kAccelVirtKey;
constexpr uint8_t C = kAccelVirtKey | kAccelControl;
constexpr uint8_t CS = kAccelVirtKey | kAccelControl | kAccelShift;
constexpr uint8_t A = kAccelVirtKey | kAccelAlt;
constexpr int M = kDocumentMenuId;
}  // namespace

const std::vector<CDefaultAccel>& DefaultKeyboardMap()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CDefaultAccel> map = {
        {C, 115, 57602, "Close", M, 57602, false},
        {C, 78, 57600, "New", M, 57600, false},
        {C, 79, 57601, "Open...", M, 57601, false},
        {C, 83, 57603, "Save", M, 57603, false},
        {CS, 69, 33030, "Export Waveform...", M, 33030, false},
        {C, 67, 33224, "Capture Window...", M, 33224, false},
        {C, 80, 57607, "Print...", M, 57607, false},
        {C, 71, 32774, "Group into Bus", M, 32774, false},
        {C, 85, 32775, "Ungroup from Bus", M, 32775, false},
        {V, 116, 32795, "Single Run", M, 32795, false},
        {V, 117, 32796, "Repetitive Run", M, 32796, false},
        {V, 118, 32797, "Stop", M, 32797, false},
        {C, 70, 32799, "Find Data Value ...", M, 32799, false},
        {V, 122, 32984, "To the Previous Edge", M, 32984, false},
        {V, 123, 32985, "To the Next Edge", M, 32985, false},
        {A, 65, 33063, "Add Bar...", M, 33063, false},
        {A, 66, 33070, "Delete Bar...", M, 33070, false},
        {V, 27, 32991, "Esc", 0, 0, false},
        {V, 120, 32801, "Zoom In", M, 32801, false},
        {V, 119, 32802, "Zoom Out", M, 32802, false},
        {C, 90, 32928, "Previous Zoom", M, 32928, false},
        {V, 33, 32883, "PageUp", 0, 0, false},
        {V, 34, 32882, "PageDown", 0, 0, false},
        {V, 32, 32992, "Space", 0, 0, false},
        {V, 38, 32884, "Up", 0, 0, false},
        {V, 40, 32885, "Down", 0, 0, false},
        {V, 36, 32880, "Home", 0, 0, false},
        {V, 35, 32881, "End", 0, 0, false},
        {V, 112, 32953, "Help", 0, 0, false},
        {V, 113, 32981, "F2", 0, 0, false},
        {V, 114, 32983, "F3", 0, 0, false},
        {V, 121, 32996, "Show all Data", M, 32996, false},
        {C, 34, 33152, "Next File", 0, 0, false},
        {C, 33, 33151, "Prior File", 0, 0, false},
        {C, 65, 32989, "Place A Bar", kWaveContextMenuId, 32806, true},
        {C, 66, 32990, "Place B Bar", kWaveContextMenuId, 32807, true},
    };
    return map;
}

void InstallDefaultKeyboardMap(CAcceleratorManager& manager, const MenuTextLookup& menuText)
{
    for (const CDefaultAccel& a : DefaultKeyboardMap()) {
        std::string name = a.name;
        // A row with menuItem 0 keeps its fixed name, and an empty lookup is not called, as that
        // would throw. The item asked for can differ from the command: Place A Bar asks menu 147
        // for item 32806 but is registered as command 32989.
        if (a.menuItem != 0 && menuText) {
            std::string fromMenu = menuText(a.menuId, a.menuItem);
            if (!fromMenu.empty())
                name = std::move(fromMenu);
        }
        // The command goes before the key here, the reverse of their order in CDefaultAccel; both
        // fields are uint16_t, so a swap is easy to miss.
        manager.SetAccel(a.flags, a.command, a.key, name, a.locked);
    }
}

}  // namespace velmora
