// The parallel-port decoder core against the shared line generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "lpt_module.h"
#include "testsignals/lpt_signal.h"
#include "testsignals/trace_record.h"

using testsignals::LptChannels;
using testsignals::LptEvent;
using testsignals::LptLine;
using testsignals::LptSignal;
using testsignals::Rec;
using namespace lpt;

namespace {

// This kind opens every expected list and also closes each event, so a decoded pulse shows up as
// two records: the event at its start and a U record at its end.
constexpr int16_t U = kind::Unknown;

// The table is indexed by the enumerator's number, so its entries must stay in the order in which
// LptEvent declares its values. There is no range check: a new enumerator without a new entry here
// would read past the array.
int16_t KindOf(LptEvent e)
{
    static constexpr int16_t kKinds[] = {kind::Write,    kind::Read,        kind::Ack,         kind::PaperEnd,
                                         kind::Unselect, kind::Autofeed,    kind::Error,       kind::Initial,
                                         kind::Interrupt, kind::WriteData,  kind::ReadData,    kind::WriteAddress,
                                         kind::ReadAddress, kind::EcpActive, kind::Forward,    kind::Reverse};
    return kKinds[static_cast<int>(e)];
}

// The settings field of each generator line per mode (-1: none).
int SppField(LptLine l)
{
    switch (l) {
    case LptLine::Strobe: return SppStrobeChannel;
    case LptLine::Ack: return SppAckChannel;
    case LptLine::Busy: return SppBusyChannel;
    case LptLine::PaperEnd: return SppPaperEndChannel;
    case LptLine::Select: return SppSelectChannel;
    case LptLine::Autofeed: return SppAutofeedChannel;
    case LptLine::Error: return SppErrorChannel;
    case LptLine::Init: return SppInitChannel;
    case LptLine::Selin: return SppSelinChannel;
    default: return -1;
    }
}
int EppField(LptLine l)
{
    switch (l) {
    case LptLine::Write: return EppWriteChannel;
    case LptLine::Wait: return EppWaitChannel;
    case LptLine::DataStb: return EppDataStrobeChannel;
    case LptLine::AddrStb: return EppAddrStrobeChannel;
    case LptLine::Interrupt: return EppInterruptChannel;
    case LptLine::Init: return EppInitChannel;
    default: return -1;
    }
}
int EcpField(LptLine l)
{
    switch (l) {
    case LptLine::HostClk: return EcpHostClkChannel;
    case LptLine::PeriphClk: return EcpPeriphClkChannel;
    case LptLine::PeriphAck: return EcpPeriphAckChannel;
    case LptLine::AckReverse: return EcpAckReverseChannel;
    case LptLine::HostAck: return EcpHostAckChannel;
    case LptLine::XFlag: return EcpXFlagChannel;
    case LptLine::PeriphRequest: return EcpPeriphRequestChannel;
    case LptLine::ReverseRequest: return EcpReverseRequestChannel;
    case LptLine::Active1284: return Ecp1284ActiveChannel;
    default: return -1;
    }
}

// DB0 to DB7 take channels 0 to 7 and the listed lines follow in order from 8, so here Strobe is 8
// and Selin is 16. Lines that are not listed stay at -1.
const LptChannels kSpp = testsignals::ConsecutiveLptChannels(
    0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy, LptLine::PaperEnd, LptLine::Select, LptLine::Autofeed,
        LptLine::Error, LptLine::Init, LptLine::Selin});
// Strobe, Ack and Busy end at channel 10, which makes this the smallest bus on which the SPP
// fallback is expected to decode.
const LptChannels kSpp11 = testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy});
const LptChannels kEpp = testsignals::ConsecutiveLptChannels(
    0, {LptLine::Write, LptLine::Wait, LptLine::DataStb, LptLine::AddrStb, LptLine::Interrupt, LptLine::Init});
const LptChannels kEcp = testsignals::ConsecutiveLptChannels(
    0, {LptLine::HostClk, LptLine::PeriphClk, LptLine::PeriphAck, LptLine::AckReverse, LptLine::HostAck});

// Returns the bus size that the map needs: the highest channel number plus one. Unmapped lines
// hold -1 and cannot win the maximum; kSpp11 peaks at 10 and gives 11.
int Channels(const LptChannels& map)
{
    return 1 + *std::max_element(map.begin(), map.end());
}

