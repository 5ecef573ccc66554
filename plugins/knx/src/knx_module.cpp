// knxmod's tables and the slots that are the KNX module's own.
#include "knx_module.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace knx {

namespace {

// The command colour that RefreshColours later replaces in row 11 and rows 17 to 50. Row 2 and
// rows 51 to 55 start with it too, but are not rewritten there.
constexpr uint32_t kCmd = 0x9F7FEF;
// A row's position is its identity: kRowColours, RefreshColours and GetRadixKindLists all address
// rows by index, so inserting or moving one shifts colours and radix lists onto the wrong kinds.
// Kinds need not be unique; 4004 sits in rows 20 and 45, and 4170 in rows 23 and 50.
constexpr PacketItemRow kRows[kItemRows] = {
    {1, "Unknown", "UN", 0x80A32D, 1},
    {3010, "Error", "E", 0x9900CC, 2},
    {4000, "Command", "CMD", kCmd, 8},
    {3000, "Reset", "R", 0x6666FF, 1},
    {4300, "Length", "L", 0xD1BB71, 8},
    {4320, "Data", "D", 0x33CC33, 8},
    {4385, "Busy", "B", 0x3399FF, 1},
    {4500, "Source Address", "SA", 0x1D72F9, 16},
    {4400, "Destination Address", "DA", 0x93A1EA, 16},
    {4380, "CheckSum", "CS", 0x868686, 8},
    {4600, "EIB Control Field", "CF", 0x02ADED, 8},
    {4610, "ExtEIB Control Field", "Ext-CF", kCmd, 8},
    {4560, "ACPI", "ACPI", 0x09CBF9, 8},
    {4680, "TCPI", "TCPI", 0x6F8DFB, 8},
    {4700, "NCPI", "NCPI", 0x663483, 8},
    {4708, "ACK", "ACK", 0x8000FF, 8},
    {3002, "NACK", "NACK", 0x8E75F9, 8},
    // 17 .. 50: the service kinds.
    {4001, "U_Reset.request", "U-R.R", kCmd, 8},
    {4002, "U_State.request", "U-S.R", kCmd, 8},
    {4003, "U_ActivateBusmon", "U-AB", kCmd, 8},
    {4004, "U_AckInformation", "U-AI", kCmd, 8},
    {4005, "U_L_DataStart", "U-L-DS", kCmd, 8},
    {4006, "U_L_DataContinue", "U-L-DC", kCmd, 8},
    {4170, "U_L_DataEnd", "U-L-DE", kCmd, 8},
    {4008, "U_PollingState", "U-PS", kCmd, 8},
    {4009, "L_DATA.ind", "L-D.I", kCmd, 8},
    {4010, "L_LONG_ATA.ind", "L-L-A.I", kCmd, 8},
    {4011, "L_Poll_Data.ind", "L-P-D.I", kCmd, 8},
    {4012, "Acknowledge frame", "AF", kCmd, 8},
    {4013, "NotAcknowledge frame", "NAF", kCmd, 8},
    {4014, "Busy frame", "BF", kCmd, 8},
    {4015, "State-Response/Indication", "R-I", kCmd, 8},
    {4017, "Reset-Indication", "S-R/I", kCmd, 8},
    {4016, "L_DATA_Negative.confirm", "L-DN.C", kCmd, 8},
    {4018, "L_DATA_Positive.confirm", "L-DP.C", kCmd, 8},
    {4020, "UART_Reset.ind", "U_R.I", kCmd, 8},
    {4030, "UART_State.ind", "U-S.I", kCmd, 8},
    {4040, "L_DATA.conf", "L_D", kCmd, 8},
    {4050, "L_LONG_DATA.request", "U-L-DR", kCmd, 8},
    {4060, "UART_Properties.ind", "U-P-DI", kCmd, 8},
    {4070, "Button_Pressed.ind", "B_P.I", kCmd, 8},
    {4080, "L_POLL_DATA.req", "L-P-D.R", kCmd, 8},
    {4090, "U_Reset.request", "U-R.R", kCmd, 8},
    {4100, "U_State_request", "U-S.R", kCmd, 8},
    {4110, "U_Control_req", "BF", kCmd, 8},
    {4004, "U_AckInformation", "R-I", kCmd, 8},
    {4130, "U_ReadProperties_req", "S-R/I", kCmd, 8},
    {4140, "U_Write_req", "U_W.R", kCmd, 8},
    {4150, "LED_OFF.req", "L_OF.R", kCmd, 8},
    {4160, "LED_ON.req", "L_ON.R", kCmd, 8},
    {4170, "U_L_DataEnd", "U-L-DE", kCmd, 8},
    // 51 .. 55: held but not served.
    {4180, "U_L_Data", "U-L-D", kCmd, 8},
    {3333, "Address", "", 0x9900CC, 0},
    {3330, "Substitution", "", 0x9900CC, 0},
    {4711, "Not Address", "N_AD", kCmd, 8},
    {4690, "Invalid", "INV", kCmd, 8},
};

// First ids of their texts. Each text takes three consecutive ids: English, simplified Chinese,
// traditional Chinese. ShowSetupSheet passes only the first id of its triple.
constexpr int kNoChannel = 14, kTitle = 47;
constexpr BusStringEntry kStrings[] = {
    {kNoChannel, "The subitem of Protocol Analyzer must be more than 1!"},
    {kNoChannel + 1, "协议分析仪的子项必须多于一个！"},
    {kNoChannel + 2, "協議分析儀的子項必須多於一個！"},
    {17, "Default"},
    {18, "默认"},
    {19, "預設"},
    {26, "OK"},
    {27, "确定"},
    {28, "確定"},
    {29, "Cancel"},
    {30, "取消"},
    {31, "取消"},
    {32, "Help"},
    {33, "帮助"},
    {34, "說明"},
    {kTitle, "PROTOCOL ANALYZER KNX"},
    {kTitle + 1, "协议分析仪 KNX"},
    {kTitle + 2, "協議分析儀 KNX"},
    {59, "The selected channel can't be the same, please reselect!"},
    {60, "所选通道不能相同，请重新选择！"},
    {61, "所選通道不能相同，請重新選擇！"},
};

// Pairs of row index and settings field. Row 11 and rows 17 to 50 are absent because they share
// CommandColor, which RefreshColours writes itself.
constexpr RowColour kRowColours[] = {
    {1, ErrorColor},          {3, ResetColor},       {4, LengthColor},   {5, DataColor},
    {6, BusyColor},           {7, SourceAddressColor}, {8, DestinationAddressColor},
    {9, CheckSumColor},       {10, ControlFieldColor}, {12, AcpiColor},   {13, TcpiColor},
    {14, NcpiColor},          {15, AckColor},        {16, NackColor},
};

// The packet list's groups (KnxPacketOptions).
constexpr uint16_t kUnknownKinds[] = {1};
constexpr uint16_t kErrorKinds[] = {3010};
// 4690 and 4711 belong here so that a group is found for their colour, although IsPacketItemShown
// refuses both. A kind that has two rows in kRows is listed once.
constexpr uint16_t kCommandKinds[] = {4000, 4001, 4002, 4003, 4004, 4005, 4006, 4008, 4009, 4010, 4011, 4012,
                                      4013, 4014, 4015, 4016, 4017, 4018, 4020, 4030, 4040, 4050, 4060, 4070,
                                      4080, 4090, 4100, 4110, 4130, 4140, 4150, 4160, 4170, 4180, 4610,
                                      4690, 4711};
constexpr uint16_t kResetKinds[] = {3000};
constexpr uint16_t kLengthKinds[] = {4300};
constexpr uint16_t kDataKinds[] = {4320};
constexpr uint16_t kBusyKinds[] = {4385};
constexpr uint16_t kSourceKinds[] = {4500};
constexpr uint16_t kDestinationKinds[] = {4400};
constexpr uint16_t kCheckSumKinds[] = {4380};
constexpr uint16_t kControlKinds[] = {4600};
constexpr uint16_t kAcpiKinds[] = {4560};
constexpr uint16_t kTcpiKinds[] = {4680};
constexpr uint16_t kNcpiKinds[] = {4700};
constexpr uint16_t kAckKinds[] = {4708};
constexpr uint16_t kNackKinds[] = {3002};
// Kind 0 gives the last entry a group of its own; IsPacketItemShown answers 0 for it whatever the
// page holds.
constexpr uint16_t kDescribeKinds[] = {0};
// The first sixteen colours repeat the defaults of the same kinds in kRows, and again in the
// settings fields, so a changed default has to be changed in all three places.
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kUnknownKinds, 1, 0x80A32D},  {nullptr, kErrorKinds, 1, 0x9900CC},
    {nullptr, kCommandKinds, 1, 0x9F7FEF},  {nullptr, kResetKinds, 1, 0x6666FF},
    {nullptr, kLengthKinds, 1, 0xD1BB71},   {nullptr, kDataKinds, 1, 0x33CC33},
    {nullptr, kBusyKinds, 1, 0x3399FF},     {nullptr, kSourceKinds, 1, 0x1D72F9},
    {nullptr, kDestinationKinds, 1, 0x93A1EA}, {nullptr, kCheckSumKinds, 1, 0x868686},
    {nullptr, kControlKinds, 1, 0x02ADED},  {nullptr, kAcpiKinds, 1, 0x09CBF9},
    {nullptr, kTcpiKinds, 1, 0x6F8DFB},     {nullptr, kNcpiKinds, 1, 0x663483},
    {nullptr, kAckKinds, 1, 0x8000FF},      {nullptr, kNackKinds, 1, 0x8E75F9},
    {nullptr, kDescribeKinds, 1, 0x9900CC},
};

