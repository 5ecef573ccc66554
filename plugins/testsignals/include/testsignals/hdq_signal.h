// HDQ line generator: breaks, commands and data bytes in, one transition
// list and the fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Bit timing in microseconds.
struct HdqLine {
    double sampleRate = 100e6;  // Hz
    double oneLowUs = 40;       // low time of a 1
    double zeroLowUs = 120;     // low time of a 0
    double cycleUs = 200;       // falling edge to falling edge
};

enum class HdqFieldKind { Break, Recovery, Address, Read, Write, Data };

struct HdqField {
    HdqFieldKind kind;
    uint32_t position;  // Break: its falling edge; Recovery: its rising edge; the others: their first falling edge
    uint64_t value;
};

// The line idles high; every bit is a falling edge, a low time that gives its
// value and a high time to the end of its cycle.
class HdqSignal {
public:
    explicit HdqSignal(const HdqLine& line = {});
    // Samples of a time.
    uint32_t Samples(double us) const;
    // The line high for a time.
    void IdleUs(double us) { m_pos += Samples(us); }
    // A break of lowUs followed by recoveryUs high.
    void Break(double lowUs = 200, double recoveryUs = 50);
    // One bit with its own low time and cycle; returns its falling edge.
    uint32_t Bit(double lowUs, double cycleUs);
    uint32_t Bit(bool one) { return Bit(one ? m_line.oneLowUs : m_line.zeroLowUs, m_line.cycleUs); }
    // Seven address bits and the read/write bit (1: write), least significant first; the
    // read/write bit's cycle is cycleUs (0: the line's).
    void Command(uint8_t address, bool write, double rwCycleUs = 0);
    // A data byte, least significant bit first; the last bit's cycle is lastCycleUs (0: the line's).
    void Byte(uint8_t value, double lastCycleUs = 0);

    uint32_t Position() const { return m_pos; }
    SignalTrace Finish(uint32_t length) const;
    const std::vector<HdqField>& Fields() const { return m_fields; }

private:
    HdqLine m_line;
    ChannelLine m_wire;
    uint32_t m_pos = 0;
    std::vector<HdqField> m_fields;
};

} // namespace testsignals
