// ps2mod's slots: colours from the settings, the toolbar mode, captions,
// list options and the two radix forms.
#include "ps2_module.h"

#include <cmath>
#include <string>
#include <vector>

namespace ps2mod {

namespace {

// Text ids come in threes, English, simplified Chinese and traditional Chinese, and each constant
// here is the first of its three. A new text needs three free ids in a row.
constexpr int kMessageTooFewChannels = 14;
constexpr int kMessageFormatError = 35;
constexpr int kCaptionSheet = 38;
constexpr int kCaptionFormat = 41;
constexpr int kMessageParityLow = 50;
constexpr int kMessageParityHigh = 53;

constexpr BusStringEntry kStrings[] = {
    {11, "Please enter a number between 20 and 100!"},
    {12, "请输入20到100之间的数字！"},
    {13, "請輸入20到100之間的數字！"},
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
    {44, "The selected channel can't be the same, please reselect!"},
    {45, "所选通道不能相同，请重新选择！"},
    {46, "所選通道不能相同，請重新選擇！"},
    {47, "The selected channel can't be the same, please reselect!"},
    {48, "所选通道不能相同，请重新选择！"},
    {49, "所選通道不能相同，請重新選擇！"},
    {56, "The input cannot be empty"},
    {57, "输入不能为空"},
    {58, "輸入不能為空"},
    {59, "Please enter a number between 0.01 and 65535.00.The min. value must be  less than the max. value!"},
    {60, "请输入0.01到65535.00之间的数字。最小值必须小于最大值！"},
    {61, "請輸入0.01到65535.00之間的數字。最小值必須小於最大值！"},
    {65, "Binary"},
    {66, "二进制"},
    {67, "二進制"},
    {68, "Decimal"},
    {69, "十进制"},
    {70, "十進制"},
    {71, "Hexadecimal"},
    {72, "十六进制"},
    {73, "十六進制"},
    {74, "Default"},
    {75, "默认"},
    {76, "預設"},
    {83, "Mouse "},
    {84, "鼠标"},
    {85, "滑鼠"},
    {86, "Keyboard"},
    {87, "键盘"},
    {88, "鍵盤"},
    {kMessageTooFewChannels, "The subitem must be more than one of the protocol analyzer!"},
    {kMessageTooFewChannels + 1, "协议分析仪的子项必须多于一个！"},
    {kMessageTooFewChannels + 2, "協議分析儀的子項必須多於一個！"},
    {kMessageFormatError, "FORMAT ERROR"},
    {kMessageFormatError + 1, "格式错误"},
    {kMessageFormatError + 2, "格式錯誤"},
    {kCaptionSheet, "PROTOCOL ANALYZER PS/2"},
    {kCaptionSheet + 1, "协议分析仪 PS/2"},
    {kCaptionSheet + 2, "協議分析儀 PS/2"},
    {kCaptionFormat, "FORMAT"},
    {kCaptionFormat + 1, "格式"},
    {kCaptionFormat + 2, "格式"},
    {kMessageParityLow, "Parity Error,should Low"},
    {kMessageParityLow + 1, "校验错误，应为低"},
    {kMessageParityLow + 2, "校驗錯誤，應為低"},
    {kMessageParityHigh, "Parity Error,should High"},
    {kMessageParityHigh + 1, "校验错误，应为高"},
    {kMessageParityHigh + 2, "校驗錯誤，應為高"},
};

// The packet-list options: 12 entries, by the kinds each stands for.
constexpr uint16_t kDataGroup[] = {kind::Data, kind::XMovement, kind::YMovement, kind::ZMovement};
constexpr uint16_t kParityKinds[] = {kind::ParityFail0, kind::ParityFail1, kind::ParityPass0, kind::ParityPass1};
constexpr uint16_t kStopKinds[] = {kind::Stop};
constexpr uint16_t kAckKinds[] = {kind::Ack};
constexpr uint16_t kNackKinds[] = {kind::Nack};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kOverflowKinds[] = {3312, 3313, 3314, 3315};
constexpr uint16_t kXyKinds[] = {3308, 3309, 3310, 3311};
constexpr uint16_t kHostToDeviceKinds[] = {kind::HostToDevice};
constexpr uint16_t kDeviceToHostKinds[] = {kind::DeviceToHost};

// The press group: the eight mouse button states and the 107 key presses.
struct PressGroup {
    // Sized for 8 button states and kKeyCount keys. The loop over 4200 to 4307 meets 108 numbers
    // and leaves out 4292, which makes 107; if the key range changes, kKeyCount must change with
    // it, or the array no longer fits.
    uint16_t kinds[8 + kKeyCount];
    constexpr PressGroup() : kinds()
    {
        for (int i = 0; i < 8; ++i)
            kinds[i] = static_cast<uint16_t>(3300 + i);
        int n = 8;
        for (int k = 4200; k <= 4307; ++k)
            if (k != 4292)
                kinds[n++] = static_cast<uint16_t>(k);
    }
};
constexpr PressGroup kPressGroup;

// Indices into kPageItems, so both lists must keep the same order; RunSetupWizard uses
// kDescribeOption to reach its entry.
enum Option { kDataOption, kParityOption, kStopOption, kAckOption, kNackOption, kDescribeOption, kOverflowOption,
              kXyOption, kPressOption, kReleaseOption, kHostToDeviceOption, kDeviceToHostOption };

const PacketPageItem kPageItems[] = {
    {nullptr, kDataGroup, 1, 0x33CC33},         {nullptr, kParityKinds, 1, 0xCC3299},
    {nullptr, kStopKinds, 1, 0x0000CC},         {nullptr, kAckKinds, 1, 0x8000FF},
    {nullptr, kNackKinds, 1, 0x8E75F9},         {nullptr, kDescribeKinds, 1, 0xFF0505},
    {nullptr, kOverflowKinds, 1, 0xB8A347},     {nullptr, kXyKinds, 1, 0x93A1EA},
    {nullptr, kPressGroup.kinds, 1, 0x8B4EF6},  {nullptr, kReleaseKinds, 1, 0xC998C0},
    {nullptr, kHostToDeviceKinds, 1, 0x808000}, {nullptr, kDeviceToHostKinds, 1, 0xE2B372},
};
// Idle and start records have no packet-list option. GetPacketItemCaption likewise writes no text
// for them.
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Start};

// Which settings colour each run of rows takes (rows 0 and 8 are fixed).
struct RowColours {
    // first and last are both included, so 10 to 17 covers the eight button rows and 29 to 135 the
    // 107 key presses.
    int first, last, field;
};
// These are row numbers, not kinds. Inserting a row in kRows shifts the runs after it, and they
// must be moved along.
constexpr RowColours kRowColours[] = {
    {1, 1, StartColor},         {2, 2, DataColor},       {3, 5, ParityColor},     {6, 6, StopColor},
    {7, 7, AckColor},           {9, 9, NackColor},       {10, 17, PressColor},    {18, 21, XyColor},
    {22, 25, OverflowColor},    {26, 28, DataColor},     {29, 135, PressColor},   {136, 242, ReleaseColor},
    {243, 243, ParityColor},    {244, 244, HostToDeviceColor}, {245, 245, DeviceToHostColor},
};

// Captions that are not the row's name.
struct Caption {
    uint16_t kind;
    const char* text;
};
// GetPacketItemCaption searches this table before the row names, so an entry here wins. The four
// overflow kinds share one caption, as do the four parity kinds.
constexpr Caption kCaptions[] = {
    {kind::ParityFail0, "Parity"}, {kind::ParityFail1, "Parity"}, {kind::ParityPass0, "Parity"},
    {kind::ParityPass1, "Parity"}, {3301, "Right  Press"},       {3302, "Middle  Press"},
    {3308, "X"},                   {3309, "X"},                  {3310, "Y"},
    {3311, "Y"},                   {3312, "Overflow"},           {3313, "Overflow"},
    {3314, "Overflow"},            {3315, "Overflow"},           {4210, "Press K"},
    {4247, "Press L GUI"},         {4273, "Press HOME"},         {4281, "Press NUM"},
    {4496, "RELEASE KP7"},         {4279, "Press L ARROW"},      {4307, "Press D ARROW"},
};

// Errors have no packet-list option to take a colour from, so GetPacketItemColor answers with this
// fixed one.
constexpr uint32_t kErrorColour = 0x9900CC;

} // namespace

