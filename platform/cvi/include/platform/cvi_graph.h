// Graphs of the panel model: a graph is a control of a panel (kind Custom) with two axes, a
// grid of divisions, plots and cursors, kept as data the program writes from any thread and
// a view paints (cvi_graph_view.h). Plots are known by handles that are never reused, so a
// handle kept after its plot was deleted names nothing: deleting or recolouring it fails
// without touching another plot.
//
// Threads: every call takes the graphs' own lock (GraphMutex). A program that changes a graph
// in several steps and wants it painted only as a whole holds GraphMutex around the steps;
// the painter takes the same lock for its copy of the graph. Listeners hear of a change on
// the changing thread, possibly while the lock is held: they only post a repaint.
#pragma once
#include "platform/cvi_panel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvi {

inline constexpr int UIE_INVALID_PLOT = -20;   // no plot of that handle on the graph
inline constexpr int UIE_NOT_A_GRAPH = -21;    // the control is no graph
inline constexpr int UIE_BAD_CURSOR = -22;

inline constexpr int VAL_TRANSPARENT = 0x1000000;  // a fill colour: no fill
inline constexpr int VAL_ALL_OBJECTS = -1;         // DeleteGraphPlot: every plot

// When the graph is painted after a deletion.
enum DrawMode { VAL_DELAYED_DRAW = 0, VAL_IMMEDIATE_DRAW = 1 };

// Element types of the arrays handed to the plot functions.
enum DataType {
    VAL_CHAR, VAL_UNSIGNED_CHAR, VAL_SHORT_INTEGER, VAL_UNSIGNED_SHORT_INTEGER,
    VAL_INTEGER, VAL_UNSIGNED_INTEGER, VAL_FLOAT, VAL_DOUBLE,
};

// Element i of an array of the given element type, as a double.
double ValueAt(const void* array, int i, DataType type);

enum Axis { VAL_XAXIS = 0, VAL_YAXIS = 1 };

enum GraphAttr {
    ATTR_XDIVISIONS = 1,      // int, grid divisions along x
    ATTR_YDIVISIONS,          // int
    ATTR_XGRID_VISIBLE,       // int: the vertical grid lines
    ATTR_YGRID_VISIBLE,       // int: the horizontal grid lines
    ATTR_YREVERSE,            // int: larger y values are drawn lower
    ATTR_GRID_COLOR,          // int 0xRRGGBB
    ATTR_PLOT_BGCOLOR,        // int: inside the plot area
    ATTR_GRAPH_BGCOLOR,       // int: around it
    ATTR_FRAME_COLOR,         // int: the plot area's border
    // The plot area inside the control, in pixels from its edges.
    ATTR_MARGIN_LEFT, ATTR_MARGIN_TOP, ATTR_MARGIN_RIGHT, ATTR_MARGIN_BOTTOM,
    ATTR_PLOT_AREA_WIDTH,     // int, read only: control width less the side margins
    ATTR_PLOT_AREA_HEIGHT,    // int, read only
    ATTR_NUM_CURSORS,         // int 0-10
    ATTR_ACTIVE_CURSOR,       // int, 1-based; 0 none
    ATTR_XREVERSE,            // int: larger x values are drawn further left
};

// Cursor attributes; the cross-hair and point styles take the run-time's numbers.
enum CursorAttr {
    ATTR_CURSOR_POINT_STYLE = 1,  // 0 none, else a small marker at the cursor's point
    ATTR_CROSS_HAIR_STYLE,        // CrossHair
    ATTR_CURSOR_COLOR,            // int 0xRRGGBB
    ATTR_CURSOR_ENABLED,          // int: a person may drag it
};
// Point styles the program uses; any other non-zero style is drawn as a small square.
enum PointStyle {
    VAL_NO_POINT = 0,
    VAL_POINT_CIRCLE = 8,    // an empty circle
    VAL_POINT_SQUARE = 10,   // an empty square
    VAL_POINT_CROSS = 18,    // a diagonal cross
};
enum CrossHair {
    VAL_LONG_CROSS = 0,       // lines across the whole plot area
    VAL_VERTICAL_LINE = 1,
    VAL_HORIZONTAL_LINE = 2,
    VAL_NO_CROSS = 3,
    VAL_SHORT_CROSS = 4,      // a small cross at the point
};

enum PlotAttr {
    ATTR_TRACE_COLOR = 1,  // int: a plot's line or outline
    ATTR_PLOT_FILL_COLOR,  // int: a polygon's or rectangle's fill
};

// One entry of an intensity plot's colour map: values up to dataValue (and above the entry
// before) take color.
struct ColorMapEntry {
    double dataValue = 0;
    int color = 0;
};

// Bars: vertical bars from the x axis up to each y at x = 0 .. count - 1 (cvi_graph_bars.h).
enum class PlotKind { Polygon, Line, Rectangle, Intensity, Polyline, Bars };

// One pixel column of a long line or envelope as the painter gets it (values in y units):
// the lowest and highest value of the column and, for a line, its first and last one (where
// it joins its neighbours).
struct ColumnSpan {
    double low = 0, high = 0, first = 0, last = 0;
};

// A long line or filled envelope reduced to the pixel columns of a plot area: column i of
// columns is pixel column firstColumn + i of the mapping x -> origin + x * scale.
struct ColumnSpans {
    double origin = 0, scale = 1;
    int firstColumn = 0;
    bool filled = false;  // an envelope: every column filled from low to high
    std::vector<ColumnSpan> columns;
};

