// The PROFIBUS decoder core against the shared line generator: telegrams of
// each kind with the field kinds a hand table gives them, the sync and
// packet rules, the bit-time measurement, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "profibus_module.h"
#include "testsignals/profibus_signal.h"
#include "testsignals/trace_record.h"

using testsignals::ProfibusSent;
using testsignals::ProfibusSignal;
using testsignals::Rec;
using namespace profibus;

namespace {

constexpr int16_t U = kind::Unknown, SY = kind::Sync, TS = kind::TelegramStart, FE = kind::FormatError,
                  ST = kind::Start, P = kind::Parity, SP = kind::Stop, E = kind::Error, DA = kind::Da,
                  SA = kind::Sa, FC = kind::Fc, FCS = kind::Fcs, ED = kind::Ed, SC = kind::Sc, D = kind::Data,
                  LE = kind::Le, LER = kind::Ler, SD1 = kind::Sd1, SD2 = kind::Sd2, SD3 = kind::Sd3,
                  SD4 = kind::Sd4;

// 500 kbit/s at 10 MHz: 20 samples a bit.
constexpr uint32_t kBit = 20;

// The records a correct decode gives, built from the generated characters.
struct Want {
    std::vector<Rec> r{{1, U, 1}};
    Want& Unknown(uint32_t p) { return Add(p, U, 1); }
    Want& Sync(uint32_t p) { return Add(p, TS, SY).Add(p, SY, SY); }
    Want& FormatError(uint32_t p) { return Add(p, FE, FE); }
    // One character's records; `open`: it starts a packet of its own.
    Want& Char(const ProfibusSent& c, int16_t field, int16_t second = 0, bool open = false)
    {
        if (open)
            Add(c.start, TS, SY);
        Add(c.start, ST, ST).Add(c.dataPos, field, c.value);
        if (second)
            Add(c.dataPos, second, c.value);
        return Add(c.parityPos, c.parityOk ? P : E, c.parityOk ? P : E).Add(c.stopPos, SP, SP);
    }
    // The Unknown one bit behind a character's stop bit.
    Want& After(const ProfibusSent& c) { return Unknown(c.stopPos + kBit); }
    Want& Add(uint32_t p, int16_t k, int64_t v)
    {
        r.push_back({p, k, v});
        return *this;
    }
};

class ProfibusDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override
    {
        // The reserved bytes too: a reset keeps them.
        std::memset(m.Settings(), 0, kSettingsSize);
        kCodec.Reset(m.Settings());
        m.RefreshColours();
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, bool expect = true,
                         const std::function<void(CBPOParamters&)>& record = nullptr)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        if (record)
            record(bus->Record());
        m.AttachBusRecord(&bus->Record());
        EXPECT_EQ(DecodeProfibus(m, bus->Record()), expect);
        return testsignals::Records(m.MainStore());
    }

    ProfibusModule& m = ProfibusModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// Fields of the telegrams the generator builds, character by character.
const std::vector<int16_t> kSd1Fields = {SD1, DA, SA, FC, FCS, ED};
const std::vector<int16_t> kSd3Fields = {SD3, DA, SA, FC, D, D, D, D, D, D, D, D, FCS, ED};
const std::vector<int16_t> kSd4Fields = {SD4, DA, SA};

// A telegram's characters from sent[first] on, back to back.
void Telegram(Want& w, const std::vector<ProfibusSent>& sent, size_t first, const std::vector<int16_t>& fields,
              bool open = false)
{
    for (size_t j = 0; j < fields.size(); ++j)
        w.Char(sent[first + j], fields[j], 0, open && j == 0);
}

testsignals::ProfibusLine Line(bool msb = false, bool inverted = false)
{
    return {10e6, 500000, msb, inverted};
}

} // namespace

