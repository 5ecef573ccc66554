// i2smod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "module_test_kit.h"
#include "i2s_module.h"
#include "testsignals/i2s_signal.h"
#include "testsignals/trace_record.h"

using namespace i2smod;

using I2sSlots = ModuleSlotsTest<I2sModule>;

// The first half runs on the settings the fixture leaves; Format becomes 1 halfway, so the packet
// start and end answers are checked once before and once after that change.
TEST_F(I2sSlots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "I2S MODULE V1.15.00(CN01)");
    EXPECT_STREQ(t.shortName, "I2S");
    EXPECT_STREQ(t.internalName, "iisv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 23u);
    EXPECT_EQ(i.GetRequiredChannelCount(), 3);
    ExpectPacketItems(i, {{4001, "Left Channel", 0xBE8AC5, 16, "LC"}, {4002, "Right Channel", 0xCAA758, 16, "RC"},
                          {1, "Unknown", 0x333333, 0, "U"}, {3050, "Error", 0x9900CC, 0, "E"},
                          {5001, "Left Channel(>63)", 0xBE8AC5, 0, "LC"},
                          {5002, "Right Channel(>63)", 0xCAA758, 0, "RC"}});
    char text[260] = "x";
    // Every call in the table runs while the array is being filled, in row order. The last row has
    // therefore already had its chance to write into text before the loop compares anything. The
    // slot number only labels a failure message.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {29, BusIsTrue(i.IsPacketItemShown(0)), 0},    {29, BusIsTrue(i.IsPacketItemShown(1)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(3050)), 1}, {29, BusIsTrue(i.IsPacketItemShown(5002)), 1},
        {34, BusIsTrue(i.IsDescribeShown()), 1},       {42, BusIsTrue(i.IsDataKind(4001)), 0},
        {32, BusIsTrue(i.IsPacketStart(4002)), 1},     {32, BusIsTrue(i.IsPacketStart(1)), 1},
        {32, BusIsTrue(i.IsPacketStart(4001)), 0},     {33, BusIsTrue(i.IsPacketEnd(4001)), 1},
        {35, BusIsTrue(i.GetItemDescription(4001, text)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    // The answer for 4001 was 0, so the buffer must still hold the "x" it started with: an item
    // without a description leaves the caller's text alone.
    EXPECT_STREQ(text, "x");
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3050, text)));
    EXPECT_STREQ(text, "Unsatisfied Format");
    // Other formats: a packet from a left word to the following right word.
    m.SetSetting(Format, 1);
    EXPECT_TRUE(BusIsTrue(i.IsPacketStart(4001)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketStart(1)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketEnd(4002)));
    for (uint16_t k : {3050, 4001, 4002, 5001, 5002}) {
        char caption[260] = "";
        i.GetPacketItemCaption(k, caption);
        EXPECT_STRNE(caption, "") << k;
    }
    // With a last argument of 1 a colour is handed in, with 0 it is fetched. Item 3050 does not
    // keep the 1 offered and answers its fixed 0x9900CC, while a colour handed in for 5001 comes
    // back through 4001, so short and long left words share one colour.
    int32_t colour = 1;
    i.GetPacketItemColor(3050, &colour, 1);
    EXPECT_EQ(colour, 0x9900CC);
    colour = 0x112233;
    i.GetPacketItemColor(5001, &colour, 1);
    // Cleared first, so that the 0x112233 read back cannot be a leftover in the variable.
    colour = 0;
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x112233);
}

