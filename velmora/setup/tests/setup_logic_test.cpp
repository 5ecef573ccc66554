// The set-up dialogs' rules that need no window: the rate grid and checks,
// the trigger bar, the filter delay mode and clock checks, the insert flags,
// the pin table's clicks and menu, and the trigger module's tick checks.
#include "filter_logic.h"
#include "param_tables.h"
#include "pin_table.h"
#include "sampling_logic.h"
#include "time_text.h"
#include "trigger_module_logic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

// Runs the set-up dialogs' calculations as plain functions on tables of inputs and expected
// results, without a document or a window. The rate, filter and time checks take a typed text or
// number and give back a usable value together with a sign of whether the input was accepted or
// corrected. The pin table keeps state between calls, so its tests start from one known table and
// replay presses and menu commands in order. A new rule is covered by adding a row to the matching
// table.
TEST(SamplingRate, TypedTextsAreRoundedUpToTheirGridOrRefused)
{
    struct Case {
        const char* text;
        bool ok;
        int hz;
    };
    // The grid gets coarser as the rate grows: 101 goes up to 125, 12345 to 13000, 100001 to
    // 120000 and 100000001 to 110000000. A rate already on the grid, such as 100 or 25MHz, stays
    // as it is. 99 lies below the lowest rate, and 250MHz and 200000001 lie above the limit of
    // 200000000 passed in.
    const Case cases[] = {
        {"12345", true, 13000},      {"499", true, 500},          {"24000001", true, 26000000},
        {"25MHz", true, 25000000},   {"99", false, 0},            {"250MHz", false, 0},
        {"100", true, 100},          {"101", true, 125},          {"999", true, 1000},
        {"49999", true, 50000},      {"99999", true, 100000},     {"100001", true, 120000},
        {"500001", true, 600000},    {"1000001", true, 2000000},  {"10000001", true, 12000000},
        {"50000001", true, 55000000}, {"100000001", true, 110000000}, {"200MHz", true, 200000000},
        {"1.5khz", true, 2000},      {"abc", false, 0},           {"200000001", false, 0},
    };
    for (const Case& c : cases) {
        int hz = -1;
        const bool ok = sampling::ParseInternalRate(c.text, 200000000, hz);
        EXPECT_EQ(ok, c.ok) << c.text;
        // For a refused text only the return value counts; what is left in hz is not part of the
        // rule.
        if (c.ok) {
            EXPECT_EQ(hz, c.hz) << c.text;
        }
    }
    int hz = 0;
    // The same text passes or fails by the limit alone: 150 MHz is too much for the first pair of
    // flags and allowed for the second. Family 7 stays at 100 MHz even with that second pair.
    EXPECT_FALSE(sampling::ParseInternalRate("150MHz", sampling::MaxInternalRate(4, true, false), hz));
    EXPECT_TRUE(sampling::ParseInternalRate("150MHz", sampling::MaxInternalRate(4, false, true), hz));
    EXPECT_EQ(sampling::MaxInternalRate(7, false, true), 100000000);
}

TEST(SamplingRate, ExternalClockRangeByFamily)
{
    struct Case {
        const char* text;
        int family;
        bool ok;
    };
    // Both ends of the range belong to it: 0.001 Hz and 100 MHz pass, 0.0009 and 100.001 MHz do
    // not. 76MHz tells the families apart, as family 5 ends at 75 MHz and family 2 goes further.
    const Case cases[] = {{"0.001Hz", 1, true}, {"0.0009", 1, false}, {"100MHz", 1, true}, {"100.001MHz", 1, false},
                          {"75MHz", 5, true},   {"76MHz", 5, false},  {"76MHz", 2, true},  {"x", 2, false}};
    for (const Case& c : cases) {
        double hz = 0;
        EXPECT_EQ(sampling::ParseExternalRate(c.text, c.family, hz), c.ok) << c.text << " family " << c.family;
    }
    EXPECT_EQ(sampling::ExternalRangeText(1), "Min:0.001Hz, Max:100MHz");
    EXPECT_EQ(sampling::ExternalRangeText(7), "Min:0.001Hz, Max:75MHz");
}

