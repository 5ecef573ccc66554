// The Manchester decoder core over generated lines: frames, word lengths,
// parity, idle rules, bit order, code mode, decoding positions, tolerances,
// broken frames and hostile input. No sigrok decoder reads this framing; the
// encoder follows the line code (mid-cell edges by code mode, boundary edges
// between equal bits), and a plain mid-cell reference reading checks it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "manchester_module.h"
#include "testsignals/manchester_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;
using namespace manchester;

namespace {

constexpr int16_t IDLE = kind::Idle, PS = kind::PacketStart;

class ManchesterDecode : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset()
    {
        m.ResetSettings();
        m.SetSetting(IgnoreIdle, 0);
    }

    // The module set up as the generator's line.
    void Configure(const testsignals::ManchesterLine& line, double tolerance = 0.2)
    {
        m.SetSetting(RisingIsZero, line.risingIsZero ? 1 : 0);
        m.SetSetting(FallingIsZero, line.risingIsZero ? 0 : 1);
        m.SetNumber(BitClock, 1.0 / line.bitRate);
        m.SetSetting(DataLength, line.dataLength);
        m.SetSetting(PositionIndex, line.position);
        m.SetNumber(PositionOffset, kPositionOffsets[line.position]);
        m.SetSetting(Parity, line.parity);
        m.SetSetting(BitOrder, line.lsbFirst ? 1 : 0);
        m.SetNumber(Tolerance, tolerance);
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& edit = {})
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        if (edit)
            edit(r);
        m.AttachBusRecord(&r);
        m.ClearResults();
        EXPECT_TRUE(DecodeManchester(m, r));
        return testsignals::Records(m.MainStore());
    }

    ManchesterModule& m = ManchesterModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// The records a correct decode gives for one frame of `line`.
void Expect(std::vector<Rec>& out, const testsignals::ManchesterLine& line, const testsignals::ManchesterFrame& f,
            const std::vector<uint32_t>& values)
{
    out.push_back({f.cells[0], PS, 3});
    int word = 0;
    for (int left = line.dataLength; left > 0; left -= 8, ++word) {
        const int n = std::min(left, 8);
        out.push_back({f.cells[static_cast<size_t>(8 * word)], DataKindForLength(n),
                       static_cast<int64_t>(values[static_cast<size_t>(word)] & ((1u << n) - 1))});
    }
    if (line.parity != 2) {
        const int ones = [&] {
            int c = 0;
            for (uint32_t v : values)
                c += __builtin_popcount(v);
            return c + f.parityBit;
        }();
        const bool correct = line.parity == 0 ? (ones & 1) : !(ones & 1);
        const int16_t k = correct ? (line.parity == 0 ? kind::OddParity : kind::EvenParity)
                                  : (f.parityBit ? kind::Error0 : kind::Error1);
        out.push_back({f.end - static_cast<uint32_t>(line.sampleRate / line.bitRate), k, k});
    }
    out.push_back({f.end, IDLE, 1});
}

// The values back from a frame's line by the plain reading: the level just
// after each cell's middle, read through the code mode.
std::vector<int> ReferenceBits(const testsignals::SignalTrace& t, const testsignals::ManchesterFrame& f, double T,
                               bool risingIsZero)
{
    auto level = [&](uint32_t p) {
        const auto& tr = t.channels[0];
        auto it = std::upper_bound(tr.begin(), tr.end(), p);
        return it != tr.begin() && ((it - tr.begin() - 1) % 2) == 0;
    };
    std::vector<int> bits;
    for (uint32_t c : f.cells) {
        const bool second = level(static_cast<uint32_t>(c + 0.75 * T));
        bits.push_back(risingIsZero ? (second ? 0 : 1) : (second ? 1 : 0));
    }
    return bits;
}

} // namespace

