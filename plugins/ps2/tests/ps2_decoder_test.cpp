// The PS/2 decoder core against the shared line generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "ps2_module.h"
#include "testsignals/ps2_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Ps2Ack;
using testsignals::Ps2FieldKind;
using testsignals::Ps2Line;
using testsignals::Ps2Signal;
using testsignals::Rec;
using namespace ps2mod;

namespace {

// Checks the PS/2 decoder by building clock and data lines with a generator, decoding them and
// comparing the stored records with the positions the generator reports for its fields. Most tests
// go through the fixture's Run, which wraps a trace in a bus record, attaches it to the module,
// decodes and returns the main store as position, kind and value triples; tests that move the
// range bars do these steps themselves. The module is one shared instance, so settings and toolbar
// state pass from one decode to the next unless they are reset. The later tests filter the store
// down to data, key and mouse values, feed random input, and go down to three samples a clock
// period.
constexpr int16_t U = kind::Unknown, S = kind::Start, D = kind::Data, P1 = kind::ParityPass1,
                  P0 = kind::ParityPass0, F0 = kind::ParityFail0, F1 = kind::ParityFail1, ST = kind::Stop,
                  ACK = kind::Ack, NACK = kind::Nack, ERR = kind::Error, HTD = kind::HostToDevice,
                  DTH = kind::DeviceToHost;

// Holds what one decode needs. Settings go back to defaults both before and after a test, because
// the module instance outlives the fixture and a changed setting would otherwise reach the next
// test.
class Ps2Decode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override
    {
        kCodec.Reset(m.Settings());
        // Comes after the reset, so the refresh works from the default settings and not from those
        // the test left behind.
        m.RefreshColours();
        m.Toolbar() = {};
    }

