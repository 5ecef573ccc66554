// Channel queries against a linear scan, the noise filter against a per-sample
// oracle, the inserted-gap records and the changed-dot list.
#include "capture_fixture.h"

#include <random>

using namespace capture_test;

namespace {

// Gives each test a fresh document on top of the capture environment.
class QueryTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        // The document is created after the base set-up, and TearDown destroys it before the base
        // is taken down, so it lives wholly inside that environment.
        doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
    }
    void TearDown() override
    {
        doc.reset();
        CaptureFixture::TearDown();
    }
    std::unique_ptr<CVelmoraDoc> doc;
};

// Random ascending list starting at 0 (optionally with a zero-width first span).
std::vector<uint32_t> RandomList(std::mt19937& rng, int spans, uint32_t maxWidth, uint32_t& end)
{
    // A list holds the starts of alternating spans: even indices are high, odd ones low. The
    // second 0 gives the first high span no width, so the channel starts low.
    std::vector<uint32_t> list{0};
    if (rng() % 2)
        list.push_back(0);
    uint32_t p = 0;
    for (int i = 0; i < spans; ++i) {
        // A step of at least 1 keeps the entries after the start strictly ascending.
        p += 1 + rng() % maxWidth;
        list.push_back(p);
    }
    // The end lies past the last start, so the last span holds at least one sample.
    end = p + 1 + rng() % maxWidth;
    return list;
}

// Takes the last entry at or before pos, so of two equal entries the later one counts. In {0, 0,
// 100} position 0 gives index 1 and level 0, and position 100 gives index 2 and level 1.
int LevelOf(const std::vector<uint32_t>& list, uint32_t pos)
{
    int idx = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] <= pos)
            idx = static_cast<int>(i);
    return idx & 1 ? 0 : 1;
}

} // namespace

TEST_F(QueryTest, ListQueriesFromThePartsExamples)
{
    // With a record of 1000 samples this is high for 0 to 99, low for 100 to 249 and high for 250
    // to 999.
    doc->GetChannelAry(3) = {0, 100, 250};
    doc->SetRecordLength(1000);
    int level = -1;
    struct LevelCase {
        uint32_t pos;
        int level;
    };
    for (LevelCase k : {LevelCase{50, 1}, LevelCase{100, 0}, LevelCase{999, 1}}) {
        ASSERT_TRUE(doc->GetChannelLevelAt(3, k.pos, level));
        EXPECT_EQ(level, k.level) << k.pos;
    }
    EXPECT_EQ(doc->GetChannelAryIndexByPos(3, 300), 2);
    // Index 3 is one past the last entry and stands for the end of the record.
    EXPECT_EQ(doc->GetChannelPosByAryIndex(3, 3), 1000u);
    int span = -1;
    uint32_t width = 0;
    // The result is the distance from the position to the next edge, while width is that of the
    // whole span. At 100, a span start, both are 250 - 100 = 150.
    EXPECT_EQ(doc->GetChannelEdgeInfo(3, 100, span, level, width), 150u);
    EXPECT_EQ(span, 1);
    EXPECT_EQ(width, 150u);
    EXPECT_EQ(level, 0);
    // Inside the last span the record end serves as the edge: 1000 - 300 = 700 remain of a width
    // of 1000 - 250 = 750.
    EXPECT_EQ(doc->GetChannelEdgeInfo(3, 300, span, level, width), 700u);
    EXPECT_EQ(span, 2);
    EXPECT_EQ(width, 750u);

    doc->GetChannelAry(4) = {0, 0, 100};
    ASSERT_TRUE(doc->GetChannelLevelAt(4, 0, level));
    EXPECT_EQ(level, 0);
    ASSERT_TRUE(doc->GetChannelLevelAt(4, 100, level));
    EXPECT_EQ(level, 1);

    // An empty list has no level and no index, and a channel number outside the range gives zeros
    // or false.
    doc->GetChannelAry(5).clear();
    EXPECT_FALSE(doc->GetChannelLevelAt(5, 0, level));
    EXPECT_EQ(doc->GetChannelAryIndexByPos(5, 10), -1);
    EXPECT_EQ(doc->GetChannelAryCount(-1), 0);
    EXPECT_EQ(doc->GetChannelPosByAryIndex(-1, 0), 0u);
    EXPECT_FALSE(doc->ClearChannelAry(128));
}

