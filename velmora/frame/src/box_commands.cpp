#include "box_commands.h"

#include <cmath>
#include <cstdlib>

#include "main_toolbars.h"
#include "model_options.h"
#include "param_tables.h"
#include "platform/profile.h"
#include "time_text.h"
#include "toolbar_edits.h"
#include "toolbar_lists.h"
#include "velmora_doc.h"
#include "view_hints.h"

namespace velmora {

namespace {

constexpr const char* kWarningSection = "WARNING";
constexpr const char* kSel256kKey = "SEL256K";
constexpr const char* kAreaDataMode = "AreaDataMode";
constexpr const char* kIndexModeKey = "IndexMode";
constexpr const char* kUseFontSizeKey = "UseFontSize";
// The index mode in which the trigger delay is typed and shown as a count of clocks; with another
// value it is a time. It is also the mode assumed when the profile has no entry.
constexpr int kSamplingSiteMode = 2;
constexpr int kRateLimit = 200000000;
constexpr int kLowestRate = 100;
constexpr int kDefaultRate = 100000;
// The RAM size index whose trigger delay may run to 0x1FFFFFF instead of 0xFFFFFF.
constexpr int kLargeRamIndex = 8;
constexpr int kDelayOptionIndex = 2;  // second table: the model's largest trigger delay

// A rate band of the typed-rate grid; except: a value in the band left as it is.
struct RateBand {
    // Both bounds belong to the band. An except of 0 exempts nothing, because no band reaches down
    // to 0.
    int low, high, step, except;
};
// The bands adjoin, and each low bound is a multiple of its own step. RaiseToRateGrid relies on
// this: a value rounded up into the next band is already on that band's grid. Keep both properties
// when a band is added or changed.
constexpr RateBand kRateGrid[] = {
    {100, 499, 25, 0},
    {500, 999, 100, 0},
    {1000, 49999, 1000, 0},
    {50000, 99999, 10000, 0},
    {100000, 499999, 20000, 0},
    {500000, 999999, 100000, 0},
    {1000000, 9999999, 1000000, 0},
    {10000000, 49999999, 2000000, 25000000},
    {50000000, 99999999, 5000000, 0},
    {100000000, 199999999, 10000000, 0},
};

}  // namespace

// Blanks and a single sign are taken off here, so LeadingNumber gets the text from the first
// character after them and the sign is applied to its result.
int AtoiText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const int v = LeadingNumber(text.substr(i));
    return negative ? -v : v;
}

// Rounds up to the next multiple of the band's step: 1234 lies in the band with step 1000 and
// gives (1234 + 999) / 1000 * 1000 = 2000. The loop goes on with the rounded value, so 499 becomes
// 500 and then passes the 500..999 band unchanged. 25000000 stays although its band's step is
// 2000000, and values outside the bands, such as 200000000, come back as they are.
int RaiseToRateGrid(int hz)
{
    int64_t r = hz;
    for (const RateBand& b : kRateGrid)
        if (r >= b.low && r <= b.high && r != b.except)
            r = (r + b.step - 1) / b.step * b.step;
    return static_cast<int>(r);
}

// Gives the largest delay SetTriggerDelay accepts. The samples behind the trigger are taken off
// only where the model's own limit is the smaller one: with 50 percent, a record of 2048 and a
// model limit of 10000, post is 1024 and the result 8976. Without options the limit depends on the
// RAM size index alone.
int64_t TriggerDelayMaximum(int ramIndex, int triggerPercent, uint32_t recordLength, const CModelOptions* options)
{
    // Samples behind the trigger; signed, so a model limit below them leaves no delay at all.
    const int64_t post = static_cast<int64_t>(100 - triggerPercent) * recordLength / 100;
    int64_t maximum = ramIndex == kLargeRamIndex ? 0x1FFFFFF : 0xFFFFFF;
    if (options) {
        const int64_t m = options->GetOption2(kDelayOptionIndex);
        if (maximum > m)
            maximum = m - post;
    }
    return maximum;
}

