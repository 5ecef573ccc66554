// HDQ's tables and the slots that are the HDQ module's own: colours from the
// settings, the list options, the Memory Analyzer kinds and the radix forms.
#include "hdq_module.h"

#include <string>

#include "busmodule/time_text.h"

namespace hdq {

namespace {

// The order is load-bearing. RefreshColours writes rows 1 to 6 by index through kColours, and the
// constructor serves the first kServedItems rows, so Marker has to stay last. Unknown (row 0) and
// Error (row 7) have no colour setting and keep the colours given here.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0},   {kind::Break, "Break", "B", 0x75AF4C, 0},
    {kind::Recovery, "Recovery", "R", 0x98A839, 0}, {kind::Address, "Address", "ADDR", 0x1D72F9, 7},
    {kind::Read, "Read", "RD", 0xFD7D3C, 0},        {kind::Write, "Write", "WR", 0x5949E6, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},         {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::Marker, "", "Empty", 0x333333, 0},
};

// Ids name the English text; the Simplified one is at +1 and the Traditional one at +2.
constexpr int kCaptionSheet = 5;
constexpr int kMessageFormatError = 44;

// Each message takes three consecutive ids in the order English, Simplified, Traditional. Callers
// pass the first of the three, so a new message needs all three: 47 is the English order message,
// 48 and 49 its translations.
constexpr BusStringEntry kStrings[] = {
    {kCaptionSheet, "PROTOCOL ANALYZER HDQ"},
    {kCaptionSheet + 1, "协议分析仪 HDQ"},
    {kCaptionSheet + 2, "協議分析儀 HDQ"},
    {8, "Default"}, {9, "默认"}, {10, "預設"},
    {35, "OK"}, {36, "确定"}, {37, "確定"},
    {38, "Cancel"}, {39, "取消"}, {40, "取消"},
    {41, "Help"}, {42, "帮助"}, {43, "說明"},
    {kMessageFormatError, "Format Error"},
    {kMessageFormatError + 1, "格式错误"},
    {kMessageFormatError + 2, "格式錯誤"},
    {47, "The min must be less than the max"},
    {48, "最小值必须小于最大值"},
    {49, "最小值必須小於最大值"},
    {59, "The maximum value of Host 1 should be less than the minimum value of Host 0"},
    {60, "Host 1 的最大值应小于 Host 0 的最小值"},
    {61, "Host 1 的最大值應小於 Host 0 的最小值"},
    {62, "The maximum value of Host 0 should be less than the minimum value of Break"},
    {63, "Host 0 的最大值应小于 Break 的最小值"},
    {64, "Host 0 的最大值應小於 Break 的最小值"},
    {65, "The minimum value of Host Bit is more than the maximum value of Host 0"},
    {66, "Host Bit 的最小值应大于 Host 0 的最大值"},
    {67, "Host Bit 的最小值應大於 Host 0 的最大值"},
    {68, "The minimum value of Response is not less than the minimum value of Host Bit"},
    {69, "Response 的最小值不应小于 Host Bit 的最小值"},
    {70, "Response 的最小值不應小於 Host Bit 的最小值"},
    {71, "Please enter a number between 0 and 1000000!"},
    {72, "请输入 0 到 1000000 之间的数字!"},
    {73, "請輸入 0 到 1000000 之間的數字!"},
    {74, "The maximum value of Device 1 should be less than the minimum value of Device 0."},
    {75, "Device 1 的最大值应小于 Device 0 的最小值。"},
    {76, "Device 1 的最大值應小於 Device 0 的最小值。"},
    {77, "The maximum value of Device 0 should be less than the minimum value of Device Bit."},
    {78, "Device 0 的最大值应小于 Device Bit 的最小值。"},
    {79, "Device 0 的最大值應小於 Device Bit 的最小值。"},
    {80, "The maximum value of Device 0 should be less than the minimum value of Break."},
    {81, "Device 0 的最大值应小于 Break 的最小值。"},
    {82, "Device 0 的最大值應小於 Break 的最小值。"},
};

constexpr uint16_t kAddressKinds[] = {kind::Address};
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kReadKinds[] = {kind::Read};
constexpr uint16_t kWriteKinds[] = {kind::Write};
// Kind 0 is not one of HDQ's field kinds, so this list matches no record the decoder writes.
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kBreakKinds[] = {kind::Break};
constexpr uint16_t kRecoveryKinds[] = {kind::Recovery};
constexpr uint16_t kErrorKinds[] = {kind::Error};
// These are indexes into kPageItems, so both must keep the same order.
enum Option { kAddressOption, kDataOption, kReadOption, kWriteOption, kDescribeOption, kBreakOption,
              kRecoveryOption, kErrorOption };
// The fifth entry has no name, which leaves seven named ones. It still occupies index 4: taking it
// out would move Break, Recovery and Error down by one and break the Option values.
constexpr PacketPageItem kPageItems[] = {
    {"Address", kAddressKinds, 1, 0x1D72F9}, {"Data", kDataKinds, 1, 0x33CC33},
    {"Read", kReadKinds, 1, 0xFD7D3C},       {"Write", kWriteKinds, 1, 0x5949E6},
    {nullptr, kDescribeKinds, 1, 0xFF0505},  {"Break", kBreakKinds, 1, 0x75AF4C},
    {"Recovery", kRecoveryKinds, 1, 0x98A839}, {"Error", kErrorKinds, 1, 0x9900CC},
};
// Kinds that have no entry among the options above.
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Marker};

