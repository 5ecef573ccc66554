/*
 * Runs a tabbed dialog whose pages set up their controls only when first activated. Pages are
 * added, and a start page chosen, with tab signals blocked so that nothing is created early.
 * Showing the sheet activates the current page, and later tab changes arrive at Activated, which
 * creates the page and then queues FitPage to enlarge the sheet if needed. OK reaches the pages
 * created so far, whereas Apply reaches just the active one.
 */
#include "platform/property_sheet.h"

#include "platform/message_box.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace plat {

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {}

void CPropertyPage::EnsureCreated()
{
    if (m_initialised)
        return;
    m_initialised = true;  // set first: filling the controls may switch pages
    OnInitDialog();
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_startPage(startPage)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_helpButton = new QPushButton(QStringLiteral("Help"), this);
    const int ids[] = {kSheetOkId, kSheetCancelId, kSheetApplyId, kSheetHelpId};
    int i = 0;
    // The buttons are paired with ids by position, so both lists must keep the same order. The id
    // becomes the object name, which lets a button be looked up by number.
    for (QPushButton* b : {m_ok, m_cancel, m_apply, m_helpButton}) {
        b->setObjectName(QString::number(ids[i++]));
        // Without this, a focused button would take over as the default and Enter would no longer
        // mean OK.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    m_ok->setDefault(true);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApplyButton(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::Activated);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
    // Adding the first tab changes the current index, which would otherwise create the page before
    // the sheet is shown.
    m_tabs->blockSignals(true);
    m_tabs->addTab(page, page->Caption());
    // The start page may not have been added yet. With a start page of 2, the first two additions
    // select 0 and the third selects 2.
    m_tabs->setCurrentIndex(m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0);
    m_tabs->blockSignals(false);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

void CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    // Remembered as the start page too, because AddPage reselects that page after each addition.
    m_startPage = index;
    if (!isVisible())
        m_tabs->blockSignals(true);  // the page is made when the sheet shows it
    m_tabs->setCurrentIndex(index);
    m_tabs->blockSignals(false);
}

int CPropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

QPushButton* CPropertySheet::Button(int id) const
{
    switch (id) {
    case kSheetOkId: return m_ok;
    case kSheetCancelId: return m_cancel;
    case kSheetApplyId: return m_apply;
    case kSheetHelpId: return m_helpButton;
    default: return nullptr;
    }
}

// Help comes before Apply in the parameters, unlike in the button row.
void CPropertySheet::SetButtonTexts(const QString& ok, const QString& cancel, const QString& help, const QString& apply)
{
    m_ok->setText(ok);
    m_cancel->setText(cancel);
    m_helpButton->setText(help);
    m_apply->setText(apply);
}

// Pages never opened are skipped, since their controls were never filled and hold nothing to
// store.
void CPropertySheet::OnOK()
{
    for (CPropertyPage* page : m_pages)
        if (page->IsInitialised())
            page->OnOK();
    done(IDOK);
}

void CPropertySheet::OnApplyButton()
{
    if (CPropertyPage* page = GetPage(GetActiveIndex()))
        page->OnDefault();
}

void CPropertySheet::OnHelp()
{
    if (m_help)
        m_help();
}

// Escape and the window's close button also end up here through QDialog, so they return IDCANCEL
// just like the Cancel button.
void CPropertySheet::reject() { done(IDCANCEL); }

void CPropertySheet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first page was selected with signals blocked, so it has to be activated by hand.
    // Repeated shows are harmless because EnsureCreated runs its setup once.
    Activated(GetActiveIndex());
}

// Refreshes the layouts from the page outwards, so that the minimum size is not taken from stale
// hints. The sheet only grows: at 400 by 300 with a need of 350 by 380, it becomes 400 by 380.
void CPropertySheet::FitPage(QWidget* page)
{
    if (!isVisible())
        return;
    if (QLayout* own = page->layout())
        own->activate();
    page->updateGeometry();
    m_tabs->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    const QSize need = minimumSizeHint();
    if (width() < need.width() || height() < need.height())
        resize(size().expandedTo(need));
}

void CPropertySheet::Activated(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    page->EnsureCreated();
    // A page made after the sheet showed may need more room than the pages before it: once its
    // controls show (they do from the event loop), the sheet grows to what it needs.
    QTimer::singleShot(0, this, [this, page] { FitPage(page); });
}

}  // namespace plat
