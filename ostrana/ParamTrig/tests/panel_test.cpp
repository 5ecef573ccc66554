// The trigger-parameters panel on the panel model, headless: opening, the pages' values and
// colours, page changes, placement, Cancel, OK and Apply, and the page controls' edits.
#include "param_trig_fixture.h"

#include "platform/cvi_tab.h"

#include <algorithm>

using namespace ostrana;
using ptest::Arm;
using ptest::Commands;
using ptest::Join;

namespace {

const std::string kMicro = "\xC2\xB5s";

// Drives the panel as a user would, through the model's Operate calls, and checks the controls,
// the working copy ParamTrig, the stored `data` and the commands the simulated instrument
// received.
class PanelTest : public ptest::ParamTrigFixture {
protected:
    // Keeps the handle in `frame`, which Active and the OK, Apply and Cancel commits rely on.
    int Open()
    {
        frame = OuvrirPanelParamTrig();
        EXPECT_GT(frame, 0);
        return frame;
    }
    int Active()
    {
        int page = 0;
        cvi::EasyTab_GetAttribute(frame, ParamTrigTabCtrl, cvi::EASYTAB_ATTR_ACTIVE_PANEL, page);
        return page;
    }
    int IntAttr(int page, int control, cvi::Attr a)
    {
        // Starts at -1 so that an attribute that could not be read is not taken for a 0.
        int v = -1;
        cvi::GetCtrlAttribute(page, control, a, v);
        return v;
    }
    std::string Text(int page, int control, cvi::Attr a = cvi::ATTR_LABEL_TEXT)
    {
        std::string v;
        cvi::GetCtrlAttribute(page, control, a, v);
        return v;
    }
    double Val(int page, int control)
    {
        double v = 0;
        cvi::GetCtrlVal(page, control, v);
        return v;
    }
    // The colour of each attribute of a group that shows its channel.
    void ExpectGroupColour(int page, bool aux, int colour)
    {
        const int rising = aux ? kPtAuxRising : kPtRising, level = aux ? kPtAuxLevel : kPtLevel;
        EXPECT_EQ(IntAttr(page, rising, cvi::ATTR_TEXT_COLOR), colour);
        // rising + 1 relies on the two slope buttons of a group having consecutive identifiers.
        EXPECT_EQ(IntAttr(page, rising + 1, cvi::ATTR_TEXT_COLOR), colour);
        EXPECT_EQ(IntAttr(page, aux ? kPtAuxCoupling : kPtCoupling, cvi::ATTR_TEXT_COLOR), colour);
        EXPECT_EQ(IntAttr(page, level, cvi::ATTR_TEXT_COLOR), colour);
        EXPECT_EQ(IntAttr(page, level, cvi::ATTR_LABEL_COLOR), colour);
        EXPECT_EQ(IntAttr(page, aux ? kPtAuxNoise : kPtNoise, cvi::ATTR_LABEL_COLOR), colour);
    }
    // Fills the stored set-up, not the working copy, so it has to be called before Open for the
    // pages to show the values.
    void StoreChannel(int c, int front, int coupling, int noise, int level)
    {
        data[PenteTrigger[c]] = std::int16_t(front);
        data[CouplageTrigger[c]] = std::int16_t(coupling);
        data[RejetBruit[c]] = std::int16_t(noise);
        data[NiveauTrigger[c]] = std::int16_t(level);
    }
    // 0 until a panel has been opened.
    int frame = 0;
};

TEST_F(PanelTest, OpensOnThePageOfTheStoredKindWithTheHoldoffInItsUnitAndFocused)
{
    data[TypeTrigger] = kTrigCount;
    // 100 counts of 10 ns are 1000 ns, which is shown as 1 µs.
    data[Holdoff] = 100;
    Open();
    ASSERT_EQ(cvi::Popups(), std::vector<int>{frame}) << "a modal popup, returned at once";
    const int count = TabOnglet[kTrigCount];
    EXPECT_EQ(ScopeState().FenPrinc[kPanelParamTrig], frame);
    // The handle of the page showing is published in the window table next to that of the frame.
    EXPECT_EQ(ScopeState().FenPrinc[3], count);
    EXPECT_EQ(Active(), count);
    EXPECT_EQ(cvi::GetActiveCtrl(count), kPtHoldoff);
    EXPECT_DOUBLE_EQ(Val(count, kPtHoldoff), 1);
    EXPECT_EQ(Text(count, kPtHoldoff), kMicro);
    // Only the page of the stored kind may be visible; the other pages exist but are hidden.
    for (int kind = 0; kind < kTrigKinds; ++kind) {
        int visible = -1;
        cvi::GetPanelAttribute(TabOnglet[kind], cvi::ATTR_VISIBLE, visible);
        EXPECT_EQ(visible, kind == kTrigCount ? 1 : 0) << kind;
    }
    std::string tab;
    cvi::GetPanelAttribute(TabOnglet[kTrigEdge], cvi::ATTR_TITLE, tab);
    EXPECT_EQ(tab, "Main");
    int opening = 0;
    cvi::EasyTab_GetAttribute(frame, ParamTrigTabCtrl, kTabAttrOpening, opening);
    EXPECT_EQ(opening, 2);
}

// The two groups are given different channels with opposite slopes and different values, so a
// group that read the other's channel would fail.
TEST_F(PanelTest, TheDelayPageShowsEachGroupInItsChannelsColourWithItsValues)
{
    data[TypeTrigger] = kTrigDelay;
    data[SourceTrigger] = 1;
    data[SourceAuxiliaire] = 3;
    // Level code 22 is exactly one scale of the channel, and -44 on the other channel is minus
    // two.
    StoreChannel(1, 1, 0, 1, 22);
    StoreChannel(3, 0, 3, 0, -44);
    Open();
    const int delay = TabOnglet[kTrigDelay];
    ExpectGroupColour(delay, false, 0x00A000);
    ExpectGroupColour(delay, true, 0xFF00FF);
    EXPECT_EQ(Val(delay, kPtSource + 1), 1);
    EXPECT_EQ(Val(delay, kPtSource + 0), 0);
    EXPECT_EQ(Val(delay, kPtFalling), 1);
    EXPECT_EQ(Val(delay, kPtCoupling), 0);
    EXPECT_EQ(Val(delay, kPtNoise), 1);
    EXPECT_DOUBLE_EQ(Val(delay, kPtLevel), 22 * Scale(1) / 22);
    EXPECT_EQ(Val(delay, kPtAuxSource + 3), 1);
    EXPECT_EQ(Val(delay, kPtAuxRising), 1);
    EXPECT_EQ(Val(delay, kPtAuxCoupling), 3);
    EXPECT_EQ(Val(delay, kPtAuxNoise), 0);
    EXPECT_DOUBLE_EQ(Val(delay, kPtAuxLevel), -44 * Scale(3) / 22);
}

// On a two-channel unit the third source button is hidden and the fourth becomes the external
// input "E". Its index stays 3, so the working copy records it as source 3.
TEST_F(PanelTest, ATwoChannelUnitHasNoCh3AndAnExternalInputInOrange)
{
    twoChannels = 1;
    Open();
    for (int kind = kTrigEdge; kind <= kTrigTv; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(IntAttr(TabOnglet[kind], kPtSource + 2, cvi::ATTR_VISIBLE), 0);
        EXPECT_EQ(Text(TabOnglet[kind], kPtSource + 3), "E");
        EXPECT_EQ(IntAttr(TabOnglet[kind], kPtSource + 3, cvi::ATTR_TEXT_COLOR), 0xCC6600);
    }
    for (int kind : {kTrigDelay, kTrigCount}) {
        EXPECT_EQ(IntAttr(TabOnglet[kind], kPtAuxSource + 2, cvi::ATTR_VISIBLE), 0);
        EXPECT_EQ(Text(TabOnglet[kind], kPtAuxSource + 3), "E");
    }
    const int edge = TabOnglet[kTrigEdge];
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtSource + 3, 1), 0);
    EXPECT_EQ(ParamTrig.SourcePrincipale, 3);
    ExpectGroupColour(edge, false, 0xCC6600);
    // The model refuses to operate a hidden control, as a user could not reach it.
    EXPECT_EQ(cvi::OperateSetValue(edge, kPtSource + 2, 1), cvi::UIE_NOT_ACCESSIBLE) << "CH3 is hidden";
}

