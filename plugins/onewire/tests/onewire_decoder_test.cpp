// The 1-Wire decoder core against the shared line generator.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "onewire_module.h"
#include "testsignals/onewire_signal.h"
#include "testsignals/trace_record.h"

using testsignals::OneWireSignal;
using testsignals::OneWireTiming;
using testsignals::Rec;
using namespace onewire;

namespace {

// Short names keep the expected lists readable as {position, kind, value}. The value repeats the
// kind for reset, presence and error rows, is 1 for an idle row and 2 for an end marker; in a data
// row it is the decoded number.
constexpr int16_t U = kind::Unknown, M2 = kind::EndMarker, RS = kind::Reset, PP = kind::Presence, E = kind::Error,
                  D = kind::Data;

// Every test works on the one module instance, so settings written by one test would still be
// there for the next. SetUp and TearDown both put them back.
class OneWireDecode : public ::testing::Test {
protected:
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override
    {
        m.ResetSettings();
        // ResetSettings does not touch IgnorePresenceHigh, so it is cleared by hand.
        m.SetSetting(IgnorePresenceHigh, 0);
        m.Propagate(true);
    }

    // Decodes one trace and returns the rows of the main store. The optional hook edits the record
    // before the module is attached to it, which is how a case sets a decode range. The decoder's
    // return value goes to the result member.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& record = nullptr)
    {
        // The record lives in the fixture, not in this function, because the module is given its
        // address and that must stay valid after Run returns.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        if (record)
            record(bus->Record());
        m.AttachBusRecord(&bus->Record());
        m.Propagate(true);
        result = DecodeOneWire(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    OneWireModule& m = OneWireModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// Mirrors the low eight bits: bit k moves to bit 7 - k, so 0xA3 (10100011) becomes 0xC5
// (11000101). The generator sends the lowest bit first, so this is the value expected when the
// first slot counts as the most significant bit.
uint32_t Reverse8(uint32_t v)
{
    uint32_t r = 0;
    for (int k = 0; k < 8; ++k)
        r |= ((v >> k) & 1u) << (7 - k);
    return r;
}

} // namespace

// Thresholds are whole samples and the exact numbers matter, because the pulse tests below sit
// right on them. A 480 us reset minimum is 479 at 1 MHz and 47999 at 100 MHz, yet 4800 at 10 MHz.
// A zero or negative rate gives all zeros.
TEST(OneWireThresholdsTest, StandardAndHighColumns)
{
    const struct {
        bool high;
        double freq;
        int point;
        OneWireThresholds want;
    } cases[] = {
        {false, 1e6, 30, {479, 14, 59, 59, 239, 29, 1, 119}},
        {false, 100e6, 30, {47999, 1499, 5999, 5999, 23999, 2999, 100, 11999}},
        {true, 1e6, 4, {48, 2, 6, 8, 24, 4, 1, 16}},
        {false, 10e6, 30, {4800, 150, 600, 600, 2400, 300, 10, 1200}},
        {false, 0, 30, {}},
        {false, -1e6, 30, {}},
    };
    for (const auto& c : cases) {
        const OneWireThresholds t = SpeedThresholds(c.high, c.freq, c.point);
        // Both sides are laid out in the same order, so the index in a failure message names the
        // threshold: #0 is resetMin, #7 is slotMax.
        const uint32_t got[8] = {t.resetMin,       t.presenceHighMin, t.presenceHighMax, t.presenceLowMin,
                                 t.presenceLowMax, t.sampleOffset,    t.minLow,          t.slotMax};
        const uint32_t want[8] = {c.want.resetMin,       c.want.presenceHighMin, c.want.presenceHighMax,
                                  c.want.presenceLowMin, c.want.presenceLowMax,  c.want.sampleOffset,
                                  c.want.minLow,         c.want.slotMax};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], want[i]) << c.freq << " " << c.high << " #" << i;
    }
}

// Each case draws its own line and computes the expected positions from the edges the generator
// reports, so the lists hold relative sums and no absolute sample numbers. The comparison is
// exact: one extra, missing or shifted record fails the case.
TEST_F(OneWireDecode, TransactionsAndTheirRecords)
{
    // The last two members have defaults, so most cases leave them out. No case overrides result:
    // a refused presence or a broken item is reported through Error records while the decoder
    // still returns true.
    struct Case {
        const char* name;
        std::function<void(OneWireModule&)> settings;
        double rate;
        // Builds the line after 100 us of idle and returns the expected records.
        std::function<std::vector<Rec>(OneWireSignal&)> build;
        std::function<void(CBPOParamters&)> record = nullptr;
        bool result = true;
    };
    auto none = [](OneWireModule&) {};
    auto lsb = [](OneWireModule& m) { m.SetSetting(BitOrder, 1); };
    // A standard transaction of one byte; the line stays high after it.
    auto standardByte = [](uint8_t v, bool lsbFirst) {
        // The returned function captures by value because it runs long after standardByte has
        // returned. The fixed 119 in its marker position is slotMax at 1 MHz, so it fits only
        // cases at that rate.
        return [=](OneWireSignal& g) {
            const uint32_t reset = g.Reset();
            const uint32_t rise = reset + g.Samples(500);
            // The presence record starts where the reset low ends, 500 us after its falling edge,
            // and not at the presence pulse's own falling edge.
            const uint32_t first = g.Position();
            g.Byte(v);
            // Slots are 70 us apart, so the eighth begins 490 samples after the first at 1 MHz.
            // The end marker follows 119 samples later, at first + 609, once no new slot has come.
            const uint32_t last = first + 7 * g.Samples(70);
            return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {rise, PP, PP},
                                    {first, D, lsbFirst ? v : Reverse8(v)}, {last + 119, M2, 2}};
        };
    };
    const Case cases[] = {
        {"a standard byte, most significant bit first", none, 1e6, standardByte(0xA3, false)},
        {"a standard byte, least significant bit first", lsb, 1e6, standardByte(0xA3, true)},
        {"a DataLength outside 1..32 decodes as 8", [](OneWireModule& m) { m.SetSetting(BitOrder, 1); m.SetSetting(DataLength, 0); },
         1e6, standardByte(0x5C, true)},
        {"a sample point outside 1..120 counts as 30 us",
         [](OneWireModule& m) { m.SetSetting(BitOrder, 1); m.SetSetting(StandardSamplePoint, 500); }, 1e6,
         standardByte(0x5C, true)},
        {"slots of 6 us, 60 us and exactly the sample offset",
         [](OneWireModule& m) { m.SetSetting(BitOrder, 1); m.SetSetting(DataLength, 3); }, 1e6,
         [](OneWireSignal& g) {
             const uint32_t reset = g.Reset();
             // A low no longer than the sample offset reads as 1. With an offset of 29 samples the
             // lows of 6, 60 and 29 give 1, 0 and 1, which is 0b101; the third slot shows that the
             // limit itself still counts as 1.
             const uint32_t first = g.Slot(6, 70);
             g.Slot(60, 70);
             const uint32_t last = g.Slot(29, 70);  // 29 samples: the sample offset itself
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0b101},
                                     {last + 119, M2, 2}};
         }},
        {"a presence 10 us after the reset is refused", none, 1e6,
         [](OneWireSignal& g) {
             // The line is high for 10 samples where at least 14 are needed. The error sits at the
             // end of the reset low and idle resumes when the presence pulse ends, at 500 + 10 +
             // 100 = 610. The byte that follows leaves no data, since no accepted presence
             // precedes it.
             const uint32_t reset = g.Reset(500, 10, 100);
             g.Byte(0x11);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, E, E}, {reset + 610, U, 1}};
         }},
        {"... and accepted when the presence high time is ignored",
         [](OneWireModule& m) { m.SetSetting(IgnorePresenceHigh, 1); m.SetSetting(BitOrder, 1); }, 1e6,
         [](OneWireSignal& g) {
             // Same pulses as the case before; only the high time check is off. The 100 us low
             // still lies between the presence low limits of 59 and 239.
             const uint32_t reset = g.Reset(500, 10, 100);
             const uint32_t first = g.Position();
             g.Byte(0x11);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0x11},
                                     {first + 7 * 70 + 119, M2, 2}};
         }},
        {"presence low of exactly 600 samples at 10 MHz is refused", none, 10e6,
         [](OneWireSignal& g) {
             // At 10 MHz the lower limit is exactly 600 samples and the low must be longer than
             // that. Idle resumes at 5000 + 300 + 600 = 5900.
             const uint32_t reset = g.Reset(500, 30, 60);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 5000, E, E}, {reset + 5900, U, 1}};
         }},
        {"presence low of exactly 2400 samples at 10 MHz is refused", none, 10e6,
         [](OneWireSignal& g) {
             // The upper limit is exclusive too: 2400 samples equal presenceLowMax and are
             // refused. Idle resumes at 5000 + 300 + 2400 = 7700.
             const uint32_t reset = g.Reset(500, 30, 240);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 5000, E, E}, {reset + 7700, U, 1}};
         }},
        {"presence low of 60 us at 1 MHz passes (the bound is 59)", lsb, 1e6,
         [](OneWireSignal& g) {
             // The same 60 us pulse that fails at 10 MHz passes here, because 60 is above the 1
             // MHz limit of 59.
             const uint32_t reset = g.Reset(500, 30, 60);
             const uint32_t first = g.Position();
             g.Byte(0x80);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0x80},
                                     {first + 7 * 70 + 119, M2, 2}};
         }},
        {"Auto: a 40 us pulse before any reset is only idle", [](OneWireModule& m) { m.SetSetting(Speed, 2); }, 1e6,
         [](OneWireSignal& g) {
             // 40 samples are below both reset minimums at 1 MHz, 479 for standard and 48 for
             // overdrive, so neither speed is chosen. The two pulses add no further idle rows.
             g.Slot(40, 100);
             g.Slot(40, 100);
             return std::vector<Rec>{{0, U, 1}};
         }},
        {"Auto: a 500 us reset reads standard slots",
         [](OneWireModule& m) { m.SetSetting(Speed, 2); m.SetSetting(BitOrder, 1); }, 1e6,
         [](OneWireSignal& g) {
             // 500 samples exceed the standard minimum of 479, so Auto settles on standard limits
             // and the marker comes 119 samples after the last slot.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Byte(0x3C);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0x3C},
                                     {first + 7 * 70 + 119, M2, 2}};
         }},
        {"Auto: a 100 us reset reads overdrive slots",
         [](OneWireModule& m) { m.SetSetting(Speed, 2); m.SetSetting(BitOrder, 1); }, 10e6,
         [](OneWireSignal& g) {
             // The timing has to be set before any pulse is drawn, since the slots of g.Byte
             // follow it.
             g.SetTiming(OneWireTiming::Overdrive());
             // 100 us is 1000 samples at 10 MHz, far short of the 4800 of a standard reset but
             // long enough for overdrive. Slots are then 100 samples apart and the marker comes
             // 160 samples after the last one, at first + 860.
             const uint32_t reset = g.Reset(100, 3, 10);
             const uint32_t first = g.Position();
             g.Byte(0x96);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 1000, PP, PP}, {first, D, 0x96},
                                     {first + 7 * 100 + 160, M2, 2}};
         }},
        {"overdrive speed", [](OneWireModule& m) { m.SetSetting(Speed, 1); m.SetSetting(BitOrder, 1); }, 10e6,
         [](OneWireSignal& g) {
             g.SetTiming(OneWireTiming::Overdrive());
             // Without arguments the overdrive reset low lasts 70 us, hence the presence record at
             // 700 samples.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Byte(0x69);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 700, PP, PP}, {first, D, 0x69},
                                     {first + 7 * 100 + 160, M2, 2}};
         }},
        {"an overdrive sample point outside 1..16 counts as 4 us",
         [](OneWireModule& m) { m.SetSetting(Speed, 1); m.SetSetting(BitOrder, 1); m.SetSetting(HighSamplePoint, 99); },
         10e6,
         [](OneWireSignal& g) {
             // The expected rows equal those of the plain overdrive case. A sample point of 99 us
             // would lie far beyond the 10 us slot spacing.
             g.SetTiming(OneWireTiming::Overdrive());
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Byte(0x69);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 700, PP, PP}, {first, D, 0x69},
                                     {first + 7 * 100 + 160, M2, 2}};
         }},
        {"a 300 us low inside an item: Error at the item start", lsb, 1e6,
         [](OneWireSignal& g) {
             // 300 samples are too long for a slot and too short for a reset. The three good slots
             // before it are dropped with the item: one Error at the item's first slot, then idle
             // from the next falling edge. The last four slots give nothing, as a new reset is
             // needed first.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Bits(0b101, 3);
             g.Slot(300, 370);
             const uint32_t after = g.Position();
             g.Bits(0xF, 4);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, E, E}, {after, U, 1}};
         }},
        {"a reset-long low inside an item restarts there", lsb, 1e6,
         [](OneWireSignal& g) {
             // 600 samples exceed the reset minimum, so the low ends the broken item with an Error
             // and also opens a new transaction, whose presence and byte decode normally.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Bits(0b101, 3);
             const uint32_t again = g.Reset(600, 30, 100);
             const uint32_t second = g.Position();
             g.Byte(0x42);
             return std::vector<Rec>{{0, U, 1},           {reset, RS, RS},        {reset + 500, PP, PP},
                                     {first, E, E},       {again, RS, RS},        {again + 600, PP, PP},
                                     {second, D, 0x42},   {second + 7 * 70 + 119, M2, 2}};
         }},
        {"a low of exactly ResetMin inside an item does not restart", lsb, 1e6,
         [](OneWireSignal& g) {
             // A reset must be longer than 479 samples, so this low only breaks the item. The byte
             // after it stays undecoded, unlike in the case above.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Bits(0b101, 3);
             g.Slot(479, 600);
             const uint32_t after = g.Position();
             g.Byte(0x42);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, E, E}, {after, U, 1}};
         }},
        {"16 slots give two items, the marker after the last only", lsb, 1e6,
         [](OneWireSignal& g) {
             // The ninth slot opens the second item directly, with no marker between the two. The
             // marker waits for the idle line after slot sixteen.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Byte(0x12);
             const uint32_t ninth = g.Position();
             g.Byte(0x34);
             return std::vector<Rec>{{0, U, 1},      {reset, RS, RS},  {reset + 500, PP, PP},
                                     {first, D, 0x12}, {ninth, D, 0x34}, {ninth + 7 * 70 + 119, M2, 2}};
         }},
        {"DataLength 32, all ones", [](OneWireModule& m) { m.SetSetting(DataLength, 32); }, 1e6,
         [](OneWireSignal& g) {
             // All ones read the same in either bit order, so the case can keep the default order.
             // The last slot starts at 31 * 70 = 2170 and the marker follows at 2289.
             const uint32_t reset = g.Reset();
             const uint32_t first = g.Position();
             g.Bits(0xFFFFFFFF, 32);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0xFFFFFFFF},
                                     {first + 31 * 70 + 119, M2, 2}};
         }},
        {"DataLength 1: each slot an item, the last before an idle end stays idle",
         [](OneWireModule& m) { m.SetSetting(DataLength, 1); }, 1e6,
         [](OneWireSignal& g) {
             // Each slot is a complete item here. The third one, with only idle line after it,
             // yields an Unknown row and neither a Data row nor an end marker.
             const uint32_t reset = g.Reset();
             const uint32_t s1 = g.Slot(6, 70);
             const uint32_t s2 = g.Slot(60, 70);
             const uint32_t s3 = g.Slot(6, 70);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {s1, D, 1}, {s2, D, 0},
                                     {s3, U, 1}};
         }},
        {"no falling edge after the presence: Error at the channel's end", none, 1e6,
         [](OneWireSignal& g) {
             // The line is finished 2000 samples past this position in the loop below, so that sum
             // is the end of the channel. The two constants must change together.
             const uint32_t reset = g.Reset();
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {g.Position() + 2000, E, E}};
         }},
        {"range start 1200: a reset rising at 1500 and a presence ending at 1630 are skipped", none, 1e6,
         [](OneWireSignal& g) {
             // With the 100 us of idle before it, the reset low spans 1000 to 1500 and the
             // presence low 1530 to 1630. Range start 1200 falls inside the reset, so its falling
             // edge is outside the range and the slots stay undecoded.
             g.IdleUs(900);
             g.Reset(500, 30, 100);
             // The scan's first record is the idle mark at the first slot.
             const uint32_t first = g.Position();
             g.Byte(0xFF);
             return std::vector<Rec>{{first, U, 1}};
         },
         [](CBPOParamters& r) {
             // The range end is the full record length, so only the start limits the scan.
             r.m_bDecodeRange = true;
             r.m_nRangeStart = 1200;
             r.m_nRangeEnd = r.m_nRecordLength;
         }},
        {"a stale Ds bar with the range flag clear is not a measuring base", lsb, 1e6,
         [](OneWireSignal& g) {
             // Same line as the previous case, but only m_nRangeStart is set. With m_bDecodeRange
             // clear the decoder starts at 0 and reports the whole transaction.
             g.IdleUs(900);
             const uint32_t reset = g.Reset(500, 30, 100);
             const uint32_t first = g.Position();
             g.Byte(0xFF);
             return std::vector<Rec>{{0, U, 1}, {reset, RS, RS}, {reset + 500, PP, PP}, {first, D, 0xFF},
                                     {first + 7 * 70 + 119, M2, 2}};
         },
         [](CBPOParamters& r) { r.m_nRangeStart = 1200; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        // Needed for each case: ResetSettings would let the value from the case that ignores the
        // presence high time leak into all later ones.
        m.SetSetting(IgnorePresenceHigh, 0);
        c.settings(m);
        OneWireSignal g(c.rate);
        g.IdleUs(100);
        const std::vector<Rec> want = c.build(g);
        // The 2000 high samples at the end are more than the largest slotMax used here, 1200 at 10
        // MHz, so the last item can time out and get its marker.
        EXPECT_EQ(Run(g.Finish(g.Position() + 2000), c.record), want);
        EXPECT_EQ(result, c.result);
    }
}

