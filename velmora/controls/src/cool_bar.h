// The docking panel bar of the main frame: a dock widget whose own title bar
// is a gripper strip with a close button, and whose one panel fills its
// client area. Docked at the top or bottom the strip runs along the left side
// with the button at its top; docked left or right it runs along the top with
// the button at its right; a floating bar shows a plain caption instead.
#pragma once
#include <QDockWidget>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QMainWindow;
class QPainter;

namespace velmora {

// Hit-test codes of a bar.
enum CoolBarHit : int { kCoolHitNowhere = 0, kCoolHitClient = 1, kCoolHitClose = 20 };

// Where a bar sits: docked on a side of its frame, or floating.
enum class CoolBarSide { Top, Bottom, Left, Right, Floating };

inline constexpr int kCoolBarGripper = 12;     // thickness of the gripper strip
inline constexpr int kCoolBarButtonSize = 13;  // the close button is a square of this size
inline constexpr int kCoolBarEdge = 3;         // frame around the client area of a bar

// Docked at the top or bottom: the strip stands at the left.
inline bool IsHorizontalSide(CoolBarSide s) { return s == CoolBarSide::Top || s == CoolBarSide::Bottom; }
inline bool IsVerticalSide(CoolBarSide s) { return s == CoolBarSide::Left || s == CoolBarSide::Right; }

// The close button: its looks and its top-left point in bar coordinates.
struct CBarCloseButton {
    bool pushed = false;
    bool raised = false;
    QPoint origin;
    QRect Rect() const { return QRect(origin, QSize(kCoolBarButtonSize, kCoolBarButtonSize)); }
};

// The client area of a bar and where its close button stands (both in bar coordinates).
struct CoolBarLayout {
    QRect client;
    QPoint button;
    bool gripper = false;  // false for a floating bar: no strip, no button
};

// The first of the strip's two raised lines (the second lies 3 pixels further right or down);
// empty for a floating bar.
QRect CoolBarGripLine(const CoolBarLayout& layout, CoolBarSide side);
// The hit-test code of a point in bar coordinates: nowhere outside the bar, the close button
// where it stands, the client everywhere else.
int CoolBarHitTest(const CoolBarLayout& layout, const QRect& bar, const QPoint& point);
// The button's looks from the hit-test code under the cursor and the left button (a floating bar
// keeps them); true when a look changed.
bool UpdateCloseButtonLook(CBarCloseButton& button, int hit, bool leftDown, bool floating);

// A notification a panel sends its bar; the bar hands it on to the frame that made it.
class CBarNotifyEvent : public QEvent {
public:
    CBarNotifyEvent(int code, intptr_t wParam = 0, intptr_t lParam = 0);
    static QEvent::Type EventType();
    int code;
    intptr_t wParam;
    intptr_t lParam;
    int result = -1;  // 0 once a bar handed it on
};

class CCoolBarTitle;
class CCoolBarClient;

class CCoolBar : public QDockWidget {
public:
    explicit CCoolBar(QWidget* parent = nullptr);
    ~CCoolBar() override;

    // Makes the bar for the frame with a default size for docked and floating states; the frame
    // becomes the target of the bar's notifications. The gripper flag is kept for the callers:
    // the strip shows exactly while the bar is docked.
    bool Create(const QString& title, QMainWindow* frame, QSize defaultSize, bool gripper, int id);
    bool Create(const QString& title, QMainWindow* frame, int id);
    // The one panel the bar hosts; it fills the client area.
    void SetPanel(QWidget* panel);
    QWidget* Panel() const { return m_panel; }
    int GetId() const { return m_id; }
    QObject* NotifyTarget() const { return m_target; }

    // The client area within a bar rectangle of that side, and where the close button stands.
    static CoolBarLayout CalcClientArea(const QRect& bar, CoolBarSide side);

    CoolBarSide Side() const;
    // True while docked: a floating bar shows a plain caption with its own close box instead.
    bool ShowsGripper() const { return Side() != CoolBarSide::Floating; }
    // The client rectangle in bar coordinates.
    QRect ClientRect() const;
    CoolBarLayout Layout() const;
    // The close button's looks and where it stands now.
    CBarCloseButton CloseButton() const;
    // The hit-test code of a screen point.
    int OnNcHitTest(const QPoint& globalPos) const;
    // The release of the left button at a screen point: on the close button the bar hides.
    void OnNcLButtonUp(const QPoint& globalPos);
    // The button's looks follow the cursor and the left button; true when they changed.
    bool OnUpdateCmdUI(const QPoint& globalCursor, bool leftDown);
    // Remembered size of the bar (all three states share the default).
    QSize DefaultSize() const { return m_defaultSize; }
    // Paints the strip's two raised lines and the close button in its look (bar coordinates).
    void PaintGripper(QPainter& p) const;

protected:
    bool event(QEvent* e) override;
    // A panel's notification goes on to the frame that made the bar; handled with result 0.
    bool OnNotify(CBarNotifyEvent& e);
    void changeEvent(QEvent* e) override;

private:
    friend class CCoolBarTitle;
    // The strip's side and the panel's place follow the bar's docking.
    void UpdateDocking();

    CCoolBarTitle* m_title = nullptr;
    CCoolBarClient* m_client = nullptr;
    QPointer<QWidget> m_panel;
    QPointer<QObject> m_target;
    QPointer<QMainWindow> m_frame;
    CBarCloseButton m_button;
    QSize m_defaultSize{200, 200};
    int m_id = 0;
};

}  // namespace velmora
