// The DMX512 decoder: Break, Mark After Break, the start-code slot and the
// data slots of one channel.
//
// T is the bit time in samples (sampling rate over the bit rate, or measured).
// A slot's start edge is a; its first data bit starts at b = a + T and data
// bit k is sampled at b + (2k+1)·T/2. Parity and stop bits follow at whole
// bit times from b; positions are truncated toward zero and kept in 64 bits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "dmx_module.h"
#include "platform/c_number.h"

namespace dmxmod {

namespace {

// Timing in bit times.
constexpr double kBreakMin = 11.0;      // a break is longer than this
constexpr double kGapMax = 125000.0;    // breaks, marks and gaps are shorter than this
constexpr double kSlotRoom = 9.5;       // room a slot needs before the range end
constexpr int kAutoRatePulses = 20;     // space pulses the bit-time measurement needs

int64_t Trunc(double v) { return TruncPosition(v); }

class DmxDecoder {
public:
    DmxDecoder(DmxModule& m, const CBPOSubItem& ch, double bitTime, int64_t rangeEnd, int end)
        : m_m(m), m_line(ch, m.Setting(Decoding) == 1), m_colour(m), m_t(bitTime), m_rangeEnd(rangeEnd),
          m_end(end), m_parity(static_cast<int>(m.Checked(Parity))),
          m_slotLimit(m.Setting(Format) == 0 ? kStandardSlots : m.Checked(SlotCount)),
          m_sampleAt(bitTime, 0.5, kSenderClockAllowance)
    {
        for (int k = 0; k < kFirstKinds; ++k)
            m_firstColours[k] = m_colour(kind::OddParity + k);
        m_dataColour = m_colour(kind::Data);
        m_startCodeColour = m_colour(kind::StartCode);
    }

    void Run(int i)
    {
        bool brk = false, mab = false;
        int sc = 0;
        int64_t slots = 0, frameEnd = 0;
        // Each index is examined at most a few times (a failed slot hands its
        // low span back once); the bound only guards against a fault.
        int64_t budget = 8 * static_cast<int64_t>(m_end - std::min(i, m_end)) + 64;
        while (i < m_end && budget-- > 0) {
            if (!m_line.IsActiveEdge(P(i))) {
                ++i;
                continue;
            }
            // a. Break.
            if (!brk) {
                const double w = static_cast<double>(P(i + 1) - P(i));
                if (w > kBreakMin * m_t && w < kGapMax * m_t) {
                    Add(P(i), kind::Break);
                    brk = true;
                    if (++i >= m_end) {
                        Add(P(i), kind::Unknow);
                        return;
                    }
                }
            }
            // b. Mark after break.
            bool skip = false;
            if (brk && !mab) {
                const int64_t p = P(i);
                const double w = static_cast<double>(P(i + 1) - p);
                if (static_cast<double>(m_rangeEnd) < static_cast<double>(p) + m_t) {
                    Add(p, kind::Unknow);
                    return;
                }
                if (w > m_t && w < kGapMax * m_t) {
                    Add(p, kind::Mab);
                    mab = true;
                    if (++i >= m_end) {
                        Add(P(i), kind::Unknow);
                        return;
                    }
                } else {
                    brk = mab = false;
                    ++i;
                    Add(P(i), kind::Unknow);
                    if (i >= m_end)
                        return;
                    skip = true; // the edge there is not examined as a break
                }
            }
            // c. Start code.
            if (!skip && mab && sc == 0) {
                const int64_t p = P(i);
                if (StartsSlot(p)) {
                    sc = ReadSlot(p, kind::StartCode, i, frameEnd);
                    if (sc == 0) {
                        if (i < m_end)
                            Add(p, kind::Unknow);
                        brk = mab = false;
                    }
                }
            }
            // d. Data slots.
            if (!skip && sc == 1) {
                const int64_t p = P(i);
                if (StartsSlot(p)) {
                    if (ReadSlot(p, kind::Data, i, frameEnd) == 1) {
                        if (++slots == m_slotLimit) {
                            if (i + 1 >= m_end)
                                return;
                            Add(frameEnd, kind::Unknow);
                            brk = mab = false;
                            sc = 0;
                            slots = 0;
                        }
                    } else {
                        if (i < m_end)
                            Add(p, kind::Unknow);
                        brk = mab = false;
                        sc = 0;
                        slots = 0;
                    }
                }
            }
            ++i;
        }
    }

private:
    int64_t P(int i) const { return m_line.TransitionAt(i); }
    void Add(int64_t position, int16_t kind, int64_t value = 0)
    {
        m_m.AddBusRecordWithinLimit(position, value, kind, Colour(kind));
    }
    // The table's colour of a kind, the decoder's own kinds looked up once.
    uint32_t Colour(int16_t k) const
    {
        if (k >= kind::OddParity && k < kind::OddParity + kFirstKinds)
            return m_firstColours[k - kind::OddParity];
        if (k == kind::Data)
            return m_dataColour;
        return k == kind::StartCode ? m_startCodeColour : m_colour(k);
    }
    // The interval that holds transition i's position (the last of several there).
    int IntervalAt(int i, int64_t p)
    {
        if (i < 0 || i >= m_line.Count() || P(i) != p)
            return m_line.Interval(p);
        while (i + 1 < m_line.Count() && P(i + 1) == p)
            ++i;
        return i;
    }
    bool StartsSlot(int64_t p) { return m_line.IsActiveEdge(p) && BitLevel(p, 0) == 0; }

