// The recorder refresh task: one good frame's effect on the display (run state, channels,
// samples, fault times and zones, measurements, envelopes, delayed start), and the task
// against the simulated box (pacing, start-up zoom, downloads, recovery, hostile frames).
#include "recorder_fixture.h"

#include "ostrana/dialcom.h"
#include "ostrana/trace.h"
#include "platform/cvi_graph.h"

#include <algorithm>
#include <filesystem>

namespace ostrana {
namespace {

namespace fs = std::filesystem;
using testing::RecHeader;
using testing::WaitUntil;
using testing::Word;
using testing::Words;

constexpr int kNoPos[4] = {0, 0, 0, 0};

std::string Label(int panel, int control)
{
    std::string s;
    cvi::GetCtrlVal(panel, control, s);
    return s;
}

bool Visible(int panel, int control)
{
    int v = 0;
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_VISIBLE, v);
    return v != 0;
}

class RecorderFrame : public testing::RecorderFixture {
protected:
    void Pass(const std::string& frame)
    {
        Load(t, frame);
        ProcessRecorderFrame(t);
    }
    // A frame with the fault block of count times (1000, 1001, ...).
    std::string Faults(int count, int runStop)
    {
        std::string f = RecHeader(4, 0, 0, 500, count, kNoPos, runStop);
        for (int i = 0; i < count; ++i)
            f += Word(1000u + unsigned(i));
        return f;
    }
    RecorderPassState t;
};

TEST_F(RecorderFrame, FirstStoppedPassShowsStopTakesFaultTimesAndRebuildsTheList)
{
    const int p = OpenWindow();
    ASSERT_GT(p, 0);
    data[CaptureDefauts] = 1;
    Recorder_Default_Capture = 1;
    Pass(Faults(3, 1));
    EXPECT_EQ(Label(p, kTraceRPhase), "STOP");
    EXPECT_EQ(StopRefresh.load(), 1);
    EXPECT_EQ(data[ArretAcquisition], 1);
    EXPECT_EQ(DataTrace.NbDefauts, 3);
    EXPECT_EQ(ListeDefauts[0], 1000u);
    EXPECT_EQ(ListeDefauts[2], 1002u);
    EXPECT_EQ(liste.load(), 1);
    EXPECT_EQ(valeurs.load(), 1) << "the read-outs of the stopped recording";
    // Later passes while stopped leave the fault times alone and rebuild nothing.
    std::string later = RecHeader(4, 0, 0, 500, 3, kNoPos, 1) + Words(3, 7);
    Pass(later);
    EXPECT_EQ(ListeDefauts[0], 1000u);
    EXPECT_EQ(liste.load(), 1);
    // Running again: "RUN", the file count back to 0.
    DataTrace.NbFichiersRec = 4;
    Pass(RecHeader(4, 0, 0, 500, 1, kNoPos, 0) + Word(5));
    EXPECT_EQ(Label(p, kTraceRPhase), "RUN");
    EXPECT_EQ(DataTrace.NbFichiersRec, 0);
    EXPECT_EQ(Label(p, kTraceRNbFichiers), "0");
    EXPECT_EQ(ListeDefauts[0], 5u);
}

// While the instrument records in a fault-capture mode the list follows each new fault; a
// pass with no new fault, the single-fault view (the person's choice stays) and plain
// recording rebuild nothing.
TEST_F(RecorderFrame, TheFaultListFollowsNewFaultsWhileRecording)
{
    ASSERT_GT(OpenWindow(), 0);
    data[CaptureDefauts] = 1;
    Recorder_Default_Capture = 1;
    struct Step {
        int capture, faults, zoom, lists;
    } const steps[] = {{1, 2, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 2}, {2, 5, 0, 3}, {1, 6, 1, 3}, {1, 7, 0, 4}, {0, 8, 0, 4}};
    for (const Step& s : steps) {
        Recorder_Default_Capture = s.capture;
        ZoomDefaut = s.zoom;
        Pass(Faults(s.faults, 0));
        EXPECT_EQ(liste.load(), s.lists) << s.faults << " faults";
        EXPECT_EQ(ListeDefauts[s.faults - 1], 1000u + unsigned(s.faults - 1));
    }
    ZoomDefaut = 0;
}

TEST_F(RecorderFrame, FirstZoneLabelFollowsTheFaultCount)
{
    const int p = OpenWindow();
    Recorder_Default_Capture = 1;
    struct Case {
        int count, first;
    };
    const Case cases[] = {{0, 1}, {5, 1}, {9, 1}, {10, 6}, {12, 6}, {14, 6}, {15, 11}, {99, 91}, {100, 91}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(PremierDefautZone(c.count), c.first);
        Pass(Faults(c.count, 0));
        for (int i = 0; i < kTraceRFaultLabels; ++i)
            ASSERT_EQ(Label(p, kTraceRFaultLabel1 + i), std::to_string(c.first + i));
    }
    // 12 faults: labels 6 to 15.
    Pass(Faults(12, 0));
    EXPECT_EQ(Label(p, kTraceRFaultLabel1), "6");
    EXPECT_EQ(Label(p, kTraceRFaultLabel1 + 9), "15");
}

TEST_F(RecorderFrame, MaskFillsOnlyItsChannelsAndHidesTheOthersMarkers)
{
    const int p = OpenWindow();
    DataTrace.VoieActive[1] = 1;
    DataTrace.VoieActive[3] = 1;
    Pt[1][0] = 77;
    Pass(RecHeader(1, 2, 0x5, 500, 0, kNoPos, 0) + Words(500, 0xABC00000u | 600000u) + Words(500, 500000u));
    EXPECT_EQ(Pt[0][0], 600000);
    EXPECT_EQ(Pt[2][499], 500000);
    EXPECT_EQ(Pt[1][0], 77) << "CH2 untouched";
    EXPECT_EQ(DataTrace.VoieActive[0], 1);
    EXPECT_EQ(DataTrace.VoieActive[1], 0);
    EXPECT_EQ(DataTrace.VoieActive[3], 0);
    EXPECT_FALSE(Visible(p, kTraceRMarker1 + 1));
    EXPECT_FALSE(Visible(p, kTraceRMarker1 + 3));
    EXPECT_EQ(DataTrace.MasqueVoies, 5u);
    EXPECT_GE(repere.load(), 1);
    // Two filled envelopes on the graph in the channels' colours.
    ASSERT_GT(EnvelopePlot(0), 0);
    ASSERT_GT(EnvelopePlot(2), 0);
    EXPECT_EQ(EnvelopePlot(1), 0);
    cvi::Plot plot;
    ASSERT_TRUE(cvi::GetPlot(p, kTraceRGraph, EnvelopePlot(0), plot));
    EXPECT_EQ(plot.color, CouleurTrace[0]);
}

TEST_F(RecorderFrame, EmptyPointTakesTheChannelsZeroLevel)
{
    OpenWindow();
    struct Case {
        int pos;
        std::int32_t empty;
    };
    for (const Case& c : {Case{0, 524544}, Case{88, 393728}, Case{-88, 655360}}) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(PointVideRecorder(c.pos), c.empty);
        const int pos[4] = {c.pos, 0, 0, 0};
        Pass(RecHeader(1, 1, 1, 500, 0, pos, 0) + Word(0xFFF00000u) + Words(499, 0x00012345u));
        EXPECT_EQ(Pt[0][0], c.empty);
        EXPECT_EQ(Pt[0][1], 0x12345);
    }
}

