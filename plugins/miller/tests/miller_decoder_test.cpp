// The Miller decoder core over generated lines: frames with either start bit,
// word lengths, parity verdicts, stop bits, broken cells, the level-length
// check, the decode range and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "miller_module.h"
#include "testsignals/miller_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;
using namespace millermod;

namespace {

// Draws Miller lines with a signal generator, decodes them and compares the records in the main
// store with a list built from the generator's own cell positions. A test describes the line,
// Configure turns that into module settings, the generator draws idle time and frames, and Run
// attaches the trace, clears old results and decodes. Expect works out the records of a
// well-formed frame, while damaged lines have their records written out by hand. The module
// instance is shared, so settings are reset around each test.
constexpr int16_t IDLE = kind::Idle;
// Also serves as Expect's default bit width, in samples.
constexpr uint32_t kE = 100; // 100 kbit/s at 10 MHz

class MillerDecode : public ::testing::Test {
protected:
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override
    {
        m.ResetSettings();
        // The reset above keeps StopOption, so it is put back by hand.
        m.SetSetting(StopOption, 0);
    }

    void Configure(const testsignals::MillerLine& line, double tolerance = 0.1)
    {
        // The setting is a time, not a rate: 100 kbit/s becomes 1e-5 seconds.
        m.SetNumber(BitTime, 1.0 / line.bitRate);
        m.SetSetting(DataLength, line.dataLength);
        m.SetSetting(StartBit, line.startBit);
        // The option is inverted: 0 stands for a line with a stop bit and 1 for one without.
        m.SetSetting(StopOption, line.stopBit ? 0 : 1);
        m.SetSetting(Parity, line.parity);
        m.SetNumber(Tolerance, tolerance);
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& edit = {})
    {
        // The record is held in the fixture so that it stays alive after Run returns, while the
        // module is still attached to it.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        // Edits such as moved bars are made before the record is attached and decoded.
        if (edit)
            edit(r);
        m.AttachBusRecord(&r);
        // Without this, records of an earlier run could remain in the store and be compared as
        // well.
        m.ClearResults();
        // Called directly, not through the module's slot, because the slot drops the bool that the
        // range test checks.
        result = DecodeMiller(m, r);
        return testsignals::Records(m.MainStore());
    }

