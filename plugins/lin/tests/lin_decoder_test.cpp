// The LIN decoder core against the shared line generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "lin_module.h"
#include "testsignals/lin_signal.h"
#include "testsignals/trace_record.h"

using testsignals::LinField;
using testsignals::LinFieldKind;
using testsignals::LinFrame;
using testsignals::LinLine;
using testsignals::LinSignal;
using testsignals::Rec;
using namespace linmod;

namespace {

constexpr int16_t U = kind::Unknown;
constexpr int64_t kT = 100;  // 10000 bit/s at 1 MHz

class LinDecode : public ::testing::Test {
protected:
    void SetUp() override { Defaults(); }
    void TearDown() override
    {
        m.ConstructSettings();
        m.CopyColours();
    }
    void Defaults()
    {
        m.ConstructSettings();
        m.SetSetting(BaudRate, 10000);
        m.frameStart = 0;
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, uint32_t rangeEnd = 0)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        if (rangeEnd) {
            bus->Record().m_bDecodeRange = true;
            bus->Record().m_nRangeEnd = rangeEnd;
        }
        m.AttachBusRecord(&bus->Record());
        EXPECT_TRUE(DecodeLin(m, bus->Record()));
        return testsignals::Records(m.MainStore());
    }

    LinModule& m = LinModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// The records a correct decoder gives for generated fields (from index `from`).
struct Expect {
    bool msbFirst = false;
    bool spaces = false;     // a 3007 record after every stop bit but the checksum's
    bool header = true;      // Break, SYN DEL, sync Start and SYN Field
    bool frameEnd = true;    // 3006 and Unknown one bit after the checksum's stop bit
    bool toBreak = false;    // the response ran to the next break: 3007 and Unknown there instead
    double bit = kT;         // samples a bit
};

void AppendFields(const LinSignal& g, size_t from, const Expect& e, std::vector<Rec>& out)
{
    const auto& f = g.Fields();
    bool inSync = false;
    for (size_t i = from; i < f.size(); ++i) {
        const LinField& x = f[i];
        const bool lastStop = x.kind == LinFieldKind::Stop && i >= 1 && f[i - 1].kind == LinFieldKind::Checksum;
        switch (x.kind) {
        case LinFieldKind::Break: if (e.header) out.push_back({x.position, kind::Break, 3000}); break;
        case LinFieldKind::SynDel: if (e.header) out.push_back({x.position, kind::SynDel, 3001}); inSync = true; break;
        case LinFieldKind::Start:
            if (e.header || !inSync)
                out.push_back({x.position, kind::Start, 3002});
            break;
        case LinFieldKind::SynField: if (e.header) out.push_back({x.position, kind::SynField, 0x55}); break;
        case LinFieldKind::Id:
            out.push_back({x.position, kind::Id, e.msbFirst ? ReverseBits(static_cast<int>(x.value), 6) : static_cast<int64_t>(x.value)});
            break;
        case LinFieldKind::Parity: out.push_back({x.position, kind::Parity, 3004}); break;
        case LinFieldKind::Data:
            out.push_back({x.position, kind::Data, e.msbFirst ? ReverseBits(static_cast<int>(x.value), 8) : static_cast<int64_t>(x.value)});
            break;
        case LinFieldKind::Checksum:
            out.push_back({x.position, kind::Checksum, e.msbFirst ? ReverseBits(static_cast<int>(x.value), 8) : static_cast<int64_t>(x.value)});
            break;
        case LinFieldKind::Stop:
            inSync = false;
            out.push_back({x.position, kind::Stop, 3003});
            if (lastStop && e.toBreak) {
                out.push_back({static_cast<uint32_t>(x.position + e.bit), kind::Space, 3007});
                out.push_back({static_cast<uint32_t>(x.position + e.bit), U, 1});
            } else if (lastStop) {
                if (e.frameEnd) {
                    out.push_back({static_cast<uint32_t>(x.position + e.bit), kind::FrameEnd, 3006});
                    out.push_back({static_cast<uint32_t>(x.position + e.bit), U, 1});
                }
            } else if (e.spaces) {
                out.push_back({static_cast<uint32_t>(x.position + e.bit), kind::Space, 3007});
            }
            break;
        case LinFieldKind::WakeUp: break;
        }
    }
}

// How far a record the decoder places on the nominal bit time from a byte's
// start edge may lie from where a sender `offset` off put the field: two
// truncations, what the clock adds over the ten bits, and a quarter bit.
uint32_t NominalPlaceSlack(double samplesPerBit, double offset)
{
    return static_cast<uint32_t>(std::max(2 + std::ceil(10 * samplesPerBit * std::fabs(offset)), samplesPerBit / 4));
}

// Records other than idle marks.
std::vector<Rec> Marked(const std::vector<Rec>& r)
{
    std::vector<Rec> out;
    for (const Rec& x : r)
        if (x.kind != U)
            out.push_back(x);
    return out;
}

// Equal record lists, or where they part.
::testing::AssertionResult SameRecords(const std::vector<Rec>& got, const std::vector<Rec>& want)
{
    const std::string d = testsignals::FirstDifference(got, want);
    return d.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << d;
}

} // namespace

