// The MIDI decoder: bytes of one channel (the line idles low; a start bit is
// high, a data bit reads 1 when low, the stop bit is low) and the channel,
// system and real-time messages they form, each status byte with its text.
//
// T is the fixed bit time in samples. A byte's start bit begins at S; bit k
// is sampled at the sample point f into it, S + trunc((k + f) T), each
// position worked out from S so that a bit time of a fractional number of
// samples does not drift along the byte, and held to the samples a sender
// off by its clock allowance puts inside the bit. C4 = round(S + 5T) lies between data bits 3 and 4 (the channel
// nibble), E = round(S + 10T) ends the stop bit.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "busmodule/time_text.h"
#include "midi_module.h"

namespace midimod {

namespace {

constexpr double kSamplePoints[] = {0.5, 0.6, 0.7, 0.8, 0.9};
constexpr int kTextColumn = 50; // column A of a message record with its text

int64_t Round(double v) { return TruncPosition(std::round(v)); }

// One byte as the reader found it.
struct MidiByte {
    int value = -1;     // -1: none
    bool found = false; // a start bit was found (s is its edge)
    int64_t s = 0, c4 = 0, e = 0;
    int next = 0;       // the transition the scan goes on from
};

// What a Control Change status left for a channel-mode relabel.
struct ControlStatus {
    int64_t s = 0, c4 = 0, e = 0;
    int value = 0;
};

class MidiDecoder {
public:
    MidiDecoder(MidiModule& m, const CBPOSubItem& ch, double bitTime, double samplePoint, int64_t end)
        : m_m(m), m_store(m.MainStore()), m_line(ch, false), m_colour(m), m_t(bitTime),
          m_sampleAt(bitTime, samplePoint, kSenderClockAllowance), m_end(end)
    {
    }

    // The scan from transition index i to last.
    void Run(int i, int last, int64_t start)
    {
        int64_t previousEnd = start, lastStart = start;
        while (i <= last) {
            if (At(i) < start)
                ++i;
            const MidiByte b = Read(i);
            if (b.found)
                lastStart = b.s;
            if (b.value < 0) {
                Add(lastStart, kind::Unknown);
                return;
            }
            if (b.value >= 0x80)
                Status(b, previousEnd);
            else
                DataByte(b);
            previousEnd = b.e;
            i = b.next + 1;
        }
    }

private:
    int64_t At(int i) const { return m_line.TransitionAt(i); }

    void Add(int64_t position, int16_t kind, int64_t value = 0)
    {
        m_m.AddBusRecordWithinLimit(position, value, kind, m_colour(kind));
    }
    // A message record with the status byte's text.
    void AddText(int64_t position, int16_t kind, int status)
    {
        if (position < 0 || position > static_cast<int64_t>(m_m.DecodeEnd()))
            return;
        char text[16];
        std::snprintf(text, sizeof text, "0X%X", static_cast<unsigned>(status));
        const int index = m_m.Texts().AddText(text);
        m_store.AddEx(static_cast<uint32_t>(position), 0, kind, m_colour(kind), kTextColumn, 0,
                      static_cast<uint32_t>(index));
    }

    // Moves the scan index along with a bit's nominal end.
    void Follow(int& index, double nominalEnd)
    {
        const double next = static_cast<double>(At(index + 1));
        if (next < nominalEnd)
            index = std::max(index + 1, m_line.Interval(TruncPosition(nominalEnd)));
        else if (next == nominalEnd)
            index += 1;
    }

