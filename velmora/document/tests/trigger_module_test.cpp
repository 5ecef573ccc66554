// The pulse-width trigger module command on the stand-in and on a scripted module, the
// send after a load, the channels of the module's rows and the correction of bar T.
#include "capture_fixture.h"
#include "doc_commands.h"
#include "param_tables.h"
#include "view_item.h"

#include "platform/command_router.h"
#include "platform/trigmod_fake.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <random>

using namespace capture_test;

namespace {

constexpr const char* kNotConnected = "Please check whether the Pulse Width Trigger Module is connected!";
constexpr const char* kWriteFailed = "Trigger Module Write Parameter Failed !";
constexpr const char* kTooFew = "The number of channels must be more than one.";
constexpr const char* kNotDetected =
    "The hardware of the Pulse Width Trigger Module cannot be detected. Please make sure that the hardware is "
    "connected, and then press \"OK\". Or press \"Cancel\" to exit.";

// The main frame's part: the frequency box and the warning.
class FrameHost : public RecordingCaptureHost {
public:
    // Kept as a list, so a test can check that the box was filled exactly once and with which
    // text.
    void SetFrequencyText(const std::string& text) override { frequencyTexts.push_back(text); }
    // Records the question and answers from the two switches below. The tick goes back through the
    // reference whatever the answer is, so a test can combine No with a ticked box.
    bool RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain) override
    {
        warnings.push_back(text);
        dontShowAgain = tick;
        return yes;
    }
    std::vector<std::string> frequencyTexts;
    std::vector<std::string> warnings;
    // Yes by default, so tests that have no interest in the warning pass straight through it to
    // the dialog.
    bool yes = true;
    bool tick = false;
};

// A row in short form. The defaults describe a shown row that is no bus, so {"CH0", 101, 0} is
// enough for a plain channel; a hidden row needs a fourth value and a bus all six.
struct RowSpec {
    const char* name;
    int id;
    int channel;
    bool shown = true;
    bool bus = false;
    int busId = -1;
};

// Runs the command on a scripted module. The tests set fake.script, m_frame and m_answers
// beforehand and afterwards compare the module's call log, the recorded warnings, the box texts
// and the document's parameters.
class TriggerModuleTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // Runs first, so that nothing it sets up can replace the host and the box handler
        // installed next.
        CaptureFixture::SetUp();
        SetCaptureHost(&m_frame);
        // Records each box text and answers from the front of m_answers. An empty queue answers
        // OK, so a test need only queue answers when a Cancel matters or when it wants to spell
        // the sequence out.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            if (m_answers.empty())
                return plat::IDOK;
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
        doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        // Two rows are fit for the module, on channels 0 and 9. The bus and the hidden row are
        // there to be left out of the offer, and the hidden one also serves as a row that can
        // still be looked up by its id 104.
        SetRows({{"CH0", 101, 0}, {"CH1", 102, 9}, {"Bus", 103, -1, true, true, 1}, {"Hidden", 104, 3, false}});
        // Drops whatever the new document may have shown, so each test compares only the boxes of
        // its own steps.
        m_boxes.clear();
    }
    // The document goes while the fixture's surroundings are still in place.
    void TearDown() override
    {
        doc.reset();
        CaptureFixture::TearDown();
    }
    // Replaces the rows completely and inserts them in list order. A failing assertion in here
    // leaves only this helper, not the test that called it.
    void SetRows(const std::vector<RowSpec>& rows)
    {
        doc->DeleteAllViewItems();
        int i = 0;
        for (const RowSpec& r : rows) {
            auto row = std::make_unique<CViewItem>(r.name);
            row->SetId(r.id);
            row->SetChannel(r.channel);
            row->SetShown(r.shown ? 1 : 0);
            row->SetIsBus(r.bus ? 1 : 0);
            row->SetBusId(r.busId);
            ASSERT_TRUE(doc->InsertViewItemNoUpdate(i++, std::move(row)));
        }
    }
    CParamClass& P() { return doc->GetParam(); }

    trigmod::ScopedFakeTriggerModule fake;
    FrameHost m_frame;
    std::deque<int> m_answers;
    std::vector<std::string> m_boxes;
    std::unique_ptr<CVelmoraDoc> doc;
};

