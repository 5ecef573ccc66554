// The listing's position column, header pane and column handling on
// synthetic captures: position texts, bar tags and dragged bars, the header
// read-outs and boxes, and columns selected, resized, moved and toggled with
// the mouse.
#include "bc_menu.h"
#include "list_fixture.h"
#include "list_split_frame.h"

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

using namespace velmora;
using listtest::MakeDoc;

namespace {

// The document, the frame and its three panes are shared by the tests. Each test calls Open
// itself, since length, bus, choosers and analyzer differ, and the pane pointers belong to the
// frame and are valid only while it lives.
class ListPanes : public ::testing::Test {
protected:
    // The ASSERT macros need a function returning void, and a failure in here leaves only Open:
    // the test body goes on after it.
    void Open(uint32_t length, int channels, bool bus = false, TopPaneChoosers choosers = TopPaneChoosers(),
              IListMemoryAnalyzer* analyzer = nullptr)
    {
        doc = MakeDoc(length, channels, bus ? &fakeBus : nullptr);
        // Percent mode, 50 %, no delay, unless a test says otherwise.
        SetRun(false, 1, 0);
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
        frame = CreateListSplitFrame(area.get(), doc.get(), nullptr, choosers, analyzer);
        ASSERT_NE(frame, nullptr);
        view = frame->DataView();
        pos = frame->PositionColumn();
        top = frame->TopPane();
        ASSERT_TRUE(view && pos && top);
        // The view is given the document a second time, now together with the fake field names.
        // The fields are a member of the fixture so that they outlive the view.
        if (bus)
            view->SetDocument(doc.get(), &fields);
        // Pending resize and layout events have to run before the drawing, as the tests read row
        // and column positions from the resulting geometry.
        QApplication::processEvents();
        view->RedrawBuffer();
    }
    // TakeRunCopies comes last, so that the run's copies hold the three values just set.
    void SetRun(bool pageMode, int pages, int delay)
    {
        CParamClass& p = doc->GetParam();
        p.SetTriggerPageMode(pageMode);
        p.SetTriggerPage(pages);
        p.SetTriggerDelay(delay);
        p.TakeRunCopies();
    }
    // The frame goes first, while its area and the document still exist. The pointer is not
    // cleared, so a test that calls this by hand must clear it before the automatic call.
    void TearDown() override
    {
        delete frame;
        area.reset();
    }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < doc->GetViewItemCount(); ++i)
            names.push_back(doc->GetViewItem(i)->GetName());
        return names;
    }
    // A client point in the middle of column k's header name.
    QPoint HeaderPoint(int k) const { return QPoint(view->ColumnLeft(k) + 12, 12); }
    // Ownership of the bar moves into the document's list, so from here on it is addressed by the
    // index returned, the last one.
    int AddUserBar(const std::string& name, double at)
    {
        auto bar = CBarList::NewBar();
        bar->SetName(name);
        bar->SetPosition(at);
        doc->GetBars().AppendBar(std::move(bar));
        return doc->GetBars().GetBarCount() - 1;
    }
    // The tag strip's y for a bar (the position column shares the data view's first row).
    int TagY(int bar) const { return pos->Geometry().BarY(doc->GetBarPos(bar), pos->GetFirstRow()); }

    // Declared first and so destroyed last, after the document and the area.
    TempProfile profile{"velmora_listing_panes"};
    std::unique_ptr<CVelmoraDoc> doc;
    listtest::FakeDocBus* fakeBus = nullptr;
    listtest::FakeFields fields;
    std::unique_ptr<QMdiArea> area;
    CListSplitFrame* frame = nullptr;
    CListDataView* view = nullptr;
    CListPosView* pos = nullptr;
    CListTopPane* top = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- position column

TEST_F(ListPanes, PositionColumnFollowsTheDataViewAndReadsRelativeToT)
{
    // At 50 % of 1000 samples the trigger row is 499, so row 0 reads -499, row 499 reads 0 and row
    // 500 reads 1.
    Open(1000, 2);
    EXPECT_EQ(pos->Geometry().clientHeight, view->Geometry().clientHeight) << "rows level with the data view";
    EXPECT_EQ(pos->GetFirstRow(), view->GetFirstSample()) << "centred on T together";
    view->VScroll(kTop);
    EXPECT_EQ(pos->GetFirstRow(), 0);
    EXPECT_EQ(pos->RowText(0), "-499");
    view->CenterOnSample(500);
    EXPECT_EQ(pos->GetFirstRow(), view->GetFirstSample());
    EXPECT_EQ(pos->RowText(499), "0");
    EXPECT_EQ(pos->RowText(500), "1");
    EXPECT_EQ(pos->HeaderText(), "Address");

    // Page mode, 3 pages, T at 1500 (a record of 1000 and pages before it).
    doc->GetBars().SetBarPosition(0, 1500);
    // T now lies outside the record of 1000, which page mode allows: row 0 reads 3 * 1000 - 1000 -
    // 1500 = 500.
    SetRun(true, 3, 0);
    view->VScroll(kTop);
    EXPECT_EQ(pos->RowText(0), "500");

    // Time display: the header and the rows change with the profile's mode.
    SetRun(false, 1, 0);
    // T stays at 1500, yet row 1 reads 1 - 499 = -498 again below: outside page mode the rows
    // follow the percentage and not T's bar.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    // Writing the profile changes nothing on screen by itself; the column takes the mode over when
    // it is told to reload.
    pos->ReloadIndexMode();
    EXPECT_EQ(pos->HeaderText(), "    Time");
    EXPECT_EQ(pos->RowText(1), "-498us");
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 3);
    pos->ReloadIndexMode();
    EXPECT_EQ(pos->HeaderText(), "    Time");
    EXPECT_EQ(pos->RowText(1), "-498us") << "the frequency display shows times here";

    // The wheel over the column scrolls both panes through the data view.
    view->SetFirstRow(100);
    // One notch of -120 scrolls ten rows, from 100 to 110. The event goes to the column's
    // viewport, but it is the data view's first row that has to change, with the column following.
    QWheelEvent wheel(QPointF(50, 100), pos->mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pos->viewport(), &wheel);
    EXPECT_EQ(view->GetFirstSample(), 110);
    EXPECT_EQ(pos->GetFirstRow(), 110);
}

