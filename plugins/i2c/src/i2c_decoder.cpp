// The I2C decoder: one walk over the merged SDA and SCL transitions.
//
// Every transition is an event (SDA and SCL changing at one sample are one
// event). START and STOP are SDA edges while SCL is high; every other field
// is collected on SCL rising edges, MSB first. Appends go through a dedupe
// (a record of the same kind as the last one is dropped), and the optional
// timing checks turn a violation into a missing Start or an Unknown mark.
#include <cstdint>

#include "busmodule/channel_cursor.h"
#include "i2c_module.h"

namespace i2cmod {

namespace {

// Slot of a field kind in the decode's colour cache.
int ColourSlot(int16_t k)
{
    // The arithmetic relies on the kinds from Start to Stop being numbered consecutively, likewise
    // Address to RegAddr; they fill slots 1 to 8 and 9 to 11 of the twelve-entry array, and every
    // other kind shares slot 0 with Unknown.
    if (k >= kind::Start && k <= kind::Stop)
        return 1 + (k - kind::Start);
    if (k >= kind::Address && k <= kind::RegAddr)
        return 9 + (k - kind::Address);
    return 0;
}
constexpr int16_t kCachedKinds[] = {kind::Unknown,  kind::Start,   kind::Read,    kind::Write,
                                    kind::AddrAck,  kind::AddrNack, kind::DataAck, kind::DataNack,
                                    kind::Stop,     kind::Address, kind::Data,    kind::RegAddr};

// Place sets the two transition indexes, then Run merges both lines into events and hands each
// rising SCL edge to OnRisingScl. The records double as the state machine's memory: the kind of
// record `last` decides what the next clocked bit means.
class I2cWalk {
public:
    I2cWalk(I2cModule& m, const CBPOSubItem& sda, const CBPOSubItem& scl, uint32_t end, double freq)
        : m(m), store(m.MainStore()), sda(sda, false), scl(scl, false), sdaScan(sda, false), sclScan(scl, false),
          end(end), sdaCount(sda.GetAryCount()), sclCount(scl.GetAryCount()), sdaT(sda.m_pTransitions),
          sclT(scl.m_pTransitions)
    {
        for (int16_t k : kCachedKinds)
            colours[ColourSlot(k)] = m.GetFieldKindColour(k);
        addressBits = m.Width(AddressBits);
        dataBits = m.Width(DataBits);
        regAddrBits = m.Width(RegAddrBits);
        rwEnabled = m.Setting(RwBitEnabled) != 0;
        rwInAddress = m.Setting(RwBitInAddress) != 0;
        continueAfterNack = m.Setting(ContinueAfterNack) != 0;
        readLevel = m.Setting(ReadBitLevel);
        ackLevel = m.Setting(AckLevel);
        regEnabled = m.Setting(RegAddrEnabled) != 0;
        // Timing checks need a sampling frequency to measure with.
        timing = m.Setting(TimingCheckEnabled) != 0 && freq > 0;
        // Converts sample counts to microseconds for Passes: at 100 MHz this is 100, so 470
        // samples measure 4.7 us. It is only used as a divisor when `timing` is set, which
        // requires a positive frequency.
        samplesPerUs = freq * 0.000001;
        startHold = m.Limit(StartHoldCheck);
        dataHold = m.Limit(DataHoldCheck);
        stopSetup = m.Limit(StopSetupCheck);
        dataSetup = m.Limit(DataSetupCheck);
    }

