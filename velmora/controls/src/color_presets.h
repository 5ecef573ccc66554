// The colour button's preset colours, which new bars take in turn.
#pragma once
#include <cstdint>

namespace velmora {

// Preset i (COLORREF 0x00BBGGRR) for 0..23; a random colour above 23.
uint32_t PresetColor(int index);

}  // namespace velmora
