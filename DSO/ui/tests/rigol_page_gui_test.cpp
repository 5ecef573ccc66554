// The Rigol page as a person sees it: its lists by trigger type, the ticked
// fields that are checked with their limits (the text selected, the focus left
// where it was), what OK stores, and the trigger commands it sends while the
// simulated scope is connected.
#include "rigol_page.h"
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"
#include "rigol_dso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace dso;
using P = CRigolPage;

namespace {

class RigolPageTest : public DsoUiTest {
protected:
    std::unique_ptr<P> ShownPage() { return ShowPage<P>(false, true); }
    RigolSettings& R() { return Oscilloscopeparamdata().m_rigolSettings; }
};

TEST_F(RigolPageTest, ListsAndControlsByTriggerType)
{
    auto page = ShownPage();
    EXPECT_EQ(Edit(*page, P::kModel)->text(), "None");
    EXPECT_FALSE(page->Control(P::kModel)->isEnabled());
    EXPECT_EQ(Entries(*page, P::kSource), (QStringList{"CH1", "CH2", "CH3", "CH4", "External"}));
    EXPECT_EQ(static_cast<QComboBox*>(page->Control(P::kSource))->currentText(), "External");
    EXPECT_EQ(Entries(*page, P::kCondition), (QStringList{">", "<", "<>"}));
    EXPECT_EQ(Entries(*page, P::kOption), (QStringList{"Rising Edge", "Falling Edge", "Either Edge"}));
    EXPECT_EQ(Edit(*page, P::kFrequency)->text(), "100000.00");
    EXPECT_EQ(Edit(*page, P::kLevel)->text(), "1.00");
    EXPECT_EQ(Edit(*page, P::kTime2)->text(), "4000000000");
    // Unticked fields and the trigger wait for their boxes.
    for (int id : {P::kFrequency, P::kDelay, P::kPosition, P::kSource, P::kLevel, P::kEdge, P::kOption})
        EXPECT_FALSE(page->Control(id)->isEnabled()) << id;
    Click(*page, P::kFrequencyBox);
    EXPECT_TRUE(page->Control(P::kFrequency)->isEnabled());
    Click(*page, P::kActivate);
    EXPECT_TRUE(page->Control(P::kPulse)->isEnabled());

    Click(*page, P::kVideo);
    EXPECT_EQ(Entries(*page, P::kOption), (QStringList{"All Lines", "Specify Lines", "Odd Field", "Even Field"}));
    EXPECT_FALSE(page->Control(P::kCondition)->isVisible());
    Click(*page, P::kPulse);
    EXPECT_EQ(Entries(*page, P::kOption), (QStringList{"Positive Pulse", "Negative Pulse"}));
    EXPECT_TRUE(page->Control(P::kCondition)->isVisible());
    EXPECT_TRUE(page->Control(P::kTime1)->isVisible());
    EXPECT_FALSE(page->Control(P::kTime2)->isVisible());
    Choose(static_cast<QComboBox*>(page->Control(P::kCondition)), "<>");
    EXPECT_TRUE(page->Control(P::kTime2)->isVisible());
    Click(*page, P::kEdge);
    EXPECT_FALSE(page->Control(P::kTime1)->isVisible());
}

TEST_F(RigolPageTest, TickedFieldsAreCheckedWithTheirLimits)
{
    auto page = ShownPage();
    struct Case {
        int box, edit;
        const char* typed;
        const char* message;  // none: accepted
    };
    const Case cases[] = {
        {P::kFrequencyBox, P::kFrequency, "150000.5", nullptr},
        {P::kFrequencyBox, P::kFrequency, "250000000", "Please enter a value between 0 and 200000000!"},
        {P::kDelayBox, P::kDelay, "-5", "Please enter a value between -1000000 and 1000000!"},
        {P::kDelayBox, P::kDelay, "2500", nullptr},
        {P::kPositionBox, P::kPosition, "60", "Please enter a value between 0 and 50!"},
        {P::kPositionBox, P::kPosition, ".5", "Please enter a value between 0 and 50!"},
        {P::kChannelBox, P::kLevel, "51", "Please enter a value between 0 and 50!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* box = static_cast<QCheckBox*>(page->Control(c.box));
        if (!box->isChecked())
            Click(*page, c.box);
        QLineEdit* edit = Edit(*page, c.edit);
        edit->setText(c.typed);
        page->Control(P::kActivate)->setFocus();
        m_boxes.clear();
        EXPECT_EQ(page->Apply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(edit->selectedText(), c.typed);
            EXPECT_TRUE(page->Control(P::kActivate)->hasFocus());  // the focus stays
            EXPECT_EQ(edit->text(), c.typed);                     // nothing is reset
            edit->setText("1");
        }
        Click(*page, c.box);  // untick again
    }
    EXPECT_FLOAT_EQ(R().m_fRigolSampleFreq, 150000.5f);
    EXPECT_EQ(R().m_nStackingDelay, 2500);

    // An unticked field is neither checked nor stored; only its flag is.
    Edit(*page, P::kPosition)->setText("99");
    m_boxes.clear();
    EXPECT_TRUE(page->Apply());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(R().m_nRigolTrigPosition, 50);
    EXPECT_FALSE(R().m_bRigolUseTrigPosition);
}

// A decimal mark as a German keyboard types it: the decimal fields take "," as their point and
// show "."; the fields of whole numbers (delay, position, the pulse times in ns) refuse either
// mark at once with the range message OK shows, the text kept and selected: "12,5" is never
// 125, and "12.5" is never stored as 12.
TEST_F(RigolPageTest, ATypedDecimalMarkIsThePointOrRefusedWithTheRangeMessage)
{
    const struct Case {
        int box, field;
        const char* keys;
        const char* shown;    // taken: what the field shows
        const char* message;  // refused: the message (the text before the mark kept)
    } cases[] = {
        {P::kFrequencyBox, P::kFrequency, "12,5", "12.5", nullptr},
        {P::kChannelBox, P::kLevel, "1,5", "1.5", nullptr},
        {P::kDelayBox, P::kDelay, "12,5", "12", "Please enter a value between -1000000 and 1000000!"},
        {P::kPositionBox, P::kPosition, "12,5", "12", "Please enter a value between 0 and 50!"},
        {P::kPositionBox, P::kPosition, "12.5", "12", "Please enter a value between 0 and 50!"},
        {P::kPulse, P::kTime1, "12,5", "12", "Please enter a value between 4 and 3990000000!"},
        {P::kPulse, P::kTime2, "12.5", "12", "Please enter a value between 12 and 4000000000!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " keys " + c.keys);
        auto page = ShownPage();
        if (c.box == P::kPulse) {
            Click(*page, P::kActivate);
            Click(*page, P::kPulse);
            Choose(static_cast<QComboBox*>(page->Control(P::kCondition)), "<>");
        } else {
            Click(*page, c.box);
        }
        QLineEdit* edit = Edit(*page, c.field);
        m_boxes.clear();
        if (c.message) {
            Type(*page, c.field, QString::fromLatin1(c.keys, 3));  // up to the mark
            EXPECT_EQ(edit->text().toStdString(), c.shown);
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(edit->selectedText().toStdString(), c.shown);
            continue;
        }
        Type(*page, c.field, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_TRUE(page->Apply());
    }
    EXPECT_FLOAT_EQ(R().m_fRigolTrigLevel, 1.5f);

    // A point that came in otherwise is no whole number to OK either.
    auto page = ShownPage();
    Click(*page, P::kPositionBox);
    Edit(*page, P::kPosition)->setText("12.5");
    m_boxes.clear();
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 0 and 50!"});
}

TEST_F(RigolPageTest, PulseTimes)
{
    auto page = ShownPage();
    Click(*page, P::kActivate);
    Click(*page, P::kPulse);
    Choose(static_cast<QComboBox*>(page->Control(P::kCondition)), "<>");
    Edit(*page, P::kTime1)->setText("3");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 4 and 3990000000!"});
    Edit(*page, P::kTime1)->setText("4");
    Edit(*page, P::kTime2)->setText("4000000000");
    m_boxes.clear();
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(R().m_nRigolPulseTime1, 4u);
    EXPECT_EQ(R().m_nRigolPulseTime2, 4000000000u);
    EXPECT_EQ(R().m_nRigolPulseCondition, 2);
    EXPECT_EQ(R().m_nRigolTrigType, 2);
    EXPECT_TRUE(R().m_bRigolTrigActive);
    // ">" allows up to 4000000000 for time 1.
    Choose(static_cast<QComboBox*>(page->Control(P::kCondition)), ">");
    Edit(*page, P::kTime1)->setText("4000000001");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 4 and 4000000000!"});
}

TEST_F(RigolPageTest, OkSendsTheTriggerToTheConnectedScope)
{
    std::filesystem::copy_file(VISA_SHIM_LIBRARY, m_dir / "RIGOLvisa32.so");
    std::ofstream(m_dir / dso::kIniFileName) << "[DS1 052E]\nSamplingType=1\nPinCount=2\n";
    m_sim = std::make_unique<dsosim::CDsoSim>(dsosim::Profile("rigol"));
    ASSERT_TRUE(m_sim->Start());
    std::ofstream(m_dir / "remap") << "timeout-scale = 0.05\n"
                                   << m_sim->Resource() << " = 127.0.0.1:" << m_sim->Port() << "\n";
    Oscilloscopeparamdata().m_nBrand = kRigol;
    ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
    auto page = ShownPage();
    page->SetConnected(true);
    EXPECT_EQ(Edit(*page, P::kModel)->text(), "DS1052E");
    Click(*page, P::kChannelBox);
    Choose(static_cast<QComboBox*>(page->Control(P::kSource)), "CH2");
    Edit(*page, P::kLevel)->setText("2.5");
    Click(*page, P::kActivate);
    Click(*page, P::kEdge);
    Choose(static_cast<QComboBox*>(page->Control(P::kOption)), "Falling Edge");
    m_sim->ClearLog();
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(Log(5), (std::vector<std::string>{":TRIGger:SWEep <SINGle>", ":TRIGger:MODE <EDGE>",
                                                ":TRIGger:EDGe:SOURce <CHANnel2>", ":TRIGger:EDGe:LEVel <2.500000>",
                                                ":TRIGger:EDGe:SLOPe <NEGative>"}));
    // A disconnect leaves the page as it is.
    DsoModule()->functions.CloseScope();
    page->SetConnected(false);
    EXPECT_EQ(Edit(*page, P::kModel)->text(), "DS1052E");
}

} // namespace
