// The Agilent driver against the simulated scope on GPIB board 0 through the
// VISA shim staged as the Agilent library: the search of the 31 addresses, the
// identity, one capture in the host's order through the module's table, the
// reference arithmetic of the trigger position, the ASCII waveform (every
// value its own sample, a block header skipped), the trigger-source commands
// by trigger mode with the pattern rewrite, and the bad replies.
#include "scope_fixture.h"

#include "agilent_dso.h"
#include "dso_dispatch.h"

#include <algorithm>
#include <functional>

using namespace dso;
using namespace dsotest;

namespace {

// Fixture for the driver tests: one new CAgilentDSO a test, run against the simulated scope. A
// test that is about connecting starts the simulator and opens the driver itself; the others call
// ConnectSim, which leaves the command log and the recorded messages empty, so that what they hold
// afterwards comes from the test's own calls.
class AgilentTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        // The section name has a blank that the model read from the scope, DSO6012A, lacks. The
        // first test depends on the two being matched, because it expects SamplingType=0 to arrive
        // in the settings.
        SetUpFolder(kAgilentVisaName, "[DSO 6012A]\nSamplingType=0\nPinCount=2\n");
        m_agilent = std::make_unique<CAgilentDSO>();
    }
    void TearDown() override
    {
        // The driver is destroyed before the base fixture takes its part down, the reverse of the
        // order in SetUp.
        m_agilent.reset();
        ScopeFixture::TearDown();
    }
    // Does the two steps of a connection by hand: Open, then Identify. The connected flag is set
    // in between, so a failed Identify can be seen to clear it; when Open fails the flag is left
    // alone.
    bool Connect()
    {
        if (!m_agilent->Open())
            return false;
        Oscilloscopeparamdata().m_bConnected = true;
        return m_agilent->Identify();
    }
    // An empty resource leaves the choice of address to StartSim. timeoutScale shortens the
    // driver's 5000 ms time-out: 1.0 keeps it whole, kSilentScopeScale brings it to 250 ms. The
    // function returns void because ASSERT_TRUE can only be used in such a function.
    void ConnectSim(const std::string& resource = {}, double timeoutScale = kTimeoutScale)
    {
        StartSim(dsosim::Profile("agilent"), resource, timeoutScale);
        ASSERT_TRUE(Connect());
        // Drops the traffic and the message of the connecting itself, so that later checks can
        // compare the whole log or expect an empty message list.
        m_sim->ClearLog();
        m_boxes.clear();
    }

    std::unique_ptr<CAgilentDSO> m_agilent;
};