    // One decode over a trace; `end` (when set) shortens the capture.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, int64_t end = -1)
    {
        // Kept in a member and not a local, because the module is handed a pointer to the record
        // inside it and tests go on reading the store after Run returns.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        if (end >= 0)
            bus->Record().m_nRecordLength = static_cast<int32_t>(end);
        // The toolbar state follows the settings of each case.
        m.Toolbar() = {};
        // The attach comes after the length is cut, so the module first sees the record with its
        // final length.
        m.AttachBusRecord(&bus->Record());
        result = DecodePs2(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    Ps2Module& m = Ps2Module::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// Position of the nth field of kind k, counted from 0. The count goes down only on a matching
// kind, since && stops before nth-- otherwise: with nth = 1 the first match lowers it to 0 and the
// second is returned. A missing field fails the test without stopping it and gives 0, so the
// record comparisons that follow may fail as well.
uint32_t FieldAt(const Ps2Signal& g, Ps2FieldKind k, int nth = 0)
{
    for (const testsignals::Ps2Field& f : g.Fields())
        if (f.kind == k && nth-- == 0)
            return f.position;
    ADD_FAILURE() << "no field";
    return 0;
}

// Counts good and bad parity fields together, so n is the number of the frame whether or not
// earlier frames had a wrong parity bit. FieldAt with a single kind would miscount in a trace that
// mixes them.
uint32_t ParityAt(const Ps2Signal& g, int n)
{
    for (const testsignals::Ps2Field& f : g.Fields())
        if ((f.kind == Ps2FieldKind::ParityOk || f.kind == Ps2FieldKind::ParityError) && n-- == 0)
            return f.position;
    ADD_FAILURE() << "no parity field";
    return 0;
}

// Records of the n-th device-to-host frame of a trace, all of it clean but its parity.
std::vector<Rec> CleanDeviceFrame(const Ps2Signal& g, int n, uint8_t value, int16_t parity)
{
    const uint32_t dth = FieldAt(g, Ps2FieldKind::DeviceToHost, n);
    return {{FieldAt(g, Ps2FieldKind::Start, n), S, S}, {FieldAt(g, Ps2FieldKind::Data, n), D, value},
            {ParityAt(g, n), parity, parity},          {FieldAt(g, Ps2FieldKind::Stop, n), ST, ST},
            {dth, DTH, DTH},                           {dth, U, 1}};
}

// Takes `a` by value and appends to that copy, so calls can be nested to build up a list frame by
// frame.
std::vector<Rec> Join(std::vector<Rec> a, const std::vector<Rec>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Table test: a row sets the module up, draws a line and derives the wanted records from the
// generator's own field positions, so changing a clock rate needs no new numbers in the lists.
TEST_F(Ps2Decode, FramesGiveTheirRecordsAtTheClockEdges)
{
    struct Case {
        const char* name;
        std::function<void(Ps2Module&)> settings;
        Ps2Line line;
        // Draws only the frames; the loop below adds the idle time before and after them.
        std::function<void(Ps2Signal&)> build;
        std::function<std::vector<Rec>(const Ps2Signal&)> want;
        bool result = true;
        // Works out where the capture is cut, from the finished fields. Left null, the whole trace
        // is decoded.
        std::function<int64_t(const Ps2Signal&)> end = nullptr;
        // Instead of a record list: kinds that must not appear.
        std::vector<int16_t> absent = {};
    };
    auto none = [](Ps2Module&) {};
    auto oneByte = [](uint8_t v, bool badParity = false) {
        return [=](Ps2Signal& g) { g.DeviceByte(v, badParity); };
    };
    // Turns on exactly one of the four checks, so a refused frame can only be due to the bound
    // under test. The inner lambda copies `check`, since it runs after timing() has returned.
    auto timing = [](int check) {
        return [=](Ps2Module& m) {
            m.SetSetting(TimingCheck, 1);
            for (int f : {T1Check, T2Check, T3Check, T4Check})
                m.SetSetting(f, f == check ? 1 : 0);
        };
    };
    // A placeholder for rows that use `absent`; the loop does not compare its empty list.
    auto noList = [](const Ps2Signal&) { return std::vector<Rec>{}; };
    // Parity is odd over data and parity bit: 0x5A has four ones and needs a 1 (P1), 0x01 has one
    // and needs a 0 (P0). In a fail kind the number is the bit that was needed, not the one on the
    // line, so 0x5A sent with parity 0 gives F1.
    const Case cases[] = {
        {"clean frame, odd parity bit 1", none, {}, oneByte(0x5A),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)); }},
        {"clean frame, odd parity bit 0", none, {}, oneByte(0x01),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x01, P0)); }},
        {"Parity Fail:1 (even ones, parity 0)", none, {}, oneByte(0x5A, true),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, F1)); }},
        {"Parity Fail:0 (odd ones, parity 1)", none, {}, oneByte(0x01, true),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x01, F0)); }},
        {"most significant bit first", [](Ps2Module& m) { m.SetSetting(LsbFirst, 0); }, {1e6, 12.5e3, false},
         oneByte(0x1E), [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x1E, P1)); }},
        {"a clock width limit not above 0 decodes at 50 us", [](Ps2Module& m) { m.SetSetting(MaxClockWidthUs, -5); },
         {}, oneByte(0x5A), [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)); }},
        {"two frames", none, {}, [](Ps2Signal& g) { g.DeviceBytes({0x1C, 0xF0}, 200); },
         [](const Ps2Signal& g) {
             // Only the start of the trace has its own idle mark. Between the frames, the mark
             // that closes the first one serves.
             return Join(Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x1C, P0)), CleanDeviceFrame(g, 1, 0xF0, P1));
         }},
        {"host to device with ACK", none, {}, [](Ps2Signal& g) { g.HostByte(0xED, Ps2Ack::Ack); },
         [](const Ps2Signal& g) {
             // A host frame has an acknowledge record after the stop, and only then the direction
             // and the closing idle mark. 0xED has six ones, so its parity bit is 1.
             const uint32_t htd = FieldAt(g, Ps2FieldKind::HostToDevice);
             return std::vector<Rec>{{1, U, 1},
                                     {FieldAt(g, Ps2FieldKind::Start), S, S},
                                     {FieldAt(g, Ps2FieldKind::Data), D, 0xED},
                                     {FieldAt(g, Ps2FieldKind::ParityOk), P1, P1},
                                     {FieldAt(g, Ps2FieldKind::Stop), ST, ST},
                                     {FieldAt(g, Ps2FieldKind::Ack), ACK, ACK},
                                     {htd, HTD, HTD},
                                     {htd, U, 1}};
         }},
        {"host to device with NACK", none, {}, [](Ps2Signal& g) { g.HostByte(0xF4, Ps2Ack::Nack); },
         [](const Ps2Signal& g) {
             // A NACK is a normal end of a frame: the direction and idle records follow as with an
             // ACK, and the decode still returns true. 0xF4 has five ones, hence P0.
             const uint32_t htd = FieldAt(g, Ps2FieldKind::HostToDevice);
             return std::vector<Rec>{{1, U, 1},
                                     {FieldAt(g, Ps2FieldKind::Start), S, S},
                                     {FieldAt(g, Ps2FieldKind::Data), D, 0xF4},
                                     {FieldAt(g, Ps2FieldKind::ParityOk), P0, P0},
                                     {FieldAt(g, Ps2FieldKind::Stop), ST, ST},
                                     {FieldAt(g, Ps2FieldKind::Nack), NACK, NACK},
                                     {htd, HTD, HTD},
                                     {htd, U, 1}};
         }},
        {"a long clock half-period in the byte: Error at the first bit", none, {},
         [](Ps2Signal& g) { g.StretchNextBit(3, 30); g.DeviceByte(0xF8); },
         [](const Ps2Signal& g) {
             // The error goes on bit 0, where the data record would have been, though the fault
             // lies further on. The idle mark comes one sample after the edge three periods later,
             // and no parity, stop or direction record follows.
             const uint32_t first = FieldAt(g, Ps2FieldKind::Data);
             return std::vector<Rec>{{1, U, 1}, {FieldAt(g, Ps2FieldKind::Start), S, S}, {first, ERR, ERR},
                                     {first + 3 * g.Period() + 1, U, 1}};
         }},
        {"stop bit at the decode end: direction record at the end, false", none, {}, oneByte(0x5A),
         [](const Ps2Signal& g) {
             // The capture is cut exactly at the stop position. The direction record takes the
             // place of the stop record there, no idle mark closes the frame, and the decode
             // reports false.
             return std::vector<Rec>{{1, U, 1},
                                     {FieldAt(g, Ps2FieldKind::Start), S, S},
                                     {FieldAt(g, Ps2FieldKind::Data), D, 0x5A},
                                     {FieldAt(g, Ps2FieldKind::ParityOk), P1, P1},
                                     {FieldAt(g, Ps2FieldKind::Stop), DTH, DTH}};
         },
         false, [](const Ps2Signal& g) { return static_cast<int64_t>(FieldAt(g, Ps2FieldKind::Stop)); }},
        {"bit 0 to parity within 2 ms", [](Ps2Module& m) { m.SetSetting(MaxClockWidthUs, 200); }, {1e6, 4000},
         oneByte(0x5A), [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)); }},
        {"bit 0 to parity over 2 ms: Error", [](Ps2Module& m) { m.SetSetting(MaxClockWidthUs, 200); }, {1e6, 3900},
         oneByte(0x5A),
         [](const Ps2Signal& g) {
             // From bit 0 to parity is eight clock periods. At 4000 Hz that is 8 * 250 = 2000 us,
             // which still passes; at 3900 Hz it is about 2051 us and fails. The width limit is
             // raised to 200 us in both rows because a half period of about 125 us would break a
             // 50 us limit first.
             const uint32_t first = FieldAt(g, Ps2FieldKind::Data);
             // Reading stopped on the eighth bit; the scan goes on after it.
             return std::vector<Rec>{{1, U, 1}, {FieldAt(g, Ps2FieldKind::Start), S, S}, {first, ERR, ERR},
                                     {first + 7 * g.Period() + 1, U, 1}};
         }},
        // t1: data change to the next clock edge (setup), t2: clock edge to the data change (hold), 5-25 us.
        {"t1 just inside (25 us)", timing(T1Check), {1e6, 12.5e3, true, 15}, oneByte(0xFF),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0xFF, P1)); }},
        {"t1 just outside (26 us): no start", timing(T1Check), {1e6, 12.5e3, true, 14}, oneByte(0xFF), noList, true,
         nullptr, {S, D}},
        {"t2 just inside (25 us)", timing(T2Check), {1e6, 12.5e3, true, 25}, oneByte(0xFF),
         [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0xFF, P1)); }},
        {"t2 just outside (26 us): no start", timing(T2Check), {1e6, 12.5e3, true, 26}, oneByte(0xFF), noList, true,
         nullptr, {S, D}},
        {"t2 outside only in the byte: Error at the first bit", timing(T2Check), {1e6, 12.5e3, true, 26},
         oneByte(0xFE),
         [](const Ps2Signal& g) {
             // Bit 0 of 0xFE is low like the start bit, so the data line does not change after the
             // start edge and the start is accepted. The first change, up to bit 1, comes 26 us
             // after the edge of bit 0 and breaks the limit. With 0xFF that change already follows
             // the start edge, so there is no start at all.
             const uint32_t first = FieldAt(g, Ps2FieldKind::Data);
             return std::vector<Rec>{{1, U, 1}, {FieldAt(g, Ps2FieldKind::Start), S, S}, {first, ERR, ERR},
                                     {first + 7 * g.Period() + 1, U, 1}};
         }},
        // t3/t4 bound the host's changes while the clock is low, 1-25 us.
        {"t3 just inside (25 us)", timing(T3Check), {1e6, 12.5e3, true, 15},
         [](Ps2Signal& g) { g.HostByte(0xFF, Ps2Ack::Ack); },
         [](const Ps2Signal& g) {
             // At 12.5 kHz a half period is 40 us, so a change 15 us after the edge leaves 25 us
             // to the next one, just inside the limit. The row below uses 14 and leaves 26.
             const uint32_t htd = FieldAt(g, Ps2FieldKind::HostToDevice);
             return std::vector<Rec>{{1, U, 1},
                                     {FieldAt(g, Ps2FieldKind::Start), S, S},
                                     {FieldAt(g, Ps2FieldKind::Data), D, 0xFF},
                                     {FieldAt(g, Ps2FieldKind::ParityOk), P1, P1},
                                     {FieldAt(g, Ps2FieldKind::Stop), ST, ST},
                                     {FieldAt(g, Ps2FieldKind::Ack), ACK, ACK},
                                     {htd, HTD, HTD},
                                     {htd, U, 1}};
         }},
        // Refused, the request's long low clock lets the device-to-host start have the next edge.
        {"t3 just outside (26 us): no request", timing(T3Check), {1e6, 12.5e3, true, 14},
         [](Ps2Signal& g) { g.HostByte(0xFF, Ps2Ack::Ack); }, noList, true, nullptr, {HTD, ACK, NACK}},
        {"t4 just outside (26 us): no request", timing(T4Check), {1e6, 12.5e3, true, 26},
         [](Ps2Signal& g) { g.HostByte(0xFF, Ps2Ack::Ack); }, noList, true, nullptr, {HTD, ACK, NACK}},
        {"a timing bound that is not finite counts at its default",
         [](Ps2Module& m) {
             m.SetSetting(TimingCheck, 1);
             kCodec.SetDouble(m.Settings(), T1MinUs, std::numeric_limits<double>::quiet_NaN());
             kCodec.SetDouble(m.Settings(), T2MinUs, 30.0);  // above its maximum
         },
         {}, oneByte(0x5A), [](const Ps2Signal& g) { return Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the row's own settings, or values from the row before would still be in
        // force.
        kCodec.Reset(m.Settings());
        c.settings(m);
        Ps2Signal g(c.line);
        g.Idle(300);
        c.build(g);
        g.Idle(300);
        const std::vector<Rec> got = Run(g.Finish(g.Position()), c.end ? c.end(g) : -1);
        const std::vector<Rec> want = c.want(g);
        // These rows only say what must not appear. An empty store would pass that without proving
        // anything, so it is ruled out first; the ASSERT ends the whole test, not just this row.
        if (!c.absent.empty()) {
            ASSERT_FALSE(got.empty());
            for (const Rec& r : got)
                for (int16_t k : c.absent)
                    EXPECT_NE(r.kind, k) << r;
        } else {
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(Ps2Decode, ChannelsFromTheBusAndTheirFallback)
{
    Ps2Signal g;
    g.Idle(100);
    g.DeviceByte(0x5A);
    g.Idle(300);
    testsignals::SignalTrace t = g.Finish(g.Position());

    // One channel: false, and nothing left of an earlier decode.
    Run(t);
    // Makes sure there are records to lose; otherwise the empty store after the one-channel decode
    // would not show that it had been cleared.
    ASSERT_GT(m.MainStore().GetAryCount(), 0);
    testsignals::SignalTrace one = t;
    one.channels.resize(1);
    EXPECT_TRUE(Run(one).empty());
    EXPECT_FALSE(result);

    // Channel numbers that are not on the bus: the first two, written back.
    m.SetSetting(ClockChannel, 7);
    m.SetSetting(DataChannel, 9);
    // The trace has its clock on channel 0 and its data on channel 1, so the fallback to the first
    // two channels gives the normal frame.
    EXPECT_EQ(Run(t), Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)));
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(DataChannel), 1);

    // Swapped numbers: the clock is the channel numbered ClockChannel.
    testsignals::SignalTrace swapped = t;
    // The data now comes first on the bus, so a decoder that took the channels by their order and
    // not by the settings would fail here.
    std::swap(swapped.channels[0], swapped.channels[1]);
    m.SetSetting(ClockChannel, 1);
    m.SetSetting(DataChannel, 0);
    EXPECT_EQ(Run(swapped), Join({{1, U, 1}}, CleanDeviceFrame(g, 0, 0x5A, P1)));

    // An empty clock, or one with a single transition: the idle mark at the Ds bar only.
    kCodec.Reset(m.Settings());
    for (const std::vector<uint32_t>& clock : {std::vector<uint32_t>{}, std::vector<uint32_t>{0}}) {
        // Does by hand what Run does, because the range start has to be set between making the
        // record and decoding it.
        testsignals::SignalTrace flat = t;
        flat.channels[0] = clock;
        bus = std::make_unique<testsignals::TraceRecord>(flat);
        bus->Record().m_nRangeStart = 77;
        m.Toolbar() = {};
        m.AttachBusRecord(&bus->Record());
        // A clock without edges is a decode that finds nothing, not a failure: unlike the missing
        // channel above, it returns true.
        EXPECT_TRUE(DecodePs2(m, bus->Record()));
        EXPECT_EQ(testsignals::Records(m.MainStore()), (std::vector<Rec>{{77, U, 1}})) << clock.size();
    }
}

