// The Tektronix page as a person uses it while the simulated scope is
// connected: which controls are offered by family, the range checks with
// their messages and the field put back in front of the user, what OK stores
// and what it sends.
#include "tektronix_page.h"
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"
#include "num_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

using namespace dso;
using P = CTektronixPage;

namespace {

// Each test starts a simulated scope, connects to it through the module's function table and shows
// a page, then clicks and types as a user would. Results are read in three places: the controls
// themselves, the messages collected in m_boxes and the commands in the simulator's log. The page
// and the tests share one global record, Oscilloscopeparamdata(), so a value stored by one page
// shows up in the next one opened. A second Connect in the same test needs the open connection
// closed first.
class TektronixPageTest : public DsoUiTest {
protected:
    // The ASSERT lines leave only this helper when they fail; the calling test still runs on.
    void Connect(const std::string& model)
    {
        StartSim(model);
        ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
        ASSERT_EQ(Oscilloscopeparamdata().m_strModel, model);
        // Cleared last, so that the commands and messages of connecting don't count as the page's
        // own.
        m_sim->ClearLog();
        m_boxes.clear();
    }
    // A page as the dialog shows it after Connect.
    std::unique_ptr<P> ConnectedPage() { return ShowPage<P>(true); }
};

// Expected results are compared as vectors, so they must name the controls in this order.
const std::initializer_list<int> kTypeControls = {P::kEdge, P::kVideo, P::kPulse, P::kSlope, P::kVideoList,
                                                  P::kCondition, P::kWidth, P::kPolarity, P::kTrigWhen,
                                                  P::kUpper, P::kLower};

TEST_F(TektronixPageTest, DisconnectedEverythingIsGreyConnectedTheBoxesOffer)
{
    {
        // Built directly and never told of a connection, which is the state before the first
        // Connect.
        P page(nullptr, 3);
        for (int id : {P::kFrequencyBox, P::kFrequency, P::kChannel, P::kActivate, P::kEdge, P::kVideoList,
                       P::kGroup, P::kPolarity, P::kUpper, P::kLowerNs})
            EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
        EXPECT_FALSE(page.Control(P::kModel)->isEnabled());
    }
    Connect("TDS 2024");
    auto page = ConnectedPage();
    EXPECT_EQ(Text(*page, P::kModel), "TDS 2024");
    EXPECT_FALSE(page->Control(P::kModel)->isEnabled());
    // A tick box is offered as soon as the scope is connected, but the field beside it stays grey
    // until its box is ticked.
    EXPECT_EQ(Enabled(*page, {P::kFrequencyBox, P::kFrequency, P::kDelayBox, P::kDelay, P::kPositionBox,
                              P::kPosition, P::kChannelBox, P::kChannel, P::kLevel, P::kActivate}),
              (std::vector<int>{P::kFrequencyBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kActivate}));
    // The trigger type controls hang on kActivate, which is still unticked here.
    EXPECT_TRUE(Enabled(*page, kTypeControls).empty());
    // The record's values, formatted as the page shows them.
    EXPECT_EQ(Text(*page, P::kFrequency), "100000.00");
    EXPECT_EQ(Text(*page, P::kDelay), "0");
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    EXPECT_EQ(Text(*page, P::kWidth), "100");
    EXPECT_EQ(Text(*page, P::kUpper), "2.0");
    EXPECT_EQ(static_cast<CNumEdit*>(page->Control(P::kFrequency))->Mode(), 1);
    EXPECT_EQ(static_cast<CNumEdit*>(page->Control(P::kPosition))->Mode(), 3);
    // A four-channel model puts External at index 4; on the two-channel TDS 1002 it is at index 2.
    EXPECT_EQ(Entries(page->Control(P::kChannel)), QStringList({"CH1", "CH2", "CH3", "CH4", "External"}));
    EXPECT_EQ(Entries(page->Control(P::kSlope)), QStringList({"Rising Edge", "Falling Edge"}));
    EXPECT_EQ(Entries(page->Control(P::kVideoList)),
              QStringList({"All Lines", "Line Number", "Odd Field", "Even Field", "All Field"}));
    EXPECT_EQ(Entries(page->Control(P::kCondition)), QStringList({"<", ">", "=", "!="}));

    Click(*page, P::kFrequencyBox);
    EXPECT_TRUE(page->Control(P::kFrequency)->isEnabled());
    Click(*page, P::kChannelBox);
    EXPECT_TRUE(page->Control(P::kChannel)->isEnabled());
    EXPECT_TRUE(page->Control(P::kLevel)->isEnabled());
    Click(*page, P::kActivate);  // the record's type: edge
    EXPECT_TRUE(static_cast<QRadioButton*>(page->Control(P::kEdge))->isChecked());
    // Only the detail controls of the chosen type join the three radio buttons: the slope list for
    // edge, condition and width for pulse, the line list for video.
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kSlope}));
    Click(*page, P::kPulse);
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kCondition, P::kWidth}));
    Click(*page, P::kVideo);
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kVideoList}));
    // The second click unticks the box, which greys the radios too, whichever of them is checked.
    Click(*page, P::kActivate);
    EXPECT_TRUE(Enabled(*page, kTypeControls).empty());
}

