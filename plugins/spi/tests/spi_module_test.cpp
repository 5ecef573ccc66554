// spimod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "module_test_kit.h"
#include "spi_module.h"
#include "testsignals/spi_signal.h"
#include "testsignals/trace_record.h"

using namespace spimod;

using SpiSlots = ModuleSlotsTest<SpiModule>;

// The slots are read through i, the module itself through m. Answers are compared with literals,
// so a number that has to change here is a change in what the host is told.
TEST_F(SpiSlots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "SPI MODULE V1.14.00(CN01)");
    EXPECT_STREQ(t.shortName, "SPI");
    EXPECT_STREQ(t.internalName, "spiv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    ExpectPacketItems(i, {{4000, "Data", 0x33CC33, 8, "D"}, {1, "Unknown", 0x333333, 0, "U"}});
    // Rows pair a slot number with the answer got and the answer wanted; the number serves the
    // failure message alone. A slot may take several rows with different arguments: slot 29 hides
    // kinds 1, 2, 3 and 3016 but shows 4000 and also 5, a kind that is not in the item list above.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {36, i.GetMemStartKind(), 2}, {37, i.GetMemAddressKind(), 0}, {38, i.GetMemReadKind(), 0},
        {39, i.GetMemWriteKind(), 0}, {40, i.GetMemDataKind(), 0},    {41, i.GetMemAddressMode(0), 0},
        {44, BusIsTrue(i.SupportsMemoryAnalysis()), 0}, {45, BusIsTrue(i.SupportsMemoryKindLists()), 0},
        {34, BusIsTrue(i.IsDescribeShown()), 0},       {43, i.GetListColumnCount(1), 0},
        {29, BusIsTrue(i.IsPacketItemShown(1)), 0},    {29, BusIsTrue(i.IsPacketItemShown(2)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(3)), 0},    {29, BusIsTrue(i.IsPacketItemShown(3016)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(4000)), 1}, {29, BusIsTrue(i.IsPacketItemShown(5)), 1},
        {32, BusIsTrue(i.IsPacketStart(2)), 1},        {32, BusIsTrue(i.IsPacketStart(1)), 0},
        {33, BusIsTrue(i.IsPacketEnd(1)), 1},          {33, BusIsTrue(i.IsPacketEnd(3)), 0},
        {42, BusIsTrue(i.IsDataKind(4000)), 1},        {42, BusIsTrue(i.IsDataKind(1)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    // InitBusModule needs both identification words.
    i.SetHostIdentity(0x5A5A, 0);
    // The first identity word is set and the second is 0, so the call must be refused although
    // kBusHostGeneration is passed.
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

// Offsets and widths are written out as numbers, so a field that moves or changes size fails here
// even if the module still reads back its own writing. GetSettingsBlock must return the module's
// live block and not a copy; the later writes through block rely on that.
TEST_F(SpiSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 440);
    ASSERT_EQ(block, m.Settings());
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "SPI Bus1");
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{52, 0}, {60, 1}, {64, 1}, {80, 1}, {84, 1}, {92, 0x33CC33}, {124, 0}, {128, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    // These fields are 16 bits wide and must be read so: 88 holds 0 and 90 holds 2, and a 32-bit
    // read at 88 would join them to 0x20000.
    const struct {
        size_t at;
        uint16_t v;
    } words[] = {{56, 0}, {88, 0}, {90, 2}, {96, 8}, {432, 4}};
    for (const auto& c : words)
        EXPECT_EQ(le::Get16(block, c.at), c.v) << c.at;
    EXPECT_EQ(le::GetF64(block, 72), 5e-09);

    // A reset writes the defaults and leaves reserved bytes alone.
    block[68] = 0x77;
    block[200] = 0x78;
    block[436] = 0x79;
    // 30 differs from the default of 8, so the check after the reset shows that the field was
    // really rewritten.
    le::Put16(block, 96, 30);
    m.ResetSettings();
    EXPECT_EQ(le::Get16(block, 96), 8);
    EXPECT_EQ(block[68], 0x77);
    EXPECT_EQ(block[200], 0x78);
    EXPECT_EQ(block[436], 0x79);
    // The reset leaves these bytes alone and they lie in the module's own block, so the test has
    // to clear its marks itself.
    block[68] = block[200] = block[436] = 0;

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(SpiSlots, PacketListAndRadixAnswers)
{
    // The filler text shows whether the slot wrote: kind 4000 replaces it, while kind 1 answers
    // true and leaves the buffer as it was.
    char text[260] = "untouched";
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemCaption(4000, text)));
    EXPECT_STREQ(text, "Data");
    std::strcpy(text, "untouched");
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemCaption(1, text)));
    EXPECT_STREQ(text, "untouched");
    int32_t colour = 0;
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemColor(4000, &colour, 0)));
    EXPECT_EQ(colour, 0x33CC33);
    // A last argument of 1 stores the colour and 2 reads it back. The variable is cleared in
    // between, so 0x102030 must have come from the module.
    colour = 0x102030;
    i.GetPacketItemColor(4000, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4000, &colour, 2);
    EXPECT_EQ(colour, 0x102030);
    // 5 is a marker: for kind 1 the slot answers true without writing a colour.
    colour = 5;
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemColor(1, &colour, 0)));
    EXPECT_EQ(colour, 5);

    // With RadixActive at 0 nothing is overridden or counted, yet the list is still filled: radix
    // 2 puts 4000 in m_list3. Active with radix 3 counts base 3 and fills m_list4. Active with
    // radix 4 sets the override flag while the four counts and lists stay empty.
    const struct {
        int active;
        int radix;
        int override_;
        int counted;     // the base counted, -1 none
        int listed;      // the list holding 4000, -1 none
    } cases[] = {{0, 2, 0, -1, 2}, {1, 3, 1, 3, 3}, {1, 4, 1, -1, -1}, {1, 0, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.radix);
        m.SetSetting(RadixActive, c.active);
        m.SetSetting(DisplayRadix, c.radix);
        // The plain and the Ex slots must give the same answers. Query and lists are made anew on
        // each pass, so no count carries over.
        for (bool extended : {false, true}) {
            CBusCodeQuery q;
            extended ? i.GetDisplayRadixEx(&q) : i.GetDisplayRadix(&q);
            EXPECT_EQ(q.m_bOverride, c.override_);
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(q.m_nCount[b], b == c.counted ? 1 : 0) << b;
            CBusCodeLists codes;
            testsignals::SizeRadixLists(codes, 3);
            extended ? i.GetRadixKindListsEx(&codes) : i.GetRadixKindLists(&codes);
            BusKindArray<uint16_t>* lists[4] = {&codes.m_list1, &codes.m_list2, &codes.m_list3, &codes.m_list4};
            for (int b = 0; b < 4; ++b) {
                EXPECT_EQ(lists[b]->Size(), b == c.listed ? 1 : 0) << b;
                if (b == c.listed) {
                    EXPECT_EQ(lists[b]->At(0), 4000);
                }
            }
        }
    }
}