TEST_F(ListPanes, ChangedDotRowsShowTheirRange)
{
    Open(1000, 1);
    // The transitions are replaced before the mode is switched, so that the changed dots are taken
    // from this list.
    doc->GetTransitionList(0)->assign({0, 10, 25});  // changes at 10 and 25
    frame->SetListMode(1);
    ASSERT_EQ(doc->GetChangedDotCount(), 4);  // 0, 10, 25 and the record's end
    ASSERT_EQ(doc->GetChangedDot(1), 10u);
    EXPECT_EQ(pos->GetFirstRow(), 0);
    // Row i runs from dot i to one sample before dot i + 1, less the trigger row 499: 0 to 9 reads
    // -499 to -490, and 25 to 999 reads -474 to 500. The last dot has no successor and so no
    // range.
    EXPECT_EQ(pos->RowText(0), "-499 ~ -490");
    EXPECT_EQ(pos->RowText(1), "-489 ~ -475") << "the row of dot 10 stands for 10 to 24";
    EXPECT_EQ(pos->RowText(2), "-474 ~ 500");
    EXPECT_EQ(pos->RowText(3), "") << "the last dot has no row text";
}

TEST_F(ListPanes, BarTagsAreDrawnInTheStripWithReadableText)
{
    Open(1000, 2);
    CBarTag tag;
    tag.SetColor(0);
    EXPECT_EQ(tag.TextColor(), 0xFFFFFFu);
    tag.SetColor(0x808080);
    EXPECT_EQ(tag.TextColor(), 0u);

    // Pure green reads the same in either byte order, so the comparison with QColor does not
    // depend on how the packed colour is laid out.
    doc->GetBars().GetBar(1)->SetColor(0x00FF00);
    // Five rows below the first, so that the bar is in view and its row's upper edge can be worked
    // out below.
    doc->SetBarPos(1, view->GetFirstSample() + 5);
    pos->RedrawBuffer();
    const QImage shot = pos->viewport()->grab().toImage();
    // The tag is probed four pixels above the bar's own line and close to the left edge.
    EXPECT_EQ(shot.pixelColor(3, TagY(1) - 4), QColor(0, 255, 0)) << "tag A in the strip";
    const int frameY = pos->Geometry().headerHeight + pos->Geometry().topMargin + 5 * 12;
    EXPECT_EQ(shot.pixelColor(pos->Geometry().clientWidth - 3, frameY), QColor(0, 255, 0)) << "the bar frames its row";
}

