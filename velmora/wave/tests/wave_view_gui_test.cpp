// The waveform view: geometry, mapping and scroll ranges, pixel probes on
// rendered images, and calls from a capture thread.
#include "bar_panel.h"
#include "doc_host.h"
#include "known_model_host.h"
#include "model_options_image.h"
#include "row_painter.h"
#include "wave_bus_sources.h"
#include "wave_fixture.h"
#include "wave_view.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <thread>

#include "platform/painter.h"
#include "platform/profile.h"

using namespace velmora;
using wavetest::MakeDoc;

namespace {

class WaveViewTest : public ::testing::Test {
protected:
    void SetUp() override { wavetest::UseFixedFont(); }
    // A view of a document, sized without a window.
    std::unique_ptr<CWaveView> MakeView(CVelmoraDoc& doc, int w, int h, const WaveSources& s = WaveSources())
    {
        auto view = std::make_unique<CWaveView>();
        view->SetDocument(&doc, s);
        view->OnInitialUpdate();
        view->OnSize(w, h);
        view->UpdateHorzScrollRange();
        return view;
    }
    // Appends the bus row and its member rows over channels 0..3 (four channels, row 0 current); gives the bus id.
    static int AddFourChannelBus(CVelmoraDoc& doc, std::unique_ptr<CViewItem> busRow)
    {
        const int busId = busRow->GetId();
        doc.AppendViewItem(std::move(busRow));
        for (int i = 0; i < 4; ++i) {
            auto m = std::make_unique<CViewItem>("m");
            m->SetBusId(busId);
            m->SetChannel(i);
            m->SetDataChannel(i);
            doc.AppendViewItem(std::move(m));
        }
        doc.SetChannelCount(4);
        doc.SetCurrentRow(0);
        return busId;
    }
    wavetest::TempProfile profile;
};

plat::COLORREF Pixel(const QImage& img, int x, int y)
{
    const QRgb v = img.pixel(x, y);
    return plat::Rgb(qRed(v), qGreen(v), qBlue(v));
}

}  // namespace

TEST_F(WaveViewTest, DivisionsAndCentreByWidth)
{
    auto doc = MakeDoc(2000, 1);
    struct Case {
        int width, W, N, centreTick, xc;
    } cases[] = {{700, 14, 50, 25, 350}, {800, 16, 50, 25, 400}, {999, 19, 50, 25, 475}, {1000, 20, 50, 25, 500},
                 {1280, 20, 64, 30, 600}};
    for (const Case& c : cases) {
        auto view = MakeView(*doc, c.width, 300);
        EXPECT_EQ(view->GetDivisionWidth(), c.W) << c.width;
        EXPECT_EQ(view->GetDivisionCount(), c.N) << c.width;
        EXPECT_EQ(view->GetCentreTick(), c.centreTick) << c.width;
        EXPECT_EQ(view->GetCentreX(), c.xc) << c.width;
    }
    CPrintTimeRuler print;
    print.FitToWidth(900);
    EXPECT_EQ(print.GetTickSpacing(), 15);
    EXPECT_EQ(print.GetWidth(), 760);
    print.FitToWidth(700);
    EXPECT_EQ(print.GetTickSpacing(), 14);
}

TEST_F(WaveViewTest, MappingCentreAndScrollRanges)
{
    auto doc = MakeDoc(2000, 1, 1.0);
    auto view = MakeView(*doc, 800, 300);
    view->SetCenterPosition(500);
    EXPECT_DOUBLE_EQ(view->PositionToPixel(600), 400 + 16 * 100);
    EXPECT_DOUBLE_EQ(view->PixelToPosition(400), 500);
    EXPECT_DOUBLE_EQ(view->PixelToPosition(view->PositionToPixel(437.25)), 437.25);
    view->SetCenterPosition(-5);
    EXPECT_EQ(view->GetCenterPosition(), 0);
    view->SetCenterPosition(2010);
    EXPECT_EQ(view->GetCenterPosition(), 2000);

    doc->GetParam().SetZoomScale(10);
    view->UpdateHorzScrollRange();
    EXPECT_EQ(view->HorzScroll().max, 204);
    EXPECT_EQ(view->HorzScroll().page, 5);
    EXPECT_EQ(view->HorzScroll().pos, 200);
    view->SetCenterPosition(1000);
    view->OnHScroll(kPageLeft);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 550);
    view->OnHScroll(kThumbPosition);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 550);
    view->OnHScroll(kThumbTrack, 60);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 600);

    // Printing: 10000 samples at zoom 10 on 50 divisions take 21 pages.
    doc->SetRecordLength(10000);
    EXPECT_EQ(view->GetPrintPageCount(), 21);
}

