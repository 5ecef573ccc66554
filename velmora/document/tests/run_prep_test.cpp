// The hardware record fill and the run preparation and trigger readback.
#include "capture_fixture.h"
#include "hw_fill.h"
#include "hwproc_sim.h"

using namespace capture_test;

namespace {

// Runs each test against a simulated unit that has been found, selected and opened, with a new
// document on top.
class RunPrepTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // The simulation keeps its state between tests, so it is reset before set-up and again
        // after teardown.
        hwproc::SimReset();
        CaptureFixture::SetUp();
        io.SetModelId(kKnownModelId);
        ASSERT_TRUE(io.SearchUnits());
        io.SetDeviceIndex(0);
        io.SetState(1);
        io.SelectWorkDevice(0);
        ASSERT_TRUE(io.OpenUnit());
        // The host gets the opened unit before the document is created, so the document can reach
        // it from its first call on.
        m_host.io = &io;
        doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
    }
    void TearDown() override
    {
        // The document goes first, while the base environment and the unit behind it still exist.
        doc.reset();
        CaptureFixture::TearDown();
        hwproc::SimReset();
    }
    // The record as the unit object holds it, for checking what a parameter block was turned into.
    const Analyzer_HardWare_Data_Struct& Record() const { return io.GetHardwareRecord(); }
    CIoControl io;
    std::unique_ptr<CVelmoraDoc> doc;
};

} // namespace

TEST_F(RunPrepTest, RateSplit)
{
    struct Case {
        int hz, value, unit;
    };
    // The unit counts how many factors of 1000 were taken out: 150000000 is 150 with unit 2. 1500
    // stays whole with unit 0, since 1.5 does not fit an integer, and 0 gives 0 with unit 0.
    for (Case k : {Case{100000, 100, 1}, Case{150000000, 150, 2}, Case{500, 500, 0}, Case{1500, 1500, 0}, Case{0, 0, 0}}) {
        const RateSplit r = SplitSampleRate(k.hz);
        EXPECT_EQ(r.value, k.value) << k.hz;
        EXPECT_EQ(r.unit, k.unit) << k.hz;
    }
}

TEST_F(RunPrepTest, RecordFillFollowsTheParameterBlock)
{
    CParamClass& p = doc->GetParam();
    struct Case {
        int compression, type, filter;
        int sentFilter;
    };
    // The filter is sent as set, except with compression on and type 1, where 0 is sent. Type 2
    // keeps it.
    for (Case k : {Case{0, 1, 1, 1}, Case{1, 1, 1, 0}, Case{1, 2, 1, 1}, Case{0, 1, 0, 0}}) {
        p.SetCompression(k.compression);
        p.SetCompressionType(static_cast<uint16_t>(k.type));
        p.SetFilterOn(k.filter != 0);
        ASSERT_TRUE(ApplyToUnit(p, io));
        EXPECT_EQ(Record().SignalFilter, k.sentFilter);
        EXPECT_EQ(Record().Compression, k.compression);
        EXPECT_EQ(Record().CompressionType, k.type);
    }
    struct EdgeCase {
        int edge, time, sent;
    };
    // For edges 0 and 1 the time is sent less one, so 5 becomes 4 and 1 becomes 0. Edges 2 and 3
    // send it unchanged.
    for (EdgeCase k : {EdgeCase{2, 5, 5}, EdgeCase{0, 5, 4}, EdgeCase{3, 7, 7}, EdgeCase{1, 1, 0}}) {
        p.SetFilterDelayEdge(k.edge);
        p.SetFilterDelayTime(k.time);
        ApplyToUnit(p, io);
        EXPECT_EQ(Record().FilterDelayTime, k.sent) << k.edge;
    }
    // delay mode: depth 65536, percent 50, delay 10 gives 32778; percent 100 gives 10
    p.SetRamSizeIndex(3);
    // Takes the block out of page mode, so the position comes from percent and delay: 65536 * (100
    // - 50) / 100 + 10 = 32778.
    p.SetTriggerPageMode(false);
    p.SetTriggerDelay(10);
    p.SetTriggerPercent(50);
    ApplyToUnit(p, io);
    EXPECT_EQ(Record().TriggerPosition, 32778);
    p.SetTriggerPercent(100);
    ApplyToUnit(p, io);
    EXPECT_EQ(Record().TriggerPosition, 10);
    // clock mode 0 leaves both clock flags
    p.SetClockMode(3);
    // Mode 3 is applied first, so the record has been through another clock mode before mode 0 is
    // checked.
    ApplyToUnit(p, io);
    p.SetClockMode(0);
    ApplyToUnit(p, io);
    EXPECT_EQ(Record().InternalClock, 0);
    EXPECT_EQ(Record().ExternalClockRising, 0);
    // no unit open: only the run copies
    p.SetTriggerPage(3);
    io.SetState(-1);
    // State -1 stands for no open unit. The call fails, yet the run's copy of the trigger page
    // must still follow the block.
    EXPECT_FALSE(ApplyToUnit(p, io));
    EXPECT_EQ(p.GetRunTriggerPage(), 3);
    // Restores the open state before teardown.
    io.SetState(1);
}

