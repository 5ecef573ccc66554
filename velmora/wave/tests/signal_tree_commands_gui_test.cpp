// The signal tree's row commands on small documents: grouping, ungrouping,
// moving, hiding, copying, deleting, restoring, reversing, adding, the menu
// states, and the questions whose Cancel changes nothing.
#include "tree_fixture.h"

#include "tree_doc_ops.h"

#include <QMenu>
#include <QMouseEvent>

using namespace velmora;
using treetest::TreeFixture;

namespace {

std::string Box(const TreeFixture& f, size_t i)
{
    return i < f.boxes.size() ? f.boxes[i].text : std::string("<none>");
}

}  // namespace

// Each case builds a fresh document, groups the selected rows and compares the first message box
// and the number of buses. The 64 and 65 row cases stand on either side of the size limit.
TEST(SignalTreeGroup, RefusalsAndLimits)
{
    struct Case {
        const char* name;
        int rows;             // free channel rows (data channels 0..rows-1)
        std::vector<int> sel; // selected rows
        bool withBus;         // a bus of channels 100, 101 appended; its member joins the selection
        bool duplicate;       // the last selected row repeats the first one's data channel
        std::string message;
        int busesAfter;
    };
    std::vector<int> all65, all64;
    for (int i = 0; i < 65; ++i)
        all65.push_back(i);
    all64.assign(all65.begin(), all65.begin() + 64);
    const Case cases[] = {
        {"65 rows", 65, all65, false, false, "Each Bus allows 64 signal channels at most.", 0},
        {"64 rows", 64, all64, false, false, "<none>", 1},
        {"a member in the selection", 3, {0, 1}, true, false, "<none>", 1},
        {"same hardware channel", 3, {0, 2}, false, true,
         "In a bus, you cannot set two channels which represent the same channel in the hardware!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f;
        // The count has to cover the highest channels used here, the bus members 100 and 101.
        f.doc->SetChannelCount(128);
        for (int i = 0; i < c.rows; ++i)
            f.AddChannel(i);
        if (c.duplicate)
            f.Row(2)->SetDataChannel(0);
        std::vector<int> sel = c.sel;
        if (c.withBus) {
            const int b = f.AddBus({100, 101});
            // Members follow directly after their bus row, so b + 1 is the first member.
            sel.push_back(b + 1);
        }
        f.Open();
        f.SelectRows(sel);
        f.Tree().OnGroupIntoBus();
        EXPECT_EQ(Box(f, 0), c.message);
        EXPECT_EQ(f.doc->GetBusCount(), c.busesAfter);
        // Leaves only the 64 row case, where the single bus is the new one. It takes the place of
        // the first selected row, row 0, and becomes the selected row. With an appended bus, row 0
        // would still be a free channel.
        if (c.busesAfter == 1 && !c.withBus) {
            EXPECT_TRUE(f.Row(0)->IsBus());
            EXPECT_EQ(f.doc->GetChildItemCount(f.Row(0)), 64);
            EXPECT_EQ(f.doc->GetSelectedRow(), 0);
        }
    }
}

// A new bus is named after the number of buses plus one, not after the highest number in use. The
// steps build on each other, so the row numbers in each step depend on the order left by the one
// before.
TEST(SignalTreeGroup, NamesCountBusesAndHiddenRowsStay)
{
    TreeFixture f;
    for (int i = 0; i < 6; ++i)
        f.AddChannel(i);
    f.Open();
    f.SelectRows({0, 1});
    f.Tree().OnGroupIntoBus();
    ASSERT_EQ(f.Names(), (std::vector<std::string>{"Bus1", "CH0", "CH1", "CH2", "CH3", "CH4", "CH5"}));
    // CH4 is hidden: it stays where it is and does not join.
    f.Row(5)->SetShown(0);
    // With Bus1 in front, rows 4, 5 and 6 are CH3, CH4 and CH5. Only the two visible ones are
    // grouped.
    f.SelectRows({4, 5, 6});
    f.Tree().OnGroupIntoBus();
    // Bus2 takes row 4 with CH3 and CH5 behind it. The skipped CH4 slides from row 5 to row 7,
    // behind the new bus, so that the members stay together.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Bus1", "CH0", "CH1", "CH2", "Bus2", "CH3", "CH5", "CH4"}));
    // A bus id of -1 marks a free row.
    EXPECT_EQ(f.Row(7)->GetBusId(), -1);
    EXPECT_EQ(f.doc->GetBusCount(), 2);
    // Ungrouping the first bus frees its members; the next bus is again "Bus2".
    f.doc->SetSelectedRow(0);
    f.Tree().OnUngroupFromBus();
    EXPECT_EQ(f.doc->GetBusCount(), 1);
    // Row 0 is now the freed CH0. Its index is looked up by id, and that row alone is then
    // grouped.
    const int ch0 = f.doc->FindViewItemIndex(f.Row(0)->GetId());
    f.SelectRows({ch0});
    f.Tree().OnGroupIntoBus();
    // One bus, the older "Bus2", is left at this point, so one plus one gives the same name again.
    // Names need not be unique; ids tell the buses apart.
    EXPECT_EQ(f.Row(0)->GetName(), std::string("Bus2"));
    EXPECT_EQ(f.doc->GetBusCount(), 2);
}

TEST(SignalTreeGroup, BusPlacePastTheBusListIsAppended)
{
    TreeFixture f;
    // A bus row whose bus item was never made: the new bus's place (1) lies past the list (0).
    auto orphan = std::make_unique<CViewItem>("OLD");
    orphan->SetIsBus(1);
    // The id must be read before the move below, which leaves the orphan pointer empty.
    const int32_t oldId = orphan->GetId();
    f.doc->AppendViewItem(std::move(orphan));
    f.AddChannel(5, oldId);
    f.AddChannel(1);
    f.AddChannel(2);
    f.Open();
    // The rows are OLD, its member CH5, CH1 and CH2, so this selects the two free channels after
    // the orphan.
    f.SelectRows({2, 3});
    f.Tree().OnGroupIntoBus();
    ASSERT_TRUE(f.Row(2)->IsBus());
    // A bus row and its bus item share one id. Finding the item by the row's id shows that it was
    // really added to the list, although its place was beyond the end.
    IDocBus* bus = f.doc->GetBusById(f.Row(2)->GetId());
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->GetChannelCount(), 2);
}

