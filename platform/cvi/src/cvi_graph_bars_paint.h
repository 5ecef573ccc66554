// The graph view's painting of vertical-bar plots (cvi_graph_bars.h).
#pragma once
#include "platform/cvi_graph.h"

#include <QPainter>
#include <QRectF>

namespace cvi {

// Paints plot p (PlotKind::Bars) of graph g inside the plot area, filled in its colour.
void PaintBars(QPainter& painter, const GraphSnapshot& g, const QRectF& area, const Plot& p);

} // namespace cvi
