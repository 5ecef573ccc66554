// The records shared in memory with the unit library: the hardware parameter
// and status record and the unit function record, and the library's C calls.
// Fields follow the library's order and widths; pointers are native, so the
// 180-byte size holds only on a 32-bit build.
#pragma once
#include <cstddef>
#include <cstdint>

// Vendor id of the logic-analyzer units, passed to the search and open calls.
#define HWPROC_VENDOR_ID 0x7A5Eu

extern "C" {

struct Analyzer_HardWare_Data_Struct {
    uint8_t LibraryHeader[12];        // 0: library only
    int32_t CommandWords[6];          // 12: cleared after opening and before every parameter send
    uint8_t LibraryBytes36[8];        // 36: library only
    int32_t Triggered;                // 44: non-zero once the trigger condition was met
    int32_t Running;                  // 48: non-zero while the capture has not finished
    uint16_t SampleRate;              // 52: rate value in RateUnit
    uint16_t RateUnit;                // 54: 0 Hz, 1 kHz, 2 MHz
    uint16_t RamSizeCode;             // 56: 0 2048, 1 16K ... 8 2M samples
    uint8_t LibraryBytes58[2];        // 58: library only
    int32_t InternalClock;            // 60: 1 internal, 0 external
    int32_t ClockRisingEdge;          // 64: external clock edge, 1 rising, 0 falling
    uint8_t LibraryBytes68[4];        // 68: library only
    uint16_t* TriggerState;           // 72: 32 entries, 0 don't care 1 rising 2 falling 3 either 4 high 5 low
    uint16_t TriggerCount;            // 76
    uint8_t LibraryBytes78[2];        // 78: library only
    uint16_t* ThresholdLevel;         // 80: 4 entries, one per port
    uint16_t TriggerPage;             // 84: trigger (delay) page count
    uint8_t LibraryBytes86[2];        // 86: library only
    int32_t TriggerPositionMode;      // 88: 1 position taken from the trigger bar
    int32_t TriggerPosition;          // 92: trigger position in samples
    uint8_t LibraryBytes96[4];        // 96: library only
    int32_t SignalFilter;             // 100: 0 or 1
    int32_t FilterDelay;              // 104: 0 or 1
    int32_t FilterInsert;             // 108: 0 or 1
    uint16_t FilterDelayEdge;         // 112: 0 rising, 1 falling, 2 high, 3 low
    uint8_t LibraryBytes114[2];       // 114: library only
    uint16_t* ChannelFilterState;     // 116: 32 entries, 0 don't care 1 high 2 low
    uint16_t FilterDelayTime;         // 120: one less for edges 0 and 1
    uint16_t FilterInsertValue[4];    // 122: one per port
    uint8_t LibraryBytes130[2];       // 130: library only
    int32_t Compression;              // 132: 0 or 1
    uint16_t CompressionType;         // 136: 1 or 2
    uint8_t LibraryBytes138[2];       // 138: library only
    uint32_t TriggerAddress;          // 140: bit 0x800000 is a flag
    uint32_t TriggerStopAddress;      // 144
    uint32_t NowAddress;              // 148: current write address
    uint8_t* RamImage;                // 152: 4 bytes a sample, byte k holds channels 8k..8k+7
    uint8_t LibraryTail[24];          // 156: library only
};

// The unit function record, filled by Check_Device; the host reads none of it.
struct Analyzer_HardWare_Function {
    uint8_t Bytes[204];
};

} // extern "C"

inline constexpr int kHwTriggerChannels = 32;
inline constexpr int kHwPorts = 4;

static_assert(sizeof(Analyzer_HardWare_Function) == 204, "function record size");
static_assert(sizeof(void*) != 4 || sizeof(Analyzer_HardWare_Data_Struct) == 180, "hardware record size");
static_assert(sizeof(void*) != 4 || offsetof(Analyzer_HardWare_Data_Struct, RamImage) == 152, "RAM image offset");
static_assert(offsetof(Analyzer_HardWare_Data_Struct, TriggerState) % alignof(void*) == 0, "pointer alignment");
