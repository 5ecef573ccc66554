// canmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "can_module.h"
#include "host_bus.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/can_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace canmod;

namespace {

// Fixture for the slot tests: m is the module object and i the interface its slots are called
// through. The item rows hold values taken from the settings block, and changing a setting does
// not refresh them by itself, so the fixture pushes the colours out again on both sides of every
// test.
class CanSlots : public ModuleSlotsTest<CanModule> {
protected:
    void SetUp() override
    {
        // The base class goes first, so that the colours are propagated from the settings it
        // leaves behind. In the opposite order the rows could keep colours that no longer match
        // the block.
        ModuleSlotsTest::SetUp();
        m.PropagateColours();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.PropagateColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
    // Writes straight into the live settings block with no range check. The radix tests depend on
    // this to plant values such as 7, 9 and -2 and then see which calls repair them.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

// One frame with identifier 0x123 and data bytes A5 3C, idle on both sides. The rate 125000 equals
// the default held at offset 0x020 of the settings block, so the trace suits a module with
// untouched settings.
testsignals::SignalTrace OneFrame()
{
    testsignals::CanSignal g({1e6, 125000, false});
    g.Idle(12);
    g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
    g.Idle(12);
    return g.Finish(g.Position());
}

} // namespace

TEST_F(CanSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "CAN 2.0B MODULE V1.32.01(CN01)");
    EXPECT_STREQ(t.shortName, "CAN 2.0B");
    EXPECT_STREQ(t.internalName, "CanBusv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetPacketItemCount(), 19);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    EXPECT_EQ(i.GetListColumnCount(1), 5);
    EXPECT_EQ(i.Null51, nullptr);
    // Row order matters as well as content, because other tests address rows by index: 2, 3, 4, 9,
    // 16 and 17 are RTR, IDE, RB0, DLC, SRR and RB1. The 29 bits of the last row are the 11 of
    // Basic ID plus the 18 of ID.
    const std::vector<testsignals::ItemRow> rows = {
        {1, "Unknown", 0x333333, 0, "U"},      {3000, "Start", 0xCCCC66, 0, "S"},
        {3001, "RTR", 0x02ADED, 0, "RTR"},      {3002, "IDE", 0x02ADED, 0, "IDE"},
        {3003, "RB0", 0x02ADED, 0, "RB0"},      {3100, "Error", 0x9900CC, 0, "E"},
        {3008, "Overload", 0xB13DFF, 0, "O"},   {4000, "Basic ID", 0xFF8000, 11, "BI"},
        {4001, "ID", 0xFF8000, 18, "ID"},       {4002, "DLC", 0x02ADED, 4, "DLC"},
        {4003, "Data", 0x33CC33, 8, "D"},       {4004, "CRC", 0x868686, 16, "CRC"},
        {3005, "ACK", 0x8000FF, 0, "ACK"},      {3006, "End", 0x0000CC, 0, "E"},
        {3009, "NACK", 0x8E75F9, 0, "NACK"},    {3010, "NCRC", 0x868686, 0, "NCRC"},
        {3011, "SRR", 0x02ADED, 0, "SRR"},      {3012, "RB1", 0x02ADED, 0, "RB1"},
        {4005, "Basic ID+ID", 0xFF8000, 29, "BI+ID"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // The frame-type rows stay unserved: their records get colour 0.
    EXPECT_EQ(m.Items()[19].kind, 3502);
    EXPECT_EQ(m.GetFieldKindColour(3503), 0u);
    // Index 19 is the telling case: m.Items() has a row there, yet the slot must refuse it because
    // only 19 rows, 0 to 18, are served. A refused index leaves all four outputs as the caller set
    // them.
    for (int bad : {-1, 19, 22, 100000}) {
        int32_t k = 77, colour = 78, bits = 79;
        char name[260] = "kept";
        i.GetPacketItem(bad, &k, &colour, name, &bits);
        EXPECT_EQ(k, 77) << bad;
        EXPECT_EQ(colour, 78) << bad;
        EXPECT_EQ(bits, 79) << bad;
        EXPECT_STREQ(name, "kept") << bad;
    }
    // Kind 5000 is in no row and still counts as shown, while 3100 and 3504 are hidden. Kind 1,
    // the Unknown row, ends a packet just as 3006 does, but the error kind 3100 does not.
    const struct {
        const char* what;
        int32_t got;
        int32_t want;
    } answers[] = {
        {"shown 3010 (CRC group)", BusIsTrue(i.IsPacketItemShown(3010)), 1},
        {"shown 3100", BusIsTrue(i.IsPacketItemShown(3100)), 0},
        {"shown 5000", BusIsTrue(i.IsPacketItemShown(5000)), 1},
        {"shown 3008", BusIsTrue(i.IsPacketItemShown(3008)), 1},
        {"shown 3504", BusIsTrue(i.IsPacketItemShown(3504)), 0},
        {"start 3000", BusIsTrue(i.IsPacketStart(3000)), 1},
        {"end 1", BusIsTrue(i.IsPacketEnd(1)), 1},
        {"end 3006", BusIsTrue(i.IsPacketEnd(3006)), 1},
        {"end 3100", BusIsTrue(i.IsPacketEnd(3100)), 0},
        {"data 4003", BusIsTrue(i.IsDataKind(4003)), 1},
        {"data 4004", BusIsTrue(i.IsDataKind(4004)), 0},
        {"describe", BusIsTrue(i.IsDescribeShown()), 1},
        {"memory analysis", BusIsTrue(i.SupportsMemoryAnalysis()), 0},
        {"memory start kind", i.GetMemStartKind(), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.what;
    // The CRC group's flag rules 3010 as well.
    m.ListPage().ShownOf(3) = 0;
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(3010)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4004)));
}

// Settings reach the item rows only at certain moments, and attaching a bus record is one of them.
// The width is read before and after the attach to show that the change takes effect there.
TEST_F(CanSlots, ColoursAndCrcWidthPropagateOnAttach)
{
    testsignals::TraceRecord bus(OneFrame());
    Set(CrcWithoutDelimiter, 1);
    Set(ControlColor, 0x010203);
    Set(NackColor, 0x0A0B0C);
    int32_t bits = 0;
    // Passing null for the outputs that are not wanted is part of what this test relies on. The
    // width is still 16 here although the setting has already changed; after the attach it is 15,
    // one bit less without the delimiter.
    i.GetPacketItem(kCrcRow, nullptr, nullptr, nullptr, &bits);
    EXPECT_EQ(bits, 16);
    i.AttachBusRecord(&i, &bus.Record());
    i.GetPacketItem(kCrcRow, nullptr, nullptr, nullptr, &bits);
    EXPECT_EQ(bits, 15);
    // One control colour feeds six rows, so a new row for a control bit has to join this set to
    // follow the setting.
    for (int row : {2, 3, 4, 9, 16, 17})
        EXPECT_EQ(m.Items()[row].colour, 0x010203u) << row;
    EXPECT_EQ(m.Items()[14].colour, 0x0A0B0Cu);
    // The End row keeps its default, which shows that propagation gives each row its own setting
    // and does not spread the new colours further.
    EXPECT_EQ(m.Items()[13].colour, 0x0000CCu);
}

TEST_F(CanSlots, CaptionsDescriptionsAndListColours)
{
    ExpectCaptions(i, {{3001, "RTR"},  {3002, "IDE"},     {3003, "RB0"}, {3005, "ACK"},  {3009, "NACK"},
                       {3010, "NCRC"}, {3011, "SRR"},     {3012, "RB1"}, {4000, "Basic ID"}, {4001, "ID"},
                       {4002, "DLC"},  {4003, "Data"},    {4004, "CRC"}, {4005, "Basic ID+ID"},
                       {3000, "untouched"}, {3100, "untouched"}});
    const struct {
        uint16_t kind;
        const char* want;
    } descriptions[] = {{3008, "Overload"}, {3009, "ACK Error"}, {3010, "CRC Error"}, {3100, "Error"},
                        {3502, "Standard"}, {3503, "Extend"},    {3504, "Remote"}};
    for (const auto& d : descriptions) {
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(d.kind, text)));
        EXPECT_STREQ(text, d.want) << d.kind;
    }
    char text[260] = "untouched";
    // Having a caption does not imply having a description: 3005 is captioned ACK above, yet here
    // the slot returns false and must not write to the buffer.
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3005, text)));
    EXPECT_STREQ(text, "untouched");

    int32_t colour = 0;
    // The last argument picks the direction: 0 reads the colour into the variable, 1 stores the
    // variable's value. Storing through 3012 and reading back through 4002 shows that the two
    // kinds share one stored colour.
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x123456;
    i.GetPacketItemColor(3012, &colour, 1);  // the Control group
    colour = 0;
    i.GetPacketItemColor(4002, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    colour = 7;
    i.GetPacketItemColor(3100, &colour, 0);  // in no group: left alone
    EXPECT_EQ(colour, 7);
}

