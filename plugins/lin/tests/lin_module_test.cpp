// linmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "lin_module.h"
#include "module_test_kit.h"
#include "testsignals/lin_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace linmod;

namespace {

// Checks the LIN module from two sides: by calling its slots in-process, and by letting a host
// load the built library and decode a generated frame. The slot tests share the fixture's module m
// and its interface i, so a setting, colour or wizard state changed by one test would reach the
// next. The fixture therefore restores the defaults around each test, settings first and colours
// after them. The host test uses no fixture and goes from signal to trace, host, decode and
// records.
class LinSlots : public ModuleSlotsTest<LinModule> {
protected:
    // The settings need their defaults before the base setup and the colour copy run. The colours
    // matter between tests: one stores 0x123456 for kind 4001, while the table test expects
    // 0xFF8000.
    void SetUp() override
    {
        m.ConstructSettings();
        ModuleSlotsTest::SetUp();
        m.CopyColours();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.CopyColours();
    }
    void RestoreSettings() override { m.ConstructSettings(); }
    // Writes straight into the live block without passing a slot, so a test can store values
    // outside the valid range, such as an IdRadix of 9.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

TEST_F(LinSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "LIN2.1 MODULE V2.06.00(CN01)");
    EXPECT_STREQ(t.shortName, "LIN2.1");
    EXPECT_STREQ(t.internalName, "LINv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    // The count covers the served items only. The module's own array goes on behind them: index
    // 13, the fourteenth entry, holds 3007, which must not appear in the rows.
    EXPECT_EQ(i.GetPacketItemCount(), 13);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    const std::vector<testsignals::ItemRow> rows = {
        {3000, "Break", 0x75AF4C, 0, "B"},      {3001, "SYN DEL", 0x54B8FE, 0, "SD"},
        {4000, "SYN Field", 0xD670DA, 8, "SF"}, {4001, "ID Bit", 0xFF8000, 6, "IDB"},
        {4002, "Checksum", 0x868686, 8, "C"},   {3002, "Start", 0xCCCC66, 0, "S"},
        {3003, "Stop", 0x0000CC, 0, "S"},       {3004, "Parity", 0xCC3299, 0, "P"},
        {4004, "Data", 0x33CC33, 8, "D"},       {3005, "Error", 0x9900CC, 0, "E"},
        {1, "Unknown", 0x333333, 0, "U"},       {3008, "Time Out", 0x9900CC, 0, "TO"},
        {3009, "Wake Up", 0x35AC91, 0, "WU"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    EXPECT_EQ(m.Items()[13].kind, 3007);
    EXPECT_EQ(m.GetFieldKindColour(3007), 0u);
    EXPECT_EQ(m.GetFieldKindColour(3006), 0u);
    // Each answer carries a name so that a failure tells which question went wrong. Kind 12345 is
    // in no table and still counts as shown, so hiding takes an explicit entry. Kind 3009 both
    // starts and ends a packet, because a wake-up stands alone.
    const struct {
        const char* what;
        int32_t got;
        int32_t want;
    } answers[] = {
        {"shown 3003", BusIsTrue(i.IsPacketItemShown(3003)), 0},
        {"shown 12345", BusIsTrue(i.IsPacketItemShown(12345)), 1},
        {"shown 3008", BusIsTrue(i.IsPacketItemShown(3008)), 0},
        {"shown 4004", BusIsTrue(i.IsPacketItemShown(4004)), 1},
        {"shown 1", BusIsTrue(i.IsPacketItemShown(1)), 0},
        {"start 3000", BusIsTrue(i.IsPacketStart(3000)), 1},
        {"start 3009", BusIsTrue(i.IsPacketStart(3009)), 1},
        {"start 3002", BusIsTrue(i.IsPacketStart(3002)), 0},
        {"end 3006", BusIsTrue(i.IsPacketEnd(3006)), 1},
        {"end 3009", BusIsTrue(i.IsPacketEnd(3009)), 1},
        {"end 1", BusIsTrue(i.IsPacketEnd(1)), 0},
        {"describe", BusIsTrue(i.IsDescribeShown()), 1},
        {"memory start kind", i.GetMemStartKind(), 1},
        {"memory address kind", i.GetMemAddressKind(), 0},
        {"buttons", i.GetListColumnCount(1), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.what;
    // The index is the item's position in the rows above, counted from 0: Break is 0 and 4004 is
    // 8. Clearing it must turn the earlier answer for 4004 from shown to hidden.
    m.ListPage().ShownOf(8) = 0;  // Data
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4004)));
}

TEST_F(LinSlots, CaptionsDescriptionsAndListColours)
{
    ExpectCaptions(i, {{3000, "Break"},     {3001, "SYN DEL"}, {3004, "Parity"}, {3009, "Wake Up"},
                       {4000, "SYN Field"}, {4001, "ID Bit"},  {4002, "Checksum"}, {4004, "Data"},
                       {3002, "untouched"}, {3005, "untouched"}, {0, "untouched"}});
    // "Time out Error" in every language; 3005 is string 44.
    for (int language : {0, 1, 2}) {
        // The language is read from the attached record, so each pass attaches a fresh one before
        // asking for texts.
        testsignals::TraceRecord bus({100, 1e6, {{}}});
        bus.Record().m_nLanguage = language;
        i.AttachBusRecord(&i, &bus.Record());
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3008, text)));
        EXPECT_STREQ(text, "Time out Error");
        EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3005, text)));
        EXPECT_STREQ(text, "Format Error");
        // A kind without a description answers false, so the caller must look at the result before
        // using the text.
        EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3004, text)));
    }
    int32_t colour = 0;
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x123456;
    // The last argument picks the direction: 1 stores the caller's colour and 0 reads it back. The
    // variable is cleared in between, so the 0x123456 that returns can only come from the module.
    i.GetPacketItemColor(4001, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    // The 9 is a marker: for kind 3003 the slot leaves the caller's variable as it was, so callers
    // need to initialise it.
    colour = 9;
    i.GetPacketItemColor(3003, &colour, 0);
    EXPECT_EQ(colour, 9);
}

