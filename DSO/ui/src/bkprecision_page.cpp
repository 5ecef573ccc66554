/*
 * Runs the BK Precision parameter page: it builds the controls from a table, shows the shared
 * settings in them and, on Apply, checks the fields, stores them and sends the ticked ones to the
 * scope. Settings and scope object both belong to the one CDsoSettings, reached through S(), B()
 * and Scope(). SetConnected carries data from settings to controls, and Apply carries it back.
 * Clicks in between change only which controls are enabled, so a tick reaches the settings when
 * Apply runs. Apply sends probe, scale, base voltage and trigger level while it is still checking,
 * and leaves sampling, position, display and trigger type to SendSettings at the end.
 */
#include "bkprecision_page.h"

#include "bkprecision_dso.h"
#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"
#include "scpi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>

namespace dso {

namespace {

using P = CBKPrecisionPage;
using K = ControlKind;
// The kind in each row must agree with the cast the constructor makes for that id: NumEx rows
// become CNumEditEx, List rows QComboBox, Check rows QCheckBox. The casts are static, so a
// mismatch would go unnoticed by the compiler.
const ControlDef kControls[] = {
    {P::kGroup, K::Group, "Stack Parameters", 0, 0, 235, 268},
    {P::kTypeGroup, K::Group, "Trigger Type", 8, 192, 218, 72},
    {P::kModelLabel, K::Static, "Current Online Model:", 8, 14, 84, 8},
    {P::kModel, K::Edit, "", 94, 13, 99, 12},
    {P::kSamplingBox, K::Check, "Sampling Frequency:", 8, 28, 84, 10},
    {P::kSampling, K::List, "", 94, 28, 70, 12},
    {P::kHz, K::Static, "Hz", 168, 30, 20, 8},
    {P::kDelayBox, K::Check, "Stacking Delay:", 8, 43, 84, 10},
    {P::kDelay, K::NumEx, "", 94, 43, 58, 12},
    {P::kPs, K::Static, "Ps", 156, 45, 20, 8},
    {P::kPositionBox, K::Check, "Trigger Position:", 8, 58, 84, 10},
    {P::kPosition, K::NumEx, "", 94, 58, 58, 12},
    {P::kPercent, K::Static, "%", 156, 60, 20, 8},
    {P::kChannelBox, K::Check, "Trigger Channel:", 8, 73, 84, 10},
    {P::kChannel, K::List, "", 94, 73, 58, 12},
    {P::kLevel, K::NumEx, "", 158, 73, 47, 12},
    {P::kVolt, K::Static, "V", 209, 75, 12, 8},
    {P::kDisplayBox, K::Check, "Display Channel:", 8, 88, 84, 10},
    {P::kDisplay, K::List, "", 94, 88, 58, 12},
    {P::kBase1Box, K::Check, "Base Voltage(CH1):", 8, 103, 84, 10},
    {P::kBase1, K::NumEx, "", 94, 103, 58, 12},
    {P::kBase1Volt, K::Static, "V", 156, 105, 12, 8},
    {P::kBase1Blank, K::Static, "", 170, 105, 56, 8},
    {P::kScale1Box, K::Check, "Voltage Scale(CH1):", 8, 118, 84, 10},
    {P::kScale1, K::List, "", 94, 118, 58, 12},
    {P::kScale1Note, K::Static, "(Without Attenuation )", 156, 120, 78, 8},
    {P::kProbe1Box, K::Check, "Attenuation(CH1):", 8, 133, 84, 10},
    {P::kProbe1, K::List, "", 94, 133, 58, 12},
    {P::kProbe1Blank, K::Static, "", 156, 135, 56, 8},
    {P::kBase2Box, K::Check, "Base Voltage(CH2):", 8, 148, 84, 10},
    {P::kBase2, K::NumEx, "", 94, 148, 58, 12},
    {P::kBase2Volt, K::Static, "V", 156, 150, 12, 8},
    {P::kBase2Blank, K::Static, "", 170, 150, 56, 8},
    {P::kScale2Box, K::Check, "Voltage Scale(CH2):", 8, 163, 84, 10},
    {P::kScale2, K::List, "", 94, 163, 58, 12},
    {P::kScale2Note, K::Static, "(Without Attenuation)", 156, 165, 78, 8},
    {P::kProbe2Box, K::Check, "Attenuation(CH2):", 8, 178, 84, 10},
    {P::kProbe2, K::List, "", 94, 178, 58, 12},
    {P::kProbe2Blank, K::Static, "", 156, 180, 56, 8},
    {P::kActivate, K::Check, "Activate", 16, 204, 60, 10},
    {P::kEdgeRadio, K::Radio, "Trigger Edge", 16, 218, 66, 10},
    {P::kEdge, K::List, "", 94, 217, 58, 12},
    {P::kVideoRadio, K::Radio, "Video", 16, 233, 66, 10},
    {P::kVideo, K::List, "", 94, 232, 58, 12},
    {P::kPulseRadio, K::Radio, "Pulse", 16, 248, 66, 10},
    {P::kCondition, K::List, "", 94, 247, 40, 12},
    {P::kWidth, K::NumEx, "", 138, 247, 58, 12},
    {P::kWidthNs, K::Static, "ns", 200, 249, 12, 8},
};

// What each check box enables (its field, unit and blank labels).
const struct {
    int box;
    // Rows with fewer than three controls leave the rest at 0, and the loops over this table skip
    // 0, so 0 cannot serve as a control id here. kActivate has no row because its controls also
    // depend on the chosen trigger type.
    int controls[3];
} kBoxControls[] = {
    {P::kSamplingBox, {P::kSampling, P::kHz}},
    {P::kDelayBox, {P::kDelay, P::kPs}},
    {P::kPositionBox, {P::kPosition, P::kPercent}},
    {P::kChannelBox, {P::kChannel, P::kLevel, P::kVolt}},
    {P::kDisplayBox, {P::kDisplay}},
    {P::kBase1Box, {P::kBase1, P::kBase1Volt, P::kBase1Blank}},
    {P::kScale1Box, {P::kScale1, P::kScale1Note}},
    {P::kProbe1Box, {P::kProbe1, P::kProbe1Blank}},
    {P::kBase2Box, {P::kBase2, P::kBase2Volt, P::kBase2Blank}},
    {P::kScale2Box, {P::kScale2, P::kScale2Note}},
    {P::kProbe2Box, {P::kProbe2, P::kProbe2Blank}},
};
// Everything that kActivate switches. The three radios are included, so code that enables this
// whole list has to call ApplyRadioRule afterwards to grey the fields of the types not chosen.
const int kTypeControls[] = {P::kEdgeRadio, P::kEdge,      P::kVideoRadio, P::kVideo,
                             P::kPulseRadio, P::kCondition, P::kWidth,      P::kWidthNs};

// The page's messages: its range checks, and the pieces of the one with the scope's bounds.
enum {
    // The last three are fragments of one sentence, joined by RangeMessage for limits that are
    // known only at run time.
    kMsgRange0To100 = 16, kMsgRangeStackingDelay = 46, kMsgRange20To1e10 = 55,
    kMsgRangeFrom = 193, kMsgRangeAnd = 196, kMsgRangeEnd = 199,
};
// The fragments carry their own spaces, since RangeMessage joins them without adding any.
const plat::StringEntry kPageMessages[] = {
    {kMsgRange0To100, "Please enter a number between 0 and 100.", nullptr, nullptr, true},
    {kMsgRangeStackingDelay, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgRange20To1e10, "Please enter a number between 20 and 10000000000.", nullptr, nullptr, true},
    {kMsgRangeFrom, "Please enter a number between ", nullptr, nullptr, true},
    {kMsgRangeAnd, " and ", nullptr, nullptr, true},
    {kMsgRangeEnd, ".", nullptr, nullptr, true},
};

// S(), B() and Scope() return references into the same shared object, so a write through B()
// changes the settings at once, with no separate commit.
CDsoSettings& S() { return Oscilloscopeparamdata(); }
BKPrecisionSettings& B() { return S().m_bkSettings; }
CBKPrecisionDSO& Scope() { return S().m_bkPrecision; }

// The block's flag of a check box.
int* Flag(int box)
{
    BKPrecisionSettings& b = B();
    switch (box) {
    case P::kSamplingBox: return &b.m_bUseSampling;
    case P::kDelayBox: return &b.m_bUseStackingDelay;
    case P::kPositionBox: return &b.m_bUseTriggerPosition;
    case P::kChannelBox: return &b.m_bUseTriggerChannel;
    case P::kActivate: return &b.m_bTriggerActive;
    case P::kBase1Box: return &b.m_bUseBaseCh1;
    case P::kScale1Box: return &b.m_bUseScaleCh1;
    case P::kDisplayBox: return &b.m_bUseDisplay;
    case P::kBase2Box: return &b.m_bUseBaseCh2;
    case P::kScale2Box: return &b.m_bUseScaleCh2;
    case P::kProbe1Box: return &b.m_bUseProbeCh1;
    case P::kProbe2Box: return &b.m_bUseProbeCh2;
    // Callers dereference the result without testing it, so every id in kAllBoxes needs a case
    // above.
    default: return nullptr;
    }
}
const int kAllBoxes[] = {P::kSamplingBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kActivate,  P::kBase1Box,
                         P::kScale1Box,   P::kDisplayBox, P::kBase2Box,  P::kScale2Box,  P::kProbe1Box, P::kProbe2Box};

// "%f" shortened by cut characters (two decimals for 4, one for 5).
QString Shortened(double value, int cut)
{
    // "%f" gives six decimals and the tail is cut, not rounded: 0.129 becomes "0.129000" and, with
    // cut 4, "0.12".
    const QString t = QString::asprintf("%f", value);
    return t.left(t.size() - cut);
}

// Positions 4 and 5 are "AC Line" and "Alternating" in the list that FillLists builds; moving
// those items means changing this test.
bool NoLevel(int position) { return position == 4 || position == 5; }

// A channel's scale (mV per division) as this page sets it: where the scope gives none.
double PageScale(int channel)
{
    const BKPrecisionSettings& b = B();
    const int vdiv = channel == 1 ? b.m_nVoltsPerDivCh1 : b.m_nVoltsPerDivCh2;
    const int probe = channel == 1 ? b.m_nProbeCh1 : b.m_nProbeCh2;
    // A list without a selection stores -1, which must not index the tables. The 0 returned then
    // makes both limits of CheckBaseVoltage 0.
    if (vdiv < 0 || vdiv >= CBKPrecisionDSO::kVoltsPerDivCount || probe < 0 || probe >= CBKPrecisionDSO::kProbeCount)
        return 0;
    // The factor 1000 turns volts into millivolts: 0.5 V per division with a probe factor of 10
    // gives 5000.
    return CBKPrecisionDSO::kVoltsPerDiv[vdiv] * CBKPrecisionDSO::kProbeFactors[probe] * 1000;
}

} // namespace

std::string CBKPrecisionPage::RangeMessage(double low, double high, bool twoDecimals)
{
    const auto bound = [twoDecimals](double v) {
        // Cutting four of the six decimals turns 4 into "4.00". Without twoDecimals the full form
        // stays, so the EXT limits read "-1.600000" and "1.600000".
        std::string t = Fmt("%f", v);
        if (twoDecimals)
            t.resize(t.size() - 4);
        return t;
    };
    const CDsoSettings& s = S();
    return s.LoadMessage(kMsgRangeFrom) + bound(low) + s.LoadMessage(kMsgRangeAnd) + bound(high) +
           s.LoadMessage(kMsgRangeEnd);
}

CBKPrecisionPage::CBKPrecisionPage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    // A function-local static runs its initializer once, so opening the page again does not add
    // the messages a second time.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 236, 268).size());
    m_controls = BuildControls(this, kControls);
    const auto edit = [this](int id) { return static_cast<CNumEditEx*>(m_controls[id]); };
    const auto list = [this](int id) { return static_cast<QComboBox*>(m_controls[id]); };
    m_model = static_cast<QLineEdit*>(m_controls[kModel]);
    m_model->setEnabled(false);
    m_delay = edit(kDelay);
    m_position = edit(kPosition);
    m_level = edit(kLevel);
    m_width = edit(kWidth);
    m_base1 = edit(kBase1);
    m_base2 = edit(kBase2);
    m_sampling = list(kSampling);
    m_channel = list(kChannel);
    m_display = list(kDisplay);
    m_scale1 = list(kScale1);
    m_scale2 = list(kScale2);
    m_probe1 = list(kProbe1);
    m_probe2 = list(kProbe2);
    m_edge = list(kEdge);
    m_video = list(kVideo);
    m_condition = list(kCondition);
    // The index in m_radios is the stored trigger type: 0 edge, 1 video, 2 pulse. UpdateData,
    // OnCheck and SendSettings rely on this order.
    m_radios[0] = static_cast<QRadioButton*>(m_controls[kEdgeRadio]);
    m_radios[1] = static_cast<QRadioButton*>(m_controls[kVideoRadio]);
    m_radios[2] = static_cast<QRadioButton*>(m_controls[kPulseRadio]);
    m_edge->addItems({QStringLiteral("Falling"), QStringLiteral("Rising")});

