// The start-up splash: the program's picture with the model and edition text,
// shown centred while the main window is made, gone after 750 ms or at the
// first key or button press (which it uses up).
#pragma once
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

class QEvent;
class QPaintEvent;
class QTimerEvent;

namespace velmora {

class CStartupSplash : public QWidget {
public:
    static constexpr unsigned kBitmapId = 478;
    static constexpr QPoint kTextPosition{22, 235};
    static constexpr int kShowMs = 750;
    static constexpr int kPauseMs = 200;

    // The start-up's command line switches the splash on or off (off until called).
    static void EnableSplashScreen(bool enable);
    static bool IsSplashEnabled();
    // Shows the splash once (nothing when disabled or one is shown), then pauses the start-up.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    // Every event of the program comes here first while a splash exists: a key or button press
    // hides it and is used up (true).
    static bool PreTranslateAppMessage(QObject* receiver, QEvent* event);
    // Closes the splash and brings the main window's picture up to date.
    static void HideSplashScreen();
    // The splash shown now, null when none.
    static CStartupSplash* Instance();
    // How long the splash stays and the pause after it appears (tests shorten them).
    static void SetTimings(int showMs, int pauseMs);

    ~CStartupSplash() override;
    // The line drawn over the picture: the model's display name, a blank and the edition.
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CStartupSplash(QWidget* parent);
    bool CreateSplash();

    QImage m_picture;
    QString m_text;
    int m_timerId = 0;
};

}  // namespace velmora
