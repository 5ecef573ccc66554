/*
 * Draws a graph from a snapshot of its state, either into an image or onto a widget, and lets the
 * mouse drag its cursors. PaintGraph lays down background, frame, grid, plots and cursors in that
 * order, so later layers cover earlier ones. ToPixel and FromPixel are inverse mappings between
 * axis values and pixels, shared by painting and dragging. The widget keeps no graph data: it
 * takes a new snapshot for each paint, press and drag, and a listener schedules its repaints.
 */
#include "platform/cvi_graph_view.h"
#include "platform/cvi_graph_reduce.h"

#include "cvi_graph_bars_paint.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace cvi {
namespace {

// How near (pixels) a press must be to a cursor to take it.
inline constexpr double kCursorGrab = 6;
// Half the size of a short cross and of a cursor's point marker.
inline constexpr int kShortCross = 6;
inline constexpr int kPointMarker = 3;

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, ignoring higher bits:
// 0x336699 gives 51, 102, 153.
QColor Rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
bool Transparent(int c) { return (c & VAL_TRANSPARENT) != 0; }

// Needs rows times columns entries in cellColors, stored row by row. Row 0 becomes the top line of
// the image; the caller flips it to suit the axes.
QImage CellImage(const Plot& p)
{
    QImage image(p.columns, p.rows, QImage::Format_RGB32);
    for (int r = 0; r < p.rows; ++r) {
        // Each line is fetched through scanLine because QImage decides the line stride itself. The
        // loop below forces the top byte to 0xFF and keeps the low 24 bits of the cell.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        const int* cells = p.cellColors.data() + std::size_t(r) * std::size_t(p.columns);
        for (int c = 0; c < p.columns; ++c)
            line[c] = 0xFF000000u | std::uint32_t(cells[c] & 0xFFFFFF);
    }
    return image;
}

void PaintPlot(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Plot& p)
{
    auto px = [&](double x, double y) { return ToPixel(g, area, x, y); };
    // A pen of width 0 is cosmetic: it stays one pixel wide under any painter transform.
    painter.setPen(Transparent(p.color) ? QPen(Qt::NoPen) : QPen(Rgb(p.color), 0));
    painter.setBrush(Transparent(p.fillColor) ? QBrush(Qt::NoBrush) : QBrush(Rgb(p.fillColor)));
    switch (p.kind) {
    case PlotKind::Polygon: {
        QPolygonF poly;
        poly.reserve(int(p.x.size()));
        for (std::size_t i = 0; i < p.x.size(); ++i)
            poly << px(p.x[i], p.y[i]);
        // With the winding rule, a region that the outline circles twice in the same direction is
        // filled, where the odd-even rule would leave a hole.
        painter.drawPolygon(poly, Qt::WindingFill);
        break;
    }
    case PlotKind::Polyline: {
        QPolygonF line;
        const std::size_t n = std::min(p.x.size(), p.y.size());
        // A line with more points than the columns can show is drawn through its lowest and
        // highest point of each pixel column.
        thread_local std::vector<std::uint32_t> keep;
        const double span = g.xMax - g.xMin;
        bool reduced = false;
        // Reduction needs a positive span, since the column mapping needs a positive scale. The
        // floor of 1.0 keeps the threshold above zero when the area has no width.
        if (span > 0 && double(n) > kReducePointsPerColumn * std::max(1.0, area.width())) {
            // The pixel position left + (x - xMin) * scale is rearranged as origin + x * scale.
            // With left 20, width 100 and x from 10 to 60, scale is 2 and origin 0, so x = 10
            // lands on pixel 20.
            const double scale = area.width() / span;
            // Returns false when x steps back or is not finite; every point is then drawn below,
            // as the kept indexes would not describe the line.
            reduced = ReduceToColumns(p.x.data(), p.y.data(), n, {area.left() - g.xMin * scale, scale}, keep);
        }
        if (reduced) {
            // Each kept point is drawn at the middle of its column, so the column's extent
            // lands in that column whatever the rasteriser does with edges.
            line.reserve(int(keep.size()));
            for (std::uint32_t i : keep) {
                const QPointF at = px(p.x[i], p.y[i]);
                line << QPointF(std::floor(at.x()) + 0.5, at.y());
            }
        } else {
            line.reserve(int(n));
            for (std::size_t i = 0; i < n; ++i)
                line << px(p.x[i], p.y[i]);
        }
        if (line.size() > area.width()) {
            // A dense line (a reduced one has two points a column): whole pixels, which the
            // rasteriser draws on its integer path.
            QPolygon whole(line.size());
            // Floor rather than a plain cast, because a cast rounds towards zero and would move
            // -0.5 to pixel 0 instead of -1.
            for (int i = 0; i < line.size(); ++i)
                whole[i] = QPoint(int(std::floor(line[i].x())), int(std::floor(line[i].y())));
            painter.drawPolyline(whole);
        } else {
            painter.drawPolyline(line);
        }
        break;
    }
    case PlotKind::Line:
        // The plot must hold two points; their number is not checked here.
        painter.drawLine(px(p.x[0], p.y[0]), px(p.x[1], p.y[1]));
        break;
    case PlotKind::Rectangle:
        // Normalizing lets the two corners come in any order and on reversed axes.
        painter.drawRect(QRectF(px(p.x[0], p.y[0]), px(p.x[1], p.y[1])).normalized());
        break;
    case PlotKind::Intensity: {
        // These are the outer corners of the whole cell block, not cell centres: offset 0, gain
        // 0.5 and 4 columns span x from 0 to 2. A negative gain puts the second corner before the
        // first, which the flips below handle as they do a reversed axis.
        const QPointF a = px(p.xOffset, p.yOffset);
        const QPointF b = px(p.xOffset + p.xGain * p.columns, p.yOffset + p.yGain * p.rows);
        QImage image = CellImage(p);
        // Row 0 lies at the smallest y: at the top of a reversed axis, else at the bottom.
        if (b.y() < a.y())
            image = image.mirrored(false, true);
        if (b.x() < a.x())
            image = image.mirrored(true, false);
        // The image is stretched to the rectangle, so one cell may cover many pixels. The flips
        // have already dealt with direction, which normalizing discards.
        painter.drawImage(QRectF(a, b).normalized(), image);
        break;
    }
    case PlotKind::Bars:
        PaintBars(painter, g, area, p);
        break;
    }
}

void PaintCursor(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Cursor& c)
{
    const QPointF at = ToPixel(g, area, c.x, c.y);
    const int x = int(std::floor(at.x())), y = int(std::floor(at.y()));
    painter.setPen(QPen(Rgb(c.color), 0));
    painter.setBrush(Qt::NoBrush);
    const int l = int(area.left()), t = int(area.top());
    // The last pixel inside the area, as the right edge of a QRectF is left plus width: left 10
    // and width 100 give 110, so lines end at 109.
    const int r = int(std::ceil(area.right())) - 1, b = int(std::ceil(area.bottom())) - 1;
    switch (c.crossHair) {
    case VAL_LONG_CROSS:
        painter.drawLine(x, t, x, b);
        painter.drawLine(l, y, r, y);
        break;
    case VAL_VERTICAL_LINE:
        painter.drawLine(x, t, x, b);
        break;
    case VAL_HORIZONTAL_LINE:
        painter.drawLine(l, y, r, y);
        break;
    case VAL_SHORT_CROSS:
        painter.drawLine(x, y - kShortCross, x, y + kShortCross);
        painter.drawLine(x - kShortCross, y, x + kShortCross, y);
        break;
    default:
        break;
    }
    // The point marker is chosen apart from the cross hair, so a cursor may show either, both or
    // neither.
    switch (c.pointStyle) {
    case VAL_NO_POINT:
        break;
    case VAL_POINT_CIRCLE:
        painter.drawEllipse(QPoint(x, y), kPointMarker + 1, kPointMarker + 1);
        break;
    case VAL_POINT_CROSS:
        painter.drawLine(x - kPointMarker, y - kPointMarker, x + kPointMarker, y + kPointMarker);
        painter.drawLine(x - kPointMarker, y + kPointMarker, x + kPointMarker, y - kPointMarker);
        break;
    default:
        // Any other point style is drawn as an outlined square.
        painter.drawRect(x - kPointMarker, y - kPointMarker, 2 * kPointMarker, 2 * kPointMarker);
        break;
    }
}

} // namespace