TEST(SamplingTriggerBar, PlainModeTakesOneOffDoubleModeRoundsToEven)
{
    // Half of 16384 is 8192, and plain mode takes one off, giving 8191. Double mode keeps the half
    // of 262144 as it is.
    EXPECT_EQ(sampling::TriggerBarPosition(16384, 50, false), 8191);
    EXPECT_EQ(sampling::TriggerBarPosition(262144, 50, true), 131072);
    // Zero percent stays at 0; taking one off here would put the bar at -1.
    EXPECT_EQ(sampling::TriggerBarPosition(2048, 0, false), 0);
    EXPECT_EQ(sampling::TriggerBarPosition(2050, 33, true), 676);  // 676.5 -> 676
    EXPECT_EQ(sampling::TriggerBarPosition(2047, 1, true), 20);    // 20.47 -> 20
}

TEST(SamplingHints, OnlyTheThirtyTwoChannelFamiliesShowTheLimit)
{
    EXPECT_EQ(sampling::ChannelLimitHint(1, 1), "Channel number will be limited to 24");
    EXPECT_EQ(sampling::ChannelLimitHint(3, 6), "Channel number will be limited to 16");
    EXPECT_EQ(sampling::ChannelLimitHint(0, 5), "Channel number will be limited to 32");
    EXPECT_EQ(sampling::ChannelLimitHint(2, 2), "Channel number will be limited to 32");
    // The first argument is the one that gave 24 for family 1, so the empty text comes from the
    // family alone.
    for (int family : {0, 3, 4, 7, 8})
        EXPECT_EQ(sampling::ChannelLimitHint(1, family), "") << family;
}

TEST(FilterDelayMode, StoredPairsShowAndStoreBack)
{
    struct Case {
        int p, e;
        int polarity, start;
        int storedP, storedE;
    };
    // Each row reads: stored pair, shown pair, pair stored back. The way back is not always the
    // way in: an e of 3 always shows polarity 2 and an e of 2 polarity 1, so (1,3) returns as
    // (0,3) and (0,2) as (1,2). Values out of range, as in (2,0) and (1,7), fall back to the first
    // mode and are stored as (1,0).
    const Case cases[] = {
        {1, 0, 1, 1, 1, 0}, {1, 1, 1, 2, 1, 1}, {1, 2, 1, 3, 1, 2}, {0, 1, 2, 1, 0, 1}, {0, 0, 2, 2, 0, 0},
        {0, 3, 2, 3, 0, 3}, {1, 3, 2, 3, 0, 3}, {0, 2, 1, 3, 1, 2}, {2, 0, 1, 1, 1, 0}, {1, 7, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const filter::DelayMode m = filter::DelayModeFromStored(c.p, c.e);
        EXPECT_EQ(m.polarity, c.polarity) << c.p << "," << c.e;
        EXPECT_EQ(m.start, c.start) << c.p << "," << c.e;
        int p = -1, e = -1;
        filter::StoredFromDelayMode(m, p, e);
        EXPECT_EQ(p, c.storedP) << c.p << "," << c.e;
        EXPECT_EQ(e, c.storedE) << c.p << "," << c.e;
    }
}

TEST(FilterClockChecks, CountsAreBoundedAndTimesMustBeExact)
{
    struct ClockCase {
        long long n;
        int clocks;
        bool corrected;
    };
    for (const ClockCase& c : {ClockCase{0, 1, true}, {1, 1, false}, {65535, 65535, false}, {65536, 65535, true},
                               {-3, 65535, true}, {250, 250, false}}) {
        const filter::ClockCheck r = filter::CheckClocks(c.n);
        EXPECT_EQ(r.clocks, c.clocks) << c.n;
        EXPECT_EQ(r.corrected, c.corrected) << c.n;
    }
    struct TimeCase {
        double seconds, f;
        int shown;  // the count the edit was given (0: none)
        int clocks;
        bool corrected;
    };
    const TimeCase times[] = {
        {10e-6, 1e6, 0, 10, false},      // exact
        {0.0, 1e6, 0, 1, true},          // below one clock
        {1.0, 1e6, 0, 65535, true},      // above the top
        {10.5e-6, 1e6, 0, 10, true},     // inexact
        {9.995e-6, 1e6, 0, 10, false},   // the 0.99 rule rounds up
        {10.0004e-6, 1e6, 0, 10, false}, // within 0.0005 of a clock
        {10.0006e-6, 1e6, 0, 10, true},
        {65535e-6, 1e6, 0, 65535, false},
        {0.000999e-3, 1e6, 0, 1, false}, // 0.999 clocks read as 1
        {1.002e-3, 400e3, 401, 401, false}, // the text of 401 clocks (400.8 of them)
        {1.002e-3, 400e3, 0, 401, false},
        {6.553e-3, 10e6, 65533, 65533, false}, // one text for several counts: the edit's stays
        {6.553e-3, 10e6, 0, 65530, false},     // typed afresh: the first count it stands for
    };
    for (const TimeCase& t : times) {
        const filter::ClockCheck r = filter::CheckTime(t.seconds, t.f, t.shown);
        EXPECT_EQ(r.clocks, t.clocks) << t.seconds;
        EXPECT_EQ(r.corrected, t.corrected) << t.seconds;
    }
}

// Every rate of the Sampling Setup list: the delay and bar width texts the dialog writes for a
// count are that count at OK (all counts up to 2047, then a stride through 65535).
TEST(FilterClockChecks, TheShownTimeOfEveryCountIsTakenAtEveryRate)
{
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        int wrong = 0;
        for (int n = 1; n <= filter::kMaxClocks && wrong < 5; n += n < 2048 ? 1 : 97) {
            for (const int clocks : {n, filter::kMaxClocks - n + 1}) {
                double seconds = 0;
                ASSERT_TRUE(CTimeText::TextToTime(SamplesTimeText(clocks, rate.hz), seconds));
                const filter::ClockCheck r = filter::CheckTime(seconds, rate.hz, clocks);
                if (r.clocks != clocks || r.corrected) {
                    ADD_FAILURE() << clocks << " clocks as " << SamplesTimeText(clocks, rate.hz) << " became "
                                  << r.clocks;
                    ++wrong;
                }
            }
        }
    }
}

