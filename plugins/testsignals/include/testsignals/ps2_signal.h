// PS/2 line generator: bytes in, clock and data transition lists and the
// fields a decoder must report (with their sample positions) out.
#pragma once
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

// Line timing in samples, from the sampling and clock rates.
struct Ps2Line {
    double sampleRate = 1e6;  // Hz
    double clockHz = 12.5e3;  // device clock rate
    bool lsbFirst = true;     // data bits least significant first
    // Data changes this many samples after the clock edge that opens the half
    // period in which it may change; negative: in the middle of that half.
    int dataHold = -1;
    // How long the host holds the clock low before it releases it (request to send), microseconds.
    double inhibitUs = 120;
};

enum class Ps2FieldKind { Start, Data, ParityOk, ParityError, Stop, BadStop, Ack, Nack, DeviceToHost, HostToDevice };

struct Ps2Field {
    Ps2FieldKind kind;
    uint32_t position;  // the clock edge the decoder reports the field at
    uint64_t value;     // Data: the byte; parity: the bit sent
};

// What the device does after a host's stop bit.
enum class Ps2Ack { Ack, Nack, None };

// Drives both lines as a device and a host do. Device to host: data changes
// while the clock is high and is read on the falling edges; start, eight
// bits, parity, stop. Host to device: the host holds the clock low, pulls
// data low and releases the clock; the device clocks, the host changes data
// while the clock is low, the device reads it on the rising edges and
// answers the stop bit with an acknowledge pulse. Channel 0 of the trace is
// the clock, channel 1 the data line.
class Ps2Signal {
public:
    explicit Ps2Signal(const Ps2Line& line = {});
    // Both lines idle high for the given number of samples.
    void Idle(uint32_t samples);
    // One device-to-host frame; returns the start bit's falling clock edge.
    uint32_t DeviceByte(uint8_t value, bool badParity = false, bool badStop = false);
    // Device frames separated by `gap` samples of idle line.
    void DeviceBytes(const std::vector<uint8_t>& bytes, uint32_t gap);
    // One host-to-device frame; returns the clock release (the frame's start).
    uint32_t HostByte(uint8_t value, Ps2Ack ack = Ps2Ack::Ack, bool badParity = false);
    // One clock pulse with the data line high (no frame).
    void ClockPulse();
    // Samples from the clock edge opening a changing half to the data change, from now on.
    void SetDataHold(uint32_t samples) { m_hold = samples; }
    // Holds the clock low for `samples` inside the next device frame's bit `bit` (0-7).
    void StretchNextBit(int bit, uint32_t samples) { m_stretchBit = bit, m_stretch = samples; }

    uint32_t Position() const { return m_pos; }
    uint32_t Period() const { return m_low + m_high; }
    uint32_t HalfLow() const { return m_low; }
    uint32_t DataHold() const { return m_hold; }
    // Ends the lines at `length` (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length) const;
    const std::vector<Ps2Field>& Fields() const { return m_fields; }

private:
    void Field(Ps2FieldKind kind, uint32_t position, uint64_t value = 0) { m_fields.push_back({kind, position, value}); }
    // The eleven levels of a frame: start 0, eight bits, parity, stop.
    std::vector<bool> FrameBits(uint8_t value, bool badParity, bool stop) const;

    Ps2Line m_line;
    uint32_t m_low, m_high;  // clock half periods
    uint32_t m_hold;
    int m_stretchBit = -1;
    uint32_t m_stretch = 0;
    ChannelLine m_clk, m_data;
    uint32_t m_pos = 0;
    std::vector<Ps2Field> m_fields;
};

// The odd parity bit of a byte.
int Ps2ParityBit(uint8_t value);

} // namespace testsignals
