// The Microwire bus generator.
#include "testsignals/microwire_signal.h"

#include <cmath>

namespace testsignals {

// Generates SK, CS and data levels for Microwire transfers and logs selects, releases and words.
// Frame wraps the bits in a chip select, while Burst sends them without moving CS and logs the
// select and release positions itself. Both rely on Clock, which draws the periods and advances
// m_pos.
MicrowireSignal::MicrowireSignal(const MicrowireLine& line)
    : m_line(line), m_sk(false), m_cs(!line.selectActiveHigh), m_data(false)
{
    const double bit = std::round(line.sampleRate / line.clockHz);
    m_bit = bit < 2 ? 2u : static_cast<uint32_t>(bit);
}

void MicrowireSignal::Idle(uint32_t samples)
{
    m_pos += samples;
}

std::vector<bool> MicrowireSignal::BitsOf(uint64_t value, int count)
{
    std::vector<bool> bits;
    // The highest bit comes first; count must not exceed 64, the width of the value.
    for (int i = count - 1; i >= 0; --i)
        bits.push_back(((value >> i) & 1) != 0);
    return bits;
}

uint32_t MicrowireSignal::Clock(const std::vector<bool>& bits)
{
    uint32_t first = 0;
    for (size_t n = 0; n < bits.size(); ++n) {
        // Data changes at the start of the period while SK is low, half a period before the rise.
        m_data.SetLevel(m_pos, bits[n]);
        const uint32_t rise = m_pos + m_bit / 2;
        m_sk.SetLevel(rise, true);
        m_sk.SetLevel(m_pos + m_bit, false);
        if (n == 0)
            first = rise;
        // Opens a new word every eight bits, so 12 bits are logged as a word of 8 and one of 4. It
        // also guarantees that back() below is a word.
        if (n % 8 == 0)
            m_fields.push_back({MicrowireFieldKind::Word, rise, 0, 0});
        MicrowireField& w = m_fields.back();
        w.value = w.value << 1 | (bits[n] ? 1 : 0);
        ++w.bits;
        m_pos += m_bit;
    }
    return first;
}

uint32_t MicrowireSignal::Frame(const std::vector<bool>& bits)
{
    const uint32_t at = m_pos;
    m_cs.SetLevel(at, m_line.selectActiveHigh);
    m_fields.push_back({MicrowireFieldKind::Select, at, 0, 0});
    m_pos += m_bit / 2;
    Clock(bits);
    // CS is held for half a bit after the last clock, and the pause after the release separates it
    // from the next frame.
    m_pos += m_bit / 2;
    m_cs.SetLevel(m_pos, !m_line.selectActiveHigh);
    m_fields.push_back({MicrowireFieldKind::Release, m_pos, 0, 0});
    m_pos += m_bit / 2;
    return at;
}

uint32_t MicrowireSignal::Burst(const std::vector<bool>& bits)
{
    // Without a CS edge, the select is placed on the first SK rise that Clock will draw.
    m_fields.push_back({MicrowireFieldKind::Select, m_pos + m_bit / 2, 0, 0});
    const uint32_t first = Clock(bits);
    m_fields.push_back({MicrowireFieldKind::Release, m_pos, 0, 0});
    return first;
}

SignalTrace MicrowireSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    t.length = length < m_pos + 1 ? m_pos + 1 : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_sk.Transitions(), m_cs.Transitions(), m_data.Transitions()};
    return t;
}

} // namespace testsignals
