// i2cmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "i2c_module.h"
#include "message_hook.h"
#include "module_test_kit.h"
#include "testsignals/i2c_signal.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace i2cmod;

namespace {

class I2cSlots : public ModuleSlotsTest<I2cModule> {
protected:
    // Writes the settings block and nothing else. Address width is worked out from the block on
    // request, but captions reach the item table through SyncItemTable.
    void Set(Field f, int64_t v) { kCodec.SetInt(m.Settings(), f, v); }
};

} // namespace

TEST_F(I2cSlots, TableAndFixedAnswers)
{
    BusModuleTable& t = m.Table();
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "I2C MODULE V2.03.01(CN01)");
    EXPECT_STREQ(t.shortName, "I2C");
    EXPECT_STREQ(t.internalName, "iicv10000");
    EXPECT_EQ(i.GetPacketItemCount(), 12);
    EXPECT_EQ(i.GetRequiredChannelCount(), 2);
    // Each row holds kind, caption, colour, width in bits and short name, in the order the module
    // serves them. The order matters: GetPacketItem takes a row index, and Address is expected at
    // index 1.
    const std::vector<testsignals::ItemRow> rows = {
        {3000, "Start", 0xCCCC66, 0, "S"},   {4000, "Address", 0x1D72F9, 7, "ADDR"}, {3001, "Read", 0xFD7D3C, 0, "RD"},
        {3002, "Write", 0x5949E6, 0, "WR"},  {3003, "A-ACK", 0x8000FF, 0, "AA"},     {3004, "A-NACK", 0x8E75F9, 0, "AN"},
        {4001, "Data", 0x33CC33, 8, "D"},    {3005, "D-ACK", 0x89CE8A, 0, "DA"},     {3006, "D-NACK", 0x5FCBAB, 0, "DN"},
        {3007, "Stop", 0x0000CC, 0, "S"},    {1, "Unknown", 0x333333, 0, "U"},       {4002, "Reg Addr", 0xFFCF2B, 8, "RA"}};
    EXPECT_EQ(testsignals::ServedItemRows(i), rows);
    // The slot number is carried along for the failure message. Unknown (1) ends a packet just as
    // Stop does, and the shown query answers true for 9999, which is not among the module's kinds.
    const struct {
        int slot;
        int32_t got;
        int32_t want;
    } answers[] = {
        {36, i.GetMemStartKind(), 1}, {37, i.GetMemAddressKind(), 2}, {38, i.GetMemReadKind(), 1},
        {39, i.GetMemWriteKind(), 1}, {40, i.GetMemDataKind(), 1},    {41, i.GetMemAddressMode(0), 0x7FFF0007},
        {44, BusIsTrue(i.SupportsMemoryAnalysis()), 1}, {45, BusIsTrue(i.SupportsMemoryKindLists()), 1},
        {29, BusIsTrue(i.IsPacketItemShown(3000)), 0}, {29, BusIsTrue(i.IsPacketItemShown(9999)), 1},
        {29, BusIsTrue(i.IsPacketItemShown(1)), 0},    {29, BusIsTrue(i.IsPacketItemShown(4000)), 1},
        {32, BusIsTrue(i.IsPacketStart(3000)), 1},     {33, BusIsTrue(i.IsPacketEnd(3007)), 1},
        {33, BusIsTrue(i.IsPacketEnd(1)), 1},          {33, BusIsTrue(i.IsPacketEnd(3006)), 0},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.got, a.want) << "slot " << a.slot;
}

TEST_F(I2cSlots, WidthsAndAddressModeFollowTheSettings)
{
    // The default 7 address bits plus the read/write bit give the 8 expected below.
    Set(RwBitInAddress, 1);
    int32_t bits = 0;
    i.GetPacketItem(1, nullptr, nullptr, nullptr, &bits);
    EXPECT_EQ(bits, 8);
    Set(RegAddrEnabled, 1);
    Set(RegAddrBits, 8);
    // Differs from the register address width of 8, so the low part of the mode tells which width
    // was used: 8 while register addresses are on, 10 (0x0A) once they are off.
    Set(AddressBits, 10);
    EXPECT_EQ(i.GetMemAddressMode(0), 0x7FFF0008);
    Set(RegAddrEnabled, 0);
    EXPECT_EQ(i.GetMemAddressMode(0), 0x7FFF000A);
}

