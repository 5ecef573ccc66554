// uartmod: the UART decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>
#include <span>

#include "busmodule/module_base.h"

namespace uartmod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, PacketStart = 2, PacketGap = 3, Start = 3000, Stop = 3001, EvenParity = 3002,
                         OddParity = 3003, Error0 = 3901, Error1 = 3902, PacketEnd = 3016, Data = 4000;
}

// Rows of the field-kind table: eight served, two more behind them.
inline constexpr int kItemRows = 10;
inline constexpr int kServedItems = 8;
inline constexpr int kSettingsSize = 496;

// Fields of the settings block, in block order.
enum Field : int {
    DataColor, StartColor, StopColor, ParityColor, Reserved16, Channel, DataLength, Parity, StopBits, BitOrder,
    Inverted, SamplePoint, BaudRate, BusName, AutoBaud, CustomLength, PacketMode, MeasuredBaud, IdleTime,
    RadixActive, Reserved487, Radix, WizardArg, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::U32, 0x33CC33),           // DataColor
    NumberField(4, SettingType::U32, 0xCCCC66),           // StartColor
    NumberField(8, SettingType::U32, 0x0000CC),           // StopColor
    NumberField(12, SettingType::U32, 0xCC3299),          // ParityColor
    NumberField(16, SettingType::U32, 0),                 // reserved
    NumberField(20, SettingType::I32, -1),                // Channel (-1: none chosen)
    RangeField(24, SettingType::I32, 8, 1, 56),           // DataLength
    NumberField(28, SettingType::I32, 0),                 // Parity: 0 none, 1 odd, 2 even
    NumberField(32, SettingType::I32, 0),                 // StopBits: 0 one, 1 one and a half, 2 two
    NumberField(36, SettingType::I32, 1),                 // BitOrder: 1 first bit least significant
    NumberField(40, SettingType::I32, 0),                 // Inverted
    RangeField(44, SettingType::F32, 0.7, 0.5, 0.9),      // SamplePoint
    RangeField(48, SettingType::I32, 9600, 1, 10000000),  // BaudRate
    TextField(52, 76, "TX BUS"),                          // BusName
    NumberField(128, SettingType::I32, 0),                // AutoBaud
    NumberField(132, SettingType::I32, 1),                // CustomLength
    NumberField(136, SettingType::I32, 0),                // PacketMode
    NumberField(432, SettingType::I32, 0),                // MeasuredBaud
    TextField(436, 50, "5ms"),                            // IdleTime
    NumberField(486, SettingType::U8, 0),                 // RadixActive
    NumberField(487, SettingType::U8, 0),                 // reserved
    RangeField(488, SettingType::I32, 2, 0, 4),           // Radix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(492, SettingType::I32, 0, kSettingKeptOnReset), // WizardArg
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("uartmod", kSettingsSize, kServedItems));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class UartModule;

// The setup windows: the sheet (slot 15) and the setup dialog (slot 52). The
// setup library installs them when the plug-in loads; without them both slots
// close as cancelled.
struct UartSetupWindows {
    int32_t (*sheet)(UartModule& module) = nullptr;
    int32_t (*dialog)(UartModule& module) = nullptr;
};
void SetUartSetupWindows(const UartSetupWindows& windows);

class UartModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<UartModule> {
public:
    UartModule();

    BusTruth InitBusModule(int32_t generation) override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketStart(uint16_t kind) override { return kind == kind::PacketStart; }
    BusTruth IsPacketEnd(uint16_t kind) override { return kind == kind::Unknown || kind == kind::PacketEnd; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t ShowSetupSheet() override;
    int32_t RunSetupWizard(int32_t arg) override;

    // The load-time values: the defaults with the radix fields 0.
    void InitSettings();
    // Data bits per character by the length fields.
    int64_t DataBitCount() const;
    // Whether the block may be decoded as it stands (sample point, data length, baud rate).
    bool SettingsValid() const;
    // Copies the block's colours and the widths into the field-kind rows.
    void ApplySettingsToItems(int64_t dataBits);
    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    void AfterDecode(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    RadixChoice Radix() override;

private:
    PacketPage m_page;
    int64_t m_dataBits = 8;
};

// One decode of the attached record into the main store with dataBits per
// character (computed before the settings are validated).
bool DecodeUart(UartModule& module, const CBPOParamters& record, int64_t dataBits);
// Bit length in whole samples measured between from and to; 0 when none can be measured.
uint32_t MeasureUartBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, int startEdge);
// Regroups the characters of store into packets separated by idle gaps.
void BuildUartPackets(CBusDataArray& store, const char* idleText, double sampleRate);
// Reads an idle time ("5ms", "10us", "2s", "300" nanoseconds); false outside 1e-8..10 s.
bool ParseIdleTimeText(const char* text, double* seconds);
// The idle time in whole samples; 0 when the text is refused.
uint32_t UartIdleTimeToSamples(const char* text, double sampleRate);

} // namespace uartmod
