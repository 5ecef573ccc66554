#include "owner_tree.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include <algorithm>

#include "platform/ansi.h"
#include "velmora_base_doc.h"
#include "platform/string_table.h"

namespace velmora {

QString COwnerTreeCtrl::ToDisplay(const std::string& ansi)
{
    return QString::fromStdString(plat::AnsiForDisplay(ansi));
}

std::string COwnerTreeCtrl::FromDisplay(const QString& text)
{
    return plat::AnsiFromDisplay(text.toStdString());
}

COwnerTreeCtrl::COwnerTreeCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Shown whatever the content, as the pane beside the waveform view has one (the rows stay level).
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setRange(0, 0);
    m_hbar->setFocusPolicy(Qt::NoFocus);
}

int COwnerTreeCtrl::ClientHeight() const
{
    return std::max(0, height() - m_hbar->sizeHint().height());
}

COwnerTreeCtrl::~COwnerTreeCtrl()
{
    if (m_edit)
        m_edit->removeEventFilter(this);
}

HTREEITEM COwnerTreeCtrl::InsertItem(const std::string& text, int image, HTREEITEM parent)
{
    Item* p = parent && IsItem(parent) ? ItemOf(parent) : nullptr;
    auto item = std::make_unique<Item>();
    item->text = text;
    item->image = image;
    item->parent = p;
    Item* raw = item.get();
    m_items.push_back(std::move(item));
    (p ? p->children : m_roots).push_back(raw);
    update();
    return raw;
}

bool COwnerTreeCtrl::IsItem(HTREEITEM h) const
{
    return h && std::any_of(m_items.begin(), m_items.end(), [h](const auto& i) { return i.get() == h; });
}

void COwnerTreeCtrl::RemoveItem(Item* item)
{
    for (Item* c : std::vector<Item*>(item->children))
        RemoveItem(c);
    if (m_caret == item)
        m_caret = nullptr;
    if (m_pressItem == item)
        m_pressItem = nullptr;
    if (m_editItem == item)
        EndEditLabel(false);
    auto& siblings = item->parent ? item->parent->children : m_roots;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const auto& i) { return i.get() == item; }),
                  m_items.end());
}

bool COwnerTreeCtrl::DeleteItem(HTREEITEM h)
{
    if (!IsItem(h))
        return false;
    RemoveItem(ItemOf(h));
    ClampTopLine();
    update();
    return true;
}

void COwnerTreeCtrl::DeleteAllItems()
{
    if (m_edit)
        EndEditLabel(false);
    m_roots.clear();
    m_items.clear();
    m_caret = nullptr;
    m_pressItem = nullptr;
    m_nTopLine = 0;
    update();
}

std::string COwnerTreeCtrl::GetItemText(HTREEITEM h) const
{
    return IsItem(h) ? ItemOf(h)->text : std::string();
}

bool COwnerTreeCtrl::SetItemText(HTREEITEM h, const std::string& text)
{
    if (!IsItem(h))
        return false;
    ItemOf(h)->text = text;
    update();
    return true;
}

int COwnerTreeCtrl::GetItemImage(HTREEITEM h) const
{
    return IsItem(h) ? ItemOf(h)->image : -1;
}

HTREEITEM COwnerTreeCtrl::GetParentItem(HTREEITEM h) const
{
    return IsItem(h) ? ItemOf(h)->parent : nullptr;
}

int COwnerTreeCtrl::GetChildCount(HTREEITEM h) const
{
    return IsItem(h) ? static_cast<int>(ItemOf(h)->children.size()) : 0;
}

uint32_t COwnerTreeCtrl::GetItemState(HTREEITEM h) const
{
    return IsItem(h) && ItemOf(h)->expanded ? TVIS_EXPANDED : 0;
}

bool COwnerTreeCtrl::Expand(HTREEITEM h, int code)
{
    if (!IsItem(h) || (code != TVE_EXPAND && code != TVE_COLLAPSE))
        return false;
    ItemOf(h)->expanded = code == TVE_EXPAND;
    // A caret inside a collapsed item moves up to it.
    if (!ItemOf(h)->expanded)
        for (Item* c = m_caret ? ItemOf(m_caret)->parent : nullptr; c; c = c->parent)
            if (c == h)
                m_caret = h;
    ClampTopLine();
    update();
    return true;
}

bool COwnerTreeCtrl::SelectCaret(HTREEITEM h, int action)
{
    if (h && !IsItem(h))
        return false;
    if (h == m_caret)
        return true;
    m_caret = h;
    update();
    OnSelChanged(action);
    return true;
}

int COwnerTreeCtrl::LevelOf(const Item* item) const
{
    int level = 0;
    for (const Item* p = item ? item->parent : nullptr; p; p = p->parent)
        ++level;
    return level;
}

