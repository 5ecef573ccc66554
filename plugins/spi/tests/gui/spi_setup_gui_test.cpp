// The SPI setup sheet and the setup dialog on real widgets, offscreen: the
// channel lists and their check, the data length, the idling time with its
// range and warning (and the profile switch that silences it), the pages'
// Default, the dialog's modes, its save and the signal list after each run.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/profile.h"
#include "spi_setup.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace spimod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// The same text as entry 56 of the module's string table. The tests compare whole message vectors,
// so the wording has to match to the letter.
const std::string kSameChannel = "The selected channel can't be the same, please reselect!";
const std::string kLengthRange = "The input must be between 1 and 56";

// The tests share one SpiModule instance and one profile, so settings, list page and warning
// switch are put back both before and after each test. Messages and warnings are collected in
// vectors, which lets a test check their text, number and order.
class SpiSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the installed windows ShowSetupSheet and RunSetupWizard would only answer 2, and
        // the modal tests would have nothing to drive.
        InstallSpiSetup();
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        previousWarning = SetSpiWarningHandler([this](const QString& t) { warnings.push_back(t.toStdString()); });
        // Comes before Attach, because attaching a record copies the DataColor setting into the
        // Data row; a reset afterwards would leave the row with an earlier colour.
        m.ResetSettings();
        m.ListPage().Reset();
        Attach({0, 1, 2});
        SetQuiet(false);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        SetSpiWarningHandler(previousWarning);
        m.ResetSettings();
        m.ListPage().Reset();
        SetQuiet(false);
    }
    // Attaches a record with one channel per entry of numbers. The default rate of 200 MHz fixes
    // the limits used below: one sample is 5 ns, and 65535 samples are 327.675 us.
    void Attach(const std::vector<int>& numbers, double rate = 200e6)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = rate;
        // The channels get the same plain trace, since these tests look at names, numbers and the
        // sampling rate and do not decode.
        for (size_t i = 0; i < numbers.size(); ++i)
            t.channels.push_back({0, 100});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            // The name carries the channel number and not the position: numbers {4, 5, 6} appear
            // in the lists as D4, D5 and D6.
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        // Set before the attach, so the module sees the final rate from the start.
        record->Record().m_dSampleFreq = rate;
        m.AttachBusRecord(&record->Record());
    }
    // Off deletes the entry instead of writing 0, so a test starts from a profile in which the
    // switch is absent.
    static void SetQuiet(bool on)
    {
        plat::CProfile p(plat::kProfileRoot, "spimod");
        if (on)
            p.WriteInt("WARNING", "MESSAGESPI", 1);
        else
            p.DeleteValue("WARNING", "MESSAGESPI");
        p.Flush();
    }

    // The one shared instance: whatever a test stores here outlives the fixture unless it is
    // reset.
    SpiModule& m = SpiModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    busui::SetupMessageHandler previous;
    SpiWarningHandler previousWarning;
};

} // namespace

// Formatting picks the unit by size, so 1e-6 reads "1us" and not "1000ns", while zero reads "0ns".
// Parsing ignores the case of the unit and takes a bare number as seconds, which is why a typed
// "100" counts as far too long in the idling time test.
TEST(SpiTimeText, FormatAndParseInEveryUnit)
{
    const struct {
        double seconds;
        const char* text;
    } formats[] = {{5e-09, "5ns"},    {3.27675e-04, "327.675us"}, {1e-4, "100us"}, {0.0015, "1.5ms"},
                   {2.0, "2s"},       {120.25, "120.25s"},       {0.0, "0ns"},   {1e-6, "1us"}};
    for (const auto& f : formats)
        EXPECT_EQ(FormatSpiTime(f.seconds).toStdString(), f.text) << f.seconds;
    const struct {
        const char* text;
        double seconds;
    } parses[] = {{"5ns", 5e-9}, {"5NS", 5e-9}, {"5nS", 5e-9}, {"100us", 1e-4}, {"100Us", 1e-4},
                  {"1ms", 1e-3}, {"1MS", 1e-3}, {"2s", 2.0},   {"100", 100.0},  {"1.5ms", 1.5e-3}};
    for (const auto& p : parses)
        EXPECT_DOUBLE_EQ(ParseSpiTime(QString::fromLatin1(p.text)), p.seconds) << p.text;
}

