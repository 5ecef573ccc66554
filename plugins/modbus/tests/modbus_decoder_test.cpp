// The Modbus decoder core over generated serial lines: ASCII and RTU frames,
// parity and stop bits, breaks and pauses, the automatic bit time, and
// hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "modbus_module.h"
#include "testsignals/modbus_signal.h"
#include "testsignals/trace_record.h"

using testsignals::ModbusLine;
using testsignals::ModbusSignal;
using testsignals::Rec;
using namespace modbusmod;

namespace {

constexpr int16_t U = kind::Unknown, S = kind::Start, H = kind::Header, A7 = kind::Address7, F7 = kind::Function7,
                  D7 = kind::Data7, LRC = kind::Lrc, E = kind::End, A8 = kind::Address8, F8 = kind::Function8,
                  D8 = kind::Data8, CRC = kind::Crc, CE = kind::CrcError, OP = kind::OddParity,
                  EP = kind::EvenParity, ST = kind::Stop, ERR = kind::Error, E0 = kind::Error0, E1 = kind::Error1;

// 19200 baud at 1.92 MHz: a bit is exactly 100 samples, so every expected
// position is a whole number of bits from its start edge.
constexpr double kT = 100;

class ModbusDecode : public ::testing::Test {
protected:
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override { m.ResetSettings(); }

    // Settings that match a generated line.
    void Configure(const ModbusLine& line)
    {
        m.SetSetting(TransmissionMode, line.rtu ? 1 : 0);
        m.SetSetting(ParityMode, line.parity);
        m.SetSetting(TwoStopBits, line.twoStopBits ? 1 : 0);
        m.SetSetting(InvertedLine, line.inverted ? 1 : 0);
        m.SetSetting(BaudRate, static_cast<int64_t>(line.baud));
    }

    // One decode; the range bars at the capture's ends as the host sets them.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& edit = {})
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        r.m_nRangeStart = 0;
        r.m_nRangeEnd = t.length;
        if (edit)
            edit(r);
        m.AttachBusRecord(&r);
        result = DecodeModbus(m, r);
        return testsignals::Records(m.MainStore());
    }

    ModbusModule& m = ModbusModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// The records one character gives: Start, its field, the parity record, Stop
// and the idle mark at its end (positions in bits from its start edge).
// At a fractional bit time T the first data bit lies at start + T truncated
// and each later position whole bits on from that, truncated.
void AddCharacter(std::vector<Rec>& out, uint32_t start, const ModbusLine& line, int16_t kind, int64_t value,
                  int16_t parityKind = 0, double T = kT)
{
    const int n = line.rtu ? 8 : 7;
    const double b = std::trunc(start + T);
    auto at = [&](double bits) { return static_cast<uint32_t>(std::trunc(b + (bits - 1) * T)); };
    out.push_back({start, S, 0});
    out.push_back({at(1), kind, value});
    double bits = 1 + n;
    if (line.parity != 2) {
        const int16_t p = parityKind ? parityKind : (line.parity == 0 ? OP : EP);
        out.push_back({at(bits), p, p});
        bits += 1;
    }
    out.push_back({at(bits), ST, 0});
    bits += line.parity == 2 && line.twoStopBits ? 2 : 1;
    out.push_back({at(bits), U, 0});
}

// The kinds of the ASCII characters of ":010300000001FB\r\n".
std::vector<int16_t> AsciiKinds(size_t dataChars)
{
    std::vector<int16_t> k = {H, A7, A7, F7, F7};
    k.insert(k.end(), dataChars, D7);
    k.push_back(LRC);
    k.push_back(LRC);
    k.push_back(E);
    k.push_back(E);
    return k;
}

// Expected records of characters sent back to back or with gaps, by kind.
std::vector<Rec> Expect(const std::vector<uint32_t>& starts, const std::string& text, const ModbusLine& line,
                        const std::vector<int16_t>& kinds)
{
    std::vector<Rec> want = {{0, U, 0}};
    for (size_t i = 0; i < starts.size(); ++i)
        AddCharacter(want, starts[i], line, kinds[i], kinds[i] == H ? 0 : static_cast<unsigned char>(text[i]));
    return want;
}

const std::vector<uint8_t> kReadRequest = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};

} // namespace

