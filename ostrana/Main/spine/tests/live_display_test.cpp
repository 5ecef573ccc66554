// The live display's windows in the running program: what the refresh task and the display's
// start and stop do on the program's own panels.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/math_fonctions.h"
#include "platform/ansi.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/menu_scope.h"
#include "ostrana/mesures.h"
#include "ostrana/trace.h"
#include "ostrana/trace_fft.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_window.h"
#include "ostrana_sim.h"
#include "platform/cvi_graph.h"
#include "platform/ui_call.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using namespace spine_test;
using namespace ostrana;
using ostranasim::COstranaSim;

class LiveDisplay : public SpineBoxTest {
protected:
    void TearDown() override
    {
        Parts().FermerAffichageTrace(0);
        SpineBoxTest::TearDown();
    }
    // Changes the box's own set-up, as its front panel would.
    template <class F>
    void EditBox(F edit)
    {
        sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& s) {
            ConfigScope r;
            std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
            ConversionEndianDatabase(r);
            edit(r);
            ConversionEndianDatabase(r);
            std::memcpy(s.record.data(), r.bytes.data(), s.record.size());
            s.RefreshChecksum();
            return 0;
        });
    }
    int Value(int panel, int control)
    {
        int v = -1;
        cvi::GetCtrlVal(FenPrinc[panel], control, v);
        return v;
    }
    int Attribute(int panel, int control, cvi::Attr attr)
    {
        int v = -1;
        cvi::GetCtrlAttribute(FenPrinc[panel], control, attr, v);
        return v;
    }
    // The box's own time base index, as its set-up holds it.
    int BoxTimeBase()
    {
        int index = -1;
        EditBox([&](ConfigScope& r) { index = r[BaseDeTempsAcquisition]; });
        return index;
    }
    int MainHeight()
    {
        int h = 0;
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, h);
        return h;
    }
};

TEST_F(LiveDisplay, TheIndicatorFollowsTheBoxsAcquisition)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_GT(FenPrinc[kPanelScope], 0);
    // Running, the box walks through its phases: post-trigger and run light the indicator.
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 0; });
    EXPECT_TRUE(WaitFor([&] { return Value(kPanelScope, kCtrlAcqIndicator) == 1; }));
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 1; });
    EXPECT_TRUE(WaitFor([&] { return Value(kPanelScope, kCtrlAcqIndicator) == 0; }));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The FFT window of a display that stops goes with its switch, the main window's extra height
