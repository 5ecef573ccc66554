// millermod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "miller_module.h"
#include "module_test_kit.h"
#include "testsignals/miller_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace millermod;

namespace {

// The module behind m keeps its state from one test to the next, so whatever a test changes has to
// be undone here or set again by the test that depends on it.
class MillerSlots : public ModuleSlotsTest<MillerModule> {
protected:
    // Runs the base teardown first, then copies the colours now in the settings to the item table.
    // Changing a colour setting does not alter the table by itself: the caption test publishes
    // 0x010101 and 0x020202 to rows 13 and 14, and they would stay there without this call.
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.SyncItemColours();
    }
    // ResetSettings leaves StopOption as it was, so a test that reads that word must set it first.
    void RestoreSettings() override { m.ResetSettings(); }
};

} // namespace

TEST_F(MillerSlots, TableRowsVersionAndFixedAnswers)
{
    EXPECT_STREQ(m.Table().description, "MILLER MODULE V1.05.01(CN01)");
    EXPECT_STREQ(m.Table().shortName, "MILLER");
    EXPECT_STREQ(m.Table().internalName, "Millerv10000");
    using testsignals::ItemRow;
    // As published from the settings: the parity colour also in Error-0 and Error-1.
    m.SyncItemColours();
    // Row order is part of the check, because the caption test indexes the same table by position:
    // 13 is Stop, 14 is Start and 15 is Error.
    const std::vector<ItemRow> want = {
        {1, "Unknown", 0x333333, 0, "U"},       {4000, "Data", 0x33CC33, 8, "D"},
        {3002, "Odd Parity", 0xCC3299, 0, "OP"}, {3004, "Even Parity", 0xCC3299, 0, "EP"},
        {3000, "Error-0", 0xCC3299, 0, "E0"},    {3003, "Error-1", 0xCC3299, 0, "E1"},
        {4001, "Data1", 0x33CC33, 1, "D1"},      {4002, "Data2", 0x33CC33, 2, "D2"},
        {4003, "Data3", 0x33CC33, 3, "D3"},      {4004, "Data4", 0x33CC33, 4, "D4"},
        {4005, "Data5", 0x33CC33, 5, "D5"},      {4006, "Data6", 0x33CC33, 6, "D6"},
        {4007, "Data7", 0x33CC33, 7, "D7"},      {3006, "Stop", 0x0000CC, 0, "S"},
        {3001, "Start", 0xCCCC66, 0, "S"},       {3005, "Error", 0x9900CC, 0, "E"},
    };
    EXPECT_EQ(testsignals::ServedItemRows(i), want);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, 10101)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketStart(3001)));
    // The packet end is asked of kind 1, the table's Unknown row, not of Stop (3006).
    EXPECT_TRUE(BusIsTrue(i.IsPacketEnd(1)));
    EXPECT_EQ(i.IsDataKind(4007), 1);
    // 4007 is the highest data kind in the table, so 4008 tests the first value past the range.
    EXPECT_EQ(i.IsDataKind(4008), 0);
}

TEST_F(MillerSlots, SettingsBlockGoldenBytesAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    // An assert and not an expect, because the reads below go as far as byte 451 of the block.
    ASSERT_EQ(size, 456);
    m.SetSetting(StopOption, 0); // kept by the defaults: whatever an earlier test left
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {{0, 0xCCCC66}, {4, 0x33CC33}, {8, 0xCC3299}, {12, 0x0000CC}, {16, 0xFF0505}, {20, 0},
                 {32, 8},       {36, 1},       {40, 0},       {44, 0},        {56, 1},        {444, 2}, {448, 4}};
    // The word list skips 24 to 31 and 48 to 55, which hold the two doubles checked after the
    // loop.
    for (const auto& w : words)
        EXPECT_EQ(le::Get32(block, w.offset), w.value) << w.offset;
    EXPECT_EQ(le::GetF64(block, 24), 0.0001);
    EXPECT_EQ(le::GetF64(block, 48), 0.1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 60), "BUS");
    EXPECT_EQ(block[440], 0);
    le::Put32(block, 40, 1); // the stop option is kept by the defaults
    m.ResetSettings();
    EXPECT_EQ(le::Get32(block, 40), 1u);
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(MillerSlots, ShownCaptionsColoursAndDescriptions)
{
    // A null caption means that the call must leave the buffer alone. Kind 0 counts as shown and
    // still has no caption, so the two answers are independent.
    const struct {
        uint16_t kind;
        bool shown;
        const char* caption;
    } kinds[] = {{1, false, nullptr},     {0, true, nullptr},       {3005, true, "Error"}, {3001, true, "Start"},
                 {3003, true, "Parity"},  {3006, true, "Stop"},     {4000, true, "Data8"}, {4003, true, "Data3"}};
    for (const auto& k : kinds) {
        EXPECT_EQ(BusIsTrue(i.IsPacketItemShown(k.kind)), k.shown) << k.kind;
        // The "x" is a marker: if it is still there after the call, nothing was written.
        char out[260] = "x";
        i.GetPacketItemCaption(k.kind, out);
        EXPECT_STREQ(out, k.caption ? k.caption : "x") << k.kind;
    }
    m.ListPage().ShownOf(4) = 0; // Error's shown word is never read
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(3005)));
    int32_t c = 0x123456;
    // A last argument of 1 stores the colour and 0 reads it back. c is cleared in between, so the
    // final compare can pass only if the second call wrote to it.
    i.GetPacketItemColor(3005, &c, 1);
    c = 0;
    i.GetPacketItemColor(3005, &c, 0);
    EXPECT_EQ(c, 0x123456);
    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3005, text)));
    EXPECT_STREQ(text, "Parity check error");
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3002, text)));
    // Written straight into the settings, so the table rows follow only after SyncItemColours. Row
    // 15, Error, keeps its own 0x9900CC.
    kCodec.SetInt(m.Settings(), StopColour, 0x010101);
    kCodec.SetInt(m.Settings(), StartColour, 0x020202);
    m.SyncItemColours();
    EXPECT_EQ(m.Items()[13].colour, 0x010101u);
    EXPECT_EQ(m.Items()[14].colour, 0x020202u);
    EXPECT_EQ(m.Items()[15].colour, 0x9900CCu);
}

