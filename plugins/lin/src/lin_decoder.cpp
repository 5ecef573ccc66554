// The LIN decoder: breaks, wake-ups, the synchronisation field, the
// protected identifier and the response (by the identifier's length or up to
// the next break) with its classic or enhanced checksum.
//
// The scan goes from transition to transition; only falling edges start
// anything. A byte's bit n is read at trunc(e + n*T + SP*T) (T samples a bit,
// SP the sample point), e being the last edge before it that begins one of
// the byte's bits and n counted from that bit; the synchronisation byte's
// bits from its first data bit. Each examined edge ends in a resume
// position; the scan never resumes before the edge itself, so repeated
// transition positions cannot hold it in place.
#include <algorithm>
#include <cmath>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "busmodule/time_text.h"
#include "lin_module.h"

namespace linmod {

namespace {


int64_t Trunc(double v)
{
    if (!(v > -9e18 && v < 9e18))
        return v > 0 ? INT64_MAX / 2 : (v < 0 ? -INT64_MAX / 2 : 0);
    return static_cast<int64_t>(std::trunc(v));
}

// The four positions of a frame header seen so far.
struct HeaderTracker {
    bool set[4] = {};
    int64_t at[4] = {};
    enum { BreakFall, Delimiter, SyncStart, SyncData };
    void Set(int e, int64_t p)
    {
        set[e] = true;
        at[e] = p;
    }
    bool AllSet() const { return set[0] && set[1] && set[2] && set[3]; }
    void Reset() { *this = {}; }
};

class LinRun {
public:
    LinRun(LinModule& m, const CBPOSubItem& ch, int64_t end, double sp, double rate)
        : m_m(m), m_store(m.MainStore()), m_ch(ch), m_line(ch, false), m_count(ch.GetAryCount()), m_end(end),
          m_sp(sp), m_useBaud(m.Setting(UseBaudRate) != 0), m_msbFirst(m.Setting(MsbFirst) != 0),
          m_lengthFromId(m.Setting(LengthFromId) != 0), m_includesId(m.Setting(ChecksumIncludesId) != 0)
    {
        // The wake-up windows at the decoded record's sampling frequency.
        m_w1 = timetext::TimeTextToSamples("150US", rate);
        m_w2 = timetext::TimeTextToSamples("5MS", rate);
        m_g1 = timetext::TimeTextToSamples("100MS", rate);
        m_g2 = timetext::TimeTextToSamples("150MS", rate);
        m_g3 = timetext::TimeTextToSamples("250MS", rate);
    }

