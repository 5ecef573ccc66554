// The bitmap push button and the artwork of the Image Display window's
// button faces.
#include "image_button.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace segmod {

namespace {

// A face is one of these glyphs in one State. kFaces maps a bitmap id to that pair, and
// ImageButtonFace draws it on a field of the key colour. CImageButton then picks an id from its
// state or from the forced face, and PaintFace lays the picture over the button colour with
// TransparentBlit, which drops the key pixels.
enum class Glyph { Capture, Setup, Amount, Speed, FullScreen, Loop, Previous, Play, Pause, Next, Stop };
// The values index the body, edge and ink tables in ImageButtonFace, so their order must match
// those rows.
enum State { Normal, Hover, Pressed, Disabled };

// The ids do not follow the order of State: the camera's normal, hover, pressed and disabled faces
// are 1056, 1059, 1057 and 1058. So each id is listed and none is computed.
struct FaceEntry {
    uint32_t id;
    Glyph glyph;
    State state;
};

// Normal, hover, pressed and disabled bitmap of each button.
constexpr FaceEntry kFaces[] = {
    {1056, Glyph::Capture, Normal},    {1059, Glyph::Capture, Hover},    {1057, Glyph::Capture, Pressed},
    {1058, Glyph::Capture, Disabled},  {1060, Glyph::Setup, Normal},     {1063, Glyph::Setup, Hover},
    {1061, Glyph::Setup, Pressed},     {1062, Glyph::Setup, Disabled},   {1036, Glyph::Amount, Normal},
    {1039, Glyph::Amount, Hover},      {1037, Glyph::Amount, Pressed},   {1038, Glyph::Amount, Disabled},
    {1064, Glyph::Speed, Normal},      {1067, Glyph::Speed, Hover},      {1065, Glyph::Speed, Pressed},
    {1066, Glyph::Speed, Disabled},    {1040, Glyph::FullScreen, Normal}, {1043, Glyph::FullScreen, Hover},
    {1041, Glyph::FullScreen, Pressed}, {1042, Glyph::FullScreen, Disabled}, {1030, Glyph::Loop, Normal},
    {1033, Glyph::Loop, Hover},        {1031, Glyph::Loop, Pressed},     {1034, Glyph::Loop, Disabled},
    {1052, Glyph::Previous, Normal},   {1055, Glyph::Previous, Hover},   {1053, Glyph::Previous, Pressed},
    {1054, Glyph::Previous, Disabled}, {1048, Glyph::Play, Normal},      {1051, Glyph::Play, Hover},
    {1049, Glyph::Play, Pressed},      {1050, Glyph::Play, Disabled},    {1072, Glyph::Pause, Normal},
    {1075, Glyph::Pause, Hover},       {1073, Glyph::Pause, Pressed},    {1077, Glyph::Pause, Disabled},
    {1044, Glyph::Next, Normal},       {1047, Glyph::Next, Hover},       {1045, Glyph::Next, Pressed},
    {1046, Glyph::Next, Disabled},     {1068, Glyph::Stop, Normal},      {1071, Glyph::Stop, Hover},
    {1069, Glyph::Stop, Pressed},      {1070, Glyph::Stop, Disabled},
};

// The coordinates are fixed for a face of 39 x 33 pixels, so a change of kFaceWidth or kFaceHeight
// means placing the shapes anew.
void DrawGlyph(QPainter& p, Glyph g, const QColor& ink)
{
    p.setPen(QPen(ink, 2));
    p.setBrush(ink);
    // The tip lies at half height, rounded down: Play's call (14, 9, 12, 15) gives the corners
    // (14, 9), (26, 16) and (14, 24).
    auto triangle = [&](int x, int y, int w, int h, bool right) {
        QPolygon t;
        if (right)
            t << QPoint(x, y) << QPoint(x + w, y + h / 2) << QPoint(x, y + h);
        else
            t << QPoint(x + w, y) << QPoint(x, y + h / 2) << QPoint(x + w, y + h);
        p.drawPolygon(t);
    };
    switch (g) {
    case Glyph::Capture: // a camera
        p.setBrush(Qt::NoBrush);
        p.drawRect(10, 12, 19, 12);
        p.drawRect(15, 9, 6, 3);
        p.drawEllipse(QPoint(19, 18), 3, 3);
        break;
    case Glyph::Setup: // a wheel with spokes
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(19, 16), 6, 6);
        // Eight turns of 45 degrees about (19, 16) close the circle. A spoke runs from 7 to 10
        // pixels off the centre, just outside the wheel's radius of 6.
        for (int a = 0; a < 8; ++a) {
            QTransform t;
            t.translate(19, 16).rotate(45.0 * a);
            p.drawLine(t.map(QLineF(0, -7, 0, -10)));
        }
        break;
    case Glyph::Amount: // "#"
        p.drawLine(15, 9, 13, 24);
        p.drawLine(23, 9, 21, 24);
        p.drawLine(10, 13, 28, 13);
        p.drawLine(9, 20, 27, 20);
        break;
    case Glyph::Speed: { // a dial with a needle
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half circle.
        p.drawArc(QRect(9, 8, 21, 21), 0, 180 * 16);
        p.drawLine(19, 19, 26, 12);
        p.drawLine(9, 19, 30, 19);
        break;
    }
    case Glyph::FullScreen: // four corners
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(10, 13), QPoint(10, 9), QPoint(15, 9)}));
        p.drawPolyline(QPolygon({QPoint(24, 9), QPoint(29, 9), QPoint(29, 13)}));
        p.drawPolyline(QPolygon({QPoint(10, 20), QPoint(10, 24), QPoint(15, 24)}));
        p.drawPolyline(QPolygon({QPoint(24, 24), QPoint(29, 24), QPoint(29, 20)}));
        break;
    case Glyph::Loop: // a ring with an arrow head
        p.setBrush(Qt::NoBrush);
        // The sweep starts at 60 degrees and ends at 360, which leaves the upper right open for
        // the arrow head.
        p.drawArc(QRect(11, 9, 17, 15), 60 * 16, 300 * 16);
        p.setBrush(ink);
        triangle(22, 6, 6, 7, true);
        break;
    case Glyph::Previous:
        p.drawLine(12, 10, 12, 23);
        triangle(14, 10, 11, 13, false);
        break;
    case Glyph::Play:
        triangle(14, 9, 12, 15, true);
        break;
    case Glyph::Pause:
        p.drawRect(14, 10, 3, 13);
        p.drawRect(22, 10, 3, 13);
        break;
    case Glyph::Next:
        triangle(14, 10, 11, 13, true);
        p.drawLine(27, 10, 27, 23);
        break;
    case Glyph::Stop:
        p.drawRect(14, 11, 11, 11);
        break;
    }
}

} // namespace

