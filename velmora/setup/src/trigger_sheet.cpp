/*
 * Runs a tabbed sheet with three pages: port levels and trigger count, trigger placement by pages
 * or by delay, and the range that stops repeated triggering. The first two pages read the document
 * in OnInitDialog and need SetDocument before it, while the third copies its values in SetDocument
 * itself. Handlers keep the user's choices in page members and do not write to the document;
 * ApplyTriggerPageMode on the sheet is the one place here that does, and only for the mode. Where
 * a box has an edit, its modified flag decides whether a getter trusts the edit or the member, so
 * handlers must keep flag and member in step.
 */
#include "trigger_sheet.h"

#include "filter_edit.h"
#include "help_open.h"
#include "input_strings.h"
#include "setup_strings.h"
#include "time_text.h"
#include "toolbar_strings.h"
#include "trigger_logic.h"
#include "voltage_edit.h"

#include "device_identity.h"
#include "doc_host.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace velmora {

namespace {

constexpr int kIndexModeSamples = 2;
constexpr int kOptionDelayMode = 0;       // 0: the model has no delay mode
// An option value of 0 makes page two show the clock range in its label.
constexpr int kOptionDelayLabel = 6;
// Stacking modes: memory stacking locks the page controls of page two, and channel stacking
// changes the port labels of page one.
constexpr int kMemoryStack = 1;
constexpr int kChannelStack = 2;
constexpr int kDelayBase = 16777215;

QString Text(unsigned id) { return QString::fromStdString(plat::LoadString(id)); }

template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QString Number(int n) { return QString::number(n); }

// Null without a document host or before its options are loaded, so callers test the result or
// pass the null on to the list and limit functions.
const CModelOptions* Options()
{
    const IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().IsLoaded() ? &host->GetModelOptions() : nullptr;
}

// A negative index mode counts as mode 1.
int DisplayMode()
{
    const int mode = CVelmoraDoc::ReadIndexMode();
    return mode < 0 ? 1 : mode;
}

void Warn(unsigned id)
{
    plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

// English has a topic of its own and every other language shares the second one. The Trigger
// Properties dialog uses this function too.
std::string TriggerHelpTopic()
{
    return plat::StringTable::Instance().GetLanguage() == plat::langEnglish ? "::/User Interface/Menu/Menu/Trigger.htm"
                                                                           : "::/Reference/Dialog/TriggerPropertiesD.htm";
}

// ---- CPropertyPageOne ----

CPropertyPageOne::CPropertyPageOne() : plat::CPropertyPage((RegisterSetupStrings(), Text(kIdsTriggerContentCaption)))
{
    // The base class needs its caption before this body runs, so the comma expression above
    // registers the strings first. 1.5 V is the same value that later replaces an incomplete or
    // emptied voltage.
    m_dVoltage.fill(1.5);
}

// Null is refused and leaves an earlier document in place.
bool CPropertyPageOne::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Takes the edit's number only while its modified flag is set; otherwise the member holds the last
// count loaded, chosen or reset. This also works before the controls are built.
int CPropertyPageOne::GetTriggerCount()
{
    if (m_countBox && m_countBox->Edit()->IsModified())
        m_nCount = m_countBox->Edit()->GetValue();
    return m_nCount;
}

// Builds the controls, fills them from the document and connects the handlers last. The locks come
// after the presets because they only switch boxes off.
void CPropertyPageOne::OnInitDialog()
{
    RegisterInputStrings();
    auto* layout = new QVBoxLayout(this);
    auto* levels = new QGroupBox(QStringLiteral("Trigger Level"), this);
    auto* grid = new QGridLayout(levels);
    const int boxIds[] = {kIdPortABox, kIdPortBBox, kIdPortCBox, kIdPortDBox};
    const int editIds[] = {kIdPortAEdit, kIdPortBEdit, kIdPortCEdit, kIdPortDEdit};
    const auto labels = PortLabels(1);
    for (int p = 0; p < 4; ++p) {
        const auto i = static_cast<size_t>(p);
        m_labels[i] = Named(new QLabel(QString::fromStdString(labels[i]), levels), kIdPortLabelA + p);
        m_boxes[i] = Named(new QComboBox(levels), boxIds[p]);
        m_edits[i] = Named(new CVoltageEdit(levels), editIds[p]);
        grid->addWidget(m_labels[i], p, 0);
        grid->addWidget(m_boxes[i], p, 1);
        grid->addWidget(m_edits[i], p, 2);
        grid->addWidget(new QLabel(QStringLiteral("(V)"), levels), p, 3);
    }
    layout->addWidget(levels);
    auto* countGroup = new QGroupBox(QStringLiteral("Trigger Count"), this);
    auto* countLayout = new QVBoxLayout(countGroup);
    m_countBox = Named(new CTriggerCountCombo(countGroup), kIdTriggerCountBox);
    countLayout->addWidget(m_countBox);
    countLayout->addWidget(new QLabel(QStringLiteral("(Min:1, Max:65535)"), countGroup));
    layout->addWidget(countGroup);

    m_filling = true;
    const CParamClass& param = m_doc->GetParam();
    // levels
    for (int p = 0; p < 4; ++p) {
        const auto i = static_cast<size_t>(p);
        for (int k = 0; k < kLevelPresets; ++k)
            m_boxes[i]->addItem(QString::fromStdString(PresetText(k)));
        // An unknown level type is treated as preset 0, which keeps the box index valid; the
        // stored voltage is kept all the same.
        int preset = param.GetPortLevelType(p);
        if (preset < 0 || preset >= kLevelPresets)
            preset = 0;
        m_nPreset[i] = preset;
        m_edits[i]->setEnabled(preset == kUserDefinedPreset);
        m_boxes[i]->setCurrentIndex(preset);
        m_dVoltage[i] = param.GetPortVoltage(p);
    }
    // model limits on the boxes (a port edit enabled above stays enabled)
    const auto enabled = PresetBoxesEnabled(CurrentIdentity().GetModelFamily(), param.GetCompression() != 0,
                                            param.GetCompressionType());
    for (size_t i = 0; i < 4; ++i)
        if (!enabled[i])
            m_boxes[i]->setEnabled(false);
    FillEdits();
    // count
    for (int n : kTriggerCountList)
        m_countBox->addItem(Number(n));
    m_nCount = param.GetTriggerCount();
    // With the flag set, GetTriggerCount reads the count from the edit from here on.
    m_countBox->Edit()->SetValue(m_nCount);
    m_countBox->Edit()->SetModified(true);
    // A count that is not in the list gives a negative index and is shown as plain text instead.
    const int index = TriggerCountIndex(m_nCount);
    m_countBox->setCurrentIndex(index);
    if (index < 0)
        m_countBox->SetWindowText(Number(m_nCount));
    // port labels by channel stacking
    const CStackedUnits& stack = param.GetStackedUnits();
    // The unit count affects the labels only in channel stacking; every other case is labelled as
    // a single unit.
    const int units = stack.m_bEnabled && stack.m_nMode == kChannelStack ? stack.m_nUnitCount : 1;
    const auto stacked = PortLabels(units);
    for (size_t i = 0; i < 4; ++i)
        m_labels[i]->setText(QString::fromStdString(stacked[i]));
    LockModulePorts();
    m_filling = false;

    // Unlike activated, these two signals also fire on changes made by code, so the handlers must
    // stay quiet while m_filling is set.
    for (int p = 0; p < 4; ++p) {
        connect(m_boxes[static_cast<size_t>(p)], &QComboBox::currentIndexChanged, this, [this, p] {
            if (!m_filling)
                OnPresetChanged(p);
        });
        connect(m_edits[static_cast<size_t>(p)], &QLineEdit::textChanged, this, [this, p] {
            if (!m_filling)
                OnThresholdChanged(p);
        });
    }
    connect(m_countBox, &QComboBox::activated, this, &CPropertyPageOne::OnCountChosen);
}

// Finds the ports of the trigger module's output and input rows, or -1 for a row that is missing
// or has no channel. Channels repeat every 32 and a port has eight of them: channel 45 gives 45 %
// 32 = 13, then 13 / 8 = 1, which is port B.
std::array<int, 2> CPropertyPageOne::ModulePorts() const
{
    std::array<int, 2> ports = {-1, -1};
    const CParamClass& param = m_doc->GetParam();
    const int ids[] = {param.GetTcOutItemId(), param.GetTcInItemId()};
    for (size_t k = 0; k < 2; ++k)
        if (const CViewItem* row = m_doc->FindViewItemById(ids[k]); row && row->GetChannel() >= 0)
            ports[k] = (row->GetChannel() % 32) / 8;
    return ports;
}

// Switches the preset boxes off and never on, so it can be repeated after other code has changed
// them.
void CPropertyPageOne::LockModulePorts()
{
    if (!m_doc->GetParam().IsTriggerModuleActive())
        return;
    for (int port : ModulePorts())
        if (port >= 0)
            m_boxes[static_cast<size_t>(port)]->setEnabled(false);
}

// Must run before ReadEdits, which would otherwise turn a half-typed voltage into a number. Only
// user-defined ports are looked at, since the others show preset values. Callers set m_filling
// first, because setText raises textChanged.
void CPropertyPageOne::RepairUserTexts()
{
    for (size_t i = 0; i < 4; ++i) {
        if (m_boxes[i]->currentIndex() != kUserDefinedPreset)
            continue;
        if (IsPartialVoltageText(m_edits[i]->text().toStdString())) {
            m_edits[i]->setText(QStringLiteral("1.5"));
            m_dVoltage[i] = 1.5;
        }
    }
}

void CPropertyPageOne::ReadEdits()
{
    for (size_t i = 0; i < 4; ++i)
        m_dVoltage[i] = plat::AtofC(m_edits[i]->text().toLatin1().constData());
}

// Restores the former flag instead of clearing it, because its callers are in the middle of a fill
// of their own and still rely on it afterwards.
void CPropertyPageOne::FillEdits()
{
    const bool was = m_filling;
    m_filling = true;
    for (size_t i = 0; i < 4; ++i) {
        char buf[40];
        plat::SnprintfC(buf, sizeof buf, "%.15g", m_dVoltage[i]);
        m_edits[i]->setText(QString::fromLatin1(buf));
    }
    m_filling = was;
}

// Changes the members and the edit's state but not its text, so a FillEdits call has to follow. A
// user-defined level starts at 0.
void CPropertyPageOne::ApplyPreset(int port, int preset)
{
    const auto i = static_cast<size_t>(port);
    m_nPreset[i] = preset;
    m_dVoltage[i] = preset == kUserDefinedPreset ? 0.0 : PresetVoltage(preset);
    m_edits[i]->setEnabled(preset == kUserDefinedPreset);
}

// The order matters: repair incomplete texts, read all edits, change the one port, then rewrite
// all. Without the read, voltages typed for the other ports would be lost.
void CPropertyPageOne::OnPresetChanged(int port)
{
    if (port < 0 || port > 3)
        return;
    m_filling = true;
    RepairUserTexts();
    ReadEdits();
    const int preset = m_boxes[static_cast<size_t>(port)]->currentIndex();
    if (preset >= 0)
        ApplyPreset(port, preset);
    FillEdits();
    m_filling = false;
}

// Reacts only when the text has been emptied; other incomplete texts wait for RepairUserTexts, so
// that typing is not interrupted.
void CPropertyPageOne::OnThresholdChanged(int port)
{
    if (port < 0 || port > 3)
        return;
    CVoltageEdit* edit = m_edits[static_cast<size_t>(port)];
    if (!edit->text().isEmpty())
        return;
    Warn(kIdsVoltageRange);
    // The flag keeps the replacement text from calling this handler again, and the selection lets
    // the next key overwrite it.
    m_filling = true;
    edit->setText(QStringLiteral("1.5"));
    edit->selectAll();
    m_dVoltage[static_cast<size_t>(port)] = 1.5;
    m_filling = false;
}

// Leaves the final voltages in m_dVoltage and stores nothing in the document.
void CPropertyPageOne::OnOK()
{
    m_filling = true;
    RepairUserTexts();
    ReadEdits();
    m_filling = false;
}

// Keeps the member and the edit equal, so GetTriggerCount gives the same count from either.
void CPropertyPageOne::OnCountChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(kTriggerCountList.size()))
        return;
    m_nCount = kTriggerCountList[static_cast<size_t>(index)];
    m_countBox->Edit()->SetValue(m_nCount);
    m_countBox->Edit()->SetModified(true);
}

