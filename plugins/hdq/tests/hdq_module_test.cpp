// HDQ's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "hdq_module.h"
#include "host_bus.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/hdq_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace hdq;

namespace {

// Fixture for the slot tests. Colours and list options keep their own state beside the settings
// block, so the set-up brings both back to a known point before each test and the tear-down
// refreshes the colours once more after the base class has finished.
class HdqSlots : public ModuleSlotsTest<HdqModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.RefreshColours();
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.RefreshColours();
    }
    // Writes one field straight into the settings block and refreshes nothing else. A colour set
    // this way therefore does not reach the list options until something copies it, which the
    // DecodeEx test relies on.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

TEST_F(HdqSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "HDQ MODULE V2.07.00(CN01)");
    EXPECT_STREQ(t.shortName, "HDQ");
    EXPECT_STREQ(t.internalName, "HDQv10000");
    // Eight items are counted although the module's own table has a ninth row, index 8, for the
    // marker kind 3008.
    EXPECT_EQ(i.GetPacketItemCount(), 8);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    const std::vector<testsignals::ItemRow> rows = {
        {1, "Unknown", 0x333333, 0, "U"},      {3000, "Break", 0x75AF4C, 0, "B"}, {3001, "Recovery", 0x98A839, 0, "R"},
        {4000, "Address", 0x1D72F9, 7, "ADDR"}, {3002, "Read", 0xFD7D3C, 0, "RD"}, {3003, "Write", 0x5949E6, 0, "WR"},
        {4001, "Data", 0x33CC33, 8, "D"},      {3004, "Error", 0x9900CC, 0, "E"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // The marker's row is not served: its records are black.
    EXPECT_EQ(m.GetFieldKindColour(3008), 0u);
    EXPECT_STREQ(m.Items()[8].shortName, "Empty");
    // The answers are collected while the array is built and compared afterwards with a non-fatal
    // check, so one wrong slot does not hide the others. The slot text only labels a failure.
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"36", i.GetMemStartKind(), 3000},   {"37", i.GetMemAddressKind(), 4000},
        {"38", i.GetMemReadKind(), 3002},    {"39", i.GetMemWriteKind(), 3003},
        {"40", i.GetMemDataKind(), 4001},    {"41", i.GetMemAddressMode(5), 0},
        {"43", i.GetListColumnCount(1), 0},  {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 1},
        {"45", BusIsTrue(i.SupportsMemoryKindLists()), 0}, {"42", BusIsTrue(i.IsDataKind(4001)), 1},
        {"42 address", BusIsTrue(i.IsDataKind(4000)), 0},  {"32", BusIsTrue(i.IsPacketStart(3000)), 1},
        {"33", BusIsTrue(i.IsPacketEnd(1)), 1},           {"33 error", BusIsTrue(i.IsPacketEnd(3004)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
    CMemKindLists lists;
    EXPECT_EQ(i.FillMemoryKindLists(&lists), &lists);
}

TEST_F(HdqSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 512);
    // Pairs of byte offset and expected 32-bit little-endian value. Offsets 24 to 407 are the text
    // area and are checked separately below, as are the bytes between and after the last fields.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 0x75AF4C}, {4, 0x1D72F9}, {8, 0xFD7D3C}, {12, 0x33CC33}, {16, 0xFF0000}, {20, 0},
                {408, 0x98A839}, {412, 0x5949E6}, {416, 190}, {420, 1000000}, {424, 0}, {428, 70},
                {432, 80},     {436, 180},    {440, 190},    {444, 260},    {448, 190},    {452, 320},
                {456, 40},     {460, 1000000}, {464, 0},     {468, 70},     {472, 80},     {476, 180},
                {480, 190},    {484, 260},    {488, 1},      {492, 2},      {496, 2},      {504, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 24), "BUS");
    // Edges of the gaps: "BUS" and its terminator fill 24 to 27, so 28 is the first unused text
    // byte and 407 the last one before the field at 408. The field at 496 ends at 499, and 508 is
    // the first byte after the field at 504.
    for (size_t at : {500u, 501u, 502u, 503u, 28u, 407u, 508u})
        EXPECT_EQ(block[at], 0) << at;
    // WizardMode and the rest of the text area keep their contents over a reset.
    le::Put32(block, 504, 7);
    block[100] = 0x42;
    m.ResetSettings();
    EXPECT_EQ(le::Get32(block, 504), 7u);
    EXPECT_EQ(block[100], 0x42);
    // The reset has just been shown to leave these two places alone, so they are zeroed by hand
    // before the block is used again.
    le::Put32(block, 504, 0);
    block[100] = 0;

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(HdqSlots, ListOptionsCaptionsAndDescriptions)
{
    // Clear every option flag: Error stays shown, the marker and idle never are.
    for (int e = 0; e < 8; ++e)
        m.ListPage().ShownOf(e) = 0;
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(3004)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(3008)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(1)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4001)));
    EXPECT_FALSE(BusIsTrue(i.IsDescribeShown()));
    // A kind the module does not know counts as shown, even with all the flags cleared.
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(1234)));
    m.ListPage().Reset();
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(4001)));

    int32_t colour = 0x112233;
    // With a last argument of 1 the call stores the colour, with 0 it reads it back. The variable
    // is zeroed in between, so the match can only come from the stored value.
    i.GetPacketItemColor(3004, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(3004, &colour, 0);
    EXPECT_EQ(colour, 0x112233);
    int32_t untouched = 5;
    i.GetPacketItemColor(3008, &untouched, 0);
    EXPECT_EQ(untouched, 5);

    // Kinds 1 and 3008 have no caption here, and the caller's text must stay as it was.
    ExpectCaptions(i, {{3000, "Break"},   {3001, "Recovery"}, {3002, "Read"}, {3003, "Write"}, {3004, "Error"},
                       {4000, "Address"}, {4001, "Data"},      {1, "untouched"}, {3008, "untouched"}});
    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3004, text)));
    EXPECT_STREQ(text, "Format Error");
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3000, text)));
}

