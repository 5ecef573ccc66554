// millermod's tables and the slots that are the module's own.
#include "miller_module.h"

#include <cstdio>

namespace millermod {

namespace {

// Supplies the module's fixed tables and answers the host's questions about packet kinds,
// captions, colours and number bases. The constructor hands the tables to the base class, fills
// the item records from them and resets the settings block; later calls read that block through
// the codec, and shown flags come from the packet page. The setup windows are reached through two
// function pointers that stay null until installed. Rows here are addressed by position as well as
// by kind, so their order must match the indices in SyncItemColours.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Idle, "Unknown", "U", 0x333333, 0},      {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::OddParity, "Odd Parity", "OP", 0xCC3299, 0}, {kind::EvenParity, "Even Parity", "EP", 0xCC3299, 0},
    {kind::Error0, "Error-0", "E0", 0x9900CC, 0},   {kind::Error1, "Error-1", "E1", 0x9900CC, 0},
    {4001, "Data1", "D1", 0x33CC33, 1},             {4002, "Data2", "D2", 0x33CC33, 2},
    {4003, "Data3", "D3", 0x33CC33, 3},             {4004, "Data4", "D4", 0x33CC33, 4},
    {4005, "Data5", "D5", 0x33CC33, 5},             {4006, "Data6", "D6", 0x33CC33, 6},
    {4007, "Data7", "D7", 0x33CC33, 7},             {kind::Stop, "Stop", "S", 0x0000CC, 0},
    {kind::Start, "Start", "S", 0xCCCC66, 0},       {kind::Error, "Error", "E", 0x9900CC, 0},
};

// GetItemDescription asks for id 56, so that entry must keep its number.
constexpr BusStringEntry kStrings[] = {
    {8, "Default"},
    {11, "PROTOCOL ANALYZER MILLER"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {38, "After transmitting by system,the best setting value is :"},
    {41, "Please enter a number between 1 and 65535!"},
    {44, "Odd parity"},
    {47, "Even parity"},
    {56, "Parity check error"},
    {59, "None parity"},
    {77, "The contents include the illegal characters, please try again!"},
    {80, "Binary"},
    {83, "Decimal"},
    {86, "Hexadecimal"},
    {89, "Default"},
};

constexpr uint16_t kStartKinds[] = {kind::Start};
// One option entry spans the full word (4000) and the short ones (4001 to 4007), so a short last
// word shares its flag with the others.
constexpr uint16_t kDataKinds[] = {4000, 4001, 4002, 4003, 4004, 4005, 4006, 4007};
constexpr uint16_t kParityKinds[] = {kind::Error0, kind::OddParity, kind::Error1, kind::EvenParity};
constexpr uint16_t kStopKinds[] = {kind::Stop};
constexpr uint16_t kErrorKinds[] = {kind::Error};
constexpr uint16_t kDescribeKinds[] = {0};
// The six option words: Start, Data, Parity, Stop, Error, Describe.
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kStartKinds, 1, 0xCCCC66}, {nullptr, kDataKinds, 1, 0x33CC33}, {nullptr, kParityKinds, 1, 0xCC3299},
    {nullptr, kStopKinds, 1, 0x0000CC},  {nullptr, kErrorKinds, 1, 0x9900CC}, {nullptr, kDescribeKinds, 1, 0xFF0505},
};
constexpr uint16_t kHiddenKinds[] = {kind::Idle};
constexpr int kErrorItem = 4;

} // namespace

// The bits must arrive left-aligned in a byte. Three bits 010 stand as 0x40; the shift by 5 gives
// 2 and the kind is 4003. For 8 bits or an n out of range the value is left untouched.
int16_t BitsToDataKind(int n, int64_t* value)
{
    if (n >= 1 && n <= 7) {
        *value >>= 8 - n;
        return static_cast<int16_t>(kind::Data + n);
    }
    return n == 8 ? kind::Data : 0;
}

