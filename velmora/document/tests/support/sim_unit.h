// The simulated unit in tests: a clean simulator and the first unit of the
// known model opened.
#pragma once
#include "hwproc_sim.h"
#include "io_control.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora_test {

// Drops the simulator settings the caller's environment may carry.
inline void ClearSimulatorEnvironment()
{
    for (const char* v : {"VELMORA_SIM_UNITS", "VELMORA_SIM_SEED", "VELMORA_SIM_FAST_FORWARD", "VELMORA_SIM_POLL_US",
                          "VELMORA_SIM_FAIL", "VELMORA_SIM_TRIGGER_MODULE", "VELMORA_SIM_CONFIG"})
        unsetenv(v);
}

// A fresh simulator that polls without sleeping, its time running 1000 times faster.
inline void ResetSimulatedUnit()
{
    hwproc::SimReset();
    hwproc::SimSetPollSleepUs(0);
    hwproc::SimSetFastForward(1000);
}

// Searches, lists and opens unit 0 of the known model (a fatal failure where it cannot).
inline void OpenSimulatedUnit(velmora::CIoControl& io)
{
    io.SetModelId(velmora::kKnownModelId);
    ASSERT_TRUE(io.SearchUnits());
    io.ListConnectableUnits();
    io.SetDeviceIndex(0);
    io.SetState(1);
    io.SelectWorkDevice(0);
    ASSERT_TRUE(io.OpenUnit());
}

} // namespace velmora_test
