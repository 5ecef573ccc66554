/*
 * Drives two dialogs that refresh a picture of 32 channels on a single-shot timer. Each tick makes
 * a probe capture through the open unit and reads one estimate per channel, or draws pseudo-random
 * values when no unit is open, then shows the result and arms the timer again. The frequency
 * dialog writes its values as button texts, while the logic dialog stores states and leaves the
 * drawing to paintEvent. A document has to be set before the first tick, because a tick without
 * one ends the cycle.
 */
#include "live_mode_dlgs.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bitmap_resources.h"
#include "hw_fill.h"
#include "io_control.h"
#include "param_class.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kPorts = 4;
constexpr int kPortChannels = 8;
// Demonstration values: an integer in 0..32767, some of them times 1000.
constexpr int kDemoRange = 32768;
// Relative distance below which a frequency counts as the whole number next to it.
constexpr double kSnapRelative = 1e-11;

QString Tr(const char* text) { return QString::fromStdString(plat::TranslateText(text)); }

// Channels count through the ports in blocks of eight: channel 10 is port 10 / 8 = 1 and bit 10 %
// 8 = 2, so "B2".
QString ChannelName(int channel)
{
    return QString("%1%2").arg(QChar('A' + channel / kPortChannels)).arg(channel % kPortChannels);
}

// Column of bit b (0..7) of a port, bit 7 at the left: the same columns in both windows.
int BitColumnX(int bit)
{
    // Neighbouring bits stand 30 pixels apart, except for 45 between bit 3 (192) and bit 4 (147),
    // which sets the two halves of a port apart.
    static const int kX[kPortChannels] = {282, 252, 222, 192, 147, 117, 87, 57};
    return kX[bit];
}

int PortRowY(int port)
{
    static const int kY[kPorts] = {60, 134, 210, 288};
    return kY[port];
}

// Null stands both for a document without a unit and for a unit that is not open, so a tick needs
// one test to choose between probing and demonstration values.
CIoControl* LiveUnit(CVelmoraDoc& doc)
{
    CIoControl* io = doc.GetIoControl();
    return io && IsUnitOpen(*io) ? io : nullptr;
}

// One probe capture of the first unit with the neutral set-up.
void ProbeUnit(CVelmoraDoc& doc, CIoControl& io)
{
    // The order matters: the neutral set-up goes in first, is then applied, and the capture runs
    // last. The ticks ask for their channel estimates only after this has returned.
    ApplyNeutralToUnit(doc.GetParam(), io);
    io.ApplyParameters();
    io.ProbeCapture();
}

// Works on an ARGB32 copy, as the bitmap's own format may have no alpha. The test looks at the low
// 24 bits, so a pixel of any opacity counts as white, and 0 makes it fully transparent. A null
// image has no rows and passes through unchanged.
QImage MakeTransparent(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu)
                image.setPixel(x, y, 0);
    return image;
}

void AddPortGroups(QDialog& dialog, int left, int width)
{
    for (int port = 0; port < kPorts; ++port) {
        auto* group = new QGroupBox(Tr("Port ") + QChar('A' + port), &dialog);
        group->setGeometry(left, PortRowY(port) - 34, width, 64);
        // The frame goes below its siblings in the stacking order, so it cannot cover the labels
        // and buttons that share its area.
        group->lower();
    }
}

