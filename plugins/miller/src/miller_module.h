// millermod: the decoder module of one Miller-coded (delay modulation) line:
// Start, data words sent most significant bit first, parity, Stop, Error and idle.
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace millermod {

namespace kind {
inline constexpr int16_t Idle = 1, Error0 = 3000, Start = 3001, OddParity = 3002, Error1 = 3003,
                         EvenParity = 3004, Error = 3005, Stop = 3006, Data = 4000, DataLast = 4007;
}

inline constexpr int kItemRows = 16;
inline constexpr int kSettingsSize = 456;

enum Field : int {
    StartColour, DataColour, ParityColour, StopColour, SpareColour, Channel, BitTime, DataLength, StartBit,
    StopOption, Parity, Tolerance, InaccuracyIndex, BusName, RadixActive, DataRadix, DataRadixEx, kFieldCount
};

inline constexpr double kTolerances[3] = {0.05, 0.1, 0.15};

namespace detail {
constexpr auto MakeFields()
{
    struct Table {
        SettingField f[kFieldCount];
    } t{};
    t.f[StartColour] = NumberField(0, SettingType::U32, 0xCCCC66);
    t.f[DataColour] = NumberField(4, SettingType::U32, 0x33CC33);
    t.f[ParityColour] = NumberField(8, SettingType::U32, 0xCC3299);
    t.f[StopColour] = NumberField(12, SettingType::U32, 0x0000CC);
    t.f[SpareColour] = NumberField(16, SettingType::U32, 0xFF0505);
    t.f[Channel] = NumberField(20, SettingType::I32, 0);
    t.f[BitTime] = RangeField(24, SettingType::F64, 0.0001, 1e-15, 1e6);
    t.f[DataLength] = RangeField(32, SettingType::I32, 8, 1, 65535);
    t.f[StartBit] = RangeField(36, SettingType::I32, 1, 0, 1);
    t.f[StopOption] = NumberField(40, SettingType::I32, 0, kSettingKeptOnReset);
    t.f[Parity] = RangeField(44, SettingType::I32, 0, 0, 2);
    t.f[Tolerance] = NumberField(48, SettingType::F64, 0.1);
    t.f[InaccuracyIndex] = RangeField(56, SettingType::I32, 1, 0, 2);
    t.f[BusName] = TextField(60, 380, "BUS");
    t.f[RadixActive] = NumberField(440, SettingType::U8, 0);
    t.f[DataRadix] = NumberField(444, SettingType::I32, 2);
    t.f[DataRadixEx] = NumberField(448, SettingType::I32, 4);
    return t;
}
inline constexpr auto kFieldTable = MakeFields();
} // namespace detail

inline constexpr std::span<const SettingField> kFields{detail::kFieldTable.f};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("millermod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The kind of a word of n bits (1..7 shift the value right by 8 - n; 8 is 4000); 0 for other n.
int16_t BitsToDataKind(int n, int64_t* value);

class MillerModule;
// The setup sheet (slot 15) and dialog (slot 52, with its flag), installed by
// the setup library when the plug-in loads; without them both slots answer 2.
void SetMillerSetupWindows(int32_t (*sheet)(MillerModule&), int32_t (*dialog)(MillerModule&, int32_t));

class MillerModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<MillerModule> {
public:
    MillerModule();

    BusTruth InitBusModule(int32_t generation) override;
    int32_t ShowSetupSheet() override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == static_cast<uint16_t>(kind::Start); }
    BusTruth IsPacketEnd(uint16_t k) override { return k == static_cast<uint16_t>(kind::Idle); }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t GetMemKind(int which) override { return which == 0 ? kind::Idle : 0; }
    BusTruth IsDataKind(int32_t k) override { return k >= kind::Data && k <= kind::DataLast; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t flag) override;
    void ResetSettings() override;
    void SyncItemColours() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    double Number(int f) const { return kCodec.Number(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    void SetNumber(int f, double v) { kCodec.SetDouble(settingsBlock, f, v); }
    // The tolerance when it is one of 0.05, 0.1, 0.15, else the default.
    double CheckedTolerance() const;

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// One decode of the attached record into the main store; false only when a
// start-bit-1 frame begins beyond bar Dp with the decode range on.
bool DecodeMiller(MillerModule& module, const CBPOParamters& record);

} // namespace millermod