TEST_F(LinDecode, FullFrameByIdentifierLength)
{
    for (int id : {0x0A, 0x15, 0x2C, 0x3E}) {  // two, two, four and eight bytes
        SCOPED_TRACE(id);
        Defaults();
        LinSignal g({1e6, 10000});
        g.Idle(20);
        LinFrame f{static_cast<uint8_t>(id), {}};
        for (int b = 0; b < DataLengthFromId(ReverseBits(id, 6)); ++b)
            f.data.push_back(static_cast<uint8_t>(0x11 * (b + 1)));
        g.Frame(f);
        g.Idle(30);
        std::vector<Rec> want = {{1, U, 1}};
        AppendFields(g, 0, {}, want);
        EXPECT_TRUE(SameRecords(Run(g.Finish(g.Position())), want));
    }
}

TEST_F(LinDecode, FrameTable)
{
    const struct Case {
        const char* name;
        std::function<void(LinModule&)> settings;
        std::function<void(LinSignal&)> line;
        // The marked records a correct decoder gives for the generated fields.
        std::function<std::vector<Rec>(const LinSignal&)> want;
    } cases[] = {
        {"spaces after every stop bit", [](LinModule&) {},
         [](LinSignal& g) { g.Frame({0x0A, {0x12, 0x34}, false, 13, 2}); },
         [](const LinSignal& g) { std::vector<Rec> w; AppendFields(g, 0, {.spaces = true}, w); return Marked(w); }},
        {"a low pulse 11 times the next is no break", [](LinModule&) {},
         [](LinSignal& g) { g.Frame({0x0A, {0x12, 0x34}, false, 11}); },
         [](const LinSignal&) { return std::vector<Rec>{}; }},
        {"sync with one interval 16 percent long is refused", [](LinModule&) {},
         [](LinSignal& g) {
             g.Break();
             g.Sync(3, 1.16);
             g.Byte(LinSignal::ProtectedId(0x0A), LinFieldKind::Id);
             g.Byte(0x12);
         },
         [](const LinSignal&) { return std::vector<Rec>{}; }},
        {"P1 inverted: Error at the parity field, no response", [](LinModule&) {},
         [](LinSignal& g) { g.Frame({0x0A, {0x12, 0x34}, false, 13, 0, true}); },
         [](const LinSignal& g) {
             std::vector<Rec> w;
             AppendFields(g, 0, {}, w);
             w = Marked(w);
             const size_t parity = 7;  // Break SYN-DEL Start SYN Stop Start ID, then Parity
             w.resize(parity + 1);
             w[parity].kind = kind::Error;
             w[parity].value = 3005;
             return w;
         }},
        {"eight bytes timed out", [](LinModule&) {},
         [](LinSignal& g) {
             g.Break();
             g.Sync();
             g.Byte(LinSignal::ProtectedId(0x3E), LinFieldKind::Id);
             g.Idle(150);  // 34 + 150 bit times after the break: more than 175
             for (int b = 0; b < 9; ++b)
                 g.Byte(0x5A);
         },
         [](const LinSignal& g) {
             std::vector<Rec> w;
             AppendFields(g, 0, {}, w);
             w.resize(9);  // up to the identifier's Stop
             w.back() = {w.back().pos, kind::TimeOut, 3003};
             return w;
         }},
        {"enhanced sum expected, classic sent", [](LinModule& m) { m.SetSetting(ChecksumIncludesId, 1); },
         [](LinSignal& g) { g.Frame({0x0A, {0x12, 0x34}}); },
         [](const LinSignal& g) {
             std::vector<Rec> w;
             AppendFields(g, 0, {}, w);
             w = Marked(w);
             w.resize(w.size() - 3);  // Checksum, Stop and 3006 go
             w.push_back({g.Fields()[g.Fields().size() - 2].position, kind::Error, 3005});
             return w;
         }},
        {"enhanced sum expected and sent", [](LinModule& m) { m.SetSetting(ChecksumIncludesId, 1); },
         [](LinSignal& g) { g.Frame({0x2C, {0x12, 0x34, 0xFF, 0x80}, true}); },
         [](const LinSignal& g) { std::vector<Rec> w; AppendFields(g, 0, {}, w); return Marked(w); }},
        {"MSB first: values reversed, checks unchanged",
         [](LinModule& m) { m.SetSetting(MsbFirst, 1); m.SetSetting(ChecksumIncludesId, 1); },
         [](LinSignal& g) { g.Frame({0x15, {0x01, 0xC4}, true}); },
         [](const LinSignal& g) { std::vector<Rec> w; AppendFields(g, 0, {.msbFirst = true}, w); return Marked(w); }},
        {"three bytes to the next break", [](LinModule& m) { m.SetSetting(LengthFromId, 0); },
         [](LinSignal& g) {
             g.Frame({0x3E, {0x12, 0x34}});
             g.Idle(2);
             g.Frame({0x3F, {0x56}});
         },
         [](const LinSignal& g) { std::vector<Rec> w; AppendFields(g, 0, {.toBreak = true}, w); return Marked(w); }},
        {"a header followed by the next break", [](LinModule& m) { m.SetSetting(LengthFromId, 0); },
         [](LinSignal& g) {
             g.Break();
             g.Sync();
             g.Byte(LinSignal::ProtectedId(0x3E), LinFieldKind::Id);
             g.Idle(1);
             g.Frame({0x3F, {0x56}});
         },
         [](const LinSignal& g) {
             std::vector<Rec> w;
             AppendFields(g, 0, {.toBreak = true}, w);
             // The identifier's Stop has the next break more than a bit after it.
             const uint32_t idStop = w[8].pos;
             w.insert(w.begin() + 9, Rec{idStop + static_cast<uint32_t>(kT), kind::Space, 3007});
             return Marked(w);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults();
        c.settings(m);
        LinSignal g({1e6, 10000});
        g.Idle(20);
        c.line(g);
        g.Idle(30);
        const std::vector<Rec> got = Run(g.Finish(g.Position()));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], (Rec{1, U, 1}));
        EXPECT_TRUE(SameRecords(Marked(got), c.want(g)));
    }
}

