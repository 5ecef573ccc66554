// The PicoScope page as a person sees it once the unit is connected: its fixed
// lists and trigger-level lists, what changing a range or the trigger type
// does to the other controls, the checks of OK with their messages and the
// field put back, and what OK stores and hands to the driver.
#include "picoscope_page.h"
#include "dso_ui_fixture.h"

#include "picoscope_dso.h"
#include "ps3000a_fake.h"
#include "ps3000a_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <dlfcn.h>

using namespace dso;
using P = CPicoScopePage;

namespace {

// Fixture for the PicoScope tests. Unlike a bare page, its pages start with a connected unit,
// because SetUp fills the shared settings first. Helpers reach controls by id, and tests compare
// the texts shown, the recorded message boxes and the stored PicoScopeSettings. No driver is
// needed for this; only the test of the hand-over to the unit opens one.
class PicoScopePageTest : public DsoUiTest {
protected:
    void SetUp() override
    {
        DsoUiTest::SetUp();
        Oscilloscopeparamdata().m_nBrand = kPicoScope;
        Oscilloscopeparamdata().m_bConnected = true;
        // The trailing space is deliberate test data: the page is expected to show the model text
        // unchanged, space included.
        Oscilloscopeparamdata().m_strModel = "3000SIM ";
    }
    std::unique_ptr<P> ConnectedPage(int language = 3) { return ShowPage<P>(true, true, language); }
    // Reads the shown text of a control by id. Combo box and line edit are tried first; whatever
    // remains is cast to QLabel unchecked, so an id of another widget type must not be passed
    // here.
    static QString Text(P& page, int id)
    {
        QWidget* w = page.Control(id);
        if (auto* l = qobject_cast<QComboBox*>(w))
            return l->currentText();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        return static_cast<QLabel*>(w)->text();
    }
    // Sets text from code, without key events, so it can place text that typing might alter. A
    // combo box must be editable, since setEditText() has no effect on one without a line edit.
    // Ids of other widget types are not allowed.
    static void SetText(P& page, int id, const QString& text)
    {
        QWidget* w = page.Control(id);
        if (auto* l = qobject_cast<QComboBox*>(w))
            l->setEditText(text);
        else
            static_cast<QLineEdit*>(w)->setText(text);
    }
    // Ticks "Activate" with the pulse trigger on A.
    void PulseOn(P& page, int condition)
    {
        // The click toggles the box, so this helper expects a page whose trigger is still off.
        // "Activate" comes first because the trigger type buttons are disabled until it is ticked.
        Click(page, P::kActivate);
        Click(page, P::kPulse);
        // The condition is an index into the list: 0 is "Greater Than", 1 "Less Than", 2 "Outside
        // Time Range" and 3 "Inside Time Range".
        Choose(List(page, P::kCondition), List(page, P::kCondition)->itemText(condition));
    }
    static const QString kPlusMinus;
};
// Built from the code point, so the sign does not depend on the encoding of the source file.
const QString PicoScopePageTest::kPlusMinus = QString(QChar(0x00B1));

TEST_F(PicoScopePageTest, FixedListsInEveryLanguage)
{
    for (int language : {3, 1, 2}) {
        SCOPED_TRACE(language);
        auto page = ConnectedPage(language);
        EXPECT_EQ(Entries(*page, P::kRangeA),
                  (QStringList{"off", kPlusMinus + "50mv", kPlusMinus + "100mv", kPlusMinus + "200mv",
                               kPlusMinus + "500mv", kPlusMinus + "1v", kPlusMinus + "2v", kPlusMinus + "5v",
                               kPlusMinus + "10v", kPlusMinus + "20v"}));
        EXPECT_EQ(Entries(*page, P::kRangeB), Entries(*page, P::kRangeA));
    }
    // The checks below compare English texts, so they use a new page in the default language 3.
    auto page = ConnectedPage();
    EXPECT_EQ(Text(*page, P::kModel), "3000SIM ");
    EXPECT_FALSE(page->Control(P::kModel)->isEnabled());
    EXPECT_EQ(Text(*page, P::kRangeA), kPlusMinus + "5v");
    EXPECT_EQ(Text(*page, P::kRangeB), "off");
    EXPECT_EQ(Entries(*page, P::kCouplingA), (QStringList{"DC", "AC"}));
    // Range B is "off", so its coupling has nothing to act on and stays disabled.
    EXPECT_FALSE(page->Control(P::kCouplingB)->isEnabled());
    EXPECT_EQ(Entries(*page, P::kPosition).size(), 11);
    EXPECT_EQ(Entries(*page, P::kPosition).last(), "100%");
    EXPECT_EQ(Text(*page, P::kPosition), "50%");
    EXPECT_EQ(Entries(*page, P::kSampleTime).size(), 22);
    EXPECT_EQ(Text(*page, P::kSampleTime), "200us");
    const QStringList numbers = Entries(*page, P::kSampleNumber);
    // This must stop the test on failure, because the lines below index into the list. The 52
    // entries are 20MS, then 10MS down to 100S in nine steps per decade, then 90S to 50S: 1MS is
    // at index 10 and 100S at index 46.
    ASSERT_EQ(numbers.size(), 52);
    EXPECT_EQ(numbers.mid(0, 4), (QStringList{"20MS", "10MS", "9MS", "8MS"}));
    EXPECT_EQ(numbers[9], "2MS");
    EXPECT_EQ(numbers.mid(10, 2), (QStringList{"1MS", "900KS"}));
    EXPECT_EQ(numbers.mid(46), (QStringList{"100S", "90S", "80S", "70S", "60S", "50S"}));
    EXPECT_EQ(Text(*page, P::kSampleNumber), "3KS");
    EXPECT_EQ(Entries(*page, P::kTrigChannel), (QStringList{"A", "External"}));
    EXPECT_EQ(Text(*page, P::kTrigConditionLabel), "Trigger Condition:");
    EXPECT_EQ(Entries(*page, P::kTrigCondition), (QStringList{"Rising Edge", "Falling Edge"}));
    EXPECT_EQ(Text(*page, P::kLevel), "1.0v");
    // Trigger off: its controls wait for "Activate"; the pulse-only ones are hidden.
    EXPECT_TRUE(page->Control(P::kActivate)->isEnabled());
    EXPECT_FALSE(page->Control(P::kLevel)->isEnabled());
    EXPECT_FALSE(page->Control(P::kHysteresis)->isVisible());

    // The first four sampling times start the sample numbers at "2MS".
    Choose(List(*page, P::kSampleTime), "1us");
    // Starting at "2MS" drops nine entries, 20MS, 10MS and 9MS to 3MS, and 52 - 9 = 43.
    EXPECT_EQ(Entries(*page, P::kSampleNumber).size(), 43);
    EXPECT_EQ(Entries(*page, P::kSampleNumber).first(), "2MS");
    // The limit must work in both directions: a slower sampling time brings the dropped entries
    // back.
    Choose(List(*page, P::kSampleTime), "2us");
    EXPECT_EQ(Entries(*page, P::kSampleNumber).first(), "20MS");
}

TEST_F(PicoScopePageTest, TriggerLevelListsByRange)
{
    // The selection is the index in the list of range A. Index 0 is "off" and has no levels of its
    // own, so the cases run from 1 to 9.
    const struct {
        int selection, count;
        const char *first, *last;
    } cases[] = {
        {1, 41, "50mv", "-50mv"}, {2, 43, "100mv", "-100mv"}, {3, 39, "200mv", "-200mv"},
        {4, 40, "500mv", "-500mv"}, {5, 43, "1v", "-1v"},     {6, 42, "2v", "-2v"},
        {7, 42, "5v", "-5v"},       {8, 43, "10v", "-10v"},   {9, 39, "20v", "-20v"},
    };
    auto page = ConnectedPage();
    Click(*page, P::kActivate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        Choose(List(*page, P::kRangeA), List(*page, P::kRangeA)->itemText(c.selection));
        const QStringList levels = Entries(*page, P::kLevel);
        EXPECT_EQ(levels.size(), c.count);
        EXPECT_EQ(levels.first(), c.first);
        EXPECT_EQ(levels.last(), c.last);
        // Zero sits where the positive steps meet the negative ones, so a list that added it from
        // both halves would count 2 here.
        EXPECT_EQ(levels.count("0V"), 1);
        // A new range shows 1.0 in the list's unit.
        EXPECT_EQ(Text(*page, P::kLevel), c.selection <= 6 ? "1.0mv" : "1.0v");
    }
    // The hand-listed steps of the ±50 mV and ±5 V lists.
    EXPECT_EQ(P::TriggerLevelEntries(1).mid(13, 4), (QStringList{"1mv", "900uv", "800uv", "700uv"}));
    // 41 entries with zero at index 20 leave 20 levels on each side.
    EXPECT_EQ(P::TriggerLevelEntries(1)[20], "0V");
    EXPECT_EQ(P::TriggerLevelEntries(1)[21], "-400uv");
    // This list is not symmetric: 8mv has no negative partner. With zero at index 21 there are 21
    // levels above it and 20 below, which gives the 42 entries counted above.
    EXPECT_EQ(P::TriggerLevelEntries(7).mid(19, 4), (QStringList{"40mv", "8mv", "0V", "-40mv"}));
    // External uses the ±5 V list.
    Choose(List(*page, P::kTrigChannel), "External");
    EXPECT_EQ(Entries(*page, P::kLevel), P::TriggerLevelEntries(7));
}

// The decimal fields take a typed "," as their point: "2,5" is 2.5 in the hysteresis, the
// pulse time and the trigger level; the whole numbers' checks refuse one with their message.
TEST_F(PicoScopePageTest, ATypedDecimalCommaIsThePoint)
{
    auto page = ConnectedPage();
    Click(*page, P::kActivate);
    Click(*page, P::kPulse);
    // Sends real key events to the line edit, inside the combo box where there is one, because the
    // comma is turned into a point while typing. SetText would bypass that step. The old text is
    // cleared first so that the keys do not append to it.
    const auto type = [&](int id, const char* keys) {
        QWidget* w = page->Control(id);
        QLineEdit* e = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->lineEdit() : static_cast<QLineEdit*>(w);
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(keys));
    };
    type(P::kHysteresis, "2,5%");
    EXPECT_EQ(Text(*page, P::kHysteresis), "2.5%");
    type(P::kTime1, "1,5us");
    EXPECT_EQ(Text(*page, P::kTime1), "1.5us");
    type(P::kLevel, "0,5v");
    EXPECT_EQ(Text(*page, P::kLevel), "0.5v");
    // The delay is a whole number, so here the comma must not become a point or vanish: "12,5" may
    // be stored neither as 12 nor as 125.
    type(P::kDelay, "12,5");
    m_boxes.clear();
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between -1000000 and 1000000!"});
}

