// UART line generator.
#include "testsignals/uart_signal.h"

#include <algorithm>
#include <cmath>

namespace testsignals {

int UartParityBit(uint64_t value, int dataBits, int parity)
{
    int ones = 0;
    for (int i = 0; i < dataBits && i < 64; ++i)
        ones += static_cast<int>((value >> i) & 1u);
    // Odd: data plus parity hold an odd number of ones; even: an even number.
    return parity == 1 ? (ones % 2 == 0 ? 1 : 0) : (ones % 2);
}

UartSignal::UartSignal(const UartLine& line) : m_line(line), m_channel(!line.inverted) {}

void UartSignal::Drive(uint32_t position, bool logical)
{
    m_channel.SetLevel(position, m_line.inverted ? !logical : logical);
}

uint32_t UartSignal::Boundary(double start, double bits) const
{
    // The transmitter's bit clock runs from the start edge; the capture sees a
    // change at the first sample taken at or after it (a change that falls on
    // a sample, within rounding, is seen there).
    const double samples = bits * SamplesPerBit() - m_line.clock.phase;
    return static_cast<uint32_t>(std::max(start, std::ceil(start + samples - 1e-9)));
}

uint32_t UartSignal::EdgeAt(double start, double bits) const
{
    if (!(m_line.edgeJitter > 0))
        return Boundary(start, bits);
    // The same edge draws the same move: a hash of the seed, the character's
    // start and the edge's place in it, as a fraction in [0, 1).
    uint64_t z = (static_cast<uint64_t>(m_line.jitterSeed) << 40) ^ (static_cast<uint64_t>(start * 16) << 4) ^
                 static_cast<uint64_t>(bits * 2);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double u = static_cast<double>(z >> 11) * 0x1.0p-53;
    const double samples = (bits + (2 * u - 1) * m_line.edgeJitter) * SamplesPerBit() - m_line.clock.phase;
    // A start edge may come early too (never before the line's last change,
    // which lies a stop bit back).
    return static_cast<uint32_t>(std::max(0.0, std::ceil(start + samples - 1e-9)));
}

void UartSignal::Idle(uint32_t samples)
{
    Drive(m_pos, true);
    m_pos += samples;
    m_clock += samples;
}

void UartSignal::Glitch(uint32_t samples)
{
    Drive(m_pos, false);
    Drive(m_pos + samples, true);
    m_pos += samples;
    m_clock += samples;
}

uint32_t UartSignal::Character(uint64_t value) { return Emit(value, false, false); }
uint32_t UartSignal::CharacterBadParity(uint64_t value) { return Emit(value, true, false); }
uint32_t UartSignal::CharacterBadStop(uint64_t value) { return Emit(value, false, true); }

uint32_t UartSignal::Emit(uint64_t value, bool badParity, bool badStop)
{
    const double s = m_line.freeRunning ? m_clock : m_pos;
    const int n = m_line.dataBits;
    Drive(EdgeAt(s, 0), false);
    m_fields.push_back({UartFieldKind::Start, EdgeAt(s, 0), 0});
    for (int i = 0; i < n; ++i) {
        const int e = m_line.lsbFirst ? i : n - 1 - i;
        Drive(EdgeAt(s, 1 + i), ((value >> e) & 1u) != 0);
    }
    m_fields.push_back({UartFieldKind::Data, EdgeAt(s, 1), value});
    m_values.push_back(value);
    double bits = 1 + n;
    if (m_line.parity != 0) {
        int p = UartParityBit(value, n, m_line.parity);
        if (badParity)
            p ^= 1;
        Drive(EdgeAt(s, bits), p != 0);
        m_fields.push_back({badParity ? UartFieldKind::ParityError : UartFieldKind::ParityOk, EdgeAt(s, bits),
                            static_cast<uint64_t>(p)});
        bits += 1;
    }
    Drive(EdgeAt(s, bits), !badStop);
    if (!badStop)
        m_fields.push_back({UartFieldKind::Stop, EdgeAt(s, bits), 0});
    m_pos = Boundary(s, bits + m_line.stopBits);
    m_clock = m_line.freeRunning ? s + (bits + m_line.stopBits) * SamplesPerBit() : m_pos;
    Drive(m_pos, true);
    return EdgeAt(s, 0);
}

SignalTrace UartSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_channel, m_pos, length, m_line.sampleRate);
}

} // namespace testsignals
