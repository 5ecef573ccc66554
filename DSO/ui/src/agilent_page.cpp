/*
 * Shows and edits the trigger and sampling settings of one oscilloscope, laid out from a table of
 * controls. Values live in three places: the widgets, members that mirror the check boxes and
 * radio buttons, and the shared settings that outlast the page. Filling runs from the settings
 * through the members to the widgets, while clicks only refresh the members and the enabled
 * states. Apply takes the opposite way: it checks the fields in use, stores them, and then has
 * SendSettings pass them to the instrument. The members are only current after UpdateData(true),
 * so code that reads them calls it first.
 */
#include "agilent_page.h"

#include "agilent_dso.h"
#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace dso {

namespace {

using P = CAgilentPage;
using K = ControlKind;
// Each row gives an id, a kind, a text, and then left, top, width and height in dialog units. An
// id looked up through m_controls needs a row here, and its kind must suit the unchecked cast in
// the constructor: Num for a CNumEdit, List for a QComboBox.
const ControlDef kControls[] = {
    {P::kGroup, K::Group, "Stack Parameters", 0, 0, 235, 182},
    {P::kTypeGroup, K::Group, "Trigger Type", 8, 88, 218, 88},
    {P::kModelLabel, K::Static, "Current Connect Model:", 8, 14, 84, 8},
    {P::kModel, K::Edit, "", 94, 13, 99, 12},
    {P::kSamplingBox, K::Check, "Sampling Frequency:", 8, 28, 84, 10},
    {P::kSampling, K::Num, "", 94, 28, 58, 12},
    {P::kHz, K::Static, "Hz", 156, 30, 20, 8},
    {P::kDelayBox, K::Check, "Stacking Delay:", 8, 43, 84, 10},
    {P::kDelay, K::Num, "", 94, 43, 58, 12},
    {P::kPs, K::Static, "Ps", 156, 45, 20, 8},
    {P::kPositionBox, K::Check, "Trigger Position:", 8, 58, 84, 10},
    {P::kPosition, K::Num, "", 94, 58, 58, 12},
    {P::kPercent, K::Static, "%", 156, 60, 20, 8},
    {P::kChannelBox, K::Check, "Trigger Channel:", 8, 73, 84, 10},
    {P::kChannel, K::List, "", 94, 73, 58, 12},
    {P::kLevel, K::Num, "", 158, 73, 47, 12},
    {P::kVolt, K::Static, "V", 209, 75, 12, 8},
    {P::kEdgeRadio, K::Radio, "Trigger Edge:", 16, 102, 70, 10},
    {P::kEdge, K::List, "", 94, 101, 80, 12},
    {P::kPulseRadio, K::Radio, "Pulse:", 16, 119, 70, 10},
    {P::kPolarity, K::List, "", 94, 118, 58, 12},
    {P::kQualifier, K::List, "", 158, 118, 47, 12},
    {P::kTime1, K::Num, "", 94, 135, 58, 12},
    {P::kTime1Ns, K::Static, "ns", 156, 137, 12, 8},
    {P::kTime2, K::Num, "", 94, 152, 58, 12},
    {P::kTime2Ns, K::Static, "ns", 156, 154, 12, 8},
};

// The controls that EnableControls turns on and off, in its order.
const int kEnabledTogether[] = {
    P::kEdgeRadio, P::kPulseRadio, P::kModelLabel, P::kHz, P::kPs, P::kPercent, P::kVolt, P::kTypeGroup,
    P::kTime1Ns, P::kTime2Ns, P::kSampling, P::kDelayBox, P::kDelay, P::kSamplingBox, P::kPositionBox,
    P::kPosition, P::kChannelBox, P::kChannel, P::kLevel, P::kEdgeRadio, P::kEdge, P::kPulseRadio, P::kPolarity,
    P::kQualifier, P::kTime1, P::kTime2, P::kGroup,
};

// The page's messages: its range checks and the edge list's entries.
enum {
    // These numbers are the keys under which the texts below are registered, and Refuse hands them
    // to ShowMessage, so both tables must agree.
    kMsgRange0To100 = 16, kMsgRisingEdge = 28, kMsgFallingEdge = 31, kMsgRangeStackingDelay = 46,
    kMsgRangeSampling = 58, kMsgRangeLevel105 = 61, kMsgRange10To999e7 = 79, kMsgRange30To1e10 = 82,
    kMsgRange2To1e10 = 85,
};
// The limits quoted in the range texts repeat the ones Apply passes to FieldInRange; change both
// together, or the user is told a range that is not the one enforced.
const plat::StringEntry kPageMessages[] = {
    {kMsgRange0To100, "Please enter a number between 0 and 100.", nullptr, nullptr, true},
    {kMsgRisingEdge, "Rising Edge", nullptr, nullptr, true},
    {kMsgFallingEdge, "Falling Edge", nullptr, nullptr, true},
    {kMsgRangeStackingDelay, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgRangeSampling, "Please enter a number between 0.02 and 1000000000.", nullptr, nullptr, true},
    {kMsgRangeLevel105, "Please enter a number between -105 and 105.", nullptr, nullptr, true},
    {kMsgRange10To999e7, "Please enter a number between 10 and 9990000000.", nullptr, nullptr, true},
    {kMsgRange30To1e10, "Please enter a number between 30 and 10000000000.", nullptr, nullptr, true},
    {kMsgRange2To1e10, "Please enter a number between 2 and 10000000000.", nullptr, nullptr, true},
};

// Both helpers return references to the shared settings, so an assignment through them takes
// effect at once for other users of those settings.
CDsoSettings& S() { return Oscilloscopeparamdata(); }
AgilentSettings& A() { return S().m_agilentSettings; }

} // namespace