TEST_F(RecorderFrame, MeasurementBlockFollowsTheFaultTimes)
{
    OpenWindow();
    std::string measures(284, '\0');
    measures[1] = 2;  // the stand-in shows the block's first word
    Pass(RecHeader(7, 1, 1, 500, 3, kNoPos, 0) + Words(500, 1) + Words(3, 9) + measures);
    EXPECT_EQ(t.frame.measures, t.frame.faults + 12);
    EXPECT_EQ(windows.Count("LectureMesuresAutomatiques 2"), 1);
    EXPECT_EQ(DialCom.load(), 0);
    // No block any more: the values are cleared once.
    Pass(RecHeader(1, 1, 1, 500, 0, kNoPos, 0) + Words(500, 1));
    Pass(RecHeader(1, 1, 1, 500, 0, kNoPos, 0) + Words(500, 1));
    EXPECT_EQ(windows.Count("LectureMesuresAutomatiques none"), 1);
}

TEST_F(RecorderFrame, ZoneLinesFollowTheFaultView)
{
    const int p = OpenWindow();
    Recorder_Default_Capture = 1;
    const std::string frame = Faults(3, 0);
    auto lines = [&] {
        int n = 0;
        for (int h : cvi::GraphPlots(p, kTraceRGraph)) {
            cvi::Plot plot;
            if (cvi::GetPlot(p, kTraceRGraph, h, plot) && plot.kind == cvi::PlotKind::Line)
                ++n;
        }
        return n;
    };
    Pass(frame);
    EXPECT_EQ(lines(), 9);
    EXPECT_FALSE(Visible(p, kTraceRTrigPos));
    Pass(frame);
    EXPECT_EQ(lines(), 9) << "drawn once, kept";
    ZoomDefaut = 1;
    Pass(frame);
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(Visible(p, kTraceRTrigPos));
    ZoomDefaut = 0;
    Pass(frame);
    EXPECT_EQ(lines(), 9);
}

