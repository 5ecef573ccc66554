// The Memory Analyzer's bus collection, table construction, transaction
// extraction and row layout.
#include "mem_fixture.h"

using namespace memtest;

namespace {

using Rows = std::vector<std::string>;

// Adds no members, only a suite name of its own. GoogleTest builds a fresh fixture for each test,
// but not for each pass of a loop inside one, so the table-driven tests below clear `buses` and
// `doc.buses` themselves before adding the next case's bus.
class MemBuild : public MemFixture {};

} // namespace

// Five entries go into the document and two come out. The buses without memory analysis or without
// the protocol flag and the null entry are skipped without failing the collection and without a
// message box.
TEST_F(MemBuild, CollectTakesAnalysableProtocolBusesInDocumentOrder)
{
    FakeMemBus& plain = PlainBus(8);
    // Longer than the record's name may be: 60 characters go in and the check below expects the
    // first 51.
    plain.internalName = std::string(60, 'n');
    FakeMemBus& none = PlainBus(8);
    none.analysis = false;
    FakeMemBus& group = PlainBus(8);
    group.protocol = false;
    doc.buses.push_back(nullptr);
    FakeMemBus& lists = ListBus(44, {uint32_t(kAddr)}, 8);
    ASSERT_TRUE(model.CollectBuses());
    ASSERT_EQ(model.BusRecords().size(), 2u);
    const CMemBusInfo& a = *model.BusRecords()[0];
    EXPECT_EQ(a.bus, &plain);
    EXPECT_EQ(a.moduleName, std::string(51, 'n'));
    EXPECT_EQ(a.displayName, "BUS(FAKE)");
    EXPECT_FALSE(a.kindListMode);
    // The order follows the fake's `plain` array: start, address, read, write, data. Mixing up two
    // kinds in the collection would show here, as all five numbers differ.
    EXPECT_EQ(std::vector<int>({a.startKind, a.addressKind, a.readKind, a.writeKind, a.dataKind}),
              std::vector<int>({3000, 4000, 3001, 3002, 4001}));
    const CMemBusInfo& b = *model.BusRecords()[1];
    EXPECT_EQ(b.bus, &lists);
    EXPECT_TRUE(b.kindListMode);
    // For a bus with kind lists this is a count, not a kind: the fake's GetMemKind answers with
    // the length of the address list, here one entry. The kind itself is read from `kindLists`
    // below.
    EXPECT_EQ(b.addressKind, 1);
    EXPECT_EQ(MemBusType(b.kindLists), 44);
    EXPECT_EQ(KindAt(b.kindLists.m_address, 0), kAddr);
    EXPECT_EQ(b.addressBits, 8);
    // Just the sum is checked. The bus `lists` is left out of it, and two of the three buses
    // counted are ones that the collection rejects.
    EXPECT_EQ(none.restores + group.restores + plain.restores, 3);
    EXPECT_TRUE(boxes.empty());
    model.SetDocument(nullptr);
    EXPECT_FALSE(model.CollectBuses());
}

