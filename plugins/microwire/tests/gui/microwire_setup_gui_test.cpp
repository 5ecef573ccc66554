// The Microwire setup sheet and setup dialog on real widgets, offscreen: the
// idling time with its range, its correction and the profile switch, the
// channel check in both framings, the pages' Default, the dialog's modes,
// result codes and number base.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "microwire_setup.h"
#include "platform/profile.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace microwiremod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Must match string 71 of the module's table letter for letter, since the tests compare the whole
// message.
const std::string kSameChannel = "The selected channel can't be the same, please reselect!";

// Every test works on the one module instance, so settings, list page and the stored quiet flag
// are put back both before and after each test. Messages and warnings are collected in vectors for
// the tests to compare.
class MicrowireSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this the module has no windows to open: ShowSetupSheet would answer 0 and
        // RunSetupWizard 2.
        InstallMicrowireSetup();
        // The lambda holds this fixture's address, so the handler it replaces is kept and put back
        // in TearDown.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        previousWarning =
            SetMicrowireWarningHandler([this](const QString& t) { warnings.push_back(t.toStdString()); });
        m.ResetSettings();
        m.ListPage().Reset();
        // At 100 MHz one sample lasts 10ns. The idling times expected in the tests that keep this
        // rate follow from that, up to 65535 samples = 655.35us.
        Attach({0, 1, 2}, 100e6);
        SetQuiet(false);
    }
    void TearDown() override
    {
        // The handlers must go before the fixture does, as they write into its vectors.
        busui::SetSetupMessageHandler(previous);
        SetMicrowireWarningHandler(previousWarning);
        m.ResetSettings();
        m.ListPage().Reset();
        SetQuiet(false);
    }
    // Gives the module a record with one channel per entry of numbers. The entry is the channel's
    // number, which the settings store, and not its position: {4, 5, 6, 7} puts D4 at position 0.
    void Attach(const std::vector<int>& numbers, double frequency)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = frequency;
        for (size_t i = 0; i < numbers.size(); ++i)
            t.channels.push_back({0, 100});
        // Replacing the record destroys the one attached earlier, so the module must not be used
        // again until AttachBusRecord below has given it the new one.
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        record->Record().m_dSampleFreq = frequency;
        m.AttachBusRecord(&record->Record());
    }
    // Sets or removes the profile entry that silences the correction warning. The entry lives
    // outside the module's settings, so ResetSettings does not clear it and the fixture has to.
    static void SetQuiet(bool on)
    {
        plat::CProfile p(plat::kProfileRoot, "microwiremod");
        if (on)
            p.WriteInt("WARNING", "MESSAGEMICROWIRE", 1);
        else
            p.DeleteValue("WARNING", "MESSAGEMICROWIRE");
        p.Flush();
    }

    MicrowireModule& m = MicrowireModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    busui::SetupMessageHandler previous;
    MicrowireWarningHandler previousWarning;
};

} // namespace

// At 10 MHz a sample lasts 100ns, so the range runs from 100ns to 65535 samples, 6.5535ms, which
// the label rounds to 6.554ms.
TEST_F(MicrowireSetup, SheetShowsTheRangeAndReadsABareNumberInTheMinimumsUnit)
{
    Attach({0, 1, 2}, 10e6);
    CMicroWireSetupSheet sheet(m);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER MICROWIRE");
    ASSERT_EQ(sheet.PageCount(), 3);
    EXPECT_EQ(Child<QLabel>(sheet, 3105)->text(), "(Min:100ns, Max:6.554ms)");
    // the default 5ns is shown clamped to one sample period
    EXPECT_EQ(Child<QLineEdit>(sheet, 3098)->text(), "100ns");
    // The time edit (3098) and the CS box (3111) take turns: the edit is enabled only for "Virtual
    // CS" (3096), where the CS box is disabled.
    EXPECT_FALSE(Child<QLineEdit>(sheet, 3098)->isEnabled());
    Child<QRadioButton>(sheet, 3096)->click();
    EXPECT_TRUE(Child<QLineEdit>(sheet, 3098)->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(sheet, 3111)->isEnabled());
    // With no unit typed, the number takes the unit of the minimum, 100ns. So 300 means 300ns,
    // three whole samples, and needs no correction.
    Child<QLineEdit>(sheet, 3098)->setText("300");
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(m.Setting(UseSelectChannel), 0);
    EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), 300e-9, 1e-15);
}