class TriggerModuleStandInTest : public CaptureFixture {};

TEST_F(TriggerModuleStandInTest, OnlyAsksToConnectTheModule)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Taken before the command: without a module the sampling rate must not move to the 100 MHz
    // the module asks for.
    const int rate = doc.GetParam().GetInternalFrequency();
    doc.OnPulseWidthTriggerModule();
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNotConnected});
    EXPECT_EQ(doc.GetParam().GetInternalFrequency(), rate);
    EXPECT_FALSE(doc.GetParam().IsTriggerModuleActive());
    // Enabled whenever nothing runs.
    plat::CCmdUI ui(ID_PULSE_WIDTH_TRIGGER_MODULE);
    doc.UpdateCommandUI(ui);
    // Both are asked, so an entry that no handler has touched cannot pass merely by being enabled
    // from the start.
    EXPECT_TRUE(ui.WasEnableSet() && ui.IsEnabled());
}

// Follows one complete run: check, fill, dialog, read back, send, then the changes to clock and
// thresholds. Values before and after the dialog differ in nearly all fields, so a field that is
// not read back shows up.
TEST_F(TriggerModuleTest, ConfirmedDialogFillsReadsBackSendsAndAppliesTheModuleNeeds)
{
    P().SetClockMode(2); // an external clock before
    P().SetTmConditionType(2);
    P().SetTmMinTime(40.0f);
    P().SetTmMinUnit(0);
    P().SetTmMaxTime(80.5f);
    P().SetTmMaxUnit(1);
    P().SetTmOption(3);
    P().SetTmFlag(false);
    // The script answers with the two ids exchanged, 102 and 101, so the checks below can tell a
    // read back from values that were simply left alone.
    P().SetTcInItemId(101);
    P().SetTcOutItemId(102);
    fake.script.values = {1, 2.5, 1, 9.0, 2, 4, true, false, 102, 101, true, false, false};

    doc->OnPulseWidthTriggerModule();

    // The complete log in order, so an added, dropped or moved call fails. Note how the pair
    // crosses over: the id kept as TcInItemId (101) goes to SetTCoutch and the one kept as
    // TcOutItemId (102) to SetTCinch. Matching the names up would exchange the two rows at the
    // module. Rows 103 (bus) and 104 (hidden) are not offered, and SetActive gets 0 because the
    // module was off before.
    const std::vector<std::string> expected = {
        "CheckModuleConnectionStatus()", "SetDialogData(2,40,0,80.5,1,3,0)",
        "SetTCChannel(CH0,101)", "SetIndexInChannel(0)", "SetTCChannel(CH1,102)", "SetIndexInChannel(9)",
        "SetActive(0)", "SetTCActive(1)", "SetTCoutch(101)", "SetTCinch(102)", "FormatTime(0,40,1,80.5)",
        "ShowDialog(0)", "GetTriggerConditionType()", "GetMinimumTime()", "GetMinimumTimeUnitIndex()",
        "GetMaximumTime()", "GetMaximumTimeUnitIndex()", "GetTriggerCountNumber()",
        "GetDontCareMaximumTimeStatus()", "GetTCActive()", "GetTCoutch()", "GetTCinch()", "GetActive()",
        "SendParameterToModule()"};
    EXPECT_EQ(fake.script.log, expected);
    EXPECT_EQ(m_frame.warnings.size(), 1u);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(doc->GetTriggerModuleKind(), 0);

    EXPECT_EQ(P().GetTmConditionType(), 1);
    EXPECT_FLOAT_EQ(P().GetTmMinTime(), 2.5f);
    EXPECT_EQ(P().GetTmMinUnit(), 1);
    EXPECT_FLOAT_EQ(P().GetTmMaxTime(), 9.0f);
    EXPECT_EQ(P().GetTmMaxUnit(), 2);
    EXPECT_EQ(P().GetTmOption(), 4);
    EXPECT_TRUE(P().IsTmFlag());
    // The dialog was filled with 1 here and the script answers false, so this proves the read back
    // too.
    EXPECT_FALSE(P().IsTcActive());
    EXPECT_EQ(P().GetTcInItemId(), 102);
    EXPECT_EQ(P().GetTcOutItemId(), 101);
    EXPECT_TRUE(P().IsTriggerModuleActive());

    // 100 MHz on the internal clock, shown in the frequency box; CMOS thresholds on both ports.
    EXPECT_EQ(P().GetClockMode(), 1);
    // Checked against the rate table and as a plain number, so a shifted table entry cannot go
    // unnoticed.
    EXPECT_EQ(P().GetInternalFrequency(), param_tables::kRates[15].hz);
    EXPECT_EQ(P().GetInternalFrequency(), 100000000);
    EXPECT_EQ(m_frame.frequencyTexts, std::vector<std::string>{P().GetFrequencyText()});
    for (int port : {0, 1}) { // channel 9 is on port 1, channel 0 on port 0
        EXPECT_EQ(P().GetPortLevelType(port), 2) << port;
        EXPECT_EQ(P().GetPortThresholdCode(port), 48) << port;
        EXPECT_DOUBLE_EQ(P().GetPortVoltage(port), 1.65) << port;
    }
    // Neither row's channel lies on port 2, so its threshold must not be touched.
    EXPECT_NE(P().GetPortThresholdCode(2), 48);
}