TEST_F(ListPanes, BarsDragInTheStripAndDsDpDropsAreChecked)
{
    Open(1000, 2);
    const int first = view->GetFirstSample();
    doc->SetBarPos(1, first + 5);
    // A can be dragged: two rows down.
    pos->LButtonDown(5, TagY(1));
    EXPECT_EQ(pos->GetDraggedBar(), 1);
    pos->MouseMoveTo(5, TagY(1) + 24, true);
    EXPECT_EQ(doc->GetBarPos(1), first + 7);
    pos->LButtonUp();
    EXPECT_EQ(pos->GetDraggedBar(), -1);

    // T is never picked; Ds and Dp only with the analysis range.
    doc->SetBarPos(3, first + 10);
    doc->SetBarPos(4, first + 20);
    // The same press point on Ds is refused here and accepted once the analysis range is on, so it
    // is the flag that decides and not the position.
    EXPECT_EQ(pos->HitBar(5, TagY(0)), -1);
    EXPECT_EQ(pos->HitBar(5, TagY(3)), -1);
    EXPECT_EQ(pos->HitBar(40, TagY(1)), -1) << "only inside the tag strip";
    doc->m_bAnalyticRange = true;
    EXPECT_EQ(pos->HitBar(5, TagY(3)), 3);

    // A drop is checked on release: Ds has to end before Dp, and a bar that breaks this returns to
    // where the drag began. Ds moved 12 rows would land at first + 22, past Dp at first + 20, and
    // goes back to first + 10. Equal positions are refused as well.
    struct Case {
        const char* what;
        int bar;
        int rowsMoved;
        int expected;
    } cases[] = {
        {"Ds dropped after Dp goes back", 3, 12, first + 10},
        {"Ds before Dp stays", 3, 5, first + 15},
        {"Dp dropped before Ds goes back", 4, -12, first + 20},
        {"Dp on Ds goes back", 4, -10, first + 20},
        {"Dp after Ds stays", 4, 3, first + 23},
    };
    for (const Case& c : cases) {
        // Both bars are put back for each case, because an accepted drop leaves them moved.
        doc->SetBarPos(3, first + 10);
        doc->SetBarPos(4, first + 20);
        // The start height is kept in a variable, since TagY follows the bar as soon as it moves.
        const int y = TagY(c.bar);
        pos->LButtonDown(5, y);
        ASSERT_EQ(pos->GetDraggedBar(), c.bar) << c.what;
        pos->MouseMoveTo(5, y + c.rowsMoved * 12, true);
        pos->LButtonUp();
        EXPECT_EQ(doc->GetBarPos(c.bar), c.expected) << c.what;
    }

    // An automatic bar stays where it is.
    const int autoBar = AddUserBar("P1", first + 30);
    doc->GetBars().GetBar(autoBar)->SetAutoBar(true);
    pos->LButtonDown(5, TagY(autoBar));
    EXPECT_EQ(pos->GetDraggedBar(), -1);
}

TEST_F(ListPanes, TheMemoryAnalyzerFollowsItsDraggedBar)
{
    struct Analyzer : IListMemoryAnalyzer {
        bool shown = true;
        int validated = 0;
        std::vector<double> moves;
        bool IsShown() const override { return shown; }
        void ValidateTrackedBar() override { ++validated; }
        bool IsTrackedBar(int bar) const override { return bar == 1; }
        void GoToPosition(double p) override { moves.push_back(p); }
    } analyzer;
    Open(1000, 2);
    // The analyzer is given to the column directly here; Open passed none to the frame.
    pos->SetMemoryAnalyzer(&analyzer);
    const int first = view->GetFirstSample();
    doc->SetBarPos(1, first + 5);
    doc->SetBarPos(2, first + 9);
    pos->LButtonDown(5, TagY(1));
    pos->MouseMoveTo(5, TagY(1) + 12, true);
    pos->LButtonUp();
    // One mouse move gives one call, with the bar's new position and not the one it was pressed
    // at.
    EXPECT_EQ(analyzer.moves, (std::vector<double>{double(first + 6)}));
    pos->LButtonDown(5, TagY(2));
    pos->MouseMoveTo(5, TagY(2) + 12, true);
    pos->LButtonUp();
    EXPECT_EQ(analyzer.moves.size(), 1u) << "B is not the bar it follows";
    // The count is 2 after two drags, so the tracked bar is validated also when the dragged bar
    // turns out not to be the one followed.
    EXPECT_EQ(analyzer.validated, 2);
    analyzer.shown = false;
    pos->LButtonDown(5, TagY(1));
    pos->MouseMoveTo(5, TagY(1) + 12, true);
    pos->LButtonUp();
    EXPECT_EQ(analyzer.validated, 2) << "a hidden analyzer is left alone";
}

// The frame's analyzer follows the rows menu's Go To and Place commands (not the main menu's
// Go To) and the position column's dragged bars.
TEST_F(ListPanes, TheRowsMenusGoToAndPlaceCommandsMoveTheMemoryAnalyzer)
{
    // This one follows A and B, so that both Go To A and Place B can reach it.
    struct Analyzer : IListMemoryAnalyzer {
        bool shown = true;
        std::vector<double> moves;
        bool IsShown() const override { return shown; }
        void ValidateTrackedBar() override {}
        bool IsTrackedBar(int bar) const override { return bar == 1 || bar == 2; }
        void GoToPosition(double p) override { moves.push_back(p); }
    } analyzer;
    // The analyzer goes in through the frame this time, which has to pass it on to the position
    // column.
    Open(1000, 2, false, TopPaneChoosers(), &analyzer);
    const int first = view->GetFirstSample();
    doc->SetBarPos(1, first + 5);
    ASSERT_TRUE(frame->ExecuteCommand(ID_POP_GOTO_A));
    EXPECT_EQ(analyzer.moves, (std::vector<double>{double(first + 5)}));
    ASSERT_TRUE(frame->ExecuteCommand(ID_LIST_GOTO_A));
    EXPECT_EQ(analyzer.moves.size(), 1u) << "the main menu's Go To leaves the analyzer alone";

    // Go To centred the listing on A: the rows are counted from the new first one.
    const int shown = view->GetFirstSample();
    const ListGeometry& g = view->Geometry();
    // The middle of the row, so that the small margin between RowTop and the hit test cannot push
    // the point into the next row.
    const int y = g.RowTop(shown + 7, shown) + g.rowHeight / 2;
    // The click point is in global coordinates, as a context menu would report it; Place B turns
    // it back into a row.
    frame->SetClickPoint(view->viewport()->mapToGlobal(QPoint(60, y)));
    ASSERT_TRUE(frame->ExecuteCommand(ID_POP_PLACE_B));
    EXPECT_EQ(doc->GetBarPos(2), shown + 7);
    EXPECT_EQ(analyzer.moves, (std::vector<double>{double(first + 5), double(shown + 7)}));

    // A still stands at first + 5, as Go To moved the view and not the bar; one row down makes it
    // first + 6.
    pos->LButtonDown(5, TagY(1));
    pos->MouseMoveTo(5, TagY(1) + 12, true);
    pos->LButtonUp();
    ASSERT_EQ(analyzer.moves.size(), 3u) << "the position column has the frame's analyzer";
    EXPECT_EQ(analyzer.moves.back(), double(first + 6));

    analyzer.shown = false;
    ASSERT_TRUE(frame->ExecuteCommand(ID_POP_GOTO_B));
    EXPECT_EQ(analyzer.moves.size(), 3u) << "a hidden analyzer is left alone";
}