TEST_F(ModbusDecode, AsciiFrameWithEvenParityGivesThePartsSequence)
{
    const ModbusLine line{1.92e6, 19200, false, 1, false, false};
    ModbusSignal g(line);
    g.IdleBits(20);
    const std::string text = ":010300000001FB\r\n";
    ASSERT_EQ(testsignals::ModbusAsciiText(kReadRequest), text);
    const auto starts = g.Characters(text);
    g.IdleBits(30);
    Configure(line);
    const auto got = Run(g.Finish(g.Position()));
    EXPECT_TRUE(result);
    EXPECT_EQ(got, Expect(starts, text, line, AsciiKinds(8)));
    // The generator puts the fields where the decoder does.
    const auto& f = g.Fields();
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[2].pos, f[1].position);
    EXPECT_EQ(got[3].pos, f[2].position);
    EXPECT_EQ(got[4].pos, f[3].position);
}

TEST_F(ModbusDecode, AsciiLrcParityAndStopBitTable)
{
    const struct {
        const char* name;
        ModbusLine line;
        std::string text;
        std::vector<int16_t> kinds;
    } cases[] = {
        {"odd parity", {1.92e6, 19200, false, 0, false, false}, ":010300000001FB\r\n", AsciiKinds(8)},
        {"no parity, one stop", {1.92e6, 19200, false, 2, false, false}, ":010300000001FB\r\n", AsciiKinds(8)},
        {"no parity, two stops", {1.92e6, 19200, false, 2, true, false}, ":010300000001FB\r\n", AsciiKinds(8)},
        {"inverted line", {1.92e6, 19200, false, 1, false, true}, ":010300000001FB\r\n", AsciiKinds(8)},
        {"no data", {1.92e6, 19200, false, 1, false, false}, ":1103EC\r\n", AsciiKinds(0)},
        {"wrong LRC pair", {1.92e6, 19200, false, 1, false, false}, ":010300000001FC\r\n",
         {H, A7, A7, F7, F7, D7, D7, D7, D7, D7, D7, D7, D7, ERR, ERR, E, E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModbusSignal g(c.line);
        g.IdleBits(15);
        const auto starts = g.Characters(c.text);
        g.IdleBits(25);
        m.ResetSettings();
        Configure(c.line);
        std::vector<Rec> want = Expect(starts, c.text, c.line, c.kinds);
        // Re-marked errors carry 0.
        for (Rec& r : want)
            if (r.kind == ERR)
                r.value = 0;
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
}

// At fractional bit times (9.6 and 7.27 samples a bit) every record of RTU
// characters without parity (two stop bits) and with even parity, and of
// ASCII characters with odd parity, stands where the character's arithmetic
// puts it, characters a bit and a half apart.
TEST_F(ModbusDecode, RecordsAtFractionalBitTimesWhereTheCharactersArithmeticPutsThem)
{
    const std::vector<uint8_t> bytes = {0x01, 0x03, 0x00, 0xFF, 0x5A};
    for (const double T : {9.6, 7.27})
        for (const auto& [rtu, parity] : {std::pair{true, 2}, std::pair{true, 1}, std::pair{false, 0}})
            for (const double phase : {0.0, 0.5}) {
                SCOPED_TRACE(::testing::Message() << T << " samples a bit, rtu " << rtu << ", parity " << parity
                                                  << ", phase " << phase);
                const ModbusLine line{T * 19200, 19200, rtu, parity, parity == 2, false, {0.0, phase}};
                ModbusSignal g(line);
                g.IdleBits(30);
                const std::string text = ":0103";
                const auto starts = rtu ? g.Characters(bytes, 1.5) : g.Characters(text, 1.5);
                g.IdleBits(40);
                m.ResetSettings();
                Configure(line);
                std::vector<Rec> want = {{0, U, 0}};
                const std::vector<int16_t> asciiKinds = {H, A7, A7, F7, F7};
                for (size_t i = 0; i < starts.size(); ++i) {
                    const int16_t k = rtu ? (i == 0 ? A8 : (i == 1 ? F8 : (i + 2 < starts.size() ? D8 : CRC)))
                                          : asciiKinds[i];
                    const int64_t v = rtu ? bytes[i] : (i == 0 ? 0 : static_cast<unsigned char>(text[i]));
                    AddCharacter(want, starts[i], line, k, v, 0, T);
                }
                const std::vector<Rec> got = Run(g.Finish(g.Position()));
                // The positions of the character records (the frame's own
                // checks re-mark kinds at its end: compared by position only there).
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_EQ(got[i].pos, want[i].pos) << "record " << i << " kind " << got[i].kind;
            }
}

TEST_F(ModbusDecode, AsciiCharactersWithGapsAndParityErrors)
{
    const ModbusLine line{1.92e6, 19200, false, 0, false, false};
    ModbusSignal g(line);
    g.IdleBits(10);
    const std::string text = ":1103EC\r\n";
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // The function's second digit arrives with the wrong parity bit.
        starts.push_back(i == 4 ? g.Uart().CharacterBadParity(static_cast<uint8_t>(text[i]))
                                : g.Uart().Character(static_cast<uint8_t>(text[i])));
        g.IdleBits(3.5);
    }
    g.IdleBits(30);
    Configure(line);
    std::vector<Rec> want = {{0, U, 0}};
    const std::vector<int16_t> kinds = AsciiKinds(0);
    for (size_t i = 0; i < text.size(); ++i) {
        // '3' (0x33) has four ones: odd parity sends 1, the wrong bit is 0.
        AddCharacter(want, starts[i], line, kinds[i], kinds[i] == H ? 0 : text[i], i == 4 ? E1 : 0);
    }
    EXPECT_EQ(Run(g.Finish(g.Position())), want);
}

TEST_F(ModbusDecode, AsciiInvalidCharactersPausesAndTheRangeEnd)
{
    const ModbusLine line{1.92e6, 19200, false, 1, false, false};
    Configure(line);
    const uint32_t dataEnd = static_cast<uint32_t>(8 * kT);

    // A lower-case digit in the data: Start, Error with its code, an idle
    // mark after its data bits; the latest pair is judged as the LRC (one
    // character: wrong) and the rest of the frame is hunted over.
    {
        ModbusSignal g(line);
        g.IdleBits(10);
        const auto starts = g.Characters(std::string(":01030a0001FB\r\n"), 2);
        g.IdleBits(30);
        const auto got = Run(g.Finish(g.Position()));
        std::vector<Rec> want = {{0, U, 0}};
        const int16_t kinds[] = {H, A7, A7, F7, F7, ERR};
        for (int i = 0; i < 6; ++i)
            AddCharacter(want, starts[i], line, kinds[i], i == 0 || i == 5 ? 0 : ":01030a"[i]);
        want.push_back({starts[6], S, 0});
        want.push_back({starts[6] + static_cast<uint32_t>(kT), ERR, 'a'});
        want.push_back({starts[6] + dataEnd, U, 0});
        EXPECT_EQ(got, want);
    }
    // A pause of 20 bit times after a data character abandons the frame: the
    // characters after it are not a frame (no ':').
    {
        ModbusSignal g(line);
        g.IdleBits(10);
        const auto first = g.Characters(std::string(":0103"));
        g.IdleBits(21);
        g.Characters(std::string("0001FB\r\n"));
        g.IdleBits(30);
        const auto got = Run(g.Finish(g.Position()));
        std::vector<Rec> want = {{0, U, 0}};
        const int16_t kinds[] = {H, A7, A7, F7, F7};
        for (int i = 0; i < 5; ++i)
            AddCharacter(want, first[i], line, kinds[i], i == 0 ? 0 : ":0103"[i]);
        EXPECT_EQ(got, want);
    }
    // The range ends after the CR: its End becomes an Error 0, the LRC is
    // judged, and its parity and stop records become idle marks.
    {
        ModbusSignal g(line);
        g.IdleBits(10);
        const std::string text = testsignals::ModbusAsciiText({0x11, 0x03});
        const auto starts = g.Characters(text);
        g.IdleBits(30);
        const uint32_t lf = starts.back();
        const auto got = Run(g.Finish(g.Position()), [&](CBPOParamters& r) { r.m_nRangeEnd = lf + 900; });
        std::vector<Rec> want = Expect(std::vector<uint32_t>(starts.begin(), starts.end() - 1), text, line,
                                       AsciiKinds(0));
        const size_t cr = want.size() - 5;
        want[cr + 1] = {want[cr + 1].pos, ERR, 0};
        want[cr + 2] = {want[cr + 2].pos, U, 0};
        want[cr + 3] = {want[cr + 3].pos, U, 0};
        EXPECT_EQ(got, want);
        // The start edge of the LF lies 9 bit times before the range end: no room, the decode ends.
        EXPECT_TRUE(result);
    }
}

TEST_F(ModbusDecode, RtuFrameVectorsAndCrcErrors)
{
    const ModbusLine line{1.92e6, 19200, true, 2, true, false};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int16_t, int64_t>> want;
    } cases[] = {
        {"read request",
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A},
         {{A8, 1}, {F8, 3}, {D8, 0}, {D8, 0}, {D8, 0}, {D8, 1}, {CRC, 0x84}, {CRC, 0x0A}}},
        {"last byte wrong",
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0B},
         {{A8, 1}, {F8, 3}, {D8, 0}, {D8, 0}, {D8, 0}, {D8, 1}, {CE, 0x84}, {CE, 0x0A}}},
        // Three data bytes before a wrong pair: the computed low byte still
        // lands on the second-to-last byte.
        {"odd data count",
         {0x11, 0x05, 0x00, 0xAC, 0xFF, 0x12, 0x34},
         {{A8, 0x11}, {F8, 5}, {D8, 0}, {D8, 0xAC}, {D8, 0xFF}, {CE, 0}, {CE, 0}}},
        // One data byte: no CRC judged.
        {"one data byte", {0x11, 0x05, 0x42}, {{A8, 0x11}, {F8, 5}, {D8, 0x42}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModbusSignal g(line);
        g.IdleBits(30);
        const auto starts = g.Characters(c.bytes);
        g.IdleBits(40);
        m.ResetSettings();
        Configure(line);
        std::vector<Rec> want = {{0, U, 0}};
        auto wanted = c.want;
        if (std::string(c.name) == "odd data count") {
            const uint16_t crc = testsignals::ModbusCrc({0x11, 0x05, 0x00, 0xAC, 0xFF});
            wanted[5].second = crc & 0xFF;
            wanted[6].second = crc >> 8;
        }
        for (size_t i = 0; i < starts.size(); ++i)
            AddCharacter(want, starts[i], line, wanted[i].first, wanted[i].second);
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
}

TEST_F(ModbusDecode, RtuBreaksPausesAndTheRangeEnd)
{
    const ModbusLine line{1.92e6, 19200, true, 1, false, false};
    Configure(line);
    // A break gives no records; the frame after it decodes.
    {
        ModbusSignal g(line);
        g.IdleBits(20);
        g.Break(12);
        g.IdleBits(20);
        const auto starts = g.RtuFrame({0x07, 0x01});
        g.IdleBits(40);
        std::vector<Rec> want = {{0, U, 0}};
        const uint16_t crc = testsignals::ModbusCrc({0x07, 0x01});
        const std::pair<int16_t, int64_t> kinds[] = {{A8, 7}, {F8, 1}, {CRC, crc & 0xFF}, {CRC, crc >> 8}};
        for (size_t i = 0; i < starts.size(); ++i)
            AddCharacter(want, starts[i], line, kinds[i].first, kinds[i].second);
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
    // 11 bit times after a character end the frame: the next byte is an address again.
    {
        ModbusSignal g(line);
        g.IdleBits(20);
        const auto a = g.Characters(std::vector<uint8_t>{0x01, 0x03});
        g.IdleBits(12);
        const auto b = g.Characters(std::vector<uint8_t>{0x22, 0x04});
        g.IdleBits(40);
        std::vector<Rec> want = {{0, U, 0}};
        AddCharacter(want, a[0], line, A8, 0x01);
        AddCharacter(want, a[1], line, F8, 0x03);
        AddCharacter(want, b[0], line, A8, 0x22);
        AddCharacter(want, b[1], line, F8, 0x04);
        EXPECT_EQ(Run(g.Finish(g.Position())), want);
    }
    // A data byte whose first data bit lies less than 9.5 bit times before the
    // range end ends the decode; an address byte there only fails.
    {
        ModbusSignal g(line);
        g.IdleBits(20);
        const auto s = g.Characters(std::vector<uint8_t>{0x01, 0x03, 0x55});
        g.IdleBits(40);
        const uint32_t cut = s[2] + static_cast<uint32_t>(1 + 9) * 100;
        std::vector<Rec> want = {{0, U, 0}};
        AddCharacter(want, s[0], line, A8, 0x01);
        AddCharacter(want, s[1], line, F8, 0x03);
        EXPECT_EQ(Run(g.Finish(g.Position()), [&](CBPOParamters& r) { r.m_nRangeEnd = cut; }), want);

        const uint32_t early = s[0] + 1000;
        EXPECT_EQ(Run(g.Finish(g.Position()), [&](CBPOParamters& r) { r.m_nRangeEnd = early; }),
                  (std::vector<Rec>{{0, U, 0}}));
    }
}

TEST_F(ModbusDecode, BadStopBitLeavesNoRecordsAndTheScanResumesInsideIt)
{
    const ModbusLine line{1.92e6, 19200, true, 2, false, false};
    Configure(line);
    ModbusSignal g(line);
    g.IdleBits(20);
    const uint32_t a = g.Uart().Character(0x01);
    const uint32_t bad = g.Uart().CharacterBadStop(0x03);
    g.IdleBits(20);
    const auto next = g.RtuFrame({0x09});
    g.IdleBits(40);
    std::vector<Rec> want = {{0, U, 0}};
    AddCharacter(want, a, line, A8, 1);
    // The function byte fails; the scan goes on at the edge that opened the
    // low stop bit (data bit 2 of 0x03), read as a new address byte 0xC0.
    AddCharacter(want, bad + 300, line, A8, 0xC0);
    const uint16_t crc = testsignals::ModbusCrc({0x09});
    AddCharacter(want, next[0], line, A8, 0x09);
    AddCharacter(want, next[1], line, F8, crc & 0xFF);
    AddCharacter(want, next[2], line, D8, crc >> 8);
    EXPECT_EQ(Run(g.Finish(g.Position())), want);
}

TEST_F(ModbusDecode, AutomaticBitTime)
{
    // 9600 baud on the line, 19200 configured.
    const ModbusLine slow{1.92e6, 9600, true, 2, false, false};
    auto capture = [&](const std::vector<uint8_t>& bytes, int frames) {
        ModbusSignal g(slow);
        g.IdleBits(20);
        for (int i = 0; i < frames; ++i) {
            g.Characters(bytes);
            g.IdleBits(30);
        }
        return g.Finish(g.Position());
    };
    Configure({1.92e6, 19200, true, 2, false, false});
    m.SetSetting(AutoBaud, 1);
    m.SetSetting(DetectedBaudRate, 77);
    // Enough one- and two-bit pulses: the line's rate.
    auto got = Run(capture({0x01, 0x55, 0xAA, 0x12, 0x34}, 4));
    EXPECT_EQ(m.Setting(DetectedBaudRate), 9600);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[2].kind, A8);
    EXPECT_EQ(got[2].value, 1);
    // Fewer than 20: the configured rate, and its baud shown.
    m.SetSetting(DetectedBaudRate, 77);
    Run(capture({0x01}, 2));
    EXPECT_EQ(m.Setting(DetectedBaudRate), 19200);

    // Zero-length pulses measure no bit time: the configured one stays, and
    // the detected rate is left as it was.
    testsignals::SignalTrace t;
    t.length = 20000;
    t.sampleRate = 1.92e6;
    std::vector<uint32_t> tr = {0, 100};
    for (uint32_t p = 150; tr.size() < 200; p += 50)
        for (int r = 0; r < 2; ++r)
            tr.push_back(p);
    t.channels = {tr};
    m.SetSetting(DetectedBaudRate, 77);
    Run(t);
    EXPECT_EQ(m.Setting(DetectedBaudRate), 77);
}

TEST_F(ModbusDecode, RatesFromADamagedBlockOrAnImpossibleSamplingRate)
{
    const ModbusLine line{1.92e6, 19200, true, 2, true, false};
    ModbusSignal g(line);
    g.IdleBits(20);
    g.RtuFrame({0x01, 0x03, 0x00});
    g.IdleBits(40);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    Configure(line);
    const std::vector<Rec> good = Run(t);
    ASSERT_EQ(good.size(), 1u + 5 * 4);
    // A zero or negative rate decodes at the default 19200.
    for (int64_t rate : {0, -19200}) {
        m.SetSetting(BaudRate, rate);
        EXPECT_EQ(Run(t), good) << rate;
        EXPECT_EQ(m.Setting(BaudRate), rate); // the block stays as loaded
    }
    m.SetSetting(BaudRate, 19200);
    // A bit below one sample: only the opening Unknown.
    for (double fs : {0.0, -1e6, 1e4}) {
        testsignals::SignalTrace u = t;
        u.sampleRate = fs;
        EXPECT_EQ(Run(u), (std::vector<Rec>{{0, U, 0}})) << fs;
    }
}

TEST_F(ModbusDecode, ParityModeOutsideItsRangeDecodesAsOdd)
{
    const ModbusLine odd{1.92e6, 19200, false, 0, false, false};
    ModbusSignal g(odd);
    g.IdleBits(10);
    g.Characters(testsignals::ModbusAsciiText({0x11, 0x03}));
    g.IdleBits(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    Configure(odd);
    const std::vector<Rec> want = Run(t);
    ASSERT_GT(want.size(), 40u);
    for (int64_t p : {3, -1, 1000}) {
        m.SetSetting(ParityMode, p);
        EXPECT_EQ(Run(t), want) << p;
    }
}

TEST_F(ModbusDecode, QuietLinesAndChannels)
{
    // No start edge, a single edge, no transitions at all: the opening Unknown alone.
    const std::vector<std::vector<uint32_t>> lines = {{}, {0}, {0, 500}, {0, 0}};
    for (const auto& tr : lines) {
        testsignals::SignalTrace t{5000, 1.92e6, {tr}};
        EXPECT_EQ(Run(t), (std::vector<Rec>{{0, U, 0}}));
        EXPECT_TRUE(result);
    }
    // The configured channel when the bus has it, else the first (written back).
    const ModbusLine line{1.92e6, 19200, true, 2, true, false};
    ModbusSignal g(line);
    g.IdleBits(20);
    g.RtuFrame({0x01, 0x03, 0x00});
    g.IdleBits(40);
    testsignals::SignalTrace t = g.Finish(g.Position());
    t.channels.insert(t.channels.begin(), std::vector<uint32_t>{0});
    Configure(line);
    m.SetSetting(Channel, 1);
    EXPECT_EQ(Run(t).size(), 21u);
    m.SetSetting(Channel, 9);
    EXPECT_EQ(Run(t).size(), 1u);
    EXPECT_EQ(m.Setting(Channel), 0);
    // A range that ends before it starts: nothing, and false.
    Run(t, [](CBPOParamters& r) {
        r.m_bDecodeRange = true;
        r.m_nRangeStart = 900;
        r.m_nRangeEnd = 800;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(m.MainStore().GetAryCount(), 0);
}

TEST_F(ModbusDecode, PositionsNearTheEndOfAHugeCaptureDoNotWrap)
{
    // A long bit (fs / baud near 2^32) and a character near the 31-bit end.
    testsignals::SignalTrace t;
    t.length = 0x7FFFFFF0u;
    t.sampleRate = 4.2e9;
    t.channels = {{0, 0x7FFFF000u, 0x7FFFF100u}};
    m.SetSetting(BaudRate, 1);
    const auto got = Run(t);
    for (const Rec& r : got)
        EXPECT_LE(r.pos, t.length);
    m.SetSetting(BaudRate, 19200);
    m.SetSetting(TransmissionMode, 1);
    t.sampleRate = 1.92e6;
    t.channels = {{0, 0x7FFFFF00u, 0x7FFFFF64u}};
    for (const Rec& r : Run(t))
        EXPECT_LE(r.pos, t.length);
}

TEST_F(ModbusDecode, HostileInputEndsWithinTheLimit)
{
    static constexpr double kHostileRates[] = {0.0, 1e5, 4e5, 1e6, 1.92e6, 2e6, 4e6};
    std::mt19937_64 rng(41);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {20000, 3, 400, 120, kHostileRates});
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        // Mostly plausible modes and rates, so that characters do get read.
        if (rng() % 2) {
            m.SetSetting(TransmissionMode, rng() % 2);
            m.SetSetting(BaudRate, 1000 + rng() % 200000);
            m.SetSetting(ParityMode, rng() % 3);
        }
        const auto got = Run(t, [&](CBPOParamters& r) {
            testsignals::RandomizeBars(r, rng, 20000);
            if (rng() % 3 == 0)
                r.m_nRangeEnd = 0xFFFFFFFFu; // a bar far past the capture
        });
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, t.length);
        if (got.size() == 1) {
            EXPECT_EQ(got[0].kind, U);
        }
    }
}

// An ASCII frame (7E1) and an RTU frame (8N2) read at the rate table's low and
// fractional rates, the sender's clock up to 1 % off and at any phase: every
// character's fields as sent, in order.
TEST_F(ModbusDecode, EveryFieldAtLowRatesWithTheSendersClockOff)
{
    const std::vector<uint8_t> rtu = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    const std::vector<std::pair<int16_t, int64_t>> rtuFields = {{A8, 1}, {F8, 3}, {D8, 0}, {D8, 0},
                                                                {D8, 0}, {D8, 1}, {CRC, 0x84}, {CRC, 0x0A}};
    const std::string text = ":010300000001FB\r\n";
    for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(145, false, 0.02))) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        {
            const ModbusLine line{rc.samplesPerBit * 19200, 19200, false, 1, false, false, rc.clock};
            ModbusSignal g(line);
            g.IdleBits(20);
            const auto starts = g.Characters(text);
            g.IdleBits(30);
            m.ResetSettings();
            Configure(line);
            EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))),
                      testsignals::KindsAndValues(Expect(starts, text, line, AsciiKinds(8))));
        }
        // RTU without parity (two stop bits) and with even parity: eleven bits
        // a character, the last read furthest from the start edge.
        for (const int parity : {2, 1}) {
            const ModbusLine line{rc.samplesPerBit * 19200, 19200, true, parity, true, false, rc.clock};
            ModbusSignal g(line);
            g.IdleBits(30);
            const auto starts = g.Characters(rtu);
            g.IdleBits(40);
            m.ResetSettings();
            Configure(line);
            std::vector<Rec> want = {{0, U, 0}};
            for (size_t i = 0; i < starts.size(); ++i)
                AddCharacter(want, starts[i], line, rtuFields[i].first, rtuFields[i].second);
            EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))), testsignals::KindsAndValues(want))
                << "parity " << parity;
        }
    }
    // ASCII at fractional bit times, senders 2 % off at every eighth of a
    // sample (at 3.7 samples a bit a slow sender's parity bit was read in
    // its stop bit at phases 0 and 1/8).
    for (const double told : {3.3, 3.7, 4.5, 5.2, 7.3, 10.67})
        for (const double offset : {-0.02, 0.02})
            for (int eighth = 0; eighth < 8; ++eighth) {
                SCOPED_TRACE(::testing::Message() << "ASCII, " << told << " samples a bit, clock " << offset
                                                  << ", phase " << eighth << "/8");
                const ModbusLine line{told * 19200, 19200, false, 0, false, false, {offset, eighth / 8.0}};
                ModbusSignal g(line);
                g.IdleBits(20);
                const auto starts = g.Characters(text);
                g.IdleBits(30);
                m.ResetSettings();
                Configure(line);
                EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))),
                          testsignals::KindsAndValues(Expect(starts, text, line, AsciiKinds(8))));
            }
    // About three samples a bit, senders on time and 2 % off at every
    // quarter phase, eleven-bit characters whose last bits lie nearly a
    // sample off the bit time's. Below 3 samples a bit (2.94, where a sender
    // 2 % fast at 3 sends) the sender on time.
    for (const double told : {3.0, 3 / 0.98, 3 / 1.02})
        for (const double offset : {-0.02, 0.0, 0.02})
            for (const double phase : {0.0, 0.25, 0.5, 0.75})
                for (const int parity : {2, 1}) {
                    if (told < 3 && offset != 0)
                        continue;
                    SCOPED_TRACE(::testing::Message() << told << " samples a bit, clock " << offset << ", phase " << phase
                                                      << ", parity " << parity);
                    const ModbusLine line{told * 19200, 19200, true, parity, true, false, {offset, phase}};
                    ModbusSignal g(line);
                    g.IdleBits(30);
                    std::vector<Rec> want = {{0, U, 0}};
                    for (const auto& bytes : {kReadRequest, std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55},
                                              std::vector<uint8_t>{0x00, 0xFF, 0x12, 0x34, 0xA5}}) {
                        const auto starts = g.RtuFrame(bytes);
                        g.IdleBits(40);
                        const uint16_t crc = testsignals::ModbusCrc(bytes);
                        for (size_t i = 0; i < starts.size(); ++i) {
                            const int16_t k = i == 0 ? A8 : (i == 1 ? F8 : (i + 2 < starts.size() ? D8 : CRC));
                            const int64_t v = i < bytes.size() ? bytes[i] : (i == bytes.size() ? crc & 0xFF : crc >> 8);
                            AddCharacter(want, starts[i], line, k, v);
                        }
                    }
                    m.ResetSettings();
                    Configure(line);
                    EXPECT_EQ(testsignals::KindsAndValues(Run(g.Finish(g.Position()))),
                              testsignals::KindsAndValues(want));
                }
}

