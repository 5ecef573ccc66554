// The UART decoder core against the shared signal generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "busmodule/channel_cursor.h"
#include "busmodule/le_bytes.h"
#include "busmodule/serial_common.h"
#include "message_hook.h"
#include "pulse_module.h"
#include "testsignals/trace_record.h"
#include "testsignals/uart_signal.h"
#include "uart_expect.h"
#include "uart_module.h"

using testsignals::Rec;
using testsignals::UartField;
using testsignals::UartFieldKind;
using testsignals::UartLine;
using testsignals::UartSignal;
using namespace uartmod;
using le::Get32;
using le::Put32;

namespace {

size_t Offset(Field f) { return kFields[f].offset; }

// The 496-byte block with its documented defaults, built byte by byte.
std::vector<uint8_t> DefaultBlock()
{
    std::vector<uint8_t> b(kSettingsSize, 0);
    Put32(b.data(), 0, 0x33CC33);
    Put32(b.data(), 4, 0xCCCC66);
    Put32(b.data(), 8, 0x0000CC);
    Put32(b.data(), 12, 0xCC3299);
    Put32(b.data(), 20, 0xFFFFFFFF);
    Put32(b.data(), 24, 8);
    Put32(b.data(), 36, 1);
    const float sp = 0.7f;
    uint32_t spBits;
    std::memcpy(&spBits, &sp, 4);
    Put32(b.data(), 44, spBits);
    Put32(b.data(), 48, 9600);
    std::memcpy(b.data() + 52, "TX BUS", 6);
    Put32(b.data(), 132, 1);
    std::memcpy(b.data() + 436, "5ms", 3);
    Put32(b.data(), 488, 2);
    return b;
}

// One decode run of the module over a generated line; the test edits block,
// which goes into the module before the run and comes back after it.
class UartDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        block = DefaultBlock();
        store.Clear();
        RecordedMessages().clear();
    }

    void Set(Field f, int64_t v) { kCodec.SetInt(block.data(), f, v); }

    void Configure(const UartLine& line)
    {
        Set(BaudRate, static_cast<int32_t>(line.baud));
        Set(DataLength, line.dataBits);
        Set(Parity, line.parity);
        Set(StopBits, line.stopBits == 1.5 ? 1 : (line.stopBits == 2 ? 2 : 0));
        Set(BitOrder, line.lsbFirst ? 1 : 0);
        Set(Inverted, line.inverted ? 1 : 0);
    }

    void Attach(const testsignals::SignalTrace& t) { bus = std::make_unique<testsignals::TraceRecord>(t); }
    CBPOParamters& record() { return bus->Record(); }

    bool Run(int64_t bits = -1)
    {
        std::memcpy(m.Settings(), block.data(), block.size());
        if (bits < 0)
            bits = m.DataBitCount();
        m.AttachBusRecord(&record());
        const bool ok = DecodeUart(m, record(), bits);
        std::memcpy(block.data(), m.Settings(), block.size());
        return ok;
    }

    std::vector<Rec> All() const { return testsignals::Records(store); }
    // The character fields, without idle, packet-start and packet-end marks.
    std::vector<Rec> FieldRecords() const
    {
        std::vector<Rec> out;
        for (const Rec& r : All())
            if (r.kind != kind::Unknown && r.kind != kind::PacketStart && r.kind != kind::PacketEnd)
                out.push_back(r);
        return out;
    }
    int CountKind(int16_t k) const
    {
        int n = 0;
        for (const Rec& r : All())
            n += r.kind == k;
        return n;
    }

    UartModule& m = UartModule::Instance();
    CBusDataArray& store = m.MainStore();
    std::vector<uint8_t> block;
    std::unique_ptr<testsignals::TraceRecord> bus;
};

std::vector<Rec> Expected(const UartSignal& gen, int parity)
{
    return uart_expect::Expected(gen.Fields(), parity, gen.Line().dataBits, gen.SamplesPerBit());
}

struct LineCase {
    const char* name;
    UartLine line;
    std::vector<uint64_t> bytes;
};

} // namespace

