// The data view's columns with the mouse: select, resize by the header border,
// drag to another place with a drop mark, Move Left/Right, expand and collapse
// a bus from its header, the hand tool and the column menu 187.
#include "bc_menu.h"
#include "icon_menu.h"
#include "list_data_view.h"
#include "list_pos_view.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {

// Menu 187 "LISTITEM".
enum ColumnMenuId : unsigned {
    ID_SAMPLING_SETUP = 32938, ID_CHANNELS_SETUP = 32972, ID_GROUP_BUS = 32939, ID_UNGROUP_BUS = 32940,
    ID_AUTO_SIZE = 32943, ID_MOVE_LEFT = 32944, ID_MOVE_RIGHT = 32947, ID_HIDE = 32945, ID_SHOW_ALL = 32946,
    ID_RENAME = 32942,
};
// The commands whose key the program's key map gives (group and ungroup).
constexpr unsigned kGroupKeyCommand = 32774;
// These two ids serve just to look up the shortcut text through m_shortcutText. The menu entries
// themselves carry ID_GROUP_BUS and ID_UNGROUP_BUS.
constexpr unsigned kUngroupKeyCommand = 32775;

// Selects a row of the document when it exists and is shown (else none) and tells the views.
void SelectDocRow(CVelmoraDoc& doc, int index)
{
    const CViewItem* row = doc.GetViewItem(index);
    doc.SetSelectedRow(row && row->IsShown() ? index : -1);
    doc.UpdateAllViews(nullptr, HintSelectionChanged);
}

// Searches depth first, going into a submenu where it stands in the list, so entries under "Format
// Row" are found from the top menu. An entry that opens a submenu is never a match itself. Returns
// null when no entry carries the id.
QAction* FindAction(const QMenu& menu, unsigned id)
{
    for (QAction* a : menu.actions()) {
        if (a->menu())
            if (QAction* inner = FindAction(*a->menu(), id))
                return inner;
        if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
            return a;
    }
    return nullptr;
}

}  // namespace

// Having no document counts as an open search, so callers that stop on this test need no null
// check of their own after it.
bool CListDataView::IsSearchOpen() const { return !m_doc || m_doc->IsSearchDialogOpen(); }

// Entry i belongs to m_columns[i]. Hidden columns stay in with their width of 0, so an index found
// in this list is also a column index.
std::vector<int> CListDataView::ColumnWidths() const
{
    std::vector<int> w;
    w.reserve(m_columns.size());
    for (const ListColumn& c : m_columns)
        w.push_back(c.width);
    return w;
}

void CListDataView::SyncPositionViews()
{
    if (!m_doc)
        return;
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::ListPosView)
            if (auto* pos = dynamic_cast<CListPosView*>(v)) {
                // The row is set before the redraw, so the position pane draws from the same first
                // row as this view.
                pos->SetFirstRow(m_first);
                pos->Redraw();
            }
}

// ---------------------------------------------------------------- hit tests

int CListDataView::ColumnFromX(int x) const { return ListColumnFromX(ColumnWidths(), x + m_horzOffset); }

// A hit sets the cursor here, but a miss leaves the cursor as it was, so the caller has to restore
// the arrow. The row at y == headerHeight still belongs to the header band.
int CListDataView::HitColumnBorder(int x, int y)
{
    if (!m_doc || y < 0 || y > m_geo.headerHeight)
        return -1;
    std::vector<bool> shown;
    // Built in step with m_columns, because the hit test reads the widths and the shown flags by
    // the same column index.
    for (int k = 0; k < static_cast<int>(m_columns.size()); ++k) {
        const CViewItem* row = m_doc->GetViewItem(GetColumnRowIndex(k));
        shown.push_back(row && row->IsShown());
    }
    bool pull = false;
    const int k = ListHitColumnBorder(ColumnWidths(), shown, x + m_horzOffset, &pull);
    if (k >= 0)
        viewport()->setCursor(pull ? Qt::SizeHorCursor : Qt::SplitHCursor);
    return k;
}

int CListDataView::DropIndexFromX(int x) const
{
    // A pointer dragged outside the pane is treated as being on its nearest edge: x = -30 becomes
    // 0, which gives a drop place at the visible left edge and not one scrolled out of sight.
    x = std::clamp(x, 0, m_geo.clientWidth);
    return ListDropIndex(ColumnWidths(), m_horzOffset + x);
}

