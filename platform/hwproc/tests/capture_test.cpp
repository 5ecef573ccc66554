// Plain captures: the memory follows the rate and depth sent, the counter and
// the per-unit lane, the trigger is honoured, the addresses agree with the
// host's unknown-prefix and stopped-run formulas, the busy answers follow the
// capture time.
#include "sim_fixture.h"

#include <cmath>
#include <vector>

namespace hwproc::test {
namespace {

using SimCaptureTest = SimTest;

// Every valid sample is the plan's sample; the unknown prefix is zero.
void ExpectMemoryIsPlan(const SimTest &t, const SimCaptureInfo &info, int device, uint32_t (SimTest::*word)(size_t) const)
{
    for (uint32_t i = 0; i < info.entries; ++i) {
        const uint32_t got = (t.*word)(i);
        if (i < info.unknownEntries) {
            ASSERT_EQ(got, 0u) << "unknown sample " << i;
        } else {
            const int64_t n = info.firstSample + (i - info.unknownEntries);
            ASSERT_EQ(got, SimGetSignalPlan().LevelsAt(SimSignalPlan::SampleTimeNs(info.armTimeNs, n, info.rateHz),
                                                       device))
                << "sample " << i;
        }
    }
}

TEST_F(SimCaptureTest, DepthCodeGivesTheRecordLengthAndNothingBeyond)
{
    for (uint16_t code : {uint16_t(3), uint16_t(1), uint16_t(0)}) {  // shrinking: stale bytes must go
        rec.RamSizeCode = code;
        rec.TriggerPosition = int32_t(Ram() / 2 - 1);
        ASSERT_GE(Capture(), 0);
        const SimCaptureInfo info = SimGetCaptureInfo(0);
        EXPECT_TRUE(info.complete);
        EXPECT_EQ(info.ramSamples, Ram());
        EXPECT_EQ(info.entries, Ram());
        EXPECT_EQ(info.unknownEntries, 0u);
        ExpectMemoryIsPlan(*this, info, 0, &SimTest::Word);
        for (size_t i = Ram(); i < kRamOfCode[3]; i += 997)
            ASSERT_EQ(Word(i), 0u) << "code " << code << " sample " << i;
    }
}

TEST_F(SimCaptureTest, CounterAdvancesByTheSentRate)
{
    // The counter counts at 1 MHz: its step per sample shows the rate the unit used.
    struct Case {
        uint16_t value, unit;
        int stepPerSample;  // counter increments between neighbouring samples
    };
    const Case cases[] = {{1, 2, 1}, {100, 1, 10}, {250, 1, 4}, {500, 0, 2000 % 256}};
    for (const Case &c : cases) {
        SetRate(c.value, c.unit);
        ASSERT_GE(Capture(), 0);
        for (uint32_t i = 1; i < Ram(); ++i)
            ASSERT_EQ(uint8_t((Word(i) & 0xFF) - (Word(i - 1) & 0xFF)), c.stepPerSample)
                << c.value << "/" << c.unit << " at " << i;
    }
    // At 10 MHz every counter value lasts exactly ten samples.
    SetRate(10, 2);
    ASSERT_GE(Capture(), 0);
    std::vector<int> runs;
    int run = 1;
    for (uint32_t i = 1; i < Ram(); ++i) {
        if ((Word(i) & 0xFF) == (Word(i - 1) & 0xFF)) {
            ++run;
        } else {
            runs.push_back(run);
            EXPECT_EQ(uint8_t((Word(i) & 0xFF) - (Word(i - 1) & 0xFF)), 1);
            run = 1;
        }
    }
    ASSERT_GT(runs.size(), 100u);
    for (size_t k = 1; k < runs.size(); ++k)  // the first run may be cut by the record start
        EXPECT_EQ(runs[k], 10);
}

TEST_F(SimCaptureTest, EachUnitHasItsOwnMemoryAndLane)
{
    SimSetUnitCount(2);
    Analyzer_HardWare_Data_Struct &r = rec;
    // unit 1 at 1 MHz, unit 0 at 10 MHz, through the same record
    ASSERT_EQ(SetWorkDevice(1), 0);
    SetRate(1, 2);
    ASSERT_GE(Capture(), 0);
    ASSERT_EQ(SetWorkDevice(0), 0);
    SetRate(10, 2);
    ASSERT_GE(Capture(), 0);
    EXPECT_EQ(Word(5) >> 24, SimSignalPlan::kUnitLaneBase + 0u);
    EXPECT_EQ(SimGetCaptureInfo(0).rateHz, 10000000u);
    EXPECT_EQ(SimGetCaptureInfo(1).rateHz, 1000000u);
    ExpectMemoryIsPlan(*this, SimGetCaptureInfo(0), 0, &SimTest::Word);

    ASSERT_EQ(SetWorkDevice(1), 0);
    ASSERT_EQ(Read_RAM_Data(&r), 0);
    EXPECT_EQ(Word(5) >> 24, SimSignalPlan::kUnitLaneBase + 1u);
    ExpectMemoryIsPlan(*this, SimGetCaptureInfo(1), 1, &SimTest::Word);
}

struct TriggerCase {
    const char *name;
    int channel;
    uint16_t state;  // HWPROC_TRIG_*
    int channel2;    // second condition, -1 none
    uint16_t state2;
};

bool Meets(uint32_t prev, uint32_t cur, int c, uint16_t s)
{
    const int p = (prev >> c) & 1, v = (cur >> c) & 1;
    switch (s) {
    case HWPROC_TRIG_RISING: return !p && v;
    case HWPROC_TRIG_FALLING: return p && !v;
    case HWPROC_TRIG_EITHER: return p != v;
    case HWPROC_TRIG_HIGH: return v;
    case HWPROC_TRIG_LOW: return !v;
    }
    return true;
}

TEST_F(SimCaptureTest, SampleAtTheTriggerPositionMeetsTheCondition)
{
    const TriggerCase cases[] = {
        {"uart start bit", SimSignalPlan::kUartChannel, HWPROC_TRIG_FALLING, -1, 0},
        {"counter bit 3 rising", 3, HWPROC_TRIG_RISING, -1, 0},
        {"spi select", SimSignalPlan::kSpiCsChannel, HWPROC_TRIG_FALLING, -1, 0},
        {"i2c start", SimSignalPlan::kI2cSdaChannel, HWPROC_TRIG_FALLING, SimSignalPlan::kI2cSclChannel,
         HWPROC_TRIG_HIGH},
        {"clock either edge while scl low", 18, HWPROC_TRIG_EITHER, SimSignalPlan::kI2cSclChannel, HWPROC_TRIG_LOW},
    };
    struct Position {
        int32_t mode, position;
        int64_t expectedIndex;  // record index of the trigger (2048 samples)
    };
    const Position positions[] = {{1, 1000, 1000}, {1, 5000, 2047}, {0, 100, 2048 - 100 - 1}, {0, 0, 2047}};
    for (const TriggerCase &c : cases) {
        for (const Position &p : positions) {
            for (int ch = 0; ch < HWPROC_CHANNELS; ++ch)
                rec.ChannelTriggerState[ch] = 0;
            rec.ChannelTriggerState[c.channel] = c.state;
            if (c.channel2 >= 0)
                rec.ChannelTriggerState[c.channel2] = c.state2;
            rec.TriggerPositionMode = p.mode;
            rec.TriggerPosition = p.position;
            ASSERT_GE(Capture(), 0) << c.name;
            const SimCaptureInfo info = SimGetCaptureInfo(0);
            ASSERT_TRUE(info.triggered) << c.name;
            ASSERT_EQ(info.triggerIndex, p.expectedIndex) << c.name;
            const int64_t t = p.expectedIndex;
            if (t < int64_t(info.unknownEntries) + 1)
                continue;  // the trigger came before the sample ahead of it was taken
            EXPECT_TRUE(Meets(Word(t - 1), Word(t), c.channel, c.state)) << c.name << " at " << t;
            if (c.channel2 >= 0) {
                EXPECT_TRUE(Meets(Word(t - 1), Word(t), c.channel2, c.state2)) << c.name;
            }
            // the reported address is the trigger among the valid samples
            EXPECT_EQ(int64_t(rec.TriggerAddress), t - int64_t(info.unknownEntries)) << c.name;
        }
    }
}

TEST_F(SimCaptureTest, TriggerCountWaitsForTheNthOccurrence)
{
    rec.ChannelTriggerState[0] = HWPROC_TRIG_RISING;  // every 2 us, 20 samples at 10 MHz
    SimReset();
    SimSetPollSleepUs(0);
    SimSetFastForward(1000);
    ASSERT_GE(Capture(), 0);
    const int64_t first = SimGetCaptureInfo(0).triggerSample;
    SimReset();  // same arming time again
    SimSetPollSleepUs(0);
    SimSetFastForward(1000);
    rec.TriggerCount = 3;
    ASSERT_GE(Capture(), 0);
    EXPECT_EQ(SimGetCaptureInfo(0).triggerSample, first + 40);
}

TEST_F(SimCaptureTest, StopAddressGivesTheUnknownPrefixTheHostComputes)
{
    struct Case {
        const char *name;
        int channel;
        uint16_t state;
        int32_t mode, position;
        bool expectUnknown;
    };
    const Case cases[] = {
        // An edge that comes at once still waits for the part before the trigger.
        {"early edge, late position", 0, HWPROC_TRIG_RISING, 1, 1500, false},
        {"no condition waits for the part before the trigger", 0, HWPROC_TRIG_NONE, 1, 1500, false},
        {"late trigger", 19, HWPROC_TRIG_RISING, 1, 10, false},
        {"delay mode, trigger near the end", 0, HWPROC_TRIG_RISING, 0, 100, false},
    };
    for (const Case &c : cases) {
        for (int ch = 0; ch < HWPROC_CHANNELS; ++ch)
            rec.ChannelTriggerState[ch] = 0;
        rec.ChannelTriggerState[c.channel] = c.state;
        rec.TriggerPositionMode = c.mode;
        rec.TriggerPosition = c.position;
        ASSERT_GE(Capture(), 0) << c.name;
        const SimCaptureInfo info = SimGetCaptureInfo(0);
        ASSERT_EQ(rec.Triggered, 1) << c.name;
        EXPECT_EQ(rec.Running, 0) << c.name;
        EXPECT_EQ(HostUnknown(), int64_t(info.unknownEntries)) << c.name;
        EXPECT_EQ(info.unknownEntries > 0, c.expectUnknown) << c.name;
        EXPECT_EQ(rec.TriggerNowAddress, Ram() - info.unknownEntries) << c.name;
        ExpectMemoryIsPlan(*this, info, 0, &SimTest::Word);
    }
}

// As a logic analyzer does, the unit fills its memory before the trigger position first and only
// then takes the trigger: the finished record holds data from its first entry on, in every form
// the memory is stored in, and the trigger is the first one after that part was full.
TEST_F(SimCaptureTest, ThePartBeforeTheTriggerIsFilledFirst)
{
    struct Case {
        const char *name;
        uint16_t compressionType;  // 0 none
        bool filter;
        int32_t mode, position;
        int64_t index;  // record entry of the trigger
    };
    const Case cases[] = {
        {"plain, half way", 0, false, 1, 1023, 1023},
        {"plain, delay mode", 0, false, 0, 100, 2048 - 100 - 1},
        {"compression type 1", 1, false, 1, 1500, 1500},
        {"compression type 2", 2, false, 1, 700, 700},
        {"signal filter with gap records", 0, true, 1, 1200, 1200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimReset();
        SimSetPollSleepUs(0);
        SimSetFastForward(1000);
        // The UART's start bits come within the first entries of every form.
        for (int ch = 0; ch < HWPROC_CHANNELS; ++ch)
            rec.ChannelTriggerState[ch] = 0;
        rec.ChannelTriggerState[SimSignalPlan::kUartChannel] = HWPROC_TRIG_FALLING;
        SetRate(100, 1);
        rec.Compression = c.compressionType != 0;
        rec.CompressionType = c.compressionType != 0 ? c.compressionType : 1;
        rec.SignalFilter = c.filter;
        rec.FilterInsert = c.filter;
        rec.ChannelFilterState[SimSignalPlan::kSpiCsChannel] = uint16_t(c.filter ? HWPROC_FILTER_LOW : 0);
        rec.TriggerPositionMode = c.mode;
        rec.TriggerPosition = c.position;
        ASSERT_GE(Capture(), 0);
        const SimCaptureInfo info = SimGetCaptureInfo(0);
        ASSERT_TRUE(info.complete);
        ASSERT_TRUE(info.triggered);
        EXPECT_EQ(info.triggerIndex, c.index);
        EXPECT_EQ(info.unknownEntries, 0u);
        EXPECT_EQ(rec.TriggerStopAddress, info.entries - 1);
        EXPECT_EQ(int64_t(rec.TriggerAddress & ~HWPROC_TRIGGER_ADDRESS_ODD), c.index);
        if (c.compressionType == 1 || c.filter)
            continue;  // their entries cover samples by the signal
        // The first start bit once the part before the trigger is full is the trigger.
        const int ch = SimSignalPlan::kUartChannel;
        const int64_t filled = info.firstSample + c.index * (c.compressionType == 2 ? 2 : 1);
        ASSERT_GE(info.triggerSample, filled);
        for (int64_t n = std::max<int64_t>(filled, 1); n < info.triggerSample; ++n)
            ASSERT_FALSE(Bit(Expected(info, n - 1), ch) == 1 && Bit(Expected(info, n), ch) == 0) << "an earlier edge at " << n;
    }
}

TEST_F(SimCaptureTest, StoppedRunsKeepWhatWasWrittenRightAligned)
{
    SimSetFastForward(1);
    SetRate(1, 1);  // 1 kHz: one poll of 1 ms is one sample
    rec.ChannelTriggerState[24] = HWPROC_TRIG_HIGH;  // channel 24 never goes high
    ASSERT_EQ(Analyzer_Reset(&rec), 0);
    ASSERT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
    ASSERT_EQ(Analyzer_Start_Work(&rec), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Check_Device_Busy(&rec), 1);
    ASSERT_EQ(Read_Device_Status_Flag(&rec), 0);
    EXPECT_EQ(rec.Running, 1);
    EXPECT_EQ(rec.Triggered, 0);
    ASSERT_EQ(Analyzer_Stop_Work(&rec), 0);
    EXPECT_EQ(Check_Device_Busy(&rec), 0);
    ASSERT_EQ(Read_RAM_Data(&rec), 0);
    EXPECT_EQ(rec.Triggered, 0);
    EXPECT_EQ(rec.Running, 0);
    EXPECT_EQ(rec.TriggerAddress, 0u);
    ASSERT_EQ(rec.TriggerNowAddress, 100u);
    const SimCaptureInfo info = SimGetCaptureInfo(0);
    EXPECT_EQ(info.unknownEntries, Ram() - 100);  // the host's max(R - C, 0)
    ExpectMemoryIsPlan(*this, info, 0, &SimTest::Word);

    // A stop after the trigger but before the memory is full: T = A + (R - C) is the trigger.
    for (int ch = 0; ch < HWPROC_CHANNELS; ++ch)
        rec.ChannelTriggerState[ch] = 0;
    rec.ChannelTriggerState[23] = HWPROC_TRIG_RISING;  // 5 ms clock: every 5 samples
    rec.TriggerPosition = 0;
    ASSERT_EQ(Analyzer_Reset(&rec), 0);
    ASSERT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
    ASSERT_EQ(Analyzer_Start_Work(&rec), 0);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Check_Device_Busy(&rec), 1);
    ASSERT_EQ(Analyzer_Stop_Work(&rec), 0);
    ASSERT_EQ(Read_RAM_Data(&rec), 0);
    ASSERT_EQ(rec.Triggered, 1);
    const int64_t r = Ram(), c = rec.TriggerNowAddress, a = rec.TriggerAddress;
    ASSERT_EQ(c, 300);
    const int64_t t = a + (r - c);
    ASSERT_GT(t, r - c);
    EXPECT_EQ(Bit(Word(size_t(t - 1)), 23), 0);
    EXPECT_EQ(Bit(Word(size_t(t)), 23), 1);
    EXPECT_EQ(SimGetCaptureInfo(0).firstSample + (t - (r - c)), SimGetCaptureInfo(0).triggerSample);

    // The reset at a run's end clears the unit's capture; the latest capture's record stays.
    const SimCaptureInfo held = SimGetCaptureInfo(0);
    EXPECT_EQ(SimGetLastCaptureInfo(0).armTimeNs, held.armTimeNs) << "while the unit holds it";
    ASSERT_EQ(Analyzer_Reset(&rec), 0);
    EXPECT_FALSE(SimGetCaptureInfo(0).armed);
    const SimCaptureInfo last = SimGetLastCaptureInfo(0);
    EXPECT_TRUE(last.armed && last.stopped && last.triggered);
    EXPECT_EQ(last.armTimeNs, held.armTimeNs);
    EXPECT_EQ(last.triggerSample, held.triggerSample);
    EXPECT_EQ(last.triggerIndex, held.triggerIndex);
    EXPECT_EQ(last.entries, held.entries);
    ASSERT_EQ(Analyzer_Reset(&rec), 0);
    EXPECT_EQ(SimGetLastCaptureInfo(0).armTimeNs, held.armTimeNs) << "a second reset keeps it";
    EXPECT_FALSE(SimGetLastCaptureInfo(1).armed) << "the other unit never armed";
}

TEST_F(SimCaptureTest, BusyAnswersFollowCaptureTimeAndFastForward)
{
    struct Case {
        uint16_t value, unit, code;
        uint32_t fastForward;
    };
    const Case cases[] = {{1, 1, 0, 1}, {1, 1, 0, 10}, {1, 1, 0, 1000}, {100, 1, 0, 1}, {10, 2, 3, 1}, {10, 2, 1, 1}};
    for (const Case &c : cases) {
        SimSetFastForward(c.fastForward);
        SetRate(c.value, c.unit);
        rec.RamSizeCode = c.code;
        rec.TriggerPosition = int32_t(Ram() / 2 - 1);  // no condition: the capture is exactly R samples
        const int busy = Capture();
        const double seconds = double(Ram()) / RateHz();
        const int expected = int(std::ceil(seconds / (1e-3 * c.fastForward) - 1e-9));
        EXPECT_EQ(busy, expected) << c.value << "/" << c.unit << " code " << c.code << " x" << c.fastForward;
        EXPECT_EQ(SimGetCaptureInfo(0).busyPolls, uint32_t(expected));
    }
}

TEST_F(SimCaptureTest, BadParametersAreRefusedAndTheOldOnesStay)
{
    ASSERT_GE(Capture(), 0);
    struct Case {
        const char *name;
        void (*spoil)(Analyzer_HardWare_Data_Struct &);
    };
    const Case cases[] = {
        {"rate 0", [](Analyzer_HardWare_Data_Struct &r) { r.SampleRateValue = 0; }},
        {"rate unit 3", [](Analyzer_HardWare_Data_Struct &r) { r.SampleRateUnit = 3; }},
        {"rate above 200 MHz", [](Analyzer_HardWare_Data_Struct &r) { r.SampleRateValue = 250; }},
        {"RAM code 10", [](Analyzer_HardWare_Data_Struct &r) { r.RamSizeCode = 10; }},
        {"trigger state 6", [](Analyzer_HardWare_Data_Struct &r) { r.ChannelTriggerState[4] = 6; }},
        {"filter state 3", [](Analyzer_HardWare_Data_Struct &r) { r.ChannelFilterState[4] = 3; }},
        {"compression type 3", [](Analyzer_HardWare_Data_Struct &r) { r.Compression = 1; r.CompressionType = 3; }},
    };
    for (const Case &c : cases) {
        Analyzer_HardWare_Data_Struct saved = rec;
        uint16_t trig[HWPROC_CHANNELS], filt[HWPROC_CHANNELS];
        std::memcpy(trig, rec.ChannelTriggerState, sizeof trig);
        std::memcpy(filt, rec.ChannelFilterState, sizeof filt);
        c.spoil(rec);
        EXPECT_EQ(Set_HardWare_All_Control_Parameter(&rec), -1) << c.name;
        rec = saved;
        std::memcpy(rec.ChannelTriggerState, trig, sizeof trig);
        std::memcpy(rec.ChannelFilterState, filt, sizeof filt);
        ASSERT_EQ(Analyzer_Start_Work(&rec), 0);
        EXPECT_EQ(SimGetCaptureInfo(0).rateHz, 10000000u) << c.name;
    }
}

} // namespace
} // namespace hwproc::test