TEST_F(WaveViewTest, NarrowViewDrawsWithoutDividingByZero)
{
    auto doc = MakeDoc(2000, 2);
    wavetest::FillClock(*doc, 0, 7);
    auto view = MakeView(*doc, 30, 200);
    EXPECT_EQ(view->GetDivisionWidth(), 0);
    view->SetCenterPosition(700);
    EXPECT_DOUBLE_EQ(view->PixelToPosition(10), 700);
    const QImage img = view->Render();
    EXPECT_EQ(img.width(), 30);
}

TEST_F(WaveViewTest, RowRectanglesSkipHiddenRows)
{
    auto doc = MakeDoc(100, 6);
    doc->GetViewItem(2)->SetShown(0);
    doc->SetCurrentRow(1);
    auto view = MakeView(*doc, 800, 400);
    plat::PRect rc;
    EXPECT_FALSE(view->GetRowRect(0, rc));
    EXPECT_EQ(rc.bottom, 0);
    EXPECT_FALSE(view->GetRowRect(2, rc));
    EXPECT_FALSE(view->GetRowRect(9, rc));
    ASSERT_TRUE(view->GetRowRect(3, rc));
    EXPECT_EQ(rc.top, 28 + 18);
    EXPECT_EQ(rc.bottom, 28 + 36);
    EXPECT_EQ(rc.right, 800);
    EXPECT_EQ(view->VertScroll().max, 4);
    EXPECT_EQ(view->VertScroll().page, (400 - 28) / 18);
}

TEST_F(WaveViewTest, SquareAndSawtoothChannelPixels)
{
    auto doc = MakeDoc(1000, 1);
    wavetest::FillClock(*doc, 0, 50);  // 50 samples per level, one pixel per sample
    auto view = MakeView(*doc, 800, 200);
    view->SetCenterPosition(400);  // sample 0 at x = 0, one pixel per sample
    view->SetWaveformMode(1);
    QImage img = view->Render();
    const int top = 28, bottom = 46;
    EXPECT_EQ(Pixel(img, 20, top + 3), 0x00FF00u);      // high span
    EXPECT_EQ(Pixel(img, 70, bottom - 3), 0x00FF00u);   // low span
    EXPECT_EQ(Pixel(img, 20, bottom - 3), 0x000000u);   // background below the high line
    EXPECT_EQ(Pixel(img, 50, top + 9), 0x00FF00u);      // vertical edge at x = 50
    EXPECT_EQ(Pixel(img, 5, 100), 0xC1C1C1u);          // frame below the rows

    // Sawtooth at 4.7 pixels per sample: the edge slants over 4 pixels.
    auto doc2 = MakeDoc(1000, 1);
    doc2->m_transitions[0] = {0, 20};
    doc2->SetRecordLength(200);
    auto saw = MakeView(*doc2, 800, 200);
    doc2->GetParam().SetZoomScale(16 / 4.7);
    saw->UpdateHorzScrollRange();
    saw->SetCenterPosition(400 / 4.7);
    saw->SetWaveformMode(2);
    img = saw->Render();
    const int xe = static_cast<int>(20 * 4.7);  // 94: end of the high span
    EXPECT_EQ(Pixel(img, xe - 5, top + 3), 0x00FF00u);
    EXPECT_NE(Pixel(img, xe - 5, bottom - 3), 0x00FF00u);
    int slantPixels = 0;
    for (int x = xe - 6; x <= xe + 2; ++x)
        for (int y = top + 4; y < bottom - 4; ++y)
            slantPixels += Pixel(img, x, y) == 0x00FF00u ? 1 : 0;
    EXPECT_GT(slantPixels, 0);
    EXPECT_EQ(Pixel(img, xe - 4 + 1, top + 3) == 0x00FF00u || Pixel(img, xe - 4, top + 3) == 0x00FF00u, true);
}

