// The DSO module's slots over mock drivers: the per-maker rules of every
// slot, the ratio and duration math, the stubs, and the host's call order
// around one capture replayed against the table.
#include <gtest/gtest.h>

#include "mock_driver.h"

#include <cstring>

using dsotest::MockedModule;
using namespace dso;

namespace {

// The usual ratio is D / (N x A), raised to 0.01 if smaller. Owon's rows follow D x 1e-4 whatever
// N is. Tessaro's follow D x 4e-4 / A: results below 1 are multiplied by 10, so 1 x 4e-4 / 10 =
// 0.00004 becomes 0.0004.
TEST(DsoRatio, SampleRatioByBrandWithTheLowerBound)
{
    // Puts mock drivers behind the module's real function table. The slots run their own rules,
    // while a test chooses the maker with Use and reads the calls back through Mock.
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    struct Case {
        int brand;
        const char* model;
        int64_t d, n;
        double a, expected;
    } cases[] = {
        {kTektronix, "TDS 1002", 1000, 2000000, 1.0, 0.01},  // 0.0005 is raised
        {kTektronix, "TDS 1002", 1000, 500000, 1.0, 0.002},  // kept
        {kAgilent, "None", 4000, 1000, 2.0, 2.0},
        {kTessaro, "WQX-1", 1000, 1, 1.0, 4.0},              // 0.4 -> x10
        {kTessaro, "WQX-1", 2000, 1, 1.0, 8.0},              // 0.8 -> x10
        {kTessaro, "WQX-1", 20000, 1, 1.0, 10.0},            // 8 raised to 10
        {kTessaro, "WQX-1", 100000, 1, 1.0, 40.0},           // unchanged
        {kTessaro, "WQX-1", 1, 1, 10.0, 0.0004},             // no lower bound for Tessaro
        {kOwon, "None", 50000, 7, 1.0, 5.0},                 // D x 1e-4
        {kOwon, "None", 5, 7, 1.0, 0.01},
    };
    for (const Case& c : cases) {
        m.Use(c.brand, c.model);
        EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(c.d, c.n, c.a), c.expected) << c.brand << " " << c.d;
    }
    // PicoScope: twice D / N when the sample interval is 2.
    m.Use(kPicoScope);
    m.Mock(kPicoScope).interval = 2.0;
    // An OK count of 1 keeps the interval at 2.0. With another count and a channel switched off
    // the interval slot would answer 1.0, and the doubling tested here would not apply.
    OkCounter() = 1;
    EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(1000, 100, 1.0), 20.0);
    m.Mock(kPicoScope).interval = 4.0;
    EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(1000, 100, 1.0), 10.0);
}

// For this model the ratio is snapped to a step and, while D is at most 10000, multiplied by the
// number of channels shown. With both on, 10000 / 25000 = 0.4 becomes 0.5 and then 1.0; with one
// on it stays 0.4.
TEST(DsoRatio, Wqx3SnapsItsRatioByTheDisplayedChannels)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    dsotest::MockDriver& tessaro = m.Mock(kTessaro);
    struct Case {
        int64_t timePerDiv;
        bool ch1, ch2;
        int64_t n;
        double expected;
    } cases[] = {
        {1000, true, true, 25000, 1.0},    // r = 0.4, D = 10000, both on: 0.5 x 2
        {1000, true, false, 25000, 0.4},   // one on: r = 0.4 snapped, x 1
        {1000, false, false, 100000, 0.0}, // r = 0.1 -> 0.4, none on
        {1000, true, true, 12500, 2.0},    // r = 0.8 -> 1, x 2
        {1000, true, true, 1250, 20.0},    // r = 8 -> 10, x 2
        {10000, true, true, 1250, 100.0},  // D = 100000 > 10000: r = 80 -> 100, not multiplied
        {10000, true, false, 333, 100000.0 / 333},
    };
    for (const Case& c : cases) {
        m.Use(kTessaro, "WQX-3102");
        // The slot asks the driver for the time per division and works out D itself: 1000 x 10 =
        // 10000. The 999 passed as the host's duration must have no effect.
        tessaro.timePerDiv = c.timePerDiv;
        tessaro.replies = {{":CHANnel1:DISPlay?\n", c.ch1 ? "ON" : "OFF"},
                           {":CHANnel2:DISPlay?\n", c.ch2 ? "ON" : "OFF"}};
        EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(999, c.n, 1.0), c.expected) << c.timePerDiv << " " << c.n;
    }
    // A failed time base keeps the host's duration.
    tessaro.result = false;
    tessaro.replies = {{":CHANnel1:DISPlay?\n", "ON"}, {":CHANnel2:DISPlay?\n", "ON"}};
    // With no time base from the driver the host's 10000 is used: 10000 / 25000 = 0.4, snapped to
    // 0.5 and doubled for two channels. The display queries are still answered although the mock's
    // other calls fail.
    EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(10000, 25000, 1.0), 1.0);
}

