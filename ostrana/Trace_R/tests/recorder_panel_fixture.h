// A recorder window (panel 35) on the panel model with the controls the markers and the
// cursor read-outs use: text messages, the markers as pictures, graph 83 with the 20-bit
// vertical scale, and the recorder control panel's value controls (panel 6).
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrana::testing {

// Builds a fresh recorder window and control panel in the panel model before each test and clears
// the program's global state, which would otherwise carry over between tests in one process.
// Derived fixtures call this SetUp first, then add their hooks to the finished panels, and call
// this TearDown last.
class RecorderPanelTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 600;
    // The two 9-pixel margins set in SetUp come off this height: 338 - 18 = 320, or 40 pixels for
    // each of the 8 divisions.
    static constexpr int kGraphHeight = 338;  // a plot area of 320 pixels

    void SetUp() override
    {
        cvi::ResetModel();
        cvi::ResetGraphs();
        InitDatabase();
        ResetScopeState();
        ResetTraceRParts();
        ResetDefauts();
        DataTrace = DataTraceRecord{};
        RazTableauPt();
        LangueAppli = 0;
        Recorder_Default_Capture = 0;
        ZoomDefaut = CurrentDefault = 0;
        RefCursMinMax = AffichCursMinMax = 0;
        panel = cvi::NewPanel(0, "Recorder", 22, 0, 400, kWidth);
        cvi::DisplayPanel(panel);
        // Ids stop at 82 because the graph takes the next one.
        for (int c = 2; c <= 82; ++c) {
            const bool marker = (c >= 43 && c <= 50) || (c >= 55 && c <= 58) || (c >= 73 && c <= 76);
            cvi::NewCtrl(panel, marker ? cvi::CtrlKind::Picture : cvi::CtrlKind::TextMsg, c, "", 0, 0);
        }
        cvi::NewGraph(panel, kTraceRGraph, "", 0, 0, kGraphHeight, kWidth);
        cvi::SetGraphAttribute(panel, kTraceRGraph, cvi::ATTR_MARGIN_TOP, 9);
        cvi::SetGraphAttribute(panel, kTraceRGraph, cvi::ATTR_MARGIN_BOTTOM, 9);
        cvi::SetAxisRange(panel, kTraceRGraph, cvi::VAL_XAXIS, 0, 499);
        // The span of 262144 over 8 divisions gives 32768 counts per division, with the middle at
        // 524288.
        cvi::SetAxisRange(panel, kTraceRGraph, cvi::VAL_YAXIS, 393216, 655360);
        recorderPanel = cvi::NewPanel(0, "Recorder controls", 22, 600, 300, 200);
        for (int c = 21; c <= 49; ++c)
            cvi::NewCtrl(recorderPanel, cvi::CtrlKind::Numeric, c, "", 0, 0);
        fenPrinc[kPanelTraceR] = panel;
        fenPrinc[kPanelRecorderControls] = recorderPanel;
        TraceREnvironment env;
        env.FenPrinc = fenPrinc;
        env.Appareil2Voies = &twoChannels;
        // The environment points into this fixture's own members, so TearDown must replace it
        // before they are destroyed.
        SetTraceREnvironment(env);
        // With a x1 probe at 5 mV/div, a marker moved by 2 divisions stands for 10 mV.
        for (int c = 0; c < 4; ++c) {
            ScopeState().dataTrace[c].CoefSonde = 1;
            ScopeState().dataTrace[c].IndexSensibilite = 1;  // 5 mV/div
        }
    }
    void TearDown() override
    {
        SetTraceREnvironment({});
        ResetTraceRParts();
        cvi::ResetModel();
        cvi::ResetGraphs();
    }

    std::string Text(int control) { return cvi::CtrlValue(panel, control).text; }
    // Leaving p at 0 reads from the recorder window; pass recorderPanel for the value controls.
    int Attr(int control, cvi::Attr a, int p = 0)
    {
        // An unlikely start value, so a read that writes nothing isn't mistaken for a real 0.
        int v = -12345;
        cvi::GetCtrlAttribute(p ? p : panel, control, a, v);
        return v;
    }
    bool Visible(int control) { return Attr(control, cvi::ATTR_VISIBLE) != 0; }
    double CursorX(int n)
    {
        double x = -1, y = -1;
        cvi::GetGraphCursor(panel, kTraceRGraph, n, x, y);
        return x;
    }
    double CursorY(int n)
    {
        double x = -1, y = -1;
        cvi::GetGraphCursor(panel, kTraceRGraph, n, x, y);
        return y;
    }

    int panel = 0;
    int recorderPanel = 0;
    int fenPrinc[50] = {};
    int twoChannels = 0;
};

} // namespace ostrana::testing
