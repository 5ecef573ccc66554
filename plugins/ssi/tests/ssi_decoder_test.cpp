// The SSI decoder core against the shared bus generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

#include "ssi_module.h"
#include "testsignals/ssi_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;
using testsignals::SsiLine;
using testsignals::SsiSignal;
using namespace ssimod;

namespace {

constexpr int16_t U = kind::Unknown, S = kind::Start, WE = kind::WordEnd, RD = kind::Rd, TD = kind::Td;

// The clock transition after position p of a trace (the rule for a word's end
// in network mode: the transition after its last sampling edge, or one more
// half period when the clock ends there).
uint32_t After(const testsignals::SignalTrace& t, uint32_t p)
{
    const std::vector<uint32_t>& c = t.channels[0];
    const auto it = std::upper_bound(c.begin(), c.end(), p);
    if (it != c.end())
        return *it;
    return p + (p - *(it - 2));
}

class SsiDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override { kCodec.Reset(m.Settings()); }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, uint32_t rangeEnd = 0xFFFFFFFF)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        // The host fills the range end from its bar even with the range off.
        bus->Record().m_nRangeEnd = rangeEnd == 0xFFFFFFFF ? t.length : rangeEnd;
        m.AttachBusRecord(&bus->Record());
        DecodeSsi(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }
    void Follow(const SsiLine& l)
    {
        m.SetSetting(DataLength, l.bits);
        m.SetSetting(SamplingEdge, l.samplingRising ? 1 : 0);
        m.SetSetting(BitOrder, l.lsbFirst ? 1 : 0);
    }

    SsiModule& m = SsiModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// Normal mode with the FS line: two idle records at the start, then Start and
// the word at its first bit and an idle record at its last bit, per frame.
std::vector<Rec> NormalRecords(const SsiSignal& g, int16_t wordKind)
{
    std::vector<Rec> out = {{1, U, 0}, {1, U, 1}};
    for (const testsignals::SsiFrame& f : g.Frames()) {
        out.push_back({f.words[0].start, S, 3});
        out.push_back({f.words[0].start, wordKind, static_cast<int64_t>(f.words[0].value)});
        out.push_back({f.words[0].end, U, 1});
    }
    return out;
}

} // namespace

TEST_F(SsiDecode, NormalModeFrameStartEdgeByFslSettingAndRole)
{
    const struct {
        int fsl;
        int role;
        bool rising;
    } table[] = {{0, 0, true}, {0, 1, true}, {1, 0, false}, {1, 1, false},
                 {2, 0, true}, {2, 1, false}, {3, 0, false}, {3, 1, true}};
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "FSL " << c.fsl << " role " << c.role);
        kCodec.Reset(m.Settings());
        SsiLine line;
        line.fsRising = c.rising;
        line.bits = 8;
        Follow(line);
        m.SetSetting(FslSetting, c.fsl);
        m.SetSetting(DataRole, c.role);
        SsiSignal g(line);
        g.Idle(40);
        g.Frame({0xA5});
        g.Idle(30);
        g.Frame({0x3C});
        g.Idle(30);
        EXPECT_EQ(Run(g.Finish(g.Position())), NormalRecords(g, c.role ? TD : RD));
    }
}