// Three frames are drawn but the bars let in only the middle one, so a record from either
// neighbour shows as a difference.
TEST_F(Ps2Decode, RangeAndStartPositionLimitTheScan)
{
    Ps2Signal g;
    g.Idle(100);
    g.DeviceBytes({0x11, 0x22, 0x33}, 200);
    testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    // Between the bars only: the second frame.
    bus = std::make_unique<testsignals::TraceRecord>(t);
    bus->Record().m_bDecodeRange = true;
    // Ten samples ahead of the second start, so its edge lies inside the range; the end bar stands
    // as far ahead of the third start, which stays out. The first idle mark then lies on the start
    // bar and not at sample 1.
    bus->Record().m_nRangeStart = FieldAt(g, Ps2FieldKind::Start, 1) - 10;
    bus->Record().m_nRangeEnd = FieldAt(g, Ps2FieldKind::Start, 2) - 10;
    m.AttachBusRecord(&bus->Record());
    EXPECT_TRUE(DecodePs2(m, bus->Record()));
    EXPECT_EQ(testsignals::Records(m.MainStore()),
              Join({{bus->Record().m_nRangeStart, U, 1}}, CleanDeviceFrame(g, 1, 0x22, P1)));
    for (const Rec& r : testsignals::Records(m.MainStore()))
        EXPECT_LE(r.pos, bus->Record().m_nRangeEnd);
}

