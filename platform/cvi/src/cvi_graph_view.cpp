#include "platform/cvi_graph_view.h"
#include "platform/cvi_graph_reduce.h"

#include "cvi_graph_bars_paint.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLine>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace cvi {
namespace {

// How near (pixels) a press must be to a cursor to take it.
inline constexpr double kCursorGrab = 6;
// Half the size of a short cross and of a cursor's point marker.
inline constexpr int kShortCross = 6;
inline constexpr int kPointMarker = 3;
// Images RenderGraph keeps to paint again (a window's graphs of a few sizes).
inline constexpr int kRecentImages = 4;

QColor Rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
bool Transparent(int c) { return (c & VAL_TRANSPARENT) != 0; }

QImage CellImage(const Plot& p)
{
    QImage image(p.columns, p.rows, QImage::Format_RGB32);
    for (int r = 0; r < p.rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        const int* cells = p.cellColors.data() + std::size_t(r) * std::size_t(p.columns);
        for (int c = 0; c < p.columns; ++c)
            line[c] = 0xFF000000u | std::uint32_t(cells[c] & 0xFFFFFF);
    }
    return image;
}

// floor of a pixel coordinate already clamped to the image's range (no call into the library).
inline int FloorRow(double v)
{
    const int k = int(v);
    return double(k) > v ? k - 1 : k;
}

// A plot reduced to its pixel columns: one vertical run of pixels a column, from its lowest to
// its highest row; a line's run also reaches half way to where it joins each neighbour (the
// rows the line between them covers in this column), an envelope's half way across a gap to
// its neighbour's band.
void PaintSpans(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Plot& p)
{
    const ColumnSpans& spans = *p.spans;
    const std::size_t n = spans.columns.size();
    if (n == 0)
        return;
    const int color = spans.filled ? p.fillColor : p.color;
    if (Transparent(color))
        return;
    // Value to pixel row: row = a + v * b (ToPixel's mapping, linear in v).
    const double y0 = ToPixel(g, area, g.xMin, 0).y(), y1 = ToPixel(g, area, g.xMin, 1).y();
    const double a = y0, b = y1 - y0;
    thread_local std::vector<double> lowRow, highRow;
    thread_local std::vector<QLine> lines;
    lowRow.resize(n);
    highRow.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnSpan& s = spans.columns[i];
        const double r1 = a + s.low * b, r2 = a + s.high * b;
        lowRow[i] = std::min(r1, r2);
        highRow[i] = std::max(r1, r2);
    }
    // The joins between neighbouring columns, in rows.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double join;
        if (spans.filled) {
            if (highRow[i] < lowRow[i + 1])
                join = (highRow[i] + lowRow[i + 1]) / 2;
            else if (lowRow[i] > highRow[i + 1])
                join = (lowRow[i] + highRow[i + 1]) / 2;
            else
                continue;
        } else {
            join = a + (spans.columns[i].last + spans.columns[i + 1].first) * b / 2;
        }
        // Both sides take the rows up to the join.
        auto reach = [&](std::size_t k, double row) {
            lowRow[k] = std::min(lowRow[k], row);
            highRow[k] = std::max(highRow[k], row);
        };
        reach(i, join);
        reach(i + 1, join);
    }
    lines.clear();
    lines.reserve(n);
    const double top = std::floor(area.top()), bottom = std::ceil(area.bottom()) - 1;
    // Column middle to pixel x, linear as well (ToPixel's mapping, reversed or not).
    const double xa = ToPixel(g, area, (double(spans.firstColumn) + 0.5 - spans.origin) / spans.scale, 0).x();
    const double xb = ToPixel(g, area, (double(spans.firstColumn) + 1.5 - spans.origin) / spans.scale, 0).x() - xa;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = FloorRow(xa + double(i) * xb);
        if (std::isnan(lowRow[i]) || std::isnan(highRow[i]))
            continue;  // a column of values that are no numbers shows nothing
        // Rows beyond the area only need to reach past its edge (the clip cuts them).
        const int lo = FloorRow(std::clamp(lowRow[i], top - 1, bottom + 1));
        const int hi = FloorRow(std::clamp(highRow[i], top - 1, bottom + 1));
        lines.emplace_back(x, lo, x, hi);
    }
    // Into an image with nothing between: the runs are written straight into its rows (what
    // the painter would draw for them, without its work per line).
    QPaintDevice* device = painter.device();
    if (device && device->devType() == QInternal::Image && painter.deviceTransform().isIdentity()
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() >= 1) {
        auto* image = static_cast<QImage*>(device);
        const QImage::Format f = image->format();
        if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
            const QRect clip = QRect(int(std::ceil(area.left() - 0.5)), int(std::ceil(area.top() - 0.5)),
                                     int(std::floor(area.right() - 0.5)) - int(std::ceil(area.left() - 0.5)) + 1,
                                     int(std::floor(area.bottom() - 0.5)) - int(std::ceil(area.top() - 0.5)) + 1)
                                   .intersected(image->rect());
            if (clip.isEmpty())
                return;
            const QRgb pixel = 0xFF000000u | QRgb(color & 0xFFFFFF);
            uchar* bits = image->bits();
            const qsizetype stride = image->bytesPerLine();
            for (const QLine& l : lines) {
                const int x = l.x1();
                if (x < clip.left() || x > clip.right())
                    continue;
                const int from = std::max(std::min(l.y1(), l.y2()), clip.top());
                const int to = std::min(std::max(l.y1(), l.y2()), clip.bottom());
                for (int y = from; y <= to; ++y)
                    reinterpret_cast<QRgb*>(bits + stride * y)[x] = pixel;
            }
            return;
        }
    }
    painter.setPen(QPen(Rgb(color), 0));
    painter.drawLines(lines.data(), int(lines.size()));
}

