/*
 * Loads the document's trigger position, count, page and port levels into widgets in the
 * constructor, and writes them back in OnOK once the count passes its range check. Voltages exist
 * both as text in the edits and as numbers in m_dVoltage; ReadEdits and FillEdits carry them
 * across, so a handler reads before it changes one port and fills afterwards. Count and page share
 * one scheme: a list entry, or a typed number behind the last entry. The constructor uses the
 * document at once, so it must not be null and must outlive the dialog.
 */
#include "trigger_properties_dlg.h"

#include "platform/number_typing.h"
#include "input_strings.h"
#include "toolbar_combos.h"
#include "toolbar_strings.h"
#include "trigger_edits.h"
#include "trigger_logic.h"
#include "trigger_sheet.h"
#include "voltage_edit.h"

#include "help_open.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace velmora {

namespace {

// Both lists offer these eight values in this order, so a list index is also an index here;
// kUserDefinedIndex (8) is the entry just after them and must follow the array's length.
constexpr int kListValues[] = {1, 2, 3, 4, 5, 10, 15, 20};
// The position in this list is the preset number that is stored as the port's level type and
// passed to PresetVoltage, so the order must not change on its own.
constexpr const char* kPresetTexts[] = {"TTL", "CMOS(5v)", "CMOS(3.3)", "ECL", "User Defined"};

// Stores the control number as the object name, so that a widget can be found by it, and returns
// the widget so that creation and assignment fit in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// The format must take an int, an int and a double in that order, because kilo is cast to int
// before it is passed.
QString Format(const char* format, double kilo, int percent, double bits)
{
    char buf[96];
    plat::SnprintfC(buf, sizeof buf, format, static_cast<int>(kilo), percent, bits);
    return QString::fromLatin1(buf);
}

}  // namespace