// Returns the list index to step to from v percent, or -1 for no step. A value between two entries
// goes to its neighbour in the direction of the step.
int TriggerPosStepTarget(bool shortList, int v, bool next)
{
    // In the full list the index is the number of tens, 0 to 10. From 35 Next gives 35 / 10 + 1 =
    // 4 (40%) and Up gives 44 / 10 - 1 = 3 (30%); from an exact 30 they give 4 and 2. Values
    // beyond the ends land on the end entry.
    if (!shortList) {
        if (next)
            return v >= 100 ? 10 : v < 0 ? 0 : v / 10 + 1;
        return v <= 0 ? 0 : v > 100 ? 10 : (v + 9) / 10 - 1;
    }
    // "10%".."90%": list index = tens - 1; values the list cannot step from stay as they are.
    if (next) {
        // From 35 this gives index 3, which is 40% in the short list; 1 to 9 give index 0, the 10%
        // entry. At 90 the last index is returned, so the step stays there.
        if (v >= 1 && v <= 89)
            return v / 10;
        return v == 90 ? 8 : -1;
    }
    // Rounding up before taking off 2 makes 35 go to index 2 (30%) and an exact 30 to index 1
    // (20%). 99 gives index 8, the 90% entry.
    if (v >= 11 && v <= 99)
        return (v + 9) / 10 - 2;
    return v == 10 ? 0 : -1;
}

// Names the same ids as IsBoxCommandEnabled. An id added only here would be a box command that is
// always disabled.
bool IsBoxCommand(unsigned id)
{
    switch (id) {
    case ID_RAM_SIZE_BOX: case ID_TRIGGER_POS_BOX: case ID_TRIGGER_COUNT_BOX: case ID_HEIGHT_BOX:
    case ID_RAM_SIZE_UP: case ID_RAM_SIZE_NEXT: case ID_CLOCK_UP: case ID_CLOCK_NEXT: case ID_CLOCK_BOX:
    case ID_TRIGGER_POS_NEXT: case ID_TRIGGER_POS_UP: case ID_TRIGGER_PAGE_BOX: case ID_TRIGGER_DELAY_EDIT:
    case ID_FONT_SIZE_BOX:
        return true;
    default:
        return false;
    }
}

// Depends only on the snapshot from UpdateState, so it needs no document or toolbar. Without a
// child window everything is disabled, and each command here also needs the capture to be stopped.
bool IsBoxCommandEnabled(unsigned id, const BoxUpdateState& s)
{
    if (!s.hasChild)
        return false;
    switch (id) {
    case ID_RAM_SIZE_BOX: case ID_TRIGGER_POS_BOX: case ID_TRIGGER_COUNT_BOX: case ID_HEIGHT_BOX:
    // Up and Next of RAM size and clock change what the capture thread reads: not while it runs.
    case ID_RAM_SIZE_UP: case ID_RAM_SIZE_NEXT: case ID_CLOCK_UP: case ID_CLOCK_NEXT:
        return !s.running;
    case ID_CLOCK_BOX:
        return s.clockMode == 1 && !s.running && !s.triggerModule;
    // Next is off at index 10, the end of the full list, and Up below is off at index 0. Page mode
    // decides between the controls: position steps and page count need it, the delay field needs
    // it off.
    case ID_TRIGGER_POS_NEXT:
        return s.triggerPosSelection != 10 && !s.running && s.pageMode;
    case ID_TRIGGER_POS_UP:
        return s.triggerPosSelection != 0 && !s.running && s.pageMode;
    case ID_TRIGGER_PAGE_BOX:
        return !s.running && s.pageMode && s.stackMode != 1;
    case ID_TRIGGER_DELAY_EDIT:
        return !s.running && !s.pageMode;
    case ID_FONT_SIZE_BOX:
        return !s.running && s.useFontSize;
    default:
        return false;
    }
}

