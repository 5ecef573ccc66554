/*
 * Draws lines, shapes, text and pixel copies either into a 32-bit QImage or through a QPainter
 * owned by the caller. The m_device pointer chooses the path: when it is set, drawing goes to that
 * painter. Otherwise lines, rectangles and copies write straight through m_bits, while polygon
 * fills and text use a QPainter that Qp creates on demand. Both paths share the pen, brush and
 * font settings in m_state and the current point in m_current. The font is a cache built from
 * m_state, so whatever changes the face or size must clear m_fontValid.
 */
#include "platform/painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace plat {

namespace {

constexpr int kDotsPerInch = 96;

// COLORREF keeps red in its low byte while the image word keeps blue there, so the outer bytes
// swap and alpha is set to opaque: 0x00332211 becomes 0xFF112233.
uint32_t ToArgb(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A function-local static is built on first use, so substitutes can be registered even while other
// static objects are still being constructed.
std::mutex& FaceMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& FaceMap()
{
    static std::map<std::string, std::string> m;
    return m;
}

// Folds only ASCII letters, so the bytes of UTF-8 face names pass through unchanged and the result
// does not depend on the locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

CPainter::CPainter(QImage& target) : m_image(target)
{
    // The drawing code treats each pixel as one 32-bit word, so other formats are converted first.
    // The pointer and stride must be read after this, because the conversion allocates a new
    // buffer.
    if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32)
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_bits = m_image.bits();
    m_stride = static_cast<int>(m_image.bytesPerLine());
    m_width = m_image.width();
    m_height = m_image.height();
}

// Saves the caller's painter state here and restores it in the destructor, so the device must
// outlive this object. A resolution of zero or less falls back to 96.
CPainter::CPainter(QPainter& device, int width, int height, double dpiY)
    : m_image(m_noImage), m_width(width), m_height(height), m_device(&device), m_dpiY(dpiY > 0 ? dpiY : kDotsPerInch)
{
    device.save();
    device.setRenderHint(QPainter::Antialiasing, false);
    // Intersecting keeps a clip the caller has already set; replacing it would let drawing spill
    // outside that area.
    if (width > 0 && height > 0)
        device.setClipRect(QRect(0, 0, width, height), device.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

CPainter::~CPainter()
{
    if (m_device) {
        m_device->restore();
        return;
    }
    // This painter is owned here, unlike m_device, and has to end before the image it paints on
    // goes away.
    if (m_qp) {
        m_qp->end();
        delete m_qp;
    }
}

// The substitution is shared by all painters and ignores ASCII case. A painter with a cached font
// keeps its old family until that font is rebuilt.
void CPainter::SetFaceSubstitute(const std::string& face, const std::string& family)
{
    std::lock_guard<std::mutex> lock(FaceMutex());
    FaceMap()[Lower(face)] = family;
}

std::string CPainter::FaceFamily(const std::string& face)
{
    std::lock_guard<std::mutex> lock(FaceMutex());
    auto it = FaceMap().find(Lower(face));
    return it == FaceMap().end() ? face : it->second;
}

// Antialiasing is off so that edges made by Qt stay hard, like the pixels written directly by Span
// and Plot.
QPainter& CPainter::Qp()
{
    if (!m_qp) {
        m_qp = new QPainter(&m_image);
        m_qp->setRenderHint(QPainter::Antialiasing, false);
        m_qp->setRenderHint(QPainter::TextAntialiasing, false);
    }
    return *m_qp;
}

void CPainter::SetPen(PenStyle style, int width, COLORREF color)
{
    m_state.penStyle = style;
    m_state.penWidth = width < 1 ? 1 : width;
    m_state.penColor = color;
}

void CPainter::SetBrush(COLORREF color)
{
    m_state.hasBrush = true;
    m_state.brushColor = color;
}

void CPainter::SetNullBrush()
{
    m_state.hasBrush = false;
}

void CPainter::SetFont(const std::string& face, int tenthsOfPoint)
{
    m_state.face = face;
    m_state.fontTenths = tenthsOfPoint;
    m_fontValid = false;
}

void CPainter::Restore(const PainterState& s)
{
    // Compared before m_state is overwritten, so that restoring a state with the same font keeps
    // the cached one.
    const bool fontChanged = s.face != m_state.face || s.fontTenths != m_state.fontTenths;
    m_state = s;
    if (fontChanged)
        m_fontValid = false;
}

QFont CPainter::MakeFont() const
{
    QFont f(QString::fromStdString(FaceFamily(m_state.face)));
    f.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    const double dpi = m_device ? m_dpiY : kDotsPerInch;
    // There are 72 points to the inch and the size is in tenths, hence 720: a size of 90 at 96 dpi
    // gives 12 pixels. The lower bound of 1 is there because Qt rejects pixel sizes of zero or
    // less.
    const int px = std::max(1, static_cast<int>(std::lround(m_state.fontTenths * dpi / 720.0)));
    f.setPixelSize(px);
    f.setKerning(false);
    return f;
}

TextMetrics CPainter::GetTextMetrics()
{
    if (!m_fontValid) {
        m_font = MakeFont();
        m_fontValid = true;
    }
    QFontMetrics fm(m_font);
    return TextMetrics{fm.averageCharWidth(), fm.height()};
}

int CPainter::GetTextWidth(const std::string& text)
{
    if (!m_fontValid) {
        m_font = MakeFont();
        m_fontValid = true;
    }
    return QFontMetrics(m_font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void CPainter::Plot(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    reinterpret_cast<uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * m_stride)[x] = argb;
}

// Paints the half-open range from x0 up to but not including x1, clipped to the image. With x0 =
// -3 and x1 = 4, pixels 0 to 3 are set; a reversed range paints nothing.
void CPainter::Span(int x0, int x1, int y, uint32_t argb)
{
    if (y < 0 || y >= m_height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_width);
    auto* row = reinterpret_cast<uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * m_stride);
    for (int x = x0; x < x1; ++x)
        row[x] = argb;
}

// Draws from the first point up to but not including the last, so joined segments do not paint
// their shared point twice. Solid horizontal and vertical lines take clipped shortcuts; everything
// else steps pixel by pixel.
void CPainter::ThinLine(int x0, int y0, int x1, int y1, uint32_t argb, bool dotted)
{
    if (!dotted && y0 == y1) {
        if (x1 >= x0)
            Span(x0, x1, y0, argb);
        else
            Span(x1 + 1, x0 + 1, y0, argb);
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    if (!dotted && x0 == x1) {
        // Vertical runs clipped first, so tall lines cost only their visible part.
        int a = y0, b = y1;
        // An upward line is turned into a downward half-open range that keeps the start row and
        // drops the end row, as for leftward spans.
        if (sy < 0) {
            a = y1 + 1;
            b = y0 + 1;
        }
        a = std::max(a, 0);
        b = std::min(b, m_height);
        if (x0 < 0 || x0 >= m_width)
            return;
        for (int y = a; y < b; ++y)
            reinterpret_cast<uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * m_stride)[x0] = argb;
        return;
    }
    // Bresenham stepping with dy held negative, so one error term serves both axes. From (0,0) to
    // (4,2) it plots (0,0), (1,1), (2,1) and (3,2), then stops at the end point.
    int err = dx + dy;
    int x = x0, y = y0;
    while (!(x == x1 && y == y1)) {
        // The phase is a member and carries over from one segment to the next, so the dot pattern
        // does not restart at each corner. It also advances for pixels that Plot clips away.
        if (!dotted || (m_dotPhase++ & 1) == 0)
            Plot(x, y, argb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CPainter::MoveTo(int x, int y)
{
    m_current = PPoint{x, y};
}

// A dotted pen is always one pixel wide whatever width was set, matching the image path in LineTo.
void CPainter::DevicePen(QPainter& qp) const
{
    if (m_state.penStyle == PenStyle::Null) {
        qp.setPen(Qt::NoPen);
        return;
    }
    const bool dotted = m_state.penStyle == PenStyle::Dot;
    QPen pen(ToQColor(m_state.penColor), dotted ? 1 : m_state.penWidth, dotted ? Qt::DotLine : Qt::SolidLine,
             Qt::SquareCap, Qt::MiterJoin);
    qp.setPen(pen);
}

// Moves the current point even when the pen is null, so a later LineTo starts from the right
// place.
void CPainter::LineTo(int x, int y)
{
    if (m_device) {
        if (m_state.penStyle != PenStyle::Null) {
            DevicePen(*m_device);
            m_device->drawLine(m_current.x, m_current.y, x, y);
        }
        m_current = PPoint{x, y};
        return;
    }
    if (m_state.penStyle != PenStyle::Null) {
        const uint32_t argb = ToArgb(m_state.penColor);
        const bool dotted = m_state.penStyle == PenStyle::Dot;
        const int w = dotted ? 1 : m_state.penWidth;
        const int x0 = m_current.x, y0 = m_current.y;
        if (w <= 1) {
            ThinLine(x0, y0, x, y, argb, dotted);
        } else {
            // A wide pen: parallel one-pixel lines across the minor axis.
            const bool mostlyHorizontal = std::abs(x - x0) >= std::abs(y - y0);
            for (int i = 0; i < w; ++i) {
                // Centres the strokes on the line, with the extra one on the positive side for
                // even widths: width 3 gives offsets -1 to 1, width 4 gives -1 to 2.
                const int o = i - (w - 1) / 2;
                if (mostlyHorizontal)
                    ThinLine(x0, y0 + o, x, y + o, argb, false);
                else
                    ThinLine(x0 + o, y0, x + o, y, argb, false);
            }
        }
    }
    m_current = PPoint{x, y};
}

// The right and bottom edges are excluded and an empty or inverted rectangle paints nothing. The
// colour is passed in, so the current brush and pen play no part.
void CPainter::FillRect(const PRect& r, COLORREF color)
{
    if (m_device) {
        if (r.right > r.left && r.bottom > r.top)
            m_device->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQColor(color));
        return;
    }
    const uint32_t argb = ToArgb(color);
    const int top = std::max(r.top, 0);
    const int bottom = std::min(r.bottom, m_height);
    for (int y = top; y < bottom; ++y)
        Span(r.left, r.right, y, argb);
}

// Fills by the odd-even rule, so regions enclosed twice stay open. On an image, Qt does only the
// fill and the outline goes through LineTo, which gives it the same pen handling as other lines.
void CPainter::Polygon(const std::vector<PPoint>& points)
{
    if (points.size() < 2)
        return;
    QPolygon poly;
    for (const PPoint& p : points)
        poly << QPoint(p.x, p.y);
    if (m_device) {
        DevicePen(*m_device);
        if (m_state.hasBrush)
            m_device->setBrush(ToQColor(m_state.brushColor));
        else
            m_device->setBrush(Qt::NoBrush);
        m_device->drawPolygon(poly, Qt::OddEvenFill);
        m_device->setBrush(Qt::NoBrush);
        return;
    }
    QPainter& qp = Qp();
    qp.setPen(Qt::NoPen);
    if (m_state.hasBrush) {
        qp.setBrush(ToQColor(m_state.brushColor));
        qp.drawPolygon(poly, Qt::OddEvenFill);
    }
    qp.setBrush(Qt::NoBrush);
    if (m_state.penStyle != PenStyle::Null) {
        const PPoint keep = m_current;
        // Starting at the last point draws the closing edge first. Each edge omits its end pixel,
        // and the edge that starts there supplies it, so the outline closes without gaps.
        MoveTo(points.back().x, points.back().y);
        for (const PPoint& p : points)
            LineTo(p.x, p.y);
        m_current = keep;
    }
}

void CPainter::Polyline(const std::vector<PPoint>& points)
{
    if (points.empty())
        return;
    if (m_device) {
        if (m_state.penStyle == PenStyle::Null || points.size() < 2)
            return;
        QPolygon poly;
        for (const PPoint& p : points)
            poly << QPoint(p.x, p.y);
        DevicePen(*m_device);
        m_device->drawPolyline(poly);
        return;
    }
    // The current point is put back afterwards, so a polyline does not disturb a MoveTo and LineTo
    // sequence around it.
    const PPoint keep = m_current;
    MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
    m_current = keep;
}

// The y coordinate is the top of the text, while Qt draws from the baseline, so the ascent is
// added. In opaque mode the background box must be filled first or it would cover the glyphs.
void CPainter::TextOut(int x, int y, const std::string& text)
{
    if (text.empty())
        return;
    if (!m_fontValid) {
        m_font = MakeFont();
        m_fontValid = true;
    }
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    QFontMetrics fm(m_font);
    if (m_state.bkMode == BkMode::Opaque)
        FillRect(PRect{x, y, x + fm.horizontalAdvance(s), y + fm.height()}, m_state.bkColor);
    QPainter& qp = m_device ? *m_device : Qp();
    qp.setFont(m_font);
    qp.setPen(ToQColor(m_state.textColor));
    qp.drawText(QPoint(x, y + fm.ascent()), s);
}

// Places one line at the top of the box without clipping it; right alignment wins if both flags
// are set. In a box from 0 to 100, text 30 wide starts at 35 when centred and at 70 when
// right-aligned.
void CPainter::DrawText(const std::string& text, const PRect& box, int flags)
{
    const int w = GetTextWidth(text);
    int x = box.left;
    if (flags & kDtRight)
        x = box.right - w;
    else if (flags & kDtCenter)
        x = box.left + (box.Width() - w) / 2;
    TextOut(x, box.top, text);
}

void CPainter::BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy)
{
    if (m_device) {
        m_device->drawImage(QRect(x, y, w, h), src, QRect(sx, sy, w, h));
        return;
    }
    // Copies raw 32-bit words without scaling or conversion, so the source must use a 32-bit
    // format matching the target. Each pixel is checked against both images, so either rectangle
    // may hang over an edge.
    for (int j = 0; j < h; ++j) {
        const int ty = y + j, syy = sy + j;
        if (ty < 0 || ty >= m_height || syy < 0 || syy >= src.height())
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(syy));
        auto* out = reinterpret_cast<uint32_t*>(m_bits + static_cast<ptrdiff_t>(ty) * m_stride);
        for (int i = 0; i < w; ++i) {
            const int tx = x + i, sxx = sx + i;
            if (tx >= 0 && tx < m_width && sxx >= 0 && sxx < src.width())
                out[tx] = in[sxx];
        }
    }
}

COLORREF CPainter::GetPixel(int x, int y) const
{
    // With a device there is no buffer to read, so it gives the same all-ones result as a point
    // outside the image.
    if (m_device || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFFu;
    const uint32_t v = reinterpret_cast<const uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * m_stride)[x];
    return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

}  // namespace plat