// Covers the module kind that takes its times as doubles and has separate choices for the two
// edges. The first half cancels the dialog to look at the fill alone, the second confirms it to
// look at the read back.
TEST_F(TriggerModuleTest, KindOneOffersAStoredSecondsMaximumAsMilliseconds)
{
    fake.script.kind = 1;
    fake.script.dialogAnswer = false; // the module stays off: nothing is sent
    P().SetTmMinTimeA2(1.25);
    P().SetTmMaxTimeA2(7.5);
    P().SetTmMinUnit(1);
    // Unit 3 is offered as 2 while the time stays 7.5: the unit index is lowered and the number is
    // not converted. The parameter itself changes as well, even though the dialog is then
    // cancelled.
    P().SetTmMaxUnit(3);
    P().SetTmSecondFlag1(true);
    P().SetTmFlag(false);
    doc->OnPulseWidthTriggerModule();
    // Stops the test before log[1] is read from a log that is too short.
    ASSERT_GE(fake.script.log.size(), 2u);
    EXPECT_EQ(fake.script.log[1], "SetDialogDataA2(0,1.25,1,7.5,2,1,0,1,0)");
    EXPECT_EQ(P().GetTmMaxUnit(), 2);
    EXPECT_EQ(fake.script.log.back(), "ShowDialog(0)");
    EXPECT_EQ(doc->GetTriggerModuleKind(), 1);

    // Confirmed with the module on: the double values and both edges are read back, A2 send.
    fake.script.log.clear();
    fake.script.dialogAnswer = true;
    fake.script.values.minTime = 3.75;
    fake.script.values.rising = false;
    fake.script.values.falling = true;
    doc->OnPulseWidthTriggerModule();
    const auto shown = std::find(fake.script.log.begin(), fake.script.log.end(), "ShowDialog(0)");
    ASSERT_NE(shown, fake.script.log.end());
    // Only the calls after the dialog are compared, since the fill was checked above. The
    // assertion before it matters, because shown + 1 is not valid on the end iterator.
    const std::vector<std::string> readBack(shown + 1, fake.script.log.end());
    const std::vector<std::string> expected = {
        "GetTriggerConditionType()", "GetMinimumTimeA2()", "GetMinimumTimeUnitIndex()", "GetMaximumTimeA2()",
        "GetMaximumTimeUnitIndex()", "GetTriggerCountNumber()", "GetDontCareMaximumTimeStatus()", "GetTCActive()",
        "GetTCoutch()", "GetTCinch()", "GetActive()", "GetRising()", "GetFalling()", "SendParameterToModuleA2()"};
    EXPECT_EQ(readBack, expected);
    EXPECT_DOUBLE_EQ(P().GetTmMinTimeA2(), 3.75);
    // The rising choice is kept in the first flag and the falling one in the second. Both differ
    // from the values offered in the first half, so they must come from the module.
    EXPECT_FALSE(P().IsTmSecondFlag1());
    EXPECT_TRUE(P().IsTmSecondFlag2());
}

