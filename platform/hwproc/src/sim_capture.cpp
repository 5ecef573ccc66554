// How a simulated unit fills its memory: trigger search, the four stored forms
// (plain, signal filter with gap markers, compression type 1 runs, compression
// type 2 halves) and the addresses it reports.
#include "sim_capture.h"

#include <algorithm>

namespace hwproc {
namespace {

// Replays a planned signal into the memory image a unit would hold, in one of four stored forms.
// The constructor chooses the form, places the trigger in the record, searches for it and runs
// forward once to learn when the memory is full. Sample numbers count from the arming, and no
// samples are cached: the const methods read the signal plan again, so the same numbers give the
// same entries. The memory is rebuilt as entries before the trigger, gathered backward, and
// entries from it onward, gathered forward. Both lists then go through one routine that writes the
// bytes.
constexpr uint32_t kRamSamples[kMaxRamCode + 1] = {2048,   16384,  32768,   65536,   131072,
                                                    262144, 524288, 1048576, 2097152, 4194304};
constexpr uint32_t kRateMultiplier[3] = {1, 1000, 1000000};
// Longest stretch the filter scan follows before the unit gives up filling its memory.
constexpr int64_t kFilterScanSamples = int64_t(1) << 23;
// A type 1 entry covers at most this many samples (its repeat count is one byte).
constexpr uint32_t kMaxRun = 256;
// The top byte of a type 1 word carries a repeat count, so channels 24 to 31 are not stored, and a
// change on them alone does not end a run.
constexpr uint32_t kRunChannelMask = 0x00FFFFFF;
// Fewer removed samples than this are stored as they are: the gap takes three entries.
constexpr int64_t kMinGap = 3;

} // namespace

uint32_t RamSamplesOfCode(uint32_t code) { return code <= kMaxRamCode ? kRamSamples[code] : 0; }

bool ReadUnitConfig(const Analyzer_HardWare_Data_Struct &r, const uint16_t *trigger, const uint16_t *level,
                    const uint16_t *filter, UnitConfig *out, const char **badField)
{
    // Everything is gathered in a local copy, so *out keeps its old contents when a later field is
    // refused.
    UnitConfig c;
    if (r.SampleRateUnit > 2 || r.SampleRateValue == 0) {
        *badField = "sampling rate";
        return false;
    }
    // Widened before multiplying: a value of 5000 with unit 2 is 5,000,000,000, which would wrap
    // in 32 bits and could slip under the limit check below.
    const uint64_t rate = uint64_t(r.SampleRateValue) * kRateMultiplier[r.SampleRateUnit];
    if (rate > kMaxRateHz) {
        *badField = "sampling rate";
        return false;
    }
    c.rateHz = uint32_t(rate);
    if (r.RamSizeCode > kMaxRamCode) {
        *badField = "RAM size code";
        return false;
    }
    c.ramCode = r.RamSizeCode;
    c.internalClock = r.InternalClock != 0;
    c.externalRising = r.ExternalClockRising != 0;
    for (int i = 0; i < HWPROC_CHANNELS; ++i) {
        if (trigger[i] > HWPROC_TRIG_LOW) {
            *badField = "channel trigger state";
            return false;
        }
        if (filter[i] > HWPROC_FILTER_LOW) {
            *badField = "channel filter state";
            return false;
        }
        c.trigger[i] = trigger[i];
        c.filterState[i] = filter[i];
    }
    for (int p = 0; p < HWPROC_PORTS; ++p) {
        c.level[p] = level[p];
        c.insertFlag[p] = uint8_t(r.FilterInsertValue[p]);
    }
    // Count and position are taken without a range check here. Capture treats a count of 0 as 1
    // and limits the position itself.
    c.triggerCount = r.TriggerCount;
    c.triggerPage = r.TriggerPage;
    c.positionFromBar = r.TriggerPositionMode != 0;
    c.position = r.TriggerPosition;
    c.filter = r.SignalFilter != 0;
    c.filterDelay = r.FilterDelay != 0;
    c.filterInsert = r.FilterInsert != 0;
    c.delayEdge = r.FilterDelayEdge;
    c.delayTime = r.FilterDelayTime;
    c.compression = r.Compression != 0;
    c.compressionType = r.CompressionType;
    // The type matters only while compression is on; with it off, any value passes.
    if (c.compression && c.compressionType != 1 && c.compressionType != 2) {
        *badField = "compression type";
        return false;
    }
    *out = c;
    return true;
}

Capture::Capture(const SimSignalPlan &plan, const UnitConfig &cfg, int deviceIndex, uint64_t armNs,
                 const SimPulseWidthModule &module)
    : plan_(plan), cfg_(cfg), device_(deviceIndex), armNs_(armNs), module_(module)
{
    // Compression wins over the filter: with both switched on, the filter settings have no effect
    // on what is stored.
    if (cfg_.compression)
        form_ = cfg_.compressionType == 2 ? Form::Halves : Form::Runs;
    else if (cfg_.filter)
        form_ = Form::Filtered;
    ramSamples_ = RamSamplesOfCode(cfg_.ramCode);
    for (int c = 0; c < HWPROC_CHANNELS; ++c) {
        // Each channel sets its bit in the mask of its own trigger state, so Matches can test all
        // channels at once. The clamp covers a config that did not come through ReadUnitConfig.
        triggerMask_[std::min<uint16_t>(cfg_.trigger[c], HWPROC_TRIG_LOW)] |= 1u << c;
        if (cfg_.filterState[c] == HWPROC_FILTER_HIGH)
            filterHigh_ |= 1u << c;
        else if (cfg_.filterState[c] == HWPROC_FILTER_LOW)
            filterLow_ |= 1u << c;
    }
    // Every form fills the memory; the double mode packs two 16-channel
    // samples into each word, so its record is twice as deep.
    entries_ = ramSamples_;

    const int64_t last = int64_t(entries_) - 1;
    // From the bar, the position is the entry number, held within the record. Otherwise it counts
    // back from the last entry and may pass the start: with 2048 entries and position 3000 the
    // index is 2047 - 3000 = -953, so the record begins 953 entries after the trigger. This must
    // be set before FindTrigger, which uses it to size the part before the trigger.
    triggerIndex_ = cfg_.positionFromBar ? std::clamp<int64_t>(cfg_.position, 0, last)
                                         : last - std::max<int64_t>(cfg_.position, 0);
    FindTrigger();
    // Without a trigger captureNs_ stays at UINT64_MAX, which keeps At on its still-running path.
    if (triggerSample_ < 0)
        return;
    std::vector<Entry> after;
    const int64_t skip = std::max<int64_t>(-triggerIndex_, 0);
    const size_t want = size_t(int64_t(entries_) - std::max<int64_t>(triggerIndex_, 0));
    // Only the end sample is wanted here; Finished repeats the same call to get the entries. With
    // 2048 entries and the trigger at 1023, 1025 are wanted, the trigger's own entry included.
    endSample_ = Forward(triggerSample_, skip, want, after);
    if (endSample_ >= 0)
        captureNs_ = SimSignalPlan::SampleTimeNs(0, endSample_, cfg_.rateHz);
}

uint32_t Capture::Levels(int64_t n) const
{
    // The plan works in absolute signal time, hence armNs_ as the base; the capture and trigger
    // times use base 0 because they are measured from the arming.
    const uint64_t t = SimSignalPlan::SampleTimeNs(armNs_, n, cfg_.rateHz);
    return SimApplyPulseWidthModule(module_, plan_.LevelsAt(t, device_), t);
}

bool Capture::Kept(uint32_t v) const
{
    // Every channel set to high must be high and every one set to low must be low. With no filter
    // channels both masks are 0 and each sample is kept.
    return (v & filterHigh_) == filterHigh_ && (~v & filterLow_) == filterLow_;
}

bool Capture::Matches(uint32_t p, uint32_t v) const
{
    const uint32_t *mask = triggerMask_;
    const uint32_t rising = ~p & v, falling = p & ~v, change = p ^ v;
    // All conditions must hold on the same sample, and an empty mask is met at once. With p = 01
    // and v = 11 in binary, rising is 10, so "channel 1 rises while channel 0 is high" matches.
    // Level states look only at v.
    return (rising & mask[HWPROC_TRIG_RISING]) == mask[HWPROC_TRIG_RISING] &&
           (falling & mask[HWPROC_TRIG_FALLING]) == mask[HWPROC_TRIG_FALLING] &&
           (change & mask[HWPROC_TRIG_EITHER]) == mask[HWPROC_TRIG_EITHER] &&
           (v & mask[HWPROC_TRIG_HIGH]) == mask[HWPROC_TRIG_HIGH] &&
           (~v & mask[HWPROC_TRIG_LOW]) == mask[HWPROC_TRIG_LOW];
}

int64_t Capture::PreTriggerFilled() const
{
    const int64_t pre = std::max<int64_t>(triggerIndex_, 0);
    if (pre == 0)
        return 0;
    // The sample the memory takes as its entry number `pre` (the form decides how many samples
    // the entries before it cover); -1 when the memory never gets that far.
    std::vector<Entry> first;
    // Skips `pre` entries and takes one, so its sample number tells how far the signal had to run.
    // In the plain form that is `pre` itself; with runs or a filter it can be much later.
    if (Forward(0, pre, 1, first) < 0 || first.empty())
        return -1;
    return first.front().sample;
}

void Capture::FindTrigger()
{
    // As a logic analyzer does, the unit fills the part of its memory before the trigger first
    // and only then accepts a trigger.
    const int64_t filled = PreTriggerFilled();
    if (filled < 0)
        return;
    const bool anyCondition =
        std::any_of(cfg_.trigger.begin(), cfg_.trigger.end(), [](uint16_t s) { return s != HWPROC_TRIG_NONE; });
    if (!anyCondition) {
        // Without a condition the unit triggers as soon as that part is full.
        triggerSample_ = filled;
        return;
    }
    const int wanted = std::max<int>(cfg_.triggerCount, 1);
    int seen = 0;
    // Matches needs a previous sample, and sample 0 has none, so the search starts at 1 at the
    // earliest.
    const int64_t from = std::max<int64_t>(filled, 1);
    uint32_t prev = Levels(from - 1);
    for (int64_t n = from; n < from + kSimTriggerSearchSamples; ++n) {
        const uint32_t cur = Levels(n);
        // Each matching sample counts, not each new event: a condition made only of levels with a
        // count of 3 is met on the third matching sample, even if the three follow one another
        // directly.
        if (Matches(prev, cur) && ++seen >= wanted) {
            triggerSample_ = n;
            return;
        }
        prev = cur;
    }
}

uint64_t Capture::TriggerNs() const
{
    return triggerSample_ < 0 ? UINT64_MAX : SimSignalPlan::SampleTimeNs(0, triggerSample_, cfg_.rateHz);
}

// The loops collect from the newest sample back, and the final reverse puts `out` in time order,
// which Store and the search in At rely on. Fewer than `max` entries come back when the arming is
// reached first.
void Capture::Backward(int64_t end, size_t max, std::vector<Entry> &out) const
{
    out.clear();
    switch (form_) {
    case Form::Plain:
        for (int64_t n = end - 1; n >= 0 && out.size() < max; --n)
            out.push_back({Levels(n), n});
        break;
    case Form::Halves:
        // Only whole pairs before `end` count. With end = 7 the newest word is 2 (samples 4 and
        // 5); sample 6 belongs to word 3, where Forward begins for a trigger at 7, so the two
        // halves meet without overlap.
        for (int64_t w = end / 2 - 1; w >= 0 && out.size() < max; --w)
            out.push_back({(Levels(2 * w) & 0xFFFF) | (Levels(2 * w + 1) & 0xFFFF) << 16, 2 * w});
        break;
    case Form::Runs:
        for (int64_t n = end - 1; n >= 0 && out.size() < max;) {
            const uint32_t v = Levels(n) & kRunChannelMask;
            // Runs are cut from the newest side: 600 equal samples before `end` become 88, 256 and
            // 256 in time order.
            int64_t start = n;
            while (start > 0 && n - start + 1 < kMaxRun && (Levels(start - 1) & kRunChannelMask) == v)
                --start;
            out.push_back({v, start, uint32_t(n - start + 1)});
            n = start - 1;
        }
        break;
    case Form::Filtered: {
        const uint32_t marker = uint32_t(cfg_.insertFlag[0]) | uint32_t(cfg_.insertFlag[1]) << 8 |
                                uint32_t(cfg_.insertFlag[2]) << 16 | uint32_t(cfg_.insertFlag[3]) << 24;
        for (int64_t n = end - 1; n >= 0 && out.size() < max;) {
            const uint32_t v = Levels(n);
            if (Kept(v)) {
                out.push_back({v, n});
                --n;
                continue;
            }
            int64_t start = n;
            while (start > 0 && n - start < kFilterScanSamples && !Kept(Levels(start - 1)))
                --start;
            const int64_t gap = n - start + 1;
            if (start == 0 || n - start >= kFilterScanSamples)
                break;  // the stretch reaches the arming: nothing valid before it
            if (!cfg_.filterInsert) {
                n = start - 1;
            } else if (gap >= kMinGap) {
                // A gap record is never split. Stopping here can leave up to two entries unfilled,
                // which Finished counts as unknown.
                if (max - out.size() < 3)
                    break;
                // Pushed count first, so that after the reverse the order is marker, marker,
                // count, as Forward writes it. A gap of 5 samples stores 4.
                out.push_back({uint32_t(gap - 1), start});
                out.push_back({marker, start});
                out.push_back({marker, start});
                n = start - 1;
            } else {
                for (; n >= start && out.size() < max; --n)
                    out.push_back({Levels(n), n});
            }
        }
        break;
    }
    }
    std::reverse(out.begin(), out.end());
}

int64_t Capture::Forward(int64_t begin, int64_t skip, size_t max, std::vector<Entry> &out) const
{
    out.clear();
    // Used by the forms whose entries cover a varying number of samples; these must walk through
    // the skipped entries, while the plain and halves forms can compute their first sample
    // directly.
    auto emitEntry = [&](const Entry &e) {
        if (skip > 0)
            --skip;
        else
            out.push_back(e);
    };
    switch (form_) {
    case Form::Plain: {
        const int64_t first = begin + skip;
        for (size_t i = 0; i < max; ++i)
            out.push_back({Levels(first + int64_t(i)), first + int64_t(i)});
        return first + int64_t(max);
    }
    case Form::Halves: {
        // Rounds down to the pair that holds `begin`; Store flags a trigger in the upper half.
        const int64_t first = begin / 2 + skip;
        for (size_t i = 0; i < max; ++i) {
            const int64_t w = first + int64_t(i);
            out.push_back({(Levels(2 * w) & 0xFFFF) | (Levels(2 * w + 1) & 0xFFFF) << 16, 2 * w});
        }
        return 2 * (first + int64_t(max));
    }
    case Form::Runs: {
        int64_t n = begin;
        while (out.size() < max) {
            const uint32_t v = Levels(n) & kRunChannelMask;
            uint32_t run = 1;
            // Runs are counted from `begin`, so the trigger sample starts a fresh entry even when
            // the level before it was the same.
            while (run < kMaxRun && (Levels(n + run) & kRunChannelMask) == v)
                ++run;
            emitEntry({v, n, run});
            n += run;
        }
        return n;
    }
    case Form::Filtered: {
        const uint32_t marker = uint32_t(cfg_.insertFlag[0]) | uint32_t(cfg_.insertFlag[1]) << 8 |
                                uint32_t(cfg_.insertFlag[2]) << 16 | uint32_t(cfg_.insertFlag[3]) << 24;
        int64_t n = begin;
        emitEntry({Levels(n), n});  // the trigger sample is stored whatever the filter says
        ++n;
        while (out.size() < max) {
            const uint32_t v = Levels(n);
            if (Kept(v)) {
                emitEntry({v, n});
                ++n;
                continue;
            }
            int64_t g = n;
            while (!Kept(Levels(g)))
                if (++g - n >= kFilterScanSamples)
                    return -1;  // the filter never lets a sample through again
            const int64_t gap = g - n;
            if (!cfg_.filterInsert) {
                // A gap record is written only if three entries are free, or while still skipping.
                // Otherwise the removed samples themselves fill the rest: a gap of 10 with two
                // entries left stores its first two samples.
                n = g;
            } else if (gap >= kMinGap && (skip > 0 || max - out.size() >= 3)) {
                // Skipping just 1 or 2 entries would open the record on the second marker or on
                // the count, which would read as ordinary samples. The whole gap is dropped and
                // the record starts at the next kept sample.
                if (skip > 0 && skip < 3) {
                    skip = 0;  // never start the record inside a gap record
                } else {
                    emitEntry({marker, n});
                    emitEntry({marker, n});
                    emitEntry({uint32_t(gap - 1), n});
                }
                n = g;
            } else {
                for (; n < g && out.size() < max; ++n)
                    emitEntry({Levels(n), n});
            }
        }
        return n;
    }
    }
    return -1;
}

CaptureMemory Capture::Store(const std::vector<Entry> &entries, uint32_t unknown, int64_t triggerEntry) const
{
    CaptureMemory m;
    m.bytes.assign(size_t(ramSamples_) * 4, 0);
    m.validEntries = uint32_t(entries.size());
    m.firstSample = entries.empty() ? 0 : entries.front().sample;
    for (size_t j = 0; j < entries.size(); ++j) {
        uint32_t w = entries[j].word;
        // A run of 5 puts 4 in the top byte of the next word, and 256 fits as 255. The first
        // entry's top byte stays 0.
        if (form_ == Form::Runs && j > 0)
            w |= (entries[j - 1].run - 1) << 24;  // repeat count of the entry before
        // Entries sit after `unknown` zeroed ones, low byte first whatever the host's byte order.
        // Together the two counts must not exceed ramSamples_.
        uint8_t *p = &m.bytes[(unknown + j) * 4];
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
        p[2] = uint8_t(w >> 16);
        p[3] = uint8_t(w >> 24);
    }
    if (triggerEntry >= 0) {
        m.triggerHeld = true;
        m.triggerAddress = uint32_t(triggerEntry);
        if (form_ == Form::Halves && (triggerSample_ & 1))
            m.triggerAddress |= HWPROC_TRIGGER_ADDRESS_ODD;
    }
    return m;
}

CaptureMemory Capture::Finished() const
{
    std::vector<Entry> before, after;
    const int64_t pre = std::max<int64_t>(triggerIndex_, 0);
    Backward(triggerSample_, size_t(pre), before);
    Forward(triggerSample_, std::max<int64_t>(-triggerIndex_, 0), size_t(int64_t(entries_) - pre), after);
    // Backward may return fewer than `pre` entries; the shortfall becomes unknown space at the
    // front, so the trigger's address is the number of entries actually found before it.
    const uint32_t unknown = uint32_t(pre - int64_t(before.size()));
    const int64_t triggerEntry = triggerIndex_ >= 0 ? int64_t(before.size()) : -1;
    before.insert(before.end(), after.begin(), after.end());
    return Store(before, unknown, triggerEntry);
}

CaptureMemory Capture::At(uint64_t elapsedNs) const
{
    if (elapsedNs >= captureNs_)
        return Finished();
    // The product needs 128 bits: 1000 s at 200 MHz is 2e20, beyond 64 bits. Rounding down, 25,000
    // ns at 100 kHz gives 2, so samples 0 and 1 are held.
    const int64_t end = int64_t((unsigned __int128)elapsedNs * cfg_.rateHz / 1000000000ull);
    std::vector<Entry> held;
    Backward(end, entries_, held);
    int64_t triggerEntry = -1;
    if (triggerSample_ >= 0 && triggerSample_ < end && !held.empty() && held.front().sample <= triggerSample_) {
        // Finds the first entry that starts after the trigger and steps back one. With entries
        // starting at 0, 256 and 300 and the trigger at 270, that is entry 1. The check on
        // held.front() guarantees there is one to step back to.
        auto it = std::upper_bound(held.begin(), held.end(), triggerSample_,
                                   [](int64_t s, const Entry &e) { return s < e.sample; });
        triggerEntry = int64_t(it - held.begin()) - 1;
    }
    return Store(held, entries_ - uint32_t(held.size()), triggerEntry);
}

} // namespace hwproc