// and the mark; a restart opens it again while the switch chose it, and not once switched off.
TEST_F(LiveDisplay, TheFftWindowFollowsItsSwitchAcrossStopsAndStarts)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 1);
    ASSERT_GT(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(ostrana::Setup.FFTOuverte, 1);
    EXPECT_EQ(MainHeight(), kMainHeightWithFft);

    Parts().FermerAffichageTrace(0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(Value(kPanelScope, kCtrlFftSwitch), 0);
    EXPECT_EQ(MainHeight(), kMainHeightWithoutFft);
    EXPECT_EQ(Attribute(kPanelScope, kCtrlFftHidden, cvi::ATTR_VISIBLE), 0);
    EXPECT_EQ(ostrana::Setup.FFTOuverte, 1) << "a stop is no choice of the person";

    Parts().LancerAffichageTrace(0);
    EXPECT_GT(FenPrinc[kWinTraceFFT], 0) << "the display's start opens it again";
    EXPECT_EQ(MainHeight(), kMainHeightWithFft);
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(ostrana::Setup.FFTOuverte, 0);
    EXPECT_EQ(MainHeight(), kMainHeightWithoutFft) << "unticked, the main window is its own height again";
    Parts().FermerAffichageTrace(0);
    Parts().LancerAffichageTrace(0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0) << "switched off, it stays closed";
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// The FFT scale ring in the running program: the scale picked is sent to the box as its time
// base, the ring and the PC's set-up keep it, and the trace window's s/div text follows it.
TEST_F(LiveDisplay, TheFftScalePickedReachesTheBoxAndStays)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 1);
    ASSERT_GT(FenPrinc[kWinTraceFFT], 0);
    struct Pick {
        int index;
        const char* command;
    };
    for (const Pick pick : {Pick{23, ":DISP:TRAC:X:PDIV 50E-3"}, Pick{10, ":DISP:TRAC:X:PDIV 2E-6"}}) {
        cvi::OperateSetValue(scope, kCtrlFreqFFT, pick.index);
        EXPECT_TRUE(WaitFor([&] { return sim.CommandPort().Transcript().find(pick.command) != std::string::npos; }))
            << pick.command;
        // The box holds the pick, so its set-up read back gives the same scale again (the box
        // records a command before it takes it: wait for the taking).
        EXPECT_TRUE(WaitFor([&] { return BoxTimeBase() == pick.index; })) << pick.command << ": " << BoxTimeBase();
        EXPECT_EQ(Value(kPanelScope, kCtrlFreqFFT), pick.index) << pick.command;
        EXPECT_EQ(int(data[BaseDeTempsAcquisition]), pick.index) << pick.command;
        // The trace window's s/div text is the time-base ring's, which shows the pick too.
        int ring = -1;
        std::string item, shown;
        cvi::GetCtrlIndex(scope, kCtrlBaseTemps, ring);
        cvi::GetLabelFromIndex(scope, kCtrlBaseTemps, ring, item);
        cvi::GetCtrlVal(FenPrinc[kWinTrace], kTraceTimeBase, shown);
        EXPECT_EQ(Value(kPanelScope, kCtrlBaseTemps), pick.index) << pick.command;
        EXPECT_EQ(shown, item + "/div") << pick.command;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// With the FFT off the FFT scale ring shows the scale of the time base picked (the one the FFT
// would open at), not its first item; while the FFT is on, the Horizontal menu's "Min/Max
// Acquisition" is dimmed, and undimmed once it is off.
TEST_F(LiveDisplay, TheFftScaleRingFollowsTheTimeBaseAndTheFftDimsMinMax)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    auto ringText = [&] {
        int index = -1;
        std::string label;
        cvi::GetCtrlIndex(scope, kCtrlFreqFFT, index);
        cvi::GetLabelFromIndex(scope, kCtrlFreqFFT, index, label);
        return label;
    };
    auto minMaxDimmed = [] {
        int v = -1;
        cvi::GetMenuBarAttribute(MenuScope().menuBar, MenuScope().HorizMinMax, cvi::ATTR_DIMMED, v);
        return v;
    };
    EXPECT_EQ(minMaxDimmed(), 0);
    for (int index : {23, 18}) {
        cvi::OperateSetValue(scope, kCtrlBaseTemps, index);
        EXPECT_EQ(Value(kPanelScope, kCtrlFreqFFT), index);
        EXPECT_NE(ringText(), "250MHz") << index;
    }
    const std::string offText = ringText();
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 1);
    ASSERT_GT(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(ringText(), offText) << "switched on, it keeps the scale it showed";
    EXPECT_EQ(minMaxDimmed(), 1);
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(minMaxDimmed(), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// The FFT window's peak search on the box's spectrum (CH1's 1 kHz sine, FFT scale 625 Hz/div:
// 5 Hz a bin, the line at bin 200): "Peak" takes the largest line within a fortieth of the span
// (31 bins, 156 Hz) around the active cursor, "Max" the largest of the span. From 900 Hz Peak
// lands on the line; from 625 Hz, where cursor 1 first stands, the line is beyond its window.
TEST_F(LiveDisplay, TheFftPeakSearchesFindTheLine)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 1);
    const int fft = FenPrinc[kWinTraceFFT];
    ASSERT_GT(fft, 0);
    cvi::OperateSetValue(scope, kCtrlFreqFFT, 22);  // 625 Hz/div
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasManu);  // cursor measurements, tracking CH1
    auto x1 = [&] {
        std::string t;
        cvi::GetCtrlVal(fft, kFftCtrlX1, t);
        return t;
    };
    auto cursorAt = [&](double bin) {  // dragged there, as a person does
        cvi::OperateDragCursor(fft, kFftCtrlGraph, 1, bin, 524288, false);
        cvi::OperateDragCursor(fft, kFftCtrlGraph, 1, bin, 524288, true);
    };
    auto press = [&](int button) {
        cvi::CallCtrlCallback(fft, button, cvi::EVENT_LEFT_CLICK);
        cvi::CallCtrlCallback(fft, button, cvi::EVENT_COMMIT);
    };
    // Frames of the new scale have come: the line stands out of the floor.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        return std::uint32_t(SignalFFT[0][200]) > std::uint32_t(SignalFFT[0][150]) + 100000;
    }));
    cursorAt(180);
    press(kFftCtrlPeakNear);
    EXPECT_EQ(x1(), "X1 = 1.00kHz") << "Peak from 900 Hz";
    cursorAt(125);
    press(kFftCtrlPeakNear);
    EXPECT_NE(x1(), "X1 = 1.00kHz") << "Peak from 625 Hz keeps to its window";
    double x = 0, y = 0;
    cvi::GetGraphCursor(fft, kFftCtrlGraph, 1, x, y);
    EXPECT_LE(std::abs(x - 125), 32) << x;
    press(kFftCtrlPeakSpan);
    EXPECT_EQ(x1(), "X1 = 1.00kHz") << "Max";
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// The measurement panel opened from the Measure menu shows beside the trace window it describes,
// not over it, and on the screen.
TEST_F(LiveDisplay, TheMeasurementPanelOpensBesideTheTraceWindow)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_GT(FenPrinc[kWinTrace], 0);
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasAuto);
    const int measures = FenPrinc[kPanelMesures];
    ASSERT_GT(measures, 0);
    struct Rect {
        int top, left, height, width;
    };
    auto rect = [](int panel) {
        Rect r{};
        cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, r.top);
        cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, r.left);
        cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, r.height);
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, r.width);
        return r;
    };
    auto apart = [](const Rect& a, const Rect& b) {
        return a.top + a.height <= b.top || b.top + b.height <= a.top || a.left + a.width <= b.left ||
               b.left + b.width <= a.left;
    };
    const Rect m = rect(measures);
    for (const int window : {int(kWinTrace), int(kPanelMain)}) {
        const Rect t = rect(FenPrinc[window]);
        EXPECT_TRUE(apart(m, t)) << "measurements at " << m.top << "," << m.left << " " << m.height << "x" << m.width
                                 << ", window " << window << " at " << t.top << "," << t.left << " " << t.height
                                 << "x" << t.width;
    }
    EXPECT_GE(m.left, 0);
    EXPECT_GE(m.top, 20);
    EXPECT_LE(m.left + m.width, LargMonitor);
    EXPECT_LE(m.top + m.height, HautMonitor);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// The automatic measurements read as the read-outs beside them do: times with an SI prefix