// A column's number is the count of top-level rows (bus id -1) up to and including the row, less
// one. With the rows channel, bus, member, member, channel, row 4 counts three such rows and gives
// column 2, while rows 2 and 3 give -1.
int CListDataView::GetColumnOfRow(int index) const
{
    if (!m_doc || index < 0 || index >= m_doc->GetViewItemCount() || m_doc->GetViewItem(index)->GetBusId() != -1)
        return -1;
    int k = -1;
    for (int i = 0; i <= index; ++i)
        k += m_doc->GetViewItem(i)->GetBusId() == -1 ? 1 : 0;
    return k;
}

void CListDataView::SetToolCursor(int kind)
{
    if (kind == kCursorHand)
        viewport()->setCursor(Qt::OpenHandCursor);
    else if (kind == kCursorWait)
        viewport()->setCursor(Qt::WaitCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void CListDataView::SelectColumn(int k)
{
    if (!m_doc || k < 0)
        return;
    // The column stays selected here even when its row is hidden; in that case SelectDocRow gives
    // the document -1.
    m_selectedColumn = k;
    // The column's own row: member rows before it make its row index differ from k.
    SelectDocRow(*m_doc, GetColumnRowIndex(k));
    RedrawBuffer();
    viewport()->update();
}

// ---------------------------------------------------------------- resizing and moving

void CListDataView::SetColumnWidth(int k, int width)
{
    // An index outside the table is ignored and a negative width becomes 0, so a border pulled
    // left past its column's own left edge cannot give a negative width.
    if (k >= 0 && k < static_cast<int>(m_columns.size()))
        m_columns[static_cast<size_t>(k)].width = std::max(width, 0);
}

void CListDataView::ResizeColumn(int x)
{
    if (m_resizedColumn < 0 || m_resizedColumn >= static_cast<int>(m_columns.size()))
        return;
    // s becomes the column's left edge in table coordinates, and the new width is the pointer's
    // table position less that edge. With widths 27 and 40, offset 10 and column 1 pulled to x =
    // 60, the width is 60 + 10 - 27 = 43.
    int s = 0;
    for (int i = 0; i < m_resizedColumn; ++i)
        s += m_columns[static_cast<size_t>(i)].width;
    SetColumnWidth(m_resizedColumn, x + m_horzOffset - s);
    viewport()->setCursor(Qt::SplitHCursor);
    SetHorzRange();
    // Cleared before the redraw, so that the redraw already runs with the user's width in force.
    m_autoSize = false;
    RedrawBuffer();
    // repaint() paints at once where update() would queue the paint, so the border keeps up with
    // the pointer.
    viewport()->repaint();
}

bool CListDataView::MoveColumn()
{
    // Held until the function returns, through the view updates too. The mutex is not recursive,
    // so nothing reached from those updates may call MoveColumn on this view again.
    std::lock_guard<std::mutex> lock(m_moveLock);
    if (!m_doc || m_doc->GetViewItemCount() < 2) {
        viewport()->update();
        return false;
    }
    // s and t are column indexes, c and b the matching row-list indexes. They differ as soon as a
    // bus with member rows lies in front. A t equal to the column count gives the row count as b,
    // which appends the column.
    int s = m_selectedColumn, t = m_dropColumn;
    const int c = GetColumnRowIndex(s);
    int b = GetColumnRowIndex(t);
    if (c < 0 || c >= m_doc->GetViewItemCount() || b < 0)
        return false;
    // The column table can be shorter than the row list. Without an entry for s, just the rows
    // move and the table is left alone.
    const bool hasEntry = s < static_cast<int>(m_columns.size());
    const ListColumn saved = hasEntry ? m_columns[static_cast<size_t>(s)] : ListColumn();
    auto takeEntry = [&] {
        if (hasEntry)
            m_columns.erase(m_columns.begin() + s);
    };
    // Captures t by reference, so it inserts at the place already corrected for the removal. The
    // saved entry carries the width and state along with the column, and the clamp keeps the
    // insert position within the table.
    auto putEntry = [&] {
        if (hasEntry)
            m_columns.insert(m_columns.begin() + std::min<size_t>(static_cast<size_t>(t), m_columns.size()), saved);
    };
    if (m_doc->GetViewItem(c)->IsBus()) {
        std::unique_ptr<CViewItemList> group = m_doc->DetachViewItemGroup(c);
        if (group) {
            // The entry is taken out after the rows have really been detached, and put back once
            // they have been inserted, which keeps the table and the row list in step.
            takeEntry();
            const int moved = static_cast<int>(group->size());
            // The target was counted with the moved rows still in place, so taking them out from
            // in front of it shifts it. A group of three rows at row 0 dropped before row 4 goes
            // in at row 1, while the column index drops by just one.
            if (c < b) {
                t -= 1;
                b -= moved;
            }
            if (m_doc->InsertViewItemGroup(b, std::move(*group)))
                putEntry();
        }
    } else {
        std::unique_ptr<CViewItem> row = m_doc->RemoveViewItemNoUpdate(c);
        if (row) {
            takeEntry();
            if (c < b) {
                t -= 1;
                b -= 1;
            }
            if (m_doc->InsertViewItemNoUpdate(b, std::move(row)))
                putEntry();
        }
    }
    m_doc->RebuildBuses(false);
    // t is now the column's place after the move, so the selection follows the moved column.
    m_selectedColumn = t;
    SelectDocRow(*m_doc, GetColumnRowIndex(t));
    m_doc->UpdateAllViews(nullptr, HintRowsChanged, nullptr);
    return true;
}

// Dropping before column k - 1 needs no correction, because the column is taken from behind the
// target: column 3 dropped before 2 becomes column 2. Column 0 cannot go further left.
void CListDataView::MoveColumnLeft(int k)
{
    if (k <= 0)
        return;
    m_selectedColumn = m_draggedColumn = k;
    m_dropColumn = k - 1;
    MoveColumn();
}

int CListDataView::MoveColumnRight(int k)
{
    const int last = GetColumnCount() - 1;
    if (k >= last || k < 0)
        return last;
    m_selectedColumn = m_draggedColumn = k;
    // The drop index counts the column while it is still in its old place, hence + 2. For k = 1
    // the drop is before column 3, and MoveColumn lowers that to 2 once the column is out. k + 1
    // would put it back where it was.
    m_dropColumn = k + 2;
    return MoveColumn() ? 1 : 0;
}

bool CListDataView::ToggleBusExpansion(CViewItem* bus)
{
    if (!m_doc || !bus)
        return false;
    const int r = m_doc->FindViewItemIndex(bus->GetId());
    const int k = GetColumnOfRow(r);
    // A bus that is not in the document, or is itself a member row, has no column and is refused.
    // The size check protects the m_columns accesses below.
    if (r < 0 || k < 0 || k >= static_cast<int>(m_columns.size()))
        return false;
    CViewHint hint{r, 0.0};
    SelectDocRow(*m_doc, r);
    // Read before the views are told, because the collapse offset is worked out from the width the
    // bus had while expanded and from the offset of that moment.
    const int oldWidth = m_columns[static_cast<size_t>(k)].width;
    const int offset = m_horzOffset;
    int width = kMinColumnWidth;
    if (bus->IsExpanded()) {
        m_doc->CollapseGroup(r);
        m_doc->UpdateAllViews(nullptr, HintBusCollapsed, &hint);
        // The view keeps its place, less the width the bus gave up.
        m_horzOffset = ListCollapseOffset(offset, oldWidth, width);
    } else {
        m_doc->ExpandGroup(r);
        width = BusContentWidth(*bus, true);
        m_doc->UpdateAllViews(nullptr, HintBusExpanded, &hint);
    }
    SetColumnWidth(k, width);
    // SetHorzRange may move the offset, so the value chosen above is put back after it, and the
    // scroll bars are then set to match.
    const int kept = m_horzOffset;
    SetHorzRange();
    m_horzOffset = kept;
    SyncScrollBars();
    RedrawBuffer();
    viewport()->update();
    return true;
}

// ---------------------------------------------------------------- the mouse

void CListDataView::LButtonDown(int x, int y)
{
    // Noted even while a run is on. The hand tool measures its first movement from this point.
    m_lastPoint = QPoint(x, y);
    if (IsRunning())
        return;
    if (m_handMode && y > m_geo.headerHeight) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    // A border takes precedence over the column beneath it: pressing near one starts a resize and
    // leaves the selection alone. In the header this applies with the hand tool on as well.
    m_resizedColumn = HitColumnBorder(x, y);
    if (m_resizedColumn == -1) {
        m_draggedColumn = ColumnFromX(x);
        if (m_draggedColumn >= 0)
            SelectColumn(m_draggedColumn);
    }
}

void CListDataView::ShowDropMark(int x)
{
    const int t = DropIndexFromX(x);
    // The mark stands on the left edge of column t in client coordinates. With widths 27, 40 and
    // 30 and offset 10, t = 2 gives -10 + 27 + 40 = 57. After the last column it moves two pixels
    // left, so t = 3 gives 87 - 2 = 85.
    int xm = -m_horzOffset;
    for (int i = 0; i < t && i < static_cast<int>(m_columns.size()); ++i)
        xm += m_columns[static_cast<size_t>(i)].width;
    if (t == static_cast<int>(m_columns.size()))
        xm -= 2;
    m_dropColumn = t;
    // Most moves stay within one drop place, so the header strip is repainted just when the mark
    // changes position.
    if (xm != m_dropMarkX) {
        m_dropMarkX = xm;
        viewport()->update(0, 0, m_geo.clientWidth, m_geo.headerHeight + 1);
    }
}

void CListDataView::BeginColumnDrag(int k, QPoint screen)
{
    // A small picture of the column rides with the pointer: a channel's probe colour or a bus's
    // bracket, and the name.
    const CViewItem* row = m_doc ? m_doc->GetViewItem(GetColumnRowIndex(k)) : nullptr;
    if (!row)
        return;
    if (!m_dragImage) {
        // The label has no parent, so Qt's parent ownership does not delete it. It is kept in
        // m_dragImage and reused by later drags.
        auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setObjectName("ListColumnDragImage");
        m_dragImage = label;
    }
    const QString name = QString::fromStdString(plat::AnsiForDisplay(row->GetName()));
    // The text box starts at 26 and the picture is 28 wider than the name, which leaves two pixels
    // spare on the right.
    QPixmap pix(28 + QFontMetrics(font()).horizontalAdvance(name), 18);
    pix.fill(QColor(186, 186, 186));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&pix);
        if (row->IsBus()) {
            p.setPen(Qt::black);
            p.drawRect(2, 3, 20, 11);
            p.drawLine(6, 8, 18, 8);
        } else {
            p.fillRect(4, 3, 16, 12, ListProbeColor(row->GetChannel()));
        }
        p.setPen(Qt::black);
        p.drawText(QRect(26, 0, pix.width() - 26, 18), Qt::AlignVCenter | Qt::AlignLeft, name);
    }
    static_cast<QLabel*>(m_dragImage)->setPixmap(pix);
    m_dragImage->resize(pix.size());
    m_dragImage->move(screen);
    m_dragImage->show();
}