// The TV page shows coupling 1, level 0 and no noise reject whatever the channel holds; only the
// slope is taken from the channel.
TEST_F(PanelTest, TheTvPageShowsItsFixedCouplingLevelAndNoiseReject)
{
    data[TypeTrigger] = kTrigTv;
    // Coupling 0, noise reject 1 and level 50 each differ from the fixed values, so showing the
    // channel's own would be noticed.
    StoreChannel(0, 1, 0, 1, 50);
    Open();
    const int tv = TabOnglet[kTrigTv];
    EXPECT_EQ(Val(tv, kPtCoupling), 1);
    EXPECT_EQ(Val(tv, kPtLevel), 0);
    EXPECT_EQ(Val(tv, kPtNoise), 0);
    EXPECT_EQ(Val(tv, kPtFalling), 1) << "the slope is the channel's";
    // A source change loads the new channel's values into the group, and the fixed ones have to
    // survive that.
    ASSERT_EQ(cvi::OperateSetValue(tv, kPtSource + 1, 1), 0);
    EXPECT_EQ(Val(tv, kPtLevel), 0) << "still 0 after a source change";
    EXPECT_EQ(Val(tv, kPtCoupling), 1);
}

TEST_F(PanelTest, EachPageSwitchRefreshesOnceAndTheShowingPageNothing)
{
    Open();
    // Opening may refresh as well, so the count starts after it.
    refreshed.clear();
    ASSERT_EQ(cvi::OperateSelectTab(frame, ParamTrigTabCtrl, TabOnglet[kTrigLine]), 0);
    EXPECT_EQ(ParamTrig.TypeTrig, kTrigLine);
    EXPECT_EQ(refreshed, std::vector<int>{TabOnglet[kTrigLine]});
    EXPECT_EQ(cvi::GetActiveCtrl(TabOnglet[kTrigLine]), kPtHoldoff);

    // Written straight into the working copy, without going through a control, so only a refresh
    // can bring it to the pages.
    ParamTrig.Holdoff = 100000;  // an edit the pages show at their next refresh
    ASSERT_EQ(cvi::OperateSelectTab(frame, ParamTrigTabCtrl, TabOnglet[kTrigEdge]), 0);
    EXPECT_EQ(ParamTrig.TypeTrig, kTrigEdge);
    EXPECT_EQ(refreshed.size(), 2u);
    // One refresh writes the hold-off on every page, hidden ones included: 100000 counts is 1 ms.
    for (int kind = 0; kind < kTrigKinds; ++kind)
        EXPECT_EQ(Text(TabOnglet[kind], kPtHoldoff), "ms") << kind;

    // 4 counts would show as 40 ns, so a label still reading "ms" proves that the page was not
    // refreshed.
    ParamTrig.Holdoff = 4;
    ASSERT_EQ(cvi::OperateSelectTab(frame, ParamTrigTabCtrl, TabOnglet[kTrigEdge]), 0);
    // The same event is also sent directly to the page, in case the tab control itself filters out
    // a click on the active tab.
    cvi::CallPanelCallback(TabOnglet[kTrigEdge], cvi::EVENT_TAB_CHANGED);
    EXPECT_EQ(refreshed.size(), 2u) << "the page already showing";
    EXPECT_EQ(Text(TabOnglet[kTrigEdge], kPtHoldoff), "ms");
    cvi::CallPanelCallback(TabOnglet[kTrigEdge], cvi::EVENT_COMMIT);
    EXPECT_EQ(refreshed.size(), 2u) << "other events are ignored";
}

