/*
 * Draws small caption buttons by hand and turns a strip widget's Qt events into hover, press and
 * click. The strip forwards its events to the host, the host finds the button concerned, and that
 * button changes the state flags that choose its look at the next paint. The host tracks one hot
 * and one pressed button; while a button has its capture flag set, the strip skips the hit test. A
 * click takes a button made hot, then a press, then a release while it is still hot.
 */
#include "caption_button.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>

#include "bitmap_resources.h"

namespace velmora {

namespace {

constexpr QSize kBitmapSize(19, 19);
constexpr QPoint kBitmapAt(2, 1);
constexpr QPoint kPressedBitmapAt(3, 2);
constexpr int kPressedShift = 2;
constexpr QPoint kTooltipOffset(16, 16);

// A bitmap resource stretched to the button's picture size, its transparent colour cleared.
QImage TransparentBitmap(unsigned id)
{
    QImage image;
    const QByteArray bmp = LoadBitmapResource(id);
    if (bmp.isEmpty() || !image.loadFromData(bmp, "BMP"))
        return QImage();
    // Fast scaling copies source pixels unchanged; smooth scaling would blend the transparent
    // colour into its neighbours, and the exact comparison below would miss it.
    image = image.scaled(kBitmapSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == CCaptionButton::kTransparent)
                line[x] = 0;
    }
    return image;
}

}  // namespace

// ---- one button ----

bool CCaptionButton::Create(const QString& caption, QWidget* window, QPoint offset, QSize size, int commandId)
{
    // A second call after success changes nothing. Without a window the values are stored but
    // m_created stays false, so Create can be called again.
    if (m_created)
        return false;
    m_window = window;
    m_caption = caption;
    m_offset = offset;
    m_size = size;
    m_commandId = commandId;
    if (!window) {
        m_created = false;
        return false;
    }
    if (!caption.isEmpty())
        SetCaptionFont(caption, QString::fromUtf8("宋体"), 12);
    // Places the button at once with the anchor set so far; a later SetAnchor takes effect only at
    // the next Layout.
    Layout(window->size());
    m_created = true;
    return true;
}

void CCaptionButton::SetBitmap(unsigned id, int kind)
{
    if (kind >= 0 && kind < 3)
        m_bitmaps[static_cast<size_t>(kind)] = id;
}

void CCaptionButton::SetCaptionFont(const QString& caption, const QString& face, int size)
{
    m_font = QFont(face);
    m_font.setPixelSize(size);
    m_font.setWeight(QFont::Normal);
    m_caption = caption;
}

void CCaptionButton::SetArrowCursor()
{
    if (m_window)
        m_window->setCursor(Qt::ArrowCursor);
}

// The right and bottom anchors win when opposite flags are both set, and an axis with no flag
// stays at 0. Anchored right in a window 200 wide, an offset of 30 and a width of 23 give left =
// 147.
void CCaptionButton::Layout(QSize window)
{
    int left = 0, top = 0;
    if (m_anchor & kAnchorRight)
        left = window.width() - m_offset.x() - m_size.width();
    else if (m_anchor & kAnchorLeft)
        left = m_offset.x();
    if (m_anchor & kAnchorBottom)
        top = window.height() - m_offset.y() - m_size.height();
    else if (m_anchor & kAnchorTop)
        top = m_offset.y();
    m_rect = QRect(QPoint(left, top), m_size);
}

// Taking the capture here makes the strip pass later moves straight to OnMouseMove, until OnLeave
// or OnRelease gives it up.
void CCaptionButton::OnHover(QPoint at)
{
    if (at.x() <= kDeadLeftEdge)
        return;
    SetHot(true);
    m_capture = true;
    if (m_window)
        m_window->update(m_rect);
    SetArrowCursor();
    ShowTooltip(true);
}

void CCaptionButton::OnPress()
{
    m_state |= kPressed;
    m_capture = true;
    ShowTooltip(false);
}

