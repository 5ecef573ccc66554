// What the frame decides around a run without windows: the command rules a
// running capture greys, the Compression button and its switch, the index a
// sample shows, the delay text and the run clock's stopwatch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doc_view.h"
#include "frame_states.h"
#include "known_model_host.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "param_tables.h"
#include "run_clock_dlg.h"
#include "velmora_doc.h"

using namespace velmora;

namespace {

// Each row fills one FrameCommandInputs and compares the complete optional result. True means
// enabled, false means greyed, and an empty optional means the rule gives no answer for that
// command. These are three distinct outcomes: a function that returned false in place of the empty
// value would fail the keep rows.
TEST(FrameCommandRules, RunningGreysFileWindowDisplayAndExportCommands)
{
    // child, doc, running, read-only, override, buses, wave data
    struct Case {
        unsigned id;
        bool child, doc, running, readOnly, override_;
        int buses;
        bool wave;
        std::optional<bool> enabled;
    };
    // Default construction leaves this optional empty. It must not be given a value, since the
    // rows that use it expect no answer rather than a greyed command.
    const std::optional<bool> keep;
    // The values bind to Case by position. A bool field added or moved in the middle of the struct
    // may shift the columns without a compile error, so change the struct and the rows together.
    const Case cases[] = {
        // New, Open, Close, the print commands and the window layouts: only with a document.
        {ID_FILE_NEW, true, true, false, false, false, 0, false, true},
        {ID_FILE_NEW, true, true, true, false, false, 0, false, false},
        {ID_FILE_NEW, false, false, false, false, false, 0, false, keep},
        {ID_FILE_NEW, true, false, true, false, false, 0, false, keep},
        {ID_FILE_OPEN, true, true, true, false, false, 0, false, false},
        {ID_FILE_CLOSE, true, true, true, false, false, 0, false, false},
        {ID_FILE_PRINT_SETUP, true, true, true, false, false, 0, false, false},
        {ID_FILE_PRINT, true, true, true, false, false, 0, false, false},
        {ID_FILE_PRINT_PREVIEW, true, true, false, false, false, 0, false, true},
        {ID_WINDOW_CASCADE, true, true, true, false, false, 0, false, false},
        {ID_WINDOW_TILE_HORZ, true, true, true, false, false, 0, false, false},
        {ID_WINDOW_TILE_VERT, false, false, false, false, false, 0, false, keep},
        // Save and Save As: an old-format project waits for the save override.
        {ID_FILE_SAVE, true, true, false, true, false, 0, false, false},
        {ID_FILE_SAVE, true, true, false, true, true, 0, false, true},
        {ID_FILE_SAVE_AS, true, true, true, true, true, 0, false, false},
        {ID_FILE_SAVE_AS, true, true, false, false, false, 0, false, true},
        {ID_FILE_SAVE, false, false, false, false, false, 0, false, keep},
        // The displays: grey without a child window.
        {ID_WAVEFORM_DISPLAY, false, false, false, false, false, 0, false, false},
        {ID_WAVEFORM_DISPLAY, true, true, true, false, false, 0, false, false},
        {ID_LISTING_DISPLAY, true, true, false, false, false, 0, false, true},
        {ID_LISTING_DISPLAY, true, false, false, false, false, 0, false, keep},
        // The zoom box: with a child, grey while its document runs.
        {ID_ZOOM_BOX, false, false, false, false, false, 0, false, false},
        {ID_ZOOM_BOX, true, false, false, false, false, 0, false, true},
        {ID_ZOOM_BOX, true, true, true, false, false, 0, false, false},
        {ID_ZOOM_BOX, true, true, false, false, false, 0, false, true},
        // The exports: waveform with a bus or decoded data, packet list with a bus.
        {ID_EXPORT_WAVEFORM, true, true, false, false, false, 0, true, true},
        {ID_EXPORT_WAVEFORM, true, true, false, false, false, 1, false, true},
        {ID_EXPORT_WAVEFORM, true, true, false, false, false, 0, false, false},
        {ID_EXPORT_WAVEFORM, true, true, true, false, false, 2, true, false},
        {ID_EXPORT_PACKET_LIST, true, true, false, false, false, 0, true, false},
        {ID_EXPORT_PACKET_LIST, true, true, false, false, false, 1, false, true},
        {ID_EXPORT_PACKET_LIST, true, true, true, false, false, 1, true, false},
        {ID_EXPORT_PACKET_LIST, false, false, false, false, false, 1, true, keep},
    };
    for (const Case& c : cases) {
        FrameCommandInputs in;
        in.hasChild = c.child;
        in.hasDoc = c.doc;
        in.running = c.running;
        in.readOnlyFile = c.readOnly;
        in.saveOverride = c.override_;
        in.busCount = c.buses;
        in.hasWaveData = c.wave;
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // values tell which row failed.
        EXPECT_EQ(FrameCommandEnabled(c.id, in), c.enabled)
            << c.id << " child " << c.child << " doc " << c.doc << " running " << c.running << " buses " << c.buses;
    }
    // Membership in the rule set is a separate question from the answer. A command outside the set
    // is reported here with a plain false, not with an empty optional.
    EXPECT_FALSE(IsFrameStateCommand(ID_SINGLE_RUN));
}

// The button has two independent results. While the enabled state is settled early (no child,
// running, nothing to show), the checked state stays empty. It gets a definite true or false in
// the rows that go on to look at the type and the options.
TEST(FrameCommandRules, CompressionButtonStates)
{
    struct Case {
        bool child, doc, running;
        int rows;
        bool scope, compression;
        int type;
        bool options;
        int option4;
        std::optional<bool> enabled, checked;
    };
    const std::optional<bool> keep;
    // Read the rows as a sequence of tests. Running greys the button even with 5 rows and
    // compression on. After that, 0 rows without a scope channel grey it, but a scope channel
    // alone is enough. Type 2 then greys and unchecks it although compression is 1. Option 4 at 0
    // greys it when an option file is present, and the same 0 has no effect without one.
    const Case cases[] = {
        {false, false, false, 0, false, false, 1, false, 1, false, keep},
        {true, false, false, 0, false, false, 1, false, 1, keep, keep},
        {true, true, true, 5, false, true, 1, false, 1, false, keep},      // running
        {true, true, false, 0, false, false, 1, false, 1, false, keep},    // no rows, no scope
        {true, true, false, 0, true, false, 1, false, 1, true, false},     // a shown scope channel
        {true, true, false, 5, false, false, 1, false, 1, true, false},
        {true, true, false, 5, false, true, 1, false, 1, true, true},      // on
        {true, true, false, 5, false, true, 2, false, 1, false, false},    // double mode
        {true, true, false, 5, false, false, 1, true, 0, false, false},    // option 4 off
        {true, true, false, 5, false, false, 1, false, 0, true, false},    // no option file
    };
    for (const Case& c : cases) {
        // This is positional initialisation again: the order of the values must stay that of the
        // members of CompressionInputs.
        CompressionInputs in{c.child, c.doc, c.running, c.rows, c.scope, c.compression, c.type, c.options, c.option4};
        const CompressionButtonState s = CompressionButton(in);
        EXPECT_EQ(s.enabled, c.enabled) << c.child << c.doc << c.running << c.rows << c.compression << c.type;
        EXPECT_EQ(s.checked, c.checked) << c.child << c.doc << c.running << c.rows << c.compression << c.type;
    }
}

TEST(DisplayIndex, FollowsTheTriggerPositionOrThePages)
{
    // L = 1000 samples; D = depth x (100 - percent) / 100 + delay.
    struct Case {
        const char* what;
        uint32_t depth;
        int percent, delay;
        bool pages;
        int pageCount;
        double bar;
        int sample, shown;
    };
    // Below L the result is sample + D - L + 1; from L upwards it is sample + D - L. So D = 1000
    // and D = 999 both give 123, D = 998 gives 122 and D = 1003 gives 126. For depth 999 the
    // integer division turns 499.5 into 499, and 0 + 499 - 1000 + 1 is -500. Negative results are
    // valid and are not clamped.
    const Case cases[] = {
        {"D = L", 2000, 50, 0, false, 1, 0, 123, 123},
        {"D = L - 1", 2000, 50, -1, false, 1, 0, 123, 123},
        {"D = L - 2", 2000, 50, -2, false, 1, 0, 123, 122},
        {"D = L + 3", 2000, 50, 3, false, 1, 0, 123, 126},
        {"D far inside", 1000, 90, 0, false, 1, 0, 500, -399},  // D = 100: 500 + 100 - 1000 + 1
        {"percent division truncates", 999, 50, 0, false, 1, 0, 0, -500},  // D = 499
        {"one page", 2000, 50, 0, true, 1, 250.0, 300, 50},
        {"one page, bar between samples", 2000, 50, 0, true, 1, 250.5, 300, 49},
        {"three pages", 2000, 50, 0, true, 3, 250.0, 300, 2050},
    };
    // In page mode the bar is subtracted instead: 300 - 250 is 50, and 300 - 250.5 is 49.5, which
    // is cut to 49. With three pages the same sample lands 2000 higher, at 2050. Depth, percent
    // and delay are filled in for those rows too but do not enter their expected values.
    for (const Case& c : cases) {
        DisplayIndexBasis b;
        b.recordLength = 1000;
        b.memoryDepth = c.depth;
        b.triggerPercent = c.percent;
        b.triggerDelay = c.delay;
        b.pageMode = c.pages;
        b.pageCount = c.pageCount;
        b.triggerBar = c.bar;
        EXPECT_EQ(ToDisplayIndex(c.sample, b), c.shown) << c.what;
    }
    // Without a document the static overload has no basis to convert with and returns 0, not the
    // sample it was given.
    EXPECT_EQ(CMainFrame::ToDisplayIndex(77, nullptr), 0);
}

// Mode 2 alone among the modes tried here shortens the text, and it shortens the value part, never
// the prefix.
TEST(DelayText, SamplingSiteModeDropsTheLastTwoCharacters)
{
    EXPECT_EQ(DelayTimeText("[DelayTime]", "Perfect value is:10us", 2), "[DelayTime]Perfect value is:10");
    EXPECT_EQ(DelayTimeText("[DelayTime]", "Perfect value is:10us", 1), "[DelayTime]Perfect value is:10us");
    EXPECT_EQ(DelayTimeText("[DelayTime]", "Perfect value is:10us", 3), "[DelayTime]Perfect value is:10us");
    // A value shorter than two characters becomes empty instead of failing. The length has to be
    // tested before the cut, because an unsigned size of 1 or 0 minus 2 would wrap to a huge
    // count.
    EXPECT_EQ(DelayTimeText("[DelayTime]", "x", 2), "[DelayTime]");
    EXPECT_EQ(DelayTimeText("[DelayTime]", "", 2), "[DelayTime]");
}

TEST(RunClock, StopwatchRollsOver)
{
    struct Case {
        CStopwatch from;
        CStopwatch to;
    };
    // A carry starts at the seconds and may run through to the hours in one tick, as in 0:59:59 to
    // 1:00:00. Hours are not limited to two digits: 99 goes on to 100, and the tick after
    // 360:59:59 starts again at zero. An hour of -1 becomes 0 while the minutes stay at 5 and the
    // seconds still advance to 6.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 0, 59}, {0, 1, 0}},
        {{0, 59, 59}, {1, 0, 0}},
        {{99, 59, 59}, {100, 0, 0}},
        {{360, 59, 59}, {0, 0, 0}},
        {{2, -3, -1}, {3, 0, 0}},   // negative minutes roll into the hours
        {{-1, 5, 5}, {0, 5, 6}},
    };
    for (const Case& c : cases) {
        CStopwatch t = c.from;
        t.Tick();
        // Copying the fields into vectors compares the three at once and lets gtest print both
        // sides when they differ.
        EXPECT_EQ(std::vector<int>({t.hours, t.minutes, t.seconds}),
                  std::vector<int>({c.to.hours, c.to.minutes, c.to.seconds}))
            << c.from.hours << ":" << c.from.minutes << ":" << c.from.seconds;
    }
    CStopwatch t{3, 4, 5};
    t.Reset();
    EXPECT_EQ(t.hours + t.minutes + t.seconds, 0);
}

