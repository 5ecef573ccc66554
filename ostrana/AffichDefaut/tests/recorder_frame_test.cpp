// A recorder frame applied by the refresh task's display step reaches the fault list, the
// markers and the cursor read-outs installed by the program, under the task's locks.
#include "ostrana/affich_defaut.h"

#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/recorder_curseurs.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"
#include "recorder_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ostrana::testing {
namespace {

class RecorderFrameParts : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        ResetCurseursR();
        InstallerLecturesRecorder("");
        Defaut = DefautRecord{};
        CurrentDefault = 0;
    }
    void Pass(const std::string& frame)
    {
        Load(*t, frame);
        ProcessRecorderFrame(*t);
    }
    std::string Label(int panel, int control)
    {
        std::string s;
        cvi::GetCtrlVal(panel, control, s);
        return s;
    }
    int Attr(int panel, int control, cvi::Attr a)
    {
        int v = -1;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    std::unique_ptr<RecorderPassState> t = std::make_unique<RecorderPassState>();
};

TEST_F(RecorderFrameParts, AStoppedFrameRebuildsTheListAndTheReadOuts)
{
    data[CaptureDefauts] = 1;
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 1;
    data[FacteurZoom] = 10.0f;
    data[IndexDureeEnregistrement] = 1;  // 10 s
    data[TypeTriggerRec[0]] = 2;
    const int p = OpenWindow();
    ASSERT_GT(p, 0);
    Recorder_Default_Capture = 1;
    const int pos[4] = {22, 0, 0, 0};
    std::string frame = RecHeader(5, 1, 1, 500, 3, pos, 1) + Words(500, 0x90000);
    for (std::uint32_t time : {86400u, 86460u, 86520u})  // 1970-01-02, 00:00, 00:01, 00:02
        frame += Word(time);
    Pass(frame);
    EXPECT_EQ(DialCom.load(), 0);
    // The fault list: three rows, latest first, then the ten-fault item, selected.
    int n = 0;
    cvi::GetNumListItems(p, kTraceRFaultList, n);
    ASSERT_EQ(n, 4);
    std::string first;
    cvi::GetLabelFromIndex(p, kTraceRFaultList, 0, first);
    EXPECT_EQ(first, "  3 :  01/02/1970-00:02:00   01/02/1970    00:02:10");
    int selected = 0;
    cvi::GetCtrlVal(p, kTraceRFaultList, selected);
    EXPECT_EQ(selected, kItemDixDefauts);
    EXPECT_EQ(Attr(p, kTraceRFaultList, cvi::ATTR_DIMMED), 0);
    // The markers: CH1 one division up, its level-1 marker for a type-2 trigger.
    EXPECT_EQ(Attr(p, kRepRVoie, cvi::ATTR_VISIBLE), 1);
    int H = 0;
    cvi::GetGraphAttribute(p, kTraceRGraph, cvi::ATTR_PLOT_AREA_HEIGHT, H);
    EXPECT_EQ(Attr(p, kRepRVoie, cvi::ATTR_TOP), PlacerRepere(22, H).top);
    EXPECT_EQ(Attr(p, kRepRNiveau1, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(p, kRepRVoie + 1, cvi::ATTR_VISIBLE), 0);
    // The read-outs of the stopped recording: ten-fault view, fault 1's section.
    EXPECT_EQ(Label(p, kCursRX1Label), "X1 = ");
    EXPECT_EQ(Label(p, kCursRX1Date), "01/02/1970");
    EXPECT_EQ(Label(p, kCursRX1Time), "00:00:02.000");  // point 10 of 50 over 10 s
}

} // namespace
} // namespace ostrana::testing