namespace {

// The value records of a decode (data, keys, mouse fields): kind and value.
std::vector<std::pair<int16_t, int64_t>> Values(const CBusDataArray& store)
{
    std::vector<std::pair<int16_t, int64_t>> out;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const int16_t k = store.GetBusFlagByAry(i);
        if (k >= 3300 && k <= 3315)
            out.emplace_back(k, store.GetBusDataByAry(i));
        else if (k >= kind::Data)
            out.emplace_back(k, store.GetBusDataByAry(i));
    }
    return out;
}

} // namespace

// The key record replaces the data record of the byte that completes a sequence; prefix bytes stay
// data.
TEST_F(Ps2Decode, KeyboardSequences)
{
    using V = std::vector<std::pair<int16_t, int64_t>>;
    // In these rows a release kind is the press kind plus 200: A is 4200 and 4400, Print Screen
    // 4268 and 4468. The E0 prefix decides between keys that share a code: 0x7C is 4268 after E0
    // and 4283 alone. Pause gives a single record, on its eighth byte, and the 0x14 inside it is
    // not read as a key.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        V want;
    } cases[] = {
        {"A pressed and released", {0x1C, 0xF0, 0x1C}, {{4200, 0x1C}, {D, 0xF0}, {4400, 0x1C}}},
        {"E0 F0 74: Release R ARROW", {0xE0, 0xF0, 0x74}, {{D, 0xE0}, {D, 0xF0}, {4480, 0x74}}},
        {"extended press: R CTRL", {0xE0, 0x14}, {{D, 0xE0}, {4250, 0x14}}},
        {"Print Screen press", {0xE0, 0x12, 0xE0, 0x7C}, {{D, 0xE0}, {D, 0x12}, {D, 0xE0}, {4268, 0x7C}}},
        {"Print Screen release",
         {0xE0, 0xF0, 0x7C, 0xE0, 0xF0, 0x12},
         {{D, 0xE0}, {D, 0xF0}, {D, 0x7C}, {D, 0xE0}, {D, 0xF0}, {4468, 0x12}}},
        {"Pause",
         {0xE1, 0x14, 0x77, 0xE1, 0xF0, 0x14, 0xF0, 0x77},
         {{D, 0xE1}, {D, 0x14}, {D, 0x77}, {D, 0xE1}, {D, 0xF0}, {D, 0x14}, {D, 0xF0}, {4270, 0x77}}},
        {"a broken Pause stays data, the next key is read",
         {0xE1, 0x14, 0x77, 0xE1, 0xF0, 0x14, 0xF0, 0x78, 0x1C},
         {{D, 0xE1}, {D, 0x14}, {D, 0x77}, {D, 0xE1}, {D, 0xF0}, {D, 0x14}, {D, 0xF0}, {D, 0x78}, {4200, 0x1C}}},
        {"Pause broken early", {0xE1, 0x14, 0x99, 0x1C}, {{D, 0xE1}, {D, 0x14}, {D, 0x99}, {4200, 0x1C}}},
        {"unknown codes", {0x00, 0xFF, 0x60}, {{D, 0x00}, {D, 0xFF}, {D, 0x60}}},
        {"an extended code that is no extended key keeps the prefix; its break falls back",
         {0xE0, 0x1C, 0xF0, 0x1C},
         {{D, 0xE0}, {D, 0x1C}, {D, 0xF0}, {4400, 0x1C}}},
        {"F7 and KP* (no prefix)", {0x83, 0x7C}, {{4262, 0x83}, {4283, 0x7C}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        // Both settings are needed: the first turns the reading of bytes on, the second picks the
        // keyboard (1) and not the mouse (0).
        m.SetSetting(DeviceDecoding, 1);
        m.SetSetting(DeviceKind, 1);
        m.Toolbar() = {};
        Ps2Signal g;
        g.Idle(100);
        g.DeviceBytes(c.bytes, 300);
        Run(g.Finish(g.Position()));
        EXPECT_EQ(Values(m.MainStore()), c.want);
    }
    // Host-to-device bytes are never keys.
    Ps2Signal g;
    g.Idle(100);
    // The same byte gives a key press, 4200, when the device sends it, so only the direction of
    // the frame makes the difference here.
    g.HostByte(0x1C);
    g.Idle(300);
    m.SetSetting(DeviceDecoding, 1);
    m.SetSetting(DeviceKind, 1);
    Run(g.Finish(g.Position()));
    EXPECT_EQ(Values(m.MainStore()), (V{{D, 0x1C}}));
}

// Four bytes make a packet, and it stands only if no further byte follows within a millisecond;
// otherwise its fields turn back into plain data.
TEST_F(Ps2Decode, MousePackets)
{
    using V = std::vector<std::pair<int16_t, int64_t>>;
    // 200 samples stay well under the millisecond that separates packets and 1500 go well over it.
    constexpr uint32_t kShort = 200, kLong = 1500;  // gaps; one millisecond is 1000 samples
    const struct {
        const char* name;
        // The first byte gives four records: buttons from bits 0 to 2, one sign each from bits 4
        // and 5, and overflow from bits 6 and 7. For 0xFE that is buttons 6, both signs 1 and
        // overflow 3. The kind changes with the value, such as 3308 for a sign of 0 and 3309 for
        // 1.
        std::function<void(Ps2Signal&)> build;
        V want;
        int deviceKind = 0;
    } cases[] = {
        {"four bytes: buttons, signs, overflow, X, Y, Z",
         [](Ps2Signal& g) { g.DeviceBytes({0x09, 0x10, 0x20, 0x01}, kShort); },
         {{3300, 1}, {3308, 0}, {3310, 0}, {3315, 0}, {4197, 0x10}, {4198, 0x20}, {4199, 0x01}}},
        {"signs and overflow bits",
         [](Ps2Signal& g) { g.DeviceBytes({0xFE, 0x10, 0x20, 0x01}, kShort); },
         {{3306, 6}, {3309, 1}, {3311, 1}, {3314, 3}, {4197, 0x10}, {4198, 0x20}, {4199, 0x01}}},
        {"three bytes and a gap stay data", [](Ps2Signal& g) { g.DeviceBytes({0x09, 0x10, 0x20}, kLong); },
         {{D, 0x09}, {D, 0x10}, {D, 0x20}}},
        {"three bytes, a gap, then four bytes",
         [](Ps2Signal& g) {
             g.DeviceBytes({0x0A, 0x10, 0x20}, kShort);
             // The gap drops the unfinished packet, so the next byte opens a new one instead of
             // becoming the fourth of the old.
             g.Idle(kLong);
             g.DeviceBytes({0x09, 0x11, 0x22, 0x33}, kShort);
         },
         {{D, 0x0A}, {D, 0x10}, {D, 0x20}, {3300, 1}, {3308, 0}, {3310, 0}, {3315, 0}, {4197, 0x11}, {4198, 0x22},
          {4199, 0x33}}},
        {"a packet followed within a millisecond turns back into data",
         [](Ps2Signal& g) { g.DeviceBytes({0x09, 0x10, 0x20, 0x01, 0x00}, kShort); },
         {{D, 0x09}, {D, 0x10}, {D, 0x20}, {D, 0x01}, {D, 0x00}}},
        {"a packet followed after a millisecond keeps its fields",
         [](Ps2Signal& g) {
             g.DeviceBytes({0x09, 0x10, 0x20, 0x01}, kShort);
             g.Idle(kLong);
             g.DeviceBytes({0x00}, kShort);
         },
         {{3300, 1}, {3308, 0}, {3310, 0}, {3315, 0}, {4197, 0x10}, {4198, 0x20}, {4199, 0x01}, {D, 0x00}}},
        {"a first byte without bit 3 is data", [](Ps2Signal& g) { g.DeviceBytes({0x01, 0x10}, kShort); },
         {{D, 0x01}, {D, 0x10}}},
        {"a device kind outside 0..1 is a mouse", [](Ps2Signal& g) { g.DeviceBytes({0x09, 0x10, 0x20, 0x01}, kShort); },
         {{3300, 1}, {3308, 0}, {3310, 0}, {3315, 0}, {4197, 0x10}, {4198, 0x20}, {4199, 0x01}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        m.SetSetting(DeviceDecoding, 1);
        m.SetSetting(DeviceKind, c.deviceKind);
        Ps2Signal g;
        g.Idle(100);
        c.build(g);
        Run(g.Finish(g.Position() + 100));
        EXPECT_EQ(Values(m.MainStore()), c.want);
        EXPECT_TRUE(result);
    }

    // The buttons record lies on bit 0, the signs on bits 4 and 5, the overflow on bit 6.
    kCodec.Reset(m.Settings());
    m.SetSetting(DeviceDecoding, 1);
    Ps2Signal g;
    g.Idle(100);
    g.DeviceBytes({0x09, 0x10, 0x20, 0x01}, kShort);
    Run(g.Finish(g.Position() + 100));
    const uint32_t bit0 = FieldAt(g, Ps2FieldKind::Data);
    const std::vector<Rec> r = testsignals::Records(m.MainStore());
    // Guards the indexing below. r[0] is the idle mark and r[1] the start, so the first byte's
    // four fields are r[2] to r[5].
    ASSERT_GE(r.size(), 7u);
    EXPECT_EQ(r[2], (Rec{bit0, 3300, 1}));
    // Bit n lies n clock periods after bit 0, as the bits come least significant first.
    EXPECT_EQ(r[3], (Rec{bit0 + 4 * g.Period(), 3308, 0}));
    EXPECT_EQ(r[4], (Rec{bit0 + 5 * g.Period(), 3310, 0}));
    EXPECT_EQ(r[5], (Rec{bit0 + 6 * g.Period(), 3315, 0}));
    // The parity record follows the four fields directly. 0x09 has two ones, so the parity bit is
    // 1.
    EXPECT_EQ(r[6].kind, P1);
}

TEST_F(Ps2Decode, AStopAtTheEndPutsAnOpenMousePacketBack)
{
    m.SetSetting(DeviceDecoding, 1);
    Ps2Signal g;
    g.Idle(100);
    g.DeviceBytes({0x09, 0x10}, 200);
    // The decode ends on the second byte's stop bit: the open packet is plain data again.
    const int64_t end = FieldAt(g, Ps2FieldKind::Stop, 1);
    const std::vector<Rec> got = Run(g.Finish(g.Position()), end);
    EXPECT_FALSE(result);
    using V = std::vector<std::pair<int16_t, int64_t>>;
    EXPECT_EQ(Values(m.MainStore()), (V{{D, 0x09}, {D, 0x10}}));
    ASSERT_FALSE(got.empty());
    // As with any frame cut at its stop bit, the direction record lies on the end position and
    // comes last.
    EXPECT_EQ(got.back(), (Rec{static_cast<uint32_t>(end), DTH, DTH}));
}

// Feeds random transitions, rates, bars and settings. The only demand on the output is that no
// record lies beyond the end of the decode; the return value is not checked, since either can be
// right.
TEST_F(Ps2Decode, HostileTransitionListsAndSettings)
{
    // The seed is fixed, so a failing round comes back on the next run under the same round
    // number.
    std::mt19937_64 rng(46);
    // Zero, negative, tiny and NaN rates are included because times in microseconds are turned
    // into samples through the rate.
    static constexpr double kRates[] = {1e6, 0, -1e6, 1e9, 1e-300, std::numeric_limits<double>::quiet_NaN(), 3e5};
    const std::vector<uint8_t> saved(m.Settings(), m.Settings() + kSettingsSize);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {5000, 4, 300, 40, kRates});
        uint8_t* block = m.Settings();
        // Overwrites the raw block and so gets past SetSetting: any field can hold any bit
        // pattern, and floating-point ones may be NaN or infinite.
        for (int i = 0; i < kSettingsSize; ++i)
            block[i] = static_cast<uint8_t>(rng());
        if (rng() % 2) {
            // Plausible values in the fields that steer the decode.
            m.SetSetting(ClockChannel, 0);
            m.SetSetting(DataChannel, 1);
            // Gives -10 to 89, so limits not above 0 come up too. The cast comes before the
            // subtraction because the unsigned result would otherwise wrap round.
            m.SetSetting(MaxClockWidthUs, static_cast<int64_t>(rng() % 100) - 10);
            m.SetSetting(DeviceDecoding, rng() % 2);
            m.SetSetting(TimingCheck, rng() % 2);
        }
        m.Toolbar() = {};
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 6000);
        m.AttachBusRecord(&r);
        DecodePs2(m, r);
        // With the range on, the end bar is the limit even where it lies past the trace, as the
        // bars are drawn separately from the trace length.
        const uint32_t end = r.m_bDecodeRange ? r.m_nRangeEnd : t.length;
        for (const Rec& rec : testsignals::Records(m.MainStore()))
            ASSERT_LE(rec.pos, end);
    }
    // A failed ASSERT_LE leaves the test before this line; the reset in TearDown then puts the
    // settings right.
    std::copy(saved.begin(), saved.end(), m.Settings());
}

