// A program folder for a VISA driver's tests: the VISA shim staged under the
// maker's library name, "Oscilloscope.ini", a remap that names one simulated
// scope (at a shortened time-out), and the module's message boxes collected.
#pragma once
#include <gtest/gtest.h>

#include "dso_settings.h"
#include "dso_sim.h"

#include "platform/message_box.h"
#include "platform/visa_io.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dsotest {

namespace fs = std::filesystem;

inline const std::string kConnected = "The Connect is successful.";
inline const std::string kNotFound =
    "The ocilloscope can't be found, please check whether the connnection is right or not.";
inline const std::string kRuntime = "The Runtime Enviroment  is failed to innitialize, please check whether the "
                                    "driver of the oscilloscope is installed successfully!";
inline const std::string kModelIncorrect = "The current captured Model is incorrect, please click the Connect "
                                           "button or restart the ocilloscope.";

class ScopeFixture : public ::testing::Test {
protected:
    // library: the name the driver loads ("agvisa32", "Visa32BK"); empty: none staged.
    void SetUpFolder(const std::string& library, const std::string& ini)
    {
        dso::ResetSettings();
        m_dir = fs::temp_directory_path() / ("dso_scope_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (!library.empty())
            fs::copy_file(VISA_SHIM_LIBRARY, m_dir / (library + ".so"));
        std::ofstream(m_dir / dso::kIniFileName) << ini;
        dso::Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        setenv(plat::visa::kRemapVariable, (m_dir / "remap").c_str(), 1);
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            m_captions.push_back(r.caption);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        m_sim.reset();
        plat::SetMessageBoxHandler(m_previous);
        unsetenv(plat::visa::kRemapVariable);
        dso::ResetSettings();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Starts the simulated scope; the remap names it by resource (default: the profile's).
    void StartSim(dsosim::MakerProfile profile, const std::string& resource = {}, double timeoutScale = 0.05)
    {
        m_sim = std::make_unique<dsosim::CDsoSim>(std::move(profile));
        ASSERT_TRUE(m_sim->Start());
        std::ofstream(m_dir / "remap") << "timeout-scale = " << timeoutScale << "\n"
                                       << (resource.empty() ? m_sim->Resource() : resource)
                                       << " = 127.0.0.1:" << m_sim->Port() << "\n";
    }
    // The commands received, once n of them came (writes without a reply arrive later).
    std::vector<std::string> Log(size_t n) const
    {
        m_sim->WaitForLog(n, 2000);
        return m_sim->Log();
    }
    // The last command received, once it is the expected one or after a while.
    std::string LastCommand(const std::string& expected) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::string last = "<none>";
        do {
            const auto log = m_sim->Log();
            if (!log.empty())
                last = log.back();
            if (last == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }

    fs::path m_dir;
    std::unique_ptr<dsosim::CDsoSim> m_sim;
    plat::MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_captions;
};

} // namespace dsotest