TEST_F(SsiDecode, NormalModeCases)
{
    // Rising sampling, LSB first, 32 bits with the top bit set: an unsigned 32-bit value.
    SsiLine line;
    line.bits = 32;
    line.samplingRising = true;
    line.lsbFirst = true;
    Follow(line);
    SsiSignal g(line);
    g.Idle(40);
    g.Frame({0x80000001u});
    g.Idle(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    std::vector<Rec> got = Run(t);
    EXPECT_EQ(got, NormalRecords(g, RD));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].value, 0x80000001ll);

    // FS falls before the word's last sampling edge: an idle record at the fall, no data.
    kCodec.Reset(m.Settings());
    SsiLine shortFs;
    shortFs.fsBits = 3;
    Follow(shortFs);
    SsiSignal s(shortFs);
    s.Idle(40);
    s.Frame({0x1234});
    s.Idle(30);
    const uint32_t fall = s.Frames()[0].fsEdge + 3 * s.BitSamples();
    EXPECT_EQ(Run(s.Finish(s.Position())), (std::vector<Rec>{{1, U, 0}, {1, U, 1}, {fall, U, 1}}));

    // An RD word at or past the range end is dropped, with the range flag clear; a TD word is not.
    kCodec.Reset(m.Settings());
    Follow(SsiLine{});
    SsiSignal r;
    r.Idle(40);
    r.Frame({0x0F0F});
    r.Idle(30);
    const testsignals::SignalTrace rt = r.Finish(r.Position());
    const uint32_t ws = r.Frames()[0].words[0].start;
    EXPECT_EQ(Run(rt, ws), (std::vector<Rec>{{1, U, 0}, {1, U, 1}, {r.Frames()[0].words[0].end, U, 1}}));
    m.SetSetting(DataRole, 1);
    m.SetSetting(FslSetting, 3); // TD frames open on the rising edge here
    EXPECT_EQ(Run(rt, ws), NormalRecords(r, TD));

    // Only two channels: one idle record of value 0.
    testsignals::SignalTrace two = rt;
    two.channels.pop_back();
    EXPECT_EQ(Run(two), (std::vector<Rec>{{1, U, 0}}));
}

TEST_F(SsiDecode, NormalModeFallingFrameStartMayEndAtTheFirstClockEdgeAfterFsRises)
{
    SsiLine line;
    line.fsRising = false;
    Follow(line);
    m.SetSetting(FslSetting, 1);
    SsiSignal g(line);
    g.Idle(40);
    g.Frame({0xBEEF});
    g.Idle(30);
    testsignals::SignalTrace t = g.Finish(g.Position());
    EXPECT_EQ(Run(t), NormalRecords(g, RD));
    // FS rises between the last bit's rise and its sampling fall: the word still counts.
    const uint32_t lastFall = g.Frames()[0].words[0].end;
    t.channels[1].back() = lastFall - 4;
    EXPECT_EQ(Run(t), NormalRecords(g, RD));
    // FS rises before the last bit's rise: an idle record at that rise instead.
    t.channels[1].back() = lastFall - 6;
    EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 0}, {1, U, 1}, {lastFall - 5, U, 1}}));
}

TEST_F(SsiDecode, NormalModeVirtualFrameSync)
{
    SsiLine line;
    line.bits = 12;
    Follow(line);
    m.SetSetting(UseFrameSyncLine, 0);
    m.SetIdleTime(2e-6); // 40 samples at 20 MHz
    SsiSignal g(line);
    g.Idle(100);
    g.Frame({0xABC}, false);
    g.Idle(100);
    g.Frame({0x123}, false);
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    std::vector<Rec> want = {{1, U, 0}, {1, U, 1}};
    for (const auto& f : g.Frames()) {
        want.push_back({f.words[0].start, S, 3});
        want.push_back({f.words[0].start, RD, static_cast<int64_t>(f.words[0].value)});
        want.push_back({f.words[0].end, U, 1});
    }
    EXPECT_EQ(Run(t), want);
    // A clock without a gap of the idle time: the start records only.
    m.SetIdleTime(1e-3);
    EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 0}, {1, U, 1}}));
}

