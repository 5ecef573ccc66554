// Parallel-port line generator: SPP writes, reads and control events, EPP
// cycles and ECP transfers on any assignment of lines to channels, with the
// events a decoder must report (position, end, byte) out.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "testsignals/signal_trace.h"

namespace testsignals {

enum class LptLine : int {
    Db0, Db1, Db2, Db3, Db4, Db5, Db6, Db7,
    // SPP (Init also serves EPP's /Init)
    Strobe, Ack, Busy, PaperEnd, Select, Autofeed, Error, Init, Selin,
    // EPP
    Write, Wait, DataStb, AddrStb, Interrupt,
    // ECP
    HostClk, PeriphClk, PeriphAck, AckReverse, HostAck, XFlag, PeriphRequest, ReverseRequest, Active1284,
    kCount
};
inline constexpr int kLptLineCount = static_cast<int>(LptLine::kCount);

enum class LptEvent {
    Write, Read, Ack, PaperEnd, Unselect, Autofeed, Error, Initial, Interrupt,
    WriteData, ReadData, WriteAddress, ReadAddress, EcpActive, Forward, Reverse
};

// One event a decoder reports: the record at position and its end marker at end.
struct LptField {
    LptEvent event;
    uint32_t position;
    uint32_t end;
    uint8_t value;
};

// The channel of each line (-1: not in the capture).
using LptChannels = std::array<int, kLptLineCount>;
// DB0..DB7 on channels first..first+7, then the listed lines on the following channels.
LptChannels ConsecutiveLptChannels(int first, std::initializer_list<LptLine> controls);

// Drives the lines as a host and a peripheral do. Lines idle at their
// inactive level (active-low lines high; Busy, PE, Interrupt, /Wait,
// /Periphack low; ECP's other lines high); data lines start at 0.
class LptSignal {
public:
    LptSignal(int channels, const LptChannels& map);

    void Idle(uint32_t samples) { m_pos += samples; }
    // A line's level from now on.
    void Set(LptLine line, bool high);
    // The byte on DB0..DB7 from now on.
    void Data(uint8_t value);

    // SPP: /Strobe low for width samples, the byte set `setup` samples before it;
    // while Busy is high the strobe is ignored (no field).
    void SppWrite(uint8_t value, uint32_t width, uint32_t setup = 2);
    // SPP read (/Selin low): the peripheral's byte is on the lines at the strobe's rising edge.
    void SppRead(uint8_t value, uint32_t width);
    // One control event: the line's active edge, then back after width samples.
    // Strobe is not a control line here; PE pulses high, the others low.
    void ControlPulse(LptLine line, uint32_t width);
    // Several control lines going active at one sample, each back after its width;
    // fields only for those listed in winners (the decoder's precedence decides).
    void CoincidentPulses(const std::vector<std::pair<LptLine, uint32_t>>& pulses, std::vector<LptLine> winners);

    // EPP cycle: /Write, the strobe (/Datastb or /Addstb) low, /Wait rises
    // after `step` (the event), the strobe returns after another step, /Wait
    // falls after a third.
    void EppCycle(bool write, bool address, uint8_t value, uint32_t step);
    // ECP forward transfer: byte and Hostclk low, /Periphack high, Hostclk
    // high (the event), /Periphack low (the record end), each `step` apart.
    void EcpForward(uint8_t value, uint32_t step);
    // ECP reverse transfer: byte and Periphclk low, Hostack high and
    // AckReverse low (reverse phase), Periphclk high (the event), Hostack low (end).
    void EcpReverse(uint8_t value, uint32_t step);
    // ECP "active" transfer: Hostclk pulse after which Hostack changes before /Periphack.
    void EcpActive(uint8_t value, uint32_t step);

    uint32_t Position() const { return m_pos; }
    const std::vector<LptField>& Fields() const { return m_fields; }
    // Ends the lines at length (at least the current position) and gives the trace.
    SignalTrace Finish(uint32_t length, double sampleRate) const;

private:
    bool Level(LptLine line) const;
    void Field(LptEvent e, uint32_t position, uint32_t end, uint8_t value = 0)
    {
        m_fields.push_back({e, position, end, value});
    }

    LptChannels m_map;
    std::vector<ChannelLine> m_lines;
    std::array<bool, kLptLineCount> m_level{};
    uint32_t m_pos = 0;
    std::vector<LptField> m_fields;
};

} // namespace testsignals
