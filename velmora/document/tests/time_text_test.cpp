#include "time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include "param_tables.h"
#include "platform/c_number.h"

namespace {

std::string Time(double t)
{
    std::string s;
    EXPECT_TRUE(CTimeText::TimeToText(t, s));
    return s;
}

std::string Freq(double f)
{
    std::string s;
    EXPECT_TRUE(CTimeText::FrequencyToText(f, s));
    return s;
}

std::string Trim(std::string s)
{
    EXPECT_TRUE(CTimeText::TrimNumberText(s));
    return s;
}

// Independent of the trim: "%.6f" without padding, then trailing zeros and a
// bare point removed, and a negative zero shown as "0".
std::string PlainFixed(double v, int decimals)
{
    char buf[512];
    plat::SnprintfC(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // The point stops this loop, so decimals must be at least 1: "1000.000000" becomes "1000." and
    // then "1000", while a text without a point would lose its own zeros.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

// Independent time formatter: the largest unit whose value is at least 1 in magnitude.
std::string ReferenceTime(double t)
{
    static const struct {
        double scale;
        const char* unit;
    } units[] = {{1e-3, "ks"}, {1.0, "s"}, {1e3, "ms"}, {1e6, "us"}, {1e9, "ns"}, {1e12, "ps"}};
    // Units run from large to small and the first with a magnitude of at least 1 wins: 0.0015 s is
    // too small for ks and s and gives 1.5 in ms.
    for (const auto& u : units) {
        if (std::fabs(t * u.scale) >= 1.0)
            return PlainFixed(t * u.scale, 6) + u.unit;
    }
    // Zero and values under 1 ps reach this point and are shown in ns, so 1e-13 s gives 0.0001ns.
    return PlainFixed(t * 1e9, 6) + "ns";
}

TEST(TimeText, FormatsTimesAsTheExamplesShow)
{
    // The unit is chosen before rounding: 999.9999999 s is just under 1 ks, stays in seconds and
    // rounds to 1000s.
    const struct {
        double t;
        const char* text;
    } cases[] = {
        {0.0015, "1.5ms"},     {0.0, "0ns"},           {2500.0, "2.5ks"},        {-0.000002, "-2us"},
        {1e-13, "0.0001ns"},   {999.9999999, "1000s"}, {1.0, "1s"},              {12.5e-6, "12.5us"},
        {3e-12, "3ps"},        {-1500.0, "-1.5ks"},    {-1e-16, "0ns"},          {0.1, "100ms"},
        {100.0, "100s"},       {5e-10, "500ps"},       {-0.25, "-250ms"},        {1e6, "1000ks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Time(c.t), c.text) << c.t;
}

TEST(TimeText, TimeFormattingMatchesAnIndependentFormatter)
{
    std::mt19937_64 rng(20240531);
    std::uniform_real_distribution<double> exponent(-15.0, 7.0);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const double t = (sign(rng) ? -1.0 : 1.0) * std::pow(10.0, exponent(rng));
        ASSERT_EQ(Time(t), ReferenceTime(t)) << "t = " << t;
    }
}

TEST(TimeText, FormatsFrequencies)
{
    const struct {
        double f;
        const char* text;
    } cases[] = {
        {1500.0, "1.5KHz"}, {100000000.0, "100MHz"}, {0.0, "0Hz"},          {5e12, "5000GHz"},
        {999.0, "999Hz"},   {0.5, "0.5Hz"},          {-2500.0, "-2.5KHz"},  {1234567.0, "1.235MHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Freq(c.f), c.text) << c.f;

    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-2.0, 13.0);
    static const char* units[] = {"Hz", "KHz", "MHz", "GHz"};
    for (int i = 0; i < 5000; ++i) {
        const double f = std::pow(10.0, exponent(rng));
        int unit = 0;
        double v = f;
        // GHz is the last unit, so 5e12 stays 5000GHz; 1234567 is divided twice to 1.234567 and
        // shown with three decimals as 1.235MHz.
        while (unit < 3 && std::fabs(v / 1000.0) >= 1.0) {
            v /= 1000.0;
            ++unit;
        }
        ASSERT_EQ(Freq(f), PlainFixed(v, 3) + units[unit]) << f;
    }
}

TEST(TimeText, TrimsNumberTexts)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"001.500000", "1.5"},  {"000.000000", "0"},  {"-01.500000", "-1.5"}, {"100.000000", "100"},
        {".500", "0.5"},        {"-00.250", "-0.25"}, {"-000.000", "0"},      {"1.5ms", "1.5ms"},
        {"", "0"},              {"0.1", "0.1"},       {"100", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

TEST(TimeText, ChecksNumberCharacters)
{
    // IsNumberText lets "abc" through but not a second point, while IsNumberChars looks at the
    // characters themselves: digits, point and minus pass, an exponent letter or a blank fails.
    EXPECT_FALSE(CTimeText::IsNumberText("1.2.3"));
    EXPECT_TRUE(CTimeText::IsNumberText("abc"));
    EXPECT_TRUE(CTimeText::IsNumberText("1.5"));
    EXPECT_TRUE(CTimeText::IsNumberChars(""));
    EXPECT_TRUE(CTimeText::IsNumberChars("-12.5"));
    EXPECT_FALSE(CTimeText::IsNumberChars("1e3"));
    EXPECT_FALSE(CTimeText::IsNumberChars(" 5"));
}

TEST(TimeText, ParsesTimes)
{
    // A number without a unit is read as nanoseconds, letter case is ignored, and a missing number
    // counts as 0. Exponents and blanks before the unit are refused.
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"12.5us", true, 1.25e-5}, {"12.5", true, 1.25e-8}, {"1e3ms", false, 0},   {"ms", true, 0.0},
        {"5MS", true, 5e-3},       {"5Ms", true, 5e-3},     {"2ks", true, 2000.0}, {"3s", true, 3.0},
        {"7ps", true, 7e-12},      {"40ns", true, 4e-8},    {"-1.5s", true, -1.5}, {"5 ms", false, 0},
        {"abc", false, 0},         {"", true, 0.0},
    };
    for (const auto& c : cases) {
        double s = -99.0;
        EXPECT_EQ(CTimeText::TextToTime(c.text, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
        }
    }
}

TEST(TimeText, ParsesFrequencies)
{
    const struct {
        const char* text;
        bool ok;
        double hz;
    } cases[] = {
        {"100Hz", true, 100.0},    {"Hz", false, 0},         {"1.5khz", true, 1500.0}, {"25MHz", true, 25e6},
        {"2GHz", true, 2e9},       {"440", true, 440.0},     {"5Hz", true, 5.0},       {"10 KHz", false, 0},
        {"kHz", true, 0.0},
    };
    for (const auto& c : cases) {
        double hz = -99.0;
        EXPECT_EQ(CTimeText::TextToFrequency(c.text, hz), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(hz, c.hz) << c.text;
        }
    }
}

TEST(TimeText, FormattedTimesParseBack)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> exponent(-11.0, 5.0);
    for (int i = 0; i < 2000; ++i) {
        const double t = std::pow(10.0, exponent(rng));
        double back = 0;
        ASSERT_TRUE(CTimeText::TextToTime(Time(t), back)) << Time(t);
        // Six decimals of a value that is at least 1 in its unit lose at most 5e-7 of it, which
        // the relative bound of 1e-6 covers. The exponent range starts at -11 and so keeps t above
        // 1 ps, where this holds.
        EXPECT_NEAR(back, t, t * 1e-6 + 1e-15) << Time(t);
    }
}

TEST(TimeText, SplitsRatesAndRounds)
{
    // The rate is divided by 1000 only while no remainder is left, so 1500000 gives 1500 with unit
    // 1 and not 1.5 with unit 2. Zero stays 0 in unit 0.
    const struct {
        int32_t rate, value, unit;
    } rates[] = {{25000000, 25, 2}, {800000, 800, 1}, {1500, 1500, 0}, {100, 100, 0}, {1000000, 1, 2},
                 {1000, 1, 1},      {1500000, 1500, 1}, {0, 0, 0}};
    for (const auto& r : rates) {
        int32_t value = -1, unit = -1;
        EXPECT_TRUE(CTimeText::SplitRate(r.rate, value, unit));
        EXPECT_EQ(value, r.value) << r.rate;
        EXPECT_EQ(unit, r.unit) << r.rate;
    }
    // Only a fraction very close to the next integer is raised: 2.99 gives 3 but 2.98 gives 2. A
    // negative value such as -2.5 moves towards zero.
    EXPECT_EQ(CTimeText::RoundAlmostUp(2.99), 3);
    EXPECT_EQ(CTimeText::RoundAlmostUp(2.98), 2);
    EXPECT_EQ(CTimeText::RoundAlmostUp(-2.5), -2);
    EXPECT_EQ(CTimeText::RoundAlmostUp(7.0), 7);
}

TEST(TimeText, ConvertsBetweenTimesAndSamples)
{
    EXPECT_DOUBLE_EQ(CTimeText::TimeToSamples(1e-3, 1e-6), 1000.0);
    EXPECT_DOUBLE_EQ(CTimeText::SamplesToTime(250.0, 1e-8), 2.5e-6);
    // A sample period of 0 gives 0 samples instead of a division by zero.
    EXPECT_EQ(CTimeText::TimeToSamples(1.0, 0.0), 0.0);
}

} // namespace

namespace {

// The seconds a person's unchanged field holds: the window's text read back.
double Shown(int64_t samples, double rate)
{
    double seconds = 0;
    EXPECT_TRUE(CTimeText::TextToTime(velmora::SamplesTimeText(static_cast<double>(samples), rate), seconds));
    return seconds;
}

} // namespace

// Every rate the Sampling Setup offers, every width a window takes: the text a window writes for
// a count is that count again when the window still holds it, and without it (typed afresh) a
// count of that same text, never a correction.
TEST(SamplesOfShownTime, TheTextOfACountIsTakenBackAtEveryRateAndWidth)
{
    using velmora::InexactTime;
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        const double f = rate.hz;
        int wrong = 0;
        for (int64_t n = 1; n <= 65535 && wrong < 5; ++n) {
            const double t = Shown(n, f);
            for (InexactTime inexact : {InexactTime::ToWholeSamples, InexactTime::ToNextSample}) {
                const velmora::SamplesOfTime kept = velmora::SamplesOfShownTime(t, f, 1, 65535, n, inexact);
                const velmora::SamplesOfTime typed = velmora::SamplesOfShownTime(t, f, 1, 65535, -1, inexact);
                if (kept.samples != n || kept.corrected || typed.corrected ||
                    velmora::SamplesTimeText(static_cast<double>(typed.samples), f) !=
                        velmora::SamplesTimeText(static_cast<double>(n), f)) {
                    ADD_FAILURE() << n << " samples: kept " << kept.samples << (kept.corrected ? " corrected" : "")
                                  << ", typed " << typed.samples << (typed.corrected ? " corrected" : "");
                    ++wrong;
                }
            }
        }
    }
}

// Times that are no text of a count: the windows' corrections, and the corrected text is taken at
// the second OK.
TEST(SamplesOfShownTime, OtherTimesAreCorrectedAndTheCorrectionIsTakenNext)
{
    using velmora::InexactTime;
    struct Case {
        double seconds, f;
        int64_t hi;
        InexactTime inexact;
        int64_t samples;
        bool corrected;
    };
    const Case cases[] = {
        {25e-9, 100e6, 65535, InexactTime::ToNextSample, 3, true},
        {30e-9, 100e6, 65535, InexactTime::ToNextSample, 3, false},
        {29.95e-9, 100e6, 65535, InexactTime::ToNextSample, 3, false}, // 2.995 samples
        {5e-9, 100e6, 65535, InexactTime::ToNextSample, 1, true},      // below 0.99 samples
        {1e-3, 100e6, 65535, InexactTime::ToNextSample, 65535, true},  // above the top
        {655.355e-6, 100e6, 65535, InexactTime::ToNextSample, 65535, true}, // 65535.5: not one more
        {2.999e-6, 1e6, 4096, InexactTime::ToWholeSamples, 3, false},
        {2.5e-6, 1e6, 4096, InexactTime::ToWholeSamples, 2, true},
        {1.0021e-3, 400e3, 65535, InexactTime::ToNextSample, 401, true}, // digits the window never writes
        {0.0, 1e6, 65535, InexactTime::ToWholeSamples, 1, true},
        {-2e-6, 1e6, 65535, InexactTime::ToWholeSamples, 1, true},
        {1e-6, 0.0, 65535, InexactTime::ToWholeSamples, 1, true},        // no rate
        {std::nan(""), 1e6, 65535, InexactTime::ToWholeSamples, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const velmora::SamplesOfTime r = velmora::SamplesOfShownTime(c.seconds, c.f, 1, c.hi, -1, c.inexact);
        EXPECT_EQ(r.samples, c.samples);
        EXPECT_EQ(r.corrected, c.corrected);
        if (c.f > 0) {
            const velmora::SamplesOfTime again =
                velmora::SamplesOfShownTime(Shown(r.samples, c.f), c.f, 1, c.hi, r.samples, c.inexact);
            EXPECT_EQ(again.samples, r.samples);
            EXPECT_FALSE(again.corrected);
        }
    }
    // One text for several counts (a digit of 1 ms is 5 samples at 5 kHz): the window's own count
    // stays, a text typed afresh is the first count it stands for.
    EXPECT_EQ(velmora::SamplesTimeText(5011, 5000), "1.002s");
    EXPECT_EQ(velmora::SamplesOfShownTime(Shown(5011, 5000), 5000, 1, 65535, 5011, InexactTime::ToNextSample).samples,
              5011);
    const velmora::SamplesOfTime fresh =
        velmora::SamplesOfShownTime(Shown(5011, 5000), 5000, 1, 65535, -1, InexactTime::ToNextSample);
    EXPECT_EQ(fresh.samples, 5010);
    EXPECT_FALSE(fresh.corrected);
}
