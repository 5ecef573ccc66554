// The I2C bus generator.
#include "testsignals/i2c_signal.h"

#include <cmath>

namespace testsignals {

// Builds SDA and SCL waveforms from start, bit, acknowledge and stop steps, and notes a field for
// each decoded part. All steps share m_pos; Start and Bit leave it on a falling SCL edge, which is
// where the next Bit, Stop or repeated Start expects it. Transaction chains the steps into a whole
// transfer, and Finish returns SDA as the first channel and SCL as the second.
I2cSignal::I2cSignal(const I2cLine& line) : m_line(line), m_sda(true), m_scl(true)
{
    const double bit = std::round(line.sampleRate / line.clockHz);
    m_bit = bit < 4 ? 4u : static_cast<uint32_t>(bit);
    m_delay = line.dataDelay < 0 ? m_bit / 4 : static_cast<uint32_t>(line.dataDelay);
    // SDA has to change while SCL is low, so the delay is kept under half a bit. With the smallest
    // bit of 4 samples, a requested delay of 5 becomes 1.
    if (m_delay >= m_bit / 2)
        m_delay = m_bit / 2 - 1;
}

void I2cSignal::Idle(uint32_t samples)
{
    m_pos += samples;
}

uint32_t I2cSignal::Start(uint32_t hold)
{
    if (hold == 0)
        hold = m_bit / 2;
    // A low SCL means a transfer is still open. Both lines are first brought high so that SDA can
    // fall again under a high clock, which makes a repeated start.
    if (!m_scl.Level()) {
        m_sda.SetLevel(m_pos + m_delay, true);
        m_scl.SetLevel(m_pos + m_bit / 2, true);
        m_pos += m_bit / 2;
    }
    const uint32_t fall = m_pos + m_bit / 2;
    m_sda.SetLevel(fall, false);
    Field(I2cFieldKind::Start, fall);
    m_scl.SetLevel(fall + hold, false);
    m_pos = fall + hold;
    return fall;
}

uint32_t I2cSignal::Bit(bool level)
{
    m_sda.SetLevel(m_pos + m_delay, level);
    const uint32_t rise = m_pos + m_bit / 2;
    m_scl.SetLevel(rise, true);
    // The high half takes the odd sample: a bit of 5 is 2 low and 3 high.
    m_pos = rise + (m_bit - m_bit / 2);
    m_scl.SetLevel(m_pos, false);
    return rise;
}

// Sends the highest bit first and returns the SCL rise of that bit, which the callers use as the
// field position; with no bits it returns 0.
uint32_t I2cSignal::Bits(uint64_t value, int bits)
{
    uint32_t first = 0;
    for (int i = bits - 1; i >= 0; --i) {
        const uint32_t rise = Bit(((value >> i) & 1) != 0);
        if (i == bits - 1)
            first = rise;
    }
    return first;
}

void I2cSignal::Address(uint64_t address, int bits, bool read, bool ack, bool rwBit)
{
    Field(I2cFieldKind::Address, Bits(address, bits), address);
    if (rwBit) {
        const uint32_t rw = Bit(read);
        Field(read ? I2cFieldKind::Read : I2cFieldKind::Write, rw, read ? 1 : 0);
    }
    Field(ack ? I2cFieldKind::AddrAck : I2cFieldKind::AddrNack, Bit(!ack));
}

void I2cSignal::Data(uint64_t value, bool ack, int bits)
{
    Field(I2cFieldKind::Data, Bits(value, bits), value);
    Field(ack ? I2cFieldKind::DataAck : I2cFieldKind::DataNack, Bit(!ack));
}

uint32_t I2cSignal::Stop(uint32_t setup)
{
    if (setup == 0)
        setup = m_bit / 2;
    // SDA goes low while SCL is still low, so that its later rise under a high SCL reads as a
    // stop.
    m_sda.SetLevel(m_pos + m_delay, false);
    const uint32_t rise = m_pos + m_bit / 2;
    m_scl.SetLevel(rise, true);
    m_sda.SetLevel(rise + setup, true);
    Field(I2cFieldKind::Stop, rise + setup);
    m_pos = rise + setup;
    return m_pos;
}

void I2cSignal::Transaction(uint8_t address7, bool read, const std::vector<uint8_t>& bytes)
{
    Start();
    Address(address7, 7, read, true);
    // The last byte of a read is answered with NACK, the others with ACK; written bytes are all
    // acknowledged.
    for (size_t i = 0; i < bytes.size(); ++i)
        Data(bytes[i], !(read && i + 1 == bytes.size()));
    Stop();
    Idle(m_bit);
}

SignalTrace I2cSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    // One sample past m_pos keeps an edge drawn exactly at m_pos, such as the SDA rise of Stop,
    // inside the trace.
    t.length = length < m_pos + 1 ? m_pos + 1 : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_sda.Transitions(), m_scl.Transitions()};
    return t;
}

} // namespace testsignals
