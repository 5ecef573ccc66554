// Time limits as text: seconds by suffix, and samples by truncation.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "busmodule/time_text.h"
#include "testsignals/sampling_rates.h"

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

// A German desktop's decimal comma (as QApplication applies it in a host program):
// the decoders' time texts still read and show a ".".
TEST(TimeText, DecimalPointWhateverTheLocale)
{
    struct NumericLocale {
        std::string saved;
        bool german = false;
        NumericLocale()
        {
            const char* old = std::setlocale(LC_NUMERIC, nullptr);
            saved = old ? old : "C";
            german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
        ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } locale;
    ASSERT_TRUE(locale.german) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    ASSERT_EQ(std::string(localeconv()->decimal_point), ",");
    EXPECT_DOUBLE_EQ(ParseTimeText("1.5ms"), 0.0015);
    EXPECT_DOUBLE_EQ(ParseTimeText("2.5e1ns"), 2.5e-8);
    EXPECT_EQ(TimeTextToSamples("1.5US", 100e6), 150);
    EXPECT_EQ(FormatTimeForm(4e-8).Text(), "40ns");
    EXPECT_EQ(FormatTimeForm(1.5e-6).Text(), "1.5us");
    EXPECT_EQ(FormatTimeForm(65535 / 100e6).Text(), "655.35us");
    EXPECT_DOUBLE_EQ(BitTimeSeconds("1.5us"), 1.5e-6);
    EXPECT_DOUBLE_EQ(BitTimeSeconds("2.25ms"), 2.25e-3);
}

// The form the setup pages show a time in, and the unit of a typed bit time.
TEST(TimeText, DisplayFormAndBitTimeUnits)
{
    const struct {
        double seconds;
        const char* text;
    } forms[] = {{1e-7, "100ns"},  {2.6214e-3, "2.621ms"}, {4e-8, "40ns"},       {1e-6, "1us"},
                 {1.5, "1.5s"},    {2.5e-5, "25us"},       {0, "0ns"},          {65535 / 25e6, "2.621ms"},
                 {1e-4, "100us"},  {1.5e-6, "1.5us"},      {65535 / 100e6, "655.35us"}};
    for (const auto& f : forms)
        EXPECT_EQ(FormatTimeForm(f.seconds).Text(), f.text) << f.seconds;
    const struct {
        const char* text;
        const char* unit;
        double seconds;
    } units[] = {{"2us", "us", 2e-6}, {"200", "ns", 2e-7}, {"10US", "US", 1e-5}, {"3ms", "ms", 3e-3},
                 {"1s", "s", 1.0},    {"5S", "S", 5.0},    {"7NS", "NS", 7e-9},  {"1.5u", "ns", 1.5e-9}};
    for (const auto& u : units) {
        EXPECT_EQ(BitTimeUnit(u.text), u.unit) << u.text;
        EXPECT_DOUBLE_EQ(BitTimeSeconds(u.text), u.seconds) << u.text;
    }
}

// Whole samples of a time at a rate as the setup sheets count them: the
// quotient through "%.3f", a hair below a whole count counting it; one more
// where the time is that count as the pages write it; the range check takes
// the bounds as the pages write them.
TEST(TimeText, SamplesOfATimeAtARate)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double seconds, rate;
        int64_t forTime, ofTime;
    } counts[] = {
        {10 * 1e-6, 100000, 1, 1},           // 0.99999... samples
        {2.5e-6, 1e6, 2, 2},                 // cut, not rounded
        {0.9994e-6, 1e6, 0, 0},              // below one sample
        {40e-9, 25e6, 1, 1},
        {327.673e-6, 150e6, 49150, 49151},   // 49151 periods as written
        {819.187e-6, 80e6, 65534, 65535},    // 65535 periods as written
        {0, 1e5, 0, 0},
        {kNaN, 1e5, 0, 0},
        {1e-3, 0, 0, 0},                     // no rate
        {1e300, 1e6, INT64_MAX, INT64_MAX},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.rate << " Hz");
        EXPECT_EQ(timetext::SamplesForTime(c.seconds, c.rate), c.forTime);
        EXPECT_EQ(timetext::SamplesOfTime(c.seconds, c.rate), c.ofTime);
    }
    const struct {
        double seconds, rate;
        bool within;
    } ranges[] = {
        {10e-6, 100000, true},   {6.554e-3, 10e6, true},  {6.555e-3, 10e6, false}, {6.5535e-3, 10e6, true},
        {6.667e-9, 150e6, true}, {6.6e-9, 150e6, false},  {5e-9, 200e6, true},     {4.9e-9, 200e6, false},
        {655.35, 100, true},     {655.36, 100, false},    {0, 100, false},         {1e-3, 0, false},
    };
    for (const auto& c : ranges)
        EXPECT_EQ(timetext::TimeWithinSamples(c.seconds, c.rate, 1, 65535), c.within)
            << c.seconds << " s at " << c.rate << " Hz";
}

// A period of whole samples shows its rate at every rate of the Sampling
// Setup list and every standard bit rate whose bit is such a period (plain
// 1 / (n x (1 / f)) gave 99999 for 1000 samples at 100 MHz); a period that is
// no whole number of samples shows the rate cut at the point; no rate or
// count gives 0.
TEST(RateOfSamples, ShowsTheBusRateAtEverySamplingRate)
{
    static const int64_t kBitRates[] = {300,    1200,   9600,   19200,  31250,  38400,  57600,   100000,
                                        115200, 125000, 250000, 500000, 1000000, 2000000, 10000000};
    for (const double f : testsignals::kSamplingRates)
        for (const int64_t rate : kBitRates) {
            const double n = f / static_cast<double>(rate);
            if (n < 1 || n != std::floor(n))
                continue;
            EXPECT_EQ(timetext::RateOfSamples(n, f), rate) << f << " Hz, " << rate;
        }
    EXPECT_EQ(timetext::RateOfSamples(3, 10e6), 3333333);
    EXPECT_EQ(timetext::RateOfSamples(868.0555, 100e6), 115200);
    EXPECT_EQ(timetext::RateOfSamples(0, 10e6), 0);
    EXPECT_EQ(timetext::RateOfSamples(10, 0), 0);
    EXPECT_EQ(timetext::RateOfSamples(std::nan(""), 10e6), 0);
}
