// The recorder zoom window shown offscreen: what a person sees of both graphs, the frame,
// the texts and a one-sample spike in 50000 points.
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_r.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace ostrana {
namespace {

// Counts exact matches in the columns from x0 up to but excluding x1, a negative x1 meaning the
// image's width. The mask drops the alpha byte, which would otherwise defeat the comparison with a
// plain RGB value.
int CountColour(const QImage& image, int colour, int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = image.width();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (int(image.pixel(x, y) & 0xFFFFFF) == colour)
                ++n;
    return n;
}

// Gives each test a freshly registered panel class and one active channel holding a flat trace.
// The tests set their own signal and dates before creating the panel.
class ZoomRView : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        cvi::ResetGraphs();
        RegisterPanelZoomR();
        InitDatabase();
        // These records are globals that outlive a test, so they are put back to their defaults
        // before the few fields needed are set.
        DataTrace = DataTraceRecord{};
        DataTrace.MasqueVoies = 0x1;
        Zoom_R = ZoomRRecord{};
        ResetDefauts();
        Recorder_Default_Capture = 0;
        for (auto& c : PosCurseursZR)
            c[0] = c[1] = 0;
        data[VoieActive[0]] = 1;
        for (int k = 1; k < 4; ++k)
            data[VoieActive[k]] = 0;
        data[IndexDureeEnregistrement] = 1;
        data[MemoireAffichee[0]] = 0;
        ScopeState().dataTrace[0] = EchelleVoie{};
        ScopeState().dataTrace[0].IndexSensibilite = 8;
        ScopeState().dataTrace[0].CoefSonde = 1;
        std::fill(Signal[0], Signal[0] + kZRSamples, kZRCentre);
        // One day after the epoch, so start texts begin at 01/02/1970, 00:00:00 and a nonzero date
        // is present.
        ListeDefauts[0] = 86400;
        ZoomREnvironment e;
        e.FenPrinc = fen;
        e.FenetreZoom = rect;
        SetZoomREnvironment(e);
        view = std::make_unique<cvi::View>();
    }
    // Closes the panel while the view and environment still exist, then drops the view before the
    // model it displays is reset. Replacing the environment keeps it from referring to fen and
    // rect once the fixture is gone.
    void TearDown() override
    {
        if (PanelZoomR())
            ClosePanelZoomR();
        view.reset();
        SetZoomREnvironment(ZoomREnvironment{});
        cvi::ResetGraphs();
        cvi::ResetModel();
    }
    // Brings the widgets up to date with the model and lets Qt handle pending events before the
    // picture is taken. A missing widget records a failure and returns a null image, so the test
    // carries on.
    QImage Grab(int control)
    {
        view->Sync();
        QApplication::processEvents();
        QWidget* w = view->CtrlWidget(PanelZoomR(), control);
        EXPECT_NE(w, nullptr);
        return w ? w->grab().toImage() : QImage();
    }
    // Returns the label's text, or an empty string when the control is not shown by a QLabel.
    std::string Shown(int control)
    {
        view->Sync();
        auto* label = dynamic_cast<QLabel*>(view->CtrlWidget(PanelZoomR(), control));
        return label ? label->text().toStdString() : std::string();
    }
    int fen[50] = {};
    std::int32_t rect[4] = {40, 40, 500, 640};
    std::unique_ptr<cvi::View> view;
};

