// The 1-Wire decoder: every low pulse of the line measured against the reset,
// presence and time-slot windows of standard or overdrive speed (or the
// speed each reset shows, with Auto); slots read a fixed time after their
// falling edge and gathered into data items of 1 to 32 bits. Differences of
// positions are unsigned 32-bit numbers.
#include <algorithm>
#include <cmath>
#include <string>

#include "busmodule/channel_cursor.h"
#include "busmodule/time_text.h"
#include "onewire_module.h"

namespace onewire {

namespace {

// A rate that is zero, negative or NaN gives 0, and so does a conversion result below 1; a
// negative count cast to unsigned would otherwise become a huge threshold.
uint32_t Threshold(const std::string& text, double freq)
{
    if (!(freq > 0))
        return 0;
    const int32_t n = timetext::TimeTextToSamples(text, freq);
    return n > 0 ? static_cast<uint32_t>(n) : 0u;
}

uint32_t Us(int us, double freq)
{
    return Threshold(std::to_string(us) + "us", freq);
}

} // namespace

// Converts the microsecond windows to sample counts once, so the walk compares plain integers. At
// 1 MHz with a sample point of 30, standard speed gives resetMin 480, slotMax 120 and sampleOffset
// 30; high speed gives resetMin 48 and slotMax 16.
OneWireThresholds SpeedThresholds(bool high, double freq, int samplePointUs)
{
    OneWireThresholds t;
    t.resetMin = Us(high ? 48 : 480, freq);
    t.presenceHighMin = Us(high ? 2 : 15, freq);
    t.presenceHighMax = Us(high ? 6 : 60, freq);
    t.presenceLowMin = Us(high ? 8 : 60, freq);
    t.presenceLowMax = Us(high ? 24 : 240, freq);
    t.sampleOffset = Us(samplePointUs, freq);
    t.minLow = Us(1, freq);
    t.slotMax = Us(high ? 16 : 120, freq);
    return t;
}

namespace {

class OneWireWalk {
public:
    // Settings, thresholds and colours are read here once, and the walk works from these copies.
    // Under Auto, t is not chosen here: Run sets it at the first low pulse long enough for a
    // high-speed reset.
    OneWireWalk(OneWireModule& m, CBPOParamters& r, const CBPOSubItem& line, int64_t end)
        : m(m), store(m.MainStore()), line(line), positions(line.m_pTransitions), count(line.GetAryCount()),
          lineEnd(line.GetPosByAryIndex(line.GetAryCount())), E(end),
          capture(r.m_nRecordLength > 0 ? r.m_nRecordLength : 0)
    {
        const double freq = r.m_dSampleFreq;
        standard = SpeedThresholds(false, freq, static_cast<int>(m.Checked(StandardSamplePoint)));
        high = SpeedThresholds(true, freq, static_cast<int>(m.Checked(HighSamplePoint)));
        speed = m.Setting(Speed);
        automatic = speed != 0 && speed != 1;
        if (speed == 0)
            t = standard;
        else if (speed == 1)
            t = high;
        ignoreHigh = m.Setting(IgnorePresenceHigh) != 0;
        lsbFirst = m.Setting(BitOrder) != 0;
        dataLength = static_cast<int>(m.Checked(DataLength));
        for (int k : {kind::Unknown, kind::Reset, kind::Presence, kind::Error, kind::Data})
            colours[Slot(k)] = m.GetFieldKindColour(k);
    }

