// i2cmod's tables and the slots that are the I2C module's own.
#include "i2c_module.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace i2cmod {

namespace {

// The order must follow enum Row, because rows are reached by index: kDataRow is 6, so Data has to
// be the seventh entry. The constructor copies these rows into the live table, where settings
// later replace some values.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Address, "Address", "ADDR", 0x1D72F9, 7},
    {kind::Read, "Read", "RD", 0xFD7D3C, 0},
    {kind::Write, "Write", "WR", 0x5949E6, 0},
    {kind::AddrAck, "A-ACK", "AA", 0x8000FF, 0},
    {kind::AddrNack, "A-NACK", "AN", 0x8E75F9, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::DataAck, "D-ACK", "DA", 0x89CE8A, 0},
    {kind::DataNack, "D-NACK", "DN", 0x5FCBAB, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},
    {kind::RegAddr, "Reg Addr", "RA", 0xFFCF2B, 8},
};

constexpr int kMessageTooFewChannels = 14;
constexpr int kMessageAddrNack = 65;
constexpr int kMessageDataNack = 68;

constexpr BusStringEntry kStrings[] = {
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than 1!"},
    {5, "Name can't be established as the empty"},
    {17, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {47, "PROTOCOL ANALYZER I2C"},
    {50, "Please enter a number between 1 and 28"},
    {56, "Max input characters"},
    {59, "The selected channel can't be the same, please reselect!"},
    {62, "The selected channel can't be the same, please reselect!"},
    {kMessageAddrNack, "ADDR NACK"},
    {kMessageDataNack, "DATA NACK"},
    {78, "Please enter a number between 0.01 and 65535.00.\nThe Min. Value should be less than the Max. Value, please re-enter!"},
};

// The packet-list page; the captions of the three value kinds are the synced
// record names (see GetPacketItemCaption).
constexpr uint16_t kAddressKinds[] = {kind::Address};
constexpr uint16_t kReadKinds[] = {kind::Read};
constexpr uint16_t kAddrAckKinds[] = {kind::AddrAck};
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kDataAckKinds[] = {kind::DataAck};
constexpr uint16_t kWriteKinds[] = {kind::Write};
constexpr uint16_t kAddrNackKinds[] = {kind::AddrNack};
constexpr uint16_t kDataNackKinds[] = {kind::DataNack};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kRegAddrKinds[] = {kind::RegAddr};
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kAddressKinds, 1, 0x1D72F9},   {"Read", kReadKinds, 1, 0xFD7D3C},
    {"A-ACK", kAddrAckKinds, 1, 0x8000FF},   {nullptr, kDataKinds, 1, 0x33CC33},
    {"D-ACK", kDataAckKinds, 1, 0x89CE8A},   {"Write", kWriteKinds, 1, 0x5949E6},
    {"A-NACK", kAddrNackKinds, 1, 0x8E75F9}, {"D-NACK", kDataNackKinds, 1, 0x5FCBAB},
    {nullptr, kDescribeKinds, 1, 0xFF0505},  {nullptr, kRegAddrKinds, 1, 0xFFCF2B},
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Start, kind::Stop};

// Colour field of each synced row.
constexpr RowColour kRowColours[] = {
    {kStartRow, StartColor},      {kAddressRow, AddressColor},   {kReadRow, ReadColor},
    {kWriteRow, WriteColor},      {kAddrAckRow, AddrAckColor},   {kAddrNackRow, AddrNackColor},
    {kDataRow, DataColor},        {kDataAckRow, DataAckColor},   {kDataNackRow, DataNackColor},
    {kStopRow, StopColor},        {kRegAddrRow, RegAddrColor},
};

std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, so each byte passes through
    // unsigned char first.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The short name of a caption: full when it is the usual caption, else its first character.
std::string ShortName(const std::string& caption, const char* usual, const char* full)
{
    // The comparison ignores case: "Address" against "ADDRESS" gives "ADDR", while "Slave" gives
    // "S". An empty caption gives an empty short name, since substr at position 0 is valid on an
    // empty string.
    const std::string up = Upper(caption);
    if (up == usual)
        return full;
    return up.substr(0, 1);
}

} // namespace

