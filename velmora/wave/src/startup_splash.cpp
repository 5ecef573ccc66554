/*
 * Shows a borderless picture window during start-up and takes it down on a timeout or a press.
 * ShowSplashScreen creates the one instance and installs an application-wide filter that hands
 * events to PreTranslateAppMessage; that method and timerEvent both end in HideSplashScreen. The
 * shared g_instance tells whether a splash is up and is cleared before the object is deleted. The
 * enable switch and the timings must be set before ShowSplashScreen.
 */
#include "startup_splash.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>

#include "bitmap_resources.h"
#include "device_identity.h"
#include "doc_host.h"

namespace velmora {

namespace {

bool g_enabled = false;
CStartupSplash* g_instance = nullptr;
std::atomic<int> g_showMs{CStartupSplash::kShowMs};
std::atomic<int> g_pauseMs{CStartupSplash::kPauseMs};

// Offers every event of the program to the splash before anyone else sees it.
class SplashEventFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return CStartupSplash::PreTranslateAppMessage(watched, event);
    }
};

SplashEventFilter* g_filter = nullptr;

}  // namespace

void CStartupSplash::EnableSplashScreen(bool enable) { g_enabled = enable; }

bool CStartupSplash::IsSplashEnabled() { return g_enabled; }

CStartupSplash* CStartupSplash::Instance() { return g_instance; }

void CStartupSplash::SetTimings(int showMs, int pauseMs)
{
    g_showMs = showMs;
    g_pauseMs = pauseMs;
}

CStartupSplash::CStartupSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("StartupSplash");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CStartupSplash::~CStartupSplash()
{
    // The deletion after HideSplashScreen is deferred, so g_instance may by then be null or point
    // to a newer splash, which must not be cleared.
    if (g_instance == this)
        g_instance = nullptr;
}

void CStartupSplash::ShowSplashScreen(QWidget* parent)
{
    if (!g_enabled || g_instance)
        return;
    g_instance = new CStartupSplash(parent);
    if (g_instance->CreateSplash()) {
        // repaint() paints at once; an update() would wait for the event loop, which the sleep
        // below keeps from running.
        g_instance->repaint();
        if (!g_filter) {
            g_filter = new SplashEventFilter;
            qApp->installEventFilter(g_filter);
        }
    } else {
        // The destructor sets g_instance back to null, so a later call can try again.
        delete g_instance;
    }
    // The timer already runs during this pause: with the defaults, 200 of the 750 ms pass here.
    // The clamp keeps a negative pause from turning into a huge unsigned sleep.
    QThread::msleep(static_cast<unsigned long>(std::max(0, g_pauseMs.load())));
}

bool CStartupSplash::CreateSplash()
{
    const QByteArray bmp = LoadBitmapResource(kBitmapId);
    if (bmp.isEmpty() || !m_picture.loadFromData(bmp, "BMP"))
        return false;
    const CDeviceIdentity& identity = CurrentIdentity();
    m_text = QString::fromStdString(identity.GetDisplayModelName() + " " + identity.GetEditionText());
    setFixedSize(m_picture.size());
    // Centred on the screen, as it has no owner to centre on.
    const QScreen* target = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (target) {
        const QRect area = target->geometry();
        move(area.center() - QPoint(m_picture.width() / 2, m_picture.height() / 2));
    }
    show();
    m_timerId = startTimer(std::max(0, g_showMs.load()));
    return true;
}

void CStartupSplash::HideSplashScreen()
{
    CStartupSplash* splash = g_instance;
    if (!splash)
        return;
    // Cleared before hide(), so that events raised while closing find no splash and pass through,
    // and a nested call returns at once.
    g_instance = nullptr;
    if (g_filter) {
        // It may be the filter that is running now: it goes once it has returned.
        qApp->removeEventFilter(g_filter);
        g_filter->deleteLater();
        g_filter = nullptr;
    }
    if (splash->m_timerId)
        splash->killTimer(splash->m_timerId);
    splash->m_timerId = 0;
    splash->hide();
    // The object goes once the event that closed it is done with.
    splash->deleteLater();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != splash && w->isVisible())
            w->update();
}

bool CStartupSplash::PreTranslateAppMessage(QObject* receiver, QEvent* event)
{
    if (!g_instance)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window shown later (the main window) stays under the splash.
        if (receiver != g_instance && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
            QTimer::singleShot(0, g_instance, [] {
                // Checked again because the splash may have been closed since: its object, the
                // timer's context, can outlive g_instance until the deferred deletion.
                if (g_instance)
                    g_instance->raise();
            });
        return false;
    case QEvent::ShortcutOverride:
        // The key is claimed here so that no shortcut runs; its press then closes the splash.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        break;
    default:
        return false;
    }
    HideSplashScreen();
    return true;
}

void CStartupSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    p.setPen(Qt::white);
    p.setBackgroundMode(Qt::TransparentMode);
    // drawText takes the baseline, so the ascent is added to make kTextPosition the top of the
    // text.
    p.drawText(kTextPosition.x(), kTextPosition.y() + p.fontMetrics().ascent(), m_text);
}

void CStartupSplash::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        HideSplashScreen();
    else
        QWidget::timerEvent(event);
}

}  // namespace velmora