TEST_F(TektronixPageTest, FamiliesListTheirEntries)
{
    Connect("TDS 3034");
    auto page = ConnectedPage();
    EXPECT_EQ(Entries(page->Control(P::kVideoList)), QStringList({"Odd", "Even", "All Fields", "All Lines"}));

    // The old page is still alive here and belongs to the previous family; read nothing from it
    // until ConnectedPage replaces it.
    Oscilloscopeparamdata().m_tektronix.Close();
    Connect("TDS6604");
    page = ConnectedPage();
    EXPECT_EQ(Entries(page->Control(P::kCondition)), QStringList({"Width"}));
    EXPECT_TRUE(page->Control(P::kPolarityLabel)->isEnabled());
    Click(*page, P::kActivate);
    // This family offers no video trigger, so the radio stays grey even with kActivate ticked.
    EXPECT_FALSE(page->Control(P::kVideo)->isEnabled());
    Click(*page, P::kPulse);
    // Pulses are described by polarity, a when-list and two limits here; kWidth is missing from
    // the enabled controls.
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kPulse, P::kCondition, P::kPolarity,
                                                               P::kTrigWhen, P::kUpper, P::kLower}));

    Oscilloscopeparamdata().m_tektronix.Close();
    Connect("TDS 1002");
    page = ConnectedPage();
    auto* channels = static_cast<QComboBox*>(page->Control(P::kChannel));
    EXPECT_EQ(Entries(channels), QStringList({"CH1", "CH2", "External"}));
    // The record's default selection is index 2, which is the last of the three entries on a
    // two-channel model.
    EXPECT_EQ(channels->currentText(), "External");
}

// The rows sit on or just past the limits, which differ by family: 0.02 passes on a TDS 2024,
// whose minimum it is, while a TDS6604 refuses it because it starts at 0.025.
TEST_F(TektronixPageTest, ValidateChecksTheTickedFieldsByFamily)
{
    struct Case {
        const char* model;
        // The control to click; kPulse stands for two clicks, since its radio is grey until
        // kActivate is ticked.
        int box;
        int field;
        const char* text;
        const char* message;  // null: passes
    } const cases[] = {
        {"TDS 2024", P::kFrequencyBox, P::kFrequency, "", "Please enter a number between 0.02 and 200000000."},
        {"TDS 2024", P::kFrequencyBox, P::kFrequency, "200000001", "Please enter a number between 0.02 and 200000000."},
        {"TDS 2024", P::kFrequencyBox, P::kFrequency, "0.02", nullptr},
        {"TDS 3034", P::kFrequencyBox, P::kFrequency, "0.05", "Please enter a number between 0.1 and 250000000."},
        {"TDS6604", P::kFrequencyBox, P::kFrequency, "0.02", "Please enter a number between 0.025 and 20000000000."},
        {"TDS6604", P::kFrequencyBox, P::kFrequency, "20000000000", nullptr},
        {"TDS 2024", P::kDelayBox, P::kDelay, "1000000", nullptr},
        {"TDS 2024", P::kDelayBox, P::kDelay, "1000001", "Please enter a number between -1000000 and 1000000."},
        {"TDS 3034", P::kDelayBox, P::kDelay, "-1000001", "Please enter a number between -1000000 and 1000000."},
        {"TDS 2024", P::kPositionBox, P::kPosition, "101", "Please enter a number between 0 and 100."},
        {"TDS 2024", P::kPositionBox, P::kPosition, "100", nullptr},
        {"TDS 2024", P::kChannelBox, P::kLevel, "-16.5", "Please enter a number between -16 and 16."},
        {"TDS 3034", P::kChannelBox, P::kLevel, "12.5", "Please enter a number between -12 and 12."},
        {"TDS6604", P::kChannelBox, P::kLevel, "99", nullptr},  // not checked on TDS6
        {"TDS 2024", P::kPulse, P::kWidth, "32", "Please enter a number between 33 and 10000000000."},
        {"TDS 3034", P::kPulse, P::kWidth, "39", "Please enter a number between 39.6 and 10000000000."},
        {"TDS 3034", P::kPulse, P::kWidth, "39.6", nullptr},
    };
    std::string connected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " field " + std::to_string(c.field) + " text '" + c.text + "'");
        // Reconnects whenever the model differs from the row before. The empty start value makes
        // the first row connect as well.
        if (connected != c.model) {
            Oscilloscopeparamdata().m_tektronix.Close();
            Connect(c.model);
            connected = c.model;
        }
        // A row that passes leaves its tick and value in the shared record. Without this reset the
        // click for "1000001" could untick the delay box that the "1000000" row had stored as
        // ticked, and nothing would be checked.
        Oscilloscopeparamdata().m_tektronixSettings = TektronixSettings();
        auto page = ConnectedPage();
        if (c.box == P::kPulse) {
            Click(*page, P::kActivate);
            Click(*page, P::kPulse);
        } else {
            Click(*page, c.box);
        }
        Type(*page, c.field, c.text);
        // Typing can raise a message by itself, so the list is emptied here to count only what
        // Apply reports.
        m_boxes.clear();
        const bool ok = page->Apply();
        auto* edit = static_cast<QLineEdit*>(page->Control(c.field));
        if (c.message) {
            EXPECT_FALSE(ok);
            // Comparing whole vectors also proves that the message appears once.
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            // The page's own focus child is asked, which doesn't depend on the window being active
            // on the desktop.
            EXPECT_EQ(page->focusWidget(), edit);
            // The whole text is selected, so the next key replaces the refused value. For the
            // empty text both sides are empty.
            EXPECT_EQ(edit->selectedText(), edit->text());
        } else {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(m_boxes.empty());
        }
    }
}

