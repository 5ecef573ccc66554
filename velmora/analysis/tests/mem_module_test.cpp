// The Memory Analyzer over bus items bound to a test decoder library: the
// plain form of the memory slots and the kind-list bus types, a module
// without memory analysis, and address widths out of range.
#include <memory>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "mem_doc_bus.h"
#include "mem_fixture.h"

using namespace memtest;

namespace {

// The first five 32-bit fields of the test module's settings block. The defaults describe bus type
// 44, and the tests change only the fields they are about.
struct Settings {
    int busType = 44, addressMode = 1, subMode = 1, addressModeAnswer = 8, plainAddressKind = 4000;
};

// Fixture that builds buses from variants of the test decoder library. The hosts own the bus
// items, the readers wrap them, and doc.buses points to the readers, so a test that starts over
// has to empty the three together.
class MemModule : public MemFixture {
protected:
    // A bus bound to variant `name` of the test library, its block set, decoded.
    void AddBus(const char* internalName, const Settings& s)
    {
        auto host = std::make_unique<HostBus>(MEM_TEST_MODULE_DIR, 1000, 1e6,
                                              HostBus::Channels{{0, {100, 200, 300}}}, internalName);
        // Stays valid after the host is moved into the vector at the end, since only the
        // unique_ptr moves and not the object.
        CBusDataItem& bus = *host->bus;
        ASSERT_TRUE(bus.ReloadModule()) << internalName;
        ASSERT_TRUE(bus.SaveModuleSettings());
        std::vector<uint8_t> block = bus.GetModuleSettings();
        // The loop below writes up to offset 19, and the length of 32 is passed on with the block.
        ASSERT_EQ(block.size(), 32u);
        // The order here is the layout of the block: value i is written at byte 4 * i, so
        // plainAddressKind lands at offset 16.
        const int values[] = {s.busType, s.addressMode, s.subMode, s.addressModeAnswer, s.plainAddressKind};
        for (int i = 0; i < 5; ++i)
            le::Put32(block.data(), size_t(4 * i), static_cast<uint32_t>(values[i]));
        ASSERT_TRUE(bus.SetModuleSettings(block.data(), 32));
        ASSERT_TRUE(bus.RestoreModuleSettings());
        ASSERT_TRUE(bus.Decode());
        readers.push_back(std::make_unique<velmora::CMemBusItem>(bus));
        // The vector holds unique_ptrs, so adding further readers moves the pointers but leaves
        // this address valid.
        doc.buses.push_back(readers.back().get());
        hosts.push_back(std::move(host));
    }

    std::vector<std::unique_ptr<HostBus>> hosts;
    std::vector<std::unique_ptr<velmora::CMemBusItem>> readers;
};

using Rows = std::vector<std::string>;
using Values = std::map<int64_t, std::string>;

} // namespace

TEST_F(MemModule, ThePlainFormTakesTheFiveKindsAndAModuleWithoutAnalysisIsLeftOut)
{
    AddBus("memnonev10000", {});
    AddBus("memplainv10000", {});
    Build();
    // Two buses were added but only one has memory analysis. The index of a record is therefore
    // not the index of a bus: record 0 belongs to hosts[1].
    ASSERT_EQ(model.BusRecords().size(), 1u);
    const CMemBusInfo& info = *model.BusRecords()[0];
    EXPECT_EQ(info.moduleName, "memplainv10000");
    EXPECT_EQ(info.displayName, hosts[1]->bus->GetDisplayName(true));
    EXPECT_FALSE(info.kindListMode);
    EXPECT_EQ(std::vector<int>({info.startKind, info.addressKind, info.readKind, info.writeKind, info.dataKind}),
              std::vector<int>({3000, 4000, 3001, 3002, 4001}));
    // 256 addresses at 16 cells a row.
    EXPECT_EQ(Table().GetRowCount(), 16);
    ASSERT_TRUE(model.ShowAlteration());
    EXPECT_EQ(Shown(Table()), (Values{{5, "0X42"}}));
    EXPECT_TRUE(Slot(Table(), 5)->changed);  // written
    model.showAlteration = false;
    // Emptied first, so the value found below must come from GoToPosition and cannot be left over
    // from ShowAlteration.
    Table().ClearData();
    ASSERT_TRUE(model.GoToPosition(35));
    EXPECT_EQ(Shown(Table()), (Values{{5, "0X42"}}));
    EXPECT_EQ(Slot(Table(), 5)->kind, 1);
}

