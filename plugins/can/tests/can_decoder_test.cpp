// The CAN decoder core against the shared line generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "busmodule/serial_common.h"
#include "can_module.h"
#include "message_hook.h"
#include "testsignals/can_signal.h"
#include "testsignals/trace_record.h"

using testsignals::CanFaults;
using testsignals::CanField;
using testsignals::CanFieldKind;
using testsignals::CanFrame;
using testsignals::CanLine;
using testsignals::CanSignal;
using testsignals::Rec;
using namespace canmod;

namespace {

// The opening record of a decode is U with value 0; the one that closes a frame is U with value 1.
constexpr int16_t U = kind::Unknown;

// One decode of the module over a generated line, settings from their defaults.
class CanDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module is one shared instance, so a test would otherwise start with the settings and
        // messages left by the one before.
        m.ResetSettings();
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        m.ResetSettings();
        // Must follow the reset: it copies the colours and the CRC row's width from the settings
        // into the row table, which ResetSettings leaves alone.
        m.PropagateColours();
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        // The fixture owns the record, which must outlive this call because the module stays
        // attached to it. Replacing bus destroys the previous record, hence the attach right
        // after.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        // Calls the decoder directly, so BeforeDecode and its radix repair are not part of these
        // tests. result keeps the return value for the test to check.
        result = DecodeCan(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    CanModule& m = CanModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// What the decoder must report for the generated fields of one frame (after
// the fields already listed), in its default options.
struct Expect {
    // These two mirror the CombineIds and CrcWithoutDelimiter settings; a case that changes a
    // setting must set its flag too.
    bool combine = false;
    bool withoutDelimiter = false;
};

// Turns the generator's fields from index from onwards into expected records and adds them to out.
// Where a line holds several frames, callers take from as Fields().size() before generating each
// one, so earlier frames are not listed twice.
void AppendFrame(const CanSignal& g, size_t from, const CanFrame& f, const Expect& e, std::vector<Rec>& out)
{
    const auto& fields = g.Fields();
    size_t baseAt = 0;
    const uint32_t full = f.extended ? f.id & 0x1FFFFFFF : f.id & 0x7FF;
    for (size_t i = from; i < fields.size(); ++i) {
        const CanField& x = fields[i];
        switch (x.kind) {
        case CanFieldKind::Start: out.push_back({x.position, kind::Start, 3000}); break;
        case CanFieldKind::BaseId:
            // Remembers where the base identifier went, since a combined identifier rewrites that
            // record later.
            baseAt = out.size();
            out.push_back({x.position, kind::BasicId, static_cast<int64_t>(x.value)});
            break;
        case CanFieldKind::Rtr: out.push_back({x.position, kind::Rtr, 3001}); break;
        // The SRR record has its own kind, 3011, but carries RTR's value 3001.
        case CanFieldKind::Srr: out.push_back({x.position, kind::Srr, 3001}); break;
        case CanFieldKind::Ide: out.push_back({x.position, kind::Ide, 3002}); break;
        case CanFieldKind::ExtId:
            if (e.combine) {
                // Both parts then show the whole 29-bit identifier under one kind, each at its own
                // position.
                out[baseAt] = {out[baseAt].pos, kind::BasicIdId, full};
                out.push_back({x.position, kind::BasicIdId, full});
            } else {
                out.push_back({x.position, kind::Id, static_cast<int64_t>(x.value)});
            }
            break;
        case CanFieldKind::R1: out.push_back({x.position, kind::Rb1, 3012}); break;
        case CanFieldKind::R0: out.push_back({x.position, kind::Rb0, 3003}); break;
        case CanFieldKind::Dlc: out.push_back({x.position, kind::Dlc, static_cast<int64_t>(x.value)}); break;
        case CanFieldKind::Data: out.push_back({x.position, kind::Data, static_cast<int64_t>(x.value)}); break;
        case CanFieldKind::Crc:
            // By default the recessive delimiter is read as a sixteenth bit: CRC 0x1234 is
            // expected as 0x2468 | 1 = 0x2469.
            out.push_back({x.position, kind::Crc,
                           e.withoutDelimiter ? static_cast<int64_t>(x.value) : static_cast<int64_t>(x.value << 1 | 1)});
            break;
        case CanFieldKind::Ack: out.push_back({x.position, kind::Ack, 3005}); break;
        case CanFieldKind::Nack: out.push_back({x.position, kind::Nack, 3009}); break;
        case CanFieldKind::Eof: {
            // Extended wins over remote, so an extended remote frame is listed as Extend.
            const int16_t type = f.extended ? kind::Extend : (f.remote ? kind::Remote : kind::Standard);
            out.push_back({x.position, type, 0});
            out.push_back({x.position, kind::End, 3006});
            // End of frame is seven recessive bits; at 8 samples a bit the closing Unknown lies 56
            // samples after the type and End records, which share one position.
            out.push_back({static_cast<uint32_t>(x.position + 7 * g.SamplesPerBit()), U, 1});
            break;
        }
        // Adds nothing: what an error flag leads to depends on where it falls, so those tests
        // write the records themselves.
        case CanFieldKind::ErrorFlag: break;
        }
    }
}

struct Case {
    const char* name;
    // Runs after ResetSettings, so a case names only what differs from the defaults.
    std::function<void(CanModule&)> settings;
    CanFrame frame;
    CanFaults faults{};
    Expect expect{};
    // Changes the expected records of a fault (the frame's own records follow the opening Unknown).
    std::function<void(std::vector<Rec>&)> edit = {};
};

void Defaults(CanModule&) {}

// Equal record lists, or where they part.
::testing::AssertionResult SameRecords(const std::vector<Rec>& got, const std::vector<Rec>& want)
{
    const std::string d = testsignals::FirstDifference(got, want);
    return d.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << d;
}

} // namespace

TEST_F(CanDecode, FramesGiveTheirFieldsAtTheGeneratedPositions)
{
    const Case cases[] = {
        {"standard data frame, DLC 2", Defaults, {0x123, false, false, 2, {0xA5, 0x3C}}},
        {"flipped data bit: NCRC in place of CRC", Defaults, {0x123, false, false, 2, {0xA5, 0x3C}}, {.flipBit = 20},
         {}, [](std::vector<Rec>& r) {
             for (Rec& x : r) {
                 // A failed CRC check replaces the record's kind and value and keeps its position.
                 if (x.kind == kind::Crc)
                     x = {x.pos, kind::Ncrc, 3010};
                 // Counting unstuffed bits from 0 at the start bit: identifier 1 to 11, RTR 12,
                 // IDE 13, RB0 14, DLC 15 to 18, so the first byte begins at bit 19. Flipping bit
                 // 20 turns 1010 0101 into 1110 0101.
                 if (x.kind == kind::Data && x.value == 0xA5)
                     x.value = 0xE5;  // the frame's bit 20 is the byte's second bit
             }
         }},
        {"extended data frame", Defaults, {0x1ABCDE12, true, false, 3, {1, 2, 3}}},
        {"extended data frame, identifiers combined", [](CanModule& m) { m.SetSetting(CombineIds, 1); },
         {0x1ABCDE12, true, false, 1, {0x80}}, {}, {.combine = true}},
        {"standard remote frame: no data whatever its DLC", Defaults, {0x7A, false, true, 3, {}}},
        {"extended remote frame", Defaults, {0x00012345, true, true, 2, {}}},
        {"DLC 9 gives eight data bytes", Defaults, {0x55, false, false, 9, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"DLC 15 gives eight data bytes", Defaults, {0x2AA, false, false, 15, {8, 7, 6, 5, 4, 3, 2, 1}}},
        {"identifier 0x7F0 read through its stuff bits", Defaults, {0x7F0, false, false, 1, {0x00}}},
        {"runs of five in data and CRC", Defaults, {0x000, false, false, 8, {0, 0xFF, 0, 0xFF, 0x1F, 0xE0, 0, 0}}},
        {"recessive acknowledge slot: NACK, end of frame still checked", Defaults,
         {0x321, false, false, 1, {0x42}}, {.recessiveAck = true}},
        {"CRC without its delimiter", [](CanModule& m) { m.SetSetting(CrcWithoutDelimiter, 1); },
         {0x321, false, false, 1, {0x42}}, {}, {.withoutDelimiter = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        c.settings(m);
        // 1 MHz over 125 kbit/s gives 8 samples a bit, a whole number, so positions can be
        // compared exactly.
        CanSignal g({1e6, 125000, false});
        // Twelve recessive bits, more than the three that the default IdleBitsStart asks for
        // before a start bit.
        g.Idle(12);
        g.Frame(c.frame, c.faults);
        g.Idle(12);
        std::vector<Rec> want = {{0, U, 0}};
        AppendFrame(g, 0, c.frame, c.expect, want);
        if (c.edit)
            c.edit(want);
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
        EXPECT_TRUE(result);
    }
}

TEST_F(CanDecode, BackToBackFramesAtOtherRatesAndSamplePoints)
{
    // 20, 16, 20 and 8 samples a bit; the sample points include both ends of the allowed range,
    // 0.25 and 0.75.
    const struct {
        double rate, bitRate;
        float samplePoint;
    } lines[] = {{10e6, 500000, 0.6f}, {16e6, 1000000, 0.75f}, {1e6, 50000, 0.25f}, {2e6, 250000, 0.5f}};
    std::mt19937 rng(40);
    for (const auto& l : lines) {
        SCOPED_TRACE(l.rate);
        m.ResetSettings();
        m.SetSetting(BitRate, static_cast<int64_t>(l.bitRate));
        // SetSetting takes integers only, so the fraction goes through the codec.
        kCodec.SetFloat(m.Settings(), SamplePoint, l.samplePoint);
        CanSignal g({l.rate, l.bitRate, false});
        g.Idle(11);
        std::vector<Rec> want = {{0, U, 0}};
        for (int i = 0; i < 30; ++i) {
            CanFrame f;
            f.extended = rng() % 2;
            f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
            f.remote = rng() % 6 == 0;
            f.dlc = static_cast<int>(rng() % 9);
            // About a third of the bytes are forced to zero, giving long dominant runs and
            // therefore stuff bits.
            for (int b = 0; b < f.dlc; ++b)
                f.data.push_back(static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng()));
            const size_t from = g.Fields().size();
            g.Frame(f);
            AppendFrame(g, from, f, {}, want);
            // Three to six recessive bits, three being the intermission between CAN frames.
            g.Idle(3 + static_cast<int>(rng() % 4));
        }
        EXPECT_TRUE(SameRecords(Run(g.Finish(g.Position() + 20)), want));
    }
}

TEST_F(CanDecode, BitsOfAFractionalNumberOfSamples)
{
    // Fields advance by the exact bit time: the records sit on the generated
    // fields to within the sample that holds each field's start.
    const struct {
        // 12.5, about 33.3, just over 24 and just over 12 samples a bit.
        double rate, bitRate;
    } lines[] = {{10e6, 800000}, {10e6, 300000}, {16e6, 666666}, {1e6, 83333}};
    std::mt19937 rng(41);
    for (const auto& l : lines) {
        SCOPED_TRACE(l.bitRate);
        m.ResetSettings();
        m.SetSetting(BitRate, static_cast<int64_t>(l.bitRate));
        CanSignal g({l.rate, l.bitRate, false});
        g.Idle(11);
        std::vector<Rec> want = {{0, U, 0}};
        for (int i = 0; i < 20; ++i) {
            CanFrame f;
            f.extended = rng() % 2;
            f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
            f.dlc = static_cast<int>(rng() % 9);
            for (int b = 0; b < f.dlc; ++b)
                f.data.push_back(static_cast<uint8_t>(rng()));
            const size_t from = g.Fields().size();
            g.Frame(f);
            AppendFrame(g, from, f, {}, want);
            g.Idle(3);
        }
        const std::vector<Rec> got = Run(g.Finish(g.Position() + 20));
        // The loop below indexes both lists, so a length mismatch has to stop the test here.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 1; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind, want[i].kind);
            EXPECT_EQ(got[i].value, want[i].value);
            // Positions are unsigned; widening them first keeps a record one sample early from
            // wrapping to a huge difference.
            EXPECT_LE(std::abs(static_cast<int64_t>(got[i].pos) - static_cast<int64_t>(want[i].pos)), 1);
        }
    }
}

TEST_F(CanDecode, StuffErrorsAndErrorFlags)
{
    CanSignal plain({1e6, 125000, false});
    plain.Idle(12);
    const CanFrame ff{0x123, false, false, 2, {0xFF, 0xFF}};
    const uint32_t sof = plain.Frame(ff);
    const int64_t l = 8;
    // Index of the nth field of kind k (nth from 0), counted from the start bit in line bits with
    // stuff bits included, or -1. The short-circuit makes nth count down only on fields of that
    // kind. It is read from a faultless copy of the frame, generated above, to place the error
    // flags below.
    auto stuffedIndex = [&](CanFieldKind k, int nth) {
        for (const CanField& f : plain.Fields())
            if (f.kind == k && nth-- == 0)
                return static_cast<int>((f.position - sof) / l);
        return -1;
    };

    {
        SCOPED_TRACE("six recessive bits in the identifier");
        CanSignal g({1e6, 125000, false});
        g.Idle(12);
        // 0x7F0 opens with seven recessive bits. The first stuff bit, due after five of them, is
        // sent recessive too, which makes six in a row.
        g.Frame({0x7F0, false, false, 1, {0}}, {.invertStuffBit = 0});
        g.Idle(12);
        const std::vector<Rec> got = Run(g.Finish(g.Position()));
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[1], (Rec{g.Fields()[0].position, kind::Start, 3000}));
        // The error takes the place of the identifier record, at the identifier's first bit.
        EXPECT_EQ(got[2], (Rec{g.Fields()[1].position, kind::Error, 3100}));
        // The rest of that frame is not read as its fields.
        if (got.size() > 3) {
            EXPECT_NE(got[3].kind, kind::Rtr);
        }
    }
    {
        SCOPED_TRACE("error flag at the start of a data byte");
        CanSignal g({1e6, 125000, false});
        g.Idle(12);
        g.Frame(ff, {.errorFlagAt = stuffedIndex(CanFieldKind::Data, 1)});
        g.Idle(12);
        const auto& f = g.Fields();
        ASSERT_EQ(f.back().kind, CanFieldKind::ErrorFlag);
        std::vector<Rec> want = {{0, U, 0}};
        AppendFrame(g, 0, ff, {}, want);
        want.push_back({f.back().position, kind::Error, 3100});
        // Six bits of flag and eight of delimiter make 14 bits, or 112 samples.
        want.push_back({static_cast<uint32_t>(f.back().position + 14 * l), U, 1});
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
    {
        SCOPED_TRACE("error flag from the acknowledge delimiter");
        CanSignal g({1e6, 125000, false});
        g.Idle(12);
        // One bit past the acknowledge slot is its delimiter.
        g.Frame(ff, {.errorFlagAt = stuffedIndex(CanFieldKind::Ack, 0) + 1});
        g.Idle(12);
        std::vector<Rec> want = {{0, U, 0}};
        AppendFrame(g, 0, ff, {}, want);
        // The CRC record is marked, keeping its value; the flag starts at the delimiter.
        want.back().kind = kind::Error;
        const uint32_t flag = g.Fields().back().position;
        // No separate Error record is expected here: the marked record is followed directly by the
        // closing Unknown.
        want.push_back({static_cast<uint32_t>(flag + 14 * l), U, 1});
        const std::vector<Rec> got = Run(g.Finish(g.Position()));
        EXPECT_EQ(got, want);
    }
}

TEST_F(CanDecode, IdleBitsBeforeTheStartOfFrame)
{
    // The line is dominant from sample 0, then recessive for two bit times only.
    const CanFrame f{0x0F0, false, false, 1, {0x11}};
    CanSignal g({1e6, 125000, false});
    g.Bits({0, 0, 0, 0});
    g.Idle(2);
    const uint32_t sof = g.Frame(f);
    g.Idle(12);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    // With 0 the start bit is accepted after the two recessive bits; with 1 three are needed.
    m.SetSetting(IdleBitsStart, 0);
    std::vector<Rec> want = {{0, U, 0}};
    AppendFrame(g, 0, f, {}, want);
    EXPECT_EQ(Run(t), want);
    m.SetSetting(IdleBitsStart, 1);
    // Checks only that no frame starts at sof; what the decoder finds later on the line is left
    // open.
    for (const Rec& r : Run(t))
        EXPECT_FALSE(r.pos == sof && r.kind == kind::Start);
}

TEST_F(CanDecode, OverloadFrameAfterTheIntermission)
{
    for (int idleBits : {1, 0}) {
        SCOPED_TRACE(idleBits);
        m.ResetSettings();
        m.SetSetting(IdleBitsStart, idleBits);
        const CanFrame f{0x1AB, false, false, 1, {0x5A}};
        CanSignal g({1e6, 125000, false});
        g.Idle(12);
        g.Frame(f);
        // With IdleBitsStart 1 the flag follows three intermission bits; with 0 it comes directly
        // after the end of frame.
        if (idleBits)
            g.Idle(3);
        g.Flag();
        g.Idle(12);
        std::vector<Rec> want = {{0, U, 0}};
        AppendFrame(g, 0, f, {}, want);
        // The overload record shares the position of the Unknown that closes the frame, even when
        // the flag itself begins three bits later.
        const uint32_t v = want.back().pos;
        want.push_back({v, kind::Overload, 3008});
        // 3 + 14 bits or 14 alone: 136 or 112 samples at 8 a bit.
        want.push_back({v + (idleBits ? 17u : 14u) * 8, U, 1});
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
}

TEST_F(CanDecode, ReverseDecodingOfAnInvertedLineGivesTheSameRecords)
{
    std::vector<Rec> plain;
    for (bool inverted : {false, true}) {
        m.SetSetting(ReverseDecoding, inverted ? 1 : 0);
        CanSignal g({1e6, 125000, inverted});
        g.Idle(12);
        g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
        g.Idle(4);
        g.Frame({0x1ABCDE12, true, false, 3, {1, 2, 3}});
        g.Idle(12);
        const std::vector<Rec> got = Run(g.Finish(g.Position()));
        if (!inverted)
            plain = got;
        else
            EXPECT_EQ(got, plain);
    }
    // Two empty decodes would be equal as well. One frame alone yields at most 18 records with the
    // opening one, so more than 20 shows that both were read.
    EXPECT_GT(plain.size(), 20u);
}

TEST_F(CanDecode, BitRateAboveTheSamplingRateShowsTheMessageAndDecodesNothing)
{
    // The line itself has 8 samples a bit, but the module still expects the default 125000 bit/s,
    // which is 0.8 samples a bit at 100 kHz.
    CanSignal g({100e3, 12500, false});
    g.Idle(12);
    g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
    g.Idle(12);
    // Refusing the rate does not count as failure: both records sit at 0 and result is true,
    // unlike after a failed measurement.
    EXPECT_EQ(Run(g.Finish(g.Position())), (std::vector<Rec>{{0, U, 0}, {0, U, 1}}));
    EXPECT_TRUE(result);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    // 500KHz is four times the set bit rate of 125000.
    EXPECT_EQ(RecordedMessages()[0].text,
              "The Baud Rate can't match with the Sampling Rate, please set the Sampling Rate to 500KHz above.");
    EXPECT_EQ(RecordedMessages()[0].caption, "canmod");
}

TEST_F(CanDecode, AutomaticBitTime)
{
    CanSignal g({1e6, 125000, false});
    g.Idle(12);
    g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
    g.Idle(12);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    const std::vector<Rec> fixed = Run(t);
    m.SetSetting(AutoBitRate, 1);
    m.SetSetting(BitRate, 999);  // not used when measured
    EXPECT_EQ(Run(t), fixed);

    // In the first case the gaps are 100, 16, 8, 16 and 24, so 8 is expected. The last case has
    // more than eight positions, most of them equal, and its zero-length gaps give no usable bit
    // time.
    const struct {
        const char* name;
        std::vector<uint32_t> transitions;
        int64_t want;
    } cases[] = {
        {"eight or fewer transitions: the shortest interval", {0, 100, 116, 124, 140, 164}, 8},
        {"no interval before the end", {0}, -1},
        {"no transitions", {}, -1},
        {"repeated positions", {0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 200}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBPOSubItem ch;
        ch.SetTransitions(c.transitions.data(), static_cast<int32_t>(c.transitions.size()));
        ch.m_nEnd = 1000;
        EXPECT_EQ(DetectCanBitTime(ch, 1, 999), c.want);
    }
    // A failed measurement: false with only the opening record.
    testsignals::SignalTrace quiet{1000, 1e6, {{0}}};
    // AutoBitRate is still 1 here, and a single transition at 0 leaves no interval to measure.
    EXPECT_EQ(Run(quiet), (std::vector<Rec>{{0, U, 0}}));
    EXPECT_FALSE(result);
}

TEST_F(CanDecode, CrcAndDestuffingAgreeWithTheGenerator)
{
    std::mt19937 rng(15);
    for (int i = 0; i < 300; ++i) {
        CanFrame f;
        f.extended = rng() % 2;
        f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
        f.dlc = static_cast<int>(rng() % 9);
        // About half of the bytes are 0x00 or 0xFF, to force long runs.
        for (int b = 0; b < f.dlc; ++b)
            f.data.push_back(static_cast<uint8_t>(rng() % 2 ? 0xFF * (rng() % 2) : rng()));
        const std::vector<int> bits = CanSignal::FrameBits(f);
        const uint16_t crc = CanSignal::Crc15(bits);
        const std::vector<uint32_t> list(bits.begin(), bits.end());
        EXPECT_TRUE(CheckCanCrc(list, crc));
        // Any single wrong bit among the fifteen has to be caught.
        EXPECT_FALSE(CheckCanCrc(list, crc ^ (1u << (rng() % 15))));

        // The stuffed frame after its start bit, cut anywhere within 64 bits,
        // de-stuffs to the frame's own bits (the start bit opens a dominant run).
        std::vector<int> all = bits;
        // The CRC goes out most significant bit first and is stuffed along with the rest.
        for (int k = 14; k >= 0; --k)
            all.push_back((crc >> k) & 1);
        std::vector<size_t> stuffAt;
        const std::vector<int> stuffed = CanSignal::Stuff(all, &stuffAt);
        // 1 to 64 bits, the width of value, and never past the end of the stuffed frame.
        const int n = 1 + static_cast<int>(rng() % std::min<size_t>(64, stuffed.size() - 1));
        uint64_t value = 0;
        // Starts at 1 to leave out the start bit, which DestuffField is told of through a dominant
        // run of 1.
        for (int k = 1; k <= n; ++k)
            value = value << 1 | static_cast<uint64_t>(stuffed[static_cast<size_t>(k)]);
        // A stuff bit that is the last one taken counts as inside, so it has to be removed as
        // well.
        const size_t inside = std::count_if(stuffAt.begin(), stuffAt.end(),
                                            [&](size_t at) { return at >= 1 && at <= static_cast<size_t>(n); });
        uint64_t plain = 0;
        for (size_t k = 1; k <= static_cast<size_t>(n) - inside; ++k)
            plain = plain << 1 | static_cast<uint64_t>(all[k]);
        DestuffField(value, n, 1, 0);
        EXPECT_EQ(value, plain) << "frame " << i << ", " << n << " bits";
    }
}

TEST(CanText, FrequencyTexts)
{
    EXPECT_EQ(FormatFrequencyText(500000), "500KHz");
    EXPECT_EQ(FormatFrequencyText(999), "999Hz");
    EXPECT_EQ(FormatFrequencyText(2664000), "2.664MHz");
}

TEST_F(CanDecode, QuietLinesAndBadSettings)
{
    // No transition at all, one at the first sample and one in the middle. With a configured bit
    // rate nothing has to be measured, so result stays true.
    for (const auto& t : {testsignals::SignalTrace{1000, 1e6, {{}}}, testsignals::SignalTrace{1000, 1e6, {{0}}},
                          testsignals::SignalTrace{1000, 1e6, {{500}}}}) {
        EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 0}}));
        EXPECT_TRUE(result);
    }
    CanSignal g({1e6, 125000, false});
    g.Idle(12);
    g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
    g.Idle(12);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    const std::vector<Rec> good = Run(t);
    const struct {
        const char* name;
        std::function<void(CanModule&)> set;
    } cases[] = {
        {"bit rate 0", [](CanModule& m) { m.SetSetting(BitRate, 0); }},
        {"bit rate above 10000000", [](CanModule& m) { m.SetSetting(BitRate, 10000001); }},
        {"sample point NaN", [](CanModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, std::numeric_limits<float>::quiet_NaN()); }},
        {"sample point infinite", [](CanModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, std::numeric_limits<float>::infinity()); }},
        {"sample point 0.9", [](CanModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, 0.9f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        c.set(m);
        // A bad setting must decode like its default without being corrected in the settings
        // block, so the bytes are compared before and after.
        std::vector<uint8_t> before(m.Settings(), m.Settings() + kSettingsSize);
        EXPECT_EQ(Run(t), good);
        EXPECT_EQ(std::vector<uint8_t>(m.Settings(), m.Settings() + kSettingsSize), before);
    }
}

