// SSI bus generator: frames of words in, SLK, FS and RD/TD transition lists
// and the fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Bus settings of the generated frames. SLK idles low.
struct SsiLine {
    double sampleRate = 20e6;  // Hz
    double clockHz = 2e6;      // SLK rate
    int bits = 16;             // word length
    bool samplingRising = false; // the edge that samples the data (false: falling)
    bool lsbFirst = false;
    bool fsRising = true;      // the FS edge that opens a frame
    int fsBits = 0;            // bit periods FS stays active (0: the whole frame)
    int fsOffset = 0;          // samples between the FS edge and the start of the first bit period
};

struct SsiWord {
    uint32_t start;  // sampling edge of the first bit
    uint32_t end;    // sampling edge of the last bit
    uint64_t value;
};

struct SsiFrame {
    uint32_t fsEdge;             // the opening FS edge (a burst: its first clock edge)
    std::vector<SsiWord> words;
};

// Drives the lines as a master does: one bit per clock period (SLK rises in
// its middle and falls at its end), the data changing on the edge that does
// not sample. Channel 0 of the trace is SLK, 1 FS, 2 the data line.
class SsiSignal {
public:
    explicit SsiSignal(const SsiLine& line = {});
    // No clock for the given number of samples.
    void Idle(uint32_t samples);
    // `periods` clock periods with FS inactive and the data low.
    void Clocks(int periods);
    // FS opens a frame (FS stays as it is when withFs is false: a burst for
    // virtual frame sync), the words back to back, FS closes.
    void Frame(const std::vector<uint64_t>& words, bool withFs = true);

    uint32_t Position() const { return m_pos; }
    uint32_t BitSamples() const { return m_bit; }
    const SsiLine& Line() const { return m_line; }
    // Ends the lines at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    const std::vector<SsiFrame>& Frames() const { return m_frames; }

private:
    // One clock period carrying `level`; the sampling edge's position.
    uint32_t Period(bool level);

    SsiLine m_line;
    uint32_t m_bit;
    ChannelLine m_slk, m_fs, m_data;
    uint32_t m_pos = 0;
    std::vector<SsiFrame> m_frames;
};

// Moves the FS line of a finished trace (rising frame starts) to where a TDM
// decoder expects it: FS rises on the sampling edge before each frame's first
// bit and falls half a clock after the frame's first word.
void PlaceTdmFrameSync(SignalTrace& trace, const SsiSignal& signal);

} // namespace testsignals