    // clicked comes from user action and not from setChecked, so loading the boxes in UpdateData
    // does not run OnCheck.
    for (int box : kAllBoxes)
        connect(static_cast<QCheckBox*>(m_controls[box]), &QCheckBox::clicked, this, [this, box] { OnCheck(box); });
    for (int id : {kEdgeRadio, kVideoRadio, kPulseRadio})
        connect(static_cast<QRadioButton*>(m_controls[id]), &QRadioButton::clicked, this, [this, id] { OnRadio(id); });
    // activated likewise fires for a user's choice only; the setCurrentIndex calls in SetConnected
    // do not trigger it, which is why SetConnected sets the level's state itself.
    connect(m_channel, &QComboBox::activated, this, [this] { OnSelchangeTriggerChannel(); });

    // FillLists has to come before SetConnected, because setCurrentIndex can select nothing in an
    // empty list.
    UpdateData(false);
    InitControls();
    FillLists();
    SetConnected(S().m_bConnected);
}

void CBKPrecisionPage::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_controls[id]->setEnabled(on);
}

// Sets the input modes of the number fields and a first enabled state. In the constructor
// SetConnected follows and sets the states again for the actual connection.
void CBKPrecisionPage::InitControls()
{
    m_delay->SetMode(1);
    m_position->SetMode(2);
    RefuseDecimalMarks(m_delay, kMsgRangeStackingDelay, "0");
    RefuseDecimalMarks(m_position, kMsgRange0To100, "50");
    m_level->SetMode(3);
    m_width->SetMode(4);
    m_base1->SetMode(6);
    m_base2->SetMode(6);
    const BKPrecisionSettings& b = B();
    Enable({kSampling, kHz}, b.m_bUseSampling);
    Enable({kDelay, kPs}, b.m_bUseStackingDelay);
    Enable({kPosition, kPercent}, b.m_bUseTriggerPosition);
    Enable({kChannel, kLevel, kVolt}, b.m_bUseTriggerChannel);
    Enable({kEdgeRadio, kEdge, kVideoRadio, kVideo, kPulseRadio, kCondition, kWidth, kWidthNs, kGroup, kModelLabel,
            kSamplingBox, kDelayBox, kPositionBox, kChannelBox, kTypeGroup, kActivate},
           false);
    if (b.m_bTriggerActive) {
        Enable({kEdgeRadio, kPulseRadio, kVideoRadio}, true);
        ApplyRadioRule(b.m_nTriggerType);
    }
}

