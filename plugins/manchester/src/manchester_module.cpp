// Manchester's tables and the slots that are the module's own.
#include "manchester_module.h"

#include <cstring>

namespace manchester {

namespace {

// SyncItemColours and the decoder address these rows by index, so their order must stay. The last
// column of "Data" is only a start value: each decode overwrites it with the data length, capped
// at 8.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Idle, "Unknown", "U", 0x333333, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::OddParity, "Odd Parity", "P", 0xCC3299, 0},
    {kind::EvenParity, "Even Parity", "P", 0xCC3299, 0},
    {kind::Error0, "Error-0", "E", 0xCC3299, 0},
    {kind::Error1, "Error-1", "E", 0xCC3299, 0},
    {4011, "Data1", "D", 0x33CC33, 1},
    {4012, "Data2", "D", 0x33CC33, 2},
    {4013, "Data3", "D", 0x33CC33, 3},
    {4014, "Data4", "D", 0x33CC33, 4},
    {4015, "Data5", "D", 0x33CC33, 5},
    {4016, "Data6", "D", 0x33CC33, 6},
    {4017, "Data7", "D", 0x33CC33, 7},
};
constexpr int kDataRow = 1;

constexpr BusStringEntry kStrings[] = {
    {8, "Default"},
    {11, "PROTOCOL ANALYZER MANCHESTER"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {38, "The best setting is "},
    {41, "The number must be between 1 and 65535!"},
    {44, "Odd Parity"},
    {47, "Even Parity"},
    {56, "Parity check error"},
    {59, "None Parity"},
    {62, "After2Bit"},
    {65, "Pre0.5Bit"},
    {68, "After1.5Bit"},
    {71, "After0.5Bit"},
    {74, "After1Bit"},
    {77, " after transforming by the system!"},
};
constexpr int kDescriptionString = 56;

constexpr uint16_t kStartKinds[] = {kind::Start};
// DataKindForLength picks among these for a short last word: a length of 13 gives 4010 + 13 % 8 =
// 4015.
constexpr uint16_t kDataKinds[] = {4010, 4011, 4012, 4013, 4014, 4015, 4016, 4017};
constexpr uint16_t kParityKinds[] = {kind::Error0, kind::OddParity, kind::Error1, kind::EvenParity};
constexpr uint16_t kDescribeKinds[] = {0};
// The module's option words: START, Data, Parity, Describe.
constexpr PacketPageItem kPageItems[] = {
    {"START", kStartKinds, 1, 0xCCCC66},
    {"Data", kDataKinds, 1, 0x33CC33},
    {"Parity", kParityKinds, 1, 0xCC3299},
    {nullptr, kDescribeKinds, 1, 0xFF0505},
};
// Idle marks, boundaries and packet starts are never listed.
constexpr uint16_t kHiddenKinds[] = {1, 2, 3};

} // namespace

// The storage base comes first in the class's base list, so the item rows and settings block exist
// before the module base receives them.
ManchesterModule::ManchesterModule()
    : BusModuleOf({FindModuleIdentity("Manchester"), "MANCHESTER MODULE V1.05.00", image.items, kItemRows,
                   settingsBlock, &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    // The rows' own colours equal the defaults of the colour fields, so no SyncItemColours call is
    // needed here.
    FillPacketItems(kRows, image.items);
    ResetSettings();
}

void ManchesterModule::ResetSettings()
{
    // Only the settings change; the item rows keep their colours until SyncItemColours runs.
    kCodec.Reset(settingsBlock);
}

void ManchesterModule::SyncItemColours()
{
    PacketItemRecord* items = Items();
    const auto data = static_cast<uint32_t>(Setting(DataColour));
    const auto parity = static_cast<uint32_t>(Setting(ParityColour));
    items[kDataRow].colour = data;
    // Rows 6 to 12 are "Data1" to "Data7", rows 2 to 5 the parity verdicts and errors; the idle
    // row keeps its colour.
    for (int row = 6; row <= 12; ++row)
        items[row].colour = data;
    for (int row = 2; row <= 5; ++row)
        items[row].colour = parity;
}

namespace {
ManchesterSetupWindows& Windows()
{
    // Built on first use, because the setup library installs its windows during static
    // initialisation, possibly before this file's own statics are ready.
    static ManchesterSetupWindows windows;
    return windows;
}
} // namespace

void SetManchesterSetupWindows(const ManchesterSetupWindows& windows)
{
    Windows() = windows;
}

int32_t ManchesterModule::ShowSetupSheet()
{
    const int32_t result = Windows().sheet ? Windows().sheet(*this) : 2;
    // Other results leave the rows' colours alone.
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t ManchesterModule::RunSetupWizard(int32_t flag)
{
    // Stored before the dialog opens, so the dialog can read it from the module.
    SetSetting(WizardFlag, flag);
    const int32_t result = Windows().dialog ? Windows().dialog(*this) : 2;
    // Runs after the dialog, so the list gets the channel as it then stands, and whatever the
    // result was, a cancel included.
    if (flag == 0)
        BuildBusSignalList("MANCHESTER", "MANCHESTER", static_cast<int>(Setting(Channel)));
    return result;
}

BusTruth ManchesterModule::IsPacketItemShown(uint16_t k)
{
    return m_page.IsShown(k) ? 1 : 0;
}

BusTruth ManchesterModule::GetPacketItemCaption(uint16_t k, char* out)
{
    m_page.Caption(k, out);
    return 1;
}

BusTruth ManchesterModule::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction)
{
    // START has an option word but no colour answer.
    if (k != kind::Start)
        m_page.Colour(k, colour, direction);
    // The answer is 1 for START too, with the caller's colour left untouched.
    return 1;
}

BusTruth ManchesterModule::GetItemDescription(uint16_t k, char* out)
{
    // For other kinds the output buffer is not written.
    if (k != kind::Error0 && k != kind::Error1)
        return 0;
    CopyPacketText(out, LoadStringById(kDescriptionString));
    return 1;
}

RadixChoice ManchesterModule::Radix()
{
    return {Setting(RadixActive) != 0, static_cast<int>(Setting(DataRadix)), kDataKinds};
}

void ManchesterModule::DecodeRecord(CBPOParamters& record)
{
    // Settings are read afresh on each decode. The decode also writes back: the "Data" row's bits,
    // and the channel setting when the stored channel is not in the record.
    DecodeManchester(*this, record);
}

} // namespace manchester
