// The Tektronix driver against the simulated scope through the VISA shim staged
// under the driver's library names: the search by each connection, the identity,
// one capture in the host's order with its exact commands, the curve in
// millivolts, the page's commands by family, and the bad replies (silent scope,
// short curve, non-numbers, a dropped connection, a slow TCP reply).
#include "closed_port.h"
#include "scope_fixture.h"

#include "tektronix_dso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

// Adds the driver under test to the base fixture, which supplies the simulator, the recorded
// message boxes and the scratch folder. A test starts the simulator first and then opens the
// driver, because the search has to find the resource that StartSim names.
class TektronixTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        // TDS 1002 is the one model here with two channels. The trigger source test leans on that:
        // there index 2 means the external input, while on the four-channel TDS 2024 it means CH3.
        SetUpFolder("visa32", "[TDS 2024]\nSamplingType=1\nPinCount=4\n"
                              "[TDS 1002]\nSamplingType=1\nPinCount=2\n"
                              "[TDS 3034]\nSamplingType=1\nPinCount=4\n"
                              "[TDS 6604]\nSamplingType=1\nPinCount=4\n");
        UseOwnAddress(Ip(127, 0, 0, 3));
    }
    void TearDown() override
    {
        // The driver goes before the base fixture takes down its part. As a plain member it would
        // otherwise live until the fixture object is destroyed, which is after TearDown.
        m_tek.reset();
        ScopeFixture::TearDown();
    }

    // Starts the simulated model; the remap names it by resource (default: its USB name).
    void StartSim(const std::string& model, const std::string& resource = {}, double timeoutScale = kTimeoutScale)
    {
        // The qualified name is needed: this StartSim hides the one of the base class, which takes
        // the simulated model itself and not its name.
        ScopeFixture::StartSim(dsosim::TektronixModel(model), resource, timeoutScale);
    }
    // Connects as the dispatch does: Open, then Identify.
    bool Connect()
    {
        // Open shows its own message box on failure, so there is nothing to add here, and Identify
        // is not tried without a session.
        if (!m_tek->Open())
            return false;
        // The caller sets the flag between the two calls; Identify takes it back when it refuses
        // the reply. Tests that call Open and Identify by hand set it at the same place.
        Oscilloscopeparamdata().m_bConnected = true;
        return m_tek->Identify();
    }
    // Returns void because the ASSERT macros need it. The model is checked against the settings,
    // so a test that goes on from here knows which command family the driver will use.
    void ConnectModel(const std::string& model)
    {
        StartSim(model);
        ASSERT_TRUE(Connect());
        ASSERT_EQ(Oscilloscopeparamdata().m_strModel, model);
        // Drops the identity query and the box of the successful connect, so that a test can
        // compare the whole log and the whole box list with its own calls.
        m_sim->ClearLog();
        m_boxes.clear();
    }

    // Made anew for each test. Tests that change the remap replace it once more, since a driver
    // that already has its resource manager would go on with the old remap.
    std::unique_ptr<CTektronixDSO> m_tek = std::make_unique<CTektronixDSO>();
};

TEST_F(TektronixTest, ConnectsByEachConnectionAndTakesTheSecondIdentityField)
{
    struct Case {
        const char* name;
        int mode;
        bool gpib;
        const char* resource;  // what the simulator is reached as
        bool tcp;
    };
    // An empty resource stands for the simulator's own USB name. Both AUTO rows use mode 2 and
    // differ just in where the scope is, so they cover the network scan and the GPIB search behind
    // the same setting.
    const Case cases[] = {
        {"USB", 0, false, "", false},
        {"TCP/IP", 1, false, "TCPIP::127.0.0.7::INSTR", true},
        {"GPIB-to-USB", 0, true, "GPIB0::9::INSTR", false},
        {"AUTO over the own /24", 2, false, "TCPIP::127.0.0.7::INSTR", true},
        {"AUTO over GPIB", 2, false, "GPIB1::3::INSTR", false},
    };
    // The GPIB-to-USB row needs a library under this second name. Without the copy, Open ends in
    // the runtime message, as the test of the GPIB option shows.
    fs::copy_file(VISA_SHIM_LIBRARY, m_dir / "agvisa32.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the case's values are written, so no mode or GPIB flag carries
        // over from the row before. The program folder has to be set again for the same reason.
        ResetSettings();
        m_tek = std::make_unique<CTektronixDSO>();
        m_boxes.clear();
        CDsoSettings& s = Oscilloscopeparamdata();
        s.m_strProgramFolder = m_dir.string();
        s.m_nConnectMode = c.mode;
        s.m_bGpibToUsb = c.gpib;
        s.m_nIPAddress = Ip(127, 0, 0, 7);
        StartSim("TDS 2024", c.resource);
        ASSERT_TRUE(Connect());
        EXPECT_EQ(m_tek->Descriptor(), *c.resource ? std::string(c.resource) : m_sim->Resource());
        EXPECT_EQ(m_tek->IsTcpIp(), c.tcp);
        // One box for the whole connect: Open reports the success and Identify stays quiet when
        // the model is accepted.
        EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
        EXPECT_EQ(s.m_strModel, "TDS 2024");
        EXPECT_TRUE(s.m_bSamplingType);
        EXPECT_TRUE(s.m_bConnected);
        m_tek->Close();
        EXPECT_FALSE(s.m_bConnected);
    }
}