// ("Trise=" of CH1's 1 kHz sine, 290 µs), and the channel's unit once CH1's vertical scale
// is named "A".
TEST_F(LiveDisplay, TheMeasurementsCarryAPrefixAndTheChannelsUnit)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 0; });
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasAuto);
    const int measures = FenPrinc[kPanelMesures];
    ASSERT_GT(measures, 0);
    auto value = [&](int field) {
        std::string t;
        cvi::GetCtrlVal(measures, kMesValeur + field, t);
        return t;
    };
    constexpr int kTrise = 11, kVmax = 1, kFrequency = 16;
    EXPECT_TRUE(WaitFor([&] { return value(kTrise) == "290µs"; })) << value(kTrise);
    EXPECT_EQ(value(kFrequency), "1.00kHz");
    EXPECT_EQ(value(kVmax).back(), 'V') << value(kVmax);

    cvi::OperateMenu(MenuScope().menuBar, MenuScope().VertEchelle[0]);
    const int scale = FenPrinc[kPanelEchelleVert];
    ASSERT_GT(scale, 0);
    cvi::OperateSetValue(scale, kEchelleVertUnite, std::string("A"));
    cvi::OperateCommit(scale, kEchelleVertOK);
    EXPECT_TRUE(WaitFor([&] { return !value(kVmax).empty() && value(kVmax).back() == 'A'; })) << value(kVmax);
    EXPECT_EQ(value(kTrise), "290µs");
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// V-AutoRange in the running program: a trace the box draws clipped makes the channel's
// range step up through the scope panel, which sends it.
TEST_F(LiveDisplay, AutoRangeStepsAClippedChannelThroughThePanel)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    const int range = Value(kPanelScope, kCtrlSensib);
    // Running, CH1 drawn four divisions up: its sine leaves the screen.
    EditBox([](ConfigScope& r) {
        r[ArretAcquisition] = 0;
        r[VoieActive[0]] = 1;
        r[Decadrage[0]] = 88;
    });
    cvi::OperateSetValue(scope, kCtrlAutoRangeV, 1);
    EXPECT_TRUE(WaitFor([&] { return Value(kPanelScope, kCtrlSensib) > range; }));
    cvi::OperateSetValue(scope, kCtrlAutoRangeV, 0);
    EXPECT_GT(int(data[Sensibilite[0]]), range);
    EXPECT_TRUE(WaitFor([&] { return sim.CommandPort().Transcript().find(":ZC:VOLT1:RANG:PTP") != std::string::npos; }))
        << "the new range is sent";
    ToutFermer(0);
}

// CH1's plot points: their lowest and highest, under the display's lock.
std::pair<int, int> Ch1Span()
{
    std::lock_guard<std::mutex> lock(TraceModelMutex());
    const auto [lo, hi] = std::minmax_element(Pt[0], Pt[0] + kPlotPoints);
    return {*lo, *hi};
}

