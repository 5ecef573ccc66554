// dmxmod: the DMX512 decoder module (its tables, its own slots and the
// decoder of Break, Mark After Break, start code and data slots).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace dmxmod {

// Field kinds.
namespace kind {
inline constexpr int16_t OddParity = 3000, EvenParity = 3001, Stop = 3002, Break = 3003, Error0 = 3005,
                         Error1 = 3006, Start = 3007, Mab = 3008, Mtbf = 3009, Unknow = 3010, Data = 4002,
                         StartCode = 4003;
}

inline constexpr int kItemRows = 12;
inline constexpr int kSettingsSize = 424;
inline constexpr int kDefaultBitRate = 250;  // kbit/s
inline constexpr int kStandardSlots = 512;
// The ranges of the setup edits and their messages.
inline constexpr int kMinBitRate = 50, kMaxBitRate = 1000, kMinSlots = 128, kMaxSlots = 2048, kMaxTolerance = 60;
inline constexpr int kBitRateMessage = 69, kSlotsMessage = 72, kToleranceMessage = 75;

// Rows of the field-kind table.
enum Row {
    kStartRow, kStopRow, kBreakRow, kDataRow, kScRow, kMabRow, kMtbfRow, kUnknowRow, kOddParityRow,
    kEvenParityRow, kError1Row, kError0Row
};

// Fields of the settings block, in block order.
enum Field : int {
    Channel, Decoding, Format, BitRate, SlotCount, Tolerance, Parity, ExtensionSeen, StartColor, StopColor,
    BreakColor, DataColor, ScColor, MabColor, MtbfColor, IdleColor, ParityColor, AutoRate, MeasuredRate,
    ScRadix, DataRadix, RadixActive, WizardMode, ScRadixSet, DataRadixSet, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 0),                            // Channel
    NumberField(4, SettingType::I32, 0),                            // Decoding: 0 D+, 1 D- (inverted line)
    NumberField(8, SettingType::I32, 0),                            // Format: 0 standard, 1 extension
    RangeField(12, SettingType::I32, kDefaultBitRate, 1, 2147483647), // BitRate, kbit/s
    RangeField(16, SettingType::I32, kStandardSlots, 1, 2147483647),  // SlotCount (extension format)
    NumberField(20, SettingType::I32, 10),                          // Tolerance, percent
    RangeField(24, SettingType::I32, 2, 0, 2),                      // Parity: 0 odd, 1 even, 2 none
    NumberField(28, SettingType::I32, 0),                           // ExtensionSeen
    NumberField(32, SettingType::U32, 0xCCCC66),                    // StartColor
    NumberField(36, SettingType::U32, 0x0000CC),                    // StopColor
    NumberField(40, SettingType::U32, 0x75AF4C),                    // BreakColor
    NumberField(44, SettingType::U32, 0x33CC33),                    // DataColor
    NumberField(48, SettingType::U32, 0x00CC00),                    // ScColor
    NumberField(52, SettingType::U32, 0xB880FF),                    // MabColor
    NumberField(56, SettingType::U32, 0xF27900),                    // MtbfColor
    NumberField(60, SettingType::U32, 0x333333),                    // IdleColor
    NumberField(64, SettingType::U32, 0xCC3299),                    // ParityColor
    NumberField(88, SettingType::I32, 0),                           // AutoRate
    NumberField(392, SettingType::F64, 0.0),                        // MeasuredRate, kbit/s
    RangeField(400, SettingType::I32, 2, 0, 3),                     // ScRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    RangeField(404, SettingType::I32, 2, 0, 3),                     // DataRadix
    NumberField(408, SettingType::I32, 0),                          // RadixActive
    NumberField(412, SettingType::I32, 0),                          // WizardMode
    NumberField(416, SettingType::U8, 0),                           // ScRadixSet
    NumberField(417, SettingType::U8, 0),                           // DataRadixSet
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("dmxmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class DmxModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<DmxModule> {
public:
    DmxModule();

    BusTruth InitBusModule(int32_t generation) override;
    int32_t ShowSetupSheet() override;
    void GetPacketItem(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits) const override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == static_cast<uint16_t>(kind::Break); }
    int32_t RunSetupWizard(int32_t arg) override;
    // Every field at its default, the other bytes 0.
    void ResetSettings() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // A ranged field as the decoder reads it: its default when the stored value lies outside.
    int64_t Checked(int f) const { return kCodec.IntOrDefault(settingsBlock, f); }
    // Copies the settings colours into the field-kind table.
    void SyncItemColours() override;

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    bool GroupedRadix(bool extended, RadixGroups& groups) override;

private:
    PacketPage m_page;
};

// The sheet and the setup dialog, installed by the setup library.
using DmxSetupWindows = SetupWindowsOf<DmxModule>;

// The rate "Auto" shows, in kbit/s: 1 / ((T / fs) x 1000) with T from BitRate
// and, with the extension format, measured as the decoder does over
// channel's decode window; false when that window holds no transition.
bool MeasureDmxRate(const DmxModule& module, const CBPOParamters& record, const CBPOSubItem& channel,
                    bool extension, bool inverted, double* kbps);

// The bit time the automatic rate reads channel's slots at: from the space
// pulses' mean as the measurement takes it, the bit time at which the slots
// of the module's frame line up (FitBitTime); 0 where the pulses give no
// measurement.
double DmxAutomaticBitTime(const DmxModule& module, const CBPOParamters& record, const CBPOSubItem& channel,
                           bool inverted);

// One decode of the attached record into the module's main store; false only
// when the decode start lies beyond the record limit.
bool DecodeDmx(DmxModule& module, const CBPOParamters& record);

} // namespace dmxmod
