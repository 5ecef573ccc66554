// The I2C decoder core against the shared bus generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "i2c_module.h"
#include "testsignals/i2c_signal.h"
#include "testsignals/trace_record.h"

using testsignals::I2cLine;
using testsignals::I2cSignal;
using testsignals::Rec;
using namespace i2cmod;

namespace {

// One decode of the module over a generated bus, settings from their defaults.
class I2cDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    // The hostile-input case scribbles over the whole block and rebuilds the
    // item table from it; leave both as a fresh library has them for the
    // slot tests that run after in the same program.
    void TearDown() override
    {
        // Zeroing comes first because the random fill also reaches the reserved bytes, which the
        // settings layout test expects to be zero in a fresh block.
        std::memset(m.Settings(), 0, kSettingsSize);
        kCodec.Reset(m.Settings());
        // Has to follow the reset: the item table is built from the settings block and would
        // otherwise keep what the random bytes gave it.
        m.SyncItemTable();
    }

    // Builds a bus record from the trace, attaches it, brings the item table in line with the
    // settings and decodes, then returns the main store. Settings must be in place before the
    // call. Success goes to result, apart from the records, since a failed decode still leaves a
    // record.
    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        m.SyncItemTable();
        result = DecodeI2c(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    I2cModule& m = I2cModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// A position a case's bus marks for its expectations.
uint32_t g_mark = 0;

// An expected record: kind and value, at the position of generated field
// `field` (-1: sample 0; -2: the marked position).
struct Want {
    int16_t kind;
    // START and STOP carry their own kind number (3000 and 3007), Read carries 1, and Write, the
    // acknowledges and Unknown carry 0.
    int64_t value;
    // Counts the generator's fields in drawing order. A START, a 7-bit address with its read/write
    // bit, one data byte and a STOP give 0 START, 1 address, 2 read/write, 3 acknowledge, 4 data,
    // 5 its acknowledge, 6 STOP. Without a read/write bit the address acknowledge moves up to 2,
    // and loose Bits() add no field.
    int field;
};

struct Case {
    const char* name;
    std::function<void(I2cModule&)> settings;
    std::function<void(I2cSignal&)> bus;
    std::vector<Want> want;
    I2cLine line{};
};

constexpr int16_t U = kind::Unknown, S = kind::Start, A = kind::Address, RD = kind::Read, WR = kind::Write,
                  AA = kind::AddrAck, AN = kind::AddrNack, D = kind::Data, DA = kind::DataAck,
                  DN = kind::DataNack, P = kind::Stop, RA = kind::RegAddr;

void Defaults(I2cModule&) {}
void Timing(I2cModule& m) { m.SetSetting(TimingCheckEnabled, 1); }

} // namespace

TEST_F(I2cDecode, TransactionsGiveTheirFieldsAtTheGeneratedPositions)
{
    // With the read/write bit counted into the address, 0x50 of a read becomes 0x50 * 2 + 1 =
    // 0xA1, and the Read record stays. After an address NACK the data byte still takes up fields 4
    // and 5 but gives no records, so the STOP is field 6; ContinueAfterNack brings them back. The
    // acknowledge of a register address reads D-ACK unless its write reaches a STOP, which makes
    // it A-ACK or A-NACK.
    const Case cases[] = {
        {"read of one byte, NACK", Defaults,
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, true, true); g.Data(0x3C, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {RD, 1, 2}, {AA, 0, 3}, {D, 0x3C, 4}, {DN, 0, 5}, {P, 3007, 6}}},
        {"read/write bit in the address", [](I2cModule& m) { m.SetSetting(RwBitInAddress, 1); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, true, true); g.Data(0x3C, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0xA1, 1}, {RD, 1, 2}, {AA, 0, 3}, {D, 0x3C, 4}, {DN, 0, 5}, {P, 3007, 6}}},
        {"no read/write bit", [](I2cModule& m) { m.SetSetting(RwBitEnabled, 0); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true, false); g.Data(0x81, true); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {AA, 0, 2}, {D, 0x81, 3}, {DA, 0, 4}, {P, 3007, 5}}},
        {"write of two bytes", Defaults,
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true); g.Data(0x00, true); g.Data(0xFF, true); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}, {D, 0x00, 4}, {DA, 0, 5}, {D, 0xFF, 6},
          {DA, 0, 7}, {P, 3007, 8}}},
        {"address NACK stops the data", Defaults,
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, false); g.Data(0x12, true); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AN, 0, 3}, {P, 3007, 6}}},
        {"address NACK, continue after NACK", [](I2cModule& m) { m.SetSetting(ContinueAfterNack, 1); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, false); g.Data(0x12, true); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AN, 0, 3}, {D, 0x12, 4}, {DA, 0, 5}, {P, 3007, 6}}},
        {"STOP after three address bits", Defaults,
         [](I2cSignal& g) { g.Start(); g_mark = g.Bits(0b101, 3); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {U, 0, -2}, {P, 3007, 1}}},
        {"register address of a write, acknowledge shown as A-ACK", [](I2cModule& m) { m.SetSetting(RegAddrEnabled, 1); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true); g.Data(0x10, true); g.Data(0x99, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}, {RA, 0x10, 4}, {AA, 0, 5}, {D, 0x99, 6},
          {DN, 0, 7}, {P, 3007, 8}}},
        {"register address NACK shown as A-NACK", [](I2cModule& m) { m.SetSetting(RegAddrEnabled, 1); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true); g.Data(0x10, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}, {RA, 0x10, 4}, {AN, 0, 5}, {P, 3007, 6}}},
        {"no register address in a read", [](I2cModule& m) { m.SetSetting(RegAddrEnabled, 1); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, true, true); g.Data(0x10, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {RD, 1, 2}, {AA, 0, 3}, {D, 0x10, 4}, {DN, 0, 5}, {P, 3007, 6}}},
        {"register address without STOP has the data width",
         [](I2cModule& m) { m.SetSetting(RegAddrEnabled, 1); m.SetSetting(RegAddrBits, 4); },
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true); g.Data(0xA5, true); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}, {RA, 0xA5, 4}, {DA, 0, 5}}},
        {"two writes joined by a repeated START keep their own register address",
         [](I2cModule& m) { m.SetSetting(RegAddrEnabled, 1); },
         [](I2cSignal& g) {
             // This write ends in a repeated START and not a STOP, so the acknowledge of register
             // address 0x21, field 5, stays a D-ACK.
             g.Start(); g.Address(0x50, 7, false, true); g.Data(0x21, true);
             // Here START is field 6. This write reaches a STOP, so field 11 after register
             // address 0x42 reads A-ACK, while data byte 0x77 keeps its D-ACK.
             g.Start(); g.Address(0x51, 7, false, true); g.Data(0x42, true); g.Data(0x77, true); g.Stop();
         },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}, {RA, 0x21, 4}, {DA, 0, 5},
          {S, 3000, 6}, {A, 0x51, 7}, {WR, 0, 8}, {AA, 0, 9}, {RA, 0x42, 10}, {AA, 0, 11}, {D, 0x77, 12},
          {DA, 0, 13}, {P, 3007, 14}}},
        {"start hold 0.3 us fails, 0.5 us passes", Timing,
         [](I2cSignal& g) {
             // A hold of 3 samples is 0.3 us at 10 MHz. The refused START takes its address and
             // data records with it, yet the STOP, field 6, is still recorded.
             g.Start(3); g.Address(0x50, 7, false, true); g.Data(0x11, true); g.Stop(); g.Idle(50);
             g.Start(5); g.Address(0x50, 7, false, true); g.Data(0x22, true); g.Stop();
         },
         {{U, 0, -1}, {P, 3007, 6}, {S, 3000, 7}, {A, 0x50, 8},
          {WR, 0, 9}, {AA, 0, 10}, {D, 0x22, 11}, {DA, 0, 12}, {P, 3007, 13}}},
        {"simultaneous SDA and SCL edges", Defaults,
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, true, true); g.Data(0xC3, false); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {RD, 1, 2}, {AA, 0, 3}, {D, 0xC3, 4}, {DN, 0, 5}, {P, 3007, 6}},
         {10e6, 400e3, 0}},
        {"capture ending inside a byte", Defaults,
         [](I2cSignal& g) { g.Start(); g.Address(0x50, 7, false, true); g.Bits(0xF, 4); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3}}},
        {"ten-bit address field", [](I2cModule& m) { m.SetSetting(AddressBits, 10); m.SetSetting(DataBits, 4); },
         [](I2cSignal& g) { g.Start(); g.Address(0x2F3, 10, false, true); g.Data(0x9, true, 4); g.Stop(); },
         {{U, 0, -1}, {S, 3000, 0}, {A, 0x2F3, 1}, {WR, 0, 2}, {AA, 0, 3}, {D, 0x9, 4}, {DA, 0, 5}, {P, 3007, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a switch such as RegAddrEnabled would carry over from an earlier row and
        // change the records of the next.
        kCodec.Reset(m.Settings());
        c.settings(m);
        I2cSignal g(c.line);
        g.Idle(40);
        // Must run before the expectations are resolved: drawing the bus fills Fields() and, in
        // one row, g_mark.
        c.bus(g);
        const testsignals::SignalTrace t = g.Finish(g.Position() + 40);
        std::vector<Rec> want;
        for (const Want& w : c.want) {
            uint32_t pos = w.field == -2 ? g_mark : 0;
            if (w.field >= 0)
                pos = g.Fields()[static_cast<size_t>(w.field)].position;
            want.push_back({pos, w.kind, w.value});
        }
        EXPECT_EQ(Run(t), want);
        EXPECT_TRUE(result);
    }
}

// A STOP turns the acknowledge record after a register address into A-ACK or A-NACK. Here an
// Unknown stands in that place, and a rewrite that did not look at the record's kind would turn it
// into an acknowledge.
TEST_F(I2cDecode, RegisterAddressFixLeavesOtherKindsAlone)
{
    // The acknowledge after the register address fails its setup time (SDA
    // falls one sample before SCL rises for the STOP): its Unknown mark
    // follows the Reg Addr record and stays an Unknown once the STOP comes.
    m.SetSetting(RegAddrEnabled, 1);
    m.SetSetting(TimingCheckEnabled, 1);
    I2cSignal g;
    g.Idle(40);
    g.Start();
    g.Address(0x50, 7, false, true);
    // With a NACK SDA stays high through the acknowledge bit, so it has to fall once more before
    // the STOP can raise it.
    g.Data(0x07, false);
    g.Stop();
    testsignals::SignalTrace t = g.Finish(g.Position() + 40);
    std::vector<uint32_t>& sda = t.channels[0];
    const auto& f = g.Fields();
    // The STOP is placed at SDA's rise, half a bit after SCL went high, so stepping back half a
    // bit finds the SCL edge.
    const uint32_t sclRise = f[6].position - g.BitSamples() / 2;
    // The last SDA entry is the rise of the STOP, the one before it the fall that leads there.
    // Moved to one sample before the SCL edge, 0.1 us at 10 MHz, the fall comes too late for the
    // setup time but SDA is still low when SCL rises.
    sda[sda.size() - 2] = sclRise - 1;
    const std::vector<Rec> want = {{0, U, 0},           {f[0].position, S, 3000}, {f[1].position, A, 0x50},
                                   {f[2].position, WR, 0}, {f[3].position, AA, 0}, {f[4].position, RA, 0x07},
                                   {f[5].position, U, 0},  {f[6].position, P, 3007}};
    EXPECT_EQ(Run(t), want);
}

TEST_F(I2cDecode, RepeatedUnknownMarksCollapseIntoOne)
{
    // Every bit fails its setup time and so does the STOP: the Unknown of the
    // first address bit and that of the STOP are one record.
    m.SetSetting(TimingCheckEnabled, 1);
    // No bit of this bus is set up for 40 us, so none can pass. The value also stays below the
    // default maximum of 50; a minimum above the maximum would be treated as a bad setting and
    // replaced by its default, and the bits would pass.
    kCodec.SetFloat(m.Settings(), DataSetupMin, 40.0f);
    kCodec.SetFloat(m.Settings(), StopSetupMin, 40.0f);
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, false, {0x01});
    const std::vector<Rec> got = Run(g.Finish(g.Position() + 40));
    const auto& f = g.Fields();
    // Neither an address nor a STOP appears. The START keeps the opening Unknown apart from the
    // later one, so those two do not merge.
    EXPECT_EQ(got, (std::vector<Rec>{{0, U, 0}, {f[0].position, S, 3000}, {f[1].position, U, 0}}));
}

