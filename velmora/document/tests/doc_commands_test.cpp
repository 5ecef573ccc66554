// The document's own commands: enable and check rules, the dialogs they run
// through the installed dialogs, the colour rules, the Trigger Property apply
// and the close prompt.
#include "capture_fixture.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "doc_strings.h"
#include "model_options_image.h"
#include "port_threshold.h"

#include "platform/command_router.h"
#include "platform/ui_call.h"

#include <QCoreApplication>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace capture_test;

namespace {

// The longest time a test pumps messages while it waits for a replay to end.
constexpr int kRunTimeoutMs = 60000;
// Compared character by character with the prompt, line break included.
constexpr const char* kFileChangedText = "The file has changed!\r\nDo you want to save it before exiting?";

using velmora_test::MakeOptions;

// Records, in one list, every call the document makes of its dialogs and of the main frame.
struct CallLog {
    // The dialogs, the frame and the views write to the same list, so a test can check the order
    // of calls across all three.
    std::vector<std::string> calls;
    void Add(std::string s) { calls.push_back(std::move(s)); }
};

// Stands in for the user: ok chooses between OK and Cancel, and the other public fields hold what
// the user would have entered.
class FakeDialogs : public IDocumentDialogs {
public:
    explicit FakeDialogs(CallLog& log) : m_log(log) {}
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    bool RunSetupDialog(CVelmoraDoc&, int kind) override
    {
        m_log.Add("setup " + std::to_string(kind));
        return ok;
    }
    bool RunSignalFilterDialog(CVelmoraDoc&) override
    {
        m_log.Add("signal filter");
        return ok;
    }
    bool RunColorSheet(CVelmoraDoc&, const std::string& caption) override
    {
        m_log.Add("color sheet " + caption);
        return ok;
    }
    bool RunNoiseFilterDialog(CVelmoraDoc&, bool& changed) override
    {
        m_log.Add("noise filter");
        // Set even when ok is false, so a test can pair a changed selection with Cancel.
        changed = noiseChanged;
        return ok;
    }
    bool RunTriggerPropertySheet(CVelmoraDoc&, const std::string& caption, int page, CTriggerSheetValues& v) override
    {
        m_log.Add(caption + " page " + std::to_string(page));
        // An empty queue answers as Cancel. This also ends a sheet that the document reopens after
        // a correction, so one queued entry gives one OK followed by one Cancel.
        if (sheets.empty())
            return false;
        v = sheets.front();
        sheets.pop_front();
        return true;
    }
    bool RunCustomizeSheet(CVelmoraDoc&, const std::string& caption, CCustomizeValues& v) override
    {
        m_log.Add("customize " + caption);
        // On Cancel the caller's values stay as they were, as with a real sheet.
        if (ok)
            v = customize;
        return ok;
    }
    void ApplyCustomizeShortcuts() override { m_log.Add("shortcuts"); }
    void WriteCommonSettings() override { m_log.Add("common settings"); }
    void WriteToolbarSettings() override { m_log.Add("toolbar settings"); }
    void ApplyAutoSavePage(CVelmoraDoc& doc) override
    {
        // Writes down the switch as it stands at the time of the call, which shows whether the
        // Auto Save command has already run.
        m_log.Add(std::string("auto save page, switch ") + (doc.GetAutoSave().enabled ? "on" : "off"));
    }

    bool ok = true;
    bool noiseChanged = false;
    std::deque<CTriggerSheetValues> sheets; // one per run of the sheet; Cancel when none is left
    CCustomizeValues customize;

private:
    CallLog& m_log;
};

// Logs the text and list updates sent to the main frame. Clearing mainFrame plays a program
// without a main window.
class FrameHost : public RecordingCaptureHost {
public:
    explicit FrameHost(CallLog& log) : m_log(log) {}
    bool HasMainFrame() const override { return mainFrame; }
    void FillZoomPercentList() override { m_log.Add("zoom percent list"); }
    void FillZoomTimeList() override { m_log.Add("zoom time list"); }
    // The zoom value is left out of the log; only the fact and the place of the call count.
    void UpdateZoomText(double) override { m_log.Add("zoom text"); }
    void UpdateIndexModeButton() override { m_log.Add("index mode button"); }
    void LoadToolbarState() override { m_log.Add("toolbars"); }
    void EnableFontSizeBox(bool on) override { m_log.Add(std::string("font box ") + (on ? "on" : "off")); }
    void SetItemHeightText(const std::string& t) override { m_log.Add("item height " + t); }
    void SetFontSizeText(const std::string& t) override { m_log.Add("font size " + t); }
    void SetTriggerCountText(const std::string& t) override { m_log.Add("count " + t); }
    void SetTriggerPositionText(const std::string& t) override { m_log.Add("position " + t); }
    void SetTriggerPageText(const std::string& t) override { m_log.Add("pages " + t); }
    void SetTriggerDelayText(const std::string& t) override { m_log.Add("delay " + t); }
    void RefreshTriggerBoxes(CVelmoraDoc&) override { m_log.Add("trigger boxes"); }
    void RefreshDelayBox(CVelmoraDoc&) override { m_log.Add("delay box"); }
    void SetPacketListDoc(CVelmoraDoc&) override { m_log.Add("packet list"); }
    bool mainFrame = true;

private:
    CallLog& m_log;
};

// A view that records the hints it is sent and the calls it gets.
class RecordingView : public CDocView, public IWaveViewOps, public IListViewOps {
public:
    // The kind decides which updates the document sends to this view; the class offers both the
    // wave and the list operations, whatever its kind.
    RecordingView(DocViewKind kind, CallLog& log) : m_kind(kind), m_log(log) {}
    DocViewKind GetViewKind() const override { return m_kind; }
    // Hints are kept per view and not in the shared log, so a test can tell which view was told
    // what.
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { hints.push_back(hint); }
    void InvalidateView() override { m_log.Add("invalidate"); }
    void SetIndexMode(int mode) override { m_log.Add("index mode " + std::to_string(mode)); }
    void RefreshWave() override { m_log.Add("refresh wave"); }
    void RedrawBuffer() override { m_log.Add("redraw buffer"); }
    // Sets the wave display event at once, as there is nothing to draw. It goes through m_doc, so
    // a test whose view can get this call has to set m_doc first.
    void RedrawAfterData() override { m_doc->SetViewEvent(CDisplayEvents::kWaveDisplay, true); }
    std::vector<int> hints;
    CVelmoraDoc* m_doc = nullptr;

private:
    DocViewKind m_kind;
    CallLog& m_log;
};

// Puts the fake dialogs, the logging frame and a message box handler in place of the real ones, so
// that commands run to their end without a user.
class DocCommandsTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static and not locals of this method.
        static int argc = 1;
        static char name[] = "doc_commands_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        CaptureFixture::SetUp();
        // Set after the base fixture's own set-up, so that m_frame is the host the documents of
        // these tests talk to.
        SetCaptureHost(&m_frame);
        SetDocumentDialogs(&m_dialogs);
        // No box opens: the request is kept for the test to inspect, and the answer is whatever
        // m_answer holds at that moment.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_requests.push_back(r);
            return m_answer;
        });
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away.
        SetDocumentDialogs(nullptr);
        CaptureFixture::TearDown();
        // The application object was made first and goes last, after the base fixture has cleaned
        // up.
        m_app.reset();
    }
    // The state the document's rule gives a command: nullopt when the rule leaves it alone.
    static std::optional<bool> EnableOf(const CVelmoraDoc& doc, unsigned id)
    {
        // A fresh CCmdUI remembers whether Enable was called at all, which separates a rule that
        // says "on" from one that says nothing.
        plat::CCmdUI ui(id);
        doc.UpdateCommandUI(ui);
        return ui.WasEnableSet() ? std::optional<bool>(ui.IsEnabled()) : std::nullopt;
    }
    void UseModel(int ramSizes, bool reducedRates)
    {
        // The lambda is stored and called after this method has returned, so it captures its
        // values by copy. With reducedRates set, the model reports loaded options with option 16
        // on, which gives the shorter list of 16 clock rates.
        param_tables::SetModelSource([=] {
            param_tables::ModelInfo info;
            info.family = 4;
            info.ramSizeChoices = ramSizes;
            info.optionsLoaded = reducedRates;
            info.option16 = reducedRates ? 1 : 0;
            return info;
        });
    }

    std::unique_ptr<QCoreApplication> m_app;
    // Declared before m_dialogs and m_frame: members are built in order of declaration, and both
    // take a reference to it.
    CallLog m_log;
    FakeDialogs m_dialogs{m_log};
    FrameHost m_frame{m_log};
    std::vector<plat::MessageBoxRequest> m_requests;
    int m_answer = plat::IDOK;
};

