#include "ostrana/fft.h"

#include <srfftw.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

static_assert(sizeof(fftw_real) == sizeof(float), "the single-precision FFTW 2 is expected");

namespace ostrana {

namespace {

const std::array<float, kFftPoints>& CosineTable()
{
    static const std::array<float, kFftPoints> table = [] {
        std::array<float, kFftPoints> t{};
        for (int k = 0; k < kFftPoints; ++k)
            t[std::size_t(k)] = float(std::cos(2.0 * std::numbers::pi * k / kFftPoints));
        t[kFftPoints / 4] = 0.0f;      // the quarter and three-quarter turns are exact zeros
        t[3 * kFftPoints / 4] = 0.0f;
        return t;
    }();
    return table;
}

// The weight of every sample for window codes 1..4 (entry 0 unused), from the cosine table in
// double precision; the products with the samples are formed in double as well.
const std::array<std::array<double, kFftPoints>, 5>& WeightTable()
{
    static const auto weights = [] {
        const auto& c = CosineTable();
        std::array<std::array<double, kFftPoints>, 5> w{};
        for (int i = 0; i < kFftPoints; ++i) {
            const double c1 = c[std::size_t(i)];
            const double c2 = c[std::size_t(2 * i % kFftPoints)];  // index 2i, less 2500 in the second half
            w[FftHamming][std::size_t(i)] = 1.84 * (0.54 - 0.46 * c1);
            w[FftHanning][std::size_t(i)] = 1.98 * (0.5 - 0.5 * c1);
            w[FftBlackman][std::size_t(i)] = 2.36 * (0.42 - 0.5 * c1 + 0.08 * c2);
            w[FftFlatTop][std::size_t(i)] = 3.53 * (0.2810639 - 0.5208972 * c1 + 0.1980399 * c2);
        }
        return w;
    }();
    return weights;
}

// The plan for 2500 points, real to half-complex, made at the first use and kept.
rfftw_plan Plan()
{
    static const rfftw_plan plan = rfftw_create_plan(kFftPoints, FFTW_REAL_TO_COMPLEX, FFTW_ESTIMATE);
    return plan;
}

// Work arrays of the module, kept for the program's life.
std::array<float, kFftPoints> g_weighted;
std::array<float, kFftPoints> g_halfComplex;

// A value truncated toward zero to 32 bits, values from 2^31 upward taken as unsigned; what has
// no 32-bit form (infinite, not a number, out of range) is 0x80000000.
std::int32_t ToCounts(double v)
{
    if (!(v > -2147483649.0 && v < 4294967296.0))
        return std::int32_t(kFftNoPoint);
    return std::int32_t(std::uint32_t(std::int64_t(v)));
}

}  // namespace

std::span<const float, kFftPoints> FftCosineTable()
{
    return std::span<const float, kFftPoints>(CosineTable());
}

bool FftWindow(std::span<const std::int32_t> samples, int offset, int step, int window,
               std::span<float, kFftPoints> weighted)
{
    if (step == 0)
        step = 1;
    const long long last = (long long)offset + (long long)(kFftPoints - 1) * step;
    if (offset < 0 || step < 0 || last >= (long long)samples.size())
        return false;
    // One pass: the 20-bit value less the zero level (exact in float and double alike) times
    // the weight. The loops are written out flat: the CI build's -O1 inlines no helper.
    const std::int32_t* in = samples.data() + offset;
    float* x = weighted.data();
    if (window < FftHamming || window > FftFlatTop) {
        for (int i = 0; i < kFftPoints; ++i)
            x[i] = float(std::int32_t(std::uint32_t(in[std::ptrdiff_t(i) * step]) & kFftSampleMask) - kFftZeroSample);
        return true;
    }
    const double* w = WeightTable()[std::size_t(window)].data();
    for (int i = 0; i < kFftPoints; ++i)
        x[i] = float(double(std::int32_t(std::uint32_t(in[std::ptrdiff_t(i) * step]) & kFftSampleMask) - kFftZeroSample) *
                     w[i]);
    return true;
}

void FftModule(std::span<const float, kFftPoints> halfComplex, std::span<std::int32_t, kFftPoints> out, int scale,
               double voltsPerCount)
{
    // Written out flat, as FftWindow. Power of bin k in float32: re squared, plus im squared
    // (element 2500 - k) beyond bin 0. A value without a 32-bit form (ToCounts) is 0x80000000.
    const float* hc = halfComplex.data();
    std::int32_t* o = out.data();
    constexpr auto kNone = std::int32_t(kFftNoPoint);
    for (int k = kFftBins; k < kFftPoints; ++k)
        o[k] = kNone;
    if (scale != FftLog) {
        o[0] = ToCounts(2.0 * std::sqrt(double(hc[0] * hc[0])) / kFftPoints + kFftLinearZero);
        for (int k = 1; k < kFftBins; ++k) {
            const float re = hc[k], im = hc[kFftPoints - k];
            const double v = 2.0 / kFftPoints * std::sqrt(double(re * re + im * im)) + kFftLinearZero;
            // v is at least 425983; it has a 32-bit form below 2^32.
            o[k] = v < 4294967296.0 ? std::int32_t(std::uint32_t(std::int64_t(v))) : kNone;
        }
        return;
    }
    if (!(voltsPerCount > 0.0) || !std::isfinite(voltsPerCount)) {
        for (int k = 0; k < kFftBins; ++k)
            o[k] = kNone;  // no voltage scale, no level
        return;
    }
    const double r = std::log10(kFftPoints / (1.4142136 * voltsPerCount)) - kFftLogZeroDbv / 65535.0;
    constexpr double kHalfLog10Of2 = 0.5 * std::numbers::ln2 / std::numbers::ln10;  // log10 through log2
    const double c = kHalfLog10Of2 * 65535.0, d = r * 65535.0;
    for (int k = 0; k < kFftBins; ++k) {
        const float re = hc[k], im = k == 0 ? 0.0f : hc[kFftPoints - k];
        const float m = re * re + im * im;
        if (m == 0.0f) {
            o[k] = kNone;
            continue;
        }
        const double v = c * double(std::log2(m)) - d;  // log2f: the quickest of the library's logarithms
        o[k] = v > -2147483649.0 && v < 4294967296.0 ? std::int32_t(std::uint32_t(std::int64_t(v))) : kNone;
    }
}

void FftForward(std::span<float, kFftPoints> in, std::span<float, kFftPoints> out)
{
    rfftw_one(Plan(), in.data(), out.data());
}

bool Fft(std::span<const std::int32_t> samples, int offset, int step, int window,
         std::span<std::int32_t, kFftPoints> out, int scale, double voltsPerCount)
{
    if (!FftWindow(samples, offset, step, window, g_weighted)) {
        for (auto& v : out)
            v = std::int32_t(kFftNoPoint);
        return false;
    }
    FftForward(g_weighted, g_halfComplex);
    FftModule(g_halfComplex, out, scale, voltsPerCount);
    return true;
}

}  // namespace ostrana
