// The Miller decoder: an idle level of more than two and a half bit times,
// then a frame of a start bit, the data bits (most significant first, in
// 8-bit words), an optional parity bit and an optional stop bit. A 1 has an
// edge in the middle of its cell, a 0 none, two 0s an edge between them; the
// reader resynchronises on every edge and checks each level's length.
//
// The bit time is taken as the exact number of samples it lasts (a truncated
// one would drift a sample a bit off the sender), and lengths between edges
// allow a sample either way for the edges' rounding to samples. An edge up to
// the shortest bit (the bit time less the tolerance) after its cell's start
// is a middle edge, a later one a boundary edge. Where a bit is so few
// samples that a boundary edge could fall that soon (a sender 2 % fast, the
// edge rounded a sample early, the cell's start found half a bit in whole
// samples after a middle edge), middle edges end short of three quarters of
// a bit instead: there the tolerance alone cannot tell the two apart.
#include <algorithm>
#include <cmath>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "miller_module.h"

namespace millermod {

namespace {


class MillerWalk {
public:
    MillerWalk(MillerModule& m, const CBPOParamters& r, const CBPOSubItem& line)
        : m(m), store(m.MainStore()), line(line), v(line.GetAryCount()),
          recordLength(r.m_nRecordLength > 0 ? r.m_nRecordLength : 0)
    {
        const double freq = r.m_dSampleFreq;
        const double bitTime = kCodec.NumberOrDefault(m.Settings(), BitTime);
        const double samples = freq > 0 ? bitTime / (1.0 / freq) : 0.0;
        eBits = samples >= 1.0 && samples < 4294967296.0 ? samples : 0.0;
        e = static_cast<int64_t>(std::llround(eBits));
        const double Y = m.CheckedTolerance();
        lo = 1 - Y;
        hi = 1 + Y;
        shortest = eBits * lo;
        longest = eBits * hi;
        half = static_cast<int64_t>(std::llround(eBits * 0.5));
        // A cell's start is found from a middle edge and half a bit in whole
        // samples: a boundary edge lies a bit after it, less a sender's clock
        // fast, a sample for the edge's rounding and what the whole half bit
        // is off the exact one.
        const double earliestBoundary =
            eBits / (1 + kSenderClockAllowance) - 1 - std::fabs(static_cast<double>(half) - eBits * 0.5);
        const int64_t partWindow = static_cast<int64_t>(shortest);
        Emid = partWindow < earliestBoundary ? partWindow
                                              : std::max<int64_t>(1, static_cast<int64_t>(std::ceil(0.75 * eBits)) - 1);
        Ehi = static_cast<int64_t>(longest + 1);
        length = static_cast<int>(kCodec.IntOrDefault(m.Settings(), DataLength));
        startBit = static_cast<int>(kCodec.IntOrDefault(m.Settings(), StartBit));
        stopOption = m.Setting(StopOption);
        parity = static_cast<int>(kCodec.IntOrDefault(m.Settings(), Parity));
        start = r.GetUnknowSize();
        end = recordLength;
        range = r.m_bDecodeRange;
        dp = r.m_nRangeEnd;
        if (range) {
            start = std::max<int64_t>(start, r.m_nRangeStart);
            end = r.m_nRangeEnd;
        }
    }

    int64_t Start() const { return start; }

    bool Run()
    {
        int idx = Interval(start);
        if (idx < 0)
            idx = 0;
        int64_t pos = start;
        while (idx < v && pos < end) {
            pos = std::max<int64_t>(Pos(idx), start);
            const int64_t prev = std::max<int64_t>(Pos(idx - 1), start);
            if (static_cast<double>(pos - prev) <= 2.5 * eBits || e == 0) {
                idx = std::max(Interval(pos) + 1, idx + 1);
                continue;
            }
            int ones = 0;
            int64_t startAt;
            if (startBit == 1) {
                // The bar counts only where the decode range is on.
                if (range && pos > dp)
                    return false;
                startAt = pos - half;
                Add(startAt, kind::Start, kind::Start);
                pos += half;
                Add(pos, 1, kind::Idle);
            } else {
                startAt = pos;
                Add(pos, kind::Start, kind::Start);
                const int64_t a = pos + Emid, b = pos + Ehi;
                pos = Between(a, b) ? LastAtOrBefore(b) : pos + e;
                Add(pos, 1, kind::Idle);
            }
            const int64_t dataStart = pos;
            if (IdleAhead(pos)) {
                ++idx;
                continue;
            }
            if (!PeriodValid(pos)) {
                const int64_t from = startBit == 1 ? startAt : pos;
                RemoveFrom(from);
                if (LastKind() != kind::Idle)
                    Add(from, 1, kind::Idle);
                ++idx;
                continue;
            }
            if (!Data(pos, ones)) {
                idx = std::max(Interval(pos) + 1, idx + 1);
                continue;
            }
            if (parity == 2) {
                Add(pos, 1, kind::Idle);
            } else if (!ParityBit(pos, ones, dataStart)) {
                ++idx;
                continue;
            }
            if (stopOption == 0)
                StopBit(pos);
            else
                Add(pos, 1, kind::Idle);
            idx = std::max(Interval(pos) + 1, idx + 1);
        }
        return true;
    }

private:
    int64_t Pos(int k) const { return line.GetPosByAryIndex(k); }
    // The interval holding p, found from the last one asked for (positions mostly grow).
    int Interval(int64_t p) const { return line.GetAryIndexByPosFrom(ChannelCursor::Clamp(p), cursor); }
    int64_t LastAtOrBefore(int64_t p) const { return Pos(Interval(p)); }
    int64_t FirstAfter(int64_t p) const { return Pos(Interval(p) + 1); }
    // A transition in (a, b].
    bool Between(int64_t a, int64_t b) const { return Interval(a) != Interval(b); }