TEST_F(RecorderFrame, DelayedStartEndsAtTheFirstGoodPassAfterItsTime)
{
    const int panel6 = cvi::NewPanel(0, "Recorder", 0, 0, 100, 100);
    cvi::NewCtrl(panel6, cvi::CtrlKind::Command, kRecorderDelayedStart, "27/02/2014", 10, 10);
    fen[kPanelRecorderControls] = panel6;
    OpenWindow();
    data[DepartDiffere] = 1;
    data[HeureDepartDiffere] = 5000;
    pcClock = 5000;
    Pass(Faults(0, 0));
    EXPECT_EQ(data[DepartDiffere], 1) << "not before its time";
    EXPECT_TRUE(Visible(panel6, kRecorderDelayedStart));
    pcClock = 5001;
    Pass(Faults(0, 0));
    EXPECT_EQ(data[DepartDiffere], 0);
    EXPECT_FALSE(Visible(panel6, kRecorderDelayedStart));
}

// --- the task against the simulated box ---------------------------------------------------

class RecorderTask : public testing::RecorderSimFixture {};

TEST_F(RecorderTask, PassesEvery200msAndHalfASecondMoreWhileStopped)
{
    ConnectNetwork();
    Recorder([](ostranasim::RecorderState& r) { r.running = true; });
    LancerAffichageTrace(1);
    const int p = fen[kPanelTraceR];
    ASSERT_GT(p, 0);
    ASSERT_TRUE(WaitUntil([&] { return clock.DelaysOf(0.2) >= 4; }));
    EXPECT_EQ(clock.DelaysOf(0.5), 0u);
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        EXPECT_EQ(DataTrace.MasqueVoies, 5u);
        EXPECT_EQ(DataTrace.PosVoie[2], 44);
        EXPECT_EQ(Label(p, kTraceRPhase), "RUN");
    }
    Recorder([](ostranasim::RecorderState& r) { r.running = false; });
    ASSERT_TRUE(WaitUntil([&] { return clock.DelaysOf(0.5) >= 2; }));
    FermerAffichageTrace(1);
    EXPECT_EQ(fen[kPanelTraceR], 0);
    EXPECT_EQ(traceRect[3], 443) << "the window's place is saved";
}

