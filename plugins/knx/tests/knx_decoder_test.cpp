// The KNX decoder core against the shared TP-UART generator: the four byte
// readers, the Tx and Rx sequences with their thresholds, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "knx_module.h"
#include "testsignals/knx_signal.h"
#include "testsignals/trace_record.h"

using testsignals::KnxSignal;
using testsignals::Rec;
using namespace knx;

namespace {

// 9600 bit/s at 1 MHz: 104.17 samples a bit.
constexpr double kRate = 1e6;

class KnxDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override
    {
        kCodec.Reset(m.Settings());
        m.RefreshColours();
    }

    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        DecodeKnx(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }
    // The records without the packet marks and markers: (kind, value).
    std::vector<std::pair<int, int64_t>> Fields(const std::vector<Rec>& rs)
    {
        std::vector<std::pair<int, int64_t>> out;
        for (const Rec& r : rs)
            if (r.kind != kind::Start && r.kind != kind::End && r.kind != kind::Unknown &&
                r.kind != kind::Substitution && r.kind != kind::Address)
                out.emplace_back(r.kind, r.value);
        return out;
    }
    bool Read(KnxReader r, uint32_t& pos, uint32_t& value) { return ReadKnxByte(m, bus->Record(), r, pos, value); }

    KnxModule& m = KnxModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

using Fv = std::vector<std::pair<int, int64_t>>;

} // namespace