Ps2Module::Ps2Module()
    : BusModuleOf({FindModuleIdentity("ps2mod"), "PS/2 MODULE V1.34.00", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings, false},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    // The base is handed the item rows and the settings block in the initialiser list, before
    // either has been filled. The body then copies in the row table and sets the settings to their
    // defaults.
    FillPacketItems(kRows, image.items);
    kCodec.Reset(settingsBlock);
}

TimingWindow Ps2Module::Window(int minField) const
{
    // The maximum is taken from the field after the minimum, so the two must stay neighbours in
    // the field list.
    TimingWindow w{kCodec.Number(settingsBlock, minField), kCodec.Number(settingsBlock, minField + 1)};
    // A bad pair is replaced as a whole: with 30 as minimum and 20 as maximum, both go back to
    // their defaults. NaN needs the isfinite test because the comparison with it would be false.
    if (!std::isfinite(w.min) || !std::isfinite(w.max) || w.min > w.max)
        w = {kFields[minField].defaultValue, kFields[minField + 1].defaultValue};
    return w;
}

void Ps2Module::RefreshColours()
{
    // Ps2Walk copies the row colours when it is built, so a change of settings reaches new records
    // only if this has run before the decode.
    for (const RowColours& r : kRowColours)
        for (int row = r.first; row <= r.last; ++row)
            Items()[row].colour = static_cast<uint32_t>(Setting(r.field));
}

