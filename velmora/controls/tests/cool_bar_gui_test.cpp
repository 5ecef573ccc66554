// The docking bar in a main window, offscreen: its panel fills the client
// area as the bar is resized and moved to another side, the close button
// hides the bar on a click but not when the press leaves it, the button's
// looks as painted, a floating bar's caption, and notifications handed on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "cool_bar.h"

namespace velmora {
namespace {

// A frame with a central widget and one bar docked at the bottom.
struct BarWindow {
    QMainWindow frame;
    CCoolBar* bar = nullptr;
    QWidget* panel = nullptr;
    int notices = 0;
    int lastCode = 0;

    explicit BarWindow(Qt::DockWidgetArea area = Qt::BottomDockWidgetArea)
    {
        frame.setCentralWidget(new QWidget);
        bar = new CCoolBar(&frame);
        EXPECT_TRUE(bar->Create("STAT. VIEW", &frame, QSize(400, 200), true, 123));
        panel = new QWidget;
        bar->SetPanel(panel);
        frame.addDockWidget(area, bar);
        frame.resize(800, 600);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    QWidget* Title() const { return bar->titleBarWidget(); }
    // The panel's rectangle in the bar's coordinates.
    QRect PanelInBar() const { return QRect(panel->mapTo(bar, QPoint(0, 0)), panel->size()); }
    // The centre of the close button, in the title's coordinates.
    QPoint ButtonCentre() const
    {
        const QPoint inBar = bar->CloseButton().Rect().center();
        return Title()->mapFrom(bar, inBar);
    }
    QImage Grab() const { return bar->grab().toImage(); }
};

TEST(CoolBarWindow, PanelFillsTheClientAreaAsTheBarResizesAndMoves)
{
    BarWindow w;
    ASSERT_EQ(w.bar->Side(), CoolBarSide::Bottom);
    EXPECT_TRUE(w.bar->ShowsGripper());
    EXPECT_EQ(w.bar->GetId(), 123);
    EXPECT_EQ(w.bar->NotifyTarget(), &w.frame);
    EXPECT_EQ(w.PanelInBar(), w.bar->ClientRect());
    // The strip stands at the left, the button at its top.
    EXPECT_EQ(w.bar->ClientRect().left(), kCoolBarEdge + kCoolBarGripper);
    EXPECT_EQ(w.bar->CloseButton().origin, QPoint(1, 3));
    EXPECT_EQ(w.Title()->geometry().left(), 0);
    EXPECT_EQ(w.Title()->width(), kCoolBarEdge + kCoolBarGripper);

    const int before = w.panel->height();
    w.frame.resizeDocks({w.bar}, {before + 90}, Qt::Vertical);
    QApplication::processEvents();
    EXPECT_GT(w.panel->height(), before);
    EXPECT_EQ(w.PanelInBar(), w.bar->ClientRect());
    EXPECT_EQ(w.panel->height(), w.bar->height() - 2 * kCoolBarEdge);
    w.frame.resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(w.PanelInBar(), w.bar->ClientRect());
    EXPECT_EQ(w.panel->width(), w.bar->width() - 2 * kCoolBarEdge - kCoolBarGripper);

    // Docked at the right the strip runs along the top with the button at its right.
    w.frame.addDockWidget(Qt::RightDockWidgetArea, w.bar);
    QApplication::processEvents();
    ASSERT_EQ(w.bar->Side(), CoolBarSide::Right);
    EXPECT_EQ(w.PanelInBar(), w.bar->ClientRect());
    EXPECT_EQ(w.bar->ClientRect().top(), kCoolBarEdge + kCoolBarGripper);
    EXPECT_EQ(w.bar->CloseButton().origin, QPoint(w.bar->width() - 16, 1));
    EXPECT_EQ(w.Title()->height(), kCoolBarEdge + kCoolBarGripper);
    EXPECT_EQ(w.Title()->width(), w.bar->width());
}

TEST(CoolBarWindow, ClickOnTheCloseButtonHidesTheBar)
{
    BarWindow w;
    const QPoint centre = w.ButtonCentre();
    EXPECT_EQ(w.bar->OnNcHitTest(w.Title()->mapToGlobal(centre)), kCoolHitClose);
    QTest::mouseClick(w.Title(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(w.bar->isVisible());
    // Shown again, the button looks flat.
    w.bar->show();
    QApplication::processEvents();
    EXPECT_FALSE(w.bar->CloseButton().pushed);
    EXPECT_FALSE(w.bar->CloseButton().raised);
}

TEST(CoolBarWindow, PressMoveOffAndReleaseKeepsTheBar)
{
    BarWindow w;
    const QPoint centre = w.ButtonCentre();
    const QRect button = w.bar->CloseButton().Rect();
    const QRgb face = w.bar->palette().color(QPalette::Window).rgb();
    const QRgb light = w.bar->palette().color(QPalette::Light).rgb();
    const QRgb shadow = w.bar->palette().color(QPalette::Dark).rgb();
    ASSERT_NE(light, shadow);
    // Flat at first: no frame around the button.
    EXPECT_EQ(w.Grab().pixel(button.topLeft()), face);

    QTest::mouseMove(w.Title(), centre);
    EXPECT_TRUE(w.bar->CloseButton().raised);
    EXPECT_EQ(w.Grab().pixel(button.topLeft()), light) << "raised: light top and left";
    EXPECT_EQ(w.Grab().pixel(button.bottomRight()), shadow);

    QTest::mousePress(w.Title(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(w.bar->CloseButton().pushed);
    EXPECT_EQ(w.Grab().pixel(button.topLeft()), shadow) << "pushed: sunken";
    EXPECT_EQ(w.Grab().pixel(button.bottomRight()), light);

    const QPoint off = w.Title()->mapFrom(w.bar, QPoint(7, 60));
    QTest::mouseMove(w.Title(), off);
    EXPECT_FALSE(w.bar->CloseButton().pushed);
    EXPECT_FALSE(w.bar->CloseButton().raised);
    QTest::mouseRelease(w.Title(), Qt::LeftButton, {}, off);
    EXPECT_TRUE(w.bar->isVisible());
    EXPECT_EQ(w.Grab().pixel(button.topLeft()), face) << "flat again";
}

TEST(CoolBarWindow, FloatingBarHasACaptionAndNoCloseCode)
{
    BarWindow w;
    w.bar->setFloating(true);
    QApplication::processEvents();
    ASSERT_EQ(w.bar->Side(), CoolBarSide::Floating);
    EXPECT_FALSE(w.bar->ShowsGripper());
    // Where a docked bar has its button, a floating one has client area.
    for (const QPoint p : {QPoint(1, 3), QPoint(7, 9), QPoint(7, 30)})
        EXPECT_EQ(w.bar->OnNcHitTest(w.bar->mapToGlobal(p)), kCoolHitClient) << p.x() << "," << p.y();
    EXPECT_FALSE(w.bar->OnUpdateCmdUI(w.bar->mapToGlobal(QPoint(7, 9)), true));
    EXPECT_EQ(w.PanelInBar(), w.bar->ClientRect());
    // The caption runs across the top with the title; its close box hides the bar.
    EXPECT_EQ(w.Title()->width(), w.bar->width() - 2 * w.Title()->x());
    EXPECT_GT(w.Title()->height(), kCoolBarButtonSize);
    QTest::mouseClick(w.Title(), Qt::LeftButton, {}, QPoint(w.Title()->width() - 10, w.Title()->height() / 2));
    EXPECT_FALSE(w.bar->isVisible());
}

TEST(CoolBarWindow, NotificationsReachTheFrame)
{
    struct Recorder : QObject {
        int code = 0;
        intptr_t lParam = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == CBarNotifyEvent::EventType()) {
                code = static_cast<CBarNotifyEvent*>(e)->code;
                lParam = static_cast<CBarNotifyEvent*>(e)->lParam;
            }
            return false;
        }
    } recorder;
    BarWindow w;
    w.frame.installEventFilter(&recorder);
    CBarNotifyEvent n(-2, 7, 42);
    QCoreApplication::sendEvent(w.bar, &n);
    EXPECT_EQ(recorder.code, -2);
    EXPECT_EQ(recorder.lParam, 42);
    EXPECT_EQ(n.result, 0);
}

}  // namespace
}  // namespace velmora