// ---------------------------------------------------------------- enable rules

TEST_F(DocCommandsTest, EnableRulesFollowTheDocumentState)
{
    using Opt = std::optional<bool>;
    // The third value, untouched, means that the document leaves the state to whichever target
    // comes next.
    const Opt on = true, off = false, untouched = std::nullopt;
    struct Case {
        const char* what;
        std::function<void(CVelmoraDoc&)> set;
        bool options;         // model options loaded (with the switches below)
        // Switches 2, 10 and 11 of the model options. They have no effect while options is false.
        int opt2, opt10, opt11;
        int ramSizes = 9;
        bool reducedRates = false;
        unsigned id;
        Opt expected;
    };
    // Only the flag is set; no capture is started.
    auto run = [](CVelmoraDoc& d) { d.m_bRunning = true; };
    // Index 0 is the wave search, 1 the pulse search and 2 the list search.
    auto find = [](int i) { return [i](CVelmoraDoc& d) { d.m_bFindOpen[static_cast<size_t>(i)] = true; }; };
    // Both settings are needed: the type says which compression is used, and the first setting
    // turns it on.
    auto compress = [](CVelmoraDoc& d) { d.GetParam().SetCompression(1); d.GetParam().SetCompressionType(1); };
    auto ram = [](int i, bool comp) {
        return [=](CVelmoraDoc& d) {
            d.GetParam().SetRamSizeIndex(i);
            if (comp) { d.GetParam().SetCompression(1); d.GetParam().SetCompressionType(1); }
        };
    };
    auto rate = [](int hz) { return [=](CVelmoraDoc& d) { d.GetParam().SetInternalFrequency(hz); }; };
    auto percent = [](int p) { return [=](CVelmoraDoc& d) { d.GetParam().SetTriggerPercent(p); }; };
    auto nothing = [](CVelmoraDoc&) {};
    auto data = [](CVelmoraDoc& d) { d.SetHasData(true); };
    // The columns are text, preparation, options loaded, switches 2, 10 and 11, number of RAM
    // sizes, reduced rates, command and expected state. As an example, with 9 sizes the top index
    // is 8, so up is on at 7; with compression type 1 the top is 7, so up is off there.
    const std::vector<Case> cases = {
        {"setup idle", nothing, false, 0, 0, 0, 9, false, ID_CHANNELS_SETUP, on},
        {"setup running", run, false, 0, 0, 0, 9, false, ID_SAMPLING_SETUP, off},
        {"setup wave find", find(0), false, 0, 0, 0, 9, false, ID_CHANNELS_SETUP, off},
        {"setup pulse find", find(1), false, 0, 0, 0, 9, false, ID_SAMPLING_SETUP, off},
        {"setup list find", find(2), false, 0, 0, 0, 9, false, ID_CHANNELS_SETUP, off},
        {"signal filter idle", nothing, false, 0, 0, 0, 9, false, ID_SIGNAL_FILTER, on},
        {"signal filter compression 1", compress, false, 0, 0, 0, 9, false, ID_SIGNAL_FILTER, off},
        {"signal filter compression 2", [](CVelmoraDoc& d) { d.GetParam().SetCompression(1); d.GetParam().SetCompressionType(2); },
         false, 0, 0, 0, 9, false, ID_SIGNAL_FILTER, on},
        {"signal filter stacked", [](CVelmoraDoc& d) { d.GetParam().GetStackedUnits().m_bEnabled = 1; },
         false, 0, 0, 0, 9, false, ID_SIGNAL_FILTER, off},
        {"customize idle", nothing, false, 0, 0, 0, 9, false, ID_CUSTOMIZE, untouched},
        {"customize running", run, false, 0, 0, 0, 9, false, ID_CUSTOMIZE, off},
        {"colour running", run, false, 0, 0, 0, 9, false, ID_COLOR_SETTING, off},
        // RAM size: 9 sizes; compression type 1 lowers the top index to 7.
        {"ram up at 7", ram(7, false), false, 0, 0, 0, 9, false, ID_RAM_SIZE_UP, on},
        {"ram up at 8", ram(8, false), false, 0, 0, 0, 9, false, ID_RAM_SIZE_UP, off},
        {"ram up at 7 compressed", ram(7, true), false, 0, 0, 0, 9, false, ID_RAM_SIZE_UP, off},
        {"ram down at 8 compressed", ram(8, true), false, 0, 0, 0, 9, false, ID_RAM_SIZE_DOWN, off},
        {"ram down at 8", ram(8, false), false, 0, 0, 0, 9, false, ID_RAM_SIZE_DOWN, on},
        {"ram down at 0", ram(0, false), false, 0, 0, 0, 9, false, ID_RAM_SIZE_DOWN, off},
        {"ram up running", [](CVelmoraDoc& d) { d.m_bRunning = true; }, false, 0, 0, 0, 9, false, ID_RAM_SIZE_UP, off},
        // Internal clock: the top rate depends on the model's 16 or 18 rates.
        {"clock up 18 rates below top", rate(150000000), false, 0, 0, 0, 9, false, ID_CLOCK_UP, on},
        {"clock up 18 rates at top", rate(200000000), false, 0, 0, 0, 9, false, ID_CLOCK_UP, off},
        {"clock up 16 rates at 100M", rate(100000000), false, 0, 0, 0, 9, true, ID_CLOCK_UP, off},
        {"clock up 16 rates at 80M", rate(80000000), false, 0, 0, 0, 9, true, ID_CLOCK_UP, on},
        {"clock down at 100 Hz", rate(100), false, 0, 0, 0, 9, false, ID_CLOCK_DOWN, off},
        {"clock down at 500 Hz", rate(500), false, 0, 0, 0, 9, false, ID_CLOCK_DOWN, on},
        {"clock down external", [](CVelmoraDoc& d) { d.GetParam().SetInternalFrequency(500); d.GetParam().SetClockMode(2); },
         false, 0, 0, 0, 9, false, ID_CLOCK_DOWN, off},
        {"clock up trigger module", [](CVelmoraDoc& d) { d.GetParam().SetTriggerModuleActive(true); },
         false, 0, 0, 0, 9, false, ID_CLOCK_UP, off},
        // Trigger position: untouched without options; 10..90 or 0..100 with them.
        {"position up no options", percent(100), false, 0, 0, 0, 9, false, ID_TRIGGER_POS_UP, untouched},
        {"position down no options", percent(0), false, 0, 0, 0, 9, false, ID_TRIGGER_POS_DOWN, untouched},
        {"position up no options running", run, false, 0, 0, 0, 9, false, ID_TRIGGER_POS_UP, off},
        {"position up at 90", percent(90), true, 0, 0, 0, 9, false, ID_TRIGGER_POS_UP, off},
        {"position up at 89", percent(89), true, 0, 0, 0, 9, false, ID_TRIGGER_POS_UP, on},
        {"position up at 99 option 10", percent(99), true, 0, 1, 0, 9, false, ID_TRIGGER_POS_UP, on},
        {"position up at 100 option 10", percent(100), true, 0, 1, 0, 9, false, ID_TRIGGER_POS_UP, off},
        {"position down at 10", percent(10), true, 0, 0, 0, 9, false, ID_TRIGGER_POS_DOWN, off},
        {"position down at 1 option 10", percent(1), true, 0, 1, 0, 9, false, ID_TRIGGER_POS_DOWN, on},
        {"position down at 0 option 10", percent(0), true, 0, 1, 0, 9, false, ID_TRIGGER_POS_DOWN, off},
        // Bars need data, no run and no open search.
        {"add bar without data", nothing, false, 0, 0, 0, 9, false, ID_ADD_BAR, off},
        {"add bar with data", data, false, 0, 0, 0, 9, false, ID_ADD_BAR, on},
        {"delete bar with data and find", [](CVelmoraDoc& d) { d.SetHasData(true); d.m_bFindOpen[1] = true; },
         false, 0, 0, 0, 9, false, ID_DELETE_BAR, off},
        {"pulse width running", run, false, 0, 0, 0, 9, false, ID_PULSE_WIDTH_TRIGGER_MODULE, off},
        {"pulse width idle", nothing, false, 0, 0, 0, 9, false, ID_PULSE_WIDTH_TRIGGER_MODULE, on},
        {"analytic range no options", nothing, false, 0, 0, 0, 9, false, ID_SELECT_ANALYTIC_RANGE, on},
        {"analytic range option 11 off", nothing, true, 0, 0, 0, 9, false, ID_SELECT_ANALYTIC_RANGE, off},
        {"analytic range option 11 on", nothing, true, 0, 0, 1, 9, false, ID_SELECT_ANALYTIC_RANGE, on},
        {"noise filter no options", nothing, false, 0, 0, 0, 9, false, ID_NOISE_FILTER, off},
        {"noise filter option 2 off", nothing, true, 0, 0, 0, 9, false, ID_NOISE_FILTER, off},
        {"noise filter option 2 on", nothing, true, 1, 0, 0, 9, false, ID_NOISE_FILTER, untouched},
        {"noise filter option 2 on running", run, true, 1, 0, 0, 9, false, ID_NOISE_FILTER, off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseModel(c.ramSizes, c.reducedRates);
        // A default CModelOptions stands for options that were not loaded, which is not the same
        // as loaded options with the switches off: the analytic range is on in the first case and
        // off in the second.
        m_docHost.options = c.options ? MakeOptions({{2, c.opt2}, {10, c.opt10}, {11, c.opt11}}) : CModelOptions();
        CVelmoraDoc doc;
        // Set before the case's own preparation, so that the external clock case can replace it
        // with mode 2.
        doc.GetParam().SetClockMode(1);
        c.set(doc);
        EXPECT_EQ(EnableOf(doc, c.id), c.expected);
        // No run stands behind the flag, so it is dropped before the document is destroyed at the
        // end of the pass.
        doc.m_bRunning = false;
    }
}

TEST_F(DocCommandsTest, RoutedRulesTakePrecedenceOverTheFrameAndShowChecks)
{
    // Nine sizes make 8 the top index, which the first half of the test uses to have the document
    // refuse the command.
    UseModel(9, false);
    CVelmoraDoc doc;
    plat::CCommandTarget docTarget, frameTarget;
    doc.RegisterCommands(docTarget);
    bool frameRan = false;
    // The frame's rule always says "on", so a disabled state seen through the router can only come
    // from the document.
    frameTarget.OnCommand(ID_RAM_SIZE_UP, [&] { frameRan = true; }, [](plat::CCmdUI& ui) { ui.Enable(true); });
    frameTarget.OnCommand(ID_CUSTOMIZE, [] {}, [](plat::CCmdUI& ui) { ui.Enable(true); });
    // The order of the list is the order of asking: the document's target stands first, and the
    // frame is reached only when the document does not settle the matter.
    plat::CCommandRouter router([&] { return std::vector<const plat::CCommandTarget*>{&docTarget, &frameTarget}; });

    doc.GetParam().SetRamSizeIndex(8);
    EXPECT_FALSE(router.Update(ID_RAM_SIZE_UP).IsEnabled()); // the document's rule wins
    // A disabled command is not carried out, even though the frame has a handler for it.
    EXPECT_FALSE(router.Execute(ID_RAM_SIZE_UP));
    EXPECT_FALSE(frameRan);
    // At index 3 the document's rule enables the command but the document has no handler for it,
    // so execution passes on to the frame.
    doc.GetParam().SetRamSizeIndex(3);
    EXPECT_TRUE(router.Execute(ID_RAM_SIZE_UP)); // carried out by the frame
    EXPECT_TRUE(frameRan);
    EXPECT_TRUE(router.Update(ID_CUSTOMIZE).IsEnabled());    // untouched by the document: the frame decides
    doc.m_bRunning = true;
    EXPECT_FALSE(router.Update(ID_CUSTOMIZE).IsEnabled());
    doc.m_bRunning = false;

    EXPECT_FALSE(router.Update(ID_SELECT_ANALYTIC_RANGE).IsChecked());
    // This command is handled by the document itself, and the check mark follows the flag it
    // flips.
    ASSERT_TRUE(router.Execute(ID_SELECT_ANALYTIC_RANGE));
    EXPECT_TRUE(router.Update(ID_SELECT_ANALYTIC_RANGE).IsChecked());
}

// ---------------------------------------------------------------- handlers

TEST_F(DocCommandsTest, AnalyticRangeTwiceRestoresTheFlagAndResetsBothBars)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    RecordingView wave(DocViewKind::WaveView, m_log), list(DocViewKind::ListDataView, m_log);
    doc.AddView(&wave);
    doc.AddView(&list);
    doc.SetHasData(true);
    // The first pass switches the range on and the second switches it off; both must reset the
    // bars.
    for (bool expected : {true, false}) {
        // Moved away from the ends in each pass, so that the values checked below can only come
        // from the command.
        doc.SetBarPos(CBarList::kDataStartBar, 17);
        doc.SetBarPos(CBarList::kDataStopBar, 33);
        m_log.calls.clear();
        doc.OnSelectAnalyticRange();
        EXPECT_EQ(doc.IsAnalyticRange(), expected);
        EXPECT_EQ(doc.GetBarPos(CBarList::kDataStartBar), 0);
        EXPECT_EQ(doc.GetBarPos(CBarList::kDataStopBar), doc.GetRecordLength());
        EXPECT_EQ(m_log.calls, (std::vector<std::string>{"refresh wave", "redraw buffer", "packet list"}));
        // Only the last hint is compared, as the list view keeps its hints over both passes.
        EXPECT_EQ(list.hints.back(), HintBarsChanged);
    }
    // After two passes the flag is off. If the command still worked without a main window, it
    // would switch the flag on and the check below would fail.
    m_frame.mainFrame = false;
    doc.OnSelectAnalyticRange();
    EXPECT_FALSE(doc.IsAnalyticRange()); // no main window: nothing changes
}

