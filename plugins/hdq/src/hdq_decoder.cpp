// The HDQ decoder: one pass over the line's transitions. A falling edge opens
// a transaction when its low pulse is a break and the following high time a
// recovery; then come seven address bits and the read/write bit (host
// limits, least significant bit first), a response marker and data bytes
// (device limits). A bit's value is its low time; its cycle runs to the next
// falling edge.
#include <algorithm>

#include "busmodule/channel_cursor.h"
#include "hdq_module.h"

namespace hdq {

namespace {

class HdqWalk {
public:
    HdqWalk(HdqModule& m, CBPOParamters& r, const CBPOSubItem& line, int64_t end)
        : m(m), store(m.MainStore()), line(line), positions(line.m_pTransitions), count(line.GetAryCount()),
          lineEnd(line.GetPosByAryIndex(line.GetAryCount())), end(end),
          capture(r.m_nRecordLength > 0 ? r.m_nRecordLength : 0), range(r.m_bDecodeRange),
          rangeStart(r.m_nRangeStart), responseCheck(m.Setting(ResponseCheck) == 1)
    {
        m.BuildHdqTimingTable(t);
        for (int k : {kind::Unknown, kind::Break, kind::Recovery, kind::Read, kind::Write, kind::Error,
                      kind::Address, kind::Data})
            Colour(k) = m.GetFieldKindColour(k);
    }

