// The Find window's search state: whole Next/Previous sequences of the edge and
// level conditions against a per-sample reference (with Ds/Dp, an invalid
// lead-in and the analytic range), the value fields of a plain bus, bus value
// conditions, entry errors, the match count and chains of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "find_search.h"
#include "param_class.h"
#include "find_test_support.h"

namespace velmora::findtest {
namespace {

// The text of the box that ends an exhausted search. Tests compare the whole boxes vector with it,
// so a second box or another wording fails as well.
constexpr const char* kFailed = "The search is failed!";

// Sequence drives a search until it fails and turns its bar moves into a list, so a test can
// compare a whole run at once. The position lives in the search object, so a second call on the
// same object goes on from where the first one ended unless SetFirstSearch comes between.
class FindSearchTest : public FindDocTest {
protected:
    // Every position Next (or Previous) reports until the search fails.
    std::vector<int> Sequence(CFindSearch& s, bool forward, int limit = 10000)
    {
        std::vector<int> out;
        // Matches are collected through the callback because Search itself returns just success or
        // failure. The expected bar is 1, so a test that sets another movedBar cannot use this
        // helper.
        s.moveBar = [&out](int p, int bar) {
            EXPECT_EQ(bar, 1);
            out.push_back(p);
        };
        // Old messages go first, so that afterwards boxes holds those of this run alone, including
        // the one from the final failing call.
        ClearBoxes();
        // The body is empty because Search does the work and moveBar records it. The limit ends
        // the loop if a faulty search keeps succeeding without moving on.
        for (int i = 0; i < limit && s.Search(forward); ++i) {
        }
        // The callback holds a reference to the local vector, and the search object outlives this
        // call, so it must be dropped before returning.
        s.moveBar = nullptr;
        return out;
    }
};

// Levels of a transition list per sample: low before the first entry, high on even spans.
std::vector<int> LevelsOf(const std::vector<uint32_t>& list, int n)
{
    // One entry more than n, because position n itself can be a bar position and is indexed by the
    // callers.
    std::vector<int> level(static_cast<size_t>(n) + 1, 0);
    // Entry i rules from its own position up to the next entry, and the last one up to n. With {0,
    // 10, 20} and n = 30, samples 0 to 9 are high, 10 to 19 low and 20 to 30 high. An empty list
    // leaves everything low.
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t to = i + 1 < list.size() ? list[i + 1] : static_cast<uint32_t>(n) + 1;
        for (uint32_t p = list[i]; p < to && p <= static_cast<uint32_t>(n); ++p)
            level[p] = (i & 1) ? 0 : 1;
    }
    return level;
}

// Where the samples change to a level the condition looks for, in [0, n].
std::vector<int> StartsOf(const std::vector<int>& level, int condition)
{
    // The result is ascending, which the backward reference relies on when it walks it in reverse.
    std::vector<int> out;
    for (size_t p = 0; p < level.size(); ++p) {
        // Sample 0 is compared with the opposite of its own level, so it always counts as a
        // change. A list without transitions therefore has one start at 0, which suits falling,
        // low and either.
        const int before = p == 0 ? 1 - level[0] : level[p - 1];
        if (level[p] == before)
            continue;
        // Rising and high look for the same starts, as do falling and low. What sets edges and
        // levels apart is how the caller treats a span already running at the start position.
        const bool want = condition == kFindEither || ((condition == kFindRising || condition == kFindHigh)
                                                           ? level[p] == 1
                                                           : level[p] == 0);
        if (want)
            out.push_back(static_cast<int>(p));
    }
    return out;
}

// Walks back to the first sample of the run that holds s. For runs 0 to 9 and 10 to 19, s = 15
// gives 10, and s = 10 gives 10 too. s must be a valid index of level.
int RunStart(const std::vector<int>& level, int s)
{
    while (s > 0 && level[static_cast<size_t>(s) - 1] == level[static_cast<size_t>(s)])
        --s;
    return s;
}

TEST_F(FindSearchTest, NextAndPreviousSequencesMatchAPerSampleReference)
{
    // A fixed seed gives the same lists and bars on every run, so the round number in a failure
    // message is enough to reproduce it.
    std::mt19937 rng(69);
    const int n = 400;
    SetLength(n);
    const int32_t id = AddChannelRow("CH0", 0);
    for (int round = 0; round < 60; ++round) {
        // Lists begin at sample 0, as the sample decoding writes them.
        std::vector<uint32_t> list{0};
        // Each sample after 0 becomes a transition with a chance of one in nine, which gives many
        // short spans for the bars to fall into or exactly onto the border of.
        for (uint32_t p = 1; p < static_cast<uint32_t>(n); ++p)
            if (rng() % 9 == 0)
                list.push_back(p);
        doc->GetChannelAry(0) = list;
        // Ds lies in 0 to 149 and Dp in 250 to 399, so the range is never empty. The lead-in goes
        // up to 199 and can end on either side of Ds, but stays below Dp.
        const int d = static_cast<int>(rng() % 150), pEnd = 250 + static_cast<int>(rng() % 150);
        // The periods 3 and 4 make the two settings occur apart and together: round 0 is analytic
        // only, round 1 has a lead-in only, and round 9 has both.
        const bool analytic = round % 3 == 0;
        const bool unknown = round % 4 == 1;
        const int lead = unknown ? static_cast<int>(rng() % 200) : 0;
        doc->SetBarPos(3, d);
        doc->SetBarPos(4, pEnd);
        doc->m_bAnalyticRange = analytic;
        doc->SetHasUnknowSamples(unknown);
        doc->SetUnknowSize(lead);
        const std::vector<int> level = LevelsOf(list, n);
        // The loop and the edge test below depend on the order of the condition constants: the
        // edge conditions up to kFindEither, then the levels up to kFindLow.
        for (int condition = kFindRising; condition <= kFindLow; ++condition) {
            const std::string where = "round " + std::to_string(round) + " condition " + std::to_string(condition);
            const bool edge = condition <= kFindEither;
            const std::vector<int> starts = StartsOf(level, condition);
            // The search begins at whichever is later, Ds or the end of the lead-in. With Ds 40
            // and a lead-in of 120 it begins at 120.
            const int s = std::max(d, lead);
            // Forward from Ds (the lead-in skipped) to Dp.
            std::vector<int> want;
            // A level condition also reports the span already running at s, provided it began
            // earlier. If it begins exactly at s, that is the current position and is passed over.
            // An edge condition does not look back. For a high run from 20 and s = 25 the
            // reference expects 25 first, because a match is never placed before Ds or inside the
            // lead-in.
            const int r = RunStart(level, s);
            const bool spanMatches = std::find(starts.begin(), starts.end(), r) != starts.end();
            if (!edge && spanMatches && r != s)
                want.push_back(std::max({r, d, lead}));
            // The lower end is exclusive and the upper end inclusive, so an edge on Dp is still
            // found going forward.
            for (int x : starts)
                if (x > s && x <= pEnd)
                    want.push_back(x);
            // A fresh object for each direction, since a used one would go on from its last match
            // instead of from the bar.
            CFindSearch fwd(doc.get(), 1);
            fwd.Controls().rowId = id;
            fwd.Controls().condition = condition;
            EXPECT_EQ(Sequence(fwd, true), want) << where << " forward";
            EXPECT_EQ(boxes, std::vector<std::string>{kFailed}) << where;
            // Backward from Dp down to the span holding the lower end.
            const int lower = std::max({d, lead, analytic ? d : 0});
            std::vector<int> back;
            // Going back, the run that holds the lower end still counts, for edges as well as
            // levels, although it may have begun before that end.
            const int lowStart = RunStart(level, lower);
            // The reverse walk gives the order in which Previous reports. A match on Dp itself is
            // left out, unlike going forward. One before the lower end is moved up to it: a run
            // from 20 with the lower end at 25 is expected at 25.
            for (auto it = starts.rbegin(); it != starts.rend(); ++it)
                if (*it >= lowStart && *it < pEnd)
                    back.push_back(std::max({*it, d, lead}));
            CFindSearch bwd(doc.get(), 1);
            bwd.Controls().rowId = id;
            bwd.Controls().condition = condition;
            EXPECT_EQ(Sequence(bwd, false), back) << where << " backward";
        }
    }
}

// One search over a single channel. The list holds transition positions, with the first entry
// going high, and want holds the matches in the order they are reported.
struct ChannelCase {
    const char* name;
    std::vector<uint32_t> list;
    int condition;
    int start, end;  // bars A and B as Start At and End At
    bool forward;
    std::vector<int> want;
};

TEST_F(FindSearchTest, ChannelEdgeCases)
{
    // Ds stays at 0 here, so a span is reported at its true start even when that lies left of
    // Start At: with A at 25, high gives 20 and then 40. Forward includes End At (rising up to 40
    // gives 20, 40), while backward leaves it out (from 40 it gives 20, 0). An empty list is one
    // low span from 0, so low finds 0 and rising finds nothing. With both bars at 30 there is
    // nothing to report.
    const ChannelCase cases[] = {
        // Start exactly on a rising edge: the next rising edge is the first one reported.
        {"rising on start", {0, 10, 20, 30, 40, 50}, kFindRising, 20, 100, true, {40}},
        // Start before the first transition: that transition is skipped too.
        {"before first", {10, 20, 30, 40}, kFindRising, 5, 100, true, {30}},
        {"high inside span", {0, 10, 20, 30, 40, 50}, kFindHigh, 25, 100, true, {20, 40}},
        {"high on span start", {0, 10, 20, 30, 40, 50}, kFindHigh, 20, 100, true, {40}},
        {"rising at end", {0, 10, 20, 30, 40, 50}, kFindRising, 0, 40, true, {20, 40}},
        {"either", {0, 10, 20, 30}, kFindEither, 0, 100, true, {10, 20, 30}},
        {"backward below start", {0, 10, 20, 30, 40, 50}, kFindRising, 25, 45, false, {40, 20}},
        {"backward at end", {0, 10, 20, 30, 40, 50}, kFindRising, 0, 40, false, {20, 0}},
        {"no transitions, low", {}, kFindLow, 5, 100, true, {0}},
        {"no transitions, rising", {}, kFindRising, 5, 100, true, {}},
        {"no transitions, back low", {}, kFindLow, 5, 100, false, {0}},
        {"no transitions, back falling", {}, kFindFalling, 5, 100, false, {0}},
        {"no transitions, back either", {}, kFindEither, 5, 100, false, {0}},
        {"no transitions, back high", {}, kFindHigh, 5, 100, false, {}},
        {"same position", {0, 10, 20}, kFindEither, 30, 30, true, {}},
    };
    const int32_t id = AddChannelRow("CH0", 0);
    for (const ChannelCase& c : cases) {
        // The row is added once and its transition list replaced for each case, so the row id
        // stays valid throughout.
        doc->GetChannelAry(0) = c.list;
        doc->SetBarPos(1, c.start);
        doc->SetBarPos(2, c.end);
        CFindSearch s(doc.get(), 1);
        s.Controls().rowId = id;
        s.Controls().condition = c.condition;
        // Entries 1 and 2 select bars 1 and 2, placed just above, instead of the Ds and Dp the
        // other channel tests use.
        s.Controls().startEntry = 1;
        s.Controls().endEntry = 2;
        EXPECT_EQ(Sequence(s, c.forward), c.want) << c.name;
        EXPECT_EQ(boxes, std::vector<std::string>{kFailed}) << c.name;
    }
}

TEST_F(FindSearchTest, PreviousStepsBackAfterNextAndWhenFoundMovesItsOwnBar)
{
    const int32_t id = AddChannelRow("CH0", 0);
    // Entries with an even index are rising edges: 0, 20, 40 and 60. The one at 0 is where the
    // search starts, so the first Next gives 20.
    doc->GetChannelAry(0) = {0, 10, 20, 30, 40, 50, 60};
    CFindSearch s(doc.get(), 1);
    s.Controls().rowId = id;
    s.Controls().condition = kFindRising;
    s.Controls().movedBar = 6;  // the entry's own bar, whatever stands before it
    std::vector<std::pair<int, int>> moves;
    s.moveBar = [&](int p, int bar) { moves.push_back({p, bar}); };
    ASSERT_TRUE(s.Search(true));
    ASSERT_TRUE(s.Search(true));
    ASSERT_TRUE(s.Search(true));
    ASSERT_TRUE(s.Search(false));
    ASSERT_TRUE(s.Search(false));
    // Previous continues from the last match, so after 60 it gives 40 and does not repeat 60. Each
    // move carries bar 6, the value of movedBar.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{20, 6}, {40, 6}, {60, 6}, {40, 6}, {20, 6}}));
    // A row the document no longer holds is never read: nothing happens.
    doc->RemoveViewItem(0);
    ClearBoxes();
    // False without a box tells a missing row apart from an exhausted search, which would show
    // kFailed.
    EXPECT_FALSE(s.Search(true));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FindSearchTest, AddressCountsFromTheTriggerSample)
{
    CParamClass& param = doc->GetParam();
    param.SetTriggerPercent(50);
    param.m_bRunTriggerPageMode = 0;
    param.m_nRunTriggerDelay = 0;
    // With 1000 samples and the trigger at 50 percent, address 0 falls on sample 499. The address
    // is the position less 499, so 500 gives 1 and 0 gives -499.
    EXPECT_EQ(TriggerRelativeAddress(*doc, 499), 0);
    EXPECT_EQ(TriggerRelativeAddress(*doc, 500), 1);
    EXPECT_EQ(TriggerRelativeAddress(*doc, 0), -499);
    // With trigger pages the index counts from bar T of the last page.
    param.m_bRunTriggerPageMode = 1;
    param.m_nRunTriggerPage = 3;
    doc->SetBarPos(0, 100);
    // Two full pages of 1000 samples come before page 3, and 150 lies 50 samples after bar T at
    // 100: 2 * 1000 + 50 = 2050.
    EXPECT_EQ(TriggerRelativeAddress(*doc, 150), 2050);
    // Page mode must be off again, or the address text at the end of the test would count from bar
    // T.
    param.m_bRunTriggerPageMode = 0;
    // The analytic range moves a match below Ds to Ds, and the read-out follows it.
    const int32_t id = AddChannelRow("CH0", 0);
    // The channel is low from 100 to 599, and Ds at 200 falls inside that span. The match is moved
    // from 100 to 200, and its address is 200 - 499 = -299.
    doc->GetChannelAry(0) = {0, 100, 600};
    doc->SetBarPos(3, 200);
    doc->m_bAnalyticRange = true;
    CFindSearch s(doc.get(), 1);
    s.Controls().rowId = id;
    s.Controls().condition = kFindLow;
    int at = -1;
    s.moveBar = [&](int p, int) { at = p; };
    ASSERT_TRUE(s.Search(true));
    EXPECT_EQ(at, 200);
    EXPECT_EQ(s.GetAddressText(), "Address: -299");
}

// ---------------------------------------------------------------- value fields

TEST_F(FindSearchTest, FullRangeTextsAndLimitsOfAnEightChannelBus)
{
    // One bus format with the texts of its smallest and largest value, and the number of
    // characters the entry field takes, which is the length of the longer text: 4 for "-127".
    struct Case {
        int format;
        const char* min;
        const char* max;
        int limit;
    };
    // Format 5 spends the top bit of the 8 on the sign, which leaves 7 bits and so 127 on either
    // side. In format 4 the maximum is a single character with the byte value 255.
    const Case cases[] = {
        {1, "00", "FF", 2},
        {2, "000", "255", 3},
        {5, "-127", "+127", 4},
        {3, "00000000", "11111111", 8},
        {4, "0", "\xFF", 1},
    };
    AddBus("BUS", 8);
    // One search object serves all formats, so the texts and limits have to follow each
    // SetValueFormat call.
    CFindSearch s(doc.get(), 1);
    s.Controls().rowId = lastBusId;
    for (const Case& c : cases) {
        s.SetValueFormat(c.format);
        EXPECT_EQ(s.MinValueText(), c.min) << c.format;
        EXPECT_EQ(s.MaxValueText(), c.max) << c.format;
        EXPECT_EQ(s.GetValueTextLimit(), c.limit) << c.format;
    }
    // The result is the index of the first character the format refuses, or -1 if it takes them
    // all. Characters are judged singly, not the form of the number: "-5+" passes here although it
    // is no valid signed decimal. Format 3 lets the x of a prefix through but refuses the 2 in
    // "12" at index 1.
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("1f", 1), -1);
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("1g", 1), 1);
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("1x0", 3), -1);
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("12", 3), 1);
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("-5+", 5), -1);
    EXPECT_EQ(CFindSearch::FindRefusedCharacter("#", 4), -1);
}

