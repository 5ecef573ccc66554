// The Manchester decoder: frames that follow an idle line (or, on request,
// any edge), bit cells tracked with a bit length re-measured at each frame
// start, one bit from the direction of each mid-cell transition, words of up
// to eight bits, an optional parity bit. A frame that cannot be followed to
// its end leaves one idle mark at its first edge.
#include <algorithm>
#include <cmath>

#include "busmodule/channel_cursor.h"
#include "manchester_module.h"

namespace manchester {

namespace {

class ManchesterWalk {
public:
    ManchesterWalk(ManchesterModule& m, const CBPOParamters& r, const CBPOSubItem& line)
        : m(m), store(m.MainStore()), line(line), t(line.m_pTransitions), v(line.GetAryCount()),
          lineEnd(line.GetPosByAryIndex(line.GetAryCount()))
    {
        length = static_cast<int>(m.Checked(DataLength));
        index = static_cast<int>(m.Checked(PositionIndex));
        X = m.Checked(PositionOffset);
        Y = m.Checked(Tolerance);
        bitOrder = m.Setting(BitOrder) == 1 ? 1 : 0;
        parity = static_cast<int>(m.Checked(Parity));
        ignoreIdle = m.Setting(IgnoreIdle) != 0;
        risingZero = m.Setting(RisingIsZero) == 1;
        fallingZero = m.Setting(FallingIsZero) == 1;
        double clock = m.Checked(BitClock);
        double samples = clock * r.m_dSampleFreq;
        if (!(samples >= 1.0)) // under one sample: the default bit clock
            samples = kCodec.Field(BitClock).defaultValue * r.m_dSampleFreq;
        h = UsableBitTime(samples) ? samples : 0.0;
        h0 = h;
        lo = h0 * (1 - Y);
        hi = h0 * (1 + Y);
        mm = std::trunc(X * h0 * (1 - Y));
        tt = std::trunc(X * h0 * (1 + Y));
        count = parity == 2 ? length - 1 : length;
        wordBits = std::min(length, 8);
    }

    bool Usable() const { return h >= 1.0; }
    // How far a mid-cell edge may lie from the middle of a cell of b samples:
    // the tolerance's half, or a sample and a half for the rounding of the
    // edges to samples where that is more, short of the cell's ends.
    double MidMargin(double b) const { return std::min(std::max(b * Y / 2, 1.5), b / 2 - 0.5); }

    // Position of transition k (0 below, the line's end at or past the count).
    int64_t Pos(int k) const { return k < 0 ? 0 : (k < v ? t[k] : lineEnd); }
    int IntervalOf(int64_t p) { return line.GetAryIndexByPosFrom(ChannelCursor::Clamp(p), cursor); }

    void Run(int64_t start, int64_t stop)
    {
        end = stop;
        int u = v > 0 ? IntervalOf(start) : 0;
        if (u < 0)
            u = 0;
        f = start;
        while (u < v && f < end) {
            if (length > 8)
                wordBits = 8;
            u = Search(u) + 1;
        }
    }

private:
    struct Start {
        bool found = false;
        int64_t s0 = 0;
        int first = 0; // the frame loop's first transition
    };

    // The four start tests at transition u2 (M its position).
    Start TryStart(int u2)
    {
        const double M = static_cast<double>(Pos(u2)), L = static_cast<double>(Pos(u2 + 1)),
                     P = static_cast<double>(Pos(u2 + 2));
        Start s;
        if (index == 0) {
            if ((M + mm < L && L <= M + tt) || (M + lo < L && L <= M + hi)) {
                s = {true, TruncPosition(M - X * h), u2};
            }
        } else if (M + X * h + h / 2 - MidMargin(h) < L && L <= M + X * h + h / 2 + MidMargin(h)) {
            s.found = true;
            s.s0 = TruncPosition(M + X * h);
            s.first = std::max(IntervalOf(s.s0), u2);
        } else if (M + mm < L && L <= M + tt) {
            const double half = std::floor(h / 2);
            if (L + half * (1 - Y) < P && P <= L + half * (1 + Y))
                s = {true, static_cast<int64_t>(L), u2 + 1};
        }
        return s;
    }

