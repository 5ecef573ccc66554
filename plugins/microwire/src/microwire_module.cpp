// microwiremod's tables and the slots that are the Microwire module's own.
#include "microwire_module.h"

namespace microwiremod {

namespace {

// Row r of the first eight describes kind 4000 + r, and the last column is the word's bit count: a
// 3-bit word has kind 4003, so row 3 says 3. Row 0 is the whole byte with 8. SyncItemTable
// recolours rows 0 to 7 by index, so the idle row must stay last.
constexpr PacketItemRow kRows[kItemRows] = {
    {4000, "Data", "D", 0x33CC33, 8}, {4001, "Data", "D", 0x33CC33, 1}, {4002, "Data", "D", 0x33CC33, 2},
    {4003, "Data", "D", 0x33CC33, 3}, {4004, "Data", "D", 0x33CC33, 4}, {4005, "Data", "D", 0x33CC33, 5},
    {4006, "Data", "D", 0x33CC33, 6}, {4007, "Data", "D", 0x33CC33, 7}, {kind::Unknown, "Unknown", "U", 0x333333, 0},
};

constexpr int kMessageTooFewChannels = 14;

constexpr BusStringEntry kStrings[] = {
    {11, "PROTOCOL ANALYZER MICROWIRE"},
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than two!"},
    {8, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {71, "The selected channel can't be the same, please reselect!"},
};

// The packet-list page: the eight data kinds share one shown flag and one list
// colour (stored for every one of them); idle and frame marks never show.
constexpr uint16_t kDataKinds[] = {4000, 4001, 4002, 4003, 4004, 4005, 4006, 4007};
constexpr PacketPageItem kPageItems[] = {{"Data", kDataKinds, 1, 0x33CC33}};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::FrameStart};

// Both stay null until SetMicrowireSetupWindows is called, and the two callers test them before
// use.
int32_t (*g_sheet)(MicrowireModule&) = nullptr;
int32_t (*g_dialog)(MicrowireModule&, int32_t) = nullptr;

} // namespace

void SetMicrowireSetupWindows(int32_t (*sheet)(MicrowireModule&), int32_t (*dialog)(MicrowireModule&, int32_t))
{
    g_sheet = sheet;
    g_dialog = dialog;
}

// The storage base stands first in the class's base list, so it is constructed before BusModuleOf
// receives pointers into it.
MicrowireModule::MicrowireModule()
    : BusModuleOf({FindModuleIdentity("microwiremod"), "MICRO-WIRE V1.07.00", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // At load the display format is left unset; InitBusModule writes every default.
    kCodec.Reset(settingsBlock);
    // Must follow Reset, which would write the table's default of 2 over this 0.
    SetSetting(Field::Radix, 0);
}

void MicrowireModule::SyncItemTable()
{
    PacketItemRecord* items = Items();
    items[kDataRow].bits = 8;
    for (int r = 0; r < 8; ++r)
        items[r].colour = static_cast<uint32_t>(Setting(DataColor));
}

int32_t MicrowireModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    // The sheet needs three channels in either framing: a record with two is refused with the
    // message, as is having no record.
    if (!record || record->GetChannelCount() <= 2) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    const int32_t result = g_sheet ? g_sheet(*this) : 0;
    // Only an OK (1) refreshes the item rows; any other answer leaves their colours as they were.
    if (result == 1)
        SyncItemTable();
    return result;
}

int32_t MicrowireModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    SyncItemTable();
    return 0;
}

RadixChoice MicrowireModule::Radix()
{
    // The switch and the base travel separately, so the base is passed on even while RadixActive
    // is 0.
    return {Setting(RadixActive) != 0, static_cast<int>(kCodec.IntOrDefault(settingsBlock, Field::Radix)), kDataKinds};
}

void MicrowireModule::BuildMicrowireSignalList()
{
    BusSignalList& signals = Signals();
    // Emptying the list first keeps repeated wizard runs from piling up groups.
    signals.RemoveAll();
    const int group = signals.AddGroup("MicroWIRE");
    signals.AddSignal(group, "Slk", static_cast<int>(Setting(ClockChannel)));
    signals.AddSignal(group, "SS", static_cast<int>(Setting(SelectChannel)));
    signals.AddSignal(group, "Data", static_cast<int>(Setting(DataChannel)));
}

int32_t MicrowireModule::RunSetupWizard(int32_t mode)
{
    // Stored before the dialog opens, so the mode stays recorded even when the user cancels.
    SetSetting(WizardMode, mode);
    const int32_t result = g_dialog ? g_dialog(*this, mode) : 2;
    // Mode 0 rebuilds the list whatever the result, so Back and Cancel do it too, from the
    // settings as they then stand.
    if (mode == 0)
        BuildMicrowireSignalList();
    return result;
}

void MicrowireModule::DecodeRecord(CBPOParamters& record)
{
    DecodeMicrowire(*this, record);
}

} // namespace microwiremod
