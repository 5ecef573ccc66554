// The page maximum, the ranges of the toolbar edits and the slicing of the
// toolbar image strips.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "bitmap_resources.h"
#include "model_options_image.h"
#include "toolbar_edits.h"

using namespace velmora;
using velmora_test::MakeOptions;

// Two groups of checks on code that needs no window. In the first, a rule builder turns the model
// options, or null for none, into a NumberRule with its limit, message and fallback text;
// PassesRule then judges a typed text by that rule and by the number LeadingNumber reads from it.
// In the second, MakeBmp paints a bitmap in memory, and SliceImageStrip either cuts it into button
// images or refuses it.
TEST(ToolbarRules, MaxTriggerPagesByRamIndexAndFamily)
{
    struct Case { int index, family, want; };
    // Family 3 halves the maximum at index 5, from 64 to 32, but makes no difference at index 8,
    // where both families end at 8.
    const Case cases[] = {{0, 0, 8192}, {1, 0, 1024}, {5, 0, 64}, {5, 3, 32}, {4, 3, 128}, {8, 0, 8}, {8, 3, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(MaxTriggerPages(c.index, c.family), c.want) << c.index << "/" << c.family;
}

TEST(ToolbarRules, PageCountRuleTakesTheSmallerOptionLimitAndNamesTheRange)
{
    // Without options the limit is the plain table value, MaxTriggerPages(5, 3) = 32.
    const NumberRule plain = PageCountRule(5, 3, nullptr);
    EXPECT_EQ(plain.high, 32);
    // The whole text is compared, so its punctuation and the two trailing spaces count.
    EXPECT_EQ(plain.message, "Please enter a number between! 1 ~ 32  ");
    EXPECT_EQ(plain.restoreText, "1");
    EXPECT_EQ(PageCountRule(5, 0, nullptr).high, 64);
    // The second list holds pairs of option number and value: option 0 is 20 here.
    const CModelOptions limited = MakeOptions({}, {{0, 20}});
    // Index 0 alone would allow 8192 pages, so the option's 20 is the smaller limit and wins.
    EXPECT_EQ(PageCountRule(0, 0, &limited).high, 20);
    EXPECT_EQ(PageCountRule(8, 0, &limited).high, 8);  // the option only lowers the maximum
}

TEST(ToolbarRules, RangesOfTheValueEdits)
{
    // Entry 10 of the first list switches the position range; entry 4 of the second is the upper
    // limit for both font size and item height.
    const CModelOptions full = MakeOptions({{10, 1}}, {{4, 40}});
    const CModelOptions shortList = MakeOptions({{10, 0}});
    struct Case {
        const char* name;
        NumberRule rule;
        const char* text;
        bool passes;
    };
    // Most limits are tried from both sides, such as 65535 and 65536. The position's upper end
    // moves with the options: 100 passes with option 10 set, but 99 is the last value when it is
    // clear.
    const Case cases[] = {
        {"font 190 without file", FontSizeRule(nullptr), "190", false},
        {"font 180 without file", FontSizeRule(nullptr), "180", true},
        {"font 0", FontSizeRule(nullptr), "0", false},
        {"font 41 with limit 40", FontSizeRule(&full), "41", false},
        {"height 40 with limit 40", ItemHeightRule(&full), "40", true},
        {"count 65535", TriggerCountRule(), "65535", true},
        {"count 65536", TriggerCountRule(), "65536", false},
        {"position 100, option set", TriggerPosRule(&full), "100", true},
        {"position empty, option set", TriggerPosRule(&full), "", false},
        {"position 0, option clear", TriggerPosRule(&shortList), "0", false},
        {"position 100, option clear", TriggerPosRule(&shortList), "100", false},
        {"position 99, option clear", TriggerPosRule(&shortList), "99", true},
        {"position empty, no file", TriggerPosRule(nullptr), "", true},
        {"position 101, no file", TriggerPosRule(nullptr), "101", false},
    };
    // The text goes in beside its number because the number alone cannot tell an empty edit from a
    // typed 0.
    for (const Case& c : cases)
        EXPECT_EQ(PassesRule(c.rule, c.text, LeadingNumber(c.text)), c.passes) << c.name;
    EXPECT_EQ(FontSizeRule(nullptr).message, "Please enter a number between 1 and 180!");
    EXPECT_EQ(FontSizeRule(&full).message, "Please enter a number between 1 and 40!");
    EXPECT_EQ(ItemHeightRule(nullptr).restoreText, "18");
    EXPECT_EQ(TriggerPosRule(&shortList).message, "Please enter a number between 1% and 99%!");
    // The fallback carries its percent sign, which does no harm when read back: LeadingNumber
    // stops there and yields 50.
    EXPECT_EQ(TriggerPosRule(nullptr).restoreText, "50%");
}

TEST(ToolbarRules, LeadingNumberStopsAtTheFirstOtherCharacterAndSaturates)
{
    EXPECT_EQ(LeadingNumber("30%"), 30);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("x5"), 0);
    // Twenty digits do not fit an int. Stopping at INT_MAX keeps such input above an upper limit
    // like 65535, where a wrapped value might fall inside the range.
    EXPECT_EQ(LeadingNumber("99999999999999999999"), INT_MAX);
}

namespace {

// A 24-bit bottom-up BMP whose pixel (x, y from the top) is colour(x, y).
template <class F>
QByteArray MakeBmp(int width, int height, F colour)
{
    // This format has no alpha channel and takes 24 bits per pixel.
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, colour(x, y));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // EXPECT is needed here, since gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(img.save(&buf, "BMP"));
    return bytes;
}

}  // namespace

