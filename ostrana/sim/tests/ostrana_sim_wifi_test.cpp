/*
 * Feeds command text to a simulated instrument and compares its replies byte for byte, then looks
 * into its stored setup to see what a command changed. Monitor mode comes first: record queries
 * stay silent and writes conflict until it is switched on. After that, one accepted frame and
 * several damaged ones go to the same record.
 */
#include "ostrana_sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ostranasim;

std::string Set(const std::string& name, const std::string& frame)
{
    const std::string body = name + "\n" + frame;
    const std::string n = std::to_string(body.size());
    // The digit after "#" tells how many digits the length has. For "S8" with ":00000001FF\r" the
    // body is 2 + 1 + 12 = 15 bytes, so the block opens with "#215".
    return "*CLS\r:SYST:COMM:WIFI:SET #" + std::to_string(n.size()) + n + body + "\r";
}

TEST(SimWifi, RecordsAsFramesAndWritesChecked)
{
    CInstrument box;
    EXPECT_EQ(box.Feed("SYST:COMM:WIFI:GET? \"G8\"\r"), "") << "silent outside monitor mode";
    EXPECT_EQ(box.Feed(Set("S8", ":00000001FF\r") + "SYST:ERR?\r"), "-221,\"Settings conflict\"\n\r");
    box.Feed("\rSYST:COMM:WIFI:MON 1\r");
    const std::string g8 = box.Feed("SYST:COMM:WIFI:GET? \"G8\"\r");
    // 317 characters fit three 32-byte lines of 77, a 30-byte line of 73 and the 13-character end
    // record.
    EXPECT_EQ(g8.size(), 317u);
    EXPECT_EQ(g8.substr(0, 9), ":20000010");
    EXPECT_EQ(g8.substr(g8.size() - 13), ":00000001FF\r\n");

    WifiRecord r{};
    r[5] = 0xAB;
    // Each refused frame has a single fault, so its error has one cause. In ":0100001012DD" the
    // bytes before the checksum add up to 0x23, and 0x100 - 0x23 = 0xDD; the address-gap and
    // 40-byte lines also carry matching checksums.
    struct Case {
        const char* what;
        std::string frame;
        const char* error;
    } cases[] = {
        {"good", WifiModule::Frame(r), "0,\"No error\""},
        {"bad checksum", ":0100001012DC\r\n:00000001FF\r", "-102,\"Syntax error\""},
        {"no end record", ":0100001012DD\r\n", "-102,\"Syntax error\""},
        {"address gap", ":0100011012DC\r\n:00000001FF\r", "-102,\"Syntax error\""},
        {"40 bytes in a line", ":28000010" + std::string(80, '0') + "C8\r\n:00000001FF\r", "-102,\"Syntax error\""},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so the 0xAB stored by the good frame cannot leak into a later
        // check. The comma gives the lambda an int to return.
        box.WithSetup([](SimulatedSetup& s) { return s.wifi.records["3"].fill(0x11), 0; });
        EXPECT_EQ(box.Feed(Set("S3", c.frame) + "SYST:ERR?\r"), std::string(c.error) + "\n\r") << c.what;
        const auto r3 = box.WithSetup([](SimulatedSetup& s) { return s.wifi.records["3"]; });
        EXPECT_EQ(r3[5], std::string(c.what) == "good" ? 0xAB : 0x11) << c.what << ": a refused frame changes nothing";
    }
    // The same frame was accepted for "S3", so the refusal here comes from the name.
    EXPECT_EQ(box.Feed(Set("S7", WifiModule::Frame(r)) + "SYST:ERR?\r"), "-224,\"Illegal parameter value\"\n\r");
    EXPECT_EQ(box.Feed(":SYST:COMM:WIFI:GET? \"SA Bench\"\r"), "Bench,06,-55 dBm\r\n");
    EXPECT_EQ(box.Feed(":SYST:COMM:WIFI:GET? \"SA Nowhere\"\r"), "");
}

} // namespace
