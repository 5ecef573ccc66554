// The bar read-outs of a header band (waveform and listing windows): five
// boxes whose bars the user picks by clicking them, drawn with a raised edge
// under the mouse or a sunken one while pressed and a drop-down mark.
#pragma once
#include "platform/painter.h"
#include "select_bar_dialog.h"
#include "top_pane_logic.h"

#include <QPoint>

#include <string>

namespace velmora {

class CVelmoraDoc;

enum class ReadoutEdge { None, Raised, Sunken };

// Fills r with back, draws the edge, the text at (left + 3, top + 1) and, with dropButton, the
// box's drop button at the right.
void DrawReadoutBox(plat::CPainter& dc, const plat::PRect& r, const std::string& text, ReadoutEdge edge,
                    plat::COLORREF back, plat::COLORREF textColor, bool dropButton = true);

// The five boxes: 1 and 2 show one bar each, 3 to 5 a pair; where they lie, which one the
// mouse is over, and the choosers a click opens.
class CReadoutBoxSet {
public:
    static constexpr int kBoxCount = 5;
    static constexpr int kCharWidth = 6;

    // Box k's rectangle in the layout (its width from the text drawn last).
    plat::PRect BoxRect(int box, const TopPaneColumns& columns) const;
    // Box under a client point (strictly inside), -1 for none.
    int BoxAt(int x, int y, const TopPaneColumns& columns) const;
    // Remembers the text drawn in a box for its width.
    void SetText(int box, const std::string& text);
    // The edge box k is drawn with (no raised edge while a run goes on when runBlocksHover).
    ReadoutEdge EdgeOf(int box, bool running) const;

    int GetBar(int box) const { return box == 1 || box == 2 ? m_bar[box - 1] : -1; }
    void GetPair(int box, int& first, int& second) const;
    int HotBox() const { return m_hot; }

    // The mouse over, pressed on and released over the boxes.
    void MouseMove(int x, int y, const TopPaneColumns& columns);
    void MouseDown(int x, int y, const TopPaneColumns& columns);
    void MouseUp() { m_hover = m_pressed = false; }
    // Runs the chooser of box `box` at a screen point and keeps what it gives; true when it changed.
    bool Choose(int box, CVelmoraDoc& doc, QPoint at, const TopPaneChoosers& choosers);
    // Where a chooser opened by a release at a client point goes in a pane of that width.
    static QPoint ChooserPosition(QPoint release, int paneWidth);

private:
    int m_textWidth[kBoxCount] = {80, 80, 80, 80, 80};
    int m_pair[3][2] = {{1, 0}, {2, 0}, {1, 2}};
    int m_bar[2] = {1, 2};
    bool m_hover = false;
    bool m_pressed = true;
    int m_hot = -1;
};

}  // namespace velmora