// Removes the margins from the widget or image rectangle. Margins larger than the rectangle give
// an area of size zero, not a negative one.
QRectF PlotArea(const GraphSnapshot& g, const QRectF& rect)
{
    return QRectF(rect.left() + g.marginLeft, rect.top() + g.marginTop,
                  std::max(0.0, rect.width() - g.marginLeft - g.marginRight),
                  std::max(0.0, rect.height() - g.marginTop - g.marginBottom));
}

// Both axis ranges must be non-empty, since their spans are divisors. With x from 0 to 10, left 20
// and width 100, x = 2.5 gives the fraction 0.25 and pixel 45, or 95 when reversed. Values outside
// the range map outside the area.
QPointF ToPixel(const GraphSnapshot& g, const QRectF& area, double x, double y)
{
    double fx = (x - g.xMin) / (g.xMax - g.xMin);
    if (g.xReverse)
        fx = 1 - fx;
    double fy = (y - g.yMin) / (g.yMax - g.yMin);
    // Pixel rows count downwards, so the normal axis is the one that needs turning over.
    if (!g.yReverse)
        fy = 1 - fy;
    return QPointF(area.left() + fx * area.width(), area.top() + fy * area.height());
}

// Undoes ToPixel: pixel 45 in its example gives 2.5 again. An area without width or height uses
// the fraction 0 instead of dividing by zero. Pixels outside the area give values beyond the
// range.
void FromPixel(const GraphSnapshot& g, const QRectF& area, QPointF pixel, double& x, double& y)
{
    double fx = area.width() > 0 ? (pixel.x() - area.left()) / area.width() : 0;
    if (g.xReverse)
        fx = 1 - fx;
    double fy = area.height() > 0 ? (pixel.y() - area.top()) / area.height() : 0;
    if (!g.yReverse)
        fy = 1 - fy;
    x = g.xMin + fx * (g.xMax - g.xMin);
    y = g.yMin + fy * (g.yMax - g.yMin);
}

