// The scope zoom window opened by the scope control panel's Capture, on the panel model, its
// link on the simulated box over loopback.
#pragma once
#include "scope_fixture.h"

#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_s.h"
#include "ostrana_sim_files.h"
#include "platform/cvi_graph.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

namespace ostrana::testing {

// Gives each scope zoom test a known starting state and short ways to drive and read the window.
// SetUp clears the global zoom state, installs an environment tied to this object's members, then
// builds the scope panel and applies the test settings. Capture commits the real control, so data
// runs from the simulated box through Signal to the graphs, which the helpers read back. The state
// is global, so TearDown has to undo it in order.
class ZoomSTest : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        cvi::ResetGraphs();
        Zoom_S = ZoomS{};
        // With both X positions at 0, the first cursor switch-on chooses its own places, 10% and
        // 90% across the window.
        PosCurseursZS[0][0] = PosCurseursZS[1][0] = 0;
        // The Y positions lie 98304 either side of the centre 524288; at 32768 per division that
        // is three divisions, read as 3.00V and -3.00V at 1 V/div.
        PosCurseursZS[0][1] = 425984;
        PosCurseursZS[1][1] = 622592;
        ImprimZoom = 0;
        for (auto& channel : Signal)
            std::fill(std::begin(channel), std::end(channel), 0);
        for (auto& h : dataTrace)
            h = EnteteTrace{};
        {
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            DataTrace = DataTraceRecord{};
            DataTrace.MasqueVoies = 0xF;
            DataTrace.YTrig = 524288;
        }
        env = ZoomSEnvironment{};
        // Closing the window writes its place into these member arrays, so a second Capture in the
        // same test reopens from them.
        env.FenetreZoom = geometry;
        env.FenetreInfoZoom = infoGeometry;
        env.CreatePanelPrint = [this] { calls.push_back("print panel"); return 0; };
        env.CreatePanelExcel = [this] { calls.push_back("export panel"); return 0; };
        SetZoomSEnvironment(env);
        RegisterPanelZoomS();
        // The panel reads the box's set-up; the cases' settings come after it.
        Build();
        data[BaseDeTempsAcquisition] = 18;  // 1 ms/div
        data[PositionTrigger] = 0;
        data[ArretAcquisition] = 0;
        data[ModeCurseurs] = 0;
        for (int k = 0; k < 4; ++k) {
            ScopeState().dataTrace[k].IndexSensibilite = 8;  // 1 V/div
            ScopeState().dataTrace[k].CoefSonde = 1;
            ScopeState().dataTrace[k].IndexBaseTemps = 18;
        }
        Channels({1, 1, 0, 0});
    }
    void TearDown() override
    {
        // Close while the environment is still installed, because closing stores the window's
        // place through it.
        if (Zs())
            ClosePanelZoomS();
        SetZoomSEnvironment({});
        cvi::ResetGraphs();
        ScopePanelTest::TearDown();
    }
    // Channels on in the set-up database and in the display.
    void Channels(std::initializer_list<int> on)
    {
        int k = 0;
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        for (int v : on) {
            data[VoieActive[k]] = v;
            DataTrace.VoieActive[k] = v;
            ++k;
        }
    }
    // The scope panel's Capture: the memory read from the box, the window opened or reloaded.
    int Capture()
    {
        if (!panel)
            Build();
        cvi::OperateCommit(panel, kCtrlCapture);
        return Zs();
    }
    int Zs() const { return ScopeState().FenPrinc[kWinZoomS]; }
    int Info() const { return ScopeState().FenPrinc[kWinZoomInfoS]; }
    std::string Str(int control, int p = 0)
    {
        std::string t;
        cvi::GetCtrlVal(p ? p : Zs(), control, t);
        return t;
    }
    bool Visible(int control)
    {
        int v = 0;
        cvi::GetCtrlAttribute(Zs(), control, cvi::ATTR_VISIBLE, v);
        return v != 0;
    }
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(Zs(), control, a, v);
        return v;
    }
    void Commit(int control) { cvi::CallCtrlCallback(Zs(), control, cvi::EVENT_COMMIT); }
    // The factor is a percentage of the memory and both ends are inclusive: factor 10 around 25000
    // is 22500 to 27499, 5000 samples.
    struct Window {
        unsigned factor;
        int first, centre, last;
        bool operator==(const Window&) const = default;
    };
    static Window Now() { return {Zoom_S.FacteurZoom, Zoom_S.DebutZoom, Zoom_S.CentreZoom, Zoom_S.FinZoom}; }
    // Changes state only, without clamping or redrawing; a commit or AffichageTracesZS must follow
    // before graphs are read. At 1 ms/div, factor 10 gives 100 µs/div.
    static void Set(Window w)
    {
        Zoom_S.FacteurZoom = w.factor;
        Zoom_S.DebutZoom = w.first;
        Zoom_S.CentreZoom = w.centre;
        Zoom_S.FinZoom = w.last;
        Zoom_S.BdtZoom = Zoom_S.BdtAcq * w.factor / 100;
    }
    std::vector<cvi::Plot> Plots(int graph)
    {
        std::vector<cvi::Plot> out;
        for (int h : cvi::GraphPlots(Zs(), graph)) {
            cvi::Plot p;
            cvi::GetPlot(Zs(), graph, h, p);
            out.push_back(p);
        }
        return out;
    }
    // Leaves out the frame rectangle. Indexes count drawn traces, not channels: with channels 1, 2
    // and 4 on, index 2 is channel 4.
    std::vector<cvi::Plot> Lines(int graph)
    {
        std::vector<cvi::Plot> out;
        for (const cvi::Plot& p : Plots(graph))
            if (p.kind == cvi::PlotKind::Polyline)
                out.push_back(p);
        return out;
    }
    double CursorX(int graph, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(Zs(), graph, c, x, y);
        return x;
    }
    double CursorY(int graph, int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(Zs(), graph, c, x, y);
        return y;
    }
    // What the box sends for sample i of channel k, as stored: its acquisition on the set-up it has.
    std::int32_t Stored(int k, int i)
    {
        const std::uint32_t low = sim.Instrument().WithStore([&](ostranasim::SimulatedStore& s) {
            return ostranasim::SimulatedStore::Sample(k, i, s.traces[k]);
        }) & 0xFFFFF;
        // Subtraction turns the scale over: raw 0x80000 stays at the centre 524288, while raw 1
        // becomes 0xFFFFF.
        return std::int32_t(0x100000 - low);
    }

    // Index 0 is the top, 1 the left and 3 the width.
    std::int32_t geometry[4] = {40, 30, 456, 414};
    std::int32_t infoGeometry[2] = {60, 600};
    ZoomSEnvironment env;
};

} // namespace ostrana::testing
