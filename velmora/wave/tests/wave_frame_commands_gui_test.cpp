// The waveform window's own commands on a small capture: the update rules of
// the row, trigger, edge, zoom and format commands, the row moves, the trigger
// cycle of Space, the edge search from the centre, the zoom list, Esc, the
// neighbouring auto-saved capture and the contrast marks over a channel.
#include "wave_main_stub.h"
#include "button_pane_fixture.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "row_painter.h"
#include "wave_fixture.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"
#include "wave_view.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace velmora;

namespace {

// A bus whose records start at the given positions.
class RecordBus : public panetest::FakeBus {
public:
    // The id goes to the base class, so the document finds this bus as it would a plain one; only
    // the record queries differ.
    RecordBus(int32_t id, std::vector<uint32_t> starts) : FakeBus(id), m_starts(std::move(starts)) {}
    int GetRecordCount() const override { return static_cast<int>(m_starts.size()); }
    // An index outside the list gives position 0, which is also a valid start, so the count has to
    // be checked to tell them apart.
    uint32_t GetRecordPos(int i) const override { return i >= 0 && i < GetRecordCount() ? m_starts[i] : 0; }
    int FindRecordAtPos(uint32_t pos) const override
    {
        // Takes the last record that starts at or before `pos`, which needs ascending starts. With
        // starts 0, 120, 300, 700, position 310 gives index 2. A position before the first start
        // gives -1.
        int found = -1;
        for (int i = 0; i < GetRecordCount(); ++i)
            if (m_starts[i] <= pos)
                found = i;
        return found;
    }

private:
    std::vector<uint32_t> m_starts;
};

// Stands in for the main window: it counts the calls a test asks about and remembers the range
// switch, so that reading it returns what was last set.
struct FakeMain : wavetest::WaveMainStub {
    int cancels = 0, zoomTexts = 0;
    bool range = false;
    void CancelExport(CVelmoraDoc*) override { ++cancels; }
    void UpdateZoomText() override { ++zoomTexts; }
    void SetRangeDisplay(bool on) override { range = on; }
    bool IsRangeDisplay() const override { return range; }
};

struct FakeContrast : IWaveContrast {
    std::map<int, std::vector<uint32_t>> diffs;
    bool both = true;
    bool HasBothDocuments() const override { return both; }
    // A channel without an entry gives a null pointer, meaning no differences to mark. Otherwise
    // the pointer leads into the map and holds only while that entry exists.
    const std::vector<uint32_t>* GetDifferences(int ch) const override
    {
        auto it = diffs.find(ch);
        return it == diffs.end() ? nullptr : &it->second;
    }
};


// A document of 1000 samples at 1 MHz with a real waveform frame in an MDI area. Tests add their
// rows first, call Open, then send commands through Run and read menu states through Enabled or
// State.
struct FrameFixture : panetest::PaneDocFixture {
    QMdiArea area;
    FakeMain main;
    FakeContrast contrast;
    // The pointer clears itself if something else destroys the frame first, so the delete in the
    // destructor then does nothing.
    QPointer<CWaveSplitFrame> frame;
    std::vector<std::string> boxes;
    plat::MessageBoxHandler oldBoxes;

    FrameFixture()
    {
        wavetest::UseFixedFont();
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->SetRecordLength(1000);
        doc->SetMemoryDepth(1000);
        doc->GetBars().CreateDefaultBars();
        doc->GetBars().SetBarPosition(4, 1000);
        doc->SetHasData(true);
        area.resize(1000, 700);
        area.show();
        // Each box is recorded as "caption: text" and answered with OK at once, so that no test
        // waits for a user and the wording can be compared.
        oldBoxes = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.caption + ": " + r.text);
            return plat::IDOK;
        });
    }
    ~FrameFixture()
    {
        // The frame goes first, while the document, `main` and `contrast` it was opened with still
        // exist and boxes shown on closing still reach the recorder.
        delete frame.data();
        // The recorder captures this fixture, so it must not stay installed after the fixture is
        // gone.
        plat::SetMessageBoxHandler(oldBoxes);
    }
    // A test may pass its own hooks in `panes`, such as saveModified; the main window and the
    // contrast source are put in here and replace whatever the caller set.
    void Open(WaveFramePanes panes = {})
    {
        panes.sources.main = &main;
        panes.sources.contrast = &contrast;
        frame = CreateWaveSplitFrame(&area, doc.get(), nullptr, panes);
        // A failed assertion leaves only Open, not the calling test, which would then go on with a
        // null frame.
        ASSERT_TRUE(frame);
        // Lets queued show and layout events run, so that sizes and row rectangles are settled
        // before the test uses them.
        QCoreApplication::processEvents();
    }
    // Fills a fresh command state through the frame's command target, so each call shows the rules
    // for the document as it is now.
    plat::CCmdUI State(unsigned id) const
    {
        plat::CCmdUI ui(id);
        frame->GetCommandTarget().Update(ui);
        return ui;
    }
    bool Enabled(unsigned id) const { return State(id).IsEnabled(); }
    // Asserts that the frame handles the id. It does not look at the menu state first, so a test
    // can run a command that would be greyed.
    void Run(unsigned id) { ASSERT_TRUE(frame->GetCommandTarget().Execute(id)) << id; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < doc->GetViewItemCount(); ++i)
            out.push_back(doc->GetViewItem(i)->GetName());
        return out;
    }
};

