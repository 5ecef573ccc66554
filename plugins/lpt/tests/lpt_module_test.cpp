// lptmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "lpt_module.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/lpt_signal.h"
#include "testsignals/trace_record.h"

using namespace lpt;
using testsignals::LptLine;

namespace {

// Tests here write settings, colours and shown flags straight into m, so the fixture brings the
// colours back in step after the base class's set-up and again after its tear-down.
class LptSlots : public ModuleSlotsTest<LptModule> {
protected:
    void SetUp() override
    {
        ModuleSlotsTest::SetUp();
        m.SyncColours();
        // CaptionsColoursAndShownFlags leaves twelve shown flags at 0, and TearDown does not touch
        // the list page, so it is reset here before each test.
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        ModuleSlotsTest::TearDown();
        m.SyncColours();
    }
    void RestoreSettings() override { m.ResetSettings(); }
};

} // namespace

TEST_F(LptSlots, TableRowsAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "LPT MODULE V1.01.00(CN01)");
    EXPECT_STREQ(t.shortName, "LPT");
    EXPECT_STREQ(t.internalName, "LPTv10000");
    EXPECT_EQ(i.GetPacketItemCount(), 17);
    EXPECT_EQ(i.GetRequiredChannelCount(), 11);
    // The whole vector is compared, so the order of the rows counts as much as their contents. The
    // number after the colour is 8 for the kinds 4000 to 4008 and 0 for 3000 to 3006 and for 1.
    const std::vector<testsignals::ItemRow> rows = {
        {3000, "ACK", 0x008000FF, 0, "ACK"},         {3001, "Paper End", 0x000000CC, 0, "PE"},
        {3002, "Unselect", 0x00EE687B, 0, "US"},     {3003, "Autofeed", 0x0002ADED, 0, "A"},
        {3004, "Error", 0x009900CC, 0, "E"},         {3005, "Initial", 0x00B074D9, 0, "INI"},
        {3006, "Interrupt", 0x00FF3366, 0, "IRP"},   {4000, "Write", 0x005949E6, 8, "WR"},
        {4001, "Read", 0x00FD7D50, 8, "RD"},         {4002, "Write Data", 0x005949E6, 8, "D"},
        {4003, "Read Data", 0x00FD7D50, 8, "D"},     {4004, "Write Address", 0x005949E6, 8, "WA"},
        {4005, "Read Address", 0x00FD7D50, 8, "RA"}, {4006, "ECP Active", 0x00B8B747, 8, "EA"},
        {4007, "Forward", 0x0033CC33, 8, "F"},       {4008, "Reverse", 0x0035AC91, 8, "R"},
        {1, "Unknown", 0x00333333, 0, "U"},
    };
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // BusIsTrue turns the boolean answers into 0 or 1, so they share one int32_t table with the
    // numeric ones. Kind 3007 lies just past the last 3000 row and must not start a packet.
    const struct {
        const char* slot;
        int32_t got, want;
    } answers[] = {
        {"32 ack", BusIsTrue(i.IsPacketStart(3000)), 1},    {"32 reverse", BusIsTrue(i.IsPacketStart(4008)), 1},
        {"32 unknown", BusIsTrue(i.IsPacketStart(1)), 0},   {"32 3007", BusIsTrue(i.IsPacketStart(3007)), 0},
        {"33", BusIsTrue(i.IsPacketEnd(1)), 0},             {"35", BusIsTrue(i.GetItemDescription(3004, nullptr)), 0},
        {"36", i.GetMemStartKind(), 0},                     {"42", BusIsTrue(i.IsDataKind(4000)), 0},
        {"43", i.GetListColumnCount(1), 0},                 {"44", BusIsTrue(i.SupportsMemoryAnalysis()), 1},
        {"45", BusIsTrue(i.SupportsMemoryKindLists()), 0},  {"62", i.ReservedFlag(), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << a.slot;
}

TEST_F(LptSlots, SettingsBlockDefaultsAndSizes)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 600);
    // The golden default block.
    std::vector<uint8_t> golden(600, 0);
    // 0x7C / 4 gives 31 words, all of them -1 except the one at 0x30. Ranges that none of these
    // loops write, such as 0xA8 to 0xDB, keep the vector's zeros and are compared as zeros.
    for (size_t at = 0; at < 0x7C; at += 4)
        le::Put32(golden.data(), at, at == 0x30 ? 0u : 0xFFFFFFFFu);
    // Matched by colour with the rows in TableRowsAndFixedAnswers, these run ACK, Autofeed, ECP
    // Active, Forward, Initial, Paper End, Interrupt, Read, Reverse, Unselect, Write, which is not
    // the order of the ids. The colour of "Error", 0x009900CC, has no word here.
    const uint32_t colours[] = {0x008000FF, 0x0002ADED, 0x00B8B747, 0x0033CC33, 0x00B074D9, 0x000000CC,
                                0x00FF3366, 0x00FD7D50, 0x0035AC91, 0x00EE687B, 0x005949E6};
    for (size_t c = 0; c < 11; ++c)
        le::Put32(golden.data(), 0x7C + 4 * c, colours[c]);
    for (size_t at = 0xDC; at < 0xF0; at += 4)
        le::Put32(golden.data(), at, 2);
    for (size_t at = 0xF0; at < 0x104; at += 4)
        le::Put32(golden.data(), at, 4);
    // ASSERT stops at the first differing byte and prints its offset, which names the field that
    // moved.
    for (size_t at = 0; at < 600; ++at)
        ASSERT_EQ(block[at], golden[at]) << at;

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // LoadSettingsBlock writes into the caller's buffer. The 0xEE fill makes a skipped byte
    // visible, which a zero fill would hide in the zero ranges.
    std::vector<uint8_t> buffer(600, 0xEE);
    i.LoadSettingsBlock(buffer.data(), 600);
    EXPECT_EQ(buffer, golden);
}

