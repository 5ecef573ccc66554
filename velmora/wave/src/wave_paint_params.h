// The small set of values the waveform painters draw from: the horizontal
// mapping, the row metrics, the colours and the display settings, taken
// from the view, the document and the profile once per redraw.
#pragma once
#include "platform/painter.h"

namespace velmora {

// The profile colours of the waveform view (read at every paint, never kept).
struct WaveColours {
    plat::COLORREF frame = 0xC1C1C1;
    plat::COLORREF background = 0x000000;
    plat::COLORREF busText = 0xFFFFFF;
    plat::COLORREF time = 0xFFFFFF;
    plat::COLORREF cursor = 0xFFFFFF;
    plat::COLORREF busUnline = 0x333333;
    plat::COLORREF busError = 0x0000FF;
    plat::COLORREF busErrorText = 0xFFFFFF;
    plat::COLORREF unknownLine = 0x333333;
    plat::COLORREF enableBar = 0x818080;
    plat::COLORREF analog = 0xFFFFFF;
    int analogPen = 0;
};
// The colour set from the profile, with the print variants while printing.
WaveColours LoadWaveColours(bool printing);

struct WavePaintParams {
    int divisionCount = 50;    // N
    int divisionWidth = 16;    // S
    int centreTick = 25;       // c
    double samplesPerDivision = 1;  // s
    double samplePeriod = 0;
    int budget = 0;            // W: pixels painted per row
    int areaWidth = 0;         // A = N x S
    int clientWidth = 0;
    int printWidth = 760;
    int rowHeight = 18;
    int valueFormat = 1;
    int waveformMode = 1;      // 1 square, 2 sawtooth
    bool printing = false;
    bool rangeMode = false;    // analytic range on, or DSO-stacked
    bool analyticRange = false;
    double ds = 0;
    double dp = 0;
    bool hasUnknown = false;
    double unknownSize = 0;
    int fontSize = 12;
    bool useFontSize = false;
    bool indexModeShow = false;
    int indexMode = 2;
    WaveColours colours;

    // Tenths of a point of the row font.
    int RowFontTenths() const { return useFontSize ? fontSize * 10 : static_cast<int>(rowHeight * 4.2); }
};

}  // namespace velmora