TEST_F(ProfibusDecode, TelegramsAndTheirRules)
{
    struct Case {
        const char* name;
        // Builds the line and the records it must give.
        std::function<void(ProfibusSignal&, Want&)> build;
        std::function<void()> settings = nullptr;
        testsignals::ProfibusLine line = Line();
    };
    const std::vector<uint8_t> data8 = {1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {"SD1 at the decode start",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
             w.Sync(1);
             Telegram(w, g.Sent(), 0, kSd1Fields);
             w.After(g.Sent().back());
         }},
        {"Sync at the first later gap",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(5);
             g.Character(0x55);  // not a delimiter, and no gap before it
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd4(0x03, 0x04));
             // 0x55's stop bit is its last rising edge: the gap starts there.
             w.Sync(g.Sent()[0].stopPos);
             Telegram(w, g.Sent(), 1, kSd4Fields);
             w.After(g.Sent().back());
         }},
        {"SD2 with two data bytes",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0xAA, 0x55}));
             w.Sync(1);
             Telegram(w, g.Sent(), 0, {SD2, LE, LER, SD2, DA, SA, FC, D, D, FCS, ED});
             w.After(g.Sent().back());
         }},
        {"SD2 with LE 1: FCS and ED fall on SA and FC",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram({0x68, 0x01, 0x01, 0x68, 0x07, 0x08, 0x16});
             w.Sync(1);
             const auto& s = g.Sent();
             Telegram(w, s, 0, {SD2, LE, LER, SD2, DA});
             w.Char(s[5], SA, FCS).Char(s[6], FC, ED).After(s[6]);
         }},
        {"SD3 with eight data bytes",
         [&](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd3(0x09, 0x0A, 0x5C, data8));
             w.Sync(1);
             Telegram(w, g.Sent(), 0, kSd3Fields);
             w.After(g.Sent().back());
         }},
        {"SC right after a Sync is a format error",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSc());
             w.Sync(1).FormatError(g.Sent()[0].start).Unknown(g.Sent()[0].start);
         }},
        {"SC after a telegram, a later start opens a packet",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd4(0x03, 0x04));
             g.IdleBits(12);
             g.Telegram(testsignals::ProfibusSc());
             w.Sync(1);
             const auto& s = g.Sent();
             Telegram(w, s, 0, kSd4Fields);
             w.After(s[2]).Char(s[3], SC, 0, true).After(s[3]);
         }},
        {"a Sync after a telegram lies where it ended",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd4(0x03, 0x04));
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
             w.Sync(1);
             const auto& s = g.Sent();
             Telegram(w, s, 0, kSd4Fields);
             w.After(s[2]).Sync(s[2].stopPos + kBit);
             Telegram(w, s, 3, kSd1Fields);
             w.After(s.back());
         }},
        {"a telegram cut short: the next Sync lies where it stopped",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram({0x10, 0x02, 0x01});
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd4(0x03, 0x04));
             w.Sync(1);
             const auto& s = g.Sent();
             Telegram(w, s, 0, {SD1, DA, SA});
             w.After(s[2]).Sync(s[2].stopPos + kBit);
             Telegram(w, s, 3, kSd4Fields);
             w.After(s.back());
         }},
        {"LER unlike LE ends the telegram at the LER",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram({0x68, 0x05, 0x04, 0x68, 0x01, 0x02, 0x03, 0x44, 0x55, 0x9F, 0x16});
             w.Sync(1);
             const auto& s = g.Sent();
             Telegram(w, s, 0, {SD2, LE});
             w.Add(s[2].start, ST, ST).Add(s[2].dataPos, E, E).Unknown(s[2].parityPos);
         }},
        {"an ED other than 0x16 loses its records",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             auto t = testsignals::ProfibusSd1(0x02, 0x01, 0x49);
             t.back() = 0x17;
             g.Telegram(t);
             w.Sync(1);
             Telegram(w, g.Sent(), 0, {SD1, DA, SA, FC, FCS});
             w.Unknown(g.Sent()[5].start);
         }},
        {"a parity error is recorded and the telegram goes on",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49), 1);
             w.Sync(1);
             Telegram(w, g.Sent(), 0, kSd1Fields);
             w.After(g.Sent().back());
         }},
        {"MSB first",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd1(0x82, 0x01, 0x49));
             w.Sync(1);
             Telegram(w, g.Sent(), 0, kSd1Fields);
             w.After(g.Sent().back());
         },
         [this] { m.SetSetting(BitOrder, 1); }, Line(true)},
        {"inverted line",
         [](ProfibusSignal& g, Want& w) {
             g.IdleBits(40);
             g.Telegram(testsignals::ProfibusSd4(0x83, 0x04));
             w.Sync(1);
             Telegram(w, g.Sent(), 0, kSd4Fields);
             w.After(g.Sent().back());
         },
         [this] { m.SetSetting(Inverted, 1); }, Line(false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        m.SetSetting(BaudRate, 500000);
        if (c.settings)
            c.settings();
        ProfibusSignal g(c.line);
        Want w;
        c.build(g, w);
        // A short idle tail: no sync gap at the end.
        const std::vector<Rec> got = Run(g.Finish(g.Position() + 5 * kBit));
        EXPECT_EQ(testsignals::FirstDifference(got, w.r), "");
    }
}