TEST_F(DocCommandsTest, SignalFilterAndColourSettingUpdateTheirViews)
{
    CVelmoraDoc doc;
    // Two kinds of button view share the log: a single "invalidate" entry shows that only one of
    // them was asked to redraw.
    RecordingView pane(DocViewKind::ButtonEnableView, m_log), other(DocViewKind::ButtonView, m_log);
    doc.AddView(&pane);
    doc.AddView(&other);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        m_dialogs.ok = ok;
        m_log.calls.clear();
        pane.hints.clear();
        doc.OnSignalFilter();
        doc.OnColorSetting();
        // The redraw stands between the two dialogs, which ties it to the signal filter and not to
        // the colour sheet.
        std::vector<std::string> expected = {"signal filter"};
        if (ok)
            expected.push_back("invalidate"); // only the per-row panes
        expected.push_back("color sheet Color Setting");
        EXPECT_EQ(m_log.calls, expected);
        // The two commands together send exactly one hint, whatever the answer.
        EXPECT_EQ(pane.hints, std::vector<int>{HintDisplayChanged}); // sent after OK and Cancel
    }
}

TEST_F(DocCommandsTest, NoiseFilterReplaysOnlyAfterAChangedSelectionWithData)
{
    struct Case {
        bool ok, changed, data, replays;
    };
    // A replay needs OK, a changed selection and data, all three. The first case has them all, and
    // each of the others lacks one.
    for (const Case& c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, true, false},
                          Case{true, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.ok << c.changed << c.data);
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        RecordingView wave(DocViewKind::WaveView, m_log);
        // The view answers the redraw of a replay through this pointer, so it is set before the
        // command runs.
        wave.m_doc = &doc;
        doc.AddView(&wave);
        doc.SetHasData(c.data);
        m_dialogs.ok = c.ok;
        m_dialogs.noiseChanged = c.changed;
        // The frame lives through all passes and its counter only grows, so the end of a run is
        // seen as an increase over this value.
        const int ends = m_frame.runEnds.load();
        doc.OnNoiseFilter();
        // A short replay may be over before this line runs, so either a living thread or a new run
        // end counts as a start.
        EXPECT_EQ(doc.IsCaptureThreadAlive() || m_frame.runEnds.load() > ends, c.replays);
        if (c.replays)
            ASSERT_TRUE(plat::WaitPumping([&] { return m_frame.runEnds.load() > ends && !doc.IsCaptureThreadAlive(); },
                                          kRunTimeoutMs));
        else
            EXPECT_FALSE(doc.IsReplay());
        // The view is declared after the document and is destroyed before it, so it is taken off
        // the document's list first.
        doc.RemoveView(&wave);
    }
}