// Rows C0, BUS (members M1, M2 on channels 1 and 2), C3: the move algorithms.
TEST(WaveFrameMoves, RowsMoveAsFreeRowsBusBlocksAndMembersWithinTheirBus)
{
    using Names = std::vector<std::string>;
    // `selected` indexes the list before the move and `selection` the list after it. The rows
    // start as CH0 at 0, BUS at 1, CH1 and CH2 at 2 and 3, CH3 at 4. CH3 moved up jumps the whole
    // bus block and lands at 1. The bus moved down lands at 2, because only CH3 goes in front of
    // it.
    struct Case {
        const char* name;
        int selected;
        bool up;
        Names after;
        int selection;
    } cases[] = {
        {"free row up past a bus", 4, true, {"CH0", "CH3", "BUS", "CH1", "CH2"}, 1},
        {"bus up past a free row", 1, true, {"BUS", "CH1", "CH2", "CH0", "CH3"}, 0},
        {"free row down past a bus", 0, false, {"BUS", "CH1", "CH2", "CH0", "CH3"}, 3},
        {"bus down past a free row", 1, false, {"CH0", "CH3", "BUS", "CH1", "CH2"}, 2},
        {"member up within its bus", 3, true, {"CH0", "BUS", "CH2", "CH1", "CH3"}, 2},
        {"member down within its bus", 2, false, {"CH0", "BUS", "CH2", "CH1", "CH3"}, 3},
        {"first member up stays", 2, true, {"CH0", "BUS", "CH1", "CH2", "CH3"}, 2},
        {"last member down stays", 3, false, {"CH0", "BUS", "CH1", "CH2", "CH3"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh document, since a move changes the row order the next case
        // would start from.
        panetest::PaneDocFixture f;
        f.AddChannel(0);
        const int bus = f.AddBus({1, 2});
        f.AddChannel(3);
        ASSERT_EQ(bus, 1);
        f.doc->SetSelectedRow(c.selected);
        // Taken before the move, while the bus is known to be row 1; afterwards it may stand at
        // another index.
        const int32_t busId = f.doc->GetViewItem(1)->GetId();
        if (c.up)
            waveframe::MoveUp(*f.doc);
        else
            waveframe::MoveDown(*f.doc);
        Names names;
        for (int i = 0; i < f.doc->GetViewItemCount(); ++i)
            names.push_back(f.doc->GetViewItem(i)->GetName());
        EXPECT_EQ(names, c.after);
        // The selection has to follow the moved row to its new index, or a second move would act
        // on a different row.
        EXPECT_EQ(f.doc->GetSelectedRow(), c.selection);
        // Members keep their bus.
        for (int i = 0; i < f.doc->GetViewItemCount(); ++i) {
            // A member that moves, alone or with its block, must still name the same bus. Checking
            // by name works wherever the rows have ended up.
            const CViewItem* r = f.doc->GetViewItem(i);
            const std::string name = r->GetName();
            if (name == "CH1" || name == "CH2") {
                EXPECT_EQ(r->GetBusId(), busId) << name;
            }
        }
    }
}

TEST(WaveFrameMoves, TheLastBusAtTheEndCannotMoveDown)
{
    panetest::PaneDocFixture f;
    f.AddChannel(0);
    f.AddBus({1, 2});
    // The bus is row 1 and its members are rows 2 and 3, so nothing follows the block that it
    // could pass.
    f.doc->SetSelectedRow(1);
    EXPECT_FALSE(waveframe::CanMoveDown(*f.doc));
    // The last member has no later place within its bus.
    f.doc->SetSelectedRow(3);
    EXPECT_FALSE(waveframe::CanMoveDown(*f.doc));
    // The free row on top can go down past the block, but has nothing above it.
    f.doc->SetSelectedRow(0);
    EXPECT_TRUE(waveframe::CanMoveDown(*f.doc));
    EXPECT_FALSE(waveframe::CanMoveUp(*f.doc));
}

// The update rules of the row and trigger commands.
TEST(WaveFrameRules, RowAndTriggerCommandsFollowTheDocument)
{
    struct Expect {
        unsigned id;
        bool enabled;
    };
    // The rows for every case are CH0 at 0, a bus at 1 with members at 2 and 3, CH3 at 4 and CH4
    // at 5. Each `setup` changes that document, and `expect` lists only the commands whose state
    // matters to the case.
    struct Case {
        const char* name;
        std::function<void(panetest::PaneDocFixture&)> setup;
        std::vector<Expect> expect;
    };
    const std::vector<Case> cases = {
        {"a free channel selected",
         [](panetest::PaneDocFixture& f) { f.doc->SetSelectedRow(0); },
         {{kFrameCmdHide, true}, {kFrameCmdShowAll, false}, {kFrameCmdMoveUp, false}, {kFrameCmdMoveDown, true},
          {kFrameCmdGroup, true}, {kFrameCmdUngroup, false}, {kFrameCmdExpand, false}, {kFrameCmdTrigRising, true},
          {kFrameCmdTrigHigh, true}, {kFrameCmdBusTrigger, true}, {kFrameCmdRename, true}, {kFrameCmdColor, true}}},
        {"running: edit lock",
         [](panetest::PaneDocFixture& f) {
             // The same selection as in the first case, so the running flag alone accounts for
             // Hide, Move Down, the high trigger and Color turning grey.
             f.doc->SetSelectedRow(0);
             f.doc->m_bRunning = true;
         },
         {{kFrameCmdHide, false}, {kFrameCmdMoveDown, false}, {kFrameCmdTrigHigh, false}, {kFrameCmdColor, false},
          {kFrameCmdBusTrigger, false}, {kFrameCmdTrigReset, false}, {kFrameCmdGoToA, false}, {kFrameCmdZoomIn, false}}},
        {"a search window open: edit lock but colours stay",
         [](panetest::PaneDocFixture& f) {
             // One open search window is enough to lock the row edits, while the trigger levels
             // and the colour stay available.
             f.doc->SetSelectedRow(0);
             f.doc->m_bFindOpen[0] = true;
         },
         {{kFrameCmdHide, false}, {kFrameCmdRename, false}, {kFrameCmdColor, true}, {kFrameCmdTrigHigh, true}}},
        {"multi-selection",
         [](panetest::PaneDocFixture& f) {
             // Grouping works on several rows, so it stays enabled where the commands for one row
             // are greyed.
             f.doc->SetSelectedRow(5);
             f.doc->SetMultiRowSelection(true);
         },
         {{kFrameCmdHide, false}, {kFrameCmdMoveUp, false}, {kFrameCmdRename, false}, {kFrameCmdColor, false},
          {kFrameCmdGroup, true}}},
        {"a channel with a trigger code cannot hide",
         [](panetest::PaneDocFixture& f) {
             // Compare the first case, where the same row without a trigger code can be hidden.
             f.doc->SetSelectedRow(0);
             f.doc->GetViewItem(0)->SetTriggerCondition(1);
         },
         {{kFrameCmdHide, false}}},
        {"a bus row",
         [](panetest::PaneDocFixture& f) { f.doc->SetSelectedRow(1); },
         {{kFrameCmdHide, false}, {kFrameCmdCollapse, true}, {kFrameCmdExpand, false}, {kFrameCmdUngroup, true},
          {kFrameCmdTrigDontCare, false}, {kFrameCmdTrigRising, false}, {kFrameCmdGroup, false},
          {kFrameCmdMoveDown, true}}},
        {"a member row",
         [](panetest::PaneDocFixture& f) { f.doc->SetSelectedRow(2); },
         {{kFrameCmdHide, false}, {kFrameCmdUngroup, true}, {kFrameCmdGroup, false}, {kFrameCmdMoveUp, true},
          {kFrameCmdTrigLow, true}}},
        {"only members hidden: Show All greyed",
         [](panetest::PaneDocFixture& f) {
             // Row 2 is a bus member. Its being hidden does not count for Show All, unlike the
             // free channel in the next case.
             f.doc->SetSelectedRow(0);
             f.doc->GetViewItem(2)->SetShown(0);
         },
         {{kFrameCmdShowAll, false}}},
        {"a free channel hidden: Show All offered; rows above all hidden: no Move Up",
         [](panetest::PaneDocFixture& f) {
             // Everything above row 4 is hidden, so the selected row is the topmost one on screen
             // although its index is 4.
             f.doc->GetViewItem(0)->SetShown(0);
             f.doc->GetViewItem(1)->SetShown(0);
             f.doc->GetViewItem(2)->SetShown(0);
             f.doc->GetViewItem(3)->SetShown(0);
             f.doc->SetSelectedRow(4);
         },
         {{kFrameCmdShowAll, true}, {kFrameCmdMoveUp, false}}},
        {"trigger module on its input channel",
         [](panetest::PaneDocFixture& f) {
             // The input channel is identified by the row's item id, not by its index or channel
             // number.
             f.doc->SetSelectedRow(4);
             f.doc->GetParam().SetTriggerModuleActive(true);
             f.doc->GetParam().SetTcInItemId(f.doc->GetViewItem(4)->GetId());
         },
         {{kFrameCmdTrigRising, false}, {kFrameCmdTrigHigh, false}}},
        {"trigger module elsewhere: levels only",
         [](panetest::PaneDocFixture& f) {
             // The selected row is not the module's input here, so the level conditions stay while
             // rising and either edge are greyed.
             f.doc->SetSelectedRow(0);
             f.doc->GetParam().SetTriggerModuleActive(true);
             f.doc->GetParam().SetTcInItemId(f.doc->GetViewItem(4)->GetId());
         },
         {{kFrameCmdTrigRising, false}, {kFrameCmdTrigEither, false}, {kFrameCmdTrigHigh, true},
          {kFrameCmdTrigDontCare, true}}},
        {"memory stacking (mode 1): all but the stack's trigger channel",
         [](panetest::PaneDocFixture& f) {
             // The selected row carries channel 3 and the stack triggers on channel 0, so the
             // trigger commands remain available.
             f.doc->SetSelectedRow(4);
             f.doc->GetParam().GetStackedUnits().m_bEnabled = 1;
             f.doc->GetParam().GetStackedUnits().m_nMode = 1;
             f.doc->GetParam().GetStackedUnits().m_nSyncChannel = 0;
         },
         {{kFrameCmdTrigRising, true}, {kFrameCmdTrigHigh, true}, {kFrameCmdBusTrigger, true}}},
        {"memory stacking on the trigger channel",
         [](panetest::PaneDocFixture& f) {
             // Now the selected row is channel 0 itself, the one the stack triggers on; the other
             // settings match the case before.
             f.doc->SetSelectedRow(0);
             f.doc->GetParam().GetStackedUnits().m_bEnabled = 1;
             f.doc->GetParam().GetStackedUnits().m_nMode = 1;
             f.doc->GetParam().GetStackedUnits().m_nSyncChannel = 0;
         },
         {{kFrameCmdTrigHigh, false}}},
        {"channel stacking (mode 2)",
         [](panetest::PaneDocFixture& f) {
             // In this mode the trigger commands are greyed for a row that mode 1 would allow, and
             // no trigger channel needs to be named.
             f.doc->SetSelectedRow(4);
             f.doc->GetParam().GetStackedUnits().m_bEnabled = 1;
             f.doc->GetParam().GetStackedUnits().m_nMode = 2;
         },
         {{kFrameCmdTrigHigh, false}, {kFrameCmdBusTrigger, false}, {kFrameCmdChannelTrigger, false}}},
        {"no bus: Bus Trigger Setup greyed",
         [](panetest::PaneDocFixture& f) {
             f.doc->SetSelectedRow(0);
             f.doc->DeleteAllBuses();
         },
         {{kFrameCmdBusTrigger, false}, {kFrameCmdRefreshProtocol, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own frame, so no flag or hidden row from one case reaches the next.
        FrameFixture f;
        f.AddChannel(0);
        f.AddBus({1, 2});
        f.AddChannel(3);
        f.AddChannel(4);
        f.doc->SetCurrentRow(0);
        f.Open();
        // The document changes only after the frame is open, so the expected states have to come
        // from its current values and not from what was there at opening.
        c.setup(f);
        for (const Expect& e : c.expect) {
            // Adds the command id to a failure message, as one case checks several commands.
            SCOPED_TRACE(e.id);
            EXPECT_EQ(f.Enabled(e.id), e.enabled);
        }
    }
}


// The edge search from the centre, for a channel row and a bus row.
TEST(WaveFrameEdges, NextAndPreviousEdgeFromTheCentre)
{
    // Next looks strictly past the centre: from 100 it finds 180, not 100. Previous first takes
    // the edge at or before the centre and then goes one back: from 150 in 20, 100, 200 that edge
    // is 100 and the result is 20. Bus values follow the same rule, so 310 leads from 300 back to
    // 120.
    struct Case {
        const char* name;
        bool bus;
        std::vector<uint32_t> edges;  // transitions, or bus value starts
        double centre;
        bool next;
        bool range;     // analysis range Ds 1000 .. Dp 2000
        // With 300 such samples, a search forward from 50 passes over the edge at 100 and reaches
        // 400, while a search backward from 0 finds nothing.
        int unknown;    // samples without data at the start
        bool found;
        // Compared only when an edge is expected; the 0 in the other rows is a filler.
        uint32_t position;
    } cases[] = {
        {"next from an edge", false, {50, 100, 180}, 100, true, false, 0, true, 180},
        {"previous from an edge", false, {50, 100, 180}, 100, false, false, 0, true, 50},
        {"previous between edges", false, {20, 100, 200}, 150, false, false, 0, true, 20},
        {"next past the last edge", false, {20, 100, 200}, 250, true, false, 0, false, 0},
        {"next right of Dp", false, {1200, 1500, 2600}, 2500, true, true, 0, false, 0},
        {"next inside the range", false, {1200, 1500, 2600}, 1300, true, true, 0, true, 1500},
        {"never inside the unknown prefix", false, {0, 100, 400}, 0, false, false, 300, false, 0},
        {"next clamps up to the prefix", false, {0, 100, 400}, 50, true, false, 300, true, 400},
        {"next bus value", true, {0, 120, 300, 700}, 150, true, false, 0, true, 300},
        {"previous bus value", true, {0, 120, 300, 700}, 310, false, false, 0, true, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panetest::PaneDocFixture f;
        f.doc->SetRecordLength(3000);
        f.doc->SetMemoryDepth(3000);
        f.doc->GetBars().CreateDefaultBars();
        f.doc->GetBars().SetBarPosition(3, 1000);
        f.doc->GetBars().SetBarPosition(4, 2000);
        // The bars stand at 1000 and 2000 in every case, but they limit the search only when this
        // flag is set. That is why 2500 does not reach the edge at 2600.
        f.doc->m_bAnalyticRange = c.range;
        f.doc->SetHasUnknowSamples(c.unknown > 0);
        f.doc->SetUnknowSize(c.unknown);
        if (c.bus) {
            // The factory has to be set before AddBus, so that the bus it makes has records
            // starting at the case's edges. It keeps the id it is given, by which the row finds
            // its bus.
            SetDocBusFactory([&c](CVelmoraDoc&, uint32_t, int32_t id) -> std::unique_ptr<IDocBus> {
                return std::make_unique<RecordBus>(id, c.edges);
            });
            f.doc->SetSelectedRow(f.AddBus({0, 1}));
        } else {
            f.AddChannel(0);
            f.doc->GetTransitionList(0)->assign(c.edges.begin(), c.edges.end());
            f.doc->SetSelectedRow(0);
        }
        uint32_t position = 0;
        EXPECT_EQ(waveframe::FindEdge(*f.doc, c.centre, c.next, position), c.found);
        if (c.found) {
            EXPECT_EQ(position, c.position);
        }
    }
}

TEST(WaveFrameEdges, AFailedSearchSaysSoAndTheViewStays)
{
    FrameFixture f;
    f.AddChannel(0);
    f.doc->GetTransitionList(0)->assign({100, 200});
    f.doc->SetSelectedRow(0);
    f.doc->SetCurrentRow(0);
    f.Open();
    CWaveView* v = f.frame->WaveView();
    // The centre lies between the two edges, so the first search moves to 200 and the second has
    // nothing left to find.
    v->SetCenterPosition(150);
    f.Run(kFrameCmdNextEdge);
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), 200);
    f.Run(kFrameCmdNextEdge);
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), 200);
    // Exactly one box so far, which shows that the successful search before it stayed silent.
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"Vexora Logic Analyzer: The search is failed!"}));
    f.Run(kFrameCmdPrevEdge);
    // From 200 the search goes back one edge to 100, so a failed search does not block the next
    // one.
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), 100);
    // The trigger module's input channel is never searched.
    f.doc->GetParam().SetTriggerModuleActive(true);
    // The edge at 200 would otherwise be found from 100. The second box and the unchanged centre
    // show that the search was refused.
    f.doc->GetParam().SetTcInItemId(f.doc->GetViewItem(0)->GetId());
    f.Run(kFrameCmdNextEdge);
    EXPECT_EQ(f.boxes.size(), 2u);
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), 100);
}