// A plain bus needs an address width from 1 to 16. With kind lists the bus type decides: type 39
// is refused at 17, while types 40 and above are accepted here even with an answer of 0 or 3500.
TEST_F(MemBuild, AddressWidthsOutOfRangeStopTheCollectionWithTheMessage)
{
    const struct {
        bool lists;
        int type;
        int width;        // plain: width of the address kind; lists: answer of GetMemAddressMode
        bool accepted;
        // Compared just for accepted buses with lists, so the 0 in the plain and refused rows is a
        // filler and not an expected width.
        int bits;
    } cases[] = {
        {false, 0, 0, false, 0},   {false, 0, 17, false, 0},  {false, 0, 16, true, 0},  {false, 0, 1, true, 0},
        {true, 2, 2500, true, 10}, {true, 2, 3500, false, 0}, {true, 2, 0, false, 0},   {true, 40, 3500, true, 0},
        {true, 44, 0, true, 0},    {true, 41, 0x7FFF0000 + 7, true, 7}, {true, 39, 17, false, 0},
        {true, 50, 1999, true, 1999},
    };
    for (const auto& c : cases) {
        buses.clear();
        doc.buses.clear();
        boxes.clear();
        // A good bus comes first, so that a refusal of the second one shows what happens to
        // records already collected.
        PlainBus(8);
        if (c.lists) {
            FakeMemBus& b = ListBus(c.type, {uint32_t(kAddr), uint32_t(kAddr2)}, c.width);
            // Type 2 with the answer 2500 is expected to give 10 bits, the width set here for the
            // second address kind, and not a number worked out from 2500 itself.
            b.widths[kAddr2] = 10;
        } else {
            PlainBus(c.width);
        }
        EXPECT_EQ(model.CollectBuses(), c.accepted) << c.type << " " << c.width;
        // On refusal the good bus before the bad one stays in the list. The exact counts also show
        // that a new collection replaces the records of the previous pass instead of adding to
        // them.
        EXPECT_EQ(model.BusRecords().size(), c.accepted ? 2u : 1u);
        EXPECT_EQ(boxes, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kLengthMessage});
        if (c.accepted && c.lists) {
            EXPECT_EQ(model.BusRecords()[1]->addressBits, c.bits) << c.width;
        }
    }
    // A failed refresh frees everything, the imported tables too.
    buses.clear();
    doc.buses.clear();
    PlainBus(8);
    Build();
    // Put in by hand so that the check for an empty list after the failed refresh has something to
    // lose. The successful Build before it does the same for the records and the bus tables.
    model.ImportedTables().push_back(std::make_unique<CMemGroupTable>());
    PlainBus(0);
    EXPECT_FALSE(model.Refresh());
    EXPECT_TRUE(model.ImportedTables().empty());
    EXPECT_TRUE(model.BusRecords().empty());
    EXPECT_TRUE(model.BusTables().empty());
    EXPECT_EQ(model.GetCurrentTable(), nullptr);
}

// The row count is the address span divided by the cells per row, rounded up. Width 10 gives 1024
// / 16 = 64 rows, the last starting at 63 * 16 = 0X3F0. Width 5 with 10 cells gives 32 addresses
// in 4 rows, the last with the 2 cells left over, from 30 = 0X1E.
TEST_F(MemBuild, PlainGridsCoverTheWholeAddressSpan)
{
    const struct {
        int width, cells, rows, lastCells;
        const char* lastLabel;
    } cases[] = {{16, 16, 4096, 16, "0XFFF0"}, {10, 16, 64, 16, "0X3F0"}, {5, 10, 4, 2, "0X1E"}, {1, 16, 1, 2, "0X0"}};
    for (const auto& c : cases) {
        buses.clear();
        doc.buses.clear();
        PlainBus(c.width);
        model.displayWidth = c.cells;
        model.charWidth = 6;
        Build();
        const CMemGroupTable& t = Table();
        EXPECT_EQ(t.tableKind, 0);
        EXPECT_EQ(t.dataBits, c.width);
        EXPECT_EQ(t.cellsPerRow, c.cells);
        // An assertion that ends the test, because the next line dereferences the last row by this
        // count.
        ASSERT_EQ(t.GetRowCount(), c.rows);
        const CMemRow& last = *t.GetRow(c.rows - 1);
        EXPECT_EQ(last.GetCellCount(), c.lastCells);
        EXPECT_EQ(last.cells[0].addressSlot.text, c.lastLabel);
        EXPECT_EQ(last.cells[0].dataSlot.address, int64_t(c.rows - 1) * c.cells);
        EXPECT_EQ(model.GetCurrentTable(), &t);
        EXPECT_FALSE(model.IsNotBusTable());
        EXPECT_EQ(model.GetColumnWidth(), t.cellPixelWidth);
    }
}

