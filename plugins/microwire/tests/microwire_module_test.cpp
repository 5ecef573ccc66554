// microwiremod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "busmodule/le_bytes.h"
#include "module_test_kit.h"
#include "microwire_module.h"
#include "testsignals/microwire_signal.h"
#include "testsignals/trace_record.h"

using namespace microwiremod;

using MicrowireSlots = ModuleSlotsTest<MicrowireModule>;

TEST_F(MicrowireSlots, TableAndFixedAnswers)
{
    // The table is reached through the module, while the calls below go through the slots in i, so
    // both routes to the module are checked.
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "MICROWIRE MODULE V1.07.00(CN01)");
    EXPECT_STREQ(t.shortName, "MICROWIRE");
    EXPECT_STREQ(t.internalName, "Micro-wire V10000");
    // Only the length of the identification is compared, so another text of 19 characters would
    // pass as well.
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetRequiredChannelCount(), 3);
    // A full byte has kind 4000; a shorter word has 4000 plus its bit count, so 4003 stands for
    // three bits. The fourth value in each row repeats that count.
    ExpectPacketItems(i, {{4000, "Data", 0x33CC33, 8, "D"}, {4001, "Data", 0x33CC33, 1, "D"}, {4002, "Data", 0x33CC33, 2, "D"},
                          {4003, "Data", 0x33CC33, 3, "D"}, {4004, "Data", 0x33CC33, 4, "D"}, {4005, "Data", 0x33CC33, 5, "D"},
                          {4006, "Data", 0x33CC33, 6, "D"}, {4007, "Data", 0x33CC33, 7, "D"}, {1, "Unknown", 0x333333, 0, "U"}});
    // Each row calls its slot while the table is being built, so all answers are taken before
    // SetHostIdentity below. The slot number serves only as the label of a failed comparison.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {36, i.GetMemStartKind(), 2}, {37, i.GetMemAddressKind(), 0}, {41, i.GetMemAddressMode(0), 0},
        {44, BusIsTrue(i.SupportsMemoryAnalysis()), 0}, {45, BusIsTrue(i.SupportsMemoryKindLists()), 0},
        {34, BusIsTrue(i.IsDescribeShown()), 0},       {43, i.GetListColumnCount(1), 0},
        {29, BusIsTrue(i.IsPacketItemShown(1)), 0},    {29, BusIsTrue(i.IsPacketItemShown(3000)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(4003)), 1}, {29, BusIsTrue(i.IsPacketItemShown(5000)), 1},
        {32, BusIsTrue(i.IsPacketStart(3000)), 1},     {32, BusIsTrue(i.IsPacketStart(1)), 0},
        {33, BusIsTrue(i.IsPacketEnd(1)), 1},          {33, BusIsTrue(i.IsPacketEnd(3000)), 0},
        {42, BusIsTrue(i.IsDataKind(4000)), 1},        {42, BusIsTrue(i.IsDataKind(4007)), 1},
        {42, BusIsTrue(i.IsDataKind(4008)), 0},        {42, BusIsTrue(i.IsDataKind(1)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    i.SetHostIdentity(0, 0x1234);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
}

TEST_F(MicrowireSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    // The pointer must be the module's own block, not a copy, because the memcpy further down
    // relies on writing through it.
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 440);
    ASSERT_EQ(block, m.Settings());
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "MICRO-WIRE Bus1");
    // The offsets are plain numbers rather than field names, so a field that moves is noticed even
    // if its reader and writer move together.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{52, 0}, {60, 1}, {64, 1}, {80, 0}, {92, 0x33CC33}, {124, 0}, {156, 2}, {432, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    const struct {
        size_t at;
        uint16_t v;
    } words[] = {{56, 0}, {58, 0}, {84, 2}, {96, 8}};
    for (const auto& c : words)
        EXPECT_EQ(le::Get16(block, c.at), c.v) << c.at;
    EXPECT_EQ(le::GetF64(block, 72), 5e-09);

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
    // A saved block written through the block's address restores every field.
    std::vector<uint8_t> saved(440, 0);
    // The saved block starts as zeros, so fields left unset here, such as the one at 64 with its
    // default of 1, must come back as 0.
    le::PutText(saved.data(), 0, "Flash", 52);
    le::Put32(saved.data(), 52, 7);
    le::Put32(saved.data(), 60, 8);
    le::Put16(saved.data(), 84, 9);
    le::Put32(saved.data(), 156, 3);
    std::memcpy(block, saved.data(), 440);
    std::vector<uint8_t> buffer(440, 0xEE);
    // LoadSettingsBlock fills the caller's buffer from the module. The 0xEE filling would show up
    // at any byte it failed to write.
    i.LoadSettingsBlock(buffer.data(), 440);
    EXPECT_EQ(buffer, saved);
}