TEST_F(WaveViewTest, BusBoxesUnknownSpanAndDisplayBars)
{
    auto doc = MakeDoc(1000, 0);
    auto busRow = std::make_unique<CViewItem>("Bus");
    busRow->SetIsBus(1);
    busRow->SetColor(0xFFFFFF);
    const int busId = AddFourChannelBus(*doc, std::move(busRow));
    wavetest::FakeBus bus;
    bus.values = {{0, 200, 0x5, 0, 0x0000FF, ""}, {200, 200, 0, 3, 0, ""}, {400, 600, 9, 1, 0x00FFFF, ""}};
    wavetest::FakeBuses buses;
    buses.byId[busId] = &bus;
    wavetest::FakeInserts inserts;
    inserts.recs = {{600, 1, 5}, {800, 40, 7}};
    WaveSources sources;
    sources.buses = &buses;
    sources.inserts = &inserts;
    doc->m_nUnknownSize = 100;
    doc->m_bHasUnknownSamples = true;
    auto view = MakeView(*doc, 800, 300, sources);
    view->SetCenterPosition(400);
    const QImage img = view->Render();
    const int top = 28, mid = 28 + 3 + (12 / 2);
    EXPECT_EQ(Pixel(img, 50, top + 5), 0x000000u);  // no box inside the unknown stretch
    EXPECT_EQ(Pixel(img, 50, (28 + 46) / 2), 0x333333u);  // the unknown line
    EXPECT_EQ(Pixel(img, 150, mid), 0x0000FFu);    // box of value 0 in its colour
    EXPECT_EQ(Pixel(img, 300, mid), 0x008000u);    // kind 3: green mid line only
    EXPECT_EQ(Pixel(img, 300, top + 5), 0x000000u);
    EXPECT_EQ(Pixel(img, 500, mid), 0x333333u);    // kind 1 in the "Busunline" colour
    // Display bar of one pixel: a 3-pixel fill across ruler band and rows.
    EXPECT_EQ(Pixel(img, 600, 40), 0x818080u);
    EXPECT_EQ(Pixel(img, 602, 40), 0x818080u);
    EXPECT_NE(Pixel(img, 603, 40), 0x818080u);
    // "Unknown" label: text pixels left of x(U) = 100 when wider than 6 x wc + 6.
    int textPixels = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = top; y < top + 12; ++y)
            textPixels += Pixel(img, x, y) == 0xFFFFFFu ? 1 : 0;
    EXPECT_GT(textPixels, 0);
}

