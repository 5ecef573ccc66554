// The Rigol driver against the simulated scope through the VISA shim staged
// under the Rigol and Agilent library names: the search by each connection,
// the identity, one capture with its exact command texts, the CSV waveform in
// millivolts, the page's trigger commands, and a silent or garbling scope.
#include "scope_fixture.h"

#include "dso_dispatch.h"
#include "rigol_dso.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

// Compared as a whole string, so the double space counts.
const std::string kUsbtmc = "Failed to  open the USBTMC Device.";

// The driver object exists before SetUp has made the folder. A test starts the simulator first,
// since that writes the remap, and then opens the driver.
class RigolTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        // The shim is staged under the Rigol name alone; a test that needs "agvisa32" copies it in
        // itself.
        SetUpFolder("RIGOLvisa32", "[DS1 052E]\nSamplingType=1\nPinCount=2\n");
        UseOwnAddress(Ip(127, 0, 0, 3));
    }
    void TearDown() override
    {
        // The driver goes first, while the simulator, the message box handler and the folder it
        // may still use exist; the base class then takes those away.
        m_rigol.reset();
        ScopeFixture::TearDown();
    }

    // Starts the simulated scope; the remap names it by these resources (default: its USB name).
    void StartSim(std::vector<std::string> resources = {})
    {
        // Replaces a simulator already running and rewrites the remap with the new port.
        StartSimAt(dsosim::Profile("rigol"), std::move(resources));
    }
    // Sets the connected flag by hand between the two steps, so that a failing Identify can be
    // seen to clear it. False means either step failed; the message boxes tell which.
    bool Connect()
    {
        if (!m_rigol->Open())
            return false;
        Oscilloscopeparamdata().m_bConnected = true;
        return m_rigol->Identify();
    }
    void StartAndConnect()
    {
        StartSim();
        ASSERT_TRUE(Connect());
        // Drops the identity query and the connect message, so a test's log and boxes start with
        // its own first call.
        m_sim->ClearLog();
        m_boxes.clear();
    }
    RigolSettings& R() { return Oscilloscopeparamdata().m_rigolSettings; }

    std::unique_ptr<CRigolDSO> m_rigol = std::make_unique<CRigolDSO>();
};

TEST_F(RigolTest, ConnectsByEachConnectionAndTakesTheSecondIdentityField)
{
    struct Case {
        const char* name;
        // 0 is USB, 1 TCP/IP and 2 AUTO; the GPIB option is tried together with 0.
        int mode;
        bool gpib;
        std::vector<std::string> resources;  // what the simulator is reached as
        // Empty stands for the profile's USB name, which is read at run time.
        const char* found;
        bool tcp;
    };
    const std::string usb = dsosim::Profile("rigol").resource;
    const Case cases[] = {
        {"USB", 0, false, {usb}, "", false},
        {"TCP/IP", 1, false, {"TCPIP::127.0.0.7::INSTR"}, "TCPIP::127.0.0.7::INSTR", true},
        {"GPIB-to-USB", 0, true, {"GPIB0::9::INSTR"}, "GPIB0::9::INSTR", false},
        {"AUTO over the own /24", 2, false, {"TCPIP::127.0.0.7::INSTR"}, "TCPIP::127.0.0.7::INSTR", true},
        {"AUTO: USB first", 2, false, {"TCPIP::127.0.0.2::INSTR", usb}, "", false},
    };
    // Needed by the GPIB row. It stands before the loop because copy_file throws when the target
    // already exists.
    fs::copy_file(VISA_SHIM_LIBRARY, m_dir / "agvisa32.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        // The remap is read with the resource manager, so each row needs a new driver to see its
        // own resources.
        m_rigol = std::make_unique<CRigolDSO>();
        m_boxes.clear();
        CDsoSettings& s = Oscilloscopeparamdata();
        s.m_strProgramFolder = m_dir.string();
        s.m_nConnectMode = c.mode;
        s.m_bGpibToUsb = c.gpib;
        s.m_nIPAddress = Ip(127, 0, 0, 7);
        StartSim(c.resources);
        ASSERT_TRUE(Connect());
        EXPECT_EQ(m_rigol->Descriptor(), *c.found ? std::string(c.found) : usb);
        EXPECT_EQ(m_rigol->IsTcpIp(), c.tcp);
        // One box exactly: in the AUTO row found by the scan, the USB attempt before it must fail
        // without a message.
        EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
        EXPECT_EQ(s.m_strModel, "DS1052E");
        EXPECT_TRUE(s.m_bConnected);
        m_rigol->Close();
        EXPECT_FALSE(m_rigol->HasSession());
        EXPECT_FALSE(s.m_bConnected);  // Close clears the flag
    }
}