// ---------------------------------------------------------------- bus values

TEST_F(FindSearchTest, PlainBusValuesConditionsAndEntryErrors)
{
    TestBus* bus = AddBus("BUS", 32);
    // The values at 10 and 30 fill all 32 bits. They are stored as 64-bit numbers, so they stay
    // positive and must compare as the largest unsigned value, not as -1.
    bus->records = {{0, 1, 0}, {10, 0xFFFFFFFF, 0}, {20, 5, 0}, {30, 0xFFFFFFFF, 0}, {40, 7, 0}};
    CFindSearch s(doc.get(), 1);
    s.SetValueFormat(1);
    s.Controls().rowId = lastBusId;
    s.Controls().condition = kFindEqual;
    s.Controls().minText = "FFFFFFFF";
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{10, 30}));
    s.Controls().condition = kFindInRange;
    s.Controls().minText = "0";
    s.Controls().maxText = "FFFFFFFF";
    // Both limits belong to the range, so all five records count. The count covers the whole span
    // between the bars, although the search object already stands on its last match.
    EXPECT_EQ(s.Statistics(), 5);
    s.Controls().condition = kFindNotInRange;
    s.Controls().minText = "2";
    s.Controls().maxText = "6";
    // The values 1, 0xFFFFFFFF (twice) and 7 lie outside 2 to 6. Only the 5 lies inside.
    EXPECT_EQ(s.Statistics(), 4);

    // An empty Min: the upper-cased range text with its hint, and no second box.
    s.Controls().condition = kFindEqual;
    s.Controls().minText = "";
    // The entries changed after an earlier run, so the next Search has to begin anew instead of
    // continuing from the last match.
    s.SetFirstSearch();
    ClearBoxes();
    EXPECT_FALSE(s.Search(true));
    EXPECT_EQ(boxes, std::vector<std::string>{"RANGE IS '0~9 || A~F'\n\n(MIN:0, MAX:FFFFFFFF)"});
    ClearBoxes();
    // An entry error gives -1, which keeps it apart from a valid search that counts 0.
    EXPECT_EQ(s.Statistics(), -1);
    EXPECT_EQ(captions, std::vector<std::string>{"Error Message"});

    // Min above Max: the warning, the Min field selected, nothing more.
    int selected = 0;
    s.selectMinField = [&] { ++selected; };
    s.Controls().condition = kFindInRange;
    // The limits are compared as numbers: hexadecimal 10 is 16 and exceeds 5, whereas as plain
    // text "10" would sort before "5".
    s.Controls().minText = "10";
    s.Controls().maxText = "5";
    s.SetFirstSearch();
    ClearBoxes();
    EXPECT_FALSE(s.Search(true));
    EXPECT_EQ(boxes, std::vector<std::string>{"the least value is bigger than the max!"});
    EXPECT_EQ(selected, 1);

    // Complement never gives an entry error.
    doc->SetValueFormat(7);
    s.Controls().condition = kFindEqual;
    s.Controls().minText = "zz";
    ClearBoxes();
    s.SetFirstSearch();
    // The result does not matter here. The search may end with the failed box, so the loop checks
    // just that no box carries a range text.
    s.Search(true);
    for (const std::string& b : boxes)
        EXPECT_EQ(b.find("RANGE"), std::string::npos) << b;
}