TEST_F(WaveViewTest, AnalogCurveAndDsoBand)
{
    auto doc = MakeDoc(1000, 0);
    auto busRow = std::make_unique<CViewItem>("Bus");
    busRow->SetIsBus(1);
    busRow->m_bMixedAnalog = 1;
    const int busId = AddFourChannelBus(*doc, std::move(busRow));
    wavetest::FakeBus bus;
    bus.values = {{0, 100, 0, 0, 0x0000FF, ""}, {100, 100, 15, 0, 0x0000FF, ""}, {200, 100, 0, 0, 0x0000FF, ""}};
    wavetest::FakeBuses buses;
    buses.byId[busId] = &bus;
    wavetest::FakeDso dso;
    dso.ch[0].shown = true;
    dso.ch[0].scale = 500;
    dso.ch[0].samples.assign(300, 0);
    WaveSources sources{&buses, &dso, nullptr};
    for (int b = 0; b < 4; ++b)
        doc->GetBars().SetBarPosition(b, 900);  // keep the bar lines off the probes
    dso.trigger = 900;                      // scope point 900 under the T bar
    auto view = MakeView(*doc, 800, 400, sources);
    view->SetCenterPosition(400);
    const QImage img = view->Render();
    // The DSO band takes 80 pixels under the ruler; the first member row starts below it.
    plat::PRect rc;
    ASSERT_TRUE(view->GetRowRect(1, rc));
    EXPECT_EQ(rc.top, 28 + 80 + 18);
    // Trace at level 40 (0 mV) = row top + 40 x (80 / 8 / 10).
    EXPECT_EQ(Pixel(img, 50, 28 + 40), 0x00FFFFu);
    // Band of the bus starts at the member row above it; curve from bottom margin up to top margin.
    ASSERT_TRUE(view->GetRowRect(0, rc));
    const int bandTop = 28 + 80 + 18, bandBottom = bandTop + 4 * 18;
    EXPECT_EQ(Pixel(img, 0, bandBottom - 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(img, 100, bandTop + 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(img, 250, bandBottom - 5), 0xFFFFFFu);
    // A bus of three channels loses its analog flags at the next paint.
    bus.channels = 3;
    view->Render();
    EXPECT_EQ(doc->GetViewItem(0)->m_bMixedAnalog, 0);
}

TEST_F(WaveViewTest, RulerGridAndBarLabels)
{
    profile.profile->WriteInt("WaveGridline", "grid", 1);
    auto doc = MakeDoc(1000, 2);
    wavetest::FillClock(*doc, 0, 10);
    CBarList& bars = doc->GetBars();
    bars.GetBar(1)->SetColor(0xFF0000);
    bars.GetBar(2)->SetColor(0x0000FF);
    bars.SetBarPosition(1, 300);
    bars.SetBarPosition(2, 302);
    bars.SetBarPosition(3, 304);
    bars.SetBarPosition(4, 500);
    auto view = MakeView(*doc, 800, 200);
    view->ResetBarLabels();
    view->SetCenterPosition(400);
    const QImage img = view->Render();
    CBarPanel& panel = view->BarPanel();
    EXPECT_EQ(panel.GetLabelOffset(1), 0);
    EXPECT_EQ(panel.GetLabelOffset(2), 3);
    EXPECT_EQ(panel.GetLabelOffset(3), 6);
    EXPECT_EQ(panel.GetLabelOffset(4), 0);  // 196 pixels away
    EXPECT_EQ(Pixel(img, 400, 2), plat::Rgb(255, 0, 0));    // centre marker
    EXPECT_EQ(Pixel(img, 10, 2), plat::Rgb(192, 192, 192)); // ruler band
    EXPECT_EQ(Pixel(img, 80, 60), plat::Rgb(192, 192, 192)); // grid line at every fifth tick
    EXPECT_EQ(Pixel(img, 300 - 400 + 400, 60), 0xFF0000u);  // bar A's line
    EXPECT_FALSE(panel.HitTest(0, 400, 50));
    EXPECT_TRUE(panel.HitTest(1, 302, 50));
    bars.AppendBar(CBarList::NewBar());
    EXPECT_TRUE(panel.IsStale());
    EXPECT_FALSE(panel.HitTest(1, 302, 50));
}

TEST_F(WaveViewTest, CaptureThreadCallsReachTheViewOnTheUiThread)
{
    auto doc = MakeDoc(2000, 1);
    wavetest::FillClock(*doc, 0, 10);
    auto view = MakeView(*doc, 800, 200);
    const int maxBefore = view->HorzScroll().max;
    auto events = std::make_shared<CDisplayEvents>(false);
    doc->GetRunBlock().m_pEvents = events;
    doc->GetParam().SetZoomScale(10);
    std::thread capture([&] {
        view->UpdateHorzScrollRange();
        view->ScrollToPosition(1500, 0);
        view->RedrawAfterData();
    });
    capture.join();
    // Nothing touched the view from the worker.
    EXPECT_EQ(view->HorzScroll().max, maxBefore);
    EXPECT_FALSE(events->IsSet(CDisplayEvents::kWaveDisplay));
    QApplication::processEvents();
    EXPECT_EQ(view->HorzScroll().max, 204);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 1500);
    EXPECT_TRUE(events->IsSet(CDisplayEvents::kWaveDisplay));
}

TEST_F(WaveViewTest, RendersTheSameInAWindow)
{
    auto doc = MakeDoc(1000, 3);
    for (int c = 0; c < 3; ++c)
        wavetest::FillClock(*doc, c, 13 + c);
    CWaveView view;
    view.SetDocument(doc.get());
    view.OnInitialUpdate();
    view.resize(820, 240);
    view.show();
    QApplication::processEvents();
    const QImage shown = view.Render();
    auto offscreen = MakeView(*doc, view.viewport()->width(), view.viewport()->height());
    offscreen->SetCenterPosition(view.GetCenterPosition());
    EXPECT_EQ(offscreen->Render(), shown);
}

TEST_F(WaveViewTest, DisplayBarsComeFromTheDocumentsGapRecords)
{
    auto doc = MakeDoc(1000, 2);
    ASSERT_TRUE(doc->AddInsert(300, 40, 1));   // one sample wide: three pixels
    ASSERT_TRUE(doc->AddInsert(500, 7, 20));   // 20 samples wide
    auto sources = MakeWaveSources(*doc);
    auto view = MakeView(*doc, 800, 200, sources->Sources());
    view->SetCenterPosition(400);  // sample 0 at x 0, one pixel per sample
    const QImage img = view->Render();
    const plat::COLORREF bar = 0x818080;
    EXPECT_EQ(Pixel(img, 300, 40), bar);
    EXPECT_EQ(Pixel(img, 302, 40), bar);
    EXPECT_NE(Pixel(img, 303, 40), bar);
    EXPECT_EQ(Pixel(img, 510, 40), bar);
    EXPECT_EQ(Pixel(img, 521, 40), bar);
    EXPECT_NE(Pixel(img, 523, 40), bar);
    EXPECT_NE(Pixel(img, 400, 40), bar);
}

// A scope record shorter than the view (a short sampling time) starts where its first point
// lies, not further right by the span of the points before the window.
TEST_F(WaveViewTest, ScopeRecordInsideTheViewStartsUnderItsFirstPoint)
{
    auto doc = MakeDoc(1000, 1);
    wavetest::FakeDso dso;
    dso.ch[0].shown = true;
    dso.ch[0].samples.assign(100, 2000);  // level 20 throughout
    dso.ratio = 0.5;                      // two scope points per analyzer sample: 50 samples
    dso.trigger = 50;                     // the record from 25 samples before T to 25 after
    doc->GetBars().SetBarPosition(0, 500);
    doc->GetBars().SetBarPosition(1, 950);
    doc->GetBars().SetBarPosition(2, 950);
    WaveSources sources{nullptr, &dso, nullptr};
    auto view = MakeView(*doc, 800, 300, sources);
    view->SetCenterPosition(600);  // sample 200 at x 0, one pixel per sample: T at x 300
    const QImage img = view->Render();
    const int high = 28 + 20;
    for (int x : {278, 290, 322})
        EXPECT_EQ(Pixel(img, x, high), 0x00FFFFu) << x;
    for (int x : {250, 340})
        EXPECT_NE(Pixel(img, x, high), 0x00FFFFu) << x;
}

TEST_F(WaveViewTest, ScopeTraceFollowsTheStackingDelayAndStopsAtDp)
{
    auto doc = MakeDoc(1000, 1);
    wavetest::FakeDso dso;
    dso.ch[0].shown = true;
    dso.ch[0].samples.assign(1000, 0);
    for (int k = 500; k < 1000; ++k)
        dso.ch[0].samples[k] = 2000;  // two divisions up: level 20
    dso.trigger = 900;
    doc->GetBars().SetBarPosition(0, 900);  // scope point k under analyzer sample k
    doc->GetBars().SetBarPosition(1, 950);
    doc->GetBars().SetBarPosition(2, 950);
    WaveSources sources{nullptr, &dso, nullptr};
    const int zero = 28 + 40, high = 28 + 20;  // levels 40 and 20 of an 80-pixel row
    struct Case {
        int delayPs;
        int stepX;  // where the trace rises
    } cases[] = {{0, 300}, {50000000, 350}};  // 50 us at 1 MHz: 50 samples later
    for (const Case& c : cases) {
        dso.delayPs = c.delayPs;
        auto view = MakeView(*doc, 800, 300, sources);
        view->SetCenterPosition(600);  // sample 200 at x 0, one pixel per sample
        EXPECT_DOUBLE_EQ(view->GetStackingDelaySamples(), c.delayPs / 1e6);
        const QImage img = view->Render();
        EXPECT_EQ(Pixel(img, c.stepX - 10, zero), 0x00FFFFu) << c.delayPs;
        EXPECT_NE(Pixel(img, c.stepX - 10, high), 0x00FFFFu) << c.delayPs;
        EXPECT_EQ(Pixel(img, c.stepX + 10, high), 0x00FFFFu) << c.delayPs;
        EXPECT_NE(Pixel(img, c.stepX + 10, zero), 0x00FFFFu) << c.delayPs;
    }
    // With Dp at 700 the trace ends on the Dp line.
    dso.delayPs = 0;
    doc->GetBars().SetBarPosition(4, 700);
    auto view = MakeView(*doc, 800, 300, sources);
    view->SetCenterPosition(400);
    const QImage img = view->Render();
    EXPECT_EQ(Pixel(img, 690, high), 0x00FFFFu);
    EXPECT_NE(Pixel(img, 720, high), 0x00FFFFu);
}

// While the outside trigger module is in use its input channel's row is left blank,
// unless model option 25 lets it be drawn.
TEST_F(WaveViewTest, TriggerModuleInputRowFollowsOption25)
{
    auto doc = MakeDoc(1000, 2);
    wavetest::FillClock(*doc, 0, 50);
    wavetest::FillClock(*doc, 1, 50);
    doc->GetParam().SetTcInItemId(doc->GetViewItem(1)->GetId());
    doc->GetParam().SetTriggerModuleActive(true);
    ASSERT_EQ(doc->GetTriggerModuleInChannel(), 1);
    velmora_test::KnownModelHost host;
    IDocumentHost* previous = SetDocumentHost(&host);
    auto view = MakeView(*doc, 800, 200);
    view->SetCenterPosition(400);
    view->SetWaveformMode(1);
    plat::PRect in, other;
    ASSERT_TRUE(view->GetRowRect(1, in));
    ASSERT_TRUE(view->GetRowRect(0, other));
    // the coloured pixels of a row's band
    auto drawn = [](const QImage& img, const plat::PRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = 0; x < 800; ++x)
                n += Pixel(img, x, y) == 0x00FF00u;
        return n;
    };
    struct Case {
        std::initializer_list<std::pair<int, int>> switches;
        bool inputDrawn;
    };
    for (const Case& c : {Case{{{25, 0}}, false}, Case{{{25, 1}}, true}}) {
        SCOPED_TRACE(c.inputDrawn);
        host.options = velmora_test::MakeOptions(c.switches);
        const QImage img = view->Render();
        EXPECT_GT(drawn(img, other), 0) << "other rows are drawn";
        EXPECT_EQ(drawn(img, in) > 0, c.inputDrawn);
    }
    doc->GetParam().SetTriggerModuleActive(false);
    host.options = velmora_test::MakeOptions({{25, 0}});
    EXPECT_GT(drawn(view->Render(), in), 0) << "the module off: the row is drawn";
    SetDocumentHost(previous);
}