TEST_F(CanSlots, SettingsBlockDefaultsAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 448);
    // The slot hands out the module's own storage, not a copy, so writes through this pointer
    // change the live settings.
    ASSERT_EQ(block, m.Settings());
    // The golden default block, field by field; every other byte zero.
    std::vector<uint8_t> golden(448, 0);
    // Byte offsets and values are spelled out by hand, so moving or resizing a field fails here
    // even if the code agrees with itself. Saved blocks depend on this layout.
    const struct {
        size_t at;
        uint32_t v;
    } words[] = {{0x000, 0xCCCC66}, {0x004, 0xFF8000}, {0x008, 0x02ADED}, {0x00C, 0x33CC33}, {0x010, 0x868686},
                 {0x014, 0x9900CC}, {0x020, 125000},   {0x02C, 1},        {0x064, 0x0000CC}, {0x068, 0xB13DFF},
                 {0x06C, 0x8000FF}, {0x070, 0x8E75F9}, {0x09C, 2},        {0x0A0, 2},        {0x0A4, 2},
                 {0x1B4, 4},        {0x1B8, 4},        {0x1BC, 4}};
    for (const auto& w : words)
        le::Put32(golden.data(), w.at, w.v);
    le::PutF32(golden.data(), 0x01C, 0.6f);
    // Three bytes are enough, since the zero fill already supplies the terminator.
    std::memcpy(golden.data() + 0x030, "BUS", 3);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 448), golden);

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // Despite its name, LoadSettingsBlock copies from the module to the caller: the 0xEE filler
    // must be replaced by the defaults. It also confirms that the size checks just before left the
    // block unchanged.
    std::vector<uint8_t> buffer(448, 0xEE);
    i.LoadSettingsBlock(buffer.data(), 448);
    EXPECT_EQ(buffer, golden);
}

