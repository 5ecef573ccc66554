// The run clock: a small window at the main frame's lower right corner that
// shows what a capture is doing ("Wait", "Read", ...) under a seven-segment
// stopwatch of the time since it was last reset.
#pragma once
#include <QDialog>
#include <QTimer>
#include <array>
#include <string>

class QLabel;
class QPainter;

namespace velmora {

// Interval of the stopwatch, in milliseconds; tests shorten it.
struct RunClockTimings {
    static inline int tickMs = 1000;
};

// Hours, minutes and seconds of the stopwatch.
struct CStopwatch {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // One second more: seconds and minutes roll over at 60, hours past 360 start at 0 again.
    void Tick();
    void Reset() { hours = minutes = seconds = 0; }
};

// Segments of a digit: 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower left, 5 lower right,
// 6 bottom.
inline constexpr int kSegments = 7;
// Whether segment n of digit d (0..9) is lit.
bool IsSegmentLit(int digit, int segment);
// The six corners of segment n in the clock's logical units (a digit is 42 wide, 72 high).
const std::array<std::array<int, 2>, 6>& SegmentPoints(int segment);
// Logical drawing of the clock: 276 x 102 units; its point (138, 36) is the drawing's centre.
inline constexpr int kClockLogicalWidth = 276;
inline constexpr int kClockLogicalHeight = 102;
inline constexpr int kClockOriginX = 138;
inline constexpr int kClockOriginY = 36;
inline constexpr int kDigitAdvance = 42;
inline constexpr int kColonAdvance = 12;
// Draws hh:mm:ss in black into a drawing area of the given size (the mapping keeps the aspect).
// hours above 99 show their last two digits.
void PaintStopwatch(QPainter& p, int width, int height, const CStopwatch& time);
// The device point of a logical point for a drawing area (the isotropic mapping).
QPointF ClockToDevice(double x, double y, int width, int height);

// Phase codes of the run clock: 0 "Wait", 1 "Read", 2 "Transmit time", 3 "Bus Decoding".
std::string RunClockPhaseText(int code);

class CRunClockDlg : public QDialog {
public:
    explicit CRunClockDlg(QWidget* parent);

    // Back to 00:00:00.
    void Reset();
    void SetPhaseText(const QString& text);
    QString PhaseText() const;
    const CStopwatch& Time() const { return m_time; }
    // One tick of the stopwatch (its timer calls it).
    void Tick();
    // Height of the text strip under the stopwatch.
    static constexpr int kTextStrip = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override {}  // Esc leaves the clock alone

private:
    CStopwatch m_time;
    QTimer m_timer;
    QLabel* m_text = nullptr;
};

}  // namespace velmora
