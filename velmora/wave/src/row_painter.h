// Painting of channel rows (square or sawtooth lines, span labels) and bus
// rows (six-sided value boxes with field texts), the "Unknown" span at the
// record start, and the display bars of a filtered capture.
#pragma once
#include "platform/painter.h"
#include "wave_paint_params.h"
#include "wave_sources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// The pixel rows of a span's level line and of its row, and on which side of the line the
// span has its room.
struct SpanLine {
    int top = 0;
    int bottom = -1;  // below top: no line
    bool roomBelow = true;
    int rowTop = 0;
    int rowBottom = 0;
};

class CRowPainter {
public:
    static constexpr int kMaxStartOffset = 9999;
    static constexpr plat::COLORREF kMidLineColour = 0x008000;

    CRowPainter(const CVelmoraDoc& doc, const WaveSources& sources, const WavePaintParams& params);

    // A channel row from its transition list, starting at sample L with P pixels per sample.
    bool PaintChannelRow(plat::CPainter& dc, const plat::PRect& rc, const CViewItem& row, double L, double P);
    // A bus row from its decoded values.
    bool PaintBusRow(plat::CPainter& dc, const plat::PRect& rc, const CViewItem& row, double L, double P);
    // The odd spans of a channel's contrast differences marked with a zigzag over the row.
    bool PaintContrastDifferences(plat::CPainter& dc, const plat::PRect& rc, const std::vector<uint32_t>& differences,
                                  double L, double P);
    // The 1-pixel zigzag between the area's middle line and 3 pixels below it.
    static bool DrawDifferenceMark(plat::CPainter& dc, const plat::PRect& area);
    static constexpr plat::COLORREF kDifferenceColour = 0x0096FF;
    // The leading stretch without valid data; may move L to its end and sets x to where rows start.
    void DrawUnknownSpan(const CViewItem* channelRow, plat::CPainter& dc, const plat::PRect& rc, double& L, double P,
                         double R, int64_t wc, int64_t& x);
    // A span length with its unit centred in an area when it fits there by its characters
    // ("null" with nullText); the span's level line never runs through its glyphs.
    bool DrawSpanLabel(plat::CPainter& dc, const plat::PRect& area, int samples, int mode, int wc, bool show, bool nullText,
                       const SpanLine& line = SpanLine{});
    // Six-point value box filled with a colour, outlined with the current pen.
    bool DrawValueBox(plat::CPainter& dc, plat::COLORREF fill, int x0, int x1, int x2, int x3, int top, int middle, int bottom);
    // The field-kind-3 line.
    bool DrawMidLine(plat::CPainter& dc, plat::COLORREF colour, int x0, int x1, int y);
    // A box text placed by the box's position against the wave area.
    bool DrawBoxText(plat::CPainter& dc, const std::string& text, plat::COLORREF colour, int x, int y, int n, int t);

    // Display bars across the ruler band and rows between top and bottom.
    bool DrawDisplayBars(plat::CPainter& dc, int top, int bottom, double centre);
    // One display bar (x from the screen mapping, three pixels wider than its width).
    bool DrawDisplayBar(plat::CPainter& dc, int top, int bottom, double left, int start, int width, int gap, bool last);

private:
    // Budget, range start and start offset common to the painters; false when nothing is painted.
    bool StartRow(const CViewItem* channelRow, plat::CPainter& dc, const plat::PRect& rc, double& L, double P,
                  int64_t wc, int& x0, int& budget);

    const CVelmoraDoc& m_doc;
    WaveSources m_sources;
    const WavePaintParams& m_p;
};

}  // namespace velmora
