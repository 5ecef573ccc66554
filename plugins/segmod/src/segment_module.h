// segmod: the decoder module of a seven-segment LED display, static or
// multiplexed: segment lines A to G, the decimal point DP and up to eight
// digit-common lines COM0 to COM7, read into digit records with their texts.
#pragma once
#include <cstdint>
#include <string>

#include "busmodule/module_base.h"

namespace segmod {

namespace kind {
inline constexpr int16_t Idle = 1, DataError = 3000, ScanError = 3001, ConcurrentError = 3002, Error = 4000,
                         Digit = 5300, DigitWithPoint = 5321, LastDigit = 5341;
}

inline constexpr int kItemRows = 47;
inline constexpr int kSettingsSize = 912;
inline constexpr int kCharacters = 16;  // 0-9, A, b, C, d, E, F
inline constexpr int kSegments = 7;     // A (bit 6 of a code) .. G (bit 0)
inline constexpr int kComLines = 8;
inline constexpr int kColours = 11;     // 0-9 and the letters

// Fields of the settings block, in block order.
enum Field : int {
    Com0Channel,
    SegmentChannel,                                   // A .. G: SegmentChannel + j
    DpChannel = SegmentChannel + kSegments,
    CommonLevel,                                      // 0: a digit is selected while its COM line is low
    DpUsed,
    Com0Used,
    Colour,                                           // Colour + i, i = 0 .. 10
    ResetWordOne = Colour + kColours,                 // reserved, the reset writes 1
    ResetWordFour,                                    // reserved, the reset writes 4
    ComChannel,                                       // COM1 .. COM7: ComChannel + k - 1
    ComUsed = ComChannel + kComLines - 1,             // COM1 .. COM7: ComUsed + k - 1
    PatternTable = ComUsed + kComLines - 1,           // entry (i, j): PatternTable + 7 i + j
    CharacterSet = PatternTable + kCharacters * kSegments, // 0 hexadecimal, other decimal
    kFieldCount
};

inline constexpr uint32_t kDefaultColours[kColours] = {0x6E9DF2, 0xD9BA8C, 0xC998C0, 0xC4908F, 0xBCAAF3, 0x89CE8A,
                                                       0x93A1EA, 0x5CCBF9, 0x5FCBAB, 0xFFAF66, 0xB77B41};
// The lit segments of each character (A = bit 6 .. G = bit 0).
inline constexpr uint8_t kDefaultCodes[kCharacters] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70,
                                                       0x7F, 0x7B, 0x77, 0x1F, 0x4E, 0x3D, 0x4F, 0x47};

namespace detail {
constexpr auto MakeFields()
{
    struct Table {
        SettingField f[kFieldCount];
    } t{};
    t.f[Com0Channel] = RangeField(0x000, SettingType::I32, -1, -1, 127);
    for (int j = 0; j < kSegments; ++j)
        t.f[SegmentChannel + j] = RangeField(static_cast<uint16_t>(0x004 + 4 * j), SettingType::I32, -1, -1, 127);
    t.f[DpChannel] = RangeField(0x020, SettingType::I32, -1, -1, 127);
    t.f[CommonLevel] = RangeField(0x024, SettingType::I16, 0, 0, 1);
    t.f[DpUsed] = RangeField(0x026, SettingType::U8, 1, 0, 1);
    t.f[Com0Used] = RangeField(0x027, SettingType::U8, 1, 0, 1);
    for (int i = 0; i < kColours; ++i)
        t.f[Colour + i] = NumberField(static_cast<uint16_t>(0x028 + 4 * i), SettingType::U32, kDefaultColours[i]);
    t.f[ResetWordOne] = NumberField(0x06C, SettingType::I32, 1);
    t.f[ResetWordFour] = NumberField(0x1A0, SettingType::I32, 4);
    for (int k = 0; k < kComLines - 1; ++k) {
        t.f[ComChannel + k] = RangeField(static_cast<uint16_t>(0x1A4 + 4 * k), SettingType::I32, -1, -1, 127);
        t.f[ComUsed + k] = RangeField(static_cast<uint16_t>(0x1C0 + k), SettingType::U8, 0, 0, 1);
    }
    for (int e = 0; e < kCharacters * kSegments; ++e)
        t.f[PatternTable + e] = RangeField(static_cast<uint16_t>(0x1C8 + 4 * e), SettingType::I32, -1, -1, 1);
    t.f[CharacterSet] = NumberField(0x388, SettingType::I32, 0);
    return t;
}
inline constexpr auto kFieldTable = MakeFields();
} // namespace detail

