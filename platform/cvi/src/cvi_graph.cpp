/*
 * Keeps the plots, axis ranges, cursors and look of graph controls in records keyed by panel and
 * control, behind one recursive mutex. A plot call checks and converts the caller's array, then
 * appends the result under a new handle; attribute, axis and cursor setters edit the same record,
 * and successful changes end in Changed, which tells the listeners. Readers get copies: Snapshot
 * and GetPlot expand the points in full, while PaintSnapshot swaps long lines and envelopes for
 * column spans cached by plot handle. NewGraph has to make the record first, or the other calls
 * return an error code or an empty result. Arrays of deleted long plots go to shared pools, from
 * which later plots are filled.
 */
#include "platform/cvi_graph.h"
#include "platform/cvi_graph_reduce.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

namespace cvi {
namespace {

// Cursors are numbered from 1, so this is also the highest cursor number a graph can have.
inline constexpr int kMaxCursors = 10;

// Tests the flag only, so a colour counts as transparent whatever its other bits hold.
bool Transparent(int c) { return (c & VAL_TRANSPARENT) != 0; }

// A long plot as the painter last took it reduced, for the mapping it was reduced to (a
// plot's points never change, so it holds until the plot goes or the mapping changes).
using ReducedLine = std::shared_ptr<const ColumnSpans>;

// Guarded by Graphs::mutex. A record can outlive its control until Find next looks it up and
// erases it.
struct Graph {
    GraphSnapshot g;  // everything but the control's size, which the panel model keeps
    // An entry counts only while its origin and scale equal the mapping being painted.
    // PaintSnapshot drops the entries it did not use in that pass.
    std::map<int, ReducedLine> reduced;  // by plot handle
    // Reductions of plots that went, no painter holding them: filled again for the next ones.
    std::vector<std::shared_ptr<ColumnSpans>> spareSpans;
    bool pending = false;  // a delayed deletion waits to be painted
    // Numbered from 1, with 0 before the first drag. It is not adjusted when the number of cursors
    // is lowered; GetGraphAttribute allows for that on reading.
    int activeCursor = 0;  // the cursor last dragged
};

struct Graphs {
    // Recursive because Changed runs the listeners with it held, and a listener that reads the
    // graph on the same thread locks it again.
    std::recursive_mutex mutex;
    std::map<std::pair<int, int>, Graph> graphs;
    // Point arrays of deleted long plots, kept for the next ones: a window that plots every
    // sample of a memory again at each command does not ask the system for fresh pages.
    std::vector<std::vector<double>> spare;
    std::vector<std::vector<std::int32_t>> spareSamples;  // the same for waveforms' samples
    // Reductions are cached by handle, so a handle used twice could show a new plot with the spans
    // of an old one.
    std::atomic<int> nextHandle{1};  // never reset: a handle names one plot for ever
};

Graphs& G()
{
    // Built at the first call, so it is ready even for code that runs during static initialisation
    // elsewhere.
    static Graphs graphs;
    return graphs;
}

struct Listeners {
    std::mutex mutex;
    int nextId = 1;
    std::map<int, GraphListener> byId;
};

Listeners& L()
{
    static Listeners listeners;
    return listeners;
}

using Lock = std::lock_guard<std::recursive_mutex>;

inline constexpr std::size_t kSpareMinimum = 4096;  // points; shorter arrays are not kept
// The limit holds for each of the two pools separately; an array released into a full pool is
// simply freed with its plot.
inline constexpr std::size_t kSpareCount = 32;
inline constexpr std::size_t kSpareSpans = 16;  // a graph's reductions kept to fill again

// An array of n points, from the spare ones when one is large enough.
std::vector<double> PointArray(std::size_t n)
{
    // A shorter request goes straight to the allocator, which spares it the lock and keeps it from
    // using up a long array.
    if (n >= kSpareMinimum) {
        Lock lock(G().mutex);
        auto& spare = G().spare;
        // The one released last first: its pages are the likeliest to be in the cache still.
        for (auto it = spare.rbegin(); it != spare.rend(); ++it)
            if (it->capacity() >= n) {
                std::vector<double> a = std::move(*it);
                // The base of a reverse iterator lies one past its element, so stepping on once
                // first gives the forward iterator to the array just taken.
                spare.erase(std::next(it).base());
                // The capacity is enough, so nothing is reallocated, and only elements beyond the
                // array's former size are zeroed. The rest still hold old points, so the caller
                // must write all n.
                a.resize(n);
                return a;
            }
    }
    return std::vector<double>(n);
}

// An array of n samples, the same way.
std::vector<std::int32_t> SampleArray(std::size_t n)
{
    if (n >= kSpareMinimum) {
        Lock lock(G().mutex);
        auto& spare = G().spareSamples;
        // The one released last first: its pages are the likeliest to be in the cache still.
        for (auto it = spare.rbegin(); it != spare.rend(); ++it)
            if (it->capacity() >= n) {
                std::vector<std::int32_t> a = std::move(*it);
                spare.erase(std::next(it).base());
                a.resize(n);
                return a;
            }
    }
    return std::vector<std::int32_t>(n);
}

// The arrays of a plot that goes (lock held).
void Release(Plot& p)
{
    // Leaves the plot without the arrays that were kept, so the callers erase it straight
    // afterwards. A waveform of 5000 32-bit samples gives up only samples, because its x and y
    // have no capacity.
    auto& spare = G().spare;
    for (std::vector<double>* a : {&p.x, &p.y})
        if (a->capacity() >= kSpareMinimum && spare.size() < kSpareCount)
            spare.push_back(std::move(*a));
    if (p.samples.capacity() >= kSpareMinimum && G().spareSamples.size() < kSpareCount)
        G().spareSamples.push_back(std::move(p.samples));
}

// The graph record of a live graph control, or nullptr.
Graph* Find(int panel, int control)
{
    // Call with the lock held, as a lookup may also erase.
    auto it = G().graphs.find({panel, control});
    if (it == G().graphs.end())
        return nullptr;
    // The control may have been discarded since the record was made. Erasing the record here also
    // ends any Graph pointer or reference taken earlier for the same control.
    if (!CtrlExists(panel, control)) {
        G().graphs.erase(it);
        return nullptr;
    }
    return &it->second;
}

int Missing(int panel, int control)
{
    // Called after Find has failed, to choose the error code. The tests go from the outside in, so
    // what is left at the end is a live control that has no graph record.
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    if (!CtrlExists(panel, control))
        return UIE_BAD_CONTROL;
    return UIE_NOT_A_GRAPH;
}

void Tell(int panel, int control)
{
    // The functions are copied and then called without the listeners' mutex, so a listener may add
    // or remove listeners from inside its call. One that is removed while a round is running is
    // still called in that round.
    std::vector<GraphListener> copy;
    {
        std::lock_guard<std::mutex> lock(L().mutex);
        for (auto& [id, fn] : L().byId)
            copy.push_back(fn);
    }
    for (auto& fn : copy)
        fn(panel, control);
}

// After a change: paint now, or leave it pending.
void Changed(int panel, int control, Graph& graph, bool now)
{
    // The record already holds the change, and a snapshot taken now shows it. Only the
    // announcement waits, until the next immediate change or RefreshGraph.
    if (!now) {
        graph.pending = true;
        return;
    }
    graph.pending = false;
    Tell(panel, control);
}

// count values of type into out: one loop per element type, as a plot may hold every sample
// of a memory.
void Convert(const void* a, int count, DataType type, double* out)
{
    auto copy = [&](const auto* v) {
        for (int i = 0; i < count; ++i)
            out[i] = double(v[i]);
    };
    switch (type) {
    case VAL_UNSIGNED_INTEGER: {
        // Through the signed conversion, which the compiler does several values at a time:
        // v = (v - 2^31 as a signed value) + 2^31, exactly.
        const auto* v = static_cast<const std::uint32_t*>(a);
        // For v = 5 the flipped top bit gives 0x80000005, which is -2147483643 as a signed value,
        // and adding 2147483648 gives 5. For v = 4294967295 the signed value is 2147483647 and the
        // sum is 4294967295 again.
        for (int i = 0; i < count; ++i)
            out[i] = double(std::int32_t(v[i] ^ 0x80000000u)) + 2147483648.0;
        break;
    }
    case VAL_INTEGER: copy(static_cast<const std::int32_t*>(a)); break;
    case VAL_DOUBLE: copy(static_cast<const double*>(a)); break;
    default:
        // The remaining types go through ValueAt, which chooses the type again for each element.
        for (int i = 0; i < count; ++i)
            out[i] = ValueAt(a, i, type);
        break;
    }
}

// A range test, so it relies on the element types lying between VAL_CHAR and VAL_DOUBLE in the
// enumeration.
bool GoodType(DataType type) { return type >= VAL_CHAR && type <= VAL_DOUBLE; }

int AddPlot(int panel, int control, Plot plot)
{
    // The plot calls convert their points before this lock is taken, so a long plot keeps a
    // painter waiting only while it is moved into the list.
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    plot.handle = G().nextHandle++;
    const int handle = plot.handle;
    graph->g.plots.push_back(std::move(plot));
    Changed(panel, control, *graph, true);
    return handle;
}

// A copy handed out carries a waveform's x and its samples as y, as every plot does.
void WholeX(Plot& p)
{
    // The samples are converted first because x takes its length from y: samples {7, 9} become y =
    // {7, 9} and x = {0, 1}. Use it on a copy, since it gives up the compact form that the stored
    // plot keeps. A second call changes nothing.
    if (!p.samples.empty()) {
        p.y.resize(p.samples.size());
        if (p.samplesUnsigned)
            Convert(p.samples.data(), int(p.samples.size()), VAL_UNSIGNED_INTEGER, p.y.data());
        else
            Convert(p.samples.data(), int(p.samples.size()), VAL_INTEGER, p.y.data());
        p.samples.clear();
    }
    if (p.waveform && p.x.size() != p.y.size()) {
        p.x.resize(p.y.size());
        for (std::size_t i = 0; i < p.x.size(); ++i)
            p.x[i] = double(i);
    }
}

// The pointer leads into the plots vector, so it holds only until a plot is added or deleted.
Plot* FindPlot(Graph& graph, int handle)
{
    for (Plot& p : graph.g.plots)
        if (p.handle == handle)
            return &p;
    return nullptr;
}

} // namespace

// The index counts elements, not bytes. VAL_CHAR is read as signed char because the sign of plain
// char differs between platforms. An unknown type gives 0.
double ValueAt(const void* a, int i, DataType type)
{
    switch (type) {
    case VAL_CHAR: return static_cast<const signed char*>(a)[i];
    case VAL_UNSIGNED_CHAR: return static_cast<const unsigned char*>(a)[i];
    case VAL_SHORT_INTEGER: return static_cast<const std::int16_t*>(a)[i];
    case VAL_UNSIGNED_SHORT_INTEGER: return static_cast<const std::uint16_t*>(a)[i];
    case VAL_INTEGER: return static_cast<const std::int32_t*>(a)[i];
    case VAL_UNSIGNED_INTEGER: return static_cast<const std::uint32_t*>(a)[i];
    case VAL_FLOAT: return static_cast<const float*>(a)[i];
    case VAL_DOUBLE: return static_cast<const double*>(a)[i];
    }
    return 0;
}

// Lets a caller hold several graph calls together as one step; the calls inside can lock it again.
std::recursive_mutex& GraphMutex() { return G().mutex; }

// Takes the plot as it is, without the pointer, count and type checks of the other plot calls. Any
// handle already in it is overwritten.
int AddGraphPlot(int panel, int control, Plot plot) { return AddPlot(panel, control, std::move(plot)); }

int NewGraph(int panel, int control, const std::string& label, int top, int left, int height, int width)
{
    Lock lock(G().mutex);
    // If the control cannot be made, its error code is passed on and no graph record is created.
    if (int rc = NewCtrl(panel, CtrlKind::Custom, control, label, top, left); rc < 0)
        return rc;
    SetCtrlAttribute(panel, control, ATTR_HEIGHT, height);
    SetCtrlAttribute(panel, control, ATTR_WIDTH, width);
    Graph& graph = G().graphs[{panel, control}];
    // A deleted control may have left a record under the same pair that Find has not erased yet.
    // Its plots, cursors and reductions must not turn up in the new graph.
    graph = Graph{};
    graph.g.valid = true;
    graph.g.cursors.clear();
    return UIE_OK;
}

bool IsGraph(int panel, int control)
{
    Lock lock(G().mutex);
    // Even this query needs the lock, because Find may erase a dead record.
    return Find(panel, control) != nullptr;
}

int SetGraphAttribute(int panel, int control, GraphAttr attr, int value)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    GraphSnapshot& g = graph->g;
    switch (attr) {
    case ATTR_XDIVISIONS:
    case ATTR_YDIVISIONS:
        // A refused value returns before the record is touched or a listener is told.
        if (value < 1 || value > 100)
            return UIE_BAD_VALUE;
        (attr == ATTR_XDIVISIONS ? g.xDivisions : g.yDivisions) = value;
        break;
    case ATTR_XGRID_VISIBLE: g.xGrid = value != 0; break;
    case ATTR_YGRID_VISIBLE: g.yGrid = value != 0; break;
    case ATTR_YREVERSE: g.yReverse = value != 0; break;
    case ATTR_XREVERSE: g.xReverse = value != 0; break;
    case ATTR_GRID_COLOR: g.gridColor = value; break;
    case ATTR_PLOT_BGCOLOR: g.plotBack = value; break;
    case ATTR_GRAPH_BGCOLOR: g.graphBack = value; break;
    case ATTR_FRAME_COLOR: g.frameColor = value; break;
    case ATTR_MARGIN_LEFT:
    case ATTR_MARGIN_TOP:
    case ATTR_MARGIN_RIGHT:
    case ATTR_MARGIN_BOTTOM: {
        if (value < 0)
            return UIE_BAD_VALUE;
        // The attribute's distance from ATTR_MARGIN_LEFT is the index, so this table relies on the
        // four enumerators following one another as left, top, right, bottom.
        int* m[] = {&g.marginLeft, &g.marginTop, &g.marginRight, &g.marginBottom};
        *m[attr - ATTR_MARGIN_LEFT] = value;
        break;
    }
    case ATTR_NUM_CURSORS:
        if (value < 0 || value > kMaxCursors)
            return UIE_BAD_VALUE;
        // Lowering the number drops the cursors with the highest numbers. Raising it keeps the
        // present ones as they are and adds default ones behind them.
        g.cursors.resize(std::size_t(value));
        break;
    case ATTR_ACTIVE_CURSOR:
        return UIE_BAD_ATTRIBUTE;  // set by dragging
    default:
        return UIE_BAD_ATTRIBUTE;
    }
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

int GetGraphAttribute(int panel, int control, GraphAttr attr, int& out)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    const GraphSnapshot& g = graph->g;
    int height = 0, width = 0;
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, height);
    GetCtrlAttribute(panel, control, ATTR_WIDTH, width);
    switch (attr) {
    case ATTR_XDIVISIONS: out = g.xDivisions; break;
    case ATTR_YDIVISIONS: out = g.yDivisions; break;
    case ATTR_XGRID_VISIBLE: out = g.xGrid; break;
    case ATTR_YGRID_VISIBLE: out = g.yGrid; break;
    case ATTR_YREVERSE: out = g.yReverse; break;
    case ATTR_XREVERSE: out = g.xReverse; break;
    case ATTR_GRID_COLOR: out = g.gridColor; break;
    case ATTR_PLOT_BGCOLOR: out = g.plotBack; break;
    case ATTR_GRAPH_BGCOLOR: out = g.graphBack; break;
    case ATTR_FRAME_COLOR: out = g.frameColor; break;
    case ATTR_MARGIN_LEFT: out = g.marginLeft; break;
    case ATTR_MARGIN_TOP: out = g.marginTop; break;
    case ATTR_MARGIN_RIGHT: out = g.marginRight; break;
    case ATTR_MARGIN_BOTTOM: out = g.marginBottom; break;
    // Margins larger than the control give 0 instead of a negative size: a width of 30 with
    // margins of 40 and 10 would come to -20.
    case ATTR_PLOT_AREA_WIDTH: out = std::max(0, width - g.marginLeft - g.marginRight); break;
    case ATTR_PLOT_AREA_HEIGHT: out = std::max(0, height - g.marginTop - g.marginBottom); break;
    case ATTR_NUM_CURSORS: out = int(g.cursors.size()); break;
    case ATTR_ACTIVE_CURSOR:
        // The dragged cursor may have been removed since: after dragging cursor 3 and lowering the
        // number to 2, the answer is 0.
        out = graph->activeCursor > int(g.cursors.size()) ? 0 : graph->activeCursor;
        break;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
    return UIE_OK;
}

