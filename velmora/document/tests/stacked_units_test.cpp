/*
 * Checks how up to four stacked units are laid out: which of them are used decides the byte
 * offsets, the channel total, the group numbers and the labels. WithUnits sets the use flags
 * through the four setters, and the table-driven tests run the same calculations over different
 * patterns of gaps. The remaining tests cover the stack mode, the presence check and the
 * fixed-size text fields.
 */
#include "stacked_units.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CStackedUnits WithUnits(bool u1, bool u2, bool u3, bool u4)
{
    CStackedUnits s;
    s.SetUnit1(u1, "KV2900-PC", "SN1", 0, 28944, 0);
    s.SetUnit2(u2, "KV2900-PC", "SN2", 0, 28944, 1);
    s.SetUnit3(u3, "KV2900-PC", "SN3", 0, 28944, 2);
    s.SetUnit4(u4, "KV2900-PC", "SN4", 0, 28944, 3);
    return s;
}

TEST(StackedUnits, ConstructionDefaults)
{
    const CStackedUnits s;
    EXPECT_EQ(s.m_bEnabled, 0);
    EXPECT_EQ(s.m_nMode, 1);
    EXPECT_EQ(s.m_nUnitCount, 2);
    EXPECT_EQ(s.m_nChannelTotal, 64);
    EXPECT_EQ(s.m_nSamplesPerUnit, 2048);
    EXPECT_EQ(s.m_nBytesPerUnit, 8192);
    for (const auto& u : s.m_Units) {
        EXPECT_EQ(u.m_bUsed, 0);
        EXPECT_STREQ(u.GetName(), "");
        EXPECT_EQ(u.m_nByteOffset, 0);
    }
    // The total is counted from the units in use, so it is 0 here although m_nChannelTotal starts
    // at 64.
    EXPECT_EQ(s.GetTotalChannels(), 0);
}

TEST(StackedUnits, ByteOffsetsFollowTheUsedUnits)
{
    // Offsets advance once per used unit, not per position: with units 1 and 3 used they get 0 and
    // 8192, and unit 4 alone gets 0. The zeros listed for unused units are not compared.
    const struct {
        bool used[4];
        int32_t offsets[4];
    } cases[] = {
        {{true, false, true, false}, {0, 0, 8192, 0}},
        {{false, true, false, true}, {0, 0, 0, 8192}},
        {{true, true, true, true}, {0, 8192, 16384, 24576}},
        {{false, false, false, true}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CStackedUnits s = WithUnits(c.used[0], c.used[1], c.used[2], c.used[3]);
        for (auto& u : s.m_Units)
            u.m_nByteOffset = -7; // what unused units had before stays
        EXPECT_TRUE(s.AssignByteOffsets(8192));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.m_Units[i].m_nByteOffset, c.used[i] ? c.offsets[i] : -7) << "unit " << i + 1;
    }
}

TEST(StackedUnits, GroupsUnitsAndLabels)
{
    const struct {
        bool used[4];
        int total;
        int groupUnit[5]; // GetUnitOfGroup(1..5)
        const char* label40;
    } cases[] = {
        {{true, false, true, false}, 64, {1, 3, 0, 0, 0}, "M3"},
        {{true, true, false, false}, 64, {1, 2, 0, 0, 0}, "M2"},
        {{true, true, false, true}, 96, {1, 2, 4, 0, 0}, "M2"},
        {{false, true, false, true}, 64, {2, 4, 0, 0, 0}, "M4"},
        {{false, false, false, true}, 32, {4, 0, 0, 0, 0}, ""},
        {{true, true, true, true}, 128, {1, 2, 3, 4, 0}, "M2"},
        {{false, false, false, false}, 0, {0, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        const CStackedUnits s = WithUnits(c.used[0], c.used[1], c.used[2], c.used[3]);
        EXPECT_EQ(s.GetTotalChannels(), c.total);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(s.GetUnitOfGroup(n), c.groupUnit[n - 1]) << "group " << n;
        // Each used unit carries 32 channels, so channel 40 lies in group 40 / 32 + 1 = 2, and 128
        // would need a fifth group. With units 2 and 4 used, group 2 is unit 4 and the label is
        // M4.
        EXPECT_EQ(s.GetUnitLabel(40), c.label40);
        EXPECT_EQ(s.GetUnitLabel(128), "");
        EXPECT_EQ(s.GetUnitLabel(5), s.GetUnitOfGroup(1) ? "M" + std::to_string(s.GetUnitOfGroup(1)) : "");
    }
}

TEST(StackedUnits, ModesAndPresence)
{
    CStackedUnits s;
    s.m_nMode = 2;
    EXPECT_EQ(s.GetStackMode(), 0);
    EXPECT_FALSE(s.IsChannelStack());
    s.m_bEnabled = 1;
    EXPECT_EQ(s.GetStackMode(), 2);
    EXPECT_TRUE(s.IsChannelStack());
    s.m_nMode = 1;
    EXPECT_EQ(s.GetStackMode(), 1);
    EXPECT_FALSE(s.IsChannelStack());

    s.m_nUnitCount = 3;
    EXPECT_FALSE(s.AreUnitsPresent(1, 2));  // connected, enabled, too few found
    EXPECT_TRUE(s.AreUnitsPresent(1, 3));
    EXPECT_TRUE(s.AreUnitsPresent(-1, 0));  // demonstration
    s.m_bEnabled = 0;
    // With stacking off, m_nUnitCount no longer counts, so one unit found is enough although 3 are
    // set.
    EXPECT_TRUE(s.AreUnitsPresent(1, 1));
}

TEST(StackedUnits, UnitTextsAreCutToTheirField)
{
    CStackedUnitRecord r;
    const std::string longText(80, 'x');
    // The long name has to come first, because only then can the check of byte 10 below find
    // leftovers of an earlier text.
    r.SetName(longText.c_str());
    r.SetSerial("ABCDEFGHIJKL");
    EXPECT_EQ(std::strlen(r.GetName()), 49u);
    EXPECT_STREQ(r.GetSerial(), "ABCDEFGHIJKL");
    r.SetName("KV");
    EXPECT_EQ(r.m_szName[2], '\0');
    EXPECT_EQ(r.m_szName[10], '\0'); // no stale bytes of the longer text
}

} // namespace
