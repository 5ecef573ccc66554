// The start-up splash: not shown when the command line turned it off, shown
// once and centred, gone after its time, a key or a click closing it without
// reaching the window under it, and the text over the lower left of the picture.
#include "startup_splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>

using namespace velmora;

namespace {

// A window that counts the keys and clicks it gets.
class CountingWindow : public QWidget {
public:
    int keys = 0, clicks = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

struct SplashFixture : ::testing::Test {
    void SetUp() override
    {
        // Long enough that only the test's own events close it.
        CStartupSplash::SetTimings(60000, 0);
        CStartupSplash::EnableSplashScreen(true);
    }
    void TearDown() override
    {
        CStartupSplash::HideSplashScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CStartupSplash::EnableSplashScreen(false);
        CStartupSplash::SetTimings(CStartupSplash::kShowMs, CStartupSplash::kPauseMs);
    }
};

}  // namespace

TEST_F(SplashFixture, NotShownWhenTheCommandLineTurnedItOff)
{
    CStartupSplash::EnableSplashScreen(false);
    CStartupSplash::ShowSplashScreen();
    EXPECT_EQ(CStartupSplash::Instance(), nullptr);
}

TEST_F(SplashFixture, ShownOnceCentredAndGoneAfterItsTime)
{
    CStartupSplash::SetTimings(50, 0);
    CStartupSplash::ShowSplashScreen();
    CStartupSplash* splash = CStartupSplash::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(460, 260));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((splash->geometry().center() - screen.center()).manhattanLength(), 2);
    CStartupSplash::ShowSplashScreen();
    EXPECT_EQ(CStartupSplash::Instance(), splash) << "a second call shows nothing new";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CStartupSplash::Instance() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(CStartupSplash::Instance(), nullptr);
}

TEST_F(SplashFixture, AKeyOrAClickClosesItAndIsNotDelivered)
{
    for (bool key : {true, false}) {
        CountingWindow window;
        window.resize(200, 100);
        window.show();
        CStartupSplash::ShowSplashScreen();
        ASSERT_NE(CStartupSplash::Instance(), nullptr);
        if (key) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(&window, &press);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
        }
        EXPECT_EQ(CStartupSplash::Instance(), nullptr) << key;
        EXPECT_EQ(window.keys + window.clicks, 0) << "used up by the splash";
        // Once it is gone, keys reach the window again.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
        QCoreApplication::sendEvent(&window, &again);
        EXPECT_EQ(window.keys, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SplashFixture, TheTextIsDrawnWhiteFrom22And235)
{
    CStartupSplash::ShowSplashScreen();
    CStartupSplash* splash = CStartupSplash::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->Text().isEmpty());
    const QImage shot = splash->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(460, 260));
    // White only where the text is: none left of x 22 or above y 235, some right and below.
    int whiteInText = 0, whiteBefore = 0;
    for (int y = 222; y < 260; ++y)
        for (int x = 0; x < 460; ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                continue;
            if (x >= 22 && y >= 235)
                ++whiteInText;
            else
                ++whiteBefore;
        }
    EXPECT_GT(whiteInText, 20);
    EXPECT_EQ(whiteBefore, 0);
}
