// uartmod's field-kind table.
#include <cstring>

#include "uart_decoder.h"
#include "uart_settings.h"

namespace {

// Holds the decoder's field-kind rows: a constant table gives the defaults, FillUartItems copies
// them into the caller's records, and ApplyUartSettingsToItems overwrites colours and two widths
// from the settings block. The fill has to come first, since the settings step leaves kinds, names
// and markers alone. Colour lookups then read whatever the records hold at that moment.
struct ItemRow {
    int kind;
    const char* name;
    const char* shortName;
    uint32_t colour;
    int bits;
};

constexpr ItemRow kRows[kUartItemCount] = {
    {uart_kind::Unknown, "Unknown", "U", 0x333333, 0},
    {uart_kind::Start, "Start", "S", 0xCCCC66, 0},
    {uart_kind::Data, "Data", "D", 0x33CC33, 8},
    {uart_kind::OddParity, "Odd Party", "OP", 0xCC3299, 0},
    {uart_kind::Stop, "Stop", "S", 0x0000CC, 0},
    {uart_kind::Error0, "Error-0", "E0", 0xCC3299, 0},
    {uart_kind::Error1, "Error-1", "E1", 0xCC3299, 0},
    {uart_kind::EvenParity, "Even Parity", "EP", 0xCC3299, 0},
    {uart_kind::PacketGap, "Un", "UK", 0x333333, 0},
    {uart_kind::PacketStart, "Un", "UK", 0x333333, 0},
};

// These indexes must follow the order of kRows; moving a row there without changing them would
// colour the wrong kind.
enum Row { kStartRow = 1, kDataRow = 2, kOddRow = 3, kStopRow = 4, kError0Row = 5, kError1Row = 6, kEvenRow = 7 };

uint32_t Colour(const uint8_t* b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

} // namespace

void FillUartItems(PacketItemRecord* items)
{
    for (int i = 0; i < kUartItemCount; ++i) {
        PacketItemRecord& r = items[i];
        std::memset(&r, 0, sizeof r);
        r.kind = kRows[i].kind;
        r.colour = kRows[i].colour;
        // The record was zeroed and the copy stops one byte short, so a long name is cut but still
        // ends in a zero.
        std::strncpy(r.name, kRows[i].name, sizeof r.name - 1);
        r.bits = kRows[i].bits;
        std::strncpy(r.shortName, kRows[i].shortName, sizeof r.shortName - 1);
        r.shown = 1;
        std::strncpy(r.marker, "X", sizeof r.marker - 1);
    }
}

// PacketGap and PacketStart sit at indexes 8 and 9, past the served rows, so they yield 0.
uint32_t UartKindColour(const PacketItemRecord* items, int16_t kind)
{
    for (int i = 0; i < kUartServedItems; ++i)
        if (static_cast<int16_t>(items[i].kind) == kind)
            return items[i].colour;
    return 0;
}

void ApplyUartSettingsToItems(const uint8_t* block, PacketItemRecord* items, int64_t dataBits)
{
    const UartSettings s = ReadUartSettings(block);
    items[kStartRow].colour = Colour(block, uart_offset::StartColor);
    for (int row : {kOddRow, kError0Row, kError1Row, kEvenRow})
        items[row].colour = Colour(block, uart_offset::ParityColor);
    items[kDataRow].colour = Colour(block, uart_offset::DataColor);
    items[kStopRow].colour = Colour(block, uart_offset::StopColor);
    items[kStopRow].bits = s.stopBits;
    items[kDataRow].bits = static_cast<int32_t>(dataBits);
}
