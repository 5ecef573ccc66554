// ssimod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "module_test_kit.h"
#include "ssi_module.h"
#include "testsignals/ssi_signal.h"
#include "testsignals/trace_record.h"

using namespace ssimod;

using SsiSlots = ModuleSlotsTest<SsiModule>;

// Checks the module through its numbered interface calls. The item table's ids are the ones the
// later visibility, caption and colour calls use, so a changed id has to be followed through the
// whole test.
TEST_F(SsiSlots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "ssimod MODULE V1.08.00(CN01)");
    EXPECT_STREQ(t.shortName, "ssimod");
    EXPECT_STREQ(t.internalName, "SSIv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    ExpectPacketItems(i, {{1, "Unknown", 0x333333, 0, "U"}, {4002, "RD", 0xFF00C7, 8, "RD"},
                          {4001, "TD", 0x97359C, 8, "TD"}, {3000, "Error", 0x9900CC, 0, "ERR"}});
    char text[260] = "x";
    // Every call in this table runs while the array is being initialised, before the loop compares
    // anything; the slot number only labels a failure. Item 77 is in no list here and still
    // answers shown, whereas 1, 2, 3 and 3000 answer hidden.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {36, i.GetMemStartKind(), 1}, {37, i.GetMemAddressKind(), 0},
        {29, BusIsTrue(i.IsPacketItemShown(0)), 1},    {29, BusIsTrue(i.IsPacketItemShown(1)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(2)), 0},    {29, BusIsTrue(i.IsPacketItemShown(3)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(3000)), 0}, {29, BusIsTrue(i.IsPacketItemShown(4001)), 1},
        {29, BusIsTrue(i.IsPacketItemShown(77)), 1},   {32, BusIsTrue(i.IsPacketStart(3)), 1},
        {33, BusIsTrue(i.IsPacketEnd(1)), 1},          {34, BusIsTrue(i.IsDescribeShown()), 1},
        {35, BusIsTrue(i.GetItemDescription(3000, text)), 1}, {35, BusIsTrue(i.GetItemDescription(4001, text)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    // Both description calls got this buffer, and even the one for 3000, which answers true, must
    // leave it unchanged.
    EXPECT_STREQ(text, "x");
    i.GetPacketItemCaption(4002, text);
    EXPECT_STREQ(text, "RD");
    // Item 3 has no row in the item table, so the expected text is what the 4002 call left in the
    // buffer.
    i.GetPacketItemCaption(3, text);
    EXPECT_STREQ(text, "RD");
    // A last argument of 1 stores the colour and 0 reads it back. Clearing the variable in between
    // proves that the value comes from the module.
    int32_t colour = 0x123456;
    i.GetPacketItemColor(4001, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    // For an item without a colour the caller's value must survive, here 7.
    colour = 7;
    i.GetPacketItemColor(3, &colour, 0);
    EXPECT_EQ(colour, 7);
}

TEST_F(SsiSlots, SettingsBlockLayoutAndDefaults)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 448);
    // Byte offsets into the block, read as little-endian 32-bit values. Offsets 0 and 4 hold the
    // same colours as the RD and TD rows of the item table.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 0xFF00C7}, {4, 0x97359C}, {8, 0}, {12, 1}, {16, 2}, {20, 0}, {24, 8}, {28, 0}, {32, 0},
                {48, 0},       {132, 0},      {164, 2}, {168, 2}, {440, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    // An eight-byte double fills offsets 40 to 47, just before the integer at 48.
    EXPECT_EQ(le::GetF64(block, 40), 5e-9);
    // Three single-byte fields follow one another here, and the text starts right behind them at
    // the odd offset 55.
    EXPECT_EQ(block[52], 0);
    EXPECT_EQ(block[53], 0);
    EXPECT_EQ(block[54], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 55), "BUS");
    // At load the display-format fields stay zero.
    m.LoadTimeDefaults();
    // This offset held 2 before the call. Reading through the earlier pointer works because the
    // block is the module's live storage, not a snapshot.
    EXPECT_EQ(le::Get32(block, 164), 0u);
    EXPECT_EQ(le::Get32(block, 24), 8u);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(SsiSlots, RadixAnswers)
{
    // With the custom format on, each word kind counts under its own radix: RD's 0 raises count 0
    // and TD's 3 raises count 3. The lists are numbered from one, so these become list 1 and list
    // 4.
    m.SetSetting(CustomFormat, 1);
    m.SetSetting(RdRadix, 0);
    m.SetSetting(TdRadix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[0], 1);
    EXPECT_EQ(q.m_nCount[3], 1);
    CBusCodeLists codes;
    testsignals::SizeRadixLists(codes, 2);
    i.GetRadixKindLists(&codes);
    EXPECT_TRUE(codes.ContainsInList1(4002));
    EXPECT_TRUE(codes.ContainsInList4(4001));
    // The second form follows the per-kind flags only.
    m.SetSetting(TdFormatSet, 1);
    // A fresh query keeps the earlier counts out. RD's flag was not set, so count 0 stays 0
    // although the custom format is still on.
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[0], 0);
    EXPECT_EQ(qx.m_nCount[3], 1);
}