// The trace holds a reset and a presence but no slots. Channel setting and channel list are then
// varied around it.
TEST_F(OneWireDecode, ChannelsAndEmptyLines)
{
    OneWireSignal g;
    g.IdleUs(100);
    g.Reset();
    const testsignals::SignalTrace t = g.Finish(g.Position() + 500);
    testsignals::SignalTrace two = t;
    // A flat channel goes in front, which moves the signal to channel 1. The four rows prove that
    // the setting picks the channel: a decode of channel 0 would give a single idle row.
    two.channels.insert(two.channels.begin(), std::vector<uint32_t>{0});
    m.SetSetting(Channel, 1);
    EXPECT_EQ(Run(two).size(), 4u);
    // Channel 5 does not exist in a record of two. The decoder falls back to channel 0, the flat
    // one, and also writes 0 back into the setting.
    m.SetSetting(Channel, 5);
    EXPECT_EQ(Run(two), (std::vector<Rec>{{0, U, 1}}));
    EXPECT_EQ(m.Setting(Channel), 0);
    testsignals::SignalTrace none = t;
    // No channels at all, or a channel with an empty transition list, gives no rows, not even the
    // idle row that a list holding just 0 produces.
    none.channels.clear();
    EXPECT_TRUE(Run(none).empty());
    testsignals::SignalTrace empty = t;
    empty.channels[0].clear();
    EXPECT_TRUE(Run(empty).empty());
}