struct Caption {
    uint16_t kind;
    const char* text;
};
// 4015 and 4017 read the other's row name here, as the list always showed them.
constexpr Caption kCaptions[] = {
    {1, "Unknown"}, {3000, "Reset"}, {3002, "NACK"}, {3010, "Error"}, {4000, "Command"},
    {4001, "U_Reset.request"}, {4090, "U_Reset.request"}, {4002, "U_State.request"},
    {4003, "U_ActivateBusmon"}, {4004, "U_AckInformation"}, {4005, "U_L_DataStart"},
    {4006, "U_L_DataContinue"}, {4008, "U_PollingState"}, {4009, "L_DATA.ind"}, {4010, "L_LONG_ATA.ind"},
    {4011, "L_Poll_Data.ind"}, {4012, "Acknowledge frame"}, {4013, "NotAcknowledge frame"},
    {4014, "Busy frame"}, {4015, "Reset-Indication"}, {4016, "L_DATA_Negative.confirm"},
    {4017, "State-Response/Indication"}, {4018, "L_DATA_Positive.confirm"}, {4020, "UART_Reset.ind"},
    {4030, "UART_State.ind"}, {4040, "L_DATA.conf"}, {4050, "L_LONG_DATA.request"},
    {4060, "UART_Properties.ind"}, {4070, "Button_Pressed.ind"}, {4080, "L_POLL_DATA.req"},
    {4100, "U_State_request"}, {4110, "U_Control_req"}, {4130, "U_ReadProperties_req"},
    {4140, "U_Write_req"}, {4150, "LED_OFF.req"}, {4160, "LED_ON.req"}, {4170, "U_L_DataEnd"},
    {4180, "U_L_Data"}, {4300, "Length"}, {4320, "Data"}, {4380, "CheckSum"}, {4385, "Busy"},
    {4400, "Destination Address"}, {4500, "Source Address"}, {4560, "ACPI"}, {4600, "EIB Control Field"},
    {4610, "ExtEIB Control Field"}, {4680, "TCPI"}, {4690, "Invalid"}, {4700, "NCPI"}, {4708, "ACK"},
    {4711, "Not Address"},
};

