// Channel transition accessor against a linear-scan oracle and the worked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "busmodule/bus_module.h"

namespace {

// The interval holding p: the last transition at or before p, 0 before the first.
int OracleIndex(const std::vector<uint32_t>& t, uint32_t p)
{
    int index = 0;
    // Scans on without a break, so among equal transitions the last one wins: for {0, 0, 10}
    // position 0 gives index 1.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] <= p)
            index = static_cast<int>(i);
    return index;
}

int OracleLevel(const std::vector<uint32_t>& t, uint32_t p)
{
    // Even intervals are high and odd ones low. Index 0 also covers the positions before the first
    // transition, so with {10, 20} position 5 reads high.
    return t.empty() ? 0 : (OracleIndex(t, p) % 2 == 0 ? 1 : 0);
}

CBPOSubItem Channel(const std::vector<uint32_t>& t, uint32_t end)
{
    CBPOSubItem c;
    // The channel keeps this pointer instead of copying the list, so the vector must outlive the
    // channel and must not reallocate while it is in use.
    c.SetTransitions(t.data(), static_cast<int32_t>(t.size()));
    c.m_nEnd = end;
    return c;
}

} // namespace

TEST(CBPOSubItem, AgreesWithLinearScanOnRandomLists)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        // Only every third round can draw 0 transitions (0 to 39); the others draw 1 to 40.
        const int n = static_cast<int>(rng() % 40) + (round % 3 == 0 ? 0 : 1);
        std::vector<uint32_t> t;
        uint32_t p = rng() % 5;
        for (int i = 0; i < n; ++i) {
            p += rng() % 6; // steps of 0 give repeated positions
            t.push_back(p);
        }
        // The steps are never negative, so the list is already in order and zeros at the front
        // keep it so.
        if (round % 4 == 1 && !t.empty()) // a channel starting low: a double 0
            t.insert(t.begin(), {0u, 0u});
        std::sort(t.begin(), t.end());
        const uint32_t end = (t.empty() ? 0 : t.back()) + 10;
        const CBPOSubItem c = Channel(t, end);
        for (uint32_t q = 0; q < end; ++q) {
            SCOPED_TRACE(testing::Message() << "round " << round << " position " << q);
            // An empty list is handled apart, because the accessor answers -1 where the oracle
            // would say 0.
            if (t.empty()) {
                ASSERT_EQ(c.GetAryIndexByPos(q), -1);
                continue;
            }
            const int index = OracleIndex(t, q);
            ASSERT_EQ(c.GetAryIndexByPos(q), index);
            ASSERT_EQ(c.GetPerSignal(q), OracleLevel(t, q));
            ASSERT_EQ(c.GetPosByPos(q), t[static_cast<size_t>(index)]);
            const int before = q == 0 ? -1 : OracleLevel(t, q - 1);
            const int now = OracleLevel(t, q);
            // Edge codes are 0 rising, 1 falling and -1 none; sample 0 has no predecessor and so
            // no edge. The levels are compared, not the transitions: with {3, 5, 5} position 5
            // moves from index 0 to 2, high to high, which is no edge.
            const int edge = q == 0 ? -1 : (before == 0 && now == 1 ? 0 : (before == 1 && now == 0 ? 1 : -1));
            ASSERT_EQ(c.GetEdgeType(q), edge);
            ASSERT_EQ(c.RaisingEdge(q), edge == 0);
            ASSERT_EQ(c.FallingEdge(q), edge == 1);
        }
    }
}

TEST(CBPOSubItem, LevelIsTheParityOfTheIntervalIndex)
{
    // Starting low: the double 0 makes interval 1 (low) begin at sample 0.
    const std::vector<uint32_t> low = {0, 0, 10, 20};
    const CBPOSubItem c = Channel(low, 50);
    // An edge belongs to the first sample of the new level: position 10 enters interval 2 (high,
    // rising), position 20 interval 3 (low, falling).
    struct Case {
        uint32_t position;
        int level;
        int edge;
    } cases[] = {{0, 0, -1}, {9, 0, -1}, {10, 1, 0}, {19, 1, -1}, {20, 0, 1}, {49, 0, -1}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.GetPerSignal(k.position), k.level) << k.position;
        EXPECT_EQ(c.GetEdgeType(k.position), k.edge) << k.position;
    }
    // Starting high: one 0.
    const std::vector<uint32_t> high = {0, 10};
    const CBPOSubItem h = Channel(high, 50);
    EXPECT_EQ(h.GetPerSignal(0), 1);
    EXPECT_EQ(h.GetEdgeType(10), 1);
}

