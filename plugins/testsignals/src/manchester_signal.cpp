// The Manchester line generator.
#include "testsignals/manchester_signal.h"

#include <algorithm>
#include <cmath>

namespace testsignals {

namespace {
// Encodes bits as Manchester cells with an optional parity bit, edge jitter and cut-off frames.
// Frame builds the bit list with FrameBits and passes it to Bits, which places the first edge,
// draws the cells through Edge and moves m_pos to the end of the last cell. The table gives the
// distance in bits from the first edge to the start of the first cell for positions 1 to 5;
// position 0 is worked out separately in Bits.
constexpr double kPositionOffsets[6] = {0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
}

ManchesterSignal::ManchesterSignal(const ManchesterLine& line)
    : m_line(line), m_T(line.clock.SamplesPerBit(line.sampleRate, line.bitRate)), m_pos(line.clock.phase),
      m_channel(true), m_rng(line.seed)
{
}

// Changes the bit length from here on; edges already drawn and the current position stay.
void ManchesterSignal::Sender(double offset)
{
    m_line.clock.offset = offset;
    m_T = m_line.clock.SamplesPerBit(m_line.sampleRate, m_line.bitRate);
}

void ManchesterSignal::IdleBits(double bits)
{
    m_pos += bits * m_T;
}

void ManchesterSignal::Edge(double at, bool high)
{
    if (m_line.jitter > 0) {
        std::uniform_real_distribution<double> d(-m_line.jitter * m_T, m_line.jitter * m_T);
        at += d(m_rng);
    }
    const auto p = static_cast<uint32_t>(std::max(1.0, std::round(at)));
    // Keeps transitions strictly rising even when jitter would swap them: after an edge at 100,
    // one computed at 99 is placed at 101.
    m_channel.SetLevel(std::max(p, m_channel.Transitions().back() + 1), high);
}

std::vector<int> ManchesterSignal::FrameBits(const std::vector<uint32_t>& values, bool wrongParity) const
{
    std::vector<int> bits;
    int ones = 0;
    size_t word = 0;
    // Each value supplies up to eight bits, so a dataLength of 12 takes eight from the first and
    // the low four of the second. Missing values count as zero.
    for (int left = m_line.dataLength; left > 0; left -= 8, ++word) {
        const int n = std::min(left, 8);
        const uint32_t v = word < values.size() ? values[word] : 0;
        for (int b = 0; b < n; ++b) {
            const int bit = static_cast<int>((v >> (m_line.lsbFirst ? b : n - 1 - b)) & 1);
            ones += bit;
            bits.push_back(bit);
        }
    }
    if (m_line.parity != 2) {
        // odd parity: the ones of the frame, parity included, are odd
        int p = m_line.parity == 0 ? ((ones & 1) ? 0 : 1) : (ones & 1);
        bits.push_back(wrongParity ? 1 - p : p);
    }
    return bits;
}

ManchesterFrame ManchesterSignal::Frame(const std::vector<uint32_t>& values, bool wrongParity, int cutAfter)
{
    ManchesterFrame f = Bits(FrameBits(values, wrongParity), cutAfter);
    if (m_line.parity != 2)
        f.parityBit = FrameBits(values, wrongParity).back();
    return f;
}

ManchesterFrame ManchesterSignal::Bits(const std::vector<int>& bits, int cutAfter)
{
    ManchesterFrame f;
    if (bits.empty())
        return f;
    const int index = std::clamp(m_line.position, 0, 5);
    const double X = kPositionOffsets[index];
    const bool first = FirstHalf(bits[0]);
    // The level the idle line must have before the first edge: at "Pre0.5Bit"
    // the first edge is the first mid-cell edge, at "0Bit" it opens the first cell.
    bool idle = m_channel.Level();
    if (index == 0)
        idle = first;
    else if (index == 1)
        idle = !first;
    // If the line rests at the wrong level, it is switched first and held for three bits, which
    // sets this edge apart from the frame.
    if (idle != m_channel.Level()) {
        Edge(m_pos, idle);
        m_pos += 3 * m_T;
    }
    double cell;
    f.firstEdge = static_cast<uint32_t>(std::round(m_pos));
    if (index == 0) {
        // The first edge is the middle of the first cell here, so the cell began half a bit
        // earlier.
        cell = m_pos - m_T / 2;
    } else {
        Edge(m_pos, !m_channel.Level());
        cell = m_pos + X * m_T;
    }
    const int cells = cutAfter >= 0 ? std::min<int>(cutAfter, static_cast<int>(bits.size())) : static_cast<int>(bits.size());
    for (int i = 0; i < static_cast<int>(bits.size()); ++i) {
        const double c = cell + i * m_T;
        f.cells.push_back(static_cast<uint32_t>(std::round(c)));
        // Cells past the cut are still listed and still take up time, but no edges are drawn for
        // them.
        if (i >= cells)
            continue;
        const bool half = FirstHalf(bits[i]);
        // An edge at the cell boundary is needed only when the line is not already at the level of
        // the first half.
        if (!(index == 0 && i == 0) && m_channel.Level() != half)
            Edge(c, half);
        Edge(c + m_T / 2, !half);
    }
    f.end = static_cast<uint32_t>(std::round(cell + bits.size() * m_T));
    m_pos = cell + bits.size() * m_T;
    return f;
}

SignalTrace ManchesterSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_channel, static_cast<uint32_t>(std::ceil(m_pos)), length, m_line.sampleRate);
}

} // namespace testsignals