// One table of frames: each case sets the line, sends its frames after an
// idle line and expects the records the framing gives.
TEST_F(ManchesterDecode, FramesOverTheEncoder)
{
    struct Case {
        const char* name;
        int length;
        int parity;
        std::vector<uint32_t> values;
        bool wrongParity = false;
        bool lsbFirst = false;
        bool falling = false;
        int position = 1;
        double jitter = 0;
        double tolerance = 0.2;
    };
    const Case cases[] = {
        {"0x35 odd parity", 8, 0, {0x35}},
        {"0x35 even parity", 8, 1, {0x35}},
        {"wrong parity, bit 1 sent", 8, 0, {0x34}, true},
        {"wrong parity, bit 0 sent", 8, 0, {0x35}, true},
        {"length 12", 12, 0, {0xA5, 0x9}},
        {"length 16 without parity", 16, 2, {0x12, 0xF0}},
        {"length 5", 5, 2, {0x15}},
        {"LSB first", 8, 0, {0x35}, false, true},
        {"Falling", 8, 1, {0xC3}, false, false, true},
        {"Pre0.5Bit", 8, 0, {0x5A}, false, false, false, 0},
        {"After0.5Bit", 8, 0, {0x5A}, false, false, false, 2},
        {"After1Bit", 8, 0, {0x81}, false, false, false, 3},
        {"After1.5Bit", 8, 0, {0x7E}, false, false, false, 4},
        {"After2Bit", 8, 0, {0x00}, false, false, false, 5},
        {"10% with jitter", 8, 0, {0x35}, false, false, false, 1, 0.015, 0.1},
        {"15% with jitter", 12, 1, {0x3C, 0x5}, false, false, false, 1, 0.02, 0.15},
        {"20% with jitter", 16, 2, {0xFF, 0x01}, false, false, false, 0, 0.03, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        testsignals::ManchesterLine line;
        line.dataLength = c.length;
        line.parity = c.parity;
        line.lsbFirst = c.lsbFirst;
        line.risingIsZero = !c.falling;
        line.position = c.position;
        line.jitter = c.jitter;
        if (c.jitter > 0) // a hundred samples a bit: the jitter is not lost in rounding
            line.sampleRate = 100e6;
        Configure(line, c.tolerance);
        testsignals::ManchesterSignal g(line);
        g.IdleBits(5);
        std::vector<testsignals::ManchesterFrame> frames;
        for (int n = 0; n < 2; ++n) {
            frames.push_back(g.Frame(c.values, c.wrongParity));
            g.IdleBits(4);
        }
        const testsignals::SignalTrace t = g.Finish(g.Position() + 10);
        std::vector<Rec> want = {{1, IDLE, 1}};
        for (const auto& f : frames)
            Expect(want, line, f, c.values);
        const std::vector<Rec> got = Run(t);
        if (c.jitter == 0) {
            EXPECT_EQ(testsignals::FirstDifference(got, want), "");
        } else {
            // values and kinds exact, positions within the jitter
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].kind, want[i].kind) << i;
                EXPECT_EQ(got[i].value, want[i].value) << i;
                EXPECT_NEAR(got[i].pos, want[i].pos, 3 * c.jitter * g.SamplesPerBit() + 2) << i;
            }
        }
        // the line itself carries the bits the encoder meant
        const std::vector<int> sent = g.FrameBits(c.values, c.wrongParity);
        if (c.jitter == 0) {
            EXPECT_EQ(ReferenceBits(t, frames[0], g.SamplesPerBit(), line.risingIsZero), sent);
        }
        EXPECT_EQ(m.Items()[1].bits, std::min(c.length, 8));
    }
}

TEST_F(ManchesterDecode, BrokenFramesAndIdleRules)
{
    testsignals::ManchesterLine line;
    line.dataLength = 16;
    line.parity = 0;
    Configure(line);
    {
        SCOPED_TRACE("a frame cut after its first word");
        testsignals::ManchesterSignal g(line);
        g.IdleBits(5);
        const auto f = g.Frame({0x12, 0x34}, false, 11);
        g.IdleBits(6);
        const auto t = g.Finish(g.Position());
        EXPECT_EQ(Run(t), (std::vector<Rec>{{1, IDLE, 1}, {f.firstEdge, IDLE, 1}}));
    }
    line.dataLength = 8;
    Configure(line);
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "idle ignored" : "idle required");
        m.SetSetting(IgnoreIdle, ignore ? 1 : 0);
        testsignals::ManchesterSignal g(line);
        g.IdleBits(5);
        // 0xB4 ends on the level its own first edge starts from, so the
        // second frame follows at once
        const auto a = g.Frame({0xB4});
        g.IdleBits(1.0); // a short idle: less than two bits from the last mid-cell edge
        const auto b = g.Frame({0xB4});
        g.IdleBits(5);
        const auto t = g.Finish(g.Position());
        ASSERT_LE(b.firstEdge - a.end, g.SamplesPerBit());
        std::vector<Rec> want = {{1, IDLE, 1}};
        Expect(want, line, a, {0xB4});
        if (ignore)
            Expect(want, line, b, {0xB4});
        const auto got = Run(t);
        EXPECT_EQ(testsignals::FirstDifference(got, want), "");
    }
}

