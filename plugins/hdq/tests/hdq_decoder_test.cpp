// The HDQ decoder core against the shared line generator (sigrok has no HDQ
// decoder: the generator's fields are the reference).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "hdq_module.h"
#include "testsignals/hdq_signal.h"
#include "testsignals/trace_record.h"

using testsignals::HdqSignal;
using testsignals::Rec;
using namespace hdq;

namespace {

// Short names keep the expected records readable as {sample position, kind, value}. Address and
// Data records carry the decoded number as their value, the idle record U carries 1, and the other
// kinds repeat their own kind as the value.
constexpr int16_t U = kind::Unknown, B = kind::Break, R = kind::Recovery, A = kind::Address, RD = kind::Read,
                  WR = kind::Write, E = kind::Error, MK = kind::Marker, D = kind::Data;

// Fixture around the one shared module instance. Its settings outlive a test, so they are reset
// both before and after each one.
class HdqDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override
    {
        kCodec.Reset(m.Settings());
        m.RefreshColours();
    }

    // Decodes a trace and returns the records of the main store. A negative end keeps the trace's
    // own length. The record callback runs after the length is set and before the module is
    // attached, so the decoder sees its changes.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, int64_t end = -1,
                         const std::function<void(CBPOParamters&)>& record = nullptr)
    {
        // Held in the fixture rather than in a local, because the module is given a pointer to
        // this record and must not be left with a dead one when Run returns.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        if (end >= 0)
            bus->Record().m_nRecordLength = static_cast<int32_t>(end);
        if (record)
            record(bus->Record());
        m.AttachBusRecord(&bus->Record());
        EXPECT_TRUE(DecodeHdq(m, bus->Record()));
        return testsignals::Records(m.MainStore());
    }

    HdqModule& m = HdqModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// At 100 MHz: 1 us is 100 samples.
constexpr uint32_t Us(double us) { return static_cast<uint32_t>(us * 100); }

} // namespace

