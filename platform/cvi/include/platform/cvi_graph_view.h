// The painter of the graph model (cvi_graph.h) with Qt: the plot area with its grid, the
// plots in the order they were made, then the cursors. The view makes a GraphWidget for
// every graph control; RenderGraph paints a graph into an image without any widget.
#pragma once
#include "platform/cvi_graph.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <atomic>
#include <memory>

class QPainter;

namespace cvi {

// The plot area of a graph painted into rect (the control's place).
QRectF PlotArea(const GraphSnapshot& graph, const QRectF& rect);
// A point of plot coordinates in pixels of the plot area, and back.
QPointF ToPixel(const GraphSnapshot& graph, const QRectF& area, double x, double y);
void FromPixel(const GraphSnapshot& graph, const QRectF& area, QPointF pixel, double& x, double& y);

// Paints the graph into rect.
void PaintGraph(QPainter& painter, const QRectF& rect, const GraphSnapshot& graph);
// The graph at its control's size (or width x height when given).
QImage RenderGraph(int panel, int control, int width = 0, int height = 0);

// The widget of one graph control: repaints when the graph says it changed (from any
// thread) and lets a person drag the cursors that may be dragged.
class GraphWidget : public QWidget {
public:
    GraphWidget(int panel, int control, QWidget* parent);
    ~GraphWidget() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Drag(QPointF at, bool released);

    int m_panel;
    int m_control;
    int m_listener = 0;
    int m_dragged = 0;  // the cursor being dragged, 1-based
    std::shared_ptr<std::atomic<bool>> m_pending;
};

} // namespace cvi
