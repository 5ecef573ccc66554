/*
 * Shows the LeCroy stack and trigger parameters, checks what the user enters and sends it to the
 * scope. FillLists carries the record into the fields and the page's flags, and UpdateData
 * exchanges those flags with the check boxes. Apply validates the fields whose box is ticked,
 * stores them and ends in SendSettings, which passes them to the scope and writes the flags back
 * to the record. The connected flag governs all of this: without a connection the page is grey and
 * nothing is sent.
 */
#include "lecroy_page.h"

#include "dso_settings.h"
#include "lecroy_dso.h"
#include "num_edit.h"
#include "page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

namespace {

using P = CLeCroyPage;
using Kind = ControlKind;
const ControlDef kControls[] = {
    {P::kGroup, Kind::Group, "Stack Parameters", 0, 0, 240, 166},
    {P::kModelLabel, Kind::Static, "Current Online Model:", 8, 14, 84, 8},
    {P::kModel, Kind::Edit, "", 94, 13, 99, 12},
    {P::kFrequencyBox, Kind::Check, "Sampling Frequency:", 8, 30, 84, 10},
    {P::kFrequency, Kind::Num, "", 94, 30, 70, 12},
    {P::kHz, Kind::Static, "Hz", 168, 32, 20, 8},
    {P::kDelayBox, Kind::Check, "Stacking Delay:", 8, 46, 84, 10},
    {P::kDelay, Kind::Num, "", 94, 46, 70, 12},
    {P::kPs, Kind::Static, "Ps", 168, 48, 20, 8},
    {P::kPositionBox, Kind::Check, "Trigger Position:", 8, 62, 84, 10},
    {P::kPosition, Kind::Num, "", 94, 62, 70, 12},
    {P::kPercent, Kind::Static, "%", 168, 64, 20, 8},
    {P::kChannelBox, Kind::Check, "Trigger Channel:", 8, 78, 84, 10},
    {P::kChannel, Kind::List, "", 94, 78, 60, 12},
    {P::kLevel, Kind::Num, "", 158, 78, 47, 12},
    {P::kVolt, Kind::Static, "V", 209, 80, 12, 8},
    {P::kTypeGroup, Kind::Group, "Trigger Type", 8, 100, 224, 40},
    {P::kEdgeBox, Kind::Check, "Trigger Edge:", 16, 116, 70, 10},
    {P::kEdge, Kind::List, "", 94, 115, 70, 12},
};
// In the order the page touches them.
const int kEnableOrder[] = {P::kGroup, P::kModelLabel, P::kHz, P::kPs, P::kPercent, P::kVolt, P::kTypeGroup,
                            P::kFrequencyBox, P::kFrequency, P::kDelayBox, P::kDelay, P::kPositionBox,
                            P::kPosition, P::kChannelBox, P::kChannel, P::kLevel, P::kEdgeBox, P::kEdge};

enum {
    kMsgPositionRange = 16, kMsgRising = 28, kMsgFalling = 31, kMsgDelayRange = 46, kMsgFrequencyRange = 49,
    kMsgLevelRange = 148,
};
// The bounds are fixed words in these texts, so a changed limit in Apply needs its message changed
// too.
const plat::StringEntry kPageMessages[] = {
    {kMsgPositionRange, "Please enter a number between 0 and 100.", nullptr, nullptr, true},
    {kMsgRising, "Rising Edge", nullptr, nullptr, true},
    {kMsgFalling, "Falling Edge", nullptr, nullptr, true},
    {kMsgDelayRange, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgFrequencyRange, "Please enter a number between 0.02 and 200000000.", nullptr, nullptr, true},
    {kMsgLevelRange, "Please enter a number between -5 and 5.", nullptr, nullptr, true},
};

CDsoSettings& S() { return Oscilloscopeparamdata(); }
LeCroySettings& L() { return S().m_lecroySettings; }

// The number a field holds; false for an empty text.
bool Number(const QLineEdit* edit, double* value)
{
    // An empty or blank field returns false with *value untouched; callers test the result before
    // they compare the number.
    const QByteArray text = edit->text().trimmed().toLocal8Bit();
    if (text.isEmpty())
        return false;
    *value = plat::AtofC(text.constData());
    return true;
}

} // namespace

