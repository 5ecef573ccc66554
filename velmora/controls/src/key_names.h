// Key codes of the keyboard map: the window system's virtual-key codes, the
// 120-row key-name table that shows them, and their Qt keys.
#pragma once
#include <Qt>
#include <cstdint>
#include <vector>

namespace velmora {

// One row of the key-name table.
struct CKeyName {
    uint16_t code;
    const char* name;
};

// The key-name table itself (code, name), in its search order.
const std::vector<CKeyName>& KeyNameTable();
// The name of a virtual-key code ("BACK", "RETURN", "A", "F1", "NUMPAD0"), nullptr when it has none.
const char* FindKeyName(uint16_t key);
inline const char* GetVirtualKeyName(uint16_t key) { return FindKeyName(key); }

// The Qt key of a virtual-key code, Qt::Key_unknown when it has none.
Qt::Key VirtualKeyToQtKey(uint16_t key);
// The virtual-key code of a Qt key (the keypad flag tells the number pad's keys apart); 0 when unknown.
uint16_t QtKeyToVirtualKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace velmora