    // The level of bit `bit` (the start bit is 0) of the slot starting at a,
    // read in the middle of the bit, held to the samples a sender off by its
    // clock allowance puts inside it.
    int BitLevel(int64_t a, int bit) { return m_line.Level(a + m_sampleAt[bit]); }

    // One slot from its start edge a: 1 when its stop bits are right (records
    // appended, the scan index and the frame end moved), 0 when not.
    int ReadSlot(int64_t a, int16_t kind, int& i, int64_t& frameEnd)
    {
        const int from = i; // the transition at a
        const int64_t b = Trunc(static_cast<double>(a) + m_t);
        if (static_cast<double>(m_rangeEnd) < static_cast<double>(b) + kSlotRoom * m_t)
            return 0;
        // The slot's bits, each read from the last edge before it.
        CharacterEdge edge;
        const uint32_t levels = ReadCharacterLevels(m_line, a, m_sampleAt, 10, 1, &edge);
        auto level = [levels](int bit) { return static_cast<int>(levels >> bit) & 1; };
        const uint32_t value = (levels >> 1) & 0xFF;
        const int ones = std::popcount(value);
        // The records stand where the slot's arithmetic puts them: the stop
        // (or parity) bit 8 bits on from the truncated first data bit, each
        // later bit a bit on from the truncated one before. The decisions
        // (where a failed slot hands its low span back, the gap after the
        // slot) take each boundary from the start edge: the chain loses up
        // to a sample a link, and at a bit time just under a whole number of
        // samples it put the slot's end inside its last low span.
        auto boundary = [&](int bits) { return Trunc(static_cast<double>(a) + bits * m_t); };
        auto bitOn = [&](int64_t p, int bits) { return Trunc(static_cast<double>(p) + bits * m_t); };
        const int64_t t = bitOn(b, 8);
        int64_t stop, stopAt, endAt;
        int16_t parityKind = 0;
        bool ok;
        if (m_parity == 2) {
            ok = level(9) == 1 && level(10) == 1;
            stop = boundary(9);
            stopAt = t;
            endAt = bitOn(t, 2);
        } else {
            const int bit = level(9);
            const bool odd = (ones + bit) % 2 == 1;
            if (odd == (m_parity == 0))
                parityKind = m_parity == 0 ? kind::OddParity : kind::EvenParity;
            else
                parityKind = bit == 0 ? kind::Error1 : kind::Error0;
            stop = boundary(10);
            ok = level(10) == 1;
            stopAt = bitOn(t, 1);
            endAt = bitOn(stopAt, 1);
        }
        if (!ok) {
            // Back one, so that a low span there is examined again as a break.
            const int at = m_line.Interval(stop);
            i = m_line.IsActiveEdge(stop) || m_line.Level(stop) == 0 ? at - 1 : at;
            return 0;
        }
        Add(a, kind::Start);
        Add(b, kind, value);
        if (parityKind)
            Add(t, parityKind, parityKind);
        Add(stopAt, kind::Stop);

        // The gap after the slot.
        const int64_t u = boundary(11);
        const double stopMiddle = static_cast<double>(a) + 10.5 * m_t;
        const int k = m_line.Interval(u);
        int64_t o = P(k + 1), d = u, dAt = endAt;
        if (o > m_rangeEnd)
            o = d = dAt = m_rangeEnd;
        const double gap = static_cast<double>(o - u);
        // A mark lies between the slots when the next start edge comes later
        // than the slot's exact end (eleven bits on, counted from the last
        // edge its bits were read from) by more than a slow transmitter's
        // clock and the sample grid account for over the bits from there.
        if (gap > 0 && IdleBefore(o, edge, 11, m_t, kSenderClockAllowance) && gap < kGapMax * m_t &&
            m_line.IsActiveEdge(o)) {
            Add(endAt, kind::Mtbf);
            frameEnd = endAt;
            i = k;
            if (k + 1 >= m_line.Interval(m_rangeEnd))
                Add(o, kind::Unknow);
            return 1;
        }
        const int at = m_line.Interval(d);
        const int64_t g = P(at);
        if (m_line.Level(d) == 0 && m_line.IsActiveEdge(g) && g < d && static_cast<double>(g) > stopMiddle) {
            Add(g, kind::Unknow);
            frameEnd = g;
            i = at - 1;
        } else {
            Add(dAt, kind::Unknow);
            frameEnd = dAt;
            i = m_line.IsActiveEdge(d) ? at - 1 : at;
        }
        // The scan goes on past this slot's start edge: where the truncated
        // end still lies in the slot's last low span (a bit time just under a
        // whole number of samples), it would read the same slot again.
        i = std::max(i, IntervalAt(from, a) + 1);
        return 1;
    }