TEST(WaveFrameTriggers, SpaceCyclesTheCodeAndTheTriggerPaneShowsIt)
{
    FrameFixture f;
    f.AddChannel(0);
    // The second channel serves as the trigger module's input further down and as a second row for
    // Reset to clear.
    f.AddChannel(1);
    f.doc->SetSelectedRow(0);
    f.doc->SetCurrentRow(0);
    f.Open();
    std::vector<int> codes;
    // Seven steps cover the whole cycle of six codes and the wrap: the code goes from 0 up to 5,
    // back to 0 and on to 1.
    for (int i = 0; i < 7; ++i) {
        f.Run(kFrameCmdCycleTrigger);
        codes.push_back(f.doc->GetViewItem(0)->GetTriggerCondition());
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    // With the trigger module in use (on another channel) only don't care, high and low.
    f.doc->GetParam().SetTriggerModuleActive(true);
    // Row 1 becomes the input, so row 0 can still cycle. It continues from the 1 left by the first
    // loop: 2, then round to 0, 1 and 2.
    f.doc->GetParam().SetTcInItemId(f.doc->GetViewItem(1)->GetId());
    codes.clear();
    for (int i = 0; i < 4; ++i) {
        f.Run(kFrameCmdCycleTrigger);
        codes.push_back(f.doc->GetViewItem(0)->GetTriggerCondition());
    }
    EXPECT_EQ(codes, (std::vector<int>{2, 0, 1, 2}));
    // The menu commands write the row's condition; Reset clears every channel.
    f.doc->GetParam().SetTriggerModuleActive(false);
    f.Run(kFrameCmdTrigFalling);
    // Code 4 is one the shorter cycle above leaves out, so the module is switched off before this
    // command.
    EXPECT_EQ(f.doc->GetViewItem(0)->GetTriggerCondition(), 4);
    f.doc->SetSelectedRow(1);
    f.Run(kFrameCmdTrigHigh);
    // Row 1 is selected while row 0 still holds its falling condition. Both must read 0
    // afterwards, so Reset does not depend on the selection.
    f.Run(kFrameCmdTrigReset);
    EXPECT_EQ(f.doc->GetViewItem(0)->GetTriggerCondition(), 0);
    EXPECT_EQ(f.doc->GetViewItem(1)->GetTriggerCondition(), 0);
}

TEST(WaveFrameZoom, ZoomListStepsAndLimits)
{
    FrameFixture f;
    f.AddChannel(0);
    f.doc->SetCurrentRow(0);
    f.Open();
    CParamClass& prm = f.doc->GetParam();
    prm.SetZoomScale(16);
    // Index 6 stands for 0.125. The scale in use before, 16, has to be kept as the previous one
    // for the Previous Zoom command.
    f.frame->OnZoomPercentage(6);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 0.125);
    EXPECT_DOUBLE_EQ(prm.GetPreviousZoomScale(), 16);
    EXPECT_TRUE(prm.IsZoomChanged());
    // The list runs from 0 to 27, so 28 and -1 fall just outside it and must leave the scale
    // alone.
    f.frame->OnZoomPercentage(28);
    f.frame->OnZoomPercentage(-1);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 0.125);
    struct Case {
        int index;
        double scale;
    } table[] = {{0, 0.001}, {9, 0.5}, {13, 10}, {27, 1e9}};
    // Checks both ends of the list and two places between them, by value rather than through the
    // frame.
    for (const Case& c : table) {
        double s = 0;
        EXPECT_TRUE(waveframe::ZoomTableScale(c.index, s));
        EXPECT_DOUBLE_EQ(s, c.scale);
    }
    // Zooming in lowers the scale, and 0.001 is the smallest in the list. The command still counts
    // as handled but changes nothing.
    prm.SetZoomScale(0.001);
    f.Run(kFrameCmdZoomIn);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 0.001);
    // The upper limit works the same way: 1e9 is the last entry, so zooming out stays there.
    prm.SetZoomScale(1e9);
    f.Run(kFrameCmdZoomOut);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 1e9);
    prm.SetZoomScale(8);
    // One step halves the scale here, from 8 to 4, and makes a previous zoom available.
    f.Run(kFrameCmdZoomIn);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 4);
    EXPECT_TRUE(f.Enabled(kFrameCmdPreviousZoom));
    f.Run(kFrameCmdPreviousZoom);
    // Only one step back is kept: once it is used, the command is greyed.
    EXPECT_FALSE(f.Enabled(kFrameCmdPreviousZoom));
}