// Without a unit (model id 0) the module still initialises: only the host code counts.
TEST(LptInit, InitTestsTheHostCodeOnly)
{
    BusModuleInterface& i = LptModule::Instance().Interface();
    i.SetHostIdentity(3090, 0);
    EXPECT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    // A zero in the first argument alone makes initialisation fail, while a zero in the second did
    // not.
    i.SetHostIdentity(0, 0x1234);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    // Instance() is shared by the tests in this program, so the refused identity must not stay
    // behind.
    i.SetHostIdentity(3090, 0x1234);
}

TEST_F(LptSlots, CaptionsColoursAndShownFlags)
{
    // A caption already in the buffer shows that kind 1 leaves the caller's text alone.
    char text[260] = "keep";
    i.GetPacketItemCaption(1, text);
    EXPECT_STREQ(text, "keep");
    i.GetPacketItemCaption(4004, text);
    EXPECT_STREQ(text, "Write Address");
    i.GetPacketItemCaption(3004, text);
    EXPECT_STREQ(text, "Error");
    // 3004 shows whatever the flags say; the last entry's flag is the Describe flag.
    for (int e = 0; e < 12; ++e)
        m.ListPage().ShownOf(e) = 0;
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(3004)));
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(1)));
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(4002)));
    EXPECT_FALSE(BusIsTrue(i.IsDescribeShown()));
    int32_t colour = 0x123456;
    // A last argument of 1 stores the colour and 0 reads it back. The variable is cleared in
    // between, so the value expected below can only come from the module.
    i.GetPacketItemColor(3004, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(3004, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    // Kind 1 has no colour to hand out through this slot, so the caller's value survives.
    colour = 0x777;
    i.GetPacketItemColor(1, &colour, 0);
    EXPECT_EQ(colour, 0x777);

    // Colour after re-attach: "Write Data" records in the saved WriteColor.
    m.SetSetting(WriteColor, 0x00010203);
    CBPOParamters record;
    i.AttachBusRecord(&i, &record);
    EXPECT_EQ(m.GetFieldKindColour(4002), 0x00010203u);
    EXPECT_EQ(m.GetFieldKindColour(4004), 0x00010203u);
    EXPECT_EQ(m.GetFieldKindColour(3004), 0x009900CCu);
}

TEST_F(LptSlots, DisplayRadixBothForms)
{
    CBusCodeQuery q;
    // With RadixActive off the slot clears the override flag but does not touch the counts, so the
    // 5 planted here must survive.
    q.m_bOverride = 1;
    q.m_nCount[2] = 5;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 0);
    EXPECT_EQ(q.m_nCount[2], 5);
    m.SetSetting(RadixActive, 1);
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    // Counts are added to what the query already holds: 5 planted plus nine data kinds at the
    // default base 2 make 14.
    EXPECT_EQ(q.m_nCount[2], 14);
    using Lists = std::vector<std::vector<uint16_t>>;
    EXPECT_EQ(testsignals::RadixKindLists(i, false),
              (Lists{{}, {}, {4000, 4002, 4004, 4001, 4003, 4005, 4006, 4007, 4008}, {}}));

    // Out-of-range bases count nowhere; the Ex form skips "Default" (4).
    m.SetSetting(WriteRadix, 7);
    m.SetSetting(ReadRadix, -1);
    m.SetSetting(ForwardRadix, 0);
    CBusCodeQuery q2;
    i.GetDisplayRadix(&q2);
    EXPECT_EQ(q2.m_nCount[0], 1);
    EXPECT_EQ(q2.m_nCount[2], 2);
    // RadixActive is still 1, yet no override is reported while every Ex base is at its default.
    CBusCodeQuery q3;
    i.GetDisplayRadixEx(&q3);
    EXPECT_EQ(q3.m_bOverride, 0);
    // Base 3 takes in the three read kinds together, and the 9 for Reverse counts nowhere, so
    // m_nCount[3] is 3 and the other counts stay 0.
    m.SetSetting(ReadRadixEx, 3);
    m.SetSetting(ReverseRadixEx, 9);
    i.GetDisplayRadixEx(&q3);
    EXPECT_EQ(q3.m_bOverride, 1);
    EXPECT_EQ(q3.m_nCount[3], 3);
    EXPECT_EQ(q3.m_nCount[0] + q3.m_nCount[1] + q3.m_nCount[2], 0);
    EXPECT_EQ(testsignals::RadixKindLists(i, true), (Lists{{}, {}, {}, {4001, 4003, 4005}}));
}