// The box's CH1 is a sine of 0.1 V peak: at 50 mV/div two divisions, at 20 mV/div five.
TEST_F(LiveDisplay, TheCurvesAmplitudeFollowsTheVoltsPerDivision)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 0; });
    struct Case {
        int range;         // index of the V/div ring: 4 is 50 mV/div
        double divisions;  // peak of the sine on screen
    } const cases[] = {{4, 2.0}, {3, 5.0}, {5, 1.0}, {7, 0.2}};
    for (const Case& c : cases) {
        cvi::OperateSetValue(scope, kCtrlSensib, c.range);
        ASSERT_EQ(int(data[Sensibilite[0]]), c.range);
        const double want = 2 * 32768.0 * c.divisions;
        EXPECT_TRUE(WaitFor([&] {
            const auto [lo, hi] = Ch1Span();
            return std::abs((hi - lo) - want) < 0.03 * want;
        })) << "range " << c.range << ": " << Ch1Span().second - Ch1Span().first << " for " << want;
    }
    ToutFermer(0);
}

// Run/Stop and Single on the panel: the box stops, the picture freezes; it runs again and
// the picture moves; a single acquisition gives one more picture and stops.
TEST_F(LiveDisplay, RunStopAndSingleFreezeAndReleaseThePicture)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    const auto moving = [] {
        const std::vector<std::int32_t> before = Ch1Points();
        return WaitFor([&] { return Ch1Points() != before; });
    };
    const auto frozen = [] {
        // The frames of a stopped box are the same picture: nothing changes over several passes.
        std::vector<std::int32_t> last = Ch1Points();
        for (int i = 0; i < 30; ++i) {
            usleep(10000);
            if (Ch1Points() != last)
                return false;
        }
        return true;
    };
    // Started stopped (the default set-up): Run/Stop runs the box.
    ASSERT_EQ(int(data[ArretAcquisition]), 1);
    cvi::OperateCommit(scope, kCtrlRunStop);
    EXPECT_TRUE(WaitFor([] { return StopRefresh == 0 && data[ArretAcquisition] == 0; }));
    EXPECT_TRUE(moving());
    cvi::OperateCommit(scope, kCtrlRunStop);
    EXPECT_TRUE(WaitFor([] { return StopRefresh == 1 && data[ArretAcquisition] == 1; })) << "the box's STOP is shown";
    ASSERT_TRUE(WaitFor(frozen));
    // Single, the trigger mode's third entry: each run is one acquisition, a new picture
    // that stays.
    cvi::OperateSetValue(scope, kCtrlModeTrig, 2);
    ASSERT_TRUE(WaitFor([&] { return sim.CommandPort().Transcript().find(":INIT:NAME EDGE") != std::string::npos; }));
    ASSERT_TRUE(WaitFor(frozen));
    for (int run = 0; run < 2; ++run) {
        const std::vector<std::int32_t> before = Ch1Points();
        if (data[ArretAcquisition])
            cvi::OperateCommit(scope, kCtrlRunStop);
        EXPECT_TRUE(WaitFor([&] { return Ch1Points() != before; })) << "run " << run;
        EXPECT_TRUE(WaitFor(frozen)) << "run " << run;
        EXPECT_TRUE(WaitFor([] { return data[ArretAcquisition] == 1; })) << "the box's STOP is shown";
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// CH1's plot point i in divisions above its centre (position 0).
double Ch1Divisions(const std::vector<std::int32_t>& points, int i) { return (524288.0 - points[std::size_t(i)]) / 32768.0; }

// Rising crossings of half a division down on CH1's picture: one a period of its sine.
int Ch1Periods(const std::vector<std::int32_t>& points)
{
    int n = 0;
    for (int i = 1; i < int(points.size()); ++i)
        n += Ch1Divisions(points, i - 1) < -0.5 && Ch1Divisions(points, i) >= -0.5;
    return n;
}

// The box's CH1 (1 kHz, 2 divisions peak at 50 mV/div) as the running program shows it: triggered
// at the middle of the screen on the level and slope chosen, the same phase frame after frame,
// and as many periods on the screen as the time base chosen holds.
TEST_F(LiveDisplay, TheTraceIsTriggeredAndItsPeriodFollowsTheTimeBase)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    cvi::OperateCommit(scope, kCtrlRunStop);
    ASSERT_TRUE(WaitFor([] { return data[ArretAcquisition] == 0; }));
    ASSERT_EQ(int(data[SourceTrigger]), 0);
    ASSERT_EQ(int(data[NiveauTrigger[0]]), 0);
    for (int slope : {+1, -1}) {
        cvi::OperateCommit(scope, slope > 0 ? kCtrlFrontMontant : kCtrlFrontDescendant);
        ASSERT_EQ(int(data[PenteTrigger[0]]), slope > 0 ? 0 : 1);
        // Twenty new pictures once the slope has reached the box.
        std::vector<std::int32_t> last;
        ASSERT_TRUE(WaitFor([&] {
            last = Ch1Points();
            return slope * (Ch1Divisions(last, 260) - Ch1Divisions(last, 240)) > 0.4;
        })) << "slope " << slope;
        for (int frame = 0; frame < 20; ++frame) {
            ASSERT_TRUE(WaitFor([&] { return Ch1Points() != last; })) << "frame " << frame;
            last = Ch1Points();
            EXPECT_NEAR(Ch1Divisions(last, 250), 0.0, 0.05) << "slope " << slope << " frame " << frame;
            EXPECT_GT(slope * (Ch1Divisions(last, 260) - Ch1Divisions(last, 240)), 0.4) << "slope " << slope;
            EXPECT_NEAR(Ch1Divisions(last, 125), slope * -2.0, 0.05) << "slope " << slope << ": a quarter period before";
        }
    }
    struct Base {
        int index;  // of the time-base ring
        int periods;
    } const bases[] = {{17, 5}, {18, 10}, {15, 1}, {16, 2}};
    for (const Base& b : bases) {
        cvi::OperateSetValue(scope, kCtrlBaseTemps, b.index);
        ASSERT_EQ(int(data[BaseDeTemps]), b.index);
        EXPECT_TRUE(WaitFor([&] { return Ch1Periods(Ch1Points()) == b.periods; }))
            << "time base " << b.index << ": " << Ch1Periods(Ch1Points()) << " periods";
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// Autoset with the box answering it: CH1 overflowing at 20 mV/div comes back on the screen, with
// the time base and trigger the box chose shown on the panel. A horizontal autoset's time base
// then stays through a vertical autoset of CH1.
TEST_F(LiveDisplay, AutosetsLeaveTheSignalOnTheScreen)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    cvi::OperateSetValue(scope, kCtrlSensib, 3);      // 20 mV/div: 5 divisions peak
    cvi::OperateSetValue(scope, kCtrlBaseTemps, 20);  // 5 ms/div
    cvi::OperateCommit(scope, kCtrlRunStop);
    ASSERT_TRUE(WaitFor([] { return data[ArretAcquisition] == 0; }));
    ASSERT_TRUE(WaitFor([] { return Ch1Periods(Ch1Points()) > 10; }));
    cvi::OperateCommit(scope, kCtrlAutoset);
    EXPECT_EQ(int(data[Sensibilite[0]]), 4);
    EXPECT_EQ(int(data[BaseDeTemps]), 16);
    EXPECT_EQ(Value(kPanelScope, kCtrlSensib), 4);
    EXPECT_EQ(Value(kPanelScope, kCtrlBaseTemps), 16);
    EXPECT_TRUE(WaitFor([] {
        const std::vector<std::int32_t> p = Ch1Points();
        const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
        return *lo > 524288 - 3 * 32768 && *hi < 524288 + 3 * 32768 && Ch1Periods(p) == 2;
    })) << "the sine within three divisions, two periods on the screen";

    cvi::OperateSetValue(scope, kCtrlBaseTemps, 18);  // 1 ms/div
    cvi::OperateCommit(scope, kCtrlAutosetH);
    EXPECT_EQ(int(data[BaseDeTemps]), 16);
    cvi::OperateCommit(scope, kCtrlAutosetVoie);  // CH1's "A"
    EXPECT_EQ(int(data[BaseDeTemps]), 16) << "the vertical autoset keeps the time base";
    EXPECT_EQ(Value(kPanelScope, kCtrlBaseTemps), 16);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// A trace saved from the box (a name with a lower-case extension) and recalled: its memory
// column shows the time base and sensitivity it was saved with, not the box's present ones.
TEST_F(LiveDisplay, ASavedTraceIsRecalledWithItsTimeBase)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    const auto timeBase = [&](int value) {
        int index = -1;
        cvi::GetIndexFromValue(scope, kCtrlBaseTemps, index, value);
        ASSERT_GE(index, 0) << value;
        cvi::OperateSetIndex(scope, kCtrlBaseTemps, index);
        ASSERT_EQ(int(data[BaseDeTemps]), value);
    };
    timeBase(15);  // 100 us/div
    cvi::OperateSetValue(scope, kCtrlSensib, 3);  // 20 mV/div
    const fs::path file = dir / "saved.trc";
    SauvegardeTraceTRCPER(file.string(), 0);
    ASSERT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(fs::file_size(file), 200034u);
    timeBase(20);
    cvi::OperateSetValue(scope, kCtrlSensib, 6);
    RappelTraceTRCPER(file.string(), 0);
    ASSERT_TRUE(messages.empty()) << messages.front();
    Parts().MAJ_controleScope();
    EXPECT_EQ(dataTrace[0].IndexBaseTemps, 15);
    EXPECT_EQ(dataTrace[0].IndexSensibilite, 3);
    std::string shown;
    cvi::GetCtrlVal(scope, kCtrlMemBdt, shown);
    EXPECT_EQ(shown, TexteAffiche(Format_unite(TbaseRange[15], "s/div")));
    EXPECT_NE(shown.find("100"), std::string::npos) << shown;
    ToutFermer(0);
}

// A trace saved from CH1 and recalled into MEM4 is drawn in CH4's place: its points are the
// saved record's, one in a hundred, on the display's scale, whatever the live signals do.
TEST_F(LiveDisplay, ATraceRecalledIntoMem4IsDrawn)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 0; });
    cvi::OperateSetValue(scope, kCtrlSensib, 3);  // 20 mV/div: five divisions high
    const fs::path file = dir / "saved.TRC";
    SauvegardeTraceTRCPER(file.string(), 0);
    ASSERT_TRUE(messages.empty()) << messages.front();
    const std::string bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 200034u);
    std::vector<std::int32_t> want;
    for (int i = 0; i < kPlotPoints; ++i) {
        const std::size_t at = 34 + 4 * 100 * std::size_t(i);
        want.push_back(0x100000 - ((std::uint8_t(bytes[at + 1]) & 0x0F) << 16 | std::uint8_t(bytes[at + 2]) << 8 |
                                   std::uint8_t(bytes[at + 3])));
    }
    RappelTraceTRCPER(file.string(), 3);
    ASSERT_TRUE(messages.empty()) << messages.front();
    Parts().MAJ_controleScope();
    EXPECT_EQ(int(data[MemoireAffichee[3]]), 1);
    const auto shown = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        return std::make_pair(DataTrace.VoieActive[3],
                              std::vector<std::int32_t>(Pt[3], Pt[3] + kPlotPoints));
    };
    EXPECT_TRUE(WaitFor([&] { return shown().first == 1 && shown().second == want; }))
        << "MEM4 shown " << shown().first << ", first point " << shown().second[0] << " for " << want[0];
    // It stays while the live signals move.
    for (int pass = 0; pass < 3; ++pass) {
        const auto before = Ch1Points();
        ASSERT_TRUE(WaitFor([&] { return Ch1Points() != before; }));
        EXPECT_EQ(shown().second, want);
    }
    ToutFermer(0);
}