// Goes through the three connection modes with the scope at the lowest, a middle and the highest
// address searched. The GPIB resource has to be found in each of them, so the mode of the settings
// must not steer this driver's search.
TEST_F(AgilentTest, FindsTheScopeOnAnyGpibAddressOfBoardZeroWhateverTheConnection)
{
    struct Case {
        const char* resource;
        int mode;
    } cases[] = {{"GPIB0::0::INSTR", 0}, {"GPIB0::7::INSTR", 1}, {"GPIB0::30::INSTR", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        // Each round needs a driver without a session and an empty message list, since the check
        // below expects exactly one message.
        m_agilent = std::make_unique<CAgilentDSO>();
        m_boxes.clear();
        CDsoSettings& s = Oscilloscopeparamdata();
        s.m_nConnectMode = c.mode;
        // An address is set as well, so that the TCP/IP mode of the second round would have
        // something to try if the driver followed the mode.
        s.m_nIPAddress = 0x7F000007;
        StartSim(dsosim::Profile("agilent"), c.resource);
        ASSERT_TRUE(Connect());
        EXPECT_EQ(m_agilent->Resource(), c.resource);
        EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
        EXPECT_EQ(s.m_strModel, "DSO6012A");
        EXPECT_FALSE(s.m_bSamplingType);  // "SamplingType=0" of section "DSO 6012A"
        EXPECT_TRUE(s.m_bConnected);
        // Closing a session that is open also clears the connected flag; the stale-session test
        // shows the other half, a close without a session.
        EXPECT_TRUE(m_agilent->CloseSessions());
        EXPECT_FALSE(s.m_bConnected);
    }
}

TEST_F(AgilentTest, SearchesThatCannotStartOrFindNothingEndInTheirMessage)
{
    // No GPIB library or driver stands behind the VISA layer: without the remap's simulated
    // scope every address finds nothing.
    EXPECT_FALSE(m_agilent->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    EXPECT_FALSE(m_agilent->IsOpen());
    // Address 31 and other boards are not searched.
    for (const char* resource : {"GPIB0::31::INSTR", "GPIB1::7::INSTR", "USB0::0x0957::0x1::X::INSTR"}) {
        // Three near misses: one past the last address, a valid address on another board, and a
        // USB resource. The simulator does run in each round, so the not-found message comes from
        // the limits of the search.
        SCOPED_TRACE(resource);
        m_boxes.clear();
        StartSim(dsosim::Profile("agilent"), resource);
        EXPECT_FALSE(m_agilent->Open());
        EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    }
    // Without the suite's library (or with one that lacks an entry point): message 1, no search.
    // Each in a folder of its own: a library once bound stays known to the process by its path.
    StartSim(dsosim::Profile("agilent"));
    // The first round has no library in its folder, the second has one without the read entry
    // point. Both must end in the same message, and before any search: the simulated scope started
    // above is there to be found, so a driver that went on would not show this one.
    for (bool incomplete : {false, true}) {
        // The driver used so far has already searched through its library, so a new one is needed
        // that still has to bind its own.
        m_agilent = std::make_unique<CAgilentDSO>();
        const fs::path folder = m_dir / (incomplete ? "incomplete" : "none");
        fs::create_directories(folder);
        if (incomplete)
            fs::copy_file(VISA_SHIM_NOREAD_LIBRARY, folder / "agvisa32.so");
        // The library is looked for in the program folder of the settings, so this has to change
        // before Open.
        Oscilloscopeparamdata().m_strProgramFolder = folder.string();
        m_boxes.clear();
        EXPECT_FALSE(m_agilent->Open());
        EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
        EXPECT_FALSE(m_agilent->IsOpen());
    }
}

TEST_F(AgilentTest, AStaleSessionIsClosedSilentlyAndTheNextOpenConnects)
{
    ConnectSim();
    // Open on a driver that still holds a session gives that session up, returns false and shows
    // no message. The caller has to call it a second time to connect, as the Open further down
    // does.
    EXPECT_FALSE(m_agilent->Open());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(m_agilent->IsOpen());
    int mv = 0;
    // Without a session a query fails at once instead of reaching the scope.
    EXPECT_FALSE(m_agilent->GetTriggerLevel(&mv, 0));
    EXPECT_TRUE(m_agilent->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    // Close without a session changes nothing.
    EXPECT_TRUE(m_agilent->CloseSessions());
    // The close just above ended the session opened before it. The flag is now set by hand to show
    // that a second close, with no session left, still returns true but does not touch it.
    Oscilloscopeparamdata().m_bConnected = true;
    EXPECT_TRUE(m_agilent->CloseSessions());
    EXPECT_TRUE(Oscilloscopeparamdata().m_bConnected);
}

TEST_F(AgilentTest, TheModelIsTheSecondFieldOfTheIdentity)
{
    // The model needs a comma on both sides: in the third reply MSO7104B is the last field and is
    // not taken. Such a reply still makes Identify succeed, with an empty model, so the model of
    // the round before must not remain in the settings.
    const std::pair<const char*, const char*> cases[] = {
        {"AGILENT TECHNOLOGIES,MSO7104B,MY12345678,06.16", "MSO7104B"},
        {"AGILENT TECHNOLOGIES MSO7104B", ""},
        {"AGILENT,MSO7104B", ""},
    };
    StartSim(dsosim::Profile("agilent"));
    for (const auto& [reply, model] : cases) {
        SCOPED_TRACE(reply);
        m_sim->SetReply("*IDN?", reply);
        ASSERT_TRUE(m_agilent->Open());
        EXPECT_TRUE(m_agilent->Identify());
        EXPECT_EQ(Oscilloscopeparamdata().m_strModel, model);
        // Without this the next round's Open would meet a session still open and return false.
        m_agilent->CloseSessions();
    }
}

// The host's capture through the module's table: the module's own Agilent driver.
TEST_F(AgilentTest, ACaptureInTheHostsOrderSendsItsCommandsAndReads2000SamplesInMillivolts)
{
    StartSim(dsosim::Profile("agilent"));
    std::vector<double> volts;
    // The pattern repeats every eight samples, so a shifted or lost value shows up in the
    // comparison of the first nine.
    for (int i = 0; i < 2000; ++i)
        volts.push_back((i % 8) * 0.25 - 1.0);  // -1 V ... 0.75 V in quarter volts
    // Sample 1999 would be 0.75 V by the pattern (1999 % 8 is 7). Its own value of 1.5 V shows
    // whether the last field, which has no comma behind it, is read at all.
    volts.back() = 1.5;
    m_sim->SetReply(":WAVeform:DATA?", dsosim::AgilentWaveform(volts));
    const DsoFunctionTable& f = DsoModule()->functions;
    CDsoSettings& s = Oscilloscopeparamdata();
    // The brand selects the driver behind the table's functions, so it has to be set before the
    // first call through the table.
    s.m_nBrand = kAgilent;
    ASSERT_TRUE(f.ConnectScope(0));
    m_sim->ClearLog();
    ASSERT_TRUE(f.IsScopeConnected());
    EXPECT_TRUE(f.SetScopeRunState(1, 1));
    EXPECT_TRUE(f.SetScopeAcquireState(2));
    double trigger = 0;
    ASSERT_TRUE(f.GetScopeTriggerTime(&trigger, 1));
    EXPECT_EQ(trigger, 5000000.0);  // 1 ms per division, reference at the centre, position 0
    int first = -1, last = -1;
    EXPECT_TRUE(f.GetScopeRecordRange(&first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2000);
    // Nanoseconds a division: the scope's 1 ms reads as 1,000,000.
    int64_t perDiv = 1;
    ASSERT_TRUE(f.GetScopeTimePerDiv(&perDiv));
    EXPECT_EQ(perDiv, 1000000);
    int level = 0, offset = 0;
    EXPECT_TRUE(f.GetScopeTriggerLevel(&level));
    EXPECT_EQ(level, 1200);
    EXPECT_TRUE(f.GetScopeChannelOffset(1, &offset));
    EXPECT_EQ(offset, 0);
    // Preset to 7, a value the waveform does not contain, so a sample that was never written can
    // be told from one that was read.
    std::vector<int32_t> samples(2000, 7);
    EXPECT_TRUE(f.ReadScopeWaveform(1, samples.data()));
    EXPECT_EQ(std::vector<int32_t>(samples.begin(), samples.begin() + 9),
              (std::vector<int32_t>{-1000, -750, -500, -250, 0, 250, 500, 750, -1000}));
    // 1998 % 8 is 6, and 6 * 0.25 - 1.0 is 0.5 V, hence 500 mV.
    EXPECT_EQ(samples[1998], 500);
    EXPECT_EQ(samples[1999], 1500) << "the value after the last comma is a sample of its own";
    // The whole traffic after connecting, in order. The scale is asked twice: once for the trigger
    // time, which needs the length of the record, and once for the time per division. The acquire
    // state and the record range send nothing. The closing stop belongs to the waveform read.
    EXPECT_EQ(Log(12), (std::vector<std::string>{
        ":Single", "TIMebase:SCALe?", ":TIMebase:POSition?", ":TIMebase:REFerence?", "TIMebase:SCALe?",
        ":TRIGger:Level?", ":CHANnel1:OFFSet?", ":WAVeform:SOURce CHANnel1", ":WAVeform:FORMat ASC",
        ":WAVeform:POINts 2000", ":WAVeform:DATA?", ":Stop"}));
    EXPECT_TRUE(m_boxes.size() == 1 && m_boxes[0] == kConnected);
    f.CloseScope();
    EXPECT_FALSE(f.IsScopeConnected());
}

// ParseWaveform is called on plain text here, without a scope. It writes millivolts, returns how
// many samples it wrote, and leaves the rest of the buffer as it was.
TEST_F(AgilentTest, WaveformTextsGiveOneSamplePerField)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int32_t> expected;  // of four samples preset to 7
    };
    const std::string tail = "+9.9E+37\n";  // the nine characters that carry no value
    // A block header is a number sign, one digit that tells how many digits follow, and those
    // digits as the length. So "#2111.0,2.0,3.5" is a two-digit length of 11 followed by 1.0, 2.0
    // and 3.5. Fractions of a millivolt are cut off: 0.0015 V is 1.5 mV and gives 1, -0.0015 V
    // gives -1. An empty field still takes up a sample, so the values after it keep their places.
    const Case cases[] = {
        {"three values", "1.0,2.0,3.5" + tail, {1000, 2000, 3500, 7}},
        {"a block header is skipped", "#800000011" "1.0,2.0,3.5" + tail, {1000, 2000, 3500, 7}},
        {"a short header", "#2111.0,2.0,3.5" + tail, {1000, 2000, 3500, 7}},
        {"no comma: one value", "-0.25" + tail, {-250, 7, 7, 7}},
        {"truncated toward zero", "0.0015,-0.0015,1E-3" + tail, {1, -1, 1, 7}},
        {"non-numbers and empty fields read 0", "x,,nan,0x10" + tail, {0, 0, 0, 0}},
        {"at most the record's points", "1,2,3,4,5,6" + tail, {1000, 2000, 3000, 4000}},
        {"nothing but the tail", tail, {7, 7, 7, 7}},
        {"shorter than the tail", "1.0", {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> samples(4, 7);
        const int n = CAgilentDSO::ParseWaveform(c.text.data(), c.text.size(), samples.data(), 4);
        EXPECT_EQ(samples, c.expected);
        // The expected count is the number of entries that differ from the preset 7; this holds as
        // long as no row expects a real sample of 7 mV.
        EXPECT_EQ(n, int(std::count_if(c.expected.begin(), c.expected.end(), [](int v) { return v != 7; })));
    }
}

// The record is ten divisions long, and the reference lies one division in for LEFT, five for CENT
// and nine for RIGH. The position written is the reference minus the wanted trigger place: 20
// percent is division 2, so with CENT and 1 ms a division it is 5 - 2 = 3 divisions, or 0.003 s.
// Reading back turns this round: 5 ms - 3 ms = 2,000,000 ns.
TEST_F(AgilentTest, TheTriggerPositionCountsFromTheDisplayReference)
{
    struct Case {
        const char* scale;
        const char* reference;
        int percent;
        const char* command;
        int64_t triggerNs;  // read back with the position written
    };
    const Case cases[] = {
        {"1.00000E-03", "CENT", 50, ":TIMebase:POSition 0.000000", 5000000},
        {"1.00000E-06", "LEFT", 0, ":TIMebase:POSition 0.000001", 0},
        {"1.00000E-03", "RIGH", 100, ":TIMebase:POSition -0.001000", 10000000},
        {"1.00000E-03", "CENT", 20, ":TIMebase:POSition 0.003000", 2000000},
        {"1.00000E-03", "UNKNOWN", 50, ":TIMebase:POSition -0.004000", 5000000},  // left reference
    };
    ConnectSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + std::to_string(c.percent));
        m_sim->SetReply("TIMebase:SCALe?", c.scale);
        m_sim->SetReply(":TIMebase:REFerence?", c.reference);
        ASSERT_TRUE(m_agilent->SetTimebasePosition(c.percent));
        EXPECT_EQ(LastCommand(c.command), c.command);
        const std::string written = LastCommand(c.command);
        // Hands the number the driver has just written back as the scope's position, so the second
        // half of the loop checks that GetTriggerTime undoes SetTimebasePosition.
        m_sim->SetReply(":TIMebase:POSition?", written.substr(written.find(' ') + 1));
        int64_t perDiv = 0;
        ASSERT_TRUE(m_agilent->GetTimePerDiv(&perDiv));
        double trigger = -1;
        // The second argument is the duration of the whole record in nanoseconds, ten divisions.
        ASSERT_TRUE(m_agilent->GetTriggerTime(&trigger, 10 * perDiv, 1));
        EXPECT_EQ(trigger, double(c.triggerNs));
    }
    // A reference query without answer counts as the left reference.
    m_sim->SetReply("TIMebase:SCALe?", "1.00000E-03");
    m_sim->SetReply(":TIMebase:POSition?", "0");
    m_sim->Script(":TIMebase:REFerence?", dsosim::Fault::Missing);
    double trigger = -1;
    ASSERT_TRUE(m_agilent->GetTriggerTime(&trigger, 10000000, 1));
    // One division of the 10,000,000 ns record, with position 0. Only the reference may go
    // unanswered like this; a missing position fails the call, as the next test shows.
    EXPECT_EQ(trigger, 1000000.0);
}

// A failed position query is a failed trigger time (it was 0 and success): the host then marks
// its scope channels invalid instead of placing the trace at the record's start.
TEST_F(AgilentTest, AFailedPositionQueryFailsTheTriggerTimeAndLeavesIt)
{
    ConnectSim({}, kSilentScopeScale);
    m_sim->Script(":TIMebase:POSition?", dsosim::Fault::Missing);
    double trigger = 123.0;
    EXPECT_FALSE(m_agilent->GetTriggerTime(&trigger, 10000000, 1));
    EXPECT_EQ(trigger, 123.0);
    const DsoFunctionTable& f = DsoModule()->functions;
    Oscilloscopeparamdata().m_nBrand = kAgilent;
    // Puts this test's connected driver behind the table, so the table's function meets the same
    // silent query. It must be taken out again before TearDown destroys the driver; the check in
    // between is an EXPECT, which does not leave the test early.
    ReplaceDriver(kAgilent, m_agilent.get());
    EXPECT_FALSE(f.GetScopeTriggerTime(&trigger, 1));
    ReplaceDriver(kAgilent, nullptr);
    EXPECT_EQ(trigger, 123.0);
}

TEST_F(AgilentTest, TheTriggerSourceCommandFollowsTheTriggerMode)
{
    // kind is 0 for a channel, 1 for the external input and 4 for the line; channel counts only
    // with kind 0. An empty command marks a combination for which no source command is expected,
    // and SetTriggerSource returns true for it all the same.
    struct Case {
        const char* mode;
        int kind, channel;
        const char* command;
    };
    const Case cases[] = {
        {"EDGE", 0, 2, ":TRIGger:EDGE:SOURce CHAN2"},
        {"EDGE", 1, 1, "TRIGger:EDGE:SOUrce EXT"},
        {"EDGE", 4, 0, "TRIGger:EDGE:SOUrce LINE"},
        {"GLIT", 0, 1, ":TRIGger:GLITch:SOURce CHAN1"},
        {"GLIT", 1, 1, "TRIGger:GLITch:SOUrce EXT"},
        {"GLIT", 4, 0, ""},
        {"CAN", 0, 3, ":TRIGger:CAN:SOURce CHAN3"},
        {"CAN", 1, 1, ":TRIGger:CAN:SOURce EXT"},
        {"LIN", 0, 4, ":TRIGger:LIN:SOURce CHAN4"},
        {"LIN", 1, 1, ":TRIGger:LIN:SOURce EXT"},
        {"TV", 0, 1, ":TRIGger:TV:SOURce CHAN1"},
        {"TV", 1, 1, ""},
        {"PATT", 0, 2, ":TRIGger:PATTernHLXX,CHAN2,POS"},
        {"PATT", 1, 1, ":TRIGger:PATTernHLXX,EXT,POS"},
        {"PATT", 0, 3, ""},
        {"PATT", 4, 0, ""},
        {"SPI", 0, 1, ""},
        {"NONE", 0, 1, ""},
        {"BOGUS", 0, 1, ""},
        {"EDGE", 2, 1, ""},
    };
    ConnectSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.kind) + " " + std::to_string(c.channel));
        m_sim->SetReply(":TRIGger:MODE?", c.mode);
        // Cleared in each round, so a command sent for an earlier row cannot satisfy this one.
        m_sim->ClearLog();
        EXPECT_TRUE(m_agilent->SetTriggerSource(c.kind, c.channel));
        EXPECT_EQ(LastCommand(c.command), c.command);
    }
    // A pattern reply without a second field cannot be rewritten: nothing is sent.
    m_sim->SetReply(":TRIGger:MODE?", "PATT");
    m_sim->SetReply(":TRIGger:PATTern?", "HLXX");
    m_sim->ClearLog();
    // Unlike a combination without a command, a pattern that cannot be rewritten is reported as a
    // failure. The log must hold the two queries and nothing after them.
    EXPECT_FALSE(m_agilent->SetTriggerSource(0, 1));
    EXPECT_EQ(Log(2), (std::vector<std::string>{":TRIGger:MODE?", ":TRIGger:PATTern?"}));
    // The two-field reply: the second field is the source.
    m_sim->SetReply(":TRIGger:PATTern?", "\"0101\",CHAN1");
    // The pattern in front of the comma is kept as the scope sent it, quotes included, and only
    // the source is replaced.
    EXPECT_TRUE(m_agilent->SetTriggerSource(1, 0));
    EXPECT_EQ(LastCommand(":TRIGger:PATTern\"0101\",EXT"), ":TRIGger:PATTern\"0101\",EXT");
    // Without the mode nothing is sent.
    m_sim->Script(":TRIGger:MODE?", dsosim::Fault::Missing);
    m_sim->ClearLog();
    EXPECT_FALSE(m_agilent->SetTriggerSource(0, 1));
    int mode = 5;
    EXPECT_FALSE(m_agilent->GetTriggerMode(&mode));
    // A failed mode query overwrites the caller's value with -1, whereas the failed number queries
    // in the tests below leave theirs unchanged.
    EXPECT_EQ(mode, -1);
}

