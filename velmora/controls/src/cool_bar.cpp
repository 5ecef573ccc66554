/*
 * Implements a dock widget that replaces the stock title bar with its own strip and hosts one
 * panel in a client widget. The rectangle functions at the top work out the client area, the grip
 * lines and the hit codes; painting and mouse handling both go through them, so what is drawn and
 * what reacts to a click agree. The strip widget receives the mouse and calls back into the bar,
 * which holds the close button's look and hides itself. The side is not stored but asked from Qt
 * each time, and UpdateDocking must run after each docking change to bring margins, features and
 * minimum size in line with it.
 */
#include "cool_bar.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

// Smallest sizes of a docked and of a floating bar.
constexpr QSize kMinDocked{33, 32};
constexpr QSize kMinFloating{37, 32};
// The strip's width (or height) beside the client: the edge and the gripper.
constexpr int kStripThickness = kCoolBarEdge + kCoolBarGripper;
// The close box of a floating bar's caption, from the caption's right edge.
constexpr int kCaptionBoxMargin = 4;

// A rectangle from its left, top and its right and bottom just outside it.
QRect FromEdges(int left, int top, int rightOut, int bottomOut)
{
    // QRect's corner points are inclusive, hence the minus one: edges 4, 19, 7, 96 give a
    // rectangle 3 wide and 77 high.
    return QRect(QPoint(left, top), QPoint(rightOut - 1, bottomOut - 1));
}

// A 3-D frame: one colour on the top and left, the other on the bottom and right.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // A short bar can leave no room beside the button for the grip line, and the rectangle then
    // comes out empty.
    if (r.isEmpty())
        return;
    // The first two lines stop one pixel short, so the top right and bottom left corners belong to
    // the second colour.
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// The close cross inside a 13-pixel box at its top-left point.
void DrawCloseCross(QPainter& p, const QPoint& box, const QColor& colour)
{
    QPen pen(colour);
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The strokes span 3 to 10 on both axes; a box at (1, 3) gets its cross between (4, 6) and
    // (11, 13).
    const QPoint a = box + QPoint(3, 3), b = box + QPoint(10, 10);
    p.drawLine(a, b);
    p.drawLine(QPoint(a.x(), b.y()), QPoint(b.x(), a.y()));
}

}  // namespace

// ---- geometry ----

CoolBarLayout CCoolBar::CalcClientArea(const QRect& bar, CoolBarSide side)
{
    CoolBarLayout out;
    // The frame around every bar comes off first.
    out.client = bar.adjusted(kCoolBarEdge, kCoolBarEdge, -kCoolBarEdge, -kCoolBarEdge);
    if (side == CoolBarSide::Floating)
        return out;
    out.gripper = true;
    QPoint button;
    if (IsHorizontalSide(side)) {
        // For a 200 x 100 bar at the origin docked at the top, the client starts at x = 3 + 12 =
        // 15 and the button stands at (1, 3), covering columns 1 to 13 and leaving column 14 free.
        out.client.setLeft(out.client.left() + kCoolBarGripper);
        button = QPoint(out.client.left() - 14, out.client.top());
    } else {
        out.client.setTop(out.client.top() + kCoolBarGripper);
        // Docked left, the same bar has its client's right edge at 196, so the button starts at x
        // = 184 and ends flush with the client, above it.
        button = QPoint(out.client.right() - 12, out.client.top() - 14);
    }
    // The button is made relative to the bar's corner, while the client stays in the coordinates
    // the bar was given in.
    out.button = button - bar.topLeft();
    return out;
}

QRect CoolBarGripLine(const CoolBarLayout& layout, CoolBarSide side)
{
    if (!layout.gripper)
        return QRect();
    // The button is relative to the bar and the client is not, so combining them here needs a
    // layout computed for a bar whose corner is at (0, 0), as Layout() gives for a docked bar.
    const QRect c = layout.client.adjusted(1, 1, -1, -1);
    const QRect button = QRect(layout.button, QSize(kCoolBarButtonSize, kCoolBarButtonSize));
    const int bottomOut = c.bottom() + 1;
    if (IsHorizontalSide(side)) {
        const int left = c.left() - kCoolBarGripper;
        // With the 200 x 100 bar docked at the top, the button ends at row 15, so the line covers
        // columns 4 to 6 and rows 19 to 95.
        return FromEdges(left, button.bottom() + 1 + 3, left + 3, bottomOut);
    }
    const int top = c.top() - kCoolBarGripper;
    return FromEdges(c.left(), top, button.left() - 3, top + 3);
}

int CoolBarHitTest(const CoolBarLayout& layout, const QRect& bar, const QPoint& point)
{
    if (!bar.contains(point))
        return kCoolHitNowhere;
    // The button is tested before the client because the client code is the answer for everything
    // else inside the bar, strip included.
    if (layout.gripper && QRect(bar.topLeft() + layout.button, QSize(kCoolBarButtonSize, kCoolBarButtonSize))
                              .contains(point))
        return kCoolHitClose;
    return kCoolHitClient;
}

