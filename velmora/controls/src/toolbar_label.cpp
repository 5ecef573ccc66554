/*
 * Paints one line of text on the button colour. Measuring and painting share LabelFont, so the
 * reported width fits what is drawn.
 */
#include "toolbar_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace velmora {

CToolbarLabel::CToolbarLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setObjectName("ToolbarLabel");
}

void CToolbarLabel::SetWindowText(const QString& text)
{
    m_text = text;
    update();
}

QFont CToolbarLabel::LabelFont() const
{
    // A copy is changed; the widget's own font keeps its size.
    QFont f = font();  // the default face
    f.setPointSize(10);
    return f;
}

int CToolbarLabel::TextWidth() const
{
    return QFontMetrics(LabelFont()).horizontalAdvance(m_text);
}

void CToolbarLabel::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // Also gives the ascent below, since drawText places the baseline and not the top edge.
    const QFont font = LabelFont();
    dc.setFont(font);
    dc.fillRect(rect(), palette().color(QPalette::Button));
    dc.setPen(palette().color(QPalette::WindowText));
    // The text's top edge 2 pixels below the label's.
    dc.drawText(0, 2 + QFontMetrics(font).ascent(), m_text);
}

}  // namespace velmora