// Runs one module variant through five bus types and checks for each the rows, the value in
// alteration mode and the same value by position.
TEST_F(MemModule, KindListBusTypesGetTheirTablesAndValues)
{
    // An empty group means that values are looked up in the whole table. The rows are left empty
    // for type 2, where only their number is checked. The answer also sets the width of the
    // labels: 8 gives two hex digits, 16 gives four.
    const struct {
        int type, answer;
        Rows rows;
        std::string group;
        Values values;
    } cases[] = {
        {2, 8, {}, "Address:0X1A", {{3, "0X77"}}},
        {40, 3500, {"C:CE1", "G:...Unused:0X0~0X1F", "D:0X20", "C:CE3", "G:...Unused:0X0~0X1F", "D:0X20"}, "CE3", {{0x20, "0X99"}}},
        {43, 8, {"C:Field:0X1   Field:0X2   Field:0X3   Field:0X4   ", "D:0X00"}, "Field:0X1   Field:0X2   Field:0X3   Field:0X4   ", {{0, "0X55"}}},
        {44, 8, {"G:...Unused:0X00~0X2F", "D:0X30", "G:...Unused:0X40~0XFF"}, "", {{0x30, "0X66"}}},
        {50, 16, {"G:...Unused:0X0000~0X003F", "D:0X0040", "G:...Unused:0X0050~0XFFFF"}, "", {{0x40, "0XABCD"}}},
    };
    for (const auto& c : cases) {
        // The previous case's bus has to go, or the model would find two records.
        hosts.clear();
        readers.clear();
        doc.buses.clear();
        Settings s;
        s.busType = c.type;
        s.addressModeAnswer = c.answer;
        AddBus("memlistsv10000", s);
        Build();
        ASSERT_EQ(model.BusRecords().size(), 1u) << c.type;
        EXPECT_TRUE(model.BusRecords()[0]->kindListMode);
        EXPECT_EQ(MemBusType(model.BusRecords()[0]->kindLists), c.type);
        // One caption and 16 data rows, without any gap.
        if (c.type == 2)
            EXPECT_EQ(Layout(Table()).size(), 17u);
        else
            EXPECT_EQ(Layout(Table()), c.rows) << c.type;
        ASSERT_TRUE(model.ShowAlteration());
        EXPECT_EQ(Shown(Table(), c.group), c.values) << c.type;
        model.showAlteration = false;
        Table().ClearData();
        ASSERT_TRUE(model.GoToPosition(30));
        EXPECT_EQ(Shown(Table(), c.group), c.values) << c.type << " position";
        // The model is shared by the cases, so alteration mode is put back for the next Build.
        model.showAlteration = true;
    }
}

// Widths of 0 and 17 are refused here, while the 16 of bus type 50 is accepted in the test above.
// The plain form takes its width from the address kind, the kind lists take it from the module's
// answer.
TEST_F(MemModule, AnAddressWidthOutOfRangeGivesTheMessageAndNoTables)
{
    const struct {
        const char* module;
        int type, answer, addressKind;
    } cases[] = {
        {"memplainv10000", 0, 8, 4010},  // the address kind has no width
        {"memplainv10000", 0, 8, 4011},  // 17 bits
        {"memlistsv10000", 2, 0, 4000},
        {"memlistsv10000", 2, 17, 4000},
    };
    for (const auto& c : cases) {
        hosts.clear();
        readers.clear();
        doc.buses.clear();
        // Emptied for each case, so the comparison below proves exactly one message per refused
        // bus.
        boxes.clear();
        Settings s;
        s.busType = c.type;
        s.addressModeAnswer = c.answer;
        s.plainAddressKind = c.addressKind;
        AddBus(c.module, s);
        EXPECT_FALSE(model.Refresh()) << c.module << " " << c.answer;
        EXPECT_EQ(boxes, std::vector<std::string>{kLengthMessage});
        // A refused bus leaves neither a table nor a current table behind.
        EXPECT_TRUE(model.BusTables().empty());
        EXPECT_EQ(model.GetCurrentTable(), nullptr);
    }
    // A single-address bus needs no width.
    hosts.clear();
    readers.clear();
    doc.buses.clear();
    boxes.clear();
    Settings s;
    // The same answer of 0 that fails for type 2 is accepted for the default type 44. With no
    // width there is no upper end of the range, so the table stops at the data row and the label
    // 0X0 is not padded.
    s.addressModeAnswer = 0;
    AddBus("memlistsv10000", s);
    EXPECT_TRUE(model.Refresh());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Layout(Table()), (Rows{"G:...Unused:0X0~0X2F", "D:0X30"}));  // no trailing gap
}