TEST(ImageStrip, SlicesByButtonWidthAndClearsTheFirstStoredPixelsColour)
{
    // 40 pixels: two whole 16-pixel images, 8 columns unused. The bottom-left pixel is the key.
    const QRgb key = qRgb(1, 2, 3), other = qRgb(200, 10, 10);
    // The key colour is at (0, 15), the bottom-left corner, and down the whole of column 5. A
    // bottom-up file stores its last row first, so (0, 15) is the first stored pixel.
    const QByteArray bmp = MakeBmp(40, 16, [&](int x, int y) { return (y == 15 && x == 0) || x == 5 ? key : other; });
    ImageStrip strip;
    ASSERT_TRUE(SliceImageStrip(bmp, 16, strip));
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(strip.transparent & 0xFFFFFF, key & 0xFFFFFF);
    ASSERT_EQ(strip.images.size(), 2u);
    EXPECT_EQ(strip.images[0].size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(strip.images[0].pixel(5, 3)), 0) << "a key-coloured pixel is clear";
    EXPECT_EQ(qAlpha(strip.images[0].pixel(6, 3)), 255);
    // This is column 16 of the strip. qRgb gives full alpha, so the check also shows that the
    // pixel stayed opaque.
    EXPECT_EQ(strip.images[1].pixel(0, 0), other);
}

TEST(ImageStrip, RefusesWhatIsNoUsableStrip)
{
    ImageStrip strip;
    EXPECT_FALSE(SliceImageStrip(QByteArray(), 16, strip));
    // The bytes start with the BM signature but have no valid header behind it.
    EXPECT_FALSE(SliceImageStrip(QByteArray("BMnot a bitmap at all, just some bytes to fill the header ........"), 16, strip));
    // Eight columns do not make even one 16-pixel image.
    EXPECT_FALSE(SliceImageStrip(MakeBmp(8, 16, [](int, int) { return qRgb(0, 0, 0); }), 16, strip));
    // A 32-bit file is not one of the toolbar strips.
    QImage img(32, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    // Byte 28 of a BMP is the low byte of its bits per pixel. The check runs only if the image
    // writer really stored something other than 24 bits.
    if (bytes.size() > 28 && bytes[28] != 24) {
        EXPECT_FALSE(SliceImageStrip(bytes, 16, strip));
    }
}
