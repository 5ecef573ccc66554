// ssimod's tables and the slots that are the SSI module's own.
#include "ssi_module.h"

#include <cstring>

namespace ssimod {

namespace {

// Rows must stay in the order of enum Row, since the colours and bit widths are later written
// through Items()[kRdRow] and Items()[kTdRow]. WordEnd repeats the caption and colour of Unknown.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0}, {kind::Rd, "RD", "RD", 0xFF00C7, 8},
    {kind::Td, "TD", "TD", 0x97359C, 8},          {kind::Error, "Error", "ERR", 0x9900CC, 0},
    {kind::WordEnd, "Unknown", "UK", 0x333333, 0}, {kind::Start, "Start", "S", 0, 0},
};

// Shared by the table entry and the lookup in ShowSetupSheet, so the two can't drift apart.
// Strings are found by this id, not by their place in the table.
constexpr int kMessageTooFewChannels = 24;

constexpr BusStringEntry kStrings[] = {
    {21, "PROTOCOL ANALYZER ssimod"},
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than  one!"},
    {2, "Default"},
    {8, "OK"},
    {11, "Cancel"},
    {14, "Help"},
    {27, "Data bits must be between 4 and 32"},
    {30, "RD(Receive Data)"},
    {33, "TD(Trans Data)"},
    {45, "Perfect value is "},
    {48, "The selected channel can't be the same, please reselect!"},
    {51, "Falling Edge"},
    {54, "Rising Edge"},
    {57, "Please check you input the word"},
    {60, "Normal"},
    {63, "Network"},
};

// The packet display table: RD, TD and the description line; the framing kinds never show.
constexpr uint16_t kRdKinds[] = {kind::Rd};
constexpr uint16_t kTdKinds[] = {kind::Td};
// Matches none of the kind constants, so the description line stands for no decoded field.
constexpr uint16_t kDescribeKinds[] = {0};
constexpr PacketPageItem kPageItems[] = {
    {"RD", kRdKinds, 1, 0xFF00C7}, {"TD", kTdKinds, 1, 0x97359C}, {nullptr, kDescribeKinds, 1, 0xFF0505}};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::WordEnd, kind::Start, kind::Error};

// Both pointers are null from constant initialization, which precedes any dynamic initializer. A
// value installed while the library loads is therefore not overwritten later.
int32_t (*g_sheet)(SsiModule&) = nullptr;
int32_t (*g_dialog)(SsiModule&, int32_t) = nullptr;

} // namespace

void SetSsiSetupWindows(int32_t (*sheet)(SsiModule&), int32_t (*dialog)(SsiModule&, int32_t))
{
    g_sheet = sheet;
    g_dialog = dialog;
}

// BusModuleStorage is the first base, so image and settingsBlock exist before BusModuleOf receives
// them. The base is told of kServedRows rows, while all kItemRows are filled here.
SsiModule::SsiModule()
    : BusModuleOf({FindModuleIdentity("ssimod"), "SSI MODULE V1.08.00", image.items, kServedRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    LoadTimeDefaults();
}

// Reset writes the table defaults first, then the flagged fields are cleared; the reverse order
// would bring the defaults back. RdRadix, for example, goes to 2 and then to 0.
void SsiModule::LoadTimeDefaults()
{
    kCodec.Reset(settingsBlock);
    for (int f = 0; f < kFieldCount; ++f)
        if (kFields[f].flags & kFullResetOnly)
            kCodec.SetInt(settingsBlock, f, 0);
}

int32_t SsiModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() < 2) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    const int32_t result = g_sheet ? g_sheet(*this) : 0;
    // Only a result of 1 copies the colours into the item rows; after any other result the rows
    // keep what they had.
    if (result == 1) {
        Items()[kRdRow].colour = static_cast<uint32_t>(Setting(RdColour));
        Items()[kTdRow].colour = static_cast<uint32_t>(Setting(TdColour));
    }
    return result;
}

// The colours are written after the base call, so the stored settings have the last word over the
// rows.
int32_t SsiModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    Items()[kRdRow].colour = static_cast<uint32_t>(Setting(RdColour));
    Items()[kTdRow].colour = static_cast<uint32_t>(Setting(TdColour));
    return 0;
}