TEST_F(ListPanes, TheDisplayModeReloadedFromTheCaptureThreadLandsOnTheWindowThread)
{
    Open(1000, 2);
    // The mode is written before the thread starts, so that the reload finds the new value.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    std::thread t([&] {
        pos->ReloadIndexMode();
        top->SetIndexMode(1);
    });
    // Joining without pumping events shows that the calls return without waiting for the window
    // thread; if they waited, this line would hang.
    t.join();
    EXPECT_EQ(pos->GetDisplayMode(), 2) << "not yet: the call waits for the window thread";
    // The queued calls are delivered only while this thread handles events, so the check pumps
    // them, for up to three seconds.
    ASSERT_TRUE(plat::WaitPumping([&] { return pos->GetDisplayMode() == 1 && top->GetIndexMode() == 1; }, 3000));
    EXPECT_EQ(pos->HeaderText(), "    Time");
}

TEST_F(ListPanes, DeleteRemovesOnlyAPressedUserBar)
{
    Open(1000, 2);
    const int first = view->GetFirstSample();
    const int user = AddUserBar("C", first + 8);
    // Counted after the user's bar was added, so a successful delete ends at one less.
    const int count = doc->GetBars().GetBarCount();
    pos->setFocus();
    // The key is sent to the viewport and to the column itself, as either may hold the focus.
    QTest::keyClick(pos->viewport(), Qt::Key_Delete);
    QTest::keyClick(pos, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), count) << "nothing pressed yet";
    doc->SetBarPos(1, first + 3);
    // Press and release without a move makes A the pressed bar, the one Delete would act on.
    pos->LButtonDown(5, TagY(1));
    pos->LButtonUp();
    QTest::keyClick(pos, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), count) << "A is never deleted";
    pos->LButtonDown(5, TagY(user));
    pos->LButtonUp();
    doc->m_bFindOpen[2] = true;
    QTest::keyClick(pos, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), count) << "not while a Find dialog is open";
    doc->m_bFindOpen[2] = false;
    // No new press is needed: the refused key above left the bar pressed. After the delete the
    // pressed bar is reset to -1, since its index no longer stands for it.
    QTest::keyClick(pos, Qt::Key_Delete);
    EXPECT_EQ(doc->GetBars().GetBarCount(), count - 1);
    EXPECT_EQ(pos->GetPressedBar(), -1);
}

TEST_F(ListPanes, ABarHeldBelowTheRowsScrollsBothPanes)
{
    Open(1000, 2);
    view->VScroll(kTop);
    // Row 3 is in view after scrolling to the top, so the tag can be picked.
    doc->SetBarPos(2, 3);
    pos->LButtonDown(5, TagY(2));
    ASSERT_EQ(pos->GetDraggedBar(), 2);
    // The pointer stays 20 pixels below the client area. No further move is sent, so the scrolling
    // that follows has to come from the pane itself.
    pos->MouseMoveTo(5, pos->Geometry().clientHeight + 20, true);
    EXPECT_EQ(pos->AutoScrollDirection(), 2);
    ASSERT_TRUE(plat::WaitPumping([&] { return view->GetFirstSample() >= 3; }, 3000));
    EXPECT_EQ(pos->GetFirstRow(), view->GetFirstSample());
    pos->LButtonUp();
    EXPECT_EQ(pos->AutoScrollDirection(), 0);
    const int stopped = view->GetFirstSample();
    // A condition that is never met runs the event loop for the full 150 ms, which gives a scroll
    // step left over after the release time to show itself.
    plat::WaitPumping([] { return false; }, 150);
    EXPECT_EQ(view->GetFirstSample(), stopped);
}

// ---------------------------------------------------------------- header pane