TEST_F(RigolTest, ConnectFailuresAndTheirMessages)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    // The option without the Agilent library: message 1, though the Rigol one is there.
    StartSim();
    s.m_bGpibToUsb = true;
    EXPECT_FALSE(m_rigol->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});

    // AUTO with the scope outside the own /24, and with the own address unknown (no scan).
    s.m_bGpibToUsb = false;
    StartSim({"TCPIP::127.0.0.9::INSTR"});
    s.m_nConnectMode = 2;
    for (uint32_t own : {Ip(127, 1, 2, 3), 0u}) {
        // The returned provider can be dropped, because SetUp has already saved the original for
        // TearDown.
        plat::visa::SetOwnAddressProvider([own] { return own; });
        m_boxes.clear();
        EXPECT_FALSE(m_rigol->Open());
        EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    }

    // A resource nobody answers at: message 7, no session kept (the remap is read with the
    // resource manager, so a fresh driver).
    s.m_nConnectMode = 0;
    m_rigol = std::make_unique<CRigolDSO>();
    // Written by hand, since StartSim would name a live port. The temporary stream closes at the
    // end of the statement, so the file is complete before Open reads it.
    std::ofstream(m_dir / "remap") << "timeout-scale = 0.05\n" << dsosim::Profile("rigol").resource << " = 127.0.0.1:1\n";
    m_boxes.clear();
    EXPECT_FALSE(m_rigol->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kUsbtmc});
    EXPECT_FALSE(m_rigol->HasSession());

    // A silent scope: the identity fails with message 19, the sessions closed, the flag cleared.
    StartSim();
    // Only the identity query goes unanswered, so Open still reports success and the boxes hold
    // that message first, then the failure.
    m_sim->Script("*IDN?", dsosim::Fault::Missing);
    m_rigol = std::make_unique<CRigolDSO>();
    m_boxes.clear();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kConnected, kModelIncorrect}));
    EXPECT_FALSE(m_rigol->HasSession());
    EXPECT_FALSE(s.m_bConnected);

    // No library at all (a folder of its own: a library still loaded stays found by its path).
    fs::create_directories(m_dir / "empty");
    s.m_strProgramFolder = (m_dir / "empty").string();
    m_rigol = std::make_unique<CRigolDSO>();
    m_boxes.clear();
    EXPECT_FALSE(m_rigol->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
}

TEST_F(RigolTest, TheModuleConnectsBrandSix)
{
    StartSim();
    // Set before ConnectScope, which goes by the brand; the fixture's own m_rigol takes no part in
    // this test.
    Oscilloscopeparamdata().m_nBrand = kRigol;
    const DsoFunctionTable& t = DsoModule()->functions;
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(t.IsScopeConnected(), 1);
    char model[32] = {};
    EXPECT_STREQ(t.GetScopeModel(model, sizeof model), "DS1052E");
    // Closes the module's session while the simulator still runs.
    EXPECT_EQ(t.CloseScope(), 1);
    EXPECT_EQ(t.IsScopeConnected(), 0);
}