TEST_F(SpiSlots, SetupSheetNeedsTwoChannelsAndTheWizardRebuildsTheList)
{
    // A single channel is below the required two, so ShowSetupSheet must return 0 and leave
    // exactly one recorded message.
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1.");

    // SelectChannel is 14 in both cases. With UseSelectChannel at 0 the wizard must leave SS out
    // of the group, which then has two entries instead of three.
    const struct {
        int useSelect;
        std::vector<std::pair<const char*, int>> want;
    } cases[] = {{1, {{"SCLK", 11}, {"DATA", 12}, {"SS", 14}}}, {0, {{"SCLK", 11}, {"DATA", 12}}}};
    for (const auto& c : cases) {
        m.SetSetting(ClockChannel, 11);
        m.SetSetting(DataChannel, 12);
        m.SetSetting(SelectChannel, 14);
        m.SetSetting(UseSelectChannel, c.useSelect);
        EXPECT_EQ(i.RunSetupWizard(0), 2);
        // The list pointer starts null, so a non-null one afterwards was set by
        // ExchangeSignalList. The ASSERT lines stop the test before a missing list or a short
        // group is indexed.
        BusSignalExchange object{nullptr, nullptr, 8, 12};
        i.ExchangeSignalList(&object);
        ASSERT_NE(object.signalList, nullptr);
        ASSERT_EQ(object.signalList->GetCount(), 1);
        const BusSignalGroup* g = object.signalList->GetAt(0);
        EXPECT_STREQ(g->m_szName, "SPI");
        ASSERT_EQ(g->m_items.GetSize(), static_cast<int>(c.want.size()));
        for (size_t s = 0; s < c.want.size(); ++s) {
            EXPECT_STREQ(g->m_items[static_cast<int>(s)]->m_szName, c.want[s].first);
            EXPECT_EQ(g->m_items[static_cast<int>(s)]->m_nChannel, c.want[s].second);
        }
    }
}

