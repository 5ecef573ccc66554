// The Tessaro driver against the simulated scope on a pseudo-terminal pair, in
// both dialects: the port search, the identity and the dialect switch, each
// command as written, the replies in the host's units, the memory transfer in
// both framings, the run control with its re-centring, the page's setters, and
// the bad replies (silent, garbled, short, chunked, a port that vanishes).
#include <gtest/gtest.h>

#include "dso_dispatch.h"
#include "dso_settings.h"
#include "serial_port.h"
#include "tessaro_dso.h"
#include "tessaro_sim.h"

#include "platform/message_box.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace dso;
using dsosim::SerialFault;

namespace {

const std::string kWqx3Identity = "TESSARO,WQX-3102,TS0001,2.1";
const std::string kOtherIdentity = "TESSARO,TSC1102,TS0002,1.4";
const std::string kConnected = "The Connect is successful.";
// These texts are compared letter by letter with what the driver shows, so their spelling has to
// follow the driver's, odd words included.
const std::string kNotFound = "The ocilloscope can't be found, please check whether the connnection is right or not.";
const std::string kMapFailed = "Failed to  open the USBTMC Device.";
const std::string kModelIncorrect = "The current captured Model is incorrect, please click the Connect button or "
                                    "restart the ocilloscope.";
// Read and write time-outs of the tests' port.
constexpr int kTestTotalMs = 60;

// Replaces three things that belong to the whole process: the message box handler, the port lister
// and the static time-outs. TearDown puts each back, so a new override here needs its counterpart
// there.
class TessaroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // The process id and the test's name keep test programs that run side by side out of each
        // other's folder. What an aborted run left under the same name is removed next.
        m_dir = fs::temp_directory_path() / ("dso_tessaro_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The two models differ in SamplingType, which lets the identity test tell which section
        // was read. The section names hold a space that the identities do not have.
        std::ofstream(m_dir / kIniFileName) << "[WQX -3102]\nSamplingType=1\nPinCount=2\n"
                                               "[TSC 1102]\nSamplingType=0\nPinCount=2\n";
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        // Answers each box at once, so no test waits for a user, and keeps the text for
        // comparison.
        m_previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            return plat::IDOK;
        });
        // The handler reads the members when it is called, so a test can change the port list or
        // make the listing fail between two Opens.
        m_previousLister = SetSerialPortLister([this](std::vector<std::string>* ports) {
            *ports = m_ports;
            return m_listOk;
        });
        // Short time-outs keep the tests with a silent scope quick. They are static members, so
        // they hold for each port opened later in this process.
        CSerialPort::s_nReadTotalMs = CSerialPort::s_nWriteTotalMs = kTestTotalMs;
        CTessaroDSO::s_nSetterAnswerMs = kTestTotalMs / 2;
    }
    void TearDown() override
    {
        // The driver lets go of its port before the simulator that owns the other end is
        // destroyed.
        m_dso.reset();
        m_sim.reset();
        CSerialPort::s_nReadTotalMs = CSerialPort::s_nWriteTotalMs = CSerialPort::kDefaultTotalMs;
        CTessaroDSO::s_nSetterAnswerMs = 100;
        // The lister and the box handler hold a pointer to this fixture. They have to be replaced
        // before it is gone, or a later call would reach a dead object.
        SetSerialPortLister(m_previousLister);
        plat::SetMessageBoxHandler(m_previousBox);
        ResetSettings();
        fs::remove_all(m_dir);
    }

    void StartSim(const std::string& identity)
    {
        m_sim = std::make_unique<dsosim::CTessaroSim>(identity);
        ASSERT_TRUE(m_sim->Start());
        // The simulator's port becomes the sole candidate. Tests of the search write a longer list
        // afterwards.
        m_ports = {m_sim->PortPath()};
    }
    // Connects as the dispatch does and forgets the exchanges of the connect.
    void Connect(const std::string& identity)
    {
        StartSim(identity);
        ASSERT_TRUE(m_dso->Open());
        // Set by the caller between Open and Identify, as in the Tektronix tests; Identify clears
        // it when the reply is refused.
        Oscilloscopeparamdata().m_bConnected = true;
        ASSERT_TRUE(m_dso->Identify());
        m_sim->ClearLog();
        m_boxes.clear();
    }
    // The commands the simulator received once n have come (writes are not waited for).
    std::vector<std::string> Commands(size_t n)
    {
        // Waits up to 2 s for n entries and then hands back the whole log, so a command too many
        // fails the comparison just like one too few.
        m_sim->WaitForLog(n, 2000);
        return m_sim->Log();
    }

    fs::path m_dir;
    std::unique_ptr<dsosim::CTessaroSim> m_sim;
    std::unique_ptr<CTessaroDSO> m_dso = std::make_unique<CTessaroDSO>();
    std::vector<std::string> m_ports;
    bool m_listOk = true;
    plat::MessageBoxHandler m_previousBox;
    SerialPortLister m_previousLister;
    std::vector<std::string> m_boxes;
};