TEST_F(PicoScopePageTest, RangesOffAndPulseChangeTheTriggerControls)
{
    auto page = ConnectedPage();
    Click(*page, P::kActivate);
    EXPECT_TRUE(page->Control(P::kLevel)->isEnabled());

    // B on: "B" joins the trigger channels behind "A".
    Choose(List(*page, P::kRangeB), kPlusMinus + "1v");
    EXPECT_EQ(Entries(*page, P::kTrigChannel), (QStringList{"A", "B", "External"}));
    EXPECT_TRUE(page->Control(P::kCouplingB)->isEnabled());

    // Pulse while "External" is chosen: it goes, the first entry is chosen.
    Choose(List(*page, P::kTrigChannel), "External");
    Click(*page, P::kPulse);
    EXPECT_EQ(Entries(*page, P::kTrigChannel), (QStringList{"A", "B"}));
    EXPECT_EQ(Text(*page, P::kTrigChannel), "A");
    EXPECT_EQ(Text(*page, P::kTrigConditionLabel), "Pulse Direction:");
    EXPECT_EQ(Entries(*page, P::kTrigCondition), (QStringList{"Positive Pulse", "Negative Pulse"}));
    EXPECT_EQ(Entries(*page, P::kCondition),
              (QStringList{"Greater Than", "Less Than", "Outside Time Range", "Inside Time Range"}));
    EXPECT_EQ(Entries(*page, P::kHysteresis).size(), 51);
    EXPECT_EQ(Entries(*page, P::kHysteresis).last(), "50.00%");
    EXPECT_EQ(Text(*page, P::kHysteresis), "1.50%");
    EXPECT_EQ(Text(*page, P::kTime1), "0s");
    EXPECT_TRUE(page->Control(P::kTime1)->isVisible());
    EXPECT_FALSE(page->Control(P::kTime2)->isVisible());
    // Only a time range needs a second limit, so Time 2 appears with this choice and was hidden
    // for "Greater Than".
    Choose(List(*page, P::kCondition), "Inside Time Range");
    EXPECT_TRUE(page->Control(P::kTime2)->isVisible());
    // Back to the edge trigger: "External" returns, the pulse controls hide.
    Click(*page, P::kEdge);
    EXPECT_EQ(Entries(*page, P::kTrigChannel), (QStringList{"A", "B", "External"}));
    EXPECT_FALSE(page->Control(P::kTime1)->isVisible());

    // Both ranges off: "Activate" and every trigger control are disabled and the box cleared.
    Choose(List(*page, P::kRangeA), "off");
    // "B" alone keeps the trigger usable, so "Activate" stays enabled until the second range is
    // switched off too.
    EXPECT_EQ(Entries(*page, P::kTrigChannel), (QStringList{"B", "External"}));
    EXPECT_TRUE(page->Control(P::kActivate)->isEnabled());
    Choose(List(*page, P::kRangeB), "off");
    EXPECT_FALSE(page->Control(P::kActivate)->isEnabled());
    EXPECT_FALSE(static_cast<QCheckBox*>(page->Control(P::kActivate))->isChecked());
    for (int id : {P::kEdge, P::kPulse, P::kTrigChannel, P::kLevel, P::kTrigCondition})
        EXPECT_FALSE(page->Control(id)->isEnabled()) << id;
    EXPECT_FALSE(Oscilloscopeparamdata().m_picoSettings.m_bPicoTrigActive);

    // A page made with both ranges off starts with "Activate" disabled.
    Oscilloscopeparamdata().m_picoSettings.m_nPicoRangeA = 0;
    auto fresh = ConnectedPage();
    EXPECT_FALSE(fresh->Control(P::kActivate)->isEnabled());
}

