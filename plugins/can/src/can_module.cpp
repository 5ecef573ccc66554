// canmod's tables and the slots that are the CAN module's own.
#include "can_module.h"

#include <cstring>
#include <string>

namespace canmod {

namespace {

// The order is a contract: kRowColours and kCrcRow address rows by position, so Crc must stay at
// index 11 and the three frame types behind the nineteen served rows. The last column is a width
// in bits, 29 = 11 + 18 for the joined identifier. Rows 1 to 18 hold the default settings colours,
// so the table is right before the first PropagateColours.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0},      {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Rtr, "RTR", "RTR", 0x02ADED, 0},             {kind::Ide, "IDE", "IDE", 0x02ADED, 0},
    {kind::Rb0, "RB0", "RB0", 0x02ADED, 0},             {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::Overload, "Overload", "O", 0xB13DFF, 0},     {kind::BasicId, "Basic ID", "BI", 0xFF8000, 11},
    {kind::Id, "ID", "ID", 0xFF8000, 18},               {kind::Dlc, "DLC", "DLC", 0x02ADED, 4},
    {kind::Data, "Data", "D", 0x33CC33, 8},             {kind::Crc, "CRC", "CRC", 0x868686, 16},
    {kind::Ack, "ACK", "ACK", 0x8000FF, 0},             {kind::End, "End", "E", 0x0000CC, 0},
    {kind::Nack, "NACK", "NACK", 0x8E75F9, 0},          {kind::Ncrc, "NCRC", "NCRC", 0x868686, 0},
    {kind::Srr, "SRR", "SRR", 0x02ADED, 0},             {kind::Rb1, "RB1", "RB1", 0x02ADED, 0},
    {kind::BasicIdId, "Basic ID+ID", "BI+ID", 0xFF8000, 29},
    {kind::Standard, "", "", 0x333333, 0},              {kind::Extend, "", "", 0x333333, 0},
    {kind::Remote, "", "", 0x333333, 0},
};

constexpr int kTitle = 5;
// Ids 5 to 16 and 35 to 43 run in threes, English then Simplified then Traditional Chinese; from
// 44 on they step by three with English alone. kDescriptions refers to these ids by number.
constexpr BusStringEntry kStrings[] = {
    {kTitle, "PROTOCOL ANALYZER CAN 2.0B"},
    {6, "协议分析仪 CAN 2.0B"},
    {7, "協議分析儀 CAN 2.0B"},
    {8, "Default"},
    {9, "默认"},
    {10, "預設"},
    {11, "Please enter a number between 25% and 75%."},
    {12, "请输入 25% 到 75% 之间的数。"},
    {13, "請輸入 25% 到 75% 之間的數。"},
    {14, "Please enter a number between 1 and 10000000."},
    {15, "请输入 1 到 10000000 之间的数。"},
    {16, "請輸入 1 到 10000000 之間的數。"},
    {23, "The Baud Rate can't match with the Sampling Rate, please set the Sampling Rate to XXXX above."},
    {35, "OK"},
    {36, "确定"},
    {37, "確定"},
    {38, "Cancel"},
    {39, "取消"},
    {40, "取消"},
    {41, "Help"},
    {42, "帮助"},
    {43, "說明"},
    {44, "CRC Error"},
    {47, "ACK Error"},
    {50, "Standard"},
    {53, "Extend"},
    {56, "Remote"},
    {59, "Overload"},
    {62, "Error"},
    {65, "The Baud Rate can't match with the Sampling Rate, the system will adjust for the appropriate  Sampling Rate automatically."},
};

// Kind -> string id of its description.
constexpr struct {
    uint16_t kind;
    int id;
} kDescriptions[] = {{kind::Overload, 59}, {kind::Nack, 47}, {kind::Ncrc, 44}, {kind::Error, 62},
                     {kind::Standard, 50}, {kind::Extend, 53}, {kind::Remote, 56}};

// Kind -> packet-list caption.
constexpr struct {
    // A kind missing here, such as Start or Overload, leaves the caller's buffer untouched in
    // GetPacketItemCaption.
    uint16_t kind;
    const char* caption;
} kCaptions[] = {{kind::Rtr, "RTR"},       {kind::Ide, "IDE"},     {kind::Rb0, "RB0"},  {kind::Ack, "ACK"},
                 {kind::Nack, "NACK"},     {kind::Ncrc, "NCRC"},   {kind::Srr, "SRR"},  {kind::Rb1, "RB1"},
                 {kind::BasicId, "Basic ID"}, {kind::Id, "ID"},    {kind::Dlc, "DLC"},  {kind::Data, "Data"},
                 {kind::Crc, "CRC"},       {kind::BasicIdId, "Basic ID+ID"}};

// The packet list's option groups.
constexpr uint16_t kIdKinds[] = {kind::BasicId, kind::Id, kind::BasicIdId};
constexpr uint16_t kControlKinds[] = {kind::Rtr, kind::Ide, kind::Rb0, kind::Srr, kind::Rb1, kind::Dlc};
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kCrcKinds[] = {kind::Crc, kind::Ncrc};
constexpr uint16_t kAckKinds[] = {kind::Ack};
constexpr uint16_t kNackKinds[] = {kind::Nack};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr PacketPageItem kPageItems[] = {
    {"ID", kIdKinds, 1, 0xFF8000},   {"Control", kControlKinds, 1, 0x02ADED}, {"Data", kDataKinds, 1, 0x33CC33},
    {"CRC", kCrcKinds, 1, 0x868686}, {"ACK", kAckKinds, 1, 0x8000FF},         {"Describe", kDescribeKinds, 1, 0xFF0505},
    {"NACK", kNackKinds, 1, 0x8E75F9},
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Start,    kind::End,   kind::Error,
                                     kind::Standard, kind::Extend,  kind::Remote};

// Settings colour of each propagated row.
constexpr RowColour kRowColours[] = {
    {1, StartColor},    {2, ControlColor}, {3, ControlColor},  {4, ControlColor}, {9, ControlColor},
    {16, ControlColor}, {17, ControlColor}, {5, ErrorColor},   {6, OverloadColor}, {7, IdColor},
    {8, IdColor},       {18, IdColor},     {10, DataColor},    {11, CrcColor},    {15, CrcColor},
    {12, AckColor},     {13, EndColor},    {14, NackColor}};

// The radix kinds: CRC, identifiers, data.
constexpr uint16_t kCrcRadixKinds[] = {kind::Crc};
constexpr uint16_t kIdRadixKinds[] = {kind::Id, kind::BasicId, kind::BasicIdId};
constexpr uint16_t kDataRadixKinds[] = {kind::Data};

// Null is a constant initialiser, so it is in place before any dynamic initialiser runs and cannot
// overwrite windows installed while the library loads.
int32_t (*g_sheet)(CanModule&) = nullptr;
int32_t (*g_wizard)(CanModule&, int32_t) = nullptr;

// out must have room for kPacketItemTextSize bytes whatever the text's length, because strncpy
// pads a short text with zeros up to its limit.
void CopyOut(char* out, const std::string& text)
{
    std::strncpy(out, text.c_str(), kPacketItemTextSize - 1);
    // strncpy adds no terminator when the text fills the space; longer text is cut here.
    out[kPacketItemTextSize - 1] = 0;
}

} // namespace

