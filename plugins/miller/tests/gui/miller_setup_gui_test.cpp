// millermod's setup sheet on real widgets, offscreen: the bit clock and data
// length checks and their messages, typed illegal characters, the inaccuracy
// rate, Default, and OK of the opened pages only.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "miller_setup.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace millermod;

namespace {

// Drives the setup sheet and the wizard dialog as real widgets and checks what reaches the
// settings block, the page's shown flags and the signal list. The tests share the single
// MillerModule instance, so the fixture resets its block and page before and after a test.
// Messages go to a vector instead of the screen, and a two-channel record is attached first
// because the limits of the bit clock depend on its sampling rate. A test then opens a window,
// edits controls by their numeric ids, presses a button and compares.
class MillerSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown must put the old one back before the
        // fixture is destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s); });
        m.ResetSettings();
        // The shown flags live in the page, outside the settings block, so ResetSettings does not
        // cover them.
        m.ListPage().Reset();
        // At 100 MHz one sample is 10ns and 65535 samples are 655.35us, the two bounds that the
        // bit clock test expects.
        Attach(100e6);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
    }
    void Attach(double rate)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = rate;
        t.channels = {{0, 100}, {0, 300}};
        // This assignment destroys the earlier record, so the module has to be attached to the new
        // one before it is used again.
        record = std::make_unique<testsignals::TraceRecord>(t);
        record->Channel(0).m_strName = "M0";
        record->Channel(1).m_strName = "M1";
        // The second channel gets number 3, different from its list position 1, so a test can tell
        // whether the number or the position is stored.
        record->Channel(1).m_nChannel = 3;
        m.AttachBusRecord(&record->Record());
    }
    template <class W>
    W* Child(QWidget& w, int id)
    {
        return busui::testing::Child<W>(w, id);
    }
    // Copies the whole block byte for byte, so a comparison notices a change in any setting. Shown
    // flags and signals are not part of it.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }

    MillerModule& m = MillerModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

} // namespace

TEST_F(MillerSetup, BitClockChecksAndProposals)
{
    // The attached rate allows 10ns to 655.35us. So 1s is pulled down to the upper bound and 5ns
    // up to the lower one, while "100" without a unit is refused and rewritten as 100us.
    const struct {
        const char* typed;
        const char* message; // nullptr: accepted
        const char* shown;
    } cases[] = {
        {"100us", nullptr, "100us"},
        {"1s", "After transmitting by system,the best setting value is :655.35us!", "655.35us"},
        {"100", "After transmitting by system,the best setting value is :100us!", "100us"},
        {"5ns", "After transmitting by system,the best setting value is :10ns!", "10ns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        CMillerSheet sheet(m);
        sheet.show();
        EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER MILLER");
        auto* clock = Child<QLineEdit>(sheet, 17005);
        // The text is the same in each round: refused values are not stored, and the one accepted
        // value equals the default.
        EXPECT_EQ(clock->text(), "100us");
        clock->setText(c.typed);
        sheet.OnOk();
        // A refused OK leaves the sheet open with the proposal in the field; an accepted one
        // closes it.
        EXPECT_EQ(sheet.isVisible(), c.message != nullptr);
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, "millermod");
            EXPECT_EQ(messages[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_DOUBLE_EQ(m.Number(BitTime), 1e-4);
        }
        EXPECT_EQ(clock->text(), c.shown);
        // Closes the sheets that a refused value left open, without storing the proposal.
        sheet.reject();
    }
    {
        SCOPED_TRACE("1.5us at 10 MHz");
        // At 10 MHz 1.5us is exactly 15 samples, so it is taken without a message.
        Attach(10e6);
        CMillerSheet sheet(m);
        sheet.show();
        Child<QLineEdit>(sheet, 17005)->setText("1.5us");
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_DOUBLE_EQ(m.Number(BitTime), 1.5e-6);
    }
}

TEST_F(MillerSetup, IllegalCharactersDataLengthAndInaccuracy)
{
    CMillerSheet sheet(m);
    sheet.show();
    auto* clock = Child<QLineEdit>(sheet, 17005);
    clock->clear();
    // Real key events are sent here, whereas the other tests set the text directly. The x brings
    // the message, and the field returns to 100us instead of keeping the 5.
    QTest::keyClicks(clock, "5x");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "The contents include the illegal characters, please try again!");
    EXPECT_EQ(clock->text(), "100us");
    auto* length = Child<QLineEdit>(sheet, 17006);
    // One value lies just below the range 1 to 65535 and one above it. Both bring a single
    // message, put 8 back and leave the sheet open for the next attempt.
    for (const char* bad : {"0", "70000"}) {
        // Drops what the typed x left behind, so the count below covers this OK alone.
        messages.clear();
        length->setText(bad);
        sheet.OnOk();
        ASSERT_EQ(messages.size(), 1u) << bad;
        EXPECT_EQ(messages[0].text, "Please enter a number between 1 and 65535!");
        EXPECT_EQ(length->text(), "8");
    }
    length->setText("12");
    // The list index is also the index into the tolerance table: 2 stores 0.15 together with
    // InaccuracyIndex 2.
    Child<QComboBox>(sheet, 17015)->setCurrentIndex(2);
    Child<QComboBox>(sheet, 17004)->setCurrentIndex(1);
    Child<QComboBox>(sheet, 17010)->setCurrentIndex(0);
    Child<QComboBox>(sheet, 17028)->setCurrentIndex(1);
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.Number(Tolerance), 0.15);
    EXPECT_EQ(m.Setting(InaccuracyIndex), 2);
    EXPECT_EQ(m.Setting(DataLength), 12);
    // List entry 1 is the channel that Attach numbered 3, so 3 is stored.
    EXPECT_EQ(m.Setting(Channel), 3);
    EXPECT_EQ(m.Setting(StartBit), 0);
    EXPECT_EQ(m.Setting(StopOption), 1);
    // ResetSettings keeps StopOption, so without this line the 1 would leak into the tests that
    // follow.
    m.SetSetting(StopOption, 0);
}

