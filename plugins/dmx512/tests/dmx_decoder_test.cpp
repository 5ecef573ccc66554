// The DMX512 decoder core over generated lines: packets, break and mark
// boundaries, the slot limit, parity, the D- line, the range end, the
// measured bit time and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "dmx_module.h"
#include "testsignals/dmx_signal.h"
#include "testsignals/trace_record.h"

using testsignals::DmxLine;
using testsignals::DmxPacketEdges;
using testsignals::DmxSignal;
using testsignals::Rec;
using namespace dmxmod;

namespace {

constexpr int16_t UK = kind::Unknow, BRK = kind::Break, MAB = kind::Mab, S = kind::Start, SC = kind::StartCode,
                  D = kind::Data, ST = kind::Stop, MT = kind::Mtbf, OP = kind::OddParity, EP = kind::EvenParity,
                  E0 = kind::Error0, E1 = kind::Error1;

// 250 kbit/s at 10 MHz: a bit is exactly 40 samples.
constexpr uint32_t kT = 40;

class DmxDecode : public ::testing::Test {
protected:
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override { m.ResetSettings(); }

    void Configure(const DmxLine& line)
    {
        m.SetSetting(Parity, line.parity);
        m.SetSetting(Decoding, line.inverted ? 1 : 0);
        m.SetSetting(BitRate, static_cast<int64_t>(line.bitRate / 1000));
    }

    // One decode; the range bars at the capture's ends as the host sets them.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& edit = {})
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        r.m_nRangeEnd = t.length;
        if (edit)
            edit(r);
        m.AttachBusRecord(&r);
        result = DecodeDmx(m, r);
        return testsignals::Records(m.MainStore());
    }

    DmxModule& m = DmxModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// The records of one slot starting at a, then the mark after it (MTBF or
// Unknow at its end), where the slot's arithmetic puts them at T samples a
// bit: the first data bit at a + T, the parity or first stop bit 8 bits on
// from that, each later bit a bit on from the one before, each truncated.
void AddSlot(std::vector<Rec>& out, uint32_t a, const DmxLine& line, int16_t kind, uint8_t value, int16_t after,
             int16_t parityKind = 0, double T = kT)
{
    auto on = [T](uint32_t p, int bits) { return static_cast<uint32_t>(std::trunc(p + bits * T)); };
    const uint32_t b = on(a, 1), t = on(b, 8);
    out.push_back({a, S, 0});
    out.push_back({b, kind, value});
    if (line.parity != 2) {
        const int16_t p = parityKind ? parityKind : (line.parity == 0 ? OP : EP);
        out.push_back({t, p, p});
        out.push_back({on(t, 1), ST, 0});
        out.push_back({on(on(t, 1), 1), after, 0});
    } else {
        out.push_back({t, ST, 0});
        out.push_back({on(t, 2), after, 0});
    }
}

// A packet's records; the last slot's mark is `last`.
void AddPacket(std::vector<Rec>& out, const DmxPacketEdges& e, const DmxLine& line, uint8_t sc,
               const std::vector<uint8_t>& data, int16_t between, int16_t last, double T = kT)
{
    out.push_back({e.breakEdge, BRK, 0});
    out.push_back({e.mabEdge, MAB, 0});
    for (size_t i = 0; i < e.slotStarts.size(); ++i)
        AddSlot(out, e.slotStarts[i], line, i == 0 ? SC : D, i == 0 ? sc : data[i - 1],
                i + 1 == e.slotStarts.size() ? last : between, 0, T);
}

} // namespace

