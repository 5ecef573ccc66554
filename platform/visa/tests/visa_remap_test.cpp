// The VISA layer without an instrument: the remap's lines, the resource
// expressions, the resources a remap sends where, and binding a library.
#include <gtest/gtest.h>

#include "platform/visa_io.h"
#include "platform/visa_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace plat::visa;

// A line that cannot be used is skipped and does not spoil the ones after it: the two entries and
// the scale stand among a comment, an empty line, a line without "=", a port that is no number and
// one beyond 65535.
TEST(VisaRemap, LinesGiveEntriesInOrderAndTheTimeOutScale)
{
    const Remap r = ParseRemap("# simulated scopes\n"
                               "USB0::0x0699::0x0368::C1::INSTR = 127.0.0.1:40001\n"
                               "  GPIB0::?*INSTR=127.0.0.1:40002  \n"
                               "timeout-scale = 0.025\n"
                               "broken line\n"
                               "TCPIP::x::INSTR = 127.0.0.1:notaport\n"
                               "TCPIP::y::INSTR = 127.0.0.1:70000\n"
                               "\n");
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].pattern, "USB0::0x0699::0x0368::C1::INSTR");
    EXPECT_EQ(r.entries[0].host, "127.0.0.1");
    EXPECT_EQ(r.entries[0].port, 40001);
    // The blanks around this line are gone, and the missing ones around "=" make no difference.
    EXPECT_EQ(r.entries[1].pattern, "GPIB0::?*INSTR");
    EXPECT_EQ(r.entries[1].port, 40002);
    EXPECT_DOUBLE_EQ(r.timeoutScale, 0.025);
    // A scale below zero is not taken, and the default of 1.0 stays.
    EXPECT_DOUBLE_EQ(ParseRemap("timeout-scale = -1\n").timeoutScale, 1.0);
}

// A LAN instrument's line names its port mapper after the raw socket; a line whose second
// part is anything else, or whose port mapper has no valid port, is left out whole.
TEST(VisaRemap, ALanInstrumentsLineNamesItsPortMapper)
{
    const Remap r = ParseRemap("TCPIP::127.0.0.1::INSTR = 127.0.0.1:4000, portmapper 127.0.0.1:40111\n"
                               "TCPIP::a::INSTR = 127.0.0.1:4000, mapper 127.0.0.1:40111\n"
                               "TCPIP::b::INSTR = 127.0.0.1:4000, portmapper 127.0.0.1:0\n"
                               "TCPIP::c::INSTR = 127.0.0.1:4000, portmapper\n"
                               "TCPIP::d::INSTR = 127.0.0.2:5025\n");
    // Only the first and the last line are left: "mapper" is not the word, port 0 is not valid,
    // and a port mapper without an address is none.
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].host, "127.0.0.1");
    EXPECT_EQ(r.entries[0].port, 4000);
    EXPECT_EQ(r.entries[0].portMapperHost, "127.0.0.1");
    EXPECT_EQ(r.entries[0].portMapperPort, 40111);
    EXPECT_EQ(r.entries[1].pattern, "TCPIP::d::INSTR");
    // 0 stands for an entry without a port mapper, which is why a line may not give 0 itself.
    EXPECT_EQ(r.entries[1].portMapperPort, 0);
    // Written back as it was read.
    const std::string path = ::testing::TempDir() + "visa_remap_lan_" + std::to_string(getpid());
    // Entries are appended, so a file left by an earlier run with the same process id would add
    // its own to the count.
    std::remove(path.c_str());
    ASSERT_TRUE(AppendRemapEntry(path, r.entries[0]));
    ASSERT_TRUE(AppendRemapEntry(path, r.entries[1]));
    const Remap again = ReadRemapFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(again.entries.size(), 2u);
    EXPECT_EQ(again.entries[0].portMapperPort, 40111);
    EXPECT_EQ(again.entries[0].port, 4000);
    // The entry without a port mapper must come back without one, so the written line may not
    // carry an empty second part.
    EXPECT_EQ(again.entries[1].portMapperPort, 0);
}

