// HDQ: the HDQ decoder module (its tables, its own slots and the decoder).
#pragma once
#include <array>
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace hdq {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Break = 3000, Recovery = 3001, Read = 3002, Write = 3003, Error = 3004,
                         Marker = 3008, Address = 4000, Data = 4001;
}

inline constexpr int kItemRows = 9;      // eight served, the marker's row after them
inline constexpr int kServedItems = 8;
inline constexpr int kSettingsSize = 512;
inline constexpr double kMaxLimitUs = 1000000;

// Fields of the settings block, in block order.
enum Field : int {
    BreakColor, AddressColor, ReadColor, DataColor, SpareColor, Channel, BusText, RecoveryColor, WriteColor,
    BreakMin, BreakMax, Host1Min, Host1Max, Host0Min, Host0Max, HostBitMin, HostBitMax, ResponseMin, ResponseMax,
    RecoveryMin, RecoveryMax, Device1Min, Device1Max, Device0Min, Device0Max, DeviceBitMin, DeviceBitMax,
    ResponseCheck, AddressRadix, DataRadix, RadixActive, AddressRadixOverride, DataRadixOverride, WizardMode,
    kFieldCount
};

// A microsecond limit: whole microseconds from 0 to one second.
constexpr SettingField Limit(uint16_t offset, double def)
{
    return RangeField(offset, SettingType::I32, def, 0, kMaxLimitUs);
}

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::U32, 0x75AF4C),   // BreakColor
    NumberField(4, SettingType::U32, 0x1D72F9),   // AddressColor
    NumberField(8, SettingType::U32, 0xFD7D3C),   // ReadColor
    NumberField(12, SettingType::U32, 0x33CC33),  // DataColor
    NumberField(16, SettingType::U32, 0xFF0000),  // written by the defaults, read by nothing
    NumberField(20, SettingType::I32, 0),         // Channel
    TextField(24, 4, "BUS"),                      // start of a 384-byte area read by nothing
    NumberField(408, SettingType::U32, 0x98A839), // RecoveryColor
    NumberField(412, SettingType::U32, 0x5949E6), // WriteColor
    Limit(416, 190),     Limit(420, 1000000),     // Break
    Limit(424, 0),       Limit(428, 70),          // Host 1
    Limit(432, 80),      Limit(436, 180),         // Host 0
    Limit(440, 190),     Limit(444, 260),         // Host Bit
    Limit(448, 190),     Limit(452, 320),         // Response
    Limit(456, 40),      Limit(460, 1000000),     // Recovery
    Limit(464, 0),       Limit(468, 70),          // Device 1
    Limit(472, 80),      Limit(476, 180),         // Device 0
    Limit(480, 190),     Limit(484, 260),         // Device Bit
    NumberField(488, SettingType::I32, 1),        // ResponseCheck
    NumberField(492, SettingType::I32, 2),        // AddressRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(496, SettingType::I32, 2),        // DataRadix
    NumberField(500, SettingType::U8, 0),         // RadixActive
    NumberField(501, SettingType::U8, 0),         // AddressRadixOverride
    NumberField(502, SettingType::U8, 0),         // DataRadixOverride
    NumberField(504, SettingType::I32, 0, kSettingKeptOnReset), // WizardMode
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("HDQ", kSettingsSize, kServedItems));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The eighteen limits of a decode in samples, in the settings' order (BreakMin .. DeviceBitMax).
struct HdqTimingTable {
    std::array<int32_t, 18> samples{};
    int32_t operator[](int field) const { return samples[static_cast<size_t>(field - BreakMin)]; }
};

class HdqModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<HdqModule> {
public:
    HdqModule();

    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Break; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t GetMemKind(int which) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t ShowSetupSheet() override;
    int32_t RunSetupWizard(int32_t arg) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The eighteen limits at the attached record's sampling frequency; a limit
    // outside 0..1000000 us counts at its default.
    void BuildHdqTimingTable(HdqTimingTable& table) const;
    // Rows 1-6 take their colours from the settings.
    void RefreshColours();
    // The signal list "HDQ" with the configured channel (the first when none matches).
    bool RegisterHdqSignals();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// The setup sheet and dialog, installed by the setup library.
using HdqSetupWindows = SetupWindowsOf<HdqModule>;

// One decode of the attached record into the module's main store; true.
bool DecodeHdq(HdqModule& module, CBPOParamters& record);

} // namespace hdq