// Settings and scope calls use the item positions, not the texts, so the order here is part of the
// stored format. Scale and probe positions also index kVoltsPerDiv and kProbeFactors in PageScale
// and must stay in step with them.
void CBKPrecisionPage::FillLists()
{
    for (double f : CBKPrecisionDSO::kFrequencies)
        m_sampling->addItem(QString::asprintf("%.0f", f));
    m_channel->addItems({"CH1", "CH2", "EXT", "EXT/5", "AC Line", "Alternating"});
    m_display->addItems({"CH1", "CH2", "CH1|CH2"});
    const QStringList scales = {"2mv", "5mv", "10mv", "20mv", "50mv", "100mv", "200mv", "500mv", "1v", "2v", "5v"};
    m_scale1->addItems(scales);
    m_scale2->addItems(scales);
    const QStringList probes = {"1", "10", "100", "1000"};
    m_probe1->addItems(probes);
    m_probe2->addItems(probes);
    m_video->addItems({"Odd Field", "Even Field", "All Lines", "Line"});
    m_condition->addItems({">", "<", "=", "!="});
}

// Moves only the check box flags and the trigger type, in the direction given by save. Field texts
// and list choices are loaded by SetConnected and stored by Apply and its checks.
void CBKPrecisionPage::UpdateData(bool save)
{
    BKPrecisionSettings& b = B();
    for (int box : kAllBoxes)
        ExchangeChecks(save, {{static_cast<QCheckBox*>(m_controls[box]), Flag(box)}});
    if (!save) {
        CheckRadio({m_radios[0], m_radios[1], m_radios[2]}, b.m_nTriggerType);
        return;
    }
    // No radio checked keeps the record's trigger type.
    const int type = CheckedRadio({m_radios[0], m_radios[1], m_radios[2]});
    if (type >= 0)
        b.m_nTriggerType = type;
}