TEST_F(SpiSlots, DecodeSlotsPublishWithTheColourAndWidthOfTheSettings)
{
    testsignals::SpiLine line;
    line.bits = 12;
    testsignals::SpiSignal g(line);
    g.Idle(20);
    g.Frame({0xABC});
    testsignals::TraceRecord bus(g.Finish(g.Position() + 20));
    // Colour and width differ from the defaults 0x33CC33 and 8, so finding them in the item row
    // shows that they came from the settings. The colour is checked once the record is attached,
    // the width after the decode.
    m.SetSetting(DataColor, 0x010203);
    m.SetSetting(DataLength, 12);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Items()[kDataRow].colour, 0x010203u);
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    EXPECT_EQ(m.Items()[kDataRow].bits, 12);
    const CBPOParamters& r = bus.Record();
    ASSERT_NE(r.m_pPositions, nullptr);
    ASSERT_EQ(r.m_pPositions->GetSize(), 6);
    // One frame with one word gives six records. Kinds 2 and 3 carry colour 0, while 1 and 4000
    // take the colours of their items. m_pMainA is 8 in all six although the word is 12 bits wide.
    const int16_t kinds[] = {1, 2, 3, 4000, 3, 1};
    const uint32_t colours[] = {0x333333, 0, 0, 0x010203, 0, 0x333333};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ((*r.m_pKinds)[k], kinds[k]) << k;
        EXPECT_EQ((*r.m_pColours)[k], colours[k]) << k;
        EXPECT_EQ((*r.m_pMainA)[k], 8) << k;
    }
    EXPECT_EQ((*r.m_pData)[3], 0xABC);

    // A one-channel bus with Virtual SS: only the opening Unknown, still published.
    m.SetSetting(UseSelectChannel, 0);
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    EXPECT_TRUE(BusIsTrue(i.Decode(&i, 0)));
    ASSERT_NE(one.Record().m_pPositions, nullptr);
    EXPECT_EQ(one.Record().m_pPositions->GetSize(), 1);
    EXPECT_EQ((*one.Record().m_pKinds)[0], 1);
    // Clearing must also empty the module's own store, not just answer 0.
    EXPECT_EQ(i.ClearResults(&i), 0);
    EXPECT_EQ(m.MainStore().GetAryCount(), 0);
}

TEST(SpiHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::SpiSignal g;
    g.Idle(100);
    g.Frame({0x12, 0x34});
    const HostDecode got = DecodeThroughHost(SPIMOD_DIR, "spiv10000", g.Finish(g.Position() + 100), 4);
    const auto& f = g.Fields();
    // A record is position, kind and value; outside the Data words the value repeats the kind.
    // Kind 3 comes once at the frame start and once at the last bit of each word, so two words
    // give three of them.
    const std::vector<testsignals::Rec> want = {
        {0, 1, 1},       {f[0].position, 2, 2},    {f[0].position, 3, 3},    {f[1].position, 4000, 0x12},
        {f[1].lastBit, 3, 3}, {f[2].position, 4000, 0x34}, {f[2].lastBit, 3, 3}, {f[3].position, 1, 1}};
    EXPECT_EQ(got.records, want);
    // The bus's channels 4 to 6 are not the configured 0 to 2: the saved block follows the bus.
    ASSERT_EQ(got.settings.size(), 440u);
    // Offsets 52, 60 and 90 are the ones that hold 0, 1 and 2 in the default block of the layout
    // test.
    EXPECT_EQ(le::Get32(got.settings.data(), 52), 4u);
    EXPECT_EQ(le::Get32(got.settings.data(), 60), 5u);
    EXPECT_EQ(le::Get16(got.settings.data(), 90), 6u);
}