// Frequency Mode: value buttons wide enough for "999.999KHz", bit 7 at the left.
constexpr int kValueWidth = 72;
// Bit 7 is column 0 at x = 24. Bit 3 is column 4 and gets 12 extra pixels for the gap in the
// middle: 24 + 4 x 74 + 12 = 332.
int ValueColumnX(int bit)
{
    const int column = kPortChannels - 1 - bit;
    return 24 + column * (kValueWidth + 2) + (column >= 4 ? 12 : 0);
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string FormatFrequencyText(double hz)
{
    const char* unit = nullptr;
    double divisor = 1;
    // Zero, negative values, NaN and anything from 1e9 up match none of the three ranges, so the
    // unit stays null and the text becomes "?".
    if (hz > 0 && hz < 1000) {
        unit = "Hz";
    } else if (hz >= 1000 && hz < 1000000) {
        unit = "KHz";
        divisor = 1000;
    } else if (hz >= 1000000 && hz < 1000000000) {
        unit = "MHz";
        divisor = 1000000;
    }
    if (!unit)
        return "?";
    double v = hz / divisor;
    // A value that misses a whole number only by the rounding of the period arithmetic
    // (1 / (1000 x 1e-8) gives 99999.99999999999) is that number: a 100 kHz clock reads 100KHz.
    const double nearest = std::round(v);
    // The tolerance grows with the whole number, as the rounding error does. Below 0.5 the nearest
    // whole number is 0, the tolerance is 0 too, and the value is left as it is.
    if (std::fabs(v - nearest) < kSnapRelative * nearest) {
        v = nearest;
        // Snapping can reach the next unit: a value just under 1000000 Hz was divided to just
        // under 1000 KHz, snaps to 1000 and has to read 1MHz. From MHz the step would lead to 1
        // GHz, which has no text.
        if (v >= 1000) {
            if (divisor >= 1000000)
                return "?";
            v /= 1000;
            unit = divisor == 1 ? "KHz" : "MHz";
        }
    }
    const int whole = static_cast<int>(v);
    // Three decimals, cut and not rounded (so 999.9999996 stays 999.999); the small allowance
    // keeps a fraction such as 0.3, stored a hair below, at 300 thousandths.
    int thousandths = static_cast<int>(std::floor((v - whole) * 1000 + 1e-6));
    // The allowance can push a fraction to 1000: 1.9999999999 is too far from 2 to snap, yet gives
    // 999.9999999 + 0.000001. Without the upper limit the digits "1000" would be trimmed to "1"
    // and the text would read 1.1.
    thousandths = thousandths < 0 ? 0 : (thousandths > 999 ? 999 : thousandths);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", thousandths);
    std::string fraction(digits);
    // 0.5 gives "500" and ends as "5"; a whole number gives "000", ends empty and gets no decimal
    // point.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = std::to_string(whole);
    if (!fraction.empty())
        text += "." + fraction;
    return text + unit;
}

// A period or rate of zero or less means there is no estimate, and the 0 returned for it is shown
// as "?". A period of 1000 samples at 1e8 Hz gives about 100000 Hz, short of it by a rounding
// error that FormatFrequencyText removes.
double FrequencyOfPeriod(int periodSamples, double samplingFrequency)
{
    if (periodSamples <= 0 || samplingFrequency <= 0)
        return 0;
    return 1.0 / (periodSamples * (1.0 / samplingFrequency));
}

bool HasLiveUnit(const CVelmoraDoc& doc)
{
    CIoControl* io = doc.GetIoControl();
    return io && IsUnitOpen(*io);
}

// ---------------------------------------------------------------- Frequency Mode

const std::array<int, kLiveChannels> CFrequencyModeDlg::kButtonIds = {
    1087, 1088, 1455, 1456, 1457, 1458, 1459, 1460,  // A0..A7
    1089, 1090, 1461, 1462, 1463, 1464, 1465, 1466,  // B0..B7
    1091, 1092, 1467, 1468, 1469, 1470, 1471, 1472,  // C0..C7
    1093, 1094, 1473, 1474, 1475, 1476, 1477, 1478,  // D0..D7
};

CFrequencyModeDlg::CFrequencyModeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrequencyMode");
    setWindowTitle(Tr("Frequency Mode"));
    setFixedSize(640, 370);
    AddPortGroups(*this, 16, 608);
    for (int n = 0; n < kLiveChannels; ++n) {
        const int x = ValueColumnX(n % kPortChannels);
        const int y = PortRowY(n / kPortChannels);
        auto* label = new QLabel(ChannelName(n), this);
        label->setGeometry(x, y - 18, kValueWidth, 16);
        label->setAlignment(Qt::AlignCenter);
        auto* button = new QPushButton(this);
        button->setObjectName(QString("Ctrl%1").arg(kButtonIds[static_cast<size_t>(n)]));
        button->setGeometry(x, y, kValueWidth, 20);
        // The value buttons only display text, so they stay out of the keyboard focus.
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons[static_cast<size_t>(n)] = button;
    }
    m_close = new QPushButton(Tr("Close"), this);
    m_close->setObjectName("Ctrl1");
    m_close->setGeometry(280, 335, 80, 24);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { OnClose(); });
    // One shot per tick: OnTimer arms the timer again after its work, so a slow probe delays the
    // next tick instead of having another one wait behind it.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer.start(LiveModeTimings::tickMs);
}

void CFrequencyModeDlg::OnTimer()
{
    m_timer.stop();
    // This return leaves the timer stopped, and SetDocument does not start it again.
    if (!m_doc)
        return;
    if (CIoControl* io = LiveUnit(*m_doc)) {
        ProbeUnit(*m_doc, *io);
        io->EstimateChannelActivity();
        // The estimate is taken as a period in samples, so it needs the sampling rate to become a
        // frequency. A channel without a positive period gets 0.
        const double rate = m_doc->GetParam().GetSamplingFrequency();
        for (int n = 0; n < kLiveChannels; ++n)
            m_freq[static_cast<size_t>(n)] = FrequencyOfPeriod(io->GetChannelActivity(n), rate);
    } else {
        for (int n = 0; n < kLiveChannels; ++n) {
            double v = std::rand() % kDemoRange;
            const int r = std::rand();
            // About one channel in four is raised by 1000, so the demonstration shows different
            // units; the largest value is 32767 x 1000, or 32.767MHz.
            if ((n + 1) % 4 == r % 4)
                v *= 1000;
            m_freq[static_cast<size_t>(n)] = v;
        }
    }
    ShowFrequencies();
    ++m_ticks;
    m_timer.start(LiveModeTimings::tickMs);
}

