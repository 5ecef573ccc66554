// The unit-access layer against the linked unit library (one simulated unit by default).
#include "io_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using velmora::CIoControl;

TEST(IoHwproc, SearchOpenRunAndRead)
{
#if !defined(VELMORA_HAVE_HWPROC)
    // The macro returns from the test, so nothing below runs without the library.
    GTEST_SKIP() << "no unit library linked";
#endif
    CIoControl io;
    io.SetModelId(28944);
    ASSERT_TRUE(io.SearchUnits());
    io.ListConnectableUnits();
    ASSERT_GE(io.GetFoundUnitCount(), 1);
    // The index and state are set as if the unit had been chosen; selection and opening then
    // follow in that order.
    io.SetDeviceIndex(0);
    io.SetState(1);
    io.SelectWorkDevice(0);
    ASSERT_TRUE(io.OpenUnit());
    ASSERT_EQ(io.GetState(), 1);
    ASSERT_NE(io.GetRamImage(), nullptr);

    io.SetRamSize(0);
    io.SetSampleRate(100, 2);
    io.SetClockSource(1);
    for (int c = 0; c < 32; ++c)
        io.SetChannelTriggerState(c, 0);
    ASSERT_EQ(io.ApplyParametersToAllUnits(), 0);
    io.ResetAllUnits();
    ASSERT_EQ(io.StartAllUnits(), 0);
    int busy = 1;
    // Waits at most 5000 polls with a pause of 1 ms or more after each busy answer. An error (-1)
    // also ends the loop and fails the check below.
    for (int i = 0; i < 5000 && busy == 1; ++i) {
        busy = io.CheckUnitBusy();
        if (busy == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(busy, 0);
    // 2048 samples of four bytes each, one byte for every eight channels.
    std::vector<uint8_t> buffer(2048 * 4);
    EXPECT_EQ(io.ReadAllUnits(buffer.data(), buffer.size()), 0);
    // Status 1 means that no unit is running any more.
    EXPECT_EQ(io.GetUnitStatus(), 1);
}