TEST_F(RigolTest, CaptureCommandsAndTheWaveformInMillivolts)
{
    StartAndConnect();
    ASSERT_TRUE(m_rigol->SetRunState(1, 1));
    // Log waits until four commands have come and returns the whole log, so order, number
    // formatting and any extra command already received count too.
    EXPECT_EQ(Log(4), (std::vector<std::string>{":ACQuire:MDEPth <140000>", ":TIMebase[:MAIN]:SCALe <0.140000>",
                                                ":TIMebase[:MAIN]:OFFSet <0.000000>", ":SINGle"}));
    // At 100 % the offset is ten divisions; mode 0 stops, mode 2 sends nothing after the set-up.
    R().m_nRigolTrigPosition = 100;
    m_sim->ClearLog();
    ASSERT_TRUE(m_rigol->SetRunState(0, 1));
    // Ten divisions of 0.14 make 1.4.
    EXPECT_EQ(Log(4)[2], ":TIMebase[:MAIN]:OFFSet <1.400000>");
    EXPECT_EQ(Log(4)[3], ":STOP");
    m_sim->ClearLog();
    // Mode 2 returns false although its three set-up commands are sent.
    EXPECT_FALSE(m_rigol->SetRunState(2, 1));
    EXPECT_EQ(Log(3).size(), 3u);

    // A depth of 4 is taken as the last index, so points 0 to 4 are read and the sixth value, 99,
    // is left out.
    m_sim->SetReply(":ACQuire:MDEPth?", "4");
    // At 40 mV per count less 500 mV: 25 gives 1000 - 500 = 500, -25 gives -1500, 0 and "x7" give
    // -500, and 50 gives 1500.
    m_sim->SetReply(":WAV:DATA?", "25,-25,0,x7,50,99");
    m_sim->SetReply(":CHANnel<1>:SCALe?", "1.0e0");
    m_sim->SetReply(":CHANnel<1>:OFFSet?", "0.5");
    m_sim->ClearLog();
    // One element more than the record has; 12345 must survive in the last one.
    std::vector<int32_t> samples(6, 12345);
    ASSERT_TRUE(m_rigol->ReadWaveform(1, samples.data()));
    // Nine commands are waited for, but the first six are compared.
    const std::vector<std::string> log = Log(9);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
              (std::vector<std::string>{":WAVeform:SOURce <CHANnel1>", ":WAVeform:FORMat <WORD>",
                                        ":WAVeform:MODE <NORMal>", ":WAVeform:POINts  <2048>", ":ACQuire:MDEPth?",
                                        ":WAV:DATA?"}));
    // 1 V per division is 40 mV per count, the offset 0.5 × 1000 mV; "x7" reads as 0; only five points.
    EXPECT_EQ(samples, (std::vector<int32_t>{500, -1500, -500, -500, 1500, 12345}));
    // The query must not go out with a doubled line end.
    EXPECT_EQ(m_sim->RawLog().find(":WAV:DATA?\n\n"), std::string::npos);

    int64_t perDiv = 0;
    // The reply is in seconds and the result in nanoseconds: 2.0e-4 s is 200000.
    m_sim->SetReply(":TIMebase:DELay:SCALe?", "2.0e-4");
    ASSERT_TRUE(m_rigol->GetTimePerDiv(&perDiv));
    EXPECT_EQ(perDiv, 200000);
    // Start values that differ from the expected 0 and 4, so a call that writes nothing is
    // noticed.
    unsigned first = 9, last = 9;
    ASSERT_TRUE(m_rigol->GetRecordRange(&first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 4u);
    // Channel 5 is refused.
    EXPECT_FALSE(m_rigol->ReadWaveform(5, samples.data()));
}

TEST_F(RigolTest, SilentAndGarblingScope)
{
    StartAndConnect();
    m_sim->SetReply(":TIMebase:DELay:SCALe?", "1.0e-3");
    m_sim->SetReply(":ACQuire:MDEPth?", "4");
    // A failed call must leave the caller's value alone, hence a number no reply here gives.
    int64_t perDiv = 77;
    m_sim->Script(":TIMebase:DELay:SCALe?", dsosim::Fault::Missing);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_rigol->GetTimePerDiv(&perDiv));
    // The wait for a silent scope has to end within two seconds at the fixture's time-out scale of
    // 0.5.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(perDiv, 77);
    m_sim->Script(":ACQuire:MDEPth?", dsosim::Fault::Missing);
    std::vector<int32_t> samples(5, 3);
    EXPECT_FALSE(m_rigol->ReadWaveform(1, samples.data()));
    // With no depth known the read stops before it touches the buffer.
    EXPECT_EQ(samples, std::vector<int32_t>(5, 3));
    // The depth is answered again, so the next failure comes from the data query.
    m_sim->Script(":ACQuire:MDEPth?", dsosim::Fault::None);
    m_sim->SetReply(":WAV:DATA?", "1,2,3,4,5");
    m_sim->Script(":WAV:DATA?", dsosim::Fault::Missing);
    EXPECT_FALSE(m_rigol->ReadWaveform(1, samples.data()));

    // A garbled number reads as 0.
    m_sim->Script(":TIMebase:DELay:SCALe?", dsosim::Fault::Garbled);
    m_sim->SetReply(":TIMebase:DELay:SCALe?", "abc");
    // With the fault off, "abc" arrives as it stands. The call then succeeds with 0, whereas a
    // missing reply makes it fail and keeps the old value.
    m_sim->Script(":TIMebase:DELay:SCALe?", dsosim::Fault::None);
    ASSERT_TRUE(m_rigol->GetTimePerDiv(&perDiv));
    EXPECT_EQ(perDiv, 0);
    int mv = 5;
    // The trigger mode decides which level is asked for: with PULS it is the pulse level, and 1.25
    // V becomes 1250 mV.
    m_sim->SetReply(":TRIGger:MODE?", "PULS");
    m_sim->SetReply(":TRIGger:PULSe:LEVel?", "1.25");
    ASSERT_TRUE(m_rigol->GetTriggerLevel(&mv, 0));
    EXPECT_EQ(mv, 1250);
}

