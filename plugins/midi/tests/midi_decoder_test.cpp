// The MIDI decoder core over generated lines: channel, channel-mode, system
// and real-time messages, errors, the sample point, time texts and hostile
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "busmodule/time_text.h"
#include "midi_module.h"
#include "testsignals/midi_signal.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;
using namespace midimod;

namespace {

constexpr int16_t U = kind::Unknown, B = kind::Boundary, M = kind::MessageStart, CH = kind::Channel,
                  P = kind::Pitch, V = kind::Velocity, D = kind::Data, ERR = kind::Error;

// 1 MHz: a bit of 32 us is exactly 32 samples.
constexpr uint32_t kT = 32;

class MidiDecode : public ::testing::Test {
protected:
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override { m.ResetSettings(); }

    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& edit = {})
    {
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        r.m_nRangeEnd = t.length;
        if (edit)
            edit(r);
        m.AttachBusRecord(&r);
        m.ResetTextList();
        result = DecodeMidi(m, r);
        return testsignals::Records(m.MainStore());
    }

    // Bytes back to back after an idle line, then idle; their start edges.
    testsignals::SignalTrace Line(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& starts)
    {
        testsignals::UartSignal g(testsignals::MidiUartLine(1e6));
        g.Idle(200);
        starts = testsignals::MidiBytes(g, bytes);
        g.Idle(300);
        return g.Finish(g.Position());
    }

    // The text of record i.
    std::string TextOf(int i) { return m.Texts().GetText(static_cast<int>(m.MainStore().GetBusCByAry(i))); }
    // Each byte as the records give it, with its place: status bytes by their text, data bytes
    // by value; an error record fails the case.
    std::vector<std::pair<uint32_t, int>> DecodedBytes()
    {
        std::vector<std::pair<uint32_t, int>> got;
        const CBusDataArray& st = m.MainStore();
        for (int i = 0; i < st.GetAryCount(); ++i) {
            const int k = st.GetBusFlagByAry(i);
            if (k >= kind::NoteOff && k <= kind::SystemExclusive)
                got.emplace_back(st.GetBusPosByAry(i), std::stoi(TextOf(i).substr(2), nullptr, 16));
            else if (k == P || k == V)
                got.emplace_back(st.GetBusPosByAry(i), static_cast<int>(st.GetBusDataByAry(i)));
            else if (k == ERR)
                ADD_FAILURE() << "Error record at " << st.GetBusPosByAry(i);
        }
        return got;
    }

    MidiModule& m = MidiModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    bool result = false;
};

// A status byte's records (a channel message when kind < 5008 and with
// `channel`): Unknown at the previous end, boundary, message start, the
// message, boundary and Channel at C4, boundary at its end.
void AddStatus(std::vector<Rec>& out, uint32_t previousEnd, uint32_t s, int16_t message, int channel = -1,
               bool opens = true)
{
    if (opens)
        out.push_back({previousEnd, U, 0});
    out.push_back({s, B, 0});
    if (opens)
        out.push_back({s, M, 0});
    out.push_back({s, message, 0});
    if (channel >= 0) {
        out.push_back({s + 5 * kT, B, 0});
        out.push_back({s + 5 * kT, CH, channel});
    }
    out.push_back({s + 10 * kT, B, 0});
}

void AddData(std::vector<Rec>& out, uint32_t s, int16_t kind, int64_t value)
{
    out.push_back({s, B, 0});
    out.push_back({s, kind, value});
    out.push_back({s + 10 * kT, B, 0});
}

} // namespace