TEST_F(SpiSetup, SheetOpensWithTheChannelFallbackAndStoresOnOk)
{
    // a bus without the configured channel numbers: first, second, third
    Attach({4, 5, 6});
    // The settings still ask for channels 0, 1 and 2, none of which is on this bus, so the three
    // lists fall back to positions.
    CSpiSetupSheet sheet(m);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER SPI");
    ASSERT_EQ(sheet.PageCount(), 3);
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    EXPECT_EQ(Child<QComboBox>(sheet, 1008)->currentText(), "D4");
    EXPECT_EQ(Child<QComboBox>(sheet, 1009)->currentText(), "D5");
    EXPECT_EQ(Child<QComboBox>(sheet, 1011)->currentText(), "D6");
    // The bounds are 1 and 65535 sample periods at the attached 200 MHz: 5 ns and 65535 * 5 ns =
    // 327.675 us.
    EXPECT_EQ(Child<QLabel>(sheet, 3029)->text(), "(Min:5ns  Max327.675us)");
    EXPECT_EQ(Child<QLineEdit>(sheet, 1015)->text(), "5ns");
    // List 1010 holds the clock modes, and its index is the stored value: entry 3 comes back as
    // ClockMode 3 below.
    Child<QComboBox>(sheet, 1010)->setCurrentIndex(3);
    Child<QLineEdit>(sheet, 1018)->setText("12");
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(messages.empty());
    // What is stored is the channel number behind the chosen entry, 4, and not its list index, 0.
    EXPECT_EQ(m.Setting(ClockChannel), 4);
    EXPECT_EQ(m.Setting(SelectChannel), 5);
    EXPECT_EQ(m.Setting(DataChannel), 6);
    EXPECT_EQ(m.Setting(ClockMode), 3);
    EXPECT_EQ(m.Setting(DataLength), 12);

    // through slot 15 the colour and the length reach the Data record
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           // The steps run inside the modal call and must end in OnOk: only the
                           // result 1 makes ShowSetupSheet copy the length and the colour into the
                           // Data row.
                           Child<QLineEdit>(w, 1018)->setText("20");
                           Child<busui::CColorButton>(w, 1090)->SetColor(0x102030);
                           static_cast<CSpiSetupSheet&>(w).OnOk();
                       }),
              1);
    EXPECT_EQ(m.Items()[kDataRow].bits, 20);
    EXPECT_EQ(m.Items()[kDataRow].colour, 0x102030u);
}