CAgilentPage::CAgilentPage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    // The comma expression turns the registration into an initializer for a static, which runs
    // once per process however many pages are constructed.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 236, 182).size());
    m_controls = BuildControls(this, kControls);
    const auto edit = [this](int id) { return static_cast<CNumEdit*>(m_controls[id]); };
    const auto list = [this](int id) { return static_cast<QComboBox*>(m_controls[id]); };
    const auto box = [this](int id) { return static_cast<QCheckBox*>(m_controls[id]); };
    m_model = static_cast<QLineEdit*>(m_controls[kModel]);
    // The model field is not listed in kEnabledTogether, so nothing enables it again and it stays
    // display only.
    m_model->setEnabled(false);
    m_sampling = edit(kSampling);
    m_delay = edit(kDelay);
    m_position = edit(kPosition);
    m_level = edit(kLevel);
    m_time1 = edit(kTime1);
    m_time2 = edit(kTime2);
    m_channel = list(kChannel);
    m_edge = list(kEdge);
    m_polarity = list(kPolarity);
    m_qualifier = list(kQualifier);
    m_samplingBox = box(kSamplingBox);
    m_delayBox = box(kDelayBox);
    m_positionBox = box(kPositionBox);
    m_channelBox = box(kChannelBox);
    m_edgeRadio = static_cast<QRadioButton*>(m_controls[kEdgeRadio]);
    m_pulseRadio = static_cast<QRadioButton*>(m_controls[kPulseRadio]);

    // These signals fire on user action only. Setting a box with setChecked or a list with
    // setCurrentIndex does not run the handlers, which is why SetConnected calls them itself.
    connect(m_samplingBox, &QCheckBox::clicked, this, [this] { OnSamplingCheck(); });
    connect(m_delayBox, &QCheckBox::clicked, this, [this] { OnStackingDelayCheck(); });
    connect(m_channelBox, &QCheckBox::clicked, this, [this] { OnTriggerChannelCheck(); });
    connect(m_positionBox, &QCheckBox::clicked, this, [this] { OnTriggerPositionCheck(); });
    connect(m_edgeRadio, &QRadioButton::clicked, this, [this] { OnEdgeTrigger(); });
    connect(m_pulseRadio, &QRadioButton::clicked, this, [this] { OnPulseTrigger(); });
    connect(m_qualifier, &QComboBox::activated, this, [this] { OnSelchangeQualifier(); });

    // Without a connection the fields and lists stay empty and the controls are disabled;
    // SetConnected(true) fills them later.
    if (S().m_bConnected)
        LoadFromSettings();
    else
        EnableControls(false);
}

void CAgilentPage::LoadFromSettings()
{
    // The controls stay enabled as they are until the first Connect or click.
    m_model->setText(QString::fromStdString(S().m_strModel));
    FillFields();
}

