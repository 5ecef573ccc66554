// The identities and fixed answers of the system's twenty decoder modules.
#pragma once
#include <string_view>

// Holds a compile-time table of per-module names, sizes and fixed answers, and two constexpr
// lookups over it. A caller finds a row by library name, either to read its values or to check at
// compile time that a module's own sizes agree with it. The rows are constant and have static
// storage, so a pointer to one stays valid and nothing has to be initialised first.
enum class DescribeAnswer : char { ByPage = 'p', Never = 'n', Always = 'a' };

// Rows fill this aggregate by position, so member order is part of the table's format. Swapping
// two neighbours of the same type, such as settingsSize and kindCount, would still compile and
// silently give every row wrong values.
struct BusModuleIdentity {
    const char* module;                // library name ("uartmod")
    const char* description;
    const char* shortName;
    const char* internalName;
    int settingsSize;
    int kindCount;
    int requiredChannels;              // GetRequiredChannelCount
    int listButtons;                   // GetListColumnCount(1)
    bool memoryAnalysis;               // SupportsMemoryAnalysis
    bool memoryKindLists;              // SupportsMemoryKindLists
    DescribeAnswer describe;           // IsDescribeShown
    bool moduleView;                   // HasModuleView
};

// Each module name must be unique, because both lookups stop at the first match. As an example of
// the column order, the uartmod row reads as a 496-byte settings block, 8 field kinds, 1 required
// channel and 0 list buttons.
inline constexpr BusModuleIdentity kBusModuleIdentities[] = {
    {"segmod", "7-SEGMENT LED MODULE V1.08.00(CN01)", "7-SEGMENT LED", "segmentv10000", 912, 47, 7, 0, false, false, DescribeAnswer::ByPage, true},
    {"ps2mod", "PS/2 MODULE V1.34.00(CN01)", "PS/2", "ps2v10000", 480, 246, 2, 4, false, false, DescribeAnswer::ByPage, false},
    {"knxmod", "KNX MODULE V1.00.00(CN01)", "KNX", "KNXv10000", 300, 51, 2, 7, false, false, DescribeAnswer::ByPage, false},
    {"canmod", "CAN 2.0B MODULE V1.32.01(CN01)", "CAN 2.0B", "CanBusv10000", 448, 19, 1, 5, false, false, DescribeAnswer::ByPage, false},
    {"i2cmod", "I2C MODULE V2.03.01(CN01)", "I2C", "iicv10000", 624, 12, 2, 0, true, true, DescribeAnswer::ByPage, false},
    {"lptmod", "LPT MODULE V1.01.00(CN01)", "LPT", "LPTv10000", 600, 17, 11, 0, true, false, DescribeAnswer::ByPage, false},
    {"profibusmod", "PROFIBUS MODULE V1.01.00(CN01)", "PROFIBUS", "PROFIBUSv10000", 456, 19, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"dmxmod", "DMX512 MODULE V1.31.00(CN02)", "DMX512", "DMX512", 424, 12, 1, 0, false, false, DescribeAnswer::Always, false},
    {"uartmod", "UART MODULE V2.13.03(CN01)", "UART", "uartv10000", 496, 8, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"modbusmod", "ModBus MODULE V1.22.00(CN01)", "ModBus", "MODv10000", 448, 19, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"midimod", "MIDI MODULE V1.00.00(CN01)", "MIDI", "MIDIv10000", 528, 43, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"HDQ", "HDQ MODULE V2.07.00(CN01)", "HDQ", "HDQv10000", 512, 8, 1, 0, true, false, DescribeAnswer::ByPage, false},
    {"spimod", "SPI MODULE V1.14.00(CN01)", "SPI", "spiv10000", 440, 2, 2, 0, false, false, DescribeAnswer::Never, false},
    {"Manchester", "MANCHESTER MODULE V1.05.00(CN02)", "MANCHESTER", "Manchesterv10000", 472, 13, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"ssimod", "ssimod MODULE V1.08.00(CN01)", "ssimod", "SSIv10000", 448, 4, 2, 0, false, false, DescribeAnswer::ByPage, false},
    {"microwiremod", "MICROWIRE MODULE V1.07.00(CN01)", "MICROWIRE", "Micro-wire V10000", 440, 9, 3, 0, false, false, DescribeAnswer::Never, false},
    {"linmod", "LIN2.1 MODULE V2.06.00(CN01)", "LIN2.1", "LINv10000", 480, 13, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"i2smod", "I2S MODULE V1.15.00(CN01)", "I2S", "iisv10000", 392, 6, 3, 0, false, false, DescribeAnswer::Always, false},
    {"onewiremod", "1-WIRE MODULE V1.11.01(CN01)", "1-WIRE", "1-Wirev10000", 432, 5, 1, 0, false, false, DescribeAnswer::ByPage, false},
    {"millermod", "MILLER MODULE V1.05.01(CN01)", "MILLER", "Millerv10000", 456, 16, 1, 0, false, false, DescribeAnswer::ByPage, false},
};

// The identity of a module by library name, or nullptr (usable in static_assert).
constexpr const BusModuleIdentity* FindModuleIdentity(std::string_view module)
{
    // The string_view comparison is by content and case-sensitive, so "HDQ" finds its row while
    // "hdq" falls through to nullptr.
    for (const BusModuleIdentity& id : kBusModuleIdentities)
        if (module == id.module)
            return &id;
    return nullptr;
}

// Whether a module's settings block and served field kinds have the sizes its identity gives.
constexpr bool ModuleSizesMatch(std::string_view module, int settingsSize, int kindCount)
{
    // By value, not through a pointer: a null test of a pointer into the
    // table is not a constant expression under the undefined-behaviour sanitizer.
    for (const BusModuleIdentity& id : kBusModuleIdentities)
        if (module == id.module)
            return id.settingsSize == settingsSize && id.kindCount == kindCount;
    // An unknown name counts as a mismatch, so a misspelt module fails the check instead of
    // passing unnoticed. For a known one both numbers must agree: ("uartmod", 496, 8) gives true,
    // ("uartmod", 496, 9) false.
    return false;
}
