// Text, signal and extra result lists; kind lists; record table; field-kind classes.
#include <gtest/gtest.h>

#include <string>

#include "busmodule/bus_lists.h"
#include "busmodule/bus_module.h"
#include "busmodule/mem_record_table.h"
#include "busmodule/packet_page.h"

TEST(DecodedTextList, TextsAreCutAt127AndCopiedInOrder)
{
    DecodedTextList list;
    // 127 characters are the longest text that is kept whole; the second text has 130 and loses
    // its last three.
    const std::string full(127, 'a');
    EXPECT_EQ(list.AddText(full.c_str()), 0);
    EXPECT_EQ(list.AddText((full + "bcd").c_str()), 1);
    EXPECT_EQ(list.GetText(0), full);
    EXPECT_EQ(list.GetText(1), full);
    // An index past the end reads as an empty text.
    EXPECT_EQ(list.GetText(2), "");
    DecodedTextList host;
    // Shows that CopyFrom appends: an empty source leaves this entry alone, and two more texts
    // make three, the last at index 2.
    host.AddText("kept");
    DecodedTextList empty;
    host.CopyFrom(empty);
    EXPECT_EQ(host.GetCount(), 1);
    host.CopyFrom(list);
    EXPECT_EQ(host.GetCount(), 3);
    EXPECT_EQ(host.GetText(2), full);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(BusSignalList, GroupsOwnTheirSignals)
{
    BusSignalList list;
    // The index returned is what AddSignal takes as its first argument.
    EXPECT_EQ(list.AddGroup("CAN BUS2.0"), 0);
    EXPECT_TRUE(list.AddSignal(0, "CAN", 3));
    EXPECT_FALSE(list.AddSignal(1, "none", 0)); // no such group
    // A fatal check, because the lines below read through this pointer.
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_STREQ(list.GetAt(0)->m_szName, "CAN BUS2.0");
    EXPECT_EQ(list.GetAt(0)->m_items[0]->m_nChannel, 3);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(CBusItemList, DeepCopyPutsABlankBeforeEveryText)
{
    auto* table = new CBusItemTable;
    table->SetColumnCount(5);
    // Two rows of five cells, each with its own letter, so a cell copied to the wrong place would
    // show.
    table->AddRow({"a", "b", "c", "d", "e"});
    table->AddRow({"f", "g", "h", "i", "j"});
    table->UpdateRowCount();
    table->SetName("T");
    auto* group = new CBusItemGroup;
    group->SetName("G");
    group->Add(table);
    group->GetTableCount();
    CBusItemList source;
    source.Add(group);

    CBusItemList copy;
    // This group comes before the copy, so the copied one must land at index 1.
    copy.Add(new CBusItemGroup);
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetCount(), 2); // groups already there stay in front
    const CBusItemTable* t = copy.GetAt(1)->GetAt(0);
    ASSERT_NE(t, nullptr);
    // Cells are kept row by row in one flat vector: 2 rows by 5 columns make 10, and index 9 is
    // the last cell of the second row.
    ASSERT_EQ(t->m_cells.size(), 10u);
    EXPECT_EQ(t->m_cells[0], " a");
    EXPECT_EQ(t->m_cells[9], " j");
    EXPECT_EQ(t->m_nRows, 2);
    EXPECT_EQ(copy.GetAt(1)->GetName(), "G");
    // An index outside the list gives null on either side.
    EXPECT_EQ(copy.GetAt(2), nullptr);
    EXPECT_EQ(copy.GetAt(-1), nullptr);
}

TEST(KindLists, SizedByTheHostFilledInPlace)
{
    CBusCodeQuery query;
    // Set to non-zero values first, so that Clear has something to reset.
    query.m_bOverride = 1;
    query.m_nCount[2] = 3;
    query.Clear();
    EXPECT_EQ(query.m_bOverride, 0);
    EXPECT_EQ(query.m_nCount[2], 0);

    CBusCodeLists lists;
    lists.SetList3Size(2);
    BusKindArray<uint16_t>* l3 = lists.List(3);
    ASSERT_EQ(l3->Size(), 2);
    l3->m_pFirst[0] = 4000; // what a module writes
    // m_pLast points one past the last entry in use, so moving it shortens the list without
    // touching the storage, which ends at m_pEnd.
    l3->m_pLast = l3->m_pFirst + 1; // and it may shorten the list
    EXPECT_TRUE(lists.ContainsInList3(4000));
    EXPECT_FALSE(lists.ContainsInList3(0)); // the dropped code
    EXPECT_FALSE(lists.ContainsInList1(4000));
    l3->m_pLast = l3->m_pEnd + 5; // out of order: reads as empty
    EXPECT_FALSE(lists.ContainsInList3(4000));
    // Lists are numbered from 1 to 4; another number gives null.
    EXPECT_EQ(lists.List(5), nullptr);
    lists.Clear();

    CMemKindLists mem;
    mem.SetAddressKindCount(3);
    // The second argument of IsAddressKind is how many entries to look at. The kind sits in slot
    // 1, so it is found with 2 but not with 0 or 1, and 99 is held to the size of the list.
    mem.m_address.m_pFirst[1] = 4001;
    EXPECT_FALSE(mem.IsAddressKind(4001, 0));
    EXPECT_FALSE(mem.IsAddressKind(4001, 1));
    EXPECT_TRUE(mem.IsAddressKind(4001, 2));
    EXPECT_TRUE(mem.IsAddressKind(4001, 99));
    mem.Clear();
    EXPECT_EQ(mem.m_address.Size(), 0);
}

TEST(CMemRecordTable, SortsAndDistinctTexts)
{
    CMemRecordTable t;
    t.Add(5, 50, 1, "e");
    // With a single record both ends read as 0, although its key is 5.
    EXPECT_EQ(t.GetFirstKey(), 0u);
    EXPECT_EQ(t.GetLastKey(), 0u);
    t.Add(3, 30, 2, "c");
    t.Add(9, 90, 3, "i");
    t.Add(3, 31, 4, "c2");
    // Four records are stored, so index 4 is just past the end and falls back to the last one
    // added, whose key is 3.
    EXPECT_EQ(t.GetKeyAt(4), 3u); // one behind the end: the last key
    t.SortByKey();
    EXPECT_EQ(t.m_keys, (std::vector<uint32_t>{3, 3, 5, 9}));
    // Each value is its key times ten, or one more, so dividing by ten shows that the values moved
    // with their keys. The order of the two records with key 3 is left open.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.m_values[static_cast<size_t>(i)] / 10, t.m_keys[static_cast<size_t>(i)]);
    EXPECT_EQ(t.m_texts[3], "i");

    CMemRecordTable u;
    // The two records with key 7 carry the same text, so it does not matter to the checks which of
    // them is dropped.
    for (uint32_t k : {7u, 2u, 7u})
        u.Add(k, 0, 0, k == 2 ? "A" : "B");
    u.SortUniqueKeys();
    EXPECT_EQ(u.m_keys, (std::vector<uint32_t>{2, 7}));
    EXPECT_EQ(u.GetCount(), 2);
    EXPECT_EQ(u.BuildDistinctTexts(), 2);
    EXPECT_EQ(u.m_distinctTexts, (std::vector<std::string>{"A", "B"}));
}

TEST(FieldKind, ClassesByRangeWithInclusiveBounds)
{
    // The cases probe the edges of each range: 3998 is still an event, while 3999, 4999 and 5999
    // belong to no class of their own.
    struct Case {
        int kind;
        FieldKindClass cls;
    } cases[] = {
        {0, FieldKindClass::DescriptionColour}, {1, FieldKindClass::Idle}, {2, FieldKindClass::Other},
        {3000, FieldKindClass::Event}, {3998, FieldKindClass::Event}, {3999, FieldKindClass::Other},
        {4000, FieldKindClass::Value}, {4999, FieldKindClass::Other}, {5000, FieldKindClass::NamedText},
        {5299, FieldKindClass::Other}, {5341, FieldKindClass::Text}, {5599, FieldKindClass::Other},
        {5600, FieldKindClass::ValueWithText}, {5998, FieldKindClass::ValueWithText}, {5999, FieldKindClass::Other},
        {0x10000 + 4000, FieldKindClass::Value},
    };
    // The last case is 69536, which must class like 4000: only the low 16 bits count.
    for (const Case& c : cases)
        EXPECT_EQ(FieldKindClassOf(c.kind), c.cls) << c.kind;
}

TEST(PacketPage, ItemsHiddenKindsAndTheDescriptionLine)
{
    static constexpr uint16_t kData[] = {4000};
    static constexpr uint16_t kParity[] = {3002, 3003};
    static constexpr uint16_t kDescribe[] = {0};
    static constexpr uint16_t kHidden[] = {1, 3000};
    // Each item holds a caption, its kinds, whether it is shown at first, and its colour. The
    // third has no caption and covers kind 0, which is the description line.
    static constexpr PacketPageItem kItems[] = {
        {"Data", kData, 1, 0x11}, {"Parity", kParity, 0, 0x22}, {nullptr, kDescribe, 1, 0x33}};
    PacketPage page(kItems, kHidden);
    struct Case {
        uint16_t kind;
        bool shown;
        const char* caption; // what GetPacketItemCaption leaves in "old"
        int32_t colour;      // -1: left alone
    } cases[] = {
        {4000, true, "Data", 0x11}, {3003, false, "Parity", 0x22}, {0, true, "old", 0x33},
        {1, false, "old", -1},      {3000, false, "old", -1},      {5000, true, "old", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(page.IsShown(c.kind), c.shown);
        // Preset so that an unwritten caption can be told apart. Kind 0 belongs to an item without
        // a caption, and 5000 to none at all, so both must leave "old" in place.
        char text[kPacketItemTextSize] = "old";
        page.Caption(c.kind, text);
        EXPECT_STREQ(text, c.caption);
        int32_t colour = -1;
        // Direction 0 reads the colour into the variable; a kind without an item leaves the -1
        // there.
        page.Colour(c.kind, &colour, 0);
        EXPECT_EQ(colour, c.colour);
    }
    EXPECT_TRUE(page.DescribeShown());
    // Direction 1 stores the caller's colour; a reset brings the defaults back.
    int32_t colour = 0x44;
    // Kinds 3002 and 3003 belong to the same item, so a colour stored through one must come back
    // through the other.
    page.Colour(3002, &colour, 1);
    page.Colour(3003, &colour, 0);
    EXPECT_EQ(colour, 0x44);
    // Item 2 is the one that covers kind 0, so hiding it switches off the description line.
    page.ShownOf(2) = 0;
    EXPECT_FALSE(page.DescribeShown());
    page.Reset();
    page.Colour(3003, &colour, 0);
    EXPECT_EQ(colour, 0x22);
    EXPECT_TRUE(page.DescribeShown());
}

TEST(PacketPage, RadixAnswersWriteOnlyWhatTheHostSized)
{
    static constexpr uint16_t kKinds[] = {4000, 4001, 4002};
    // The number in the choice picks the list: 2 fills list 3, 0 fills list 1, and 9 fits none.
    // The counters give the three kinds wanted even if the host then makes room for only two.
    // Without a choice the flag is 0 and all four lists end up empty.
    struct Case {
        RadixChoice choice;
        int hostSize;           // entries the host gave every list
        int kept[4];            // entries left in lists 1..4
        int counts[4];          // the query's counters
        uint8_t flag;
    } cases[] = {
        {{true, 2, kKinds}, 3, {0, 0, 3, 0}, {0, 0, 3, 0}, 1},
        {{true, 0, kKinds}, 2, {2, 0, 0, 0}, {3, 0, 0, 0}, 1}, // only two fit: the third is dropped
        {{true, 9, kKinds}, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 1}, // no such base: every list emptied
        {{false, 1, kKinds}, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        CBusCodeQuery query;
        // Starts at a value that is neither 0 nor 1, so the check proves the flag is written in
        // both directions.
        query.m_bOverride = 7;
        AnswerDisplayRadix(c.choice, query);
        EXPECT_EQ(query.m_bOverride, c.flag);
        CBusCodeLists lists;
        // Stands in for the host, which gives each list its storage before the kinds are filled
        // in.
        for (int l = 1; l <= 4; ++l)
            lists.SetListSize(l, c.hostSize);
        // The addresses are noted before the call so that a list moved to new storage would be
        // noticed.
        uint16_t* const blocks[4] = {lists.m_list1.m_pFirst, lists.m_list2.m_pFirst, lists.m_list3.m_pFirst,
                                     lists.m_list4.m_pFirst};
        AnswerRadixKindLists(c.choice, lists);
        for (int l = 1; l <= 4; ++l) {
            SCOPED_TRACE(l);
            EXPECT_EQ(query.m_nCount[l - 1], c.counts[l - 1]);
            BusKindArray<uint16_t>& list = *lists.List(l);
            ASSERT_EQ(list.Size(), c.kept[l - 1]);
            EXPECT_EQ(list.m_pFirst, blocks[l - 1]); // written in place, never reallocated
            // What remains must be the first kinds in their given order, so a short list loses
            // entries from its end.
            for (int k = 0; k < list.Size(); ++k)
                EXPECT_EQ(list.At(k), kKinds[k]);
        }
    }
}