std::vector<COwnerTreeCtrl::Item*> COwnerTreeCtrl::VisibleLines() const
{
    std::vector<Item*> out;
    std::vector<Item*> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        Item* it = stack.back();
        stack.pop_back();
        out.push_back(it);
        if (it->expanded)
            stack.insert(stack.end(), it->children.rbegin(), it->children.rend());
    }
    return out;
}

int COwnerTreeCtrl::LineOf(const Item* item) const
{
    const std::vector<Item*> lines = VisibleLines();
    auto it = std::find(lines.begin(), lines.end(), item);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

int COwnerTreeCtrl::GetVisibleLineCount() const
{
    return static_cast<int>(VisibleLines().size());
}

int COwnerTreeCtrl::GetPageLines() const
{
    return m_nItemHeight > 0 ? ClientHeight() / m_nItemHeight : 0;
}

int COwnerTreeCtrl::GetScrollMax() const
{
    return std::max(0, GetVisibleLineCount() - GetPageLines());
}

void COwnerTreeCtrl::ClampTopLine()
{
    m_nTopLine = std::clamp(m_nTopLine, 0, GetScrollMax());
}

HTREEITEM COwnerTreeCtrl::GetFirstVisible() const
{
    const std::vector<Item*> lines = VisibleLines();
    return m_nTopLine < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(m_nTopLine)] : nullptr;
}

bool COwnerTreeCtrl::SetFirstVisible(HTREEITEM h)
{
    const int line = IsItem(h) ? LineOf(ItemOf(h)) : -1;
    if (line < 0)
        return false;
    m_nTopLine = line;
    ClampTopLine();
    update();
    return true;
}

void COwnerTreeCtrl::SetItemHeight(int h)
{
    m_nItemHeight = std::max(1, h);
    ClampTopLine();
    update();
}

void COwnerTreeCtrl::OnVScroll(int code, int pos)
{
    int top = m_nTopLine;
    switch (code) {
    case kLineUp: --top; break;
    case kLineDown: ++top; break;
    case kPageUp: top -= std::max(1, GetPageLines()); break;
    case kPageDown: top += std::max(1, GetPageLines()); break;
    case kThumbPosition: case kThumbTrack: top = pos; break;
    case kScrollTop: top = 0; break;
    case kScrollBottom: top = GetScrollMax(); break;
    default: return;
    }
    m_nTopLine = top;
    ClampTopLine();
    if (m_edit)
        EndEditLabel(true);
    update();
}

void COwnerTreeCtrl::EnsureVisible(HTREEITEM h)
{
    const int line = IsItem(h) ? LineOf(ItemOf(h)) : -1;
    if (line < 0)
        return;
    const int page = std::max(1, GetPageLines());
    if (line < m_nTopLine)
        m_nTopLine = line;
    else if (line >= m_nTopLine + page)
        m_nTopLine = line - page + 1;
    ClampTopLine();
    update();
}

HTREEITEM COwnerTreeCtrl::HitTest(const QPoint& p) const
{
    if (p.x() < 0 || p.x() >= width() || p.y() < 0 || p.y() >= ClientHeight() || m_nItemHeight <= 0)
        return nullptr;
    const std::vector<Item*> lines = VisibleLines();
    const int line = m_nTopLine + p.y() / m_nItemHeight;
    return line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)] : nullptr;
}

bool COwnerTreeCtrl::GetItemRect(HTREEITEM h, QRect& rc, bool textOnly) const
{
    const int line = IsItem(h) ? LineOf(ItemOf(h)) : -1;
    if (line < 0)
        return false;
    const int top = (line - m_nTopLine) * m_nItemHeight;
    if (!textOnly) {
        rc = QRect(0, top, width(), m_nItemHeight);
        return true;
    }
    const int left = TextLeft(ItemOf(h));
    const int w = QFontMetrics(font()).horizontalAdvance(ToDisplay(ItemOf(h)->text)) + kTextPad;
    rc = QRect(left, top, w, m_nItemHeight);
    return true;
}

bool COwnerTreeCtrl::IsOnButton(HTREEITEM h, const QPoint& p) const
{
    QRect rc;
    if (!IsItem(h) || ItemOf(h)->children.empty() || !GetItemRect(h, rc, true))
        return false;
    // The button sits in the column left of the image slot.
    const int right = rc.left() - kImageWidth + 2;
    return p.x() >= right - kIndent && p.x() < right && p.y() >= rc.top() && p.y() < rc.top() + rc.height();
}

