// The BK Precision page as a person uses it while the simulated scope on USB
// is connected: what Connect shows and sends, the range checks whose bounds
// come from the scope's scale and offset (and from the page's own choices when
// the scope does not answer), the messages captioned "BK Precision" with their
// reset values, what OK stores and sends, and Disconnect clearing the flags.
#include "bkprecision_page.h"
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"
#include "dso_settings_dlg.h"
#include "num_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace dso;
using P = CBKPrecisionPage;

namespace {

// Fixture for the page tests. SetUp puts a VISA library and an ini file into the test's own
// folder, Connect() links the module to a simulated scope, and the tests then drive a page and
// compare three records: m_boxes (message texts), m_captions (their captions) and the simulator's
// command log. These pile up during a test, so they are cleared just before the step under check.
class BKPrecisionPageTest : public DsoUiTest {
protected:
    void SetUp() override
    {
        DsoUiTest::SetUp();
        std::filesystem::copy_file(VISA_SHIM_LIBRARY, m_dir / "Visa32BK.so");
        std::ofstream(m_dir / kIniFileName) << "[254 2B]\nSamplingType=1\nPinCount=2\n";
    }
    void TearDown() override
    {
        // The parameter data is reached through a function and is not a fixture member, so its
        // link to the scope is closed here explicitly, before the base class tears down.
        Oscilloscopeparamdata().m_bkPrecision.Close();
        DsoUiTest::TearDown();
    }
    // The page's range checks query the scope and compare its answers: a reply that came after
    // its time-out would be read as the next query's, so the time-outs leave a loaded machine
    // room (one second each).
    void StartScope() { StartSim(std::make_unique<dsosim::CDsoSim>(dsosim::Profile("bkprecision")), 0.5); }
    // An ASSERT in a helper leaves only the helper, so the tests call this inside
    // ASSERT_NO_FATAL_FAILURE; without that they would go on with no scope. The log and the
    // message lists are emptied last, so the connection's own traffic does not count in what a
    // test checks afterwards.
    void Connect()
    {
        StartScope();
        Oscilloscopeparamdata().m_nBrand = kBKPrecision;
        ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
        ASSERT_EQ(Oscilloscopeparamdata().m_strModel, "2542B");
        m_sim->ClearLog();
        m_boxes.clear();
        m_captions.clear();
    }
    std::unique_ptr<P> ConnectedPage() { return ShowPage<P>(false); }
    // Waits until the scope has taken every command sent so far (a query answers after them).
    void Settle()
    {
        int type = 0;
        Oscilloscopeparamdata().m_bkPrecision.GetTriggerType(&type);
        // Clearing has to follow the answer. Done earlier, a command still on its way would land
        // in the fresh log and spoil the exact lists that the tests expect from Log().
        m_sim->ClearLog();
    }
    // The page's trigger level checked with a source and a text; the message shown, or "".
    std::string CheckLevel(P& page, const QString& source, const QString& text)
    {
        m_boxes.clear();
        m_captions.clear();
        Choose(List(page, P::kChannel), source);
        // QLineEdit::setText skips key handling and also works on a disabled field. That lets
        // out-of-range text reach Apply(), and lets the "AC Line" case put 99 into a greyed edit.
        Edit(page, P::kLevel)->setText(text);
        const bool ok = page.Apply();
        // Checked on every call: Apply() returns true exactly when no message was shown, so
        // callers need to compare only the text.
        EXPECT_EQ(ok, m_boxes.empty());
        return m_boxes.empty() ? std::string() : m_boxes.back();
    }
};

// Enabled() is compared with exact vectors, so the order here matters: the expected lists name the
// fields in this same order.
const std::initializer_list<int> kFields = {
    P::kSampling, P::kDelay,  P::kPosition, P::kChannel, P::kLevel,  P::kDisplay, P::kBase1, P::kScale1, P::kProbe1,
    P::kBase2,    P::kScale2, P::kProbe2,   P::kEdgeRadio, P::kEdge, P::kVideo,   P::kCondition, P::kWidth};
// The twelve check boxes that switch the fields on. The tests also click through this list to set
// every flag, so a new box on the page belongs here and in the flag list of the disconnect test.
const std::initializer_list<int> kBoxes = {P::kSamplingBox, P::kDelayBox, P::kPositionBox, P::kChannelBox,
                                           P::kDisplayBox,  P::kBase1Box, P::kScale1Box,   P::kProbe1Box,
                                           P::kBase2Box,    P::kScale2Box, P::kProbe2Box,  P::kActivate};

TEST_F(BKPrecisionPageTest, DisconnectedAllIsGreyAndOkReadsNothing)
{
    P page(nullptr, 3);
    page.show();
    EXPECT_TRUE(Enabled(page, kFields).empty());
    EXPECT_TRUE(Enabled(page, kBoxes).empty());
    // Another maker serves as a marker: a connected page overwrites the brand with kBKPrecision in
    // Apply(), so an unchanged kTektronix shows that Apply() returned true without storing
    // anything.
    Oscilloscopeparamdata().m_nBrand = kTektronix;
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(Oscilloscopeparamdata().m_nBrand, kTektronix) << "the controls were not read";
}

TEST_F(BKPrecisionPageTest, ConnectShowsTheModelAndTheListsAndSwitchesTheTriggerToNormal)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto page = ConnectedPage();
    EXPECT_EQ(static_cast<QLabel*>(page->Control(P::kModelLabel))->text(), "Current Online Model:");
    EXPECT_EQ(Text(*page, P::kModel), "2542B");
    // Connect() emptied the log, so this single command comes from showing the page and not from
    // connecting.
    EXPECT_EQ(Log(1), std::vector<std::string>{"TRIGger:MODE NORMal"});
    const QStringList frequencies = Entries(page->Control(P::kSampling));
    ASSERT_EQ(frequencies.size(), 30);
    EXPECT_EQ(frequencies.first(), "4");
    // Entries 20 and 21 pin the place where the list goes from 20000000 straight to 100000000 with
    // no 40000000 between. Settings store the index, not the frequency, so an entry added or
    // dropped here would shift the meaning of the ones after it.
    EXPECT_EQ(frequencies[20], "20000000");
    EXPECT_EQ(frequencies[21], "100000000");
    EXPECT_EQ(frequencies.last(), "50000000000");
    EXPECT_EQ(List(*page, P::kSampling)->currentText(), "400000");
    EXPECT_EQ(Entries(page->Control(P::kChannel)), QStringList({"CH1", "CH2", "EXT", "EXT/5", "AC Line", "Alternating"}));
    EXPECT_EQ(Entries(page->Control(P::kDisplay)), QStringList({"CH1", "CH2", "CH1|CH2"}));
    EXPECT_EQ(Entries(page->Control(P::kScale1)).size(), 11);
    EXPECT_EQ(List(*page, P::kScale2)->currentText(), "1v");
    EXPECT_EQ(Entries(page->Control(P::kProbe2)), QStringList({"1", "10", "100", "1000"}));
    EXPECT_EQ(Entries(page->Control(P::kEdge)), QStringList({"Falling", "Rising"}));
    EXPECT_EQ(Entries(page->Control(P::kVideo)), QStringList({"Odd Field", "Even Field", "All Lines", "Line"}));
    EXPECT_EQ(Entries(page->Control(P::kCondition)), QStringList({">", "<", "=", "!="}));
    // The starting values also pin each field's number format: no decimals for delay and position,
    // two for level and base voltage, one for the pulse width.
    EXPECT_EQ(Text(*page, P::kDelay), "0");
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    EXPECT_EQ(Text(*page, P::kWidth), "24000.0");
    EXPECT_EQ(Text(*page, P::kBase1), "0.00");
    // Pairs of a field and the mode its number edit must have; the two base voltages share one
    // mode. The cast below is unchecked, so only fields that are CNumEditEx may be listed.
    const std::pair<int, int> modes[] = {{P::kDelay, 1}, {P::kPosition, 2}, {P::kLevel, 3},
                                         {P::kWidth, 4}, {P::kBase1, 6},    {P::kBase2, 6}};
    for (const auto& [id, mode] : modes)
        EXPECT_EQ(static_cast<CNumEditEx*>(page->Control(id))->Mode(), mode) << id;
    EXPECT_EQ(Enabled(*page, kBoxes), std::vector<int>(kBoxes));
    EXPECT_TRUE(Enabled(*page, kFields).empty());

