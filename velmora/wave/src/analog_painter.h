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
    // The oscilloscope rows from top: background, 8 dotted divisions, caption, trace.
    void DrawDsoChannels(plat::CPainter& dc, int top, double L, double P, double triggerPos, double stackingDelaySamples);
    // One oscilloscope channel's trace in its row.
    void DrawDsoTrace(plat::CPainter& dc, const plat::PRect& row, int channel, double step, double L, double P,
                      double triggerPos, double stackingDelaySamples);
    // Level (0..80) of a scope value, -1 below the last label.
    int LevelOf(int channel, int value) const;

private:
    const CVelmoraDoc& m_doc;
    WaveSources m_sources;
    const WavePaintParams& m_p;
};

}  // namespace velmora
