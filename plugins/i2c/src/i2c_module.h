// i2cmod: the I2C decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace i2cmod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Start = 3000, Read = 3001, Write = 3002, AddrAck = 3003, AddrNack = 3004,
                         DataAck = 3005, DataNack = 3006, Stop = 3007, Address = 4000, Data = 4001,
                         RegAddr = 4002;
}

inline constexpr int kItemRows = 12;
inline constexpr int kSettingsSize = 624;

// Rows of the field-kind table.
enum Row {
    kStartRow, kAddressRow, kReadRow, kWriteRow, kAddrAckRow, kAddrNackRow, kDataRow, kDataAckRow,
    kDataNackRow, kStopRow, kUnknownRow, kRegAddrRow
};

// Fields of the settings block, in block order.
enum Field : int {
    RwBitEnabled, RwBitInAddress, ContinueAfterNack, ReadBitLevel, AckLevel, AddressBits, DataBits,
    SdaChannel, SclChannel, StartColor, DataColor, ReadColor, WriteColor, AddrAckColor, StopColor,
    AddressName, DataName, BusCaption, AddressColor, AddrNackColor, DataAckColor, DataNackColor,
    RegAddrColor, RwBitCheck, RegAddrEnabled, RegAddrBits, RegAddrName, TimingCheckEnabled,
    StartHoldCheck, StartHoldMin, StartHoldMax, DataHoldCheck, DataHoldMin, DataHoldMax,
    StopSetupCheck, StopSetupMin, StopSetupMax, DataSetupCheck, DataSetupMin, DataSetupMax,
    RadixEnabled, DataRadix, AddressRadix, RegAddrRadix, DataRadixEx, AddressRadixEx, RegAddrRadixEx,
    kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 1),             // RwBitEnabled
    NumberField(4, SettingType::I32, 0),             // RwBitInAddress
    NumberField(8, SettingType::I32, 0),             // ContinueAfterNack
    NumberField(12, SettingType::I32, 1),            // ReadBitLevel
    NumberField(16, SettingType::I32, 0),            // AckLevel
    RangeField(20, SettingType::I32, 7, 1, 28),      // AddressBits
    RangeField(24, SettingType::I32, 8, 1, 28),      // DataBits
    NumberField(28, SettingType::I32, 0),            // SdaChannel
    NumberField(32, SettingType::I32, 1),            // SclChannel
    NumberField(36, SettingType::U32, 0xCCCC66),     // StartColor
    NumberField(40, SettingType::U32, 0x33CC33),     // DataColor
    NumberField(44, SettingType::U32, 0xFD7D3C),     // ReadColor
    NumberField(48, SettingType::U32, 0x5949E6),     // WriteColor
    NumberField(52, SettingType::U32, 0x8000FF),     // AddrAckColor
    NumberField(56, SettingType::U32, 0x0000CC),     // StopColor
    TextField(60, 50, "Address"),                    // AddressName
    TextField(110, 50, "Data"),                      // DataName
    TextField(160, 50, "I2C Data"),                  // BusCaption
    NumberField(212, SettingType::U32, 0x1D72F9),    // AddressColor
    NumberField(216, SettingType::U32, 0x8E75F9),    // AddrNackColor
    NumberField(220, SettingType::U32, 0x89CE8A),    // DataAckColor
    NumberField(224, SettingType::U32, 0x5FCBAB),    // DataNackColor
    NumberField(228, SettingType::U32, 0xFFCF2B),    // RegAddrColor
    NumberField(260, SettingType::I32, 1),           // RwBitCheck
    NumberField(264, SettingType::I32, 0),           // RegAddrEnabled
    RangeField(296, SettingType::I32, 8, 1, 28),     // RegAddrBits
    TextField(344, 200, "Reg Addr"),                 // RegAddrName
    NumberField(544, SettingType::I32, 0),           // TimingCheckEnabled
    NumberField(548, SettingType::I32, 1),           // start hold (tHD:STA)
    NumberField(552, SettingType::F32, 0.5),
    NumberField(556, SettingType::F32, 50.0),
    NumberField(560, SettingType::I32, 1),           // data hold (tHD:DAT)
    NumberField(564, SettingType::F32, 0.2),
    NumberField(568, SettingType::F32, 50.0),
    NumberField(572, SettingType::I32, 1),           // stop setup (tSU:STO)
    NumberField(576, SettingType::F32, 0.5),
    NumberField(580, SettingType::F32, 50.0),
    NumberField(584, SettingType::I32, 1),           // data setup (tSU:DAT)
    NumberField(588, SettingType::F32, 0.2),
    NumberField(592, SettingType::F32, 50.0),
    NumberField(596, SettingType::I32, 0),           // RadixEnabled
    NumberField(600, SettingType::I32, 2),           // DataRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(604, SettingType::I32, 2),           // AddressRadix
    NumberField(608, SettingType::I32, 2),           // RegAddrRadix
    RangeField(612, SettingType::I32, 4, 0, 4),      // DataRadixEx (4: the host's default)
    RangeField(616, SettingType::I32, 4, 0, 4),      // AddressRadixEx
    RangeField(620, SettingType::I32, 4, 0, 4),      // RegAddrRadixEx
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("i2cmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// One timing limit in microseconds, both ends included.
struct TimingLimit {
    bool check;
    double min;
    double max;
};

class I2cModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52, with
// its mode), installed by the setup library when the plug-in loads; without
// them both slots answer closed.
struct I2cSetupWindows {
    int32_t (*sheet)(I2cModule&) = nullptr;
    int32_t (*dialog)(I2cModule&, int32_t mode) = nullptr;
};
void SetI2cSetupWindows(const I2cSetupWindows& windows);

class I2cModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<I2cModule> {
public:
    I2cModule();

    BusTruth InitBusModule(int32_t generation) override;
    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    void GetPacketItemEx(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits,
                         char* shortName, char* flag) const override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Start; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown || k == kind::Stop; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t GetMemKind(int which) override { return which == 1 ? 2 : 1; }
    int32_t GetMemAddressMode(int32_t) override;
    CMemKindLists* FillMemoryKindLists(CMemKindLists* lists) override;
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t arg) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // A width field (1..28), its default outside.
    int Width(int f) const { return static_cast<int>(kCodec.IntOrDefault(settingsBlock, f)); }
    // A timing limit (first of its three fields); a bound that is not finite,
    // or a minimum above the maximum, gives the limit's defaults.
    TimingLimit Limit(int checkField) const;
    // Copies widths, names and colours from the settings into the field-kind table.
    void SyncItemTable();

    PacketPage& ListPage() { return m_page; }
    // The host object kept by FillMemoryKindLists.
    CMemKindLists* KeptMemLists() const { return m_memLists; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    void AfterDecode(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    void CopyColours();
    // The three radix fields of one form: Data, Address, Reg Addr.
    void RadixBases(bool extended, int bases[3]);

    PacketPage m_page;
    CMemKindLists* m_memLists = nullptr;
};

// One decode of the attached record into the module's main store; false when
// the bus has fewer than two channels or starts after its end.
bool DecodeI2c(I2cModule& module, CBPOParamters& record);

} // namespace i2cmod
