// The Memory Analyzer's fill passes (position and alteration mode, plain and
// kind-list buses), its decode range and idle records, and the packet steps.
#include <random>

#include "mem_fixture.h"

using namespace memtest;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kAlteration = 0xC8C8C8;

class MemFill : public MemFixture {
protected:
    // A plain 8-bit bus with these records, tables built, position mode.
    FakeMemBus& Plain(const std::vector<std::pair<int16_t, int64_t>>& records, bool alteration = false)
    {
        // The 8-bit address gives cells for 0 to 255, which is the range the wrapping cases depend
        // on. The returned reference points into the fixture's deque, so it survives further
        // NewBus calls but ends with buses.clear().
        FakeMemBus& b = PlainBus(8);
        b.SetRecords(records);
        model.showAlteration = alteration;
        Build();
        return b;
    }
};

} // namespace

TEST_F(MemFill, PositionModeShowsTheTransactionAtThePosition)
{
    Plain({{kStart, 0}, {kAddr, 0x10}, {kWrite, 0}, {kData, 0xAA}, {kData, 0xBB}, {kStop, 0},
           {kStart, 0}, {kRead, 0}, {kData, 0x11}, {kStop, 0}});
    CMemGroupTable& t = Table();
    // 35 lies between the write record and the first data record, so the whole transaction of
    // records 0 to 5 must show, including the data after the position.
    ASSERT_TRUE(model.GoToPosition(35));
    EXPECT_EQ(Shown(t), (std::map<int64_t, std::string>{{0x10, "0XAA"}, {0x11, "0XBB"}}));
    EXPECT_EQ(Slot(t, 0x10)->kind, 1);
    // Row 1 begins at address 0x10, so its first cell is the one Slot finds for 0x10. The fill
    // marks the address slot as well as the data slot.
    EXPECT_TRUE(t.GetRow(1)->cells[0].addressSlot.hasData);
    EXPECT_EQ(t.GetRow(1)->cells[0].addressSlot.address, 0x10);
    // The selection holds record indexes, not positions: 0 is the start record and 5 the stop
    // record, both included.
    EXPECT_EQ(t.GetSelFirst(), 0);
    EXPECT_EQ(t.GetSelLast(), 5);
    EXPECT_GT(redraws, 0);

    // Inside the shown transaction nothing changes.
    t.GetRow(1)->cells[0].dataSlot.text = "kept";
    // 55 falls behind record 4, still within the selection 0 to 5. A refill would write 0XAA over
    // the planted text, so "kept" can survive only if the pass leaves the table alone.
    EXPECT_TRUE(model.GoToPosition(55));
    EXPECT_EQ(Slot(t, 0x10)->text, "kept");

    // A data record before any address record goes to address 0, 1, ...
    ASSERT_TRUE(model.GoToPosition(90));
    // The second transaction has no address record. Its byte lands at 0 rather than after 0x11,
    // which shows that position mode does not carry the counter over from the earlier transaction.
    EXPECT_EQ(Shown(t), (std::map<int64_t, std::string>{{0, "0X11"}}));
    EXPECT_EQ(Slot(t, 0)->kind, 0);
    EXPECT_EQ(t.GetSelFirst(), 6);
}