TEST_F(MidiDecode, NoteOnGivesItsRecordsAndText)
{
    std::vector<uint32_t> s;
    const auto got = Run(Line({0x90, 0x3C, 0x40}, s));
    std::vector<Rec> want = {{1, U, 1}};
    AddStatus(want, 1, s[0], kind::NoteOn, 0);
    AddData(want, s[1], P, 0x3C);
    AddData(want, s[2], V, 0x40);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(result);
    ASSERT_GT(got.size(), 4u);
    EXPECT_EQ(TextOf(4), "0X90");
    EXPECT_EQ(m.MainStore().GetBusAByAry(4), 50);
    EXPECT_EQ(m.MainStore().GetBusAByAry(5), 8);
}

TEST_F(MidiDecode, MessageTable)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(std::vector<Rec>&, const std::vector<uint32_t>&)> want;
    } cases[] = {
        {"running status is not taken: Error",
         {0x93, 0x3C, 0x40, 0x3E, 0x40},
         [](auto& w, const auto& s) {
             AddStatus(w, 1, s[0], kind::NoteOn, 3);
             AddData(w, s[1], P, 0x3C);
             AddData(w, s[2], V, 0x40);
             AddData(w, s[3], ERR, 0x3E);
             AddData(w, s[4], ERR, 0x40);
         }},
        {"system exclusive closed by 0xF7",
         {0xF0, 0x01, 0x02, 0xF7},
         [](auto& w, const auto& s) {
             AddStatus(w, 1, s[0], kind::SystemExclusive);
             AddData(w, s[1], D, 0x01);
             AddData(w, s[2], D, 0x02);
             AddStatus(w, 0, s[3], kind::EndOfExclusive, -1, false);
         }},
        {"0xF7 after a channel message opens a packet",
         {0xC5, 0x11, 0xF7},
         [](auto& w, const auto& s) {
             AddStatus(w, 1, s[0], kind::ProgramChange, 5);
             AddData(w, s[1], kind::ProgramSelection, 0x11);
             AddStatus(w, s[1] + 10 * kT, s[2], kind::EndOfExclusive);
         }},
        {"clock inside a Note On",
         {0x90, 0x3C, 0xF8, 0x40},
         [](auto& w, const auto& s) {
             AddStatus(w, 1, s[0], kind::NoteOn, 0);
             AddData(w, s[1], P, 0x3C);
             AddStatus(w, s[1] + 10 * kT, s[2], kind::MidiClock);
             AddData(w, s[3], ERR, 0x40);
         }},
        {"song position and song select",
         {0xF2, 0x10, 0x20, 0xF3, 0x05, 0x06},
         [](auto& w, const auto& s) {
             AddStatus(w, 1, s[0], kind::SongPositionPointer);
             AddData(w, s[1], D, 0x10);
             AddData(w, s[2], D, 0x20);
             AddStatus(w, s[2] + 10 * kT, s[3], kind::SongSelect);
             AddData(w, s[4], kind::SongNumber, 0x05);
             AddData(w, s[5], ERR, 0x06);
         }},
        {"a data byte with no message",
         {0x42},
         [](auto& w, const auto& s) {
             w.push_back({s[0], B, 0});
             w.push_back({s[0], M, 0});
             w.push_back({s[0], ERR, 0x42});
             w.push_back({s[0] + 10 * kT, U, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> s;
        const auto got = Run(Line(c.bytes, s));
        std::vector<Rec> want = {{1, U, 1}};
        c.want(want, s);
        EXPECT_EQ(got, want);
    }
    // An undefined system status is Reserved with its value.
    std::vector<uint32_t> s;
    const auto got = Run(Line({0xF4}, s));
    EXPECT_EQ(got[4], (Rec{s[0], kind::Reserved, 0xF4}));
}

TEST_F(MidiDecode, ChannelModeMessagesAreRelabelled)
{
    const struct {
        uint8_t controller, value;
        int16_t mode;
    } cases[] = {{0x7B, 0x00, kind::AllNotesOff}, {0x7A, 0x7F, kind::LocalControl}, {0x7C, 0, kind::OmniOff},
                 {0x7D, 0, kind::OmniOn},         {0x7E, 0x01, kind::Mono},          {0x7F, 0, kind::Poly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controller);
        std::vector<uint32_t> s;
        const auto got = Run(Line({0xB2, c.controller, c.value}, s));
        // The status's records from its start on are told again: message start,
        // the mode message with the status text, Channel and the end boundary.
        const std::vector<Rec> want = {{1, U, 1},
                                       {1, U, 0},
                                       {s[0], M, 0},
                                       {s[0], c.mode, 0},
                                       {s[0] + 5 * kT, CH, 2},
                                       {s[0] + 10 * kT, B, 0},
                                       {s[1], D, c.controller},
                                       {s[1] + 10 * kT, B, 0},
                                       {s[2], B, 0},
                                       {s[2], D, c.value},
                                       {s[2] + 10 * kT, B, 0}};
        EXPECT_EQ(got, want);
        EXPECT_EQ(TextOf(3), "0XB2");
        const CBusDataArray& st = m.MainStore();
        for (int n : {st.m_data.GetSize(), st.m_kinds.GetSize(), st.m_colours.GetSize(), st.m_a.GetSize(),
                      st.m_b.GetSize(), st.m_c.GetSize(), st.m_d.GetSize()})
            EXPECT_EQ(n, st.m_positions.GetSize());
    }
    // Controllers below 122 are plain Control Change.
    std::vector<uint32_t> s;
    const auto got = Run(Line({0xB0, 0x07, 0x64}, s));
    std::vector<Rec> want = {{1, U, 1}};
    AddStatus(want, 1, s[0], kind::ControlChange, 0);
    AddData(want, s[1], kind::ParameterNumber, 7);
    AddData(want, s[2], kind::Setting, 0x64);
    EXPECT_EQ(got, want);
}

TEST_F(MidiDecode, SamplePointChoosesWhereEachBitIsRead)
{
    // A byte whose first data bit turns high at 78 % of the bit and whose
    // second is low for its first 6 samples.
    testsignals::ChannelLine line(false);
    const uint32_t s = 100;
    line.SetLevel(s, true);                  // start bit
    line.SetLevel(s + kT, false);            // data bit 1: 1 ...
    line.SetLevel(s + kT + 25, true);        // ... then 0
    line.SetLevel(s + 2 * kT, false);        // data bit 2: 1 for 6 samples ...
    line.SetLevel(s + 2 * kT + 6, true);     // ... then 0, and bits 3-8 0
    line.SetLevel(s + 9 * kT, false);        // stop bit
    const testsignals::SignalTrace t{2000, 1e6, {line.Transitions()}};
    const struct {
        int64_t point;
        int64_t value;
    } cases[] = {{0, 0x01}, {1, 0x01}, {4, 0x00}, {7, 0x03}, {-1, 0x03}};
    for (const auto& c : cases) {
        m.SetSetting(SamplePoint, c.point);
        const auto got = Run(t);
        ASSERT_EQ(got.size(), 5u) << c.point;
        EXPECT_EQ(got[3], (Rec{s, ERR, c.value})) << c.point;
    }
}

TEST_F(MidiDecode, FractionalBitTimesReadEveryByteWhereItStarts)
{
    // Note On messages and real-time bytes back to back, as a transmitter
    // sends them on its own clock: a bit of 3.2 or 7.3 samples puts the bit
    // edges at every fraction of a sample.
    std::mt19937 rng(125);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 150; ++i) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(0x90 | (rng() % 16)), static_cast<uint8_t>(rng() % 128),
                                   static_cast<uint8_t>(rng() % 128)});
        if (rng() % 4 == 0)
            bytes.push_back(0xF8);
    }
    const struct {
        double samplesPerBit, phase;
        int64_t samplePoint;
    } cases[] = {{3.2, 200.0, 1}, {3.2, 200.37, 1}, {3.2, 200.81, 4}, {3.2, 200.5, 0},
                 {7.3, 200.0, 1}, {7.3, 200.66, 1}, {7.3, 200.15, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samplesPerBit << " samples a bit, phase " << c.phase << ", point "
                                        << c.samplePoint);
        m.SetSetting(SamplePoint, c.samplePoint);
        const testsignals::MidiStream line =
            testsignals::MidiStreamAt(c.samplesPerBit * 31250.0, c.phase, bytes, {});
        Run(line.trace);
        const std::vector<std::pair<uint32_t, int>> got = DecodedBytes();
        std::vector<std::pair<uint32_t, int>> want;
        for (size_t i = 0; i < bytes.size(); ++i)
            want.emplace_back(line.starts[i], bytes[i]);
        EXPECT_EQ(got, want);
    }
}

