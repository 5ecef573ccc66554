// DMX512 line generator.
#include "testsignals/dmx_signal.h"

#include <cmath>

namespace testsignals {

UartLine DmxUartLine(const DmxLine& line)
{
    UartLine u;
    u.sampleRate = line.sampleRate;
    u.baud = line.bitRate;
    u.dataBits = 8;
    // Setting 0 sends odd parity, 1 even and 2 none. Without parity a second stop bit keeps the
    // slot at 11 bits: 1 + 8 + 2 instead of 1 + 8 + 1 + 1.
    u.parity = line.parity == 0 ? 1 : (line.parity == 1 ? 2 : 0);
    u.stopBits = line.parity == 2 ? 2 : 1;
    u.lsbFirst = true;
    u.inverted = line.inverted;
    u.clock = line.clock;
    u.edgeJitter = line.edgeJitter;
    u.jitterSeed = line.jitterSeed;
    u.freeRunning = line.freeRunning;
    return u;
}

DmxSignal::DmxSignal(const DmxLine& line) : m_uart(DmxUartLine(line)) {}

uint32_t DmxSignal::Samples(double bits) const
{
    // Rounds to the nearest whole sample: 2.5 bits at 3 samples a bit give 8.
    return static_cast<uint32_t>(std::lround(bits * SamplesPerBit()));
}

void DmxSignal::IdleBits(double bits)
{
    m_uart.Idle(Samples(bits));
}

DmxPacketEdges DmxSignal::Packet(uint8_t startCode, const std::vector<uint8_t>& data, double breakBits,
                                 double mabBits, double gapBits)
{
    DmxPacketEdges e;
    e.breakEdge = m_uart.Position();
    m_uart.Glitch(Samples(breakBits));
    e.mabEdge = m_uart.Position();
    m_uart.Idle(Samples(mabBits));
    // Entry 0 is the start code, so data[i] starts at slotStarts[i + 1]. A gap, when set, also
    // follows the last slot.
    e.slotStarts.push_back(m_uart.Character(startCode));
    if (gapBits > 0)
        IdleBits(gapBits);
    for (uint8_t v : data) {
        e.slotStarts.push_back(m_uart.Character(v));
        if (gapBits > 0)
            IdleBits(gapBits);
    }
    return e;
}

} // namespace testsignals
