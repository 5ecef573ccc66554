// The Miller line generator.
#include "testsignals/miller_signal.h"

#include <algorithm>
#include <cmath>

namespace testsignals {

// Builds one Miller-coded line as a list of level changes. The cursor m_pos stays in fractional
// samples and is rounded only where an edge or a reported position is written, so rounding errors
// do not add up over a frame. Frame gets its bits from FrameBits, and Cells turns them into edges
// and leaves the cursor at the end of the last cell.
MillerSignal::MillerSignal(const MillerLine& line)
    : m_line(line), m_T(line.clock.SamplesPerBit(line.sampleRate, line.bitRate)), m_pos(line.clock.phase),
      m_channel(true), m_rng(line.seed)
{
}

void MillerSignal::IdleBits(double bits)
{
    m_pos += bits * m_T;
}

void MillerSignal::Toggle(double at)
{
    // The shift stays in the local value, so jitter moves this edge but not the cursor the next
    // edges are reckoned from.
    if (m_line.jitter > 0) {
        std::uniform_real_distribution<double> d(-m_line.jitter * m_T, m_line.jitter * m_T);
        at += d(m_rng);
    }
    const auto p = static_cast<uint32_t>(std::max(1.0, std::round(at)));
    // Each edge lands at least one sample after the last one: with the last at 40, a request for
    // 39.6 is written at 41.
    m_channel.SetLevel(std::max(p, m_channel.Transitions().back() + 1), !m_channel.Level());
}

void MillerSignal::EdgeAt(double bits)
{
    m_pos += bits * m_T;
    Toggle(m_pos);
}

std::vector<int> MillerSignal::FrameBits(const std::vector<uint32_t>& values, bool wrongParity) const
{
    std::vector<int> bits = {m_line.startBit};
    int ones = 0;
    size_t word = 0;
    for (int left = m_line.dataLength; left > 0; left -= 8, ++word) {
        const int n = std::min(left, 8);
        const uint32_t v = word < values.size() ? values[word] : 0;
        for (int b = n - 1; b >= 0; --b) {
            const int bit = static_cast<int>((v >> b) & 1);
            ones += bit;
            bits.push_back(bit);
        }
    }
    if (m_line.parity != 2) {
        // Parity 0 makes the number of ones odd, the other setting makes it even; the start bit is
        // not counted. Three ones give 0 and 1 respectively.
        const int p = m_line.parity == 0 ? ((ones & 1) ? 0 : 1) : (ones & 1);
        bits.push_back(wrongParity ? 1 - p : p);
    }
    if (m_line.stopBit)
        bits.push_back(0);
    return bits;
}

MillerFrame MillerSignal::Frame(const std::vector<uint32_t>& values, bool wrongParity)
{
    const std::vector<int> bits = FrameBits(values, wrongParity);
    MillerFrame f = Cells(bits);
    if (m_line.parity != 2)
        f.parityBit = bits[bits.size() - (m_line.stopBit ? 2 : 1)];
    return f;
}

MillerFrame MillerSignal::Cells(const std::vector<int>& bits)
{
    MillerFrame f;
    if (bits.empty())
        return f;
    // A start bit 1 is found by its middle edge, a start bit 0 by its leading edge.
    const double cell = bits[0] == 1 ? m_pos - m_T / 2 : m_pos;
    f.firstEdge = static_cast<uint32_t>(std::round(m_pos));
    if (bits[0] != 1)
        Toggle(cell);
    for (size_t i = 0; i < bits.size(); ++i) {
        const double c = cell + static_cast<double>(i) * m_T;
        f.cells.push_back(static_cast<uint32_t>(std::round(c)));
        // A 0 after a 1 gets no edge. Bits 1 0 0 with the first cell at 100 and 10 samples a bit
        // toggle at 105 and 120.
        if (i > 0 && bits[i] == 0 && bits[i - 1] == 0)
            Toggle(c);
        if (bits[i] == 1)
            Toggle(c + m_T / 2);
    }
    m_pos = cell + static_cast<double>(bits.size()) * m_T;
    f.end = static_cast<uint32_t>(std::round(m_pos));
    return f;
}

SignalTrace MillerSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_channel, static_cast<uint32_t>(std::ceil(m_pos)), length, m_line.sampleRate);
}

} // namespace testsignals