// The ten radix lists: the command list, then one code each, with the field
// of the first form and the RadixEx entry of the second.
struct RadixList {
    // Read when the plain form is asked for; these fields carry no range, so their readers check
    // for 0 to 3 themselves.
    int field;
    // Offset from RadixEx0, read for the extended form.
    int entry;
    uint16_t code; // 0: the command list
};
constexpr RadixList kRadixLists[] = {
    {CommandRadix, ExCommand, 0},         {LengthRadix, ExLength, 4300},
    {DataRadix, ExData, 4320},            {SourceAddressRadix, ExSource, 4500},
    {DestinationAddressRadix, ExDestination, 4400}, {ControlFieldRadix, ExControlField, 4600},
    {CheckSumRadix, ExCheckSum, 4380},    {AcpiRadix, ExAcpi, 4560},
    {TcpiRadix, ExTcpi, 4680},            {NcpiRadix, ExNcpi, 4700},
};
// 34 rows plus one. It must equal the number of codes GetRadixKindLists pushes for the command
// list, with the repeated 4004 and 4170 counted twice in both places.
constexpr int kCommandCount = 35; // rows 17 .. 50 and 4610

// Refuses just these two kinds. Kinds outside the command group pass as well, so the caller still
// has to check that the kind has a group.
bool InCommandGroupShown(uint16_t k)
{
    return k != 4690 && k != 4711;
}

} // namespace

