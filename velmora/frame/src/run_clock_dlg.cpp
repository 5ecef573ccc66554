/*
 * Counts seconds in a stopwatch and paints it as seven-segment digits above a phase label. The
 * dialog's timer calls Tick, which advances the stopwatch and asks for a repaint; paintEvent then
 * maps the segment polygons from logical units to pixels. The phase text is set by callers and
 * does not depend on the stopwatch.
 */
#include "run_clock_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr unsigned kIdsPhaseWait = 61825;
constexpr unsigned kIdsPhaseRead = 61826;
constexpr unsigned kIdsPhaseTransmit = 61827;
constexpr unsigned kIdsPhaseBusDecoding = 61828;

const plat::StringEntry kClockStrings[] = {
    {kIdsPhaseWait, "Wait", nullptr, nullptr},
    {kIdsPhaseRead, "Read", nullptr, nullptr},
    {kIdsPhaseTransmit, "Transmit time", nullptr, nullptr},
    {kIdsPhaseBusDecoding, "Bus Decoding", nullptr, nullptr},
};

// Lit segments of the digits 0..9, one bit per segment.
constexpr std::array<uint8_t, 10> kLit = {
    0b1110111,  // 0: 0 1 2 4 5 6
    0b0100100,  // 1: 2 5
    0b1011101,  // 2: 0 2 3 4 6
    0b1101101,  // 3: 0 2 3 5 6
    0b0101110,  // 4: 1 2 3 5
    0b1101011,  // 5: 0 1 3 5 6
    0b1111011,  // 6: 0 1 3 4 5 6
    0b0100101,  // 7: 0 2 5
    0b1111111,  // 8
    0b1101111,  // 9: 0 1 2 3 5 6
};

using Hexagon = std::array<std::array<int, 2>, 6>;
// Indexed by segment number, like the bits of kLit; x counts from the left edge of the digit, so
// the painter adds the digit's origin.
constexpr std::array<Hexagon, kSegments> kHexagons = {{
    {{{7, 6}, {11, 2}, {31, 2}, {35, 6}, {31, 10}, {11, 10}}},
    {{{6, 7}, {10, 11}, {10, 31}, {6, 35}, {2, 31}, {2, 11}}},
    {{{36, 7}, {40, 11}, {40, 31}, {36, 35}, {32, 31}, {32, 11}}},
    {{{7, 36}, {11, 32}, {31, 32}, {35, 36}, {31, 40}, {11, 40}}},
    {{{6, 37}, {10, 41}, {10, 61}, {6, 65}, {2, 61}, {2, 41}}},
    {{{36, 37}, {40, 41}, {40, 61}, {36, 65}, {32, 61}, {32, 41}}},
    {{{7, 66}, {11, 62}, {31, 62}, {35, 66}, {31, 70}, {11, 70}}},
}};
// Two diamonds, upper and lower, with x from 2 to 10 inside the colon's advance of 12.
constexpr std::array<std::array<std::array<int, 2>, 4>, 2> kColonDots = {{
    {{{2, 21}, {6, 17}, {10, 21}, {6, 25}}},
    {{{2, 51}, {6, 47}, {10, 51}, {6, 55}}},
}};

void RegisterClockStrings()
{
    // The flag lets every phase lookup call this while the table is registered just once, also
    // when threads meet here.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kClockStrings); });
}

double ClockScale(int width, int height)
{
    // The smaller ratio wins so that the whole drawing fits: an area of 138 x 84 gives 0.5 from
    // the width and about 0.82 from the height, so 0.5 is used.
    return std::min(static_cast<double>(width) / kClockLogicalWidth, static_cast<double>(height) / kClockLogicalHeight);
}

}  // namespace

void CStopwatch::Tick()
{
    ++seconds;
    // The order from seconds to hours carries through in one tick: 00:59:59 becomes 01:00:00. A
    // negative field is also set to 0 and carries one.
    if (seconds >= 60 || seconds < 0) {
        ++minutes;
        seconds = 0;
    }
    if (minutes >= 60 || minutes < 0) {
        ++hours;
        minutes = 0;
    }
    // Hour 360 is still kept; 361 becomes 0.
    if (hours > 360 || hours < 0)
        hours = 0;
}

