// Markers of the recorder window dropped onto the program's recorder control panel: the
// offset and the level reach the set-up database and the instrument.
#include "ostrana/affich_defaut.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/trace_r.h"
#include "platform/cvi_controls.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "scope_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ostrana {
namespace {

class RecorderDrop : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        ResetRecorderState();
        ResetRecorderParts();
        ResetTraceRParts();
        InstallerLecturesRecorder("");
        data[ModeAppareil] = 1;
        const int main = cvi::NewPanel(0, "Ostrana", 0, 0, 353, 1000);
        ScopeState().FenPrinc[4] = main;
        cvi::DisplayPanel(main);
        recorder = CreateControleRecorder();
        ASSERT_GT(recorder, 0);
        RegisterPanelTraceR();
        window = cvi::LoadPanel(0, kPanelTraceR);
        ASSERT_GT(window, 0);
        cvi::DisplayPanel(window);
        ScopeState().FenPrinc[kPanelTraceR] = window;
        TraceREnvironment env;
        env.FenPrinc = ScopeState().FenPrinc;
        SetTraceREnvironment(env);
        cvi::GetGraphAttribute(window, kTraceRGraph, cvi::ATTR_PLOT_AREA_HEIGHT, H);
        ASSERT_GT(H, 0);
        DataTrace.MasqueVoies = 1;
        data[TypeTriggerRec[0]] = 1;
        AfficheRepereR();
        Clear();
    }
    void TearDown() override
    {
        SetTraceREnvironment({});
        ResetTraceRParts();
        ResetRecorderParts();
        ResetRecorderState();
        ScopePanelTest::TearDown();
    }
    bool SentStarting(const std::string& start)
    {
        const std::vector<std::string> s = Sent();
        return std::any_of(s.begin(), s.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; });
    }
    // The top of a marker dropped d divisions above the centre.
    int Top(double d) const { return int(H + 7 - (d + 4) * H / 8.0 + 0.5); }

    int recorder = 0, window = 0, H = 0;
};

TEST_F(RecorderDrop, OffsetAndLevelReachTheInstrument)
{
    // The channel marker two divisions up: the position becomes 44 steps.
    ASSERT_EQ(cvi::OperateDropCtrl(window, kRepRVoie, Top(2), 0), 0);
    EXPECT_EQ(data[Decadrage[0]], 44);
    EXPECT_TRUE(SentStarting(":VOLT1:RANG:OFFS ")) << written;
    // Level 1 dropped three divisions up while the offset reads two: one division above
    // the channel's zero line, 22 steps.
    Clear();
    ASSERT_EQ(cvi::OperateDropCtrl(window, kRepRNiveau1, Top(3), 0), 0);
    EXPECT_EQ(data[NiveauTrigger[0]], 22);
    EXPECT_TRUE(SentStarting(":TRIG:SEQ7:LEV1 ")) << written;
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
} // namespace ostrana