int16_t TpUartServiceKind(uint8_t b)
{
    if (b == 0x03)
        return 4020;
    // Matches each byte whose low three bits are set, whatever the upper five are: 0x5F & 0x07 is
    // 0x07, so 0x5F gives 4030. No case of the switch below has those bits set, so the two tests
    // do not compete.
    if ((b & 0x07) == 0x07)
        return 4030;
    switch (b) {
    case 0x0B: return 4016;
    case 0x8B: return 4018;
    case 0x0C: return 3002;
    // Eight bytes that differ only in bits 2, 3 and 5, that is (b & 0xD3) == 0x10. The 4660 line
    // is the same pattern with bit 7 set.
    case 0x10: case 0x14: case 0x18: case 0x1C: case 0x30: case 0x34: case 0x38: case 0x3C: return 4050;
    case 0x1A: return 4060;
    case 0x2A: return 4070;
    // 4660 has no row in kRows, no caption and no place in the packet list's groups.
    case 0x90: case 0x94: case 0x98: case 0x9C: case 0xB0: case 0xB4: case 0xB8: case 0xBC: return 4660;
    case 0xC0: return 4385;
    case 0xCC: return 4708;
    case 0xF0: return 4080;
    default: return 0;
    }
}

// Single bytes are matched first, then two ranges. The result differs from HostServiceKind for
// some bytes: 0x80 gives 0 here but DataStart there, so the two are not interchangeable.
int16_t HostRequestKind(uint8_t b)
{
    switch (b) {
    case 0x01: return 4090;
    case 0x02: return 4002;
    case 0x08: case 0x09: case 0x0A: return 4110;
    case 0x10: return 4711;
    case 0x11: return 4708;
    case 0x12: case 0x14: case 0x16: case 0x17: return 4690;
    case 0x13: return 4385;
    case 0x15: return 3002;
    case 0x1A: return 4130;
    case 0x1E: case 0x1F: case 0x22: return 4140;
    case 0x2A: return 4150;
    case 0x2B: return 4160;
    default: break;
    }
    if (b >= 0x47 && b <= 0x7F)
        return 4170;
    // The low nibble must not be zero: 0x91 gives 4180, while 0x90, 0xA0 and 0xB0 fall through to
    // 0. HostServiceKind takes those three as DataContinue.
    if (b >= 0x81 && b <= 0xBE && (b & 0x0F) != 0)
        return 4180;
    return 0;
}