// Row and option entry of each colour setting.
struct ColourPlace {
    int row, option, field;
};
// The three numberings differ, so none can stand in for another: Address is row 3, option 0 and
// settings field 1.
constexpr ColourPlace kColours[] = {
    {1, kBreakOption, BreakColor}, {2, kRecoveryOption, RecoveryColor}, {3, kAddressOption, AddressColor},
    {4, kReadOption, ReadColor},   {5, kWriteOption, WriteColor},       {6, kDataOption, DataColor},
};

} // namespace

// The storage base is listed before BusModuleOf in the class, so it is already constructed when
// the arguments below are evaluated.
HdqModule::HdqModule()
    : BusModuleOf({FindModuleIdentity("HDQ"), "HDQ MODULE V2.07.00", image.items, kServedItems, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // Puts the kFields defaults into the block, so that settings can be read before any window has
    // stored something.
    kCodec.Reset(settingsBlock);
}

// Each limit passes through its microsecond text before it becomes samples; at 1 MHz, 190 us is
// 190 samples. Without an attached record the frequency passed on is 0.
void HdqModule::BuildHdqTimingTable(HdqTimingTable& table) const
{
    const double freq = Record() ? Record()->m_dSampleFreq : 0.0;
    // Relies on the eighteen limits being contiguous in Field. BreakMin lands at index 0 and
    // Host1Min, two fields later, at index 2.
    for (int f = BreakMin; f <= DeviceBitMax; ++f)
        table.samples[static_cast<size_t>(f - BreakMin)] =
            timetext::TimeTextToSamples(timetext::MicrosecondsText(kCodec.IntOrDefault(settingsBlock, f)), freq);
}

// Runs on attach, after an accepted setup sheet and before each decode, so the rows follow the
// settings whichever way those were changed.
void HdqModule::RefreshColours()
{
    for (const ColourPlace& c : kColours)
        Items()[c.row].colour = static_cast<uint32_t>(Setting(c.field));
}

// Clearing first lets it be called repeatedly without doubling the group. Without a record the
// group stays empty, and the result is true in either case.
bool HdqModule::RegisterHdqSignals()
{
    BusSignalList& signals = Signals();
    signals.RemoveAll();
    const int group = signals.AddGroup("HDQ");
    const CBPOParamters* record = Record();
    if (!record)
        return true;
    const int index = FindChannelIndex(*record, Setting(Channel));
    // A configured channel that the record lacks falls back to the first one. The setting is left
    // as it is here; DecodeHdq is what writes the replacement back.
    const CBPOSubItem* chosen = record->GetChannel(index < 0 ? 0 : index);
    if (chosen)
        signals.AddSignal(group, chosen->m_strName.c_str(), chosen->m_nChannel);
    return true;
}

int32_t HdqModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    RefreshColours();
    return 0;
}