// Enables the fields of one trigger type and greys those of the other two; the radios themselves
// are left alone. A type outside 0 to 2 changes nothing.
void CBKPrecisionPage::ApplyRadioRule(int type)
{
    if (type < 0 || type > 2)
        return;
    m_edge->setEnabled(type == 0);
    m_video->setEnabled(type == 1);
    Enable({kCondition, kWidth, kWidthNs}, type == 2);
}

void CBKPrecisionPage::EnableLevelBySource(int position) { Enable({kLevel, kVolt}, !NoLevel(position)); }

// Brings the page in line with the connection, and is also the last step of the constructor. When
// connected it enables broadly first and then narrows by trigger type and source, so the order of
// the steps matters.
void CBKPrecisionPage::SetConnected(bool connected)
{
    BKPrecisionSettings& b = B();
    if (!connected) {
        for (const auto& bc : kBoxControls)
            for (int id : bc.controls)
                if (id)
                    m_controls[id]->setEnabled(false);
        for (int id : kTypeControls)
            m_controls[id]->setEnabled(false);
        for (int box : kAllBoxes)
            m_controls[box]->setEnabled(false);
        Enable({kGroup, kModelLabel, kTypeGroup}, false);
        // Disconnecting clears the flags in the shared settings, not just the ticks on screen, so
        // after a reconnect every box starts unticked. The stored values and list positions are
        // kept.
        for (int box : kAllBoxes)
            *Flag(box) = 0;
        UpdateData(false);
        return;
    }
    Enable({kGroup, kModelLabel, kTypeGroup}, true);
    for (int box : kAllBoxes)
        m_controls[box]->setEnabled(true);
    for (const auto& bc : kBoxControls)
        for (int id : bc.controls)
            if (id)
                m_controls[id]->setEnabled(*Flag(bc.box) != 0);
    // Switches all type controls together; ApplyRadioRule below then leaves only the fields of the
    // stored type enabled.
    for (int id : kTypeControls)
        m_controls[id]->setEnabled(b.m_bTriggerActive != 0);
    if (b.m_bTriggerActive)
        ApplyRadioRule(b.m_nTriggerType);
    if (NoLevel(b.m_nTriggerChannel))
        Enable({kLevel, kVolt}, false);
    m_model->setText(QString::fromStdString(S().m_strModel));
    m_sampling->setCurrentIndex(b.m_nSampling);
    m_delay->setText(QString::number(b.m_nStackingDelay));
    m_position->setText(QString::number(b.m_nTriggerPosition));
    // The shortened text is what Apply later reads back, so digits cut here are lost from the
    // setting once its field is stored again: two decimals remain for the voltages, one for the
    // pulse width.
    m_level->setText(Shortened(b.m_dTriggerLevel, 4));
    m_width->setText(Shortened(b.m_dPulseWidth, 5));
    m_base1->setText(Shortened(b.m_dBaseCh1, 4));
    m_base2->setText(Shortened(b.m_dBaseCh2, 4));
    m_channel->setCurrentIndex(b.m_nTriggerChannel);
    m_edge->setCurrentIndex(b.m_nEdge);
    m_video->setCurrentIndex(b.m_nVideo);
    m_condition->setCurrentIndex(b.m_nPulseCondition);
    m_scale1->setCurrentIndex(b.m_nVoltsPerDivCh1);
    m_display->setCurrentIndex(b.m_nDisplay);
    m_scale2->setCurrentIndex(b.m_nVoltsPerDivCh2);
    m_probe1->setCurrentIndex(b.m_nProbeCh1);
    m_probe2->setCurrentIndex(b.m_nProbeCh2);
    // Connecting acts on the scope as well as on the page: this call is made each time
    // SetConnected runs with true, including when the page is opened on a connected scope.
    Scope().SetTriggerModeNormal();
    // The test is needed because EnableLevelBySource can also enable: with the channel box
    // unticked, the level has to stay grey.
    if (b.m_bUseTriggerChannel)
        EnableLevelBySource(b.m_nTriggerChannel);
    UpdateData(false);
}

