// The scope window on the panel model with everything around it faked: the other windows
// (ITraceWindows), the scope control panel, the program set-up and a link whose commands are
// recorded instead of sent.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/trace_window.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ostrana::testing {

// Puts the scope window on an in-memory panel and graph model so that tests can drive it and read
// back what it did. SetUp empties the shared tables, installs two environments whose pointers and
// lambdas lead back into the fixture, and swaps the command I/O for a recorder. A test then calls
// Open and inspects controls through Attr and Val, or the recorded calls and commands. TearDown
// takes the installs out again, since they would otherwise point at members of a destroyed
// fixture.
class FakeWindows : public ITraceWindows {
public:
    bool xy = false, fft = false;
    std::vector<std::string> calls;
    void CreatePanelTrace() override {}
    void CreatePanelTraceR() override {}
    void CreatePanelTraceA() override {}
    bool PanelOpen(int) override { return false; }
    PanelRect PanelGeometry(int) override { return {}; }
    void DiscardPanel(int) override {}
    void SetPanelHeight(int, int) override {}
    bool MesuresAutoAffichees() override { return false; }
    void CreatePanelMeas() override {}
    void ClosePanelMeas() override {}
    bool AfficheTraceXY() override { return xy; }
    void CreatePanelTraceXY() override {}
    void ClosePanelTraceXY() override {}
    bool AfficheTraceFFT() override { return fft; }
    void CreatePanelTraceFFT() override {}
    void ClosePanelTraceFFT() override {}
    void ControleScope(int, int, int) override {}
    void SetCtrlVal(int, int, int) override {}
    int GetCtrlVal(int, int) override { return 0; }
    void SetCtrlText(int, int, const std::string&) override {}
    void SetCtrlVisible(int, int, bool) override {}
    void AfficherMessage(int, const std::string&, const std::string&) override {}
    void EffacerMessage() override {}
    void PositionTrigger() override { calls.push_back("PositionTrigger"); }
    void AfficheRepere() override { calls.push_back("AfficheRepere"); }
    void AfficheRepereXY() override {}
    void AfficheRepereFFT() override {}
    void ValeurCurseurs() override {}
    void ValeurCurseursXY() override {}
    void AffichageReference() override {}
    void TraceCourbes(int, int, int) override {}
    void LectureMesuresAutomatiques(const std::uint8_t*) override {}
};

// The scope control panel's controls as values; commits and focus are recorded.
class FakeScopePanel : public IScopePanel {
public:
    // Read through operator[], so a control that no one has set reads as 0 and gains an entry.
    std::map<int, double> values;
    std::vector<std::string> actions;
    int voie = 0;
    double Value(int c) override { return values[c]; }
    void SetValue(int c, double v) override { values[c] = v; }
    // The trigger level steps by 4 and other controls by 1, so a level move made with a fixed step
    // of 1 gives a different value.
    double Increment(int c) override { return c == kScopeTrigLevel ? 4 : 1; }
    void Focus(int c) override { actions.push_back("focus " + std::to_string(c)); }
    // The logged value is cut to a whole number: control 5 holding 2.7 is recorded as "commit
    // 5=2".
    void Commit(int c) override { actions.push_back("commit " + std::to_string(c) + "=" + std::to_string(int(values[c]))); }
    int VoieSelect() override { return voie; }
    void SetVoieSelect(int ch) override { voie = ch; }
    std::string InfosVoie(int ch) override { return "CH" + std::to_string(ch + 1) + " 1V"; }
};

class ScopeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        cvi::ResetGraphs();
        InitDatabase();
        // The trace tables are not fixture members and outlive a test, so curves left by an
        // earlier one would be drawn here.
        std::memset(fen, 0, sizeof fen);
        std::memset(PtRef, 0, sizeof PtRef);
        std::memset(Pt, 0, sizeof Pt);
        std::memset(UnitRef, 0, sizeof UnitRef);
        DataTrace = DataTraceRecord{};
        // Each index gets its own colour, which lets a test tell which entry was used: entry 200
        // is 0xC83720, from 200 = 0xC8 and 255 - 200 = 0x37.
        for (int i = 0; i < kTabColSize; ++i)
            link.TabCol[i] = {std::int16_t(i), std::uint32_t((i << 16) | ((255 - i) << 8) | 0x20)};
        TraceEnvironment env;
        env.link = &link;
        env.windows = &windows;
        env.FenetreTrace = geometry;
        env.LangueAppli = &langue;
        SetTraceEnvironment(env);
        ScopeWindowEnvironment s;
        s.FenPrinc = fen;
        s.scopePanel = &scope;
        s.InfosVoies = &infosVoies;
        // Passed by address, so a test can change persistance between two passes without
        // installing the environment again.
        s.Persistance = &persistance;
        s.NomFichierScope = "BOX1";
        s.TimeBaseText = [](int index) { return "tb" + std::to_string(index) + "s/div"; };
        // The first argument is dropped; control 12, event 3 and d1 40 are kept as "12,3,40".
        s.ControleTrace = [this](int, int control, int event, int d1) {
            zoomCalls.push_back(std::to_string(control) + "," + std::to_string(event) + "," + std::to_string(d1));
        };
        // The layout tests keep the graph where it is; the cursor tests clear this hook.
        s.AffichageCurseurs = [] {};
        SetScopeWindowEnvironment(s);
        CommandIo io;
        io.write = [this](ViSession, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            // Built from pointer and length, so zero bytes inside a command are kept.
            sent.emplace_back(reinterpret_cast<const char*>(b), n);
            // Pushed together with sent, so entry i here is the DialCom value while command i was
            // written.
            sentWithDialCom.push_back(DialCom.load());
            if (done)
                *done = n;
            return VI_SUCCESS;
        };
        // Reads succeed with zero bytes, so no reply content ever reaches the caller.
        io.read = [](ViSession, ViByte*, ViUInt32, ViUInt32* done) {
            if (done)
                *done = 0;
            return VI_SUCCESS;
        };
        io.setAttribute = [](ViObject, ViAttr, ViAttrState) { return VI_SUCCESS; };
        previousIo = SetCommandIo(io);
        RegisterPanelTrace();
        // Set once the environments and I/O are in place and cleared first in TearDown, so the
        // flag is not up while they are being exchanged.
        TacheTraceActivee = 1;
        ReleaseDialCom();
    }
    void TearDown() override
    {
        TacheTraceActivee = 0;
        SetCommandIo(previousIo);
        SetScopeWindowEnvironment({});
        SetTraceEnvironment({});
        cvi::ResetGraphs();
        cvi::ResetModel();
    }
    int Open()
    {
        // EXPECT rather than ASSERT, because ASSERT needs a void function; after a failure the
        // test goes on with the bad handle.
        const int p = CreatePanelTrace();
        EXPECT_GT(p, 0);
        return p;
    }
    int Attr(int panel, int control, cvi::Attr a)
    {
        // The call's status is dropped; if nothing is written, the result is 0.
        int v = 0;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    std::string Val(int panel, int control)
    {
        std::string t;
        cvi::GetCtrlVal(panel, control, t);
        return t;
    }

    InstrumentLink link;
    FakeWindows windows;
    FakeScopePanel scope;
    int fen[50] = {};
    std::int32_t geometry[4] = {40, 30, 385, 439};
    std::int32_t infosVoies = 0;
    std::int32_t persistance = 0;
    int langue = 0;
    std::vector<std::string> zoomCalls;
    std::vector<std::string> sent;
    std::vector<int> sentWithDialCom;
    CommandIo previousIo;
};

} // namespace ostrana::testing
