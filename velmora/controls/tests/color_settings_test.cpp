// The shared display colours: their keys, what OK writes, and the contrast rules.
#include "color_settings.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace velmora;

TEST(ColorSettings, AFreshProfileGivesEveryKeysMissingValue)
{
    TempProfile temp("velmora_colors");
    const CColorSettings s = CColorSettings::Read(*temp.profile);
    const uint32_t expected[kSharedColorCount] = {0x000000, 0x000000, 0x313131, 0xFFFFFF, 0xC0C0C0,
                                                  0x333333, 0x008000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                  0x0000FF, 0xFFFFFF, 0x818080, 0x333333};
    for (int i = 0; i < kSharedColorCount; ++i)
        EXPECT_EQ(s.colors[i], expected[i]) << kSharedColorKeys[i].key;
    EXPECT_TRUE(s.whitePrint);
    EXPECT_FALSE(s.contrast);
    EXPECT_EQ(s.analogColor, 0xFFFFFFu);
    EXPECT_EQ(s.analogPen, 0);

    // stored values win over the missing ones
    temp.profile->WriteInt("CustomColor", "BKListClr2", 0x123456);
    temp.profile->WriteInt("CustomColor", "WhilePrint", 0);
    temp.profile->WriteInt("CustomColor", "AnalogPen", 3);
    const CColorSettings t = CColorSettings::Read(*temp.profile);
    EXPECT_EQ(t.colors[kRowListBackground2], 0x123456u);
    EXPECT_FALSE(t.whitePrint);
    EXPECT_EQ(t.analogPen, 3);
}

TEST(ColorSettings, DefaultColumnDiffersFromTheMissingValuesOnlyInTheSecondListBackground)
{
    const SharedColors d = CColorSettings::DefaultColors();
    for (int i = 0; i < kSharedColorCount; ++i)
        if (i == kRowListBackground2)
            EXPECT_EQ(d[i], 0x313104u);
        else
            EXPECT_EQ(d[i], kSharedColorKeys[i].missing) << kSharedColorKeys[i].key;
}

TEST(ColorSettings, OkWritesTheOptionsThenTheFourteenColoursInRowOrder)
{
    std::vector<std::pair<std::string, int>> written;
    SharedColors colors{};
    for (int i = 0; i < kSharedColorCount; ++i)
        colors[i] = 0x010000u * static_cast<uint32_t>(i) + 7;
    WriteSharedColors([&](const char* key, int value) { written.emplace_back(key, value); }, colors, false, true);
    const std::vector<std::string> order = {"WhilePrint", "Contrast",       "BKWaveClr",   "BKListClr1", "BKListClr2",
                                            "CURSOR",     "GRID",           "UNKNOWLINE",  "WaveBusClr",
                                            "WaveBusTextClr", "ListTextClr", "TimeClr",    "BusError",
                                            "BusErrorText",   "EnableBar",   "Busunline"};
    ASSERT_EQ(written.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(written[i].first, order[i]);
    EXPECT_EQ(written[0].second, 0);
    EXPECT_EQ(written[1].second, 1);
    for (int i = 0; i < kSharedColorCount; ++i)
        EXPECT_EQ(written[2 + i].second, static_cast<int>(colors[i]));

    // through the profile
    TempProfile temp("velmora_colors");
    WriteSharedColors(ProfileColorWriter(*temp.profile), colors, true, false);
    EXPECT_EQ(temp.profile->GetInt("CustomColor", "EnableBar", -1), static_cast<int>(colors[kRowSignalFilterBar]));
    EXPECT_EQ(temp.profile->GetInt("CustomColor", "WhilePrint", -1), 1);
}

TEST(ColorSettings, ContrastColorPushesOnlyColoursSharingTheDominantComponent)
{
    struct Case {
        uint32_t ref, color, expected;
    };
    const Case cases[] = {
        {0x000000, 0x0000FF, 0x0000FF},  // black is blue-dominant: a red stays
        {0x000000, 0x400000, 0xFF0000},  // a dark blue goes bright
        {0x000000, 0x000000, 0xFF0000},  // black on black becomes visible
        {0xFFFFFF, 0xFFFFFF, 0x00FF00},  // white on white: blue and red cleared
        {0xFFFFFF, 0x008000, 0x008000},  // green on white stays
        {0x0000FF, 0x0000C0, 0x000000},  // red on red: red cleared
        {0x000070, 0x000040, 0x0000FF},  // dark red on dark red: red full
        {0x000080, 0x000040, 0x000000},  // 128 counts as bright
        {0x00FF00, 0x20C010, 0x200000},  // green on bright green: green and red cleared
        {0x004000, 0x008000, 0x00FF00},  // green on dark green: green full
        {0xFF0000, 0xC00040, 0x000000},  // blue on bright blue: blue and red cleared
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContrastColor(c.ref, c.color), c.expected) << std::hex << c.ref << " " << c.color;
}

TEST(ColorSettings, AWhiteWaveBackgroundTurnsTextBlackAndPushesTheForegroundAway)
{
    SharedColors c = CColorSettings::DefaultColors();
    c[kRowListBackground2] = 0x313131;
    c[kRowWaveBackground] = 0xFFFFFF;
    ContrastFromWaveBackground(c);
    const uint32_t expected[kSharedColorCount] = {
        0xFFFFFF,  // background as chosen
        0x000000,  // list background 1
        0x003100,  // list background 2
        0x00FF00,  // cursor
        0x00C000,  // grid
        0x003300,  // unknown line
        0x008000,  // default bus: green-dominant, kept
        0x000000,  // bus text: the inverse
        0xFFFFFF,  // list text, readable on the list backgrounds
        0x000000,  // time text: the inverse
        0x0000FF,  // bus error, not adjusted
        0xFFFFFF,  // bus error text, not adjusted
        0x008000,  // signal-filter bar
        0x333333,  // bus unknown line, not adjusted
    };
    for (int i = 0; i < kSharedColorCount; ++i)
        EXPECT_EQ(c[i], expected[i]) << kSharedColorKeys[i].key;
}

TEST(ColorSettings, ListTextIsAdjustedAgainstBothListBackgroundsInTurn)
{
    SharedColors c = CColorSettings::DefaultColors();
    c[kRowListBackground1] = 0x0000FF;  // red
    c[kRowListBackground2] = 0xFF0000;  // blue
    c[kRowListText] = 0x0000C0;          // red text cleared on red; black then cleared on bright blue
    ContrastFromListBackground(c);
    EXPECT_EQ(c[kRowListText], 0x000000u);
    c[kRowListText] = 0x0000C0;
    c[kRowListBackground2] = 0x700000;  // a dark blue pushes black to full blue
    ContrastFromListBackground(c);
    EXPECT_EQ(c[kRowListText], 0xFF0000u);
}

TEST(ColorSettings, DefaultChannelColoursRepeatEveryEightChannels)
{
    const uint32_t table[8] = {0x000080, 0x0000FF, 0x4080FF, 0x00FFFF, 0x80FF00, 0xFF0000, 0xFF00FF, 0x808080};
    for (int ch = 0; ch < 32; ++ch)
        EXPECT_EQ(DefaultChannelColor(ch), table[ch % 8]) << ch;
}