    bool IdleAhead(int64_t p) const
    {
        const int64_t next = FirstAfter(p);
        return next < end && static_cast<double>(next - p) > 2.5 * eBits;
    }

    bool PeriodValid(int64_t p) const
    {
        const int64_t after = FirstAfter(p);
        const double w = static_cast<double>(after - LastAtOrBefore(p));
        // One, one and a half or two bits, each give or take a sample.
        return (shortest - 1 < w && w < longest + 1) || (1.5 * shortest - 1 < w && w < 1.5 * longest + 1) ||
               (2 * shortest - 1 < w && w < 2 * longest + 1) || w >= 2.5 * eBits || after >= end;
    }

    int16_t LastKind() const
    {
        const int n = store.GetAryCount();
        uint32_t p;
        int64_t d;
        int16_t k = 0;
        uint32_t c;
        if (n > 0)
            store.Read(n - 1, p, d, k, c);
        return k;
    }

    void RemoveFrom(int64_t p)
    {
        for (int n = store.GetAryCount(); n > 0; --n) {
            uint32_t at, c;
            int64_t d;
            int16_t k;
            store.Read(n - 1, at, d, k, c);
            if (static_cast<int64_t>(at) < p)
                break;
            store.Delete(n - 1);
        }
    }

    // Appends unless past the record length; past bar Dp (with the range on) at Dp.
    void Add(int64_t p, int64_t data, int16_t k)
    {
        if (p < 0 || p > recordLength)
            return;
        if (range && p > static_cast<int64_t>(dp))
            p = dp;
        store.Add(static_cast<uint32_t>(p), data, k, colours(k));
    }
    // Appends directly (a partial word).
    void AddDirect(int64_t p, int64_t data, int16_t k)
    {
        store.Add(ChannelCursor::Clamp(p), data, k, colours(k));
    }

    int64_t StepAfterOne(int64_t d) const
    {
        const int64_t h = d + Emid, g = d + Ehi;
        const int64_t c = Between(h, g) ? LastAtOrBefore(g) : d + e;
        const int64_t t = LastAtOrBefore(c);
        return c == t ? c : t + half;
    }
    int64_t StepAfterZero(int64_t d, bool& boundary) const
    {
        const int64_t h = d + Emid, g = d + Ehi;
        boundary = Between(h, g);
        return boundary ? LastAtOrBefore(g) : d + e;
    }

    bool Data(int64_t& position, int& ones)
    {
        const int64_t dataStart = position;
        RemoveFrom(dataStart);
        int64_t d = dataStart, wordStart = d, value = 0, next = d;
        int n = 0, j = 0;
        missed = 0;
        if (length == 0)
            return true;
        for (;;) {
            if (d > end) {
                if (n >= 1) {
                    const int16_t k = BitsToDataKind(n, &value);
                    AddDirect(wordStart, value, k);
                }
                position = d;
                return false;
            }
            if (!PeriodValid(d)) {
                RemoveFrom(dataStart);
                if (LastKind() != kind::Idle)
                    Add(dataStart, 1, kind::Idle);
                position = dataStart;
                return false;
            }
            const int64_t h = d + Emid;
            if (h > end) {
                if (n >= 1) {
                    const int16_t k = BitsToDataKind(n, &value);
                    AddDirect(wordStart, value, k);
                }
                position = d;
                Add(d, 1, kind::Idle);
                return false;
            }
            if (Between(d, h)) {
                value += int64_t{1} << (7 - n);
                ++n, ++j, ++ones;
                missed = 0;
                next = StepAfterOne(d);
            } else {
                ++n, ++j;
                bool boundary = false;
                next = StepAfterZero(d, boundary);
                if (!boundary && ++missed >= 2) {
                    RemoveFrom(dataStart);
                    if (LastKind() != kind::Error)
                        Add(dataStart, kind::Error, kind::Error);
                    Add(d + e, 1, kind::Idle);
                    position = d + e;
                    return false;
                }
            }
            if (n == 8) {
                Add(wordStart, value, kind::Data);
                value = 0;
                n = 0;
                wordStart = position = next;
            }
            if (j >= length)
                break;
            d = next;
        }
        if (n > 0 && n < 8) {
            const int16_t k = BitsToDataKind(n, &value);
            AddDirect(wordStart, value, k);
        }
        position = next;
        return true;
    }