// At 10ns a sample, 25ns is 2.5 samples and is cut down to 2, giving 20ns. Times outside the range
// go to its ends: 1ns becomes one sample, and 1s becomes 65535 samples.
TEST_F(MicrowireSetup, IdlingTimeIsCorrectedToWholeSamples)
{
    const struct {
        const char* typed;
        bool quiet;
        const char* warning;  // empty: no window
        const char* shown;
        // True when the first OK only warns and writes the corrected text, leaving the sheet open
        // for a second OK. In the quiet case the corrected time is taken by the first OK.
        bool refusedOnce;
        double stored;
    } cases[] = {
        {"25ns", false, "Perfect value is20ns", "20ns", true, 20e-9},
        {"25ns", true, "", "20ns", false, 20e-9},
        {"30ns", false, "", "30ns", false, 30e-9},
        {"1ns", false, "Perfect value is10ns", "10ns", true, 10e-9},
        {"1s", false, "Perfect value is655.35us", "655.35us", true, 655.35e-6},
        // the typed number is compared, not the time: 0.5US becomes 500ns
        {"0.5US", false, "Perfect value is500ns", "500ns", true, 500e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.quiet ? " quiet" : ""));
        SetQuiet(c.quiet);
        // A time accepted in one case would otherwise be the starting value of the next.
        m.ResetSettings();
        warnings.clear();
        CMicroWireSetupSheet sheet(m);
        sheet.show();
        Child<QRadioButton>(sheet, 3096)->click();
        auto* idle = Child<QLineEdit>(sheet, 3098);
        idle->setText(QString::fromLatin1(c.typed));
        sheet.OnOk();
        EXPECT_EQ(warnings, *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        EXPECT_EQ(idle->text(), c.shown);
        EXPECT_EQ(sheet.isVisible(), c.refusedOnce);
        if (c.refusedOnce) {
            // The click on "Virtual CS" has changed only the button so far; the setting keeps its
            // default of 1 until an OK is accepted.
            EXPECT_EQ(m.Setting(UseSelectChannel), 1);  // nothing stored yet
            sheet.OnOk();
            EXPECT_FALSE(sheet.isVisible());
            // The list was not cleared in between, so a count of one shows that the second OK
            // raised no warning of its own.
            EXPECT_EQ(warnings.size(), 1u);
        }
        EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), c.stored, 1e-15);
    }
}