TEST_F(ProfibusDecode, StartEdgesBeforeAndAfterTheComputedEnd)
{
    // A line 2 % fast puts each start edge 4 samples before the computed end:
    // it is pulled back onto the edge. A line 2 % slow puts it 4 samples
    // after: within a slow sender's clock, so the next character follows
    // without idle too. Either way the telegram stays one packet. An idle
    // between characters longer than that (a bit, or a third of one) leaves
    // the Unknown record in place and every character opens a packet of its
    // own; a fifth of a bit is within the allowance.
    const struct {
        double lineBaud;
        double idleBits;  // between characters
        int packets;
        int unknowns;
    } cases[] = {{510000, 0, 1, 2}, {490000, 0, 1, 2}, {500000, 1, 6, 7}, {500000, 0.3, 6, 7},
                 {500000, 0.2, 1, 2}, {490000, 0.3, 6, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineBaud << " bit/s, idle " << c.idleBits);
        m.SetSetting(BaudRate, 500000);
        ProfibusSignal g({10e6, c.lineBaud, false, false});
        g.IdleBits(40);
        for (const uint8_t v : testsignals::ProfibusSd1(0x02, 0x01, 0x49)) {
            g.Character(v);
            g.IdleBits(c.idleBits);
        }
        const std::vector<Rec> got = Run(g.Finish(g.Position() + 5 * kBit));
        std::vector<int64_t> values;
        int packets = 0, unknowns = 0;
        for (const Rec& r : got) {
            packets += r.kind == TS;
            unknowns += r.kind == U;
            if (r.kind >= 4000)
                values.push_back(r.value);
        }
        EXPECT_EQ(values, (std::vector<int64_t>{0x10, 0x02, 0x01, 0x49, 0x4C, 0x16}));
        EXPECT_EQ(packets, c.packets);
        EXPECT_EQ(unknowns, c.unknowns);
    }
}

TEST_F(ProfibusDecode, BitOrderGivesTheFirstBitItsWeight)
{
    // The same line read both ways: 0x10 (SD1) sent LSB first reads 0x08 MSB first.
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        kCodec.Reset(m.Settings());
        m.SetSetting(BaudRate, 500000);
        m.SetSetting(BitOrder, order);
        ProfibusSignal g(Line(order == 1));
        g.IdleBits(40);
        g.Telegram(testsignals::ProfibusSd4(0x01, 0x80));
        const std::vector<Rec> got = Run(g.Finish(g.Position() + 5 * kBit));
        ASSERT_GE(got.size(), 12u);
        EXPECT_EQ(got[4], (Rec{g.Sent()[0].dataPos, SD4, 0xDC}));
        EXPECT_EQ(got[8], (Rec{g.Sent()[1].dataPos, DA, 0x01}));
        EXPECT_EQ(got[12], (Rec{g.Sent()[2].dataPos, SA, 0x80}));
    }
}

