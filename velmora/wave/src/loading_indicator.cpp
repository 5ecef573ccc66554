/*
 * Shows a small frameless box with a caption and a ring of dots around which a highlighted run
 * moves. Each timer tick makes CDotRing draw the next frame into its own image and ask the child
 * control to repaint; the dialog's event filter then copies that image onto the control. The box
 * can run modally or be shown without blocking, and End closes it either way. Enter and Esc are
 * swallowed, with Esc also setting the document's export cancel flag.
 */
#include "loading_indicator.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr unsigned kIdsLoading = 65074;
// Template 480: the box and its one control, in pixels of its 8-point dialog font.
constexpr QSize kDialogSize(126, 86);
constexpr QSize kControlSize(124, 84);
constexpr int kRingCentreY = 36;
constexpr int kRingRadius = 26;

const plat::StringEntry kLoadingStrings[] = {{kIdsLoading, "Loading...", nullptr, nullptr}};

// The string has to be registered before it is loaded, and call_once keeps that to a single
// registration even with several threads or dialogs.
std::string LoadingCaption()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kLoadingStrings); });
    return plat::LoadString(kIdsLoading);
}

}  // namespace

// ---- the dot ring ----

void CDotRing::Init(QWidget* control, const QString& caption)
{
    m_control = control;
    m_caption = caption;
    // The size is read once here, so the control must have its final geometry before Init is
    // called.
    m_width = control ? control->width() : 0;
    m_height = control ? control->height() : 0;
    m_image = QImage(std::max(m_width, 1), std::max(m_height, 1), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_angle = 0;
    m_dotCount = kDotCount;
    const int cx = m_width / 2 + 2;
    const double pi = 4 * std::atan(1.0);
    // The top of the circle: 36 - 26 = 10. For a control 124 pixels wide, cx is 124 / 2 + 2 = 64.
    m_dots[0] = QPoint(cx, 10);
    // The accumulated angle picks the quarter whose formula places the dot; the four formulas put
    // three runs of dots along the top and one along the bottom.
    for (int i = 1; i < kDotCount; ++i) {
        m_angle += pi / 15;
        // The same angle as m_angle, i * pi / 15 or 12 degrees a step, computed afresh so that
        // rounding does not build up. For i = 1 the dot lands at (69, 10) when cx is 64.
        const double theta = 4 * i * std::atan(1.0) / 15;
        double x = 0, y = 0;
        if (m_angle <= pi / 4) {
            x = cx + kRingRadius * std::sin(theta);
            y = kRingCentreY - kRingRadius * std::cos(theta);
        } else if (m_angle <= pi / 2) {
            // phi is measured from the bottom of the circle, on the right side. For i = 4, theta
            // is 48 degrees and phi 42, giving (81, 55) when cx is 64.
            const double phi = pi / 2 - theta;
            x = cx + kRingRadius * std::sin(phi);
            y = kRingCentreY + kRingRadius * std::cos(phi);
        } else if (m_angle <= 3 * pi / 4) {
            // Still measured from the bottom, now on the left: i = 8 gives phi = 6 degrees and
            // (61, 61) when cx is 64.
            const double phi = theta - pi / 2;
            x = cx - kRingRadius * std::sin(phi);
            y = kRingCentreY + kRingRadius * std::cos(phi);
        } else {
            // Measured from the top again, on the left: i = 12 gives phi = 36 degrees and (48, 14)
            // when cx is 64.
            const double phi = pi - theta;
            x = cx - kRingRadius * std::sin(phi);
            y = kRingCentreY - kRingRadius * std::cos(phi);
        }
        m_dots[static_cast<size_t>(i)] = QPoint(static_cast<int>(x), static_cast<int>(y));
    }
}

// The last three terms handle the wrap: counter 14 lights dots 12 and up through the first term,
// and dots 0 and 1 through the others.
bool CDotRing::IsLit(int counter, int i)
{
    // Five dots around the counter; the run wraps past the last dot onto the first ones.
    return (counter - 2 <= i && i <= counter + 2) || (counter >= 13 && i == 0) || (counter >= 14 && i == 1) ||
           (counter >= 15 && i == 2);
}

void CDotRing::DrawFrame()
{
    if (m_image.isNull())
        return;
    {
        // The enclosing block ends this painter before the control is asked to repaint from the
        // image.
        QPainter p(&m_image);
        p.setPen(QPen(Qt::black, 2));
        for (int i = 0; i < m_dotCount; ++i) {
            p.setBrush(IsLit(m_counter, i) ? QColor::fromRgb(kHighlight) : QColor(Qt::white));
            const QPoint c = m_dots[static_cast<size_t>(i)];
            // A QRect built from two corners includes both, so the - 1 makes the dot exactly 2 *
            // kDotRadius wide.
            p.drawEllipse(QRect(QPoint(c.x() - kDotRadius, c.y() - kDotRadius),
                                QPoint(c.x() + kDotRadius - 1, c.y() + kDotRadius - 1)));
        }
        QFont font("Swiss");
        font.setPointSize(12);
        p.setFont(font);
        const QFontMetrics fm(font);
        const int x = m_width / 2 - fm.horizontalAdvance(m_caption) / 2;
        const int y = m_height - (fm.height() + fm.leading());
        m_captionPos = QPoint(x, y);
        p.setPen(Qt::white);
        // drawText expects the baseline, so the ascent is added to the top edge; the caption sits
        // 2 pixels above m_captionPos.
        p.drawText(x, y - 2 + fm.ascent(), m_caption);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the given size, so the - 1 keeps the right
        // and bottom edges inside the image.
        p.drawRect(0, 0, m_width - 1, m_height - 1);
    }
    // Advanced after drawing, so the first frame shows the starting counter.
    m_counter = m_counter + 1 >= kSteps ? 0 : m_counter + 1;
    if (m_control)
        m_control->update();
}

// ---- the dialog ----

CLoadingIndicatorDlg::CLoadingIndicatorDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("LoadingIndicator");
    setWindowTitle(QString::fromStdString(LoadingCaption()));
    setFixedSize(kDialogSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    m_control = new QWidget(this);
    m_control->setObjectName(QString::number(kControlId));
    m_control->setGeometry(QRect(QPoint(0, 0), kControlSize));
    // Lets the dialog paint for this plain QWidget, which has no paint code of its own.
    m_control->installEventFilter(this);
    m_ring.Init(m_control, QString::fromStdString(LoadingCaption()));
    // Draws the first frame now, so the box has content before the first timer tick.
    m_ring.DrawFrame();
    connect(&m_timer, &QTimer::timeout, this, [this] { m_ring.DrawFrame(); });
    m_timer.start(kLoadingTimerMs);
}

void CLoadingIndicatorDlg::MoveTo(const QPoint& topLeft)
{
    move(topLeft);
    // Paints at once, without waiting for the event loop to get round to it.
    repaint();
}

void CLoadingIndicatorDlg::Show(bool show)
{
    if (!show) {
        hide();
        return;
    }
    QDialog::show();
    raise();
}

void CLoadingIndicatorDlg::RunModal()
{
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void CLoadingIndicatorDlg::End()
{
    m_timer.stop();
    // After RunModal, done() is what makes exec() return; a box opened through Show is only
    // hidden.
    if (isModal())
        done(QDialog::Accepted);
    else
        hide();
}

bool CLoadingIndicatorDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::Paint) {
        QPainter p(m_control);
        p.drawImage(0, 0, m_ring.Image());
        // Reports the paint event as handled, so the control's own paint handler does not run.
        return true;
    }
    if (event->type() == QEvent::KeyPress && UseKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CLoadingIndicatorDlg::keyPressEvent(QKeyEvent* event)
{
    if (!UseKey(event))
        QDialog::keyPressEvent(event);
}

// Returns true for a key used up here. QDialog would otherwise reject the dialog on Esc, closing
// it while the work goes on.
bool CLoadingIndicatorDlg::UseKey(QKeyEvent* event)
{
    // Enter and Esc never end the indicator (only its worker does); Esc asks the export to stop.
    const int key = event->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Without a document Esc cancels nothing but is still swallowed.
    if (key == Qt::Key_Escape && m_doc)
        m_doc->m_bExportCancel = true;
    event->accept();
    return true;
}

}  // namespace velmora