TEST_F(FindSearchTest, PlainBusValueInEachFormat)
{
    struct Case {
        int format;
        const char* text;
    };
    // 0x5A in the seven formats of an 8-channel bus (Gray code of 0x5A is 0x77).
    const Case cases[] = {{1, "5A"}, {2, "90"}, {3, "01011010"}, {4, "Z"}, {5, "90"}, {6, "01110111"}, {7, "01011010"}};
    TestBus* bus = AddBus("BUS", 8);
    // 0xDA differs from 0x5A in the top bit alone. A search that dropped the sign in format 5, or
    // compared just seven bits, would wrongly report 20 as well.
    bus->records = {{0, 0x11, 0}, {10, 0x5A, 0}, {20, 0xDA, 0}, {30, 0x5A, 0}};
    for (const Case& c : cases) {
        CFindSearch s(doc.get(), 1);
        // The document and the search object each have a format of their own, and the test sets
        // both to the same value.
        doc->SetValueFormat(c.format);
        s.SetValueFormat(c.format);
        s.Controls().rowId = lastBusId;
        s.Controls().minText = c.text;
        EXPECT_EQ(Sequence(s, true), (std::vector<int>{10, 30})) << c.format;
        EXPECT_EQ(s.Statistics(), 2) << c.format;
    }
}