TEST_F(CanSlots, RadixForms)
{
    // First form: IdRadix 3 puts the three identifier kinds in the ASCII list.
    Set(RadixActive, 1);
    // A first-form value n selects list n+1 and is counted in m_nCount[n]. Here CRC with 0 goes to
    // list 1, data with 2 to list 3, and the identifiers with 3 to list 4, where they count as
    // three kinds.
    Set(IdRadix, 3);
    Set(CrcRadix, 0);
    Set(DataRadix, 2);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[0], 1);
    EXPECT_EQ(q.m_nCount[2], 1);
    EXPECT_EQ(q.m_nCount[3], 3);
    CBusCodeLists lists;
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindLists(&lists);
    ASSERT_EQ(lists.m_list4.Size(), 3);
    EXPECT_EQ(lists.m_list4.At(0), 4001u);
    EXPECT_EQ(lists.m_list4.At(1), 4000u);
    EXPECT_EQ(lists.m_list4.At(2), 4005u);
    EXPECT_TRUE(lists.ContainsInList1(4004));
    EXPECT_TRUE(lists.ContainsInList3(4003));

    // DataRadix 7: GetDisplayRadix and Decode both repair all three, the override off.
    for (int via : {0, 1}) {
        SCOPED_TRACE(via);
        // Everything is set again on each pass because the repair overwrites it. One bad field
        // spoils the set: 0, 3 and 7 become 2, 2 and 2, although the first two were valid.
        Set(RadixActive, 1);
        Set(CrcRadix, 0);
        Set(IdRadix, 3);
        Set(DataRadix, 7);
        CBusCodeQuery r;
        if (via == 0) {
            i.GetDisplayRadix(&r);
            EXPECT_EQ(r.m_bOverride, 0);
        } else {
            testsignals::TraceRecord bus(OneFrame());
            i.AttachBusRecord(&i, &bus.Record());
            i.Decode(&i, 0);
        }
        EXPECT_EQ(m.Setting(CrcRadix), 2);
        EXPECT_EQ(m.Setting(IdRadix), 2);
        EXPECT_EQ(m.Setting(DataRadix), 2);
        EXPECT_EQ(m.Setting(RadixActive), 0);
    }
    // DecodeEx leaves a bad first-form field as it is.
    Set(DataRadix, 7);
    testsignals::TraceRecord bus(OneFrame());
    i.AttachBusRecord(&i, &bus.Record());
    i.DecodeEx(&i, 0);
    EXPECT_EQ(m.Setting(DataRadix), 7);

    // Second form: out of range becomes 4; all 4 is no override; the kinds go data, identifiers, CRC.
    Set(CrcRadixEx, 9);
    Set(IdRadixEx, -2);
    Set(DataRadixEx, 4);
    CBusCodeQuery x;
    // Preset to 1 so that the 0 expected below can only come from the call itself.
    x.m_bOverride = 1;
    i.GetDisplayRadixEx(&x);
    EXPECT_EQ(x.m_bOverride, 0);
    EXPECT_EQ(m.Setting(CrcRadixEx), 4);
    EXPECT_EQ(m.Setting(IdRadixEx), 4);
    // The CRC field stays at 4 from the repair above, so it joins no list checked here. Data adds
    // one kind and the identifiers three, giving the count of 4 at index 1.
    Set(IdRadixEx, 1);
    Set(DataRadixEx, 1);
    i.GetDisplayRadixEx(&x);
    EXPECT_EQ(x.m_bOverride, 1);
    EXPECT_EQ(x.m_nCount[1], 4);
    CBusCodeLists ex;
    testsignals::SizeRadixLists(ex, 4);
    i.GetRadixKindListsEx(&ex);
    ASSERT_EQ(ex.m_list2.Size(), 4);
    EXPECT_EQ(ex.m_list2.At(0), 4003u);
    EXPECT_EQ(ex.m_list2.At(1), 4001u);
    EXPECT_EQ(ex.m_list3.Size(), 0);
}