bool COwnerTreeCtrl::EditLabel(HTREEITEM h)
{
    if (!IsItem(h))
        return false;
    if (m_edit)
        EndEditLabel(true);
    if (OnBeginLabelEdit(h))
        return false;
    EnsureVisible(h);
    QRect rc;
    GetItemRect(h, rc, true);
    m_editItem = h;
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(kLabelEditLimit);
    m_edit->setText(ToDisplay(ItemOf(h)->text));
    m_edit->selectAll();
    m_edit->setGeometry(rc.left(), rc.top(), std::max(rc.width() + 40, 120), rc.height());
    m_edit->installEventFilter(this);
    m_edit->show();
    m_edit->setFocus();
    return true;
}

void COwnerTreeCtrl::EndEditLabel(bool confirm)
{
    if (!m_edit)
        return;
    QLineEdit* edit = m_edit;
    HTREEITEM item = m_editItem;
    m_edit = nullptr;
    m_editItem = nullptr;
    edit->removeEventFilter(this);
    const std::string text = FromDisplay(edit->text());
    edit->hide();
    edit->deleteLater();
    if (IsItem(item))
        OnEndLabelEdit(item, confirm ? &text : nullptr);
    update();
}

bool COwnerTreeCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (m_edit && watched == m_edit) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EndEditLabel(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                EndEditLabel(false);
                return true;
            }
            // The selection does not move while a label is edited.
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                return true;
        } else if (e->type() == QEvent::FocusOut) {
            EndEditLabel(true);
        }
    }
    return QWidget::eventFilter(watched, e);
}

void COwnerTreeCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int h = m_hbar->sizeHint().height();
    m_hbar->setGeometry(0, height() - h, width(), h);
    ClampTopLine();
}

QPixmap COwnerTreeCtrl::CreateDragImage(HTREEITEM h) const
{
    if (!IsItem(h))
        return QPixmap();
    const QString text = ToDisplay(ItemOf(h)->text);
    const int w = kImageWidth + QFontMetrics(font()).horizontalAdvance(text) + kTextPad;
    QPixmap pm(w, m_nItemHeight);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setFont(font());
    p.setPen(Qt::black);
    const int mid = m_nItemHeight / 2;
    const int image = ItemOf(h)->image;
    if (image >= 0 && image < kChannelImages) {
        // A probe in the colour of channel image n.
        const uint32_t c = DefaultRowColor(image);
        p.setBrush(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
        p.drawPolygon(QPolygon({QPoint(4, mid - 4), QPoint(kImageWidth - 8, mid), QPoint(4, mid + 4)}));
    } else {
        // The bus symbol.
        p.drawLine(4, mid, kImageWidth - 6, mid);
    }
    p.drawText(QRect(kImageWidth, 0, w - kImageWidth, m_nItemHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
}

void COwnerTreeCtrl::DefaultLButtonDown(const QPoint& p)
{
    setFocus();
    HTREEITEM h = HitTest(p);
    if (!h)
        return;
    if (IsOnButton(h, p)) {
        const int code = ItemOf(h)->expanded ? TVE_COLLAPSE : TVE_EXPAND;
        Expand(h, code);
        OnItemExpanded(h, code);
        return;
    }
    SelectCaret(h, kTreeByMouse);
    m_pressItem = h;
    m_pressPoint = p;
    m_bDragArmed = true;
}

void COwnerTreeCtrl::DefaultLButtonUp(const QPoint&)
{
    m_bDragArmed = false;
    m_pressItem = nullptr;
}

void COwnerTreeCtrl::DefaultMouseMove(const QPoint& p, bool leftHeld)
{
    if (!leftHeld || !m_bDragArmed || !m_pressItem)
        return;
    if ((p - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragArmed = false;
    HTREEITEM h = m_pressItem;
    m_pressItem = nullptr;
    if (IsItem(h))
        OnBeginDrag(h);
}

void COwnerTreeCtrl::DefaultLButtonDblClk(const QPoint& p)
{
    HTREEITEM h = HitTest(p);
    if (!h || ItemOf(h)->children.empty())
        return;
    const int code = ItemOf(h)->expanded ? TVE_COLLAPSE : TVE_EXPAND;
    Expand(h, code);
    OnItemExpanded(h, code);
}

bool COwnerTreeCtrl::DefaultKeyDown(int key)
{
    const std::vector<Item*> lines = VisibleLines();
    if (lines.empty())
        return false;
    int line = m_caret ? LineOf(ItemOf(m_caret)) : -1;
    switch (key) {
    case Qt::Key_Up: line = std::max(0, line - 1); break;
    case Qt::Key_Down: line = std::min(static_cast<int>(lines.size()) - 1, line + 1); break;
    case Qt::Key_Home: line = 0; break;
    case Qt::Key_End: line = static_cast<int>(lines.size()) - 1; break;
    default: return false;
    }
    HTREEITEM h = lines[static_cast<size_t>(std::max(0, line))];
    EnsureVisible(h);
    SelectCaret(h, kTreeByKeyboard);
    return true;
}

}  // namespace velmora
