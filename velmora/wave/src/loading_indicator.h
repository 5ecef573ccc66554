// The "Loading..." indicator as the main frame drives it (shown, hidden or run
// modally while an export or a contrast works), and the program's window for it:
// a ring of dots whose lit run turns every 40 ms.
#pragma once
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

namespace velmora {

class CVelmoraDoc;

}  // namespace velmora

class QWidget;

namespace velmora {

// Private messages of the indicator: 0x413 to the frame (show, hide, run modally), 0x414 to the
// indicator (ends it).
inline constexpr int kShowLoadingMessage = 0x413;
inline constexpr int kEndLoadingMessage = 0x414;

class ILoadingIndicator {
public:
    virtual ~ILoadingIndicator() = default;
    // The document whose export Esc cancels.
    virtual void SetDocument(CVelmoraDoc* doc) = 0;
    // The window's outer size.
    virtual QSize WindowSize() const = 0;
    // Moves the window's top left corner (screen coordinates) and repaints it.
    virtual void MoveTo(const QPoint& topLeft) = 0;
    // Shows (and raises) or hides the window.
    virtual void Show(bool show) = 0;
    // Starts the animation's timer again.
    virtual void RestartTimer() = 0;
    // Runs the window modally until End.
    virtual void RunModal() = 0;
    // Message 0x414: ends the animation and the window (a modal loop returns).
    virtual void End() = 0;
};

// Makes an indicator (parent: the frame, or null for a modal one).
using LoadingIndicatorFactory = std::function<std::unique_ptr<ILoadingIndicator>(QWidget* parent)>;

// Interval of the animation, in milliseconds.
inline constexpr int kLoadingTimerMs = 40;

// The ring of fifteen dots with five lit ones that advance one dot a step, above a caption,
// drawn into an off-screen image and copied onto a control.
class CDotRing {
public:
    static constexpr int kDotCount = 15;
    static constexpr int kSteps = 16;  // counter values 0..15
    static constexpr QRgb kHighlight = 0xFF5A005A;
    static constexpr int kDotRadius = 5;

    virtual ~CDotRing() = default;
    // Takes the control's size, clears the image to black and places the dots.
    void Init(QWidget* control, const QString& caption);
    // Draws one step into the image, copies it onto the control and advances the counter.
    void DrawFrame();
    // Whether dot i is lit at counter value counter.
    static bool IsLit(int counter, int i);

    int Counter() const { return m_counter; }
    QPoint DotCentre(int i) const { return m_dots[static_cast<size_t>(i)]; }
    QPoint CaptionPosition() const { return m_captionPos; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    QString m_caption;
    int m_counter = 0;
    int m_width = 0;
    int m_height = 0;
    QWidget* m_control = nullptr;
    double m_angle = 0;
    std::array<QPoint, kDotCount> m_dots{};
    QPoint m_captionPos;
    int m_dotCount = kDotCount;
};

// The indicator's window: a small black box whose one control shows the dot ring and "Loading...".
class CLoadingIndicatorDlg : public QDialog, public ILoadingIndicator {
public:
    static constexpr int kControlId = 1499;
    explicit CLoadingIndicatorDlg(QWidget* parent = nullptr);

    void SetDocument(CVelmoraDoc* doc) override { m_doc = doc; }
    QSize WindowSize() const override { return frameGeometry().size(); }
    void MoveTo(const QPoint& topLeft) override;
    void Show(bool show) override;
    void RestartTimer() override { m_timer.start(kLoadingTimerMs); }
    void RunModal() override;
    void End() override;

    // The ring's next counter value (0..15) and whether it is running.
    int Step() const { return m_ring.Counter(); }
    bool IsAnimating() const { return m_timer.isActive(); }
    const CDotRing& Ring() const { return m_ring; }
    QWidget* Control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // Esc and the close box never end it

private:
    bool UseKey(QKeyEvent* event);

    CVelmoraDoc* m_doc = nullptr;
    QWidget* m_control = nullptr;
    QTimer m_timer;
    CDotRing m_ring;
};

}  // namespace velmora
