// The rules of the listing table that do not need a window: geometry, the
// rows a column draws, cell texts, the trigger-bar rule, scrolling steps,
// centring and bar names.
#pragma once
#include "scroll_codes.h"
#include "top_pane_logic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Geometry of the data view: header band, margins, rows.
struct ListGeometry {
    int headerHeight = 50;
    int topMargin = 3;
    int bottomMargin = 0;
    int rowHeight = 12;
    int clientWidth = 0;
    int clientHeight = 0;
    // Whole rows that fit under the header: n.
    int VisibleRows() const;
    // y of the top of row r when the first row is first.
    int RowTop(int r, int first) const { return headerHeight + topMargin + (r - first) * rowHeight; }
    // The row under y (no margin, integer division toward zero); -1 outside the client height.
    int SampleAtY(int y, int first) const;
};

// The rows of a column: [begin, last] inclusive; empty when last < begin.
struct ListRowSpan {
    int begin = 0;
    int last = -1;
};
// Rows drawn from first with n visible rows over a record; with the analysis range only [ds, dp);
// in a compression mode only rows below changedDots - 1.
ListRowSpan ListDrawnRows(int first, int n, int64_t recordLength, bool analysisRange, double ds, double dp,
                          int listMode, int changedDots);

// A bus value in a listing format (decimal as a signed 64-bit number, else as FormatValue).
std::string FormatListValue(int format, uint64_t value, int bits);

// What a bus cell shows for one field kind.
struct BusCellFields {
    std::string name;        // the kind's name
    int base = 1;            // the kind's own number base, or the value format
    int bits = 0;            // the kind's value width
    std::string recordText;  // the decoded record's text
};
// The cell text of a bus value v of field kind k (plain value: format and member count apply).
std::string BusCellText(int16_t kind, uint64_t v, const BusCellFields& f, int valueFormat, int memberBits);

// Whether bar T is drawn: not for an untriggered record, a trigger-page run with more than one
// page in effect, or a trigger point that lies past the record (unsigned arithmetic).
bool IsListTriggerBarDrawn(bool triggered, bool runTriggerPageMode, int pageInEffect, uint32_t recordLength,
                           int triggerPercent, int triggerDelay);

// The listing's names of the top and bottom scroll codes.
enum ListScrollCode { kTop = kScrollTop, kBottom = kScrollBottom };
// The first row after a vertical scroll code (thumb: the tracked position); limited to
// 0 .. record length - n.
int ListVScroll(int code, int first, int n, int64_t recordLength, int thumb);
// The first row after a wheel turn (negative delta: towards the user).
int ListWheel(int delta, int first, int n, int64_t recordLength);
// The horizontal offset after a code (line 10 pixels, page the client width), within 0 .. total - width.
int ListHScroll(int code, int offset, int clientWidth, int total, int thumb);
// The first row that centres sample s with c rows: s - c/2, at most record length - c, at least 0.
int ListCentreFirstRow(int64_t s, int c, int64_t recordLength);

// Name of bar number n among user bars: 0..25 "A".."Z", then two letters (n/26 - 1, n mod 26).
std::string BarNameFromIndex(int n);

// ---- position column and header pane

// A listing position relative to the trigger point: p plus the offset of the last run's trigger.
double ListTriggerRelative(const TriggerFrame& f, double p);
// A position as the listing writes it: mode 2 the integer part ("%d"), 1 (and 3 without
// frequency) a time, 3 with frequency allowed the frequency of the span ("0 Hz" for none).
std::string ListFormatPosition(double x, int mode, bool allowFrequency, double samplePeriod);
// Text colour of a bar tag on back colour c: the inverse below 6579301 or above 11184809, else black.
uint32_t BarTagTextColor(uint32_t c);

// Geometry of the position column: header H, margins m and m2, rows R, client height.
struct PosGeometry {
    int headerHeight = 50;
    int topMargin = 3;
    int bottomMargin = 0;
    int rowHeight = 12;
    int tagStrip = 18;
    int clientWidth = 0;
    int clientHeight = 0;
    int VisibleRows() const;
    // y of a bar at sample p, limited to the rows area.
    int BarY(double p, int first) const;
    // The sample under y inside the rows area, -1 outside it.
    int SampleAtY(int y, int first) const;
};

// ---- data view columns (widths in table order; the horizontal offset is added to x)

// Column whose span holds p = x + offset, -1 for none.
int ListColumnFromX(const std::vector<int>& widths, int p);
// Drop index for p (offset already added, x limited to the client by the caller): the column that
// holds it, the column count at or past the end.
int ListDropIndex(const std::vector<int>& widths, int p);
// Border under p: the column whose right edge is within 4 pixels; the next column instead when
// p is at the edge or right of it and that column has no width (it can be pulled open).
// shown[i] false stops the walk. zeroWidthNext tells which of the two cursors applies.
int ListHitColumnBorder(const std::vector<int>& widths, const std::vector<bool>& shown, int p,
                        bool* zeroWidthNext = nullptr);
// The first row after a hand drag of d rows (d > 0 down): the rows follow the hand.
int ListHandDragFirstRow(int first, int d, int64_t recordLength, int visibleRows);
// The horizontal offset after a bus column of oldWidth collapsed to the collapsed width.
int ListCollapseOffset(int offset, int oldWidth, int collapsedWidth);

}  // namespace velmora
