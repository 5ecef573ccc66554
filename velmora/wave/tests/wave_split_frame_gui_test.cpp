// The waveform window in an MDI area: the five panes and their sizes, what
// a resize and the button column's arrow do, the rendered rows, activation,
// the main frame's fields and closing during a run.
#include "button_pane_fixture.h"
#include "wave_fixture.h"
#include "tree_form.h"
#include "wave_split_frame.h"
#include "wave_view.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Plays the main frame for the window under test. A test sets pending before it opens or activates
// the frame, the frame calls back through IWaveFrameHost, and the test then reads the recorded
// fields. Text and choice fields keep only the last call, while runsStarted and redraws count up
// from construction, opening included. StartPendingRun() leaves pending set, so a later activation
// finds the run still pending and can start another.
class RecordingHost : public IWaveFrameHost {
public:
    bool IsRunPending() const override { return pending; }
    void StartPendingRun() override { ++runsStarted; }
    void SetFrequencyText(const std::string& t) override { frequency = t; }
    void SetTriggerPositionText(const std::string& t) override { position = t; }
    void SetTriggerCountChoice(int i, const std::string& t) override { count = {i, t}; }
    void SetTriggerPageChoice(int i, const std::string& t) override { page = {i, t}; }
    // Says a navigator exists although IsNavigatorVisible() answers false; the focus test expects
    // the navigator calls under this pair of answers.
    bool HasNavigator() const override { return true; }
    void NavigatorSetDocument(CVelmoraDoc* d) override { navigatorDoc = d; }
    void NavigatorSetWaveView(CWaveView* v) override { navigatorView = v; }
    void NavigatorRedraw() override { ++redraws; }
    // What the frame's tests do not watch.
    void SetTriggerPageMode(CVelmoraDoc*) override {}
    void SyncStatisticsDoc(CVelmoraDoc*) override {}
    void AttachStatisticsDoc(CVelmoraDoc*) override {}
    void SetPacketListDoc(CVelmoraDoc*) override {}
    void SetMemoryAnalyzerDoc(CVelmoraDoc*) override {}
    void AttachNavigator(CVelmoraDoc*) override {}
    void UpdateRateList() override {}
    void RefreshZoomBox(CVelmoraDoc*) override {}
    void RefreshTriggerDelayBox(CVelmoraDoc*) override {}
    void SetRamSizeIndex(int) override {}
    void SetIndexMode(int) override {}
    bool IsNavigatorVisible() const override { return false; }
    void OnCaptureFileOpened(CVelmoraDoc*) override {}
    std::string GetShortcutText(unsigned) const override { return {}; }

    bool pending = false;
    int runsStarted = 0;
    std::string frequency, position;
    std::pair<int, std::string> count, page;
    CVelmoraDoc* navigatorDoc = nullptr;
    CWaveView* navigatorView = nullptr;
    int redraws = 0;
};

// Sets up a two-channel document of 1000 samples at 1 MHz, thus 1 ms long, but leaves the frame
// closed so that a test can still change the document or the host before Open().
struct FrameFixture : panetest::PaneDocFixture {
    QMdiArea area;
    RecordingHost host;
    QPointer<CWaveSplitFrame> frame;

    FrameFixture()
    {
        wavetest::UseFixedFont();
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->SetRecordLength(1000);
        doc->SetMemoryDepth(1000);
        doc->GetBars().CreateDefaultBars();
        doc->GetBars().SetBarPosition(4, 1000);
        AddChannels(2);
        for (int r = 0; r < 2; ++r)
            doc->GetViewItem(r)->SetColor(0x00FF00);
        // Channel 0 high over the whole record; channel 1 low after its first sample.
        doc->GetTransitionList(0)->assign({0});
        // Each entry is a sample where the level flips, starting with high at 0, so {0, 1} is high
        // for sample 0 only.
        doc->GetTransitionList(1)->assign({0, 1});
        doc->SetHasData(true);
        area.resize(1000, 700);
        area.show();
    }
    ~FrameFixture()
    {
        // The frame has to go first, while the host, the area and the base's document still exist.
        // Left to the area it would outlive the host, because members die in reverse order of
        // declaration. After a test that closed the frame the QPointer is null and the delete does
        // nothing.
        delete frame.data();
    }
    // Opening already activates the frame, so whatever activation reads must be set before this
    // call. ASSERT_TRUE returns from the enclosing function and therefore needs one that returns
    // void, which a constructor is not.
    void Open()
    {
        frame = CreateWaveSplitFrame(&area, doc.get(), &host);
        ASSERT_TRUE(frame);
        QCoreApplication::processEvents();
    }
    // Gives a pane's inner area in the coordinates of the frame's widget, however deeply the
    // splitters nest it.
    QRect PaneIn(QWidget* w) const { return QRect(w->mapTo(frame->widget(), QPoint(0, 0)), w->size()); }
};

