// The layout's roads: every window of every road to the program's windows, shown on a screen of
// 1600 x 1000 as the program shows them (the panel model's view): the first
// start and a second start on "-ip", the selection panel's New and its Open on a second start
// (the box restarted on its ports), in the scope and the recorder modes. On each road the
// measurements, the capture and its export open, the language changes with the export left
// open, and (scope) the FFT window opens. After each step every window lies inside the screen,
// its frame included, and no window covers the main window, the measurements or the export
// where the screen had a place for it clear of them.
#include "spine_fixture.h"

#include "ostrana/aide.h"
#include "ostrana/config_net.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/excel.h"
#include "ostrana/menu_scope.h"
#include "ostrana/mesures.h"
#include "ostrana/selection.h"
#include "ostrana/trace_fft.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/cvi_net.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace spine_test;
using namespace ostrana;

constexpr int kScreenHeight = 1000, kScreenWidth = 1600;

enum class Road { IpFirst, IpSecond, SelectionNew, SelectionOpenSecond };
enum class Mode { Scope, Recorder };

struct RoadCase {
    Road road;
    Mode mode;
};

std::string RoadName(Road r)
{
    switch (r) {
    case Road::IpFirst:
        return "ip_first_start";
    case Road::IpSecond:
        return "ip_second_start";
    case Road::SelectionNew:
        return "selection_new";
    default:
        return "selection_open_second_start";
    }
}

// A panel's frame as a window manager draws it (a title bar above, a border round the rest).
struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool Meets(const Frame& o) const
    {
        return std::min(bottom, o.bottom) > std::max(top, o.top) && std::min(right, o.right) > std::max(left, o.left);
    }
};

// The frame of a panel's window as shown (the view's widget, which may be larger than the panel's
// own size where its contents need it), as tall as the panel grows to while shown.
Frame FrameOf(cvi::View& view, int panel)
{
    int top = 0, left = 0, height = 0, width = 0, grows = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, height);
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
    cvi::GetPanelAttribute(panel, cvi::ATTR_PLACE_HEIGHT, grows);
    if (QWidget* w = view.PanelWidget(panel); w && w->isVisible()) {
        const QRect g = w->geometry();
        top = g.top(), left = g.left(), height = std::max(height, g.height()), width = std::max(width, g.width());
    }
    return {top - cvi::kFrameTitleBar, left - cvi::kFrameBorder, top + std::max(height, grows) + cvi::kFrameBorder,
            left + width + cvi::kFrameBorder};
}

std::string TitleOf(int panel)
{
    std::string t;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TITLE, t);
    return t + " (panel " + std::to_string(panel) + ")";
}