bool IsSegmentLit(int digit, int segment)
{
    if (digit < 0 || digit > 9 || segment < 0 || segment >= kSegments)
        return false;
    // Bit n stands for segment n: digit 1 has the mask 0b0100100, so segments 2 and 5 are lit.
    return (kLit[static_cast<size_t>(digit)] >> segment) & 1;
}

const std::array<std::array<int, 2>, 6>& SegmentPoints(int segment)
{
    // An index out of range is clamped to the nearest segment, so the returned reference is valid
    // for any argument.
    return kHexagons[static_cast<size_t>(std::clamp(segment, 0, kSegments - 1))];
}

QPointF ClockToDevice(double x, double y, int width, int height)
{
    const double s = ClockScale(width, height);
    // The halves are integer divisions, so the logical origin lands on a whole pixel: a width of
    // 91 centres at 45.
    return {width / 2 + (x - kClockOriginX) * s, height / 2 + (y - kClockOriginY) * s};
}

void PaintStopwatch(QPainter& p, int width, int height, const CStopwatch& time)
{
    if (width <= 0 || height <= 0)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The pen position in logical units, shared by the lambdas below; digit and colon each move it
    // on after drawing. Six digits of 42 and two colons of 12 add up to the logical width of 276.
    int originX = 0;
    auto polygon = [&](const auto& points) {
        QPolygonF poly;
        for (const auto& pt : points)
            poly << ClockToDevice(originX + pt[0], pt[1], width, height);
        p.drawPolygon(poly);
    };
    auto digit = [&](int d) {
        for (int n = 0; n < kSegments; ++n)
            if (IsSegmentLit(d, n))
                polygon(kHexagons[static_cast<size_t>(n)]);
        originX += kDigitAdvance;
    };
    auto colon = [&] {
        for (const auto& dot : kColonDots)
            polygon(dot);
        originX += kColonAdvance;
    };
    // Hours are cut to two digits here: 123 hours show as 23.
    const int fields[3] = {time.hours % 100, time.minutes, time.seconds};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            colon();
        digit(fields[i] / 10 % 10);
        digit(fields[i] % 10);
    }
    p.restore();
}

std::string RunClockPhaseText(int code)
{
    RegisterClockStrings();
    switch (code) {
    case 0: return plat::LoadString(kIdsPhaseWait);
    case 1: return plat::LoadString(kIdsPhaseRead);
    case 2: return plat::LoadString(kIdsPhaseTransmit);
    case 3: return plat::LoadString(kIdsPhaseBusDecoding);
    default: return std::string();
    }
}

CRunClockDlg::CRunClockDlg(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("RunClock");
    // 60 x 23 dialog units.
    const QFontMetrics fm(font());
    const int unitX = std::max(1, fm.averageCharWidth());
    // A dialog unit is a quarter of the average character width and an eighth of the font height.
    // A character width of 8 gives 120 pixels; the minimum of 90 x 40 holds for small fonts.
    setFixedSize(std::max(90, 60 * unitX / 4), std::max(40, 23 * fm.height() / 8));
    m_text = new QLabel(QStringLiteral("??"), this);
    m_text->setObjectName("RunClockPhase");
    m_text->setAlignment(Qt::AlignCenter);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    // The interval is read once, here, so a later change of tickMs does not reach this dialog.
    // Ticks start at construction, whether or not the window is shown.
    m_timer.start(RunClockTimings::tickMs);
}

void CRunClockDlg::Reset()
{
    m_time.Reset();
    update();
}

void CRunClockDlg::Tick()
{
    m_time.Tick();
    update();
}

void CRunClockDlg::SetPhaseText(const QString& text)
{
    m_text->setText(text);
}

QString CRunClockDlg::PhaseText() const
{
    return m_text->text();
}

void CRunClockDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the label's top at 0 when the window is lower than the strip.
    m_text->setGeometry(0, std::max(0, height() - kTextStrip), width(), kTextStrip);
}

void CRunClockDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // The strip's height is left out so that the digits stay clear of the label; if nothing
    // remains, PaintStopwatch draws nothing.
    PaintStopwatch(p, width(), height() - kTextStrip, m_time);
}

}  // namespace velmora
