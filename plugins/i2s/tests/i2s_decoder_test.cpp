// The I2S decoder core against the shared bus generator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "i2s_module.h"
#include "testsignals/i2s_signal.h"
#include "testsignals/trace_record.h"

using testsignals::I2sFormat;
using testsignals::I2sLine;
using testsignals::I2sSignal;
using testsignals::Rec;
using namespace i2smod;

namespace {

constexpr int16_t U = kind::Unknown, L = kind::Left, R = kind::Right, ERR = kind::Error;

int64_t ValueOf(const std::vector<bool>& bits)
{
    int64_t v = 0;
    for (bool b : bits)
        v = v << 1 | (b ? 1 : 0);
    return v;
}

class I2sDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override { kCodec.Reset(m.Settings()); }

    std::vector<Rec> Run(const testsignals::SignalTrace& t)
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&bus->Record());
        m.SyncItemTable();
        result = DecodeI2s(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }
    // The words of a generated stream at their positions, after the idle record at the start.
    static std::vector<Rec> Expected(const I2sSignal& g)
    {
        std::vector<Rec> out = {{1, U, 1}};
        for (const testsignals::I2sWord& w : g.Words())
            out.push_back({w.position, w.left ? L : R, ValueOf(w.bits)});
        return out;
    }

    I2sModule& m = I2sModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

std::vector<std::vector<bool>> Words(std::initializer_list<uint64_t> values, int bits)
{
    std::vector<std::vector<bool>> out;
    for (uint64_t v : values)
        out.push_back(I2sSignal::BitsOf(v, bits));
    return out;
}

} // namespace