// A space is an edge later than a stop bit's end by more than a sender 2 %
// slow and the sample grid account for (at ten samples a bit, three samples
// over a byte): four recessive samples more than the stop bit give the 3007
// record one bit after each stop bit but the checksum's; two more, or
// back-to-back bytes, give none.
TEST_F(LinDecode, SpacesJustBeyondASlowSendersReachAtTenSamplesABit)
{
    constexpr uint32_t kBit = 10;
    for (const double space : {0.4, 0.2, 0.0}) {
        SCOPED_TRACE(space);
        Defaults();
        LinSignal g({1e5, 10000});
        g.Idle(20);
        g.Frame({0x0A, {0x12, 0x34}, false, 13, space});
        g.Idle(30);
        const bool spaced = space > 0.3;
        std::vector<Rec> want;
        const auto& f = g.Fields();
        for (size_t i = 0; i + 1 < f.size(); ++i)
            if (f[i].kind == LinFieldKind::Stop && f[i + 1].kind != LinFieldKind::WakeUp && spaced &&
                !(i >= 1 && f[i - 1].kind == LinFieldKind::Checksum))
                want.push_back({f[i].position + kBit, kind::Space, 3007});
        std::vector<Rec> got;
        for (const Rec& r : Run(g.Finish(g.Position())))
            if (r.kind == kind::Space)
                got.push_back(r);
        EXPECT_TRUE(SameRecords(got, want));
        EXPECT_EQ(got.size(), spaced ? 4u : 0u);  // after SYNC, the identifier and the two data bytes
    }
}