using Strings = std::vector<std::string>;

TEST(SerialPortList, TakesTheCdcAcmDevicesInNameOrder)
{
    const fs::path root = fs::temp_directory_path() / ("dso_tty_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path tty = root / "class/tty";
    // ttyACM10 comes first and there is a ttyACM2: sorted as plain text, 10 would stand before 2.
    // The console has no device entry at all, which the listing must survive.
    const std::pair<const char*, const char*> devices[] = {
        {"ttyACM10", "cdc_acm"}, {"ttyS0", "serial8250"}, {"ttyACM2", "cdc_acm"}, {"ttyUSB0", "ftdi_sio"},
        {"ttyACM0", "cdc_acm"}, {"console", nullptr}};
    for (const auto& [name, driver] : devices) {
        fs::create_directories(tty / name);
        if (driver) {
            fs::create_directories(root / "bus/drivers" / driver);
            fs::create_directories(tty / name / "device");
            // Builds the layout of sysfs, where device/driver is a link whose target's last part
            // names the driver. The choice goes by that name and not by the tty's name.
            fs::create_directory_symlink(root / "bus/drivers" / driver, tty / name / "device/driver");
        }
    }
    // The old entry shows that the list is replaced and not added to.
    std::vector<std::string> ports{"stale"};
    ASSERT_TRUE(ListCdcAcmPorts(tty.string(), "/dev", &ports));
    EXPECT_EQ(ports, (Strings{"/dev/ttyACM0", "/dev/ttyACM2", "/dev/ttyACM10"}));
    // A folder that cannot be read is a failure, which is something else than an empty list; Open
    // gives the two cases different messages.
    EXPECT_FALSE(ListCdcAcmPorts((root / "missing").string(), "/dev", &ports));
    fs::remove_all(root);
}

TEST_F(TessaroTest, OpensTheFirstCandidateThatOpensAndReportsEachFailure)
{
    StartSim(kOtherIdentity);
    dsosim::CTessaroSim busy(kOtherIdentity);
    ASSERT_TRUE(busy.Start());
    CSerialPort holder;  // another program holds this port
    ASSERT_TRUE(holder.Open(busy.PortPath()));
    // The first path does not exist, the second is held open by another port object, the third is
    // free. Open has to get past both failures without a box and without writing to the held port.
    m_ports = {(m_dir / "ttyACM0").string(), busy.PortPath(), m_sim->PortPath()};
    ASSERT_TRUE(m_dso->Open());
    EXPECT_EQ(m_boxes, Strings{kConnected});
    Oscilloscopeparamdata().m_bConnected = true;
    ASSERT_TRUE(m_dso->Identify());
    EXPECT_EQ(m_sim->Log(), Strings{"*IDN?"});
    EXPECT_TRUE(busy.Log().empty());
    m_dso->Close();
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);

    m_boxes.clear();
    m_ports = {(m_dir / "ttyACM0").string(), busy.PortPath()};
    EXPECT_FALSE(m_dso->Open());
    // Now the listing itself fails. The boxes are not cleared in between, so the check below sees
    // both messages in their order: no port opened, then no list.
    m_listOk = false;
    EXPECT_FALSE(m_dso->Open());
    EXPECT_EQ(m_boxes, (Strings{kNotFound, kMapFailed}));
}