TEST_F(DmxDecode, PacketsAndTheirBoundaries)
{
    const DmxLine plain{10e6, 250e3, 2, false};
    const std::vector<uint8_t> data = {0x10, 0xFF, 0x00, 0x81};
    const struct {
        const char* name;
        DmxLine line;
        double breakBits, mabBits, gapBits;
        bool decodes; // false: only what `want` lists below
    } cases[] = {
        {"8N2 back to back", plain, 22, 3, 0, true},
        {"8N2 with marks between slots", plain, 25, 2, 1.5, true},
        {"odd parity", {10e6, 250e3, 0, false}, 22, 3, 0.5, true},
        {"even parity", {10e6, 250e3, 1, false}, 22, 3, 0, true},
        {"D- line", {10e6, 250e3, 2, true}, 22, 3, 1, true},
        {"break of 11.5 bits", plain, 11.5, 3, 0, true},
        {"MAB of 1.5 bits", plain, 22, 1.5, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        DmxSignal g(c.line);
        g.IdleBits(10);
        const DmxPacketEdges e1 = g.Packet(0x00, data, c.breakBits, c.mabBits, c.gapBits);
        g.IdleBits(5);
        const DmxPacketEdges e2 = g.Packet(0xCC, {0x42}, c.breakBits, c.mabBits, c.gapBits);
        g.IdleBits(20);
        Configure(c.line);
        std::vector<Rec> want = {{0, UK, 0}};
        const int16_t between = c.gapBits > 0 ? MT : UK;
        // The first packet ends at the next break: its mark, then the break
        // edge read as a slot that fails (Unknow), then found as a Break.
        AddPacket(want, e1, c.line, 0x00, data, between, MT);
        want.push_back({e2.breakEdge, UK, 0});
        AddPacket(want, e2, c.line, 0xCC, {0x42}, between, UK);
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
}

// At fractional bit times (9.6 and 7.27 samples a bit, as 250 kbit/s at 2.4
// and 1.8175 MHz gives them) every record stands where the slot's
// arithmetic puts it: the Stop 8 bits on from the truncated first data bit
// (or a bit on from the truncated parity bit), the MTBF a stop length on
// from the truncated Stop. Taken from the start edge each, 350 Stop and 349
// MTBF records of a real capture stood a sample later.
TEST_F(DmxDecode, RecordsAtFractionalBitTimesWhereTheSlotsArithmeticPutsThem)
{
    const std::vector<uint8_t> data = {0x10, 0xFF, 0x00, 0x81, 0x5A, 0xC3, 0x07};
    for (const double T : {9.6, 7.27})
        for (const int parity : {2, 0, 1})
            for (const double phase : {0.0, 0.5}) {
                SCOPED_TRACE(::testing::Message() << T << " samples a bit, parity " << parity << ", phase " << phase);
                m.ResetSettings();
                const DmxLine line{T * 250e3, 250e3, parity, false, {0.0, phase}};
                DmxSignal g(line);
                g.IdleBits(10);
                const DmxPacketEdges e1 = g.Packet(0x00, data, 22, 3, 1.5);
                g.IdleBits(5);
                const DmxPacketEdges e2 = g.Packet(0xCC, {0x42, 0x17}, 22, 3, 1.5);
                g.IdleBits(20);
                Configure(line);
                std::vector<Rec> want = {{0, UK, 0}};
                AddPacket(want, e1, line, 0x00, data, MT, MT, T);
                want.push_back({e2.breakEdge, UK, 0});
                AddPacket(want, e2, line, 0xCC, {0x42, 0x17}, MT, UK, T);
                EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position())), want), "");
            }
}

