/*
 * Draws a read-out box and keeps the state of a set of five. The text given for a box sets its
 * width, from which BoxRect and the layout's columns make the rectangle that BoxAt tests the mouse
 * against. Mouse moves and presses store the box they hit, and EdgeOf turns that state into the
 * edge to draw. Choose asks a callback for new bars and keeps the old ones when it gives none.
 */
#include "readout_box.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>

#include "platform/painter.h"

namespace velmora {

void DrawReadoutBox(plat::CPainter& dc, const plat::PRect& r, const std::string& text, ReadoutEdge edge,
                    plat::COLORREF back, plat::COLORREF textColor, bool dropButton)
{
    dc.FillRect(r, back);
    if (edge != ReadoutEdge::None) {
        const plat::COLORREF light = edge == ReadoutEdge::Raised ? 0xFFFFFF : 0x000000;
        const plat::COLORREF dark = edge == ReadoutEdge::Raised ? 0x000000 : 0xFFFFFF;
        dc.FillRect({r.left, r.top, r.right, r.top + 1}, light);
        dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, light);
        // Drawn after the light sides, so the top-right and bottom-left corner pixels take the
        // dark colour.
        dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, dark);
        dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, dark);
    }
    dc.SetFont("swiss", 90);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(back);
    dc.SetTextColor(textColor);
    dc.TextOut(r.left + 3, r.top + 1, text);
    if (!dropButton)
        return;
    // With r.right at 100 the grey and white divider lines stand at 88 and 89, and the arrow runs
    // from 92 to 98 with its tip at 95.
    const int x = r.right - 10;
    dc.SetPen(plat::PenStyle::Solid, 1, 0xA0A0A0);
    dc.MoveTo(x - 2, r.top + 1);
    dc.LineTo(x - 2, r.bottom - 1);
    dc.SetPen(plat::PenStyle::Solid, 1, 0xFFFFFF);
    dc.MoveTo(x - 1, r.top + 1);
    dc.LineTo(x - 1, r.bottom - 1);
    dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
    dc.SetBrush(0x000000);
    dc.Polygon({{x + 2, r.top + 6}, {r.right - 2, r.top + 6}, {x + 5, r.bottom - 7}});
}

namespace {

// The width of a read-out's text in the font DrawReadoutBox draws it with (9-point "swiss" on
// the screen), so that its digits end left of the box's arrow.
int ReadoutTextWidth(const std::string& text)
{
    // Built on the first call and then reused. The size is set in pixels, 90 * 96 / 720 = 12, so
    // the screen's resolution does not change it.
    static const QFont font = [] {
        QFont f(QString::fromStdString(plat::CPainter::FaceFamily("swiss")));
        f.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
        f.setPixelSize(static_cast<int>(std::lround(90 * 96 / 720.0)));
        f.setKerning(false);
        return f;
    }();
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)) + 1;
}

// Slot (layout column) and line of box k (1..5).
struct BoxPlace {
    int slot, line;
};
const BoxPlace kBoxPlaces[CReadoutBoxSet::kBoxCount] = {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}};

}  // namespace

// The box number must be 1 to 5, as it indexes the tables unchecked. Lines are 17 pixels apart and
// boxes 16 high, which leaves one free row. The 20 extra pixels hold the text's margin of 3 and
// the drop button: for a width of 80 the text ends at 83 and the divider starts at 88.
plat::PRect CReadoutBoxSet::BoxRect(int box, const TopPaneColumns& columns) const
{
    const BoxPlace& p = kBoxPlaces[box - 1];
    const int x = columns.x[p.slot];
    const int y = columns.y[p.slot] + p.line * 17;
    return {x, y, x + m_textWidth[box - 1] + 20, y + 16};
}

int CReadoutBoxSet::BoxAt(int x, int y, const TopPaneColumns& columns) const
{
    for (int box = 1; box <= kBoxCount; ++box) {
        const plat::PRect r = BoxRect(box, columns);
        if (r.left < x && x < r.right && r.top < y && y < r.bottom)
            return box;
    }
    return -1;
}

void CReadoutBoxSet::SetText(int box, const std::string& text)
{
    // The larger of 6 pixels per byte and the measured width counts, so a text of 10 bytes gets at
    // least 60. Other box numbers are ignored.
    if (box >= 1 && box <= kBoxCount)
        m_textWidth[box - 1] = std::max(static_cast<int>(text.size()) * kCharWidth, ReadoutTextWidth(text));
}

ReadoutEdge CReadoutBoxSet::EdgeOf(int box, bool running) const
{
    if (box != m_hot)
        return ReadoutEdge::None;
    // During a run the hovered box falls through to the pressed test and stays flat, while a
    // pressed one is still drawn sunken.
    if (m_hover && !running)
        return ReadoutEdge::Raised;
    return m_pressed ? ReadoutEdge::Sunken : ReadoutEdge::None;
}

void CReadoutBoxSet::GetPair(int box, int& first, int& second) const
{
    first = second = -1;
    if (box >= 3 && box <= 5) {
        first = m_pair[box - 3][0];
        second = m_pair[box - 3][1];
    }
}

void CReadoutBoxSet::MouseMove(int x, int y, const TopPaneColumns& columns)
{
    // Moving also ends a pressed look, so a drag shows the box under the mouse as hovered.
    m_hot = BoxAt(x, y, columns);
    m_hover = m_hot > 0;
    m_pressed = false;
}

void CReadoutBoxSet::MouseDown(int x, int y, const TopPaneColumns& columns)
{
    m_hot = BoxAt(x, y, columns);
    m_hover = false;
    m_pressed = m_hot > 0;
}

bool CReadoutBoxSet::Choose(int box, CVelmoraDoc& doc, QPoint at, const TopPaneChoosers& choosers)
{
    if (box == 1 || box == 2) {
        int bar = -1;
        // An accepted choice without a bar (-1) counts as no choice, and the box keeps its bar.
        if (!choosers.chooseBar || !choosers.chooseBar(doc, at, bar) || bar < 0)
            return false;
        m_bar[box - 1] = bar;
        return true;
    }
    if (box < 3 || box > 5 || !choosers.chooseBarPair)
        return false;
    int a = -1, b = -1;
    if (!choosers.chooseBarPair(doc, at, a, b))
        return false;
    m_pair[box - 3][0] = a;
    m_pair[box - 3][1] = b;
    return true;
}

QPoint CReadoutBoxSet::ChooserPosition(QPoint release, int paneWidth)
{
    // In a pane 1000 wide a release at 850 moves to 600, since 850 + 200 passes the edge; one at
    // 800 stays.
    int x = release.x();
    if (paneWidth < x + 200)
        x = paneWidth - 400;
    return QPoint(x, release.y());
}

}  // namespace velmora