    DmxModule& m_m;
    ChannelCursor m_line;
    KindColours m_colour;
    static constexpr int kFirstKinds = kind::Unknow - kind::OddParity + 1;
    uint32_t m_firstColours[kFirstKinds];
    uint32_t m_dataColour, m_startCodeColour;
    double m_t;
    int64_t m_rangeEnd;
    int m_end;
    int m_parity;
    int64_t m_slotLimit;
    BitSampleOffsets m_sampleAt; // where each bit of a slot is read, from its start edge
};

// The bit time from the space pulses between first + 2 and end - 2 (whole
// samples); t unchanged with fewer than 20 one- or two-bit pulses. False when
// the measurement comes out below one sample (t unchanged then too).
bool MeasureDmxBitTime(double& t, int first, int end, const CBPOSubItem& ch, bool inverted, bool* measured = nullptr)
{
    if (measured)
        *measured = false;
    ChannelCursor line(ch, inverted);
    const int lo = first + 2, hi = end - 2;
    auto length = [&](int k) { return line.TransitionAt(k + 1) - line.TransitionAt(k); };
    auto space = [&](int k) { return line.Level(line.TransitionAt(k) + length(k) / 2) == 0; };
    int64_t shortest = -1;
    for (int k = lo; k < hi; ++k)
        if (space(k) && (shortest < 0 || length(k) < shortest))
            shortest = length(k);
    if (shortest < 0)
        return true;
    const double c = static_cast<double>(shortest);
    int64_t sum = 0, bits = 0;
    int counted = 0;
    for (int k = lo; k < hi && counted < kAutoRatePulses; ++k) {
        if (!space(k))
            continue;
        const double w = static_cast<double>(length(k));
        if (w >= c && w <= 1.15 * c)
            bits += 1;
        else if (w >= 2 * c && w <= 2.3 * c)
            bits += 2;
        else
            continue;
        sum += length(k);
        ++counted;
    }
    if (counted < kAutoRatePulses)
        return true;
    const int64_t value = sum / bits;
    if (value < 1)
        return false;
    t = static_cast<double>(value);
    if (measured)
        *measured = true;
    return true;
}

// The bit time at which the slots over transitions first .. end line up,
// from the pulses' mean.
double SlotBitTime(const DmxModule& m, const CBPOSubItem& ch, int first, int end, double measured, bool inverted)
{
    const int parity = static_cast<int>(m.Checked(Parity));
    const CharacterFrame frame{1 + 8 + (parity != 2 ? 1 : 0), parity == 2 ? 2.0 : 1.0};
    const uint32_t from = ChannelCursor::Clamp(ch.GetPosByAryIndex(std::max(first, 0)));
    const uint32_t to = end < ch.GetAryCount() ? ChannelCursor::Clamp(ch.GetPosByAryIndex(end)) : ch.m_nEnd;
    return FitBitTime(ch, from, to, measured, frame, inverted);
}

} // namespace

bool MeasureDmxRate(const DmxModule& m, const CBPOParamters& record, const CBPOSubItem& ch, bool extension,
                    bool inverted, double* kbps)
{
    *kbps = 0;
    if (ch.GetAryCount() <= 0)
        return false;
    const auto [first, end] = ScanRangeOf(ch, record);
    // A level change inside the window (the list's opening entries are none).
    const int64_t from = std::max<int64_t>(static_cast<int64_t>(record.GetUnknowSize()) + 1, record.m_nRangeStart);
    bool any = false;
    for (int k = std::max(first, 0); k < end && !any; ++k)
        any = static_cast<int64_t>(ch.GetPosByAryIndex(k)) >= from;
    if (!any)
        return false;
    const double rate = record.m_dSampleFreq;
    double t = rate / (1000.0 * static_cast<double>(m.Checked(BitRate)));
    if (!UsableBitTime(t))
        return false;
    if (extension)
        MeasureDmxBitTime(t, first, end, ch, inverted);
    *kbps = 1.0 / ((t / rate) * 1000.0);
    return true;
}

double DmxAutomaticBitTime(const DmxModule& m, const CBPOParamters& record, const CBPOSubItem& ch, bool inverted)
{
    if (ch.GetAryCount() <= 0)
        return 0;
    const auto [first, end] = ScanRangeOf(ch, record);
    double t = record.m_dSampleFreq / (1000.0 * static_cast<double>(m.Checked(BitRate)));
    bool measured = false;
    if (!UsableBitTime(t) || !MeasureDmxBitTime(t, first, end, ch, inverted, &measured) || !measured)
        return 0;
    return SlotBitTime(m, ch, first, end, t, inverted);
}

bool DecodeDmx(DmxModule& m, const CBPOParamters& record)
{
    m.MainStore().Clear();
    // Records past the sample limit are dropped, whatever the range.
    m.SetDecodeEnd(record.m_nRecordLength > 0 ? static_cast<uint32_t>(record.m_nRecordLength) : 0);

    // 1. Channel: the configured one, else the bus's first (written back).
    const int index = FindChannelIndex(record, m.Setting(Channel));
    const CBPOSubItem* ch = record.GetChannel(index >= 0 ? index : 0);
    if (ch && index < 0)
        m.SetSetting(Channel, ch->m_nChannel);

    // 2. Range and start.
    int64_t limit = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t start = 0;
    if (record.m_bDecodeRange) {
        limit = record.m_nRangeEnd;
        if (record.m_nRangeStart > 0)
            start = record.m_nRangeStart;
    }
    if (start > limit)
        return false;
    m.AddBusRecordWithinLimit(start, 0, kind::Unknow, m.GetFieldKindColour(kind::Unknow));
    if (!ch || ch->GetAryCount() <= 0)
        return true;

    // 3. Bit time; a rate from a damaged block decodes at the default.
    const double rate = record.m_dSampleFreq;
    double t = rate / (1000.0 * static_cast<double>(m.Checked(BitRate)));
    if (!UsableBitTime(t))
        return true;

    const auto [first, end] = ScanRangeOf(*ch, record);
    const int64_t rangeEnd = record.m_nRangeEnd;

    const bool inverted = m.Setting(Decoding) == 1;
    bool measured = false;
    if (m.Setting(AutoRate) == 1 && m.Setting(Format) == 1 &&
        MeasureDmxBitTime(t, first, end, *ch, inverted, &measured)) {
        // The rate in kbit/s as "%f" shows it.
        char text[64];
        plat::SnprintfC(text, sizeof text, "%f", rate / (t * 1000.0));
        const double shown = plat::StrtodC(text, nullptr);
        if (shown != kCodec.Double(m.Settings(), MeasuredRate))
            kCodec.SetDouble(m.Settings(), MeasuredRate, shown);
    }
    // The pulses' mean comes in whole samples and is off the line's bit time
    // by their edges' jitter: the slots are read at the bit time at which
    // they line up. The rate shown stays the mean's.
    if (measured)
        t = SlotBitTime(m, *ch, first, end, t, inverted);

    DmxDecoder(m, *ch, t, rangeEnd, end).Run(first);
    return true;
}

} // namespace dmxmod
