// lptmod's tables and the slots that are the parallel-port module's own.
#include "lpt_module.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace lpt {

namespace {

// Feeds the framework the parallel-port module's item rows, texts and default colours, and answers
// its queries about kinds, number bases and signals. The constructor copies these rows into the
// item table, and SyncColours later overwrites their colours from the settings. The tables further
// down tie each setting to the kinds it governs, and the query methods walk those tables rather
// than switch on the kind. Decoding itself goes to DecodeLpt, which reads the same settings
// through Setting and may write channel numbers back, so a decode can change what
// RebuildSignalList lists next.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Ack, "ACK", "ACK", 0x008000FF, 0},
    {kind::PaperEnd, "Paper End", "PE", 0x000000CC, 0},
    {kind::Unselect, "Unselect", "US", 0x00EE687B, 0},
    {kind::Autofeed, "Autofeed", "A", 0x0002ADED, 0},
    {kind::Error, "Error", "E", 0x009900CC, 0},
    {kind::Initial, "Initial", "INI", 0x00B074D9, 0},
    {kind::Interrupt, "Interrupt", "IRP", 0x00FF3366, 0},
    {kind::Write, "Write", "WR", 0x005949E6, 8},
    {kind::Read, "Read", "RD", 0x00FD7D50, 8},
    {kind::WriteData, "Write Data", "D", 0x005949E6, 8},
    {kind::ReadData, "Read Data", "D", 0x00FD7D50, 8},
    {kind::WriteAddress, "Write Address", "WA", 0x005949E6, 8},
    {kind::ReadAddress, "Read Address", "RA", 0x00FD7D50, 8},
    {kind::EcpActive, "ECP Active", "EA", 0x00B8B747, 8},
    {kind::Forward, "Forward", "F", 0x0033CC33, 8},
    {kind::Reverse, "Reverse", "R", 0x0035AC91, 8},
    {kind::Unknown, "Unknown", "U", 0x00333333, 0},
};

constexpr int kCaptionSheet = 47;
// First id of a run of three; ShowSetupSheet loads this one.
constexpr int kMessageTooFewChannels = 75;

// Texts stand in runs of three consecutive ids: English, Simplified Chinese, Traditional Chinese.
// The channel counts in the messages follow from eight data lines plus the required lines of a
// mode: 8 + 3 = 11 for SPP and 8 + 4 = 12 for EPP, while ECP needs 8 + 5 = 13.
constexpr BusStringEntry kStrings[] = {
    {17, "Default"},
    {18, "默认"},
    {19, "預設"},
    {26, "OK"},
    {27, "确定"},
    {28, "確定"},
    {29, "Cancel"},
    {30, "取消"},
    {31, "取消"},
    {32, "Help"},
    {33, "帮助"},
    {34, "說明"},
    {kCaptionSheet, "PROTOCOL ANALYZER LPT "},
    {kCaptionSheet + 1, "协议分析仪 LPT "},
    {kCaptionSheet + 2, "協議分析儀 LPT "},
    {72, "The selected channel can't be the same, please reselect!"},
    {73, "所选通道不能相同，请重新选择！"},
    {74, "所選通道不能相同，請重新選擇！"},
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than 10!"},
    {kMessageTooFewChannels + 1, "协议分析仪的子项必须多于10个！"},
    {kMessageTooFewChannels + 2, "協議分析儀的子項必須多於10個！"},
    {84, "When the selected channels are 11 for the Protocol Analyzer, it only can support the SPP/PS2 Mode."},
    {85, "协议分析仪选择11个通道时，只能支持SPP/PS2模式。"},
    {86, "協議分析儀選擇11個通道時，只能支援SPP/PS2模式。"},
    {87, "When the selected channels are 12 for the Protocol Analyzer, it only can support the SPP/PS2 and EPP "
         "Modes."},
    {88, "协议分析仪选择12个通道时，只能支持SPP/PS2和EPP模式。"},
    {89, "協議分析儀選擇12個通道時，只能支援SPP/PS2和EPP模式。"},
    {90, "The selected channel can't be the same, please reselect!"},
    {91, "所选通道不能相同，请重新选择！"},
    {92, "所選通道不能相同，請重新選擇！"},
};

