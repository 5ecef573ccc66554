/*
 * Builds the Rigol page from a control table, copies the stored settings into its widgets and, on
 * OK, checks the fields and writes them back. FillControls moves the ticks and the trigger type
 * from the settings through members to the widgets; Apply takes the opposite path and ends with a
 * driver call while a scope is connected. UpdateData is the shared step of both directions.
 * Visibility follows the trigger type and the pulse condition, while enabling follows the check
 * boxes, so separate methods handle the two.
 */
#include "rigol_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"
#include "rigol_dso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include <functional>
#include <utility>

#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

namespace {

using P = CRigolPage;
using Kind = ControlKind;
// Columns are id, kind, caption, x, y, width and height. The kind has to agree with the unchecked
// static_cast the constructor applies to that id: a List row turned into Edit would still compile
// and then be used as the wrong widget class.
const ControlDef kControls[] = {
    {P::kGroup, Kind::Group, "Stack Parameters", 0, 0, 235, 184},
    {P::kTypeGroup, Kind::Group, "Trigger Type", 8, 89, 218, 90},
    {P::kModelLabel, Kind::Static, "Current Connect Model:", 8, 14, 84, 8},
    {P::kModel, Kind::Edit, "", 94, 13, 99, 12},
    {P::kFrequencyBox, Kind::Check, "Sampling Frequency:", 8, 27, 84, 10},
    {P::kFrequency, Kind::Edit, "", 94, 27, 58, 12},
    {P::kHz, Kind::Static, "Hz", 156, 29, 20, 8},
    {P::kDelayBox, Kind::Check, "Stacking Delay:", 8, 42, 84, 10},
    {P::kDelay, Kind::Edit, "", 94, 42, 58, 12},
    {P::kPs, Kind::Static, "Ps", 156, 42, 20, 8},
    {P::kPositionBox, Kind::Check, "Trigger Position:", 8, 58, 84, 10},
    {P::kPosition, Kind::Edit, "", 94, 58, 58, 12},
    {P::kPercent, Kind::Static, "%", 156, 58, 20, 8},
    {P::kChannelBox, Kind::Check, "Trigger Channel:", 8, 74, 84, 10},
    {P::kSource, Kind::List, "", 94, 74, 58, 12},
    {P::kLevel, Kind::Edit, "", 158, 74, 47, 12},
    {P::kVolt, Kind::Static, "V", 209, 74, 12, 8},
    {P::kActivate, Kind::Check, "Activate", 16, 101, 60, 10},
    {P::kEdge, Kind::Radio, "Trigger Edge", 16, 114, 66, 10},
    {P::kVideo, Kind::Radio, "Video", 16, 129, 66, 10},
    {P::kPulse, Kind::Radio, "Pulse", 16, 144, 66, 10},
    {P::kOptionLabel, Kind::Static, "Trigger Type:", 94, 101, 58, 8},
    {P::kOption, Kind::List, "", 94, 114, 70, 12},
    {P::kCondition, Kind::List, "", 170, 114, 40, 12},
    {P::kTimeLabel, Kind::Static, "Pulse Time:", 94, 131, 50, 8},
    {P::kTime1, Kind::Edit, "", 94, 144, 50, 12},
    {P::kTime1Ns, Kind::Static, "ns", 146, 146, 12, 8},
    {P::kTime2, Kind::Edit, "", 160, 144, 50, 12},
    {P::kTime2Ns, Kind::Static, "ns", 212, 146, 12, 8},
};

// Ids 28, 31, 34, 37 and 142 also stand in the Tektronix page's table with the same texts. Both
// tables go to AddMessages, so keep them equal.
enum {
    kMsgRising = 28, kMsgFalling = 31, kMsgOddField = 34, kMsgEvenField = 37, kMsgPositive = 112,
    kMsgNegative = 115, kMsgRange = 118, kMsgAllLines = 142, kMsgEither = 151, kMsgSpecify = 154,
};
const plat::StringEntry kPageMessages[] = {
    {kMsgRising, "Rising Edge", nullptr, nullptr, true},
    {kMsgFalling, "Falling Edge", nullptr, nullptr, true},
    {kMsgOddField, "Odd Field", nullptr, nullptr, true},
    {kMsgEvenField, "Even Field", nullptr, nullptr, true},
    {kMsgPositive, "Positive Pulse", nullptr, nullptr, true},
    {kMsgNegative, "Negative Pulse", nullptr, nullptr, true},
    {kMsgRange, "Please enter a value between X and YYY!", nullptr, nullptr, true},
    {kMsgAllLines, "All Lines", nullptr, nullptr, true},
    {kMsgEither, "Either Edge", nullptr, nullptr, true},
    {kMsgSpecify, "Specify Lines", nullptr, nullptr, true},
};

// The limits of the whole-number fields (the pulse times in ns).
constexpr const char* kDelayLow = "-1000000";
// Limits are strings because IsInRange parses them and ShowRangeMessage pastes the same characters
// into the message, which keeps check and message in step.
constexpr const char* kDelayHigh = "1000000";
constexpr const char* kPositionLow = "0";
constexpr const char* kPositionHigh = "50";
constexpr const char* kTime1Low = "4";
// This limit and the next exceed a signed 32-bit maximum of 2147483647 but fit an unsigned one of
// 4294967295, hence the 64-bit parsing wherever pulse times are read.
constexpr const char* kTime1HighBetween = "3990000000";
constexpr const char* kTimeHigh = "4000000000";
constexpr const char* kTime2Low = "12";

// Both accessors return references, so an assignment through R() changes the settings at once;
// there is no working copy to discard.
CDsoSettings& S() { return Oscilloscopeparamdata(); }
RigolSettings& R() { return S().m_rigolSettings; }
// Returns a temporary: a constData() pointer taken from it is valid only until the end of the full
// expression, so use it there and don't keep it.
QByteArray Local(const QString& text) { return text.toLocal8Bit(); }

} // namespace