// The module is a single instance shared by all the tests, so its settings outlive a test. They
// are reset on both sides of each test, to keep one test's channel numbers out of the next and out
// of other suites in the same binary.
class LptDecode : public ::testing::Test {
protected:
    void SetUp() override { kCodec.Reset(m.Settings()); }
    void TearDown() override { kCodec.Reset(m.Settings()); }

    // Channel fields of the mode from the map (DB7 from DB7's channel).
    void Configure(int mode, const LptChannels& map)
    {
        m.SetSetting(Mode, mode);
        // A mode has fields only for the two ends of the data bus. DB1 to DB6 are not stored and
        // must be numbered consecutively after DB0.
        const int db0 = mode == 1 ? EppDataChannel : mode == 2 ? EcpDataChannel : SppDataChannel;
        const int db7 = mode == 1 ? EppDataEndChannel : mode == 2 ? EcpDataEndChannel : SppDataEndChannel;
        m.SetSetting(db0, map[0]);
        m.SetSetting(db7, map[7]);
        // Indexes 0 to 7 of the map are the data lines, handled above, so the control lines start
        // at 8.
        for (int l = 8; l < testsignals::kLptLineCount; ++l) {
            const auto line = static_cast<LptLine>(l);
            const int f = mode == 1 ? EppField(line) : mode == 2 ? EcpField(line) : SppField(line);
            // Both tests are needed: f is negative when the mode has no field for the line, and
            // the map entry is negative when the line is not on this bus.
            if (f >= 0 && map[static_cast<size_t>(l)] >= 0)
                m.SetSetting(f, map[static_cast<size_t>(l)]);
        }
    }

    // Builds a record from the trace, lets the caller edit it, then attaches and decodes it. The
    // records come back as the return value, while DecodeLpt's own return value is left in result.
    // Settings must be in place before the call.
    std::vector<Rec> Run(const testsignals::SignalTrace& t, const std::function<void(CBPOParamters&)>& adjust = {})
    {
        // The record is kept in the fixture and not in a local because the module is handed its
        // address and the store is read after decoding.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        // The edit comes before attaching, so the module never sees the record without the changed
        // range or unknown size.
        if (adjust)
            adjust(bus->Record());
        m.AttachBusRecord(&bus->Record());
        result = DecodeLpt(m, bus->Record());
        return testsignals::Records(m.MainStore());
    }

    LptModule& m = LptModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
    // Holds the outcome of the latest Run, so it has to be checked before the next one.
    bool result = false;
};

// What a decoder must give for the generator's fields: the opening marker, then each event and its end.
std::vector<Rec> Expected(const LptSignal& g, uint32_t start = 1)
{
    // A write from 12 to 22 with value 0x42 gives {1, U, 0}, {12, Write, 0x42}, {22, U, 0}. Field
    // i therefore sits at index 1 + 2i and its end at 2 + 2i, which the ECP phase flag case relies
    // on.
    std::vector<Rec> want{{start, U, 0}};
    for (const testsignals::LptField& f : g.Fields()) {
        want.push_back({f.position, KindOf(f.event), f.value});
        want.push_back({f.end, U, 0});
    }
    return want;
}

} // namespace