TEST_F(LinSlots, SettingsBlockAndItsTwoResets)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 480);
    // The slot hands out the module's own block and not a copy, so writes through this pointer
    // change the live settings.
    ASSERT_EQ(block, m.Settings());
    // Starting from zeros makes the comparison cover all 480 bytes: an offset not named below must
    // be zero, and a default added or moved in the block fails here.
    std::vector<uint8_t> golden(480, 0);
    const struct {
        size_t at;
        uint32_t v;
    } words[] = {{0x000, 0x75AF4C}, {0x004, 0x54B8FE}, {0x008, 0xD670DA}, {0x00C, 0xFF8000}, {0x010, 0x868686},
                 {0x014, 0xCCCC66}, {0x018, 0x0000CC}, {0x01C, 0xCC3299}, {0x020, 0x33CC33}, {0x058, 1},
                 {0x05C, 1},        {0x068, 19200},    {0x070, 0x35AC91}, {0x1B8, 2},        {0x1BC, 2},
                 {0x1C0, 2},        {0x1C4, 2},        {0x1CC, 4},        {0x1D0, 4},        {0x1D4, 4},
                 {0x1D8, 4}};
    for (const auto& w : words)
        le::Put32(golden.data(), w.at, w.v);
    le::PutF32(golden.data(), 0x060, 0.6f);
    std::memcpy(golden.data() + 0x024, "BUS", 3);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 480), golden);
    EXPECT_EQ(le::Get32(block, 0x68), 19200u);
    EXPECT_EQ(le::GetF32(block, 0x60), 0.6f);

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // InitBusModule puts back 0x000-0x088 and keeps the number bases and WizardMode.
    Set(DataRadix, 0);
    Set(ChecksumRadixEx, 1);
    Set(RadixActive, 1);
    Set(WizardMode, 3);
    Set(BaudRate, 9600);
    Set(Channel, 5);
    Set(ChecksumIncludesId, 1);
    kCodec.SetFloat(m.Settings(), SamplePoint, 0.3f);
    ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    EXPECT_EQ(m.Setting(BaudRate), 19200);
    EXPECT_EQ(m.Setting(Channel), 0);
    EXPECT_EQ(m.Setting(ChecksumIncludesId), 0);
    EXPECT_EQ(kCodec.Float(m.Settings(), SamplePoint), 0.6f);
    EXPECT_EQ(m.Setting(DataRadix), 0);
    EXPECT_EQ(m.Setting(ChecksumRadixEx), 1);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(WizardMode), 3);
    // Without a host identity the module refuses.
    i.SetHostIdentity(0, 0x1234);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

