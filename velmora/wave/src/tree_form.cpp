/*
 * Keeps the signal tree and the document's rows in step in both directions. Document hints arrive
 * in OnUpdate, which rebuilds, expands or reselects tree items; the tree's own notifications,
 * wired in the constructor, change the document and send hints to its views. The two sides meet in
 * the tree handle stored with each row, so a handle has to be cleared when its item goes.
 * SetDocument must come before OnInitialUpdate, which builds the first items. The form itself
 * paints the header and the oscilloscope panels, and their expanded height pushes the tree down.
 */
#include "tree_form.h"

#include "platform/string_table.h"
#include "tree_doc_ops.h"
#include "ui_thread_check.h"
#include "velmora_doc.h"
#include "wave_sources.h"
#include "wave_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <atomic>
#include <optional>
#include <mutex>

namespace velmora {

namespace {

const plat::StringEntry kTreeFormStrings[] = {
    {CTreeForm::kHeaderTextId, "Bus/Signal", nullptr, nullptr},
};

// One value for the whole process, not one per form: a command set here affects how every
// CTreeForm treats the display hints.
std::atomic<unsigned> g_currentCommand{0};

constexpr unsigned kDsoSettingsCommand = CWaveView::kDsoSettingsCommand;

}  // namespace

CTreeForm::CTreeForm(QWidget* parent) : QWidget(parent)
{
    static std::once_flag once;
    // The string table is filled once, however many forms are created.
    std::call_once(once, [] { plat::RegisterStrings(kTreeFormStrings); });
    setObjectName("CTreeForm");
    // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
    // widget. Render does that by filling its image first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_background = palette().color(QPalette::Button);
    m_line = palette().color(QPalette::Dark);
    m_tree = new CSignalTreeCtrl(this);
    m_tree->setObjectName("SignalTree");
    TreeNotifications n;
    n.selChanged = [this](int action) { OnSelChanged(action); };
    n.itemExpanded = [this](HTREEITEM item, int code) { OnItemExpanded(item, code); };
    n.beginLabelEdit = [this](HTREEITEM item) { return OnBeginLabelEdit(item); };
    n.endLabelEdit = [this](HTREEITEM item, const std::string* text) { OnEndLabelEdit(item, text); };
    m_tree->SetNotifications(std::move(n));
}

CTreeForm::~CTreeForm()
{
    // The document must still exist at this point. If it is to go first, detach the form
    // beforehand with SetDocument(nullptr).
    if (m_doc)
        m_doc->RemoveView(this);
}

void CTreeForm::SetDocument(CVelmoraDoc* doc, const SignalTreeServices& services)
{
    // The form leaves the old document's view list before the pointer is replaced; afterwards
    // there would be no way to reach that document.
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_services = services;
    m_tree->SetDocument(doc);
    m_tree->SetServices(services);
    if (m_doc)
        m_doc->AddView(this);
}

void CTreeForm::OnInitialUpdate()
{
    // RebuildTree inserts items without removing earlier ones, so it suits a tree that is still
    // empty. Later rebuilds go through ResetTree.
    RebuildTree();
    LayoutTree();
}

void CTreeForm::SetCurrentCommand(unsigned id)
{
    g_currentCommand = id;
}

unsigned CTreeForm::CurrentCommand()
{
    return g_currentCommand.load();
}

bool CTreeForm::DisplayModeCommandRunning() const
{
    return g_currentCommand.load() == kDisplayModeCommand;
}

int CTreeForm::ExpandedDsoHeight() const
{
    // Zero without an oscilloscope service or a visible channel, which places the tree directly
    // below the header.
    return m_services.dso && m_services.dso->HasVisibleChannel() ? m_services.dso->GetExpandedHeight() : 0;
}

// ---- tree upkeep ----

void CTreeForm::RebuildTree()
{
    if (!m_doc)
        return;
    m_tree->SetDocument(m_doc);
    m_tree->SetItemHeight(m_doc->GetItemHeight(1));
    // The loop ends at the first null row. A bus must come before its channels, because a channel
    // takes its parent's handle from the record filled earlier in this same pass.
    for (int i = 0; CViewItem* row = m_doc->GetViewItem(i); ++i) {
        CTreeItemRecord& rec = row->TreeRecord();
        // Only a hidden row outside a bus goes without an item. A hidden row inside a bus still
        // gets one, so the bus's node has its children when it is expanded.
        if (!row->IsShown() && row->GetBusId() == -1) {
            rec.m_hItem = nullptr;
            continue;
        }
        const CViewItem* parentRow = m_doc->GetParentItem(row);
        HTREEITEM parent = parentRow ? parentRow->GetTreeItem() : nullptr;
        // Channel images repeat after eight: channel 17 gets image 17 % 8 = 1.
        const int image = row->IsBus() ? CViewItem::kBusImage : row->GetChannel() % 8;
        HTREEITEM item = m_tree->InsertItem(row->GetName(), image, parent);
        rec.m_mask = 0x23;
        rec.m_hItem = item;
        rec.m_iImage = image;
        rec.m_iSelectedImage = image;
    }
    // Expansion waits for a second pass, since a bus has no children in the tree yet when its own
    // item is inserted.
    for (int i = 0; const CViewItem* row = m_doc->GetViewItem(i); ++i)
        if (row->IsBus() && row->IsExpanded() && row->GetTreeItem())
            m_tree->Expand(row->GetTreeItem(), TVE_EXPAND);
    SyncTreeSelection();
}

void CTreeForm::ResetTree()
{
    m_tree->DeleteAllItems();
    // The deleted items leave stale handles in the rows. They are cleared before the rebuild so
    // that no row can offer one as a parent.
    if (m_doc)
        for (int i = 0; CViewItem* row = m_doc->GetViewItem(i); ++i)
            row->SetTreeItem(nullptr);
    RebuildTree();
}

void CTreeForm::SyncTreeSelection()
{
    if (!m_doc)
        return;
    const int s = m_doc->GetSelectedRow(), c = m_doc->GetCurrentRow();
    const CViewItem* row = m_doc->GetViewItem(s);
    // Without both a selected row and a top row the tree keeps its present selection and scroll
    // position.
    if (s == -1 || c == -1 || !row)
        return;
    m_tree->ClearSelection();
    m_tree->AddToSelection(row->GetTreeItem());
    m_tree->SelectCaret(row->GetTreeItem());
    // The first line is set last, so the document's top row has the final say over the scroll
    // position.
    if (const CViewItem* top = m_doc->GetViewItem(c))
        m_tree->SetFirstVisible(top->GetTreeItem());
    m_tree->update();
}

void CTreeForm::CollapseRowItem(int row)
{
    if (const CViewItem* r = m_doc ? m_doc->GetViewItem(row) : nullptr)
        m_tree->Expand(r->GetTreeItem(), TVE_COLLAPSE);
    // Caret and first line are put back from the document after the collapse, so its selected and
    // top rows decide both. ExpandRowItem does the same after expanding.
    if (const CViewItem* s = m_doc ? m_doc->GetSelectedViewItem() : nullptr)
        m_tree->SelectCaret(s->GetTreeItem());
    if (const CViewItem* top = m_doc ? m_doc->GetViewItem(m_doc->GetCurrentRow()) : nullptr)
        m_tree->SetFirstVisible(top->GetTreeItem());
}

void CTreeForm::ExpandRowItem(int row)
{
    if (const CViewItem* r = m_doc ? m_doc->GetViewItem(row) : nullptr)
        m_tree->Expand(r->GetTreeItem(), TVE_EXPAND);
    if (const CViewItem* s = m_doc ? m_doc->GetSelectedViewItem() : nullptr)
        m_tree->SelectCaret(s->GetTreeItem());
    if (const CViewItem* top = m_doc ? m_doc->GetViewItem(m_doc->GetCurrentRow()) : nullptr)
        m_tree->SetFirstVisible(top->GetTreeItem());
}

void CTreeForm::DeleteRowItem(int row)
{
    CViewItem* r = m_doc ? m_doc->GetViewItem(row) : nullptr;
    if (!r)
        return;
    m_tree->DeleteItem(r->GetTreeItem());
    // The row outlives its item, so the handle is cleared at once; the selection steps below must
    // not meet the deleted item.
    r->SetTreeItem(nullptr);
    if (const CViewItem* s = m_doc->GetSelectedViewItem())
        m_tree->SelectCaret(s->GetTreeItem());
    SyncTreeSelection();
}

void CTreeForm::OnUpdate(CDocView* sender, int hint, const CViewHint* detail)
{
    // The detail may be a local variable of the sender, as in OnItemExpanded. A posted call can
    // run after that variable is gone, so it carries its own copy.
    std::optional<CViewHint> copy;
    if (detail)
        copy = *detail;
    // Off the UI thread the same hint is queued and nothing below runs now. The queued call enters
    // OnUpdate again and then gets past this test.
    if (PostUnlessUiThread(m_uiCalls, [this, sender, hint, copy] { OnUpdate(sender, hint, copy ? &*copy : nullptr); }))
        return;
    switch (hint) {
    case HintRowsChanged:
    case HintRowsReshown:
        ResetTree();
        break;
    case HintBusCollapsed:
        if (detail)
            CollapseRowItem(detail->m_nRow);
        break;
    case HintBusExpanded:
        if (detail)
            ExpandRowItem(detail->m_nRow);
        break;
    case HintSelectionChanged:
        SyncTreeSelection();
        // No mouse need be involved: the mouse action is passed because FollowSelection does
        // nothing for actions other than mouse and keyboard.
        FollowSelection(kTreeByMouse);
        break;
    case HintRowHidden:
        if (detail)
            DeleteRowItem(detail->m_nRow);
        break;
    case HintTopRowChanged:
    case HintDisplayChanged:
        if (!DisplayModeCommandRunning()) {
            LayoutTree();
            update();
            // The tree repaints itself too: a bus's label may name a decoder bound just now.
            m_tree->update();
        }
        break;
    case HintRowHeightChanged:
        // The order matters: LayoutTree reads the panels' expanded height, so they are expanded
        // before it, and ResetTree then takes up the new item height and the top row set here.
        if (m_doc)
            m_doc->SetCurrentRow(0);
        if (m_services.dso)
            m_services.dso->SetAllExpanded(true);
        LayoutTree();
        ResetTree();
        break;
    default:
        break;
    }
}

int CTreeForm::GetPageEndRow() const
{
    if (!m_doc)
        return 0;
    // A tree 200 pixels high gives 200 / 18 - 1 = 10, so the walk stops at the tenth shown row
    // after the top one. With top row 5 and nothing hidden that is row 15. If the rows run out,
    // the row count is returned, which no row index exceeds.
    const int n = m_tree->ClientHeight() / kRowUnit - 1;
    int i = m_doc->GetCurrentRow();
    for (int counted = 0; counted < n;) {
        ++i;
        const CViewItem* row = m_doc->GetViewItem(i);
        if (!row)
            return m_doc->GetViewItemCount();
        if (row->IsShown())
            ++counted;
    }
    return i;
}

void CTreeForm::FollowSelection(int action)
{
    if (!m_doc)
        return;
    const int r = m_doc->FindRowByTreeItem(m_tree->GetCaret());
    const int c = m_doc->GetCurrentRow();
    const int e = GetPageEndRow();
    if ((action != kTreeByMouse && action != kTreeByKeyboard) || r < 0)
        return;
    // A hidden row leaves the document's selection unchanged, and the result is not looked at
    // here.
    treeops::SelectRow(*m_doc, r);
    int d = 0;
    auto shownIn = [this](int from, int to) {
        int n = 0;
        for (int i = from; i <= to; ++i)
            if (const CViewItem* row = m_doc->GetViewItem(i); row && row->IsShown())
                ++n;
        return n;
    };
    // Only shown rows count towards the distance. With top row 5, page end 15 and nothing hidden,
    // row 18 gives 3 (rows 16 to 18) and row 2 gives -3 (rows 2 to 4). A row within the page gives
    // 0.
    if (r > e)
        d = shownIn(e + 1, r);
    else if (r < c)
        d = -shownIn(r, c - 1);
    // Scroll positions count shown rows, not row indexes, so the distance is added to the top
    // row's shown position.
    const int p = m_doc->GetCurrentShownRow() + d;
    m_doc->UpdateAllViews(this, HintSelectionChanged);
    ScrollViews(kThumbPosition, p);
}

void CTreeForm::ScrollViews(int code, int pos)
{
    if (!m_doc)
        return;
    for (CDocView* view : m_doc->GetViews())
        if (auto* wave = dynamic_cast<CWaveView*>(view))
            wave->OnVScroll(code, pos, true);
    m_tree->OnVScroll(code, pos);
}

void CTreeForm::ActivateWaveView()
{
    if (!m_doc)
        return;
    for (CDocView* view : m_doc->GetViews())
        if (auto* wave = dynamic_cast<CWaveView*>(view))
            wave->setFocus();
}

void CTreeForm::LayoutTree(int overhang)
{
    if (!m_doc)
        return;
    const int h = ExpandedDsoHeight();
    // With a form 400 high and panels of 100, the tree starts at 128 and is 272 high. Panels
    // taller than the form give height 0 instead of a negative one. The overhang makes the tree
    // wider than the form, which clips its right edge.
    m_tree->setGeometry(0, kHeaderHeight + h, width() + overhang, std::max(0, height() - kHeaderHeight - h));
    update();
}

// ---- notifications of the tree ----

void CTreeForm::OnSelChanged(int action)
{
    FollowSelection(action);
    // A caret moved by the program (a hint) leaves the focus where it is.
    if (action != kTreeByUnknown)
        ActivateWaveView();
}

void CTreeForm::OnItemExpanded(HTREEITEM item, int code)
{
    if (!m_doc)
        return;
    const int i = m_doc->FindRowByTreeItem(item);
    if (i < 0)
        return;
    CViewHint hint{i, 0.0};
    const int n = m_tree->GetPageLines();
    const int q = n == 0 ? 0 : m_tree->GetScrollPos();
    // The scroll position counts shown rows; this turns it into a row index, which becomes the
    // document's top row before the group changes.
    const int t = m_doc->GetShownRowIndex(q);
    m_doc->SetCurrentRow(t);
    const int s = m_doc->GetSelectedRow();
    // A selection off the page moves to the top line. With t = 4 and n = 10, row 14 stays
    // selected, while row 15 or no selection (-1) gives way to row 4.
    if (s < t || s > t + n) {
        treeops::SelectRow(*m_doc, t);
        m_tree->SelectRowIndex(t);
        if (const CViewItem* row = m_doc->GetViewItem(t))
            m_tree->SetFirstVisible(row->GetTreeItem());
    }
    if (code == TVE_COLLAPSE) {
        m_doc->CollapseGroup(i);
        m_doc->UpdateAllViews(this, HintBusCollapsed, &hint);
    } else {
        // Any code other than TVE_COLLAPSE expands. The rows change before the hints go out, so
        // the views that react already find the new state.
        m_doc->ExpandGroup(i);
        m_doc->UpdateAllViews(this, HintBusExpanded, &hint);
        m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
    }
}

bool CTreeForm::OnBeginLabelEdit(HTREEITEM)
{
    // The item passed in plays no part; the answer depends only on whether the document has a
    // selected row.
    return !m_doc || !m_doc->GetSelectedViewItem();
}

void CTreeForm::OnEndLabelEdit(HTREEITEM item, const std::string* text)
{
    if (!m_doc)
        return;
    // The listing's columns take the new name's width at their next drawing.
    for (CDocView* view : m_doc->GetViews())
        if (view->GetViewKind() == DocViewKind::ListDataView) {
            view->RemeasureNames();
            view->InvalidateView();
            break;
        }
    // Escape keeps the old name; the name field holds 49 characters.
    if (text) {
        // Tree and row both receive the shortened text, so they cannot show different names after
        // a long entry.
        const std::string name = text->substr(0, CViewItem::kNameSize - 1);
        m_tree->SetItemText(item, name);
        if (CViewItem* row = m_doc->GetViewItem(m_doc->FindRowByTreeItem(item))) {
            row->SetName(name.c_str());
            m_doc->SetModifiedFlag(true);
        }
    }
    // The form takes the focus first, so it ends up there rather than in the closed editor when
    // the document has no waveform view.
    setFocus();
    ActivateWaveView();
}

bool CTreeForm::EditRowLabel(HTREEITEM item)
{
    return m_tree->EditLabel(item);
}

void CTreeForm::OnGroupRows()
{
    m_tree->OnGroupIntoBus();
}

void CTreeForm::OnUngroupRows()
{
    m_tree->OnUngroupFromBus();
}

// ---- drawing ----

void CTreeForm::DrawHeader(QPainter& p) const
{
    p.fillRect(QRect(0, 0, width(), kHeaderHeight), m_background);
    p.setPen(QPen(m_line, 1));
    p.drawLine(0, kHeaderHeight - 1, width(), kHeaderHeight - 1);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    p.setFont(font);
    p.setPen(palette().color(QPalette::ButtonText));
    const QString text = QString::fromStdString(plat::LoadString(kHeaderTextId));
    const int h = QFontMetrics(font).height();
    // The text is centred vertically by hand: with a font 16 high it starts at 28 / 2 - 16 / 2 =
    // 6.
    p.drawText(QRect(0, kHeaderHeight / 2 - h / 2, width(), h), Qt::AlignHCenter | Qt::AlignTop, text);
}

void CTreeForm::DrawDsoPanels(QPainter& p, int y) const
{
    IWaveDsoHost* dso = m_services.dso;
    if (!dso || !dso->HasVisibleChannel())
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font("Tahoma");
    font.setPixelSize(12);
    p.setFont(font);
    const int th = QFontMetrics(font).height();
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
        // HitDsoPanelEdge skips channels by the same test and adds up the same heights. Change
        // both together, or the draggable edges will no longer lie on the drawn ones.
        if (!dso->IsChannelShown(i) || !dso->IsChannelExpanded(i))
            continue;
        const int h = dso->GetChannelHeight(i);
        const QRect panel(0, y, width(), h);
        QLinearGradient g(panel.topLeft(), panel.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(230, 230, 230));
        p.fillRect(panel, g);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y + h / 2 - th / 2, width(), h), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(dso->GetChannelName(i)));
        y += h;
    }
}

