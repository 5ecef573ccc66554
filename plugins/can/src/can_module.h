// canmod: the CAN decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>
#include <vector>

#include "busmodule/module_base.h"

namespace canmod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Start = 3000, Rtr = 3001, Ide = 3002, Rb0 = 3003, Ack = 3005, End = 3006,
                         Overload = 3008, Nack = 3009, Ncrc = 3010, Srr = 3011, Rb1 = 3012, Error = 3100,
                         Standard = 3502, Extend = 3503, Remote = 3504, BasicId = 4000, Id = 4001, Dlc = 4002,
                         Data = 4003, Crc = 4004, BasicIdId = 4005;
}

// Rows of the field-kind table: nineteen served, the frame types behind them.
inline constexpr int kItemRows = 22;
inline constexpr int kServedItems = 19;
inline constexpr int kSettingsSize = 448;
inline constexpr int kCrcRow = 11;

// Fields of the settings block, in block order.
enum Field : int {
    StartColor, IdColor, ControlColor, DataColor, CrcColor, ErrorColor, Channel, SamplePoint, BitRate,
    ReverseDecoding, StartAfterEnd, IdleBitsStart, BusName, EndColor, OverloadColor, AckColor, NackColor,
    AutoBitRate, CrcWithoutDelimiter, RadixActive, CrcRadix, IdRadix, DataRadix, CombineIds, CrcRadixEx,
    IdRadixEx, DataRadixEx, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0x000, SettingType::U32, 0xCCCC66),            // StartColor
    NumberField(0x004, SettingType::U32, 0xFF8000),            // IdColor
    NumberField(0x008, SettingType::U32, 0x02ADED),            // ControlColor
    NumberField(0x00C, SettingType::U32, 0x33CC33),            // DataColor
    NumberField(0x010, SettingType::U32, 0x868686),            // CrcColor
    NumberField(0x014, SettingType::U32, 0x9900CC),            // ErrorColor
    NumberField(0x018, SettingType::I32, 0),                   // Channel
    RangeField(0x01C, SettingType::F32, 0.6, 0.25, 0.75),      // SamplePoint (fraction of a bit)
    RangeField(0x020, SettingType::U32, 125000, 1, 10000000),  // BitRate
    NumberField(0x024, SettingType::I32, 0),                   // ReverseDecoding
    NumberField(0x028, SettingType::I32, 0),                   // StartAfterEnd
    NumberField(0x02C, SettingType::I32, 1),                   // IdleBitsStart: 1 "111Bit Start"
    TextField(0x030, 52, "BUS"),                               // BusName
    NumberField(0x064, SettingType::U32, 0x0000CC),            // EndColor
    NumberField(0x068, SettingType::U32, 0xB13DFF),            // OverloadColor
    NumberField(0x06C, SettingType::U32, 0x8000FF),            // AckColor
    NumberField(0x070, SettingType::U32, 0x8E75F9),            // NackColor
    NumberField(0x07C, SettingType::I32, 0),                   // AutoBitRate
    NumberField(0x080, SettingType::I32, 0),                   // CrcWithoutDelimiter
    NumberField(0x084, SettingType::I32, 0),                   // RadixActive
    NumberField(0x09C, SettingType::U32, 2),                   // CrcRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(0x0A0, SettingType::U32, 2),                   // IdRadix
    NumberField(0x0A4, SettingType::U32, 2),                   // DataRadix
    NumberField(0x1B0, SettingType::I32, 0),                   // CombineIds
    RangeField(0x1B4, SettingType::I32, 4, 0, 4),              // CrcRadixEx (4: not set)
    RangeField(0x1B8, SettingType::I32, 4, 0, 4),              // IdRadixEx
    RangeField(0x1BC, SettingType::I32, 4, 0, 4),              // DataRadixEx
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("canmod", kSettingsSize, kServedItems));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class CanModule;
// The setup windows of slots 15 and 52 (installed by the library when it has them).
void SetCanSetupWindows(int32_t (*sheet)(CanModule&), int32_t (*wizard)(CanModule&, int32_t));

class CanModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<CanModule> {
public:
    CanModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    // Rows outside 0..18 leave the outputs as they are.
    void GetPacketItemEx(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits,
                         char* shortName, char* flag) const override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Start; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown || k == kind::End; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;
    // The defaults, every byte no field covers zero.
    void ResetSettings() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The settings colours into the field-kind table, and the CRC row's width.
    void PropagateColours();
    // The first-form radix fields back to hexadecimal, the override off, when one is above 3.
    void RepairRadix();
    // The signal list: group "CAN BUS2.0", signal "CAN" on Channel.
    void BuildSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    void KeepExchangeWords(const BusSignalExchange& object) override;

private:
    PacketPage m_page;
};

// One decode of the attached record into the module's main store; false
// only when the bit time cannot be measured.
bool DecodeCan(CanModule& module, CBPOParamters& record);

// The CRC-15 of bits (0 or 1 each) with fifteen zeros appended, by long
// division with the generator 0xC599; true when it equals received.
bool CheckCanCrc(const std::vector<uint32_t>& bits, uint32_t received);
// Removes the stuff bits of an n-bit field value read with them, the runs
// starting from the dominant and recessive counts in progress.
void DestuffField(uint64_t& value, int n, int dominantRun, int recessiveRun);
// Bit length in samples measured from the transitions between two positions; -1 when none can be.
int64_t DetectCanBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to);

} // namespace canmod
