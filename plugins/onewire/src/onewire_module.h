// onewiremod: the 1-Wire decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace onewire {

// Field kinds; kind 2 (the end of a data item before an idle gap) has no row.
namespace kind {
inline constexpr int16_t Unknown = 1, EndMarker = 2, Reset = 3000, Presence = 3001, Error = 3002, Data = 4000;
}

inline constexpr int kItemRows = 5;
inline constexpr int kSettingsSize = 432;

// Fields of the settings block, in block order.
enum Field : int {
    ResetPulseColor, PresencePulseColor, DataColor, Channel, BitOrder, Speed, BusName, StandardSamplePoint,
    DataLength, RadixActive, IgnorePresenceHigh, DataRadix, WizardMode, HighSamplePoint, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0x000, SettingType::U32, 0xB074D9),            // ResetPulseColor
    NumberField(0x004, SettingType::U32, 0xCC33CC),            // PresencePulseColor
    NumberField(0x008, SettingType::U32, 0x33CC33),            // DataColor
    NumberField(0x00C, SettingType::I32, 0),                   // Channel
    NumberField(0x010, SettingType::I32, 0),                   // BitOrder: 0 MSB first, else LSB first
    NumberField(0x014, SettingType::I32, 0),                   // Speed: 0 standard, 1 high, else Auto
    TextField(0x018, 52, "BUS"),                               // BusName (stored only)
    RangeField(0x04C, SettingType::I32, 30, 1, 120),           // StandardSamplePoint, microseconds
    RangeField(0x050, SettingType::I32, 8, 1, 32),             // DataLength, bits per item
    NumberField(0x06C, SettingType::I32, 0),                   // RadixActive
    NumberField(0x1A0, SettingType::I32, 0, kSettingKeptOnReset), // IgnorePresenceHigh
    NumberField(0x1A4, SettingType::I32, 2),                   // DataRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(0x1A8, SettingType::I32, 0, kSettingKeptOnReset), // WizardMode
    RangeField(0x1AC, SettingType::I32, 4, 1, 16),             // HighSamplePoint, microseconds
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("onewiremod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The timing thresholds of one speed, in samples.
struct OneWireThresholds {
    uint32_t resetMin = 0, presenceHighMin = 0, presenceHighMax = 0, presenceLowMin = 0, presenceLowMax = 0,
             sampleOffset = 0, minLow = 0, slotMax = 0;
};
// The thresholds of standard (high false) or overdrive speed at a sampling
// frequency, the sample point given in microseconds; a frequency not above 0 gives zeros.
OneWireThresholds SpeedThresholds(bool high, double freq, int samplePointUs);

class OneWireModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<OneWireModule> {
public:
    OneWireModule();

    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Reset; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown || k == kind::Error; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t ShowSetupSheet() override;
    int32_t RunSetupWizard(int32_t arg) override;
    void ResetSettings() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // A field's value, its default where it lies outside its range.
    int64_t Checked(int f) const { return kCodec.IntOrDefault(settingsBlock, f); }
    // Row colours from the settings; full: the Data row's width as well.
    void Propagate(bool full);

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override { Propagate(true); }
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// The setup sheet and dialog, installed by the setup library.
using OneWireSetupWindows = SetupWindowsOf<OneWireModule>;

// One run over the attached record into the module's main store; false when
// the run stopped on an Error record at or after the end.
bool DecodeOneWire(OneWireModule& module, CBPOParamters& record);

} // namespace onewire