QImage CTreeForm::Render() const
{
    // An image with no width or height would be null and could not be painted on, hence the
    // minimum of one pixel.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(m_background);
    QPainter p(&image);
    DrawHeader(p);
    DrawDsoPanels(p, kHeaderHeight);
    return image;
}

void CTreeForm::paintEvent(QPaintEvent*)
{
    const QImage image = Render();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void CTreeForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The panels are expanded before the layout, which needs their final height.
    if (m_services.dso)
        m_services.dso->SetAllExpanded(true);
    LayoutTree();
}

void CTreeForm::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (m_doc && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_A || key == Qt::Key_B ||
                  key == Qt::Key_T))
        if (auto* wave = dynamic_cast<CWaveView*>(m_doc->GetWaveView()))
            wave->OnFrameKey(key);
    // The base class still gets the key after the waveform view has handled it, and by default
    // lets it travel on to the parent widget.
    QWidget::keyPressEvent(e);
}

// ---- oscilloscope panels ----

int CTreeForm::HitDsoPanelEdge(int, int y) const
{
    IWaveDsoHost* dso = m_services.dso;
    if (!dso || !dso->HasVisibleChannel())
        return -1;
    int b = kHeaderHeight;
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
        if (!dso->IsChannelShown(i) || !dso->IsChannelExpanded(i))
            continue;
        b += dso->GetChannelHeight(i);
        // With panels of 100 and 80 the bottoms lie at 128 and 208, so y from 125 to 128 hits the
        // first and from 205 to 208 the second.
        if (y >= b - kPanelEdge && y <= b)
            return i;
    }
    return -1;
}

