/*
 * Turns a menu command into a small picture drawn in code, so no image files are loaded. A table
 * maps the command to an icon number, and that number selects the drawing steps, which paint on a
 * transparent 16 x 16 pixmap. A command needs both a table entry and a drawing case: without the
 * first it gets a null icon, without the second a blank one.
 */
#include "wave_menu_icons.h"

#include "wave_commands.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <utility>

namespace velmora {

namespace {

// Icon resources bound to the entries of the rows menu.
constexpr std::pair<unsigned, int> kIcons[] = {
    {kViewCmdFindData, 317},  {kViewCmdGoToT, 334},       {kViewCmdGoToA, 305},        {kViewCmdGoToB, 310},
    {kViewCmdZoomMode, 342},  {kViewCmdHandMode, 335},    {kViewCmdNormalMode, 341},   {kViewCmdShowAllData, 309},
    {kViewCmdPreviousZoom, 357}, {kViewCmdAddBar, 306},   {kViewCmdFindPulseWidth, 423},
};

void Magnifier(QPainter& p)
{
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(96, 64, 0), 3));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
}

// A bar tag with its letter over a vertical line.
void BarTag(QPainter& p, const QColor& colour, const QString& letter)
{
    p.setPen(QPen(colour, 1));
    // The line starts at y = 7, the last row of the tag (0 to 7), and the tag is filled over it
    // afterwards, so the two join without a gap.
    p.drawLine(7, 7, 7, 15);
    p.fillRect(QRect(2, 0, 11, 8), colour);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(2, 0, 11, 8), Qt::AlignCenter, letter);
}

// The painter arrives fresh for each icon, so a case sets the pen and brush it needs and restores
// nothing. An unknown number draws nothing.
void Draw(QPainter& p, int icon)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (icon) {
    case 317: Magnifier(p); break;
    case 423:
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.drawPolyline(QPolygonF({QPointF(0, 13), QPointF(4, 13), QPointF(4, 3), QPointF(11, 3), QPointF(11, 13),
                                  QPointF(16, 13)}));
        p.setPen(QPen(QColor(0, 0, 160), 1));
        p.drawLine(QPointF(4, 8), QPointF(11, 8));
        break;
    case 334: BarTag(p, QColor(255, 0, 0), QStringLiteral("T")); break;
    case 305: BarTag(p, QColor(0, 128, 255), QStringLiteral("A")); break;
    case 310: BarTag(p, QColor(255, 0, 255), QStringLiteral("B")); break;
    case 306:
        BarTag(p, QColor(0, 128, 0), QString());
        p.setPen(QPen(QColor(0, 0, 0), 2));
        p.drawLine(QPointF(11, 11), QPointF(15, 11));
        p.drawLine(QPointF(13, 9), QPointF(13, 13));
        break;
    case 342:
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setPen(QPen(QColor(0, 0, 128), 1.5));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
        break;
    case 335: {
        p.setBrush(QColor(255, 224, 180));
        p.setPen(QPen(QColor(96, 64, 0), 1));
        QPainterPath hand;
        hand.addRoundedRect(QRectF(3, 6, 10, 9), 3, 3);
        // Four fingers 2.5 wide start at x = 3, 5.5, 8 and 10.5, so the last ends at 13, flush
        // with the palm. The outer two begin at y = 3 instead of 1 and look shorter.
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(3 + i * 2.5, 1 + (i == 0 || i == 3 ? 2 : 0), 2.5, 7), 1, 1);
        // Palm and fingers overlap; simplifying merges them into one outline, otherwise their
        // inner edges would be drawn as well.
        p.drawPath(hand.simplified());
        break;
    }
    case 341: {
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawPolygon(QPolygonF({QPointF(4, 1), QPointF(4, 13), QPointF(7, 10), QPointF(9.5, 15), QPointF(11, 14),
                                 QPointF(8.5, 9.5), QPointF(12, 9.5)}));
        break;
    }
    case 309:
        p.setPen(QPen(QColor(0, 0, 128), 1.5));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawPolyline(QPolygonF({QPointF(4, 5), QPointF(1, 8), QPointF(4, 11)}));
        p.drawPolyline(QPolygonF({QPointF(12, 5), QPointF(15, 8), QPointF(12, 11)}));
        p.drawLine(QPointF(0.5, 3), QPointF(0.5, 13));
        p.drawLine(QPointF(15.5, 3), QPointF(15.5, 13));
        break;
    case 357: {
        p.setPen(QPen(QColor(0, 96, 0), 1.8));
        QPainterPath back;
        back.moveTo(13, 13);
        back.cubicTo(15, 5, 8, 2, 4, 6);
        p.drawPath(back);
        p.drawPolyline(QPolygonF({QPointF(2, 3), QPointF(3.5, 7), QPointF(7.5, 6.5)}));
        break;
    }
    default: break;
    }
}

}  // namespace

// A linear search is enough for this short table. The result 0 doubles as the mark for no icon, so
// no entry may use 0 as its number.
int WaveMenuIconId(unsigned command)
{
    for (const auto& [id, icon] : kIcons)
        if (id == command)
            return icon;
    return 0;
}

QIcon WaveMenuIcon(unsigned command)
{
    const int icon = WaveMenuIconId(command);
    if (!icon)
        return QIcon();
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while a painter is still active on it.
        QPainter p(&pixmap);
        Draw(p, icon);
    }
    return QIcon(pixmap);
}

}  // namespace velmora