TEST_F(ListPanes, HeaderReadoutsAndBoxes)
{
    Open(1000, 2);
    // At 1000 wide the pane shows its five columns on one page.
    top->resize(1000, 38);
    top->OnUpdate(nullptr, 0, nullptr);
    doc->SetBarPos(1, 520);
    doc->SetBarPos(2, 400);
    auto texts = top->Texts();
    // Six read-outs and five boxes, so the text of box n stands at index 5 + n.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0].text, "Scale:1");
    EXPECT_EQ(texts[1].text, "Total:1000");
    EXPECT_EQ(texts[2].text, "");
    EXPECT_EQ(texts[3].text.rfind("Display Pos:", 0), 0u);
    EXPECT_EQ(texts[4].text, "Display Range:");
    EXPECT_EQ(texts[5].text, "Compr-Rate:No");
    // Positions are read from the trigger row: 520 - 499 = 21 and 400 - 499 = -99.
    EXPECT_EQ(top->BoxText(1), "A Pos:21");
    EXPECT_EQ(top->BoxText(2), "B Pos:-99");
    // Differences take the bars' own positions (T at 500), the boxes the trigger row (499).
    EXPECT_EQ(top->BoxText(3), "A - T = 20");
    EXPECT_EQ(top->BoxText(5), "A - B = 120");

    // The display position follows the data view's centre row.
    view->CenterOnSample(700);
    const int centre = view->GetCentreSample();
    EXPECT_EQ(top->Texts()[3].text, "Display Pos:" + std::to_string(centre - 499));

    // Long names are cut to six characters; the analysed range follows the total.
    doc->GetBars().GetBar(1)->SetName("Marker01");
    doc->m_bAnalyticRange = true;
    doc->SetBarPos(3, 100);
    doc->SetBarPos(4, 350);
    EXPECT_EQ(top->BoxText(1), "Marker Pos:21");
    EXPECT_EQ(top->BoxText(5), "Marker - B = 120");
    // The analysed range is Dp less Ds, 350 - 100 = 250.
    EXPECT_EQ(top->Texts()[2].text, "(250)");

    // Untriggered: T's box and the differences with T lose their values.
    doc->SetTriggered(false);
    EXPECT_EQ(top->BoxText(3), "Marker - T");
    EXPECT_EQ(top->BoxText(5), "Marker - B = 120");
    doc->SetTriggered(true);

    // Frequency display: differences as frequencies, positions stay times.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 3);
    top->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(top->GetIndexMode(), 3);
    // 21 samples of 1 µs. A single position has no meaningful frequency, so the box falls back to
    // the time.
    EXPECT_EQ(top->BoxText(1), "Marker Pos:21us");
    // A and B are 120 samples apart, 120 µs or about 8.3 kHz; only the unit is checked.
    EXPECT_NE(top->BoxText(5).find("KHz"), std::string::npos) << top->BoxText(5);
    // B is moved onto A, so the difference is zero and must not be divided by.
    doc->SetBarPos(2, 520);
    EXPECT_EQ(top->BoxText(5), "Marker - B = 0 Hz");

    // Compression type 1: record length over memory depth; no depth gives no rate.
    doc->GetParam().SetCompression(1);
    doc->GetParam().SetCompressionType(1);
    // 1000 samples over a depth of 400 give 2.500. The zero depth below would divide by zero and
    // has to read "No".
    doc->SetMemoryDepth(400);
    EXPECT_EQ(top->Texts()[5].text, "Compr-Rate:2.500");
    doc->SetMemoryDepth(0);
    EXPECT_EQ(top->Texts()[5].text, "Compr-Rate:No");
}

TEST_F(ListPanes, HeaderPageModeReading)
{
    Open(1000, 2);
    SetRun(true, 3, 0);
    doc->GetBars().SetBarPosition(0, 500);
    doc->SetBarPos(1, 100);
    // The page-mode reading: 3 * 1000 - 1000 - 500 + 100 = 1600.
    EXPECT_EQ(top->BoxText(1), "A Pos:1600");
}

TEST_F(ListPanes, HeaderLaysOutByWidthAndPages)
{
    Open(1000, 2);
    // The widths are the last and the first of each step: three columns from 480, four from 640,
    // five from 800. Below 480 there are five again, without a scroll bar.
    struct Case {
        int width;
        int columns;
        bool bar;
    } cases[] = {{479, 5, false}, {480, 3, true}, {639, 3, true}, {640, 4, true}, {799, 4, true}, {800, 5, false}};
    for (const Case& c : cases) {
        top->resize(c.width, 38);
        top->OnUpdate(nullptr, 0, nullptr);
        EXPECT_EQ(top->Columns().count, c.columns) << c.width;
        EXPECT_EQ(top->IsScrollBarShown(), c.bar) << c.width;
    }
    // Three columns: the first page shows scale, display position and the bar positions.
    top->resize(500, 38);
    top->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(top->GetPagePosition(), 1);
    // Columns that are not on the current page are parked at y -100, above the pane, instead of
    // being removed.
    EXPECT_EQ(top->Columns().y[0], 0);
    EXPECT_EQ(top->Columns().y[3], -100);
    // Code 1 is a line down. Page 2 swaps the two groups: the first column leaves and columns 3
    // and 4 come in.
    top->OnVScroll(1);
    EXPECT_EQ(top->GetPagePosition(), 2);
    EXPECT_EQ(top->Columns().y[0], -100);
    EXPECT_EQ(top->Columns().y[3], 0);
    EXPECT_EQ(top->Columns().y[4], 0);
    top->OnVScroll(1);
    EXPECT_EQ(top->GetPagePosition(), 2) << "clamped";
    // Two lines up from page 2 pass page 1 and stop at 0.
    top->OnVScroll(0);
    top->OnVScroll(0);
    EXPECT_EQ(top->GetPagePosition(), 0);
    EXPECT_EQ(top->Columns().y[3], 0) << "0 and 2 show the same page";
}

