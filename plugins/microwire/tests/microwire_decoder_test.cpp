// The Microwire decoder core against the shared bus generator.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "microwire_module.h"
#include "testsignals/microwire_signal.h"
#include "testsignals/trace_record.h"

using testsignals::MicrowireFieldKind;
using testsignals::MicrowireSignal;
using testsignals::Rec;
using namespace microwiremod;

namespace {

constexpr int16_t U = kind::Unknown, F = kind::FrameStart, D = kind::Data;

uint64_t Reversed(uint64_t v, int bits)
{
    uint64_t out = 0;
    for (int i = 0; i < bits; ++i)
        out |= ((v >> i) & 1) << (bits - 1 - i);
    return out;
}

// What the decoder must give for the generated frames: the frame start at the
// select edge (a burst: its first clock edge), the first word there and each
// later word at the clock fall after the previous word's eighth bit, an idle
// record at the release (a burst: its last clock edge).
std::vector<Rec> Expected(const MicrowireSignal& g, bool lsbFirst = false)
{
    std::vector<Rec> out = {{0, U, 1}};
    const uint32_t bit = g.BitSamples();
    uint32_t next = 0;
    for (const testsignals::MicrowireField& f : g.Fields()) {
        switch (f.kind) {
        case MicrowireFieldKind::Select:
            out.push_back({f.position, F, 3000});
            next = f.position;
            break;
        case MicrowireFieldKind::Word: {
            const int16_t k = f.bits == 8 ? D : static_cast<int16_t>(D + f.bits);
            const uint64_t v = lsbFirst ? Reversed(f.value, f.bits) : f.value;
            out.push_back({next, k, static_cast<int64_t>(v)});
            next = f.position + 7 * bit + (bit - bit / 2);
            break;
        }
        case MicrowireFieldKind::Release: out.push_back({f.position, U, 1}); break;
        }
    }
    return out;
}

class MicrowireDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override { kCodec.Reset(m.Settings()); }

    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        DecodeMicrowire(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    MicrowireModule& m = MicrowireModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

} // namespace

TEST_F(MicrowireDecode, SelectFramedWordsByLengthOrderAndLevel)
{
    struct Case {
        const char* name;
        bool activeHigh;
        bool lsbFirst;
        std::vector<std::vector<bool>> frames;
    };
    const Case cases[] = {
        {"16 edges: two bytes", true, false, {MicrowireSignal::BitsOf(0xA55A, 16)}},
        {"11 edges: a byte and three bits, right-aligned", true, false, {MicrowireSignal::BitsOf(0x5B5, 11)}},
        {"11 edges LSB first: the bits in the low positions", true, true, {MicrowireSignal::BitsOf(0x5B5, 11)}},
        {"CS active low", false, false, {MicrowireSignal::BitsOf(0x3C, 8), MicrowireSignal::BitsOf(0x1C3, 9)}},
        {"consecutive frames: one idle record between", true, false,
         {MicrowireSignal::BitsOf(0x01, 8), MicrowireSignal::BitsOf(0x02, 8), MicrowireSignal::BitsOf(0x3, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        m.SetSetting(SelectLevel, c.activeHigh ? 1 : 0);
        m.SetSetting(BitOrder, c.lsbFirst ? 1 : 0);
        MicrowireSignal g({10e6, 1e6, c.activeHigh});
        g.Idle(30);
        for (const auto& bits : c.frames) {
            g.Frame(bits);
            g.Idle(30);
        }
        EXPECT_EQ(Run(g.Finish(g.Position() + 20)), Expected(g, c.lsbFirst));
    }
}

TEST_F(MicrowireDecode, FramesWithoutBitsAndFramesOpenAtTheStart)
{
    m.SetSetting(SelectLevel, 1);
    // A frame open at the decode start is skipped.
    MicrowireSignal open;
    open.Frame(MicrowireSignal::BitsOf(0x11, 8));
    open.Idle(30);
    open.Frame(MicrowireSignal::BitsOf(0x22, 8));
    std::vector<Rec> want = Expected(open);
    want.erase(want.begin() + 1, want.begin() + 4);
    EXPECT_EQ(Run(open.Finish(open.Position() + 20)), want);

    // A frame without a clock edge leaves nothing; the idle record is not repeated.
    MicrowireSignal g;
    g.Idle(30);
    g.Frame(MicrowireSignal::BitsOf(0x81, 8));
    g.Idle(30);
    g.Frame({});
    g.Idle(30);
    g.Frame(MicrowireSignal::BitsOf(0x7E, 8));
    want = Expected(g);
    want.erase(want.begin() + 4, want.begin() + 6);
    EXPECT_EQ(Run(g.Finish(g.Position() + 20)), want);
}

TEST_F(MicrowireDecode, TheLastClockTransitionOfAFrameIsNotRead)
{
    m.SetSetting(SelectLevel, 1);
    // CS high from 10 to 300; SK idling high after its last rise; Data high throughout.
    auto trace = [](int rises) {
        testsignals::ChannelLine sk(false), cs(false);
        cs.SetLevel(10, true);
        cs.SetLevel(300, false);
        for (int r = 0; r < rises; ++r) {
            sk.SetLevel(static_cast<uint32_t>(20 + 20 * r), true);
            if (r + 1 < rises)
                sk.SetLevel(static_cast<uint32_t>(30 + 20 * r), false);
        }
        return testsignals::SignalTrace{400, 10e6, {sk.Transitions(), cs.Transitions(), {0}}};
    };
    // The eighth rise is the last transition: seven bits.
    EXPECT_EQ(Run(trace(8)), (std::vector<Rec>{{0, U, 1}, {10, F, 3000}, {10, 4007, 0x7F}, {300, U, 1}}));
    // The ninth rise is the last: the byte stays, the empty second word adds nothing.
    EXPECT_EQ(Run(trace(9)), (std::vector<Rec>{{0, U, 1}, {10, F, 3000}, {10, D, 0xFF}, {300, U, 1}}));
}

TEST_F(MicrowireDecode, IdleGapFraming)
{
    m.SetSetting(UseSelectChannel, 0);
    MicrowireSignal g;
    g.Idle(100);
    g.Burst(MicrowireSignal::BitsOf(0xC3, 8));
    g.Idle(100);
    g.Burst(MicrowireSignal::BitsOf(0x2A5, 10));
    g.Idle(100);
    g.Burst(MicrowireSignal::BitsOf(0x6, 3));
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    m.SetIdleTime(3e-6); // 30 samples at 10 MHz
    EXPECT_EQ(Run(t), Expected(g));
    // The default 5 ns at 100 MHz is no sample at all: no burst is found.
    testsignals::SignalTrace fast = t;
    fast.sampleRate = 100e6;
    m.SetIdleTime(5e-09);
    EXPECT_EQ(Run(fast), (std::vector<Rec>{{0, U, 1}}));
    // Idle times that are not finite or below 0 count as 0 samples; one longer than the capture as the capture.
    for (double s : {std::numeric_limits<double>::quiet_NaN(), -1.0, 1e6}) {
        SCOPED_TRACE(s);
        m.SetIdleTime(s);
        EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 1}}));
    }
}