TEST_F(TektronixPageTest, OkStoresTheTickedValuesAndSendsThem)
{
    Connect("TDS 1002");
    auto page = ConnectedPage();
    Click(*page, P::kDelayBox);
    // Setting the text directly gets a fraction into a field that refuses one when typed.
    static_cast<QLineEdit*>(page->Control(P::kDelay))->setText("12.7");  // pasted: no filter
    Click(*page, P::kChannelBox);  // the default channel: External
    Type(*page, P::kLevel, "-1.5");
    Type(*page, P::kPosition, "70");  // its box is not ticked: neither stored nor sent
    ASSERT_TRUE(page->Apply());
    // A reference to the live record, so the checks after SetConnected below see its changes.
    const TektronixSettings& t = Oscilloscopeparamdata().m_tektronixSettings;
    // The fraction is cut off, not rounded: 12.7 becomes 12.
    EXPECT_EQ(t.m_nStackingDelay, 12);
    EXPECT_EQ(t.m_bStackingDelayEnabled, 1);
    EXPECT_EQ(t.m_bTriggerChannelEnabled, 1);
    // Index 2 of CH1, CH2, External, which goes out as EXT below.
    EXPECT_EQ(t.m_nTriggerChannelSelection, 2);
    EXPECT_DOUBLE_EQ(t.m_dTriggerLevel, -1.5);
    EXPECT_EQ(t.m_nTriggerPosition, 50);
    EXPECT_EQ(t.m_bTriggerPositionEnabled, 0);
    // The ticked delay adds no command; it is only stored. The level goes out with six decimals.
    EXPECT_EQ(Log(3), (std::vector<std::string>{"TRIGger:MAIn:TYPe?", "TRIGger:MAIn:EDGE:SOUrce EXT",
                                                "TRIGger:MAIn:LEVel -1.500000"}));

    // After Disconnect and a new Connect: the boxes cleared, edge again, the numbers kept.
    page->SetConnected(false);
    // A disconnect clears the flag but leaves the number, which is why 12 comes back further down.
    EXPECT_EQ(t.m_bStackingDelayEnabled, 0);
    EXPECT_FALSE(page->Control(P::kDelayBox)->isEnabled());
    page->SetConnected(true);
    EXPECT_FALSE(static_cast<QCheckBox*>(page->Control(P::kDelayBox))->isChecked());
    EXPECT_FALSE(static_cast<QCheckBox*>(page->Control(P::kChannelBox))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(page->Control(P::kEdge))->isChecked());
    // The field is filled from the record, so it shows the stored 12 and not the 12.7 that was
    // entered.
    EXPECT_EQ(Text(*page, P::kDelay), "12");
    EXPECT_EQ(Text(*page, P::kLevel), "-1.50");
}

