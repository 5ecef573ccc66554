// Scrolling the waveform view as a person does: the vertical bar brings the
// rows below the window in, the horizontal thumb and the wheel move the
// centre, a bar held past the edge keeps the view scrolling until it comes
// back, and calls from a capture thread never touch the widget.
#include "platform/scroll_event.h"
#include "top_pane.h"
#include "ui_thread_check.h"
#include "wave_fixture.h"
#include "wave_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace velmora;
using wavetest::MakeDoc;
using wavetest::Pixel;

namespace {

class WaveScrollTest : public ::testing::Test {
protected:
    void SetUp() override { wavetest::UseFixedFont(); }
    // A view shown in a window of the given viewport size.
    std::unique_ptr<CWaveView> Show(CVelmoraDoc& doc, int w, int h)
    {
        auto view = std::make_unique<CWaveView>();
        view->SetDocument(&doc);
        view->OnInitialUpdate();
        view->show();
        const QSize frame = view->size() - view->viewport()->size();
        view->resize(QSize(w, h) + frame);
        QApplication::processEvents();
        view->UpdateHorzScrollRange();
        return view;
    }
    static QImage Shown(CWaveView& v)
    {
        QApplication::processEvents();
        return v.viewport()->grab().toImage();
    }
    wavetest::TempProfile profile;
};

// A document of n rows, every row high for the whole record in green, the last one in magenta.
std::unique_ptr<CVelmoraDoc> TallDoc(int n)
{
    auto doc = MakeDoc(1000, n);
    for (int c = 0; c < n; ++c)
        wavetest::FillClock(*doc, c, 100000);
    doc->GetViewItem(n - 1)->SetColor(0xFF00FF);
    return doc;
}

}  // namespace

TEST_F(WaveScrollTest, VerticalBarBringsTheLastRowIntoView)
{
    auto doc = TallDoc(30);
    auto view = Show(*doc, 800, 28 + 10 * 18);
    ASSERT_EQ(view->GetRowsFit(), 10);
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 30 - 10);
    plat::PRect last;
    EXPECT_FALSE(view->GetRowRect(29, last) && last.bottom <= 28 + 10 * 18) << "the last row starts below the window";

    // Page down until the bar stops: the last row is drawn at the bottom.
    for (int i = 0; i < 5; ++i)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(doc->GetCurrentRow(), 20);
    ASSERT_TRUE(view->GetRowRect(29, last));
    EXPECT_EQ(last.bottom, 28 + 10 * 18);
    QImage img = Shown(*view);
    EXPECT_EQ(Pixel(img, 500, last.top + 3), 0xFF00FFu) << "the last row's line (sample 0 is at the centre)";

    // One line up shows row 19 on top; the last row leaves through the bottom.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(doc->GetCurrentRow(), 19);
    img = Shown(*view);
    EXPECT_EQ(Pixel(img, 500, 28 + 9 * 18 + 3), 0x00FF00u);

    // A dragged thumb moves the rows when it is let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(4);
    EXPECT_EQ(doc->GetCurrentRow(), 19) << "nothing while the thumb is held";
    bar->setSliderDown(false);
    EXPECT_EQ(doc->GetCurrentRow(), 4);
    EXPECT_EQ(bar->value(), 4);
    // To-the-end actions change nothing.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(doc->GetCurrentRow(), 4);
    EXPECT_EQ(bar->value(), 4);

    // A new height puts the first row back on top.
    view->resize(view->width(), view->height() + 36);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentRow(), 0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(WaveScrollTest, HiddenRowsAreSkippedWhenScrolling)
{
    auto doc = TallDoc(20);
    for (int r : {1, 2, 3})
        doc->GetViewItem(r)->SetShown(0);
    auto view = Show(*doc, 800, 28 + 5 * 18);
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 17 - 5);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(doc->GetCurrentRow(), 4) << "the next shown row";
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(doc->GetCurrentRow(), 0);
}

TEST_F(WaveScrollTest, ThumbDragWheelAndArrowKeysMoveTheCentre)
{
    auto doc = MakeDoc(100000, 2, 16.0);  // a division is 16 samples
    doc->GetBars().SetBarPosition(0, 50000);
    auto view = Show(*doc, 800, 200);
    ASSERT_DOUBLE_EQ(view->GetCenterPosition(), 50000);
    QScrollBar* bar = view->horizontalScrollBar();
    const int at = bar->value();
    ASSERT_EQ(at, 50000 / 16);

    // Dragging the thumb 40 divisions right moves the centre with it.
    bar->setSliderDown(true);
    bar->setSliderPosition(at + 40);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000 + 40 * 16);
    bar->setSliderPosition(at + 100);
    bar->setSliderDown(false);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000 + 100 * 16);
    EXPECT_EQ(bar->value(), at + 100);
    // The trigger bar's line went 100 divisions left of the centre, out of sight.
    EXPECT_DOUBLE_EQ(view->PositionToPixel(50000), 400 - 100 * 16);

    // "To the start" is no thumb move: nothing changes, and the bar stays where the centre is.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000 + 100 * 16);
    EXPECT_EQ(bar->value(), at + 100);

    // One wheel notch forward goes back 10 divisions; with "scroll" 0 it goes ahead.
    const double before = view->GetCenterPosition();
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 50), view->viewport()->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    wheel(120);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), before - 10 * 16);
    profile.profile->WriteInt("setting", "scroll", 0);
    wheel(240);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), before + 10 * 16);
    EXPECT_EQ(doc->GetCurrentRow(), 0) << "the wheel leaves the rows alone";

    // Arrow keys step one division.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &left);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), before + 9 * 16);

    // Nothing scrolls while a capture runs.
    doc->m_bRunning = true;
    wheel(120);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), before + 9 * 16);
    doc->m_bRunning = false;
}

