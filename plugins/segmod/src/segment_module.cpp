// segmod's tables and the slots that are the module's own.
#include "segment_module.h"

#include <cstring>
#include <string>

namespace segmod {

namespace {

// The row order is relied on by index. Rows 0 to 20 are the plain characters, rows 21 to 41 the
// same ones with a point, so a character's second row is 21 further on. GetDigitText also counts
// on Error and Unknown coming before the three window errors.
constexpr PacketItemRow kRows[kItemRows] = {
    {5300, "0", "D", 0x6E9DF2, 0},  {5301, "1", "D", 0xD9BA8C, 0},  {5302, "2", "D", 0xC998C0, 0},
    {5303, "3", "D", 0xC4908F, 0},  {5304, "4", "D", 0xBCAAF3, 0},  {5305, "5", "D", 0x89CE8A, 0},
    {5306, "6", "D", 0x93A1EA, 0},  {5307, "7", "D", 0x5CCBF9, 0},  {5308, "8", "D", 0x5FCBAB, 0},
    {5309, "9", "D", 0xFFAF66, 0},  {5310, "A", "D", 0xB77B41, 0},  {5311, "b", "D", 0xB77B41, 0},
    {5312, "C", "D", 0xB77B41, 0},  {5313, "d", "D", 0xB77B41, 0},  {5314, "E", "D", 0xB77B41, 0},
    {5315, "F", "D", 0xB77B41, 0},  {5316, "H", "D", 0xB77B41, 0},  {5317, "L", "D", 0xB77B41, 0},
    {5318, "P", "D", 0xB77B41, 0},  {5319, "U", "D", 0xB77B41, 0},  {5320, "y", "D", 0xB77B41, 0},
    {5321, "0.", "D", 0x6E9DF2, 0}, {5322, "1.", "D", 0xD9BA8C, 0}, {5323, "2.", "D", 0xC998C0, 0},
    {5324, "3.", "D", 0xC4908F, 0}, {5325, "4.", "D", 0xBCAAF3, 0}, {5326, "5.", "D", 0x89CE8A, 0},
    {5327, "6.", "D", 0x93A1EA, 0}, {5328, "7.", "D", 0x5CCBF9, 0}, {5329, "8.", "D", 0x5FCBAB, 0},
    {5330, "9.", "D", 0xFFAF66, 0}, {5331, "A.", "D", 0xB77B41, 0}, {5332, "b.", "D", 0xB77B41, 0},
    {5333, "C.", "D", 0xB77B41, 0}, {5334, "d.", "D", 0xB77B41, 0}, {5335, "E.", "D", 0xB77B41, 0},
    {5336, "F.", "D", 0xB77B41, 0}, {5337, "H.", "D", 0xB77B41, 0}, {5338, "L.", "D", 0xB77B41, 0},
    {5339, "P.", "D", 0xB77B41, 0}, {5340, "U.", "D", 0xB77B41, 0}, {5341, "y.", "D", 0xB77B41, 0},
    {4000, "Error", "Err", 0x0000FF, 7}, {1, "Unknown", "U", 0x333333, 0},
    {3000, "Data Error", "DE", 0x0000FF, 0}, {3001, "Scan Error", "SE", 0x0000FF, 0},
    {3002, "Concurrent Error", "CE", 0x0000FF, 0},
};

// Strings are fetched by id, not by place. This code uses 14 for a bus that is too narrow, and 59,
// 96, 99 and 102 for the error descriptions.
constexpr BusStringEntry kStrings[] = {
    {14, "The subitem of the protocol analyzer must be more than six !"},
    {17, "Default"},
    {26, "OK"},
    {29, "Cancel"},
    {32, "Help"},
    {47, "PROTOCOL ANALYZER 7-SEGMENT LED"},
    {56, "The selected channel can't be the same, please reselect!"},
    {59, "SPECIAL DATA"},
    {87, "Already the first frame!"},
    {90, "Already the last frame!"},
    {93, "Image Display"},
    {96, "Data Discrepancy"},
    {99, "Common Terminal Conflict"},
    {102, "Data Discrepancy and Common Terminal Conflict"},
    {105, "0 ~ 9"},
    {108, "0 ~ F"},
    {111, "Same setting is not allowed!"},
    {114, "Capture"},
    {117, "Setup"},
    {120, "Display Amount."},
    {123, "Play Speed"},
    {126, "Full Screen"},
    {129, "Loop"},
    {132, "Play"},
    {135, "Stop"},
    {138, "Previous"},
    {141, "Next"},
    {144, "Pause"},
};

// The two option words of the packet page: the digits (data colour) and the
// description line, which also stands for the error kinds' shown flag.
constexpr uint16_t kDigitKinds[] = {5300, 5301, 5302, 5303, 5304, 5305, 5306, 5307, 5308, 5309, 5310, 5311, 5312, 5313,
                                    5314, 5315, 5316, 5317, 5318, 5319, 5320, 5321, 5322, 5323, 5324, 5325, 5326, 5327,
                                    5328, 5329, 5330, 5331, 5332, 5333, 5334, 5335, 5336, 5337, 5338, 5339, 5340, 5341};
constexpr uint16_t kDescribeKinds[] = {0, 3000, 3001, 3002, 4000};
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kDigitKinds, 1, 0x33CC33},
    {nullptr, kDescribeKinds, 1, 0xFF0505},
};
constexpr uint16_t kHiddenKinds[] = {kind::Idle};
// Indexes into kPageItems; they have to follow its order, as GetPacketItemColor picks the colour
// by them.
constexpr int kDataItem = 0, kDescribeItem = 1;

