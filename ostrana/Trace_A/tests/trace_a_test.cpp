// The analyser window on the panel model: opening (place, placeholders, two-channel and math
// rows), the layout of every resize, and what one frame changes in the table and the bars.
#include "trace_a_fixture.h"

#include "ostrana/langue.h"
#include "platform/cvi_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrana::testing {
namespace {

class TraceAWindow : public TraceAFixture {};

TEST_F(TraceAWindow, OpensAtTheSavedPlaceWithPlaceholdersAndTheFundamental)
{
    traceRect[0] = 10;  // below 23: 22
    traceRect[1] = 0;
    traceRect[2] = 500;
    traceRect[3] = 900;
    Open();
    // left starts at -1 because 0 is the expected answer; an attribute that was never read would
    // otherwise pass.
    int top = 0, left = -1, h = 0, w = 0;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(panel, cvi::ATTR_LEFT, left);
    cvi::GetPanelAttribute(panel, cvi::ATTR_HEIGHT, h);
    cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, w);
    EXPECT_EQ(top, 22);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(w, 900);
    std::string title;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- Bench - Harmonic Analyser Trace");
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Fundamental");
    EXPECT_EQ(Text(kTraceASignalCaption), "Signal");
    const char* captions[6] = {"Vrms", "THD", "Ratio", "Phase", "Freq", "Vrms"};
    const char* placeholders[6] = {"----", "----", "----", "------", "-----", "-----"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Text(kTraceAColumnCaptions[c]), captions[c]);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(Text(kTraceACells[c][ch]), placeholders[c]) << c << " " << ch;
            EXPECT_EQ(Attr(kTraceACells[c][ch], cvi::ATTR_VISIBLE), 1);
        }
    }
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(Text(kTraceARowCaptions[ch]), "CH" + std::to_string(ch + 1));
    // The layout of a 900 x 500 window.
    int gw = 0, gh = 0, gl = 0, gt = 0;
    // The last graph is the bottom right one, so its left and top also show the size of its
    // neighbours: 900 / 2 = 450 across, and (500 - 100) / 2 = 200 down with 100 kept for the
    // table.
    cvi::GetCtrlAttribute(panel, kTraceAGraphs[3], cvi::ATTR_WIDTH, gw);
    cvi::GetCtrlAttribute(panel, kTraceAGraphs[3], cvi::ATTR_HEIGHT, gh);
    cvi::GetCtrlAttribute(panel, kTraceAGraphs[3], cvi::ATTR_LEFT, gl);
    cvi::GetCtrlAttribute(panel, kTraceAGraphs[3], cvi::ATTR_TOP, gt);
    EXPECT_EQ(gw, 450);
    EXPECT_EQ(gh, 200);
    EXPECT_EQ(gl, 450);
    EXPECT_EQ(gt, 200);
    EXPECT_EQ(Attr(kTraceASignalCaption, cvi::ATTR_TOP), 400);
    // 235 is the margin that centres a table 430 wide in the window: (900 - 430) / 2. The second
    // number is the control's own place within the table.
    EXPECT_EQ(Attr(kTraceASignalCaption, cvi::ATTR_LEFT), 235 + 16);
    EXPECT_EQ(Attr(kTraceACells[5][3], cvi::ATTR_LEFT), 235 + 381);
    EXPECT_EQ(Attr(kTraceACells[5][3], cvi::ATTR_TOP), 400 + 75);
}

