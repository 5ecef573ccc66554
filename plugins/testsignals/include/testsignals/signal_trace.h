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