void PaintPlot(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Plot& p)
{
    if (p.spans) {
        PaintSpans(painter, g, area, p);
        return;
    }
    auto px = [&](double x, double y) { return ToPixel(g, area, x, y); };
    painter.setPen(Transparent(p.color) ? QPen(Qt::NoPen) : QPen(Rgb(p.color), 0));
    painter.setBrush(Transparent(p.fillColor) ? QBrush(Qt::NoBrush) : QBrush(Rgb(p.fillColor)));
    switch (p.kind) {
    case PlotKind::Polygon: {
        QPolygonF poly;
        poly.reserve(int(p.x.size()));
        for (std::size_t i = 0; i < p.x.size(); ++i)
            poly << px(p.x[i], p.y[i]);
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
        if (span > 0 && double(n) > kReducePointsPerColumn * std::max(1.0, area.width())) {
            const double scale = area.width() / span;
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
            for (int i = 0; i < line.size(); ++i)
                whole[i] = QPoint(int(std::floor(line[i].x())), int(std::floor(line[i].y())));
            painter.drawPolyline(whole);
        } else {
            painter.drawPolyline(line);
        }
        break;
    }
    case PlotKind::Line:
        painter.drawLine(px(p.x[0], p.y[0]), px(p.x[1], p.y[1]));
        break;
    case PlotKind::Rectangle:
        painter.drawRect(QRectF(px(p.x[0], p.y[0]), px(p.x[1], p.y[1])).normalized());
        break;
    case PlotKind::Intensity: {
        const QPointF a = px(p.xOffset, p.yOffset);
        const QPointF b = px(p.xOffset + p.xGain * p.columns, p.yOffset + p.yGain * p.rows);
        QImage image = CellImage(p);
        // Row 0 lies at the smallest y: at the top of a reversed axis, else at the bottom.
        if (b.y() < a.y())
            image = image.mirrored(false, true);
        if (b.x() < a.x())
            image = image.mirrored(true, false);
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
        painter.drawRect(x - kPointMarker, y - kPointMarker, 2 * kPointMarker, 2 * kPointMarker);
        break;
    }
}

} // namespace