    // One search step at transition u; the transition the main loop continues after.
    int Search(int u)
    {
        if (!ignoreIdle) {
            if (!(static_cast<double>(Pos(u + 1) - Pos(u)) > 2 * lo))
                return u;
            const int64_t W = Pos(u + 1);
            for (int u2 = u + 1; u2 < v; ++u2) {
                const Start s = TryStart(u2);
                if (s.found)
                    return std::max(Frame(s, W, u + 1), u);
                if (static_cast<double>(Pos(u2 + 1) - Pos(u2)) > 2 * lo)
                    return std::max(u2 - 1, u); // a new idle line at u2: the next step looks at it
            }
            f = end; // no start before the transitions run out
            return v;
        }
        const Start s = TryStart(u);
        if (!s.found)
            return u;
        return std::max(Frame(s, Pos(u), u), u);
    }

    // Removes this frame's records and marks its first edge idle; the transition to go on after.
    int Drop(int records, int64_t W, int wIndex)
    {
        if (records > 0) {
            for (int n = 0; n < records && store.GetAryCount() > 0; ++n)
                store.Delete(store.GetAryCount() - 1);
            m.AddBusRecord(W, 1, kind::Idle, colours(kind::Idle));
        }
        return wIndex;
    }

    void Add(int64_t pos, int64_t data, int16_t k, int16_t colourKind)
    {
        m.AddBusRecord(std::max<int64_t>(pos, 0), data, k, colours(colourKind));
    }

    // Follows one frame from s; the transition the main loop continues after.
    // Positions are whole samples here, so every window test is an integer
    // compare against offsets taken once per bit length (from its exact
    // value: at 4.5 samples a bit a whole one of 5 lets the next cell's
    // mid-cell edge pass for its start).
    int Frame(const Start& st, int64_t W, int wIndex)
    {
        const int64_t S0 = std::max<int64_t>(std::max<int64_t>(st.s0, w), 0);
        int64_t N = S0, R = S0, bit = std::llround(h);
        int j = 0, l = 0, ones = 0, fullWords = 0, records = 0;
        int64_t O = 0;
        int lastBit = 0;
        bool expected = true, wordDone = false;
        int64_t G = 0, F = 0;
        // offsets of the mid-cell window and of the next cell start for the bit length
        int64_t gOff = 0, fOff = 0, cLo = 0, cHi = 0;
        // Each window allows a sample and a half either way for the rounding
        // of the edges to samples (a few samples a bit leave less than the
        // tolerance), short of the neighbouring edges' places.
        auto offsets = [&] {
            const double b = h;
            const double midMargin = MidMargin(b);
            gOff = static_cast<int64_t>(std::floor(b / 2 - midMargin));
            fOff = static_cast<int64_t>(std::floor(b / 2 + midMargin));
            // The next cell's start: a sample and a half early at most, and
            // short of a quarter bit late (where the next cell's mid-cell
            // edge may already lie).
            cLo = static_cast<int64_t>(std::floor(std::min(b * (1 - Y), b - 1.5)));
            cHi = std::min(static_cast<int64_t>(std::floor(b * (1 + Y))),
                           static_cast<int64_t>(std::ceil(1.25 * b)) - 1);
        };
        offsets();
        for (int u = st.first;; ++u) {
            f = Pos(u);
            if (f >= end)
                return u;
            // a. the bit length, re-measured over the frame's first cell
            if (f < S0 + bit) {
                const int64_t U1 = f == S0 ? Pos(u + 2) - Pos(u + 1) : Pos(u + 1) - Pos(u);
                const int64_t U2 = f == S0 ? Pos(u + 3) - Pos(u + 1) : Pos(u + 2) - Pos(u);
                // The first length within the tolerance of the bit time (one
                // bit, or two half bits) becomes the bit time. One less than a
                // sample off is the bit time's own rounding to samples: the
                // bit time keeps its fraction then.
                for (int64_t U : {U1, U2}) {
                    const double Ud = static_cast<double>(U);
                    if (Ud * (1 - Y) < h && h <= Ud * (1 + Y)) {
                        if (std::fabs(Ud - h) >= 1) {
                            bit = U;
                            h = Ud;
                            offsets();
                        }
                        break;
                    }
                }
            }
            // b. the window of this cell's mid-cell transition, and the next cell's start
            if (expected) {
                G = N + gOff;
                F = N + fOff;
                // the interval holding N: N lies at or just before transition u
                int q = std::min(u, v);
                while (q > 0 && Pos(q) > N)
                    --q;
                while (q + 1 < v && Pos(q + 1) <= N)
                    ++q;
                const int64_t A1 = Pos(q + 1), A2 = Pos(q + 2);
                const int64_t mid = (A1 + A2) / 2;
                if (A2 - N > cLo && A2 - N <= cHi)
                    N = A2;
                else if (mid - N > cLo && mid - N <= cHi)
                    N = mid;
                else if (ignoreIdle || N + bit < end)
                    N += bit;
                else if (A2 == end)
                    return Drop(records, W, wIndex);
            }
            // c. a data transition, or a cell boundary
            if (G < f && f <= F && j < count + 1) {
                int b = lastBit;
                if (risingZero || fallingZero)
                    b = ((risingZero && (u & 1)) || (fallingZero && !(u & 1))) ? 1 : 0;
                lastBit = b;
                ones += b;
                if (length > 8 && length / 8 == fullWords) {
                    wordBits = length % 8;
                    fullWords = 0;
                }
                if (bitOrder == 0) {
                    if (j < wordBits)
                        O += static_cast<int64_t>(b) << (wordBits - j - 1);
                } else if (j < length && j < 63) {
                    O += static_cast<int64_t>(b) << j;
                }
                ++j;
                ++l;
                expected = true;
            } else {
                expected = false;
            }
            // d. loss of lock
            if (f > N + bit && !(count == 0 && index != 0))
                return Drop(records, W, wIndex);
            // e. a word complete
            if (l == count + 1 || j == 8) {
                if (wordBits != 0)
                    ++fullWords;
                if (l < 9) {
                    Add(R, kind::PacketStart, kind::PacketStart, kind::PacketStart);
                    ++records;
                }
                if (j == 8 && wordBits == 8) {
                    Add(R, O, kind::Data, kind::Data);
                    ++records;
                    O = 0;
                } else if (wordBits > 0 && wordBits < 8) {
                    // the last word takes the colour of the one-bit row
                    Add(R, O, DataKindForLength(length), 4011);
                    ++records;
                    O = 0;
                    fullWords = 0;
                }
                if (length > 8)
                    R = N;
                if (l == count + 1)
                    l = 0;
                j = 0;
                wordDone = true;
            }
            // f. the frame's end
            if (wordDone && l == 0) {
                ++records;
                if (parity != 2) {
                    const bool odd = (ones & 1) != 0;
                    const bool correct = parity == 0 ? odd : !odd;
                    const int16_t k = correct ? (parity == 0 ? kind::OddParity : kind::EvenParity)
                                              : (lastBit ? kind::Error0 : kind::Error1);
                    Add(N - bit, k, k, k);
                }
                Add(N, 1, kind::Idle, kind::Idle);
                w = N;
                // The idle line that follows this transition may open the next
                // frame: with the idle required, the next step looks at it.
                if (!ignoreIdle || (count == 0 && index == 1 && parity == 2))
                    return u - 1;
                return u;
            }
            // g. the next transition
            if (u + 1 >= v) {
                Drop(records, W, wIndex);
                f = end;
                return v;
            }
        }
    }

