// onewiremod's tables and the slots that are the 1-Wire module's own.
#include "onewire_module.h"

#include <string>

namespace onewire {

namespace {

constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0},         {kind::Reset, "Reset Pulse", "RP", 0xB074D9, 0},
    {kind::Presence, "Presence Pulse", "PP", 0xCC33CC, 0}, {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},
};
// Indexes into kRows and, through FillPacketItems, into Items(). The order must match the table,
// or Propagate would write a colour or width to the wrong row.
enum Row { kUnknownRow, kResetRow, kPresenceRow, kErrorRow, kDataRow };

constexpr int kCaptionSheet = 5;
constexpr int kMessageFormatError = 44;

// Texts come in threes from a base id: English, then simplified, then traditional Chinese, as with
// 44, 45 and 46. The limits 120 and 16 equal the slotMax microseconds in SpeedThresholds.
constexpr BusStringEntry kStrings[] = {
    {kCaptionSheet, "PROTOCOL ANALYZER 1-WIRE "},
    {kCaptionSheet + 1, "协议分析仪 1-WIRE "},
    {kCaptionSheet + 2, "協議分析儀 1-WIRE "},
    {8, "Default"}, {9, "默认"}, {10, "預設"},
    {23, "Please enter a number between 1 and 120 !"},
    {24, "请输入 1 到 120 之间的数字!"},
    {25, "請輸入 1 到 120 之間的數字!"},
    {26, "Please enter a number between 1 and 16 !"},
    {27, "请输入 1 到 16 之间的数字!"},
    {28, "請輸入 1 到 16 之間的數字!"},
    {29, "Please enter a number between 1 and 32!"},
    {30, "请输入 1 到 32 之间的数字!"},
    {31, "請輸入 1 到 32 之間的數字!"},
    {35, "OK"}, {36, "确定"}, {37, "確定"},
    {38, "Cancel"}, {39, "取消"}, {40, "取消"},
    {41, "Help"}, {42, "帮助"}, {43, "說明"},
    {kMessageFormatError, "FORMAT ERROR"},
    {kMessageFormatError + 1, "格式错误"},
    {kMessageFormatError + 2, "格式錯誤"},
};

constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kErrorKinds[] = {kind::Error};
constexpr PacketPageItem kPageItems[] = {
    {"Data", kDataKinds, 1, 0x33CC33},
    {nullptr, kDescribeKinds, 1, 0xFF0505},
    {"Error", kErrorKinds, 1, 0x9900CC},  // no shown flag of its own: errors always show
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::EndMarker, kind::Reset, kind::Presence};

} // namespace

OneWireModule::OneWireModule()
    : BusModuleOf({FindModuleIdentity("onewiremod"), "1-WIRE MODULE V1.11.01", image.items, kItemRows,
                   settingsBlock, &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // Construction writes the defaults but leaves DataRadix at zero; InitBusModule's reset writes 2.
    kCodec.Reset(settingsBlock);
    // Has to come after the reset, which would overwrite it.
    SetSetting(DataRadix, 0);
}

// The item rows aren't touched here; they take over the new colours at the next Propagate.
void OneWireModule::ResetSettings()
{
    // IgnorePresenceHigh and WizardMode keep their values (kept on reset).
    kCodec.Reset(settingsBlock);
}

// Copies settings into the item rows. Unknown and Error have no colour setting here and keep the
// values from kRows. With full set, the Data row's width follows too: a data length of 16 replaces
// the initial 8.
void OneWireModule::Propagate(bool full)
{
    Items()[kResetRow].colour = static_cast<uint32_t>(Setting(ResetPulseColor));
    Items()[kPresenceRow].colour = static_cast<uint32_t>(Setting(PresencePulseColor));
    Items()[kDataRow].colour = static_cast<uint32_t>(Setting(DataColor));
    if (full)
        Items()[kDataRow].bits = static_cast<int32_t>(Checked(DataLength));
}

// Refreshes the colours for each attached record but leaves the Data width alone. The result is 0
// whatever the base method returns.
int32_t OneWireModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    Propagate(false);
    return 0;
}

BusTruth OneWireModule::IsPacketItemShown(uint16_t k)
{
    if (k == kind::Error)
        return 1;
    return BusModule::IsPacketItemShown(k);
}

// Only Error has a description; for other kinds the result is 0 and out stays untouched.
BusTruth OneWireModule::GetItemDescription(uint16_t k, char* out)
{
    if (k != kind::Error)
        return 0;
    CopyPacketText(out, LoadStringById(kMessageFormatError));
    return 1;
}

// Adds to the counters instead of setting them, so counts already in the query survive. DataRadix
// 2 raises m_nCount[2]; a value outside 0 to 3 raises none, yet the override flag is still set
// while the radix is active.
CBusCodeQuery* OneWireModule::GetDisplayRadix(CBusCodeQuery* query, bool)
{
    if (!query)
        return query;
    const bool active = Setting(RadixActive) != 0;
    query->m_bOverride = active ? 1 : 0;
    const int64_t base = Setting(DataRadix);
    if (active && base >= 0 && base < 4)
        query->m_nCount[base] += 1;
    return query;
}

// Puts Data in the list of its chosen base. When the radix is inactive or outside 0 to 3,
// FillRadixLists still runs, with four empty lists.
CBusCodeLists* OneWireModule::GetRadixKindLists(CBusCodeLists* lists, bool)
{
    if (!lists)
        return lists;
    RadixKindsByBase byBase;
    const int64_t base = Setting(DataRadix);
    if (Setting(RadixActive) != 0 && base >= 0 && base < 4)
        byBase[static_cast<size_t>(base)].push_back(kind::Data);
    FillRadixLists(*lists, byBase);
    return lists;
}

int32_t OneWireModule::ShowSetupSheet()
{
    const int32_t result = OneWireSetupWindows::RunSheet(*this);
    // Other results, such as the 2 given without a widget application, leave the rows as they
    // were.
    if (result == 1)
        Propagate(true);
    return result;
}

int32_t OneWireModule::RunSetupWizard(int32_t arg)
{
    // Stored before the dialog opens and kept whatever its result; the channel below is read
    // afterwards, so a change made in the dialog reaches the signal list.
    SetSetting(WizardMode, arg);
    const int32_t result = OneWireSetupWindows::RunDialog(*this, arg);
    // Rebuilt after every run, however the dialog closed.
    BuildBusSignalList("1-WIRE", "OWIO", static_cast<int>(Setting(Channel)));
    return result;
}

void OneWireModule::DecodeRecord(CBPOParamters& record)
{
    // The bool is dropped; a run cut short at the end of the range shows through the Error item it
    // adds.
    DecodeOneWire(*this, record);
}

} // namespace onewire
