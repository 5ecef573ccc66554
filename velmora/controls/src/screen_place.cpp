#include "screen_place.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

// What the window manager adds around a window: the window's own frame once shown, else that
// of another window on the screen (a dialog is placed before its first show).
QSize DecorationSize(const QWidget& window)
{
    if (window.isVisible())
        return window.frameGeometry().size() - window.geometry().size();
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint)) {
            const QSize extra = w->frameGeometry().size() - w->geometry().size();
            if (extra.width() > 0 || extra.height() > 0)
                return extra;
        }
    return QSize(0, 0);
}

}  // namespace

QRect FitWindowInside(QPoint topLeft, QSize size, QSize frame, const QRect& available)
{
    const int w = std::min(size.width() + frame.width(), available.width());
    const int h = std::min(size.height() + frame.height(), available.height());
    const int x = std::clamp(topLeft.x(), available.left(), available.left() + available.width() - w);
    const int y = std::clamp(topLeft.y(), available.top(), available.top() + available.height() - h);
    return QRect(x, y, w, h);
}

void PlaceWindowAt(QWidget& window, QPoint topLeft, QSize size)
{
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize frame = DecorationSize(window);
    const QRect r = screen ? FitWindowInside(topLeft, size, frame, screen->availableGeometry())
                           : QRect(topLeft, size + frame);
    // A window cannot be made smaller than its layout allows; the corner is moved for what it keeps.
    const QSize client = (r.size() - frame).expandedTo(window.minimumSize());
    window.resize(client);
    QPoint corner = r.topLeft();
    if (screen) {
        const QRect a = screen->availableGeometry();
        corner.setX(std::max(a.left(), std::min(corner.x(), a.left() + a.width() - client.width() - frame.width())));
        corner.setY(std::max(a.top(), std::min(corner.y(), a.top() + a.height() - client.height() - frame.height())));
    }
    window.move(corner);
}

}  // namespace velmora
