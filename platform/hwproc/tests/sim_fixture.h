// Test fixture: a host record opened on a simulated unit, with helpers that
// set the record's fields the way the host does and run captures.
#pragma once

#include "hwproc.h"
#include "hwproc_sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hwproc::test {

inline const char *const kSimVariables[] = {"VELMORA_SIM_UNITS", "VELMORA_SIM_SEED", "VELMORA_SIM_FAST_FORWARD",
                                            "VELMORA_SIM_POLL_US", "VELMORA_SIM_FAIL", "VELMORA_SIM_CONFIG"};

// RAM samples of the record's RAM size codes 0..9.
inline constexpr uint32_t kRamOfCode[] = {2048, 16384, 32768, 65536, 131072, 262144, 524288, 1048576, 2097152, 4194304};

class SimTest : public ::testing::Test {
public:
    void SetUp() override
    {
        for (const char *v : kSimVariables)
            unsetenv(v);
        SimReset();
        SimSetPollSleepUs(0);
        SimSetFastForward(1000);
        Open(0);
        SetRate(10, 2);
    }
    void TearDown() override
    {
        for (const char *v : kSimVariables)
            unsetenv(v);
        SimReset();
    }

    void Open(int device)
    {
        ASSERT_EQ(SetWorkDevice(device), 0);
        ASSERT_EQ(Check_Device(HWPROC_VENDOR_ID, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), 0);
        std::memset(rec.StatusWords, 0, sizeof rec.StatusWords);
        rec.RamSizeCode = 0;
        rec.InternalClock = 1;
        rec.TriggerCount = 1;
        rec.TriggerPage = 1;
        rec.TriggerPositionMode = 1;
        rec.TriggerPosition = 1023;
        rec.CompressionType = 1;
        for (int p = 0; p < HWPROC_PORTS; ++p)
            rec.FilterInsertValue[p] = uint16_t(0x12 + 0x22 * p);  // 0x12 0x34 0x56 0x78
        for (int c = 0; c < HWPROC_CHANNELS; ++c) {
            rec.ChannelTriggerState[c] = 0;
            rec.ChannelFilterState[c] = 0;
        }
    }
    void SetRate(uint16_t value, uint16_t unit)
    {
        rec.SampleRateValue = value;
        rec.SampleRateUnit = unit;
    }
    uint32_t RateHz() const
    {
        static constexpr uint32_t kMul[] = {1, 1000, 1000000};
        return rec.SampleRateValue * kMul[rec.SampleRateUnit];
    }
    uint32_t Ram() const { return kRamOfCode[rec.RamSizeCode]; }

    // Reset, send, start, poll until done (at most maxPolls), read; the busy answers.
    int Capture(int maxPolls = 100000)
    {
        EXPECT_EQ(Analyzer_Reset(&rec), 0);
        EXPECT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
        EXPECT_EQ(Start_Config_OutSide_Device(&rec), 0);
        EXPECT_EQ(Analyzer_Start_Work(&rec), 0);
        int busy = 0;
        for (;;) {
            const int r = Check_Device_Busy(&rec);
            if (r == 0)
                break;
            EXPECT_EQ(r, 1);
            if (r != 1 || ++busy > maxPolls)
                return -1;
        }
        EXPECT_EQ(Read_RAM_Data(&rec), 0);
        return busy;
    }

    // Sample i of the RAM image, 4 bytes little-endian.
    uint32_t Word(size_t i) const
    {
        const uint8_t *p = rec.RamImage + 4 * i;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // 16-bit sample i of a compression type 2 image.
    uint16_t Half(size_t i) const
    {
        const uint8_t *p = rec.RamImage + 2 * i;
        return uint16_t(p[0] | p[1] << 8);
    }
    static int Bit(uint32_t v, int c) { return int(v >> c) & 1; }

    // What the plan says sample n of the last capture of a device holds.
    uint32_t Expected(const SimCaptureInfo &info, int64_t n, int device = 0) const
    {
        return SimGetSignalPlan().LevelsAt(SimSignalPlan::SampleTimeNs(info.armTimeNs, n, info.rateHz), device);
    }

    // Unknown prefix in samples as the host computes it from the record (no compression or type 1).
    int64_t HostUnknown() const
    {
        if (!rec.Triggered)
            return 0;
        const int64_t r = Ram(), s = rec.TriggerStopAddress;
        return s < r ? r - s - 1 : 0;
    }

    Analyzer_HardWare_Data_Struct rec{};
    Analyzer_HardWare_Function fn{};
};

} // namespace hwproc::test
