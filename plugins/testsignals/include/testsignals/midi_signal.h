// MIDI line generator on the UART line: 31250 bit/s, 8 data bits, no parity,
// one stop bit, the line idling low (a current loop seen at the receiver).
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/uart_signal.h"

namespace testsignals {

// The UART line of MIDI at a sampling rate.
UartLine MidiUartLine(double sampleRate);

// Bytes sent one after another, each followed by gapBits idle bit times;
// their start edges.
std::vector<uint32_t> MidiBytes(UartSignal& line, const std::vector<uint8_t>& bytes, double gapBits = 0);

// A transmitter's stream on a bit clock of its own, as a real capture holds
// it: the first start edge at `startTime` (samples, any fraction), every
// later bit edge a whole number of exact bit times after it, seen at the
// first sample taken at or after it. Byte i is followed by gapBits[i] idle
// bit times (none where the list is shorter).
struct MidiStream {
    SignalTrace trace;
    std::vector<uint32_t> starts; // the sample at which each start bit shows
    double bitTime = 0;           // samples
};
MidiStream MidiStreamAt(double sampleRate, double startTime, const std::vector<uint8_t>& bytes,
                        const std::vector<double>& gapBits = {}, uint32_t tailSamples = 1000);

} // namespace testsignals
