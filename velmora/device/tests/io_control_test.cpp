/*
 * Checks the unit-access layer CIoControl against the fake library: which record fields a setter
 * writes, which library calls an operation makes and in what order, and how library results are
 * mapped. Most tests start from Opened(), which searches, selects and opens unit 0, and those for
 * several units add a plan built by Stack(). The call order is read from the fake's log, cleared
 * once the unit is open. The fake's state is global, so another Opened() or Reset() replaces the
 * units and results set before.
 */
#include "fake_hwlib.h"
#include "io_control.h"

#include <gtest/gtest.h>

#include <memory>

using velmora::CIoControl;
using velmora::CIoStackPlan;
using velmora::CUnitStatusSnapshot;
using velmora::IoTimings;

namespace {

// Takes out the settling wait and cuts the probe timeout to 20 ms, so the test of a unit that
// never finishes ends quickly.
IoTimings Fast()
{
    IoTimings t;
    t.applySettleMs = 0;
    t.probeTimeoutMs = 20;
    t.probePollMs = 1;
    return t;
}

// A layer with n attached units, unit 0 opened and the call log cleared.
std::unique_ptr<CIoControl> Opened(int n = 1)
{
    fakehw::Reset(n);
    auto io = std::make_unique<CIoControl>(fakehw::Library(), Fast());
    io->SetModelId(28944);
    io->SearchUnits();
    io->SelectWorkDevice(0);
    // Opening lends the trigger, level and filter arrays to the record. It comes after the
    // selection because the library checks the unit selected at that time.
    io->OpenUnit();
    fakehw::S().calls.clear();
    return io;
}

// Builds a plan from unit numbers that start at 1, while device indexes start at 0. The 16-byte
// blocks are packed in the order listed: {1, 3} gives devices 0 and 2 the offsets 0 and 16, with
// no gap for unit 2.
CIoStackPlan Stack(std::initializer_list<int> units, int mode = 1)
{
    CIoStackPlan p;
    p.enabled = true;
    p.mode = mode;
    p.bytesPerUnit = 16;
    int k = 0;
    for (int u : units) {
        p.units[u - 1].used = true;
        p.units[u - 1].deviceIndex = u - 1;
        p.units[u - 1].byteOffset = 16 * k++;
    }
    return p;
}

} // namespace

TEST(IoControlSetters, RecordFieldsAndEdgeCases)
{
    auto io = Opened();
    // A reference to the layer's own record, so the effect of each later setter shows here.
    const auto& hw = io->GetHardwareRecord();

    // Family 3 sends its top code 5 one lower.
    for (auto [code, sent] : {std::pair{5, 4}, {4, 4}, {0, 0}, {6, 6}}) {
        io->SetRamSize(code);
        EXPECT_EQ(hw.RamSizeCode, sent) << code;
    }
    // Row conditions to library codes.
    for (auto [cond, code] : {std::pair{1, 4}, {2, 5}, {3, 1}, {4, 2}, {5, 3}, {7, 0}, {0, 0}, {-1, 0}}) {
        // The library numbers the conditions differently: 1 becomes 4 and 3 becomes 1. The values
        // 7, 0 and -1 have no code of their own and give 0.
        io->SetChannelTriggerState(3, cond);
        EXPECT_EQ(io->GetChannelTriggerState(3), code) << cond;
    }
    // Filter-delay time is one less for the edge kinds.
    for (auto [edge, stored] : {std::pair{0, 9}, {1, 9}, {2, 10}, {3, 10}}) {
        // The edge has to be set first, because the time is adjusted while it is stored: 10
        // becomes 9 for edges 0 and 1 and stays 10 for 2 and 3.
        io->SetFilterDelayEdge(edge);
        io->SetFilterDelayTime(10);
        EXPECT_EQ(hw.FilterDelayTime, stored) << edge;
    }
    // Clock kinds; an unknown kind leaves the record.
    for (auto [kind, source] : {std::pair{1, 1}, {2, 2}, {3, 3}, {9, 3}}) {
        // Kind 9 comes right after kind 3, so the source still reads 3.
        io->SetClockSource(kind);
        EXPECT_EQ(io->GetClockSource(), source) << kind;
    }
    io->SetTriggerLevel(2, 77);
    // The setter writes through the pointer lent at opening, so the value lands in the fake's own
    // array.
    EXPECT_EQ(fakehw::S().levels[2], 77);
    // Indexes outside the library's arrays write nothing.
    io->SetChannelTriggerState(32, 1);
    io->SetTriggerLevel(4, 1);
    EXPECT_FALSE(io->SetChannelFilterState(-1, 1));
    EXPECT_FALSE(io->SetFilterInsertValue(4, 1));
    EXPECT_EQ(io->GetChannelTriggerState(32), -1);
    EXPECT_FALSE(io->SetTriggerSamplePosition(-1));
    // The refused -1 leaves the stored position as it was.
    EXPECT_EQ(io->GetTriggerSamplePosition(), 131072);
}

