// linmod's tables and the slots that are the LIN module's own.
#include "lin_module.h"

#include <cstring>
#include <string>
#include <vector>

namespace linmod {

namespace {

// Row order matters: kRowColours below addresses these rows by index. The colours of rows 0-8 and
// 12 equal the defaults of the settings fields and are replaced from the settings by CopyColours.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Break, "Break", "B", 0x75AF4C, 0},          {kind::SynDel, "SYN DEL", "SD", 0x54B8FE, 0},
    {kind::SynField, "SYN Field", "SF", 0xD670DA, 8},  {kind::Id, "ID Bit", "IDB", 0xFF8000, 6},
    {kind::Checksum, "Checksum", "C", 0x868686, 8},    {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},            {kind::Parity, "Parity", "P", 0xCC3299, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},            {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},      {kind::TimeOut, "Time Out", "TO", 0x9900CC, 0},
    {kind::WakeUp, "Wake Up", "WU", 0x35AC91, 0},      {kind::Space, "", "", 0x000000, 0},
};

constexpr int kFormatError = 44;
// Ids mostly run in threes: English, then simplified, then traditional Chinese. Id 44 stands
// alone, so it has only the English text.
constexpr BusStringEntry kStrings[] = {
    {5, "PROTOCOL ANALYZER LIN 2.1"},
    {6, "协议分析仪 LIN 2.1"},
    {7, "協議分析儀 LIN 2.1"},
    {8, "Default"},
    {9, "默认"},
    {10, "預設"},
    {14, "Please enter the value of Baud Rate between 100 and 10000000bps"},
    {15, "请输入 100 到 10000000bps 之间的波特率"},
    {16, "請輸入 100 到 10000000bps 之間的鮑率"},
    {35, "OK"},
    {36, "确定"},
    {37, "確定"},
    {38, "Cancel"},
    {39, "取消"},
    {40, "取消"},
    {41, "Help"},
    {42, "帮助"},
    {43, "說明"},
    {kFormatError, "Format Error"},
    {47, "Please enter a number between 20% and 80%"},
    {48, "请输入 20% 到 80% 之间的数"},
    {49, "請輸入 20% 到 80% 之間的數"},
    {50, "Buat Rate cannot match whit Sampling Frequency,\r\n so the LIN analyse will stop"},
    {51, "波特率与采样频率不匹配，\r\n LIN 分析将停止"},
    {52, "鮑率與取樣頻率不匹配，\r\n LIN 分析將停止"},
};
// Not a string of the table: the same text in every language.
constexpr char kTimeOutError[] = "Time out Error";

// LinPacketOptions: the packet list's entries in their order (Start, Stop,
// Error and Unknown stand for no kind: the list never shows them).
constexpr uint16_t kBreakKinds[] = {kind::Break};
constexpr uint16_t kSynDelKinds[] = {kind::SynDel};
constexpr uint16_t kSynFieldKinds[] = {kind::SynField};
constexpr uint16_t kIdKinds[] = {kind::Id};
constexpr uint16_t kChecksumKinds[] = {kind::Checksum};
constexpr uint16_t kParityKinds[] = {kind::Parity};
constexpr uint16_t kDataKinds[] = {kind::Data};
// 0 is none of the values in namespace kind, so this entry matches no record the decoder writes.
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kWakeUpKinds[] = {kind::WakeUp};
// The entries stand at the same positions as rows 0-12 of kRows, so "Wake Up" is at index 12 in
// both; the unnamed ones hold the places of rows without a list entry.
constexpr PacketPageItem kPageItems[] = {
    {"Break", kBreakKinds, 1, 0x75AF4C},   {"SYN DEL", kSynDelKinds, 1, 0x54B8FE},
    {"SYN Field", kSynFieldKinds, 1, 0xD670DA}, {"ID Bit", kIdKinds, 1, 0xFF8000},
    {"Checksum", kChecksumKinds, 1, 0x868686}, {nullptr, {}, 1, 0xCCCC66},
    {nullptr, {}, 1, 0x0000CC},            {"Parity", kParityKinds, 1, 0xCC3299},
    {"Data", kDataKinds, 1, 0x33CC33},     {nullptr, {}, 1, 0x9900CC},
    {nullptr, {}, 1, 0x333333},            {nullptr, kDescribeKinds, 1, 0xFF0505},
    {"Wake Up", kWakeUpKinds, 1, 0x35AC91},
};
// FrameEnd is here although it has no row in kRows: the decoder still stores it as a record.
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Start, kind::Stop, kind::Error,
                                     kind::FrameEnd, kind::Space, kind::TimeOut};

// Settings colour of rows 0-8 and 12.
constexpr RowColour kRowColours[] = {{0, BreakColor}, {1, SynDelColor}, {2, SynFieldColor}, {3, IdColor},
                                     {4, ChecksumColor}, {5, StartColor}, {6, StopColor},   {7, ParityColor},
                                     {8, DataColor},     {12, WakeUpColor}};

// The four radix kinds and their fields, in counting order.
constexpr struct {
    uint16_t kind;
    int field, fieldEx;
} kRadixKinds[] = {{kind::SynField, SynFieldRadix, SynFieldRadixEx},
                   {kind::Data, DataRadix, DataRadixEx},
                   {kind::Id, IdRadix, IdRadixEx},
                   {kind::Checksum, ChecksumRadix, ChecksumRadixEx}};

} // namespace