TEST_F(FindSearchTest, EntryErrorTextsByFormat)
{
    struct Case {
        int format;
        bool counting;
        const char* text;
    };
    // The counting flag picks Statistics instead of Search. In format 3 the two word the upper
    // limit differently: 255 when counting, 11111111 when searching. The ASCII text names the
    // printable limits 33 (!) and 126 (~) and has no line breaks.
    const Case cases[] = {
        {2, false, "RANGE IS '0~9'\n\n(MIN:0, MAX:255)"},
        {3, false, "RANGE IS '0~1'\n\n(MIN:0, MAX:11111111)"},
        {3, true, "RANGE IS '0~1'\n\n(MIN:0, MAX:255)"},
        {4, false, "RANGE IS ASCII (33-126)(MIN:!, MAX:~)"},
        {1, false, "RANGE IS '0~9 || A~F'\n\n(MIN:0, MAX:FF)"},
    };
    TestBus* bus = AddBus("BUS", 8);
    bus->records = {{0, 1, 0}};
    for (const Case& c : cases) {
        CFindSearch s(doc.get(), 1);
        doc->SetValueFormat(c.format);
        s.SetValueFormat(c.format);
        s.Controls().rowId = lastBusId;
        s.Controls().minText = "";
        ClearBoxes();
        if (c.counting)
            s.Statistics();
        else
            s.Search(true);
        EXPECT_EQ(boxes, std::vector<std::string>{c.text}) << c.format;
    }
}