TEST(WaveFrameKeys, EscapeStopsTheExportAndLeavesZoomModeOrTheHighlight)
{
    FrameFixture f;
    f.AddChannel(0);
    f.doc->SetCurrentRow(0);
    f.Open();
    CWaveView* v = f.frame->WaveView();
    f.Run(kFrameCmdZoomMode);
    EXPECT_TRUE(v->IsZoomMode());
    EXPECT_TRUE(f.State(kFrameCmdZoomMode).IsChecked());
    f.Run(kFrameCmdEscape);
    // The cancel request goes out although no export was started, so the main window has to accept
    // it at any time.
    EXPECT_EQ(f.main.cancels, 1);
    EXPECT_TRUE(v->IsNormalMode());
    EXPECT_FALSE(v->IsZoomMode());
    // The second Escape starts in normal mode, where it drops the highlighted bar. Both the bar
    // panel and the view hold that selection, and both have to return to -1.
    v->BarPanel().SelectBar(2);
    f.Run(kFrameCmdEscape);
    EXPECT_EQ(v->BarPanel().GetSelectedBar(), -1);
    EXPECT_EQ(v->GetSelectedBar(), -1);
    // Formats and line styles of the main menu reach the view.
    f.Run(kFrameCmdSawtooth);
    EXPECT_EQ(v->GetWaveformMode(), 2);
    // The value format changes although the menu entry is greyed without a bus: the update rule
    // governs the menu, not the command itself.
    f.Run(kFrameCmdHex);
    EXPECT_EQ(f.doc->GetValueFormat(), 1);
    EXPECT_FALSE(f.Enabled(kFrameCmdHex));  // no bus
    // "Hide time of waveform" flips the view's time labels and clears the profile's switch.
    const bool shown = v->IsIndexModeShow();
    f.frame->ToggleIndexModeShow();
    EXPECT_NE(v->IsIndexModeShow(), shown);
    // The default of 5 tells a stored 0 from a key that was never written.
    EXPECT_EQ(plat::CProfile::Default()->GetInt("AreaDataMode", "IndexModeShow", 5), 0);
}