TEST_F(LinSlots, RadixForms)
{
    // Before any GetDisplayRadix slot, the second-form lists stay empty.
    Set(DataRadixEx, 2);
    CBusCodeLists early;
    testsignals::SizeRadixLists(early, 4);
    i.GetRadixKindListsEx(&early);
    for (int l = 1; l <= 4; ++l)
        EXPECT_EQ(early.List(l)->Size(), 0) << l;

    // All four hexadecimal: 32 on the hexadecimal counter, the kinds in counting order.
    Set(RadixActive, 1);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    // Each of the four kinds adds 8 to the counter of its base, and index 2 is hexadecimal: 4
    // times 8 is 32. With IdRadix at 9 one kind drops out, leaving 24.
    EXPECT_EQ(q.m_nCount[2], 32);
    CBusCodeLists lists;
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindLists(&lists);
    // List numbers are the base plus one, so base 2 fills the third list. The order is not
    // numeric: 4004 comes before 4001.
    ASSERT_EQ(lists.m_list3.Size(), 4);
    EXPECT_EQ(lists.m_list3.At(0), 4000u);
    EXPECT_EQ(lists.m_list3.At(1), 4004u);
    EXPECT_EQ(lists.m_list3.At(2), 4001u);
    EXPECT_EQ(lists.m_list3.At(3), 4002u);
    EXPECT_EQ(lists.m_list1.Size(), 0);

    // A base outside 0-3 counts nowhere; RadixActive off: no override, empty lists.
    Set(IdRadix, 9);
    CBusCodeQuery q2;
    i.GetDisplayRadix(&q2);
    EXPECT_EQ(q2.m_nCount[2], 24);
    Set(RadixActive, 0);
    CBusCodeQuery q3;
    i.GetDisplayRadix(&q3);
    EXPECT_EQ(q3.m_bOverride, 0);

    // Second form: DataRadixEx 1 sets the flag; the lists follow the last answered flag.
    CBusCodeQuery x;
    // RadixActive is still 0 here, yet the second form reports an override, so it does not depend
    // on that switch.
    i.GetDisplayRadixEx(&x);
    EXPECT_EQ(x.m_bOverride, 1);
    EXPECT_EQ(x.m_nCount[2], 8);  // DataRadixEx 2, the others 4
    // The base changes after the flag was answered. The lists use the value current at their own
    // call, so 4004 lands in the second list, for base 1.
    Set(DataRadixEx, 1);
    CBusCodeLists ex;
    testsignals::SizeRadixLists(ex, 4);
    i.GetRadixKindListsEx(&ex);
    ASSERT_EQ(ex.m_list2.Size(), 1);
    EXPECT_EQ(ex.m_list2.At(0), 4004u);
}

TEST_F(LinSlots, WizardRebuildsTheListInModeZero)
{
    // A channel other than the default 0 shows that the rebuilt list takes its channel from the
    // settings.
    Set(Channel, 9);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    ASSERT_NE(object.signalList, nullptr);
    // In mode 1 the exchange supplies a list but puts nothing in it; the group appears only after
    // the wizard has run with mode 0.
    EXPECT_EQ(object.signalList->GetCount(), 0);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    i.ExchangeSignalList(&object);
    // Both kept words take the object's last number, 12; the 8 before it ends up in neither.
    EXPECT_EQ(m.KeptWord(0), 12);
    EXPECT_EQ(m.KeptWord(1), 12);
    ExpectOneSignalGroup(object.signalList, "LIN2.1", {{"LIN2.1", 9}});
}

TEST(LinHost, FoundBoundAndDecodedThroughTheHost)
{
    // 100 samples a bit: back-to-back bytes have their next edge exactly a bit after each stop bit.
    testsignals::LinSignal g({1.92e6, 19200});
    g.Idle(20);
    g.Frame({0x0A, {0x12, 0x34}});
    g.Idle(30);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    // The signal sits on host channel 2, not 0, so the 2 found at offset 0x64 of the saved block
    // proves that the binding reached the module.
    HostBus host(LINMOD_DIR, t.length, t.sampleRate, {{2, t.channels[0]}}, "LINv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // One byte short and one byte long of the 480 the module accepts. The 0xFF filling would spoil
    // the baud rate if it were taken over, so a correct decode shows that the block was ignored.
    for (int n : {479, 481}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> wrong(static_cast<size_t>(n), 0xFF);
        bus.SetModuleSettings(wrong.data(), n);
        ASSERT_TRUE(bus.Decode());
        std::vector<int> kinds;
        for (int r = 0; r < bus.GetRecordCount(); ++r)
            kinds.push_back(bus.GetRecordKind(r));
        // Idle line, break and delimiter come first, then start, value and stop for each byte,
        // with parity after the identifier. No 3007 appears because the bytes follow each other
        // without a gap, and 4002 instead of 3005 means the checksum matched. Counting from 0,
        // record 7 is the identifier and record 11 the first data byte.
        const std::vector<int> want = {1,    3000, 3001, 3002, 4000, 3003, 3002, 4001, 3004, 3003, 3002,
                                       4004, 3003, 3002, 4004, 3003, 3002, 4002, 3003, 3006, 1};
        EXPECT_EQ(kinds, want);
        EXPECT_EQ(bus.GetRecordValue(11), 0x12);
        EXPECT_EQ(bus.GetRecordValue(7), 0x0A);
        const std::vector<uint8_t>& saved = bus.GetModuleSettings();
        // The saved block has the module's own size, not the 479 or 481 bytes handed in, and the
        // read at 0x64 relies on that.
        ASSERT_EQ(saved.size(), 480u);
        EXPECT_EQ(le::Get32(saved.data(), 0x64), 2u);
    }
}
