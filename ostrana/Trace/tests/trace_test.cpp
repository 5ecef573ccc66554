#include "ostrana/refresh_scope_state.h"
#include "ostrana/trace.h"

#include "trace_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace ostrana {
namespace {

using testing::TraceFixture;

class DisplayStartStop : public TraceFixture {
protected:
    // The link is a USB one; the test holds DialCom, so the task waits for it and only
    // the start and the stop act.
    void SetUp() override
    {
        TraceFixture::SetUp();
        link.DialUSB = 1;
        TakeDialCom();
    }
};

TEST_F(DisplayStartStop, EachModeOpensItsWindows)
{
    data[ModeCurseurs] = 0x10;
    data[FenetresTrace] = 2;
    fftWasOpen = 1;
    struct Case {
        int mode;
        std::vector<std::string> opened;
        bool pool;
    };
    const std::vector<Case> cases = {
        {0, {"CreatePanelTrace", "CreatePanelMeas", "CreatePanelTraceXY", "CreatePanelTraceFFT"}, true},
        {16, {"CreatePanelTrace"}, true},  // persistence: nothing else, whatever the settings
        {1, {"CreatePanelTraceR", "CreatePanelMeas"}, true},
        {2, {"CreatePanelTraceA"}, true},
        {5, {}, false},  // no display, no pool, and the next start is not refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        windows.ClearCalls();
        LancerAffichageTrace(c.mode);
        EXPECT_EQ(windows.Calls(), c.opened);
        EXPECT_EQ(poolHandle != 0, c.pool);
        EXPECT_EQ(TacheTraceActivee.load(), c.pool ? 1 : 0);
        if (c.pool) {
            EXPECT_STREQ(DataTrace.RequeteCourbe, "ZC:CAL:HTTP?\r");
            FermerAffichageTrace(c.mode);
            EXPECT_EQ(poolHandle.load(), 0);
            EXPECT_EQ(TacheTraceActivee.load(), 0);
            EXPECT_EQ(DialCom.load(), 0) << "the stop clears the link lock";
            TakeDialCom();
        }
    }
}

TEST_F(DisplayStartStop, StopStoresTheGeometryAndClosesTheScopeWindows)
{
    fftWasOpen = 1;
    data[FenetresTrace] = 2;
    data[ModeCurseurs] = 0x10;
    LancerAffichageTrace(0);
    windows.SetGeometry(kWinTrace, {11, 22, 333, 444});
    DataTrace.ScrollBarZoom = 9;
    StopRefresh = 1;
    windows.ClearCalls();
    FermerAffichageTrace(0);
    EXPECT_EQ(std::vector<int>(traceRect, traceRect + 4), (std::vector<int>{11, 22, 333, 444}));
    EXPECT_FALSE(windows.PanelOpen(kWinTrace));
    EXPECT_EQ(DataTrace.ScrollBarZoom, 0);
    EXPECT_EQ(StopRefresh.load(), 0);
    // With the FFT window open: its switch at 0, the main window 385 high, control 88 hidden.
    EXPECT_EQ(windows.GetCtrlVal(kWinScopeControls, kCtrlFftSwitch), 0);
    EXPECT_EQ(windows.PanelHeight(kWinMain), kMainHeightWithoutFft);
    EXPECT_FALSE(windows.Visible(kWinScopeControls, kCtrlFftHidden));
    EXPECT_FALSE(windows.AfficheTraceFFT());
    EXPECT_FALSE(windows.AfficheTraceXY());
    EXPECT_FALSE(windows.MesuresAutoAffichees());
    EXPECT_EQ(windows.Calls(), (std::vector<std::string>{"DiscardPanel 32", "ClosePanelTraceXY", "SetCtrlVal 7 91 0",
                                                         "ClosePanelTraceFFT", "SetPanelHeight 4 385",
                                                         "SetCtrlVisible 7 88 0", "ClosePanelMeas"}));
}

TEST_F(DisplayStartStop, TheRecorderWindowPlacesTheNextScopeWindow)
{
    LancerAffichageTrace(1);
    windows.SetGeometry(kWinTraceR, {5, 6, 7, 8});
    FermerAffichageTrace(1);
    EXPECT_EQ(std::vector<int>(traceRect, traceRect + 4), (std::vector<int>{5, 6, 7, 8}));
    // A window that is not open at the stop gives no geometry.
    traceRect[0] = 99;
    FermerAffichageTrace(2);
    EXPECT_EQ(traceRect[0], 99);
}

TEST_F(TraceFixture, NoLinkStartsAndStopsNothing)
{
    TakeDialCom();
    LancerAffichageTrace(0);
    FermerAffichageTrace(0);
    EXPECT_TRUE(windows.Calls().empty());
    EXPECT_EQ(poolHandle.load(), 0);
    EXPECT_EQ(DialCom.load(), 1) << "the link lock is left as it is";
}

TEST_F(DisplayStartStop, AStopAfterTheLinkClosedStillEndsTheTask)
{
    LancerAffichageTrace(0);
    ASSERT_NE(poolHandle.load(), 0);
    link.DialUSB = 0;
    windows.ClearCalls();
    FermerAffichageTrace(0);
    EXPECT_EQ(poolHandle.load(), 0);
    EXPECT_EQ(TacheTraceActivee.load(), 0);
    EXPECT_TRUE(windows.Calls().empty()) << "the windows are left";
    EXPECT_EQ(DialCom.load(), 1) << "and so is the link lock";
}

TEST_F(TraceFixture, TheHostOfTheCurveRequestMustBeAnIPv4Address)
{
    char request[kRequestSize];
    ASSERT_TRUE(BuildCurveRequest(false, "192.168.0.100", request));
    EXPECT_STREQ(request, "GET /courbe HTTP/1.1\r\nHost: 192.168.0.100\r\nConnection: Keep-Alive\r\n\r\n");
    ASSERT_TRUE(BuildCurveRequest(true, "anything", request));
    EXPECT_STREQ(request, "ZC:CAL:HTTP?\r");
    for (const char* bad : {"", "1.2.3", "256.1.1.1", "1.2.3.4\r\nX", "host.example", "1.2.3.4 5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BuildCurveRequest(false, bad, request));
        EXPECT_STREQ(request, "");
    }
    // From the set-up database (a ".CFG" may have filled it): no display starts.
    link.CnxHttp = 1;
    std::memcpy(data[AdresseIPAppareil], "1.2.3.4\r\nHost: x", 16);
    LancerAffichageTrace(0);
    EXPECT_EQ(poolHandle.load(), 0);
    EXPECT_EQ(TacheTraceActivee.load(), 0);
    EXPECT_TRUE(windows.Calls().empty());
}

TEST(TraceState, RazTableauPtRef)
{
    auto fill = [] {
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < kPlotPoints; ++i)
                PtRef[c][i] = 100 + i;
            for (int i = 0; i < kFftReference; ++i)
                PtRefFFT[c][i] = 7;
            std::strcpy(UnitRef[c], "1V");
            std::strcpy(UnitRefFFT[c], "1V");
        }
    };
    fill();
    RazTableauPtRef(2);
    EXPECT_EQ(PtRef[2][0], 0);
    EXPECT_EQ(PtRef[2][499], 0);
    EXPECT_EQ(PtRefFFT[2][499], 0);
    EXPECT_EQ(PtRefFFT[2][500], 7) << "past the first 500 FFT points the next capture writes";
    EXPECT_STREQ(UnitRef[2], "");
    EXPECT_STREQ(UnitRefFFT[2], "");
    EXPECT_EQ(PtRef[1][0], 100);
    EXPECT_STREQ(UnitRef[1], "1V");
    // An absent reference: only its texts are emptied.
    std::strcpy(UnitRef[2], "2V");
    PtRefFFT[2][0] = 5;
    RazTableauPtRef(2);
    EXPECT_STREQ(UnitRef[2], "");
    EXPECT_EQ(PtRefFFT[2][0], 5);
    // 4 and -1 change nothing; 55 clears all four.
    fill();
    RazTableauPtRef(4);
    RazTableauPtRef(-1);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(PtRef[c][0], 100);
        EXPECT_STREQ(UnitRef[c], "1V");
    }
    RazTableauPtRef(55);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(PtRef[c][0], 0);
        EXPECT_EQ(PtRefFFT[c][499], 0);
        EXPECT_STREQ(UnitRef[c], "");
        EXPECT_STREQ(UnitRefFFT[c], "");
    }
}

