// modbusmod's tables and the slots that are the Modbus module's own.
#include "modbus_module.h"

#include <cstring>

namespace modbusmod {

namespace {

// Holds the constant tables of the decoder module and the slots that turn its settings into what
// the host is shown. The constructor fills the item rows from kRows and the settings block from
// the codec's defaults; from then on the slots read that block through Setting and Checked. The
// sheet and the wizard change the block, after which the sheet copies colours into the item rows
// and the wizard rebuilds the signal list. Row order here must match enum Row, since
// SyncItemColours indexes the rows by it.
constexpr PacketItemRow kRows[kItemRows] = {
    {kind::Start, "Start", "S", 0xCCCC66, 0},
    {kind::Header, "Header", "H", 0x2DBE73, 0},
    {kind::Address7, "Address7", "A7", 0x1D72F9, 7},
    {kind::Address8, "Address8", "A8", 0x1D72F9, 8},
    {kind::Function7, "Function7", "F7", 0x6666FF, 7},
    {kind::Function8, "Function8", "F8", 0x6666FF, 8},
    {kind::Data7, "Data7", "D7", 0x33CC33, 7},
    {kind::Data8, "Data8", "D8", 0x33CC33, 8},
    {kind::Lrc, "LRC", "LRC", 0xFF9191, 7},
    {kind::End, "End", "E", 0x0000CC, 7},
    {kind::Crc, "CRC", "CRC", 0x868686, 8},
    {kind::CrcError, "CRCError", "CE", 0x9900CC, 8},
    {kind::OddParity, "Odd Parity", "OP", 0xCC3299, 0},
    {kind::EvenParity, "Even Parity", "EP", 0xCC3299, 0},
    {kind::Stop, "Stop", "S", 0x0000CC, 0},
    {kind::Error, "Error", "E", 0x9900CC, 0},
    {kind::Error1, "Error-1", "E1", 0x9900CC, 0},
    {kind::Error0, "Error-0", "E0", 0x9900CC, 0},
    {kind::Unknown, "Unknown", "U", 0x333333, 0},
};

// Id and text pairs, looked up by id. The baud message spells out kMinBaudRate and kMaxBaudRate,
// so a change to those limits needs a change here.
constexpr BusStringEntry kStrings[] = {
    {17, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {47, "PROTOCOL ANALYZER ModBus"},
    {63, "Unsatisfied Format"},
    {kBaudRangeMessage, "Please enter a number between 1200 and 19200000!"},
};
constexpr int kDescriptionString = 63;

// The packet-list page (module memory only).
constexpr uint16_t kParityKinds[] = {kind::OddParity, kind::EvenParity};
constexpr uint16_t kHeaderKinds[] = {kind::Header};
// The 7-bit and 8-bit kinds share one page entry, so one tick and one colour cover both ASCII and
// RTU fields.
constexpr uint16_t kAddressKinds[] = {kind::Address7, kind::Address8};
constexpr uint16_t kFunctionKinds[] = {kind::Function7, kind::Function8};
constexpr uint16_t kDataKinds[] = {kind::Data7, kind::Data8};
constexpr uint16_t kLrcKinds[] = {kind::Lrc};
constexpr uint16_t kCrcKinds[] = {kind::Crc};
constexpr uint16_t kEndKinds[] = {kind::End};
// 0 is not a value in namespace kind, so this page entry matches no row of kRows.
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kErrorKinds[] = {kind::Error};
constexpr uint16_t kError1Kinds[] = {kind::Error1};
constexpr uint16_t kError0Kinds[] = {kind::Error0};
constexpr uint16_t kCrcErrorKinds[] = {kind::CrcError};
constexpr uint16_t kStartKinds[] = {kind::Start};
constexpr uint16_t kStopKinds[] = {kind::Stop};
// The position is the index ListPage() takes: entry 2 is the address, entry 4 the data. Reordering
// moves what ShownOf and ColourOf refer to.
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kParityKinds, 1, 0xCC3299},   {nullptr, kHeaderKinds, 1, 0x2DBE73},
    {nullptr, kAddressKinds, 1, 0x1D72F9},  {nullptr, kFunctionKinds, 1, 0x6666FF},
    {nullptr, kDataKinds, 1, 0x33CC33},     {nullptr, kLrcKinds, 1, 0xFF9191},
    {nullptr, kCrcKinds, 1, 0x868686},      {nullptr, kEndKinds, 1, 0x0000CC},
    {nullptr, kDescribeKinds, 1, 0xFF0505}, {nullptr, kErrorKinds, 1, 0x9900CC},
    {nullptr, kError1Kinds, 1, 0x9900CC},   {nullptr, kError0Kinds, 1, 0x9900CC},
    {nullptr, kCrcErrorKinds, 1, 0x9900CC}, {nullptr, kStartKinds, 1, 0xCCCC66},
    {nullptr, kStopKinds, 1, 0x0000CC},
};
static_assert(std::size(kPageItems) == 15);
// The list never shows the idle mark and the invalid-character errors.
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Error};

