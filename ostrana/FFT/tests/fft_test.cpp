#include "ostrana/fft.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace ostrana;

constexpr double kPi = std::numbers::pi;
constexpr int kN = 2500;
constexpr double kCountsPerDiv = 262143.0 / 8;  // the screen's eight divisions

// Window weights written out from their definitions in double precision.
double Weight(int window, int i)
{
    const double t = 2 * kPi * i / kN;
    switch (window) {
    case 1: return 1.84 * (0.54 - 0.46 * std::cos(t));
    case 2: return 1.98 * (0.5 - 0.5 * std::cos(t));
    case 3: return 2.36 * (0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t));
    case 4: return 3.53 * (0.2810639 - 0.5208972 * std::cos(t) + 0.1980399 * std::cos(2 * t));
    default: return 1.0;
    }
}

// Magnitudes |X(k)| of the weighted input by a plain double-precision DFT, bins 0..1249.
std::vector<double> NaiveMagnitudes(const std::vector<std::int32_t>& samples, int window)
{
    std::vector<double> x(kN);
    for (int i = 0; i < kN; ++i)
        x[i] = double((samples[i] & 0xFFFFF) - 524032) * Weight(window, i);
    static const auto turns = [] {  // cos and sin of 2 pi j / 2500
        std::vector<std::pair<double, double>> t(kN);
        for (int j = 0; j < kN; ++j)
            t[j] = {std::cos(2 * kPi * j / kN), std::sin(2 * kPi * j / kN)};
        return t;
    }();
    std::vector<double> mag(kN / 2);
    for (int k = 0; k < kN / 2; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < kN; ++i) {
            const auto& [c, s] = turns[std::size_t((long long)k * i % kN)];
            re += x[i] * c;
            im -= x[i] * s;
        }
        mag[k] = std::hypot(re, im);
    }
    return mag;
}

// k cycles of a sine of the given amplitude (in counts) around the zero level, plus a constant.
std::vector<std::int32_t> Sine(double cycles, double amplitude, double dc = 0)
{
    std::vector<std::int32_t> s(kN);
    for (int i = 0; i < kN; ++i)
        s[i] = std::int32_t(std::lround(524032 + dc + amplitude * std::sin(2 * kPi * cycles * i / kN)));
    return s;
}

std::array<std::int32_t, kN> Spectrum(const std::vector<std::int32_t>& s, int window, int scale, double vpc = 8.0 / 262143)
{
    std::array<std::int32_t, kN> out{};
    EXPECT_TRUE(Fft(s, 0, 1, window, out, scale, vpc));
    return out;
}

TEST(FftTest, LinearScaleFollowsAPlainDftForEveryWindow)
{
    struct Case { double cycles, amplitude, dc; };
    const Case cases[] = {{1, 20000, 0}, {37, 32768, 0}, {125, 5000, 300}, {600, 12000, -2000}, {1249, 8000, 0}};
    for (int window = 0; window <= 5; ++window) {
        for (const auto& c : cases) {
            const auto s = Sine(c.cycles, c.amplitude, c.dc);
            const auto ref = NaiveMagnitudes(s, window);
            const auto out = Spectrum(s, window, FftLinear);
            for (int k = 0; k < kN / 2; ++k) {
                const double expected = 2 * ref[k] / kN + 425983;
                // float32 transform: a count or two of noise on a bin of the full scale
                ASSERT_NEAR(double(out[k]), expected, 3.0) << "window " << window << " cycles " << c.cycles << " bin " << k;
            }
            for (int k = kN / 2; k < kN; ++k)
                ASSERT_EQ(std::uint32_t(out[k]), kFftNoPoint);
        }
    }
}

TEST(FftTest, OneVoltPerDivisionPeakStandsOneDivisionAboveTheZeroLine)
{
    const auto s = Sine(100, kCountsPerDiv);
    const auto rect = Spectrum(s, FftRect, FftLinear);
    EXPECT_NEAR(rect[100] - 425983, kCountsPerDiv, 2.0);
    EXPECT_NEAR(rect[99], 425983, 2.0);
    // The weighted windows are scaled to keep the line's height within about one percent (Hanning 0.99).
    for (int window = 1; window <= 4; ++window)
        EXPECT_NEAR(Spectrum(s, window, FftLinear)[100] - 425983, kCountsPerDiv, 0.015 * kCountsPerDiv) << window;
}

TEST(FftTest, LogScaleIsTenDecibelsPerDivisionFromTheBinsRmsVolts)
{
    const double vpc = 8.0 * 0.5 * 10 / 262143;  // 0.5 V/div, probe x10
    for (int window = 0; window <= 4; ++window) {
        const auto s = Sine(200, 30000);
        const auto ref = NaiveMagnitudes(s, window);
        const auto out = Spectrum(s, window, FftLog, vpc);
        for (int k : {200, 199, 201, 210}) {
            const double rmsVolts = std::sqrt(2.0) * ref[k] / kN * vpc;
            if (rmsVolts < 1e-3)
                continue;  // far sidelobes: float32 noise, not level
            ASSERT_NEAR(double(out[k]), 65535 * std::log10(rmsVolts) + 654848, 8.0) << window << " bin " << k;
        }
    }
    // Ten decibels more amplitude lift the line by one division (32767.5 counts).
    const auto low = Spectrum(Sine(300, 3000), FftRect, FftLog, vpc);
    const auto high = Spectrum(Sine(300, 3000 * std::sqrt(10.0)), FftRect, FftLog, vpc);
    EXPECT_NEAR(double(high[300] - low[300]), 32767.5, 8.0);
}

