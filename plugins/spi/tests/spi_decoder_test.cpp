// The SPI decoder core against the shared bus generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "spi_module.h"
#include "testsignals/spi_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;
using testsignals::SpiFieldKind;
using testsignals::SpiLine;
using testsignals::SpiSignal;
using namespace spimod;

namespace {

// Expected results are lists of Rec, each reading position, kind, value. The marker kinds carry a
// fixed value in every list here: Unknown 1, FrameStart 2, Gap 3. Data carries the decoded word
// instead.
constexpr int16_t U = kind::Unknown, S = kind::FrameStart, G = kind::Gap, D = kind::Data;

// The mode index of a clock polarity and phase.
int ModeOf(const SpiLine& l)
{
    // Polarity is the low bit and phase the high one, the reverse of the usual SPI numbering. CPOL
    // 0 with CPHA 1 gives 2 here, where the common convention calls it mode 1. Always go from a
    // line to the ClockMode setting through this function.
    return l.cpha == 0 ? l.cpol : 2 + l.cpol;
}

// What the select-framed walk must give for the generated fields: kinds 2 and
// 3 at the select edge, Data at each word's first bit and 3 after its last,
// Unknown at the release.
std::vector<Rec> SelectFramedRecords(const SpiSignal& g)
{
    // The opening Unknown at sample 0 holds only for a decode that starts there; the tests that
    // move the range start write their lists by hand. A frame of two words gives eight records:
    // this one, two at the select edge, two for each word and one at the release.
    std::vector<Rec> out = {{0, U, 1}};
    for (const testsignals::SpiField& f : g.Fields()) {
        switch (f.kind) {
        case SpiFieldKind::Select:
            out.push_back({f.position, S, 2});
            out.push_back({f.position, G, 3});
            break;
        case SpiFieldKind::Data:
            // Records hold signed 64-bit values, so a 64-bit word with its top bit set, such as
            // 0x8000000000000001, compares as a negative number with the same bits.
            out.push_back({f.position, D, static_cast<int64_t>(f.value)});
            out.push_back({f.lastBit, G, 3});
            break;
        case SpiFieldKind::Release: out.push_back({f.position, U, 1}); break;
        }
    }
    return out;
}

// What the idle-framed walk must give: kind 2 and Data at each word's first
// bit, Unknown at its last bit (appended when a later clock transition follows).
std::vector<Rec> IdleFramedRecords(const SpiSignal& g)
{
    std::vector<Rec> out = {{0, U, 1}};
    for (const testsignals::SpiField& f : g.Fields())
        if (f.kind == SpiFieldKind::Data) {
            // The order of the three pushes matters, since the lists are compared element by
            // element. For a one-bit word the first and last bit coincide, and all three records
            // share one position.
            out.push_back({f.position, S, 2});
            out.push_back({f.position, D, static_cast<int64_t>(f.value)});
            out.push_back({f.lastBit, U, 1});
        }
    return out;
}

// The module is one shared instance, so its settings outlive a test. Resetting them on both sides
// keeps each test independent of the order they run in and leaves the defaults behind for other
// suites.
class SpiDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override { kCodec.Reset(m.Settings()); }

    // Decodes a trace from start to end and returns the whole main store. Tests call it several
    // times on one trace and compare full lists, so they also rely on each decode replacing the
    // records of the one before.
    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        // Making the new record frees the previous one, so the module must be given the new
        // address before anything else uses it. That is why the attach comes straight after and
        // ahead of the decode.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        DecodeSpi(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }
    // Settings for a generated line: its mode, bit order and length.
    void Follow(const SpiLine& l)
    {
        // Only these four settings change. Channels, nibble fill and select use keep their values,
        // so callers running several cases reset the settings first.
        m.SetSetting(ClockMode, ModeOf(l));
        m.SetSetting(BitOrder, l.lsbFirst ? 1 : 0);
        m.SetSetting(DataLength, l.bits);
        m.SetSetting(SelectLevel, l.selectActiveLow ? 1 : 0);
    }
    // Virtual SS with an idle time of `samples` sample periods at 10 MHz.
    void VirtualSs(double samples)
    {
        m.SetSetting(UseSelectChannel, 0);
        // One sample at 10 MHz lasts 100 ns, so 20 samples become 2000 ns. A trace with another
        // sample rate gets a different number of samples from the same call.
        m.SetIdleTimeNs(samples * 100.0);
    }

