// The analyser window shown offscreen: the bars of a frame in their channels' colours, on
// the graphs of their channels, and the table's texts where a person reads them.
#include "trace_a_fixture.h"

#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrana::testing {
namespace {

// An image pixel carries its alpha in the top byte (0xFFRRGGBB when opaque), so it is masked off
// before the comparison. Only exact matches count; blended edge pixels do not.
int CountColour(const QImage& image, int colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += int(image.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

class TraceAView : public TraceAFixture {
protected:
    void SetUp() override
    {
        TraceAFixture::SetUp();
        view = std::make_unique<cvi::View>();
    }
    // The panel is closed while the view still exists, and the view is gone before the base
    // fixture resets the model.
    void TearDown() override
    {
        ClosePanelTraceA();
        view.reset();
        TraceAFixture::TearDown();
    }
    // Open and Apply work on the panel model, so the view is synchronised and the waiting Qt
    // events are handled before the widget is grabbed. The test must have called Open, which sets
    // the panel handle.
    QImage Grab(int control)
    {
        view->Sync();
        QApplication::processEvents();
        return view->CtrlWidget(panel, control)->grab().toImage();
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(TraceAView, BarsInTheirChannelsColoursAndTheTable)
{
    // Top, left, height and width, set before Open reads them. A 900 x 500 window gives each graph
    // 450 x 200, the size checked below.
    traceRect[0] = 30;
    traceRect[1] = 10;
    traceRect[2] = 500;
    traceRect[3] = 900;
    Open();
    // Texts run column by column, four channels each: index 0 is the first column of CH1, index 4
    // its second.
    std::vector<std::string> texts(24, "-.--");
    texts[0] = "1.000V";
    texts[4] = "48.3%";
    Apply(AnalyserFrame(1, 3, 32, 2, texts));
    const QImage ch1 = Grab(kTraceAGraphs[0]);
    const QImage ch2 = Grab(kTraceAGraphs[1]);
    const QImage ch3 = Grab(kTraceAGraphs[2]);
    EXPECT_EQ(ch1.width(), 450);
    EXPECT_EQ(ch1.height(), 200);
    // 32 bars about 80 % wide nearly fill the plot area up to their heights.
    EXPECT_GT(CountColour(ch1, CouleurTrace[0]), 450 * 150 / 2);
    EXPECT_EQ(CountColour(ch1, CouleurTrace[1]), 0);
    EXPECT_GT(CountColour(ch2, CouleurTrace[1]), 450 * 150 / 2);
    EXPECT_EQ(CountColour(ch3, CouleurTrace[2]), 0) << "CH3 is off: no bars";
    view->Sync();
    QApplication::processEvents();
    // The cast gives null if the control is shown by another kind of widget; the ASSERT then stops
    // the test before the pointer is used.
    auto* vrms = dynamic_cast<QLabel*>(view->CtrlWidget(panel, kTraceACells[0][0]));
    ASSERT_NE(vrms, nullptr);
    EXPECT_EQ(vrms->text().toStdString(), "1.000V");
    auto* reference = dynamic_cast<QLabel*>(view->CtrlWidget(panel, kTraceARefCaption));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->text().toStdString(), "Ref:Harmonic 3");
    // Leaves a picture of the whole window to look at. The result of saving is not checked, so it
    // cannot fail the test.
    view->PanelWidget(panel)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_analyser_window.png"));
}

} // namespace
} // namespace ostrana::testing
