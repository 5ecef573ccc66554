// lptmod: the parallel-port decoder module (its tables, its own slots and the
// SPP, EPP and ECP decoders).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace lpt {

namespace kind {
// The codes are int16_t while the packet slots take uint16_t; each value here is positive, so the
// conversion keeps it.
inline constexpr int16_t Unknown = 1, Ack = 3000, PaperEnd = 3001, Unselect = 3002, Autofeed = 3003, Error = 3004,
                         Initial = 3005, Interrupt = 3006, Write = 4000, Read = 4001, WriteData = 4002,
                         ReadData = 4003, WriteAddress = 4004, ReadAddress = 4005, EcpActive = 4006,
                         Forward = 4007, Reverse = 4008;
}

// Equals the number of kinds above: 8 from Unknown to Interrupt plus 9 from Write to Reverse.
inline constexpr int kItemRows = 17;
// The last field starts at 0x250 and ends at 0x254 (596), so the final four bytes, like the gap
// from 0x104 to 0x24F, belong to no field.
inline constexpr int kSettingsSize = 600;
// Eight data lines and the three fixed SPP lines: strobe, acknowledge and busy.
inline constexpr int kMinChannels = 11;

// Fields of the settings block, in block order.
enum Field : int {
    // Each enumerator is the index of its row in kFields, so a field must be inserted at the same
    // place in both. Mode sits at index 12, among the channel fields.
    EcpHostClkChannel, EcpXFlagChannel, EppWriteChannel, EppWaitChannel, SppStrobeChannel, SppSelinChannel,
    SppSelectChannel, EcpReverseRequestChannel, EcpPeriphRequestChannel, EcpPeriphClkChannel, EcpPeriphAckChannel,
    SppPaperEndChannel, Mode, EppInterruptChannel, SppInitChannel, EppInitChannel, EcpHostAckChannel,
    SppErrorChannel, SppDataEndChannel, SppDataChannel, EcpDataEndChannel, EcpDataChannel, EppDataEndChannel,
    EppDataChannel, SppBusyChannel, EppDataStrobeChannel, EppAddrStrobeChannel, SppAutofeedChannel,
    EcpAckReverseChannel, SppAckChannel, Ecp1284ActiveChannel,
    AckColor, AutofeedColor, EcpActiveColor, ForwardColor, InitialColor, PaperEndColor, InterruptColor, ReadColor,
    ReverseColor, UnselectColor, WriteColor,
    Use1284Active, UseAutofeed, UseError, UseSppInit, UseEppInit, UseInterrupt, UsePaperEnd, UsePeriphRequest,
    UseReverseRequest, UseSelect, UseSelin, UseXFlag,
    RadixActive, WriteRadix, ReadRadix, EcpActiveRadix, ForwardRadix, ReverseRadix, WriteRadixEx, ReadRadixEx,
    EcpActiveRadixEx, ForwardRadixEx, ReverseRadixEx, WizardArgument, kFieldCount
};
// Comes to 31 and counts Mode too, so a loop over this range has to treat index 12 separately.
inline constexpr int kChannelFieldCount = Ecp1284ActiveChannel + 1;

namespace detail {
// The default -1 means that no channel is assigned, which is why the type is signed.
constexpr SettingField Channel(uint16_t offset) { return NumberField(offset, SettingType::I32, -1); }
constexpr SettingField Colour(uint16_t offset, uint32_t def) { return NumberField(offset, SettingType::U32, def); }
constexpr SettingField Flag(uint16_t offset) { return NumberField(offset, SettingType::I32, 0); }
} // namespace detail

