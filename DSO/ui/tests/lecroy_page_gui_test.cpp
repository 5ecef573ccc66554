// The LeCroy page as a person sees it with the stand-in scope control
// connected: the ticked groups with their bounds, messages and reset texts,
// the time per division and trigger source it sends by channel count, and
// what a disconnect does to the boxes.
#include "lecroy_page.h"
#include "dso_ui_fixture.h"

#include "activedso_api.h"
#include "activedso_fake.h"
#include "dso_dispatch.h"
#include "lecroy_dso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <dlfcn.h>

#include <sstream>

using namespace dso;
using P = CLeCroyPage;

namespace {

class LeCroyPageTest : public DsoUiTest {
protected:
    void Connect(int pins)
    {
        // Replaces the fixture's ini file; PinCount decides how many channels the page offers.
        std::ofstream(m_dir / kIniFileName) << "[WR6 100]\nSamplingType=1\nPinCount=" << pins << "\n";
        const std::filesystem::path lib = m_dir / kActiveDsoLibraryName;
        // copy_file fails if the target exists, so a test that connects twice has to remove the
        // library first.
        std::filesystem::copy_file(ACTIVEDSO_FAKE_LIBRARY, lib);
        // Opening the same file again yields the instance already in the process or the one the
        // module will get, so the log read here is the one the module's calls fill.
        void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr);
        m_log = reinterpret_cast<ActiveDsoFakeLogFn>(dlsym(handle, "ActiveDsoFakeLog"));
        m_clearLog = reinterpret_cast<ActiveDsoFakeClearLogFn>(dlsym(handle, "ActiveDsoFakeClearLog"));
        Oscilloscopeparamdata().m_nBrand = kLeCroy;
        ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
        ASSERT_EQ(Oscilloscopeparamdata().m_strModel, "WR6100");
        m_clearLog();
        m_boxes.clear();
    }
    std::unique_ptr<P> ConnectedPage() { return ShowPage<P>(true, true); }
    std::vector<std::string> Writes() const
    {
        // The first call, without a buffer, returns the length; one more byte leaves room for the
        // terminator.
        std::string text(size_t(m_log(nullptr, 0)) + 1, '\0');
        m_log(text.data(), int(text.size()));
        std::vector<std::string> out;
        // Going through c_str() ends the text at the first null and drops the spare byte.
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Write ", 0) == 0)
                out.push_back(line.substr(6));
        return out;
    }
    static QCheckBox* Box(P& page, int id) { return static_cast<QCheckBox*>(page.Control(id)); }
    static void Tick(P& page, int id)
    {
        // Clicks only when the box is clear, so ticking a box twice doesn't untick it.
        if (!Box(page, id)->isChecked())
            QTest::mouseClick(page.Control(id), Qt::LeftButton);
    }
    LeCroySettings& L() { return Oscilloscopeparamdata().m_lecroySettings; }

    ActiveDsoFakeLogFn m_log = nullptr;
    ActiveDsoFakeClearLogFn m_clearLog = nullptr;
};

TEST_F(LeCroyPageTest, FieldsAndTheirDefaults)
{
    Connect(4);
    auto page = ConnectedPage();
    EXPECT_EQ(Edit(*page, P::kModel)->text(), "WR6100");
    EXPECT_EQ(Edit(*page, P::kFrequency)->text(), "100000.00");
    EXPECT_EQ(Edit(*page, P::kDelay)->text(), "0");
    EXPECT_EQ(Edit(*page, P::kPosition)->text(), "50");
    EXPECT_EQ(Edit(*page, P::kLevel)->text(), "1.00");
    auto* channel = static_cast<QComboBox*>(page->Control(P::kChannel));
    // Four channels and External make five entries; with two channels External moves up to index
    // 2.
    ASSERT_EQ(channel->count(), 5);
    EXPECT_EQ(channel->itemText(3), "CH4");
    EXPECT_EQ(channel->currentText(), "External");
    EXPECT_EQ(static_cast<QComboBox*>(page->Control(P::kEdge))->itemText(1), "Falling Edge");
    EXPECT_FALSE(page->Control(P::kFrequency)->isEnabled());
    Tick(*page, P::kFrequencyBox);
    EXPECT_TRUE(page->Control(P::kFrequency)->isEnabled());
}

