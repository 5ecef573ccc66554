// profibusmod's tables and the slots that are the PROFIBUS module's own.
#include "profibus_module.h"

#include <vector>

namespace profibus {

namespace {

constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0}, {kind::Sync, "Sync", "S", 0xAB6EDD, 0},
    {kind::Start, "Start", "S", 0xCCCC66, 0},     {kind::Parity, "Parity", "P", 0xCC3299, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},       {kind::Da, "DA", "DA", 0x1D72F9, 8},
    {kind::Sa, "SA", "SA", 0xDBB600, 8},          {kind::Fc, "FC", "FC", 0x7F7FFF, 8},
    {kind::Fcs, "FCS", "FCS", 0x868686, 8},       {kind::Ed, "ED", "ED", 0xB13DFF, 8},
    {kind::Sc, "SC", "SC", 0x75AF4C, 8},          {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::Le, "LE", "LE", 0xFFCC33, 8},          {kind::Ler, "LER", "LER", 0xFFCC33, 8},
    {kind::Sd1, "SD1", "SD1", 0x2DBE73, 8},       {kind::Sd2, "SD2", "SD2", 0x2DBE73, 8},
    {kind::Sd3, "SD3", "SD3", 0x2DBE73, 8},       {kind::Sd4, "SD4", "SD4", 0x2DBE73, 8},
    {kind::Error, "Error", "E", 0x9900CC, 0},
};

constexpr int kTitle = 5, kNoChannel = 14, kFormatError = 44;
constexpr BusStringEntry kStrings[] = {
    {kTitle, "PROTOCOL ANALYZER PROFIBUS"},
    {8, "Default"},
    {kNoChannel, "The subitem of Protocol Analyzer must be more than 1!"},
    {35, "OK"},
    {38, "Cancel"},
    {41, "Help"},
    {kFormatError, "Format Error"},
    {kBaudRangeMessage, "Please enter a number between 1 and 12000000!"},
};

// Settings colour of each row the settings colour (rows 0 and 18 keep theirs).
constexpr struct {
    int row;
    int field;
} kRowColours[] = {{1, SyncColor}, {2, StartColor}, {3, ParityColor}, {4, StopColor}, {5, DaColor},
                   {6, SaColor},   {7, FcColor},    {8, FcsColor},    {9, EdColor},   {10, ScColor},
                   {11, DataColor}, {12, LeColor},  {13, LeColor},    {14, SdColor},  {15, SdColor},
                   {16, SdColor},  {17, SdColor}};

// The packet list's entries.
constexpr uint16_t kSyncKinds[] = {kind::Sync};
constexpr uint16_t kStartKinds[] = {kind::Start};
constexpr uint16_t kSdKinds[] = {kind::Sd1, kind::Sd2, kind::Sd3, kind::Sd4};
constexpr uint16_t kParityKinds[] = {kind::Parity};
constexpr uint16_t kStopKinds[] = {kind::Stop};
constexpr uint16_t kDaKinds[] = {kind::Da};
constexpr uint16_t kSaKinds[] = {kind::Sa};
constexpr uint16_t kFcKinds[] = {kind::Fc};
constexpr uint16_t kFcsKinds[] = {kind::Fcs};
constexpr uint16_t kEdKinds[] = {kind::Ed};
constexpr uint16_t kScKinds[] = {kind::Sc};
constexpr uint16_t kLeKinds[] = {kind::Le, kind::Ler};
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr PacketPageItem kPageItems[] = {
    {"Sync", kSyncKinds, 1, 0xAB6EDD},     {"Start", kStartKinds, 1, 0xCCCC66}, {"SD", kSdKinds, 1, 0x2DBE73},
    {"Parity", kParityKinds, 1, 0xCC3299}, {"Stop", kStopKinds, 1, 0x0000CC},   {"DA", kDaKinds, 1, 0x1D72F9},
    {"SA", kSaKinds, 1, 0xDBB600},         {"FC", kFcKinds, 1, 0x7F7FFF},       {"FCS", kFcsKinds, 1, 0x868686},
    {"ED", kEdKinds, 1, 0xB13DFF},         {"SC", kScKinds, 1, 0x75AF4C},       {"LE/LER", kLeKinds, 1, 0xFFCC33},
    {"Data", kDataKinds, 1, 0x33CC33},     {"Describe", kDescribeKinds, 1, 0xFF0202},
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::FormatError, kind::TelegramStart, kind::Error};