    SpiModule& m = SpiModule::Instance();
    // Kept as a member so that the record whose address went to the module still exists after Run
    // returns.
    std::unique_ptr<testsignals::TraceRecord> bus;
};

} // namespace

TEST_F(SpiDecode, SelectFramedWordsInEveryModeOrderAndLength)
{
    struct Case {
        SpiLine line;
        std::vector<std::vector<uint64_t>> frames;
    };
    // The line initialisers read sample rate, clock rate, polarity, phase, LSB first, word length,
    // select active low. Together the rows reach all four results of ModeOf and lengths of 1, 8,
    // 12 and 64 bits, 64 being the longest length decoded as set.
    const Case cases[] = {
        {{10e6, 1e6, 0, 0, false, 8, true}, {{0xA1}, {0x00, 0xFF, 0x5A}}},
        {{10e6, 1e6, 1, 0, false, 8, true}, {{0x3C, 0xC3}}},
        {{10e6, 1e6, 0, 1, false, 8, true}, {{0x81}, {0x7E}}},
        {{10e6, 1e6, 1, 1, true, 8, true}, {{0x12, 0x34}}},
        {{10e6, 1e6, 0, 0, true, 12, false}, {{0xABC, 0x001}}},
        {{10e6, 500e3, 1, 1, false, 64, true}, {{0x8000000000000001ull, 0xFEDCBA9876543210ull}}},
        {{10e6, 1e6, 0, 1, true, 1, false}, {{1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << ModeOf(c.line) << " bits " << c.line.bits);
        // Clears what the previous case left before the new line is applied, because Follow does
        // not write every setting.
        kCodec.Reset(m.Settings());
        Follow(c.line);
        SpiSignal g(c.line);
        // The idle lead lets the capture begin with the select line released, so the first frame
        // has a visible opening edge. Without it the walk would skip that frame.
        g.Idle(30);
        for (const auto& words : c.frames) {
            g.Frame(words);
            g.Idle(25);
        }
        EXPECT_EQ(Run(g.Finish(g.Position() + 20)), SelectFramedRecords(g));
    }
}

TEST_F(SpiDecode, SelectFramedEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(SpiModule&)> settings;
        std::function<void(SpiSignal&)> bus;
        std::function<std::vector<Rec>(const SpiSignal&)> want;
    };
    // Bits adds no entry to the field list, while Frame adds one for each word. After Select,
    // Bits, Release the entries are therefore f[0] for the select edge and f[1] for the release,
    // and the data positions must be worked out by hand.
    auto fields = [](const SpiSignal& g) { return g.Fields(); };
    const Case cases[] = {
        {"a frame shorter than a word gives its frame marks only", [](SpiModule&) {},
         [](SpiSignal& g) { g.Idle(20); g.Select(); g.Bits(0x5, 3); g.Release(); },
         [&](const SpiSignal& g) {
             const auto f = fields(g);
             return std::vector<Rec>{{0, U, 1}, {f[0].position, S, 2}, {f[0].position, G, 3}, {f[1].position, U, 1}};
         }},
        {"16 bits at length 8 give two words with a gap after each", [](SpiModule&) {},
         [](SpiSignal& g) { g.Idle(20); g.Frame({0x12, 0x34}); }, SelectFramedRecords},
        {"a frame open at the start is skipped", [](SpiModule&) {},
         [](SpiSignal& g) { g.Frame({0x11}); g.Idle(20); g.Frame({0x22}); },
         [&](const SpiSignal& g) {
             const auto f = fields(g);
             return std::vector<Rec>{{0, U, 1},           {f[3].position, S, 2},       {f[3].position, G, 3},
                                     {f[4].position, D, 0x22}, {f[4].lastBit, G, 3}, {f[5].position, U, 1}};
         }},
        {"MSB first: bits 1,0,1,0,0,0,0,1 are 0xA1", [](SpiModule&) {},
         [](SpiSignal& g) { g.Idle(20); g.Frame({0xA1}); }, SelectFramedRecords},
        {"LSB first: the same bits are 0x85", [](SpiModule& m) { m.SetSetting(BitOrder, 1); },
         [](SpiSignal& g) { g.Idle(20); g.Frame({0xA1}); },
         [](const SpiSignal& g) {
             auto r = SelectFramedRecords(g);
             // Index 3 is the first Data record, after the opening Unknown and the two select edge
             // records. 0xA1 is 10100001, which read from the other end is 10000101, or 0x85.
             r[3].value = 0x85;
             return r;
         }},
        {"a bit order other than 0 or 1 gives value 0", [](SpiModule& m) { m.SetSetting(BitOrder, 7); },
         [](SpiSignal& g) { g.Idle(20); g.Frame({0xA1}); },
         [](const SpiSignal& g) {
             auto r = SelectFramedRecords(g);
             // The word is still framed and placed as usual; only its value is zero.
             r[3].value = 0;
             return r;
         }},
        {"fill: 5 bits 0x16 become 0xB0",
         [](SpiModule& m) { m.SetSetting(DataLength, 5); m.SetSetting(FillLsbZeros, 1); },
         [](SpiSignal& g) { g.Idle(20); g.Select(); g.Bits(0x16, 5); g.Release(); },
         [&](const SpiSignal& g) {
             const auto f = fields(g);
             // With 10 samples a bit and the first sampling edge 10 after the select edge, the
             // five bits fall at +10 to +50. The value 10110 is shifted left by three to fill two
             // hex digits, giving 10110000.
             return std::vector<Rec>{{0, U, 1}, {f[0].position, S, 2}, {f[0].position, G, 3},
                                     {f[0].position + 10, D, 0xB0}, {f[0].position + 50, G, 3}, {f[1].position, U, 1}};
         }},
        {"fill leaves a length of 8 alone", [](SpiModule& m) { m.SetSetting(FillLsbZeros, 1); },
         [](SpiSignal& g) { g.Idle(20); g.Frame({0x16}); }, SelectFramedRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        c.settings(m);
        SpiSignal g;
        c.bus(g);
        EXPECT_EQ(Run(g.Finish(g.Position() + 20)), c.want(g));
    }
    // SS active high.
    SpiLine high;
    // Both the generator and the decoder need the changed polarity: the signal is built from this
    // line, and Follow passes the same level to the settings.
    high.selectActiveLow = false;
    kCodec.Reset(m.Settings());
    Follow(high);
    SpiSignal g(high);
    g.Idle(20);
    g.Frame({0x42, 0x24});
    EXPECT_EQ(Run(g.Finish(g.Position() + 20)), SelectFramedRecords(g));
}

TEST_F(SpiDecode, ClockLevelAtTheSelectEdgeDecidesModesZeroToThreeOnly)
{
    // Mode 0 wants SCLK low at the select edge; here it is high, so the first bit has no rising edge.
    SpiSignal g;
    g.Idle(20);
    g.ForceClock(true);
    g.Select();
    // Nine bits are sent so that a full word remains when the first one has no rising edge. 0x1A5
    // is 1 10100101, and without its leading bit it is 0xA5.
    g.Bits(0x1A5, 9);
    g.Release();
    const testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    const auto& f = g.Fields();
    const std::vector<Rec> marks = {{0, U, 1}, {f[0].position, S, 2}, {f[0].position, G, 3}, {f[1].position, U, 1}};
    // The later bits do have rising edges, yet mode 0 gives no word at all: the wrong level at the
    // select edge rules out sampling for the whole frame, while the frame marks are still written.
    EXPECT_EQ(Run(t), marks);
    // Mode 4 samples every rising edge: bits 2 to 9.
    m.SetSetting(ClockMode, 4);
    // Bit 1 would be sampled 10 after the select edge, so bit 2 is at +20 and bit 9 is 70 samples
    // later.
    const uint32_t second = f[0].position + 20;
    const std::vector<Rec> rising = {{0, U, 1},         {f[0].position, S, 2},     {f[0].position, G, 3},
                                     {second, D, 0xA5}, {second + 70, G, 3},       {f[1].position, U, 1}};
    EXPECT_EQ(Run(t), rising);
    // A mode above 5 samples nothing.
    m.SetSetting(ClockMode, 6);
    EXPECT_EQ(Run(t), marks);
}

TEST_F(SpiDecode, DecodeRangeBoundsTheSelectFramedWalk)
{
    SpiSignal g;
    g.Idle(20);
    g.Frame({0x01});
    g.Idle(20);
    g.Frame({0x02});
    g.Idle(20);
    g.Frame({0x03});
    g.Idle(20);
    bus = std::make_unique<testsignals::TraceRecord>(g.Finish(g.Position()));
    // Each one-word frame adds three fields: select, data, release. f[2] is thus the first
    // release, f[3] the second select edge, f[5] the second release and f[7] the third word.
    const auto& f = g.Fields();
    CBPOParamters& r = bus->Record();
    r.m_bDecodeRange = true;
    r.m_nRangeStart = f[2].position + 3; // inside the first frame
    r.m_nRangeEnd = f[7].position + 10;  // inside the third word
    m.AttachBusRecord(&r);
    DecodeSpi(m, r);
    // The opening Unknown moves to the range start. The third frame has its select edge in range
    // but too few bits for a word, and it stays open: no closing record is added at the range end.
    const std::vector<Rec> want = {{f[2].position + 3, U, 1}, {f[3].position, S, 2},  {f[3].position, G, 3},
                                   {f[4].position, D, 0x02},  {f[4].lastBit, G, 3},   {f[5].position, U, 1},
                                   {f[6].position, S, 2},     {f[6].position, G, 3}};
    EXPECT_EQ(testsignals::Records(m.MainStore()), want);
    // Ds before the bus record's start position: the start position wins.
    r.m_bHasUnknown = true;
    // Puts the start one sample after the first select edge, later than the range start of 5. The
    // first frame is then already open when the walk begins, so the next frame mark expected is
    // the second frame's.
    r.m_nUnknownSize = static_cast<int32_t>(f[0].position + 1);
    r.m_nRangeStart = 5;
    r.m_nRangeEnd = g.Position();
    DecodeSpi(m, r);
    const std::vector<Rec> got = testsignals::Records(m.MainStore());
    // Stops the test before the two indexed reads if the store holds fewer records.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (Rec{f[0].position + 1, U, 1}));
    EXPECT_EQ(got[1], (Rec{f[3].position, S, 2}));
}

TEST_F(SpiDecode, TheEventAtOrPastTheDecodeEndIsHandledLast)
{
    SpiSignal g;
    g.Idle(20);
    g.Frame({0x01});
    g.Idle(20);
    g.Frame({0x02});
    g.Idle(20);
    bus = std::make_unique<testsignals::TraceRecord>(g.Finish(g.Position()));
    const auto& f = g.Fields(); // select, data, release of each frame
    CBPOParamters& r = bus->Record();
    r.m_bDecodeRange = true;
    const std::vector<Rec> firstFrame = {{0, U, 1},          {f[0].position, S, 2}, {f[0].position, G, 3},
                                         {f[1].position, D, 1}, {f[1].lastBit, G, 3}, {f[2].position, U, 1}};
    // Each end falls just short of one event, which still takes effect. A select edge or release
    // past the end is recorded at the end position, not at its own. The completed word keeps the
    // position of its first bit, and its trailing Gap is absent because the last bit lies beyond
    // the end.
    const struct {
        const char* what;
        uint32_t end;
        std::vector<Rec> after; // after the first frame's records
    } cases[] = {
        {"a select edge past the end opens its frame at the end", f[3].position - 5,
         {{f[3].position - 5, S, 2}, {f[3].position - 5, G, 3}}},
        {"a clock edge past the end still completes its word", f[4].lastBit - 1,
         {{f[3].position, S, 2}, {f[3].position, G, 3}, {f[4].position, D, 2}}},
        {"a release past the end closes the frame at the end", f[5].position - 1,
         {{f[3].position, S, 2}, {f[3].position, G, 3}, {f[4].position, D, 2}, {f[4].lastBit, G, 3},
          {f[5].position - 1, U, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.m_nRangeStart = 0;
        r.m_nRangeEnd = c.end;
        m.AttachBusRecord(&r);
        DecodeSpi(m, r);
        // The first frame lies wholly before all three ends, so its six records are a common
        // prefix and only the tail differs between cases.
        std::vector<Rec> want = firstFrame;
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(testsignals::Records(m.MainStore()), want);
    }
}

TEST_F(SpiDecode, IdleFramedBursts)
{
    struct Case {
        const char* name;
        SpiLine line;
        double idle;       // sample periods
        bool ignoreBits;   // "Don't care data bit"
        std::function<void(SpiSignal&)> bus;
        std::function<std::vector<Rec>(const SpiSignal&)> want;
        // Set only where the decoder should disagree with the line; -1 leaves the mode that Follow
        // derived from it.
        int mode = -1;     // the decoder's mode when it is not the line's
    };
    const SpiLine mode0{};
    const Case cases[] = {
        {"one word per burst", mode0, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Words({0x5A}); g.Idle(40); g.Words({0xA5}); g.Idle(40); g.Words({0x0F}); },
         IdleFramedRecords},
        {"12-bit bursts at length 8: bits 9 to 12 are ignored", mode0, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Bits(0xABC, 12); g.Idle(40); g.Bits(0x123, 12); },
         [](const SpiSignal&) {
             // At 10 samples a bit the first rising edge is at 40 + 5 = 45 and the eighth at 115.
             // The 12 bits and the idle take 160 samples, so the second burst starts sampling at
             // 205. Of 0xABC the first eight bits, 0xAB, are kept.
             return std::vector<Rec>{{0, U, 1}, {45, S, 2}, {45, D, 0xAB}, {115, U, 1},
                                     {205, S, 2}, {205, D, 0x12}, {275, U, 1}};
         }},
        {"a burst shorter than a word gives nothing with don't-care on", mode0, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Bits(0xF, 4); g.Idle(40); g.Bits(0x5, 4); },
         [](const SpiSignal&) { return std::vector<Rec>{{0, U, 1}}; }},
        {"with don't-care off two bursts make one word", mode0, 20, false,
         [](SpiSignal& g) { g.Idle(40); g.Bits(0xF, 4); g.Idle(40); g.Bits(0x5, 4); g.Idle(40); },
         [](const SpiSignal&) {
             // The first four bits are sampled at 45 to 75 and the rest at 125 to 155. The partial
             // word survives the idle gap, so 1111 and 0101 join into 0xF5 and the record spans
             // both bursts.
             return std::vector<Rec>{{0, U, 1}, {45, S, 2}, {45, D, 0xF5}, {155, U, 1}};
         }},
        {"mode 2 samples the last falling edge of the capture", {10e6, 1e6, 0, 1, false, 8, true}, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Words({0x96}); }, [](const SpiSignal& g) {
             auto r = IdleFramedRecords(g);
             // Here the sampling edge is also the clock's final transition, so the closing Unknown
             // is not written. In mode 0 the clock still falls after the last sampled rising edge,
             // which is why a burst at the end of the capture keeps its Unknown there.
             r.pop_back(); // no transition after the last bit
             return r;
         }},
        {"mode 1 needs a clock idling high", {10e6, 1e6, 1, 0, false, 8, true}, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Words({0x3C}); g.Idle(40); g.Words({0xC3}); g.Idle(40); },
         IdleFramedRecords},
        {"mode 1 on a clock idling low gives nothing", {10e6, 1e6, 0, 1, false, 8, true}, 20, true,
         [](SpiSignal& g) { g.Idle(40); g.Words({0x3C}); g.Idle(40); },
         [](const SpiSignal&) { return std::vector<Rec>{{0, U, 1}}; }, 1},
        {"an idle time below a sample period: only one-bit words complete", {10e6, 1e6, 0, 0, false, 1, true}, 0.5,
         true, [](SpiSignal& g) { g.Idle(40); g.Words({1, 0, 1}); g.Idle(40); }, IdleFramedRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        Follow(c.line);
        // Must come after Follow, which writes ClockMode itself.
        if (c.mode >= 0)
            m.SetSetting(ClockMode, c.mode);
        VirtualSs(c.idle);
        m.SetSetting(IgnoreBitCount, c.ignoreBits ? 1 : 0);
        SpiSignal g(c.line);
        c.bus(g);
        const testsignals::SignalTrace t = g.Finish(g.Position());
        // The idle-framed bus has no select line: SCLK and DATA only.
        testsignals::SignalTrace two = t;
        // The generator's channels are clock, select and data in that order. Dropping the middle
        // one moves data to index 1, so the DataChannel setting has to follow.
        two.channels = {t.channels[0], t.channels[2]};
        m.SetSetting(DataChannel, 1);
        EXPECT_EQ(Run(two), c.want(g));
    }
}

TEST_F(SpiDecode, MissingChannelsFallBackAndAreStored)
{
    SpiSignal g;
    g.Idle(20);
    g.Frame({0x6B});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    // The trace has three channels, so 17, 18 and 19 name none of them. The decode must still
    // match, and the replacements 0, 1 and 2 must be written back to the settings, where the
    // checks below read them.
    m.SetSetting(ClockChannel, 17);
    m.SetSetting(SelectChannel, 18);
    m.SetSetting(DataChannel, 19);
    EXPECT_EQ(Run(t), SelectFramedRecords(g));
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(SelectChannel), 1);
    EXPECT_EQ(m.Setting(DataChannel), 2);

    // Virtual SS: SCLK falls back to the first channel, DATA to the second.
    SpiSignal b;
    b.Idle(40);
    b.Words({0x6B});
    b.Idle(40);
    testsignals::SignalTrace two = b.Finish(b.Position());
    two.channels = {two.channels[0], two.channels[2]};
    VirtualSs(20);
    // The first half left valid numbers behind, so the clock and data channels are set out of
    // range again to make the fallback act on the two-channel bus, where data becomes 1 and not 2.
    m.SetSetting(ClockChannel, 17);
    m.SetSetting(DataChannel, 19);
    EXPECT_EQ(Run(two), IdleFramedRecords(b));
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(DataChannel), 1);
}

