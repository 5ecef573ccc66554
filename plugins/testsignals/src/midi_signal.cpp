// MIDI line generator.
#include "testsignals/midi_signal.h"

#include <cmath>

namespace testsignals {

// Produces MIDI bytes in two ways: through a UartSignal set up with the MIDI line settings, or
// directly with exact fractional timing. Both use an inverted line that idles low.
UartLine MidiUartLine(double sampleRate)
{
    UartLine u;
    u.sampleRate = sampleRate;
    u.baud = 31250;
    u.dataBits = 8;
    u.parity = 0;
    u.stopBits = 1;
    u.lsbFirst = true;
    u.inverted = true;
    return u;
}

std::vector<uint32_t> MidiBytes(UartSignal& line, const std::vector<uint8_t>& bytes, double gapBits)
{
    std::vector<uint32_t> starts;
    for (uint8_t b : bytes) {
        starts.push_back(line.Character(b));
        // The gap follows the last byte too and is rounded to whole samples.
        if (gapBits > 0)
            line.Idle(static_cast<uint32_t>(std::lround(gapBits * line.SamplesPerBit())));
    }
    return starts;
}

MidiStream MidiStreamAt(double sampleRate, double startTime, const std::vector<uint8_t>& bytes,
                        const std::vector<double>& gapBits, uint32_t tailSamples)
{
    MidiStream out;
    out.bitTime = sampleRate / 31250.0;
    ChannelLine line(false); // idles low
    // Gives the first sample at or after an edge. The small allowance stops a tiny floating-point
    // excess from pushing an exact position up by one.
    auto seen = [](double t) { return static_cast<uint32_t>(std::ceil(t - 1e-9)); };
    double bits = 0; // bit times since startTime
    for (size_t i = 0; i < bytes.size(); ++i) {
        // startTime is in samples. Edges are computed from it rather than from the previous edge,
        // so rounding does not add up: with 3.2 samples per bit and a start at 10, the first data
        // bit is seen at 14.
        const double s = startTime + bits * out.bitTime;
        out.starts.push_back(seen(s));
        line.SetLevel(seen(s), true); // start bit
        for (int k = 0; k < 8; ++k)   // a 1 is low
            line.SetLevel(seen(s + (1 + k) * out.bitTime), ((bytes[i] >> k) & 1u) == 0);
        line.SetLevel(seen(s + 9 * out.bitTime), false); // stop bit, then idle
        // A byte takes ten bits plus its own gap; bytes beyond the end of gapBits follow without
        // one.
        bits += 10 + (i < gapBits.size() ? gapBits[i] : 0.0);
    }
    const uint32_t end = seen(startTime + bits * out.bitTime);
    out.trace = OneLineTrace(line, end, end + tailSamples, sampleRate);
    return out;
}

} // namespace testsignals
