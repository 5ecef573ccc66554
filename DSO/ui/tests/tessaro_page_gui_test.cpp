// The Tessaro page as a person uses it with the simulated scope connected on
// its pseudo-terminal: the controls it offers, the lists by dialect, the range
// checks by dialect with the field put back in front, what OK stores and the
// commands it sends, and what a disconnect clears.
#include "tessaro_page.h"
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"
#include "num_edit.h"
#include "serial_port.h"
#include "tessaro_dso.h"
#include "tessaro_sim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>

using namespace dso;
using P = CTessaroPage;

namespace {

// Identity answers for the simulator, one for each dialect. The second field is the model: the
// page shows TSC1102 for kOther.
const std::string kWqx3 = "TESSARO,WQX-3102,TS0001,2.1";
const std::string kOther = "TESSARO,TSC1102,TS0002,1.4";
// Milliseconds allowed for a read or write on the port, kept short so that a wait for an answer
// that doesn't come costs little test time.
constexpr int kTestTotalMs = 60;

// The scope is a simulator behind a pseudo-terminal, found through a port lister that the fixture
// puts in place of the usual one. Connect replaces the simulator and opens the scope on it,
// ConnectedPage shows the page on the shared record, and Commands reads back what arrived at the
// other end. The time limits and the lister are global, so SetUp changes them and TearDown puts
// them back for the tests that follow.
class TessaroPageTest : public DsoUiTest {
protected:
    void SetUp() override
    {
        DsoUiTest::SetUp();
        // Appended, so what the base fixture wrote into the file stays. The temporary stream
        // closes at the end of the statement, which puts the text on disk before anything
        // connects.
        std::ofstream(m_dir / kIniFileName, std::ios::app) << "[WQX -3102]\nSamplingType=1\nPinCount=2\n"
                                                              "[TSC 1102]\nSamplingType=1\nPinCount=2\n";
        // The lister looks at m_serial on each call, so it finds a simulator that Connect makes
        // later; without one it lists an empty path. It captures this fixture and must be taken
        // out before the fixture goes.
        m_lister = SetSerialPortLister([this](std::vector<std::string>* ports) {
            *ports = {m_serial ? m_serial->PortPath() : std::string()};
            return true;
        });
        CSerialPort::s_nReadTotalMs = CSerialPort::s_nWriteTotalMs = kTestTotalMs;
        CTessaroDSO::s_nSetterAnswerMs = kTestTotalMs / 2;
        Oscilloscopeparamdata().m_nBrand = kTessaro;
    }
    void TearDown() override
    {
        // The scope is closed while the simulator still holds the other end of the port.
        Oscilloscopeparamdata().m_tessaro.Close();
        m_serial.reset();
        // Static values outlive the test, so they are put back by hand.
        CSerialPort::s_nReadTotalMs = CSerialPort::s_nWriteTotalMs = CSerialPort::kDefaultTotalMs;
        CTessaroDSO::s_nSetterAnswerMs = 100;
        SetSerialPortLister(m_lister);
        DsoUiTest::TearDown();
    }
    void Connect(const std::string& identity)
    {
        // Closed first, because the assignment below destroys the simulator that an open
        // connection would still be using.
        Oscilloscopeparamdata().m_tessaro.Close();
        m_serial = std::make_unique<dsosim::CTessaroSim>(identity);
        ASSERT_TRUE(m_serial->Start());
        ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
        // Drops the commands of connecting, so that a test's expected list starts with the page's
        // first command.
        m_serial->ClearLog();
        m_boxes.clear();
    }
    std::unique_ptr<P> ConnectedPage() { return ShowPage<P>(true); }
    // The simulator logs on its own time, so this waits until n entries are there or the wait runs
    // out. The whole log is returned: too few commands, or extra ones that have arrived, both fail
    // the comparison.
    std::vector<std::string> Commands(size_t n)
    {
        m_serial->WaitForLog(n, 2000);
        return m_serial->Log();
    }

