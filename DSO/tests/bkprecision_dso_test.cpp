// The BK Precision driver against the simulated scope on "USB0::" through the
// VISA shim staged as the maker's library: the search, the ";" model rule, one
// capture in the host's order through the module's table, the binary waveform
// scaled by reference, increment and origin (a hidden channel, a short reply),
// the time-base list, the 20-division trigger position, the page's commands,
// and the bad replies.
#include "scope_fixture.h"

#include "bkprecision_dso.h"
#include "dso_dispatch.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include "platform/c_number.h"

using namespace dso;
using namespace dsotest;

namespace {

// Fixture for the driver tests. Connecting itself is tested by calling StartSim and Connect step
// by step; the other tests call ConnectSim, which leaves an open, identified session with an empty
// command log and no recorded messages.
class BKPrecisionTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        SetUpFolder(kBKVisaName, "[254 2B]\nSamplingType=1\nPinCount=2\n");
    }
    // The driver lives inside the shared settings record, so a direct call through BK() and a call
    // through the module's function table act on the same session. The capture test relies on this
    // when it mixes both.
    CBKPrecisionDSO& BK() { return Oscilloscopeparamdata().m_bkPrecision; }
    // Follows the order of the ConnectScope slot: open, set the connected flag, then identify. The
    // flag has to be set before Identify, because a failing Identify clears it and setting it
    // afterwards would hide that.
    bool Connect()
    {
        if (!BK().Open())
            return false;
        Oscilloscopeparamdata().m_bConnected = true;
        return BK().Identify();
    }
    void ConnectSim(double timeoutScale = kTimeoutScale)
    {
        StartSim(dsosim::Profile("bkprecision"), {}, timeoutScale);
        ASSERT_TRUE(Connect());
        // Identifying the scope has already put *IDN? in the log and a message in m_boxes.
        // Clearing both lets a test compare exact lists that hold only its own traffic.
        m_sim->ClearLog();
        m_boxes.clear();
    }
    // Sets the waveform reply from raw point bytes.
    void SetPoints(const std::vector<unsigned char>& points)
    {
        m_sim->SetReply("WAVeform:DATA?", dsosim::BKPrecisionWaveform(points));
    }
};

TEST_F(BKPrecisionTest, FindsTheFirstUsbInstrumentWhateverTheConnection)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    // A connect mode and an IP address are set on purpose. The resource found must still be the
    // simulator's USB one, so neither setting may steer the search.
    s.m_nConnectMode = 1;
    s.m_nIPAddress = 0x7F000007;
    StartSim(dsosim::Profile("bkprecision"));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(BK().Resource(), m_sim->Resource());
    // The list is compared whole: opening and identifying together give exactly one message.
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    EXPECT_EQ(s.m_strModel, "2542B");
    EXPECT_TRUE(s.m_bSamplingType);
    // A second Open while connected fails without a message and keeps the session.
    m_boxes.clear();
    EXPECT_FALSE(BK().Open());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(BK().IsOpen());
    // Closing also clears the shared connected flag, so the settings record and the driver agree
    // that there is no session.
    EXPECT_TRUE(BK().CloseSessions());
    EXPECT_FALSE(s.m_bConnected);
}

TEST_F(BKPrecisionTest, SearchesThatCannotStartOrFindNothingEndInTheirMessage)
{
    // Only "USB0::?*INSTR" is searched.
    for (const char* resource : {"GPIB0::7::INSTR", "USB1::0xF4EC::0xEE3A::BK1::INSTR", "TCPIP::127.0.0.7::INSTR"}) {
        SCOPED_TRACE(resource);
        m_boxes.clear();
        StartSim(dsosim::Profile("bkprecision"), resource);
        EXPECT_FALSE(BK().Open());
        EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    }
    // The simulator now offers a resource that can be found, so the run-time message below can
    // come only from the state of the library.
    StartSim(dsosim::Profile("bkprecision"));
    // Each in a folder of its own: a library once bound stays known to the process by its path.
    for (bool incomplete : {false, true}) {
        // The reset comes before the folder is assigned, so each round begins with fresh settings
        // and then points at its own folder. A library that is absent and one that is present but
        // incomplete must end in the same message.
        ResetSettings();
        const fs::path folder = m_dir / (incomplete ? "incomplete" : "none");
        fs::create_directories(folder);
        if (incomplete)
            fs::copy_file(VISA_SHIM_NOREAD_LIBRARY, folder / "Visa32BK.so");
        Oscilloscopeparamdata().m_strProgramFolder = folder.string();
        m_boxes.clear();
        EXPECT_FALSE(BK().Open());
        EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
    }
}