// An analog band over a record that begins with unknown samples shows the unknown
// stretch as the bus row does: the line across the band's middle and its label.
TEST_F(WaveViewTest, AnalogBandDrawsTheUnknownStretchLikeTheBusRow)
{
    auto doc = MakeDoc(1000, 0);
    auto busRow = std::make_unique<CViewItem>("Bus");
    busRow->SetIsBus(1);
    busRow->m_bMixedAnalog = 1;
    const int busId = AddFourChannelBus(*doc, std::move(busRow));
    wavetest::FakeBus bus;
    bus.values = {{0, 300, 0, 0, 0x0000FF, ""}, {300, 300, 15, 0, 0x0000FF, ""}, {600, 400, 0, 0, 0x0000FF, ""}};
    wavetest::FakeBuses buses;
    buses.byId[busId] = &bus;
    WaveSources sources;
    sources.buses = &buses;
    doc->m_nUnknownSize = 200;
    doc->m_bHasUnknownSamples = true;
    for (int b = 0; b < 5; ++b)
        doc->GetBars().SetBarPosition(b, 900);  // keep the bar lines off the probes
    auto view = MakeView(*doc, 800, 300, sources);
    view->SetCenterPosition(400);
    const QImage img = view->Render();
    plat::PRect busRc, member;
    ASSERT_TRUE(view->GetRowRect(0, busRc));
    ASSERT_TRUE(view->GetRowRect(1, member));
    const plat::PRect band{0, member.top, 800, member.top + 4 * (member.bottom - member.top)};
    auto labelPixels = [&](const plat::PRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = 0; x < 200; ++x)
                n += Pixel(img, x, y) == 0xFFFFFFu;
        return n;
    };
    const int busMid = (busRc.top + busRc.bottom) / 2, bandMid = (band.top + band.bottom) / 2;
    ASSERT_EQ(Pixel(img, 50, busMid), 0x333333u) << "the bus row's unknown line";
    EXPECT_EQ(Pixel(img, 50, bandMid), 0x333333u) << "the band's unknown line";
    EXPECT_EQ(Pixel(img, 199, bandMid), 0x333333u);
    ASSERT_GT(labelPixels(busRc), 0) << "the bus row's \"Unknown\" label";
    EXPECT_EQ(labelPixels(band), labelPixels(busRc)) << "the same label over the band";
}

