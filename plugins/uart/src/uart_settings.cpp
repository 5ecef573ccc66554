// uartmod's settings block, read and written field by field.
#include "uart_settings.h"

#include <cstring>
#include <iterator>

namespace {

// Keeps the settings as a 496-byte block and converts between it and the UartSettings struct.
// Numbers go through byte-wise helpers and text through bounded copies. Reset and load-time
// initialisation both write out a default struct; they differ in how they treat the wizard
// argument, the radix and the reserved bytes. The width and validity checks work on a struct
// already read, so a changed block must be read again before they see it.
uint8_t g_block[kUartSettingsSize];

uint32_t Get32(const uint8_t* b, size_t at)
{
    // Assembled byte by byte, so neither alignment nor the machine's byte order matters: the bytes
    // 80 25 00 00 in hex read as 9600.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void Put32(uint8_t* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetI32(const uint8_t* b, size_t at) { return static_cast<int32_t>(Get32(b, at)); }
void PutI32(uint8_t* b, size_t at, int32_t v) { Put32(b, at, static_cast<uint32_t>(v)); }

// A text field: up to its terminator, never past the field.
void GetText(const uint8_t* b, size_t at, char* out, size_t n)
{
    std::memcpy(out, b + at, n);
    out[n - 1] = 0;
}

void PutText(uint8_t* b, size_t at, const char* text, size_t n)
{
    // Clearing the whole field first removes the tail of a longer earlier text, and copying at
    // most n - 1 bytes keeps a terminating zero.
    std::memset(b + at, 0, n);
    const size_t len = strnlen(text, n - 1);
    std::memcpy(b + at, text, len);
}

// Data bits of the length index (UartCustomLength not 1).
constexpr int kIndexedLengths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32};

} // namespace

UartSettings ReadUartSettings(const uint8_t* b)
{
    using namespace uart_offset;
    UartSettings s;
    s.dataColor = Get32(b, DataColor);
    s.startColor = Get32(b, StartColor);
    s.stopColor = Get32(b, StopColor);
    s.parityColor = Get32(b, ParityColor);
    s.channel = GetI32(b, Channel);
    s.dataLength = GetI32(b, DataLength);
    s.parity = GetI32(b, Parity);
    s.stopBits = GetI32(b, StopBits);
    s.bitOrder = GetI32(b, BitOrder);
    s.inverted = GetI32(b, Inverted);
    const uint32_t sp = Get32(b, SamplePoint);
    // The block holds the float's bit pattern, so the bits are copied; a numeric conversion would
    // change the value.
    std::memcpy(&s.samplePoint, &sp, sizeof sp);
    s.baudRate = GetI32(b, BaudRate);
    GetText(b, BusName, s.busName, kUartBusNameSize);
    s.autoBaud = GetI32(b, AutoBaud);
    s.customLength = GetI32(b, CustomLength);
    s.packetMode = GetI32(b, PacketMode);
    s.measuredBaud = GetI32(b, MeasuredBaud);
    GetText(b, IdleTime, s.idleTime, kUartIdleTimeSize);
    s.radixActive = b[RadixActive];
    s.radix = GetI32(b, Radix);
    s.wizardArg = GetI32(b, WizardArg);
    return s;
}

void WriteUartSettings(const UartSettings& s, uint8_t* b)
{
    using namespace uart_offset;
    Put32(b, DataColor, s.dataColor);
    Put32(b, StartColor, s.startColor);
    Put32(b, StopColor, s.stopColor);
    Put32(b, ParityColor, s.parityColor);
    PutI32(b, Channel, s.channel);
    PutI32(b, DataLength, s.dataLength);
    PutI32(b, Parity, s.parity);
    PutI32(b, StopBits, s.stopBits);
    PutI32(b, BitOrder, s.bitOrder);
    PutI32(b, Inverted, s.inverted);
    uint32_t sp;
    std::memcpy(&sp, &s.samplePoint, sizeof sp);
    Put32(b, SamplePoint, sp);
    PutI32(b, BaudRate, s.baudRate);
    PutText(b, BusName, s.busName, kUartBusNameSize);
    PutI32(b, AutoBaud, s.autoBaud);
    PutI32(b, CustomLength, s.customLength);
    PutI32(b, PacketMode, s.packetMode);
    PutI32(b, MeasuredBaud, s.measuredBaud);
    PutText(b, IdleTime, s.idleTime, kUartIdleTimeSize);
    b[RadixActive] = s.radixActive;
    PutI32(b, Radix, s.radix);
    PutI32(b, WizardArg, s.wizardArg);
}

uint8_t* UartSettingsBlock() { return g_block; }

void ResetUartSettings(uint8_t* block)
{
    UartSettings s;
    // Saved first because WriteUartSettings writes this field too and would otherwise store the
    // struct's 0.
    s.wizardArg = GetI32(block, uart_offset::WizardArg);
    WriteUartSettings(s, block);
    // WriteUartSettings skips reserved bytes, so these two fields are cleared separately; bytes
    // 140 to 431 keep their contents.
    Put32(block, uart_offset::Reserved16, 0);
    block[uart_offset::Reserved487] = 0;
}

void InitUartSettings(uint8_t* block)
{
    UartSettings s;
    s.radixActive = 0;
    // Overrides the struct's default of 2. The wizard argument, unlike in a reset, goes back to 0
    // here.
    s.radix = 0;
    WriteUartSettings(s, block);
}

// The same stored number means different widths: 8 is 8 bits when customLength is 1, but as an
// index it selects 12. An index outside the table gives 8.
int64_t UartDataBitCount(const UartSettings& s)
{
    if (s.customLength == 1)
        return s.dataLength;
    if (s.dataLength >= 0 && s.dataLength < static_cast<int32_t>(std::size(kIndexedLengths)))
        return kIndexedLengths[s.dataLength];
    return 8;
}

bool UartSettingsValid(const UartSettings& s)
{
    // Written so that a NaN sample point counts as out of range.
    const bool pointOk = s.samplePoint >= 0.5f && s.samplePoint <= 0.9f;
    const bool lengthOk = s.dataLength >= 1 && s.dataLength <= 56;
    // A baudRate of 0 passes when autoBaud is 1 and fails otherwise.
    const bool baudOk = s.autoBaud == 1 || (s.baudRate >= 1 && s.baudRate <= 10000000);
    return pointOk && lengthOk && baudOk;
}
