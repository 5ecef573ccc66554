// A generated capture: one transition list per channel in the capture
// document's form, plus the raw sample bytes of the plain-value passes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsignals {

// One channel's level changes. Interval i (from transition i to the next) is
// high when i is even; a line that starts low begins with two zero entries.
class ChannelLine {
public:
    // A line at level `high` from sample 0.
    explicit ChannelLine(bool high = true);
    // Sets the level from position on (positions never go back); the level it
    // already has changes nothing.
    void SetLevel(uint32_t position, bool high);
    // The level at position.
    bool LevelAt(uint32_t position) const;
    // The level after the last change.
    bool Level() const { return m_level; }
    // The transition list.
    const std::vector<uint32_t>& Transitions() const { return m_transitions; }

private:
    std::vector<uint32_t> m_transitions;
    bool m_level;
};

// How a generated sender's clock lies on the capture's sample clock: its bit
// rate off from the nominal one by `offset` (0.01: 1 % fast) and its bits
// starting `phase` samples (0 <= phase < 1 mostly) after the nominal places.
struct SenderClock {
    double offset = 0;
    double phase = 0;
    // Samples a bit at the sender's rate.
    double SamplesPerBit(double sampleRate, double bitRate) const { return sampleRate / (bitRate * (1 + offset)); }
    // The first sample at or after `samples` (a time in samples from the
    // generator's start, before the phase): where a level set then shows.
    uint32_t Boundary(double samples) const;
};

// One case of the rate tables the decoder tests run their generators at:
// samples a bit as the decoder is told, and the sender's clock.
struct RateCase {
    double samplesPerBit;
    SenderClock clock;
};
// The rates every decoder must read: 3, 3.3, 4, 4.5, 5.2, 7.3, 10.67, 25.25
// and 50 samples a bit (from 4 on for edge-coded lines when fromFour), each
// twice: a sender maxOffset slow and one maxOffset fast, each at a random
// phase drawn from seed so that a failure repeats. With halfBitEdges (a line code with edges
// half a bit apart) both senders at 4 samples a bit are on time.
std::vector<RateCase> RateTable(unsigned seed, bool fromFour = false, double maxOffset = 0.01,
                                bool halfBitEdges = false);
// The bit times a hair under three samples and a few above, at which every
// character of a sender within its bus's allowance must be read: 2.9, 2.95,
// 2.98, 2.995, 3.3 and 4.5 samples a bit, each with senders 0.3 % and 2 %
// slow and fast, each of those at the phases 0, 1/3 and 2/3.
std::vector<RateCase> LowRateTable();
// A rate table with the low-rate table after it.
std::vector<RateCase> WithLowRates(std::vector<RateCase> table);

// A capture of several channels and a record length.
struct SignalTrace {
    uint32_t length = 0;                         // samples
    double sampleRate = 0.0;                     // Hz
    std::vector<std::vector<uint32_t>> channels; // transition lists by channel index
};

// A capture of one line: at least `length` samples, never shorter than `generated`.
SignalTrace OneLineTrace(const ChannelLine& line, uint32_t generated, uint32_t length, double sampleRate);

// Raw sample bytes: bytesPerSample bytes per sample, channel c is bit c % 8
// of byte c / 8 of its sample.
std::vector<uint8_t> RawSamples(const SignalTrace& trace, int bytesPerSample);
// The transition list of one channel of a raw sample buffer.
std::vector<uint32_t> TransitionsFromRaw(const std::vector<uint8_t>& raw, int bytesPerSample,
                                         int channel);
// A counter on `channels` channels: sample i holds (i / step) in its low bits.
SignalTrace CounterTrace(uint32_t length, int channels, uint32_t step);

// Writes the trace as a Value Change Dump (one wire per channel); false on failure.
bool WriteVcd(const SignalTrace& trace, const std::string& path);

} // namespace testsignals