// Which settings colour goes to which rows.
struct ColourRows {
    Field colour;
    // Unused places are zero, and SyncColours skips them.
    std::array<int16_t, 3> kinds;
};
// Error and Unknown have no entry, so SyncColours leaves the colours their rows already have.
constexpr ColourRows kColourRows[] = {
    {AckColor, {kind::Ack}},           {PaperEndColor, {kind::PaperEnd}},
    {UnselectColor, {kind::Unselect}}, {AutofeedColor, {kind::Autofeed}},
    {InitialColor, {kind::Initial}},   {InterruptColor, {kind::Interrupt}},
    {WriteColor, {kind::Write, kind::WriteData, kind::WriteAddress}},
    {ReadColor, {kind::Read, kind::ReadData, kind::ReadAddress}},
    {EcpActiveColor, {kind::EcpActive}}, {ForwardColor, {kind::Forward}},
    {ReverseColor, {kind::Reverse}},
};

// The kind arrays need static storage because kRadixGroups keeps spans into them. Their lengths
// matter too: GetDisplayRadix adds them to its counts.
constexpr uint16_t kWriteKinds[] = {kind::Write, kind::WriteData, kind::WriteAddress};
constexpr uint16_t kReadKinds[] = {kind::Read, kind::ReadData, kind::ReadAddress};
constexpr uint16_t kAckKinds[] = {kind::Ack};
constexpr uint16_t kPaperEndKinds[] = {kind::PaperEnd};
constexpr uint16_t kUnselectKinds[] = {kind::Unselect};
constexpr uint16_t kAutofeedKinds[] = {kind::Autofeed};
constexpr uint16_t kInitialKinds[] = {kind::Initial};
constexpr uint16_t kInterruptKinds[] = {kind::Interrupt};
constexpr uint16_t kEcpActiveKinds[] = {kind::EcpActive};
constexpr uint16_t kForwardKinds[] = {kind::Forward};
constexpr uint16_t kReverseKinds[] = {kind::Reverse};
// The last entry: the Describe flag, with the colour of "Error".
constexpr uint16_t kDescribeKinds[] = {0, kind::Error};
// Each colour repeats the one of the matching row in kRows, so a changed default has to be changed
// in both tables.
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kWriteKinds, 1, 0x005949E6},    {nullptr, kReadKinds, 1, 0x00FD7D50},
    {nullptr, kAckKinds, 1, 0x008000FF},      {nullptr, kPaperEndKinds, 1, 0x000000CC},
    {nullptr, kUnselectKinds, 1, 0x00EE687B}, {nullptr, kAutofeedKinds, 1, 0x0002ADED},
    {nullptr, kInitialKinds, 1, 0x00B074D9},  {nullptr, kInterruptKinds, 1, 0x00FF3366},
    {nullptr, kEcpActiveKinds, 1, 0x00B8B747}, {nullptr, kForwardKinds, 1, 0x0033CC33},
    {nullptr, kReverseKinds, 1, 0x0035AC91},  {nullptr, kDescribeKinds, 1, 0x009900CC},
};

// The number-base groups: their radix fields and kinds.
struct RadixGroup {
    // The first field serves the plain queries, the second the extended ones. A value from 0 to 3
    // picks a base; any other leaves the group out.
    Field radix, radixEx;
    std::span<const uint16_t> kinds;
};
constexpr RadixGroup kRadixGroups[] = {
    {WriteRadix, WriteRadixEx, kWriteKinds},
    {ReadRadix, ReadRadixEx, kReadKinds},
    {EcpActiveRadix, EcpActiveRadixEx, kEcpActiveKinds},
    {ForwardRadix, ForwardRadixEx, kForwardKinds},
    {ReverseRadix, ReverseRadixEx, kReverseKinds},
};

// Accepts two closed runs of kind values, so it depends on how the kinds are numbered: a new kind
// outside both runs would get no caption, no colour and no packet start.
bool NamedKind(uint16_t k)
{
    return (k >= kind::Ack && k <= kind::Interrupt) || (k >= kind::Write && k <= kind::Reverse);
}