TEST_F(ManchesterDecode, ChannelRangeAndTheStartAfterThePreviousEnd)
{
    testsignals::ManchesterLine line;
    Configure(line);
    testsignals::ManchesterSignal g(line);
    g.IdleBits(5);
    const auto f = g.Frame({0xA7});
    g.IdleBits(5);
    const auto t = g.Finish(g.Position());
    {
        SCOPED_TRACE("an unknown channel decodes the first and stores its number");
        m.SetSetting(Channel, 9);
        std::vector<Rec> want = {{1, IDLE, 1}};
        Expect(want, line, f, {0xA7});
        EXPECT_EQ(Run(t), want);
        EXPECT_EQ(m.Setting(Channel), 0);
    }
    {
        SCOPED_TRACE("the decode range and the unknown samples move the start");
        const auto got = Run(t, [&](CBPOParamters& r) {
            r.m_bDecodeRange = true;
            r.m_nRangeStart = f.cells[4];
            r.m_nRangeEnd = t.length;
        });
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], (Rec{f.cells[4], IDLE, 1}));
        const auto unknown = Run(t, [&](CBPOParamters& r) {
            r.m_bHasUnknown = true;
            r.m_nUnknownSize = 40;
        });
        EXPECT_EQ(unknown.front(), (Rec{41, IDLE, 1}));
    }
    {
        SCOPED_TRACE("a start before the previous end moves to that end");
        // Ignoring the idle time, the mid-cell edges of a run of ones look
        // like starts; none may open a frame before the last one ended.
        m.SetSetting(IgnoreIdle, 1);
        const auto got = Run(t);
        uint32_t lastEnd = 0;
        for (const Rec& r : got) {
            if (r.kind == PS) {
                EXPECT_GE(r.pos, lastEnd);
            }
            if (r.kind == IDLE)
                lastEnd = std::max(lastEnd, r.pos);
        }
    }
}

// Hostile settings and lines: every decode ends, with only the decode-start
// record where there is nothing to follow.
TEST_F(ManchesterDecode, HostileSettingsAndLines)
{
    testsignals::ManchesterLine line;
    Configure(line);
    testsignals::ManchesterSignal g(line);
    g.IdleBits(5);
    const auto f = g.Frame({0x35});
    g.IdleBits(5);
    const auto good = g.Finish(g.Position());
    std::vector<Rec> want = {{1, IDLE, 1}};
    Expect(want, line, f, {0x35});

    testsignals::SignalTrace empty = good;
    empty.channels[0] = {0};
    EXPECT_EQ(Run(empty), (std::vector<Rec>{{1, IDLE, 1}}));
    testsignals::SignalTrace oneEdge = good;
    oneEdge.channels[0] = {0, 500};
    EXPECT_EQ(Run(oneEdge), (std::vector<Rec>{{1, IDLE, 1}}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void()> set;
    } defaults[] = {
        {"bit clock 0", [&] { m.SetNumber(BitClock, 0); }},
        {"negative bit clock", [&] { m.SetNumber(BitClock, -1e-6); }},
        {"NaN bit clock", [&] { m.SetNumber(BitClock, nan); }},
        {"bit clock under a sample", [&] { m.SetNumber(BitClock, 1e-9); }},
        {"data length 0 is 16", [&] { m.SetSetting(DataLength, 0); }},
        {"data length 70000 is 16", [&] { m.SetSetting(DataLength, 70000); }},
        {"index 9", [&] { m.SetSetting(PositionIndex, 9); }},
        {"NaN offset", [&] { m.SetNumber(PositionOffset, nan); }},
        {"tolerance 3", [&] { m.SetNumber(Tolerance, 3.0); }},
        {"NaN tolerance", [&] { m.SetNumber(Tolerance, nan); }},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.name);
        Configure(line);
        d.set();
        const auto got = Run(good);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), (Rec{1, IDLE, 1}));
        if (std::string(d.name).find("length") == std::string::npos) {
            EXPECT_EQ(got, want);
        }
    }

    // Random transition lists at random settings.
    std::mt19937_64 rng(51);
    // Up to two channels of mostly short steps with repeats and now and then a long one.
    const testsignals::RandomTraceShape shape{.maxLength = 3000, .maxChannels = 3, .maxTransitions = 400,
                                              .maxStep = 30, .rates = {}, .repeats = true, .longStep = 400};
    for (int n = 0; n < 400; ++n) {
        Configure(line);
        m.SetSetting(DataLength, 1 + static_cast<int>(rng() % 20));
        m.SetSetting(PositionIndex, static_cast<int>(rng() % 7));
        m.SetNumber(PositionOffset, kPositionOffsets[rng() % 6]);
        m.SetSetting(Parity, static_cast<int>(rng() % 4));
        m.SetSetting(IgnoreIdle, static_cast<int>(rng() % 2));
        m.SetSetting(BitOrder, static_cast<int>(rng() % 2));
        m.SetNumber(BitClock, (1 + rng() % 40) * 5e-8);
        testsignals::SignalTrace t = testsignals::RandomTrace(rng, shape);
        t.sampleRate = 20e6;
        Run(t, [&](CBPOParamters& r) { testsignals::RandomizeBars(r, rng, 3500); });
    }
}

