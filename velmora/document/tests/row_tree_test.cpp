// The row tree: edits that keep groups together, queries, shown-row
// navigation, expand and collapse, and the default rows.
#include "velmora_base_doc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using velmora::CVelmoraBaseDoc;
using velmora::CViewItem;
using velmora::CViewItemList;

namespace {

std::unique_ptr<CViewItem> Channel(const char* name, int dataChannel)
{
    auto row = std::make_unique<CViewItem>(name);
    // The data channel runs through all channels, while the channel restarts every 32: data
    // channel 40 becomes channel 8.
    row->SetChannel(dataChannel % 32);
    row->SetDataChannel(dataChannel);
    return row;
}

// A group is an ordinary row with the bus flag set. Members point to it by storing its id as their
// bus id, and they stand directly after it in the list.
std::unique_ptr<CViewItem> Group(const char* name)
{
    auto row = std::make_unique<CViewItem>(name);
    row->SetIsBus(1);
    return row;
}

// A0 [BUS] A2* A7* B0 [BUS2] B3* B4   (* a member of the group before it)
void BuildFixture(CVelmoraBaseDoc& doc)
{
    doc.SetChannelCount(16);
    doc.AppendViewItem(Channel("A0", 0));
    auto bus = Group("BUS");
    // The id is read before the row is moved into the document, since the local pointer is empty
    // afterwards.
    const int busId = bus->GetId();
    doc.AppendViewItem(std::move(bus));
    for (auto [name, dc] : {std::pair{"A2", 2}, std::pair{"A7", 7}}) {
        auto m = Channel(name, dc);
        m->SetBusId(busId);
        doc.AppendViewItem(std::move(m));
    }
    doc.AppendViewItem(Channel("B0", 8));
    auto bus2 = Group("BUS2");
    auto b3 = Channel("B3", 11);
    // Here too the id must be taken while bus2 still owns the row.
    b3->SetBusId(bus2->GetId());
    doc.AppendViewItem(std::move(bus2));
    doc.AppendViewItem(std::move(b3));
    doc.AppendViewItem(Channel("B4", 12));
    // Both positions start on A7, so an edit before, at or after row 3 shows how the selection is
    // carried along.
    doc.SetCurrentRow(3);
    doc.SetSelectedRow(3);
}

// The list as text; a member must follow its own group.
std::string Layout(const CVelmoraBaseDoc& doc)
{
    std::ostringstream out;
    // Id of the group whose members may follow at this point, or -1 outside a group.
    int groupId = -1;
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (i)
            out << ' ';
        if (row->IsBus()) {
            groupId = row->GetId();
            out << '[' << row->GetName() << ']';
        } else if (row->GetBusId() != -1) {
            // A question mark shows a member that does not stand under its own group, which makes
            // a broken group visible in the compared text.
            out << row->GetName() << (row->GetBusId() == groupId ? "*" : "?");
        } else {
            // A row outside any group ends the current one, so members after it are marked even if
            // their id matches the group above.
            groupId = -1;
            out << row->GetName();
        }
    }
    return out.str();
}

// One edit on a fresh fixture, with the text it should return, the layout it should leave and the
// selected row afterwards.
struct EditCase {
    const char* what;
    std::function<std::string(CVelmoraBaseDoc&)> edit; // gives a short account of the result
    const char* result;
    const char* layout;
    int selected;
};

// Describes a row handed back by a removal. The star shows whether it still carries a bus id, so
// the expected "A2" without a star means that the removed member was released from its group.
std::string Name(const std::unique_ptr<CViewItem>& row)
{
    if (!row)
        return "null";
    return std::string(row->GetName()) + (row->GetBusId() == -1 ? "" : "*");
}

} // namespace