// Ungrouping from one member frees the whole bus, not just that member, and makes members that
// were hidden visible again.
TEST(SignalTreeUngroup, MemberDissolvesItsBus)
{
    TreeFixture f;
    f.AddChannel(0);
    const int b = f.AddBus({3, 4, 5});
    // Sets up a mixed state: all three members are flagged hidden while the bus is collapsed, then
    // the bus is expanded and only CH4, at b + 2, is shown again. CH3 and CH5 are still hidden
    // when the command runs.
    f.Row(b)->SetExpanded(0);
    for (int k = 1; k <= 3; ++k)
        f.Row(b + k)->SetShown(0);
    f.Row(b)->SetExpanded(1);
    f.Row(b + 2)->SetShown(1);
    f.Open(b + 2);
    f.Tree().OnUngroupFromBus();
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0", "CH3", "CH4", "CH5"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.Row(i)->GetBusId(), -1);
        EXPECT_TRUE(f.Row(i)->IsShown());
    }
    EXPECT_EQ(f.doc->GetBusCount(), 0);
    // A free row: nothing.
    f.Tree().OnUngroupFromBus();
    // The selected row is free by now, so the second ungroup has no bus to dissolve and the four
    // rows stay.
    EXPECT_EQ(f.doc->GetViewItemCount(), 4);
}

