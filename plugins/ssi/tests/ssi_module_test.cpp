// ssimod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "busmodule/le_bytes.h"
#include "fake_bus_document.h"
#include "message_hook.h"
#include "ssi_module.h"
#include "testsignals/ssi_signal.h"
#include "testsignals/trace_record.h"

using namespace ssimod;

namespace {

class SsiSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        i.SetHostIdentity(0x5A5A, 0x1234);
        ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        kCodec.Reset(m.Settings());
        m.ListPage().Reset();
        m.Signals().RemoveAll();
    }

    SsiModule& m = SsiModule::Instance();
    BusModuleInterface& i = m.Interface();
};

} // namespace

TEST_F(SsiSlots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "ssimod MODULE V1.08.00(CN01)");
    EXPECT_STREQ(t.shortName, "ssimod");
    EXPECT_STREQ(t.internalName, "SSIv10000");
    EXPECT_EQ(std::strlen(t.iface.identification), 19u);
    EXPECT_EQ(i.GetPacketItemCount(), 4);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    const struct {
        int kind;
        const char* name;
        uint32_t colour;
        const char* shortName;
    } rows[] = {{1, "Unknown", 0x333333, "U"}, {4002, "RD", 0xFF00C7, "RD"}, {4001, "TD", 0x97359C, "TD"},
                {3000, "Error", 0x9900CC, "ERR"}};
    for (int r = 0; r < 4; ++r) {
        int32_t k = 0, colour = 0, bits = -1;
        char name[260] = {}, shortName[260] = {}, flag = 0;
        i.GetPacketItemEx(r, &k, &colour, name, &bits, shortName, &flag);
        EXPECT_EQ(k, rows[r].kind) << r;
        EXPECT_STREQ(name, rows[r].name);
        EXPECT_EQ(static_cast<uint32_t>(colour), rows[r].colour) << r;
        EXPECT_STREQ(shortName, rows[r].shortName);
    }
    char text[260] = "x";
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {36, i.GetMemStartKind(), 1}, {37, i.GetMemAddressKind(), 0},
        {29, BusIsTrue(i.IsPacketItemShown(0)), 1},    {29, BusIsTrue(i.IsPacketItemShown(1)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(2)), 0},    {29, BusIsTrue(i.IsPacketItemShown(3)), 0},
        {29, BusIsTrue(i.IsPacketItemShown(3000)), 0}, {29, BusIsTrue(i.IsPacketItemShown(4001)), 1},
        {29, BusIsTrue(i.IsPacketItemShown(77)), 1},   {32, BusIsTrue(i.IsPacketStart(3)), 1},
        {33, BusIsTrue(i.IsPacketEnd(1)), 1},          {34, BusIsTrue(i.IsDescribeShown()), 1},
        {35, BusIsTrue(i.GetItemDescription(3000, text)), 1}, {35, BusIsTrue(i.GetItemDescription(4001, text)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
    EXPECT_STREQ(text, "x");
    i.GetPacketItemCaption(4002, text);
    EXPECT_STREQ(text, "RD");
    i.GetPacketItemCaption(3, text);
    EXPECT_STREQ(text, "RD");
    int32_t colour = 0x123456;
    i.GetPacketItemColor(4001, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4001, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    colour = 7;
    i.GetPacketItemColor(3, &colour, 0);
    EXPECT_EQ(colour, 7);
}

TEST_F(SsiSlots, SettingsBlockLayoutAndDefaults)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 448);
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 0xFF00C7}, {4, 0x97359C}, {8, 0}, {12, 1}, {16, 2}, {20, 0}, {24, 8}, {28, 0}, {32, 0},
                {48, 0},       {132, 0},      {164, 2}, {168, 2}, {440, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    EXPECT_EQ(le::GetF64(block, 40), 5e-9);
    EXPECT_EQ(block[52], 0);
    EXPECT_EQ(block[53], 0);
    EXPECT_EQ(block[54], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 55), "BUS");
    // At load the display-format fields stay zero.
    m.LoadTimeDefaults();
    EXPECT_EQ(le::Get32(block, 164), 0u);
    EXPECT_EQ(le::Get32(block, 24), 8u);
    for (int n : {447, 449}) {
        std::vector<uint8_t> buffer(500, 0xEE);
        i.LoadSettingsBlock(buffer.data(), n);
        EXPECT_EQ(buffer, std::vector<uint8_t>(500, 0xEE)) << n;
    }
}

TEST_F(SsiSlots, RadixAnswers)
{
    m.SetSetting(CustomFormat, 1);
    m.SetSetting(RdRadix, 0);
    m.SetSetting(TdRadix, 3);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    EXPECT_EQ(q.m_nCount[0], 1);
    EXPECT_EQ(q.m_nCount[3], 1);
    CBusCodeLists codes;
    for (int l = 1; l <= 4; ++l)
        codes.SetListSize(l, 2);
    i.GetRadixKindLists(&codes);
    EXPECT_TRUE(codes.ContainsInList1(4002));
    EXPECT_TRUE(codes.ContainsInList4(4001));
    // The second form follows the per-kind flags only.
    m.SetSetting(TdFormatSet, 1);
    CBusCodeQuery qx;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[0], 0);
    EXPECT_EQ(qx.m_nCount[3], 1);
}

