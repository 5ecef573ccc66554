// Settings blocks of the built-in UART buses of old projects, converted into
// the block the UART module reads (so the module applies them).
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int kLegacyUartBlockSize = 104;
inline constexpr int kUartModuleBlockSize = 496;

// The module's 496-byte block from a 104-byte built-in UART block: colours,
// channel, line settings, sampling point, baud rate and bus name are taken
// over; the data-bits index (0..4 for 4..8 bits) becomes a bit count; every
// other field gets the module's default. Empty when the block is not 104 bytes.
std::vector<uint8_t> ConvertLegacyUartBlock(const uint8_t* block, int size);