int SetAxisRange(int panel, int control, Axis axis, double min, double max)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    // Written as a negation so that NaN is refused along with equal and reversed limits.
    // PaintSnapshot divides by the difference of the x limits.
    if (!(min < max))
        return UIE_BAD_VALUE;
    if (axis == VAL_XAXIS) {
        graph->g.xMin = min;
        graph->g.xMax = max;
    } else if (axis == VAL_YAXIS) {
        graph->g.yMin = min;
        graph->g.yMax = max;
    } else {
        return UIE_BAD_VALUE;
    }
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

int GetAxisRange(int panel, int control, Axis axis, double& min, double& max)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    min = axis == VAL_XAXIS ? graph->g.xMin : graph->g.yMin;
    max = axis == VAL_XAXIS ? graph->g.xMax : graph->g.yMax;
    return UIE_OK;
}

int PlotPolygon(int panel, int control, const void* x, const void* y, int count, DataType xType,
                DataType yType, int color, int fillColor)
{
    if (!x || !y || count < 1 || !GoodType(xType) || !GoodType(yType))
        return UIE_BAD_VALUE;
    Plot p;
    p.kind = PlotKind::Polygon;
    p.x = PointArray(std::size_t(count));
    p.y = PointArray(std::size_t(count));
    Convert(x, count, xType, p.x.data());
    Convert(y, count, yType, p.y.data());
    p.color = color;
    p.fillColor = fillColor;
    return AddPlot(panel, control, std::move(p));
}