// Does nothing on a page whose controls have not been built yet.
void CPropertyPageOne::OnDefault()
{
    if (!m_countBox)
        return;
    m_countBox->setCurrentIndex(0);
    // With the flag cleared, GetTriggerCount returns the member, which is set to 1 next, and
    // ignores the edit's text.
    m_countBox->Edit()->SetModified(false);
    m_nCount = 1;
    const bool module = m_doc->GetParam().IsTriggerModuleActive();
    const auto locked = ModulePorts();
    m_filling = true;
    RepairUserTexts();
    ReadEdits();
    // Ports used by an active trigger module keep their preset and voltage. An entry of -1 matches
    // no port.
    for (int p = 0; p < 4; ++p) {
        if (module && (p == locked[0] || p == locked[1]))
            continue;
        m_boxes[static_cast<size_t>(p)]->setCurrentIndex(0);
        ApplyPreset(p, 0);
    }
    FillEdits();
    m_filling = false;
    if (module)
        LockModulePorts();
}

// ---- CPropertyPageTwo ----

CPropertyPageTwo::CPropertyPageTwo() : plat::CPropertyPage((RegisterSetupStrings(), Text(kIdsTriggerDelayCaption))) {}

bool CPropertyPageTwo::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

double CPropertyPageTwo::Period() const { return m_doc->ComputeSamplePeriod(); }