    void Scan(int64_t p);

private:
    double& T() { return m_m.bitTime; }
    uint32_t Pos(int i) const { return m_ch.GetPosByAryIndex(i); }
    int Idx(int64_t p) { return m_line.Interval(p); }
    int Level(int64_t p) { return m_line.RawLevel(p); }
    // Bit n of the byte whose start edge is s (the start bit is 0), read from
    // that edge on the exact bit time (field positions truncated on the way
    // would move the sample point by a sample each, which at a few samples a
    // bit leaves the bit), at the sample point held to what a slave off the
    // bit time still sends there.
    const BitSampleOffsets& Offsets()
    {
        if (m_offsets.SamplesPerBit() != T())
            m_offsets = BitSampleOffsets(T(), m_sp, kSenderClockAllowance);
        return m_offsets;
    }
    // The bits of a byte (or of the field) whose bit 0 begins at s, each read
    // from the last edge before it, so that a slave's clock 2 % off drifts
    // only over the bits since that edge: counted from the start edge, a fast
    // slave's stop bit was read in the next start bit at three samples a bit.
    CharacterBitReader Byte(int64_t s) { return CharacterBitReader(m_line, s, Offsets()); }
    int64_t OneBitOn(int64_t x) { return Trunc(static_cast<double>(x) + T()); }
    void Add(int64_t p, int16_t k, int64_t data) { m_m.AddKindRecord(p, k, data); }
    void Mark(int64_t p, int16_t k) { Add(p, k, k); }
    bool LastIs(int16_t k) const { return m_store.MatchLastFlag(k); }
    // Whether the line stays recessive for more than the stop bit that starts at
    // stop (its exact place, not truncated): the next edge lies more than a bit
    // time on, plus what a sender's clock off the bit time and the sample grid
    // account for over the byte's ten bits. A slave's clock may lie 2 % off the
    // master's, so 2 % whether the bit time is the nominal one or measured
    // from the sync field; a measured one also carries up to an eighth of a
    // sample a bit from the sync edges' rounding.
    bool Idle(double stop, int64_t next)
    {
        const double t = T();
        const double slack = CharacterSlack(t, 10, kSenderClockAllowance) + (m_useBaud ? 0.0 : 10.0 / 8.0);
        return static_cast<double>(next) - stop > t + slack;
    }
    // The exact start of the stop bit of the byte whose start bit begins at s.
    double StopOf(int64_t s) { return static_cast<double>(s) + 9 * T(); }
    // The value of n bits (first on the wire first) in the MsbFirst order.
    int Shown(const int* bits, int n) const
    {
        int v = 0;
        for (int k = 0; k < n; ++k)
            v |= bits[k] << (m_msbFirst ? n - 1 - k : k);
        return v;
    }
    // Reads up to n bits of a field from bit `first` of the byte being read
    // (bit 0 already read, each later one the bit after the last); stops
    // after a bit whose sample lies at or past the end.
    int ReadBits(CharacterBitReader& byte, int first, int n, int* bits)
    {
        int got = 0;
        for (int k = 0; k < n; ++k) {
            const int64_t at = first + k == 0 ? byte.Position() : byte.Next(first + k);
            bits[got++] = byte.Level();
            if (at >= m_end)
                break;
        }
        return got;
    }
    bool IsBreakAt(int i) const;
    // A failed field at x: the break test at transition index i, else Error at x.
    int64_t Fail(int i, int64_t x, bool withBreakTest = true)
    {
        if (withBreakTest && i >= 0 && IsBreakAt(i))
            return static_cast<int64_t>(Pos(i)) - 1;
        Mark(x, kind::Error);
        return OneBitOn(x);
    }

    int64_t Examine(int i);
    int64_t Sync(int i);
    int64_t ParseFrame(int64_t s);
    int64_t ByLength(int64_t pn, int n, int64_t unchanged);
    int64_t ToBreak(int64_t pn, int64_t unchanged);
    bool IsResponseEnd(int k);
    bool Verify(int n, int raw) const
    {
        return VerifyLinChecksum(m_store, n, raw, m_m.pidValue, m_includesId, m_msbFirst);
    }