TEST_F(I2sSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 392);
    // Offsets are in bytes and the values are 32 bits wide, read low byte first. The two 16-bit
    // fields at 12 and 14 and the single byte at 364 are checked apart, since a 32-bit read there
    // would take in their neighbours.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 0}, {4, 1}, {8, 2}, {16, 0xBE8AC5}, {20, 0xCAA758}, {352, 0}, {360, 0},
                {368, 2}, {372, 2}, {376, 4}, {380, 4}, {384, 16}, {388, 16}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    EXPECT_EQ(le::Get16(block, 12), 0);
    EXPECT_EQ(le::Get16(block, 14), 0);
    EXPECT_EQ(block[364], 0);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(I2sSlots, RadixAnswers)
{
    m.SetSetting(RadixActive, 1);
    // Radix n is counted in m_nCount[n] and its kinds go into list n + 1: left at 1 gives
    // m_nCount[1] and list 2, right at 3 gives m_nCount[3] and list 4.
    m.SetSetting(LeftRadix, 1);
    m.SetSetting(RightRadix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[1], 1);
    EXPECT_EQ(q.m_nCount[3], 1);
    CBusCodeLists codes;
    testsignals::SizeRadixLists(codes, 2);
    i.GetRadixKindLists(&codes);
    EXPECT_TRUE(codes.ContainsInList2(4001));
    EXPECT_TRUE(codes.ContainsInList4(4002));
    // An "Activate" byte other than 0 or 1 is put back to 0.
    m.SetSetting(RadixActive, 7);
    // A fresh query, because q still holds the 1 from the active case.
    CBusCodeQuery off;
    i.GetDisplayRadix(&off);
    EXPECT_EQ(off.m_bOverride, 0);
    EXPECT_EQ(m.Setting(RadixActive), 0);
    // The second form: formats outside 0..4 become 4; both at 4 leave the host's flag.
    m.SetSetting(LeftFormat, 9);
    CBusCodeQuery host;
    host.m_bOverride = 0;
    i.GetDisplayRadixEx(&host);
    EXPECT_EQ(host.m_bOverride, 0);
    EXPECT_EQ(m.Setting(LeftFormat), 4);
    // One side away from 4 is enough to raise the flag. Left stays at 4 and adds nothing to
    // m_nCount[0], so the count there is exactly 1.
    m.SetSetting(RightFormat, 0);
    i.GetDisplayRadixEx(&host);
    EXPECT_EQ(host.m_bOverride, 1);
    EXPECT_EQ(host.m_nCount[0], 1);
}

TEST_F(I2sSlots, SetupNeedsThreeChannelsAndTheWizardRebuildsTheListInModeZero)
{
    // Two channels are one short of what the setup sheet needs, so it must answer 0 and leave one
    // message.
    testsignals::TraceRecord two({100, 1e6, {{0, 10}, {0, 20}}});
    i.AttachBusRecord(&i, &two.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than two!");
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    // Mode 1 is run first, while the list is still empty; after a mode 0 run this count could no
    // longer show that mode 1 leaves the list alone.
    EXPECT_EQ(m.Signals().GetCount(), 0);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    const BusSignalGroup* g = m.Signals().GetAt(0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->m_szName, "IIS");
    ASSERT_EQ(g->m_items.GetSize(), 3);
    EXPECT_STREQ(g->m_items[0]->m_szName, "LRCK");
    EXPECT_STREQ(g->m_items[1]->m_szName, "SCLK");
    EXPECT_STREQ(g->m_items[2]->m_szName, "SD");
}

TEST(I2sHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::I2sSignal g;
    g.Stream({testsignals::I2sSignal::BitsOf(0x1234, 16), testsignals::I2sSignal::BitsOf(0xABCD, 16)});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 16);
    const HostDecode got = DecodeThroughHost(I2SMOD_DIR, "iisv10000", t, 0,
                                             [&t](FakeBusDocument& doc) { doc.bars[4] = t.length; }); // Dp at the end
    // Records 1 and 2 are indexed below, so a shorter result has to stop the test here. The words
    // start at index 1 because record 0 comes before the first word.
    ASSERT_GE(got.records.size(), 3u);
    EXPECT_EQ(got.records[1], (testsignals::Rec{g.Words()[0].position, 4001, 0x1234}));
    EXPECT_EQ(got.records[2], (testsignals::Rec{g.Words()[1].position, 4002, 0xABCD}));
}
