// spimod's tables and the slots that are the SPI module's own.
#include "spi_module.h"

namespace spimod {

namespace {

constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},
};

constexpr int kMessageTooFewChannels = 14;

constexpr BusStringEntry kStrings[] = {
    {11, "PROTOCOL ANALYZER SPI"},
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than 1."},
};

// The packet-list page: Data with its shown flag and list colour; the framing kinds never show.
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr PacketPageItem kPageItems[] = {{"Data", kDataKinds, 1, 0x33CC33}};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::FrameStart, kind::Gap, 3016};

} // namespace

SpiModule::SpiModule()
    : BusModuleOf({FindModuleIdentity("spimod"), "SPI MODULE V1.14.00", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

BusTruth SpiModule::InitBusModule(int32_t)
{
    if (HostCode() == 0 || ModelId() == 0)
        return 0;
    ResetSettings();
    return 1;
}

int32_t SpiModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() <= 1) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    // The setup sheet is not part of this library yet: closed without OK.
    return 0;
}

int32_t SpiModule::AttachBusRecord(CBPOParamters* record)
{
    BusModule::AttachBusRecord(record);
    Items()[kDataRow].colour = static_cast<uint32_t>(Setting(DataColor));
    return 0;
}

RadixChoice SpiModule::Radix()
{
    static constexpr uint16_t kKinds[] = {kind::Data};
    return {Setting(RadixActive) != 0, static_cast<int>(Setting(DisplayRadix)), kKinds};
}

CBusCodeLists* SpiModule::GetRadixKindLists(CBusCodeLists* lists, bool)
{
    // The lists follow the chosen base whether or not the override is active.
    if (lists) {
        RadixChoice choice = Radix();
        choice.active = true;
        AnswerRadixKindLists(choice, *lists);
    }
    return lists;
}

void SpiModule::RebuildSpiSignalList()
{
    BusSignalList& signals = Signals();
    signals.RemoveAll();
    const int group = signals.AddGroup("SPI");
    signals.AddSignal(group, "SCLK", static_cast<int>(Setting(ClockChannel)));
    signals.AddSignal(group, "DATA", static_cast<int>(Setting(DataChannel)));
    if (Setting(UseSelectChannel) != 0)
        signals.AddSignal(group, "SS", static_cast<int>(Setting(SelectChannel)));
}

int32_t SpiModule::RunSetupWizard(int32_t)
{
    // The setup dialog is not part of this library yet: closed with Cancel.
    RebuildSpiSignalList();
    return 2;
}

void SpiModule::BeforeDecode(CBPOParamters& record)
{
    Items()[kDataRow].bits = DataBits();
    // A bus too short for the decoder still gets its opening Unknown record.
    if (record.GetChannelCount() < Identity().requiredChannels)
        DecodeSpi(*this, record);
}

void SpiModule::DecodeRecord(CBPOParamters& record)
{
    DecodeSpi(*this, record);
}

} // namespace spimod