    Click(*page, P::kChannelBox);
    Click(*page, P::kBase2Box);
    // One box may govern several fields: the channel box frees both the source and the level,
    // while the base voltage box frees its edit together with the volt control beside it.
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kChannel, P::kLevel, P::kBase2}));
    EXPECT_TRUE(page->Control(P::kBase2Volt)->isEnabled());
    // The level's state depends on the source as well as on the box: "AC Line" greys it while the
    // box stays ticked, and going back to a source with a level frees it again.
    Choose(List(*page, P::kChannel), "AC Line");
    EXPECT_FALSE(page->Control(P::kLevel)->isEnabled());
    EXPECT_FALSE(page->Control(P::kVolt)->isEnabled());
    Choose(List(*page, P::kChannel), "EXT/5");
    EXPECT_TRUE(page->Control(P::kLevel)->isEnabled());
    Click(*page, P::kActivate);  // the record's type: edge
    EXPECT_TRUE(Checked(*page, P::kEdgeRadio));
    // Activating the trigger frees all three type buttons but only the fields of the chosen type.
    // Changing the type below moves the enabled state along: condition and width for pulse, the
    // field list for video.
    EXPECT_EQ(Enabled(*page, {P::kEdgeRadio, P::kVideoRadio, P::kPulseRadio, P::kEdge, P::kVideo, P::kCondition,
                              P::kWidth}),
              (std::vector<int>{P::kEdgeRadio, P::kVideoRadio, P::kPulseRadio, P::kEdge}));
    Click(*page, P::kPulseRadio);
    EXPECT_EQ(Enabled(*page, {P::kEdge, P::kVideo, P::kCondition, P::kWidth}),
              (std::vector<int>{P::kCondition, P::kWidth}));
    Click(*page, P::kVideoRadio);
    EXPECT_EQ(Enabled(*page, {P::kEdge, P::kVideo, P::kCondition, P::kWidth}), (std::vector<int>{P::kVideo}));
}

