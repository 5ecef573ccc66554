// DMX512 line generator on the UART line: Break, Mark After Break, the
// start-code slot and data slots (8 data bits, parity or none, stop bits),
// gaps between slots, and the D- line (every level inverted).
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/uart_signal.h"

namespace testsignals {

// Line settings in the DMX512 module's terms.
struct DmxLine {
    double sampleRate = 10e6;  // Hz
    double bitRate = 250e3;    // bit/s
    int parity = 2;            // 0 odd, 1 even, 2 none (two stop bits)
    bool inverted = false;     // D-: every level inverted
    SenderClock clock{};       // the sender's clock against bitRate
    // A noisy line and a free-running sender, as UartLine has them.
    double edgeJitter = 0;
    unsigned jitterSeed = 0;
    bool freeRunning = false;
};

// The UART line that carries the slots.
UartLine DmxUartLine(const DmxLine& line);

// Where a generated packet's fields lie.
struct DmxPacketEdges {
    uint32_t breakEdge = 0;         // the start edge that opens the break
    uint32_t mabEdge = 0;           // the edge that ends it
    std::vector<uint32_t> slotStarts; // start edge of each slot, the start code first
};

class DmxSignal {
public:
    explicit DmxSignal(const DmxLine& line);
    // The line rests at mark for a number of bit times.
    void IdleBits(double bits);
    // One packet: break and mark after break (in bit times), the start code and
    // the data slots, each slot followed by gapBits at mark.
    DmxPacketEdges Packet(uint8_t startCode, const std::vector<uint8_t>& data, double breakBits = 22,
                          double mabBits = 3, double gapBits = 0);
    // One slot with its parity bit wrong; its start edge.
    uint32_t SlotBadParity(uint8_t value) { return m_uart.CharacterBadParity(value); }
    // One slot; its start edge.
    uint32_t Slot(uint8_t value) { return m_uart.Character(value); }

    UartSignal& Uart() { return m_uart; }
    double SamplesPerBit() const { return m_uart.SamplesPerBit(); }
    uint32_t Position() const { return m_uart.Position(); }
    SignalTrace Finish(uint32_t length) const { return m_uart.Finish(length); }

private:
    uint32_t Samples(double bits) const;

    UartSignal m_uart;
};

} // namespace testsignals
