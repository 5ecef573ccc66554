// spimod: the SPI decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace spimod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, FrameStart = 2, Gap = 3, Data = 4000;
}

inline constexpr int kItemRows = 2;
inline constexpr int kSettingsSize = 440;

enum Row { kDataRow, kUnknownRow };

// Fields of the settings block, in block order.
enum Field : int {
    BusName, ClockChannel, BitOrder, SelectChannel, UseSelectChannel, IdleTime, IgnoreBitCount, SelectLevel,
    ClockMode, DataChannel, DataColor, DataLength, FillLsbZeros, RadixActive, DisplayRadix, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    TextField(0, 52, "SPI Bus1"),                 // BusName
    NumberField(52, SettingType::I32, 0),         // ClockChannel (SCLK)
    NumberField(56, SettingType::I16, 0),         // BitOrder: 0 MSB first, 1 LSB first
    NumberField(60, SettingType::I32, 1),         // SelectChannel (SS)
    NumberField(64, SettingType::I32, 1),         // UseSelectChannel: 1 SS channel, 0 Virtual SS
    NumberField(72, SettingType::F64, 5e-09),     // IdleTime, nanoseconds
    NumberField(80, SettingType::I32, 1),         // IgnoreBitCount ("Don't care data bit")
    NumberField(84, SettingType::I32, 1),         // SelectLevel: 0 High, 1 Low
    NumberField(88, SettingType::I16, 0),         // ClockMode: index of the mode table
    NumberField(90, SettingType::I16, 2),         // DataChannel
    NumberField(92, SettingType::U32, 0x33CC33),  // DataColor
    RangeField(96, SettingType::I16, 8, 1, 64),   // DataLength, bits
    NumberField(124, SettingType::I32, 0),        // FillLsbZeros
    NumberField(128, SettingType::I32, 0),        // RadixActive
    RangeField(432, SettingType::I16, 4, 0, 4),   // DisplayRadix: 0 bin, 1 dec, 2 hex, 3 ASCII, 4 none
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("spimod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class SpiModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52, with
// its button mode), installed by the setup library when the plug-in loads;
// without them both slots answer closed.
struct SpiSetupWindows {
    int32_t (*sheet)(SpiModule&) = nullptr;
    int32_t (*dialog)(SpiModule&, int32_t mode) = nullptr;
};
void SetSpiSetupWindows(const SpiSetupWindows& windows);

class SpiModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<SpiModule> {
public:
    SpiModule();

    BusTruth InitBusModule(int32_t generation) override;
    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::FrameStart; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown; }
    int32_t GetMemKind(int which) override { return which == 0 ? 2 : 0; }
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t arg) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    void SetIdleTimeNs(double ns) { kCodec.SetDouble(settingsBlock, IdleTime, ns); }
    // The data length a decode uses: 1..64, else 8.
    int DataBits() const { return static_cast<int>(kCodec.IntOrDefault(settingsBlock, DataLength)); }
    // The signal list the setup leaves: SCLK, DATA and (with the select line) SS.
    void RebuildSpiSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    RadixChoice Radix() override;

private:
    PacketPage m_page;
};

// Shifts a word of `bits` bits left to whole hexadecimal digits; false when
// the length is already a multiple of four.
bool AlignDataToNibble(uint64_t& value, int bits);

// One decode of the attached record into the module's main store: the
// select-framed or the idle-framed walk by the settings.
void DecodeSpi(SpiModule& module, CBPOParamters& record);

} // namespace spimod
