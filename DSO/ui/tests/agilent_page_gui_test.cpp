// The Agilent page as a person uses it while the simulated scope on GPIB is
// connected: what it shows disconnected and connected, the range checks with
// their messages and reset texts, what OK stores and the commands it sends,
// and Disconnect clearing the page's choices.
#include "german_locale.h"
#include "agilent_page.h"
#include "dso_ui_fixture.h"

#include "agilent_dso.h"
#include "dso_dispatch.h"
#include "dso_settings_dlg.h"
#include "num_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <clocale>
#include <string>

using namespace dso;
using P = CAgilentPage;

namespace {

// Runs each case against a simulated scope, with its own VISA library and ini file in the test
// folder. Connect goes straight through the module's functions, while StartScope alone leaves the
// connecting to the case, as the dialog test needs. Cases then work the page with clicks and typed
// text and compare the settings record, the message boxes and the simulator's command log.
class AgilentPageTest : public DsoUiTest {
protected:
    // The base SetUp goes first because the files are put into m_dir. The ini sections give the
    // channel count by model, 2 or 4, which decides the length of the channel list; their names
    // have a space that the model in the scope's reply lacks.
    void SetUp() override
    {
        DsoUiTest::SetUp();
        std::filesystem::copy_file(VISA_SHIM_LIBRARY, m_dir / "agvisa32.so");
        std::ofstream(m_dir / kIniFileName) << "[DSO 6012A]\nSamplingType=1\nPinCount=2\n"
                                               "[DSO 6014A]\nSamplingType=1\nPinCount=4\n";
    }
    // Closes the driver while everything the base fixture set up still stands.
    void TearDown() override
    {
        AgilentDSO().Close();
        DsoUiTest::TearDown();
    }
    // The model is the second comma-separated field of the *IDN? reply. The reply has to be set
    // before the simulator is moved into StartSim, since the local pointer no longer owns it
    // afterwards.
    void StartScope(const std::string& model = "DSO6012A")
    {
        auto sim = std::make_unique<dsosim::CDsoSim>(dsosim::Profile("agilent"));
        sim->SetReply("*IDN?", "AGILENT TECHNOLOGIES," + model + ",MY1,05.10");
        // Every reply must come in its place, also on a loaded machine: no case here waits for
        // a silent scope, so the time-outs need not be short.
        StartSim(std::move(sim), 0.5);
    }
    // ConnectScope is not told the brand, so the record must name it beforehand. Log and message
    // boxes are emptied at the end, which lets a case see just what it causes itself. A failed
    // ASSERT here leaves this helper but not the calling test.
    void Connect(const std::string& model = "DSO6012A")
    {
        StartScope(model);
        Oscilloscopeparamdata().m_nBrand = kAgilent;
        ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
        ASSERT_EQ(Oscilloscopeparamdata().m_strModel, model);
        m_sim->ClearLog();
        m_boxes.clear();
    }
    std::unique_ptr<P> ConnectedPage() { return ShowPage<P>(true); }
};

// The value fields without their boxes and radios. The expected lists in the cases name the
// enabled fields in this order, so reordering it means reordering them. At namespace scope the
// array behind the initializer_list lives as long as the list.
const std::initializer_list<int> kFields = {P::kSampling, P::kDelay, P::kPosition, P::kChannel, P::kLevel,
                                            P::kEdge, P::kPolarity, P::kQualifier, P::kTime1, P::kTime2};

TEST_F(AgilentPageTest, DisconnectedAllIsGreyAndOkChangesNothing)
{
    P page(nullptr, 3);
    page.show();
    for (int id : {P::kSamplingBox, P::kSampling, P::kChannelBox, P::kEdgeRadio, P::kPulseRadio, P::kEdge,
                   P::kTime2, P::kGroup, P::kTypeGroup, P::kModel, P::kHz})
        EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
    // Sets the use flag in the record by hand, so that an Apply ignoring the missing connection
    // would have a group to store. The frequency must keep its starting value and no message may
    // appear.
    Oscilloscopeparamdata().m_agilentSettings.m_bUseSampling = true;
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_dSamplingFrequency, 100000.0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AgilentPageTest, ConnectedItShowsTheModelTheRecordsValuesAndItsLists)
{
    Connect();
    auto page = ConnectedPage();
    EXPECT_EQ(Text(*page, P::kModel), "DSO6012A");
    EXPECT_FALSE(page->Control(P::kModel)->isEnabled());
    EXPECT_EQ(Text(*page, P::kSampling), "100000.00");
    EXPECT_EQ(Text(*page, P::kDelay), "0");
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    EXPECT_EQ(Text(*page, P::kTime1), "10");
    EXPECT_EQ(Text(*page, P::kTime2), "30");
    const std::pair<int, int> modes[] = {{P::kSampling, 1}, {P::kDelay, 2}, {P::kPosition, 3},
                                         {P::kLevel, 4},    {P::kTime1, 3}, {P::kTime2, 3}};
    for (const auto& [id, mode] : modes)
        EXPECT_EQ(static_cast<CNumEdit*>(page->Control(id))->Mode(), mode) << id;
    // Two channels from the ini file plus External make three entries; the record's starting
    // channel, 2, counts from zero and so selects External.
    EXPECT_EQ(Entries(page->Control(P::kChannel)), QStringList({"CH1", "CH2", "External"}));
    EXPECT_EQ(static_cast<QComboBox*>(page->Control(P::kChannel))->currentText(), "External");
    EXPECT_EQ(Entries(page->Control(P::kEdge)), QStringList({"Rising Edge", "Falling Edge"}));
    EXPECT_EQ(Entries(page->Control(P::kPolarity)), QStringList({"POSitive", "NEGative"}));
    EXPECT_EQ(Entries(page->Control(P::kQualifier)), QStringList({"<", ">", "><"}));
    // Nothing ticked: only the boxes and radios are offered.
    EXPECT_TRUE(Enabled(*page, kFields).empty());
    EXPECT_FALSE(Checked(*page, P::kEdgeRadio) || Checked(*page, P::kPulseRadio));
    EXPECT_TRUE(page->Control(P::kSamplingBox)->isEnabled() && page->Control(P::kPulseRadio)->isEnabled());

    Click(*page, P::kSamplingBox);
    Click(*page, P::kChannelBox);
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kSampling, P::kChannel, P::kLevel}));
    // Second clicks clear both boxes again, so the next check sees the effect of the edge radio
    // alone.
    Click(*page, P::kSamplingBox);
    Click(*page, P::kChannelBox);
    Click(*page, P::kEdgeRadio);
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kEdge}));
    Click(*page, P::kPulseRadio);  // qualifier "<": time 1 only
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kPolarity, P::kQualifier, P::kTime1}));
    // The qualifier decides which time can be edited: "<" takes time 1, ">" takes time 2, and "><"
    // takes both as the ends of a range.
    Choose(static_cast<QComboBox*>(page->Control(P::kQualifier)), ">");
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kPolarity, P::kQualifier, P::kTime2}));
    Choose(static_cast<QComboBox*>(page->Control(P::kQualifier)), "><");
    EXPECT_EQ(Enabled(*page, kFields), (std::vector<int>{P::kPolarity, P::kQualifier, P::kTime1, P::kTime2}));
    EXPECT_TRUE(m_sim->Log().empty()) << "the page sends nothing before OK";
}

