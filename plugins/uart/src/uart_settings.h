// uartmod's settings block (496 bytes, little-endian) and its fields.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kUartSettingsSize = 496;
inline constexpr int kUartBusNameSize = 76;
inline constexpr int kUartIdleTimeSize = 50;

// Byte offsets of the block's fields.
namespace uart_offset {
inline constexpr size_t DataColor = 0, StartColor = 4, StopColor = 8, ParityColor = 12, Reserved16 = 16,
                        Channel = 20, DataLength = 24, Parity = 28, StopBits = 32, BitOrder = 36,
                        Inverted = 40, SamplePoint = 44, BaudRate = 48, BusName = 52, AutoBaud = 128,
                        CustomLength = 132, PacketMode = 136, Reserved140 = 140, MeasuredBaud = 432,
                        IdleTime = 436, RadixActive = 486, Reserved487 = 487, Radix = 488, WizardArg = 492;
}
static_assert(uart_offset::BusName + kUartBusNameSize == uart_offset::AutoBaud);
static_assert(uart_offset::IdleTime + kUartIdleTimeSize == uart_offset::RadixActive);
static_assert(uart_offset::WizardArg + 4 == kUartSettingsSize);

// The block's fields as the decoder works with them.
struct UartSettings {
    uint32_t dataColor = 0x33CC33;
    uint32_t startColor = 0xCCCC66;
    uint32_t stopColor = 0x0000CC;
    uint32_t parityColor = 0xCC3299;
    int32_t channel = -1;
    int32_t dataLength = 8;
    int32_t parity = 0;            // 0 none, 1 odd, 2 even
    int32_t stopBits = 0;          // 0 one, 1 one and a half, 2 two
    int32_t bitOrder = 1;          // 0 first bit most significant, 1 least
    int32_t inverted = 0;
    float samplePoint = 0.7f;
    int32_t baudRate = 9600;
    char busName[kUartBusNameSize] = "TX BUS";
    int32_t autoBaud = 0;
    int32_t customLength = 1;
    int32_t packetMode = 0;
    int32_t measuredBaud = 0;
    char idleTime[kUartIdleTimeSize] = "5ms";
    uint8_t radixActive = 0;
    int32_t radix = 2;             // 0 binary, 1 decimal, 2 hexadecimal, 3 ASCII
    int32_t wizardArg = 0;
};

// The module's block (the address GetSettingsBlock hands out).
uint8_t* UartSettingsBlock();
// Reads every field of a 496-byte block.
UartSettings ReadUartSettings(const uint8_t* block);
// Writes every field into a 496-byte block (reserved bytes are left as they are).
void WriteUartSettings(const UartSettings& s, uint8_t* block);

// Every field but the wizard argument back to its default (the reserved
// bytes from offset 140 are kept).
void ResetUartSettings(uint8_t* block = UartSettingsBlock());
// The load-time values: the defaults, with the radix fields 0.
void InitUartSettings(uint8_t* block = UartSettingsBlock());
// Data bits per character by the length fields.
int64_t UartDataBitCount(const UartSettings& s);
// Whether the block may be decoded as it stands (sample point, data length, baud rate).
bool UartSettingsValid(const UartSettings& s);