TEST(FilterInsertFlags, HexTextsOrThePortDefaults)
{
    struct Case {
        const char* text;
        int port;
        int flag;
    };
    // Any character that is no hex digit, a leading space or minus sign included, rejects the
    // whole text, and the port's own default is used: 0x12, 0x34, 0x56 and 0x78 for ports 0 to 3.
    // "0" is a real value and must not be taken for a missing one.
    const Case cases[] = {{"12", 0, 0x12}, {"ff", 1, 0xFF}, {"A0", 2, 0xA0}, {"", 0, 0x12},  {"G1", 1, 0x34},
                          {"1z", 2, 0x56}, {" 1", 3, 0x78}, {"-1", 0, 0x12}, {"7", 3, 0x07}, {"0", 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(filter::InsertFlagFromText(c.text, c.port), c.flag) << "'" << c.text << "'";
    // -1 marks a text without a value, which keeps it apart from a typed zero.
    EXPECT_EQ(filter::HexTextToValue(""), -1);
    EXPECT_EQ(filter::HexTextToValue("1234"), 0x1234);
}

namespace {

// A press in the middle of a pin's trigger cell.
void Press(CPinTable& t, int pin)
{
    // The middle is used because a cell's border pixels do not count as part of it.
    const plat::PRect r = CPinTable::TriggerCell(pin);
    t.LeftPress((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Pin 0 starts out selected, so a first press on pin 0 already changes its condition, while a
// first press on another pin only selects that pin.
CPinTable AllDontCare()
{
    CPinTable t;
    for (int p = 0; p < CPinTable::kPins; ++p)
        t.SetCondition(p, 0);
    t.SetSelected(0);
    return t;
}

}  // namespace

TEST(PinTable, PressesAndMenuCommandsGiveConditions)
{
    struct Step {
        int pin;        // press on this pin, or -1 for the menu command
        unsigned menu;  // the command when pin is -1
    };
    struct Case {
        const char* name;
        bool triggerModule;
        std::vector<Step> steps;
        std::vector<std::pair<int, int>> expect;  // (pin, condition)
        int selected;
    };
    // Conditions run 0 don't care, 1 high, 2 low, 3 rising, and from 3 up they are edges. A plain
    // table comes round after six presses, a trigger module after three, as it skips the edges. A
    // menu command acts on the selected pin, so each one follows a press on its pin. A new edge
    // clears the edge on another pin; levels leave it alone.
    const Case cases[] = {
        {"first press only selects", false, {{5, 0}}, {{5, 0}}, 5},
        {"six presses come back", false, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}}, 0},
        {"three presses give rising", false, {{0, 0}, {0, 0}, {0, 0}}, {{0, 3}}, 0},
        {"rising on 3 clears falling on 7", false,
         {{7, 0}, {-1, CPinTable::kCmdFalling}, {3, 0}, {-1, CPinTable::kCmdRising}},
         {{7, 0}, {3, 3}}, 3},
        {"levels keep the edge", false,
         {{15, 0}, {-1, CPinTable::kCmdRising}, {2, 0}, {-1, CPinTable::kCmdHigh}, {4, 0}, {-1, CPinTable::kCmdLow}},
         {{15, 3}, {2, 1}, {4, 2}}, 4},
        {"either then don't care", false, {{9, 0}, {-1, CPinTable::kCmdEither}, {-1, CPinTable::kCmdDontCare}},
         {{9, 0}}, 9},
        {"trigger module cycles levels only", true, {{0, 0}, {0, 0}, {0, 0}}, {{0, 0}}, 0},
        {"trigger module two presses give low", true, {{0, 0}, {0, 0}}, {{0, 2}}, 0},
    };
    for (const Case& c : cases) {
        CPinTable t = AllDontCare();
        t.SetTriggerModule(c.triggerModule);
        for (const Step& s : c.steps) {
            if (s.pin >= 0)
                Press(t, s.pin);
            else
                t.MenuCommand(s.menu);
        }
        for (auto [pin, cond] : c.expect)
            EXPECT_EQ(t.Condition(pin), cond) << c.name << " pin " << pin;
        EXPECT_EQ(t.Selected(), c.selected) << c.name;
        int edges = 0;
        // This holds for every case, whatever its steps: no more than one of the pins may carry an
        // edge.
        for (int p = 0; p < CPinTable::kPins; ++p)
            edges += t.Condition(p) >= 3 ? 1 : 0;
        EXPECT_LE(edges, 1) << c.name;
    }
}

TEST(PinTable, UnavailablePinsIgnorePressesAndCellsAreStrict)
{
    CPinTable t = AllDontCare();
    // Three separate reasons to ignore a press: pin 6 has condition -1, pin 20 lies beyond 16
    // channels, and pin 2 is locked. The selection must stay on pin 0 for each.
    t.SetCondition(6, -1);
    t.SetChannelCount(16);
    t.SetLockedPin(2);
    for (int pin : {6, 20, 2}) {
        Press(t, pin);
        EXPECT_EQ(t.Selected(), 0) << pin;
    }
    const plat::PRect r = CPinTable::TriggerCell(15);  // port B, bit 7
    // Bits run from right to left, 45 pixels apart, so bit 7 starts at 470 - 315 = 155.
    EXPECT_EQ(r.left, 470 - 45 * 7);
    EXPECT_EQ(r.top, 94);
    // The left and right borders belong to no cell, so a press exactly on one finds no pin; one
    // pixel inside finds pin 15.
    EXPECT_EQ(CPinTable::PinAt(r.left, r.top + 5), -1);
    EXPECT_EQ(CPinTable::PinAt(r.left + 1, r.top + 1), 15);
    EXPECT_EQ(CPinTable::PinAt(r.right, r.top + 5), -1);
    EXPECT_EQ(CPinTable::FilterCell(15).top, 72);
}

TEST(TriggerModuleTimes, UnitsAreNsUsMsSAndBothChecksBoundTheTickRange)
{
    using trigger_module::CheckTime;
    struct Case {
        int unit;
        double value;
        bool ok;
        double corrected;
        long long ticks;
    };
    // A tick is 10 ns: 20 ns are 2 ticks, 1 us is 100 and 1.5 s are 150000000. The highest count
    // accepted is 4294967296, reached at 42949672960 ns; ten nanoseconds more are refused. A
    // refused time is replaced by 10 in ns and by 1 in the other units.
    const Case cases[] = {
        {0, 15, false, 10, 0},        {0, 20, true, 0, 2},          {0, 5, false, 10, 0},
        {0, 42949672960.0, true, 0, 4294967296LL}, {0, 42949672970.0, false, 10, 0},
        {0, 429496730, true, 0, 42949673},  // far above 42 949 672.96, still in the tick range
        {1, 1, true, 0, 100},         {1, 42949672.97, false, 1.0, 0},
        {2, 2, true, 0, 200000},      {2, 42949.8, false, 1.0, 0},
        {3, 1.5, true, 0, 150000000}, {3, 43, false, 1.0, 0},
    };
    for (const Case& c : cases) {
        const trigger_module::TimeCheck r = CheckTime(c.unit, c.value);
        EXPECT_EQ(r.ok, c.ok) << c.unit << " " << c.value;
        if (c.ok)
            EXPECT_EQ(r.ticks, c.ticks) << c.unit << " " << c.value;
        else
            EXPECT_DOUBLE_EQ(r.value, c.corrected) << c.unit << " " << c.value;
    }
    EXPECT_STREQ(trigger_module::kUnitNames[1], "us");
    EXPECT_STREQ(trigger_module::kUnitNames[2], "ms");
}