void CCaptionButton::OnRelease()
{
    m_state &= ~kPressed;
    if (!IsHot())
        m_capture = false;
}

// A pressed button loses its hot look but keeps the capture, so dragging back onto it before the
// release can make it hot again.
void CCaptionButton::OnLeave(QPoint at)
{
    if (m_rect.contains(at))
        return;
    SetHot(false);
    if (!IsPressed())
        m_capture = false;
    ShowTooltip(false);
}

void CCaptionButton::ShowTooltip(bool show)
{
    if (m_tooltip.isEmpty())
        return;
    if (show && !m_tooltipShown) {
        QToolTip::showText(QCursor::pos() + kTooltipOffset, m_tooltip, m_window);
        m_tooltipShown = true;
    } else if (!show && m_tooltipShown) {
        QToolTip::hideText();
        m_tooltipShown = false;
    }
}

QImage CCaptionButton::Render() const
{
    // An empty size is raised to at least one pixel each way, because a QPainter cannot paint on a
    // null image.
    QImage image(m_size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    // Not hot: normal; hot and pressed: pressed; hot only: hot.
    if (!IsHot())
        DrawNormal(p);
    else if (IsPressed())
        DrawPressed(p);
    else
        DrawHot(p);
    return image;
}

void CCaptionButton::Paint(QPainter& p) const
{
    p.drawImage(m_rect.topLeft(), Render());
}

void CCaptionButton::DrawFrame(QPainter& p, bool sunken) const
{
    const QPalette pal = m_window ? m_window->palette() : QApplication::palette();
    const QColor light = pal.color(QPalette::Light), darkShadow = pal.color(QPalette::Shadow);
    const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark);
    const int w = m_size.width(), h = m_size.height();
    p.fillRect(0, 0, w, h, face);
    // Two rings of one-pixel strips: outer light over dark shadow, inner face over shadow
    // (the other way round when sunken).
    auto ring = [&p](int inset, int w, int h, const QColor& topLeft, const QColor& bottomRight) {
        p.fillRect(inset, inset, w - 2 * inset, 1, topLeft);
        p.fillRect(inset, inset, 1, h - 2 * inset, topLeft);
        p.fillRect(inset, h - 1 - inset, w - 2 * inset, 1, bottomRight);
        p.fillRect(w - 1 - inset, inset, 1, h - 2 * inset, bottomRight);
    };
    if (sunken) {
        ring(0, w, h, darkShadow, light);
        ring(1, w, h, shadow, face);
    } else {
        ring(0, w, h, light, darkShadow);
        ring(1, w, h, face, shadow);
    }
}

void CCaptionButton::DrawBitmap(QPainter& p, unsigned id, QPoint at) const
{
    if (!id)
        return;
    const QImage image = TransparentBitmap(id);
    if (!image.isNull())
        p.drawImage(at, image);
}

void CCaptionButton::DrawCaption(QPainter& p, QColor colour, int shift) const
{
    if (m_caption.isEmpty())
        return;
    p.setFont(m_font);
    p.setPen(colour);
    p.drawText(QRect(QPoint(shift, shift), m_size), Qt::AlignCenter, m_caption);
}

void CCaptionButton::DrawNormal(QPainter& p) const
{
    DrawFrame(p, false);
    DrawBitmap(p, m_bitmaps[kNormalBitmap], kBitmapAt);
    const QPalette pal = m_window ? m_window->palette() : QApplication::palette();
    DrawCaption(p, pal.color(QPalette::ButtonText), 0);
}

void CCaptionButton::DrawHot(QPainter& p) const
{
    DrawFrame(p, false);
    DrawBitmap(p, m_bitmaps[kHotBitmap] ? m_bitmaps[kHotBitmap] : m_bitmaps[kNormalBitmap], kBitmapAt);
    DrawCaption(p, QColor::fromRgb(kHotText), 0);
}

