// The FFT window opened from the scope control panel, on the panel model, its link on the
// simulated box over loopback.
#pragma once
#include "scope_fixture.h"

#include "ostrana/trace_fft.h"
#include "ostrana/trace.h"
#include "platform/cvi_graph.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>

namespace ostrana::testing {

class FftWindowTest : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        cvi::ResetGraphs();
        DataTrace = DataTraceRecord{};
        AfficheTraceFFT = 0;
        PosCurseursFFT[0][0] = PosCurseursFFT[1][0] = 0;
        PosCurseursFFT[0][1] = 425984;
        PosCurseursFFT[1][1] = 622592;
        for (auto& row : PtRefFFT)
            row[0] = 0;
        for (auto& row : SignalFFT)  // no spectrum left from an earlier case
            std::fill(std::begin(row), std::end(row), 0);
        RegisterPanelTraceFFT();
        ostrana::CommandState().AfficheTraceFFT = &AfficheTraceFFT;
        data[BaseDeTemps] = 24;              // 0.1 s/div: 125 Hz/div on the FFT display
        data[BaseDeTempsAcquisition] = 24;
        data[EchelleFFT] = 0;
        data[TypeFenetreFFT] = 0;
        data[ModeCurseurs] = 0;
        for (int n = 0; n < 4; ++n) {
            ScopeState().dataTrace[n].IndexSensibilite = 8;  // 1 V/div
            ScopeState().dataTrace[n].CoefSonde = 1;
            data[Sensibilite[n]] = 8;
            data[Sonde[n]] = 1;
        }
    }
    void TearDown() override
    {
        if (Fft())
            ClosePanelTraceFFT();
        cvi::ResetGraphs();
        ScopePanelTest::TearDown();
    }
    // Panel 34 through the scope control panel's FFT switch.
    int OpenFft()
    {
        if (!panel)
            Build();
        cvi::OperateSetValue(panel, kCtrlFFT, 1);
        return Fft();
    }
    int Fft() const { return ScopeState().FenPrinc[kWinTraceFFT]; }
    std::string Str(int control)
    {
        std::string t;
        cvi::GetCtrlVal(Fft(), control, t);
        return t;
    }
    bool Visible(int control)
    {
        int v = 0;
        cvi::GetCtrlAttribute(Fft(), control, cvi::ATTR_VISIBLE, v);
        return v != 0;
    }
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(Fft(), control, a, v);
        return v;
    }
    void Commit(int control, int data1 = 0) { cvi::CallCtrlCallback(Fft(), control, cvi::EVENT_COMMIT, data1); }
    // A pass of the refresh task's drawing.
    void Draw()
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        TraceCourbesFFT();
    }
    // k cycles of the given amplitude (counts) in channel n's 2500 samples.
    static void Sine(int n, double cycles, double amplitude)
    {
        for (int i = 0; i < kFftPoints; ++i)
            PtLectFFT[n][i] = kFftZeroSample + int(std::lround(amplitude * std::sin(2 * std::numbers::pi * cycles * i / kFftPoints)));
    }
    cvi::Plot PlotOf(int handle)
    {
        cvi::Plot p;
        EXPECT_TRUE(cvi::GetPlot(Fft(), kFftCtrlGraph, handle, p)) << handle;
        return p;
    }
    double CursorX(int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(Fft(), kFftCtrlGraph, c, x, y);
        return x;
    }
    double CursorY(int c)
    {
        double x = 0, y = 0;
        cvi::GetGraphCursor(Fft(), kFftCtrlGraph, c, x, y);
        return y;
    }
};

} // namespace ostrana::testing