TEST_F(TriggerModuleTest, UnpluggedActiveModuleIsCheckedAgainAfterEachOkAndCancelSwitchesItOff)
{
    P().SetTriggerModuleActive(true);
    P().SetTmConditionType(2);
    // One answer for each connection check. Two failures give two boxes, and the third check
    // succeeds and leads to the dialog, so three checks are expected for two boxes.
    fake.script.connectedAnswers = {false, false, true};
    m_answers = {plat::IDOK, plat::IDOK};
    doc->OnPulseWidthTriggerModule();
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kNotDetected, kNotDetected}));
    EXPECT_EQ(std::count(fake.script.log.begin(), fake.script.log.end(), "CheckModuleConnectionStatus()"), 3);
    EXPECT_NE(std::find(fake.script.log.begin(), fake.script.log.end(), "ShowDialog(0)"), fake.script.log.end());
    EXPECT_TRUE(m_frame.warnings.empty()); // active before: no warning

    // Cancel: off, the fields back at their defaults, nothing offered to the module.
    fake.script.log.clear();
    m_boxes.clear();
    // Set again, so the second half does not depend on what the first dialog read back.
    P().SetTriggerModuleActive(true);
    P().SetTmConditionType(2);
    fake.script.connectedAnswers = {false, false};
    m_answers = {plat::IDOK, plat::IDCANCEL};
    doc->OnPulseWidthTriggerModule();
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kNotDetected, kNotDetected}));
    EXPECT_EQ(fake.script.log, (std::vector<std::string>{"CheckModuleConnectionStatus()", "CheckModuleConnectionStatus()"}));
    EXPECT_FALSE(P().IsTriggerModuleActive());
    // Compared with a freshly built settings object, so the test follows if the default changes.
    EXPECT_EQ(P().GetTmConditionType(), TriggerModuleSettings().m_nTmConditionType);
}

TEST_F(TriggerModuleTest, FewerThanTwoShownRowsAreRefused)
{
    // Two rows exist but one is hidden, which shows that the limit counts shown rows.
    SetRows({{"CH0", 101, 0}, {"Hidden", 104, 3, false}});
    const CParamClass before = P();
    doc->OnPulseWidthTriggerModule();
    EXPECT_EQ(m_boxes, std::vector<std::string>{kTooFew});
    // The connection is checked before the rows are counted, and nothing is filled or shown after
    // the refusal.
    EXPECT_EQ(fake.script.log, std::vector<std::string>{"CheckModuleConnectionStatus()"});
    EXPECT_EQ(P().GetInternalFrequency(), before.GetInternalFrequency());
}