TEST_F(BKPrecisionTest, TheModelIsTheTextBeforeTheSecondToLastSemicolon)
{
    // This reply is 206 characters long with its last semicolon at position 202, so 255 - 202 = 53
    // characters are kept. They hold only the first semicolon, hence no model; uncut, the answer
    // would be "M".
    const std::string longReply = "M;" + std::string(200, 'x') + ";end";
    // A trailing semicolon counts like any other, so the second row keeps the serial number in the
    // model. Fewer than two semicolons give an empty model. In the last row the final semicolon is
    // at position 144, and 255 - 144 = 111 characters are kept; within them the semicolons are at
    // 1 and 3, which leaves "A".
    const std::pair<std::string, std::string> cases[] = {
        {"2542B;BK000001;V1.02", "2542B"},
        {"2542B;BK000001;V1.02;", "2542B;BK000001"},
        {"2542B;BK000001", ""},
        {"2542B", ""},
        // Past 128 characters only the first 255 minus the last ";"'s position count.
        {longReply, ""},
        {"A;B;" + std::string(140, 'y') + ";C", "A"},  // not "A;B": the text is cut at 111
    };
    for (const auto& [reply, model] : cases) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(CBKPrecisionDSO::ModelOf(reply), model);
    }
    StartSim(dsosim::Profile("bkprecision"));
    for (const char* reply : {"2542B;BK000001;V1.02", "2542B"}) {
        m_sim->SetReply("*IDN?", reply);
        ASSERT_TRUE(BK().Open());
        // Identify succeeds for the second reply as well, although its model comes out empty: a
        // reply without enough semicolons is not a failed identification.
        EXPECT_TRUE(BK().Identify());
        EXPECT_EQ(Oscilloscopeparamdata().m_strModel, CBKPrecisionDSO::ModelOf(reply));
        // Open refuses to run while a session exists, so each round has to close its own before
        // the next reply is tried.
        BK().CloseSessions();
    }
}