TEST_F(BKPrecisionPageTest, LevelBoundsComeFromTheScopesScaleAndOffset)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto page = ConnectedPage();
    Click(*page, P::kChannelBox);
    // A reference to the live settings, not a copy, so each check below sees what the latest
    // Apply() stored.
    const BKPrecisionSettings& b = Oscilloscopeparamdata().m_bkSettings;
    // Channel 1 at 1 V per division without offset: eight divisions either way.
    EXPECT_EQ(CheckLevel(*page, "CH1", "8"), "");
    EXPECT_EQ(b.m_dTriggerLevel, 1.0) << "the scope's read-back (1.00) differs from 8: the edit shows it";
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    EXPECT_EQ(CheckLevel(*page, "CH1", "-8"), "");
    EXPECT_EQ(CheckLevel(*page, "CH1", "8.01"), "Please enter a number between -8.00 and 8.00.");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00") << "one division";
    // The reset value is left selected, so the user's next keystroke replaces it.
    EXPECT_EQ(Edit(*page, P::kLevel)->selectedText(), "1.00");
    EXPECT_EQ(m_captions, std::vector<std::string>{"BK Precision"});
    // Empty text is refused although 0 would be in range, so it is not taken as zero.
    EXPECT_EQ(CheckLevel(*page, "CH1", ""), "Please enter a number between -8.00 and 8.00.");
    // Channel 2 at 0.5 V per division and 0.5 V offset.
    m_sim->SetReply("CHANnel2:SCAle?", "5.000000e-01");
    m_sim->SetReply("CHANnel2:OFFSet?", "0.50");
    // Worked through: 8 * 0.5 = 4, so the lower bound is -0.5 - 4 = -4.50 and the upper is 4 - 0.5
    // = 3.50. The reset value is again one division, now 0.50, and it is stored as well as shown.
    EXPECT_EQ(CheckLevel(*page, "CH2", "-4.51"), "Please enter a number between -4.50 and 3.50.");
    EXPECT_EQ(Text(*page, P::kLevel), "0.50");
    EXPECT_EQ(b.m_dTriggerLevel, 0.5);
    // The external inputs: fixed bounds with six decimals, reset to 1.00.
    EXPECT_EQ(CheckLevel(*page, "EXT", "1.7"), "Please enter a number between -1.600000 and 1.600000.");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    // The EXT/5 range is five times that of EXT: 5 * 1.6 = 8.
    EXPECT_EQ(CheckLevel(*page, "EXT/5", "-8.5"), "Please enter a number between -8.000000 and 8.000000.");
    // An accepted level is sent and read back; the read-back is what stays.
    m_sim->SetReply("TRIGger:LEVel? EXT5", "7.50");
    Settle();
    EXPECT_EQ(CheckLevel(*page, "EXT/5", "7.5"), "");
    // The text stays "7.5" as entered and does not become "7.50": the read-back equals the entry,
    // so the edit is not rewritten.
    EXPECT_EQ(Text(*page, P::kLevel), "7.5");
    EXPECT_EQ(b.m_dTriggerLevel, 7.5);
    EXPECT_EQ(Log(3),
              (std::vector<std::string>{"TRIGger:SOURce EXT5", "TRIGger:LEVel 7.500000,EXT5", "TRIGger:LEVel? EXT5"}));
    // "AC Line" has no level: it is only read back and shown.
    m_sim->SetReply("TRIGger:LEVel? ACLine", "0.25");
    Settle();
    // 99 lies outside the range of every source tried above, yet no message appears. The log check
    // below shows why: only the source is set and the level queried, with no level sent.
    EXPECT_EQ(CheckLevel(*page, "AC Line", "99"), "");
    EXPECT_FALSE(page->Control(P::kLevel)->isEnabled());
    EXPECT_EQ(Text(*page, P::kLevel), "0.25");
    EXPECT_EQ(b.m_dTriggerLevel, 0.25);
    EXPECT_EQ(Log(2), (std::vector<std::string>{"TRIGger:SOURce ACLine", "TRIGger:LEVel? ACLine"}));
}