// The automatic rate over a table of lines: 23 bit times from 3 to 50
// samples, senders 2 % slow to 2 % fast, four phases, RTU without parity
// (two stop bits) and with even parity, ASCII with odd parity; clean lines,
// each character's clock starting on a sample, and noisy ones from a sender
// whose clock runs on, every edge moved at random by up to 0.15 bit. The
// records are those the set rate reads at the sender's true rate (kinds and
// values), and the detected rate stays the pulses' mean. As on a UART line,
// a noisy line whose reading a bit time 0.5 % off the sender's changes (an
// edge that close to a sample point) can be read either way by any reader
// that measures it: there the records are the set rate's at the bit time
// the automatic rate fitted, which lies within 0.5 % of the sender's. Where
// fewer than 20 pulses lie within 15 % of the shortest one or of twice it
// (about half of these lines: jitter, or a fractional bit time that makes
// one-bit pulses a sample apart), the measurement keeps the configured rate.
TEST_F(ModbusDecode, AutomaticRateReadsAsTheTrueRate)
{
    const double kBitTimes[] = {3,  3.3, 3.7, 4,    4.5,  5,    5.2, 6,    7.3,   8,    8.68, 9.5,
                                10, 10.4, 10.5, 10.7, 11.3, 12.5, 16, 20, 25.25, 33.3, 50};
    const double kBaud = 19200;
    struct Format {
        bool rtu;
        int parity;
    };
    unsigned seed = 153;
    int undecided = 0, unmeasured = 0, lines = 0;
    for (const double jitter : {0.0, 0.15})
        for (const Format f : {Format{true, 2}, Format{true, 1}, Format{false, 0}})
            for (const double spb : kBitTimes)
                for (const double offset : {-0.02, -0.01, 0.0, 0.01, 0.02})
                    for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
                        SCOPED_TRACE(::testing::Message()
                                     << spb << " samples a bit, clock " << offset << ", phase " << phase
                                     << (f.rtu ? ", RTU" : ", ASCII") << ", parity " << f.parity << ", jitter "
                                     << jitter << ", seed " << seed + 1);
                        ModbusLine line{spb * kBaud, kBaud, f.rtu, f.parity, true, false, {offset, phase}};
                        line.edgeJitter = jitter;
                        line.jitterSeed = ++seed;
                        line.freeRunning = jitter > 0;
                        ModbusSignal g(line);
                        g.IdleBits(30);
                        for (const auto& bytes : {kReadRequest, std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55},
                                                  std::vector<uint8_t>{0x00, 0xFF, 0x12, 0x34, 0xA5}}) {
                            if (f.rtu)
                                g.RtuFrame(bytes);
                            else
                                g.AsciiFrame(bytes);
                            g.IdleBits(40);
                        }
                        const testsignals::SignalTrace t = g.Finish(g.Position());
                        const double trueRate = line.sampleRate / (1 + offset);
                        auto setRate = [&](double rate) {
                            m.ResetSettings();
                            Configure(line);
                            return testsignals::KindsAndValues(
                                Run(t, [&](CBPOParamters& r) { r.m_dSampleFreq = rate; }));
                        };
                        const auto fixed = setRate(trueRate);
                        const bool decided =
                            jitter == 0 || (setRate(trueRate * 0.995) == fixed && setRate(trueRate * 1.005) == fixed);

                        m.ResetSettings();
                        Configure(line);
                        m.SetSetting(AutoBaud, 1);
                        const auto automatic = testsignals::KindsAndValues(Run(t));
                        ASSERT_GE(m.Setting(DetectedBaudRate), static_cast<int64_t>(0.7 * kBaud / (1 + offset)));
                        EXPECT_EQ(m.Setting(DetectedBaudRate),
                                  MeasureModbusBaud(m, bus->Record(), *bus->Record().GetChannel(0), false));
                        const double fit = ModbusAutomaticBitTime(m, bus->Record(), *bus->Record().GetChannel(0));
                        ++lines;
                        if (fit == 0) {
                            // Fewer than 20 pulses within 15 % of the shortest one or of
                            // twice it: the configured rate reads the line.
                            ++unmeasured;
                            EXPECT_EQ(m.Setting(DetectedBaudRate), static_cast<int64_t>(kBaud));
                            EXPECT_EQ(automatic, setRate(line.sampleRate));
                        } else if (decided) {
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