BoxUpdateState CBoxCommands::UpdateState(bool hasChild) const
{
    BoxUpdateState s;
    s.hasChild = hasChild;
    s.useFontSize = m_host.Profile().GetInt(kSettingSectionName, kUseFontSizeKey, 0) != 0;
    s.triggerPosSelection = m_boxes.GetSelection(IToolbarBoxes::kTriggerPos);
    // Without a document the parameter fields keep the defaults of BoxUpdateState; the font
    // setting and the list selection are read either way.
    if (CVelmoraDoc* doc = m_host.ActiveDocument()) {
        const CParamClass& p = doc->GetParam();
        s.running = doc->IsRunning();
        s.clockMode = p.GetClockMode();
        s.triggerModule = p.IsTriggerModuleActive();
        s.pageMode = p.IsTriggerPageMode();
        s.stackMode = p.GetStackedUnits().GetStackMode();
    }
    return s;
}

bool CBoxCommands::IsShortList() const
{
    return IsShortTriggerPosList(m_host.Options());
}

// ---- RAM size ----

int CBoxCommands::GetRamSizeIndex() const
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    return doc ? doc->GetParam().GetRamSizeIndex() : -1;
}

// Makes index the RAM size, with the last index standing for the double mode. The step commands
// rely on this method to move the box's selection as well. Returns false without a document or
// when the double mode warning is declined.
bool CBoxCommands::SelectRamSize(int index)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    CParamClass& p = doc->GetParam();
    const int top = p.GetRamSizeCount() - 1;
    // Leaving comes before entering, so choosing the last size while already in the double mode
    // first resets the compression settings and then sets them again below.
    if (p.GetCompression() && p.GetCompressionType() == 2) {
        // Leave the double mode.
        doc->SetChannelCountForMode(1);
        p.SetCompression(0);
        p.SetCompressionType(1);
        p.SetFilterDelayOn(false);
        p.SetFilterBarShown(false);
        p.SetPreviousSamplingMode(1);
        p.SetSamplingModeChanged(true);
    }
    if (index >= top) {
        // The warning is run only when the stored value is 0; a missing entry reads as 1 and goes
        // straight on.
        if (m_host.Profile().GetInt(kWarningSection, kSel256kKey, 1) == 0 && !m_host.RunDoubleModeWarning())
            return false;
        // Enter the double mode: half the channels, twice the depth.
        doc->SetChannelCountForMode(2);
        p.SetCompression(1);
        p.SetCompressionType(2);
        p.SetFilterDelayOn(false);
        p.SetFilterBarShown(false);
        p.ClearFilterConditions(true);
        p.SetPreviousSamplingMode(3);
        p.ClearStatisticsChannels(2);
        m_host.UpdateStatistics(*doc);
        p.SetSamplingModeChanged(true);
    }
    // The product is formed in 64 bits because depth times percent can exceed an int. In the
    // double mode the position is rounded down to an even sample, 1025 to 1024. Otherwise it is
    // the last sample before the share, so a depth of 2048 at 50 percent gives 1023, and 0 stays
    // 0.
    int pos = static_cast<int>(static_cast<int64_t>(RamDepthOfIndex(index)) * p.GetTriggerPercent() / 100);
    if (index >= top)
        pos = pos / 2 * 2;
    else if (pos > 0)
        pos -= 1;
    p.SetTriggerBarPos(pos);
    m_boxes.SetSelection(IToolbarBoxes::kRamSize, index);
    // The new index must be stored before the two page calls, since both read it from the
    // document. Filling comes before checking: FillTriggerPageList writes the stored count into
    // the box, and would overwrite the 1 that CheckTriggerPage shows for a count out of range.
    p.SetRamSizeIndex(index);
    FillTriggerPageList();
    CheckTriggerPage();
    doc->SetSettingsChanged(true);
    // A capture made in the other sampling mode no longer fits the channel layout, so the data is
    // marked as gone and the views rebuild their rows.
    if (p.IsSamplingModeChanged()) {
        doc->SetHasData(false);
        doc->UpdateAllViews(nullptr, HintRowsChanged);
    }
    return true;
}