// A plot as the painter and tests see it.
struct Plot {
    int handle = 0;
    PlotKind kind = PlotKind::Polygon;
    std::vector<double> x, y;   // polygon points; line and rectangle: the two corners
    int color = 0;              // line or outline
    int fillColor = VAL_TRANSPARENT;
    // Intensity: columns x rows of values (row-major), each cell mapped to a colour.
    int columns = 0, rows = 0;
    std::vector<int> cellColors;  // one 0xRRGGBB per cell, mapped when plotted
    double xGain = 1, xOffset = 0, yGain = 1, yOffset = 0;
    // A waveform (PlotY): point i lies at x = i. The graph keeps only y; copies handed out
    // (Snapshot, GetPlot) carry x as well.
    bool waveform = false;
    // A waveform of 32-bit integers keeps them as they came (y empty), unsigned or not;
    // copies handed out carry them in y.
    std::vector<std::int32_t> samples;
    bool samplesUnsigned = false;
    // Painting only (PaintSnapshot): a long line or envelope as its pixel columns; x and y
    // are left empty then.
    std::shared_ptr<const ColumnSpans> spans;
};

struct Cursor {
    double x = 0, y = 0;
    int pointStyle = 0;
    int crossHair = VAL_LONG_CROSS;
    int color = 0xFFFF00;
    int enabled = 1;
};

// Everything a painter needs of one graph, copied under the lock.
struct GraphSnapshot {
    bool valid = false;
    int width = 0, height = 0;  // the control's size
    double xMin = 0, xMax = 10, yMin = 0, yMax = 10;
    int xDivisions = 10, yDivisions = 10;
    int xGrid = 1, yGrid = 1, yReverse = 0, xReverse = 0;
    int gridColor = 0x808080, plotBack = 0x000000, graphBack = 0xC0C0C0, frameColor = 0x808080;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    std::vector<Plot> plots;  // in drawing order, oldest first
    std::vector<Cursor> cursors;
};

// A new graph control on the panel; its number is control.
int NewGraph(int panel, int control, const std::string& label, int top, int left, int height, int width);
bool IsGraph(int panel, int control);

int SetGraphAttribute(int panel, int control, GraphAttr attr, int value);
int GetGraphAttribute(int panel, int control, GraphAttr attr, int& out);
// A manual axis range; min must be below max.
int SetAxisRange(int panel, int control, Axis axis, double min, double max);
int GetAxisRange(int panel, int control, Axis axis, double& min, double& max);

// A closed polygon through count points; returns its handle (> 0) or an error.
int PlotPolygon(int panel, int control, const void* x, const void* y, int count, DataType xType,
                DataType yType, int color, int fillColor);
int PlotLine(int panel, int control, double x1, double y1, double x2, double y2, int color);
// An open line through count values at x = 0 .. count - 1 (a waveform); returns its handle.
int PlotY(int panel, int control, const void* y, int count, DataType yType, int color);
int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2, int color,
                  int fillColor);
// An image of columns x rows values (row-major: row 0 first); cell (c, r) covers
// x = xOffset + xGain * c .. + xGain and y = yOffset + yGain * r .. + yGain. A value takes
// the colour of the first map entry (in ascending dataValue) that is not below it, hiColor
// above the last. Colours and pixels are not interpolated.
int PlotScaledIntensity(int panel, int control, const void* values, int columns, int rows, DataType type,
                        double yGain, double yOffset, double xGain, double xOffset,
                        const ColorMapEntry* colorMap, int hiColor, int numColors);

// Adds a plot as it is given (any kind) and returns its new handle: the plot functions of
// the other graph files build on it.
int AddGraphPlot(int panel, int control, Plot plot);

// handle VAL_ALL_OBJECTS deletes every plot of the graph.
int DeleteGraphPlot(int panel, int control, int handle, DrawMode draw);
int SetPlotAttribute(int panel, int control, int handle, PlotAttr attr, int value);
int GetPlotAttribute(int panel, int control, int handle, PlotAttr attr, int& out);
// Paints what a delayed deletion left pending.
int RefreshGraph(int panel, int control);

// Cursors 1 .. ATTR_NUM_CURSORS.
int SetGraphCursor(int panel, int control, int cursor, double x, double y);
int GetGraphCursor(int panel, int control, int cursor, double& x, double& y);
int SetCursorAttribute(int panel, int control, int cursor, CursorAttr attr, int value);
int GetCursorAttribute(int panel, int control, int cursor, CursorAttr attr, int& out);
int GetActiveGraphCursor(int panel, int control, int& cursor);
// A person drags a cursor (the view calls it; tests call it headless): the cursor moves,
// becomes the active one and the graph's callback gets EVENT_VAL_CHANGED while dragging and
// EVENT_COMMIT when released. Refused for a cursor that may not be dragged.
int OperateDragCursor(int panel, int control, int cursor, double x, double y, bool released);

GraphSnapshot Snapshot(int panel, int control);
// Handles of the graph's plots, oldest first (for tests and for code that counts them).
std::vector<int> GraphPlots(int panel, int control);
bool GetPlot(int panel, int control, int handle, Plot& out);

// The graphs' lock (see the top of this file).
std::recursive_mutex& GraphMutex();

// Told (panel, control) after a change that is to be painted now.
using GraphListener = std::function<void(int panel, int control)>;
int AddGraphListener(GraphListener listener);  // an id
void RemoveGraphListener(int id);

// Forgets every graph (for tests; panels go with ResetModel).
void ResetGraphs();

} // namespace cvi