TEST_F(PicoScopePageTest, SampleNumberChecks)
{
    auto page = ConnectedPage();
    PicoScopeSettings& p = Oscilloscopeparamdata().m_picoSettings;
    // 5000S is not a list entry: any typed number within the limits is accepted, and it is stored
    // as the text typed, not converted.
    SetText(*page, P::kSampleNumber, "5000S");
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(p.m_strPicoSampleNumber, "5000S");
    EXPECT_TRUE(m_boxes.empty());

    SetText(*page, P::kSampleNumber, "30MS");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 50S and 20MS!"});
    EXPECT_EQ(Text(*page, P::kSampleNumber), "3KS");
    // A refused number resets the field but not the setting, which keeps the value of the last
    // successful OK.
    EXPECT_EQ(p.m_strPicoSampleNumber, "5000S");

    // With "1us" the largest is "2MS".
    m_boxes.clear();
    Choose(List(*page, P::kSampleTime), "1us");
    SetText(*page, P::kSampleNumber, "5MS");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 50S and 2MS!"});

    // 4000 without a unit gets "s" when the field loses the focus and counts 4000 samples.
    Choose(List(*page, P::kSampleTime), "200us");
    QLineEdit* number = List(*page, P::kSampleNumber)->lineEdit();
    // The unit is added when the field loses the focus, so the field must own the focus before the
    // text is set and give it up afterwards. Without the first call there would be no loss of
    // focus to react to.
    number->setFocus();
    number->setText("4000");
    page->Control(P::kDelay)->setFocus();
    EXPECT_EQ(Text(*page, P::kSampleNumber), "4000s");
    EXPECT_TRUE(page->Apply());
    // The added unit is a lower-case "s" while the list uses "S"; the check has to accept both.
    EXPECT_EQ(p.m_strPicoSampleNumber, "4000s");
}

