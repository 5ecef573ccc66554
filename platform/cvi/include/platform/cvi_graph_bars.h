// Vertical-bar plots of the graph model: one bar per value, standing on the x axis (y = 0,
// or the bottom of the y range when 0 lies below it) at x = 0 .. count - 1, each about
// 80 % of the space between two bars wide. The plot is a PlotKind::Bars plot whose x and y
// hold the bars' places and heights, so tests read the bars back with GetPlot.
#pragma once
#include "platform/cvi_graph.h"

namespace cvi {

// The bars of count values of the given type, in color; returns the plot's handle (> 0) or
// an error (UIE_BAD_VALUE for no values or an unknown type).
int PlotYBars(int panel, int control, const void* y, int count, DataType yType, int color);

} // namespace cvi