TEST_F(MillerSetup, DefaultStoresNothingAndOkSkipsUnopenedPages)
{
    m.SetSetting(DataLength, 20);
    // Option word 3 is the Stop entry, the same one that the check box and IsPacketItemShown use
    // below.
    m.ListPage().ShownOf(3) = 0;
    m.SetSetting(RadixActive, 1);
    // Taken after the three changes, so it holds a data length of 20 that differs from the
    // default.
    const auto before = Block();
    {
        CMillerSheet sheet(m);
        sheet.show();
        // Default refills the controls: the length field goes from 20 to 8 although the block
        // still holds 20.
        sheet.OnDefault();
        EXPECT_EQ(Child<QLineEdit>(sheet, 17006)->text(), "8");
        EXPECT_EQ(Child<QComboBox>(sheet, 17010)->currentIndex(), 1);
        sheet.reject();
    }
    EXPECT_EQ(Block(), before); // Cancel after Default leaves the block as it was
    CMillerSheet sheet(m);
    sheet.show();
    // The second page was not opened, so OK must leave its settings alone: the flag stays 0 and
    // RadixActive stays 1.
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.ListPage().ShownOf(3), 0);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    CMillerSheet packet(m);
    packet.show();
    // Bringing the page up is what makes OK store it; the check box then turns the flag from 0 to
    // 1.
    packet.SetActivePage(1);
    Child<QCheckBox>(packet, 17021)->setChecked(true);
    packet.OnOk();
    EXPECT_EQ(m.ListPage().ShownOf(3), 1);
    EXPECT_TRUE(BusIsTrue(m.IsPacketItemShown(kind::Stop)));
}

TEST_F(MillerSetup, HelpFromTheModulesOwnFolder)
{
    // The folder is derived from the address of a function in the setup code, so the expected path
    // follows the place the code was loaded from.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunMillerSetupSheet));
    EXPECT_EQ(MillerHelpPath(m), busui::HelpFilePath(folder, 0, "MILLER Module.chm"));
}