// The page's trigger commands, one row per set-up, as the scope receives them.
TEST_F(RigolTest, TriggerCommandsByTypeSourceFlagAndSlope)
{
    StartAndConnect();
    // The scope's own values differ from the page's 1.5 level, and edge and pulse differ from each
    // other, so a row shows where its values came from.
    m_sim->SetReply(":TRIGger:EDGe:SOURce?", "CHANnel3");
    m_sim->SetReply(":TRIGger:EDGe:LEVel?", "0.250");
    m_sim->SetReply(":TRIGger:PULSe:SOURce?", "CHANnel2");
    m_sim->SetReply(":TRIGger:PULSe:LEVel?", "2.0");
    struct Row {
        const char* name;
        bool active;
        int type;
        // True sends the page's source and level; false asks the scope for its own and sends them
        // back as received, "0.250" staying "0.250".
        bool useChannel;
        // Source counts channels from 0, with 4 for External, which video replaces by CHANnel1.
        // Option is the slope, video mode or pulse polarity, depending on the type. Condition
        // counts for pulses: polarity 1 with condition 2 gives NGLess, 0 with 1 gives PLESs.
        int source, option, condition;
        std::vector<std::string> commands;
    };
    const Row rows[] = {
        {"off", false, 0, true, 0, 0, 0, {":TRIGger:SWEep <AUTO>"}},
        {"edge on CH2, either slope", true, 0, true, 1, 2, 0,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <EDGE>", ":TRIGger:EDGe:SOURce <CHANnel2>",
          ":TRIGger:EDGe:LEVel <1.500000>", ":TRIGger:EDGe:SLOPe <RFALl>"}},
        {"edge, the scope's own source and level", true, 0, false, 1, 0, 0,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <EDGE>", ":TRIGger:EDGe:SOURce?",
          ":TRIGger:EDGe:SOURce <CHANnel3>", ":TRIGger:EDGe:LEVel?", ":TRIGger:EDGe:LEVel <0.250>",
          ":TRIGger:EDGe:SLOPe <POSitive>"}},
        {"edge on External, falling", true, 0, true, 4, 1, 0,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <EDGE>", ":TRIGger:EDGe:SOURce <EXT>",
          ":TRIGger:EDGe:LEVel <1.500000>", ":TRIGger:EDGe:SLOPe <NEGative>"}},
        {"video has no External", true, 1, true, 4, 3, 0,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <VIDeo>", ":TRIGger:VIDeo:SOURce <CHANnel1>",
          ":TRIGger:VIDeo:MODE <EVENfield>"}},
        {"pulse negative between", true, 2, true, 0, 1, 2,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <PULSe>", ":TRIGger:PULSe:SOURce <CHANnel1>",
          ":TRIGger:PULSe:LEVel <1.500000>", ":TRIGger:PULSe:WHEN <NGLess>"}},
        {"pulse positive less, the scope's own", true, 2, false, 0, 0, 1,
         {":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <PULSe>", ":TRIGger:PULSe:SOURce?",
          ":TRIGger:PULSe:SOURce <CHANnel2>", ":TRIGger:PULSe:LEVel?", ":TRIGger:PULSe:LEVel <2.0>",
          ":TRIGger:PULSe:WHEN <PLESs>"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from defaults, so no row depends on the one before it.
        R() = RigolSettings();
        R().m_bRigolTrigActive = r.active;
        R().m_nRigolTrigType = r.type;
        R().m_bRigolUseTrigChannel = r.useChannel;
        R().m_nRigolTrigSource = r.source;
        // 1.5 is exact as a float, so it prints as 1.500000 without rounding.
        R().m_fRigolTrigLevel = 1.5f;
        // One number goes into three settings; the commands must use the one that belongs to the
        // row's type.
        R().m_nRigolEdgeSlope = R().m_nRigolVideoMode = R().m_nRigolPulsePolarity = r.option;
        R().m_nRigolPulseCondition = r.condition;
        m_sim->ClearLog();
        m_rigol->SetTriggerSweep();
        // The whole log is compared, so a query sent where the page's values apply would fail the
        // row.
        EXPECT_EQ(Log(r.commands.size()), r.commands);
    }
}

} // namespace
