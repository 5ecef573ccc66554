// A program folder for a VISA driver's tests: the VISA shim staged under the
// maker's library name, "Oscilloscope.ini", a remap that names one simulated
// scope (at a shortened time-out), the module's message boxes collected, and
// the computer's own address a test gives the AUTO scans.
#pragma once
#include <gtest/gtest.h>

#include "dso_settings.h"
#include "dso_sim.h"

#include "platform/message_box.h"
#include "platform/visa_io.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dsotest {

// The simulator's I/O time-outs are scaled down for tests: by default far enough to keep a
// loaded machine's replies inside them; cases that wait out a silent scope scale them further.
constexpr double kTimeoutScale = 0.5;
constexpr double kSilentScopeScale = 0.05;

namespace fs = std::filesystem;

inline const std::string kConnected = "The Connect is successful.";
inline const std::string kNotFound =
    "The ocilloscope can't be found, please check whether the connnection is right or not.";
inline const std::string kRuntime = "The Runtime Enviroment  is failed to innitialize, please check whether the "
                                    "driver of the oscilloscope is installed successfully!";
inline const std::string kModelIncorrect = "The current captured Model is incorrect, please click the Connect "
                                           "button or restart the ocilloscope.";

constexpr uint32_t Ip(int a, int b, int c, int d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

class ScopeFixture : public ::testing::Test {
protected:
    // library: the name the driver loads ("agvisa32", "Visa32BK"); empty: none staged.
    void SetUpFolder(const std::string& library, const std::string& ini)
    {
        SetUpPlainFolder(ini);
        if (!library.empty())
            fs::copy_file(VISA_SHIM_LIBRARY, m_dir / (library + ".so"));
        setenv(plat::visa::kRemapVariable, (m_dir / "remap").c_str(), 1);
        m_bRemap = true;
    }
    // The folder, its "Oscilloscope.ini" and the message boxes, without VISA (the drivers of
    // their makers' own libraries).
    void SetUpPlainFolder(const std::string& ini)
    {
        dso::ResetSettings();
        m_dir = fs::temp_directory_path() / ("dso_scope_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / dso::kIniFileName) << ini;
        dso::Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            m_captions.push_back(r.caption);
            return plat::IDOK;
        });
    }
    // From now on the computer's own address is address (restored after the test).
    void UseOwnAddress(uint32_t address)
    {
        const plat::visa::OwnAddressProvider previous =
            plat::visa::SetOwnAddressProvider([address] { return address; });
        if (!m_bOwnAddress)
            m_provider = previous;
        m_bOwnAddress = true;
    }
    void TearDown() override
    {
        if (m_bOwnAddress)
            plat::visa::SetOwnAddressProvider(m_provider);
        m_sim.reset();
        plat::SetMessageBoxHandler(m_previous);
        if (m_bRemap)
            unsetenv(plat::visa::kRemapVariable);
        dso::ResetSettings();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Starts the simulated scope; the remap names it by resource (default: the profile's).
    void StartSim(dsosim::MakerProfile profile, const std::string& resource = {}, double timeoutScale = kTimeoutScale)
    {
        StartSimAt(std::move(profile), resource.empty() ? std::vector<std::string>{} : std::vector<std::string>{resource},
                   timeoutScale);
    }
    // The same with the remap naming it by each of resources (none: the profile's).
    void StartSimAt(dsosim::MakerProfile profile, std::vector<std::string> resources, double timeoutScale = kTimeoutScale)
    {
        m_sim = std::make_unique<dsosim::CDsoSim>(std::move(profile));
        ASSERT_TRUE(m_sim->Start());
        if (resources.empty())
            resources.push_back(m_sim->Resource());
        std::ofstream remap(m_dir / "remap");
        remap << "timeout-scale = " << timeoutScale << "\n";
        for (const std::string& r : resources)
            remap << r << " = 127.0.0.1:" << m_sim->Port() << "\n";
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

private:
    plat::visa::OwnAddressProvider m_provider;
    bool m_bOwnAddress = false;
    bool m_bRemap = false;
};

// The lines of a stand-in library's log (log(nullptr, 0) gives its length).
inline std::vector<std::string> LogLines(int (*log)(char* out, int size))
{
    std::string text(size_t(log(nullptr, 0)) + 1, '\0');
    log(text.data(), int(text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace dsotest