// The number-base groups with their kinds and weights, and each group's place
// in the radix array and in the format array (the two arrays differ in order).
struct RadixGroup {
    std::span<const uint16_t> kinds;
    int weight;
    int radixField;
    int formatField;
};
constexpr RadixGroup kGroupsInOrder[kGroups] = {
    {kSdKinds, 4, RadixSd, FormatSd},     {kDaKinds, 1, RadixDa, FormatDa},
    {kFcKinds, 1, RadixFc, FormatFc},     {kFcsKinds, 1, RadixFcs, FormatFcs},
    {kEdKinds, 1, RadixEd, FormatEd},     {kScKinds, 1, RadixSc, FormatSc},
    {kLeKinds, 2, RadixLe, FormatLe},     {kDataKinds, 1, RadixData, FormatData},
    {kSaKinds, 1, RadixSa, FormatSa},
};
// Format 4 "Default" in every group: 9 x 4.
constexpr int kAllDefault = 36;

// Kinds whose caption is their row name.
constexpr uint16_t kCaptionKinds[] = {kind::Start, kind::Parity, kind::Stop, kind::Sync, kind::Da, kind::Sa,
                                      kind::Fc,    kind::Fcs,    kind::Ed,   kind::Sc,   kind::Data, kind::Le,
                                      kind::Ler,   kind::Sd1,    kind::Sd2,  kind::Sd3,  kind::Sd4};

} // namespace

ProfibusModule::ProfibusModule()
    : BusModuleOf({FindModuleIdentity("profibusmod"), "PROFIBUS MODULE 101", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    ResetSettings();
}

void ProfibusModule::RefreshColours()
{
    for (const auto& rc : kRowColours)
        Items()[rc.row].colour = static_cast<uint32_t>(Setting(rc.field));
}

void ProfibusModule::BuildSignalList()
{
    BuildBusSignalList("PROFIBUS", "PROFIBUS", static_cast<int>(Setting(Channel)));
}

int32_t ProfibusModule::ShowSetupSheet()
{
    if (!Record() || Record()->GetChannelCount() < 1) {
        ShowMessage(LoadStringById(kNoChannel));
        return 0;
    }
    const int32_t result = ProfibusSetupWindows::RunSheet(*this);
    if (result == 1)
        RefreshColours();
    return result;
}

int32_t ProfibusModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    RefreshColours();
    return 0;
}

BusTruth ProfibusModule::GetPacketItemCaption(uint16_t k, char* out)
{
    for (uint16_t c : kCaptionKinds)
        if (c == k && out)
            if (const PacketItemRecord* item = ItemOfKind(k))
                CopyPacketText(out, item->name);
    return 1;
}

BusTruth ProfibusModule::GetItemDescription(uint16_t k, char* out)
{
    if (k != kind::FormatError && k != kind::Error)
        return 0;
    if (out)
        CopyPacketText(out, LoadStringById(kFormatError));
    return 1;
}

CBusCodeQuery* ProfibusModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    int sum = 0;
    if (extended)
        for (const RadixGroup& g : kGroupsInOrder) {
            if (!kCodec.InRange(settingsBlock, g.formatField))
                kCodec.ResetField(settingsBlock, g.formatField);
            sum += static_cast<int>(Setting(g.formatField));
        }
    const bool active = extended ? sum < kAllDefault : Setting(RadixActive) != 0;
    query->m_bOverride = active ? 1 : 0;
    if (active)
        for (const RadixGroup& g : kGroupsInOrder) {
            const int64_t base = Setting(extended ? g.formatField : g.radixField);
            if (base >= 0 && base < 4)
                query->m_nCount[base] += g.weight;
        }
    return query;
}

CBusCodeLists* ProfibusModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    RadixKindsByBase byBase;
    for (const RadixGroup& g : kGroupsInOrder) {
        const int64_t base = Setting(extended ? g.formatField : g.radixField);
        if (base >= 0 && base < 4)
            byBase[static_cast<size_t>(base)].insert(byBase[static_cast<size_t>(base)].end(), g.kinds.begin(),
                                                     g.kinds.end());
    }
    FillRadixLists(*lists, byBase);
    return lists;
}

int32_t ProfibusModule::RunSetupWizard(int32_t mode)
{
    // Without a dialog it ends as Cancel does; the list is rebuilt however it ended.
    const int32_t result = ProfibusSetupWindows::RunDialog(*this, mode);
    BuildSignalList();
    return result;
}

void ProfibusModule::BeforeDecode(CBPOParamters&)
{
    if (DecodingExtended())
        RefreshColours();
}

void ProfibusModule::DecodeRecord(CBPOParamters& record)
{
    DecodeProfibus(*this, record);
}

} // namespace profibus