// Each case ticks one group, enters one text and presses OK on a new page. Values on a bound must
// pass and values just past it must fail, such as 0.02 against 0.019; an empty field counts as out
// of range.
TEST_F(AgilentPageTest, RangeChecksAcceptTheirBoundsAndPutTheResetTextBack)
{
    struct Case {
        int box;    // 0: the pulse radio with a qualifier
        // Position in the list "<", ">", "><"; it is used when box is 0.
        int qualifier;
        int field;
        QString text;
        const char* message;  // null: accepted
        // The text the field must show after a refusal.
        const char* reset;
    };
    // The pulse limits depend on the qualifier. A single time may run from 2 to 10000000000, but
    // with "><" time 1 runs from 10 to 9990000000 and time 2 from 30, and the reset texts change
    // with them: 10 and 30 instead of 2.
    const Case cases[] = {
        {P::kSamplingBox, 0, P::kSampling, "0.02", nullptr, ""},
        {P::kSamplingBox, 0, P::kSampling, "1000000000", nullptr, ""},
        {P::kSamplingBox, 0, P::kSampling, "0.019", "Please enter a number between 0.02 and 1000000000.", "100000.00"},
        {P::kSamplingBox, 0, P::kSampling, "1000000000.1", "Please enter a number between 0.02 and 1000000000.",
         "100000.00"},
        {P::kSamplingBox, 0, P::kSampling, "", "Please enter a number between 0.02 and 1000000000.", "100000.00"},
        {P::kDelayBox, 0, P::kDelay, "-1000000", nullptr, ""},
        {P::kDelayBox, 0, P::kDelay, "", "Please enter a number between -1000000 and 1000000.", "0"},
        {P::kDelayBox, 0, P::kDelay, "1000001", "Please enter a number between -1000000 and 1000000.", "0"},
        {P::kPositionBox, 0, P::kPosition, "100", nullptr, ""},
        {P::kPositionBox, 0, P::kPosition, "101", "Please enter a number between 0 and 100.", "50"},
        {P::kChannelBox, 0, P::kLevel, "-105", nullptr, ""},
        {P::kChannelBox, 0, P::kLevel, "105.01", "Please enter a number between -105 and 105.", "1.00"},
        {0, 0, P::kTime1, "2", nullptr, ""},
        {0, 0, P::kTime1, "1", "Please enter a number between 2 and 10000000000.", "2"},
        {0, 1, P::kTime2, "10000000001", "Please enter a number between 2 and 10000000000.", "2"},
        {0, 2, P::kTime1, "9990000001", "Please enter a number between 10 and 9990000000.", "10"},
        {0, 2, P::kTime2, "29", "Please enter a number between 30 and 10000000000.", "30"},
        {0, 2, P::kTime2, "30", nullptr, ""},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text.toStdString() + "'");
        // Starts every case from the same record. This also wipes the folder, the connected flag
        // and the brand, so they are put back by hand; the scope itself stays connected from the
        // one Connect above the loop.
        ResetSettings();
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        Oscilloscopeparamdata().m_bConnected = true;
        Oscilloscopeparamdata().m_nBrand = kAgilent;
        m_boxes.clear();
        auto page = ConnectedPage();
        if (c.box) {
            Click(*page, c.box);
        } else {
            Click(*page, P::kPulseRadio);
            Choose(static_cast<QComboBox*>(page->Control(P::kQualifier)),
                   QStringList({"<", ">", "><"})[c.qualifier]);
        }
        Type(*page, c.field, c.text);
        if (Text(*page, c.field) != c.text)
            Edit(*page, c.field)->setText(c.text);  // characters the field refuses, pasted
        const bool ok = page->Apply();
        EXPECT_EQ(ok, c.message == nullptr);
        if (!c.message) {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(Text(*page, c.field), c.reset);
        // The whole reset text is selected, so the user's next key replaces it.
        EXPECT_EQ(Edit(*page, c.field)->selectedText(), c.reset);
        // A Qt widget has the focus only in an active window, and a test run may not get its
        // window activated; the focus is therefore required just when the window is active.
        EXPECT_TRUE(Edit(*page, c.field)->hasFocus() || !page->isActiveWindow());
    }
}

