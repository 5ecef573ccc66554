// spimod's tables and the slots that are the SPI module's own.
#include "spi_module.h"

namespace spimod {

namespace {

// The order must follow enum Row: kDataRow is 0, and the methods below write the colour and the
// word length of Data through Items()[kDataRow]. Swapping the rows would send those writes to
// Unknown.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},
};

constexpr int kMessageTooFewChannels = 14;

constexpr BusStringEntry kStrings[] = {
    {11, "PROTOCOL ANALYZER SPI"},
    {8, "Default"},
    {kMessageTooFewChannels, "The subitem of Protocol Analyzer must be more than 1."},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {44, "Perfect value is"},
    {53, "The input must be between 1 and 56"},
    {56, "The selected channel can't be the same, please reselect!"},
    {59, "Binary"},
    {65, "Decimal"},
    {68, "Hexadecimal"},
    {71, "ASCII"},
    {74, "Default"},
    {77, "High"},
    {80, "Low"},
};

// The packet-list page: Data with its shown flag and list colour; the framing kinds never show.
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr PacketPageItem kPageItems[] = {{"Data", kDataKinds, 1, 0x33CC33}};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::FrameStart, kind::Gap, 3016};

SpiSetupWindows& Windows()
{
    // Built on the first call, so an installer that runs while the library's globals are still
    // being initialised already finds a constructed object to assign to.
    static SpiSetupWindows windows;
    return windows;
}

} // namespace

void SetSpiSetupWindows(const SpiSetupWindows& windows)
{
    Windows() = windows;
}

// The storage base is listed first in the class and so is constructed first. The item image,
// settings block and table whose addresses go to the second base therefore exist by then.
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
    // Without a host code or a model id the start is refused with 0 and the settings stay as they
    // are.
    if (HostCode() == 0 || ModelId() == 0)
        return 0;
    ResetSettings();
    return 1;
}

// Returns 0 when the bus has fewer than two channels or no record is attached, otherwise the
// sheet's result, with 2 standing in when no sheet is installed.
int32_t SpiModule::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() <= 1) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    const int32_t result = Windows().sheet ? Windows().sheet(*this) : 2;
    // Only an accepted sheet (1) reaches the Data row; after any other result the row keeps its
    // colour and length.
    if (result == 1) {
        Items()[kDataRow].colour = static_cast<uint32_t>(Setting(DataColor));
        Items()[kDataRow].bits = DataBits();
    }
    return result;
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
        // Radix() returns a value, so forcing it active here leaves the RadixActive setting alone.
        RadixChoice choice = Radix();
        choice.active = true;
        AnswerRadixKindLists(choice, *lists);
    }
    return lists;
}

void SpiModule::RebuildSpiSignalList()
{
    BusSignalList& signals = Signals();
    // Emptied first, so repeated runs replace the group instead of adding a second one.
    signals.RemoveAll();
    const int group = signals.AddGroup("SPI");
    signals.AddSignal(group, "SCLK", static_cast<int>(Setting(ClockChannel)));
    signals.AddSignal(group, "DATA", static_cast<int>(Setting(DataChannel)));
    if (Setting(UseSelectChannel) != 0)
        signals.AddSignal(group, "SS", static_cast<int>(Setting(SelectChannel)));
}

int32_t SpiModule::RunSetupWizard(int32_t mode)
{
    const int32_t result = Windows().dialog ? Windows().dialog(*this, mode) : 2;
    // Runs for every result, a cancelled or absent dialog included, so the list follows the
    // settings as they stand now.
    RebuildSpiSignalList();
    return result;
}

void SpiModule::BeforeDecode(CBPOParamters& record)
{
    // The length may have been changed through SetSetting since the last decode, which does not
    // touch the row.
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