TEST_F(I2cDecode, QuietLinesGiveOnlyTheOpeningUnknown)
{
    const uint32_t len = 1000;
    const std::vector<uint32_t> none;
    // The entry at 0 is where the first level begins and not an edge, which is why {0, 500} below
    // counts as one edge.
    const std::vector<uint32_t> toggling = {0, 100, 200, 300, 400};
    const struct {
        const char* name;
        std::vector<std::vector<uint32_t>> channels;
    } cases[] = {
        {"neither line changes", {none, none}},
        {"SDA never changes", {none, toggling}},
        {"SCL never changes", {toggling, none}},
        {"one edge each, SCL first", {{0, 500}, {0, 400}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run({len, 10e6, c.channels}), (std::vector<Rec>{{0, U, 0}}));
        EXPECT_TRUE(result);
    }
}

// Bus conditions count up to the last SCL transition, so a START and STOP on a resting clock must
// add no records.
TEST_F(I2cDecode, StopAtTheLastClockEdgeEndsTheDecode)
{
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, false, {0x42});
    testsignals::SignalTrace t = g.Finish(g.Position() + 400);
    // SDA falls and rises again while SCL stays high: a START and a STOP,
    // but after the last SCL transition.
    t.channels[0].push_back(g.Position() + 100);
    t.channels[0].push_back(g.Position() + 200);
    const std::vector<Rec> got = Run(t);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, P);
    // Unknown, START, address, Write, A-ACK, data, D-ACK and STOP make 8; the late pair would
    // raise the count to 10.
    EXPECT_EQ(got.size(), 8u);
}

