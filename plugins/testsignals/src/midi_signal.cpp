// MIDI line generator.
#include "testsignals/midi_signal.h"

#include <cmath>

namespace testsignals {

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
        if (gapBits > 0)
            line.Idle(static_cast<uint32_t>(std::lround(gapBits * line.SamplesPerBit())));
    }
    return starts;
}

} // namespace testsignals