TEST_F(ProfibusDecode, EmptyLinesRangesAndClipping)
{
    m.SetSetting(BaudRate, 500000);
    // No transitions at all, and one edge only.
    testsignals::SignalTrace none{1000, 10e6, {{}}};
    EXPECT_EQ(Run(none), (std::vector<Rec>{{1, U, 1}}));
    // One rising edge: the gap behind it is a Sync, and no character follows before the end.
    testsignals::SignalTrace one{2000, 10e6, {{0, 0, 500}}};
    EXPECT_EQ(Run(one), (std::vector<Rec>{{1, U, 1}, {500, TS, SY}, {500, SY, SY}, {2000, FE, FE}, {2000, U, 1}}));
    // A range that starts beyond its end.
    EXPECT_EQ(Run(none, false,
                  [](CBPOParamters& r) {
                      r.m_bDecodeRange = true;
                      r.m_nRangeStart = 700;
                      r.m_nRangeEnd = 600;
                  }),
              (std::vector<Rec>{{600, U, 1}}));  // at the end

    // The Unknown behind the last character lies past the decode end: it is placed at the end.
    ProfibusSignal g(Line());
    g.IdleBits(40);
    g.Telegram(testsignals::ProfibusSd4(0x03, 0x04));
    const ProfibusSent last = g.Sent().back();
    const uint32_t end = last.stopPos + 15;
    const std::vector<Rec> got =
        Run(g.Finish(end), true, [end](CBPOParamters& r) { r.m_nRecordLength = static_cast<int32_t>(end); });
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Rec{end, U, 1}));
    EXPECT_EQ(got[got.size() - 2], (Rec{last.stopPos, SP, SP}));
}

TEST_F(ProfibusDecode, FractionalBitTimeKeepsTheCharacters)
{
    // 9600 bit/s at 1 MHz: 104.17 samples a bit, so the positions drift by the fraction.
    m.SetSetting(BaudRate, 9600);
    ProfibusSignal g({1e6, 9600, false, false});
    g.IdleBits(40);
    g.Telegram(testsignals::ProfibusSd3(0x09, 0x0A, 0x5C, {1, 2, 3, 4, 5, 6, 7, 8}));
    const std::vector<Rec> got = Run(g.Finish(g.Position() + 500));
    std::vector<std::pair<int16_t, int64_t>> fields;
    for (const Rec& r : got)
        if (r.kind >= 4000)
            fields.emplace_back(r.kind, r.value);
    const std::vector<std::pair<int16_t, int64_t>> want = {{SD3, 0xA2}, {DA, 9}, {SA, 10}, {FC, 0x5C}, {D, 1}, {D, 2},
                                                           {D, 3},      {D, 4}, {D, 5},   {D, 6},     {D, 7}, {D, 8},
                                                           {FCS, 0x93}, {ED, 0x16}};
    EXPECT_EQ(fields, want);
    // Every data record within a sample or two of the generated first data bit.
    size_t c = 0;
    for (const Rec& r : got)
        if (r.kind >= 4000) {
            EXPECT_NEAR(static_cast<double>(r.pos), g.Sent()[c].dataPos, 2.0) << c;
            ++c;
        }
}

