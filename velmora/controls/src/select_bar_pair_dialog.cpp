/*
 * Lets the user choose two bars: picking a first bar rebuilds the list of pairs it makes, and OK
 * turns the two selected rows into bar indices. exec fills the lists and places the dialog before
 * showing it, so the document and the corner have to be set first. Only accept writes the results,
 * so after Cancel the getters keep their earlier values.
 */
#include "select_bar_pair_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "screen_place.h"
#include "velmora_doc.h"

namespace velmora {

CSelectBarPairDlg::CSelectBarPairDlg(bool panelMode, QWidget* parent) : QDialog(parent), m_panelMode(panelMode)
{
    setObjectName("SelectBarPairDlg251");
    setWindowTitle("Select Bar");
    m_firstList = new QComboBox(this);
    m_firstList->setObjectName(QString::number(kFirstBarId));
    m_pairs = new QListWidget(this);
    m_pairs->setObjectName(QString::number(kPairListId));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_firstList);
    layout->addWidget(m_pairs);
    layout->addWidget(buttons);
    // activated comes only from the user's choice, not from setCurrentIndex; OnInitDialog
    // therefore calls FillPairs itself.
    connect(m_firstList, &QComboBox::activated, this, [this] { FillPairs(); });
}

bool CSelectBarPairDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

void CSelectBarPairDlg::OnInitDialog()
{
    m_firstList->clear();
    if (m_doc) {
        const CBarList& bars = m_doc->GetBars();
        for (int i = 0; i < bars.GetBarCount(); ++i)
            m_firstList->addItem(QString::fromStdString(bars.GetBarName(i)));
    }
    // Without a document or bars the index is -1, and FillPairs then stops after clearing the
    // pairs.
    m_firstList->setCurrentIndex(m_firstList->count() > 0 ? 0 : -1);
    FillPairs();
    // At the given point with the template's size and 20 pixels more height, inside the screen.
    if (!m_panelMode)
        PlaceWindowAt(*this, QPoint(m_left, m_top), sizeHint() + QSize(0, 20));
}

void CSelectBarPairDlg::FillPairs()
{
    m_pairs->clear();
    if (!m_doc || m_firstList->currentIndex() < 0)
        return;
    const CBarList& bars = m_doc->GetBars();
    const std::string first = bars.GetBarName(m_firstList->currentIndex());
    for (int i = 0; i < bars.GetBarCount(); ++i) {
        const std::string name = bars.GetBarName(i);
        if (name != first)
            m_pairs->addItem(QString::fromStdString(first + "-" + name));
    }
    m_pairs->setCurrentRow(m_pairs->count() > 0 ? 0 : -1);
}

int CSelectBarPairDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CSelectBarPairDlg::accept()
{
    const int first = m_firstList->currentIndex();
    const int pair = m_pairs->currentRow();
    m_first = first < 0 ? 0 : first;
    // The first bar has no row of its own, so rows from its index on stand one below their bar.
    // With bars A, B, C, D and first bar 2, row 1 ("C-B") gives bar 1 and row 2 ("C-D") gives bar
    // 3. No selected row gives 0.
    m_second = pair < 0 ? 0 : (pair >= m_first ? pair + 1 : pair);
    QDialog::accept();
}

}  // namespace velmora