// One signal of a mode's list: its name, its channel field, the Use flag it needs (-1: always).
struct SignalEntry {
    const char* name;
    int field;
    int use;
};
// The entries marked -1 in this and the next two tables are the lines the decoder's specs mark as
// required. Table order is only the order of listing.
constexpr SignalEntry kSppSignals[] = {
    {"/Strobe", SppStrobeChannel, -1}, {"/ACK", SppAckChannel, -1},        {"Busy", SppBusyChannel, -1},
    {"PE", SppPaperEndChannel, UsePaperEnd}, {"Select", SppSelectChannel, UseSelect},
    {"/Autofeed", SppAutofeedChannel, UseAutofeed}, {"/Error", SppErrorChannel, UseError},
    {"/Init", SppInitChannel, UseSppInit}, {"/Selin", SppSelinChannel, UseSelin},
};
constexpr SignalEntry kEppSignals[] = {
    {"/Write", EppWriteChannel, -1}, {"/Datastb", EppDataStrobeChannel, -1}, {"/Wait", EppWaitChannel, -1},
    {"/Addstb", EppAddrStrobeChannel, -1}, {"Interrupt", EppInterruptChannel, UseInterrupt},
    {"/Init", EppInitChannel, UseEppInit},
};
constexpr SignalEntry kEcpSignals[] = {
    {"Hostclk", EcpHostClkChannel, -1}, {"Perphclk", EcpPeriphClkChannel, -1},
    {"/Periphack", EcpPeriphAckChannel, -1}, {"AckReverse", EcpAckReverseChannel, -1},
    {"Hostack", EcpHostAckChannel, -1}, {"X_Flag", EcpXFlagChannel, UseXFlag},
    {"Periphrequest", EcpPeriphRequestChannel, UsePeriphRequest},
    {"ReverseRequest", EcpReverseRequestChannel, UseReverseRequest},
    {"1284 Active", Ecp1284ActiveChannel, Use1284Active},
};

} // namespace

LptModule::LptModule()
    : BusModuleOf({FindModuleIdentity("lptmod"), "LPT MODULE V1.01.00", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, {})
{
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

// Zeroing first clears any byte the codec's reset does not write. The item table is not touched
// here, so its colours follow at the next SyncColours.
void LptModule::ResetSettings()
{
    std::fill(std::begin(settingsBlock), std::end(settingsBlock), uint8_t{0});
    kCodec.Reset(settingsBlock);
}

// One setting can colour several rows: WriteColor goes to Write, WriteData and WriteAddress, which
// keeps SPP and EPP writes alike.
void LptModule::SyncColours()
{
    for (const ColourRows& c : kColourRows)
        for (int16_t k : c.kinds)
            if (PacketItemRecord* item = k ? ItemOfKind(k) : nullptr)
                item->colour = static_cast<uint32_t>(Setting(c.colour));
}

int32_t LptModule::ShowSetupSheet()
{
    // No record and too few channels are handled alike: the message appears and the caller gets 0,
    // the same answer as Cancel.
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() < kMinChannels) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    // Without the setup library the sheet closes as Cancel does.
    const int32_t result = LptSetupWindows::Installed().sheet ? LptSetupWindows::RunSheet(*this) : 0;
    // Only a result of 1 carries the colours over to the item rows.
    if (result == 1)
        SyncColours();
    return result;
}

int32_t LptModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    SyncColours();
    return 0;
}

BusTruth LptModule::IsPacketItemShown(uint16_t k)
{
    // Error is answered before the base is asked, because it has no show setting of its own among
    // the page items; kinds without a name are shown too.
    if (k == kind::Error || !NamedKind(k))
        return 1;
    return BusModule::IsPacketItemShown(k);
}

// Answers 1 even when nothing was copied. For a kind without a name the buffer keeps its earlier
// content, so a caller must not take the 1 as proof of a caption.
BusTruth LptModule::GetPacketItemCaption(uint16_t k, char* out)
{
    if (NamedKind(k))
        if (const PacketItemRecord* item = ItemOfKind(k))
            CopyPacketText(out, item->name);
    return 1;
}

// As with the caption, 1 does not mean that a colour was written.
BusTruth LptModule::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction)
{
    if (NamedKind(k))
        m_page.Colour(k, colour, direction);
    return 1;
}

BusTruth LptModule::IsPacketStart(uint16_t k)
{
    return NamedKind(k) ? 1 : 0;
}

