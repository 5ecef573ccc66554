// The spectrum of one channel for the FFT window: 2500 samples weighted by one of five windows,
// one forward real FFT of 2500 points (single-precision FFTW 2, the plan made once), and the
// magnitude of bins 0..1249 in screen counts, linear or logarithmic.
//
// The work arrays are the module's own and kept for the program's life: one caller at a time
// (the refresh thread; tests and benchmarks call from their one thread).
#pragma once
#include <cstdint>
#include <span>

namespace ostrana {

inline constexpr int kFftPoints = 2500;
inline constexpr int kFftBins = kFftPoints / 2;              // 1250 bins computed
inline constexpr std::uint32_t kFftNoPoint = 0x80000000u;    // bins 1250..2499, and log of 0
inline constexpr std::int32_t kFftZeroSample = 0x7FF00;      // 524032, a sample's zero level
inline constexpr std::uint32_t kFftSampleMask = 0xFFFFF;
inline constexpr std::int32_t kFftLinearZero = 425983;       // zero amplitude on the linear scale
inline constexpr double kFftLogZeroDbv = 654848;             // 0 dBV on the logarithmic scale

// Window codes held in TypeFenetreFFT; any other code weights nothing, as rectangular.
enum FftWindowKind : int { FftRect = 0, FftHamming = 1, FftHanning = 2, FftBlackman = 3, FftFlatTop = 4 };
// Scale codes held in EchelleFFT.
enum FftScale : int { FftLinear = 0, FftLog = 1 };

// cos(2 pi k / 2500) for k = 0..2499 as float32; entries 625 and 1875 are exactly 0.
std::span<const float, kFftPoints> FftCosineTable();

// Fills weighted with samples[offset + i * step] (low 20 bits, less 524032) times the window's
// weight at i. step 0 counts as 1. Returns false, leaving weighted untouched, when the samples
// do not reach offset + 2499 * step.
bool FftWindow(std::span<const std::int32_t> samples, int offset, int step, int window,
               std::span<float, kFftPoints> weighted);

// From FFTW's half-complex output of 2500 points, fills out: bins 0..1249 in screen counts
// (linear: 2 sqrt(P) / 2500 + 425983; logarithmic: 65535 log10 of the bin's RMS volts + 654848,
// voltsPerCount used there only), 1250..2499 at 0x80000000.
void FftModule(std::span<const float, kFftPoints> halfComplex, std::span<std::int32_t, kFftPoints> out,
               int scale, double voltsPerCount);

// One channel's spectrum: FftWindow, the forward transform, FftModule. Returns false (out all
// 0x80000000) when the samples are too short for offset and step.
bool Fft(std::span<const std::int32_t> samples, int offset, int step, int window,
         std::span<std::int32_t, kFftPoints> out, int scale, double voltsPerCount);

// The forward real transform alone on the module's plan (2500 points, unnormalised, half-complex).
void FftForward(std::span<float, kFftPoints> in, std::span<float, kFftPoints> out);

}  // namespace ostrana