TEST(WaveFrameRows, HideAndShowAllChangeTheTreeAndTheWaveformAlike)
{
    FrameFixture f;
    f.AddChannel(0);
    f.AddChannel(1);
    f.doc->SetSelectedRow(0);
    f.doc->SetCurrentRow(0);
    f.Open();
    f.Run(kFrameCmdHide);
    EXPECT_FALSE(f.doc->GetViewItem(0)->IsShown());
    // Hiding the selected top row hands both the selection and the top position to the next shown
    // row.
    EXPECT_EQ(f.doc->GetSelectedRow(), 1);
    EXPECT_EQ(f.doc->GetCurrentRow(), 1);
    f.doc->SetSelectedRow(1);
    f.Run(kFrameCmdHide);
    // The last shown row gone: no selected row and no top row.
    EXPECT_EQ(f.doc->GetSelectedRow(), -1);
    EXPECT_EQ(f.doc->GetCurrentRow(), -1);
    EXPECT_TRUE(f.Enabled(kFrameCmdShowAll));
    f.Run(kFrameCmdShowAll);
    EXPECT_TRUE(f.doc->GetViewItem(0)->IsShown());
    EXPECT_TRUE(f.doc->GetViewItem(1)->IsShown());
    // With every row hidden the selection was -1; showing them again has to select a row, here the
    // first.
    EXPECT_EQ(f.doc->GetSelectedRow(), 0);
}

