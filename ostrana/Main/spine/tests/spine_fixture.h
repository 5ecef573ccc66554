// What the spine's tests share: a data folder of their own, the program's records back at
// their defaults, messages recorded, a fake clock, and the VISA remap with short time-outs.
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_state.h"
#include "ostrana_sim.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spine_test {

namespace fs = std::filesystem;

// Waits (bounded, five seconds on the steady clock) until the condition holds. The bound is a
// time, not a count of naps: a signal cuts a nap short, and a process whose children come and
// go gets many.
inline bool WaitFor(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A window titled "COMMUNICATION ERROR" (the lost link's message) is on screen.
inline bool LinkMessageShown()
{
    for (int p : cvi::Panels()) {
        std::string title;
        cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
        if (title == "COMMUNICATION ERROR")
            return true;
    }
    return false;
}

// CH1's plot points of the live display, under its lock.
inline std::vector<std::int32_t> Ch1Points()
{
    std::lock_guard<std::mutex> lock(ostrana::TraceModelMutex());
    return std::vector<std::int32_t>(ostrana::Pt[0], ostrana::Pt[0] + ostrana::kPlotPoints);
}

inline std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        ostrana::ResetParts();
        dir = fs::temp_directory_path() /
              ("ostrana_spine_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ostrana::RepConfigCourant = dir.string();
        ostrana::RepProgramme = (dir / "program").string();
        ostrana::LangueAppli = 0;
        ostrana::NomFichierScope[0] = ostrana::RepertoireExcel[0] = ostrana::PathVelmora[0] = 0;
        ostrana::PremConnect = 0;
        ostrana::HautMonitor = 1080;
        ostrana::LargMonitor = 1920;
        ostrana::Setup = {};
        ostrana::data = ostrana::DefaultConfigScope();
        std::memset(ostrana::FenPrinc, 0, sizeof ostrana::FenPrinc);
        ostrana::FichierConfigCourant[0] = 0;
        ostrana::OptionIP = 0;
        ostrana::TacheTraceActivee = 0;
        ostrana::Link.session = ostrana::Link.HTTP_session = 0;
        ostrana::Link.DialUSB = ostrana::Link.CnxHttp = ostrana::Link.Appareil2Voies = 0;
        ostrana::BindLinkRecords();
        cvi::SetMessageHandler([this](const std::string& title, const std::string& text) {
            messages.push_back(title + "|" + text);
        });
        remap = dir / "remap";
        WriteFile(remap, "timeout-scale = 0.1\n");
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
    }
    void TearDown() override
    {
        ostrana::Link.CloseCommHTTP(ostrana::Link.HTTP_session);
        ostrana::Link.CloseComm(ostrana::Link.session, 0);
        ostrana::Link.CnxHttp = 0;
        cvi::SetMessageHandler(nullptr);
        cvi::ResetModel();
        ostrana::ResetParts();
        unsetenv(plat::visa::kRemapVariable);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The simulated box's command and curve ports as the instrument's at 127.0.0.1.
    void RemapToBox(ostranasim::COstranaSim& sim)
    {
        WriteFile(remap, "timeout-scale = 0.1\nTCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" +
                             std::to_string(sim.CommandPort().Port()) + "\nTCPIP0::127.0.0.1::80::SOCKET = 127.0.0.1:" +
                             std::to_string(sim.CurvePort().Port()) + "\n");
    }
    // The program's main on args, its name put in front.
    static int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "ostrana");
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        return ostrana::OstranaMain(int(argv.size()), argv.data());
    }

    fs::path dir;
    fs::path remap;
    std::vector<std::string> messages;
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

// A spine test beside a running simulated box, the link's addresses pointing at it and the
// set-up file of a bench instrument in place.
class SpineBoxTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
        ASSERT_TRUE(sim.Start());
        RemapToBox(sim);
    }
    ostranasim::COstranaSim sim;
};

} // namespace spine_test