// Copies the stored settings into the widgets and the mirror members, overwriting unsaved edits on
// the page. The check boxes and radio buttons change only at the end, when UpdateData(false)
// pushes the members out.
void CAgilentPage::FillFields()
{
    const AgilentSettings& a = A();
    m_sampling->setText(QString::asprintf("%0.2f", a.m_dSamplingFrequency));
    m_delay->setText(QString::number(a.m_nStackingDelay));
    m_position->setText(QString::number(a.m_nTriggerPosition));
    // The level is stored in thousandths of the unit shown: 1500 appears as "1.50", and Apply
    // multiplies by 1000 on the way back.
    m_level->setText(QString::asprintf("%0.2f", a.m_nTriggerLevel * 0.001));
    m_time1->setText(QString::number(a.m_nTime1));
    m_time2->setText(QString::number(a.m_nTime2));
    m_sampling->SetMode(1);
    m_delay->SetMode(2);
    m_position->SetMode(3);
    m_level->SetMode(4);
    m_time1->SetMode(3);
    m_time2->SetMode(3);
    RefuseDecimalMarks(m_delay, kMsgRangeStackingDelay, "0");
    RefuseDecimalMarks(m_position, kMsgRange0To100, "50");
    // The pulse times' ranges follow the qualifier, as OK checks them.
    m_time1->SetDecimalMarkRefusal([this] {
        // The index is read when a mark is refused, not when the field is filled, so the message
        // and the replacement value match the qualifier selected at that moment.
        const bool within = m_qualifier->currentIndex() == 2;
        ShowRefusal(m_time1, within ? kMsgRange10To999e7 : kMsgRange2To1e10, within ? "10" : "2");
    });
    m_time2->SetDecimalMarkRefusal([this] {
        const bool within = m_qualifier->currentIndex() == 2;
        ShowRefusal(m_time2, within ? kMsgRange30To1e10 : kMsgRange2To1e10, within ? "30" : "2");
    });
    m_bSampling = a.m_bUseSampling;
    m_bDelay = a.m_bUseStackingDelay;
    m_bPosition = a.m_bUseTriggerPosition;
    m_bChannel = a.m_bUseTriggerChannel;
    m_nTriggerType = a.m_nTriggerType;
    FillChannelList(m_channel, S().GetPinCount());
    if (m_channel->count() > 0)
        m_channel->setCurrentIndex(a.m_nTriggerChannel);
    FillList(m_edge, {Message(kMsgRisingEdge), Message(kMsgFallingEdge)}, a.m_nEdge);
    FillList(m_polarity, {QStringLiteral("POSitive"), QStringLiteral("NEGative")}, a.m_nPulsePolarity);
    // The position in this list is the value that is stored: 0 for "<", 1 for ">", 2 for "><".
    // ApplyQualifierRule, Apply and SendSettings all test these numbers, so the order must not
    // change.
    FillList(m_qualifier, {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("><")}, a.m_nPulseQualifier);
    UpdateData(false);
}

// Connecting reloads the page from the stored settings and then works out the enabled states.
// Disconnecting clears the stored use flags and the trigger type, so the next connection starts
// with no box ticked. The members are left alone then, so the disabled boxes keep their present
// ticks until that reload.
void CAgilentPage::SetConnected(bool connected)
{
    m_model->setText(QString::fromStdString(S().m_strModel));
    EnableControls(connected);
    if (connected) {
        UpdateData(true);
        FillFields();
        // FillFields changes the ticks without emitting clicks, so the handlers are called
        // directly to bring each field's enabled state in line with its box.
        OnSamplingCheck();
        OnStackingDelayCheck();
        OnTriggerChannelCheck();
        OnTriggerPositionCheck();
        ApplyTypeRule(m_nTriggerType, m_qualifier->currentIndex());
    } else {
        AgilentSettings& a = A();
        a.m_bUseSampling = a.m_bUseStackingDelay = a.m_bUseTriggerPosition = a.m_bUseTriggerChannel = false;
        a.m_nTriggerType = -1;
    }
    UpdateData(false);
}

void CAgilentPage::EnableControls(bool enable)
{
    // The sweep must come first: it enables fields whose box is not ticked, and the lines below
    // switch those off again.
    for (int id : kEnabledTogether)
        m_controls[id]->setEnabled(enable);
    if (!enable)
        return;
    // The stored flags decide here, not the ticks on the page; SetConnected therefore follows up
    // with the click handlers.
    const AgilentSettings& a = A();
    m_sampling->setEnabled(a.m_bUseSampling);
    m_delay->setEnabled(a.m_bUseStackingDelay);
    m_position->setEnabled(a.m_bUseTriggerPosition);
    m_channel->setEnabled(a.m_bUseTriggerChannel);
    m_level->setEnabled(a.m_bUseTriggerChannel);
    ApplyTypeRule(a.m_nTriggerType, a.m_nPulseQualifier);
}

// Enables the time fields the qualifier uses: "<" the first, ">" the second, "><" both. An index
// outside 0 to 2, such as the -1 of an empty list, leaves both as they are.
void CAgilentPage::ApplyQualifierRule(int q)
{
    if (q < 0 || q > 2)
        return;
    m_time1->setEnabled(q == 0 || q == 2);
    m_time2->setEnabled(q == 1 || q == 2);
}

