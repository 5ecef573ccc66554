// The PROFIBUS decoder: sync gaps of 33 idle bit times, 11-bit characters
// (start, eight data bits, even parity, stop) and the telegrams SD1..SD4 and
// SC they make up. The frame check sequence is shown, not checked.
//
// The sync search visits the channel's transitions in turn; each test is two
// interval look-ups. Each bit of a character is read at its centre counted
// from the start edge, held to the samples a sender 2 % off puts inside it;
// the bit positions recorded advance by the integer bit time plus a
// fractional accumulator carried through the whole character (start, data,
// parity and stop bits), so its computed end lies within a sample of eleven
// bit times from its start edge at any bit time. Between characters the
// position is pulled back onto the next start edge when that edge lies
// within half a bit before it, or on to it when it lies no later than a slow
// sender's clock and the sample grid put the end of a character sent back to
// back with the last one. Positions are 64-bit,
// so a gap or a character end computed past the 32-bit sample range stays
// beyond the limit instead of wrapping round to a false sync.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "busmodule/time_text.h"
#include "profibus_module.h"

namespace profibus {

namespace {

constexpr int64_t kFar = int64_t{1} << 52;

// The integer part of a position computed in doubles, held inside ±2^52.
int64_t Trunc(double v)
{
    if (!(v > -static_cast<double>(kFar)))
        return v < 0 ? -kFar : 0;
    if (!(v < static_cast<double>(kFar)))
        return kFar;
    return static_cast<int64_t>(std::trunc(v));
}

// Characters of a telegram follow without idle; a station's clock may lie
// off the nominal rate by the sender allowance (more than a station may drift).
constexpr int kCharacterBits = 11;  // start, eight data bits, parity, stop

constexpr uint32_t kSd1 = 0x10, kSd2 = 0x68, kSd3 = 0xA2, kSd4 = 0xDC, kSc = 0xE5, kEd = 0x16;

class ProfibusRun {
public:
    ProfibusRun(ProfibusModule& m, const CBPOSubItem& ch, int64_t limit, double bitTime)
        : m_m(m), m_store(m.MainStore()), m_ch(ch), m_line(ch, false), m_limit(limit), m_end(limit),
          m_bit(bitTime), m_whole(std::trunc(bitTime)), m_frac(bitTime - std::trunc(bitTime)),
          m_half(0.5 * bitTime), m_wholeSamples(TruncPosition(bitTime)), m_inversion(static_cast<uint8_t>(m.Setting(Inverted))),
          m_msbFirst(m.Setting(BitOrder) != 0), m_sampleAt(bitTime, 0.5, kSenderClockAllowance)
    {
    }

    void Run(int64_t s0);

private:
    // ---- line look-ups
    int Index(int64_t p) { return m_line.Interval(p); }
    int64_t PosOf(int k) const { return k < 0 ? 0 : m_ch.GetPosByAryIndex(k); }
    int64_t NextTransition(int64_t p) { return PosOf(Index(p) + 1); }
    bool HasTransitionBetween(int64_t a, int64_t b) { return Index(a) != Index(b); }
    // The whole samples of a bit on (the fraction is carried by the callers):
    // added as a whole number, since p + m_bit can round up to the next
    // sample where the bit time lies a hair under a whole number of samples.
    int64_t Advance(int64_t p) const { return p + m_wholeSamples; }

    bool IsSyncGap(int64_t p, int selector);
    bool ReadCharacter(int64_t& p, ProfibusCharacter& c);
    void SnapToEdge(int64_t& p, int64_t start);

    // ---- records
    void Add(int64_t p, int16_t k, int64_t value) { m_m.AddKindRecord(p, k, value); }
    void Mark(int64_t p, int16_t k) { Add(p, k, k); }
    bool LastIs(int16_t k) const { return m_store.MatchLastFlag(k); }
    // The records at or after p (they never go down: a binary search finds the cut).
    void RemoveFrom(int64_t p) { m_store.RemoveFromPosAscending(ChannelCursor::Clamp(p)); }
    // Unknown at p unless the last record is one, a format error before it after a Sync.
    void CloseAt(int64_t p)
    {
        if (LastIs(kind::Unknown))
            return;
        if (LastIs(kind::Sync))
            Mark(p, kind::FormatError);
        Add(p, kind::Unknown, 1);
    }
    // A character's records (one or two field kinds at dataPos), then p one bit
    // past its stop bit's start, snapped, with the Unknown behind it.
    void Record(const ProfibusCharacter& c, int16_t field, int16_t second, int64_t& p);
    // A failed telegram character: its records (from `from` on) dropped, the line closed there.
    bool Fail(int64_t from)
    {
        RemoveFrom(from);
        if (LastIs(kind::Unknown))
            return false;
        if (LastIs(kind::Sync))
            Mark(from, kind::FormatError);
        Add(from, kind::Unknown, 1);
        return false;
    }

