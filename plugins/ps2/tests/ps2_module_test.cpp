// ps2mod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "ps2_module.h"
#include "testsignals/module_rows.h"
#include "testsignals/ps2_signal.h"
#include "testsignals/trace_record.h"

using namespace ps2mod;

namespace {

// Builds on the shared slot fixture by also resetting what these tests change outside the settings
// block: the colours held in the kind table, the toolbar state and the list page. Without that, a
// test's result could depend on which test ran before it.
class Ps2Slots : public ModuleSlotsTest<Ps2Module> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        // Runs after the base step, so the colours are refreshed from whatever settings the base
        // leaves behind.
        m.RefreshColours();
        // Clears stateValid along with the rest, so the first attach in a test fills the toolbar
        // from the settings instead of writing old toolbar choices into them.
        m.Toolbar() = {};
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.RefreshColours();
        m.Toolbar() = {};
    }
    // Writes one field straight into the settings block and does nothing more. Table colours and
    // toolbar state follow only when a later slot call, such as an attach, picks the value up. The
    // int64_t parameter takes colours as well as negative test values.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

// One expected row of the kind table, looked up by kind rather than by row number; the order of
// the rows is checked separately.
struct GoldenRow {
    int kind;
    const char* name;
    const char* shortName;
    int bits;
    uint32_t colour;
};

} // namespace

TEST_F(Ps2Slots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "PS/2 MODULE V1.34.00(CN01)");
    EXPECT_STREQ(t.shortName, "PS/2");
    EXPECT_STREQ(t.internalName, "ps2v10000");
    EXPECT_EQ(i.GetPacketItemCount(), 246);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    // Yes/no answers go through BusIsTrue to become 0 or 1, so they can share one column with the
    // numeric answers. The kinds show the packet rule: 3000 starts a packet, while 3050, 3100 and
    // 3101 end one and 3005 does not.
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"43 buttons", i.GetListColumnCount(1), 4},
        {"42 data", BusIsTrue(i.IsDataKind(4000)), 1},
        {"42 key", BusIsTrue(i.IsDataKind(4200)), 0},
        {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 0},
        {"45", BusIsTrue(i.SupportsMemoryKindLists()), 0},
        {"36", i.GetMemStartKind(), 0},
        {"41", i.GetMemAddressMode(3), 0},
        {"32 start", BusIsTrue(i.IsPacketStart(3000)), 1},
        {"32 data", BusIsTrue(i.IsPacketStart(4000)), 0},
        {"33 error", BusIsTrue(i.IsPacketEnd(3050)), 1},
        {"33 htd", BusIsTrue(i.IsPacketEnd(3100)), 1},
        {"33 dth", BusIsTrue(i.IsPacketEnd(3101)), 1},
        {"33 stop", BusIsTrue(i.IsPacketEnd(3005)), 0},
        {"29 idle", BusIsTrue(i.IsPacketItemShown(1)), 0},
        {"29 start", BusIsTrue(i.IsPacketItemShown(3000)), 0},
        {"29 other", BusIsTrue(i.IsPacketItemShown(3050)), 1},
        {"29 key", BusIsTrue(i.IsPacketItemShown(4301)), 1},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
}

