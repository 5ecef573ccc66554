// uartmod's tables and the slots that are the UART module's own.
#include "uart_module.h"

#include <cstring>

namespace uartmod {

namespace {

// Implements the module's own slots around one settings block and one table of field-kind rows. A
// decode passes through three hooks: BeforeDecode fixes the character width and refreshes the
// rows, DecodeRecord hands that width to the decoder, and AfterDecode may regroup the result into
// packets. The setup slots go through function pointers that SetUartSetupWindows installs, and
// settle for a fixed result while none is set.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Unknown, "Unknown", "U", 0x333333, 0},
    {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Data, "Data", "D", 0x33CC33, 8},
    {kind::OddParity, "Odd Party", "OP", 0xCC3299, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},
    {kind::Error0, "Error-0", "E0", 0xCC3299, 0},
    {kind::Error1, "Error-1", "E1", 0xCC3299, 0},
    {kind::EvenParity, "Even Parity", "EP", 0xCC3299, 0},
    {kind::PacketGap, "Un", "UK", 0x333333, 0},
    {kind::PacketStart, "Un", "UK", 0x333333, 0},
};
enum Row { kStartRow = 1, kDataRow = 2, kOddRow = 3, kStopRow = 4, kError0Row = 5, kError1Row = 6, kEvenRow = 7 };

constexpr BusStringEntry kStrings[] = {
    {5, "PROTOCOL ANALYZER UART"},
    {8, "Default"},
    {11, "Please enter a number between 50% and 90% "},
    {14, "Please enter a number between 1 and 10000000!"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {41, "The Baud Rate can't match with the Sampling Rate, \nplease set the Sampling Rate to XXXX above."},
    {44, "Parity Error,should Low"},
    {47, "Parity Error,should High"},
    {50, "Please enter a number between 1 and 56!"},
    {53, "Please enter a number between 10ns and 10s"},
    {65, "The Baud Rate can't match with the Sampling Rate,\n the system will adjust for the appropriate  Sampling Rate automatically."},
};
constexpr int kDescriptionLow = 44;
constexpr int kDescriptionHigh = 47;

// The packet-list page: Data, Parity and the description line.
constexpr uint16_t kDataKinds[] = {kind::Data};
constexpr uint16_t kParityKinds[] = {kind::EvenParity, kind::OddParity, kind::Error0, kind::Error1};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr PacketPageItem kPageItems[] = {
    {"Data", kDataKinds, 1, 0x33CC33},
    {"Parity", kParityKinds, 1, 0xCC3299},
    {nullptr, kDescribeKinds, 1, 0xFF0505},
};
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::PacketStart, kind::PacketGap,
                                     kind::Start,   kind::Stop,        kind::PacketEnd};

// Data bits of the length index (UartCustomLength not 1).
constexpr int kIndexedLengths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32};

} // namespace

// BusModuleStorage is the first base, so image and settingsBlock exist before BusModuleOf receives
// them; swapping the bases would break that.
UartModule::UartModule()
    : BusModuleOf({FindModuleIdentity("uartmod"), "UART MODULE V2.13.03", image.items, kServedItems, settingsBlock,
                   &kCodec, kStrings, true},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    InitSettings();
}

void UartModule::InitSettings()
{
    kCodec.Reset(settingsBlock);
    SetSetting(RadixActive, 0);
    // The field's default is 2, so this line is what makes the load-time value 0. Field:: is
    // needed because plain Radix names the method here.
    SetSetting(Field::Radix, 0);
    // The field is flagged kSettingKeptOnReset, so it is cleared by hand rather than left to
    // Reset.
    SetSetting(WizardArg, 0);
}

// With CustomLength 1 the stored length is the width itself. Otherwise it is an index: 4 gives 8
// bits, 13 gives 32, and 14 or a negative value falls back to 8.
int64_t UartModule::DataBitCount() const
{
    const int64_t length = Setting(DataLength);
    if (Setting(CustomLength) == 1)
        return length;
    if (length >= 0 && length < static_cast<int64_t>(std::size(kIndexedLengths)))
        return kIndexedLengths[length];
    return 8;
}