double CPropertyPageTwo::RecordLength() const { return static_cast<double>(m_doc->GetRecordLength()); }

// A typed percentage wins; otherwise it is worked out again from m_nTriggerPos, which is why
// choosing an entry updates that position and clears the flag.
int CPropertyPageTwo::GetTriggerPercent() const
{
    if (m_positionBox && m_positionBox->Edit()->IsModified())
        return m_positionBox->Edit()->GetValue();
    return PositionToPercent(m_nTriggerPos, m_doc ? m_doc->GetParam().GetRecordDepth() : 0);
}

// OnPageChosen puts its number into both the edit and m_nPages, so either source gives the chosen
// value.
int CPropertyPageTwo::GetTriggerPage() const
{
    if (m_pageBox && m_pageBox->Edit()->IsModified())
        return m_pageBox->Edit()->GetValue();
    return m_nPages;
}

// The steps depend on each other: the page limit comes before the page list built from it, and the
// stacking locks come after everything that may enable a control.
void CPropertyPageTwo::OnInitDialog()
{
    RegisterToolbarStrings();
    auto* layout = new QVBoxLayout(this);
    auto* pageGroup = new QGroupBox(QStringLiteral("Trigger Page"), this);
    auto* pageLayout = new QGridLayout(pageGroup);
    m_pageRadio = Named(new QRadioButton(QStringLiteral("Trigger Page"), pageGroup), kIdPageRadio);
    m_pageBox = Named(new CPageCountCombo(pageGroup), kIdPageBox);
    m_pageLimitLabel = Named(new QLabel(pageGroup), kIdPageLimitLabel);
    pageLayout->addWidget(m_pageRadio, 0, 0);
    pageLayout->addWidget(m_pageBox, 0, 1);
    pageLayout->addWidget(m_pageLimitLabel, 0, 2);
    layout->addWidget(pageGroup);
    auto* posGroup = new QGroupBox(QStringLiteral("Trigger Position"), this);
    auto* posLayout = new QVBoxLayout(posGroup);
    m_positionBox = Named(new CTriggerPosCombo(posGroup), kIdPositionBox);
    m_readout = Named(new QLabel(posGroup), kIdReadoutLabel);
    posLayout->addWidget(m_positionBox);
    posLayout->addWidget(m_readout);
    layout->addWidget(posGroup);
    m_delayRadio = Named(new QRadioButton(QStringLiteral("Delay Time and Clock"), this), kIdDelayRadio);
    layout->addWidget(m_delayRadio);
    auto* timeGroup = new QGroupBox(QStringLiteral("Trigger Delay Time"), this);
    auto* timeLayout = new QHBoxLayout(timeGroup);
    m_timeEdit = Named(new CTimeValueEdit(timeGroup), kIdDelayTimeEdit);
    m_delayTimeLabel = Named(new QLabel(timeGroup), kIdDelayTimeLabel);
    timeLayout->addWidget(m_timeEdit);
    timeLayout->addWidget(m_delayTimeLabel);
    layout->addWidget(timeGroup);
    auto* clockGroup = new QGroupBox(QStringLiteral("Trigger Delay Clock"), this);
    auto* clockLayout = new QHBoxLayout(clockGroup);
    m_clockEdit = Named(new CDigitsEdit(clockGroup), kIdDelayClockEdit);
    m_delayClockLabel = Named(new QLabel(QStringLiteral("[Min:1 ,  Max:16777215]"), clockGroup), kIdDelayClockLabel);
    clockLayout->addWidget(m_clockEdit);
    clockLayout->addWidget(m_delayClockLabel);
    layout->addWidget(clockGroup);
    layout->addWidget(new QLabel(
        QStringLiteral("Note: When more than one trigger pages are selected, the trigger bar disappears from the view."),
        this));
    // The two radios have different parents, and Qt makes only siblings exclusive on its own; the
    // group is what lets one switch the other off.
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_pageRadio);
    radios->addButton(m_delayRadio);

    CParamClass& param = m_doc->GetParam();
    const CModelOptions* options = Options();
    const int family = CurrentIdentity().GetModelFamily();
    m_nDisplayMode = DisplayMode();
    // mode
    m_nMode = param.IsTriggerPageMode() ? 1 : 0;
    (m_nMode ? m_pageRadio : m_delayRadio)->setChecked(true);
    SetModeControls(m_nMode != 0);
    // position
    m_positions = TriggerPositionList(options);
    // The box entries follow m_positions one for one, so a chosen index can be looked up there
    // later.
    for (int p : m_positions)
        m_positionBox->addItem(Number(p) + QStringLiteral("%"));
    m_nTriggerPos = param.GetTriggerBarPos();
    m_positionBox->setCurrentIndex(-1);
    m_positionBox->SetWindowText(Number(param.GetTriggerPercent()) + QStringLiteral("%"));
    // page limit
    m_nPageLimit = TriggerPageLimit(param.GetRamSizeIndex(), family);
    m_pageLimitLabel->setText(QStringLiteral("(Min:1, Max:") + Number(ShownPageLimit(m_nPageLimit, options)) +
                              QStringLiteral(")"));
    // pages
    m_pageList = TriggerPageList(m_nPageLimit, options);
    for (int n : m_pageList)
        m_pageBox->addItem(Number(n));
    m_nPages = param.GetTriggerPage();
    m_pageBox->SetDocument(m_doc);
    m_pageBox->Edit()->SetValue(m_nPages);
    // Stays -1 for a page count that is not in the list, which is then shown as text.
    int pageIndex = -1;
    for (size_t i = 0; i < m_pageList.size(); ++i)
        if (m_pageList[i] == m_nPages)
            pageIndex = static_cast<int>(i);
    m_pageBox->setCurrentIndex(pageIndex);
    if (pageIndex < 0)
        m_pageBox->SetWindowText(Number(m_nPages));
    // delay: the labels offer what OK accepts
    m_nDelay = param.GetTriggerDelay();
    m_timeEdit->setText(QString::fromStdString(PeriodsText(m_nDelay, Period())));
    m_clockEdit->setText(Number(m_nDelay));
    // The largest delay depends on the samples after the trigger, the RAM size and the model
    // options. Both labels use it, one in clocks and one as a time, where the minimum is one
    // sample period.
    const int post = PostTriggerSamples(param.GetTriggerPercent(), static_cast<int>(m_doc->GetMemoryDepth()));
    const int maxDelay = DelayLimit(DelayTop(param.GetRamSizeIndex()), post, options);
    m_delayTimeLabel->setText(QString::fromStdString("(Min:" + PeriodsText(1, Period()) + " , Max:" +
                                                     PeriodsText(maxDelay, Period()) + ")"));
    const int ramCount = param.GetRamSizeCount();
    const bool largeModel = ramCount == 6 || ramCount == 9 || ramCount == 10;
    // Families 4, 5 and 7 show the clock range in any case. Other models show it when their option
    // is 0 or their RAM size count is 6, 9 or 10, and the rest get an empty label.
    if (family == 4 || family == 5 || family == 7)
        m_delayClockLabel->setText(QStringLiteral("(Min:1 , Max:") + Number(maxDelay) + QStringLiteral(")"));
    else if ((options && options->GetOption(kOptionDelayLabel) == 0) || largeModel)
        m_delayClockLabel->setText(QStringLiteral("(Min:1,Max:") + Number(maxDelay) + QStringLiteral(")"));
    else
        m_delayClockLabel->setText(QString());
    // read-out
    m_nPercent = param.GetTriggerPercent();
    // The first read-out follows the stored mode: by pages from the trigger bar, or by delay from
    // the stored clocks and percentage.
    if (m_nMode)
        ShowByPages(param.GetTriggerPage());
    else {
        const TriggerSpan s = SpanByDelay(RecordLength(), param.GetTriggerDelay(), m_nPercent);
        ShowSpan(s.start, s.end);
    }
    // Without model options the radio stays enabled. Compression type 1 rules out the delay even
    // on a model that has the mode.
    if (options) {
        const bool compressed1 = param.GetCompression() && param.GetCompressionType() == 1;
        m_delayRadio->setEnabled(options->GetOption(kOptionDelayMode) != 0 && !compressed1);
    }
    // Has to follow the block above, which could switch the delay radio back on under stacking.
    ApplyStackLocks();

    // The textEdited signal comes only from typing, so the clock and time handlers can set each
    // other's text without calling each other in a loop.
    connect(m_pageRadio, &QRadioButton::clicked, this, &CPropertyPageTwo::OnPageRadio);
    connect(m_delayRadio, &QRadioButton::clicked, this, &CPropertyPageTwo::OnDelayRadio);
    connect(m_positionBox, &QComboBox::activated, this, &CPropertyPageTwo::OnPositionChosen);
    connect(m_positionBox->Edit(), &QLineEdit::textEdited, this, &CPropertyPageTwo::OnPositionTyped);
    connect(m_pageBox, &QComboBox::activated, this, &CPropertyPageTwo::OnPageChosen);
    connect(m_pageBox->Edit(), &QLineEdit::textEdited, this, &CPropertyPageTwo::OnPageTyped);
    connect(m_clockEdit, &QLineEdit::textEdited, this, &CPropertyPageTwo::OnClocksTyped);
    connect(m_timeEdit, &QLineEdit::textEdited, this, &CPropertyPageTwo::OnTimeTyped);
}