// The page's commands and the operations nothing in the module calls: one row each.
TEST_F(AgilentTest, CommandTable)
{
    using Call = std::function<bool(CAgilentDSO&)>;
    // Times go in as nanoseconds and out as seconds with nine decimals, so 10 becomes 0.000000010;
    // 5000000000 does not fit 32 bits and checks that the wide value survives. SetGlitchTime uses
    // its first time for LESS, its second for GRE and both for RANG. Reading rows compare the
    // value inside the lambda, and they expect the simulator's own replies, not what a row before
    // has set: mode 0 is written, yet the later read gives 1.
    const std::pair<Call, const char*> cases[] = {
        {[](auto& d) { return d.SetTimePerDiv(1000000); }, "TIMebase:SCALe 0.001000000"},
        {[](auto& d) { return d.SetTriggerLevel(-1.5f); }, ":TRIGger:Level -1.500000"},
        {[](auto& d) { return d.SetEdgeSlope(1, 1); }, ":TRIGger:EDGE:SLOPe NEGative"},
        {[](auto& d) { return d.SetEdgeSlope(2, 0); }, ":TRIGger:GLITch:POLarity POSitive"},
        {[](auto& d) { return d.SetEdgeSlope(3, 0); }, "POSitive"},
        {[](auto& d) { return d.SetEdgeSlope(1, 2); }, ":TRIGger:EDGE:SLOPe "},
        {[](auto& d) { return d.SetGlitchQualifier(0); }, ":TRIGger:GLITch:QUALifier LESS"},
        {[](auto& d) { return d.SetGlitchQualifier(1); }, ":TRIGger:GLITch:QUALifier GRE"},
        {[](auto& d) { return d.SetGlitchQualifier(2); }, ":TRIGger:GLITch:QUALifier RANG"},
        {[](auto& d) { return d.SetGlitchQualifier(3); }, ""},
        {[](auto& d) { return d.SetGlitchTime(0, 10, 30); }, ":TRIGger:GLITch:LESSthan 0.000000010"},
        {[](auto& d) { return d.SetGlitchTime(1, 10, 5000000000); }, ":TRIGger:GLITch:GREaterthan 5.000000000"},
        {[](auto& d) { return d.SetGlitchTime(2, 10, 30); }, ":TRIGger:GLITch:RANGe 0.000000010,0.000000030"},
        {[](auto& d) { return d.SetGlitchTime(3, 10, 30); }, ""},
        {[](auto& d) { return d.SetRunState(0, 0); }, ":Stop"},
        {[](auto& d) { return d.SetRunState(1, 0); }, ":Single"},
        {[](auto& d) { return d.SetRunState(2, 0); }, ":Run"},
        {[](auto& d) { return d.SetRunState(3, 0); }, ""},
        {[](auto& d) { return d.SetTriggerMode(10); }, ":TRIGger:MODE TV"},
        {[](auto& d) { return d.SetTriggerMode(0); }, ":TRIGger:MODE NONE"},
        {[](auto& d) { return d.SetTimebaseReference(2); }, ":TIMebase:REFerence RIGH"},
        {[](auto& d) { return d.SetTimebaseReference(3); }, ""},
        {[](auto& d) { double v = 0; return d.GetChannelScale(2, &v) && v == 500.0; }, ":CHANnel2:SCAle?"},
        {[](auto& d) { int k = 9, c = 9; return d.GetTriggerSource(&k, &c) && k == 0 && c == 1; }, ":TRIGger:SOURce?"},
        {[](auto& d) { float r = 0; return d.GetSampleRate(&r) && r == 2e9f; }, ":ACQuire:SRATe?"},
        {[](auto& d) { int p = 9; return d.GetEdgeSlope(1, &p) && p == 0; }, ":TRIGger:EDGE:SLOPe?"},
        {[](auto& d) { int p = 9; return d.GetEdgeSlope(2, &p) && p == 1; }, ":TRIGger:GLITch:POLarity?"},
        {[](auto& d) { int m = 9; return d.GetTriggerMode(&m) && m == 1; }, ":TRIGger:MODE?"},
        {[](auto& d) { int mv = 0; return d.GetChannelOffset(2, &mv) && mv == -500; }, ":CHANnel2:OFFSet?"},
    };
    ConnectSim();
    for (const auto& [call, command] : cases) {
        SCOPED_TRACE(command);
        m_sim->ClearLog();
        // Rows with an empty command must return true as well: a value without a command is
        // ignored, not reported.
        EXPECT_TRUE(call(*m_agilent));
        EXPECT_EQ(LastCommand(command), command);
    }
    // The record range is fixed, counts from 1 and matches the 2000 points that the waveform read
    // requests.
    unsigned first = 0, last = 0;
    EXPECT_TRUE(m_agilent->GetRecordRange(&first, &last));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 2000u);
}