I2cModule::I2cModule()
    : BusModuleOf({FindModuleIdentity("i2cmod"), "I2C MODULE V2.03.01(CN01)", image.items, kItemRows,
                   settingsBlock, &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

// Relies on each limit being three neighbouring fields in the order check, minimum, maximum.
// Limit(StartHoldCheck) thus reads StartHoldMin and StartHoldMax; a field inserted between them
// would break the offsets.
TimingLimit I2cModule::Limit(int checkField) const
{
    TimingLimit l{Setting(checkField) != 0, kCodec.Number(settingsBlock, checkField + 1),
                  kCodec.Number(settingsBlock, checkField + 2)};
    // NaN compares false with everything, so the order test alone would let it through. Both
    // bounds are replaced together: a start hold of 60 to 50 becomes 0.5 to 50, never a mix of
    // stored and default. Equal bounds are kept, and the check flag is not touched.
    if (!std::isfinite(l.min) || !std::isfinite(l.max) || l.min > l.max) {
        l.min = kFields[checkField + 1].defaultValue;
        l.max = kFields[checkField + 2].defaultValue;
    }
    return l;
}

void I2cModule::CopyColours()
{
    CopyRowColours(kRowColours);
}

// Only the three value rows take a width and a name from the settings. A stored width outside 1 to
// 28 is replaced in the table only: an AddressBits of 0 shows as 7 while the settings keep 0.
// Short names are left to AfterDecode.
void I2cModule::SyncItemTable()
{
    PacketItemRecord* items = Items();
    items[kAddressRow].bits = Width(AddressBits);
    CopyPacketText(items[kAddressRow].name, kCodec.Text(settingsBlock, AddressName));
    items[kDataRow].bits = Width(DataBits);
    CopyPacketText(items[kDataRow].name, kCodec.Text(settingsBlock, DataName));
    items[kRegAddrRow].bits = Width(RegAddrBits);
    CopyPacketText(items[kRegAddrRow].name, kCodec.Text(settingsBlock, RegAddrName));
    CopyColours();
}

BusTruth I2cModule::InitBusModule(int32_t)
{
    if (HostCode() == 0 || ModelId() == 0)
        return 0;
    ResetSettings();
    return 1;
}

namespace {
I2cSetupWindows& Windows()
{
    // A function-local static is built on first use, so the windows can be installed from another
    // file's static initialiser, before this file's own statics would be certain to exist.
    static I2cSetupWindows windows;
    return windows;
}
} // namespace

void SetI2cSetupWindows(const I2cSetupWindows& windows)
{
    Windows() = windows;
}

int32_t I2cModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    // No record and a bus of one channel are refused alike, since SDA and SCL need a channel each.
    // The 0 returned here differs from the 2 that means closed.
    if (!record || record->GetChannelCount() <= 1) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    const int32_t result = Windows().sheet ? Windows().sheet(*this) : 2;
    if (result == 1)
        SyncItemTable();
    return result;
}

int32_t I2cModule::AttachBusRecord(CBPOParamters* record)
{
    // The base attaches first; then the colours and two widths are refreshed. Names and the
    // register address width wait for the SyncItemTable call in BeforeDecode or after an accepted
    // sheet.
    BusModule::AttachBusRecord(record);
    CopyColours();
    Items()[kAddressRow].bits = Width(AddressBits);
    Items()[kDataRow].bits = Width(DataBits);
    return 0;
}

void I2cModule::GetPacketItemEx(int32_t index, int32_t* k, int32_t* colour, char* name, int32_t* bits,
                                char* shortName, char* flag) const
{
    BusModule::GetPacketItemEx(index, k, colour, name, bits, shortName, flag);
    // The stored row keeps the bare address width; the extra bit is added only to the answer. With
    // AddressBits 7 and the read/write bit counted in, the caller gets 8. bits may be null.
    if (index == kAddressRow && bits && Setting(RwBitInAddress) != 0)
        *bits += 1;
}

BusTruth I2cModule::GetPacketItemCaption(uint16_t k, char* out)
{
    // These three names come from the settings, so the synced row is asked. The answer is 1 even
    // when out is null or no row is found; nothing is written then.
    if (k == kind::Address || k == kind::Data || k == kind::RegAddr) {
        if (const PacketItemRecord* item = ItemOfKind(k); item && out)
            CopyPacketText(out, item->name);
        return 1;
    }
    return BusModule::GetPacketItemCaption(k, out);
}

BusTruth I2cModule::GetItemDescription(uint16_t k, char* out)
{
    const int id = k == kind::AddrNack ? kMessageAddrNack : k == kind::DataNack ? kMessageDataNack : 0;
    if (id == 0)
        return 0;
    if (out)
        CopyPacketText(out, LoadStringById(id));
    return 1;
}

int32_t I2cModule::GetMemAddressMode(int32_t)
{
    const int bits = Setting(RegAddrEnabled) != 0 ? Width(RegAddrBits) : Width(AddressBits);
    return 0x7FFF0000 + bits;
}

CMemKindLists* I2cModule::FillMemoryKindLists(CMemKindLists* lists)
{
    // Stored before the null test, so a null call also clears the pointer that KeptMemLists
    // returns.
    m_memLists = lists;
    if (!lists)
        return lists;
    static constexpr uint32_t kStart[] = {kind::Start};
    static constexpr uint32_t kAddress[] = {kind::Address, kind::RegAddr};
    static constexpr uint32_t kRead[] = {kind::Read};
    static constexpr uint32_t kWrite[] = {kind::Write};
    static constexpr uint32_t kData[] = {kind::Data};
    lists->m_start.FillInPlace(kStart);
    lists->m_address.FillInPlace(kAddress);
    lists->m_read.FillInPlace(kRead);
    lists->m_write.FillInPlace(kWrite);
    lists->m_data.FillInPlace(kData);
    lists->m_nModuleValue1 = 41;
    lists->m_nModuleValue2 = Setting(RegAddrEnabled) != 0 ? 2 : 1;
    return lists;
}

void I2cModule::RadixBases(bool extended, int bases[3])
{
    if (!extended) {
        bases[0] = static_cast<int>(Setting(DataRadix));
        bases[1] = static_cast<int>(Setting(AddressRadix));
        bases[2] = static_cast<int>(Setting(RegAddrRadix));
        return;
    }
    const int fields[3] = {DataRadixEx, AddressRadixEx, RegAddrRadixEx};
    for (int i = 0; i < 3; ++i) {
        // A stored value outside 0 to 4 is reset in the settings themselves, not just in the
        // answer, which is why this method is not const.
        if (!kCodec.InRange(settingsBlock, fields[i]))
            kCodec.ResetField(settingsBlock, fields[i]);
        bases[i] = static_cast<int>(Setting(fields[i]));
    }
}

CBusCodeQuery* I2cModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    int bases[3];
    RadixBases(extended, bases);
    bool active = Setting(RadixEnabled) != 0;
    // The extended form ignores RadixEnabled and is active once one base differs from 4, the
    // host's default. Bases 4, 1 and 2 set the override and add one to m_nCount[1] and
    // m_nCount[2]; the 4 is skipped because the counts cover 0 to 3.
    if (extended)
        active = bases[0] != 4 || bases[1] != 4 || bases[2] != 4;
    query->m_bOverride = active ? 1 : 0;
    if (active)
        for (int b : bases)
            if (b >= 0 && b < 4)
                query->m_nCount[b] += 1;
    return query;
}