TEST_F(SsiDecode, NetworkModeWithTheFsLine)
{
    SsiLine line;
    Follow(line);
    m.SetSetting(NetworkMode, 1);
    SsiSignal g(line);
    g.Idle(40);
    g.Clocks(2);
    g.Frame({0x1111, 0x2222, 0x3333, 0x4444});
    g.Clocks(3);
    g.Frame({0x5555, 0x6666, 0x7777, 0x8888});
    g.Clocks(3);
    testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    // FS falls between the first and the second word (at the clock's rise): no re-synchronisation.
    t.channels[1] = {0, 0};
    for (const testsignals::SsiFrame& f : g.Frames())
        t.channels[1].insert(t.channels[1].end(), {f.fsEdge, f.words[0].end + g.BitSamples() / 2});
    std::vector<Rec> want = {{1, U, 1}};
    for (const testsignals::SsiFrame& f : g.Frames()) {
        want.push_back({f.words[0].start, S, 3});
        for (const auto& w : f.words) {
            want.push_back({w.start, RD, static_cast<int64_t>(w.value)});
            want.push_back({w.end, WE, 2});
        }
        want.push_back({After(t, f.words.back().end), U, 1});
    }
    EXPECT_EQ(Run(t), want);

    // A one-bit FS pulse: the first word starts again after FS falls; Start stays at the first edge.
    kCodec.Reset(m.Settings());
    SsiLine pulse;
    pulse.fsBits = 1;
    pulse.bits = 8;
    Follow(pulse);
    m.SetSetting(NetworkMode, 1);
    SsiSignal p(pulse);
    p.Idle(40);
    p.Clocks(2);
    p.Frame({0x81, 0x42, 0x24});
    p.Clocks(12);
    p.Frame({0x00});
    p.Clocks(2);
    const testsignals::SignalTrace pt = p.Finish(p.Position());
    const testsignals::SsiFrame& pf = p.Frames()[0];
    const uint32_t bit = p.BitSamples();
    // The bits from the second one on: 0000 0010 1000 0100 0010 0100 then the idle clocks (0).
    std::vector<Rec> resync = {{1, U, 1},
                                     {pf.words[0].start, S, 3},
                                     {pf.words[0].start + bit, RD, 0x02},
                                     {pf.words[0].start + 8 * bit, WE, 2},
                                     {pf.words[0].start + 9 * bit, RD, 0x84},
                                     {pf.words[0].start + 16 * bit, WE, 2},
                                     {pf.words[0].start + 17 * bit, RD, 0x48},
                                     {pf.words[0].start + 24 * bit, WE, 2},
                                     {pf.words[0].start + 25 * bit, RD, 0x00},
                                     {pf.words[0].start + 32 * bit, WE, 2},
                                     {pf.words[0].start + 32 * bit + bit / 2, U, 1}};
    // The second frame (one zero byte) is re-synchronised the same way.
    const uint32_t second = p.Frames()[1].words[0].start;
    resync.insert(resync.end(), {{second, S, 3}, {second + bit, RD, 0}, {second + 8 * bit, WE, 2},
                                 {second + 8 * bit + bit / 2, U, 1}});
    EXPECT_EQ(Run(pt), resync);

    // A frame whose first word would end after the next frame-start edge gives nothing.
    SsiSignal c(line);
    c.Idle(40);
    c.Clocks(2);
    c.Frame({0x1});
    const testsignals::SignalTrace ct = c.Finish(c.Position() + 5);
    testsignals::SignalTrace tight = ct;
    // FS rises again 4 clocks after the frame start.
    tight.channels[1] = {0, 0, c.Frames()[0].fsEdge, c.Frames()[0].fsEdge + 2 * c.BitSamples(),
                         c.Frames()[0].fsEdge + 4 * c.BitSamples()};
    kCodec.Reset(m.Settings());
    Follow(line);
    m.SetSetting(NetworkMode, 1);
    EXPECT_EQ(Run(tight), (std::vector<Rec>{{1, U, 1}}));
}

TEST_F(SsiDecode, NetworkModeVirtualFrameSync)
{
    SsiLine line;
    line.bits = 8;
    Follow(line);
    m.SetSetting(NetworkMode, 1);
    m.SetSetting(UseFrameSyncLine, 0);
    m.SetIdleTime(2e-6);
    SsiSignal g(line);
    g.Idle(100);
    g.Frame({0xC3, 0x3C}, false);
    g.Idle(100);
    g.Frame({0x5A}, false);
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    std::vector<Rec> want = {{1, U, 1}};
    for (const auto& f : g.Frames()) {
        want.push_back({f.words[0].start, S, 3});
        for (const auto& w : f.words) {
            want.push_back({w.start, RD, static_cast<int64_t>(w.value)});
            want.push_back({w.end, WE, 2});
        }
        // The clock transition after the last sampling edge (the capture's end after the last burst).
        const std::vector<uint32_t>& c = t.channels[0];
        const auto next = std::upper_bound(c.begin(), c.end(), f.words.back().end);
        want.push_back({next != c.end() ? *next : t.length, U, 1});
    }
    EXPECT_EQ(Run(t), want);
}

