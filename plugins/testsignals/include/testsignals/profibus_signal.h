// PROFIBUS line generator: telegrams in, one transition list and the
// characters a decoder must find (with their bit positions) out. The
// characters are UART characters of 11 bits: start, eight data bits, even
// parity, stop.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"
#include "testsignals/uart_signal.h"

namespace testsignals {

struct ProfibusLine {
    double sampleRate = 10e6;  // Hz
    double baud = 500000;      // bit/s
    bool msbFirst = false;     // first data bit the most significant
    bool inverted = false;     // the line idles low
    SenderClock clock{};       // the sender's clock against baud
    // A noisy line and a free-running sender, as UartLine has them.
    double edgeJitter = 0;
    unsigned jitterSeed = 0;
    bool freeRunning = false;
};

// One generated character: its start edge and the lines changes where its
// first data bit, its parity bit and its stop bit begin.
struct ProfibusSent {
    uint32_t start;
    uint32_t dataPos;
    uint32_t parityPos;
    uint32_t stopPos;
    uint8_t value;
    bool parityOk;
};

// The characters of the telegrams (FCS: the sum of DA, SA, FC and the data, modulo 256).
std::vector<uint8_t> ProfibusSd1(uint8_t da, uint8_t sa, uint8_t fc);
std::vector<uint8_t> ProfibusSd2(uint8_t da, uint8_t sa, uint8_t fc, const std::vector<uint8_t>& data);
std::vector<uint8_t> ProfibusSd3(uint8_t da, uint8_t sa, uint8_t fc, const std::vector<uint8_t>& data8);
std::vector<uint8_t> ProfibusSd4(uint8_t da, uint8_t sa);
inline std::vector<uint8_t> ProfibusSc() { return {0xE5}; }

class ProfibusSignal {
public:
    explicit ProfibusSignal(const ProfibusLine& line);
    // Idle line for the given number of bit times (rounded up to whole samples).
    void IdleBits(double bits);
    // One character (its parity bit wrong when asked); returns its start edge.
    uint32_t Character(uint8_t value, bool badParity = false);
    // Characters back to back; the one at badParityAt (if any) with a wrong
    // parity bit. Returns the first character's start edge.
    uint32_t Telegram(const std::vector<uint8_t>& chars, int badParityAt = -1);

    uint32_t Position() const { return m_uart.Position(); }
    double SamplesPerBit() const { return m_uart.SamplesPerBit(); }
    SignalTrace Finish(uint32_t length) const { return m_uart.Finish(length); }
    // Every character generated, in line order.
    const std::vector<ProfibusSent>& Sent() const { return m_sent; }

private:
    UartSignal m_uart;
    std::vector<ProfibusSent> m_sent;
};

} // namespace testsignals