int PlotY(int panel, int control, const void* y, int count, DataType yType, int color)
{
    if (!y || count < 1 || !GoodType(yType))
        return UIE_BAD_VALUE;
    Plot p;
    p.kind = PlotKind::Polyline;
    p.waveform = true;  // x = i: only y is kept
    if (yType == VAL_INTEGER || yType == VAL_UNSIGNED_INTEGER) {
        // 32-bit samples as they are: a copy of the memory, no conversion.
        p.samples = SampleArray(std::size_t(count));
        std::memcpy(p.samples.data(), y, std::size_t(count) * sizeof(std::int32_t));
        // The bits are stored as signed either way. This flag makes WholeX and PaintSnapshot read
        // 0xFFFFFFFF as 4294967295 and not as -1.
        p.samplesUnsigned = yType == VAL_UNSIGNED_INTEGER;
    } else {
        p.y = PointArray(std::size_t(count));
        Convert(y, count, yType, p.y.data());
    }
    p.color = color;
    return AddPlot(panel, control, std::move(p));
}

int PlotLine(int panel, int control, double x1, double y1, double x2, double y2, int color)
{
    Plot p;
    // PaintSnapshot reduces only Polyline and Polygon plots, so this one is handed over with its
    // points.
    p.kind = PlotKind::Line;
    p.x = {x1, x2};
    p.y = {y1, y2};
    p.color = color;
    return AddPlot(panel, control, std::move(p));
}

