// The SPI decoder: words of DATA bits taken on the clock edges a mode names,
// framed by the select line (one walk over select and clock events) or, with
// "Virtual SS", by pauses of the clock (one walk over the clock transitions).
#include <cstdint>
#include <limits>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "spi_module.h"

namespace spimod {

namespace {

// The clock edge that samples DATA (0 rising, 1 falling) and the clock level
// a frame or word must start at (-1: any), by mode index.
struct ModeEdges {
    int edge;
    int level;
};
constexpr ModeEdges kModes[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, -1}, {1, -1}};
constexpr int kModeCount = 6;

constexpr int64_t kNone = std::numeric_limits<int64_t>::max();

// The bits of one word in the configured order.
class Word {
public:
    explicit Word(const SpiModule& m) : m_bits(m.DataBits()), m_order(m.Setting(BitOrder)) {}
    void Reset()
    {
        m_taken = 0;
        m_value = 0;
    }
    // Adds the next bit (its position starts the word); true when the word is complete.
    bool Add(int bit, int64_t position)
    {
        if (m_taken == 0)
            m_at = position;
        if (bit) {
            if (m_order == 0)
                m_value |= uint64_t{1} << (m_bits - 1 - m_taken);
            else if (m_order == 1)
                m_value |= uint64_t{1} << m_taken;
        }
        return ++m_taken == m_bits;
    }
    int64_t At() const { return m_at; }
    uint64_t Value() const { return m_value; }

private:
    int m_bits;
    int64_t m_order;
    int m_taken = 0;
    uint64_t m_value = 0;
    int64_t m_at = 0;
};

class SpiWalk {
public:
    SpiWalk(SpiModule& m, CBPOParamters& r) : m(m), r(r), word(m)
    {
        const uint32_t length = r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0;
        start = r.GetDecodeStart();
        end = r.GetDecodeEnd() < length ? r.GetDecodeEnd() : length;
        m.SetDecodeEnd(end);
        unknownColour = m.GetFieldKindColour(kind::Unknown);
        dataColour = m.GetFieldKindColour(kind::Data);
        bits = m.DataBits();
        fill = m.Setting(FillLsbZeros) == 1;
        const int64_t index = m.Setting(ClockMode);
        modeIndex = index >= 0 && index < kModeCount ? static_cast<int>(index) : -1;
    }

    void SelectFramed();
    void IdleFramed();

private:
    void Add(int64_t position, int16_t k, uint64_t value = 0)
    {
        switch (k) {
        case kind::Unknown: m.AddBusRecord(position, 1, k, unknownColour); break;
        case kind::Data:
            if (fill)
                AlignDataToNibble(value, bits);
            m.AddBusRecord(position, static_cast<int64_t>(value), k, dataColour);
            break;
        default: m.AddBusRecord(position, k, k, 0); break;
        }
    }
    // Whether an edge of type `edge` is sampled in a frame or word that started at clock level `level`.
    bool Samples(int edge, int level) const
    {
        if (modeIndex < 0)
            return false;
        const ModeEdges& c = kModes[modeIndex];
        return edge == c.edge && (c.level < 0 || c.level == level);
    }

