/*
 * A table widget whose cells can also be check boxes, colour fields or drop-down lists. The texts
 * live in the QTableWidget items, while the kind, state and colours of each cell live in m_cells,
 * which runs parallel to the rows; m_headerState does the same for the columns. XListCellDelegate
 * paints from both, mousePressEvent changes the state by cell kind, and the open list reports back
 * through eventFilter. Columns must be inserted before rows, because a row gets its cell data for
 * the columns that exist at that moment.
 */
#include "xlist_ctrl.h"

#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <qdrawutil.h>

#include "color_settings.h"
#include "platform/string_table.h"

namespace velmora {

QColor RefToColor(uint32_t ref)
{
    // The lowest byte is red, then green, then blue: 0x204080 gives red 0x80, green 0x40 and blue
    // 0x20. ColorToRef packs them the same way and drops the alpha value.
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

uint32_t ColorToRef(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

namespace {

XListColorDialog& Dialog()
{
    // Created on first use, so it can be set at any stage of start-up. While it is empty,
    // PickColor runs RunColorDialog instead.
    static XListColorDialog dialog;
    return dialog;
}

bool RunColorDialog(QWidget* /*parent: none, as the list's dialog has*/, uint32_t& color)
{
    // The dialog starts at black, not at the cell's present colour. On Cancel the caller's value
    // stays unchanged.
    QColorDialog dialog(RefToColor(0));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    color = ColorToRef(dialog.selectedColor());
    return true;
}

QIcon HeaderCheckIcon(QWidget* w, bool checked)
{
    // The box is drawn by the widget's own style on a transparent ground, so that in the header it
    // looks like the boxes in the cells.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOptionButton opt;
    opt.rect = QRect(1, 1, 14, 14);
    opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, w);
    return QIcon(pm);
}

}  // namespace

XListColorDialog SetXListColorDialog(XListColorDialog dialog)
{
    // The former dialog goes back to the caller, who can set it again later; passing an empty
    // function restores the built-in one.
    XListColorDialog old = std::move(Dialog());
    Dialog() = std::move(dialog);
    return old;
}

// Draws each cell by its kind.
class XListCellDelegate : public QStyledItemDelegate {
public:
    // The list is also the parent, which matters because setItemDelegate does not take ownership.
    explicit XListCellDelegate(CXListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    // The kinds are tested in a fixed order: a drop-down cell in a selected row, then a check box,
    // then a colour field, then plain text. A drop-down cell in an unselected row is drawn as
    // plain text, and a cell without data uses the palette colours.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const XListCellData* cell = m_list->Cell(index.row(), index.column());
        const QRect r = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QPalette& pal = m_list->palette();
        QColor fg = cell ? RefToColor(cell->textColor) : pal.color(QPalette::Text);
        QColor bg = cell ? RefToColor(cell->bkColor) : pal.color(QPalette::Base);
        if (cell && cell->combo && selected) {
            DrawCombo(p, r, *cell, text);
            return;
        }
        if (selected && !(cell && cell->colorCell && cell->check == -1)) {
            // A selection without the keyboard focus is shown in the button colours, so the row
            // stays marked but looks inactive.
            if (m_list->hasFocus()) {
                fg = pal.color(QPalette::HighlightedText);
                bg = pal.color(QPalette::Highlight);
            } else {
                fg = pal.color(QPalette::WindowText);
                bg = pal.color(QPalette::Button);
            }
        }
        p->save();
        if (cell && !cell->combo && cell->check != -1) {
            p->fillRect(r, bg);
            const int side = r.height() - 1;
            // A box without text is centred, one with text starts 9 pixels in. For a cell at 0
            // that is 60 wide and 20 high, side is 19 and the centred box starts at 30 - 9 - 1 =
            // 20.
            const int left = text.isEmpty() ? r.left() + r.width() / 2 - side / 2 - 1 : r.left() + 9;
            QStyleOptionButton box;
            box.rect = QRect(left, r.top(), side, side);
            box.state = QStyle::State_Enabled | (cell->check == 1 ? QStyle::State_On : QStyle::State_Off);
            m_list->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, m_list);
            if (!text.isEmpty()) {
                p->setPen(fg);
                p->drawText(QRect(box.rect.right() + 4, r.top(), r.right() - box.rect.right() - 4, r.height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        } else if (cell && !cell->combo && cell->colorCell) {
            // the picked colour fills the cell whatever the selection; "..." on a button at the right
            p->fillRect(r, RefToColor(cell->bkColor));
            // QRect's right edge is inclusive, so starting 29 pixels before it with a width of 30
            // ends the button exactly at the cell's edge.
            QRect button(r.right() - 29, r.top(), 30, r.height() - 1);
            p->fillRect(button, pal.color(QPalette::Base));
            button.adjust(1, 0, 0, 0);
            qDrawShadePanel(p, button, pal, false, 1);
            p->fillRect(button.adjusted(1, 1, -1, -1), pal.color(QPalette::Button));
            p->setPen(RefToColor(cell->bkColor));
            p->drawText(button.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QStringLiteral("..."));
        } else {
            p->fillRect(r, bg);
            if (!text.isEmpty()) {
                p->setPen(fg);
                // Cells follow the horizontal alignment of their column's header, and go to the
                // left when it has none.
                const Qt::Alignment h = m_list->model()->headerData(index.column(), Qt::Horizontal,
                                                                     Qt::TextAlignmentRole).value<Qt::Alignment>() &
                                        Qt::AlignHorizontal_Mask;
                p->drawText(r, (h ? h : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        }
        p->restore();
    }

private:
    void DrawCombo(QPainter* p, QRect r, const XListCellData& cell, QString text) const
    {
        const QPalette& pal = m_list->palette();
        p->save();
        r.adjust(1, 0, -2, 1);
        p->setPen(pal.color(QPalette::Dark));
        p->drawRect(r.adjusted(0, 0, 0, -2));
        p->fillRect(r.adjusted(2, 2, -2, -2), Qt::white);
        // A square as wide as the cell is high, at the right end; mousePressEvent opens the list
        // from about the same area.
        QRect b(r.right() + 1 - r.height(), r.top(), r.height(), r.height());
        b.adjust(2, 2, -2, -2);
        // An empty cell shows its initial choice without storing it; the item's text stays empty
        // until something sets it.
        if (text.isEmpty() && cell.strings && cell.initialSel >= 0 &&
            cell.initialSel < static_cast<int>(cell.strings->size()))
            text = (*cell.strings)[cell.initialSel];
        if (!text.isEmpty()) {
            p->setPen(pal.color(QPalette::Text));
            p->drawText(QRect(r.left() + 2, r.top() - 1, b.left() - 1 - r.left() - 2, r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        qDrawShadePanel(p, b, pal, cell.comboDown != 0, 1);
        p->fillRect(b.adjusted(1, 1, -1, -1), pal.color(QPalette::Button));
        p->setPen(Qt::black);
        // While the list is open, the arrow moves 2 pixels right and down, which together with the
        // sunken panel makes the button look pressed.
        const int x = b.left() + (cell.comboDown ? 3 : 1) + (b.width() - 7) / 2;
        const int y = b.top() + (cell.comboDown ? 4 : 2) + (b.height() - 7) / 2;
        // Three lines of 5, 3 and 1 pixels form the downward arrow.
        for (int i = 0; i < 3; ++i)
            p->drawLine(x + i, y + i, x + i + 4 - 2 * i, y + i);
        p->restore();
    }

    CXListCtrl* m_list;
};

CXListCtrl::CXListCtrl(QWidget* parent) : QTableWidget(parent)
{
    RegisterColorSettingStrings();
    setItemDelegate(new XListCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Lowered first, since the header does not let sections go below its minimum size and the
    // style's value could exceed the row height set next.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
}

CXListCtrl::~CXListCtrl()
{
    // The popup is a child that the base class would delete only after m_cells is gone. Closing it
    // here removes the event filter while this object is still whole.
    DestroyComboList();
}

int CXListCtrl::InsertColumn(int column, const QString& title, Qt::Alignment align, int width)
{
    // A position out of range appends the column, and the position really used is returned.
    if (column < 0 || column > columnCount())
        column = columnCount();
    insertColumn(column);
    auto* item = new QTableWidgetItem(title);
    item->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, item);
    setColumnWidth(column, width);
    // Keeps the header states in step with the columns; a new column starts at 0, without a header
    // box. Rows that already exist get no cell data for it.
    m_headerState.insert(m_headerState.begin() + column, 0);
    return column;
}

int CXListCtrl::InsertItem(int row, const QString& text)
{
    if (row < 0)
        return -1;
    // A row past the end is appended, while a negative one was refused above with -1.
    if (row > rowCount())
        row = rowCount();
    insertRow(row);
    // Each cell gets an item, even an empty one, because the text functions use item() without
    // testing for null.
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c == 0 ? text : QString()));
    std::vector<XListCellData> cells(static_cast<size_t>(columnCount()));
    const QPalette& pal = palette();
    // The palette colours are copied in now, so a later palette change does not reach the cells of
    // this row until their colours are set again.
    for (auto& cell : cells) {
        cell.textColor = ColorToRef(pal.color(QPalette::Text));
        cell.bkColor = ColorToRef(pal.color(QPalette::Base));
    }
    m_cells.insert(m_cells.begin() + row, std::move(cells));
    return row;
}

bool CXListCtrl::InRange(int row, int column) const
{
    // Both the table and m_cells are tested because they can differ: during InsertItem the table
    // has the new row first, and a column added after the rows has no cell data.
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount() &&
           row < static_cast<int>(m_cells.size()) && column < static_cast<int>(m_cells[row].size());
}

const XListCellData* CXListCtrl::Cell(int row, int column) const
{
    // The pointer leads into the vectors, so it is good only until the next row is inserted.
    return InRange(row, column) ? &m_cells[row][column] : nullptr;
}

XListCellData* CXListCtrl::MutableCell(int row, int column)
{
    return InRange(row, column) ? &m_cells[row][column] : nullptr;
}

void CXListCtrl::UpdateSubItem(int row, int column)
{
    if (InRange(row, column))
        viewport()->update(GetSubItemRect(row, column));
}

bool CXListCtrl::SetItemText(int row, int column, const QString* text, int64_t textColor, int64_t bkColor)
{
    XListCellData* cell = MutableCell(row, column);
    if (!cell)
        return false;
    if (text)
        item(row, column)->setText(*text);
    const QPalette& pal = palette();
    // The parameters are 64 bits wide so that a negative value can ask for the palette colour
    // while the full 32-bit range remains usable.
    cell->textColor = textColor < 0 ? ColorToRef(pal.color(QPalette::Text)) : static_cast<uint32_t>(textColor);
    cell->bkColor = bkColor < 0 ? ColorToRef(pal.color(QPalette::Base)) : static_cast<uint32_t>(bkColor);
    UpdateSubItem(row, column);
    return true;
}

bool CXListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (!InRange(row, column))
        return false;
    // Only the text changes; the colours stay, unlike in the overload above, which sets both on
    // each call.
    item(row, column)->setText(text);
    UpdateSubItem(row, column);
    return true;
}

QString CXListCtrl::GetItemText(int row, int column) const
{
    if (!InRange(row, column))
        return QString();
    return item(row, column)->text();
}

uint32_t CXListCtrl::GetItemBkColor(int row, int column) const
{
    const XListCellData* cell = Cell(row, column);
    // An invalid position gives 0, which is also black, so the result alone does not tell the two
    // apart.
    return cell ? cell->bkColor : 0;
}

uint32_t CXListCtrl::GetItemTextColor(int row, int column) const
{
    const XListCellData* cell = Cell(row, column);
    return cell ? cell->textColor : 0;
}

bool CXListCtrl::SetCheckbox(int row, int column, int state)
{
    XListCellData* cell = MutableCell(row, column);
    if (!cell)
        return false;
    // -1 means no box, 0 unticked and 1 ticked. The header is recounted afterwards, since this
    // cell may decide whether all are ticked.
    cell->check = state;
    UpdateSubItem(row, column);
    UpdateHeaderCheck(column);
    return true;
}

int CXListCtrl::GetCheckbox(int row, int column) const
{
    const XListCellData* cell = Cell(row, column);
    return cell ? cell->check : -1;
}

bool CXListCtrl::SetColorCell(int row, int column, bool flag)
{
    XListCellData* cell = MutableCell(row, column);
    if (!cell)
        return false;
    cell->colorCell = flag ? 1 : 0;
    UpdateSubItem(row, column);
    return true;
}

bool CXListCtrl::SetComboBox(int row, int column, bool enable, const std::vector<QString>* strings, int listHeight,
                             int initialSel)
{
    XListCellData* cell = MutableCell(row, column);
    // The strings are required even to switch the drop-down off, because their entry is still
    // written to the cell below.
    if (!cell || !strings)
        return false;
    if (initialSel < 0 || initialSel >= static_cast<int>(strings->size()))
        initialSel = 0;
    cell->combo = enable ? 1 : 0;
    if (enable) {
        // Only the pointer is kept, so the caller's vector must outlive its use by this cell, and
        // later changes to it show when the list is next opened.
        cell->strings = strings;
        cell->listHeight = listHeight;
        cell->initialSel = initialSel;
    }
    if (!strings->empty())
        item(row, column)->setText((*strings)[initialSel]);
    UpdateSubItem(row, column);
    return true;
}

QRect CXListCtrl::GetSubItemRect(int row, int column) const
{
    if (!InRange(row, column))
        return QRect();
    QRect r = visualRect(model()->index(row, column));
    // The first column ends just before the place where the second begins; with a single column
    // the plain cell rectangle is used.
    if (column == 0 && columnCount() > 1)
        r.setRight(columnViewportPosition(1) - 1);
    return r;
}

int CXListCtrl::GetHeaderCheckedState(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_headerState.size()))
        return 0;
    return m_headerState[column];
}

void CXListCtrl::SetHeaderCheckedState(int column, int state)
{
    if (column < 0 || column >= static_cast<int>(m_headerState.size()))
        return;
    m_headerState[column] = state;
    // State 0 shows no box, 1 an empty one and 2 a ticked one.
    if (QTableWidgetItem* h = horizontalHeaderItem(column))
        h->setIcon(state == 0 ? QIcon() : HeaderCheckIcon(this, state == 2));
}

int CXListCtrl::CountCheckedItems(int column) const
{
    int n = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (GetCheckbox(r, column) == 1)
            ++n;
    return n;
}

void CXListCtrl::UpdateHeaderCheck(int column)
{
    // Rows without a box count against the total: with three rows, two ticked and one without a
    // box, 2 differs from 3 and the header stays unticked.
    if (GetHeaderCheckedState(column) != 0)
        SetHeaderCheckedState(column, CountCheckedItems(column) == rowCount() ? 2 : 1);
}

void CXListCtrl::OnColumnClick(int column)
{
    const int state = GetHeaderCheckedState(column);
    if (state == 0)
        return;
    const int next = state == 1 ? 2 : 1;
    SetHeaderCheckedState(column, next);
    for (int r = 0; r < rowCount(); ++r) {
        XListCellData* cell = MutableCell(r, column);
        if (cell && cell->check != -1) {
            // Written directly, since SetCheckbox would recount the header for each row and clear
            // its tick if a row has no box. The onCheckboxClicked callback is not run for these
            // changes.
            cell->check = next == 2 ? 1 : 0;
            UpdateSubItem(r, column);
        }
    }
}

void CXListCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(e);
        return;
    }
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid()) {
        CloseComboEscape();
        QTableWidget::mousePressEvent(e);
        return;
    }
    const int row = index.row(), column = index.column();
    XListCellData* cell = MutableCell(row, column);
    if (!cell)
        return;
    if (cell->check == 0 || cell->check == 1) {
        // The state changes before the callback, which therefore reads the new value through
        // GetCheckbox.
        cell->check = cell->check == 0 ? 1 : 0;
        UpdateSubItem(row, column);
        if (onCheckboxClicked)
            onCheckboxClicked(row, column);
        UpdateHeaderCheck(column);
    } else if (cell->combo) {
        // Closes a list that is still open and keeps the text its cell has; CloseComboEscape would
        // put the earlier text back.
        DestroyComboList();
        const QRect r = GetSubItemRect(row, column);
        // the list opens from the button square at the right end of a selected row's cell
        QTableWidget::mousePressEvent(e);
        // With a right edge of 99 and a height of 20, the list opens for x from 80 on. The base
        // class has handled the press by then, so the popup opens after the selection has been
        // updated.
        if (e->position().toPoint().x() >= r.right() + 1 - r.height())
            OpenComboList(row, column);
        return;
    } else if (cell->colorCell) {
        PickColor(row, column);
    } else {
        CloseComboEscape();
    }
    QTableWidget::mousePressEvent(e);
}

void CXListCtrl::PickColor(int row, int column)
{
    uint32_t color = 0;
    const bool ok = Dialog() ? Dialog()(nullptr, color) : RunColorDialog(nullptr, color);
    if (!ok)
        return;
    // Looked up only after the dialog, because its event loop may have let rows be inserted, which
    // would leave an earlier pointer invalid.
    XListCellData* cell = MutableCell(row, column);
    if (!cell)
        return;
    cell->bkColor = color;
    // Without a page only the cell takes the colour. If the clicked row is among the checked ones,
    // the page also shows and applies the colour before the row's own colour is set.
    if (IColorPageOps* page = Page()) {
        if (page->IsAnyRowChecked() && page->IsRowChecked(row)) {
            page->ShowPickedColor(row, color);
            page->ApplyPickedColor();
        }
        page->SetRowColor(row, color);
    }
    UpdateSubItem(row, column);
}

void CXListCtrl::OpenComboList(int row, int column)
{
    XListCellData* cell = MutableCell(row, column);
    if (!cell || !cell->strings)
        return;
    cell->comboDown = 1;
    m_comboRow = row;
    m_comboColumn = column;
    const QRect r = GetSubItemRect(row, column);
    m_comboList = new QListWidget(this);
    // A popup closes by itself on a press outside it; eventFilter sees that as a Hide event.
    m_comboList->setWindowFlags(Qt::Popup);
    m_comboList->setFont(font());
    // Blank strings are left out, so a row of the popup need not match the index in the vector.
    // That is why the current entry is found by its text below.
    for (const QString& s : *cell->strings)
        if (!s.isEmpty())
            m_comboList->addItem(s);
    QString text = GetItemText(row, column);
    int sel = 0;
    if (text.isEmpty()) {
        if (m_comboList->count() > 0)
            SetItemText(row, column, m_comboList->item(0)->text());
    } else {
        const auto found = m_comboList->findItems(text, Qt::MatchExactly);
        sel = found.isEmpty() ? 0 : m_comboList->row(found.first());
    }
    m_comboList->setCurrentRow(sel);
    // Remembered for CloseComboEscape, as moving through the list already changes the cell's text.
    m_initialText = m_comboList->count() > 0 ? m_comboList->item(sel)->text() : QString();
    // listHeight counts rows: a cell 20 high with listHeight 5 gives 18 x 5 = 90 pixels.
    const int h = std::max(1, r.height() - 2) * cell->listHeight;
    const QPoint topLeft = viewport()->mapToGlobal(QPoint(r.left(), r.bottom()));
    m_comboList->setGeometry(topLeft.x(), topLeft.y(), r.width() - 1, h);
    // Keys and the Hide event arrive at the list itself, mouse releases at its viewport, so both
    // need the filter.
    m_comboList->installEventFilter(this);
    m_comboList->viewport()->installEventFilter(this);
    m_comboList->show();
    m_comboList->setFocus();
    UpdateSubItem(row, column);
}

void CXListCtrl::DestroyComboList()
{
    if (!m_comboList)
        return;
    QListWidget* list = m_comboList;
    // Cleared before hide(), and the filters removed, so that the Hide event cannot enter
    // CloseComboEscape and overwrite a choice just made.
    m_comboList = nullptr;
    list->removeEventFilter(this);
    list->viewport()->removeEventFilter(this);
    list->hide();
    // Deletion is deferred because this often runs inside an event of the list itself.
    list->deleteLater();
    if (XListCellData* cell = MutableCell(m_comboRow, m_comboColumn)) {
        cell->comboDown = 0;
        UpdateSubItem(m_comboRow, m_comboColumn);
    }
}

void CXListCtrl::CloseComboEscape()
{
    if (!m_comboList)
        return;
    // Must come before the list is destroyed only in the sense that m_comboList marks it open; the
    // row and column stay set afterwards.
    SetItemText(m_comboRow, m_comboColumn, m_initialText);
    DestroyComboList();
}

void CXListCtrl::CloseComboChoice()
{
    if (!m_comboList)
        return;
    QListWidgetItem* current = m_comboList->currentItem();
    // Position and text are copied before the list goes. The callback comes last, when the popup
    // is closed and the cell holds the chosen text.
    const int row = m_comboRow, column = m_comboColumn;
    const bool take = current && InRange(row, column);
    const QString text = take ? current->text() : QString();
    DestroyComboList();
    if (take) {
        SetItemText(row, column, text);
        if (onComboSelection)
            onComboSelection(row, column);
    }
}

bool CXListCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (m_comboList && (watched == m_comboList || watched == m_comboList->viewport())) {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Escape) {
                CloseComboEscape();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CloseComboChoice();
                return true;
            }
            // other keys move the selection; the cell follows it while the list stays open
            QListWidget* list = m_comboList;
            // sendEvent passes through event filters too, so with the filter in place the key
            // would come back here without end.
            list->removeEventFilter(this);
            QApplication::sendEvent(list, e);
            list->installEventFilter(this);
            if (m_comboList && m_comboList->currentItem())
                SetItemText(m_comboRow, m_comboColumn, m_comboList->currentItem()->text());
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && watched == m_comboList->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            // A release below the last entry finds no item, and the current one is taken.
            if (QListWidgetItem* it = m_comboList->itemAt(mouse->position().toPoint()))
                m_comboList->setCurrentItem(it);
            CloseComboChoice();
            return true;
        }
        if (e->type() == QEvent::Hide && watched == m_comboList) {
            // closed by a click elsewhere: as Escape
            CloseComboEscape();
            // The event is passed on, so the popup completes its own hiding.
            return false;
        }
    }
    return QTableWidget::eventFilter(watched, e);
}

void CXListCtrl::paintEvent(QPaintEvent* e)
{
    QTableWidget::paintEvent(e);
    // The notice is painted over an empty list only. It starts 10 pixels down, and the height is
    // held at 0 or more for a very low viewport.
    if (rowCount() != 0)
        return;
    QPainter p(viewport());
    const QRect area(0, 10, viewport()->width(), std::max(0, viewport()->height() - 10));
    p.fillRect(area, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(plat::LoadString(kIdsEmptyList)));
}

}  // namespace velmora