TEST_F(I2cSlots, SettingsBlockLayoutAndSizeChecks)
{
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(i.GetSettingsBlock(&size));
    ASSERT_EQ(size, 624);
    // The slot hands out the module's own block and not a copy, so writing through the pointer
    // changes the live settings.
    ASSERT_EQ(block, m.Settings());
    // Byte offsets of little-endian 32-bit fields. The host keeps this block as saved settings, so
    // moving a field would misread blocks stored earlier.
    const struct {
        size_t at;
        uint32_t v;
    } ints[] = {{0, 1},         {12, 1},        {20, 7},        {24, 8},        {32, 1},        {36, 0xCCCC66},
                {40, 0x33CC33}, {44, 0xFD7D3C}, {48, 0x5949E6}, {52, 0x8000FF}, {56, 0x0000CC}, {212, 0x1D72F9},
                {216, 0x8E75F9}, {220, 0x89CE8A}, {224, 0x5FCBAB}, {228, 0xFFCF2B}, {260, 1},   {296, 8},
                {548, 1},       {560, 1},       {572, 1},       {584, 1},       {600, 2},       {604, 2},
                {608, 2},       {612, 4},       {616, 4},       {620, 4},       {4, 0},         {544, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(le::Get32(block, c.at), c.v) << c.at;
    // Limits come as a minimum with its maximum four bytes further on: 0.5 at 552 with 50 at 556,
    // 0.2 at 564 with 50 at 568, and the same again from 576.
    const struct {
        size_t at;
        float v;
    } floats[] = {{552, 0.5f}, {556, 50.f}, {564, 0.2f}, {568, 50.f}, {576, 0.5f}, {580, 50.f}, {588, 0.2f}, {592, 50.f}};
    for (const auto& c : floats)
        EXPECT_EQ(le::GetF32(block, c.at), c.v) << c.at;
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 60), "Address");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 110), "Data");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 160), "I2C Data");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 344), "Reg Addr");
    // Reserved bytes of a fresh block are zero.
    for (size_t at : {232u, 256u, 268u, 300u, 340u})
        EXPECT_EQ(block[at], 0) << at;

    EXPECT_TRUE(testsignals::SettingsCopiedOnlyAtTheirSize(i));
}

TEST_F(I2cSlots, CaptionsDescriptionsAndListColours)
{
    kCodec.SetText(m.Settings(), AddressName, "Slave");
    m.SyncItemTable();
    ExpectCaptions(i, {{3001, "Read"},   {3002, "Write"},  {3003, "A-ACK"}, {3004, "A-NACK"}, {3005, "D-ACK"},
                       {3006, "D-NACK"}, {4000, "Slave"}, {4001, "Data"},  {4002, "Reg Addr"}, {3000, "untouched"}});
    char text[260] = "";
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3004, text)));
    EXPECT_STREQ(text, "ADDR NACK");
    EXPECT_TRUE(BusIsTrue(i.GetItemDescription(3006, text)));
    EXPECT_STREQ(text, "DATA NACK");
    // The two NACK kinds above have a description; an acknowledge has none, so the call returns
    // false.
    EXPECT_FALSE(BusIsTrue(i.GetItemDescription(3005, text)));
    int32_t colour = 0;
    i.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0xFF0505);
    colour = 0x123456;
    // The last argument gives the direction: 1 stores the colour, 0 fetches it. The variable is
    // cleared in between, so 0x123456 can come back from the module alone.
    i.GetPacketItemColor(4002, &colour, 1);
    colour = 0;
    i.GetPacketItemColor(4002, &colour, 0);
    EXPECT_EQ(colour, 0x123456);
    // The stored colour would outlive this test, so the list page is put back to its defaults.
    m.ListPage().Reset();
}