// Changes enabled states only. The flag in the settings keeps its old value until Apply calls
// UpdateData(true), so the box itself is asked here.
void CBKPrecisionPage::OnCheck(int box)
{
    const bool on = static_cast<QCheckBox*>(m_controls[box])->isChecked();
    if (box == kActivate) {
        for (int id : kTypeControls)
            m_controls[id]->setEnabled(on);
        // The loop above enabled the fields of all three types; the checked radio now narrows them
        // to its own.
        if (on)
            for (int i = 0; i < 3; ++i)
                if (m_radios[i]->isChecked())
                    ApplyRadioRule(i);
        return;
    }
    for (const auto& bc : kBoxControls)
        if (bc.box == box)
            for (int id : bc.controls)
                if (id)
                    m_controls[id]->setEnabled(on);
    if (box == kChannelBox && NoLevel(B().m_nTriggerChannel))
        Enable({kLevel, kVolt}, false);
}

void CBKPrecisionPage::OnRadio(int radio)
{
    ApplyRadioRule(radio == kEdgeRadio ? 0 : radio == kVideoRadio ? 1 : 2);
}

void CBKPrecisionPage::OnSelchangeTriggerChannel() { EnableLevelBySource(m_channel->currentIndex()); }

// Always returns false, so that a failed check can show its message, reset the field and leave in
// a single return statement.
bool CBKPrecisionPage::Refuse(QLineEdit* edit, const std::string& message, const QString& reset)
{
    S().ShowText(message, kBKPrecisionCaption);
    PutBack(edit, reset);
    return false;
}

