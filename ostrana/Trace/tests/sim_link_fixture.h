// What the refresh-task tests of the three modes do alike with the simulated box: its own set-up
// edited, the VISA remap of a test, and the instrument link opened over the network or raw USB.
#pragma once
#include "ostrana/communication.h"
#include "ostrana/config_scope.h"

#include "ostrana_sim.h"

#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace ostrana::testing {

// Changes the simulated box's own set-up.
template <class F>
void EditBoxSetup(ostranasim::CInstrument& box, F edit)
{
    box.WithSetup([&](ostranasim::SimulatedSetup& s) {
        ConfigScope r;
        std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
        ConversionEndianDatabase(r);
        edit(r);
        ConversionEndianDatabase(r);
        std::memcpy(s.record.data(), r.bytes.data(), s.record.size());
        s.RefreshChecksum();
        return 0;
    });
}

// A remap file of the running test (prefix, process and test name) with the given lines, made
// the VISA layer's; RemoveRemap undoes it.
inline std::filesystem::path UseRemap(const std::string& prefix, const char* lines)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         ".remap");
    std::ofstream(path) << lines;
    setenv(plat::visa::kRemapVariable, path.c_str(), 1);
    return path;
}
inline void RemoveRemap(const std::filesystem::path& path)
{
    unsetenv(plat::visa::kRemapVariable);
    std::filesystem::remove(path);
}

// The link opened on the box's command port, with its curve session.
inline void ConnectNetwork(InstrumentLink& link, ostranasim::COstranaSim& sim)
{
    std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
    link.settings.curvePort = sim.CurvePort().Port();
    ASSERT_EQ(link.InitCom(link.RessourceName[0], link.session), 0);
    ASSERT_EQ(link.CnxHttp, 1);
}

// The link opened on the box as a raw USB device; each device restart counts in cycles.
inline void ConnectUsb(InstrumentLink& link, ostranasim::CUsbRawDevice& usb, std::atomic<int>& cycles)
{
    plat::visa::SetUsbRawBackend(&usb);
    link.DialUSB = 1;
    std::strcpy(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");
    link.CycleUsbDevice = [&cycles](const std::string&, const std::string&) { ++cycles; };
    ASSERT_EQ(link.InitCom(link.RessourceName[1], link.session), 0);
}

// The link's sessions closed, the raw USB backend removed and the box stopped.
inline void CloseLink(InstrumentLink& link, ostranasim::COstranaSim& sim)
{
    link.CloseCommHTTP(link.HTTP_session);
    link.CloseComm(link.session, 0);
    plat::visa::SetUsbRawBackend(nullptr);
    sim.Stop();
}

} // namespace ostrana::testing