// Choosing the size already in use does nothing, which keeps SelectRamSize from resetting filters
// and the data mark for no change.
void CBoxCommands::OnRamSizeSelChange()
{
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kRamSize);
    if (m_host.ActiveDocument() && sel != GetRamSizeIndex())
        SelectRamSize(sel);
}

void CBoxCommands::OnRamSizeNext()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return;
    const int i = GetRamSizeIndex();
    if (i < doc->GetParam().GetRamSizeCount() - 1)
        SelectRamSize(i + 1);
}

void CBoxCommands::OnRamSizeUp()
{
    if (!m_host.ActiveDocument())
        return;
    const int i = GetRamSizeIndex();
    if (i > 0)
        SelectRamSize(i - 1);
}

// ---- internal rate ----

int CBoxCommands::GetRateIndex() const
{
    const int v = m_host.Profile().GetInt(param_tables::kFrequencySection,
                                          param_tables::kFrequencyKeyPrefix + m_host.ModelName(), kDefaultRate);
    int index = 0;
    for (size_t i = 0; i < kRates.size(); ++i)
        if (kRates[i] <= v)
            index = static_cast<int>(i);
    return index;
}

// Changes only the document. Unlike SelectRamSize it leaves the box alone, so the step commands
// set the selection themselves.
bool CBoxCommands::SelectRate(int index)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    doc->SetSettingsChanged(true);
    doc->GetParam().SetFrequencyIndex(index);
    return true;
}

void CBoxCommands::OnClockSelChange()
{
    SelectRate(m_boxes.GetSelection(IToolbarBoxes::kRate));
}

void CBoxCommands::OnClockNext()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return;
    const int i = GetRateIndex();
    if (i < doc->GetParam().GetFrequencyCount() - 1) {
        SelectRate(i + 1);
        m_boxes.SetSelection(IToolbarBoxes::kRate, i + 1);
    }
}

void CBoxCommands::OnClockUp()
{
    const int i = GetRateIndex();
    if (i > 0) {
        SelectRate(i - 1);
        m_boxes.SetSelection(IToolbarBoxes::kRate, i - 1);  // even without a document
    }
}

// Typed text counts only if it is a frequency from 100 Hz to 200 MHz, and is then raised to the
// grid. The box is rewritten in either case, so refused text gives way to the rate in force. True
// means that there was a document, not that the text was accepted.
bool CBoxCommands::ApplyTypedSampleRate()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    double hz = 0;
    // The range is checked as a double before the cast, because converting an infinite or too
    // large value to int is undefined. The upper bound is one above the limit so that 200000000.5
    // still passes and truncates to 200000000.
    if (CTimeText::TextToFrequency(m_boxes.GetText(IToolbarBoxes::kRate), hz) && std::isfinite(hz) &&
        hz >= kLowestRate && hz < static_cast<double>(kRateLimit) + 1) {
        const int r = static_cast<int>(hz);
        if (r >= kLowestRate && r <= kRateLimit)
            doc->GetParam().SetInternalFrequency(RaiseToRateGrid(r));
    }
    m_boxes.SetText(IToolbarBoxes::kRate, doc->GetParam().GetFrequencyText());
    return true;
}

// ---- trigger position ----

int CBoxCommands::ComputeTriggerPos(int percent)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return 0;
    CParamClass& p = doc->GetParam();
    p.SetTriggerPercent(percent);
    const int depth = p.GetRamSizeSamples();
    int pos = static_cast<int>(depth / 100.0 * percent);
    if (GetRamSizeIndex() >= p.GetRamSizeCount() - 1)
        pos = pos / 2 * 2;
    else if (pos > 0)
        pos -= 1;
    return pos;
}