TEST_F(UartDecode, FieldsAndPositionsMatchTheGeneratedLine)
{
    const LineCase cases[] = {
        {"9600 at 1 MHz, 8N1", {1e6, 9600, 8, 0, 1, true, false}, {0x55, 0x00, 0xFF, 0xA5, 0x3C}},
        {"115200 at 10 MHz, 8N1", {10e6, 115200, 8, 0, 1, true, false}, {0x01, 0x80, 0x7E, 0x55}},
        {"even parity, 7 bits", {1e6, 19200, 7, 2, 1, true, false}, {0x00, 0x01, 0x7F, 0x2A}},
        {"odd parity, 9 bits, 2 stop", {2e6, 38400, 9, 1, 2, true, false}, {0x1FF, 0x100, 0x0AA}},
        {"MSB first", {1e6, 10000, 8, 0, 1, false, false}, {0x80, 0x01, 0xC3}},
        {"inverted line, 1.5 stop", {1e6, 10000, 8, 2, 1.5, true, true}, {0x12, 0x34, 0x56}},
        {"56 data bits", {1e6, 10000, 56, 0, 1, true, false}, {0xFEDCBA98765432ull, 0x80000000000001ull}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Configure(c.line);
        UartSignal gen(c.line);
        gen.Idle(500);
        for (uint64_t v : c.bytes) {
            gen.Character(v);
            gen.Idle(static_cast<uint32_t>(3 * gen.SamplesPerBit()));
        }
        Attach(gen.Finish(gen.Position() + 200));
        EXPECT_TRUE(Run());
        EXPECT_EQ(FieldRecords(), Expected(gen, c.line.parity));
        EXPECT_EQ(CountKind(kind::PacketStart), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(CountKind(kind::PacketEnd), static_cast<int>(c.bytes.size()));
    }
}

TEST_F(UartDecode, StopAfterParityIsOneBitOnFromTheTruncatedParityPosition)
{
    // 8E1 at 115200 baud captured at 10 MHz: 86.81 samples a bit.
    const UartLine line{10e6, 115200, 8, 2, 1, true, false};
    Configure(line);
    UartSignal gen(line);
    gen.Idle(1000);
    const uint32_t s = gen.Character(0x5A);
    gen.Idle(2000);
    gen.CharacterBadParity(0x5B);
    gen.Idle(2000);
    Attach(gen.Finish(gen.Position()));
    ASSERT_TRUE(Run());

    // A position is trunc(t / T) of a time t in seconds; the parity bit
    // begins 9 bit times after the start edge and the stop bit one bit time
    // after the parity bit's whole-sample position.
    const double T = 1 / 10e6, B = 1 / 115200.0;
    auto pos = [&](double t) { return static_cast<uint32_t>(std::trunc(t / T)); };
    const uint32_t parity = pos(s * T + 9 * B);
    const uint32_t stop = pos(parity * T + B);
    EXPECT_EQ(stop + 1, pos(s * T + 10 * B)); // a sample before the bit boundary counted from the start
    const std::vector<Rec> all = All();
    ASSERT_GE(all.size(), 8u);
    const std::vector<Rec> first(all.begin(), all.begin() + 8);
    const std::vector<Rec> want = {{1, kind::Unknown, kind::Unknown},         {1, kind::Unknown, kind::Unknown},
                                   {s, kind::PacketStart, kind::PacketStart},
                                   {s, kind::Start, kind::Start},             {pos(s * T + B), kind::Data, 0x5A},
                                   {parity, kind::EvenParity, kind::EvenParity}, {stop, kind::PacketEnd, kind::PacketEnd},
                                   {stop, kind::Stop, kind::Stop}};
    EXPECT_EQ(first, want);
    // A parity error moves the stop bit the same way.
    EXPECT_EQ(FieldRecords(), Expected(gen, 2));
    EXPECT_EQ(CountKind(kind::Error1), 1);
}

TEST_F(UartDecode, BackToBackCharactersAtNonIntegerBitTime)
{
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    Configure(line);
    UartSignal gen(line);
    gen.Idle(1000);
    for (int v = 0; v < 40; ++v)
        gen.Character(static_cast<uint64_t>(v * 37 % 256));
    gen.Idle(500);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(FieldRecords(), Expected(gen, 0));
}

TEST_F(UartDecode, StartBitIsSampledAtTheSamplePoint)
{
    // 9600 baud at 1 MHz: 104.17 samples a bit; the start bit is tested 72 samples in.
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    Configure(line);
    for (uint32_t glitch : {72u, 73u}) {
        SCOPED_TRACE(glitch);
        UartSignal gen(line);
        gen.Idle(300);
        gen.Glitch(glitch);
        gen.Idle(3000);
        Attach(gen.Finish(gen.Position()));
        store.Clear();
        EXPECT_TRUE(Run());
        EXPECT_EQ(CountKind(kind::Start), glitch == 72u ? 0 : 1);
    }
}

TEST_F(UartDecode, BitOrderAndParityErrors)
{
    // An LSB-first 0x55 read MSB first is 0xAA.
    UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0x55);
    gen.Idle(300);
    Attach(gen.Finish(gen.Position()));
    line.lsbFirst = false;
    Configure(line);
    EXPECT_TRUE(Run());
    ASSERT_EQ(CountKind(kind::Data), 1);
    EXPECT_EQ(FieldRecords()[1].value, 0xAA);

    // Odd parity, data 0x01: parity bit 0 is right, 1 is "Error-0".
    line = {1e6, 10000, 8, 1, 1, true, false};
    Configure(line);
    UartSignal odd(line);
    odd.Idle(200);
    odd.Character(0x01);
    odd.Idle(300);
    odd.CharacterBadParity(0x01);
    odd.Idle(300);
    odd.CharacterBadParity(0x03);
    odd.Idle(300);
    Attach(odd.Finish(odd.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(FieldRecords(), Expected(odd, 1));
    EXPECT_EQ(CountKind(kind::OddParity), 1);
    EXPECT_EQ(CountKind(kind::Error0), 1);
    EXPECT_EQ(CountKind(kind::Error1), 1);
}

TEST_F(UartDecode, BadStopBitGivesNoStopAndTheNextCharacterStillDecodes)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    Configure(line);
    UartSignal gen(line);
    gen.Idle(200);
    gen.CharacterBadStop(0x0F);
    gen.Idle(400);
    gen.Character(0x42);
    gen.Idle(400);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(FieldRecords(), Expected(gen, 0));
    EXPECT_EQ(CountKind(kind::Stop), 1);
    EXPECT_EQ(CountKind(kind::PacketEnd), 1);
}

TEST_F(UartDecode, EmptyAndOneEdgeChannelsGiveNoFields)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> transitions;
        bool inverted;
        int unknowns;
    };
    const Case cases[] = {
        {"no transitions", {}, false, 1},
        {"no transitions, inverted", {}, true, 2},
        {"one transition before the start", {0}, false, 2},
        {"one transition inside", {500}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(Inverted, c.inverted);
        testsignals::SignalTrace t;
        t.length = 2000;
        t.sampleRate = 1e6;
        t.channels.push_back(c.transitions);
        Attach(t);
        EXPECT_TRUE(Run());
        EXPECT_TRUE(FieldRecords().empty());
        EXPECT_EQ(CountKind(kind::Unknown), c.unknowns);
        for (const Rec& r : All())
            EXPECT_EQ(r.pos, 1u);
    }
}

TEST_F(UartDecode, NoChannelTouchesNothing)
{
    testsignals::SignalTrace t;
    t.length = 100;
    t.sampleRate = 1e6;
    Attach(t);
    store.Add(7, 7, 7, 7);
    const std::vector<uint8_t> before = block;
    EXPECT_FALSE(Run());
    EXPECT_EQ(store.GetAryCount(), 1);
    EXPECT_EQ(block, before);
}

TEST_F(UartDecode, ChannelSettingFollowsTheBus)
{
    Set(Channel, 9); // not on the bus
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(100);
    gen.Character(0x33);
    gen.Idle(300);
    Attach(gen.Finish(gen.Position()));
    bus->Channel(0).m_nChannel = 5;
    EXPECT_TRUE(Run());
    EXPECT_EQ(static_cast<int32_t>(Get32(block.data(), Offset(Channel))), 5);
    EXPECT_EQ(CountKind(kind::Data), 1);
}

TEST_F(UartDecode, BadSettingsAreRefusedAndTheDefaultsKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    uint32_t nanBits, lowPoint;
    std::memcpy(&nanBits, &nan, 4);
    const float low = 0.4f;
    std::memcpy(&lowPoint, &low, 4);
    const Case cases[] = {
        {"baud 0", Offset(BaudRate), 0},
        {"negative baud", Offset(BaudRate), static_cast<uint32_t>(-300)},
        {"data bits 0", Offset(DataLength), 0},
        {"data bits 57", Offset(DataLength), 57},
        {"data bits huge", Offset(DataLength), 0x7FFFFFFF},
        {"sample point 0.4", Offset(SamplePoint), lowPoint},
        {"sample point NaN", Offset(SamplePoint), nanBits},
    };
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(300);
    gen.Character(0x5A);
    gen.Idle(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block = DefaultBlock();
        Put32(block.data(), Offset(Channel), 0);
        Put32(block.data(), c.offset, c.value);
        Attach(gen.Finish(gen.Position()));
        Run(8);
        std::vector<uint8_t> expected = DefaultBlock();
        EXPECT_EQ(block, expected);
        // Decoded with the defaults (9600 baud, 8 bits): no division by zero.
        EXPECT_EQ(CountKind(kind::Data), 1);
        EXPECT_TRUE(RecordedMessages().empty());
    }
}

TEST_F(UartDecode, InvalidLengthStillReadsItsBitsOnceThenTheDefault)
{
    Put32(block.data(), Offset(DataLength), 57);
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0xFF);
    gen.Idle(8000);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run(57));
    ASSERT_EQ(CountKind(kind::Data), 1);
    // The stop bit and the idle line after it read as ones: 57 one bits.
    EXPECT_EQ(FieldRecords()[1].value, static_cast<int64_t>((uint64_t{1} << 57) - 1));
    EXPECT_EQ(Get32(block.data(), Offset(DataLength)), 8u);
    std::memcpy(m.Settings(), block.data(), block.size());
    EXPECT_EQ(m.DataBitCount(), 8);
}

TEST_F(UartDecode, BaudAboveTheSamplingRateShowsMessage41)
{
    const UartLine line{5000, 2500, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(10);
    gen.Character(0x11);
    gen.Idle(10);
    Attach(gen.Finish(gen.Position()));
    // 9600 baud at 5 kHz: a bit is shorter than a sample.
    EXPECT_FALSE(Run());
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text,
              "The Baud Rate can't match with the Sampling Rate, \nplease set the Sampling Rate to 38.4KHz above.");
    EXPECT_EQ(RecordedMessages()[0].caption, "uartmod");
    EXPECT_EQ(All(), (std::vector<Rec>{{1, kind::Unknown, kind::Unknown}}));
}

TEST_F(UartDecode, AutomaticRateIsMeasuredFromTheLine)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    Configure(line);
    Put32(block.data(), Offset(BaudRate), 300);
    Put32(block.data(), Offset(AutoBaud), 1);
    UartSignal gen(line);
    gen.Idle(500);
    for (uint64_t v : {0x55, 0x55, 0x33, 0x55})
        gen.Character(v), gen.Idle(250);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(Get32(block.data(), Offset(MeasuredBaud)), 10000u);
    EXPECT_EQ(FieldRecords(), Expected(gen, 0));

    // A line with no pulses cannot be measured: only the first Unknown.
    testsignals::SignalTrace flat;
    flat.length = 1000;
    flat.sampleRate = 1e6;
    flat.channels.push_back({0});
    Attach(flat);
    EXPECT_FALSE(Run());
    EXPECT_EQ(All().size(), 1u);
}

TEST_F(UartDecode, DecodeRangeLimitsTheScanNotTheClipping)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(200);
    const uint32_t first = gen.Character(0xFF); // no falling edge after its start edge
    gen.Idle(500);
    const uint32_t second = gen.Character(0x02);
    gen.Idle(500);
    gen.Character(0x03);
    gen.Idle(500);
    Attach(gen.Finish(gen.Position()));
    record().m_bDecodeRange = true;
    record().m_nRangeStart = first + 10;
    record().m_nRangeEnd = second + 1200;
    EXPECT_TRUE(Run());
    ASSERT_EQ(CountKind(kind::Data), 1);
    EXPECT_EQ(All()[0].pos, first + 10);
    EXPECT_EQ(FieldRecords()[0].pos, second);
}

TEST_F(UartDecode, PacketModeGroupsCharactersByIdleTime)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    Configure(line);
    Put32(block.data(), Offset(PacketMode), 1);
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0x01);
    gen.Idle(1000); // 1 ms: same packet
    gen.Character(0x02);
    gen.Idle(8000); // 8 ms: the packet ends
    gen.Character(0x03);
    gen.Idle(500);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(CountKind(kind::PacketStart), 0); // not in packet mode's first pass
    BuildUartPackets(store, "5ms", 1e6);
    std::vector<int16_t> kinds;
    for (const Rec& r : All()) {
        if (r.kind != kind::Data && r.kind != kind::Stop)
            kinds.push_back(r.kind);
    }
    const std::vector<int16_t> expected = {
        kind::Unknown, kind::Unknown, kind::PacketStart, kind::Start, kind::PacketGap,
        kind::Start, kind::PacketEnd, kind::Unknown, kind::PacketStart, kind::Start,
        kind::Unknown};
    // The closing Unknown is the last record: its span is 0, so no packet end.
    EXPECT_EQ(kinds, expected);
}

TEST(UartTexts, IdleTimeInSamples)
{
    // The idle time is read from its 50-byte field, 1e-8 to 10 seconds.
    EXPECT_EQ(UartIdleTimeToSamples("5ms", 1e6), 5000u);
    EXPECT_EQ(UartIdleTimeToSamples("2s", 1e6), 2000000u);
    EXPECT_EQ(UartIdleTimeToSamples("10s", 1e6), 10000000u);
    EXPECT_EQ(UartIdleTimeToSamples("20s", 1e6), 0u);
    EXPECT_EQ(UartIdleTimeToSamples("5ns", 1e9), 0u);
    EXPECT_EQ(UartIdleTimeToSamples("1ms", 1e14), 0xFFFFFFFFu);
}

TEST(UartSettingsBlock, TheTableWritesAndReadsTheDocumentedBytes)
{
    // A reset writes every field's default; the reserved bytes from 140 and
    // the wizard argument keep what they held, the text fields are zero-padded.
    std::vector<uint8_t> b(kSettingsSize, 0xEE);
    Put32(b.data(), Offset(WizardArg), 77);
    kCodec.Reset(b.data());
    std::vector<uint8_t> expected = DefaultBlock();
    std::memset(expected.data() + 140, 0xEE, 292);
    Put32(expected.data(), Offset(WizardArg), 77);
    EXPECT_EQ(b, expected);

    // Read back field by field from the hand-built block.
    const std::vector<uint8_t> d = DefaultBlock();
    EXPECT_EQ(kCodec.Int(d.data(), Channel), -1);
    EXPECT_EQ(kCodec.Int(d.data(), StartColor), 0xCCCC66);
    EXPECT_EQ(kCodec.Float(d.data(), SamplePoint), 0.7f);
    EXPECT_EQ(kCodec.Text(d.data(), BusName), "TX BUS");
    EXPECT_EQ(kCodec.Text(d.data(), IdleTime), "5ms");
    EXPECT_EQ(kCodec.Int(d.data(), Field::Radix), 2);

    // Load time: the module's block is the defaults with the radix fields 0.
    UartModule& m = UartModule::Instance();
    std::memset(m.Settings(), 0x5A, kSettingsSize);
    m.InitSettings();
    std::vector<uint8_t> load = DefaultBlock();
    Put32(load.data(), Offset(Field::Radix), 0);
    std::memset(load.data() + 140, 0x5A, 292);
    EXPECT_EQ(std::vector<uint8_t>(m.Settings(), m.Settings() + kSettingsSize), load);
}

TEST(UartSettingsBlock, RangesOfTheCheckedFields)
{
    struct Case {
        Field field;
        float value;
        bool inRange;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {SamplePoint, 0.5f, true},  {SamplePoint, 0.9f, true},     {SamplePoint, 0.49f, false},
        {SamplePoint, 0.91f, false}, {SamplePoint, nan, false},    {DataLength, 1, true},
        {DataLength, 56, true},     {DataLength, 0, false},        {DataLength, 57, false},
        {BaudRate, 1, true},        {BaudRate, 10000000, true},    {BaudRate, 0, false},
        {BaudRate, -300, false},    {Field::Radix, 4, true},       {Field::Radix, 5, false},
        {Channel, -7, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = DefaultBlock();
        if (kFields[c.field].type == SettingType::F32)
            kCodec.SetFloat(b.data(), c.field, c.value);
        else
            kCodec.SetInt(b.data(), c.field, static_cast<int64_t>(c.value));
        EXPECT_EQ(kCodec.InRange(b.data(), c.field), c.inRange) << c.field << " " << c.value;
        // Out of range reads as the field's default; the block is not changed by reading.
        const std::vector<uint8_t> before = b;
        if (!c.inRange && kFields[c.field].type != SettingType::F32) {
            EXPECT_EQ(kCodec.IntOrDefault(b.data(), c.field), static_cast<int64_t>(kFields[c.field].defaultValue));
        }
        EXPECT_EQ(b, before);
    }
}

TEST(TwoModules, EachDecoderKeepsItsOwnState)
{
    // uartmod and the framework's pulse decoder in one program: separate
    // tables, stores, settings, records attached and message captions.
    UartModule& uart = UartModule::Instance();
    pulsemod::PulseModule& pulse = pulsemod::PulseModule::Instance();
    EXPECT_NE(&uart.Table(), &pulse.Table());
    EXPECT_NE(uart.Table().iface.DecodeEx, pulse.Table().iface.DecodeEx);
    EXPECT_STREQ(uart.Table().internalName, "uartv10000");
    EXPECT_STREQ(pulse.Table().internalName, "pulsev10000");

    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(300);
    gen.Character(0x41);
    gen.Idle(300);
    testsignals::TraceRecord bus(gen.Finish(gen.Position()));
    for (BusModule* m : std::initializer_list<BusModule*>{&uart, &pulse}) {
        BusModuleInterface& i = m->Interface();
        i.SetHostIdentity(kBusHostCode, 1);
        ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    }
    kCodec.SetInt(uart.Settings(), BaudRate, 10000);
    uart.Interface().AttachBusRecord(&uart.Interface(), &bus.Record());
    pulse.Interface().AttachBusRecord(&pulse.Interface(), &bus.Record());
    ASSERT_TRUE(BusIsTrue(uart.Interface().DecodeEx(&uart.Interface(), 0)));
    const std::vector<Rec> uartRecords = testsignals::Records(uart.MainStore());
    ASSERT_TRUE(BusIsTrue(pulse.Interface().DecodeEx(&pulse.Interface(), 0)));
    // The pulse decode neither cleared nor appended to uartmod's store.
    EXPECT_EQ(testsignals::Records(uart.MainStore()), uartRecords);
    int data = 0;
    for (const Rec& r : uartRecords)
        data += r.kind == kind::Data && r.value == 0x41;
    EXPECT_EQ(data, 1);
    EXPECT_GT(pulse.MainStore().GetAryCount(), 2);
    EXPECT_EQ(uart.Record(), &bus.Record());
    pulse.AttachBusRecord(nullptr);
    EXPECT_EQ(uart.Record(), &bus.Record());
    EXPECT_EQ(uart.App().GetAppName(), "uartmod");
    EXPECT_EQ(pulse.App().GetAppName(), "pulsemod");
    uart.ClearResults();
    pulse.ClearResults();
}

namespace {

TEST_F(UartDecode, SamplingRateBeyondAnyRecordIsRefusedAndTheBlockKept)
{
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    Configure(line);
    Set(Channel, 0); // the bus's channel: step 1 leaves the block alone
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0x5A);
    gen.Idle(200);
    const testsignals::SignalTrace t = gen.Finish(gen.Position());
    const double kInf = std::numeric_limits<double>::infinity();
    for (const double rate : {1e300, -1e300, kInf, std::numeric_limits<double>::quiet_NaN()}) {
        for (const uint32_t autoBaud : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << rate << " auto " << autoBaud);
            Put32(block.data(), Offset(AutoBaud), autoBaud);
            const std::vector<uint8_t> before = block;
            RecordedMessages().clear();
            Attach(t);
            record().m_dSampleFreq = rate;
            EXPECT_FALSE(Run());
            EXPECT_EQ(block, before);
            EXPECT_TRUE(RecordedMessages().empty());
            EXPECT_EQ(All(), (std::vector<Rec>{{1, kind::Unknown, kind::Unknown}}));
        }
    }
}

} // namespace

// Characters back to back and apart, read at low and fractional rates, the
// sender's clock 2 % slow and 2 % fast and at any phase, at the set rate and
// at the automatic one (three phases a rate): every character as sent, a
// parity error only where one was sent, no idle between characters sent
// back to back. At the set rate the records lie where the decoder places
// them from each start edge; the automatic rate places them by the bit time
// it measured, so there the kinds and values are compared.
TEST_F(UartDecode, EveryCharacterAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    for (const int autoBaud : {0, 1})
        for (const unsigned seed : autoBaud ? std::vector<unsigned>{142, 143, 144} : std::vector<unsigned>{142})
            for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(seed, false, 0.02))) {
                for (const int parity : {0, 2}) {
                    SCOPED_TRACE(::testing::Message()
                                 << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset << ", phase "
                                 << rc.clock.phase << ", parity " << parity << (autoBaud ? ", automatic rate" : ""));
                    SetUp();
                    UartLine line{rc.samplesPerBit * 9600, 9600, 8, parity, 1, true, false, rc.clock};
                    Configure(line);
                    Set(AutoBaud, autoBaud);
                    UartSignal gen(line);
                    gen.Idle(40);
                    for (int i = 0; i < 24; ++i) {
                        if (parity != 0 && i == 9)
                            gen.CharacterBadParity(rng() & 0xFF);
                        else
                            gen.Character(rng() & 0xFF);
                        if (i % 4 == 3)
                            gen.Idle(static_cast<uint32_t>(3 * rc.samplesPerBit));
                    }
                    gen.Idle(40);
                    Attach(gen.Finish(gen.Position()));
                    EXPECT_TRUE(Run());
                    const std::vector<Rec> want = uart_expect::Expected(gen.Fields(), parity, 8, rc.samplesPerBit);
                    if (autoBaud)
                        EXPECT_EQ(testsignals::KindsAndValues(FieldRecords()), testsignals::KindsAndValues(want));
                    else
                        EXPECT_EQ(testsignals::FirstDifference(FieldRecords(), want), "");
                    // A packet a character.
                    EXPECT_EQ(CountKind(kind::PacketStart), 24);
                    EXPECT_EQ(CountKind(kind::PacketEnd), 24);
                    // Unknown only where the line idles: two at the decode start, one
                    // behind each of the first five groups, one where the line ends.
                    EXPECT_EQ(CountKind(kind::Unknown), 8);
                    EXPECT_EQ(CountKind(kind::Error0) + CountKind(kind::Error1), parity != 0 ? 1 : 0);
                }
            }
}