// The edit drops a key that does not fit what is already typed. In "1.2.5xnns" the second point,
// the x and the second n are dropped, which leaves "1.25ns". Letter case is kept as typed, but n
// and N count as the same unit letter, so "4NnS" gives "4NS".
TEST_F(MicrowireSetup, TimeEditTakesOneUnit)
{
    CMicroWireSetupSheet sheet(m);
    sheet.show();
    Child<QRadioButton>(sheet, 3096)->click();
    auto* idle = Child<QLineEdit>(sheet, 3098);
    const struct {
        const char* keys;
        const char* text;
    } cases[] = {{"1.2.5xnns", "1.25ns"}, {"3msu", "3ms"}, {"7s9m", "7s9"}, {"2Us", "2Us"}, {"4NnS", "4NS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        idle->clear();
        idle->setFocus();
        // The keys are sent one by one because the test is about how each key is filtered as it
        // arrives.
        QTest::keyClicks(idle, c.keys);
        EXPECT_EQ(idle->text(), c.text);
    }
}

// With a real select line SK, CS and Data must all differ. With "Virtual CS" only SK and Data are
// compared, so CS may share a channel with SK.
TEST_F(MicrowireSetup, EqualChannelsAreRefusedInBothFramings)
{
    const struct {
        const char* what;
        bool virtualCs;
        int sk, cs, data;
        bool refused;
    } cases[] = {
        {"CS equal to Data", false, 0, 2, 2, true},
        {"SK equal to CS", false, 1, 1, 2, true},
        {"CS, all different", false, 2, 0, 1, false},
        {"Virtual CS ignores CS", true, 0, 0, 1, false},
        {"Virtual CS, SK equal to Data", true, 1, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.ResetSettings();
        messages.clear();
        CMicroWireSetupSheet sheet(m);
        sheet.show();
        if (c.virtualCs)
            Child<QRadioButton>(sheet, 3096)->click();
        // Box 3109 is SK, 3111 CS and 3108 Data. The fixture's channels are 0, 1 and 2, so here an
        // index in the box is also the channel number that gets stored.
        Child<QComboBox>(sheet, 3109)->setCurrentIndex(c.sk);
        Child<QComboBox>(sheet, 3111)->setCurrentIndex(c.cs);
        Child<QComboBox>(sheet, 3108)->setCurrentIndex(c.data);
        sheet.OnOk();
        EXPECT_EQ(sheet.isVisible(), c.refused);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kSameChannel} : std::vector<std::string>{});
        if (!c.refused) {
            EXPECT_EQ(m.Setting(ClockChannel), c.sk);
            EXPECT_EQ(m.Setting(DataChannel), c.data);
        }
        // A refused sheet is still open at this point and has to be closed before the next case.
        sheet.reject();
    }
}

// The default channels 0, 1 and 2 do not exist in this record, so the boxes fall back to its first
// three channels. OK then stores their numbers 4, 5 and 6, not their positions.
TEST_F(MicrowireSetup, ChannelFallbackAndSlotFifteen)
{
    Attach({4, 5, 6, 7}, 100e6);
    // A marker in a field the sheet has no control for; it must still be there after the sheet
    // writes the settings back.
    m.SetSetting(Reserved58, 77);
    // RunModal runs the first callable, which blocks in the window, lets the second one act on
    // that window, and returns the first one's result. Going through ShowSetupSheet also covers
    // the colour update that follows an OK.
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           EXPECT_EQ(Child<QComboBox>(w, 3109)->currentText(), "D4");
                           EXPECT_EQ(Child<QComboBox>(w, 3111)->currentText(), "D5");
                           EXPECT_EQ(Child<QComboBox>(w, 3108)->currentText(), "D6");
                           // Box 3110 is the bit order and 1011 the select level. Both default to
                           // 0, so index 1 shows that each reaches its own setting.
                           Child<QComboBox>(w, 3110)->setCurrentIndex(1);
                           Child<QComboBox>(w, 1011)->setCurrentIndex(1);
                           Child<busui::CColorButton>(w, 3112)->SetColor(0x102030);
                           static_cast<CMicroWireSetupSheet&>(w).OnOk();
                       }),
              1);
    EXPECT_EQ(m.Setting(ClockChannel), 4);
    EXPECT_EQ(m.Setting(SelectChannel), 5);
    EXPECT_EQ(m.Setting(DataChannel), 6);
    EXPECT_EQ(m.Setting(BitOrder), 1);
    EXPECT_EQ(m.Setting(SelectLevel), 1);
    EXPECT_EQ(m.Setting(Reserved58), 77);
    // the Data rows take the colour once the sheet ends with OK
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(m.Items()[r].colour, 0x102030u) << r;
}