// A bar moved far (as Find moves it) gives its read-outs longer texts: the first drawing after the
// move already makes each box as wide as its text, with no text pixel at or past the drop mark's
// divider, and a later drawing changes nothing.
TEST_F(ListPanes, ABoxThatGrewDrawsItsTextLeftOfItsDropMarkAtOnce)
{
    Open(1000, 2);
    top->resize(1000, 38);
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    top->OnUpdate(nullptr, 0, nullptr);
    doc->SetBarPos(1, 500);
    doc->SetBarPos(2, 500);
    top->Render();
    doc->SetBarPos(1, 603);  // as Find puts it
    doc->SetBarPos(2, 1);
    top->OnUpdate(nullptr, HintBarsChanged, nullptr);
    const QImage first = top->Render();
    for (int box = 1; box <= 5; ++box) {
        SCOPED_TRACE(top->BoxText(box));
        const plat::PRect r = top->Texts()[5 + box].rect;
        ASSERT_GT(r.right - r.left, 20);
        int lastText = -1;
        for (int x = r.left + 1; x < r.right - 12; ++x)
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                if (qGray(first.pixel(x, y)) < 64)
                    lastText = x;
        EXPECT_GT(lastText, r.left + 20) << "the text is drawn";
        for (int y = r.top + 2; y < r.top + 6; ++y)
            for (int x = r.right - 12; x < r.right - 8; ++x)
                EXPECT_GE(qGray(first.pixel(x, y)), 64) << "text under the drop mark at " << x << "," << y;
    }
    EXPECT_EQ(top->Render(), first);
}

