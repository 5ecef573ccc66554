// The SSI bus generator.
#include "testsignals/ssi_signal.h"

#include <cmath>

namespace testsignals {

// Generates the clock, frame sync and data lines of an SSI bus from one advancing write position,
// and keeps for each frame the sync edge and the sampling positions of its words. Frame and Clocks
// both move through Period, which draws one clock cycle. PlaceTdmFrameSync works afterwards on a
// finished trace and rewrites its sync channel from the frames kept by the signal.
SsiSignal::SsiSignal(const SsiLine& line)
    : m_line(line), m_slk(false), m_fs(!line.fsRising), m_data(false)
{
    const double bit = std::round(line.sampleRate / line.clockHz);
    m_bit = bit < 2 ? 2u : static_cast<uint32_t>(bit);
}

void SsiSignal::Idle(uint32_t samples)
{
    m_pos += samples;
}

uint32_t SsiSignal::Period(bool level)
{
    const uint32_t rise = m_pos + m_bit / 2;
    const uint32_t fall = m_pos + m_bit;
    // Data changes half a period before the edge that samples it: at the period's start for rising
    // sampling, at the rise for falling.
    m_data.SetLevel(m_line.samplingRising ? m_pos : rise, level);
    m_slk.SetLevel(rise, true);
    m_slk.SetLevel(fall, false);
    m_pos = fall;
    return m_line.samplingRising ? rise : fall;
}

void SsiSignal::Clocks(int periods)
{
    for (int n = 0; n < periods; ++n)
        Period(false);
}

void SsiSignal::Frame(const std::vector<uint64_t>& words, bool withFs)
{
    SsiFrame frame;
    // Signed, because a negative fsOffset can reach before sample 0; position 3 with offset -10 is
    // clamped to 0.
    const int64_t edge = static_cast<int64_t>(m_pos) + m_line.fsOffset;
    frame.fsEdge = withFs ? static_cast<uint32_t>(edge < 0 ? 0 : edge) : m_pos + m_bit / 2;
    if (withFs)
        m_fs.SetLevel(frame.fsEdge, m_line.fsRising);
    int period = 0;
    for (uint64_t w : words) {
        SsiWord word{0, 0, w};
        for (int n = 0; n < m_line.bits; ++n) {
            const int shift = m_line.lsbFirst ? n : m_line.bits - 1 - n;
            const uint32_t at = Period(((w >> shift) & 1) != 0);
            if (n == 0)
                word.start = at;
            word.end = at;
            // Periods count across words, so with 16-bit words and fsBits 32 the sync ends after
            // the second word.
            if (withFs && ++period == m_line.fsBits)
                m_fs.SetLevel(m_pos, !m_line.fsRising);
        }
        frame.words.push_back(word);
    }
    // Ends the sync when fsBits exceeds the bits in the frame and the loop never matched.
    if (withFs)
        m_fs.SetLevel(m_pos, !m_line.fsRising);
    m_frames.push_back(frame);
}

SignalTrace SsiSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    t.length = length < m_pos + 1 ? m_pos + 1 : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_slk.Transitions(), m_fs.Transitions(), m_data.Transitions()};
    return t;
}

void PlaceTdmFrameSync(SignalTrace& trace, const SsiSignal& signal)
{
    // The sampling edge before the first bit: the period's start (a fall), or the rise before it.
    const uint32_t half = signal.BitSamples() / 2;
    const uint32_t lead = signal.Line().samplingRising ? half : 0;
    trace.channels[1] = {0, 0};
    // Every frame needs at least one word. With rising sampling, 10-sample bits and an unsynced
    // 8-bit word from 100, fsEdge 105 and end 175 become 100 and 180.
    for (const SsiFrame& f : signal.Frames())
        trace.channels[1].insert(trace.channels[1].end(), {f.fsEdge - lead, f.words[0].end + half});
}

} // namespace testsignals