TEST_F(PicoScopePageTest, FieldChecksPutTheirTextBack)
{
    auto page = ConnectedPage();
    // Each case names the text the field falls back to, which differs by field: the delay returns
    // to "0", the position to its default "50%". "1-0" consists of allowed characters but is no
    // number, so it gets the range message as well.
    const struct {
        int id;
        const char* typed;
        const char* message;
        const char* back;
    } cases[] = {
        {P::kDelay, "1000001", "Please enter a value between -1000000 and 1000000!", "0"},
        {P::kDelay, "1-0", "Please enter a value between -1000000 and 1000000!", "0"},
        {P::kPosition, "101%", "Please enter a value between 0 and 100!", "50%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        SetText(*page, c.id, c.typed);
        EXPECT_FALSE(page->Apply());
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(Text(*page, c.id), c.back);
        EXPECT_TRUE(page->Control(c.id)->hasFocus());
    }
    SetText(*page, P::kDelay, "-250");
    SetText(*page, P::kPosition, "30%");
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(Oscilloscopeparamdata().m_picoSettings.m_nStackingDelay, -250);
    // The percent sign is only part of the text; the setting holds the plain number.
    EXPECT_EQ(Oscilloscopeparamdata().m_picoSettings.m_nPicoTrigPosition, 30);
}

TEST_F(PicoScopePageTest, TriggerLevelChecks)
{
    auto page = ConnectedPage();
    PicoScopeSettings& p = Oscilloscopeparamdata().m_picoSettings;
    Click(*page, P::kActivate);
    SetText(*page, P::kLevel, "-10mv");
    EXPECT_TRUE(page->Apply());
    EXPECT_TRUE(p.m_bPicoTrigActive);
    EXPECT_FLOAT_EQ(p.m_fPicoTrigLevel, 10.0f);
    EXPECT_EQ(p.m_strPicoTrigLevelUnit, "mv");

    // No unit: refused with the list's limits, the text reset in its last entry's unit.
    SetText(*page, P::kLevel, "10");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between -5v and 5v!"});
    EXPECT_EQ(Text(*page, P::kLevel), "1.0v");
    m_boxes.clear();
    Choose(List(*page, P::kRangeA), kPlusMinus + "500mv");
    SetText(*page, P::kLevel, "10");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between -500mv and 500mv!"});
    EXPECT_EQ(Text(*page, P::kLevel), "1.0mv");
    m_boxes.clear();
    // This one has a valid unit and fails on its size alone, 600mv against a limit of 500mv.
    SetText(*page, P::kLevel, "600mv");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(PicoScopePageTest, PulseTimesAndConditions)
{
    auto page = ConnectedPage();
    PicoScopeSettings& p = Oscilloscopeparamdata().m_picoSettings;
    PulseOn(*page, 0);

    // A bare number takes the sampling time's unit.
    SetText(*page, P::kTime1, "2");
    EXPECT_TRUE(page->Apply());
    EXPECT_DOUBLE_EQ(p.m_dPicoTime1, 2000.0);
    EXPECT_EQ(p.m_strPicoTime1Unit, "us");
    EXPECT_EQ(p.m_nPicoTrigType, 1);

    // The upper limit in the message matches the chosen sampling time of 200us, so 300us is too
    // long.
    SetText(*page, P::kTime1, "300us");
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 0 and 200us!"});
    EXPECT_EQ(Text(*page, P::kTime1), "0s");

    // Time 1 is back at "0s" after the refusal above, so the hysteresis is the only field left to
    // refuse. Its reset text is "1.5%", not the "1.50%" shown at the start.
    SetText(*page, P::kHysteresis, "60%");
    m_boxes.clear();
    EXPECT_FALSE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a value between 0 and 50!"});
    EXPECT_EQ(Text(*page, P::kHysteresis), "1.5%");

    // Equal times: accepted outside the range, refused inside it; time 1 above time 2 refused.
    const struct {
        int condition;
        const char *time1, *time2;
        const char* message;
    } cases[] = {
        {2, "50us", "50us", nullptr},
        {3, "50us", "50us", "Time 1 can't be equal to Time 2!"},
        {2, "60us", "50us", "Time 2 must be more than Time 1!"},
        {3, "60us", "50us", "Time 2 must be more than Time 1!"},
        {3, "40us", "50us", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.condition) + " " + c.time1);
        // The condition is chosen before the times are filled in, so both fields belong to the
        // condition under test when OK reads them.
        Choose(List(*page, P::kCondition), List(*page, P::kCondition)->itemText(c.condition));
        SetText(*page, P::kTime1, c.time1);
        SetText(*page, P::kTime2, c.time2);
        m_boxes.clear();
        EXPECT_EQ(page->Apply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{c.message});
            // Whichever rule was broken, it is Time 1 that is reset.
            EXPECT_EQ(Text(*page, P::kTime1), "0s");
        } else {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(p.m_nPicoPulseCondition, c.condition);
        }
    }
}

