/*
 * Checks the FFT window's lookups, drawing, zoom, markers, cursors and peak search on the panel
 * model, without a screen. Window cases open the panel through the scope panel's switch, write
 * settings straight into the global data and DataTrace tables, then run a drawing pass or a
 * control callback and read back texts, plots and cursors. Samples go in through PtLectFFT when a
 * pass computes the spectrum, or directly into SignalFFT when no pass is to overwrite it. Draw
 * takes the model mutex itself, while direct calls of AfficheRepereFFT are wrapped in it. Expected
 * heights are in graph counts, 32768 to a division.
 */
#include "fft_window_fixture.h"

#include "platform/cvi_controls.h"

#include <algorithm>
#include <vector>

namespace ostrana::testing {
namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(TraceFftTables, HzPerDivision)
{
    // The values equal 12.5 divided by the time per division: index 24 is 0.1 s/div, so a
    // ten-division record lasts 1 s, a bin is 1 Hz wide and 1250 bins over ten divisions give 125
    // Hz each.
    EXPECT_EQ(HzParDivision(5), 250e6);
    EXPECT_EQ(HzParDivision(24), 125.0);
    EXPECT_EQ(HzParDivision(34), 0.0625);
    EXPECT_EQ(HzParDivision(3), 250e6);  // below 5: the first FFT scale
}

// Both bounds are inclusive and the result is an index into the whole array, not an offset from
// the first bound; -1 means no maximum was found.
TEST(TraceFftTables, TrouverMaxTableau)
{
    // 0x80000000 is the most negative value when signed but the largest of these when unsigned, so
    // index 5 wins as soon as the range reaches it.
    const std::int32_t v[] = {0, 5, 9, 9, 3, std::int32_t(0x80000000u), 0};
    EXPECT_EQ(TrouverMaxTableau(v, 0, 4), 2);   // ties: the lower index
    EXPECT_EQ(TrouverMaxTableau(v, 0, 6), 5);   // compared unsigned
    EXPECT_EQ(TrouverMaxTableau(v, 6, 6), -1);  // zeros never count
    EXPECT_EQ(TrouverMaxTableau(v, 4, 3), -1);  // first after last
    EXPECT_EQ(TrouverMaxTableau(v, -3, 1), 1);  // clipped to the array
    EXPECT_EQ(TrouverMaxTableau(v, 3, 99), 5);
}

TEST_F(FftWindowTest, TheScopeSwitchOpensAndClosesTheWindowUnderTheLink)
{
    const int p = OpenFft();
    ASSERT_GT(p, 0);
    EXPECT_TRUE(Contains(Sent(), ":ZC:FFT 1")) << written;
    EXPECT_EQ(AfficheTraceFFT, 1);
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_EQ(Str(kFftCtrlHzDiv), "125Hz/div");
    EXPECT_EQ(Str(kFftCtrlStart), "0Hz");
    // Spot check on one sample of one channel: before any block has been read, the buffer holds
    // the zero level.
    EXPECT_EQ(PtLectFFT[2][1234], kFftZeroSample);
    EXPECT_TRUE(Visible(kFftCtrlZoomOn));
    EXPECT_FALSE(Visible(kFftCtrlZoomIn));

    // Drops the commands sent while opening, so the next check sees only what the close sends.
    Clear();
    cvi::OperateSetValue(panel, kCtrlFFT, 0);
    EXPECT_TRUE(Contains(Sent(), ":ZC:FFT 0")) << written;
    EXPECT_EQ(Fft(), 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(AfficheTraceFFT, 0);

    // The close box takes the link itself and puts the switch back.
    const int q = OpenFft();
    ASSERT_GT(q, 0);
    Clear();
    cvi::OperateClosePanel(q);
    EXPECT_TRUE(Contains(Sent(), ":ZC:FFT 0")) << written;
    EXPECT_EQ(Fft(), 0);
    EXPECT_EQ(Int(kCtrlFFT), 0);
    EXPECT_EQ(ScopeState().FFTOuverte, 0);
    EXPECT_EQ(DialCom.load(), 0);
    // A pass after the close draws nothing and touches no panel.
    Draw();
}

TEST_F(FftWindowTest, SpectraAndReferencesOfAPass)
{
    ASSERT_GT(OpenFft(), 0);
    // Offsets count 22 units to a division, 176 over the eight divisions of the graph.
    data[DecadrageFFT[0]] = 22;  // one division up
    {
        // The lock must end with this block: Draw locks the same non-recursive mutex, so holding
        // it until then would deadlock.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        AfficheRepereFFT();
    }
    DataTrace.VoieActive[0] = 1;
    DataTrace.VoieActive[1] = 0;  // off: no plot, its reference still drawn
    // A whole number of cycles falls exactly on one bin, here bin 100, so its neighbour 99 stays
    // on the zero line and can be checked for leakage.
    Sine(0, 100, 262143 / 8.0);   // 1 V/div peak
    for (int k = 0; k < kFftReference; ++k)
        PtRefFFT[1][k] = 450000;
    Draw();
    // Entries 0 to 3 of IdentPlotFFT are the channels' spectra and 4 to 7 their references, so 5
    // is the reference of channel 2. Entry 4 stays 0 because SetUp cleared the first point of
    // reference 1.
    ASSERT_NE(IdentPlotFFT[0], 0);
    EXPECT_EQ(IdentPlotFFT[1], 0);
    ASSERT_NE(IdentPlotFFT[5], 0);
    EXPECT_EQ(IdentPlotFFT[4], 0);
    const cvi::Plot spectrum = PlotOf(IdentPlotFFT[0]);
    ASSERT_EQ(spectrum.y.size(), 1250u);
    EXPECT_EQ(spectrum.color, CouleurTrace[0]);
    // Integer division gives 32767, one division less a count; the tolerance of 3 below absorbs
    // such rounding.
    const int offset = 22 * 262143 / 176;
    EXPECT_NEAR(spectrum.y[100], 425983 + 32768 + offset, 3);  // a division above zero, plus the offset
    EXPECT_NEAR(spectrum.y[99], 425983 + offset, 3);
    EXPECT_EQ(PlotOf(IdentPlotFFT[5]).color, CouleurTraceRef[1]);

    // The next pass replaces the spectrum and keeps the reference's plot.
    const int ref = IdentPlotFFT[5], first = IdentPlotFFT[0];
    Draw();
    EXPECT_EQ(IdentPlotFFT[5], ref);
    EXPECT_NE(IdentPlotFFT[0], first);
    // One spectrum and one reference: a count of three would mean the old spectrum was left on the
    // graph.
    EXPECT_EQ(cvi::GraphPlots(Fft(), kFftCtrlGraph).size(), 2u);
}

TEST_F(FftWindowTest, ZoomInAndOutFollowsTheFrequencyTable)
{
    ASSERT_GT(OpenFft(), 0);
    struct Step { int control; float zoom; const char* hzdiv; };
    // The factor is a percentage of the unzoomed 125 Hz/div: 62.5 is 50 %, 25 is 20 % and 12.5 is
    // 10 %. Switching the zoom on already takes the first step, to 50 %.
    const Step steps[] = {
        {kFftCtrlZoomOn, 50, "62.5Hz/div"}, {kFftCtrlZoomIn, 20, "25.0Hz/div"}, {kFftCtrlZoomIn, 10, "12.5Hz/div"},
        {kFftCtrlZoomIn, 10, "12.5Hz/div"},  // 6.25 Hz/div would be below 10 %: refused
        {kFftCtrlZoomOut, 20, "25.0Hz/div"}, {kFftCtrlZoomOut, 50, "62.5Hz/div"},
    };
    for (const auto& s : steps) {
        Commit(s.control);
        EXPECT_EQ(data[FacteurZoomFFT], s.zoom) << s.hzdiv;
        EXPECT_EQ(Str(kFftCtrlHzDiv), s.hzdiv);
        EXPECT_EQ(data[EtatZoomFFT], 2);
        EXPECT_TRUE(Visible(kFftCtrlZoomOff));
        EXPECT_FALSE(Visible(kFftCtrlZoomOn));
        EXPECT_TRUE(ScrollBarFFT().exists);
    }
    Draw();
    double lo = 0, hi = 0;
    // The last step left the zoom at 50 %; bins count from 0, so 625 of them end at 624.
    cvi::GetAxisRange(Fft(), kFftCtrlGraph, cvi::VAL_XAXIS, lo, hi);
    EXPECT_EQ(hi, 624);  // 625 bins at 50 %

    // From 62.5 Hz/div a zoom out reaches 100 %: the zoom is left entirely.
    Commit(kFftCtrlZoomOut);
    EXPECT_EQ(data[FacteurZoomFFT], 100.0f);
    EXPECT_EQ(data[EtatZoomFFT], 0);
    EXPECT_EQ(data[PositionZoomFFT], 0);
    EXPECT_EQ(Str(kFftCtrlStart), "0Hz");
    EXPECT_EQ(Str(kFftCtrlHzDiv), "125Hz/div");
    EXPECT_TRUE(Visible(kFftCtrlZoomOn));
    EXPECT_FALSE(Visible(kFftCtrlZoomOff));
    EXPECT_FALSE(ScrollBarFFT().exists);
    EXPECT_EQ(DataTrace.ZoomActifFFT, 0);
}

TEST_F(FftWindowTest, ScrollingAndZoomingOutNearTheEndStayInsideTheSpectrum)
{
    ASSERT_GT(OpenFft(), 0);
    Commit(kFftCtrlZoomOn);
    Commit(kFftCtrlZoomIn);  // 20 %: 250 bins
    ASSERT_EQ(data[FacteurZoomFFT], 20.0f);
    const auto bar = ScrollBarFFT();
    // 1250 bins less the 250 in view: at position 1000 the view ends exactly on bin 1249.
    EXPECT_EQ(bar.maximum, 1000);
    EXPECT_EQ(bar.page, 200);
    for (int position : {1000, 0, 37}) {
        cvi::OperateSetValue(Fft(), kFftCtrlScrollBar, position);
        EXPECT_EQ(data[PositionZoomFFT], position);
        EXPECT_EQ(Str(kFftCtrlStart), position ? "<" : "0Hz");
    }
    // A person moving the scroll bar itself: its value-change event.
    EXPECT_EQ(cvi::GetCtrlKind(Fft(), kFftCtrlScrollBar), cvi::CtrlKind::ScrollBar);
    EXPECT_EQ(cvi::OperateScroll(Fft(), kFftCtrlScrollBar, 500), cvi::UIE_OK);
    EXPECT_EQ(data[PositionZoomFFT], 500);
    // The far end is the hard case: a start of 1000 kept through the zoom out would need bins up
    // to 1624.
    cvi::OperateSetValue(Fft(), kFftCtrlScrollBar, 1000);
    Commit(kFftCtrlZoomOut);  // 50 %: 625 bins, so the view starts at 625 at the latest
    EXPECT_EQ(data[FacteurZoomFFT], 50.0f);
    EXPECT_EQ(data[PositionZoomFFT], 625);
    DataTrace.VoieActive[0] = 1;
    Draw();
    const cvi::Plot s = PlotOf(IdentPlotFFT[0]);
    EXPECT_EQ(s.y.size(), 625u);  // bins 625..1249
}

TEST_F(FftWindowTest, OpeningInZoomState2RestoresTheZoom)
{
    // Set before the window opens, because the opening itself must pick the zoom up from these
    // entries.
    data[EtatZoomFFT] = 2;
    data[FacteurZoomFFT] = 20;
    data[PositionZoomFFT] = 300;
    ASSERT_GT(OpenFft(), 0);
    EXPECT_EQ(DataTrace.ZoomActifFFT, 1);
    EXPECT_EQ(data[FacteurZoomFFT], 20.0f);
    EXPECT_EQ(data[PositionZoomFFT], 300);
    EXPECT_EQ(Str(kFftCtrlHzDiv), "25.0Hz/div");
    EXPECT_EQ(Str(kFftCtrlStart), "<");
    EXPECT_TRUE(Visible(kFftCtrlZoomIn));
    EXPECT_TRUE(Visible(kFftCtrlScrollBar));
    EXPECT_FALSE(Visible(kFftCtrlZoomOn));
    EXPECT_TRUE(ScrollBarFFT().exists);
    // The zoom's time base goes out before the FFT blocks are asked for.
    const auto sent = Sent();
    const auto fft = std::find(sent.begin(), sent.end(), ":ZC:FFT 1");
    ASSERT_NE(fft, sent.end());
    // The search stops at the FFT command, so a time base sent after it does not count.
    EXPECT_TRUE(std::any_of(sent.begin(), fft, [](const std::string& c) { return c.rfind(":DISP:TRAC:X:PDIV", 0) == 0; }))
        << written;
}

TEST_F(FftWindowTest, ChannelMarkers)
{
    ASSERT_GT(OpenFft(), 0);
    DataTrace.MasqueVoies = 0x5;  // CH1 and CH3
    int h = 0;
    cvi::GetGraphAttribute(Fft(), kFftCtrlGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    ASSERT_GT(h, 100);
    struct Case { int scale, offset, top, width; };
    // In linear scale (0) the zero line lies seven divisions down, in dB (1) four. Offset 22 moves
    // the marker up one division, so linear 22 lands at 6h/8. The pinned cases are one unit past
    // the edge: 7 x 22 = 154 is the last linear offset inside the top and 4 x 22 = 88 the last in
    // dB; downward the limits are -22 and -88.
    const Case cases[] = {
        {1, 89, 0, 3}, {0, 155, 0, 3},                      // pinned at the top, 3 pixels
        {1, -89, h + 14, 3}, {0, -23, h + 14, 3},           // pinned at the bottom
        {1, 0, int(4.0 * h / 8 + 8), 10}, {0, 22, int(6.0 * h / 8 + 8), 10},
    };
    for (const auto& c : cases) {
        data[EchelleFFT] = std::uint16_t(c.scale);
        data[DecadrageFFT[0]] = std::int16_t(c.offset);
        {
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            AfficheRepereFFT();
        }
        EXPECT_EQ(Attr(kFftMarkers[0], cvi::ATTR_TOP), c.top) << c.scale << " " << c.offset;
        EXPECT_EQ(Attr(kFftMarkers[0], cvi::ATTR_WIDTH), c.width) << c.scale << " " << c.offset;
        EXPECT_TRUE(Visible(kFftMarkers[0]));
        EXPECT_FALSE(Visible(kFftMarkers[1]));
        EXPECT_TRUE(Visible(kFftMarkers[2]));
    }
}

TEST_F(FftWindowTest, AMarkerDroppedBelowThePlotGoesToTheBottom)
{
    ASSERT_GT(OpenFft(), 0);
    DataTrace.MasqueVoies = 0x1;
    int h = 0;
    cvi::GetGraphAttribute(Fft(), kFftCtrlGraph, cvi::ATTR_PLOT_AREA_HEIGHT, h);
    EXPECT_EQ(Attr(kFftMarkers[0], cvi::ATTR_DRAGGABLE), 1);  // a person drags it with the mouse
    // The drop lies 60 pixels below the plot area, so it must be limited to the bottom edge before
    // it is turned into volts and offset units: one division down is -1 V, or -22 units.
    cvi::CallCtrlCallback(Fft(), kFftMarkers[0], kEventMarkerDrop, h + 60);
    // Linear scale at 1 V/div: the bottom is one volt below the zero-amplitude line.
    double v = 0;
    cvi::GetCtrlVal(panel, kCtrlPositionFFT, v);
    EXPECT_DOUBLE_EQ(v, -1.0);
    EXPECT_EQ(data[DecadrageFFT[0]], -22);
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(FftWindowTest, CursorsFirstSwitchOnAndTrackingTheReferenceChannel)
{
    ASSERT_GT(OpenFft(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 2;  // CH3
    AffichageCurseursFFT();
    // With no stored positions the cursors start one division in from each side, at 125 bins to a
    // division.
    EXPECT_DOUBLE_EQ(CursorX(1), 125);
    EXPECT_DOUBLE_EQ(CursorX(2), 1125);
    EXPECT_EQ(DataTrace.GaucheGraphe, 128);
    for (int n = 0; n < 4; ++n)
        for (int c : kFftChannelReadouts[n])
            EXPECT_EQ(Visible(c), n == 2) << n;
    EXPECT_TRUE(Visible(kFftCtrlPeakNear));
    EXPECT_TRUE(Visible(kFftCtrlPeakSpan));
    // Without data yet the cursors park at their levels.
    EXPECT_EQ(CursorY(1), 622592);
    EXPECT_EQ(CursorY(2), 425984);

    // Two flags are needed: the drawing pass goes by DataTrace.VoieActive, the cursor readouts by
    // data[VoieActive].
    DataTrace.VoieActive[2] = 1;
    data[VoieActive[2]] = 1;
    // 125 cycles put the peak on bin 125, right under cursor 1, while cursor 2 at bin 1125 finds
    // only the zero line.
    Sine(2, 125, 20000);
    Draw();  // the cursors follow CH3's spectrum on the pass
    EXPECT_NEAR(CursorY(1), 425983 + 20000, 3);
    EXPECT_NEAR(CursorY(2), 425983, 3);
    EXPECT_EQ(Str(kFftCtrlX1), "X1 = 125Hz");    // 1 Hz per bin at 125 Hz/div
    EXPECT_EQ(Str(kFftCtrlX2), "X2 = 1.12kHz");
    // 20000 counts of 32768 to a division, at 1 V/div, are 0.610 V.
    EXPECT_EQ(Str(kFftChannelReadouts[2][2]), "Y1 = 610mV");

    // Free cursors: every group, no search buttons.
    data[CurseursLibres] = 1;
    AffichageCurseursFFT();
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(Visible(kFftChannelReadouts[n][2])) << n;
    EXPECT_FALSE(Visible(kFftCtrlPeakNear));

    data[ModeCurseurs] = 0;
    AffichageCurseursFFT();
    EXPECT_EQ(DataTrace.GaucheGraphe, -2);
    EXPECT_FALSE(Visible(kFftCtrlX1));
    EXPECT_FALSE(Visible(kFftChannelReadouts[0][2]));
}

TEST_F(FftWindowTest, ChannelNamesAndARecalledTracesOwnTimeBase)
{
    twoChannelsFlag = 1;
    ASSERT_GT(OpenFft(), 0);
    ScopeState().Appareil2Voies = 1;
    data[MemoireAffichee[1]] = 1;
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 1;
    data[BaseDeTemps] = 20;  // the live time base: 2.5 kHz/div
    ScopeState().dataTrace[1].IndexBaseTemps = 24;
    AffichageCurseursFFT();
    EXPECT_EQ(Str(kFftChannelReadouts[0][1]), "CH1");
    EXPECT_EQ(Str(kFftChannelReadouts[1][1]), "MEM2");
    EXPECT_EQ(Str(kFftChannelReadouts[2][1]), "MATH3");
    EXPECT_EQ(Str(kFftChannelReadouts[3][1]), "MATH4");
    EXPECT_EQ(Str(kFftCtrlX1), "X1 = 125Hz");  // the recalled trace's 125 Hz/div
    // Back on the live trace, index 20 gives 2.5 kHz/div, or 20 Hz a bin, so the unmoved cursor at
    // bin 125 now reads 2.5 kHz.
    data[MemoireAffichee[1]] = 0;
    ValeurCurseursFFT();
    EXPECT_EQ(Str(kFftCtrlX1), "X1 = 2.50kHz");
}

TEST_F(FftWindowTest, DecibelReadoutsCountFromTheTopOfTheGraph)
{
    ASSERT_GT(OpenFft(), 0);
    data[EchelleFFT] = 1;
    data[ModeCurseurs] = 1;
    // Free cursors keep the height set below; tracking ones would be pulled onto the spectrum by
    // ValeurCurseursFFT.
    data[CurseursLibres] = 1;
    data[VoieActive[0]] = 1;
    AffichageCurseursFFT();
    struct Case { double y; int offset; const char* text; };
    // The top, 655360, is 0 dB and a division is 10 dB, so 622592 reads -10 dB. Raising the trace
    // by 22 units, one division, makes the same height read -20 dB.
    const Case cases[] = {{655360, 0, "Y1 = 0.00ndB"}, {622592, 0, "Y1 = -10.0dB"}, {622592, 22, "Y1 = -20.0dB"}};
    for (const auto& c : cases) {
        data[DecadrageFFT[0]] = std::int16_t(c.offset);
        {
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            AfficheRepereFFT();
        }
        cvi::SetGraphCursor(Fft(), kFftCtrlGraph, 1, 10, c.y);
        ValeurCurseursFFT();
        EXPECT_EQ(Str(kFftChannelReadouts[0][2]), c.text);
    }
    EXPECT_EQ(Str(kFftChannelReadouts[1][2]), "Y1 = ...");  // CH2 is off
}

TEST_F(FftWindowTest, PeakSearch)
{
    ASSERT_GT(OpenFft(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 0;
    AffichageCurseursFFT();
    // Written directly, with no drawing pass afterwards that would compute the row anew.
    auto& row = SignalFFT[0];
    std::fill(std::begin(row), std::end(row), 0);
    row[130] = row[140] = 500000;  // two equal lines near cursor 1 (bin 125, window +-31)
    // Higher, but outside the near window of bins 94 to 156, so only the span search can find it.
    row[900] = 600000;
    cvi::CallCtrlCallback(Fft(), kFftCtrlPeakNear, cvi::EVENT_LEFT_CLICK);
    ASSERT_NE(PlotFenetreRechercheFFT, 0);
    Commit(kFftCtrlPeakNear);
    EXPECT_EQ(PlotFenetreRechercheFFT, 0);
    EXPECT_DOUBLE_EQ(CursorX(1), 130);  // the lower frequency of the two
    Commit(kFftCtrlPeakSpan);
    EXPECT_DOUBLE_EQ(CursorX(1), 900);

    std::fill(std::begin(row), std::end(row), 0);  // nothing above 0: the cursor stays
    Commit(kFftCtrlPeakSpan);
    EXPECT_DOUBLE_EQ(CursorX(1), 900);
    cvi::CallCtrlCallback(Fft(), kFftCtrlPeakNear, cvi::EVENT_LEFT_CLICK);
    // Losing the focus without a commit must also remove the search window's plot.
    cvi::CallCtrlCallback(Fft(), kFftCtrlPeakNear, kEventLostFocus);
    EXPECT_EQ(PlotFenetreRechercheFFT, 0);
    EXPECT_TRUE(cvi::GraphPlots(Fft(), kFftCtrlGraph).empty());
}

TEST_F(FftWindowTest, ACursorOnTheLastBinReadsThatBin)
{
    ASSERT_GT(OpenFft(), 0);
    data[ModeCurseurs] = 1;
    data[CurseursLibres] = 0;
    data[VoieReference] = 0;
    AffichageCurseursFFT();
    // The whole row is first marked as having no point, then the real bins are filled, so entry
    // 1250 just past the end still carries the mark.
    std::fill(std::begin(SignalFFT[0]), std::end(SignalFFT[0]), std::int32_t(0x80000000u));
    for (int k = 0; k < kFftBins; ++k)
        SignalFFT[0][k] = 500000;
    // Halfway past the last bin, rounding up or interpolating would bring in entry 1250; 600.5 is
    // the ordinary case between two real bins.
    cvi::SetGraphCursor(Fft(), kFftCtrlGraph, 1, 1249.5, 0);
    cvi::SetGraphCursor(Fft(), kFftCtrlGraph, 2, 600.5, 0);
    ValeurCurseursFFT();
    EXPECT_EQ(CursorY(1), 500000);  // not pulled toward entry 1250 (no point)
    EXPECT_EQ(CursorY(2), 500000);
}

} // namespace
} // namespace ostrana::testing

namespace ostrana::testing {
namespace {

TEST_F(FftWindowTest, BinsFarBelowTheGraphStayBelowIt)
{
    ASSERT_GT(OpenFft(), 0);
    data[EchelleFFT] = 1;  // dB
    DataTrace.VoieActive[0] = 1;
    ScopeState().dataTrace[0].IndexSensibilite = 0;  // 2.5 mV/div: a clean line leaves bins below 0 counts
    // Ten whole cycles put the line on bin 10 and leave little more than sample rounding
    // elsewhere, which lies very far down on a dB scale.
    Sine(0, 10, 20000);
    Draw();
    const cvi::Plot s = PlotOf(IdentPlotFFT[0]);
    EXPECT_GT(s.y[10], kFftGraphBottom);
    for (int k : {0, 200, 700, 1249})
        EXPECT_LT(s.y[k], kFftGraphBottom) << k;  // not wrapped round to the top
}

} // namespace
} // namespace ostrana::testing
