// The curve frames of the simulated box's live display: a scope frame built from the box's
// own set-up (channels switched on, positions, trigger source, level and delay, run/stop,
// persistence mode, FFT samples, measurements) with synthetic waveforms that move from one
// frame to the next. Over the command link it is a definite-length block answering
// "ZC:CAL:HTTP?"; on the curve port the raw frame answers "GET /courbe ...".
#pragma once
#include "ostrana/config_scope.h"
#include <array>
#include <cstdint>
#include <string>

namespace ostranasim {

struct CurveState {
    bool fftSamples = false;   // ":ZC:FFT 1": 2500-word blocks
    unsigned frames = 0;       // frames sent so far (the waveforms' phase)
    std::string scripted;      // a frame sent as it stands in place of the built one
    int harmonic = 0;          // last ":DISP:MEAS:HARM" rank of the analyser frames, 0 none
};

// The scope frame of a set-up record (wire order), the frameIndex-th of the display.
std::string ScopeCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, bool fftSamples,
                            unsigned frameIndex);
// "#", the digit count, the length, the payload and "\n\r".
std::string DefiniteBlock(const std::string& payload);
// The box's input signals: channel ch is a sine of kSignalPeakVolts (on the probe's scale)
// making 1 + ch periods over the ten divisions of the screen.
inline constexpr double kSignalPeakVolts = 0.1;
// The sample word (low 20 bits) of channel ch at point i of a trace of n points, its sine
// drawn divisions high (peak) around the channel's position.
std::uint32_t SyntheticSample(int ch, int position, int i, int n, unsigned frameIndex, double divisions = 2.0);
// How many divisions the sine of channel ch is high on the set-up's V/div and probe.
double SignalDivisions(const ostrana::ConfigScope& setup, int ch);
// Appends w to out, most significant byte first (the box's word order on the wire).
void PutWord(std::string& out, std::uint32_t w);

// How the curve port sends its replies: in pieces, with pauses, or not at all.
struct ReplyShaping {
    int chunk = 0;            // bytes per send; 0 sends a reply whole
    int pauseMs = 0;          // between two pieces (a reader sees empty reads meanwhile)
    int silentRequests = 0;   // so many next requests get no reply (time-outs)
};

} // namespace ostranasim