TEST_F(WaveScrollTest, ABarHeldPastTheEdgeScrollsUntilItComesBack)
{
    plat::ScrollEventTimings::waveStepMs = 1;
    auto doc = MakeDoc(100000, 2, 16.0);
    doc->GetBars().SetBarPosition(0, 50000);
    doc->GetBars().SetBarPosition(1, 50100);
    auto view = Show(*doc, 800, 200);
    const double start = view->GetCenterPosition();

    view->SetAutoScroll(1, 850);
    EXPECT_TRUE(view->AutoScroll().IsSet());
    EXPECT_TRUE(plat::WaitPumping([&] { return view->GetCenterPosition() >= start + 20 * 16; }, 5000));
    // The bar follows the mouse's last x, clamped to the window's edge.
    EXPECT_EQ(view->BarPanel().GetBarX(1), 800);
    EXPECT_NEAR(doc->GetBars().GetBarPosition(1), view->PixelToPosition(800), 1e-6);

    view->SetAutoScroll(1, 300);
    EXPECT_FALSE(view->AutoScroll().IsSet());
    plat::WaitPumping([] { return false; }, 30);
    const double stopped = view->GetCenterPosition();
    plat::WaitPumping([] { return false; }, 50);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), stopped);

    // Backwards, then the view goes while its worker is busy: the worker ends with it.
    view->SetAutoScroll(1, -30);
    EXPECT_TRUE(plat::WaitPumping([&] { return view->GetCenterPosition() < stopped; }, 5000));
    const auto t0 = std::chrono::steady_clock::now();
    view.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    plat::ScrollEventTimings::waveStepMs = 10;
}

TEST_F(WaveScrollTest, CaptureThreadCallsNeverTouchTheWidget)
{
    auto doc = MakeDoc(2000, 3);
    wavetest::FillClock(*doc, 0, 10);
    auto view = Show(*doc, 800, 200);
    CCTopPaneView top;
    top.SetDocument(doc.get());
    top.resize(800, 36);
    top.show();
    std::mutex m;
    std::vector<std::string> seen;
    SetUiThreadViolationHook([&](const char* where) {
        std::lock_guard<std::mutex> lock(m);
        seen.emplace_back(where);
    });
    std::thread probe([] { CheckUiThread("probe"); });
    probe.join();
    ASSERT_EQ(seen.size(), 1u) << "the hook sees a touch from a worker";
    seen.clear();

    doc->GetParam().SetZoomScale(10);
    std::thread capture([&] {
        view->UpdateHorzScrollRange();
        view->ScrollToPosition(1500, 0);
        view->PlaceAllBarLabels();
        view->ResetBarLabels();
        view->RedrawAfterData();
        CViewHint hint{0, 1500};
        doc->UpdateAllViews(nullptr, HintZoomChanged);
        doc->UpdateAllViews(nullptr, HintCentreMoved, &hint);
        top.SetIndexMode(2);
        top.InvalidateView();
    });
    capture.join();
    QApplication::processEvents();
    SetUiThreadViolationHook(nullptr);
    EXPECT_TRUE(seen.empty()) << seen.size() << " first: " << (seen.empty() ? "" : seen.front());
    EXPECT_EQ(view->HorzScroll().max, 204);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 1500);
    EXPECT_EQ(top.GetIndexMode(), 2);
}

TEST_F(WaveScrollTest, DisplayRangeNamesTheFirstAndLastSampleShown)
{
    // Zoom 10: a division is 10 samples; the centre on the trigger at 1000, positions read from it.
    struct Case {
        int width;
        const char* text;
    } cases[] = {
        {800, "Display Range:-250 ~ 250"},   // 50 divisions of 16 pixels fill the view
        {999, "Display Range:-250 ~ 252"},   // 50 of 19 pixels; (999 mod 50) / (999 / 50) = 2 extra, a sample each
        {1280, "Display Range:-300 ~ 341"},  // 64 divisions, centre at division 30; 30 / 25 = 1 extra
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc(4000, 1, 10.0);
        doc->GetBars().SetBarPosition(0, 1000);
        doc->m_bTriggered = true;
        doc->GetBars().SetBarPosition(4, 4000);
        auto view = Show(*doc, c.width, 200);
        ASSERT_DOUBLE_EQ(view->GetCenterPosition(), 1000);
        const double last = view->PixelToPosition(c.width) - 1000;
        CCTopPaneView top;
        top.SetDocument(doc.get());
        top.resize(1000, 36);
        top.SetIndexMode(2);
        const std::vector<TopPaneReadout> texts = top.Readouts();
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[3].text, c.text) << c.width << " (last sample " << last << ")";
    }
}