TEST_F(DmxDecode, BreakAndMarkLimitsAreStrict)
{
    const DmxLine line{10e6, 250e3, 2, false};
    Configure(line);
    // A break of exactly 11 bit times is no break; the slots after it are not
    // breaks either: only the opening record.
    {
        DmxSignal g(line);
        g.IdleBits(10);
        g.Packet(0x00, {1, 2, 3}, 11, 3);
        g.IdleBits(20);
        EXPECT_EQ(Run(g.Finish(g.Position())), (std::vector<Rec>{{0, UK, 0}}));
    }
    // A mark after break of exactly one bit fails: Unknow at the next edge,
    // which is not examined as a break.
    {
        DmxSignal g(line);
        g.IdleBits(10);
        const DmxPacketEdges e = g.Packet(0x00, {1, 2}, 22, 1);
        g.IdleBits(20);
        const std::vector<Rec> want = {{0, UK, 0}, {e.breakEdge, BRK, 0}, {e.slotStarts[0], UK, 0}};
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
    // Traffic without any low pulse longer than 11 bits.
    {
        DmxSignal g(line);
        g.IdleBits(10);
        for (int i = 0; i < 40; ++i)
            g.Slot(static_cast<uint8_t>(i * 7));
        g.IdleBits(20);
        EXPECT_EQ(Run(g.Finish(g.Position())), (std::vector<Rec>{{0, UK, 0}}));
    }
}

TEST_F(DmxDecode, StandardFormatEndsThePacketAfter512Slots)
{
    const DmxLine line{10e6, 250e3, 2, false};
    std::vector<uint8_t> data(514);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    DmxSignal g(line);
    g.IdleBits(10);
    const DmxPacketEdges e = g.Packet(0x00, data, 22, 3, 1);
    g.IdleBits(20);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    Configure(line);
    m.SetSetting(SlotCount, 3); // not read in the standard format
    const std::vector<Rec> got = Run(t);
    // Opening, Break, MAB, 513 slots of 4 records, the packet's end mark at
    // the last slot's end (beside its MTBF).
    ASSERT_EQ(got.size(), 3u + 513 * 4 + 1);
    EXPECT_EQ(got[3 + 512 * 4 + 1], (Rec{e.slotStarts[512] + kT, D, data[511]}));
    EXPECT_EQ(got[got.size() - 2], (Rec{e.slotStarts[512] + 11 * kT, MT, 0}));
    EXPECT_EQ(got.back(), (Rec{e.slotStarts[512] + 11 * kT, UK, 0}));

    // The extension format ends it after the configured count; a count below 1 means 512.
    m.SetSetting(Format, 1);
    EXPECT_EQ(Run(t).size(), 3u + 4 * 4 + 1);
    m.SetSetting(SlotCount, 0);
    EXPECT_EQ(Run(t), got);
}

TEST_F(DmxDecode, ParityErrorsAndTheRangeEnd)
{
    const DmxLine line{10e6, 250e3, 1, false};
    Configure(line);
    DmxSignal g(line);
    g.IdleBits(10);
    const DmxPacketEdges e = g.Packet(0x00, {0x03}, 22, 3);
    const uint32_t bad = g.SlotBadParity(0x07); // three ones: even parity sends 1, the wrong bit 0
    const uint32_t last = g.Slot(0x55);
    g.IdleBits(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    std::vector<Rec> want = {{0, UK, 0}};
    AddPacket(want, e, line, 0x00, {0x03}, UK, UK);
    AddSlot(want, bad, line, D, 0x07, UK, E1);
    AddSlot(want, last, line, D, 0x55, UK);
    EXPECT_EQ(Run(t), want);

    // The range ends less than 9.5 bits after the last slot's first data bit:
    // that slot is refused and ends the packet with Unknow at its edge.
    want.resize(want.size() - 5);
    want.push_back({last, UK, 0});
    EXPECT_EQ(Run(t, [&](CBPOParamters& r) { r.m_nRangeEnd = last + kT + 9 * kT; }), want);
}

TEST_F(DmxDecode, InvertedLineGivesTheSameRecords)
{
    std::vector<Rec> runs[2];
    for (int inverted = 0; inverted < 2; ++inverted) {
        const DmxLine line{10e6, 250e3, 0, inverted == 1};
        DmxSignal g(line);
        g.IdleBits(10);
        g.Packet(0x00, {0x01, 0x80, 0xA5, 0x5A}, 22, 3, 2);
        g.IdleBits(20);
        m.ResetSettings();
        Configure(line);
        runs[inverted] = Run(g.Finish(g.Position()));
    }
    EXPECT_GT(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(DmxDecode, MeasuredBitTime)
{
    const DmxLine line{10e6, 250e3, 2, false};
    DmxSignal g(line);
    g.IdleBits(10);
    g.Packet(0x00, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, 22, 3);
    g.IdleBits(20);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    Configure(line);
    m.SetSetting(Format, 1);
    m.SetSetting(AutoRate, 1);
    m.SetSetting(BitRate, 100);
    const std::vector<Rec> got = Run(t);
    EXPECT_DOUBLE_EQ(kCodec.Double(m.Settings(), MeasuredRate), 250.0);
    ASSERT_GT(got.size(), 6u);
    EXPECT_EQ(got[4].kind, SC);
    // Only in the extension format.
    m.SetSetting(Format, 0);
    kCodec.SetDouble(m.Settings(), MeasuredRate, 7.5);
    Run(t);
    EXPECT_DOUBLE_EQ(kCodec.Double(m.Settings(), MeasuredRate), 7.5);

    // Zero-length space pulses measure no bit: the configured one and the shown rate stay.
    // (Three transitions at one sample leave zero-length intervals whose level is space.)
    testsignals::SignalTrace z{20000, 10e6, {}};
    std::vector<uint32_t> tr = {0};
    for (uint32_t p = 100; tr.size() < 200; p += 50)
        tr.insert(tr.end(), {p, p, p});
    z.channels = {tr};
    m.SetSetting(Format, 1);
    Run(z);
    EXPECT_DOUBLE_EQ(kCodec.Double(m.Settings(), MeasuredRate), 7.5);
}

TEST_F(DmxDecode, RatesAndFieldsFromADamagedBlock)
{
    const DmxLine line{10e6, 250e3, 2, false};
    DmxSignal g(line);
    g.IdleBits(10);
    g.Packet(0x00, {0x11, 0x22}, 22, 3);
    g.IdleBits(20);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    Configure(line);
    const std::vector<Rec> good = Run(t);
    ASSERT_EQ(good.size(), 3u + 3 * 4);
    const struct {
        Field field;
        int64_t value;
    } damaged[] = {{BitRate, 0}, {BitRate, -250}, {Parity, 3}, {Parity, -1}};
    for (const auto& d : damaged) {
        Configure(line);
        m.SetSetting(d.field, d.value);
        EXPECT_EQ(Run(t), good) << d.field << " " << d.value;
        EXPECT_EQ(m.Setting(d.field), d.value); // the block stays as loaded
    }
    Configure(line);
    // A bit below one sample: only the opening record.
    for (double fs : {0.0, -10e6, 2e5}) {
        testsignals::SignalTrace u = t;
        u.sampleRate = fs;
        EXPECT_EQ(Run(u), (std::vector<Rec>{{0, UK, 0}})) << fs;
    }
    // A start past the limit: nothing, false.
    Run(t, [](CBPOParamters& r) {
        r.m_bDecodeRange = true;
        r.m_nRangeStart = 500;
        r.m_nRangeEnd = 400;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(m.MainStore().GetAryCount(), 0);
}

TEST_F(DmxDecode, QuietLinesAndChannels)
{
    for (const auto& tr : std::vector<std::vector<uint32_t>>{{}, {0}, {0, 0}, {0, 700, 720}}) {
        EXPECT_EQ(Run({5000, 10e6, {tr}}), (std::vector<Rec>{{0, UK, 0}}));
        EXPECT_TRUE(result);
    }
    // One falling edge: the low rest to the end is a break, and the scan ends there.
    EXPECT_EQ(Run({5000, 10e6, {{0, 700}}}), (std::vector<Rec>{{0, UK, 0}, {700, BRK, 0}, {5000, UK, 0}}));
    EXPECT_EQ(Run({5000, 10e6, {}}), (std::vector<Rec>{{0, UK, 0}}));
    m.SetSetting(Channel, 5);
    Run({5000, 10e6, {{0}, {0}}});
    EXPECT_EQ(m.Setting(Channel), 0);
}

TEST_F(DmxDecode, HostileInputEndsWithinTheLimit)
{
    static constexpr double kHostileRates[] = {0.0, 1e6, 2e6, 4e6, 1e7, 2e7};
    std::mt19937_64 rng(43);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {30000, 3, 500, 120, kHostileRates});
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        if (rng() % 2) {
            m.SetSetting(BitRate, 50 + rng() % 400);
            m.SetSetting(Parity, rng() % 3);
            m.SetSetting(Format, rng() % 2);
            m.SetSetting(SlotCount, rng() % 20);
        }
        const auto got = Run(t, [&](CBPOParamters& r) {
            testsignals::RandomizeBars(r, rng, 30000);
            if (rng() % 3 == 0)
                r.m_nRangeEnd = 0xFFFFFFFFu; // a bar far past the capture
        });
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, t.length);
    }
}

// Packets read at low and fractional rates, the sender's clock 2 % slow and
// 2 % fast (what a transmitter may be off) and at any phase, with and without
// parity: every field as sent, in order, and no mark between slots sent back
// to back.
TEST_F(DmxDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(143, false, 0.02))) {
        for (const int parity : {2, 1}) {
            SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                              << ", phase " << rc.clock.phase << ", parity " << parity);
            m.ResetSettings();
            const DmxLine line{rc.samplesPerBit * 250e3, 250e3, parity, false, rc.clock};
            DmxSignal g(line);
            g.IdleBits(10);
            std::vector<uint8_t> data(12);
            for (uint8_t& d : data)
                d = static_cast<uint8_t>(rng());
            const DmxPacketEdges e1 = g.Packet(0x00, data, 22, 3, 0);
            g.IdleBits(5);
            const DmxPacketEdges e2 = g.Packet(0xCC, {0x42, 0x17}, 22, 3, 1);
            g.IdleBits(20);
            Configure(line);
            std::vector<Rec> want = {{0, UK, 0}};
            AddPacket(want, e1, line, 0x00, data, UK, MT);
            want.push_back({e2.breakEdge, UK, 0});
            AddPacket(want, e2, line, 0xCC, {0x42, 0x17}, MT, UK);
            EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))), testsignals::KindsAndValues(want));
        }
    }
}

