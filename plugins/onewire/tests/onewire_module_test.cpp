// onewiremod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "onewire_module.h"
#include "testsignals/module_rows.h"
#include "testsignals/onewire_signal.h"
#include "testsignals/trace_record.h"

using namespace onewire;

namespace {

// Calls the module's slot functions directly, without a host. The base class runs first in SetUp
// and in TearDown, and Propagate follows each time, so it works on the restored settings.
class OneWireSlots : public ModuleSlotsTest<OneWireModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.Propagate(true);
        // One test clears the shown flags of the list page; without this reset later tests would
        // see those items hidden.
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.Propagate(true);
    }
    // This leaves IgnorePresenceHigh and WizardMode as they are, so a test that changes either has
    // to put it back itself.
    void RestoreSettings() override { m.ResetSettings(); }
    // Writes the field straight into the settings bytes and does nothing more. Values the module
    // derives from settings move only when a test attaches a record or decodes.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

// These strings, numbers and rows are what a host sees of the module, so a changed value here is a
// change of its outside behaviour.
TEST_F(OneWireSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "1-WIRE MODULE V1.11.01(CN01)");
    EXPECT_STREQ(t.shortName, "1-WIRE");
    EXPECT_STREQ(t.internalName, "1-Wirev10000");
    EXPECT_EQ(i.GetPacketItemCount(), 5);
    EXPECT_EQ(i.GetRequiredChannelCount(), 1);
    // Data is the fifth row, which the width test below reaches as Items()[4]. It is the only row
    // with a width, 8 by default.
    const std::vector<testsignals::ItemRow> rows = {{1, "Unknown", 0x333333, 0, "U"},
                                                    {3000, "Reset Pulse", 0xB074D9, 0, "RP"},
                                                    {3001, "Presence Pulse", 0xCC33CC, 0, "PP"},
                                                    {3002, "Error", 0x9900CC, 0, "E"},
                                                    {4000, "Data", 0x33CC33, 8, "D"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // The leading number in each label names the slot, so a failure message shows which answer
    // changed. Yes and no answers are compared as 1 and 0.
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"29 reset", BusIsTrue(i.IsPacketItemShown(3000)), 0}, {"29 presence", BusIsTrue(i.IsPacketItemShown(3001)), 0},
        {"29 idle", BusIsTrue(i.IsPacketItemShown(1)), 0},     {"29 marker", BusIsTrue(i.IsPacketItemShown(2)), 0},
        {"29 error", BusIsTrue(i.IsPacketItemShown(3002)), 1}, {"29 other", BusIsTrue(i.IsPacketItemShown(65535)), 1},
        {"32", BusIsTrue(i.IsPacketStart(3000)), 1},           {"32 presence", BusIsTrue(i.IsPacketStart(3001)), 0},
        {"33 idle", BusIsTrue(i.IsPacketEnd(1)), 1},           {"33 error", BusIsTrue(i.IsPacketEnd(3002)), 1},
        {"33 data", BusIsTrue(i.IsPacketEnd(4000)), 0},        {"36", i.GetMemStartKind(), 0},
        {"40", i.GetMemDataKind(), 0},                         {"42", BusIsTrue(i.IsDataKind(4000)), 1},
        {"43", i.GetListColumnCount(1), 0},                    {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
    // Errors show whatever the options say.
    m.ListPage().ShownOf(0) = 0;
    // With both flags cleared Data disappears from the list, while Error stays.
    m.ListPage().ShownOf(1) = 0;
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(3002)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4000)));
    EXPECT_FALSE(BusIsTrue(i.IsDescribeShown()));
}