// Random lines, rates and settings have no known right answer, so the only checks are that
// decoding ends and that no record lies beyond the trace. The fixed seed makes a failing round
// repeatable by its number.
TEST_F(OneWireDecode, HostileTransitionListsAndSettings)
{
    std::mt19937_64 rng(1047);
    static constexpr double kRates[] = {1e6, 10e6, 0, -1e6, 1e12, std::numeric_limits<double>::quiet_NaN(), 1e-300};
    // The rounds overwrite every settings byte, including ones ResetSettings leaves alone, so
    // TearDown could not restore them without this copy.
    const std::vector<uint8_t> saved(m.Settings(), m.Settings() + kSettingsSize);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {20000, 3, 400, 700, kRates});
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        // About half the rounds go back to mostly default settings, so the decoder also gets past
        // its setup on plausible values. DataLength then runs from -2 to 37, on both sides of the
        // valid 1 to 32.
        if (rng() % 2) {
            m.ResetSettings();
            m.SetSetting(Speed, static_cast<int64_t>(rng() % 3));
            m.SetSetting(DataLength, static_cast<int64_t>(rng() % 40) - 2);
        }
        // Run is not used because the bars must be randomized on the record before it is attached.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 20000);
        m.AttachBusRecord(&r);
        m.Propagate(true);
        DecodeOneWire(m, r);
        for (const Rec& rec : testsignals::Records(m.MainStore()))
            ASSERT_LE(rec.pos, t.length);
    }
    std::copy(saved.begin(), saved.end(), m.Settings());
}

