/*
 * Draws the small parts of a condition table on the caller's painter and builds port captions; the
 * label and line functions set the pen, font and colours they need and do not put the old ones
 * back.
 */
#include "grid_paint.h"

#include "condition_pictures.h"

#include "platform/string_table.h"

namespace velmora::grid_paint {

void DrawCentred(plat::CPainter& dc, const plat::PRect& r, int condition, int dy)
{
    const int picture = condition >= 0 && condition <= 5 ? kPictureDontCare + condition : kPictureDontCare;
    DrawConditionPicture(dc, r.left + (r.Width() - kPictureSize) / 2, r.top + (r.Height() - kPictureSize) / 2 + dy,
                         picture, kPictureGround);
}

void Label(plat::CPainter& dc, int x, int y, int tenths, const std::string& text)
{
    dc.SetFont("swiss", tenths);
    dc.SetTextColor(0);
    dc.SetBkColor(kFace);
    // Opaque mode fills the ground behind the text with kFace, covering what was drawn there
    // before.
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.TextOut(x, y, text);
}

void HLine(plat::CPainter& dc, int x0, int x1, int y)
{
    dc.SetPen(plat::PenStyle::Solid, 1, kShadow);
    dc.MoveTo(x0, y);
    dc.LineTo(x1, y);
}

void VLine(plat::CPainter& dc, int x, int y0, int y1)
{
    dc.SetPen(plat::PenStyle::Solid, 1, kShadow);
    dc.MoveTo(x, y0);
    dc.LineTo(x, y1);
}

std::string PortLabel(int row)
{
    // Row 0 gives A, row 2 gives C.
    return plat::LoadString(61556) + std::string(1, static_cast<char>('A' + row));
}

}  // namespace velmora::grid_paint
