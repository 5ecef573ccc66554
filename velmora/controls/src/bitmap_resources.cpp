/*
 * Reads pictures from the program's embedded Qt resources by number and turns 24-bit BMP strips
 * into button images and icons. The loaders return raw bytes, empty when a resource cannot be
 * opened; slicing rejects such empty data, so callers can pass a loader's result straight on.
 */
#include "bitmap_resources.h"

#include <QFile>
#include <QPixmap>
#include <cstdint>

namespace velmora {

namespace {

// Each byte goes through uint8_t because a plain char may be signed and would spread its sign bit
// over the higher bytes. The caller must make sure that four bytes exist at the offset.
uint32_t Le32(const QByteArray& b, int at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t Le16(const QByteArray& b, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

QByteArray ReadResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

QByteArray LoadBitmapResource(unsigned id) { return ReadResource(QString(":/bitmaps/%1.bmp").arg(id)); }

QByteArray LoadBitmapResource2x(unsigned id) { return ReadResource(QString(":/bitmaps/2x/%1.bmp").arg(id)); }

QByteArray LoadIconResource(unsigned id) { return ReadResource(QString(":/icons/%1.bmp").arg(id)); }

QByteArray LoadIconResource2x(unsigned id) { return ReadResource(QString(":/icons/2x/%1.bmp").arg(id)); }

bool SliceImageStrip(const QByteArray& bmp, int buttonWidth, ImageStrip& out)
{
    // Cleared before the checks, so a failed call leaves no images from an earlier one.
    out = {};
    // File header (14 bytes) and the information header's width, height and bit count.
    if (buttonWidth <= 0 || bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const uint32_t pixelsAt = Le32(bmp, 10);
    const int32_t width = static_cast<int32_t>(Le32(bmp, 18));
    // The signed width also turns away negative values here. The offset test leaves room for the
    // three bytes of the first pixel, and the size check above keeps the subtraction from
    // wrapping.
    if (Le16(bmp, 28) != 24 || width < buttonWidth || pixelsAt > static_cast<uint32_t>(bmp.size()) - 3)
        return false;
    const QImage whole = QImage::fromData(bmp, "BMP");
    if (whole.isNull())
        return false;
    // The first stored pixel, blue, green, red (bottom left in a bottom-up file).
    const auto* p = reinterpret_cast<const uint8_t*>(bmp.constData()) + pixelsAt;
    out.transparent = qRgb(p[2], p[1], p[0]);
    const QImage argb = whole.convertToFormat(QImage::Format_ARGB32);
    // Whole buttons only: a strip 100 wide cut at 16 gives 6 images and ignores the last 4
    // columns.
    const int count = width / buttonWidth;
    for (int i = 0; i < count; ++i) {
        QImage img = argb.copy(i * buttonWidth, 0, buttonWidth, argb.height());
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Alpha is masked out, so only the colour decides. Every matching pixel is cleared,
            // including those inside the picture.
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (out.transparent & 0xFFFFFF))
                    line[x] = 0;
        }
        out.images.push_back(std::move(img));
    }
    return true;
}

QIcon LoadBitmapIcon(unsigned id)
{
    ImageStrip strip;
    if (!SliceImageStrip(LoadBitmapResource(id), 16, strip) || strip.images.empty())
        return QIcon();
    QIcon icon(QPixmap::fromImage(strip.images.front()));
    ImageStrip large;
    if (SliceImageStrip(LoadBitmapResource2x(id), 32, large) && !large.images.empty()) {
        QPixmap pixmap = QPixmap::fromImage(large.images.front());
        // The ratio makes the 32-pixel picture count as 16 units wide, the same size as the first
        // one. Without a larger picture the icon still works with the small one.
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace velmora