    // ---- telegrams
    bool ReadTelegram(int64_t& p, const int16_t* fields, int count);
    bool ReadTelegramSD1(int64_t& p);
    bool ReadTelegramSD2(int64_t& p);
    bool ReadTelegramSD3(int64_t& p);
    bool ReadTelegramSD4(int64_t& p);
    void DropAtEdge(int64_t p)
    {
        if (m_line.EdgeType(p) != -1)
            RemoveFrom(p);
    }

    ProfibusModule& m_m;
    CBusDataArray& m_store;
    const CBPOSubItem& m_ch;
    ChannelCursor m_line;
    int64_t m_limit;  // L
    int64_t m_end;    // E
    double m_bit, m_whole, m_frac, m_half;
    int64_t m_wholeSamples; // m_whole as a whole number
    uint8_t m_inversion;
    bool m_msbFirst;
    // Where bit k of a character is read, samples after its start edge.
    BitSampleOffsets m_sampleAt;
};

bool ProfibusRun::IsSyncGap(int64_t p, int selector)
{
    const int64_t g = p + Trunc(33.0 * m_bit);
    if (selector == 0 && m_line.RawLevel(p) != 1)
        return false;
    if (selector == 1 && m_line.RawLevel(p) != 0)
        return false;
    if (g > m_limit)
        return false;
    return !HasTransitionBetween(p, g - 1);
}

bool ProfibusRun::ReadCharacter(int64_t& p, ProfibusCharacter& c)
{
    const int64_t p0 = p;
    const int v = m_inversion;
    const int selector = v == 0 ? 0 : 1;
    int edge = m_line.EdgeType(p);
    if (IsSyncGap(p, selector))
        return false;
    if (edge == -1) {
        const int64_t next = NextTransition(p);
        if (next <= p)
            return false;  // no transition after p
        p = next;
        edge = m_line.EdgeType(p);
    } else if ((v == 0 && edge == 1) || (v == 1 && edge == 0)) {
        // A character that starts exactly on the previous one's Unknown record replaces it.
        RemoveFrom(p);
    }
    const int startEdge = v == 0 ? 1 : 0;
    if (static_cast<double>(m_end) < static_cast<double>(p) + 10.5 * m_bit || IsSyncGap(p, selector) ||
        edge != startEdge)
        return false;
    if (HasTransitionBetween(p, Trunc(static_cast<double>(p) + m_half))) {
        p = p0;
        return false;
    }
    c.start = static_cast<uint32_t>(p);
    double acc = m_frac;
    auto step = [&] {
        p = Advance(p);
        acc += m_frac;
        if (acc > 1) {
            ++p;
            acc -= 1;
        }
    };
    p = Advance(p);
    if (acc > 1) {
        ++p;
        acc -= 1;
    }
    c.dataPos = static_cast<uint32_t>(p);
    // Each bit read at its middle from the last edge before it, held to what
    // a sender off by its clock allowance puts there (the record positions
    // keep the bit grid).
    const uint32_t levels = ReadCharacterLevels(m_line, c.start, m_sampleAt, 10, v == 0 ? 1 : 0);
    auto bitAt = [&](int k) {
        const int level = static_cast<int>(levels >> k) & 1;
        return v == 0 ? level : 1 - level;
    };
    uint32_t value = 0;
    int ones = 0;
    for (int i = 0; i < 8; ++i) {
        const int bit = bitAt(1 + i);
        value += static_cast<uint32_t>(bit) << (m_msbFirst ? 7 - i : i);
        ones += bit;
        step();
    }
    c.value = value;
    c.parityPos = static_cast<uint32_t>(p);
    ones += bitAt(9);
    c.parityOk = ones % 2 == 0 ? 1 : 0;
    // The parity and stop bits carry the fraction too: dropped there, the end
    // of a character at a bit time just under three samples lay a whole bit
    // early, before a slow sender's edge into its stop bit, and the next
    // character read met that edge.
    step();
    c.stopPos = static_cast<uint32_t>(p);
    // The stop bit at the idle level.
    if (bitAt(10) != 1) {
        p = p0;
        return false;
    }
    step();
    c.end = p;
    p = c.stopPos;
    return true;
}

// p: the computed end of the character whose start edge lies at start. Only
// a start edge is snapped to: at a few samples a bit a slow sender's stop bit
// can begin less than half a bit before the computed end.
void ProfibusRun::SnapToEdge(int64_t& p, int64_t start)
{
    const int startEdge = m_inversion == 0 ? 1 : 0;
    const int64_t x = Trunc((static_cast<double>(p) - m_whole) + m_half);
    const int64_t e = PosOf(Index(p));
    if (e > x && m_line.EdgeType(e) == startEdge) {
        p = e;
        return;
    }
    // A start edge later than the computed end, yet no later than the exact
    // end of eleven bits of a slow sender (rounded to the grid): the next
    // character follows without idle.
    const int64_t next = NextTransition(p);
    const double late = static_cast<double>(next) - (static_cast<double>(start) + kCharacterBits * m_bit);
    if (next > p && late <= CharacterSlack(m_bit, kCharacterBits, kSenderClockAllowance) &&
        m_line.EdgeType(next) == startEdge)
        p = next;
}

void ProfibusRun::Record(const ProfibusCharacter& c, int16_t field, int16_t second, int64_t& p)
{
    if (LastIs(kind::Unknown))
        Add(c.start, kind::TelegramStart, kind::Sync);
    Mark(c.start, kind::Start);
    Add(c.dataPos, field, c.value);
    if (second)
        Add(c.dataPos, second, c.value);
    if (c.parityOk == 1)
        Mark(c.parityPos, kind::Parity);
    else if (c.parityOk == 0)
        Mark(c.parityPos, kind::Error);
    Mark(c.stopPos, kind::Stop);
    p = c.end;
    SnapToEdge(p, c.start);
    if (LastIs(kind::Sync))
        Mark(p, kind::FormatError);
    Add(p, kind::Unknown, 1);
}

// The fixed telegrams: each field kind in turn, the last one the end delimiter.
bool ProfibusRun::ReadTelegram(int64_t& p, const int16_t* fields, int count)
{
    DropAtEdge(p);
    for (int j = 0; j < count; ++j) {
        ProfibusCharacter c;
        if (!ReadCharacter(p, c))
            return Fail(p);
        if (fields[j] == kind::Ed && c.value != kEd)
            return Fail(c.start);
        Record(c, fields[j], 0, p);
    }
    return true;
}

bool ProfibusRun::ReadTelegramSD1(int64_t& p)
{
    static constexpr int16_t kFieldsSd1[] = {kind::Da, kind::Sa, kind::Fc, kind::Fcs, kind::Ed};
    return ReadTelegram(p, kFieldsSd1, 5);
}

bool ProfibusRun::ReadTelegramSD3(int64_t& p)
{
    static constexpr int16_t kFieldsSd3[] = {kind::Da,   kind::Sa,   kind::Fc,   kind::Data, kind::Data,
                                             kind::Data, kind::Data, kind::Data, kind::Data, kind::Data,
                                             kind::Data, kind::Fcs,  kind::Ed};
    return ReadTelegram(p, kFieldsSd3, 13);
}

bool ProfibusRun::ReadTelegramSD4(int64_t& p)
{
    static constexpr int16_t kFieldsSd4[] = {kind::Da, kind::Sa};
    return ReadTelegram(p, kFieldsSd4, 2);
}

bool ProfibusRun::ReadTelegramSD2(int64_t& p)
{
    DropAtEdge(p);
    ProfibusCharacter le;
    if (!ReadCharacter(p, le))
        return Fail(p);
    Record(le, kind::Le, 0, p);
    ProfibusCharacter ler;
    if (!ReadCharacter(p, ler))
        return Fail(p);
    if (ler.value != le.value) {
        if (LastIs(kind::Unknown))
            Add(ler.start, kind::TelegramStart, kind::Sync);
        Mark(ler.start, kind::Start);
        Mark(ler.dataPos, kind::Error);
        Add(ler.parityPos, kind::Unknown, 1);
        p = ler.end;
        return false;
    }
    Record(ler, kind::Ler, 0, p);
    // LE counts DA, SA, FC and the data: N = LE + 3 characters from the repeated SD2 to ED.
    const int64_t n = static_cast<int64_t>(le.value) + 3;
    for (int64_t j = 0; j < n; ++j) {
        ProfibusCharacter c;
        if (!ReadCharacter(p, c))
            return Fail(p);
        int16_t field = 0, second = 0;
        if (j == 0)
            field = kind::Sd2;
        else if (j == 1)
            field = kind::Da;
        else if (j == 2)
            field = kind::Sa;
        else if (j == 3)
            field = kind::Fc;
        else if (j < n - 2)
            field = kind::Data;
        // Below LE 3 the checksum and the end delimiter fall on the fixed fields.
        const int16_t tail = j == n - 2 ? kind::Fcs : j == n - 1 ? kind::Ed : 0;
        if (field)
            second = tail;
        else
            field = tail;
        if ((j == 0 && c.value != kSd2) || (j == n - 1 && c.value != kEd))
            return Fail(c.start);
        Record(c, field, second, p);
    }
    return true;
}

void ProfibusRun::Run(int64_t s0)
{
    const int n = m_ch.GetAryCount();
    int k = Index(s0);
    int64_t clip = m_limit;
    int64_t p = s0;
    if (static_cast<unsigned>(k) > static_cast<unsigned>(n))
        return;
    const int selector = m_inversion == 0 ? 0 : m_inversion == 1 ? 1 : 2;
    for (;;) {
        if (p >= m_limit)
            return;
        p = PosOf(k);
        if (p < s0)
            p = s0;
        if (p > clip)
            p = clip;
        if (!IsSyncGap(p, selector)) {
            k = Index(p);
            clip = m_limit;
        } else {
            Add(p, kind::TelegramStart, kind::Sync);
            Mark(p, kind::Sync);
            bool more = true, telegramSeen = false;
            const int64_t next = NextTransition(p);
            if (next <= p)
                return;  // the line ends idle
            p = next;
            while (more) {
                ProfibusCharacter c;
                if (!ReadCharacter(p, c)) {
                    k = Index(p);
                    clip = p;
                    CloseAt(p);
                    break;
                }
                int16_t delimiter = 0;
                bool (ProfibusRun::*reader)(int64_t&) = nullptr;
                switch (c.value) {
                case kSd1: delimiter = kind::Sd1, reader = &ProfibusRun::ReadTelegramSD1; break;
                case kSd2: delimiter = kind::Sd2, reader = &ProfibusRun::ReadTelegramSD2; break;
                case kSd3: delimiter = kind::Sd3, reader = &ProfibusRun::ReadTelegramSD3; break;
                case kSd4: delimiter = kind::Sd4, reader = &ProfibusRun::ReadTelegramSD4; break;
                case kSc:
                    if (telegramSeen)
                        delimiter = kind::Sc;
                    break;
                default: break;
                }
                if (!delimiter) {
                    CloseAt(c.start);
                    k = Index(c.start);
                    clip = m_limit;
                    break;
                }
                Record(c, delimiter, 0, p);
                if (reader) {
                    if (!(this->*reader)(p))
                        more = false;
                    telegramSeen = true;
                }
                clip = p;
                k = Index(p);
            }
        }
        ++k;
        if (static_cast<unsigned>(k) > static_cast<unsigned>(n))
            return;
    }
}

} // namespace

uint32_t MeasureProfibusBitTime(const CBPOSubItem& ch, uint32_t from, uint32_t to, int edgeKind)
{
    if (ch.GetAryCount() <= 0)
        return 0;
    int a = ch.GetAryIndexByPos(from);
    const int b = ch.GetAryIndexByPos(to);
    if (a + 2 < b)
        a += 2;
    auto qualifies = [&](int j) { return ch.GetEdgeType(ch.GetPosByAryIndex(j)) == edgeKind; };
    auto width = [&](int j) { return ch.GetPosByAryIndex(j + 1) - ch.GetPosByAryIndex(j); };
    uint32_t longest = 0;
    for (int j = a; j <= b - 2; ++j)
        if (qualifies(j) && width(j) > longest)
            longest = width(j);
    const double floor = longest * 0.08695652173913043;
    uint32_t shortest = 0xFFFFFFFFu;
    for (int j = a; j <= b - 2; ++j)
        if (qualifies(j) && width(j) > floor && width(j) < shortest)
            shortest = width(j);
    if (a >= b)
        return 0;
    const float m = static_cast<float>(shortest);
    const float oneHigh = static_cast<float>(1.15 * shortest), twoLow = 2.0f * m,
                twoHigh = static_cast<float>(2.3 * shortest);
    float sum = 0;
    int bits = 0, counted = 0;
    for (int j = a; j < b && counted < 20; ++j) {
        if (!qualifies(j))
            continue;
        const float w = static_cast<float>(width(j));
        if (w >= m && w <= oneHigh)
            bits += 1;
        else if (w >= twoLow && w <= twoHigh)
            bits += 2;
        else
            continue;
        sum += w;
        ++counted;
    }
    if (bits == 0)
        return shortest;
    return static_cast<uint32_t>(sum / static_cast<float>(bits));
}

namespace {
// The decode range: from one past the unknown samples (or the range start)
// to the record length, or the decode range's end (never past the record:
// nothing lies beyond it).
void DecodeWindow(const CBPOParamters& record, int64_t& s0, int64_t& limit)
{
    const int64_t length = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    s0 = static_cast<int64_t>(record.GetUnknowSize()) + 1;
    if (s0 < 1)
        s0 = 1;
    limit = length;
    if (record.m_bDecodeRange) {
        if (record.m_nRangeStart > s0)
            s0 = record.m_nRangeStart;
        limit = std::min<int64_t>(record.m_nRangeEnd, length);
    }
}
} // namespace

double ProfibusCharacterBitTime(const CBPOSubItem& ch, uint32_t from, uint32_t to, uint32_t measured, bool inverted)
{
    // Start, eight data bits and parity, then the stop bit.
    return FitBitTime(ch, from, to, static_cast<double>(measured), CharacterFrame{10, 1.0}, inverted);
}

int64_t MeasureProfibusRate(const CBPOParamters& record, const CBPOSubItem& ch, bool inverted)
{
    if (ch.m_nEnd <= 0 || !(record.m_dSampleFreq > 0))
        return 0;
    int64_t s0 = 0, limit = 0;
    DecodeWindow(record, s0, limit);
    const uint32_t w = MeasureProfibusBitTime(ch, ChannelCursor::Clamp(s0), ChannelCursor::Clamp(limit),
                                              inverted ? 0 : 1);
    if (w == 0)
        return 0;
    return std::min<int64_t>(timetext::RateOfSamples(w, record.m_dSampleFreq), 2147483647);
}

bool DecodeProfibus(ProfibusModule& m, CBPOParamters& record)
{
    // 1. Range.
    int64_t s0 = 0, limit = 0;
    DecodeWindow(record, s0, limit);

    // 2. Start.
    m.SetDecodeEnd(static_cast<uint32_t>(limit));
    m.MainStore().Clear();
    m.AddKindRecord(s0, kind::Unknown, 1);

    // 3. Channel (a bus without one reads nothing).
    const CBPOSubItem* ch = FindBusChannel(record, m.Setting(Channel));
    if (!ch)
        return false;
    m.SetSetting(Channel, ch->m_nChannel);

    // 4. Rate. A rate below 1 bit/s (from a loaded block, or an estimate
    // from no qualifying pulse) gives no usable bit time: nothing more.
    const double f = record.m_dSampleFreq;
    int64_t rate = m.Setting(BaudRate);
    const uint8_t inversion = static_cast<uint8_t>(m.Setting(Inverted));
    uint32_t measured = 0;
    if (m.Setting(AutoBaud) != 0) {
        const int edgeKind = inversion == 0 ? 1 : inversion == 1 ? 0 : -2;
        const uint32_t w = MeasureProfibusBitTime(*ch, ChannelCursor::Clamp(s0), ChannelCursor::Clamp(limit),
                                                  edgeKind);
        if (w == 0)
            return false;
        measured = w;
        const double estimate = 1.0 / (w * (1.0 / f));
        if (estimate != static_cast<double>(rate))
            rate = !(estimate >= 1) ? 0
                   : estimate >= std::numeric_limits<int32_t>::max()
                       ? std::numeric_limits<int32_t>::max()
                       : static_cast<int64_t>(estimate);
    }
    if (rate < 1)
        return true;

    // 5. An empty range.
    if (s0 > limit)
        return false;

    // 6. Bit time: fewer than one sample a bit cannot be read.
    double bitTime = (1e9 / static_cast<double>(rate)) / (1.0 / (f * 1e-9));
    if (!(bitTime >= 1.0) || !std::isfinite(bitTime))
        return true;
    // The measurement gives whole samples from the shortest pulses, off the
    // line's bit time by their edges' jitter and rounding: the characters
    // are read at the bit time at which they line up.
    if (measured != 0)
        bitTime = ProfibusCharacterBitTime(*ch, ChannelCursor::Clamp(s0), ChannelCursor::Clamp(limit), measured,
                                           inversion == 1);

    ProfibusRun(m, *ch, limit, bitTime).Run(s0);
    return true;
}

} // namespace profibus