TEST_F(BKPrecisionTest, ACaptureInTheHostsOrderSendsItsCommandsAndReads4000PointsInMillivolts)
{
    StartSim(dsosim::Profile("bkprecision"));
    const DsoFunctionTable& f = DsoModule()->functions;
    CDsoSettings& s = Oscilloscopeparamdata();
    // The brand picks the driver behind the table's slots, so it must be set before ConnectScope.
    s.m_nBrand = kBKPrecision;
    // With the position in use, arming also moves the time base: 50 percent is the middle of the
    // record and is written as 0.000000. The trigger channel counts from 0, so 1 appears as
    // CHANnel2 in the level query.
    s.m_bkSettings.m_bUseTriggerPosition = 1;
    s.m_bkSettings.m_nTriggerPosition = 50;
    s.m_bkSettings.m_nTriggerChannel = 1;
    ASSERT_TRUE(f.ConnectScope(0));
    m_sim->ClearLog();
    EXPECT_TRUE(f.SetScopeRunState(1, 1));
    EXPECT_TRUE(f.SetScopeAcquireState(2));
    double trigger = 0;
    ASSERT_TRUE(f.GetScopeTriggerTime(&trigger, 1));
    EXPECT_EQ(trigger, 10000000.0);  // a 20 ms record (20 divisions of 1 ms), position 0
    int first = -1, last = -1;
    // The range is answered without asking the scope: the log below goes straight from the
    // position query to the level query.
    EXPECT_TRUE(f.GetScopeRecordRange(&first, &last));
    EXPECT_EQ(last - first + 1, 4000);
    int level = 0;
    EXPECT_TRUE(f.GetScopeTriggerLevel(&level));
    EXPECT_EQ(level, 1000);
    std::vector<int32_t> samples(4000, 7);
    EXPECT_TRUE(f.ReadScopeWaveform(1, samples.data()));
    // The triangle from byte 78 (50 below the reference 128) at 40 mV per step.
    EXPECT_EQ(samples[0], -2000);
    // Index 50 holds byte 128, the reference itself, and index 100 holds byte 178, which is 50 x
    // 40 = 2000 mV. The wave repeats every 200 points, so index 3999 is one step before a new low:
    // byte 79, or -49 x 40 = -1960.
    EXPECT_EQ(samples[50], 0);
    EXPECT_EQ(samples[100], 2000);
    EXPECT_EQ(samples[3999], -1960);
    // The first three commands come from SetScopeRunState, the next two from the trigger time and
    // the sixth from the trigger level. The remaining seven belong to ReadScopeWaveform, which
    // asks for both channels' display state before it selects a source. SetScopeAcquireState sends
    // nothing for this maker.
    EXPECT_EQ(Log(13), (std::vector<std::string>{
        "SINGle", "TIMebase:SCALe?", "TIMebase:POSition 0.000000", "TIMebase:SCALe?", "TIMebase:POSition?",
        "TRIGger:LEVel? CHANnel2", "CHANnel1:DISPlay?", "CHANnel2:DISPlay?", "WAVeform:SOURce CHANnel1",
        "WAVeform:DATA?", "WAVeform:YREFerence?", "WAVeform:YINCrement?", "WAVeform:YORigin?"}));
    // Run is not a state this driver sets: nothing is written, and the slot reports true.
    m_sim->ClearLog();
    EXPECT_FALSE(BK().SetRunState(2, 1));
    EXPECT_TRUE(f.SetScopeRunState(2, 1));
    EXPECT_TRUE(BK().SetRunState(0, 1));
    EXPECT_EQ(LastCommand("STOP"), "STOP");
    // The whole log is compared, so this also proves that the refused run state before it wrote
    // nothing, and that stopping does not touch the time base as arming does.
    EXPECT_EQ(m_sim->Log(), std::vector<std::string>{"STOP"});
    f.CloseScope();
    EXPECT_FALSE(f.IsScopeConnected());
}

TEST_F(BKPrecisionTest, WaveformCases)
{
    // Each case sets all five replies, because replies set on the simulator stay in force from one
    // case to the next. The test reads channel 2, so only that channel's display reply is varied.
    struct Case {
        const char* name;
        std::string data;  // the whole reply
        const char* reference;
        const char* increment;
        const char* origin;
        const char* shown;  // channel 2's display reply
        std::vector<std::pair<int, int32_t>> expected;  // index, sample
    };
    // A sample is the byte minus the reference, taken as a signed byte, times the increment, minus
    // the origin, in millivolts. With reference 128 and 0.01 V, byte 0 gives -128 x 10 = -1280.
    // With reference 200 the difference is -200, which wraps to 56 and gives 560.
    std::vector<unsigned char> full(4000, 128);
    full[0] = 0;
    full[1] = 255;
    full[2] = 10;  // a newline byte is a point like any other
    full[3999] = 129;
    const std::string block = dsosim::BKPrecisionWaveform(full);
    // Half a record: the 2000 points that came are (130 - 128) x 10 = 20, and the other 2000 must
    // read 0.
    const std::string half = dsosim::BKPrecisionWaveform(std::vector<unsigned char>(2000, 130));
    const Case cases[] = {
        {"bytes 0 and 255 around reference 128", block, "128", "0.01", "0", "1",
         {{0, -1280}, {1, 1270}, {2, -1180}, {3, 0}, {3999, 10}}},
        {"a byte equal to the reference gives minus the origin", block, "128", "0.04", "0.5", "1",
         {{3, -500}, {3999, -460}}},
        {"the difference wraps as a signed byte", block, "200", "0.01", "0", "1", {{0, 560}, {1, 550}}},
        {"a hidden channel gives 4000 zeros", block, "128", "0.01", "0", "0", {{0, 0}, {1, 0}, {3999, 0}}},
        {"a display reply without 0 or 1 hides it", block, "128", "0.01", "0", "ON", {{0, 0}, {3999, 0}}},
        {"the first of 0 and 1 counts", block, "128", "0.01", "0", " 10", {{0, -1280}}},
        {"a short reply converts only the points that came", half, "128", "0.01", "0", "1",
         {{0, 20}, {1999, 20}, {2000, 0}, {3999, 0}}},
        {"non-number scales read 0", block, "ref", "inc", "orig", "1", {{0, 0}, {1, 0}}},
    };
    ConnectSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sim->SetReply("WAVeform:DATA?", c.data);
        m_sim->SetReply("WAVeform:YREFerence?", c.reference);
        m_sim->SetReply("WAVeform:YINCrement?", c.increment);
        m_sim->SetReply("WAVeform:YORigin?", c.origin);
        m_sim->SetReply("CHANnel2:DISPlay?", c.shown);
        // Filling with 7 tells a sample the driver set to 0 from one it never touched. The
        // hidden-channel and short-reply cases depend on this.
        std::vector<int32_t> samples(4000, 7);
        // A hidden channel is a success with zeros and not a failure, so the caller still gets a
        // full record.
        ASSERT_TRUE(BK().ReadWaveform(2, samples.data()));
        for (const auto& [index, value] : c.expected)
            EXPECT_EQ(samples[size_t(index)], value) << "sample " << index;
    }
    EXPECT_EQ(LastCommand("WAVeform:YORigin?"), "WAVeform:YORigin?");
    // Fewer than the header's 10 bytes is no waveform.
    m_sim->SetReply("WAVeform:DATA?", "#8000");
    std::vector<int32_t> samples(4000, 7);
    EXPECT_FALSE(BK().ReadWaveform(1, samples.data()));
    // The buffer keeps its old contents here, unlike the short reply above, whose missing points
    // become 0. The length check therefore has to come before the buffer is cleared.
    EXPECT_EQ(samples[0], 7);
}