TEST_F(MillerSetup, DialogFormsButtonsAndResults)
{
    // Without the installed windows both slots answer 2 at once and RunModal would have no window
    // to work on.
    InstallMillerSetup();
    {
        // Flag 0 opens the form with four buttons and flag 1 the plain form with three others. The
        // two sets do not overlap, so both are checked for what is hidden as well.
        CSetupWizardDlg wizard(m, 0);
        wizard.show();
        for (int id : {17062, 17064, 17066, 17069})
            EXPECT_TRUE(wizard.Button(id)->isVisible()) << id;
        for (int id : {17070, 17071, 17073})
            EXPECT_FALSE(wizard.Button(id)->isVisible()) << id;
        for (int id : {17058, 17060, 17061}) {
            EXPECT_EQ(Child<QComboBox>(wizard, id)->currentText(), "Default") << id;
            EXPECT_FALSE(Child<QComboBox>(wizard, id)->isEnabled()) << id;
        }
        CSetupWizardDlg plain(m, 1);
        plain.show();
        for (int id : {17070, 17071, 17073})
            EXPECT_TRUE(plain.Button(id)->isVisible()) << id;
        for (int id : {17062, 17064, 17066, 17069})
            EXPECT_FALSE(plain.Button(id)->isVisible()) << id;
    }
    using busui::testing::RunModal;
    const auto before = Block();
    // Starting from an empty list makes the counts below show whether a run rebuilt it.
    m.Signals().RemoveAll();
    // The second lambda works on the window while the modal call is waiting. Rejecting gives 2,
    // and the typed 12 must not reach the block.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           w.findChild<QLineEdit*>("17049")->setText("12");
                           static_cast<CSetupWizardDlg&>(w).reject();
                       }),
              2);
    EXPECT_EQ(m.Signals().GetCount(), 0); // flag 1 never touches the list
    // Back ends the dialog with 0. The list is rebuilt all the same, and the block still equals
    // the snapshot.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(0); },
                       [](QWidget& w) {
                           w.findChild<QLineEdit*>("17049")->setText("12");
                           static_cast<CSetupWizardDlg&>(w).OnDefault();
                           static_cast<CSetupWizardDlg&>(w).OnBack();
                       }),
              0);
    EXPECT_EQ(m.Signals().GetCount(), 1); // flag 0 rebuilds it whatever the result
    EXPECT_EQ(Block(), before);           // Back and Default store nothing
    // The first Next is refused because of the 0: the dialog stays open and the field returns to
    // 8. The second Next stores length 12 and base 3 and ends with 1.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(0); },
                       [&](QWidget& w) {
                           auto& d = static_cast<CSetupWizardDlg&>(w);
                           w.findChild<QLineEdit*>("17049")->setText("0");
                           d.OnNext();
                           EXPECT_TRUE(w.isVisible());
                           EXPECT_EQ(w.findChild<QLineEdit*>("17049")->text(), "8");
                           w.findChild<QLineEdit*>("17049")->setText("12");
                           w.findChild<QComboBox*>("17059")->setCurrentIndex(3);
                           d.OnNext();
                       }),
              1);
    EXPECT_EQ(messages.back().text, "Please enter a number between 1 and 65535!");
    EXPECT_EQ(m.Setting(DataLength), 12);
    EXPECT_EQ(m.Setting(DataRadixEx), 3);
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           // Index 4 stores DataRadixEx 4, the value for which GetDisplayRadix
                           // sets no override.
                           w.findChild<QComboBox*>("17059")->setCurrentIndex(4);
                           static_cast<CSetupWizardDlg&>(w).OnOk();
                       }),
              1); // the plain OK leaves the result as it started
    EXPECT_EQ(m.Setting(DataRadixEx), 4);
    // Closing the window counts as a cancel and gives the same 2 as reject.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); }, [](QWidget& w) { w.close(); }), 2);
}

