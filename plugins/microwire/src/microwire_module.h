// microwiremod: the Microwire decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace microwiremod {

// Field kinds: a word of n bits (1..7) is Data + n, a whole byte Data.
namespace kind {
inline constexpr int16_t Unknown = 1, FrameStart = 3000, Data = 4000, LastData = 4007;
}

inline constexpr int kItemRows = 9;
inline constexpr int kSettingsSize = 440;

enum Row { kDataRow = 0, kUnknownRow = 8 };

// Fields of the settings block, in block order.
enum Field : int {
    BusName, ClockChannel, BitOrder, Reserved58, SelectChannel, UseSelectChannel, IdleTime, SelectLevel,
    DataChannel, DataColor, WordLength, RadixActive, Radix, WizardMode, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    TextField(0, 52, "MICRO-WIRE Bus1"),          // BusName
    NumberField(52, SettingType::I32, 0),         // ClockChannel (SK)
    RangeField(56, SettingType::I16, 0, 0, 1),    // BitOrder: 0 "MSB->LSB", 1 "LSB->MSB"
    NumberField(58, SettingType::I16, 0),         // Reserved58, kept as it is
    NumberField(60, SettingType::I32, 1),         // SelectChannel (CS)
    NumberField(64, SettingType::I32, 1),         // UseSelectChannel: 1 CS, 0 "Virtual CS"
    NumberField(72, SettingType::F64, 5e-09),     // IdleTime, seconds
    RangeField(80, SettingType::I32, 0, 0, 1),    // SelectLevel: 0 low active, 1 high active
    NumberField(84, SettingType::I16, 2),         // DataChannel
    NumberField(92, SettingType::U32, 0x33CC33),  // DataColor
    NumberField(96, SettingType::I16, 8),         // WordLength (the decoder always uses 8)
    NumberField(124, SettingType::I32, 0),        // RadixActive
    RangeField(156, SettingType::I32, 2, 0, 3),   // Radix: 0 binary, 1 decimal, 2 hexadecimal, 3 ASCII
    NumberField(432, SettingType::I32, 0),        // WizardMode: the last RunSetupWizard argument
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("microwiremod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class MicrowireModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52, with
// its button mode), installed by the setup library when the plug-in loads;
// without them the sheet answers 0 and the dialog Cancel.
void SetMicrowireSetupWindows(int32_t (*sheet)(MicrowireModule&), int32_t (*dialog)(MicrowireModule&, int32_t));

class MicrowireModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<MicrowireModule> {
public:
    MicrowireModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::FrameStart; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown; }
    int32_t GetMemKind(int which) override { return which == 0 ? 2 : 0; }
    BusTruth IsDataKind(int32_t k) override { return k >= kind::Data && k <= kind::LastData; }
    int32_t RunSetupWizard(int32_t mode) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    void SetIdleTime(double seconds) { kCodec.SetDouble(settingsBlock, IdleTime, seconds); }
    // The signal list the setup leaves: Slk, SS and Data.
    void BuildMicrowireSignalList();
    // The Data rows as the settings give them: a byte's width and the data colour.
    void SyncItemTable();

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    RadixChoice Radix() override;

private:
    PacketPage m_page;
};

// The kind of a word of `bits` bits (0: none), its value right-aligned when
// the first bit was the most significant.
int16_t MicrowireWordKind(int bits, int64_t& value, bool msbFirst);

// One decode of the attached record into the module's main store: frames by
// the select line or by clock gaps.
void DecodeMicrowire(MicrowireModule& module, CBPOParamters& record);

} // namespace microwiremod