TEST_F(FindSearchTest, DecodedBusKindsAndValues)
{
    TestBus* bus = AddBus("UART", 1, 8);
    bus->protocol = true;
    // Width 0 marks an event that carries no value, such as START. The 8-bit items are fields
    // whose value can be searched.
    bus->items = {{3000, "START", 0}, {4000, "ADDRESS", 8}, {4001, "DATA", 8}, {3001, "ACK", 0}};
    // 0x32 appears once as an address and once as data, so a search that ignored the kind would
    // count two records instead of one.
    bus->records = {{0, 0, 3000}, {10, 0x32, 4000}, {20, 0x32, 4001}, {30, 0, 3000}, {40, 0x20, 4001}};
    CFindSearch s(doc.get(), 1);
    s.Controls().rowId = lastBusId;
    doc->SetValueFormat(1);
    // A kind of its own alone: every record of that kind.
    s.Controls().busItemKind = 3000;
    s.Controls().minText = "";
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{30}));  // the record at Start At itself is the current position
    // The count takes in the record at Start At, which Next passed over, so it is 2 where the
    // sequence above has one entry.
    EXPECT_EQ(s.Statistics(), 2);
    // A value kind compares the kind first: the address field of the same value is left.
    s.Controls().busItemKind = 4001;
    s.Controls().condition = kFindEqual;
    s.Controls().minText = "20";
    s.SetFirstSearch();
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{40}));
    s.Controls().minText = "32";
    EXPECT_EQ(s.Statistics(), 1);
    // The entry error of a decoded field has no hint.
    s.Controls().minText = "";
    ClearBoxes();
    s.SetFirstSearch();
    EXPECT_FALSE(s.Search(true));
    // Unlike the plain bus, the message stops after the line breaks and gives no MIN and MAX.
    EXPECT_EQ(boxes, std::vector<std::string>{"RANGE IS '0~9 || A~F'\n\n"});
    EXPECT_EQ(captions, std::vector<std::string>{"Error Message"});
    // A bus the document dropped is never read.
    doc->DeleteAllBuses();
    ClearBoxes();
    // The bus pointer from above is dangling by now. The search still holds the row id and must
    // notice that no bus belongs to it, without showing a box.
    EXPECT_EQ(s.Statistics(), -1);
    EXPECT_FALSE(s.Search(true));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FindSearchTest, SignedDecimalEntriesAndValues)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // A valid text is an optional leading sign and digits without a leading zero. Zero is accepted
    // just as "0", so "-0" is refused.
    const Case cases[] = {{"-0", false}, {"+05", false}, {"007", false}, {"-5", true},
                          {"+5", true},  {"5", true},    {"0", true},    {"", false},  {"5-", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CFindSearch::IsSignedDecimalText(c.text), c.ok) << c.text;
    // The top bit is the sign and the other seven are the magnitude: 0x85 is sign 1 and magnitude
    // 5, so -5. Read as two's complement it would be -123.
    EXPECT_EQ(CFindSearch::SignMagnitudeValue(0x85, 8), -5);
    EXPECT_EQ(CFindSearch::SignMagnitudeValue(0x05, 8), 5);

    TestBus* bus = AddBus("BUS", 8);
    bus->records = {{0, 1, 0}, {10, 0x85, 0}, {20, 0x05, 0}};
    CFindSearch s(doc.get(), 1);
    s.SetValueFormat(5);
    doc->SetValueFormat(5);
    s.Controls().rowId = lastBusId;
    s.Controls().minText = "-5";
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{10}));
    s.Controls().minText = "007";
    ClearBoxes();
    EXPECT_EQ(s.Statistics(), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Input Error."});
}

