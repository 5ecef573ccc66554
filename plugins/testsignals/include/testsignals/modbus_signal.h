// Modbus serial-line generator on the UART line: ASCII frames (':', hex
// digits, LRC, CR LF, 7 data bits) and RTU frames (bytes with their CRC-16,
// 8 data bits), with parity, stop bits, inversion and idle gaps between
// characters and frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testsignals/uart_signal.h"

namespace testsignals {

// Line settings in the Modbus module's terms.
struct ModbusLine {
    double sampleRate = 1.92e6; // Hz
    double baud = 19200;        // bit/s
    bool rtu = false;           // 8 data bits (RTU), else 7 (ASCII)
    int parity = 0;             // 0 odd, 1 even, 2 none
    bool twoStopBits = true;    // without parity only
    bool inverted = false;      // the line idles low
    SenderClock clock{};        // the sender's clock against baud
    // A noisy line and a free-running sender, as UartLine has them.
    double edgeJitter = 0;
    unsigned jitterSeed = 0;
    bool freeRunning = false;
};

// The UART line that carries these characters.
UartLine ModbusUartLine(const ModbusLine& line);
// The LRC of bytes: the two's complement of their 8-bit sum.
uint8_t ModbusLrc(const std::vector<uint8_t>& bytes);
// The CRC-16 of bytes (reflected 0xA001 from 0xFFFF), sent low byte first.
uint16_t ModbusCrc(const std::vector<uint8_t>& bytes);
// The ASCII form of a frame: ":", two upper-case hex digits per byte and the LRC, CR LF.
std::string ModbusAsciiText(const std::vector<uint8_t>& bytes);

class ModbusSignal {
public:
    explicit ModbusSignal(const ModbusLine& line);
    // The line idles for a number of bit times.
    void IdleBits(double bits);
    // Characters as given, each followed by gapBits idle bit times; their start edges.
    std::vector<uint32_t> Characters(const std::string& chars, double gapBits = 0);
    std::vector<uint32_t> Characters(const std::vector<uint8_t>& chars, double gapBits = 0);
    // One ASCII frame of bytes (their LRC added); the start edges of its characters.
    std::vector<uint32_t> AsciiFrame(const std::vector<uint8_t>& bytes, double gapBits = 0);
    // One RTU frame of bytes with their CRC; the start edges of its bytes.
    std::vector<uint32_t> RtuFrame(const std::vector<uint8_t>& bytes, double gapBits = 0);
    // The start level held for a number of bit times (a break), then idle.
    void Break(double bits);

    UartSignal& Uart() { return m_uart; }
    double SamplesPerBit() const { return m_uart.SamplesPerBit(); }
    uint32_t Position() const { return m_uart.Position(); }
    SignalTrace Finish(uint32_t length) const { return m_uart.Finish(length); }
    // Per character sent: its fields (Start, Data, parity, Stop) in line order.
    const std::vector<UartField>& Fields() const { return m_uart.Fields(); }

private:
    ModbusLine m_line;
    UartSignal m_uart;
};

} // namespace testsignals