TEST(RowTree, EditsKeepGroupsTogether)
{
    // In these cases a successful removal or detach puts the selection at 0, a refused edit leaves
    // it at 3, and rows inserted at or before it push it down by their number. Members are placed
    // by data channel: X5 goes between A2 and A7, at row 3.
    const EditCase cases[] = {
        {"remove a member", [](CVelmoraBaseDoc& d) { return Name(d.RemoveViewItem(2)); },
         "A2", "A0 [BUS] A7* B0 [BUS2] B3* B4", 0},
        {"remove the last member takes the group too", [](CVelmoraBaseDoc& d) { return Name(d.RemoveViewItem(6)); },
         "B3", "A0 [BUS] A2* A7* B0 B4", 0},
        {"remove a group frees its members", [](CVelmoraBaseDoc& d) { return Name(d.RemoveViewItem(1)); },
         "BUS", "A0 A2 A7 B0 [BUS2] B3* B4", 0},
        {"remove outside the list", [](CVelmoraBaseDoc& d) { return Name(d.RemoveViewItem(8)); },
         "null", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 3},
        {"add a channel between two members",
         [](CVelmoraBaseDoc& d) { auto r = Channel("X5", 5); return std::to_string(d.AddChannelToGroup(1, r, false)); },
         "3", "A0 [BUS] A2* X5* A7* B0 [BUS2] B3* B4", 4},
        {"add a channel after the members",
         [](CVelmoraBaseDoc& d) { auto r = Channel("X9", 9); return std::to_string(d.AddChannelToGroup(1, r, false)); },
         "4", "A0 [BUS] A2* A7* X9* B0 [BUS2] B3* B4", 3},
        {"add a channel already in the group",
         [](CVelmoraBaseDoc& d) { auto r = Channel("X7", 7); int p = d.AddChannelToGroup(1, r, false);
                                  // The row is passed by reference, so a pointer that is still set
                                  // shows that the caller kept it. A channel already in the group
                                  // gives position 0 and takes nothing.
                                  return std::to_string(p) + (r ? " kept" : " taken"); },
         "0 kept", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 3},
        {"dry run only finds the place",
         [](CVelmoraBaseDoc& d) { auto r = Channel("X1", 1); int p = d.AddChannelToGroup(1, r, true);
                                  // Data channel 1 sorts before A2, which gives row 2. The dry run
                                  // must leave both the pointer and the row's bus id as they were.
                                  return std::to_string(p) + (r && r->GetBusId() == -1 ? " kept" : " taken"); },
         "2 kept", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 3},
        {"detach a group",
         [](CVelmoraBaseDoc& d) { auto g = d.DetachViewItemGroup(1); return g ? std::to_string(g->size()) : "null"; },
         "3", "A0 B0 [BUS2] B3* B4", 0},
        {"detach a channel row is refused",
         [](CVelmoraBaseDoc& d) { auto g = d.DetachViewItemGroup(0); return g ? "array" : "null"; },
         "null", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 3},
        {"detach and insert the group at the end",
         [](CVelmoraBaseDoc& d) { auto g = d.DetachViewItemGroup(5);
                                  // The index is computed after the detach. Six rows remain by
                                  // then, so inserting at 6 puts the group at the end.
                                  d.InsertViewItemGroup(d.GetViewItemCount() - 1 + 1, std::move(*g)); return "ok"; },
         "ok", "A0 [BUS] A2* A7* B0 B4 [BUS2] B3*", 0},
        {"insert a group before the selection moves it",
         [](CVelmoraBaseDoc& d) { CViewItemList rows; rows.push_back(Channel("Y", 20)); rows.push_back(Channel("Z", 21));
                                  // Two rows in front of row 3 move the selection to 5, which is
                                  // still A7.
                                  return d.InsertViewItemGroup(0, std::move(rows)) ? "ok" : "no"; },
         "ok", "Y Z A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 5},
        {"insert a row before the selection moves it",
         [](CVelmoraBaseDoc& d) { return d.InsertViewItem(1, Channel("N", 30)) ? "ok" : "no"; },
         "ok", "A0 N [BUS] A2* A7* B0 [BUS2] B3* B4", 4},
        {"insert a row after the selection",
         [](CVelmoraBaseDoc& d) { return d.InsertViewItem(8, Channel("N", 30)) ? "ok" : "no"; },
         "ok", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4 N", 3},
        {"a raw insert at the selection moves it and repairs no group",
         [](CVelmoraBaseDoc& d) { return d.InsertViewItem(3, Channel("X3", 3)) ? "ok" : "no"; },
         "ok", "A0 [BUS] A2* X3 A7? B0 [BUS2] B3* B4", 4},
        {"insert outside the list is refused",
         [](CVelmoraBaseDoc& d) { return d.InsertViewItem(9, Channel("N", 30)) ? "ok" : "no"; },
         "no", "A0 [BUS] A2* A7* B0 [BUS2] B3* B4", 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own document, so no edit builds on the result of another.
        CVelmoraBaseDoc doc;
        BuildFixture(doc);
        // Confirms the starting layout first, so a fault in the fixture is not taken for a fault
        // in the edit.
        ASSERT_EQ(Layout(doc), "A0 [BUS] A2* A7* B0 [BUS2] B3* B4");
        EXPECT_EQ(c.edit(doc), c.result);
        EXPECT_EQ(Layout(doc), c.layout);
        EXPECT_EQ(doc.GetSelectedRow(), c.selected);
    }
}

TEST(RowTree, RemovingEveryRowLeavesNoSelection)
{
    CVelmoraBaseDoc doc;
    doc.AppendViewItem(Channel("A0", 0));
    doc.SetSelectedRow(0);
    EXPECT_EQ(Name(doc.RemoveViewItem(0)), "A0");
    // Once the last row is gone, both positions become -1 and no selected row is handed out.
    EXPECT_EQ(doc.GetSelectedRow(), -1);
    EXPECT_EQ(doc.GetCurrentRow(), -1);
    EXPECT_EQ(doc.GetSelectedViewItem(), nullptr);
}

TEST(RowTree, QueriesByIndexIdAndGroup)
{
    CVelmoraBaseDoc doc;
    BuildFixture(doc);
    CViewItem* bus = doc.GetViewItem(1);
    // Indices on either side of the eight rows give null.
    EXPECT_EQ(doc.GetViewItem(-1), nullptr);
    EXPECT_EQ(doc.GetViewItem(8), nullptr);
    EXPECT_EQ(doc.FindViewItemById(bus->GetId()), bus);
    EXPECT_EQ(doc.FindViewItemIndex(bus->GetId()), 1);
    EXPECT_EQ(doc.FindViewItemIndex(-77), -1);
    EXPECT_EQ(doc.GetChildItemCount(bus), 2);
    EXPECT_EQ(doc.GetChildItemCount(nullptr), 0);
    // Children are numbered from 0 within their group, so child 1 of BUS is A7, while in the whole
    // list it is row 3.
    EXPECT_STREQ(doc.GetChildItem(bus, 1)->GetName(), "A7");
    EXPECT_EQ(doc.GetChildItem(bus, 2), nullptr);
    EXPECT_EQ(doc.GetChildItem(bus, -1), nullptr);
    EXPECT_EQ(doc.GetParentItem(doc.GetViewItem(3)), bus);
    // A0 belongs to no group and so has no parent.
    EXPECT_EQ(doc.GetParentItem(doc.GetViewItem(0)), nullptr);
    doc.GetViewItem(3)->SetChannel(16); // not a real channel of a 16-channel model
    // Only members whose channel lies below the channel count are counted here, which leaves A2.
    EXPECT_EQ(doc.GetChildChannelCount(bus), 1);

    // The address of a local variable serves as a tree handle that no other row has.
    int item = 0;
    doc.GetViewItem(4)->SetTreeItem(&item);
    EXPECT_EQ(doc.FindRowByTreeItem(&item), 4);

    // A selected row equal to the row count is one past the end; reading the selected item must
    // then give null instead of reaching outside the list.
    doc.SetSelectedRow(doc.GetViewItemCount());
    EXPECT_EQ(doc.GetSelectedViewItem(), nullptr);
    doc.SetSelectedRow(4);
    EXPECT_STREQ(doc.GetSelectedViewItem()->GetName(), "B0");

    doc.GetViewItem(0)->SetId(-5); // compared unsigned: the highest id
    // Read as unsigned, -5 is 4294967291, which is above the small ids of the other rows.
    EXPECT_EQ(doc.GetMaxViewItemId(), -5);
}

TEST(RowTree, ShownRowNavigation)
{
    CVelmoraBaseDoc doc;
    BuildFixture(doc); // A0 [BUS] A2* A7* B0 [BUS2] B3* B4
    // Hides rows on both sides of the shown ones, so the searches from either end have something
    // to skip.
    for (int i : {0, 2, 3, 7})
        doc.GetViewItem(i)->SetShown(0);
    // shown: 1 [BUS], 4 B0, 5 [BUS2], 6 B3
    EXPECT_EQ(doc.GetShownItemCount(), 4);
    EXPECT_EQ(doc.GetFirstShownRow(), 1);
    EXPECT_EQ(doc.FindFirstShownRow(), 1);
    EXPECT_EQ(doc.GetLastShownRow(), 6);
    EXPECT_EQ(doc.GetNextShownRow(1), 4);
    // At the last shown row the search stays where it is instead of returning -1; the search
    // backwards does the same at row 1.
    EXPECT_EQ(doc.GetNextShownRow(6), 6);
    EXPECT_EQ(doc.GetPrevShownRow(4), 1);
    EXPECT_EQ(doc.GetPrevShownRow(1), 1);
    // Turns a position among the shown rows into a list row: the shown rows are 1, 4, 5 and 6, so
    // position 0 is row 1 and position 3 is row 6.
    EXPECT_EQ(doc.GetShownRowIndex(0), 1);
    EXPECT_EQ(doc.GetShownRowIndex(3), 6);
    // A position past the last shown row gives 0, which cannot be told from row 0 by the result
    // alone.
    EXPECT_EQ(doc.GetShownRowIndex(4), 0);

    doc.SetCurrentRow(5);
    // The opposite direction: row 5 is the third shown row, so its position is 2.
    EXPECT_EQ(doc.GetCurrentShownRow(), 2);
    doc.SetCurrentRow(1);
    // The result is a signed distance in list rows, hidden ones included: the second shown row
    // after row 1 is row 5, and 5 - 1 = 4.
    EXPECT_EQ(doc.CountRowsToShownStep(2), 4);   // 2, 3 hidden, 4 B0, 5 BUS2
    // Only three shown rows follow, so the count runs on to the last row: 7 - 1 = 6.
    EXPECT_EQ(doc.CountRowsToShownStep(9), 6);   // stops at the end of the list
    doc.SetCurrentRow(4);
    // One shown row back from row 4 is row 1, and 1 - 4 = -3.
    EXPECT_EQ(doc.CountRowsToShownStep(-1), -3); // 3, 2 hidden, 1 BUS
    EXPECT_EQ(doc.CountRowsToShownStep(0), 0);

    for (int i = 0; i < doc.GetViewItemCount(); ++i)
        doc.GetViewItem(i)->SetShown(0);
    // With nothing shown, the first and last rows are -1, but the lookup by position still falls
    // back to 0.
    EXPECT_EQ(doc.GetFirstShownRow(), -1);
    EXPECT_EQ(doc.GetLastShownRow(), -1);
    EXPECT_EQ(doc.GetShownRowIndex(0), 0);
}

TEST(RowTree, ExpandAndCollapse)
{
    CVelmoraBaseDoc doc;
    BuildFixture(doc);
    // The results tell whether the call changed anything, so a group that is already open gives
    // false.
    EXPECT_FALSE(doc.ExpandGroup(1));   // already expanded
    EXPECT_FALSE(doc.CollapseGroup(0)); // a channel row
    EXPECT_TRUE(doc.CollapseGroup(1));
    EXPECT_FALSE(doc.GetViewItem(1)->IsExpanded());
    // Collapsing hides the members only; the group's own row has to stay shown so that it can be
    // opened again.
    EXPECT_TRUE(doc.GetViewItem(1)->IsShown());
    EXPECT_FALSE(doc.GetViewItem(2)->IsShown());
    EXPECT_FALSE(doc.GetViewItem(3)->IsShown());
    EXPECT_TRUE(doc.GetViewItem(6)->IsShown()); // another group's member
    EXPECT_FALSE(doc.CollapseGroup(1));          // already collapsed: nothing changes
    // Shows one member by hand inside the collapsed group. The next collapse must return early and
    // leave it shown, which proves that it does not hide the members a second time.
    doc.GetViewItem(2)->SetShown(1);
    EXPECT_FALSE(doc.CollapseGroup(1));
    EXPECT_TRUE(doc.GetViewItem(2)->IsShown());
    // Expanding shows each member again, whichever of them was shown before.
    EXPECT_TRUE(doc.ExpandGroup(1));
    EXPECT_TRUE(doc.GetViewItem(2)->IsShown());
    EXPECT_TRUE(doc.GetViewItem(3)->IsShown());
    EXPECT_TRUE(doc.GetViewItem(1)->IsExpanded());
}

TEST(RowTree, DefaultRowsForTheChannelCount)
{
    struct Rgb { int r, g, b; };
    const Rgb colours[8] = {{128, 0, 0}, {255, 0, 0}, {255, 128, 64}, {255, 255, 0},
                            {0, 255, 128}, {0, 0, 255}, {255, 0, 255}, {128, 128, 128}};
    const char* names16[16] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7",
                               "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"};
    CVelmoraBaseDoc doc;
    doc.SetChannelCount(16);
    // The id counter is shared by all rows of the process, so it is reset here to make the first
    // new id 1 whatever ran before.
    CViewItem::SetLastId(0);
    doc.CreateDefaultChannels();
    ASSERT_EQ(doc.GetViewItemCount(), 16);
    for (int i = 0; i < 16; ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        SCOPED_TRACE(i);
        EXPECT_STREQ(row->GetName(), names16[i]);
        EXPECT_EQ(row->GetId(), i + 1);
        EXPECT_EQ(row->GetChannel(), i);
        EXPECT_EQ(row->GetDataChannel(), i);
        EXPECT_EQ(row->GetBusId(), -1);
        // The colours repeat after eight rows, so B0 has the colour of A0.
        const Rgb& c = colours[i % 8];
        // Red sits in the low byte, then green, then blue. Row 2 with 255, 128, 64 gives 0x4080FF.
        EXPECT_EQ(row->GetColor(), static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16));
    }

    CVelmoraBaseDoc wide;
    wide.SetChannelCount(128);
    wide.CreateDefaultChannels();
    ASSERT_EQ(wide.GetViewItemCount(), 128);
    // Names use one letter for every eight channels: 127 / 8 = 15 gives P, and the remainder is 7.
    EXPECT_STREQ(wide.GetViewItem(127)->GetName(), "P7");
    // The channel restarts every 32 rows, so 127 % 32 = 31, while the data channel keeps the full
    // number.
    EXPECT_EQ(wide.GetViewItem(127)->GetChannel(), 31);
    EXPECT_EQ(wide.GetViewItem(127)->GetDataChannel(), 127);
    // 40 is a multiple of 8, so its colour is that of row 0.
    EXPECT_EQ(wide.GetViewItem(40)->GetColor(), wide.GetViewItem(0)->GetColor());
}
