// Dragging a row of the signal tree to a new place: the drop target under the
// pointer, the triangle marker, the drop itself and the auto-scroll of the
// waveform views while the pointer is held above or below the tree.
#include "signal_tree.h"

#include "platform/message_box.h"
#include "platform/string_table.h"
#include "tree_doc_ops.h"
#include "velmora_doc.h"
#include "wave_view.h"

#include <QPainter>
#include <QPolygon>
#include <QTimer>

namespace velmora {

namespace {

// Moves the document's selected row by turning the pointer's place into a drop mode and a row
// index. OnBeginDrag sets m_bCapture, DragOver then fills m_nDropMode, m_nDropIndex and
// m_markerPos while the mouse moves, and DrawOverlay paints from them. On release OnLButtonUp has
// DropRow apply the target to the document's rows, then clears it. The dragged row is looked up
// through the selection at every step, so the selection has to stay put during a drag. The index
// counts rows as they stand once the dragged row has left the list, and DropRow depends on that.
QColor Colour(uint32_t c)
{
    // The lowest byte is red, so 0xDC5050 gives red 80, green 80, blue 220.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int Middle(const QRect& line)
{
    return line.top() + line.height() / 2;
}

}  // namespace

void CSignalTreeCtrl::OnBeginDrag(HTREEITEM)
{
    const CViewItem* S = Selected();
    if (!S || m_bGesture)
        return;
    if (!S->GetTreeItem() || m_pDoc->IsRunning())
        return;
    m_bCapture = true;
    m_dragImage = CreateDragImage(S->GetTreeItem());
    m_dragPos = m_pressPoint;
    // With no target yet, a release straight away makes DropRow return false on the index of -1.
    m_nDropMode = kDropNone;
    m_nDropIndex = -1;
    update();
}

void CSignalTreeCtrl::OnMouseMove(const QPoint& p, bool leftHeld)
{
    if (IsBusy())
        return;
    UpdateAutoScroll(p);
    DragOver(p);
    // The base class call can start the drag through OnBeginDrag, so the earlier state is kept to
    // notice that change.
    const bool dragging = m_bCapture;
    CChannelTreeCtrl::OnMouseMove(p, leftHeld);
    // The move that began the drag may already have come far (moves that queue up behind a
    // redraw arrive as one): it takes its target at once.
    if (!dragging && m_bCapture)
        DragOver(p);
}

void CSignalTreeCtrl::OnLButtonUp(const QPoint& p)
{
    if (!m_bCapture) {
        DefaultLButtonUp(p);
        return;
    }
    m_dragImage = QPixmap();
    StopAutoScroll();
    // The drop reads the mode and index, so it must run before they are reset below. Auto-scroll
    // is already stopped because the drop may put up a message box.
    DropRow();
    m_bCapture = false;
    m_markerPos = QPoint(-100, -100);
    m_nDropMode = kDropNone;
    m_nDropIndex = -1;
    update();
    CChannelTreeCtrl::OnLButtonUp(p);
}

bool CSignalTreeCtrl::DragOver(const QPoint& p)
{
    if (!m_bCapture || !m_pDoc)
        return false;
    m_dragPos = p;
    update();
    HTREEITEM item = HitTest(p);
    if (!item)
        return false;
    const int t = m_pDoc->FindRowByTreeItem(item);
    const CViewItem* T = m_pDoc->GetViewItem(t);
    const int s = m_pDoc->GetSelectedRow();
    const CViewItem* D = Selected();
    // Leaving here keeps the previous target, so a release over the dragged row itself still uses
    // the last one found.
    if (!T || !D || t == s)
        return false;
    QRect line;
    GetItemRect(item, line, false);
    const int top = line.top(), bottom = line.top() + line.height(), middle = Middle(line);
    // The exact middle counts as the upper half: for a line with top 100 and height 20, y 110 is
    // upper and y 111 is lower.
    const bool lower = p.y() > middle;
    int mode = kDropNone, index = -1;
    QPoint marker(line.left() + kDropMarkerOffset, top);
    if (!T->IsBus() && T->GetBusId() == -1) {
        mode = kDropTopLevel;
        index = lower ? t + 1 : t;
        marker.setY(lower ? bottom : top);
    } else if (T->IsBus()) {
        mode = lower ? kDropIntoBus : kDropTopLevel;
        index = t;
        marker.setY(lower ? middle : top);
    } else if (D->GetBusId() != -1 && D->GetBusId() == T->GetBusId()) {
        mode = kDropWithinBus;
        // Moving among members of one bus keeps the bus, so the index is a plain row position,
        // before or after the member under the pointer.
        index = std::max(0, FindRowIndexById(T->GetId()));
        if (lower)
            ++index;
        marker.setY(lower ? bottom : top);
    } else {
        // A member of another bus stands for its whole bus: the index and the marker go to the bus
        // row.
        mode = kDropIntoBus;
        index = std::max(0, FindRowIndexById(T->GetBusId()));
        QRect busLine;
        const CViewItem* bus = m_pDoc->GetViewItem(index);
        if (bus && GetItemRect(bus->GetTreeItem(), busLine, false))
            marker = QPoint(busLine.left() + kDropMarkerOffset, Middle(busLine));
        else
            marker.setY(middle);
    }
    // The index after the dragged row (with its members) has left the list.
    if (index > s) {
        // Dragging row 0 below row 2 gives 3, then 2, its place once row 0 is gone. A bus at row 0
        // with three members dropped below row 5 goes from 6 to 5, then to 2.
        --index;
        if (D->IsBus())
            index -= m_pDoc->GetChildItemCount(D);
    }
    // The lower half of one top-level row and the upper half of the next give the same index, so
    // the marker stays still between them.
    if (mode != m_nDropMode || index != m_nDropIndex) {
        m_nDropMode = mode;
        m_nDropIndex = index;
        m_markerPos = marker;
        update();
    }
    return true;
}

void CSignalTreeCtrl::DrawOverlay(QPainter& p)
{
    if (!m_bCapture)
        return;
    if (!m_dragImage.isNull()) {
        p.setOpacity(0.6);
        p.drawPixmap(m_dragPos, m_dragImage);
        p.setOpacity(1.0);
    }
    if (m_nDropMode == kDropNone)
        return;
    const int x = m_markerPos.x(), y = m_markerPos.y();
    QPolygon tri;
    tri << QPoint(x - 6, y - 4) << QPoint(x + 6, y) << QPoint(x - 6, y + 4);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Colour(kDropMarkerColour), 1));
    p.setBrush(Colour(kDropMarkerColour));
    p.drawPolygon(tri);
}

