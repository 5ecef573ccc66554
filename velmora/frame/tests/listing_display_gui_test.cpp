// The listing window on the simulated unit: F5, "Listing Display" from the
// Window menu, the counter's cells and the trigger bar's line as a person sees
// them, the display switch both ways, a repetitive run with the listing open and
// a column dragged in the listing that the waveform follows.
#include "frame_fixture.h"
#include "list_split_frame.h"
#include "wave_split_frame.h"
#include "wave_view.h"

#include <QMdiSubWindow>

using namespace frametest;

namespace {

CListSplitFrame* ActiveListing(CMainFrame& f)
{
    return dynamic_cast<CListSplitFrame*>(f.GetMdiArea()->currentSubWindow());
}

}  // namespace

TEST_F(MainFrameTest, ListingDisplayShowsTheCaptureCentredOnT)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_TRUE(d.HasWaveData());

    QAction* listing = ActionOf(ID_LISTING_DISPLAY);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->text(), "Listing Display");
    f.UpdateCommandStates();
    ASSERT_TRUE(listing->isEnabled());
    listing->trigger();
    CListSplitFrame* list = ActiveListing(f);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isMaximized());
    EXPECT_EQ(f.GetActiveDocument(), doc);
    CListDataView* view = list->DataView();
    QApplication::processEvents();
    view->viewport()->repaint();

    // Centred on T.
    const int T = static_cast<int>(d.GetBars().GetBarPosition(0));
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), std::max(0, T - c / 2));

    // The simulated counter: A1 is its lowest bit and flips on every row, A2 the next bit,
    // which flips exactly after the rows where A1 reads "1".
    const int a1 = 1, a2 = 2;
    ASSERT_STREQ(d.GetViewItem(view->GetColumnRowIndex(a1))->GetName(), "A1");
    ASSERT_STREQ(d.GetViewItem(view->GetColumnRowIndex(a2))->GetName(), "A2");
    const int first = view->GetFirstSample();
    for (int r = first; r < first + c - 1; ++r) {
        const std::string b0 = view->CellText(a1, r), b0next = view->CellText(a1, r + 1);
        ASSERT_TRUE(b0 == "0" || b0 == "1") << r;
        EXPECT_NE(b0, b0next) << "row " << r;
        EXPECT_EQ(view->CellText(a2, r) != view->CellText(a2, r + 1), b0 == "1") << "row " << r;
    }

    // The T bar frames its row with two lines of its colour right of every column.
    const QImage shot = view->viewport()->grab().toImage();
    const int x = view->Geometry().clientWidth - 3;
    const int y = view->Geometry().RowTop(T, view->GetFirstSample());
    const uint32_t col = d.GetBars().GetBarColor(0);
    const QColor barColor(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF);
    EXPECT_EQ(shot.pixelColor(x, y), barColor);
    EXPECT_EQ(shot.pixelColor(x, y + 12), barColor);

    // A second Listing Display changes nothing; Waveform Display brings the waveform forward
    // and Listing Display the listing again.
    listing->trigger();
    EXPECT_EQ(ActiveListing(f), list);
    EXPECT_EQ(f.findChildren<CListSplitFrame*>().size(), 1);
    ASSERT_TRUE(f.ExecuteCommand(ID_WAVEFORM_DISPLAY));
    EXPECT_EQ(f.GetMdiArea()->currentSubWindow(), f.FindDocumentWindow(doc));
    ASSERT_TRUE(f.ExecuteCommand(ID_LISTING_DISPLAY));
    EXPECT_EQ(ActiveListing(f), list);

    // The listing's own commands reach it through the main frame.
    f.UpdateCommandStates();
    ASSERT_TRUE(f.ExecuteCommand(ID_LIST_GOTO_T));
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, RepetitiveRunGoesOnWithTheListingOpen)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(f.ExecuteCommand(ID_LISTING_DISPLAY));
    CListSplitFrame* list = ActiveListing(f);
    ASSERT_NE(list, nullptr);
    // Back to the waveform window for F6 and F7 (the run commands are the frame's).
    ASSERT_TRUE(f.ExecuteCommand(ID_WAVEFORM_DISPLAY));
    CListDataView* view = list->DataView();
    const int before = view->DataRedraws();
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(doc->IsRunning());
    EXPECT_TRUE(plat::WaitPumping([&] { return view->DataRedraws() >= before + 3; }, kRunTimeoutMs))
        << "passes drawn: " << view->DataRedraws() - before;
    EXPECT_FALSE(list->close()) << "the listing window stays during a run";
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_TRUE(WaitIdle(*doc));
    EXPECT_TRUE(list->close());
}

TEST_F(MainFrameTest, DraggingAListingColumnReordersTheWaveformToo)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    CVelmoraDoc& d = doc->GetDoc();
    CWaveSplitFrame* wave = f.FindDocumentWindow(doc);
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(f.ExecuteCommand(ID_LISTING_DISPLAY));
    CListSplitFrame* list = ActiveListing(f);
    ASSERT_NE(list, nullptr);
    CListDataView* view = list->DataView();
    QApplication::processEvents();
    view->RedrawBuffer();
    const std::string moved = d.GetViewItem(view->GetColumnRowIndex(0))->GetName();

    // Column 0's header is dragged with the mouse past column 2 and dropped before column 3.
    QWidget* vp = view->viewport();
    const QPoint from(view->ColumnLeft(0) + 10, 12), to(view->ColumnLeft(3) + 4, 12);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(vp, QPoint(view->ColumnLeft(1) + 4, 12));
    QTest::mouseMove(vp, to);
    EXPECT_EQ(view->DropMarkX(), view->ColumnLeft(3));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(d.GetViewItem(2)->GetName(), moved);
    EXPECT_EQ(d.GetSelectedRow(), 2) << "the moved column's row is the selected one";

    // The waveform lists its rows in the document's new order, top to bottom.
    CWaveView* w = wave->WaveView();
    ASSERT_NE(w, nullptr);
    std::vector<int> order;
    for (int y = 0; y < w->height(); ++y) {
        const int r = w->RowAtPoint(10, y);
        if (r >= 0 && (order.empty() || order.back() != r))
            order.push_back(r);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 2);
    EXPECT_EQ(d.GetViewItem(order[2])->GetName(), moved);
}