TEST_F(RecorderTask, StartUpZoomToTheTenFaultsOfAStoppedInstrument)
{
    ConnectNetwork();
    Recorder_Default_Capture = 1;
    data[CaptureDefauts] = 1;
    Recorder([](ostranasim::RecorderState& r) {
        r.capture = 1;
        r.running = false;
        r.scriptedCounts = {37, 37, 37};
    });
    DemarrageAppli = 1;
    data[CaptureDefauts] = 1;
    LancerAffichageTrace(1);
    ASSERT_TRUE(WaitUntil([&] { return DemarrageAppli == 0; }));
    FermerAffichageTrace(1);
    EXPECT_EQ(Count(":DISP:TRAC:ZOOM:H 15000,10.000000"), 1);
    // Running: no zoom.
    sim.Instrument().ClearTranscript();
    Recorder([](ostranasim::RecorderState& r) {
        r.running = true;
        r.framesPerFault = 0;
        r.scriptedCounts = {37, 37, 37};
    });
    DemarrageAppli = 1;
    LancerAffichageTrace(1);
    ASSERT_TRUE(WaitUntil([&] { return DemarrageAppli == 0; }));
    FermerAffichageTrace(1);
    EXPECT_EQ(Count(":DISP:TRAC:ZOOM:H 15000,10.000000"), 0);
}

// "Capture in files": the records the box stores are fetched into the recorder folder once
// the count begins again, or once the box stops.
class RecorderDownload : public testing::RecorderSimFixture {
protected:
    void SetUp() override
    {
        RecorderSimFixture::SetUp();
        ConnectNetwork();
        Recorder_Default_Capture = 2;
        data[CaptureDefauts] = 2;
    }
    // Runs the task until the box has sent its scripted counts.
    void Run(std::deque<int> counts)
    {
        Recorder([&](ostranasim::RecorderState& r) {
            r.capture = 2;
            r.running = true;
            r.framesPerFault = 0;
            r.scriptedCounts = counts;
        });
        LancerAffichageTrace(1);
        ASSERT_TRUE(WaitUntil([&] {
            bool empty = false;
            Recorder([&](ostranasim::RecorderState& r) { empty = r.scriptedCounts.empty(); });
            return empty;
        }));
        // Two more passes on the last count.
        const std::size_t passes = clock.DelaysOf(0.2);
        ASSERT_TRUE(WaitUntil([&] { return clock.DelaysOf(0.2) >= passes + 2; }));
    }
    int Files() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            n += e.path().extension() == ".REC";
        return n;
    }
};

TEST_F(RecorderDownload, OneDownloadWhenTheCountBeginsAgain)
{
    Run({97, 98, 99, 100, 1});
    // The download runs on the task's pass after the new count; on a loaded machine that pass
    // may come after the two counted above.
    ASSERT_TRUE(WaitUntil([&] { return Files() == 1 && Count(":MMEM:DEL \"DEF00001.REC\"") == 1; }));
    EXPECT_EQ(Count(":MMEM:CAT?"), 1);
    EXPECT_EQ(Count(":MMEM:DATA? \"DEF00001.REC\""), 1);
    EXPECT_EQ(Count(":MMEM:DEL \"DEF00001.REC\""), 1);
    EXPECT_TRUE(WaitUntil([&] { return Count("*CLS") >= 1; }));
    EXPECT_EQ(Files(), 1);
    EXPECT_EQ(fs::file_size(folder / "DEF00001.REC"), ostranasim::SimulatedStore::RecordingFile().size());
    EXPECT_EQ(Label(fen[kPanelTraceR], kTraceRNbFichiers), "1");
    sim.Instrument().WithStore([](ostranasim::SimulatedStore& s) {
        EXPECT_TRUE(s.files.empty());
        return 0;
    });
}

TEST_F(RecorderDownload, NoneUntilStoppedWhenTheCountSkipsOne)
{
    Run({99, 99, 2});
    EXPECT_EQ(Count(":MMEM:CAT?"), 0);
    EXPECT_EQ(Files(), 0);
    Recorder([](ostranasim::RecorderState& r) { r.running = false; });
    ASSERT_TRUE(WaitUntil([&] { return Files() == 1; }));
    EXPECT_EQ(Count(":MMEM:CAT?"), 1);
}