// A free row or a bus moves past its whole neighbour, and a bus takes its members along. CH0
// moving down passes three rows and lands at 3. A member moves only within its bus, so the first
// one cannot go up and the last one cannot go down. The selection follows the moved row.
TEST(SignalTreeMove, Table)
{
    struct Case {
        const char* name;
        int selected;
        bool down;
        std::vector<std::string> after;
        int selectedAfter;
    };
    // Rows: CH0, BUS (CH3, CH4), CH1.
    const Case cases[] = {
        {"free row down over a bus", 0, true, {"BUS", "CH3", "CH4", "CH0", "CH1"}, 3},
        {"bus down over a free row", 1, true, {"CH0", "CH1", "BUS", "CH3", "CH4"}, 2},
        {"free row up over a bus", 4, false, {"CH0", "CH1", "BUS", "CH3", "CH4"}, 1},
        {"member down", 2, true, {"CH0", "BUS", "CH4", "CH3", "CH1"}, 3},
        {"member up", 3, false, {"CH0", "BUS", "CH4", "CH3", "CH1"}, 2},
        {"first member up", 2, false, {"CH0", "BUS", "CH3", "CH4", "CH1"}, 2},
        {"last member down", 3, true, {"CH0", "BUS", "CH3", "CH4", "CH1"}, 3},
        {"first row up", 0, false, {"CH0", "BUS", "CH3", "CH4", "CH1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f;
        f.AddChannel(0);
        f.AddBus({3, 4});
        f.AddChannel(1);
        f.Open(c.selected);
        // Starts at a row other than 0, so that the jump to the first row after a move can be told
        // from no change.
        f.doc->SetCurrentRow(2);
        if (c.down)
            f.Tree().OnMoveDown();
        else
            f.Tree().OnMoveUp();
        EXPECT_EQ(f.Names(), c.after);
        EXPECT_EQ(f.doc->GetSelectedRow(), c.selectedAfter);
        // A case counts as a move when its expected order differs from the starting order, so the
        // refused moves need no flag of their own.
        const bool moved = c.after != std::vector<std::string>{"CH0", "BUS", "CH3", "CH4", "CH1"};
        EXPECT_EQ(f.doc->GetCurrentRow(), moved ? 0 : 2);  // a move shows the list from its first row
    }
}

// The copies go in front of the first selected row, last selected first: selecting rows 1, 3 and 4
// puts CH4, CH3 and CH1 at rows 1 to 3, and the originals follow from row 4.
TEST(SignalTreeCommands, CopyInsertsInReverseSelectionOrder)
{
    for (int answer : {plat::IDOK, plat::IDCANCEL}) {
        TreeFixture f;
        f.answer = answer;
        for (int i = 0; i < 5; ++i)
            f.AddChannel(i);
        f.Open();
        f.SelectRows({1, 3, 4});
        f.Tree().OnCopyChannel();
        EXPECT_EQ(Box(f, 0), "Do you want to copy the channel ?");
        if (answer == plat::IDCANCEL) {
            EXPECT_EQ(f.Names().size(), 5u);
            continue;
        }
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0", "CH4", "CH3", "CH1", "CH1", "CH2", "CH3", "CH4"}));
        EXPECT_EQ(f.doc->GetSelectedRow(), 1);
        // Row 1 is the copy of CH4 and row 7 the original. They share a name but must have
        // different ids, since rows are looked up by id.
        EXPECT_NE(f.Row(1)->GetId(), f.Row(7)->GetId());
    }
}

// Each block has its own fixture, so rows, answers and recorded boxes do not carry over from one
// to the other.
TEST(SignalTreeCommands, DeleteRules)
{
    {
        // Cancel keeps the rows.
        TreeFixture f;
        f.answer = plat::IDCANCEL;
        f.AddChannels(3);
        f.Open(1);
        f.SelectRows({1});
        f.Tree().OnDeleteChannel();
        EXPECT_EQ(Box(f, 0), "Do you want to delete the channel ?");
        EXPECT_EQ(f.doc->GetViewItemCount(), 3);
    }
    {
        // The last member of a bus takes its bus row along; a bus row itself is not deleted.
        TreeFixture f;
        f.AddChannel(0);
        const int b = f.AddBus({7});
        f.Open(b);
        f.SelectRows({b});
        // The bus row is refused twice: the menu item is disabled, and the command called directly
        // returns without even asking.
        EXPECT_FALSE(f.Tree().GetMenuStates()[kCmdDeleteChannel].enabled);
        f.Tree().OnDeleteChannel();
        EXPECT_TRUE(f.boxes.empty());
        f.SelectRows({b + 1});
        f.Tree().OnDeleteChannel();
        // The bus held only channel 7, so deleting that member removes two rows and leaves CH0.
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0"}));
        // Deleting the last row leaves no selection and no data.
        f.doc->SetHasData(true);
        f.SelectRows({0});
        f.Tree().OnDeleteChannel();
        EXPECT_EQ(f.doc->GetViewItemCount(), 0);
        EXPECT_EQ(f.doc->GetSelectedRow(), -1);
        EXPECT_EQ(f.doc->GetCurrentRow(), -1);
        // The data flag was set just before the delete, so false here shows that removing the last
        // row cleared it.
        EXPECT_FALSE(f.doc->HasWaveData());
    }
}

// The OK round runs both commands on one document: the restore first, then delete-all on the
// restored rows, which is why its question is the second box.
TEST(SignalTreeCommands, DeleteAllAndRestoreAskFirst)
{
    for (int answer : {plat::IDCANCEL, plat::IDOK}) {
        TreeFixture f;
        f.answer = answer;
        // The restore makes one row per channel, so a count of 4 gives A0 to A3, whatever rows
        // existed before.
        f.doc->SetChannelCount(4);
        f.AddChannel(0);
        f.AddBus({1, 2});
        f.doc->m_invert[2] = 1;
        // Channel 2 is marked inverted, with the extra transition at 0 that goes with it. The
        // restore has to undo both together: it clears the flag and drops the 0, leaving 10 and
        // 20.
        f.doc->GetTransitionList(2)->assign({0, 10, 20});
        f.Open();
        f.Tree().OnRestoreDefaultChannels();
        EXPECT_EQ(Box(f, 0), "All the Buses and channels will restore to the default. Do you want to continue?");
        if (answer == plat::IDCANCEL) {
            EXPECT_EQ(f.doc->GetViewItemCount(), 4);
            EXPECT_EQ(f.doc->m_invert[2], 1);
            continue;
        }
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"A0", "A1", "A2", "A3"}));
        EXPECT_EQ(f.doc->GetBusCount(), 0);
        EXPECT_EQ(f.doc->m_invert[2], 0);
        EXPECT_EQ(*f.doc->GetTransitionList(2), (std::vector<uint32_t>{10, 20}));
        EXPECT_EQ(f.doc->GetSelectedRow(), 0);
        f.Tree().OnDeleteAllChannels();
        EXPECT_EQ(Box(f, 1), "All the Buses and channels will be deleted. Do you want to continue?");
        EXPECT_EQ(f.doc->GetViewItemCount(), 0);
        EXPECT_EQ(f.doc->GetSelectedRow(), -1);
    }
}

