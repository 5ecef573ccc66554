/*
 * Builds the page's controls from a table, fills them from the Tessaro settings record, checks the
 * typed values and passes the stored ones to the scope driver. Data goes from the record through
 * ShowValues into the members and controls; Groups gives the base class the addresses of the
 * record's fields. Validate looks at the controls, while SendSettings reads the record alone, so
 * the values have to be stored between the two. CTessaroDSO::IsWqx3() picks the ranges and the
 * video list, and is asked anew at each use instead of being kept in the page.
 */
#include "tessaro_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"
#include "tessaro_dso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <initializer_list>

namespace dso {

namespace {

using P = CTessaroPage;
using K = ControlKind;
// The numbers are x, y, width and height in dialog units: kTypeGroup starts at 8, 89 and, being
// 218 by 89, ends at 226, 178, inside the 235 by 184 of kGroup.
const ControlDef kControls[] = {
    {P::kGroup, K::Group, "Stack Parameters", 0, 0, 235, 184},
    {P::kTypeGroup, K::Group, "Trigger Type", 8, 89, 218, 89},
    {P::kModelLabel, K::Static, "Current Connect Model:", 8, 14, 84, 8},
    {P::kModel, K::Edit, "", 94, 13, 99, 12},
    {P::kFrequencyBox, K::Check, "Sampling Frequency:", 8, 27, 84, 10},
    {P::kFrequency, K::Num, "", 94, 27, 58, 12},
    {P::kHz, K::Static, "Hz", 156, 29, 20, 8},
    {P::kDelayBox, K::Check, "Stacking Delay:", 8, 42, 84, 10},
    {P::kDelay, K::Num, "", 94, 42, 58, 12},
    {P::kPs, K::Static, "Ps", 156, 42, 20, 8},
    {P::kPositionBox, K::Check, "Trigger Position:", 8, 58, 84, 10},
    {P::kPosition, K::Num, "", 94, 58, 58, 12},
    {P::kPercent, K::Static, "%", 156, 58, 20, 8},
    {P::kChannelBox, K::Check, "Trigger Channel:", 8, 74, 84, 10},
    {P::kChannel, K::List, "", 94, 74, 58, 12},
    {P::kLevel, K::Num, "", 158, 74, 47, 12},
    {P::kVolt, K::Static, "V", 209, 74, 12, 8},
    {P::kActivate, K::Check, "Activate", 26, 101, 60, 10},
    {P::kEdge, K::Radio, "Trigger Edge", 26, 116, 66, 10},
    {P::kVideo, K::Radio, "Video", 26, 134, 66, 10},
    {P::kPulse, K::Radio, "Pulse", 26, 152, 66, 10},
    {P::kSlope, K::List, "", 94, 116, 58, 12},
    {P::kVideoList, K::List, "", 94, 134, 58, 12},
    {P::kCondition, K::List, "", 94, 152, 58, 12},
    {P::kWidth, K::Num, "", 158, 152, 47, 12},
    {P::kWidthNs, K::Static, "ns", 209, 152, 12, 8},
};

// Every control of kControls except kModel, whose state EnableControls therefore leaves alone. A
// control added to that table needs an entry here to be greyed with the rest.
const int kEnableOrder[] = {
    P::kFrequencyBox, P::kFrequency, P::kDelayBox, P::kDelay, P::kPositionBox, P::kPosition, P::kChannelBox,
    P::kChannel, P::kLevel, P::kActivate, P::kEdge, P::kSlope, P::kPulse, P::kCondition, P::kWidth, P::kVideo,
    P::kVideoList, P::kGroup, P::kModelLabel, P::kHz, P::kPs, P::kPercent, P::kVolt, P::kTypeGroup, P::kWidthNs,
};

enum {
    kMsgPositionRange = 16, kMsgRising = 28, kMsgFalling = 31, kMsgOddField = 34, kMsgEvenField = 37,
    kMsgLine = 40, kMsgFrequencyRange = 43, kMsgDelayRange = 46, kMsgLevelRange = 52, kMsgWidthRange = 55,
    kMsgField1 = 169, kMsgField2 = 172, kMsgAllFields = 175, kMsgAllLines = 178, kMsgFrequencyRangeWqx3 = 181,
    kMsgLevelRangeWqx3 = 184, kMsgWidthRangeWqx3 = 187,
};
// The range texts spell out the bounds of kOtherRanges and kWqx3Ranges, so a changed bound needs
// its text changed as well.
const plat::StringEntry kPageMessages[] = {
    {kMsgPositionRange, "Please enter a number between 0 and 100.", nullptr, nullptr, true},
    {kMsgRising, "Rising Edge", nullptr, nullptr, true},
    {kMsgFalling, "Falling Edge", nullptr, nullptr, true},
    {kMsgOddField, "Odd Field", nullptr, nullptr, true},
    {kMsgEvenField, "Even Field", nullptr, nullptr, true},
    {kMsgLine, "Line", nullptr, nullptr, true},
    {kMsgFrequencyRange, "Please enter a number between 0.1 and 1000000000.", nullptr, nullptr, true},
    {kMsgDelayRange, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgLevelRange, "Please enter a number between -40 and 40.", nullptr, nullptr, true},
    {kMsgWidthRange, "Please enter a number between 20 and 10000000000.", nullptr, nullptr, true},
    {kMsgField1, "FIELD1", nullptr, nullptr, true},
    {kMsgField2, "FIELD2", nullptr, nullptr, true},
    {kMsgAllFields, "ALLFields", nullptr, nullptr, true},
    {kMsgAllLines, "ALLLines", nullptr, nullptr, true},
    {kMsgFrequencyRangeWqx3, "Please enter a number between 0.01 and 1000000000.", nullptr, nullptr, true},
    {kMsgLevelRangeWqx3, "Please enter a number between -800 and 800.", nullptr, nullptr, true},
    {kMsgWidthRangeWqx3, "Please enter a number between 4 and 10000000000.", nullptr, nullptr, true},
};

// The range checks of the two dialects: bounds and message.
struct Range {
    double low, high;
    int message;
};
// Both tables below fill this by position, and the five members have one type: swapped rows would
// compile and check a field against the wrong bounds.
struct DialectRanges {
    Range frequency, delay, position, level, width;
};
const DialectRanges kOtherRanges = {{0.1, 1000000000.0, kMsgFrequencyRange},
                                    {-1000000.0, 1000000.0, kMsgDelayRange},
                                    {0.0, 100.0, kMsgPositionRange},
                                    {-40.0, 40.0, kMsgLevelRange},
                                    {20.0, 10000000000.0, kMsgWidthRange}};
// Differs from kOtherRanges in three rows: the frequency starts at 0.01 instead of 0.1, the level
// reaches 800 V either way instead of 40, and the width starts at 4 ns instead of 20. Delay and
// position share bounds and messages.
const DialectRanges kWqx3Ranges = {{0.01, 1000000000.0, kMsgFrequencyRangeWqx3},
                                   {-1000000.0, 1000000.0, kMsgDelayRange},
                                   {0.0, 100.0, kMsgPositionRange},
                                   {-800.0, 800.0, kMsgLevelRangeWqx3},
                                   {4.0, 10000000000.0, kMsgWidthRangeWqx3}};

CDsoSettings& S() { return Oscilloscopeparamdata(); }
TessaroSettings& T() { return S().m_tessaroSettings; }

} // namespace

// The order counts: the widgets are built before they are bound, and OnInitDialog comes last.
// Within this constructor's body virtual calls already reach the overrides of this class; from the
// base constructor they would not.
CTessaroPage::CTessaroPage(QWidget* dialog, int language) : CStackPage(dialog, language)
{
    // A local static is initialised once per process, so the first page adds the messages and
    // later pages do not add them again.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 236, 184).size());
    m_controls = BuildControls(this, kControls);
    BindStackControls();
    OnInitDialog();
}

// The braces fill StackGroups by position, so this order must follow its members; a swap of two
// fields of the same type would go unnoticed by the compiler. The pointers lead into the shared
// record, not to copies.
StackGroups CTessaroPage::Groups() const
{
    TessaroSettings& t = T();
    return {&t.m_bSamplingFrequencyUsed, &t.m_bStackingDelayUsed, &t.m_bTriggerPositionUsed,
            &t.m_bTriggerChannelUsed,    &t.m_bActivate,          &t.m_dSamplingFrequency,
            &t.m_nStackingDelay,         &t.m_nTriggerPosition,   &t.m_nTriggerChannel,
            &t.m_dTriggerLevel,          &t.m_nTriggerType,       &t.m_nEdgeSelection,
            &t.m_nVideoSelection,        &t.m_nPulseCondition,    &t.m_dPulseWidth};
}

// Enabling takes no account of the tick boxes: a field whose box is clear is enabled too, until
// ShowValues sets it by its flag again.
void CTessaroPage::EnableControls(bool enable)
{
    for (int id : kEnableOrder)
        m_controls[id]->setEnabled(enable);
}

void CTessaroPage::ShowValues()
{
    const TessaroSettings& t = T();
    m_frequency->SetMode(1);
    m_bFrequency = t.m_bSamplingFrequencyUsed;
    m_frequency->setEnabled(m_bFrequency != 0);
    // Two decimals are enough for the lowest accepted frequency, 0.01; finer digits are rounded in
    // the display.
    m_frequency->setText(QString::asprintf("%0.02f", t.m_dSamplingFrequency));

    m_delay->SetMode(2);
    // The message is given as a function, so the dialect is looked up when the function runs and
    // not when the page is filled.
    RefuseDecimalMarks(m_delay, [] { return (CTessaroDSO::IsWqx3() ? kWqx3Ranges : kOtherRanges).delay.message; });
    m_bDelay = t.m_bStackingDelayUsed;
    m_delay->setEnabled(m_bDelay != 0);
    m_delay->setText(QString::number(t.m_nStackingDelay));

    m_position->SetMode(3);
    RefuseDecimalMarks(m_position,
                       [] { return (CTessaroDSO::IsWqx3() ? kWqx3Ranges : kOtherRanges).position.message; });
    m_bPosition = t.m_bTriggerPositionUsed;
    m_position->setEnabled(m_bPosition != 0);
    m_position->setText(QString::number(t.m_nTriggerPosition));

    m_level->SetMode(4);
    m_bChannel = t.m_bTriggerChannelUsed;
    // One box governs two fields, the channel list and the level.
    m_channel->setEnabled(m_bChannel != 0);
    m_level->setEnabled(m_bChannel != 0);
    // The list must be filled before its entry is selected. The stored channel is a position in
    // this list, and SendSettings passes that same number to the driver.
    FillChannelList(m_channel, S().GetPinCount());
    if (m_channel->count() > 0)
        m_channel->setCurrentIndex(t.m_nTriggerChannel);
    m_level->setText(QString::asprintf("%0.2f", t.m_dTriggerLevel));

    m_width->SetMode(5);
    m_bActive = t.m_bActivate;
    // Both members have to be set before the rule runs, because it reads them and not the widgets.
    m_nTriggerType = t.m_nTriggerType;
    ApplyTriggerTypeRule();
    FillList(m_slope, {Message(kMsgRising), Message(kMsgFalling)}, t.m_nEdgeSelection);
    m_condition->setCurrentIndex(t.m_nPulseCondition);
    m_width->setText(QString::asprintf("%0.0f", t.m_dPulseWidth));
    // The record keeps just the position in the list, and its meaning depends on the dialect: 1 is
    // FIELD2 on a WQX-3 and Odd Field otherwise.
    if (CTessaroDSO::IsWqx3())
        FillList(m_video, {Message(kMsgField1), Message(kMsgField2), Message(kMsgAllFields), Message(kMsgAllLines)},
             t.m_nVideoSelection);
    else
        FillList(m_video, {Message(kMsgLine), Message(kMsgOddField), Message(kMsgEvenField)}, t.m_nVideoSelection);
    // Comes last, when the flags and the trigger type have been taken from the record, so that the
    // boxes and radios show the new members.
    UpdateData(false);
}

void CTessaroPage::ApplyTriggerTypeRule()
{
    QRadioButton* const radios[] = {m_edgeRadio, m_videoRadio, m_pulseRadio};
    if (!m_bActive) {
        for (QRadioButton* r : radios)
            r->setEnabled(false);
        // The casts give the braced list one element type; the loop could not deduce it from
        // different widget classes.
        for (QWidget* w : {static_cast<QWidget*>(m_slope), static_cast<QWidget*>(m_video),
                           static_cast<QWidget*>(m_condition), static_cast<QWidget*>(m_width)})
            w->setEnabled(false);
        return;
    }
    for (QRadioButton* r : radios)
        r->setEnabled(true);
    // With no trigger type chosen, for example -1, the radios are enabled but the four detail
    // fields keep the state they had.
    if (m_nTriggerType < 0 || m_nTriggerType > 2)
        return;
    m_slope->setEnabled(m_nTriggerType == 0);
    m_video->setEnabled(m_nTriggerType == 1);
    m_condition->setEnabled(m_nTriggerType == 2);
    m_width->setEnabled(m_nTriggerType == 2);
}

void CTessaroPage::OnActivate()
{
    // Reads the clicked box into m_bActive first; without it the rule would work with the state
    // before the click.
    UpdateData(true);
    ApplyTriggerTypeRule();
}

void CTessaroPage::OnTriggerType(int type)
{
    m_nTriggerType = type;
    ApplyTriggerTypeRule();
}

// Groups that are not ticked are skipped, so bad text in an unused field does not block OK. The
// first refusal ends the check, which gives the user one message at a time.
bool CTessaroPage::Validate()
{
    const DialectRanges& r = CTessaroDSO::IsWqx3() ? kWqx3Ranges : kOtherRanges;
    const auto fails = [](QLineEdit* edit, const Range& range) {
        return RefuseOutOfRange(edit, range.low, range.high, range.message);
    };
    if (m_bFrequency && fails(m_frequency, r.frequency))
        return false;
    if (m_bDelay && fails(m_delay, r.delay))
        return false;
    if (m_bPosition && fails(m_position, r.position))
        return false;
    if (m_bChannel && fails(m_level, r.level))
        return false;
    // The width matters for a pulse trigger alone; with edge or video chosen its text is not
    // looked at.
    if (m_bActive && m_nTriggerType == 2 && fails(m_width, r.width))
        return false;
    return true;
}

// Sends from the record, group by group. The stacking delay has no command here and just stays in
// the record.
void CTessaroPage::SendSettings()
{
    if (!S().m_bConnected)
        return;
    const TessaroSettings& t = T();
    CTessaroDSO& scope = S().m_tessaro;
    if (t.m_bSamplingFrequencyUsed)
        scope.SetTimePerDiv(t.m_dSamplingFrequency);
    if (t.m_bTriggerPositionUsed)
        scope.SetTimebasePosition(t.m_nTriggerPosition);
    if (t.m_bTriggerChannelUsed) {
        scope.SetTriggerSource(t.m_nTriggerChannel);
        scope.SetTriggerLevel(t.m_dTriggerLevel);
    }
    // The groups above have been sent by now; without Activate the scope's trigger type and its
    // details are left as they are.
    if (!t.m_bActivate)
        return;
    scope.SetTriggerType(t.m_nTriggerType);
    switch (t.m_nTriggerType) {
    case 0: scope.SetEdgeSlope(t.m_nEdgeSelection); break;
    case 1: scope.SetVideoField(t.m_nVideoSelection); break;
    case 2:
        scope.SetPulseTime(t.m_dPulseWidth);
        scope.SetPulseWhen(t.m_nPulseCondition);
        break;
    default: break;
    }
}

} // namespace dso