TEST_F(MidiDecode, FramingErrorsAndTheRangeEnd)
{
    // A high stop bit: the search goes on after the start edge.
    testsignals::UartSignal g(testsignals::MidiUartLine(1e6));
    g.Idle(200);
    g.CharacterBadStop(0x00);
    g.Idle(100);
    const auto s = testsignals::MidiBytes(g, {0x80, 0x40, 0x00});
    g.Idle(300);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    auto got = Run(t);
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[1], (Rec{1, U, 0}));
    EXPECT_EQ(got[2], (Rec{s[0], B, 0}));
    EXPECT_EQ(got[4], (Rec{s[0], kind::NoteOff, 0}));

    // The range ends inside the last byte's stop bit: Unknown at its start
    // bit, and the decode ends.
    got = Run(t, [&](CBPOParamters& r) { r.m_nRangeEnd = s[2] + 9 * kT + 10; });
    EXPECT_EQ(got.back(), (Rec{s[2], U, 0}));
    // With the range flag records stop at Dp.
    got = Run(t, [&](CBPOParamters& r) {
        r.m_bDecodeRange = true;
        r.m_nRangeStart = s[0] - 5;
        r.m_nRangeEnd = s[1] + 3 * kT;
    });
    EXPECT_EQ(got.front(), (Rec{s[0] - 5, U, 1}));
    for (const Rec& r : got)
        EXPECT_LE(r.pos, s[1] + 3 * kT);
}

