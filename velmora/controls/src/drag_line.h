// The drag of the waveform view: start and end points, whether a zoom box or a
// hand drag is in progress, the zoom box's stored value and the direction.
#pragma once
#include <QPoint>

namespace velmora {

class CDragLine {
public:
    CDragLine() = default;
    virtual ~CDragLine() = default;

    bool SetStart(int x, int y) { m_start = QPoint(x, y); return true; }
    bool SetEnd(int x, int y) { m_end = QPoint(x, y); return true; }
    QPoint GetStart() const { return m_start; }
    QPoint GetEnd() const { return m_end; }
    bool IsDragging() const { return m_dragging; }
    bool SetDragging(bool on) { m_dragging = on; return true; }
    bool IsPanning() const { return m_panning; }
    bool SetPanning(bool on) { m_panning = on; return true; }
    int GetValue() const { return m_value; }
    bool SetValue(int value) { m_value = value; return true; }
    // 2 when the drag went leftwards (start x greater than end x), else 1.
    int GetDirection() const { return m_start.x() > m_end.x() ? 2 : 1; }

private:
    bool m_dragging = false;
    bool m_panning = false;
    QPoint m_start;
    QPoint m_end;
    int m_value = 1;
};

}  // namespace velmora
