// The FFT window shown offscreen, fed by the live display from the simulated box.
#include "scope_window_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/fft_windows.h"
#include "ostrana/scope_windows.h"
#include "ostrana/trace_fft.h"
#include "ostrana_sim.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_view.h"
#include "platform/ui_call.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstring>
#include <memory>

namespace ostrana::testing {
namespace {

inline constexpr int kLiveWaitMs = 5000;

// The view is created last in SetUp, once the window table and the FFT panel registration are in
// place, and TearDown undoes this in reverse order.
class FftWindowView : public ScopeWindowTest {
protected:
    void SetUp() override
    {
        ScopeWindowTest::SetUp();
        ResetScopeState();
        ResetScopeParts();
        ScopeState().FenPrinc = fen;  // one table of windows for the program
        ScopeState().NomFichierScope = "BOX1";
        AfficheTraceFFT = 0;
        for (auto& row : PtRefFFT)
            row[0] = 0;
        RegisterPanelTraceFFT();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        // The view goes first because it displays panels whose state the calls below reset.
        view.reset();
        ResetScopeParts();
        ResetScopeState();
        ScopeWindowTest::TearDown();
    }
    std::unique_ptr<cvi::View> view;
};

// Alpha is masked off and the match is exact, so a pixel blended with the background does not
// count; one pure pixel is enough.
bool HasColour(const QImage& image, int colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (int(image.pixel(x, y) & 0xFFFFFF) == colour)
                return true;
    return false;
}

TEST_F(FftWindowView, LiveSpectraFromTheSimulatorAndTheCloseBoxDuringPasses)
{
    ostranasim::COstranaSim sim;
    // The box gets a full default setup with channel 1 on, converted to the record's byte order
    // before the raw copy. The copy length is the record's size, so s.bytes must hold at least
    // that many bytes.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& setup) {
        ConfigScope s = DefaultConfigScope();
        s[VoieActive[0]] = 1;
        ConversionEndianDatabase(s);
        std::memcpy(setup.record.data(), s.bytes.data(), setup.record.size());
    });
    ASSERT_TRUE(sim.Start());
    SetCommandIo(previousIo);  // the commands go to the box
    std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
    link.settings.curvePort = sim.CurvePort().Port();
    link.DialUSB = 0;
    ASSERT_EQ(link.InitCom(link.RessourceName[0], link.session), 0);
    ScopeState().session = link.session;
    ScopeState().dataTrace[0].IndexSensibilite = DefaultConfigScope()[Sensibilite[0]];
    std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
    data[ModeAppareil] = 0;
    data[BaseDeTemps] = data[BaseDeTempsAcquisition] = 15;
    data[VoieActive[0]] = 1;
    FftWindows fftWindows(windows);
    ScopeWindows scopeWindows(fftWindows);
    // Copied first so that only the windows member changes.
    TraceEnvironment env = GetTraceEnvironment();
    env.windows = &scopeWindows;
    SetTraceEnvironment(env);
    const ScopeTaskTiming saved = g_scopeTiming;
    g_scopeTiming.pass = 0.005;
    TacheTraceActivee = 0;
    LancerAffichageTrace(0);
    int p = 0;
    {
        // The block ends the hold once the panel is created; the live passes awaited below need
        // the link too.
        DialComHold hold;  // as the scope panel's switch holds it
        p = CreatePanelTraceFFT();
    }
    ASSERT_GT(p, 0);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- BOX1 - FFT Trace");
    // The lock keeps a drawing pass from replacing the plot between the handle test and the read.
    // A handle of 0 means nothing is drawn yet, so it is tested before GetPlot.
    auto spectrum = [&] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        cvi::Plot plot;
        return IdentPlotFFT[0] != 0 && cvi::GetPlot(p, kFftCtrlGraph, IdentPlotFFT[0], plot) && plot.y.size() == 1250u &&
               plot.color == CouleurTrace[0];
    };
    EXPECT_TRUE(plat::WaitPumping(spectrum, kLiveWaitMs)) << "2500-word blocks give a spectrum of 1250 bins";
    view->Sync();
    QApplication::processEvents();
    const QImage image = view->CtrlWidget(p, kFftCtrlGraph)->grab().toImage();
    image.save(QString::fromStdString(::testing::TempDir() + "ostrana_fft_window.png"));
    EXPECT_TRUE(HasColour(image, CouleurTrace[0]));
    // Ten divisions of 0.1 ms make a 1 ms record, hence 1 kHz per bin; 1250 bins over ten
    // divisions are 125 kHz each.
    std::string hz;
    cvi::GetCtrlVal(p, kFftCtrlHzDiv, hz);
    EXPECT_EQ(hz, "125kHz/div");  // 0.1 ms/div

    // The close box while passes run: it waits for a pass and nothing draws into the panel after.
    cvi::OperateClosePanel(p);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(fen[kWinTraceFFT], 0);
    EXPECT_EQ(DialCom.load(), 0);
    // The predicate is never true, so the wait lasts its full 100 ms while tracing still runs,
    // giving a stray pass time to show itself.
    plat::WaitPumping([] { return false; }, 100);
    FermerAffichageTrace(0);
    // The shared timing is put back after tracing stops, so later tests do not inherit the short
    // pass.
    g_scopeTiming = saved;
    link.CloseCommHTTP(link.HTTP_session);
    link.CloseComm(link.session, 0);
}

} // namespace
} // namespace ostrana::testing
