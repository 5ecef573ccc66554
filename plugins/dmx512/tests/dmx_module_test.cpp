// dmxmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "dmx_module.h"
#include "host_bus.h"
#include "module_test_kit.h"
#include "testsignals/dmx_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace dmxmod;

namespace {

// Checks the module's answers through its slot table, then the built library through a host bus.
// Tests on the fixture write settings with Set, straight into the module's block, and read the
// effect back through the interface i or the item rows. Because the module keeps its state between
// calls, a test that changes colours or list entries puts them back itself. The last test needs no
// fixture: it generates a signal, lets the host find and bind the module, and reads back the
// decoded records and the saved settings.
class DmxSlots : public ModuleSlotsTest<DmxModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.SyncItemColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

TEST_F(DmxSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "DMX512 MODULE V1.31.00(CN02)");
    EXPECT_STREQ(t.shortName, "DMX512");
    EXPECT_STREQ(t.internalName, "DMX512");
    EXPECT_EQ(i.GetPacketItemCount(), 12);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    using testsignals::ItemRow;
    // Each row is kind, name, colour, bit width and short caption, in the order served. The row
    // number is what GetPacketItem takes below, so moving Stop away from index 1 breaks the width
    // check.
    const std::vector<ItemRow> rows = {
        {3007, "Start", 0xCCCC66, 0, "S"},       {3002, "Stop", 0x0000CC, 0, "S"},
        {3003, "Break", 0x75AF4C, 0, "B"},       {4002, "Data", 0x33CC33, 8, "D"},
        {4003, "SC", 0x00CC00, 8, "SC"},         {3008, "MAB", 0xB880FF, 0, "MAB"},
        {3009, "MTBF", 0xF27900, 0, "MTBF"},     {3010, "Unknow", 0x333333, 0, "UK"},
        {3000, "Odd Parity", 0xCC3299, 0, "OP"}, {3001, "Even Parity", 0xCC3299, 0, "EP"},
        {3006, "Error-1", 0x9900CC, 0, "Err-1"}, {3005, "Error-0", 0x9900CC, 0, "Err-0"},
    };
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // Slot 25 reports Stop one bit wider than stored.
    for (int r = 0; r < 12; ++r) {
        // Starts at -1 so that a call that writes no width fails, even for the rows whose width is
        // 0.
        int32_t bits25 = -1;
        i.GetPacketItem(r, nullptr, nullptr, nullptr, &bits25);
        // Stop is stored with 0 bits and must come back as 1, while Data stays at 8.
        EXPECT_EQ(bits25, rows[static_cast<size_t>(r)].bits + (r == 1 ? 1 : 0)) << r;
    }
    // A packet begins at Break (3003), not at a slot's Start (3007), and Stop does not end one.
    EXPECT_TRUE(BusIsTrue(i.IsPacketStart(3003)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketStart(3007)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketEnd(3002)));
    EXPECT_TRUE(BusIsTrue(i.IsDescribeShown()));
    m.ListPage().ShownOf(7) = 0; // the description line's entry: the answer stays true
    EXPECT_TRUE(BusIsTrue(i.IsDescribeShown()));
    m.ListPage().Reset();
    char text[260] = "untouched";
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3005, text)));
    EXPECT_EQ(i.ShowSetupSheet(&i), 2);
}