// Digits with at most one point, which may not come first: "0.5" and "12." pass, ".5", "1.2.3",
// "1e3" and an empty text fail.
bool CRigolPage::IsDecimalText(const QString& text)
{
    // The empty test has to come first, since text[0] needs a character to read.
    if (text.isEmpty() || text[0] == '.')
        return false;
    int points = 0;
    for (QChar c : text) {
        if (c == '.')
            ++points;
        else if (!c.isDigit())
            return false;
    }
    return points <= 1;
}

// The form is checked before the number because atoll gives 0 for text that doesn't start with
// one, and 0 would pass a range beginning at 0.
bool CRigolPage::IsInRange(const QString& text, const QString& low, const QString& high)
{
    if (!IsDecimalText(text))
        return false;
    // atoll stops at the point, so whole parts are compared: "12.7" counts as 12.
    const long long value = std::atoll(Local(text).constData());
    return std::atoll(Local(low).constData()) <= value && value <= std::atoll(Local(high).constData());
}

QString CRigolPage::FloatText(double value)
{
    QString text = QString::asprintf("%f", value);
    const int point = text.indexOf('.');
    // An infinite or NaN value prints without a point and is returned uncut.
    if (point >= 0)
        text.remove(point + 2, 4);
    return text;
}

CRigolPage::CRigolPage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    KeepDialogKeys();
    // The static's initialiser runs AddMessages on the first construction only; later pages reuse
    // the registered texts.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 236, 184).size());
    // Has to precede the lookups below, which fetch widgets from m_controls by id.
    m_controls = BuildControls(this, kControls);
    const auto edit = [this](int id) { return static_cast<QLineEdit*>(m_controls[id]); };
    const auto list = [this](int id) { return static_cast<QComboBox*>(m_controls[id]); };
    const auto box = [this](int id) { return static_cast<QCheckBox*>(m_controls[id]); };
    m_time2 = edit(kTime2);
    m_time1 = edit(kTime1);
    m_position = edit(kPosition);
    m_model = edit(kModel);
    m_model->setEnabled(false);
    m_frequency = edit(kFrequency);
    m_delay = edit(kDelay);
    m_level = edit(kLevel);
    for (QLineEdit* e : {m_frequency, m_level})
        TakeCommaAsPoint(e);  // decimal numbers: a typed "," is "."
    // Whole numbers: a typed decimal mark gets the range message OK shows, the text kept, selected.
    const auto whole = [this](QLineEdit* e, std::function<std::pair<const char*, const char*>()> range) {
        // The range is asked for when the key is typed, not when the handler is installed, because
        // the upper limit of time 1 changes with the condition.
        RefuseDecimalMarkKeys(e, [this, e, range] {
            const auto [low, high] = range();
            ShowRangeMessage(low, high);
            Reject(e);
        });
    };
    whole(m_delay, [] { return std::pair(kDelayLow, kDelayHigh); });
    whole(m_position, [] { return std::pair(kPositionLow, kPositionHigh); });
    // Time1High reads m_condition, which is assigned further down. That works because the lambda
    // runs on a key press, not here.
    whole(m_time1, [this] { return std::pair(kTime1Low, Time1High()); });
    whole(m_time2, [] { return std::pair(kTime2Low, kTimeHigh); });
    m_condition = list(kCondition);
    m_option = list(kOption);
    m_source = list(kSource);
    // The array index is the stored trigger type: 0 edge, 1 video, 2 pulse. UpdateData and the
    // click handlers rely on this order.
    m_radios[0] = static_cast<QRadioButton*>(m_controls[kEdge]);
    m_radios[1] = static_cast<QRadioButton*>(m_controls[kVideo]);
    m_radios[2] = static_cast<QRadioButton*>(m_controls[kPulse]);
    m_frequencyBox = box(kFrequencyBox);
    m_positionBox = box(kPositionBox);
    m_delayBox = box(kDelayBox);
    m_channelBox = box(kChannelBox);
    m_activeBox = box(kActivate);

    // Qt emits clicked for user actions but not for setChecked, so UpdateData(false) can set the
    // boxes without running these handlers.
    for (QCheckBox* b : {m_frequencyBox, m_delayBox, m_positionBox, m_channelBox})
        connect(b, &QCheckBox::clicked, this, [this] { EnableCheckedFields(); });
    connect(m_activeBox, &QCheckBox::clicked, this, [this] { OnActivate(); });
    for (int type = 0; type < 3; ++type)
        connect(m_radios[type], &QRadioButton::clicked, this, [this, type] { ShowTriggerTypeControls(type); });
    // activated likewise reports a user's choice only; filling the list from code does not reach
    // OnConditionChange.
    connect(m_condition, &QComboBox::activated, this, [this] { OnConditionChange(); });

    m_model->setText(QStringLiteral("None"));
    FillControls();
}