// The position box is left out because it applies in both modes.
void CPropertyPageTwo::SetModeControls(bool pageMode)
{
    m_pageBox->setEnabled(pageMode);
    m_timeEdit->setEnabled(!pageMode);
    m_clockEdit->setEnabled(!pageMode);
}

// Any stacking rules out the delay mode, and memory stacking also fixes the page count. It only
// disables, so it must run after SetModeControls, which may enable the page box.
void CPropertyPageTwo::ApplyStackLocks()
{
    const CStackedUnits& stack = m_doc->GetParam().GetStackedUnits();
    if (!stack.m_bEnabled)
        return;
    m_delayRadio->setEnabled(false);
    if (stack.m_nMode == kMemoryStack) {
        m_pageRadio->setEnabled(false);
        m_pageBox->setEnabled(false);
    }
}

void CPropertyPageTwo::ShowSpan(double start, double end)
{
    m_readout->setText(QString::fromStdString(SpanText({start, end}, m_nDisplayMode, Period())));
}

// Measures from the document's current trigger bar, whereas ShowByPosition uses the percentage
// held on this page.
void CPropertyPageTwo::ShowByPages(int pages)
{
    const TriggerSpan s = SpanByPages(RecordLength(), m_doc->GetBarPos(0), pages);
    ShowSpan(s.start, s.end);
}

