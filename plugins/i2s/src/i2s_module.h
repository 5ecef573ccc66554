// i2smod: the I2S decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>
#include <string>

#include "busmodule/module_base.h"

namespace i2smod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Error = 3050, Left = 4001, Right = 4002, LeftText = 5001, RightText = 5002;
}

inline constexpr int kItemRows = 6;
inline constexpr int kSettingsSize = 392;

enum Row { kLeftRow, kRightRow, kUnknownRow, kErrorRow, kLeftTextRow, kRightTextRow };

// Fields of the settings block, in block order.
enum Field : int {
    WordSelectChannel, ClockChannel, DataChannel, DataLengthIndex, Format, LeftColor, RightColor, SamplingEdge,
    Reserved356, Reserved357, WizardMode, RadixActive, RightRadix, LeftRadix, RightFormat, LeftFormat,
    CustomDataLength, CustomDataLengthText, kFieldCount
};

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 0),             // WordSelectChannel (LRCK)
    NumberField(4, SettingType::I32, 1),             // ClockChannel (SCLK)
    NumberField(8, SettingType::I32, 2),             // DataChannel (SD)
    NumberField(12, SettingType::I16, 0),            // DataLengthIndex: 0..3 16/20/24/32, else the custom length
    RangeField(14, SettingType::I16, 0, 0, 3),       // Format: 0 I2S, 1 Left, 2 Right, 3 DSP
    NumberField(16, SettingType::U32, 0xBE8AC5),     // LeftColor
    NumberField(20, SettingType::U32, 0xCAA758),     // RightColor
    NumberField(352, SettingType::I32, 0),           // SamplingEdge: 0 rising, 1 falling
    NumberField(356, SettingType::U8, 0),
    NumberField(357, SettingType::U8, 0),
    NumberField(360, SettingType::I32, 0),           // WizardMode
    NumberField(364, SettingType::U8, 0),            // RadixActive
    NumberField(368, SettingType::I32, 2),           // RightRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    NumberField(372, SettingType::I32, 2),           // LeftRadix
    NumberField(376, SettingType::I32, 4),           // RightFormat: as the radix, 4 the host's default
    NumberField(380, SettingType::I32, 4),           // LeftFormat
    RangeField(384, SettingType::I32, 16, 1, 256),   // CustomDataLength, bits
    NumberField(388, SettingType::I32, 16),          // CustomDataLengthText
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("i2smod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class I2sModule;
// The setup windows: the sheet (slot 15) and the setup dialog (slot 52, with
// its button mode), installed by the setup library when the plug-in loads;
// without them the sheet answers 0 and the dialog Cancel.
void SetI2sSetupWindows(int32_t (*sheet)(I2sModule&), int32_t (*dialog)(I2sModule&, int32_t));

class I2sModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<I2sModule> {
public:
    I2sModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth GetPacketItemCaption(uint16_t k, char* out) override;
    BusTruth GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override;
    BusTruth IsPacketEnd(uint16_t k) override;
    BusTruth GetItemDescription(uint16_t k, char* out) override;
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The word length N: 16, 20, 24 or 32 by index, else the custom length (1..256, else 16).
    int DataBits() const;
    // The format a decode uses (0..3, else "I2S").
    int FormatIndex() const { return static_cast<int>(kCodec.IntOrDefault(settingsBlock, Format)); }
    // The signal list: LRCK, SCLK and SD.
    void BuildI2sSignalList();
    // Colours and widths of the table rows from the settings.
    void SyncItemTable();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// Bits as '1'/'0' characters in, "0x" and upper-case hexadecimal digits out,
// grouped in fours from the last bit (the first group may be shorter).
std::string FormatBitsAsHex(const std::string& bits);

// One decode of the attached record into the module's main store; false when
// the bus has fewer than three channels or starts beyond its end.
bool DecodeI2s(I2sModule& module, CBPOParamters& record);

} // namespace i2smod