// The storage base comes first in the class's base list, so the image and settings block exist
// before their addresses go to the second base.
MillerModule::MillerModule()
    : BusModuleOf({FindModuleIdentity("millermod"), "MILLER MODULE V1.05.01", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // A virtual call inside a constructor runs this class's own version, not one from a derived
    // class.
    ResetSettings();
}

BusTruth MillerModule::InitBusModule(int32_t generation)
{
    // A higher generation is refused here, before the base class does any set-up.
    if (generation > kBusHostGeneration)
        return 0;
    return BusModule::InitBusModule(generation);
}

void MillerModule::ResetSettings()
{
    // StopOption is flagged as kept on reset, so it survives this call while the page's shown
    // flags, held outside the block, are not touched.
    kCodec.Reset(settingsBlock);
}

double MillerModule::CheckedTolerance() const
{
    const double t = Number(Tolerance);
    // The comparison is exact, so a stored 0.12 matches nothing and 0.1 comes back.
    for (double v : kTolerances)
        if (t == v)
            return t;
    return kCodec.Field(Tolerance).defaultValue;
}

void MillerModule::SyncItemColours()
{
    // The indices are row positions in kRows: 1 and 6 to 12 are data, 2 to 5 the parity verdicts
    // including Error-0 and Error-1. Idle (0) and Error (15) keep their table colours.
    PacketItemRecord* items = Items();
    const auto data = static_cast<uint32_t>(Setting(DataColour));
    items[1].colour = data;
    for (int row = 6; row <= 12; ++row)
        items[row].colour = data;
    for (int row = 2; row <= 5; ++row)
        items[row].colour = static_cast<uint32_t>(Setting(ParityColour));
    items[13].colour = static_cast<uint32_t>(Setting(StopColour));
    items[14].colour = static_cast<uint32_t>(Setting(StartColour));
}

BusTruth MillerModule::IsPacketItemShown(uint16_t k)
{
    // Error has an option word whose shown flag nothing reads.
    if (k == kind::Error)
        return 1;
    return m_page.IsShown(k) ? 1 : 0;
}

BusTruth MillerModule::GetPacketItemCaption(uint16_t k, char* out)
{
    const char* caption = nullptr;
    char data[8];
    if (k == kind::Error0 || k == kind::OddParity || k == kind::Error1 || k == kind::EvenParity)
        caption = "Parity";
    else if (k == kind::Start)
        caption = "Start";
    else if (k == kind::Error)
        caption = "Error";
    else if (k == kind::Stop)
        caption = "Stop";
    else if (k >= kind::Data && k <= kind::DataLast) {
        // Kind 4000 gives "Data8" and 4003 gives "Data3"; five characters and the terminator fit
        // the buffer.
        std::snprintf(data, sizeof data, "Data%d", k == kind::Data ? 8 : k - kind::Data);
        caption = data;
    }
    // A kind without a caption, such as Idle, leaves the buffer as it was, yet the answer is still
    // 1.
    if (caption)
        CopyPacketText(out, caption);
    return 1;
}

BusTruth MillerModule::GetItemDescription(uint16_t k, char* out)
{
    if (k != kind::Error)
        return 0;
    CopyPacketText(out, LoadStringById(56));
    return 1;
}

CBusCodeQuery* MillerModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    if (extended) {
        int64_t base = Setting(DataRadixEx);
        // Bases 0 to 3 index the counters and 4 means no override. Anything else, say 7, is stored
        // back as 4 so that it cannot index past them.
        if (base < 0 || base > 4) {
            SetSetting(DataRadixEx, 4);
            return query;
        }
        if (base == 4)
            return query;
        query->m_bOverride = 1;
        query->m_nCount[base] += 1;
        return query;
    }
    // Unlike the extended branch, this one overwrites the flag even when the override is off.
    query->m_bOverride = Setting(RadixActive) ? 1 : 0;
    const int64_t base = Setting(DataRadix);
    if (query->m_bOverride && base >= 0 && base <= 3)
        query->m_nCount[base] += 1;
    return query;
}

CBusCodeLists* MillerModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    static constexpr uint16_t kData[] = {kind::Data};
    RadixKindsByBase byBase;
    const int64_t base = Setting(extended ? DataRadixEx : DataRadix);
    // Base 4 or a bad value leaves all the kind lists empty.
    if (base >= 0 && base <= 3)
        byBase[static_cast<size_t>(base)].assign(std::begin(kData), std::end(kData));
    FillRadixLists(*lists, byBase);
    return lists;
}

namespace {
// Null is a constant initialiser, set before dynamic initialisation, so pointers installed while
// the library loads are not overwritten.
int32_t (*g_sheet)(MillerModule&) = nullptr;
int32_t (*g_dialog)(MillerModule&, int32_t) = nullptr;
} // namespace

void SetMillerSetupWindows(int32_t (*sheet)(MillerModule&), int32_t (*dialog)(MillerModule&, int32_t))
{
    g_sheet = sheet;
    g_dialog = dialog;
}

int32_t MillerModule::ShowSetupSheet()
{
    const int32_t result = g_sheet ? g_sheet(*this) : 2;
    // Colours are copied to the item records on result 1 alone; other results leave them as they
    // were.
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t MillerModule::RunSetupWizard(int32_t flag)
{
    // The dialog runs first, so the channel read for the list below is the one it may just have
    // stored.
    const int32_t result = g_dialog ? g_dialog(*this, flag) : 2;
    // Flag 0 rebuilds the list however the dialog ended.
    if (flag == 0)
        BuildBusSignalList("MILLER", "MILLER", static_cast<int>(Setting(Channel)));
    return result;
}

void MillerModule::DecodeRecord(CBPOParamters& record)
{
    // The bool result is dropped here; code that needs it calls DecodeMiller directly.
    DecodeMiller(*this, record);
}

} // namespace millermod
