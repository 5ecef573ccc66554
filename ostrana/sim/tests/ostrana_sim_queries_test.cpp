#include "ostrana_sim.h"
#include "ostrana/config_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// In analyser mode the curve request gets the analyser frame: 12 header fields, 24 texts of
// at most 15 characters and one block of 32 bars for each channel that is on; the reference
// follows ":DISP:MEAS:HARM".
TEST(SimSetup, AnalyserModeAnswersAnalyserFrames)
{
    using namespace ostrana;
    CInstrument box;
    box.WithSetup([](SimulatedSetup& s) {
        ConfigScope r;
        std::copy(s.record.begin(), s.record.end(), r.bytes.begin());
        ConversionEndianDatabase(r);
        for (int ch = 0; ch < 4; ++ch)
            r[VoieActive[ch]] = ch == 0 || ch == 2 ? 1 : 0;
        ConversionEndianDatabase(r);
        std::copy(r.bytes.begin(), r.bytes.end(), s.record.begin());
        return 0;
    });
    EXPECT_EQ(box.CurveFrame().substr(0, 4), "1,0,");  // still the scope
    box.Feed(":DEV:MODE ANALYS\r:DISP:MEAS:HARM 5\r");
    const std::string f = box.CurveFrame();
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (int i = 0; i < 36; ++i) {
        const std::size_t comma = f.find(',', at);
        ASSERT_NE(comma, std::string::npos) << i;
        fields.push_back(f.substr(at, comma - at));
        at = comma + 1;
    }
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[4], "2");   // blocks
    EXPECT_EQ(fields[5], "5");   // CH1 and CH3
    EXPECT_EQ(fields[6], "32");
    EXPECT_EQ(fields[11], "4");  // the fifth harmonic
    for (int t = 12; t < 36; ++t)
        EXPECT_LE(fields[std::size_t(t)].size(), 15u) << t;
    EXPECT_EQ(fields[12 + 4 * 4], "250.0Hz");  // CH1's reference frequency
    EXPECT_EQ(fields[12 + 1], "-.--");         // CH2 is off
    ASSERT_EQ(f.size(), at + 2 * 32 * 4);
    // CH1's fundamental bar is 1000.
    EXPECT_EQ(f.substr(at, 4), std::string("\0\0\x03\xE8", 4));
    const std::string block = box.Feed("ZC:CAL:HTTP?\r");
    EXPECT_EQ(block.substr(0, 2), "#3");
    EXPECT_EQ(block.substr(5, 4), "1,2,");
}

} // namespace