// The byte offsets are fixed here because hosts store this block as raw bytes: a moved field would
// misread settings already saved.
TEST_F(OneWireSlots, SettingsBlockAndItsTwoDefaultRoutines)
{
    int32_t size = 0;
    // This is the module's live block, not a copy: the values written below are the ones the later
    // reset acts on.
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 432);
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0x000, 0xB074D9}, {0x004, 0xCC33CC}, {0x008, 0x33CC33}, {0x00C, 0}, {0x010, 0}, {0x014, 0},
                {0x04C, 30},       {0x050, 8},        {0x06C, 0},        {0x1A4, 2}, {0x1AC, 4}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 0x18)), "BUS");
    // The text field is 52 bytes from 0x18, so it ends at 0x4C, where the next checked number
    // begins. Everything after "BUS" must be zero.
    for (size_t at = 0x18 + 3; at < 0x18 + 52; ++at)
        EXPECT_EQ(block[at], 0) << at;
    // The reset leaves IgnorePresenceHigh and WizardMode alone.
    le::Put32(block, 0x1A0, 1);
    le::Put32(block, 0x1A8, 5);
    // The counterpart to the two writes above: this field must come back as 2, which proves that
    // the reset really ran.
    le::Put32(block, 0x1A4, 0);
    ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    EXPECT_EQ(le::Get32(block, 0x1A0), 1u);
    EXPECT_EQ(le::Get32(block, 0x1A8), 5u);
    EXPECT_EQ(le::Get32(block, 0x1A4), 2u);
    // Cleared by hand, because the fixture's own reset would leave both values in place for the
    // next test.
    le::Put32(block, 0x1A0, 0);
    le::Put32(block, 0x1A8, 0);

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(OneWireSlots, CaptionsColoursDescriptionAndRadix)
{
    ExpectCaptions(i, {{3002, "Error"}, {4000, "Data"}, {3000, "untouched"}, {1, "untouched"}});
    const struct {
        uint16_t kind;
        int32_t want;
    } colours[] = {{0, 0xFF0505}, {3002, 0x9900CC}, {4000, 0x33CC33}};
    for (const auto& c : colours) {
        int32_t v = 0;
        // The last argument gives the direction: 0 reads the colour into v, 1 stores v as the new
        // colour.
        i.GetPacketItemColor(c.kind, &v, 0);
        EXPECT_EQ(v, c.want) << c.kind;
    }
    int32_t v = 0x010101;
    i.GetPacketItemColor(3002, &v, 1);
    // Cleared so that the read below can return 0x010101 only from the module.
    v = 0;
    i.GetPacketItemColor(3002, &v, 0);
    EXPECT_EQ(v, 0x010101);
    // A kind without a colour of its own must leave the caller's variable alone, so the 9
    // survives.
    int32_t untouched = 9;
    i.GetPacketItemColor(3000, &untouched, 0);
    EXPECT_EQ(untouched, 9);

    testsignals::TraceRecord zh({100, 1e6, {{0}}});
    zh.Record().m_nLanguage = 1;
    i.AttachBusRecord(&i, &zh.Record());
    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3002, text)));
    EXPECT_STREQ(text, "格式错误");
    // The language is looked up at each call: changing the attached record switches the text
    // without attaching again.
    zh.Record().m_nLanguage = 0;
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3002, text)));
    EXPECT_STREQ(text, "FORMAT ERROR");
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(4000, text)));

    CBusCodeLists lists;
    Set(RadixActive, 1);
    // Radix 1 puts the Data kind into the second list, and the query counts it at index 1. With
    // RadixActive at 0 all four lists stay empty.
    Set(DataRadix, 1);
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindLists(&lists);
    EXPECT_EQ(lists.m_list1.Size() + lists.m_list3.Size() + lists.m_list4.Size(), 0);
    ASSERT_EQ(lists.m_list2.Size(), 1);
    EXPECT_TRUE(lists.ContainsInList2(4000));
    CBusCodeQuery q;
    i.GetDisplayRadixEx(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[1], 1);
    Set(RadixActive, 0);
    testsignals::SizeRadixLists(lists, 4);
    i.GetRadixKindListsEx(&lists);
    EXPECT_EQ(lists.m_list1.Size() + lists.m_list2.Size() + lists.m_list3.Size() + lists.m_list4.Size(), 0);
    CBusCodeQuery off;
    // Set beforehand, so the check passes only if the module clears the flag itself.
    off.m_bOverride = 1;
    i.GetDisplayRadix(&off);
    EXPECT_EQ(off.m_bOverride, 0);
}

// Attaching takes over the new colour at once but leaves the width at 8; only decoding moves it to
// 12. A DataLength of 99 is outside 1 to 32, so the next decode puts the width back to 8.
TEST_F(OneWireSlots, DecodeSetsTheDataWidthAttachDoesNot)
{
    testsignals::TraceRecord bus({100, 1e6, {{0}}});
    Set(DataLength, 12);
    Set(DataColor, 0x0A0B0C);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_EQ(m.Items()[4].bits, 8);
    EXPECT_EQ(m.Items()[4].colour, 0x0A0B0Cu);
    EXPECT_TRUE(BusIsTrue(i.Decode(&i, 0)));
    EXPECT_EQ(m.Items()[4].bits, 12);
    Set(DataLength, 99);
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    EXPECT_EQ(m.Items()[4].bits, 8);
    EXPECT_NE(bus.Record().m_pMainA, nullptr);
}

TEST_F(OneWireSlots, WizardStoresItsModeAndBuildsTheList)
{
    Set(Channel, 3);
    // The argument is stored as WizardMode. The signal list built afterwards takes its channel
    // from the settings, here 3.
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    ASSERT_NO_FATAL_FAILURE(ExpectOneSignalGroup(object.signalList, "1-WIRE", {{"OWIO", 3}}));
    // ResetSettings keeps WizardMode, so the test puts it back.
    Set(WizardMode, 0);
}

// Runs the built library the way a host does: found by its internal name, loaded, bound to a
// channel, then decoded. Both steps are asserted, since the values mean nothing if loading failed.
TEST(OneWireHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::OneWireSignal g;
    g.IdleUs(100);
    g.Reset();
    g.Byte(0xCC);
    g.Byte(0x44);
    const testsignals::SignalTrace t = g.Finish(g.Position() + 1000);
    HostBus host(ONEWIREMOD_DIR, t.length, t.sampleRate, {{9, t.channels[0]}}, "1-Wirev10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    std::vector<int64_t> values;
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        if (bus.GetRecordKind(r) == 4000)
            values.push_back(bus.GetRecordValue(r));
    // BitOrder 0 by default: the first slot is the most significant bit.
    EXPECT_EQ(values, (std::vector<int64_t>{0x33, 0x22}));
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 432u);
    // Offset 0x0C holds the channel. It is 0 by default, so the 9 shows that the host's binding
    // reached the settings it keeps.
    EXPECT_EQ(le::Get32(saved.data(), 0x0C), 9u);
}