TEST(WaveFrameFiles, TheNextAutoSavedCaptureAsksFirstThenOpensInTheSameWindow)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_adjacent_test";
    // Removes what an interrupted earlier run may have left, since a stray numbered file would
    // change which neighbour is found.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    FrameFixture f;
    f.AddChannel(0);
    f.doc->SetCurrentRow(0);
    // LA(5).qvc is a real capture; LA(4).qvc is missing; LA(3).qvc is the open one.
    const std::string five = (dir / "LA(5).qvc").string();
    // The sample buffer has to exist before saving, so that the file can later be opened again as
    // a capture.
    ASSERT_TRUE(f.doc->AllocSampleBuffer());
    ASSERT_TRUE(f.doc->OnSaveDocument(five));
    // Only the name is set and no such file is written: the search for neighbours starts from the
    // number in the path.
    f.doc->SetPathName((dir / "LA(3).qvc").string());
    std::string found;
    // The first argument is a distance in the numbering: 3 + 2 gives 5, which exists, while 3 + 1
    // gives the missing 4.
    EXPECT_TRUE(f.doc->FindAutoSavedNeighbour(2, found));
    EXPECT_EQ(found, five);
    EXPECT_FALSE(f.doc->FindAutoSavedNeighbour(1, found));
    int asked = 0;
    // The hook reads this variable by reference, so changing it later changes the reply without
    // opening the frame again.
    bool answer = false;
    WaveFramePanes panes;
    panes.saveModified = [&](CVelmoraDoc&) {
        ++asked;
        return answer;
    };
    f.Open(panes);
    // Cancel on the close prompt keeps the capture.
    f.Run(kFrameCmdNextFile);
    // The prompt came exactly once and its refusal stopped the command before the path changed.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.doc->GetPathName(), (dir / "LA(3).qvc").string());
    answer = true;
    f.Run(kFrameCmdNextFile);
    EXPECT_EQ(f.boxes, std::vector<std::string>{});
    // The gap at 4 is passed over, so the command goes on to the next number that exists.
    EXPECT_EQ(f.doc->GetPathName(), five);
    // The capture is loaded into the same document object, so the frame and its views keep their
    // pointer.
    EXPECT_EQ(f.frame->GetActiveDocument(), f.doc.get());
    EXPECT_EQ(f.frame->windowTitle().toStdString(), "LA(5).qvc");
    std::filesystem::remove_all(dir);
}