CLeCroyPage::CLeCroyPage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    KeepDialogKeys();
    // The static makes the messages register once per process, although each new dialog may make
    // its own page.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 240, 166).size());
    m_controls = BuildControls(this, kControls);
    // These casts are unchecked and rely on the Kind given to each id in kControls; change a Kind
    // there and the cast must follow.
    const auto num = [this](int id) { return static_cast<CNumEdit*>(m_controls[id]); };
    const auto box = [this](int id) { return static_cast<QCheckBox*>(m_controls[id]); };
    m_model = static_cast<QLineEdit*>(m_controls[kModel]);
    m_model->setEnabled(false);
    m_frequency = num(kFrequency);
    m_delay = num(kDelay);
    m_position = num(kPosition);
    m_level = num(kLevel);
    // The numeric fields' kinds of input.
    m_frequency->SetMode(1);
    m_delay->SetMode(2);
    m_position->SetMode(3);
    m_level->SetMode(4);
    // Delay and position are stored as int. The message and the reset text are the same ones Apply
    // uses when it refuses the field.
    RefuseDecimalMarks(m_delay, kMsgDelayRange, "0");
    RefuseDecimalMarks(m_position, kMsgPositionRange, "50");
    m_channel = static_cast<QComboBox*>(m_controls[kChannel]);
    m_edge = static_cast<QComboBox*>(m_controls[kEdge]);
    m_frequencyBox = box(kFrequencyBox);
    m_delayBox = box(kDelayBox);
    m_positionBox = box(kPositionBox);
    m_channelBox = box(kChannelBox);
    m_edgeBox = box(kEdgeBox);
    for (QCheckBox* b : {m_frequencyBox, m_delayBox, m_positionBox, m_channelBox, m_edgeBox})
        connect(b, &QCheckBox::clicked, this, [this] { OnCheck(); });

    // Without a connection the lists are not filled here; SetConnected(true) does that later.
    if (S().m_bConnected)
        LoadFromSettings();
    else
        EnableControls(false);
}

// Exchanges the five check boxes and nothing else: the texts and list choices are written by
// FillLists and read by Apply.
void CLeCroyPage::UpdateData(bool save)
{
    ExchangeChecks(save, {{m_frequencyBox, &m_bFrequency}, {m_delayBox, &m_bDelay}, {m_positionBox, &m_bPosition},
                          {m_channelBox, &m_bChannel}, {m_edgeBox, &m_bEdge}});
}

// Sets the flags but not the check boxes, so UpdateData(false) must follow before anything reads
// the boxes again.
void CLeCroyPage::FillLists()
{
    const LeCroySettings& l = L();
    m_model->setText(QString::fromStdString(S().m_strModel));
    m_frequency->setText(QString::asprintf("%0.2f", l.m_dLeCroySampleFreq));
    m_delay->setText(QString::number(l.m_nStackingDelay));
    m_position->setText(QString::number(l.m_nLeCroyTrigPosition));
    // The record keeps the level in thousandths of a volt: 1500 is shown as "1.50".
    m_level->setText(QString::asprintf("%0.2f", l.m_nLeCroyTrigLevel * 0.001));
    m_bFrequency = l.m_bLeCroyUseSampleFreq;
    m_bDelay = l.m_bLeCroyUseStackDelay;
    m_bPosition = l.m_bLeCroyUseTrigPosition;
    m_bChannel = l.m_bLeCroyUseTrigChannel;
    m_bEdge = l.m_bLeCroyUseEdge;
    const int n = S().GetPinCount();
    FillChannelList(m_channel, n);
    // The record has one trigger channel for two-channel scopes and one for four-channel scopes;
    // with another count nothing is selected.
    m_channel->setCurrentIndex(n == 2 ? l.m_nLeCroyTrigChannel2 : n == 4 ? l.m_nLeCroyTrigChannel4 : -1);
    // Cleared first because FillLists runs again on a later connect and would otherwise add the
    // two edges twice.
    m_edge->clear();
    m_edge->addItems({Message(kMsgRising), Message(kMsgFalling)});
    m_edge->setCurrentIndex(l.m_nLeCroyEdge);
}

void CLeCroyPage::LoadFromSettings()
{
    FillLists();
    UpdateData(false);
}

// Reads the boxes first, so a field follows the tick as it is now. The level has no box of its own
// and goes with the channel's.
void CLeCroyPage::EnableChecked()
{
    UpdateData(true);
    m_frequency->setEnabled(m_bFrequency != 0);
    m_delay->setEnabled(m_bDelay != 0);
    m_position->setEnabled(m_bPosition != 0);
    m_channel->setEnabled(m_bChannel != 0);
    m_level->setEnabled(m_bChannel != 0);
    m_edge->setEnabled(m_bEdge != 0);
}

void CLeCroyPage::EnableControls(bool enable)
{
    // The model field is not in this list; the constructor disabled it and it stays so.
    for (int id : kEnableOrder)
        m_controls[id]->setEnabled(enable);
    // The loop has just enabled every listed field, so those with an unticked box are greyed again
    // here.
    if (enable)
        EnableChecked();
}

void CLeCroyPage::OnCheck() { EnableChecked(); }

