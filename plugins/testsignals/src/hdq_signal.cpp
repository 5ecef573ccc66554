// The HDQ line generator.
#include "testsignals/hdq_signal.h"

#include <cmath>

namespace testsignals {

// Draws a one-wire line that rests high and records where its parts begin. Break, Command and Byte
// append at the shared position m_pos and move it on, so the call order is the order on the wire.
// Bits go out low bit first, and a field is stamped with the falling edge of its first bit. Finish
// turns the collected levels into a trace.
HdqSignal::HdqSignal(const HdqLine& line) : m_line(line), m_wire(true) {}

uint32_t HdqSignal::Samples(double us) const
{
    return static_cast<uint32_t>(std::llround(us * 1e-6 * m_line.sampleRate));
}

void HdqSignal::Break(double lowUs, double recoveryUs)
{
    const uint32_t fall = m_pos;
    const uint32_t rise = fall + Samples(lowUs);
    m_wire.SetLevel(fall, false);
    m_wire.SetLevel(rise, true);
    m_fields.push_back({HdqFieldKind::Break, fall, 0});
    m_fields.push_back({HdqFieldKind::Recovery, rise, 0});
    m_pos = rise + Samples(recoveryUs);
}

// The cycle runs from falling edge to falling edge, so lowUs must stay below cycleUs for the line
// to be high again before the next bit.
uint32_t HdqSignal::Bit(double lowUs, double cycleUs)
{
    const uint32_t fall = m_pos;
    m_wire.SetLevel(fall, false);
    m_wire.SetLevel(fall + Samples(lowUs), true);
    m_pos = fall + Samples(cycleUs);
    return fall;
}

void HdqSignal::Command(uint8_t address, bool write, double rwCycleUs)
{
    uint32_t first = 0;
    for (int k = 0; k < 7; ++k) {
        const uint32_t f = Bit(((address >> k) & 1) != 0);
        if (k == 0)
            first = f;
    }
    m_fields.push_back({HdqFieldKind::Address, first, static_cast<uint64_t>(address & 0x7F)});
    // A positive rwCycleUs stretches or shortens just this bit's cycle, which moves the start of
    // whatever follows; zero or less keeps the line's own cycle.
    const uint32_t rw = Bit(write ? m_line.oneLowUs : m_line.zeroLowUs, rwCycleUs > 0 ? rwCycleUs : m_line.cycleUs);
    m_fields.push_back({write ? HdqFieldKind::Write : HdqFieldKind::Read, rw, 0});
}

void HdqSignal::Byte(uint8_t value, double lastCycleUs)
{
    uint32_t first = 0;
    for (int k = 0; k < 8; ++k) {
        const bool one = ((value >> k) & 1) != 0;
        // Only the eighth bit can take lastCycleUs, so the gap after a byte can vary while its
        // bits keep their timing.
        const double cycle = k == 7 && lastCycleUs > 0 ? lastCycleUs : m_line.cycleUs;
        const uint32_t f = Bit(one ? m_line.oneLowUs : m_line.zeroLowUs, cycle);
        if (k == 0)
            first = f;
    }
    m_fields.push_back({HdqFieldKind::Data, first, value});
}

SignalTrace HdqSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_wire, m_pos, length, m_line.sampleRate);
}

} // namespace testsignals
