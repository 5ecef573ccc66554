// Manchester's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "manchester_module.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/manchester_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace manchester;

namespace {

// The item rows carry colours of their own, which SyncItemColours writes from the settings block.
// Both hooks sync after the base class has done its part, so the rows follow the settings as they
// stand then.
class ManchesterSlots : public ModuleSlotsTest<ManchesterModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.SyncItemColours();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.SyncItemColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
};

} // namespace

TEST_F(ManchesterSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "MANCHESTER MODULE V1.05.00(CN02)");
    EXPECT_STREQ(t.shortName, "MANCHESTER");
    EXPECT_STREQ(t.internalName, "Manchesterv10000");
    EXPECT_EQ(i.GetPacketItemCount(), 13);
    using testsignals::ItemRow;
    // The columns are kind, name, colour, a number and a letter. The number is 8 for 4010 and n
    // for 4010+n, so 4013 has 3. The order counts too, because the colour test further down
    // addresses these rows by index.
    const std::vector<ItemRow> want = {
        {1, "Unknown", 0x333333, 0, "U"},      {4010, "Data", 0x33CC33, 8, "D"},
        {3002, "Odd Parity", 0xCC3299, 0, "P"}, {3004, "Even Parity", 0xCC3299, 0, "P"},
        {3000, "Error-0", 0xCC3299, 0, "E"},    {3003, "Error-1", 0xCC3299, 0, "E"},
        {4011, "Data1", 0x33CC33, 1, "D"},      {4012, "Data2", 0x33CC33, 2, "D"},
        {4013, "Data3", 0x33CC33, 3, "D"},      {4014, "Data4", 0x33CC33, 4, "D"},
        {4015, "Data5", 0x33CC33, 5, "D"},      {4016, "Data6", 0x33CC33, 6, "D"},
        {4017, "Data7", 0x33CC33, 7, "D"},
    };
    EXPECT_EQ(testsignals::ServedItemRows(i), want);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    EXPECT_EQ(i.GetMemStartKind(), 1);
    EXPECT_EQ(i.GetMemDataKind(), 0);
    EXPECT_EQ(i.GetListColumnCount(1), 0);
    // Takes both ends and an inner value of the data range 4010 to 4017; the next loop takes the
    // neighbours just outside it and a parity kind.
    for (int k : {4010, 4013, 4017})
        EXPECT_EQ(i.IsDataKind(k), 1) << k;
    for (int k : {4009, 4018, 3002})
        EXPECT_EQ(i.IsDataKind(k), 0) << k;
    EXPECT_TRUE(BusIsTrue(i.IsPacketStart(3)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketStart(1)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketEnd(1)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketEnd(3)));
}

// The block as stored in a project: offsets, widths and defaults; the idle
// word and the wizard flag are kept by a reset; other sizes copy nothing.
TEST_F(ManchesterSlots, SettingsBlockGoldenBytesAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 472);
    // Offsets are in bytes. The doubles checked further down lie in the gaps between these words:
    // 24 to 31, 40 to 47 and 64 to 71. Moving or widening a field would misread blocks already
    // stored.
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {{0, 0xCCCC66}, {4, 0x33CC33}, {8, 0xCC3299}, {12, 0}, {16, 1}, {20, 0}, {32, 16},
                 {36, 1},       {48, 0},       {52, 0},       {56, 2}, {460, 2}};
    for (const auto& w : words)
        EXPECT_EQ(le::Get32(block, w.offset), w.value) << w.offset;
    EXPECT_EQ(le::GetF64(block, 24), 1e-6);
    EXPECT_EQ(le::GetF64(block, 40), 0.0); // "0Bit" reads at the first edge
    EXPECT_EQ(le::GetF64(block, 64), 0.2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 76), "BUS");
    EXPECT_EQ(block[456], 0);
    // Both words get a value before the reset, so the checks show that it leaves them alone. They
    // read through the pointer taken at the top, which holds as long as a reset rewrites the block
    // in place.
    le::Put32(block, 72, 1);
    le::Put32(block, 464, 7);
    m.ResetSettings();
    EXPECT_EQ(le::Get32(block, 72), 1u);
    EXPECT_EQ(le::Get32(block, 464), 7u);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    i.SetHostIdentity(0, 0x1234);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

