// The recorder window shown offscreen with its markers, trigger-type images and cursor
// read-out column: what a person sees of them.
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/recorder_curseurs.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ostrana::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPassMs = 100;  // how long the stand-in refresh pass holds the model

int At(const QImage& image, int x, int y) { return int(image.pixel(x, y) & 0xFFFFFF); }

class RecorderMarkersView : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        cvi::ResetGraphs();
        InitDatabase();
        ResetScopeState();
        ResetTraceRParts();
        ResetCurseursR();
        DataTrace = DataTraceRecord{};
        LangueAppli = 0;
        Recorder_Default_Capture = 0;
        // No faults of a recording an earlier case drew: the read-out stays the plain elapsed time.
        std::fill(std::begin(ListeDefauts), std::end(ListeDefauts), 0u);
        ZoomDefaut = CurrentDefault = 0;
        // One folder per test process: CTest runs this fixture's tests side by side.
        folder = fs::path(::testing::TempDir()) /
                 ("ostrana_recorder_view_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "BITMAP");
        // The shipped image of a type-4 trigger of CH2, its name in another case.
        QImage image(10, 20, QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x34, 0x56));
        ASSERT_TRUE(image.save(QString::fromStdString((folder / "BITMAP" / "EXT2.BMP").string()), "BMP"));
        SetDossierProgrammeR(folder.string());
        InstallReperesR();
        InstallCurseursR();
        RegisterPanelTraceR();
        view = std::make_unique<cvi::View>();
        panel = cvi::LoadPanel(0, kPanelTraceR);
        ASSERT_GT(panel, 0);
        fenPrinc[kPanelTraceR] = panel;
        TraceREnvironment env;
        env.FenPrinc = fenPrinc;
        SetTraceREnvironment(env);
        cvi::DisplayPanel(panel);
    }
    void TearDown() override
    {
        view.reset();
        SetDossierProgrammeR("");
        SetTraceREnvironment({});
        ResetTraceRParts();
        cvi::ResetModel();
        cvi::ResetGraphs();
        fs::remove_all(folder);
    }
    QImage Grab()
    {
        view->Sync();
        QApplication::processEvents();
        return view->PanelWidget(panel)->grab().toImage();
    }
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }

    fs::path folder;
    int fenPrinc[50] = {};
    int panel = 0;
    std::unique_ptr<cvi::View> view;
};

TEST_F(RecorderMarkersView, MarkersImagesAndTheReadOutColumn)
{
    DataTrace.MasqueVoies = 0x3;
    DataTrace.PosVoie[0] = 44;   // two divisions up
    DataTrace.PosVoie[1] = -22;
    data[TypeTriggerRec[1]] = 4;
    data[NiveauTrigger[1]] = 44;
    data[NiveauTrigger2[1]] = -44;
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    data[FacteurZoom] = 10.0f;
    data[IndexDureeEnregistrement] = 4;
    AffichageCurseursR();  // the column on, then the markers placed
    AjustTraceR(panel, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
    AfficheRepereR();
    const QImage image = Grab();
    image.save(QString::fromStdString(::testing::TempDir() + "ostrana_recorder_window.png"));

    // CH1's marker at the graph's left edge, coloured with its trace colour.
    const int top = Attr(kRepRVoie, cvi::ATTR_TOP);
    const int left = Attr(kRepRVoie, cvi::ATTR_LEFT);
    EXPECT_EQ(left, kGaucheGrapheCurseurs);
    EXPECT_EQ(At(image, left + 4, top + 2), CouleurTrace[0]);
    // CH2's two level markers at the right edge, and its image read from the folder.
    int W = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, W);
    EXPECT_EQ(At(image, W - 8, Attr(kRepRNiveau1 + 1, cvi::ATTR_TOP) + 2), CouleurTrace[1]);
    EXPECT_EQ(At(image, W - 8, Attr(kRepRNiveau2 + 1, cvi::ATTR_TOP) + 2), CouleurTrace[1]);
    const int imageLeft = Attr(kRepRImage + 1, cvi::ATTR_LEFT);
    EXPECT_EQ(imageLeft, W - 42);
    EXPECT_EQ(At(image, imageLeft + 5, Attr(kRepRImage + 1, cvi::ATTR_TOP) + 10), 0x123456);
    // The read-out column shows the first cursor's elapsed time.
    auto* label = qobject_cast<QLabel*>(view->CtrlWidget(panel, kCursRX1Label));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text().toStdString(), "X1 = 00:00:12.000");
    auto* value = qobject_cast<QLabel*>(view->CtrlWidget(panel, kCursRChannelName[0] + 3));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->text().toStdString().substr(0, 5), "dY = ");
}

// With the user-interface loop running, the hooks take the display model's lock on the
// user-interface thread: they wait for a refresh pass that holds it, and nest without
// waiting for themselves (the switch places the markers).
TEST_F(RecorderMarkersView, HooksTakeTheModelOnTheUserInterfaceThread)
{
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    DataTrace.MasqueVoies = 1;
    std::atomic<bool> held{false}, released{false};
    std::thread pass([&] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassMs));
        released = true;
    });
    while (!held)
        std::this_thread::yield();
    GetTraceRParts().AffichageCurseursR();
    EXPECT_TRUE(released.load());
    pass.join();
    EXPECT_EQ(DataTrace.NbCurseurs, 2);
    EXPECT_EQ(Attr(kRepRVoie, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(kRepRVoie, cvi::ATTR_LEFT), kGaucheGrapheCurseurs);
    // The lock is free again.
    std::unique_lock<std::mutex> again(TraceModelMutex(), std::try_to_lock);
    EXPECT_TRUE(again.owns_lock());
}

} // namespace
} // namespace ostrana::testing