// Bit times just under a whole number of samples (2.94 to 5.94), the sender
// on time at every quarter phase, with and without parity: every slot once,
// its fields and the mark between the packets.
TEST_F(DmxDecode, BitTimesJustUnderWholeSamples)
{
    for (const double told : {3 / 1.02, 3 / 1.01, 4 / 1.01, 5 / 1.01, 6 / 1.01})
        for (const double phase : {0.0, 0.25, 0.5, 0.75})
            for (const int parity : {2, 1}) {
                SCOPED_TRACE(::testing::Message() << told << " samples a bit, phase " << phase << ", parity " << parity);
                m.ResetSettings();
                const DmxLine line{told * 250e3, 250e3, parity, false, {0.0, phase}};
                DmxSignal g(line);
                g.IdleBits(10);
                const std::vector<uint8_t> data = {0x55, 0x00, 0xFF, 0x12, 0xA5};
                const DmxPacketEdges e1 = g.Packet(0x00, data, 22, 3, 0);
                g.IdleBits(5);
                const DmxPacketEdges e2 = g.Packet(0xCC, {0x42, 0x17}, 22, 3, 1);
                g.IdleBits(20);
                Configure(line);
                std::vector<Rec> want = {{0, UK, 0}};
                AddPacket(want, e1, line, 0x00, data, UK, MT);
                want.push_back({e2.breakEdge, UK, 0});
                AddPacket(want, e2, line, 0xCC, {0x42, 0x17}, MT, UK);
                EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))), testsignals::KindsAndValues(want));
            }
}