TEST_F(TektronixTest, SearchesThatFindNothingEndInTheirMessage)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    StartSim("TDS 2024", "TCPIP::127.0.0.9::INSTR");
    // AUTO: the own /24 is 127.0.0.x, the scope sits outside the scanned addresses' remap.
    s.m_nConnectMode = 2;
    plat::visa::SetOwnAddressProvider([] { return Ip(127, 1, 2, 3); });
    EXPECT_FALSE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    // The own address unknown: no scan at all, message 4; a scan of 0.0.0.x would reach the scope.
    m_boxes.clear();
    // Address 0 means that the own address is unknown. Taken at face value it would give the
    // subnet 0.0.0.x, which the next lines make reachable on purpose.
    plat::visa::SetOwnAddressProvider([] { return 0u; });
    std::ofstream(m_dir / "remap", std::ios::app) << "TCPIP::0.0.0.7::INSTR = 127.0.0.1:" << m_sim->Port() << "\n";
    m_tek = std::make_unique<CTektronixDSO>();  // a new resource manager reads the remap again
    m_sim->ClearLog();
    EXPECT_FALSE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    // The message alone could also come from a scan that failed; the empty log shows that the
    // simulator was not asked anything.
    EXPECT_TRUE(m_sim->Log().empty());
    // A mode that is none of the three finds nothing.
    m_boxes.clear();
    s.m_nConnectMode = 5;
    EXPECT_FALSE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
}

