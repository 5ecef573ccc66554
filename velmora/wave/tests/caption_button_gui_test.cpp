// Caption buttons on a plain window: the layout from the anchoring edges, the
// dead strip at the left edge, press, drag off, drag back and release, the
// looks and their bitmap fall-backs, and deactivation clearing every look.
#include "caption_button.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

struct HostFixture : ::testing::Test {
    QWidget window;
    CCaptionButtonHost host;
    CCaptionButton button;
    std::vector<int> commands;

    void SetUp() override
    {
        window.resize(1000, 30);
        host.OnCreate(&window);
        host.SetCommandSink([this](QWidget* w, int id) {
            EXPECT_EQ(w, &window);
            commands.push_back(id);
        });
        ASSERT_TRUE(button.Create(QString(), &window, QPoint(60, 4), QSize(20, 18), 100));
        host.Add(&button);
        host.OnSize(&window, window.size());
    }
    // A move as the window passes it: hit test first unless a button holds the mouse.
    void Move(QPoint at)
    {
        if (!host.HasCapture())
            host.OnHitTest(&window, at);
        host.OnMouseMove(&window, at);
    }
};

}  // namespace

TEST(CCaptionButton, LayoutFromTheAnchoringEdges)
{
    struct Case {
        int anchor;
        QPoint offset;
        QRect want;
    };
    const Case cases[] = {
        {CCaptionButton::kAnchorRight | CCaptionButton::kAnchorTop, {60, 4}, QRect(920, 4, 20, 18)},
        {CCaptionButton::kAnchorLeft | CCaptionButton::kAnchorTop, {60, 4}, QRect(60, 4, 20, 18)},
        {CCaptionButton::kAnchorRight | CCaptionButton::kAnchorBottom, {5, 2}, QRect(975, 80, 20, 18)},
        {CCaptionButton::kAnchorLeft | CCaptionButton::kAnchorBottom, {0, 0}, QRect(0, 82, 20, 18)},
    };
    QWidget window;
    window.resize(1000, 100);
    for (const Case& c : cases) {
        CCaptionButton b;
        b.SetAnchor(c.anchor);
        ASSERT_TRUE(b.Create(QString(), &window, c.offset, QSize(20, 18), 1));
        EXPECT_EQ(b.Rect(), c.want) << c.anchor;
        EXPECT_FALSE(b.Create(QString(), &window, c.offset, QSize(20, 18), 1)) << "created once";
    }
    CCaptionButton none;
    EXPECT_FALSE(none.Create(QString(), nullptr, {0, 0}, QSize(18, 18), 1));
    EXPECT_FALSE(none.IsCreated());
}

TEST_F(HostFixture, ARightAnchoredButtonSpans920To940AndIsHitThere)
{
    EXPECT_EQ(button.Rect().left(), 920);
    EXPECT_EQ(button.Rect().left() + button.Rect().width(), 940);
    struct Case {
        int x;
        int hit;
    };
    for (const Case& c : {Case{919, 0}, Case{920, 1}, Case{939, 1}, Case{940, 0}}) {
        EXPECT_EQ(host.OnHitTest(&window, QPoint(c.x, 10)), c.hit) << c.x;
        EXPECT_EQ(button.IsHot(), c.hit == 1) << c.x;
    }
}

TEST_F(HostFixture, HoveringTheFirstTenPixelsLightsNoButton)
{
    CCaptionButton left;
    left.SetAnchor(CCaptionButton::kAnchorLeft | CCaptionButton::kAnchorTop);
    ASSERT_TRUE(left.Create(QString(), &window, QPoint(0, 0), QSize(18, 18), 7));
    host.Add(&left);
    Move(QPoint(5, 5));
    EXPECT_FALSE(left.IsHot());
    EXPECT_EQ(host.HotButton(), nullptr);
    Move(QPoint(12, 5));
    EXPECT_TRUE(left.IsHot());
    host.OnButtonDown(&window);
    host.OnButtonUp(&window);
    EXPECT_EQ(commands, std::vector<int>{7});
}

