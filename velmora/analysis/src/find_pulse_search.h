// The search state behind "Pulse Width-Find ": the stretches between two
// transitions of a channel whose width (in samples, or in time cut to three
// decimals of its unit) meets a condition, stepped through forward and
// backward, counted over a range, and the width texts kept valid and in step
// with the position display mode. No window here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// The find modes in list order.
enum PulseFindMode { kPulseInRange = 0, kPulseMinValue, kPulseAbove, kPulseEqual, kPulseBelow };

struct PulseControls {
    int32_t rowId = -1;
    int mode = kPulseInRange;
    std::string minText = "1";
    std::string maxText = "65535";
    int startEntry = 0;
    int endEntry = 0;
    int movedBar = 1;  // bar of the When Found entry
};

class CPulseWidthSearch {
public:
    // Display modes ("AreaDataMode"/"IndexMode").
    static constexpr int kTimeDisplay = 1;
    static constexpr int kSampleDisplay = 2;
    static constexpr int kFrequencyDisplay = 3;
    static constexpr int kMaxSamples = 65535;

    explicit CPulseWidthSearch(CVelmoraDoc* doc);

    PulseControls& Controls() { return m_c; }
    const PulseControls& Controls() const { return m_c; }
    void SetDisplayMode(int mode) { m_displayMode = mode; }
    int GetDisplayMode() const { return m_displayMode; }

    std::function<void(int position, int bar)> moveBar;
    const std::string& GetAddressText() const { return m_address; }

    // Next (true) and Previous; false when nothing was found or the command was refused.
    bool Search(bool forward);
    // The count, or -1 when the command was refused.
    int Statistics();

    // The width texts read and corrected; false (texts corrected) refuses the command.
    bool ValidateLimits();
    // The times of 1 and 65535 samples ("1us", "65.535ms"), and the range message.
    void ComputeLimits();
    const std::string& LowerLimit() const { return m_lower; }
    const std::string& UpperLimit() const { return m_upper; }
    std::string RangeMessage() const;

    // Width of w samples in the compared unit (samples, or nanoseconds cut to three decimals of
    // the natural unit).
    double ConvertWidth(int64_t w) const;
    // A width text in the compared unit.
    double TextValue(const std::string& text) const;
    static bool IsTimeText(const std::string& text);
    // Nanoseconds of a time text (valid or not).
    static double TimeTextToNs(const std::string& text);
    std::string SamplesToTimeText(double samples) const;
    int TimeTextToSamples(const std::string& text) const;
    bool IsMatch(double x) const;

    // The search starts again at the bar to move (mode or signal change).
    void RestartAtMovedBar();
    void SetPending() { m_pending = true; }
    bool IsPending() const { return m_pending; }
    // After a new capture the next search is pending; true when the flag was taken.
    bool TakeRestart();
    // The texts in step with the display mode and the sample period; in "Min Value" a move of
    // Ds or Dp restarts the search.
    void SyncWithDocument();
    int GetCurrentPosition() const { return m_position; }
    int GetCursor() const { return m_cursor; }

private:
    struct Stretch {
        int64_t s = 0;
        int64_t e = 0;
    };
    CViewItem* SelectedRow() const;
    int Channel() const;
    bool SetRange();
    bool SearchForward(int c);
    bool SearchBackward(int c);
    int64_t Pos(int c, int i) const;
    Stretch ForwardStretch(int c, int i, bool always) const;
    double SamplePeriod() const;
    void Track(double w, bool first);

    CVelmoraDoc* m_doc;
    PulseControls m_c;
    int m_displayMode = kSampleDisplay;
    int m_position = 0;
    int m_cursor = 0;
    bool m_pending = true;
    bool m_forward = true;
    int m_begin = 0;
    int m_end = 0;
    int m_ds = 0;
    int m_dp = 0;
    bool m_foundBackward = false;
    bool m_minKnown = false;
    double m_minWidth = 0;
    int m_lastMode = kSampleDisplay;
    int m_seenDs = 0;
    int m_seenDp = 0;
    double m_seenPeriod = 0;
    std::string m_lower;
    std::string m_upper;
    std::string m_address;
    // The last width converted to a time and its result (regular signals repeat widths).
    mutable int64_t m_lastSamples = -1;
    mutable double m_lastWidth = 0;
    mutable double m_lastPeriod = 0;
};

}  // namespace velmora