int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2, int color, int fillColor)
{
    Plot p;
    p.kind = PlotKind::Rectangle;
    // Two opposite corners in the order given; they are not sorted, so x1 may be greater than x2.
    p.x = {x1, x2};
    p.y = {y1, y2};
    p.color = color;
    p.fillColor = fillColor;
    return AddPlot(panel, control, std::move(p));
}

int PlotScaledIntensity(int panel, int control, const void* values, int columns, int rows, DataType type,
                        double yGain, double yOffset, double xGain, double xOffset,
                        const ColorMapEntry* colorMap, int hiColor, int numColors)
{
    if (!values || columns < 1 || rows < 1 || !GoodType(type) || !colorMap || numColors < 1
        || numColors > 255 || !(xGain > 0) || !(yGain > 0))
        return UIE_BAD_VALUE;
    std::vector<ColorMapEntry> map(colorMap, colorMap + numColors);
    // Sorts a copy, so the caller's table keeps its order. The sort is stable and the search below
    // finds the first match, so of two entries with the same value the one given first wins.
    std::stable_sort(map.begin(), map.end(),
                     [](const ColorMapEntry& a, const ColorMapEntry& b) { return a.dataValue < b.dataValue; });
    Plot p;
    p.kind = PlotKind::Intensity;
    p.columns = columns;
    p.rows = rows;
    p.xGain = xGain;
    p.xOffset = xOffset;
    p.yGain = yGain;
    p.yOffset = yOffset;
    p.color = hiColor;
    p.cellColors.resize(std::size_t(columns) * std::size_t(rows));
    for (std::size_t i = 0; i < p.cellColors.size(); ++i) {
        const double v = ValueAt(values, int(i), type);
        // Finds the first entry whose value is not below v. With entries at 10 and 20, v = 3 and v
        // = 10 take the first colour, 10.5 and 20 the second, and 20.1 lies past the end and takes
        // hiColor.
        auto it = std::lower_bound(map.begin(), map.end(), v,
                                   [](const ColorMapEntry& e, double value) { return e.dataValue < value; });
        p.cellColors[i] = it == map.end() ? hiColor : it->color;
    }
    return AddPlot(panel, control, std::move(p));
}