void CCaptionButton::DrawPressed(QPainter& p) const
{
    DrawFrame(p, true);
    // Falls back from the pressed to the hot to the normal picture, so a button given only a
    // normal bitmap still shows it in each look.
    unsigned id = m_bitmaps[kPressedBitmap];
    if (!id)
        id = m_bitmaps[kHotBitmap] ? m_bitmaps[kHotBitmap] : m_bitmaps[kNormalBitmap];
    DrawBitmap(p, id, kPressedBitmapAt);
    DrawCaption(p, QColor::fromRgb(kHotText), kPressedShift);
}

// ---- the host ----

CCaptionButtonHost::~CCaptionButtonHost()
{
    // The QPointer is null when the strip was destroyed first; the cast then gives null and there
    // is nothing to detach.
    if (auto* strip = dynamic_cast<CCaptionButtonStrip*>(m_window.data()))
        strip->DetachHost();
}

// The host stores the pointer without owning the button, so a button has to be taken out with
// Remove before it is destroyed.
void CCaptionButtonHost::Add(CCaptionButton* button)
{
    if (button)
        m_buttons.push_back(button);
}

void CCaptionButtonHost::Remove(CCaptionButton* button)
{
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    if (m_hot == button)
        m_hot = nullptr;
    if (m_pressed == button)
        m_pressed = nullptr;
}

bool CCaptionButtonHost::HasCapture() const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](const CCaptionButton* b) { return b->HasCapture(); });
}

void CCaptionButtonHost::Repaint(QWidget* window) const
{
    if (window && !m_suspended)
        window->update();
}

void CCaptionButtonHost::OnSize(QWidget* window, QSize size)
{
    for (CCaptionButton* b : m_buttons)
        if (b->Window() == window)
            b->Layout(size);
    Repaint(window);
}

void CCaptionButtonHost::OnSizing(QWidget* window, QSize size)
{
    for (CCaptionButton* b : m_buttons)
        if (b->Window() == window)
            b->Layout(size);
}

void CCaptionButtonHost::OnPaint(QWidget* window, QPainter& p) const
{
    if (m_suspended)
        return;
    for (const CCaptionButton* b : m_buttons)
        if (b->Window() == window)
            b->Paint(p);
}

void CCaptionButtonHost::OnActivate(QWidget* window, bool active)
{
    // Activation and deactivation both end a painting suspension, so the Repaint below takes
    // effect.
    m_suspended = false;
    if (!active) {
        for (CCaptionButton* b : m_buttons)
            if (b->Window() == window) {
                if (b->IsPressed())
                    b->OnRelease();
                // The state is cleared before OnLeave because a pressed button would keep its
                // capture there. The point (-1, -1) lies outside a button placed within the
                // window, so OnLeave does not return early.
                b->ClearState();
                b->OnLeave(QPoint(-1, -1));
            }
        m_hot = nullptr;
        m_pressed = nullptr;
    }
    Repaint(window);
}

int CCaptionButtonHost::OnHitTest(QWidget* window, QPoint at)
{
    CCaptionButton* found = nullptr;
    for (CCaptionButton* b : m_buttons) {
        if (b->Window() != window)
            continue;
        // The first button in Add order wins where rectangles overlap; the loop still runs on so
        // that the window's other buttons lose their hot flag.
        const bool inside = !found && b->Rect().contains(at) && at.x() > CCaptionButton::kDeadLeftEdge;
        b->SetHot(inside);
        if (inside)
            found = b;
    }
    if (found) {
        found->OnHover(at);
    } else if (m_hot) {
        m_hot->OnLeave(at);
        Repaint(window);
    }
    m_hot = found;
    return found ? 1 : 0;
}