// What is saved, captured and recalled is the picture on the screen: with the box stopped on
// CH1 rising through 0 V, point i of the live curve is point 100 i of the saved ".TRC" and of
// the capture's memory, and the saved trace recalled into MEM2 draws the same points.
TEST_F(LiveDisplay, SavedCapturedAndRecalledTracesAreThePictureOnTheScreen)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    EditBox([](ConfigScope& r) {
        r[ArretAcquisition] = 0;
        r[SourceTrigger] = 0;
        r[NiveauTrigger[0]] = 0;
        r[PenteTrigger[0]] = 0;
    });
    cvi::OperateSetValue(scope, kCtrlSensib, 3);  // 20 mV/div: five divisions high
    const std::vector<std::int32_t> running = Ch1Points();
    ASSERT_TRUE(WaitFor([&] { return Ch1Points() != running; }));
    // Stopped, the box shows its last picture again and again.
    EditBox([](ConfigScope& r) { r[ArretAcquisition] = 1; });
    std::vector<std::int32_t> screen;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::int32_t> a = Ch1Points();
        plat::WaitPumping([] { return false; }, 150);
        screen = Ch1Points();
        return a == screen;
    }));
    auto worst = [](const std::vector<std::int32_t>& shown, const std::vector<std::int32_t>& record) {
        std::int32_t w = 1 << 20;
        if (shown.size() != std::size_t(kPlotPoints) || record.size() < std::size_t(100 * (kPlotPoints - 1) + 1))
            return w;
        w = 0;
        for (int i = 0; i < kPlotPoints; ++i)
            w = std::max(w, std::abs(shown[std::size_t(i)] - record[std::size_t(i) * 100]));
        return w;
    };
    const fs::path file = dir / "screen.TRC";
    SauvegardeTraceTRCPER(file.string(), 0);
    ASSERT_TRUE(messages.empty()) << messages.front();
    const std::string bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 200034u);
    std::vector<std::int32_t> saved;
    for (std::size_t at = 34; at + 4 <= bytes.size(); at += 4)
        saved.push_back(0x100000 - ((std::uint8_t(bytes[at + 1]) & 0x0F) << 16 | std::uint8_t(bytes[at + 2]) << 8 |
                                    std::uint8_t(bytes[at + 3])));
    EXPECT_LE(worst(screen, saved), 1) << "saved";
    // The capture (the scope panel's button) reads the box's memory of the same acquisition.
    cvi::OperateCommit(scope, kCtrlCapture);
    ASSERT_GT(FenPrinc[kPanelZoomS], 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_LE(worst(screen, std::vector<std::int32_t>(Signal[0], Signal[0] + kSamplesPerTrace)), 1) << "captured";
    RappelTraceTRCPER(file.string(), 1);
    ASSERT_TRUE(messages.empty()) << messages.front();
    Parts().MAJ_controleScope();
    const auto mem2 = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        return std::vector<std::int32_t>(Pt[1], Pt[1] + kPlotPoints);
    };
    EXPECT_TRUE(WaitFor([&] { return worst(mem2(), saved) <= 1; })) << "recalled into MEM2";
    ToutFermer(0);
}