// The zigzag over a differing stretch of a channel.
TEST(WaveContrastMarks, ZigzagGeometry)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read, so the drawing is complete
        // in the image.
        plat::CPainter dc(img);
        CRowPainter::DrawDifferenceMark(dc, plat::PRect{5, 10, 16, 20});
    }
    // The line starts at half height, row 15, and moves one row per column: down 3 to (9, 18),
    // back up to (12, 15), then down again towards the right edge.
    const int ym = 10 + 10 / 2;
    const auto orange = [&](int x, int y) { return wavetest::Pixel(img, x, y) == CRowPainter::kDifferenceColour; };
    EXPECT_TRUE(orange(6, ym));
    EXPECT_TRUE(orange(9, ym + 3));
    EXPECT_TRUE(orange(12, ym));
    // The last leg stops at right - 1 on its slope.
    EXPECT_TRUE(orange(14, ym + 2) || orange(15, ym + 3));
    // Column 16 is the rectangle's exclusive right edge and column 4 lies just left of it; the
    // mark must touch neither.
    for (int y = 0; y < 30; ++y) {
        EXPECT_FALSE(orange(16, y)) << y;
        EXPECT_FALSE(orange(4, y)) << y;
    }
    // The mark keeps to rows 15 to 18, so rows 14 and 19 stay black over the whole width.
    for (int x = 0; x < 40; ++x) {
        EXPECT_FALSE(orange(x, ym - 1)) << x;
        EXPECT_FALSE(orange(x, ym + 4)) << x;
    }
}