int DeleteGraphPlot(int panel, int control, int handle, DrawMode draw)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    auto& plots = graph->g.plots;
    if (handle == VAL_ALL_OBJECTS) {
        // Deleting all plots succeeds even when there are none, whereas a single unknown handle is
        // an error.
        for (Plot& p : plots)
            Release(p);
        plots.clear();
    } else {
        auto it = std::find_if(plots.begin(), plots.end(), [handle](const Plot& p) { return p.handle == handle; });
        if (it == plots.end())
            return UIE_INVALID_PLOT;
        // Must come before the erase, which would free the arrays. The plot's reduction stays in
        // the graph until the next PaintSnapshot finds it unused.
        Release(*it);
        plots.erase(it);
    }
    Changed(panel, control, *graph, draw == VAL_IMMEDIATE_DRAW);
    return UIE_OK;
}

int SetPlotAttribute(int panel, int control, int handle, PlotAttr attr, int value)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Plot* p = FindPlot(*graph, handle);
    if (!p)
        return UIE_INVALID_PLOT;
    // PaintSnapshot reads the colours afresh each time, so a cached reduction survives this
    // change. A new colour can still decide whether a polygon counts as an envelope.
    if (attr == ATTR_TRACE_COLOR)
        p->color = value;
    else if (attr == ATTR_PLOT_FILL_COLOR)
        p->fillColor = value;
    else
        return UIE_BAD_ATTRIBUTE;
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