// The values of the first address kind choose the page and the width of 5 bits gives its size: 32
// addresses, two rows of 16. 0x1A occurs twice but gets one page, and 0x3C gets a page although
// its transaction has no second address and no data.
TEST_F(MemBuild, PagesOfTheFirstAddressKindEachStartAtZero)
{
    FakeMemBus& b = ListBus(2, {uint32_t(kAddr), uint32_t(kAddr2)}, 5);
    b.names[kAddr] = "Device";
    b.SetRecords({{kStart, 0}, {kAddr, 0x1A}, {kAddr2, 3}, {kData, 1}, {kStart, 0}, {kAddr, 0x2B}, {kAddr2, 4},
                  {kStart, 0}, {kAddr, 0x1A}, {kStart, 0}, {kAddr, 0x3C}});
    model.displayWidth = 16;
    Build();
    const CMemGroupTable& t = Table();
    EXPECT_EQ(Layout(t), (Rows{"C:Device:0X1A", "D:0X00", "D:0X10", "C:Device:0X2B", "D:0X00", "D:0X10",
                                 "C:Device:0X3C", "D:0X00", "D:0X10"}));
    // Row 5 is the second data row of the second page, after three rows of page one, a caption and
    // a row. Its last cell is 16 + 15 = 31, so addresses restart on each page instead of running
    // on.
    EXPECT_EQ(t.GetRow(5)->cells[15].dataSlot.address, 31);
    EXPECT_EQ(model.BusRecords()[0]->caption, "Device");
}

// Half of the 16 bits address the cells of a page: 2^8 = 256 addresses, which is 16 rows of 16,
// plus a caption row. Two pages therefore take 2 * 17 rows, and the second caption is at row 17.
TEST_F(MemBuild, PackedFieldPagesHoldTwoToTheHalfWidthAddresses)
{
    FakeMemBus& b = ListBus(43, {uint32_t(kAddr), uint32_t(kAddr2), uint32_t(kAddr3), uint32_t(kAddr4), uint32_t(kAddr5)}, 16);
    b.names = {{kAddr, "A"}, {kAddr2, "B"}, {kAddr3, "C"}, {kAddr4, "D"}};
    // The same four fields arrive in two forms: packed into one value, where 0x12345678 splits
    // from the high byte down into 0x12, 0x34, 0x56 and 0x78, and as four separate records. The
    // transaction recorded second is expected on the first page.
    b.SetRecords({{kStart, 0}, {kAddr5, 0x12345678}, {kData, 5}, {kStart, 0}, {kAddr, 1}, {kAddr2, 2}, {kAddr3, 3},
                  {kAddr4, 4}, {kData, 6}});
    Build();
    const CMemGroupTable& t = Table();
    EXPECT_EQ(t.tableKind, 13);
    ASSERT_EQ(t.GetRowCount(), 2 * 17);
    EXPECT_EQ(t.GetRow(0)->caption, "A:0X1   B:0X2   C:0X3   D:0X4   ");
    EXPECT_EQ(t.GetRow(17)->caption, "A:0X12   B:0X34   C:0X56   D:0X78   ");
    EXPECT_EQ(t.GetRow(16)->cells[15].addressSlot.text, "0X00FF");
    EXPECT_EQ(model.BuildPackedText(*model.BusRecords()[0], 0x12345678), "A:0X12   B:0X34   C:0X56   D:0X78   ");
}

