// The box's automatic measurements: switched and referenced by command, one block per frame.
#include "ostrana_sim.h"
#include "ostrana_sim_curves.h"
#include "ostrana_sim_mesures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace ostranasim;

ostrana::ConfigScope HostRecord(const SimulatedSetup& box)
{
    ostrana::ConfigScope s;
    std::memcpy(s.bytes.data(), box.record.data(), box.record.size());
    ostrana::ConversionEndianDatabase(s);
    return s;
}

TEST(SimMesures, CommandsSwitchTheBlockAndPickItsReference)
{
    SimulatedSetup box;
    EXPECT_EQ(HostRecord(box)[ostrana::ModeCurseurs] & 0x10, 0);
    const std::size_t plain = ScopeCurveFrame(box.record, false, 0).size();
    EXPECT_EQ(box.Answer(":MEAS:AUTO 1"), std::string());
    EXPECT_EQ(box.Answer(":DISP:CURS:REF INT3"), std::string());
    EXPECT_EQ(HostRecord(box)[ostrana::ModeCurseurs] & 0x10, 0x10);
    EXPECT_EQ(HostRecord(box)[ostrana::VoieReference], 2);
    const std::string frame = ScopeCurveFrame(box.record, false, 0);
    ASSERT_EQ(frame.size(), plain + 284);
    const std::string block = frame.substr(plain);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 2);
    // Every text ends within its field; the period of CH3's sine is a third of the screen.
    EXPECT_EQ(block[2 + 13], 0);
    EXPECT_EQ(block[218 + 9], 0);
    EXPECT_STREQ(block.c_str() + 218, "3");
    EXPECT_EQ(box.Answer(":MEAS:AUTO 0"), std::string());
    EXPECT_EQ(ScopeCurveFrame(box.record, false, 0).size(), plain);
    EXPECT_EQ(box.Answer(":MEAS:AUTO 1"), std::string());
    EXPECT_EQ(box.Answer(":DISP:CURS:REF INT9"), std::string()) << "a channel that does not exist is ignored";
    EXPECT_EQ(HostRecord(box)[ostrana::VoieReference], 2);
    const std::uint32_t sum = SimulatedSetup::Sum(box.record.data() + 4, box.record.size() - 4);
    EXPECT_EQ(std::uint32_t(box.record[0]) << 24 | std::uint32_t(box.record[1]) << 16 | std::uint32_t(box.record[2]) << 8 |
                  box.record[3],
              sum)
        << "the checksum follows the changes";
}

} // namespace