TEST_F(MemFill, OpenTransactionsWrapAndIdleRecords)
{
    Plain({{kStart, 0}, {kAddr, 0xFF}, {kData, 1}, {kData, 2}, {kData, 3}, {1, 0}, {kData, 4}});
    CMemGroupTable& t = Table();
    ASSERT_TRUE(model.GoToPosition(30));
    // The counter wraps from 255 to 0; the idle record closes the transaction.
    EXPECT_EQ(Shown(t), (std::map<int64_t, std::string>{{0xFF, "0X01"}, {0, "0X02"}, {1, "0X03"}}));
    // An idle record empties the table.
    ASSERT_TRUE(model.GoToPosition(60));
    EXPECT_TRUE(Shown(t).empty());
    // -2 in both ends stands for an idle record under the position. It differs from the pair (r,
    // r), used below when the search finds no packet start, and from the -1 that alteration mode
    // leaves in the first end.
    EXPECT_EQ(t.GetSelFirst(), -2);
    EXPECT_EQ(t.GetSelLast(), -2);
    // After it, no packet start before an idle record: nothing found, selection (r, r).
    ASSERT_TRUE(model.GoToPosition(70));
    EXPECT_TRUE(Shown(t).empty());
    EXPECT_EQ(t.GetSelFirst(), 6);
    EXPECT_EQ(t.GetSelLast(), 6);

    // A transaction still open at the last record ends there.
    buses.clear();
    // The document keeps raw pointers to the elements of buses, so both lists have to be emptied
    // together before a new bus is added; otherwise the next collection would follow dangling
    // pointers.
    doc.buses.clear();
    Plain({{kStart, 0}, {kAddr, 5}, {kData, 1}, {kData, 2}});
    ASSERT_TRUE(model.GoToPosition(20));
    // The table is fetched again here because t was taken from the tables of the earlier build.
    EXPECT_EQ(Shown(Table()), (std::map<int64_t, std::string>{{5, "0X01"}, {6, "0X02"}}));
    EXPECT_EQ(Table().GetSelLast(), 3);
}

TEST_F(MemFill, APositionOutsideTheDecodeRangeClearsTheBusTablesInEitherMode)
{
    Plain({{kStart, 0}, {kAddr, 1}, {kData, 7}, {kStop, 0}});
    model.ImportedTables().push_back(std::make_unique<CMemGroupTable>());
    auto imported = NewCaptionRow("kept", 1);
    model.ImportedTables()[0]->AddRow(std::move(imported));
    // The range covers the four records exactly, from 10 to 40, so 41 and 5 below lie just outside
    // it on either side.
    SetRange(10, 40);
    ASSERT_TRUE(model.GoToPosition(20));
    EXPECT_EQ(Shown(Table()).size(), 1u);
    // Leaving the range returns false and empties the bus table, while the imported table keeps
    // its row: it belongs to no bus and must not be cleared with them.
    EXPECT_FALSE(model.GoToPosition(41));
    EXPECT_TRUE(Shown(Table()).empty());
    EXPECT_EQ(model.ImportedTables()[0]->GetRowCount(), 1);

    model.showAlteration = true;
    model.ShowAlteration();
    EXPECT_EQ(Shown(Table()).size(), 1u);
    // False has two meanings here. At 20, inside the range, alteration mode refuses to follow the
    // position and the cell stays; at 5, outside it, the same result comes with a cleared table.
    EXPECT_FALSE(model.GoToPosition(20));  // alteration mode keeps its view
    EXPECT_EQ(Shown(Table()).size(), 1u);
    EXPECT_FALSE(model.GoToPosition(5));
    EXPECT_TRUE(Shown(Table()).empty());
}

TEST_F(MemFill, AlterationModeMarksWritesAndChangesButNotAFirstRead)
{
    Plain({{kStart, 0}, {kAddr, 1}, {kRead, 0}, {kData, 5}, {kWrite, 0}, {kData, 6}, {kStop, 0},
           {kStart, 0}, {kAddr, 1}, {kRead, 0}, {kData, 5}, {kData, 7}, {kStop, 0}},
          true);
    ASSERT_TRUE(model.ShowAlteration());
    const CMemGroupTable& t = Table();
    // Address 1 is read as 5 in both transactions. The first read fills an empty cell and the
    // second finds the same text, so neither counts as a change.
    const CMemSlot& first = *Slot(t, 1);
    EXPECT_EQ(first.text, "0X05");
    EXPECT_FALSE(first.changed);
    EXPECT_EQ(first.color, kWhite);
    EXPECT_EQ(first.kind, 0);
    // The write has no address record of its own; it goes to 2 because the counter moved on after
    // the read at 1. The kind ends as 0 since the last access was a read, though the mark from the
    // write remains.
    const CMemSlot& second = *Slot(t, 2);
    EXPECT_EQ(second.text, "0X07");  // first written (marked), then read with another value
    EXPECT_TRUE(second.changed);
    EXPECT_EQ(second.color, kAlteration);
    EXPECT_EQ(second.kind, 0);
    EXPECT_EQ(t.GetSelFirst(), -1);
}

