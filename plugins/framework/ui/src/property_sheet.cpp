// The plug-ins' property sheet.
#include "busui/property_sheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace busui {

// Builds a tabbed settings dialog and one ready-made page that edits an activation flag and a
// number base. The sheet loads a page when its tab is first activated, then passes OK and Default
// on to pages and Help to a callback. A page holds edits in its widgets until OnApply hands them
// to its binding. OK asks just the initialised pages, so the settings of an unopened tab stay as
// they were. Tab indexes double as indexes into the page list, which works because AddPage extends
// both in the same order.
CSetupPage::CSetupPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {}

// Loads the page once. Later calls return at once, so going back to a tab does not overwrite edits
// that are still waiting for OK.
void CSetupPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    OnInitPage();
    m_initialised = true;
}

CSetupSheet::CSetupSheet(const QString& caption, QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_helpButton = new QPushButton(QStringLiteral("Help"), this);
    m_default = new QPushButton(QStringLiteral("Default"), this);
    for (QPushButton* b : {m_ok, m_cancel, m_default, m_helpButton}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and one that gains
        // focus would take over the Enter key from OK.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    m_ok->setDefault(true);
    m_default->setEnabled(true);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &CSetupSheet::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    connect(m_helpButton, &QPushButton::clicked, this, &CSetupSheet::OnHelp);
    connect(m_default, &QPushButton::clicked, this, &CSetupSheet::OnDefault);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CSetupSheet::Activated);
}

void CSetupSheet::AddPage(CSetupPage* page)
{
    m_pages.push_back(page);
    // The first tab added becomes current and emits currentChanged. With signals blocked that does
    // not reach Activated, so the page is not loaded while the sheet is still being put together;
    // showEvent does it instead.
    m_tabs->blockSignals(true);
    m_tabs->addTab(page, page->Caption());
    m_tabs->blockSignals(false);
}

void CSetupSheet::SetButtonTexts(const QString& ok, const QString& cancel, const QString& help, const QString& defaults)
{
    m_ok->setText(ok);
    m_cancel->setText(cancel);
    m_helpButton->setText(help);
    m_default->setText(defaults);
}

void CSetupSheet::SetActivePage(int index)
{
    // A change of tab runs Activated through currentChanged, even before the sheet is shown.
    // Choosing the tab that is already current emits nothing.
    m_tabs->setCurrentIndex(index);
}

int CSetupSheet::ActiveIndex() const
{
    return m_tabs->currentIndex();
}

QPushButton* CSetupSheet::Button(int id) const
{
    switch (id) {
    case kIdOk: return m_ok;
    case kIdCancel: return m_cancel;
    case kIdHelp: return m_helpButton;
    case kIdDefault: return m_default;
    default: return nullptr;
    }
}

void CSetupSheet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Showing the sheet changes no tab, so the current page has to be activated by hand. The page
    // still loads once, but m_activation is called again on each show.
    Activated(m_tabs->currentIndex());
}

void CSetupSheet::FitPage(int index)
{
    // The call comes late, from a timer, so the sheet may have been hidden since it was queued.
    if (!isVisible() || index < 0 || index >= PageCount())
        return;
    QWidget* page = m_pages[static_cast<size_t>(index)];
    // The page's own layout is brought up to date before the sheet's, so that minimumSizeHint
    // below counts controls that have just appeared.
    if (QLayout* own = page->layout())
        own->activate();
    page->updateGeometry();
    m_tabs->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    // The sheet grows but does not shrink here: at 400 by 300 with a need of 350 by 360 it becomes
    // 400 by 360.
    const QSize need = minimumSizeHint();
    if (width() < need.width() || height() < need.height())
        resize(size().expandedTo(need));
}

void CSetupSheet::Activated(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    // The page is loaded before m_activation runs, so the callback finds its controls filled.
    m_pages[static_cast<size_t>(index)]->EnsureInitialised();
    if (m_activation)
        m_activation(index);
    // A page made after the sheet showed may need more room than the pages before it: once its
    // controls show (they do from the event loop), the sheet grows to what it needs.
    QTimer::singleShot(0, this, [this, index] { FitPage(index); });
}

void CSetupSheet::OnOk()
{
    // Pages apply in tab order, and the first one to return false keeps the sheet open. Pages
    // before it have stored their values by then.
    for (CSetupPage* page : m_pages)
        if (page->IsInitialised() && !page->OnApply())
            return;
    done(kIdOk);
}

// QDialog sends Escape and the window's close button here, so both end with the same code as the
// Cancel button.
void CSetupSheet::reject()
{
    done(kIdCancel);
}

void CSetupSheet::OnDefault()
{
    // Only the page in front is reset; the edits on other tabs stay.
    const int index = ActiveIndex();
    if (index >= 0 && index < PageCount())
        m_pages[static_cast<size_t>(index)]->OnDefaults();
}

void CSetupSheet::OnHelp()
{
    if (m_help)
        m_help();
}

// ---------------------------------------------------------------- data format page

CDataFormatPage::CDataFormatPage(const QString& caption, DataFormatBinding binding, int activateId, int labelId,
                                 int firstRadioId)
    : CSetupPage(caption), m_binding(std::move(binding))
{
    auto* g = new QGridLayout(this);
    m_activate = new QCheckBox(QStringLiteral("Activate"), this);
    m_activate->setObjectName(QString::number(activateId));
    m_label = new QLabel(QStringLiteral("Data:"), this);
    m_label->setObjectName(QString::number(labelId));
    g->addWidget(m_activate, 0, 0);
    g->addWidget(m_label, 1, 0);
    const char* names[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    for (int i = 0; i < 4; ++i) {
        m_base[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        // The four radio buttons take consecutive ids: with firstRadioId 1200, Binary is 1200 and
        // ASCII is 1203.
        m_base[i]->setObjectName(QString::number(firstRadioId + i));
        g->addWidget(m_base[i], 1, 1 + i);
    }
    // The clicked signal comes from the user and not from setChecked, which is why OnInitPage and
    // OnDefaults call Enable themselves.
    connect(m_activate, &QCheckBox::clicked, this, [this] { Enable(); });
}

void CDataFormatPage::Enable()
{
    m_label->setEnabled(m_activate->isChecked());
    for (QRadioButton* b : m_base)
        b->setEnabled(m_activate->isChecked());
}

void CDataFormatPage::OnInitPage()
{
    m_activate->setChecked(m_binding.active());
    const int base = m_binding.base();
    // A base outside 0 to 3 leaves the four buttons unchecked.
    if (base >= 0 && base < 4)
        m_base[base]->setChecked(true);
    Enable();
}

bool CDataFormatPage::OnApply()
{
    // Starting from the bound base means that a value no button could show is stored back
    // unchanged when the user picks nothing.
    int base = m_binding.base();
    for (int i = 0; i < 4; ++i)
        if (m_base[i]->isChecked())
            base = i;
    m_binding.store(m_activate->isChecked(), base);
    return true;
}

void CDataFormatPage::OnDefaults()
{
    m_activate->setChecked(false);
    // Index 2 is Hexadecimal. The buttons share one parent, so checking this one unchecks the
    // others.
    m_base[2]->setChecked(true);
    Enable();
}

}  // namespace busui