TEST(FftTest, ConstantInputs)
{
    const std::vector<std::int32_t> zero(kN, 524032);
    for (int window = 0; window <= 4; ++window) {
        const auto lin = Spectrum(zero, window, FftLinear);
        const auto log = Spectrum(zero, window, FftLog);
        for (int k = 0; k < kN / 2; ++k) {
            ASSERT_EQ(lin[k], 425983) << window;
            ASSERT_EQ(std::uint32_t(log[k]), kFftNoPoint) << window;
        }
    }
    // Rectangular window: bin 0 shows twice the mean offset from the zero level, the rest nothing.
    for (int offset : {1000, -700}) {
        const auto out = Spectrum(std::vector<std::int32_t>(kN, 524032 + offset), FftRect, FftLinear);
        EXPECT_NEAR(out[0], 425983 + 2 * std::abs(offset), 1.0) << offset;
        EXPECT_NEAR(out[1], 425983, 1.0);
        EXPECT_NEAR(out[1249], 425983, 1.0);
    }
}

TEST(FftTest, WindowWeights)
{
    const auto table = FftCosineTable();
    EXPECT_EQ(table[0], 1.0f);
    EXPECT_EQ(table[625], 0.0f);
    EXPECT_EQ(table[1250], -1.0f);
    EXPECT_EQ(table[1875], 0.0f);

    const std::vector<std::int32_t> s(kN, 524032 + 1000);
    std::array<float, kN> w{};
    struct Case { int window, sample; double weight; };
    const Case cases[] = {
        {FftRect, 0, 1.0},      {FftRect, 1250, 1.0},    {7, 300, 1.0},  // unknown codes weight nothing
        {FftHanning, 0, 0.0},   {FftHanning, 1250, 1.98}, {FftHanning, 625, 0.99},
        {FftHamming, 0, 1.84 * 0.08}, {FftHamming, 1250, 1.84},
        {FftBlackman, 0, 0.0},  {FftBlackman, 1250, 2.36},
        {FftFlatTop, 0, -0.1475307}, {FftFlatTop, 1250, 3.53 * (0.2810639 + 0.5208972 + 0.1980399)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FftWindow(s, 0, 1, c.window, w));
        EXPECT_NEAR(w[c.sample], 1000 * c.weight, 1e-3) << c.window << " at " << c.sample;
    }
    for (int window = 1; window <= 4; ++window) {
        ASSERT_TRUE(FftWindow(s, 0, 1, window, w));
        for (int i = 0; i < kN; i += 97)
            ASSERT_NEAR(w[i], 1000 * Weight(window, i), 2e-3) << window << " at " << i;
        for (int i = 1; i < kN; ++i)  // the window is symmetric around sample 1250
            ASSERT_NEAR(w[i], w[kN - i], 2e-3) << window << " at " << i;
    }
}

TEST(FftTest, SampleWordsOffsetAndStep)
{
    const auto dense = Sine(50, 10000);
    // Only the low 20 bits are the value: flag bits above do not change the spectrum.
    auto flagged = dense;
    for (auto& v : flagged)
        v = std::int32_t(std::uint32_t(v) | 0xFFF00000u);
    EXPECT_EQ(Spectrum(flagged, FftHanning, FftLinear), Spectrum(dense, FftHanning, FftLinear));

    std::vector<std::int32_t> sparse(3 + 2 * kN, 0);
    for (int i = 0; i < kN; ++i)
        sparse[3 + 2 * i] = dense[i];
    std::array<std::int32_t, kN> out{};
    ASSERT_TRUE(Fft(sparse, 3, 2, FftHanning, out, FftLinear, 1.0));
    EXPECT_EQ(out, Spectrum(dense, FftHanning, FftLinear));
    ASSERT_TRUE(Fft(dense, 0, 0, FftHanning, out, FftLinear, 1.0));  // step 0 reads consecutive samples
    EXPECT_EQ(out, Spectrum(dense, FftHanning, FftLinear));

    // Samples that do not reach the last index used: nothing is read, no point is drawn.
    out.fill(1);
    EXPECT_FALSE(Fft(sparse, 5, 2, FftRect, out, FftLinear, 1.0));
    EXPECT_FALSE(Fft(std::span(dense).first(kN - 1), 0, 1, FftRect, out, FftLinear, 1.0));
    EXPECT_FALSE(Fft(dense, -1, 1, FftRect, out, FftLinear, 1.0));
    for (auto v : out)
        ASSERT_EQ(std::uint32_t(v), kFftNoPoint);
}

TEST(FftTest, LogScaleWithoutAVoltageScaleDrawsNothing)
{
    const auto out = Spectrum(Sine(10, 10000), FftRect, FftLog, 0.0);
    for (auto v : out)
        ASSERT_EQ(std::uint32_t(v), kFftNoPoint);
}

}  // namespace