int GetPlotAttribute(int panel, int control, int handle, PlotAttr attr, int& out)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Plot* p = FindPlot(*graph, handle);
    if (!p)
        return UIE_INVALID_PLOT;
    if (attr == ATTR_TRACE_COLOR)
        out = p->color;
    else if (attr == ATTR_PLOT_FILL_COLOR)
        out = p->fillColor;
    else
        return UIE_BAD_ATTRIBUTE;
    return UIE_OK;
}

int RefreshGraph(int panel, int control)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    // Tells the listeners whether or not a deletion was pending.
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

namespace {
Cursor* FindCursor(Graph& graph, int cursor)
{
    // With two cursors, numbers 1 and 2 lead to elements 0 and 1, while 0 and 3 give nullptr.
    if (cursor < 1 || cursor > int(graph.g.cursors.size()))
        return nullptr;
    return &graph.g.cursors[std::size_t(cursor - 1)];
}
} // namespace

int SetGraphCursor(int panel, int control, int cursor, double x, double y)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Cursor* c = FindCursor(*graph, cursor);
    if (!c)
        return UIE_BAD_CURSOR;
    // Stored as given: unlike a drag, this neither clamps the position to the axis ranges nor
    // changes the active cursor.
    c->x = x;
    c->y = y;
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

int GetGraphCursor(int panel, int control, int cursor, double& x, double& y)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Cursor* c = FindCursor(*graph, cursor);
    if (!c)
        return UIE_BAD_CURSOR;
    x = c->x;
    y = c->y;
    return UIE_OK;
}

int SetCursorAttribute(int panel, int control, int cursor, CursorAttr attr, int value)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Cursor* c = FindCursor(*graph, cursor);
    if (!c)
        return UIE_BAD_CURSOR;
    switch (attr) {
    case ATTR_CURSOR_POINT_STYLE: c->pointStyle = value; break;
    case ATTR_CROSS_HAIR_STYLE:
        if (value < VAL_LONG_CROSS || value > VAL_SHORT_CROSS)
            return UIE_BAD_VALUE;
        c->crossHair = value;
        break;
    case ATTR_CURSOR_COLOR: c->color = value; break;
    case ATTR_CURSOR_ENABLED: c->enabled = value != 0; break;
    default: return UIE_BAD_ATTRIBUTE;
    }
    Changed(panel, control, *graph, true);
    return UIE_OK;
}

int GetCursorAttribute(int panel, int control, int cursor, CursorAttr attr, int& out)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return Missing(panel, control);
    Cursor* c = FindCursor(*graph, cursor);
    if (!c)
        return UIE_BAD_CURSOR;
    switch (attr) {
    case ATTR_CURSOR_POINT_STYLE: out = c->pointStyle; break;
    case ATTR_CROSS_HAIR_STYLE: out = c->crossHair; break;
    case ATTR_CURSOR_COLOR: out = c->color; break;
    case ATTR_CURSOR_ENABLED: out = c->enabled; break;
    default: return UIE_BAD_ATTRIBUTE;
    }
    return UIE_OK;
}

int GetActiveGraphCursor(int panel, int control, int& cursor)
{
    return GetGraphAttribute(panel, control, ATTR_ACTIVE_CURSOR, cursor);
}