TEST_F(ListPanes, BoxClicksOpenTheChoosers)
{
    std::vector<std::string> asked;
    TopPaneChoosers choosers;
    // The chooser answers at once with a fixed bar in place of a dialog, which would block the
    // test; returning true accepts the choice.
    choosers.chooseBar = [&](CVelmoraDoc&, QPoint, int& bar) {
        asked.push_back("bar");
        bar = 4;
        return true;
    };
    choosers.chooseBarPair = [&](CVelmoraDoc&, QPoint, int& a, int& b) {
        asked.push_back("pair");
        a = 3;
        b = 4;
        return true;
    };
    Open(1000, 2, false, choosers);
    top->resize(1000, 38);
    top->OnUpdate(nullptr, 0, nullptr);
    top->Render();  // box widths come from the last drawing
    // The click point is the middle of the box's own text rectangle, so it follows the layout.
    // Checking BoxAt first tells a wrong hit apart from a click that was ignored.
    auto click = [&](int box) {
        const auto t = top->Texts()[5 + box];
        const QPoint at((t.rect.left + t.rect.right) / 2, (t.rect.top + t.rect.bottom) / 2);
        EXPECT_EQ(top->BoxAt(at.x(), at.y()), box);
        QTest::mouseMove(top, at);
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
    };
    // Boxes 1 and 2 hold a single bar and ask the first chooser; box 4 holds a pair and asks the
    // second.
    click(2);
    EXPECT_EQ(top->GetBoxBar(2), 4);
    click(4);
    int a = -1, b = -1;
    top->GetBoxPair(4, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(asked, (std::vector<std::string>{"bar", "pair"}));
    EXPECT_EQ(top->BoxText(4), "Ds - Dp = " + std::to_string(static_cast<int>(doc->GetBarPos(4) - doc->GetBarPos(3))));
    // While a run goes on no chooser opens.
    doc->m_bRunning = true;
    click(1);
    doc->m_bRunning = false;
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(top->ChooserPosition(QPoint(900, 10)).x(), 600) << "near the right edge the chooser moves left";
}

// ---------------------------------------------------------------- columns

TEST_F(ListPanes, MoveColumnReordersTheDocumentsRows)
{
    // Rows A0 A1 A2 A3 Bus M0..M3: five columns, the bus last.
    const std::vector<std::string> start = {"A0", "A1", "A2", "A3", "Bus", "M0", "M1", "M2", "M3"};
    // The selected column and the drop place are column numbers, while the order lists document
    // rows. The drop place is counted before the column is taken out: A0 dropped at 2 goes in
    // front of A2 and ends as column 1. Dropping a column at its own number or the next one leaves
    // the order as it was, and 5 means after the last.
    struct Case {
        const char* what;
        int selected, drop;
        std::vector<std::string> order;
        int selectedAfter;
    } cases[] = {
        {"forward", 0, 2, {"A1", "A0", "A2", "A3", "Bus", "M0", "M1", "M2", "M3"}, 1},
        {"backward", 3, 1, {"A0", "A3", "A1", "A2", "Bus", "M0", "M1", "M2", "M3"}, 1},
        {"own place", 1, 1, start, 1},
        {"right after itself", 1, 2, start, 1},
        {"beyond the last", 0, 5, {"A1", "A2", "A3", "Bus", "M0", "M1", "M2", "M3", "A0"}, 4},
        {"a bus with its members", 4, 0, {"Bus", "M0", "M1", "M2", "M3", "A0", "A1", "A2", "A3"}, 0},
        {"a bus to its own end", 4, 5, start, 4},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, since a move changes the document's row order.
        Open(1000, 4, true);
        ASSERT_EQ(RowNames(), start);
        view->SetDragColumns(c.selected, c.drop);
        EXPECT_TRUE(view->MoveColumn()) << c.what;
        EXPECT_EQ(RowNames(), c.order) << c.what;
        EXPECT_EQ(view->GetSelColumn(), c.selectedAfter) << c.what;
        // The document's selection is a row number and has to follow the moved column, which
        // differs from the column number once a bus with its members stands in front.
        EXPECT_EQ(doc->GetSelectedRow(), view->GetColumnRowIndex(c.selectedAfter)) << c.what;
        EXPECT_EQ(view->GetColumnCount(), 5) << c.what;
        TearDown();
        // Cleared because the automatic TearDown deletes the frame again after the last case;
        // deleting null does nothing.
        frame = nullptr;
    }
}

TEST_F(ListPanes, ClickSelectsTheColumnsOwnRow)
{
    Open(1000, 2, true);
    view->SetDragColumns(2, 0);  // the bus first: Bus M0..M3 A0 A1
    ASSERT_TRUE(view->MoveColumn());
    // The redraw brings the column positions up to date before HeaderPoint is computed from them.
    view->RedrawBuffer();
    // Column 1 is now A0, but its row is 5: the bus takes row 0 and its members rows 1 to 4. A
    // click that used the column number as a row would select M0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, HeaderPoint(1));
    EXPECT_EQ(view->GetSelColumn(), 1);
    EXPECT_EQ(doc->GetSelectedRow(), 5) << "row A0, after the bus and its four members";
    EXPECT_EQ(doc->GetViewItem(doc->GetSelectedRow())->GetName(), std::string("A0"));
}

TEST_F(ListPanes, DraggingAHeaderMovesTheChannelWithADropMark)
{
    Open(1000, 4);
    view->RedrawBuffer();
    QWidget* vp = view->viewport();
    // The button stays down over the moves that follow, so the state in the middle of the drag can
    // be checked before the release.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, HeaderPoint(0));
    QTest::mouseMove(vp, HeaderPoint(1));
    QTest::mouseMove(vp, HeaderPoint(3));
    EXPECT_TRUE(view->IsDragging());
    ASSERT_NE(view->DragImage(), nullptr);
    EXPECT_TRUE(view->DragImage()->isVisible()) << "the column's picture rides with the pointer";
    // Held past the right edge the table scrolls that way; back inside it stops.
    QTest::mouseMove(vp, QPoint(view->Geometry().clientWidth + 10, 12));
    EXPECT_EQ(view->AutoScrollDirection(), 2);
    QTest::mouseMove(vp, QPoint(-10, 12));
    EXPECT_EQ(view->AutoScrollDirection(), 1);
    QTest::mouseMove(vp, HeaderPoint(3));
    EXPECT_EQ(view->AutoScrollDirection(), 0);
    EXPECT_EQ(view->DropMarkX(), view->ColumnLeft(3));
    // A repaint draws at once, so the picture taken next already has the drop mark.
    vp->repaint();
    const QImage shot = vp->grab().toImage();
    EXPECT_EQ(shot.pixelColor(view->ColumnLeft(3) + 1, 30), QColor(0, 0, 255)) << "the blue drop mark";
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, HeaderPoint(3));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(view->DragImage()->isVisible());
    // The drop place 3 is counted with A0 still in the list; once it is taken out, A0 lands at
    // index 2, in front of A3.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A1", "A2", "A0", "A3"}));
    EXPECT_EQ(view->GetSelColumn(), 2);
}

TEST_F(ListPanes, BorderDragResizesAndMoveLeftRight)
{
    Open(1000, 3);
    view->RedrawBuffer();
    QWidget* vp = view->viewport();
    const int edge = view->ColumnLeft(1);
    // Two pixels left of the edge is inside the catch range of a border, so the press starts a
    // resize and not a column drag.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(edge - 2, 20));
    QTest::mouseMove(vp, QPoint(edge + 40, 20));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(edge + 40, 20));
    // The first column starts at 0, so its new width is the pointer's x; the two pixels between
    // the press and the edge are not carried along.
    EXPECT_EQ(view->Columns()[0].width, edge + 40);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A0", "A1", "A2"})) << "a resize moves nothing";

    // Column 1 can move left; after the move it is column 0, where the same command has to be
    // greyed.
    view->SelectColumn(1);
    EXPECT_TRUE(view->IsColumnCommandEnabled(32944));
    view->MoveColumnLeft(view->GetSelColumn());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A1", "A0", "A2"}));
    EXPECT_EQ(view->GetSelColumn(), 0);
    EXPECT_FALSE(view->IsColumnCommandEnabled(32944)) << "Move Left of column 0";
    view->MoveColumnLeft(0);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A1", "A0", "A2"}));
    view->MoveColumnRight(0);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A0", "A1", "A2"}));
    // The return value is the column's place after the command, so a refused move gives back the
    // number passed in.
    EXPECT_EQ(view->MoveColumnRight(2), 2) << "the last column stays";
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A0", "A1", "A2"}));
}