// Needs no panel or fixture, as the layout is computed from the two sizes and the two-channel flag
// alone. The cases cover odd sizes, where halves round down (641 gives 320), and a window narrower
// than the table, where the margin stays 0 instead of going negative.
TEST(TraceALayout, FollowsTheWindowSize)
{
    struct Case {
        int W, H;
        bool two;
        int gw, gh, top, margin;
    } const cases[] = {
        {900, 500, false, 450, 200, 400, 235},
        {900, 500, true, 450, 400, 400, 235},
        {430, 300, false, 215, 100, 200, 0},
        {300, 301, false, 150, 100, 201, 0},
        {641, 420, false, 320, 160, 320, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        const TraceALayout t = LayoutTraceA(c.W, c.H, c.two);
        EXPECT_EQ(t.graphWidth, c.gw);
        EXPECT_EQ(t.graphHeight, c.gh);
        EXPECT_EQ(t.tableTop, c.top);
        EXPECT_EQ(t.margin, c.margin);
        EXPECT_EQ(t.graphs[1].left, c.W / 2);
        // Holds in the two-channel case too: the upper graphs then take the full 400, and the
        // lower pair starts where they end.
        EXPECT_EQ(t.graphs[2].top, c.gh);
        EXPECT_EQ(t.tableCount, 38);
        // Every row of the table: captions at T, ornaments at T + 6, column captions at
        // T + 15, channel rows from T + 30 in steps of 15.
        for (int i = 0; i < t.tableCount; ++i) {
            const TraceAPlace& p = t.table[i];
            const int dy = p.top - c.top;
            EXPECT_TRUE(dy == 0 || dy == 6 || dy == 15 || dy == 30 || dy == 45 || dy == 60 || dy == 75) << p.control;
            // The leftmost control stands 7 inside the margin, so nothing in the table may lie
            // further left.
            EXPECT_GE(p.left, c.margin + 7);
        }
    }
}

TEST_F(TraceAWindow, TwoChannelsHideTheirRowsAndAMathChannelIsDimmed)
{
    // The settings are made before Open because the rows are checked as they stand right after
    // opening. A math channel keeps its graph and caption, dimmed, while its six cells are hidden.
    link.Appareil2Voies = 0;
    data[MathActive[1]] = 1;
    Open();
    EXPECT_EQ(Attr(kTraceAGraphs[1], cvi::ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(kTraceARowCaptions[1], cvi::ATTR_DIMMED), 1);
    EXPECT_EQ(Text(kTraceARowCaptions[1]), "MATH2");
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Attr(kTraceACells[c][1], cvi::ATTR_VISIBLE), 0);
        EXPECT_EQ(Attr(kTraceACells[c][0], cvi::ATTR_VISIBLE), 1);
    }
    EXPECT_EQ(Attr(kTraceAGraphs[0], cvi::ATTR_DIMMED), 0);
    // The second half needs a fresh opening with the other settings; Open then stores the new
    // handle that Attr and Text use.
    ClosePanelTraceA();

    // Without this the second row would still be named MATH2, and the CH2 check at the end would
    // fail.
    data[MathActive[1]] = 0;
    link.Appareil2Voies = 1;
    Open();
    for (int ch : {2, 3}) {
        EXPECT_EQ(Attr(kTraceAGraphs[ch], cvi::ATTR_VISIBLE), 0);
        EXPECT_EQ(Attr(kTraceARowCaptions[ch], cvi::ATTR_VISIBLE), 0);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(Attr(kTraceACells[c][ch], cvi::ATTR_VISIBLE), 0);
    }
    EXPECT_EQ(Text(kTraceARowCaptions[1]), "CH2");
}