bool CSignalTreeCtrl::BusHasDataChannel(int busRowIndex, int dataChannel) const
{
    const CViewItem* group = m_pDoc ? m_pDoc->GetViewItem(busRowIndex) : nullptr;
    if (!group)
        return false;
    for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i)
        if (!r->IsBus() && r->GetBusId() == group->GetId() && r->GetDataChannel() == dataChannel)
            return true;
    return false;
}

bool CSignalTreeCtrl::DropRow()
{
    if (!m_pDoc)
        return false;
    const int s = m_pDoc->GetSelectedRow();
    int i = m_nDropIndex;
    CViewItem* D = Selected();
    if (m_pDoc->GetViewItemCount() < 2 || i < 0 || s < 0 || !D)
        return false;
    // A member that is its bus's only one takes the bus row with it.
    auto lastMemberCorrection = [&] {
        const CViewItem* parent = m_pDoc->GetParentItem(D);
        // The bus row lies above its member, so an index at or past s shifts by one more. With the
        // bus at 2, its only member at 3 and a drop below row 5, the index 5 becomes 4.
        if (parent && m_pDoc->GetChildItemCount(parent) == 1 && i != 0 && s <= i)
            --i;
    };
    if (D->IsBus()) {
        // A bus moves with its members and only to the top level; in the other modes its rows stay
        // as they are.
        if (m_nDropMode == kDropTopLevel) {
            std::unique_ptr<CViewItemList> group = m_pDoc->DetachViewItemGroup(s);
            if (group)
                m_pDoc->InsertViewItemGroup(std::min(i, m_pDoc->GetViewItemCount()), std::move(*group));
            treeops::SelectRow(*m_pDoc, i);
        }
    } else if (m_nDropMode == kDropTopLevel) {
        lastMemberCorrection();
        std::unique_ptr<CViewItem> row = m_pDoc->RemoveViewItemNoUpdate(s);
        if (!row)
            return false;
        m_pDoc->InsertViewItemNoUpdate(std::min(i, m_pDoc->GetViewItemCount()), std::move(row));
        treeops::SelectRow(*m_pDoc, i);
    } else if (m_nDropMode == kDropWithinBus) {
        // The bus id is read before the removal and set again afterwards, so the row stays a
        // member whatever the removal does to it.
        const int32_t b = D->GetBusId();
        if (b < 0)
            return false;
        std::unique_ptr<CViewItem> row = m_pDoc->RemoveViewItemNoUpdate(s);
        if (!row)
            return false;
        row->SetBusId(b);
        m_pDoc->InsertViewItemNoUpdate(std::min(i, m_pDoc->GetViewItemCount()), std::move(row));
        treeops::SelectRow(*m_pDoc, s);
    } else if (m_nDropMode == kDropIntoBus) {
        // The row is still in the list here, so the index is turned back to the current numbering:
        // with s 1 and the bus at row 4, i is 3 and g is 4.
        const int g = i >= s ? i + 1 : i;
        if (!m_pDoc->GetViewItem(g))
            return false;
        // Checked before anything is removed, so a refused drop leaves the rows untouched.
        if (BusHasDataChannel(g, D->GetDataChannel())) {
            plat::MessageBox(plat::LoadString(kTextSameHardwareChannel), plat::kMessageBoxCaption,
                             plat::MB_OK | plat::MB_ICONWARNING);
        } else {
            lastMemberCorrection();
            std::unique_ptr<CViewItem> row = m_pDoc->RemoveViewItemNoUpdate(s);
            if (!row)
                return false;
            const int k = m_pDoc->AddChannelToGroup(i, row, false);
            // A row the bus did not take goes back where it was.
            if (row)
                m_pDoc->InsertViewItemNoUpdate(std::min(s, m_pDoc->GetViewItemCount()), std::move(row));
            if (k > 0)
                treeops::SelectRow(*m_pDoc, k);
        }
    }
    m_pDoc->RebuildBuses(false);
    Hints14();
    return true;
}