TEST_F(MicrowireSlots, PacketListColoursAndRadix)
{
    // Every data kind stores the list colour, 4005 included.
    for (uint16_t k = 4000; k <= 4007; ++k) {
        SCOPED_TRACE(k);
        // The colour differs for each kind, so a value left from the round before cannot pass. It
        // is stored through k with a last argument of 1 and read back through 4000 with 0.
        int32_t colour = 0x010000 + k;
        EXPECT_TRUE(BusIsTrue(i.GetPacketItemColor(k, &colour, 1)));
        colour = 0;
        i.GetPacketItemColor(4000, &colour, 0);
        EXPECT_EQ(colour, 0x010000 + k);
        char text[260] = "";
        EXPECT_TRUE(BusIsTrue(i.GetPacketItemCaption(k, text)));
        EXPECT_STREQ(text, "Data");
    }
    int32_t colour = 5;
    EXPECT_TRUE(BusIsTrue(i.GetPacketItemColor(1, &colour, 0)));
    // Kind 1 answers true but leaves the caller's colour as it was.
    EXPECT_EQ(colour, 5);

    m.SetSetting(RadixActive, 1);
    // Radix 3 selects the fourth count and the fourth list, which must hold all eight data kinds
    // while the other three stay empty.
    m.SetSetting(Field::Radix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[3], 8);
    EXPECT_EQ(q.m_nCount[0] + q.m_nCount[1] + q.m_nCount[2], 0);
    CBusCodeLists codes;
    testsignals::SizeRadixLists(codes, 8);
    i.GetRadixKindListsEx(&codes);
    EXPECT_EQ(codes.m_list1.Size() + codes.m_list2.Size() + codes.m_list3.Size(), 0);
    ASSERT_EQ(codes.m_list4.Size(), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(codes.m_list4.At(k), 4000 + k);
    // Radix is still 3 here, so the zero count shows that RadixActive alone switches the override
    // off.
    m.SetSetting(RadixActive, 0);
    CBusCodeQuery off;
    i.GetDisplayRadixEx(&off);
    EXPECT_EQ(off.m_bOverride, 0);
    EXPECT_EQ(off.m_nCount[3], 0);
}

TEST_F(MicrowireSlots, SetupNeedsThreeChannelsAndTheWizardKeepsItsMode)
{
    testsignals::TraceRecord two({100, 1e6, {{0, 10}, {0, 20}}});
    i.AttachBusRecord(&i, &two.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    // The size is asserted first because the next line indexes the message list.
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than two!");

    m.SetSetting(ClockChannel, 3);
    m.SetSetting(SelectChannel, 4);
    m.SetSetting(DataChannel, 5);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    EXPECT_EQ(m.Signals().GetCount(), 0);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    EXPECT_EQ(m.Setting(WizardMode), 0);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    ExpectOneSignalGroup(object.signalList, "MicroWIRE", {{"Slk", 3}, {"SS", 4}, {"Data", 5}});
    // The signals belong to the module rather than to the local exchange object, so they are
    // removed here.
    m.Signals().RemoveAll();
}

TEST(MicrowireHost, FoundBoundAndDecodedThroughTheHost)
{
    // Nothing here sets a select level, so the generated CS is active low to suit the block's
    // default.
    testsignals::MicrowireSignal g({10e6, 1e6, false});
    g.Idle(100);
    g.Frame(testsignals::MicrowireSignal::BitsOf(0x9AB, 12));
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    const HostDecode got = DecodeThroughHost(MICROWIREMOD_DIR, "Micro-wire V10000", t, 7,
                                             [&t](FakeBusDocument& doc) { doc.bars[4] = t.length; }); // Dp at the end
    const auto& f = g.Fields();
    // At 10 samples a bit, 0x9AB splits into the byte 0x9A and four bits 0xB of kind 4004. The
    // second word starts 7 * 10 + 5 = 75 samples after the first word's position.
    const std::vector<testsignals::Rec> want = {{0, 1, 1},
                                                {f[0].position, 3000, 3000},
                                                {f[0].position, 4000, 0x9A},
                                                {f[1].position + 75, 4004, 0xB},
                                                {f[3].position, 1, 1}};
    EXPECT_EQ(got.records, want);
    ASSERT_EQ(got.settings.size(), 440u);
    // The first channel passed to the host was 7, so clock, select and data must be stored as 7, 8
    // and 9.
    EXPECT_EQ(le::Get32(got.settings.data(), 52), 7u);
    EXPECT_EQ(le::Get32(got.settings.data(), 60), 8u);
    EXPECT_EQ(le::Get16(got.settings.data(), 84), 9u);
}