TEST_F(TraceAWindow, AFrameFillsTheTableTheCaptionAndTheBars)
{
    Open();
    std::vector<std::string> texts;
    for (int t = 0; t < 24; ++t)
        texts.push_back("v" + std::to_string(t));
    // Index 12 is column 3 of CH1 (4 * 3 + 0). The frame carries the degree sign as the single
    // byte B0, while the panel must hold it in UTF-8, so this cell is left out of the loop and
    // compared on its own.
    texts[12] = "+12.5\xB0";  // phase of CH1, the ANSI degree sign
    Apply(AnalyserFrame(1, 3, 32, 4, texts));
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Harmonic 5");
    for (int c = 0; c < 6; ++c)
        for (int ch = 0; ch < 4; ++ch)
            if (!(c == 3 && ch == 0)) {
                // Column by column again: column 1 of CH3 must show text 4 * 1 + 2, "v6".
                EXPECT_EQ(Text(kTraceACells[c][ch]), "v" + std::to_string(4 * c + ch));
            }
    EXPECT_EQ(Text(kTraceACells[3][0]), "+12.5\u00B0");
    EXPECT_EQ(DataTrace.MasqueVoies, 3u);
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<double> bars = Bars(ch);
        ASSERT_EQ(bars.size(), 32u) << ch;
        // Each channel has its own base, so bars drawn on the wrong graph would show: CH1 runs
        // from 1000 to 1031, CH2 from 2000 to 2031.
        EXPECT_EQ(bars[0], 1000.0 * (ch + 1));
        EXPECT_EQ(bars[31], 1000.0 * (ch + 1) + 31);
    }
    for (int ch = 2; ch < 4; ++ch) {
        // Starts at -1 so that the 0 expected below must have been written by Bars.
        int plots = -1;
        Bars(ch, &plots);
        EXPECT_EQ(plots, 0) << ch;
    }

    // A frame without curves: new texts and caption, the same bars drawn again.
    texts[0] = "again";
    // Content 0 carries no bars and a point count of 0, yet the 32 bars of the frame before must
    // stay: bar 5 of CH2 is still 2005.
    Apply(AnalyserFrame(0, 3, 0, 0, texts));
    EXPECT_EQ(Text(kTraceACells[0][0]), "again");
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Fundamental");
    int plots = 0;
    const std::vector<double> again = Bars(1, &plots);
    EXPECT_EQ(plots, 1) << "the old plot is replaced";
    ASSERT_EQ(again.size(), 32u);
    EXPECT_EQ(again[5], 2005.0);

    // An index beyond the list keeps the caption.
    Apply(AnalyserFrame(0, 3, 0, 31, texts));
    // Index 31 is one past the end: the next frame's index 30 still has a caption, "Ref:Harmonic
    // 31", since index 0 is the fundamental.
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Fundamental");
    // A channel that goes off loses its bars on the next frame with curves.
    Apply(AnalyserFrame(1, 1, 10, 30, texts));
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Harmonic 31");
    // The new count replaces the old one: 10 bars, not 32.
    EXPECT_EQ(Bars(0).size(), 10u);
    Bars(1, &plots);
    EXPECT_EQ(plots, 0);
}

TEST_F(TraceAWindow, CaptionsFollowTheLanguage)
{
    // Set before Open, which writes the captions in the language then in force. Only the
    // fundamental's name differs in these checks; the harmonic's reads the same in both languages.
    LangueAppli = 1;
    Open();
    EXPECT_EQ(Text(kTraceARefCaption), "Ref:Fondamental");
    EXPECT_EQ(ReferenceHarmonique(1), "Ref:Harmonic 2");
    LangueAppli = 0;
    // An index below the list gives an empty text.
    EXPECT_EQ(ReferenceHarmonique(-1), "");
}

TEST_F(TraceAWindow, CtrlCCopiesTheWindowAndCloseAsksTheMainWindow)
{
    Open();
    int closes = 0;
    // Counts only the close event, as the callback may also receive others. It holds a reference
    // to the local counter, so it is meant to run only within this test.
    cvi::BindPanelCallback("MainClose", [&](int, int event, void*, int, int) {
        closes += event == cvi::EVENT_CLOSE;
        return 0;
    });
    const int main = cvi::NewPanel(0, "Main", 0, 0, 280, 800);
    cvi::InstallPanelCallback(main, "MainClose");
    // The environment was given the array itself in SetUp, so a handle stored now is still found
    // when the analyser window is closed.
    fen[kWinMain] = main;
    cvi::OperateKey(panel, cvi::KEY_CTRL | 'C');
    EXPECT_EQ(cvi::LastClipboardPanel(), panel);
    // The close is asked of the analyser's panel, but it is the main panel's callback that must
    // receive it, exactly once.
    cvi::OperateClosePanel(panel);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(PanelTraceA(), panel) << "the window itself stays until the program closes it";
}

} // namespace
} // namespace ostrana::testing