// --- one pass on a good frame ---------------------------------------------------------

std::string Word(std::uint32_t w) { return {char(w >> 24), char(w >> 16), char(w >> 8), char(w)}; }

class ScopePass : public TraceFixture {
protected:
    void SetUp() override
    {
        TraceFixture::SetUp();
        link.DialUSB = 1;
        TacheTraceActivee = 1;
        windows.SetOpen(kWinTrace, true);
    }
    void TearDown() override
    {
        TacheTraceActivee = 0;
        TraceFixture::TearDown();
    }
    // A scope frame with fields 12-20 and the blocks of `mask`, each from words().
    void Pass(unsigned content, int mode, unsigned mask, int points, const std::string& fields12to20,
              const std::function<std::uint32_t(int ch, int i)>& word = nullptr, bool network = false,
              const std::string& extra = {})
    {
        char h[100];
        int blocks = 0;
        for (int c = 0; c < 4; ++c)
            blocks += (mask >> c) & 1;
        std::snprintf(h, sizeof h, "%x,%d,0,0,%d,%x,%d,0,0,0,0,", content, mode, blocks, mask, points);
        std::string frame = h + fields12to20;
        if ((content & 1) && mode == 0)
            for (int c = 0; c < 4; ++c)
                if (mask & (1u << c))
                    for (int i = 0; i < points; ++i)
                        frame += Word(word ? word(c, i) : 0x80000);
        frame += extra;
        ASSERT_LE(frame.size(), sizeof state->buffer);
        std::memcpy(state->buffer, frame.data(), frame.size());
        ASSERT_EQ(DecodeFrame(FrameKind::Scope, state->buffer, int(frame.size()), state->frame), FrameStatus::Good);
        ProcessScopeFrame(*state, network);
    }
    std::unique_ptr<ScopePassState> state = std::make_unique<ScopePassState>();
};

