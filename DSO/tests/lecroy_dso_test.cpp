// The LeCroy driver through the stand-in scope control staged in the program's
// folder: connecting over GPIB, TCP/IP and AUTO with method 12 after every
// try, the identity's third field, the queries and commands, the waveform from
// an array of any lower bound, the trigger rewrite and edge trigger, and a
// control that answers nothing or refuses to write.
#include "scope_fixture.h"

#include "activedso_fake.h"
#include "dso_dispatch.h"
#include "lecroy_dso.h"

#include "platform/visa_io.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

class LeCroyTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        SetUpPlainFolder("[WR6 100]\nSamplingType=1\nPinCount=4\n");
        // AUTO takes the network to scan from this address, here 127.0.0.x.
        UseOwnAddress(Ip(127, 0, 0, 3));
    }
    void TearDown() override
    {
        // The driver is destroyed first, while the folder and settings it worked with are still in
        // place.
        m_lecroy.reset();
        ScopeFixture::TearDown();
    }
    void StageControl()
    {
        const fs::path path = m_dir / kActiveDsoLibraryName;
        fs::copy_file(ACTIVEDSO_FAKE_LIBRARY, path);
        // Opening the same path again gives the same loaded library, so what is set here reaches
        // the control the driver uses. The handle stays open, which keeps the library and its log
        // alive after the driver closes its control.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        m_setInstrument = reinterpret_cast<ActiveDsoFakeSetInstrumentFn>(dlsym(lib, "ActiveDsoFakeSetInstrument"));
        m_setReply = reinterpret_cast<ActiveDsoFakeSetReplyFn>(dlsym(lib, "ActiveDsoFakeSetReply"));
        m_setFaults = reinterpret_cast<ActiveDsoFakeSetFaultsFn>(dlsym(lib, "ActiveDsoFakeSetFaults"));
        m_setArray = reinterpret_cast<ActiveDsoFakeSetArrayFn>(dlsym(lib, "ActiveDsoFakeSetArray"));
        m_log = reinterpret_cast<ActiveDsoFakeLogFn>(dlsym(lib, "ActiveDsoFakeLog"));
        m_clearLog = reinterpret_cast<ActiveDsoFakeClearLogFn>(dlsym(lib, "ActiveDsoFakeClearLog"));
        ASSERT_TRUE(m_setInstrument && m_setReply && m_setFaults && m_setArray && m_log && m_clearLog);
    }
    // Does the steps of a connect by hand: open the control, mark the record connected, then ask
    // for the identity. Close clears the mark again.
    bool Connect()
    {
        if (!m_lecroy->Open())
            return false;
        Oscilloscopeparamdata().m_bConnected = true;
        return m_lecroy->Identify();
    }
    // Leaves an empty log and no message boxes, so a test sees just what its own calls cause.
    void StageAndConnect()
    {
        StageControl();
        ASSERT_TRUE(Connect());
        m_clearLog();
        m_boxes.clear();
    }
    std::vector<std::string> Log() const { return LogLines(m_log); }
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> out;
        // Finding the prefix at position 0 picks the write lines, and cutting its 6 characters
        // leaves the command. An empty command stays in the list as "".
        for (const std::string& line : Log())
            if (line.rfind("Write ", 0) == 0)
                out.push_back(line.substr(6));
        return out;
    }
    // Both ends count: 0 to 7 is eight tries and sixteen lines, since each connect is followed by
    // its method 12 line.
    static std::vector<std::string> Tries(const std::string& prefix, int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) {
            out.push_back("Connect " + prefix + std::to_string(i));
            out.push_back("Method12 1");
        }
        return out;
    }
    LeCroySettings& L() { return Oscilloscopeparamdata().m_lecroySettings; }

    std::unique_ptr<CLeCroyDSO> m_lecroy = std::make_unique<CLeCroyDSO>();
    ActiveDsoFakeSetInstrumentFn m_setInstrument = nullptr;
    ActiveDsoFakeSetReplyFn m_setReply = nullptr;
    ActiveDsoFakeSetFaultsFn m_setFaults = nullptr;
    ActiveDsoFakeSetArrayFn m_setArray = nullptr;
    ActiveDsoFakeLogFn m_log = nullptr;
    ActiveDsoFakeClearLogFn m_clearLog = nullptr;
};

