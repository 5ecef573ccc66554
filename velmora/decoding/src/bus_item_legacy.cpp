// Built-in UART, I2C and SPI bus blocks of old projects.
#include "bus_item_legacy.h"

#include <cstring>

#include "doc_bus_binding.h"

namespace {

// Rebuilds settings blocks of built-in buses in the layout that the decoder modules read. Each
// converter checks the block size first and returns an empty vector on a mismatch, then starts
// from zeros (UART) or the module's defaults (I2C, SPI), lays the legacy bytes over them and
// adjusts the fields whose meaning differs. The 32-bit UART fields are accessed byte by byte,
// lowest first, so neither alignment nor host byte order matters.
void Put32(uint8_t* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* b, size_t at)
{
    // Each byte is widened before the shift, as a promoted int could overflow when shifted by 24.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Offsets of the module block.
constexpr size_t kDataLength = 24, kBusName = 52, kBusNameSize = 76, kCustomLength = 132, kIdleTime = 436,
                 kRadix = 488;
// The legacy block's name field.
constexpr size_t kLegacyName = 52, kLegacyNameSize = 52;

} // namespace

std::vector<uint8_t> ConvertLegacyUartBlock(const uint8_t* block, int size)
{
    if (!block || size != kLegacyUartBlockSize)
        return {};
    std::vector<uint8_t> out(kUartModuleBlockSize, 0);
    uint8_t* b = out.data();
    // Offsets 0..51 have the same fields in both blocks.
    std::memcpy(b, block, kLegacyName);
    // The extra zero byte ends a name that fills all 52 bytes, which keeps strlen inside the
    // array.
    char name[kLegacyNameSize + 1] = {};
    std::memcpy(name, block + kLegacyName, kLegacyNameSize);
    std::memcpy(b + kBusName, name, std::strlen(name) < kBusNameSize ? std::strlen(name) : kBusNameSize - 1);
    // The built-in buses chose 4..8 data bits by index.
    const int32_t index = static_cast<int32_t>(Get32(block, kDataLength));
    // Index 3 becomes 7 data bits. A value outside 0..4, including one that reads as negative,
    // becomes 8.
    Put32(b, kDataLength, static_cast<uint32_t>(index >= 0 && index <= 4 ? 4 + index : 8));
    Put32(b, kCustomLength, 1);
    // Only the three characters are copied; the zero-filled block supplies the terminator.
    std::memcpy(b + kIdleTime, "5ms", 3);
    Put32(b, kRadix, 2);
    return out;
}

std::vector<uint8_t> ConvertLegacyIicBlock(const uint8_t* block, int size, const uint8_t* defaults, int defaultsSize)
{
    // Requiring defaults larger than the legacy block guarantees that the copy below fits.
    if (!block || !defaults || size != velmora::kLegacyIicBlockSize || defaultsSize <= size)
        return {};
    std::vector<uint8_t> out(defaults, defaults + defaultsSize);
    std::memcpy(out.data(), block, static_cast<size_t>(size));
    return out;
}

std::vector<uint8_t> ConvertLegacySpiBlock(const uint8_t* block, int size, const uint8_t* defaults, int defaultsSize)
{
    constexpr size_t kIdleTime = 72;
    if (!block || !defaults || size != velmora::kLegacySpiBlockSize || defaultsSize <= size)
        return {};
    std::vector<uint8_t> out(defaults, defaults + defaultsSize);
    std::memcpy(out.data(), block, static_cast<size_t>(size));
    double seconds = 0;
    std::memcpy(&seconds, block + kIdleTime, sizeof seconds);
    const double ns = seconds * 1e9;
    // Must follow the block copy, which would otherwise put the seconds back: 0.005 is stored as
    // 5000000.
    std::memcpy(out.data() + kIdleTime, &ns, sizeof ns);
    return out;
}
