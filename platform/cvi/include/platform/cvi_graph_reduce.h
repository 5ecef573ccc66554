// The reduction of a long line plot to what a row of pixel columns can show. A line through
// 50000 points drawn 1000 pixels wide passes each column about 50 times; what a person sees of
// the column is only the lowest and the highest value the line reaches in it. The reduction
// keeps, for every pixel column, the point with the lowest and the point with the highest
// value (in the order the line passes them), so a spike one sample wide stays visible and the
// reduced line covers exactly the pixels of the whole one within each column.
//
// The points kept are points of the line itself: the reduction gives their indices, and the
// caller draws the line through them with its own mapping to pixels.
#pragma once
#include "platform/cvi_graph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvi {

// The pixel column of a plot x is floor(origin + x * pixelsPerUnit).
struct ColumnMapping {
    double origin = 0;
    double pixelsPerUnit = 1;
};

// A line is worth reducing when it has more than this many points per pixel column.
inline constexpr double kReducePointsPerColumn = 2;

// Indices of the points of the line (x[i], y[i]), i = 0 .. count - 1, to draw: per pixel
// column the first of its lowest and the first of its highest points, in index order (one
// index when they are the same point), and always the first and the last point of the line.
// x must never decrease; false (keep empty) when it does, and the line is drawn whole.
bool ReduceToColumns(const double* x, const double* y, std::size_t count, const ColumnMapping& mapping,
                     std::vector<std::uint32_t>& keep);

// The same for a line whose point i lies at x = i (a waveform as PlotY makes it), for any
// element type of the values.
template <class T>
void ReduceWaveform(const T* y, std::size_t count, const ColumnMapping& mapping, std::vector<std::uint32_t>& keep);

// The graph as a painter needs it for a control painted at x = left .. left + width: like
// Snapshot, but each line plot with more points than the plot area's columns can show comes
// reduced (its points taken from the graph under its lock, never copied whole), each kept
// point at the middle of its pixel column. The painter and the view's widgets use it.
GraphSnapshot PaintSnapshot(int panel, int control, double left, double width);

} // namespace cvi