TEST_F(SpiDecode, OutOfRangeSettingsDecodeSafely)
{
    SpiSignal g;
    g.Idle(20);
    g.Frame({0xC5});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 20);
    // A data length of 0 or above 64 decodes as 8.
    for (int64_t length : {0, 65, 0xFFFF}) {
        SCOPED_TRACE(length);
        m.SetSetting(DataLength, length);
        EXPECT_EQ(Run(t), SelectFramedRecords(g));
    }
    // The loop leaves the length at 0xFFFF; this restores a valid one so the idle time checks
    // below vary one thing only.
    m.SetSetting(DataLength, 8);

    // Idle times: not finite or negative count as 0 samples, longer than the capture as the capture.
    SpiSignal b;
    b.Idle(40);
    b.Words({0x81});
    b.Idle(40);
    testsignals::SignalTrace two = b.Finish(b.Position());
    two.channels = {two.channels[0], two.channels[2]};
    m.SetSetting(UseSelectChannel, 0);
    m.SetSetting(DataChannel, 1);
    for (double ns : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e9}) {
        SCOPED_TRACE(ns);
        m.SetIdleTimeNs(ns);
        EXPECT_EQ(Run(two), (std::vector<Rec>{{0, U, 1}})); // U = 0: no 8-bit word completes
    }
    // 1e12 ns is 1000 seconds, while this capture is 160 samples, or 16 microseconds at 10 MHz.
    // Limited to the capture length, the idle time is still longer than either 40-sample gap, so
    // no burst ever starts.
    m.SetIdleTimeNs(1e12);
    EXPECT_EQ(Run(two), (std::vector<Rec>{{0, U, 1}})); // no gap as long as the capture
}

