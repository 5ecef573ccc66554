// The Find Pulse Width search state: stepping through stretches in both
// directions against a plain loop over the transition list, the five modes,
// time widths cut to three decimals, the width texts, their checks and the
// count.
#include <gtest/gtest.h>

#include <random>

#include "find_pulse_search.h"
#include "find_test_support.h"

namespace velmora::findtest {
namespace {

constexpr const char* kFailed = "The search is failed!";

class PulseSearchTest : public FindDocTest {
protected:
    void SetUp() override
    {
        FindDocTest::SetUp();
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->GetParam().SetInternalFrequency(1000000);
        id = AddChannelRow("CLK", 0);
    }
    std::vector<int> Sequence(CPulseWidthSearch& s, bool forward, int limit = 10000)
    {
        std::vector<int> out;
        s.moveBar = [&out](int p, int) { out.push_back(p); };
        ClearBoxes();
        for (int i = 0; i < limit && s.Search(forward); ++i) {
        }
        s.moveBar = nullptr;
        return out;
    }
    CPulseWidthSearch Make(int mode, const char* min, const char* max)
    {
        CPulseWidthSearch s(doc.get());
        s.Controls().rowId = id;
        s.Controls().mode = mode;
        s.Controls().minText = min;
        s.Controls().maxText = max;
        return s;
    }
    int32_t id = -1;
};

TEST_F(PulseSearchTest, NextAndPreviousStepThroughEveryStretchOfAClock)
{
    std::vector<uint32_t> list;
    for (uint32_t p = 0; p < 1000; p += 2)
        list.push_back(p);
    doc->GetChannelAry(0) = list;
    CPulseWidthSearch s = Make(kPulseInRange, "1", "65535");
    const std::vector<int> forward = Sequence(s, true);
    ASSERT_EQ(forward.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(forward[i], static_cast<int>(list[i]));
    EXPECT_EQ(boxes, std::vector<std::string>{kFailed});
    // Previous walks back from the last match.
    std::vector<int> back = Sequence(s, false, 3);
    EXPECT_EQ(back, (std::vector<int>{996, 994, 992}));
    // Next after a backward match goes on forward.
    s.moveBar = [&](int p, int) { back.push_back(p); };
    ASSERT_TRUE(s.Search(true));
    EXPECT_EQ(back.back(), 994);
    EXPECT_EQ(s.Statistics(), static_cast<int>(list.size()));
}

TEST_F(PulseSearchTest, ModesMatchAPlainLoopOverRandomStretches)
{
    std::mt19937 rng(415);
    std::vector<uint32_t> list{0};
    while (list.back() < 900)
        list.push_back(list.back() + 1 + rng() % 6);
    doc->GetChannelAry(0) = list;
    struct Case {
        int mode;
        const char* min;
        const char* max;
    };
    const Case cases[] = {{kPulseInRange, "2", "4"}, {kPulseAbove, "4", "9"}, {kPulseEqual, "3", "9"},
                          {kPulseBelow, "3", "9"},   {kPulseMinValue, "1", "9"}};
    const int n = static_cast<int>(doc->GetRecordLength());
    for (const Case& c : cases) {
        std::vector<int> want;
        int minimum = 1 << 30;
        for (size_t i = 0; i < list.size(); ++i) {
            const int w = (i + 1 < list.size() ? static_cast<int>(list[i + 1]) : n) - static_cast<int>(list[i]);
            minimum = std::min(minimum, w);
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const int w = (i + 1 < list.size() ? static_cast<int>(list[i + 1]) : n) - static_cast<int>(list[i]);
            const int lo = std::atoi(c.min), hi = std::atoi(c.max);
            const bool m = c.mode == kPulseInRange  ? lo <= w && w <= hi
                           : c.mode == kPulseAbove  ? w > lo
                           : c.mode == kPulseEqual  ? w == lo
                           : c.mode == kPulseBelow  ? w < lo
                                                    : w == minimum;
            if (m)
                want.push_back(static_cast<int>(list[i]));
        }
        CPulseWidthSearch s = Make(c.mode, c.min, c.max);
        EXPECT_EQ(Sequence(s, true), want) << c.mode;
        EXPECT_EQ(s.Statistics(), static_cast<int>(want.size())) << c.mode;
    }
}

TEST_F(PulseSearchTest, EdgeCases)
{
    // A channel without transitions: nothing is examined.
    CPulseWidthSearch none = Make(kPulseInRange, "1", "65535");
    EXPECT_TRUE(Sequence(none, true).empty());
    EXPECT_EQ(boxes, std::vector<std::string>{kFailed});
    EXPECT_EQ(none.Statistics(), 0);

    // "<" never takes a stretch clipped to nothing at Ds.
    doc->GetChannelAry(0) = {0, 10, 20, 25, 40};
    doc->SetBarPos(3, 10);
    doc->SetBarPos(4, 100);
    doc->SetBarPos(1, 5);  // A outside Ds..Dp: Start At reads 0, and the stretch before Ds is empty
    CPulseWidthSearch below = Make(kPulseBelow, "6", "65535");
    below.Controls().startEntry = 1;
    EXPECT_EQ(Sequence(below, true), (std::vector<int>{20}));

    // "Min Value" with two stretches of the minimal width: Next finds one, then the other.
    doc->SetBarPos(3, 0);
    doc->GetChannelAry(0) = {0, 10, 13, 30, 33, 50};
    CPulseWidthSearch least = Make(kPulseMinValue, "1", "65535");
    EXPECT_EQ(Sequence(least, true), (std::vector<int>{10, 30}));
    EXPECT_EQ(least.Statistics(), 2);
}

TEST_F(PulseSearchTest, TimeWidthsAndTexts)
{
    CPulseWidthSearch s = Make(kPulseInRange, "0.5us", "1.5us");
    s.SetDisplayMode(CPulseWidthSearch::kTimeDisplay);
    // At 1 MHz a single-sample stretch is 1000 ns, inside; two samples are not.
    EXPECT_DOUBLE_EQ(s.ConvertWidth(1), 1000.0);
    EXPECT_TRUE(s.IsMatch(s.ConvertWidth(1)));
    EXPECT_FALSE(s.IsMatch(s.ConvertWidth(2)));
    // Widths are cut to three decimals of their own unit.
    doc->m_dSamplePeriod = 1e-6 / 3;
    EXPECT_DOUBLE_EQ(s.ConvertWidth(1), 333.333);
    EXPECT_DOUBLE_EQ(s.ConvertWidth(7), 2333.0);
    doc->m_dSamplePeriod = 1e-6;

    struct Case {
        const char* text;
        bool valid;
        double ns;
    };
    const Case cases[] = {{"10Us", true, 10000},  {"10 us", false, 0},   {"1.5ms", true, 1.5e6},
                          {"2s", true, 2e9},      {"1ks", true, 1e12},    {".5us", false, 0},
                          {"5.us", false, 0},     {"12", false, 0},       {"7ns", true, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPulseWidthSearch::IsTimeText(c.text), c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(CPulseWidthSearch::TimeTextToNs(c.text), c.ns) << c.text;
        }
    }
    s.ComputeLimits();
    EXPECT_EQ(s.LowerLimit(), "1us");
    EXPECT_EQ(s.UpperLimit(), "65.535ms");
    EXPECT_EQ(s.RangeMessage(), "Please enter the data between 1us and 65.535ms!");
    // "10 us" is refused and replaced by the limit; "10Us" stands.
    s.Controls().minText = "10 us";
    s.Controls().maxText = "10Us";
    ClearBoxes();
    EXPECT_FALSE(s.ValidateLimits());
    EXPECT_EQ(s.Controls().minText, "1us");
    EXPECT_EQ(s.Controls().maxText, "10Us");
    EXPECT_EQ(boxes, std::vector<std::string>{"Please enter the data between 1us and 65.535ms!"});
    EXPECT_TRUE(s.ValidateLimits());
    // Min not below Max in "In Range".
    s.Controls().minText = "20us";
    ClearBoxes();
    EXPECT_FALSE(s.ValidateLimits());
    EXPECT_EQ(s.Controls().minText, "1us");
    EXPECT_EQ(boxes, std::vector<std::string>{"The min. value must be less than the max. value."});

    // Sample display: 1..65535, "1" and "65535" after a refusal.
    CPulseWidthSearch n = Make(kPulseAbove, "0", "70000");
    ClearBoxes();
    EXPECT_FALSE(n.ValidateLimits());
    EXPECT_EQ(n.Controls().minText, "1");
    EXPECT_EQ(n.Controls().maxText, "65535");
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Please enter the data between 1 and 65535!");

    // Switching the display converts the texts.
    EXPECT_EQ(n.SamplesToTimeText(1500), "1.500ms");
    EXPECT_EQ(n.SamplesToTimeText(2), "2us");
    EXPECT_EQ(n.TimeTextToSamples("2.5us"), 3);
    EXPECT_EQ(n.TimeTextToSamples("1ns"), 1);
    n.Controls().minText = "3";
    n.Controls().maxText = "2000";
    n.SetDisplayMode(CPulseWidthSearch::kTimeDisplay);
    n.SyncWithDocument();
    EXPECT_EQ(n.Controls().minText, "3us");
    EXPECT_EQ(n.Controls().maxText, "2ms");
    n.SetDisplayMode(CPulseWidthSearch::kSampleDisplay);
    n.SyncWithDocument();
    EXPECT_EQ(n.Controls().minText, "3");
    EXPECT_EQ(n.Controls().maxText, "2000");
}

TEST_F(PulseSearchTest, TimeDisplaySearchAndNewCapture)
{
    doc->GetChannelAry(0) = {0, 1, 3, 4, 6};
    CPulseWidthSearch s = Make(kPulseEqual, "1us", "65.535ms");
    s.SetDisplayMode(CPulseWidthSearch::kTimeDisplay);
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{0, 3}));
    EXPECT_EQ(s.Statistics(), 2);
    // A finished run makes the next search start at its bar again.
    doc->m_bSearchRestart = true;
    EXPECT_TRUE(s.TakeRestart());
    EXPECT_FALSE(doc->m_bSearchRestart.load());
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{0, 3}));
    // While a capture runs the commands do nothing.
    doc->m_bRunning = true;
    ClearBoxes();
    EXPECT_FALSE(s.Search(true));
    EXPECT_EQ(s.Statistics(), -1);
    EXPECT_TRUE(boxes.empty());
    doc->m_bRunning = false;
}

}  // namespace
}  // namespace velmora::findtest