TEST_F(I2sDecode, WordsInEveryFormatAtTheirEdges)
{
    const struct {
        const char* name;
        I2sFormat format;
        int bits;
        int slot;
        int lengthIndex;
    } cases[] = {
        {"I2S, 16 bits, 32 clocks a frame", I2sFormat::Standard, 16, 16, 0},
        {"I2S, 24 bits in 32-clock half-frames", I2sFormat::Standard, 24, 32, 2},
        {"left-justified, 20 bits", I2sFormat::Left, 20, 24, 1},
        {"right-justified, 32 bits", I2sFormat::Right, 32, 32, 3},
        {"right-justified, 16 bits in 20-clock half-frames", I2sFormat::Right, 16, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        m.SetSetting(Format, static_cast<int>(c.format));
        m.SetSetting(DataLengthIndex, c.lengthIndex);
        const uint64_t mask = (uint64_t{1} << c.bits) - 1;
        I2sSignal g({25e6, 3.072e6, c.bits, c.slot, c.format});
        g.Stream(Words({0x1234ABCD & mask, 0xF00F0FF0 & mask, 0x80000001 & mask, 0x7FFFFFFE & mask}, c.bits));
        EXPECT_EQ(Run(g.Finish(g.Position() + 16)), Expected(g));
        EXPECT_TRUE(result);
    }
}

TEST_F(I2sDecode, WithTheRangeOffNoBitIsTakenPastTheBarDp)
{
    // The bar Dp at the third word-select edge, the range not in use: the
    // first two words are whole, every later half-frame is an Error.
    for (I2sFormat format : {I2sFormat::Left, I2sFormat::Right}) {
        SCOPED_TRACE(static_cast<int>(format));
        kCodec.Reset(m.Settings());
        m.SetSetting(Format, static_cast<int>(format));
        I2sSignal g({25e6, 3.072e6, 16, 20, format});
        g.Stream(Words({0x1234, 0xF00F, 0x8001, 0x7FFE, 0x0F0F, 0x5555}, 16));
        bus = std::make_unique<testsignals::TraceRecord>(g.Finish(g.Position() + 16));
        CBPOParamters& r = bus->Record();
        r.m_bDecodeRange = false;
        r.m_nRangeEnd = g.Words()[2].position;
        m.AttachBusRecord(&r);
        m.SyncItemTable();
        DecodeI2s(m, r);
        std::vector<Rec> want = Expected(g);
        for (size_t i = 3; i < want.size(); ++i)
            want[i] = {want[i].pos, ERR, 0};
        EXPECT_EQ(testsignals::Records(m.MainStore()), want);
    }
}

TEST_F(I2sDecode, ShortHalfFramesKeepTheirBitsAtTheTop)
{
    // 16-bit words in half-frames of 10 clocks: the words arrive cut ("I2S" loses one
    // more to the skipped first edge; the bit after the window is 0).
    const struct {
        I2sFormat format;
        int kept; // bits of each word that reach the decoder
    } cases[] = {{I2sFormat::Standard, 9}, {I2sFormat::Left, 10}, {I2sFormat::Right, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        kCodec.Reset(m.Settings());
        m.SetSetting(Format, static_cast<int>(c.format));
        I2sSignal g({25e6, 3.072e6, 16, 10, c.format});
        // The generator places all 16 bits from the word's first period on; a short slot cuts them.
        std::vector<std::vector<bool>> words = Words({0xA5C3, 0x5A3C}, 16);
        g.Stream(words);
        const std::vector<Rec> got = Run(g.Finish(g.Position() + 16));
        ASSERT_GE(got.size(), 3u);
        // "I2S" and "Left" keep the first bits sent, "Right" the last ones, shifted to the top.
        const auto top = [&](const std::vector<bool>& bits, int from) {
            int64_t v = 0;
            for (int i = 0; i < c.kept; ++i)
                v = v << 1 | (bits[static_cast<size_t>(from + i)] ? 1 : 0);
            return v << (16 - c.kept);
        };
        const int from = c.format == I2sFormat::Right ? 16 - c.kept : 0;
        EXPECT_EQ(got[1].value, top(words[0], from)) << got[1];
        EXPECT_EQ(got[1].kind, L);
        EXPECT_EQ(got[2].kind, R);
    }
}

TEST_F(I2sDecode, LongWordsBecomeHexTexts)
{
    m.SetSetting(DataLengthIndex, 4);
    m.SetSetting(CustomDataLength, 100);
    m.SetSetting(Format, 1);
    std::vector<bool> left(100, false), right(100, true);
    left[0] = left[99] = true;
    I2sSignal g({25e6, 3.072e6, 100, 0, I2sFormat::Left});
    g.Stream({left, right});
    bus = std::make_unique<testsignals::TraceRecord>(g.Finish(g.Position() + 16));
    m.AttachBusRecord(&bus->Record());
    m.SyncItemTable();
    ASSERT_TRUE(DecodeI2s(m, bus->Record()));
    const CBusDataArray& store = m.MainStore();
    ASSERT_GE(store.GetAryCount(), 3);
    EXPECT_EQ(store.GetBusFlagByAry(1), kind::LeftText);
    EXPECT_EQ(store.GetBusFlagByAry(2), kind::RightText);
    const auto text = [&](int i) { return std::string(m.Texts().GetAt(static_cast<int>(store.GetBusCByAry(i)))->m_szText); };
    EXPECT_EQ(text(1), "0x8000000000000000000000001");
    EXPECT_EQ(text(2), "0xFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(text(1).size(), 27u);
    EXPECT_EQ(store.GetBusAByAry(1), 4);
}

TEST(I2sHex, GroupsOfFourFromTheEnd)
{
    const struct {
        const char* bits;
        const char* hex;
    } cases[] = {{"10100000000000000011", "0xA0003"}, {"1", "0x1"}, {"11111", "0x1F"}, {"0000", "0x0"}, {"", "0x"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatBitsAsHex(c.bits), c.hex) << c.bits;
}

TEST_F(I2sDecode, IdleAndErrorRecords)
{
    // Word-select transitions all before the start: one Unknown at the start.
    I2sSignal g;
    g.Stream(Words({0x1111, 0x2222}, 16));
    testsignals::SignalTrace t = g.Finish(g.Position() + 400);
    bus = std::make_unique<testsignals::TraceRecord>(t);
    CBPOParamters& r = bus->Record();
    r.m_bDecodeRange = true;
    r.m_nRangeStart = g.Position() + 100;
    r.m_nRangeEnd = t.length;
    m.AttachBusRecord(&r);
    DecodeI2s(m, r);
    EXPECT_EQ(testsignals::Records(m.MainStore()), (std::vector<Rec>{{g.Position() + 100, U, 1}}));

    // Half-frames without a clock give an Error each; the Unknown is not repeated.
    testsignals::SignalTrace noClock = g.Finish(g.Position() + 16);
    noClock.channels[1] = {0};
    const std::vector<Rec> got = Run(noClock);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], (Rec{1, U, 1}));
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(got[i].kind, ERR) << i;
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_FALSE(got[i].kind == U && got[i - 1].kind == U);

    // Fewer than three channels: false, the opening record (value 0) stays.
    testsignals::SignalTrace two = t;
    two.channels.pop_back();
    EXPECT_EQ(Run(two), (std::vector<Rec>{{1, U, 0}}));
    EXPECT_FALSE(result);
}

TEST_F(I2sDecode, DspFrames)
{
    m.SetSetting(Format, 3);
    // Exactly 2N sampling edges after each pulse: a left and a right word, an Unknown (value 0)
    // at each pulse.
    I2sSignal g({25e6, 3.072e6, 16, 0, I2sFormat::Dsp});
    g.Stream(Words({0xCAFE, 0xBEEF, 0x0102, 0x0304}, 16));
    const std::vector<Rec> got = Run(g.Finish(g.Position() + 16));
    std::vector<Rec> words, want;
    for (const Rec& rec : got)
        if (rec.kind != U)
            words.push_back(rec);
        else
            EXPECT_EQ(rec.value, 0);
    for (const testsignals::I2sWord& w : g.Words())
        want.push_back({w.position, w.left ? L : R, ValueOf(w.bits)});
    EXPECT_EQ(words, want);
    for (size_t i = 1; i < got.size(); ++i)
        if (got[i].kind == L) {
            EXPECT_EQ(got[i - 1].kind, U) << i;
        }

    // 2N + 3 edges: an Unknown at edge 2N + 1.
    kCodec.Reset(m.Settings());
    m.SetSetting(Format, 3);
    I2sSignal x({25e6, 3.072e6, 16, 35, I2sFormat::Dsp});
    x.Stream(Words({0x00FF, 0xFF00}, 16));
    const std::vector<Rec> extra = Run(x.Finish(x.Position() + 16));
    const uint32_t edge33 = x.Words()[0].position + 32 * x.BitSamples();
    bool found = false;
    for (size_t i = 0; i < extra.size(); ++i)
        if (extra[i].pos == edge33 && extra[i].kind == U)
            found = i > 0 && extra[i - 1].kind == R;
    EXPECT_TRUE(found);
}

TEST_F(I2sDecode, OutOfRangeSettingsAndMissingChannels)
{
    I2sSignal g;
    g.Stream(Words({0x1357, 0x2468}, 16));
    const testsignals::SignalTrace t = g.Finish(g.Position() + 16);
    // A custom length outside 1..256 decodes as 16; a format outside 0..3 as "I2S".
    m.SetSetting(DataLengthIndex, 9);
    for (int64_t n : {0, -5, 257, 32767, 70000}) {
        SCOPED_TRACE(n);
        m.SetSetting(CustomDataLength, n);
        m.SetSetting(Format, 9);
        EXPECT_EQ(Run(t), Expected(g));
    }
    // A data channel missing from the settings: the bus's third channel, its number stored.
    kCodec.Reset(m.Settings());
    m.SetSetting(DataChannel, 17);
    EXPECT_EQ(Run(t), Expected(g));
    EXPECT_EQ(m.Setting(DataChannel), 2);
}

TEST_F(I2sDecode, HostileInputEndsWithinTheCapture)
{
    std::mt19937_64 rng(442);
    const auto tune = [&] {
        if (rng() % 2) {
            m.SetSetting(WordSelectChannel, rng() % 4);
            m.SetSetting(ClockChannel, rng() % 4);
            m.SetSetting(DataChannel, rng() % 4);
            m.SetSetting(Format, rng() % 5);
            m.SetSetting(DataLengthIndex, rng() % 6);
            m.SetSetting(CustomDataLength, rng() % 300);
        }
    };
    const auto decode = [&](CBPOParamters& r) {
        m.AttachBusRecord(&r);
        m.SyncItemTable();
        DecodeI2s(m, r);
    };
    // Texts stay inside their 128-byte items.
    const auto texts = [&](const std::vector<Rec>&, const testsignals::SignalTrace&) {
        for (int i = 0; i < m.Texts().GetCount(); ++i)
            if (std::strlen(m.Texts().GetAt(i)->m_szText) >= 128)
                return std::string("a text past its item");
        return std::string();
    };
    EXPECT_EQ(testsignals::HostileDecodes(rng, 800, testsignals::kHostileShape, {m.Settings(), kSettingsSize}, tune, decode, m.MainStore(), 4000,
                                          texts),
              "");
}

TEST_F(I2sDecode, EmptyAndOneEdgeLinesGiveOneUnknown)
{
    const std::vector<std::vector<uint32_t>> lines = {{}, {0}, {37}};
    for (int format = 0; format < 4; ++format)
        for (const auto& line : lines) {
            SCOPED_TRACE(testing::Message() << format << " " << line.size());
            m.SetSetting(Format, format);
            const std::vector<Rec> got = Run({200, 1e6, {line, line, line}});
            ASSERT_LE(got.size(), 1u);
            for (const Rec& rec : got)
                EXPECT_EQ(rec.kind, U);
        }
}

// Words in every format on an SCLK of three to five samples a period: every
// word as sent, at its edges.
TEST_F(I2sDecode, WordsAtThreeToFiveSamplesAClockPeriod)
{
    for (const double samples : {3.0, 4.0, 5.0}) {
        for (const I2sFormat format : {I2sFormat::Standard, I2sFormat::Left, I2sFormat::Right}) {
            SCOPED_TRACE(testing::Message() << samples << " samples a clock, format " << static_cast<int>(format));
            kCodec.Reset(m.Settings());
            m.SetSetting(Format, static_cast<int>(format));
            m.SetSetting(DataLengthIndex, 0);
            I2sSignal g({5e6, 5e6 / samples * (1 - 1e-9), 16, 16, format});
            ASSERT_EQ(g.BitSamples(), static_cast<uint32_t>(samples));
            g.Stream(Words({0x1234, 0xF00F, 0x8001, 0x7FFE, 0xA5A5, 0x0F0F}, 16));
            EXPECT_EQ(Run(g.Finish(g.Position() + 16)), Expected(g));
        }
    }
}