TEST(SpiAlign, PadsToWholeHexDigits)
{
    // The shift is whatever brings the bit count up to a multiple of four: 5 bits need 3 and 63
    // bits need 1, which moves bit 62 to bit 63. A count that is already a multiple, such as 8 or
    // 12, leaves the value as it is and returns false.
    const struct {
        uint64_t value;
        int bits;
        uint64_t want;
        bool shifted;
    } cases[] = {{0x16, 5, 0xB0, true}, {0x16, 8, 0x16, false}, {0x1, 1, 0x8, true}, {0x3, 2, 0xC, true},
                 {0x7, 3, 0xE, true},  {0xFFF, 12, 0xFFF, false}, {uint64_t{1} << 62, 63, uint64_t{1} << 63, true}};
    for (const auto& c : cases) {
        uint64_t v = c.value;
        // The value is changed in place, so this call has to come before the check of v.
        EXPECT_EQ(AlignDataToNibble(v, c.bits), c.shifted) << c.bits;
        EXPECT_EQ(v, c.want) << c.bits;
    }
}

TEST_F(SpiDecode, HostileInputEndsWithinTheCapture)
{
    // The fixed seed makes a failing round repeatable. The same generator is shared by reference
    // with tune, so adding or removing a draw there changes all the input that follows.
    std::mt19937_64 rng(39);
    // Small channel numbers often, so both framings meet their lines.
    const auto tune = [&] {
        // About half the calls narrow the settings; the others leave them as they were. Remainders
        // of 4 give channels 0 to 3, and remainders of 7 give modes 0 to 6, including 6, which
        // samples nothing.
        if (rng() % 2) {
            m.SetSetting(ClockChannel, rng() % 4);
            m.SetSetting(SelectChannel, rng() % 4);
            m.SetSetting(DataChannel, rng() % 4);
            m.SetSetting(UseSelectChannel, rng() % 2);
            m.SetSetting(ClockMode, rng() % 7);
        }
    };
    const auto decode = [&](CBPOParamters& r) {
        m.AttachBusRecord(&r);
        DecodeSpi(m, r);
    };
    const auto opensWithUnknown = [](const std::vector<Rec>& got, const testsignals::SignalTrace&) {
        // An empty string means the records passed, in line with the final comparison against "".
        // The emptiness test comes first so that got[0] is read only when it exists.
        return !got.empty() && got[0].kind == U ? std::string() : std::string("no opening Unknown");
    };
    EXPECT_EQ(testsignals::HostileDecodes(rng, 600, testsignals::kHostileShape, {m.Settings(), kSettingsSize}, tune, decode, m.MainStore(), 4000,
                                          opensWithUnknown),
              "");
}