    bool ParityBit(int64_t& position, int& ones, int64_t dataStart)
    {
        const int64_t d = position, h = d + Emid, g = d + Ehi;
        if (h > end) {
            if (LastKind() != kind::Idle)
                Add(d, 1, kind::Idle);
            return false;
        }
        if (!PeriodValid(d)) {
            RemoveFrom(d);
            if (LastKind() != kind::Idle)
                Add(d, 1, kind::Idle);
            return false;
        }
        int64_t next;
        if (Between(d, h)) {
            ++ones;
            missed = 0;
            next = StepAfterOne(d);
        } else {
            if (++missed >= 2) {
                RemoveFrom(dataStart);
                if (LastKind() != kind::Error)
                    Add(dataStart, kind::Error, kind::Error);
                Add(d - e, 1, kind::Idle);
                return false;
            }
            next = Between(h, g) ? LastAtOrBefore(g) : d + e;
        }
        const bool odd = (ones & 1) != 0;
        if (parity == 0 ? odd : !odd) {
            const int16_t k = parity == 0 ? kind::OddParity : kind::EvenParity;
            Add(d, k, k);
        } else {
            Add(d, kind::Error, kind::Error);
            Add(next, 1, kind::Idle);
        }
        if (next + Emid > end && LastKind() != kind::Idle)
            Add(next, 1, kind::Idle);
        position = next;
        return true;
    }

    void StopBit(int64_t s)
    {
        RemoveFrom(s);
        if (Between(s, s + Emid))
            Add(s, kind::Error, kind::Error);
        else
            Add(s, kind::Stop, kind::Stop);
        if (s + Emid < end)
            Add(s + e, 1, kind::Idle);
    }

    MillerModule& m;
    CBusDataArray& store;
    KindColours colours{m};
    const CBPOSubItem& line;
    int v;
    int64_t recordLength;
    double eBits = 0;   // samples a bit
    int64_t e = 0;      // the same, rounded
    int64_t Emid = 0;   // the farthest a middle edge lies from its cell's start
    int64_t Ehi = 0;    // the farthest a boundary edge lies from the cell's start
    int64_t half = 0;
    double lo = 0.9, hi = 1.1, shortest = 0, longest = 0;
    int length = 8, startBit = 1, parity = 0;
    int64_t stopOption = 0;
    int64_t start = 0, end = 0;
    bool range = false;
    uint32_t dp = 0;
    int missed = 0;
    mutable int cursor = 0;
};

} // namespace

bool DecodeMiller(MillerModule& m, const CBPOParamters& r)
{
    const int length = static_cast<int>(kCodec.IntOrDefault(m.Settings(), DataLength));
    m.Items()[1].bits = std::min(length, 8);
    const int index = FindChannelIndex(r, m.Setting(Channel));
    const CBPOSubItem* line = r.GetChannel(index >= 0 ? index : 0);
    if (line && index < 0)
        m.SetSetting(Channel, line->m_nChannel);
    int64_t start = r.GetUnknowSize();
    if (r.m_bDecodeRange)
        start = std::max<int64_t>(start, r.m_nRangeStart);
    m.SetDecodeEnd(static_cast<uint32_t>(r.m_bDecodeRange ? r.m_nRangeEnd : std::max(r.m_nRecordLength, 0)));
    // The decode start's idle mark goes in unclipped.
    m.MainStore().Add(ChannelCursor::Clamp(start), 1, kind::Idle, m.GetFieldKindColour(kind::Idle));
    if (!line || line->GetAryCount() <= 0)
        return true;
    MillerWalk walk(m, r, *line);
    return walk.Run();
}

} // namespace millermod