TEST_F(ZoomRView, ASpikeOfOneSampleShowsInTheWholeRecord)
{
    // A one-sample spike two divisions up, in the middle of a flat record.
    Signal[0][33333] = kZRCentre - 2 * 32768;
    ASSERT_EQ(CreatePanelZoomR(), 0);
    const QImage zoom = Grab(kZRGraph);
    ASSERT_FALSE(zoom.isNull());
    // The flat trace and the spike both show in channel 1's colour: more than one row of it.
    const int red = CouleurTrace[0];
    const int width = zoom.width();
    EXPECT_GT(CountColour(zoom, red), width / 2);
    // Counts rows holding at least one pixel of the trace, leaving each row at its first match. A
    // flat trace would fill only a thin band, so the height of the spike is what raises this
    // number.
    int rows = 0;
    for (int y = 0; y < zoom.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (int(zoom.pixel(x, y) & 0xFFFFFF) == red) {
                ++rows;
                break;
            }
    EXPECT_GT(rows, zoom.height() / 8) << "the spike reaches two divisions up";
    const QImage overview = Grab(kZROverview);
    EXPECT_GT(CountColour(overview, red), overview.width() / 2);
    EXPECT_GT(CountColour(overview, 0x000000), 0) << "the window's frame";
    // The picture is saved only when the variable names a directory; no check depends on it.
    if (const char* dir = std::getenv("ZOOM_R_SCREENSHOT"))
        view->PanelWidget(PanelZoomR())->grab().save(QString::fromUtf8(dir) + "/zoom_r.png");
}

TEST_F(ZoomRView, ZoomedEnvelopeAndTexts)
{
    // Alternates between two levels every 50 samples, so a 5000-sample window holds many edges and
    // the trace covers more pixels than a flat line would.
    for (int i = 0; i < kZRSamples; ++i)
        Signal[0][i] = kZRCentre + ((i / 50) % 2 ? 20000 : -20000);
    ASSERT_EQ(CreatePanelZoomR(), 0);
    // Nine presses take the factor from 100 to 10 around centre 25000, leaving 22500..27500. The
    // start is then 22500 / 50000 of 10 s, or 4.5 s, and the trigger lies to the left.
    for (int i = 0; i < 9; ++i)
        cvi::OperateCommit(PanelZoomR(), kZRZoomIn);
    ASSERT_EQ(Zoom_R.FacteurZoom, 10u);
    const QImage zoom = Grab(kZRGraph);
    EXPECT_GT(CountColour(zoom, CouleurTrace[0]), zoom.width());
    EXPECT_EQ(Shown(kZRStartText), "01/02/1970, 00:00:04.500");
    EXPECT_EQ(Shown(kZRTrigZoom), "<T");
    // A page is 8 * 50 * 10 = 4000 samples, or 0.8 s, which takes the start from 4.5 s to 5.3 s.
    cvi::OperateCommit(PanelZoomR(), kZRPageRight);
    EXPECT_EQ(Shown(kZRStartText), "01/02/1970, 00:00:05.300");
    if (const char* dir = std::getenv("ZOOM_R_SCREENSHOT")) {
        data[ModeCurseurs] = 1;
        data[CurseursLibres] = 1;
        AffichageCurseursZR();
        view->Sync();
        QApplication::processEvents();
        view->PanelWidget(PanelZoomR())->grab().save(QString::fromUtf8(dir) + "/zoom_r_cursors.png");
    }
}

TEST_F(ZoomRView, FaultCapturesWithTheirNumbersAndSeparators)
{
    // Selects the fault mode before the panel is created. The twelve dates are a minute apart, so
    // a start text identifies its capture.
    Recorder_Default_Capture = 1;
    DataTrace.NbDefauts = 12;
    for (int i = 0; i < 12; ++i)
        ListeDefauts[i] = 86400 + 60 * i;
    for (int c = 0; c < 100; ++c)
        for (int i = 0; i < 500; ++i)
            Signal[0][500 * c + i] = kZRCentre + (i < 100 ? 0 : 30000);
    ASSERT_EQ(CreatePanelZoomR(), 0);
    EXPECT_EQ(Shown(kZRCaptureLabels), "1");
    EXPECT_EQ(Shown(kZRCaptureLabels + 9), "10");
    EXPECT_EQ(Shown(kZRStartText), "01/02/1970, 00:00:00.000");
    // Nine black separators across the overview (and the frame's two sides).
    const QImage overview = Grab(kZROverview);
    const int mid = overview.height() / 2;
    int dark = 0;
    for (int x = 0; x < overview.width(); ++x)
        if (int(overview.pixel(x, mid) & 0xFFFFFF) == 0x000000)
            ++dark;
    EXPECT_GE(dark, 9);
    // Nine steps reach the overview's last capture and two more scroll it to 1000..6000. The first
    // label is therefore 1000 / 500 + 1 = 3, and the window shows capture index 11, dated eleven
    // minutes after the first.
    for (int i = 0; i < 11; ++i)
        cvi::OperateCommit(PanelZoomR(), kZRStepRight);
    EXPECT_EQ(Shown(kZRCaptureLabels), "3");
    EXPECT_EQ(Shown(kZRStartText), "01/02/1970, 00:11:00.000");
    EXPECT_EQ(Shown(kZRTrigZoom), "T");
    if (const char* dir = std::getenv("ZOOM_R_SCREENSHOT"))
        view->PanelWidget(PanelZoomR())->grab().save(QString::fromUtf8(dir) + "/zoom_r_faults.png");
}

} // namespace
} // namespace ostrana