// Device frames on a clock of three to five samples a period: every frame's
// records as sent, at its clock edges (a sample off at three samples).
TEST_F(Ps2Decode, FramesAtThreeToFiveSamplesAClockPeriod)
{
    for (const double samples : {3.0, 4.0, 5.0}) {
        SCOPED_TRACE(testing::Message() << samples << " samples a clock");
        kCodec.Reset(m.Settings());
        // The clock stays at 12.5 kHz and the sample rate is lowered to fit, so three samples a
        // period means 37.5 kHz.
        Ps2Signal g({12.5e3 * samples, 12.5e3});
        g.Idle(20);
        const std::vector<uint8_t> bytes = {0x1C, 0xF0, 0x5A, 0x01};
        g.DeviceBytes(bytes, 20);
        // Makes sure the generator really drew so short a period; a longer one would make the test
        // pass too easily.
        ASSERT_LE(g.Period(), static_cast<uint32_t>(samples) + 1);
        std::vector<Rec> want = {{1, U, 1}};
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Odd parity again: an even count of ones needs a parity bit of 1. For these bytes the
            // counts are 3, 4, 4 and 1, giving P0, P1, P1 and P0.
            const int ones = __builtin_popcount(bytes[i]);
            want = Join(want, CleanDeviceFrame(g, static_cast<int>(i), bytes[i], ones % 2 == 0 ? P1 : P0));
        }
        // At three samples a clock the half periods are one and two samples: a
        // record may sit a sample from the edge the generator names.
        EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position() + 20)), want, samples < 4 ? 1 : 0), "");
    }
}
