// modbusmod: the Modbus serial-line decoder module (its tables, its own slots
// and the decoder for ASCII and RTU frames).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace modbusmod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, OddParity = 3000, EvenParity = 3001, Stop = 3002, Header = 3003,
                         Error = 3004, Error0 = 3005, Error1 = 3006, Start = 3007, Address7 = 4000,
                         Function7 = 4001, Data7 = 4002, Lrc = 4003, End = 4004, Address8 = 4005,
                         Function8 = 4006, Data8 = 4007, Crc = 4008, CrcError = 4009;
}

inline constexpr int kItemRows = 19;
inline constexpr int kSettingsSize = 448;
inline constexpr int kDefaultBaudRate = 19200;
// The baud range of the setup sheet and dialog, and their message (string 69).
inline constexpr int kMinBaudRate = 1200, kMaxBaudRate = 19200000, kBaudRangeMessage = 69;

// Rows of the field-kind table.
enum Row {
    kStartRow, kHeaderRow, kAddress7Row, kAddress8Row, kFunction7Row, kFunction8Row, kData7Row, kData8Row,
    kLrcRow, kEndRow, kCrcRow, kCrcErrorRow, kOddParityRow, kEvenParityRow, kStopRow, kErrorRow, kError1Row,
    kError0Row, kUnknownRow
};

// Fields of the settings block, in block order.
enum Field : int {
    Channel, TransmissionMode, BaudRate, InvertedLine, ParityMode, FixedEndFormat, LrcCheck, CrcCheck,
    StartColor, ParityColor, StopColor, HeaderColor, AddressColor, FunctionColor, DataColor, LrcColor, CrcColor,
    EndColor, AutoBaud, DetectedBaudRate, CustomFormat, AddressRadix, FunctionRadix, DataRadix, LrcRadix,
    EndRadix, CrcRadix, WizardMode, LrcFormatSet, FunctionFormatSet, EndFormatSet, DataFormatSet, CrcFormatSet,
    AddressFormatSet, TwoStopBits, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 0),                     // Channel
    RangeField(4, SettingType::I32, 0, 0, 1),                // TransmissionMode: 0 ASCII, 1 RTU
    RangeField(8, SettingType::I32, kDefaultBaudRate, 1, 2147483647), // BaudRate
    NumberField(12, SettingType::I32, 0),                    // InvertedLine
    RangeField(16, SettingType::I32, 0, 0, 2),               // ParityMode: 0 odd, 1 even, 2 none
    NumberField(20, SettingType::I32, 1),                    // FixedEndFormat
    NumberField(24, SettingType::I32, 1),                    // LrcCheck
    NumberField(28, SettingType::I32, 1),                    // CrcCheck
    NumberField(32, SettingType::U32, 0xCCCC66),             // StartColor
    NumberField(36, SettingType::U32, 0xCC3299),             // ParityColor
    NumberField(40, SettingType::U32, 0x0000CC),             // StopColor
    NumberField(44, SettingType::U32, 0x2DBE73),             // HeaderColor
    NumberField(48, SettingType::U32, 0x1D72F9),             // AddressColor
    NumberField(52, SettingType::U32, 0x6666FF),             // FunctionColor
    NumberField(56, SettingType::U32, 0x33CC33),             // DataColor
    NumberField(60, SettingType::U32, 0xFF9191),             // LrcColor
    NumberField(64, SettingType::U32, 0x868686),             // CrcColor
    NumberField(68, SettingType::U32, 0x0000CC),             // EndColor
    NumberField(100, SettingType::I32, 0),                   // AutoBaud
    NumberField(400, SettingType::I32, 0),                   // DetectedBaudRate
    NumberField(404, SettingType::I32, 0),                   // CustomFormat
    RangeField(408, SettingType::I32, 2, 0, 3),              // AddressRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    RangeField(412, SettingType::I32, 2, 0, 3),              // FunctionRadix
    RangeField(416, SettingType::I32, 2, 0, 3),              // DataRadix
    RangeField(420, SettingType::I32, 2, 0, 3),              // LrcRadix
    RangeField(424, SettingType::I32, 2, 0, 3),              // EndRadix
    RangeField(428, SettingType::I32, 2, 0, 3),              // CrcRadix
    NumberField(432, SettingType::I32, 0, kSettingKeptOnReset), // WizardMode
    NumberField(436, SettingType::U8, 0),                    // LrcFormatSet
    NumberField(437, SettingType::U8, 0),                    // FunctionFormatSet
    NumberField(438, SettingType::U8, 0),                    // EndFormatSet
    NumberField(439, SettingType::U8, 0),                    // DataFormatSet
    NumberField(440, SettingType::U8, 0),                    // CrcFormatSet
    NumberField(441, SettingType::U8, 0),                    // AddressFormatSet
    NumberField(444, SettingType::I32, 1),                   // TwoStopBits (without parity)
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("modbusmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class ModbusModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<ModbusModule> {
public:
    ModbusModule();

    int32_t ShowSetupSheet() override;
    void GetPacketItem(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits) const override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == static_cast<uint16_t>(kind::Start); }
    BusTruth IsPacketEnd(uint16_t k) override { return k == static_cast<uint16_t>(kind::Stop); }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t RunSetupWizard(int32_t arg) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // A ranged field as the decoder reads it: its default when the stored value lies outside.
    int64_t Checked(int f) const { return kCodec.IntOrDefault(settingsBlock, f); }
    // Copies the settings colours into the field-kind table.
    void SyncItemColours() override;
    // Every field at its default and the reserved bytes 0; the wizard's argument stays.
    void ResetSettings() override;

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    bool GroupedRadix(bool extended, RadixGroups& groups) override;

private:
    PacketPage m_page;
};

class ModbusModule;
// The sheet and the setup dialog, installed by the setup library.
using ModbusSetupWindows = SetupWindowsOf<ModbusModule>;

// One decode of the attached record into the module's main store; false only
// when the record limit lies before the decode start.
bool DecodeModbus(ModbusModule& module, const CBPOParamters& record);

// The rate "Auto" shows for channel: fs / T truncated, T measured as the
// decoder does from the bit time of BaudRate over the decoder's window; 0 when
// the channel has no capture (end position 0) or the window ends at index 2 or before.
int64_t MeasureModbusBaud(const ModbusModule& module, const CBPOParamters& record, const CBPOSubItem& channel,
                          bool inverted);

// The bit time the automatic rate reads channel's characters at: from the
// pulses' mean as MeasureModbusBaud takes it, the bit time at which the
// characters of the module's frame line up (FitBitTime); 0 where the pulses
// give no measurement.
double ModbusAutomaticBitTime(const ModbusModule& module, const CBPOParamters& record, const CBPOSubItem& channel);

// The Modbus CRC-16 of bytes (reflected 0xA001, from 0xFFFF); sent low byte first.
uint16_t ModbusCrc16(const uint8_t* bytes, size_t count);

} // namespace modbusmod