TEST_F(LptSlots, WizardStoresItsArgumentAndBuildsTheListPerMode)
{
    // Each case switches on one optional line, which must then appear as the last name of its
    // list.
    const struct {
        int mode;
        int use;
        std::vector<std::string> names;
    } cases[] = {
        {0, UseSelin, {"DB0", "DB1", "DB2", "DB3", "DB4", "DB5", "DB6", "DB7", "/Strobe", "/ACK", "Busy", "/Selin"}},
        {1, UseInterrupt, {"DB0", "DB1", "DB2", "DB3", "DB4", "DB5", "DB6", "DB7", "/Write", "/Datastb", "/Wait",
                           "/Addstb", "Interrupt"}},
        {2, Use1284Active, {"DB0", "DB1", "DB2", "DB3", "DB4", "DB5", "DB6", "DB7", "Hostclk", "Perphclk",
                            "/Periphack", "AckReverse", "Hostack", "1284 Active"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Without the reset, the channel and optional line of the previous case would still be set
        // in the next one.
        m.ResetSettings();
        m.SetSetting(Mode, c.mode);
        m.SetSetting(c.use, 1);
        // Each mode has its own data channel setting. DB0 goes to channel 20, so DB3, item 3 of
        // the group, is expected on 20 + 3 = 23.
        m.SetSetting(c.mode == 1 ? EppDataChannel : c.mode == 2 ? EcpDataChannel : SppDataChannel, 20);
        EXPECT_EQ(i.RunSetupWizard(7), 2);
        EXPECT_EQ(m.Setting(WizardArgument), 7);
        BusSignalExchange object{nullptr, nullptr, 8, 12};
        i.ExchangeSignalList(&object);
        ASSERT_EQ(object.signalList->GetCount(), 1);
        const BusSignalGroup* g = object.signalList->GetAt(0);
        EXPECT_STREQ(g->m_szName, "3-WIRE");
        std::vector<std::string> names;
        for (int k = 0; k < g->m_items.GetSize(); ++k)
            names.push_back(g->m_items[k]->m_szName);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(g->m_items[3]->m_nChannel, 23);
    }
}

TEST_F(LptSlots, SetupSheetRefusesASmallBus)
{
    testsignals::SignalTrace t;
    // Ten channels is the largest bus that is still refused, one below the eleven that
    // GetRequiredChannelCount reports.
    t.length = 10;
    t.channels.assign(10, {});
    testsignals::TraceRecord bus(t);
    i.AttachBusRecord(&i, &bus.Record());
    // Messages recorded earlier would upset the count of exactly one below.
    RecordedMessages().clear();
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 10!");
    EXPECT_EQ(RecordedMessages()[0].caption, "lptmod");
}

TEST(LptHost, FoundBoundAndDecodedThroughTheHost)
{
    const auto map = testsignals::ConsecutiveLptChannels(0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy});
    testsignals::LptSignal g(11, map);
    g.Idle(10);
    g.SppWrite(0x4D, 10);
    g.Idle(10);
    const testsignals::SignalTrace t = g.Finish(g.Position(), 10e6);
    HostBus::Channels channels;
    // Channel numbers start at 2, so a position on the bus and a channel number are never equal
    // and a mix-up of the two would show.
    for (int c = 0; c < 11; ++c)
        channels.emplace_back(c + 2, t.channels[static_cast<size_t>(c)]);
    HostBus host(LPTMOD_DIR, t.length, t.sampleRate, channels, "LPTv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // The sizes on either side of 600 must both be turned down. The 0x01 filling would be seen in
    // the saved block if it had been taken.
    for (int n : {599, 601}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> wrong(static_cast<size_t>(n), 0x01);
        bus.SetModuleSettings(wrong.data(), n);
        ASSERT_TRUE(bus.Decode());
        ASSERT_EQ(bus.GetRecordCount(), 3);
        EXPECT_EQ(bus.GetRecordKind(1), 4000);
        EXPECT_EQ(bus.GetRecordValue(1), 0x4D);
        const std::vector<uint8_t>& saved = bus.GetModuleSettings();
        ASSERT_EQ(saved.size(), 600u);
        // The fallback wrote the bus-order numbers back.
        EXPECT_EQ(le::Get32(saved.data(), 0x4C), 2u);
        // Bus position 8, the strobe, sits on channel 8 + 2 = 10, just as position 0 gave the 2
        // above.
        EXPECT_EQ(le::Get32(saved.data(), 0x10), 10u);
    }
}

// The Decode slot on a bus below eleven channels publishes the opening record alone.
TEST_F(LptSlots, DecodeSlotOnASmallBus)
{
    testsignals::SignalTrace t;
    t.length = 50;
    // Ten channels with transitions, so a decoder that ignored the channel count would have
    // something to work on.
    t.channels.assign(10, std::vector<uint32_t>{0, 10, 20});
    testsignals::TraceRecord bus(t);
    bus.Record().m_bHasUnknown = true;
    bus.Record().m_nUnknownSize = 4;
    i.AttachBusRecord(&i, &bus.Record());
    // Too few channels is not a failure for this slot: it answers true and publishes one record.
    ASSERT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    ASSERT_NE(bus.Record().m_pPositions, nullptr);
    ASSERT_EQ(bus.Record().m_pPositions->GetSize(), 1);
    // The opening record stands at 5, one past the unknown size of 4 set above.
    EXPECT_EQ((*bus.Record().m_pPositions)[0], 5u);
    EXPECT_EQ((*bus.Record().m_pKinds)[0], kind::Unknown);
    EXPECT_EQ((*bus.Record().m_pColours)[0], 0x00333333u);
}
