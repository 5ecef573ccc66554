// Parallel-port line generator.
#include "testsignals/lpt_signal.h"

#include <algorithm>

namespace testsignals {

namespace {

// Plays parallel-port traffic (SPP, EPP and ECP cycles and control pulses) onto the channels a map
// assigns, logging an event for each transfer. Set is the one way a line changes: it stores the
// level and draws it at m_pos if the line has a channel. Idle levels decide both the starting
// state and which way a control pulse goes. The cast-based tests need the data lines to be
// enumerators 0 to 7, ahead of the control lines.
bool IdleLevel(LptLine line)
{
    switch (line) {
    case LptLine::Busy:
    case LptLine::PaperEnd:
    case LptLine::Interrupt:
    case LptLine::Wait:
    case LptLine::PeriphAck: return false;
    default: return static_cast<int>(line) > static_cast<int>(LptLine::Db7);
    }
}

// Lines without a case of their own fall back to Initial, so a new control line needs an entry
// here to get its own event.
LptEvent ControlEvent(LptLine line)
{
    switch (line) {
    case LptLine::Ack: return LptEvent::Ack;
    case LptLine::PaperEnd: return LptEvent::PaperEnd;
    case LptLine::Select: return LptEvent::Unselect;
    case LptLine::Autofeed: return LptEvent::Autofeed;
    case LptLine::Error: return LptEvent::Error;
    case LptLine::Interrupt: return LptEvent::Interrupt;
    default: return LptEvent::Initial;
    }
}

} // namespace

// Lines not listed stay at -1, meaning no channel. With first 0 and two controls, data takes
// channels 0 to 7 and the controls 8 and 9 in list order.
LptChannels ConsecutiveLptChannels(int first, std::initializer_list<LptLine> controls)
{
    LptChannels map;
    map.fill(-1);
    for (int bit = 0; bit < 8; ++bit)
        map[static_cast<size_t>(bit)] = first + bit;
    int next = first + 8;
    for (LptLine l : controls)
        map[static_cast<size_t>(l)] = next++;
    return map;
}

LptSignal::LptSignal(int channels, const LptChannels& map) : m_map(map)
{
    for (int c = 0; c < channels; ++c) {
        bool high = false;
        for (int l = 0; l < kLptLineCount; ++l)
            if (map[static_cast<size_t>(l)] == c)
                high = IdleLevel(static_cast<LptLine>(l));
        m_lines.emplace_back(high);
    }
    // Levels are kept for lines without a channel as well, so tests such as the one on Busy work
    // whatever the map.
    for (int l = 0; l < kLptLineCount; ++l)
        m_level[static_cast<size_t>(l)] = IdleLevel(static_cast<LptLine>(l));
}

bool LptSignal::Level(LptLine line) const
{
    return m_level[static_cast<size_t>(line)];
}

void LptSignal::Set(LptLine line, bool high)
{
    m_level[static_cast<size_t>(line)] = high;
    const int c = m_map[static_cast<size_t>(line)];
    if (c >= 0 && c < static_cast<int>(m_lines.size()))
        m_lines[static_cast<size_t>(c)].SetLevel(m_pos, high);
}

void LptSignal::Data(uint8_t value)
{
    for (int bit = 0; bit < 8; ++bit)
        Set(static_cast<LptLine>(bit), (value >> bit) & 1);
}

void LptSignal::SppWrite(uint8_t value, uint32_t width, uint32_t setup)
{
    Data(value);
    Idle(setup);
    const uint32_t at = m_pos;
    Set(LptLine::Strobe, false);
    Idle(width);
    Set(LptLine::Strobe, true);
    // A write while Busy is high is still drawn but gives no event, so a test can raise Busy first
    // to show an ignored strobe.
    if (!Level(LptLine::Busy))
        Field(LptEvent::Write, at, m_pos, value);
}

void LptSignal::SppRead(uint8_t value, uint32_t width)
{
    Set(LptLine::Selin, false);
    // This sample lets Selin settle before the strobe falls, and the one near the end holds it
    // past the rise.
    Idle(1);
    const uint32_t at = m_pos;
    Set(LptLine::Strobe, false);
    Idle(width / 2);
    Data(value);
    // Subtracting the first half keeps the full width for odd numbers: 5 is split into 2 and 3.
    Idle(width - width / 2);
    Set(LptLine::Strobe, true);
    if (!Level(LptLine::Busy))
        Field(LptEvent::Read, at, m_pos, value);
    Idle(1);
    Set(LptLine::Selin, true);
}

void LptSignal::ControlPulse(LptLine line, uint32_t width)
{
    CoincidentPulses({{line, width}}, {line});
}

// All pulses start together at m_pos and end after their own widths. Only lines in winners log an
// event, from the common start to that line's return.
void LptSignal::CoincidentPulses(const std::vector<std::pair<LptLine, uint32_t>>& pulses, std::vector<LptLine> winners)
{
    const uint32_t at = m_pos;
    uint32_t longest = 0;
    // Strobe is not a control line: it is never the one that wins.
    for (const auto& [line, width] : pulses) {
        Set(line, !IdleLevel(line));
        longest = std::max(longest, width);
    }
    std::vector<std::pair<uint32_t, LptLine>> returns;
    for (const auto& [line, width] : pulses)
        returns.emplace_back(at + width, line);
    // Returns are drawn in time order because m_pos jumps to each one. Equal times are ordered by
    // enumerator, which also fixes the order of their events.
    std::sort(returns.begin(), returns.end());
    for (const auto& [when, line] : returns) {
        m_pos = when;
        Set(line, IdleLevel(line));
        if (std::find(winners.begin(), winners.end(), line) != winners.end())
            Field(ControlEvent(line), at, when);
    }
    m_pos = at + longest;
}

// Takes five steps: strobe low, Wait high, strobe high, Wait low, then Write back high. The event
// spans from the rise of Wait to the rise of the strobe, though it is logged at the end.
void LptSignal::EppCycle(bool write, bool address, uint8_t value, uint32_t step)
{
    const LptLine strobe = address ? LptLine::AddrStb : LptLine::DataStb;
    Set(LptLine::Write, !write);
    Data(value);
    Idle(step);
    Set(strobe, false);
    Idle(step);
    const uint32_t at = m_pos;
    Set(LptLine::Wait, true);
    Idle(step);
    const uint32_t end = m_pos;
    Set(strobe, true);
    Idle(step);
    Set(LptLine::Wait, false);
    Idle(step);
    Set(LptLine::Write, true);
    const LptEvent e = write ? (address ? LptEvent::WriteAddress : LptEvent::WriteData)
                             : (address ? LptEvent::ReadAddress : LptEvent::ReadData);
    Field(e, at, end, value);
}

void LptSignal::EcpForward(uint8_t value, uint32_t step)
{
    Data(value);
    Set(LptLine::HostClk, false);
    Idle(step);
    Set(LptLine::PeriphAck, true);
    Idle(step);
    // The event starts at the HostClk rise and ends where PeriphAck falls, one step later.
    const uint32_t at = m_pos;
    Set(LptLine::HostClk, true);
    Idle(step);
    Set(LptLine::PeriphAck, false);
    Field(LptEvent::Forward, at, m_pos, value);
    Idle(step);
}

void LptSignal::EcpReverse(uint8_t value, uint32_t step)
{
    Set(LptLine::AckReverse, false);
    Data(value);
    Set(LptLine::PeriphClk, false);
    Idle(step);
    Set(LptLine::HostAck, true);
    Idle(step);
    const uint32_t at = m_pos;
    Set(LptLine::PeriphClk, true);
    Idle(step);
    Set(LptLine::HostAck, false);
    Field(LptEvent::Reverse, at, m_pos, value);
    Idle(step);
    // HostAck goes back to its idle high level before the direction line is released, so the next
    // transfer starts from the same state.
    Set(LptLine::HostAck, true);
    Set(LptLine::AckReverse, true);
    Idle(step);
}

void LptSignal::EcpActive(uint8_t value, uint32_t step)
{
    Data(value);
    Set(LptLine::PeriphClk, false);
    Set(LptLine::HostClk, false);
    Idle(step);
    const uint32_t at = m_pos;
    Set(LptLine::HostClk, true);
    Idle(step);
    // HostAck and PeriphAck are toggled, not pulsed, so one call leaves both inverted and a second
    // one restores them.
    Set(LptLine::HostAck, !Level(LptLine::HostAck));
    Field(LptEvent::EcpActive, at, m_pos, value);
    Idle(step);
    Set(LptLine::PeriphAck, !Level(LptLine::PeriphAck));
    Idle(step);
    Set(LptLine::PeriphClk, true);
    Idle(step);
}

SignalTrace LptSignal::Finish(uint32_t length, double sampleRate) const
{
    SignalTrace trace;
    trace.length = std::max(length, m_pos);
    trace.sampleRate = sampleRate;
    for (const ChannelLine& l : m_lines)
        trace.channels.push_back(l.Transitions());
    return trace;
}

} // namespace testsignals