TEST(WaveContrastMarks, TheOddDifferenceSpansOfAChannelCarryTheZigzag)
{
    FrameFixture f;
    f.AddChannel(0);
    f.AddChannel(1);
    f.doc->SetCurrentRow(0);
    // One transition at 0 makes each channel a flat line, so no edges are drawn in the stretch
    // being counted.
    f.doc->GetTransitionList(0)->assign({0});
    f.doc->GetTransitionList(1)->assign({0});
    f.doc->GetParam().SetZoomScale(16.0);
    // The positions split the record into spans 0 to 400, 400 to 600 and 600 onwards, numbered
    // from 0. Only the middle one is odd and carries the mark. Channel 1 gets no entry at all.
    f.contrast.diffs[0] = {0, 400, 600};
    f.Open();
    CWaveView* v = f.frame->WaveView();
    v->SetCenterPosition(500);
    // Counts over the full height of one row, with `x1` left out. The rectangle is asked for at
    // each call, so the count follows the layout of the view.
    const auto countOrange = [&](const QImage& img, int row, int x0, int x1) {
        plat::PRect rc;
        v->GetRowRect(row, rc);
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = rc.top; y < rc.bottom; ++y)
                n += wavetest::Pixel(img, x, y) == CRowPainter::kDifferenceColour;
        return n;
    };
    // The view itself converts the positions, so the test does not depend on the width the pane
    // received in the window.
    const int a = static_cast<int>(v->PositionToPixel(400)), b = static_cast<int>(v->PositionToPixel(600));
    QImage img = v->Render();
    EXPECT_EQ(countOrange(img, 0, a, b), 0);  // not shown yet
    f.doc->SetContrastShown(true);
    img = v->Render();
    // The zigzag puts about one pixel in each column, so more than half the width is a loose lower
    // bound. The one-pixel margins here and below absorb rounding at the ends.
    EXPECT_GT(countOrange(img, 0, a + 1, b - 1), (b - a) / 2);
    EXPECT_EQ(countOrange(img, 0, 0, a - 1), 0);
    EXPECT_EQ(countOrange(img, 0, b + 1, v->GetClientWidth()), 0);
    // The marks belong to one channel: the second row has no differences and stays free of them
    // across the whole view.
    EXPECT_EQ(countOrange(img, 1, 0, v->GetClientWidth()), 0);
}

}  // namespace