// AUTO over a loopback /24 where every host but one holds the connection open and never
// answers as a port mapper: the 256 addresses are looked for at once, so the scan takes about
// one find's wait, not 256 of them. Of the addresses found, the first that answers "*IDN?" is
// the scope: one listed without an instrument behind it is passed over, and a later scope is
// never asked.
TEST_F(TektronixTest, TheAutoScanOfASilentSubnetTakesSecondsAndStopsAtTheFirstScopeThatAnswers)
{
    // This socket plays all the mute hosts. Nobody calls accept on it: the kernel completes the
    // connections by itself, so a client connects well and then waits for an answer that does not
    // come.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The backlog has to hold the connections of a scan that looks for 256 addresses at once; 512
    // leaves room for twice that. With a short queue, hosts would fail to connect and not stay
    // silent.
    ASSERT_EQ(::listen(silent, 512), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    // The address was bound with port 0, so the kernel picked a free port, and getsockname has
    // just written it back into the structure.
    const int silentPort = ntohs(a.sin_port);
    // A port where nothing listens.
    const velmora_test::ClosedPort closed;
    const int closedPort = closed.Port();

    // Built by hand and not through StartSim, because each case below writes a remap of its own
    // and the scan also needs the port mapper that StartLan brings up.
    m_sim = std::make_unique<dsosim::CDsoSim>(dsosim::TektronixModel("TDS 2024"));
    ASSERT_TRUE(m_sim->Start());
    ASSERT_TRUE(m_sim->StartLan());
    // A second working scope at a higher address. It would answer if asked, which is what makes
    // its empty log a proof that the scan stopped earlier.
    dsosim::CDsoSim later(dsosim::TektronixModel("TDS 3034"));
    ASSERT_TRUE(later.Start());
    ASSERT_TRUE(later.StartLan());
    // Gives the right-hand side of a remap line: where the instrument's own port is, then where
    // its port mapper listens.
    auto lan = [](const dsosim::CDsoSim& sim) {
        return "127.0.0.1:" + std::to_string(sim.Port()) + ", portmapper 127.0.0.1:" +
               std::to_string(sim.PortMapperPort()) + "\n";
    };
    const std::string nobody = "127.0.0.1:" + std::to_string(closedPort) + ", portmapper 127.0.0.1:" +
                               std::to_string(closedPort) + "\n";
    // Differs from the line above in the port mapper alone: here the connection is accepted and
    // stays mute, so the find has to wait out its time, while a closed port refuses at once.
    const std::string mute = "127.0.0.1:" + std::to_string(closedPort) + ", portmapper 127.0.0.1:" +
                             std::to_string(silentPort) + "\n";
    CDsoSettings& s = Oscilloscopeparamdata();
    s.m_nConnectMode = 2;
    struct Case {
        const char* what;
        std::string remap;
        bool found;
    } cases[] = {
        {"one scope", "TCPIP::127.0.0.20::INSTR = " + nobody + "TCPIP::127.0.0.42::INSTR = " + lan(*m_sim) +
                          "TCPIP::127.0.0.200::INSTR = " + lan(later) + "TCPIP::127.0.0.?*::INSTR = " + mute,
         true},
        {"nothing answers", "TCPIP::127.0.0.?*::INSTR = " + mute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening without append empties the file, so the second case has none of the first one's
        // scopes. The time-out scale goes with it and must be written again.
        std::ofstream(m_dir / "remap") << "timeout-scale = " << kTimeoutScale << "\n" << c.remap;
        m_tek = std::make_unique<CTektronixDSO>();  // a new resource manager reads the remap again
        m_boxes.clear();
        const auto start = std::chrono::steady_clock::now();
        const bool connected = Connect();
        const auto took = std::chrono::steady_clock::now() - start;
        // One find at 500 ms fits easily into 8 s, while 256 of them one after the other would
        // need 128 s. The wide gap keeps a loaded machine from failing the test.
        EXPECT_LT(took, std::chrono::seconds(8)) << "one find waits 500 ms here; 256 in turn would take minutes";
        ASSERT_EQ(connected, c.found);
        if (c.found) {
            EXPECT_EQ(m_tek->Descriptor(), "TCPIP::127.0.0.42::INSTR");
            EXPECT_TRUE(m_tek->IsTcpIp());
            EXPECT_EQ(s.m_strModel, "TDS 2024");
            EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
            EXPECT_EQ(m_sim->LanLinksCreated(), 2) << "the scan's question, then the driver's session";
            EXPECT_TRUE(later.Log().empty()) << "the scan stopped at the first scope";
            m_tek->Close();
        } else {
            EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
        }
    }
    ::close(silent);
}

TEST_F(TektronixTest, AFoundScopeThatDoesNotOpenIsMessage7)
{
    StartSim("TDS 2024");
    // The port is read while the simulator still runs. The ClosedPort object for the same number
    // then lives to the end of the test, so Open meets a port where nothing listens.
    const int port = m_sim->Port();
    m_sim->Stop();  // listed by the search, but nothing answers at its port any more
    const velmora_test::ClosedPort gone(port);
    EXPECT_FALSE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Failed to  open the USBTMC Device."});
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    // A setter is the cheapest probe for a session: on an open one this call returns true, as the
    // command table shows.
    EXPECT_FALSE(m_tek->SetAcquireState(0));  // no session
}

TEST_F(TektronixTest, GpibOptionWithoutTheAgilentLibraryIsMessageOneUntilALibraryWasLoaded)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    StartSim("TDS 2024");
    // Unlike in the connection test, no agvisa32 library is copied to the folder, so the option
    // finds nothing to load.
    s.m_bGpibToUsb = true;
    EXPECT_FALSE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
    // After a connect without the option the same attempt uses the library already loaded.
    s.m_bGpibToUsb = false;
    ASSERT_TRUE(Connect());
    m_tek->Close();
    m_boxes.clear();
    s.m_bGpibToUsb = true;
    EXPECT_FALSE(m_tek->Open());
    // The message changes from the runtime one to "not found": a library is there now and the
    // search runs, but the scope has a USB name and no GPIB one.
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
}

TEST_F(TektronixTest, ASecondOpenClosesSilentlyAndTheNextOneSucceeds)
{
    StartSim("TDS 2024");
    ASSERT_TRUE(Connect());
    m_boxes.clear();
    // Open on an open session acts as a Close and returns false without a box. Code that wants to
    // reconnect therefore has to call Close first, or call Open twice.
    EXPECT_FALSE(m_tek->Open());
    EXPECT_TRUE(m_boxes.empty());
    // Shows that the refused Open really ended the session and did not leave the old one in use.
    EXPECT_FALSE(m_tek->SetAcquireState(1));
    EXPECT_TRUE(m_tek->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
}

// The model is the identity's second comma field. A reply that names none (another maker's
// scope on the same bus answers "2542B;BK000001;V1.02") is refused as a failed identity:
// message 19, not connected, nothing left open; the next connect starts afresh.
TEST_F(TektronixTest, IdentityRepliesGiveTheirModelTextOrAreRefused)
{
    // The model must be closed by a second comma and must not be empty. "TEKTRONIX,TDS6604" has
    // the text but no comma after it, ",," has the commas but no text, and both are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"TEKTRONIX,TDS 3034,C1,FV:v1", "TDS 3034"},
        {"TEKTRONIX,TDS 2002B,C2", "TDS 2002B"},
        {"TEKTRONIX,TDS6604", nullptr},
        {"TEKTRONIX", nullptr},
        {",,", nullptr},
        {"2542B;BK000001;V1.02", nullptr},
    };
    StartSim("TDS 2024");
    for (const auto& [reply, model] : cases) {
        SCOPED_TRACE(reply);
        m_sim->SetReply("*IDN?", reply);
        // A known start value shows that a refused reply leaves the model as it was, and keeps an
        // accepted one from passing on the model of the row before.
        Oscilloscopeparamdata().m_strModel = "None";
        ASSERT_TRUE(m_tek->Open());
        m_boxes.clear();
        Oscilloscopeparamdata().m_bConnected = true;
        EXPECT_EQ(m_tek->Identify(), model != nullptr);
        EXPECT_EQ(Oscilloscopeparamdata().m_strModel, model ? model : "None");
        EXPECT_EQ(Oscilloscopeparamdata().m_bConnected, model != nullptr);
        EXPECT_EQ(m_boxes, model ? std::vector<std::string>{} : std::vector<std::string>{kModelIncorrect});
        // After a refused identity the driver is closed already, and this Close does nothing more.
        // After an accepted one it is needed, or the next Open would just close the session and
        // return false.
        m_tek->Close();
    }
}

TEST_F(TektronixTest, ACaptureInTheHostsOrderSendsItsCommandsAndReadsTheCurveInMillivolts)
{
    ConnectModel("TDS 2024");
    // With the position enabled, starting a capture also writes the horizontal position. That is
    // where the scale query and the "HORizontal:POSition 0.002500" of the expected log come from.
    Oscilloscopeparamdata().m_tektronixSettings.m_bTriggerPositionEnabled = 1;
    Oscilloscopeparamdata().m_tektronixSettings.m_nTriggerPosition = 0;
    ASSERT_TRUE(m_tek->SetRunState(1, 0));
    ASSERT_TRUE(m_tek->SetAcquireState(2));
    double trigger = 0;
    ASSERT_TRUE(m_tek->GetTriggerTime(&trigger, 10000, 0));
    EXPECT_EQ(trigger, 5000.0);
    unsigned first = 0, last = 0;
    ASSERT_TRUE(m_tek->GetRecordRange(&first, &last));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 3u);
    // The 7 marks a point that was not written; no value that these curves convert to is 7.
    int32_t samples[3] = {7, 7, 7};
    ASSERT_TRUE(m_tek->ReadWaveform(1, samples));
    // 25 counts make one division. At 1 V per division a count is 40 mV, so 25 gives 1000 and -25
    // gives -1000.
    EXPECT_EQ(std::vector<int32_t>(samples, samples + 3), (std::vector<int32_t>{1000, -1000, 0}));
    // 5E-4 s per division, trigger at 0 %: half of ten divisions.
    EXPECT_EQ(m_sim->Log(), (std::vector<std::string>{
        "ACQuire:STOPAfter SEQuence", "HORizontal:MAIn:SCAle?", "HORizontal:POSition 0.002500",
        "ACQuire:STATE RUNSTop", "ACQuire:STATE RUN", "HORizontal:MAIn:POSition?", "DATa:STARt?", "DATa:STOP?",
        "DATa:STARt?", "DATa:STOP?", "DATa:SOUrce CH1", "DATa:ENCdg ASCIi", "DATa:WIDth 1", "CURV?",
        "CH1:SCAle?", "CH1:POSition?", "CH1:SCAle?"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TektronixTest, CurveCases)
{
    struct Case {
        const char* name;
        const char* scale;
        const char* position;
        const char* stop;
        const char* curve;
        std::vector<int32_t> expected;
    };
    // A point is (count / 25 - position) times the scale in millivolts. One division lower: 25
    // gives (1 - 1) * 1000 = 0, -25 gives (-1 - 1) * 1000 = -2000, and 0 gives -1000. At 100 mV
    // per division a count of 3 gives 12.
    const Case cases[] = {
        {"1 V/div", "1.0E0", "0.0E0", "3", "25,-25,0", {1000, -1000, 0}},
        {"one division lower", "1.0E0", "1.0E0", "3", "25,-25,0", {0, -2000, -1000}},
        {"100 mV/div truncates", "1.0E-1", "0", "3", "1,-1,3", {4, -4, 12}},
        {"values beyond N are ignored", "1.0E0", "0", "2", "25,-25,0", {1000, -1000, 7}},
        {"a short curve fills only its points", "1.0E0", "0", "3", "25", {1000, 7, 7}},
        {"a non-number scale reads as 0", "volts", "0", "3", "25,-25,0", {0, 0, 0}},
    };
    ConnectModel("TDS 2024");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replies stay set until replaced, so each row sets all four and does not depend on the
        // row before.
        m_sim->SetReply("CH1:SCAle?", c.scale);
        m_sim->SetReply("CH1:POSition?", c.position);
        m_sim->SetReply("DATa:STOP?", c.stop);
        m_sim->SetReply("CURV?", c.curve);
        int32_t samples[3] = {7, 7, 7};
        // The call succeeds in each row, also for the short curve and the unreadable scale. A
        // caller cannot tell from the result that points were left as they were.
        ASSERT_TRUE(m_tek->ReadWaveform(1, samples));
        EXPECT_EQ(std::vector<int32_t>(samples, samples + 3), c.expected);
    }
}

TEST_F(TektronixTest, ACurveSlowerThanTheTimeOutOverTcpIsCompletedByTheRetries)
{
    Oscilloscopeparamdata().m_nConnectMode = 1;
    Oscilloscopeparamdata().m_nIPAddress = Ip(127, 0, 0, 7);
    // The scale works on the 2000 ms time-out: 2000 * 0.02 = 40 ms. It is set this low so that a
    // reply in pieces outlasts one read.
    StartSim("TDS 2024", "TCPIP::127.0.0.7::INSTR", 0.02);  // 40 ms per read
    ASSERT_TRUE(Connect());
    std::string curve;
    std::vector<int32_t> expected;
    for (int i = 0; i < 60; ++i) {
        curve += (i ? "," : "") + std::to_string(i - 30);
        // At 40 mV per count the ramp runs from -30 * 40 = -1200 to 29 * 40 = 1160. Each point has
        // its own value, so a piece lost, doubled or cut within a number shows up.
        expected.push_back((i - 30) * 40);
    }
    // The stop reply must match the curve's length, since points beyond it are ignored.
    m_sim->SetReply("DATa:STOP?", "60");
    m_sim->SetReply("CURV?", curve);
    m_sim->Script("CURV?", dsosim::Fault::Chunked, 100);
    std::vector<int32_t> samples(60, 7);
    ASSERT_TRUE(m_tek->ReadWaveform(1, samples.data()));
    EXPECT_EQ(samples, expected);
}

TEST_F(TektronixTest, ASilentScopeFailsEachCallAndIdentifyClosesWithMessage19)
{
    StartSim("TDS 2024", {}, kSilentScopeScale);
    ASSERT_TRUE(m_tek->Open());
    Oscilloscopeparamdata().m_bConnected = true;
    m_sim->Script("HORizontal:MAIn:SCAle?", dsosim::Fault::Missing);
    m_sim->Script("DATa:STARt?", dsosim::Fault::Missing);
    // A value no reply would give, to show that a failed query leaves the caller's variable alone.
    int64_t t = 123;
    EXPECT_FALSE(m_tek->GetTimePerDiv(&t));
    EXPECT_EQ(t, 123);
    int32_t samples[3] = {7, 7, 7};
    EXPECT_FALSE(m_tek->ReadWaveform(1, samples));
    EXPECT_EQ(samples[0], 7);
    m_boxes.clear();
    // Scripted after Open, so the session exists and it is Identify that meets the silence. A
    // fault stays in force until it is set to None, as is done further down.
    m_sim->Script("*IDN?", dsosim::Fault::Missing);
    EXPECT_FALSE(m_tek->Identify());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kModelIncorrect});
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_FALSE(m_tek->SetAcquireState(0));  // no session left
    m_sim->Script("*IDN?", dsosim::Fault::None);
    // Works on the first try because the failed Identify closed the session; on a session left
    // open, this Open would return false.
    EXPECT_TRUE(Connect());
}

