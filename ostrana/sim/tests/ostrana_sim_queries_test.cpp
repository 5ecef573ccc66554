#include "ostrana_sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ostranasim;

std::string SetupBlock(std::string record)
{
    return "SYST:SET #4" + std::to_string(record.size()) + record + "\r";
}

std::string WithChecksum(std::string record)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < record.size(); ++i)
        sum += std::uint8_t(record[i]);
    sum = ~sum;
    for (int i = 0; i < 4; ++i)
        record[std::size_t(i)] = char(sum >> (24 - 8 * i));
    return record;
}

TEST(SimFraming, BlocksMayHoldCarriageReturnsAndLineFeeds)
{
    std::string record(1640, '\r');
    record[1639] = '\n';
    const std::string bytes = SetupBlock(record) + "*OPC?\r";
    EXPECT_EQ(CommandEnd(bytes), 15u + 1640u);
    EXPECT_EQ(CommandEnd(bytes.substr(0, 100)), std::string::npos) << "a block not all there";
    EXPECT_EQ(CommandEnd(":TRIG:LEV 1.0\r"), 13u);
    EXPECT_EQ(CommandEnd("no end yet"), std::string::npos);
    EXPECT_EQ(TrimCommand(" :A \n"), ":A");
    EXPECT_EQ(TrimCommand("SYST:SET #12\n\n"), "SYST:SET #12\n\n");
}

TEST(SimSetup, KeepsItsRecordAndChecksItsChecksum)
{
    CInstrument box;
    const std::string asked = box.Feed("\r:SYST:SET?\r");
    ASSERT_EQ(asked.size(), 6u + 1640u + 2u);
    EXPECT_EQ(asked.substr(0, 6), "#41640");
    EXPECT_EQ(asked.substr(1646), "\n\r");
    std::string record = asked.substr(6, 1640);

    record[500] = '\r';  // bytes that are also command ends
    record[501] = 'x';
    const std::string good = WithChecksum(record);
    EXPECT_EQ(box.Feed(SetupBlock(good) + "*OPC?\r"), "1\n\r");
    EXPECT_EQ(box.Feed(":SYST:SET?\r").substr(6, 1640), good);

    std::string bad = good;
    bad[600] ^= 1;
    box.Feed(SetupBlock(bad));
    EXPECT_EQ(box.Feed(":SYST:SET?\r").substr(6, 1640), good);
    EXPECT_EQ(box.Feed("SYST:ERR?\r"), "-222,\"Checksum error\"\n\r");
    EXPECT_EQ(box.Feed("SYST:ERR?\r"), "0,\"No error\"\n\r");
    EXPECT_EQ(box.WithSetup([](SimulatedSetup& s) { return s.setupsTaken * 10 + s.setupsRefused; }), 11);
}

TEST(SimSetup, AnswersInTheFormsOfTheQueries)
{
    CInstrument box;
    box.WithSetup([](SimulatedSetup& s) { s.autosetProbe = 0.5; });
    EXPECT_EQ(box.Feed(":DISP:TRAC:Y:PDIV1 2.000000\r:DISP:TRAC:Y:PDIV1?\r"), "2.000000\n\r");
    EXPECT_EQ(box.Feed(":AUTOS:EXE\r*OPC?\r:DISP:TRAC:Y:PDIV1?\r"), "1\n\r0.500000\n\r");
    EXPECT_EQ(box.Feed(":DEV:MODE ANALYS\rDEV:MOD?\r"), "ANALYS\n\r");
    EXPECT_EQ(box.Feed(":SYST:DATE 2020,5,6\rSYST:DATE?\r"), "2020,5,6\n\r");
    EXPECT_EQ(box.Date(), "2020,5,6");
    EXPECT_EQ(box.Feed(":SYST:COMM:SOCK:ADDR \"10.1.2.3\"\r:SYST:COMM:SOCK:ADDR?\r"), "10.1.2.3\n\r");
    EXPECT_EQ(box.Feed(":DISP:TRAC:Y:LAB2 \"mA\"\r:DISP:TRAC:Y:LAB2?\r"), "mA\n\r");
    const std::string cal = box.Feed(":ZC:CAL:LIST?\r");
    EXPECT_EQ(cal.substr(0, 6), "#41278");
    EXPECT_EQ(cal.size(), 6u + 1278u + 2u);
    box.WithSetup([](SimulatedSetup& s) { return s.wifi.present = false; });  // the plain record store
    EXPECT_EQ(box.Feed("*CLS\r:SYST:COMM:WIFI:SET #15S0\nab\r\rSYST:COMM:WIFI:GET? \"S0\"\r"), "ab\n\r");
}

} // namespace
