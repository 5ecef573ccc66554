// Time limits as text: seconds by suffix, and samples by truncation.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "busmodule/time_text.h"

using namespace timetext;

TEST(TimeText, SecondsBySuffix)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"10us", 1e-5}, {"10US", 1e-5}, {"10uS", 1e-5}, {"10 us", 1e-5}, {"2ms", 0.002}, {"1.5ks", 1500},
        {"3ps", 3e-12}, {"5s", 5},      {"5S", 5},      {"5", 5e-9},     {"S", 0},       {"US", 0},
        {"", 0},        {"5 us ", 5e-9}, {"-4US", -4e-6}, {"  2.5e1ns", 2.5e-8}, {"7e", 7e-9}, {"12abcUS", 12e-6},
        {"+3MS", 0.003}, {".5S", 0.5}, {"x5us", 0}, {"1e999US", HUGE_VAL},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseTimeText(c.text), c.seconds) << c.text;
}

TEST(TimeText, SamplesTruncateAfterBothProducts)
{
    const struct {
        const char* text;
        double rate;
        int32_t samples;
    } cases[] = {
        {"70US", 100e6, 6999},          {"80US", 100e6, 7999}, {"190US", 100e6, 19000}, {"190US", 1e9, 189999},
        {"1000000US", 100e6, 100000000}, {"0US", 1e9, 0},       {"0US", 0, 0},           {"-3US", 1e6, -3},
        {"50US", std::numeric_limits<double>::quiet_NaN(), 0}, {"5S", 1e300, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeTextToSamples(c.text, c.rate), c.samples) << c.text << " at " << c.rate;
    EXPECT_EQ(MicrosecondsText(190), "190US");
    EXPECT_EQ(TruncateToInt64(-1e300), INT64_MIN);
}

TEST(TimeText, DecimalPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale";
    EXPECT_DOUBLE_EQ(ParseTimeText("1.5ms"), 0.0015);
    std::setlocale(LC_NUMERIC, saved.c_str());
}
