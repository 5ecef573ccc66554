// Settings blocks of the built-in UART, I2C and SPI buses of old projects, converted
// into the blocks their modules read (so the modules apply them).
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

// The I2C module's block from a 212-byte built-in I2C block: the module's own
// defaults (a block of defaultsSize bytes, larger than the legacy one) with
// the legacy bytes over its first 212 bytes, the fields they share lying at
// the same offsets. Empty when either size does not fit.
std::vector<uint8_t> ConvertLegacyIicBlock(const uint8_t* block, int size, const uint8_t* defaults, int defaultsSize);

// The SPI module's block from a 104-byte built-in SPI block: the module's
// defaults with the legacy bytes over its first 104 bytes, the idle time at
// offset 72 turned from seconds into the module's nanoseconds. Empty when
// either size does not fit.
std::vector<uint8_t> ConvertLegacySpiBlock(const uint8_t* block, int size, const uint8_t* defaults, int defaultsSize);
