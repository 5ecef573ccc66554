#include "readout_box.h"

namespace velmora {

void DrawReadoutBox(plat::CPainter& dc, const plat::PRect& r, const std::string& text, ReadoutEdge edge,
                    plat::COLORREF back, plat::COLORREF textColor)
{
    dc.FillRect(r, back);
    if (edge != ReadoutEdge::None) {
        const plat::COLORREF light = edge == ReadoutEdge::Raised ? 0xFFFFFF : 0x000000;
        const plat::COLORREF dark = edge == ReadoutEdge::Raised ? 0x000000 : 0xFFFFFF;
        dc.FillRect({r.left, r.top, r.right, r.top + 1}, light);
        dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, light);
        dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, dark);
        dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, dark);
    }
    dc.SetFont("swiss", 90);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(back);
    dc.SetTextColor(textColor);
    dc.TextOut(r.left + 3, r.top + 1, text);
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

}  // namespace velmora