// At the sampling rates offered for 250 kbit/s, whole-number bit times among
// them, 24 slots sent back to back by a transmitter on time or up to 2 % slow
// or fast leave no mark between slots, and slots a bit apart leave one each.
TEST_F(DmxDecode, BackToBackSlotsAtTheSamplingRatesForSlowAndFastSenders)
{
    std::mt19937 rng(145);
    std::vector<uint8_t> data(24);
    for (uint8_t& d : data)
        d = static_cast<uint8_t>(rng());
    for (const double rate : {1e6, 2e6, 2.5e6, 10e6, 3.3e6}) {
        for (const double offset : {0.0, -0.001, 0.001, -0.005, 0.005, -0.01, 0.01, -0.02, 0.02}) {
            for (const double phase : {0.0, 0.5, 0.9}) {
                const DmxLine line{rate, 250e3, 2, false, {offset, phase}};
                SCOPED_TRACE(::testing::Message() << rate << " Hz, clock " << offset << ", phase " << phase);
                m.ResetSettings();
                DmxSignal g(line);
                g.IdleBits(10);
                const DmxPacketEdges e1 = g.Packet(0x00, data, 22, 3, 0);
                g.IdleBits(5);
                const DmxPacketEdges e2 = g.Packet(0x00, {0x42, 0x17, 0x99}, 22, 3, 1);
                g.IdleBits(20);
                Configure(line);
                std::vector<Rec> want = {{0, UK, 0}};
                AddPacket(want, e1, line, 0x00, data, UK, MT);
                want.push_back({e2.breakEdge, UK, 0});
                AddPacket(want, e2, line, 0x00, {0x42, 0x17, 0x99}, MT, UK);
                EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))),
                          testsignals::KindsAndValues(want));
            }
        }
    }
}

