// The SPI bus generator.
#include "testsignals/spi_signal.h"

#include <cmath>

namespace testsignals {

// Lays down the clock, select and data levels of an SPI bus by moving one write position, m_pos,
// forward and setting levels at it, while m_fields notes where each select, word and release
// falls. Frame runs Select, Words and Release, and Words goes through Bits to Bit, the method that
// drives the data line. The calls must follow bus order, since m_pos only advances. Finish copies
// the lines into a trace and can be called at any point.
SpiSignal::SpiSignal(const SpiLine& line)
    : m_line(line), m_sclk(line.cpol != 0), m_ss(line.selectActiveLow), m_data(false)
{
    const double bit = std::round(line.sampleRate / line.clockHz);
    m_bit = bit < 2 ? 2u : static_cast<uint32_t>(bit);
}

void SpiSignal::Idle(uint32_t samples)
{
    m_pos += samples;
}

uint32_t SpiSignal::Select()
{
    const uint32_t at = m_pos;
    m_ss.SetLevel(at, !m_line.selectActiveLow);
    m_fields.push_back({SpiFieldKind::Select, at, 0, at});
    // Half a bit of set-up before the first clock edge.
    m_pos += m_bit / 2;
    return at;
}

uint32_t SpiSignal::Release()
{
    m_pos += m_bit / 2;
    const uint32_t at = m_pos;
    m_ss.SetLevel(at, m_line.selectActiveLow);
    m_fields.push_back({SpiFieldKind::Release, at, 0, at});
    m_pos += m_bit / 2;
    return at;
}

uint32_t SpiSignal::Bit(bool level)
{
    const bool idle = m_line.cpol != 0;
    // With an odd m_bit the first half is the shorter one: 5 samples put the edges at m_pos + 2
    // and m_pos + 5.
    const uint32_t leading = m_pos + m_bit / 2;
    const uint32_t trailing = m_pos + m_bit;
    if (m_line.cpha == 0) {
        // DATA is set before the leading edge, here at the start of the bit period.
        m_data.SetLevel(m_pos, level);
        m_sclk.SetLevel(leading, !idle);
        m_sclk.SetLevel(trailing, idle);
        m_pos = trailing;
        return leading;
    }
    // With CPHA 1 the data changes on the leading edge and is sampled on the trailing one, so that
    // is the position returned.
    m_sclk.SetLevel(leading, !idle);
    m_data.SetLevel(leading, level);
    m_sclk.SetLevel(trailing, idle);
    m_pos = trailing;
    return trailing;
}

uint32_t SpiSignal::Bits(uint64_t value, int count, uint32_t* last)
{
    // A count of 0 returns 0 and leaves *last untouched.
    uint32_t first = 0;
    for (int n = 0; n < count; ++n) {
        const uint32_t at = Bit(SpiWordBit(value, count, n, m_line.lsbFirst));
        if (n == 0)
            first = at;
        if (last)
            *last = at;
    }
    return first;
}

void SpiSignal::Words(const std::vector<uint64_t>& words)
{
    for (uint64_t w : words) {
        uint32_t last = 0;
        const uint32_t first = Bits(w, m_line.bits, &last);
        // The field spans sampling edges: 8 bits of 10 samples from position 100 with CPHA 0 give
        // 105 to 175.
        m_fields.push_back({SpiFieldKind::Data, first, w, last});
    }
}

uint32_t SpiSignal::Frame(const std::vector<uint64_t>& words)
{
    const uint32_t at = Select();
    Words(words);
    Release();
    return at;
}

void SpiSignal::ForceClock(bool high)
{
    m_sclk.SetLevel(m_pos, high);
}

SignalTrace SpiSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    // A level set at m_pos needs a sample of its own, hence at least m_pos + 1.
    t.length = length < m_pos + 1 ? m_pos + 1 : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_sclk.Transitions(), m_ss.Transitions(), m_data.Transitions()};
    return t;
}

} // namespace testsignals