// Follows ticked values from the fields into the record and on to the scope. The position box
// stays clear, so its flag must stay false and no position command may appear.
TEST_F(AgilentPageTest, OkStoresTheTickedValuesAndSendsThem)
{
    Connect();
    auto page = ConnectedPage();
    Click(*page, P::kSamplingBox);
    Type(*page, P::kSampling, "1000");
    Click(*page, P::kDelayBox);
    Type(*page, P::kDelay, "-250");
    Click(*page, P::kChannelBox);
    Type(*page, P::kLevel, "-2.5");
    Click(*page, P::kEdgeRadio);
    Choose(static_cast<QComboBox*>(page->Control(P::kEdge)), "Falling Edge");
    ASSERT_TRUE(page->Apply());
    EXPECT_TRUE(m_boxes.empty());
    const AgilentSettings& a = Oscilloscopeparamdata().m_agilentSettings;
    EXPECT_EQ(a.m_dSamplingFrequency, 1000.0);
    EXPECT_EQ(a.m_nStackingDelay, -250);
    // The module's own function must report the same delay. It is the way the value is read out,
    // as none of the five commands below carries it.
    EXPECT_EQ(DsoModule()->functions.GetScopeStackingDelay(), -250);
    // The record holds the level as a whole number of thousandths: -2.5 becomes -2500 and is sent
    // as -2.500000.
    EXPECT_EQ(a.m_nTriggerLevel, -2500);
    // The channel was never chosen in this case; 2 is the starting entry, External.
    EXPECT_EQ(a.m_nTriggerChannel, 2);
    EXPECT_EQ(a.m_nEdge, 1);
    EXPECT_TRUE(a.m_bUseSampling && a.m_bUseStackingDelay && a.m_bUseTriggerChannel && !a.m_bUseTriggerPosition);
    EXPECT_EQ(a.m_nTriggerType, 0);
    // 1000 Hz: one division of 1,000,000 ns; "External" (position 2 of two channels).
    EXPECT_EQ(Log(5), (std::vector<std::string>{"TIMebase:SCALe 0.001000000", ":TRIGger:MODE?",
                                                "TRIGger:EDGE:SOUrce EXT", ":TRIGger:Level -2.500000",
                                                ":TRIGger:EDGE:SLOPe NEGative"}));
}