// Enables the controls of one trigger type and disables the other's. With type -1, meaning none
// chosen, the edge list and the four pulse controls all go off.
void CAgilentPage::ApplyTypeRule(int type, int q)
{
    m_edge->setEnabled(type == 0);
    if (type == 1) {
        m_polarity->setEnabled(true);
        m_qualifier->setEnabled(true);
        ApplyQualifierRule(q);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_polarity, m_qualifier, m_time1, m_time2})
        w->setEnabled(false);
}

// With save true the widgets are read into the members, with false the members are written to the
// widgets. Number fields, lists and stored settings are not touched. The order of the radio
// buttons fixes the type values: edge is 0, pulse is 1.
void CAgilentPage::UpdateData(bool save)
{
    ExchangeChecks(save, {{m_samplingBox, &m_bSampling}, {m_delayBox, &m_bDelay}, {m_positionBox, &m_bPosition},
                          {m_channelBox, &m_bChannel}});
    if (save)
        m_nTriggerType = CheckedRadio({m_edgeRadio, m_pulseRadio});
    else
        CheckRadio({m_edgeRadio, m_pulseRadio}, m_nTriggerType);
}

// Like the other click handlers, this changes only the page; the stored settings and the
// instrument keep their values until Apply.
void CAgilentPage::OnSamplingCheck()
{
    UpdateData(true);
    m_sampling->setEnabled(m_bSampling != 0);
}

void CAgilentPage::OnStackingDelayCheck()
{
    UpdateData(true);
    m_delay->setEnabled(m_bDelay != 0);
}

void CAgilentPage::OnTriggerChannelCheck()
{
    UpdateData(true);
    // One box governs both the channel list and the level field, because Apply checks and stores
    // the two together.
    m_channel->setEnabled(m_bChannel != 0);
    m_level->setEnabled(m_bChannel != 0);
}

void CAgilentPage::OnTriggerPositionCheck()
{
    UpdateData(true);
    m_position->setEnabled(m_bPosition != 0);
}

void CAgilentPage::OnEdgeTrigger()
{
    UpdateData(true);
    ApplyTypeRule(0, m_qualifier->currentIndex());
}

void CAgilentPage::OnPulseTrigger()
{
    UpdateData(true);
    ApplyTypeRule(1, m_qualifier->currentIndex());
}

void CAgilentPage::OnSelchangeQualifier()
{
    ApplyQualifierRule(m_qualifier->currentIndex());
    // Writing the members back loses no tick, since each check box and radio button handler has
    // already read the widgets into them.
    UpdateData(false);
}

// Shows the message, then puts a valid value in the field. The result is always false, so Apply
// can report the refusal and leave in a single return statement.
bool CAgilentPage::Refuse(QLineEdit* edit, int message, const char* reset, bool selectTwice)
{
    S().ShowMessage(message);
    if (selectTwice)
        edit->selectAll();
    PutBack(edit, QString::fromLatin1(reset));
    return false;
}