    std::unique_ptr<dsosim::CTessaroSim> m_serial;
    // The lister that was in place before SetUp, put back by TearDown.
    SerialPortLister m_lister;
};

const std::initializer_list<int> kTypeControls = {P::kEdge, P::kVideo, P::kPulse, P::kSlope,
                                                  P::kVideoList, P::kCondition, P::kWidth};

TEST_F(TessaroPageTest, DisconnectedEverythingIsGreyConnectedTheBoxesOffer)
{
    // Compares function addresses: the brand must lead to the factory of this very page class.
    EXPECT_EQ(PageFactoryOf(kTessaro), &MakePage<CTessaroPage>);
    {
        P page(nullptr, 3);
        for (int id : {P::kFrequencyBox, P::kFrequency, P::kChannel, P::kActivate, P::kEdge, P::kVideoList,
                       P::kGroup, P::kTypeGroup, P::kWidthNs})
            EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
    }
    Connect(kOther);
    auto page = ConnectedPage();
    EXPECT_EQ(Text(*page, P::kModel), "TSC1102");
    EXPECT_FALSE(page->Control(P::kModel)->isEnabled());
    EXPECT_EQ(Enabled(*page, {P::kFrequencyBox, P::kFrequency, P::kDelayBox, P::kDelay, P::kPositionBox,
                              P::kPosition, P::kChannelBox, P::kChannel, P::kLevel, P::kActivate}),
              (std::vector<int>{P::kFrequencyBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kActivate}));
    EXPECT_TRUE(Enabled(*page, kTypeControls).empty());
    EXPECT_EQ(Text(*page, P::kFrequency), "100000.00");
    EXPECT_EQ(Text(*page, P::kDelay), "0");
    EXPECT_EQ(Text(*page, P::kPosition), "50");
    EXPECT_EQ(Text(*page, P::kLevel), "1.00");
    EXPECT_EQ(Text(*page, P::kWidth), "100");
    for (const auto& [id, mode] : {std::pair{P::kFrequency, 1}, {P::kDelay, 2}, {P::kPosition, 3}, {P::kLevel, 4},
                                   {P::kWidth, 5}})
        EXPECT_EQ(static_cast<CNumEdit*>(page->Control(id))->Mode(), mode) << id;
    // Two channels: the default position 2 is "External".
    EXPECT_EQ(Entries(page->Control(P::kChannel)), QStringList({"CH1", "CH2", "External"}));
    EXPECT_EQ(static_cast<QComboBox*>(page->Control(P::kChannel))->currentText(), "External");
    EXPECT_EQ(Entries(page->Control(P::kSlope)), QStringList({"Rising Edge", "Falling Edge"}));
    EXPECT_EQ(Entries(page->Control(P::kVideoList)), QStringList({"Line", "Odd Field", "Even Field"}));
    EXPECT_EQ(Entries(page->Control(P::kCondition)), QStringList({"<", ">", "=", "!="}));

    Click(*page, P::kFrequencyBox);
    EXPECT_TRUE(page->Control(P::kFrequency)->isEnabled());
    Click(*page, P::kChannelBox);
    // One box frees two fields, the channel list and the level.
    EXPECT_EQ(Enabled(*page, {P::kChannel, P::kLevel}), (std::vector<int>{P::kChannel, P::kLevel}));
    Click(*page, P::kActivate);  // the record's type: edge
    EXPECT_TRUE(static_cast<QRadioButton*>(page->Control(P::kEdge))->isChecked());
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kSlope}));
    Click(*page, P::kPulse);
    EXPECT_EQ(Enabled(*page, kTypeControls),
              (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kCondition, P::kWidth}));
    Click(*page, P::kVideo);
    EXPECT_EQ(Enabled(*page, kTypeControls), (std::vector<int>{P::kEdge, P::kVideo, P::kPulse, P::kVideoList}));
    Click(*page, P::kActivate);
    EXPECT_TRUE(Enabled(*page, kTypeControls).empty());

    // Connect closes the first scope itself. The page is then made anew, so its lists are filled
    // for the other dialect.
    Connect(kWqx3);
    page = ConnectedPage();
    EXPECT_EQ(Entries(page->Control(P::kVideoList)), QStringList({"FIELD1", "FIELD2", "ALLFields", "ALLLines"}));
}

