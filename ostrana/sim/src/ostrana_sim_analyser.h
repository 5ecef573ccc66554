// The harmonic-analyser frames of the simulated box's live display. In analyser mode (the
// last ":DEV:MODE ANALYS", or a set-up whose mode word is 2) every curve request is answered
// by a frame of 12 header fields (content, mode 2, two unused, blocks, channel mask, bars per
// block, four unused, the reference harmonic's index), 24 texts of at most 15 characters
// (per reading, CH1 to CH4: signal Vrms, THD, then the reference harmonic's ratio, phase,
// frequency and Vrms) and one block of unsigned big-endian 32-bit bars per channel that is on.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ostranasim {

inline constexpr int kAnalyserBars = 32;  // harmonic ranks 1 to 32

// True when the box shows the analyser (its last ":DEV:MODE" text).
bool AnalyserMode(const std::string& modeText);
// The frameIndex-th analyser frame of a set-up record (wire order); harmonic is the last
// ":DISP:MEAS:HARM" rank (1 the fundamental), or 0 for the set-up's own.
std::string AnalyserCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, int harmonic, unsigned frameIndex);

} // namespace ostranasim