TEST_F(MidiDecode, ChannelsAndSamplingRates)
{
    std::vector<uint32_t> s;
    testsignals::SignalTrace t = Line({0x90, 0x3C, 0x40}, s);
    // No channel: the opening record and false.
    testsignals::SignalTrace none{t.length, t.sampleRate, {}};
    EXPECT_EQ(Run(none), (std::vector<Rec>{{1, U, 1}}));
    EXPECT_FALSE(result);
    // The configured channel, else the first (written back).
    t.channels.insert(t.channels.begin(), std::vector<uint32_t>{0, 0});
    m.SetSetting(MidiChannel, 1);
    EXPECT_EQ(Run(t).size(), 14u);
    m.SetSetting(MidiChannel, 7);
    EXPECT_EQ(Run(t).size(), 1u);
    EXPECT_EQ(m.Setting(MidiChannel), 0);
    // A sampling rate that gives a bit below one sample decodes nothing.
    for (double fs : {0.0, -1e6, 2e4}) {
        testsignals::SignalTrace u = t;
        u.sampleRate = fs;
        EXPECT_EQ(Run(u), (std::vector<Rec>{{1, U, 1}})) << fs;
        EXPECT_TRUE(result);
    }
}

TEST(MidiTimeText, UnitsAndBareNumbers)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"250NS", 250e-9}, {"250ns", 250e-9}, {"0.25US", 250e-9}, {"0.25us", 250e-9},
                 {"250", 250e-9},   {"1S", 1.0},       {"1s", 1.0},        {"32us", 32e-6},
                 {"2ms", 2e-3},     {"3ks", 3e3},      {"", 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(timetext::ParseTimeText(c.text), c.seconds, c.seconds * 1e-12) << c.text;
    MidiModule& m = MidiModule::Instance();
    testsignals::TraceRecord bus({100, 4e6, {}});
    m.AttachBusRecord(&bus.Record());
    EXPECT_DOUBLE_EQ(m.TimeTextToSamples("250NS"), 1.0);
    EXPECT_DOUBLE_EQ(m.TimeTextToSamples(kMidiBitTime), 128.0);
}