void PaintGraph(QPainter& painter, const QRectF& rect, const GraphSnapshot& g)
{
    if (!g.valid)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(rect, Rgb(g.graphBack));
    const QRectF area = PlotArea(g, rect);
    painter.fillRect(area, Rgb(g.plotBack));
    painter.setPen(QPen(Rgb(g.frameColor), 0));
    // Moving the top left corner out by one puts the outline just outside the area, so it takes no
    // plot pixels. It has to be drawn before the clip is set.
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
    painter.setClipRect(area);
    painter.setPen(QPen(Rgb(g.gridColor), 0));
    if (g.xGrid)
        for (int i = 1; i < g.xDivisions; ++i) {
            const int x = int(std::floor(area.left() + area.width() * i / g.xDivisions));
            painter.drawLine(x, int(area.top()), x, int(std::ceil(area.bottom())) - 1);
        }
    if (g.yGrid)
        for (int i = 1; i < g.yDivisions; ++i) {
            const int y = int(std::floor(area.top() + area.height() * i / g.yDivisions));
            painter.drawLine(int(area.left()), y, int(std::ceil(area.right())) - 1, y);
        }
    for (const Plot& p : g.plots)
        PaintPlot(painter, g, area, p);
    // Cursors come last to stay visible over the plots.
    for (const Cursor& c : g.cursors)
        PaintCursor(painter, g, area, c);
    painter.restore();
}

