// The simulator's framing read through our VISA layer and through PyVISA's own Python back
// end: the same bytes and the same completion codes, with end suppression off and on.
#include <gtest/gtest.h>

#include "ostrana_sim.h"
#include "platform/visa_io.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a shell command and collects its standard output; true only when the command could be
// started and exited with status 0. Standard error is caught only if the command redirects it.
bool RunCommand(const std::string& command, std::string& out)
{
    out.clear();
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[512];
    size_t n;
    // The pipe is read to its end before pclose waits, so a command with much output cannot block
    // on a full pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return ::pclose(p) == 0;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string h;
    // The unsigned type keeps bytes from 0x80 up positive, so both indexes stay within 0..15.
    // Lower-case digits match those of Python's hex().
    for (unsigned char c : bytes) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// The identity with suppression off, then the colour block's header, length and body with
// it on: one line "hex status" per read.
const char* const kScript = R"(
import sys, warnings, pyvisa
from pyvisa import constants as c
warnings.simplefilter('ignore')
rm = pyvisa.ResourceManager('@py')
s = rm.open_resource(sys.argv[1], timeout=2000)
def show(r): print(r[0].hex(), int(r[1]))
s.set_visa_attribute(c.VI_ATTR_SUPPRESS_END_EN, c.VI_FALSE)
s.write_raw(b'\r*IDN?\r')
show(s.visalib.read(s.session, 1500))
s.write_raw(b'DISP:TRAC:PERS:COLOR?\r')
s.set_visa_attribute(c.VI_ATTR_SUPPRESS_END_EN, c.VI_TRUE)
for n in (2, 3, 758):
    show(s.visalib.read(s.session, n))
s.close()
)";

} // namespace

// Runs the script first and lets it close its connection, then repeats the same writes, attribute
// changes and read sizes through our layer. Both sides produce one text line per read, so a single
// string comparison covers data and status codes.
TEST(OstranaSimPyVisa, SameBytesAndCodesAsPyVisa)
{
    std::string out;
    if (!RunCommand("/usr/bin/python3 -c 'import pyvisa, pyvisa_py' 2>/dev/null", out))
        GTEST_SKIP() << "python3-pyvisa-py is not installed";
    // This thread is blocked while the script runs, so the simulator has to answer without its
    // help.
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    const std::string resource = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
    // The process id keeps test processes running at the same time from overwriting each other's
    // script.
    const std::string script = (std::filesystem::temp_directory_path() /
                                ("ostrana_pyvisa_" + std::to_string(::getpid()) + ".py")).string();
    { std::ofstream(script) << kScript; }
    // Standard error is merged in so that a Python traceback appears in the failure message.
    ASSERT_TRUE(RunCommand("/usr/bin/python3 " + script + " '" + resource + "' 2>&1", out)) << out;
    std::filesystem::remove(script);

    // The same exchange through our layer.
    ViSession rm = 0, vi = 0;
    ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(plat::visa::Open(rm, resource.c_str(), VI_NO_LOCK, 0, &vi), VI_SUCCESS);
    std::ostringstream ours;
    // Only the n bytes received are printed, not the zero filling behind them, and the status is
    // in decimal as the script prints it.
    auto read = [&](ViUInt32 count) {
        std::string buf(count, '\0');
        ViUInt32 n = 0;
        const ViStatus s = plat::visa::Read(vi, reinterpret_cast<ViByte*>(buf.data()), count, &n);
        ours << Hex(buf.substr(0, n)) << ' ' << s << '\n';
    };
    ASSERT_EQ(plat::visa::SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(plat::visa::WriteText(vi, "\r*IDN?\r"), VI_SUCCESS);
    read(1500);
    ASSERT_EQ(plat::visa::WriteText(vi, "DISP:TRAC:PERS:COLOR?\r"), VI_SUCCESS);
    // Set after the query is written and before its reply is read, the same order as in the
    // script.
    ASSERT_EQ(plat::visa::SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_TRUE), VI_SUCCESS);
    // These sizes must stay equal to the script's (2, 3, 758), as they decide where each output
    // line is split.
    for (ViUInt32 n : {2u, 3u, 758u})
        read(n);
    plat::visa::Close(rm);

    EXPECT_EQ(out, ours.str());
    // Equality alone would also pass if both sides failed alike; this asks for at least one read
    // with status 0.
    EXPECT_NE(out.find(" 0\n"), std::string::npos) << "the identity ends with what arrived: VI_SUCCESS";
}