TEST_F(BKPrecisionTest, TheSamplingFrequencyListGivesTheTimePerDivision)
{
    // The time per division is 200 divided by the listed frequency: 200 / 4 = 50 s and 200 /
    // 20000000 = 1e-5 s. Values from 1 up are written with six decimals, smaller ones as mantissa
    // and exponent without padding the exponent.
    const std::pair<int, const char*> cases[] = {
        {5, "TIMebase:SCALe 1.000000"},      // 200 Hz: 1 s
        {6, "TIMebase:SCALe 5.000000e-1"},   // 400 Hz: 0.5 s as mantissa and exponent
        {0, "TIMebase:SCALe 50.000000"},     // 4 Hz
        {20, "TIMebase:SCALe 1.000000e-5"},  // 20 MHz
        {21, "TIMebase:SCALe 2.000000e-6"},  // 100 MHz follows 20 MHz directly
        {27, "TIMebase:SCALe 2.000000e-8"},  // 20 ns
        {28, "TIMebase:SCALe 5.000000e-9"},  // 100 / f from here on
        {29, "TIMebase:SCALe 2.000000e-9"},
    };
    for (const auto& [position, command] : cases)
        EXPECT_EQ(CBKPrecisionDSO::TimePerDivCommand(position), command) << position;
    // Every entry of the list writes 200 / f (100 / f for the last two), read back as a number.
    for (int p = 0; p < CBKPrecisionDSO::kFrequencyCount; ++p) {
        const std::string c = CBKPrecisionDSO::TimePerDivCommand(p);
        const double expected = (p < 28 ? 200.0 : 100.0) / CBKPrecisionDSO::kFrequencies[p];
        // The command's prefix is skipped and the rest parsed as a number. The ratio to the
        // expected value is compared because the times run from 50 s down to 2 ns, where one
        // absolute tolerance could not suit both ends.
        EXPECT_NEAR(plat::StrtodC(c.c_str() + std::string("TIMebase:SCALe ").size(), nullptr) / expected, 1.0, 1e-6) << c;
    }
    ConnectSim();
    EXPECT_TRUE(BK().SetTimePerDiv(6));
    EXPECT_EQ(LastCommand("TIMebase:SCALe 5.000000e-1"), "TIMebase:SCALe 5.000000e-1");
    m_sim->ClearLog();
    EXPECT_FALSE(BK().SetTimePerDiv(30));
    EXPECT_FALSE(BK().SetTimePerDiv(-1));
    // The refused positions leave nothing in the log to look for. A known command is sent after
    // them, and it must be the first entry.
    EXPECT_TRUE(BK().SetTriggerModeNormal());
    EXPECT_EQ(Log(1), std::vector<std::string>{"TRIGger:MODE NORMal"}) << "positions 30 and -1 write nothing";
}