// BusModuleStorage is the first base, so image and settingsBlock exist before BusModuleOf receives
// them.
LinModule::LinModule()
    : BusModuleOf({FindModuleIdentity("linmod"), "LIN MODULE V2.06.00", image.items, kServedItems, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    ConstructSettings();
}

void LinModule::ConstructSettings()
{
    // The field offsets leave gaps, for example 0x074-0x087 and 0x08C-0x1B7, which no ResetField
    // call reaches; clearing the block first gives them a defined content.
    std::memset(settingsBlock, 0, sizeof settingsBlock);
    // Goes through every field, including those marked kKept, which therefore get their first
    // values here and not from ResetSettings.
    for (int f = 0; f < kFieldCount; ++f)
        kCodec.ResetField(settingsBlock, f);
}

void LinModule::ResetSettings()
{
    // Changes the settings block alone; the item table shows the default colours only once
    // CopyColours has run.
    kCodec.Reset(settingsBlock);
}

void LinModule::CopyColours()
{
    // Rows 9, 10, 11 and 13 (Error, Unknown, Time Out and the space row) have no settings colour
    // and keep the one from kRows.
    CopyRowColours(kRowColours);
}

void LinModule::BuildSignalList()
{
    BuildBusSignalList("LIN2.1", "LIN2.1", static_cast<int>(Setting(Channel)));
}

int32_t LinModule::ShowSetupSheet()
{
    const int32_t result = LinSetupWindows::RunSheet(*this);
    // Only result 1 takes the colours over; after any other result the item table stays as it was.
    if (result == 1)
        CopyColours();
    return result;
}

int32_t LinModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    // Brings the item table in line with the settings block on each attach, even if the block was
    // changed without the sheet.
    CopyColours();
    return 0;
}

// Answers 1 only for Error and TimeOut. A null out is allowed and just asks whether the kind has a
// text.
BusTruth LinModule::GetItemDescription(uint16_t k, char* out)
{
    std::string text;
    if (k == kind::Error)
        text = LoadStringById(kFormatError);
    else if (k == kind::TimeOut)
        text = kTimeOutError;
    else
        return 0;
    if (out) {
        std::strncpy(out, text.c_str(), kPacketItemTextSize - 1);
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand. The caller's buffer must hold kPacketItemTextSize bytes, as strncpy also
        // zero-fills the rest.
        out[kPacketItemTextSize - 1] = 0;
    }
    return 1;
}

CBusCodeQuery* LinModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    bool active = Setting(RadixActive) != 0;
    // The extended form ignores RadixActive: one Ex field below 4 is enough to switch the override
    // on. With the defaults, all 4, it stays off.
    if (extended) {
        active = false;
        for (const auto& r : kRadixKinds)
            active = active || Setting(r.fieldEx) < 4;
    }
    query->m_bOverride = active ? 1 : 0;
    // The flag is kept, not the host's record: the record may be gone when the lists are asked for.
    m_lastOverride = active ? 1 : 0;
    if (active)
        for (const auto& r : kRadixKinds) {
            // Adds to the counts the caller passed in, without clearing them. With RadixActive set
            // and the default bases, all four kinds use base 2, so m_nCount[2] grows by 32. The
            // range test keeps a 4 (module default) from indexing past the four bases.
            const int64_t base = Setting(extended ? r.fieldEx : r.field);
            if (base >= 0 && base < 4)
                query->m_nCount[base] += 8;
        }
    return query;
}

CBusCodeLists* LinModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    std::vector<uint16_t> byBase[4];
    // The extended form relies on the flag left by the latest GetDisplayRadix call of either form,
    // so that call must come first; before any call the flag is -1 and the lists are empty.
    const bool active = extended ? m_lastOverride == 1 : Setting(RadixActive) != 0;
    if (active)
        for (const auto& r : kRadixKinds) {
            // Same fields and range test as in GetDisplayRadix, so the kinds listed under a base
            // are those counted for it.
            const int64_t base = Setting(extended ? r.fieldEx : r.field);
            if (base >= 0 && base < 4)
                byBase[base].push_back(r.kind);
        }
    BusKindArray<uint16_t>* out[4] = {&lists->m_list1, &lists->m_list2, &lists->m_list3, &lists->m_list4};
    // Base b goes to list b + 1, and kinds sharing a base keep the order of kRadixKinds. Inactive
    // bases are passed on as empty vectors.
    for (int b = 0; b < 4; ++b)
        out[b]->FillInPlace(byBase[b]);
    return lists;
}

int32_t LinModule::RunSetupWizard(int32_t mode)
{
    // Stored before the dialog runs, so it stays in the settings block even if the dialog is
    // cancelled.
    SetSetting(WizardMode, mode);
    // Without a dialog it ends as Cancel does.
    const int32_t result = LinSetupWindows::RunDialog(*this, mode);
    // Depends on the mode alone, not on the result: mode 0 rebuilds the signal list from the
    // current Channel even after Cancel.
    if (mode == 0)
        BuildSignalList();
    return result;
}

void LinModule::DecodeRecord(CBPOParamters& record)
{
    // The result can be dropped because DecodeLin returns true on every path, also when it finds
    // no channel or no usable sampling rate.
    DecodeLin(*this, record);
}

} // namespace linmod