TEST(RunClock, SevenSegmentDigitsAndPhases)
{
    // The classic figures, one string of lit segments per digit (0 top ... 6 bottom).
    const char* lit[10] = {"012456", "25", "02346", "02356", "1235", "01356", "013456", "025", "0123456", "012356"};
    // Segments 1 and 2 are the upper left and right, 3 the middle, 4 and 5 the lower left and
    // right. Digit 4 is therefore 1235: both upper sides, the middle and the lower right.
    for (int d = 0; d < 10; ++d) {
        std::string got;
        // Segments are collected in rising order, so the strings in the table must be written in
        // rising order as well; "52" for digit 1 would fail although the same segments are lit.
        for (int n = 0; n < kSegments; ++n)
            if (IsSegmentLit(d, n))
                got += static_cast<char>('0' + n);
        EXPECT_EQ(got, lit[d]) << "digit " << d;
    }
    // A value past 9 lights nothing, so the lookup must check its range before it indexes a table.
    EXPECT_FALSE(IsSegmentLit(10, 0));
    EXPECT_EQ(RunClockPhaseText(0), "Wait");
    EXPECT_EQ(RunClockPhaseText(1), "Read");
    EXPECT_EQ(RunClockPhaseText(2), "Transmit time");
    EXPECT_EQ(RunClockPhaseText(3), "Bus Decoding");
    // Phases on either side of 0 to 3 give an empty text, including a negative one.
    EXPECT_EQ(RunClockPhaseText(4), "");
    EXPECT_EQ(RunClockPhaseText(-1), "");
}

