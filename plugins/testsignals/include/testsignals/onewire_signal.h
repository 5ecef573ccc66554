// 1-Wire line generator: resets, presence pulses and time slots in, one
// transition list and the fields a decoder must report out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Slot and pulse timing in microseconds (the defaults: standard speed).
struct OneWireTiming {
    double resetUs = 500;         // reset low time
    double presenceWaitUs = 30;   // reset end to the presence pulse
    double presenceUs = 100;      // presence low time
    double recoveryUs = 350;      // presence end to the first slot
    double oneLowUs = 6;          // low time of a 1 slot
    double zeroLowUs = 60;        // low time of a 0 slot
    double slotUs = 70;           // falling edge to falling edge
    // Overdrive timing.
    static OneWireTiming Overdrive() { return {70, 3, 10, 40, 1, 8, 10}; }
};

enum class OneWireFieldKind { Reset, Presence, Data };

struct OneWireField {
    OneWireFieldKind kind;
    uint32_t position;  // Reset: its falling edge; Presence: the reset's rising edge; Data: the first slot's falling edge
    uint64_t value;     // Data: the bits sent, the first one as bit 0
};

// The line idles high; the master pulls it low for resets and slots, a slave
// for its presence pulse and for the 0 bits it sends.
class OneWireSignal {
public:
    explicit OneWireSignal(double sampleRate = 1e6, const OneWireTiming& timing = {});
    uint32_t Samples(double us) const;
    void IdleUs(double us) { m_pos += Samples(us); }
    // A reset and its presence pulse (none when presenceUs is 0); returns the reset's falling edge.
    uint32_t Reset();
    uint32_t Reset(double resetUs, double waitUs, double presenceUs);
    // One slot with its own low time; returns its falling edge.
    uint32_t Slot(double lowUs, double slotUs);
    // `bits` slots of value, its bit 0 first; one Data field.
    void Bits(uint64_t value, int bits);
    void Byte(uint8_t value) { Bits(value, 8); }

    uint32_t Position() const { return m_pos; }
    const OneWireTiming& Timing() const { return m_timing; }
    void SetTiming(const OneWireTiming& timing) { m_timing = timing; }
    SignalTrace Finish(uint32_t length) const;
    const std::vector<OneWireField>& Fields() const { return m_fields; }

private:
    double m_rate;
    OneWireTiming m_timing;
    ChannelLine m_wire;
    uint32_t m_pos = 0;
    std::vector<OneWireField> m_fields;
};

} // namespace testsignals
