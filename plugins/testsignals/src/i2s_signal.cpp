// The I2S bus generator.
#include "testsignals/i2s_signal.h"

#include <cmath>

namespace testsignals {

// Renders audio words as LRCK, SCLK and SD levels and keeps the list of words a decoder should
// find. Stream lays the words out by format and draws them one clock period at a time through
// Period, which advances the shared m_pos. LRCK starts opposite to its level for the first left
// word, so that the first half-frame opens with an edge.
I2sSignal::I2sSignal(const I2sLine& line)
    : m_line(line), m_lrck(line.format == I2sFormat::Standard), m_sclk(true), m_sd(false)
{
    const double bit = std::round(line.sampleRate / line.clockHz);
    m_bit = bit < 2 ? 2u : static_cast<uint32_t>(bit);
    m_pos = 4 * m_bit; // the lines rest first
}

std::vector<bool> I2sSignal::BitsOf(uint64_t value, int count)
{
    std::vector<bool> bits;
    // Shifting a 64-bit value by 64 or more is undefined, so higher places are filled with zeros:
    // a count of 66 starts with two of them.
    for (int i = count - 1; i >= 0; --i)
        bits.push_back(i < 64 && ((value >> i) & 1) != 0);
    return bits;
}

// The three lines change together on the falling SCLK edge, so data is steady at the rise, whose
// position is returned.
uint32_t I2sSignal::Period(bool ws, bool sd)
{
    m_sclk.SetLevel(m_pos, false);
    m_lrck.SetLevel(m_pos, ws);
    m_sd.SetLevel(m_pos, sd);
    const uint32_t rise = m_pos + m_bit / 2;
    m_sclk.SetLevel(rise, true);
    m_pos += m_bit;
    return rise;
}

void I2sSignal::Stream(const std::vector<std::vector<bool>>& words)
{
    const int n = m_line.bits;
    if (m_line.format == I2sFormat::Dsp) {
        const int after = m_line.slot > 0 ? m_line.slot : 2 * n;
        // The bound is inclusive: two words give one frame plus a silent one, while three give two
        // frames, the second with an empty right word.
        for (size_t w = 0; w <= words.size(); w += 2) {
            const bool silent = w >= words.size();
            Period(true, false); // the frame-sync pulse
            for (int p = 0; p < after; ++p) {
                const size_t which = w + (p < n ? 0 : 1);
                const int b = p < n ? p : p - n;
                // The tests before the index stop reads past the list or the word. Words must hold
                // at least m_line.bits entries.
                const bool sd = !silent && p < 2 * n && which < words.size() && words[which][static_cast<size_t>(b)];
                const uint32_t rise = Period(false, sd);
                if ((p == 0 || p == n) && p < after)
                    m_words.push_back({p == 0, rise, silent || which >= words.size() ? std::vector<bool>(n) : words[which]});
            }
        }
        return;
    }
    const int slot = m_line.slot > 0 ? m_line.slot : n;
    // Period p of half-frame k carries bit p - first of word k.
    const int first = m_line.format == I2sFormat::Standard ? 1 : m_line.format == I2sFormat::Left ? 0 : slot - n;
    // The extra half-frame closes the last word with an LRCK edge and, in the standard format with
    // a full slot, carries its last bit.
    const size_t halves = words.size() + 1;
    for (size_t k = 0; k < halves; ++k) {
        // Standard: LRCK low for the left word; Left and Right: high for the left word.
        const bool left = k % 2 == 0;
        const bool ws = m_line.format == I2sFormat::Standard ? !left : left;
        const uint32_t edge = m_pos;
        for (int p = 0; p < slot; ++p) {
            bool sd = false;
            const int b = p - first;
            if (b >= 0 && b < n && k < words.size())
                sd = words[k][static_cast<size_t>(b)];
            // The standard format's last bit spills into the next half-frame's first period.
            if (m_line.format == I2sFormat::Standard && p == 0 && k > 0 && slot == n)
                sd = words[k - 1][static_cast<size_t>(n - 1)];
            Period(ws, sd);
        }
        // Here the position is the LRCK edge, whereas the Dsp branch stores the SCLK rise of the
        // word's first bit.
        m_words.push_back({left, edge, k < words.size() ? words[k] : std::vector<bool>(static_cast<size_t>(n))});
    }
}

SignalTrace I2sSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    t.length = length < m_pos + 1 ? m_pos + 1 : length;
    t.sampleRate = m_line.sampleRate;
    t.channels = {m_lrck.Transitions(), m_sclk.Transitions(), m_sd.Transitions()};
    return t;
}

} // namespace testsignals