TEST_F(FindSearchTest, CountIncludesTheRecordCoveringStartAt)
{
    TestBus* bus = AddBus("BUS", 8);
    // A record lasts until the next one begins, so the 4 at 10 still holds at bar A (15). The 4 at
    // 30 begins after bar B (25) and is not counted.
    bus->records = {{0, 3, 0}, {10, 4, 0}, {20, 3, 0}, {30, 4, 0}};
    doc->SetBarPos(1, 15);  // A
    doc->SetBarPos(2, 25);  // B
    CFindSearch s(doc.get(), 1);
    s.SetValueFormat(2);
    s.Controls().rowId = lastBusId;
    s.Controls().minText = "4";
    s.Controls().startEntry = 1;  // A
    s.Controls().endEntry = 2;    // B
    EXPECT_EQ(s.Statistics(), 1);  // the record at 10 covers A
    // The first Next reports that record at its own start, left of Start At.
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{10}));
    s.Controls().endEntry = 1;  // A to A
    // A range of no length counts nothing, even though the record at 10 covers that position.
    EXPECT_EQ(s.Statistics(), 0);
}

// ---------------------------------------------------------------- chains

TEST_F(FindSearchTest, ChainTextsParse)
{
    // One chain text with the expected outcome. A null box means no message may appear, which also
    // holds for the refused empty text.
    struct Case {
        const char* text;
        int format;
        bool ok;
        std::vector<std::string> list;
        const char* box;
    };
    // The prefix is dropped in either case, but a lower-case hex digit is refused. The escaped
    // bytes must end up as the plain comma and question mark shown in the expected list. The
    // literal is split before "50" because a hex escape would otherwise take those digits in as
    // well. A trailing comma leaves an empty entry and is an error.
    const Case cases[] = {
        {"0x32,0X45", 1, true, {"32", "45"}, nullptr},
        {"0x2a", 1, false, {}, "Please input a hexadecimal value"},
        {"32,?,50", 2, true, {"32", "?", "50"}, nullptr},
        {"32\xEF\xBC\x8C\xEF\xBC\x9F\xEF\xBC\x8C" "50", 2, true, {"32", "?", "50"}, nullptr},
        {"1,2,", 2, false, {}, "Please input a decimal value"},
        {"101,12", 3, false, {}, "Please input a binary value"},
        {"", 1, false, {}, nullptr},
    };
    AddBus("BUS", 8);
    for (const Case& c : cases) {
        CFindSearch s(doc.get(), 1);
        s.SetValueFormat(c.format);
        s.Controls().rowId = lastBusId;
        ClearBoxes();
        EXPECT_EQ(s.ParseChainText(c.text), c.ok) << c.text;
        // The list is compared after a success only. What a refused text leaves in it is not fixed
        // here.
        if (c.ok) {
            EXPECT_EQ(s.ChainList(), c.list) << c.text;
        }
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.text;
    }
    CFindSearch s(doc.get(), 1);
    s.SetValueFormat(5);
    s.Controls().rowId = lastBusId;
    // Signed decimal chains have a parser of their own, which applies the rule against leading
    // zeros to each entry and still takes the wildcard.
    EXPECT_TRUE(s.ParseSignedChainText("-5,?,7"));
    EXPECT_FALSE(s.ParseSignedChainText("-5,7,"));
    EXPECT_FALSE(s.ParseSignedChainText("007,1"));
    s.Controls().chainMode = true;
    s.Controls().chainText = "1,007";
    ClearBoxes();
    // Checking the entries happens before any searching, so one bad element in the chain stops the
    // whole search with one box.
    EXPECT_FALSE(s.PrepareSearch());
    EXPECT_EQ(boxes, std::vector<std::string>{"Input Error."});
}