// The ranges do not overlap, so their order is free. The gaps give 0, for instance 0x40 to 0x46
// and 0xBF.
int16_t HostServiceKind(uint8_t b)
{
    if (b == 0x80)
        return kind::DataStart;
    if (b >= 0x47 && b <= 0x7F)
        return kind::DataEnd;
    if (b >= 0x81 && b <= 0xBE)
        return kind::DataContinue;
    if (b >= 0xE0 && b <= 0xEF)
        return kind::PollingState;
    return 0;
}

// Both results are in samples and stay fractional. At 1,000,000 samples per second and 9600 baud a
// bit is about 104.17 samples, and a sample point of 0.5 puts the offset at about 52.08.
KnxTiming KnxTimingOf(const KnxModule& m, double sampleRate)
{
    // The rate is checked before it divides: a saved 0 would make every position infinite.
    const int64_t rate = m.Setting(BitRate);
    const double bitRate = rate == 19200 ? 19200.0 : 9600.0;
    const float sp = kCodec.Float(m.settingsBlock, SamplePoint);
    // NaN, infinity and values outside 0 to 1 become 0.5, which keeps the sample offset inside the
    // bit.
    const double point = std::isfinite(sp) && sp >= 0.0f && sp <= 1.0f ? static_cast<double>(sp) : 0.5;
    KnxTiming t;
    t.bit = sampleRate / bitRate;
    t.sample = t.bit * point;
    return t;
}

// BusModuleStorage is the first base class, so the image and settings block already exist when
// their addresses go to BusModuleOf. Their contents are filled in the body.
KnxModule::KnxModule()
    : BusModuleOf({FindModuleIdentity("knxmod"), "KNX TP-UART decoder", image.items, kServedRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, {})
{
    // Fills all 56 rows although kServedRows announces only the first 51.
    FillPacketItems(kRows, image.items);
    ResetSettings();
}

void KnxModule::RefreshColours()
{
    CopyRowColours(kRowColours);
    const auto cmd = static_cast<uint32_t>(Setting(CommandColor));
    // Row 11 is ExtControlField, which is coloured as a command and not with ControlFieldColor.
    Items()[11].colour = cmd;
    for (int row = 17; row <= 50; ++row)
        Items()[row].colour = cmd;
}

// The old list is removed first, so repeated calls do not pile up groups. The channel numbers are
// read from the settings at this moment; a later change of TxChannel or RxChannel needs another
// call.
void KnxModule::BuildSignalList()
{
    Signals().RemoveAll();
    const int group = Signals().AddGroup("KNX-TP1(Usart)");
    Signals().AddSignal(group, "TX", static_cast<int>(Setting(TxChannel)));
    Signals().AddSignal(group, "RX", static_cast<int>(Setting(RxChannel)));
}

int32_t KnxModule::ShowSetupSheet()
{
    // TX and RX need a channel each, so no record, or one with a single channel, ends with the
    // message and 0 before the sheet opens.
    if (!Record() || Record()->GetChannelCount() <= 1) {
        ShowMessage(LoadStringById(kNoChannel));
        return 0;
    }
    const int32_t result = KnxSetupWindows::RunSheet(*this);
    // Only result 1 carries the settings colours into the rows; after any other result the rows
    // stay as they were.
    if (result == 1)
        RefreshColours();
    return result;
}

int32_t KnxModule::AttachBusRecord(CBPOParamters* record)
{
    // The base attaches the record first; its result is not used, and the method returns 0 in
    // every case.
    BusModule::AttachBusRecord(record);
    RefreshColours();
    return 0;
}

BusTruth KnxModule::IsPacketItemShown(uint16_t k)
{
    const int item = m_page.ItemOf(k);
    // Three refusals: a kind without a group, kind 0, and the two kinds that have a group but are
    // not shown. 4690, for example, is found in the command group and still gives 0.
    if (item < 0 || k == 0 || !InCommandGroupShown(k))
        return 0;
    return m_page.IsShown(k) ? 1 : 0;
}

// Returns 1 even when nothing matches or out is null. For a kind missing from kCaptions, such as
// 4660, the buffer keeps what the caller left in it.
BusTruth KnxModule::GetPacketItemCaption(uint16_t k, char* out)
{
    for (const Caption& c : kCaptions)
        if (c.kind == k && out)
            CopyPacketText(out, c.text);
    return 1;
}

// Returns 1 in every case; without a group for the kind, the caller's colour is left untouched.
BusTruth KnxModule::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction)
{
    if (colour && m_page.ItemOf(k) >= 0)
        m_page.Colour(k, colour, direction);
    return 1;
}