bool CBoxCommands::ApplyTriggerPosStep(int listIndex)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    CParamClass& p = doc->GetParam();
    // Turns a list index into tens: the short list starts at 10%, so its index 3 means step 4 and
    // 40 percent, while in the full list index 4 means the same.
    const int step = IsShortList() && listIndex < 9 ? listIndex + 1 : listIndex;
    p.SetTriggerPercent(10 * step);
    int pos = static_cast<int>(p.GetRamSizeSamples() / 100.0 * 10 * step);
    if (pos != 0)
        pos -= 1;
    p.SetTriggerBarPos(pos);
    p.SetTriggerPosIndex(step);
    doc->SetSettingsChanged(true);
    return true;
}

void CBoxCommands::OnTriggerPosSelChange()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kTriggerPos);
    if (!doc || sel < 0)
        return;
    // The percent is read from the entry's text rather than derived from the index, so it holds
    // for the short and the full list alike.
    const int percent = AtoiText(m_boxes.GetItemText(IToolbarBoxes::kTriggerPos, sel));
    CParamClass& p = doc->GetParam();
    p.SetTriggerPercent(percent);
    p.SetTriggerBarPos(ComputeTriggerPos(percent));
    p.SetTriggerPosIndex(sel);
}

void CBoxCommands::StepTriggerPos(bool next)
{
    if (!m_host.ActiveDocument())
        return;
    // The step starts from the text in the box, so it also works from a typed value that is no
    // list entry.
    const int v = AtoiText(m_boxes.GetText(IToolbarBoxes::kTriggerPos));
    const int target = TriggerPosStepTarget(IsShortList(), v, next);
    // Catches the -1 for no step as well as an index the box's current list does not have; the box
    // and the document then stay as they are.
    if (target < 0 || target >= m_boxes.GetCount(IToolbarBoxes::kTriggerPos))
        return;
    m_boxes.SetSelection(IToolbarBoxes::kTriggerPos, target);
    ApplyTriggerPosStep(target);
}

// Values above 0 pass unchanged. Anything else becomes 0, or 1 when the short list is in use, and
// the box is rewritten to show it.
int CBoxCommands::ClampTriggerPercent(int percent)
{
    if (percent > 0)
        return percent;
    const int lowest = IsShortList() ? 1 : 0;
    m_boxes.SetText(IToolbarBoxes::kTriggerPos, std::to_string(lowest) + "%");
    return lowest;
}

// ---- page, count, height, font size ----

void CBoxCommands::OnTriggerPageSelChange()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kTriggerPage);
    if (doc && sel >= 0)
        doc->GetParam().SetTriggerPage(AtoiText(m_boxes.GetItemText(IToolbarBoxes::kTriggerPage, sel)));
}

void CBoxCommands::OnTriggerCountSelChange()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kTriggerCount);
    if (doc && sel >= 0)
        doc->GetParam().SetTriggerCount(AtoiText(m_boxes.GetItemText(IToolbarBoxes::kTriggerCount, sel)));
}

void CBoxCommands::OnHeightSelChange()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kHeight);
    // Guards the table access below: a negative selection means none, and the list may not hold
    // more entries than the table.
    if (!doc || sel < 0 || sel >= static_cast<int>(kRowHeights.size()))
        return;
    const int h = kRowHeights[static_cast<size_t>(sel)];
    m_boxes.SetEditValue(IToolbarBoxes::kHeight, h);
    doc->SetItemHeight(h);
    m_host.Profile().WriteInt(kSettingSectionName, kItemHeightKey, h);
    doc->UpdateAllViews(nullptr, HintRowHeightChanged);
}

void CBoxCommands::OnFontSizeSelChange()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    const int sel = m_boxes.GetSelection(IToolbarBoxes::kFontSize);
    if (!doc || sel < 0 || sel >= static_cast<int>(kFontSizes.size()))
        return;
    const int f = kFontSizes[static_cast<size_t>(sel)];
    m_boxes.SetEditValue(IToolbarBoxes::kFontSize, f);
    doc->SetFontSize(f);
    m_host.Profile().WriteInt(kSettingSectionName, kFontSizeKey, f);
    doc->UpdateAllViews(nullptr, HintDisplayChanged);
}