// Reversing a bus row acts on its members' data channels, 1 and 2 here. The invert flag and the
// transition list must change together, and a second reverse must bring both back.
TEST(SignalTreeCommands, ReverseFlipsBusMembersAndTwiceRestores)
{
    TreeFixture f;
    const int b = f.AddBus({1, 2});
    f.doc->GetTransitionList(1)->assign({5, 9});
    f.doc->GetTransitionList(2)->assign({3});
    f.doc->SetHasData(true);
    f.Open(b);
    f.SelectRows({b});
    f.Tree().OnReverse();
    EXPECT_EQ(f.doc->m_invert[1], 1);
    EXPECT_EQ(f.doc->m_invert[2], 1);
    // Each entry is a point where the level changes, so one more at 0 flips everything after it
    // without touching the other entries. The second reverse takes that 0 out again.
    EXPECT_EQ(*f.doc->GetTransitionList(1), (std::vector<uint32_t>{0, 5, 9}));
    f.Tree().OnReverse();
    EXPECT_EQ(f.doc->m_invert[1], 0);
    EXPECT_EQ(*f.doc->GetTransitionList(1), (std::vector<uint32_t>{5, 9}));
    EXPECT_EQ(*f.doc->GetTransitionList(2), (std::vector<uint32_t>{3}));
}

// Hiding keeps the row in the document but drops its tree item, and the selection moves from row 1
// to row 0.
TEST(SignalTreeCommands, HideAndShowAll)
{
    TreeFixture f;
    f.AddChannels(3);
    f.Open(1);
    f.SelectRows({1});
    f.Tree().OnHide();
    EXPECT_FALSE(f.Row(1)->IsShown());
    EXPECT_EQ(f.doc->GetSelectedRow(), 0);
    // (the tree form follows the selection with a hint 4 of its own)
    ASSERT_GE(f.log.hints.size(), 3u);
    // Only the first three hints are compared, in order, because more can follow them. The size
    // check above keeps begin() + 3 inside the list.
    EXPECT_EQ(std::vector<int>(f.log.hints.begin(), f.log.hints.begin() + 3),
              (std::vector<int>{HintRowHidden, HintRowsChanged, HintSelectionChanged}));
    // Code that uses a row's tree item has to allow for null; showing the row again gives it an
    // item.
    EXPECT_EQ(f.Row(1)->GetTreeItem(), nullptr);  // hidden rows have no item
    EXPECT_TRUE(f.Tree().GetMenuStates()[kCmdShowAll].enabled);
    f.Tree().OnShowAll();
    EXPECT_TRUE(f.Row(1)->IsShown());
    EXPECT_NE(f.Row(1)->GetTreeItem(), nullptr);
}

