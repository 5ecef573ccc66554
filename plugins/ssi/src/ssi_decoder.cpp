// The SSI decoder: words of DataLength bits taken on one clock edge, one per
// frame (normal mode) or back to back (network mode), each frame opened by an
// FS edge or, with virtual frame sync, by a pause of the clock.
#include <cstdint>
#include <optional>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "ssi_module.h"

namespace ssimod {

namespace {

// Frame-start edge of FS (true: rising) by FslSetting and role (RD, TD).
constexpr bool kRisingStart[4][2] = {{true, true}, {false, false}, {true, false}, {false, true}};

// Steps through the channels by transition index, not by sample: even indices are rising edges and
// odd ones falling. The constructor copies the settings and range, Normal or Network binds the
// channels, and one of the four walks then appends records to the store. An instance therefore
// serves a single decode.
class SsiWalk {
public:
    SsiWalk(SsiModule& m, CBPOParamters& r) : m(m), r(r), store(m.MainStore())
    {
        length = r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0;
        const int unknown = r.GetUnknowSize() > 0 ? r.GetUnknowSize() : 0;
        // Decoding begins one sample past the unknown stretch, so an unknown size of 0 gives start
        // 1. A decode range can only move start later and end earlier, never outside the record.
        start = static_cast<int64_t>(unknown) + 1;
        end = length;
        if (r.m_bDecodeRange) {
            if (r.m_nRangeStart > start)
                start = r.m_nRangeStart;
            end = r.m_nRangeEnd < length ? r.m_nRangeEnd : length;
        }
        m.SetDecodeEnd(static_cast<uint32_t>(end));
        rangeEnd = r.m_nRangeEnd;
        bits = m.DataBits();
        order = m.Setting(BitOrder);
        td = kCodec.IntOrDefault(m.Settings(), DataRole) == 1;
        // Both lookups go through IntOrDefault, which keeps the indices inside the 4 by 2 table
        // even when a stored setting is out of range.
        risingStart = kRisingStart[kCodec.IntOrDefault(m.Settings(), FslSetting)][td ? 1 : 0];
        // Falling edges have odd indices, so sampling on the falling edge needs parity 1 and on
        // the rising edge parity 0.
        parity = m.Setting(SamplingEdge) == 0 ? 1 : 0;
        // Seconds divided by the sample period give samples: 5 ns at 200 MHz is 1.0 before
        // IdleSampleCount turns it into the threshold the virtual walks compare with clock spans.
        idle = IdleSampleCount(kCodec.Number(m.Settings(), IdleTime) / (1.0 / r.m_dSampleFreq), length);
        wordKind = td ? kind::Td : kind::Rd;
        wordColour = m.GetFieldKindColour(wordKind);
        unknownColour = m.GetFieldKindColour(kind::Unknown);
    }

    void Normal();
    void Network();

private:
    void Add(int64_t position, int16_t k, int64_t value)
    {
        // Start and WordEnd records carry colour 0; only idle and data words get a colour from the
        // item rows.
        const uint32_t colour = k == kind::Unknown ? unknownColour : k == wordKind ? wordColour : 0;
        m.AddBusRecord(position, value, k, colour);
    }
    // Lets the virtual walks avoid stacking a second idle record on one that already ends the
    // store.
    bool LastIsIdle() const
    {
        const int n = store.GetAryCount();
        return n > 0 && store.GetBusFlagByAry(n - 1) == kind::Unknown;
    }
    // Whether a word at ws may be recorded (RD words only below the range end).
    bool Records(int64_t ws) const { return td || ws < static_cast<int64_t>(rangeEnd); }
    bool Sampling(int k) const { return (k & 1) == parity; }
    int64_t Pos(int k) const { return clk->TransitionAt(k); }
    // The span length after clock transition k.
    int64_t SpanAfter(int k) const { return Pos(k + 1) - Pos(k); }
    // The first sampling edge after p (an edge at p itself does not count).
    int FirstSampling(int64_t p)
    {
        // With parity 1, an interval of 4 gives edge 5, while an interval of 5 skips edge 6 and
        // gives 7.
        const int d = clk->Interval(p);
        return Sampling(d + 1) ? d + 1 : d + 2;
    }
    // Sampling edges are two transitions apart, so 8 bits starting at edge 5 end at edge 19.
    int LastOf(int e) const { return e + 2 * (bits - 1); }
    // Reads the word at e, e+2, .. LastOf(e), stopping at the clock's last
    // transition; true with all bits read.
    bool Read(int e, uint32_t& word)
    {
        word = 0;
        for (int n = 0; n < bits; ++n) {
            const int k = e + 2 * n;
            if (k >= clkCount)
                return false;
            AddBit(word, n, data->RawLevel(Pos(k)));
        }
        return true;
    }
    // The samples 1, 0, 1, 1 of a 4-bit word give 11 with order 0 and 13 with order 1. Any other
    // order leaves the word at 0. DataBits stays within 32, which keeps the shifts within the
    // 32-bit word.
    void AddBit(uint32_t& word, int n, int bit) const
    {
        if (!bit)
            return;
        if (order == 0)
            word |= uint32_t{1} << (bits - 1 - n);
        else if (order == 1)
            word |= uint32_t{1} << n;
    }
    bool Bind(bool needFs);
    void NormalFs();
    void NormalVirtual();
    void NetworkFs();
    void NetworkVirtual();