TEST(DsoRatio, RecordDurationPointIntervalAndPicoInterval)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    // The record is the time per division times the maker's divisions: 10 for most of these, 20
    // for Owon and BK Precision.
    for (const auto& [brand, expected] : {std::pair{kTektronix, 50000.0}, {kAgilent, 50000.0}, {kOwon, 100000.0},
                                          {kBKPrecision, 100000.0}, {kTessaro, 50000.0}}) {
        m.Use(brand, "WQX-1");
        EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(5000), expected) << brand;
    }
    // This model replaces some time bases before multiplying by 10. 200000 counts as 250000 and
    // gives 2500000, and both 4999 and -5 count as 2500; 50000 passes unchanged.
    m.Use(kTessaro, "WQX-3102");
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(4999), 25000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(-5), 25000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(200000), 2500000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(200000000), 2500000000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(50000), 500000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeRecordDuration(int64_t(1) << 40), double(int64_t(10) << 40)) << "64-bit product";

    // Makers that support it get D / N, here 10 / 4 = 2.5. The others answer -1, which tells the
    // host to work out the interval from the ratio instead.
    for (const auto& [brand, expected] : {std::pair{kTektronix, -1.0}, {kAgilent, -1.0}, {kTessaro, 2.5},
                                          {kPicoScope, 2.5}, {kOwon, 2.5}, {kBKPrecision, -1.0}}) {
        m.Use(brand);
        EXPECT_DOUBLE_EQ(t.GetScopePointInterval(10, 4), expected) << brand;
    }

    // 1.0 only for interval 2, an OK count other than 1 and a channel switched off.
    struct Pico {
        double x;
        int ok, a, b;
        double expected;
    } pico[] = {
        {2.0, 0, 7, 0, 1.0}, {2.0, 2, 0, 5, 1.0}, {2.0, 1, 7, 0, 2.0},
        {2.0, 0, 7, 5, 2.0}, {4.0, 0, 7, 0, 4.0}, {1.5, 0, 0, 0, 1.5},
    };
    for (const Pico& p : pico) {
        m.Mock(kPicoScope).interval = p.x;
        OkCounter() = p.ok;
        Oscilloscopeparamdata().m_picoSettings.m_nPicoRangeA = p.a;
        Oscilloscopeparamdata().m_picoSettings.m_nPicoRangeB = p.b;
        EXPECT_DOUBLE_EQ(t.GetPicoSampleInterval(), p.expected) << p.x << " " << p.ok << " " << p.a << p.b;
    }
}

