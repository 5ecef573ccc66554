// ps2mod: the PS/2 decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>
#include <limits>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace ps2mod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Start = 3000, ParityFail0 = 3002, ParityFail1 = 3003, ParityPass0 = 3004,
                         Stop = 3005, Ack = 3006, Nack = 3007, ParityPass1 = 3008, Error = 3050,
                         HostToDevice = 3100, DeviceToHost = 3101, LeftPress = 3300, NoPress = 3303,
                         Right = 3308, Left = 3309, Up = 3310, Down = 3311, OverflowX = 3312, OverflowY = 3313,
                         OverflowXY = 3314, NoOverflow = 3315, Data = 4000, XMovement = 4197, YMovement = 4198,
                         ZMovement = 4199, FirstPress = 4200, PressPrintScreen = 4268, PressPause = 4270,
                         LastPress = 4307, FirstRelease = 4400, ReleasePrintScreen = 4468, LastRelease = 4507;
// The release kind of a key is its press kind + 200.
inline constexpr int16_t kReleaseOffset = 200;
} // namespace kind

inline constexpr int kItemRows = 246;
inline constexpr int kSettingsSize = 480;
inline constexpr int kKeyCount = 107;

// Rows of the field-kind table with a fixed place.
enum Row {
    kUnknownRow = 0, kStartRow = 1, kDataRow = 2, kErrorRow = 8, kFirstKeyRow = 29, kFirstReleaseRow = 136,
    kParityPass1Row = 243, kHostToDeviceRow = 244, kDeviceToHostRow = 245
};

// Fields of the settings block, in block order.
enum Field : int {
    ClockChannel, DataChannel, StartColor, DataColor, ParityColor, StopColor, AckColor, MaxClockWidthUs, LsbFirst,
    NackColor, OverflowColor, XyColor, PressColor, ReleaseColor, DeviceDecoding, DeviceKind, RadixActive,
    DataRadix, DeviceToHostEdge, HostToDeviceEdge, TimingCheck, T1Check, T2Check, T3Check, T4Check, T1MinUs,
    T1MaxUs, T2MinUs, T2MaxUs, T3MinUs, T3MaxUs, T4MinUs, T4MaxUs, HostToDeviceColor, DescribeColor,
    DeviceToHostColor, DataRadixEx, PressRadixEx, ReleaseRadixEx, PressRadix, ReleaseRadix, kFieldCount
};