// The picture is drawn anew on each call, and an id that is not in kFaces gives a null image,
// which PaintFace tests for.
QImage ImageButtonFace(uint32_t id)
{
    for (const FaceEntry& f : kFaces) {
        if (f.id != id)
            continue;
        QImage img(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
        img.fill(kFaceKey);
        static const QColor body[] = {{204, 214, 232}, {236, 242, 255}, {150, 170, 210}, {206, 206, 206}};
        static const QColor edge[] = {{40, 60, 120}, {0, 90, 200}, {20, 40, 100}, {150, 150, 150}};
        static const QColor ink[] = {{20, 40, 110}, {0, 70, 180}, {10, 25, 80}, {150, 150, 150}};
        QPainter p(&img);
        // The body's outline is drawn without smoothing so that no pixel mixes with the key.
        p.setPen(edge[f.state]);
        p.setBrush(body[f.state]);
        // With its one-pixel outline the body covers columns 1 to 37 and rows 1 to 31, so a rim of
        // key colour one pixel wide remains on all four sides, as well as outside the round
        // corners.
        p.drawRoundedRect(QRect(1, 1, kFaceWidth - 3, kFaceHeight - 3), 5, 5);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the glyph moves when pressed, because the body is already drawn.
        if (f.state == Pressed)
            p.translate(1, 1);
        DrawGlyph(p, f.glyph, ink[f.state]);
        return img;
    }
    return {};
}

void TransparentBlit(QImage& dest, int x, int y, int width, int height, const QImage& src, QRgb key)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return;
    // QImage::scaled without a mode takes the nearest pixel and blends nothing, so key pixels keep
    // their exact colour and still match below.
    const QImage colour = (src.width() == width && src.height() == height ? src : src.scaled(width, height))
                              .convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        const int dy = y + row;
        // Rows and columns outside dest are skipped one by one, so the target may lie partly or
        // wholly outside: at x = -5 the first five columns are dropped.
        if (dy < 0 || dy >= dest.height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(row));
        for (int col = 0; col < width; ++col) {
            const int dx = x + col;
            // Only the low 24 bits are compared, since the top byte of an RGB32 pixel carries no
            // colour.
            if (dx < 0 || dx >= dest.width() || (in[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                continue;
            dest.setPixel(dx, dy, in[col] | 0xFF000000u);
        }
    }
}

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent)
{
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not set the hover face.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // The face covers the whole button: a redraw of the button does not repaint the window under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(100);
    connect(&m_tipTimer, &QTimer::timeout, this, &CImageButton::ShowTip);
}

// The order is that of the Face values, so a forced face can index m_ids directly. Nothing is
// repainted here.
void CImageButton::SetBitmaps(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled, uint32_t extra)
{
    m_ids[0] = normal;
    m_ids[1] = hover;
    m_ids[2] = pressed;
    m_ids[3] = disabled;
    m_ids[4] = extra;
    m_bitmapsSet = true;
}

// This changes the picture only. A button forced to Disabled still takes clicks, so the window's
// handlers ask GetFaceState first. NoFace and Normal both end the forcing.
void CImageButton::SetFaceState(int face, bool redraw)
{
    m_forced = face;
    if (redraw)
        update();
}

// A null text leaves the old text and its activation as they were.
void CImageButton::SetTooltipText(const QString* text, bool activate)
{
    if (!text)
        return;
    m_hasTool = true;
    m_tip = *text;
    m_tipActive = activate;
    if (!activate)
        QToolTip::hideText();
}

uint32_t CImageButton::FaceBitmap(int face) const
{
    int index = face == Disabled ? 3 : face == Hover ? 1 : face == Pressed ? 2 : 0;
    // With Pressed forced, even a disabled widget shows m_ids[2]. Normal is below this range, so
    // the face passed in decides.
    if (m_forced >= Hover && m_forced <= Extra)
        index = m_forced;
    return m_ids[index];
}

// Disabled wins over pressed, and pressed over hover.
int CImageButton::CurrentFace() const
{
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Pressed;
    return m_hover ? Hover : Normal;
}

QImage CImageButton::PaintFace(int face) const
{
    QImage img(size(), QImage::Format_RGB32);
    // The button is declared opaque, so each pixel must be filled here, also those the key leaves
    // out or a small bitmap does not reach.
    img.fill(palette().color(QPalette::Button));
    if (m_bitmapsSet) {
        const QImage bitmap = ImageButtonFace(FaceBitmap(face));
        if (!bitmap.isNull())
            TransparentBlit(img, 0, 0, bitmap.width(), bitmap.height(), bitmap, kFaceKey);
    }
    return img;
}

void CImageButton::paintEvent(QPaintEvent*)
{
    // A press ends the hover face until the mouse moves again.
    if (isDown())
        m_hover = false;
    QPainter p(this);
    p.drawImage(0, 0, PaintFace(CurrentFace()));
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    // A held button keeps receiving moves from outside its area, hence the test of the position.
    // The tip timer starts only on the change to hover, not on each move.
    if (!m_hover && rect().contains(event->position().toPoint())) {
        m_hover = true;
        update();
        if (m_hasTool && m_tipActive)
            m_tipTimer.start();
    }
    QPushButton::mouseMoveEvent(event);
}

void CImageButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    // A tip still waiting must not appear after the mouse has gone.
    m_tipTimer.stop();
    update();
    QPushButton::leaveEvent(event);
}

bool CImageButton::event(QEvent* event)
{
    // The tooltip follows the button's own delay, not the style's.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QPushButton::event(event);
}

void CImageButton::ShowTip()
{
    // The state may have changed during the delay: a press clears m_hover when painted, and
    // SetTooltipText may have switched the tip off.
    if (m_hover && m_tipActive && !m_tip.isEmpty())
        QToolTip::showText(QCursor::pos(), m_tip, this, rect());
}

} // namespace segmod
