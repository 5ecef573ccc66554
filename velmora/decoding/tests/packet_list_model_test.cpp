// The packet list's rows: texts, plain and protocol packets, the merge, and the rows' own rules.
#include <gtest/gtest.h>

#include "fake_packet_source.h"
#include "packet_list_model.h"
#include "value_coding.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Gives each TEST_F below a fresh fake document and a model bound to it. A test fills the fake's
// buses, bars and settings, calls BuildPackets and reads the result back through ShownRows. The
// document keeps pointers to the tests' local buses, so a change to a bus takes effect at the next
// BuildPackets. The two TEST cases at the end need no document and use the row classes directly.
struct ModelFixture : ::testing::Test {
    FakePacketSource doc;
    CPacketListModel model;
    void SetUp() override { model.SetDocument(&doc); }
    std::vector<std::string> Texts(int row)
    {
        std::vector<std::string> out;
        const CPacketRow* r = model.ShownRows().GetRow(row);
        for (int i = 0; r && i < r->GetFieldCount(); ++i)
            out.push_back(r->GetField(i)->GetText());
        return out;
    }
};

TEST_F(ModelFixture, ValuesInEachRadix)
{
    // Radix 1 pads to the hex digits the width needs, rounded up: 10 bits take three digits, so 5
    // reads 005. The width does not cut a value, as 0x1FF at width 8 keeps all three digits. Radix
    // 4 gives a blank for 32 and 128 but passes 127 through, and radixes 0 and 9 give an empty
    // text.
    struct Case {
        int radix;
        int64_t value;
        int width;
        const char* text;
    } cases[] = {
        {1, 0x5, 12, "005"},   {1, 0x5, 10, "005"},   {1, 0x1FF, 8, "1FF"}, {1, 0xAB, 0, "AB"},
        {2, 1234, 16, "1234"}, {3, 5, 4, "0101"},     {3, 1, 1, "1"},       {4, 32, 8, " "},
        {4, 128, 8, " "},      {4, 65, 8, "A"},       {4, 127, 8, "\x7f"},  {9, 5, 8, ""},
        {0, 5, 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.FormatValue(c.radix, c.value, c.width), c.text) << c.radix << " " << c.value << " " << c.width;
    // For these radixes the expected text comes from CValueCoding itself, so the test checks which
    // coder is picked, not its output.
    EXPECT_EQ(model.FormatValue(5, 0x85, 8), CValueCoding::ValueToSignMagnitudeText(0x85, 8));
    EXPECT_EQ(model.FormatValue(6, 5, 4), CValueCoding::ValueToGrayText(5, 4));
    EXPECT_EQ(model.FormatValue(7, 5, 4), CValueCoding::ValueToComplementText(5, 4));
}

TEST_F(ModelFixture, PositionsAndTimeStamps)
{
    EXPECT_EQ(model.FormatPosition(1234.4), "1234");
    EXPECT_EQ(model.FormatPosition(1234.5), "1234");  // "%0.0f" rounds half to even
    model.m_nPositionMode = 1;
    // Mode 1 multiplies the position by the sample period: 1500 x 1e-6 s is 1.5 ms.
    doc.period = 1e-6;
    EXPECT_EQ(model.FormatPosition(1500), "1.5ms");
    model.m_nPositionMode = 0;
    EXPECT_EQ(model.FormatPosition(12), "");
    model.m_nPositionMode = 2;

    // In page mode with one page the stamp is the distance from T: 500 - 300 = 200.
    doc.bars[0] = 300;  // T
    doc.recordLength = 1000;
    doc.pageMode = true;
    doc.runPages = 1;
    EXPECT_EQ(model.FormatTimeStamp(500), "200");
    doc.runPages = 3;  // x + trunc(L*P - L - T)
    EXPECT_EQ(model.FormatTimeStamp(500), "2200");
    doc.pageMode = false;
    // d is 600, so 1000 - 600 - 1 = 399 is taken off 500. T is still 300 but has no part in the
    // result.
    doc.percent = 50;  // pre = 500, d = 100 + 500 < L: x - (L - d - 1)
    doc.runDelay = 100;
    EXPECT_EQ(model.FormatTimeStamp(500), "101");
    doc.runDelay = 700;  // d = 1200 >= L: x + (d - L)
    EXPECT_EQ(model.FormatTimeStamp(500), "700");
}

TEST_F(ModelFixture, PlainBusCutByPacketLength)
{
    FakePacketBus bus;
    FillSteps(bus, 4, 40);  // ten records of span 4
    doc.buses = {&bus};
    doc.bars[4] = 40;
    doc.recordLength = 40;
    // The limit of 10 is no multiple of the span 4, so a packet closes with the record that
    // reaches it: those at 0, 4 and 8 end at 12. Packets then start at 0, 12, 24 and 36, which
    // makes four rows.
    doc.settings.packetLength = 10;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 4);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"00", "01", "02"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"09"}));  // the last ends at the range end
    const CPacketRow* r = model.ShownRows().GetRow(0);
    EXPECT_STREQ(r->m_packet.GetTitle(), "Packet #");
    EXPECT_STREQ(r->m_packet.GetText(), "1");
    EXPECT_STREQ(r->m_name.GetText(), "Bus1(Bus)");
    EXPECT_STREQ(r->m_timeStamp.GetTitle(), "TimeStamp");
    EXPECT_STREQ(r->m_length.GetTitle(), "Length");
    EXPECT_STREQ(r->m_length.GetText(), "12");
    EXPECT_STREQ(r->GetField(0)->GetTitle(), "Data");
    EXPECT_EQ(r->GetField(1)->GetPosition(), 4);
    EXPECT_EQ(r->GetField(0)->m_crColor, 0x33CC33u);
    EXPECT_EQ(r->m_packet.m_crColor, 0x9C4434u);
    EXPECT_EQ(r->m_length.m_crColor, 0xD1BB71u);
    EXPECT_EQ(r->m_bProtocol, 0);
}