TEST_F(ProfibusDecode, BitTimeMeasurement)
{
    // Low pulses (falling edge first) of one and two bits, high gaps of 30.
    auto line = [](const std::vector<uint32_t>& lows) {
        std::vector<uint32_t> t = {0};
        uint32_t p = 100;
        for (uint32_t w : lows) {
            t.push_back(p);
            t.push_back(p + w);
            p += w + 30;
        }
        return t;
    };
    std::vector<uint32_t> lows(2, 20);  // the first two intervals are skipped
    for (int i = 0; i < 10; ++i) {
        lows.push_back(20);
        lows.push_back(41);
    }
    // Past the twentieth counted pulse nothing counts (these would give 21).
    for (int i = 0; i < 5; ++i)
        lows.push_back(46);
    std::vector<uint32_t> t = line(lows);
    CBPOSubItem ch;
    ch.SetTransitions(t.data(), static_cast<int32_t>(t.size()));
    ch.m_nEnd = t.back() + 100;
    EXPECT_EQ(MeasureProfibusBitTime(ch, 0, ch.m_nEnd, 1), 20u);  // 610 / 30
    // No qualifying pulse: the shortest stays at its seed.
    EXPECT_EQ(MeasureProfibusBitTime(ch, 0, ch.m_nEnd, -2), 0xFFFFFFFFu);
    // No transitions, or no interval inside the range: 0.
    CBPOSubItem empty;
    EXPECT_EQ(MeasureProfibusBitTime(empty, 0, 100, 1), 0u);
    EXPECT_EQ(MeasureProfibusBitTime(ch, 5000, 5000, 1), 0u);
}

TEST_F(ProfibusDecode, AutomaticRate)
{
    ProfibusSignal g(Line());
    g.IdleBits(40);
    g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0x33, 0x55, 0xAA}));
    const testsignals::SignalTrace t = g.Finish(g.Position() + 5 * kBit);
    // The user's 9600 bit/s is replaced by the measured 500 kbit/s for this decode.
    m.SetSetting(AutoBaud, 1);
    std::vector<Rec> got = Run(t);
    int fields = 0;
    for (const Rec& r : got)
        fields += r.kind >= 4000;
    EXPECT_EQ(fields, 12);
    EXPECT_EQ(m.Setting(BaudRate), 9600);
    // A line that never starts a pulse of the chosen edge: only the first Unknown.
    m.SetSetting(Inverted, 2);
    EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 1}}));
    // No transition within the range: the measurement gives 0 and the decode fails.
    m.SetSetting(Inverted, 0);
    EXPECT_EQ(Run(testsignals::SignalTrace{1000, 10e6, {{}}}, false), (std::vector<Rec>{{1, U, 1}}));
}

TEST_F(ProfibusDecode, UnusableRatesAddNothing)
{
    ProfibusSignal g(Line());
    g.IdleBits(40);
    g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
    const testsignals::SignalTrace t = g.Finish(g.Position() + 5 * kBit);
    // A loaded block with a rate of 0 or below: no division by it, nothing beyond the first Unknown.
    for (int64_t rate : {0, -1, -500000}) {
        SCOPED_TRACE(rate);
        m.SetSetting(BaudRate, rate);
        EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 1}}));
    }
    // A sampling frequency of 0 leaves less than a sample a bit.
    m.SetSetting(BaudRate, 500000);
    testsignals::SignalTrace slow = t;
    slow.sampleRate = 0;
    EXPECT_EQ(Run(slow), (std::vector<Rec>{{1, U, 1}}));
}

TEST_F(ProfibusDecode, GapsPastThe32BitRangeAreNoSync)
{
    // At 1 bit/s, 33 bit times come to 2^32 + 100 samples: wrapped round they
    // would end 100 samples on and find a gap on any quiet line.
    m.SetSetting(BaudRate, 1);
    const double f = (4294967296.0 + 100.5) / 33.0;
    testsignals::SignalTrace t{100000, f, {{0, 5000, 5001, 9000}}};
    EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 1}}));
}