TEST_F(RunPrepTest, DelayModePlacesTheTriggerBar)
{
    CParamClass& p = doc->GetParam();
    p.SetTriggerPageMode(false);
    p.SetRamSizeIndex(0); // 2048
    struct Case {
        int percent, delay;
        bool compressed16;
        double t, a;
    };
    // post = 2048 * (100 - percent) / 100, p = delay + post
    const Case cases[] = {
        {50, 100, false, 2048 - 1124 - 1, 2048 + 1024 - 1124 - 1},
        {50, 101, true, 2048 - 1124 - 2, 2048 + 1024 - 1124 - 2}, // p made even
        {0, 10, false, -1, -1},                                   // p beyond the depth: T takes A's place
    };
    for (const Case& k : cases) {
        p.SetTriggerPercent(k.percent);
        p.SetTriggerDelay(k.delay);
        p.SetCompression(k.compressed16 ? 1 : 0);
        p.SetCompressionType(k.compressed16 ? 2 : 1);
        // Bar A is put back to 500 for every case, since the case before may have moved it and the
        // last case reads this value.
        doc->SetBarPos(CBarList::kBarA, 500);
        ASSERT_TRUE(doc->PrepareRun());
        // A negative t marks the case where the trigger falls outside the record: p = 10 + 2048 =
        // 2058 exceeds 2048, so the trigger bar is expected at A's 500.
        if (k.t < 0) {
            EXPECT_EQ(doc->GetBarPos(CBarList::kTriggerBar), 500.0);
            continue;
        }
        // In the first case p = 100 + 1024 = 1124, so T = 2048 - 1124 - 1 = 923 and A lies 1024
        // further on, at 1947. In the second T is 922 and A 1946.
        EXPECT_EQ(doc->GetBarPos(CBarList::kTriggerBar), k.t);
        EXPECT_EQ(doc->GetBarPos(CBarList::kBarA), k.a);
        // With compression type 2 the document also stores the bar's position, 922, in the
        // parameter block.
        if (k.compressed16) {
            EXPECT_EQ(p.GetCompressedTriggerPos(), static_cast<int>(k.t));
        }
    }
    EXPECT_EQ(doc->GetRecordLength(), 2048u);
    // Four bytes are allocated for each sample of the record.
    EXPECT_EQ(doc->GetAllocatedSize(), 2048u * 4);
}

TEST_F(RunPrepTest, AnalyticRangeKeepsItsBarsInsideTheNewDepth)
{
    doc->m_bAnalyticRange = true;
    doc->SetBarPos(CBarList::kDataStartBar, 100);
    doc->SetBarPos(CBarList::kDataStopBar, 2000);
    doc->GetParam().SetRamSizeIndex(1);
    ASSERT_TRUE(doc->PrepareRun());
    // The stop bar at 2000 fits the depth of this size index, so the preparation leaves it alone.
    EXPECT_EQ(doc->GetBarPos(CBarList::kDataStopBar), 2000.0);
    // 5000 lies beyond the 2048 samples of index 0, so the range is widened to the whole record:
    // the start bar moves from 100 to 0 as well.
    doc->SetBarPos(CBarList::kDataStopBar, 5000);
    doc->GetParam().SetRamSizeIndex(0);
    ASSERT_TRUE(doc->PrepareRun());
    EXPECT_EQ(doc->GetBarPos(CBarList::kDataStartBar), 0.0);
    EXPECT_EQ(doc->GetBarPos(CBarList::kDataStopBar), 2048.0);
}

