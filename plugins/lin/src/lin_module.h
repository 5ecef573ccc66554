// linmod: the LIN decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace linmod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Break = 3000, SynDel = 3001, Start = 3002, Stop = 3003, Parity = 3004,
                         Error = 3005, FrameEnd = 3006, Space = 3007, TimeOut = 3008, WakeUp = 3009,
                         SynField = 4000, Id = 4001, Checksum = 4002, Data = 4004;
}

// Rows of the field-kind table: thirteen served, the space row behind them.
inline constexpr int kItemRows = 14;
inline constexpr int kServedItems = 13;
inline constexpr int kSettingsSize = 480;

// Fields of the settings block, in block order.
enum Field : int {
    BreakColor, SynDelColor, SynFieldColor, IdColor, ChecksumColor, StartColor, StopColor, ParityColor,
    DataColor, BusName, LengthFromId, UseBaudRate, SamplePoint, Channel, BaudRate, MsbFirst, WakeUpColor,
    ChecksumIncludesId, SynFieldRadix, DataRadix, IdRadix, ChecksumRadix, RadixActive, SynFieldRadixEx,
    DataRadixEx, IdRadixEx, ChecksumRadixEx, WizardMode, kFieldCount
};

// Fields that the module's reset (InitBusModule, the setup page's Default) leaves alone.
inline constexpr uint8_t kKept = kSettingKeptOnReset;
inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0x000, SettingType::U32, 0x75AF4C),            // BreakColor
    NumberField(0x004, SettingType::U32, 0x54B8FE),            // SynDelColor
    NumberField(0x008, SettingType::U32, 0xD670DA),            // SynFieldColor
    NumberField(0x00C, SettingType::U32, 0xFF8000),            // IdColor
    NumberField(0x010, SettingType::U32, 0x868686),            // ChecksumColor
    NumberField(0x014, SettingType::U32, 0xCCCC66),            // StartColor
    NumberField(0x018, SettingType::U32, 0x0000CC),            // StopColor
    NumberField(0x01C, SettingType::U32, 0xCC3299),            // ParityColor
    NumberField(0x020, SettingType::U32, 0x33CC33),            // DataColor
    TextField(0x024, 52, "BUS"),                               // BusName
    NumberField(0x058, SettingType::I32, 1),                   // LengthFromId
    NumberField(0x05C, SettingType::I32, 1),                   // UseBaudRate
    RangeField(0x060, SettingType::F32, 0.6, 0.2, 0.8),        // SamplePoint (fraction of a bit)
    NumberField(0x064, SettingType::I32, 0),                   // Channel
    RangeField(0x068, SettingType::I32, 19200, 100, 10000000), // BaudRate
    NumberField(0x06C, SettingType::I32, 0),                   // MsbFirst: 0 "LSB->MSB"
    NumberField(0x070, SettingType::U32, 0x35AC91),            // WakeUpColor
    NumberField(0x088, SettingType::I32, 0),                   // ChecksumIncludesId (enhanced)
    NumberField(0x1B8, SettingType::I32, 2, kKept),            // SynFieldRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(0x1BC, SettingType::I32, 2, kKept),            // DataRadix
    NumberField(0x1C0, SettingType::I32, 2, kKept),            // IdRadix
    NumberField(0x1C4, SettingType::I32, 2, kKept),            // ChecksumRadix
    NumberField(0x1C8, SettingType::U8, 0, kKept),             // RadixActive
    NumberField(0x1CC, SettingType::I32, 4, kKept),            // SynFieldRadixEx (4: module default)
    NumberField(0x1D0, SettingType::I32, 4, kKept),            // DataRadixEx
    NumberField(0x1D4, SettingType::I32, 4, kKept),            // IdRadixEx
    NumberField(0x1D8, SettingType::I32, 4, kKept),            // ChecksumRadixEx
    NumberField(0x1DC, SettingType::I32, 0, kKept),            // WizardMode
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("linmod", kSettingsSize, kServedItems));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class LinModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<LinModule> {
public:
    LinModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Break || k == kind::WakeUp; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::FrameEnd || k == kind::WakeUp; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    int32_t GetMemKind(int which) override { return which == 0 ? 1 : 0; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;

    // ResetLinSettings: the defaults of 0x000-0x088, the number bases and WizardMode kept.
    void ResetSettings() override;
    // What the block holds when the module loads: every default, every other byte zero.
    void ConstructSettings();
    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The ten settings colours into the field-kind table.
    void CopyColours();
    // The signal list: group "LIN2.1", signal "LIN2.1" on Channel.
    void BuildSignalList();

    PacketPage& ListPage() { return m_page; }

    // Decoder state that lives as long as the module.
    double bitTime = 0;        // samples per bit
    uint32_t frameStart = 0;   // falling edge of the frame's break
    int32_t pidValue = 0;      // the protected identifier as sent (enhanced checksum)

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
    // The override flag of the display-format record last answered; -1 before any.
    int m_lastOverride = -1;
};

// The sheet and the setup dialog, installed by the setup library.
using LinSetupWindows = SetupWindowsOf<LinModule>;

// One decode of the attached record into the module's main store; true.
bool DecodeLin(LinModule& module, CBPOParamters& record);
// Whether the two parity bits (P0 in bit 0, P1 in bit 1) follow the LIN rule for
// the identifier whose first bit on the wire is bit 5 of idMsb.
bool CheckIdParity(int idMsb, int parity);
// The response length coded in an identifier (first bit on the wire in bit 5): 2, 2, 4 or 8.
int DataLengthFromId(int idMsb);
// The time-out of an n-byte frame in bit times: trunc((10 n + 45) * 1.4).
int32_t LinTimeoutBits(int n);
// Whether elapsed samples exceed the time-out of an n-byte frame at bitTime samples a bit.
bool IsFrameTimedOut(int n, uint32_t elapsed, double bitTime);
// Whether raw (first bit least significant) is the checksum of the n latest Data
// records before the store's last record, with the identifier when includesId.
bool VerifyLinChecksum(const CBusDataArray& store, int n, int raw, int32_t pidValue, bool includesId, bool msbFirst);
// Bit k of the low n bits moved to bit n - 1 - k (0 when n < 1).
int ReverseBits(int value, int n);

} // namespace linmod
