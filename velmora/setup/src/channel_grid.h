// The hand-drawn grid of the Channels Setup page: its geometry, hit test and
// painting (port header, trigger and filter rows, the lines, the count row).
#pragma once
#include "platform/painter.h"

#include <string>

namespace velmora {

class CSignalLines;
class CVelmoraDoc;

namespace channel_grid {

constexpr int kLeft = 20;
constexpr int kTop = 40;
constexpr int kNameWidth = 80;
constexpr int kBand = 18;
constexpr int kLineHeight = 16;
constexpr int kCellWidth = 20;
constexpr int kRight = 740;
constexpr int kFirstLineY = 94;
constexpr int kVisibleLines = 8;
constexpr int kColumns = 32;
constexpr int kHorzPage = 8;

constexpr plat::COLORREF kHeaderColor = 0x96C896;
constexpr plat::COLORREF kBackColor = 0xFFE6E6;
constexpr plat::COLORREF kRuleColor = 0xB0B0B0;
constexpr plat::COLORREF kSelectedColor = 0xDCFAB4;
constexpr plat::COLORREF kMemberColor = 0xC864C8;
constexpr plat::COLORREF kButtonFace = plat::Rgb(240, 240, 240);

// Column i (0 the rightmost) spans x [ColumnLeft(i), ColumnLeft(i) + 20).
constexpr int ColumnLeft(int i) { return 720 - kCellWidth * i; }
// Lines shown at once from the first visible one.
int VisibleCount(int lineCount, int firstVisible);
// Top of the count row.
inline int CountRowTop(int visible) { return kFirstLineY + kLineHeight * visible; }
// Bottom of the area redrawn after list changes.
inline int GridBottom(int visible) { return kFirstLineY + kLineHeight * (visible + 1) + 17; }

struct Hit {
    int line = -1;
    int column = -1;  // 0..31 a channel column, 32 and above the name column
};
Hit HitTest(int x, int y, int firstVisible, int lineCount);

// The labelled rectangles of the port header for the first visible channel, right to left.
struct PortBand {
    int left, right;
    std::string label;
};
std::vector<PortBand> PortBands(int firstChannel);

// Paints the grid of the page's lines (and the document's trigger and filter conditions).
void Paint(plat::CPainter& dc, const CSignalLines& lines, const CVelmoraDoc* doc);

}  // namespace channel_grid
}  // namespace velmora