// Each slot's call and result by maker.
TEST(DsoDispatch, SlotsCallTheirMakersDriverByTheRules)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    // An empty string means that the slot must not call the driver at all. The slot may still
    // succeed, as the acquire state does for every maker but Tektronix.
    struct Case {
        int brand;
        const char* runState;    // calls of SetScopeRunState(1, 1)
        const char* acquire;     // calls of SetScopeAcquireState(2)
        const char* level;       // calls of GetScopeTriggerLevel
        const char* offset;      // calls of GetScopeChannelOffset(3)
        // Owon's driver is handed ten divisions here, although GetScopeRecordDuration counts
        // twenty for it. Only BK Precision gets twenty in both places.
        int64_t duration;        // D handed to the driver's trigger time at T = 5000
    } cases[] = {
        {kTektronix, "SetRunState(1,1)", "SetAcquireState(2)", "GetTriggerLevel", "GetChannelOffset(3)", 50000},
        {kTessaro, "SetRunState(1,1)", "", "GetTriggerLevel", "GetChannelOffset(3)", 50000},
        {kPicoScope, "SetRunState(1,1)", "", "GetTriggerLevel", "", 50000},
        {kAgilent, "SetRunState(1,1)", "", "GetTriggerLevel", "GetChannelOffset(3)", 50000},
        {kOwon, "", "", "", "GetChannelOffset(3)", 50000},
        {kLeCroy, "SetRunState(1,1)", "", "GetTriggerLevel", "GetChannelOffset(3)", 50000},
        {kRigol, "SetRunState(1,1)", "", "GetTriggerLevel", "GetChannelOffset(3)", 50000},
        {kBKPrecision, "SetRunState(1,1)", "", "GetTriggerLevel", "GetChannelOffset(3)", 100000},
    };
    // Set before the loop because the BK driver receives this value as the position argument of
    // its trigger time; the check after the loop looks for it.
    Oscilloscopeparamdata().m_bkSettings.m_nTriggerChannel = 2;
    for (const Case& c : cases) {
        m.Use(c.brand);
        dsotest::MockDriver& d = m.Mock(c.brand);
        // Clears the mock's list first, so the text returned holds the calls of this one slot and
        // nothing left over from the slot before.
        auto run = [&](auto&& call) {
            d.calls.clear();
            call();
            return d.Calls();
        };
        EXPECT_EQ(run([&] { EXPECT_TRUE(t.SetScopeRunState(1, 1)); }), c.runState) << c.brand;
        EXPECT_EQ(run([&] { EXPECT_TRUE(t.SetScopeAcquireState(2)); }), c.acquire) << c.brand;
        int level = -5;
        EXPECT_EQ(run([&] { t.GetScopeTriggerLevel(&level); }), c.level) << c.brand;
        // Owon's slot makes no driver call and writes nothing, so a host has to initialise the
        // level itself.
        EXPECT_EQ(level, c.brand == kOwon ? -5 : 120) << "Owon leaves the level untouched";
        int offset = -5;
        EXPECT_EQ(run([&] { EXPECT_TRUE(t.GetScopeChannelOffset(3, &offset)); }), c.offset) << c.brand;
        // PicoScope has no offset call, yet its slot succeeds and writes 0, where Owon's trigger
        // level is left alone.
        EXPECT_EQ(offset, c.brand == kPicoScope ? 0 : 30);
        double trigger = 0;
        EXPECT_TRUE(t.GetScopeTriggerTime(&trigger, 1));
        // The time per division is asked of the driver first and turned into a record length, 5000
        // x 10 = 50000, which the driver gets together with the position.
        EXPECT_EQ(d.lastDuration, c.duration) << c.brand;
        EXPECT_DOUBLE_EQ(trigger, 777.0);
        int32_t samples[1] = {0};
        EXPECT_TRUE(t.ReadScopeWaveform(4, samples));
        EXPECT_EQ(samples[0], 4);
        int first = -1, last = -1;
        EXPECT_TRUE(t.GetScopeRecordRange(&first, &last));
        EXPECT_EQ(last, 2499);
    }
    EXPECT_EQ(m.Mock(kBKPrecision).lastPosition, 2) << "BK passes its trigger channel's position";
    EXPECT_EQ(m.Mock(kTektronix).lastPosition, 0);
}

// A failing driver fails the slot for every maker, but where the rules say "always true".
TEST(DsoDispatch, FailuresReachTheHostAlsoForOwonAndBk)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    for (int b = 0; b < kBrandCount; ++b) {
        m.Use(b);
        m.Mock(b).result = false;
        int64_t tpd = 1;
        EXPECT_FALSE(t.GetScopeTimePerDiv(&tpd)) << b;
        // The host's variable must keep its value when the driver fails.
        EXPECT_EQ(tpd, 1) << b;
        double trigger = 0;
        EXPECT_FALSE(t.GetScopeTriggerTime(&trigger, 1)) << b;
        int32_t samples[1] = {0};
        EXPECT_FALSE(t.ReadScopeWaveform(1, samples)) << b;
        // Three makers report success here whatever happens: PicoScope and BK Precision are called
        // but their result is dropped, and Owon is not called at all.
        EXPECT_EQ(t.SetScopeRunState(1, 1), b == kPicoScope || b == kBKPrecision || b == kOwon) << b;
        int first = 0, last = 0;
        // Only Tektronix lets the driver's result through for the record range and the acquire
        // state, so a host cannot detect a failure there for any other maker.
        EXPECT_EQ(t.GetScopeRecordRange(&first, &last), b != kTektronix) << b;
        EXPECT_EQ(t.SetScopeAcquireState(2), b != kTektronix) << b;
    }
    // The trigger time is not asked for when the time base fails.
    m.Use(kOwon);
    m.Mock(kOwon).calls.clear();
    double trigger = 0;
    t.GetScopeTriggerTime(&trigger, 1);
    // Owon's mock still fails from the loop above. The list ends after the first call because no
    // record length can be computed without a time base.
    EXPECT_EQ(m.Mock(kOwon).Calls(), "GetTimePerDiv");
}