TEST_F(ModelFixture, PlainBusEdgeRecords)
{
    // A value with bit 31 set ends its packet but still shows; a negative one gives a gap row.
    FakePacketBus bus;
    bus.recordLength = 100;
    // The value at 10 closes the first packet and is shown in it. The -1 at 40 is not shown; it
    // turns the packet before it, 20 to 40, into the gap row.
    bus.records = {{0, 1}, {10, 0x80000001LL}, {20, 2}, {30, 3}, {40, -1}, {60, 4}};
    doc.buses = {&bus};
    doc.bars[4] = 100;
    doc.recordLength = 100;
    doc.settings.packetLength = 1000;
    doc.showBar = true;
    doc.gaps = {{15, 25}};  // the gap record holding the packet's first record
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 3);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"01", "80000001"}));
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"02", "03"}));
    const CPacketRow* gap = model.ShownRows().GetRow(1);
    EXPECT_STREQ(gap->m_name.GetText(), "Signal Filter Disable Bar");
    EXPECT_STREQ(gap->m_packet.GetTitle(), "");
    // By its own records the row would span 20 samples, from 20 to 40; the 25 comes from doc.gaps.
    EXPECT_STREQ(gap->m_length.GetText(), "25");  // the gap record's length with "Show Bar"
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"04"}));
    // Numbers run over the whole list, the gap row included.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(model.ShownRows().GetRow(i)->m_packet.GetText()), std::to_string(i + 1));
}

TEST_F(ModelFixture, PlainBusRangeAndDsDp)
{
    FakePacketBus bus;
    bus.recordLength = 100;
    bus.records = {{0, 7}};
    doc.buses = {&bus};
    doc.bars[4] = 100;
    doc.recordLength = 100;
    model.BuildPackets();  // a value that never changes: one packet, one cell
    ASSERT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(Texts(0), std::vector<std::string>{"07"});

    FakePacketBus late;
    FillSteps(late, 10, 100);
    doc.buses = {&late};
    // Record 2 is taken whole although Ds falls inside it, and the packet length counts from its
    // start at 20, so records 2 and 3 fill the 20 samples. Counted from 25, record 4 would have
    // joined them.
    doc.bars[3] = 25;  // Ds inside record 2
    doc.bars[4] = 60;  // Dp on record 6's start: it is not taken
    doc.settings.packetLength = 20;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 2);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"02", "03"}));
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"04", "05"}));

    // The range is opened again so that the empty result comes from the missing bus alone.
    doc.bars[3] = 0;
    doc.bars[4] = 100;
    doc.buses = {};
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 0);
}

// A protocol bus: kind 10 opens a packet, 11 is data, 12 ends one.
FakePacketBus ProtocolBus()
{
    // The record at 0 lies before the first start and belongs to no packet. Only the packet at 100
    // has an end record; those at 200 and 900 stay open, which covers packets that stop without
    // one.
    FakePacketBus bus;
    bus.protocol = true;
    bus.name = "Bus2[FAKE]";
    bus.recordLength = 1000;
    bus.starts = {10};
    bus.ends = {12};
    bus.dataKinds = {11};
    bus.records = {{0, 0, 5},       {100, 1, 10}, {110, 0x41, 11}, {120, 0x42, 11},
                   {130, 0, 12},    {200, 2, 10}, {210, 0x43, 11}, {900, 3, 10},
                   {950, 0x44, 11}};
    return bus;
}