// SPP: bus sizes, writes and reads, Busy, skips, the start and the range end, the fallback.
TEST_F(LptDecode, SppTable)
{
    // One row: traffic draws the signal, adjust edits the finished record, and want replaces the
    // generator's own fields where the decoder is meant to report something else. Rows that leave
    // the last members out get no edit, the generator's fields and a true result.
    struct Case {
        const char* name;
        LptChannels map;
        bool configure;                                    // channel fields by number (else all -1)
        std::function<void(LptSignal&)> traffic;
        std::function<void(CBPOParamters&)> adjust = {};
        std::function<std::vector<Rec>(const LptSignal&)> want = {};  // empty: the generator's fields
        bool result = true;
    };
    // Eight data lines plus Strobe and Ack, without Busy, is one channel short of the SPP minimum.
    // That row expects a false result and the opening marker alone.
    auto ten = testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack});
    const Case cases[] = {
        {"10 channels", ten, false, [](LptSignal& g) { g.Idle(10); g.SppWrite(0x55, 10); g.Idle(10); },
         {}, [](const LptSignal&) { return std::vector<Rec>{{1, U, 0}}; }, false},
        {"11 channels, fallback", kSpp11, false,
         [](LptSignal& g) { g.Idle(10); g.SppWrite(0xA5, 10); g.Idle(7); g.SppWrite(0x3C, 4); g.Idle(10); }},
        {"write and read", kSpp, true,
         [](LptSignal& g) { g.Idle(10); g.SppWrite(0x81, 10); g.Idle(5); g.SppRead(0x7E, 10); g.Idle(10); }},
        {"busy high", kSpp, true,
         [](LptSignal& g) {
             // Busy is high for the whole first write and drops before the second, so one row
             // covers both levels.
             g.Idle(10); g.Set(LptLine::Busy, true); g.SppWrite(0x11, 10); g.Set(LptLine::Busy, false);
             g.Idle(5); g.SppWrite(0x22, 10); g.Idle(10);
         }},
        {"ACK inside a strobe", kSpp, true,
         [](LptSignal& g) {
             // Strobe is low from 12 to 22 and /ACK from 15 to 18. The inner pulse must neither
             // add a read nor cut the write short, so the write still ends at 22.
             g.Idle(10);
             g.Data(0x42);
             g.Idle(2);
             const uint32_t at = g.Position();
             g.Set(LptLine::Strobe, false);
             g.Idle(3);
             g.Set(LptLine::Ack, false);
             g.Idle(3);
             g.Set(LptLine::Ack, true);
             g.Idle(4);
             g.Set(LptLine::Strobe, true);
             g.Idle(10);
             (void)at;
         },
         {},
         [](const LptSignal&) { return std::vector<Rec>{{1, U, 0}, {12, kind::Write, 0x42}, {22, U, 0}}; }},
        {"ACK with Strobe", kSpp, true,
         [](LptSignal& g) { g.Idle(10); g.CoincidentPulses({{LptLine::Strobe, 10}, {LptLine::Ack, 6}}, {LptLine::Ack}); g.Idle(10); }},
        {"strobe before start + 1", kSpp, true,
         [](LptSignal& g) { g.Idle(3); g.SppWrite(0x99, 20, 0); g.Idle(10); },
         [](CBPOParamters& r) {
             // The first 8 samples are unknown, so decoding starts at 9 although the range begins
             // at 0. Strobe fell at 3 and rises at 23: the write is still reported, but its start
             // is moved up to 9, the same position as the opening marker.
             r.m_bHasUnknown = true;
             r.m_nUnknownSize = 8;
             r.m_bDecodeRange = true;
             r.m_nRangeStart = 0;
             r.m_nRangeEnd = static_cast<uint32_t>(r.m_nRecordLength);
         },
         [](const LptSignal&) { return std::vector<Rec>{{9, U, 0}, {9, kind::Write, 0x99}, {23, U, 0}}; }},
        {"end at the range end", kSpp, true,
         [](LptSignal& g) { g.Idle(10); g.SppWrite(0x01, 10); g.Idle(5); g.SppWrite(0x02, 10); g.Idle(10); },
         [](CBPOParamters& r) { r.m_bDecodeRange = true; r.m_nRangeStart = 0; r.m_nRangeEnd = 22; },
         [](const LptSignal&) { return std::vector<Rec>{{1, U, 0}, {12, kind::Write, 1}, {22, U, 0}}; }},
        {"range flag clear, bars inside the traffic", kSpp, true,
         [](LptSignal& g) { g.Idle(10); g.SppWrite(0x01, 10); g.Idle(5); g.SppWrite(0x02, 10); g.Idle(10); },
         [](CBPOParamters& r) { r.m_bDecodeRange = false; r.m_nRangeStart = 30; r.m_nRangeEnd = 31; }},
        {"control events", kSpp, true,
         [](LptSignal& g) {
             // The pulses are spaced by 3 idle samples so that none coincide; precedence has its
             // own test. The closing write shows that ordinary decoding goes on after the control
             // events.
             g.Idle(10);
             for (LptLine l : {LptLine::Ack, LptLine::PaperEnd, LptLine::Select, LptLine::Autofeed, LptLine::Error,
                               LptLine::Init}) {
                 g.ControlPulse(l, 5);
                 g.Idle(3);
             }
             g.SppWrite(0x5A, 5);
             g.Idle(10);
         }},
        {"scattered control lines", [] {
             // DB1..DB6 follow DB0's number, so the data lines stay consecutive.
             LptChannels c = testsignals::ConsecutiveLptChannels(4, {});
             // The data lines occupy 4 to 11, and these seven use up 0 to 3 and 12 to 14, so each
             // channel of the 15 has exactly one line. PaperEnd and Autofeed stay unmapped. A
             // decoder that assumed control lines come after the data lines would fail here.
             c[static_cast<size_t>(LptLine::Strobe)] = 14;
             c[static_cast<size_t>(LptLine::Ack)] = 0;
             c[static_cast<size_t>(LptLine::Busy)] = 2;
             c[static_cast<size_t>(LptLine::Select)] = 13;
             c[static_cast<size_t>(LptLine::Selin)] = 1;
             c[static_cast<size_t>(LptLine::Error)] = 3;
             c[static_cast<size_t>(LptLine::Init)] = 12;
             return c;
         }(), true,
         [](LptSignal& g) {
             g.Idle(10); g.SppWrite(0xC3, 8); g.Idle(3); g.ControlPulse(LptLine::Select, 4); g.Idle(3);
             g.SppRead(0x3C, 8); g.Idle(9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fallback in one row writes channel numbers into the settings, and Configure does not
        // clear the lines it skips. Without this reset a row could bind through its predecessor's
        // numbers.
        kCodec.Reset(m.Settings());
        LptSignal g(Channels(c.map), c.map);
        c.traffic(g);
        if (c.configure)
            Configure(0, c.map);
        // The five extra samples put the end of the trace beyond the last drawn position, so the
        // final event closes well inside the record.
        const auto trace = g.Finish(g.Position() + 5, 10e6);
        const std::vector<Rec> got = Run(trace, c.adjust);
        EXPECT_EQ(result, c.result);
        // Expected is evaluated after the traffic has run, since it reads the fields that the
        // generator collected while drawing.
        const std::vector<Rec> want = c.want ? c.want(g) : Expected(g);
        EXPECT_EQ(testsignals::FirstDifference(got, want), "");
    }
}

// The fallback writes its numbers back; an optional line off the bus is reset to -1.
TEST_F(LptDecode, SppFallbackWritesTheSettings)
{
    // On this bus the valid channel numbers are 0 to 10, which puts both 40 and 77 below out of
    // reach.
    LptSignal g(11, kSpp11);
    g.Idle(10);
    g.SppWrite(0x6B, 10);
    g.Idle(10);
    m.SetSetting(SppSelectChannel, 40);  // not in the bus
    m.SetSetting(SppStrobeChannel, 77);  // not in the bus either: the binding falls back
    const auto got = Run(g.Finish(g.Position(), 10e6));
    EXPECT_EQ(testsignals::FirstDifference(got, Expected(g)), "");
    // The required lines get the bus order: data 0 to 7, then 8, 9 and 10. Select loses its 40,
    // Selin was never set, and the EPP field shows that binding in SPP mode leaves another mode's
    // fields alone.
    const struct {
        Field f;
        int64_t want;
    } fields[] = {{SppDataChannel, 0}, {SppDataEndChannel, 7}, {SppStrobeChannel, 8}, {SppAckChannel, 9},
                  {SppBusyChannel, 10}, {SppSelectChannel, -1}, {SppSelinChannel, -1}, {EppWaitChannel, -1}};
    for (const auto& f : fields)
        EXPECT_EQ(m.Setting(f.f), f.want) << f.f;
}

// Every pair of coincident SPP events resolves by the precedence Select,
// /Error, /Init, PE, /Autofeed, /ACK, /Strobe.
TEST_F(LptDecode, SppCoincidentEventsFollowThePrecedence)
{
    const LptLine order[] = {LptLine::Select, LptLine::Error,    LptLine::Init,  LptLine::PaperEnd,
                             LptLine::Autofeed, LptLine::Ack,    LptLine::Strobe};
    // The order array runs from strongest to weakest and b starts above a, so order[a] is the
    // expected winner in each of the 21 pairs. With a = 0 and b = 6, for example, Select must win
    // over /Strobe.
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) {
            SCOPED_TRACE(std::to_string(a) + " with " + std::to_string(b));
            kCodec.Reset(m.Settings());
            LptSignal g(Channels(kSpp), kSpp);
            g.Idle(10);
            // The data byte is set so that a wrongly chosen write would carry a visible value as
            // well as the wrong kind.
            g.Data(0x10);
            // The loser's pulse is the longer one, so the winner's end lies inside it.
            g.CoincidentPulses({{order[b], 9}, {order[a], 5}}, {order[a]});
            g.Idle(10);
            Configure(0, kSpp);
            const auto got = Run(g.Finish(g.Position(), 10e6));
            EXPECT_EQ(testsignals::FirstDifference(got, Expected(g)), "");
        }
}

// EPP: the cycle table, both strobes high, Interrupt with /Wait, /Init, 11 and 12 channels.
TEST_F(LptDecode, EppTable)
{
    // As in the SPP table, a row without want is checked against the generator's fields. These
    // rows are all bound by explicit channel numbers; the fallback is tested separately.
    struct Case {
        const char* name;
        std::function<void(LptSignal&)> traffic;
        std::function<std::vector<Rec>(const LptSignal&)> want = {};
    };
    const Case cases[] = {
        {"four cycles",
         [](LptSignal& g) {
             // The two flags run through all four combinations, each with a different byte, so a
             // swapped direction, a swapped strobe or a mixed-up order shows up as a difference.
             g.Idle(10);
             g.EppCycle(true, false, 0x12, 3);
             g.EppCycle(true, true, 0x34, 3);
             g.EppCycle(false, false, 0x56, 3);
             g.EppCycle(false, true, 0x78, 3);
             g.Idle(10);
         }},
        {"both strobes high",
         [](LptSignal& g) {
             // /Wait is high from 10 to 15 while neither strobe is low. With no strobe there is no
             // cycle to name, so the only trace of the pulse is a U record at 15.
             g.Idle(10);
             g.Set(LptLine::Wait, true);
             g.Idle(5);
             g.Set(LptLine::Wait, false);
             g.Idle(10);
         },
         [](const LptSignal&) { return std::vector<Rec>{{1, U, 0}, {15, U, 0}}; }},
        {"Interrupt with /Wait",
         [](LptSignal& g) {
             // The data strobe falls at 10, then /Wait and Interrupt rise together at 15.
             // Interrupt takes precedence over the data cycle and ends at 19, where its own line
             // falls. The strobe's rise at 23 and the fall of /Wait at 25 add nothing.
             g.Idle(10);
             g.Set(LptLine::DataStb, false);
             g.Idle(5);
             g.Set(LptLine::Wait, true);
             g.Set(LptLine::Interrupt, true);
             g.Idle(4);
             g.Set(LptLine::Interrupt, false);
             g.Idle(4);
             g.Set(LptLine::DataStb, true);
             g.Idle(2);
             g.Set(LptLine::Wait, false);
             g.Idle(10);
         },
         // The Interrupt ends at the earliest change of its own line and the bus lines.
         [](const LptSignal&) { return std::vector<Rec>{{1, U, 0}, {15, kind::Interrupt, 0}, {19, U, 0}}; }},
        {"/Init",
         [](LptSignal& g) {
             // The cycle after the /Init pulse checks that a control event does not stop the
             // decoder from finding later transfers.
             g.Idle(10);
             g.ControlPulse(LptLine::Init, 6);
             g.Idle(4);
             g.EppCycle(true, false, 0xEE, 2);
             g.Idle(10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        LptSignal g(Channels(kEpp), kEpp);
        c.traffic(g);
        Configure(1, kEpp);
        const auto got = Run(g.Finish(g.Position(), 10e6));
        EXPECT_EQ(testsignals::FirstDifference(got, c.want ? c.want(g) : Expected(g)), "");
    }
}

// Too few channels for the mode's fallback: the opening record only; one more decodes.
TEST_F(LptDecode, EppAndEcpNeedTheirChannelsForTheFallback)
{
    // EPP needs the data lines plus four control lines, so with 11 channels AddrStb (11) is off
    // the bus. ECP needs five, so with 12 channels HostAck (12) is missing. Interrupt and /Init
    // are beyond a 12-channel EPP bus, which must decode all the same.
    const struct {
        int mode;
        int channels;
        bool decodes;
    } cases[] = {{1, 11, false}, {1, 12, true}, {2, 12, false}, {2, 13, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.channels));
        kCodec.Reset(m.Settings());
        const LptChannels& map = c.mode == 1 ? kEpp : kEcp;
        LptSignal g(c.channels, map);
        g.Idle(10);
        if (c.mode == 1)
            g.EppCycle(true, false, 0x5C, 3);
        else
            g.EcpForward(0x5C, 3);
        g.Idle(10);
        // Only the mode is set and the channel fields stay at their reset values, which is what
        // forces the fallback.
        m.SetSetting(Mode, c.mode);
        const auto got = Run(g.Finish(g.Position(), 10e6));
        // The result is true even where nothing decodes. Only a bus below eleven channels is
        // expected to give false.
        EXPECT_TRUE(result);
        EXPECT_EQ(testsignals::FirstDifference(got, c.decodes ? Expected(g) : std::vector<Rec>{{1, U, 0}}), "");
        // A fallback that does not fit must not leave half a binding behind: the data field
        // changes to 0 on success and stays -1 otherwise.
        EXPECT_EQ(m.Setting(c.mode == 1 ? EppDataChannel : EcpDataChannel), c.decodes ? 0 : -1);
    }
}

// ECP: Forward, Reverse, "ECP Active" and the phase flag across events.
TEST_F(LptDecode, EcpTable)
{
    struct Case {
        const char* name;
        std::function<void(LptSignal&)> traffic;
        std::function<std::vector<Rec>(const LptSignal&)> want = {};
    };
    const Case cases[] = {
        {"forward", [](LptSignal& g) { g.Idle(10); g.EcpForward(0xA1, 3); g.EcpForward(0xB2, 3); g.Idle(10); }},
        {"reverse", [](LptSignal& g) { g.Idle(10); g.EcpReverse(0xC3, 3); g.EcpReverse(0xD4, 3); g.Idle(10); }},
        {"active, then forward", [](LptSignal& g) { g.Idle(10); g.EcpActive(0x01, 3); g.EcpForward(0x02, 3); g.Idle(10); }},
        {"phase flag on across a reverse transfer",
         [](LptSignal& g) {
             // The flag has to survive the first reverse transfer and be cleared by the forward
             // one. The second reverse transfer, 0x55, is therefore expected as an ordinary
             // Reverse.
             g.Idle(10);
             g.EcpActive(0x01, 3);
             g.EcpReverse(0x44, 3);
             g.EcpForward(0x02, 3);
             g.EcpReverse(0x55, 3);
             g.Idle(10);
         },
         [](const LptSignal& g) {
             // While the flag is on the reverse transfer reads as "Initial"; the forward one turns it off.
             std::vector<Rec> want = Expected(g);
             // Index 3 is the start record of the second field, the reverse transfer with 0x44.
             // Its position is kept, but the kind becomes Initial and the value 0; its end record
             // at index 4 is unchanged.
             want[3] = {want[3].pos, kind::Initial, 0};
             return want;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kCodec.Reset(m.Settings());
        LptSignal g(Channels(kEcp), kEcp);
        c.traffic(g);
        Configure(2, kEcp);
        const auto got = Run(g.Finish(g.Position(), 10e6));
        EXPECT_EQ(testsignals::FirstDifference(got, c.want ? c.want(g) : Expected(g)), "");
    }
}

// Mode outside 0..2 decodes nothing but the opening record; channel fields
// near the int32 limits bind without overflow.
TEST_F(LptDecode, ModeAndChannelFieldLimits)
{
    LptSignal g(11, kSpp11);
    g.Idle(10);
    g.SppWrite(0x33, 10);
    g.Idle(10);
    const auto trace = g.Finish(g.Position(), 10e6);
    // The values lie just below, just above and far above the valid modes, so an unchecked table
    // lookup or a test of one side only would show.
    for (int64_t mode : {-1, 3, 1000}) {
        m.SetSetting(Mode, mode);
        EXPECT_EQ(Run(trace), (std::vector<Rec>{{1, U, 0}})) << mode;
    }
    m.SetSetting(Mode, 0);
    const int32_t top = std::numeric_limits<int32_t>::max();
    // With DB0 at top - 2, adding 6 for DB6 would overflow a signed 32-bit value, which is
    // undefined behaviour in C++. None of these numbers is on the bus, so the fallback must take
    // over and write 0 to the data field.
    m.SetSetting(SppDataChannel, top - 2);
    m.SetSetting(SppDataEndChannel, top);
    m.SetSetting(SppStrobeChannel, std::numeric_limits<int32_t>::min());
    const auto got = Run(trace);
    EXPECT_EQ(testsignals::FirstDifference(got, Expected(g)), "");
    EXPECT_EQ(m.Setting(SppDataChannel), 0);

    // Channels numbered up to the limit bind by number (DB0 + 6 computed without overflow).
    testsignals::TraceRecord numbered(trace);
    // Channel i now has the number top - 10 + i: the data lines run up to top - 3, and Strobe, Ack
    // and Busy are the last three. Number and bus position differ, so binding by position cannot
    // be mistaken for binding by number.
    for (int i = 0; i < 11; ++i)
        numbered.Channel(i).m_nChannel = top - 10 + i;
    kCodec.Reset(m.Settings());
    m.SetSetting(SppDataChannel, top - 10);
    m.SetSetting(SppDataEndChannel, top - 3);
    m.SetSetting(SppStrobeChannel, top - 2);
    m.SetSetting(SppAckChannel, top - 1);
    m.SetSetting(SppBusyChannel, top);
    m.AttachBusRecord(&numbered.Record());
    DecodeLpt(m, numbered.Record());
    EXPECT_EQ(testsignals::FirstDifference(testsignals::Records(m.MainStore()), Expected(g)), "");
    // An unchanged field shows that the lines were bound by number. The fallback would give the
    // same records here but would have overwritten the setting.
    EXPECT_EQ(m.Setting(SppDataChannel), top - 10);
}

// Below eleven channels the store is emptied before the opening record.
TEST_F(LptDecode, SmallBusEmptiesTheStore)
{
    LptSignal g(10, testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack}));
    g.Idle(20);
    // The steps of Run are done by hand because the old record has to enter the store after
    // attaching and before decoding.
    bus = std::make_unique<testsignals::TraceRecord>(g.Finish(30, 10e6));
    m.AttachBusRecord(&bus->Record());
    m.MainStore().Add(5, 1, 4000, 0);
    EXPECT_FALSE(DecodeLpt(m, bus->Record()));
    EXPECT_EQ(testsignals::Records(m.MainStore()), (std::vector<Rec>{{1, U, 0}}));
}

// Random transition lists on 0-14 channels and random settings blocks: no
// crash, no hang, no record past the sample limit; empty or one-edge lines
// give the opening record only.
TEST_F(LptDecode, HostileTransitionListsAndSettings)
{
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937_64 rng(48);
    static constexpr double kRates[] = {1e6, 10e6};
    const testsignals::RandomTraceShape shape{3000, 15, 200, 30, kRates};
    auto tune = [&] {
        // Half the rounds keep the defaults (bus-order binding) and a random mode.
        if (rng() % 2) {
            kCodec.Reset(m.Settings());
            // The remainder runs from 0 to 3, so the draw includes one mode that has no decoder.
            m.SetSetting(Mode, static_cast<int64_t>(rng() % 4));
        }
    };
    auto decode = [&](CBPOParamters& r) {
        m.AttachBusRecord(&r);
        DecodeLpt(m, r);
    };
    EXPECT_EQ(testsignals::HostileDecodes(rng, 600, shape, {m.Settings(), kSettingsSize}, tune, decode, m.MainStore(),
                                          4000),
              "");
    // Lines without edges: the opening record only.
    for (int transitions : {0, 1}) {
        testsignals::SignalTrace t;
        t.length = 100;
        // Fourteen channels are enough for the fallback of all three modes, so a lone marker here
        // is due to the missing edges and not to the bus size. In the second pass all the lines
        // change together at 40, which must not count as an event either.
        t.channels.assign(14, transitions ? std::vector<uint32_t>{40} : std::vector<uint32_t>{});
        for (int mode = 0; mode < 3; ++mode) {
            kCodec.Reset(m.Settings());
            m.SetSetting(Mode, mode);
            EXPECT_EQ(Run(t), (std::vector<Rec>{{1, U, 0}})) << transitions << " " << mode;
        }
    }
}