TEST_F(Ps2Slots, FieldKindTableInItsOrder)
{
    // Codes in table order: the fixed rows, the key presses with D ARROW after
    // L ARROW and without 4292, the releases likewise, then the three last rows.
    std::vector<int> codes = {1,    3000, 4000, 3002, 3003, 3004, 3005, 3006, 3050, 3007, 3300, 3301, 3302, 3303, 3304,
                              3305, 3306, 3307, 3308, 3309, 3310, 3311, 3312, 3313, 3314, 3315, 4197, 4198, 4199};
    // Each pass adds 107 codes: 80 up to base + 79, then base + 107, then the 27 from base + 80 to
    // base + 106 less base + 92. With 29 codes before and 3 after, that makes 29 + 2 * 107 + 3 =
    // 246.
    for (int base : {4200, 4400}) {
        for (int k = base; k < base + 80; ++k)
            codes.push_back(k);
        codes.push_back(base + 107);
        // Starts again at base + 80 because base + 107 has been moved ahead of it; for presses the
        // order is 4279, 4307, 4280.
        for (int k = base + 80; k < base + 107; ++k)
            if (k != base + 92)
                codes.push_back(k);
    }
    codes.insert(codes.end(), {3008, 3100, 3101});
    ASSERT_EQ(codes.size(), 246u);
    for (int r = 0; r < 246; ++r) {
        int32_t k = 0, colour = 0, bits = -1;
        // The start values differ from the expected ones, so a slot that leaves bits or flag
        // unwritten fails the checks below.
        char name[260] = {}, shortName[260] = {}, flag = 0;
        i.GetPacketItemEx(r, &k, &colour, name, &bits, shortName, &flag);
        EXPECT_EQ(k, codes[static_cast<size_t>(r)]) << "row " << r;
        EXPECT_EQ(flag, 1);
        // Works as a single lower bound because every other code in the list is below 4200.
        // Presses end at 4307, so 4400 separates them cleanly from the releases.
        const bool key = k >= 4200;
        if (key) {
            EXPECT_EQ(static_cast<uint32_t>(colour), k < 4400 ? 0x8B4EF6u : 0xC998C0u) << k;
        }
        if (key || (k >= 4197 && k <= 4199) || k == 4000) {
            EXPECT_EQ(bits, 8) << k;
        }
    }
    // Spellings are compared exactly, including letter case and the tab that ends both press arrow
    // names here; 4479 has no tab. These are the table's own names, and captions may differ: 4210
    // is "Press k" here but "Press K" as a caption.
    const GoldenRow rows[] = {
        {1, "Unknown", "U", 0, 0x333333},           {3050, "Error", "Error", 0, 0x9900CC},
        {3300, "Left  Press", "LP", 3, 0x8B4EF6},   {3312, "X", "O", 2, 0xB8A347},
        {3308, "Right", "R", 1, 0x93A1EA},          {4199, "Z Movement", "ZM", 8, 0x33CC33},
        {4210, "Press k", "PK", 8, 0x8B4EF6},       {4247, "PRESS L GUI", "PLG", 8, 0x8B4EF6},
        {4255, "Press ESC", "Press Esc", 8, 0x8B4EF6}, {4273, "Press Home", "PH", 8, 0x8B4EF6},
        {4279, "Press L ARROW\t", "PLA", 8, 0x8B4EF6}, {4307, "Press D ARROW\t", "PDA", 8, 0x8B4EF6},
        {4281, "Press Num", "Press Num", 8, 0x8B4EF6}, {4240, "Press \\", "P\\", 8, 0x8B4EF6},
        {4410, "Release K", "RK", 8, 0xC998C0},     {4455, "Release ESC", "RE", 8, 0xC998C0},
        {4479, "Release L ARROW", "RLA", 8, 0xC998C0}, {4486, "Release KP EN", "RKPEN", 8, 0xC998C0},
        {4496, "Release KP7", "RKP7", 8, 0xC998C0}, {3008, "Parity Pass:1", "PP:1", 0, 0xCC3299},
        {3100, "Host To Device", "HTD", 0, 0x808000}, {3101, "Device To Host", "DTH", 0, 0xE2B372},
    };
    for (const GoldenRow& row : rows) {
        const PacketItemRecord* item = m.ItemOfKind(row.kind);
        // Has to be an ASSERT, since the following lines dereference the pointer.
        ASSERT_NE(item, nullptr) << row.kind;
        EXPECT_STREQ(item->name, row.name) << row.kind;
        EXPECT_STREQ(item->shortName, row.shortName) << row.kind;
        EXPECT_EQ(item->bits, row.bits) << row.kind;
        EXPECT_EQ(item->colour, row.colour) << row.kind;
        EXPECT_STREQ(item->marker, "X");
    }
}

TEST_F(Ps2Slots, CaptionsAndDescriptions)
{
    // "untouched" marks kinds for which no caption is written. Among them are 4292, the gap in the
    // press codes, and 9999, which is not in the table at all.
    ExpectCaptions(i, {
        {3002, "Parity"},      {3003, "Parity"},        {3004, "Parity"},       {3008, "Parity"},
        {3100, "FORMAT"},      {3101, "FORMAT"},        {3300, "Left  Press"},  {3301, "Right  Press"},
        {3302, "Middle  Press"}, {3303, "No Press"},    {3308, "X"},            {3309, "X"},
        {3310, "Y"},           {3311, "Y"},             {3312, "Overflow"},     {3315, "Overflow"},
        {4210, "Press K"},     {4247, "Press L GUI"},   {4273, "Press HOME"},   {4281, "Press NUM"},
        {4496, "RELEASE KP7"}, {4279, "Press L ARROW"}, {4307, "Press D ARROW"}, {4200, "Press A"},
        {4480, "Release R ARROW"}, {3050, "Error"},     {4000, "Data"},         {1, "untouched"},
        {3000, "untouched"},   {4292, "untouched"},     {9999, "untouched"},
    });
    const struct {
        uint16_t kind;
        const char* want;
    } descriptions[] = {{3002, "Parity Error,should Low"}, {3003, "Parity Error,should High"}, {3050, "FORMAT ERROR"}};
    for (const auto& d : descriptions) {
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(d.kind, text)));
        EXPECT_STREQ(text, d.want);
    }
    char text[260] = "";
    // 3004 has a caption but no description, so the slot must answer false rather than reuse the
    // parity text.
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3004, text)));
}