TEST_F(CanDecode, HostileInputEndsWithinTheCapture)
{
    std::mt19937_64 rng(40);
    // Up to two channels of mostly short steps with repeats and now and then a long one.
    const testsignals::RandomTraceShape shape{.maxLength = 4001, .maxChannels = 3, .maxTransitions = 301,
                                              .maxStep = 30, .rates = {}, .repeats = true, .longStep = 400};
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        testsignals::SignalTrace t = testsignals::RandomTrace(rng, shape);
        // About one round in six has rate 0 and one in seven of the rest a negative rate;
        // otherwise it is 100 kHz to 4 MHz.
        t.sampleRate = rng() % 6 == 0 ? 0.0 : (rng() % 7 == 0 ? -1e6 : 1e5 * (1 + rng() % 40));
        // Random bytes reach each field, so the sample point may be NaN and the channel may not
        // exist.
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        if (rng() % 2) {
            // Mostly sane timing so that frames get decoded.
            m.SetSetting(BitRate, 50000 + rng() % 500000);
            kCodec.SetFloat(m.Settings(), SamplePoint, 0.6f);
            m.SetSetting(Channel, 0);
        }
        // Does what Run does, except that the record's bars are randomised before the attach.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 4000);
        m.AttachBusRecord(&r);
        DecodeCan(m, r);
        const std::vector<Rec> got = testsignals::Records(m.MainStore());
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0], (Rec{0, U, 0}));
        // The limit is the range end when a range is set, but no later than the trace's end; a
        // record may lie exactly on it.
        const uint32_t end = r.m_bDecodeRange ? std::min<uint32_t>(r.m_nRangeEnd, t.length) : t.length;
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, end);
    }
}

TEST_F(CanDecode, BrokenEndOfFrameAndStartAfterEnd)
{
    const CanFrame f{0x123, false, false, 1, {0x42}};
    CanSignal g({1e6, 125000, false});
    g.Idle(12);
    g.Frame(f);
    g.Idle(20);
    testsignals::SignalTrace t = g.Finish(g.Position());
    std::vector<Rec> frame = {{0, U, 0}};
    AppendFrame(g, 0, f, {}, frame);
    // One dominant bit inside the end of frame.
    const uint32_t eof = frame[frame.size() - 2].pos;
    // Transitions toggle the level and must ascend. The line has been recessive since before eof,
    // so this pair adds a dominant pulse in the third bit, samples 16 to 23 of the end of frame.
    t.channels[0].push_back(eof + 2 * 8);
    t.channels[0].push_back(eof + 3 * 8);
    // Drops the type, End and closing Unknown, which an intact end of frame would have given.
    frame.resize(frame.size() - 3);
    for (int again : {0, 1}) {
        SCOPED_TRACE(again);
        m.SetSetting(StartAfterEnd, again);
        std::vector<Rec> want = frame;
        want.push_back({eof, kind::Error, 3100});
        // With StartAfterEnd 1 the type and End are expected one end-of-frame length later, 56
        // samples, and the closing Unknown moves from 56 to 112.
        if (again) {
            want.push_back({eof + 7 * 8, kind::Standard, 0});
            want.push_back({eof + 7 * 8, kind::End, 3006});
        }
        want.push_back({eof + (again ? 14u : 7u) * 8, U, 1});
        EXPECT_TRUE(SameRecords(Run(t), want));
    }
}

namespace {

// Random frames for the rate tables: standard and extended, some remote.
CanFrame RandomFrame(std::mt19937& rng)
{
    CanFrame f;
    f.extended = rng() % 2;
    // The draws come from one generator in this order; adding or moving one changes each later
    // frame of a seed.
    f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
    f.remote = rng() % 8 == 0;
    f.dlc = static_cast<int>(rng() % 9);
    for (int b = 0; b < f.dlc; ++b)
        f.data.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng()));
    return f;
}

// Records from the first Start at or after pos on.
std::vector<Rec> FromStartAt(const std::vector<Rec>& r, uint32_t pos, uint32_t slack)
{
    // slack is added on the record's side, because pos - slack could wrap below zero.
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].kind == kind::Start && r[i].pos + slack >= pos)
            return {r.begin() + static_cast<std::ptrdiff_t>(i), r.end()};
    return {};
}

} // namespace

// A fully loaded bus (three bits between frames) read at low and fractional
// rates, the sender's clock 1 % slow and 1 % fast and at any phase: every
// field of every frame, each record within a sample and the clock's drift
// over ten bits of the field's start (a quarter bit above seven samples a
// bit, where the grid may drift by that much between two edges to dominant).
TEST_F(CanDecode, EveryFrameAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const testsignals::RateCase& rc : testsignals::RateTable(138)) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        m.ResetSettings();
        // The decoder gets the nominal rate; only the sender's clock in the generator is off.
        m.SetSetting(BitRate, 500000);
        CanSignal g({rc.samplesPerBit * 500000, 500000, false, rc.clock});
        g.Idle(11);
        std::vector<Rec> want = {{0, U, 0}};
        for (int i = 0; i < 12; ++i) {
            const CanFrame f = RandomFrame(rng);
            const size_t from = g.Fields().size();
            g.Frame(f);
            AppendFrame(g, from, f, {}, want);
            g.Idle(3);
        }
        // A record lies on the bit grid of the last resynchronising edge, which
        // can lie ten bits back: a sample of rounding and the clock's drift since.
        const double drift = 10 * rc.samplesPerBit * std::fabs(rc.clock.offset);
        // 8 samples a bit with the clock 1 % off drift by 0.8, giving 1 + 1 = 2; a quarter bit is
        // also 2.
        const uint32_t slack = static_cast<uint32_t>(std::max(1 + std::ceil(drift), rc.samplesPerBit / 4));
        EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position() + 20)), want, slack), "");
    }
}

// After an error that leaves the sender's bits (a flipped DLC bit puts the
// rest of the frame out of step; a stuff bit of the wrong level; a flipped
// data bit that only spoils the CRC) the next frame on a fully loaded bus and
// every one after it decode, at 10.67 samples a bit with the sender 0.5 % off.
TEST_F(CanDecode, FramesAfterAnErrorOnAFullyLoadedBus)
{
    // The faulty frame's DLC of 8 is 1000 in binary, so flipping bit 15 makes it 0 while 64 data
    // bits still follow. Its identifier 0x7C1 starts with five recessive bits, so the first stuff
    // bit comes right after them.
    const struct {
        const char* name;
        CanFaults faults;
    } cases[] = {
        {"flipped DLC bit", {.flipBit = 15}},
        {"stuff bit of the wrong level", {.invertStuffBit = 0}},
        {"flipped data bit", {.flipBit = 24}},
    };
    for (const auto& c : cases) {
        for (const double offset : {0.005, -0.005}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", clock " << offset);
            // Seeded again for each case, and RandomFrame is called for the faulty slot too, so
            // the frames around it are the same in all cases.
            std::mt19937 rng(51);
            m.ResetSettings();
            m.SetSetting(BitRate, 500000);
            CanSignal g({10.67 * 500000, 500000, false, {offset, 0.4}});
            g.Idle(11);
            std::vector<Rec> want = {{0, U, 0}};
            uint32_t afterFault = 0;
            for (int i = 0; i < 51; ++i) {
                CanFrame f = RandomFrame(rng);
                CanFaults faults;
                if (i == 4) {
                    // Standard, eight data bytes, with stuff bits in the identifier.
                    f = {0x7C1, false, false, 8, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
                    faults = c.faults;
                }
                const size_t from = g.Fields().size();
                g.Frame(f, faults);
                // The faulty frame gets no expected records; its end marks where the comparison
                // begins. The next start lies three bits, about 32 samples, further on, so no
                // slack is needed to find it.
                if (i != 4)
                    AppendFrame(g, from, f, {}, want);
                else
                    afterFault = g.Position();
                g.Idle(3);
            }
            const std::vector<Rec> got = Run(g.Finish(g.Position() + 20));
            // Every frame after the faulty one, as sent.
            const std::vector<Rec> later = FromStartAt(got, afterFault, 0);
            const std::vector<Rec> laterWant = FromStartAt(want, afterFault, 0);
            // Guards against comparing two empty lists.
            ASSERT_EQ(laterWant.size() > 0, true);
            EXPECT_EQ(testsignals::FirstDifference(later, laterWant, 3), "");
            // The faulty frame itself gives an error record (NCRC or Error) and no End.
            bool marked = false;
            for (const Rec& r : got)
                marked = marked || r.kind == kind::Ncrc || r.kind == kind::Error;
            EXPECT_TRUE(marked);
        }
    }
}
