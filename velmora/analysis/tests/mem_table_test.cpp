// The Memory Analyzer's records, row factories, value texts and the record table.
#include <gtest/gtest.h>

#include "busmodule/mem_record_table.h"
#include "mem_table.h"

using namespace velmora;

// Checks that indexes of -1 and of the count give null, and that ClearData resets what a capture
// filled in while it keeps what the layout set.
TEST(MemTable, RowAndCellLookupsGiveNullOutsideAndClearDataKeepsAddresses)
{
    CMemGroupTable t;
    t.dataBits = 8;
    for (int r = 0; r < 2; ++r) {
        auto row = std::make_unique<CMemRow>();
        row->cells.resize(4);
        for (int c = 0; c < 4; ++c) {
            // Numbers the cells 0 to 7, so row 1, cell 2 has address 6.
            row->cells[size_t(c)].dataSlot.address = r * 4 + c;
            row->cells[size_t(c)].addressSlot.text = "label";
        }
        t.AddRow(std::move(row));
    }
    EXPECT_EQ(t.rowCount, 2);
    EXPECT_EQ(t.GetRow(-1), nullptr);
    EXPECT_EQ(t.GetRow(2), nullptr);
    EXPECT_EQ(t.GetRow(0)->GetCell(-1), nullptr);
    EXPECT_EQ(t.GetRow(0)->GetCell(4), nullptr);

    // This reference is held across ClearData, which has to reset the slot in place for the checks
    // below to see it.
    CMemSlot& d = t.GetRow(1)->GetCell(2)->dataSlot;
    d = {true, true, 1, 1, "0X12", 6, 0xC8C8C8};
    t.GetRow(1)->GetCell(2)->addressSlot.hasData = true;
    t.SetSelection(3, 9);
    t.ClearData();
    EXPECT_EQ(d.text, "");
    EXPECT_FALSE(d.hasData);
    EXPECT_FALSE(d.changed);
    // A kind of -1 marks a slot without a direction, and white is the colour of an unmarked cell.
    EXPECT_EQ(d.kind, -1);
    EXPECT_EQ(d.color, 0xFFFFFFu);
    EXPECT_EQ(d.address, 6);
    // Only the data slot is emptied. The address slot belongs to the layout and keeps both its
    // flag and its text.
    EXPECT_TRUE(t.GetRow(1)->GetCell(2)->addressSlot.hasData);
    EXPECT_EQ(t.GetRow(1)->GetCell(2)->addressSlot.text, "label");
    EXPECT_EQ(t.GetSelFirst(), -1);
    EXPECT_EQ(t.GetSelLast(), -1);
}

// Covers the prefix that gap rows get and which row FindFirstDataRow picks.
TEST(MemTable, RowFactoriesAndFirstDataRow)
{
    auto gap = NewGapRow("0X0010~0X001F", 1);
    EXPECT_TRUE(gap->isGap);
    EXPECT_EQ(gap->gapText, "...Unused:0X0010~0X001F");
    // A text that already has the prefix is taken as it is, so passing a gap text through the
    // factory again does not double it.
    EXPECT_EQ(NewGapRow(gap->gapText, 1)->gapText, "...Unused:0X0010~0X001F");
    EXPECT_EQ(NewGapRow("unused", 1)->gapText, "...Unused:unused"); // case-sensitive
    auto caption = NewCaptionRow("CE1", 3);
    EXPECT_TRUE(caption->isCaption);
    EXPECT_EQ(caption->caption, "CE1");
    EXPECT_EQ(caption->GetCellCount(), 3);

    CMemGroupTable t;
    EXPECT_EQ(FindFirstDataRow(t), nullptr);
    t.AddRow(NewCaptionRow("only", 1));
    // With nothing but a caption in the table, row 0 is given instead of null.
    EXPECT_EQ(FindFirstDataRow(t), t.GetRow(0));
    t.AddRow(NewGapRow("x", 1));
    t.AddRow(std::make_unique<CMemRow>());
    // The first row that is neither caption nor gap is chosen, even when it has no cells.
    EXPECT_EQ(FindFirstDataRow(t), t.GetRow(2));
}

TEST(MemTable, KindListsCompareTheLow16BitsOnly)
{
    BusKindArray<uint32_t> list;
    list.Resize(2);
    // The upper half of the first code is set and its low 16 bits are 4001, so it must count as
    // 4001.
    const uint32_t codes[] = {0x7FFF0000u + 4001, 3000};
    list.FillInPlace(codes);
    EXPECT_TRUE(IsKindInList(list, 4001));
    EXPECT_TRUE(IsKindInList(list, 3000));
    EXPECT_FALSE(IsKindInList(list, 4000));
    EXPECT_EQ(KindAt(list, 0), 4001);
    // Index 2 is one past the end of the list; -1 stands for no kind.
    EXPECT_EQ(KindAt(list, 2), -1);
}