TEST_F(ModelFixture, ProtocolPacketsFollowTheModule)
{
    FakePacketBus bus = ProtocolBus();
    doc.buses = {&bus};
    doc.bars[4] = 1000;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 3);
    const CPacketRow* r = model.ShownRows().GetRow(0);
    ASSERT_EQ(r->GetFieldCount(), 4);
    EXPECT_STREQ(r->GetField(0)->GetTitle(), "C10");
    EXPECT_STREQ(r->GetField(1)->GetText(), "41");
    EXPECT_TRUE(r->GetField(1)->GetFlag());
    EXPECT_FALSE(r->GetField(0)->GetFlag());
    EXPECT_EQ(r->GetField(1)->m_crColor, 0x100u + 11);
    EXPECT_EQ(r->m_bProtocol, 1);
    EXPECT_EQ(r->m_moduleName, "fakemod");
    EXPECT_STREQ(r->m_length.GetText(), "");
    EXPECT_STREQ(r->m_timeStamp.GetText(), "100");
    // The second packet ends where the next one starts; the last ends with the records.
    EXPECT_EQ(model.ShownRows().GetRow(1)->GetFieldCount(), 2);
    EXPECT_EQ(model.ShownRows().GetRow(2)->GetFieldCount(), 2);

    // With Dp at 920 the last packet (its data at 950) is dropped, and kept without "Use the DsDp".
    doc.bars[4] = 920;
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 2);
    doc.useDsDp = false;
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 3);
}

TEST_F(ModelFixture, ProtocolTextsDescriptionAndNoStart)
{
    FakePacketBus bus;
    bus.protocol = true;
    bus.recordLength = 100;
    bus.starts = {3001};
    bus.records = {{0, 1, 3001}, {10, 2, 5001, "text"}, {20, 0x0F, 5601, "tail"}, {30, 9, 7}};
    // The text is written for every kind but true comes back only for 5001, so a DESCRIBE cell for
    // another record would show that the answer was ignored.
    bus.describe = [](uint16_t k, std::string& t) {
        t = "desc" + std::to_string(k);
        return k == 5001;
    };
    doc.buses = {&bus};
    doc.bars[4] = 100;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 1);
    // A record's own text replaces the value for kind 5001 and follows it for 5601; kind 7 has
    // none and shows the value alone. The description comes after all record cells, so it is field
    // 4.
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"K3001", "text", "0F . tail", "09", "desc5001"}));
    const CPacketField* d = model.ShownRows().GetRow(0)->GetField(4);
    EXPECT_STREQ(d->GetTitle(), "DESCRIBE");
    EXPECT_EQ(d->GetPosition(), -1);
    EXPECT_EQ(d->GetKind(), 5001);

    // The records are still there, but with no kind left to open a packet no row is made.
    bus.starts.clear();
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 0);
}

TEST_F(ModelFixture, MergeByTimeKeepsEqualStampsInBusOrder)
{
    FakePacketBus plain;
    plain.recordLength = 1000;
    plain.records = {{0, 1}, {100, 2}, {200, 3}, {300, 4}};
    // Records lie 100 apart, so each one fills a packet: four plain rows at 0, 100, 200 and 300 to
    // merge with three protocol rows.
    doc.settings.packetLength = 100;
    FakePacketBus proto = ProtocolBus();  // packets at 100, 200 and 900
    doc.buses = {&plain, &proto};
    doc.bars[4] = 1000;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 7);
    const char* names[] = {"Bus1(Bus)", "Bus1(Bus)", "Bus2[FAKE]", "Bus1(Bus)", "Bus2[FAKE]", "Bus1(Bus)", "Bus2[FAKE]"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(model.ShownRows().GetRow(i)->m_name.GetText(), names[i]) << i;
        EXPECT_EQ(std::string(model.ShownRows().GetRow(i)->m_packet.GetText()), std::to_string(i + 1));
    }
    // In reverse bus order the protocol rows come first on equal stamps.
    doc.buses = {&proto, &plain};
    model.BuildPackets();
    EXPECT_STREQ(model.ShownRows().GetRow(0)->m_name.GetText(), "Bus1(Bus)");  // position 0
    EXPECT_STREQ(model.ShownRows().GetRow(1)->m_name.GetText(), "Bus2[FAKE]");
    EXPECT_STREQ(model.ShownRows().GetRow(2)->m_name.GetText(), "Bus1(Bus)");
}