TEST_F(LeCroyPageTest, BoundsMessagesAndResetTexts)
{
    Connect(2);
    auto page = ConnectedPage();
    struct Case {
        int box, edit;
        const char* typed;
        const char* message;  // none: accepted
        const char* reset;
    };
    // The bounds themselves are accepted (0.02 Hz, -5 V), a value just outside is refused, and an
    // empty field counts as out of range.
    const Case cases[] = {
        {P::kFrequencyBox, P::kFrequency, "0.02", nullptr, ""},
        {P::kFrequencyBox, P::kFrequency, "0.019", "Please enter a number between 0.02 and 200000000.", "100000.00"},
        {P::kFrequencyBox, P::kFrequency, "200000001", "Please enter a number between 0.02 and 200000000.",
         "100000.00"},
        {P::kFrequencyBox, P::kFrequency, "", "Please enter a number between 0.02 and 200000000.", "100000.00"},
        {P::kDelayBox, P::kDelay, "1000001", "Please enter a number between -1000000 and 1000000.", "0"},
        {P::kPositionBox, P::kPosition, "101", "Please enter a number between 0 and 100.", "50"},
        {P::kChannelBox, P::kLevel, "5.01", "Please enter a number between -5 and 5.", "1.00"},
        {P::kChannelBox, P::kLevel, "-5", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Tick(*page, c.box);
        Edit(*page, c.edit)->setText(c.typed);
        m_boxes.clear();
        // A case without a message expects Apply to succeed.
        EXPECT_EQ(page->Apply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(Edit(*page, c.edit)->text(), c.reset);
            // The reset text is selected as a whole and has the focus, so the next typed character
            // replaces it.
            EXPECT_EQ(Edit(*page, c.edit)->selectedText(), c.reset);
            EXPECT_TRUE(page->Control(c.edit)->hasFocus());
            // Left ticked, the group would be applied in the next case with its reset text: the
            // frequency would be stored as 100000 and the 0.02 checked at the end would be gone.
            QTest::mouseClick(page->Control(c.box), Qt::LeftButton);  // untick the group again
        }
    }
    EXPECT_DOUBLE_EQ(L().m_dLeCroySampleFreq, 0.02);
    // The level is stored in thousandths of a volt, so -5 becomes -5000.
    EXPECT_EQ(L().m_nLeCroyTrigLevel, -5000);
}

TEST_F(LeCroyPageTest, OkSendsTimePerDivisionAndTheSourceByChannelCount)
{
    for (int pins : {2, 4}) {
        SCOPED_TRACE(pins);
        ResetSettings();
        // ResetSettings has also cleared the folder that SetUp stored, and Connect needs it to
        // find the ini file and the library.
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        // Makes room for the copy in Connect, which the second round would otherwise fail on.
        std::filesystem::remove(m_dir / kActiveDsoLibraryName);
        Connect(pins);
        auto page = ConnectedPage();
        Tick(*page, P::kFrequencyBox);
        Tick(*page, P::kChannelBox);
        static_cast<QComboBox*>(page->Control(P::kChannel))->setCurrentIndex(2);
        Edit(*page, P::kLevel)->setText("1.5");
        ASSERT_TRUE(page->Apply());
        const std::vector<std::string> writes = Writes();
        // Stops here if commands are missing, before the fixed indexes below read past the end.
        ASSERT_GE(writes.size(), 6u);
        EXPECT_EQ(writes[0], "Time_DIV 0.025000000");  // 2500 / 100000 Hz
        // Two channels: position 2 is External; four: it is channel 3.
        EXPECT_EQ(writes[3], pins == 2 ? "TRig_SElect EDGE,SR,EX,HT,TI,HV,50E-9 S"
                                       : "TRig_SElect EDGE,SR,C3,HT,TI,HV,50E-9 S");
        // The level goes to the chosen source, and the source selection is then sent a second
        // time.
        EXPECT_EQ(writes[4], pins == 2 ? "EX:TRig_LeVel 1.500000V" : "C3: TRig_LeVel 1.500000V");
        EXPECT_EQ(writes[5], pins == 2 ? "TRig_SElect EDGE,SR,EX,HT,TI,HV,50E-9 S"
                                       : "TRig_SElect EDGE,SR,C3,HT,TI,HV,50E-9 S");
        // The last command repeats the level without naming a source.
        EXPECT_EQ(writes.back(), "TRig_LeVel 1.500000V");
        EXPECT_TRUE(L().m_bLeCroyUseTrigChannel);
        // Ends this round's connection, so that the next one connects anew with the other channel
        // count.
        Oscilloscopeparamdata().m_lecroy.Close();
    }
}

TEST_F(LeCroyPageTest, AFailingGroupKeepsWhatWasStoredAndSendsNothing)
{
    Connect(2);
    auto page = ConnectedPage();
    Tick(*page, P::kFrequencyBox);
    Tick(*page, P::kPositionBox);
    Edit(*page, P::kFrequency)->setText("50000");
    // Outside 0 to 100, while the frequency set above is within its bounds.
    Edit(*page, P::kPosition)->setText("150");
    EXPECT_FALSE(page->Apply());
    // Groups are checked and stored one after another, so the frequency is already in the record
    // when the position fails. Commands wait until the groups have passed, so none is sent.
    EXPECT_DOUBLE_EQ(L().m_dLeCroySampleFreq, 50000.0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(LeCroyPageTest, DisconnectAndReconnectShowTheBoxes)
{
    Connect(2);
    auto page = ConnectedPage();
    Tick(*page, P::kFrequencyBox);
    Tick(*page, P::kChannelBox);
    ASSERT_TRUE(page->Apply());
    DsoModule()->functions.CloseScope();
    // CloseScope is called directly here, so the test itself sets the model that the dialog's
    // Disconnect leaves behind.
    Oscilloscopeparamdata().m_strModel = "None";
    page->SetConnected(false);
    EXPECT_FALSE(page->Control(P::kFrequencyBox)->isEnabled());
    // Only the flag is set; the page is shown as connected again without a new connection.
    Oscilloscopeparamdata().m_bConnected = true;
    page->SetConnected(true);
    // The boxes don't all come back as they were: the frequency was ticked and applied yet returns
    // clear, while the trigger channel returns ticked. The edge box is ticked too, though the test
    // never clicked it.
    EXPECT_FALSE(Box(*page, P::kFrequencyBox)->isChecked());
    EXPECT_TRUE(Box(*page, P::kChannelBox)->isChecked());
    EXPECT_TRUE(Box(*page, P::kEdgeBox)->isChecked());
    EXPECT_TRUE(page->Control(P::kEdge)->isEnabled());
    EXPECT_FALSE(page->Control(P::kFrequency)->isEnabled());
}

} // namespace