// Reads the radio to choose the formula: percentage and pages in page mode, delay and percentage
// otherwise.
void CPropertyPageTwo::ShowByPosition()
{
    const TriggerSpan s = m_pageRadio->isChecked() ? SpanByPosition(RecordLength(), m_nPercent, m_nPages)
                                                   : SpanByDelay(RecordLength(), m_nDelay, m_nPercent);
    ShowSpan(s.start, s.end);
}

void CPropertyPageTwo::OnPageRadio()
{
    const bool on = m_pageRadio->isChecked();
    m_nMode = on ? 1 : 0;
    SetModeControls(on);
    const TriggerSpan s = SpanByPosition(RecordLength(), m_nPercent, m_nPages);
    ShowSpan(s.start, s.end);
}

// The mode is the inverse of this radio, since 1 stands for pages and 0 for delay.
void CPropertyPageTwo::OnDelayRadio()
{
    const bool on = m_delayRadio->isChecked();
    m_nMode = on ? 0 : 1;
    SetModeControls(!on);
    ShowByPosition();
}

void CPropertyPageTwo::OnPositionChosen(int index)
{
    if (index < 0)
        return;
    const int percent = PositionOfIndex(m_positions, index);
    // The position must be updated along with the percentage, because GetTriggerPercent works from
    // it once the flag is cleared.
    m_nTriggerPos = PercentToPosition(m_doc->GetParam().GetRecordDepth(), percent);
    m_nPercent = percent;
    m_positionBox->Edit()->SetModified(false);  // a chosen entry replaces what was typed
    ShowByPosition();
}