TEST_F(Ps2Slots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    // Stops the test on a wrong size, because the reads below reach up to the last two bytes, at
    // 478 and 479.
    ASSERT_EQ(size, 480);
    // The golden default block, field by field.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 0},          {4, 1},          {8, 0xCCCC66},   {12, 0x33CC33},  {16, 0xCC3299}, {20, 0x0000CC},
                {24, 0x8000FF},  {28, 50},        {32, 1},         {36, 0x8E75F9},  {40, 0xB8A347}, {44, 0x93A1EA},
                {48, 0x8B4EF6},  {52, 0xC998C0},  {60, 0},         {64, 0},         {88, 0},        {92, 2},
                {96, 0},         {100, 0},        {372, 0},        {376, 1},        {380, 1},       {384, 1},
                {388, 1},        {456, 0x808000}, {460, 0xFF0505}, {464, 0xE2B372}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    const struct {
        size_t at;
        double v;
    } doubles[] = {{392, 5.0}, {400, 25.0}, {408, 5.0}, {416, 25.0}, {424, 1.0}, {432, 25.0}, {440, 1.0}, {448, 25.0}};
    for (const auto& c : doubles)
        EXPECT_EQ(le::GetF64(block, c.at), c.v) << c.at;
    const struct {
        size_t at;
        uint16_t v;
    } shorts[] = {{468, 4}, {470, 4}, {472, 4}, {474, 2}, {476, 2}, {478, 0}};
    for (const auto& c : shorts)
        EXPECT_EQ(le::Get16(block, c.at), c.v) << c.at;
    // Samples bytes that lie between the listed fields: 56, for example, falls after the field at
    // 52 and before the one at 60.
    for (size_t at : {56u, 68u, 84u, 104u, 200u, 371u})
        EXPECT_EQ(block[at], 0) << at;

    // Reserved bytes survive a reset.
    block[56] = 0xAB;
    block[300] = 0xCD;
    m.ResetSettings();
    EXPECT_EQ(block[56], 0xAB);
    EXPECT_EQ(block[300], 0xCD);
    // Cleared by hand because a reset keeps these bytes, so the marks could otherwise stay in the
    // block for later tests.
    block[56] = block[300] = 0;

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(Ps2Slots, ColoursFromTheSettingsAndTheListOptions)
{
    testsignals::TraceRecord bus({100, 1e6, {{0}, {0}}});
    Set(ParityColor, 0x010203);
    Set(HostToDeviceColor, 0x0A0B0C);
    // The attach carries the two colours set above into the kind table; the checks that follow
    // read the table through GetFieldKindColour.
    i.AttachBusRecord(&i, &bus.Record());
    // One setting drives all four parity kinds, while 1 and 3050 below keep their fixed colours.
    for (int k : {3002, 3003, 3004, 3008})
        EXPECT_EQ(m.GetFieldKindColour(k), 0x010203u) << k;
    EXPECT_EQ(m.GetFieldKindColour(3100), 0x0A0B0Cu);
    EXPECT_EQ(m.GetFieldKindColour(1), 0x333333u);
    EXPECT_EQ(m.GetFieldKindColour(3050), 0x9900CCu);

    // 3050 is always 0x9900CC, even when set; the overflow colour moves alone.
    int32_t colour = 0x111111;
    // A last argument of 1 stores the colour and 0 reads it. For 3050 even the storing call writes
    // 0x9900CC back into the variable, replacing 0x111111.
    i.GetPacketItemColor(3050, &colour, 1);
    EXPECT_EQ(colour, 0x9900CC);
    colour = 0;
    i.GetPacketItemColor(3050, &colour, 0);
    EXPECT_EQ(colour, 0x9900CC);
    colour = 0x445566;
    i.GetPacketItemColor(3313, &colour, 1);
    // Storing through 3313 changes the whole overflow group, so 3312 and 3315 read 0x445566 while
    // 3308 keeps its colour. 3002 and 3100 still read 0xCC3299 and 0x808000 here, although
    // GetFieldKindColour gave the values set above: the two calls do not answer from the same
    // place.
    const struct {
        uint16_t kind;
        int32_t want;
    } reads[] = {{3312, 0x445566}, {3315, 0x445566}, {3308, 0x93A1EA}, {4000, 0x33CC33}, {4199, 0x33CC33},
                 {3002, 0xCC3299}, {0, 0xFF0505},    {4200, 0x8B4EF6}, {3300, 0x8B4EF6}, {4507, 0xC998C0},
                 {3100, 0x808000}, {3101, 0xE2B372}, {3005, 0x0000CC}, {3006, 0x8000FF}, {3007, 0x8E75F9}};
    for (const auto& r : reads) {
        int32_t c = 0;
        i.GetPacketItemColor(r.kind, &c, 0);
        EXPECT_EQ(c, r.want) << r.kind;
    }
    // 77 is a marker: for 3000 the slot must leave the caller's variable alone.
    int32_t untouched = 77;
    i.GetPacketItemColor(3000, &untouched, 0);
    EXPECT_EQ(untouched, 77);
}

TEST_F(Ps2Slots, RadixCountsAndListsInBothForms)
{
    // First form: the data group counts only with RadixActive; the key groups always, base 0 never.
    Set(RadixActive, 1);
    Set(DataRadix, 1);
    Set(PressRadix, 0);
    Set(ReleaseRadix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    // The press group has base 0, so it adds nothing to the counts, yet its 107 kinds still appear
    // in m_list1 below. Base n is counted in m_nCount[n] and listed in list n + 1.
    EXPECT_EQ(q.m_nCount[0], 0);
    EXPECT_EQ(q.m_nCount[1], 4);
    EXPECT_EQ(q.m_nCount[3], 107);
    CBusCodeLists lists;
    // The lists are sized before the slot fills them, and 300 is more than the largest group
    // needs. Afterwards Size() gives the kinds entered, such as 107 or 4, not 300.
    testsignals::SizeRadixLists(lists, 300);
    i.GetRadixKindLists(&lists);
    EXPECT_EQ(lists.m_list1.Size(), 107);  // the press kinds, base 0
    EXPECT_TRUE(lists.ContainsInList1(4307));
    // 3300 is a press by name but not one of the key codes, so it stays out of the press group.
    EXPECT_FALSE(lists.ContainsInList1(3300));
    EXPECT_EQ(lists.m_list2.Size(), 4);
    EXPECT_TRUE(lists.ContainsInList2(4199));
    EXPECT_EQ(lists.m_list3.Size(), 0);
    EXPECT_EQ(lists.m_list4.Size(), 107);
    EXPECT_TRUE(lists.ContainsInList4(4400));
    EXPECT_FALSE(lists.ContainsInList4(4492));

    Set(RadixActive, 0);
    // A fresh query, so counts from the earlier call cannot be mistaken for new ones.
    CBusCodeQuery off;
    i.GetDisplayRadix(&off);
    EXPECT_EQ(off.m_bOverride, 0);
    EXPECT_EQ(off.m_nCount[1], 0);

    // Second form: a field outside 0..4 is stored back as 4; 4 puts a group nowhere.
    Set(DataRadixEx, 7);
    Set(PressRadixEx, -2);
    Set(ReleaseRadixEx, 2);
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    // Asking for the radix changes the settings: 7 and -2 are both out of range and have become 4
    // in the block.
    EXPECT_EQ(m.Setting(DataRadixEx), 4);
    EXPECT_EQ(m.Setting(PressRadixEx), 4);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[2], 107);
    CBusCodeLists lx;
    testsignals::SizeRadixLists(lx, 300);
    i.GetRadixKindListsEx(&lx);
    EXPECT_EQ(lx.m_list3.Size(), 107);
    // Sizes are not negative, so a zero sum means that each of the three lists is empty.
    EXPECT_EQ(lx.m_list1.Size() + lx.m_list2.Size() + lx.m_list4.Size(), 0);
    // Now all three groups are at 4, none has a base, and the override goes off.
    Set(ReleaseRadixEx, 4);
    CBusCodeQuery none;
    i.GetDisplayRadixEx(&none);
    EXPECT_EQ(none.m_bOverride, 0);
}

TEST_F(Ps2Slots, ToolbarStateMergesAtAttachAndSyncsFromTheSheet)
{
    testsignals::TraceRecord bus({100, 1e6, {{0}, {0}}});
    // Not yet valid: filled from the settings.
    Set(DeviceDecoding, 1);
    Set(DeviceKind, 1);
    // DeviceKind 1 checks the keyboard button and leaves the mouse button unchecked; kind 0
    // belongs to the mouse, as the next step shows in the other direction.
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Toolbar().stateValid, 1);
    EXPECT_EQ(m.Toolbar().keyboardChecked, 1);
    EXPECT_EQ(m.Toolbar().mouseChecked, 0);
    EXPECT_EQ(m.Toolbar().decodingOn, 1);
    // A choice on the toolbar reaches the settings at the next attach.
    m.Toolbar() = {0, 1, 1, 1};
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Setting(DeviceKind), 0);
    EXPECT_EQ(m.Setting(DeviceDecoding), 1);
    // The third value is stateValid and must be 1 for the toolbar to win. With 0 the attach would
    // copy the settings to the toolbar instead, and DeviceDecoding would stay 1.
    m.Toolbar() = {0, 0, 1, 0};
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Setting(DeviceDecoding), 0);
    EXPECT_EQ(m.Setting(DeviceKind), 0);
    // The sheet (closed) syncs the state from the settings, the direction rows take their colours.
    Set(DeviceDecoding, 1);
    Set(DeviceKind, 1);
    Set(DeviceToHostColor, 0x123456);
    // Here the settings win although stateValid is already 1, the reverse of an attach: the
    // unchecked keyboard button becomes checked.
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    EXPECT_EQ(m.Toolbar().keyboardChecked, 1);
    EXPECT_EQ(m.Toolbar().decodingOn, 1);
    EXPECT_EQ(m.GetFieldKindColour(3101), 0x123456u);
}

