// The VISA shim, bound by name from its staged file as a driver binds it,
// against the simulated oscilloscopes at a 50 ms time-out: finding resources
// through the remap, the framing of writes and reads (definite-length blocks
// whole), every completion code,
// and silent, short, chunked, late, garbled and dropped replies.
#include <gtest/gtest.h>

#include "closed_port.h"
#include "dso_sim.h"
#include "platform/visa_io.h"
#include "platform/visa_library.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using dsosim::CDsoSim;
using dsosim::Fault;

namespace {

constexpr ViUInt32 kTimeoutMs = 300;  // room for a busy machine; the late reply below comes well after it
const std::string kIdn = "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01";

class VisaSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_remap = fs::temp_directory_path() /
                  ("visa_sim_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".remap");
        fs::remove(m_remap);
        ASSERT_TRUE(m_tek.Start());
        ASSERT_TRUE(m_agilent.Start());
        ASSERT_TRUE(m_tek.WriteRemap(m_remap.string()));
        ASSERT_TRUE(m_agilent.WriteRemap(m_remap.string()));
        setenv(plat::visa::kRemapVariable, m_remap.c_str(), 1);
        ASSERT_TRUE(m_lib.Load(VISA_SHIM_LIBRARY, true));
        ASSERT_EQ(V().viOpenDefaultRM(&m_rm), VI_SUCCESS);
    }
    void TearDown() override
    {
        if (m_lib.IsLoaded())
            V().viClose(m_rm);
        unsetenv(plat::visa::kRemapVariable);
        fs::remove(m_remap);
    }
    const plat::visa::VisaCalls& V() const { return m_lib.Calls(); }
    ViSession OpenTek()
    {
        ViSession vi = 0;
        EXPECT_EQ(V().viOpen(m_rm, m_tek.Resource().c_str(), 0, 5000, &vi), VI_SUCCESS);
        EXPECT_EQ(V().viSetAttribute(vi, VI_ATTR_TMO_VALUE, kTimeoutMs), VI_SUCCESS);
        return vi;
    }
    ViStatus Send(ViSession vi, const std::string& command)
    {
        ViUInt32 n = 0;
        const ViStatus s = V().viWrite(vi, reinterpret_cast<const ViByte*>(command.data()), ViUInt32(command.size()), &n);
        EXPECT_EQ(n, s == VI_SUCCESS ? command.size() : 0u);
        return s;
    }
    ViStatus Receive(ViSession vi, std::string& text, ViUInt32 count = 256)
    {
        std::string buf(count, '\0');
        ViUInt32 n = 0;
        const ViStatus s = V().viRead(vi, reinterpret_cast<ViByte*>(buf.data()), count, &n);
        text = buf.substr(0, n);
        return s;
    }

    fs::path m_remap;
    CDsoSim m_tek{dsosim::Profile("tektronix")};
    CDsoSim m_agilent{dsosim::Profile("agilent")};
    plat::visa::CVisaLibrary m_lib;
    ViSession m_rm = 0;
};

TEST_F(VisaSimTest, FindGivesTheFirstRemappedResourceThatMatches)
{
    struct Case {
        const char* expr;
        std::string first;
        ViUInt32 count;
    } cases[] = {
        {"USB0::?*INSTR", m_tek.Resource(), 1},
        {"USB?*", m_tek.Resource(), 1},
        {"GPIB?*INSTR", m_agilent.Resource(), 1},
        {"GPIB0::7::INSTR", m_agilent.Resource(), 1},
        {"?*INSTR", m_tek.Resource(), 2},
    };
    for (const Case& c : cases) {
        ViFindList list = 0;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN] = {};
        ASSERT_EQ(V().viFindRsrc(m_rm, c.expr, &list, &count, desc), VI_SUCCESS) << c.expr;
        EXPECT_EQ(std::string(desc), c.first) << c.expr;
        EXPECT_EQ(count, c.count) << c.expr;
        V().viClose(list);
    }
    ViFindList list = 0;
    ViUInt32 count = 9;
    char desc[VI_FIND_BUFLEN] = {};
    EXPECT_EQ(V().viFindRsrc(m_rm, "GPIB0::8::INSTR", &list, &count, desc), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(count, 0u);
}

TEST_F(VisaSimTest, EachWriteEndsWithOneNewlineAndAReadEndsAtTheReply)
{
    const ViSession vi = OpenTek();
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kIdn + "\n");
    ASSERT_EQ(Send(vi, "*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    ASSERT_EQ(Send(vi, ""), VI_SUCCESS);
    ASSERT_TRUE(m_tek.WaitForLog(3, 2000));
    EXPECT_EQ(m_tek.RawLog(), "*IDN?\n*IDN?\n\n");

    // A read of fewer bytes than the reply ends at the count; the rest comes next.
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply, 9), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(reply, "TEKTRONIX");
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kIdn.substr(9) + "\n");
    EXPECT_EQ(V().viClose(vi), VI_SUCCESS);
}