TEST_F(I2cDecode, ChannelsFoundByNumberOrTakenInBusOrder)
{
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, true, {0x99});
    testsignals::SignalTrace t = g.Finish(g.Position() + 40);
    // SCL first, SDA second on the bus.
    std::swap(t.channels[0], t.channels[1]);
    m.SetSetting(SdaChannel, 1);
    m.SetSetting(SclChannel, 0);
    std::vector<Rec> got = Run(t);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[2], (Rec{g.Fields()[1].position, A, 0x50}));
    // Numbers not on the bus: SDA is the first channel, SCL the second, and the settings follow.
    std::swap(t.channels[0], t.channels[1]);
    // The bus has channels 0 and 1, so neither 7 nor 9 is found and the order on the bus decides.
    m.SetSetting(SdaChannel, 7);
    m.SetSetting(SclChannel, 9);
    got = Run(t);
    ASSERT_EQ(got.size(), 8u);
    // The fallback is written back, so the settings block names the channels really used once the
    // decode is done.
    EXPECT_EQ(m.Setting(SdaChannel), 0);
    EXPECT_EQ(m.Setting(SclChannel), 1);
}

TEST_F(I2cDecode, ShortBusOrStartPastTheEndGivesFalse)
{
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, true, {0x99});
    testsignals::SignalTrace t = g.Finish(g.Position() + 40);
    // One channel leaves no SCL to go with SDA. The store still gets its opening Unknown, so
    // failure shows in the return value and not in an empty store.
    t.channels.resize(1);
    EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 0}}));
    EXPECT_FALSE(result);

    t = g.Finish(g.Position() + 40);
    // Run is not used here because the range has to be set on the record between building it and
    // decoding it.
    bus = std::make_unique<testsignals::TraceRecord>(t);
    CBPOParamters& r = bus->Record();
    r.m_bDecodeRange = true;
    r.m_nRangeStart = 500;
    r.m_nRangeEnd = 400;
    EXPECT_FALSE(DecodeI2c(m, r));
    EXPECT_EQ(testsignals::Records(m.MainStore()), (std::vector<Rec>{{0, U, 0}}));
}