// Standard-speed transactions sampled so that a 1's low time (6 us) is three
// to five samples: reset, presence and every byte as sent.
TEST_F(OneWireDecode, BytesAtThreeToFiveSamplesAOneSlotLow)
{
    // 6 us are 3 samples at 500 kHz, 4.5 at 750 kHz and about 5 at the last rate.
    for (const double rate : {500e3, 750e3, 833.334e3}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        m.ResetSettings();
        m.SetSetting(IgnorePresenceHigh, 0);
        m.SetSetting(BitOrder, 1);
        m.SetSetting(DataLength, 8);
        OneWireSignal g(rate);
        g.IdleUs(100);
        g.Reset();
        // Only kind and value are compared. Positions would depend on rounding: a 70 us slot is
        // 52.5 samples at 750 kHz.
        std::vector<std::pair<int16_t, int64_t>> want = {{U, 1}, {RS, RS}, {PP, PP}};
        for (uint8_t v : {0xA3, 0x00, 0xFF, 0x5C}) {
            g.Byte(v);
            want.emplace_back(D, v);
        }
        std::vector<std::pair<int16_t, int64_t>> got;
        for (const Rec& r : Run(g.Finish(g.Position() + 2000)))
            if (r.kind != M2)
                got.emplace_back(r.kind, r.value);
        EXPECT_EQ(got, want);
    }
}