// Null until the setup code installs them. Each slot tests its pointer and has a fixed answer
// without it, so the module also works alone.
int32_t (*g_sheet)(SegmentModule&) = nullptr;
int32_t (*g_wizard)(SegmentModule&, int32_t) = nullptr;
int32_t (*g_view)(SegmentModule&) = nullptr;

} // namespace

// Mirrors the lowest count bits and drops those above. With count 7, 0x30 has bits 4 and 5 set,
// which move to bits 2 and 1 and give 0x06.
uint32_t ReverseBits(uint32_t value, int count)
{
    if (count < 1)
        return 0;
    uint32_t out = 0;
    for (int i = 0; i < count && i < 32; ++i)
        if (value & (1u << i))
            out |= 1u << (count - 1 - i);
    return out;
}

// Keeps one pointer: a later call replaces the earlier sheet, and null brings back the slot's own
// answer.
void SetSegmentSetupSheet(int32_t (*sheet)(SegmentModule&))
{
    g_sheet = sheet;
}

void SetSegmentSetupWizard(int32_t (*wizard)(SegmentModule&, int32_t))
{
    g_wizard = wizard;
}

void SetSegmentImageDisplay(int32_t (*window)(SegmentModule&))
{
    g_view = window;
}

// BusModuleStorage is the first base, so the item image and the settings block exist before
// BusModuleOf receives them. The reset goes through the codec, which is why it waits for the body.
SegmentModule::SegmentModule()
    : BusModuleOf({FindModuleIdentity("segmod"), "7-SEGMENT LED V1.08", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    FillPacketItems(kRows, image.items);
    ResetSettings();
}

// Copies the colour settings into the item rows. Each digit colour goes to two rows, for example
// colour 3 to rows 3 and 24, which are "3" and "3.". The last colour is shared by all letters,
// with and without the point. The error rows keep their own colours.
void SegmentModule::SyncItemColours()
{
    PacketItemRecord* items = Items();
    for (int i = 0; i < 10; ++i) {
        const auto c = static_cast<uint32_t>(Setting(Colour + i));
        items[i].colour = c;
        items[i + 21].colour = c;
    }
    const auto letters = static_cast<uint32_t>(Setting(Colour + 10));
    for (int row = 10; row <= 20; ++row) {
        items[row].colour = letters;
        items[row + 21].colour = letters;
    }
}

BusTruth SegmentModule::IsPacketItemShown(uint16_t k)
{
    // The description line's item stands for kind 0 only as the description option.
    return k == 0 ? 1 : (m_page.IsShown(k) ? 1 : 0);
}

// Idle also answers 1 but leaves out untouched, so the caller's buffer keeps what it held.
BusTruth SegmentModule::GetPacketItemCaption(uint16_t k, char* out)
{
    if (k != kind::Idle)
        CopyPacketText(out, "Data");
    return 1;
}

// Kind 0 takes the description line's colour and every other kind the data colour. A null pointer
// is accepted, and the direction is ignored.
BusTruth SegmentModule::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t)
{
    if (colour)
        *colour = static_cast<int32_t>(m_page.ColourOf(k == 0 ? kDescribeItem : kDataItem));
    return 1;
}

// Window errors, unmatched patterns and digits open a packet, and the Idle record written after
// them closes it. A new kind the decoder writes has to be added here to begin a packet.
BusTruth SegmentModule::IsPacketStart(uint16_t k)
{
    return (k >= kind::DataError && k <= kind::ConcurrentError) || k == kind::Error ||
           (k >= kind::Digit && k <= kind::LastDigit);
}

// Describes the error kinds alone. Digits answer 0 with out untouched; their text is stored with
// the record by ReadDigit.
BusTruth SegmentModule::GetItemDescription(uint16_t k, char* out)
{
    int id = 0;
    switch (k) {
    case kind::DataError: id = 96; break;
    case kind::ScanError: id = 99; break;
    case kind::ConcurrentError: id = 102; break;
    case kind::Error: id = 59; break;
    default: return 0;
    }
    CopyPacketText(out, LoadStringById(id));
    return 1;
}