// When the scope does not answer for its scale or offset, the page's own choices bound the
// level: the volts per division with the probe, and the base voltage.
TEST_F(BKPrecisionPageTest, WithoutTheScopesAnswerTheBoundsUseThePagesOwnScaleAndBaseVoltage)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto page = ConnectedPage();
    Click(*page, P::kChannelBox);
    Choose(List(*page, P::kScale1), "500mv");
    Choose(List(*page, P::kProbe1), "10");
    // Set directly in the settings, since the base voltage box is not ticked in this first half.
    Oscilloscopeparamdata().m_bkSettings.m_dBaseCh1 = 1.0;
    m_sim->Script("CHANnel1:SCAle?", dsosim::Fault::Missing);
    m_sim->Script("CHANnel1:OFFSet?", dsosim::Fault::Missing);
    // 5 V per division, 1 V offset: (-1 - 40) .. (40 - 1).
    EXPECT_EQ(CheckLevel(*page, "CH1", "39.5"), "Please enter a number between -41.00 and 39.00.");
    EXPECT_EQ(Text(*page, P::kLevel), "5.00");
    // Unticks the channel box, so that the refused level no longer takes part and the next message
    // can come only from the base voltage.
    Click(*page, P::kChannelBox);
    Click(*page, P::kBase1Box);
    Edit(*page, P::kBase1)->setText("-40.5");
    m_boxes.clear();
    EXPECT_FALSE(page->Apply());
    // The base voltage's own range is eight divisions either way, 8 * 5 = 40. It is not shifted by
    // the stored 1 V, unlike the level's range above.
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a number between -40.00 and 40.00."});
    EXPECT_EQ(Text(*page, P::kBase1), "0.00");
    EXPECT_EQ(Oscilloscopeparamdata().m_bkSettings.m_dBaseCh1, 0.0);
}