TEST_F(ScopePass, RunStopAndPhaseTexts)
{
    Pass(0, 0, 1, 500, "0,0,0,0,0,0,0,6,0,");
    EXPECT_EQ(windows.Text(kWinTrace, kCtrlPhaseText), "RUN");
    EXPECT_EQ(StopRefresh.load(), 0);
    windows.ClearCalls();
    // Run/stop 0 -> 1: frozen, "STOP" (phase taken as 0), the read-outs refreshed once.
    Pass(0, 0, 1, 500, "0,0,0,0,0,0,0,6,1,");
    EXPECT_EQ(StopRefresh.load(), 1);
    EXPECT_EQ(data[ArretAcquisition], 1);
    EXPECT_EQ(DataTrace.EtatRunStop, 1);
    EXPECT_EQ(windows.Text(kWinTrace, kCtrlPhaseText), "STOP");
    EXPECT_EQ(windows.Count("ValeurCurseurs"), 1);
    windows.ClearCalls();
    Pass(0, 0, 1, 500, "0,0,0,0,0,0,0,6,1,");
    EXPECT_EQ(windows.Count("ValeurCurseurs"), 0);

    struct Case {
        int state;
        const char* text;
        int indicator;
    };
    for (const Case& c : {Case{12, "", 1}, Case{5, "POSTRIG", 1}, Case{0x14, "READY", 1}, Case{4, "READY", 0},
                          Case{2, "PRE-TRIG", 0}}) {
        SCOPED_TRACE(c.state);
        Pass(0, 0, 1, 500, "0,0,0,0,0,0,0," + std::to_string(c.state) + ",0,");
        EXPECT_EQ(windows.GetCtrlVal(kWinScopeControls, kCtrlAcqIndicator), c.indicator);
        EXPECT_EQ(windows.Text(kWinTrace, kCtrlPhaseText), c.text);
    }
}