// Accepts a base voltage within eight divisions either side of zero, then stores and sends it at
// once. A refused value is stored as 0.0 and nothing is sent.
bool CBKPrecisionPage::CheckBaseVoltage(int channel)
{
    BKPrecisionSettings& b = B();
    CNumEditEx* edit = channel == 1 ? m_base1 : m_base2;
    double& stored = channel == 1 ? b.m_dBaseCh1 : b.m_dBaseCh2;
    double scale = 0;
    // The scope's own scale is preferred. Apply has already sent any ticked probe and scale, so
    // the answer is asked for after those changes; PageScale steps in when the call fails.
    if (!Scope().GetChannelScale(channel, &scale)) {
        scale = PageScale(channel);
    }
    // The scale is in millivolts per division and the limits in volts: 500 gives -4 to 4.
    const double low = -8 * scale / 1000, high = 8 * scale / 1000;
    if (!FieldInRange(edit, low, high)) {
        stored = 0.0;
        return Refuse(edit, RangeMessage(low, high, true), QStringLiteral("0.00"));
    }
    stored = FieldValue(edit);
    Scope().SetChannelOffset(stored, channel);
    return true;
}

// Sends the trigger source first, then checks the level against limits that depend on that source,
// sends it and reads it back. A refused level leaves the new source already sent.
bool CBKPrecisionPage::CheckTriggerLevel()
{
    BKPrecisionSettings& b = B();
    CBKPrecisionDSO& scope = Scope();
    const int p = m_channel->currentIndex();
    scope.SetTriggerSource(p);
    // These sources take no level from the user, so there is nothing to check; the field just
    // shows what the scope reports, or keeps its text if the call fails.
    if (NoLevel(p)) {
        int mv = 0;
        if (scope.GetTriggerLevel(&mv, p)) {
            m_level->setText(QString::asprintf("%.2f", mv / 1000.0));
            b.m_dTriggerLevel = FieldValue(m_level);
        }
        return true;
    }
    // With 4 and 5 handled above, this mainly catches -1, an empty selection, which has no limits
    // to check against.
    if (p < 0 || p > 3)
        return true;
    double low = 0, high = 0;
    if (p <= 1) {
        const int channel = p + 1;
        double scale = 0;
        int offset = 0;
        if (!scope.GetChannelScale(channel, &scale)) {
            scale = PageScale(channel);
        }
        if (!scope.GetChannelOffset(channel, &offset))  // no answer: the page's base voltage
            offset = Millivolts(channel == 1 ? b.m_dBaseCh1 : b.m_dBaseCh2);
        // The window is eight divisions each way, shifted against the channel's offset. With a
        // scale of 500 mV and an offset of 1000 mV it runs from -5 to 3 V.
        low = (-offset - 8 * scale) / 1000;
        high = (8 * scale - offset) / 1000;
        if (!FieldInRange(m_level, low, high)) {
            // The reset text is one division in volts, so 500 mV gives "0.50". The field is read
            // back after Refuse so that the setting matches what is displayed.
            const QString division = QString::asprintf("%.2f", scale / 1000);
            Refuse(m_level, RangeMessage(low, high, true), division);
            b.m_dTriggerLevel = FieldValue(m_level);
            return false;
        }
    } else {
        // Position 2 is EXT with 1.6 V either way; position 3 is EXT/5 with five times that, 8 V.
        low = p == 2 ? -1.6 : -8.0;
        high = -low;
        if (!FieldInRange(m_level, low, high)) {
            b.m_dTriggerLevel = 1.0;
            return Refuse(m_level, RangeMessage(low, high, false), QStringLiteral("1.00"));
        }
    }
    const double level = FieldValue(m_level);
    scope.SetTriggerLevel(level, p);
    int mv = 0;
    // The scope may settle on a different level than the one sent. If 1.23 was typed and it
    // answers 1200 mV, the field becomes "1.20", and the line below stores that value.
    if (scope.GetTriggerLevel(&mv, p) && mv != Millivolts(level))
        m_level->setText(QString::asprintf("%.2f", mv / 1000.0));
    b.m_dTriggerLevel = FieldValue(m_level);
    return true;
}