// Under a German desktop (its decimal comma applied to the whole process, as the host program's
// QApplication applies it) the module still sends the scope its numbers with ".".
TEST_F(AgilentPageTest, GermanDesktopSendsTheLevelWithAPoint)
{
    // Created before Connect, so connecting, reading the fields and writing the commands all
    // happen under the decimal comma.
    const velmora_test::GermanLocale german;
    // Without the locale installed numbers would be written with a point anyway, and the case
    // would pass without proving anything.
    ASSERT_TRUE(german.Applied()) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    Connect();
    auto page = ConnectedPage();
    Click(*page, P::kSamplingBox);
    Type(*page, P::kSampling, "1000");
    Click(*page, P::kChannelBox);
    Type(*page, P::kLevel, "1.5");
    Click(*page, P::kEdgeRadio);
    ASSERT_TRUE(page->Apply());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_nTriggerLevel, 1500);
    const std::vector<std::string> log = Log(5);
    // Stops here if the log is too short, because the lines below index up to entry 3.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "TIMebase:SCALe 0.001000000");
    EXPECT_EQ(log[3], ":TRIGger:Level 1.500000");
}

TEST_F(AgilentPageTest, PulseTimesByQualifierAndThePositionFromTheReference)
{
    struct Case {
        const char* qualifier;
        const char* time1;
        const char* time2;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // "<" sends time 1; its time 2 is the fixed 30 ns that the command does not use.
        {"<", "100", "7", {":TRIGger:GLITch:POLarity NEGative", ":TRIGger:GLITch:QUALifier LESS",
                           ":TRIGger:GLITch:LESSthan 0.000000100"}},
        {">", "7", "5000000000", {":TRIGger:GLITch:POLarity NEGative", ":TRIGger:GLITch:QUALifier GRE",
                                  ":TRIGger:GLITch:GREaterthan 5.000000000"}},
        {"><", "20", "40", {":TRIGger:GLITch:POLarity NEGative", ":TRIGger:GLITch:QUALifier RANG",
                            ":TRIGger:GLITch:RANGe 0.000000020,0.000000040"}},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifier);
        auto page = ConnectedPage();
        Click(*page, P::kPulseRadio);
        Choose(static_cast<QComboBox*>(page->Control(P::kPolarity)), "NEGative");
        Choose(static_cast<QComboBox*>(page->Control(P::kQualifier)), c.qualifier);
        // Sets the texts directly, since the field the qualifier does not use is disabled and
        // would take no typed keys.
        Edit(*page, P::kTime1)->setText(c.time1);
        Edit(*page, P::kTime2)->setText(c.time2);
        // Drops the commands of the previous case, so that the three read below belong to this
        // one.
        m_sim->ClearLog();
        ASSERT_TRUE(page->Apply());
        EXPECT_EQ(Log(3), c.log);
    }
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_nTime2, 40);
    // The trigger position: 20 % at 1 ms per division, reference at the centre.
    Oscilloscopeparamdata().m_agilentSettings.m_nTriggerType = -1;
    // The page is made after the trigger type was put back to -1. Otherwise it would open with the
    // pulse trigger of the last case, and OK would send those commands too.
    auto page = ConnectedPage();
    Click(*page, P::kPositionBox);
    Type(*page, P::kPosition, "20");
    m_sim->ClearLog();
    ASSERT_TRUE(page->Apply());
    // The page asks the scope for its scale and reference first. From 20 % to the centre at 50 %
    // is 30 % of the ten divisions, so 3 divisions of 1 ms give 0.003 s.
    EXPECT_EQ(Log(3), (std::vector<std::string>{"TIMebase:SCALe?", ":TIMebase:REFerence?",
                                                ":TIMebase:POSition 0.003000"}));
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_nTriggerPosition, 20);
}

// The model name leads to the ini section with four channels. External then sits at position 4
// instead of 2, so the command must follow the channel count: position 2 is CH3 here.
TEST_F(AgilentPageTest, FourChannelsListFourAndExternalAfterThem)
{
    Connect("DSO6014A");
    auto page = ConnectedPage();
    EXPECT_EQ(Entries(page->Control(P::kChannel)), QStringList({"CH1", "CH2", "CH3", "CH4", "External"}));
    Click(*page, P::kChannelBox);
    // Naming the pair type in the first element fixes the type of the list, which is why the
    // second can be plain braces.
    for (const auto& [entry, command] : {std::pair<const char*, const char*>{"CH3", ":TRIGger:EDGE:SOURce CHAN3"},
                                         {"External", "TRIGger:EDGE:SOUrce EXT"}}) {
        Choose(static_cast<QComboBox*>(page->Control(P::kChannel)), entry);
        m_sim->ClearLog();
        ASSERT_TRUE(page->Apply());
        // Entry 0 is the query of the trigger mode and entry 2 the level; the source command
        // stands between them.
        EXPECT_EQ(Log(3)[1], command);
    }
}