    LinModule& m_m;
    CBusDataArray& m_store;
    const CBPOSubItem& m_ch;
    ChannelCursor m_line;
    int m_count;
    int64_t m_end;
    double m_sp;
    bool m_useBaud, m_msbFirst, m_lengthFromId, m_includesId;
    int32_t m_w1 = 0, m_w2 = 0, m_g1 = 0, m_g2 = 0, m_g3 = 0;
    HeaderTracker m_tracker;
    BitSampleOffsets m_offsets{-1, 0, kSenderClockAllowance};  // for the bit time it holds
};

bool LinRun::IsBreakAt(int i) const
{
    if (i < 0 || i + 3 > m_count)
        return false;
    const uint32_t low = Pos(i + 1) - Pos(i);
    const uint32_t next = Pos(i + 3) - Pos(i + 2);
    // The start bit after the break may measure a sample long by rounding.
    return uint64_t{low} + 12 >= uint64_t{12} * next;
}

int64_t LinRun::Examine(int i)
{
    const uint32_t f0 = Pos(i), p1 = Pos(i + 1), p2 = Pos(i + 2), p3 = Pos(i + 3);
    const uint32_t low = p1 - f0;
    // The start bit after the break may measure a sample long by rounding.
    if (uint64_t{low} + 12 >= uint64_t{12} * (p3 - p2) && p1 != p2 && p2 != p3) {
        const bool accepted = !(m_useBaud && 12.0 * T() > static_cast<double>(low));
        if (accepted) {
            m_tracker.Set(HeaderTracker::BreakFall, f0);
            m_tracker.Set(HeaderTracker::Delimiter, p1);
        }
        // Every frame measures its time-out from its own break.
        m_m.frameStart = f0;
        return Sync(i);
    }
    if (static_cast<int64_t>(low) < m_w1 || static_cast<int64_t>(low) > m_w2)
        return f0;
    const uint32_t gap = p2 - p1;
    const bool wake = static_cast<int64_t>(gap) <= m_g1
                          ? IsBreakAt(i + 2)
                          : (static_cast<int64_t>(gap) >= m_g2 && static_cast<int64_t>(gap) <= m_g3);
    if (wake) {
        Mark(f0, kind::WakeUp);
        Add(p1, kind::Unknown, 1);
    }
    return p1;
}

int64_t LinRun::Sync(int i)
{
    if (i + 7 >= m_count)
        return -1;  // the decode ends
    const uint32_t p2 = Pos(i + 2), p3 = Pos(i + 3);
    if (!m_useBaud)
        T() = static_cast<double>(Pos(i + 10) - p2) * 0.125;
    // Nine intervals of one bit each, within 15 percent, or a sample off the
    // bit time where 15 percent is less (edges are rounded to samples, and a
    // sender's bits need not be whole samples).
    const int64_t lo = std::min(Trunc(0.85 * T()), Trunc(std::round(T())) - 1);
    const int64_t hi = std::max(Trunc(1.15 * T()), Trunc(std::round(T())) + 1);
    int j = i + 2;
    bool ok = Pos(j) < m_end;
    if (ok) {
        int accepted = 0;
        for (int k = 0; k < 9; ++k) {
            const int64_t d = static_cast<int64_t>(Pos(j + k + 1)) - Pos(j + k);
            if (d < lo || d > hi)
                break;
            ++accepted;
            if (Pos(j + k + 1) >= m_end)
                break;
        }
        ok = accepted == 9;
    }
    if (!ok)
        return IsBreakAt(i + 2) ? static_cast<int64_t>(p2) - 1 : p2;
    j = i + 11;
    m_tracker.Set(HeaderTracker::SyncStart, p2);
    // The master's synchronisation byte is read from its first data bit on
    // the bit time (a field whose bits drift into their neighbours is no
    // synchronisation field, though each interval passed the timing test).
    int bits[8];
    int got = 0;
    for (int k = 0; k < 8; ++k) {
        const int64_t at = p3 + Offsets()[k];
        bits[got++] = Level(at);
        if (at >= m_end)
            break;
    }
    int value = 0;
    for (int k = 0; k < got; ++k)
        value |= bits[k] << k;
    if (got < 8 || value != 0x55) {
        Mark(p3, kind::Error);
        return Pos(j);
    }
    m_tracker.Set(HeaderTracker::SyncData, p3);
    if (m_tracker.AllSet()) {
        Mark(m_tracker.at[HeaderTracker::BreakFall], kind::Break);
        Mark(m_tracker.at[HeaderTracker::Delimiter], kind::SynDel);
        Mark(m_tracker.at[HeaderTracker::SyncStart], kind::Start);
        Add(p3, kind::SynField, 0x55);
    }
    if (Level(p3 + Offsets()[8]) == 1) {
        Mark(Pos(j), kind::Stop);
        if (Idle(static_cast<double>(Pos(j)), Pos(j + 1)))
            Mark(OneBitOn(Pos(j)), kind::Space);
        return ParseFrame(Pos(j + 1));
    }
    if (IsBreakAt(j))
        return static_cast<int64_t>(Pos(j)) - 1;
    Mark(Pos(j), kind::Error);
    return OneBitOn(Pos(j));
}

int64_t LinRun::ParseFrame(int64_t s)
{
    const int k = Idx(s);
    CharacterBitReader byte = Byte(s);
    if (byte.Level() != 0)
        return Fail(k, s);
    Mark(s, kind::Start);
    const int64_t b = OneBitOn(s);
    int bits[8];
    if (ReadBits(byte, 1, 6, bits) < 6)
        return s;
    int idMsb = 0;
    for (int n = 0; n < 6; ++n)
        idMsb |= bits[n] << (5 - n);
    const int shown = Shown(bits, 6);
    Add(b, kind::Id, shown);
    if (m_includesId)
        m_m.pidValue = shown;

    const int64_t p0 = Trunc(static_cast<double>(b) + 6 * T());
    const int64_t first = byte.Next(7);
    if (first > m_end)
        return first;
    const int par0 = byte.Level();
    byte.Next(8);
    const int par1 = byte.Level();
    if (m_includesId)
        m_m.pidValue = m_msbFirst ? shown * 4 + 2 * par0 + par1 : shown + 64 * par0 + 128 * par1;
    if (!CheckIdParity(idMsb, par0 + 2 * par1))
        return Fail(Idx(p0), p0);
    Mark(p0, kind::Parity);

    // The stop bit eight bits on from the first identifier bit, as every
    // byte's (from the parity bits' truncated start, the third truncation in
    // a row put it up to three samples early: at three samples a bit inside
    // a slow slave's second parity bit).
    const int64_t st = Trunc(static_cast<double>(b) + 8 * T());
    const int64_t stopSample = byte.Next(9);
    if (byte.Level(1) == 0) {
        Mark(st, kind::Error);
        return st;
    }
    Mark(st, kind::Stop);
    const int64_t pn = Pos(Idx(stopSample) + 1);
    const int n = DataLengthFromId(idMsb);
    if (m_lengthFromId && IsFrameTimedOut(n, static_cast<uint32_t>(pn - m_m.frameStart), T())) {
        m_store.SetBusAryFlag(m_store.GetAryCount() - 1, kind::TimeOut);
        return Idle(StopOf(s), pn) ? OneBitOn(st) : pn - 1;
    }
    if (Idle(StopOf(s), pn))
        Mark(OneBitOn(st), kind::Space);
    return m_lengthFromId ? ByLength(pn, n, s) : ToBreak(pn, s);
}

int64_t LinRun::ByLength(int64_t pn, int n, int64_t unchanged)
{
    int k = Idx(pn);
    int left = n;
    int64_t st = pn;
    bool spaced = false;
    int bits[8];
    do {
        if (k < 0 || k >= m_count || st >= m_end)
            break;
        const int64_t s = Pos(k);
        CharacterBitReader byte = Byte(s);
        if (byte.Level() != 0)
            return Fail(k, s);
        Mark(s, kind::Start);
        const int64_t d = OneBitOn(s);
        if (ReadBits(byte, 1, 8, bits) < 8)
            return unchanged;
        Add(d, kind::Data, Shown(bits, 8));
        --left;
        st = Trunc(static_cast<double>(d) + 8 * T());
        const int64_t stopSample = byte.Next(9);
        if (byte.Level(1) == 0)
            return Fail(Idx(st), st);
        Mark(st, kind::Stop);
        k = Idx(stopSample) + 1;
        spaced = Idle(StopOf(s), Pos(k));
        if (spaced)
            Mark(OneBitOn(st), kind::Space);
    } while (left > 0 && st < m_end);
    if (!(LastIs(kind::Stop) || spaced) || k < 0 || k >= m_count)
        return unchanged;

    // The checksum byte.
    const int64_t s = Pos(k);
    CharacterBitReader byte = Byte(s);
    if (byte.Level() != 0)
        return Fail(k, s);
    Mark(s, kind::Start);
    const int64_t d = OneBitOn(s);
    int raw = 0, got = 0;
    if (d < m_end) {
        for (int b = 0; b < 8; ++b) {
            byte.Next(1 + b);
            bits[b] = byte.Level();
        }
        got = 8;
        for (int b = 0; b < 8; ++b)
            raw |= bits[b] << b;
    }
    if (got < 8 || !Verify(n, raw))
        return Fail(Idx(d), d);
    Add(d, kind::Checksum, Shown(bits, 8));
    st = Trunc(static_cast<double>(d) + 8 * T());
    const int64_t stopSample = byte.Next(9);
    if (byte.Level(1) == 0)
        return Fail(Idx(st), st);
    Mark(st, kind::Stop);
    const int64_t nx = Pos(Idx(stopSample) + 1);
    if (IsFrameTimedOut(n, static_cast<uint32_t>(st - m_m.frameStart), T())) {
        m_store.SetBusAryFlag(m_store.GetAryCount() - 1, kind::TimeOut);
        return Idle(StopOf(s), nx) ? OneBitOn(st) : nx - 1;
    }
    if (Idle(StopOf(s), nx)) {
        Mark(OneBitOn(st), kind::FrameEnd);
        Add(OneBitOn(st), kind::Unknown, 1);
    }
    return st;
}

bool LinRun::IsResponseEnd(int k)
{
    const int64_t lim = Trunc(static_cast<double>(Pos(k)) + 10 * T());
    if (lim > m_end || k + 2 > m_count)
        return true;
    for (int m = k; m < m_count && Pos(m) < lim; ++m)
        if (m_line.EdgeType(Pos(m)) == 1 && IsBreakAt(m))
            return true;
    return false;
}

int64_t LinRun::ToBreak(int64_t pn, int64_t unchanged)
{
    int k = Idx(pn);
    int j = 0;
    int lastData = -1;      // index of the last byte's Data record
    int64_t lastStop = 0;   // that byte's stop bit
    bool ended = false;
    int bits[8];
    while (k >= 0 && k < m_count) {
        const int64_t at = Pos(k);
        if (m_line.EdgeType(at) != 1) {
            ++k;
            if (at >= m_end)
                break;
            continue;
        }
        if (IsResponseEnd(k)) {
            ended = true;
            break;
        }
        CharacterBitReader byte = Byte(at);
        if (byte.Level() != 0) {
            ++k;
            continue;
        }
        Mark(at, kind::Start);
        const int64_t d = OneBitOn(at);
        if (ReadBits(byte, 1, 8, bits) < 8)
            break;
        lastData = m_store.GetAryCount();
        Add(d, kind::Data, Shown(bits, 8));
        ++j;
        const int64_t st = Trunc(static_cast<double>(d) + 8 * T());
        const int64_t stopSample = byte.Next(9);
        if (byte.Level(1) == 0)
            return Fail(Idx(st), st);
        Mark(st, kind::Stop);
        lastStop = st;
        const int next = std::max(Idx(stopSample) + 1, k + 1);
        if (Idle(StopOf(at), Pos(next)))
            Mark(OneBitOn(st), kind::Space);
        k = next;
        if (at >= m_end)
            break;
    }
    if (j == 0)
        return ended ? static_cast<int64_t>(Pos(k)) - 1 : unchanged;
    // The last byte read is the checksum.
    m_store.SetBusAryFlag(lastData, kind::Checksum);
    int value = static_cast<int>(m_store.GetBusDataByAry(lastData) & 0xFF);
    if (m_msbFirst)
        value = ReverseBits(value, 8);
    if (Verify(j - 1, value))
        Add(OneBitOn(lastStop), kind::Unknown, 1);
    else
        m_store.SetBusAryFlag(lastData, kind::Error);
    return static_cast<int64_t>(Pos(k)) - 1;
}

void LinRun::Scan(int64_t p)
{
    if (m_count == 0)
        return;
    int i = std::max(Idx(p), 0);
    int64_t q = Pos(i);
    bool idle = true;
    auto idleMark = [&] {
        if (idle && !LastIs(kind::Unknown))
            Add(p, kind::Unknown, 1);
    };
    while (p < m_end && i < m_count) {
        if (m_line.EdgeType(p) == -1 && idle) {
            idleMark();
            idle = false;
        }
        p = std::max(p, q);
        const int edge = m_line.EdgeType(p);
        if (edge == 1) {
            idle = true;
            // The examined edge is the transition at p.
            while (i + 1 < m_count && Pos(i + 1) <= p)
                ++i;
            const int64_t resume = Examine(i);
            m_tracker.Reset();
            if (resume < 0)
                return;
            p = std::max<int64_t>(resume, Pos(i));
        } else if (edge == -1) {
            idleMark();
        }
        while (i < m_count && Pos(i) < p)
            ++i;
        q = Pos(i);
        ++p;
    }
}

} // namespace

bool CheckIdParity(int idMsb, int parity)
{
    auto id = [&](int n) { return (idMsb >> (5 - n)) & 1; };  // ID0 is the first bit on the wire
    const int p0 = id(0) ^ id(1) ^ id(2) ^ id(4);
    const int p1 = 1 ^ (id(1) ^ id(3) ^ id(4) ^ id(5));
    return (parity & 1) == p0 && ((parity >> 1) & 1) == p1;
}

int DataLengthFromId(int idMsb)
{
    const int id5 = idMsb & 1, id4 = (idMsb >> 1) & 1;
    return id5 == 0 ? 2 : (id4 == 0 ? 4 : 8);
}

int32_t LinTimeoutBits(int n)
{
    return static_cast<int32_t>((10.0 * n + 45) * 1.4);
}

bool IsFrameTimedOut(int n, uint32_t elapsed, double bitTime)
{
    const double limit = std::trunc(LinTimeoutBits(n) * bitTime);
    return limit < 4294967296.0 && static_cast<double>(elapsed) > limit;
}

int ReverseBits(int value, int n)
{
    if (n < 1)
        return 0;
    int out = 0;
    for (int k = 0; k < n && k < 31; ++k)
        if ((value >> k) & 1)
            out |= 1 << (n - 1 - k);
    return out;
}

bool VerifyLinChecksum(const CBusDataArray& store, int n, int raw, int32_t pidValue, bool includesId, bool msbFirst)
{
    int sum = 0;
    if (includesId)
        sum = msbFirst ? ReverseBits(pidValue, 8) : pidValue;
    int taken = 0;
    for (int r = store.GetAryCount() - 2; r >= 0 && taken < n; --r) {
        if (store.GetBusFlagByAry(r) != kind::Data)
            continue;
        int v = static_cast<int>(static_cast<uint32_t>(store.GetBusDataByAry(r)));
        if (msbFirst)
            v = ReverseBits(v, 8);
        sum += v;
        if (sum > 255)
            sum -= 255;
        ++taken;
    }
    return (sum ^ 0xFF) == raw;
}

bool DecodeLin(LinModule& m, CBPOParamters& record)
{
    CBusDataArray& store = m.MainStore();
    store.Clear();
    const int64_t length = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t end = length;
    int64_t s0 = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (record.m_bDecodeRange) {
        s0 = std::max<int64_t>(s0, record.m_nRangeStart);
        end = std::min<int64_t>(record.m_nRangeEnd, length);
    }
    m.SetDecodeEnd(static_cast<uint32_t>(end));

    // The channel by number, else the first one, whose number the settings then take.
    const CBPOSubItem* ch = FindBusChannel(record, m.Setting(Channel));
    if (ch && ch->m_nChannel != m.Setting(Channel))
        m.SetSetting(Channel, ch->m_nChannel);
    m.AddKindRecord(s0, kind::Unknown, 1);
    const double rate = record.m_dSampleFreq;
    if (!ch || !(rate > 0) || !std::isfinite(rate))
        return true;

    // A saved block's sample point and baud rate outside their ranges decode at the defaults.
    const double sp = kCodec.InRange(m.Settings(), SamplePoint) ? kCodec.Float(m.Settings(), SamplePoint)
                                                                : kFields[SamplePoint].defaultValue;
    if (m.Setting(UseBaudRate) != 0)
        m.bitTime = (1.0 / static_cast<double>(kCodec.IntOrDefault(m.Settings(), BaudRate))) / (1.0 / rate);
    if (!std::isfinite(m.bitTime) || m.bitTime < 0)
        m.bitTime = 0;
    LinRun run(m, *ch, end, sp, rate);
    run.Scan(s0);
    return true;
}

} // namespace linmod