// The frame goes 281 below and 36 to the right of the main window, whose negative coordinates
// count as 0, and is pulled back where it would leave the monitor.
TEST_F(PanelTest, ThePanelOpensBelowTheMainWindowAndStaysOnScreen)
{
    struct Case {
        int mainTop, mainLeft, monitorH, monitorW;
        // Whether the monitor's edge decides the position. From a top of 900, 900 + 281 = 1181 is
        // past 1080, so the top becomes 1080 less the height; from a top of -40 it is 0 + 281.
        bool bottomKept, rightKept;
    } cases[] = {
        {100, 50, 1080, 1920, false, false},
        {900, 50, 1080, 1920, true, false},
        {-40, 1700, 1080, 1920, false, true},
    };
    const int main = cvi::NewPanel(0, "main", 0, 0, 560, 520);
    // Entry 4 of the window table is where the placement finds the main window.
    ScopeState().FenPrinc[4] = main;
    for (const Case& c : cases) {
        cvi::SetPanelPos(main, c.mainTop, c.mainLeft);
        cvi::SetMonitorSize(c.monitorH, c.monitorW);
        const int f = CreatePanelParamTrig();
        int top = 0, left = 0, h = 0, w = 0;
        cvi::GetPanelAttribute(f, cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(f, cvi::ATTR_LEFT, left);
        cvi::GetPanelAttribute(f, cvi::ATTR_HEIGHT, h);
        cvi::GetPanelAttribute(f, cvi::ATTR_WIDTH, w);
        EXPECT_EQ(top, c.bottomKept ? c.monitorH - h : std::max(c.mainTop, 0) + 281) << c.mainTop;
        EXPECT_EQ(left, c.rightKept ? c.monitorW - w : std::max(c.mainLeft, 0) + 36) << c.mainLeft;
    }
}

// Edits live in the working copy only. Cancel drops them by closing the panel, and the next
// opening loads the copy from `data` again.
TEST_F(PanelTest, CancelSendsNothingAndReopeningShowsTheSetUpAgain)
{
    data[Holdoff] = 4;
    Open();
    const int edge = TabOnglet[kTrigEdge];
    // 500 ns is 50 counts.
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtHoldoff, 500.0), 0);  // 500 ns
    EXPECT_EQ(ParamTrig.Holdoff, 50);
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtSource + 2, 1), 0);
    const ConfigScope before = data;
    // Cleared after the edits so that only what Cancel causes is looked at.
    sim.Instrument().ClearTranscript();
    ASSERT_EQ(cvi::OperateCommit(frame, kFrameCancel), 0);
    EXPECT_FALSE(cvi::PanelExists(frame));
    EXPECT_FALSE(cvi::PanelExists(edge)) << "the pages go with the frame";
    EXPECT_EQ(ScopeState().FenPrinc[kPanelParamTrig], 0);
    // The page handles have to go back to 0 with the frame, or later code could use handles of
    // discarded panels.
    EXPECT_TRUE(std::all_of(std::begin(TabOnglet), std::end(TabOnglet), [](int h) { return h == 0; }));
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_TRUE(data == before);
    EXPECT_TRUE(NothingReceived());

    Open();
    // Back to the stored 4 counts, 40 ns, and to source 0 rather than the third button pressed
    // before Cancel.
    EXPECT_DOUBLE_EQ(Val(TabOnglet[kTrigEdge], kPtHoldoff), 40);
    EXPECT_EQ(Val(TabOnglet[kTrigEdge], kPtSource + 0), 1);
    EXPECT_EQ(Val(TabOnglet[kTrigEdge], kPtSource + 2), 0);
}