// Returns false at the first refused field. Values stored and commands sent before that point stay
// in effect, so a refusal does not undo them. Without a connection it returns true and leaves the
// settings untouched.
bool CBKPrecisionPage::Apply()
{
    CDsoSettings& s = S();
    if (!s.m_bConnected)
        return true;
    // Must come first, since the tests below read the flags from the settings and not from the
    // boxes.
    UpdateData(true);
    s.m_nBrand = kBKPrecision;
    BKPrecisionSettings& b = B();
    if (b.m_bUseSampling)
        b.m_nSampling = m_sampling->currentIndex();
    // atoi stops at the first character that is not a digit, so "12.7" gives 12, and an empty text
    // gives 0.
    const auto whole = [](const QLineEdit* edit) { return std::atoi(edit->text().toLatin1().constData()); };
    if (b.m_bUseStackingDelay) {
        if (!FieldInRange(m_delay, -1000000.0, 1000000.0)) {
            b.m_nStackingDelay = 0;
            return Refuse(m_delay, s.LoadMessage(kMsgRangeStackingDelay), QStringLiteral("0"));
        }
        b.m_nStackingDelay = whole(m_delay);
    }
    if (b.m_bUseTriggerPosition) {
        const int v = whole(m_position);
        // The empty test is separate because atoi would turn an empty field into 0, which lies
        // inside the range.
        if (m_position->text().isEmpty() || v < 0 || v > 100) {
            b.m_nTriggerPosition = 50;
            return Refuse(m_position, s.LoadMessage(kMsgRange0To100), QStringLiteral("50"));
        }
        b.m_nTriggerPosition = v;
    }
    // The list choices are stored whether or not their boxes are ticked. PageScale needs scale and
    // probe as a fallback, and SetChannelScale takes the probe position even when the probe box is
    // off, so this must precede the checks and sends below.
    b.m_nTriggerChannel = m_channel->currentIndex();
    b.m_nEdge = m_edge->currentIndex();
    b.m_nVideo = m_video->currentIndex();
    b.m_nPulseCondition = m_condition->currentIndex();
    b.m_nDisplay = m_display->currentIndex();
    b.m_nVoltsPerDivCh1 = m_scale1->currentIndex();
    b.m_nVoltsPerDivCh2 = m_scale2->currentIndex();
    b.m_nProbeCh1 = m_probe1->currentIndex();
    b.m_nProbeCh2 = m_probe2->currentIndex();
    CBKPrecisionDSO& scope = Scope();
    // Probes and scales go out before the base and level checks, because those ask the scope for
    // its scale and compute their limits from it.
    if (b.m_bUseProbeCh1)
        scope.SetProbe(b.m_nProbeCh1, 1);
    if (b.m_bUseProbeCh2)
        scope.SetProbe(b.m_nProbeCh2, 2);
    if (b.m_bUseScaleCh1)
        scope.SetChannelScale(b.m_nVoltsPerDivCh1, 1, b.m_nProbeCh1);
    if (b.m_bUseScaleCh2)
        scope.SetChannelScale(b.m_nVoltsPerDivCh2, 2, b.m_nProbeCh2);
    // Base voltages come before the trigger level, whose window for CH1 and CH2 is shifted by the
    // channel's offset.
    if (b.m_bUseBaseCh1 && !CheckBaseVoltage(1))
        return false;
    if (b.m_bUseBaseCh2 && !CheckBaseVoltage(2))
        return false;
    if (b.m_bUseTriggerChannel && !CheckTriggerLevel())
        return false;
    if (b.m_bTriggerActive) {
        // The field is in nanoseconds, so the limits are 20 ns and 10 s.
        if (!FieldInRange(m_width, 20.0, 10000000000.0)) {
            b.m_dPulseWidth = 24000.0;
            return Refuse(m_width, s.LoadMessage(kMsgRange20To1e10), QStringLiteral("24000.0"));
        }
        b.m_dPulseWidth = FieldValue(m_width);
    }
    SendSettings();
    return true;
}

