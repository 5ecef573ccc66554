// Attached units: count from the environment and the settings file, product
// ids, serial numbers, opening.
#include "sim_fixture.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace hwproc::test {
namespace {

// Clears the simulation's variables around each test, so that only settings made by the test
// itself count. SetUp does not reset the simulation: a test that changes variables or writes a
// settings file calls SimReset afterwards to bring them into effect.
class SimUnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *v : kSimVariables)
            unsetenv(v);
    }
    void TearDown() override
    {
        for (const char *v : kSimVariables)
            unsetenv(v);
        // The path is empty unless the test called WriteConfig.
        if (!configPath.empty())
            std::filesystem::remove(configPath);
        // Comes after the variables are cleared, so the next test starts from the defaults.
        SimReset();
    }
    void WriteConfig(const std::string &text)
    {
        // The process id keeps test processes running at the same time from sharing a file.
        configPath = (std::filesystem::temp_directory_path() /
                      ("hwproc_sim_" + std::to_string(::getpid()) + ".conf")).string();
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the variable names it.
        std::ofstream(configPath) << text;
        setenv("VELMORA_SIM_CONFIG", configPath.c_str(), 1);
    }
    std::string configPath;
};

TEST_F(SimUnitsTest, CountFollowsEnvironmentWithOneUnitByDefault)
{
    struct Case {
        const char *value;  // nullptr: variable not set
        int expected;
    };
    // Counts 0 to 4 are taken as given; a number outside that range, a word or an empty text falls
    // back to one unit.
    const Case cases[] = {{nullptr, 1}, {"0", 0}, {"2", 2}, {"4", 4}, {"5", 1}, {"-1", 1}, {"two", 1}, {"", 1}};
    for (const Case &c : cases) {
        if (c.value)
            setenv("VELMORA_SIM_UNITS", c.value, 1);
        else
            unsetenv("VELMORA_SIM_UNITS");
        SimReset();
        EXPECT_EQ(GetTotalDeviceCount(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(SimUnitsTest, SettingsFileIsReadAndEnvironmentOverridesIt)
{
    WriteConfig("# simulated bench\nunits = 3\nseed = 77\n");
    SimReset();
    EXPECT_EQ(GetTotalDeviceCount(), 3);
    EXPECT_EQ(SimGetSignalPlan().Seed(), 77u);

    // The file still says 3 units, so a count of 2 can only come from the variable.
    setenv("VELMORA_SIM_UNITS", "2", 1);
    SimReset();
    EXPECT_EQ(GetTotalDeviceCount(), 2);
}

TEST_F(SimUnitsTest, BadSettingsLinesAreNamedAndSkipped)
{
    std::string error;
    EXPECT_FALSE(SimApplyConfigText("units = 2\nspeed = 9\nunits = 9\n", &error));
    // A search with rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    EXPECT_EQ(SimGetUnitCount(), 2);  // the good line took effect, the bad count did not

    // A failure entry needs a value after the colon. The value -1 is refused for jump but accepted
    // for start below, and lost must be above 0.
    EXPECT_FALSE(SimApplyConfigText("fail = start\n", &error));
    EXPECT_FALSE(SimApplyConfigText("fail = jump:-1\n", &error));
    EXPECT_FALSE(SimApplyConfigText("fail = lost:0\n", &error));
    EXPECT_FALSE(SimApplyConfigText("fast_forward = 0\n", &error));
    EXPECT_TRUE(SimApplyConfigText("fail = start@1:-1, lost:3\n", &error)) << error;
}

TEST_F(SimUnitsTest, EveryUnitReportsTheKnownModelAndItsOwnTwelveByteSerial)
{
    setenv("VELMORA_SIM_UNITS", "4", 1);
    SimReset();
    uint32_t value = 0;
    uint8_t probe[HWPROC_PROBE_BYTES] = {};
    Try_Check_Device(HWPROC_VENDOR_ID, 0, probe, &value);
    ASSERT_EQ(GetTotalDeviceCount(), 4);
    std::set<std::string> serials;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetDevPID(i), 28944);
        // The extra byte stays zero and is not part of the serial, which fills all twelve bytes
        // without a terminator.
        char buf[HWPROC_SERIAL_BYTES + 1] = {};
        ASSERT_EQ(GetDevSerialNumber(buf, i), 0);
        // Built with an explicit length, so a zero byte inside the serial would be kept and found
        // by the next check.
        const std::string s(buf, HWPROC_SERIAL_BYTES);
        EXPECT_EQ(s.find('\0'), std::string::npos) << "all twelve bytes are text";
        // the host keeps the last 11 characters, in the form 000000-0000
        const std::string tail = s.substr(1);
        // Position 6 must be the dash and the other ten must be digits. The cast matters because
        // isdigit is undefined for negative char values.
        for (size_t k = 0; k < tail.size(); ++k)
            EXPECT_TRUE(k == 6 ? tail[k] == '-' : std::isdigit(static_cast<unsigned char>(tail[k]))) << tail;
        serials.insert(s);
    }
    // The set drops duplicates, so four entries mean four different serials.
    EXPECT_EQ(serials.size(), 4u);

    char untouched[HWPROC_SERIAL_BYTES] = {};
    // With four units the valid indexes are 0 to 3, so 4 is the first one past the end; a refused
    // serial call must also leave the buffer as it was.
    EXPECT_EQ(GetDevPID(4), 0);
    EXPECT_EQ(GetDevPID(-1), 0);
    EXPECT_EQ(GetDevSerialNumber(untouched, 4), -1);
    EXPECT_EQ(untouched[0], 0);
    EXPECT_EQ(SetWorkDevice(4), -1);
}

TEST_F(SimUnitsTest, OpeningSetsTheFourPointersOnlyForTheRightVendorAndModel)
{
    SimReset();
    // Zeroed, so the null checks below show that the refused openings set no pointer.
    Analyzer_HardWare_Data_Struct rec{};
    Analyzer_HardWare_Function fn{};
    ASSERT_EQ(SetWorkDevice(0), 0);
    EXPECT_NE(Check_Device(HWPROC_VENDOR_ID + 1, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), 0);
    EXPECT_NE(Check_Device(HWPROC_VENDOR_ID, 0x7000, &rec, &fn), 0);
    EXPECT_EQ(rec.ChannelTriggerState, nullptr);
    EXPECT_EQ(rec.RamImage, nullptr);
    // without the library's arrays the record calls refuse
    EXPECT_EQ(Set_HardWare_All_Control_Parameter(&rec), -1);
    EXPECT_EQ(Read_RAM_Data(&rec), -1);

    ASSERT_EQ(Check_Device(HWPROC_VENDOR_ID, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), 0);
    EXPECT_NE(rec.ChannelTriggerState, nullptr);
    EXPECT_NE(rec.TriggerLevel, nullptr);
    EXPECT_NE(rec.ChannelFilterState, nullptr);
    EXPECT_NE(rec.RamImage, nullptr);
    EXPECT_EQ(rec.Triggered, 0);
    EXPECT_EQ(rec.Running, 0);
    // the arrays are the library's and stay in place when the unit is opened again
    uint16_t *trig = rec.ChannelTriggerState;
    ASSERT_EQ(Check_Device(HWPROC_VENDOR_ID, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), 0);
    EXPECT_EQ(rec.ChannelTriggerState, trig);
    // a record whose pointers were changed is refused
    rec.ChannelFilterState = nullptr;
    // One changed pointer is enough for refusal, although the other arrays are still in place.
    EXPECT_EQ(Read_Device_Status_Flag(&rec), -1);
}

TEST_F(SimUnitsTest, NoUnitAttachedRefusesEverything)
{
    setenv("VELMORA_SIM_UNITS", "0", 1);
    SimReset();
    Analyzer_HardWare_Data_Struct rec{};
    Analyzer_HardWare_Function fn{};
    EXPECT_EQ(GetTotalDeviceCount(), 0);
    EXPECT_EQ(SetWorkDevice(0), -1);
    EXPECT_EQ(Check_Device(HWPROC_VENDOR_ID, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), -1);
    // The record was not opened, so the busy call must answer with an error rather than 0, which
    // would read as a finished capture.
    EXPECT_EQ(Check_Device_Busy(&rec), -1);
}

} // namespace
} // namespace hwproc::test