// The entries depend on the RAM size index and the model family, so the list has to be refilled
// after either changes. PageListCount must not exceed the length of kPageCounts.
bool CBoxCommands::FillTriggerPageList()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    const int count = PageListCount(MaxTriggerPages(doc->GetParam().GetRamSizeIndex(), m_host.ModelFamily()));
    m_boxes.ClearList(IToolbarBoxes::kTriggerPage);
    for (int i = 0; i < count; ++i)
        m_boxes.AddItem(IToolbarBoxes::kTriggerPage, std::to_string(kPageCounts[static_cast<size_t>(i)]));
    // The stored count stays in the text even when the new list no longer offers it.
    m_boxes.SetText(IToolbarBoxes::kTriggerPage, std::to_string(doc->GetParam().GetTriggerPage()));
    return true;
}

// Puts a 1 in the box when the stored page count lies outside what the RAM size allows. The stored
// count is not touched here.
void CBoxCommands::CheckTriggerPage()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return;
    const CParamClass& p = doc->GetParam();
    const int maximum = MaxTriggerPages(p.GetRamSizeIndex(), m_host.ModelFamily());
    if (p.GetTriggerPage() < 1 || p.GetTriggerPage() > maximum)
        m_boxes.SetText(IToolbarBoxes::kTriggerPage, std::to_string(1));
}

// ---- Enter ----

bool CBoxCommands::OnEnter(Box box)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    CParamClass& p = doc->GetParam();
    const std::string typed = m_boxes.GetText(box);
    // A box with a list takes its entry's text when the typed text is one.
    auto listValue = [&] {
        const int found = m_boxes.FindExact(box, typed);
        return AtoiText(found >= 0 ? m_boxes.GetItemText(box, found) : typed);
    };
    auto atLeastOne = [&](int value, int fallback) {
        if (value >= 1)
            return value;
        m_boxes.SetText(box, std::to_string(fallback));
        return fallback;
    };
    switch (box) {
    case IToolbarBoxes::kTriggerPage:
        p.SetTriggerPage(atLeastOne(listValue(), 1));
        break;
    case IToolbarBoxes::kTriggerCount:
        p.SetTriggerCount(atLeastOne(listValue(), 1));
        break;
    case IToolbarBoxes::kHeight: {
        const int h = atLeastOne(listValue(), kDefaultItemHeight);
        doc->SetItemHeight(h);
        m_host.Profile().WriteInt(kSettingSectionName, kItemHeightKey, h);
        doc->UpdateAllViews(nullptr, HintRowHeightChanged);
        break;
    }
    case IToolbarBoxes::kFontSize: {
        const int f = atLeastOne(listValue(), kDefaultFontSize);
        doc->SetFontSize(f);
        m_host.Profile().WriteInt(kSettingSectionName, kFontSizeKey, f);
        doc->UpdateAllViews(nullptr, HintRowHeightChanged);
        break;
    }
    case IToolbarBoxes::kRate:
        ApplyTypedSampleRate();
        break;
    case IToolbarBoxes::kTriggerPos: {
        const int found = m_boxes.FindExact(box, typed);
        std::string text = found >= 0 ? m_boxes.GetItemText(box, found) : typed;
        if (found >= 0 && !text.empty())
            text.pop_back();  // the "%"
        int percent = AtoiText(text);
        if (percent < 0 || typed.empty())
            percent = ClampTriggerPercent(percent);
        else if (typed.find('%') == std::string::npos)
            m_boxes.SetText(box, typed + "%");
        p.SetTriggerBarPos(ComputeTriggerPos(percent));
        break;
    }
    case IToolbarBoxes::kTriggerDelay: {
        int delay = 0;
        if (m_host.Profile().GetInt(kAreaDataMode, kIndexModeKey, kSamplingSiteMode) == kSamplingSiteMode) {
            delay = AtoiText(typed);
        } else {
            const int current = p.GetTriggerDelay();
            std::string written;
            CTimeText::TimeToText(current * doc->GetSamplingPeriod(), written);
            double seconds = 0;
            if (typed == written) {
                delay = current;  // the time this box wrote for the delay, whatever its six decimals lost
            } else if (CTimeText::TextToTime(typed, seconds)) {
                const double clocks = seconds * doc->GetSamplingFrequency();
                delay = std::isfinite(clocks) && std::fabs(clocks) < 2147483647.0 ? static_cast<int>(clocks) : 0;
            }
        }
        SetTriggerDelay(delay);
        break;
    }
    default:
        return false;
    }
    m_boxes.SelectAllText(box);
    return true;
}