TEST_F(Ps2Slots, SetupSheetNeedsTwoChannelsAndTheWizardRebuildsTheList)
{
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    // Cleared after the attach so the check below can show that the sheet, refused for want of a
    // second channel, returned before syncing the toolbar.
    m.Toolbar().stateValid = 0;
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem must be more than one of the protocol analyzer!");
    EXPECT_EQ(m.Toolbar().stateValid, 0);

    testsignals::TraceRecord two({100, 1e6, {{0}, {0}}});
    i.AttachBusRecord(&i, &two.Record());
    Set(ClockChannel, 12);
    Set(DataChannel, 13);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    // Argument 1 does not rebuild the list.
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    i.ExchangeSignalList(&object);
    ASSERT_NE(object.signalList, nullptr);
    // Relies on SetUp having reset the list page; a list left by another test would make this
    // count nonzero.
    EXPECT_EQ(object.signalList->GetCount(), 0);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    // Reads the pointer obtained before the second wizard run, without another exchange, so the
    // rebuild must fill the same list object in place.
    ExpectOneSignalGroup(object.signalList, "PS2 2.0", {{"CLK", 12}, {"DATA", 13}});
}

TEST_F(Ps2Slots, DecodeSlotsEmptyTheStoreOnAOneChannelBus)
{
    testsignals::Ps2Signal g;
    g.Idle(100);
    g.DeviceByte(0x5A);
    testsignals::TraceRecord bus(g.Finish(g.Position() + 100));
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    // Must hold before the size is read through the pointer on the next line.
    ASSERT_NE(bus.Record().m_pPositions, nullptr);
    EXPECT_EQ(bus.Record().m_pPositions->GetSize(), 7);
    EXPECT_NE(bus.Record().m_pMainA, nullptr);
    EXPECT_EQ((*bus.Record().m_pMainA)[1], 8);
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    // Decode still answers true with one channel, so callers have to look at the empty store, not
    // the return value, to see that nothing was decoded.
    EXPECT_TRUE(BusIsTrue(i.Decode(&i, 0)));
    EXPECT_EQ(one.Record().m_pPositions->GetSize(), 0);
}

// Uses no fixture: the host finds the module in PS2MOD_DIR by the internal name that the table
// test pins.
TEST(Ps2Host, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::Ps2Signal g;
    g.Idle(100);
    g.DeviceBytes({0x1C, 0xF0, 0x1C}, 300);
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    // Places the two generated traces on bus channels 4 and 5, away from the defaults, so decoding
    // works only if the module takes its channels from the bus.
    HostBus host(PS2MOD_DIR, t.length, t.sampleRate, {{4, t.channels[0]}, {5, t.channels[1]}}, "ps2v10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    std::vector<int64_t> values;
    // Keeps only the data records, in record order; other kinds produced for the same bytes are
    // skipped. The repeated 0x1C must appear twice.
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        if (bus.GetRecordKind(r) == 4000)
            values.push_back(bus.GetRecordValue(r));
    EXPECT_EQ(values, (std::vector<int64_t>{0x1C, 0xF0, 0x1C}));
    // The bus's channels 4 and 5 are not the configured 0 and 1: the saved block follows the bus.
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 480u);
    EXPECT_EQ(le::Get32(saved.data(), 0), 4u);
    EXPECT_EQ(le::Get32(saved.data(), 4), 5u);
}