// Random record streams are run through both modes and compared with two simple replays written
// out here. The streams need not be well formed: stops without starts, data before an address and
// idle records in odd places are all possible, and the replays define what the model must show for
// them.
TEST_F(MemFill, PlainPassesAgreeWithAPerAddressReplay)
{
    // The fixed seed and plain remainders, rather than a library distribution, give the same
    // streams on each platform, so a round number in a failure message can be reproduced.
    std::mt19937 rng(71);
    const int16_t kinds[] = {kStart, kAddr, kRead, kWrite, kData, kData, kData, kStop, 1};
    for (int round = 0; round < 40; ++round) {
        buses.clear();
        doc.buses.clear();
        std::vector<std::pair<int16_t, int64_t>> recs;
        const int n = 5 + int(rng() % 60);
        for (int i = 0; i < n; ++i)
            recs.push_back({kinds[rng() % 9], int64_t(rng() % 256)});
        FakeMemBus& bus = Plain(recs, true);
        ASSERT_TRUE(model.ShowAlteration());

        // Alteration replay over every record.
        struct Want {
            std::string text;
            bool changed = false;
            uint32_t color = kWhite;
        };
        std::map<int64_t, Want> want;
        // Neither the counter nor the direction is reset at a start, stop or idle record: this
        // replay runs across transactions. Data after a stop goes on at the next address with the
        // last direction, unlike the position replay below, where the address restarts at 0.
        int64_t counter = 0;
        int dir = 0;
        for (const auto& [k, v] : recs) {
            if (k == kAddr)
                counter = v;
            else if (k == kRead)
                dir = 0;
            else if (k == kWrite)
                dir = 1;
            else if (k == kData) {
                const std::string t = FormatValue(v, 8);
                Want& w = want[counter];
                // An equal value leaves the mark and colour as they were. So a first read of 5
                // followed by a write of 5 stays unmarked, while a first write of 5 is marked at
                // once. After a mark is set, no later value takes it away.
                if (w.text != t) {
                    w.changed = !w.text.empty() || dir == 1;
                    if (w.changed)
                        w.color = kAlteration;
                    w.text = t;
                }
                counter = (counter + 1) % 256;
            }
        }
        // All 256 cells are checked, not just the ones that received data, so a value put at a
        // wrong address fails as an unexpected text.
        for (int64_t a = 0; a < 256; ++a) {
            const CMemSlot& s = *Slot(Table(), a);
            auto it = want.find(a);
            ASSERT_EQ(s.text, it == want.end() ? "" : it->second.text) << round << " @" << a;
            if (it != want.end()) {
                EXPECT_EQ(s.changed, it->second.changed) << round << " @" << a;
                EXPECT_EQ(s.color, it->second.color) << round << " @" << a;
            }
        }

        // Position replay at every record: the transaction from the packet start before it.
        model.showAlteration = false;
        for (int r = 0; r < n; ++r) {
            // Emptying the table before each step makes the comparison depend on this call alone,
            // not on values left by the previous record.
            Table().ClearData();
            model.GoToPosition(bus.GetRecordPos(r));
            std::map<int64_t, std::string> shown;
            int first = -1;
            // The walk back starts at r itself and passes over stop records; only a start or an
            // idle record ends it. A data record after a stop therefore still belongs to the start
            // before that stop.
            if (recs[size_t(r)].first != 1)
                for (int i = r; i >= 0; --i) {
                    if (recs[size_t(i)].first == kStart) {
                        first = i;
                        break;
                    }
                    if (recs[size_t(i)].first == 1)
                        break;
                }
            if (first >= 0) {
                // The end is searched from r + 1, not from the start record. With start, address,
                // data, stop, start at records 0 to 4 and r = 3, the stop under the position is
                // passed over and last becomes 4. Without a later end record, the last record of
                // the stream closes the range.
                int last = n - 1;
                for (int j = r + 1; j < n; ++j)
                    if (recs[size_t(j)].first == kStop || recs[size_t(j)].first == 1 || recs[size_t(j)].first == kStart) {
                        last = j;
                        break;
                    }
                int64_t c = 0;
                // The end record is included, which is harmless for a stop, start or idle record
                // because none of them carries data. If an address occurs twice in the range, the
                // later value wins.
                for (int j = first; j <= last; ++j) {
                    const auto& [k, v] = recs[size_t(j)];
                    if (k == kAddr)
                        c = v;
                    else if (k == kData) {
                        shown[c] = FormatValue(v, 8);
                        c = (c + 1) % 256;
                    }
                }
            }
            ASSERT_EQ(Shown(Table()), shown) << round << " record " << r;
        }
    }
}