TEST_F(ModelFixture, MergeOrderKeepsFullPrecisionInTimeMode)
{
    // Two stamps one sample apart read alike as trimmed times; the merge still orders them.
    doc.period = 1e-9;
    doc.recordLength = 2000000000;
    doc.bars[4] = 2000000000;
    FakePacketBus a;
    a.recordLength = 2000000000;
    // Bus a is listed first but its second record is one sample later than b's. If the merge
    // compared the shown texts, the two would tie and bus order would put a first; the checks on
    // rows 2 and 3 expect b first.
    a.records = {{0, 5}, {1000000001, 1}};
    FakePacketBus b;
    b.name = "B";
    b.recordLength = 2000000000;
    b.records = {{0, 6}, {1000000000, 2}};
    doc.buses = {&a, &b};
    doc.settings.packetLength = 1;
    model.m_nPositionMode = 1;
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 4);
    EXPECT_STREQ(model.ShownRows().GetRow(2)->m_timeStamp.GetText(), model.ShownRows().GetRow(3)->m_timeStamp.GetText());
    EXPECT_STREQ(model.ShownRows().GetRow(1)->m_name.GetText(), "B");  // equal stamps 0: bus order
    EXPECT_STREQ(model.ShownRows().GetRow(2)->m_name.GetText(), "B");
    EXPECT_STREQ(model.ShownRows().GetRow(3)->m_name.GetText(), "Bus1(Bus)");
}

TEST_F(ModelFixture, DecodingLeavesRowsAndSkippedBuses)
{
    FakePacketBus bus;
    FillSteps(bus, 10, 100);
    doc.buses = {&bus};
    doc.bars[4] = 100;
    doc.recordLength = 100;
    model.BuildPackets();
    const int rows = model.GetRowCount();
    ASSERT_GT(rows, 0);
    // While decoding runs, BuildPackets must leave the rows alone. The records are cleared so that
    // a rebuild would show up as a changed row count.
    doc.decoding = true;
    bus.records.clear();
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), rows);
    doc.decoding = false;
    FillSteps(bus, 10, 100);
    bus.listed = false;
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 0);
    bus.listed = true;
    bus.valid = false;
    model.BuildPackets();
    EXPECT_EQ(model.GetRowCount(), 0);
}

TEST_F(ModelFixture, CellWidths)
{
    model.m_nAvgCharWidth = 6;
    CPacketField f;
    f.SetTitle("Data");
    f.SetText("AB");
    model.SetCellWidth(f);
    EXPECT_EQ(f.m_nWidth, 48);
    f.SetText("ABCDEFGHIJ");
    model.SetCellWidth(f);
    // 10 x 6 x 1.15 + 10 is 79; the same text is set to 70 by SetDataCellWidth.
    EXPECT_EQ(f.m_nWidth, static_cast<int>(10 * 6 * 1.15 + 10));
    model.SetDataCellWidth(f);
    EXPECT_EQ(f.m_nWidth, 70);
}

TEST(PacketRows, FieldDefaultsAndLimits)
{
    CPacketField f;
    EXPECT_STREQ(f.GetTitle(), "Title");
    EXPECT_STREQ(f.GetText(), "Data");
    EXPECT_EQ(f.m_nWidth, 60);
    EXPECT_EQ(f.GetPosition(), -1);
    EXPECT_EQ(f.GetKind(), 0xFFFF);
    EXPECT_FALSE(f.GetFlag());
    f.SetText(std::string(200, 'x'));
    EXPECT_EQ(std::string(f.GetText()).size(), 127u);
    // Only the low byte of the flag counts, so 0x100 reads as false.
    f.SetFlag(0x100);
    EXPECT_FALSE(f.GetFlag());
}

TEST(PacketRows, ListsBorrowAndOwn)
{
    CPacketRow row;
    row.AddField(new CPacketField);
    EXPECT_EQ(row.GetField(row.GetFieldCount()), nullptr);
    EXPECT_EQ(row.GetField(-1), nullptr);
    EXPECT_NE(row.GetField(0), nullptr);

    CPacketRowList owner;
    auto* a = new CPacketRow;
    auto* b = new CPacketRow;
    auto* c = new CPacketRow;
    owner.AddRow(a);
    owner.AddRow(b);
    EXPECT_EQ(owner.GetRow(-1), nullptr);
    EXPECT_EQ(owner.GetRow(2), nullptr);
    owner.InsertRow(0, c);
    EXPECT_EQ(owner.GetRow(0), c);
    // An index past the end is refused. The owner already holds c, and a second entry would make
    // it delete c twice.
    EXPECT_FALSE(owner.InsertRow(5, c));
    {
        // The borrower is destroyed at the end of this block, before the owner. Had it deleted the
        // rows, the owner would delete them again.
        CPacketRowList borrower;
        borrower.Copy(owner);
        EXPECT_EQ(borrower.GetCount(), 3);
        CPacketRowList empty;
        borrower.Copy(empty);  // empties without deleting
        EXPECT_EQ(borrower.GetCount(), 0);
    }
    EXPECT_EQ(owner.GetRow(1), a);  // still alive
}

}  // namespace
}  // namespace velmora
