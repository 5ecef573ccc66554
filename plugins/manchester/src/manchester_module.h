// Manchester: the decoder module of one Manchester (bi-phase) coded line:
// packet start, data words of up to eight bits, a parity verdict and idle marks.
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace manchester {

// Field kinds.
namespace kind {
inline constexpr int16_t Idle = 1, PacketStart = 3, Error0 = 3000, Start = 3001, OddParity = 3002,
                         Error1 = 3003, EvenParity = 3004, Data = 4010, DataLast = 4017;
}

inline constexpr int kItemRows = 13;
inline constexpr int kSettingsSize = 472;

// Fields of the settings block, in block order.
enum Field : int {
    StartColour, DataColour, ParityColour, Channel, RisingIsZero, FallingIsZero, BitClock, DataLength,
    PositionIndex, PositionOffset, BitOrder, Parity, InaccuracyIndex, Tolerance, IgnoreIdle, BusName,
    RadixActive, DataRadix, WizardFlag, kFieldCount
};

// Decoding positions ("Decoding at the:") and their offsets in bit times.
inline constexpr int kPositionCount = 6;
inline constexpr double kPositionOffsets[kPositionCount] = {0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
// Inaccuracy indexes and their tolerance fractions.
inline constexpr double kTolerances[3] = {0.1, 0.15, 0.2};

namespace detail {
constexpr auto MakeFields()
{
    struct Table {
        SettingField f[kFieldCount];
    } t{};
    t.f[StartColour] = NumberField(0, SettingType::U32, 0xCCCC66);
    t.f[DataColour] = NumberField(4, SettingType::U32, 0x33CC33);
    t.f[ParityColour] = NumberField(8, SettingType::U32, 0xCC3299);
    t.f[Channel] = NumberField(12, SettingType::I32, 0);
    t.f[RisingIsZero] = NumberField(16, SettingType::I32, 1);
    t.f[FallingIsZero] = NumberField(20, SettingType::I32, 0);
    t.f[BitClock] = RangeField(24, SettingType::F64, 1e-6, 1e-15, 1e6);
    t.f[DataLength] = RangeField(32, SettingType::I32, 16, 1, 65535);
    t.f[PositionIndex] = RangeField(36, SettingType::I32, 1, 0, kPositionCount - 1);
    // 0 with index 1 ("0Bit"): a fresh module reads at the first edge.
    t.f[PositionOffset] = RangeField(40, SettingType::F64, 0.0, 0.0, 2.0);
    t.f[BitOrder] = NumberField(48, SettingType::I32, 0);
    t.f[Parity] = RangeField(52, SettingType::I32, 0, 0, 2); // 0 odd, 1 even, 2 none
    t.f[InaccuracyIndex] = RangeField(56, SettingType::I32, 2, 0, 2);
    t.f[Tolerance] = RangeField(64, SettingType::F64, 0.2, 0.1, 0.2);
    t.f[IgnoreIdle] = NumberField(72, SettingType::I32, 0, kSettingKeptOnReset);
    t.f[BusName] = TextField(76, 380, "BUS");
    t.f[RadixActive] = NumberField(456, SettingType::U8, 0);
    t.f[DataRadix] = RangeField(460, SettingType::I32, 2, 0, 3);
    t.f[WizardFlag] = NumberField(464, SettingType::I32, 0, kSettingKeptOnReset);
    return t;
}
inline constexpr auto kFieldTable = MakeFields();
} // namespace detail

inline constexpr std::span<const SettingField> kFields{detail::kFieldTable.f};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("Manchester", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The kind of a last word of `length` bits: 4010 + length mod 8 (signed remainder).
constexpr int16_t DataKindForLength(int length)
{
    return static_cast<int16_t>(kind::Data + length % 8);
}

class ManchesterModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52),
// installed by the setup library when the plug-in loads; without them both
// slots answer 2 (closed).
struct ManchesterSetupWindows {
    int32_t (*sheet)(ManchesterModule&) = nullptr;
    int32_t (*dialog)(ManchesterModule&) = nullptr;
};
void SetManchesterSetupWindows(const ManchesterSetupWindows& windows);

class ManchesterModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<ManchesterModule> {
public:
    ManchesterModule();

    int32_t ShowSetupSheet() override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == static_cast<uint16_t>(kind::PacketStart); }
    BusTruth IsPacketEnd(uint16_t k) override { return k == static_cast<uint16_t>(kind::Idle); }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t GetMemKind(int which) override { return which == 0 ? kind::Idle : 0; }
    BusTruth IsDataKind(int32_t k) override { return k >= kind::Data && k <= kind::DataLast; }
    int32_t RunSetupWizard(int32_t flag) override;
    // Every field at its default; the idle word and the wizard flag kept.
    void ResetSettings() override;
    // Rows "Data" and "Data1".."Data7" take the data colour, the parity rows the parity colour.
    void SyncItemColours() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    double Number(int f) const { return kCodec.Number(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    void SetNumber(int f, double v) { kCodec.SetDouble(settingsBlock, f, v); }
    // A numeric field as stored when in range, else its default.
    double Checked(int f) const { return kCodec.NumberOrDefault(settingsBlock, f); }

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    RadixChoice Radix() override;

private:
    PacketPage m_page;
};

// One decode of the attached record into the main store; true.
bool DecodeManchester(ManchesterModule& module, const CBPOParamters& record);

} // namespace manchester