// Used addresses are shown in blocks of 16 that start at a multiple of 16, so 0x0005 shows the row
// 0X0000. Blocks come out in ascending order whatever the record order. No gap row is drawn where
// a block touches the start or the end of the span, as with 0x0003 and 0xFFF5.
TEST_F(MemBuild, GroupLayoutsShowUsedBlocksAndGaps)
{
    const struct {
        std::vector<int64_t> addresses;
        Rows rows;
    } cases[] = {
        {{0x0005, 0x0025}, {"D:0X0000", "G:...Unused:0X0010~0X001F", "D:0X0020", "G:...Unused:0X0030~0XFFFF"}},
        {{0x0020, 0x0010}, {"G:...Unused:0X0000~0X000F", "D:0X0010", "D:0X0020", "G:...Unused:0X0030~0XFFFF"}},
        {{0x1234}, {"G:...Unused:0X0000~0X122F", "D:0X1230", "G:...Unused:0X1240~0XFFFF"}},
        {{0xFFF5, 0x0003}, {"D:0X0000", "G:...Unused:0X0010~0XFFEF", "D:0XFFF0"}},
    };
    for (const auto& c : cases) {
        buses.clear();
        doc.buses.clear();
        FakeMemBus& b = ListBus(44, {uint32_t(kAddr)}, 16);
        std::vector<std::pair<int16_t, int64_t>> recs;
        // One transaction with a single data record per address, so the stored key is the address
        // itself and no following address is touched.
        for (int64_t a : c.addresses)
            recs.insert(recs.end(), {{kStart, 0}, {kAddr, a}, {kData, 1}});
        b.SetRecords(recs);
        Build();
        EXPECT_EQ(Layout(Table()), c.rows);
        EXPECT_EQ(Table().tableKind, 12);
    }
    // Seventeen consecutive values from 0x1230 fill two adjacent blocks.
    buses.clear();
    doc.buses.clear();
    FakeMemBus& b = ListBus(44, {uint32_t(kAddr)}, 16);
    std::vector<std::pair<int16_t, int64_t>> recs = {{kStart, 0}, {kAddr, 0x1230}};
    // Data records after one address take consecutive addresses: the first is 0x1230 and the
    // seventeenth 0x1230 + 16 = 0x1240, which opens the second block. The blocks touch, so no gap
    // row is expected between them.
    for (int i = 0; i < 17; ++i)
        recs.push_back({kData, i});
    b.SetRecords(recs);
    Build();
    EXPECT_EQ(Layout(Table()), (Rows{"G:...Unused:0X0000~0X122F", "D:0X1230", "D:0X1240", "G:...Unused:0X1250~0XFFFF"}));
    EXPECT_EQ(model.TransactionTable().GetCount(), 17);  // its distinct keys after the layout
}

// The digits after the address name choose the groups: Address13 puts its transaction under both
// CE1 and CE3, and ADDRESSX keeps its own name. ADDRESS5 and ADDRESS add no group named after
// them.
TEST_F(MemBuild, ChipEnableGroupsFollowTheDigitsOfTheFirstAddressKind)
{
    const int16_t k13 = 4100, k5 = 4101, kBare = 4102, kX = 4103;
    FakeMemBus& b = ListBus(40, {uint32_t(k13), uint32_t(k5), uint32_t(kBare), uint32_t(kX), uint32_t(kAddr)}, 3500);
    b.names = {{k13, "Address13"}, {k5, "ADDRESS5"}, {kBare, "ADDRESS"}, {kX, "ADDRESSX"}};
    auto transaction = [](int16_t first, int bytes) {
        std::vector<std::pair<int16_t, int64_t>> r = {{kStart, 0}, {first, 0x00}};
        // With four bytes the address is 00 00 01 20, high byte first, which gives the key 0x0120
        // expected below.
        for (int i = 1; i < bytes; ++i)
            r.push_back({kAddr, i == 1 ? 0x00 : i == 2 ? 0x01 : 0x20});
        r.push_back({kData, 0x77});
        return r;
    };
    std::vector<std::pair<int16_t, int64_t>> recs;
    for (auto t : {transaction(k13, 4), transaction(k5, 4), transaction(kBare, 4), transaction(kX, 4)})
        recs.insert(recs.end(), t.begin(), t.end());
    // Only two address records: they are the two high bytes.
    recs.insert(recs.end(), {{kStart, 0}, {k13, 0x01}, {kAddr, 0x02}, {kData, 0x55}});
    b.SetRecords(recs);
    Build();
    const CMemRecordTable& chips = model.ChipTable();
    std::vector<std::pair<std::string, uint32_t>> got;
    for (int i = 0; i < chips.GetCount(); ++i)
        got.push_back({chips.m_texts[size_t(i)], chips.m_keys[size_t(i)]});
    EXPECT_EQ(got, (std::vector<std::pair<std::string, uint32_t>>{
                       {"CE1", 0x0120}, {"CE3", 0x0120}, {"ADDRESSX", 0x0120}, {"CE1", 0x01020000}, {"CE3", 0x01020000}}));
    EXPECT_EQ(Table().tableKind, 11);
    // The layout puts ADDRESSX first, although the chip table lists it after CE1 and CE3. No gap
    // row follows a group's last block, unlike the type 44 layouts, which fill up to 0XFFFF.
    EXPECT_EQ(Layout(Table()), (Rows{"C:ADDRESSX", "G:...Unused:0X0~0X11F", "D:0X120", "C:CE1", "G:...Unused:0X0~0X11F",
                                       "D:0X120", "G:...Unused:0X130~0X101FFFF", "D:0X1020000", "C:CE3",
                                       "G:...Unused:0X0~0X11F", "D:0X120", "G:...Unused:0X130~0X101FFFF", "D:0X1020000"}));
}