bool CTreeForm::EndDsoPanelResize(const QPoint& p)
{
    const bool done = m_bResizing && m_doc && m_nResizedPanel != -1 && m_services.dso;
    if (done) {
        // The height changes only on release, by the distance from the press point. A panel of 100
        // pressed at y 128 becomes 140 when released at 168; released at 20 it would be -8 and is
        // held at 30.
        const int h = m_services.dso->GetChannelHeight(m_nResizedPanel) + (p.y() - m_pressPoint.y());
        m_services.dso->SetChannelHeight(m_nResizedPanel, std::clamp(h, kMinPanelHeight, kMaxPanelHeight));
        m_doc->UpdateAllViews(nullptr, HintDisplayChanged);
        m_doc->UpdateAllViews(nullptr, HintTopRowChanged);
    }
    // The drag state is cleared even when nothing was resized, so no left release leaves a drag
    // open.
    m_bResizing = false;
    m_nResizedPanel = -1;
    unsetCursor();
    return done;
}

void CTreeForm::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        const int edge = HitDsoPanelEdge(p.x(), p.y());
        m_bResizing = edge != -1;
        if (m_bResizing) {
            m_nResizedPanel = edge;
            m_pressPoint = p;
            setCursor(Qt::SizeVerCursor);
        }
    } else if (e->button() == Qt::RightButton) {
        ShowDsoMenu(p);
    }
    QWidget::mousePressEvent(e);
}

void CTreeForm::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // During a drag the sizing cursor stays, even when the pointer has moved away from the edge.
    if (m_bResizing || HitDsoPanelEdge(p.x(), p.y()) != -1)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void CTreeForm::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        EndDsoPanelResize(e->position().toPoint());
    QWidget::mouseReleaseEvent(e);
}

void CTreeForm::ShowDsoMenu(const QPoint& p)
{
    IWaveDsoHost* dso = m_services.dso;
    if (!m_doc || !dso || !dso->HasVisibleChannel() || p.x() < 0 || p.x() >= width() || p.y() < kHeaderHeight ||
        p.y() > kHeaderHeight + dso->GetExpandedHeight())
        return;
    QMenu menu(this);
    QAction* settings = menu.addAction(QString::fromStdString(plat::TranslateText("DSO-stacked Settings...")));
    settings->setData(kDsoSettingsCommand);
    settings->setEnabled(!m_doc->IsRunning());
    // The call blocks until the menu closes and returns null when it is dismissed without a
    // choice.
    QAction* chosen = menu.exec(mapToGlobal(p));
    if (chosen && chosen->isEnabled() && m_services.dsoCommand)
        m_services.dsoCommand(chosen->data().toUInt());
}

}  // namespace velmora