// Apply and OK send the same way; OK also closes the panel. A setting goes out once, because
// sending stores it in `data` and the next comparison finds it equal.
TEST_F(PanelTest, ApplyKeepsThePanelAndOkClosesItAfterSending)
{
    Open();
    const int edge = TabOnglet[kTrigEdge];
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtFalling, 1), 0);
    sim.Instrument().ClearTranscript();
    ASSERT_EQ(cvi::OperateCommit(frame, kFrameApply), 0);
    // Three commands: the changed slope, then the two that arm.
    EXPECT_EQ(Received(3), Join({{":TRIG:SLOP NEG"}, Arm("EDGE")}));
    EXPECT_TRUE(cvi::PanelExists(frame));
    ASSERT_EQ(cvi::OperateCommit(frame, kFrameApply), 0);
    EXPECT_EQ(Received(2), Arm("EDGE")) << "nothing changed since";

    // Choosing the tab is what changes the kind in the working copy; nothing is sent until OK.
    ASSERT_EQ(cvi::OperateSelectTab(frame, ParamTrigTabCtrl, TabOnglet[kTrigCount]), 0);
    ASSERT_EQ(cvi::OperateSetValue(TabOnglet[kTrigCount], kPtCount, 10), 0);
    EXPECT_EQ(ParamTrig.NbEvenements, 10);
    EXPECT_TRUE(NothingReceived()) << "nothing before OK";
    ASSERT_EQ(cvi::OperateCommit(frame, kFrameOK), 0);
    EXPECT_EQ(Received(3), Join({{":TRIG:SEQ4:ECO 10"}, Arm("EVEN")}));
    EXPECT_FALSE(cvi::PanelExists(frame));
    EXPECT_EQ(ScopeState().FenPrinc[kPanelParamTrig], 0);
    EXPECT_EQ(data[TypeTrigger], kTrigCount);
    // The hold taken while sending has been released.
    EXPECT_EQ(DialCom, 0);
}