TEST_F(LeCroyTest, ConnectsOverGpibOnTheEighthTryAndTakesTheThirdIdentityField)
{
    StageControl();
    ASSERT_TRUE(Connect());
    std::vector<std::string> expected = {"Create"};
    for (const std::string& line : Tries("GPIB0: ", 0, 7))
        expected.push_back(line);
    expected.push_back("Write *IDN?");
    expected.push_back("Read 256");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "WR6100");
    EXPECT_FALSE(m_lecroy->IsNetworkConnected());

    // An identity with only two commas gives an empty model.
    m_setReply("*IDN?", "LECROY,SIM,WR6100");
    // The model is the text between the second and third comma. With no third comma it is empty,
    // and Identify still succeeds.
    EXPECT_TRUE(m_lecroy->Identify());
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "");

    m_lecroy->Close();
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_FALSE(m_lecroy->HasControl());
    EXPECT_EQ(Log().back(), "Destroy");
}

TEST_F(LeCroyTest, ConnectByEachModeAndItsFailures)
{
    StageControl();
    CDsoSettings& s = Oscilloscopeparamdata();
    // No instrument on GPIB: 31 tries, message 4, the control destroyed.
    m_setInstrument(-1, "127.0.0.5");
    m_clearLog();
    EXPECT_FALSE(m_lecroy->Open());
    std::vector<std::string> expected = {"Create"};
    // Addresses 0 to 30 are tried in turn, 62 lines, before the control is given up.
    for (const std::string& line : Tries("GPIB0: ", 0, 30))
        expected.push_back(line);
    expected.push_back("Destroy");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    EXPECT_FALSE(m_lecroy->HasControl());

    // TCP/IP: the stored address.
    s.m_nConnectMode = 1;
    s.m_nIPAddress = Ip(127, 0, 0, 5);
    m_clearLog();
    m_boxes.clear();
    ASSERT_TRUE(m_lecroy->Open());
    // A stored address means a single connect, with no search around it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Create", "Connect IP: 127.0.0.5", "Method12 1"}));
    EXPECT_TRUE(m_lecroy->IsNetworkConnected());
    m_lecroy->Close();

    // AUTO: GPIB first, then the own /24 from the address provider.
    s.m_nConnectMode = 2;
    m_clearLog();
    ASSERT_TRUE(m_lecroy->Open());
    // The GPIB search has to fail completely before the network scan starts. The scan begins at
    // host 0 of the own network and stops at 5, where the instrument answers, so later hosts are
    // not tried.
    expected = {"Create"};
    for (const std::string& line : Tries("GPIB0: ", 0, 30))
        expected.push_back(line);
    for (const std::string& line : Tries("IP: 127.0.0.", 0, 5))
        expected.push_back(line);
    EXPECT_EQ(Log(), expected);
    m_lecroy->Close();

    // AUTO with the own address unknown: no scan, message 4.
    plat::visa::SetOwnAddressProvider([] { return 0u; });
    m_clearLog();
    m_boxes.clear();
    EXPECT_FALSE(m_lecroy->Open());
    // Create, two lines for each of the 31 GPIB tries, and Destroy make 64; one network try would
    // add to it.
    EXPECT_EQ(Log().size(), 1u + 62u + 1u);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});

    // A control that cannot be made: message 1.
    m_setFaults(1, 0, 0);
    m_boxes.clear();
    // No instrument is reached in this case: the control itself fails, which gives a different
    // message from an instrument not found.
    EXPECT_FALSE(m_lecroy->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
}

TEST_F(LeCroyTest, NoControlLibraryIsMessageOne)
{
    EXPECT_FALSE(m_lecroy->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kRuntime});
}

TEST_F(LeCroyTest, TheModuleConnectsBrandFive)
{
    StageControl();
    Oscilloscopeparamdata().m_nBrand = kLeCroy;
    const DsoFunctionTable& t = DsoModule()->functions;
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(t.IsScopeConnected(), 1);
    int first = 0, last = 0;
    EXPECT_EQ(t.GetScopeRecordRange(&first, &last), 1);
    // The record runs from 1 to 2500, both included, which matches the 2500 points ReadWaveform
    // hands over.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2500);
    EXPECT_EQ(t.CloseScope(), 1);
    EXPECT_EQ(t.IsScopeConnected(), 0);
}