TEST_F(AgilentTest, BadRepliesFailOrReadZero)
{
    ConnectSim();
    // Numbers that are none read 0.
    for (const char* reply : {"volts", "nan", "inf", "0x1F", ""}) {
        SCOPED_TRACE(reply);
        m_sim->SetReply(":TRIGger:Level?", reply);
        // Starts at 7, so that a reply read as 0 differs from a value left untouched. "0x1F" gives
        // 0 because just its leading decimal digit counts.
        int mv = 7;
        ASSERT_TRUE(m_agilent->GetTriggerLevel(&mv, 0));
        EXPECT_EQ(mv, 0);
    }
    m_sim->SetReply(":TRIGger:Level?", "1E30");
    int mv = 0;
    ASSERT_TRUE(m_agilent->GetTriggerLevel(&mv, 0));
    // 1E30 V is far beyond an int in millivolts, and converting such a value directly is undefined
    // in C++, so the result has to be held at the largest int.
    EXPECT_EQ(mv, INT32_MAX);
    // A reply longer than the short queries' 19 bytes fails.
    m_sim->SetReply("TIMebase:SCALe?", "1.0000000000000000E-03");
    // Cut at 19 bytes, this reply would lose its exponent and read as 1 s a division instead of 1
    // ms. A truncated reply must therefore fail and leave perDiv alone.
    int64_t perDiv = 5;
    EXPECT_FALSE(m_agilent->GetTimePerDiv(&perDiv));
    EXPECT_EQ(perDiv, 5);
}