TEST_F(SpiSetup, EveryClockModeIsListedAndSurvivesOk)
{
    // The order is part of the check, because a mode number is used as an index into this list.
    const QStringList modes = {"CPHA=0,CPOL=0", "CPHA=0,CPOL=1", "CPHA=1,CPOL=0",
                               "CPHA=1,CPOL=1", "Rising",        "Falling"};
    auto items = [](QWidget& w) {
        QStringList t;
        auto* list = Child<QComboBox>(w, 1010);
        for (int i = 0; i < list->count(); ++i)
            t << list->itemText(i);
        return t;
    };
    for (int64_t mode : {0, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        // the sheet: OK without touching anything keeps the mode
        m.ResetSettings();
        // Stored before the window is built, since the window has to pick the mode up from the
        // settings when it opens.
        m.SetSetting(ClockMode, mode);
        {
            // The inner block destroys the sheet before the settings are reset and the dialog is
            // opened on the same module.
            CSpiSetupSheet sheet(m);
            sheet.show();
            EXPECT_EQ(items(sheet), modes);
            EXPECT_EQ(Child<QComboBox>(sheet, 1010)->currentText(), modes[static_cast<int>(mode)]);
            sheet.OnOk();
            EXPECT_FALSE(sheet.isVisible());
            EXPECT_EQ(m.Setting(ClockMode), mode);
        }
        // the dialog: the same list, and Ok keeps the mode
        m.ResetSettings();
        m.SetSetting(ClockMode, mode);
        CSpiSetupDialog d(m, 1);
        d.show();
        EXPECT_EQ(items(d), modes);
        EXPECT_EQ(Child<QComboBox>(d, 1010)->currentText(), modes[static_cast<int>(mode)]);
        d.OnOk();
        EXPECT_EQ(d.Result(), 1);
        EXPECT_EQ(m.Setting(ClockMode), mode);
    }
}

// With a select line, two equal channels among the three refuse the OK. With Virtual SS the select
// channel no longer counts, so SCLK 0 and SS 0 pass, but DATA equal to SCLK is still refused.
TEST_F(SpiSetup, EqualChannelsAreRefusedWithAndWithoutVirtualSs)
{
    const struct {
        const char* what;
        bool virtualSs;
        int sclk, ss, data;
        bool refused;
    } cases[] = {
        {"DATA = SCLK", false, 0, 1, 0, true},
        {"SS = DATA", false, 0, 2, 2, true},
        {"Virtual SS ignores SS", true, 0, 0, 1, false},
        {"Virtual SS, DATA = SCLK", true, 1, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.ResetSettings();
        // The vector belongs to the fixture and would otherwise carry the refusal of the previous
        // case into this comparison.
        messages.clear();
        CSpiSetupSheet sheet(m);
        sheet.show();
        if (c.virtualSs)
            Child<QRadioButton>(sheet, 3025)->click();
        Child<QComboBox>(sheet, 1008)->setCurrentIndex(c.sclk);
        Child<QComboBox>(sheet, 1009)->setCurrentIndex(c.ss);
        Child<QComboBox>(sheet, 1011)->setCurrentIndex(c.data);
        sheet.OnOk();
        // A refusal shows in two ways, which must agree: the sheet stays open and exactly one
        // message arrives.
        EXPECT_EQ(sheet.isVisible(), c.refused);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kSameChannel} : std::vector<std::string>{});
        // Closes the sheet a refused case has left open.
        sheet.reject();
    }
}

TEST_F(SpiSetup, DataLengthEditPutsBackEight)
{
    CSpiSetupSheet sheet(m);
    sheet.show();
    auto* length = Child<QLineEdit>(sheet, 1018);
    length->setFocus();
    // Moves the cursor behind the "8", so that typing "9" gives 89, which is out of range, and not
    // a valid 9.
    length->end(false);
    QTest::keyClicks(length, "9");
    EXPECT_EQ(messages, std::vector<std::string>{kLengthRange});
    EXPECT_EQ(length->text(), "8");
    // The restored 8 is selected so that the next digit replaces it. The "x" typed below must not
    // do so: it is dropped and the 8 stays.
    EXPECT_EQ(length->selectedText(), "8");
    QTest::keyClicks(length, "x");
    EXPECT_EQ(length->text(), "8");
    // A decimal mark is no length ("12,5" as a German keyboard types it): refused the same
    // way, never dropped to leave 125.
    for (const char* typed : {"12,", "12."}) {
        // Cleared before the field is emptied, so the exact comparison also shows that emptying it
        // and typing "1" and "12" bring no message; only the mark does.
        messages.clear();
        length->clear();
        QTest::keyClicks(length, typed);
        EXPECT_EQ(messages, std::vector<std::string>{kLengthRange}) << typed;
        EXPECT_EQ(length->text(), "8") << typed;
        EXPECT_EQ(length->selectedText(), "8") << typed;
    }
}

