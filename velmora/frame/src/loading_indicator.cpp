/*
 * Draws a small box with a ring of dots and runs a highlight around it by timer. Each timeout
 * advances the step and asks for a repaint, and paintEvent works out from the step alone which
 * dots are lit. The box is either shown beside the work or run as a modal loop; End serves both,
 * stopping the timer and then leaving the loop or hiding the window.
 */
#include "loading_indicator.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <array>
#include <mutex>

#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr unsigned kIdsLoading = 65074;
constexpr int kDots = 15;
constexpr int kSteps = 16;
// The dots' offsets from the top centre of the box: three runs along the top, one along the bottom.
constexpr std::array<QPoint, kDots> kDotOffsets = {{{0, 10}, {5, 10}, {10, 12}, {15, 14}, {17, 55},
                                                    {13, 58}, {8, 60}, {2, 61}, {-3, 61}, {-9, 60},
                                                    {-13, 58}, {-18, 55}, {-16, 14}, {-11, 12}, {-6, 10}}};
constexpr QRgb kHighlight = qRgb(0x5A, 0x00, 0x5A);

const plat::StringEntry kLoadingStrings[] = {{kIdsLoading, "Loading...", nullptr, nullptr}};

// The caption is registered once, on first use and before it is loaded, so no start-up order has
// to be kept.
std::string LoadingCaption()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kLoadingStrings); });
    return plat::LoadString(kIdsLoading);
}

}  // namespace

CLoadingDlg::CLoadingDlg(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("LoadingIndicator");
    setWindowTitle(QString::fromStdString(LoadingCaption()));
    setFixedSize(126, 86);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSteps;
        update();
    });
    m_timer.start(kLoadingTimerMs);
}

void CLoadingDlg::MoveTo(const QPoint& topLeft)
{
    move(topLeft);
    // repaint() draws at once, without waiting for the caller to return to the event loop.
    repaint();
}

void CLoadingDlg::Show(bool show)
{
    if (!show) {
        hide();
        return;
    }
    QDialog::show();
    raise();
}

void CLoadingDlg::RunModal()
{
    // The modality set here is what End tests to decide that it must leave the loop through
    // done().
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void CLoadingDlg::End()
{
    m_timer.stop();
    if (isModal())
        done(QDialog::Accepted);
    else
        hide();
}

void CLoadingDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const int cx = width() / 2 + 2;
    p.setPen(QPen(Qt::black, 2));
    // At step 15, for example, dots 13 and 14 are lit by the range and dots 0, 1 and 2 by the
    // wrap.
    for (int i = 0; i < kDots; ++i) {
        // Five dots around the step are lit; the run wraps past the last dot to the first ones.
        const bool lit = (i >= m_step - 2 && i <= m_step + 2) || (m_step >= 13 && i == 0) ||
                         (m_step >= 14 && i == 1) || (m_step >= 15 && i == 2);
        p.setBrush(lit ? QColor(kHighlight) : QColor(Qt::white));
        const QPoint c = QPoint(cx, 0) + kDotOffsets[static_cast<size_t>(i)];
        p.drawEllipse(c, 5, 5);
    }
    p.setPen(Qt::white);
    const QString caption = QString::fromStdString(LoadingCaption());
    const QFontMetrics fm(p.font());
    // The text is centred by its measured width, and its baseline is raised by the descent so that
    // no letter touches the border.
    p.drawText(width() / 2 - fm.horizontalAdvance(caption) / 2, height() - fm.descent() - 2, caption);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CLoadingDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc are used up: the indicator ends only when its worker says so.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmora
