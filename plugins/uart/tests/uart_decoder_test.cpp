// The UART decoder core against the shared signal generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "message_hook.h"
#include "testsignals/uart_signal.h"
#include "uart_decoder.h"
#include "uart_settings.h"

using testsignals::UartField;
using testsignals::UartFieldKind;
using testsignals::UartLine;
using testsignals::UartSignal;

namespace {

struct Rec {
    uint32_t pos;
    int16_t kind;
    int64_t value;
    bool operator==(const Rec& o) const { return pos == o.pos && kind == o.kind && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.pos << ", " << r.kind << ", " << r.value << "}";
}

void Put32(uint8_t* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The 496-byte block with its documented defaults, built byte by byte.
std::vector<uint8_t> DefaultBlock()
{
    std::vector<uint8_t> b(kUartSettingsSize, 0);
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

// One decode run over a generated line.
class UartDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillUartItems(items);
        block = DefaultBlock();
        RecordedMessages().clear();
    }

    void Configure(const UartLine& line)
    {
        UartSettings s = ReadUartSettings(block.data());
        s.baudRate = static_cast<int32_t>(line.baud);
        s.dataLength = line.dataBits;
        s.parity = line.parity;
        s.stopBits = line.stopBits == 1.5 ? 1 : (line.stopBits == 2 ? 2 : 0);
        s.bitOrder = line.lsbFirst ? 1 : 0;
        s.inverted = line.inverted ? 1 : 0;
        WriteUartSettings(s, block.data());
    }

    void Attach(const testsignals::SignalTrace& t)
    {
        trace = t;
        subs.clear();
        subs.resize(trace.channels.size());
        channelList.RemoveAll();
        for (size_t c = 0; c < trace.channels.size(); ++c) {
            subs[c].SetTransitions(trace.channels[c].data(), static_cast<int32_t>(trace.channels[c].size()));
            subs[c].m_nChannel = static_cast<int32_t>(c);
            subs[c].m_nEnd = trace.length;
            channelList.Add(&subs[c]);
        }
        record.m_pChannels = &channelList;
        record.m_nChannels = static_cast<int32_t>(subs.size());
        record.m_nRecordLength = static_cast<int32_t>(trace.length);
        record.m_dSampleFreq = trace.sampleRate;
    }

    bool Run(int64_t bits = -1)
    {
        if (bits < 0)
            bits = UartDataBitCount(ReadUartSettings(block.data()));
        return DecodeUart(record, block.data(), store, items, bits);
    }

    std::vector<Rec> All() const
    {
        std::vector<Rec> out;
        for (int i = 0; i < store.GetAryCount(); ++i)
            out.push_back({store.GetBusPosByAry(i), store.GetBusFlagByAry(i), store.GetBusDataByAry(i)});
        return out;
    }
    // The character fields, without idle, packet-start and packet-end marks.
    std::vector<Rec> FieldRecords() const
    {
        std::vector<Rec> out;
        for (const Rec& r : All())
            if (r.kind != uart_kind::Unknown && r.kind != uart_kind::PacketStart && r.kind != uart_kind::PacketEnd)
                out.push_back(r);
        return out;
    }
    int CountKind(int16_t kind) const
    {
        int n = 0;
        for (const Rec& r : All())
            n += r.kind == kind;
        return n;
    }

    PacketItemRecord items[kUartItemCount];
    std::vector<uint8_t> block;
    testsignals::SignalTrace trace;
    std::vector<CBPOSubItem> subs;
    BusArray<CBPOSubItem*> channelList;
    CBPOParamters record;
    CBusDataArray store;
};

// What the generator says the decoder must report.
std::vector<Rec> Expected(const std::vector<UartField>& fields, int parity)
{
    std::vector<Rec> out;
    for (const UartField& f : fields) {
        switch (f.kind) {
        case UartFieldKind::Start: out.push_back({f.position, uart_kind::Start, uart_kind::Start}); break;
        case UartFieldKind::Data: out.push_back({f.position, uart_kind::Data, static_cast<int64_t>(f.value)}); break;
        case UartFieldKind::ParityOk: {
            const int16_t k = parity == 1 ? uart_kind::OddParity : uart_kind::EvenParity;
            out.push_back({f.position, k, k});
            break;
        }
        case UartFieldKind::ParityError: {
            const int16_t k = f.value == 1 ? uart_kind::Error0 : uart_kind::Error1;
            out.push_back({f.position, k, k});
            break;
        }
        case UartFieldKind::Stop: out.push_back({f.position, uart_kind::Stop, uart_kind::Stop}); break;
        }
    }
    return out;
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
        EXPECT_EQ(FieldRecords(), Expected(gen.Fields(), c.line.parity));
        EXPECT_EQ(CountKind(uart_kind::PacketStart), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(CountKind(uart_kind::PacketEnd), static_cast<int>(c.bytes.size()));
    }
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
    EXPECT_EQ(FieldRecords(), Expected(gen.Fields(), 0));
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
        EXPECT_EQ(CountKind(uart_kind::Start), glitch == 72u ? 0 : 1);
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
    ASSERT_EQ(CountKind(uart_kind::Data), 1);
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
    EXPECT_EQ(FieldRecords(), Expected(odd.Fields(), 1));
    EXPECT_EQ(CountKind(uart_kind::OddParity), 1);
    EXPECT_EQ(CountKind(uart_kind::Error0), 1);
    EXPECT_EQ(CountKind(uart_kind::Error1), 1);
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
    EXPECT_EQ(FieldRecords(), Expected(gen.Fields(), 0));
    EXPECT_EQ(CountKind(uart_kind::Stop), 1);
    EXPECT_EQ(CountKind(uart_kind::PacketEnd), 1);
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
        UartSettings s = ReadUartSettings(block.data());
        s.inverted = c.inverted;
        WriteUartSettings(s, block.data());
        testsignals::SignalTrace t;
        t.length = 2000;
        t.sampleRate = 1e6;
        t.channels.push_back(c.transitions);
        Attach(t);
        EXPECT_TRUE(Run());
        EXPECT_TRUE(FieldRecords().empty());
        EXPECT_EQ(CountKind(uart_kind::Unknown), c.unknowns);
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
    UartSettings s = ReadUartSettings(block.data());
    s.channel = 9; // not on the bus
    WriteUartSettings(s, block.data());
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(100);
    gen.Character(0x33);
    gen.Idle(300);
    Attach(gen.Finish(gen.Position()));
    subs[0].m_nChannel = 5;
    EXPECT_TRUE(Run());
    EXPECT_EQ(static_cast<int32_t>(Get32(block.data(), uart_offset::Channel)), 5);
    EXPECT_EQ(CountKind(uart_kind::Data), 1);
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
        {"baud 0", uart_offset::BaudRate, 0},
        {"negative baud", uart_offset::BaudRate, static_cast<uint32_t>(-300)},
        {"data bits 0", uart_offset::DataLength, 0},
        {"data bits 57", uart_offset::DataLength, 57},
        {"data bits huge", uart_offset::DataLength, 0x7FFFFFFF},
        {"sample point 0.4", uart_offset::SamplePoint, lowPoint},
        {"sample point NaN", uart_offset::SamplePoint, nanBits},
    };
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(300);
    gen.Character(0x5A);
    gen.Idle(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block = DefaultBlock();
        Put32(block.data(), uart_offset::Channel, 0);
        Put32(block.data(), c.offset, c.value);
        Attach(gen.Finish(gen.Position()));
        Run(8);
        std::vector<uint8_t> expected = DefaultBlock();
        EXPECT_EQ(block, expected);
        // Decoded with the defaults (9600 baud, 8 bits): no division by zero.
        EXPECT_EQ(CountKind(uart_kind::Data), 1);
        EXPECT_TRUE(RecordedMessages().empty());
    }
}

TEST_F(UartDecode, InvalidLengthStillReadsItsBitsOnceThenTheDefault)
{
    Put32(block.data(), uart_offset::DataLength, 57);
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0xFF);
    gen.Idle(8000);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run(57));
    ASSERT_EQ(CountKind(uart_kind::Data), 1);
    // The stop bit and the idle line after it read as ones: 57 one bits.
    EXPECT_EQ(FieldRecords()[1].value, static_cast<int64_t>((uint64_t{1} << 57) - 1));
    EXPECT_EQ(Get32(block.data(), uart_offset::DataLength), 8u);
    EXPECT_EQ(UartDataBitCount(ReadUartSettings(block.data())), 8);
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
    EXPECT_EQ(All(), (std::vector<Rec>{{1, uart_kind::Unknown, uart_kind::Unknown}}));
}

TEST_F(UartDecode, AutomaticRateIsMeasuredFromTheLine)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    Configure(line);
    Put32(block.data(), uart_offset::BaudRate, 300);
    Put32(block.data(), uart_offset::AutoBaud, 1);
    UartSignal gen(line);
    gen.Idle(500);
    for (uint64_t v : {0x55, 0x55, 0x33, 0x55})
        gen.Character(v), gen.Idle(250);
    Attach(gen.Finish(gen.Position()));
    EXPECT_TRUE(Run());
    EXPECT_EQ(Get32(block.data(), uart_offset::MeasuredBaud), 10000u);
    EXPECT_EQ(FieldRecords(), Expected(gen.Fields(), 0));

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
    record.m_bDecodeRange = true;
    record.m_nRangeStart = first + 10;
    record.m_nRangeEnd = second + 1200;
    EXPECT_TRUE(Run());
    ASSERT_EQ(CountKind(uart_kind::Data), 1);
    EXPECT_EQ(All()[0].pos, first + 10);
    EXPECT_EQ(FieldRecords()[0].pos, second);
}

TEST_F(UartDecode, PacketModeGroupsCharactersByIdleTime)
{
    const UartLine line{1e6, 10000, 8, 0, 1, true, false};
    Configure(line);
    Put32(block.data(), uart_offset::PacketMode, 1);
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
    EXPECT_EQ(CountKind(uart_kind::PacketStart), 0); // not in packet mode's first pass
    BuildUartPackets(store, "5ms", 1e6);
    std::vector<int16_t> kinds;
    for (const Rec& r : All()) {
        if (r.kind != uart_kind::Data && r.kind != uart_kind::Stop)
            kinds.push_back(r.kind);
    }
    const std::vector<int16_t> expected = {
        uart_kind::Unknown, uart_kind::Unknown, uart_kind::PacketStart, uart_kind::Start, uart_kind::PacketGap,
        uart_kind::Start, uart_kind::PacketEnd, uart_kind::Unknown, uart_kind::PacketStart, uart_kind::Start,
        uart_kind::Unknown};
    // The closing Unknown is the last record: its span is 0, so no packet end.
    EXPECT_EQ(kinds, expected);
}