void CLeCroyPage::SetConnected(bool connected)
{
    m_model->setText(QString::fromStdString(S().m_strModel));
    EnableControls(connected);
    // The new flags must reach the boxes before EnableChecked, which reads the boxes back and
    // would otherwise replace the flags with the old ticks.
    if (connected) {
        UpdateData(true);
        FillLists();
        UpdateData(false);
        EnableChecked();
    } else {
        // Frequency, delay and position become unticked and edge ticked, in the record and in the
        // page's flags alike, so both agree when UpdateData below shows them.
        LeCroySettings& l = L();
        l.m_bLeCroyUseSampleFreq = l.m_bLeCroyUseStackDelay = l.m_bLeCroyUseTrigPosition = false;
        l.m_bLeCroyUseEdge = true;
        m_bFrequency = m_bDelay = m_bPosition = 0;
        m_bEdge = 1;
    }
    UpdateData(false);
}

bool CLeCroyPage::Apply()
{
    // SendSettings returns at once without a connection, so OK simply closes the dialog and the
    // fields are not checked.
    if (!S().m_bConnected) {
        SendSettings();
        return true;
    }
    UpdateData(true);
    LeCroySettings& l = L();
    double v = 0;
    if (m_bFrequency) {
        if (!Number(m_frequency, &v) || v < kMinFrequency || v > kMaxFrequency)
            return RefuseField(m_frequency, kMsgFrequencyRange, QStringLiteral("100000.00"));
        l.m_dLeCroySampleFreq = v;
    }
    if (m_bDelay) {
        if (!Number(m_delay, &v) || v < -1000000 || v > 1000000)
            return RefuseField(m_delay, kMsgDelayRange, QStringLiteral("0"));
        // Waits in the page's member until SendSettings puts it into the record, unlike the other
        // values, which are stored here directly.
        m_nStackingDelay = int(v);
    }
    if (m_bPosition) {
        if (!Number(m_position, &v) || v < 0 || v > 100)
            return RefuseField(m_position, kMsgPositionRange, QStringLiteral("50"));
        l.m_nLeCroyTrigPosition = int(v);
    }
    if (m_bChannel) {
        if (!Number(m_level, &v) || v < -5 || v > 5)
            return RefuseField(m_level, kMsgLevelRange, QStringLiteral("1.00"));
        // Volts to thousandths, cut towards zero: 1.5 becomes 1500 and -1.2345 becomes -1234.
        l.m_nLeCroyTrigLevel = int(std::trunc(v * 1000));
        // Both fields get the same position, so it does not matter which one SendSettings picks by
        // the length of the list.
        l.m_nLeCroyTrigChannel2 = l.m_nLeCroyTrigChannel4 = m_channel->currentIndex();
    }
    if (m_bEdge)
        l.m_nLeCroyEdge = m_edge->currentIndex();
    SendSettings();
    return true;
}

void CLeCroyPage::SendSettings()
{
    CDsoSettings& s = S();
    if (!s.m_bConnected)
        return;
    UpdateData(true);
    LeCroySettings& l = s.m_lecroySettings;
    CLeCroyDSO& scope = s.m_lecroy;
    // The time grows as the frequency falls: 100000 Hz gives 25000000. The test for a positive
    // frequency keeps the division from zero.
    if (m_bFrequency && l.m_dLeCroySampleFreq > 0)
        scope.SetTimePerDiv(int64_t(std::trunc(1.0 / l.m_dLeCroySampleFreq * 2.5e12)));
    if (m_bDelay)
        l.m_nStackingDelay = m_nStackingDelay;
    if (m_bPosition)
        scope.SetTriggerDelay(l.m_nLeCroyTrigPosition);
    if (m_bChannel) {
        const int c = m_channel->count();
        // More than three entries mean a four-channel scope, since two channels and the external
        // source make three.
        const int k = c > 3 ? l.m_nLeCroyTrigChannel4 : l.m_nLeCroyTrigChannel2;
        const int channels = c > 3 ? 4 : 2;
        // Positions count from 0 and the scope's channels from 1, and the position after the last
        // channel is the external source. With four channels, position 2 is channel 3 and position
        // 4 is external, sent with channel 1. No selection, -1, sends nothing.
        if (k >= 0 && k <= channels) {
            const bool external = k == channels;
            const int channel = external ? 1 : k + 1;
            scope.SetTriggerSource(external, channel);
            scope.SetTriggerLevel(external, channel, float(l.m_nLeCroyTrigLevel * 0.001));
        }
    }
    l.m_bLeCroyUseSampleFreq = m_bFrequency != 0;
    l.m_bLeCroyUseStackDelay = m_bDelay != 0;
    l.m_bLeCroyUseTrigPosition = m_bPosition != 0;
    l.m_bLeCroyUseTrigChannel = m_bChannel != 0;
    l.m_bLeCroyUseEdge = m_bEdge != 0;
    scope.SetEdgeTrigger(0);
}

} // namespace dso