inline constexpr double kMaxInt32 = std::numeric_limits<int32_t>::max();

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 0),                      // ClockChannel
    NumberField(4, SettingType::I32, 1),                      // DataChannel
    NumberField(8, SettingType::U32, 0xCCCC66),               // StartColor
    NumberField(12, SettingType::U32, 0x33CC33),              // DataColor
    NumberField(16, SettingType::U32, 0xCC3299),              // ParityColor
    NumberField(20, SettingType::U32, 0x0000CC),              // StopColor
    NumberField(24, SettingType::U32, 0x8000FF),              // AckColor
    RangeField(28, SettingType::I32, 50, 1, kMaxInt32),       // MaxClockWidthUs
    NumberField(32, SettingType::I32, 1),                     // LsbFirst
    NumberField(36, SettingType::U32, 0x8E75F9),              // NackColor
    NumberField(40, SettingType::U32, 0xB8A347),              // OverflowColor
    NumberField(44, SettingType::U32, 0x93A1EA),              // XyColor
    NumberField(48, SettingType::U32, 0x8B4EF6),              // PressColor
    NumberField(52, SettingType::U32, 0xC998C0),              // ReleaseColor
    NumberField(60, SettingType::I32, 0),                     // DeviceDecoding
    RangeField(64, SettingType::I32, 0, 0, 1),                // DeviceKind: 0 mouse, 1 keyboard
    NumberField(88, SettingType::I32, 0),                     // RadixActive
    NumberField(92, SettingType::I32, 2),                     // DataRadix: 0 binary, 1 decimal, 2 hex, 3 ASCII
    RangeField(96, SettingType::I32, 0, 0, 1),                // DeviceToHostEdge: 0 falling, 1 rising
    RangeField(100, SettingType::I32, 0, 0, 1),               // HostToDeviceEdge: 0 rising, 1 falling
    NumberField(372, SettingType::I32, 0),                    // TimingCheck
    NumberField(376, SettingType::I32, 1),                    // T1Check
    NumberField(380, SettingType::I32, 1),                    // T2Check
    NumberField(384, SettingType::I32, 1),                    // T3Check
    NumberField(388, SettingType::I32, 1),                    // T4Check
    NumberField(392, SettingType::F64, 5.0),                  // T1MinUs
    NumberField(400, SettingType::F64, 25.0),                 // T1MaxUs
    NumberField(408, SettingType::F64, 5.0),                  // T2MinUs
    NumberField(416, SettingType::F64, 25.0),                 // T2MaxUs
    NumberField(424, SettingType::F64, 1.0),                  // T3MinUs
    NumberField(432, SettingType::F64, 25.0),                 // T3MaxUs
    NumberField(440, SettingType::F64, 1.0),                  // T4MinUs
    NumberField(448, SettingType::F64, 25.0),                 // T4MaxUs
    NumberField(456, SettingType::U32, 0x808000),             // HostToDeviceColor
    NumberField(460, SettingType::U32, 0xFF0505),             // DescribeColor
    NumberField(464, SettingType::U32, 0xE2B372),             // DeviceToHostColor
    RangeField(468, SettingType::I16, 4, 0, 4),               // DataRadixEx (4: the module sets none)
    RangeField(470, SettingType::I16, 4, 0, 4),               // PressRadixEx
    RangeField(472, SettingType::I16, 4, 0, 4),               // ReleaseRadixEx
    NumberField(474, SettingType::I16, 2),                    // PressRadix
    NumberField(476, SettingType::I16, 2),                    // ReleaseRadix
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("ps2mod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The mode the toolbar's Keyboard and Mouse buttons choose, merged into the
// settings at the next AttachBusRecord.
struct Ps2ToolbarState {
    int32_t keyboardChecked = -1;
    int32_t mouseChecked = 0;
    int32_t stateValid = 0;
    int32_t decodingOn = 0;
};

// One timing window bound pair in microseconds.
struct TimingWindow {
    double min;
    double max;
};

// The field-kind table's rows, in table order.
extern const PacketItemRow kRows[kItemRows];

// One set-2 key: press kind and make code (extended keys follow 0xE0).
struct Ps2Key {
    int16_t press;
    uint8_t code;
    bool extended;
};
// The keys with a make code (Print Screen and Pause come by sequence).
extern const Ps2Key kKeys[105];
// Field kinds of the key rows, in table order (press rows, then release rows).
extern const uint16_t kPressKinds[kKeyCount];
extern const uint16_t kReleaseKinds[kKeyCount];

class Ps2Module : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<Ps2Module> {
public:
    Ps2Module();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Start; }
    BusTruth IsPacketEnd(uint16_t k) override
    {
        return k == kind::Error || k == kind::HostToDevice || k == kind::DeviceToHost;
    }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t arg) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // A field's value, its default where it lies outside its range.
    int64_t Checked(int f) const { return kCodec.IntOrDefault(settingsBlock, f); }
    // A timing window (its min field); a bound that is not finite, or a minimum
    // above the maximum, gives the window's defaults.
    TimingWindow Window(int minField) const;
    // Row colours from the settings (rows 0 and 8 keep theirs).
    void RefreshColours();
    // The toolbar state from the settings.
    void SyncToolbar();
    // The toolbar state into the settings (filled from them when not yet valid).
    void MergeToolbar();
    Ps2ToolbarState& Toolbar() { return m_toolbar; }
    // The signal list "PS2 2.0" with CLK and DATA; false with fewer than two channels.
    bool BuildPs2SignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
    Ps2ToolbarState m_toolbar;
};

// The sheet and the wizard, installed by ps2mod's setup library.
using Ps2SetupWindows = SetupWindowsOf<Ps2Module>;

// One decode of the attached record into the module's main store; false when
// the bus has fewer than two channels, the start lies beyond the end, or a
// frame's stop bit lies at or beyond the end.
bool DecodePs2(Ps2Module& module, CBPOParamters& record);

} // namespace ps2mod