// --- the page controls ------------------------------------------------------------------

TEST_F(PanelTest, BothGroupsOnOneChannelEditOneRecordAndShowIt)
{
    data[TypeTrigger] = kTrigDelay;
    Open();
    const int delay = TabOnglet[kTrigDelay];
    // One level step is the channel's scale over 22, so five steps must be stored as code 5.
    const double step = Scale(0) / 22;
    ASSERT_EQ(cvi::OperateSetValue(delay, kPtLevel, 5 * step), 0);
    EXPECT_EQ(ParamTrig.Voies[0].Niveau, 5);
    EXPECT_NEAR(Val(delay, kPtAuxLevel), 5 * step, 1e-12);

    // An edit made in the auxiliary group has to move both pairs of buttons, and the next one,
    // made in the main group, must do the same the other way.
    ASSERT_EQ(cvi::OperateSetValue(delay, kPtAuxFalling, 1), 0);
    EXPECT_EQ(Val(delay, kPtFalling), 1);
    EXPECT_EQ(Val(delay, kPtRising), 0);
    EXPECT_EQ(ParamTrig.Voies[0].Front, 1);
    ASSERT_EQ(cvi::OperateSetValue(delay, kPtRising, 1), 0);
    EXPECT_EQ(Val(delay, kPtAuxRising), 1);
    EXPECT_EQ(Val(delay, kPtAuxFalling), 0);

    ASSERT_EQ(cvi::OperateSetValue(delay, kPtAuxCoupling, 3), 0);
    EXPECT_EQ(Val(delay, kPtCoupling), 3);
    EXPECT_EQ(ParamTrig.Voies[0].CouplageTrig, 3);
    ASSERT_EQ(cvi::OperateSetValue(delay, kPtNoise, 1), 0);
    EXPECT_EQ(Val(delay, kPtAuxNoise), 1);
}

// The typed volts must be converted with the auxiliary channel's own scale: 1 V is code 11 at 2
// V/div, but would be 440 at CH1's 0.05.
TEST_F(PanelTest, AnAuxiliaryLevelOnAnotherChannelIsScaledForIt)
{
    data[TypeTrigger] = kTrigDelay;
    data[SourceAuxiliaire] = 2;
    data[Sensibilite[2]] = 9;  // 2 V/div against CH1's 0.05
    // A value other than 0 on the main channel, so that an edit landing on the wrong record would
    // show.
    data[NiveauTrigger[0]] = 7;
    Open();
    const int delay = TabOnglet[kTrigDelay];
    const double mainShown = Val(delay, kPtLevel);
    ASSERT_EQ(cvi::OperateSetValue(delay, kPtAuxLevel, 1.0), 0);  // 1 V on CH3
    EXPECT_EQ(ParamTrig.Voies[2].Niveau, 11);                     // 1 × 22 / 2, rounded
    EXPECT_EQ(ParamTrig.Voies[0].Niveau, 7);
    EXPECT_DOUBLE_EQ(Val(delay, kPtLevel), mainShown);
}

