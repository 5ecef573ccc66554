/*
 * Lists a document's bars in a modal dialog and gives back the number of the one picked.
 * ListSelectableBars builds the entries, the dialog shows them in the same order, and on OK BarOf
 * turns the selected row back into a bar number. MakeSelectBarChoosers wraps this dialog and the
 * one for pairs as callbacks for the read-out boxes.
 */
#include "select_bar_dialog.h"

#include "modal_run.h"
#include "platform/string_table.h"
#include "screen_place.h"
#include "select_bar_pair_dialog.h"
#include "velmora_doc.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

int SelectBarEntries::BarOf(int selected) const
{
    if (selected < 0 || selected >= static_cast<int>(entries.size()))
        return -1;
    // Without stored numbers the row is only shifted: with start 1, row 0 is bar 1.
    return useData ? entries[static_cast<size_t>(selected)].data : selected + start;
}

SelectBarEntries ListSelectableBars(const CVelmoraDoc& doc, bool place, bool skipAuto)
{
    SelectBarEntries out;
    const CBarList& bars = doc.GetBars();
    const bool tShown = doc.IsTriggered() && CBarList::IsTriggerBarVisible(doc.GetParam(), static_cast<int32_t>(doc.GetMemoryDepth()));
    // Bar 0 is listed only when the document is triggered and that bar is visible.
    out.start = tShown ? 0 : 1;
    const int count = bars.GetBarCount();
    // This case goes before skipAuto and leaves out bar 0 whatever start says.
    if (place) {
        out.useData = true;
        for (int i = 1; i < count; ++i)
            if (i != CBarList::kDataStartBar && i != CBarList::kDataStopBar && !bars.GetBar(i)->IsAutoBar())
                out.entries.push_back({bars.GetBarName(i), i});
    } else if (skipAuto) {
        // Skipped bars break the link between row and number, so each entry carries its own: if
        // bar 2 of 1 to 3 is automatic, row 1 is bar 3.
        out.useData = true;
        for (int i = out.start; i < count; ++i)
            if (!bars.GetBar(i)->IsAutoBar())
                out.entries.push_back({bars.GetBarName(i), i});
    } else {
        for (int i = out.start; i < count; ++i)
            out.entries.push_back({bars.GetBarName(i), -1});
    }
    return out;
}

CSelectBarDlg::CSelectBarDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(plat::TranslateText("Select Bar")));
    setObjectName("SelectBarDlg");
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kListId));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectBarDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectBarDlg::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSelectBarDlg::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

bool CSelectBarDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Refills the list on each run, so it follows the document's present bars. Rows and m_entries must
// keep the same order, as accept() looks the bar up by row. The dialog is placed only when both
// coordinates are above 0 and it is not in place mode.
void CSelectBarDlg::OnInitDialog()
{
    m_list->clear();
    m_entries = SelectBarEntries();
    if (m_doc)
        m_entries = ListSelectableBars(*m_doc, m_place, m_skipAuto);
    for (const auto& e : m_entries.entries)
        m_list->addItem(QString::fromStdString(e.name));
    // Starts with no row selected, so that OK without a pick yields -1 and not the first bar.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    // At the given point with the template's size and 20 pixels more height, inside the screen.
    if (!m_place && m_left > 0 && m_top > 0)
        PlaceWindowAt(*this, QPoint(m_left, m_top), sizeHint() + QSize(0, 20));
}

int CSelectBarDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CSelectBarDlg::accept()
{
    const QList<QListWidgetItem*> sel = m_list->selectedItems();
    // Set before the base class ends the modal loop, so the choice is ready once exec() returns.
    // Cancel does not come through here.
    m_chosen = sel.isEmpty() ? -1 : m_entries.BarOf(m_list->row(sel.first()));
    QDialog::accept();
}

TopPaneChoosers MakeSelectBarChoosers()
{
    TopPaneChoosers choosers;
    // Each call makes a fresh dialog, and bar is written only on OK. It can then still be -1,
    // which CReadoutBoxSet::Choose treats as no choice.
    choosers.chooseBar = [](CVelmoraDoc& doc, QPoint at, int& bar) {
        CSelectBarDlg dlg;
        dlg.SetDocument(&doc);
        dlg.SetFlag(false);
        dlg.SetLeft(at.x());
        dlg.SetTop(at.y());
        if (RunModal(dlg) != QDialog::Accepted)
            return false;
        bar = dlg.GetSelBar();
        return true;
    };
    // Both numbers are written together on OK; after a cancel the caller's values are untouched.
    choosers.chooseBarPair = [](CVelmoraDoc& doc, QPoint at, int& first, int& second) {
        CSelectBarPairDlg dlg(false);
        dlg.SetDocument(&doc);
        dlg.SetLeft(at.x());
        dlg.SetTop(at.y());
        if (RunModal(dlg) != QDialog::Accepted)
            return false;
        first = dlg.GetFirstBar();
        second = dlg.GetSecondBar();
        return true;
    };
    return choosers;
}

}  // namespace velmora