TEST(DsoDispatch, ConnectUnknownBrandsRigolAndTheStateSlots)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    EXPECT_TRUE(t.ConnectScope(1));
    EXPECT_TRUE(m.Mock(kTektronix).calls.empty()) << "connected already: no driver call";

    // Brand 9 is served by the Tektronix driver.
    m.Use(9);
    EXPECT_TRUE(t.ConnectScope(0));
    EXPECT_EQ(m.Mock(kTektronix).Calls(), "Open Identify");
    EXPECT_TRUE(t.IsScopeConnected());
    // The number is reported as it was set, not as the brand whose driver serves it, so the
    // fallback must not rewrite the setting.
    EXPECT_EQ(t.GetScopeBrand(), 9);
    EXPECT_TRUE(t.SetScopeAcquireState(2));
    EXPECT_EQ(m.Mock(kTektronix).calls.back(), "SetAcquireState(2)");
    EXPECT_TRUE(t.CloseScope());
    EXPECT_EQ(m.Mock(kTektronix).calls.back(), "Close");

    // Rigol connects like the others; a failing Open leaves the record unconnected.
    Oscilloscopeparamdata().m_bConnected = false;
    m.Use(kRigol);
    EXPECT_TRUE(t.ConnectScope(0));
    EXPECT_TRUE(t.IsScopeConnected());
    Oscilloscopeparamdata().m_bConnected = false;
    m.Mock(kRigol).result = false;
    EXPECT_FALSE(t.ConnectScope(0));
    // The list covers both attempts: the first opens and identifies, the second stops after the
    // failed Open.
    EXPECT_EQ(m.Mock(kRigol).Calls(), "Open Identify Open");
    EXPECT_FALSE(t.IsScopeConnected());

    // A failing Identify is the slot's result; the flag stays as the driver left it.
    m.Use(kAgilent);
    // Only Identify is overridden, so Open still succeeds and the slot gets as far as setting the
    // connected flag.
    struct FailingIdentify : dsotest::MockDriver {
        bool Identify() override { return false; }
    } agilent;
    ReplaceDriver(kAgilent, &agilent);
    EXPECT_FALSE(t.ConnectScope(0));
    // The slot sets the flag before Identify and does not take it back. A driver that wants the
    // scope to count as unconnected has to clear the flag itself, as the BK Precision driver does.
    EXPECT_TRUE(t.IsScopeConnected());
    // The replacement is a local object, so the mock goes back in its place before the rest of the
    // test uses this brand.
    ReplaceDriver(kAgilent, &m.Mock(kAgilent));

    // Stacking delay of the chosen maker's block, model copy, channel count from the ini.
    Oscilloscopeparamdata().m_agilentSettings.m_nStackingDelay = 1234;
    Oscilloscopeparamdata().m_tektronixSettings.m_nStackingDelay = 99;
    EXPECT_EQ(t.GetScopeStackingDelay(), 1234);
    m.Use(kAgilent, "DSO6012A");
    // Five characters hold four letters and the terminator: "DSO6012A" must be cut to "DSO6" and
    // still end properly. The slot returns the caller's own buffer.
    char model[5] = "xxxx";
    EXPECT_EQ(t.GetScopeModel(model, sizeof model), model);
    EXPECT_STREQ(model, "DSO6");
    // No ini file can be read from this folder, so the count has to come from the default of 2.
    Oscilloscopeparamdata().m_strProgramFolder = "/nonexistent";
    int n = 0;
    EXPECT_TRUE(t.GetScopeChannelCount(&n));
    EXPECT_EQ(n, 2);
}