// Bytes sent back to back where a bit is no whole number of samples: the
// stop bit's start is truncated on the way, the edges are rounded to samples,
// and none of that is a space (19200 baud at 125 kHz and at 250 kHz).
TEST_F(LinDecode, BackToBackBytesAtFractionalBitTimesGiveNoSpace)
{
    for (const double rate : {125000.0, 250000.0}) {
        for (const bool useBaud : {true, false}) {
            SCOPED_TRACE(::testing::Message() << rate << (useBaud ? " nominal" : " measured"));
            Defaults();
            m.SetSetting(BaudRate, 19200);
            m.SetSetting(UseBaudRate, useBaud ? 1 : 0);
            LinSignal g({rate, 19200, {0, 0.3}});
            g.Idle(20);
            for (int id : {0x0A, 0x15, 0x2C, 0x3E}) {
                LinFrame f{static_cast<uint8_t>(id), {}};
                for (int b = 0; b < DataLengthFromId(ReverseBits(id, 6)); ++b)
                    f.data.push_back(static_cast<uint8_t>(0x37 * (b + 1)));
                g.Frame(f);
                g.Idle(6);
            }
            std::vector<Rec> want;
            AppendFields(g, 0, {.bit = g.SamplesPerBit()}, want);
            EXPECT_EQ(testsignals::FirstDifference(Marked(Run(g.Finish(g.Position()))), Marked(want), 2), "");
        }
    }
}

// Every field of frames sent at low and fractional rates, the sender's clock
// 2 % slow and 2 % fast (what a slave may be off the master) and at any
// phase, the bit time from the baud rate.
TEST_F(LinDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(139, false, 0.02))) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        Defaults();
        m.SetSetting(BaudRate, 19200);
        LinSignal g({rc.samplesPerBit * 19200, 19200, rc.clock});
        g.Idle(20);
        for (int i = 0; i < 6; ++i) {
            LinFrame f{static_cast<uint8_t>(rng() % 64), {}};
            for (int b = 0; b < DataLengthFromId(ReverseBits(f.id, 6)); ++b)
                f.data.push_back(static_cast<uint8_t>(rng()));
            g.Frame(f);
            g.Idle(4);
        }
        std::vector<Rec> want;
        AppendFields(g, 0, {.bit = rc.samplesPerBit}, want);
        EXPECT_EQ(testsignals::FirstDifference(Marked(Run(g.Finish(g.Position()))), Marked(want),
                                               NominalPlaceSlack(rc.samplesPerBit, rc.clock.offset)),
                  "");
    }
}