TEST_F(BKPrecisionPageTest, RefusedFieldsShowTheirMessageAndStoreTheirResetValue)
{
    struct Case {
        int box;
        int field;
        QString text;
        const char* message;  // null: accepted
        // Compared only when message is set; accepted rows leave it empty.
        const char* reset;
    };
    const Case cases[] = {
        {P::kDelayBox, P::kDelay, "1000001", "Please enter a number between -1000000 and 1000000.", "0"},
        {P::kDelayBox, P::kDelay, "", "Please enter a number between -1000000 and 1000000.", "0"},
        {P::kDelayBox, P::kDelay, "-1000000", nullptr, ""},
        {P::kPositionBox, P::kPosition, "101", "Please enter a number between 0 and 100.", "50"},
        {P::kPositionBox, P::kPosition, "12.7", nullptr, ""},  // pasted: stored as 12
        {P::kActivate, P::kWidth, "19.9", "Please enter a number between 20 and 10000000000.", "24000.0"},
        {P::kActivate, P::kWidth, "20", nullptr, ""},
        {P::kBase1Box, P::kBase1, "8.01", "Please enter a number between -8.00 and 8.00.", "0.00"},
        {P::kBase2Box, P::kBase2, "-8", nullptr, ""},
    };
    ASSERT_NO_FATAL_FAILURE(Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text.toStdString() + "'");
        BKPrecisionSettings& b = Oscilloscopeparamdata().m_bkSettings;
        // Each case starts from default settings plus marker values that differ from both the
        // reset and the accepted result. A check on a marked field can therefore pass only if
        // Apply() really stored something.
        b = BKPrecisionSettings();
        b.m_nStackingDelay = 777;
        b.m_nTriggerPosition = 77;
        b.m_dPulseWidth = 77.0;
        b.m_dBaseCh1 = 0.77;
        auto page = ConnectedPage();
        Click(*page, c.box);
        Edit(*page, c.field)->setText(c.text);
        m_boxes.clear();
        m_captions.clear();
        // A null message means accepted, so the return value has to be true exactly then.
        EXPECT_EQ(page->Apply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(m_captions, std::vector<std::string>{"BK Precision"});
            EXPECT_EQ(Text(*page, c.field), c.reset);
            EXPECT_EQ(Edit(*page, c.field)->selectedText(), c.reset);
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
        switch (c.field) {
        case P::kDelay:
            // Refusal stores the reset value as well as showing it, so the settings never keep
            // 777. The accepted row sits exactly on the lower bound, which is inclusive.
            EXPECT_EQ(b.m_nStackingDelay, c.message ? 0 : -1000000);
            EXPECT_EQ(DsoModule()->functions.GetScopeStackingDelay(), b.m_nStackingDelay);
            break;
        // 12.7 is cut to 12, not rounded to 13.
        case P::kPosition: EXPECT_EQ(b.m_nTriggerPosition, c.message ? 50 : 12); break;
        case P::kWidth: EXPECT_EQ(b.m_dPulseWidth, c.message ? 24000.0 : 20.0); break;
        // Base voltage 1 has only a refused row and base voltage 2 only an accepted one, so
        // neither needs to look at c.message. A new row of the other kind would need that choice
        // added.
        case P::kBase1: EXPECT_EQ(b.m_dBaseCh1, 0.0); break;
        case P::kBase2: EXPECT_EQ(b.m_dBaseCh2, -8.0); break;
        }
    }
}

TEST_F(BKPrecisionPageTest, OkStoresTheChoicesAndSendsThem)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto page = ConnectedPage();
    // The page's trigger-mode write must land before the log is cleared.
    Settle();
    Click(*page, P::kSamplingBox);
    Choose(List(*page, P::kSampling), "400");
    Click(*page, P::kDisplayBox);
    Choose(List(*page, P::kDisplay), "CH1|CH2");
    Click(*page, P::kScale1Box);
    Choose(List(*page, P::kScale1), "2v");
    // The probe's own box stays unticked, yet the probe factor is expected in the log: ticking the
    // scale box is enough to send it.
    Choose(List(*page, P::kProbe1), "10");
    Click(*page, P::kBase2Box);
    Type(*page, P::kBase2, "-1.5");
    Click(*page, P::kActivate);
    Click(*page, P::kPulseRadio);
    Choose(List(*page, P::kCondition), "<");
    Type(*page, P::kWidth, "100.5");
    // Changed after the page was built, so that kBKPrecision below can only come from Apply().
    Oscilloscopeparamdata().m_nBrand = kTektronix;
    ASSERT_TRUE(page->Apply());
    EXPECT_TRUE(m_boxes.empty());
    const BKPrecisionSettings& b = Oscilloscopeparamdata().m_bkSettings;
    EXPECT_EQ(Oscilloscopeparamdata().m_nBrand, kBKPrecision);
    // The lists are stored as zero-based positions: "400" is entry 6, "2v" entry 9 and "CH1|CH2"
    // entry 2.
    EXPECT_EQ(b.m_nSampling, 6);
    EXPECT_EQ(b.m_nDisplay, 2);
    EXPECT_EQ(b.m_nVoltsPerDivCh1, 9);
    EXPECT_EQ(b.m_nProbeCh1, 1);
    EXPECT_EQ(b.m_dBaseCh2, -1.5);
    EXPECT_EQ(b.m_nTriggerType, 2);
    EXPECT_EQ(b.m_nPulseCondition, 1);
    EXPECT_EQ(b.m_dPulseWidth, 100.5);
    EXPECT_TRUE(b.m_bUseSampling && b.m_bUseDisplay && b.m_bUseScaleCh1 && b.m_bUseBaseCh2 && b.m_bTriggerActive);
    // The order is part of the check. The probe goes before the scale, which is sent with the
    // factor included: 2 V * 10 = 20. The channel 2 scale query is the range check for -1.5 and
    // precedes the offset it guards. "CH1|CH2" turns both displays on, "<" becomes PLESSthan, and
    // the width goes out in nanoseconds.
    EXPECT_EQ(Log(10), (std::vector<std::string>{
        "CHANnel1:PROBe 10", "CHANnel1:SCAle 20.000000", "CHANnel2:SCAle?", "CHANnel2:OFFSet -1.500000",
        "TIMebase:SCALe 5.000000e-1", "CHANnel1:DISPlay 1", "CHANnel2:DISPlay 1", "TRIGger:TYPE PULSe",
        "TRIGger:PULSe:MODE PLESSthan", "TRIGger:PULSe:WIDTh 100.500000ns"}));
}