TEST_F(QueryTest, SearchAndLevelsMatchALinearScan)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        uint32_t end = 0;
        doc->GetChannelAry(7) = RandomList(rng, 1 + static_cast<int>(rng() % 40), 20, end);
        // The last span ends at the record length, so it must match the list before any query.
        doc->SetRecordLength(end);
        const std::vector<uint32_t>& list = doc->GetChannelAry(7);
        for (uint32_t pos = 0; pos < end; ++pos) {
            // The expected index is found by scanning the whole list, with no use of its order, as
            // a check on the document's search.
            int expect = 0;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] <= pos)
                    expect = static_cast<int>(i);
            ASSERT_EQ(doc->GetChannelAryIndexByPos(7, pos), expect) << round << " " << pos;
            int level = -1;
            ASSERT_TRUE(doc->GetChannelLevelAt(7, pos, level));
            ASSERT_EQ(level, LevelOf(list, pos));
            // the edge info's result: distance to the entry after the first entry at or beyond pos
            // (a zero-width span at pos gives 0), or to the end
            int span = 0;
            uint32_t width = 0;
            // Stays at the record end when pos lies in the last span.
            uint32_t next = end;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] > pos || (list[i] == pos && i + 1 < list.size())) {
                    // For {0, 5, 9}, position 3 takes the entry 5 and gives 2, while position 5
                    // matches its own span start and takes the entry after it, 9, giving 4.
                    next = list[i] > pos ? list[i] : list[i + 1];
                    break;
                }
            }
            ASSERT_EQ(doc->GetChannelEdgeInfo(7, pos, span, level, width), next - pos);
        }
    }
}

TEST_F(QueryTest, NoiseFilterMatchesThePerSampleOracle)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        uint32_t end = 0;
        const std::vector<uint32_t> list = RandomList(rng, 1 + static_cast<int>(rng() % 30), 8, end);
        // Limits of 1 to 4 against span widths of 1 to 8 give a mix of spans that vanish and spans
        // that stay.
        const uint32_t w = 1 + rng() % 4;
        doc->SetRecordLength(end);
        // The filter rewrites the channel's list in place, so the untouched local list remains as
        // the oracle's input.
        doc->GetChannelAry(2) = list;
        doc->FilterChannelNoise(2, w);

        // oracle: every sample takes the level of the last long span that started at or before
        // it; samples before the first long span take that span's level
        std::vector<int> level(end);
        std::vector<bool> longStart(end, false);
        for (size_t i = 0; i < list.size(); ++i) {
            const uint32_t e = i + 1 < list.size() ? list[i + 1] : end;
            // A span must be wider than w to survive; one of exactly w samples counts as short. A
            // zero-width first span is therefore short too, and the entry after it decides for
            // position 0.
            if (e - list[i] > w)
                longStart[list[i]] = true;
        }
        // Finds the first surviving span, whose level also covers the samples before it.
        int firstLong = -1;
        for (uint32_t p = 0; p < end && firstLong < 0; ++p)
            if (longStart[p])
                firstLong = LevelOf(list, p);
        std::vector<uint32_t> expect;
        // Without a long span the result is low throughout, written as {0, 0} with no closing
        // entry.
        if (firstLong < 0) {
            expect = {0, 0};
        } else {
            int cur = firstLong;
            // A low start needs the zero-width high span in front, so that even indices still mean
            // high.
            expect = cur ? std::vector<uint32_t>{0} : std::vector<uint32_t>{0, 0};
            // Only a change of level adds an entry, so two long spans of the same level merge
            // across the short ones between them.
            for (uint32_t p = 1; p < end; ++p)
                if (longStart[p] && LevelOf(list, p) != cur) {
                    cur = LevelOf(list, p);
                    expect.push_back(p);
                }
            // Unlike the input, a filtered list with a long span closes with the record length.
            expect.push_back(end);
        }
        ASSERT_EQ(doc->GetChannelAry(2), expect) << "round " << round << " w " << w;
    }
}

TEST_F(QueryTest, NoiseFilterEdgeCases)
{
    doc->SetRecordLength(100);
    struct Case {
        std::vector<uint32_t> in;
        uint32_t w;
        std::vector<uint32_t> out;
    };
    const Case cases[] = {
        {{0, 10, 11, 30}, 2, {0, 30, 100}},  // a one-sample low pulse vanishes
        {{0, 1, 2, 3}, 200, {0, 0}},          // all spans short: low everywhere
        {{0, 2, 60}, 5, {0, 0, 60, 100}},     // the first long span is low: a leading zero-width high span
    };
    for (const Case& k : cases) {
        // In the first case the widths are 10, 1, 19 and 70. With w = 2 the low pulse at 10 goes,
        // leaving high up to 30 and low up to 100. In the third they are 2, 58 and 40, so with w =
        // 5 the low span takes over the first two samples.
        doc->GetChannelAry(0) = k.in;
        doc->FilterChannelNoise(0, k.w);
        EXPECT_EQ(doc->GetChannelAry(0), k.out);
    }
    // With a filter width of 0 there is nothing to apply, which is reported as false.
    doc->GetParam().SetNoiseFilter(0);
    EXPECT_FALSE(doc->ApplyNoiseFilter());
}