inline constexpr std::span<const SettingField> kFields{detail::kFieldTable.f};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("segmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// Roles of the bound channels: COM0, A .. G, DP, COM1 .. COM7.
enum Role : int { RoleCom0 = 0, RoleSegment = 1, RoleDp = 8, RoleCom1 = 9, kRoles = 16 };

// Result bit (count - 1 - i) = value bit i, over the lowest count bits; 0 for a count below 1.
uint32_t ReverseBits(uint32_t value, int count);

class SegmentModule;
// The setup sheet (slot 15), installed by the setup library when the plug-in
// loads; without it the slot answers 2.
void SetSegmentSetupSheet(int32_t (*sheet)(SegmentModule&));
// The setup wizard (slot 52), installed the same way; without it the slot answers 2.
void SetSegmentSetupWizard(int32_t (*wizard)(SegmentModule&, int32_t));
// The Image Display window (slot 61), installed the same way; without it the slot answers 0.
void SetSegmentImageDisplay(int32_t (*window)(SegmentModule&));

class SegmentModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<SegmentModule> {
public:
    SegmentModule();

    int32_t ShowSetupSheet() override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override;
    BusTruth IsPacketEnd(uint16_t k) override { return k == static_cast<uint16_t>(kind::Idle); }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool) override { return query; }
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool) override { return lists; }
    int32_t RunSetupWizard(int32_t flag) override;
    int32_t ShowModuleView() override;
    void SyncItemColours() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    // The stored value when it is valid, else the field's default.
    int64_t Checked(int f) const { return kCodec.IntOrDefault(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // Table entry (character i, segment j).
    int64_t Entry(int i, int j) const { return Setting(PatternTable + kSegments * i + j); }
    void SetEntry(int i, int j, int64_t v) { SetSetting(PatternTable + kSegments * i + j, v); }

    // Writes the default character table for a common level (1: every entry inverted).
    void FillDefaultTable(int commonLevel);
    // The table's first entry -1: it was never filled.
    bool TableNeverFilled() const { return Entry(0, 0) == -1; }
    // Inverts every entry (1 becomes 0, anything else 1).
    void InvertTable();
    // The sixteen codes the decoder compares with: the table's, once filled
    // (the default one for the common level when it was never filled); a
    // table holding anything but -1, 0 and 1 reads as never filled.
    void PatternCodes(uint8_t codes[kCharacters]);
    // Signal group "7-Sengment": A to G, then DP and the COM lines in use.
    void RebuildSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// One pass over the attached record into the main store; false when the bus
// cannot be bound or the start lies after the end.
bool DecodeSegments(SegmentModule& module, const CBPOParamters& record, const uint8_t codes[kCharacters]);

// Binds the roles to the record's channels, rewriting the settings by the
// bus width (7, 8, 9 and more channels); false below 7 channels.
bool BindSegmentChannels(SegmentModule& module, const CBPOParamters& record, const CBPOSubItem* roles[kRoles]);

// The name of a digit kind's row ("8", "b."), prefixed "C0:" .. "C7:" for a
// digit that COM line selected (com -1: none); empty for another kind.
std::string GetDigitText(const SegmentModule& module, int digitKind, int com);

} // namespace segmod