TEST_F(BKPrecisionPageTest, DisconnectGreysThePageAndClearsTheTwelveFlags)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto page = ConnectedPage();
    for (int box : kBoxes)
        Click(*page, box);
    // Zero lies inside the base voltage range at any scale, so Apply() is not refused and all the
    // flags get stored.
    Edit(*page, P::kBase1)->setText("0");
    Edit(*page, P::kBase2)->setText("0");
    ASSERT_TRUE(page->Apply());
    const BKPrecisionSettings& b = Oscilloscopeparamdata().m_bkSettings;
    ASSERT_TRUE(b.m_bUseSampling && b.m_bUseProbeCh2 && b.m_bTriggerActive);
    DsoModule()->functions.CloseScope();
    Oscilloscopeparamdata().m_strModel = "None";
    // The test closes the scope and resets the model name itself; this call then tells the page,
    // which greys its controls and clears the flags.
    page->SetConnected(false);
    EXPECT_TRUE(Enabled(*page, kFields).empty());
    EXPECT_TRUE(Enabled(*page, kBoxes).empty());
    // The array copies the values, so it has to be built after SetConnected(false).
    const int flags[] = {b.m_bUseSampling, b.m_bUseStackingDelay, b.m_bUseTriggerPosition, b.m_bUseTriggerChannel,
                         b.m_bTriggerActive, b.m_bUseBaseCh1, b.m_bUseScaleCh1, b.m_bUseDisplay, b.m_bUseBaseCh2,
                         b.m_bUseScaleCh2, b.m_bUseProbeCh1, b.m_bUseProbeCh2};
    for (int f : flags)
        EXPECT_EQ(f, 0);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The same page is used again: the boxes come back unticked, their fields stay grey, and the
    // trigger is switched to normal once more.
    page->SetConnected(true);
    for (int box : kBoxes)
        EXPECT_FALSE(Checked(*page, box)) << box;
    EXPECT_TRUE(Enabled(*page, kFields).empty());
    EXPECT_EQ(Log(1), std::vector<std::string>{"TRIGger:MODE NORMal"});
}

TEST_F(BKPrecisionPageTest, TheDialogConnectsOverUsbShowsThePageAndItsOkRunsIt)
{
    // Only the simulator is started here; the dialog's own button has to make the connection.
    StartScope();
    CDsoSettingsDlg dlg;
    dlg.show();
    Choose(dlg.BrandList(), "BK Precision");
    auto* page = static_cast<P*>(dlg.Page(kBKPrecision));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_EQ(Text(*page, P::kModel), "2542B");
    EXPECT_TRUE(page->Control(P::kSamplingBox)->isEnabled());
    // The log was not cleared after connecting, so just the last entry is compared.
    EXPECT_EQ(Log(2).back(), "TRIGger:MODE NORMal");
    Click(*page, P::kPositionBox);
    Type(*page, P::kPosition, "-5");
    m_boxes.clear();
    m_captions.clear();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a number between 0 and 100."});
    EXPECT_EQ(m_captions, std::vector<std::string>{"BK Precision"});
    // A refused page keeps the dialog open, with the reset value in place for another try.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    Settle();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The second OK takes the reset value 50, which goes out as position 0.000000 after the time
    // base scale has been queried.
    EXPECT_EQ(Log(2), (std::vector<std::string>{"TIMebase:SCALe?", "TIMebase:POSition 0.000000"}));
}

} // namespace