void CListDataView::MouseMoveTo(int x, int y, bool leftHeld)
{
    if (!m_doc || IsRunning() || m_doc->GetShownItemCount() == 0)
        return;
    const int H = m_geo.headerHeight;
    if (m_handMode && y > H && !leftHeld)
        SetToolCursor(kCursorHand);
    // The wait cursor that leaving the hand tool shows lasts until the mouse moves.
    if (!m_handMode && !leftHeld && viewport()->cursor().shape() == Qt::WaitCursor)
        viewport()->setCursor(Qt::ArrowCursor);
    // Pulls the table with the pointer. Both SampleAtY calls come before any scrolling, so they
    // read the same row layout. The position panes get the same centre row as this view, which
    // keeps the panes level. With v = 20 and first = 100, the centre is row 110.
    if (leftHeld && m_handMode && y > H) {
        const int R = m_geo.rowHeight;
        const int v = (m_geo.clientHeight - H) / R;
        const int d = SampleAtY(x, y) - SampleAtY(m_lastPoint.x(), m_lastPoint.y());
        const int first = ListHandDragFirstRow(m_first, d, m_doc->GetRecordLength(), v);
        const int c = first + v / 2;
        for (CDocView* view : m_doc->GetViews())
            if (view->GetViewKind() == DocViewKind::ListPosView)
                if (auto* pos = dynamic_cast<CListPosView*>(view))
                    pos->CenterOnSample(c);
        CenterOnSample(c);
        int total = 0;
        for (const ListColumn& col : m_columns)
            total += col.width;
        const int dx = x - m_lastPoint.x();
        // The upper limit is applied first and 0 last, so a table narrower than the pane ends at 0
        // and not at a negative offset. With a total of 900, a client width of 500, offset 380 and
        // dx = -40, 420 is cut to 400.
        const int offset = std::max(std::min(m_horzOffset - dx, total - m_geo.clientWidth), 0);
        if (offset != m_horzOffset) {
            m_horzOffset = offset;
            RedrawBuffer();
            viewport()->repaint();
            SyncScrollBars();
        }
    }
    // Updated after the hand drag has used the previous point, so each move scrolls by its own
    // step and not by the whole distance since the press.
    m_lastPoint = QPoint(x, y);
    // The rest concerns the header. A column drag that strays down into the rows keeps its last
    // drop mark until the pointer returns or the button is released.
    if (IsSearchOpen() || y > H)
        return;
    if (!leftHeld) {
        if (HitColumnBorder(x, y) < 0 && !m_handMode)
            viewport()->setCursor(Qt::ArrowCursor);
    } else if (m_resizedColumn >= 0) {
        ResizeColumn(x);
    } else if (m_draggedColumn >= 0) {
        const QPoint screen = viewport()->mapToGlobal(QPoint(x, y));
        if (m_dragStarted) {
            if (m_dragImage)
                m_dragImage->move(screen);
            SetAutoScroll(x > m_geo.clientWidth ? 2 : x < 0 ? 1 : 0);
            ShowDropMark(x);
        } else {
            // Set before the mark is placed, since DropMarkX reports -1 until a drag has started.
            m_dragStarted = true;
            viewport()->setCursor(Qt::DragMoveCursor);
            BeginColumnDrag(m_draggedColumn, screen);
            ShowDropMark(x);
        }
    }
}

