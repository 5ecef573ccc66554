// LIN line generator: frames in, one transition list and the fields a
// decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

struct LinLine {
    double sampleRate = 1e6;  // Hz
    double baud = 19200;      // bit/s
    SenderClock clock{};      // the sender's clock against baud
};

enum class LinFieldKind { Break, SynDel, Start, SynField, Stop, Id, Parity, Data, Checksum, WakeUp };

struct LinField {
    LinFieldKind kind;
    uint32_t position;  // Break, Start, WakeUp: the falling edge; SynDel: the rising edge; others: their first bit
    uint64_t value;     // SynField 0x55; Id the 6-bit identifier; Data and Checksum the byte
};

// A frame as a master and a slave send it.
struct LinFrame {
    uint8_t id = 0;                 // 6 bits
    std::vector<uint8_t> data;
    bool enhanced = false;          // the checksum covers the protected identifier
    double breakBits = 13;
    double spaceBits = 0;           // recessive bit times after every byte's stop bit
    bool invertP1 = false;          // parity bit P1 sent wrong
    int badChecksum = 0;            // added to the checksum byte
};

class LinSignal {
public:
    explicit LinSignal(const LinLine& line);
    // Recessive line for the given number of bit times.
    void Idle(double bits);
    // A dominant pulse of `bits` bit times then `delimiter` recessive ones; returns the falling edge.
    uint32_t Break(double bits = 13, double delimiter = 1);
    // The synchronisation byte; interval `longer` (0-8, from the start bit) lasts `factor` bit times.
    void Sync(int longer = -1, double factor = 1);
    // One byte (start, eight data bits first bit least significant, stop); returns the start edge.
    uint32_t Byte(uint8_t value, LinFieldKind kind = LinFieldKind::Data);
    // Break, sync, protected identifier, data and checksum.
    void Frame(const LinFrame& frame);
    // A wake-up pulse of `microseconds`; returns its falling edge.
    uint32_t WakeUp(double microseconds);

    uint32_t Position() const;
    // At the sender's rate.
    double SamplesPerBit() const { return m_line.clock.SamplesPerBit(m_line.sampleRate, m_line.baud); }
    SignalTrace Finish(uint32_t length) const;
    const std::vector<LinField>& Fields() const { return m_fields; }

    // The protected identifier: P0 = ID0^ID1^ID2^ID4 in bit 6, P1 = !(ID1^ID3^ID4^ID5) in bit 7.
    static uint8_t ProtectedId(uint8_t id);
    // The inverted eight-bit sum with carry added back, over the data (and the protected identifier).
    static uint8_t Checksum(const std::vector<uint8_t>& data, int protectedId = -1);

private:
    void Level(bool high, double bits);

    LinLine m_line;
    ChannelLine m_channel;
    double m_t = 0;  // samples
    std::vector<LinField> m_fields;
};

} // namespace testsignals