TEST_F(FindSearchTest, PlainChainsOverlapOnNextAndCountWithoutOverlap)
{
    TestBus* bus = AddBus("BUS", 8);
    // Values 1 1 1 2 32 9 50 32 50 50 at 0, 10, 20, ...
    const int64_t values[] = {1, 1, 1, 2, 0x32, 9, 0x50, 0x32, 0x50, 0x50};
    for (int i = 0; i < 10; ++i)
        bus->records.push_back({static_cast<uint32_t>(10 * i), values[i], 0});
    CFindSearch s(doc.get(), 1);
    s.SetValueFormat(1);
    s.Controls().rowId = lastBusId;
    s.Controls().chainMode = true;
    s.Controls().chainText = "1,1";
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{0, 10}));  // overlapping
    // After a match the count goes on behind it: the pair at 0 and 10 is used up, and 20 starts
    // with 1, 2, which does not match.
    EXPECT_EQ(s.Statistics(), 1);                             // non-overlapping
    s.Controls().chainText = "32,?,50";
    s.SetFirstSearch();
    // The wildcard stands for exactly one record: 32, 9, 50 begins at 40, and 32, 50, 50 begins at
    // 70.
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{40, 70}));
    EXPECT_EQ(s.Statistics(), 2);
    s.Controls().chainText = "0X32,0x50";
    s.SetFirstSearch();
    // At 40 the 32 is followed by 9, so the pair at 70 and 80 is the sole match. SetFirstSearch is
    // needed because the run before ended on 70, and Previous would start from there.
    EXPECT_EQ(Sequence(s, false), (std::vector<int>{70}));
    // With the hidden condition list on "!=", values never match; wildcards do.
    s.Controls().condition = kFindNotEqual;
    EXPECT_EQ(s.Statistics(), 0);
    s.Controls().chainText = "?,?";
    // Ten records, taken two at a time without overlap, give 5.
    EXPECT_EQ(s.Statistics(), 5);
}