// Mode 1 uses the device address as the memory address, so 0x50 and 0x51 share one block under the
// common text IIC. Mode 2 makes a group per device and counts from the register address: two data
// records after 0x10 get the keys 0x10 and 0x11.
TEST_F(MemBuild, IicGroupsByDeviceOnlyWithARegisterAddress)
{
    for (int mode : {1, 2}) {
        buses.clear();
        doc.buses.clear();
        FakeMemBus& b = ListBus(41, {uint32_t(kAddr), uint32_t(kAddr2)}, 8);
        b.addressMode = mode;
        b.SetRecords({{kStart, 0}, {kAddr, 0x50}, {kWrite, 0}, {kAddr2, 0x10}, {kData, 1}, {kData, 2}, {kStop, 0},
                      {kStart, 0}, {kAddr, 0x51}, {kWrite, 0}, {kAddr2, 0x20}, {kData, 3}, {kStop, 0}});
        Build();
        const CMemRecordTable& t = model.TransactionTable();
        if (mode == 1) {
            EXPECT_EQ(t.m_texts, (std::vector<std::string>{"IIC", "IIC", "IIC"}));
            EXPECT_EQ(Layout(Table()), (Rows{"G:...Unused:0X00~0X4F", "D:0X50", "G:...Unused:0X60~0XFF"}));
        } else {
            EXPECT_EQ(t.m_texts, (std::vector<std::string>{"Address:0X50", "Address:0X50", "Address:0X51"}));
            EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{0x10, 0x11, 0x20}));
            EXPECT_EQ(model.BusRecords()[0]->caption, "Address");
            EXPECT_EQ(Layout(Table()), (Rows{"C:Address:0X50", "G:...Unused:0X00~0X0F", "D:0X10",
                                               "G:...Unused:0X20~0XFF", "C:Address:0X51", "G:...Unused:0X00~0X1F",
                                               "D:0X20", "G:...Unused:0X30~0XFF"}));
        }
    }
}