TEST_F(TriggerModuleTest, WarningFollowsTheProfileAndThePreviousState)
{
    // One run of the command: the stored TMInfo value, the state of the module before, the answers
    // given in the warning, and what must come of them.
    struct Case {
        const char* what;
        int tmInfo;       // -1: no value
        bool wasActive;
        bool yes, tick;
        bool warned, dialogShown;
        int tmInfoAfter;
    };
    // The third row answers No with the box ticked and TMInfo stays 0, so a tick counts only
    // together with Yes. In the fourth the stored 1 skips the question and goes on to the dialog.
    // In the last the value is 0 but the module is already active, so there is nothing left to
    // warn about.
    const Case cases[] = {
        {"first use", -1, false, true, false, true, true, 0},
        {"ticked box is stored", 0, false, true, true, true, true, 1},
        {"No ends the command", 0, false, false, true, true, false, 0},
        {"silenced", 1, false, true, false, false, true, 1},
        {"already active", 0, true, true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto profile = plat::CProfile::Default();
        if (c.tmInfo >= 0)
            profile->WriteInt("WARNING", "TMInfo", c.tmInfo);
        else
            profile->WriteInt("WARNING", "TMInfo", 0);
        P().SetTriggerModuleActive(c.wasActive);
        m_frame.warnings.clear();
        m_frame.yes = c.yes;
        m_frame.tick = c.tick;
        fake.script.log.clear();
        // The dialog is cancelled in each case; the test needs to know only whether it was
        // reached.
        fake.script.dialogAnswer = false;
        doc->OnPulseWidthTriggerModule();
        EXPECT_EQ(!m_frame.warnings.empty(), c.warned);
        if (c.warned) {
            EXPECT_EQ(m_frame.warnings[0],
                      "This operation will change the Internal Sampling Frequency to 100MHz and the Trigger Level to "
                      "CMOS (3.3V). Do you want to continue?");
        }
        // ShowDialog in the log is the sign that the command got past the warning.
        const bool shown =
            std::find(fake.script.log.begin(), fake.script.log.end(), "ShowDialog(0)") != fake.script.log.end();
        EXPECT_EQ(shown, c.dialogShown);
        EXPECT_EQ(profile->GetInt("WARNING", "TMInfo", -1), c.tmInfoAfter);
    }
}

TEST_F(TriggerModuleTest, FailedSendsKeepTheValuesReadBack)
{
    fake.script.sendResult = false;
    // Differs from what the document starts with if the read back is skipped, so the check below
    // proves that the values are taken over before the send is tried.
    fake.script.values.conditionType = 1;
    const int rate = P().GetInternalFrequency();
    doc->OnPulseWidthTriggerModule();
    EXPECT_EQ(m_boxes, std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(P().GetTmConditionType(), 1);
    EXPECT_TRUE(P().IsTriggerModuleActive());
    EXPECT_EQ(P().GetInternalFrequency(), rate); // requirements only after a good send

    // Dialog cancelled with the module on: the parameters go once more.
    m_boxes.clear();
    fake.script.log.clear();
    fake.script.dialogAnswer = false;
    doc->OnPulseWidthTriggerModule();
    // Cancelling skips the read back but not the send, because the module is still active from the
    // first run. The send fails again and gives a second box of its own.
    EXPECT_EQ(fake.script.log.back(), "SendParameterToModule()");
    EXPECT_EQ(m_boxes, std::vector<std::string>{kWriteFailed});
}

// Checks the send after a load, which fills the module like the command does but shows no dialog.
// The fill therefore has no SetTCChannel or SetIndexInChannel calls, which serve the dialog's row
// choice.
TEST_F(TriggerModuleTest, LoadTimeSendSkipsTheRowOffer)
{
    struct Case {
        bool active, connected, sendOk;
        bool result;
        std::vector<std::string> log;
        std::vector<std::string> boxes;
    };
    const std::vector<std::string> fill = {"CheckModuleConnectionStatus()", "SetDialogData(0,40,0,100,0,1,0)",
                                           "SetActive(1)", "SetTCActive(1)", "SetTCoutch(0)", "SetTCinch(0)",
                                           "FormatTime(0,40,0,100)"};
    // Takes the list by value, so the shared fill stays as it is for the next case. A null last
    // call means that no send is expected.
    auto with = [&](std::vector<std::string> v, const char* last) {
        if (last)
            v.push_back(last);
        return v;
    };
    // With the module off, the connection is still checked but nothing is filled and the result is
    // false. A failed send gives false and one box. With the module not connected, the fill takes
    // place, the send is left out, and the result is true without a box.
    const Case cases[] = {
        {false, true, true, false, {"CheckModuleConnectionStatus()"}, {}},
        {true, true, true, true, with(fill, "SendParameterToModule()"), {}},
        {true, true, false, false, with(fill, "SendParameterToModule()"), {kWriteFailed}},
        {true, false, true, true, with(fill, nullptr), {}},
    };
    for (const Case& c : cases) {
        // Brings the fields not set below back to their defaults, so the fill text is the same in
        // each case. The 40 and 100 in it come from the next lines, the condition 0 and the count
        // 1 from the reset.
        P().ResetTriggerModule();
        P().SetTmMinTime(40.0f);
        P().SetTmMaxTime(100.0f);
        P().SetTmMaxUnit(0);
        P().SetTmFlag(false);
        P().SetTcInItemId(0);
        P().SetTcOutItemId(0);
        P().SetTriggerModuleActive(c.active);
        fake.script.connected = c.connected;
        fake.script.sendResult = c.sendOk;
        fake.script.log.clear();
        m_boxes.clear();
        EXPECT_EQ(doc->SendTriggerModuleSettings(), c.result);
        EXPECT_EQ(fake.script.log, c.log);
        EXPECT_EQ(m_boxes, c.boxes);
    }
}

TEST_F(TriggerModuleTest, RowChannelsFallBackWithoutTheirRows)
{
    // No row has these ids, so the two lookups give their fixed fallbacks, 0 for in and 1 for out.
    P().SetTcInItemId(555);
    P().SetTcOutItemId(556);
    EXPECT_EQ(doc->GetTriggerModuleInChannel(), 0);
    EXPECT_EQ(doc->GetTriggerModuleOutChannel(), 1);
    P().SetTcInItemId(102);
    P().SetTcOutItemId(104);
    EXPECT_EQ(doc->GetTriggerModuleInChannel(), 9);
    // Row 104 is hidden and still gives its channel: the lookup goes by id and does not ask
    // whether the row is shown.
    EXPECT_EQ(doc->GetTriggerModuleOutChannel(), 3);
}

// ------------------------------------------------------------ bar T correction

// The search as written for one sample at a time, the reference for the span walk.
int LevelAt(const std::vector<uint32_t>& list, int64_t pos)
{
    int idx = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] <= pos)
            idx = static_cast<int>(i);
    if (idx < 0)
        idx = 0;
    return idx & 1 ? 0 : 1;
}