// The display-radix groups in the order the lists are built: each group's
// radix field and its setup-dialog flag.
constexpr uint16_t kCrcGroupKinds[] = {kind::Crc, kind::CrcError};
// radix and formatSet are Field indices into the settings, not the stored values.
struct GroupSource {
    std::span<const uint16_t> kinds;
    int radix;
    int formatSet;
};
constexpr GroupSource kRadixGroups[] = {
    {kAddressKinds, AddressRadix, AddressFormatSet}, {kCrcGroupKinds, CrcRadix, CrcFormatSet},
    {kDataKinds, DataRadix, DataFormatSet},          {kEndKinds, EndRadix, EndFormatSet},
    {kFunctionKinds, FunctionRadix, FunctionFormatSet}, {kLrcKinds, LrcRadix, LrcFormatSet},
};

} // namespace

// BusModuleStorage is the first base in the class, so it is constructed before BusModuleOf is
// handed pointers to the image and the settings block.
ModbusModule::ModbusModule()
    : BusModuleOf({FindModuleIdentity("modbusmod"), "ModBus MODULE V1.22", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    // The default colours equal those in kRows, so no SyncItemColours call is needed at this
    // point.
    kCodec.Reset(settingsBlock);
}

// One colour setting serves both widths of a field: DataColor goes to rows 6 and 7. The CRCError,
// Error, Error-1, Error-0 and Unknown rows have no setting and keep their kRows colour.
void ModbusModule::SyncItemColours()
{
    PacketItemRecord* items = Items();
    const struct {
        int field;
        std::initializer_list<int> rows;
    } colours[] = {
        {StartColor, {kStartRow}},
        {HeaderColor, {kHeaderRow}},
        {AddressColor, {kAddress7Row, kAddress8Row}},
        {FunctionColor, {kFunction7Row, kFunction8Row}},
        {DataColor, {kData7Row, kData8Row}},
        {LrcColor, {kLrcRow}},
        {EndColor, {kEndRow}},
        {CrcColor, {kCrcRow}},
        {ParityColor, {kOddParityRow, kEvenParityRow}},
        {StopColor, {kStopRow}},
    };
    for (const auto& c : colours)
        for (int row : c.rows)
            items[row].colour = static_cast<uint32_t>(Setting(c.field));
}

void ModbusModule::ResetSettings()
{
    // Read before the memset, which clears the whole block including WizardMode at offset 432.
    const int64_t wizard = Setting(WizardMode);
    std::memset(settingsBlock, 0, sizeof settingsBlock);
    kCodec.Reset(settingsBlock);
    SetSetting(WizardMode, wizard);
}

int32_t ModbusModule::ShowSetupSheet()
{
    const int32_t result = ModbusSetupWindows::RunSheet(*this);
    // Any other result leaves the row colours as they were.
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t ModbusModule::RunSetupWizard(int32_t arg)
{
    // Stored before the dialog is run, because the dialog picks its buttons by WizardMode. Channel
    // is read after it closes, so an accepted change reaches the signal list.
    SetSetting(WizardMode, arg);
    const int32_t result = ModbusSetupWindows::RunDialog(*this, arg);
    // Rebuilt however the dialog closed (without a dialog: as cancelled).
    BuildBusSignalList("ModBus", "ModBus", static_cast<int>(Setting(Channel)));
    return result;
}

void ModbusModule::GetPacketItem(int32_t index, int32_t* k, int32_t* colour, char* name, int32_t* bits) const
{
    GetPacketItemEx(index, k, colour, name, bits, nullptr, nullptr);
    // The host draws the header with a one-bit field.
    if (index == kHeaderRow && bits)
        *bits = 1;
}

BusTruth ModbusModule::IsPacketItemShown(uint16_t k)
{
    // Checked before the page, so Error stays hidden even when its page entry is ticked.
    for (uint16_t hidden : kHiddenKinds)
        if (k == hidden)
            return 0;
    return m_page.IsShown(k) ? 1 : 0;
}

BusTruth ModbusModule::GetPacketItemCaption(uint16_t k, char* out)
{
    return CaptionFromRows(k, out, static_cast<uint16_t>(kind::Unknown));
}

BusTruth ModbusModule::GetItemDescription(uint16_t k, char* out)
{
    // For other kinds, CRCError among them, out is left untouched.
    if (k != kind::Error && k != kind::Error0 && k != kind::Error1)
        return 0;
    CopyPacketText(out, LoadStringById(kDescriptionString));
    return 1;
}

// Checked replaces a radix outside 0 to 3 by its default, so a stored 7 counts as 2 (hex). With
// extended set and just FunctionFormatSet on, one group is added; without extended all six are
// added and CustomFormat decides whether they are active.
bool ModbusModule::GroupedRadix(bool extended, RadixGroups& groups)
{
    // The first form: all six groups when CustomFormat is set; the second:
    // those the setup dialog chose, always answered.
    for (const GroupSource& g : kRadixGroups)
        if (!extended || Setting(g.formatSet) != 0)
            groups.groups[groups.count++] = {static_cast<int>(Checked(g.radix)), g.kinds};
    groups.countsActive = groups.listsActive = extended || Setting(CustomFormat) != 0;
    return true;
}

void ModbusModule::DecodeRecord(CBPOParamters& record)
{
    DecodeModbus(*this, record);
}

} // namespace modbusmod