QRectF PlotArea(const GraphSnapshot& g, const QRectF& rect)
{
    return QRectF(rect.left() + g.marginLeft, rect.top() + g.marginTop,
                  std::max(0.0, rect.width() - g.marginLeft - g.marginRight),
                  std::max(0.0, rect.height() - g.marginTop - g.marginBottom));
}

QPointF ToPixel(const GraphSnapshot& g, const QRectF& area, double x, double y)
{
    double fx = (x - g.xMin) / (g.xMax - g.xMin);
    if (g.xReverse)
        fx = 1 - fx;
    double fy = (y - g.yMin) / (g.yMax - g.yMin);
    if (!g.yReverse)
        fy = 1 - fy;
    return QPointF(area.left() + fx * area.width(), area.top() + fy * area.height());
}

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
    const QRectF area = PlotArea(g, rect);
    // The graph's colour around the plot area, the plot's inside it: each pixel filled once.
    const QColor graphBack = Rgb(g.graphBack);
    if (area.isEmpty()) {
        painter.fillRect(rect, graphBack);
    } else {
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), area.top() - rect.top()), graphBack);
        painter.fillRect(QRectF(rect.left(), area.bottom(), rect.width(), rect.bottom() - area.bottom()), graphBack);
        painter.fillRect(QRectF(rect.left(), area.top(), area.left() - rect.left(), area.height()), graphBack);
        painter.fillRect(QRectF(area.right(), area.top(), rect.right() - area.right(), area.height()), graphBack);
    }
    painter.fillRect(area, Rgb(g.plotBack));
    painter.setPen(QPen(Rgb(g.frameColor), 0));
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
    for (const Cursor& c : g.cursors)
        PaintCursor(painter, g, area, c);
    painter.restore();
}

QImage RenderGraph(int panel, int control, int width, int height)
{
    int w = width, h = height;
    if (w <= 0)
        GetCtrlAttribute(panel, control, ATTR_WIDTH, w);
    if (h <= 0)
        GetCtrlAttribute(panel, control, ATTR_HEIGHT, h);
    const GraphSnapshot g = PaintSnapshot(panel, control, 0, w);
    // An image of the size whose last copy its caller has dropped is painted again rather
    // than asked of the system anew (a window repainted at each command).
    thread_local QImage recent[kRecentImages];
    thread_local int nextRecent = 0;
    QImage image;
    int slot = -1;
    for (int i = 0; i < kRecentImages && slot < 0; ++i)
        if (recent[i].width() == std::max(1, w) && recent[i].height() == std::max(1, h) && recent[i].isDetached()) {
            slot = i;
            image.swap(recent[i]);  // painted while no one else holds it
        }
    if (slot < 0) {
        image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
        slot = nextRecent;
        nextRecent = (nextRecent + 1) % kRecentImages;
    }
    if (!g.valid)
        image.fill(Qt::white);  // else the painting covers every pixel
    {
        QPainter painter(&image);
        PaintGraph(painter, QRectF(0, 0, w, h), g);
    }
    recent[slot] = image;
    return image;
}

GraphWidget::GraphWidget(int panel, int control, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_control(control), m_pending(std::make_shared<std::atomic<bool>>(false))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPointer<GraphWidget> self(this);
    auto pending = m_pending;
    m_listener = AddGraphListener([self, pending, panel, control](int p, int c) {
        if (p != panel || c != control || pending->exchange(true))
            return;
        // Any thread: the repaint is posted to the widget's own.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, pending] {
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
        const double d = std::min(std::abs(at.x() - e->position().x()), std::abs(at.y() - e->position().y()));
        if (d <= best) {
            best = d;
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
    m_dragged = 0;
}

void GraphWidget::Drag(QPointF at, bool released)
{
    const GraphSnapshot g = PaintSnapshot(m_panel, m_control, 0, width());
    double x = 0, y = 0;
    FromPixel(g, PlotArea(g, QRectF(rect())), at, x, y);
    OperateDragCursor(m_panel, m_control, m_dragged, x, y, released);
}

} // namespace cvi