TEST_F(SsiSlots, SetupNeedsTwoChannelsAndTheListPutsTwoChannelsOnVirtualFs)
{
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than  one!");

    testsignals::TraceRecord two({100, 1e6, {{0, 10}, {0, 20}}});
    i.AttachBusRecord(&i, &two.Record());
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    EXPECT_EQ(m.Setting(UseFrameSyncLine), 0);
    const BusSignalGroup* g = m.Signals().GetAt(0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->m_szName, "SSI");
    ASSERT_EQ(g->m_items.GetSize(), 2);
    EXPECT_STREQ(g->m_items[0]->m_szName, "SLK");
    EXPECT_STREQ(g->m_items[1]->m_szName, "RD/TD");

    testsignals::TraceRecord three({100, 1e6, {{0, 10}, {0, 20}, {0, 30}}});
    i.AttachBusRecord(&i, &three.Record());
    m.SetSetting(UseFrameSyncLine, 1);
    EXPECT_EQ(i.RunSetupWizard(1), 2);
    EXPECT_EQ(m.Setting(WizardMode), 1);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    g = m.Signals().GetAt(0);
    ASSERT_EQ(g->m_items.GetSize(), 3);
    EXPECT_STREQ(g->m_items[1]->m_szName, "FS");
}

TEST(SsiHost, FoundBoundAndDecodedThroughTheHost)
{
    CBusModuleManager manager;
    manager.SetPluginFolder(SSIMOD_DIR);
    manager.SetModelIdSource([] { return uint16_t{0x1234}; });
    manager.Scan();
    FakeBusDocument doc;
    doc.manager = &manager;
    testsignals::SsiLine line;
    line.bits = 8;
    testsignals::SsiSignal g(line);
    g.Idle(100);
    g.Frame({0x5A});
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    doc.recordLength = doc.sampleCount = t.length;
    doc.frequency = t.sampleRate;
    doc.bars[4] = t.length; // bar Dp at the end: RD words are recorded below it
    for (int c = 0; c < 3; ++c)
        doc.transitions[3 + c] = t.channels[static_cast<size_t>(c)];
    doc.AddBus(10, "SSI1", {3, 4, 5});
    CBusDataItem bus(&doc, t.length, 10);
    for (int c = 0; c < 3; ++c) {
        bus.SetChannel(c, 3 + c);
        bus.AddChannelSlot();
    }
    bus.SetHasModule(true);
    bus.SetProtocolBus(true);
    bus.SetModuleName("SSIv10000");
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    std::vector<testsignals::Rec> got;
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        got.push_back({bus.GetRecordPos(r), bus.GetRecordKind(r), bus.GetRecordValue(r)});
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (testsignals::Rec{1, 1, 0}));
    EXPECT_EQ(got[1], (testsignals::Rec{1, 1, 1}));
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 448u);
    // Every role missing from the bus takes its first channel.
    EXPECT_EQ(le::Get32(saved.data(), 8), 3u);
    EXPECT_EQ(le::Get32(saved.data(), 12), 3u);
    EXPECT_EQ(le::Get32(saved.data(), 16), 3u);
}

TEST(SsiHost, RolesBoundByNumberDecode)
{
    CBusModuleManager manager;
    manager.SetPluginFolder(SSIMOD_DIR);
    manager.SetModelIdSource([] { return uint16_t{0x1234}; });
    manager.Scan();
    FakeBusDocument doc;
    doc.manager = &manager;
    testsignals::SsiLine line;
    line.bits = 8;
    testsignals::SsiSignal g(line);
    g.Idle(100);
    g.Frame({0xA7});
    g.Idle(100);
    const testsignals::SignalTrace t = g.Finish(g.Position());
    doc.recordLength = doc.sampleCount = t.length;
    doc.frequency = t.sampleRate;
    doc.bars[4] = t.length;
    for (int c = 0; c < 3; ++c)
        doc.transitions[c] = t.channels[static_cast<size_t>(c)];
    doc.AddBus(11, "SSI2", {0, 1, 2});
    CBusDataItem bus(&doc, t.length, 11);
    for (int c = 0; c < 3; ++c) {
        bus.SetChannel(c, c);
        bus.AddChannelSlot();
    }
    bus.SetHasModule(true);
    bus.SetProtocolBus(true);
    bus.SetModuleName("SSIv10000");
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    ASSERT_EQ(bus.GetRecordCount(), 5);
    EXPECT_EQ(bus.GetRecordKind(3), 4002);
    EXPECT_EQ(bus.GetRecordValue(3), 0xA7);
}