TEST_F(DocCommandsTest, CustomizeAppliesItsStepsInOrderThenRefreshes)
{
    plat::CProfile& profile = *plat::CProfile::Default();
    // This stored mode is what the top pane is given after OK, seen in the log as "index mode 1".
    profile.WriteInt("AreaDataMode", "IndexMode", 1);
    struct Case {
        const char* what;
        bool ok;
        int height, font;
        int hint;
    };
    // The document starts with height 26 and font size 12. Height 30 asks for the row height hint,
    // an unchanged 26 only for the display hint, and the values beside Cancel must not reach the
    // document.
    for (const Case& c : {Case{"ok, new height", true, 30, 12, HintRowHeightChanged},
                          Case{"ok, nothing changed", true, 26, 12, HintDisplayChanged},
                          Case{"cancel", false, 40, 20, HintDisplayChanged}}) {
        SCOPED_TRACE(c.what);
        CVelmoraDoc doc;
        doc.SetItemHeight(26);
        doc.SetFontSize(12);
        // An existing folder, so that the Auto Save command that runs within the apply has nothing
        // to create.
        doc.GetAutoSave().folder = m_dir.string();
        RecordingView top(DocViewKind::TopPane, m_log), list(DocViewKind::ListDataView, m_log);
        doc.AddView(&top);
        doc.AddView(&list);
        m_dialogs.ok = c.ok;
        m_dialogs.customize = {true, false, true, true, true, c.height, c.font};
        m_log.calls.clear();
        doc.OnCustomize();
        std::vector<std::string> expected = {"customize Customize"};
        if (c.ok) {
            // The Auto Save command has inverted the switch when the page's apply runs.
            for (const char* s : {"shortcuts", "common settings", "index mode button", "toolbar settings",
                                  "auto save page, switch on", "toolbars", "font box on"})
                expected.push_back(s);
            expected.push_back("item height " + std::to_string(c.height));
            expected.push_back("font size " + std::to_string(c.font));
            // Both views offer SetIndexMode and share the log, so the single entry shows that the
            // list view was passed over.
            expected.push_back("index mode 1"); // top panes only
        }
        // The two zoom updates come last and also follow Cancel.
        expected.push_back("zoom time list");
        expected.push_back("zoom text");
        EXPECT_EQ(m_log.calls, expected);
        EXPECT_EQ(list.hints, std::vector<int>{c.hint});
        // Mode 0 gives the height as stored, without the adjustment that mode 1 makes.
        EXPECT_EQ(doc.GetItemHeight(0), c.ok ? c.height : 26);
        if (c.ok) {
            // Written under "setting" as stored; read back under "Setting" by the Common Setup page.
            EXPECT_EQ(profile.GetInt("Setting", "scroll", 0), 1);
            // The stored height is compared only in the pass that changes it.
            if (c.hint == HintRowHeightChanged) {
                EXPECT_EQ(profile.GetInt("Setting", "ItemHeight", 0), c.height);
            }
            EXPECT_EQ(profile.GetInt("WaveGridline", "grid", -1), 1);
            EXPECT_EQ(profile.GetInt("WaveAutoClose", "auto", -1), 0);
            EXPECT_TRUE(doc.UseFontSize());
        }
    }
}