TEST_F(BKPrecisionTest, TheTriggerPositionCountsFromTheRecordsCentre)
{
    ConnectSim();
    // The position written is (50 - percent) / 100 of a record of 20 divisions. At 1 ms per
    // division, 0 percent gives 0.5 x 0.02 = 0.010000 s; at 1 us, 25 percent gives 0.25 x 0.00002
    // = 0.000005 s.
    struct Case {
        const char* scale;
        double percent;
        const char* command;
    } cases[] = {
        {"1.000000e-03", 50, "TIMebase:POSition 0.000000"},
        {"1.000000e-03", 0, "TIMebase:POSition 0.010000"},
        {"1.000000e-03", 100, "TIMebase:POSition -0.010000"},
        {"1.000000e-06", 25, "TIMebase:POSition 0.000005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_sim->SetReply("TIMebase:SCALe?", c.scale);
        EXPECT_TRUE(BK().SetTimebasePosition(c.percent));
        EXPECT_EQ(LastCommand(c.command), c.command);
        const std::string written = LastCommand(c.command);
        // The number just written, without its command word, becomes the scope's answer, so the
        // setter and the getter are checked as inverses of each other.
        m_sim->SetReply("TIMebase:POSition?", written.substr(written.find(' ') + 1));
        double percent = -1;
        ASSERT_TRUE(BK().GetTimebasePosition(&percent));
        EXPECT_NEAR(percent, c.percent, 1e-6) << "read back over the same 20 divisions";
    }
    // The trigger time: half the record less the position.
    const std::pair<const char*, double> times[] = {{"0", 10000000.0}, {"1.0e-03", 9000000.0}, {"-2e-3", 12000000.0}};
    // The record length is passed in as 20000000 ns and the reply is in seconds. Half the record
    // is 10000000 ns; a position of 1.0e-03 takes off 1000000 and gives 9000000, while -2e-3 adds
    // 2000000.
    for (const auto& [position, ns] : times) {
        m_sim->SetReply("TIMebase:POSition?", position);
        double trigger = 0;
        ASSERT_TRUE(BK().GetTriggerTime(&trigger, 20000000, 1));
        EXPECT_EQ(trigger, ns) << position;
    }
    m_sim->Script("TIMebase:SCALe?", dsosim::Fault::Missing);
    m_sim->ClearLog();
    EXPECT_FALSE(BK().SetTimebasePosition(50));
    // Without a scale the record length is unknown, so the position must not be written: the query
    // is the only command sent.
    EXPECT_EQ(Log(1), std::vector<std::string>{"TIMebase:SCALe?"});
}

// The page's commands and the operations nothing in the module calls: one row each.
TEST_F(BKPrecisionTest, CommandTable)
{
    using Call = std::function<bool(CBKPrecisionDSO&)>;
    // The log is the exact list of commands a call may send, in order; an empty one means the
    // arguments are refused before anything is written. Rows that read a value also check it
    // inside the call and rely on the simulator's standard replies.
    struct Case {
        Call call;
        std::vector<std::string> log;
        bool result = true;
    };
    // Rows with two commands fix their order. SetChannelScale writes the probe factor before the
    // scale, and SetChannelDisplay switches the wanted channel on before it switches the other
    // off.
    const Case cases[] = {
        {[](auto& d) { return d.SetTriggerSource(0); }, {"TRIGger:SOURce CHANnel1"}},
        {[](auto& d) { return d.SetTriggerSource(3); }, {"TRIGger:SOURce EXT5"}},
        {[](auto& d) { return d.SetTriggerSource(4); }, {"TRIGger:SOURce ACLine"}},
        {[](auto& d) { return d.SetTriggerSource(5); }, {"TRIGger:SOURce ALTernating"}},
        {[](auto& d) { return d.SetTriggerSource(6); }, {}, false},
        {[](auto& d) { return d.SetTriggerLevel(1.5, 1); }, {"TRIGger:LEVel 1.500000,CHANnel2"}},
        {[](auto& d) { return d.SetTriggerLevel(-0.25, 2); }, {"TRIGger:LEVel -0.250000,EXT"}},
        {[](auto& d) { return d.SetTriggerLevel(4, 3); }, {"TRIGger:LEVel 4.000000,EXT5"}},
        {[](auto& d) { return d.SetTriggerLevel(1, 4); }, {}, false},
        {[](auto& d) { return d.SetTriggerType(1); }, {"TRIGger:TYPE VIDeo"}},
        {[](auto& d) { return d.SetTriggerType(3); }, {}, false},
        {[](auto& d) { return d.SetEdgeSlope(0); }, {"TRIGger:EDGE:SLOPe NEGative"}},
        {[](auto& d) { return d.SetEdgeSlope(1); }, {"TRIGger:EDGE:SLOPe POSitive"}},
        {[](auto& d) { return d.SetVideoSync(2); }, {"TRIGger:VIDeo:SYNC ALLLines"}},
        {[](auto& d) { return d.SetPulseMode(3); }, {"TRIGger:PULSe:MODE PUNEQual"}},
        {[](auto& d) { return d.SetPulseWidth(24000); }, {"TRIGger:PULSe:WIDTh 24000.000000ns"}},
        {[](auto& d) { return d.SetChannelOffset(0.5, 2); }, {"CHANnel2:OFFSet 0.500000"}},
        {[](auto& d) { return d.SetProbe(3, 2); }, {"CHANnel2:PROBe 1000"}},
        {[](auto& d) { return d.SetChannelScale(8, 1, 1); }, {"CHANnel1:PROBe 10", "CHANnel1:SCAle 10.000000"}},
        {[](auto& d) { return d.SetChannelScale(0, 2, 0); }, {"CHANnel2:PROBe 1", "CHANnel2:SCAle 0.002000"}},
        {[](auto& d) { return d.SetChannelScale(11, 1, 0); }, {}, false},
        {[](auto& d) { return d.SetChannelDisplay(0); }, {"CHANnel1:DISPlay 1", "CHANnel2:DISPlay 0"}},
        {[](auto& d) { return d.SetChannelDisplay(1); }, {"CHANnel2:DISPlay 1", "CHANnel1:DISPlay 0"}},
        {[](auto& d) { return d.SetChannelDisplay(2); }, {"CHANnel1:DISPlay 1", "CHANnel2:DISPlay 1"}},
        {[](auto& d) { return d.SetVideoPolarity(1); }, {"TRIGger:VIDeo:POLarity POSitive"}},
        {[](auto& d) { double v = 0; return d.GetChannelScale(1, &v) && v == 1000.0; }, {"CHANnel1:SCAle?"}},
        {[](auto& d) { int t = 9; return d.GetTriggerType(&t) && t == 0; }, {"TRIGger:TYPE?"}},
        {[](auto& d) { int mv = 0; return d.GetTriggerLevel(&mv, 3) && mv == 2500; }, {"TRIGger:LEVel? EXT5"}},
        {[](auto& d) { int mv = 0; return d.GetTriggerLevel(&mv, 6); }, {}, false},
        {[](auto& d) { int mv = 9; return d.GetChannelOffset(2, &mv) && mv == 0; }, {"CHANnel2:OFFSet?"}},
    };
    ConnectSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.empty() ? "<nothing>" : c.log.back());
        m_sim->ClearLog();
        // The call must come before the log is checked, and its result counts too: a refused
        // argument has to return false as well as stay silent.
        EXPECT_EQ(c.call(BK()), c.result);
        if (c.log.empty()) {
            EXPECT_TRUE(BK().SetTriggerModeNormal());  // a marker: nothing came before it
            EXPECT_EQ(Log(1), std::vector<std::string>{"TRIGger:MODE NORMal"});
        } else {
            EXPECT_EQ(Log(c.log.size()), c.log);
        }
    }
    // A reply in small letters is still recognised, here as type 2.
    m_sim->SetReply("TRIGger:TYPE?", "pulse");
    int type = 0;
    EXPECT_TRUE(BK().GetTriggerType(&type));
    EXPECT_EQ(type, 2);
}