// The file dialog answers the paths given, in turn.
class NamedFiles : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override { return r.enterButton; }
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        filters.push_back(r.filter);
        if (answers.empty())
            return false;
        path = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> answers, filters;
};

TEST_F(LiveDisplay, SavesWithoutAnExtensionGetTheFiltersOne)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    NamedFiles files;
    cvi::SetDialogs(&files);
    struct Case {
        int item;
        std::string typed, written;
    } const cases[] = {
        {MenuScope().SaveTrcVoie[0], "trace1", "trace1.TRC"},
        {MenuScope().SaveTrcVoie[0], "trace2.TRC", "trace2.TRC"},
        {MenuScope().SaveTxtVoie[0], "points", "points.TXT"},
        {MenuScope().FichierSaveCfg, "setup1", "setup1.CFG"},
    };
    for (const Case& c : cases) {
        files.answers = {(dir / c.typed).string()};
        cvi::OperateMenu(MenuScope().menuBar, c.item);
        EXPECT_TRUE(fs::exists(dir / c.written)) << c.typed;
        EXPECT_FALSE(c.typed != c.written && fs::exists(dir / c.typed)) << c.typed;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The recall dialog's filter shows the saved set-up.
    files.answers = {(dir / "setup1.CFG").string()};
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().FichierRappelCfg);
    EXPECT_EQ(files.filters.back(), "*.CFG");
    cvi::SetDialogs(nullptr);
    ToutFermer(0);
}