    void Place(uint32_t start);
    void Run();

private:
    uint32_t Colour(int16_t k) const { return colours[ColourSlot(k)]; }
    int Add(int64_t pos, int64_t value, int16_t k);
    // Position of a cursor's transition; one past the last reads as the walk's end.
    int64_t SdaAt(int k) const { return k >= sdaCount ? Far(sda) : sda.TransitionAt(k); }
    int64_t SclAt(int k) const { return k >= sclCount ? Far(scl) : scl.TransitionAt(k); }
    int64_t Far(const ChannelCursor& c) const
    {
        // The result is never below `end`, so an exhausted line cannot win against a line with
        // events left in range, and Run stops once both are used up.
        const int64_t e = c.TransitionAt(c.Count());
        return e > end ? e : end;
    }
    // The walk's own reading of a line at p, where `next` is the line's first
    // transition the walk has not passed yet: the interval holding p (as the
    // channel answers it, 0 before the first transition), its level and the
    // edge at p. Next to the walk's position the answer is at hand; anywhere
    // else (before the first event, a transition repeated at one sample) the
    // channel is asked.
    static int IntervalNear(ChannelCursor& c, const uint32_t* t, int count, int next, int64_t p)
    {
        // Reading t[0] needs at least one transition; Run returns early on an empty line to
        // guarantee it.
        if (next > 0 ? next <= count && t[next - 1] <= p && (next == count || t[next] > p) : t[0] > p)
            return next > 0 ? next - 1 : 0;
        return c.Interval(p);
    }
    static int LevelNear(ChannelCursor& c, const uint32_t* t, int count, int next, int64_t p)
    {
        // Even intervals are high and odd ones low, so a line reads high in interval 0, and also
        // before its first transition.
        return (IntervalNear(c, t, count, next, p) & 1) == 0 ? 1 : 0;
    }
    // p is the position of transition next - 1.
    static int EdgeNear(ChannelCursor& c, const uint32_t* t, int count, int next, int64_t p)
    {
        // Sample 0 has no predecessor to compare with, so it counts as no edge.
        if (p == 0)
            return -1;
        // Gives 0 for a rising edge, 1 for a falling one and -1 for none. With transitions at 100
        // and 250, both sides of 100 lie in interval 0, so there is no edge; at 250 the level goes
        // from interval 0 (high) to interval 1 (low), which gives 1.
        const int now = LevelNear(c, t, count, next, p);
        const int before = LevelNear(c, t, count, next - 1, p - 1);
        return now == before ? -1 : now == 1 ? 0 : 1;
    }
    // Both bounds are inclusive, and an unchecked limit passes whatever its values.
    bool Passes(const TimingLimit& l, int64_t samples) const
    {
        if (!l.check)
            return true;
        const double t = static_cast<double>(samples) / samplesPerUs;
        return l.min <= t && t <= l.max;
    }
    bool CheckStartHold(int64_t pos);
    bool CheckStopSetup(int64_t pos);
    bool CheckBitTiming(int64_t pos);
    int RegAddrWidth(int64_t firstBit);
    void FixRegAddr();
    void OnRisingScl(int64_t j);

    I2cModule& m;
    CBusDataArray& store;
    // The plain pair serves the walk and transition lookups; the scan pair serves the interval
    // searches of the timing checks and of RegAddrWidth, which look away from the walk's position.
    ChannelCursor sda, scl, sdaScan, sclScan;
    uint32_t end;
    int sdaCount, sclCount;
    const uint32_t *sdaT, *sclT;
    // Index of the first transition of each line that the walk has not passed yet.
    int sdaCur = 0, sclCur = 0;
    uint32_t colours[12] = {};

    int addressBits, dataBits, regAddrBits;
    bool rwEnabled, rwInAddress, continueAfterNack, regEnabled, timing;
    int64_t readLevel, ackLevel;
    double samplesPerUs;
    TimingLimit startHold{}, dataHold{}, stopSetup{}, dataSetup{};

