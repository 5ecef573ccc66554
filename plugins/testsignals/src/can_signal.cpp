// The CAN line generator.
#include "testsignals/can_signal.h"

#include <cmath>

namespace testsignals {

namespace {

// Appends the low bits of value, highest first as CAN sends a field: 5 in 4 bits gives 0, 1, 0, 1.
void PushBits(std::vector<int>& out, uint64_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i)
        out.push_back(static_cast<int>((value >> i) & 1));
}

} // namespace

CanSignal::CanSignal(const CanLine& line) : m_line(line), m_channel(!line.inverted) {}

uint32_t CanSignal::Boundary(uint64_t bit) const
{
    // The time comes from the bit's index, not from adding up rounded bit lengths, so rounding
    // never builds up: at 3.3 samples a bit and phase 0, bits 1, 2 and 3 start at samples 4, 7 and
    // 10.
    return m_line.clock.Boundary(static_cast<double>(bit) * SamplesPerBit());
}

void CanSignal::Send(int bit)
{
    const bool high = (bit != 0) != m_line.inverted;
    m_channel.SetLevel(Boundary(m_bit), high);
    ++m_bit;
}

void CanSignal::Idle(int bits)
{
    for (int i = 0; i < bits; ++i)
        Send(1);
}

void CanSignal::Bits(const std::vector<int>& bits)
{
    for (int b : bits)
        Send(b);
}

// The unstuffed bits from the start bit to the last data byte, which the CRC covers. Frame's field
// table counts positions in this same layout, so both must change together.
std::vector<int> CanSignal::FrameBits(const CanFrame& f)
{
    std::vector<int> bits{0};
    if (f.extended) {
        // A 29-bit id goes out in two parts: 0x12345678 gives base 0x48D and extension 0x5678.
        PushBits(bits, (f.id >> 18) & 0x7FF, 11);
        bits.push_back(1);  // SRR
        bits.push_back(1);  // IDE
        PushBits(bits, f.id & 0x3FFFF, 18);
        bits.push_back(f.remote ? 1 : 0);
        bits.push_back(0);  // r1
        bits.push_back(0);  // r0
    } else {
        PushBits(bits, f.id & 0x7FF, 11);
        bits.push_back(f.remote ? 1 : 0);
        bits.push_back(0);  // IDE
        bits.push_back(0);  // r0
    }
    PushBits(bits, static_cast<uint64_t>(f.dlc & 15), 4);
    // Length codes 9 to 15 go out unchanged but carry 8 bytes; a remote frame sends its code
    // without data.
    const int n = f.remote ? 0 : (f.dlc > 8 ? 8 : f.dlc);
    for (int i = 0; i < n; ++i)
        PushBits(bits, i < static_cast<int>(f.data.size()) ? f.data[static_cast<size_t>(i)] : 0, 8);
    return bits;
}

uint16_t CanSignal::Crc15(const std::vector<int>& bits)
{
    uint16_t crc = 0;
    for (int b : bits) {
        // The new bit is compared with the register's top bit before the shift, and a difference
        // folds in the CAN polynomial: leading zeros leave 0, a lone 1 gives 0x4599.
        const int next = (b & 1) ^ ((crc >> 14) & 1);
        crc = static_cast<uint16_t>((crc << 1) & 0x7FFF);
        if (next)
            crc ^= 0x4599;
    }
    return crc;
}

std::vector<int> CanSignal::Stuff(const std::vector<int>& bits, std::vector<size_t>* stuffAt)
{
    std::vector<int> out;
    int last = -1, run = 0;
    for (int b : bits) {
        out.push_back(b);
        run = b == last ? run + 1 : 1;
        last = b;
        // The inserted bit counts towards the next run: five 0s and four 1s become 00000 1 1111 0.
        if (run == 5) {
            if (stuffAt)
                stuffAt->push_back(out.size());
            out.push_back(1 - b);
            last = 1 - b;
            run = 1;
        }
    }
    return out;
}