void CListDataView::LButtonUp(int x, int)
{
    if (IsRunning())
        return;
    if (m_dragStarted) {
        // Worked out again from the release point, because moves below the header do not update
        // m_dropColumn and the table may have scrolled since the last mark.
        m_dropColumn = DropIndexFromX(x);
        SetAutoScroll(0);
        if (m_dragImage)
            m_dragImage->hide();
        // The drag state is cleared before MoveColumn, so the redraws it sets off no longer show a
        // drop mark.
        m_dragStarted = false;
        m_dropMarkX = -1;
        viewport()->setCursor(Qt::ArrowCursor);
        MoveColumn();
        viewport()->update();
    }
    m_resizedColumn = -1;
    m_draggedColumn = -1;
}

void CListDataView::LButtonDblClk(int x, int y)
{
    if (!m_doc || IsRunning())
        return;
    if (m_handMode)
        viewport()->setCursor(Qt::ClosedHandCursor);
    if (IsSearchOpen())
        return;
    const int k = ColumnFromX(x);
    if (k < 0)
        return;
    CViewItem* row = m_doc->GetViewItem(GetColumnRowIndex(k));
    int s = 0;
    for (int i = 0; i < k; ++i)
        s += m_columns[static_cast<size_t>(i)].width;
    // The hit box for the bus bracket is in table coordinates, from 5 to 45 pixels past the
    // column's left edge. With that edge at 67, offset 10 and x = 70, p is 80 and lies between 72
    // and 112, so the bus toggles.
    const int p = x + m_horzOffset;
    if (row && row->IsBus() && s + 5 < p && p < s + 45 && 5 < y && y < 38)
        ToggleBusExpansion(row);
}

