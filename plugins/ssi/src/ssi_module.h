// ssimod: the SSI decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"

namespace ssimod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, WordEnd = 2, Start = 3, Error = 3000, Td = 4001, Rd = 4002;
}

inline constexpr int kServedRows = 4; // the host sees rows 0..3
inline constexpr int kItemRows = 6;   // two more rows follow in memory
inline constexpr int kSettingsSize = 448;

enum Row { kUnknownRow, kRdRow, kTdRow, kErrorRow, kWordEndRow, kStartRow };

// Fields of the settings block, in block order.
enum Field : int {
    RdColour, TdColour, ClockChannel, FrameSyncChannel, DataChannel, BitOrder, DataLength, DataLengthIndex,
    FslSetting, IdleTime, DataRole, NetworkMode, SamplingEdge, UseFrameSyncLine, BusName, CustomFormat, RdRadix,
    TdRadix, WizardMode, RdFormatSet, TdFormatSet, kFieldCount
};

// Fields a reset at load leaves zero (InitBusModule writes them too).
inline constexpr uint8_t kFullResetOnly = 2;

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::U32, 0xFF00C7),   // RdColour
    NumberField(4, SettingType::U32, 0x97359C),   // TdColour
    NumberField(8, SettingType::I32, 0),          // ClockChannel (SLK)
    NumberField(12, SettingType::I32, 1),         // FrameSyncChannel (FS)
    NumberField(16, SettingType::I32, 2),         // DataChannel (RD/TD)
    NumberField(20, SettingType::I32, 0),         // BitOrder: 0 MSB first, 1 LSB first
    RangeField(24, SettingType::I32, 8, 4, 32),   // DataLength, bits
    NumberField(28, SettingType::I32, 0),         // DataLengthIndex
    RangeField(32, SettingType::I32, 0, 0, 3),    // FslSetting
    NumberField(40, SettingType::F64, 5e-9),      // IdleTime, seconds
    RangeField(48, SettingType::I32, 0, 0, 1),    // DataRole: 0 RD, 1 TD
    NumberField(52, SettingType::U8, 0),          // NetworkMode
    NumberField(53, SettingType::U8, 0),          // SamplingEdge: 0 falling, 1 rising
    NumberField(54, SettingType::U8, 1),          // UseFrameSyncLine
    TextField(55, 77, "BUS"),                     // BusName
    NumberField(132, SettingType::I32, 0, kFullResetOnly), // CustomFormat
    NumberField(164, SettingType::I32, 2, kFullResetOnly), // RdRadix
    NumberField(168, SettingType::I32, 2, kFullResetOnly), // TdRadix
    NumberField(440, SettingType::I32, 0),                 // WizardMode
    NumberField(444, SettingType::U8, 0, kFullResetOnly),  // RdFormatSet
    NumberField(445, SettingType::U8, 0, kFullResetOnly),  // TdFormatSet
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("ssimod", kSettingsSize, kServedRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class SsiModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52, with
// its button mode), installed by the setup library when the plug-in loads;
// without them the sheet answers 0 and the dialog Cancel.
void SetSsiSetupWindows(int32_t (*sheet)(SsiModule&), int32_t (*dialog)(SsiModule&, int32_t));

class SsiModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<SsiModule> {
public:
    SsiModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth GetPacketItemCaption(uint16_t k, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Start; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::Unknown; }
    BusTruth GetItemDescription(uint16_t k, char*) override { return k == kind::Error; }
    int32_t GetMemKind(int which) override { return which == 0 ? 1 : 0; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    void SetIdleTime(double seconds) { kCodec.SetDouble(settingsBlock, IdleTime, seconds); }
    // The word length a decode uses: 4..32, else 8.
    int DataBits() const { return static_cast<int>(kCodec.IntOrDefault(settingsBlock, DataLength)); }
    // The signal list: SLK, FS (with the FS line) and RD/TD; a two-channel bus
    // is put on virtual frame sync. False below two channels.
    bool RebuildSsiSignalList();
    // The load-time defaults (the display-format fields stay zero).
    void LoadTimeDefaults();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// One decode of the attached record into the module's main store.
void DecodeSsi(SsiModule& module, CBPOParamters& record);

} // namespace ssimod