TEST_F(HdqSlots, RadixBothForms)
{
    CBusCodeLists lists;
    // RadixActive clear: empty lists in the first form, the overrides decide the second.
    Set(AddressRadixOverride, 1);
    Set(AddressRadix, 1);
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindLists(&lists);
    EXPECT_EQ(lists.m_list1.Size() + lists.m_list2.Size() + lists.m_list3.Size() + lists.m_list4.Size(), 0);
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindListsEx(&lists);
    // A radix value of n puts the kind into list n + 1: address radix 1 lands 4000 in the second
    // list, and data radix 3 further down lands 4001 in the fourth.
    ASSERT_EQ(lists.m_list2.Size(), 1);
    EXPECT_TRUE(lists.ContainsInList2(4000));
    EXPECT_EQ(lists.m_list3.Size(), 0);
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    // The query counts kinds by radix value, so address radix 1 shows up as one entry at index 1.
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[1], 1);
    EXPECT_EQ(qx.m_nCount[2], 0);

    Set(RadixActive, 1);
    Set(AddressRadix, 5);  // adds nothing
    Set(DataRadix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    // The address radix of 5 is outside the four counters, so nothing is counted at 0 to 2 and the
    // data radix alone makes the 1 at index 3.
    EXPECT_EQ(q.m_nCount[0] + q.m_nCount[1] + q.m_nCount[2], 0);
    EXPECT_EQ(q.m_nCount[3], 1);
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindLists(&lists);
    EXPECT_TRUE(lists.ContainsInList4(4001));
    EXPECT_EQ(lists.m_list4.Size(), 1);
}

TEST_F(HdqSlots, WizardStoresItsModeAndRegistersTheSignal)
{
    // Two channels are enough for both cases: channel 1 exists and can be picked by number, while
    // channel 7 used later does not.
    testsignals::TraceRecord bus({100, 1e6, {{0}, {0}}});
    bus.Channel(1).m_strName = "HDQ line";
    i.AttachBusRecord(&i, &bus.Record());
    Set(Channel, 1);
    // Emptied first, so a signal found later must have been added by the wizard call under test.
    m.Signals().RemoveAll();
    // A stand-alone run leaves the list alone; a step of the host's sequence rebuilds it.
    EXPECT_EQ(i.RunSetupWizard(3), 2);
    EXPECT_EQ(m.Setting(WizardMode), 3);
    EXPECT_EQ(m.Signals().GetCount(), 0);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    EXPECT_EQ(m.Setting(WizardMode), 0);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    // A fatal failure inside the helper would otherwise only leave the helper. Stopping here
    // protects the lines below, which index the list without a check.
    ASSERT_NO_FATAL_FAILURE(ExpectOneSignalGroup(object.signalList, "HDQ", {{"HDQ line", 1}}));
    // Not on the bus: the first channel's name and number.
    bus.Channel(0).m_strName = "first";
    Set(Channel, 7);
    i.RunSetupWizard(0);
    // The list obtained by the earlier exchange is read again without a second exchange, so the
    // wizard has to rebuild that same list in place.
    EXPECT_STREQ(object.signalList->GetAt(0)->m_items[0]->m_szName, "first");
    EXPECT_EQ(object.signalList->GetAt(0)->m_items[0]->m_nChannel, 0);
}

TEST_F(HdqSlots, DecodeExCopiesTheColoursIntoTheOptions)
{
    testsignals::HdqSignal g;
    g.IdleUs(100);
    g.Break(200, 50);
    g.Command(0x0B, false, 250);
    g.Byte(0x5A);
    testsignals::TraceRecord bus(g.Finish(400000));
    // Changes the settings block only. The options still hold the default 0x33CC33 until DecodeEx
    // runs.
    Set(DataColor, 0x0A0B0C);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_TRUE(BusIsTrue(i.Decode(&i, 0)));
    int32_t colour = 0;
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x33CC33);  // Decode leaves the options
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x0A0B0C);
    const CBPOParamters& r = bus.Record();
    // Fatal on purpose, because records 5 and 6 are indexed next.
    ASSERT_EQ(r.m_pPositions->GetSize(), 8);
    EXPECT_EQ((*r.m_pKinds)[6], 4001);
    EXPECT_EQ((*r.m_pColours)[6], 0x0A0B0Cu);
    EXPECT_EQ((*r.m_pColours)[5], 0u);  // the marker
    EXPECT_NE(r.m_pMainA, nullptr);
}

TEST(HdqHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::HdqSignal g({1e6});
    g.IdleUs(100);
    g.Break(200, 50);
    g.Command(0x0B, true, 250);
    g.Byte(0xC3);
    const testsignals::SignalTrace t = g.Finish(g.Position() + 1000);
    // The library is looked up by the internal name that the table test checks, and the signal is
    // placed on channel 6 so that binding to it differs from the default channel 0.
    HostBus host(HDQ_DIR, t.length, t.sampleRate, {{6, t.channels[0]}}, "HDQv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    std::vector<std::pair<int, int64_t>> values;
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        if (bus.GetRecordKind(r) >= 4000)
            values.emplace_back(bus.GetRecordKind(r), bus.GetRecordValue(r));
    EXPECT_EQ(values, (std::vector<std::pair<int, int64_t>>{{4000, 0x0B}, {4001, 0xC3}}));
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 512u);
    // Offset 20 is 0 in the default block. Finding 6 there shows that the host's channel binding
    // reached the saved settings.
    EXPECT_EQ(le::Get32(saved.data(), 20), 6u);
}