// Two frames whose bytes follow each other with no space, at the common
// rates and sampling rates (whole-number bit times among them), from a sender
// on time or up to 2 % slow or fast: every field, and no space record.
TEST_F(LinDecode, BackToBackBytesAtTheCommonRatesForSlowAndFastSenders)
{
    for (const double baud : {10000.0, 19200.0, 20000.0}) {
        for (const double rate : {200e3, 1e6, 10e6}) {
            for (const double offset : {0.0, -0.001, 0.001, -0.005, 0.005, -0.01, 0.01, -0.02, 0.02}) {
                for (const double phase : {0.0, 0.5, 0.9}) {
                    const LinLine line{rate, baud, {offset, phase}};
                    SCOPED_TRACE(::testing::Message() << baud << " baud at " << rate << " Hz, clock " << offset
                                                      << ", phase " << phase);
                    Defaults();
                    m.SetSetting(BaudRate, static_cast<int64_t>(baud));
                    LinSignal g(line);
                    g.Idle(20);
                    g.Frame({0x0A, {0x12, 0x34}});
                    g.Idle(20);
                    g.Frame({0x0B, {0xA5, 0x5A}});
                    g.Idle(20);
                    const double bit = rate / baud;
                    std::vector<Rec> want;
                    AppendFields(g, 0, {.bit = bit}, want);
                    EXPECT_EQ(testsignals::FirstDifference(Marked(Run(g.Finish(g.Position()))), Marked(want),
                                                           NominalPlaceSlack(bit, offset)),
                              "");
                }
            }
        }
    }
}

TEST_F(LinDecode, SyncBitsNotReadingAs0x55)
{
    // Every interval 14 percent long passes the timing test, but the sample
    // points drift into the neighbouring bits.
    LinSignal g({1e6, 10000 / 1.14});
    g.Idle(20);
    g.Frame({0x0A, {0x12, 0x34}});
    g.Idle(30);
    const auto& f = g.Fields();
    const std::vector<Rec> got = Marked(Run(g.Finish(g.Position())));
    EXPECT_EQ(got, (std::vector<Rec>{{f[3].position, kind::Error, 3005}}));
}

TEST_F(LinDecode, ShortBreakWithTheBaudRate)
{
    // A break of 11 configured bit times, twelve times an 86-percent start bit:
    // the frame is read without its header records, and with the identifier's
    // length its time-out runs from its own break, not from sample 0.
    for (int byLength : {0, 1}) {
        SCOPED_TRACE(byLength);
        Defaults();
        m.SetSetting(LengthFromId, byLength);
        LinSignal g({1e6, 10000});
        g.Idle(500);  // far more than the frame's time-out before the break
        g.Break(11);
        g.Sync(0, 0.86);
        g.Byte(LinSignal::ProtectedId(0x0A), LinFieldKind::Id);
        g.Byte(0x12);
        g.Byte(0x34);
        g.Byte(LinSignal::Checksum({0x12, 0x34}), LinFieldKind::Checksum);
        g.Idle(30);
        std::vector<Rec> want;
        AppendFields(g, 0, {.header = false, .toBreak = byLength == 0}, want);
        EXPECT_TRUE(SameRecords(Marked(Run(g.Finish(g.Position()))), Marked(want)));
        for (const Rec& r : Run(g.Finish(g.Position())))
            EXPECT_NE(r.kind, kind::TimeOut);
    }
}

TEST_F(LinDecode, WakeUpsByTheRestThatFollows)
{
    const struct {
        double restMs;
        bool wake;
    } cases[] = {{50, true}, {120, false}, {200, true}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restMs);
        LinSignal g({1e6, 10000});
        g.Idle(20);
        const uint32_t fall = g.WakeUp(500);
        const uint32_t rise = g.Position();
        g.Idle(c.restMs * 1e-3 * 10000 - 0);
        g.Frame({0x0A, {0x12, 0x34}});
        g.Idle(30);
        std::vector<Rec> want;
        if (c.wake) {
            want.push_back({fall, kind::WakeUp, 3009});
            want.push_back({rise, U, 1});
        }
        const size_t frameFrom = 1;  // the generated fields after the wake-up
        AppendFields(g, frameFrom, {}, want);
        const std::vector<Rec> got = Run(g.Finish(g.Position()));
        EXPECT_TRUE(SameRecords(c.wake ? std::vector<Rec>(got.begin() + 1, got.begin() + 3) : std::vector<Rec>{},
                                c.wake ? std::vector<Rec>(want.begin(), want.begin() + 2) : std::vector<Rec>{}));
        EXPECT_TRUE(SameRecords(Marked(got), Marked(want)));
    }
}

TEST_F(LinDecode, RecordsPastTheEndAreWrittenAtTheEnd)
{
    LinSignal g({1e6, 10000});
    g.Idle(20);
    g.Frame({0x0A, {0x12, 0x34}});
    g.Idle(30);
    const uint32_t lastStop = g.Fields().back().position;
    const std::vector<Rec> got = Run(g.Finish(g.Position()), lastStop + 50);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], (Rec{lastStop + 50, kind::FrameEnd, 3006}));
    EXPECT_EQ(got.back(), (Rec{lastStop + 50, U, 1}));
    for (const Rec& r : got)
        EXPECT_LE(r.pos, lastStop + 50);
}

TEST_F(LinDecode, QuietLinesAndBadSettings)
{
    for (const auto& t : {testsignals::SignalTrace{1000, 1e6, {{}}}, testsignals::SignalTrace{1000, 1e6, {{400}}}})
        EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 1}}));

    LinSignal g({1e6, 19200});
    g.Idle(20);
    g.Frame({0x0A, {0x12, 0x34}});
    g.Idle(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    m.ConstructSettings();
    const std::vector<Rec> good = Run(t);
    ASSERT_GT(Marked(good).size(), 15u);
    const struct {
        const char* name;
        std::function<void(LinModule&)> set;
    } cases[] = {
        {"baud rate 0", [](LinModule& m) { m.SetSetting(BaudRate, 0); }},
        {"baud rate 99", [](LinModule& m) { m.SetSetting(BaudRate, 99); }},
        {"baud rate above 10000000", [](LinModule& m) { m.SetSetting(BaudRate, 10000001); }},
        {"sample point NaN", [](LinModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, std::numeric_limits<float>::quiet_NaN()); }},
        {"sample point infinite", [](LinModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, -std::numeric_limits<float>::infinity()); }},
        {"sample point 0.1", [](LinModule& m) { kCodec.SetFloat(m.Settings(), SamplePoint, 0.1f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.ConstructSettings();
        c.set(m);
        const std::vector<uint8_t> before(m.Settings(), m.Settings() + kSettingsSize);
        EXPECT_EQ(Run(t), good);
        EXPECT_EQ(std::vector<uint8_t>(m.Settings(), m.Settings() + kSettingsSize), before);
    }
    // No sampling frequency: nothing past the first mark.
    for (double rate : {0.0, -1e6, std::numeric_limits<double>::quiet_NaN()}) {
        testsignals::SignalTrace u = t;
        u.sampleRate = rate;
        EXPECT_EQ(Run(u), (std::vector<Rec>{{1, U, 1}})) << rate;
    }
}

TEST(LinRules, ParityOfEveryIdentifier)
{
    for (int id = 0; id < 64; ++id) {
        const int pid = LinSignal::ProtectedId(static_cast<uint8_t>(id));
        const int idMsb = ReverseBits(id, 6);
        const int parity = (pid >> 6) & 3;
        EXPECT_TRUE(CheckIdParity(idMsb, parity)) << id;
        for (int wrong = 0; wrong < 4; ++wrong) {
            if (wrong != parity) {
                EXPECT_FALSE(CheckIdParity(idMsb, wrong)) << id << " " << wrong;
            }
        }
    }
    EXPECT_EQ(DataLengthFromId(ReverseBits(0x0F, 6)), 2);
    EXPECT_EQ(DataLengthFromId(ReverseBits(0x1F, 6)), 2);
    EXPECT_EQ(DataLengthFromId(ReverseBits(0x2F, 6)), 4);
    EXPECT_EQ(DataLengthFromId(ReverseBits(0x3F, 6)), 8);
}

TEST(LinRules, TimeOutsAndReversal)
{
    EXPECT_EQ(LinTimeoutBits(2), 91);
    EXPECT_EQ(LinTimeoutBits(4), 118);
    EXPECT_EQ(LinTimeoutBits(8), 175);
    EXPECT_FALSE(IsFrameTimedOut(8, 17500, 100.0));
    EXPECT_TRUE(IsFrameTimedOut(8, 17501, 100.0));
    EXPECT_FALSE(IsFrameTimedOut(2, 4739, 52.083333));  // trunc(91 * 52.083333) = 4739
    EXPECT_TRUE(IsFrameTimedOut(2, 4740, 52.083333));
    EXPECT_FALSE(IsFrameTimedOut(2, 0xFFFFFFFF, 1e300));
    EXPECT_EQ(ReverseBits(0x01, 8), 0x80);
    EXPECT_EQ(ReverseBits(0x0B, 6), 0x34);
    EXPECT_EQ(ReverseBits(5, 0), 0);
}

TEST(LinRules, ChecksumsAgainstTheGenerator)
{
    std::mt19937 rng(45);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + static_cast<int>(rng() % 8);
        std::vector<uint8_t> data;
        CBusDataArray store;
        store.Add(0, 1, kind::Unknown, 0);
        for (int i = 0; i < n; ++i) {
            data.push_back(static_cast<uint8_t>(rng()));
            store.Add(10 + i, data.back(), kind::Data, 0);
            store.Add(11 + i, 3003, kind::Stop, 0);  // other kinds are passed over
        }
        store.Add(100, 3002, kind::Start, 0);  // the checksum's Start is the last record
        const uint8_t id = static_cast<uint8_t>(rng() % 64);
        const int pid = LinSignal::ProtectedId(id);
        const int classic = LinSignal::Checksum(data), enhanced = LinSignal::Checksum(data, pid);
        EXPECT_TRUE(VerifyLinChecksum(store, n, classic, 0, false, false));
        EXPECT_TRUE(VerifyLinChecksum(store, n, enhanced, pid, true, false));
        if (classic != enhanced) {
            EXPECT_FALSE(VerifyLinChecksum(store, n, classic, pid, true, false));
        }
        // Records shown first bit most significant, the identifier as the decoder keeps it.
        CBusDataArray reversed;
        reversed.Add(0, 1, kind::Unknown, 0);
        for (int i = 0; i < n; ++i)
            reversed.Add(10 + i, ReverseBits(data[static_cast<size_t>(i)], 8), kind::Data, 0);
        reversed.Add(100, 3002, kind::Start, 0);
        EXPECT_TRUE(VerifyLinChecksum(reversed, n, enhanced, ReverseBits(pid, 8), true, true));
    }
}

TEST_F(LinDecode, HostileInputEndsWithinTheCapture)
{
    std::mt19937_64 rng(45);
    // Up to two channels of mostly short steps with repeats and now and then a long one.
    const testsignals::RandomTraceShape shape{.maxLength = 6001, .maxChannels = 3, .maxTransitions = 301,
                                              .maxStep = 30, .rates = {}, .repeats = true, .longStep = 400};
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        testsignals::SignalTrace t = testsignals::RandomTrace(rng, shape);
        t.sampleRate = rng() % 6 == 0 ? (rng() % 2 ? 0.0 : -1e6) : (rng() % 9 == 0 ? 1e18 : 1e5 * (1 + rng() % 40));
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        if (rng() % 2) {
            m.SetSetting(BaudRate, 5000 + rng() % 50000);
            kCodec.SetFloat(m.Settings(), SamplePoint, 0.6f);
            m.SetSetting(Channel, 0);
        }
        m.bitTime = rng() % 5 == 0 ? 0.0 : static_cast<double>(rng() % 100);
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 6000);
        m.AttachBusRecord(&r);
        DecodeLin(m, r);
        const std::vector<Rec> got = testsignals::Records(m.MainStore());
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0].kind, U);
        const uint32_t end = r.m_bDecodeRange ? std::min<uint32_t>(r.m_nRangeEnd, t.length) : t.length;
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, end);
    }
}
