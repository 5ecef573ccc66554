// SPI bus generator: words in, SCLK, SS and DATA transition lists and the
// fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Bus settings of the generated words.
struct SpiLine {
    double sampleRate = 10e6;  // Hz
    double clockHz = 1e6;      // SCLK rate
    int cpol = 0;              // clock idle level
    int cpha = 0;              // 0: DATA is sampled on the leading clock edge, 1: on the trailing one
    bool lsbFirst = false;
    int bits = 8;              // word length
    bool selectActiveLow = true;
};

enum class SpiFieldKind { Select, Data, Release };

struct SpiField {
    SpiFieldKind kind;
    uint32_t position;  // Select/Release: the SS edge; Data: the sampling edge of the word's first bit
    uint64_t value;     // Data: the word
    uint32_t lastBit;   // Data: the sampling edge of the word's last bit
};

// Drives the lines as a master does: one bit per clock period, DATA changing
// on the edge that does not sample (and at the select edge for cpha 0).
// Channel 0 of the trace is SCLK, 1 SS, 2 DATA.
class SpiSignal {
public:
    explicit SpiSignal(const SpiLine& line = {});
    // The lines rest for the given number of samples.
    void Idle(uint32_t samples);
    // SS active, the words, SS released; returns the activating edge.
    uint32_t Frame(const std::vector<uint64_t>& words);
    // SS active only (a frame left open, or opened before more bits).
    uint32_t Select();
    // SS released; returns the edge.
    uint32_t Release();
    // Clocks the words with SS left as it is (a burst of "Virtual SS"); one Data field a word.
    void Words(const std::vector<uint64_t>& words);
    // Clocks `count` bits of value (first bit: bit count-1, or bit 0 for lsbFirst) with
    // no field; returns the sampling edge of the first (the last one's in *last).
    uint32_t Bits(uint64_t value, int count, uint32_t* last = nullptr);
    // Sets the clock to a level outside the bus rules (for wrong-idle cases).
    void ForceClock(bool high);

    uint32_t Position() const { return m_pos; }
    uint32_t BitSamples() const { return m_bit; }
    const SpiLine& Line() const { return m_line; }
    // Ends the lines at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    const std::vector<SpiField>& Fields() const { return m_fields; }

private:
    uint32_t Bit(bool level);

    SpiLine m_line;
    uint32_t m_bit;  // samples per bit
    ChannelLine m_sclk, m_ss, m_data;
    uint32_t m_pos = 0;
    std::vector<SpiField> m_fields;
};

// The bit value sent n-th (from 0) of a word of `bits` bits.
inline bool SpiWordBit(uint64_t word, int bits, int n, bool lsbFirst)
{
    return ((word >> (lsbFirst ? n : bits - 1 - n)) & 1) != 0;
}

} // namespace testsignals