// A set-up recalled from a file with MATH3 on: the box takes its formula with the set-up, and
// the display draws CH3's place as CH1 plus CH2 (each around its own position).
TEST_F(LiveDisplay, ARecalledSetUpsMath3DrawsItsFormula)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    cvi::OperateSetValue(scope, kCtrlVoie + 1, 1);
    const fs::path file = dir / "math.CFG";
    const ConfigScope live = data;
    data[MathActive[2]] = 1;
    data[VoieActive[2]] = 1;
    std::strcpy(data[FonctionMath[2]], "ch1+ch2");
    SauveConfigScope(file.string());
    data = live;
    NamedFiles files;
    cvi::SetDialogs(&files);
    files.answers = {file.string()};
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().FichierRappelCfg);
    cvi::SetDialogs(nullptr);
    EXPECT_EQ(std::string(data[FonctionMath[2]]), "ch1+ch2");
    EXPECT_EQ(int(data[MathActive[2]]), 1);
    const auto sum = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        double centre[3];
        for (int c = 0; c < 3; ++c)
            centre[c] = 524288.0 - DataTrace.PosVoie[c] * 32768.0 / 22.0;
        double worst = 0;
        for (int i = 0; i < kPlotPoints; ++i)
            worst = std::max(worst, std::abs(Pt[2][i] - (centre[2] - ((centre[0] - Pt[0][i]) + (centre[1] - Pt[1][i])))));
        const auto [lo, hi] = std::minmax_element(Pt[2], Pt[2] + kPlotPoints);
        return std::make_pair(worst, *hi - *lo);
    };
    EXPECT_TRUE(WaitFor([&] { return sum().first <= 4 && sum().second > 2 * 32768; }))
        << "worst " << sum().first << ", span " << sum().second;
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// MATH1 ("ch1-ch2", in divisions) applied in column 1 with the trigger on CH1: the trigger
// level stays CH1's, in its unit and on its V/div ("mV" at 50 mV/div, not the function's
// "div"), and a level typed there is the level the box takes. The recorder's fault levels of a
// math column alike.
TEST_F(LiveDisplay, TheTriggerLevelIsItsSourcesBesideAMathColumn)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    cvi::OperateSetValue(scope, kCtrlVoie, 1);
    cvi::OperateSetValue(scope, kCtrlVoie + 1, 1);
    ASSERT_EQ(int(data[SourceTrigger]), 0);
    ASSERT_EQ(int(data[Sensibilite[0]]), 4) << "50 mV/div";
    const auto applyMath = [](int menuBar, int item) {
        cvi::OperateMenu(menuBar, item);
        const int math = FenPrinc[kPanelMath];
        ASSERT_GT(math, 0);
        cvi::OperateSetValue(math, kMathTexte, std::string("ch1-ch2"));
        cvi::OperateSetValue(math, kMathAppliquer, 1);
        cvi::OperateCommit(math, kMathValider);
    };
    applyMath(MenuScope().menuBar, MenuScope().VertMath[0]);
    ASSERT_EQ(int(data[MathActive[0]]), 1);
    ASSERT_EQ(plat::FieldText(ScopeState().dataTrace[0].Unite), "div") << "the column shows the function";
    std::string label;
    cvi::GetCtrlAttribute(scope, kCtrlNiveauTrig, cvi::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "mV");
    double step = 0;
    cvi::GetCtrlAttribute(scope, kCtrlNiveauTrig, cvi::ATTR_INCR_VALUE, step);
    EXPECT_NEAR(step, 50.0 / 22, 1e-9);
    cvi::OperateSetValue(scope, kCtrlNiveauTrig, 20.0);
    EXPECT_EQ(int(data[NiveauTrigger[0]]), 9) << "20 mV at 50 mV/div";
    int boxLevel = -1;
    const auto boxTakes = [&](int code) {
        return WaitFor([&] {
            EditBox([&](ConfigScope& r) { boxLevel = std::int16_t(r[NiveauTrigger[0]]); });
            return boxLevel == code;
        });
    };
    EXPECT_TRUE(boxTakes(9)) << "the box's own level: " << boxLevel;

    // The recorder: CH1's fault levels beside MATH1 in its column.
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
    const int recorder = FenPrinc[kPanelRecorder];
    ASSERT_GT(recorder, 0);
    if (!data[MathActive[0]])
        applyMath(RecorderState().CtrlRMenuBar, RecorderState().menus.math[0]);
    ASSERT_EQ(int(data[MathActive[0]]), 1);
    for (int control : {kRecNiveau1, kRecNiveau2}) {
        cvi::GetCtrlAttribute(recorder, control, cvi::ATTR_LABEL_TEXT, label);
        EXPECT_EQ(label, "mV") << control;
        cvi::GetCtrlAttribute(recorder, control, cvi::ATTR_INCR_VALUE, step);
        EXPECT_NEAR(step, 50.0 / 22, 1e-9) << control;
    }
    cvi::OperateSetValue(recorder, kRecNiveau1, 30.0);
    EXPECT_EQ(int(data[NiveauTrigger[0]]), 13) << "30 mV at 50 mV/div";
    EXPECT_TRUE(boxTakes(13)) << "the box's own fault level: " << boxLevel;
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
}

