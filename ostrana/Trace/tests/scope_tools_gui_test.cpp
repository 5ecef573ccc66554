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

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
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
    // The trace window with CH1 alone at 1 V/div, no offset; the window's panel (0: none).
    int ChannelOneTrace()
    {
        data[VoieActive[0]] = 1;
        data[Sensibilite[0]] = 8;  // 1 V/div
        data[Sonde[0]] = 1;
        data[Decadrage[0]] = 0;
        data[ModeAppareil] = 0;
        data[BaseDeTemps] = data[BaseDeTempsAcquisition] = 18;
        Build();
        const int p = CreatePanelTrace();
        DataTrace.MasqueVoies = 0x1;
        return p;
    }
    // The offset the box last heard for CH1, or NaN.
    double BoxOffset()
    {
        // Read with "." whatever the locale.
        constexpr std::string_view kCommand = ":VOLT1:RANG:OFFS ";
        double v = std::nan("");
        for (const std::string& c : sim.Instrument().Commands())
            if (c.rfind(kCommand, 0) == 0) {
                double x = 0;
                const char* first = c.data() + kCommand.size();
                if (std::from_chars(first, c.data() + c.size(), x).ec == std::errc())
                    v = x;
            }
        return v;
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(ScopeToolsView, DraggingTheChannelOneMarkerMovesTheChannel)
{
    const int p = ChannelOneTrace();
    ASSERT_GT(p, 0);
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

// With the cursors off the markers sit at the window's left edge, partly past it. A person takes
// hold of what shows: the channel's number or the uncovered rows of its bar. The press goes where
// the window puts it (the widget under that point), as a person's does, and moves the channel.
TEST_F(ScopeToolsView, TheMarkerMovesTheChannelFromWhereverAPersonTakesHoldOfIt)
{
    const int p = ChannelOneTrace();
    ASSERT_GT(p, 0);
    view->Sync();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->PanelWidget(p)));
    int h = 0;
    cvi::GetGraphAttribute(p, kTraceGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    ASSERT_GT(h, 80);
    ASSERT_EQ(DataTrace.GaucheGraphe, -2) << "the cursors are off: the markers sit at the left edge";

    struct Grip {
        const char* what;
        int divisions;  // how far it is dragged (up)
    };
    for (const Grip grip : {Grip{"the channel's number", 2}, Grip{"the marker's bar", -1}}) {
        SCOPED_TRACE(grip.what);
        data[Decadrage[0]] = 0;
        DataTrace.PosVoie[0] = 0;
        AfficheRepere();
        view->Sync();
        QApplication::processEvents();
        QWidget* marker = view->CtrlWidget(p, kCtrlMarkerFirst);
        QWidget* number = view->CtrlWidget(p, kTraceMarkerLabels[0]);
        ASSERT_TRUE(marker && number && marker->isVisible() && number->isVisible());
        QWidget* client = marker->parentWidget();
        ASSERT_EQ(marker->geometry().left(), -2);
        const int top = marker->geometry().top();
        ASSERT_EQ(top, int(4.0 * h / 8 + 7));
        // The number's middle, or the bar's lowest row inside the window.
        const QPoint at = std::string(grip.what) == "the channel's number"
                              ? number->geometry().center()
                              : QPoint(marker->geometry().left() + 5, marker->geometry().bottom());
        ASSERT_GE(at.x(), 0);
        QWidget* under = client->childAt(at);
        ASSERT_NE(under, nullptr) << "nothing under the point";
        const QPoint local = under->mapFrom(client, at);
        const int up = int(grip.divisions * h / 8.0);
        QTest::mousePress(under, Qt::LeftButton, {}, local);
        QTest::mouseMove(under, local - QPoint(0, up / 2));
        QTest::mouseMove(under, local - QPoint(0, up - up / 2));
        QTest::mouseRelease(under, Qt::LeftButton, {}, local);
        const double want = double(h + 7 - (top - up)) / (h / 8.0) - 4;  // divisions above the centre
        ASSERT_NEAR(want, grip.divisions, 0.05);
        double heard = std::nan("");
        for (int waited = 0; waited < kBoxWaitMs && !(std::abs(heard - want) < 0.05); waited += kBoxPollMs) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(kBoxPollMs));
            heard = BoxOffset();
        }
        EXPECT_NEAR(heard, want, 0.05) << "the box did not hear CH1's new offset";
        EXPECT_EQ(data[Decadrage[0]], std::int16_t(std::lround(want * 22)));
        // The marker stands where it was let go; a number let go brings its bar along at once
        // (a bar let go is joined by its number when the box's next frame places both).
        view->Sync();
        EXPECT_EQ(marker->geometry().top(), top - up);
        if (std::string(grip.what) == "the channel's number") {
            EXPECT_EQ(number->geometry().top(), top - up - 9);
            EXPECT_EQ(number->geometry().left(), -1);
        }
        EXPECT_EQ(DialCom.load(), 0);
    }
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