// Adds to the counts and never clears them, so the caller provides the starting values. With
// WriteRadix and EcpActiveRadix both 2 and the other groups out of range, m_nCount[2] grows by 3 +
// 1 = 4.
CBusCodeQuery* LptModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    bool active = Setting(RadixActive) != 0;
    if (extended) {
        // The extended query does not depend on RadixActive: one group with a base from 0 to 3 is
        // enough to make it active.
        bool any = false;
        for (const RadixGroup& g : kRadixGroups) {
            const int64_t base = Setting(g.radixEx);
            any = any || (base >= 0 && base < 4);
        }
        // Only ever raises the flag here; without a valid base it keeps the value the caller
        // passed in, whereas the plain query below writes 0 or 1.
        if (any)
            query->m_bOverride = 1;
        active = any;
    } else {
        query->m_bOverride = active ? 1 : 0;
    }
    if (!active)
        return query;
    for (const RadixGroup& g : kRadixGroups) {
        const int64_t base = Setting(extended ? g.radixEx : g.radix);
        // The range test also guards the index into m_nCount.
        if (base >= 0 && base < 4)
            query->m_nCount[base] += static_cast<int32_t>(g.kinds.size());
    }
    return query;
}

// Uses the same groups and range test as GetDisplayRadix, so that the list lengths agree with its
// counts; keep the two in step. RadixActive is not consulted here.
CBusCodeLists* LptModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    RadixKindsByBase byBase;
    for (const RadixGroup& g : kRadixGroups) {
        const int64_t base = Setting(extended ? g.radixEx : g.radix);
        // Groups with the same base are appended in table order: Write and EcpActive both at 1
        // give Write, WriteData, WriteAddress, EcpActive.
        if (base >= 0 && base < 4)
            byBase[static_cast<size_t>(base)].insert(byBase[static_cast<size_t>(base)].end(), g.kinds.begin(),
                                                     g.kinds.end());
    }
    FillRadixLists(*lists, byBase);
    return lists;
}

void LptModule::RebuildSignalList()
{
    BusSignalList& list = Signals();
    // Emptied first, since each run adds the whole list again.
    list.RemoveAll();
    const int group = list.AddGroup("3-WIRE");
    const int64_t mode = Setting(Mode);
    // Any mode other than 1 or 2 lists the SPP signals, although DecodeLpt decodes only modes 0 to
    // 2.
    const int dataField = mode == 1 ? EppDataChannel : mode == 2 ? EcpDataChannel : SppDataChannel;
    // The three tables differ in length, so each is turned into a span to give the conditional one
    // common type.
    const std::span<const SignalEntry> lines = mode == 1   ? std::span<const SignalEntry>(kEppSignals)
                                               : mode == 2 ? std::span<const SignalEntry>(kEcpSignals)
                                                           : std::span<const SignalEntry>(kSppSignals);
    const int64_t db0 = Setting(dataField);
    for (int bit = 0; bit < 8; ++bit) {
        const std::string name = "DB" + std::to_string(bit);
        // The numbers count up from DB0: with DB0 on channel 4, DB7 is listed on 11.
        list.AddSignal(group, name.c_str(), static_cast<int32_t>(static_cast<uint32_t>(db0 + bit)));
    }
    // The Use flag alone decides on an optional line, so a flagged one is listed even while its
    // channel is -1, the value BindLines writes for an optional line it could not bind.
    for (const SignalEntry& s : lines)
        if (s.use < 0 || Setting(s.use) != 0)
            list.AddSignal(group, s.name, static_cast<int32_t>(Setting(s.field)));
}

// Clears the mode-changed flag before the dialog opens, so that a change left from an earlier run
// is not taken for one made in this run.
int32_t LptModule::RunSetupWizard(int32_t arg)
{
    // Without the setup library the dialog ends as Cancel does; the list is
    // rebuilt after every run, whatever closed it.
    m_modeChanged = false;
    SetSetting(WizardArgument, arg);
    const int32_t code = LptSetupWindows::RunDialog(*this, arg);
    RebuildSignalList();
    return code;
}

// The result of DecodeLpt is dropped: it empties the store itself, and a false return needs no
// further step here.
void LptModule::DecodeRecord(CBPOParamters& record)
{
    DecodeLpt(*this, record);
}

void LptModule::AfterDecode(CBPOParamters& record)
{
    // The framework passes over a bus below the required eleven channels; the
    // decode still gives its opening record there.
    if (record.GetChannelCount() < kMinChannels)
        DecodeLpt(*this, record);
}

} // namespace lpt
