/*
 * Lays out, hit-tests and draws the channel assignment grid, with channels running from right to
 * left so that column 0, the first shown channel, stands at the right edge. Paint reads the signal
 * lines and the optional document and changes neither. It works in layers, later steps covering
 * earlier ones, so the order of its steps matters. HitTest and Paint share the geometry constants,
 * but Paint also has pixel numbers written out, which have to be kept in step when a constant
 * changes.
 */
#include "channel_grid.h"

#include "grid_paint.h"
#include "setup_strings.h"
#include "signal_entry.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/string_table.h"

#include <algorithm>

namespace velmora::channel_grid {

namespace {

using plat::PRect;

// A rectangle outlined with the black pen and filled.
void Rectangle(plat::CPainter& dc, const PRect& r, plat::COLORREF fill)
{
    dc.FillRect(r, fill);
    dc.SetPen(plat::PenStyle::Solid, 1, 0);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
}

void Line(plat::CPainter& dc, int x0, int y0, int x1, int y1, plat::COLORREF c)
{
    dc.SetPen(plat::PenStyle::Solid, 1, c);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

void Text(plat::CPainter& dc, int x, int y, const std::string& text, int tenths = 80)
{
    dc.SetFont("swiss", tenths);
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(0);
    dc.TextOut(x, y, text);
}

void Centred(plat::CPainter& dc, const PRect& r, const std::string& text, int tenths = 80)
{
    dc.SetFont("swiss", tenths);
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(0);
    // The font has to be set before this point, because both the height and the text width are
    // measured in the current font.
    const int h = dc.GetTextMetrics().height;
    dc.TextOut(r.left + (r.Width() - dc.GetTextWidth(text)) / 2, r.top + (r.Height() - h) / 2, text);
}

std::string PortName(int letter)
{
    return "Port " + std::string(1, static_cast<char>('A' + letter));
}

}  // namespace

int VisibleCount(int lineCount, int firstVisible)
{
    // With 10 lines and the first visible one at 6, four are shown; a first line past the end
    // gives 0 instead of a negative count.
    return std::max(0, std::min(kVisibleLines, lineCount - firstVisible));
}

Hit HitTest(int x, int y, int firstVisible, int lineCount)
{
    Hit h;
    // A point outside these bounds keeps both fields at -1, and so does one past the last line.
    if (x < kLeft || y < kFirstLineY || x > kRight)
        return h;
    const int line = (y - kFirstLineY) / kLineHeight + firstVisible;
    if (line >= lineCount)
        return h;
    h.line = line;
    // Columns count leftwards from the right edge: x 725 gives 15 / 20 = 0, and x 90 gives 650 /
    // 20 = 32, which is the name column.
    h.column = (kRight - x) / kCellWidth;
    return h;
}

std::vector<PortBand> PortBands(int first)
{
    std::vector<PortBand> bands;
    int start = kRight;  // right edge of column 0
    // Column 0 is left out because a port starting there has no band to its right to close; the
    // leftmost column belongs to the closing band after the loop.
    for (int i = 1; i < kColumns - 1; ++i) {
        const int ch = first + i;
        if (ch % 8 != 0)
            continue;
        // With first channel 0, channel 8 closes Port A as 560..740. The next band starts at 580,
        // so Port B (400..580) also spans column 8 and covers that cell when it is painted after
        // Port A.
        const int end = ColumnLeft(i);
        bands.push_back({end, start, PortName(ch / 8 - 1)});
        start = ColumnLeft(i) + kCellWidth;
    }
    // The closing band reaches the leftmost column and takes its label from the channel there:
    // with first channel 0 that is 31 / 8 = 3, Port D, at 100..260.
    bands.push_back({ColumnLeft(kColumns - 1), start, PortName((first + kColumns - 1) / 8)});
    return bands;
}

void Paint(plat::CPainter& dc, const CSignalLines& lines, const CVelmoraDoc* doc)
{
    RegisterSetupStrings();
    const int first = lines.firstChannel;
    const int n = VisibleCount(lines.GetEntryCount(), lines.firstVisible);
    // 1. port header, right to left, each band over its right neighbour's shared cell
    for (const PortBand& b : PortBands(first)) {
        const PRect r{b.left, kTop, b.right, kTop + kBand};
        Rectangle(dc, r, kHeaderColor);
        Centred(dc, r, b.label);
    }
    {
        const PRect r{kLeft, kTop, kLeft + kNameWidth + 1, kTop + kBand};
        Rectangle(dc, r, kHeaderColor);
        Centred(dc, r, "Port");
    }
    // 2. background and the selected line
    dc.FillRect({kLeft, kTop + kBand, kRight, kTop + kBand + 36 + kLineHeight * n}, kBackColor);
    // The selected line may be scrolled out of view, and then nothing is filled. The fill comes
    // before the rules, names and cells so that they stay visible on top of it.
    const int sel = lines.selected;
    if (sel >= lines.firstVisible && sel < lines.firstVisible + n) {
        const int y0 = kFirstLineY + (sel - lines.firstVisible) * kLineHeight;
        dc.FillRect({kLeft, y0, kRight, y0 + kLineHeight}, kSelectedColor);
    }
    // 3. rules
    for (int r = 1; r <= n; ++r)
        Line(dc, kLeft, kFirstLineY + kLineHeight * r, kRight, kFirstLineY + kLineHeight * r, kRuleColor);
    // Draws black over the last grey rule to close the list.
    if (n > 0)
        Line(dc, kLeft, kFirstLineY + kLineHeight * n, kRight, kFirstLineY + kLineHeight * n, 0);
    // The column edges lie at 100, 120 and so on up to 720, so these rules run on the pixel just
    // left of each column.
    for (int k = 0; k < kColumns; ++k)
        Line(dc, 99 + kCellWidth * k, kFirstLineY, 99 + kCellWidth * k, kFirstLineY + kLineHeight * n, kRuleColor);
    // 4. names
    for (int r = 0; r < n; ++r) {
        const CSignalEntry* e = lines.GetEntry(lines.firstVisible + r);
        const int y0 = kFirstLineY + kLineHeight * r;
        // The inset keeps the white name field clear of the rules and leaves a margin in which the
        // selection colour still shows.
        const PRect cell{kLeft + 2, y0 + 2, kLeft + kNameWidth - 2, y0 + kLineHeight - 2};
        dc.FillRect(cell, 0xFFFFFF);
        Text(dc, cell.left + 5, cell.top, plat::AnsiForDisplay(e->GetName().substr(0, 10)), 100);
    }
    // 5. condition rows
    Rectangle(dc, {100, 58, kRight, 76}, kHeaderColor);
    Rectangle(dc, {100, 76, kRight, 94}, kHeaderColor);
    // 6. trigger row
    auto triggerCell = [](int i) { return PRect{ColumnLeft(i) + 2, 58 + 2, ColumnLeft(i) + kCellWidth - 2, 74 - 1}; };
    // Each column starts with condition 0, which remains where no row falls in the column or no
    // document is given.
    for (int i = 0; i < kColumns; ++i)
        grid_paint::DrawCentred(dc, triggerCell(i), 0, 1);
    // 7. filter row: a row's condition stands in the column of its channel index, as in the trigger row
    auto filterCell = [](int i) { return PRect{ColumnLeft(i), 76, ColumnLeft(i) + kCellWidth, 92}; };
    for (int i = 0; i < kColumns; ++i)
        grid_paint::DrawCentred(dc, filterCell(i), 0, 2);
    if (doc) {
        for (int k = 0; k < doc->GetViewItemCount(); ++k) {
            const CViewItem* row = doc->GetViewItem(k);
            // With first channel 8, data channel 10 lands in column 2. Rows scrolled out on either
            // side are skipped, and if two rows share a column the later one is what remains
            // visible.
            const int column = row->GetDataChannel() - first;
            if (column < 0 || column >= kColumns)
                continue;
            const int t = row->GetTriggerCondition();
            grid_paint::DrawCentred(dc, triggerCell(column), t < 0 ? 0 : t, 1);
        }
        for (int k = 0; k < doc->GetViewItemCount(); ++k) {
            const CViewItem* row = doc->GetViewItem(k);
            // The filter condition is looked up by the row's channel but drawn at its data
            // channel, so the two numbers are range-checked separately.
            const int c = row->GetChannel();
            const int column = row->GetDataChannel() - first;
            if (c < 0 || c >= 32 || column < 0 || column >= kColumns)
                continue;
            const int f = doc->GetParam().GetFilterCondition(c);
            grid_paint::DrawCentred(dc, filterCell(column), f >= 0 && f <= 2 ? f : 0, 2);
        }
    }
    // 9. condition labels
    Rectangle(dc, {kLeft, 58, kLeft + kNameWidth, 76}, kHeaderColor);
    Text(dc, 20, 60, plat::LoadString(kIdsTrCondition));
    Rectangle(dc, {kLeft, 76, kLeft + kNameWidth, 94}, kHeaderColor);
    Text(dc, 20, 78, plat::LoadString(kIdsFiCondition));
    // 10. count row
    const int top = CountRowTop(n);
    // The count row is two lines high and starts right below the visible lines, so it moves up
    // when fewer lines are shown.
    for (int i = 0; i < kColumns; ++i) {
        const PRect r{ColumnLeft(i), top, ColumnLeft(i) + kCellWidth, top + 2 * kLineHeight};
        Rectangle(dc, r, kHeaderColor);
        const int count = i > lines.captureChannels ? 0 : lines.Count(first + i);
        Text(dc, r.left + 5, r.top + 6, std::to_string(count));
    }
    Rectangle(dc, {kLeft, top, kLeft + kNameWidth, top + 2 * kLineHeight}, kHeaderColor);
    Text(dc, 22, top + 4, plat::LoadString(kIdsAssignment).substr(0, 10));
    Text(dc, 22, top + 16, plat::LoadString(kIdsCount));
    // 11. line cells
    for (int r = 0; r < n; ++r) {
        const CSignalEntry* e = lines.GetEntry(lines.firstVisible + r);
        const int y0 = kFirstLineY + kLineHeight * r;
        for (int i = 0; i < kColumns; ++i) {
            const int c = first + i;
            const int left = ColumnLeft(i);
            // Black lines part the ports. Since channels grow leftwards, a channel divisible by 8
            // is the rightmost cell of its port and gets the line on its right edge; the last
            // column gets one on its left, towards the names.
            if (i == kColumns - 1)
                Line(dc, left - 1, y0, left - 1, y0 + kLineHeight, 0);
            else if (c % 8 == 0)
                Line(dc, left + kCellWidth - 1, y0, left + kCellWidth - 1, y0 + kLineHeight, 0);
            const PRect cell{left + 2, y0 + 2, left + kCellWidth - 2, y0 + kLineHeight - 1};
            // Availability is tested first, so an unavailable channel is grey even when the signal
            // holds it. A cell that is neither keeps the line's background, including the
            // selection colour.
            if (!lines.IsAvailable(c))
                dc.FillRect(cell, kButtonFace);
            else if (e->HasChannel(c))
                dc.FillRect(cell, kMemberColor);
            // Cells show the channel's number within its port: channel 13 appears as 5.
            Centred(dc, cell, std::to_string(c % 8));
        }
    }
    // 12. frame
    const int bottom = GridBottom(n);
    // With three lines the count row spans 142 to 174 and the bottom is 175, so the closing line
    // at y 174 runs directly under the count row.
    Line(dc, kLeft, 58, kLeft, bottom, 0);
    Line(dc, 739, 58, 739, bottom, 0);
    Line(dc, kLeft, bottom - 1, kRight, bottom - 1, 0);
}

}  // namespace velmora::channel_grid