class OstranaLayoutRoads : public SpineTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        ASSERT_TRUE(box.Start());
        commandPort = box.CommandPort().Port();
        curvePort = box.CurvePort().Port();
        ASSERT_TRUE(udp.Start());
        RemapToBox(box);
        fs::create_directories(dir / "config" / "Ostrana");
        WriteFile(dir / "config" / "Ostrana" / "ostrana.ini",
                  "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=" + std::to_string(udp.Port()) +
                      "\nPingAnswers=127.0.0.1\n");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        Prepare();
    }
    void TearDown() override
    {
        if (FenPrinc[kPanelMain] > 0)
            ToutFermer(0);
        view.reset();
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        cvi::SetPinger(nullptr);
        cvi::SetHostAddressProvider(nullptr);
        SpineTest::TearDown();
    }
    // What a start of the program finds: a fresh panel model on a 1600 x 1000 screen.
    void Prepare()
    {
        cvi::SetMonitorSize(kScreenHeight, kScreenWidth);
        InstallerSelection();
        InstallMenuScope();
    }
    // The program ended (its set-up saved) and started again: the model and the program's
    // memory as a new process has them, the box restarted on its ports.
    void SecondStart()
    {
        ToutFermer(0);
        box.Stop();
        view.reset();
        cvi::ResetModel();
        ResetParts();
        std::memset(FenPrinc, 0, sizeof FenPrinc);
        ostrana::Setup = {};
        data = DefaultConfigScope();
        TacheTraceActivee = 0;
        Link.session = Link.HTTP_session = 0;
        Link.DialUSB = Link.CnxHttp = Link.Appareil2Voies = 0;
        BindLinkRecords();
        ASSERT_TRUE(box.Start(commandPort, curvePort));
        Prepare();
    }
    // The road to the main window.
    void Start(bool again)
    {
        const Road road = GetParam().road;
        if (road == Road::IpFirst || road == Road::IpSecond) {
            ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
        } else if (!again) {
            Run({});
            const int added = FenPrinc[PANEL_NOUVEAU];
            ASSERT_GT(added, 0) << "no new-instrument panel";
            cvi::SetCtrlVal(added, nouv::NOM, std::string("Bench"));
            ASSERT_EQ(cvi::OperateCommit(added, nouv::OK), 0);
        } else {
            Run({});
            const int selection = FenPrinc[PANEL_SELECTION];
            ASSERT_GT(selection, 0) << "no selection panel";
            cvi::SetCtrlIndex(selection, sel::LISTE, 0);
            cvi::CallCtrlCallback(selection, sel::LISTE, cvi::EVENT_COMMIT);
            ASSERT_EQ(cvi::OperateCommit(selection, sel::CONNECTER), 0);
        }
        ASSERT_GT(FenPrinc[kPanelMain], 0) << "the main window did not open";
        if (GetParam().mode == Mode::Recorder && FenPrinc[kRecorderPanel] == 0)
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);  // Instrument > Recorder
    }
    bool Scope() const { return GetParam().mode == Mode::Scope; }
    void Measurements()
    {
        if (FenPrinc[kPanelMesures] > 0)
            return;
        if (Scope())
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasAuto);
        else
            cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesAuto);
    }
    int Mode() const { return Scope() ? FenPrinc[kPanelScope] : FenPrinc[kRecorderPanel]; }

    // After a step: every shown window inside the screen, and none over a window that keeps
    // uncovered (the main window, the measurements, the export) where it had a clear place.
    void Check(const std::string& step)
    {
        const std::string when = RoadName(GetParam().road) + (Scope() ? ", scope" : ", recorder") + ", " + step;
        // The windows as shown: the view comes once the road's start is done (with a view the
        // program's start would run its loop), and goes before a second start.
        if (!view)
            view.emplace();
        view->Sync();
        QApplication::processEvents();
        const std::vector<int> shown = cvi::ShownPanels();
        for (int p : shown) {
            const Frame f = FrameOf(*view, p);
            // The foot with twice the border: window managers draw a thicker edge there.
            EXPECT_TRUE(f.top >= 0 && f.left >= 0 && f.bottom + cvi::kFrameBorder <= kScreenHeight &&
                        f.right <= kScreenWidth)
                << when << ": " << TitleOf(p) << " lies outside the screen: frame " << f.left << "," << f.top << " to "
                << f.right << "," << f.bottom;
        }
        std::vector<int> kept;
        for (int p : shown) {
            int keep = 0;
            cvi::GetPanelAttribute(p, cvi::ATTR_KEEP_UNCOVERED, keep);
            if (keep)
                kept.push_back(p);
        }
        for (int k : {int(kPanelMain), int(kPanelMesures), int(kPanelExcel)}) {
            if (FenPrinc[k] > 0) {
                EXPECT_NE(std::find(kept.begin(), kept.end(), FenPrinc[k]), kept.end())
                    << when << ": " << TitleOf(FenPrinc[k]) << " does not keep uncovered";
            }
        }
        for (int p : shown) {
            if (seen.count(p))
                continue;  // placed at an earlier step
            seen[p] = true;
            const Frame f = FrameOf(*view, p);
            for (int k : kept) {
                if (k == p || !f.Meets(FrameOf(*view, k)))
                    continue;
                // Covered: only where no place of the screen was clear of every kept window.
                const int h = f.bottom - f.top, w = f.right - f.left;
                bool room = false;
                for (int y = 0; !room && y + h <= kScreenHeight; y += 4)
                    for (int x = 0; !room && x + w <= kScreenWidth; x += 4) {
                        const Frame at{y, x, y + h, x + w};
                        bool clear = true;
                        for (int other : kept)
                            clear = clear && (other == p || !at.Meets(FrameOf(*view, other)));
                        room = clear;
                    }
                std::string frames;
                for (int q : shown) {
                    const Frame g = FrameOf(*view, q);
                    frames += "\n  " + TitleOf(q) + ": " + std::to_string(g.left) + "," + std::to_string(g.top) +
                              " to " + std::to_string(g.right) + "," + std::to_string(g.bottom);
                }
                EXPECT_FALSE(room) << when << ": " << TitleOf(p) << " opened over " << TitleOf(k)
                                   << " where the screen had room clear of it; the windows:" << frames;
            }
        }
    }

    ostranasim::COstranaSim box{[] {
        ostranasim::InstrumentSettings s;
        s.model = "DQV105x4";
        s.serial = "12345";
        return s;
    }()};
    ostranasim::CDiscoveryResponder udp{box.Instrument()};
    int commandPort = 0, curvePort = 0;
    std::string oldConfig;
    bool hadConfig = false;
    std::map<int, bool> seen;
    std::optional<cvi::View> view;
};