TEST_F(LeCroyTest, QueriesAndCommands)
{
    StageAndConnect();
    int64_t perDiv = 0;
    ASSERT_TRUE(m_lecroy->GetTimePerDiv(&perDiv));
    // Times are in nanoseconds, so this is 1 ms per division.
    EXPECT_EQ(perDiv, 1000000);
    int level = 0, offset = 0;
    ASSERT_TRUE(m_lecroy->GetTriggerLevel(&level, 0));
    // Levels and offsets are in millivolts: 1500 is 1.5 V.
    EXPECT_EQ(level, 1500);
    ASSERT_TRUE(m_lecroy->GetChannelOffset(1, &offset));
    EXPECT_EQ(offset, -250);
    double trigger = 0;
    ASSERT_TRUE(m_lecroy->GetTriggerTime(&trigger, 10000000, 1));
    // The trigger lies at the middle of the record, 10000000 / 2, less the 1000000 ns delay the
    // control reports.
    EXPECT_DOUBLE_EQ(trigger, 5000000.0 - 1000000.0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Time_DIV?", ": TRig_LeVel?", "C1:OFfSeT?", "TRig_DeLay?"}));
    EXPECT_EQ(Log()[1], "Read 50");

    m_clearLog();
    for (int mode : {0, 1, 2, 3})
        m_lecroy->SetRunState(mode, 1);
    // A mode outside 0 to 2 still writes, but the command is empty.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"MT_TEST_STATE STOP", "MT_TEST_STATE *TRG", "MT_TEST_STATE RUN", ""}));

    m_clearLog();
    EXPECT_TRUE(m_lecroy->SetTimePerDiv(25000000));
    EXPECT_TRUE(m_lecroy->SetTriggerDelay(50));
    EXPECT_TRUE(m_lecroy->SetTriggerDelay(0));
    EXPECT_TRUE(m_lecroy->SetTriggerLevel(false, 2, 1.5f));
    EXPECT_TRUE(m_lecroy->SetTriggerLevel(true, 1, -0.25f));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Time_DIV 0.025000000", "Time_DIV?", "TRig_DeLay 0.000000",
                                                  "Time_DIV?", "TRig_DeLay 0.005000", "C2: TRig_LeVel 1.500000V",
                                                  "EX:TRig_LeVel -0.250000V"}));
}

TEST_F(LeCroyTest, WaveformFromAnArrayOfEitherLowerBound)
{
    StageAndConnect();
    // The first sample must come out first whether the array's index starts at 0 or 1.
    for (int lower : {0, 1}) {
        SCOPED_TRACE(lower);
        m_setArray(lower, 2500);
        m_clearLog();
        // One element more than the host's 2500, filled with 777, shows a write past the end.
        std::vector<int32_t> samples(2501, 777);
        ASSERT_TRUE(m_lecroy->ReadWaveform(2, samples.data()));
        EXPECT_EQ(Log(), (std::vector<std::string>{"Write CFMT DEF9,BYTE,BIN", "Waveform C2 2500 0"}));
        // Samples arrive in volts and are stored as whole millivolts, the rest cut off by the
        // conversion.
        for (int i = 0; i < 2500; ++i)
            ASSERT_EQ(samples[size_t(i)], int32_t(activedsofake::Sample(i) * 1000)) << i;
        EXPECT_EQ(samples[2500], 777);  // nothing past the host's 2500 points
    }
    // A longer array is cut at 2500 points.
    m_setArray(1, 3000);
    std::vector<int32_t> samples(2501, 777);
    // The control hands over 3000 points here, but the caller's buffer holds only the first 2500
    // and the guard, so the driver must limit the copy itself.
    ASSERT_TRUE(m_lecroy->ReadWaveform(1, samples.data()));
    EXPECT_EQ(samples[2500], 777);
}

TEST_F(LeCroyTest, TriggerSourceRewriteKeepsEveryFieldButTheSource)
{
    StageAndConnect();
    m_setReply("TRig_SElect?", "GLIT,SR,C1,HT,PS,HV,2E-9 S,HV2,4E-9 S");
    m_clearLog();
    EXPECT_TRUE(m_lecroy->SetTriggerSource(false, 3));
    EXPECT_TRUE(m_lecroy->SetTriggerSource(true, 1));
    std::vector<std::string> writes = Writes();
    // Each call makes three writes and the rewritten setting is the last of them, at index 2 and
    // index 5.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[2], "TRig_SElect GLIT,SR,C3,HT,PS,HV,2E-9 S,HV2,4E-9 S");
    EXPECT_EQ(writes[5], "TRig_SElect GLIT,SR,EX,HT,PS,HV,2E-9 S,HV2,4E-9 S");
    int external = -1, channel = -1;
    ASSERT_TRUE(m_lecroy->GetTriggerSource(&external, &channel));
    EXPECT_EQ(external, 0);
    EXPECT_EQ(channel, 1);

    // Another trigger type: an empty command.
    m_setReply("TRig_SElect?", "DROP,SR,C1,HT,TI,HV,50E-9 S");
    m_clearLog();
    // The rewrite does not cover this type, so the driver has no command text to build from the
    // reply.
    m_lecroy->SetTriggerSource(false, 2);
    EXPECT_EQ(Writes().back(), "");
}