// The automatic rate (extension format) over a table of lines: 23 bit times
// from 3 to 50 samples, senders 2 % slow to 2 % fast, four phases, with and
// without parity; clean lines, each slot's clock starting on a sample, and
// noisy ones from a sender whose clock runs on, every edge moved at random
// by up to 0.15 bit. The records are those the set rate reads at the
// sender's true rate (kinds and values), and the rate shown stays the space
// pulses' whole-sample mean. A noisy line whose reading a bit time 0.5 % off
// the sender's changes (an edge that close to a sample point) can be read
// either way by any reader that measures it: there the records are the set
// rate's at the bit time the automatic rate fitted, which lies within 0.5 %
// of the sender's. Where fewer than 20 space pulses lie within 15 % of the
// shortest one or of twice it, the measurement keeps the configured rate.
TEST_F(DmxDecode, AutomaticRateReadsAsTheTrueRate)
{
    const double kBitTimes[] = {3,  3.3, 3.7, 4,    4.5,  5,    5.2, 6,    7.3,   8,    8.68, 9.5,
                                10, 10.4, 10.5, 10.7, 11.3, 12.5, 16, 20, 25.25, 33.3, 50};
    const double kBitRate = 250e3;
    unsigned seed = 153;
    int undecided = 0, lines = 0;
    for (const double jitter : {0.0, 0.15})
        for (const int parity : {2, 1})
            for (const double spb : kBitTimes)
                for (const double offset : {-0.02, -0.01, 0.0, 0.01, 0.02})
                    for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
                        SCOPED_TRACE(::testing::Message() << spb << " samples a bit, clock " << offset << ", phase "
                                                          << phase << ", parity " << parity << ", jitter " << jitter
                                                          << ", seed " << seed + 1);
                        DmxLine line{spb * kBitRate, kBitRate, parity, false, {offset, phase}};
                        line.edgeJitter = jitter;
                        line.jitterSeed = ++seed;
                        line.freeRunning = jitter > 0;
                        DmxSignal g(line);
                        g.IdleBits(10);
                        g.Packet(0x00, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, 22, 3);
                        g.IdleBits(5);
                        g.Packet(0x00, {0x00, 0xFF, 0x12, 0x34, 0xA5, 0xC3, 0x0F, 0x99}, 22, 3, 1);
                        g.IdleBits(20);
                        const testsignals::SignalTrace t = g.Finish(g.Position());
                        const double trueRate = line.sampleRate / (1 + offset);
                        auto setRate = [&](double rate) {
                            m.ResetSettings();
                            Configure(line);
                            m.SetSetting(Format, 1);
                            return testsignals::KindsAndValues(
                                Run(t, [&](CBPOParamters& r) { r.m_dSampleFreq = rate; }));
                        };
                        const auto fixed = setRate(trueRate);
                        const bool decided =
                            jitter == 0 || (setRate(trueRate * 0.995) == fixed && setRate(trueRate * 1.005) == fixed);

                        m.ResetSettings();
                        Configure(line);
                        m.SetSetting(Format, 1);
                        m.SetSetting(AutoRate, 1);
                        const auto automatic = testsignals::KindsAndValues(Run(t));
                        double shown = 0;
                        ASSERT_TRUE(MeasureDmxRate(m, bus->Record(), *bus->Record().GetChannel(0), true, false, &shown));
                        const double fit = DmxAutomaticBitTime(m, bus->Record(), *bus->Record().GetChannel(0), false);
                        ++lines;
                        if (fit == 0) {
                            EXPECT_EQ(automatic, setRate(line.sampleRate));
                        } else if (decided) {
                            EXPECT_NEAR(kCodec.Double(m.Settings(), MeasuredRate), shown, 1e-6);
                            EXPECT_EQ(automatic, fixed) << "at " << fit;
                        } else {
                            ++undecided;
                            EXPECT_NEAR(fit, g.SamplesPerBit(), 0.005 * g.SamplesPerBit());
                            EXPECT_EQ(automatic, setRate(fit * kBitRate)) << "at " << fit;
                        }
                    }
    // Most lines are decided (the band is not everything).
    EXPECT_LT(undecided, lines / 4);
}