TEST_F(WaveScrollTest, FirstUpdateWritesTheVersionIntoTheProfile)
{
    auto doc = MakeDoc(100, 1);
    auto view = Show(*doc, 400, 100);
    EXPECT_EQ(profile.profile->GetString("CurrentVersion", "CurrentVersion", ""), "31200");
}

TEST_F(WaveScrollTest, ScrollingDownTakesScopeChannelsOutOfTheBand)
{
    auto doc = TallDoc(3);
    wavetest::FakeDso dso;
    for (int i : {0, 2}) {
        dso.ch[i].shown = true;
        dso.ch[i].samples.assign(100, 0);
    }
    WaveSources sources{nullptr, &dso, nullptr};
    auto view = std::make_unique<CWaveView>();
    view->SetDocument(doc.get(), sources);
    view->OnInitialUpdate();
    view->OnSize(800, 28 + 180);  // two 80-pixel channels and three rows do not fit
    view->UpdateHorzScrollRange();
    plat::PRect rc;
    ASSERT_TRUE(view->GetRowRect(0, rc));
    EXPECT_EQ(rc.top, 28 + 160);

    view->OnVScroll(kLineDown);
    EXPECT_FALSE(dso.ch[0].expanded) << "the first shown channel leaves the band";
    EXPECT_TRUE(dso.ch[2].expanded);
    ASSERT_TRUE(view->GetRowRect(0, rc));
    EXPECT_EQ(rc.top, 28 + 80);
    const QImage img = view->Render();
    EXPECT_EQ(Pixel(img, 500, 28 + 80 + 3), 0x00FF00u) << "the first row drawn right below the remaining channel";
    EXPECT_EQ(doc->GetCurrentRow(), 0) << "the logic rows stay";

    view->OnVScroll(kLineDown);  // one page of channels at most
    EXPECT_TRUE(dso.ch[2].expanded);
    view->OnVScroll(kLineUp);
    EXPECT_TRUE(dso.ch[0].expanded);
    ASSERT_TRUE(view->GetRowRect(0, rc));
    EXPECT_EQ(rc.top, 28 + 160);
}

TEST_F(WaveScrollTest, ScopeMenuOffersItsSettingsOutsideARun)
{
    auto doc = TallDoc(3);
    QMenu menu;
    auto view = Show(*doc, 400, 200);
    for (bool running : {false, true}) {
        doc->m_bRunning = running;
        menu.clear();
        view->FillDsoMenu(menu);
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions()[0]->text(), "DSO-stacked Settings...");
        EXPECT_EQ(menu.actions()[0]->data().toUInt(), 33206u);
        EXPECT_EQ(menu.actions()[0]->isEnabled(), !running);
    }
    doc->m_bRunning = false;
}

TEST_F(WaveScrollTest, AFoundPositionMovesTheBarAndTheCentre)
{
    auto doc = MakeDoc(10000, 2, 16.0);
    auto view = Show(*doc, 800, 200);
    view->ShowFoundPosition(7000, 1);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(1), 7000);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 7000);
    EXPECT_EQ(view->BarPanel().GetBarX(1), view->GetCentreX());
    EXPECT_EQ(view->horizontalScrollBar()->value(), 7000 / 16);
    view->ShowFoundPosition(100, 99);  // no such bar: nothing moves
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 7000);
}

TEST_F(WaveScrollTest, UpAndDownMoveTheSelectedRowAndScrollAtTheBottom)
{
    auto doc = TallDoc(30);
    auto view = Show(*doc, 800, 28 + 10 * 18);
    doc->SetSelectedRow(8);
    auto key = [&](Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    key(Qt::Key_Down);
    EXPECT_EQ(doc->GetSelectedRow(), 9);
    EXPECT_EQ(doc->GetCurrentRow(), 1) << "the last row that fits brings one line down";
    key(Qt::Key_Up);
    EXPECT_EQ(doc->GetSelectedRow(), 8);
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(doc->GetSelectedRow(), 0);
    EXPECT_EQ(doc->GetCurrentRow(), 0) << "a row above the top scrolls back";
    // The dotted cursor line a person sees sits under the selected row.
    const QImage img = Shown(*view);
    int dots = 0;
    for (int x = 0; x < 100; ++x)
        dots += Pixel(img, x, 28 + 18 + 1) != 0x000000u ? 1 : 0;
    EXPECT_GT(dots, 20);
}