// The model name is copied here once, so m_strModel has to be set before this call.
void CRigolPage::SetConnected(bool connected)
{
    if (connected)
        m_model->setText(QString::fromStdString(S().m_strModel));
}

// With save true the widgets' state goes into the members, with false the members go into the
// widgets.
void CRigolPage::UpdateData(bool save)
{
    ExchangeChecks(save, {{m_frequencyBox, &m_bFrequency}, {m_positionBox, &m_bPosition}, {m_delayBox, &m_bDelay},
                          {m_channelBox, &m_bChannel}, {m_activeBox, &m_bActive}});
    if (save)
        m_nTriggerType = CheckedRadio({m_radios[0], m_radios[1], m_radios[2]});
    else
        CheckRadio({m_radios[0], m_radios[1], m_radios[2]}, m_nTriggerType);
}

// The order matters: the condition list is filled before ShowTriggerTypeControls reads its index,
// and the members are loaded before UpdateData(false) shows them.
void CRigolPage::FillControls()
{
    const RigolSettings& r = R();
    m_nTriggerType = r.m_nRigolTrigType;
    m_bFrequency = r.m_bRigolUseSampleFreq;
    m_bDelay = r.m_bRigolUseStackDelay;
    m_bPosition = r.m_bRigolUseTrigPosition;
    m_bChannel = r.m_bRigolUseTrigChannel;
    m_bActive = r.m_bRigolTrigActive;
    FillList(m_source, {"CH1", "CH2", "CH3", "CH4", "External"}, r.m_nRigolTrigSource);
    FillList(m_condition, {">", "<", "<>"}, r.m_nRigolPulseCondition);
    m_delay->setText(QString::number(r.m_nStackingDelay));
    m_position->setText(QString::number(r.m_nRigolTrigPosition));
    m_time1->setText(QString::number(r.m_nRigolPulseTime1));
    m_time2->setText(QString::number(r.m_nRigolPulseTime2));
    m_level->setText(FloatText(r.m_fRigolTrigLevel));
    m_frequency->setText(FloatText(r.m_fRigolSampleFreq));
    ShowTriggerTypeControls(r.m_nRigolTrigType);
    EnableTriggerControls(r.m_bRigolTrigActive);
    // Has to run before EnableCheckedFields, which reads the boxes back into the members and would
    // otherwise replace the loaded flags with the boxes' old state.
    UpdateData(false);
    EnableCheckedFields();
}