TEST_F(ScopePass, TriggerSourceFourUsesTheCh4Slot)
{
    Pass(0, 0, 1, 500, "0,0,0,0,4,33,10000,6,0,");
    EXPECT_EQ(DataTrace.SourceTrig, 4);
    EXPECT_EQ(DataTrace.NiveauTrig[3], 33);
    EXPECT_EQ(DataTrace.RetardTrig, 2.0);
    EXPECT_EQ(windows.Count("PositionTrigger"), 1);
    EXPECT_EQ(newPos.load(), 0);
    windows.ClearCalls();
    Pass(0, 0, 1, 500, "0,0,0,0,4,33,10000,6,0,");
    EXPECT_EQ(windows.Count("PositionTrigger"), 0) << "nothing changed";
    // A position change moves the trigger marker and the channel markers.
    Pass(0, 0, 1, 500, "0,0,22,0,4,33,10000,6,0,");
    EXPECT_EQ(DataTrace.PosVoie[2], 22);
    EXPECT_EQ(windows.Count("PositionTrigger"), 1);
    EXPECT_EQ(windows.Count("AfficheRepere"), 1);
    // A negative source stays within the level slots.
    Pass(0, 0, 1, 500, "0,0,22,0,-7,12,10000,6,0,");
    EXPECT_EQ(DataTrace.NiveauTrig[3], 12);
}

TEST_F(ScopePass, ChannelsGapsAndMinMax)
{
    // 0, 0, 7, 0, 9, ...: the gaps take the point before, point 0 the first sample.
    const std::vector<std::uint32_t> start = {0, 0xFFF00000u, 7, 0, 9};
    Pass(1, 0, 0b0011, 500, "0,0,0,0,0,0,0,6,0,", [&](int ch, int i) -> std::uint32_t {
        if (ch == 1)
            return 0;  // all gaps: stays 0
        return i < int(start.size()) ? start[size_t(i)] : 0x80000u + i;
    });
    EXPECT_EQ(std::vector<int>(Pt[0], Pt[0] + 6), (std::vector<int>{7, 7, 7, 7, 9, 0x80005}));
    EXPECT_EQ(Pt[1][0], 0);
    EXPECT_EQ(Pt[1][499], 0);
    EXPECT_EQ(DataTrace.VoieActive[1], 1);
    EXPECT_TRUE(windows.Visible(kWinTrace, kCtrlMarkerFirst + 1));
    EXPECT_EQ(DataTrace.MasqueVoies, 3u);

    // 2500 words with min/max acquisition: pairs bounded by the screen's inner edges.
    data[MinMax] = 1;
    Pass(1, 0, 1, 2500, "0,0,0,0,0,0,0,6,0,", [](int, int) { return 0x80000u; });
    EXPECT_EQ(Pt[0][0], 0x80000);
    EXPECT_EQ(Pt[0][1], 0x80000);
    EXPECT_EQ(PtLectFFT[0][2499], 0x80000);
    EXPECT_FALSE(windows.Visible(kWinTrace, kCtrlMarkerFirst + 1)) << "CH2 left the frame";
    Pass(1, 0, 1, 2500, "0,0,0,0,0,0,0,6,0,", [](int, int) { return 0xA0000u; });
    EXPECT_EQ(Pt[0][0], 0x9FE3C);
    EXPECT_EQ(Pt[0][1], 0xA0000);
    EXPECT_EQ(Pt[0][498], 0x9FE3C);
    EXPECT_EQ(Pt[0][499], 0xA0000);
    // Without it, every fifth word.
    data[MinMax] = 0;
    Pass(1, 0, 1, 2500, "0,0,0,0,0,0,0,6,0,", [](int, int i) { return 0x70000u + i; });
    EXPECT_EQ(Pt[0][0], 0x70000);
    EXPECT_EQ(Pt[0][1], 0x70005);
    EXPECT_EQ(Pt[0][499], 0x70000 + 2495);
}