// The scope panel's controls by the numbers the trace windows and menus call it with.
TEST_F(LiveDisplay, TheScopePanelsControlsHaveTheirNumbers)
{
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    auto label = [&](int control) {
        std::string l;
        cvi::GetCtrlAttribute(scope, control, cvi::ATTR_LABEL_TEXT, l);
        return l;
    };
    auto items = [&](int control) {
        int n = -1;
        cvi::GetNumListItems(scope, control, n);
        return n;
    };
    auto kind = [&](int control) { return cvi::GetCtrlKind(scope, control); };
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(kind(13 + n), cvi::CtrlKind::Ring) << n;                 // V/div
        EXPECT_EQ(items(13 + n), 15) << n;
        EXPECT_EQ(kind(23 + n), cvi::CtrlKind::Numeric) << n;              // position
        EXPECT_EQ(label(32 + n), "A") << n;                               // autoset
        EXPECT_EQ(kind(70 + n), cvi::CtrlKind::Ring) << n;                 // FFT scale
        EXPECT_EQ(kind(75 + n), cvi::CtrlKind::Numeric) << n;              // FFT offset
    }
    struct One {
        int control;
        const char* label;
    } const ones[] = {{49, "50%"}, {66, "XY"}, {89, "Autoset"}, {91, "FFT"}, {94, "CAPTURE..."}};
    for (const One& o : ones)
        EXPECT_EQ(label(o.control), o.label) << o.control;
    EXPECT_EQ(items(63), 35);  // the time base
    EXPECT_EQ(items(82), 30);  // the FFT time base
    EXPECT_EQ(kind(51), cvi::CtrlKind::Numeric);  // the trigger level
    // Committing them acts: V/div, time base and level reach the set-up.
    cvi::OperateSetIndex(scope, 63, 10);
    int value = -1;
    cvi::GetCtrlVal(scope, 63, value);
    EXPECT_EQ(int(data[BaseDeTemps]), value);
    ToutFermer(0);
}

} // namespace