    ManchesterModule& m;
    KindColours colours{m};
    CBusDataArray& store;
    const CBPOSubItem& line;
    const uint32_t* t;
    int v;
    int64_t lineEnd;
    int cursor = 0;

    int length = 16, index = 1, bitOrder = 0, parity = 0, count = 0, wordBits = 8;
    double X = 0, Y = 0.2, h = 0, h0 = 0, lo = 0, hi = 0, mm = 0, tt = 0;
    bool ignoreIdle = false, risingZero = true, fallingZero = false;
    int64_t f = 0, end = 0, w = 0;
};

} // namespace

bool DecodeManchester(ManchesterModule& m, const CBPOParamters& r)
{
    const int length = static_cast<int>(m.Checked(DataLength));
    m.Items()[1].bits = std::min(length, 8);

    int64_t start = static_cast<int64_t>(r.GetUnknowSize()) + 1;
    int64_t end = r.m_nRecordLength > 0 ? r.m_nRecordLength : 0;
    if (r.m_bDecodeRange) {
        start = std::max<int64_t>(start, r.m_nRangeStart);
        end = r.m_nRangeEnd;
    }
    m.SetDecodeEnd(static_cast<uint32_t>(std::max<int64_t>(end, 0)));

    const int index = FindChannelIndex(r, m.Setting(Channel));
    const CBPOSubItem* line = r.GetChannel(index >= 0 ? index : 0);
    if (line && index < 0)
        m.SetSetting(Channel, line->m_nChannel);

    m.AddBusRecord(start, 1, kind::Idle, m.GetFieldKindColour(kind::Idle));
    if (!line || line->GetAryCount() <= 0)
        return true;
    ManchesterWalk walk(m, r, *line);
    if (walk.Usable())
        walk.Run(start, end);
    return true;
}

} // namespace manchester