    int16_t state = kind::Unknown;
    // Cleared when a field fails its bit timing; later bits are then ignored, and only an accepted
    // START sets it again.
    bool valid = true;
    int bit = 0;
    int64_t addrAcc = 0, dataAcc = 0, regAcc = 0;
    int64_t firstBit = 0, startPos = 0, lastRegPos = 0;
    // Index of the record that drives the state. 0 is the opening Unknown record that DecodeI2c
    // adds, so an append that was dropped leads back to Unknown.
    int last = 0;
    int addressRecord = -1;
    int64_t addrAckLevel = 0;
    bool regPending = false, regFixPending = false;
    int regWidth = 0;
};

int I2cWalk::Add(int64_t pos, int64_t value, int16_t k)
{
    if (store.MatchLastFlag(k))
        return 0;
    return m.AddBusRecordWithinLimit(pos, value, k, Colour(k));
}

// Hold time runs from the SDA fall at pos to the next SCL transition, the end of the high phase.
bool I2cWalk::CheckStartHold(int64_t pos)
{
    if (!timing || !startHold.check)
        return true;
    const int i = sclScan.Interval(pos);
    return Passes(startHold, scl.TransitionAt(i + 1) - pos);
}

// Setup time runs from the SCL transition that began the current high phase to the SDA rise at
// pos.
bool I2cWalk::CheckStopSetup(int64_t pos)
{
    if (!timing || !stopSetup.check)
        return true;
    const int i = sclScan.Interval(pos);
    return Passes(stopSetup, pos - scl.TransitionAt(i));
}

// Judges the low phase that follows the bit clocked at pos: p is the next SCL fall and q the rise
// after it. Each SDA change x between them must meet both limits. With p = 1000, q = 1500 and x =
// 1100, hold is 100 samples and setup is 400.
bool I2cWalk::CheckBitTiming(int64_t pos)
{
    if (!timing || (!dataSetup.check && !dataHold.check))
        return true;
    const int i = sclScan.Interval(pos);
    const int64_t p = scl.TransitionAt(i + 1);
    const int64_t q = scl.TransitionAt(i + 2);
    const int from = sdaScan.Interval(pos);
    const int to = sdaScan.Interval(q);
    for (int k = from; k <= to; ++k) {
        const int64_t x = sda.TransitionAt(k);
        if (x < p || x > q)
            continue;
        if (!Passes(dataSetup, q - x) || !Passes(dataHold, x - p))
            return false;
    }
    return true;
}

// Looks ahead from the first bit for a STOP that passes its setup check. Finding one before the
// end of the range selects the register address width; otherwise the field is read with the data
// width.
int I2cWalk::RegAddrWidth(int64_t first)
{
    for (int k = sdaScan.Interval(first); ; ++k) {
        if (k >= sdaCount)
            return dataBits;
        const int64_t x = sda.TransitionAt(k);
        if (x >= end)
            return dataBits;
        if (k >= 0 && sclScan.RawLevel(x) == 1 && sdaScan.EdgeType(x) == 0 && CheckStopSetup(x))
            return regAddrBits;
    }
}

// Runs at a STOP. It finds the register address record by the position of its first bit, writes
// the kept value back, and then corrects the record after it. Only one position is remembered, so
// after repeated STARTs just the latest register address is handled.
void I2cWalk::FixRegAddr()
{
    const int r = store.GetBusAryByPos(static_cast<uint32_t>(lastRegPos));
    if (r >= 0)
        store.Modify(r, static_cast<uint32_t>(lastRegPos), regAcc, kind::RegAddr, Colour(kind::RegAddr));
    regFixPending = false;
    regAcc = 0;
    if (r < 0 || r + 1 >= store.GetAryCount())
        return;
    // The acknowledge of a register address is an address acknowledge.
    const int16_t k = store.GetBusFlagByAry(r + 1);
    // OnRisingScl marks this acknowledge as a data one, because it treats Data and RegAddr alike
    // there.
    const int16_t shown = k == kind::DataAck ? kind::AddrAck : k == kind::DataNack ? kind::AddrNack : k;
    if (shown != k)
        store.Modify(r + 1, store.GetBusPosByAry(r + 1), 0, shown, Colour(shown));
}

void I2cWalk::Place(uint32_t start)
{
    // Makes the first SDA event a falling edge, the kind that can be a START. From a high interval
    // 4 the index becomes 5; from a low interval 5 it skips the rise at 6 and becomes 7. The
    // bounds tests keep it on an existing transition.
    sdaCur = sda.Channel().GetAryIndexByPos(start);
    if ((sdaCur & 1) != 0 && sdaCur + 1 < sdaCount)
        ++sdaCur;
    if (sdaCur + 1 < sdaCount)
        ++sdaCur;
    // The mirror case: the first SCL event should be a rising edge. High interval 4 and low
    // interval 5 both lead to index 6.
    sclCur = scl.Channel().GetAryIndexByPos(start);
    if ((sclCur & 1) == 0 && sclCur + 1 < sclCount)
        ++sclCur;
    if (sclCur + 1 < sclCount)
        ++sclCur;
}

void I2cWalk::Run()
{
    // A line that never changes gives no events.
    if (sdaCount == 0 || sclCount == 0)
        return;
    for (;;) {
        const int64_t h = SdaAt(sdaCur), i = SclAt(sclCur);
        const int64_t j = h < i ? h : i;
        if (j >= end)
            return;
        if (j == h && sdaCur < sdaCount)
            ++sdaCur;
        if (j == i && sclCur < sclCount)
            ++sclCur;
        // A line has an edge at j only where one of its transitions lies; SCL
        // is high at j and j-1 when it has no edge at j and is high at j.
        const int sdaEdge = j == h ? EdgeNear(sda, sdaT, sdaCount, sdaCur, j) : -1;
        const int sclEdge = j == i ? EdgeNear(scl, sclT, sclCount, sclCur, j) : -1;
        const bool sclHigh = sclEdge == -1 && LevelNear(scl, sclT, sclCount, sclCur, j) == 1;

        // A START is accepted in any state but Start itself, so a repeated START needs no STOP
        // before it. If the hold check fails, the edge is passed over and the state stays as it
        // was.
        if (state != kind::Start && sdaEdge == 1 && sclHigh) {
            if (CheckStartHold(j)) {
                last = Add(j, kind::Start, kind::Start);
                startPos = j;
                bit = 0;
                valid = true;
                state = kind::Start;
            }
            continue;
        }
        if (state == kind::Stop) {
            // SCL falling after a STOP without a new START ends the idle stretch with an Unknown
            // mark.
            if (sclEdge == 1) {
                last = Add(j, 1, kind::Unknown);
                bit = 0;
                state = kind::Unknown;
                continue;
            }
        } else if (sdaEdge == 0 && sclHigh) {
            if (CheckStopSetup(j)) {
                if (regFixPending)
                    FixRegAddr();
                // firstBit later than startPos shows that a bit was clocked since this START;
                // otherwise firstBit is left over from an earlier packet and must not be marked.
                if (state == kind::Start && bit < addressBits && firstBit > startPos) {
                    if (const int r = Add(firstBit, 0, kind::Unknown); r > 0)
                        addressRecord = r;
                }
                last = Add(j, kind::Stop, kind::Stop);
                bit = 0;
                state = kind::Stop;
                // With no SCL transition left, no further bit can be clocked, so the walk ends
                // here and a later START is not recorded either.
                if (IntervalNear(scl, sclT, sclCount, sclCur, j) >= sclCount - 1)
                    return;
                continue;
            }
            // Whether this mark is appended or dropped as a duplicate, `last` then names an
            // Unknown record, so following bits are ignored until a START.
            last = Add(j, 1, kind::Unknown);
            state = kind::Unknown;
        }
        if (sclEdge == 0)
            OnRisingScl(j);
    }
}

// Takes one bit. The usual path is Start, Address, Read or Write, address acknowledge, then
// register address or data fields, each followed by its acknowledge. Multi-bit fields stay in the
// same state until their last bit appends a record.
void I2cWalk::OnRisingScl(int64_t j)
{
    // The SDA index has already moved past a change at this same sample, so the new level is the
    // one read.
    const int64_t level = LevelNear(sda, sdaT, sdaCount, sdaCur, j);
    state = store.GetBusFlagByAry(last);
    if (!valid)
        return;
    auto fail = [&](int64_t pos) {
        valid = false;
        Add(pos, 0, kind::Unknown);
        state = kind::Unknown;
    };
    if (state == kind::Start) {
        if (bit == 0) {
            addrAcc = 0;
            firstBit = j;
        }
        if (!CheckBitTiming(j))
            return fail(firstBit);
        if (bit < addressBits) {
            // The first bit gets the highest weight: with 7 address bits the shifts run from 6
            // down to 0, so 1010000 gives 64 + 16 = 80.
            addrAcc += level << (addressBits - bit - 1);
            ++bit;
        }
        if (bit == addressBits) {
            // Makes room for the read/write bit in the lowest place: 80 becomes 160, and a high
            // bit later makes it 161.
            if (rwInAddress)
                addrAcc <<= 1;
            last = Add(firstBit, addrAcc, kind::Address);
            // Only a record really appended is the Address record.
            if (last > 0)
                addressRecord = last;
            bit = 0;
            addrAcc = 0;
            valid = true;
        }
        return;
    }
    if (rwEnabled && state == kind::Address) {
        // firstBit still points at the address here. The raw line level is merged, whatever level
        // means read, and this happens before the bit's own timing is checked.
        if (rwInAddress && addressRecord > 0) {
            const int64_t v = store.GetBusPerData(static_cast<uint32_t>(firstBit));
            store.SetBusAryData(addressRecord, v | level);
        }
        if (!CheckBitTiming(j))
            return fail(j);
        if (level == readLevel) {
            last = Add(j, 1, kind::Read);
            if (regEnabled)
                regPending = false;
        } else {
            last = Add(j, 0, kind::Write);
            // After a write the next field is the register address; after a read it is data.
            // Without a read/write bit this flag is never set, so no register address is decoded.
            if (regEnabled)
                regPending = true;
        }
        bit = 0;
        dataAcc = 0;
        valid = true;
        return;
    }
    if ((rwEnabled && (state == kind::Read || state == kind::Write)) || (!rwEnabled && state == kind::Address)) {
        if (!CheckBitTiming(j))
            return fail(j);
        last = Add(j, 0, level == ackLevel ? kind::AddrAck : kind::AddrNack);
        // Kept for the whole transfer, because it decides below whether the following bytes are
        // decoded.
        addrAckLevel = level;
        bit = 0;
        dataAcc = 0;
        valid = true;
        return;
    }
    if (state == kind::AddrAck || state == kind::AddrNack || state == kind::DataAck || state == kind::DataNack) {
        if (bit == 0)
            firstBit = j;
        if (!CheckBitTiming(j))
            return fail(firstBit);
        // Only the address acknowledge stops decoding; a refused data byte does not. `bit` stays 0
        // here, so no partial field builds up.
        if (addrAckLevel != ackLevel && !continueAfterNack)
            return;
        if (regEnabled && regPending) {
            lastRegPos = firstBit;
            if (bit == 0) {
                regAcc = 0;
                // The width is settled once, on the first bit, and holds for the whole field.
                regWidth = RegAddrWidth(firstBit);
            }
            if (bit < regWidth) {
                regAcc += level << (regWidth - bit - 1);
                ++bit;
            }
            if (bit == regWidth) {
                last = Add(firstBit, regAcc, kind::RegAddr);
                bit = 0;
                valid = true;
                regPending = false;
                // regAcc is left uncleared because FixRegAddr writes it again at the STOP.
                regFixPending = true;
            }
            return;
        }
        if (bit < dataBits) {
            dataAcc += level << (dataBits - bit - 1);
            ++bit;
        }
        if (bit == dataBits) {
            last = Add(firstBit, dataAcc, kind::Data);
            dataAcc = 0;
            bit = 0;
            valid = true;
        }
        return;
    }
    if (state == kind::Data || state == kind::RegAddr) {
        if (!CheckBitTiming(j))
            return fail(j);
        last = Add(j, 0, level == ackLevel ? kind::DataAck : kind::DataNack);
        bit = 0;
        dataAcc = 0;
        valid = true;
    }
}

} // namespace

bool DecodeI2c(I2cModule& m, CBPOParamters& record)
{
    const uint32_t start = record.GetDecodeStart();
    const uint32_t end = record.GetDecodeEnd();
    m.SetDecodeEnd(end);
    CBusDataArray& store = m.MainStore();
    store.Clear();
    // Must come first: it is record 0, which `last` refers to at the start, and it is also what
    // remains in the store when the decode returns early.
    store.Add(0, 0, kind::Unknown, m.GetFieldKindColour(kind::Unknown));

    const int n = record.GetChannelCount();
    if (n < 2)
        return false;
    int sda = FindChannelIndex(record, m.Setting(SdaChannel));
    int scl = FindChannelIndex(record, m.Setting(SclChannel));
    // If either configured channel is absent, both are replaced by the record's first two, and the
    // settings are overwritten to match the decode.
    if (sda < 0 || scl < 0) {
        sda = 0;
        scl = 1;
        if (!record.GetChannel(0) || !record.GetChannel(1))
            return false;
        m.SetSetting(SdaChannel, record.GetChannel(0)->m_nChannel);
        m.SetSetting(SclChannel, record.GetChannel(1)->m_nChannel);
    }
    if (start > end)
        return false;
    I2cWalk walk(m, *record.GetChannel(sda), *record.GetChannel(scl), end, record.m_dSampleFreq);
    walk.Place(start);
    // An empty range is a success that leaves just the opening Unknown record, while a reversed
    // one is refused above.
    if (start == end)
        return true;
    walk.Run();
    return true;
}

} // namespace i2cmod