TEST_F(TektronixTest, ADroppedConnectionFailsEveryLaterCallAtOnceUntilConnect)
{
    // At full length a single call that waited out its time-out would take 2000 ms and break the
    // 1500 ms limit below. With the short time-outs of the other tests the difference could not be
    // seen.
    StartSim("TDS 2024", {}, 1.0);  // the full 2000 ms time-out
    ASSERT_TRUE(Connect());
    // The range query is the first thing ReadWaveform sends, so the connection is lost before any
    // point is written.
    m_sim->Script("DATa:STARt?", dsosim::Fault::Drop);
    int32_t samples[3] = {7, 7, 7};
    EXPECT_FALSE(m_tek->ReadWaveform(1, samples));
    const auto start = std::chrono::steady_clock::now();
    int mv = 0;
    EXPECT_FALSE(m_tek->GetTriggerLevel(&mv, 0));
    EXPECT_FALSE(m_tek->SetAcquireState(2));
    EXPECT_FALSE(m_tek->ReadWaveform(1, samples));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    m_sim->Script("DATa:STARt?", dsosim::Fault::None);
    // The lost session still counts as open for the driver. Without this Close the Open inside
    // Connect would close it and return false.
    m_tek->Close();
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(m_tek->ReadWaveform(1, samples));
    EXPECT_EQ(samples[0], 1000);
}