void CCaptionButtonHost::OnMouseMove(QWidget* window, QPoint at)
{
    if (m_hot) {
        if (m_hot->Window() != window)
            return;
        if (m_hot->Rect().contains(at)) {
            m_hot->OnHover(at);
        } else {
            m_hot->OnLeave(at);
            Repaint(window);
            m_hot = nullptr;
        }
    } else if (m_pressed && m_pressed->Window() == window && m_pressed->Rect().contains(at)) {
        // The pressed button was dragged off and entered again: it becomes hot, so a release now
        // counts as a click.
        m_hot = m_pressed;
        m_hot->OnHover(at);
        Repaint(window);
    }
}

void CCaptionButtonHost::OnButtonDown(QWidget* window)
{
    if (!m_hot || m_hot->Window() != window)
        return;
    m_pressed = m_hot;
    m_pressed->OnPress();
    Repaint(window);
}

void CCaptionButtonHost::OnButtonUp(QWidget* window)
{
    if (!m_pressed)
        return;
    // m_pressed is cleared before the click is delivered, so a handler that leads back into
    // OnButtonUp finds no press pending. The button itself must outlive the handlers, as its
    // window is read afterwards.
    CCaptionButton* pressed = m_pressed;
    pressed->OnRelease();
    m_pressed = nullptr;
    // With the strip's event order m_hot is the pressed button or null here, since the capture
    // keeps a hit test from picking another. After a release outside the button no command is
    // sent.
    if (m_hot) {
        m_hot->OnClick();
        if (m_sink)
            m_sink(m_hot->Window(), m_hot->CommandId());
    }
    Repaint(pressed->Window() ? pressed->Window() : window);
}

// ---- the strip ----

CCaptionButtonStrip::CCaptionButtonStrip(CCaptionButtonHost* host, QWidget* parent)
    : QWidget(parent), m_host(host)
{
    setObjectName("CaptionButtons");
    // Without tracking, Qt sends moves only while a mouse button is held, and nothing would light
    // up on hover.
    setMouseTracking(true);
    // Registers the strip so that the host's destructor can detach it; the host must not be null
    // here, though m_host may become null later.
    m_host->OnCreate(this);
}

QSize CCaptionButtonStrip::sizeHint() const
{
    return m_hint.isValid() ? m_hint : QWidget::sizeHint();
}

bool CCaptionButtonStrip::event(QEvent* e)
{
    if (m_host && e->type() == QEvent::ActivationChange)
        m_host->OnActivate(this, isActiveWindow());
    return QWidget::event(e);
}

void CCaptionButtonStrip::paintEvent(QPaintEvent*)
{
    if (!m_host)
        return;
    QPainter p(this);
    m_host->OnPaint(this, p);
}

void CCaptionButtonStrip::resizeEvent(QResizeEvent* e)
{
    if (m_host)
        m_host->OnSize(this, e->size());
    QWidget::resizeEvent(e);
}

void CCaptionButtonStrip::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_host)
        return;
    const QPoint at = e->position().toPoint();
    // A button that holds the mouse gets the move as it is; otherwise the point is hit-tested first.
    if (!m_host->HasCapture())
        m_host->OnHitTest(this, at);
    m_host->OnMouseMove(this, at);
}

void CCaptionButtonStrip::mousePressEvent(QMouseEvent* e)
{
    if (!m_host || e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // A press may arrive without a move before it, so the button under the point is looked up
    // first.
    if (!m_host->HasCapture())
        m_host->OnHitTest(this, e->position().toPoint());
    m_host->OnButtonDown(this);
}

void CCaptionButtonStrip::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt delivers the second press of a fast pair as a double click; handling it as a press lets
    // both clicks count.
    mousePressEvent(e);
}

void CCaptionButtonStrip::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_host || e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    m_host->OnButtonUp(this);
}

void CCaptionButtonStrip::leaveEvent(QEvent* e)
{
    // Leaving the strip leaves every button (a pressed one keeps the mouse until release).
    if (m_host && !m_host->PressedButton())
        m_host->OnMouseMove(this, QPoint(-1, -1));
    QWidget::leaveEvent(e);
}

}  // namespace velmora