// One option list serves all three types and is refilled from the stored choice, so an option
// picked but not yet applied is lost when the type changes. Any other type empties the list.
void CRigolPage::ShowTriggerTypeControls(int type)
{
    const RigolSettings& r = R();
    if (type == 0) {
        FillList(m_option, {Message(kMsgRising), Message(kMsgFalling), Message(kMsgEither)}, r.m_nRigolEdgeSlope);
    } else if (type == 1) {
        FillList(m_option, {Message(kMsgAllLines), Message(kMsgSpecify), Message(kMsgOddField), Message(kMsgEvenField)},
             r.m_nRigolVideoMode);
    } else if (type == 2) {
        FillList(m_option, {Message(kMsgPositive), Message(kMsgNegative)}, r.m_nRigolPulsePolarity);
    } else {
        m_option->clear();
    }
    // With ">" (index 0) ShowPulseTime2 hides all five time controls and the loop brings back the
    // three of time 1; with "<>" (index 2) all five stay visible.
    if (type == 2) {
        m_condition->show();
        ShowPulseTime2(m_condition->currentIndex() == 2);
        for (int id : {kTime1, kTimeLabel, kTime1Ns})
            m_controls[id]->show();
    } else {
        ShowPulseTime2(false);
        m_condition->hide();
    }
}

void CRigolPage::OnConditionChange()
{
    ShowPulseTime2(m_condition->currentIndex() == 2);
    for (int id : {kTime1, kTimeLabel, kTime1Ns})
        m_controls[id]->show();
}

// Covers the controls of time 1 as well, so a caller that passes false for a single-time condition
// has to show those three again afterwards.
void CRigolPage::ShowPulseTime2(bool show)
{
    for (int id : {kTime2, kTime1, kTimeLabel, kTime1Ns, kTime2Ns})
        m_controls[id]->setVisible(show);
}

void CRigolPage::EnableCheckedFields()
{
    // The enabling below reads the members, so the boxes are taken over first.
    UpdateData(true);
    m_frequency->setEnabled(m_bFrequency != 0);
    m_position->setEnabled(m_bPosition != 0);
    m_delay->setEnabled(m_bDelay != 0);
    m_source->setEnabled(m_bChannel != 0);
    m_level->setEnabled(m_bChannel != 0);
}

void CRigolPage::OnActivate()
{
    UpdateData(true);
    EnableTriggerControls(m_activeBox->isChecked());
}

// Changes the enabled state only; a hidden time field stays hidden and has the right state when it
// is shown later.
void CRigolPage::EnableTriggerControls(bool enable)
{
    for (int id : {kEdge, kVideo, kPulse, kOptionLabel, kOption, kCondition, kTimeLabel, kTime1, kTime2, kTime1Ns,
                   kTime2Ns})
        m_controls[id]->setEnabled(enable);
}

// Under "<>" the limit of time 1 is lower: 3995000000 passes with ">" but is refused with "<>".
const char* CRigolPage::Time1High() const
{
    return m_condition->currentIndex() == 2 ? kTime1HighBetween : kTimeHigh;
}

// With whole set, a point fails a text whose value is in range: "20.5" is refused as a trigger
// position.
bool CRigolPage::CheckRange(const QString& text, const QString& low, const QString& high, bool whole)
{
    if (IsInRange(text, low, high) && !(whole && text.contains(QLatin1Char('.'))))
        return true;
    ShowRangeMessage(low, high);
    return false;
}

