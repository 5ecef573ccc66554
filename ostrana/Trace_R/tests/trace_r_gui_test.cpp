// The recorder window shown offscreen: what a person sees of a refresh pass (the filled
// envelope of a channel, the fault zones with their labels).
#include "recorder_fixture.h"

#include "ostrana/trace_window.h"

#include "platform/cvi_graph.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>

namespace ostrana {
namespace {

using testing::RecHeader;
using testing::Word;

int At(const QImage& image, int x, int y) { return int(image.pixel(x, y) & 0xFFFFFF); }

class RecorderWindowView : public testing::RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        view.reset();
        RecorderFixture::TearDown();
    }
    QImage Grab(int panel, int control)
    {
        view->Sync();
        QApplication::processEvents();
        return view->CtrlWidget(panel, control)->grab().toImage();
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(RecorderWindowView, EnvelopeBandAndFaultZones)
{
    Recorder_Default_Capture = 1;
    data[CaptureDefauts] = 1;
    const int p = OpenWindow();
    cvi::DisplayPanel(p);
    // CH1 recorded between the two middle divisions all along, 12 faults.
    const int pos[4] = {0, 0, 0, 0};
    std::string frame = RecHeader(5, 1, 1, 500, 12, pos, 0);
    for (int j = 0; j < 250; ++j)
        frame += Word(0x78000) + Word(0x88000);
    for (int i = 0; i < 12; ++i)
        frame += Word(1393496430u + 7u * unsigned(i));
    RecorderPassState t;
    Load(t, frame);
    ProcessRecorderFrame(t);
    const QImage image = Grab(p, kTraceRGraph);
    image.save(QString::fromStdString(::testing::TempDir() + "ostrana_recorder_envelopes.png"));
    view->PanelWidget(p)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_recorder_envelope_window.png"));
    int plotW = 0, plotH = 0;
    cvi::GetGraphAttribute(p, kTraceRGraph, cvi::ATTR_PLOT_AREA_WIDTH, plotW);
    cvi::GetGraphAttribute(p, kTraceRGraph, cvi::ATTR_PLOT_AREA_HEIGHT, plotH);
    const double div = plotH / 8.0, col = plotW / 10.0;
    // The band fills the two middle divisions in CH1's colour, and nothing above or below.
    for (double x : {0.25 * col, 3.5 * col, 8.5 * col}) {
        const int px = kTracePlotLeft + int(x);
        EXPECT_EQ(At(image, px, kTracePlotTop + int(3 * div) + 3), CouleurTrace[0]) << x;
        EXPECT_EQ(At(image, px, kTracePlotTop + int(4.5 * div)), CouleurTrace[0]) << x;
        EXPECT_NE(At(image, px, kTracePlotTop + int(2 * div)), CouleurTrace[0]) << x;
        EXPECT_NE(At(image, px, kTracePlotTop + int(6 * div)), CouleurTrace[0]) << x;
    }
    // The nine black zone separators at every division, above the band too.
    for (int i = 1; i <= 9; ++i) {
        const int px = kTracePlotLeft + int(std::lround(i * col));
        bool black = false;
        for (int dx = -1; dx <= 1; ++dx)
            black = black || At(image, px + dx, kTracePlotTop + int(1 * div)) == 0;
        EXPECT_TRUE(black) << i;
    }
    // Labels 6 to 15 over the ten zones.
    std::string first, last;
    cvi::GetCtrlVal(p, kTraceRFaultLabel1, first);
    cvi::GetCtrlVal(p, kTraceRFaultLabel1 + 9, last);
    EXPECT_EQ(first, "6");
    EXPECT_EQ(last, "15");
}

} // namespace
} // namespace ostrana