// A reply that starts with a definite-length block ends after the block: a "\n" among its bytes
// is data. A header that promises more than comes spoils only its own exchange.
TEST_F(VisaSimTest, ADefiniteLengthBlockIsReadWholeWhateverItsBytes)
{
    const ViSession vi = OpenTek();
    std::string points;
    for (int i = 0; i < 300; ++i)
        points += char(i % 256);  // 10 ('\n') among them
    const std::string block = dsosim::DefiniteBlock(points);
    ASSERT_EQ(block.substr(0, 5), "#3300");
    m_tek.SetReply("CURV?", block);
    ASSERT_EQ(Send(vi, "CURV?"), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(Receive(vi, reply, 400), VI_SUCCESS);
    EXPECT_EQ(reply, block + "\n");
    // The same block read in pieces.
    ASSERT_EQ(Send(vi, "CURV?"), VI_SUCCESS);
    std::string first, rest;
    EXPECT_EQ(Receive(vi, first, 100), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(Receive(vi, rest, 400), VI_SUCCESS);
    EXPECT_EQ(first + rest, block + "\n");
    // Text replies that start with "#" but no block header end at their "\n" as before.
    m_tek.SetReply("CURV?", "#A");
    ASSERT_EQ(Send(vi, "CURV?"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, "#A\n");
    m_tek.SetReply("CURV?", "#0");
    ASSERT_EQ(Send(vi, "CURV?"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, "#0\n");
    // A block 100 bytes short times out; the next exchange is read as it comes.
    m_tek.SetReply("CURV?", "#3400" + points);
    ASSERT_EQ(Send(vi, "CURV?"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply, 500), VI_ERROR_TMO);
    EXPECT_EQ(reply, "#3400" + points + "\n");
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kIdn + "\n");
}

TEST_F(VisaSimTest, RepliesThatGoWrongEndInTheirOwnCodes)
{
    const ViSession vi = OpenTek();
    struct Case {
        Fault fault;
        int delayMs;
        ViStatus status;
        std::string bytes;  // what the read keeps
    } cases[] = {
        {Fault::Missing, 0, VI_ERROR_TMO, ""},
        {Fault::Short, 0, VI_ERROR_TMO, kIdn.substr(0, kIdn.size() / 2)},
        {Fault::Chunked, 5, VI_SUCCESS, kIdn + "\n"},
        {Fault::Late, 5, VI_SUCCESS, kIdn + "\n"},
        {Fault::Late, 1500, VI_ERROR_TMO, ""},
    };
    for (const Case& c : cases) {
        m_tek.Script("*IDN?", c.fault, c.delayMs);
        ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
        std::string reply;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Receive(vi, reply), c.status) << int(c.fault) << " " << c.delayMs;
        EXPECT_EQ(reply, c.bytes) << int(c.fault) << " " << c.delayMs;
        if (c.status == VI_ERROR_TMO) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs - 2));
        }
        if (c.delayMs == 1500) {
            // The late reply is still on its way: it is the start of the next read.
            m_tek.Script("*IDN?", Fault::None);
            ASSERT_EQ(V().viSetAttribute(vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
            EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
            EXPECT_EQ(reply, kIdn + "\n");
        }
    }
    m_tek.Script("*IDN?", Fault::Garbled);
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    std::string garbled;
    EXPECT_EQ(Receive(vi, garbled), VI_SUCCESS);
    EXPECT_EQ(garbled.size(), kIdn.size() + 1);
    EXPECT_NE(garbled, kIdn + "\n");
}

// The remap's time-out scale shortens a driver's own time-out (2000 ms here) for tests.
TEST_F(VisaSimTest, TheRemapsTimeOutScaleAppliesToEverySession)
{
    plat::visa::RemapEntry unused;
    unused.pattern = "TCPIP::unused::INSTR";
    unused.host = "127.0.0.1";
    unused.port = 1;
    ASSERT_TRUE(plat::visa::AppendRemapEntry(m_remap.string(), unused));
    { std::ofstream(m_remap, std::ios::app) << "timeout-scale = 0.025\n"; }
    ViSession rm = 0;
    ASSERT_EQ(V().viOpenDefaultRM(&rm), VI_SUCCESS);
    ViSession vi = 0;
    ASSERT_EQ(V().viOpen(rm, m_tek.Resource().c_str(), 0, 5000, &vi), VI_SUCCESS);
    ASSERT_EQ(V().viSetAttribute(vi, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
    m_tek.Script("*IDN?", Fault::Missing);
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Receive(vi, reply), VI_ERROR_TMO);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(48));
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << "2000 ms scaled by 0.025";
    V().viClose(rm);
}

TEST_F(VisaSimTest, ADroppedConnectionIsLostAndAClosedSessionIsInvalid)
{
    const ViSession vi = OpenTek();
    m_tek.Script("*IDN?", Fault::Drop);
    ASSERT_EQ(Send(vi, "*IDN?"), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(Receive(vi, reply), VI_ERROR_CONN_LOST);
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(V().viClose(vi), VI_SUCCESS);
    EXPECT_EQ(Receive(vi, reply), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(Send(vi, "*IDN?"), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(V().viClose(vi), VI_ERROR_INV_OBJECT);

    // Closing the resource manager closes its sessions.
    const ViSession second = OpenTek();
    EXPECT_EQ(V().viClose(m_rm), VI_SUCCESS);
    EXPECT_EQ(Send(second, "*IDN?"), VI_ERROR_INV_OBJECT);
    ASSERT_EQ(V().viOpenDefaultRM(&m_rm), VI_SUCCESS);
}

TEST_F(VisaSimTest, AMissingInstrumentIsNotFound)
{
    const std::string resource = m_tek.Resource();
    const int port = m_tek.Port();
    m_tek.Stop();
    const velmora_test::ClosedPort gone(port);
    ViSession vi = 0;
    EXPECT_EQ(V().viOpen(m_rm, resource.c_str(), 0, 5000, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(V().viOpen(m_rm, "USB0::0x9999::0x1::X::INSTR", 0, 5000, &vi), VI_ERROR_RSRC_NFOUND);
    // A socket resource by its own address and port, without the remap: its bytes go as
    // they are, and a read ends with what has arrived once suppression is off.
    const std::string socket = "TCPIP0::127.0.0.1::" + std::to_string(m_agilent.Port()) + "::SOCKET";
    ASSERT_EQ(V().viOpen(m_rm, socket.c_str(), 0, 5000, &vi), VI_SUCCESS);
    ASSERT_EQ(V().viSetAttribute(vi, VI_ATTR_TMO_VALUE, kTimeoutMs), VI_SUCCESS);
    ASSERT_EQ(V().viSetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(Send(vi, "*IDN?\n"), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(Receive(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, "AGILENT TECHNOLOGIES,DSO6012A,MY00000007,05.10\n");
}

TEST_F(VisaSimTest, FormattedCallsWriteAndScanThroughTheSameFraming)
{
    const ViSession vi = OpenTek();
    ASSERT_EQ(V().viPrintf(vi, "%s:SCAle?", "HORizontal:MAIn"), VI_SUCCESS);
    double scale = 0;
    ASSERT_EQ(V().viScanf(vi, "%lf", &scale), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(scale, 5.0e-4);
    ASSERT_TRUE(m_tek.WaitForLog(1, 2000));
    EXPECT_EQ(m_tek.Log().back(), "HORizontal:MAIn:SCAle?");
}

} // namespace

namespace {

// Runs a command and gives its standard output; false when it did not end with 0.
bool RunCommand(const std::string& command, std::string& out)
{
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : bytes) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

} // namespace

// PyVISA's own Python back end reads the simulator's replies byte for byte as our shim does.
TEST_F(VisaSimTest, PyVisaReadsTheSameReplyBytesAsTheShim)
{
    // Debian's interpreter first: the package installs there.
    std::string out, python;
    for (const char* p : {"/usr/bin/python3", "python3"})
        if (RunCommand(std::string(p) + " -c 'import pyvisa, pyvisa_py' 2>/dev/null", out)) {
            python = p;
            break;
        }
    if (python.empty())
        GTEST_SKIP() << "python3-pyvisa-py is not installed";
    const std::string socket = "TCPIP0::127.0.0.1::" + std::to_string(m_tek.Port()) + "::SOCKET";
    const std::string script =
        "import pyvisa\n"
        "rm = pyvisa.ResourceManager('@py')\n"
        "s = rm.open_resource('" + socket + "', read_termination='\\n', write_termination='\\n', timeout=5000)\n"
        "s.write_raw(b'*IDN?\\n')\n"
        "print(s.read_raw().hex())\n"
        "print(bytes(s.query_binary_values('CURV?', datatype='B', container=bytes)).hex())\n"
        "s.close()\n";
    // A binary block with "\n" among its bytes, read by PyVISA's own block reader.
    std::string points;
    for (int i = 0; i < 64; ++i)
        points += char(i * 5);
    m_tek.SetReply("CURV?", dsosim::DefiniteBlock(points));
    ASSERT_TRUE(RunCommand(python + " -c \"" + script + "\" 2>&1", out)) << out;
    const size_t line = out.find('\n');
    ASSERT_NE(line, std::string::npos) << out;
    std::string theirBlock = out.substr(line + 1);
    out.resize(line);
    while (!theirBlock.empty() && (theirBlock.back() == '\n' || theirBlock.back() == '\r'))
        theirBlock.pop_back();

    ViSession vi = 0;
    ASSERT_EQ(V().viOpen(m_rm, socket.c_str(), 0, 5000, &vi), VI_SUCCESS);
    ASSERT_EQ(V().viSetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(Send(vi, "*IDN?\n"), VI_SUCCESS);
    std::string ours;
    ASSERT_EQ(Receive(vi, ours), VI_SUCCESS);
    EXPECT_EQ(out, Hex(ours));
    EXPECT_EQ(ours, kIdn + "\n");
    // Our read of the same block on the instrument's own resource, where replies end at "\n".
    const ViSession instr = OpenTek();
    ASSERT_EQ(Send(instr, "CURV?"), VI_SUCCESS);
    std::string block;
    ASSERT_EQ(Receive(instr, block), VI_SUCCESS);
    EXPECT_EQ(theirBlock, Hex(points));
    EXPECT_EQ(block, dsosim::DefiniteBlock(points) + "\n");
}