TEST_F(I2cDecode, DecodeRangeDropsRecordsPastItsEnd)
{
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, false, {0x01, 0x02, 0x03});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 40);
    bus = std::make_unique<testsignals::TraceRecord>(t);
    CBPOParamters& r = bus->Record();
    const auto& f = g.Fields();
    r.m_bDecodeRange = true;
    r.m_nRangeStart = 0;
    r.m_nRangeEnd = f[6].position + 1;  // just after the second data byte's first bit
    ASSERT_TRUE(DecodeI2c(m, r));
    const std::vector<Rec> got = testsignals::Records(m.MainStore());
    // Unknown, START, address, Write, A-ACK, the first data byte and its D-ACK. The second byte
    // gives no record even though it begins one sample inside the range.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got.back(), (Rec{f[5].position, DA, 0}));
    for (const Rec& rec : got)
        EXPECT_LE(rec.pos, r.m_nRangeEnd);
}

TEST_F(I2cDecode, BadSettingsDecodeAtTheirDefaults)
{
    I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, false, {0xA7});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 40);
    const std::vector<Rec> good = Run(t);
    ASSERT_EQ(good.size(), 8u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows with bad limits switch the timing check on, since the limits play no part while it
    // is off. Widths of 0, 29 and -5 must decode as the default 7 address bits and 8 data bits.
    const struct {
        const char* name;
        std::function<void(I2cModule&)> set;
        double freq;
    } cases[] = {
        {"widths 0", [](I2cModule& m) { m.SetSetting(AddressBits, 0); m.SetSetting(DataBits, 0); m.SetSetting(RegAddrBits, 0); }, 10e6},
        {"widths 29 and -5", [](I2cModule& m) { m.SetSetting(AddressBits, 29); m.SetSetting(DataBits, -5); }, 10e6},
        {"limits NaN", [=](I2cModule& m) {
             m.SetSetting(TimingCheckEnabled, 1);
             for (int f : {StartHoldMin, DataHoldMax, StopSetupMin, DataSetupMax})
                 kCodec.SetFloat(m.Settings(), f, nan);
         }, 10e6},
        {"limits infinite", [=](I2cModule& m) {
             m.SetSetting(TimingCheckEnabled, 1);
             for (int f : {StartHoldMax, DataHoldMin, StopSetupMax, DataSetupMin})
                 kCodec.SetFloat(m.Settings(), f, inf);
         }, 10e6},
        {"minimum above maximum", [](I2cModule& m) {
             m.SetSetting(TimingCheckEnabled, 1);
             // 60 lies above the default maximum of 50, so each pair is upside down and no time
             // could satisfy it.
             for (int f : {StartHoldMin, DataHoldMin, StopSetupMin, DataSetupMin})
                 kCodec.SetFloat(m.Settings(), f, 60.0f);
         }, 10e6},
        {"no sampling frequency skips the checks", [](I2cModule& m) {
             // At a real rate a 40 us minimum would refuse the START. Without a sampling rate
             // samples cannot be turned into time, so the check drops out and the START must
             // appear.
             m.SetSetting(TimingCheckEnabled, 1);
             kCodec.SetFloat(m.Settings(), StartHoldMin, 40.0f);
         }, 0.0},
        {"negative sampling frequency", [](I2cModule& m) {
             m.SetSetting(TimingCheckEnabled, 1);
             kCodec.SetFloat(m.Settings(), DataSetupMin, 40.0f);
         }, -1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        c.set(m);
        testsignals::SignalTrace u = t;
        u.sampleRate = c.freq;
        EXPECT_EQ(Run(u), good);
    }
}

TEST_F(I2cDecode, HostileInputEndsWithinTheCapture)
{
    // The fixed seed makes a failing round come out the same again, so its traced number is enough
    // to find it.
    std::mt19937_64 rng(38);
    // Up to four channels of short steps, repeats included.
    const testsignals::RandomTraceShape shape{
        .maxLength = 3001, .maxChannels = 5, .maxTransitions = 200, .maxStep = 40, .rates = {}, .repeats = true};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        testsignals::SignalTrace t = testsignals::RandomTrace(rng, shape);
        // About one round in five has no sampling rate and so no timing checks; the others get a
        // whole number of MHz from 1 to 20, as rng() % 20 is 0 to 19.
        t.sampleRate = (rng() % 5 == 0) ? 0.0 : 1e6 * (1 + rng() % 20);
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        testsignals::RandomizeBars(r, rng, 3000);
        m.AttachBusRecord(&r);
        m.SyncItemTable();
        // The result is ignored because a random trace may have too few channels, for which false
        // is the right answer.
        DecodeI2c(m, r);
        const std::vector<Rec> got = testsignals::Records(m.MainStore());
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0], (Rec{0, U, 0}));
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, r.GetDecodeEnd());
    }
}

