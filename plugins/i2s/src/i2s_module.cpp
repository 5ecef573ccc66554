// i2smod's tables and the slots that are the I2S module's own.
#include "i2s_module.h"

#include <cstring>

namespace i2smod {

namespace {

constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Left, "Left Channel", "LC", 0xBE8AC5, 16},      {kind::Right, "Right Channel", "RC", 0xCAA758, 16},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},          {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::LeftText, "Left Channel(>63)", "LC", 0xBE8AC5, 0}, {kind::RightText, "Right Channel(>63)", "RC", 0xCAA758, 0},
};

constexpr int kMessageTooFewChannels = 14;
constexpr int kMessageUnsatisfied = 74;

constexpr BusStringEntry kStrings[] = {
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than two!"},
    {47, "PROTOCOL ANALYZER I2S"},
    {kMessageUnsatisfied, "Unsatisfied Format"},
    {17, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {59, "The selected channel can't be the same, please reselect!"},
    {62, "The selected channel can't be the same, please reselect!"},
    {65, "The selected channel can't be the same, please reselect!"},
    {68, "Rising"},
    {71, "Falling"},
    {77, "Please enter a number between 1 and 256!"},
};

// The packet-list page: left and right words (either form) with their flag and
// colour, and the colour kept for kind 0; idle marks never show.
constexpr uint16_t kLeftKinds[] = {kind::Left, kind::LeftText};
constexpr uint16_t kRightKinds[] = {kind::Right, kind::RightText};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kLeftKinds, 1, 0xBE8AC5}, {nullptr, kRightKinds, 1, 0xCAA758}, {nullptr, kDescribeKinds, 0, 0xFF0505}};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown};

constexpr int kLengths[4] = {16, 20, 24, 32};

int32_t (*g_sheet)(I2sModule&) = nullptr;
int32_t (*g_dialog)(I2sModule&, int32_t) = nullptr;

} // namespace

void SetI2sSetupWindows(int32_t (*sheet)(I2sModule&), int32_t (*dialog)(I2sModule&, int32_t))
{
    g_sheet = sheet;
    g_dialog = dialog;
}

I2sModule::I2sModule()
    : BusModuleOf({FindModuleIdentity("i2smod"), "I2S MODULE V1.15.00 IIS", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

int I2sModule::DataBits() const
{
    const int64_t index = Setting(DataLengthIndex);
    if (index >= 0 && index < 4)
        return kLengths[index];
    return static_cast<int>(kCodec.IntOrDefault(settingsBlock, CustomDataLength));
}

void I2sModule::SyncItemTable()
{
    PacketItemRecord* items = Items();
    const uint32_t left = static_cast<uint32_t>(Setting(LeftColor));
    const uint32_t right = static_cast<uint32_t>(Setting(RightColor));
    items[kLeftRow].colour = items[kLeftTextRow].colour = left;
    items[kRightRow].colour = items[kRightTextRow].colour = right;
    items[kLeftRow].bits = items[kRightRow].bits = DataBits();
}

int32_t I2sModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() <= 2) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    const int32_t result = g_sheet ? g_sheet(*this) : 0;
    if (result == 1) {
        // colours and widths, and which of the two forms of a word the list shows
        SyncItemTable();
        const bool wide = DataBits() >= 64;
        Items()[kLeftRow].shown = Items()[kRightRow].shown = wide ? 0 : 1;
        Items()[kLeftTextRow].shown = Items()[kRightTextRow].shown = wide ? 1 : 0;
    }
    return result;
}

int32_t I2sModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    Items()[kLeftRow].colour = static_cast<uint32_t>(Setting(LeftColor));
    Items()[kRightRow].colour = static_cast<uint32_t>(Setting(RightColor));
    return 0;
}

BusTruth I2sModule::GetPacketItemCaption(uint16_t k, char* out)
{
    for (int r : {kLeftRow, kRightRow, kErrorRow, kLeftTextRow, kRightTextRow})
        if (Items()[r].kind == k)
            CopyPacketText(out, kRows[r].name);
    return 1;
}

BusTruth I2sModule::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction)
{
    if (k == kind::Error) {
        if (colour)
            *colour = 0x9900CC;
        return 1;
    }
    return BusModule::GetPacketItemColor(k, colour, direction);
}

BusTruth I2sModule::IsPacketStart(uint16_t k)
{
    if (FormatIndex() == 0)
        return k == kind::Unknown || k == kind::Error || k == kind::Right || k == kind::RightText;
    return k == kind::Error || k == kind::Left || k == kind::LeftText;
}

BusTruth I2sModule::IsPacketEnd(uint16_t k)
{
    return k == (FormatIndex() == 0 ? kind::Left : kind::Right);
}

BusTruth I2sModule::GetItemDescription(uint16_t k, char* out)
{
    if (k != kind::Error)
        return 0;
    CopyPacketText(out, LoadStringById(kMessageUnsatisfied));
    return 1;
}

CBusCodeQuery* I2sModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    if (!extended) {
        if (Setting(RadixActive) != 0 && Setting(RadixActive) != 1)
            SetSetting(RadixActive, 0);
        query->m_bOverride = static_cast<int32_t>(Setting(RadixActive));
        if (query->m_bOverride)
            for (int f : {LeftRadix, RightRadix})
                if (Setting(f) >= 0 && Setting(f) < 4)
                    query->m_nCount[Setting(f)] += 1;
        return query;
    }
    for (int f : {LeftFormat, RightFormat})
        if (Setting(f) < 0 || Setting(f) > 4)
            SetSetting(f, 4);
    if (Setting(LeftFormat) < 4 || Setting(RightFormat) < 4) {
        query->m_bOverride = 1;
        for (int f : {LeftFormat, RightFormat})
            if (Setting(f) < 4)
                query->m_nCount[Setting(f)] += 1;
    }
    return query;
}

CBusCodeLists* I2sModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    const bool active = extended || Setting(RadixActive) == 1;
    const int64_t left = Setting(extended ? LeftFormat : LeftRadix);
    const int64_t right = Setting(extended ? RightFormat : RightRadix);
    RadixKindsByBase byBase;
    if (active && left >= 0 && left < 4)
        byBase[static_cast<size_t>(left)].push_back(kind::Left);
    if (active && right >= 0 && right < 4)
        byBase[static_cast<size_t>(right)].push_back(kind::Right);
    FillRadixLists(*lists, byBase);
    return lists;
}

void I2sModule::BuildI2sSignalList()
{
    BusSignalList& signals = Signals();
    signals.RemoveAll();
    const int group = signals.AddGroup("IIS");
    signals.AddSignal(group, "LRCK", static_cast<int>(Setting(WordSelectChannel)));
    signals.AddSignal(group, "SCLK", static_cast<int>(Setting(ClockChannel)));
    signals.AddSignal(group, "SD", static_cast<int>(Setting(DataChannel)));
}

int32_t I2sModule::RunSetupWizard(int32_t mode)
{
    SetSetting(WizardMode, mode);
    const int32_t result = g_dialog ? g_dialog(*this, mode) : 2;
    if (mode == 0)
        BuildI2sSignalList();
    return result;
}

void I2sModule::BeforeDecode(CBPOParamters& record)
{
    SyncItemTable();
    // A bus too short for the decoder keeps its opening record.
    if (record.GetChannelCount() < Identity().requiredChannels)
        DecodeI2s(*this, record);
}

void I2sModule::DecodeRecord(CBPOParamters& record)
{
    DecodeI2s(*this, record);
}

} // namespace i2smod
