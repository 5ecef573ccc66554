// The splitter window driven with the mouse: bar drag, the stacked bar that
// stays, the arrow button that collapses and restores, close buttons and
// hiding a nested splitter's last pane.
#include "bi_splitter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Sends one mouse event to a widget at a point.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // Qt reports no button for a move and the held ones separately; a release names the left
    // button while none is held any more.
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
    // sendEvent delivers before it returns, so the event can live on the stack and a test can
    // check the result on the next line.
    QCoreApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void MoveTo(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void Release(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void Click(QWidget* w, QPoint at)
{
    Press(w, at);
    Release(w, at);
}

// Factory handed to CreateView; the parent passed in owns the new widget.
QWidget* Plain(QWidget* parent)
{
    return new QWidget(parent);
}

// Two panes side by side in an 800 by 400 window, split at 120. The bar is 3 pixels wide and
// covers x 120 to 122, which is why the tests press at x 121.
struct SideBySide {
    QWidget top;
    CBiSplitterWnd* split = new CBiSplitterWnd();
    QWidget* left = nullptr;
    QWidget* right = nullptr;

    explicit SideBySide(uint32_t pane0Style = 0x500, uint32_t style = 0x05)
    {
        top.resize(800, 400);
        split->Create(&top, style, 1);
        left = split->CreateView(Plain, 2);
        right = split->CreateView(Plain, 2);
        split->SetPane(0, pane0Style, "Left", left);
        split->SetPane(1, 0x101, "Right", right);
        split->setGeometry(0, 0, 800, 400);
        split->SetSplitPos(120);
        top.show();
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST(BiSplitterWnd, PanesFollowTheLayoutAndOnlyTheSecondPaneWidens)
{
    SideBySide s;
    EXPECT_TRUE(s.split->IsSplitterVisible());
    // Pane 0 (0x500) has no border, pane 1 (0x101) a one-pixel one.
    EXPECT_EQ(s.left->geometry(), QRect(0, 0, 120, 400));
    // The second pane starts at 120 + 3 = 123; its border moves the view to 124 and leaves 800 -
    // 123 - 2 = 675 pixels of width and 400 - 2 = 398 of height.
    EXPECT_EQ(s.right->geometry(), QRect(124, 1, 675, 398));
    s.split->resize(1000, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.left->geometry(), QRect(0, 0, 120, 500));
    EXPECT_EQ(s.right->geometry().width(), 875);
    EXPECT_EQ(s.split->GetPaneID(0), 2);
    EXPECT_EQ(s.split->GetPaneCaption(1), "Right");
}

TEST(BiSplitterWnd, ResizeToLowHeightDoesNotLayOut)
{
    SideBySide s;
    // At height 38 the new width of 900 is ignored and the view keeps 675. One pixel more and the
    // layout runs: 900 - 123 - 2 = 775.
    s.split->resize(900, 38);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.right->geometry().width(), 675);
    s.split->resize(900, 39);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.right->geometry().width(), 775);
}

TEST(BiSplitterWnd, DraggingTheBarBeyondTheRightEdgeIsClamped)
{
    SideBySide s;
    Press(s.split, QPoint(121, 20));
    EXPECT_EQ(s.split->MouseState(), kHitBar);
    MoveTo(s.split, QPoint(300, 20));
    // The tracker's left edge takes the pointer's x itself, without the one pixel offset at which
    // the bar was grabbed.
    EXPECT_EQ(s.split->TrackerRect().left, 300);
    MoveTo(s.split, QPoint(950, 20));
    // The tracker stops short of the window's right edge: 796 + 3 = 799.
    EXPECT_EQ(s.split->TrackerRect().right, 799);
    Release(s.split, QPoint(950, 20));
    EXPECT_EQ(s.split->MouseState(), kHitNone);
    // Tracker left at 796; the layout clamps it to 800 - 2 - 3.
    EXPECT_EQ(s.split->GetSplitPos(), 795);
    EXPECT_EQ(s.left->geometry().width(), 795);
}

TEST(BiSplitterWnd, StackedBarCannotBeDragged)
{
    QWidget top;
    top.resize(600, 400);
    auto* split = new CBiSplitterWnd();
    split->Create(&top, 0x06, 1);
    split->SetPane(0, 0x101, "Top view", split->CreateView(Plain, 2));
    split->SetPane(1, 0x100, nullptr, split->CreateView(Plain, 1));
    split->setGeometry(0, 0, 600, 400);
    split->SetSplitPos(38);
    top.show();
    // The bar lies at y 38 to 40, so 39 hits it. The press is still reported as a bar hit; it is
    // the position that must not change, and the lower pane, without a border, stays at 38 + 3 =
    // 41.
    Press(split, QPoint(300, 39));
    EXPECT_EQ(split->MouseState(), kHitBar);
    MoveTo(split, QPoint(300, 200));
    Release(split, QPoint(300, 200));
    EXPECT_EQ(split->GetSplitPos(), 38);
    EXPECT_EQ(split->GetPane(1)->geometry().top(), 41);
}

TEST(BiSplitterWnd, ArrowButtonCollapsesAndRestores)
{
    SideBySide s;
    // A reference, not a copy: the arrow's rectangle is read again after the collapse, when the
    // bar has moved.
    const CBiSplitLayout& L = s.split->Layout();
    QPoint button(121, L.bar.arrow[0].rect.top + 2);
    Click(s.split, button);
    EXPECT_TRUE(s.split->IsPaneCollapsed(0));
    EXPECT_TRUE(s.left->isHidden());
    // With the bar at x 0 the second view starts at 3 + 1 = 4 and is 800 - 3 - 2 = 795 wide.
    EXPECT_EQ(s.right->geometry(), QRect(4, 1, 795, 398));
    // The button went with the bar to the left edge.
    Click(s.split, QPoint(1, L.bar.arrow[0].rect.top + 2));
    EXPECT_FALSE(s.split->IsPaneCollapsed(0));
    EXPECT_FALSE(s.left->isHidden());
    EXPECT_EQ(s.left->geometry().width(), 120);
    EXPECT_EQ(s.split->GetSplitPos(), 120);
}

TEST(BiSplitterWnd, ReleasingOutsideAPressedButtonChangesNothing)
{
    SideBySide s;
    const CBiSplitLayout& L = s.split->Layout();
    QPoint button(121, L.bar.arrow[0].rect.top + 2);
    Press(s.split, button);
    EXPECT_EQ(L.bar.arrow[0].state, kButtonPressed);
    // Still within the bar's width but off the button. The collapse needs both press and release
    // on the button, so this only returns it to normal.
    Release(s.split, QPoint(121, 5));
    EXPECT_EQ(L.bar.arrow[0].state, kButtonNormal);
    EXPECT_FALSE(s.split->IsPaneCollapsed(0));
    EXPECT_EQ(s.split->GetSplitPos(), 120);
}

TEST(BiSplitterWnd, CloseButtonHidesThePane)
{
    SideBySide s(0x1 | 0x10 | 0x100 | 0x200);
    // Copied by value, so the rectangle stays as it was before the click hides the pane.
    const PRect close = s.split->Layout().panes[0].close.rect;
    // An empty rectangle would make the click below miss the button, so the test stops here.
    ASSERT_GT(close.Width(), 0);
    Click(s.split, QPoint(close.left + 2, close.top + 2));
    EXPECT_FALSE(s.split->IsPaneShown(0));
    EXPECT_TRUE(s.left->isHidden());
    // The bar goes along with the hidden pane: only the border remains, 800 - 2 = 798. Showing the
    // pane again brings back the split at 120.
    EXPECT_EQ(s.right->geometry(), QRect(1, 1, 798, 398));
    s.split->ShowPane(0);
    EXPECT_FALSE(s.left->isHidden());
    EXPECT_EQ(s.right->geometry().left(), 124);
}

TEST(BiSplitterWnd, HidingTheLastPaneOfANestedSplitterHidesIt)
{
    SideBySide outer(0x101);
    // Put a nested splitter into the right pane.
    CBiSplitterWnd* nested = outer.split->CreateNestedSplitter(1, 0x05);
    ASSERT_NE(nested, nullptr);
    QWidget* a = nested->CreateView(Plain, 2);
    QWidget* b = nested->CreateView(Plain, 2);
    nested->SetPane(0, 0x101, "A", a);
    nested->SetPane(1, 0x101, "B", b);
    // The nested splitter takes over pane 1 below, so the plain view that held it is hidden by
    // hand.
    outer.right->hide();
    outer.split->SetPane(1, 0x100, nullptr, nested);
    outer.split->RecalcLayout();
    nested->SetSplitPos(60);
    EXPECT_FALSE(nested->isHidden());

    nested->HidePane(0);
    EXPECT_FALSE(nested->IsPaneShown(0));
    // Pane 0 is already hidden, so this would empty the nested splitter. The request passes to the
    // outer splitter instead, whose left view then fills the window.
    nested->HidePane(1);
    // The last pane keeps its shown flag; the nested splitter is hidden in its parent instead.
    EXPECT_TRUE(nested->IsPaneShown(1));
    EXPECT_TRUE(nested->isHidden());
    EXPECT_FALSE(outer.split->IsPaneShown(1));
    EXPECT_EQ(outer.left->geometry(), QRect(1, 1, 798, 398));

    // Showing a pane of the hidden splitter shows only that pane.
    nested->ShowPane(0);
    EXPECT_FALSE(nested->isHidden());
    EXPECT_TRUE(nested->IsPaneShown(0));
    // Pane 1 still had its shown flag before this call, so showing pane 0 must also clear that
    // flag and hide its view.
    EXPECT_FALSE(nested->IsPaneShown(1));
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(outer.split->IsPaneShown(1));
}
