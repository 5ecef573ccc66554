// Microwire bus generator: bit streams in, SK, CS and Data transition lists
// and the fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Bus settings of the generated frames. SK idles low and Data is taken on
// its rising edges.
struct MicrowireLine {
    double sampleRate = 10e6;  // Hz
    double clockHz = 1e6;      // SK rate
    bool selectActiveHigh = true;
};

enum class MicrowireFieldKind { Select, Word, Release };

struct MicrowireField {
    MicrowireFieldKind kind;
    uint32_t position;  // Select/Release: the CS edge (a burst: its first and last SK edge); Word: its first rising edge
    uint64_t value;     // Word: the bits in sending order, the first the most significant
    int bits;           // Word: 1 to 8
};

// Drives the lines as a master does: Data changes at the start of each bit
// period, SK rises in its middle and falls at its end. Channel 0 of the trace
// is SK, 1 CS, 2 Data.
class MicrowireSignal {
public:
    explicit MicrowireSignal(const MicrowireLine& line = {});
    // The lines rest for the given number of samples.
    void Idle(uint32_t samples);
    // CS active, the bits (grouped into words of 8 from the first), CS released;
    // returns the activating edge.
    uint32_t Frame(const std::vector<bool>& bits);
    // The same bits with CS left as it is (a burst framed by clock gaps).
    uint32_t Burst(const std::vector<bool>& bits);
    // Bits of value, most significant first (count of them).
    static std::vector<bool> BitsOf(uint64_t value, int count);

    uint32_t Position() const { return m_pos; }
    uint32_t BitSamples() const { return m_bit; }
    // Ends the lines at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    const std::vector<MicrowireField>& Fields() const { return m_fields; }

private:
    uint32_t Clock(const std::vector<bool>& bits);

    MicrowireLine m_line;
    uint32_t m_bit;
    ChannelLine m_sk, m_cs, m_data;
    uint32_t m_pos = 0;
    std::vector<MicrowireField> m_fields;
};

} // namespace testsignals