// A failed pass over the network shows the message, drains the command session and opens
// the curve session again; then the display goes on.
TEST_F(RecorderTask, NetworkFailureReopensTheCurveSession)
{
    ConnectNetwork();
    sim.Instrument().ScriptCurve("garbage");
    const int connections = sim.CurvePort().Connections();
    LancerAffichageTrace(1);
    ASSERT_TRUE(WaitUntil([&] { return windows.Count("EffacerMessage") >= 1; }));
    EXPECT_GE(windows.Count("AfficherMessage 35 COMMUNICATION ERROR No dialog with the scope!\n"), 1);
    // The box counts a connection once its listener has taken it, which may come after the
    // program's connect returned.
    EXPECT_TRUE(WaitUntil([&] { return sim.CurvePort().Connections() > connections; }));
    EXPECT_EQ(EnvelopePlot(0), 0) << "a failed pass draws nothing";
    sim.Instrument().ScriptCurve("");
    ASSERT_TRUE(WaitUntil([&] { return EnvelopePlot(0) != 0; }));
    FermerAffichageTrace(1);
}

// Short, long, garbled and hostile frames fail the pass: nothing is written past the plot
// rows or the fault list, and the display is left as it was.
TEST_F(RecorderTask, HostileFramesFailThePass)
{
    ConnectNetwork();
    const std::string good = RecHeader(5, 1, 1, 500, 2, kNoPos, 0) + Words(500, 1234) + Words(2, 77);
    struct Case {
        const char* what;
        std::string frame;
    };
    const Case cases[] = {
        {"short", good.substr(0, good.size() - 100)},
        {"101 faults", RecHeader(4, 0, 0, 500, 101, kNoPos, 0) + Words(101, 5)},
        {"block beyond Pt", RecHeader(1, 1, 1, 501, 0, kNoPos, 0) + Words(501, 5)},
        {"garbled header", "1,1,0,0,1,1,5x0,0,0,0,0,0,0,0,0,0,0," + Words(500, 5)},
        {"fewer than 17 fields", "1,1,0,0,1,1,500,0,0,0," + Words(500, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDefauts();
        sim.Instrument().ScriptCurve(c.frame);
        windows.ClearCalls();
        LancerAffichageTrace(1);
        ASSERT_TRUE(WaitUntil([&] { return windows.Count("EffacerMessage") >= 1; }));
        FermerAffichageTrace(1);
        EXPECT_EQ(EnvelopePlot(0), 0);
        EXPECT_EQ(ListeDefauts[0], 0u);
        EXPECT_EQ(Pt[0][0], 0);
    }
}

// Over the command link a block announced longer than the frame buffer is refused before it
// is read, and a frame of another kind fails the pass.
TEST_F(RecorderTask, CommandLinkRefusesLongBlocksAndOtherKinds)
{
    ConnectUsb();
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"L + 2 above 45000", "#544999" + RecHeader(1, 1, 1, 500, 0, kNoPos, 0) + std::string(44999, '\x01') + "\n\r"},
        {"scope frame", ostranasim::DefiniteBlock("1,0,0,0,1,1,500,0,0,0,0,0,0,0,0,0,0,0,0,0," + Words(500, 5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.Instrument().Script("ZC:CAL:HTTP?", c.reply);
        windows.ClearCalls();
        LancerAffichageTrace(1);
        ASSERT_TRUE(WaitUntil([&] { return windows.Count("EffacerMessage") >= 1; }));
        FermerAffichageTrace(1);
        EXPECT_EQ(EnvelopePlot(0), 0);
        EXPECT_EQ(Pt[0][0], 0);
    }
    EXPECT_GE(cycles.load(), 1) << "the USB device is restarted";
    EXPECT_EQ(DialCom.load(), 0);
}

} // namespace
} // namespace ostrana