int OperateDragCursor(int panel, int control, int cursor, double x, double y, bool released)
{
    {
        // The block ends before CallCtrlCallback, so this lock is not held while the callback
        // runs. A callback that waits for another thread needing the graphs would otherwise hang.
        Lock lock(G().mutex);
        Graph* graph = Find(panel, control);
        if (!graph)
            return Missing(panel, control);
        Cursor* c = FindCursor(*graph, cursor);
        if (!c)
            return UIE_BAD_CURSOR;
        // A disabled cursor, a panel that is not accessible and a hidden or dimmed control all
        // refuse the drag before anything is moved.
        if (!c->enabled || !IsAccessible(panel))
            return UIE_NOT_ACCESSIBLE;
        int visible = 1, dimmed = 0;
        GetCtrlAttribute(panel, control, ATTR_VISIBLE, visible);
        GetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed);
        if (!visible || dimmed)
            return UIE_NOT_ACCESSIBLE;
        // std::clamp requires a low bound that is not above the high one, which the min and max
        // ensure. With an x range of 0 to 10, a drag to 12 ends at 10.
        c->x = std::clamp(x, std::min(graph->g.xMin, graph->g.xMax), std::max(graph->g.xMin, graph->g.xMax));
        c->y = std::clamp(y, std::min(graph->g.yMin, graph->g.yMax), std::max(graph->g.yMin, graph->g.yMax));
        graph->activeCursor = cursor;
        Changed(panel, control, *graph, true);
    }
    // The cursor has moved and the listeners have been told by now, so a callback that asks for
    // the position gets the new one.
    CallCtrlCallback(panel, control, released ? EVENT_COMMIT : EVENT_VAL_CHANGED);
    return UIE_OK;
}

GraphSnapshot Snapshot(int panel, int control)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return GraphSnapshot{};
    // Copies all points with the lock held, so the cost grows with the data.
    GraphSnapshot s = graph->g;
    for (Plot& p : s.plots)
        WholeX(p);
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, s.height);
    GetCtrlAttribute(panel, control, ATTR_WIDTH, s.width);
    return s;
}