TEST_F(DmxSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    // Fatal on a mismatch, because the reads below go up to byte 423.
    ASSERT_EQ(size, 424);
    // Name, byte offset, width and default value. Saved settings are exchanged as these raw bytes,
    // so an offset that moves would change how a stored block is read.
    const struct {
        const char* field;
        size_t offset;
        int width;
        uint32_t value;
    } layout[] = {
        {"DmxChannel", 0, 4, 0},       {"DmxDecoding", 4, 4, 0},     {"DmxFormat", 8, 4, 0},
        {"DmxBitRate", 12, 4, 250},    {"DmxSlotCount", 16, 4, 512}, {"DmxTolerance", 20, 4, 10},
        {"DmxParity", 24, 4, 2},       {"DmxExtensionSeen", 28, 4, 0}, {"Start colour", 32, 4, 0xCCCC66},
        {"Stop colour", 36, 4, 0x0000CC}, {"Break colour", 40, 4, 0x75AF4C}, {"Data colour", 44, 4, 0x33CC33},
        {"SC colour", 48, 4, 0x00CC00}, {"MAB colour", 52, 4, 0xB880FF}, {"MTBF colour", 56, 4, 0xF27900},
        {"IDLE colour", 60, 4, 0x333333}, {"Parity colour", 64, 4, 0xCC3299}, {"DmxAutoRate", 88, 4, 0},
        {"DmxScRadix", 400, 4, 2},     {"DmxDataRadix", 404, 4, 2},  {"DmxRadixActive", 408, 4, 0},
        {"wizard mode", 412, 4, 0},    {"DmxScRadixSet", 416, 1, 0}, {"DmxDataRadixSet", 417, 1, 0},
    };
    // The two set flags are neighbouring bytes at 416 and 417; a four-byte read at 416 would mix
    // them, hence the width.
    for (const auto& f : layout)
        EXPECT_EQ(f.width == 1 ? block[f.offset] : le::Get32(block, f.offset), f.value) << f.field;
    // The double takes bytes 392 to 399 and ends where DmxScRadix begins.
    EXPECT_EQ(le::GetF64(block, 392), 0.0);
    // Samples bytes that no entry above claims: the gap between Parity colour and DmxAutoRate,
    // both ends of the run from 92 to 391, and the tail after the flags.
    for (size_t at : {68u, 84u, 92u, 391u, 418u, 423u})
        EXPECT_EQ(block[at], 0) << at;
    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // No model code: refused.
    i.SetHostIdentity(0x5A5A, 0);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

TEST_F(DmxSlots, PacketListColoursCaptionsAndRadix)
{
    // 9999 has no row and still counts as shown; of these four kinds only 3010 is hidden.
    const struct {
        uint16_t kind;
        int shown;
    } shown[] = {{3010, 0}, {4002, 1}, {3000, 1}, {9999, 1}};
    for (const auto& s : shown)
        EXPECT_EQ(BusIsTrue(i.IsPacketItemShown(s.kind)), s.shown != 0) << s.kind;
    ExpectCaptions(i, {{3000, "Odd Parity"}, {3001, "Even Parity"}, {3003, "Break"}, {3009, "MTBF"},
                       {4003, "SC"},         {3010, "untouched"},   {1, "untouched"}});
    int32_t colour = 0;
    // The last argument gives the direction: 0 fills the colour, 1 stores it. Kind 0 has no row
    // but still gets a colour.
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x123456;
    // The two parity kinds share one colour: it is stored through 3001 and read back through 3000.
    i.GetPacketItemColor(3001, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(3000, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    // 7 is a marker: for 3010 the call must leave the caller's value alone.
    colour = 7;
    i.GetPacketItemColor(3010, &colour, 0);
    EXPECT_EQ(colour, 7);

    auto lists = [&](bool extended) { return testsignals::RadixKindLists(i, extended); };
    using L = std::vector<std::vector<uint16_t>>;
    CBusCodeQuery q;
    // Preset to 1 so that the call has to clear it.
    q.m_bOverride = 1;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 0);
    EXPECT_EQ(lists(false), (L{{}, {}, {}, {}}));
    Set(RadixActive, 1);
    Set(DataRadix, 1);
    // The outer index is the radix: Data was set to 1, and SC still has its default of 2.
    EXPECT_EQ(lists(false), (L{{}, {4002}, {4003}, {}}));
    CBusCodeQuery q1;
    i.GetDisplayRadix(&q1);
    EXPECT_EQ(q1.m_nCount[1], 1);
    EXPECT_EQ(q1.m_nCount[2], 1);
    // With RadixActive off, the extended form goes by the set flags: SC lands in list 3, and Data,
    // whose flag is 0, is in no list.
    Set(RadixActive, 0);
    Set(ScRadixSet, 1);
    Set(ScRadix, 3);
    EXPECT_EQ(lists(true), (L{{}, {}, {}, {4003}}));
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[3], 1);
}

TEST_F(DmxSlots, SetupWizardRebuildsTheListAsAStepOfBusCreation)
{
    Set(Channel, 4);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    EXPECT_EQ(m.Setting(WizardMode), 0);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    // A fatal failure inside the helper only leaves the helper, so it is caught here before the
    // list is dereferenced further down.
    ASSERT_NO_FATAL_FAILURE(ExpectOneSignalGroup(object.signalList, "DMX512", {{"DMX512", 4}}));
    Set(Channel, 9);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    // Mode 1 leaves the list alone: it still holds channel 4 although the setting is now 9.
    EXPECT_EQ(object.signalList->GetAt(0)->m_items[0]->m_nChannel, 4);
}

TEST_F(DmxSlots, AttachCopiesTheColours)
{
    Set(ParityColor, 0x010203);
    Set(IdleColor, 0x040506);
    testsignals::TraceRecord bus({100, 1e6, {{0}}});
    i.AttachBusRecord(&i, &bus.Record());
    // One parity setting colours both parity rows, while the idle colour does not reach the Unknow
    // row.
    EXPECT_EQ(m.Items()[kOddParityRow].colour, 0x010203u);
    EXPECT_EQ(m.Items()[kEvenParityRow].colour, 0x010203u);
    EXPECT_EQ(m.Items()[kUnknowRow].colour, 0x333333u);
    // Attaching is what copies colours into the rows, so the reset needs a second attach to bring
    // the rows back to the defaults.
    m.ResetSettings();
    i.AttachBusRecord(&i, &bus.Record());
}

TEST(DmxHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::DmxSignal g({10e6, 250e3, 2, false});
    g.IdleBits(20);
    const testsignals::DmxPacketEdges e = g.Packet(0x00, {0x12, 0x34});
    g.IdleBits(40);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    HostBus host(DMXMOD_DIR, t.length, t.sampleRate, {{2, t.channels[0]}}, "DMX512");
    host.doc.bars[4] = t.length; // the Dp bar at the capture's end
    // One byte longer than the block. If these bytes were taken, the bit rate read at the end
    // could not be 250.
    const std::vector<uint8_t> wrong(425, 0xFF);
    host.bus->SetModuleSettings(wrong.data(), static_cast<int>(wrong.size()));
    ASSERT_TRUE(host.bus->ReloadModule());
    ASSERT_TRUE(host.bus->Decode());
    // Keeps the slot values and the break; the other records of each slot are filtered out.
    EXPECT_EQ(host.Fields([](int16_t k) { return k >= 4000 || k == 3003; }),
              (std::vector<std::pair<int16_t, int64_t>>{{3003, 0}, {4003, 0}, {4002, 0x12}, {4002, 0x34}}));
    // Counted over all records the break is at index 1, although it comes first in the filtered
    // list.
    EXPECT_EQ(host.bus->GetRecordPos(1), e.breakEdge);
    const std::vector<uint8_t>& saved = host.bus->GetModuleSettings();
    ASSERT_EQ(saved.size(), 424u);
    // Channel 2 is where the host was given the line, so the binding has reached the saved block.
    EXPECT_EQ(le::Get32(saved.data(), 0), 2u);
    EXPECT_EQ(le::Get32(saved.data(), 12), 250u);
}