// Default on the first page writes the module's settings at once, so a later cancel does not bring
// the old ones back. On the other two pages it changes only the controls, and the cancel drops
// that.
TEST_F(MicrowireSetup, DefaultResetsTheLiveSettingsEvenWhenCancelled)
{
    m.SetSetting(BitOrder, 1);
    m.SetSetting(DataColor, 0x123456);
    m.SetSetting(UseSelectChannel, 0);
    m.SetSetting(RadixActive, 1);
    m.SetSetting(Field::Radix, 0);
    // Hides the data row in the packet list, so the check at the end can tell whether the list
    // page's Default reached the module.
    m.ListPage().ShownOf(0) = 0;
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           auto& sheet = static_cast<CMicroWireSetupSheet&>(w);
                           EXPECT_TRUE(Child<QRadioButton>(w, 3096)->isChecked());
                           sheet.OnDefault();
                           EXPECT_TRUE(Child<QRadioButton>(w, 3095)->isChecked());
                           EXPECT_EQ(Child<QComboBox>(w, 1011)->currentText(), "Low Level");
                           // The default of 5ns is shorter than one 10ns sample, so it is shown as
                           // 10ns.
                           EXPECT_EQ(Child<QLineEdit>(w, 3098)->text(), "10ns");
                           // the other pages' Default touch only their controls
                           sheet.SetActivePage(2);
                           sheet.OnDefault();
                           EXPECT_FALSE(Child<QCheckBox>(w, 1063)->isChecked());
                           EXPECT_TRUE(Child<QRadioButton>(w, 1069)->isChecked());
                           // With the number-base switch (1063) off, the base buttons cannot be
                           // used.
                           EXPECT_FALSE(Child<QRadioButton>(w, 1065)->isEnabled());
                           sheet.SetActivePage(1);
                           sheet.OnDefault();
                           EXPECT_TRUE(Child<QCheckBox>(w, 3037)->isChecked());
                           sheet.reject();
                       }),
              2);
    EXPECT_EQ(m.Setting(BitOrder), 0);
    EXPECT_EQ(m.Setting(DataColor), 0x33CC33);
    EXPECT_EQ(m.Setting(UseSelectChannel), 1);
    // the reset writes every default, the display format too
    EXPECT_EQ(m.Setting(RadixActive), 0);
    // This 2 comes from the first page's reset. The number-base page's own Default changed
    // controls only.
    EXPECT_EQ(m.Setting(Field::Radix), 2);
    // Box 3037 was ticked by the list page's Default, but the sheet was cancelled, so the stored
    // flag is still 0.
    EXPECT_EQ(m.ListPage().ShownOf(0), 0);
}