BusTruth KnxModule::GetItemDescription(uint16_t k, char* out)
{
    const char* text = k == kind::Substitution ? "CMD" : k == kind::Address ? "Address" : nullptr;
    // Unlike the caption and colour slots, this one reports an unknown kind with 0. A known kind
    // gives 1 even with a null buffer.
    if (!text)
        return 0;
    if (out)
        CopyPacketText(out, text);
    return 1;
}

// Adds up how many kinds use each base 0 to 3. The counts are added to what the query already
// holds, not set. In the plain form with default settings, base 2 gains 35 for the commands and 1
// for each of the nine other lists, 44 in all.
CBusCodeQuery* KnxModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    if (!extended) {
        query->m_bOverride = Setting(RadixActive) != 0 ? 1 : 0;
        if (!query->m_bOverride)
            return query;
        for (const RadixList& l : kRadixLists) {
            const int64_t base = Setting(l.field);
            // The base indexes m_nCount, so a saved value outside 0 to 3 is skipped.
            if (base >= 0 && base < 4)
                query->m_nCount[base] += l.code == 0 ? kCommandCount : 1;
        }
        return query;
    }
    for (int e = 0; e < 14; ++e) {
        // An entry outside 0 to 4 is rewritten as 4 in the settings block itself, so the read
        // below yields 4 or a valid index.
        if (!kCodec.InRange(settingsBlock, RadixEx0 + e))
            SetSetting(RadixEx0 + e, 4);
        const int64_t base = Setting(RadixEx0 + e);
        // 4 means that the entry has no base of its own. One entry with another value is enough to
        // turn the override on; RadixActive plays no part in this form.
        if (base != 4) {
            query->m_bOverride = 1;
            query->m_nCount[base] += e == ExCommand ? kCommandCount : 1;
        }
    }
    return query;
}

CBusCodeLists* KnxModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    RadixKindsByBase byBase;
    for (const RadixList& l : kRadixLists) {
        const int64_t base = extended ? Setting(RadixEx0 + l.entry) : Setting(l.field);
        // Drops the extended form's 4 as well as stray values, either of which would index past
        // the four lists.
        if (base < 0 || base > 3)
            continue;
        auto& out = byBase[static_cast<size_t>(base)];
        if (l.code != 0) {
            out.push_back(l.code);
            continue;
        }
        // Kinds come from the live rows in row order, repeats included, which keeps the length
        // equal to kCommandCount.
        for (int row = 17; row <= 50; ++row)
            out.push_back(static_cast<uint16_t>(Items()[row].kind));
        out.push_back(kind::ExtControlField);
    }
    FillRadixLists(*lists, byBase);
    return lists;
}

int32_t KnxModule::RunSetupWizard(int32_t mode)
{
    // Without a dialog it ends as Cancel does; the list is rebuilt however it ended.
    const int32_t result = KnxSetupWindows::RunDialog(*this, mode);
    BuildSignalList();
    return result;
}

void KnxModule::BeforeDecode(CBPOParamters&)
{
    // Only an extended decode refreshes the row colours here; otherwise they stay as the last
    // attach or accepted sheet left them.
    if (DecodingExtended())
        RefreshColours();
}

void KnxModule::DecodeRecord(CBPOParamters& record)
{
    DecodeKnx(*this, record);
}

} // namespace knx