TEST_F(KnxDecode, ByteReaders)
{
    struct Case {
        const char* name;
        KnxReader reader;
        // Builds the line; returns the character's start; `next` gets the
        // position the reader must leave.
        std::function<uint32_t(KnxSignal&, uint32_t& next)> build;
        bool ok;
        uint32_t value;
    };
    auto onTx = [](double gap, int fault = 0) {
        return [gap, fault](KnxSignal& g, uint32_t& next) {
            g.IdleBits(60);
            const uint32_t s = g.Tx(0x5A, gap, fault);
            next = g.Tx(0x00);
            return s;
        };
    };
    auto onRx = [](double gap, int fault = 0) {
        return [gap, fault](KnxSignal& g, uint32_t& next) {
            g.IdleBits(60);
            const uint32_t s = g.Rx(0x5A, gap, fault);
            next = g.Rx(0x00);
            return s;
        };
    };
    // 960 kHz: exactly 100 samples a bit, so the gaps are whole bit times.
    const Case cases[] = {
        // Paced: the next start 11 < G < 24 bit times after the stop bit's start.
        {"paced gap 12", KnxReader::Paced, onTx(11), true, 0x5A},
        {"paced gap 23", KnxReader::Paced, onTx(22), true, 0x5A},
        {"paced gap 11", KnxReader::Paced, onTx(10), false, 0x5A},
        {"paced gap 24", KnxReader::Paced, onTx(23), false, 0x5A},
        {"paced wrong parity", KnxReader::Paced, onTx(15, 1), false, 0x5A},
        {"back-to-back at 2", KnxReader::BackToBack, onRx(1), true, 0x5A},
        {"back-to-back at 3", KnxReader::BackToBack, onRx(2), false, 0x5A},
        {"back-to-back at once", KnxReader::BackToBack, onRx(0), true, 0x5A},
        {"plain Rx good", KnxReader::PlainRx, onRx(30), true, 0x5A},
        {"plain Tx good", KnxReader::PlainTx, onTx(30), true, 0x5A},
        {"plain Rx wrong parity", KnxReader::PlainRx, onRx(30, 1), false, 0x5A},
        {"plain Tx stop low", KnxReader::PlainTx, onTx(30, 2), false, 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnxSignal g(960000, 9600);
        uint32_t next = 0;
        const uint32_t start = c.build(g, next);
        Run(g.Finish());
        uint32_t pos = start, value = 0xFFFF;
        EXPECT_EQ(Read(c.reader, pos, value), c.ok);
        EXPECT_EQ(value, c.value);
        const double bit = g.Bit();
        // A paced or back-to-back read, and every failed one here, ends on the
        // next character's start (for a low stop bit: the second transition on).
        if (!c.ok || c.reader == KnxReader::Paced || c.reader == KnxReader::BackToBack) {
            EXPECT_EQ(pos, next);
        }
        if (c.ok && (c.reader == KnxReader::PlainRx || c.reader == KnxReader::PlainTx)) {
            // The last transition at or before the stop bit's centre.
            EXPECT_LE(pos, start + static_cast<uint32_t>(10.5 * bit));
            EXPECT_GE(pos, start + static_cast<uint32_t>(7 * bit));
        }
    }

    // A start bit that reads high: the Tx readers move on to the next
    // transition, the plain Rx reader stays; a rising edge fails in place.
    KnxSignal g(960000, 9600);
    g.IdleBits(60);
    const uint32_t glitch = g.TxPulse(0.2);
    const uint32_t rxGlitch = g.RxPulse(0.2);
    g.IdleBits(30);
    Run(g.Finish());
    uint32_t pos = glitch, value = 7;
    EXPECT_FALSE(Read(KnxReader::PlainTx, pos, value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(pos, glitch + 20);
    pos = glitch + 20;
    EXPECT_FALSE(Read(KnxReader::Paced, pos, value));
    EXPECT_EQ(pos, glitch + 20);
    pos = rxGlitch;
    EXPECT_FALSE(Read(KnxReader::PlainRx, pos, value));
    EXPECT_EQ(pos, rxGlitch);
    pos = rxGlitch;
    EXPECT_FALSE(Read(KnxReader::BackToBack, pos, value));
    EXPECT_EQ(pos, rxGlitch + 20);
}

TEST_F(KnxDecode, SequencesAndTheirThresholds)
{
    const std::vector<uint8_t> std1 = testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}, 0x60);
    const uint8_t cs1 = std1.back();
    struct Case {
        const char* name;
        std::function<void(KnxSignal&)> build;
        Fv want;
    };
    const Case cases[] = {
        {"standard Tx telegram, silent host",
         [&](KnxSignal& g) { g.TxTelegram(std1); },
         {{4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0}, {4560, 0}, {4320, 0x81}, {4380, cs1}}},
        {"extended Tx telegram",
         [&](KnxSignal& g) { g.TxTelegram(testsignals::KnxExtendedTelegram(0x3C, 0xE0, 0x1102, 0x0203, 0x01, {7, 8})); },
         {{4600, 0x3C}, {4610, 0xE0}, {4500, 0x1102}, {4400, 0x0203}, {4300, 2}, {4680, 0}, {4560, 1},
          {4320, 7}, {4320, 8}, {4380, testsignals::KnxChecksum({0x3C, 0xE0, 0x11, 0x02, 0x02, 0x03, 2, 1, 7, 8})}}},
        {"control field 0x40 rejected, the next byte tried",
         [&](KnxSignal& g) {
             std::vector<uint8_t> t = std1;
             t.insert(t.begin(), 0x40);
             g.TxTelegram(t);
         },
         {{3010, 0}, {4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0}, {4560, 0}, {4320, 0x81}, {4380, cs1}}},
        {"control field 0xC0 rejected",
         [&](KnxSignal& g) {
             std::vector<uint8_t> t = std1;
             t.insert(t.begin(), 0xC0);
             g.TxTelegram(t);
         },
         {{3010, 0}, {4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0}, {4560, 0}, {4320, 0x81}, {4380, cs1}}},
        {"Tx pulse of 52 bit times: reset", [](KnxSignal& g) { g.TxPulse(52.5); }, {{3000, 0}}},
        {"Tx pulse of 30 bit times: error", [](KnxSignal& g) { g.TxPulse(30); }, {{3010, 0}}},
        {"wrong parity in the source address",
         [&](KnxSignal& g) {
             g.Tx(0xBC, 15);
             g.Tx(0x11, 15, 1);
             g.TxTelegram({0x01, 0x0A, 0x01, 0x61, 0x00, 0x81, cs1});
         },
         {{4600, 0xBC}, {3010, 0}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0}, {4560, 0}, {4320, 0x81}, {4380, cs1}}},
        {"host reset 0x01, 52-bit pulse and the UART_Reset.ind",
         [](KnxSignal& g) {
             g.Rx(0x01);
             g.TxIdle(12);
             g.TxPulse(53);
             g.TxIdle(1.2);
             g.Tx(0x03);
         },
         {{4090, 1}, {3000, 0}, {4020, 3}}},
        {"host reset 0x01 with a 20-bit pulse",
         [](KnxSignal& g) {
             g.Rx(0x01);
             g.TxIdle(12);
             g.TxPulse(20);
             g.TxIdle(1.2);
             g.Tx(0x03);
         },
         {{4090, 1}, {3010, 0}, {4020, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnxSignal g(kRate, 9600);
        g.IdleBits(60);
        c.build(g);
        EXPECT_EQ(Fields(Run(g.Finish())), c.want);
    }
}

TEST_F(KnxDecode, SplitBytesStandAtTheirStartAndMiddle)
{
    // 0x61: NCPI 0x60 at the byte's start, Length 1 halfway to the next
    // character's start; TPCI and ACPI likewise.
    KnxSignal g(kRate, 9600);
    g.IdleBits(60);
    const std::vector<uint32_t> s =
        g.TxTelegram(testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x43, {0x81}, 0x60));
    const std::vector<Rec> rs = Run(g.Finish());
    auto at = [&](int16_t k) {
        for (const Rec& r : rs)
            if (r.kind == k)
                return r;
        return Rec{0, 0, -1};
    };
    EXPECT_EQ(at(kind::Ncpi), (Rec{s[5], kind::Ncpi, 0x60}));
    EXPECT_EQ(at(kind::Length), (Rec{(s[5] + s[6]) / 2, kind::Length, 1}));
    EXPECT_EQ(at(kind::Tcpi), (Rec{s[6], kind::Tcpi, 0x40}));
    EXPECT_EQ(at(kind::Acpi), (Rec{(s[6] + s[7]) / 2, kind::Acpi, 3}));
    EXPECT_EQ(at(kind::Source), (Rec{s[1], kind::Source, 0x1101}));
    EXPECT_EQ(at(kind::Destination), (Rec{s[3], kind::Destination, 0x0A01}));
    EXPECT_EQ(at(kind::CheckSum).pos, s[8]);
    // Colours from the served rows; the markers (rows past the served ones) have none.
    for (const Rec& r : rs) {
        const int i = static_cast<int>(&r - rs.data());
        EXPECT_EQ(m.MainStore().GetBusClrByAry(i), m.GetFieldKindColour(r.kind)) << r;
        if (r.kind == kind::Address) {
            EXPECT_EQ(m.MainStore().GetBusClrByAry(i), 0u);
        }
    }
}

TEST_F(KnxDecode, HostTelegramEchoAndConfirmation)
{
    const std::vector<uint8_t> t = testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}, 0x60);
    KnxSignal g(kRate, 9600);
    g.IdleBits(60);
    g.HostTelegram(t);
    // The echo 5 bit times after the host's checksum, then the confirmation.
    g.IdleBits(5);
    g.TxTelegram(t);
    g.TxIdle(12);
    g.Tx(0x8B);
    const std::vector<Rec> rs = Run(g.Finish());
    const Fv host = {{4005, 0x80}, {4600, 0xBC}, {4006, 0x81}, {4500, 0x11}, {4006, 0x82}, {4500, 0x01},
                     {4006, 0x83}, {4400, 0x0A}, {4006, 0x84}, {4400, 0x01}, {4006, 0x85}, {4700, 0x60},
                     {4300, 1},    {4006, 0x86}, {4680, 0},    {4560, 0},    {4006, 0x87}, {4320, 0x81},
                     {4170, 0x48}, {4380, t.back()}};
    Fv want = host;
    for (const auto& f : Fv{{4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0},
                            {4560, 0}, {4320, 0x81}, {4380, t.back()}, {4018, 0x8B}})
        want.push_back(f);
    EXPECT_EQ(Fields(rs), want);
    int starts = 0, ends = 0;
    for (const Rec& r : rs) {
        starts += r.kind == kind::Start;
        ends += r.kind == kind::End;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(KnxDecode, OneChannelFallbackAndSettingsChecks)
{
    KnxSignal g(kRate, 9600);
    g.IdleBits(60);
    g.TxTelegram(testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}));
    testsignals::SignalTrace two = g.Finish();
    testsignals::SignalTrace one = two;
    one.channels.resize(1);
    EXPECT_EQ(Run(one), (std::vector<Rec>{{0, kind::Unknown, 0}}));

    // Lines without transitions or with one edge only give nothing more.
    for (const auto& lines : std::vector<std::vector<std::vector<uint32_t>>>{
             {{}, {}}, {{500}, {}}, {{}, {700}}, {{500}, {700}}}) {
        testsignals::SignalTrace t{20000, kRate, lines};
        EXPECT_EQ(Run(t), (std::vector<Rec>{{0, kind::Unknown, 0}})) << lines[0].size() << lines[1].size();
    }

    // Channel numbers that match nothing fall back to the first two, kept after the run.
    m.SetSetting(TxChannel, 7);
    m.SetSetting(RxChannel, 9);
    const Fv want = Fields(Run(two));
    EXPECT_EQ(want.size(), 9u);
    EXPECT_EQ(m.Setting(TxChannel), 0);
    EXPECT_EQ(m.Setting(RxChannel), 1);

    // A loaded bit rate of 0 (or anything but 19200) decodes at 9600; a sample
    // point outside 0..1 or not finite at 0.5.
    for (int64_t rate : {0, 1, 4800, 115200}) {
        m.SetSetting(BitRate, rate);
        EXPECT_EQ(Fields(Run(two)), want) << rate;
    }
    m.SetSetting(BitRate, 9600);
    for (float sp : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        kCodec.SetFloat(m.Settings(), SamplePoint, sp);
        EXPECT_EQ(Fields(Run(two)), want) << sp;
    }

    // 19200 bit/s.
    kCodec.Reset(m.Settings());
    m.SetSetting(BitRate, 19200);
    KnxSignal f(kRate, 19200);
    f.IdleBits(60);
    f.TxTelegram(testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}));
    EXPECT_EQ(Fields(Run(f.Finish())), want);
}