TEST_F(TessaroPageTest, RangesFollowTheDialect)
{
    // m43 and m181, m52 and m184, m55 and m187 are pairs for the same field in the two dialects;
    // m46 and m16 apply to both.
    const std::string m43 = "Please enter a number between 0.1 and 1000000000.";
    const std::string m181 = "Please enter a number between 0.01 and 1000000000.";
    const std::string m52 = "Please enter a number between -40 and 40.";
    const std::string m184 = "Please enter a number between -800 and 800.";
    const std::string m55 = "Please enter a number between 20 and 10000000000.";
    const std::string m187 = "Please enter a number between 4 and 10000000000.";
    const std::string m46 = "Please enter a number between -1000000 and 1000000.";
    const std::string m16 = "Please enter a number between 0 and 100.";
    struct Case {
        std::vector<int> clicks;  // boxes and radios, in order
        // This may lie outside the clicked groups, as in the last two rows, where a width of 3
        // must not be checked.
        int edit;
        QString text;
        std::string otherMessage;  // empty: passes
        std::string wqx3Message;
    };
    const Case cases[] = {
        {{P::kFrequencyBox}, P::kFrequency, "1000000000", "", ""},
        {{P::kFrequencyBox}, P::kFrequency, "1000000001", m43, m181},
        {{P::kFrequencyBox}, P::kFrequency, "0.05", m43, ""},
        {{P::kFrequencyBox}, P::kFrequency, "", m43, m181},
        {{P::kDelayBox}, P::kDelay, "-1000001", m46, m46},
        {{P::kPositionBox}, P::kPosition, "101", m16, m16},
        {{P::kChannelBox}, P::kLevel, "500", m52, ""},
        {{P::kChannelBox}, P::kLevel, "-801", m52, m184},
        {{P::kActivate, P::kPulse}, P::kWidth, "10", m55, ""},
        {{P::kActivate, P::kPulse}, P::kWidth, "3", m55, m187},
        {{P::kActivate, P::kEdge}, P::kWidth, "3", "", ""},  // the width counts for pulses only
        {{P::kFrequencyBox}, P::kWidth, "3", "", ""},        // nor without Activate
    };
    // One connection serves all the rows of a dialect; only the record and the page are renewed
    // for each row.
    for (const std::string& identity : {kOther, kWqx3}) {
        Connect(identity);
        for (const Case& c : cases) {
            SCOPED_TRACE(identity + " " + std::to_string(c.edit) + " " + c.text.toStdString());
            // The first four rows all click kFrequencyBox. With a tick left over from a row that
            // passed, the click could turn the group off.
            Oscilloscopeparamdata().m_tessaroSettings = TessaroSettings{};
            auto page = ConnectedPage();
            for (int id : c.clicks)
                Click(*page, id);
            if (c.edit == P::kDelay)
                static_cast<QLineEdit*>(page->Control(c.edit))->setText(c.text);  // as pasted
            else
                Type(*page, c.edit, c.text);
            m_boxes.clear();
            // The same text can pass in one dialect and fail in the other: a level of 500 is
            // outside -40 to 40 but inside -800 to 800.
            const std::string& message = identity == kWqx3 ? c.wqx3Message : c.otherMessage;
            // Apply succeeds exactly when no message is expected.
            EXPECT_EQ(page->Apply(), message.empty());
            EXPECT_EQ(m_boxes, message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
            if (!message.empty()) {
                auto* edit = static_cast<QLineEdit*>(page->Control(c.edit));
                EXPECT_EQ(page->focusWidget(), edit);
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
        }
    }
}

TEST_F(TessaroPageTest, OkStoresTheTickedGroupsAndSendsThemInOrder)
{
    Connect(kWqx3);
    auto page = ConnectedPage();
    Click(*page, P::kFrequencyBox);
    Type(*page, P::kFrequency, "1000");
    Click(*page, P::kDelayBox);
    Type(*page, P::kDelay, "-250");
    Click(*page, P::kPositionBox);
    Type(*page, P::kPosition, "30");
    Click(*page, P::kChannelBox);
    Choose(static_cast<QComboBox*>(page->Control(P::kChannel)), "CH1");
    Type(*page, P::kLevel, "1.5");
    Click(*page, P::kActivate);
    Click(*page, P::kPulse);
    Choose(static_cast<QComboBox*>(page->Control(P::kCondition)), "=");
    Type(*page, P::kWidth, "250");
    ASSERT_TRUE(page->Apply());
    EXPECT_TRUE(m_boxes.empty());
    const TessaroSettings& t = Oscilloscopeparamdata().m_tessaroSettings;
    EXPECT_EQ(t.m_nStackingDelay, -250);
    EXPECT_EQ(DsoModule()->functions.GetScopeStackingDelay(), -250);
    EXPECT_EQ(t.m_nTriggerPosition, 30);
    EXPECT_EQ(t.m_nTriggerChannel, 0);
    EXPECT_EQ(t.m_dTriggerLevel, 1.5);
    EXPECT_EQ(t.m_nTriggerType, 2);
    // The index of "=" in the condition list, sent as EQual.
    EXPECT_EQ(t.m_nPulseCondition, 2);
    EXPECT_EQ(t.m_dPulseWidth, 250);
    // The frequency is the inverse of the time per division: 1 / 0.001 s gives 1000.
    EXPECT_EQ(t.m_dSamplingFrequency, 1000);  // the scope took 1 ms per division
    // The stacking delay is the host's alone: nothing of it reaches the scope.
    EXPECT_EQ(Commands(9), (std::vector<std::string>{
                               ":timebase:scale 0.001000", ":TIMebase:SCALe?", ":TIMebase:SCALe?",
                               ":TIMebase:POSition 0.002000", ":TRIGger:SOURce CH1", ":TRIGger:HLEVel 1.500000",
                               ":TRIGger:TYPe PULSEWidth", ":TRIGger:PULSe:TIMe 0.000000250",
                               ":TRIGger:PULSe:WHEn EQual"}));
}

TEST_F(TessaroPageTest, TheNextFillShowsTheFrequencyTheScopeTook)
{
    Connect(kOther);
    auto page = ConnectedPage();
    Click(*page, P::kFrequencyBox);
    // 1 / 3 asks for about 0.333 s per division. The scope settles on 0.5 s, so the record ends up
    // with 1 / 0.5 = 2.
    Type(*page, P::kFrequency, "3");
    ASSERT_TRUE(page->Apply());
    // Fills the same page again from the record, with no disconnect in between, so the tick is
    // kept.
    page->SetConnected(true);
    EXPECT_EQ(Text(*page, P::kFrequency), "2.00");  // 0.5 s per division
    EXPECT_TRUE(static_cast<QCheckBox*>(page->Control(P::kFrequencyBox))->isChecked());
}

TEST_F(TessaroPageTest, DisconnectedOkStoresNothingAndADisconnectUnticksEveryGroup)
{
    {
        P page(nullptr, 3);
        static_cast<QLineEdit*>(page.Control(P::kDelay))->setText("77");
        static_cast<QCheckBox*>(page.Control(P::kDelayBox))->setChecked(true);
        EXPECT_TRUE(page.Apply());
        EXPECT_EQ(Oscilloscopeparamdata().m_tessaroSettings.m_nStackingDelay, 0);
        EXPECT_EQ(Oscilloscopeparamdata().m_tessaroSettings.m_bStackingDelayUsed, 0);
    }
    Connect(kOther);
    auto page = ConnectedPage();
    // Ticks the five groups and leaves their fields at the defaults, which pass the checks.
    for (int id : {P::kFrequencyBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kActivate})
        Click(*page, id);
    ASSERT_TRUE(page->Apply());
    TessaroSettings& t = Oscilloscopeparamdata().m_tessaroSettings;
    // Each flag counts as one, so 5 means that all the groups were stored and 0 further down that
    // none is left.
    EXPECT_EQ(t.m_bActivate + t.m_bTriggerChannelUsed + t.m_bStackingDelayUsed + t.m_bSamplingFrequencyUsed +
                  t.m_bTriggerPositionUsed,
              5);
    DsoModule()->functions.CloseScope();
    // Set before SetConnected, which takes the model text from the record.
    Oscilloscopeparamdata().m_strModel = "None";
    page->SetConnected(false);
    EXPECT_EQ(t.m_bActivate + t.m_bTriggerChannelUsed + t.m_bStackingDelayUsed + t.m_bSamplingFrequencyUsed +
                  t.m_bTriggerPositionUsed,
              0);
    EXPECT_EQ(Text(*page, P::kModel), "None");
    EXPECT_FALSE(page->Control(P::kActivate)->isEnabled());
    // The next connection starts with every group unticked.
    Connect(kOther);
    // The same page object is used again; its boxes follow the flags that the disconnect cleared.
    page->SetConnected(true);
    for (int id : {P::kFrequencyBox, P::kDelayBox, P::kPositionBox, P::kChannelBox, P::kActivate})
        EXPECT_FALSE(static_cast<QCheckBox*>(page->Control(id))->isChecked()) << id;
}

} // namespace
