// Frequency and time texts of the serial decoders, and the settings codec.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "busmodule/serial_common.h"
#include "busmodule/settings_codec.h"
#include "busmodule/time_text.h"

// Checks the text and settings helpers with tables of input and expected result. Frequencies are
// turned into text; time texts are parsed in two forms, one that refuses values outside a range
// and one that always gives a number, and then converted to samples. The codec tests write
// defaults into a raw block, compare it byte by byte, and then store bad values to see how each
// reader answers.
TEST(SerialTexts, FrequencyTextWithUnit)
{
    const std::pair<double, const char*> cases[] = {
        {38400, "38.4KHz"}, {500000, "500KHz"}, {999, "999Hz"},   {1000, "1KHz"},       {4e9, "4GHz"},
        {4e12, "4000GHz"},  {0.5, "0.5Hz"},     {0, "0Hz"},       {1234567, "1.235MHz"}, {-38400, "-38.4KHz"},
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ(FormatFrequencyText(hz), text) << hz;
    // A value of 65 digits keeps them all (a fixed buffer cut it to 63).
    const std::string large = FormatFrequencyText(1e73);
    // 1e73 Hz is 1e64 GHz, which has 65 digits before the unit's three letters. GHz is the largest
    // unit, so the number grows instead.
    EXPECT_EQ(large.size(), 65u + 3) << large;
    EXPECT_EQ(large.substr(large.size() - 3), "GHz");
}

TEST(SerialTexts, TimeTextsByUnitSuffix)
{
    // The accepted range is 1e-8 to 10 seconds. A bare number counts as nanoseconds, so 300 is
    // 3e-7 s and passes, while 1ns is below the range and 20s above it. Case does not matter: 5MS
    // is five milliseconds.
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"5ms", true, 5e-3}, {"5MS", true, 5e-3}, {"10us", true, 1e-5}, {"2s", true, 2.0},  {"0.5ks", false, 0},
        {"20s", false, 0},   {"300", true, 3e-7}, {"1ns", false, 0},    {"50ns", true, 5e-8}, {"", false, 0},
        {"abc", false, 0},   {"10ps", false, 0},  {" 7ms", true, 7e-3}, {"2.5e-3s", true, 2.5e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no accepted case can give, so a refused text that wrote to the output would
        // be noticed.
        double s = -1;
        EXPECT_EQ(ParseTimeText(c.text, 50, 1e-8, 10.0, &s), c.ok);
        if (c.ok) {
            EXPECT_NEAR(s, c.seconds, c.seconds * 1e-9);
        } else {
            EXPECT_EQ(s, -1); // untouched
        }
    }
    // Only the field's length is read: "5ms" cut to "5m" is 5 nanoseconds... refused.
    double s = 0;
    EXPECT_FALSE(ParseTimeText("5ms", 2, 1e-8, 10.0, &s));
}