void CPropertyPageTwo::OnPositionTyped()
{
    const QString text = m_positionBox->Edit()->text();
    int percent = LeadingNumber(text.toStdString());
    const int sign = text.indexOf(QLatin1Char('%'));
    // Refuses an empty text, a text that does not begin with a digit, and a percent sign anywhere
    // but at the end, as in "5%0". The warning is followed by a rewritten text, so the edit is
    // never left in the refused form.
    const bool refused = text.isEmpty() || !IsAsciiDigit(text[0]) || (sign >= 0 && sign != text.size() - 1);
    if (refused) {
        Warn(kIdsPercentRange);
        m_positionBox->Edit()->setText(Number(percent) + QStringLiteral("%"));
    }
    // A number above 100 becomes 50, so typing 120 shows 50.
    if (percent > 100)
        percent = 50;
    m_nPercent = percent;
    m_positionBox->Edit()->SetValue(percent);
    // m_nTriggerPos keeps its old value here, so GetTriggerPercent has to take the number from the
    // edit, and the flag makes it do so.
    m_positionBox->Edit()->SetModified(true);
    ShowByPosition();
}

void CPropertyPageTwo::OnPageChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pageList.size()))
        return;
    m_nPages = m_pageList[static_cast<size_t>(index)];
    m_pageBox->Edit()->SetValue(m_nPages);
    m_pageBox->Edit()->SetModified(true);
    // In delay mode the read-out does not depend on pages, so it is left alone.
    if (m_pageRadio->isChecked())
        ShowByPages(m_nPages);
}