// Sends what Apply has not sent during its checks. It reads only the settings, not the controls,
// so Apply has to store everything first. The stacking delay is kept in the settings and not sent
// from here.
void CBKPrecisionPage::SendSettings()
{
    if (!S().m_bConnected)
        return;
    const BKPrecisionSettings& b = B();
    CBKPrecisionDSO& scope = Scope();
    if (b.m_bUseSampling)
        scope.SetTimePerDiv(b.m_nSampling);
    if (b.m_bUseTriggerPosition)
        scope.SetTimebasePosition(b.m_nTriggerPosition);
    if (b.m_bUseDisplay)
        scope.SetChannelDisplay(b.m_nDisplay);
    // With the trigger inactive, neither the type nor its details are sent, and the scope's
    // trigger type is left as it is.
    if (!b.m_bTriggerActive)
        return;
    scope.SetTriggerType(b.m_nTriggerType);
    // Only the details of the selected type follow; choices stored for the other two types stay in
    // the settings.
    switch (b.m_nTriggerType) {
    case 0: scope.SetEdgeSlope(b.m_nEdge); break;
    case 1: scope.SetVideoSync(b.m_nVideo); break;
    case 2:
        scope.SetPulseMode(b.m_nPulseCondition);
        scope.SetPulseWidth(b.m_dPulseWidth);
        break;
    default: break;
    }
}

} // namespace dso
