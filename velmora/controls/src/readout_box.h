// One bar read-out of a header band (waveform and listing windows): a box
// with its text, a raised edge under the mouse or a sunken one while pressed,
// and the drop-down mark that tells a click chooses its bars.
#pragma once
#include "platform/painter.h"

#include <string>

namespace velmora {

enum class ReadoutEdge { None, Raised, Sunken };

// Fills r with back, draws the edge, the text at (left + 3, top + 1) and the mark at the right.
void DrawReadoutBox(plat::CPainter& dc, const plat::PRect& r, const std::string& text, ReadoutEdge edge,
                    plat::COLORREF back, plat::COLORREF textColor);

}  // namespace velmora