// Start of the span that holds pos, or of the span offset steps later. With {0, 10, 20} and length
// 100, position 12 gives 10 for offset 0 and 20 for offset 1. Past the last entry the record
// length stands in: position 25 with offset 1 gives 100.
int64_t SpanStart(const std::vector<uint32_t>& list, int64_t pos, uint32_t length, int offset)
{
    int idx = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] <= pos)
            idx = static_cast<int>(i);
    if (idx < 0)
        idx = 0;
    const size_t k = static_cast<size_t>(idx + offset);
    return k < list.size() ? list[k] : length;
}

// Walks back from t to h for the nearest match, then derives the bar from the span found.
// Condition 0 wants a high sample, 1 a low one, and others an edge. With {0, 10, 20, 30}, t 25, h
// 1, w 4, condition 2 and any edge, the level changes between 19 and 20, so found is 20 and T is
// 24.
int64_t ExpectedT(const std::vector<uint32_t>& list, uint32_t length, int64_t t, int64_t h, int64_t w, int condition,
                  bool dontCare, int edge)
{
    // Stays 0 if nothing matches. The lists here begin at 0, so the span start is 0 too and the
    // maximum with h decides.
    int64_t found = 0;
    for (int64_t p = t; p >= h; --p) {
        const int now = LevelAt(list, p);
        if (condition == 0 || condition == 1) {
            if (now == (condition == 0 ? 1 : 0)) {
                found = p;
                break;
            }
            continue;
        }
        // An edge needs the sample before it, so the search ends at position 0.
        if (p < 1)
            break;
        const int before = LevelAt(list, p - 1);
        // With the maximum ignored, the chosen edge is ignored as well and a change in either
        // direction counts.
        const int e = dontCare ? 0 : edge;
        if ((e == 1 && now == 1 && before == 0) || (e == 2 && now == 0 && before == 1) || (e == 0 && now != before)) {
            found = p;
            break;
        }
    }
    // The width is added after the lower limit is applied, so a result that was raised to h still
    // gets the full w.
    if (!dontCare)
        return std::max(SpanStart(list, found, length, 0), h) + w;
    // Offset 1 takes the bar to the end of the found pulse, which is the record length when the
    // pulse is the last span.
    if (condition == 0 || condition == 1)
        return std::max(SpanStart(list, found, length, 1), h);
    return std::max(SpanStart(list, found, length, 0), h);
}

