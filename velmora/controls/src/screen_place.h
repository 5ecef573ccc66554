// Placing a window that opens at a point (a dialog at the click that opened it): wholly inside
// the available area of the screen under the point, its frame included.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmora {

// The frame rectangle of a window of `size` (its decorations `frame` included) whose top-left
// corner is wanted at `topLeft`: moved in where it would leave `available`, and made smaller
// where it does not fit.
QRect FitWindowInside(QPoint topLeft, QSize size, QSize frame, const QRect& available);

// Sizes `window` to `size` and puts its frame's top-left corner at `topLeft`, kept inside the
// available area of the screen under that point (else of the main screen).
void PlaceWindowAt(QWidget& window, QPoint topLeft, QSize size);

}  // namespace velmora