TEST_F(MidiDecode, HostileInputEndsWithinTheLimit)
{
    static constexpr double kHostileRates[] = {0.0, 2.5e5, 5e5, 1e6, 2e6};
    std::mt19937_64 rng(47);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        const testsignals::SignalTrace t = testsignals::RandomTrace(rng, {40000, 3, 500, 150, kHostileRates});
        for (int i = 0; i < kSettingsSize; ++i)
            m.Settings()[i] = static_cast<uint8_t>(rng());
        if (rng() % 2)
            m.SetSetting(SamplePoint, rng() % 5);
        uint32_t limit = 0;
        const auto got = Run(t, [&](CBPOParamters& r) {
            testsignals::RandomizeBars(r, rng, 40000);
            if (rng() % 3 == 0)
                r.m_nRangeEnd = 0xFFFFFFFFu; // a bar far past the capture
            limit = r.m_bDecodeRange ? std::min(r.m_nRangeEnd, t.length) : t.length;
        });
        for (const Rec& rec : got)
            ASSERT_LE(rec.pos, limit);
        const CBusDataArray& st = m.MainStore();
        ASSERT_EQ(st.m_c.GetSize(), st.m_positions.GetSize());
        for (int i = 0; i < st.GetAryCount(); ++i)
            if (st.GetBusAByAry(i) == 50) {
                ASSERT_LT(static_cast<int>(st.GetBusCByAry(i)), m.Texts().GetCount());
            }
    }
}

// Note On messages and real-time bytes read at the rate table's low and
// fractional rates, the sender's clock 2 % slow and 2 % fast and at any
// phase: every byte as sent, where it starts, no error, and every record as
// from a sender on time.
TEST_F(MidiDecode, EveryByteAtLowRatesWithTheSendersClockOff)
{
    std::mt19937 rng(138);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 20; ++i) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(0x90 | (rng() % 16)), static_cast<uint8_t>(rng() % 128),
                                   static_cast<uint8_t>(rng() % 128)});
        if (rng() % 4 == 0)
            bytes.push_back(0xF8);
    }
    for (const testsignals::RateCase& rc : testsignals::WithLowRates(testsignals::RateTable(144, false, 0.02))) {
        SCOPED_TRACE(::testing::Message() << rc.samplesPerBit << " samples a bit, clock " << rc.clock.offset
                                          << ", phase " << rc.clock.phase);
        m.ResetSettings();
        std::vector<uint32_t> starts;
        auto line = [&](const testsignals::SenderClock& clock) {
            testsignals::UartLine l = testsignals::MidiUartLine(rc.samplesPerBit * 31250.0);
            l.clock = clock;
            testsignals::UartSignal g(l);
            g.Idle(40);
            starts = testsignals::MidiBytes(g, bytes);
            g.Idle(40);
            return g.Finish(g.Position());
        };
        const std::vector<Rec> onTime = Run(line({0, rc.clock.phase}));
        const std::vector<Rec> all = Run(line(rc.clock));
        const std::vector<std::pair<uint32_t, int>> got = DecodedBytes();
        std::vector<std::pair<uint32_t, int>> want;
        for (size_t i = 0; i < bytes.size(); ++i)
            want.emplace_back(starts[i], bytes[i]);
        EXPECT_EQ(got, want);
        // Every record, boundaries and Unknowns included, as a sender on time
        // at that phase gives them.
        EXPECT_EQ(testsignals::KindsAndValues(all), testsignals::KindsAndValues(onTime));
    }
}
