// The 13 x 13 condition pictures (resources 141..146 and the not-available
// picture) that the button panes, the pin table and the filter grid draw.
#pragma once
#include "platform/painter.h"

namespace velmora {

// Picture resources: 141 + condition code, and the not-available picture.
enum ConditionPicture { kPictureDontCare = 141, kPictureHigh, kPictureLow, kPictureRising, kPictureFalling,
                        kPictureEither, kPictureNotAvailable = 397 };
constexpr int kPictureSize = 13;

// Draws one of the 13 x 13 condition pictures with its top-left corner at (x, y).
void DrawConditionPicture(plat::CPainter& dc, int x, int y, int picture, plat::COLORREF face);

}  // namespace velmora