// Drops the alpha byte, so opaque black compares equal to 0 and colours can be written as in
// SetColor().
plat::COLORREF Pixel(const QImage& img, QPoint p)
{
    const QRgb v = img.pixel(p);
    return plat::Rgb(qRed(v), qGreen(v), qBlue(v));
}

}  // namespace

TEST(CWaveSplitFrame, FivePanesWithTheirSizesAndResizeWidensOnlyTheWaveView)
{
    FrameFixture f;
    f.Open();
    CWaveSplitFrame& fr = *f.frame;
    EXPECT_TRUE(fr.isMaximized());
    ASSERT_TRUE(fr.TopPane() && fr.WaveView() && fr.TriggerPane() && fr.FilterPane());
    const int W = fr.widget()->width();

    // Pane rectangles (each view pane has a one-pixel border inside its rectangle).
    EXPECT_EQ(fr.OuterSplitter()->Layout().panes[0].pane.Height(), 38);
    EXPECT_EQ(f.PaneIn(fr.TopPane()), QRect(1, 1, W - 2, 36));
    EXPECT_EQ(fr.TreeSplitter()->Layout().panes[0].pane.Width(), 138);
    EXPECT_EQ(fr.ButtonSplitter()->Layout().panes[0].pane.Width(), 120);
    EXPECT_EQ(fr.TriggerEnableSplitter()->Layout().panes[0].pane.Width(), 60);
    const QRect trigger = f.PaneIn(fr.TriggerPane());
    const QRect filter = f.PaneIn(fr.FilterPane());
    const QRect wave = f.PaneIn(fr.WaveView());
    // Offsets add a 3-pixel splitter bar to each pane before them: 138 + 3 = 141 across, 38 + 3 =
    // 41 down. The border takes one pixel per side, so the 60-pixel trigger pane leaves 58.
    EXPECT_EQ(trigger, QRect(141 + 1, 41 + 1, 58, fr.widget()->height() - 41 - 2));
    EXPECT_EQ(filter.left(), 141 + 63 + 1);
    // QRect::right() is the last pixel inside, not one past it: the column ends before 141 + 120 =
    // 261, its border is pixel 260, and the pane's last pixel is 259.
    EXPECT_EQ(filter.right(), 141 + 120 - 2);
    EXPECT_EQ(wave.left(), 141 + 123 + 1);
    EXPECT_EQ(wave.right(), W - 2);

    f.area.resize(1300, 800);
    QCoreApplication::processEvents();
    const int grow = fr.widget()->width() - W;
    EXPECT_EQ(grow, 300);
    EXPECT_EQ(f.PaneIn(fr.TriggerPane()).width(), trigger.width());
    EXPECT_EQ(f.PaneIn(fr.FilterPane()).width(), filter.width());
    EXPECT_EQ(f.PaneIn(fr.WaveView()).width(), wave.width() + grow);
    EXPECT_EQ(f.PaneIn(fr.TopPane()).height(), 36);
}