// The channel has to be set before the wizard runs, since the list is built from it: channel 6
// comes back as the channel of the single CAN signal. The exchange then hands that list out
// through an object that arrived with null pointers.
TEST_F(CanSlots, WizardRebuildsTheSignalListAndExchangeKeepsBothWords)
{
    Set(Channel, 6);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    EXPECT_EQ(i.ExchangeSignalList(&object), 0);
    EXPECT_EQ(m.KeptWord(0), 8);
    EXPECT_EQ(m.KeptWord(1), 12);
    ExpectOneSignalGroup(object.signalList, "CAN BUS2.0", {{"CAN", 6}});
}

// Runs without the fixture, through a host that looks in CANMOD_DIR for the internal name the
// table test also checks. The generator stays in scope here, unlike in OneFrame, because its field
// positions are needed as expected values.
TEST(CanHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::CanSignal g({1e6, 125000, false});
    g.Idle(12);
    g.Frame({0x123, false, false, 2, {0xA5, 0x3C}});
    g.Idle(12);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    HostBus host(CANMOD_DIR, t.length, t.sampleRate, {{3, t.channels[0]}}, "CanBusv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // A saved block of the wrong size is not applied: the module decodes at its defaults.
    for (int n : {447, 449}) {
        SCOPED_TRACE(n);
        // Sizes 447 and 449 sit one byte either side of the accepted 448. The 0xFF filling would
        // upset the bit rate and the other fields if any of it were applied.
        std::vector<uint8_t> wrong(static_cast<size_t>(n), 0xFF);
        bus.SetModuleSettings(wrong.data(), n);
        ASSERT_TRUE(bus.Decode());
        ASSERT_EQ(bus.GetRecordCount(), 14);
        const auto& f = g.Fields();
        // Record 1 starts at the frame's first field, so one record comes before the frame and the
        // indices below are shifted by one.
        EXPECT_EQ(bus.GetRecordPos(1), f[0].position);
        EXPECT_EQ(bus.GetRecordKind(2), 4000);
        EXPECT_EQ(bus.GetRecordValue(2), 0x123);
        EXPECT_EQ(bus.GetRecordKind(7), 4003);
        EXPECT_EQ(bus.GetRecordValue(7), 0xA5);
        EXPECT_EQ(bus.GetRecordKind(11), 3502);
        // The block the bus keeps afterwards is the module's, channel 3 written back.
        const std::vector<uint8_t>& saved = bus.GetModuleSettings();
        ASSERT_EQ(saved.size(), 448u);
        // The default block holds 0 at this offset, so the 3 can only come from the channel the
        // host bound.
        EXPECT_EQ(le::Get32(saved.data(), 0x18), 3u);
        EXPECT_EQ(le::Get32(saved.data(), 0x20), 125000u);
    }
}