TEST_F(SpiDecode, EmptyAndOneEdgeLinesGiveTheOpeningUnknownOnly)
{
    const std::vector<std::vector<uint32_t>> lines = {{}, {0}, {37}};
    // Framing 0 turns the select channel off and uses idle time; 1 frames on the select line. Both
    // must cope with lines too short to hold a frame or a burst.
    for (int framing = 0; framing < 2; ++framing)
        for (const auto& line : lines) {
            SCOPED_TRACE(testing::Message() << framing << " " << line.size());
            m.SetSetting(UseSelectChannel, framing);
            testsignals::SignalTrace t{200, 1e6, {line, line, line}};
            EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 1}}));
        }
}

// A select-framed bus of one channel: that channel is SCLK, SS and DATA at once, so
// every select edge opens or closes a frame, and the clock edges, all on select
// edges, sample nothing. Virtual SS still needs two channels.
TEST_F(SpiDecode, OneChannelSelectFramedBusFramesOnItsOnlyLine)
{
    // The line starts low, which is already the active level, so the rising edge at 10 closes no
    // frame that was seen to open and gives no record. The falling edges at 20 and 40 open frames,
    // and the rising edges at 30 and 50 close them.
    testsignals::SignalTrace t{100, 1e6, {{0, 0, 10, 20, 30, 40, 50}}};  // low, then edges 10 .. 50
    m.SetSetting(SelectLevel, 1);  // active low: falling edges open a frame
    m.SetSetting(ClockChannel, 7);
    m.SetSetting(SelectChannel, 8);
    m.SetSetting(DataChannel, 9);
    EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 1}, {20, S, 2}, {20, G, 3}, {30, U, 1}, {40, S, 2}, {40, G, 3},
                                        {50, U, 1}}));
    // With one channel present, all three numbers fall back to 0, unlike the three-channel bus
    // where each gets its own.
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(SelectChannel), 0);
    EXPECT_EQ(m.Setting(DataChannel), 0);
    VirtualSs(20);
    EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 1}}));
}

