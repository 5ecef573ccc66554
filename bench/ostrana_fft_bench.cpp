// The FFT window's spectra: Fft for four channels of 2500 points (window, transform, scaling into
// screen counts) against the bare forward transform of the same four inputs,
// rfftw_one on a plan made as the module makes its own.
#include "ostrana/fft.h"

#include <benchmark/benchmark.h>
#include <srfftw.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using namespace ostrana;

std::vector<std::vector<std::int32_t>> Channels()
{
    std::vector<std::vector<std::int32_t>> ch(4, std::vector<std::int32_t>(kFftPoints));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kFftPoints; ++i)
            ch[c][i] = std::int32_t(kFftZeroSample +
                                    std::lround(20000 * std::sin(2 * std::numbers::pi * (37 + 100 * c) * i / kFftPoints)));
    return ch;
}

void BM_FftFourChannels(benchmark::State& state)
{
    const auto ch = Channels();
    std::array<std::array<std::int32_t, kFftPoints>, 4> out{};
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c)
            Fft(ch[c], 0, 1, FftHanning, out[c], int(state.range(0)), 8.0 / 262143);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FftFourChannels)->Arg(FftLinear)->Arg(FftLog);

void BM_BareTransformFourChannels(benchmark::State& state)
{
    const auto ch = Channels();
    std::array<std::array<float, kFftPoints>, 4> in{};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kFftPoints; ++i)
            in[c][i] = float((ch[c][i] & 0xFFFFF) - kFftZeroSample);
    std::array<float, kFftPoints> hc{};
    const rfftw_plan plan = rfftw_create_plan(kFftPoints, FFTW_REAL_TO_COMPLEX, FFTW_ESTIMATE);
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c) {
            rfftw_one(plan, in[c].data(), hc.data());  // FFTW 2 keeps the input of a 1-D transform
            benchmark::DoNotOptimize(hc.data());
        }
    }
    rfftw_destroy_plan(plan);
}
BENCHMARK(BM_BareTransformFourChannels);

}  // namespace

BENCHMARK_MAIN();