bool UpdateCloseButtonLook(CBarCloseButton& button, int hit, bool leftDown, bool floating)
{
    if (floating)
        return false;
    const bool over = hit == kCoolHitClose;
    // At most one of the two looks is set: pushed with the left button down over the close button,
    // raised when merely hovering; elsewhere both are off.
    const bool pushed = over && leftDown, raised = over && !leftDown;
    const bool changed = pushed != button.pushed || raised != button.raised;
    button.pushed = pushed;
    button.raised = raised;
    return changed;
}

// ---- notifications ----

CBarNotifyEvent::CBarNotifyEvent(int c, intptr_t w, intptr_t l) : QEvent(EventType()), code(c), wParam(w), lParam(l) {}

QEvent::Type CBarNotifyEvent::EventType()
{
    // The type is registered once, on the first call, and kept, so senders and the bar's event()
    // compare against the same number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// ---- the strip (the bar's title) ----

class CCoolBarTitle : public QWidget {
public:
    // Mouse tracking delivers moves with no button held, which the raised hover look depends on.
    explicit CCoolBarTitle(CCoolBar* bar) : QWidget(bar), m_bar(bar)
    {
        setObjectName("CoolBarTitle");
        setMouseTracking(true);
    }
    QSize sizeHint() const override
    {
        switch (m_bar->Side()) {
        case CoolBarSide::Floating:
            return QSize(kCoolBarButtonSize + 2 * kCaptionBoxMargin, CaptionHeight());
        case CoolBarSide::Top:
        case CoolBarSide::Bottom:
            // The thickness of 15 is the frame edge plus the gripper, which matches the client
            // offset in CalcClientArea.
            return QSize(kStripThickness, kCoolBarButtonSize);
        default:
            return QSize(kCoolBarButtonSize, kStripThickness);
        }
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The close box of a floating bar's caption, in title coordinates.
    QRect CaptionBox() const
    {
        // In a title 100 wide and 21 high the box starts at (83, 4), leaving 4 pixels at its
        // right.
        return QRect(width() - kCaptionBoxMargin - kCoolBarButtonSize, (height() - kCoolBarButtonSize) / 2,
                     kCoolBarButtonSize, kCoolBarButtonSize);
    }
    void ResetLook()
    {
        // The "nowhere" code clears both looks. On a floating bar the look is left alone, and
        // nothing is repainted.
        if (UpdateCloseButtonLook(m_bar->m_button, kCoolHitNowhere, false, !m_bar->ShowsGripper()))
            update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window));
        if (!m_bar->ShowsGripper()) {
            // A floating bar: the caption with its title and its close box.
            p.setPen(pal.color(QPalette::WindowText));
            p.drawText(rect().adjusted(kCaptionBoxMargin, 0, -(kCoolBarButtonSize + 2 * kCaptionBoxMargin), 0),
                       Qt::AlignVCenter | Qt::AlignLeft, m_bar->windowTitle());
            DrawCloseCross(p, CaptionBox().topLeft(), pal.color(QPalette::ButtonText));
            return;
        }
        // The strip is painted in the bar's coordinates.
        p.translate(-pos());
        // PaintGripper draws in bar coordinates, and the shift by the title's own position makes
        // them land correctly in this child widget.
        m_bar->PaintGripper(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint global = e->globalPosition().toPoint();
        if (e->button() == Qt::LeftButton && m_bar->ShowsGripper() &&
            m_bar->OnNcHitTest(global) == kCoolHitClose) {
            // Accepting the press keeps it from the dock widget, which would otherwise begin a
            // drag. The flag makes the later release count as a click on the button.
            m_pressed = true;
            m_bar->OnUpdateCmdUI(global, true);
            e->accept();
            return;
        }
        if (e->button() == Qt::LeftButton && !m_bar->ShowsGripper() && CaptionBox().contains(e->position().toPoint())) {
            m_captionPressed = true;
            e->accept();
            return;
        }
        e->ignore();  // the dock widget drags the bar
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_bar->OnUpdateCmdUI(e->globalPosition().toPoint(), (e->buttons() & Qt::LeftButton) != 0);
        // Moves not belonging to a press on a close box pass on to the dock widget, so that
        // dragging works.
        if (!m_pressed && !m_captionPressed)
            e->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint global = e->globalPosition().toPoint();
        if (m_pressed) {
            m_pressed = false;
            m_bar->OnUpdateCmdUI(global, false);
            // The position is tested again on release, so sliding off the button before letting go
            // cancels the close.
            m_bar->OnNcLButtonUp(global);
            e->accept();
            return;
        }
        if (m_captionPressed) {
            m_captionPressed = false;
            if (CaptionBox().contains(e->position().toPoint()))
                m_bar->hide();
            e->accept();
            return;
        }
        e->ignore();
    }
    void leaveEvent(QEvent*) override
    {
        // While the button is held the look follows the mouse moves, so leaving the strip must not
        // reset it here.
        if (!m_pressed)
            ResetLook();
    }

private:
    int CaptionHeight() const { return std::max(fontMetrics().height() + 6, kCoolBarButtonSize + 4); }

    CCoolBar* m_bar;
    bool m_pressed = false;
    bool m_captionPressed = false;
};

// ---- the client (holds the panel) ----

class CCoolBarClient : public QWidget {
public:
    explicit CCoolBarClient(CCoolBar* bar) : QWidget(bar), m_bar(bar) { setObjectName("CoolBarClient"); }
    QSize sizeHint() const override { return DefaultClientSize().expandedTo(minimumSizeHint()); }
    // Never less than the panel's own minimum, so that a docked panel is not cut.
    QSize minimumSizeHint() const override
    {
        QSize least(kCoolBarEdge * 2 + 1, kCoolBarEdge * 2 + 1);
        // The panel's minimum is widened by the current margins: 100 x 50 docked at the top, with
        // margins 0, 3, 3, 3, needs 103 x 56.
        if (QWidget* panel = m_bar->Panel())
            least = least.expandedTo(panel->minimumSize().grownBy(contentsMargins()));
        return least;
    }
    QSize DefaultClientSize() const
    {
        const QSize size = m_bar->DefaultSize();
        switch (m_bar->Side()) {
        case CoolBarSide::Top:
        case CoolBarSide::Bottom:
            // The default size describes the whole bar, so the strip's share comes off: 200 x 200
            // docked at the top leaves a client of 185 x 200.
            return QSize(std::max(0, size.width() - kStripThickness), size.height());
        case CoolBarSide::Left:
        case CoolBarSide::Right:
            return QSize(size.width(), std::max(0, size.height() - kStripThickness));
        default:
            return size;
        }
    }
    void PlacePanel()
    {
        if (QWidget* panel = m_bar->Panel())
            panel->setGeometry(contentsRect());
    }

protected:
    void resizeEvent(QResizeEvent*) override { PlacePanel(); }

private:
    CCoolBar* m_bar;
};

// ---- the bar ----

CCoolBar::CCoolBar(QWidget* parent) : QDockWidget(parent)
{
    m_title = new CCoolBarTitle(this);
    m_client = new CCoolBarClient(this);
    setTitleBarWidget(m_title);
    setWidget(m_client);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    // Two signals are needed: one reports a move to another dock area, the other the change
    // between docked and floating.
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { UpdateDocking(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { UpdateDocking(); });
    UpdateDocking();
}

// The strip and the client are child widgets, so Qt deletes them with the bar.
CCoolBar::~CCoolBar() = default;

bool CCoolBar::Create(const QString& title, QMainWindow* frame, QSize defaultSize, bool /*gripper*/, int id)
{
    // The size is stored first because the other overload ends in UpdateDocking, which has the
    // layout ask for size hints again.
    m_defaultSize = defaultSize;
    return Create(title, frame, id);
}

bool CCoolBar::Create(const QString& title, QMainWindow* frame, int id)
{
    m_target = frame;
    // The frame must be known before setParent, since the parent change runs UpdateDocking, which
    // asks the frame for the side.
    m_frame = frame;
    m_id = id;
    setWindowTitle(title);
    if (frame && parent() != frame)
        setParent(frame);
    // Covers a bar that already had this frame as its parent and so got no parent change event.
    UpdateDocking();
    return true;
}

void CCoolBar::SetPanel(QWidget* panel)
{
    if (m_panel == panel)
        return;
    m_panel = panel;
    if (panel) {
        panel->setParent(m_client);
        // Qt hides a widget when its parent is set, so the panel has to be shown again.
        panel->show();
    }
    m_client->PlacePanel();
}

CoolBarSide CCoolBar::Side() const
{
    // Without a frame there is no dock area to ask about, so the bar counts as floating; the same
    // holds for a bar its frame has not docked yet.
    if (isFloating() || !m_frame)
        return CoolBarSide::Floating;
    switch (m_frame->dockWidgetArea(const_cast<CCoolBar*>(this))) {
    case Qt::TopDockWidgetArea:
        return CoolBarSide::Top;
    case Qt::BottomDockWidgetArea:
        return CoolBarSide::Bottom;
    case Qt::LeftDockWidgetArea:
        return CoolBarSide::Left;
    case Qt::RightDockWidgetArea:
        return CoolBarSide::Right;
    default:
        return CoolBarSide::Floating;
    }
}

CoolBarLayout CCoolBar::Layout() const
{
    const CoolBarSide side = Side();
    // A floating bar's own rectangle lies below the caption.
    return CalcClientArea(side == CoolBarSide::Floating ? m_client->geometry() : rect(), side);
}

void CCoolBar::PaintGripper(QPainter& p) const
{
    if (!ShowsGripper())
        return;
    const QPalette& pal = palette();
    const CoolBarSide side = Side();
    QRect line = CoolBarGripLine(Layout(), side);
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark);
    Draw3dRect(p, line, light, shadow);
    // The second line touches the first, being 3 pixels thick and shifted by 3 across the strip.
    line.translate(IsHorizontalSide(side) ? QPoint(3, 0) : QPoint(0, 3));
    Draw3dRect(p, line, light, shadow);
    const CBarCloseButton b = CloseButton();
    if (b.pushed)
        Draw3dRect(p, b.Rect(), shadow, light);
    else if (b.raised)
        Draw3dRect(p, b.Rect(), light, shadow);
    DrawCloseCross(p, b.origin, pal.color(QPalette::ButtonText));
}

CBarCloseButton CCoolBar::CloseButton() const
{
    CBarCloseButton b = m_button;
    // The stored button carries only the looks; its origin is filled in from the current layout on
    // each call, so it cannot lag behind a resize.
    b.origin = Layout().button;
    return b;
}

QRect CCoolBar::ClientRect() const
{
    return Layout().client;
}

int CCoolBar::OnNcHitTest(const QPoint& globalPos) const
{
    const QPoint local = mapFromGlobal(globalPos);
    return CoolBarHitTest(Layout(), rect(), local);
}

void CCoolBar::OnNcLButtonUp(const QPoint& globalPos)
{
    if (OnNcHitTest(globalPos) == kCoolHitClose)
        setVisible(false);
}

bool CCoolBar::OnUpdateCmdUI(const QPoint& globalCursor, bool leftDown)
{
    if (!ShowsGripper())
        return false;
    // Callers with a floating bar have returned above, so the look is always updated from the
    // cursor here.
    const bool changed = UpdateCloseButtonLook(m_button, OnNcHitTest(globalCursor), leftDown, false);
    if (changed)
        m_title->update();
    return changed;
}

bool CCoolBar::OnNotify(CBarNotifyEvent& e)
{
    if (m_target)
        QCoreApplication::sendEvent(m_target, &e);
    // Set after forwarding, so it replaces a result the target may have written, and it is 0 even
    // when there is no target.
    e.result = 0;
    return true;
}

bool CCoolBar::event(QEvent* e)
{
    if (e->type() == CBarNotifyEvent::EventType())
        return OnNotify(*static_cast<CBarNotifyEvent*>(e));
    // The base class goes first, so that the side is read after Qt has dealt with the show or
    // parent change.
    const bool done = QDockWidget::event(e);
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        UpdateDocking();
    return done;
}

void CCoolBar::changeEvent(QEvent* e)
{
    QDockWidget::changeEvent(e);
    if (e->type() == QEvent::WindowTitleChange && m_title)
        m_title->update();
}

void CCoolBar::UpdateDocking()
{
    // Both child widgets have to exist, as everything below works on them.
    if (!m_title || !m_client)
        return;
    const CoolBarSide side = Side();
    const bool vertical = IsHorizontalSide(side);  // the strip stands upright at the left
    const QDockWidget::DockWidgetFeatures want = vertical ? features() | QDockWidget::DockWidgetVerticalTitleBar
                                                          : features() & ~QDockWidget::DockWidgetVerticalTitleBar;
    // Features are set only on a real difference, which spares needless relayouts while the other
    // feature flags are carried over.
    if (want != features())
        setFeatures(want);
    switch (side) {
    case CoolBarSide::Top:
    case CoolBarSide::Bottom:
        // The margin on the strip's side is 0 because the strip's thickness already includes the
        // frame edge there.
        m_client->setContentsMargins(0, kCoolBarEdge, kCoolBarEdge, kCoolBarEdge);
        break;
    case CoolBarSide::Left:
    case CoolBarSide::Right:
        m_client->setContentsMargins(kCoolBarEdge, 0, kCoolBarEdge, kCoolBarEdge);
        break;
    case CoolBarSide::Floating:
        m_client->setContentsMargins(kCoolBarEdge, kCoolBarEdge, kCoolBarEdge, kCoolBarEdge);
        break;
    }
    setMinimumSize(side == CoolBarSide::Floating ? kMinFloating : kMinDocked);
    // The button may have moved away from the cursor, so a hover or pushed look from the former
    // side is dropped once the bar is docked.
    m_title->ResetLook();
    m_title->updateGeometry();
    m_client->updateGeometry();
    // New margins alone do not resize the client, so the panel is placed explicitly, after the
    // margins are set.
    m_client->PlacePanel();
    m_title->update();
}

}  // namespace velmora