TEST_F(ProfibusDecode, HostileInput)
{
    std::mt19937_64 rng(42);
    static constexpr double kRates[] = {0.0, 1e5, 1e6, 2.5e6, 10e6, 1e9};
    const testsignals::RandomTraceShape shape{6001, 3, 400, 60, kRates};
    const std::string fault = testsignals::HostileDecodes(
        rng, 600, shape, {m.Settings(), static_cast<size_t>(kSettingsSize)},
        [&] {
            if (rng() % 2) {
                // Mostly sane settings, so that characters get read.
                m.SetSetting(BaudRate, 5000 + rng() % 200000);
                m.SetSetting(Channel, 0);
                m.SetSetting(Inverted, rng() % 2);
                m.SetSetting(AutoBaud, rng() % 3 == 0);
            }
        },
        [&](CBPOParamters& r) {
            m.AttachBusRecord(&r);
            DecodeProfibus(m, r);
        },
        m.MainStore(), 6000,
        [](const std::vector<Rec>& got, const testsignals::SignalTrace&) {
            return !got.empty() && got[0].kind == U ? std::string() : std::string("no Unknown first");
        });
    EXPECT_EQ(fault, "");
}

// A real telegram stream under random settings blocks and random records.
TEST_F(ProfibusDecode, RandomBlocksOverRealTraffic)
{
    ProfibusSignal g(Line());
    std::mt19937_64 rng(7);
    g.IdleBits(40);
    for (int i = 0; i < 20; ++i) {
        g.Telegram(testsignals::ProfibusSd2(static_cast<uint8_t>(rng()), 1, 2,
                                            std::vector<uint8_t>(rng() % 6, static_cast<uint8_t>(rng()))),
                   static_cast<int>(rng() % 12) - 2);
        g.IdleBits(static_cast<double>(rng() % 60));
    }
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        if (rng() % 2)
            m.SetSetting(BaudRate, 400000 + rng() % 200000);
        bus = std::make_unique<testsignals::TraceRecord>(t);
        testsignals::RandomizeBars(bus->Record(), rng, t.length + 100);
        m.AttachBusRecord(&bus->Record());
        DecodeProfibus(m, bus->Record());
        for (const Rec& rec : testsignals::Records(m.MainStore()))
            ASSERT_LE(rec.pos, std::min(bus->Record().GetDecodeEnd(), t.length));
    }
    kCodec.Reset(m.Settings());
}

// Telegrams of every start delimiter read at the rate table's low and
// fractional rates, the sender's clock 2 % slow and 2 % fast and at any
// phase, and at bit times a hair under three samples (2.9 to 2.995) and a
// few above with senders 0.3 % (the bus's own tolerance) and 2 % off at
// three phases: the whole records (each character in its telegram's packet,
// the Syncs, the Unknowns behind the characters, an SC a gap later in a
// packet of its own), each within a sample and the clock's drift over a
// character. (At 2.995 samples a bit a character's end computed without the
// fraction of its parity and stop bits lay before a slow sender's edge into
// its stop bit: an SD3 telegram lost 12 characters, an SD2 one 21.)
TEST_F(ProfibusDecode, EveryRecordAtLowRatesWithTheSendersClockOff)
{
    for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(146, false, 0.02))) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        m.ResetSettings();
        m.SetSetting(BaudRate, 500000);
        ProfibusSignal g({rc.samplesPerBit * 500000, 500000, false, false, rc.clock});
        g.IdleBits(40);
        g.Telegram(testsignals::ProfibusSd3(0x09, 0x0A, 0x5C, {1, 2, 3, 4, 5, 6, 7, 8}));
        g.IdleBits(40);
        // Data of one level throughout (0x00, 0xFF): the longest runs without an edge.
        g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0xAA, 0x55, 0x00, 0xFF}));
        g.IdleBits(40);
        g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
        g.IdleBits(12);
        g.Telegram(testsignals::ProfibusSc());
        const auto& s = g.Sent();
        const uint32_t bit = static_cast<uint32_t>(rc.samplesPerBit);
        Want w;
        w.Sync(1);
        Telegram(w, s, 0, kSd3Fields);
        w.Unknown(s[13].stopPos + bit).Sync(s[13].stopPos + bit);
        Telegram(w, s, 14, {SD2, LE, LER, SD2, DA, SA, FC, D, D, D, D, FCS, ED});
        w.Unknown(s[26].stopPos + bit).Sync(s[26].stopPos + bit);
        Telegram(w, s, 27, kSd1Fields);
        w.Unknown(s[32].stopPos + bit).Char(s[33], SC, 0, true).Unknown(s[33].stopPos + bit);
        const double drift = 11 * rc.samplesPerBit * std::fabs(rc.clock.offset);
        EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position() + 50)), w.r,
                                               static_cast<uint32_t>(2 + std::ceil(drift))),
                  "");
    }
}