// The delay of 500 passes its own check, but the position of 150 is refused after it. The record
// must still hold 0, which shows that storing starts after the last check and not group by group.
TEST_F(AgilentPageTest, AStackingDelayIsStoredOnlyWhenEveryCheckPassed)
{
    Connect();
    auto page = ConnectedPage();
    Click(*page, P::kDelayBox);
    Type(*page, P::kDelay, "500");
    Click(*page, P::kPositionBox);
    Type(*page, P::kPosition, "150");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_nStackingDelay, 0);
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    // Passes without new typing, because the refusal put the valid text 50 back into the position
    // field.
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_nStackingDelay, 500);
}

TEST_F(AgilentPageTest, DisconnectGreysThePageAndClearsItsChoices)
{
    Connect();
    auto page = ConnectedPage();
    for (int id : {P::kSamplingBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kPulseRadio})
        Click(*page, id);
    ASSERT_TRUE(page->Apply());
    // A reference into the record, so the checks after the disconnect read the cleared values and
    // not a copy from before.
    const AgilentSettings& a = Oscilloscopeparamdata().m_agilentSettings;
    ASSERT_TRUE(a.m_bUseSampling && a.m_bUseTriggerChannel);
    // On this page the pulse radio is type 1 and the edge radio type 0; -1 further down means that
    // neither is chosen.
    ASSERT_EQ(a.m_nTriggerType, 1);
    DsoModule()->functions.CloseScope();
    // The case writes the model name and tells the page about the lost connection itself, as no
    // dialog is present to do it.
    Oscilloscopeparamdata().m_strModel = "None";
    page->SetConnected(false);
    EXPECT_EQ(Text(*page, P::kModel), "None");
    EXPECT_TRUE(Enabled(*page, {P::kSamplingBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kEdgeRadio,
                                P::kPulseRadio, P::kSampling, P::kTime1})
                    .empty());
    EXPECT_FALSE(a.m_bUseSampling || a.m_bUseStackingDelay || a.m_bUseTriggerPosition || a.m_bUseTriggerChannel);
    EXPECT_EQ(a.m_nTriggerType, -1);
    // Connects again with the same page object, so ticks left over in its widgets would show up
    // here even though the record was cleared.
    Connect();
    page->SetConnected(true);
    for (int id : {P::kSamplingBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kEdgeRadio, P::kPulseRadio})
        EXPECT_FALSE(Checked(*page, id)) << id;
    EXPECT_TRUE(Enabled(*page, kFields).empty());
}

// The one case that goes through the dialog: choose the brand, connect with the button, then press
// OK with a refused value and again with an accepted one. StartScope is used instead of Connect,
// because the connecting itself is under test.
TEST_F(AgilentPageTest, TheDialogConnectsThroughGpibShowsThePageAndItsOkRunsIt)
{
    StartScope();
    CDsoSettingsDlg dlg;
    dlg.show();
    Choose(dlg.BrandList(), "Agilent");
    auto* page = static_cast<P*>(dlg.Page(kAgilent));
    // Ends the case before the page is used if the dialog has none for this brand; the cast above
    // does not check the type and passes a null through.
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(page->Control(P::kSamplingBox)->isEnabled());
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The Connect is successful."});
    EXPECT_EQ(Text(*page, P::kModel), "DSO6012A");
    Click(*page, P::kSamplingBox);
    Type(*page, P::kSampling, "0.01");
    // Removes the message about the connection, so that the comparison after OK finds the range
    // message alone.
    m_boxes.clear();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a number between 0.02 and 1000000000."});
    EXPECT_TRUE(dlg.isVisible()) << "a refused page keeps the dialog open";
    Type(*page, P::kSampling, "2000");
    // Leaves just the commands of this OK in the log.
    m_sim->ClearLog();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Oscilloscopeparamdata().m_agilentSettings.m_dSamplingFrequency, 2000.0);
    // 2000 Hz makes one division 500,000 ns, sent as 0.0005 s.
    EXPECT_EQ(Log(1), std::vector<std::string>{"TIMebase:SCALe 0.000500000"});
}

} // namespace