// A decimal comma as a German keyboard types it: the decimal fields take it as their point
// and show "."; the fields of whole numbers refuse it (and the point) with their own range
// message at once: "12,5" is never 125.
TEST_F(TektronixPageTest, ATypedDecimalCommaIsThePointOrRefused)
{
    Connect("TDS 1002");
    const struct Case {
        // As in the range test, kPulse means kActivate first and then the radio.
        int box, field;
        const char* keys;
        const char* shown;    // taken: what the field shows
        const char* message;  // refused: the message
    } cases[] = {
        {P::kChannelBox, P::kLevel, "-1,5", "-1.5", nullptr},
        {P::kFrequencyBox, P::kFrequency, "12,5", "12.5", nullptr},
        {P::kPulse, P::kWidth, "40,5", "40.5", nullptr},
        {P::kPositionBox, P::kPosition, "12,5", nullptr, "Please enter a number between 0 and 100."},
        {P::kPositionBox, P::kPosition, "12.5", nullptr, "Please enter a number between 0 and 100."},
        {P::kDelayBox, P::kDelay, "-12,5", nullptr, "Please enter a number between -1000000 and 1000000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " keys " + c.keys);
        // The record is not reset between rows, because the values of the accepted rows are
        // checked after the loop. This works while no two accepted rows tick the same box: the
        // second click could untick it. The refused rows never reach Apply, so kPositionBox can
        // appear twice.
        auto page = ConnectedPage();
        if (c.box == P::kPulse) {
            Click(*page, P::kActivate);
            Click(*page, P::kPulse);
        } else {
            Click(*page, c.box);
        }
        // Emptied before the typing, because the refusal must come from the keys themselves and
        // not from Apply.
        m_boxes.clear();
        Type(*page, c.field, QString::fromLatin1(c.keys));
        if (c.message) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            // What would remain if the separator were just dropped: "12,5" gives "125". For the
            // delay, "-12,5" would give "-125", which is within the range and would pass
            // unnoticed.
            QString runTogether = QString::fromLatin1(c.keys);
            runTogether.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
            EXPECT_NE(Text(*page, c.field), runTogether);
            // A refused row ends here, without Apply, so it stores nothing.
            continue;
        }
        EXPECT_EQ(Text(*page, c.field).toStdString(), c.shown);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_TRUE(page->Apply());
        EXPECT_TRUE(m_boxes.empty());
    }
    const TektronixSettings& t = Oscilloscopeparamdata().m_tektronixSettings;
    // Stored by the first row and still there after the later pages have been applied.
    EXPECT_DOUBLE_EQ(t.m_dTriggerLevel, -1.5);
    EXPECT_DOUBLE_EQ(t.m_dPulseWidth, 40.5);
}

TEST_F(TektronixPageTest, Tds6PulseSendsItsLimitsInsteadOfTheWidth)
{
    Connect("TDS6604");
    auto page = ConnectedPage();
    Click(*page, P::kActivate);
    Click(*page, P::kPulse);
    // Only the upper limit is typed; the lower one, the polarity and the when-choice come from the
    // record and are sent as well.
    Type(*page, P::kUpper, "5.5");
    ASSERT_TRUE(page->Apply());
    // The limits go out in seconds with nine decimals, which leaves whole nanoseconds: 5.5 is sent
    // as 0.000000006.
    const std::vector<std::string> expected = {
        "TRIGger:A:TYPe PULse", "TRIGger:A:PULse:WIDth", "TRIGger:A:PULse:WIDth:POLarity NEGAtive",
        "TRIGger:A:PULse:WIDth:WHEn OUTside", "TRIGger:A:PULse:WIDth:HIGHLimit 0.000000006",
        "TRIGger:A:PULse:WIDth:LOWLIMIT 0.000000002"};
    EXPECT_EQ(Log(expected.size()), expected);
    // Type 2 is the pulse trigger.
    EXPECT_EQ(Oscilloscopeparamdata().m_tektronixSettings.m_nTriggerType, 2);
}

TEST_F(TektronixPageTest, OkWhileDisconnectedStoresAndSendsNothing)
{
    P page(nullptr, 3);
    // The controls are grey and take no clicks, so their state is set directly.
    static_cast<QCheckBox*>(page.Control(P::kDelayBox))->setChecked(true);
    // Far beyond the limit of 1000000, so a silent success shows that Apply skips the range checks
    // too, not just the storing.
    static_cast<QLineEdit*>(page.Control(P::kDelay))->setText("5000000");
    EXPECT_TRUE(page.Apply());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Oscilloscopeparamdata().m_tektronixSettings.m_bStackingDelayEnabled, 0);
    EXPECT_EQ(Oscilloscopeparamdata().m_tektronixSettings.m_nStackingDelay, 0);
}

} // namespace