// An on-time sender at whole bit times: every record where the character
// reader's own arithmetic puts it from each start edge (the first data bit a
// bit on, the parity bit nine and the stop bit ten, the Unknown behind it
// eleven), exactly, at bit times from three samples up, with data of one
// level throughout, on a line idling high and one idling low.
TEST_F(ProfibusDecode, OnTimeSenderAtWholeBitTimesKeepsTheBitGrid)
{
    for (const uint32_t bit : {3u, 4u, 5u, 8u, 20u}) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(::testing::Message() << bit << " samples a bit" << (inverted ? ", inverted" : ""));
            m.ResetSettings();
            m.SetSetting(BaudRate, 500000);
            m.SetSetting(Inverted, inverted ? 1 : 0);
            ProfibusSignal g({bit * 500000.0, 500000, false, inverted});
            g.IdleBits(40);
            g.Telegram(testsignals::ProfibusSd3(0x09, 0x0A, 0x5C, {1, 2, 3, 4, 5, 6, 7, 8}));
            g.IdleBits(40);
            g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0xAA, 0x55, 0x00, 0xFF}));
            g.IdleBits(40);
            g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
            g.IdleBits(12);
            g.Telegram(testsignals::ProfibusSc());
            // Each character's positions from its start edge alone.
            std::vector<ProfibusSent> s = g.Sent();
            for (ProfibusSent& c : s) {
                c.dataPos = c.start + bit;
                c.parityPos = c.start + 9 * bit;
                c.stopPos = c.start + 10 * bit;
            }
            Want w;
            w.Sync(1);
            Telegram(w, s, 0, kSd3Fields);
            w.Unknown(s[13].stopPos + bit).Sync(s[13].stopPos + bit);
            Telegram(w, s, 14, {SD2, LE, LER, SD2, DA, SA, FC, D, D, D, D, FCS, ED});
            w.Unknown(s[26].stopPos + bit).Sync(s[26].stopPos + bit);
            Telegram(w, s, 27, kSd1Fields);
            w.Unknown(s[32].stopPos + bit).Char(s[33], SC, 0, true).Unknown(s[33].stopPos + bit);
            EXPECT_EQ(testsignals::FirstDifference(Run(g.Finish(g.Position() + 50)), w.r), "");
        }
    }
}