TEST(CWaveSplitFrame, ButtonColumnArrowCollapsesAndRestoresItsWidth)
{
    FrameFixture f;
    f.Open();
    CBiSplitterWnd* split = f.frame->ButtonSplitter();
    const PRect arrow = split->Layout().bar.arrow[0].rect;
    ASSERT_GT(arrow.Height(), 0);
    // sendEvent() delivers at once, so the layout can be read right after a click. The release
    // reports no buttons held, as Qt does for the button just let go.
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), split->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), split->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(split, &press);
        QCoreApplication::sendEvent(split, &release);
    };
    const int waveWidth = f.frame->WaveView()->width();
    click(QPoint(arrow.left + 1, arrow.top + 3));
    // isHidden() tells only of the widget itself, while isVisible() is also false when a parent is
    // hidden, so either way of collapsing the column passes.
    EXPECT_TRUE(f.frame->TriggerPane()->isHidden() || !f.frame->TriggerPane()->isVisible());
    EXPECT_EQ(f.frame->WaveView()->width(), waveWidth + 120);
    // The bar moves with the collapse, so the second click needs the arrow's new place.
    const PRect moved = split->Layout().bar.arrow[0].rect;
    EXPECT_EQ(moved.left, 0);
    click(QPoint(moved.left + 1, moved.top + 3));
    EXPECT_TRUE(f.frame->TriggerPane()->isVisible());
    EXPECT_EQ(f.frame->WaveView()->width(), waveWidth);
    EXPECT_EQ(split->Layout().panes[0].pane.Width(), 120);
}

TEST(CWaveSplitFrame, RenderedWindowShowsAHighRowAndALowRow)
{
    FrameFixture f;
    f.Open();
    CWaveView* view = f.frame->WaveView();
    // Brings the tested column past sample 1, where channel 1 has already fallen.
    view->SetCenterPosition(500);
    view->InvalidateView();
    QCoreApplication::processEvents();
    const QImage img = f.frame->widget()->grab().toImage();
    const QPoint origin = view->viewport()->mapTo(f.frame->widget(), QPoint(0, 0));
    const int x = origin.x() + 100;
    // Rows start 28 pixels down. With 18-pixel rows the checks fall at 31 and 43 for row 0, and at
    // 49 and 61 for row 1.
    const int row0 = origin.y() + 28;
    const int row1 = row0 + view->GetRowHeight();
    // Row 0 high: the line near the row's top in the row colour, nothing near its bottom.
    EXPECT_EQ(Pixel(img, QPoint(x, row0 + 3)), 0x00FF00u);
    EXPECT_NE(Pixel(img, QPoint(x, row1 - 3)), 0x00FF00u);
    // Row 1 low: the line near its bottom.
    EXPECT_NE(Pixel(img, QPoint(x, row1 + 3)), 0x00FF00u);
    EXPECT_EQ(Pixel(img, QPoint(x, row1 + view->GetRowHeight() - 3)), 0x00FF00u);

    // The trigger column's first button sits on the first row and shows the don't-care cross.
    const QPoint t = f.frame->TriggerPane()->mapTo(f.frame->widget(), QPoint(0, 0));
    const QRect button(t.x(), t.y() + 28, f.frame->TriggerPane()->width() - 1, 17);
    int ink = 0;
    // Leaves out two pixels on every side so the button's edges don't count as ink: of 17 lines, 2
    // to 14 are searched.
    for (int yy = button.top() + 2; yy < button.bottom() - 1; ++yy)
        for (int xx = button.left() + 2; xx < button.right() - 1; ++xx)
            ink += Pixel(img, QPoint(xx, yy)) == 0 ? 1 : 0;
    EXPECT_GT(ink, 5);
}

TEST(CWaveSplitFrame, ClosingIsRefusedDuringARun)
{
    FrameFixture f;
    f.Open();
    f.doc->m_bRunning = true;
    EXPECT_FALSE(f.frame->close());
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.frame);
    EXPECT_EQ(f.doc->GetWaveFrame(), f.frame.data());
    EXPECT_EQ(f.doc->GetFrameId(0), 1);
    f.doc->m_bRunning = false;
    EXPECT_TRUE(f.frame->close());
    EXPECT_EQ(f.doc->GetWaveFrame(), nullptr);
    EXPECT_EQ(f.doc->GetFrameId(0), 0);
    EXPECT_EQ(f.host.navigatorDoc, nullptr);
    // Closing detaches the frame from the document at once, but the object lives until its
    // deferred delete. No event loop is running here and processEvents() does not deliver that
    // event, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.frame);
}