TEST(IoControlSetters, WithoutUnitOnlyTheFreeFieldsChange)
{
    fakehw::Reset(0);
    CIoControl io(fakehw::Library(), Fast());
    io.SetModelId(28944);
    const auto& hw = io.GetHardwareRecord();
    EXPECT_EQ(io.SetRamSize(3), 1);
    // The field, not the return value above, shows that the size was not stored without a unit.
    EXPECT_EQ(hw.RamSizeCode, 0);
    EXPECT_EQ(io.SetChannelTriggerState(0, 1), 1); // no array behind the record: nothing written
    EXPECT_FALSE(io.SetCompressionType(2));
    EXPECT_FALSE(io.SetFilterDelayTime(5));
    io.SetSampleRate(100, 2);
    // The sample rate needs no unit: value and unit go into the record at once.
    EXPECT_EQ(hw.SampleRateValue, 100);
    EXPECT_EQ(hw.SampleRateUnit, 2);
    EXPECT_EQ(io.GetClockSource(), 0);
    EXPECT_EQ(io.GetTriggerPosition(), -1);
    EXPECT_EQ(io.GetTriggerAddress(), -1);
    EXPECT_TRUE(io.IsInternalClockOrNoUnit());
}

TEST(IoControlOperations, ApplyHalvesPositionForCompressionTwoAndReportsFailures)
{
    auto io = Opened();
    io->SetCompression(1);
    io->SetCompressionType(2);
    io->SetTriggerSamplePosition(131071);
    EXPECT_EQ(io->ApplyParameters(), 0);
    // With compression on and of type 2, 131071 is halved to 65535 and the remainder is dropped.
    EXPECT_EQ(fakehw::S().positionAtSend, 65535);
    EXPECT_EQ(fakehw::S().wordsAtSend, 0);

    struct Case { int param, config, result; };
    // A failure of either step gives -1, but the positive parameter result 3 still counts as
    // success.
    for (Case c : {Case{-1, 0, -1}, Case{0, -1, -1}, Case{3, 0, 0}}) {
        fakehw::S().paramResult = c.param;
        fakehw::S().configResult = c.config;
        EXPECT_EQ(io->ApplyParameters(), c.result) << c.param << " " << c.config;
    }
}

TEST(IoControlOperations, NoUnitRefusesWithoutCallingTheLibrary)
{
    fakehw::Reset(1);
    // A unit is attached but was neither searched for nor opened, so the refusals rest on the
    // layer's own state.
    CIoControl io(fakehw::Library(), Fast());
    uint8_t buffer[16];
    EXPECT_EQ(io.CheckUnitBusy(), -1);
    EXPECT_EQ(io.ApplyParameters(), -1);
    EXPECT_EQ(io.ResetUnit(), -1);
    EXPECT_EQ(io.StartWork(), -1);
    EXPECT_EQ(io.StopWork(), -1);
    EXPECT_EQ(io.ReadRam(), -1);
    EXPECT_EQ(io.GetUnitStatus(), -1);
    EXPECT_EQ(io.StartAllUnits(), -1);
    EXPECT_EQ(io.ApplyParametersToAllUnits(), -1);
    EXPECT_EQ(io.ReadAllUnits(buffer, sizeof buffer), -1);
    // Resetting and stopping all units without one is no error: they return 0 where the calls
    // above return -1.
    EXPECT_EQ(io.ResetAllUnits(), 0);
    EXPECT_EQ(io.StopAllUnits(), 0);
    // The empty log proves that each refusal came before any logged library call.
    EXPECT_TRUE(fakehw::S().calls.empty());
}

TEST(IoControlOperations, BusyResultsMapToReadyBusyOrError)
{
    auto io = Opened();
    // Only 0 and 1 pass through; the unexpected 2 is treated like the error -1.
    for (auto [lib, mapped] : {std::pair{0, 0}, {1, 1}, {2, -1}, {-1, -1}}) {
        fakehw::S().devices[0].busyResult = lib;
        EXPECT_EQ(io->CheckUnitBusy(), mapped) << lib;
    }
}

