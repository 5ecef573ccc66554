// The XY source panel and the XY window on the panel model, beside a scope panel; the
// commands written are kept.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/sources_xy.h"
#include "ostrana/trace_state.h"
#include "ostrana/trace_window.h"
#include "ostrana/trace_xy.h"

#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include "../../communication/tests/support/command_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ostrana {

// The scope state and the window environment share this object's own table, so a panel opened by
// either side is found through the same slots.
class XYTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommandIo io;
        // Every write is accepted whole and appended to one string, which Sent later splits into
        // commands.
        io.write = [this](ViSession, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            written.append(reinterpret_cast<const char*>(b), n);
            if (done)
                *done = n;
            return VI_SUCCESS;
        };
        io.read = [](ViSession, ViByte* b, ViUInt32 n, ViUInt32* got) {
            // A query is answered with "1" and a newline, cut to the buffer when it holds fewer
            // than two bytes.
            const ViUInt32 k = n < 2 ? n : 2;
            std::memcpy(b, "1\n", k);
            if (got)
                *got = k;
            return VI_SUCCESS;
        };
        io.setAttribute = [](ViObject, ViAttr, ViAttrState) { return VI_SUCCESS; };
        // The replacement comes before any panel is created, so nothing reaches a real session;
        // the previous functions are kept for TearDown.
        previousIo = SetCommandIo(io);
        cvi::ResetModel();
        cvi::ResetGraphs();
        ResetScopeState();
        ResetScopeParts();
        ResetTraceXYParts();
        InitDatabase();
        DataTrace = DataTraceRecord{};
        std::memset(PtRef, 0, sizeof PtRef);
        std::memset(UnitRef, 0, sizeof UnitRef);
        ScopeState().FenPrinc = fen;
        ScopeState().session = 1;
        ScopeState().NomFichierScope = "Bench";
        ScopeWindowEnvironment env;
        env.FenPrinc = fen;
        env.InfosVoies = &infos;
        SetScopeWindowEnvironment(env);
        // The main panel takes its slot before the scope panel is created, and both must exist
        // before a test uses the XY switch.
        fen[4] = cvi::NewPanel(0, "main", 0, 0, 600, 900);
        ASSERT_GT(CreateControleScope(), 0);
        // The installs follow the resets above, which would otherwise wipe the functions they
        // register.
        InstallTraceXY();
        InstallSourcesXY();
        TraceXYParts().FenetreXY = rect;
        TraceXYParts().NomDuScope = [] { return std::string("DQV"); };
        // Commands written while the panels were being set up are dropped, so a test sees only its
        // own.
        written.clear();
    }
    void TearDown() override
    {
        // An open XY window is closed while the model, its graphs and the window table still
        // exist; the resets below would remove them from under it.
        if (AfficheTraceXY)
            ClosePanelTraceXY();
        SetScopeWindowEnvironment(ScopeWindowEnvironment{});
        SetCommandIo(previousIo);
        cvi::ResetModel();
        cvi::ResetGraphs();
        ResetScopeParts();
        ResetScopeState();
        ResetTraceXYParts();
        DataTrace = DataTraceRecord{};
    }
    // Empties the record as it reads it, so a second call returns only the commands written since
    // the first.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out = ostrana_tests::CommandTexts(written);
        written.clear();
        return out;
    }
    int Scope() const { return fen[kScopePanel]; }
    int XY() const { return fen[kPanelTraceXY]; }
    // Opens the source panel as the scope panel's XY switch does.
    int Sources()
    {
        // The switch's callback runs the opening function registered by InstallSourcesXY, which
        // stores the panel number in the slot read next.
        Switch(1);
        const int p = fen[kPanelSrcXY];
        EXPECT_GT(p, 0);
        return p;
    }
    // The scope panel's XY switch (dimmed until the display runs: its callback is replayed).
    void Switch(int on)
    {
        // The value is set first, so the switch already shows its new state when the callback is
        // replayed.
        cvi::SetCtrlVal(Scope(), kCtrlXY, on);
        cvi::CallCtrlCallback(Scope(), kCtrlXY, cvi::EVENT_COMMIT);
    }
    std::string Text(int p, int c)
    {
        std::string t;
        cvi::GetCtrlVal(p, c, t);
        return t;
    }
    int Attr(int p, int c, cvi::Attr a)
    {
        // The -1 remains if the attribute cannot be read, which keeps a failed read apart from a
        // real 0.
        int v = -1;
        cvi::GetCtrlAttribute(p, c, a, v);
        return v;
    }
    int PlotHeight()
    {
        int h = 0;
        cvi::GetGraphAttribute(XY(), kXYGraphe, cvi::ATTR_PLOT_AREA_HEIGHT, h);
        return h;
    }
    int PlotWidth()
    {
        int w = 0;
        cvi::GetGraphAttribute(XY(), kXYGraphe, cvi::ATTR_PLOT_AREA_WIDTH, w);
        return w;
    }

    std::string written;
    CommandIo previousIo;
    // All slots start at 0, meaning no panel, and the table is long enough for the source panel's
    // slot 29.
    int fen[50] = {};
    std::int32_t infos = 1;
    std::int32_t rect[4] = {10, -5, 400, 420};
};

} // namespace ostrana