TEST_F(TektronixTest, RepliesAreReadAsNumbersAfterTheirHeader)
{
    ConnectModel("TDS6604");
    int64_t t = 0;
    ASSERT_TRUE(m_tek->GetTimePerDiv(&t));
    // 5E-4 s per division, in nanoseconds.
    EXPECT_EQ(t, 500000);
    double trigger = 0;
    ASSERT_TRUE(m_tek->GetTriggerTime(&trigger, 10000, 0));
    EXPECT_EQ(trigger, 5000.0);  // 50 % of the record
    // A scope may repeat the command as a header before the value. 20 % of a record of 10000 is
    // 2000; reading the header as the number would give 0.
    m_sim->SetReply("HORizontal:MAIn:POSition?", ":HORIZONTAL:MAIN:POSITION 20");
    ASSERT_TRUE(m_tek->GetTriggerTime(&trigger, 10000, 0));
    EXPECT_EQ(trigger, 2000.0);
    int mv = 0;
    ASSERT_TRUE(m_tek->GetTriggerLevel(&mv, 0));
    EXPECT_EQ(mv, 1200);
    m_sim->SetReply("TRIGger:MAIn:LEVel?", ":TRIGGER:MAIN:LEVEL high");
    // A reply without a number counts as 0 and still succeeds; failure is kept for a reply that
    // does not come.
    ASSERT_TRUE(m_tek->GetTriggerLevel(&mv, 0));
    EXPECT_EQ(mv, 0);
}