TEST_F(FindSearchTest, DecodedChainsByNameAndValue)
{
    TestBus* bus = AddBus("IIC", 2, 9);
    bus->protocol = true;
    bus->items = {{3000, "START", 0}, {4000, "ADDRESS", 8}, {4001, "DATA", 8}, {3001, "ACK", 0}};
    // The kind 9999 at the end has no packet item, so the chain search also meets a record whose
    // name cannot be looked up.
    bus->records = {{0, 0, 3000},    {10, 0x2A, 4000}, {20, 0x20, 4001}, {30, 0, 3000},
                    {40, 0x2A, 4000}, {50, 0, 3001},   {60, 0x20, 4001}, {70, 0, 9999}};
    CFindSearch s(doc.get(), 1);
    doc->SetValueFormat(1);
    s.Controls().rowId = lastBusId;
    s.Controls().chainMode = true;
    s.Controls().chainText = "ADDRESS:0X2A,DATA:0X20";
    EXPECT_EQ(Sequence(s, true), (std::vector<int>{10}));  // the ACK between breaks the second
    // The wildcard takes the ACK at 50, so the chain matches from 40. From 10 it fails, as the
    // third record is a START. The escaped bytes serve as the colon between name and value, and
    // the literal is split so that the hex escape does not take in the 0.
    s.Controls().chainText = "ADDRESS\xEF\xBC\x9A" "0X2A,?,DATA:0X20";
    EXPECT_EQ(s.Statistics(), 1);
    s.Controls().chainText = "DATA";  // a bare name never matches a value field
    EXPECT_EQ(s.Statistics(), 0);
    s.Controls().chainText = "START";
    // An item of width 0 has no value to give, so its bare name is enough: the records at 0 and 30
    // count.
    EXPECT_EQ(s.Statistics(), 2);
    s.Controls().chainText = "start";  // names compare with case
    EXPECT_EQ(s.Statistics(), 0);
    s.Controls().chainText = "ACK:5";  // an event field by name alone
    // The ACK record holds the value 0, and yet "ACK:5" counts it, since the value part is ignored
    // for an event.
    EXPECT_EQ(s.Statistics(), 1);
}

}  // namespace
}  // namespace velmora::findtest