bool UartModule::SettingsValid() const
{
    // With AutoBaud 1 the stored rate is not checked, so an out-of-range BaudRate does not fail
    // the test.
    const bool baudOk = Setting(AutoBaud) == 1 || kCodec.InRange(settingsBlock, BaudRate);
    return kCodec.InRange(settingsBlock, SamplePoint) && kCodec.InRange(settingsBlock, DataLength) && baudOk;
}

void UartModule::ApplySettingsToItems(int64_t dataBits)
{
    PacketItemRecord* items = Items();
    items[kStartRow].colour = static_cast<uint32_t>(Setting(StartColor));
    for (int row : {kOddRow, kError0Row, kError1Row, kEvenRow})
        items[row].colour = static_cast<uint32_t>(Setting(ParityColor));
    items[kDataRow].colour = static_cast<uint32_t>(Setting(DataColor));
    items[kStopRow].colour = static_cast<uint32_t>(Setting(StopColor));
    items[kStopRow].bits = static_cast<int32_t>(Setting(StopBits));
    items[kDataRow].bits = static_cast<int32_t>(dataBits);
}

BusTruth UartModule::InitBusModule(int32_t)
{
    // Tested before the reset, so a refused call does not put the settings back to their defaults.
    if (HostCode() == 0 || ModelId() == 0)
        return 0;
    ResetSettings();
    return 1;
}

int32_t UartModule::AttachBusRecord(CBPOParamters* record)
{
    // The colours set below cover four rows; the error and even-parity rows and the widths are
    // brought up to date by ApplySettingsToItems before a decode.
    BusModule::AttachBusRecord(record);
    PacketItemRecord* items = Items();
    items[kStartRow].colour = static_cast<uint32_t>(Setting(StartColor));
    items[kOddRow].colour = static_cast<uint32_t>(Setting(ParityColor));
    items[kDataRow].colour = static_cast<uint32_t>(Setting(DataColor));
    items[kStopRow].colour = static_cast<uint32_t>(Setting(StopColor));
    return 0;
}

BusTruth UartModule::GetItemDescription(uint16_t k, char* out)
{
    // Error0 gets string 44 and Error1 string 47; another kind gives id 0 and returns 0 with out
    // untouched. For the two error kinds a null out still returns 1.
    const int id = k == kind::Error0 ? kDescriptionLow : k == kind::Error1 ? kDescriptionHigh : 0;
    if (id == 0)
        return 0;
    if (out) {
        const std::string text = LoadStringById(id);
        std::strncpy(out, text.c_str(), kPacketItemTextSize - 1);
        out[kPacketItemTextSize - 1] = 0;
    }
    return 1;
}

namespace {
UartSetupWindows& Windows()
{
    // Created on first use, so the windows can be installed from another file's static
    // initialiser, whatever the initialisation order.
    static UartSetupWindows windows;
    return windows;
}
} // namespace

void SetUartSetupWindows(const UartSetupWindows& windows)
{
    Windows() = windows;
}

int32_t UartModule::ShowSetupSheet()
{
    return Windows().sheet ? Windows().sheet(*this) : 2;
}

int32_t UartModule::RunSetupWizard(int32_t arg)
{
    // Stored before the dialog runs, so the dialog can read the argument from the settings.
    SetSetting(WizardArg, arg);
    const int32_t result = Windows().dialog ? Windows().dialog(*this) : 2;
    // Rebuilt whatever the dialog's result.
    BuildBusSignalList("UART", "UART", static_cast<int>(Setting(Channel)));
    return result;
}

RadixChoice UartModule::Radix()
{
    static constexpr uint16_t kRadixKinds[] = {kind::Data};
    return {Setting(RadixActive) != 0, static_cast<int>(Setting(Field::Radix)), kRadixKinds};
}

void UartModule::BeforeDecode(CBPOParamters&)
{
    // Kept in a member so that the Data row and DecodeRecord use the same width.
    m_dataBits = DataBitCount();
    ApplySettingsToItems(m_dataBits);
}

void UartModule::DecodeRecord(CBPOParamters& record)
{
    DecodeUart(*this, record, m_dataBits);
}

void UartModule::AfterDecode(CBPOParamters& record)
{
    // The pass replaces the main store's entries, so it has to follow the decode that fills them.
    if (Setting(PacketMode) == 1)
        BuildUartPackets(MainStore(), kCodec.Text(settingsBlock, IdleTime).c_str(), record.m_dSampleFreq);
}

} // namespace uartmod
