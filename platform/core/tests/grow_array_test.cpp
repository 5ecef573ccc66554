// The framework's growth rule.
#include "platform/grow_array.h"

#include <gtest/gtest.h>

TEST(GrowArray, StepIsCountOverEightClamped)
{
    struct Case {
        size_t count, step;
    };
    // The step is count / 8, held between 4 and 1024: 31 / 8 = 3 is raised to 4, 40 gives 5, and
    // 8200 / 8 = 1025 is cut to 1024.
    const Case cases[] = {{0, 4}, {1, 4}, {31, 4}, {32, 4}, {40, 5}, {80, 10}, {8191, 1023},
                          {8192, 1024}, {8200, 1024}, {1u << 30, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(plat::GrowStep(c.count), c.step);
    }
    // Checked at compile time, so GrowStep must stay constexpr; 100 / 8 rounds down to 12.
    static_assert(plat::GrowStep(100) == 12);
}

TEST(GrowArray, GrownCapacity)
{
    EXPECT_EQ(plat::GrownCapacity(0, 0, 1), 4u);     // empty: one step of 4
    EXPECT_EQ(plat::GrownCapacity(4, 4, 5), 8u);
    EXPECT_EQ(plat::GrownCapacity(3, 10, 8), 10u);   // fits: unchanged
    EXPECT_EQ(plat::GrownCapacity(80, 80, 81), 90u); // 80 + 80/8
    // One step would give only 10 + 4 = 14, so the requested 500 wins.
    EXPECT_EQ(plat::GrownCapacity(10, 10, 500), 500u); // a big SetSize takes what it asks
    // 100000 / 8 = 12500 is capped, so only 1024 is added.
    EXPECT_EQ(plat::GrownCapacity(100000, 100000, 100001), 101024u);
}

TEST(GrowArray, Aliases)
{
    plat::CUIntArray a{1, 2, 3};
    static_assert(sizeof(plat::CUIntArray::value_type) == 4);
    static_assert(sizeof(plat::CDWordArray::value_type) == 4);
    static_assert(sizeof(plat::CWordArray::value_type) == 2);
    static_assert(sizeof(plat::CByteArray::value_type) == 1);
    plat::CStringArray s{"a", "b"};
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(s[1], "b");
}
