// Channel lists, the slot-52 setup dialog and the data-format page with rows.
#include "busui/setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "busmodule/bus_module.h"
#include "busui/setup_kit.h"
#include "platform/profile.h"

namespace busui {

// ---------------------------------------------------------------- channel lists

void FillChannelList(QComboBox* list, const CBPOParamters* record)
{
    // The list is emptied before the record is tested, so a null record leaves an empty list and
    // not the old channels.
    list->clear();
    if (!record)
        return;
    // Null channels are skipped, so a row number need not equal the channel index: if the second
    // of three is null, row 1 holds the third. The channel number therefore travels as item data,
    // which FindChannel and SelectedChannel read.
    for (int i = 0; i < record->GetChannelCount(); ++i)
        if (const CBPOSubItem* c = record->GetChannel(i))
            list->addItem(QString::fromStdString(c->m_strName), QVariant::fromValue<qlonglong>(c->m_nChannel));
}

void FillChannelList(QComboBox* list, const CBPOParamters* record, int64_t selected)
{
    // Slots connected to the list would otherwise see the clearing and the automatic first
    // selection as if the user had changed the channel.
    list->blockSignals(true);
    FillChannelList(list, record);
    // FindChannel gives -1 for a number that is not listed, and max turns that into row 0. An
    // empty list gets -1, no selection.
    list->setCurrentIndex(list->count() ? std::max(FindChannel(list, selected), 0) : -1);
    list->blockSignals(false);
}

int FindChannel(const QComboBox* list, int64_t channel)
{
    // The number is wrapped as qlonglong, the type FillChannelList stored, so the two variants
    // compare equal. The result is -1 when no row matches.
    return list->findData(QVariant::fromValue<qlonglong>(channel));
}

// With nothing selected the caller gets its own value back, so an empty list does not wipe a
// stored channel number.
int64_t SelectedChannel(const QComboBox* list, int64_t keep)
{
    const int i = list->currentIndex();
    return i < 0 ? keep : list->itemData(i).toLongLong();
}

// ---------------------------------------------------------------- profile switch

bool WarningSilenced(const std::string& appName, const std::string& key)
{
    const plat::CProfile profile(plat::kProfileRoot, appName);
    // Just the value 1 silences the warning; other numbers leave it on.
    return profile.GetInt("WARNING", key, 0) == 1;
}

// ---------------------------------------------------------------- setup dialog

CWizardDialog::CWizardDialog(QWidget* parent) : QDialog(parent) {}

QPushButton* CWizardDialog::Button(int id) const
{
    // Buttons are found by the id that AddButton wrote into the object name. An unknown id gives
    // nullptr.
    return findChild<QPushButton*>(QString::number(id));
}

QPushButton* CWizardDialog::AddButton(int id, const QString& text, int x, int y, std::function<void()> press)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    b->setGeometry(x, y, 90, 26);
    // The callback runs unchecked, so press must hold a function: calling an empty one throws on
    // the click.
    connect(b, &QPushButton::clicked, this, [press = std::move(press)] { press(); });
    return b;
}

// Mode 0 is a wizard step with Back and Next in place of OK. Other modes show OK and set the row
// at height y. The buttons for ok, back and next must exist before the call, while cancel and
// defaults may be missing because MoveButtonRow skips null widgets.
void CWizardDialog::ApplyMode(int mode, int ok, int cancel, int defaults, int back, int next, int y)
{
    const bool step = mode == 0;
    Button(back)->setVisible(step);
    Button(next)->setVisible(step);
    Button(ok)->setVisible(!step);
    if (!step)
        MoveButtonRow(Button(ok), Button(cancel), Button(defaults), y);
}

void CWizardDialog::Finish(int code)
{
    // The code is recorded first because done emits finished, and a slot there may already read
    // m_result.
    m_result = code;
    done(code);
}

void CWizardDialog::reject()
{
    Finish(kResultCancel);
}

void CWizardDialog::ShowCaptionHelp()
{
    m_captionHelp = true;
    // Changing a window flag hides a window that is on screen, so this belongs before the dialog
    // is shown.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

bool CWizardDialog::event(QEvent* e)
{
    // The caption's question mark counts only after ShowCaptionHelp and with a help callback set;
    // otherwise QDialog handles the event. F1 in keyPressEvent needs just the callback.
    if (m_captionHelp && m_help && (e->type() == QEvent::WhatsThis || e->type() == QEvent::EnterWhatsThisMode)) {
        m_help();
        return true;
    }
    return QDialog::event(e);
}

void CWizardDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && m_help) {
        m_help();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- data format rows

CDataFormatRowsPage::CDataFormatRowsPage(const QString& caption, int activateId, std::function<bool()> active,
                                         std::function<void(bool)> storeActive, std::vector<KindFormatRow> rows)
    : CSetupPage(caption), m_active(std::move(active)), m_storeActive(std::move(storeActive)), m_rows(std::move(rows))
{
    auto* g = new QGridLayout(this);
    m_activate = new QCheckBox(QStringLiteral("Activate"), this);
    m_activate->setObjectName(QString::number(activateId));
    g->addWidget(m_activate, 0, 0);
    const char* names[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    int r = 1;
    for (const KindFormatRow& row : m_rows) {
        auto* label = new QLabel(row.label, this);
        label->setObjectName(QString::number(row.labelId));
        g->addWidget(label, r, 0);
        // The radio buttons share one parent and would exclude each other across rows. A group per
        // row limits that to the row, and its button ids 0 to 3 are the base numbers.
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            auto* b = new QRadioButton(QString::fromLatin1(names[i]), this);
            b->setObjectName(QString::number(row.radioIds[i]));
            group->addButton(b, i);
            g->addWidget(b, r, 1 + i);
        }
        // Labels and groups are added in row order, so index i means the same row in m_rows,
        // m_labels and m_groups.
        m_labels.push_back(label);
        m_groups.push_back(group);
        ++r;
    }
    g->setRowStretch(r, 1);
    connect(m_activate, &QCheckBox::clicked, this, [this] { Enable(); });
}

void CDataFormatRowsPage::Enable()
{
    m_activate->setEnabled(!m_locked);
    // The lock outranks the check box without unchecking it, so unlocking brings back the earlier
    // state.
    const bool on = !m_locked && m_activate->isChecked();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_labels[i]->setEnabled(on);
        for (QAbstractButton* b : m_groups[i]->buttons())
            b->setEnabled(on);
    }
}

void CDataFormatRowsPage::OnInitPage()
{
    m_activate->setChecked(m_active());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int base = m_rows[i].base();
        // A base outside 0 to 3 is shown as Hexadecimal: both -1 and 4 select button 2. OnApply
        // then stores that 2.
        m_groups[i]->button(base >= 0 && base < 4 ? base : 2)->setChecked(true);
    }
    Enable();
}

bool CDataFormatRowsPage::OnApply()
{
    m_storeActive(m_activate->isChecked());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].store(m_groups[i]->checkedId() >= 0 ? m_groups[i]->checkedId() : 2);
    return true;
}

void CDataFormatRowsPage::OnDefaults()
{
    m_activate->setChecked(false);
    for (QButtonGroup* group : m_groups)
        group->button(2)->setChecked(true);
    Enable();
}

void CDataFormatRowsPage::SetLocked(bool locked)
{
    m_locked = locked;
    // Locking moves each row to Hexadecimal. Unlocking enables the rows again but does not bring
    // back the bases chosen before.
    if (locked)
        for (QButtonGroup* group : m_groups)
            group->button(2)->setChecked(true);
    Enable();
}

} // namespace busui
