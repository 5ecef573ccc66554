/*
 * Draws a drop-down list's items from text copies that AddString keeps by row, and lays a tip
 * window over a highlighted item whose text is too wide. The tip is decided while painting: the
 * delegate passes on whether the list is dropped, then hands over the item's global rectangle,
 * text and offset. showPopup sets the dropped state before the list opens, and hidePopup clears it
 * and hides the tip. An item without a kept text is painted with its background only.
 */
#include "title_tip_combo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velmora {

CTitleTipPlace TitleTipPlace(const QRect& itemRect, int textWidth, int offset)
{
    // Exclusive right edges, as the painter measures them.
    const int itemRight = itemRect.x() + itemRect.width();
    const int left = itemRect.x() + offset - 4;
    const int right = left + textWidth + 1;
    const QRect rect(left, itemRect.y(), right - left, itemRect.height() + 1);
    // The offset counts on both sides: it moves the tip right and also lowers the limit. For an
    // item at x 0, 100 wide, with offset 0, a text of 101 ends at 98 and fits, while one of 102
    // ends at 99 and is shown.
    return {rect, right > itemRight - offset - 2};
}

CTitleTipWnd::CTitleTipWnd() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ComboboxTitleTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CTitleTipWnd::Create(QWidget* owner)
{
    m_owner = owner;
    if (owner)
        setFont(owner->font());
    return true;
}

void CTitleTipWnd::Show(const QRect& globalRect, const QString& text, int offset)
{
    // No focus widget means that no window of the program has the keyboard, so a tip on top of
    // everything would be out of place.
    if (!QApplication::focusWidget() || !m_allowed) {
        hide();
        return;
    }
    const QString shown = text + QStringLiteral("  ");
    // The owner reads as null once it is destroyed, and the tip's own font then serves.
    const int width = QFontMetrics(m_owner ? m_owner->font() : font()).horizontalAdvance(shown);
    const CTitleTipPlace place = TitleTipPlace(globalRect, width, offset);
    if (!place.shown) {
        hide();
        return;
    }
    m_text = shown;
    setGeometry(place.rect);
    if (!isVisible()) {
        show();
        raise();
    }
    // A new text may need the same geometry as the last one, which alone would cause no repaint.
    update();
}

void CTitleTipWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Paints the items from the combo's kept texts and makes the tip decision.
class CTitleTipDelegate : public QStyledItemDelegate {
public:
    CTitleTipDelegate(CTitleTipComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CTitleTipWnd& tip = m_combo->m_tip;
        // This has to come before Show, which refuses while tips are not allowed; painting with
        // the list closed thus hides the tip.
        tip.SetTipsAllowed(m_combo->m_dropped);
        const QRect r = option.rect;
        const QPalette& pal = m_combo->palette();
        const bool disabled = !m_combo->isEnabled();
        const bool selected = option.state & QStyle::State_Selected;
        int start = r.left() + 2;
        QColor textColour;
        if (disabled) {
            textColour = pal.color(QPalette::Disabled, QPalette::Text);
            p->fillRect(QRect(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 2, r.bottom())),
                        pal.color(QPalette::Button));
            start = r.left() + 5;
        } else if (selected) {
            textColour = pal.color(QPalette::HighlightedText);
            p->fillRect(r, pal.color(QPalette::Highlight));
        } else {
            textColour = pal.color(QPalette::Text);
            p->fillRect(r, pal.color(QPalette::Base));
        }
        const QString text = index.row() >= 0 ? m_combo->StoredText(index.row()) : QString();
        if (!text.isEmpty()) {
            p->setPen(textColour);
            // right() is the last pixel inside, hence the + 1: an item from 0 to 99 with its text
            // at 2 leaves 98 pixels.
            p->drawText(QRect(start, r.top(), r.right() - start + 1, r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        const QWidget* view = option.widget;
        auto global = [view](const QRect& rr) {
            // Only the corner is mapped, as the size is the same in both systems; without a view
            // the rectangle stays as it is.
            return view ? QRect(view->mapToGlobal(rr.topLeft()), rr.size()) : rr;
        };
        if (disabled) {
            tip.Show(global(QRect(QPoint(r.left() + 6, r.top()), QPoint(r.right() + 4, r.bottom()))), text, 0);
        } else if (selected) {
            // The widening cancels out against the offset of 10. An item from 0 to 99 becomes x
            // -6, width 126, so the tip's left edge is -6 + 10 - 4 = 0, the item's own. The tip
            // appears when the text with its blanks is wider than 107. Its text starts 2 pixels
            // in, as the item's does, and so lies exactly over it.
            const QRect focus(QPoint(r.left() - 6, r.top()), QPoint(r.right() + 20, r.bottom()));
            tip.Show(global(focus), text, 10);
        }
    }

    // The list is as wide as the combo box, whatever its texts: a wider text gets the tip.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width of 1 keeps long texts from asking for a wider list; the height is the usual
        // one.
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }

private:
    CTitleTipComboBox* m_combo;
};

CTitleTipComboBox::CTitleTipComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    m_tip.Create(this);
    setItemDelegate(new CTitleTipDelegate(this));
}

CTitleTipComboBox::~CTitleTipComboBox() = default;

void CTitleTipComboBox::SetOwnerDrawn(bool on)
{
    if (on == m_ownerDrawn)
        return;
    m_ownerDrawn = on;
    setItemDelegate(on ? static_cast<QAbstractItemDelegate*>(new CTitleTipDelegate(this))
                       : new QStyledItemDelegate(this));
    // The plain delegate never calls the tip, so one still on the screen has to be hidden here.
    if (!on)
        m_tip.hide();
}

int CTitleTipComboBox::AddString(const QString& text)
{
    // Read before addItem, the count is the row the new item will get, and so the slot for its
    // text.
    const int index = count();
    // The kept texts have room for 1000 items; a later one is refused whole.
    if (index >= kMaxItems)
        return kError;
    addItem(text);
    m_texts[static_cast<size_t>(index)] = text;
    return index;
}

int CTitleTipComboBox::SetCurSel(int index)
{
    // -1 is valid and clears the selection, but its result equals kError, so the result does not
    // tell the two apart.
    if (index < -1 || index >= count()) {
        setCurrentIndex(-1);
        return kError;
    }
    setCurrentIndex(index);
    return index;
}

int CTitleTipComboBox::GetItemText(int index, QString& text) const
{
    // On an error the caller's text is left untouched; an empty item gives 0, which differs from
    // the error.
    if (index < 0 || index >= count())
        return kError;
    text = itemText(index);
    return static_cast<int>(text.size());
}

QString CTitleTipComboBox::StoredText(int index) const
{
    // The limit is the array's size, not the item count, so a row without a kept text gives an
    // empty string.
    return index >= 0 && index < kMaxItems ? m_texts[static_cast<size_t>(index)] : QString();
}

void CTitleTipComboBox::showPopup()
{
    // Set first, because items painted while the list opens already read it.
    m_dropped = true;
    QComboBox::showPopup();
    // The dropped list keeps the combo's width, so a longer text needs the tip.
    if (QWidget* popup = view()->window(); popup && popup != window()) {
        // The test above leaves the geometry alone if the view's window is the one holding the
        // combo, which must not be resized.
        QRect g = popup->geometry();
        g.setWidth(width());
        popup->setGeometry(g);
    }
}

void CTitleTipComboBox::hidePopup()
{
    // Cleared before the list closes, so that a repaint on the way cannot bring the tip back.
    m_dropped = false;
    m_tip.SetTipsAllowed(false);
    m_tip.hide();
    QComboBox::hidePopup();
}

}  // namespace velmora
