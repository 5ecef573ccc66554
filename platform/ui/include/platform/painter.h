// A device-context-like painter over a QImage with the pixel rules our views
// are written for: a line leaves out its end pixel, a filled rectangle leaves
// out its right and bottom edges, text is placed by its top-left corner,
// colours are COLORREF values (0x00BBGGRR) and nothing is antialiased.
// The same calls can also go to a QPainter on another device (a printer or
// a PDF file), in that painter's coordinates: the logical units of a page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QFont>

class QImage;
class QPainter;

namespace plat {

using COLORREF = uint32_t;

// A COLORREF from its three components.
constexpr COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct PPoint {
    int x = 0;
    int y = 0;
};

struct PRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class PenStyle { Solid, Dot, Null };
enum class BkMode { Transparent, Opaque };
enum DrawTextFlag { kDtLeft = 0, kDtCenter = 1, kDtRight = 2 };

struct TextMetrics {
    int aveCharWidth = 0;
    int height = 0;
};

// Current pen, brush, font and text settings; Save and Restore swap them whole.
struct PainterState {
    PenStyle penStyle = PenStyle::Solid;
    int penWidth = 1;
    COLORREF penColor = 0;
    bool hasBrush = true;
    COLORREF brushColor = 0xFFFFFF;
    std::string face = "swiss";
    int fontTenths = 90;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    BkMode bkMode = BkMode::Opaque;
};

class CPainter {
public:
    // Paints into the image (converted to 32-bit RGB when it is not).
    explicit CPainter(QImage& target);
    // Paints through a painter on another device, in its current coordinates: the area is
    // width x height of them (clipped there; 0 clips nothing), and point fonts are sized for dpiY
    // of them per inch.
    CPainter(QPainter& device, int width, int height, double dpiY);
    ~CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Pen of a style, a width (0 and 1 are one pixel; a dotted pen is one pixel) and a colour.
    void SetPen(PenStyle style, int width, COLORREF color);
    // Solid brush of a colour for polygons.
    void SetBrush(COLORREF color);
    // No fill for polygons.
    void SetNullBrush();
    // A point font of a face name, size in tenths of a point (96 dots per inch).
    void SetFont(const std::string& face, int tenthsOfPoint);
    // Average character width and cell height of the current font.
    TextMetrics GetTextMetrics();
    // Width in pixels of a UTF-8 text in the current font.
    int GetTextWidth(const std::string& text);
    void SetTextColor(COLORREF c) { m_state.textColor = c; }
    void SetBkColor(COLORREF c) { m_state.bkColor = c; }
    void SetBkMode(BkMode m) { m_state.bkMode = m; }
    // The current settings, to hand back to Restore.
    PainterState Save() const { return m_state; }
    // Puts back settings taken by Save.
    void Restore(const PainterState& s);

    // Moves the current point.
    void MoveTo(int x, int y);
    // Line from the current point to (x, y), end pixel left out; (x, y) becomes current.
    void LineTo(int x, int y);
    // Fills [left, right) x [top, bottom) with a colour.
    void FillRect(const PRect& r, COLORREF color);
    // Filled polygon (alternate rule) outlined with the current pen.
    void Polygon(const std::vector<PPoint>& points);
    // Lines through the points with the current pen.
    void Polyline(const std::vector<PPoint>& points);
    // UTF-8 text with its cell's top-left corner at (x, y) (ANSI texts of a project file go
    // through AnsiForDisplay first).
    void TextOut(int x, int y, const std::string& text);
    // One line of text in a box, left, centred or right-aligned, at the box's top.
    void DrawText(const std::string& text, const PRect& box, int flags);
    // Copies a w x h block of src at (sx, sy) to (x, y).
    void BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy);
    // Colour of a pixel, 0xFFFFFFFF outside the image (and on another device).
    COLORREF GetPixel(int x, int y) const;
    // True when the calls go to another device's painter.
    bool IsDevice() const { return m_device != nullptr; }

    // Font family used for a face name (e.g. "swiss"); the default keeps Qt's own choice.
    static void SetFaceSubstitute(const std::string& face, const std::string& family);
    // The family that a face name maps to.
    static std::string FaceFamily(const std::string& face);

private:
    void Plot(int x, int y, uint32_t argb);
    void Span(int x0, int x1, int y, uint32_t argb);
    void ThinLine(int x0, int y0, int x1, int y1, uint32_t argb, bool dotted);
    QPainter& Qp();
    QFont MakeFont() const;
    void DevicePen(QPainter& qp) const;

    QImage m_noImage;
    QImage& m_image;
    uchar* m_bits = nullptr;
    int m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    PainterState m_state;
    PPoint m_current;
    QPainter* m_qp = nullptr;
    QFont m_font;
    bool m_fontValid = false;
    int m_dotPhase = 0;
    QPainter* m_device = nullptr;
    double m_dpiY = 96;
};

}  // namespace plat
