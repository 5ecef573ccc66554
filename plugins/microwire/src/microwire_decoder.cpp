// The Microwire decoder: frames from the select line's activations or from
// bursts of clock edges between quiet gaps, each cut into 8-bit words of
// Data bits taken on rising clock edges.
#include <cstdint>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"
#include "microwire_module.h"

namespace microwiremod {

namespace {

constexpr int kRising = 0, kFalling = 1;

class MicrowireWalk {
public:
    MicrowireWalk(MicrowireModule& m, CBPOParamters& r) : m(m), r(r), store(m.MainStore())
    {
        length = r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0;
        start = r.GetDecodeStart();
        end = r.GetDecodeEnd() < length ? r.GetDecodeEnd() : length;
        m.SetDecodeEnd(end);
        // The bar Dp, whether or not the range is in use: a word running past it is abandoned.
        rangeEnd = r.m_nRangeEnd;
        msbFirst = kCodec.IntOrDefault(m.Settings(), BitOrder) == 0;
        for (int k = 0; k < 8; ++k)
            dataColour[k] = m.GetFieldKindColour(kind::Data + k);
        unknownColour = m.GetFieldKindColour(kind::Unknown);
    }

    void SelectFramed();
    void IdleFramed();

private:
    // Appends a record; its index.
    int Add(int64_t position, int16_t k, int64_t value)
    {
        const uint32_t colour = k == kind::Unknown                            ? unknownColour
                                : k >= kind::Data && k <= kind::LastData ? dataColour[k - kind::Data]
                                                                          : 0;
        m.AddBusRecord(position, value, k, colour);
        return store.GetAryCount() - 1;
    }
    bool LastIsIdle() const
    {
        const int n = store.GetAryCount();
        return n > 0 && store.GetBusFlagByAry(n - 1) == kind::Unknown;
    }
    // Reads the words of the frame from..to whose start record is frameRecord;
    // false when a word ran past the range end and was abandoned.
    bool ReadWords(ChannelCursor& clock, ChannelCursor& data, int64_t from, int64_t to, int frameRecord);