void CPropertyPageTwo::OnPageTyped()
{
    m_nPages = LeadingNumber(m_pageBox->Edit()->text().toStdString());
    // With a limit of 128, a typed 129 counts as one page in the read-out.
    if (m_nPages > m_nPageLimit)
        m_nPages = 1;
    if (m_pageRadio->isChecked())
        ShowByPages(m_nPages);
}

void CPropertyPageTwo::OnClocksTyped()
{
    const QString text = m_clockEdit->text();
    // An empty edit means a delay of 0; the time text and the read-out stay as they were until a
    // digit is typed.
    if (text.isEmpty()) {
        m_nDelay = 0;
        return;
    }
    m_nDelay = LeadingNumber(text.toStdString());
    m_timeEdit->setText(QString::fromStdString(PeriodsText(m_nDelay, Period())));
    const TriggerSpan s = SpanWhileEditing(RecordLength(), m_nDelay, m_nPercent);
    ShowSpan(s.start, s.end);
}

// Text that is not yet a time sets the delay to 0 and leaves the clock edit unchanged, so a
// half-typed entry raises no message.
void CPropertyPageTwo::OnTimeTyped()
{
    const std::string text = m_timeEdit->text().toStdString();
    double seconds = 0;
    if (text.empty() || !CTimeText::TextToTime(text, seconds)) {
        m_nDelay = 0;
        return;
    }
    const double period = Period();
    // A sample period of 0 gives 0 clocks instead of a division by zero. With a 10 ns period, 250
    // ns should be 25 clocks, and a quotient of 24.9999999 still becomes 25 below.
    const double clocks = period > 0 ? seconds / period : 0.0;
    // the product of a decimal time and a rate lands a hair below a whole number
    m_nDelay = static_cast<int>(std::trunc(clocks + 1e-6));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%0.f", clocks);
    m_clockEdit->setText(QString::fromLatin1(buf));
    // The read-out gets the unrounded clocks, so it follows the typed time exactly.
    const TriggerSpan s = SpanWhileEditing(RecordLength(), clocks, m_nPercent);
    ShowSpan(s.start, s.end);
}

void CPropertyPageTwo::OnDefault()
{
    if (!m_positionBox)
        return;
    int fifty = -1;
    for (size_t i = 0; i < m_positions.size(); ++i)
        if (m_positions[i] == 50)
            fifty = static_cast<int>(i);
    // The index is -1 if the list has no 50, but the position below is set to 50 percent all the
    // same.
    m_positionBox->setCurrentIndex(fifty);
    m_positionBox->Edit()->SetModified(false);
    m_nTriggerPos = PercentToPosition(m_doc->GetParam().GetRecordDepth(), 50);
    m_pageBox->setCurrentIndex(m_pageList.empty() ? -1 : 0);
    m_pageBox->SetWindowText(QStringLiteral("1"));
    m_pageBox->Edit()->SetValue(1);
    // Both flags are cleared so that the getters return the defaults held in the members.
    m_pageBox->Edit()->SetModified(false);
    m_nPages = 1;
    m_pageRadio->setChecked(true);
    SetModeControls(true);
    m_nMode = 1;
    m_nDelay = 1;
    m_timeEdit->setText(QString::fromStdString(PeriodsText(1, Period())));
    m_clockEdit->setText(QStringLiteral("1"));
    ShowByPages(1);
    // SetModeControls has just enabled the page box, so a stacked setup must be locked again.
    ApplyStackLocks();
}

// ---- CPropertyPageThree ----

CPropertyPageThree::CPropertyPageThree() : plat::CPropertyPage((RegisterSetupStrings(), Text(kIdsTriggerRangeCaption))) {}

// The values are copied here and edited as copies, so later changes in the document do not show on
// the page.
bool CPropertyPageThree::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    const CParamClass& p = doc->GetParam();
    m_bActive = p.m_bRepetitiveStop != 0;
    m_nKind = p.m_nStopByCount;
    m_nTimeUnit = p.m_nStopTimeUnit;
    m_nTime = p.m_nStopTime;
    m_nCount = p.m_nStopCount;
    return true;
}

void CPropertyPageThree::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_check = Named(new QCheckBox(QStringLiteral("Activate Trigger Range"), this), kIdRangeActive);
    layout->addWidget(m_check);
    auto* group = new QGroupBox(QStringLiteral("Range Setting"), this);
    auto* row = new QHBoxLayout(group);
    m_kindBox = Named(new QComboBox(group), kIdRangeKindBox);
    m_edit = Named(new CRangeValueEdit(group), kIdRangeValueEdit);
    m_unitBox = Named(new QComboBox(group), kIdRangeUnitBox);
    m_timesLabel = Named(new QLabel(group), kIdRangeTimesLabel);
    row->addWidget(m_kindBox);
    row->addWidget(m_edit);
    row->addWidget(m_unitBox);
    row->addWidget(m_timesLabel);
    layout->addWidget(group);
    layout->addStretch();
    m_edit->SetOwner(this);
    // Refresh touches every control, so it can run only after the last one has been created.
    Refresh();
    // The clicked and activated signals are not raised by code, so Refresh can set the controls
    // without starting these handlers.
    connect(m_check, &QCheckBox::clicked, this, &CPropertyPageThree::OnActiveClicked);
    connect(m_kindBox, &QComboBox::activated, this, &CPropertyPageThree::OnKindChosen);
    connect(m_unitBox, &QComboBox::activated, this, &CPropertyPageThree::OnUnitChosen);
}