TEST_F(PanelTest, ASourceButtonSwitchesTheOtherOffAndLoadsItsChannel)
{
    // The panel starts on source 3, so pressing the second button has to put out the fourth.
    data[SourceTrigger] = 3;
    StoreChannel(1, 1, 2, 1, -11);
    Open();
    const int edge = TabOnglet[kTrigEdge];
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtSource + 1, 1), 0);
    EXPECT_EQ(Val(edge, kPtSource + 3), 0);
    EXPECT_EQ(Val(edge, kPtSource + 1), 1);
    EXPECT_EQ(ParamTrig.SourcePrincipale, 1);
    ExpectGroupColour(edge, false, 0x00A000);
    EXPECT_EQ(Val(edge, kPtFalling), 1);
    EXPECT_EQ(Val(edge, kPtCoupling), 2);
    EXPECT_EQ(Val(edge, kPtNoise), 1);
    // Code -11 is minus half the channel's scale.
    EXPECT_DOUBLE_EQ(Val(edge, kPtLevel), -11 * Scale(1) / 22);
    // Operating the lit button would turn it off; it is lit again, because a group must keep one
    // source.
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtSource + 1, 0), 0) << "pressing the lit button again";
    EXPECT_EQ(Val(edge, kPtSource + 1), 1);
}

TEST_F(PanelTest, TheTvLineStaysWithinThe525LineStandard)
{
    data[TypeTrigger] = kTrigTv;
    data[StandardTV] = 1;
    data[LigneTV] = 600;
    Open();
    const int tv = TabOnglet[kTrigTv];
    EXPECT_EQ(Val(tv, kPtTvLine), 600);
    std::string item;
    cvi::GetLabelFromIndex(tv, kPtTvStandard, 0, item);
    EXPECT_EQ(item, "525 Lines");
    // Changing to the shorter standard brings the line already set down to 525, in the record as
    // well as on the page.
    ASSERT_EQ(cvi::OperateSetValue(tv, kPtTvStandard, 0), 0);
    EXPECT_EQ(ParamTrig.LigneTV, 525);
    EXPECT_EQ(Val(tv, kPtTvLine), 525);
    // The limit also applies to a line typed afterwards.
    ASSERT_EQ(cvi::OperateSetValue(tv, kPtTvLine, 600), 0);
    EXPECT_EQ(ParamTrig.LigneTV, 525);
    EXPECT_EQ(Val(tv, kPtTvLine), 525);
    // Back in the longer standard the same 600 is kept, so the limit follows the standard and is
    // not left at 525.
    ASSERT_EQ(cvi::OperateSetValue(tv, kPtTvStandard, 1), 0);
    ASSERT_EQ(cvi::OperateSetValue(tv, kPtTvLine, 600), 0);
    EXPECT_EQ(ParamTrig.LigneTV, 600);
}

// The pages share one hold-off field, but each has its own control, which catches up when a page
// switch refreshes the pages.
TEST_F(PanelTest, OneHoldoffIsSharedByEveryPage)
{
    Open();
    ASSERT_EQ(cvi::OperateSetValue(TabOnglet[kTrigEdge], kPtHoldoff, 990.0), 0);
    EXPECT_EQ(ParamTrig.Holdoff, 99);
    EXPECT_DOUBLE_EQ(Val(TabOnglet[kTrigPulse], kPtHoldoff), 40) << "until the next refresh";
    ASSERT_EQ(cvi::OperateSelectTab(frame, ParamTrigTabCtrl, TabOnglet[kTrigPulse]), 0);
    EXPECT_DOUBLE_EQ(Val(TabOnglet[kTrigPulse], kPtHoldoff), 990);
    // 2000 ns is 200 counts, so this control changes to 2 µs.
    ASSERT_EQ(cvi::OperateSetValue(TabOnglet[kTrigPulse], kPtHoldoff, 2000.0), 0);
    EXPECT_EQ(ParamTrig.Holdoff, 200);
    EXPECT_EQ(Text(TabOnglet[kTrigPulse], kPtHoldoff), kMicro);
}

