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

} // namespace testsignals