TEST_F(HostFixture, PressDragOffAndReleaseSendsNothingDraggingBackDoes)
{
    // Press, drag off, release: no command.
    Move(QPoint(930, 10));
    ASSERT_TRUE(button.IsHot());
    host.OnButtonDown(&window);
    EXPECT_TRUE(button.IsPressed());
    Move(QPoint(800, 10));
    EXPECT_FALSE(button.IsHot());
    EXPECT_EQ(host.HotButton(), nullptr);
    host.OnButtonUp(&window);
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.HasCapture());
    // Press, drag off, drag back, release: the command.
    Move(QPoint(930, 10));
    host.OnButtonDown(&window);
    Move(QPoint(800, 10));
    Move(QPoint(925, 12));
    EXPECT_TRUE(button.IsHot());
    host.OnButtonUp(&window);
    EXPECT_EQ(commands, std::vector<int>{100});
}

TEST_F(HostFixture, DeactivationClearsEveryLook)
{
    Move(QPoint(930, 10));
    host.OnButtonDown(&window);
    ASSERT_EQ(button.StateFlags(), CCaptionButton::kHot | CCaptionButton::kPressed);
    host.OnActivate(&window, false);
    EXPECT_EQ(button.StateFlags(), 0);
    EXPECT_EQ(host.HotButton(), nullptr);
    EXPECT_EQ(host.PressedButton(), nullptr);
    host.OnButtonUp(&window);
    EXPECT_TRUE(commands.empty());
}

TEST(CCaptionButton, LooksAndBitmapFallBacks)
{
    QWidget window;
    window.resize(200, 30);
    CCaptionButton b;
    ASSERT_TRUE(b.Create(QString(), &window, QPoint(2, 1), QSize(18, 18), 100));
    b.SetBitmap(443, CCaptionButton::kNormalBitmap);
    const QImage normal = b.Render();
    const QPalette pal = window.palette();
    // Raised: light outer edge top and left, dark shadow bottom and right (the 19-pixel picture
    // covers the right edge but for its transparent rows at the top).
    EXPECT_EQ(normal.pixel(0, 5), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(normal.pixel(17, 2), pal.color(QPalette::Shadow).rgb());
    // The bitmap's transparent colour shows the face, its picture shows through elsewhere.
    EXPECT_EQ(normal.pixel(2, 1 + 1), pal.color(QPalette::Button).rgb());
    EXPECT_NE(normal.pixel(2 + 8, 1 + 6), pal.color(QPalette::Button).rgb());
    // Hot without a hot bitmap shows the normal one.
    b.SetHot(true);
    EXPECT_EQ(b.Render(), normal);
    // Pressed: sunken, and without a pressed bitmap the hot (here the normal) one, one pixel on.
    b.OnPress();
    const QImage pressed = b.Render();
    EXPECT_EQ(pressed.pixel(0, 5), pal.color(QPalette::Shadow).rgb());
    EXPECT_EQ(pressed.pixel(17, 2), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(pressed.pixel(3 + 8, 2 + 6), normal.pixel(2 + 8, 1 + 6));
    b.SetBitmap(444, CCaptionButton::kHotBitmap);
    EXPECT_NE(b.Render(), pressed) << "the hot bitmap stands in for the missing pressed one";
}

TEST(CCaptionButtonStrip, MouseOnTheStripClicksTheButton)
{
    CCaptionButtonHost host;
    CCaptionButtonStrip strip(&host);
    strip.resize(44, 20);
    CCaptionButton b;
    ASSERT_TRUE(b.Create(QString(), &strip, QPoint(2, 1), QSize(18, 18), 101));
    host.Add(&b);
    std::vector<int> commands;
    host.SetCommandSink([&commands](QWidget*, int id) { commands.push_back(id); });
    strip.show();
    host.OnSize(&strip, strip.size());
    const QPointF at(30, 10);
    QMouseEvent move(QEvent::MouseMove, at, strip.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &move);
    EXPECT_TRUE(b.IsHot());
    QMouseEvent press(QEvent::MouseButtonPress, at, strip.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, strip.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &release);
    EXPECT_EQ(commands, std::vector<int>{101});
    // The strip shows the button at its place (its outer light edge).
    const QImage shot = strip.grab().toImage();
    EXPECT_EQ(shot.pixel(24, 5), strip.palette().color(QPalette::Light).rgb());
}