TEST_F(LeCroyTest, EdgeTriggerTakesTheShownListsFieldAndWritesTheLevelWithDecimals)
{
    StageAndConnect();
    // The channel count decides which field is used: field4 with four channels, field2 with two.
    // The value is an index from 0, with EX after the last channel: 2 is C3 on four channels but
    // EX on two. An index past the list, like 7, falls back to C1 with OFF in place of TI.
    struct Case {
        int pins, field2, field4;
        const char* select;
    };
    const Case cases[] = {
        {4, 2, 2, "TRig_SElect EDGE,SR,C3,HT,TI,HV,50E-9 S"},
        {4, 2, 4, "TRig_SElect EDGE,SR,EX,HT,TI,HV,50E-9 S"},
        {4, 2, 0, "TRig_SElect EDGE,SR,C1,HT,TI,HV,50E-9 S"},
        {2, 2, 4, "TRig_SElect EDGE,SR,EX,HT,TI,HV,50E-9 S"},
        {2, 1, 4, "TRig_SElect EDGE,SR,C2,HT,TI,HV,50E-9 S"},
        {2, 7, 4, "TRig_SElect EDGE,SR,C1,HT,OFF,HV,50E-9 S"},
    };
    L().m_bLeCroyUseTrigChannel = true;
    L().m_nLeCroyTrigLevel = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        // The channel count is read from the ini at the time of the call, so rewriting the file is
        // enough to switch between two and four channels. The temporary stream closes at the end
        // of this statement, so the text is on disk before the driver reads it.
        std::ofstream(m_dir / kIniFileName) << "[WR6 100]\nSamplingType=1\nPinCount=" << c.pins << "\n";
        L().m_nLeCroyTrigChannel2 = c.field2;
        L().m_nLeCroyTrigChannel4 = c.field4;
        m_clearLog();
        EXPECT_TRUE(m_lecroy->SetEdgeTrigger(0));
        // The source goes first and the level second, 1500 mV written as volts with six decimals.
        EXPECT_EQ(Writes(), (std::vector<std::string>{c.select, "TRig_LeVel 1.500000V"}));
    }
    // Without the trigger channel ticked nothing is sent.
    L().m_bLeCroyUseTrigChannel = false;
    m_clearLog();
    // The level is left out as well, and the call returns false.
    EXPECT_FALSE(m_lecroy->SetEdgeTrigger(0));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(LeCroyTest, EmptyRepliesFailingWritesAndGarbledNumbers)
{
    StageAndConnect();
    // The third switch makes replies come back empty: the queries fail and keep the caller's
    // values, here 77.
    m_setFaults(0, 0, 1);
    int64_t perDiv = 77;
    int level = 77;
    double trigger = 77;
    EXPECT_FALSE(m_lecroy->GetTimePerDiv(&perDiv));
    EXPECT_FALSE(m_lecroy->GetTriggerLevel(&level, 0));
    EXPECT_FALSE(m_lecroy->GetTriggerTime(&trigger, 1000, 1));
    EXPECT_FALSE(m_lecroy->Identify());
    EXPECT_EQ(perDiv, 77);
    EXPECT_EQ(level, 77);

    // The second switch makes writes fail, so a query stops before it reads.
    m_setFaults(0, 1, 0);
    std::vector<int32_t> samples(2500, 5);
    EXPECT_FALSE(m_lecroy->GetTimePerDiv(&perDiv));
    EXPECT_FALSE(m_lecroy->GetTriggerTime(&trigger, 1000, 1));
    // Unlike the other queries, GetTriggerTime overwrites its output on failure, with -1.
    EXPECT_EQ(trigger, -1.0);
    EXPECT_FALSE(m_lecroy->ReadWaveform(1, samples.data()));
    // The waveform format command goes out first; when it can't be written, the samples stay
    // untouched.
    EXPECT_EQ(samples[0], 5);
    EXPECT_FALSE(m_lecroy->SetRunState(1, 1));
    EXPECT_FALSE(m_lecroy->SetTriggerDelay(50));
    EXPECT_FALSE(m_lecroy->Identify());

    m_setFaults(0, 0, 0);
    m_setReply(": TRig_LeVel?", "x1.5");
    ASSERT_TRUE(m_lecroy->GetTriggerLevel(&level, 0));
    // A reply that does not start with a number counts as 0, and the call succeeds, so the old 77
    // is overwritten.
    EXPECT_EQ(level, 0);
}

} // namespace