void Ps2Module::SyncToolbar()
{
    // Copies the settings to the toolbar; MergeToolbar goes the other way. Marking the state valid
    // is what lets a later merge trust the toolbar's fields.
    m_toolbar.stateValid = 1;
    m_toolbar.decodingOn = static_cast<int32_t>(Setting(DeviceDecoding));
    const bool keyboard = Checked(DeviceKind) == 1;
    m_toolbar.keyboardChecked = keyboard ? 1 : 0;
    m_toolbar.mouseChecked = keyboard ? 0 : 1;
}

void Ps2Module::MergeToolbar()
{
    // Before the toolbar has held a state, its fields say nothing about what the user chose, so
    // the settings fill it instead of being overwritten.
    if (!m_toolbar.stateValid) {
        SyncToolbar();
        return;
    }
    SetSetting(DeviceDecoding, m_toolbar.decodingOn);
    // If both boxes are 1 the mouse wins, being tested last; if neither is, DeviceKind keeps its
    // value.
    if (m_toolbar.keyboardChecked == 1)
        SetSetting(DeviceKind, 1);
    if (m_toolbar.mouseChecked == 1)
        SetSetting(DeviceKind, 0);
}

bool Ps2Module::BuildPs2SignalList()
{
    const CBPOParamters* record = Record();
    // PS/2 needs a clock and a data channel. With fewer the old list is left as it was, because
    // the check comes before RemoveAll.
    if (!record || record->GetChannelCount() < 2)
        return false;
    BusSignalList& signals = Signals();
    signals.RemoveAll();
    const int group = signals.AddGroup("PS2 2.0");
    signals.AddSignal(group, "CLK", static_cast<int>(Setting(ClockChannel)));
    signals.AddSignal(group, "DATA", static_cast<int>(Setting(DataChannel)));
    return true;
}

int32_t Ps2Module::ShowSetupSheet()
{
    const CBPOParamters* record = Record();
    if (!record || record->GetChannelCount() <= 1) {
        ShowMessage(LoadStringById(kMessageTooFewChannels));
        return 0;
    }
    // Without the setup library the sheet closes as Cancel does.
    const int32_t result = Ps2SetupWindows::Installed().sheet ? Ps2SetupWindows::RunSheet(*this) : 0;
    // The full refresh is for an accepted sheet. The two direction rows and the toolbar are
    // brought in line with the settings whatever the result.
    if (result == 1)
        RefreshColours();
    Items()[kHostToDeviceRow].colour = static_cast<uint32_t>(Setting(HostToDeviceColor));
    Items()[kDeviceToHostRow].colour = static_cast<uint32_t>(Setting(DeviceToHostColor));
    SyncToolbar();
    return result;
}

int32_t Ps2Module::AttachBusRecord(CBPOParamters* record)
{
    // The row colours are set again at each attach, and the toolbar's mode and device kind are
    // then taken over into the settings.
    BusModule::AttachBusRecord(record);
    RefreshColours();
    MergeToolbar();
    return 0;
}

BusTruth Ps2Module::GetPacketItemCaption(uint16_t k, char* out)
{
    // Each path returns 1, even with no buffer. For idle, start and kinds without a row, the
    // buffer is left untouched, so the caller should put an empty text in it first.
    if (!out)
        return 1;
    for (const Caption& c : kCaptions)
        if (c.kind == k) {
            CopyPacketText(out, c.text);
            return 1;
        }
    if (k == kind::HostToDevice || k == kind::DeviceToHost) {
        CopyPacketText(out, LoadStringById(kCaptionFormat));
        return 1;
    }
    if (k == kind::Unknown || k == kind::Start)
        return 1;
    if (const PacketItemRecord* item = ItemOfKind(k))
        CopyPacketText(out, item->name);
    return 1;
}

BusTruth Ps2Module::GetPacketItemColor(uint16_t k, int32_t* colour, int32_t direction)
{
    if (k == kind::Error) {
        if (colour)
            *colour = static_cast<int32_t>(kErrorColour);
        return 1;
    }
    m_page.Colour(k, colour, direction);
    return 1;
}