// A channel is refused only if its data channel is already in the bus. Sharing the unit channel is
// allowed: data channels 8 and 40 both have unit channel 8, since 40 % 32 = 8, and 8 is still
// accepted next to 40.
TEST(SignalTreeCommands, AddChannelThroughTheFramesDialog)
{
    struct Case {
        const char* name;
        int channel;
        bool dialogOk;
        std::string message;
        int rowsAfter;
    };
    // The selected row is a member of a bus whose members are data channels 40 (unit channel 8) and 9.
    const Case cases[] = {
        {"same data channel", 40, true, "The bus have a same channel!", 3},
        {"same unit channel, other data channel", 8, true, "<none>", 4},
        {"other channel", 12, true, "<none>", 4},
        {"Cancel", 12, false, "<none>", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f;
        f.doc->SetChannelCount(64);
        const int b = f.AddBus({9, 10});
        // The first member, made as channel 9, becomes data channel 40 on unit channel 8; the
        // second stays 10. With the bus row that makes three rows before the command.
        f.Row(b + 1)->SetDataChannel(40);
        f.Row(b + 1)->SetChannel(8);
        SignalTreeServices services;
        services.addChannelDialog = [&](CVelmoraDoc&, AddChannelChoice& choice) {
            // The choice is filled in for Cancel too, so that case shows that the return value
            // alone decides whether a row is added.
            choice = {c.channel, "NEW", 0x123456};
            return c.dialogOk;
        };
        f.Open(b + 1, services);
        f.Tree().OnAddChannel();
        EXPECT_EQ(Box(f, 0), c.message);
        EXPECT_EQ(f.doc->GetViewItemCount(), c.rowsAfter);
        if (c.rowsAfter == 4) {
            // The new row takes the selected member's place at b + 1, pushes that member down and
            // joins the same bus.
            const CViewItem* added = f.Row(b + 1);
            EXPECT_STREQ(added->GetName(), "NEW");
            EXPECT_EQ(added->GetDataChannel(), c.channel);
            EXPECT_EQ(added->GetChannel(), c.channel % 32);
            EXPECT_EQ(added->GetBusId(), f.Row(b)->GetId());
            EXPECT_EQ(f.doc->GetSelectedRow(), b + 1);
        }
    }
    // Without the dialog nothing happens.
    TreeFixture f;
    f.AddChannels(2);
    f.Open();
    f.Tree().OnAddChannel();
    EXPECT_EQ(f.doc->GetViewItemCount(), 2);
}

// Each case lists only the commands it checks, so one that appears in neither list can have either
// state. The bus has four members because the analog items are disabled with three.
TEST(SignalTreeMenu, ItemStates)
{
    struct Case {
        const char* name;
        int selected;      // row of the list (rows: CH0, BUS(CH3..CH6), CH1)
        bool running;
        std::vector<unsigned> enabled;
        std::vector<unsigned> grayed;
    };
    // The running case uses the same free row as the first one, so the commands enabled there and
    // grayed here differ only because of the running flag.
    const Case cases[] = {
        {"free row", 0, false,
         {kCmdHide, kCmdGroup, kCmdMoveDown, kCmdDeleteChannel, kCmdCopyChannel, kCmdRename, kCmdColor,
          kCmdAddChannel, kCmdSamplingSetup},
         {kCmdUngroup, kCmdMoveUp, kCmdBusProperty, kCmdSingleAnalog, kCmdImageEncode}},
        {"bus row", 1, false,
         {kCmdUngroup, kCmdBusProperty, kCmdSingleAnalog, kCmdMixedAnalog, kCmdMoveUp, kCmdMoveDown},
         {kCmdHide, kCmdGroup, kCmdDeleteChannel, kCmdCopyChannel, kCmdImageEncode}},
        {"member", 3, false, {kCmdUngroup, kCmdDeleteChannel, kCmdSingleAnalog, kCmdBusProperty}, {kCmdHide, kCmdGroup}},
        {"running", 0, true, {}, {kCmdHide, kCmdGroup, kCmdRename, kCmdColor, kCmdDeleteChannel, kCmdAddChannel,
                                  kCmdSamplingSetup, kCmdChannelsSetup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f;
        f.AddChannel(0);
        f.AddBus({3, 4, 5, 6});
        f.AddChannel(1);
        f.Open(c.selected);
        f.SelectRows({c.selected});
        f.doc->m_bRunning = c.running;
        const auto states = f.Tree().GetMenuStates();
        // at() fails the test for a command that has no state, where operator[] on a map would
        // quietly add an empty one.
        for (unsigned id : c.enabled)
            EXPECT_TRUE(states.at(id).enabled) << id;
        for (unsigned id : c.grayed)
            EXPECT_FALSE(states.at(id).enabled) << id;
        f.doc->m_bRunning = false;
    }
}

TEST(SignalTreeMenu, AnalogCheckMarkFollowsTheBusRow)
{
    TreeFixture f;
    const int b = f.AddBus({0, 1, 2, 3});
    // The flag is set on the bus row while a member is selected, so the mark has to be found
    // through the member's bus.
    f.Row(b)->m_bMixedAnalog = 1;
    f.Open(b + 2);
    auto states = f.Tree().GetMenuStates();
    EXPECT_TRUE(states[kCmdMixedAnalog].checked);
    EXPECT_FALSE(states[kCmdSingleAnalog].checked);
    // With three members both items are grayed and carry no mark.
    f.SelectRows({b + 3});
    f.Tree().OnDeleteChannel();
    f.doc->SetSelectedRow(b + 1);
    states = f.Tree().GetMenuStates();
    EXPECT_FALSE(states[kCmdMixedAnalog].enabled);
    EXPECT_FALSE(states[kCmdMixedAnalog].checked);
}

// The tree remembers the right-clicked row by pointer, and the menu states depend on it. Deleting
// the row must reset that pointer, or it would point to a row that is gone.
TEST(SignalTreeMenu, RightClickedRowIsForgottenWithItsRow)
{
    TreeFixture f;
    f.AddChannels(3);
    f.Open(2);
    QApplication::processEvents();
    // Release over row 2: the menu runner picks nothing.
    auto previous = CSignalTreeCtrl::SetMenuRunner([](QMenu&, const auto&) { return 0u; });
    const QPoint p = f.LineOf(2);
    QMouseEvent release(QEvent::MouseButtonRelease, p, f.Tree().mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&f.Tree(), &release);
    ASSERT_EQ(f.Tree().GetRightClickRow(), f.Row(2));
    f.Row(2)->SetShown(0);
    EXPECT_FALSE(f.Tree().GetMenuStates()[kCmdRename].enabled);  // the right-clicked row is hidden
    f.Row(2)->SetShown(1);
    // The row is shown again before it is selected and deleted, so the delete acts on a visible
    // row that is still the remembered one.
    f.SelectRows({2});
    f.Tree().OnDeleteChannel();
    EXPECT_EQ(f.Tree().GetRightClickRow(), nullptr);
    // Rename was disabled while the remembered row was hidden. With that row forgotten, it is
    // enabled again.
    EXPECT_TRUE(f.Tree().GetMenuStates()[kCmdRename].enabled);
    CSignalTreeCtrl::SetMenuRunner(previous);
}

TEST(SignalTreeMenu, MenuRunsTheChosenEnabledCommandOnly)
{
    TreeFixture f;
    f.AddChannels(3);
    f.Open(1);
    std::vector<unsigned> seen;
    auto previous = CSignalTreeCtrl::SetMenuRunner([&](QMenu& menu, const auto&) {
        // Collects the ids in menu order, leaving out separators and submenu entries, which are
        // not commands themselves.
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && !a->menu())
                seen.push_back(a->data().toUInt());
        // Acts as if the user had picked Copy; ShowContextMenu then has to run that command.
        return static_cast<unsigned>(kCmdCopyChannel);
    });
    f.SelectRows({1});
    f.Tree().ShowContextMenu(QPoint(10, 10));
    CSignalTreeCtrl::SetMenuRunner(previous);
    EXPECT_EQ(seen.front(), static_cast<unsigned>(kCmdSamplingSetup));
    EXPECT_EQ(seen.back(), static_cast<unsigned>(kCmdRename));
    // Three rows plus the copy of row 1 make four, so the returned command was really carried out.
    EXPECT_EQ(f.doc->GetViewItemCount(), 4);
    // A tree 25 pixels high shows no menu.
    f.Tree().resize(100, 25);
    // The runner is called only when a menu is to be shown, so this flag staying false proves that
    // the tree stopped before that.
    bool shown = false;
    previous = CSignalTreeCtrl::SetMenuRunner([&](QMenu&, const auto&) { shown = true; return 0u; });
    f.Tree().ShowContextMenu(QPoint(10, 10));
    CSignalTreeCtrl::SetMenuRunner(previous);
    EXPECT_FALSE(shown);
}