TEST_F(HdqDecode, TransactionsAt100MHz)
{
    // One row of the table: build draws the line after a 100 us idle lead, and want lists the
    // records in order, in absolute samples.
    struct Case {
        const char* name;
        std::function<void(HdqSignal&)> build;
        std::vector<Rec> want;
        std::function<void(HdqModule&)> settings = nullptr;
        int64_t end = -1;
        std::function<void(CBPOParamters&)> record = nullptr;
    };
    // The golden read shows the arithmetic. The break starts at 10000 and lasts 20000, and 5000 of
    // recovery puts the address at 35000. Seven bits of 20000 lead to the read/write bit at
    // 175000, whose minimum cycle of 19000 gives the marker at 194000. Its real cycle of 25000
    // puts data at 200000. The last data bit starts at 340000, so idle follows at 359000.
    const Case cases[] = {
        {"a 200 us break and 50 us recovery",
         [](HdqSignal& g) { g.Break(200, 50); },
         {{0, U, 1}, {Us(100), B, B}, {Us(300), R, R}}},
        {"180 us pulses give one idle record however many",
         [](HdqSignal& g) { g.Break(180, 50); g.Break(180, 50); g.Break(180, 50); },
         {{0, U, 1}}},
        {"the golden read: address 0x0B, read, marker, 0x5A, idle",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 250); g.Byte(0x5A); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 90}, {359000, U, 1}}},
        {"0x8B: address 11 and write",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, true, 250); g.Byte(0x12); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, WR, WR}, {194000, MK, MK},
          {200000, D, 0x12}, {359000, U, 1}}},
        {"a 75 us address bit: one Error at the address byte",
         [](HdqSignal& g) {
             g.Break(200, 50);
             // 75 us is 7500 samples, in the gap between the 6999 and 7999 of the timing table, so
             // it is neither a one nor a zero. The idle at 55000 is the next falling edge, 35000 +
             // 20000, and the bits after it add no records.
             g.Bit(75, 200);
             for (int k = 1; k < 8; ++k)
                 g.Bit(true);
             g.Byte(0x12);
         },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, E, E}, {55000, U, 1}}},
        {"190 us to the first data bit (exactly the minimum): no marker, no data",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 190); g.Byte(0x5A); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, U, 1}}},
        {"a read/write bit out of range: one Error at its start",
         [](HdqSignal& g) {
             g.Break(200, 50);
             // Address bits go out lowest first: 0x0B is sent as 1, 1, 0, 1, 0, 0, 0. All seven
             // are good, so the address record stays and only the eighth bit fails.
             for (int k = 0; k < 7; ++k)
                 g.Bit(((0x0B >> k) & 1) != 0);
             g.Bit(75, 250);
             g.Byte(0x5A);
         },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, E, E}, {200000, U, 1}}},
        {"two bytes back to back: two Data, one idle at the last bit plus the minimum cycle",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 250); g.Byte(0x5A); g.Byte(0xA5); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 0x5A}, {360000, D, 0xA5}, {519000, U, 1}}},
        {"a gap after the first byte: idle at the end of its last bit",
         [](HdqSignal& g) {
             g.Break(200, 50);
             g.Command(0x0B, false, 250);
             // The last bit starts at 340000 and the next edge comes 40000 later, so idle is
             // placed at the minimum cycle, 359000, and 0xA5 is not decoded.
             g.Byte(0x5A, 400);
             g.Byte(0xA5);
         },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 0x5A}, {359000, U, 1}}},
        {"a next falling edge before the minimum cycle: the idle lies on it",
         [](HdqSignal& g) {
             g.Break(200, 50);
             g.Command(0x0B, false, 250);
             // With a last cycle of 15000 the next edge falls at 355000, before 359000, and the
             // idle moves forward to that edge.
             g.Byte(0x5A, 150);
             g.Byte(0xA5);
         },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 0x5A}, {355000, U, 1}}},
        {"a byte cut by the end of the capture: one Error at its start, nothing later",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 250); g.Byte(0x5A); g.Byte(0x33); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 0x5A}, {360000, E, E}},
         nullptr, 430000},
        {"between the bars: an idle at Ds first, nothing past Dp",
         [](HdqSignal& g) {
             g.Break(200, 50);
             g.Command(0x0B, false, 250);
             g.Byte(0x5A, 1000);
             // Pushes the second break to 490000, past the range end of 450000, so none of the
             // second transaction may appear.
             g.IdleUs(500);
             g.Break(200, 50);
             g.Command(0x0C, false, 250);
             g.Byte(0x11);
         },
         {{0, U, 1}, {5000, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD},
          {194000, MK, MK}, {200000, D, 0x5A}, {359000, U, 1}},
         nullptr, -1,
         [](CBPOParamters& r) {
             r.m_bDecodeRange = true;
             // Lies before the break at 10000, so the idle record at 5000 comes from the range
             // start and not from an edge.
             r.m_nRangeStart = 5000;
             r.m_nRangeEnd = 450000;
         }},
        {"response check off: the host bit limits for the read/write bit",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 250); g.Byte(0x5A); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 90}, {359000, U, 1}},
         [](HdqModule& m) { m.SetSetting(ResponseCheck, 0); }},
        {"a limit outside 0..1000000 us counts at its default (no wrap)",
         [](HdqSignal& g) { g.Break(200, 50); g.Command(0x0B, false, 250); g.Byte(0x5A); },
         {{0, U, 1}, {10000, B, B}, {30000, R, R}, {35000, A, 11}, {175000, RD, RD}, {194000, MK, MK},
          {200000, D, 90}, {359000, U, 1}},
         [](HdqModule& m) {
             // At 100 samples per us this is 5000000000, above the 4294967295 that 32 bits hold.
             // The expected records equal the golden read.
             m.SetSetting(BreakMax, 50000000);  // would wrap 32 bits in samples
             m.SetSetting(Host1Min, -5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed per row, since a row's settings would otherwise carry over into the next one.
        kCodec.Reset(m.Settings());
        if (c.settings)
            c.settings(m);
        HdqSignal g;
        // Puts the first falling edge at sample 10000, the offset in all expected positions.
        g.IdleUs(100);
        c.build(g);
        EXPECT_EQ(Run(g.Finish(g.Position() + 50000), c.end, c.record), c.want);
    }
}

TEST_F(HdqDecode, TimingTableAt100MHz)
{
    testsignals::TraceRecord bus({100, 100e6, {{0}}});
    m.AttachBusRecord(&bus.Record());
    HdqTimingTable t;
    m.BuildHdqTimingTable(t);
    // Limits in samples: 190 us becomes 19000. Values such as 6999 and 25999 lie one sample below
    // 70 and 260 us, so an off-by-one in the conversion shows here. The last six entries equal
    // entries 2 to 7.
    const int32_t want[18] = {19000, 100000000, 0, 6999, 7999, 18000, 19000, 25999, 19000,
                              31999, 3999,  100000000, 0, 6999, 7999, 18000, 19000, 25999};
    for (int f = 0; f < 18; ++f)
        EXPECT_EQ(t.samples[static_cast<size_t>(f)], want[f]) << f;
    // One past the accepted 1000000 us: the limit returns to its default of 19000 and is not
    // clamped to the maximum.
    m.SetSetting(BreakMin, 1000001);
    m.BuildHdqTimingTable(t);
    EXPECT_EQ(t[BreakMin], 19000);
}

TEST_F(HdqDecode, ChannelsAndEmptyLines)
{
    HdqSignal g;
    g.IdleUs(100);
    g.Break(200, 50);
    testsignals::SignalTrace t = g.Finish(100000);
    // Channel numbers not on the bus: the first channel, written back.
    testsignals::SignalTrace two = t;
    // A quiet channel in front moves the signal to channel 1, so the result tells which channel
    // was decoded.
    two.channels.insert(two.channels.begin(), std::vector<uint32_t>{0});
    m.SetSetting(Channel, 1);
    EXPECT_EQ(Run(two), (std::vector<Rec>{{0, U, 1}, {10000, B, B}, {30000, R, R}}));
    // Only two channels exist, so decoding falls back to the quiet channel 0 and finds no break.
    m.SetSetting(Channel, 9);
    EXPECT_EQ(Run(two), (std::vector<Rec>{{0, U, 1}}));
    EXPECT_EQ(m.Setting(Channel), 0);
    // No channel, or a line without transitions: the set-up's idle record at most.
    testsignals::SignalTrace none = t;
    none.channels.clear();
    EXPECT_EQ(Run(none), (std::vector<Rec>{{0, U, 1}}));
    testsignals::SignalTrace empty = t;
    // The channel still exists here but has no entries at all, unlike the case above with no
    // channels.
    empty.channels[0].clear();
    EXPECT_EQ(Run(empty), (std::vector<Rec>{{0, U, 1}}));
}

TEST_F(HdqDecode, HostileTransitionListsAndSettings)
{
    // The fixed seed makes a failing round, named by the trace, repeatable.
    std::mt19937_64 rng(47);
    static constexpr double kRates[] = {100e6, 1e6, 0, -1e6, 1e12, std::numeric_limits<double>::quiet_NaN()};
    const std::vector<uint8_t> saved(m.Settings(), m.Settings() + kSettingsSize);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {200000, 3, 400, 3000, kRates});
        // Written straight into the settings bytes, so the decoder meets values that never passed
        // through SetSetting.
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        // About half the rounds use default settings, so random traces are also decoded with
        // ordinary limits.
        if (rng() % 2)
            kCodec.Reset(m.Settings());
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 200000);
        m.AttachBusRecord(&r);
        // The result is ignored, since either outcome is acceptable for random input. What must
        // hold is that decoding returns and no record lies past the trace length.
        DecodeHdq(m, r);
        for (const Rec& rec : testsignals::Records(m.MainStore()))
            ASSERT_LE(rec.pos, t.length);
    }
    std::copy(saved.begin(), saved.end(), m.Settings());
}
