// I2S bus generator: audio words in, LRCK, SCLK and SD transition lists and
// the fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

enum class I2sFormat { Standard = 0, Left = 1, Right = 2, Dsp = 3 };

// Stream settings. SCLK falls at the start of each bit period and rises in its
// middle; SD and LRCK change on the falls, SD is read on the rises.
struct I2sLine {
    double sampleRate = 25e6;  // Hz
    double clockHz = 3.072e6;  // SCLK rate
    int bits = 16;             // word length
    int slot = 0;              // clocks per half-frame (0: bits); DSP: clocks after the pulse of each frame (0: 2 x bits)
    I2sFormat format = I2sFormat::Standard;
};

struct I2sWord {
    bool left;
    uint32_t position;        // the LRCK edge of its half-frame (DSP: the rise that reads its first bit)
    std::vector<bool> bits;   // most significant first
};

// Channel 0 of the trace is LRCK, 1 SCLK, 2 SD.
class I2sSignal {
public:
    explicit I2sSignal(const I2sLine& line = {});
    // Words alternating left and right (an even count), each of line.bits bits,
    // followed by one silent half-frame (DSP: frame) that closes the last word;
    // Words() lists the silent ones too, their bits all zero.
    void Stream(const std::vector<std::vector<bool>>& words);
    // The bits of value, most significant first.
    static std::vector<bool> BitsOf(uint64_t value, int count);

    uint32_t Position() const { return m_pos; }
    uint32_t BitSamples() const { return m_bit; }
    SignalTrace Finish(uint32_t length) const;
    const std::vector<I2sWord>& Words() const { return m_words; }

private:
    // One clock period: SD (and LRCK) set on the fall; the rise's position.
    uint32_t Period(bool ws, bool sd);

    I2sLine m_line;
    uint32_t m_bit;
    ChannelLine m_lrck, m_sclk, m_sd;
    uint32_t m_pos = 0;
    std::vector<I2sWord> m_words;
};

} // namespace testsignals