void SetCanSetupWindows(int32_t (*sheet)(CanModule&), int32_t (*wizard)(CanModule&, int32_t))
{
    g_sheet = sheet;
    g_wizard = wizard;
}

// The storage base comes before BusModuleOf in the class's base list, so the rows and the settings
// block exist when they are handed over. Only kServedItems rows are announced, though all of them
// are filled.
CanModule::CanModule()
    : BusModuleOf({FindModuleIdentity("canmod"), "CAN MODULE V1.32.01", image.items, kServedItems, settingsBlock, &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    ResetSettings();
}

void CanModule::ResetSettings()
{
    // Clearing has to come first, or it would wipe the defaults; it zeroes gaps such as 0x074 to
    // 0x07B. The row table is not touched, so its colours follow only at the next
    // PropagateColours.
    std::memset(settingsBlock, 0, sizeof settingsBlock);
    kCodec.Reset(settingsBlock);
}

void CanModule::PropagateColours()
{
    CopyRowColours(kRowColours);
    // The CRC is 15 bits and its delimiter makes 16. Any setting other than 1 counts the delimiter
    // in.
    Items()[kCrcRow].bits = Setting(CrcWithoutDelimiter) == 1 ? 15 : 16;
}

void CanModule::RepairRadix()
{
    // The cast turns a negative value into a large one, so one comparison covers both ends. One
    // bad field resets all three: 7, 1, 0 becomes 2, 2, 2 with the override off.
    if (static_cast<uint32_t>(Setting(CrcRadix)) > 3 || static_cast<uint32_t>(Setting(IdRadix)) > 3 ||
        static_cast<uint32_t>(Setting(DataRadix)) > 3) {
        SetSetting(CrcRadix, 2);
        SetSetting(IdRadix, 2);
        SetSetting(DataRadix, 2);
        SetSetting(RadixActive, 0);
    }
}

void CanModule::BuildSignalList()
{
    BuildBusSignalList("CAN BUS2.0", "CAN", static_cast<int>(Setting(Channel)));
}

int32_t CanModule::ShowSetupSheet()
{
    const int32_t result = g_sheet ? g_sheet(*this) : 0;
    if (result == 1)
        PropagateColours();
    return result;
}

int32_t CanModule::AttachBusRecord(CBPOParamters* record)
{
    // The base goes first; its result is dropped and 0 is returned in every case.
    BusModule::AttachBusRecord(record);
    PropagateColours();
    return 0;
}

void CanModule::GetPacketItemEx(int32_t index, int32_t* k, int32_t* colour, char* name, int32_t* bits,
                                char* shortName, char* flag) const
{
    // Rows 19 to 21 exist in the table but are not served. The qualified call reaches the base
    // version; an unqualified one would call itself.
    if (index >= 0 && index < kServedItems)
        BusModule::GetPacketItemEx(index, k, colour, name, bits, shortName, flag);
}

BusTruth CanModule::GetPacketItemCaption(uint16_t k, char* out)
{
    for (const auto& c : kCaptions)
        if (c.kind == k && out)
            CopyOut(out, c.caption);
    // 1 also for an unknown kind or a null buffer, so the result does not tell whether out was
    // written.
    return 1;
}

BusTruth CanModule::GetItemDescription(uint16_t k, char* out)
{
    for (const auto& d : kDescriptions)
        if (d.kind == k) {
            // With a null out the caller still learns whether the kind has a description.
            if (out)
                CopyOut(out, LoadStringById(d.id));
            return 1;
        }
    return 0;
}

CBusCodeQuery* CanModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    const int fields[3] = {CrcRadix, IdRadix, DataRadix};
    // Kinds per field, equal to the lengths of kCrcRadixKinds, kIdRadixKinds and kDataRadixKinds;
    // change them together.
    const int weights[3] = {1, 3, 1};
    int bases[3];
    bool active;
    if (extended) {
        const int ex[3] = {CrcRadixEx, IdRadixEx, DataRadixEx};
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            // A value outside 0..4 is put back to 4 in the settings block itself, so this query
            // can change stored settings.
            if (!kCodec.InRange(settingsBlock, ex[i]))
                kCodec.ResetField(settingsBlock, ex[i]);
            bases[i] = static_cast<int>(Setting(ex[i]));
            sum += bases[i];
        }
        // 4 means not set, so the sum is 12 when nothing is set and at most 11 once one field
        // holds a radix. With 4, 0, 4 the sum is 8 and only the identifiers are counted.
        active = sum <= 11;
    } else {
        RepairRadix();
        for (int i = 0; i < 3; ++i)
            bases[i] = static_cast<int>(Setting(fields[i]));
        active = Setting(RadixActive) != 0;
    }
    query->m_bOverride = active ? 1 : 0;
    // Counts are added to what the query already holds, and stay unchanged when the override is
    // off. CRC 2, identifiers 1, data 2 adds 2 to m_nCount[2] and 3 to m_nCount[1].
    if (active)
        for (int i = 0; i < 3; ++i)
            if (bases[i] >= 0 && bases[i] < 4)
                query->m_nCount[bases[i]] += weights[i];
    return query;
}