TEST(MemTable, CellWidthsValueTextsAndPowersOfTwo)
{
    // The expected widths fit (digits + 2) * charWidth + 29, where digits is bits / 4 rounded up.
    // For 10 bits and a character width of 6 that is (3 + 2) * 6 + 29 = 59.
    const struct {
        int bits, charWidth, pixels;
    } widths[] = {{8, 6, 53}, {10, 6, 59}, {16, 7, 71}, {0, 6, 41}};
    for (const auto& w : widths) {
        CMemGroupTable t;
        t.dataBits = w.bits;
        t.SetCharWidth(w.charWidth);
        EXPECT_EQ(t.cellPixelWidth, w.pixels) << w.bits;
    }
    EXPECT_EQ(CMemGroupTable().cellPixelWidth, 57);

    // The bit width sets the least number of hex digits, bits / 4 rounded up: 31 at 10 bits gives
    // 0X01F. A larger value is not cut, as 0x1234 at 8 bits shows, and -1 is printed as an
    // unsigned 64-bit number.
    const struct {
        int64_t v;
        int bits;
        const char* text;
    } texts[] = {{31, 10, "0X01F"}, {0x1234, 8, "0X1234"}, {5, 7, "0X05"}, {0, 16, "0X0000"},
                 {0xAB, 0, "0XAB"},  {0xFFFF, 16, "0XFFFF"}, {-1, 8, "0XFFFFFFFFFFFFFFFF"}};
    for (const auto& c : texts)
        EXPECT_EQ(FormatValue(c.v, c.bits), c.text) << c.v << " " << c.bits;

    // An exponent of zero or less gives 0 and not 1. Exponents of 64 and 200, whose powers do not
    // fit an int64_t, give INT64_MAX instead of overflowing.
    EXPECT_EQ(PowerOfTwo(0), 0);
    EXPECT_EQ(PowerOfTwo(-3), 0);
    EXPECT_EQ(PowerOfTwo(1), 2);
    EXPECT_EQ(PowerOfTwo(16), 65536);
    EXPECT_EQ(PowerOfTwo(62), int64_t{1} << 62);
    EXPECT_EQ(PowerOfTwo(64), INT64_MAX);
    EXPECT_EQ(PowerOfTwo(200), INT64_MAX);
    EXPECT_EQ(HexSuffix(0x1A), ":0X1A");
}

// Address 1 occurs in both groups, so the lookups show that the caption decides which cell is
// found. Comparing pointers proves that the table's own cell is returned and not a copy.
TEST(MemTable, GroupCellLookupStopsAtTheNextCaption)
{
    CMemGroupTable t;
    auto data = [](std::initializer_list<int64_t> addresses) {
        auto row = std::make_unique<CMemRow>();
        for (int64_t a : addresses) {
            CMemCell c;
            c.dataSlot.address = a;
            row->AddCell(c);
        }
        return row;
    };
    t.AddRow(NewCaptionRow("CE1", 1));
    t.AddRow(data({0, 1}));
    t.AddRow(NewGapRow("0X02~0X0F", 1));
    t.AddRow(NewCaptionRow("CE2", 1));
    t.AddRow(data({1, 2}));
    const std::string ce1 = "CE1", ce2 = "CE2", ce3 = "CE3";
    EXPECT_EQ(t.FindGroupCell(&ce1, 1), &t.GetRow(1)->cells[1]);
    EXPECT_EQ(t.FindGroupCell(&ce1, 2), nullptr);
    EXPECT_EQ(t.FindGroupCell(&ce2, 1), &t.GetRow(4)->cells[0]);
    EXPECT_EQ(t.FindGroupCell(&ce3, 1), nullptr);
    // A null caption searches the whole table and gives the first hit, here the one in CE1.
    EXPECT_EQ(t.FindGroupCell(nullptr, 1), &t.GetRow(1)->cells[1]);
    EXPECT_EQ(t.FindGroupCell(nullptr, 2), &t.GetRow(4)->cells[1]);
    t.AddRow(data({7}));
    EXPECT_EQ(t.FindGroupCell(&ce2, 7), &t.GetRow(5)->cells[0]);
}

TEST(MemRecordTable, KeysNamesAndSortKeepTheColumnsTogether)
{
    CMemRecordTable t;
    EXPECT_EQ(t.GetKey(0), 0u);
    // The index is added to the value so that equal keys can be told apart: the values are 90, 31,
    // 72 and 33.
    for (uint32_t k : {9u, 3u, 7u, 3u})
        t.Add(k, k * 10 + t.GetCount(), static_cast<uint16_t>(k), k == 3 ? "b" : "a");
    EXPECT_EQ(t.GetKey(-1), 0u);
    EXPECT_EQ(t.GetKey(1), 3u);
    // An index past the end gives the last key, while a negative index or an empty table gives 0.
    EXPECT_EQ(t.GetKey(4), 3u);
    EXPECT_EQ(t.GetKey(40), 3u);
    t.SortByKey();
    EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{3, 3, 7, 9}));
    // The two rows with key 3 keep their order, 31 before 33, and values and flags move along with
    // their keys.
    EXPECT_EQ(t.m_values, (std::vector<int64_t>{31, 33, 72, 90}));
    EXPECT_EQ(t.m_flags, (std::vector<uint16_t>{3, 3, 7, 9}));
    EXPECT_EQ(t.CollectNames(), 2);
    EXPECT_EQ(t.m_distinctTexts, (std::vector<std::string>{"a", "b"}));
    t.UniqueKeys();
    EXPECT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{3, 7, 9}));
    // UniqueKeys shortens only the key column. Afterwards an index into the keys no longer matches
    // the same index in the values, so the other columns must be read before it.
    EXPECT_EQ(t.m_values.size(), 4u);
    CMemRecordTable copy;
    copy.CopyFrom(t);
    EXPECT_EQ(copy.m_keys, t.m_keys);
    EXPECT_EQ(copy.m_nDistinctTexts, 2);
}
