// The "Loading..." indicator as the main frame drives it (shown, hidden or run
// modally while an export or a contrast works), and the program's window for it.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <functional>
#include <memory>

namespace velmora {

class CVelmoraDoc;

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

// The indicator's window: a small black box with a ring of dots and the caption "Loading...".
class CLoadingDlg : public QDialog, public ILoadingIndicator {
public:
    explicit CLoadingDlg(QWidget* parent = nullptr);

    void SetDocument(CVelmoraDoc* doc) override { m_doc = doc; }
    QSize WindowSize() const override { return frameGeometry().size(); }
    void MoveTo(const QPoint& topLeft) override;
    void Show(bool show) override;
    void RestartTimer() override { m_timer.start(kLoadingTimerMs); }
    void RunModal() override;
    void End() override;

    // The animation step (0..15) and whether it is running.
    int Step() const { return m_step; }
    bool IsAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // Esc and the close box never end it

private:
    CVelmoraDoc* m_doc = nullptr;
    QTimer m_timer;
    int m_step = 0;
};

}  // namespace velmora