// An entry may belong to one VISA library: only the library of that file name reaches it,
// and the entries without one every library does. Written back as read.
TEST(VisaRemap, AnEntryOfOneLibraryIsSeenByThatLibraryAlone)
{
    const Remap r = ParseRemap("USB0::0x0699::1::INSTR = 127.0.0.1:4000, library visa32\n"
                               "TCPIP::127.0.0.1::INSTR = 127.0.0.1:4001, portmapper 127.0.0.1:40111, library visa32\n"
                               "USB0::0xF4EC::2::INSTR = 127.0.0.1:4002, library Visa32BK\n"
                               "GPIB0::7::INSTR = 127.0.0.1:4003\n"
                               "USB0::3::INSTR = 127.0.0.1:4004, library\n"
                               "USB0::4::INSTR = 127.0.0.1:4005, colour blue\n");
    // The last two lines are dropped: "library" without a name, and a word that is not known. They
    // are not kept as entries open to every library.
    ASSERT_EQ(r.entries.size(), 4u);
    EXPECT_EQ(r.entries[1].portMapperPort, 40111);
    EXPECT_EQ(r.entries[1].library, "visa32");
    // The patterns differ from line to line, so a list of them shows both which entries are left
    // and their order.
    const auto patterns = [](const Remap& m) {
        std::vector<std::string> out;
        for (const RemapEntry& e : m.entries)
            out.push_back(e.pattern);
        return out;
    };
    // Its own two entries and the common one, in the order of the file.
    EXPECT_EQ(patterns(SeenBy(r, "visa32")),
              (std::vector<std::string>{"USB0::0x0699::1::INSTR", "TCPIP::127.0.0.1::INSTR", "GPIB0::7::INSTR"}));
    EXPECT_EQ(patterns(SeenBy(r, "Visa32BK")), (std::vector<std::string>{"USB0::0xF4EC::2::INSTR", "GPIB0::7::INSTR"}));
    // No entry names this library, so what is left is the one entry without a library.
    EXPECT_EQ(patterns(SeenBy(r, "platform_visa_tests")), (std::vector<std::string>{"GPIB0::7::INSTR"}));
    const std::string path = ::testing::TempDir() + "visa_remap_library_" + std::to_string(getpid());
    std::remove(path.c_str());
    for (const RemapEntry& e : r.entries)
        ASSERT_TRUE(AppendRemapEntry(path, e));
    const Remap again = ReadRemapFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(patterns(again), patterns(r));
    ASSERT_EQ(again.entries.size(), 4u);
    EXPECT_EQ(again.entries[1].library, "visa32");
    EXPECT_EQ(again.entries[1].portMapperPort, 40111);
    EXPECT_EQ(again.entries[3].library, "");
}