    // The run from S; the measuring base of a reset's rising edge is `base`.
    bool Run(int64_t S, int64_t base);

private:
    // Indexes outside the list are allowed: below 0 gives 0, from count on gives the line's end.
    // Callers can therefore read a few transitions ahead, and two reads past the end differ by 0,
    // which DataItems takes as a sign to stop.
    uint32_t P(int64_t i) const
    {
        if (i < 0)
            return 0;
        return i >= count ? lineEnd : positions[i];
    }
    static int Slot(int k)
    {
        switch (k) {
        case kind::Unknown: return 0;
        case kind::Reset: return 1;
        case kind::Presence: return 2;
        case kind::Error: return 3;
        case kind::Data: return 4;
        default: return 5;  // the end marker: no row, colour 0
        }
    }
    void Add(int64_t pos, int16_t k, int64_t data)
    {
        // Never past the capture (only hostile transition lists reach that far).
        if (pos >= 0 && pos <= capture)
            store.Add(static_cast<uint32_t>(pos), data, k, colours[Slot(k)]);
    }
    // An idle stretch that follows another one adds no second item, so several ignored pulses in a
    // row share one Unknown item.
    void Idle(uint32_t pos)
    {
        if (!store.MatchLastFlag(kind::Unknown))
            Add(pos, kind::Unknown, 1);
    }
    // Callers pass 64-bit sums such as a slot start plus the sample offset. Clamping keeps a sum
    // beyond 32 bits at the top instead of wrapping it round to the start of the capture.
    int Level(int64_t x) const { return line.GetPerSignal(static_cast<uint32_t>(std::clamp<int64_t>(x, 0, 0xFFFFFFFF))); }
    int64_t Interval(int64_t x) const
    {
        return line.GetAryIndexByPos(static_cast<uint32_t>(std::clamp<int64_t>(x, 0, 0xFFFFFFFF)));
    }
    bool LookAhead(int64_t b) const;
    bool FindLongLowPulse(uint32_t minimum, uint32_t& pos, int64_t& index) const;
    // What the scan does next: advance to the next transition, end the transaction, or stop the run.
    enum class Step { Advance, EndTransaction, Stop };
    // Both steps share index with Run. Presence expects it on the reset's rising edge, DataItems
    // on the falling edge of the first slot.
    Step Presence(uint32_t R);
    Step DataItems(uint32_t first);

    OneWireModule& m;
    CBusDataArray& store;
    const CBPOSubItem& line;
    const uint32_t* positions;
    int64_t count;
    uint32_t lineEnd;
    int64_t E, capture;
    // t holds the windows in force; under Auto each recognised reset replaces it with one of the
    // other two.
    OneWireThresholds standard, high, t;
    int64_t speed;
    bool automatic = false, standardDetected = false, ignoreHigh = false, lsbFirst = false;
    int dataLength = 8;
    uint32_t colours[6] = {};