void CListDataView::RButtonDown(int x, int)
{
    if (IsRunning())
        return;
    // The press selects the column, so the menu opened on release acts on the one under the
    // pointer.
    m_draggedColumn = ColumnFromX(x);
    if (m_draggedColumn >= 0)
        SelectColumn(m_draggedColumn);
}

void CListDataView::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        LButtonDown(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        RButtonDown(p.x(), p.y());
    setFocus();
}

void CListDataView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The comparison is exact: with a second button down as well, the left button does not count
    // as held.
    MouseMoveTo(p.x(), p.y(), e->buttons() == Qt::LeftButton);
}

void CListDataView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        LButtonUp(p.x(), p.y());
        return;
    }
    if (e->button() != Qt::RightButton)
        return;
    if (p.y() > m_geo.headerHeight) {
        // The rows' menu is the frame's.
        if (m_keys) {
            const QPoint g = viewport()->mapToGlobal(p);
            m_keys->ContextMenuAt(g.x(), g.y());
        }
    } else if (ColumnFromX(p.x()) >= 0) {
        ShowContextMenu(p);
    }
}

void CListDataView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        LButtonDblClk(p.x(), p.y());
    }
}

// ---------------------------------------------------------------- column menu

bool CListDataView::IsColumnCommandEnabled(unsigned id) const
{
    // Without a document IsSearchOpen is true, so the commands that test busy are off then too.
    const bool busy = IsRunning() || IsSearchOpen();
    switch (id) {
    case ID_SAMPLING_SETUP:
    case ID_CHANNELS_SETUP: return !busy;
    case ID_AUTO_SIZE: return true;
    case ID_MOVE_LEFT: return m_selectedColumn >= 1 && !busy;
    case ID_MOVE_RIGHT:
        return m_doc && m_selectedColumn >= 0 && m_selectedColumn < m_doc->GetViewItemCount() - 1 &&
               m_selectedColumn < GetColumnCount() - 1 && !busy;
    default: return false;
    }
}