TEST(DsoDispatch, StubSlotsAnswerZeroFalseOrTheirArgument)
{
    // The stubs need no driver, so the real module is used without mocks. The table is fetched
    // through its getter, and its address is compared below with the embedded one.
    const DsoFunctionTable& t = *DsoModule()->GetDsoFunctionTable();
    for (auto f : {t.DsoSlotReturnZero1, t.DsoSlotReturnZero2, t.DsoSlotReturnZero3, t.DsoSlotReturnZero4,
                   t.DsoSlotReturnZero5, t.DsoSlotReturnZero6, t.DsoSlotReturnZero7, t.DsoSlotReturnFalse1,
                   t.DsoSlotReturnFalse2})
        EXPECT_EQ(f(), 0);
    // The argument must come back at full pointer width, because the result type is intptr_t.
    for (auto f : {t.DsoSlotReturnArg1, t.DsoSlotReturnArg2, t.DsoSlotReturnArg3, t.DsoSlotReturnArg4,
                   t.DsoSlotReturnArg5, t.DsoSlotReturnArg6})
        EXPECT_EQ(f(intptr_t(0x12345678)), intptr_t(0x12345678));
    EXPECT_EQ(DsoModule()->version, 10000u);
    EXPECT_STREQ(DsoModule()->description, "Oscilloscope MODULE V1.01.00(CN01)");
    EXPECT_STREQ(DsoModule()->name, "Oscilloscope");
    EXPECT_EQ(&DsoModule()->functions, &t) << "the function table is embedded behind entry 3";
    EXPECT_EQ(std::strlen(t.ident), 19u);
    EXPECT_EQ(t.zero1, nullptr);
    EXPECT_EQ(t.zero2, nullptr);
}

// The host's order around one capture, as the host calls the table, against a Tektronix mock.
TEST(DsoDispatch, TheHostsCaptureOrderReachesTheDriverInTurn)
{
    MockedModule m;
    const DsoFunctionTable& t = m.T();
    m.Use(kTektronix, "TDS 1002");
    // The flag is set directly, so the recorded calls start with the capture and hold no Open or
    // Identify.
    Oscilloscopeparamdata().m_bConnected = true;
    Oscilloscopeparamdata().m_strProgramFolder = "/nonexistent";
    dsotest::MockDriver& d = m.Mock(kTektronix);

    // Arm.
    ASSERT_TRUE(t.IsScopeConnected());
    t.SetScopeRunState(1, 1);
    t.SetScopeAcquireState(2);
    // Read-out after the analyzer's memory.
    ASSERT_TRUE(t.IsScopeConnected());
    double trigger = 0;
    ASSERT_TRUE(t.GetScopeTriggerTime(&trigger, 1));
    int first = -1, last = -1;
    t.GetScopeRecordRange(&first, &last);
    // The host asks for the time per division itself, although the trigger time slot has already
    // done so internally. That is why GetTimePerDiv appears twice in the expected list.
    int64_t tpd = 1;
    t.GetScopeTimePerDiv(&tpd);
    const int64_t duration = int64_t(t.GetScopeRecordDuration(tpd));
    char model[256];
    t.GetScopeModel(model, sizeof model);
    // Both ends of the range belong to the record, so 0 to 2499 makes 2500 points, the size of the
    // sample buffer below.
    const int64_t points = last - first + 1;
    // The analyzer's sample period in ns, here 10 at 100 MHz. The ratio is then 50000 / 2500 / 10
    // = 2.
    const double a = 1e9 / 100e6;
    const double ratio = t.GetScopeSampleRatio(duration, points, a);
    const double pointInterval = t.GetScopePointInterval(duration, points);
    int n = 0;
    t.GetScopeChannelCount(&n);
    for (int c = 1; c <= 2; ++c) {
        int level = 0, offset = 0;
        t.GetScopeTriggerLevel(&level);
        // The offset is read only for channels the scope has, while the level and the waveform are
        // requested for both in any case.
        if (c <= n)
            t.GetScopeChannelOffset(c, &offset);
        int32_t samples[2500];
        t.ReadScopeWaveform(c, samples);
    }
    // Duration, model, ratio, point interval and channel count leave no entry here: for this maker
    // they are answered without a driver call. The order matters as much as the set of calls.
    EXPECT_EQ(d.Calls(), "SetRunState(1,1) SetAcquireState(2) GetTimePerDiv GetTriggerTime(50000,1) GetRecordRange "
                         "GetTimePerDiv GetTriggerLevel GetChannelOffset(1) ReadWaveform(1) GetTriggerLevel "
                         "GetChannelOffset(2) ReadWaveform(2)");
    EXPECT_EQ(duration, 50000);
    EXPECT_STREQ(model, "TDS 1002");
    EXPECT_DOUBLE_EQ(ratio, 50000.0 / 2500 / a);
    EXPECT_DOUBLE_EQ(pointInterval, -1.0) << "the host uses A x ratio";
    EXPECT_EQ(n, 2);
}

} // namespace