TEST(IoControlStacking, StartsLastToFirstAndReportsAFailedStart)
{
    auto io = Opened(4);
    io->SetStackPlan(Stack({1, 3}));
    EXPECT_EQ(io->StartAllUnits(), 0);
    // Units 1 and 3 are devices 0 and 2. Each is selected right before its start, since a start
    // goes to whichever device is selected.
    EXPECT_EQ(fakehw::S().calls, (std::vector<std::string>{"Select(2)", "Start(2)", "Select(0)", "Start(0)"}));

    // Device 2 is started first; its failure makes the whole start fail.
    fakehw::S().devices[2].startResult = -1;
    EXPECT_EQ(io->StartAllUnits(), -1);
}

TEST(IoControlStacking, MemoryStackPresetsUnitsAfterTheFirst)
{
    auto io = Opened(2);
    CIoStackPlan plan = Stack({1, 2}, 1);
    plan.syncChannel = 4;
    io->SetStackPlan(plan);
    io->SetTriggerPosition(500);
    EXPECT_EQ(io->ApplyParametersToAllUnits(), 0);
    const auto& hw = io->GetHardwareRecord();
    // The record is left with the presets of unit 2, the last one sent, so the 500 set above has
    // given way to 0.
    EXPECT_EQ(hw.TriggerPosition, 0);
    EXPECT_EQ(hw.TriggerCount, 2);
    EXPECT_EQ(hw.TriggerPage, 1);
    EXPECT_EQ(hw.TriggerPositionMode, 1);
    EXPECT_EQ(io->GetChannelTriggerState(4), 3); // either edge
    // Only the synchronising channel gets a condition; its neighbour stays at 0.
    EXPECT_EQ(io->GetChannelTriggerState(5), 0);
    EXPECT_EQ(fakehw::Count("Param(0)"), 1);
    EXPECT_EQ(fakehw::Count("Param(1)"), 1);

    fakehw::S().paramResult = -1;
    EXPECT_EQ(io->ApplyParametersToAllUnits(), -1);
}

