// The identities and fixed answers of the system's twenty decoder modules.
#include <cstring>

#include "busmodule/module_base.h"

namespace {

// Holds the constant identity rows of the decoder modules and hands out pointers into them.
// FindModuleIdentity picks a row by module name, and ModuleIdentities exposes the whole table for
// walking. BusModule relies on the row it is given: InitBusModule refuses to run if settingsSize
// differs from the codec's size, and DecodeSlot skips the decoding step if the record has fewer
// channels than requiredChannels. The rows are filled by position, so their values must follow the
// member order of BusModuleIdentity.
constexpr BusModuleIdentity kIdentities[] = {
    {"segmod", "7-SEGMENT LED MODULE V1.08.00(CN01)", "7-SEGMENT LED", "segmentv10000", 912, 47, 7, 0, false, false, 'p', true},
    {"ps2mod", "PS/2 MODULE V1.34.00(CN01)", "PS/2", "ps2v10000", 480, 246, 2, 4, false, false, 'p', false},
    {"knxmod", "KNX MODULE V1.00.00(CN01)", "KNX", "KNXv10000", 300, 51, 2, 7, false, false, 'p', false},
    {"canmod", "CAN 2.0B MODULE V1.32.01(CN01)", "CAN 2.0B", "CanBusv10000", 448, 19, 1, 5, false, false, 'p', false},
    {"i2cmod", "I2C MODULE V2.03.01(CN01)", "I2C", "iicv10000", 624, 12, 2, 0, true, true, 'p', false},
    {"lptmod", "LPT MODULE V1.01.00(CN01)", "LPT", "LPTv10000", 600, 17, 11, 0, true, false, 'p', false},
    {"profibusmod", "PROFIBUS MODULE V1.01.00(CN01)", "PROFIBUS", "PROFIBUSv10000", 456, 19, 1, 0, false, false, 'p', false},
    {"dmxmod", "DMX512 MODULE V1.31.00(CN02)", "DMX512", "DMX512", 424, 12, 1, 0, false, false, 'p', false},
    {"uartmod", "UART MODULE V2.13.03(CN01)", "UART", "uartv10000", 496, 8, 1, 0, false, false, 'p', false},
    {"modbusmod", "ModBus MODULE V1.22.00(CN01)", "ModBus", "MODv10000", 448, 19, 1, 0, false, false, 'p', false},
    {"midimod", "MIDI MODULE V1.00.00(CN01)", "MIDI", "MIDIv10000", 528, 43, 1, 0, false, false, 'p', false},
    {"HDQ", "HDQ MODULE V2.07.00(CN01)", "HDQ", "HDQv10000", 512, 8, 1, 0, true, false, 'p', false},
    {"spimod", "SPI MODULE V1.14.00(CN01)", "SPI", "spiv10000", 440, 2, 2, 0, false, false, 'n', false},
    {"Manchester", "MANCHESTER MODULE V1.05.00(CN02)", "MANCHESTER", "Manchesterv10000", 472, 13, 1, 0, false, false, 'p', false},
    {"ssimod", "ssimod MODULE V1.08.00(CN01)", "ssimod", "SSIv10000", 448, 4, 2, 0, false, false, 'p', false},
    {"microwiremod", "MICROWIRE MODULE V1.07.00(CN01)", "MICROWIRE", "Micro-wire V10000", 440, 9, 3, 0, false, false, 'n', false},
    {"linmod", "LIN2.1 MODULE V2.06.00(CN01)", "LIN2.1", "LINv10000", 480, 13, 1, 0, false, false, 'p', false},
    {"i2smod", "I2S MODULE V1.15.00(CN01)", "I2S", "iisv10000", 392, 6, 3, 0, false, false, 'a', false},
    {"onewiremod", "1-WIRE MODULE V1.11.01(CN01)", "1-WIRE", "1-Wirev10000", 432, 5, 1, 0, false, false, 'p', false},
    {"millermod", "MILLER MODULE V1.05.01(CN01)", "MILLER", "Millerv10000", 456, 16, 1, 0, false, false, 'p', false},
};

} // namespace

// The comparison is exact and case-sensitive: "HDQ" finds its row, "hdq" does not. A null or
// unknown name gives null. The result points into the static table, so the caller must not free
// it.
const BusModuleIdentity* FindModuleIdentity(const char* module)
{
    for (const BusModuleIdentity& id : kIdentities)
        if (module && std::strcmp(id.module, module) == 0)
            return &id;
    return nullptr;
}

const BusModuleIdentity* ModuleIdentities(int* count)
{
    // The count is derived from the array, so a new row is included without further changes. A
    // caller that needs only the first row may pass null.
    if (count)
        *count = static_cast<int>(sizeof kIdentities / sizeof kIdentities[0]);
    return kIdentities;
}