bool CListDataView::RunColumnCommand(unsigned id)
{
    // The rule is checked again here, so a caller that bypasses the menu cannot run a disabled
    // command.
    if (!m_doc || !IsColumnCommandEnabled(id))
        return false;
    switch (id) {
    case ID_SAMPLING_SETUP: return m_doc->DoSetupDialog(CVelmoraDoc::kSamplingSetup);
    case ID_CHANNELS_SETUP: return m_doc->DoSetupDialog(2);
    case ID_AUTO_SIZE: m_doc->UpdateAllViews(nullptr, HintRowsChanged, nullptr); return true;
    case ID_MOVE_LEFT: MoveColumnLeft(m_selectedColumn); return true;
    case ID_MOVE_RIGHT: MoveColumnRight(m_selectedColumn); return true;
    default: return false;
    }
}

void CListDataView::ShowContextMenu(QPoint client)
{
    BCMenu menu(this);
    menu.setObjectName("LISTITEM");
    auto keyText = [this](unsigned menuId, const char* text, unsigned keyId) {
        const std::string key = m_shortcutText ? m_shortcutText(keyId) : std::string();
        (void)menuId;
        return ShortcutMenuText(plat::TranslateText(text), key);
    };
    // Both texts stay in local strings because LoadItems is given pointers into them.
    const std::string group = keyText(ID_GROUP_BUS, "Group into Bus", kGroupKeyCommand);
    const std::string ungroup = keyText(ID_UNGROUP_BUS, "Ungroup from Bus", kUngroupKeyCommand);
    menu.LoadItems({{ID_SAMPLING_SETUP, "Sampling Setup ..."}, {ID_CHANNELS_SETUP, "Channels Setup ..."},
                    {0, nullptr}, {ID_GROUP_BUS, group.c_str()}, {ID_UNGROUP_BUS, ungroup.c_str()}, {0, nullptr}});
    QMenu* format = menu.addMenu(QString::fromStdString(plat::TranslateText("Format Row")));
    const std::pair<unsigned, const char*> formatItems[] = {
        {ID_AUTO_SIZE, "Auto Size"}, {ID_MOVE_LEFT, "Move Left"}, {ID_MOVE_RIGHT, "Move Right"},
        {ID_HIDE, "Hide"},           {ID_SHOW_ALL, "Show All"}};
    // The id travels as the action's data, which FindAction and the result of exec read back.
    for (const auto& [id, text] : formatItems)
        format->addAction(QString::fromStdString(plat::TranslateText(text)))->setData(id);
    menu.addSeparator();
    menu.addAction(QString::fromStdString(plat::TranslateText("Rename")))->setData(ID_RENAME);
    // The two set-up items show their icons (333, 313) and keep their texts.
    menu.ModifyODMenu(ID_SAMPLING_SETUP, nullptr, 333);
    menu.ModifyODMenu(ID_CHANNELS_SETUP, nullptr, 313);
    for (unsigned id : {ID_SAMPLING_SETUP, ID_CHANNELS_SETUP, ID_GROUP_BUS, ID_UNGROUP_BUS, ID_AUTO_SIZE, ID_MOVE_LEFT,
                        ID_MOVE_RIGHT, ID_HIDE, ID_SHOW_ALL, ID_RENAME})
        if (QAction* a = FindAction(menu, id))
            a->setEnabled(IsColumnCommandEnabled(id));
    // Taking the runner out is how it is read. It is put back after its call, so while it runs no
    // runner is installed.
    BCMenu::TrackRunner runner = BCMenu::SetTrackRunner(nullptr);
    unsigned chosen = 0;
    if (runner) {
        chosen = runner(menu);
        BCMenu::SetTrackRunner(runner);
        // An id the runner returns counts just when this menu has it and it is enabled; otherwise
        // nothing is run.
        QAction* a = FindAction(menu, chosen);
        if (!a || !a->isEnabled())
            chosen = 0;
    } else if (QAction* a = menu.exec(viewport()->mapToGlobal(client))) {
        chosen = a->isEnabled() ? a->data().toUInt() : 0;
    }
    if (chosen)
        RunColumnCommand(chosen);
}

}  // namespace velmora
