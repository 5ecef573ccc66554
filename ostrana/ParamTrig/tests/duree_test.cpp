// The time controls: counts of 10 ns shown in the unit their size calls for, and read back
// from the unit the control shows.
#include "ostrana/param_trig.h"

#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace ostrana;

namespace {

// The micro sign as its two UTF-8 bytes. The letter s is not a hexadecimal digit, so it ends the
// escape.
const std::string kMicro = "\xC2\xB5s";

// Each test works on control 2, a lone numeric control labelled "ns". The model is reset before
// and after, so no panel or range passes from one test to the next.
class DureeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        panel = cvi::NewPanel(0, "t", 0, 0, 100, 100);
        cvi::NewCtrl(panel, cvi::CtrlKind::Numeric, 2, "ns", 10, 10);
    }
    void TearDown() override { cvi::ResetModel(); }
    double Num(cvi::Attr a)
    {
        double v = 0;
        cvi::GetCtrlAttribute(panel, 2, a, v);
        return v;
    }
    std::string Unit()
    {
        std::string l;
        cvi::GetCtrlAttribute(panel, 2, cvi::ATTR_LABEL_TEXT, l);
        return l;
    }
    double Shown()
    {
        double v = 0;
        cvi::GetCtrlVal(panel, 2, v);
        return v;
    }
    int panel = 0;
};

TEST_F(DureeTest, ACountShowsInTheUnitOfItsSize)
{
    // The step and the limits are in the shown unit too: the range of 4 to 1050000000 counts reads
    // 40 to 10500000000 in ns, but 0.04 to 10500000 in µs.
    struct Case {
        std::uint32_t count;
        double shown;
        const std::string unit;
        double step, lo, hi;
    } cases[] = {
        {4, 40, "ns", 10, 40, 10500000000.0},
        {99, 990, "ns", 10, 40, 10500000000.0},
        {100, 1, kMicro, 0.1, 0.04, 10500000},  // 1000 ns is not below 1000
        {100000, 1, "ms", 0.1, 0.00004, 10500},
        {1050000000, 10.5, "s", 0.1, 0.00000004, 10.5},
        {3000000000u, 30, "s", 0.1, 0.00000004, 10.5},  // above 2^31: unsigned, clamped by the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        MajCtrlDuree(panel, 2, c.count, 4, 1050000000);
        EXPECT_EQ(Unit(), c.unit);
        EXPECT_DOUBLE_EQ(Num(cvi::ATTR_INCR_VALUE), c.step);
        EXPECT_DOUBLE_EQ(Num(cvi::ATTR_MIN_VALUE), c.lo);
        EXPECT_DOUBLE_EQ(Num(cvi::ATTR_MAX_VALUE), c.hi);
        // Only the last case reaches the limit: 30 s is shown as 10.5 s.
        EXPECT_DOUBLE_EQ(Shown(), std::min(c.shown, c.hi));
    }
}

TEST_F(DureeTest, ATypedValueIsReadInTheShownUnitAndShownAgain)
{
    struct Case {
        const char* name;
        std::string unit;  // what the control shows when the value is typed
        double typed;
        std::uint32_t count;
        double reshown;
        std::string reunit;
    } cases[] = {
        {"1.2345 µs truncates to 123 counts", kMicro, 1.2345, 123, 1.23, kMicro},
        {"the single-byte micro sign reads alike", "\xB5s", 1.2345, 123, 1.23, kMicro},
        {"1.23 µs shown reads back as 123, not 122", kMicro, 1.23, 123, 1.23, kMicro},
        {"1000 µs becomes 1 ms", kMicro, 1000, 100000, 1, "ms"},
        {"2.5 ms", "ms", 2.5, 250000, 2.5, "ms"},
        {"10.5 s", "s", 10.5, 1050000000, 10.5, "s"},
        {"an unknown label is nanoseconds", "xs", 500, 50, 500, "ns"},
        {"990 ns stays in ns", "ns", 990, 99, 990, "ns"},
        {"15 ns truncates to a count, 10 ns", "ns", 15, 1, 10, "ns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvi::SetCtrlAttribute(panel, 2, cvi::ATTR_LABEL_TEXT, c.unit);
        cvi::SetCtrlAttribute(panel, 2, cvi::ATTR_MIN_VALUE, 0.0);
        cvi::SetCtrlAttribute(panel, 2, cvi::ATTR_MAX_VALUE, 1e12);
        cvi::SetCtrlVal(panel, 2, cvi::Value(c.typed));
        EXPECT_EQ(AffichageEtCalculDuree(panel, 2), c.count);
        EXPECT_NEAR(Shown(), c.reshown, 1e-9);
        EXPECT_EQ(Unit(), c.reunit);
        // In ns the field holds whole counts of 10 ns, and says so where a typed value is not one.
        int holds = -1;
        cvi::GetCtrlAttribute(panel, 2, cvi::ATTR_HOLDS_STEPS, holds);
        EXPECT_EQ(holds, c.reunit == "ns" ? 1 : 0);
    }
}

TEST_F(DureeTest, TheRangeFollowsTheValueIntoItsUnit)
{
    // The hold-off control's range 40 ns .. 10.5 s, read back from µs after a value in µs.
    MajCtrlDuree(panel, 2, 500, 4, 1050000000);
    // 500 counts show as 5 µs, so the control is in µs when 2000 is typed: 200000 counts, or 2 ms.
    cvi::SetCtrlVal(panel, 2, cvi::Value(2000.0));  // 2000 µs typed
    EXPECT_EQ(AffichageEtCalculDuree(panel, 2), 200000u);
    EXPECT_EQ(Unit(), "ms");
    // The limits are still 4 and 1050000000 counts, now expressed in ms.
    EXPECT_DOUBLE_EQ(Num(cvi::ATTR_MIN_VALUE), 0.00004);
    EXPECT_DOUBLE_EQ(Num(cvi::ATTR_MAX_VALUE), 10500);
}

} // namespace
