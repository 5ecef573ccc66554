// The I2S decoder: left and right words of N bits between word-select edges
// ("I2S", left- and right-justified) or after a frame-sync pulse ("DSP"),
// sampled on one SCLK edge, most significant bit first; words of 64 bits or
// more become hexadecimal texts.
#include <cstdint>
#include <string>

#include "busmodule/channel_cursor.h"
#include "i2s_module.h"

namespace i2smod {

namespace {

// A word as it is read: its value (below 64 bits), the bits taken, and the
// bits as text (kept only for words of 64 bits or more).
struct Word {
    uint64_t value = 0;
    int taken = 0;
    std::string bits;
};

class I2sWalk {
public:
    I2sWalk(I2sModule& m, CBPOParamters& r, const CBPOSubItem& lrck, const CBPOSubItem& sclk, const CBPOSubItem& sd,
            int64_t start, int64_t end)
        : m(m), store(m.MainStore()), lr(lrck, false), clk(sclk, false), clkAtStart(sclk, false), data(sd, false),
          start(start), end(end), rangeEnd(r.m_nRangeEnd)
    {
        n = m.DataBits();
        texts = n >= 64;
        // Transition k of SCLK rises when k is even; the sampling parity.
        parity = m.Setting(SamplingEdge) == 0 ? 0 : 1;
        for (int16_t k : {kind::Unknown, kind::Left, kind::Right, kind::Error})
            colours[Slot(k)] = m.GetFieldKindColour(k);
    }

    void HalfFrames(int format);
    void Dsp();

private:
    static int Slot(int16_t k) { return k == kind::Unknown ? 0 : k == kind::Left ? 1 : k == kind::Right ? 2 : 3; }
    // Appends unless the last record has the same kind; the position clipped to the end.
    void Add(int64_t position, int64_t value, int16_t k)
    {
        const int c = store.GetAryCount();
        if (c > 0 && store.GetBusFlagByAry(c - 1) == k)
            return;
        m.AddBusRecord(position, value, k, colours[Slot(k)]);
    }
    void AddWord(int64_t position, bool left, const Word& w)
    {
        if (!texts) {
            Add(position, static_cast<int64_t>(w.value), left ? kind::Left : kind::Right);
            return;
        }
        std::string bits = w.bits;
        bits.resize(static_cast<size_t>(n), '0');
        m.AddBusRecordText(position, 0, left ? kind::LeftText : kind::RightText, colours[Slot(left ? kind::Left : kind::Right)],
                           4, 0, FormatBitsAsHex(bits).c_str());
    }
    void Take(Word& w, int bit) const
    {
        if (w.taken >= n)
            return;
        ++w.taken;
        if (texts)
            w.bits.push_back(bit ? '1' : '0');
        else if (bit)
            w.value |= uint64_t{1} << (n - w.taken);
    }
    bool Sampling(int k) const { return (k & 1) == parity; }
    bool ReadStandard(int64_t d, int64_t t, Word& w);
    bool ReadLeft(int64_t d, int64_t t, Word& w);
    bool ReadRight(int64_t d, int64_t t, Word& w);