// Words on a clock of three to five samples a period, in every mode: the
// records of every word as sent.
TEST_F(SpiDecode, WordsAtThreeToFiveSamplesAClockPeriod)
{
    std::mt19937 rng(138);
    for (const double samples : {3.0, 4.0, 5.0}) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << samples << " samples a clock, mode " << mode);
            // The factor just under 1 keeps the sample rate divided by the clock rate slightly
            // above 3, 4 or 5, so rounding error cannot drop it below the whole number. Polarity
            // is the high bit of mode here, so loop mode 1 reaches the decoder as ModeOf's 2.
            const SpiLine line{5e6, 5e6 / samples * (1 - 1e-9), mode >> 1, mode & 1, false, 8, true};
            kCodec.Reset(m.Settings());
            Follow(line);
            SpiSignal g(line);
            // Confirms the intended bit width before decoding; with any other width the case would
            // not test the narrow clock it names.
            ASSERT_EQ(g.BitSamples(), static_cast<uint32_t>(samples));
            g.Idle(30);
            for (int f = 0; f < 4; ++f) {
                g.Frame({rng() & 0xFF, rng() & 0xFF, rng() & 0xFF});
                g.Idle(12);
            }
            EXPECT_EQ(Run(g.Finish(g.Position() + 20)), SelectFramedRecords(g));
        }
    }
}