// Compares the document's correction with the slow reference over random change lists, conditions,
// edge choices and time units. The reference decides one sample at a time and so shares no
// shortcuts with a walk over spans.
TEST_F(TriggerModuleTest, BarTCorrectionMatchesTheSampleBySampleSearch)
{
    constexpr int kSignal = 3;   // the module's TC in row (signal channel)
    P().SetTcInItemId(102);
    P().SetTcOutItemId(104);
    P().SetTriggerModuleActive(true);
    // Must not be 0, since a trigger position of 0 leaves the bar where it is.
    P().SetTriggerBarPos(500);
    P().SetClockMode(1);
    P().SetInternalFrequency(100000000); // 10 ns a sample

    // A fixed seed gives the same lists and positions on each run, so a reported failure can be
    // repeated.
    std::mt19937 rng(7);
    // Ties the module kind and its two edge flags to the reference's e: 1 is rising only, 2
    // falling only, 0 either. Kind 0 has no edge choice and therefore goes with 0.
    struct Edge { int kind; bool rising, falling; int e; };
    const Edge edges[] = {{0, false, false, 0}, {1, true, false, 1}, {1, false, true, 2}, {1, true, true, 0}};
    int checked = 0;
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<uint32_t> list{0};
        if (trial % 3 == 0)
            list.push_back(0); // starts low
        uint32_t p = 0;
        for (int i = 0; i < 12; ++i)
            list.push_back(p += 1 + rng() % 40);
        const uint32_t length = p + 20;
        // Odd trials have an unknown prefix of 30 samples, which becomes the search limit h; the
        // others use 1.
        const int64_t unknown = trial % 2 ? 30 : 0;
        for (int condition : {0, 1, 2})
            for (bool dontCare : {false, true})
                for (const Edge& edge : edges)
                    for (int unit : {0, 1, 2, 3}) {
                        doc->GetChannelAry(kSignal) = list;
                        doc->SetRecordLength(length);
                        doc->SetUnknowSize(static_cast<int32_t>(unknown));
                        // Gives 5 up to length - 1. With the prefix of 30 the bar can lie below
                        // the limit, so a search that finds nothing is part of the sweep. The bar
                        // is set anew each time because the correction moves it.
                        const int64_t t = 5 + rng() % (length - 5);
                        // The fraction must be cut off and not rounded: the reference searches
                        // from the whole number t.
                        doc->SetBarPos(CBarList::kTriggerBar, static_cast<double>(t) + 0.75);
                        P().SetTmConditionType(condition);
                        P().SetTmFlag(dontCare);
                        P().SetTmSecondFlag1(edge.rising);
                        P().SetTmSecondFlag2(edge.falling);
                        P().SetTmMinUnit(unit);
                        // 50 ns, 0.05 us, ... always five samples; kind 1 reads the double time
                        const double minTime = 50.0 / std::pow(1000.0, unit);
                        // The time field of the other kind gets 1, which is not five samples in
                        // any of the units, so reading the wrong field gives a wrong width.
                        P().SetTmMinTime(edge.kind == 0 ? static_cast<float>(minTime) : 1.0f);
                        P().SetTmMinTimeA2(edge.kind == 1 ? minTime : 1.0);
                        fake.script.kind = edge.kind;
                        // Called for its connection check, which takes over the scripted kind.
                        // Without it the correction would still work with the kind of the previous
                        // round.
                        doc->SendTriggerModuleSettings(); // the kind of the last check

                        ASSERT_EQ(doc->GetTriggerModuleKind(), edge.kind);
                        const int64_t h = unknown > 0 ? unknown : 1;
                        const int64_t expected =
                            ExpectedT(list, length, t, h, 5, condition, dontCare, edge.kind == 1 ? edge.e : 0);
                        ASSERT_TRUE(doc->CorrectTriggerBarForModule());
                        ASSERT_EQ(doc->GetBarPos(CBarList::kTriggerBar), static_cast<double>(expected))
                            << "trial " << trial << " condition " << condition << " dontCare " << dontCare
                            << " edge " << edge.e << " kind " << edge.kind << " unit " << unit << " t " << t;
                        ++checked;
                    }
    }
    // The product of the loop sizes, 576, so a loop that silently runs short does not pass.
    EXPECT_EQ(checked, 6 * 3 * 2 * 4 * 4);
}

