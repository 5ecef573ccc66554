/*
 * Draws the program's icon in code, with no image file: a dark rounded tile with a green square
 * wave. The wave's points are fractions of the size, so ProgramIcon renders its sizes one by one
 * instead of scaling a single picture.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x2A, 0x48));
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 6, s / 6);
    // A square wave across the tile, high-low-high.
    QPainterPath trace;
    // Image y grows downward, so the high level has the smaller y: at size 48, hi is 14.4 and lo
    // is 33.6.
    const qreal hi = s * 0.3, lo = s * 0.7, m = s * 0.12;
    trace.moveTo(m, lo);
    trace.lineTo(s * 0.3, lo);
    trace.lineTo(s * 0.3, hi);
    trace.lineTo(s * 0.55, hi);
    trace.lineTo(s * 0.55, lo);
    trace.lineTo(s * 0.75, lo);
    trace.lineTo(s * 0.75, hi);
    trace.lineTo(s - m, hi);
    p.setBrush(Qt::NoBrush);
    // Size 16 would give a pen of about 1.33, so the minimum of 1.5 applies; size 48 gives 4.
    p.setPen(QPen(QColor(0x4C, 0xE0, 0x6A), qMax<qreal>(1.5, s / 12), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(trace);
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

}  // namespace velmora