TEST_F(MicrowireDecode, MissingChannelsFallBackAndAreStored)
{
    MicrowireSignal g;
    g.Idle(30);
    g.Frame(MicrowireSignal::BitsOf(0x96, 8));
    const testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    m.SetSetting(SelectLevel, 1);
    m.SetSetting(ClockChannel, 20);
    m.SetSetting(SelectChannel, 21);
    m.SetSetting(DataChannel, 22);
    EXPECT_EQ(Run(t), Expected(g));
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(SelectChannel), 1);
    EXPECT_EQ(m.Setting(DataChannel), 2);
    // Fewer than three channels: nothing at all.
    testsignals::SignalTrace two = t;
    two.channels.pop_back();
    EXPECT_TRUE(Run(two).empty());
}

TEST_F(MicrowireDecode, DecodeRangeBoundsTheFrames)
{
    m.SetSetting(SelectLevel, 1);
    MicrowireSignal g;
    g.Idle(30);
    g.Frame(MicrowireSignal::BitsOf(0x11, 8));
    g.Idle(30);
    g.Frame(MicrowireSignal::BitsOf(0x2233, 16));
    g.Idle(30);
    bus = std::make_unique<testsignals::TraceRecord>(g.Finish(g.Position()));
    const auto& f = g.Fields();
    CBPOParamters& r = bus->Record();
    r.m_bDecodeRange = true;
    r.m_nRangeStart = f[0].position + 1;
    r.m_nRangeEnd = f[5].position + 20; // inside the second byte of the second frame
    m.AttachBusRecord(&r);
    DecodeMicrowire(m, r);
    // The second word of the frame runs past the end: an idle record at its start replaces it.
    const uint32_t second = f[4].position + 75;
    const std::vector<Rec> want = {{f[0].position + 1, U, 1}, {f[3].position, F, 3000}, {f[3].position, D, 0x22},
                                   {second, U, 1}};
    EXPECT_EQ(testsignals::Records(m.MainStore()), want);

    // With the range off the frames begin at the capture's start, but a word
    // is still abandoned at the bar Dp.
    r.m_bDecodeRange = false;
    DecodeMicrowire(m, r);
    const std::vector<Rec> off = {{0, U, 1},
                                  {f[0].position, F, 3000},
                                  {f[0].position, D, 0x11},
                                  {f[2].position, U, 1},
                                  {f[3].position, F, 3000},
                                  {f[3].position, D, 0x22},
                                  {second, U, 1}};
    EXPECT_EQ(testsignals::Records(m.MainStore()), off);
}

