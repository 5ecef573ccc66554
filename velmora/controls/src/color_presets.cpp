/*
 * Looks up a fixed 24-colour table and makes up a random colour for an index outside it, negative
 * ones included.
 */
#include "color_presets.h"

#include <cstdlib>

namespace velmora {

uint32_t PresetColor(int index)
{
    static const uint32_t kPresets[24] = {
        0xFF8000, 0x00FFFF, 0xFF0080, 0x008000, 0x808000, 0x80FF00, 0x000000, 0x00FF00,
        0x000080, 0x800080, 0xFF0000, 0x008080, 0x808080, 0xFF8080, 0x00FF80, 0xFF80FF,
        0xFFFF80, 0x0000FF, 0x8000FF, 0x80FF80, 0x0080FF, 0x8080FF, 0xFF00FF, 0xFFFFFF};
    if (index >= 0 && index < 24)
        return kPresets[index];
    const uint32_t r = static_cast<uint32_t>(std::rand()) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(std::rand()) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(std::rand()) & 0xFF;
    // Red goes in the low byte: r 0x12, g 0x34, b 0x56 give 0x563412.
    return r | (g << 8) | (b << 16);
}

}  // namespace velmora
