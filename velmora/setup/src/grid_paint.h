// Pieces both hand-drawn condition tables paint: a centred condition
// picture, the port and bit labels and the system colours they use.
#pragma once
#include "platform/painter.h"

#include <string>

namespace velmora::grid_paint {

constexpr plat::COLORREF kFace = plat::Rgb(240, 240, 240);
constexpr plat::COLORREF kShadow = plat::Rgb(160, 160, 160);
constexpr plat::COLORREF kPictureGround = plat::Rgb(192, 192, 192);

// The picture of condition c (141 + c; -1 and other values: don't care) centred in r, dy lower.
void DrawCentred(plat::CPainter& dc, const plat::PRect& r, int condition, int dy);
// Text in a "swiss" font of that size, black on the face colour.
void Label(plat::CPainter& dc, int x, int y, int tenths, const std::string& text);
// A horizontal and a vertical line in the shadow colour.
void HLine(plat::CPainter& dc, int x0, int x1, int y);
void VLine(plat::CPainter& dc, int x, int y0, int y1);
// "Port" followed by A..D.
std::string PortLabel(int row);

}  // namespace velmora::grid_paint