TEST(CWaveSplitFrame, ActivationIsMaximisedAndStartsAPendingRunWithoutData)
{
    FrameFixture f;
    f.host.pending = true;
    // The fixture's document has data, which would keep the activation inside Open() from starting
    // the run.
    f.doc->SetHasData(false);
    f.Open();
    EXPECT_EQ(f.host.runsStarted, 1);
    f.frame->showNormal();
    f.frame->ActivateFrame(1);
    EXPECT_TRUE(f.frame->isMaximized());
    f.doc->SetHasData(true);
    f.frame->ActivateFrame(1);
    EXPECT_EQ(f.host.runsStarted, 2);  // the first two activations had no data
}

TEST(CWaveSplitFrame, FocusHandsTheDocumentsFieldsToTheMainFrame)
{
    FrameFixture f;
    f.Open();
    f.doc->GetParam().SetTriggerCount(10);
    f.doc->GetParam().SetTriggerPercent(30);
    f.doc->GetParam().SetTriggerPage(7);
    f.frame->OnSetFocus();
    // A count in the list travels as its index with empty text; the page below, not in its list,
    // travels as -1 with the number as text.
    EXPECT_EQ(f.host.count, std::make_pair(5, std::string()));
    EXPECT_EQ(f.host.position, "30%");
    EXPECT_EQ(f.host.page.first, -1);
    EXPECT_EQ(f.host.page.second, std::to_string(f.doc->GetParam().GetTriggerPage()));
    EXPECT_EQ(f.host.frequency, f.doc->GetParam().GetFrequencyText());
    EXPECT_EQ(f.host.navigatorDoc, f.doc.get());
    EXPECT_EQ(f.host.navigatorView, f.frame->WaveView());
    EXPECT_GT(f.host.redraws, 0);
    // The last id is static, not part of a document, so taking focus must bring it in line with
    // this document's highest id.
    EXPECT_EQ(CViewItem::GetLastId(), f.doc->GetMaxViewItemId());
    EXPECT_EQ(f.frame->FindPaneView(CWaveSplitFrame::PaneKindWave), f.frame->WaveView());
    EXPECT_EQ(f.frame->FindPaneView(CWaveSplitFrame::PaneKindTrigger), f.frame->TriggerPane());
    EXPECT_EQ(f.frame->FindPaneView(CWaveSplitFrame::PaneKindTree), f.frame->TreeForm());
    EXPECT_NE(f.frame->TreeForm(), nullptr);

    // Counts 1 to 5 map to 0 to 4, then 10, 15 and 20 to 5 to 7. Only exact values match: 7 gives
    // -1, not a neighbour's index.
    const std::pair<int, int> table[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {10, 5}, {15, 6}, {20, 7},
                                         {7, -1}, {0, -1}, {25, -1}};
    for (const auto& [value, index] : table)
        EXPECT_EQ(CWaveSplitFrame::TriggerCountToIndex(value), index) << value;
}

TEST(CWaveSplitFrame, TopPaneReadoutsFollowTheDisplayMode)
{
    FrameFixture f;
    f.Open();
    CCTopPaneView* top = f.frame->TopPane();
    f.doc->GetBars().SetBarPosition(1, 400);
    f.doc->GetBars().SetBarPosition(2, 400);

    top->SetIndexMode(2);
    std::vector<TopPaneReadout> r = top->Readouts();
    EXPECT_EQ(r[1].text, "Total:1000");
    // rfind() with position 0 tests for a prefix, since the value after the label is not checked.
    EXPECT_EQ(r[4].text.rfind("A Pos:", 0), 0u);
    EXPECT_EQ(r[9].text, "Compr-Rate:No");

    top->SetIndexMode(1);
    // Fetched again after each mode change, because r is a copy of the earlier texts.
    r = top->Readouts();
    EXPECT_NE(r[1].text, "Total:1000");
    EXPECT_EQ(r[1].text.back(), 's');

    top->SetIndexMode(3);
    r = top->Readouts();
    // Two bars at the same place give "0 Hz"; Total stays a time.
    EXPECT_EQ(r[8].text, "A - B = 0 Hz");
    EXPECT_EQ(r[1].text.back(), 's');
    EXPECT_NE(r[0].text.find("Hz"), std::string::npos);

    // Mode 0 leaves the bare labels without values.
    top->SetIndexMode(0);
    r = top->Readouts();
    EXPECT_EQ(r[1].text, "Total:");
    EXPECT_EQ(r[2].text, "Display Pos:");
}