// At 200 MHz 2ns is 0.4 of a sample and is raised to one, 1ms is 200000 samples and is cut to
// 65535, and 100us is 20000 samples and fits. "100" has no unit, so it means 100 seconds and also
// ends at the upper bound.
TEST_F(SpiSetup, IdlingTimeRangeCheckWithVirtualSs)
{
    const struct {
        const char* typed;
        const char* warning;  // empty: accepted
        const char* shown;
        double storedNs;
    } cases[] = {
        {"2ns", "Perfect value is 5ns", "5ns", 5},
        {"1ms", "Perfect value is 327.675us", "327.675us", 327675},
        {"100us", "", "100us", 100000},
        {"100", "Perfect value is 327.675us", "327.675us", 327675},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m.ResetSettings();
        warnings.clear();
        CSpiSetupSheet sheet(m);
        sheet.show();
        Child<QRadioButton>(sheet, 3025)->click();
        EXPECT_EQ(m.Setting(UseSelectChannel), 0);  // at once
        auto* idle = Child<QLineEdit>(sheet, 1015);
        idle->setText(QString::fromLatin1(c.typed));
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to stand for
        // a user's typing.
        emit idle->textEdited(idle->text());
        sheet.OnOk();
        const bool warned = *c.warning != 0;
        EXPECT_EQ(warnings, warned ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        EXPECT_EQ(idle->text(), c.shown);
        // A corrected time keeps the sheet open, so the user sees the new text before accepting
        // it.
        EXPECT_EQ(sheet.isVisible(), warned);
        if (warned) {
            // the corrected text passes the second OK
            sheet.OnOk();
            EXPECT_FALSE(sheet.isVisible());
        }
        // The setting is kept in nanoseconds although the text is parsed to seconds, so a small
        // tolerance covers the conversion.
        EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), c.storedNs, 1e-3);
    }
}

TEST_F(SpiSetup, ProfileSwitchTakesTheLimitWithoutTheWarning)
{
    // Quiet comes first, so the second pass also shows that taking the switch away brings the
    // warning back.
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        SetQuiet(quiet);
        m.ResetSettings();
        warnings.clear();
        CSpiSetupSheet sheet(m);
        sheet.show();
        Child<QRadioButton>(sheet, 3025)->click();
        Child<QLineEdit>(sheet, 1015)->setText("2ns");
        sheet.OnOk();
        EXPECT_EQ(warnings.empty(), quiet);
        // With the switch on, one OK corrects the time and closes the sheet; without it the same
        // OK only corrects and warns. The text becomes "5ns" either way.
        EXPECT_EQ(sheet.isVisible(), !quiet);
        EXPECT_EQ(Child<QLineEdit>(sheet, 1015)->text(), "5ns");
        sheet.reject();
    }
}

TEST_F(SpiSetup, PageDefaultsAndCancel)
{
    // Colour, shown flag and length start away from their defaults, so that a Default reaching the
    // wrong page would be noticed.
    m.ListPage().ColourOf(0) = 0x112233;
    m.ListPage().ShownOf(0) = 0;
    m.SetSetting(DataLength, 30);
    CSpiSetupSheet sheet(m);
    sheet.show();
    // Default on the packet page: Data checked, the list colour, no settings touched
    sheet.SetActivePage(1);
    sheet.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(sheet, 3006)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(sheet, 3007)->GetColor(), 0x33CC33u);
    EXPECT_EQ(m.Setting(DataLength), 30);
    EXPECT_EQ(Child<QLineEdit>(sheet, 1018)->text(), "30");
    // Default on the setup page: "SS Channel", "Low", 8 bits
    sheet.SetActivePage(0);
    // Virtual SS is chosen first, so Default has something to undo: it must select the SS channel
    // again, enable its list and disable the idling time.
    Child<QRadioButton>(sheet, 3025)->click();
    sheet.OnDefault();
    EXPECT_TRUE(Child<QRadioButton>(sheet, 3028)->isChecked());
    EXPECT_TRUE(Child<QComboBox>(sheet, 1009)->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(sheet, 1015)->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(sheet, 1018)->text(), "8");
    EXPECT_EQ(Child<QComboBox>(sheet, 1012)->currentText(), "Low");
    EXPECT_EQ(m.Setting(DataLength), 8);  // at once
    sheet.reject();

    // through slot 15, Cancel puts back what the radios and Default stored
    m.SetSetting(DataLength, 30);
    // The first half left 8 bits in the settings, so the starting values are set again before the
    // cancelled run.
    m.SetSetting(UseSelectChannel, 1);
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           // These steps leave without OnOk. On the way Default stores 8 bits and
                           // the radio button stores 0 in UseSelectChannel, and the result 2 must
                           // come with both put back, to 30 and 1.
                           auto& sheet = static_cast<CSpiSetupSheet&>(w);
                           sheet.OnDefault();
                           Child<QRadioButton>(w, 3025)->click();
                           sheet.SetActivePage(1);
                           sheet.OnDefault();
                       }),
              2);
    EXPECT_EQ(m.Setting(DataLength), 30);
    EXPECT_EQ(m.Setting(UseSelectChannel), 1);
    // The colour set at the top of the test: Default on the packet page changed only the widgets
    // in both halves, because no OK followed.
    EXPECT_EQ(m.ListPage().ColourOf(0), 0x112233u);
}