void CSignalTreeCtrl::UpdateAutoScroll(const QPoint& p)
{
    int direction = 0;
    if (m_bCapture) {
        // Only a point strictly outside the tree's height scrolls; y equal to ClientHeight() does
        // not.
        if (p.y() > ClientHeight())
            direction = 2;
        else if (p.y() < 0)
            direction = 1;
    }
    m_nAutoScroll = direction;
    // A running timer is left alone, because starting it again on every move would keep putting
    // off its next tick.
    if (direction == 0)
        m_autoScrollTimer->stop();
    else if (!m_autoScrollTimer->isActive())
        m_autoScrollTimer->start(s_autoScrollIntervalMs);
}

bool CSignalTreeCtrl::IsAutoScrolling() const
{
    return m_autoScrollTimer && m_autoScrollTimer->isActive();
}

void CSignalTreeCtrl::StopAutoScroll()
{
    m_nAutoScroll = 0;
    if (m_autoScrollTimer)
        m_autoScrollTimer->stop();
}

void CSignalTreeCtrl::ScrollWaveViews(int code)
{
    if (!m_pDoc)
        return;
    for (CDocView* view : m_pDoc->GetViews())
        if (auto* wave = dynamic_cast<CWaveView*>(view))
            wave->OnVScroll(code, 0, false);
}

}  // namespace velmora