    SsiModule& m;
    CBPOParamters& r;
    CBusDataArray& store;
    uint32_t length = 0, rangeEnd = 0;
    int64_t start = 0, end = 0, idle = 0;
    int bits = 8;
    int64_t order = 0;
    bool td = false, risingStart = true;
    int parity = 1;
    int16_t wordKind = kind::Rd;
    uint32_t wordColour = 0, unknownColour = 0;
    ChannelCursor* clk = nullptr;
    ChannelCursor* fs = nullptr;
    ChannelCursor* data = nullptr;
    int clkCount = 0;
    std::optional<ChannelCursor> clkStore, fsStore, dataStore;
};

// Must succeed before any walk runs, because the cursor pointers are null until then. Clock and
// data are required in every mode, the FS line only when needFs is set.
bool SsiWalk::Bind(bool needFs)
{
    const CBPOSubItem* fsLine = m.BindChannel(r, FrameSyncChannel, 0);
    const CBPOSubItem* clkLine = m.BindChannel(r, ClockChannel, 0);
    const CBPOSubItem* dataLine = m.BindChannel(r, DataChannel, 0);
    if (!clkLine || !dataLine || (needFs && !fsLine))
        return false;
    clkStore.emplace(*clkLine, false);
    dataStore.emplace(*dataLine, false);
    // Without an FS line this cursor is built on the clock line, so fs still points at a real
    // cursor; the virtual walks don't read it.
    fsStore.emplace(fsLine ? *fsLine : *clkLine, false);
    clk = &*clkStore;
    data = &*dataStore;
    fs = &*fsStore;
    clkCount = clk->Count();
    return true;
}

// The opening idle record is added before the channel checks, so a bus with fewer than three
// channels, or one that fails to bind, still yields one record, with value 0.
void SsiWalk::Normal()
{
    Add(start, kind::Unknown, 0);
    if (r.GetChannelCount() < 3)
        return;
    const bool fsLine = m.Setting(UseFrameSyncLine) != 0;
    if (!Bind(fsLine))
        return;
    if (fsLine)
        NormalFs();
    else
        NormalVirtual();
}

void SsiWalk::Network()
{
    const bool fsLine = m.Setting(UseFrameSyncLine) != 0;
    if (!Bind(fsLine)) {
        Add(start, kind::Unknown, 1);
        return;
    }
    if (fsLine)
        NetworkFs();
    else
        NetworkVirtual();
}

void SsiWalk::NormalFs()
{
    // Each FS edge of the starting polarity yields at most one word, placed at its first sampling
    // edge together with a Start record. The loop ends after the first frame that starts at or
    // beyond end.
    Add(start, kind::Unknown, 1);
    const int fsCount = fs->Count();
    int i = fs->Interval(start) + 1;
    int64_t lastFrame = start;
    while (i < fsCount && lastFrame < end) {
        const bool rising = (i % 2) == 0;
        if (rising == risingStart) {
            const int64_t p = fs->TransitionAt(i);
            lastFrame = p;
            const int e = FirstSampling(p);
            const int64_t f = Pos(e);
            const int l = LastOf(e);
            const int64_t g = Pos(l);
            // c is the latest position the last bit may have. A rising start must finish by the FS
            // fall; a falling start may run to the first clock transition after FS rises again.
            const int64_t c = rising ? fs->TransitionAt(i + 1) : Pos(clk->Interval(fs->TransitionAt(i + 1)) + 1);
            // A word that doesn't fit its frame is dropped whole, and the idle record goes to the
            // limit instead of the last bit.
            if (g > c) {
                Add(c, kind::Unknown, 1);
            } else {
                uint32_t word = 0;
                if (Read(e, word) && Records(f)) {
                    Add(f, kind::Start, kind::Start);
                    Add(f, wordKind, word);
                }
                Add(g, kind::Unknown, 1);
            }
        }
        ++i;
    }
}

void SsiWalk::NormalVirtual()
{
    Add(start, kind::Unknown, 1);
    int j = clk->Interval(start);
    if (j < 0 || j >= clkCount)
        return;
    int64_t lastBit = start;
    while (j < clkCount && lastBit < end) {
        // Transitions are skipped until the clock rests for at least idle samples; that pause
        // stands in for the FS edge.
        if (SpanAfter(j) < idle) {
            ++j;
            continue;
        }
        const int e = Sampling(j + 1) ? j + 1 : j + 2;
        const int64_t f = Pos(e);
        const int l = LastOf(e);
        uint32_t word = 0;
        int taken = 0, examined = -1, m2 = e;
        bool gap = false;
        // Both clock edges are visited, though bits are taken only on sampling edges, because a
        // pause after either edge cuts the word. With 8 bits and a pause after transition 10, the
        // word spans edges 11 to 25; a new pause after 17 leaves four bits, which are discarded.
        for (; m2 <= l && taken < bits && m2 < clkCount; ++m2) {
            examined = m2;
            if (Sampling(m2)) {
                lastBit = Pos(m2);
                AddBit(word, taken++, data->RawLevel(Pos(m2)));
            }
            if (SpanAfter(m2) >= idle) {
                gap = true;
                break;
            }
        }
        const bool ranOut = !gap && m2 >= clkCount && taken < bits;
        if (taken == bits) {
            if (Records(f)) {
                Add(f, kind::Start, kind::Start);
                Add(f, wordKind, word);
            }
            if (!LastIsIdle())
                Add(Pos(l), kind::Unknown, 1);
        } else {
            // A broken-off word closes at the last transition examined. No idle record is added
            // when that is still the first bit, when the clock ran out, or when the store already
            // ends idle.
            const int64_t at = Pos(examined >= 0 ? examined : j);
            if (at != f && !ranOut && !LastIsIdle())
                Add(at, kind::Unknown, 1);
        }
        // A gap that ended the walk opens the next frame; after a whole word the next frame needs a new gap.
        const int next = gap ? m2 : ranOut ? clkCount : l;
        // The index moves on by at least one, so the loop ends even when a pause follows directly
        // on the previous one.
        j = next > j ? next : j + 1;
    }
}

void SsiWalk::NetworkFs()
{
    Add(start, kind::Unknown, 1);
    const int fsCount = fs->Count();
    int i = fs->Interval(start) + 1;
    int m2 = clk->Interval(start);
    int64_t lastFrame = start, u = 0;
    while (i < fsCount && lastFrame < end) {
        const bool rising = (i % 2) == 0;
        if (rising == risingStart && m2 < clkCount) {
            const int64_t p = fs->TransitionAt(i);
            lastFrame = p;
            // An FS edge past the capture's end closes nothing: the last
            // frame's complete words are read up to the end of the clock.
            auto fsEdge = [&](int k) { return k < fsCount ? fs->TransitionAt(k) : INT64_MAX; };
            const int64_t c = fsEdge(i + 1);
            // d ends the frame. A frame opened by a rise lasts until the next rise, with the fall
            // at c lying inside it; one opened by a fall ends at the following rise, so c and d
            // are equal.
            const int64_t d = rising ? fsEdge(i + 2) : c;
            m2 = FirstSampling(p);
            int l = LastOf(m2);
            int64_t ws = Pos(m2), we = Pos(l);
            const bool nothing = rising ? (we > d || m2 >= clkCount || l >= clkCount)
                                        : (we > c || m2 >= clkCount || we >= end);
            if (!nothing) {
                Add(ws, kind::Start, kind::Start);
                while (m2 < clkCount) {
                    // A word running into the FS fall starts again after it.
                    if (rising && (ws == c || (we >= c && ws < c))) {
                        u = we;
                        // Words are realigned to the fall: if it comes between transitions 18 and
                        // 19, a word on edges 11 to 25 is abandoned and reading resumes at 19,
                        // running to 33.
                        m2 = FirstSampling(c);
                        l = LastOf(m2);
                        ws = Pos(m2);
                        we = Pos(l);
                    }
                    if (we > d)
                        break;
                    uint32_t word = 0;
                    const bool complete = Read(m2, word);
                    if (!complete) {
                        // Setting m2 to clkCount also makes the outer loop ignore later FS edges,
                        // as no clock is left to read them with.
                        m2 = clkCount;
                        break;
                    }
                    if (Records(ws)) {
                        Add(ws, wordKind, word);
                        if (!rising || we != static_cast<int64_t>(rangeEnd))
                            Add(we, kind::WordEnd, kind::WordEnd);
                    }
                    // The closing idle record goes one transition after the last bit. At the
                    // clock's end that transition is extrapolated from the previous half period:
                    // bits ending at 500 after a transition at 480 give 520.
                    u = l + 1 < clkCount ? Pos(l + 1) : we + (we - Pos(l - 1));
                    m2 = l + 2;
                    l = LastOf(m2);
                    ws = Pos(m2);
                    we = Pos(l);
                    if (we > d)
                        break;
                }
                Add(u, kind::Unknown, 1);
            }
        }
        ++i;
    }
}

void SsiWalk::NetworkVirtual()
{
    Add(start, kind::Unknown, 1);
    int j = clk->Interval(start);
    if (j < 0 || j >= clkCount)
        return;
    bool inFrame = false;
    int64_t lastBit = start;
    while (j < clkCount && lastBit < end) {
        if (SpanAfter(j) < idle) {
            ++j;
            continue;
        }
        int m2 = j + 1;
        bool first = true;
        int64_t fp = 0;
        int wsIndex = m2;
        int stop = clkCount;
        // Each pass reads one word, and words follow each other without a new pause until the
        // clock rests or ends.
        for (;;) {
            if (!Sampling(m2))
                ++m2;
            const int l = LastOf(m2);
            if (first) {
                fp = Pos(m2);
                wsIndex = m2;
                first = false;
            }
            uint32_t word = 0;
            int taken = 0;
            bool gap = false;
            for (; m2 <= l && taken < bits && m2 < clkCount; ++m2) {
                if (Sampling(m2)) {
                    lastBit = Pos(m2);
                    AddBit(word, taken++, data->RawLevel(Pos(m2)));
                    if (taken == bits) {
                        // Start waits for the first complete word, so a burst shorter than one
                        // word leaves no Start record, but it is placed back at that burst's first
                        // bit.
                        if (!inFrame)
                            Add(fp, kind::Start, kind::Start);
                        const int64_t q = Pos(m2);
                        const int64_t ws = Pos(wsIndex);
                        if (Records(ws)) {
                            Add(ws, wordKind, word);
                            if (q != static_cast<int64_t>(rangeEnd))
                                Add(q, kind::WordEnd, kind::WordEnd);
                            // wsIndex moves to the next word only after a recorded one, so wsIndex
                            // - 1 below is the transition right after the last recorded bit.
                            wsIndex = m2 + 2;
                        }
                        inFrame = true;
                    }
                }
                if (SpanAfter(m2) >= idle) {
                    gap = true;
                    break;
                }
            }
            if (gap || m2 >= clkCount) {
                stop = m2 < clkCount ? m2 : clkCount;
                break;
            }
        }
        int next;
        if (inFrame) {
            Add(Pos(wsIndex - 1), kind::Unknown, 1);
            inFrame = false;
            // Stepping back one transition lets the outer loop reach the pause at stop again,
            // where it opens the next frame.
            next = stop - 1;
        } else {
            if (!LastIsIdle())
                Add(Pos(stop), kind::Unknown, 1);
            next = stop;
        }
        j = next > j ? next : j + 1;
    }
}

} // namespace

void DecodeSsi(SsiModule& module, CBPOParamters& record)
{
    // The store is emptied first, so decoding again replaces the earlier records instead of adding
    // to them.
    module.MainStore().Clear();
    SsiWalk walk(module, record);
    if (module.Setting(NetworkMode) != 0)
        walk.Network();
    else
        walk.Normal();
}

} // namespace ssimod