    MidiByte Read(int a)
    {
        MidiByte r;
        const int count = m_line.Count();
        const double end = static_cast<double>(m_end);
        while (true) {
            if (a >= count) {
                r.next = a;
                return r;
            }
            const int64_t pa = At(a);
            if (static_cast<double>(pa) + m_t >= end) {
                r.next = a;
                r.e = At(a + 1);
                return r;
            }
            if (m_line.EdgeType(pa) != 0 || m_line.RawLevel(pa + m_sampleAt[0]) != 1) {
                // Not a start bit: a short interval is skipped by a bit.
                if (static_cast<double>(At(a + 1) - pa) < m_t)
                    a = std::max(a + 1, m_line.Interval(TruncPosition(static_cast<double>(pa) + m_t)));
                else
                    ++a;
                continue;
            }
            const double s = static_cast<double>(pa);
            r.found = true;
            r.s = pa;
            int index = a;
            int value = 0;
            bool framing = false;
            for (int k = 1; k <= 9; ++k) {
                // from S each time: adding T to a truncated position loses
                // up to a sample per bit
                const int64_t position = pa + m_sampleAt[k];
                const double nominalEnd = s + (k + 1) * m_t;
                const int level = m_line.RawLevel(position);
                if (k <= 8 && level == 0)
                    value |= 1 << (k - 1);
                if (k == 4)
                    r.c4 = Round(s + 5 * m_t);
                Follow(index, nominalEnd);
                if (nominalEnd >= end && !(k == 9 && nominalEnd == end && level == 0)) {
                    r.next = index;
                    r.e = Round(s + 10 * m_t);
                    return r; // cut short by the end
                }
                if (k == 9 && level == 1)
                    framing = true;
            }
            if (framing) {
                ++a; // search again from the transition after the start edge
                continue;
            }
            r.value = value;
            r.e = Round(s + 10 * m_t);
            // A next start bit that begins at or just before the nominal end
            // (back to back) has been followed onto: the scan goes on from it.
            if (index > a && m_line.EdgeType(At(index)) == 0 && static_cast<double>(At(index)) > s + 9.5 * m_t)
                --index;
            r.next = index;
            return r;
        }
    }

    void Status(const MidiByte& b, int64_t previousEnd)
    {
        const int v = b.value;
        m_type = 0;
        m_count = 0;
        m_complete = false;
        m_channelMode = false;
        const bool endsExclusive = v == 0xF7 && m_exclusiveOpen;
        if (!endsExclusive)
            Add(previousEnd, kind::Unknown);
        Add(b.s, kind::Boundary);
        if (!endsExclusive)
            Add(b.s, kind::MessageStart);
        m_lastSystem = 0;
        if (v < 0xF0) {
            m_type = (v >> 4) - 7; // 1 Note Off .. 7 Pitch Bend
            AddText(b.s, static_cast<int16_t>(kind::NoteOff + m_type - 1), v);
            Add(b.c4, kind::Boundary);
            Add(b.c4, kind::Channel, v & 0x0F);
            if ((v >> 4) == 0xB)
                m_control = {b.s, b.c4, b.e, v};
        } else {
            m_type = 8;
            m_lastSystem = v;
            static constexpr int16_t kSystemKinds[16] = {
                kind::SystemExclusive, 0, kind::SongPositionPointer, kind::SongSelect, 0, 0, kind::TuneRequest,
                kind::EndOfExclusive, kind::MidiClock, 0, kind::Start, kind::Continue, kind::Stop, 0,
                kind::ActiveSensing, kind::SystemReset};
            const int16_t k = kSystemKinds[v & 0x0F];
            if (k)
                AddText(b.s, k, v);
            else
                Add(b.s, kind::Reserved, v);
        }
        m_exclusiveOpen = v == 0xF0;
        Add(b.e, kind::Boundary);
    }