// Checks fixed numbers that can be followed by hand, then the conditions under which the bar must
// stay put.
TEST_F(TriggerModuleTest, BarTCorrectionEdgeCases)
{
    P().SetTcInItemId(102); // channel 9
    P().SetTcOutItemId(104); // channel 3
    P().SetTriggerModuleActive(true);
    P().SetTriggerBarPos(500);
    P().SetInternalFrequency(100000000);
    P().SetClockMode(1);
    P().SetTmConditionType(2);
    P().SetTmMinTime(40.0f); // 4 samples
    P().SetTmMinUnit(0);
    P().SetTmFlag(false);
    doc->GetChannelAry(3) = {0, 10, 20, 30};
    doc->SetRecordLength(100);

    // T below the unknown prefix: nothing found, T = h + w.
    doc->SetUnknowSize(50);
    doc->SetBarPos(CBarList::kTriggerBar, 25);
    ASSERT_TRUE(doc->CorrectTriggerBarForModule());
    EXPECT_EQ(doc->GetBarPos(CBarList::kTriggerBar), 54.0);

    // Nothing moves: module off, trigger position 0, no row on the TC out channel.
    struct Case { const char* what; std::function<void()> set; };
    // Each entry spoils one thing. In the last, id 555 has no row, so the lookup falls back to
    // channel 0, and the rows are on 5 and 3. Rows and id are not put back afterwards, so this
    // case has to stay last.
    const Case cases[] = {
        {"module off", [&] { P().SetTriggerModuleActive(false); }},
        {"trigger position 0", [&] { P().SetTriggerBarPos(0); }},
        {"no row on channel", [&] { SetRows({{"A", 102, 5}, {"B", 104, 3}}); P().SetTcInItemId(555); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the earlier case before the next one is applied, so that one change alone
        // explains the result.
        P().SetTriggerModuleActive(true);
        P().SetTriggerBarPos(500);
        c.set();
        // With the settings above this bar would go to 54, so staying at 25 shows that the
        // correction was really refused.
        doc->SetBarPos(CBarList::kTriggerBar, 25);
        EXPECT_FALSE(doc->CorrectTriggerBarForModule());
        EXPECT_EQ(doc->GetBarPos(CBarList::kTriggerBar), 25.0);
    }
}

} // namespace
