// I2C bus generator: transactions in, SDA and SCL transition lists and the
// fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Bus timing in samples, from the sampling and clock rates.
struct I2cLine {
    double sampleRate = 10e6;  // Hz
    double clockHz = 400e3;    // SCL rate
    // SDA changes this many samples after SCL falls; negative: a quarter bit.
    int dataDelay = -1;
};

enum class I2cFieldKind { Start, Address, Read, Write, AddrAck, AddrNack, Data, DataAck, DataNack, Stop };

struct I2cField {
    I2cFieldKind kind;
    uint32_t position;  // Start/Stop: the SDA edge; the others: the SCL rise of their first bit
    uint64_t value;     // Address: the address; Data: the byte
};

// Drives both lines as a master does: one bit per SCL period (low half, then
// high half), SDA changing during the low half. Channel 0 of the trace is
// SDA, channel 1 SCL.
class I2cSignal {
public:
    explicit I2cSignal(const I2cLine& line = {});
    // Both lines idle high for the given number of samples (after a Stop).
    void Idle(uint32_t samples);
    // START (a repeated START when SCL is low); SCL falls holdSamples after
    // SDA (0: half a bit). Returns the SDA fall.
    uint32_t Start(uint32_t holdSamples = 0);
    // Address bits MSB first, the read/write bit (when rwBit) and the acknowledge.
    void Address(uint64_t address, int bits, bool read, bool ack, bool rwBit = true);
    // A data byte (bits wide) and its acknowledge.
    void Data(uint64_t value, bool ack, int bits = 8);
    // Bits MSB first with no field reported; returns the SCL rise of the first.
    uint32_t Bits(uint64_t value, int bits);
    // STOP: SDA rises setupSamples after SCL (0: half a bit). Returns the SDA rise.
    uint32_t Stop(uint32_t setupSamples = 0);
    // One whole transaction: START, address, bytes (each acknowledged but the
    // last of a read), STOP, and a bit of idle.
    void Transaction(uint8_t address7, bool read, const std::vector<uint8_t>& bytes);

    uint32_t Position() const { return m_pos; }
    uint32_t BitSamples() const { return m_bit; }
    // Ends the lines at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    const std::vector<I2cField>& Fields() const { return m_fields; }

private:
    uint32_t Bit(bool level);
    void Field(I2cFieldKind kind, uint32_t position, uint64_t value = 0) { m_fields.push_back({kind, position, value}); }

    I2cLine m_line;
    uint32_t m_bit;    // samples per bit
    uint32_t m_delay;  // SDA change after the SCL fall
    ChannelLine m_sda, m_scl;
    uint32_t m_pos = 0;
    std::vector<I2cField> m_fields;
};

} // namespace testsignals
