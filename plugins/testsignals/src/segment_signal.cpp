// The seven-segment display generator.
#include "testsignals/segment_signal.h"

#include <algorithm>

namespace testsignals {

namespace {
// Draws a seven-segment display on segment, point and COM lines and builds the list of records
// expected from it at the same time. ShowCode serves a steady digit, DigitCode one turn of a
// multiplexed digit, with faults on request; both set the segments through SetSegments, which
// remembers the code and point last shown. Positions must rise from call to call, since each line
// is a list of changes in time order.
constexpr const char* kNames[16] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "b", "C", "d", "E", "F"};
}

std::string SegmentCharacterName(int character)
{
    return character >= 0 && character < 16 ? kNames[character] : "";
}

std::ostream& operator<<(std::ostream& os, const SegmentRecord& r)
{
    return os << "{" << r.pos << ", " << r.kind << ", " << r.data << ", \"" << r.text << "\"}";
}

SegmentSignal::SegmentSignal(const SegmentLine& line) : m_line(line)
{
    const bool dark = line.commonLevel == 1; // the level of a dark segment
    int channels = 7;
    // Channel 7 is kept for the point even without a point line, so the COM lines start at 8.
    if (line.dpLine || line.comLines > 0)
        channels = 8 + std::max(line.comLines, 1);
    for (int c = 0; c < channels; ++c)
        m_lines.emplace_back(c < 8 ? dark : line.commonLevel == 0); // COM lines start inactive
    if (line.comLines == 0)
        m_expected.push_back(DigitRecord(0, 0, false, -1));
}

uint32_t SegmentSignal::LinePattern(uint8_t code) const
{
    return m_line.commonLevel == 0 ? (code & 0x7Fu) : (~code & 0x7Fu);
}

SegmentRecord SegmentSignal::DigitRecord(uint32_t at, uint8_t code, bool point, int com) const
{
    for (int c = 0; c < 16; ++c)
        if (kSegmentCharacterCodes[c] == (code & 0x7F)) {
            const bool dpRead = m_line.dpLine && point;
            std::string text = SegmentCharacterName(c) + (dpRead ? "." : "");
            if (com >= 0)
                text = "C" + std::to_string(com) + ":" + text;
            // Index 10, the character A, gives kind 5310, or 5331 with a point that the line can
            // show.
            return {at, static_cast<int16_t>((dpRead ? 5321 : 5300) + c), 0, text};
        }
    // A code with no character is recorded as line levels, bit j for line j. SetSegments puts bit
    // 6 - j on line j, hence the mirroring: 0x01 becomes 0x40.
    const uint32_t p = LinePattern(code);
    uint32_t reversed = 0;
    for (int i = 0; i < 7; ++i)
        if (p & (1u << i))
            reversed |= 1u << (6 - i);
    return {at, 4000, reversed, ""};
}

void SegmentSignal::SetSegments(uint32_t at, uint8_t code, bool point)
{
    const uint32_t p = LinePattern(code);
    for (int j = 0; j < 7; ++j)
        m_lines[static_cast<size_t>(j)].SetLevel(at, (p >> (6 - j)) & 1);
    if (m_lines.size() > 7)
        m_lines[7].SetLevel(at, point == (m_line.commonLevel == 0));
    m_code = code;
    m_point = point;
}

void SegmentSignal::SetCom(uint32_t at, int k, bool active)
{
    m_lines[static_cast<size_t>(ComChannel(k))].SetLevel(at, active == (m_line.commonLevel == 1));
}

void SegmentSignal::ShowCode(uint32_t at, uint8_t code, bool point)
{
    const bool pointSeen = m_line.dpLine && point;
    // This has to come before SetSegments, which overwrites m_code and m_point.
    const bool changed = code != m_code || pointSeen != (m_line.dpLine && m_point);
    SetSegments(at, code, point);
    // A code shown at 0 replaces the record of the dark display made by the constructor, as that
    // state is never seen.
    if (at == 0 && !m_expected.empty())
        m_expected.front() = DigitRecord(0, code, point, -1);
    else if (changed)
        m_expected.push_back(DigitRecord(at, code, point, -1));
}

void SegmentSignal::DigitCode(uint32_t at, uint32_t length, int com, uint8_t code, bool point, Fault fault)
{
    const int n = m_line.comLines;
    // The segments change one sample before the COM line turns active, so the old digit does not
    // show under the new COM. At 0 there is no earlier sample.
    SetSegments(at > 0 ? at - 1 : 0, code, point);
    SetCom(at, com, true);
    const uint32_t end = at + length;
    // Segment and Com faults fill the middle third: a turn at 300 of length 90 is disturbed from
    // 330 to 360.
    const uint32_t a = at + length / 3, b = at + 2 * length / 3;
    int16_t error = 0;
    if (fault == Fault::Segment || fault == Fault::Both) {
        ChannelLine& s = m_lines[0];
        s.SetLevel(a, !s.Level());
        s.SetLevel(b, !s.Level());
        error = 3000;
    }
    if (fault == Fault::Com || fault == Fault::Both) {
        const int other = (com + 1) % n;
        SetCom(a, other, true);
        SetCom(b, other, false);
        error = fault == Fault::Both ? 3002 : 3001;
    }
    if (fault == Fault::TwoComs || fault == Fault::ThreeComs) {
        // The extra COM lines are active for the whole turn and wrap round: with 4 lines,
        // ThreeComs on com 3 adds 0 and 1.
        for (int i = 1; i <= (fault == Fault::TwoComs ? 1 : 2); ++i)
            SetCom(at, (com + i) % n, true);
        for (int i = 1; i <= (fault == Fault::TwoComs ? 1 : 2); ++i)
            SetCom(end, (com + i) % n, false);
        error = fault == Fault::TwoComs ? 3001 : 3002;
    }
    SetCom(end, com, false);
    if (error)
        m_expected.push_back({at, error, 0, ""});
    else
        m_expected.push_back(DigitRecord(at, code, point, com));
    m_expected.push_back({end, 1, 0, ""});
}

std::vector<SegmentRecord> SegmentSignal::Expected(uint32_t length) const
{
    std::vector<SegmentRecord> out = {{0, 1, 0, ""}};
    // A record of kind 1 closes a turn, so it may lie exactly at the end of the trace.
    for (const SegmentRecord& r : m_expected)
        if (r.pos < length || (r.kind == 1 && r.pos == length))
            out.push_back(r);
    return out;
}

SignalTrace SegmentSignal::Finish(uint32_t length) const
{
    SignalTrace t;
    t.length = length;
    t.sampleRate = m_line.sampleRate;
    for (const ChannelLine& l : m_lines)
        t.channels.push_back(l.Transitions());
    return t;
}

} // namespace testsignals