    void DataByte(const MidiByte& b)
    {
        const int v = b.value;
        if (m_type == 0) {
            Add(b.s, kind::Boundary);
            Add(b.s, kind::MessageStart);
            Add(b.s, kind::Error, v);
            Add(b.e, kind::Unknown);
            return;
        }
        Add(b.s, kind::Boundary);
        if (m_complete) {
            Add(b.s, kind::Error, v);
            Add(b.e, kind::Boundary);
            return;
        }
        ++m_count;
        switch (m_type) {
        case 1:
        case 2:
            if (m_count == 1) {
                Add(b.s, kind::Pitch, v);
            } else {
                Add(b.s, kind::Velocity, v);
                m_complete = true;
            }
            break;
        case 3:
            if (m_count == 1) {
                Add(b.s, kind::Pitch, v);
            } else {
                Add(b.s, kind::Pressure, v);
                m_complete = true;
            }
            break;
        case 4:
            if (m_count == 1 && v >= 122) {
                // A channel mode message: the status is told again under its own name.
                static constexpr int16_t kModes[6] = {kind::LocalControl, kind::AllNotesOff, kind::OmniOff,
                                                      kind::OmniOn,       kind::Mono,        kind::Poly};
                // (Records are appended in position order until the scan ends;
                // the cut takes the extra columns too, so texts stay with their records.)
                m_store.RemoveFromPosAscending(ChannelCursor::Clamp(m_control.s), true);
                m_channelMode = true;
                Add(m_control.s, kind::MessageStart);
                AddText(m_control.s, kModes[v - 122], m_control.value);
                Add(m_control.c4, kind::Channel, m_control.value & 0x0F);
                Add(m_control.e, kind::Boundary);
                Add(b.s, kind::Data, v);
            } else if (m_count == 1) {
                Add(b.s, kind::ParameterNumber, v);
            } else {
                Add(b.s, m_channelMode ? kind::Data : kind::Setting, v);
                m_complete = true;
            }
            break;
        case 5:
            Add(b.s, kind::ProgramSelection, v);
            m_complete = true;
            break;
        case 6:
            Add(b.s, kind::ChannelPressure, v);
            m_complete = true;
            break;
        case 7:
            Add(b.s, kind::Data, v);
            m_complete = m_count >= 2;
            break;
        default: // system
            if (m_lastSystem == 0xF0) {
                Add(b.s, kind::Data, v);
            } else if (m_lastSystem == 0xF2) {
                Add(b.s, kind::Data, v);
                m_complete = m_count >= 2;
            } else if (m_lastSystem == 0xF3) {
                Add(b.s, kind::SongNumber, v);
                m_complete = true;
            } else {
                Add(b.s, kind::Error, v);
                m_complete = true;
            }
            break;
        }
        Add(b.e, kind::Boundary);
    }

    MidiModule& m_m;
    CBusDataArray& m_store;
    ChannelCursor m_line;
    KindColours m_colour;
    double m_t;
    BitSampleOffsets m_sampleAt;  // bit k is read at S + m_sampleAt[k]
    int64_t m_end;

    // Message state.
    int m_type = 0; // 0 none, 1-7 channel messages by status nibble 8-E, 8 system
    int m_count = 0;
    bool m_complete = false;
    bool m_channelMode = false;
    int m_lastSystem = 0;
    bool m_exclusiveOpen = false;
    ControlStatus m_control;
};

} // namespace

bool DecodeMidi(MidiModule& m, const CBPOParamters& record)
{
    CBusDataArray& store = m.MainStore();
    store.Clear();

    // 1. Range: from one past the unknown samples (not before Ds with the range
    // flag); records up to Dp with the flag, else the sample limit.
    int64_t start = std::max<int64_t>(0, static_cast<int64_t>(record.GetUnknowSize())) + 1;
    int64_t limit = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    if (record.m_bDecodeRange) {
        if (start < record.m_nRangeStart)
            start = record.m_nRangeStart;
        // Dp, but never past the capture (a bar beyond it cannot stretch the record).
        limit = std::min<int64_t>(limit, record.m_nRangeEnd);
    }
    m.SetDecodeEnd(ChannelCursor::Clamp(limit));
    m.AddBusRecordWithinLimit(start, 1, kind::Unknown, m.GetFieldKindColour(kind::Unknown));

    // 2. Channel.
    const int index = FindChannelIndex(record, m.Setting(MidiChannel));
    const CBPOSubItem* ch = record.GetChannel(index >= 0 ? index : 0);
    if (!ch)
        return false;
    if (index < 0)
        m.SetSetting(MidiChannel, ch->m_nChannel);

    // The fixed bit time; a sampling rate that cannot hold a bit decodes nothing.
    const double t = timetext::TimeTextToSampleCount(kMidiBitTime, record.m_dSampleFreq);
    if (!UsableBitTime(t) || ch->GetAryCount() <= 0)
        return true;
    const int64_t point = m.Setting(SamplePoint);
    const double f = point >= 0 && point < 5 ? kSamplePoints[point] : 0.0;

    // 3. Scan from the interval holding the start to the one before Dp's.
    const int64_t dp = record.m_nRangeEnd;
    const int first = ch->GetAryIndexByPos(ChannelCursor::Clamp(start));
    const int last = ch->GetAryIndexByPos(ChannelCursor::Clamp(dp)) - 1;
    MidiDecoder(m, *ch, t, f, dp).Run(first, last, start);
    return true;
}

} // namespace midimod