// Frames read at the rate table's rates from four samples a bit, the sender's
// clock 2 % slow and 2 % fast (on time at four samples a bit, where a half
// bit is two samples) and at any phase, with and without parity: every field
// as sent, in order.
TEST_F(ManchesterDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const testsignals::RateCase& rc : testsignals::RateTable(147, true, 0.02, true)) {
        for (const int parity : {0, 2}) {
            SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                              << ", phase " << rc.clock.phase << ", parity " << parity);
            Reset();
            testsignals::ManchesterLine line;
            line.sampleRate = rc.samplesPerBit * line.bitRate;
            line.dataLength = 16;
            line.parity = parity;
            line.clock = rc.clock;
            Configure(line);
            testsignals::ManchesterSignal g(line);
            g.IdleBits(5);
            std::vector<Rec> want = {{1, IDLE, 1}};
            for (int n = 0; n < 4; ++n) {
                const std::vector<uint32_t> values = {static_cast<uint32_t>(rng() & 0xFF), static_cast<uint32_t>(rng() & 0xFF)};
                Expect(want, line, g.Frame(values), values);
                g.IdleBits(4);
            }
            EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position() + 10))), testsignals::KindsAndValues(want));
        }
    }
}



// Two devices on one line whose bit times differ by about 6 % (a DALI line
// thinned to 25.25 samples a bit: one device 2.5 % fast, the other 8.5 %, the
// edges a few hundredths of a bit off at random): each frame measures its own
// bit time from its first cell, even one sample off what the other device's
// frame before it left, so every frame of either decodes.
TEST_F(ManchesterDecode, TwoDevicesWhoseBitTimesDifferOnOneLine)
{
    std::mt19937 rng(145);
    for (const double phase : {0.0, 0.3, 0.6, 0.9}) {
        for (const int parity : {0, 2}) {
            SCOPED_TRACE(::testing::Message() << "phase " << phase << ", parity " << parity);
            Reset();
            testsignals::ManchesterLine line;
            line.bitRate = 1200;
            line.sampleRate = 25.25 * line.bitRate;
            line.dataLength = 16;
            line.parity = parity;
            line.clock = {0, phase};
            line.jitter = 0.03;
            Configure(line);
            testsignals::ManchesterSignal g(line);
            g.IdleBits(5);
            std::vector<Rec> want = {{1, IDLE, 1}};
            for (const double sender : {0.025, 0.085, 0.085, 0.025, 0.025, 0.085, 0.025}) {
                g.Sender(sender);
                const std::vector<uint32_t> values = {static_cast<uint32_t>(rng() & 0xFF), static_cast<uint32_t>(rng() & 0xFF)};
                Expect(want, line, g.Frame(values), values);
                g.IdleBits(4);
            }
            EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position() + 10))), testsignals::KindsAndValues(want));
        }
    }
}