// Span labels on an 18-pixel row (the high line at top + 3, two pixels thick; the low line at
// bottom - 3): drawn with their unit whenever the span is wider than their characters, never
// without it, and never where a level line runs through them.
TEST_F(WaveViewTest, SpanLabelsKeepTheirUnitAndClearOfTheLevelLines)
{
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);  // times
    // The row font's average character width, as the painter measures it.
    QImage scratch(10, 10, QImage::Format_RGB32);
    plat::CPainter measure(scratch);
    measure.SetFont("Swiss", static_cast<int>(18 * 4.2));
    const int wc = measure.GetTextMetrics().aveCharWidth;
    ASSERT_GT(wc, 0);
    struct Case {
        uint32_t period;  // samples per level; one sample a microsecond
        double zoom;      // 16 / pixels per sample
        bool labelled;
        const char* what;
    } cases[] = {
        {50, 16, true, "50us in 50 pixels"},
        {4 * static_cast<uint32_t>(wc) + 1, 16, true, "NNus one pixel wider than its four characters"},
        {4 * static_cast<uint32_t>(wc), 16, false, "NNus exactly as wide as its characters"},
        {8, 8, false, "8us does not fit 16 pixels, and 8 alone would read as another number"},
        {128, 8, true, "128us over 256 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = MakeDoc(4000, 1, c.zoom);
        wavetest::FillClock(*doc, 0, c.period);
        auto view = MakeView(*doc, 800, 200);
        view->SetIndexModeShow(true);
        view->SetCenterPosition(400 * c.zoom / 16);  // sample 0 at x = 0
        const QImage img = view->Render();
        const int top = 28, bottom = 46;
        const int pixels = static_cast<int>(c.period * 16 / c.zoom);
        int labelPixels = 0, crossed = 0;
        for (int x = 0; x < 800; ++x) {
            if (x % pixels <= 1 || x % pixels >= pixels - 1)
                continue;  // the edges
            const bool high = (x / pixels) % 2 == 0;
            for (int y = top; y < bottom; ++y) {
                if (Pixel(img, x, y) != 0xFFFFFFu)
                    continue;
                ++labelPixels;
                const bool nearLine = high ? (y >= top + 2 && y <= top + 5) : (y >= bottom - 4 && y <= bottom - 2);
                crossed += nearLine ? 1 : 0;
            }
        }
        EXPECT_EQ(labelPixels > 0, c.labelled) << labelPixels << " label pixels, wc " << wc;
        EXPECT_EQ(crossed, 0) << "label pixels beside a level line";
    }
}