TEST_F(AgilentTest, ASilentScopeFailsEachCallWithinTheTimeOutAndIdentifyWithMessage19)
{
    ConnectSim({}, kSilentScopeScale);  // 5000 ms scaled to 250 ms
    for (const char* command : {"TIMebase:SCALe?", ":TRIGger:Level?", ":CHANnel1:OFFSet?", ":TIMebase:POSition?",
                                ":WAVeform:DATA?", "*IDN?"})
        m_sim->Script(command, dsosim::Fault::Missing);
    const auto start = std::chrono::steady_clock::now();
    int64_t perDiv = 5;
    int mv = 5;
    double trigger = 5;
    std::vector<int32_t> samples(2000, 7);
    EXPECT_FALSE(m_agilent->GetTimePerDiv(&perDiv));
    EXPECT_FALSE(m_agilent->GetTriggerLevel(&mv, 0));
    EXPECT_FALSE(m_agilent->GetChannelOffset(1, &mv));
    EXPECT_FALSE(m_agilent->GetTriggerTime(&trigger, 1000, 1));
    EXPECT_FALSE(m_agilent->ReadWaveform(1, samples.data()));
    // Five calls with one 250 ms time-out each, plus a second of slack: 2250 ms. A call that
    // waited for several silent queries in turn would use up the slack.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 250 + 1000));
    EXPECT_EQ(LastCommand(":Stop"), ":Stop") << "the scope is stopped whatever the read gave";
    EXPECT_EQ(perDiv, 5);
    EXPECT_EQ(mv, 5);
    EXPECT_EQ(trigger, 5);
    EXPECT_EQ(samples[0], 7);
    // Set by hand, because the checks after Identify want to see it cleared: a failed identity
    // also closes the session.
    Oscilloscopeparamdata().m_bConnected = true;
    EXPECT_FALSE(m_agilent->Identify());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kModelIncorrect});
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_FALSE(m_agilent->IsOpen());
    // Only the identity answers again; that is enough for Connect, which asks none of the queries
    // that are still silent.
    m_sim->Script("*IDN?", dsosim::Fault::None);
    EXPECT_TRUE(Connect());
}

