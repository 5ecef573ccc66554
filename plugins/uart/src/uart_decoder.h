// The UART decoder core: characters from one channel's transitions.
#pragma once
#include <cstdint>
#include <string>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"

// Field kinds of uartmod.
namespace uart_kind {
inline constexpr int16_t Unknown = 1, PacketStart = 2, PacketGap = 3, Start = 3000, Stop = 3001,
                         EvenParity = 3002, OddParity = 3003, Error0 = 3901, Error1 = 3902,
                         PacketEnd = 3016, Data = 4000;
}

// Rows of the field-kind table: eight served, two more behind them.
inline constexpr int kUartItemCount = 10;
inline constexpr int kUartServedItems = 8;
// The table's rows with their default colours and widths.
void FillUartItems(PacketItemRecord* items);
// Colour of kind among the served rows; 0 when none has it.
uint32_t UartKindColour(const PacketItemRecord* items, int16_t kind);
// Copies the block's colours and widths into the rows (Decode, DecodeEx, the sheet).
void ApplyUartSettingsToItems(const uint8_t* block, PacketItemRecord* items, int64_t dataBits);

// One decode of the attached record into store; block is the module's 496-byte
// settings block; dataBits the character width computed before the decode.
bool DecodeUart(const CBPOParamters& record, uint8_t* block, CBusDataArray& store,
                const PacketItemRecord* items, int64_t dataBits);
// Bit length in whole samples measured between from and to; 0 when none can be measured.
uint32_t MeasureUartBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, int startEdge);
// Regroups the characters of store into packets separated by idle gaps.
void BuildUartPackets(CBusDataArray& store, const char* idleText, double sampleRate);
// Reads an idle time ("5ms", "10us", "2s", "300" nanoseconds); false outside 1e-8..10 s.
bool ParseIdleTimeText(const char* text, double* seconds);
// The idle time in whole samples; 0 when the text is refused.
uint32_t UartIdleTimeToSamples(const char* text, double sampleRate);
// A frequency as "38.4KHz".
std::string FormatFrequencyText(double hz);

// Text of a string id in the attached record's language.
std::string UartString(int id);
// Shows a module message: through the host's message hook when the host
// exports one, else on standard error.
void UartShowMessage(const std::string& text);
// The host's message hook: a C function of this name in the host program.
inline constexpr char kPlugInMessageHook[] = "VelmoraPlugInMessageBox";
using PlugInMessageHookFn = int (*)(const char* text, const char* caption, unsigned flags);