// A width or height of 0 or less is replaced by the control's own attribute.
QImage RenderGraph(int panel, int control, int width, int height)
{
    int w = width, h = height;
    if (w <= 0)
        GetCtrlAttribute(panel, control, ATTR_WIDTH, w);
    if (h <= 0)
        GetCtrlAttribute(panel, control, ATTR_HEIGHT, h);
    const GraphSnapshot g = PaintSnapshot(panel, control, 0, w);
    // At least one pixel each way, because a QImage of size zero is null and cannot be painted on.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    if (!g.valid)
        image.fill(Qt::white);  // else the painting covers every pixel
    QPainter painter(&image);
    PaintGraph(painter, QRectF(0, 0, w, h), g);
    return image;
}

GraphWidget::GraphWidget(int panel, int control, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_control(control), m_pending(std::make_shared<std::atomic<bool>>(false))
{
    // Qt then skips clearing the background before each paint event.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPointer<GraphWidget> self(this);
    auto pending = m_pending;
    // The flag merges bursts of changes: the first one posts a repaint, and later ones return
    // early until that repaint has run. Panel and control are tested first, so a change to another
    // graph never sets the flag. The lambda shares ownership of the flag, which can therefore
    // outlive the widget.
    m_listener = AddGraphListener([self, pending, panel, control](int p, int c) {
        if (p != panel || c != control || pending->exchange(true))
            return;
        // Any thread: the repaint is posted to the widget's own.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, pending] {
            // Cleared before the update, so a change arriving from now on posts a new repaint
            // instead of being lost. The posted call may run after the widget is gone, hence the
            // test of self.
            pending->store(false);
            if (self)
                self->update();
        }, Qt::QueuedConnection);
    });
}

GraphWidget::~GraphWidget() { RemoveGraphListener(m_listener); }

void GraphWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGraph(painter, QRectF(rect()), PaintSnapshot(m_panel, m_control, 0, width()));
}

void GraphWidget::mousePressEvent(QMouseEvent* e)
{
    const GraphSnapshot g = PaintSnapshot(m_panel, m_control, 0, width());
    const QRectF area = PlotArea(g, QRectF(rect()));
    double best = kCursorGrab;
    m_dragged = 0;
    for (std::size_t i = 0; i < g.cursors.size(); ++i) {
        const Cursor& c = g.cursors[i];
        if (!c.enabled)
            continue;
        const QPointF at = ToPixel(g, area, c.x, c.y);
        // The smaller of the two distances counts, so a press near either line of a cross takes
        // the cursor: 3 pixels off in x and 150 off in y gives 3.
        const double d = std::min(std::abs(at.x() - e->position().x()), std::abs(at.y() - e->position().y()));
        // On a tie the later cursor wins, which is also the one painted on top.
        if (d <= best) {
            best = d;
            // Cursor numbers start at 1; 0 means that nothing is being dragged.
            m_dragged = int(i) + 1;
        }
    }
    if (m_dragged)
        Drag(e->position(), false);
}

void GraphWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragged)
        Drag(e->position(), false);
}

void GraphWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dragged)
        Drag(e->position(), true);
    // Cleared only after the final Drag, which still reads the cursor number.
    m_dragged = 0;
}

void GraphWidget::Drag(QPointF at, bool released)
{
    // A new snapshot makes the conversion follow axis ranges that changed during the drag.
    const GraphSnapshot g = PaintSnapshot(m_panel, m_control, 0, width());
    double x = 0, y = 0;
    FromPixel(g, PlotArea(g, QRectF(rect())), at, x, y);
    OperateDragCursor(m_panel, m_control, m_dragged, x, y, released);
}

} // namespace cvi