TEST(SerialTexts, TimeTextsNeverRefused)
{
    // The serial decoders read their time texts with the shared parser: the
    // number read times the unit's factor, in double precision.
    const struct {
        // The unit is looked for at the very end of the text. The trailing space in "5 us " hides
        // it, which leaves nanoseconds, while "7abcns" still ends in ns. A text with no number
        // reads as 0.
        const char* text;
        double number, factor;
    } cases[] = {
        {"10us", 10, 1e-6}, {"10US", 10, 1e-6}, {"10uS", 10, 1e-6},  {"10 us", 10, 1e-6}, {"2ms", 2, 1e-3},
        {"1.5ks", 1.5, 1e3}, {"3ps", 3, 1e-12}, {"5s", 5, 1},        {"5S", 5, 1},        {"5", 5, 1e-9},
        {"S", 0, 1},        {"US", 0, 1},       {"", 0, 1},          {"5 us ", 5, 1e-9},  {"-4us", -4, 1e-6},
        {"7abcns", 7, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared exactly, so the parser has to multiply by the factor; dividing by its inverse
        // could differ in the last bit.
        EXPECT_EQ(timetext::ParseTimeText(c.text), c.number * c.factor);
        // the range-held form reads the same value
        double s = -1;
        const bool inRange = c.number * c.factor >= -1.0 && c.number * c.factor <= 1.0;
        EXPECT_EQ(ParseTimeText(c.text, 50, -1.0, 1.0, &s), inRange);
        if (inRange) {
            EXPECT_EQ(s, c.number * c.factor);
        }
    }
}

TEST(SerialTexts, TimeTextsToSamplesTruncate)
{
    // Results are cut, not rounded. In double precision 70 * 1e-6 * 100e6 falls just short of 7000
    // and gives 6999, and 190US gives 19000 at one rate but 189999 at another. Rounding would
    // break these expected values. An infinite time and a zero rate give 0.
    const struct {
        const char* text;
        double rate;
        int32_t samples;
    } cases[] = {
        {"70US", 100e6, 6999},         {"80US", 100e6, 7999},  {"1000000US", 100e6, 100000000},
        {"0US", 100e6, 0},             {"0US", 1e9, 0},        {"190US", 100e6, 19000},
        {"190US", 1e9, 189999},        {"150US", 1e6, 150},    {"5MS", 1e6, 5000},
        {"-3US", 1e6, static_cast<int32_t>(std::trunc(-3 * 1e-6 * 1e6))},             {"5000S", 1e6, 705032704},  // 5e9 keeps its low 32 bits
        {"inf", 1e6, 0},               {"10us", 0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timetext::TimeTextToSamples(c.text, c.rate), c.samples) << c.text << " at " << c.rate;
}

namespace {
constexpr SettingField kFields[] = {NumberField(0, SettingType::U8, 7), RangeField(4, SettingType::I32, -2, -5, 5),
                                    RangeField(8, SettingType::F32, 0.25, 0, 1), TextField(12, 4, "abcdef")};
}

TEST(SettingsCodec, FieldsRoundTripAndTablesAreChecked)
{
    static_assert(SettingsTableFits(kFields, 16));
    static_assert(!SettingsTableFits(kFields, 15)); // the text field passes the end
    // The first field covers bytes 0 to 3 and the second starts at 2. Both lie within the 8 bytes,
    // so only the overlap can make the check fail.
    constexpr SettingField kOverlap[] = {NumberField(0, SettingType::I32, 0), NumberField(2, SettingType::U8, 0)};
    static_assert(!SettingsTableFits(kOverlap, 8));
    constexpr SettingField kBadWidth[] = {{0, SettingType::I32, 2, 0, nullptr, 1, 0}};
    static_assert(!SettingsTableFits(kBadWidth, 8));

    const SettingsCodec codec(kFields, 16);
    uint8_t b[16];
    // The filler shows which bytes Reset writes: 1 to 3 belong to no field and must keep 0xEE. The
    // default "abcdef" is cut to three letters and a terminator to fit its 4 bytes.
    std::fill(std::begin(b), std::end(b), 0xEE);
    codec.Reset(b);
    const uint8_t want[16] = {7, 0xEE, 0xEE, 0xEE, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3E, 'a', 'b', 'c', 0};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 16), std::vector<uint8_t>(want, want + 16));
    EXPECT_EQ(codec.Int(b, 1), -2);
    EXPECT_EQ(codec.Float(b, 2), 0.25f);
    EXPECT_EQ(codec.Text(b, 3), "abc");
    // The setter stores 9 although the range is -5 to 5. The range is applied on reading, where
    // IntOrDefault answers with the default -2.
    codec.SetInt(b, 1, 9);
    EXPECT_FALSE(codec.InRange(b, 1));
    EXPECT_EQ(codec.IntOrDefault(b, 1), -2);
    EXPECT_EQ(codec.Int(b, 1), 9); // reading never changes the block
    // Comparisons with NaN are false, so a range check written as "below the minimum or above the
    // maximum" would let it through.
    codec.SetFloat(b, 2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(codec.InRange(b, 2));
    // A text without a terminator in its field reads as the field less one byte.
    b[12] = 'w', b[13] = 'x', b[14] = 'y', b[15] = 'z';
    EXPECT_EQ(codec.Text(b, 3), "wxy");
}

TEST(SettingsCodec, SixteenBitAndDoubleFields)
{
    // The two short fields end at byte 4 and the double starts at 8, so bytes 4 to 7 belong to no
    // field and keep the filler.
    constexpr SettingField kWide[] = {RangeField(0, SettingType::I16, 4, 0, 4), NumberField(2, SettingType::I16, -3),
                                      RangeField(8, SettingType::F64, 25.0, 0, 1e6)};
    static_assert(SettingsTableFits(kWide, 16));
    static_assert(!SettingsTableFits(kWide, 15));
    constexpr SettingField kOverlap[] = {NumberField(0, SettingType::F64, 0), NumberField(6, SettingType::I16, 0)};
    static_assert(!SettingsTableFits(kOverlap, 16));
    const SettingsCodec codec(kWide, 16);
    uint8_t b[16];
    std::fill(std::begin(b), std::end(b), 0xEE);
    codec.Reset(b);
    // 25.0 is 0x4039000000000000, little-endian.
    const uint8_t want[16] = {4, 0, 0xFD, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0, 0, 0, 0x39, 0x40};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 16), std::vector<uint8_t>(want, want + 16));
    EXPECT_EQ(codec.Int(b, 1), -3);
    EXPECT_EQ(codec.Double(b, 2), 25.0);
    codec.SetInt(b, 0, 7);
    EXPECT_FALSE(codec.InRange(b, 0));
    EXPECT_EQ(codec.IntOrDefault(b, 0), 4);
    // NaN counts as out of range: NumberOrDefault gives the default 25.0, while Int, which has no
    // default to fall back on, gives 0.
    codec.SetDouble(b, 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(codec.InRange(b, 2));
    EXPECT_EQ(codec.NumberOrDefault(b, 2), 25.0);
    EXPECT_EQ(codec.Int(b, 2), 0);
    codec.SetDouble(b, 2, 1e300);
    EXPECT_EQ(codec.Int(b, 2), INT64_MAX); // saturated, never converted out of range
}
