// The curve frames of the simulated box's live display: a scope frame built from the box's
// own set-up (channels switched on, positions, V/div, time base, trigger source, level, slope,
// mode and delay, run/stop, persistence mode, FFT samples, measurements): the box's input
// signals sampled at its time base and placed by its trigger. Over the command link it is a
// definite-length block answering "ZC:CAL:HTTP?"; on the curve port the raw frame answers "GET /courbe ...".
#pragma once
#include "ostrana/config_scope.h"
#include <array>
#include <deque>
#include <vector>
#include <cstdint>
#include <string>

namespace ostranasim {

// The box's input signals: channel ch is a sine of kSignalPeakVolts (on the probe's scale) at
// (1 + ch) x kSignalHertz, with a little noise of its own in every acquisition.
inline constexpr double kSignalPeakVolts = 0.1;
inline constexpr double kSignalHertz = 1000.0;
inline constexpr double kNoiseDivisions = 0.003;  // peak of the noise, in divisions
double SignalHertz(int ch);
// Seconds per division of a time-base index (the 1-2-5 steps from 1 ns).
double TimeBaseSeconds(int index);

// One acquisition of the box: the instant of its trigger point on the box's time axis, and
// the seed of its noise. A box in Normal or Single trigger mode whose source never meets the
// level (a level beyond the signal, the external input, no source) takes none; in Auto it
// runs free, each acquisition at an instant of its own.
struct Acquisition {
    double instant = 0;
    unsigned seed = 0;
    bool taken = false;
    bool triggered = false;  // a trigger event placed it
};
Acquisition Acquire(const ostrana::ConfigScope& setup, unsigned frameIndex);
// The sample word (low 20 bits) of channel ch at point i of a screen of n points of the set-up
// (time base, trigger position, channel position, V/div and probe) in an acquisition.
std::uint32_t SignalSample(const ostrana::ConfigScope& setup, int ch, int i, int n, const Acquisition& a);
// The same point as counts of the sample scale above the channel's position (32768 a division,
// not clipped to the screen): what the math channels compute on.
double SignalCounts(const ostrana::ConfigScope& setup, int ch, int i, int n, const Acquisition& a);
// Channel ch's input at a time of the box's time axis, divisions high (peak), as counts, with the
// noise of an acquisition's seed at point k of a 50000-point record: the screen's point i of n
// is the record's point i x 50000 / n, noise and all, so a stored record equals the screen.
double SignalCountsAt(int ch, double seconds, double divisions, unsigned seed, int k);
inline constexpr int kRecordPoints = 50000;
// The formula a channel of the set-up shows in place of its input ("" for none), from its math
// switch and formula text.
std::string MathFormulaOf(const ostrana::ConfigScope& setup, int ch);
// The sample word of a point drawn counts above a channel position (1/22 division), clipped to
// the scale; a value that is not finite is a gap (0).
std::uint32_t CountsWord(double position, double counts);

// The persistence display's traces of the last acquisitions: when each was taken (seconds) and
// the image row of each of its columns (-1 none).
struct PersistedTrace {
    double seconds = 0;
    std::vector<int> rows;
};
using PersistenceHistory = std::deque<PersistedTrace>;
inline constexpr std::size_t kMaxPersistedTraces = 400;  // what an infinite persistence keeps

struct CurveState {
    bool fftSamples = false;   // ":ZC:FFT 1": 2500-word blocks
    unsigned frames = 0;       // frames sent so far (the waveforms' phase)
    std::string scripted;      // a frame sent as it stands in place of the built one
    int harmonic = 0;          // last ":DISP:MEAS:HARM" rank of the analyser frames, 0 none
    Acquisition last;          // the scope display's last acquisition
    PersistenceHistory persisted;  // the persistence display's traces (":DISP:TRAC:PERS:REFR" clears)
};

// The scope frame of a set-up record (wire order), the frameIndex-th of the display. last
// keeps the box's last acquisition: it is shown again while none is taken. acquired (when
// given) tells whether this frame took one. A channel whose set-up shows a math function draws
// it from the inputs of the same acquisition; one that shows a recalled trace draws recalled[ch]
// (a ".TRC" file's bytes, when given) at the channel's position.
// In the persistence display the image holds, besides this acquisition's trace, those of history
// (when given) taken within the set-up's persistence time before `seconds`: in one colour, or
// in the multicolour palette the newer the brighter; an acquisition taken is added to it.
std::string ScopeCurveFrame(const std::array<std::uint8_t, 1640>& wireRecord, bool fftSamples,
                            unsigned frameIndex, Acquisition* last = nullptr, bool* acquired = nullptr,
                            const std::string* recalled = nullptr, PersistenceHistory* history = nullptr,
                            double seconds = 0);
// The display word of point i of n of a recalled ".TRC" file drawn at position (1/22 division);
// 0 when the file is no trace file.
std::uint32_t RecalledSample(const std::string& file, double position, int i, int n);
// The same of the file's point k of its 50000.
std::uint32_t RecalledSampleAt(const std::string& file, double position, std::size_t k);
// The horizontal zoom of the set-up (":DISP:TRAC:ZOOM:H start,factor"): the factor in per cent of
// the record that the screen shows (100 the whole) and the record's first point shown.
double ZoomFactor(const ostrana::ConfigScope& setup);
int ZoomStart(const ostrana::ConfigScope& setup);
// The record's point (of its 50000, fractional) at point i of a screen of n points of the set-up.
double ScreenRecordPoint(const ostrana::ConfigScope& setup, double i, int n);
// SignalCounts at the record's point k.
double SignalCountsOfPoint(const ostrana::ConfigScope& setup, int ch, double k, const Acquisition& a);
// The channel position (1/22 division) a ".TRC" file was stored at, from its header.
double RecordedPosition(const std::string& file);
// "#", the digit count, the length, the payload and "\n\r".
std::string DefiniteBlock(const std::string& payload);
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