TEST_F(DocCommandsTest, AutoSaveMakesItsFolderThenInvertsTheSwitch)
{
    namespace fs = std::filesystem;
    const std::string dir = m_dir.string();
    // Two levels are missing, Run and One, so making only the last one would fail.
    const std::string missing = dir + "/Run/One";
    const std::string blocked = dir + "/file/sub"; // below a plain file: cannot be made
    std::ofstream(dir + "/file") << "x";
    // Returned by value, so that one call can be asked for both the enabled state and the check
    // mark.
    auto ui = [](const CVelmoraDoc& d) {
        plat::CCmdUI state(ID_AUTO_SAVE);
        d.UpdateCommandUI(state);
        return state;
    };
    struct Case {
        const char* what;
        std::string folder;
        bool enabledBefore;
        std::string folderAfter; // empty: the defaults' folder
        bool enabledAfter;
    };
    // In the last case the folder cannot be made, so folder and prefix go back to the defaults and
    // the switch ends on. It was on before, so inverting the old value alone would have given off.
    for (const Case& c : {Case{"existing folder, off", dir, false, dir, true},
                          Case{"existing folder, on", dir, true, dir, false},
                          Case{"missing folder made level by level", missing, false, missing, true},
                          Case{"folder that cannot be made", blocked, true, "", true}}) {
        SCOPED_TRACE(c.what);
        CVelmoraDoc doc;
        doc.GetAutoSave().folder = c.folder;
        // A marker: it survives when the folder can be used and turns into "LA" when the defaults
        // are taken.
        doc.GetAutoSave().prefix = "Mine";
        doc.GetAutoSave().enabled = c.enabledBefore;
        ASSERT_TRUE(ui(doc).IsEnabled());
        EXPECT_EQ(ui(doc).IsChecked(), c.enabledBefore);
        doc.OnAutoSave();
        EXPECT_EQ(doc.GetAutoSave().enabled, c.enabledAfter);
        EXPECT_EQ(ui(doc).IsChecked(), c.enabledAfter);
        if (c.folderAfter.empty()) {
            // A fresh object supplies the expected folder, so the test does not depend on what the
            // default path is.
            CAutoSaveSetting defaults;
            EXPECT_EQ(doc.GetAutoSave().folder, defaults.folder);
            EXPECT_EQ(doc.GetAutoSave().prefix, "LA");
        } else {
            EXPECT_EQ(doc.GetAutoSave().folder, c.folderAfter);
            // Proves that the folder is on disk, not merely named in the setting.
            EXPECT_TRUE(fs::is_directory(c.folderAfter));
            EXPECT_EQ(doc.GetAutoSave().prefix, "Mine");
        }
    }
    CVelmoraDoc running;
    running.m_bRunning = true;
    EXPECT_FALSE(ui(running).IsEnabled());
}