    MillerModule& m = MillerModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// The records of one well-formed frame.
void Expect(std::vector<Rec>& out, const testsignals::MillerLine& line, const testsignals::MillerFrame& f,
            const std::vector<uint32_t>& values, bool wrongParity, uint32_t bit = kE)
{
    out.push_back({f.cells[0], kind::Start, kind::Start});
    int word = 0;
    // Data is cut into words of up to eight bits. Length 12 gives kind 4000 at cell 1 and, for the
    // remaining four bits, kind 4004 at cell 9.
    for (int left = line.dataLength; left > 0; left -= 8, ++word) {
        const int n = std::min(left, 8);
        out.push_back({f.cells[static_cast<size_t>(1 + 8 * word)], static_cast<int16_t>(n == 8 ? 4000 : 4000 + n),
                       static_cast<int64_t>(values[static_cast<size_t>(word)] & ((1u << n) - 1))});
    }
    // Cell 0 is the start bit, so the first cell after the data has index 1 + dataLength: 9 for an
    // 8-bit frame.
    size_t next = 1 + static_cast<size_t>(line.dataLength);
    // Parity 2 means the frame has no parity cell, so next already points at the stop cell.
    if (line.parity != 2) {
        const uint32_t p = f.cells[next++];
        if (wrongParity) {
            // A wrong parity bit puts an Error in place of the parity record, at the same
            // position.
            out.push_back({p, kind::Error, kind::Error});
            if (!line.stopBit)
                out.push_back({p + bit, IDLE, 1});
        } else {
            const int16_t k = line.parity == 0 ? kind::OddParity : kind::EvenParity;
            out.push_back({p, k, k});
        }
    }
    if (line.stopBit) {
        out.push_back({f.cells[next], kind::Stop, kind::Stop});
        // Idle begins one bit after the stop cell starts.
        out.push_back({f.cells[next] + bit, IDLE, 1});
    } else {
        out.push_back({f.end, IDLE, 1});
    }
}

} // namespace

TEST_F(MillerDecode, FramesOverTheEncoder)
{
    struct Case {
        const char* name;
        int startBit;
        int length;
        int parity;
        bool stop;
        std::vector<uint32_t> values;
        bool wrongParity = false;
    };
    // 0x41 has two one bits, so odd parity needs a parity bit of 1; the second case sends 0 and
    // expects an Error. Length 12 covers a full word followed by a short one, and length 5 a
    // single short word.
    const Case cases[] = {
        {"0x41, parity bit 1", 1, 8, 0, true, {0x41}},
        {"0x41, parity bit 0", 1, 8, 0, true, {0x41}, true},
        {"0x41 even", 1, 8, 1, true, {0x41}},
        {"length 12, no parity, stop", 1, 12, 2, true, {0xA5, 0x9}},
        {"start bit 0", 0, 8, 0, true, {0x3C}},
        {"start bit 0, data starting with 0", 0, 8, 2, true, {0x12}},
        {"no stop bit", 1, 8, 0, false, {0xF0}},
        {"all zeros", 1, 8, 0, true, {0x00}},
        {"all ones", 1, 8, 1, true, {0xFF}},
        {"length 5", 1, 5, 0, true, {0x15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        testsignals::MillerLine line;
        line.startBit = c.startBit;
        line.dataLength = c.length;
        line.parity = c.parity;
        line.stopBit = c.stop;
        Configure(line);
        testsignals::MillerSignal g(line);
        g.IdleBits(5);
        // The line starts idle, so an Idle record at position 0 comes before the frames.
        std::vector<Rec> want = {{0, IDLE, 1}};
        // The second frame shows that the decoder finds its way back to a start after the idle
        // gap.
        for (int n = 0; n < 2; ++n) {
            const auto f = g.Frame(c.values, c.wrongParity);
            Expect(want, line, f, c.values, c.wrongParity);
            g.IdleBits(5);
        }
        const auto t = g.Finish(g.Position() + 10);
        EXPECT_EQ(testsignals::FirstDifference(Run(t), want), "");
        // Decoding also updates the bit count of the Data item: 8 for length 12, 5 for length 5.
        EXPECT_EQ(m.Items()[1].bits, std::min(c.length, 8));
    }
}

TEST_F(MillerDecode, LinesWithoutFramesAndBrokenCells)
{
    testsignals::MillerLine line;
    Configure(line);
    {
        SCOPED_TRACE("no level longer than two and a half bits");
        testsignals::SignalTrace t;
        t.length = 3000;
        t.sampleRate = 10e6;
        t.channels = {{0}};
        // Edges 150 samples apart make levels of 1.5 bits, too short to count as the idle time
        // before a frame.
        for (uint32_t p = 100; p < 3000; p += 150)
            t.channels[0].push_back(p);
        EXPECT_EQ(Run(t), (std::vector<Rec>{{0, IDLE, 1}}));
    }
    {
        SCOPED_TRACE("a lone start-bit-1 edge before an idle line");
        testsignals::SignalTrace t;
        t.length = 2000;
        t.sampleRate = 10e6;
        // A one bit has its edge in mid-cell, so the edge at 1000 puts the Start at 950 and the
        // next cell at 1050. That cell has no edge, and the line is idle again.
        t.channels = {{0, 1000, 1990}};
        const auto got = Run(t);
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(std::vector<Rec>(got.begin(), got.begin() + 3),
                  (std::vector<Rec>{{0, IDLE, 1}, {950, kind::Start, kind::Start}, {1050, IDLE, 1}}));
        // The last edge at 1990 may be taken for another start, half a bit earlier at 1940;
        // nothing may appear between that and the Idle.
        for (size_t i = 3; i < got.size(); ++i)
            EXPECT_GE(got[i].pos, 1940u);
    }
    {
        SCOPED_TRACE("two cells without any edge");
        testsignals::MillerSignal g(line);
        g.IdleBits(5);
        // A -1 draws a cell without an edge, here cells 3 and 4. The Error is expected at cell 1,
        // where the broken word starts, and the Idle at cell 4.
        const auto f = g.Cells({1, 1, 0, -1, -1, 1, 0, 1, 1, 0});
        g.IdleBits(5);
        const auto got = Run(g.Finish(g.Position()));
        const std::vector<Rec> want = {{0, IDLE, 1},
                                       {f.cells[0], kind::Start, kind::Start},
                                       {f.cells[1], kind::Error, kind::Error},
                                       {f.cells[4], IDLE, 1}};
        // Later records are not compared, since the remaining cells may be read in other ways; the
        // min keeps a short result from being read past its end.
        EXPECT_EQ(std::vector<Rec>(got.begin(), got.begin() + std::min<size_t>(4, got.size())), want);
    }
}

TEST_F(MillerDecode, LevelLengthsAtTenPercent)
{
    // A start bit 1 and a first level of 1.25 or 1.4 bits at the data start.
    testsignals::MillerLine line;
    Configure(line, 0.1);
    // 1.4 lies within 10 % of 1.5, that is between 1.35 and 1.65. 1.25 falls into the gap between
    // 1.1 and 1.35.
    for (double bits : {1.25, 1.4}) {
        SCOPED_TRACE(bits);
        testsignals::MillerSignal g(line);
        g.IdleBits(5);
        g.EdgeAt(0);       // the start bit's middle edge
        g.EdgeAt(bits);    // the level at the data start
        g.EdgeAt(1);
        g.EdgeAt(1);
        g.IdleBits(5);
        const auto got = Run(g.Finish(g.Position()));
        ASSERT_GE(got.size(), 1u);
        bool data = false;
        // An Error counts too, since it also shows that the frame was taken up and not dropped.
        for (const Rec& r : got)
            data = data || (r.kind >= 4000 && r.kind <= 4007) || r.kind == kind::Error;
        // 1.25 is neither 1, 1.5 nor 2 bits: the frame is dropped; 1.4 reads as 1.5
        EXPECT_EQ(data, bits == 1.4) << testsignals::FirstDifference(got, {});
    }
}

// An edge in the stop bit's cell up to the shortest bit (the bit time less
// the tolerance) after its start makes it an Error, a later one leaves it a
// Stop; at few samples a bit an edge a boundary edge could be is a Stop.
TEST_F(MillerDecode, StopBitEdgeAgainstTheShortestBit)
{
    // With tolerance 0.1 the limit is 0.9 bits, so 0.89 is an Error and 0.92 a Stop; 0.05 moves it
    // to 0.95 and 0.15 to 0.85. At four samples a bit, 0.75 is sample 3, one short of the boundary
    // at 4, and so a Stop.
    const struct {
        double samplesPerBit, tolerance, edge;  // the edge in bits after the stop cell's start
        int16_t want;
    } cases[] = {
        {100, 0.1, 0.8, kind::Error}, {100, 0.1, 0.89, kind::Error}, {100, 0.1, 0.92, kind::Stop},
        {100, 0.05, 0.9, kind::Error}, {100, 0.15, 0.8, kind::Error}, {100, 0.15, 0.88, kind::Stop},
        {20, 0.1, 0.85, kind::Error},  {8, 0.1, 0.5, kind::Error},    {4, 0.1, 0.5, kind::Error},
        {4, 0.1, 0.75, kind::Stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.samplesPerBit << " samples a bit, tolerance " << c.tolerance
                                          << ", edge at " << c.edge);
        testsignals::MillerLine line;
        line.sampleRate = c.samplesPerBit * line.bitRate;
        line.parity = 2;
        line.stopBit = false;  // the stop cell is drawn below
        Configure(line, c.tolerance);
        // Configure has just switched the stop bit off to match the generator; the decoder must
        // expect one all the same.
        m.SetSetting(StopOption, 0);
        testsignals::MillerSignal g(line);
        g.IdleBits(5);
        const auto f = g.Frame({0x55});  // its last bit is a 1: no boundary edge before the stop cell
        g.IdleBits(c.edge);
        g.EdgeAt(0);
        g.IdleBits(5);
        const auto got = Run(g.Finish(g.Position()));
        // Looks for the first record no more than one sample before the frame's end, since
        // fractional bit widths may round either way; the check on its position allows one sample
        // after.
        const auto at = std::find_if(got.begin(), got.end(), [&](const Rec& r) { return r.pos + 1 >= f.end; });
        ASSERT_NE(at, got.end());
        EXPECT_EQ(at->kind, c.want) << testsignals::FirstDifference(got, {});
        EXPECT_LE(at->pos, f.end + 1);
    }
}

TEST_F(MillerDecode, DecodeRangeBarAndTheEndInsideAWord)
{
    testsignals::MillerLine line;
    Configure(line);
    testsignals::MillerSignal g(line);
    g.IdleBits(5);
    const auto a = g.Frame({0x55});
    g.IdleBits(5);
    const auto b = g.Frame({0x55});
    g.IdleBits(5);
    const auto t = g.Finish(g.Position());
    {
        SCOPED_TRACE("bar Dp with the range off counts nothing");
        // The bar is set, but the range switch stays off, so the decoder must ignore it.
        const auto got = Run(t, [&](CBPOParamters& r) { r.m_nRangeEnd = a.end; });
        EXPECT_TRUE(result);
        int starts = 0;
        for (const Rec& r : got)
            starts += r.kind == kind::Start;
        EXPECT_EQ(starts, 2);
        // The last Idle stands one bit after the second frame's final cell, which shows that
        // decoding went on past the bar.
        EXPECT_EQ(got.back().pos, b.cells.back() + kE);
    }
    {
        SCOPED_TRACE("bar Dp with the range on");
        const auto got = Run(t, [&](CBPOParamters& r) {
            r.m_bDecodeRange = true;
            // The bar falls 20 samples into the idle gap of 500, so the first frame is complete
            // and the second starts beyond it.
            r.m_nRangeEnd = a.end + 20;
        });
        EXPECT_FALSE(result); // the second frame starts past Dp
        for (const Rec& r : got)
            EXPECT_LE(r.pos, a.end + 20);
    }
    {
        SCOPED_TRACE("the end three bits into a word");
        const auto got = Run(t, [&](CBPOParamters& r) {
            r.m_bDecodeRange = true;
            // The bar is 10 samples into cell 4, so cells 1 to 3 are complete. The top three bits
            // of 0x55 are 010, giving kind 4003 with value 2.
            r.m_nRangeEnd = a.cells[4] + 10;
        });
        // The flag makes the test fail if the short word is missing, which the checks inside the
        // loop could not notice.
        bool three = false;
        for (const Rec& r : got)
            if (r.kind == 4003) {
                three = true;
                EXPECT_EQ(r.pos, a.cells[1]);
                EXPECT_EQ(r.value, 0x55 >> 5);
            }
        EXPECT_TRUE(three);
    }
}

TEST_F(MillerDecode, HostileSettingsAndLines)
{
    // The fixed seed makes the rounds repeatable.
    std::mt19937_64 rng(52);
    // Up to two channels of mostly short steps with repeats and now and then a long one.
    const testsignals::RandomTraceShape shape{.maxLength = 3000, .maxChannels = 3, .maxTransitions = 400,
                                              .maxStep = 30, .rates = {}, .repeats = true, .longStep = 400};
    // Nothing is compared in these rounds; they show that decoding comes to an end without a
    // crash. Some settings are out of range: length 70000, start bit 2, parity 3, a tolerance not
    // in the table, and a bit time of 1e-9, which at 10 MHz is a hundredth of a sample.
    for (int n = 0; n < 400; ++n) {
        m.ResetSettings();
        m.SetSetting(DataLength, static_cast<int>(rng() % 3 == 0 ? 70000 : 1 + rng() % 20));
        m.SetSetting(StartBit, static_cast<int>(rng() % 3));
        m.SetSetting(StopOption, static_cast<int>(rng() % 2));
        m.SetSetting(Parity, static_cast<int>(rng() % 4));
        m.SetNumber(Tolerance, (rng() % 2) ? 0.3 : 0.05);
        m.SetNumber(BitTime, (rng() % 5 == 0) ? 1e-9 : (1 + rng() % 40) * 1e-6);
        testsignals::SignalTrace t = testsignals::RandomTrace(rng, shape);
        t.sampleRate = 10e6;
        Run(t, [&](CBPOParamters& r) { testsignals::RandomizeBars(r, rng, 3500); });
    }
    // Empty and one-edge lines: the idle record (and a Start).
    testsignals::SignalTrace empty;
    empty.length = 500;
    empty.sampleRate = 10e6;
    empty.channels = {{0}};
    EXPECT_EQ(Run(empty), (std::vector<Rec>{{0, IDLE, 1}}));
    m.ResetSettings();
    EXPECT_EQ(m.CheckedTolerance(), 0.1);
    // 0.12 is stored as it is; the fallback to 0.1 happens when CheckedTolerance reads it.
    m.SetNumber(Tolerance, 0.12);
    EXPECT_EQ(m.CheckedTolerance(), 0.1);
}

// Frames read at low and fractional rates (from four samples a bit), the
// sender's clock 2 % slow and 2 % fast (on time at four samples a bit, where
// a half bit is two samples) and at any phase, with either start bit: every
// field as sent, each within a sample of its cell (a quarter bit from eight
// samples a bit).
TEST_F(MillerDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const testsignals::RateCase& rc : testsignals::RateTable(141, true, 0.02, true)) {
        for (const int startBit : {1, 0}) {
            SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                              << ", phase " << rc.clock.phase << ", start bit " << startBit);
            m.ResetSettings();
            testsignals::MillerLine line;
            line.sampleRate = rc.samplesPerBit * line.bitRate;
            line.startBit = startBit;
            // Sixteen bits make two full words, matching the two random bytes of a frame.
            line.dataLength = 16;
            line.clock = rc.clock;
            // The settings carry the nominal bit rate. The clock error exists in the drawn signal
            // alone, so the decoder has to follow it from the edges.
            Configure(line);
            testsignals::MillerSignal g(line);
            g.IdleBits(5);
            std::vector<Rec> want = {{0, IDLE, 1}};
            for (int n = 0; n < 4; ++n) {
                const std::vector<uint32_t> values = {static_cast<uint32_t>(rng() & 0xFF), static_cast<uint32_t>(rng() & 0xFF)};
                const auto f = g.Frame(values);
                // The cast drops the fraction of a bit width, a difference of less than a sample
                // that the slack absorbs.
                Expect(want, line, f, values, false, static_cast<uint32_t>(rc.samplesPerBit));
                g.IdleBits(5);
            }
            // Four samples a bit allow a slack of 1, eight allow 2 and a hundred allow 25.
            const uint32_t slack = std::max<uint32_t>(1, static_cast<uint32_t>(rc.samplesPerBit / 4));
            EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position() + 10)), want, slack), "");
        }
    }
}