TEST_F(I2cSlots, MemoryKindListsAndRadix)
{
    CMemKindLists lists;
    // Each list gets room for 4 entries before the fill, which then leaves the size at what it
    // used: 1 start kind and 2 address kinds.
    lists.SetStartKindCount(4);
    lists.SetAddressKindCount(4);
    lists.SetReadKindCount(4);
    lists.SetWriteKindCount(4);
    lists.SetDataKindCount(4);
    Set(RegAddrEnabled, 1);
    EXPECT_EQ(i.FillMemoryKindLists(&lists), &lists);
    EXPECT_EQ(lists.m_start.Size(), 1);
    EXPECT_EQ(lists.m_start.At(0), 3000u);
    ASSERT_EQ(lists.m_address.Size(), 2);
    EXPECT_EQ(lists.m_address.At(0), 4000u);
    EXPECT_EQ(lists.m_address.At(1), 4002u);
    EXPECT_EQ(lists.m_read.At(0), 3001u);
    EXPECT_EQ(lists.m_write.At(0), 3002u);
    EXPECT_EQ(lists.m_data.At(0), 4001u);
    EXPECT_EQ(lists.m_nModuleValue1, 41u);
    EXPECT_EQ(lists.m_nModuleValue2, 2u);

    // First form: active with RadixEnabled; Data binary, Address decimal, Reg Addr hexadecimal.
    Set(RadixEnabled, 1);
    Set(DataRadix, 0);
    Set(AddressRadix, 1);
    Set(RegAddrRadix, 2);
    CBusCodeQuery q;
    i.GetDisplayRadix(&q);
    EXPECT_EQ(q.m_bOverride, 1);
    // Each count belongs to one base: index 0 got Data, 1 Address and 2 Reg Addr. The kind lists
    // keep that order but are numbered from 1, so base 0 is list 1.
    EXPECT_EQ(q.m_nCount[0], 1);
    EXPECT_EQ(q.m_nCount[1], 1);
    EXPECT_EQ(q.m_nCount[2], 1);
    CBusCodeLists codes;
    testsignals::SizeRadixLists(codes, 3);
    i.GetRadixKindLists(&codes);
    EXPECT_TRUE(codes.ContainsInList1(4001));
    EXPECT_TRUE(codes.ContainsInList2(4000));
    EXPECT_TRUE(codes.ContainsInList3(4002));

    // Second form: an out-of-range base is repaired to 4, and all at 4 is no override.
    Set(DataRadixEx, 9);
    Set(AddressRadixEx, -1);
    CBusCodeQuery qx;
    // Preset to 1, so the 0 expected below must have been written by the call.
    qx.m_bOverride = 1;
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 0);
    // The repair goes into the settings block itself and not just into the answer; 9 and -1 try
    // both sides of the range.
    EXPECT_EQ(m.Setting(DataRadixEx), 4);
    EXPECT_EQ(m.Setting(AddressRadixEx), 4);
    Set(RegAddrRadixEx, 3);
    i.GetDisplayRadixEx(&qx);
    EXPECT_EQ(qx.m_bOverride, 1);
    EXPECT_EQ(qx.m_nCount[3], 1);
}

