// The painter's pixel rules: lines leave out their end pixel, rectangles
// their right and bottom edges, text hangs from its top-left corner and
// colours keep the COLORREF byte order.
#include "platform/painter.h"

#include <QImage>
#include <gtest/gtest.h>

using plat::CPainter;

namespace {
QImage Blank(int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}
}  // namespace

TEST(Painter, LinesLeaveOutTheirEndPixel)
{
    struct Case {
        int x0, y0, x1, y1, inX, inY, outX, outY;
    } cases[] = {{2, 5, 10, 5, 9, 5, 10, 5}, {10, 5, 2, 5, 3, 5, 2, 5}, {4, 2, 4, 12, 4, 11, 4, 12},
                 {4, 12, 4, 2, 4, 3, 4, 2}, {0, 0, 8, 8, 7, 7, 8, 8}};
    for (const Case& c : cases) {
        QImage img = Blank();
        CPainter dc(img);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x0000FF);
        dc.MoveTo(c.x0, c.y0);
        dc.LineTo(c.x1, c.y1);
        EXPECT_EQ(dc.GetPixel(c.x0, c.y0), 0x0000FFu);
        EXPECT_EQ(dc.GetPixel(c.inX, c.inY), 0x0000FFu);
        EXPECT_EQ(dc.GetPixel(c.outX, c.outY), 0u);
    }
}

TEST(Painter, RectanglesColoursAndDots)
{
    QImage img = Blank();
    CPainter dc(img);
    dc.FillRect(plat::PRect{2, 3, 6, 8}, plat::Rgb(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(2, 3), plat::Rgb(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(5, 7), plat::Rgb(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(6, 7), 0u);
    EXPECT_EQ(dc.GetPixel(5, 8), 0u);
    // COLORREF 0x0000FF is red in the image.
    dc.FillRect(plat::PRect{20, 20, 21, 21}, 0x0000FF);
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
    dc.SetPen(plat::PenStyle::Dot, 0, 0xFFFFFF);
    dc.MoveTo(0, 25);
    dc.LineTo(10, 25);
    int lit = 0;
    for (int x = 0; x < 10; ++x)
        lit += dc.GetPixel(x, 25) == 0xFFFFFFu ? 1 : 0;
    EXPECT_EQ(lit, 5);
    EXPECT_EQ(dc.GetPixel(-1, 0), 0xFFFFFFFFu);
}

TEST(Painter, TextHangsFromItsTopLeftCorner)
{
    QImage img = Blank(80, 40);
    CPainter dc(img);
    dc.SetFont("swiss", 120);
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(0x00FF00);
    dc.TextOut(10, 10, "HH");
    const plat::TextMetrics tm = dc.GetTextMetrics();
    EXPECT_GT(tm.aveCharWidth, 0);
    EXPECT_EQ(dc.GetPixel(10, 10), 0x00FF00u);          // the cell's corner
    EXPECT_EQ(dc.GetPixel(10, 9), 0u);                  // nothing above it
    EXPECT_EQ(dc.GetPixel(10, 10 + tm.height), 0u);     // nothing below the cell
    int white = 0;
    for (int y = 10; y < 10 + tm.height; ++y)
        for (int x = 10; x < 10 + dc.GetTextWidth("HH"); ++x)
            white += dc.GetPixel(x, y) == 0xFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 0);
}