TEST_P(OstranaLayoutRoads, EveryWindowOpensInsideTheScreenAndOverNoWindowKeptUncovered)
{
    const Road road = GetParam().road;
    const bool second = road == Road::IpSecond || road == Road::SelectionOpenSecond;
    if (second) {
        // The first start, which leaves the measurements open at its end.
        Start(false);
        if (HasFatalFailure())
            return;
        Measurements();
        ASSERT_GT(FenPrinc[kPanelMesures], 0);
        SecondStart();
        if (HasFatalFailure())
            return;
    }
    Start(second);
    if (HasFatalFailure())
        return;
    Check("at the start");
    Measurements();
    EXPECT_GT(FenPrinc[kPanelMesures], 0) << "the measurements did not open";
    Check("the measurements");
    cvi::OperateCommit(Mode(), Scope() ? int(kCtrlCapture) : int(kRecCapture));
    const int info = FenPrinc[Scope() ? kWinZoomInfoS : kPanelZoomInfoR];
    ASSERT_GT(info, 0) << "the capture did not open";
    Check("the capture");
    cvi::OperateCommit(info, kZiExport);
    ASSERT_GT(FenPrinc[kPanelExcel], 0) << "the export did not open";
    Check("the capture's export");
    // A language change rebuilds the mode's windows; the export stays open.
    if (Scope())
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Langue[1]);
    else
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.langue[1]);
    EXPECT_EQ(LangueAppli, 1);
    EXPECT_GT(FenPrinc[kPanelExcel], 0) << "the export closed with the language change";
    Check("the language change, the export open");
    if (Scope()) {
        cvi::OperateSetValue(Mode(), kCtrlFftSwitch, 1);
        EXPECT_GT(FenPrinc[kWinTraceFFT], 0) << "the FFT window did not open";
        Check("the FFT window");
    }
}

std::vector<RoadCase> AllRoads()
{
    std::vector<RoadCase> cases;
    for (Road r : {Road::IpFirst, Road::IpSecond, Road::SelectionNew, Road::SelectionOpenSecond})
        for (Mode m : {Mode::Scope, Mode::Recorder})
            cases.push_back({r, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRoadAndMode, OstranaLayoutRoads, ::testing::ValuesIn(AllRoads()),
                         [](const ::testing::TestParamInfo<RoadCase>& info) {
                             return RoadName(info.param.road) + (info.param.mode == Mode::Scope ? "_scope" : "_recorder");
                         });

}  // namespace
