// dmxmod's tables and the slots that are the DMX512 module's own.
#include "dmx_module.h"

#include <cstring>

namespace dmxmod {

namespace {

// Row order must follow enum Row, because SyncItemColours and GetPacketItem address these entries
// by index and not by kind. The last column is 8 for the two rows that carry a byte and 0 for the
// others.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},
    {kind::Break, "Break", "B", 0x75AF4C, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::StartCode, "SC", "SC", 0x00CC00, 8},
    {kind::Mab, "MAB", "MAB", 0xB880FF, 0},
    {kind::Mtbf, "MTBF", "MTBF", 0xF27900, 0},
    {kind::Unknow, "Unknow", "UK", 0x333333, 0},
    {kind::OddParity, "Odd Parity", "OP", 0xCC3299, 0},
    {kind::EvenParity, "Even Parity", "EP", 0xCC3299, 0},
    {kind::Error1, "Error-1", "Err-1", 0x9900CC, 0},
    {kind::Error0, "Error-0", "Err-0", 0x9900CC, 0},
};

// The three range messages spell out the limits as text, so they must change together with
// kMinBitRate to kMaxTolerance.
constexpr BusStringEntry kStrings[] = {
    {8, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {47, "PROTOCOL ANALYZER DMX512"},
    {kBitRateMessage, "Please enter a number between 50 and 1000!"},
    {kSlotsMessage, "Please enter a number between 128 and 2048!"},
    {kToleranceMessage, "Please  input a error range value between 0 and  60%"},
    {50021, "Binary"},
    {50024, "Decimal"},
    {50027, "Hexadecimal"},
    {50030, "ASCII"},
    {50033, "Default"},
    {50036, "D+ Decoding"},
    {50039, "D- Decoding"},
    {50042, "Standard Format"},
    {50045, "Extension Format"},
};

// The packet-list page (module memory only); the idle mark is never listed.
constexpr uint16_t kStartKinds[] = {kind::Start};
constexpr uint16_t kStopKinds[] = {kind::Stop};
constexpr uint16_t kBreakKinds[] = {kind::Break};
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kScKinds[] = {kind::StartCode};
constexpr uint16_t kMabKinds[] = {kind::Mab};
constexpr uint16_t kMtbfKinds[] = {kind::Mtbf};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kParityKinds[] = {kind::OddParity, kind::EvenParity};
constexpr uint16_t kError1Kinds[] = {kind::Error1};
constexpr uint16_t kError0Kinds[] = {kind::Error0};
// These colours are separate literals equal to those in kRows. SyncItemColours writes to the item
// table only, not to this array.
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kStartKinds, 1, 0xCCCC66},    {nullptr, kStopKinds, 1, 0x0000CC},
    {nullptr, kBreakKinds, 1, 0x75AF4C},    {nullptr, kDataKinds, 1, 0x33CC33},
    {nullptr, kScKinds, 1, 0x00CC00},       {nullptr, kMabKinds, 1, 0xB880FF},
    {nullptr, kMtbfKinds, 1, 0xF27900},     {nullptr, kDescribeKinds, 1, 0xFF0505},
    {nullptr, kParityKinds, 1, 0xCC3299},   {nullptr, kError1Kinds, 1, 0x9900CC},
    {nullptr, kError0Kinds, 1, 0x9900CC},
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknow};

} // namespace

// BusModuleStorage stands first in the base list, so the storage whose addresses go to BusModuleOf
// already exists at that point.
DmxModule::DmxModule()
    : BusModuleOf({FindModuleIdentity("dmxmod"), "DMX512 MODULE V1.31", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // The default colours in kFields equal those in kRows, so block and item table agree here
    // without SyncItemColours.
    ResetSettings();
}

void DmxModule::ResetSettings()
{
    // Clearing comes first, since afterwards it would wipe the defaults. It covers the bytes that
    // belong to no field, such as 68 to 87 and 92 to 391.
    std::memset(settingsBlock, 0, sizeof settingsBlock);
    kCodec.Reset(settingsBlock);
}

BusTruth DmxModule::InitBusModule(int32_t)
{
    // With a model id of 0 the call reports 0 and leaves the current settings as they are.
    if (ModelId() == 0)
        return 0;
    ResetSettings();
    return 1;
}

void DmxModule::SyncItemColours()
{
    // One parity colour serves both parity rows. The Unknow and error rows are not listed, so they
    // keep their colours from kRows.
    const struct {
        int field;
        std::initializer_list<int> rows;
    } colours[] = {
        {StartColor, {kStartRow}}, {StopColor, {kStopRow}}, {BreakColor, {kBreakRow}},
        {DataColor, {kDataRow}},   {ScColor, {kScRow}},     {MabColor, {kMabRow}},
        {MtbfColor, {kMtbfRow}},   {ParityColor, {kOddParityRow, kEvenParityRow}},
    };
    for (const auto& c : colours)
        for (int row : c.rows)
            Items()[row].colour = static_cast<uint32_t>(Setting(c.field));
}

int32_t DmxModule::ShowSetupSheet()
{
    const int32_t result = DmxSetupWindows::RunSheet(*this);
    // Any other result leaves the item table's colours as they were.
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t DmxModule::RunSetupWizard(int32_t arg)
{
    // Stored before the dialog runs, so the mode is already in the module handed to it.
    SetSetting(WizardMode, arg);
    // Without a dialog: closed as cancelled; a step of the bus creation rebuilds the list.
    const int32_t result = DmxSetupWindows::RunDialog(*this, arg);
    // Channel is read after the dialog, so a change made there counts. The list is built whatever
    // the result was.
    if (arg == 0)
        BuildBusSignalList("DMX512", "DMX512", static_cast<int>(Setting(Channel)));
    return result;
}

void DmxModule::GetPacketItem(int32_t index, int32_t* k, int32_t* colour, char* name, int32_t* bits) const
{
    GetPacketItemEx(index, k, colour, name, bits, nullptr, nullptr);
    // Stop has 0 in kRows, and this override reports one more than GetPacketItemEx gives. Callers
    // may pass null for bits.
    if (index == kStopRow && bits)
        *bits += 1;
}

BusTruth DmxModule::GetPacketItemCaption(uint16_t k, char* out)
{
    return CaptionFromRows(k, out, static_cast<uint16_t>(kind::Unknow));
}

// Entries are appended at groups.count. The basic form adds both groups; the extended form may add
// none, and with only ScRadixSet on, the start code becomes the first group. Checked turns a
// stored radix outside 0 to 3, say 7, into 2 (hex).
bool DmxModule::GroupedRadix(bool extended, RadixGroups& groups)
{
    // Data first, then the start code; the second form only those the format dialog set.
    if (!extended || Setting(DataRadixSet) != 0)
        groups.groups[groups.count++] = {static_cast<int>(Checked(DataRadix)), kDataKinds};
    if (!extended || Setting(ScRadixSet) != 0)
        groups.groups[groups.count++] = {static_cast<int>(Checked(ScRadix)), kScKinds};
    // The extended form is active regardless of RadixActive, since its groups were already chosen
    // by their own flags.
    groups.countsActive = groups.listsActive = extended || Setting(RadixActive) != 0;
    return true;
}

void DmxModule::DecodeRecord(CBPOParamters& record)
{
    // The bool is dropped here: a decode start beyond the record limit is not reported to the
    // caller.
    DecodeDmx(*this, record);
}

} // namespace dmxmod