TEST_F(ScopePass, PersistenceImageAndMeasurementHandOver)
{
    std::vector<std::string> measureLockState;
    windows.onCall = [&](const std::string& call) {
        if (call.rfind("LectureMesuresAutomatiques", 0) == 0)
            measureLockState.push_back(std::to_string(DialCom.load()));
    };
    std::string measures(284, '\0');
    measures[1] = 2;
    Pass(3, 16, 1, 500, "0,0,0,0,0,0,0,6,0,", nullptr, false, std::string(44000, '\0') + measures);
    for (int i : {0, 1000, 43999})
        EXPECT_EQ(Ptz[i], 16) << "an image that begins with 0 is blank";
    EXPECT_EQ(measureLockState, (std::vector<std::string>{"1"})) << "the hand-over runs under DialCom";
    EXPECT_EQ(windows.Count("LectureMesuresAutomatiques 2"), 1);
    EXPECT_EQ(DialCom.load(), 0);
    std::string image(44000, char(9));
    Pass(1, 16, 1, 500, "0,0,0,0,0,0,0,6,0,", nullptr, false, image);
    EXPECT_EQ(Ptz[0], 9);
    EXPECT_EQ(windows.Count("TraceCourbes"), 2);
}

TEST_F(ScopePass, AutoRangeStepsUpAndDown)
{
    AutoRangeV = 1;
    data[VoieActive[0]] = 1;
    data[Sensibilite[0]] = 8;
    // Points reaching 0x9FF00 are clipped: one range up.
    Pass(1, 0, 1, 500, "0,0,0,0,0,0,0,5,0,", [](int, int i) { return i == 10 ? 0x9FF00u : 0x80000u; });
    EXPECT_EQ(windows.Count("ControleScope 7 13 1"), 1);
    EXPECT_EQ(windows.GetCtrlVal(kWinScopeControls, 13), 9);
    // Within +-0x3000 of the centre: one range down (g = 2.1 keeps it on screen).
    windows.ClearCalls();
    Pass(1, 0, 1, 500, "0,0,0,0,0,0,0,5,0,", [](int, int i) { return i % 2 ? 0x83000u : 0x7D000u; });
    EXPECT_EQ(windows.Count("ControleScope 7 13 1"), 1);
    EXPECT_EQ(windows.GetCtrlVal(kWinScopeControls, 13), 7);
    // Not before the trigger (phase 4), nor for a channel that is off.
    windows.ClearCalls();
    Pass(1, 0, 1, 500, "0,0,0,0,0,0,0,4,0,", [](int, int i) { return i % 2 ? 0x83000u : 0x7D000u; });
    data[VoieActive[0]] = 0;
    Pass(1, 0, 1, 500, "0,0,0,0,0,0,0,5,0,", [](int, int i) { return i % 2 ? 0x83000u : 0x7D000u; });
    EXPECT_EQ(windows.Count("ControleScope 7 13 1"), 0);
}

TEST_F(ScopePass, AutoRangeWaitsEndAtAStop)
{
    // A stop begins while the first change is made: the 30 s wait after it ends at once and
    // the next channel is left alone.
    AutoRangeV = 1;
    g_scopeTiming.autoRange = 30;
    for (int c : {0, 1}) {
        data[VoieActive[c]] = 1;
        data[Sensibilite[c]] = 8;
    }
    windows.onCall = [](const std::string& call) {
        if (call.rfind("ControleScope", 0) == 0)
            TacheTraceActivee = 0;
    };
    const auto start = std::chrono::steady_clock::now();
    Pass(1, 0, 3, 500, "0,0,0,0,0,0,0,5,0,", [](int, int i) { return i == 10 ? 0x9FF00u : 0x80000u; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(windows.Count("ControleScope 7 13 1"), 1);
    EXPECT_EQ(windows.Count("ControleScope 7 14 1"), 0);
}

} // namespace
} // namespace ostrana