    int64_t index = 0;
    int64_t current = 0;
    uint32_t presenceEnd = 0;
    bool result = true;
};

// b must be a falling edge. The pulse, the gap and the next pulse are tested against the
// high-speed windows whatever t holds: low for at least 48us, high between 2 and 6us (unless
// ignored), then low between 8 and 24us, with the window bounds themselves excluded.
bool OneWireWalk::LookAhead(int64_t b) const
{
    const uint32_t low = P(b + 1) - P(b);
    const uint32_t wait = P(b + 2) - P(b + 1);
    const uint32_t presence = P(b + 3) - P(b + 2);
    return low >= high.resetMin && high.presenceLowMin < presence && presence < high.presenceLowMax &&
           (ignoreHigh || (high.presenceHighMin < wait && wait < high.presenceHighMax));
}

// Looks for a low interval around pos that is longer than minimum, equality not being enough. pos
// and idx change only on success, so a caller can try another position after a false.
bool OneWireWalk::FindLongLowPulse(uint32_t minimum, uint32_t& pos, int64_t& idx) const
{
    if (Level(pos) != 0)
        return false;
    const int64_t j = Interval(pos);
    if (j < 0 || P(j + 1) - P(j) <= minimum)
        return false;
    pos = P(j);
    // One before the pulse's falling edge, because Run increments index after Step::Advance and
    // must land on that edge.
    idx = j - 1;
    return true;
}

// Measures the gap after the reset's rising edge R and the pulse behind it. The item is placed at
// R, so it covers the gap as well as the pulse. On return index is on the pulse's rising edge,
// unless the pulse is long enough to be a reset.
OneWireWalk::Step OneWireWalk::Presence(uint32_t R)
{
    const uint32_t PF = P(index + 1), PR = P(index + 2);
    index += 2;
    current = R;
    presenceEnd = PR;
    const uint32_t tPDH = PF - R, tPDL = PR - PF;
    const bool low = t.presenceLowMin < tPDL && tPDL < t.presenceLowMax;
    const bool wait = ignoreHigh || (t.presenceHighMin < tPDH && tPDH < t.presenceHighMax);
    if (low && wait) {
        Add(R, kind::Presence, kind::Presence);
        return Step::EndTransaction;  // the scan goes on with the data items
    }
    Add(R, kind::Error, kind::Error);
    if (R >= E) {
        result = false;
        return Step::Stop;
    }
    if (tPDL > t.resetMin) {
        // The presence pulse is itself a reset: the next step is its falling edge.
        index -= 2;
        return Step::Advance;
    }
    // The last item is now an Error, so Run reads no data slots and resumes at the rising edge of
    // the failed pulse.
    return Step::EndTransaction;
}

// Reads items back to back from the falling edge first, dataLength slots each. Inside the slot
// loop index moves from one falling edge to the next, and Q is the position of the current one.
OneWireWalk::Step OneWireWalk::DataItems(uint32_t first)
{
    uint32_t start = first;
    for (;;) {
        int64_t Q = start;
        uint32_t value = 0;
        int k = 0;
        bool abandoned = false, endGap = false, read = false;
        uint32_t abandonedAt = 0, lastSlot = 0;
        int64_t lastQ = Q;
        while (k < dataLength && Q < E && !abandoned && index < count) {
            const uint32_t W = P(index + 1);
            uint32_t Y = P(index + 2);
            index += 2;
            const uint32_t low = W - static_cast<uint32_t>(Q);
            int bit = 0;
            // A low time outside minLow to slotMax is no slot; it may be a reset that interrupts
            // the item, so its start is kept for the search below.
            if (low > t.slotMax || low < t.minLow) {
                abandoned = true;
                abandonedAt = static_cast<uint32_t>(Q);
            } else if (Q + t.sampleOffset <= Y) {
                // The line has risen by the sample instant exactly when the low time is no longer
                // than the offset. With a 30us sample point, 6us low reads as 1 and 60us low as 0.
                bit = low <= t.sampleOffset ? 1 : 0;
                if (k == dataLength - 1 && Y - W > t.slotMax) {
                    endGap = true;
                    lastSlot = static_cast<uint32_t>(Q);
                }
            } else {
                // The next falling edge comes before the sample instant: the level there decides.
                const int64_t at = Q + t.sampleOffset;
                bit = Level(at);
                const int64_t j = Interval(at);
                // Moves to the first falling edge after the sample instant, skipping edges before
                // it: from a high interval that is the next transition, from a low one the
                // transition after next.
                index = j + (bit ? 1 : 2);
                Y = P(index);
                if (dataLength != 1 && k == dataLength - 1 && Y - P(index - 1) > t.slotMax) {
                    endGap = true;
                    lastSlot = static_cast<uint32_t>(Q);
                }
            }
            if (!abandoned) {
                if (bit) {
                    // With 8 bits the first slot weighs 1 when the least significant bit comes
                    // first, otherwise 128. The highest weight, 2^31 at 32 bits, still fits the
                    // unsigned value.
                    const double weight = std::pow(2.0, lsbFirst ? k : dataLength - 1 - k);
                    value += static_cast<uint32_t>(static_cast<int64_t>(weight));
                }
                read = true;
                lastQ = Q;
            }
            ++k;
            Q = Y;
        }
        // The last slot's sample instant lies beyond the range, so its bit can't be relied on;
        // even a complete item becomes an Error and the run ends with false.
        if (read && lastQ + t.sampleOffset > E) {
            Add(start, kind::Error, kind::Error);
            result = false;
            return Step::Stop;
        }
        // k also counts an abandoned slot, so a bad last slot leaves k equal to dataLength; the
        // flag has to be tested as well.
        if (abandoned || k < dataLength) {
            Add(start, kind::Error, kind::Error);
            uint32_t at = start;
            int64_t idx = index;
            if (FindLongLowPulse(t.resetMin, at, idx)) {
                index = idx;
                return Step::Advance;
            }
            // The reset may have begun at the bad slot and not at the item's start. Going back to
            // its falling edge lets Run record it as a Reset after the Error.
            at = abandonedAt;
            if (abandoned && FindLongLowPulse(t.resetMin, at, idx)) {
                index = idx;
                return Step::Advance;
            }
        } else {
            Add(start, kind::Data, value);
            // Closes the item slotMax after the last slot's falling edge, 120us at standard speed,
            // so that it doesn't stretch over the idle time that follows.
            if (endGap)
                Add(static_cast<int64_t>(lastSlot) + t.slotMax, kind::EndMarker, 2);
        }
        // A high-speed reset of 48us or more also fits a standard slot of up to 120us and would be
        // read as a 0 bit, so it has to be recognised before the next item starts.
        if (automatic && standardDetected && LookAhead(index))
            return Step::EndTransaction;
        const uint32_t X = P(index), W2 = P(index + 1), Y2 = P(index + 2);
        current = X;
        // Hands back to Run when the next pulse is too long for a slot, the transitions have run
        // out, the range ends or the item was abandoned. index stays on that falling edge.
        if (Y2 >= E || W2 - X >= t.slotMax || W2 == X || Y2 == W2 || abandoned)
            return Step::EndTransaction;
        start = X;
    }
}

// Walks the transitions from the interval holding S. A falling edge is judged once its rising edge
// is known; a reset leads to Presence and, if that succeeds, to DataItems.
bool OneWireWalk::Run(int64_t S, int64_t base)
{
    index = Interval(S);
    bool idlePending = true;
    while (index >= 0 && index < count) {
        current = P(index);
        const uint32_t cur = static_cast<uint32_t>(current);
        const bool falling = line.GetEdgeType(cur) == 1;
        if (!falling && idlePending) {
            idlePending = false;
            Idle(cur);
        }
        bool presenceSeen = false;
        if (falling) {
            idlePending = true;
            ++index;
            const uint32_t R = P(index);
            // A pulse that rises sooner than resetMin after base is skipped without an item, since
            // base may cut into it and its full length isn't certain.
            if (R - static_cast<uint32_t>(base) >= t.resetMin) {
                const uint32_t w = R - cur;
                if (!automatic) {
                    if (w >= t.resetMin)
                        Add(cur, kind::Reset, kind::Reset);
                    else
                        Idle(cur);
                } else if (w < high.resetMin) {
                    Idle(cur);
                } else {
                    // The longer limit decides: 500us low selects standard, 100us low selects high
                    // speed. The choice stays in force until the next recognised reset.
                    standardDetected = w >= standard.resetMin;
                    t = standardDetected ? standard : high;
                    Add(cur, kind::Reset, kind::Reset);
                }
                Step step = Step::EndTransaction;
                if (store.MatchLastFlag(kind::Reset)) {
                    presenceSeen = true;
                    step = Presence(R);
                    if (step == Step::Stop)
                        return false;
                }
                if (step == Step::EndTransaction) {
                    // Auto: a high-speed reset right after a standard one is looked at next.
                    if (automatic && standardDetected && LookAhead(index + 1)) {
                        step = Step::Advance;
                    } else if (store.MatchLastFlag(kind::Presence)) {
                        ++index;
                        const uint32_t F1 = P(index);
                        if (F1 - presenceEnd > t.minLow) {
                            step = DataItems(F1);
                            if (step == Step::Stop)
                                return false;
                        }
                    }
                }
                // Presence and DataItems leave index on the transition to examine next, so this
                // cancels the increment below.
                if (step == Step::EndTransaction && presenceSeen)
                    --index;
            }
        }
        ++index;
        if (!(current < E && index < count))
            break;
    }
    return result;
}

} // namespace

// The store is cleared before the checks, so a record without channels or an empty range returns
// true with no items.
bool DecodeOneWire(OneWireModule& m, CBPOParamters& record)
{
    int64_t E = record.m_nRecordLength > 0 ? record.m_nRecordLength : 0;
    int64_t S = record.GetUnknowSize();
    if (record.m_bDecodeRange) {
        S = std::max<int64_t>(S, record.m_nRangeStart);
        E = record.m_nRangeEnd;
    }
    m.MainStore().Clear();
    const int n = record.GetChannelCount();
    if (n < 1 || !record.GetChannel(0))
        return true;
    // The channel actually found is written back when it differs from the setting, so the setting
    // names the line that was decoded.
    const CBPOSubItem* chosen = FindBusChannel(record, m.Setting(Channel));
    if (chosen->m_nChannel != m.Setting(Channel))
        m.SetSetting(Channel, chosen->m_nChannel);
    if (S >= E)
        return true;
    // A reset's rising edge is measured from the Ds bar only while the range is in use.
    const int64_t base = record.m_bDecodeRange ? record.m_nRangeStart : S;
    OneWireWalk walk(m, record, *chosen, E);
    return walk.Run(S, base);
}

} // namespace onewire