// Answers 1 for every kind; for those other than RD and TD the buffer is left untouched.
BusTruth SsiModule::GetPacketItemCaption(uint16_t k, char* out)
{
    // RD and TD only; the description line has no caption.
    if (k == kind::Rd || k == kind::Td)
        CopyPacketText(out, k == kind::Rd ? "RD" : "TD");
    return 1;
}

// Adds to the counts already in the query, one for each active role. With CustomFormat set and
// both radixes 2, m_nCount[2] grows by 2. A role without its own format is passed as -1 and
// skipped, as is a base outside 0 to 3.
CBusCodeQuery* SsiModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    const bool rd = extended ? Setting(RdFormatSet) != 0 : Setting(CustomFormat) != 0;
    const bool td = extended ? Setting(TdFormatSet) != 0 : Setting(CustomFormat) != 0;
    query->m_bOverride = extended ? 1 : (Setting(CustomFormat) != 0 ? 1 : 0);
    const int64_t bases[2] = {rd ? Setting(RdRadix) : -1, td ? Setting(TdRadix) : -1};
    for (int64_t b : bases)
        if (b >= 0 && b < 4)
            query->m_nCount[b] += 1;
    return query;
}

// Names the kinds behind the counts of GetDisplayRadix, so the conditions in both must change
// together. In the example there, base 2 lists Rd and then Td.
CBusCodeLists* SsiModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    const bool rd = extended ? Setting(RdFormatSet) != 0 : Setting(CustomFormat) != 0;
    const bool td = extended ? Setting(TdFormatSet) != 0 : Setting(CustomFormat) != 0;
    RadixKindsByBase byBase;
    if (rd && Setting(RdRadix) >= 0 && Setting(RdRadix) < 4)
        byBase[static_cast<size_t>(Setting(RdRadix))].push_back(kind::Rd);
    if (td && Setting(TdRadix) >= 0 && Setting(TdRadix) < 4)
        byBase[static_cast<size_t>(Setting(TdRadix))].push_back(kind::Td);
    FillRadixLists(*lists, byBase);
    return lists;
}

// The old list is cleared and the group added before the channel count is checked, so a false
// result leaves an SSI group without signals.
bool SsiModule::RebuildSsiSignalList()
{
    BusSignalList& signals = Signals();
    signals.RemoveAll();
    const int group = signals.AddGroup("SSI");
    const int n = Record() ? Record()->GetChannelCount() : 0;
    if (n < 2)
        return false;
    // This changes the stored setting, not just the list, and must come before the FS test below.
    // A later bus with more channels doesn't turn the FS line back on here.
    if (n == 2)
        SetSetting(UseFrameSyncLine, 0);
    signals.AddSignal(group, "SLK", static_cast<int>(Setting(ClockChannel)));
    if (Setting(UseFrameSyncLine) != 0)
        signals.AddSignal(group, "FS", static_cast<int>(Setting(FrameSyncChannel)));
    signals.AddSignal(group, "RD/TD", static_cast<int>(Setting(DataChannel)));
    return true;
}

// The mode is stored before the dialog opens. In mode 0 the signal list is rebuilt whatever the
// dialog returned, even when none is installed and the result is 2.
int32_t SsiModule::RunSetupWizard(int32_t mode)
{
    SetSetting(WizardMode, mode);
    const int32_t result = g_dialog ? g_dialog(*this, mode) : 2;
    if (mode == 0)
        RebuildSsiSignalList();
    return result;
}

void SsiModule::BeforeDecode(CBPOParamters& record)
{
    // The word length may have changed since the rows were filled, so both widths are refreshed
    // before each decode.
    Items()[kRdRow].bits = DataBits();
    Items()[kTdRow].bits = DataBits();
    // A bus too short for the decoder still gets its opening idle record.
    if (record.GetChannelCount() < Identity().requiredChannels)
        DecodeSsi(*this, record);
}

void SsiModule::DecodeRecord(CBPOParamters& record)
{
    DecodeSsi(*this, record);
}

} // namespace ssimod