// Up to ReverseRadixEx a row's offset is its index times four: SppStrobeChannel is index 4, hence
// 0x10. WizardArgument breaks the pattern, so offsets can't be computed from the index alone.
inline constexpr SettingField kFields[kFieldCount] = {
    detail::Channel(0x00), detail::Channel(0x04), detail::Channel(0x08), detail::Channel(0x0C),
    detail::Channel(0x10), detail::Channel(0x14), detail::Channel(0x18), detail::Channel(0x1C),
    detail::Channel(0x20), detail::Channel(0x24), detail::Channel(0x28), detail::Channel(0x2C),
    NumberField(0x30, SettingType::I32, 0),  // Mode: 0 SPP, 1 EPP, 2 ECP
    detail::Channel(0x34), detail::Channel(0x38), detail::Channel(0x3C), detail::Channel(0x40),
    detail::Channel(0x44), detail::Channel(0x48), detail::Channel(0x4C), detail::Channel(0x50),
    detail::Channel(0x54), detail::Channel(0x58), detail::Channel(0x5C), detail::Channel(0x60),
    detail::Channel(0x64), detail::Channel(0x68), detail::Channel(0x6C), detail::Channel(0x70),
    detail::Channel(0x74), detail::Channel(0x78),
    detail::Colour(0x7C, 0x008000FF), detail::Colour(0x80, 0x0002ADED), detail::Colour(0x84, 0x00B8B747),
    detail::Colour(0x88, 0x0033CC33), detail::Colour(0x8C, 0x00B074D9), detail::Colour(0x90, 0x000000CC),
    detail::Colour(0x94, 0x00FF3366), detail::Colour(0x98, 0x00FD7D50), detail::Colour(0x9C, 0x0035AC91),
    detail::Colour(0xA0, 0x00EE687B), detail::Colour(0xA4, 0x005949E6),
    detail::Flag(0xA8), detail::Flag(0xAC), detail::Flag(0xB0), detail::Flag(0xB4), detail::Flag(0xB8),
    detail::Flag(0xBC), detail::Flag(0xC0), detail::Flag(0xC4), detail::Flag(0xC8), detail::Flag(0xCC),
    detail::Flag(0xD0), detail::Flag(0xD4),
    detail::Flag(0xD8),  // RadixActive
    RangeField(0xDC, SettingType::I32, 2, 0, 3), RangeField(0xE0, SettingType::I32, 2, 0, 3),
    RangeField(0xE4, SettingType::I32, 2, 0, 3), RangeField(0xE8, SettingType::I32, 2, 0, 3),
    RangeField(0xEC, SettingType::I32, 2, 0, 3),
    RangeField(0xF0, SettingType::I32, 4, 0, 4), RangeField(0xF4, SettingType::I32, 4, 0, 4),
    RangeField(0xF8, SettingType::I32, 4, 0, 4), RangeField(0xFC, SettingType::I32, 4, 0, 4),
    RangeField(0x100, SettingType::I32, 4, 0, 4),
    NumberField(0x250, SettingType::I32, 0),  // WizardArgument
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
// The build stops here if a size constant is changed without its counterpart for this module name.
static_assert(ModuleSizesMatch("lptmod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The settings live in a raw block read through kCodec, while the packet list keeps its own flags
// and colours in m_page. The two hold separate colours for the same kinds, so a change to one
// doesn't reach the other by itself.
class LptModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<LptModule> {
public:
    LptModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override;
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t arg) override;
    // Reports the flag that the setup dialog sets through SetModeChanged, as 1 or 0.
    int32_t ReservedFlag() override { return m_modeChanged ? 1 : 0; }
    // The setup dialog reports whether its mode list was changed.
    void SetModeChanged(bool changed) { m_modeChanged = changed; }
    // Every field to its default, the reserved bytes to 0.
    void ResetSettings() override;

    // The 64-bit result holds both a signed -1 and a full unsigned 32-bit colour without changing
    // either.
    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    // Writes the block and nothing else. After changing colours or channels, SyncColours or
    // RebuildSignalList has to be called before the derived tables agree again.
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The eleven settings colours into the field-kind table.
    void SyncColours();
    // The "3-WIRE" signal list of the current mode from the settings.
    void RebuildSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    void AfterDecode(CBPOParamters& record) override;
    // Hands the base the same object as ListPage; the module keeps ownership.
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
    bool m_modeChanged = false;
};

// The sheet and the setup dialog, installed by lptmod's setup library.
using LptSetupWindows = SetupWindowsOf<LptModule>;

// The whole decode into the module's main store; false when the bus has fewer
// than eleven channels or the range is empty.
bool DecodeLpt(LptModule& module, CBPOParamters& record);

} // namespace lpt
