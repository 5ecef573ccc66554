// Result store: columns, removal, position search and its index-error hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "busmodule/bus_data_array.h"

namespace {

// Counts the calls of the index-error hook.
class CountingStore : public CBusDataArray {
public:
    // Mutable because the hook that counts is a const method.
    mutable int overflows = 0;

private:
    bool Overflow() const override
    {
        ++overflows;
        return true;
    }
};

// A record is one index across eight parallel columns, so a column of another length would pair
// values from different records.
void ExpectColumnsEqualLength(const CBusDataArray& s, int n)
{
    EXPECT_EQ(s.m_positions.GetSize(), n);
    EXPECT_EQ(s.m_data.GetSize(), n);
    EXPECT_EQ(s.m_kinds.GetSize(), n);
    EXPECT_EQ(s.m_colours.GetSize(), n);
    EXPECT_EQ(s.m_a.GetSize(), n);
    EXPECT_EQ(s.m_b.GetSize(), n);
    EXPECT_EQ(s.m_c.GetSize(), n);
    EXPECT_EQ(s.m_d.GetSize(), n);
}

} // namespace

TEST(CBusDataArray, AddFillsEveryColumnAndRestartsAfterClear)
{
    CBusDataArray s;
    // An empty store has no last record, so even flag 0 must not match.
    EXPECT_FALSE(s.MatchLastFlag(0));
    EXPECT_EQ(s.Add(100, -5, 4000, 0x123456), 0);
    ExpectColumnsEqualLength(s, 1);
    // Add takes no extra values: A gets 8, B and C get 0. AddEx below sets these three itself.
    EXPECT_EQ(s.GetBusAByAry(0), 8);
    EXPECT_EQ(s.GetBusBByAry(0), 0);
    EXPECT_EQ(s.GetBusCByAry(0), 0u);
    EXPECT_EQ(s.AddEx(200, 7, 3001, 1, -3, 9, 4), 1);
    EXPECT_EQ(s.GetBusAByAry(1), -3);
    EXPECT_EQ(s.GetBusCByAry(1), 4u);
    EXPECT_EQ(s.GetBusDByAry(1), 0u);
    // Only the last record's flag is compared; 4000 belongs to the first.
    EXPECT_TRUE(s.MatchLastFlag(3001));
    EXPECT_FALSE(s.MatchLastFlag(4000));
    EXPECT_TRUE(s.Clear());
    ExpectColumnsEqualLength(s, 0);
    EXPECT_EQ(s.m_positions.m_pData, nullptr); // storage released
    EXPECT_EQ(s.Add(1, 1, 1, 1), 0);
}

TEST(CBusDataArray, DeleteShiftsAllColumnsAndOutOfRangeChangesNothing)
{
    CountingStore s;
    // The rows differ in position, kind, A and C, so a column that failed to shift would show.
    // After row 0 goes, row 1 must hold what was row 2: kind 4002 and A 2.
    for (int i = 0; i < 3; ++i)
        s.AddEx(100u * (i + 1), i, static_cast<int16_t>(4000 + i), i, static_cast<int16_t>(i), 0, static_cast<uint32_t>(i));
    EXPECT_TRUE(s.Delete(0));
    ExpectColumnsEqualLength(s, 2);
    EXPECT_EQ(s.GetBusPosByAry(0), 200u);
    EXPECT_EQ(s.GetBusFlagByAry(1), 4002);
    EXPECT_EQ(s.GetBusAByAry(1), 2);
    EXPECT_EQ(s.GetBusCByAry(0), 1u);
    EXPECT_EQ(s.overflows, 0);

    // Two rows are left, so index 2 is just past the end. The call still returns true, and the
    // hook runs four times while nothing is removed.
    EXPECT_TRUE(s.Delete(2));
    EXPECT_EQ(s.overflows, 4);
    ExpectColumnsEqualLength(s, 2);

    s.overflows = 0;
    // Modify hands back the index it was given, even one that is out of range.
    EXPECT_EQ(s.Modify(7, 1, 1, 1, 1), 7);
    EXPECT_EQ(s.overflows, 4);
    // Preset to 9 to show that a failed Read overwrites all four outputs with zero and still
    // returns true.
    uint32_t pos = 9, colour = 9;
    int64_t data = 9;
    int16_t kind = 9;
    EXPECT_TRUE(s.Read(-1, pos, data, kind, colour));
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(colour, 0u);
    // Here the setter does report the bad index with false.
    EXPECT_FALSE(s.SetBusAryData(2, 5));
}

TEST(CBusDataArray, RowByPosition)
{
    CountingStore s;
    EXPECT_EQ(s.GetBusAryByPos(10), -1);
    EXPECT_EQ(s.GetBusPerData(10), 0);
    EXPECT_EQ(s.overflows, 3); // the empty search; for the read, the search and the getter
    for (uint32_t p : {100u, 200u, 300u})
        s.Add(p, p / 100, 4000, 0);
    // A position belongs to the last record at or before it: 199 is still row 0 and 200 is row 1.
    // Before the first record the answer is row 0, past the last it is the last row.
    struct Case {
        uint32_t position;
        int row;
    } cases[] = {{0, 0}, {50, 0}, {100, 0}, {199, 0}, {200, 1}, {299, 1}, {300, 2}, {5000, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.GetBusAryByPos(c.position), c.row) << c.position;
        EXPECT_EQ(s.GetBusPerData(c.position), c.row + 1) << c.position;
    }
    EXPECT_EQ(s.BinarySearch(150, 0, 2, 7), 7); // last beyond the column: answered without reading
}