    SpiModule& m;
    CBPOParamters& r;
    Word word;
    uint32_t start = 0, end = 0;
    uint32_t unknownColour = 0, dataColour = 0;
    int bits = 8;
    bool fill = false;
    int modeIndex = -1;
};

void SpiWalk::SelectFramed()
{
    const int n = r.GetChannelCount();
    const CBPOSubItem* sclkLine = m.BindChannel(r, ClockChannel, 0);
    const CBPOSubItem* ssLine = m.BindChannel(r, SelectChannel, n > 1 ? 1 : 0);
    const CBPOSubItem* dataLine = m.BindChannel(r, DataChannel, n > 2 ? 2 : 0);
    Add(start, kind::Unknown);
    if (!sclkLine || !ssLine || !dataLine)
        return;
    ChannelCursor sclk(*sclkLine, false), ss(*ssLine, false), data(*dataLine, false);
    const int ssCount = ss.Count();
    const int clkCount = sclk.Count();
    if (ssCount == 0)
        return;
    // Transition k is rising when k is even; the activating edge rises for an SS active high.
    const int activate = m.Setting(SelectLevel) == 0 ? 0 : 1;
    int first = ss.Interval(start) + 1;
    if ((first % 2 == 0 ? 0 : 1) != activate)
        ++first;
    if (first >= ssCount)
        return;
    int64_t v = ss.TransitionAt(first);
    int u = first + 1;
    if (v >= end)
        return;
    // The first clock candidate of the sampling direction after the select edge.
    const int edge = modeIndex >= 0 ? kModes[modeIndex].edge : 0;
    int i = sclk.Interval(v) + 1;
    if ((i % 2 == 0 ? 0 : 1) != edge)
        ++i;
    if (i >= clkCount)
        i = clkCount - 1;
    if (i < 0)
        i = 0;

    bool inFrame = false, completed = false, firstPass = true;
    int level = -1;
    word.Reset();
    while (v < end) {
        if (completed) {
            Add(v, kind::Gap);
            completed = false;
        }
        if (!firstPass) {
            if (!inFrame) {
                v = u < ssCount ? ss.TransitionAt(u++) : end;
            } else {
                while (i < clkCount && sclk.TransitionAt(i) < v)
                    i += 2;
                const int64_t f = i < clkCount ? sclk.TransitionAt(i) : kNone;
                const int64_t p = u < ssCount ? ss.TransitionAt(u) : kNone;
                if (f < p) {
                    v = f;
                    i += 2;
                } else if (u < ssCount) {
                    v = p;
                    ++u;
                } else {
                    v = end;
                }
            }
        }
        firstPass = false;
        // An event at or past the decode end is still handled (its records sit
        // at the end); the walk stops after it.
        const int selectEdge = ss.EdgeType(v);
        if (selectEdge == activate || selectEdge == 1 - activate) {
            if (selectEdge == activate) {
                Add(v, kind::FrameStart);
                Add(v, kind::Gap);
            } else {
                Add(v, kind::Unknown);
            }
            inFrame = selectEdge == activate;
            level = sclk.RawLevel(v);
            word.Reset();
            // A clock edge in the sample of a select edge is not sampled.
            while (i < clkCount && sclk.TransitionAt(i) <= v)
                i += 2;
            continue;
        }
        if (inFrame && Samples(sclk.EdgeType(v), level) && word.Add(data.RawLevel(v), v)) {
            Add(word.At(), kind::Data, word.Value());
            word.Reset();
            completed = true;
        }
    }
}

void SpiWalk::IdleFramed()
{
    const int n = r.GetChannelCount();
    const CBPOSubItem* sclkLine = m.BindChannel(r, ClockChannel, 0);
    const CBPOSubItem* dataLine = m.BindChannel(r, DataChannel, n > 1 ? 1 : 0);
    Add(start, kind::Unknown);
    if (n < 2 || !sclkLine || !dataLine)
        return;
    ChannelCursor sclk(*sclkLine, false), reference(*sclkLine, false), data(*dataLine, false);
    const int count = sclk.Count();
    if (count == 0)
        return;
    const double ns = kCodec.Number(m.Settings(), IdleTime);
    const uint32_t length = r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0;
    const int64_t idle = IdleSampleCount(ns * 1e-9 * r.m_dSampleFreq, length);
    const int64_t recordStart = r.GetUnknowSize() > 0 ? r.GetUnknowSize() : 0;
    // Every clock transition up to the decode end is examined, the last one included.
    int first, last;
    if (!r.m_bDecodeRange) {
        first = 1 + sclk.Interval(recordStart);
        last = count;
    } else {
        first = sclk.Interval(start);
        last = sclk.Interval(end) + 1;
    }
    if (first >= last)
        first = last - 1;
    if (first < 0)
        first = 0;
    if (sclk.TransitionAt(first) >= end)
        return;
    const bool restartAnyGap = m.Setting(IgnoreBitCount) != 0;
    bool collecting = false, armed = true, fresh = true, completed = false;
    int64_t ref = recordStart, completedAt = 0;
    int level = -1;
    word.Reset();
    for (int k = first; k < last; ++k) {
        const int64_t p = sclk.TransitionAt(k);
        if (p >= end)
            break;
        if (p == 0)
            continue;
        const int edgeType = sclk.EdgeType(p);
        if (completed) {
            Add(completedAt, kind::Unknown);
            completed = false;
        }
        if (fresh) {
            ref = recordStart;
            fresh = false;
        }
        if (restartAnyGap || armed) {
            const int64_t gap = k == 0 ? p : p - sclk.TransitionAt(k - 1);
            if (gap >= idle) {
                const int idleLevel = reference.RawLevel(ref);
                const bool any = modeIndex == 4 || modeIndex == 5;
                if (any || (modeIndex >= 0 && kModes[modeIndex].level == idleLevel)) {
                    collecting = true;
                    armed = false;
                    word.Reset();
                    level = idleLevel;
                }
            }
            ref = p;
        }
        if (collecting && Samples(edgeType, level) && word.Add(data.RawLevel(p), p)) {
            Add(word.At(), kind::FrameStart);
            Add(word.At(), kind::Data, word.Value());
            word.Reset();
            collecting = false;
            armed = true;
            fresh = true;
            level = -1;
            completed = true;
            completedAt = p;
        }
    }
}

} // namespace

bool AlignDataToNibble(uint64_t& value, int bits)
{
    const int r = bits % 4;
    if (r < 1 || r > 3)
        return false;
    value <<= 4 - r;
    return true;
}

void DecodeSpi(SpiModule& module, CBPOParamters& record)
{
    module.MainStore().Clear();
    SpiWalk walk(module, record);
    // A select-framed bus of one channel takes it for every line; Virtual SS needs two.
    if (module.Setting(UseSelectChannel) == 1)
        walk.SelectFramed();
    else
        walk.IdleFramed();
}

} // namespace spimod