// Redraws the whole page from its members and does nothing before the controls exist, which lets
// OnDefault run on a page that was never opened.
void CPropertyPageThree::Refresh()
{
    if (!m_check)
        return;
    m_check->setChecked(m_bActive);
    m_kindBox->clear();
    m_kindBox->addItem(Text(kIdsRangeTimeSample));
    m_kindBox->addItem(Text(kIdsRangeFrequencySample));
    m_kindBox->setCurrentIndex(m_nKind);
    m_kindBox->setEnabled(m_bActive);
    // One edit serves two numbers: kind 0 shows the time with its unit box, and any other kind
    // shows the count with the label in that place.
    m_edit->setText(Number(m_nKind != 0 ? m_nCount : m_nTime));
    m_edit->setEnabled(m_bActive);
    m_unitBox->clear();
    // Relies on four consecutive string ids, in the order of the stored unit index.
    for (unsigned k = 0; k < 4; ++k)
        m_unitBox->addItem(Text(kIdsRangeSecond + k));
    m_unitBox->setCurrentIndex(m_nTimeUnit);
    m_unitBox->setEnabled(m_bActive);
    m_timesLabel->setText(Text(kIdsRangeTimes));
    m_timesLabel->setEnabled(m_bActive);
    m_timesLabel->setVisible(m_nKind != 0);
    m_unitBox->setVisible(m_nKind == 0);
}

// Flips the member instead of reading the box; the two agree because Refresh sets the box from the
// member each time.
void CPropertyPageThree::OnActiveClicked()
{
    m_bActive = !m_bActive;
    Refresh();
}

// Time and count have separate members, so switching the kind does not overwrite the other number.
void CPropertyPageThree::OnKindChosen(int index)
{
    if (index < 0)
        return;
    m_nKind = index;
    Refresh();
}

void CPropertyPageThree::OnUnitChosen(int index)
{
    // Choosing the same unit again keeps the time, while a new unit starts over at 1.
    if (index < 0 || index == m_nTimeUnit)
        return;
    m_nTimeUnit = index;
    m_edit->setText(QStringLiteral("1"));
    m_edit->selectAll();
    m_nTime = 1;
}

// Time and count are both reset, whichever kind was showing, so a later switch also finds a
// default.
void CPropertyPageThree::OnDefault()
{
    m_bActive = false;
    m_nKind = 0;
    m_nTimeUnit = 1;
    m_nTime = 1;
    m_nCount = 10;
    Refresh();
}

// ---- CTriggerPropertySheet ----

CTriggerPropertySheet::CTriggerPropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : plat::CPropertySheet(caption, parent, 0)
{
    RegisterSetupStrings();
    AddPage(&m_pageOne);
    AddPage(&m_pageTwo);
    AddPage(&m_pageThree);
    SetActivePage(firstPage);
    SetButtonTexts(Text(kIdsSheetOk), Text(kIdsSheetCancel), Text(kIdsSheetHelp), Text(kIdsSheetDefault));
    Button(plat::kSheetApplyId)->setEnabled(true);
}

CTriggerPropertySheet::~CTriggerPropertySheet()
{
    // the pages are members: take them out of the tabs before they go
    for (plat::CPropertyPage* page : {static_cast<plat::CPropertyPage*>(&m_pageOne),
                                      static_cast<plat::CPropertyPage*>(&m_pageTwo),
                                      static_cast<plat::CPropertyPage*>(&m_pageThree)})
        page->setParent(nullptr);
}

// Keeps the document for the sheet's own use; the pages get theirs through their own SetDocument.
bool CTriggerPropertySheet::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Stores only the choice between pages and delay, and does nothing without a document.
void CTriggerPropertySheet::ApplyTriggerPageMode()
{
    if (m_doc)
        m_doc->GetParam().SetTriggerPageMode(m_pageTwo.GetMode() != 0);
}

void CTriggerPropertySheet::OnHelp() { OpenHelpTopic("Velmora.chm", TriggerHelpTopic()); }

}  // namespace velmora