TEST_F(SsiSlots, SetupNeedsTwoChannelsAndTheListPutsTwoChannelsOnVirtualFs)
{
    // One channel is too few: the sheet returns 0 and leaves exactly one message, whose double
    // space is part of the expected text.
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than  one!");

    testsignals::TraceRecord two({100, 1e6, {{0, 10}, {0, 20}}});
    i.AttachBusRecord(&i, &two.Record());
    // With two channels the frame sync line ends up off and the group lists only clock and data.
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    EXPECT_EQ(m.Setting(UseFrameSyncLine), 0);
    const BusSignalGroup* g = m.Signals().GetAt(0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->m_szName, "SSI");
    ASSERT_EQ(g->m_items.GetSize(), 2);
    EXPECT_STREQ(g->m_items[0]->m_szName, "SLK");
    EXPECT_STREQ(g->m_items[1]->m_szName, "RD/TD");

    testsignals::TraceRecord three({100, 1e6, {{0, 10}, {0, 20}, {0, 30}}});
    i.AttachBusRecord(&i, &three.Record());
    // Switched on by hand, because the two-channel run left it at 0. The run with 1 records the
    // wizard mode, and the following run with 0 must then list FS between clock and data.
    m.SetSetting(UseFrameSyncLine, 1);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    g = m.Signals().GetAt(0);
    ASSERT_EQ(g->m_items.GetSize(), 3);
    EXPECT_STREQ(g->m_items[1]->m_szName, "FS");
}

TEST(SsiHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::SsiLine line;
    line.bits = 8;
    testsignals::SsiSignal g(line);
    g.Idle(100);
    g.Frame({0xA7});
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    // Bar Dp at the end: RD words are recorded below it.
    const auto atEnd = [&t](FakeBusDocument& doc) { doc.bars[4] = t.length; };
    // The callback sets the bar on the host's document. Each expected record is position, kind and
    // value, so the 8-bit word shows up as kind 4002 with 0xA7 at its start.
    const HostDecode got = DecodeThroughHost(SSIMOD_DIR, "SSIv10000", t, 0, atEnd);
    const testsignals::SsiWord& w = g.Frames()[0].words[0];
    EXPECT_EQ(got.records, (std::vector<testsignals::Rec>{{1, 1, 0}, {1, 1, 1}, {w.start, 3, 3}, {w.start, 4002, 0xA7},
                                                          {w.end, 1, 1}}));
    // On other channels every role missing from the bus takes its first channel.
    const HostDecode moved = DecodeThroughHost(SSIMOD_DIR, "SSIv10000", t, 3, atEnd);
    // The size is asserted first because the loop reads fixed offsets. The defaults there are
    // channels 0, 1 and 2; with the bus starting at channel 3 none of them exists, so all three
    // become 3.
    ASSERT_EQ(moved.settings.size(), 448u);
    for (size_t at : {8u, 12u, 16u})
        EXPECT_EQ(le::Get32(moved.settings.data(), at), 3u) << at;
}
