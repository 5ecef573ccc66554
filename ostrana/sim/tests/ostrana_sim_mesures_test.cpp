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

// The texts are written as the read-outs beside them are: an SI prefix and the channel's unit,
// which follows the unit the program names for the channel ("A" for a current probe).
TEST(SimMesures, TextsCarryAPrefixAndTheChannelsUnit)
{
    SimulatedSetup box;
    box.Answer(":MEAS:AUTO 1");
    box.Answer(":DISP:CURS:REF INT1");
    const std::size_t plain = 284;
    auto text = [&](int offset) {
        const std::string frame = ScopeCurveFrame(box.record, false, 0);
        return std::string(frame.c_str() + (frame.size() - plain) + offset);
    };
    const struct {
        int offset;
        const char* label;
        const char* text;  // as the 1 kHz sine of CH1 gives it
    } times[] = {
        {148, "Trise", "290\xB5s"}, {158, "Tfall", "290\xB5s"}, {168, "W+", "500\xB5s"},
        {188, "T", "1.00ms"},       {198, "F", "1.00kHz"},
    };
    for (const auto& t : times)
        EXPECT_EQ(text(t.offset), t.text) << t.label;
    for (const char* unit : {"V", "A"}) {
        if (std::string(unit) == "A") {
            EXPECT_EQ(box.Answer(":DISP:TRAC:Y:LAB1 \"A\""), std::string());
        }
        for (int offset : {2, 16, 30, 44, 58, 72, 86}) {
            const std::string v = text(offset);
            ASSERT_GE(v.size(), 3u) << offset;
            EXPECT_EQ(v.back(), unit[0]) << offset << ": " << v;
            EXPECT_EQ(v.find('e'), std::string::npos) << offset << ": " << v;
        }
        EXPECT_EQ(text(16), std::string("100m") + unit) << "Vmax, the sine's 0.1 peak";
        const std::string sum = text(134);
        EXPECT_EQ(sum.substr(sum.size() - 2), std::string(unit) + "s") << sum;
    }
}

} // namespace
