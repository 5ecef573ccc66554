/*
 * Paints each entry with a radio button that follows the selection, and lays a tip over an entry
 * whose text is wider than the room beside the button. Mouse moves go to HoverAt, which decides on
 * the tip and starts a timer. The timer keeps checking the cursor and takes the tip down once it
 * has left the viewport, when no more moves may arrive. The tip is a top-level window of its own,
 * so hiding or destroying the list has to deal with it explicitly.
 */
#include "tip_list_box.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace velmora {

namespace {

const QColor kTextColour(8, 0, 0);
const QColor kDisabledText(125, 125, 125);

// Draws an entry: the background, the radio button in the square left of the text, the text.
class CRadioItemDelegate : public QStyledItemDelegate {
public:
    explicit CRadioItemDelegate(CXTipListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QPalette& pal = m_list->palette();
        const bool enabled = m_list->isEnabled();
        const bool selected = option.state & QStyle::State_Selected;
        QColor text = kTextColour;
        if (selected) {
            p->fillRect(r, m_list->IsTransparent() ? pal.color(QPalette::Base)
                                                   : pal.color(QPalette::Active, QPalette::Highlight));
            text = Qt::white;
        } else {
            p->fillRect(r, (!enabled || m_list->IsTransparent()) ? pal.color(QPalette::Button)
                                                                  : pal.color(QPalette::Base));
        }
        const int h = r.height();
        QStyleOptionButton radio;
        // Both corners are inclusive, which leaves three pixels free on every side: an entry 20
        // high at (0, 0) gets a button from (3, 3) to (16, 16), 14 pixels square.
        radio.rect = QRect(QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + h - 4, r.top() + h - 4));
        radio.state = (selected ? QStyle::State_On : QStyle::State_Off) |
                      (enabled ? QStyle::State_Enabled : QStyle::State_None);
        radio.palette = pal;
        m_list->style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, p, m_list);
        // This comes after the selection's choice of colour, so a disabled entry is grey even when
        // selected.
        if (!enabled)
            text = kDisabledText;
        const QRect textRect(QPoint(r.left() + h, r.top()), r.bottomRight());
        p->setPen(text);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(text, 1, Qt::DotLine));
            // A one-pixel pen draws the right and bottom lines just past the rectangle; taking one
            // off keeps the focus frame inside the entry.
            p->drawRect(textRect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int h = m_list->fontMetrics().height() + 2;
        (void)option;
        (void)index;
        // At least 16 pixels high: a font height of 13 gives 15 and is raised to 16, one of 17
        // gives 19.
        return {m_list->viewport()->width(), std::max(h, 16)};
    }

private:
    CXTipListBox* m_list;
};

}  // namespace

CXTipListBox::CXTipListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CRadioItemDelegate(this));
    // Without tracking, moves arrive only while a button is held, and hovering would show no tip.
    setMouseTracking(true);
    // The view may take one entry's size for all, which holds because sizeHint does not depend on
    // the entry.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timer.setInterval(kTipTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CXTipListBox::OnTimer);
    // It has no parent, so the destructor deletes it; the QPointer turns null if it goes earlier.
    // Showing it must not activate it, so the list keeps the focus.
    m_tip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tip->setAutoFillBackground(true);
    m_tip->setContentsMargins(0, 0, 0, 0);
    m_tip->setMargin(0);
    QPalette pal = m_tip->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::HighlightedText));
    m_tip->setPalette(pal);
    m_tip->setFont(font());
}

CXTipListBox::~CXTipListBox()
{
    delete m_tip.data();
}

bool CXTipListBox::IsTipShown() const
{
    return m_tip && m_tip->isVisible();
}

QString CXTipListBox::TipText() const
{
    return m_tip ? m_tip->text() : QString();
}

void CXTipListBox::HideTip()
{
    if (m_tip)
        m_tip->hide();
}

void CXTipListBox::HoverAt(const QPoint& pos)
{
    if (!viewport()->rect().contains(pos)) {
        HideTip();
        return;
    }
    QListWidgetItem* item = itemAt(pos);
    if (!item)
        return;
    // An entry spans the list's width, as in a list box.
    QRect r = visualItemRect(item);
    r.setWidth(viewport()->width());
    const QString text = item->text();
    // With an entry 100 wide, a text of 84 still fits and one of 85 gets the tip. The tip starts
    // at the entry's own corner and so covers it.
    if (TipListNeedsTip(r.width(), fontMetrics().horizontalAdvance(text))) {
        m_tip->setFont(font());
        m_tip->setText(text);
        m_tip->adjustSize();
        m_tip->move(viewport()->mapToGlobal(r.topLeft()));
        m_tip->show();
        // Starting a running timer begins its interval anew, so moving over wide entries keeps
        // putting the check off.
        m_timer.start();
    } else {
        HideTip();
    }
}

void CXTipListBox::mouseMoveEvent(QMouseEvent* e)
{
    HoverAt(e->position().toPoint());
    QListWidget::mouseMoveEvent(e);
}

void CXTipListBox::hideEvent(QHideEvent* e)
{
    // The tip is not a child of the list and would stay on the screen without this.
    HideTip();
    m_timer.stop();
    QListWidget::hideEvent(e);
}

void CXTipListBox::OnTimer()
{
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    // Returning with the timer still running repeats the check at the next interval.
    if (viewport()->rect().contains(cursor) && isVisible())
        return;
    m_timer.stop();
    HideTip();
}

}  // namespace velmora