// Sorts the kinds into one list per radix, without regard to the override that GetDisplayRadix
// reports.
CBusCodeLists* CanModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    int bases[3];
    if (extended) {
        const int ex[3] = {CrcRadixEx, IdRadixEx, DataRadixEx};
        for (int i = 0; i < 3; ++i) {
            if (!kCodec.InRange(settingsBlock, ex[i]))
                kCodec.ResetField(settingsBlock, ex[i]);
            bases[i] = static_cast<int>(Setting(ex[i]));
        }
    } else {
        RepairRadix();
        bases[0] = static_cast<int>(Setting(CrcRadix));
        bases[1] = static_cast<int>(Setting(IdRadix));
        bases[2] = static_cast<int>(Setting(DataRadix));
    }
    // The second form appends data, identifiers, CRC; the first CRC, identifiers, data.
    const std::span<const uint16_t> kinds[3] = {kCrcRadixKinds, kIdRadixKinds, kDataRadixKinds};
    const int order[2][3] = {{0, 1, 2}, {2, 1, 0}};
    std::vector<uint16_t> byBase[4];
    // Order shows when fields share a radix: all hex gives 4004, 4001, 4000, 4005, 4003 in the
    // first form and 4003, 4001, 4000, 4005, 4004 in the second. A field at 4 lands in no list.
    for (int i : order[extended ? 1 : 0])
        if (bases[i] >= 0 && bases[i] < 4)
            byBase[bases[i]].insert(byBase[bases[i]].end(), kinds[i].begin(), kinds[i].end());
    BusKindArray<uint16_t>* lists4[4] = {&lists->m_list1, &lists->m_list2, &lists->m_list3, &lists->m_list4};
    for (int b = 0; b < 4; ++b)
        lists4[b]->FillInPlace(byBase[b]);
    return lists;
}

int32_t CanModule::RunSetupWizard(int32_t mode)
{
    // With no wizard installed the result is 2.
    const int32_t result = g_wizard ? g_wizard(*this, mode) : 2;
    // After every run, whatever closed it.
    BuildSignalList();
    return result;
}

void CanModule::KeepExchangeWords(const BusSignalExchange& object)
{
    m_kept[0] = object.word8;
    m_kept[1] = object.word12;
}

void CanModule::BeforeDecode(CBPOParamters&)
{
    // The extended form uses the Ex fields, which are range-checked where they are read, so only
    // the first form needs repair before a decode.
    if (!DecodingExtended())
        RepairRadix();
}

void CanModule::DecodeRecord(CBPOParamters& record)
{
    DecodeCan(*this, record);
}

} // namespace canmod