CTriggerPropertiesDlg::CTriggerPropertiesDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    RegisterInputStrings();
    RegisterToolbarStrings();
    setWindowTitle(QStringLiteral("Trigger Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* posGroup = new QGroupBox(QStringLiteral("Trigger Position"), this);
    auto* posLayout = new QGridLayout(posGroup);
    m_positionRadio = Named(new QRadioButton(posGroup), kIdTpPositionRadio);
    m_positionBox = Named(new CTriggerPosCombo(posGroup), kIdTpPositionBox);
    m_positionLabel = Named(new QLabel(posGroup), kIdTpPositionLabel);
    m_splitRadio = Named(new QRadioButton(posGroup), kIdTpSplitRadio);
    m_splitBox = Named(new QComboBox(posGroup), kIdTpSplitBox);
    auto* from = Named(new QLineEdit(posGroup), 1015);
    auto* to = Named(new QLineEdit(posGroup), 1016);
    plat::FollowNumberRule(from, plat::NumberKind::Whole);  // sample positions
    plat::FollowNumberRule(to, plat::NumberKind::Whole);
    auto* range = new QLabel(QStringLiteral("from 0 to RAM size-1"), posGroup);
    posLayout->addWidget(m_positionRadio, 0, 0);
    posLayout->addWidget(m_positionBox, 0, 1);
    posLayout->addWidget(m_positionLabel, 1, 0, 1, 3);
    posLayout->addWidget(m_splitRadio, 2, 0);
    posLayout->addWidget(m_splitBox, 2, 1);
    posLayout->addWidget(from, 3, 0);
    posLayout->addWidget(to, 3, 1);
    posLayout->addWidget(range, 3, 2);
    // These controls exist but stay hidden and disabled. OnRestoreDefaults still sets the split
    // radio and box, so those two pointers must remain valid.
    for (QWidget* w : std::initializer_list<QWidget*>{m_splitRadio, m_splitBox, from, to, range}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    for (const char* t : {"0 bits", "512 bits", "1024 bits", "1536 bits", "2047 bits"})
        m_splitBox->addItem(QString::fromLatin1(t));
    layout->addWidget(posGroup);

    auto* countGroup = new QGroupBox(QStringLiteral("Trigger Count"), this);
    auto* countLayout = new QHBoxLayout(countGroup);
    m_countBox = Named(new QComboBox(countGroup), kIdTpCountBox);
    m_countEdit = Named(new CCountEdit(countGroup), kIdTpCountEdit);
    countLayout->addWidget(m_countBox);
    countLayout->addWidget(m_countEdit);
    countLayout->addWidget(new QLabel(QStringLiteral("(Min:1, Max:65535)"), countGroup));
    layout->addWidget(countGroup);

    auto* pageGroup = new QGroupBox(QStringLiteral("Trigger Page"), this);
    auto* pageLayout = new QGridLayout(pageGroup);
    m_pageBox = Named(new QComboBox(pageGroup), kIdTpPageBox);
    m_pageEdit = Named(new CTriggerPageEdit(pageGroup), kIdTpPageEdit);
    m_pageLabel = Named(new QLabel(pageGroup), kIdTpPageLabel);
    pageLayout->addWidget(m_pageBox, 0, 0);
    pageLayout->addWidget(m_pageEdit, 0, 1);
    pageLayout->addWidget(m_pageLabel, 0, 2);
    auto* hint = new QLabel(
        QStringLiteral("HINT:WHEN TRIGGERED PAGES MORE THAN ONE THE TRIGGER BAR WILL BE DISAPPEARED IN THE VIEW."),
        pageGroup);
    hint->setWordWrap(true);
    pageLayout->addWidget(hint, 1, 0, 1, 3);
    layout->addWidget(pageGroup);

    auto* levelGroup = new QGroupBox(QStringLiteral("Trigger Level"), this);
    auto* levelLayout = new QGridLayout(levelGroup);
    // The box ids are not consecutive and need a table, while the edit ids count up from
    // kIdTpPortAEdit.
    const int boxIds[] = {kIdTpPortABox, kIdTpPortBBox, kIdTpPortCBox, kIdTpPortDBox};
    const char* names[] = {"Port A", "Port B", "Port C", "Port D"};
    for (int p = 0; p < 4; ++p) {
        const auto i = static_cast<size_t>(p);
        m_presetBoxes[i] = Named(new QComboBox(levelGroup), boxIds[p]);
        m_voltageEdits[i] = Named(new CVoltageEdit(levelGroup), kIdTpPortAEdit + p);
        levelLayout->addWidget(new QLabel(QString::fromLatin1(names[p]), levelGroup), p, 0);
        levelLayout->addWidget(m_presetBoxes[i], p, 1);
        levelLayout->addWidget(m_voltageEdits[i], p, 2);
        levelLayout->addWidget(new QLabel(QStringLiteral("(V)"), levelGroup), p, 3);
    }
    layout->addWidget(levelGroup);

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(QStringLiteral("Ok"), this), 1);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto* defaults = Named(new QPushButton(QStringLiteral("Restore Defaults"), this), kIdTpRestoreDefaults);
    auto* help = Named(new QPushButton(QStringLiteral("Help"), this), kIdTpHelp);
    // Dialog buttons are auto-default in Qt, which would let a focused button take over the Enter
    // key; with that off, Enter stays with Ok.
    for (QPushButton* b : {ok, cancel, defaults, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ok->setDefault(true);
    layout->addLayout(buttons);

    // initialisation
    const CParamClass& param = m_doc->GetParam();
    for (QComboBox* box : {m_countBox, m_pageBox}) {
        for (int v : kListValues)
            box->addItem(QString::number(v));
        box->addItem(QStringLiteral("User Defined"));
    }
    // Starts from the user-defined entry and moves to a list entry only on a match: 10 selects
    // index 5 and locks the edit, while 7 stays at index 8 and leaves it open for typing.
    auto fill = [this](QComboBox* box, QLineEdit* edit, int value) {
        int index = kUserDefinedIndex;
        for (int i = 0; i < kUserDefinedIndex; ++i)
            if (kListValues[i] == value)
                index = i;
        box->setCurrentIndex(index);
        edit->setText(QString::number(value));
        edit->setEnabled(index == kUserDefinedIndex);
    };
    fill(m_countBox, m_countEdit, param.GetTriggerCount());
    m_countEdit->SetValue(param.GetTriggerCount());
    fill(m_pageBox, m_pageEdit, param.GetTriggerPage());
    m_pageEdit->SetValue(param.GetTriggerPage());
    m_pageEdit->SetDocument(m_doc);
    const int channels = m_doc->GetChannelCount();
    for (int p = 0; p < 4; ++p) {
        const auto i = static_cast<size_t>(p);
        for (const char* t : kPresetTexts)
            m_presetBoxes[i]->addItem(QString::fromLatin1(t));
        // A stored level type outside the presets falls back to preset 0, but the voltage below is
        // still the stored one.
        int preset = param.GetPortLevelType(p);
        if (preset < 0 || preset >= kLevelPresets)
            preset = 0;
        m_nPreset[i] = preset;
        m_presetBoxes[i]->setCurrentIndex(preset);
        m_voltageEdits[i]->setEnabled(preset == kUserDefinedPreset);
        // Each port spans eight channels, so 16 channels enable boxes A and B, and port C needs
        // more than 16.
        m_presetBoxes[i]->setEnabled(channels > 8 * p);
        m_dVoltage[i] = param.GetPortVoltage(p);
    }
    FillEdits();
    for (int p = 0; p <= 100; p += 10)
        m_positionBox->addItem(QString::number(p) + QStringLiteral("%"));
    const int samples = static_cast<int>(m_doc->GetMemoryDepth());
    m_nTriggerPos = param.GetTriggerBarPos();
    // The stored position is one less than its sample count, hence the + 1, and the 64-bit product
    // keeps deep memories from overflowing. With 2048 samples, position 613 gives 614 * 100 / 2048
    // = 29, which the step below raises to the 30 that OnOK started from; 0, 50 and 100 are left
    // as they are.
    int percent = samples > 0 ? static_cast<int>((static_cast<int64_t>(m_nTriggerPos) + 1) * 100 / samples) : 0;
    if (percent != 0 && percent != 50 && percent != 100)
        percent += 1;
    m_positionBox->setCurrentIndex(-1);
    m_positionBox->SetWindowText(QString::number(percent) + QStringLiteral("%"));
    // Integer division drops a partial K, so 2048 samples give 2 and fewer than 1024 give 0.
    const double kilo = samples / 1024;
    m_positionLabel->setText(Format("T Pos: %d K * %d%% = %0.2f K Bits", kilo, percent, kilo * percent / 100.0));
    // A depth of 2048 gives 16777215 / 2048 + 1 = 8192 pages.
    m_pageLabel->setText(QStringLiteral("(Min:1, Max:") +
                         QString::number(16777215 / RamDepthOfIndex(param.GetRamSizeIndex()) + 1) +
                         QStringLiteral(")"));
    m_positionRadio->setChecked(true);
    ok->setFocus();

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CTriggerPropertiesDlg::OnRestoreDefaults);
    connect(help, &QPushButton::clicked, this, &CTriggerPropertiesDlg::OnHelp);
    // The activated signal comes only from a user's choice, so selections made by code do not
    // reach these handlers.
    connect(m_positionBox, &QComboBox::activated, this, &CTriggerPropertiesDlg::OnPositionChosen);
    connect(m_countBox, &QComboBox::activated, this, [this] { OnListChosen(m_countBox, m_countEdit); });
    connect(m_pageBox, &QComboBox::activated, this, [this] { OnListChosen(m_pageBox, m_pageEdit); });
    for (int p = 0; p < 4; ++p)
        connect(m_presetBoxes[static_cast<size_t>(p)], &QComboBox::activated, this, [this, p] { OnPresetChanged(p); });
}

// Fifteen significant digits show a value such as 1.65 as it was typed, without the tail of its
// binary form.
void CTriggerPropertiesDlg::FillEdits()
{
    for (size_t i = 0; i < 4; ++i) {
        char buf[40];
        plat::SnprintfC(buf, sizeof buf, "%.15g", m_dVoltage[i]);
        m_voltageEdits[i]->setText(QString::fromLatin1(buf));
    }
}

// Takes in all four edits, the disabled ones included, which hold the preset voltages put there by
// FillEdits.
void CTriggerPropertiesDlg::ReadEdits()
{
    for (size_t i = 0; i < 4; ++i)
        m_dVoltage[i] = plat::AtofC(m_voltageEdits[i]->text().toLatin1().constData());
}

// Updates the label only; OnOK works out the position itself from the box's text. Index 3 with
// 2048 samples shows 2 K * 30% = 0.6 K.
void CTriggerPropertiesDlg::OnPositionChosen(int index)
{
    if (index < 0)
        return;
    const double kilo = static_cast<int>(m_doc->GetMemoryDepth()) / 1024;
    const int percent = index * 10;
    m_positionLabel->setText(Format("T Pos: %d K * %d%% = %0.1f K Bits", kilo, percent, kilo * percent / 100.0));
}

// Reads every edit first, because FillEdits rewrites all four and would otherwise drop a voltage
// typed for another port. A user-defined level starts again at 0.
void CTriggerPropertiesDlg::OnPresetChanged(int port)
{
    const auto i = static_cast<size_t>(port & 3);
    ReadEdits();
    const int preset = m_presetBoxes[i]->currentIndex();
    if (preset < 0)
        return;
    m_nPreset[i] = preset;
    m_dVoltage[i] = preset == kUserDefinedPreset ? 0.0 : PresetVoltage(preset);
    m_voltageEdits[i]->setEnabled(preset == kUserDefinedPreset);
    FillEdits();
}

// The text may stay out of step with a chosen list entry, since ListValue looks at it only for the
// user-defined one.
void CTriggerPropertiesDlg::OnListChosen(QComboBox* box, QLineEdit* edit)
{
    edit->setEnabled(box->currentIndex() == kUserDefinedIndex);
}

// With no selection the value is 1. Typed text without a leading number gives 0, which OnOK
// refuses for the count.
int CTriggerPropertiesDlg::ListValue(QComboBox* box, QLineEdit* edit) const
{
    const int index = box->currentIndex();
    if (index == kUserDefinedIndex)
        return std::atoi(edit->text().toLatin1().constData());
    return index >= 0 && index < kUserDefinedIndex ? kListValues[index] : 1;
}

// The count is checked before anything is stored, so a refusal leaves the document untouched and
// puts the focus on the edit.
bool CTriggerPropertiesDlg::OnOK()
{
    const int count = ListValue(m_countBox, m_countEdit);
    if (count < 1 || count > 65535) {
        plat::MessageBox(plat::LoadString(kIdsCountRange), plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        m_countEdit->setFocus();
        m_countEdit->selectAll();
        return false;
    }
    // atoi stops at the percent sign, so "30%" gives 30, and an empty text gives 0.
    int p = std::atoi(m_positionBox->currentText().toLatin1().constData());
    if (p < 0) {
        p = 0;
        m_positionBox->SetWindowText(QStringLiteral("0"));
    }
    CParamClass& param = m_doc->GetParam();
    // For 2048 samples and 30%, 20.48 * 30 is cut to 614 and stored as 613. A result of 0 stays 0
    // instead of becoming -1.
    const auto x = static_cast<int64_t>(std::trunc(param.GetRamSizeSamples() / 100.0 * p));
    m_nTriggerPos = x != 0 ? static_cast<int>(x - 1) : 0;
    param.SetTriggerBarPos(m_nTriggerPos);
    param.SetTriggerPosIndex(m_positionBox->currentIndex());
    // Typing in the voltage edits is not tracked, so the numbers must be fetched before they are
    // stored.
    ReadEdits();
    for (int port = 0; port < 4; ++port)
        m_doc->SetPortThreshold(port, m_dVoltage[static_cast<size_t>(port)], m_nPreset[static_cast<size_t>(port)]);
    param.SetTriggerCount(count);
    param.SetTriggerPage(ListValue(m_pageBox, m_pageEdit));
    m_doc->SetSettingsChanged(true);
    done(QDialog::Accepted);
    return true;
}

// Resets the controls and the working copies only; the document keeps its values until OnOK.
void CTriggerPropertiesDlg::OnRestoreDefaults()
{
    for (auto [box, edit] : {std::pair<QComboBox*, QLineEdit*>{m_countBox, m_countEdit}, {m_pageBox, m_pageEdit}}) {
        box->setCurrentIndex(0);
        edit->setText(QStringLiteral("1"));
        edit->setEnabled(false);
    }
    // Selecting by code does not run OnPresetChanged, so the preset, the voltage and the edit's
    // state are set here by hand.
    for (size_t i = 0; i < 4; ++i) {
        m_presetBoxes[i]->setCurrentIndex(0);
        m_nPreset[i] = 0;
        m_dVoltage[i] = PresetVoltage(0);
        m_voltageEdits[i]->setEnabled(false);
    }
    FillEdits();
    // The entries go up in tens, so index 5 is 50%.
    m_positionBox->setCurrentIndex(5);
    m_splitBox->setCurrentIndex(2);
    m_positionRadio->setChecked(true);
    m_splitRadio->setChecked(false);
}

void CTriggerPropertiesDlg::OnHelp() { OpenHelpTopic("Velmora.chm", TriggerHelpTopic()); }

}  // namespace velmora