    void Run(int64_t start);

private:
    int64_t P(int64_t i) const
    {
        if (i < 0)
            return 0;
        return i >= count ? lineEnd : positions[i];
    }
    static bool In(int64_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
    uint32_t& Colour(int k)
    {
        switch (k) {
        case kind::Unknown: return colours[0];
        case kind::Break: return colours[1];
        case kind::Recovery: return colours[2];
        case kind::Read: return colours[3];
        case kind::Write: return colours[4];
        case kind::Error: return colours[5];
        case kind::Address: return colours[6];
        case kind::Data: return colours[7];
        default: return colours[8];  // the marker: no served row, colour 0
        }
    }
    bool Last(int16_t k) const { return store.MatchLastFlag(k); }
    // Through the framework's appender: clipped to the decode end.
    void Clipped(int64_t pos, int16_t k, int64_t data) { m.AddBusRecord(pos, data, k, Colour(k)); }
    // Straight into the store at its own position (never past the capture).
    void Direct(int64_t pos, int16_t k, int64_t data)
    {
        if (pos >= 0 && pos <= capture)
            store.Add(static_cast<uint32_t>(pos), data, k, Colour(k));
    }
    void Marker(int16_t k) { Direct(e, k, k); }

    // One transaction from the falling edge p; false when the decode ends.
    bool Transaction(int64_t p);
    bool AddressByte();
    bool ReadWriteBit(int64_t& cycleMin, int64_t& cycleMax);
    bool DataBytes();
    // Classifies a bit by its low time: 1, 0 or -1 (error).
    static int BitValue(int64_t low, int32_t oneMin, int32_t oneMax, int32_t zeroMin, int32_t zeroMax)
    {
        if (low > zeroMax || low < oneMin)
            return -1;
        if (low <= oneMax)
            return 1;
        if (low < zeroMin)
            return -1;
        return 0;
    }

    HdqModule& m;
    CBusDataArray& store;
    const CBPOSubItem& line;
    const uint32_t* positions;
    int64_t count, lineEnd, end, capture;
    bool range;
    int64_t rangeStart;
    bool responseCheck;
    HdqTimingTable t;
    uint32_t colours[9] = {};

    int64_t i = 0;
    int64_t e = 0;  // start of the field examined last
};

void HdqWalk::Run(int64_t start)
{
    if (count == 0)
        return;
    i = line.GetAryIndexByPos(static_cast<uint32_t>(std::clamp<int64_t>(start, 0, 0xFFFFFFFF)));
    bool armed = true, first = true;
    int64_t current = start;
    while (current < end && i < count) {
        int64_t p = P(i);
        if (first && range) {
            p = rangeStart;
            first = false;
        }
        const int edge = line.GetEdgeType(static_cast<uint32_t>(std::clamp<int64_t>(p, 0, 0xFFFFFFFF)));
        if (edge != 1) {
            if (edge == -1 && armed) {
                armed = false;
                // The line's opening transition at sample 0 repeats no idle mark of the set-up.
                if (!(Last(kind::Unknown) && store.GetBusPosByAry(store.GetAryCount() - 1) == p))
                    Clipped(p, kind::Unknown, 1);
            }
            current = p;
            ++i;
            continue;
        }
        armed = true;
        e = p;
        if (!Transaction(p))
            return;
        current = e;
    }
}

bool HdqWalk::Transaction(int64_t p)
{
    const int64_t low = P(i + 1);
    const int64_t next = std::min(P(i + 2), end);
    i += 2;
    if (In(low - p, t[BreakMin], t[BreakMax]) && In(next - low, t[RecoveryMin], t[RecoveryMax])) {
        Clipped(p, kind::Break, kind::Break);
        Clipped(low, kind::Recovery, kind::Recovery);
    } else if (!Last(kind::Unknown)) {
        Clipped(p, kind::Unknown, 1);
    }
    if (Last(kind::Recovery) && !AddressByte())
        return false;
    int64_t cycleMin = responseCheck ? t[ResponseMin] : t[HostBitMin];
    int64_t cycleMax = responseCheck ? t[ResponseMax] : t[HostBitMax];
    if (Last(kind::Address) && !ReadWriteBit(cycleMin, cycleMax))
        return false;
    if (Last(kind::Read) || Last(kind::Write)) {
        ++i;
        const int64_t x = P(i) - e;
        if (!(cycleMin < x && x < cycleMax))
            return true;
        Direct(e + cycleMin, kind::Marker, kind::Marker);
    }
    return DataBytes();
}

bool HdqWalk::AddressByte()
{
    e = P(i);
    if (!In(std::min(P(i + 2), end) - e, t[HostBitMin], t[HostBitMax]))
        return true;  // not a command byte: this edge is looked at again as a break
    int64_t b = e, address = 0;
    bool error = false;
    for (int k = 0; k < 7 && b < end && !error && i < count; ++k) {
        ++i;
        const int64_t low = P(i) - b;
        ++i;
        const int64_t next = P(i);
        const int v = In(next - b, t[HostBitMin], t[HostBitMax])
                          ? BitValue(low, t[Host1Min], t[Host1Max], t[Host0Min], t[Host0Max])
                          : -1;
        if (v < 0)
            error = true;
        else
            address += static_cast<int64_t>(v) << k;
        b = next;
    }
    if (b > end) {
        if (e < end)
            Marker(kind::Error);
        return false;
    }
    if (error)
        Marker(kind::Error);
    else
        Direct(e, kind::Address, address);
    return true;
}

bool HdqWalk::ReadWriteBit(int64_t& cycleMin, int64_t& cycleMax)
{
    e = P(i);
    ++i;
    const int64_t low = P(i);
    const int64_t lowTime = low - e;
    const int64_t cycle = P(i + 1) - e;
    int v = -1;
    if (In(lowTime, t[Host1Min], t[Host1Max]))
        v = 1;
    else if (In(lowTime, t[Host0Min], t[Host0Max]))
        v = 0;
    if (e > end)
        return false;
    if (v == 0)
        Marker(kind::Read);
    else if (v == 1 && e < end)
        Marker(kind::Write);
    else if (v < 0 && e < end)
        Marker(kind::Error);
    if (e < end) {
        if (cycle < cycleMin)
            Direct(low, kind::Error, kind::Error);
        else if (cycle > cycleMax)
            Direct(e + cycleMin, kind::Error, kind::Error);
    }
    return true;
}

bool HdqWalk::DataBytes()
{
    bool more = false;
    int64_t idleAt = 0;
    while (Last(kind::Read) || Last(kind::Marker) || Last(kind::Data) || Last(kind::Write)) {
        e = P(i);
        bool eighth = false;
        if (!In(P(i + 2) - e, t[DeviceBitMin], t[DeviceBitMax])) {
            if (Last(kind::Data))
                Direct(e, kind::Unknown, 1);
            else if (e < end)
                Marker(kind::Error);
            // The record just added ends the bytes, whether or not more were announced.
            return true;
        }
        int64_t b = e, data = 0;
        bool error = false;
        int k = 0;
        for (; k < 8 && b < end && !error && i < count; ++k) {
            ++i;
            const int64_t low = P(i) - b;
            ++i;
            const int64_t next = P(i);
            const int64_t cycle = next - b;
            int v;
            if (k < 7) {
                v = In(cycle, t[DeviceBitMin], t[DeviceBitMax])
                        ? BitValue(low, t[Device1Min], t[Device1Max], t[Device0Min], t[Device0Max])
                        : -1;
            } else {
                // The last bit's cycle does not decide its value; it tells whether a byte follows.
                v = -1;
                if (!(low > t[Device0Max] || low < t[Device1Min])) {
                    eighth = true;
                    v = BitValue(low, t[Device1Min], t[Device1Max], t[Device0Min], t[Device0Max]);
                }
                more = In(cycle, t[DeviceBitMin], t[DeviceBitMax]);
                if (!more)
                    idleAt = b + t[DeviceBitMin];
            }
            if (v < 0)
                error = true;
            else
                data += static_cast<int64_t>(v) << k;
            b = next;
        }
        if (b > end && !eighth) {
            Marker(kind::Error);
            return false;
        }
        if (!error && k == 8) {
            Direct(e, kind::Data, data);
            e = P(i);
            if (more)
                continue;
            // The idle mark lies no later than the next falling edge, so the
            // store stays in position order.
            Clipped(std::min(idleAt, P(i)), kind::Unknown, 1);
            return true;
        }
        // A bit error or a cut byte: its Error record ends the bytes.
        Marker(kind::Error);
        return true;
    }
    return true;
}

} // namespace

bool DecodeHdq(HdqModule& m, CBPOParamters& record)
{
    int64_t end = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t start = record.GetUnknowSize();
    CBusDataArray& store = m.MainStore();
    store.Clear();
    m.AddBusRecord(0, 1, kind::Unknown, m.GetFieldKindColour(kind::Unknown));
    start += 1;
    if (record.m_bDecodeRange) {
        start = std::max<int64_t>(start, record.m_nRangeStart);
        // A Dp bar past the capture ends the decode with the capture.
        end = std::min<int64_t>(record.m_nRangeEnd, end);
    }
    m.SetDecodeEnd(static_cast<uint32_t>(end));
    const int n = record.GetChannelCount();
    // Without a channel there is nothing to decode.
    if (n < 1 || !record.GetChannel(0))
        return true;
    const CBPOSubItem* chosen = FindBusChannel(record, m.Setting(Channel));
    if (chosen->m_nChannel != m.Setting(Channel))
        m.SetSetting(Channel, chosen->m_nChannel);
    HdqWalk walk(m, record, *chosen, end);
    walk.Run(start);
    return true;
}

} // namespace hdq