// A write and a read on an SCL of four and six samples a period (the
// generator's least: a low and a high half of whole samples; SDA moving a
// sample after SCL falls): every field as sent, where it begins.
TEST_F(I2cDecode, TransactionsAtFourAndSixSamplesAClockPeriod)
{
    for (const double samples : {4.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << samples << " samples a clock");
        kCodec.Reset(m.Settings());
        // The factor makes the clock a hair slower, so the sampling rate divided by it lands just
        // above a whole number, 4.000000004 for 4, and rounding down cannot slip to 3 through
        // floating-point error. The last value delays SDA by one sample.
        I2cSignal g({5e6, 5e6 / samples * (1 - 1e-9), 1});
        // At any other period the rest of the test could pass without covering the tight timing.
        ASSERT_EQ(g.BitSamples(), static_cast<uint32_t>(samples));
        g.Idle(40);
        g.Start(); g.Address(0x50, 7, false, true); g.Data(0xA5, true); g.Data(0x3C, true); g.Stop();
        g.Idle(20);
        g.Start(); g.Address(0x2A, 7, true, true); g.Data(0x81, false); g.Stop();
        const std::vector<Want> wants = {{U, 0, -1}, {S, 3000, 0}, {A, 0x50, 1}, {WR, 0, 2}, {AA, 0, 3},
                                         {D, 0xA5, 4}, {DA, 0, 5}, {D, 0x3C, 6}, {DA, 0, 7}, {P, 3007, 8},
                                         {S, 3000, 9}, {A, 0x2A, 10}, {RD, 1, 11}, {AA, 0, 12}, {D, 0x81, 13},
                                         {DN, 0, 14}, {P, 3007, 15}};
        std::vector<Rec> want;
        for (const Want& w : wants)
            want.push_back({w.field >= 0 ? g.Fields()[static_cast<size_t>(w.field)].position : 0, w.kind, w.value});
        EXPECT_EQ(Run(g.Finish(g.Position() + 40)), want);
    }
}