void CFrequencyModeDlg::ShowFrequencies()
{
    for (int n = 0; n < kLiveChannels; ++n) {
        QPushButton* button = m_buttons[static_cast<size_t>(n)];
        button->setText(QString());
        button->setText(QString::fromStdString(FormatFrequencyText(m_freq[static_cast<size_t>(n)])));
    }
}

void CFrequencyModeDlg::OnClose()
{
    // Stopped before the dialog ends, so that a hidden dialog does not go on probing the unit.
    m_timer.stop();
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------- Logic Mode

QRect CLogicModeDlg::ChannelCell(int channel)
{
    if (channel < 0 || channel >= kLiveChannels)
        return {};
    return QRect(BitColumnX(channel % kPortChannels), PortRowY(channel / kPortChannels), kCellSize, kCellSize);
}

QRect CLogicModeDlg::LegendCell(int legend)
{
    static const int kX[3] = {40, 115, 192};  // "Low Level", "High Level", "Pulse"
    if (legend < 0 || legend > 2)
        return {};
    return QRect(kX[legend], 323, kCellSize, kCellSize);
}

const QImage& CLogicModeDlg::StateImage(int state)
{
    static const std::array<QImage, 3> images = [] {
        std::array<QImage, 3> out;
        // The order follows the State values (low, high, pulse) and not the bitmap numbers,
        // because StateImage uses the state as the index.
        const unsigned ids[3] = {kLowBitmap, kHighBitmap, kPulseBitmap};
        for (size_t i = 0; i < 3; ++i)
            out[i] = MakeTransparent(QImage::fromData(LoadBitmapResource(ids[i]), "BMP"));
        return out;
    }();
    // A state outside 0..2 shows the low picture, so the index stays inside the array.
    return images[static_cast<size_t>(state >= 0 && state <= 2 ? state : 0)];
}

// Only the labels and the Close button are widgets here. The state pictures are painted at the
// rectangles of ChannelCell and LegendCell, from which the labels are placed too, so a change
// there moves both together.
CLogicModeDlg::CLogicModeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("LogicMode");
    setWindowTitle(Tr("Logic Mode"));
    setFixedSize(340, 390);
    AddPortGroups(*this, 40, 270);
    for (int n = 0; n < kLiveChannels; ++n) {
        const QRect cell = ChannelCell(n);
        auto* label = new QLabel(ChannelName(n), this);
        label->setGeometry(cell.x() - 7, cell.y() - 18, 30, 16);
        label->setAlignment(Qt::AlignCenter);
    }
    const char* legends[3] = {"Low Level", "High Level", "Pulse"};
    for (int i = 0; i < 3; ++i) {
        const QRect cell = LegendCell(i);
        auto* label = new QLabel(Tr(legends[i]), this);
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
        label->setGeometry(cell.right() + 3, cell.y(), 56, kCellSize);
    }
    m_close = new QPushButton(Tr("Close"), this);
    m_close->setObjectName("Ctrl1");
    m_close->setGeometry(130, 355, 80, 24);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { OnClose(); });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer.start(LiveModeTimings::tickMs);
}

void CLogicModeDlg::OnTimer()
{
    m_timer.stop();
    if (!m_doc)
        return;
    if (CIoControl* io = LiveUnit(*m_doc)) {
        ProbeUnit(*m_doc, *io);
        io->EstimateChannelLevels();
        for (int n = 0; n < kLiveChannels; ++n) {
            const int a = io->GetChannelActivity(n);
            // The estimate shares its storage with the period values of Frequency Mode; anything
            // outside the three states is stored as low.
            m_state[static_cast<size_t>(n)] = a >= kLow && a <= kPulse ? a : kLow;
        }
    } else {
        // Reseeded with the same second for every channel: all channels agree within a second.
        for (int n = 0; n < kLiveChannels; ++n) {
            std::srand(static_cast<unsigned>(LiveModeTimings::now()));
            m_state[static_cast<size_t>(n)] = std::rand() % 3;
        }
    }
    // Cleared before the cells are invalidated, so that the paint event this causes already draws
    // the states.
    m_firstPaint = false;
    InvalidateCells();
    m_timer.start(LiveModeTimings::tickMs);
}

void CLogicModeDlg::InvalidateCells()
{
    for (int n = 0; n < kLiveChannels; ++n)
        update(ChannelCell(n));
    for (int i = 0; i < 3; ++i)
        update(LegendCell(i));
}

void CLogicModeDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Until the first tick the states are just zeros and would show every channel as low, so
    // nothing is drawn yet.
    if (m_firstPaint)
        return;
    QPainter p(this);
    p.drawImage(LegendCell(1).topLeft(), StateImage(kHigh));
    p.drawImage(LegendCell(0).topLeft(), StateImage(kLow));
    p.drawImage(LegendCell(2).topLeft(), StateImage(kPulse));
    for (int n = 0; n < kLiveChannels; ++n)
        p.drawImage(ChannelCell(n).topLeft(), StateImage(m_state[static_cast<size_t>(n)]));
}

void CLogicModeDlg::OnClose()
{
    m_timer.stop();
    done(QDialog::Accepted);
}

}  // namespace velmora
