// profibusmod: the PROFIBUS decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace profibus {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Start = 3002, Parity = 3003, Stop = 3004, FormatError = 3021,
                         TelegramStart = 3022, Sync = 3100, Error = 3115, Da = 4005, Sa = 4006, Fc = 4007,
                         Fcs = 4008, Ed = 4009, Sc = 4010, Data = 4012, Le = 4013, Ler = 4014, Sd1 = 4015,
                         Sd2 = 4016, Sd3 = 4017, Sd4 = 4018;
}

inline constexpr int kItemRows = 19;
inline constexpr int kSettingsSize = 456;
inline constexpr int kGroups = 9;
// The baud range of the setup edits and their message (string 62).
inline constexpr int kMaxBaudRate = 12000000, kBaudRangeMessage = 62;

// Fields of the settings block, in block order.
enum Field : int {
    SyncColor, StartColor, SdColor, ParityColor, StopColor, DaColor, SaColor, FcColor, FcsColor, EdColor,
    ScColor, LeColor, DataColor, RadixActive, Channel, BaudRate, BitOrder, AutoBaud, Inverted,
    RadixSd, RadixDa, RadixFc, RadixFcs, RadixEd, RadixSc, RadixLe, RadixData, RadixSa,
    FormatSd, FormatDa, FormatSa, FormatFc, FormatFcs, FormatEd, FormatSc, FormatLe, FormatData, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::U32, 0xAB6EDD),   // SyncColor
    NumberField(4, SettingType::U32, 0xCCCC66),   // StartColor
    NumberField(8, SettingType::U32, 0x2DBE73),   // SdColor (SD1..SD4)
    NumberField(16, SettingType::U32, 0xCC3299),  // ParityColor
    NumberField(20, SettingType::U32, 0x0000CC),  // StopColor
    NumberField(24, SettingType::U32, 0x1D72F9),  // DaColor
    NumberField(28, SettingType::U32, 0xDBB600),  // SaColor
    NumberField(32, SettingType::U32, 0x7F7FFF),  // FcColor
    NumberField(36, SettingType::U32, 0x868686),  // FcsColor
    NumberField(40, SettingType::U32, 0xB13DFF),  // EdColor
    NumberField(44, SettingType::U32, 0x75AF4C),  // ScColor
    NumberField(48, SettingType::U32, 0xFFCC33),  // LeColor (LE and LER)
    NumberField(52, SettingType::U32, 0x33CC33),  // DataColor
    NumberField(80, SettingType::I32, 0),         // RadixActive (Data Format "Activate")
    NumberField(388, SettingType::I32, 0),        // Channel
    NumberField(392, SettingType::I32, 9600),     // BaudRate (bit/s)
    NumberField(396, SettingType::I32, 0),        // BitOrder: 0 "LSB->MSB", 1 "MSB->LSB"
    NumberField(400, SettingType::U8, 0),         // AutoBaud
    NumberField(401, SettingType::U8, 0),         // Inverted ("Data Reverse Decoding")
    // Radix (0 binary, 1 decimal, 2 hex, 3 ASCII) in the order SD, DA, FC, FCS, ED, SC, LE/LER, Data, SA.
    NumberField(402, SettingType::I16, 2), NumberField(404, SettingType::I16, 2), NumberField(406, SettingType::I16, 2),
    NumberField(408, SettingType::I16, 2), NumberField(410, SettingType::I16, 2), NumberField(412, SettingType::I16, 2),
    NumberField(414, SettingType::I16, 2), NumberField(416, SettingType::I16, 2), NumberField(418, SettingType::I16, 2),
    // Format (the radix values and 4 "Default") in the order SD, DA, SA, FC, FCS, ED, SC, LE/LER, Data.
    RangeField(420, SettingType::I32, 4, 0, 4), RangeField(424, SettingType::I32, 4, 0, 4),
    RangeField(428, SettingType::I32, 4, 0, 4), RangeField(432, SettingType::I32, 4, 0, 4),
    RangeField(436, SettingType::I32, 4, 0, 4), RangeField(440, SettingType::I32, 4, 0, 4),
    RangeField(444, SettingType::I32, 4, 0, 4), RangeField(448, SettingType::I32, 4, 0, 4),
    RangeField(452, SettingType::I32, 4, 0, 4),
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("profibusmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class ProfibusModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<ProfibusModule> {
public:
    ProfibusModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::TelegramStart; }
    BusTruth IsPacketEnd(uint16_t) override { return 0; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The settings colours into the field-kind rows (Unknown and Error keep theirs).
    void RefreshColours();
    // The signal list: group "PROFIBUS", signal "PROFIBUS" on Channel.
    void BuildSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// The sheet and the setup dialog, installed by the setup library.
using ProfibusSetupWindows = SetupWindowsOf<ProfibusModule>;

// The rate "Auto" shows: 1 / (W x sample period) truncated, W measured on
// channel over the decode range (falling start edges, rising when inverted);
// 0 when nothing can be measured or the channel has no capture.
int64_t MeasureProfibusRate(const CBPOParamters& record, const CBPOSubItem& channel, bool inverted);

// One character as ReadProfibusCharacter reads it.
struct ProfibusCharacter {
    uint32_t start = 0;     // start edge
    uint32_t dataPos = 0;   // first data bit
    uint32_t parityPos = 0;
    uint32_t stopPos = 0;
    int32_t parityOk = 2;   // 1 right, 0 wrong, 2 none read yet
    uint32_t value = 0;
    int64_t end = 0;        // one bit past the stop bit's start, the fraction carried
};

// One decode of the attached record into the module's main store; false when
// the automatic rate measurement gives 0 or the decode start lies beyond its end.
bool DecodeProfibus(ProfibusModule& module, CBPOParamters& record);

// The mean start-level pulse (one or two bits) between two positions in
// samples, K the edge type that starts such a pulse: 0 on a line without
// transitions or a range without intervals; the shortest qualifying pulse
// (0xFFFFFFFF when none qualifies) when no pulse fits one or two bits.
uint32_t MeasureProfibusBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, int edgeKind);

// The bit time the automatic rate reads the characters between two positions
// at, from the measured pulse `measured`: the bit time at which the 11-bit
// characters line up (FitBitTime).
double ProfibusCharacterBitTime(const CBPOSubItem& channel, uint32_t from, uint32_t to, uint32_t measured,
                                bool inverted);

} // namespace profibus
