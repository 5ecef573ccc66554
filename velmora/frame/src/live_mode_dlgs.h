// The two live views of the first unit's 32 channels: "Frequency Mode" (each
// channel's frequency as text) and "Logic Mode" (low, high or pulsing per
// channel). Both make one short probe capture per tick; without a unit they
// show pseudo-random values.
#pragma once
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QTimer>

#include <array>
#include <ctime>
#include <functional>
#include <string>

class QPushButton;

namespace velmora {

class CVelmoraDoc;

// Interval between two ticks, in milliseconds (restarted after each tick); tests may change it.
struct LiveModeTimings {
    static inline int tickMs = 10;
    // The clock that seeds the demonstration values (seconds).
    static inline std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

inline constexpr int kLiveChannels = 32;

// The text of a frequency in Hz: "12.5Hz", "2KHz", "12.345MHz"; "?" for 0, a negative value
// or 1 GHz and above. The fraction is cut to three decimals.
std::string FormatFrequencyText(double hz);

// The frequency a period estimate gives: 1 / (period x (1 / sampling frequency)); 0 for none.
double FrequencyOfPeriod(int periodSamples, double samplingFrequency);

// True when the document's unit is open (the unit-access state is not -1).
bool HasLiveUnit(const CVelmoraDoc& doc);

class CFrequencyModeDlg : public QDialog {
public:
    // The value buttons' control ids in channel order (A0..D7).
    static const std::array<int, kLiveChannels> kButtonIds;

    explicit CFrequencyModeDlg(QWidget* parent = nullptr);
    void SetDocument(CVelmoraDoc* doc) { m_doc = doc; }

    // One timer tick: probe (or draw demonstration values), show and re-arm.
    void OnTimer();
    // Writes the 32 frequencies into their buttons (each value is divided by its unit).
    void ShowFrequencies();

    QPushButton* ValueButton(int channel) const { return m_buttons[static_cast<size_t>(channel)]; }
    QPushButton* CloseButton() const { return m_close; }
    double Frequency(int channel) const { return m_freq[static_cast<size_t>(channel)]; }
    bool IsTicking() const { return m_timer.isActive(); }
    int TickCount() const { return m_ticks; }

private:
    void OnClose();

    CVelmoraDoc* m_doc = nullptr;
    std::array<QPushButton*, kLiveChannels> m_buttons{};
    std::array<double, kLiveChannels> m_freq{};
    QPushButton* m_close = nullptr;
    QTimer m_timer;
    int m_ticks = 0;
};

class CLogicModeDlg : public QDialog {
public:
    enum State { kLow = 0, kHigh = 1, kPulse = 2 };
    // Bitmaps of the three states.
    static constexpr unsigned kHighBitmap = 474;
    static constexpr unsigned kLowBitmap = 475;
    static constexpr unsigned kPulseBitmap = 476;
    static constexpr int kCellSize = 16;

    // Cell of channel 0..31 (bit 0 of a port at the right); legend cells 0 low, 1 high, 2 pulse.
    static QRect ChannelCell(int channel);
    static QRect LegendCell(int legend);
    // The bitmap of a state (a white pixel lets the background show).
    static const QImage& StateImage(int state);

    explicit CLogicModeDlg(QWidget* parent = nullptr);
    void SetDocument(CVelmoraDoc* doc) { m_doc = doc; }

    void OnTimer();
    int GetState(int channel) const { return m_state[static_cast<size_t>(channel)]; }
    bool IsFirstPaint() const { return m_firstPaint; }
    bool IsTicking() const { return m_timer.isActive(); }
    QPushButton* CloseButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClose();
    void InvalidateCells();

    CVelmoraDoc* m_doc = nullptr;
    std::array<int, kLiveChannels> m_state{};
    bool m_firstPaint = true;
    QPushButton* m_close = nullptr;
    QTimer m_timer;
};

} // namespace velmora