TEST_F(MemFill, PacketStepsMoveTheReactionBarAndTheView)
{
    // Packet starts at records 0, 4 and 8 (the last one).
    Plain({{kStart, 0}, {kAddr, 1}, {kData, 1}, {kStop, 0}, {kStart, 0}, {kAddr, 2}, {kData, 2}, {kStop, 0},
           {kStart, 0}});
    const std::string first = "It has been the first Packet!", last = "It has been the last Packet!";
    // Each case names the step to call, the view centre before it, the position the reaction bar
    // must take and the messages expected. The "first" message can come with a move, as from 50 to
    // 10, or without one, as from 10.
    const struct {
        void (velmora::CMemAnalyzerModel::*step)();
        double center;
        double moved;  // -1: not moved
        std::vector<std::string> messages;
    } cases[] = {
        {&velmora::CMemAnalyzerModel::OnPrevPacket, 50, 10, {first}},   // skips the start under the centre
        {&velmora::CMemAnalyzerModel::OnPrevPacket, 90, 50, {}},
        {&velmora::CMemAnalyzerModel::OnPrevPacket, 10, -1, {first}},
        {&velmora::CMemAnalyzerModel::OnPrevPacket, 5, -1, {}},          // no record at or before the centre
        {&velmora::CMemAnalyzerModel::OnNextPacket, 50, 90, {last}},     // the next start is the last record
        {&velmora::CMemAnalyzerModel::OnNextPacket, 10, 50, {}},
        {&velmora::CMemAnalyzerModel::OnNextPacket, 5, 10, {}},
        {&velmora::CMemAnalyzerModel::OnFirstPacket, 70, 10, {}},
        {&velmora::CMemAnalyzerModel::OnLastPacket, 30, 90, {}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // -1 serves as a mark no record position can equal, so a bar that was not moved can be
        // told from one moved to a start.
        doc.bars[1].second = -1;
        doc.center = c.center;
        // Set before each step so the check after it proves that the step clears the flag, even
        // when nothing moves.
        model.findFrame = true;
        (model.*c.step)();
        EXPECT_FALSE(model.findFrame);
        EXPECT_EQ(doc.bars[1].second, c.moved) << c.center;
        // A move takes the view centre along with the bar; otherwise the centre must keep its old
        // value.
        EXPECT_EQ(doc.center, c.moved < 0 ? c.center : c.moved) << c.center;
        EXPECT_EQ(boxes, c.messages) << c.center;
    }
    // The table follows the move in position mode.
    doc.center = 10;
    // From 10 the next start is record 4 at 50, and the table must show that transaction: address
    // 2 with value 2.
    model.OnNextPacket();
    EXPECT_EQ(Shown(Table()), (std::map<int64_t, std::string>{{2, "0X02"}}));

    // A reaction bar that no bar carries falls back to "A"; another one moves its own bar.
    model.reactionBarName = "Q";
    model.reactionBarChoice = 2;
    model.OnFirstPacket();
    EXPECT_EQ(model.reactionBarName, "A");
    EXPECT_EQ(model.reactionBarChoice, 0);
    model.reactionBarName = "B";
    model.reactionBarChoice = 1;
    // Bar 2 gets a known position first, so the 90 found afterwards, the start at record 8, must
    // come from this step.
    doc.bars[2].second = 0;
    model.OnLastPacket();
    EXPECT_EQ(doc.bars[2].second, 90);
    EXPECT_TRUE(model.IsTrackedBar(2));
    EXPECT_FALSE(model.IsTrackedBar(1));
    EXPECT_EQ(velmora::CMemAnalyzerModel::GetReactionBarIndex(0), 1);
    EXPECT_EQ(velmora::CMemAnalyzerModel::GetReactionBarIndex(1), 2);
    // The choice is not a plain offset into the bars: 0 and 1 give 1 and 2, but 2 gives 5, past
    // bars 3 and 4, which SetRange uses for the decode range.
    EXPECT_EQ(velmora::CMemAnalyzerModel::GetReactionBarIndex(2), 5);

    // Without a waveform view "<<" only tells, the others do nothing.
    doc.waveView = false;
    boxes.clear();
    doc.bars[2].second = -1;
    model.OnFirstPacket();
    model.OnPrevPacket();
    model.OnNextPacket();
    model.OnLastPacket();
    EXPECT_EQ(boxes, (std::vector<std::string>{first}));
    EXPECT_EQ(doc.bars[2].second, -1);
}

TEST_F(MemFill, PacketStepsWithoutABusTableOnlyTell)
{
    // Collecting and building must succeed even with no bus at all, leaving no table for the steps
    // to work on.
    Build();
    model.OnFirstPacket();
    model.OnPrevPacket();
    model.OnNextPacket();
    model.OnLastPacket();
    const std::string first = "It has been the first Packet!", last = "It has been the last Packet!";
    EXPECT_EQ(boxes, (std::vector<std::string>{first, first, last, last}));
    // ">>" with no packet start at all tells as well; a bus that lost its module says nothing.
    boxes.clear();
    buses.clear();
    doc.buses.clear();
    FakeMemBus& b = Plain({{kAddr, 1}, {kData, 1}});
    model.OnLastPacket();
    EXPECT_EQ(boxes, (std::vector<std::string>{last}));
    boxes.clear();
    b.protocol = false;
    model.OnLastPacket();
    EXPECT_TRUE(boxes.empty());
}

// ---------------------------------------------------------------- kind-list buses

TEST_F(MemFill, ChipEnableValuesGoToEveryNamedGroupAndOnlyThere)
{
    const int16_t k12 = 4100, k1 = 4101, k2 = 4102;
    // The digits in a kind's name choose the groups: Address12 feeds both CE1 and CE2, Address1
    // only CE1 and Address2 only CE2.
    FakeMemBus& b = ListBus(40, {uint32_t(k12), uint32_t(k1), uint32_t(k2), uint32_t(kAddr)}, 8);
    b.names = {{k12, "Address12"}, {k1, "Address1"}, {k2, "Address2"}};
    // Each transaction has four address records, the first of them of the kind that names the
    // chips. The last one supplies the low part, so the value 0x10 there puts the data at address
    // 0x10.
    auto txn = [](int16_t first, int64_t low, int64_t data) {
        return std::vector<std::pair<int16_t, int64_t>>{{kStart, 0}, {first, 0}, {kAddr, 0}, {kAddr, 0},
                                                       {kAddr, low}, {kWrite, 0}, {kData, data}, {kStop, 0}};
    };
    std::vector<std::pair<int16_t, int64_t>> recs;
    // The order matters: 0x99 goes to both groups, then 0x33 to CE2 and 0x42 to CE1. If the last
    // write spread beyond its own group, CE2 would end with 0x42 instead of 0x33.
    for (auto t : {txn(k12, 0x10, 0x99), txn(k2, 0x10, 0x33), txn(k1, 0x10, 0x42)})
        recs.insert(recs.end(), t.begin(), t.end());
    b.SetRecords(recs);
    model.showAlteration = false;
    Build();
    CMemGroupTable& t = Table();
    ASSERT_TRUE(model.GoToPosition(40));
    EXPECT_EQ(Shown(t, "CE1"), (std::map<int64_t, std::string>{{0x10, "0X99"}}));
    EXPECT_EQ(Shown(t, "CE2"), (std::map<int64_t, std::string>{{0x10, "0X99"}}));

    model.showAlteration = true;
    ASSERT_TRUE(model.ShowAlteration());
    EXPECT_EQ(Slot(t, 0x10, "CE1")->text, "0X42");
    EXPECT_TRUE(Slot(t, 0x10, "CE1")->changed);
    EXPECT_EQ(Slot(t, 0x10, "CE2")->text, "0X33");
}

TEST_F(MemFill, ANamedGroupWithoutTheAddressLeavesTheValueUnshown)
{
    CMemGroupTable t;
    // Builds a data row of four consecutive addresses. With the calls below, CE1 holds 0 to 3 and
    // CE2 holds 0x40 to 0x43, so no address occurs in both.
    auto data = [](int64_t from) {
        auto row = std::make_unique<CMemRow>();
        for (int c = 0; c < 4; ++c) {
            CMemCell cell;
            cell.dataSlot.address = from + c;
            row->AddCell(cell);
        }
        return row;
    };
    t.AddRow(NewCaptionRow("CE1", 1));
    t.AddRow(data(0));
    t.AddRow(NewCaptionRow("CE2", 1));
    t.AddRow(data(0x40));
    // 0x40 exists in the table, but under CE2. A value meant for CE1 must be dropped rather than
    // land in the other group.
    model.PutChipValue(t, "Address1", 1, 0x40, "0X55", velmora::CMemAnalyzerModel::kPutPosition);
    EXPECT_TRUE(Shown(t).empty());
    model.PutGroupValue(t, "CE1", 1, 0x40, "0X55", velmora::CMemAnalyzerModel::kPutAlteration,
                        velmora::CMemAnalyzerModel::kNamedGroup);
    EXPECT_TRUE(Shown(t).empty());
    // Rule 1 takes the first cell of the address in any group.
    model.PutGroupValue(t, "CE1", 1, 0x41, "0X56", velmora::CMemAnalyzerModel::kPutPosition,
                        velmora::CMemAnalyzerModel::kAnyDataRow);
    EXPECT_EQ(Shown(t, "CE2"), (std::map<int64_t, std::string>{{0x41, "0X56"}}));
    // Other characters than 1..4 and a text without "ADDRESS" put nothing.
    model.PutChipValue(t, "ADDRESS2X", 0, 0x42, "0X57", velmora::CMemAnalyzerModel::kPutPosition);
    model.PutChipValue(t, "ADDR2", 0, 0x43, "0X58", velmora::CMemAnalyzerModel::kPutPosition);
    EXPECT_EQ(Shown(t, "CE2"), (std::map<int64_t, std::string>{{0x41, "0X56"}, {0x42, "0X57"}}));
    // The result is the index of the row after the caption: CE2 is row 2, so 3 comes back. That
    // leaves 0 free to mean not found, which "CE" gives because a partial caption does not match.
    EXPECT_EQ(velmora::CMemAnalyzerModel::FindCaptionRow(t, "CE2"), 3);
    EXPECT_EQ(velmora::CMemAnalyzerModel::FindCaptionRow(t, "CE"), 0);
}

TEST_F(MemFill, DataInTheMiddleOfABurstTakesTheEarlierAddressPlusTheDataBetween)
{
    FakeMemBus& b = ListBus(1, {uint32_t(kAddr)}, 8);
    b.SetRecords({{kStart, 0}, {kAddr, 0x20}, {kData, 1}, {kData, 2}, {kStart, 0}, {kData, 3}, {kData, 4}, {kStop, 0}});
    model.showAlteration = false;
    Build();
    // Record 5 belongs to a transaction without an address. The search goes back past its start to
    // the address 0x20 and adds the two data records between, giving 0x22, where a plain bus would
    // begin at 0.
    ASSERT_TRUE(model.GoToPosition(60));
    EXPECT_EQ(Shown(Table()), (std::map<int64_t, std::string>{{0x22, "0X03"}, {0x23, "0X04"}}));
    EXPECT_EQ(model.FindDataAddress(5, &b, *model.BusRecords()[0]), 0x22u);
    EXPECT_EQ(model.FindDataAddress(0, &b, *model.BusRecords()[0]), 0u);
}

TEST_F(MemFill, PagesAreChosenByTheDeviceValue)
{
    FakeMemBus& b = ListBus(2, {uint32_t(kAddr), uint32_t(kAddr2)}, 4);
    // This name becomes the front of the page captions, followed by the device value in hex, as in
    // "Dev:0X1A".
    b.names[kAddr] = "Dev";
    b.SetRecords({{kStart, 0}, {kAddr, 0x2B}, {kAddr2, 1}, {kData, 0x66}, {kStop, 0},
                  {kStart, 0}, {kAddr, 0x1A}, {kAddr2, 5}, {kData, 0x77}, {kData, 0x78}, {kStop, 0}});
    model.showAlteration = false;
    Build();
    ASSERT_TRUE(model.GoToPosition(80));
    EXPECT_EQ(Shown(Table(), "Dev:0X1A"), (std::map<int64_t, std::string>{{5, "0X77"}, {6, "0X78"}}));
    // Shown also returns an empty map for a caption that does not exist; the alteration check on
    // the same group below confirms that the page is there.
    EXPECT_TRUE(Shown(Table(), "Dev:0X2B").empty());
    model.showAlteration = true;
    ASSERT_TRUE(model.ShowAlteration());
    EXPECT_EQ(Shown(Table(), "Dev:0X2B"), (std::map<int64_t, std::string>{{1, "0X66"}}));
    EXPECT_EQ(Shown(Table(), "Dev:0X1A"), (std::map<int64_t, std::string>{{5, "0X77"}, {6, "0X78"}}));
}

TEST_F(MemFill, IicWithoutRegisterAddressAndHpiPairs)
{
    FakeMemBus& iic = ListBus(41, {uint32_t(kAddr), uint32_t(kAddr2)}, 7);
    // In this mode there is no register address, so the device address 0x50 is itself the address
    // of the cell.
    iic.addressMode = 1;
    iic.SetRecords({{kStart, 0}, {kAddr, 0x50}, {kWrite, 0}, {kData, 0x11}, {kStop, 0}});
    for (bool alteration : {false, true}) {
        model.showAlteration = alteration;
        Build();
        alteration ? model.ShowAlteration() : model.GoToPosition(30);
        EXPECT_EQ(Shown(Table()), (std::map<int64_t, std::string>{{0x50, "0X11"}})) << alteration;
    }

    buses.clear();
    doc.buses.clear();
    FakeMemBus& hpi = ListBus(50, {uint32_t(kAddr), uint32_t(kAddr2), uint32_t(kAddr3)}, 16,
                              {uint32_t(kData), uint32_t(4010), uint32_t(4011)});
    hpi.widths[4010] = hpi.widths[4011] = 8;
    hpi.addressMode = 1;
    // Kinds 4010 and 4011 carry the high and low byte of one 16-bit word: 0xAB and 0xCD join to
    // 0XABCD. Each pair uses one address, so the second word goes to 0x11. The kAddr3 record gives
    // the low part of the start address.
    hpi.SetRecords({{kStart, 0}, {kAddr2, 0x00}, {kAddr3, 0x10}, {4010, 0xAB}, {4011, 0xCD}, {4010, 0x12},
                    {4011, 0x34}, {kStop, 0}});
    model.showAlteration = false;
    Build();
    ASSERT_TRUE(model.GoToPosition(40));
    EXPECT_EQ(Shown(Table()), (std::map<int64_t, std::string>{{0x10, "0XABCD"}, {0x11, "0X1234"}}));
}

TEST_F(MemFill, RegisterAddressIicPassesAgreeWithAPerDeviceReplay)
{
    std::mt19937 rng(72);
    const int64_t devices[] = {0x50, 0x51, 0x68};
    for (int round = 0; round < 30; ++round) {
        buses.clear();
        doc.buses.clear();
        FakeMemBus& b = ListBus(41, {uint32_t(kAddr), uint32_t(kAddr2)}, 8);
        b.addressMode = 2;
        b.ends = {kStop, 1};
        std::vector<std::pair<int16_t, int64_t>> recs;
        struct Want {
            std::string text;
            bool changed = false;
        };
        // Expected values are kept per page caption and then per register, and they last across
        // transactions, so a later access to the same device is compared with what an earlier one
        // left.
        std::map<std::string, std::map<int64_t, Want>> want;
        const int transactions = 1 + int(rng() % 12);
        for (int t = 0; t < transactions; ++t) {
            const int64_t dev = devices[rng() % 3];
            const bool write = rng() % 2 == 0;
            // The highest start is 251 and a run has at most four bytes, so the last register used
            // is 254.
            int64_t reg = rng() % 252;  // no run past the last address: the layout does not wrap
            recs.insert(recs.end(), {{kStart, 0}, {kAddr, dev}, {write ? kWrite : kRead, 0}, {kAddr2, reg}});
            const int bytes = int(rng() % 5);
            char group[24];
            std::snprintf(group, sizeof group, "Address:0X%X", unsigned(dev));
            for (int i = 0; i < bytes; ++i) {
                const int64_t v = rng() % 4;  // few values, so repeats happen
                recs.push_back({kData, v});
                // An entry is made only when a byte is stored. A device addressed with no data
                // bytes gets none, and its page is then not checked.
                Want& w = want[group][reg];
                const std::string text = FormatValue(v, 8);
                if (w.text != text) {
                    // The direction comes from the current transaction here, since each one has
                    // its own read or write record. Filling an empty cell counts as a change only
                    // for a write.
                    w.changed = !w.text.empty() || write;
                    w.text = text;
                }
                reg = (reg + 1) % 256;
            }
            recs.push_back({kStop, 0});
        }
        b.SetRecords(recs);
        model.showAlteration = true;
        Build();
        ASSERT_TRUE(model.ShowAlteration());
        for (const auto& [group, cells] : want) {
            std::map<int64_t, std::string> texts;
            for (const auto& [a, w] : cells) {
                texts[a] = w.text;
                const CMemSlot* s = Slot(Table(), a, group);
                ASSERT_NE(s, nullptr) << group << " " << a;
                EXPECT_EQ(s->changed, w.changed) << round << " " << group << " @" << a;
                EXPECT_EQ(s->color, w.changed ? kAlteration : kWhite) << round << " " << group << " @" << a;
            }
            // Comparing the whole map also catches values that reached this page but belong to
            // another device or register.
            EXPECT_EQ(Shown(Table(), group), texts) << round << " " << group;
        }
    }
}