// The dialog's groups hold the controls its form lays out in them, the format
// group with its column heads; the page keeps its colour group. F1 (in the
// dialog or in one of its boxes) and the caption's help command open the
// dialog's own help file.
TEST_F(MillerSetup, DialogGroupsAndItsHelp)
{
    CSetupWizardDlg d(m, 0);
    d.show();
    EXPECT_TRUE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    // An entry holds a group's title, the ids of the controls in it and its labels.
    const std::vector<busui::testing::GroupBoxLayout> groups = {
        {"Pin Assignment", {17004}, {"Channel:"}},
        {"Protocol Analyzer Property", {17049, 17050, 17051, 17010, 17009, 17015}, {"Bit Clock:"}},
        {"Protocol Analyzer Format", {17054, 17055, 17056, 17057, 17058, 17059, 17060, 17061},
         {"Item", "Color", "Data Format", "Start", "Data", "Parity", "Stop"}},
    };
    busui::testing::ExpectGroupBoxes(d, groups);
    CSettingPage page(m, "Configuration");
    QStringList pageGroups;
    for (QGroupBox* b : page.findChildren<QGroupBox*>())
        pageGroups << b->title();
    EXPECT_TRUE(pageGroups.contains("Protocol Analyzer Color"));
    EXPECT_FALSE(pageGroups.contains("Protocol Analyzer Format"));

    std::vector<std::string> pages;
    // The opener captures a local vector by reference, so the old one must be restored before this
    // test ends.
    auto old = busui::SetHelpOpener([&](const std::string& p) { pages.push_back(p); });
    messages.clear();
    QTest::keyClick(&d, Qt::Key_F1);
    QTest::keyClick(d.findChild<QLineEdit*>("17051"), Qt::Key_F1);
    // This is the event Qt sends when the caption's help button is pressed; sending it directly
    // needs no title bar.
    QEvent caption(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&d, &caption);
    busui::SetHelpOpener(old);
    // Each request opens the page, or (where the help set is not staged beside this program) names it.
    std::vector<std::string> asked = pages;
    for (const busui::SetupMessage& msg : messages)
        asked.push_back(msg.text);
    // Three requests were made: F1 on the dialog, F1 inside an edit box and the caption event.
    // Opened pages and messages are added up because a request may end as either.
    ASSERT_EQ(asked.size(), 3u);
    for (const std::string& a : asked)
        EXPECT_NE(a.find("Miller ModuleEx/index.htm"), std::string::npos) << a;
}

// At every sampling frequency the program offers, on the sheet and on the
// dialog: OK on the unchanged window closes it; a typed bit clock of one to
// 65535 whole samples is taken at once (10us at 100 kHz is one sample,
// although 10 × 1e-6 × 100000 comes out a hair below 1); one outside is
// corrected to the bound the window proposes, and the next OK takes that.
TEST_F(MillerSetup, EverySamplingRateTakesItsOwnBitClock)
{
    const struct {
        const char* text; // nullptr: the window as it opens
        double ns;        // the typed time in nanoseconds (0: out of range at every rate)
    } typed[] = {{nullptr, 0}, {"100us", 100000}, {"10us", 10000}, {"2.5us", 2500}, {"40ns", 40}, {"0.1ns", 0},
                 {"100000s", 0}};
    for (const double rate : testsignals::kSamplingRates)
        for (const auto& t : typed)
            for (const bool dialog : {false, true}) {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << (t.text ? t.text : "unchanged")
                                                  << (dialog ? ", dialog" : ", sheet"));
                m.ResetSettings();
                Attach(rate);
                messages.clear();
                // Both owners are declared outside the branch so that the chosen window outlives
                // it; w merely points to it.
                std::unique_ptr<CMillerSheet> sheet;
                std::unique_ptr<CSetupWizardDlg> d;
                QWidget* w;
                if (dialog) {
                    // Flag 1 selects the plain form, the one with an OK button.
                    d = std::make_unique<CSetupWizardDlg>(m, 1);
                    w = d.get();
                } else {
                    sheet = std::make_unique<CMillerSheet>(m);
                    w = sheet.get();
                }
                w->show();
                auto* clock = Child<QLineEdit>(*w, dialog ? 17051 : 17005);
                if (t.text)
                    clock->setText(t.text);
                const auto ok = [&] { dialog ? d->OnOk() : sheet->OnOk(); };
                // Working in nanoseconds keeps the product exact. 10us at 100 kHz is 10000 ×
                // 100000 / 1e9 = 1 and is accepted; 2.5us gives 0.25 and must be corrected.
                const double samples = t.ns * rate / 1e9; // exact for these values and rates
                // The untouched window has to pass at any rate, whatever its default time comes to
                // in samples.
                const bool atOnce = !t.text || (samples >= 1 && samples <= 65535);
                ok();
                EXPECT_EQ(w->isVisible(), !atOnce) << clock->text().toStdString();
                if (w->isVisible()) {
                    ASSERT_EQ(messages.size(), 1u);
                    const QString proposed = clock->text();
                    EXPECT_EQ(messages[0].text,
                              "After transmitting by system,the best setting value is :" + proposed.toStdString() + "!");
                    // The proposal itself must be acceptable, so the second OK closes the window
                    // and adds no message.
                    ok();
                    EXPECT_FALSE(w->isVisible()) << proposed.toStdString();
                    EXPECT_EQ(messages.size(), 1u);
                } else {
                    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.back().text);
                }
            }
}