TEST_F(DocCommandsTest, SetupDialogsRunByKind)
{
    CVelmoraDoc doc;
    // Channels Setup runs the dialog of kind 2 and Sampling Setup that of kind 1, in the reverse
    // of the order in which the kinds are numbered.
    doc.OnChannelsSetup();
    doc.OnSamplingSetup();
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"setup 2", "setup 1"}));
}

// ---------------------------------------------------------------- colours

TEST_F(DocCommandsTest, ContrastRuleAndDominantComponent)
{
    struct Case {
        // Colours are 0x00BBGGRR: red is the lowest byte. When both colours share the dominant
        // component, the result takes 0 for it if the reference has more than 127 there and 255
        // otherwise; a strong green or blue reference also clears red. So 0xFF8080 on white loses
        // blue and red and becomes 0x008000.
        uint32_t ref, in, out;
    };
    const Case cases[] = {
        {0x000000, 0xFF0000, 0xFF0000}, // black is dominant blue (tie): blue raised to 255
        {0x000000, 0x00FF00, 0x00FF00}, // a green trace keeps its colour
        {0xFFFFFF, 0x80FF80, 0x80FF80}, // dominant green against dominant blue: unchanged
        {0xFFFFFF, 0xFF8080, 0x008000}, // blue and red cleared
        {0x0000C0, 0x000040, 0x000000}, // both red, ref red above 127: red 0
        {0x000040, 0x000080, 0x0000FF}, // both red, ref red 64: red 255
        {0x00C000, 0x208040, 0x200000}, // both green (ref strong): green and red cleared
        {0x004000, 0x105020, 0x10FF20}, // both green (ref weak): green 255
        {0x7F7F7F, 0x404040, 0xFF4040}, // greys are blue by the tie rule; ref blue 127: blue 255
    };
    // The result is 1 for red, 2 for green and 3 for blue. A tie goes to the higher number, so
    // black, white and the greys all count as blue.
    EXPECT_EQ(CVelmoraDoc::DominantComponent(0x000000), 3);
    EXPECT_EQ(CVelmoraDoc::DominantComponent(0x0000FF), 1);
    EXPECT_EQ(CVelmoraDoc::DominantComponent(0x00FFFF), 2); // red = green: green
    EXPECT_EQ(CVelmoraDoc::DominantComponent(0xFFFF00), 3); // green = blue: blue
    EXPECT_EQ(CVelmoraDoc::DominantComponent(0xFF00FF), 3); // red = blue: blue
    for (const Case& k : cases) {
        uint32_t c = k.in;
        // The result is true even when the colour is left as it was.
        EXPECT_TRUE(CVelmoraDoc::MakeContrastColor(k.ref, c));
        EXPECT_EQ(c, k.out) << std::hex << k.ref << " " << k.in;
    }
    uint32_t c = 0xAB404040; // the top byte is cleared when the colour is written back
    // Grey 0x80 is 128, just above the limit of 127, so blue and red are cleared. The table's
    // 0x7F7F7F row has the other side of that limit, where blue is raised to 255.
    CVelmoraDoc::MakeContrastColor(0x808080, c);
    EXPECT_EQ(c, 0x004000u);
}

TEST_F(DocCommandsTest, AdjustOperationsRewriteTheProfileColours)
{
    plat::CProfile& p = *plat::CProfile::Default();
    // White counts as a strong blue, so the wave colours that are also dominated by blue lose
    // their blue and red.
    p.WriteInt("CustomColor", "BKWaveClr", 0xFFFFFF);
    // Only a marker: the text colours are the inverse of the background and do not depend on the
    // old value.
    p.WriteInt("CustomColor", "WaveBusTextClr", 0x123456);
    p.WriteInt("CustomColor", "CURSOR", 0xFF8080);
    p.WriteInt("CustomColor", "BKListClr1", 0x0000C0);
    p.WriteInt("CustomColor", "BKListClr2", 0xC00000);
    p.WriteInt("CustomColor", "ListTextClr", 0x000080);
    CVelmoraDoc doc;
    doc.AdjustWaveColors();
    doc.AdjustListColors();
    EXPECT_EQ(p.GetInt("CustomColor", "WaveBusTextClr", -1), 0x000000); // inverse of the background
    EXPECT_EQ(p.GetInt("CustomColor", "TimeClr", -1), 0x000000);
    EXPECT_EQ(p.GetInt("CustomColor", "CURSOR", -1), 0x008000);
    // GRID was never written here, so the adjustment starts from its default colour and stores the
    // result.
    EXPECT_EQ(p.GetInt("CustomColor", "GRID", -1), 0x00C000);       // default grey, blue by the tie
    EXPECT_EQ(p.GetInt("CustomColor", "WaveBusClr", -1), 0x008000); // green on blue: unchanged
    // 0x000080 is red like BKListClr1 (strong): red 0; then black is blue like BKListClr2: blue 0.
    EXPECT_EQ(p.GetInt("CustomColor", "ListTextClr", -1), 0x000000);
}

TEST_F(DocCommandsTest, AutoColourRunsAfterNewDocumentOnlyWhenSwitchedOn)
{
    plat::CProfile& p = *plat::CProfile::Default();
    // The inverse of black is white, which is the TimeClr expected once the adjustment has run.
    p.WriteInt("CustomColor", "BKWaveClr", 0x000000);
    for (int autoclr : {0, 1}) {
        SCOPED_TRACE(autoclr);
        p.WriteInt("CustomColor", "autoclr", autoclr);
        // Written again in each pass, because the profile outlives the document and would carry
        // over the result of the pass before.
        p.WriteInt("CustomColor", "TimeClr", 0x123456);
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(p.GetInt("CustomColor", "TimeClr", -1), autoclr ? 0xFFFFFF : 0x123456);
    }
}