TEST_F(PicoScopePageTest, OkHandsTheSettingsToTheUnitAndSurvivesATriggerError)
{
    // The stand-in unit library beside the program, opened by the module's driver.
    const std::filesystem::path lib = m_dir / kPicoLibraryName;
    std::filesystem::copy_file(PS3000A_FAKE_LIBRARY, lib);
    // The copy must exist before this call. Loading the same file again gives the same loaded
    // library, so a status set through this handle also reaches the calls of the driver opened
    // below.
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto setStatus = reinterpret_cast<PsFakeSetStatusFn>(dlsym(handle, "PsFakeSetStatus"));
    ASSERT_TRUE(PicoScopeDriver().Open());
    m_boxes.clear();

    auto page = ConnectedPage();
    Click(*page, P::kActivate);
    // Makes this one library call fail. The error has to appear as a single message box while OK
    // still returns true, and the driver must have taken over the settings all the same.
    setStatus("SetTriggerChannelProperties", 3);
    EXPECT_TRUE(page->Apply());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"SetTrigger Error"});
    EXPECT_EQ(PicoScopeDriver().TriggerChannel(), 1);
    EXPECT_EQ(PicoScopeDriver().SampleCountField(), 2506);
    // The tolerance is narrower than the distance to 80, which is about 0.0000023, so a rounded
    // interval of exactly 80 would fail.
    EXPECT_NEAR(PicoScopeDriver().GetSampleInterval(), 79.9999977, 5e-7);
    // The driver is shared and outlives the page, so it is closed here to keep later tests from
    // finding it open.
    PicoScopeDriver().Close();
}

TEST_F(PicoScopePageTest, DisconnectedPage)
{
    // SetUp has marked the unit as connected, so this must be undone before the page is built.
    Oscilloscopeparamdata().m_bConnected = false;
    Oscilloscopeparamdata().m_strModel = "None";
    P page(nullptr, 3);
    // Children of a hidden window are never visible, so without this call the check that Time 1 is
    // hidden would pass for the wrong reason.
    page.show();
    EXPECT_EQ(Text(page, P::kModel), "None");
    for (int id : {P::kSampleTime, P::kRangeA, P::kActivate, P::kLevel, P::kEdge})
        EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
    EXPECT_FALSE(page.Control(P::kTime1)->isVisible());
    // OK without a unit stores nothing and succeeds.
    EXPECT_TRUE(page.Apply());
}

} // namespace