TEST(MicrowireWordKind, KindsAndAlignment)
{
    const struct {
        int bits;
        int64_t value;
        bool msb;
        int16_t kind;
        int64_t want;
    } cases[] = {{8, 0xA5, true, 4000, 0xA5}, {3, 0xA0, true, 4003, 0x5}, {3, 0x5, false, 4003, 0x5},
                 {1, 0x80, true, 4001, 1},    {7, 0xFE, true, 4007, 0x7F}, {0, 0x12, true, 0, 0x12}};
    for (const auto& c : cases) {
        int64_t v = c.value;
        EXPECT_EQ(MicrowireWordKind(c.bits, v, c.msb), c.kind) << c.bits;
        EXPECT_EQ(v, c.want) << c.bits;
    }
}

TEST_F(MicrowireDecode, HostileInputEndsWithinTheCapture)
{
    std::mt19937_64 rng(44);
    const auto tune = [&] {
        if (rng() % 2) {
            m.SetSetting(ClockChannel, rng() % 4);
            m.SetSetting(SelectChannel, rng() % 4);
            m.SetSetting(DataChannel, rng() % 4);
            m.SetSetting(UseSelectChannel, rng() % 2);
            m.SetIdleTime((rng() % 50) * 1e-6);
        }
    };
    const auto decode = [&](CBPOParamters& r) {
        m.AttachBusRecord(&r);
        DecodeMicrowire(m, r);
    };
    // A CS-framed bus below three channels gives nothing; any other opens with an idle record.
    const auto opening = [&](const std::vector<Rec>& got, const testsignals::SignalTrace& t) {
        if (t.channels.size() < 3 && m.Setting(UseSelectChannel) == 1)
            return got.empty() ? std::string() : std::string("records on a short bus");
        return !got.empty() && got[0].kind == U ? std::string() : std::string("no opening idle record");
    };
    EXPECT_EQ(testsignals::HostileDecodes(rng, 600, testsignals::kHostileShape, {m.Settings(), kSettingsSize}, tune, decode, m.MainStore(), 4000,
                                          opening),
              "");
}

TEST_F(MicrowireDecode, EmptyAndOneEdgeLinesGiveTheOpeningUnknownOnly)
{
    const std::vector<std::vector<uint32_t>> lines = {{}, {0}, {37}};
    for (int framing = 0; framing < 2; ++framing)
        for (const auto& line : lines) {
            SCOPED_TRACE(testing::Message() << framing << " " << line.size());
            m.SetSetting(UseSelectChannel, framing);
            m.SetIdleTime(2e-6);
            testsignals::SignalTrace t{200, 1e6, {line, line, line}};
            EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 1}}));
        }
}

// Frames on an SK of three to five samples a period, CS active either way:
// every word as sent.
TEST_F(MicrowireDecode, WordsAtThreeToFiveSamplesAClockPeriod)
{
    for (const double samples : {3.0, 4.0, 5.0}) {
        for (const bool activeHigh : {true, false}) {
            SCOPED_TRACE(testing::Message() << samples << " samples a clock, CS active " << (activeHigh ? "high" : "low"));
            kCodec.Reset(m.Settings());
            m.SetSetting(SelectLevel, activeHigh ? 1 : 0);
            MicrowireSignal g({5e6, 5e6 / samples * (1 - 1e-9), activeHigh});
            ASSERT_EQ(g.BitSamples(), static_cast<uint32_t>(samples));
            g.Idle(30);
            for (uint64_t v : {0xA55Aull, 0x1C3ull, 0x0F0Full}) {
                g.Frame(MicrowireSignal::BitsOf(v, 16));
                g.Idle(12);
            }
            EXPECT_EQ(Run(g.Finish(g.Position() + 20)), Expected(g, false));
        }
    }
}