// ---- writers ----

bool CBoxCommands::ShowDelay(int clocks, bool clocksMode)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    std::string text;
    if (clocksMode)
        text = std::to_string(clocks);
    else
        CTimeText::TimeToText(clocks * doc->GetSamplingPeriod(), text);
    m_boxes.SetText(IToolbarBoxes::kTriggerDelay, text);
    return true;
}

bool CBoxCommands::ShowTriggerDelay(int clocks)
{
    return ShowDelay(clocks,
                     m_host.Profile().GetInt(kAreaDataMode, kIndexModeKey, kSamplingSiteMode) == kSamplingSiteMode);
}

// Takes the mode from the host's flag, whereas ShowTriggerDelay reads it from the profile.
void CBoxCommands::ShowDocTriggerDelay()
{
    if (CVelmoraDoc* doc = m_host.ActiveDocument())
        ShowDelay(doc->GetParam().GetTriggerDelay(), m_host.IsIndexModeFlag());
}

// A delay outside 1 to the maximum is not clamped: the stored one stays and is shown again. A
// negative maximum therefore admits no delay at all. True means only that a document was there.
bool CBoxCommands::SetTriggerDelay(int clocks)
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return false;
    CParamClass& p = doc->GetParam();
    const int64_t maximum =
        TriggerDelayMaximum(p.GetRamSizeIndex(), p.GetTriggerPercent(), doc->GetRecordLength(), m_host.Options());
    int shown = p.GetTriggerDelay();
    if (clocks >= 1 && clocks <= maximum) {
        // The old delay has to be saved before the next line overwrites it, and is saved only when
        // a new one is accepted.
        p.SetPreviousTriggerDelay(p.GetTriggerDelay());
        p.SetTriggerDelay(clocks);
        shown = clocks;
    }
    ShowTriggerDelay(shown);
    doc->UpdateAllViews(nullptr, HintZoomChanged);
    return true;
}

// Brings the three trigger boxes in line with the document, for use after its parameters were
// changed from elsewhere. Only text is written, so list selections are not set here.
void CBoxCommands::ShowTriggerSettings()
{
    CVelmoraDoc* doc = m_host.ActiveDocument();
    if (!doc)
        return;
    const CParamClass& p = doc->GetParam();
    m_boxes.SetText(IToolbarBoxes::kTriggerCount, std::to_string(p.GetTriggerCount()));
    m_boxes.SetText(IToolbarBoxes::kTriggerPage, std::to_string(p.GetTriggerPage()));
    m_boxes.SetText(IToolbarBoxes::kTriggerPos, std::to_string(p.GetTriggerPercent()) + "%");
}

void CBoxCommands::ShowItemHeight()
{
    if (CVelmoraDoc* doc = m_host.ActiveDocument())
        m_boxes.SetText(IToolbarBoxes::kHeight, std::to_string(doc->GetItemHeight(2)));
}

void CBoxCommands::ShowFontSize()
{
    if (CVelmoraDoc* doc = m_host.ActiveDocument())
        m_boxes.SetText(IToolbarBoxes::kFontSize, std::to_string(doc->GetFontSize()));
}

}  // namespace velmora
