/*
 * Turns an array of y values into a bar plot stored on a graph, and later paints such plots.
 * PlotYBars gives each value its index as x and hands the plot to AddGraphPlot; PaintBars works on
 * a snapshot and maps each bar's corners through ToPixel.
 */
#include "platform/cvi_graph_bars.h"

#include "cvi_graph_bars_paint.h"
#include "platform/cvi_graph_view.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace cvi {

namespace {

// Share of the space between two bars that a bar takes.
inline constexpr double kBarWidth = 0.8;

} // namespace

int PlotYBars(int panel, int control, const void* y, int count, DataType yType, int color)
{
    if (!y || count < 1 || yType < VAL_CHAR || yType > VAL_DOUBLE)
        return UIE_BAD_VALUE;
    Plot p;
    p.kind = PlotKind::Bars;
    p.x.resize(std::size_t(count));
    p.y.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        p.x[std::size_t(i)] = i;
        p.y[std::size_t(i)] = ValueAt(y, i, yType);
    }
    p.color = color;
    p.fillColor = color;
    return AddGraphPlot(panel, control, std::move(p));
}

void PaintBars(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Plot& p)
{
    // ToPixel divides by both spans, so an empty axis range draws nothing.
    if (g.xMax == g.xMin || g.yMax == g.yMin)
        return;
    const QColor colour((p.color >> 16) & 0xFF, (p.color >> 8) & 0xFF, p.color & 0xFF);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(colour));
    // Bars grow from zero, or from the range edge nearest to it: a y range of 5 to 10 gives base
    // 5, and -10 to -2 gives -2.
    const double base = std::clamp(0.0, std::min(g.yMin, g.yMax), std::max(g.yMin, g.yMax));
    const double half = kBarWidth / 2;
    for (std::size_t i = 0; i < p.x.size() && i < p.y.size(); ++i) {
        // Index 2 spans x 1.6 to 2.4.
        const QPointF a = ToPixel(g, area, p.x[i] - half, base);
        const QPointF b = ToPixel(g, area, p.x[i] + half, p.y[i]);
        QRectF bar = QRectF(a, b).normalized();
        // A bar narrower than a pixel still shows.
        if (bar.width() < 1)
            bar.setWidth(1);
        painter.drawRect(bar.intersected(area));
    }
}

} // namespace cvi
