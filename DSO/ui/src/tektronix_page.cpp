/*
 * Adds the Tektronix side to the shared stack page: its control table, its messages, the TDS6
 * pulse controls and the commands sent to the scope. The family, derived from the connected
 * model's name, decides which controls are usable, which lists are offered and which limits apply.
 * On a connection the Show methods load settings into members and fields; on OK the base class
 * validates, stores and then calls SendSettings, which picks groups by the members but reads the
 * values from the settings.
 */
#include "tektronix_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <initializer_list>

namespace dso {

namespace {

using P = CTektronixPage;
using Kind = ControlKind;
// BindStackControls looks the shared controls up by the kStack ids and casts the number fields to
// CNumEdit, so those rows need the same ids and Kind::Num. The upper and lower limits are plain
// edits, as the constructor's casts expect.
const ControlDef kControls[] = {
    {P::kGroup, Kind::Group, "Stack Parameters", 0, 0, 235, 200},
    {P::kTypeGroup, Kind::Group, "Trigger Type", 8, 89, 218, 106},
    {P::kModelLabel, Kind::Static, "Current Connect Model:", 8, 14, 84, 8},
    {P::kModel, Kind::Edit, "", 94, 13, 99, 12},
    {P::kFrequencyBox, Kind::Check, "Sampling Frequency:", 8, 27, 84, 10},
    {P::kFrequency, Kind::Num, "", 94, 27, 58, 12},
    {P::kHz, Kind::Static, "Hz", 156, 29, 20, 8},
    {P::kDelayBox, Kind::Check, "Stacking Delay:", 8, 42, 84, 10},
    {P::kDelay, Kind::Num, "", 94, 42, 58, 12},
    {P::kPs, Kind::Static, "Ps", 156, 42, 20, 8},
    {P::kPositionBox, Kind::Check, "Trigger Position:", 8, 58, 84, 10},
    {P::kPosition, Kind::Num, "", 94, 58, 58, 12},
    {P::kPercent, Kind::Static, "%", 156, 58, 20, 8},
    {P::kChannelBox, Kind::Check, "Trigger Channel:", 8, 74, 84, 10},
    {P::kChannel, Kind::List, "", 94, 74, 58, 12},
    {P::kLevel, Kind::Num, "", 158, 74, 47, 12},
    {P::kVolt, Kind::Static, "V", 209, 74, 12, 8},
    {P::kActivate, Kind::Check, "Activate", 26, 101, 60, 10},
    {P::kEdge, Kind::Radio, "Trigger Edge", 26, 114, 66, 10},
    {P::kVideo, Kind::Radio, "Video", 26, 129, 66, 10},
    {P::kPulse, Kind::Radio, "Pulse", 26, 144, 66, 10},
    {P::kSlope, Kind::List, "", 94, 114, 58, 12},
    {P::kVideoList, Kind::List, "", 94, 129, 58, 12},
    {P::kCondition, Kind::List, "", 94, 144, 58, 12},
    {P::kWidth, Kind::Num, "", 158, 144, 47, 12},
    {P::kWidthNs, Kind::Static, "ns", 209, 144, 12, 8},
    {P::kPolarityLabel, Kind::Static, "Polarity:", 31, 161, 42, 8},
    {P::kPolarity, Kind::List, "", 75, 161, 42, 12},
    {P::kTrigWhenLabel, Kind::Static, "Trig When:", 31, 177, 42, 8},
    {P::kTrigWhen, Kind::List, "", 75, 177, 42, 12},
    {P::kUpperLabel, Kind::Static, "Upper Limit:", 128, 161, 44, 8},
    {P::kUpper, Kind::Edit, "", 174, 161, 31, 12},
    {P::kUpperNs, Kind::Static, "ns", 209, 161, 12, 8},
    {P::kLowerLabel, Kind::Static, "Lower Limit:", 128, 177, 44, 8},
    {P::kLower, Kind::Edit, "", 174, 177, 31, 12},
    {P::kLowerNs, Kind::Static, "ns", 209, 177, 12, 8},
};

// Switched together with the connection, whatever the family. kModel is left out on purpose of the
// list's use: the model field keeps the grey state BindStackControls gave it.
const int kAlwaysEnabled[] = {
    P::kFrequencyBox, P::kFrequency, P::kDelayBox, P::kDelay, P::kPositionBox, P::kPosition, P::kChannelBox,
    P::kChannel, P::kLevel, P::kActivate, P::kEdge, P::kSlope, P::kPulse, P::kCondition, P::kWidth, P::kVideo,
    P::kVideoList, P::kGroup, P::kModelLabel, P::kHz, P::kPs, P::kPercent, P::kVolt, P::kTypeGroup, P::kWidthNs,
};
// Pulse controls that EnableControls turns on for a TDS6 only.
const int kTds6PulseGroup[] = {
    P::kPolarityLabel, P::kPolarity, P::kUpperLabel, P::kUpper, P::kUpperNs,
    P::kTrigWhenLabel, P::kTrigWhen, P::kLowerLabel, P::kLower, P::kLowerNs,
};

// The page's messages: the range messages by family and the trigger lists' entries.
enum {
    // Names ending in 34 serve the TDS3 and TDS4 families and the one ending in 6 the TDS6; the
    // plain range messages serve the remaining cases.
    kMsgPositionRange = 16, kMsgRising = 28, kMsgFalling = 31, kMsgOddField = 34, kMsgEvenField = 37,
    kMsgDelayRange = 46, kMsgFrequencyRange = 49, kMsgLevelRange = 64, kMsgWidthRange = 67,
    kMsgLineNumber = 70, kMsgAllLines = 73, kMsgAllField = 76, kMsgFrequencyRange34 = 127,
    kMsgLevelRange34 = 130, kMsgOdd = 133, kMsgEven = 136, kMsgAllFields34 = 139, kMsgAllLines34 = 142,
    kMsgWidthRange34 = 145, kMsgFrequencyRange6 = 157,
};
// The limits in these texts are repeated as numbers in Validate. Change both together, or the
// message will name a range that isn't the one checked.
const plat::StringEntry kPageMessages[] = {
    {kMsgPositionRange, "Please enter a number between 0 and 100.", nullptr, nullptr, true},
    {kMsgRising, "Rising Edge", nullptr, nullptr, true},
    {kMsgFalling, "Falling Edge", nullptr, nullptr, true},
    {kMsgOddField, "Odd Field", nullptr, nullptr, true},
    {kMsgEvenField, "Even Field", nullptr, nullptr, true},
    {kMsgDelayRange, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgFrequencyRange, "Please enter a number between 0.02 and 200000000.", nullptr, nullptr, true},
    {kMsgLevelRange, "Please enter a number between -16 and 16.", nullptr, nullptr, true},
    {kMsgWidthRange, "Please enter a number between 33 and 10000000000.", nullptr, nullptr, true},
    {kMsgLineNumber, "Line Number", nullptr, nullptr, true},
    {kMsgAllLines, "All Lines", nullptr, nullptr, true},
    {kMsgAllField, "All Field", nullptr, nullptr, true},
    {kMsgFrequencyRange34, "Please enter a number between 0.1 and 250000000.", nullptr, nullptr, true},
    {kMsgLevelRange34, "Please enter a number between -12 and 12.", nullptr, nullptr, true},
    {kMsgOdd, "Odd", nullptr, nullptr, true},
    {kMsgEven, "Even", nullptr, nullptr, true},
    {kMsgAllFields34, "All Fields", nullptr, nullptr, true},
    {kMsgAllLines34, "All Lines", nullptr, nullptr, true},
    {kMsgWidthRange34, "Please enter a number between 39.6 and 10000000000.", nullptr, nullptr, true},
    {kMsgFrequencyRange6, "Please enter a number between 0.025 and 20000000000.", nullptr, nullptr, true},
};

// Both return references into the settings, so a write through T() takes effect at once.
CDsoSettings& S() { return Oscilloscopeparamdata(); }
TektronixSettings& T() { return S().m_tektronixSettings; }

} // namespace

CTektronixPage::CTektronixPage(QWidget* dialog, int language) : CStackPage(dialog, language)
{
    // A function-local static is initialised once, so the table is registered by the first page
    // built and not again.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 236, 200).size());
    m_controls = BuildControls(this, kControls);
    // Needs the controls built just above, and has to come before OnInitDialog, which uses the
    // pointers it sets.
    BindStackControls();
    m_upper = static_cast<QLineEdit*>(m_controls[kUpper]);
    m_lower = static_cast<QLineEdit*>(m_controls[kLower]);
    m_polarity = static_cast<QComboBox*>(m_controls[kPolarity]);
    m_trigWhen = static_cast<QComboBox*>(m_controls[kTrigWhen]);
    // The order of the entries is the index that is stored and later sent, so don't reorder them.
    // ShowTriggerType selects the stored entry afterwards.
    FillList(m_polarity, {"Pos", "Neq"}, -1);
    FillList(m_trigWhen, {"Inside", "Outside"}, -1);
    KeepDialogKeys();
    // Comes last because it may call ShowValues, which also uses the four controls fetched above.
    OnInitDialog();
}

// The initialisers are matched to StackGroups by position. Many neighbours are int pointers, so
// two swapped entries would compile and store a value in the wrong setting.
StackGroups CTektronixPage::Groups() const
{
    TektronixSettings& t = T();
    return {&t.m_bSamplingFrequencyEnabled, &t.m_bStackingDelayEnabled, &t.m_bTriggerPositionEnabled,
            &t.m_bTriggerChannelEnabled,    &t.m_bTriggerActive,        &t.m_dSamplingFrequency,
            &t.m_nStackingDelay,            &t.m_nTriggerPosition,      &t.m_nTriggerChannelSelection,
            &t.m_dTriggerLevel,             &t.m_nTriggerType,          &t.m_nEdgeSlopeSelection,
            &t.m_nVideoSelection,           &t.m_nPulseConditionSelection, &t.m_dPulseWidth};
}

// Worked out from the model name on each call, so a new connection takes effect without a cached
// family to refresh; the name has to be set before the page is told.
TekFamily CTektronixPage::Family() const { return TektronixFamily(S().m_strModel); }
bool CTektronixPage::IsTds6() const { return Family() == TekFamily::TDS6; }

// The base class clears only the flags; this also returns the stored type to 0, edge.
void CTektronixPage::ClearOwnGroups() { T().m_nTriggerType = 0; }

// For another family, enabling leaves the TDS6 group untouched. Disabling greys it in any case, so
// after a TDS6 is disconnected those controls stay grey when a TDS3 follows.
void CTektronixPage::EnableControls(bool enable)
{
    for (int id : kAlwaysEnabled)
        m_controls[id]->setEnabled(enable);
    if (!enable || IsTds6())
        for (int id : kTds6PulseGroup)
            m_controls[id]->setEnabled(enable);
}

// Loads the members and the fields but not the ticks: the caller has to follow with
// UpdateData(false), as OnInitDialog and SetConnected do.
void CTektronixPage::ShowValues()
{
    ShowSamplingFrequency();
    ShowStackingDelay();
    ShowTriggerPosition();
    ShowTriggerChannel();
    ShowTriggerType();
}

void CTektronixPage::ShowSamplingFrequency()
{
    m_frequency->SetMode(1);
    m_bFrequency = T().m_bSamplingFrequencyEnabled;
    m_frequency->setEnabled(m_bFrequency != 0);
    // Two decimals are shown, so 0.1 appears as "0.10".
    m_frequency->setText(QString::asprintf("%0.02f", T().m_dSamplingFrequency));
}

void CTektronixPage::ShowStackingDelay()
{
    m_delay->SetMode(2);
    // Uses the message id that Validate uses for the delay, so a typed decimal mark and a value
    // out of range get the same text.
    RefuseDecimalMarks(m_delay, kMsgDelayRange);
    m_bDelay = T().m_bStackingDelayEnabled;
    m_delay->setEnabled(m_bDelay != 0);
    m_delay->setText(QString::number(T().m_nStackingDelay));
}

void CTektronixPage::ShowTriggerPosition()
{
    m_position->SetMode(3);
    RefuseDecimalMarks(m_position, kMsgPositionRange);
    m_bPosition = T().m_bTriggerPositionEnabled;
    m_position->setEnabled(m_bPosition != 0);
    m_position->setText(QString::number(T().m_nTriggerPosition));
}

void CTektronixPage::ShowTriggerChannel()
{
    m_level->SetMode(4);
    m_bChannel = T().m_bTriggerChannelEnabled;
    m_channel->setEnabled(m_bChannel != 0);
    m_level->setEnabled(m_bChannel != 0);
    // The list is filled before the stored channel is selected, since an index can only be set on
    // entries that exist; an empty list is left without a selection.
    FillChannelList(m_channel, S().GetPinCount());
    if (m_channel->count() > 0)
        m_channel->setCurrentIndex(T().m_nTriggerChannelSelection);
    m_level->setText(QString::asprintf("%0.2f", T().m_dTriggerLevel));
}

// The enabled states are settled first, then lists and fields are loaded. Loading goes on even
// with the trigger inactive, so the grey controls still show the stored values.
void CTektronixPage::ShowTriggerType()
{
    const TektronixSettings& t = T();
    const TekFamily family = Family();
    m_bActive = t.m_bTriggerActive;
    m_nTriggerType = t.m_nTriggerType;
    if (!m_bActive) {
        for (int id : {kSlope, kVideoList, kCondition, kWidth, kPolarity, kTrigWhen, kUpper, kLower, kEdge, kPulse,
                       kVideo})
            m_controls[id]->setEnabled(false);
    } else {
        m_edgeRadio->setEnabled(true);
        m_pulseRadio->setEnabled(true);
        m_videoRadio->setEnabled(family != TekFamily::TDS6);
        // Passes true so that the TDS6 pulse controls are set along with the shared row.
        ApplyTypeRow(m_nTriggerType, true);
    }
    // Video is not offered on a TDS6, whether the trigger is active or not.
    if (family == TekFamily::TDS6)
        m_videoRadio->setEnabled(false);
    FillList(m_slope, {Message(kMsgRising), Message(kMsgFalling)}, t.m_nEdgeSlopeSelection);
    // On a TDS6 the single entry "Width" takes the place of the conditions filled by
    // BindStackControls. This has to happen before the stored index is selected.
    if (family == TekFamily::TDS6)
        FillList(m_condition, {QStringLiteral("Width")}, -1);
    m_condition->setCurrentIndex(t.m_nPulseConditionSelection);
    m_width->SetMode(5);
    // The width is shown without decimals, while the two limits below keep one: 50 appears as "50"
    // there and as "50.0" here below.
    m_width->setText(QString::asprintf("%0.0f", t.m_dPulseWidth));
    m_trigWhen->setCurrentIndex(t.m_nTrigWhenSelection);
    m_polarity->setCurrentIndex(t.m_nPolaritySelection);
    m_upper->setText(QString::asprintf("%0.1f", t.m_dUpperLimit));
    m_lower->setText(QString::asprintf("%0.1f", t.m_dLowerLimit));
    // The same index means different things by family: 2 is "All Fields" on a TDS3 or TDS4 and
    // "Odd Field" otherwise. The bare index is stored and sent, so each list's order matters.
    if (family == TekFamily::TDS3 || family == TekFamily::TDS4)
        FillList(m_video, {Message(kMsgOdd), Message(kMsgEven), Message(kMsgAllFields34), Message(kMsgAllLines34)},
             t.m_nVideoSelection);
    else
        FillList(m_video, {Message(kMsgAllLines), Message(kMsgLineNumber), Message(kMsgOddField),
                       Message(kMsgEvenField), Message(kMsgAllField)},
             t.m_nVideoSelection);
}

// Enables the one row that belongs to the type. For type 2 a TDS3 gets the condition and the
// width; a TDS6 gets the condition and, with tds6Lists set, polarity, trigger mode and both limits
// in place of the width.
void CTektronixPage::ApplyTypeRow(int type, bool tds6Lists)
{
    // With no radio chosen the type can lie outside 0 to 2; the controls then keep their state.
    if (type < 0 || type > 2)
        return;
    const bool tds6 = IsTds6();
    m_slope->setEnabled(type == 0);
    m_video->setEnabled(type == 1);
    m_condition->setEnabled(type == 2);
    m_width->setEnabled(type == 2 && !tds6);
    if (tds6Lists)
        for (int id : {kPolarity, kTrigWhen, kUpper, kLower})
            m_controls[id]->setEnabled(type == 2 && tds6);
}

// Reads the widgets first, so the row enabled below matches the radio chosen now rather than the
// type last stored.
void CTektronixPage::OnActivate()
{
    UpdateData(true);
    if (m_bActive) {
        m_edgeRadio->setEnabled(true);
        m_pulseRadio->setEnabled(true);
        m_videoRadio->setEnabled(!IsTds6());
        // With false the four TDS6 pulse controls keep the state they had.
        ApplyTypeRow(m_nTriggerType, false);
    } else {
        for (int id : {kEdge, kSlope, kPulse, kCondition, kWidth, kVideo, kVideoList})
            m_controls[id]->setEnabled(false);
    }
}

// Sets the member directly, so the row can be switched without a full UpdateData; the settings
// change only on OK.
void CTektronixPage::OnTriggerType(int type)
{
    m_nTriggerType = type;
    ApplyTypeRow(type, true);
}

// Stops at the first bad field, so one message appears per OK. Unticked groups are skipped and
// can't block it.
bool CTektronixPage::Validate()
{
    const TekFamily f = Family();
    const bool tds34 = f == TekFamily::TDS3 || f == TekFamily::TDS4;
    // True means the field was refused. The limits are doubles because values such as 20000000000
    // don't fit a 32-bit int.
    const auto fails = [](QLineEdit* edit, double low, double high, int message) {
        return RefuseOutOfRange(edit, low, high, message);
    };
    // The family picks the range: 0.05 is below the TDS3 minimum of 0.1 but lies within the TDS6
    // range, which starts at 0.025.
    if (m_bFrequency) {
        const bool bad = f == TekFamily::TDS6 ? fails(m_frequency, 0.025, 20000000000.0, kMsgFrequencyRange6)
                         : tds34             ? fails(m_frequency, 0.1, 250000000.0, kMsgFrequencyRange34)
                                             : fails(m_frequency, 0.02, 200000000.0, kMsgFrequencyRange);
        if (bad)
            return false;
    }
    if (m_bDelay && fails(m_delay, -1000000.0, 1000000.0, kMsgDelayRange))
        return false;
    if (m_bPosition && fails(m_position, 0.0, 100.0, kMsgPositionRange))
        return false;
    // The level of a TDS6 is not checked against a range here.
    if (m_bChannel && f != TekFamily::TDS6) {
        const bool bad = tds34 ? fails(m_level, -12.0, 12.0, kMsgLevelRange34) : fails(m_level, -16.0, 16.0, kMsgLevelRange);
        if (bad)
            return false;
    }
    // The width matters only for an active pulse trigger, so an edge or video trigger isn't held
    // up by it.
    if (m_bActive && m_nTriggerType == 2) {
        const bool bad = tds34 ? fails(m_width, 39.6, 10000000000.0, kMsgWidthRange34)
                               : fails(m_width, 33.0, 10000000000.0, kMsgWidthRange);
        if (bad)
            return false;
    }
    return true;
}

// Runs after the shared groups are stored and adds the pulse details that StackGroups has no place
// for.
void CTektronixPage::StoreOwnGroups()
{
    if (!m_bActive || m_nTriggerType != 2)
        return;
    // The TDS6 pulse limits.
    TektronixSettings& t = T();
    t.m_nTrigWhenSelection = m_trigWhen->currentIndex();
    t.m_nPolaritySelection = m_polarity->currentIndex();
    // An empty limit field keeps the stored number, the same rule the shared fields follow.
    if (!m_upper->text().isEmpty())
        t.m_dUpperLimit = FieldAtof(m_upper);
    if (!m_lower->text().isEmpty())
        t.m_dLowerLimit = FieldAtof(m_lower);
}

// Values come from the settings, not from the fields, so the store steps have to run first. An
// empty field therefore sends the number stored earlier. The stacking delay is stored but has no
// command here.
void CTektronixPage::SendSettings()
{
    if (!S().m_bConnected)
        return;
    const TektronixSettings& t = T();
    CTektronixDSO& scope = S().m_tektronix;
    if (m_bFrequency)
        scope.SetTimePerDiv(t.m_dSamplingFrequency);
    if (m_bPosition)
        scope.SetHorizontalPosition(t.m_nTriggerPosition);
    if (m_bChannel) {
        scope.SetTriggerSource(0, t.m_nTriggerChannelSelection);
        scope.SetTriggerLevel(t.m_dTriggerLevel);
    }
    if (!m_bActive)
        return;
    // The type is sent before its details, and the switch then sends only the details belonging to
    // that type.
    scope.SetTriggerType(t.m_nTriggerType);
    switch (t.m_nTriggerType) {
    case 0: scope.SetEdgeSlope(t.m_nEdgeSlopeSelection); break;
    case 1: scope.SetVideoSync(t.m_nVideoSelection); break;
    case 2:
        scope.SetPulseWhen(t.m_nPulseConditionSelection);
        // A TDS6 takes polarity, trigger mode and two limits where the other families take one
        // width, matching the controls ApplyTypeRow enables.
        if (!IsTds6()) {
            scope.SetPulseWidth(t.m_dPulseWidth);
        } else {
            scope.SetPulsePolarity(t.m_nPolaritySelection);
            scope.SetPulseWithin(t.m_nTrigWhenSelection);
            scope.SetPulseHighLimit(t.m_dUpperLimit);
            scope.SetPulseLowLimit(t.m_dLowerLimit);
        }
        break;
    default: break;
    }
}

} // namespace dso
