// A paint device that keeps what is painted on it instead of pixels: the
// lines with their pen, the filled rectangles with their colour, the texts
// with their places and the images, in the painter's own coordinates.
#pragma once
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <string>
#include <vector>

namespace printtest {

// The endpoints stay in the order they were drawn, so a comparison that ignores direction has to
// try both orders, as HasLine does.
struct RecordedLine {
    int x1, y1, x2, y2;
    QRgb colour;
    int width;
};
struct RecordedRect {
    int left, top, right, bottom;  // right and bottom exclusive
    QRgb colour;
};
struct RecordedText {
    int x, y;  // baseline
    std::string text;
    QRgb colour;
};
struct RecordedImage {
    int x, y, w, h;
};

// Claiming AllFeatures makes QPainter pass its drawing on without emulating features first. The
// engine takes only the pen and brush from the painter's state, so a translation or scale does not
// change the recorded numbers and a clip removes nothing. The lists grow across begin and end;
// painting twice on one device gives both recordings, one after the other.
class CRecordingEngine : public QPaintEngine {
public:
    CRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Qt flags only what changed since the last call, so an unflagged pen or brush must keep its
    // stored value.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
    }
    void drawLines(const QLineF* lines, int n) override
    {
        if (m_pen.style() == Qt::NoPen)
            return;
        // The parameter hides the member of the same name, hence this->. Coordinates are rounded:
        // 10.4 becomes 10 and 10.6 becomes 11.
        for (int i = 0; i < n; ++i)
            this->lines.push_back({qRound(lines[i].x1()), qRound(lines[i].y1()), qRound(lines[i].x2()),
                                   qRound(lines[i].y2()), m_pen.color().rgb(), m_pen.width()});
    }
    // Goes through the floating-point overload so that the pen check and the rounding are done in
    // one place.
    void drawLines(const QLine* lines, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override
    {
        // An open polyline of n points becomes n - 1 lines, so three points give two. The other
        // polygon modes leave no entry.
        if (mode == PolylineMode)
            for (int i = 1; i < n; ++i) {
                const QLineF l(points[i - 1], points[i]);
                drawLines(&l, 1);
            }
    }
    void drawRects(const QRectF* rects, int n) override
    {
        // Only the fill counts: without a brush nothing is stored, and an outline drawn by the pen
        // is not recorded.
        for (int i = 0; i < n; ++i)
            if (m_brush.style() != Qt::NoBrush)
                this->rects.push_back({qRound(rects[i].left()), qRound(rects[i].top()), qRound(rects[i].right()),
                                       qRound(rects[i].bottom()), m_brush.color().rgb()});
    }
    void drawRects(const QRect* rects, int n) override
    {
        for (int i = 0; i < n; ++i) {
            // QRectF's right edge is left plus width, which makes the stored edge exclusive: a
            // QRect at 10 with width 30 has right() 39 but is recorded with 40.
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Text is drawn with the pen, so its colour comes from there and not from the brush.
        texts.push_back({qRound(p.x()), qRound(p.y()), item.text().toStdString(), m_pen.color().rgb()});
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        images.push_back({qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height())});
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        images.push_back({qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height())});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<RecordedLine> lines;
    std::vector<RecordedRect> rects;
    std::vector<RecordedText> texts;
    std::vector<RecordedImage> images;

    bool HasText(const std::string& t) const
    {
        for (const RecordedText& x : texts)
            if (x.text == t)
                return true;
        return false;
    }
    // Returns the first exact match, or null. The pointer leads into the texts vector, so painting
    // more text can invalidate it.
    const RecordedText* FindText(const std::string& t) const
    {
        for (const RecordedText& x : texts)
            if (x.text == t)
                return &x;
        return nullptr;
    }
    bool HasLine(int x1, int y1, int x2, int y2) const
    {
        for (const RecordedLine& l : lines)
            if ((l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) ||
                (l.x1 == x2 && l.y1 == y2 && l.x2 == x1 && l.y2 == y1))
                return true;
        return false;
    }

private:
    QPen m_pen;
    QBrush m_brush;
};

// The device a painter draws the recording on: 96 dots per inch, 2000 x 2000.
class CRecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    CRecordingEngine& Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            // 2000 dots at 96 per inch are 20.83 inches, or 529 millimetres, so the size agrees
            // with the resolution below.
            return 529;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt wants this ratio as an integer in fixed point, so the plain ratio of 1 is
            // multiplied by Qt's own scale.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable CRecordingEngine m_engine;
};

}  // namespace printtest