TEST(IoControlStacking, ReadCopiesEachUnitToItsOffsetAndRefusesPartialReads)
{
    auto io = Opened(3);
    // Each device gets a byte of its own, 0x10 to 0x12, so the copied blocks show where they came
    // from.
    for (int d = 0; d < 3; ++d)
        fakehw::S().devices[d].ram.assign(16, static_cast<uint8_t>(0x10 + d));
    io->SetStackPlan(Stack({1, 3}));
    std::vector<uint8_t> buffer(32, 0);
    EXPECT_EQ(io->ReadAllUnits(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(buffer[0], 0x10);
    EXPECT_EQ(buffer[15], 0x10);
    // Unit 2 is not in the plan, so the second block comes from device 2 and 0x11 appears nowhere.
    EXPECT_EQ(buffer[16], 0x12);
    EXPECT_EQ(buffer[31], 0x12);

    // A buffer too small for the second block is refused before it is written.
    std::vector<uint8_t> small(20, 0);
    // The second block ends at byte 32, beyond the 20 available.
    EXPECT_EQ(io->ReadAllUnits(small.data(), small.size()), -1);

    fakehw::S().devices[2].readResult = -1;
    EXPECT_EQ(io->ReadAllUnits(buffer.data(), buffer.size()), -1);
}

TEST(IoControlStacking, StatusPollVisitsUnitsAndLeavesTheRunsUnit)
{
    auto io = Opened(2);
    io->SetStackPlan(Stack({1, 2}));
    fakehw::S().devices[1].running = 1;
    // One running unit is enough for 0; the result is 1 only when none runs, and a status result
    // other than 0 gives -1.
    EXPECT_EQ(io->GetUnitStatus(), 0);
    EXPECT_EQ(fakehw::Count("Status(0)") + fakehw::Count("Status(1)"), 2);
    fakehw::S().devices[1].running = 0;
    EXPECT_EQ(io->GetUnitStatus(), 1);
    fakehw::S().devices[0].statusResult = 5;
    EXPECT_EQ(io->GetUnitStatus(), -1);

    // After the start (unit 1 last) a poll moved the library to unit 2; the busy check
    // of the run still addresses unit 1.
    fakehw::S().devices[0].statusResult = 0;
    // The start ends on device 0, the poll then selects others. The busy check has to select
    // device 0 again instead of asking whichever the poll left.
    io->StartAllUnits();
    io->GetUnitStatus();
    fakehw::S().calls.clear();
    io->CheckUnitBusy();
    EXPECT_EQ(fakehw::S().calls, (std::vector<std::string>{"Select(0)", "Busy(0)"}));
}

TEST(IoControlStacking, EarliestTriggeredUnitSnapshot)
{
    auto io = Opened(3);
    for (int d = 0; d < 3; ++d)
        fakehw::S().devices[d].ram.assign(16, 0);
    fakehw::S().devices[0] .nowAddress = 900;
    fakehw::S().devices[0].triggered = 1;
    fakehw::S().devices[1].nowAddress = 300;
    fakehw::S().devices[1].triggered = 1;
    fakehw::S().devices[2].nowAddress = 100; // below every bound, but never triggered
    io->SetStackPlan(Stack({1, 2, 3}));
    std::vector<uint8_t> buffer(48);
    // The fake hands out addresses and trigger flags only in a read, so the search for the
    // earliest unit needs one first.
    ASSERT_EQ(io->ReadAllUnits(buffer.data(), buffer.size()), 0);

    // Both 900 and 300 lie below the bound 1000 and the lower one wins: unit 2, counted from 1,
    // which leaves 0 free for "none".
    EXPECT_EQ(io->FindEarliestTriggeredUnit(1000), 2);
    CUnitStatusSnapshot s;
    io->GetTriggeredUnitSnapshot(1000, s);
    EXPECT_EQ(s.nowAddress, 300u);
    // A bound below every triggered address finds none: unit 1's snapshot.
    EXPECT_EQ(io->FindEarliestTriggeredUnit(200), 0);
    io->GetTriggeredUnitSnapshot(200, s);
    EXPECT_EQ(s.nowAddress, 900u);

    // Stopping also clears the snapshots kept from the read.
    io->StopAllUnits();
    EXPECT_EQ(io->GetSnapshot(2).nowAddress, 0u);
}

TEST(IoControlProbe, TimeoutAndFailedReadStopAndResetTheUnits)
{
    auto io = Opened();
    fakehw::S().devices[0].busyResult = 1; // never finishes
    // The unit stays busy until the 20 ms have passed, so the probe stops it and never reads.
    io->ProbeCapture();
    EXPECT_EQ(fakehw::Count("Stop(0)"), 1);
    EXPECT_EQ(fakehw::Count("Read(0)"), 0);

    // Cleared so that the counts below belong to the second probe alone.
    fakehw::S().calls.clear();
    fakehw::S().devices[0].busyResult = 0;
    fakehw::S().devices[0].readResult = -1;
    io->ProbeCapture();
    EXPECT_EQ(fakehw::Count("Read(0)"), 1);
    EXPECT_EQ(fakehw::Count("Stop(0)"), 1);
}

TEST(IoControlProbe, EstimatorsOnKnownSignals)
{
    // Channel 0: square wave of period 100 (high first); channel 1: always high;
    // channel 9: low then high once; lane 2 (channels 16-23): never changes, channel 17 high.
    std::vector<uint8_t> image(2048 * 4, 0);
    // Each sample takes four bytes, one lane of eight channels each. Channel 9 is therefore bit 1
    // of byte 1, and the value 0x02 sets channels 1, 9 and 17 in their lanes.
    for (int i = 0; i < 2048; ++i) {
        uint8_t b0 = 0x02;
        if ((i % 100) < 50)
            b0 |= 0x01;
        image[i * 4] = b0;
        image[i * 4 + 1] = i >= 1000 ? 0x02 : 0x00;
        image[i * 4 + 2] = 0x02;
    }
    int32_t act[32];
    CIoControl::EstimateActivityOf(image.data(), act);
    // The wave is high for 50 samples and low for 50, so the estimate is its full period of 100
    // samples.
    EXPECT_EQ(act[0], 100);
    EXPECT_EQ(act[1], 0);  // high throughout
    EXPECT_EQ(act[9], 0);  // fewer than three transitions
    EXPECT_EQ(act[17], 0); // lane without change
    int32_t lv[32];
    CIoControl::EstimateLevelsOf(image.data(), lv);
    // Level codes: 2 for a channel that changes, 1 for one that stays high, 0 for one that stays
    // low.
    EXPECT_EQ(lv[0], 2);
    EXPECT_EQ(lv[1], 1);
    EXPECT_EQ(lv[2], 0);
    EXPECT_EQ(lv[9], 2);
    EXPECT_EQ(lv[17], 1);
    // Channel 17 is high in the same lane, so this shows that the channels of a lane are judged
    // one by one.
    EXPECT_EQ(lv[16], 0);
    EXPECT_EQ(lv[31], 0);

    // Through the layer: the RAM image of the last read.
    auto io = Opened();
    fakehw::S().devices[0].ram = image;
    io->ReadRam();
    io->EstimateChannelActivity();
    EXPECT_EQ(io->GetChannelActivity(0), 100);
    // A channel past the last one, 31, reads as 0.
    EXPECT_EQ(io->GetChannelActivity(32), 0);
}