TEST_F(TessaroTest, IdentityTakesTheSecondFieldAndRejectsUnusableReplies)
{
    struct Case {
        std::string identity;
        SerialFault fault;
        bool ok;
        std::string model;
    };
    // The model needs a comma on both sides and at least one character. In contrast to the port
    // search, a bad identity shows up after the connect was already announced, hence the two boxes
    // in those rows.
    const Case cases[] = {
        {kWqx3Identity, SerialFault::None, true, "WQX-3102"},
        {kOtherIdentity, SerialFault::None, true, "TSC1102"},
        {"TESSARO,WQX-3102", SerialFault::None, false, "None"},  // no second comma
        {"TESSARO,,TS0001,2.1", SerialFault::None, false, "None"},
        {kWqx3Identity, SerialFault::Silent, false, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        ResetSettings();
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        StartSim(c.identity);
        // Set for each row, with None for the good ones; the simulator is new as well, so no fault
        // carries over.
        m_sim->Script("*IDN?", c.fault);
        m_boxes.clear();
        ASSERT_TRUE(m_dso->Open());
        Oscilloscopeparamdata().m_bConnected = true;
        EXPECT_EQ(m_dso->Identify(), c.ok);
        EXPECT_EQ(Oscilloscopeparamdata().m_strModel, c.model);
        EXPECT_EQ(bool(Oscilloscopeparamdata().m_bConnected), c.ok);
        EXPECT_EQ(m_boxes, (c.ok ? Strings{kConnected} : Strings{kConnected, kModelIncorrect}));
        if (c.ok) {
            EXPECT_EQ(Oscilloscopeparamdata().m_bSamplingType, c.model == "WQX-3102");
        }
        m_dso->Close();
    }
}

// Every command as the scope receives it, by dialect.
TEST_F(TessaroTest, WritesEachCommandInTheDialectOfTheModel)
{
    struct Case {
        const char* what;
        std::function<void(CTessaroDSO&)> call;
        Strings wqx3;
        Strings other;
    };
    // Many setters of the older dialect end in "?" and the level, type and source do not. The
    // numbers: 500 per second is 1 / 500 = 0.002 s, 250 ns is 0.000000250 s, and position 30 is
    // (50 - 30) % of a 10 ms record = 0.002 s. Offset queries the scale too, because the scope
    // gives the offset in divisions.
    const Case cases[] = {
        {"time per div", [](CTessaroDSO& d) { int64_t t; d.GetTimePerDiv(&t); }, {":TIMebase:SCALe?"},
         {":TIMebase:SCALe?"}},
        {"trigger level", [](CTessaroDSO& d) { int v; d.GetTriggerLevel(&v, 0); }, {":TRIGger:HLEVel?"},
         {":trigger:level?"}},
        {"offset", [](CTessaroDSO& d) { int v; d.GetChannelOffset(2, &v); },
         {":CHANnel2:POSition?", ":channel2:scale?"}, {":CHANnel2:OFFSet?", ":channel2:scale?"}},
        {"trigger time", [](CTessaroDSO& d) { double t; d.GetTriggerTime(&t, 1000, 1); }, {":TIMebase:POSition?"},
         {":TIMebase:DELay?"}},
        {"stop", [](CTessaroDSO& d) { d.SetRunState(0, 1); }, {":STOP"}, {":STOP"}},
        {"level", [](CTessaroDSO& d) { d.SetTriggerLevel(1.5); }, {":TRIGger:HLEVel 1.500000"},
         {":trigger:level 1.500000"}},
        {"type", [](CTessaroDSO& d) { d.SetTriggerType(2); }, {":TRIGger:TYPe PULSEWidth"}, {":TRIGger:TYPe 2"}},
        {"source", [](CTessaroDSO& d) { d.SetTriggerSource(2); }, {":TRIGger:SOURce EXT"}, {":TRIGger:SOURce 2"}},
        {"slope", [](CTessaroDSO& d) { d.SetEdgeSlope(1); }, {":TRIGger:EDGe:SLOP FALL"}, {":TRIGger:SLOP 1?"}},
        {"video", [](CTessaroDSO& d) { d.SetVideoField(3); }, {":TRIGger:VIDeo:FIELd ALLLines"},
         {":trigger:video:field 3?"}},
        {"pulse time", [](CTessaroDSO& d) { d.SetPulseTime(250); }, {":TRIGger:PULSe:TIMe 0.000000250"},
         {":TRIGger:PULSe:TIMe 0.000000250?"}},
        {"pulse when", [](CTessaroDSO& d) { d.SetPulseWhen(1); }, {":TRIGger:PULSe:WHEn THAN"},
         {":trigger:pulse:mode 1?"}},
        {"position", [](CTessaroDSO& d) { d.SetTimebasePosition(30); },
         {":TIMebase:SCALe?", ":TIMebase:POSition 0.002000"}, {":TIMebase:SCALe?", ":timebase:delay 0.002000?"}},
        {"scale", [](CTessaroDSO& d) { d.SetTimePerDiv(500); }, {":timebase:scale 0.002000", ":TIMebase:SCALe?"},
         {":timebase:scale 0.002000?", ":TIMebase:SCALe?"}},
    };
    for (const std::string& identity : {kWqx3Identity, kOtherIdentity}) {
        Connect(identity);
        for (const Case& c : cases) {
            SCOPED_TRACE(identity + ": " + c.what);
            m_sim->ClearLog();
            c.call(*m_dso);
            const Strings& want = identity == kWqx3Identity ? c.wqx3 : c.other;
            // Setters return before the scope has read the command, so the log has to be waited
            // for and not just read.
            EXPECT_EQ(Commands(want.size()), want);
        }
        // Closed before the next round starts another simulator, since the driver would otherwise
        // still hold the old port.
        m_dso->Close();
    }
    // A position outside a mnemonic list writes the prefix alone.
    Connect(kWqx3Identity);
    // Neither of the first two writes ends its line, so the scope sees one line that ends with the
    // level command. That is why a single log entry is expected for three calls.
    m_dso->SetTriggerSource(3);
    m_dso->SetPulseWhen(7);
    m_dso->SetTriggerLevel(1.0);
    EXPECT_EQ(Commands(1), (Strings{":TRIGger:SOURce :TRIGger:PULSe:WHEn :TRIGger:HLEVel 1.000000"}));
}

TEST_F(TessaroTest, RepliesComeInTheHostsUnits)
{
    for (const std::string& identity : {kWqx3Identity, kOtherIdentity}) {
        SCOPED_TRACE(identity);
        Connect(identity);
        // The set values are in the scope's units, seconds and volts, while the getters give
        // nanoseconds and millivolts: 1e-3 s becomes 1000000 and -0.25 V becomes -250.
        m_sim->SetTimePerDiv(1e-3);
        m_sim->SetTriggerLevel(-0.25);
        m_sim->SetChannelScale(1, 0.5);
        m_sim->SetChannelOffset(1, 2.0);
        m_sim->SetDelay(1e-4);
        int64_t perDiv = 0;
        int level = 0, offset = 0;
        double trigger = 0;
        unsigned first = 0, last = 0;
        EXPECT_TRUE(m_dso->GetTimePerDiv(&perDiv));
        EXPECT_EQ(perDiv, 1000000);
        EXPECT_TRUE(m_dso->GetTriggerLevel(&level, 0));
        EXPECT_EQ(level, -250);
        EXPECT_TRUE(m_dso->GetChannelOffset(1, &offset));
        EXPECT_EQ(offset, 1000);  // 2 divisions of 500 mV
        // The odd length shows that the half is cut to a whole number: 10000001 / 2 counts as
        // 5000000.
        EXPECT_TRUE(m_dso->GetTriggerTime(&trigger, 10000001, 1));
        EXPECT_TRUE(m_dso->GetRecordRange(&first, &last));
        EXPECT_EQ(first, 1u);
        if (identity == kWqx3Identity) {
            EXPECT_EQ(last, 25000u);
            // The delay of 1e-4 s is 100000 ns and is taken off the middle: 5000000 - 100000 =
            // 4900000.
            EXPECT_EQ(trigger, 5000000.0 - 100000.0);
        } else {
            EXPECT_EQ(last, 4000u);
            // The older dialect counts 0.625 of the delay: 5000000 - 62500 = 4937500.
            EXPECT_EQ(trigger, 5000000.0 - 0.625 * 100000.0);
        }
        m_dso->Close();
    }
}

TEST_F(TessaroTest, ReadsTheWqx3BlockInMillivolts)
{
    Connect(kWqx3Identity);
    m_sim->SetChannelScale(1, 1.0);  // 1000 mV per division, 40 mV per count
    // The marked points sit at both ends of the record and of the value range: -128 * 40 = -5120
    // at the first, 127 * 40 = 5080 at the last. A block read one byte off would miss them.
    std::vector<int8_t> counts(25000, 1);
    counts[0] = int8_t(-128);
    counts[1] = 25;
    counts[2] = -25;
    counts[24999] = 127;
    m_sim->SetMemory(1, counts);
    struct Case {
        const char* what;
        SerialFault fault;
        std::string prefix;
    };
    const Case cases[] = {
        {"mark behind three bytes", SerialFault::None, "MEM"},
        {"mark first", SerialFault::None, ""},
        {"no mark: data from byte 501", SerialFault::NoMark, "MEM"},
        {"in pieces", SerialFault::Chunked, "MEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim->SetBlockPrefix(c.prefix);
        // The pause between pieces is 60 / 3 = 20 ms, shorter than the read time-out, so the
        // transfer must go on over the gaps.
        m_sim->Script(":acquire1:memory?", c.fault, kTestTotalMs / 3);
        m_sim->ClearLog();
        // Filled anew for each row, so that points left over from the row before cannot pass for
        // this one's.
        std::vector<int32_t> samples(25000, 99);
        ASSERT_TRUE(m_dso->ReadWaveform(1, samples.data()));
        EXPECT_EQ(samples[0], -5120);
        EXPECT_EQ(samples[1], 1000);
        EXPECT_EQ(samples[2], -1000);
        EXPECT_EQ(samples[3], 40);
        EXPECT_EQ(samples[24999], 5080);
        // The display state is asked first, because a channel that is off has no transfer. The
        // scale comes after the block.
        EXPECT_EQ(m_sim->Log(), (Strings{":CHANnel1:DISPlay?", ":acquire1:memory?", ":channel1:scale?"}));
    }
}

// A read as the host makes it after F5 (Single and its trigger check, the trigger time, the time
// base, the level, the offset and the memory) ends with the scope's last reply: each reply at
// its line's end, the WQX-3 memory at its block's last pair, also when they come in pieces. With
// read time-outs of 5 s, a read that waited out one time-out would take at least that long
// (with the port's 500 ms, the queries and transfers of four channels took over 12 s).
TEST_F(TessaroTest, AReadEndsWithTheRepliesNotWithTheTimeOuts)
{
    constexpr int kLongTotalMs = 5000;
    struct Case {
        const std::string& identity;
        SerialFault fault;
    } const cases[] = {
        {kWqx3Identity, SerialFault::None},
        {kWqx3Identity, SerialFault::Chunked},
        {kOtherIdentity, SerialFault::None},
        {kOtherIdentity, SerialFault::Chunked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity + (c.fault == SerialFault::Chunked ? ", in pieces" : ""));
        // The connect runs with the short time-out. The long one is set after it, so the measured
        // part holds nothing but the reads of the capture.
        CSerialPort::s_nReadTotalMs = kTestTotalMs;
        m_dso = std::make_unique<CTessaroDSO>();
        Connect(c.identity);
        CSerialPort::s_nReadTotalMs = kLongTotalMs;
        const bool wqx3 = c.identity == kWqx3Identity;
        m_sim->SetChannelScale(1, 0.5);  // 20 mV per count
        m_sim->SetChannelOffset(1, 2.0);
        m_sim->SetTriggerLevel(0.25);
        m_sim->SetMemory(1, std::vector<int8_t>(wqx3 ? 25000 : 4000, 3));
        // The list names the queries of both dialects, so one loop serves both models; a fault on
        // a query that the model is not asked has no effect.
        for (const char* command : {":TIMebase:SCALe?", ":timebase:position?", ":timebase:delay?", ":TRIGger:HLEVel?",
                                    ":trigger:level?", ":channel1:scale?", ":CHANnel1:POSition?", ":CHANnel1:OFFSet?",
                                    ":CHANnel1:DISPlay?", ":acquire1:memory?"})
            m_sim->Script(command, c.fault, 10);
        const auto start = std::chrono::steady_clock::now();
        // The calls follow the host's order. Each of them makes at least one read, so one that
        // waits for its time-out instead of the end of the reply is enough to break the limit.
        EXPECT_TRUE(m_dso->SetRunState(1, 1));
        double t = 0;
        EXPECT_TRUE(m_dso->GetTriggerTime(&t, 1000000, 1));
        int64_t perDiv = 0;
        EXPECT_TRUE(m_dso->GetTimePerDiv(&perDiv));
        int level = 0, offset = 0;
        EXPECT_TRUE(m_dso->GetTriggerLevel(&level, 0));
        EXPECT_TRUE(m_dso->GetChannelOffset(1, &offset));
        std::vector<int32_t> samples(25000, 99);
        EXPECT_TRUE(m_dso->ReadWaveform(1, samples.data()));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // One waited-out read alone takes 5000 ms, so the limit is that same length.
        EXPECT_LT(ms, kLongTotalMs) << "a read waited out its time-out";
        EXPECT_EQ(level, 250);
        EXPECT_EQ(offset, 1000);
        EXPECT_EQ(samples[0], 60);
        // The last point depends on the dialect, 25000 points or 4000. A count of 3 at 20 mV is
        // 60, and the 99 would still stand there if the read had ended early.
        EXPECT_EQ(samples[wqx3 ? 24999 : 3999], 60);
        m_dso.reset();
        m_sim.reset();
    }
    m_dso = std::make_unique<CTessaroDSO>();
}

TEST_F(TessaroTest, AWqx3ChannelThatIsOffGivesZerosWithoutATransfer)
{
    Connect(kWqx3Identity);
    m_sim->SetDisplay(2, false);
    // One element more than the record, as a guard: it has to keep its 7 while the 25000 before it
    // become 0.
    std::vector<int32_t> samples(25001, 7);
    ASSERT_TRUE(m_dso->ReadWaveform(2, samples.data()));
    EXPECT_EQ(std::count(samples.begin(), samples.end() - 1, 0), 25000);
    EXPECT_EQ(samples[25000], 7);
    EXPECT_EQ(m_sim->Log(), Strings{":CHANnel2:DISPlay?"});
}

TEST_F(TessaroTest, AShortWqx3ReplyConvertsOnlyThePairsReceived)
{
    Connect(kWqx3Identity);
    // Without a prefix the block begins with its mark, which makes the count of received pairs
    // easy to work out.
    m_sim->SetBlockPrefix("");
    m_sim->SetMemory(1, std::vector<int8_t>(25000, 2));
    m_sim->Script(":acquire1:memory?", SerialFault::Short);
    std::vector<int32_t> samples(25000, 99);
    ASSERT_TRUE(m_dso->ReadWaveform(1, samples.data()));
    // Half of the 50007 bytes: the mark and 12498 whole pairs.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 80), 12498);
    EXPECT_EQ(samples[12497], 80);
    // The points that did not come keep the caller's value, and the call still succeeds. The other
    // models write 0 there.
    EXPECT_EQ(samples[12498], 99);
}

TEST_F(TessaroTest, OtherModelsTakeTheOddBytesBehindTheHeader)
{
    Connect(kOtherIdentity);
    m_sim->SetChannelScale(2, 0.1);  // 4 mV per count
    std::vector<int8_t> counts(4000);
    // A ramp over the whole signed range that starts again after 256 points. The last point has
    // 3999 % 256 = 159, so its count is 31 and its value 124 mV.
    for (size_t k = 0; k < counts.size(); ++k)
        counts[k] = int8_t(int(k % 256) - 128);
    m_sim->SetMemory(2, counts);
    std::vector<int32_t> samples(4001, 99);
    ASSERT_TRUE(m_dso->ReadWaveform(2, samples.data()));
    for (size_t k : {size_t(0), size_t(1), size_t(128), size_t(3999)})
        EXPECT_EQ(samples[k], int32_t((int(k % 256) - 128) * 4)) << k;
    EXPECT_EQ(samples[4000], 99);
    // This dialect goes straight to the transfer and does not ask whether the channel is
    // displayed.
    EXPECT_EQ(m_sim->Log(), (Strings{":acquire2:memory?", ":channel2:scale?"}));

    // A reply that ends early: the points never received are 0 mV.
    m_sim->SetMemory(2, std::vector<int8_t>(4000, 10));
    m_sim->Script(":acquire2:memory?", SerialFault::Short);
    ASSERT_TRUE(m_dso->ReadWaveform(2, samples.data()));
    EXPECT_EQ(samples[0], 40);
    // About half of the 4000 points arrive. Checking 1990 and 2010 keeps ten points away from the
    // exact edge, which depends on the header's length.
    EXPECT_EQ(samples[1990], 40);
    EXPECT_EQ(samples[2010], 0);
    EXPECT_EQ(samples[3999], 0);
}

TEST_F(TessaroTest, RunStateStopsArmsAndRecentresATriggerBeyondTheRecord)
{
    Connect(kWqx3Identity);
    // A state other than 0 and 1 is refused before anything is sent; the log that is compared next
    // has no entry for it.
    EXPECT_FALSE(m_dso->SetRunState(2, 1));
    m_sim->SetTimePerDiv(1e-3);
    m_sim->SetDelay(0.0);
    EXPECT_TRUE(m_dso->SetRunState(1, 1));
    // A single run reads scale and position back to see whether the trigger lies in the record.
    // With no delay it does, and nothing is written.
    EXPECT_EQ(Commands(3), (Strings{":SINGle", ":TIMebase:SCALe?", ":TIMebase:POSition?"}));

    m_sim->ClearLog();
    // The record is ten divisions of 1 ms with its middle at 5 ms, so the trigger falls at 5 + 20
    // = 25 ms, beyond the end. The driver then asks the scale once more and sets the position to
    // 0.
    m_sim->SetDelay(-0.02);  // the trigger 20 ms past the middle of a 10 ms record
    EXPECT_TRUE(m_dso->SetRunState(1, 1));
    EXPECT_EQ(Commands(5), (Strings{":SINGle", ":TIMebase:SCALe?", ":TIMebase:POSition?", ":TIMebase:SCALe?",
                                    ":TIMebase:POSition 0.000000"}));
}

TEST_F(TessaroTest, TimePerDivStoresTheFrequencyTheScopeTook)
{
    Connect(kOtherIdentity);
    m_dso->SetTimePerDiv(3.0);  // 0.333 s per division; the scope takes 0.5 s
    // What is stored is the value read back and not the one asked for: 1 / 0.5 s = 2. The settings
    // thus agree with the scope when it rounds to a step of its own.
    EXPECT_DOUBLE_EQ(Oscilloscopeparamdata().m_tessaroSettings.m_dSamplingFrequency, 2.0);
    m_sim->Script(":TIMebase:SCALe?", SerialFault::Silent);
    m_dso->SetTimePerDiv(1000.0);
    // Without a reply there is nothing to store, so the last confirmed value stays and the 1000
    // just asked for is not taken over.
    EXPECT_DOUBLE_EQ(Oscilloscopeparamdata().m_tessaroSettings.m_dSamplingFrequency, 2.0);
}

TEST_F(TessaroTest, TheTrigerPositionReadBackIsInPercent)
{
    Connect(kWqx3Identity);
    m_sim->SetTimePerDiv(1e-3);
    m_sim->SetDelay(0.002);
    // The inverse of SetTimebasePosition: 2 ms is 20 % of the 10 ms record, and 50 - 20 = 30.
    EXPECT_EQ(m_dso->GetTimebaseDelay(), 30);
    m_dso->Close();
    // This getter returns the value itself and has no way to report failure, so a closed port
    // reads as 0 %.
    EXPECT_EQ(m_dso->GetTimebaseDelay(), 0);
}

// Without an open port no getter reports success, and none writes its output.
TEST_F(TessaroTest, ClosedPortFailsEveryOperationAndLeavesTheOutputs)
{
    // Each output starts with a different number, so a value written to the wrong place would be
    // noticed as well.
    int level = 11, offset = 12;
    double trigger = 13, scale = 14;
    int64_t perDiv = 15;
    std::vector<int32_t> samples(4, 16);
    EXPECT_FALSE(m_dso->GetTriggerLevel(&level, 0));
    EXPECT_FALSE(m_dso->GetChannelOffset(1, &offset));
    EXPECT_FALSE(m_dso->GetTriggerTime(&trigger, 1000, 1));
    EXPECT_FALSE(m_dso->GetChannelScale(1, &scale));
    EXPECT_FALSE(m_dso->GetTimePerDiv(&perDiv));
    EXPECT_FALSE(m_dso->ReadWaveform(1, samples.data()));
    EXPECT_FALSE(m_dso->Identify());
    EXPECT_FALSE(m_dso->SetRunState(0, 1));
    EXPECT_FALSE(m_dso->SetTriggerLevel(1.0));
    EXPECT_TRUE(m_dso->SetEdgeSlope(0));  // the page's setters that never fail
    EXPECT_EQ(m_dso->Query("*IDN?\n"), "");
    EXPECT_EQ(level, 11);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(trigger, 13);
    EXPECT_EQ(scale, 14);
    EXPECT_EQ(perDiv, 15);
    EXPECT_EQ(samples, std::vector<int32_t>(4, 16));
}

// The older models answer the setters that end in "?"; that answer is not the next query's.
TEST_F(TessaroTest, AnAnswerNobodyReadIsNotTheNextQuerysReply)
{
    Connect(kOtherIdentity);
    // If this answer were taken for the reply to the level query, the level would read 7000 mV and
    // not 500.
    m_sim->SetSetterAnswer("7.000000e+00");
    m_sim->SetTriggerLevel(0.5);
    // In this dialect the slope command ends in "?", so the scope sends an answer that the
    // setter's caller does not get.
    EXPECT_TRUE(m_dso->SetEdgeSlope(1));
    int level = 0;
    EXPECT_TRUE(m_dso->GetTriggerLevel(&level, 0));
    EXPECT_EQ(level, 500);
}

TEST_F(TessaroTest, BadRepliesFailOrReadAsZeroAndAVanishedPortFailsEverything)
{
    Connect(kOtherIdentity);
    int level = 5;
    int64_t perDiv = 5;
    m_sim->Script(":trigger:level?", SerialFault::Garbled);
    // A reply that is no number is read as 0 and counts as success; the silent query below fails
    // and leaves its output alone.
    EXPECT_TRUE(m_dso->GetTriggerLevel(&level, 0));
    EXPECT_EQ(level, 0);
    m_sim->Script(":TIMebase:SCALe?", SerialFault::Silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_dso->GetTimePerDiv(&perDiv));
    // 20 * 60 = 1200 ms is a loose limit: it allows some waiting on a slow machine but not a query
    // that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20 * kTestTotalMs));
    EXPECT_EQ(perDiv, 5);
    m_sim->Script(":channel1:scale?", SerialFault::Silent);
    std::vector<int32_t> samples(4000);
    // The block itself arrives here. Without the scale its counts cannot be turned into
    // millivolts, so the whole read fails.
    EXPECT_FALSE(m_dso->ReadWaveform(1, samples.data()));

    m_sim->Script("*IDN?", SerialFault::Vanish);
    EXPECT_EQ(m_dso->Query("*IDN?\n"), "");
    // A busy machine may give the box its turn only after the query gave up: what follows is
    // meant to meet a port that is gone, so the box must have taken the command first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 2 ms and gives up after 5 s, so a simulator that does not react fails the test
    // with a message and does not hang it.
    for (;;) {
        const std::vector<std::string> log = m_sim->Log();
        if (std::find(log.begin(), log.end(), "*IDN?") != log.end() && m_sim->WaitForLog(log.size(), 0))
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the box never took the command";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double trigger = 0;
    EXPECT_FALSE(m_dso->GetTriggerLevel(&level, 0));
    EXPECT_FALSE(m_dso->GetTriggerTime(&trigger, 1000, 1));
    EXPECT_FALSE(m_dso->ReadWaveform(1, samples.data()));
    EXPECT_FALSE(m_dso->SetRunState(1, 1));
    // The trigger type reports the lost port. That sets it apart from setters such as the edge
    // slope, which returns true even on a closed port.
    EXPECT_FALSE(m_dso->SetTriggerType(0));
    m_dso->Close();
    EXPECT_FALSE(m_dso->GetTimePerDiv(&perDiv));
}

// One capture in the host's order through the module's table, on the record's own driver.
TEST_F(TessaroTest, ACaptureThroughTheModuleTable)
{
    StartSim(kWqx3Identity);
    m_sim->SetTimePerDiv(2e-6);
    m_sim->SetChannelScale(1, 1.0);
    m_sim->SetMemory(1, std::vector<int8_t>(25000, -1));
    // The brand makes the module's table use the Tessaro driver of the dispatch. The fixture's own
    // m_dso stays unopened here; two drivers could not share the port.
    Oscilloscopeparamdata().m_nBrand = kTessaro;
    const DsoFunctionTable& t = DsoModule()->functions;
    // One call does what the other tests do in steps: open the port, set the connected flag and
    // read the identity.
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "WQX-3102");
    EXPECT_EQ(t.IsScopeConnected(), 1);
    m_sim->ClearLog();
    EXPECT_EQ(t.SetScopeRunState(1, 1), 1);
    EXPECT_EQ(t.SetScopeAcquireState(2), 1);
    double trigger = 0;
    EXPECT_EQ(t.GetScopeTriggerTime(&trigger, 1), 1);
    EXPECT_EQ(trigger, 12500.0);  // the middle of the 25000 ns record of 2 us per division
    int first = -1, last = -1;
    EXPECT_EQ(t.GetScopeRecordRange(&first, &last), 1);
    EXPECT_EQ(last - first + 1, 25000);
    int64_t perDiv = 1;
    EXPECT_EQ(t.GetScopeTimePerDiv(&perDiv), 1);
    EXPECT_EQ(t.GetScopeRecordDuration(perDiv), 25000.0);
    // Ten divisions of 2 us are 20000 ns for 25000 points, or 0.8 ns a point. That is raised to 1
    // ns, which is why the record lasts 25000 ns and its middle lies at 12500.
    EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(25000, 25000, 1.0), 1.0);  // 20000 / 25000 = 0.8 -> 1
    EXPECT_DOUBLE_EQ(t.GetScopePointInterval(25000, 25000), 1.0);
    std::vector<int32_t> samples(25000);
    EXPECT_EQ(t.ReadScopeWaveform(1, samples.data()), 1);
    EXPECT_EQ(samples[24999], -40);
    // The first three entries are the single run with its trigger check, the last three the
    // waveform read. The queries between them belong to the time and record functions, which ask
    // the scope afresh, so a changed order or an added query there shows up here.
    EXPECT_EQ(m_sim->Log(), (Strings{":SINGle", ":TIMebase:SCALe?", ":TIMebase:POSition?", ":TIMebase:SCALe?",
                                     ":TIMebase:POSition?", ":TIMebase:SCALe?", ":TIMebase:SCALe?",
                                     ":CHANnel1:DISPlay?", ":CHANnel2:DISPlay?", ":CHANnel1:DISPlay?",
                                     ":acquire1:memory?", ":channel1:scale?"}));
    EXPECT_EQ(t.CloseScope(), 1);
    EXPECT_EQ(t.IsScopeConnected(), 0);
}

} // namespace
