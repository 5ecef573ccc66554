// The 1-Wire line generator.
#include "testsignals/onewire_signal.h"

#include <cmath>

namespace testsignals {

// Draws a 1-Wire line as low pulses, with m_pos as the sample where the next pulse starts. Reset
// writes the reset pulse and an optional presence pulse, and Bits writes one slot per bit through
// Slot. Both append to m_fields, so the fields follow the order of the calls.
OneWireSignal::OneWireSignal(double sampleRate, const OneWireTiming& timing)
    : m_rate(sampleRate), m_timing(timing), m_wire(true)
{
}

uint32_t OneWireSignal::Samples(double us) const
{
    return static_cast<uint32_t>(std::llround(us * 1e-6 * m_rate));
}

uint32_t OneWireSignal::Reset()
{
    return Reset(m_timing.resetUs, m_timing.presenceWaitUs, m_timing.presenceUs);
}

uint32_t OneWireSignal::Reset(double resetUs, double waitUs, double presenceUs)
{
    const uint32_t fall = m_pos;
    const uint32_t rise = fall + Samples(resetUs);
    m_wire.SetLevel(fall, false);
    m_wire.SetLevel(rise, true);
    m_fields.push_back({OneWireFieldKind::Reset, fall, 0});
    m_pos = rise;
    if (presenceUs > 0) {
        const uint32_t pf = rise + Samples(waitUs);
        const uint32_t pr = pf + Samples(presenceUs);
        m_wire.SetLevel(pf, false);
        m_wire.SetLevel(pr, true);
        // The presence field starts where the reset pulse ends, not at the falling edge of the
        // presence pulse.
        m_fields.push_back({OneWireFieldKind::Presence, rise, 0});
        m_pos = pr;
    }
    m_pos += Samples(m_timing.recoveryUs);
    return fall;
}

uint32_t OneWireSignal::Slot(double lowUs, double slotUs)
{
    const uint32_t fall = m_pos;
    m_wire.SetLevel(fall, false);
    m_wire.SetLevel(fall + Samples(lowUs), true);
    m_pos = fall + Samples(slotUs);
    return fall;
}

void OneWireSignal::Bits(uint64_t value, int bits)
{
    uint32_t first = m_pos;
    for (int k = 0; k < bits; ++k) {
        // Bits go out lowest first, and only the low time depends on the bit: value 1 over two
        // bits gives oneLowUs, then zeroLowUs.
        const uint32_t f = Slot(((value >> k) & 1) ? m_timing.oneLowUs : m_timing.zeroLowUs, m_timing.slotUs);
        if (k == 0)
            first = f;
    }
    m_fields.push_back({OneWireFieldKind::Data, first, value});
}

SignalTrace OneWireSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_wire, m_pos, length, m_rate);
}

} // namespace testsignals
