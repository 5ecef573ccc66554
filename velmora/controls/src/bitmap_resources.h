// The program's own bitmaps by resource number (24-bit strips under
// velmora/resources) and the slicing of a strip into button images.
#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QRgb>
#include <vector>

namespace velmora {

// The bytes of bitmap resource id (a BMP file), empty when the program has none.
QByteArray LoadBitmapResource(unsigned id);
// The same picture drawn at twice the size, for screens scaled by two; empty when it has none.
QByteArray LoadBitmapResource2x(unsigned id);
// The menu icon id at 16 x 16 and at 32 x 32 (either empty when the program has none).
QByteArray LoadIconResource(unsigned id);
QByteArray LoadIconResource2x(unsigned id);

// A strip cut into button images whose pixels of the transparent colour are clear.
struct ImageStrip {
    std::vector<QImage> images;
    QRgb transparent = 0;
};

// Cuts a 24-bit BMP into width / buttonWidth images of buttonWidth x its height (the rest of
// the columns unused); the transparent colour is the first stored pixel. False for a file that
// is no 24-bit BMP or is narrower than one button.
bool SliceImageStrip(const QByteArray& bmp, int buttonWidth, ImageStrip& out);

// The first 16-pixel-wide picture of bitmap id as an icon, with its copy at twice the size when
// the program has one; a null icon when it has no such bitmap.
QIcon LoadBitmapIcon(unsigned id);

}  // namespace velmora