TEST_F(AgilentTest, ADroppedConnectionFailsEveryLaterCallAtOnce)
{
    // With the time-out at its full length, a single later call that waited for it would break the
    // 1500 ms limit below.
    ConnectSim({}, 1.0);  // the full 5000 ms time-out
    m_sim->Script(":TRIGger:Level?", dsosim::Fault::Drop);
    int mv = 5;
    EXPECT_FALSE(m_agilent->GetTriggerLevel(&mv, 0));
    // The clock starts after the call that met the drop, so only the calls on the already broken
    // session are timed: a query, a waveform read and a plain write.
    const auto start = std::chrono::steady_clock::now();
    int64_t perDiv = 0;
    std::vector<int32_t> samples(2000, 7);
    EXPECT_FALSE(m_agilent->GetTimePerDiv(&perDiv));
    EXPECT_FALSE(m_agilent->ReadWaveform(1, samples.data()));
    EXPECT_FALSE(m_agilent->SetRunState(1, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(mv, 5);
    // The broken session has to be given up first, since Open with one still held would only close
    // it and return false. The fault is lifted as well, or the level query at the end would drop
    // the new connection again.
    m_agilent->CloseSessions();
    m_sim->Script(":TRIGger:Level?", dsosim::Fault::None);
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(m_agilent->GetTriggerLevel(&mv, 0));
    EXPECT_EQ(mv, 1200);
}

} // namespace