TEST(CBPOSubItem, EmptyAndSingleTransitionChannels)
{
    const CBPOSubItem empty = Channel({}, 100);
    bool level = true;
    EXPECT_FALSE(empty.GetPerData(5, level));
    EXPECT_TRUE(level); // unchanged
    EXPECT_EQ(empty.GetPerSignal(5), 0);
    EXPECT_EQ(empty.GetAryIndexByPos(5), -1);
    // Any index from the count upwards answers the channel's end, and here the count is 0.
    EXPECT_EQ(empty.GetPosByAryIndex(0), 100u);
    EXPECT_EQ(empty.GetPosByPos(5), 0u);

    const std::vector<uint32_t> one = {40};
    const CBPOSubItem single = Channel(one, 100);
    // Positions 0 and 39 lie before the only transition yet belong to interval 0, so GetPosByPos
    // answers 40, a place after the position asked for.
    for (uint32_t p : {0u, 39u, 40u, 99u}) {
        EXPECT_EQ(single.GetAryIndexByPos(p), 0);
        EXPECT_EQ(single.GetPerSignal(p), 1);
        EXPECT_EQ(single.GetPosByPos(p), 40u);
    }
    EXPECT_FALSE(single.RaisingEdge(0));
    EXPECT_FALSE(single.FallingEdge(0));
    EXPECT_EQ(single.GetPosByAryIndex(-1), 0u);
    EXPECT_EQ(single.GetPosByAryIndex(1), 100u);
}

TEST(CBPOSubItem, IntervalLengthsOfTheWorkedChannel)
{
    const std::vector<uint32_t> t = {10, 20, 30};
    const CBPOSubItem c = Channel(t, 100);
    bool level = false;
    // Interval 2 runs from 30 to the end at 100, so it is 70 long, and its even index makes it
    // high.
    EXPECT_EQ(c.GetCurData(2, level), 70u);
    EXPECT_TRUE(level);
    EXPECT_EQ(c.GetNextData(1, level), 69u); // the last interval measured to end - 1
    EXPECT_TRUE(level);
    level = true;
    // No interval follows the last one: the length is 0, but the level is still written, hence the
    // opposite value set beforehand.
    EXPECT_EQ(c.GetNextData(2, level), 0u);
    EXPECT_FALSE(level);
    level = true;
    EXPECT_EQ(c.GetPreData(2, level), 10u);
    EXPECT_FALSE(level);
    // With index -1 all three return 0 and leave the level alone, so a caller cannot rely on it
    // being set.
    for (auto fn : {&CBPOSubItem::GetPreData, &CBPOSubItem::GetCurData, &CBPOSubItem::GetNextData}) {
        bool unchanged = true;
        EXPECT_EQ((c.*fn)(-1, unchanged), 0u);
        EXPECT_TRUE(unchanged);
    }

    struct Case {
        uint32_t position;
        int index;
        bool level;
        uint32_t length;
        uint32_t result;
    } cases[] = {
        {25, 1, false, 10, 5},
        {30, 2, true, 70, 70},
        {20, 1, false, 10, 10},
        {5, -1, false, 10, 5},
    };
    // The result is what remains of the interval from the position on: 25 lies in 20 to 30, so 5
    // of 10 remain. Before the first transition GetFirstData reports index -1 and low, unlike
    // GetAryIndexByPos and GetPerSignal, which answer 0 and high there.
    for (const Case& k : cases) {
        int index = 99;
        // Starts as the opposite of the expected level, so a call that leaves it unwritten fails.
        bool lvl = !k.level;
        uint32_t length = 0;
        EXPECT_EQ(c.GetFirstData(k.position, index, lvl, length), k.result) << k.position;
        EXPECT_EQ(index, k.index) << k.position;
        EXPECT_EQ(lvl, k.level) << k.position;
        if (k.index >= 0) {
            EXPECT_EQ(length, k.length) << k.position;
        }
    }

    int index = 5;
    uint32_t length = 0;
    // Without transitions GetFirstData treats the channel as one high interval of 100, leaving 70
    // from position 30, although GetPerSignal reads 0 on such a channel.
    EXPECT_EQ(Channel({}, 100).GetFirstData(30, index, level, length), 70u);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(level);
    EXPECT_EQ(length, 100u);
    const std::vector<uint32_t> one = {40};
    EXPECT_EQ(Channel(one, 100).GetFirstData(40, index, level, length), 60u);
    EXPECT_EQ(length, 60u);
}