// For 0 and 50 the text becomes "Please enter a value between 0 and 50!". A message without a
// placeholder is shown as it stands.
void CRigolPage::ShowRangeMessage(const QString& low, const QString& high)
{
    QString message = Message(kMsgRange);
    const int x = message.indexOf('X');
    if (x >= 0)
        message.replace(x, 1, low);
    const int y = message.indexOf(QStringLiteral("YYY"));
    if (y >= 0)
        message.replace(y, 3, high);
    S().ShowText(Local(message).toStdString());
}

// Returns false so that Apply can select the field and leave in one statement.
bool CRigolPage::Reject(QLineEdit* edit)
{
    edit->selectAll();
    return false;
}

// Each group is stored right after its own check, so a failure further down leaves earlier groups
// stored and returns before anything is sent.
bool CRigolPage::Apply()
{
    UpdateData(true);
    RigolSettings& r = R();
    // An unticked box skips both check and store: the old value stays in the settings and only the
    // use flag goes off. The groups below work the same way.
    if (m_bFrequency) {
        if (!CheckRange(m_frequency->text(), "0", "200000000"))
            return Reject(m_frequency);
        r.m_fRigolSampleFreq = float(plat::AtofC(Local(m_frequency->text()).constData()));
    }
    r.m_bRigolUseSampleFreq = m_bFrequency != 0;
    if (m_bDelay) {
        if (!CheckRange(m_delay->text(), kDelayLow, kDelayHigh, true))
            return Reject(m_delay);
        r.m_nStackingDelay = std::atoi(Local(m_delay->text()).constData());
    }
    r.m_bRigolUseStackDelay = m_bDelay != 0;
    if (m_bPosition) {
        if (!CheckRange(m_position->text(), kPositionLow, kPositionHigh, true))
            return Reject(m_position);
        r.m_nRigolTrigPosition = std::atoi(Local(m_position->text()).constData());
    }
    r.m_bRigolUseTrigPosition = m_bPosition != 0;
    if (m_bChannel) {
        if (!CheckRange(m_level->text(), "0", "50"))
            return Reject(m_level);
        r.m_fRigolTrigLevel = float(plat::AtofC(Local(m_level->text()).constData()));
    }
    r.m_bRigolUseTrigChannel = m_bChannel != 0;
    if (m_bActive) {
        if (m_nTriggerType == 2) {
            // Only "<>" uses the second time; under ">" or "<" its field is neither checked nor
            // stored, and the old value remains.
            const int condition = m_condition->currentIndex();
            const bool between = condition == 2;
            if (!CheckRange(m_time1->text(), kTime1Low, Time1High(), true))
                return Reject(m_time1);
            if (between && !CheckRange(m_time2->text(), kTime2Low, kTimeHigh, true))
                return Reject(m_time2);
            // Read as unsigned 64-bit and then narrowed: 4000000000 would overflow atoi but fits
            // uint32_t, and the check above has bounded the value.
            r.m_nRigolPulseTime1 = uint32_t(std::strtoull(Local(m_time1->text()).constData(), nullptr, 10));
            if (between)
                r.m_nRigolPulseTime2 = uint32_t(std::strtoull(Local(m_time2->text()).constData(), nullptr, 10));
            r.m_nRigolPulseCondition = condition;
        }
        r.m_nRigolTrigSource = m_source->currentIndex();
        // The index means a slope, a video mode or a polarity depending on the type, so it goes
        // into the matching setting and leaves the other two alone.
        const int option = m_option->currentIndex();
        if (m_nTriggerType == 0)
            r.m_nRigolEdgeSlope = option;
        else if (m_nTriggerType == 1)
            r.m_nRigolVideoMode = option;
        else if (m_nTriggerType == 2)
            r.m_nRigolPulsePolarity = option;
        r.m_nRigolTrigType = m_nTriggerType;
    }
    r.m_bRigolTrigActive = m_bActive != 0;
    // The call passes no values, so it comes after the whole block is stored.
    if (S().m_bConnected)
        RigolDriver().SetTriggerSweep();
    return true;
}

} // namespace dso