// Mode 0 is a wizard step with Back (3066) and Next (3067); mode 1 stands alone with OK (3064) in
// their place. Cancel (3068) and 3065 appear in both.
TEST_F(MicrowireSetup, DialogButtonsByMode)
{
    const struct {
        int mode;
        std::vector<int> shown, hidden;
    } cases[] = {
        {0, {3066, 3067, 3065, 3068}, {3064}},
        {1, {3064, 3065, 3068}, {3066, 3067}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CMicrowireSetupDialog d(m, c.mode);
        d.show();
        EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER MICROWIRE ");
        for (int id : c.shown)
            EXPECT_TRUE(d.Button(id)->isVisible()) << id;
        for (int id : c.hidden)
            EXPECT_FALSE(d.Button(id)->isVisible()) << id;
        if (c.mode == 1) {
            // In mode 1 the three visible buttons form one row, 100 pixels apart, with OK first.
            EXPECT_EQ(d.Button(3064)->pos(), QPoint(293, 380));
            EXPECT_EQ(d.Button(3068)->pos(), QPoint(393, 380));
            EXPECT_EQ(d.Button(3065)->pos(), QPoint(493, 380));
        }
    }
}

// Back answers 0, Next 1, Cancel or the close box 2, and OK 3. Only Next and OK store what the
// controls show.
TEST_F(MicrowireSetup, DialogResultCodesAndStores)
{
    const struct {
        const char* what;
        int mode;
        int button;  // 0: the close box
        int result;
        bool stored;
    } cases[] = {
        {"mode 0 Next", 0, 3067, 1, true},   {"mode 0 Back", 0, 3066, 0, false},
        {"mode 0 Cancel", 0, 3068, 2, false}, {"mode 1 OK", 1, 3064, 3, true},
        {"mode 1 close box", 1, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the bit order back to 0, so finding 1 afterwards can only come from this run of the
        // dialog.
        m.ResetSettings();
        const int result = RunModal([&] { return m.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        // Changed in every case, also in those that must not store
                                        // it: a cancelled run has to leave the setting at 0.
                                        Child<QComboBox>(w, 3061)->setCurrentIndex(1);
                                        if (c.button)
                                            Child<QPushButton>(w, c.button)->click();
                                        else
                                            w.close();
                                    });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m.Setting(BitOrder), c.stored ? 1 : 0);
        // The mode is recorded before the dialog opens, so it holds for the cancelled runs as
        // well.
        EXPECT_EQ(m.Setting(WizardMode), c.mode);
    }
    // mode 0 rebuilds the signal list
    BusSignalList& s = m.Signals();
    // Mode 0 ran three times above, yet one group is left, because each rebuild empties the list
    // first.
    ASSERT_EQ(s.GetCount(), 1);
    EXPECT_STREQ(s.GetAt(0)->m_szName, "MicroWIRE");
}

// A refused OK must leave no trace in the result: closing the window afterwards still answers 2
// and not OK's 3.
TEST_F(MicrowireSetup, DialogCloseBoxAfterARefusedOkReturnsCancel)
{
    const int result = RunModal([this] { return m.RunSetupWizard(1); },
                                [this](QWidget& w) {
                                    // Data is on channel 2 by default, so index 2 puts both lines
                                    // on the same channel.
                                    Child<QComboBox>(w, 3056)->setCurrentIndex(2);  // SK on Data
                                    Child<QPushButton>(w, 3064)->click();
                                    EXPECT_TRUE(w.isVisible());
                                    EXPECT_EQ(messages, std::vector<std::string>{kSameChannel});
                                    w.close();
                                });
    EXPECT_EQ(result, 2);
    // The refused choice was not stored, so SK keeps its default channel.
    EXPECT_EQ(m.Setting(ClockChannel), 0);
}

// The format box joins two settings: entries 0 to 3 are the number bases and entry 4, "Default",
// stands for the switch being off.
TEST_F(MicrowireSetup, DialogDataFormatAndDefault)
{
    m.SetSetting(RadixActive, 1);
    m.SetSetting(Field::Radix, 3);
    // Built directly and not through RunSetupWizard, so there is no modal loop and the outcome is
    // read from Result().
    CMicrowireSetupDialog d(m, 1);
    d.show();
    auto* format = Child<QComboBox>(d, 3063);
    EXPECT_EQ(format->currentText(), "ASCII");
    // "Default" clears the switch and keeps the base
    format->setCurrentIndex(4);
    d.OnOk();
    EXPECT_EQ(d.Result(), 3);
    EXPECT_EQ(m.Setting(RadixActive), 0);
    // The base stays at ASCII (3), so turning the switch on again would bring it back.
    EXPECT_EQ(m.Setting(Field::Radix), 3);

    // the dialog's Default resets the live settings at once
    m.SetSetting(BitOrder, 1);
    // Set before the second dialog is built, so that it opens with a base selected and its Default
    // has something to clear.
    m.SetSetting(RadixActive, 1);
    CMicrowireSetupDialog again(m, 1);
    again.show();
    // Button 3086 selects "Virtual CS" and 3085 the select line. Default must bring 3085 back, as
    // UseSelectChannel defaults to 1.
    Child<QRadioButton>(again, 3086)->click();
    again.OnDefault();
    EXPECT_EQ(m.Setting(BitOrder), 0);
    EXPECT_EQ(m.Setting(RadixActive), 0);
    EXPECT_EQ(Child<QComboBox>(again, 3063)->currentText(), "Default");
    EXPECT_TRUE(Child<QRadioButton>(again, 3085)->isChecked());
    // One to 65535 samples of 10ns, the same range as the sheet's.
    EXPECT_EQ(Child<QLabel>(again, 3077)->text(), "(Min:10ns, Max:655.35us)");
    again.reject();
    EXPECT_EQ(again.Result(), 2);
}

// The expected folder is found from the address of a function in the setup code, so the test does
// not depend on the directory it is run from.
TEST_F(MicrowireSetup, HelpFiles)
{
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunMicrowireSetupSheet));
    EXPECT_EQ(MicrowireHelpPath(m, "MICRO-WIRE Module.chm"), busui::HelpFilePath(folder, 0, "MICRO-WIRE Module.chm"));
    // The doubled slashes are part of the expected path, since a forward slash needs no escaping
    // in a C++ string.
    EXPECT_NE(MicrowireHelpPath(m, "MICRO-WIRE ModuleEx.chm").find("//Help//Eng//MICRO-WIRE ModuleEx.chm"),
              std::string::npos);
}