TEST(UartTexts, IdleTimeAndFrequencyTexts)
{
    struct IdleCase {
        const char* text;
        bool ok;
        double seconds;
    };
    const IdleCase idle[] = {
        {"5ms", true, 5e-3}, {"5MS", true, 5e-3}, {"10us", true, 1e-5}, {"2s", true, 2.0}, {"0.5ks", false, 0},
        {"20s", false, 0},   {"300", true, 3e-7}, {"1ns", false, 0},   {"50ns", true, 5e-8}, {"", false, 0},
        {"abc", false, 0},   {"10ps", false, 0},
    };
    for (const IdleCase& c : idle) {
        SCOPED_TRACE(c.text);
        double s = -1;
        EXPECT_EQ(ParseIdleTimeText(c.text, &s), c.ok);
        if (c.ok) {
            EXPECT_NEAR(s, c.seconds, c.seconds * 1e-9);
        }
    }
    EXPECT_EQ(UartIdleTimeToSamples("5ms", 1e6), 5000u);
    EXPECT_EQ(UartIdleTimeToSamples("20s", 1e6), 0u);

    const std::pair<double, const char*> freq[] = {
        {38400, "38.4KHz"}, {999, "999Hz"}, {1000, "1KHz"}, {4e9, "4GHz"}, {4e12, "4000GHz"}, {0.5, "0.5Hz"},
        {1234567, "1.235MHz"}};
    for (const auto& [hz, text] : freq)
        EXPECT_EQ(FormatFrequencyText(hz), text) << hz;
}

TEST(UartSettingsBlock, ResetWritesTheDocumentedBytes)
{
    std::vector<uint8_t> b(kUartSettingsSize, 0xEE);
    Put32(b.data(), uart_offset::WizardArg, 77);
    ResetUartSettings(b.data());
    std::vector<uint8_t> expected = DefaultBlock();
    // The reserved bytes from 140 and the wizard argument keep what they held;
    // the text fields are zero-padded.
    std::memset(expected.data() + 140, 0xEE, 292);
    Put32(expected.data(), uart_offset::WizardArg, 77);
    EXPECT_EQ(b, expected);

    // Load time: the radix fields start at 0.
    std::vector<uint8_t> z(kUartSettingsSize, 0);
    InitUartSettings(z.data());
    EXPECT_EQ(Get32(z.data(), uart_offset::Radix), 0u);
    EXPECT_EQ(z[uart_offset::RadixActive], 0);
    EXPECT_EQ(Get32(z.data(), uart_offset::BaudRate), 9600u);
}

namespace {

TEST_F(UartDecode, SamplingRateBeyondAnyRecordIsRefusedAndTheBlockKept)
{
    const UartLine line{1e6, 9600, 8, 0, 1, true, false};
    Configure(line);
    UartSettings s = ReadUartSettings(block.data());
    s.channel = 0; // the bus's channel: step 1 leaves the block alone
    WriteUartSettings(s, block.data());
    UartSignal gen(line);
    gen.Idle(200);
    gen.Character(0x5A);
    gen.Idle(200);
    const testsignals::SignalTrace t = gen.Finish(gen.Position());
    const double kInf = std::numeric_limits<double>::infinity();
    for (const double rate : {1e300, -1e300, kInf, std::numeric_limits<double>::quiet_NaN()}) {
        for (const uint32_t autoBaud : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << rate << " auto " << autoBaud);
            Put32(block.data(), uart_offset::AutoBaud, autoBaud);
            const std::vector<uint8_t> before = block;
            RecordedMessages().clear();
            Attach(t);
            record.m_dSampleFreq = rate;
            EXPECT_FALSE(Run());
            EXPECT_EQ(block, before);
            EXPECT_TRUE(RecordedMessages().empty());
            EXPECT_EQ(All(), (std::vector<Rec>{{1, uart_kind::Unknown, uart_kind::Unknown}}));
        }
    }
}

} // namespace