CBusCodeLists* I2cModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    int bases[3];
    RadixBases(extended, bases);
    const uint16_t kinds[3] = {kind::Data, kind::Address, kind::RegAddr};
    BusKindArray<uint16_t>* byBase[4] = {&lists->m_list1, &lists->m_list2, &lists->m_list3, &lists->m_list4};
    // With all three fields at 2, hexadecimal, m_list3 receives Data, Address and RegAddr
    // together. A list whose base was not chosen is left as the caller passed it.
    for (int base = 0; base < 4; ++base) {
        uint16_t chosen[3];
        size_t n = 0;
        for (int i = 0; i < 3; ++i)
            if (bases[i] == base)
                chosen[n++] = kinds[i];
        if (n > 0)
            byBase[base]->FillInPlace(std::span<const uint16_t>(chosen, n));
    }
    return lists;
}

int32_t I2cModule::RunSetupWizard(int32_t mode)
{
    const int32_t result = Windows().dialog ? Windows().dialog(*this, mode) : 2;
    BusSignalList& signals = Signals();
    // The list is rebuilt whatever the result, cancelled or not, so it follows the channels now
    // stored. Clearing first keeps repeated runs from piling up groups.
    signals.RemoveAll();
    const int group = signals.AddGroup("I2C");
    signals.AddSignal(group, "SDA", static_cast<int>(Setting(SdaChannel)));
    signals.AddSignal(group, "SCL", static_cast<int>(Setting(SclChannel)));
    return result;
}

void I2cModule::BeforeDecode(CBPOParamters& record)
{
    SyncItemTable();
    // A bus too short for the decoder still gets its opening Unknown record.
    if (record.GetChannelCount() < Identity().requiredChannels)
        DecodeI2c(*this, record);
}

void I2cModule::DecodeRecord(CBPOParamters& record)
{
    DecodeI2c(*this, record);
}

void I2cModule::AfterDecode(CBPOParamters&)
{
    if (!DecodingExtended())
        return;
    PacketItemRecord* items = Items();
    const bool reg = Setting(RegAddrEnabled) != 0;
    const std::string address = kCodec.Text(settingsBlock, AddressName);
    // With register addresses on, the usual caption is the slave's: "Slave Addr" shortens to "SA".
    // With them off, "Address" shortens to "ADDR". Other captions fall back to their first
    // character in upper case, as "Payload" gives "P".
    CopyPacketText(items[kAddressRow].shortName,
            reg ? ShortName(address, "SLAVE ADDR", "SA") : ShortName(address, "ADDRESS", "ADDR"));
    CopyPacketText(items[kDataRow].shortName, ShortName(kCodec.Text(settingsBlock, DataName), "DATA", "D"));
    CopyPacketText(items[kRegAddrRow].shortName, ShortName(kCodec.Text(settingsBlock, RegAddrName), "REG ADDR", "RA"));
    SyncItemTable();
}

} // namespace i2cmod