    MicrowireModule& m;
    CBPOParamters& r;
    CBusDataArray& store;
    uint32_t length = 0, start = 0, end = 0, rangeEnd = 0;
    bool msbFirst = true;
    uint32_t dataColour[8] = {};
    uint32_t unknownColour = 0;
};

bool MicrowireWalk::ReadWords(ChannelCursor& clock, ChannelCursor& data, int64_t from, int64_t to, int frameRecord)
{
    int i = clock.Interval(from);
    const int last = clock.Interval(to);
    int64_t s = from;
    bool wordAdded = false;
    for (;;) {
        int64_t value = 0;
        int taken = 0;
        int64_t p = s;
        // The clock's last transition before `to` ends the loop unexamined.
        while (i < last && s <= to && taken < 8) {
            if (clock.EdgeType(p) == kRising) {
                ++taken;
                if (data.RawLevel(p))
                    value |= int64_t{1} << (msbFirst ? 8 - taken : taken - 1);
            }
            p = clock.TransitionAt(++i);
            if (p > static_cast<int64_t>(rangeEnd)) {
                Add(s, kind::Unknown, 1);
                return false;
            }
        }
        const int16_t k = MicrowireWordKind(taken, value, msbFirst);
        if (k != 0) {
            Add(s, k, value);
            wordAdded = true;
        } else if (!wordAdded && frameRecord == store.GetAryCount() - 1) {
            // A frame without a single bit leaves no record of its own.
            store.Delete(frameRecord);
        }
        if (p >= to || i >= last)
            return true;
        s = p;
    }
}

void MicrowireWalk::SelectFramed()
{
    const int n = r.GetChannelCount();
    if (n < 3)
        return;
    const CBPOSubItem* skLine = m.BindChannel(r, ClockChannel, 0);
    const CBPOSubItem* csLine = m.BindChannel(r, SelectChannel, 1);
    const CBPOSubItem* dataLine = m.BindChannel(r, DataChannel, 2);
    Add(start, kind::Unknown, 1);
    if (!skLine || !csLine || !dataLine)
        return;
    ChannelCursor sk(*skLine, false), cs(*csLine, false), data(*dataLine, false);
    const int activation = kCodec.IntOrDefault(m.Settings(), SelectLevel) == 1 ? kRising : kFalling;
    const int count = cs.Count();
    int k = count > 0 ? cs.Interval(start) : 0;
    if (k < count && cs.TransitionAt(k) <= start)
        ++k;
    while (k < count) {
        const int64_t p = cs.TransitionAt(k);
        if (p >= end)
            break;
        if (cs.EdgeType(p) != activation) {
            ++k;
            continue;
        }
        // The release: the next select transition, or the line's end.
        const int64_t release = cs.TransitionAt(k + 1);
        const int frame = Add(p, kind::FrameStart, kind::FrameStart);
        ReadWords(sk, data, p, release, frame);
        if (!LastIsIdle())
            Add(release, kind::Unknown, 1);
        k += 2;
    }
}

void MicrowireWalk::IdleFramed()
{
    const int n = r.GetChannelCount();
    const CBPOSubItem* skLine = m.BindChannel(r, ClockChannel, 0);
    const CBPOSubItem* dataLine = m.BindChannel(r, DataChannel, n > 1 ? 1 : 0);
    Add(start, kind::Unknown, 1);
    // The bar Ds, whether or not the range is in use.
    if (!skLine || !dataLine || r.m_nRangeStart >= end)
        return;
    ChannelCursor sk(*skLine, false), data(*dataLine, false);
    const int count = sk.Count();
    if (count == 0)
        return;
    const double seconds = kCodec.Number(m.Settings(), IdleTime);
    const int64_t gap = IdleSampleCount(seconds / (1.0 / r.m_dSampleFreq), length);
    const int64_t decodeStart = r.GetUnknowSize() > 0 ? r.GetUnknowSize() : 0;
    const int last = count - 1;
    // The last clock transition is visited as the decode end.
    auto visited = [&](int k) { return k >= last ? static_cast<int64_t>(end) : sk.TransitionAt(k); };
    int k = sk.Interval(decodeStart);
    const int64_t first = visited(k);
    int direction = sk.EdgeType(first);
    if (direction < 0)
        direction = sk.RawLevel(first) == 0 ? kRising : kFalling;
    int64_t considered = decodeStart;
    bool burst = false;
    for (;;) {
        const int64_t a = visited(k);
        if (a >= static_cast<int64_t>(end))
            break;
        const int edge = sk.EdgeType(a);
        if (edge < 0) {
            ++k;
            continue;
        }
        if (edge == direction) {
            if (a - considered >= gap && sk.TransitionAt(k + 1) - a < gap)
                burst = true;
            considered = a;
        }
        if (!burst) {
            ++k;
            continue;
        }
        // The frame ends before the first transition that follows a quiet gap and opens a burst.
        int j = k + 1;
        while (j < last && !(sk.TransitionAt(j) - sk.TransitionAt(j - 1) >= gap &&
                             sk.TransitionAt(j + 1) - sk.TransitionAt(j) <= gap))
            ++j;
        if (j < last) {
            const int64_t v = sk.TransitionAt(j - 1);
            ReadWords(sk, data, a, v, Add(a, kind::FrameStart, kind::FrameStart));
            Add(v, kind::Unknown, 1);
            k = j;
            continue;
        }
        const int64_t w = sk.TransitionAt(k >= last ? count : last);
        ReadWords(sk, data, a, w, Add(a, kind::FrameStart, kind::FrameStart));
        Add(w, kind::Unknown, 1);
        break;
    }
}

} // namespace

int16_t MicrowireWordKind(int bits, int64_t& value, bool msbFirst)
{
    if (bits <= 0 || bits > 8)
        return 0;
    if (bits == 8)
        return kind::Data;
    if (msbFirst)
        value >>= 8 - bits;
    return static_cast<int16_t>(kind::Data + bits);
}

void DecodeMicrowire(MicrowireModule& module, CBPOParamters& record)
{
    module.MainStore().Clear();
    MicrowireWalk walk(module, record);
    if (module.Setting(UseSelectChannel) == 1)
        walk.SelectFramed();
    else
        walk.IdleFramed();
}

} // namespace microwiremod