TEST_F(ListPanes, DoubleClickInTheExpandBoxTogglesTheBus)
{
    Open(1000, 2, true);
    view->RedrawBuffer();
    // Two channels stand in front, so the bus is column 2.
    const int k = 2;
    CViewItem* bus = doc->GetViewItem(view->GetColumnRowIndex(k));
    ASSERT_TRUE(bus->IsBus());
    ASSERT_FALSE(bus->IsExpanded());
    // A point inside the expand box of the bus header; the last check uses the same x further
    // down, where the box has ended.
    const QPoint box(view->ColumnLeft(k) + 9, 29);
    // A double click ends with its button released (QTest's double click alone leaves it held
    // for every later mouse event of the process).
    auto doubleClick = [&](QPoint at) {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(box);
    EXPECT_TRUE(bus->IsExpanded());
    EXPECT_GT(view->Columns()[k].width, CListDataView::kMinColumnWidth);
    // The row after the bus is its first member, and its visibility has to change together with
    // the column's width.
    EXPECT_TRUE(doc->GetViewItem(view->GetColumnRowIndex(k) + 1)->IsShown());
    doubleClick(box);
    EXPECT_FALSE(bus->IsExpanded());
    EXPECT_EQ(view->Columns()[k].width, CListDataView::kMinColumnWidth);
    EXPECT_FALSE(doc->GetViewItem(view->GetColumnRowIndex(k) + 1)->IsShown());
    // Outside the box nothing toggles.
    doubleClick(QPoint(view->ColumnLeft(k) + 9, 45));
    EXPECT_FALSE(bus->IsExpanded());
}

TEST_F(ListPanes, HandToolDragsRows)
{
    Open(1000, 2);
    view->setFocus();
    // The key switches the hand tool on; without it a drag over the rows would not scroll them.
    QTest::keyClick(view, Qt::Key_H);
    EXPECT_TRUE(view->IsHandMode());
    view->CenterOnSample(500);
    const int first = view->GetFirstSample();
    QWidget* vp = view->viewport();
    // Four pixels into a row well inside the view, so that the point 36 pixels higher is still
    // over the rows.
    const int y = view->Geometry().RowTop(first + 20, first) + 4;
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    QTest::mouseMove(vp, QPoint(40, y - 36));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(40, y - 36));
    EXPECT_EQ(view->GetFirstSample(), first + 3) << "three rows up show three later samples";
    EXPECT_EQ(pos->GetFirstRow(), first + 3) << "the position column follows";
    frame->ExecuteCommand(ID_KEY_ESC);
    EXPECT_FALSE(view->IsHandMode());
}

TEST_F(ListPanes, ColumnMenuStatesAndCommands)
{
    Open(1000, 3);
    std::vector<int> setups;
    view->SelectColumn(0);
    std::map<unsigned, bool> states;
    std::vector<bool> images;
    unsigned answer = 32947;  // Move Right
    // The runner takes the place of showing the menu, which would wait for a user. It notes each
    // entry's state and returns the id to run as if it had been picked.
    BCMenu::TrackRunner old = BCMenu::SetTrackRunner([&](BCMenu& menu) {
        // Named as a std::function because it calls itself for submenus; separators carry no
        // command and are skipped.
        std::function<void(QMenu&)> walk = [&](QMenu& m) {
            for (QAction* a : m.actions()) {
                if (a->menu())
                    walk(*a->menu());
                else if (!a->isSeparator())
                    states[a->data().toUInt()] = a->isEnabled();
            }
        };
        walk(menu);
        images = {menu.HasImage(32938), menu.HasImage(32972), menu.HasImage(32943)};
        return answer;
    });
    view->ShowContextMenu(HeaderPoint(0));
    // Put back before any check, since the runner refers to this test's locals.
    BCMenu::SetTrackRunner(old);
    // The two set-up items carry their icons.
    EXPECT_EQ(images, (std::vector<bool>{true, true, false}));
    // The selected column is the first of three, so Move Left is greyed and Move Right is not.
    const std::map<unsigned, bool> expected = {
        {32938, true}, {32972, true}, {32939, false}, {32940, false}, {32943, true},
        {32944, false}, {32947, true}, {32945, false}, {32946, false}, {32942, false}};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"A1", "A0", "A2"})) << "Move Right ran";
    // A Find dialog greys the setup entries and the moves.
    doc->m_bFindOpen[0] = true;
    EXPECT_FALSE(view->IsColumnCommandEnabled(32938));
    EXPECT_FALSE(view->IsColumnCommandEnabled(32947));
    EXPECT_TRUE(view->IsColumnCommandEnabled(32943));
    doc->m_bFindOpen[0] = false;
}