// The page's commands by family: what each call sends.
TEST_F(TektronixTest, CommandTablesByFamily)
{
    using Call = std::function<bool(CTektronixDSO&)>;
    struct Case {
        const char* model;
        Call call;
        const char* command;
    };
    // An empty command means that the call sends nothing and still returns true. SetTimePerDiv
    // takes a frequency: 100000 becomes 1 / 100000 = 0.000010 s. Pulse widths are in nanoseconds,
    // so 100 becomes 0.000000100. The position is a percentage: TDS6604 gets it as it is, the
    // others get a time, (50 - 0) % of ten divisions of 5E-4 s = 0.0025 s.
    const Case cases[] = {
        {"TDS 2024", [](auto& d) { return d.SetTimePerDiv(100000.0); }, "HORizontal:MAIn:SCAle 0.000010"},
        {"TDS 2024", [](auto& d) { return d.SetTriggerLevel(1.5); }, "TRIGger:MAIn:LEVel 1.500000"},
        {"TDS6604", [](auto& d) { return d.SetTriggerLevel(1.5); }, "TRIGger:A:LEVel 1.500000"},
        {"TDS 2024", [](auto& d) { return d.SetTriggerType(1); }, "TRIGger:MAIn:TYPe VIDeo"},
        {"TDS 3034", [](auto& d) { return d.SetTriggerType(0); }, "TRIGger:A:TYPe EDGE"},
        {"TDS6604", [](auto& d) { return d.SetTriggerType(7); }, "TRIGger:A:TYPe PULse"},
        {"TDS 2024", [](auto& d) { return d.SetEdgeSlope(1); }, "TRIGger:MAIn:EDGE:SLOpe FALL"},
        {"TDS 3034", [](auto& d) { return d.SetEdgeSlope(0); }, "TRIGger:A:EDGE:SLOpe RISe"},
        {"TDS 2024", [](auto& d) { return d.SetEdgeSlope(2); }, ""},
        {"TDS 3034", [](auto& d) { return d.SetPulseWhen(3); }, "TRIGger:A:PULSE:SLEWRATE:WHEN NOTEqual"},
        {"TDS6604", [](auto& d) { return d.SetPulseWhen(2); }, "TRIGger:A:PULse:WIDth"},
        {"TDS 2024", [](auto& d) { return d.SetPulseWhen(1); }, "TRIGger:MAIn:PULse:WIDth:WHEN OUTside"},
        {"TDS 2024", [](auto& d) { return d.SetPulseWhen(4); }, ""},
        {"TDS 3034", [](auto& d) { return d.SetPulseWidth(100); }, "TRIGger:MAIn:PULse:WIDth:WIDth 0.000000100"},
        {"TDS 2024", [](auto& d) { return d.SetPulseWidth(100); }, "TRIGger:A:PULse:WIDth:WIDth 0.000000100"},
        {"TDS 3034", [](auto& d) { return d.SetVideoSync(2); }, "TRIGger:A:VIDeo:FIELD ALLFields"},
        {"TDS 3034", [](auto& d) { return d.SetVideoSync(4); }, ""},
        {"TDS 2024", [](auto& d) { return d.SetVideoSync(4); }, "TRIGger:MAIn:VIDeo:SYNC FIELD"},
        {"TDS 2024", [](auto& d) { return d.SetPulsePolarity(1); }, "TRIGger:A:PULse:WIDth:POLarity NEGAtive"},
        {"TDS 2024", [](auto& d) { return d.SetPulseWithin(0); }, "TRIGger:A:PULse:WIDth:WHEn WIThin"},
        {"TDS6604", [](auto& d) { return d.SetPulseHighLimit(2); }, "TRIGger:A:PULse:WIDth:HIGHLimit 0.000000002"},
        {"TDS6604", [](auto& d) { return d.SetPulseLowLimit(2); }, "TRIGger:A:PULse:WIDth:LOWLIMIT 0.000000002"},
        {"TDS6604", [](auto& d) { return d.SetHorizontalPosition(50); }, "HORizontal:POSition 50.000000"},
        {"TDS 2024", [](auto& d) { return d.SetHorizontalPosition(50); }, "HORizontal:POSition 0.000000"},
        {"TDS 3034", [](auto& d) { return d.SetHorizontalPosition(0); }, "HORizontal:DELAY:TIME 0.002500"},
        {"TDS 2024", [](auto& d) { return d.SetAcquireState(0); }, "ACQuire:STATE OFF"},
        {"TDS 2024", [](auto& d) { return d.SetAcquireState(9); }, "ACQuire:STATE STOP"},
        {"TDS 2024", [](auto& d) { return d.SetRunState(0, 0); }, "ACQuire:STOPAfter RUNSTop"},
    };
    std::string model;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " -> " + c.command);
        // Rows with the same model in a row share one connection. The name starts empty, so the
        // first row connects too, and a new driver is made because Open on a connected one would
        // fail.
        if (model != c.model) {
            m_tek = std::make_unique<CTektronixDSO>();
            ConnectModel(c.model);
            model = c.model;
        }
        m_sim->ClearLog();
        EXPECT_TRUE(c.call(*m_tek));
        EXPECT_EQ(LastCommand(c.command), c.command);
    }
    // Run states beyond 1 are refused with false, unlike the selectors in the table that send
    // nothing and report success.
    EXPECT_FALSE(m_tek->SetRunState(2, 0));
}