BusTruth HdqModule::IsPacketItemShown(uint16_t k)
{
    // Errors show whatever the options say.
    if (k == kind::Error)
        return 1;
    return BusModule::IsPacketItemShown(k);
}

// Error is the one kind with a description. For the others the result is 0 and out is not written.
BusTruth HdqModule::GetItemDescription(uint16_t k, char* out)
{
    if (k != kind::Error)
        return 0;
    CopyPacketText(out, LoadStringById(kMessageFormatError));
    return 1;
}

// Translates a position from 0 to 4 into a field kind, so 1 gives Address. Any other position
// gives 0, which is no HDQ kind.
int32_t HdqModule::GetMemKind(int which)
{
    static constexpr int32_t kKinds[5] = {kind::Break, kind::Address, kind::Read, kind::Write, kind::Data};
    return which >= 0 && which < 5 ? kKinds[which] : 0;
}

// The extended form follows the separate override flags of Address and Data, the plain form the
// single RadixActive switch for both.
CBusCodeQuery* HdqModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    const bool address = extended ? Setting(AddressRadixOverride) != 0 : Setting(RadixActive) != 0;
    const bool data = extended ? Setting(DataRadixOverride) != 0 : Setting(RadixActive) != 0;
    // In the extended form this is 1 even when neither override flag is set; the counts then stay
    // as the caller passed them.
    query->m_bOverride = extended ? 1 : (Setting(RadixActive) != 0 ? 1 : 0);
    // Adds one to the count of the field's base, so Address and Data both in hexadecimal add 2 to
    // m_nCount[2]. The range test protects the array index: a stored base of 7 is not counted.
    auto add = [&](bool on, int field) {
        const int64_t base = Setting(field);
        if (on && base >= 0 && base < 4)
            query->m_nCount[base] += 1;
    };
    add(address, AddressRadix);
    add(data, DataRadix);
    return query;
}

// Uses the same switches and range test as GetDisplayRadix but collects the kinds instead of
// counting them, so a change to one belongs in the other. With both in hexadecimal, byBase[2]
// holds Address and then Data.
CBusCodeLists* HdqModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    const bool address = extended ? Setting(AddressRadixOverride) != 0 : Setting(RadixActive) != 0;
    const bool data = extended ? Setting(DataRadixOverride) != 0 : Setting(RadixActive) != 0;
    RadixKindsByBase byBase;
    const int64_t addressBase = Setting(AddressRadix), dataBase = Setting(DataRadix);
    if (address && addressBase >= 0 && addressBase < 4)
        byBase[static_cast<size_t>(addressBase)].push_back(kind::Address);
    if (data && dataBase >= 0 && dataBase < 4)
        byBase[static_cast<size_t>(dataBase)].push_back(kind::Data);
    FillRadixLists(*lists, byBase);
    return lists;
}

// Result 1 means the sheet was accepted; after any other result the row colours stay as they were.
int32_t HdqModule::ShowSetupSheet()
{
    const int32_t result = HdqSetupWindows::RunSheet(*this);
    if (result == 1)
        RefreshColours();
    return result;
}

int32_t HdqModule::RunSetupWizard(int32_t arg)
{
    // Stored before the dialog opens, so the mode remains in the block even when the dialog is
    // cancelled.
    SetSetting(WizardMode, arg);
    const int32_t result = HdqSetupWindows::RunDialog(*this, arg);
    // A step of the host's sequence rebuilds the list however the dialog closed.
    if (arg == 0)
        RegisterHdqSignals();
    return result;
}

void HdqModule::BeforeDecode(CBPOParamters&)
{
    RefreshColours();
    // An extended decode also copies the six colours into the packet page's options, replacing
    // what was chosen there. The copy goes by option, not by row as in RefreshColours.
    if (DecodingExtended())
        for (const ColourPlace& c : kColours)
            m_page.ColourOf(c.option) = static_cast<uint32_t>(Setting(c.field));
}

void HdqModule::DecodeRecord(CBPOParamters& record)
{
    DecodeHdq(*this, record);
}

} // namespace hdq