// At every sampling frequency the program offers, in "Virtual CS" mode: OK
// on the idling time as the sheet shows it is taken; a typed time of one to
// 65535 whole samples is taken at once (10us at 100 kHz is one sample,
// although its quotient comes out a hair below 1); any other is corrected to
// whole samples, and the next OK takes the corrected text.
TEST_F(MicrowireSetup, EverySamplingRateTakesItsOwnIdlingTime)
{
    const struct {
        const char* text; // nullptr: the time as the sheet shows it
        double ns;        // the typed time in nanoseconds (0: out of range at every rate)
    } typed[] = {{nullptr, 0}, {"10us", 10000}, {"5ns", 5}, {"327.675us", 327675}, {"2.5us", 2500},
                 {"0.1ns", 0},  {"100000s", 0}};
    for (const double rate : testsignals::kSamplingRates)
        for (const auto& t : typed) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, " << (t.text ? t.text : "unchanged"));
            // An accepted time is stored, so without this reset the "unchanged" case would start
            // from the time left by the rate before it instead of the 5ns default.
            m.ResetSettings();
            Attach({0, 1, 2}, rate);
            warnings.clear();
            CMicroWireSetupSheet sheet(m);
            sheet.show();
            Child<QRadioButton>(sheet, 3096)->click();
            auto* idle = Child<QLineEdit>(sheet, 3098);
            if (t.text)
                idle->setText(QString::fromLatin1(t.text));
            // Multiplying before dividing keeps the value whole where it should be: 10us at 100
            // kHz is 10000 * 1e5 / 1e9 = 1, and 5ns at 100 MHz is 0.5.
            const double samples = t.ns * rate / 1e9; // exact for these values and rates
            // The unchanged text is already a whole number of samples within the range, so it must
            // pass at once at every rate.
            const bool atOnce = !t.text || (samples == std::trunc(samples) && samples >= 1 && samples <= 65535);
            sheet.OnOk();
            // The typed number is compared with the whole-sample time's, not the
            // time: 10us at 100 Hz passes as 10ms does.
            if (atOnce) {
                // Checked in this direction only: a time that is not whole samples may still be
                // taken at once when its number happens to match.
                EXPECT_FALSE(sheet.isVisible()) << idle->text().toStdString();
            }
            // Still open means the time was corrected: one warning naming the text now in the
            // edit, and a second OK that takes that text without another warning.
            if (sheet.isVisible()) {
                ASSERT_EQ(warnings.size(), 1u);
                EXPECT_EQ(warnings[0], "Perfect value is" + idle->text().toStdString());
                sheet.OnOk();
                EXPECT_FALSE(sheet.isVisible()) << idle->text().toStdString();
                EXPECT_EQ(warnings.size(), 1u);
            } else {
                EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.back());
            }
        }
}