// Mode 0 and mode 1 show different sets of buttons and share only 3017. The number base list 3012
// belongs to mode 0 alone.
TEST_F(SpiSetup, DialogButtonsByMode)
{
    const struct {
        int mode;
        std::vector<int> shown, hidden;
        bool baseShown;
    } cases[] = {
        {0, {3016, 3017, 3015, 3018}, {3020, 3019, 3021}, true},
        {1, {3017, 3020, 3019, 3021}, {3016, 3015, 3018}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CSpiSetupDialog d(m, c.mode);
        d.show();
        EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER SPI");
        for (int id : c.shown)
            EXPECT_TRUE(d.Button(id)->isVisible()) << id;
        for (int id : c.hidden)
            EXPECT_FALSE(d.Button(id)->isVisible()) << id;
        EXPECT_EQ(Child<QComboBox>(d, 3012)->isVisible(), c.baseShown);
    }
}

TEST_F(SpiSetup, DialogOkStoresTheNumberBaseAndRebuildsTheSignals)
{
    // Entry 4 is "Default": it switches the override off and leaves the stored base at 1. Entry 3
    // switches it on and stores base 3.
    const struct {
        int item;
        int64_t active, radix;
    } cases[] = {{4, 0, 1}, {3, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        m.ResetSettings();
        // Starting with an active override and base 1 makes both effects visible: active has to
        // fall to 0 for "Default", and the base has to move for entry 3.
        m.SetSetting(RadixActive, 1);
        m.SetSetting(DisplayRadix, 1);
        const int result = RunModal([this] { return m.RunSetupWizard(0); },
                                    [&c](QWidget& w) {
                                        Child<QComboBox>(w, 3012)->setCurrentIndex(c.item);
                                        // IgnoreBitCount is 1 after the reset, so the 0 expected
                                        // below can only come from this box.
                                        Child<QCheckBox>(w, 1131)->setChecked(false);
                                        Child<QPushButton>(w, 3017)->click();
                                    });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(m.Setting(RadixActive), c.active);
        EXPECT_EQ(m.Setting(DisplayRadix), c.radix);
        EXPECT_EQ(m.Setting(IgnoreBitCount), 0);
    }
    // Ok in mode 1 returns 1; the SPI list holds SCLK, DATA and SS
    EXPECT_EQ(RunModal([this] { return m.RunSetupWizard(1); },
                       [](QWidget& w) { Child<QPushButton>(w, 3019)->click(); }),
              1);
    BusSignalList& s = m.Signals();
    ASSERT_EQ(s.GetCount(), 1);
    EXPECT_STREQ(s.GetAt(0)->m_szName, "SPI");
    // Three signals because UseSelectChannel is still 1 after the reset; with Virtual SS the
    // rebuilt list would hold only SCLK and DATA.
    EXPECT_EQ(s.GetAt(0)->m_items.GetSize(), 3);
}

TEST_F(SpiSetup, DialogDefaultBackAndTwoChannels)
{
    // An order that differs from the dialog's Default in every list, so both the opening selection
    // and the change by Default can be seen.
    m.SetSetting(ClockChannel, 2);
    m.SetSetting(SelectChannel, 0);
    m.SetSetting(DataChannel, 1);
    {
        CSpiSetupDialog d(m, 0);
        d.show();
        EXPECT_EQ(Child<QComboBox>(d, 1008)->currentIndex(), 2);
        d.OnDefault();
        EXPECT_EQ(Child<QComboBox>(d, 1008)->currentIndex(), 0);
        // The dialog's Default puts SS on the third entry and DATA on the second, unlike the
        // settings block, whose defaults are 1 for SS and 2 for DATA.
        EXPECT_EQ(Child<QComboBox>(d, 1009)->currentIndex(), 2);
        EXPECT_EQ(Child<QComboBox>(d, 1011)->currentIndex(), 1);
        EXPECT_EQ(Child<QComboBox>(d, 3012)->currentText(), "Default");
        // Back changes nothing
        d.OnBack();
        EXPECT_EQ(d.Result(), 0);
        // Default changed only the selections in the lists, so after Back the channels stored at
        // the top of the test are still there.
        EXPECT_EQ(m.Setting(ClockChannel), 2);
        EXPECT_EQ(m.Setting(SelectChannel), 0);
    }
    // Default on two channels leaves no list without a selection, and the
    // save stores real channel numbers
    Attach({0, 1});
    CSpiSetupDialog d(m, 1);
    d.show();
    d.OnDefault();
    // With two channels SS has to share a line with SCLK or DATA; Virtual SS keeps the equal
    // channel check from refusing the OK.
    Child<QRadioButton>(d, 3025)->click();
    for (int id : {1008, 1009, 1011})
        EXPECT_GE(Child<QComboBox>(d, id)->currentIndex(), 0) << id;
    d.OnOk();
    EXPECT_EQ(d.Result(), 1);
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(DataChannel), 1);
    // Either channel will do for the unused select line; the check only excludes a number that is
    // not on the bus, such as -1 from an empty selection.
    EXPECT_GE(m.Setting(SelectChannel), 0);
    EXPECT_LE(m.Setting(SelectChannel), 1);
}

TEST_F(SpiSetup, HelpFiles)
{
    std::vector<std::string> pages;
    const auto old = busui::SetHelpOpener([&pages](const std::string& p) { pages.push_back(p); });
    // Only the end of the path is compared, so the test does not depend on the folder the program
    // runs from. The doubled slashes are part of the expected text.
    EXPECT_NE(SpiHelpPath(m, "SpiModule.chm").find("//Help//Eng//SpiModule.chm"), std::string::npos);
    EXPECT_NE(SpiHelpPath(m, "SpiModuleEx.chm").find("SpiModuleEx.chm"), std::string::npos);
    busui::SetHelpOpener(old);
}

TEST_F(SpiSetup, DialogRangeLabelsIdlingCheckAndEmptyLength)
{
    CSpiSetupDialog d(m, 1);
    d.show();
    // The dialog spreads over two labels the range that the sheet shows in one.
    EXPECT_EQ(Child<QLabel>(d, 1303)->text(), "(Min:5ns");
    EXPECT_EQ(Child<QLabel>(d, 1304)->text(), "Max:327.675us)");
    // Next with an empty length: the message, "8" put back, the dialog open
    Child<QLineEdit>(d, 1018)->clear();
    d.OnNext();
    EXPECT_EQ(messages, std::vector<std::string>{kLengthRange});
    EXPECT_EQ(Child<QLineEdit>(d, 1018)->text(), "8");
    EXPECT_TRUE(d.isVisible());
    // Virtual SS with 2ns: the warning, then the corrected text is stored
    Child<QRadioButton>(d, 3025)->click();
    EXPECT_FALSE(Child<QComboBox>(d, 1009)->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(d, 1015)->isEnabled());
    Child<QLineEdit>(d, 1015)->setText("2ns");
    // The first OK replaces 2ns with 5ns, warns and leaves the dialog open; the second finds a
    // valid time, stores it and closes.
    d.OnOk();
    EXPECT_EQ(warnings, std::vector<std::string>{"Perfect value is 5ns"});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(m.Setting(UseSelectChannel), 0);  // written before the check
    d.OnOk();
    EXPECT_FALSE(d.isVisible());
    EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), 5.0, 1e-6);
}