// The level shown and the level sent must use one scale, here the memory's 2 V/div.
TEST_F(PanelTest, ATriggerLevelTypedOnAMemoryChannelIsSentInTheVoltsShown)
{
    data[SourceTrigger] = 1;
    data[Sensibilite[1]] = 7;  // the live CH2 at 0.5 V/div
    data[MemoireAffichee[1]] = 1;
    memoryScale[1] = 2.0;      // MEM2 recorded at 2 V/div
    Open();
    const int edge = TabOnglet[kTrigEdge];
    ASSERT_EQ(cvi::OperateSetValue(edge, kPtLevel, 3.0), 0);  // 3 V typed
    // 3 * 22 / 2 = 33, and sending turns it back into 33 * 2 / 22 = 3 V. At the live 0.5 V/div,
    // code 33 would go out as 0.75 V.
    EXPECT_EQ(ParamTrig.Voies[1].Niveau, 33);
    sim.Instrument().ClearTranscript();
    ASSERT_EQ(cvi::OperateCommit(frame, kFrameApply), 0);
    EXPECT_EQ(Received(3), Join({{":TRIG:LEV 3.000000"}, Arm("EDGE")}));
}

} // namespace

namespace {

// With the scope panel's own conversions, a level typed on a channel goes out at the scale the
// level control showed: a memory trace's own; the input's beside a math function in the column
// (the box triggers on the input).
TEST_F(PanelTest, WithTheScopePanelsConversionsALevelGoesOutAsShown)
{
    // Replaces the conversions in use before anything is opened, so that the control and the
    // command both go through the scope panel's.
    NiveauxTrigger() = NiveauxScope();
    data[SourceTrigger] = 1;
    data[Sensibilite[1]] = 7;
    // The trace's index 9 differs from the live input's 7, so that the two scales can be told
    // apart.
    ScopeState().dataTrace[1].IndexSensibilite = 9;
    ScopeState().dataTrace[1].CoefSonde = 1;
    ScopeState().sensibFct[1] = 4.0;
    // Taken before the loop sets the memory or math flag, so it is the scale of the live input.
    const double live = EchelleTrigVoie(1);
    struct Case {
        const char* column;
        int memory, math;
        bool liveScale;
    } const cases[] = {{"memory trace", 1, 0, false}, {"math function", 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        data[MemoireAffichee[1]] = c.memory;
        data[MathActive[1]] = c.math;
        const double shown = EchelleTrigVoie(1);
        EXPECT_EQ(shown == live, c.liveScale);
        Open();
        const int edge = TabOnglet[kTrigEdge];
        // The step is read from the control itself, so ten of them must give code 10 whatever the
        // scale.
        double step = 0;
        cvi::GetCtrlAttribute(edge, kPtLevel, cvi::ATTR_INCR_VALUE, step);
        ASSERT_GT(step, 0);
        ASSERT_EQ(cvi::OperateSetValue(edge, kPtLevel, 10 * step), 0);  // ten steps typed
        EXPECT_EQ(ParamTrig.Voies[1].Niveau, 10);
        sim.Instrument().ClearTranscript();
        ASSERT_EQ(cvi::OperateCommit(frame, kFrameApply), 0);
        const Commands got = Received(3);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), ":TRIG:LEV " + Volts(10, shown));
        // Checks that the two scales really give different texts; otherwise the comparison before
        // it would prove nothing for the memory trace.
        if (!c.liveScale) {
            EXPECT_NE(got.front(), ":TRIG:LEV " + Volts(10, live));
        }
        // Apply leaves the panel open, so it is closed here before the next case opens its own.
        cvi::OperateCommit(frame, kFrameCancel);
        // Apply stored code 10 in `data`. Without this reset the next case would type the same
        // code, find no difference and send no level.
        data[NiveauTrigger[1]] = 0;
    }
}

} // namespace

namespace {

// Goes through the button's entry in ScopeParts instead of calling OuvrirPanelParamTrig, which
// checks that InstallParamTrig has connected the two.
TEST_F(PanelTest, TheScopePanelsAdvancedTriggerButtonOpensIt)
{
    InstallParamTrig();
    data[TypeTrigger] = kTrigPulse;
    ScopeParts().ParamTrigger();
    const int f = ScopeState().FenPrinc[kPanelParamTrig];
    ASSERT_GT(f, 0);
    EXPECT_EQ(cvi::Popups(), std::vector<int>{f});
    // Open was not used, so `frame` is set by hand for Active.
    frame = f;
    EXPECT_EQ(Active(), TabOnglet[kTrigPulse]);
    // Undoes the installation, which is shared state and would otherwise reach later tests.
    ResetScopeParts();
}

} // namespace