namespace {

// The automatic rate over a table of lines: 23 bit times from 3 to 50
// samples, senders 2 % slow to 2 % fast, four phases, sample points 0.5 and
// 0.7, 5 to 9 data bits, characters 0x00, 0x55, 0xFF and counting bytes,
// back to back and apart, every edge moved at random by up to `jitter` bit
// (fixed seeds). The bit time the automatic rate reads at lies within 0.5 %
// of the sender's where its clock runs on through the characters (a
// character's last edge a twentieth of a bit off at most), the measured baud
// stays the whole-sample measurement's, and with sameRecords the records are
// those the set rate reads at the sender's true rate (kinds and values; the
// positions follow the bit time each run uses; on a noisy line the character
// fields, as the idle marks follow edges moved past a character's end).
//
// A noisy line can hold an edge so close to one of the set rate's sample
// points that a bit time within that 0.5 % reads it on the other side: the
// fitted bit time, a least-squares slope through edges each up to 0.15 bit
// off, lies 0.06 % off the sender's on average and up to 0.33 % in this
// table, so no reader measuring the line can tell which side the sender's
// own clock puts it. On such a line (the set rate at 0.5 % slower or faster
// reads other records than at the true rate) the records are those the set
// rate reads at the bit time the automatic rate fitted. Such lines are
// counted, not left out; on every other line the records are the true rate's.
class UartAutomaticRate : public UartDecode {
protected:
    void Table(double jitter, bool freeRunning, bool sameRecords);
    // Lines of the last table whose reading a bit time 0.5 % off changes.
    int undecided = 0;
};

void UartAutomaticRate::Table(double jitter, bool freeRunning, bool sameRecords)
{
    const double kBitTimes[] = {3,  3.3, 3.7, 4,    4.5,  5,    5.2, 6,    7.3,   8,    8.68, 9.5,
                                10, 10.4, 10.5, 10.7, 11.3, 12.5, 16, 20, 25.25, 33.3, 50};
    const double kBaud = 9600;
    unsigned seed = 153;
    undecided = 0;
    for (const float point : {0.5f, 0.7f})
        for (const double spb : kBitTimes)
            for (const double offset : {-0.02, -0.01, 0.0, 0.01, 0.02})
                for (const double phase : {0.0, 0.25, 0.5, 0.75})
                    for (int bits = 5; bits <= 9; ++bits) {
                        SCOPED_TRACE(::testing::Message() << spb << " samples a bit, clock " << offset << ", phase "
                                                          << phase << ", " << bits << " data bits, jitter " << jitter
                                                          << ", seed " << seed << ", point " << point);
                        UartLine line{spb * kBaud, kBaud, bits, 0, 1, true, false, {offset, phase}, jitter, ++seed};
                        line.freeRunning = freeRunning;
                        UartSignal gen(line);
                        const uint64_t mask = (uint64_t{1} << bits) - 1;
                        gen.Idle(static_cast<uint32_t>(4 * spb) + 3);
                        for (const uint64_t v : {uint64_t{0x00}, uint64_t{0x55}, uint64_t{0xFF}}) {
                            for (int i = 0; i < 6; ++i)
                                gen.Character(v & mask);
                            gen.Idle(static_cast<uint32_t>(3 * spb));
                        }
                        for (uint64_t v = 0; v < 16; ++v) {
                            gen.Character((v * 37 + 1) & mask);
                            if (v % 5 == 4)
                                gen.Idle(static_cast<uint32_t>(2.5 * spb));
                        }
                        gen.Idle(static_cast<uint32_t>(4 * spb) + 3);
                        const testsignals::SignalTrace t = gen.Finish(gen.Position());
                        auto records = [&] { return testsignals::KindsAndValues(jitter > 0 ? FieldRecords() : All()); };

                        // The set rate at `rate` samples a second, baud unchanged.
                        auto setRate = [&](double rate) {
                            SetUp();
                            Configure(line);
                            kCodec.SetFloat(block.data(), SamplePoint, point);
                            Attach(t);
                            record().m_dSampleFreq = rate;
                            EXPECT_TRUE(Run());
                            return records();
                        };
                        const double trueRate = line.sampleRate / (1 + offset); // the sender's own
                        const auto fixed = setRate(trueRate);
                        const bool decided = jitter == 0 || !sameRecords ||
                                             (setRate(trueRate * 0.995) == fixed && setRate(trueRate * 1.005) == fixed);

                        SetUp();
                        Configure(line);
                        kCodec.SetFloat(block.data(), SamplePoint, point);
                        Set(AutoBaud, 1);
                        Attach(t);
                        ASSERT_TRUE(Run());
                        const auto automatic = records();
                        if (sameRecords && decided) {
                            EXPECT_EQ(automatic, fixed);
                        }
                        const CBPOSubItem& channel = *record().GetChannel(0);
                        const uint32_t whole = MeasureUartBitTime(channel, 1, t.length, 1);
                        ASSERT_GT(whole, 0u);
                        EXPECT_EQ(kCodec.Int(block.data(), MeasuredBaud), static_cast<int32_t>(line.sampleRate / whole));
                        // Where each character's clock starts on a sample, the line's
                        // characters follow at whole samples, not at the sender's rate.
                        if (freeRunning) {
                            const double fit =
                                FitBitTime(channel, 1, t.length, whole, CharacterFrame{bits + 1, 1.0}, false);
                            EXPECT_NEAR(fit, gen.SamplesPerBit(), 0.005 * gen.SamplesPerBit()) << "from " << whole;
                            if (sameRecords && !decided) {
                                ++undecided;
                                EXPECT_EQ(automatic, setRate(fit * kBaud)) << "at " << fit;
                            }
                        }
                        if (HasFailure())
                            return;
                    }
}

} // namespace

// Clean lines, each character's clock starting on a sample and a sender's
// clock running on through characters sent back to back.
TEST_F(UartAutomaticRate, CleanLinesReadAsTheirTrueRate)
{
    Table(0.0, false, true);
    Table(0.0, true, true);
}

// Every edge moved by up to 0.15 bit: the fitted bit time and the measured
// baud.
TEST_F(UartAutomaticRate, NoisyLinesGiveTheSendersBitTime) { Table(0.15, true, false); }

// Every edge moved by up to 0.15 bit, read record for record as the true
// rate reads them wherever a bit time 0.5 % off reads them the same (about
// 30 % of these lines hold an edge too close to a sample point for that).
TEST_F(UartAutomaticRate, NoisyLinesReadAsTheirTrueRate)
{
    Table(0.15, true, true);
    // Most lines are decided (the band is not everything).
    EXPECT_LT(undecided, 4600 / 2);
}