// "?" is any one character, "*" none or more of what stands before it and "+" one or more. The
// whole name has to fit, letter case does not count, and a dot is a plain dot: "192x168" does not
// pass for "192.168". "USB0::?*INSTR" takes "USB0::INSTR" too, with "?*" matching nothing.
TEST(VisaRemap, ExpressionsMatchAsTheDriversUseThem)
{
    struct Case {
        const char* expr;
        const char* name;
        bool match;
    } cases[] = {
        {"USB0::?*INSTR", "USB0::0x0699::0x0368::C1::INSTR", true},
        {"USB0::?*INSTR", "usb0::0x0699::0x0368::c1::instr", true},
        {"USB0::?*INSTR", "USB0::INSTR", true},
        {"USB0::?*INSTR", "USB1::0x1::INSTR", false},
        {"USB?*", "USB1::0x1::0x2::S::INSTR", true},
        {"USB?*", "GPIB0::7::INSTR", false},
        {"GPIB?*INSTR", "GPIB0::7::INSTR", true},
        {"GPIB?*INSTR", "GPIB0::7::INTFC", false},
        {"GPIB0::7::INSTR", "GPIB0::7::INSTR", true},
        {"GPIB0::7::INSTR", "GPIB0::17::INSTR", false},
        {"TCPIP::192.168.1.2::INSTR", "TCPIP::192.168.1.2::INSTR", true},
        {"TCPIP::192.168.1.2::INSTR", "TCPIP::192x168.1.2::INSTR", false},
        {"GPIB[0-1]::?*", "GPIB1::3::INSTR", true},
        {"GPIB[^0]::?*", "GPIB0::3::INSTR", false},
        {"?*", "", true},
        {"?+", "", false},
        {"GPIB[0-9]+::?*", "GPIB12::3::INSTR", true},
        {"GPIB[0-9]+::?*", "GPIB::3::INSTR", false},
        {"[a-c]*x", "ABCabcx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchExpression(c.expr, c.name), c.match) << c.expr << " / " << c.name;
}

// Ranges that end at the last byte and runs of "?*" that a backtracking matcher tries in every
// split: each is decided in well under 10 ms (a remap file or viFindRsrc expression from anyone).
TEST(VisaRemap, HostileExpressionsAreDecidedAtOnce)
{
    std::string stars;
    for (int i = 0; i < 24; ++i)
        stars += "?*";
    // No "z" is in either name, so stars + "z" can fail only after every way to share the
    // characters among 24 runs is ruled out; a matcher that tries them one by one would not
    // finish.
    const std::string name(60, 'a'), longName(400, 'a');
    // A range up to \xff is here because a one-byte counter wraps from 255 to 0 and would not pass
    // the end of such a range.
    struct Case {
        std::string expr, name;
        bool match;
    } cases[] = {
        {"[ -\x7f]*", "GPIB0::7::INSTR", true},
        {std::string("[\x01-\x7f]+"), std::string("x\x7f"), true},
        {std::string("[\x80-\xff]"), std::string("\xff"), true},
        {std::string("[\x80-\xff]"), "a", false},
        {stars + "z", name, false},
        {stars + "z", longName, false},
        {stars + "z", name + "z", true},
        {"[^z]*" + stars + "[^a]", longName, false},
    };
    for (const Case& c : cases) {
        // The best of three runs counts, so one pause by the system's scheduler does not fail the
        // test.
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(MatchExpression(c.expr, c.name), c.match) << c.expr;
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        EXPECT_LT(best, std::chrono::milliseconds(10)) << c.expr;
    }
}

TEST(VisaRemap, UnknownResourcesAreNotFoundAndClosedSessionsAreInvalid)
{
    const fs::path file = fs::temp_directory_path() / ("visa_remap_" + std::to_string(getpid()));
    { std::ofstream(file) << "GPIB0::?*INSTR = 127.0.0.1:1\nASRL1::INSTR = /nonexistent/ttyX\n"; }
    // Set before the resource manager is opened, so that it works with this file and not with the
    // user's.
    setenv(kRemapVariable, file.c_str(), 1);
    ViSession rm = 0;
    ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
    ViSession vi = 0;
    // USB without a remap entry and without a device; GPIB to a port nobody listens on; a
    // serial port whose device is not there.
    EXPECT_EQ(Open(rm, "USB0::0x1::0x2::S::INSTR", 0, 50, &vi), VI_ERROR_RSRC_NFOUND);
    // The remap's pattern fits, but the connection to port 1 is refused: to the caller that is the
    // same as an instrument that is not there.
    EXPECT_EQ(Open(rm, "GPIB0::7::INSTR", 0, 50, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(Open(rm, "ASRL1::INSTR", 0, 50, &vi), VI_ERROR_RSRC_NFOUND);
    // An empty name is an error of the name, not a resource that was looked for and not found.
    EXPECT_EQ(Open(rm, "", 0, 50, &vi), VI_ERROR_INV_RSRC_NAME);
    ViFindList list = 0;
    // Starts at 7 to show that a find without a result sets it to 0.
    ViUInt32 count = 7;
    char desc[VI_FIND_BUFLEN] = "x";
    EXPECT_EQ(FindRsrc(rm, "USB0::?*INSTR", &list, &count, desc), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(Close(rm), VI_SUCCESS);
    // The number of a closed session is no longer valid, neither for a second close nor for
    // opening something with it.
    EXPECT_EQ(Close(rm), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(Open(rm, "GPIB0::7::INSTR", 0, 50, &vi), VI_ERROR_INV_OBJECT);
    // 12345 was not given out by any open here: each call has to check the session before it does
    // anything else.
    ViByte b[4];
    ViUInt32 n = 0;
    EXPECT_EQ(Read(12345, b, 4, &n), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(Write(12345, b, 4, &n), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(SetAttribute(12345, VI_ATTR_TMO_VALUE, 50), VI_ERROR_INV_OBJECT);
    unsetenv(kRemapVariable);
    fs::remove(file);
}

TEST(VisaRemap, OwnAddressComesFromTheProviderCallersInstall)
{
    const OwnAddressProvider old = SetOwnAddressProvider([] { return 0x7F000001u; });
    EXPECT_EQ(OwnIPv4Address(), 0x7F000001u);
    SetOwnAddressProvider(old);
}

TEST(VisaLibrary, AFileWithoutAnEntryPointIsAMissingLibrary)
{
    CVisaLibrary lib;
    EXPECT_TRUE(lib.Load(VISA_SHIM_LIBRARY, true));
    EXPECT_NE(lib.Calls().viRead, nullptr);
    EXPECT_NE(lib.Calls().viPrintf, nullptr);
    CVisaLibrary noRead;
    // One missing entry point fails the whole load, and the table is empty afterwards: viOpen is
    // null as well, so no caller can work with half a library.
    EXPECT_FALSE(noRead.Load(VISA_SHIM_NOREAD_LIBRARY));
    EXPECT_FALSE(noRead.IsLoaded());
    EXPECT_EQ(noRead.Calls().viOpen, nullptr);
    // The same object may be loaded again after a failure; a file that does not exist gives the
    // same answer.
    EXPECT_FALSE(noRead.Load("/nonexistent/visa32.so"));
    // The slash between directory and name is added only where the directory does not end with
    // one.
    EXPECT_EQ(VisaLibraryPath("/opt/x/", "agvisa32"), "/opt/x/agvisa32.so");
    EXPECT_EQ(VisaLibraryPath("/opt/x", "Visa32BK"), "/opt/x/Visa32BK.so");
}