void SegmentModule::FillDefaultTable(int commonLevel)
{
    for (int i = 0; i < kCharacters; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // Segment j sits in bit 6 - j of the code. For "1", code 0x30, common level 0 gives
            // the entries 0 1 1 0 0 0 0 and common level 1 gives 1 0 0 1 1 1 1.
            const int lit = (kDefaultCodes[i] >> (6 - j)) & 1;
            SetEntry(i, j, commonLevel == 1 ? 1 - lit : lit);
        }
}

// Two calls restore a table that holds just 0 and 1. An entry of -1 becomes 1, so a table that was
// never filled counts as filled afterwards.
void SegmentModule::InvertTable()
{
    for (int i = 0; i < kCharacters; ++i)
        for (int j = 0; j < kSegments; ++j)
            SetEntry(i, j, Entry(i, j) == 1 ? 0 : 1);
}

// Builds the codes in the bit order ReadDigit samples in. It can write to the settings: a table
// that was never filled is stored with the defaults for the current common level before it is
// read.
void SegmentModule::PatternCodes(uint8_t codes[kCharacters])
{
    const int level = static_cast<int>(Checked(CommonLevel));
    if (TableNeverFilled())
        FillDefaultTable(level);
    // One entry out of range rejects the whole table for this decode, so stored and default
    // patterns are not mixed. The stored entries stay as they are.
    bool valid = true;
    for (int e = 0; e < kCharacters * kSegments; ++e)
        valid = valid && kCodec.InRange(settingsBlock, PatternTable + e);
    for (int i = 0; i < kCharacters; ++i) {
        uint8_t code = 0;
        for (int j = 0; j < kSegments; ++j) {
            const int lit = (kDefaultCodes[i] >> (6 - j)) & 1;
            // Codes hold line levels, not lit segments, hence the inverted default for common
            // level 1. In a valid table a leftover -1 counts as 0.
            const int v = valid ? (Entry(i, j) == 1 ? 1 : 0) : (level == 1 ? 1 - lit : lit);
            code = static_cast<uint8_t>(code | (v << (6 - j)));
        }
        codes[i] = code;
    }
}

// Emptied first, so repeated calls do not add the group twice. The list is a snapshot of the
// settings: channels that BindSegmentChannels rewrites show up after the next call.
void SegmentModule::RebuildSignalList()
{
    BusSignalList& list = Signals();
    list.RemoveAll();
    const int g = list.AddGroup("7-Sengment");
    static const char* const kNames[kSegments] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int j = 0; j < kSegments; ++j)
        list.AddSignal(g, kNames[j], static_cast<int>(Setting(SegmentChannel + j)));
    if (Setting(DpUsed))
        list.AddSignal(g, "DP", static_cast<int>(Setting(DpChannel)));
    if (Setting(Com0Used))
        list.AddSignal(g, "COM0", static_cast<int>(Setting(Com0Channel)));
    for (int k = 1; k < kComLines; ++k)
        if (Setting(ComUsed + k - 1)) {
            const std::string name = "COM" + std::to_string(k);
            list.AddSignal(g, name.c_str(), static_cast<int>(Setting(ComChannel + k - 1)));
        }
}

int32_t SegmentModule::ShowSetupSheet()
{
    // 2 stays the answer when no sheet is installed, also after the message about a missing or too
    // narrow record. Only an answer of 1 brings the item colours in line with the settings.
    int32_t result = 2;
    if (g_sheet)
        result = g_sheet(*this);
    else if (!Record() || Record()->GetChannelCount() < Identity().requiredChannels)
        ShowMessage(LoadStringById(14));
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t SegmentModule::ShowModuleView()
{
    return g_view ? g_view(*this) : 0;
}

int32_t SegmentModule::RunSetupWizard(int32_t flag)
{
    // The list is rebuilt whatever the wizard answers; without it the slot answers 2.
    const int32_t result = g_wizard ? g_wizard(*this, flag) : 2;
    RebuildSignalList();
    return result;
}

void SegmentModule::BeforeDecode(CBPOParamters& record)
{
    // A bus too narrow for the module still gets its pass-start record.
    if (record.GetChannelCount() < Identity().requiredChannels) {
        uint8_t codes[kCharacters];
        PatternCodes(codes);
        // With fewer than seven channels the pass writes its Idle record at 0, sets the decode end
        // and stops at the binding.
        DecodeSegments(*this, record, codes);
    }
}

void SegmentModule::DecodeRecord(CBPOParamters& record)
{
    // The codes are built anew for each decode, so an edited table or common level takes effect at
    // the next one.
    uint8_t codes[kCharacters];
    PatternCodes(codes);
    DecodeSegments(*this, record, codes);
}

} // namespace segmod