TEST_F(ManchesterSlots, ShownCaptionsColoursAndDescriptions)
{
    const struct {
        uint16_t kind;
        bool shown;
        const char* caption; // nullptr: left alone
    } kinds[] = {{1, false, nullptr},      {2, false, nullptr},      {3, false, nullptr},  {0, true, nullptr},
                 {5, true, nullptr},       {3001, true, "START"},    {3000, true, "Parity"},
                 {3004, true, "Parity"},   {4010, true, "Data"},     {4017, true, "Data"}};
    for (const auto& k : kinds) {
        EXPECT_EQ(BusIsTrue(i.IsPacketItemShown(k.kind)), k.shown) << k.kind;
        // The buffer starts as "x" to tell a caption left alone from an empty one: for such kinds
        // the slot still answers true and the "x" has to survive.
        char out[260] = "x";
        EXPECT_TRUE(BusIsTrue(i.GetPacketItemCaption(k.kind, out)));
        EXPECT_STREQ(out, k.caption ? k.caption : "x") << k.kind;
    }
    // Kind 3001 has no item row; the slot answers 1 and leaves the caller's value as it was. Kind
    // 0 has no row either but gets a colour.
    int32_t colour = 0x123456;
    EXPECT_EQ(i.GetPacketItemColor(3001, &colour, 0), 1);
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(i.GetPacketItemColor(0, &colour, 0), 1);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x010203;
    // A last argument of 1 stores the colour and 0 reads it. Storing through 4012 and reading
    // through 4010 shows that these data kinds share one colour.
    i.GetPacketItemColor(4012, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4010, &colour, 0);
    EXPECT_EQ(colour, 0x010203);
    m.ListPage().ShownOf(2) = 0;
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(3003)));

    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3000, text)));
    EXPECT_STREQ(text, "Parity check error");
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3003, text)));
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3002, text)));

    // The settings colours go into the data and parity rows.
    kCodec.SetInt(m.Settings(), DataColour, 0x0000AA);
    kCodec.SetInt(m.Settings(), ParityColour, 0x00BB00);
    m.SyncItemColours();
    // Rows 1, 6, 9 and 12 are kinds 4010, 4011, 4014 and 4017, a sample of the eight data rows.
    // Rows 2 to 5 are the parity and error kinds.
    for (int row : {1, 6, 9, 12})
        EXPECT_EQ(m.Items()[row].colour, 0x0000AAu) << row;
    for (int row : {2, 3, 4, 5})
        EXPECT_EQ(m.Items()[row].colour, 0x00BB00u) << row;
}

TEST_F(ManchesterSlots, RadixSlotsAddTheEightDataKinds)
{
    const std::vector<uint16_t> data = {4010, 4011, 4012, 4013, 4014, 4015, 4016, 4017};
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "64/65" : "49/50");
        kCodec.SetInt(m.Settings(), RadixActive, 0);
        CBusCodeQuery q{};
        // The count is preset to 1 to show that an inactive radix leaves the query untouched; a
        // slot that cleared it would give 0.
        q.m_nCount[0] = 1;
        m.GetDisplayRadix(&q, extended);
        EXPECT_EQ(q.m_bOverride, 0);
        EXPECT_EQ(q.m_nCount[0], 1);
        EXPECT_EQ(testsignals::RadixKindLists(i, extended),
                  (std::vector<std::vector<uint16_t>>{{}, {}, {}, {}}));
        kCodec.SetInt(m.Settings(), RadixActive, 1);
        // The radix is the index of the list that receives the kinds, so 3 puts the eight of them
        // in the last of four.
        kCodec.SetInt(m.Settings(), DataRadix, 3);
        CBusCodeQuery set{};
        m.GetDisplayRadix(&set, extended);
        EXPECT_EQ(set.m_bOverride, 1);
        EXPECT_EQ(set.m_nCount[3], 8);
        EXPECT_EQ(testsignals::RadixKindLists(i, extended),
                  (std::vector<std::vector<uint16_t>>{{}, {}, {}, data}));
        // 7 lies beyond the lists 0 to 3, so none of them gets a kind.
        kCodec.SetInt(m.Settings(), DataRadix, 7);
        CBusCodeQuery none{};
        m.GetDisplayRadix(&none, extended);
        EXPECT_EQ(none.m_nCount[0] + none.m_nCount[1] + none.m_nCount[2] + none.m_nCount[3], 0);
    }
}