TEST_F(TektronixTest, StandardHorizontalPositionAtOneMicrosecondPerDivision)
{
    ConnectModel("TDS 2024");
    m_sim->SetReply("HORizontal:MAIn:SCAle?", "1.0E-6");
    ASSERT_TRUE(m_tek->SetHorizontalPosition(0));
    // Half of ten divisions of 1E-6 s is 0.000005 s, which is close to the last of the six
    // decimals the command carries.
    EXPECT_EQ(LastCommand("HORizontal:POSition 0.000005"), "HORizontal:POSition 0.000005");
}

// The channel list of the page is CH1 ... CHn and "External" after them.
TEST_F(TektronixTest, TriggerSourceFollowsTheChannelListOnFourChannelModels)
{
    struct Case {
        const char* model;
        const char* type;
        int source;
        const char* command;
    };
    // The source counts from 0, and the number after the last channel is the external input: 4 on
    // a TDS 2024, 2 on a TDS 1002. One further sends nothing. The trigger type the scope reports
    // chooses the branch of the command, and TDS6604 calls the edge input AUX.
    const Case cases[] = {
        {"TDS 2024", "EDGE", 0, "TRIGger:MAIn:EDGE:SOUrce CH1"},
        {"TDS 2024", "EDGE", 2, "TRIGger:MAIn:EDGE:SOUrce CH3"},
        {"TDS 2024", "EDGE", 3, "TRIGger:MAIn:EDGE:SOUrce CH4"},
        {"TDS 2024", "EDGE", 4, "TRIGger:MAIn:EDGE:SOUrce EXT"},
        {"TDS 2024", "EDGE", 5, ""},
        {"TDS 2024", "VIDEO", 3, "TRIGger:MAIn:VIDeo:SOUrce CH4"},
        {"TDS 2024", "PULSE", 4, "TRIGger:MAIn:PULse:SOUrce EXT"},
        {"TDS 1002", "EDGE", 1, "TRIGger:MAIn:EDGE:SOUrce CH2"},
        {"TDS 1002", "EDGE", 2, "TRIGger:MAIn:EDGE:SOUrce EXT"},
        {"TDS 1002", "PULSE", 3, ""},
        {"TDS6604", ":TRIGGER:A:TYPE EDGE", 3, "TRIGger:A:EDGE:SOUrce CH4"},
        {"TDS6604", ":TRIGGER:A:TYPE EDGE", 4, "TRIGger:A:EDGE:SOUrce AUX"},
        {"TDS6604", ":TRIGGER:A:TYPE PULSE", 4, ""},
        {"TDS6604", ":TRIGGER:A:TYPE VIDEO", 2, "TRIGger:MAIn:VIDeo:SOUrce EXT"},
    };
    std::string model;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.type + " " + std::to_string(c.source));
        if (model != c.model) {
            m_tek = std::make_unique<CTektronixDSO>();
            ConnectModel(c.model);
            model = c.model;
        }
        // The driver asks the scope for its type before it writes the source, and the two families
        // ask by different queries. The reply therefore has to be set under the name this model
        // uses.
        m_sim->SetReply(model.find("TDS6") == 0 ? "TRIGger:A:TYPe?" : "TRIGger:MAIn:TYPe?", c.type);
        m_sim->ClearLog();
        EXPECT_TRUE(m_tek->SetTriggerSource(0, c.source));
        EXPECT_EQ(LastCommand(c.command), c.command);
    }
}

} // namespace
