// The scope zoom window shown offscreen after a Capture from the simulated box: a spike one
// sample wide in the 50000 samples shows in the memory graph, and the zoomed part shows in
// the zoom graph.
#include "zoom_s_fixture.h"

#include "platform/cvi_graph_view.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace ostrana::testing {
namespace {

class ZoomSView : public ZoomSTest {
protected:
    void SetUp() override
    {
        ZoomSTest::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        if (Zs())
            ClosePanelZoomS();
        view.reset();
        ZoomSTest::TearDown();
    }
    QImage Grab(int control)
    {
        view->Sync();
        QApplication::processEvents();
        QWidget* w = view->CtrlWidget(Zs(), control);
        EXPECT_NE(w, nullptr);
        return w ? w->grab().toImage() : QImage();
    }
    std::unique_ptr<cvi::View> view;
};

// Rows of column x lit in colour.
int Lit(const QImage& image, int x, int colour, int& top)
{
    int n = 0;
    top = -1;
    for (int y = 0; y < image.height(); ++y)
        if (int(image.pixel(x, y) & 0xFFFFFF) == colour) {
            if (top < 0)
                top = y;
            ++n;
        }
    return n;
}

TEST_F(ZoomSView, ASingleSampleSpikeShowsInTheMemoryGraphAndTheZoomedPartBelow)
{
    Channels({1, 0, 0, 0});
    ASSERT_GT(Capture(), 0);
    cvi::SetPanelAttribute(Zs(), cvi::ATTR_WIDTH, 1096);  // a memory graph 1000 pixels wide
    cvi::SetPanelAttribute(Zs(), cvi::ATTR_HEIGHT, 600);
    cvi::CallPanelCallback(Zs(), cvi::EVENT_PANEL_SIZE);
    // A flat trace at the centre with one sample near the top of the screen.
    for (int i = 0; i < kZsSamples; ++i)
        Signal[0][i] = kZsCentre;
    Signal[0][31337] = kZsClampTop + 2000;
    AffichageTracesMemZS();
    AffichageTracesZS();
    cvi::DisplayPanel(Zs());
    const QImage mem = Grab(kZsGraphMem);
    ASSERT_EQ(mem.width(), 1000);
    // The plot area is 13 pixels in from each side: sample 31337 lies in its column 637.
    const int spike = 13 + int(31337.0 * (1000 - 26) / 49999);
    int best = 0, top = -1;
    for (int x = spike - 1; x <= spike + 1; ++x) {
        int t = -1;
        const int n = Lit(mem, x, CouleurTrace[0], t);
        if (n > best)
            best = n, top = t;
    }
    EXPECT_GT(best, 30) << "the spike rises through most of the graph's upper half";
    EXPECT_LE(top, 6);
    // Away from it the trace is one flat line.
    int t = -1;
    EXPECT_LE(Lit(mem, 300, CouleurTrace[0], t), 2);

    // Zoomed around the spike: it shows in the zoom graph, as wide as the zoom makes it.
    Set({2, 30837, 31337, 31836});
    AffichageTracesZS();
    const QImage zoom = Grab(kZsGraphZoom);
    int columns = 0;
    for (int x = 0; x < zoom.width(); ++x) {
        int tt = -1;
        if (Lit(zoom, x, CouleurTrace[0], tt) > 20)
            ++columns;
    }
    EXPECT_GE(columns, 1);
    EXPECT_LE(columns, 4);

    if (const char* out = std::getenv("ZOOM_S_SCREENSHOT")) {
        view->Sync();
        QApplication::processEvents();
        view->PanelWidget(Zs())->grab().save(QString::fromLocal8Bit(out));
    }
}

} // namespace
} // namespace ostrana::testing
