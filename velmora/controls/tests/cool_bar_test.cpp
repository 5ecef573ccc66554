// The docking bar's geometry: the client area and close-button point of bars
// docked on each side and floating, the strip's raised lines, the hit test
// and the close button's looks from the cursor and the left button.
#include <gtest/gtest.h>

#include "cool_bar.h"

namespace velmora {
namespace {

TEST(CoolBarGeometry, ClientAreaAndButtonPointBySide)
{
    struct Case {
        const char* what;
        QRect bar;
        CoolBarSide side;
        QRect client;
        QPoint button;
        bool gripper;
    };
    // The frame edge (3) comes off every side, then the strip (12) at the left or the top.
    const Case cases[] = {
        {"bottom", QRect(0, 0, 400, 200), CoolBarSide::Bottom, QRect(15, 3, 382, 194), QPoint(1, 3), true},
        {"top", QRect(0, 0, 800, 200), CoolBarSide::Top, QRect(15, 3, 782, 194), QPoint(1, 3), true},
        {"left", QRect(0, 0, 200, 400), CoolBarSide::Left, QRect(3, 15, 194, 382), QPoint(184, 1), true},
        {"right", QRect(0, 0, 48, 48), CoolBarSide::Right, QRect(3, 15, 42, 30), QPoint(32, 1), true},
        {"floating", QRect(0, 0, 400, 290), CoolBarSide::Floating, QRect(3, 3, 394, 284), QPoint(), false},
        // The button point is kept relative to the bar's own corner.
        {"bottom, moved", QRect(10, 20, 400, 200), CoolBarSide::Bottom, QRect(25, 23, 382, 194), QPoint(1, 3), true},
        {"left, moved", QRect(10, 20, 200, 400), CoolBarSide::Left, QRect(13, 35, 194, 382), QPoint(184, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoolBarLayout l = CCoolBar::CalcClientArea(c.bar, c.side);
        EXPECT_EQ(l.client, c.client);
        EXPECT_EQ(l.gripper, c.gripper);
        if (c.gripper) {
            EXPECT_EQ(l.button, c.button);
            // The button lies within the bar and outside the client area.
            const QRect button(c.bar.topLeft() + l.button, QSize(kCoolBarButtonSize, kCoolBarButtonSize));
            EXPECT_TRUE(c.bar.contains(button)) << button.x() << "," << button.y();
            EXPECT_FALSE(button.intersects(l.client));
        }
    }
}

TEST(CoolBarGeometry, GripLinesRunBesideTheButton)
{
    // Docked at the bottom the lines stand upright at the left, below the button.
    const CoolBarLayout h = CCoolBar::CalcClientArea(QRect(0, 0, 400, 200), CoolBarSide::Bottom);
    EXPECT_EQ(CoolBarGripLine(h, CoolBarSide::Bottom), QRect(4, 19, 3, 177));
    // Docked at the left they lie along the top, left of the button.
    const CoolBarLayout v = CCoolBar::CalcClientArea(QRect(0, 0, 200, 400), CoolBarSide::Left);
    EXPECT_EQ(CoolBarGripLine(v, CoolBarSide::Left), QRect(4, 4, 177, 3));
    // The second line, 3 pixels on, still stays inside the strip.
    EXPECT_LE(CoolBarGripLine(h, CoolBarSide::Bottom).translated(3, 0).right(), h.client.left() - 1);
    EXPECT_LE(CoolBarGripLine(v, CoolBarSide::Left).translated(0, 3).bottom(), v.client.top() - 1);
    // A floating bar has none.
    EXPECT_TRUE(CoolBarGripLine(CCoolBar::CalcClientArea(QRect(0, 0, 400, 200), CoolBarSide::Floating),
                                CoolBarSide::Floating).isNull());
}

TEST(CoolBarGeometry, HitTestFindsTheCloseButtonOnlyOnDockedBars)
{
    struct Case {
        CoolBarSide side;
        QPoint point;
        int want;
    };
    const QRect horz(0, 0, 400, 200), vert(0, 0, 200, 400);
    const Case cases[] = {
        {CoolBarSide::Bottom, QPoint(1, 3), kCoolHitClose},    // the button's first pixel
        {CoolBarSide::Bottom, QPoint(13, 15), kCoolHitClose},  // its last
        {CoolBarSide::Bottom, QPoint(14, 15), kCoolHitClient},
        {CoolBarSide::Bottom, QPoint(0, 3), kCoolHitClient},
        {CoolBarSide::Bottom, QPoint(7, 16), kCoolHitClient},  // the strip below the button
        {CoolBarSide::Bottom, QPoint(200, 100), kCoolHitClient},
        {CoolBarSide::Bottom, QPoint(400, 10), kCoolHitNowhere},
        {CoolBarSide::Top, QPoint(7, 9), kCoolHitClose},
        {CoolBarSide::Left, QPoint(190, 7), kCoolHitClose},
        {CoolBarSide::Left, QPoint(183, 7), kCoolHitClient},
        {CoolBarSide::Right, QPoint(196, 13), kCoolHitClose},
        {CoolBarSide::Right, QPoint(7, 7), kCoolHitClient},
        // A floating bar never answers the close code, wherever the point lies.
        {CoolBarSide::Floating, QPoint(1, 3), kCoolHitClient},
        {CoolBarSide::Floating, QPoint(7, 9), kCoolHitClient},
        {CoolBarSide::Floating, QPoint(-1, 9), kCoolHitNowhere},
    };
    for (const Case& c : cases) {
        const QRect bar = IsVerticalSide(c.side) ? vert : horz;
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.side) << " at " << c.point.x() << "," << c.point.y());
        EXPECT_EQ(CoolBarHitTest(CCoolBar::CalcClientArea(bar, c.side), bar, c.point), c.want);
    }
}

TEST(CoolBarGeometry, CloseButtonLookFollowsCursorAndButton)
{
    struct Step {
        int hit;
        bool leftDown;
        bool floating;
        bool pushed, raised, changed;
    };
    // One sequence: hover, press, move off with the button held, release, hover again; a floating
    // bar keeps whatever look it had.
    const Step steps[] = {
        {kCoolHitClient, false, false, false, false, false},
        {kCoolHitClose, false, false, false, true, true},   // over it: raised
        {kCoolHitClose, false, false, false, true, false},  // no change, no repaint
        {kCoolHitClose, true, false, true, false, true},    // pressed on it: pushed
        {kCoolHitClient, true, false, false, false, true},  // moved off while held: flat
        {kCoolHitClient, false, false, false, false, false},
        {kCoolHitClose, true, false, true, false, true},    // held and back on it: pushed
        {kCoolHitNowhere, false, false, false, false, true},
        {kCoolHitClose, false, true, false, false, false},  // floating: never changes
    };
    CBarCloseButton b;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(UpdateCloseButtonLook(b, s.hit, s.leftDown, s.floating), s.changed);
        EXPECT_EQ(b.pushed, s.pushed);
        EXPECT_EQ(b.raised, s.raised);
    }
    b.origin = QPoint(1, 3);
    EXPECT_EQ(b.Rect(), QRect(1, 3, 13, 13));
}

}  // namespace
}  // namespace velmora
