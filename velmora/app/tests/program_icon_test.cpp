// The program's icon as a person sees it at each size: a dark tile with a
// green trace, transparent outside the rounded corners.
#include <gtest/gtest.h>

#include <QColor>

#include "program_icon.h"

using namespace velmora;

TEST(ProgramIcon, DarkTileWithAGreenTraceAtEverySize)
{
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage image = ProgramIconImage(size);
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // rounded corner
        int tile = 0, trace = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                if (c.alpha() == 255 && c.blue() > c.red() && c.blue() > c.green())
                    ++tile;
                if (c.green() > 150 && c.red() < 140 && c.blue() < 160)
                    ++trace;
            }
        }
        EXPECT_GT(tile, size * size / 3);
        EXPECT_GT(trace, size);  // the trace crosses the tile
        // The low level on the left, the high level on the right.
        const QColor low = QColor::fromRgba(image.pixel(size * 2 / 10, size * 7 / 10));
        const QColor high = QColor::fromRgba(image.pixel(size * 85 / 100, size * 3 / 10));
        EXPECT_GT(low.green(), 150);
        EXPECT_GT(high.green(), 150);
    }
}