TEST_F(SpiSetup, ChannelListFallbackBySize)
{
    // The wanted channels are 0, 1 and 2, and the expected values are list positions. On a two
    // channel bus without them SS falls back to the first entry and DATA to the second; with a
    // single channel the three lists share it. In the last case channel 1 is third on the bus but
    // second in the list, because 64 is left out.
    const struct {
        std::vector<int> numbers;
        int sclk, ss, data, count;
    } cases[] = {
        {{7, 8, 9, 10}, 0, 1, 2, 4},
        {{7, 8}, 0, 0, 1, 2},
        {{7}, 0, 0, 0, 1},
        {{0, 64, 1, 2}, 0, 1, 2, 3},  // numbers of 64 and above are not listed; 0, 1, 2 are found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        Attach(c.numbers);
        QComboBox a, b, d;
        // The last three arguments are the channel numbers looked for in the order SCLK, SS, DATA.
        FillSpiChannelLists(m, &a, &b, &d, 0, 1, 2);
        EXPECT_EQ(a.count(), c.count);
        EXPECT_EQ(a.currentIndex(), c.sclk);
        EXPECT_EQ(b.currentIndex(), c.ss);
        EXPECT_EQ(d.currentIndex(), c.data);
    }
}

// At every sampling frequency the program offers, with Virtual SS on the
// sheet and on the dialog: OK on the idling time as the window shows it is
// taken; a typed time of one to 65535 whole samples is taken at once; one
// outside is corrected to the bound the window proposes (65535 periods at
// 10 MHz read "6.554ms", a little over), and the next OK takes that.
TEST_F(SpiSetup, EverySamplingRateTakesItsOwnIdlingTime)
{
    const struct {
        const char* text; // nullptr: the time as the window shows it
        double ns;        // the typed time in nanoseconds (0: out of range at every rate)
    } typed[] = {{nullptr, 0}, {"10us", 10000}, {"5ns", 5}, {"327.675us", 327675}, {"2.5us", 2500},
                 {"0.1ns", 0},  {"100000s", 0}};
    for (const double rate : testsignals::kSamplingRates)
        for (const auto& t : typed)
            for (const bool dialog : {false, true}) {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << (t.text ? t.text : "unchanged")
                                                  << (dialog ? ", dialog" : ", sheet"));
                m.ResetSettings();
                // Attached before the window is built, since the range and the time it shows
                // depend on the sampling rate of the record.
                Attach({0, 1, 2}, rate);
                warnings.clear();
                std::unique_ptr<CSpiSetupSheet> sheet;
                std::unique_ptr<CSpiSetupDialog> d;
                // Points to whichever window this pass creates, so the shared steps below need no
                // second version; the other pointer stays null.
                QWidget* w;
                if (dialog) {
                    d = std::make_unique<CSpiSetupDialog>(m, 1);
                    w = d.get();
                } else {
                    sheet = std::make_unique<CSpiSetupSheet>(m);
                    w = sheet.get();
                }
                w->show();
                // The idling time only matters with Virtual SS, and its field is disabled while a
                // select channel is in use.
                Child<QRadioButton>(*w, 3025)->click();
                auto* idle = Child<QLineEdit>(*w, 1015);
                if (t.text) {
                    idle->setText(QString::fromLatin1(t.text));
                    emit idle->textEdited(idle->text());
                }
                const auto ok = [&] { dialog ? d->OnOk() : sheet->OnOk(); };
                // Typing 10us at 200 MHz gives 10000 * 200e6 / 1e9 = 2000 samples, taken at once.
                // At the same rate 5ns gives exactly 1 and 327.675us exactly 65535, so a rounding
                // error here would move those two across the limits.
                const double samples = t.ns * rate / 1e9; // exact for these values and rates
                // The two entries with ns 0 give 0 samples and so fall outside at every rate,
                // while the unchanged text is expected to pass without a calculation.
                const bool atOnce = !t.text || (samples >= 1 && samples <= 65535);
                ok();
                EXPECT_EQ(w->isVisible(), !atOnce) << idle->text().toStdString();
                if (w->isVisible()) {
                    // An assertion that stops the test, because the next line reads warnings[0].
                    ASSERT_EQ(warnings.size(), 1u);
                    // The warning has to name the very text now standing in the field, whatever
                    // unit and rounding the rate leads to.
                    EXPECT_EQ(warnings[0], "Perfect value is " + idle->text().toStdString());
                    ok();
                    EXPECT_FALSE(w->isVisible()) << idle->text().toStdString();
                    // Still one: the proposed text must pass its own check, even where rounding
                    // has put it slightly above the bound.
                    EXPECT_EQ(warnings.size(), 1u);
                } else {
                    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.back());
                }
            }
}
