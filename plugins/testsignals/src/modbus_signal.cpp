// Modbus serial-line generator.
#include "testsignals/modbus_signal.h"

#include <cmath>
#include <cstdio>

namespace testsignals {

// Turns Modbus bytes into UART characters, either as ASCII text or as binary RTU frames.
// ModbusUartLine maps the line settings to the character format that m_uart draws with, and m_uart
// also keeps the position shared by frames, idle time and breaks. AsciiFrame and RtuFrame append
// their check value and end in Characters, which returns where each character starts. Neither
// looks at the rtu setting, so the caller must pick the frame that fits it.
UartLine ModbusUartLine(const ModbusLine& line)
{
    UartLine u;
    u.sampleRate = line.sampleRate;
    u.baud = line.baud;
    u.dataBits = line.rtu ? 8 : 7;
    u.parity = line.parity == 0 ? 1 : (line.parity == 1 ? 2 : 0);
    // The second stop bit needs parity 2; with parity 0 or 1 twoStopBits has no effect.
    u.stopBits = line.parity == 2 && line.twoStopBits ? 2 : 1;
    u.lsbFirst = true;
    u.inverted = line.inverted;
    u.clock = line.clock;
    u.edgeJitter = line.edgeJitter;
    u.jitterSeed = line.jitterSeed;
    u.freeRunning = line.freeRunning;
    return u;
}

uint8_t ModbusLrc(const std::vector<uint8_t>& bytes)
{
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    // Bytes 01 03 add up to 4 and give 0xFC, so data and check together add up to 0 in a byte. For
    // a sum of 0 the cast cuts 0x100 to 0.
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

uint16_t ModbusCrc(const std::vector<uint8_t>& bytes)
{
    // Bit by bit over a 16-bit register, the polynomial reflected.
    uint32_t reg = 0xFFFF;
    for (uint8_t b : bytes) {
        reg ^= b;
        for (int i = 0; i < 8; ++i) {
            const bool out = reg & 1u;
            reg >>= 1;
            if (out)
                reg ^= 0xA001;
        }
    }
    return static_cast<uint16_t>(reg);
}

std::string ModbusAsciiText(const std::vector<uint8_t>& bytes)
{
    std::string text = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    std::snprintf(hex, sizeof hex, "%02X", ModbusLrc(bytes));
    return text + hex + "\r\n";
}

ModbusSignal::ModbusSignal(const ModbusLine& line) : m_line(line), m_uart(ModbusUartLine(line)) {}

void ModbusSignal::IdleBits(double bits)
{
    m_uart.Idle(static_cast<uint32_t>(std::lround(bits * SamplesPerBit())));
}

std::vector<uint32_t> ModbusSignal::Characters(const std::vector<uint8_t>& chars, double gapBits)
{
    std::vector<uint32_t> starts;
    for (uint8_t c : chars) {
        starts.push_back(m_uart.Character(c));
        // The gap also follows the last character, so it delays whatever is drawn next.
        if (gapBits > 0)
            IdleBits(gapBits);
    }
    return starts;
}

std::vector<uint32_t> ModbusSignal::Characters(const std::string& chars, double gapBits)
{
    return Characters(std::vector<uint8_t>(chars.begin(), chars.end()), gapBits);
}

std::vector<uint32_t> ModbusSignal::AsciiFrame(const std::vector<uint8_t>& bytes, double gapBits)
{
    return Characters(ModbusAsciiText(bytes), gapBits);
}

std::vector<uint32_t> ModbusSignal::RtuFrame(const std::vector<uint8_t>& bytes, double gapBits)
{
    std::vector<uint8_t> frame = bytes;
    const uint16_t crc = ModbusCrc(bytes);
    // The low byte goes first: a CRC of 0x1234 is sent as 34 12.
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return Characters(frame, gapBits);
}

void ModbusSignal::Break(double bits)
{
    m_uart.Glitch(static_cast<uint32_t>(std::lround(bits * SamplesPerBit())));
}

} // namespace testsignals