// ---- the compression switch on a document ----

class HintView : public CDocView {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    // Only the hint code is kept, in the order of arrival. A test can thus check both which update
    // was sent and that it was sent once.
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// Stands in for the windows around the switch. It answers the warning from a field and counts the
// calls, so a test can tell a step that was skipped from one that ran without visible effect.
class ScriptedHost : public ICompressionHost {
public:
    bool RunCompressionWarning() override
    {
        // The count rises before the answer is given, so a cancelled warning is counted too.
        ++warnings;
        return answer;
    }
    void RefillRamSizeList() override { ++refills; }
    void UpdateStatistics(CVelmoraDoc&) override { ++statistics; }
    bool answer = true;
    int warnings = 0, refills = 0, statistics = 0;
};

class CompressionSwitchTest : public ::testing::Test {
protected:
    // The model source and the document host are in place before the document is constructed and
    // initialised. The view is added last, so it records what happens from then on.
    void SetUp() override
    {
        velmora_test::UseModelSourceOf(m_model.identity);
        SetDocumentHost(&m_model);
        m_doc = std::make_unique<CVelmoraDoc>();
        m_doc->InitDocument();
        m_doc->AddView(&m_view);
    }
    // Undoes the setup in reverse. The view leaves before the document is destroyed, and the
    // global host and model source are cleared because m_model goes away with this fixture object.
    void TearDown() override
    {
        m_doc->RemoveView(&m_view);
        m_doc.reset();
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
    }
    CParamClass& P() { return m_doc->GetParam(); }
    // Declared before m_doc, so it is destroyed after it; the document never outlives its host.
    velmora_test::KnownModelHost m_model;
    std::unique_ptr<CVelmoraDoc> m_doc;
    HintView m_view;
    ScriptedHost m_host;
};

TEST_F(CompressionSwitchTest, OnSetsTypeOnePageModeAndFilterOff)
{
    // Each of these starts at the opposite of what the switch should leave behind. Without that,
    // an assertion below could pass on a default value.
    P().SetFilterOn(true);
    P().SetFilterDelayOn(true);
    P().SetTriggerPageMode(false);
    P().SetFilterCondition(3, 1);
    P().SetFilterCondition(30, 2);
    m_doc->SetHasData(true);
    m_doc->SetSettingsChanged(false);
    ASSERT_TRUE(ToggleCompression(*m_doc, 1, m_host));
    EXPECT_EQ(m_host.warnings, 0) << "\"MESSAGE\" 1 shows no warning";
    EXPECT_EQ(P().GetCompression(), 1);
    EXPECT_EQ(P().GetCompressionType(), 1);
    EXPECT_TRUE(P().IsTriggerPageMode());
    EXPECT_FALSE(P().IsFilterOn());
    EXPECT_FALSE(P().IsFilterDelayOn());
    // Channel 0 was not touched above, so its condition serves as the reference, and the test
    // needs no fixed number for it.
    const int dontCare = P().GetFilterCondition(0);
    EXPECT_EQ(P().GetFilterCondition(3), dontCare);
    EXPECT_EQ(P().GetFilterCondition(30), dontCare);
    // Switching on records 2 here, and switching off records 1 in the test further down.
    EXPECT_EQ(P().GetPreviousSamplingMode(), 2);
    EXPECT_TRUE(P().IsSamplingModeChanged());
    EXPECT_FALSE(m_doc->HasWaveData());
    EXPECT_TRUE(m_doc->IsSettingsChanged());
    EXPECT_EQ(m_host.refills, 1);
    EXPECT_EQ(m_host.statistics, 1);
    EXPECT_EQ(m_view.hints, std::vector<int>{1});
}

TEST_F(CompressionSwitchTest, CancelledWarningChangesNothing)
{
    P().SetFilterOn(true);
    m_doc->SetHasData(true);
    m_host.answer = false;
    // The 0 asks for the warning. Its refusal must come before the first change, which is why the
    // filter, the data, the RAM size list and the views are all checked afterwards.
    EXPECT_FALSE(ToggleCompression(*m_doc, 0, m_host));
    EXPECT_EQ(m_host.warnings, 1);
    EXPECT_EQ(P().GetCompression(), 0);
    EXPECT_TRUE(P().IsFilterOn());
    EXPECT_TRUE(m_doc->HasWaveData());
    EXPECT_EQ(m_host.refills, 0);
    EXPECT_TRUE(m_view.hints.empty());
    m_host.answer = true;
    // The same call succeeds once the answer is yes, and it warns again: a cancelled attempt does
    // not silence the next one.
    EXPECT_TRUE(ToggleCompression(*m_doc, 0, m_host));
    EXPECT_EQ(m_host.warnings, 2);
    EXPECT_EQ(P().GetCompression(), 1);
}

TEST_F(CompressionSwitchTest, OffBringsBackTheKeptFilterState)
{
    struct Case {
        int kept;
        bool filter, delay;
    };
    // For 0 to 3, bit 0 is the filter and bit 1 the delay. The value 7 gives both off, although 7
    // & 3 would be 3 and switch both on, so the stored state is matched as a whole and not masked.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {7, false, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ToggleCompression(*m_doc, 1, m_host));  // on
        // Set after switching on, so that the row's value is the one the way back reads, whatever
        // the first toggle stored. The data flag is raised again for the same reason: switching on
        // has just cleared it.
        P().SetFilterState(c.kept);
        m_doc->SetHasData(true);
        // The first toggle already sent a hint and counted a statistics update. Clearing the one
        // and remembering the other limits the checks to the way back.
        m_view.hints.clear();
        const int statistics = m_host.statistics;
        ASSERT_TRUE(ToggleCompression(*m_doc, 0, m_host));  // off never warns
        EXPECT_EQ(P().GetCompression(), 0) << c.kept;
        EXPECT_EQ(P().IsFilterOn(), c.filter) << c.kept;
        EXPECT_EQ(P().IsFilterDelayOn(), c.delay) << c.kept;
        EXPECT_EQ(P().GetPreviousSamplingMode(), 1);
        EXPECT_FALSE(m_doc->HasWaveData());
        EXPECT_EQ(m_view.hints, std::vector<int>{1});
        EXPECT_EQ(m_host.statistics, statistics) << "the way back leaves the statistics alone";
    }
    EXPECT_EQ(m_host.warnings, 0);
}

}  // namespace
