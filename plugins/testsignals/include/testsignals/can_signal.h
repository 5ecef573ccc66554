// CAN line generator: frames in, one transition list and the fields a decoder
// must report (with their sample positions) out. Stuffing and the CRC-15 are
// computed bit by bit as a transmitter does; faults are made on purpose.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

struct CanLine {
    double sampleRate = 1e6;  // Hz
    double bitRate = 125000;  // bit/s
    bool inverted = false;    // the line idles low (dominant is high)
    SenderClock clock{};      // the sender's clock against bitRate
};

struct CanFrame {
    uint32_t id = 0;          // 11 bits, or 29 bits when extended
    bool extended = false;
    bool remote = false;
    int dlc = 0;              // 0..15
    std::vector<uint8_t> data;  // min(dlc, 8) bytes are sent (missing ones are 0)
};

// Deliberate faults of one frame.
struct CanFaults {
    int flipBit = -1;           // frame bit (unstuffed, from the start bit) sent inverted, after the CRC is made
    int invertStuffBit = -1;    // the n-th stuff bit (from 0) sent with the level before it: six equal bits
    bool recessiveAck = false;  // nobody acknowledges
    int errorFlagAt = -1;       // stuffed bit index at which the frame breaks off for an error flag
};

enum class CanFieldKind { Start, BaseId, Rtr, Srr, Ide, ExtId, R1, R0, Dlc, Data, Crc, Ack, Nack, Eof, ErrorFlag };

struct CanField {
    CanFieldKind kind;
    uint32_t position;        // the line change that opens the field's first bit
    uint64_t value;           // identifiers, DLC, data byte, CRC-15
};

class CanSignal {
public:
    explicit CanSignal(const CanLine& line);
    // Recessive line for the given number of bit times.
    void Idle(int bits);
    // One frame from its start bit to the end of frame (no intermission);
    // returns the start bit's position.
    uint32_t Frame(const CanFrame& frame, const CanFaults& faults = {});
    // Six dominant bits and eight recessive ones (an overload or error flag
    // with its delimiter); returns the position of the first.
    uint32_t Flag();
    // Raw bits, 0 dominant, 1 recessive.
    void Bits(const std::vector<int>& bits);

    uint32_t Position() const { return Boundary(m_bit); }
    // At the sender's rate.
    double SamplesPerBit() const { return m_line.clock.SamplesPerBit(m_line.sampleRate, m_line.bitRate); }
    const CanLine& Line() const { return m_line; }
    SignalTrace Finish(uint32_t length) const;
    const std::vector<CanField>& Fields() const { return m_fields; }

    // The bits of a frame from the start bit to the last data bit (no stuffing).
    static std::vector<int> FrameBits(const CanFrame& frame);
    // CRC-15 of bits as a transmitter's shift register forms it.
    static uint16_t Crc15(const std::vector<int>& bits);
    // bits with a complementary bit after every five equal ones (their indexes into stuffAt).
    static std::vector<int> Stuff(const std::vector<int>& bits, std::vector<size_t>* stuffAt = nullptr);

private:
    uint32_t Boundary(uint64_t bit) const;
    void Send(int bit);

    CanLine m_line;
    ChannelLine m_channel;
    uint64_t m_bit = 0;       // bit times since sample 0
    std::vector<CanField> m_fields;
};

} // namespace testsignals