BusTruth Ps2Module::GetItemDescription(uint16_t k, char* out)
{
    // ParityFail0 means the parity bit was read as 1, so the text says it should be low;
    // ParityFail1 is the reverse.
    const int id = k == kind::ParityFail0   ? kMessageParityLow
                   : k == kind::ParityFail1 ? kMessageParityHigh
                   : k == kind::Error       ? kMessageFormatError
                                            : 0;
    if (id == 0)
        return 0;
    // A null buffer still returns 1, so a caller can ask whether a description exists without
    // fetching it.
    if (out)
        CopyPacketText(out, LoadStringById(id));
    return 1;
}

namespace {

// The bases of the three groups (data, press, release) in one form; -1 or 4: no base.
struct GroupBases {
    int data, press, release;
};

} // namespace

CBusCodeQuery* Ps2Module::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    auto add = [&](int base, int n) {
        // Counts are added to what the query already holds, and a base outside 0 to 3 is skipped
        // so that it cannot index past the array.
        if (base >= 0 && base < 4)
            query->m_nCount[base] += n;
    };
    if (!extended) {
        // The override follows RadixActive alone, and the data group counts only while it is on;
        // the 4 is the number of kinds in kDataGroup. Press and release are counted either way, if
        // their base is 1 to 3.
        query->m_bOverride = Setting(RadixActive) != 0 ? 1 : 0;
        if (query->m_bOverride)
            add(static_cast<int>(Setting(DataRadix)), 4);
        for (int f : {PressRadix, ReleaseRadix}) {
            const int base = static_cast<int>(Setting(f));
            if (base >= 1 && base <= 3)
                add(base, kKeyCount);
        }
        return query;
    }
    // The second form repairs its fields first.
    for (int f : {DataRadixEx, PressRadixEx, ReleaseRadixEx})
        if (!kCodec.InRange(settingsBlock, f))
            kCodec.ResetField(settingsBlock, f);
    const struct {
        int field, count;
    } groups[] = {{DataRadixEx, 4}, {ReleaseRadixEx, kKeyCount}, {PressRadixEx, kKeyCount}};
    for (const auto& g : groups) {
        // Here 4 means that the group has no base of its own. With DataRadixEx at 2 and the others
        // at 4, the override is set and m_nCount[2] grows by 4. With all three at 4, the query
        // stays unchanged.
        const int base = static_cast<int>(Setting(g.field));
        if (base != 4) {
            query->m_bOverride = 1;
            add(base, g.count);
        }
    }
    return query;
}

CBusCodeLists* Ps2Module::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    // The extended form reads its fields through Checked and changes no setting, whereas
    // GetDisplayRadix resets out-of-range fields in the settings block.
    const GroupBases bases = extended ? GroupBases{static_cast<int>(Checked(DataRadixEx)),
                                                   static_cast<int>(Checked(PressRadixEx)),
                                                   static_cast<int>(Checked(ReleaseRadixEx))}
                                      : GroupBases{static_cast<int>(Setting(DataRadix)),
                                                   static_cast<int>(Setting(PressRadix)),
                                                   static_cast<int>(Setting(ReleaseRadix))};
    RadixKindsByBase byBase;
    auto add = [&](int base, std::span<const uint16_t> kinds) {
        if (base >= 0 && base < 4)
            byBase[static_cast<size_t>(base)].insert(byBase[static_cast<size_t>(base)].end(), kinds.begin(), kinds.end());
    };
    // Groups with the same base are appended to one list, in the order data, press, release. A
    // group whose base is outside 0 to 3 appears in none.
    add(bases.data, kDataGroup);
    add(bases.press, kPressKinds);
    add(bases.release, kReleaseKinds);
    FillRadixLists(*lists, byBase);
    return lists;
}

int32_t Ps2Module::RunSetupWizard(int32_t arg)
{
    // Without the setup library the wizard ends as Cancel does. The result is
    // the wizard's own code; Back (0) closes the dialog as accepted, as Next
    // and Ok (1) do.
    const int32_t code = Ps2SetupWindows::RunDialog(*this, arg);
    // Back counts as accepted too, so both codes bring rows and toolbar in line with the settings.
    // No run in kRowColours uses DescribeColor, so that colour is written straight to its list
    // option.
    if (code == 0 || code == 1) {
        RefreshColours();
        SyncToolbar();
        m_page.ColourOf(kDescribeOption) = static_cast<uint32_t>(Setting(DescribeColor));
    }
    // Depends on the argument, not on the result, so the signal list is rebuilt even after a
    // cancel.
    if (arg == 0)
        BuildPs2SignalList();
    return code;
}

void Ps2Module::DecodeRecord(CBPOParamters& record)
{
    // The result is not passed on: false may just mean that a stop bit reached the decode end,
    // with valid records already stored.
    DecodePs2(*this, record);
}

} // namespace ps2mod