// The automatic rate over a table of lines: 23 bit times from 3 to 50
// samples, senders 2 % slow to 2 % fast, four phases; clean lines, each
// character's clock starting on a sample, and noisy ones from a sender whose
// clock runs on, every edge moved at random by up to 0.15 bit. The records
// are those the set rate reads at the sender's true rate (kinds and values).
// A noisy line whose reading a bit time 0.5 % off the sender's changes (an
// edge that close to a sample point) can be read either way by any reader
// that measures it: there the records are the set rate's at the bit time
// the automatic rate fitted, which lies within 0.5 % of the sender's.
TEST_F(ProfibusDecode, AutomaticRateReadsAsTheTrueRate)
{
    const double kBitTimes[] = {3,  3.3, 3.7, 4,    4.5,  5,    5.2, 6,    7.3,   8,    8.68, 9.5,
                                10, 10.4, 10.5, 10.7, 11.3, 12.5, 16, 20, 25.25, 33.3, 50};
    const double kBaud = 500000;
    unsigned seed = 153;
    int undecided = 0, lines = 0;
    for (const double jitter : {0.0, 0.15})
        for (const double spb : kBitTimes)
            for (const double offset : {-0.02, -0.01, 0.0, 0.01, 0.02})
                for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
                    SCOPED_TRACE(::testing::Message() << spb << " samples a bit, clock " << offset << ", phase "
                                                      << phase << ", jitter " << jitter << ", seed " << seed + 1);
                    testsignals::ProfibusLine line{spb * kBaud, kBaud, false, false, {offset, phase}};
                    line.edgeJitter = jitter;
                    line.jitterSeed = ++seed;
                    line.freeRunning = jitter > 0;
                    ProfibusSignal g(line);
                    g.IdleBits(40);
                    g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0x33, 0x55, 0xAA, 0x00, 0xFF}));
                    g.IdleBits(40);
                    g.Telegram(testsignals::ProfibusSd1(0x12, 0x34, 0x49));
                    g.IdleBits(40);
                    const testsignals::SignalTrace t = g.Finish(g.Position() + 50);
                    const double trueRate = line.sampleRate / (1 + offset);
                    auto setRate = [&](double rate) {
                        kCodec.Reset(m.Settings());
                        m.SetSetting(BaudRate, static_cast<int64_t>(kBaud));
                        return testsignals::KindsAndValues(
                            Run(t, true, [&](CBPOParamters& r) { r.m_dSampleFreq = rate; }));
                    };
                    const auto fixed = setRate(trueRate);
                    const bool decided =
                        jitter == 0 || (setRate(trueRate * 0.995) == fixed && setRate(trueRate * 1.005) == fixed);

                    kCodec.Reset(m.Settings());
                    m.SetSetting(BaudRate, static_cast<int64_t>(kBaud));
                    m.SetSetting(AutoBaud, 1);
                    const auto automatic = testsignals::KindsAndValues(Run(t));
                    const CBPOSubItem& ch = *bus->Record().GetChannel(0);
                    const uint32_t w = MeasureProfibusBitTime(ch, 1, t.length, 1);
                    const double fit = ProfibusCharacterBitTime(ch, 1, t.length, w, false);
                    ++lines;
                    if (decided) {
                        EXPECT_EQ(automatic, fixed) << "at " << fit;
                    } else {
                        ++undecided;
                        EXPECT_NEAR(fit, g.SamplesPerBit(), 0.005 * g.SamplesPerBit());
                        EXPECT_EQ(automatic, setRate(fit * kBaud)) << "at " << fit;
                    }
                    if (HasFailure())
                        return;
                }
    // Most lines are decided (the band is not everything).
    EXPECT_LT(undecided, lines / 4);
}

// A bit time a hair under a whole number of samples (as a fitted or computed
// one can come out) reads a line as the whole number does: the bit grid
// moves by whole samples and carries the fraction, and p + bit time rounded
// up to the next sample must not add a sample more at each bit.
TEST_F(ProfibusDecode, BitTimeAHairUnderWholeSamples)
{
    for (const double whole : {3.0, 4.0, 10.0, 20.0})
        for (const double phase : {0.0, 0.5}) {
            SCOPED_TRACE(::testing::Message() << whole << " samples a bit, phase " << phase);
            ProfibusSignal g({whole * 500000, 500000, false, false, {0.0, phase}});
            g.IdleBits(40);
            g.Telegram(testsignals::ProfibusSd2(0x05, 0x06, 0x6C, {0x33, 0x55, 0xAA}));
            g.IdleBits(40);
            const testsignals::SignalTrace t = g.Finish(g.Position() + 50);
            auto at = [&](double bitTime) {
                kCodec.Reset(m.Settings());
                m.SetSetting(BaudRate, 500000);
                return testsignals::KindsAndValues(
                    Run(t, true, [&](CBPOParamters& r) { r.m_dSampleFreq = bitTime * 500000; }));
            };
            const auto exact = at(whole);
            EXPECT_GT(exact.size(), 40u);
            EXPECT_EQ(at(std::nextafter(whole, 0.0)), exact);
        }
}