TEST_F(I2cSlots, SetupSheetNeedsTwoChannelsAndTheWizardRebuildsTheList)
{
    testsignals::SignalTrace t{100, 1e6, {{0, 10}}};
    testsignals::TraceRecord one(t);
    i.AttachBusRecord(&i, &one.Record());
    // Acts as a marker: a rebuild of the item table would put the default 7 back, so finding 5
    // afterwards shows that the refused call left the table alone.
    m.Items()[kAddressRow].bits = 5;
    EXPECT_EQ(i.ShowSetupSheet(&i), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1!");
    EXPECT_EQ(m.Items()[kAddressRow].bits, 5);

    Set(SdaChannel, 12);
    Set(SclChannel, 13);
    EXPECT_EQ(i.RunSetupWizard(0), 2);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    i.ExchangeSignalList(&object);
    // The channel numbers come from the settings, even though the attached bus has a single
    // channel.
    ExpectOneSignalGroup(object.signalList, "I2C", {{"SDA", 12}, {"SCL", 13}});
}

TEST_F(I2cSlots, DecodeSlotsPublishAndDecodeExSetsShortNames)
{
    testsignals::I2cSignal g;
    g.Idle(40);
    g.Transaction(0x50, true, {0x3C});
    testsignals::TraceRecord bus(g.Finish(g.Position() + 40));
    kCodec.SetText(m.Settings(), AddressName, "slave addr");
    kCodec.SetText(m.Settings(), DataName, "payload");
    // The transaction is a read, so its byte must stay Data (4001) in spite of this switch.
    Set(RegAddrEnabled, 1);
    Set(DataColor, 0x010203);
    i.AttachBusRecord(&i, &bus.Record());
    EXPECT_TRUE(BusIsTrue(i.DecodeEx(&i, 0)));
    const CBPOParamters& r = bus.Record();
    ASSERT_NE(r.m_pPositions, nullptr);
    // Unknown, START, address, Read, A-ACK, data, its acknowledge and STOP, which puts the data
    // byte at index 5.
    ASSERT_EQ(r.m_pPositions->GetSize(), 8);
    EXPECT_EQ((*r.m_pKinds)[5], 4001);
    EXPECT_EQ((*r.m_pData)[5], 0x3C);
    EXPECT_EQ((*r.m_pColours)[5], 0x010203u);
    EXPECT_NE(r.m_pMainA, nullptr);
    // The short name is made of the initials of the caption's words, in capitals: slave addr gives
    // SA and payload gives P. The full name stays as typed.
    EXPECT_STREQ(m.Items()[kAddressRow].shortName, "SA");
    EXPECT_STREQ(m.Items()[kDataRow].shortName, "P");
    EXPECT_STREQ(m.Items()[kAddressRow].name, "slave addr");

    // A one-channel bus: only the opening Unknown, still published.
    testsignals::TraceRecord one({100, 1e6, {{0, 10}}});
    i.AttachBusRecord(&i, &one.Record());
    // DecodeI2c returns false for a bus this short, yet the slot answers true and publishes the
    // one record.
    EXPECT_TRUE(BusIsTrue(i.Decode(&i, 0)));
    ASSERT_NE(one.Record().m_pPositions, nullptr);
    EXPECT_EQ(one.Record().m_pPositions->GetSize(), 1);
    EXPECT_EQ((*one.Record().m_pKinds)[0], 1);
}

TEST(I2cHost, FoundBoundAndDecodedThroughTheHost)
{
    testsignals::I2cSignal g;
    g.Idle(100);
    g.Transaction(0x50, false, {0x12, 0x34});
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    // The module is picked by its internal name from the given directory. Channels 4 and 5 make
    // sure that the default numbers 0 and 1 are not on the bus.
    HostBus host(I2CMOD_DIR, t.length, t.sampleRate, {{4, t.channels[0]}, {5, t.channels[1]}}, "iicv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.Decode());
    std::vector<testsignals::Rec> got;
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        got.push_back({bus.GetRecordPos(r), bus.GetRecordKind(r), bus.GetRecordValue(r)});
    const auto& f = g.Fields();
    const std::vector<testsignals::Rec> want = {
        {0, 1, 0},           {f[0].position, 3000, 3000}, {f[1].position, 4000, 0x50}, {f[2].position, 3002, 0},
        {f[3].position, 3003, 0}, {f[4].position, 4001, 0x12}, {f[5].position, 3005, 0}, {f[6].position, 4001, 0x34},
        {f[7].position, 3005, 0}, {f[8].position, 3007, 3007}};
    EXPECT_EQ(got, want);
    // The bus's channels 4 and 5 are not the configured 0 and 1: the saved block follows the bus.
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 624u);
    // SDA's channel number is stored at offset 28 and SCL's at 32, where a fresh block holds 1.
    EXPECT_EQ(le::Get32(saved.data(), 28), 4u);
    EXPECT_EQ(le::Get32(saved.data(), 32), 5u);
}