TEST_F(BKPrecisionTest, ASilentScopeFailsEachCallWithinTheTimeOutAndIdentifyWithMessage19)
{
    ConnectSim(kSilentScopeScale);  // 2000 ms scaled to 100 ms
    for (const char* command : {"TIMebase:SCALe?", "TRIGger:LEVel? CHANnel1", "CHANnel1:OFFSet?", "TIMebase:POSition?",
                                "CHANnel1:DISPlay?", "CHANnel2:DISPlay?", "WAVeform:DATA?", "*IDN?"})
        m_sim->Script(command, dsosim::Fault::Missing);
    // The bound below allows seven time-outs of 100 ms plus a second of slack. The first four
    // calls wait for one reply each, and ReadWaveform can meet at most three silent queries: two
    // display states and the data.
    const auto start = std::chrono::steady_clock::now();
    int64_t perDiv = 5;
    int mv = 5;
    double trigger = 5;
    std::vector<int32_t> samples(4000, 7);
    EXPECT_FALSE(BK().GetTimePerDiv(&perDiv));
    EXPECT_FALSE(BK().GetTriggerLevel(&mv, 0));
    EXPECT_FALSE(BK().GetChannelOffset(1, &mv));
    EXPECT_FALSE(BK().GetTriggerTime(&trigger, 1000, 1));
    EXPECT_FALSE(BK().ReadWaveform(1, samples.data()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(7 * 100 + 1000));
    // A failed call leaves the caller's variable as it was. The starting values of 5 and 7 would
    // show a default written on the way out.
    EXPECT_EQ(perDiv, 5);
    EXPECT_EQ(mv, 5);
    EXPECT_EQ(trigger, 5);
    EXPECT_EQ(samples[0], 7);
    Oscilloscopeparamdata().m_bConnected = true;
    EXPECT_FALSE(BK().Identify());
    // This is the only message in the list, so the five failed calls before it reported nothing to
    // the user. Identify alone speaks up, and it also closes the session and clears the flag.
    EXPECT_EQ(m_boxes, std::vector<std::string>{kModelIncorrect});
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_FALSE(BK().IsOpen());
    m_sim->Script("*IDN?", dsosim::Fault::None);
    // A failed Identify must leave the driver ready to connect again at once, without an extra
    // CloseSessions.
    EXPECT_TRUE(Connect());
}

TEST_F(BKPrecisionTest, GarbledNumbersReadZeroAndADroppedConnectionFailsLaterCallsAtOnce)
{
    ConnectSim(1.0);  // the full 2000 ms time-out
    // A reply that is no finite number counts as 0 and the call still succeeds. Text such as "nan"
    // and "-inf" needs its own check, because C number parsing accepts it and it has no integer
    // value.
    for (const char* reply : {"level", "nan", "-inf", ""}) {
        m_sim->SetReply("TRIGger:LEVel? CHANnel1", reply);
        int mv = 7;
        ASSERT_TRUE(BK().GetTriggerLevel(&mv, 0)) << reply;
        EXPECT_EQ(mv, 0) << reply;
    }
    m_sim->Script("CHANnel1:OFFSet?", dsosim::Fault::Drop);
    int mv = 5;
    EXPECT_FALSE(BK().GetChannelOffset(1, &mv));
    const auto start = std::chrono::steady_clock::now();
    std::vector<int32_t> samples(4000, 7);
    EXPECT_FALSE(BK().ReadWaveform(1, samples.data()));
    EXPECT_FALSE(BK().SetRunState(1, 0));
    EXPECT_FALSE(BK().SetTriggerModeNormal());
    // The limit is below a single 2000 ms time-out, so it holds only if none of the three calls
    // waits for the lost connection. Reads and writes must both fail at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(samples[0], 7);
    // The dropped session still has to be closed by hand, since Open fails while the driver holds
    // one.
    BK().CloseSessions();
    m_sim->Script("CHANnel1:OFFSet?", dsosim::Fault::None);
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(BK().GetChannelOffset(1, &mv));
    EXPECT_EQ(mv, 0);
}

} // namespace
