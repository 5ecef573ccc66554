// The top pane's arithmetic: its column layout by width, read-out values by
// display mode, positions relative to the trigger point and the shortening
// of the display-range text.
#pragma once
#include <string>

namespace velmora {

// Width of a plain read-out and the smallest column.
constexpr int kTopPaneReadoutWidth = 160;

struct TopPaneColumns {
    int count = 5;
    int x[5] = {};
    int y[5] = {};    // 0 shown, -100 pushed out of sight
    bool scrollBar = false;
};

// 3 when width / 160 is 3, 4 when it is 4, else 5.
int TopPaneColumnCount(int width);
// Column places for a client width and column-set position; monitorWidth 0 when none is known.
TopPaneColumns LayoutTopPane(int clientWidth, int columnSetPos, bool printing, int monitorWidth);

// A number of samples as text in display mode 1 (time), 2 (samples) or 3 (frequency when allowed).
std::string FormatReadout(double samples, int mode, bool allowFrequency, double samplePeriod);

// What the trigger-relative positions are computed from.
struct TriggerFrame {
    double recordLength = 0;   // L
    double triggerPos = 0;     // T, bar 0
    bool pageMode = false;
    int pages = 1;             // N, the run trigger page count
    int percent = 50;          // p
    int delay = 0;             // D, the run trigger delay
};
// Offset added to a single position (boxes 1 and 2, display position and range).
double SinglePositionOffset(const TriggerFrame& f);
// Relative position of bar i at P, for the pair differences.
double PairRelativePosition(const TriggerFrame& f, int bar, double position);

// Leading zeros dropped: "-" stays, only zeros give "0", one zero before a non-digit stays.
std::string StripLeadingZeros(const std::string& text);
// Cuts the range text to what fits a column of the pane, ending it with "...".
std::string CutRangeText(const std::string& text, int aveCharWidth, int windowWidth, int columnCount);

}  // namespace velmora
