// PROFIBUS line generator.
#include "testsignals/profibus_signal.h"

#include <cmath>

namespace testsignals {

namespace {

// Builds PROFIBUS telegrams as byte lists and draws them as UART characters. The ProfibusSd
// functions only assemble bytes; Telegram passes such a list to Character, which draws on m_uart
// and notes the positions and the value in m_sent. Checksum is the low byte of the sum of the
// bytes it is given.
uint8_t Checksum(std::initializer_list<uint8_t> head, const std::vector<uint8_t>& data)
{
    unsigned sum = 0;
    for (uint8_t b : head)
        sum += b;
    for (uint8_t b : data)
        sum += b;
    return static_cast<uint8_t>(sum);
}

UartLine AsUart(const ProfibusLine& line)
{
    UartLine u;
    u.sampleRate = line.sampleRate;
    u.baud = line.baud;
    u.dataBits = 8;
    u.parity = 2;
    u.stopBits = 1;
    u.lsbFirst = !line.msbFirst;
    u.inverted = line.inverted;
    u.clock = line.clock;
    u.edgeJitter = line.edgeJitter;
    u.jitterSeed = line.jitterSeed;
    u.freeRunning = line.freeRunning;
    return u;
}

} // namespace

std::vector<uint8_t> ProfibusSd1(uint8_t da, uint8_t sa, uint8_t fc)
{
    return {0x10, da, sa, fc, Checksum({da, sa, fc}, {}), 0x16};
}

std::vector<uint8_t> ProfibusSd2(uint8_t da, uint8_t sa, uint8_t fc, const std::vector<uint8_t>& data)
{
    // The length counts da, sa and fc too, so 5 data bytes give 8. It must fit in a byte, which
    // limits data to 252 bytes.
    const auto le = static_cast<uint8_t>(data.size() + 3);
    std::vector<uint8_t> t = {0x68, le, le, 0x68, da, sa, fc};
    t.insert(t.end(), data.begin(), data.end());
    t.push_back(Checksum({da, sa, fc}, data));
    t.push_back(0x16);
    return t;
}

// No length byte is sent, so the caller must pass exactly the 8 data bytes this format has.
std::vector<uint8_t> ProfibusSd3(uint8_t da, uint8_t sa, uint8_t fc, const std::vector<uint8_t>& data8)
{
    std::vector<uint8_t> t = {0xA2, da, sa, fc};
    t.insert(t.end(), data8.begin(), data8.end());
    t.push_back(Checksum({da, sa, fc}, data8));
    t.push_back(0x16);
    return t;
}

std::vector<uint8_t> ProfibusSd4(uint8_t da, uint8_t sa) { return {0xDC, da, sa}; }

ProfibusSignal::ProfibusSignal(const ProfibusLine& line) : m_uart(AsUart(line)) {}

void ProfibusSignal::IdleBits(double bits)
{
    // Rounding up keeps the idle time from falling short; the 1e-9 stops a product of
    // 33.0000000001 from becoming 34.
    m_uart.Idle(static_cast<uint32_t>(std::ceil(bits * m_uart.SamplesPerBit() - 1e-9)));
}

uint32_t ProfibusSignal::Character(uint8_t value, bool badParity)
{
    // Taken before drawing, so that it is the index of the new character's start field.
    const size_t first = m_uart.Fields().size();
    const uint32_t s = badParity ? m_uart.CharacterBadParity(value) : m_uart.Character(value);
    // The UART fields of this character: start, data, parity, stop.
    const std::vector<UartField>& f = m_uart.Fields();
    m_sent.push_back({s, f[first + 1].position, f[first + 2].position, f[first + 3].position, value, !badParity});
    return s;
}

uint32_t ProfibusSignal::Telegram(const std::vector<uint8_t>& chars, int badParityAt)
{
    const uint32_t s = Position();
    for (size_t i = 0; i < chars.size(); ++i)
        Character(chars[i], static_cast<int>(i) == badParityAt);
    return s;
}

} // namespace testsignals