TEST_F(MemBuild, ExtractionRulesOfSingleAddressAndHpiBuses)
{
    // Type 44: data before the transaction's address record stores nothing; records before
    // the first start never store.
    FakeMemBus& single = ListBus(44, {uint32_t(kAddr)}, 8);
    // The values 9 and 1 come before an address is known and are dropped; 2 and 3 go to 0x30 and
    // 0x31.
    single.SetRecords({{kData, 9}, {kStart, 0}, {kData, 1}, {kAddr, 0x30}, {kData, 2}, {kData, 3}});
    ASSERT_TRUE(model.CollectBuses());
    ASSERT_TRUE(model.ExtractTransactions(*model.BusRecords()[0]));
    EXPECT_EQ(model.TransactionTable().m_keys, (std::vector<uint32_t>{0x30, 0x31}));
    EXPECT_EQ(model.TransactionTable().m_values, (std::vector<int64_t>{2, 3}));

    // HPI, address mode 1: two halves of the address, pairs of data records make one 16-bit value.
    buses.clear();
    doc.buses.clear();
    FakeMemBus& hpi = ListBus(50, {uint32_t(kAddr), uint32_t(kAddr2), uint32_t(kAddr3)}, 16,
                              {uint32_t(kData), uint32_t(4010), uint32_t(4011)});
    hpi.addressMode = 1;
    // High half first: 0x12 and 0x34 make the address 0x1234, 0xAB and 0xCD the value 0xABCD. The
    // address moves on by one per pair, not per byte. The lone 0xEE at 0x0010 is half a pair and
    // stores nothing.
    hpi.SetRecords({{kStart, 0}, {kAddr2, 0x12}, {kAddr3, 0x34}, {4010, 0xAB}, {4011, 0xCD}, {4010, 0x01},
                    {4011, 0x02}, {kStart, 0}, {kAddr2, 0x00}, {kAddr3, 0x10}, {4010, 0xEE}});
    ASSERT_TRUE(model.CollectBuses());
    ASSERT_TRUE(model.ExtractTransactions(*model.BusRecords()[0]));
    // Used again after the next extraction, so the test relies on the model refilling this same
    // table object.
    const CMemRecordTable& t = model.TransactionTable();
    EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{0x1234, 0x1235}));
    EXPECT_EQ(t.m_values, (std::vector<int64_t>{0xABCD, 0x0102}));
    EXPECT_EQ(t.m_texts[0], "HPI");

    // Address mode 2, sub-mode 1: one address record, every data record stored.
    hpi.addressMode = 2;
    hpi.subMode = 1;
    hpi.SetRecords({{kStart, 0}, {kAddr2, 0x40}, {4010, 1}, {4011, 2}});
    // The bus must be collected again: the fake hands out its mode and sub-mode in
    // FillMemoryKindLists alone, and the existing record was filled with the old ones.
    ASSERT_TRUE(model.CollectBuses());
    ASSERT_TRUE(model.ExtractTransactions(*model.BusRecords()[0]));
    EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{0x40, 0x41}));
    EXPECT_EQ(t.m_values, (std::vector<int64_t>{1, 2}));
}

TEST_F(MemBuild, ExtractionKeepsToTheDecodeRange)
{
    FakeMemBus& b = ListBus(44, {uint32_t(kAddr)}, 8);
    b.SetRecords({{kStart, 0}, {kAddr, 1}, {kData, 1}, {kStart, 0}, {kAddr, 2}, {kData, 2}, {kStart, 0}, {kAddr, 3},
                  {kData, 3}});
    // SetRecords places record i at 10 * (i + 1), so the range covers the start, address and data
    // of the second transaction. Both ends count as inside: without position 60 its data record
    // would be lost and no key would remain.
    SetRange(40, 60);  // records 3..5
    ASSERT_TRUE(model.CollectBuses());
    ASSERT_TRUE(model.ExtractTransactions(*model.BusRecords()[0]));
    EXPECT_EQ(model.TransactionTable().m_keys, (std::vector<uint32_t>{2}));
}

// The third bus is good, yet it goes too. Cutting both lists at the first failure keeps records
// and tables the same length, so that an index finds a record and its own table.
TEST_F(MemBuild, ATableThatCannotBeLaidOutDropsItsRecordAndThoseAfterIt)
{
    PlainBus(8);
    ListBus(43, {uint32_t(kAddr)}, 3500);  // accepted (type 43 is at least 40) but has no width
    PlainBus(4);
    ASSERT_TRUE(model.CollectBuses());
    EXPECT_EQ(model.BusRecords().size(), 3u);
    EXPECT_FALSE(model.BuildTables());
    EXPECT_EQ(model.BusRecords().size(), 1u);
    EXPECT_EQ(model.BusTables().size(), 1u);
    EXPECT_EQ(model.GetCurrentTable(), &Table());
    EXPECT_EQ(Table().GetRow(0)->cells[3].addressSlot.text, "0X03");
    // The fill passes now only reach the record with its own table.
    EXPECT_TRUE(model.ShowAlteration());
    model.showAlteration = false;
    EXPECT_TRUE(model.GoToPosition(5));

    // Without bus tables the first imported table is the current one.
    buses.clear();
    doc.buses.clear();
    model.ImportedTables().push_back(std::make_unique<CMemGroupTable>());
    Build();
    EXPECT_EQ(model.GetCurrentTable(), model.ImportedTables()[0].get());
    EXPECT_TRUE(model.IsNotBusTable());
}