// Returns false at the first field out of range, true otherwise, and also true when not connected,
// where there is nothing to check. Only ticked options and the chosen trigger type are examined.
// Fields are stored as they pass, so a refused position leaves a new sampling frequency already in
// the settings, but the instrument receives nothing.
bool CAgilentPage::Apply()
{
    if (!S().m_bConnected)
        return true;
    UpdateData(true);
    AgilentSettings& a = A();
    if (m_bSampling) {
        if (!FieldInRange(m_sampling, 0.02, 1000000000.0))
            return Refuse(m_sampling, kMsgRangeSampling, "100000.00");
        a.m_dSamplingFrequency = FieldValue(m_sampling);
    }
    if (m_bDelay) {
        if (!FieldInRange(m_delay, -1000000.0, 1000000.0))
            return Refuse(m_delay, kMsgRangeStackingDelay, "0");
        // The delay waits in a member and reaches the settings in SendSettings, so a refusal
        // further down leaves the stored delay unchanged.
        m_nDelay = int(FieldValue(m_delay));
    }
    if (m_bPosition) {
        if (!FieldInRange(m_position, 0.0, 100.0))
            return Refuse(m_position, kMsgRange0To100, "50", true);
        a.m_nTriggerPosition = int(FieldValue(m_position));
    }
    if (m_bChannel) {
        if (!FieldInRange(m_level, -105.0, 105.0))
            return Refuse(m_level, kMsgRangeLevel105, "1.00");
        // Converts to thousandths: 1.5 becomes 1500, and the limits of 105 either way give at most
        // 105000, well within an int.
        a.m_nTriggerLevel = int(FieldValue(m_level) * 1000);
        a.m_nTriggerChannel = m_channel->currentIndex();
    }
    if (m_nTriggerType == 0) {
        a.m_nEdge = m_edge->currentIndex();
    } else if (m_nTriggerType == 1) {
        const int q = m_qualifier->currentIndex();
        if (q == 0) {
            if (!FieldInRange(m_time1, 2.0, 10000000000.0))
                return Refuse(m_time1, kMsgRange2To1e10, "2");
            // The upper limit of 10000000000 does not fit in 32 bits, so the times are kept as
            // int64_t.
            a.m_nTime1 = int64_t(FieldValue(m_time1));
        } else if (q == 1) {
            if (!FieldInRange(m_time2, 2.0, 10000000000.0))
                return Refuse(m_time2, kMsgRange2To1e10, "2");
            a.m_nTime2 = int64_t(FieldValue(m_time2));
        } else if (q == 2) {
            // Both times count for "><", each with its own range. The first is already stored when
            // the second is checked.
            if (!FieldInRange(m_time1, 10.0, 9990000000.0))
                return Refuse(m_time1, kMsgRange10To999e7, "10");
            a.m_nTime1 = int64_t(FieldValue(m_time1));
            if (!FieldInRange(m_time2, 30.0, 10000000000.0))
                return Refuse(m_time2, kMsgRange30To1e10, "30");
            a.m_nTime2 = int64_t(FieldValue(m_time2));
        }
        a.m_nPulsePolarity = m_polarity->currentIndex();
        a.m_nPulseQualifier = q;
    }
    SendSettings();
    return true;
}

// Passes the ticked options and the chosen trigger type to the instrument, then records which were
// in use. It relies on Apply having checked and stored the values, and does not check ranges
// itself.
void CAgilentPage::SendSettings()
{
    if (!S().m_bConnected)
        return;
    UpdateData(true);
    AgilentSettings& a = A();
    CAgilentDSO& scope = AgilentDSO();
    // Dividing 1e9 by the frequency gives the period in nanoseconds: 100000 Hz gives 10000. The
    // lowest accepted frequency, 0.02, gives 50000000000, which needs the 64-bit type; it also
    // keeps the divisor away from zero.
    if (m_bSampling)
        scope.SetTimePerDiv(int64_t(1e9 / a.m_dSamplingFrequency));  // one division per sampling period
    // The stacking delay is only stored here; no call hands it to the scope object.
    if (m_bDelay)
        a.m_nStackingDelay = m_nDelay;
    if (m_bPosition)
        scope.SetTimebasePosition(a.m_nTriggerPosition);
    const int p = m_channel->currentIndex();
    if (m_bChannel && p >= 0) {
        // List entries below the pin count are numbered channels counted from 1, and the entry
        // right after them is a separate source. With a pin count of 4, index 2 sends (0, 3) and
        // index 4 sends (1, 1).
        const int n = S().GetPinCount();
        if (p < n)
            scope.SetTriggerSource(0, p + 1);
        else if (p == n)
            scope.SetTriggerSource(1, 1);
        scope.SetTriggerLevel(float(a.m_nTriggerLevel * 0.001));
    }
    if (m_nTriggerType == 0) {
        scope.SetEdgeSlope(1, a.m_nEdge);
    } else if (m_nTriggerType == 1) {
        scope.SetEdgeSlope(2, a.m_nPulsePolarity);
        scope.SetGlitchQualifier(a.m_nPulseQualifier);
        // For "<" only the first time is used, with a fixed 30 in the second place. For ">" the
        // stored first time goes along as well, although Apply has checked only the second.
        if (a.m_nPulseQualifier == 0)
            scope.SetGlitchTime(0, a.m_nTime1, 30);
        else
            scope.SetGlitchTime(a.m_nPulseQualifier == 1 ? 1 : 2, a.m_nTime1, a.m_nTime2);
    }
    // Apply returns before this point on a refusal, so the stored flags describe the last settings
    // that were sent. FillFields and EnableControls read them when the page is next loaded.
    a.m_bUseSampling = m_bSampling != 0;
    a.m_bUseStackingDelay = m_bDelay != 0;
    a.m_bUseTriggerPosition = m_bPosition != 0;
    a.m_bUseTriggerChannel = m_bChannel != 0;
    a.m_nTriggerType = m_nTriggerType;
}

} // namespace dso
