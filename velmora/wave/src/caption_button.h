// Small push buttons drawn into a window's strip next to its title (on this
// desktop the menu bar's corner, as the window manager owns the title bar),
// with hot and pressed looks, bitmaps on a transparent colour and a tooltip
// that follows the cursor; a click sends the button's command to its window.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QEvent;
class QMouseEvent;
class QPainter;
class QPaintEvent;
class QResizeEvent;

namespace velmora {

class CCaptionButton {
public:
    enum Anchor { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };
    enum State { kHot = 1, kPressed = 2 };
    enum BitmapKind { kNormalBitmap = 0, kHotBitmap = 1, kPressedBitmap = 2 };
    // Pixels of this colour in a button's bitmaps are not drawn.
    static constexpr QRgb kTransparent = 0xFFD8D4D0;  // RGB(216, 212, 208)
    static constexpr QRgb kHotText = 0xFF0000F0;      // RGB(0, 0, 240)
    // Points this close to the window's left edge never light a button.
    static constexpr int kDeadLeftEdge = 10;

    CCaptionButton() = default;
    virtual ~CCaptionButton() = default;
    CCaptionButton(const CCaptionButton&) = delete;
    CCaptionButton& operator=(const CCaptionButton&) = delete;

    // Stores everything and lays the button out in its window; false when created before or
    // without a window.
    bool Create(const QString& caption, QWidget* window, QPoint offset, QSize size, int commandId);
    void SetBitmap(unsigned id, int kind);
    void SetTooltip(const QString& text) { m_tooltip = text; }
    void SetCaptionFont(const QString& caption, const QString& face, int size);
    void SetAnchor(int flags) { m_anchor = flags; }
    // Draws the button's current look into its rectangle.
    void Paint(QPainter& p) const;
    // The current look alone, as it would be drawn at its place.
    QImage Render() const;

    virtual void SetArrowCursor();
    // Places the button in a window of the given size, from the anchoring edges.
    virtual void Layout(QSize window);
    virtual void OnHover(QPoint at);
    virtual void OnPress();
    virtual void OnRelease();
    virtual void OnClick() {}
    virtual void OnLeave(QPoint at);

    QWidget* Window() const { return m_window; }
    int CommandId() const { return m_commandId; }
    QRect Rect() const { return m_rect; }
    bool IsCreated() const { return m_created; }
    int StateFlags() const { return m_state; }
    bool IsHot() const { return (m_state & kHot) != 0; }
    bool IsPressed() const { return (m_state & kPressed) != 0; }
    bool HasCapture() const { return m_capture; }
    void SetHot(bool on) { m_state = on ? (m_state | kHot) : (m_state & ~kHot); }
    void ClearState() { m_state = 0; }
    unsigned BitmapId(int kind) const { return m_bitmaps[static_cast<size_t>(kind)]; }
    QString Tooltip() const { return m_tooltip; }
    bool IsTooltipShown() const { return m_tooltipShown; }

protected:
    virtual void DrawPressed(QPainter& p) const;
    virtual void DrawHot(QPainter& p) const;
    virtual void DrawNormal(QPainter& p) const;

private:
    void DrawFrame(QPainter& p, bool sunken) const;
    void DrawBitmap(QPainter& p, unsigned id, QPoint at) const;
    void DrawCaption(QPainter& p, QColor colour, int shift) const;
    void ShowTooltip(bool show);

    QWidget* m_window = nullptr;
    int m_commandId = 0;
    QRect m_rect;
    QSize m_size;
    QPoint m_offset;
    bool m_created = false;
    QString m_caption;
    QString m_tooltip;
    int m_anchor = kAnchorTop | kAnchorRight;
    int m_state = 0;
    std::array<unsigned, 3> m_bitmaps{};
    QFont m_font;
    bool m_capture = false;
    bool m_tooltipShown = false;
};

// The buttons of one window: lays them out, paints them and turns the window's mouse
// events into hover, press and click.
class CCaptionButtonHost {
public:
    CCaptionButtonHost() = default;
    CCaptionButtonHost(const CCaptionButtonHost&) = delete;
    CCaptionButtonHost& operator=(const CCaptionButtonHost&) = delete;
    // A strip that outlives its host stops passing it events.
    virtual ~CCaptionButtonHost();
    // Where a click's command goes (the window's command handler).
    using CommandSink = std::function<void(QWidget* window, int commandId)>;
    void SetCommandSink(CommandSink sink) { m_sink = std::move(sink); }

    void Add(CCaptionButton* button);
    void Remove(CCaptionButton* button);
    const std::vector<CCaptionButton*>& Buttons() const { return m_buttons; }

    void OnCreate(QWidget* window) { m_window = window; }
    // The window got a new size: every button is laid out again and repainted.
    void OnSize(QWidget* window, QSize size);
    // The window is being sized to the given size.
    void OnSizing(QWidget* window, QSize size);
    // Paints the buttons of the window unless painting is suspended.
    void OnPaint(QWidget* window, QPainter& p) const;
    // The window was activated or deactivated; deactivation clears every look.
    void OnActivate(QWidget* window, bool active);
    // Which button is under the point (window coordinates); 1 when one is, else 0.
    int OnHitTest(QWidget* window, QPoint at);
    void OnMouseMove(QWidget* window, QPoint at);
    void OnButtonDown(QWidget* window);
    void OnButtonUp(QWidget* window);
    // True when a right-button release finds a button hot.
    bool IsRightUpOverButton() const { return m_hot != nullptr; }
    void SuspendPainting(bool on) { m_suspended = on; }

    CCaptionButton* HotButton() const { return m_hot; }
    CCaptionButton* PressedButton() const { return m_pressed; }
    // Whether a button holds the mouse (it then gets every move, no hit test runs).
    bool HasCapture() const;

private:
    void Repaint(QWidget* window) const;

    QPointer<QWidget> m_window;
    bool m_suspended = false;
    std::vector<CCaptionButton*> m_buttons;
    CCaptionButton* m_hot = nullptr;
    CCaptionButton* m_pressed = nullptr;
    CommandSink m_sink;
};

// The strip that holds caption buttons and passes its events to their host.
class CCaptionButtonStrip : public QWidget {
public:
    explicit CCaptionButtonStrip(CCaptionButtonHost* host, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void SetHintSize(QSize size) { m_hint = size; updateGeometry(); }
    // The host is going: events are no longer passed on.
    void DetachHost() { m_host = nullptr; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    CCaptionButtonHost* m_host;
    QSize m_hint;
};

}  // namespace velmora