TEST_F(DocCommandsTest, ItemHeightByMode)
{
    CVelmoraDoc doc;
    struct Case {
        int height, mode, expected;
    };
    // Only mode 1 adjusts the height: a stored 25 is given as 26, while 26 stays. Modes 0 and 2
    // give back the stored value.
    for (const Case& c : {Case{25, 1, 26}, Case{25, 2, 25}, Case{26, 1, 26}, Case{26, 2, 26}, Case{25, 0, 25}}) {
        doc.SetItemHeight(c.height);
        EXPECT_EQ(doc.GetItemHeight(c.mode), c.expected) << c.height << " mode " << c.mode;
    }
}

// ---------------------------------------------------------------- trigger property

CTriggerSheetValues DelaySheet(int percent, int delay)
{
    // Plays a sheet on which only the delay page was changed. Page mode is off, so the percentage
    // and the delay are the values to apply.
    CTriggerSheetValues v;
    v.delayChanged = true;
    v.triggerPageMode = false;
    v.triggerPercent = percent;
    v.delay = delay;
    return v;
}

TEST_F(DocCommandsTest, TriggerDelayOutsideItsRangeIsCorrectedAndTheSheetReopens)
{
    // Index 8, used below, is the last one in a list of nine sizes.
    UseModel(9, false);
    plat::CProfile& profile = *plat::CProfile::Default();
    struct Case {
        const char* what;
        int indexMode;
        int delay;
        int stored;
        bool message;
    };
    // RAM size index 8, no model options, depth 2097152, 50 %: M = 33554431 - 1048576.
    const int m = 33554431 - 1048576;
    // The range is 1 to m, both ends included, with m = 32505855. One more is brought back to m,
    // while 0 and -5 are raised to 1.
    const Case cases[] = {
        {"in range", 2, 1000, 1000, false},
        {"the top end", 2, m, m, false},
        {"too large", 2, m + 1, m, true},
        {"zero", 2, 0, 1, true},
        {"negative, time mode", 1, -5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode 2 words the message as a number of clocks, and mode 1 as a delay time.
        profile.WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        CVelmoraDoc doc;
        doc.GetParam().SetRamSizeIndex(8);
        // Half of this depth is 1048576, the part taken off the upper end at 50 %.
        doc.SetMemoryDepth(2097152);
        m_requests.clear();
        m_log.calls.clear();
        m_dialogs.sheets = {DelaySheet(50, c.delay)}; // the reopened sheet is cancelled
        doc.OnTriggerProperty();
        // The corrected value is stored although the reopened sheet is cancelled.
        EXPECT_EQ(doc.GetParam().GetTriggerDelay(), c.stored);
        EXPECT_EQ(doc.GetParam().GetTriggerPercent(), 50);
        ASSERT_EQ(m_requests.size(), c.message ? 1u : 0u);
        // Both refreshes come before the sheet opens, so that it starts from current values; the
        // position text follows its OK.
        std::vector<std::string> expected = {"trigger boxes", "delay box", "Trigger Property page 0", "position 50%"};
        if (c.message) {
            const std::string text = m_requests[0].text;
            if (c.indexMode == 2) {
                EXPECT_EQ(text, "Please input the Clock within the following value:1 ~ " + std::to_string(m) + ".");
                expected.push_back("delay " + std::to_string(c.stored));
            } else {
                // The limits are times here, so the test checks the frame of the sentence and not
                // the figures in it.
                EXPECT_EQ(text.rfind("Please input the Delay Time within the following value:", 0), 0u) << text;
                EXPECT_NE(text.find(" ~ "), std::string::npos);
                EXPECT_EQ(text.back(), '.');
            }
            // After a correction the sheet opens again on page 1, not on page 0 where the user
            // began.
            if (c.indexMode == 2)
                expected.push_back("Trigger Property page 1");
        } else {
            expected.push_back("delay " + std::to_string(c.stored));
        }
        // For the time mode only the last call is compared: the sheet reopening on page 1.
        if (c.indexMode == 2)
            EXPECT_EQ(m_log.calls, expected);
        else
            EXPECT_EQ(m_log.calls.back(), "Trigger Property page 1");
    }
}

TEST_F(DocCommandsTest, TriggerContentSetsCountAndThresholdsOfExistingPorts)
{
    CVelmoraDoc doc;
    // The channel count decides which ports exist for the threshold conversion; at 16, ports 2 and
    // 3 have none.
    doc.SetChannelCount(16); // ports 0 and 1 have channels
    for (int port = 0; port < 4; ++port)
        doc.GetParam().SetPortThresholdCode(port, 5);
    CTriggerSheetValues v;
    v.contentChanged = true;
    v.triggerCount = 7;
    // The code falls as the voltage rises: 1.5 gives 49, 1.65 gives 48, and 3.3 gives 33 further
    // down. The 3.3 for port 2 must not be converted here.
    v.portVoltage = {1.5, 1.65, 3.3, 0.0};
    v.portPreset = {1, 2, 3, 4};
    m_dialogs.sheets = {v};
    // Cleared first, so that the flag found set below is the work of the sheet.
    doc.SetSettingsChanged(false);
    ASSERT_TRUE(doc.RunTriggerPropertySheet(0));
    EXPECT_EQ(doc.GetParam().GetTriggerCount(), 7);
    EXPECT_EQ(m_log.calls.back(), "count 7");
    EXPECT_TRUE(doc.IsSettingsChanged());
    const int codes[] = {49, 48, 5, 5}; // ports 2 and 3 keep their codes
    for (int port = 0; port < 4; ++port) {
        EXPECT_EQ(doc.GetParam().GetPortThresholdCode(port), codes[port]) << port;
        // Voltage and level type are stored for all four ports, including the two whose code stays
        // at 5.
        EXPECT_EQ(doc.GetParam().GetPortVoltage(port), v.portVoltage[static_cast<size_t>(port)]);
        EXPECT_EQ(doc.GetParam().GetPortLevelType(port), port + 1);
    }
    doc.SetChannelCount(0);
    EXPECT_TRUE(doc.SetPortThreshold(0, 3.3, 0)); // port 0 always converts
    EXPECT_EQ(doc.GetParam().GetPortThresholdCode(0), 33);
    // Port 1 has no channels now, and the refusal is reported by the result.
    EXPECT_FALSE(doc.SetPortThreshold(1, 3.3, 0));
}

TEST_F(DocCommandsTest, TriggerPercentPositionAndModelDelayLimit)
{
    UseModel(9, false);
    CVelmoraDoc doc;
    doc.GetParam().SetRamSizeIndex(0);
    // Read from the parameters, so the test holds whatever size index 0 stands for.
    const int samples = doc.GetParam().GetRamSizeSamples();
    EXPECT_EQ(doc.PercentToTriggerPos(0), 0);
    // Positions count from 0, so 100 % is the last sample and not one past it.
    EXPECT_EQ(doc.PercentToTriggerPos(100), samples - 1);
    doc.SetSettingsChanged(false);
    ASSERT_TRUE(doc.SetTriggerPercentAndPos(100));
    EXPECT_EQ(doc.GetParam().GetTriggerPercent(), 100);
    // One call stores both the percentage and the bar position that follows from it.
    EXPECT_EQ(doc.GetParam().GetTriggerBarPos(), samples - 1);
    EXPECT_TRUE(doc.IsSettingsChanged());
    // Without loaded options the model sets no limit of its own and the argument comes back
    // unchanged.
    EXPECT_EQ(CVelmoraDoc::GetModelDelayLimit(0xFFFFFF), 0xFFFFFF);
    // With a model value of 5000 the smaller of the two wins: 16777215 is cut to 5000, while 4000
    // passes.
    m_docHost.options = MakeOptions({}, {{2, 5000}});
    EXPECT_EQ(CVelmoraDoc::GetModelDelayLimit(0xFFFFFF), 5000);
    EXPECT_EQ(CVelmoraDoc::GetModelDelayLimit(4000), 4000);
}

TEST_F(DocCommandsTest, TriggerPropertyNeedsTheMainWindow)
{
    CVelmoraDoc doc;
    m_frame.mainFrame = false;
    // A sheet is queued so that the false result below cannot come from an empty queue.
    m_dialogs.sheets = {DelaySheet(50, 0)};
    EXPECT_FALSE(doc.RunTriggerPropertySheet(0));
    doc.OnTriggerProperty();
    // The log is empty, so neither the sheet nor the two refreshes before it were reached.
    EXPECT_TRUE(m_log.calls.empty());
}

// ---------------------------------------------------------------- close prompt

TEST_F(DocCommandsTest, ClosePromptAnswers)
{
    struct Case {
        const char* what;
        bool modified;
        int answer;
        int pathKind;      // 0 none, 1 writable path, 2 blocked by a plain file
        int dialogAnswer;  // -1 no dialog expected, 0 cancel, 1 OK
        bool closes;
        bool saved;
    };
    // Only Yes leads to a save. It uses the path if there is one and the dialog otherwise, and a
    // save that is cancelled or fails keeps the document open.
    const Case cases[] = {
        {"unmodified", false, plat::IDYES, 0, -1, true, false},
        {"no", true, plat::IDNO, 0, -1, true, false},
        {"cancel", true, plat::IDCANCEL, 1, -1, false, false},
        {"yes with a path", true, plat::IDYES, 1, -1, true, true},
        {"yes, never saved, dialog OK", true, plat::IDYES, 0, 1, true, true},
        {"yes, never saved, dialog cancelled", true, plat::IDYES, 0, 0, false, false},
        {"yes, a plain file in the way", true, plat::IDYES, 2, -1, false, false},
    };
    // A plain file where the third path kind needs a folder, so that writing below it must fail.
    std::ofstream(m_dir / "blocker") << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        std::string path;
        if (c.pathKind == 1) {
            path = (m_dir / "kept.qvs").string();
            // Three bytes of old content; a size above 3 later shows that the save replaced them.
            std::ofstream(path) << "old";
        } else if (c.pathKind == 2) {
            path = (m_dir / "blocker" / "doc.qvs").string();
        }
        // For path kind 0 this is empty, which is how a document that was never saved looks.
        doc.SetPathName(path);
        doc.SetModifiedFlag(c.modified);
        m_answer = c.answer;
        m_requests.clear();
        int dialogs = 0;
        const std::string chosen = (m_dir / "chosen").string();
        // Clears what an earlier pass may have written, so that the size check speaks only for
        // this pass.
        std::filesystem::remove(chosen + ".qvs");
        auto runDialog = [&](CSaveProjectDlgData& d) {
            ++dialogs;
            // The name is given without an extension; the save adds ".qvs" and the document takes
            // on the full name.
            d.chosenPath = chosen;
            return c.dialogAnswer == 1;
        };
        EXPECT_EQ(doc.SaveModified(runDialog), c.closes);
        if (c.modified) {
            ASSERT_FALSE(m_requests.empty());
            // The prompt is always the first request; a message about a failed save comes after
            // it.
            EXPECT_EQ(m_requests[0].text, kFileChangedText);
            EXPECT_EQ(m_requests[0].flags & plat::MB_TYPEMASK, plat::MB_YESNOCANCEL);
            EXPECT_EQ(m_requests[0].helpId, kFileChangedHelpId);
        } else {
            EXPECT_TRUE(m_requests.empty());
        }
        EXPECT_EQ(dialogs, c.dialogAnswer < 0 ? 0 : 1);
        // Answering No closes the document but leaves it marked as modified; only a successful
        // save clears the flag.
        EXPECT_EQ(doc.IsModified(), c.modified && !c.saved);
        if (c.saved) {
            const std::string written = c.pathKind == 1 ? path : chosen + ".qvs";
            EXPECT_GT(std::filesystem::file_size(written), 3u);
            EXPECT_EQ(doc.GetPathName(), written);
        }
        if (c.pathKind == 2) { // the failed save said so
            EXPECT_EQ(m_requests.size(), 2u);
        }
    }
}

TEST_F(DocCommandsTest, ClosePromptOnAReadOnlyFileRunsTheSaveCommand)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string path = (m_dir / "ro.qvs").string();
    std::ofstream(path) << "old";
    // The permissions change after the content is written, since the file could not be opened for
    // writing afterwards.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    doc.SetPathName(path);
    doc.SetModifiedFlag(true);
    m_answer = plat::IDYES;
    int dialogs = 0;
    // The Save command of a document with a path saves there without a dialog.
    EXPECT_TRUE(doc.SaveModified([&](CSaveProjectDlgData&) { return ++dialogs, false; }));
    EXPECT_EQ(dialogs, 0);
    // The flag is cleared, so the document counts as saved, not merely as allowed to close.
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