TEST_F(RunPrepTest, TriggerReadbackOfStoppedAndNormalRuns)
{
    doc->GetParam().SetRamSizeIndex(0); // R = 2048
    // A reference into the document, so the values written below are the ones its methods read.
    CUnitStatusSnapshot& s = doc->GetUnitSnapshot();
    struct Case {
        uint32_t now, trigger;
        int32_t unknown;
        double t;
    };
    // The unknown part is 2048 less the current address: 2048 - 2000 = 48, and the trigger at 100
    // moves behind it to 148. In the second case the trigger address 1500 lies past the current
    // address 1000, and the bar is expected at 1000.
    for (Case k : {Case{2000, 100, 48, 148}, Case{1000, 1500, 1048, 1000}, Case{0, 0, 2048, 2048}}) {
        s.nowAddress = k.now;
        s.triggerAddress = k.trigger;
        ASSERT_TRUE(doc->SetStoppedTriggerPosition());
        EXPECT_TRUE(doc->HasUnknowSamples());
        EXPECT_EQ(doc->GetUnknowSize(), k.unknown);
        EXPECT_EQ(doc->GetBarPos(CBarList::kTriggerBar), k.t) << k.now;
    }
    s.nowAddress = 0; // a stop before the unit wrote anything: the whole record is unknown
    ASSERT_TRUE(doc->SetStoppedNoTrigger());
    EXPECT_EQ(doc->GetUnknowSize(), 2048);

    s.triggered = 1;
    s.triggerStopAddress = 1000;
    ASSERT_TRUE(doc->UpdateUnknownPrefix());
    // Once triggered, the stop address counts instead of the current one: 2048 - 1000 - 1 = 1047.
    EXPECT_EQ(doc->GetUnknowSize(), 1047);
    // A stop address beyond the record gives 0 rather than a negative size.
    s.triggerStopAddress = 3000;
    EXPECT_EQ(doc->ComputeUnknownSize(), 0);
    // Without a trigger the update clears both the flag and the size left by the earlier steps.
    s.triggered = 0;
    ASSERT_TRUE(doc->UpdateUnknownPrefix());
    EXPECT_FALSE(doc->HasUnknowSamples());
    EXPECT_EQ(doc->GetUnknowSize(), 0);
}

TEST_F(RunPrepTest, ChannelStatesBeyondTheChannelCount)
{
    // All 32 states are set although the model has 16 channels, so the clearing must stop exactly
    // between 15 and 16.
    for (int c = 0; c < 32; ++c)
        io.SetChannelTriggerState(c, 3);
    ASSERT_TRUE(doc->ClearUnusedChannelStates());
    EXPECT_NE(io.GetChannelTriggerState(15), 0);
    EXPECT_EQ(io.GetChannelTriggerState(16), 0);
    EXPECT_FALSE(doc->HasNoChannelTrigger());
    for (int c = 0; c < 32; ++c)
        io.SetChannelTriggerState(c, 0);
    EXPECT_TRUE(doc->HasNoChannelTrigger());
    io.SetState(-1);
    // All states are 0 at this point, yet without an open unit the answer is false, so false does
    // not by itself mean that a channel trigger is set.
    EXPECT_FALSE(doc->HasNoChannelTrigger());
    EXPECT_FALSE(doc->ClearUnusedChannelStates());
    io.SetState(1);
}

TEST_F(RunPrepTest, ChannelCountForModeAndDisplaysAfterThePreparation)
{
    // the model of family 3 captures on 16 channels whatever the sampling type
    ASSERT_EQ(doc->GetChannelCount(), 16);
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        // Starts from a different count, so the 16 read afterwards must come from the call below.
        doc->SetActiveChannelCount(8);
        ASSERT_TRUE(doc->SetChannelCountForMode(type));
        EXPECT_EQ(doc->GetActiveChannelCount(), 16);
        EXPECT_EQ(doc->GetChannelCount(), 16);
    }
    ASSERT_TRUE(doc->PrepareRun());
    // One preparation refreshes the zoom and delay displays once each.
    EXPECT_EQ(m_host.zoomRefreshes.load(), 1);
    EXPECT_EQ(m_host.delayRefreshes.load(), 1);

    doc->ReportUnitLost();
    // The box text is compared whole, so its spacing and line break count too.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"The USB cable has been disconnected or device was powered off.\n"
                                                 "Please Check it ,and restart the software."}));
}