    I2sModule& m;
    CBusDataArray& store;
    // clkAtStart follows the half-frames' starts, clk their ends, so neither steps back.
    ChannelCursor lr, clk, clkAtStart, data;
    int64_t start, end;
    // The bar Dp, whether or not the range is in use: no bit is taken at or past it.
    int64_t rangeEnd;
    int n = 16;
    bool texts = false;
    int parity = 0;
    uint32_t colours[4] = {};
};

bool I2sWalk::ReadStandard(int64_t d, int64_t t, Word& w)
{
    // The window closes about one clock period after the next word-select edge.
    // (The look-ups go forward so that the cursor walks with them.)
    const int atD = clkAtStart.Interval(d);
    int i = atD;
    if (i < 0 || clk.TransitionAt(i) < d)
        ++i;
    const int64_t c = t;
    const int atC = clk.Interval(c);
    const int64_t span = clk.TransitionAt(atC + 2) - c;
    const int64_t close = c + span;
    int iEnd = clk.Interval(t + span);
    if (iEnd == atD || iEnd == atD + 1)
        return false;
    // A falling edge exactly at t: the last transition at or before t falls there.
    const bool fallsAtT = atC >= 1 && (atC & 1) == 1 && clk.TransitionAt(atC) == t && clk.TransitionAt(atC - 1) < t;
    iEnd += fallsAtT ? 1 : 2;
    const int64_t tEnd = clk.TransitionAt(iEnd);
    bool skipped = false;
    for (; i < iEnd && clk.TransitionAt(i) < tEnd; ++i) {
        const int64_t f = clk.TransitionAt(i);
        if (!Sampling(i) || f >= rangeEnd || (parity == 0 ? f > close : f >= close))
            continue;
        // The first sampling edge carries the last bit of the previous word.
        if (!skipped) {
            skipped = true;
            continue;
        }
        Take(w, data.RawLevel(f));
    }
    return w.taken > 0;
}

bool I2sWalk::ReadLeft(int64_t d, int64_t t, Word& w)
{
    int i = clkAtStart.Interval(d);
    const int last = clk.Interval(t);
    if (i == last)
        return false;
    int64_t f = clk.TransitionAt(i) + 1;
    if (f < d)
        f = clk.TransitionAt(++i);
    const int want = parity == 0 ? 0 : 1;
    while (i <= last && f < t) {
        if (clk.EdgeType(f) == want && f < rangeEnd)
            Take(w, data.RawLevel(f));
        // The next transition; one at the sample just read (a clock edge one
        // sample after the one at d) is not read a second time.
        const int64_t read = f;
        f = clk.TransitionAt(++i);
        if (f == read && i <= last)
            f = clk.TransitionAt(++i);
    }
    return w.taken > 0;
}

bool I2sWalk::ReadRight(int64_t d, int64_t t, Word& w)
{
    // Backwards from the word-select edge: the k-th bit from the end weighs 2^(k - 1).
    std::string bits;
    uint64_t value = 0;
    int k = 0;
    const int stop = clkAtStart.Interval(d);
    for (int i = clk.Interval(t); i > stop && i >= 0; --i) {
        const int64_t f = clk.TransitionAt(i);
        if (!Sampling(i) || f >= rangeEnd)
            continue;
        if (k >= n)
            break;
        const int bit = data.RawLevel(f);
        if (bit && k < 64)
            value |= uint64_t{1} << k;
        if (texts)
            bits.insert(bits.begin(), bit ? '1' : '0');
        ++k;
    }
    if (k == 0)
        return false;
    // Fewer than N bits are the top of the word.
    w.value = n < 64 ? value << (n - k) : 0;
    w.bits = bits;
    w.taken = k;
    return true;
}

void I2sWalk::HalfFrames(int format)
{
    const int count = lr.Count();
    auto firstAtOrAfter = [&](int64_t p) {
        int k = lr.Interval(p);
        while (k < count && lr.TransitionAt(k) < p)
            ++k;
        return k < 0 ? 0 : k;
    };
    int64_t d = start;
    bool seen = true;
    // The walk looks at the start once whenever the line has a transition.
    int k = 0;
    while (d < end && k < count) {
        const int edge = lr.EdgeType(d);
        if (edge < 0) {
            if (seen) {
                seen = false;
                Add(d, 1, kind::Unknown);
            }
            // On to the next transition after d.
            while (k < count && lr.TransitionAt(k) <= d)
                ++k;
            if (k >= count)
                break;
            d = lr.TransitionAt(k);
            continue;
        }
        const int64_t t = lr.TransitionAt(lr.Interval(d) + 1);
        seen = true;
        // "I2S": left after a falling edge; left- and right-justified: left after a rising one.
        const bool left = format == 0 ? edge == 1 : edge == 0;
        Word w;
        const bool ok = format == 0 ? ReadStandard(d, t, w) : format == 1 ? ReadLeft(d, t, w) : ReadRight(d, t, w);
        if (ok)
            AddWord(d, left, w);
        else
            store.Add(static_cast<uint32_t>(d), 0, kind::Error, colours[Slot(kind::Error)]);
        if (t <= d)
            break;
        d = t;
        k = firstAtOrAfter(d);
    }
}

void I2sWalk::Dsp()
{
    int i = lr.Interval(start);
    const int last = lr.Interval(rangeEnd);
    if (i < 0)
        return;
    if (lr.RawLevel(start) == 0) {
        Add(start, 0, kind::Unknown);
        ++i;
    }
    if (start >= end)
        return;
    const int count = lr.Count();
    for (; i <= last && i < count; ++i) {
        const int64_t f = lr.TransitionAt(i);
        if (f >= end)
            break;
        if (i % 2 == 0) {
            // A frame-sync pulse begins.
            Add(f, 0, kind::Unknown);
            continue;
        }
        int64_t g = lr.TransitionAt(i + 1);
        if (g > end)
            g = end;
        if (f > g)
            continue;
        Word left, right;
        int64_t leftAt = 0, rightAt = 0, extraAt = 0;
        int edges = 0;
        for (int u = clk.Interval(f); u < clk.Count(); ++u) {
            const int64_t p = clk.TransitionAt(u);
            if (p >= g)
                break;
            if (p < f || !Sampling(u))
                continue;
            ++edges;
            if (edges <= n) {
                if (edges == 1)
                    leftAt = p;
                Take(left, data.RawLevel(p));
            } else if (edges <= 2 * n) {
                if (edges == n + 1)
                    rightAt = p;
                Take(right, data.RawLevel(p));
            } else if (edges == 2 * n + 1) {
                extraAt = p;
            }
        }
        // A whole word is recorded, a part of one leaves an idle mark.
        auto finish = [&](const Word& w, int64_t at, bool isLeft) {
            if (w.taken == n)
                AddWord(at, isLeft, w);
            else if (w.taken > 0)
                Add(at, 0, kind::Unknown);
        };
        finish(left, leftAt, true);
        finish(right, rightAt, false);
        if (edges > 2 * n)
            Add(extraAt, 0, kind::Unknown);
    }
}

} // namespace

std::string FormatBitsAsHex(const std::string& bits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    int value = 0, weight = 1;
    for (size_t i = bits.size(); i-- > 0;) {
        if (bits[i] == '1')
            value += weight;
        weight <<= 1;
        if (weight == 16 || i == 0) {
            digits.insert(digits.begin(), kDigits[value]);
            value = 0;
            weight = 1;
        }
    }
    return "0x" + digits;
}

bool DecodeI2s(I2sModule& module, CBPOParamters& record)
{
    CBusDataArray& store = module.MainStore();
    store.Clear();
    const uint32_t length = record.m_nRecordLength > 0 ? static_cast<uint32_t>(record.m_nRecordLength) : 0;
    int64_t start = static_cast<int64_t>(record.GetUnknowSize() > 0 ? record.GetUnknowSize() : 0) + 1;
    int64_t end = length;
    if (record.m_bDecodeRange) {
        if (record.m_nRangeStart > start)
            start = record.m_nRangeStart;
        end = record.m_nRangeEnd < length ? record.m_nRangeEnd : length;
    }
    module.SetDecodeEnd(static_cast<uint32_t>(end));
    module.AddBusRecord(start, 0, kind::Unknown, module.GetFieldKindColour(kind::Unknown));
    const int channels = record.GetChannelCount();
    if (channels < 3)
        return false;
    const CBPOSubItem* lrck = module.BindChannel(record, WordSelectChannel, 0);
    const CBPOSubItem* sclk = module.BindChannel(record, ClockChannel, channels > 1 ? 1 : 0);
    const CBPOSubItem* sd = module.BindChannel(record, DataChannel, 2);
    store.Clear();
    for (int f : {LeftRadix, RightRadix})
        if (module.Setting(f) < 0 || module.Setting(f) > 3)
            module.SetSetting(f, 2);
    if (start > end || !lrck || !sclk || !sd)
        return false;
    I2sWalk walk(module, record, *lrck, *sclk, *sd, start, end);
    if (module.FormatIndex() == 3)
        walk.Dsp();
    else
        walk.HalfFrames(module.FormatIndex());
    return true;
}

} // namespace i2smod
