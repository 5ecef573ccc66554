// The analyser window on the panel model, behind the recording trace windows, with its own
// panel table; frames built from their fields.
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/langue.h"
#include "ostrana/trace_a.h"
#include "ostrana/trace_window.h"

#include "trace_fixture.h"

#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ostrana::testing {

// Puts the high byte first, so 1000 (0x3E8) becomes 00 00 03 E8. The braced list makes a string of
// exactly four bytes; the zero bytes count like the others.
inline std::string BigEndian(std::uint32_t w)
{
    return std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
}

// An analyser frame: header fields 1-12, the 24 texts, then mask blocks of `points` bars
// (bar i of channel ch is base[ch] + i).
inline std::string AnalyserFrame(unsigned content, unsigned mask, int points, int reference,
                                 const std::vector<std::string>& texts, int mode = 2)
{
    // The header announces the number of set mask bits, so mask 3 gives 2 blocks. The mask itself
    // and the content field go out in hexadecimal, the point count in decimal: (1, 3, 32, 4) gives
    // "1,2,0,0,2,3,32,0,0,0,0,4,".
    int blocks = 0;
    for (int ch = 0; ch < 4; ++ch)
        blocks += (mask >> ch) & 1;
    char header[128];
    std::snprintf(header, sizeof header, "%x,%d,0,0,%d,%x,%d,0,0,0,0,%d,", content, mode, blocks, mask, points,
                  reference);
    std::string f = header;
    // Texts the caller leaves out become "t0" to "t23" by position, so the header keeps its 24
    // texts even for an empty list.
    for (int t = 0; t < 24; ++t)
        f += (t < int(texts.size()) ? texts[std::size_t(t)] : "t" + std::to_string(t)) + ",";
    // Without bit 0 of content the frame ends at the last text's comma. A negative point count is
    // still announced in the header, but no bars follow.
    if (content & 1)
        for (int ch = 0; ch < 4; ++ch)
            if (mask & (1u << ch))
                for (int i = 0; i < points; ++i)
                    f += BigEndian(std::uint32_t(1000 * (ch + 1) + i));
    return f;
}

class TraceAFixture : public TraceFixture {
protected:
    void SetUp() override
    {
        TraceFixture::SetUp();
        cvi::ResetModel();
        cvi::ResetGraphs();
        data[ModeAppareil] = 2;
        ScopeWindowEnvironment scope;
        scope.FenPrinc = fen;
        scope.NomFichierScope = "Bench";
        SetScopeWindowEnvironment(scope);
        // Changes a copy of the environment already in force, so the members not named here keep
        // their values.
        TraceEnvironment env = GetTraceEnvironment();
        env.windows = &analyser;
        env.TacheRefreshTraceA = [] { return TacheRefreshTraceA(); };
        SetTraceEnvironment(env);
        savedTiming = g_analyserTiming;
        g_analyserTiming.recoverCommand = 0.01;
        g_analyserTiming.recoverNetwork = 0.01;
        g_analyserTiming.dialPoll = 0.002;
        RegisterPanelTraceA();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its task running; it must end before the
        // panel is closed and the models are reset.
        if (poolHandle)
            FermerAffichageTrace(2);
        ClosePanelTraceA();
        g_analyserTiming = savedTiming;
        LangueAppli = 0;
        // The environment was given this fixture's fen array, which goes away with the test.
        SetScopeWindowEnvironment({});
        cvi::ResetGraphs();
        cvi::ResetModel();
        TraceFixture::TearDown();
    }
    int Open()
    {
        CreatePanelTraceA();
        panel = PanelTraceA();
        EXPECT_GT(panel, 0);
        return panel;
    }
    // Decodes the frame into the pass state and applies it.
    void Apply(const std::string& frame)
    {
        // The length is passed separately, so no terminator is added. A frame that does not decode
        // is never processed, but the ASSERT leaves only this helper and the calling test goes on.
        std::copy(frame.begin(), frame.end(), state.buffer);
        ASSERT_EQ(DecodeFrame(FrameKind::Analyser, state.buffer, int(frame.size()), state.frame), FrameStatus::Good);
        ProcessAnalyserFrame(state);
    }
    std::string Text(int control)
    {
        std::string t;
        cvi::GetCtrlVal(panel, control, t);
        return t;
    }
    int Attr(int control, cvi::Attr a)
    {
        int v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    // The bars of a channel's graph: (plot count, bars of the last plot).
    std::vector<double> Bars(int ch, int* plots = nullptr)
    {
        // The count is stored before the early return, so a graph without plots reports 0 and
        // gives an empty list.
        const std::vector<int> handles = cvi::GraphPlots(panel, kTraceAGraphs[ch]);
        if (plots)
            *plots = int(handles.size());
        cvi::Plot p;
        if (handles.empty() || !cvi::GetPlot(panel, kTraceAGraphs[ch], handles.back(), p))
            return {};
        EXPECT_EQ(p.kind, cvi::PlotKind::Bars);
        EXPECT_EQ(p.color, CouleurTrace[ch]);
        return p.y;
    }

    int fen[50] = {};
    AnalyserWindows analyser{windows};
    // Kept from one Apply to the next within a test, as in a running task; each test starts with a
    // new one.
    AnalyserPassState state;
    AnalyserTaskTiming savedTiming;
    int panel = 0;
};

} // namespace ostrana::testing
