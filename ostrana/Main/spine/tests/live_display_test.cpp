// The live display's windows in the running program: what the refresh task and the display's
// start and stop do on the program's own panels.
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_fft.h"
#include "ostrana_sim.h"

#include <cstring>

namespace {

using namespace spine_test;
using namespace ostrana;
using ostranasim::COstranaSim;

class LiveDisplay : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");
        ASSERT_TRUE(sim.Start());
        RemapToBox(sim);
    }
    void TearDown() override
    {
        Parts().FermerAffichageTrace(0);
        SpineTest::TearDown();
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
    int MainHeight()
    {
        int h = 0;
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, h);
        return h;
    }
    COstranaSim sim;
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
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0);
    EXPECT_EQ(ostrana::Setup.FFTOuverte, 0);
    Parts().FermerAffichageTrace(0);
    Parts().LancerAffichageTrace(0);
    EXPECT_EQ(FenPrinc[kWinTraceFFT], 0) << "switched off, it stays closed";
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

} // namespace
