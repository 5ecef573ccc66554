// Analog traces of the waveform view: bus values as a curve over a band of
// four rows, and the stacked oscilloscope's rows with grid, caption and trace.
#pragma once
#include "platform/painter.h"
#include "wave_paint_params.h"
#include "wave_sources.h"

namespace velmora {

class CVelmoraDoc;
class CViewItem;

class CAnalogPainter {
public:
    static constexpr plat::COLORREF kSingleFill = plat::Rgb(57, 128, 244);
    static constexpr int kBandRows = 4;
    static constexpr int kMargin = 5;

    CAnalogPainter(const CVelmoraDoc& doc, const WaveSources& sources, const WavePaintParams& params);

    // Curve of a plain bus with at least 4 channels over the band; clears the analog flags otherwise.
    bool DrawBusAnalogBand(plat::CPainter& dc, const plat::PRect& band, CViewItem& busRow, double L, double P);
    // The curve itself: y = bottom - (bottom - top) x value / (2^n - 1).
    bool DrawBusAnalogCurve(plat::CPainter& dc, const plat::PRect& band, const CViewItem& busRow, double L, double P);
    // Where the trace of a stacked scope meets the analyzer's axis, and the Ds and Dp lines it stops at.
    struct DsoMapping {
        double L = 0;               // sample position at the left edge
        double P = 0;               // pixels per sample
        double triggerPos = 0;      // position of the trigger bar
        double delaySamples = 0;    // the scope's stacking delay in analyzer samples
        int dsLineX = 0, dpLineX = 0;
    };
    // The oscilloscope rows from top: background, 8 dotted divisions, caption, trace.
    void DrawDsoChannels(plat::CPainter& dc, int top, const DsoMapping& m);
    // One oscilloscope channel's trace in its row.
    void DrawDsoTrace(plat::CPainter& dc, const plat::PRect& row, int channel, double step, const DsoMapping& m);
    // Level (0..80) of a scope value, -1 below the last label.
    int LevelOf(int channel, int value) const;
    // Nearest point at or before (after) p whose value lies within the grid labels; false for p < 1.
    bool FindPrevDsoLevel(int channel, long long p, int& level) const;
    bool FindNextDsoLevel(int channel, long long p, int& level) const;
    // The walk both searches share, step -1 or +1.
    bool FindDsoLevel(int channel, long long p, int step, int& level) const;
    // A stacking delay in picoseconds as analyzer samples at the sampling frequency (0 when unreadable).
    static double StackingDelaySamples(int delayPs, double sampleRate);

private:
    const CVelmoraDoc& m_doc;
    WaveSources m_sources;
    const WavePaintParams& m_p;
};

}  // namespace velmora