GraphSnapshot PaintSnapshot(int panel, int control, double left, double width)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return GraphSnapshot{};
    const GraphSnapshot& g = graph->g;
    // Everything but the plots, which are taken one by one below.
    GraphSnapshot s;
    {
        // Taken out for a moment so that copying the snapshot below does not copy every point. The
        // lock keeps other threads from seeing the graph without plots.
        std::vector<Plot> plots;
        plots.swap(graph->g.plots);
        // The destructor swaps the plots back when the block ends, even if the copy throws;
        // otherwise the graph would lose them.
        struct Back {
            std::vector<Plot>& from;
            std::vector<Plot>& to;
            ~Back() { from.swap(to); }
        } back{plots, graph->g.plots};
        s = graph->g;
    }
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, s.height);
    GetCtrlAttribute(panel, control, ATTR_WIDTH, s.width);
    const double areaLeft = left + g.marginLeft;
    const double areaWidth = std::max(0.0, width - g.marginLeft - g.marginRight);
    const double span = g.xMax - g.xMin;
    // An empty range gives scale 0, which the test in the loop takes as a reason not to reduce.
    const double scale = span > 0 ? areaWidth / span : 0;
    // The origin is where x = 0 falls. With areaLeft 50, areaWidth 400 and x from 100 to 300, the
    // scale is 2 and the origin -150, so 100 lands at 50 and 300 at 450.
    const ColumnMapping mapping{areaLeft - g.xMin * scale, scale};
    std::map<int, ReducedLine> used;
    s.plots.reserve(g.plots.size());
    for (const Plot& p : g.plots) {
        // A stored waveform has no x, so its y or its samples alone give the length.
        const std::size_t n = !p.samples.empty() ? p.samples.size()
                            : std::min(p.waveform ? p.y.size() : p.x.size(), p.y.size());
        const bool line = p.kind == PlotKind::Polyline;
        // A filled envelope drawn in one colour: x out along one edge and back along the other.
        auto envelope = [&p, n] {
            if (p.kind != PlotKind::Polygon || n % 2 != 0 || Transparent(p.fillColor)
                || !(Transparent(p.color) || p.color == p.fillColor))
                return false;
            // Point j and point n - 1 - j must share their x, as in x = {0, 1, 2, 2, 1, 0}: the
            // first half is one edge and the second half the other, walked backwards.
            for (std::size_t j = 0; j < n / 2; ++j)
                if (p.x[j] != p.x[n - 1 - j])
                    return false;
            return true;
        };
        // Plots with few points per column are copied whole. The envelope test stands last because
        // it walks the points, so short plots and lines never pay for it.
        if (scale <= 0 || double(n) <= kReducePointsPerColumn * std::max(1.0, areaWidth) || !(line || envelope())) {
            s.plots.push_back(p);
            WholeX(s.plots.back());
            continue;
        }
        auto cached = graph->reduced.find(p.handle);
        // Exact comparison is enough, as the same left, width, margins and x range compute the
        // same doubles. The y range is not part of the mapping, so changing it keeps the
        // reduction.
        if (cached == graph->reduced.end() || cached->second->origin != mapping.origin || cached->second->scale != scale) {
            // An outdated reduction is not refilled in place, because an earlier snapshot may
            // still share it with a painter. Another object is filled and takes its place in the
            // map.
            std::shared_ptr<ColumnSpans> spans;
            if (!graph->spareSpans.empty()) {
                spans = std::move(graph->spareSpans.back());
                graph->spareSpans.pop_back();
            } else {
                spans = std::make_shared<ColumnSpans>();
            }
            bool reduced;
            // A null x stands for x = i. An envelope passes half its count, as its points form
            // pairs: 6000 points are 3000 pairs. Reading the signed samples through an unsigned
            // pointer of the same width is allowed by the language.
            if (!p.samples.empty() && p.samplesUnsigned)
                reduced = ReduceToSpans(nullptr, reinterpret_cast<const std::uint32_t*>(p.samples.data()), n, false, mapping, *spans);
            else if (!p.samples.empty())
                reduced = ReduceToSpans(nullptr, p.samples.data(), n, false, mapping, *spans);
            else if (line)
                reduced = ReduceToSpans(p.waveform ? nullptr : p.x.data(), p.y.data(), n, false, mapping, *spans);
            else
                reduced = ReduceToSpans(p.x.data(), p.y.data(), n / 2, true, mapping, *spans);
            // The plot then goes out with all its points, and an older entry under its handle is
            // dropped at the end of the pass.
            if (!reduced) {
                s.plots.push_back(p);
                WholeX(s.plots.back());
                continue;
            }
            cached = graph->reduced.insert_or_assign(p.handle, std::move(spans)).first;
        }
        // Carries no points: the painter has to draw from spans. These are shared by pointer, so a
        // line that is already reduced costs the same however long it is.
        Plot q;
        q.handle = p.handle;
        q.kind = p.kind;
        q.color = p.color;
        q.fillColor = p.fillColor;
        q.waveform = p.waveform;
        q.spans = cached->second;
        s.plots.push_back(std::move(q));
        // Moves the map node across without copying the spans. It takes the entry out of reduced,
        // so what stays there was not used in this pass.
        used.insert(graph->reduced.extract(cached));
    }
    // What the graph no longer holds is forgotten.
    graph->reduced.swap(used);
    // After the swap, used holds the leftovers. A count of 1 means that no snapshot shares the
    // spans, and none can begin to, so they may be written again. Casting const away is valid
    // because the objects were made non-const.
    for (auto& [handle, spans] : used)
        if (spans.use_count() == 1 && graph->spareSpans.size() < kSpareSpans)
            graph->spareSpans.push_back(std::const_pointer_cast<ColumnSpans>(std::move(spans)));
    return s;
}

std::vector<int> GraphPlots(int panel, int control)
{
    Lock lock(G().mutex);
    // Handles come in the order of plotting. An empty list can mean no plots or no graph; IsGraph
    // tells which.
    std::vector<int> handles;
    if (Graph* graph = Find(panel, control))
        for (const Plot& p : graph->g.plots)
            handles.push_back(p.handle);
    return handles;
}

bool GetPlot(int panel, int control, int handle, Plot& out)
{
    Lock lock(G().mutex);
    Graph* graph = Find(panel, control);
    if (!graph)
        return false;
    Plot* p = FindPlot(*graph, handle);
    if (!p)
        return false;
    // Expanded in the copy only, so the stored waveform stays compact. When the result is false,
    // out is left untouched.
    out = *p;
    WholeX(out);
    return true;
}

int AddGraphListener(GraphListener listener)
{
    std::lock_guard<std::mutex> lock(L().mutex);
    // Ids are not used again, so removing the same id twice cannot take out a later listener.
    const int id = L().nextId++;
    L().byId[id] = std::move(listener);
    return id;
}

void RemoveGraphListener(int id)
{
    std::lock_guard<std::mutex> lock(L().mutex);
    L().byId.erase(id);
}

void ResetGraphs()
{
    Lock lock(G().mutex);
    // No listener is told, and the listeners stay registered. The handle counter runs on, and
    // spans already given to a painter live until it lets go of them.
    G().graphs.clear();
    G().spare.clear();
    G().spareSamples.clear();
}

} // namespace cvi