TEST(CBusDataArray, SearchAgreesWithLowerBoundOracle)
{
    // A fixed seed repeats the same lists on each run, so a failure can be reproduced from the
    // round and position printed.
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        CBusDataArray s;
        uint32_t p = rng() % 10;
        const int n = 1 + static_cast<int>(rng() % 50);
        std::vector<uint32_t> positions;
        for (int i = 0; i < n; ++i) {
            // Steps of 0 to 4 produce equal neighbours as well as gaps.
            p += rng() % 5;
            positions.push_back(p);
            s.Add(p, 0, 0, 0);
        }
        // The queries start before most first records and run three past the last one.
        for (uint32_t q = 0; q <= p + 3; ++q) {
            // The expected row is one before the first greater position, so the last of several
            // equal records wins. For 5, 5, 8 a query of 5 gives 1, and a query of 4 falls back to
            // 0.
            const auto it = std::upper_bound(positions.begin(), positions.end(), q);
            const int expected = it == positions.begin() ? 0 : static_cast<int>(it - positions.begin()) - 1;
            ASSERT_EQ(s.GetBusAryByPos(q), expected) << round << " " << q;
        }
    }
}

TEST(CBusDataArray, RemoveFromPosition)
{
    // The records are at 100, 200, 300 and 300. Cutting at 150 removes from 200 on and leaves one,
    // and cutting at 300 leaves two. Position 301 finds nothing to cut, and position 0 is refused
    // although all records lie after it.
    struct Case {
        uint32_t position;
        bool removed;
        int left;
    } cases[] = {{50, true, 0},  {100, true, 0}, {150, true, 1}, {200, true, 1},
                 {300, true, 2}, {301, false, 4}, {0, false, 4}};
    // Equal positions in a row: the cut starts at the first of them. The
    // binary-search form cuts where the scan does on ascending positions.
    // The plain cut leaves the extra columns A to D as they were; the form that
    // takes them too keeps every column the same length.
    for (const Case& c : cases)
        for (bool ascending : {false, true})
            for (bool extraToo : {false, true}) {
                // Names the combination in a failure message, as the same checks run for 28 of
                // them.
                SCOPED_TRACE(testing::Message() << c.position << (ascending ? " ascending" : "")
                                                << (extraToo ? " with the extra columns" : ""));
                CBusDataArray s;
                for (uint32_t p : {100u, 200u, 300u, 300u})
                    s.Add(p, 0, 0, 0);
                EXPECT_EQ(ascending ? s.RemoveFromPosAscending(c.position, extraToo)
                                    : s.RemoveFromPos(c.position, extraToo),
                          c.removed);
                EXPECT_EQ(s.m_positions.GetSize(), c.left);
                EXPECT_EQ(s.m_data.GetSize(), c.left);
                EXPECT_EQ(s.m_kinds.GetSize(), c.left);
                EXPECT_EQ(s.m_colours.GetSize(), c.left);
                // Without the extra columns the cut leaves A to D at the four entries they started
                // with.
                const int extra = extraToo ? c.left : 4;
                EXPECT_EQ(s.m_a.GetSize(), extra);
                EXPECT_EQ(s.m_b.GetSize(), extra);
                EXPECT_EQ(s.m_c.GetSize(), extra);
                EXPECT_EQ(s.m_d.GetSize(), extra);
            }
    CBusDataArray empty;
    // Called without the second argument, both forms must report false on an empty store.
    EXPECT_FALSE(empty.RemoveFromPos(5));
    EXPECT_FALSE(empty.RemoveFromPosAscending(5));
}

TEST(CBusDataArray, MillionsOfRecords)
{
    constexpr int kRecords = 3'000'000;
    CBusDataArray s;
    // Positions are twice the row number, leaving odd ones free: 4000001 lies between rows 2000000
    // and 2000001 and must give the lower. The mask keeps the kind within int16_t.
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(s.Add(static_cast<uint32_t>(i) * 2, i, static_cast<int16_t>(i & 0x7FFF), 0), i);
    ExpectColumnsEqualLength(s, kRecords);
    EXPECT_EQ(s.GetBusDataByAry(kRecords - 1), kRecords - 1);
    EXPECT_EQ(s.GetBusAryByPos(4'000'001), 2'000'000);
    CBusDataArray copy;
    // The result is the number of records added, taken from all eight columns at once.
    EXPECT_EQ(copy.AppendColumns(&s.m_positions, &s.m_data, &s.m_kinds, &s.m_colours, &s.m_a, &s.m_b, &s.m_c, &s.m_d),
              kRecords);
    EXPECT_EQ(copy.GetBusPosByAry(kRecords - 1), s.GetBusPosByAry(kRecords - 1));
}

TEST(CBusDataArray, AppendColumnsReadsShortColumnsAsZero)
{
    // A module's columns as published: positions count 3, kinds only 1, no A column.
    BusArray<uint32_t> positions;
    BusArray<int16_t> kinds;
    for (uint32_t p : {5u, 6u, 7u})
        positions.Add(p);
    kinds.Add(4000);
    CBusDataArray host;
    // The positions column sets how many records are added. Other columns may be null or shorter.
    EXPECT_EQ(host.AppendColumns(&positions, nullptr, &kinds, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(host.GetBusFlagByAry(0), 4000);
    EXPECT_EQ(host.GetBusFlagByAry(2), 0);
    // A missing A column is filled with 8, the same value Add uses, not with zero.
    EXPECT_EQ(host.GetBusAByAry(2), 8);
    // The store already holds three records, so the 0 shows that the result counts the records
    // added, not the total.
    EXPECT_EQ(host.AppendColumns(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}
