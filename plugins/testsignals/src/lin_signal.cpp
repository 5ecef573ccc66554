// The LIN line generator.
#include "testsignals/lin_signal.h"

#include <cmath>

namespace testsignals {

// Writes LIN frames, breaks and wake-up pulses onto one line that rests high, and logs the start
// of each part. Time is held in m_t as fractional samples and becomes a sample position only
// through the clock's Boundary, so rounding does not build up over a frame. Level is the basic
// step: it sets the line at the current time and then advances. Frame strings the parts together
// in bus order.
LinSignal::LinSignal(const LinLine& line) : m_line(line), m_channel(true) {}

uint32_t LinSignal::Position() const
{
    return m_line.clock.Boundary(m_t);
}

void LinSignal::Level(bool high, double bits)
{
    m_channel.SetLevel(Position(), high);
    m_t += bits * SamplesPerBit();
}

void LinSignal::Idle(double bits)
{
    Level(true, bits);
}

uint32_t LinSignal::Break(double bits, double delimiter)
{
    const uint32_t fall = Position();
    m_fields.push_back({LinFieldKind::Break, fall, 0});
    Level(false, bits);
    m_fields.push_back({LinFieldKind::SynDel, Position(), 0});
    Level(true, delimiter);
    return fall;
}

// Interval 0 is the start bit and 1 to 8 are the data bits; the one equal to longer lasts factor
// bits. A number outside that range leaves the field regular. The stop bit is not affected.
void LinSignal::Sync(int longer, double factor)
{
    auto length = [&](int interval) { return interval == longer ? factor : 1.0; };
    m_fields.push_back({LinFieldKind::Start, Position(), 0});
    Level(false, length(0));
    m_fields.push_back({LinFieldKind::SynField, Position(), 0x55});
    for (int b = 0; b < 8; ++b)
        Level(((0x55 >> b) & 1) != 0, length(b + 1));
    m_fields.push_back({LinFieldKind::Stop, Position(), 0});
    Level(true, 1);
}

uint32_t LinSignal::Byte(uint8_t value, LinFieldKind kind)
{
    const uint32_t start = Position();
    m_fields.push_back({LinFieldKind::Start, start, 0});
    Level(false, 1);
    // An identifier byte has the same waveform as another byte, but is logged as two fields: six
    // identifier bits, then two parity bits.
    if (kind == LinFieldKind::Id) {
        m_fields.push_back({LinFieldKind::Id, Position(), static_cast<uint64_t>(value & 0x3F)});
        for (int b = 0; b < 6; ++b)
            Level(((value >> b) & 1) != 0, 1);
        m_fields.push_back({LinFieldKind::Parity, Position(), static_cast<uint64_t>(value >> 6)});
        for (int b = 6; b < 8; ++b)
            Level(((value >> b) & 1) != 0, 1);
    } else {
        m_fields.push_back({kind, Position(), value});
        for (int b = 0; b < 8; ++b)
            Level(((value >> b) & 1) != 0, 1);
    }
    m_fields.push_back({LinFieldKind::Stop, Position(), 0});
    Level(true, 1);
    return start;
}

void LinSignal::Frame(const LinFrame& f)
{
    Break(f.breakBits);
    Sync();
    Idle(f.spaceBits);
    uint8_t pid = ProtectedId(f.id);
    // Only the sent copy has its top parity bit flipped. The enhanced checksum below still uses
    // the correct pid, so the parity is the one error this adds.
    const uint8_t sentPid = f.invertP1 ? static_cast<uint8_t>(pid ^ 0x80) : pid;
    Byte(sentPid, LinFieldKind::Id);
    Idle(f.spaceBits);
    for (uint8_t d : f.data) {
        Byte(d);
        Idle(f.spaceBits);
    }
    // Passing -1 leaves the identifier out of the sum. A badChecksum of zero keeps the right
    // value.
    const uint8_t sum = static_cast<uint8_t>(Checksum(f.data, f.enhanced ? pid : -1) + f.badChecksum);
    Byte(sum, LinFieldKind::Checksum);
    Idle(f.spaceBits);
}

uint32_t LinSignal::WakeUp(double microseconds)
{
    const uint32_t fall = Position();
    m_fields.push_back({LinFieldKind::WakeUp, fall, 0});
    if (m_channel.Level())
        m_channel.SetLevel(fall, false);
    // The pulse is given in real time, not bits, so it depends on the sample rate alone: 250 us at
    // 1 MHz is 250 samples.
    m_t += microseconds * 1e-6 * m_line.sampleRate;
    m_channel.SetLevel(Position(), true);
    return fall;
}

SignalTrace LinSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_channel, Position(), length, m_line.sampleRate);
}

// Bits above the six of the identifier are dropped. For 0x01 both parity bits are 1, which gives
// 0xC1.
uint8_t LinSignal::ProtectedId(uint8_t id)
{
    auto bit = [&](int n) { return (id >> n) & 1; };
    const int p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
    const int p1 = 1 ^ (bit(1) ^ bit(3) ^ bit(4) ^ bit(5));
    return static_cast<uint8_t>((id & 0x3F) | (p0 << 6) | (p1 << 7));
}

uint8_t LinSignal::Checksum(const std::vector<uint8_t>& data, int protectedId)
{
    unsigned sum = protectedId >= 0 ? static_cast<unsigned>(protectedId) : 0u;
    for (uint8_t d : data) {
        sum += d;
        // The carry is folded back in: 0x80 + 0x90 is 0x110, which becomes 0x11, and the inverted
        // result is 0xEE. One subtraction is enough, since both addends are at most 0xFF.
        if (sum > 0xFF)
            sum -= 0xFF;
    }
    return static_cast<uint8_t>(~sum);
}

} // namespace testsignals
