// The VISA drivers' shared open, against the simulated oscilloscopes through
// the shim staged in a program folder under the drivers' library names: a
// found instrument and its identity, and every way an open ends in the
// module's own message (missing library or entry point, no instrument).
#include <gtest/gtest.h>

#include "dso_settings.h"
#include "dso_sim.h"
#include "visa_instrument.h"

#include "platform/message_box.h"
#include "platform/visa_io.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dso;

namespace {

class VisaInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        m_dir = fs::temp_directory_path() / ("dso_visa_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::copy_file(VISA_SHIM_LIBRARY, m_dir / "visa32.so");
        fs::copy_file(VISA_SHIM_NOREAD_LIBRARY, m_dir / "Visa32BK.so");
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        Oscilloscopeparamdata().m_strCaption = "Vexora Logic Analyzer";
        ASSERT_TRUE(m_sim.Start());
        ASSERT_TRUE(m_sim.WriteRemap((m_dir / "remap").string()));
        setenv(plat::visa::kRemapVariable, (m_dir / "remap").c_str(), 1);
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            m_captions.push_back(r.caption);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previous);
        unsetenv(plat::visa::kRemapVariable);
        ResetSettings();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    dsosim::CDsoSim m_sim{dsosim::Profile("tektronix")};
    plat::MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_captions;
};

const std::string kNotFound = "The ocilloscope can't be found, please check whether the connnection is right or not.";
const std::string kRuntime = "The Runtime Enviroment  is failed to innitialize, please check whether the driver of the "
                             "oscilloscope is installed successfully!";

TEST_F(VisaInstrumentTest, AFoundInstrumentConnectsAndAnswersItsIdentity)
{
    CVisaInstrument v;
    ASSERT_TRUE(v.LoadLibrary("visa32"));
    ASSERT_TRUE(v.Open({"GPIB?*INSTR", "USB0::?*INSTR"}, 50));
    EXPECT_EQ(v.Resource(), m_sim.Resource());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The Connect is successful."});
    EXPECT_EQ(m_captions, std::vector<std::string>{"Vexora Logic Analyzer"});
    EXPECT_EQ(v.Query("*IDN?"), "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01");
    m_sim.Script("*IDN?", dsosim::Fault::Missing);
    EXPECT_EQ(v.Query("*IDN?"), "");
    EXPECT_EQ(v.LastStatus(), VI_ERROR_TMO);
    v.Close();
    EXPECT_FALSE(v.IsOpen());
    EXPECT_EQ(v.Query("*IDN?"), "");
}

TEST_F(VisaInstrumentTest, AMissingInstrumentEndsInTheModulesMessage)
{
    CVisaInstrument v;
    ASSERT_TRUE(v.LoadLibrary("visa32"));
    EXPECT_FALSE(v.Open({"GPIB?*INSTR"}, 50)) << "nothing of that kind in the remap";
    m_sim.Stop();
    EXPECT_FALSE(v.Open({"USB0::?*INSTR"}, 50)) << "named in the remap, but nobody answers";
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kNotFound, kNotFound}));
    EXPECT_FALSE(v.IsOpen());
}

TEST_F(VisaInstrumentTest, AMissingLibraryOrEntryPointIsMessageOne)
{
    for (const char* name : {"Visa32BK", "RIGOLvisa32"}) {
        CVisaInstrument v;
        EXPECT_FALSE(v.LoadLibrary(name)) << name;
        EXPECT_FALSE(v.Open({"USB0::?*INSTR"}, 50));
    }
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kRuntime, kRuntime}));
}

} // namespace