TEST(CBPOSubItem, CopySharesTheTransitionList)
{
    std::vector<uint32_t> t = {1, 2, 3};
    // The original is deleted before the copy is read, so the destructor must leave the shared
    // list to its owner, the vector.
    auto* original = new CBPOSubItem(Channel(t, 10));
    original->m_strName = "D0";
    CBPOSubItem copy(*original);
    delete original;
    EXPECT_EQ(copy.m_pTransitions, t.data());
    EXPECT_EQ(copy.m_strName, "D0");
    EXPECT_EQ(copy.GetAryCount(), 3);
    EXPECT_EQ(t.size(), 3u);
}

// The cursor queries against the plain ones on random lists, each list walked
// by growing, shrinking and wandering position sequences and by jumps, with the
// cursor carried from query to query as a decoder carries it.
TEST(CBPOSubItem, CursorQueriesAgreeWithBinarySearch)
{
    std::mt19937 rng(98765);
    enum Walk { Growing, Shrinking, Wandering, Jumping, WalkCount };
    for (int round = 0; round < 400; ++round) {
        // Every seventh round takes a tiny list of 0, 1 or 2 transitions; the others have 1 to
        // 300.
        const int n = round % 7 == 0 ? static_cast<int>(round % 3) : static_cast<int>(rng() % 300) + 1;
        std::vector<uint32_t> t;
        uint32_t p = rng() % 4;
        for (int i = 0; i < n; ++i) {
            // Odd rounds step by 0 to 3 and even ones by 0 to 199. As the walk is the round modulo
            // 4, Shrinking and Jumping get the dense lists, Growing and Wandering the sparse ones.
            p += rng() % (round % 2 ? 4 : 200); // steps of 0 give repeated positions
            t.push_back(p);
        }
        if (round % 5 == 1 && !t.empty()) // a channel starting low: a double 0
            t.insert(t.begin(), {0u, 0u});
        const int count = static_cast<int>(t.size());
        const uint32_t end = (t.empty() ? 0 : t.back()) + 50;
        const CBPOSubItem c = Channel(t, end);
        const Walk walk = static_cast<Walk>(round % WalkCount);
        // A cursor beyond the list or below 0 must still lead to the right interval, as when it
        // was left over from another list.
        int cursor = round % 11 == 3 ? count + 5 : (round % 11 == 4 ? -7 : 0); // stale cursors too
        int64_t q = walk == Shrinking ? end : 0;
        for (int step = 0; step < 600; ++step) {
            switch (walk) {
            case Growing: q += rng() % 8; break;
            case Shrinking: q -= rng() % 8; break;
            // Steps run from -4 to 8, so the walk drifts upwards while often turning back.
            case Wandering: q += static_cast<int64_t>(rng() % 13) - 4; break;
            case Jumping: q = rng() % (end + 1); break;
            default: break;
            }
            // The signed q may pass either bound; clamping before the cast keeps a negative value
            // from wrapping to a huge position. The end itself is queried too.
            q = std::clamp<int64_t>(q, 0, end);
            const uint32_t pos = static_cast<uint32_t>(q);
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " position " << pos);
            // The plain search needs a valid range, and an empty list would give it -1 as upper
            // bound.
            const int expected = count == 0 ? -1 : c.BinarySearch(pos, 0, count - 1, count - 1);
            ASSERT_EQ(c.GetAryIndexByPos(pos), expected);
            ASSERT_EQ(c.GetAryIndexByPosFrom(pos, cursor), expected);
            // The query also moves the cursor to the interval found; on an empty list its value is
            // left unchecked.
            if (count > 0) {
                ASSERT_EQ(cursor, expected);
            }
            // These queries share the same cursor, so the next step starts from wherever they
            // leave it.
            ASSERT_EQ(c.GetPerSignalFrom(pos, cursor), c.GetPerSignal(pos));
            ASSERT_EQ(c.GetEdgeTypeFrom(pos, cursor), c.GetEdgeType(pos));
        }
    }
}