uint32_t CanSignal::Frame(const CanFrame& f, const CanFaults& faults)
{
    std::vector<int> bits = FrameBits(f);
    const uint16_t crc = Crc15(bits);
    PushBits(bits, crc, 15);
    // The flip comes after the CRC is computed and before stuffing, so the CRC no longer matches
    // but the stuffing does. The reported fields keep their values from before the flip.
    if (faults.flipBit >= 0 && faults.flipBit < static_cast<int>(bits.size()))
        bits[static_cast<size_t>(faults.flipBit)] ^= 1;

    // Stuff while remembering where each unstuffed bit went.
    std::vector<int> line;
    std::vector<size_t> at;  // stuffed index of unstuffed bit i
    int last = -1, run = 0, stuffed = 0;
    for (int b : bits) {
        at.push_back(line.size());
        line.push_back(b);
        run = b == last ? run + 1 : 1;
        last = b;
        if (run == 5) {
            // Stuff bits count from 0. The chosen one repeats the level, which makes the run 6, so
            // no stuff bit follows until the level changes.
            const int s = stuffed++ == faults.invertStuffBit ? b : 1 - b;
            line.push_back(s);
            run = s == last ? run + 1 : 1;
            last = s;
        }
    }
    const size_t bodyEnd = line.size();
    line.push_back(1);                          // CRC delimiter
    line.push_back(faults.recessiveAck ? 1 : 0);  // ACK slot
    line.push_back(1);                          // ACK delimiter
    for (int i = 0; i < 7; ++i)
        line.push_back(1);                      // end of frame

    // Kept because Send moves m_bit on, while pos must still count from this frame's start at the
    // return.
    const uint64_t first = m_bit;
    auto pos = [&](size_t stuffedIndex) { return Boundary(first + stuffedIndex); };
    // Fields by their first unstuffed bit.
    struct Span {
        CanFieldKind kind;
        size_t bit;
        uint64_t value;
    };
    std::vector<Span> spans = {{CanFieldKind::Start, 0, 0}, {CanFieldKind::BaseId, 1, f.extended ? (f.id >> 18) & 0x7FF : f.id & 0x7FF}};
    // Bit 0 is the start and bits 1 to 11 the base id. Data then begins at bit 19 in a standard
    // frame and 39 in an extended one.
    size_t b = 12;
    if (f.extended) {
        spans.push_back({CanFieldKind::Srr, b++, 0});
        spans.push_back({CanFieldKind::Ide, b++, 0});
        spans.push_back({CanFieldKind::ExtId, b, f.id & 0x3FFFF});
        b += 18;
        spans.push_back({CanFieldKind::Rtr, b++, 0});
        spans.push_back({CanFieldKind::R1, b++, 0});
    } else {
        spans.push_back({CanFieldKind::Rtr, b++, 0});
        spans.push_back({CanFieldKind::Ide, b++, 0});
    }
    spans.push_back({CanFieldKind::R0, b++, 0});
    spans.push_back({CanFieldKind::Dlc, b, static_cast<uint64_t>(f.dlc & 15)});
    b += 4;
    const int n = f.remote ? 0 : (f.dlc > 8 ? 8 : f.dlc);
    for (int i = 0; i < n; ++i, b += 8)
        spans.push_back({CanFieldKind::Data, b, i < static_cast<int>(f.data.size()) ? f.data[static_cast<size_t>(i)] : 0u});
    spans.push_back({CanFieldKind::Crc, b, crc});

    const size_t stop = faults.errorFlagAt >= 0 ? static_cast<size_t>(faults.errorFlagAt) : line.size();
    // A field is reported when its first bit goes out before the error flag, even if the flag cuts
    // it short.
    for (const Span& s : spans)
        if (at[s.bit] < stop)
            m_fields.push_back({s.kind, pos(at[s.bit]), s.value});
    if (stop == line.size()) {
        m_fields.push_back({faults.recessiveAck ? CanFieldKind::Nack : CanFieldKind::Ack, pos(bodyEnd + 1), 0});
        m_fields.push_back({CanFieldKind::Eof, pos(bodyEnd + 3), 0});
    }
    for (size_t i = 0; i < line.size() && i < stop; ++i)
        Send(line[i]);
    if (stop < line.size()) {
        m_fields.push_back({CanFieldKind::ErrorFlag, Position(), 0});
        Flag();
    }
    return pos(0);
}

uint32_t CanSignal::Flag()
{
    const uint32_t p = Position();
    // Six equal bits break the stuffing rule, which allows five at most.
    for (int i = 0; i < 6; ++i)
        Send(0);
    Idle(8);
    return p;
}

SignalTrace CanSignal::Finish(uint32_t length) const
{
    return OneLineTrace(m_channel, Position(), length, m_line.sampleRate);
}

} // namespace testsignals
