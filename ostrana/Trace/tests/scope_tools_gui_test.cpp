// The scope window's channel marker dragged with the mouse, offscreen: the scope control
// panel shows the channel's new offset and the simulated box hears it.
#include "scope_fixture.h"

#include "ostrana/scope_tools.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

using namespace ostrana;

namespace {

// How long the test waits for the box to hear a command.
inline constexpr int kBoxWaitMs = 3000;
inline constexpr int kBoxPollMs = 10;

class ScopeToolsView : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        cvi::ResetGraphs();
        DataTrace = DataTraceRecord{};
        ResetScopeTools();
        ScopeWindowEnvironment env;
        env.FenPrinc = ScopeState().FenPrinc;  // one table of windows for both
        env.FormatUnite = [](double v, const std::string& unit) { return Format_unite(v, unit); };
        env.TimeBaseText = [](int i) { return TexteAffiche(Format_unite(TbaseRange[i], "s/div")); };
        env.Echelle = [](int n) {
            const EchelleVoie& t = ScopeState().dataTrace[n];
            EchelleCanal e;
            e.CoefSonde = t.CoefSonde;
            e.IndexSensibilite = t.IndexSensibilite;
            return e;
        };
        SetScopeWindowEnvironment(env);
        TraceEnvironment trace;
        SetTraceEnvironment(trace);
        RegisterPanelTrace();
        TacheTraceActivee = 1;
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        view.reset();
        TacheTraceActivee = 0;
        SetScopeWindowEnvironment({});
        SetTraceEnvironment({});
        cvi::ResetGraphs();
        ScopePanelTest::TearDown();
    }
    // The offset the box last heard for CH1, or NaN.
    double BoxOffset()
    {
        double v = std::nan("");
        for (const std::string& c : sim.Instrument().Commands())
            std::sscanf(c.c_str(), ":VOLT1:RANG:OFFS %lf", &v);
        return v;
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(ScopeToolsView, DraggingTheChannelOneMarkerMovesTheChannel)
{
    data[VoieActive[0]] = 1;
    data[Sensibilite[0]] = 8;  // 1 V/div
    data[Sonde[0]] = 1;
    data[Decadrage[0]] = 0;
    data[ModeAppareil] = 0;
    data[BaseDeTemps] = data[BaseDeTempsAcquisition] = 18;
    Build();
    const int p = CreatePanelTrace();
    ASSERT_GT(p, 0);
    DataTrace.MasqueVoies = 0x1;
    AfficheRepere();
    view->Sync();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->PanelWidget(p)));
    int h = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    QWidget* marker = view->CtrlWidget(p, kCtrlMarkerFirst);
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->isVisible());
    const int top = marker->geometry().top();
    EXPECT_EQ(top, int(4.0 * h / 8 + 7));
    view->PanelWidget(p)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_marker_before.png"));

    // Two divisions up: pressed inside the marker, moved, let go.
    const int up = int(2 * h / 8.0);
    QTest::mousePress(marker, Qt::LeftButton, {}, QPoint(3, 1));
    QTest::mouseMove(marker, QPoint(3, 1 - up / 2));
    QTest::mouseMove(marker, QPoint(3, 1 - (up - up / 2)));
    QTest::mouseRelease(marker, Qt::LeftButton, {}, QPoint(3, 1));
    const double want = double(h + 7 - (top - up)) / (h / 8.0) - 4;  // divisions above the centre
    ASSERT_NEAR(want, 2, 0.05);
    double heard = std::nan("");
    for (int waited = 0; waited < kBoxWaitMs && std::isnan(heard); waited += kBoxPollMs) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(kBoxPollMs));
        heard = BoxOffset();
    }
    ASSERT_FALSE(std::isnan(heard)) << "the box heard no offset for CH1";
    EXPECT_NEAR(heard, want, 0.05);
    EXPECT_EQ(data[Decadrage[0]], std::int16_t(std::lround(want * 22)));
    // The scope panel shows the new offset in its CH1 position field.
    view->Sync();
    auto* position = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(panel, kCtrlPosition));
    ASSERT_NE(position, nullptr);
    EXPECT_NEAR(position->value(), want, 0.01);
    EXPECT_EQ(DialCom.load(), 0);
    view->PanelWidget(p)->grab().save(QString::fromStdString(::testing::TempDir() + "ostrana_marker_after.png"));
}

TEST_F(ScopeToolsView, TheWindowsKeysWorkTheScopePanelsOwnControls)
{
    data[BaseDeTemps] = data[BaseDeTempsAcquisition] = 18;
    Build();
    const int p = CreatePanelTrace();
    ASSERT_GT(p, 0);
    // Left: one time base slower, on the panel's time-base ring and at the box.
    cvi::OperateKey(p, cvi::VKEY_LEFT);
    EXPECT_EQ(data[BaseDeTemps], 19);
    EXPECT_EQ(Int(kCtrlBaseTemps), 19);
    EXPECT_NE(written.find(":DISP:TRAC:X:PDIV"), std::string::npos) << written;
    // Page Down on CH1: one sensitivity step.
    const int before = data[Sensibilite[0]];
    cvi::OperateKey(p, cvi::VKEY_PAGE_DOWN);
    EXPECT_EQ(data[Sensibilite[0]], before + 1);
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