TEST_F(KnxDecode, HostileInput)
{
    // 0 to 3 channels, positions given twice among them.
    std::mt19937_64 rng(49);
    const testsignals::RandomTraceShape shape{3001, 4, 200, 40, testsignals::kHostileRates, true, 400};
    std::string fault = testsignals::HostileDecodes(
        rng, 2000, shape, {m.Settings(), static_cast<size_t>(kSettingsSize)}, nullptr,
        [&](CBPOParamters& record) {
            m.AttachBusRecord(&record);
            DecodeKnx(m, record);
        },
        m.MainStore(), 3000,
        [](const std::vector<Rec>& rs, const testsignals::SignalTrace& t) -> std::string {
            // One channel, or lines of one edge at most: the initial record only.
            bool quiet = true;
            for (const auto& c : t.channels)
                quiet = quiet && c.size() <= 1;
            if ((t.channels.size() < 2 || quiet) && rs != std::vector<Rec>{{0, kind::Unknown, 0}})
                return "more than the initial record from " + std::to_string(t.channels.size()) + " quiet channels";
            return "";
        });
    EXPECT_EQ(fault, "");
}

TEST_F(KnxDecode, AnswersAbortsAndTheProbe)
{
    const std::vector<uint8_t> t = testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81, 0x42}, 0x60);
    const Fv head = {{4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 2}, {4680, 0}, {4560, 0}};
    auto with = [&](Fv tail) {
        Fv f = head;
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    struct Case {
        const char* name;
        std::function<void(KnxSignal&)> build;
        Fv want;
        int ends; // end records (3)
    };
    const Case cases[] = {
        {"silent host after the checksum: no end record", [&](KnxSignal& g) { g.TxTelegram(t); },
         with({{4320, 0x81}, {4320, 0x42}, {4380, t.back()}}), 0},
        // The host's ACK two bits after the checksum: it also lies inside the
        // last data byte's probe window, so it stands for that byte too.
        {"host ACK within 15 bit times",
         [&](KnxSignal& g) {
             g.TxTelegram(t);
             g.IdleBits(2);
             g.Rx(0x11);
         },
         with({{4320, 0x81}, {4708, 0x11}, {4380, t.back()}, {4708, 0x11}}), 1},
        {"host byte 30 bit times after the checksum",
         [&](KnxSignal& g) {
             g.TxTelegram(t);
             g.IdleBits(30);
             g.Rx(0x11);
         },
         with({{4320, 0x81}, {4320, 0x42}, {4380, t.back()}, {3010, 0}}), 1},
        {"a data byte followed by 90 idle bit times aborts the telegram",
         [&](KnxSignal& g) {
             std::vector<uint8_t> cut(t.begin(), t.begin() + 9);
             g.TxTelegram(cut);
             g.TxIdle(90);
             g.Tx(t.back());
         },
         // The checksum 90 bit times later is a lone byte: no control field.
         with({{4320, 0x81}, {3010, 0}, {3010, 0}}), 2},
        // The probe reads the next host falling edge after a field's start:
        // a U_State.request 12 bit times into the destination's second byte
        // lies past the source address's window and inside the destination's.
        {"host request during the destination address",
         [&](KnxSignal& g) {
             const uint32_t from = g.Now();
             const std::vector<uint32_t> starts = g.TxTelegram(t);
             g.RxIdle((starts[4] - from) / g.Bit() + 12);
             g.Rx(0x02);
         },
         {{4600, 0xBC}, {4500, 0x1101}, {4002, 0x02}, {4700, 0x60}, {4300, 2}, {4680, 0}, {4560, 0},
          {4320, 0x81}, {4320, 0x42}, {4380, t.back()}}, 1},
        {"host request answered within 10 bit times",
         [&](KnxSignal& g) {
             g.Rx(0x02);
             g.Rx(0x02);
             g.TxIdle(11 + 5);
             g.Tx(0x07);
         },
         {{4030, 0x07}, {3010, 0}}, 1},
        {"host request answered after 12 bit times",
         [&](KnxSignal& g) {
             g.Rx(0x02);
             g.Rx(0x02);
             g.TxIdle(11 + 12);
             g.Tx(0x07);
         },
         // Both requests in error; the late answer finds the host line busy
         // (an end record at each of its falling edges).
         {{3010, 0}, {3010, 0}}, 3},
        {"host telegram silent for 20 bit times after a byte: aborted",
         [&](KnxSignal& g) {
             for (uint8_t b : {0x80, 0xBC, 0x81, 0x11})
                 g.Rx(b);
             g.RxIdle(20);
         },
         // The scan goes on two bit times into the broken byte: each of its
         // remaining rising edges on the host line closes with an end record.
         {{4005, 0x80}, {4600, 0xBC}, {4006, 0x81}, {3010, 0}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnxSignal g(kRate, 9600);
        g.IdleBits(60);
        c.build(g);
        const std::vector<Rec> rs = Run(g.Finish());
        EXPECT_EQ(Fields(rs), c.want);
        int ends = 0;
        for (const Rec& r : rs)
            ends += r.kind == kind::End;
        EXPECT_EQ(ends, c.ends);
    }
}

// Telegrams on the Tx line at the bus's pace, a host's telegram on Rx with
// its echo and confirmation, read at low and fractional rates (from four
// samples a bit), the sender's clock 2 % slow and 2 % fast and at any phase:
// every field as sent, and every record as from a sender on time.
TEST_F(KnxDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    const std::vector<uint8_t> std1 = testsignals::KnxStandardTelegram(0xBC, 0x1101, 0x0A01, 0x00, {0x81}, 0x60);
    const std::vector<uint8_t> ext = testsignals::KnxExtendedTelegram(0x3C, 0xE0, 0x1102, 0x0203, 0x01, {7, 8});
    Fv want = {{4600, 0xBC}, {4500, 0x1101}, {4400, 0x0A01}, {4700, 0x60}, {4300, 1}, {4680, 0}, {4560, 0},
               {4320, 0x81}, {4380, std1.back()},
               {4600, 0x3C}, {4610, 0xE0}, {4500, 0x1102}, {4400, 0x0203}, {4300, 2}, {4680, 0}, {4560, 1},
               {4320, 7}, {4320, 8}, {4380, ext.back()}};
    // The host's telegram as service/telegram byte pairs, its echo and the confirmation.
    const Fv host = {{4005, 0x80}, {4600, 0xBC}, {4006, 0x81}, {4500, 0x11}, {4006, 0x82}, {4500, 0x01},
                     {4006, 0x83}, {4400, 0x0A}, {4006, 0x84}, {4400, 0x01}, {4006, 0x85}, {4700, 0x60},
                     {4300, 1},    {4006, 0x86}, {4680, 0},    {4560, 0},    {4006, 0x87}, {4320, 0x81},
                     {4170, 0x48}, {4380, std1.back()}};
    want.insert(want.end(), host.begin(), host.end());
    want.insert(want.end(), want.begin(), want.begin() + 9);
    want.push_back({4018, 0x8B});
    std::vector<testsignals::RateCase> rates = testsignals::RateTable(140, true, 0.02);
    rates.push_back({5.2, {-0.01, 0.25}});  // 9600 bit/s at 50 kHz from a slow sender
    auto line = [&](const testsignals::RateCase& rc, const testsignals::SenderClock& clock) {
        KnxSignal g(rc.samplesPerBit * 9600, 9600, clock);
        g.IdleBits(60);
        g.TxTelegram(std1);
        g.IdleBits(60);
        g.TxTelegram(ext);
        g.IdleBits(60);
        g.HostTelegram(std1);
        g.IdleBits(5);
        g.TxTelegram(std1);
        g.TxIdle(12);
        g.Tx(0x8B);
        return g.Finish();
    };
    for (const testsignals::RateCase& rc : rates) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        const std::vector<Rec> got = Run(line(rc, rc.clock));
        EXPECT_EQ(Fields(got), want);
        // Every record, starts, ends and Unknowns included, as a sender on
        // time at that phase gives them.
        EXPECT_EQ(testsignals::KindsAndValues(got), testsignals::KindsAndValues(Run(line(rc, {0, rc.clock.phase}))));
    }
}