TEST_F(SsiDecode, OutOfRangeSettingsDecodeAsTheirDefaults)
{
    SsiLine line;
    line.bits = 8;
    SsiSignal g(line);
    g.Idle(40);
    g.Frame({0x96});
    g.Idle(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    for (int64_t length : {0, 3, 33, 1 << 20}) {
        SCOPED_TRACE(length);
        m.SetSetting(DataLength, length);
        EXPECT_EQ(Run(t), NormalRecords(g, RD));
    }
    m.SetSetting(DataLength, 8);
    m.SetSetting(FslSetting, 7);
    m.SetSetting(DataRole, 5);
    EXPECT_EQ(Run(t), NormalRecords(g, RD));
    // Idle times that are not finite or below 0 count as 0 samples: every span is a gap.
    m.SetSetting(UseFrameSyncLine, 0);
    for (double s : {std::numeric_limits<double>::quiet_NaN(), -1.0}) {
        m.SetIdleTime(s);
        const std::vector<Rec> got = Run(t);
        ASSERT_GE(got.size(), 2u);
        for (const Rec& r : got)
            EXPECT_LE(r.pos, t.length);
    }
}

TEST_F(SsiDecode, HostileInputEndsWithinTheCapture)
{
    std::mt19937_64 rng(441);
    const auto tune = [&] {
        if (rng() % 2) {
            m.SetSetting(ClockChannel, rng() % 4);
            m.SetSetting(FrameSyncChannel, rng() % 4);
            m.SetSetting(DataChannel, rng() % 4);
            m.SetSetting(NetworkMode, rng() % 2);
            m.SetSetting(UseFrameSyncLine, rng() % 2);
            m.SetSetting(DataLength, 4 + rng() % 29);
            m.SetIdleTime((rng() % 20) * 1e-6);
        }
    };
    const auto decode = [&](CBPOParamters& r) {
        m.AttachBusRecord(&r);
        DecodeSsi(m, r);
    };
    const auto opensWithIdle = [](const std::vector<Rec>& got, const testsignals::SignalTrace&) {
        return !got.empty() && got[0].kind == U ? std::string() : std::string("no opening idle record");
    };
    EXPECT_EQ(testsignals::HostileDecodes(rng, 800, testsignals::kHostileShape, {m.Settings(), kSettingsSize}, tune, decode, m.MainStore(), 4000,
                                          opensWithIdle),
              "");
}

TEST_F(SsiDecode, EmptyAndOneEdgeLinesGiveTheStartRecordsOnly)
{
    const std::vector<std::vector<uint32_t>> lines = {{}, {0}, {37}};
    for (int mode = 0; mode < 4; ++mode)
        for (const auto& line : lines) {
            SCOPED_TRACE(testing::Message() << mode << " " << line.size());
            kCodec.Reset(m.Settings());
            m.SetSetting(NetworkMode, mode & 1);
            m.SetSetting(UseFrameSyncLine, mode >> 1);
            m.SetIdleTime(2e-6);
            const std::vector<Rec> got = Run({200, 1e6, {line, line, line}});
            std::vector<Rec> want = {{1, U, 1}};
            if ((mode & 1) == 0)
                want.insert(want.begin(), Rec{1, U, 0});
            EXPECT_EQ(got, want);
        }
}

// A capture that ends inside the last frame of a network-mode bus: the FS
// edge that closes the frame never comes, and the frame's complete words are
// reported as any other frame's; the word cut short gives nothing.
TEST_F(SsiDecode, NetworkModeLastFrameCutByTheCaptureEnd)
{
    for (const bool fsRising : {true, false}) {
        SCOPED_TRACE(fsRising ? "rising FS" : "falling FS");
        kCodec.Reset(m.Settings());
        SsiLine line;
        line.fsRising = fsRising;
        Follow(line);
        m.SetSetting(NetworkMode, 1);
        m.SetSetting(FslSetting, fsRising ? 0 : 1);
        SsiSignal g(line);
        g.Idle(40);
        g.Clocks(2);
        g.Frame({0x1111, 0x2222, 0x3333, 0x4444});
        g.Clocks(3);
        g.Frame({0x5555, 0x6666, 0x7777, 0x8888});
        g.Clocks(3);
        testsignals::SignalTrace t = g.Finish(g.Position());
        // FS active from each frame's edge to half a bit after its last word.
        t.channels[1] = fsRising ? std::vector<uint32_t>{0, 0} : std::vector<uint32_t>{0};
        for (const testsignals::SsiFrame& f : g.Frames())
            t.channels[1].insert(t.channels[1].end(), {f.fsEdge, f.words.back().end + g.BitSamples() / 2});
        // Cut in the middle of the second frame's third word.
        const testsignals::SsiFrame& last = g.Frames()[1];
        const uint32_t cut = last.words[2].start + 5 * g.BitSamples();
        t.length = cut;
        for (std::vector<uint32_t>& c : t.channels)
            while (c.size() > 2 && c.back() >= cut)
                c.pop_back();
        ASSERT_EQ(t.channels[1].size() % 2, fsRising ? 1u : 0u);  // FS is active at the cut
        std::vector<Rec> want = {{1, U, 1}};
        for (const testsignals::SsiFrame& f : g.Frames()) {
            want.push_back({f.words[0].start, S, 3});
            const size_t n = &f == &last ? 2 : f.words.size();
            for (size_t w = 0; w < n; ++w) {
                want.push_back({f.words[w].start, RD, static_cast<int64_t>(f.words[w].value)});
                want.push_back({f.words[w].end, WE, 2});
            }
            want.push_back({After(t, f.words[n - 1].end), U, 1});
        }
        EXPECT_EQ(Run(t), want);
    }
}

// Words on a clock of three to five samples a period, either sampling edge,
// both modes: every word as sent.
TEST_F(SsiDecode, WordsAtThreeToFiveSamplesAClockPeriod)
{
    std::mt19937 rng(138);
    for (const double samples : {3.0, 4.0, 5.0}) {
        for (const bool rising : {false, true}) {
            for (const bool network : {false, true}) {
                SCOPED_TRACE(::testing::Message() << samples << " samples a clock, " << (rising ? "rising" : "falling")
                                                  << (network ? ", network" : ", normal"));
                kCodec.Reset(m.Settings());
                SsiLine line;
                line.sampleRate = 5e6;
                line.clockHz = 5e6 / samples * (1 - 1e-9);
                line.samplingRising = rising;
                Follow(line);
                m.SetSetting(NetworkMode, network ? 1 : 0);
                SsiSignal g(line);
                ASSERT_EQ(g.BitSamples(), static_cast<uint32_t>(samples));
                g.Idle(40);
                g.Clocks(2);
                std::vector<int64_t> sent;
                for (int f = 0; f < 6; ++f) {
                    std::vector<uint64_t> words(network ? 3 : 1);
                    for (uint64_t& w : words) {
                        w = rng() & 0xFFFF;
                        sent.push_back(static_cast<int64_t>(w));
                    }
                    g.Frame(words);
                    g.Clocks(3);
                }
                testsignals::SignalTrace t = g.Finish(g.Position() + 20);
                if (network)
                    testsignals::PlaceTdmFrameSync(t, g);
                std::vector<int64_t> got;
                for (const Rec& r : Run(t))
                    if (r.kind == RD)
                        got.push_back(r.value);
                EXPECT_EQ(got, sent);
            }
        }
    }
}