TEST_F(QueryTest, InsertedGapRecords)
{
    // The arguments are start, clocks and length; a record with zero clocks or zero length is
    // refused and not counted.
    EXPECT_FALSE(doc->AddInsert(10, 0, 5));
    EXPECT_FALSE(doc->AddInsert(10, 5, 0));
    ASSERT_TRUE(doc->AddInsert(10, 1000, 20));
    ASSERT_TRUE(doc->AddInsert(50, 7, 7));
    EXPECT_EQ(doc->GetInsertCount(), 2);
    int index = -1;
    ASSERT_TRUE(doc->FindInsertAt(30, index)); // start + length still finds it
    EXPECT_EQ(index, 0);
    // The first record covers 10 to 10 + 20 = 30 inclusive, so 31 is the first position outside
    // it.
    EXPECT_FALSE(doc->FindInsertAt(31, index));
    ASSERT_TRUE(doc->FindInsertAt(57, index));
    EXPECT_EQ(index, 1);
    uint32_t start = 0, clocks = 0;
    ASSERT_TRUE(doc->GetInsertInfo(0, start, clocks));
    EXPECT_EQ(clocks, 1000u);
    // With two records stored, index 2 is one past the last.
    EXPECT_FALSE(doc->GetInsertRange(2, start, clocks));
    doc->FreeInsertList();
    EXPECT_EQ(doc->GetInsertCount(), 0);
}

TEST_F(QueryTest, ChangedDotList)
{
    doc->SetRecordLength(500);
    doc->SetHasData(true);
    // Dots are collected through the rows, so the test must write to the data channels that rows 0
    // and 1 show.
    auto rowOf = [&](int i) { return doc->GetViewItem(i)->GetDataChannel(); };
    // A lone 0 entry means no edges, which leaves the two rows set below as the only source of
    // dots.
    for (auto& list : doc->m_transitions)
        list = {0};
    doc->GetChannelAry(rowOf(0)) = {0, 10, 20};
    doc->GetChannelAry(rowOf(1)) = {0, 0, 20};

    doc->SetListDataMode(0);
    // In list mode 0 the build succeeds but leaves no dots, and reading a dot that does not exist
    // gives 0.
    EXPECT_TRUE(doc->BuildChangedDots());
    EXPECT_EQ(doc->GetChangedDotCount(), 0);
    EXPECT_EQ(doc->GetChangedDot(0), 0u);

    doc->SetListDataMode(1);
    ASSERT_TRUE(doc->BuildChangedDots());
    // The two lists are merged in ascending order without duplicates, and the record length closes
    // the result.
    EXPECT_EQ(doc->m_changedDots, (std::vector<uint32_t>{0, 10, 20, 500}));

    doc->SetHasUnknowSamples(true);
    doc->SetUnknowSize(15);
    ASSERT_TRUE(doc->BuildChangedDots());
    // The end of the unknown prefix, 15, becomes a dot of its own.
    EXPECT_EQ(doc->m_changedDots, (std::vector<uint32_t>{0, 15, 20, 500})); // 10 lies in the prefix
    EXPECT_EQ(doc->GetChangedDot(-1), 0u);
    // Index 4 is one past the last of the four dots.
    EXPECT_EQ(doc->GetChangedDot(4), 0u);

    doc->GetParam().SetFilterOn(true);
    ASSERT_TRUE(doc->BuildChangedDots());
    // With the filter on, the build reports success and empties the list.
    EXPECT_EQ(doc->GetChangedDotCount(), 0);
    doc->GetParam().SetFilterOn(false);

    doc->ClearViewItems();
    // Without rows the build fails, unlike the empty results above.
    EXPECT_FALSE(doc->BuildChangedDots());

    std::mt19937 rng(5);
    std::vector<uint32_t> sorted;
    doc->m_changedDots.clear();
    for (int i = 0; i < 500; ++i) {
        // 500 draws from 200 values are bound to repeat, so both the sorted insertion and the
        // dropping of duplicates are exercised.
        const uint32_t v = rng() % 200;
        doc->AddChangedDot(v);
        if (std::find(sorted.begin(), sorted.end(), v) == sorted.end())
            sorted.push_back(v);
    }
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(doc->m_changedDots, sorted);
}
