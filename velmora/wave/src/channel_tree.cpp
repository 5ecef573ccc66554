/*
 * Paints the signal tree's rows into an off-screen picture and keeps a selection of several rows
 * apart from the tree's caret. Painting runs in two passes: every shown row first, then the
 * selected rows again over their own band, with MakeChannelLabel supplying the text for each pass.
 * Selection and snapshot hold plain pointers to rows of the document, so they are read through
 * GetSelectedRow and GetSnapshotRow, which look the pointer up in the document again. Qt mouse and
 * key events are turned into virtual handlers, which update the selection where needed and then
 * hand over to the base tree's default handling.
 */
#include "channel_tree.h"

#include "tree_doc_ops.h"
#include "velmora_doc.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace velmora {

namespace {

// The lowest byte is red, as in a COLORREF, so kBlue (0xFF0000) becomes QColor(0, 0, 255).
QColor Colour(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QFont TreeFont()
{
    QFont f(CChannelTreeCtrl::kFontFamily);
    f.setPixelSize(CChannelTreeCtrl::kFontPixels);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Facts about one row that both label passes share. isIn and isOut can be true only with tm, and
// isSync only with stack.
struct LabelParts {
    bool tm = false, stack = false, isSync = false, isIn = false, isOut = false;
    std::string port, unit;
};

LabelParts ReadParts(const CVelmoraDoc& doc, const CViewItem& row)
{
    LabelParts s;
    const CParamClass& p = doc.GetParam();
    const CStackedUnits& units = p.GetStackedUnits();
    const int ch = row.GetChannel();
    s.tm = p.IsTriggerModuleActive();
    s.isIn = s.tm && ch == doc.GetTriggerModuleInChannel();
    s.isOut = s.tm && ch == treeops::TriggerModuleOutChannel(doc);
    s.stack = units.m_bEnabled != 0;
    s.isSync = s.stack && ch == units.m_nSyncChannel;
    s.port = CChannelTreeCtrl::GetPortName(ch);
    // The unit stays empty for the sync channel and when no DSO is stacked, so labels can append
    // it without a test.
    if (s.stack && !s.isSync && treeops::IsDsoStacked(doc))
        s.unit = units.GetUnitLabel(row.GetDataChannel());
    return s;
}

}  // namespace

// Builds the text in two stages: the first chain puts the trigger module ahead of stacking and
// settles blueTail, and pass 2 then replaces the text alone. Each result starts with t, which
// DrawLabel relies on.
TreeRowLabel MakeChannelLabel(const CVelmoraDoc& doc, const CViewItem& row, const std::string& t, int pass)
{
    const LabelParts s = ReadParts(doc, row);
    TreeRowLabel out;
    // Pass 1's order decides the tail colour in both passes.
    if (s.isIn) {
        out = {t + "  (OSTM)", true};
    } else if (s.isOut) {
        out = {t + "  (DUT)", true};
    } else if (s.tm) {
        // With the trigger module active, a sync row that is neither input nor output shows its
        // port here with a blue tail. In pass 2 the same row reads "(SYNC)" and keeps the blue.
        out = {t + "  " + s.port, s.isSync};
    } else if (s.isSync) {
        out = {t + " " + " (SYNC)", true};
    } else if (s.stack) {
        out = {t + " " + s.unit + s.port, false};
    } else {
        out = {t + "  " + s.port, false};
    }
    if (pass != 2)
        return out;
    // The selection pass: the stacking cases first, then the trigger module's rows.
    if (s.isSync)
        out.text = t + "  (SYNC)";
    else if (s.stack)
        out.text = t + " " + s.unit + s.port;
    else
        out.text = t + "  " + s.port;
    // Tested after the stacking cases, so an input or output row overwrites the text they chose,
    // even on the sync channel.
    if (s.isIn)
        out.text = t + "  " + s.unit + "(OSTM)";
    else if (s.isOut)
        out.text = t + "  " + s.unit + "(DUT)";
    return out;
}

CChannelTreeCtrl::CChannelTreeCtrl(QWidget* parent) : COwnerTreeCtrl(parent)
{
    setFont(TreeFont());
    // Tells Qt not to erase the background before painting; paintEvent covers the whole widget
    // with the rendered picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CChannelTreeCtrl::~CChannelTreeCtrl() = default;

bool CChannelTreeCtrl::SetDocument(CVelmoraDoc* doc)
{
    m_pDoc = doc;
    // Queries already in place are kept, so ones given to SetBusQueries before the document win
    // over the document's own.
    if (doc && !m_buses)
        m_buses = MakeDocTreeBuses(*doc);
    return doc != nullptr;
}

void CChannelTreeCtrl::SetBusQueries(std::shared_ptr<ITreeBusQueries> buses)
{
    m_buses = std::move(buses);
    // Without a document the queries stay null until SetDocument creates them.
    if (!m_buses && m_pDoc)
        m_buses = MakeDocTreeBuses(*m_pDoc);
}

bool CChannelTreeCtrl::IsBusy() const
{
    return m_pDoc && treeops::IsBusy(*m_pDoc);
}

bool CChannelTreeCtrl::IsLiveRow(const CViewItem* row) const
{
    if (!row || !m_pDoc)
        return false;
    // Compares addresses and never reads through row, so the question can be asked of a pointer
    // whose row has already left the document.
    for (int i = 0; const CViewItem* r = m_pDoc->GetViewItem(i); ++i)
        if (r == row)
            return true;
    return false;
}

CViewItem* CChannelTreeCtrl::GetRowOfItem(HTREEITEM item) const
{
    if (!m_pDoc || !item)
        return nullptr;
    for (int i = 0; CViewItem* row = m_pDoc->GetViewItem(i); ++i)
        if (row->GetChannel() < m_pDoc->GetChannelCount() && row->GetTreeItem() == item)
            return row;
    return nullptr;
}

bool CChannelTreeCtrl::AddToSelection(HTREEITEM item)
{
    CViewItem* row = GetRowOfItem(item);
    return row ? AddRowToSelection(row) : false;
}

// Does not look for duplicates: a caller that may add a row twice has to ask IsRowSelected first,
// as the Ctrl click does.
bool CChannelTreeCtrl::AddRowToSelection(CViewItem* row)
{
    if (!row)
        return false;
    m_aSelection.push_back(row);
    // Recomputed on each add, so the flag turns true with the second row and goes back to false
    // with the first row added after a clear.
    if (m_pDoc)
        m_pDoc->SetMultiRowSelection(m_aSelection.size() > 1);
    return true;
}

bool CChannelTreeCtrl::ClearSelection()
{
    m_aSelection.clear();
    return true;
}

CViewItem* CChannelTreeCtrl::GetSelectedRow(int i) const
{
    if (i < 0 || i >= GetSelectedCount())
        return nullptr;
    CViewItem* row = m_aSelection[static_cast<size_t>(i)];
    // A row that has left the document still occupies its place, so null can come back for an
    // index below GetSelectedCount().
    return IsLiveRow(row) ? row : nullptr;
}

bool CChannelTreeCtrl::IsRowSelected(const CViewItem* row) const
{
    return std::find(m_aSelection.begin(), m_aSelection.end(), row) != m_aSelection.end();
}

bool CChannelTreeCtrl::SelectRange()
{
    if (!m_pDoc || m_nAnchor < 0 || m_nLast < 0)
        return false;
    const CViewItem* anchor = m_pDoc->GetViewItem(m_nAnchor);
    // The anchor must be a plain channel row outside any bus. This is checked before the clear, so
    // a refused range leaves the old selection as it was.
    if (!anchor || anchor->IsBus() || anchor->GetBusId() != -1)
        return false;
    ClearSelection();
    // min and max let the range run either way: anchor 5 and last 2 select rows 2 to 5. Bus rows
    // and bus members in between are passed over.
    for (int i = std::min(m_nAnchor, m_nLast); i <= std::max(m_nAnchor, m_nLast); ++i) {
        const CViewItem* row = m_pDoc->GetViewItem(i);
        if (!row || row->IsBus() || row->GetBusId() != -1)
            continue;
        AddToSelection(row->GetTreeItem());
    }
    return true;
}

int CChannelTreeCtrl::TakeSelectionSnapshot()
{
    m_aSnapshot.clear();
    for (int i = 0; i < GetSelectedCount(); ++i)
        if (CViewItem* row = GetSelectedRow(i))
            m_aSnapshot.push_back(row);
    return GetSnapshotCount();
}

CViewItem* CChannelTreeCtrl::GetSnapshotRow(int i) const
{
    if (i < 0 || i >= GetSnapshotCount())
        return nullptr;
    CViewItem* row = m_aSnapshot[static_cast<size_t>(i)];
    return IsLiveRow(row) ? row : nullptr;
}

std::string CChannelTreeCtrl::GetPortName(int c)
{
    if (c < 0 || c > CViewItem::kMaxUnitChannel)
        return std::string();
    // Eight channels to a letter, after a leading space: channel 13 gives 13 / 8 = 1 and 13 % 8 =
    // 5, hence " B5".
    return std::string{' ', static_cast<char>('A' + c / 8), static_cast<char>('0' + c % 8)};
}

bool CChannelTreeCtrl::GetBusModuleText(const CViewItem* row, std::string& text) const
{
    // text is left untouched when the row does not qualify, so callers must test the result before
    // using it.
    if (!row || !m_buses || !m_buses->Exists(row->GetId()) || !m_buses->IsProtocolBus(row->GetId()))
        return false;
    text = m_buses->GetModuleText(row->GetId());
    return true;
}

bool CChannelTreeCtrl::CheckTriggerModuleRows()
{
    if (!m_pDoc)
        return false;
    CParamClass& p = m_pDoc->GetParam();
    if (!p.IsTriggerModuleActive())
        return false;
    // Both rows must still be found by their ids; losing either one is enough to switch the module
    // off.
    if (m_pDoc->FindViewItemById(p.GetTcInItemId()) && m_pDoc->FindViewItemById(p.GetTcOutItemId()))
        return false;
    p.SetTriggerModuleActive(false);
    p.ResetTriggerModule();
    return true;
}

// ---- painting ----

QImage CChannelTreeCtrl::Render()
{
    // A zero-sized QImage would be null and could not be painted on, hence at least one pixel each
    // way.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter p(&image);
    DrawRows(p);
    DrawOverlay(p);
    return image;
}

void CChannelTreeCtrl::paintEvent(QPaintEvent*)
{
    // The full picture is composed off-screen and copied in one step, so half-drawn rows never
    // reach the screen.
    const QImage image = Render();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void CChannelTreeCtrl::DrawTriangle(QPainter& p, const QRect& rc, HTREEITEM item)
{
    const int l = rc.left(), t = rc.top();
    QPolygon tri;
    // The triangle sits in the space left of the text rectangle. Expanded, it points down with its
    // tip at t + 15; collapsed, it points right with its tip at l - 25.
    if (GetItemState(item) & TVIS_EXPANDED)
        tri << QPoint(l - 35, t + 5) << QPoint(l - 25, t + 5) << QPoint(l - 30, t + 15);
    else
        tri << QPoint(l - 35, t + 5) << QPoint(l - 25, t + 10) << QPoint(l - 35, t + 15);
    p.setPen(QPen(Colour(kBlack), 1));
    p.setBrush(Colour(kBlack));
    p.drawPolygon(tri);
}

void CChannelTreeCtrl::DrawChannelMark(QPainter& p, const QRect& rc, const CViewItem& row)
{
    const int l = rc.left(), t = rc.top();
    p.setPen(Qt::NoPen);
    // A bus member gets a small round mark close to its name, while a free channel gets the larger
    // four-cornered one below. In both, the grey shadow goes down first so the coloured shape
    // covers part of it.
    if (row.GetBusId() != -1) {
        p.setBrush(Colour(kMarkShadow));
        p.drawEllipse(QRectF(l - 10, t + 8, 8, 8));
        p.setBrush(Colour(row.GetColor()));
        p.drawEllipse(QRectF(l - 9, t + 7, 8, 8));
        return;
    }
    p.setBrush(Colour(kMarkShadow));
    p.drawEllipse(QRectF(l - 17, t + 9, 8, 8));
    QPolygon quad;
    quad << QPoint(l - 16, t + 10) << QPoint(l - 3, t + 5) << QPoint(l - 10, t + 16) << QPoint(l - 15, t + 16);
    p.setBrush(Colour(row.GetColor()));
    p.drawPolygon(quad, Qt::OddEvenFill);
}

void CChannelTreeCtrl::DrawLabel(QPainter& p, const QRect& rc, const std::string& label, const std::string& name,
                                 uint32_t tail)
{
    // The box is far wider than a row so that long names are not cut or wrapped at the text
    // rectangle.
    const QRectF box(rc.left(), rc.top() + 5, 4096, rc.height() + 20);
    p.setPen(Colour(tail));
    // The whole label is drawn in the tail colour and the name is then drawn over it in black from
    // the same origin, which leaves only the tail coloured. This works only while label begins
    // with name.
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, ToDisplay(label));
    p.setPen(Colour(kBlack));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, ToDisplay(name));
}

void CChannelTreeCtrl::DrawBusLabel(QPainter& p, const QRect& rc, const CViewItem& row, const std::string& name)
{
    std::string module;
    if (GetBusModuleText(&row, module))
        DrawLabel(p, rc, name + " " + module, name, kBlue);
    else
        DrawLabel(p, rc, name, name, kBlack);
}

void CChannelTreeCtrl::DrawReverse(QPainter& p, const QRect& rc, const CViewItem& row)
{
    const int dc = row.GetDataChannel();
    // The range is tested before m_invert is indexed, so a row without a valid data channel simply
    // gets no overline.
    if (!m_pDoc || dc < 0 || dc >= CVelmoraDoc::kDataChannels || !m_pDoc->m_invert[static_cast<size_t>(dc)])
        return;
    p.setPen(QPen(Colour(kBlue), 2));
    p.drawLine(QPointF(rc.left(), rc.top() + 4), QPointF(rc.left() + rc.width() - 3, rc.top() + 4));
}

void CChannelTreeCtrl::DrawRows(QPainter& p)
{
    if (!m_pDoc || m_pDoc->GetViewItemCount() == 0)
        return;
    p.setFont(font());
    p.fillRect(rect(), Colour(kPaneBackground));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int cl = 0, cw = width();
    bool checked = false;
    // Pass 1: every shown row.
    for (int i = 0; CViewItem* row = m_pDoc->GetViewItem(i); ++i) {
        if (!row->IsShown())
            continue;
        HTREEITEM item = row->GetTreeItem();
        QRect rc;
        if (!item || !GetItemRect(item, rc, true))
            continue;
        const std::string name = GetItemText(item);
        p.fillRect(QRect(cl, rc.top(), cw, rc.height()), Colour(kRowBand));
        // Rows at or past the channel count show just their grey name, without mark, port or
        // overline.
        if (row->GetChannel() >= m_pDoc->GetChannelCount()) {
            p.setPen(Colour(kGreyText));
            p.drawText(QRectF(rc.left(), rc.top() + 3, 4096, rc.height() + 20), Qt::AlignLeft | Qt::AlignTop,
                       ToDisplay(name));
        } else if (row->IsBus()) {
            DrawTriangle(p, rc, item);
            DrawBusLabel(p, rc, *row, name);
        } else {
            DrawChannelMark(p, rc, *row);
            // Runs once per paint, before the first channel label is built, because
            // MakeChannelLabel reads the trigger module state that this call may switch off.
            if (!checked) {
                CheckTriggerModuleRows();
                checked = true;
            }
            const TreeRowLabel label = MakeChannelLabel(*m_pDoc, *row, name, 1);
            DrawLabel(p, rc, label.text, name, label.blueTail ? kBlue : kGreyText);
            DrawReverse(p, rc, *row);
        }
    }
    // Pass 2: the selected rows, until one is missing or hidden.
    for (int i = 0;; ++i) {
        // Past the end of the selection this returns null, which is what ends the loop.
        CViewItem* row = GetSelectedRow(i);
        if (!row || !row->IsShown())
            break;
        HTREEITEM item = row->GetTreeItem();
        QRect rc;
        if (!item || !GetItemRect(item, rc, true))
            continue;
        const std::string name = GetItemText(item);
        // Starts one pixel lower than the row band, leaving a thin line of it above. The fill
        // covers what pass 1 drew, so mark, label and overline are all drawn again.
        p.fillRect(QRect(cl, rc.top() + 1, cw, rc.height() - 1), Colour(kSelectedBand));
        if (row->IsBus()) {
            DrawTriangle(p, rc, item);
            DrawBusLabel(p, rc, *row, name);
        } else {
            DrawChannelMark(p, rc, *row);
            const TreeRowLabel label = MakeChannelLabel(*m_pDoc, *row, name, 2);
            DrawLabel(p, rc, label.text, name, label.blueTail ? kBlue : kGreyText);
            DrawReverse(p, rc, *row);
        }
    }
}

// ---- mouse and keys ----

void CChannelTreeCtrl::OnLButtonDown(Qt::KeyboardModifiers mods, const QPoint& pt)
{
    HTREEITEM item = HitTest(pt);
    CViewItem* row = GetRowOfItem(item);
    if (!row)
        return;
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    // Bus rows and bus members take part only in plain clicks; with Ctrl or Shift the click is
    // dropped before anything changes.
    if ((ctrl || shift) && (row->IsBus() || row->GetBusId() != -1))
        return;
    if (ctrl) {
        // Ctrl only adds: clicking a row that is already selected leaves it selected.
        if (!IsRowSelected(row))
            AddToSelection(item);
    } else if (shift) {
        if (!SelectRange())
            return;
        // A range of one row is replaced by the clicked row itself, and the caret stays where it
        // is.
        if (m_nAnchor == m_nLast) {
            ClearSelection();
            AddToSelection(item);
        } else {
            SelectCaret(item);
        }
    } else {
        ClearSelection();
        AddToSelection(item);
        SelectCaret(item);
    }
    // The selection made above stands even while busy; only the update request and the base tree's
    // click handling are left out.
    if (IsBusy())
        return;
    update();
    DefaultLButtonDown(pt);
}

void CChannelTreeCtrl::OnLButtonUp(const QPoint& p)
{
    DefaultLButtonUp(p);
}

void CChannelTreeCtrl::OnRButtonDown(const QPoint&) {}

void CChannelTreeCtrl::OnRButtonUp(const QPoint&) {}

void CChannelTreeCtrl::OnMouseMove(const QPoint& p, bool leftHeld)
{
    DefaultMouseMove(p, leftHeld);
}

void CChannelTreeCtrl::OnLButtonDblClk(const QPoint& p)
{
    if (!IsBusy())
        DefaultLButtonDblClk(p);
}

void CChannelTreeCtrl::OnKeyDown(int key)
{
    DefaultKeyDown(key);
}

void CChannelTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->modifiers(), e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(e->position().toPoint());
}

void CChannelTreeCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(e->position().toPoint());
}

void CChannelTreeCtrl::mouseMoveEvent(QMouseEvent* e)
{
    // A move event has no button of its own, so the held state comes from buttons() and not from
    // button().
    OnMouseMove(e->position().toPoint(), e->buttons() & Qt::LeftButton);
}

// Qt delivers the second press of a double click here and not to mousePressEvent.
void CChannelTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(e->position().toPoint());
}

void CChannelTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    OnKeyDown(e->key());
}

}  // namespace velmora