TEST_F(MillerSlots, RadixSlotsAndTheWizardList)
{
    CBusCodeQuery q{};
    m.GetDisplayRadix(&q, false);
    EXPECT_EQ(q.m_nCount[2], 0); // "Activate" clear
    EXPECT_EQ(testsignals::RadixKindLists(i, false), (std::vector<std::vector<uint16_t>>{{}, {}, {4000}, {}}));
    // 7 is out of range: the query itself puts the setting back to 4 and reports no override. The
    // value 1 further down is accepted and gives an override with one entry in slot 1.
    kCodec.SetInt(m.Settings(), DataRadixEx, 7);
    CBusCodeQuery ex{};
    m.GetDisplayRadix(&ex, true);
    EXPECT_EQ(kCodec.Int(m.Settings(), DataRadixEx), 4);
    EXPECT_EQ(ex.m_bOverride, 0);
    kCodec.SetInt(m.Settings(), DataRadixEx, 1);
    m.GetDisplayRadix(&ex, true);
    EXPECT_EQ(ex.m_bOverride, 1);
    EXPECT_EQ(ex.m_nCount[1], 1);
    // Emptied first so that the counts below come from the wizard calls alone: argument 1 adds no
    // signal, argument 0 adds one.
    m.Signals().RemoveAll();
    i.RunSetupWizard(1);
    EXPECT_EQ(m.Signals().GetCount(), 0);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    ASSERT_EQ(m.Signals().GetCount(), 1);
    EXPECT_STREQ(m.Signals().GetAt(0)->m_szName, "MILLER");
}

TEST(MillerHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::MillerLine line;
    line.bitRate = 10e3; // the module's default bit time, 100 us
    // 1 MHz at 10 kbit/s gives 100 samples a bit.
    line.sampleRate = 1e6;
    testsignals::MillerSignal g(line);
    g.IdleBits(5);
    g.Frame({0x41});
    g.IdleBits(5);
    const auto t = g.Finish(g.Position());
    HostBus host(MILLERMOD_DIR, t.length, t.sampleRate, {{2, t.channels[0]}}, "Millerv10000");
    // One byte less and one byte more than the 456 of a valid block. The 0xFF filling would spoil
    // every setting if either were taken over, and the decode below would then not give the
    // expected records.
    for (size_t wrong : {455u, 457u}) {
        const std::vector<uint8_t> bytes(wrong, 0xFF);
        host.bus->SetModuleSettings(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(host.bus->ReloadModule());
    }
    ASSERT_TRUE(host.bus->Decode());
    // Kind 1 records are filtered out. The marker records carry their own kind as value, and only
    // the data record carries the byte sent. 0x41 has two ones, so its odd parity bit is 1.
    EXPECT_EQ(host.Fields([](int16_t k) { return k != 1; }),
              (std::vector<std::pair<int16_t, int64_t>>{{3001, 3001}, {4000, 0x41}, {3002, 3002}, {3006, 3006}}));
    const std::vector<uint8_t>& saved = host.bus->GetModuleSettings();
    ASSERT_EQ(saved.size(), 456u);
    // The host was given the line as channel 2, and that number has to come back in the saved
    // block, where the default is 0.
    EXPECT_EQ(le::Get32(saved.data(), 20), 2u);
}
