// The PS/2 line generator.
#include "testsignals/ps2_signal.h"

#include <bit>
#include <cmath>

namespace testsignals {

// Draws PS/2 bytes on a clock and a data line and records their fields along the way. The
// constructor fixes the clock's low and high times and the data hold in samples, and FrameBits
// lays out the 11 bits both directions share. DeviceByte changes data while the clock is high,
// HostByte while it is low; both begin at m_pos and leave it one hold time after their last clock
// rise. Parity is odd: 0x03 has two ones, so its parity bit is 1.
int Ps2ParityBit(uint8_t value)
{
    return (std::popcount(value) % 2) == 0 ? 1 : 0;
}

Ps2Signal::Ps2Signal(const Ps2Line& line) : m_line(line), m_clk(true), m_data(true)
{
    const double period = std::round(line.sampleRate / line.clockHz);
    const uint32_t t = period < 4 ? 4u : static_cast<uint32_t>(period);
    m_low = t / 2;
    m_high = t - m_low;
    const uint32_t half = m_low < m_high ? m_low : m_high;
    // The hold ends up between 1 and half - 1, so data changes between clock edges and not on one.
    // A period of 80 samples with a negative dataHold gives 40 low, 40 high and a hold of 20.
    m_hold = line.dataHold < 0 ? half / 2 : static_cast<uint32_t>(line.dataHold);
    if (m_hold >= half)
        m_hold = half - 1;
    if (m_hold == 0)
        m_hold = 1;
}

void Ps2Signal::Idle(uint32_t samples)
{
    m_pos += samples;
}

std::vector<bool> Ps2Signal::FrameBits(uint8_t value, bool badParity, bool stop) const
{
    std::vector<bool> bits{false};
    for (int k = 0; k < 8; ++k)
        bits.push_back(((value >> (m_line.lsbFirst ? k : 7 - k)) & 1) != 0);
    // The inequality flips the parity bit when badParity is set.
    bits.push_back((Ps2ParityBit(value) != 0) != badParity);
    bits.push_back(stop);
    return bits;
}

uint32_t Ps2Signal::DeviceByte(uint8_t value, bool badParity, bool badStop)
{
    const std::vector<bool> bits = FrameBits(value, badParity, !badStop);
    // The start bit shows one setup time before the first falling edge.
    const uint32_t setup = m_high - m_hold;
    uint32_t fall = m_pos + setup;
    m_data.SetLevel(m_pos, false);
    const uint32_t first = fall;
    for (size_t k = 0; k < bits.size(); ++k) {
        m_clk.SetLevel(fall, false);
        uint32_t low = m_low;
        // The + 1 steps over the start bit, so m_stretchBit counts data bits from 0. Later edges
        // are reckoned from this rise and move along with it.
        if (m_stretchBit >= 0 && k == static_cast<size_t>(m_stretchBit) + 1)
            low += m_stretch;
        const uint32_t rise = fall + low;
        m_clk.SetLevel(rise, true);
        if (k == 0)
            Field(Ps2FieldKind::Start, fall);
        else if (k == 1)
            Field(Ps2FieldKind::Data, fall, value);
        else if (k == 9)
            Field(bits[9] == (Ps2ParityBit(value) != 0) ? Ps2FieldKind::ParityOk : Ps2FieldKind::ParityError, fall,
                  bits[9]);
        else if (k == 10)
            Field(badStop ? Ps2FieldKind::BadStop : Ps2FieldKind::Stop, fall);
        // The next bit shows while the clock is high.
        if (k + 1 < bits.size())
            m_data.SetLevel(rise + m_hold, bits[k + 1]);
        fall = rise + m_high;
        if (k + 1 == bits.size()) {
            m_data.SetLevel(rise + m_hold, true);
            Field(Ps2FieldKind::DeviceToHost, rise);
            m_pos = rise + m_hold;
        }
    }
    // The stretch applies to one byte only.
    m_stretchBit = -1;
    m_stretch = 0;
    return first;
}

void Ps2Signal::DeviceBytes(const std::vector<uint8_t>& bytes, uint32_t gap)
{
    for (uint8_t b : bytes) {
        DeviceByte(b);
        Idle(gap);
    }
}

uint32_t Ps2Signal::HostByte(uint8_t value, Ps2Ack ack, bool badParity)
{
    const std::vector<bool> bits = FrameBits(value, badParity, true);
    const uint32_t inhibit = static_cast<uint32_t>(std::lround(m_line.inhibitUs * 1e-6 * m_line.sampleRate));
    // Request to send: clock low, then data low, then the clock released.
    const uint32_t clockLow = m_pos;
    m_clk.SetLevel(clockLow, false);
    const uint32_t release = clockLow + (inhibit < 4 ? 4 : inhibit);
    // Data falls in the last quarter of the inhibit time: clock low at 100 and release at 200 put
    // it at 175. The minimum of 4 samples keeps that quarter from being 0.
    m_data.SetLevel(release - (release - clockLow) / 4, false);
    m_clk.SetLevel(release, true);
    Field(Ps2FieldKind::Start, release);
    // The device clocks: the host changes data while the clock is low.
    uint32_t fall = release + m_high;
    // Bit 0, the start bit, is already on the line from the request to send.
    for (size_t k = 1; k < bits.size(); ++k) {
        m_clk.SetLevel(fall, false);
        m_data.SetLevel(fall + m_hold, bits[k]);
        const uint32_t rise = fall + m_low;
        m_clk.SetLevel(rise, true);
        if (k == 1)
            Field(Ps2FieldKind::Data, rise, value);
        else if (k == 9)
            Field(bits[9] == (Ps2ParityBit(value) != 0) ? Ps2FieldKind::ParityOk : Ps2FieldKind::ParityError, rise,
                  bits[9]);
        else if (k == 10)
            Field(Ps2FieldKind::Stop, rise);
        fall = rise + m_high;
        m_pos = rise + m_hold;
    }
    if (ack == Ps2Ack::None)
        return release;
    // The acknowledge: the device pulls data low after the stop bit and clocks once more.
    const uint32_t stopRise = fall - m_high;
    // Without an acknowledge data simply stays high, as the stop bit left it.
    if (ack == Ps2Ack::Ack)
        m_data.SetLevel(stopRise + m_hold, false);
    m_clk.SetLevel(fall, false);
    Field(ack == Ps2Ack::Ack ? Ps2FieldKind::Ack : Ps2FieldKind::Nack, fall);
    const uint32_t rise = fall + m_low;
    m_clk.SetLevel(rise, true);
    m_data.SetLevel(rise + m_hold, true);
    Field(Ps2FieldKind::HostToDevice, rise);
    m_pos = rise + m_hold;
    return release;
}

void Ps2Signal::ClockPulse()
{
    const uint32_t fall = m_pos + m_high;
    m_clk.SetLevel(fall, false);
    m_clk.SetLevel(fall + m_low, true);
    m_pos = fall + m_low;
}

SignalTrace Ps2Signal::Finish(uint32_t length) const
{
    SignalTrace t;
    // A length that is too short is raised, so nothing drawn is cut off.
    t.length = length < m_pos ? m_pos : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_clk.Transitions(), m_data.Transitions()};
    return t;
}

} // namespace testsignals