TEST_F(ManchesterSlots, WizardFlagIsKeptAndFlagZeroRebuildsTheList)
{
    // Channel 3 differs from the default, so finding it in the rebuilt item shows that it came
    // from the settings. The list is emptied first because flag 1 has to leave it empty and flag 0
    // has to fill it.
    kCodec.SetInt(m.Settings(), Channel, 3);
    m.Signals().RemoveAll();
    i.RunSetupWizard(1);
    EXPECT_EQ(kCodec.Int(m.Settings(), WizardFlag), 1);
    EXPECT_EQ(m.Signals().GetCount(), 0);
    i.RunSetupWizard(0);
    EXPECT_EQ(kCodec.Int(m.Settings(), WizardFlag), 0);
    ASSERT_EQ(m.Signals().GetCount(), 1);
    EXPECT_STREQ(m.Signals().GetAt(0)->m_szName, "MANCHESTER");
    EXPECT_STREQ(m.Signals().GetAt(0)->m_items[0]->m_szName, "MANCHESTER");
    EXPECT_EQ(m.Signals().GetAt(0)->m_items[0]->m_nChannel, 3);
}

TEST(ManchesterHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::ManchesterLine line;
    line.dataLength = 8;
    testsignals::ManchesterSignal g(line);
    g.IdleBits(5);
    g.Frame({0x35});
    g.IdleBits(5);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    // The trace sits on channel 4 and not on the default 0, so the channel read back later shows
    // that the host's choice reached the module.
    HostBus host(MANCHESTER_DIR, t.length, t.sampleRate, {{4, t.channels[0]}}, "Manchesterv10000");
    host.doc.bars[4] = t.length;
    // A stored block of the wrong size changes nothing.
    for (size_t wrong : {471u, 473u}) {
        const std::vector<uint8_t> bytes(wrong, 0xFF);
        host.bus->SetModuleSettings(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(host.bus->ReloadModule());
    }
    ASSERT_TRUE(host.bus->Decode());
    std::vector<uint8_t> saved = host.bus->GetModuleSettings();
    ASSERT_EQ(saved.size(), 472u);
    EXPECT_EQ(le::Get32(saved.data(), 12), 4u); // the bus's channel, found and stored
    EXPECT_EQ(le::Get32(saved.data(), 32), 16u);
    // A stored block swaps in byte for byte: length 8, a name and an offset kept.
    le::Put32(saved.data(), 32, 8);
    std::strcpy(reinterpret_cast<char*>(saved.data() + 76), "LINE A");
    host.bus->SetModuleSettings(saved.data(), static_cast<int>(saved.size()));
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    // With kind 1 filtered out, the start, the byte and the parity field remain. Start and parity
    // carry their own kind as value, the data field the decoded 0x35.
    EXPECT_EQ(host.Fields([](int16_t k) { return k != 1; }),
              (std::vector<std::pair<int16_t, int64_t>>{{3, 3}, {4010, 0x35}, {3002, 3002}}));
    EXPECT_EQ(host.bus->GetModuleSettings(), saved);
}
