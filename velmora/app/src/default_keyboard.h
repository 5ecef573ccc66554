// The program's default keyboard map (36 accelerators).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CAcceleratorManager;

// Menus whose item texts name the commands.
inline constexpr int kDocumentMenuId = 129;
inline constexpr int kWaveContextMenuId = 147;

// One accelerator of the default map. menuItem 0: the name is fixed; otherwise
// the name is the text of that item of menu menuId (English text given here).
struct CDefaultAccel {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
    const char* name;
    int menuId;
    uint16_t menuItem;
    bool locked;
};

// The default map in registration order.
const std::vector<CDefaultAccel>& DefaultKeyboardMap();

// Gives the text of a menu item (cut before its tab), empty when the menu has none.
using MenuTextLookup = std::function<std::string(int menuId, uint16_t item)>;

// Registers the default map with SetAccel, menu names through the lookup when it knows them.
void InstallDefaultKeyboardMap(CAcceleratorManager& manager, const MenuTextLookup& menuText = MenuTextLookup());

}  // namespace velmora
