// Manchester's setup sheet and setup dialog on real widgets, offscreen: the
// bit clock and data length checks and their messages, the display form, the
// pages' OK and Default, the key filters, the dialog's layouts, buttons and
// result codes, and the help file's folder.
#include <gtest/gtest.h>

#include "german_locale.h"
#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "manchester_setup.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace manchester;

namespace {

// Fixture for driving the one ManchesterModule through its real windows. Each test attaches a
// trace record, opens a sheet or dialog, fills its controls by numeric id, presses a button
// through its handler and then reads the stored settings back. What a window would say to the user
// lands in messages, so a refusal can be checked by its text and by how often it was raised.
class ManchesterSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallManchesterSetup();
        // The handler captures this, so it must not outlive the fixture. The one it replaces is
        // kept in previous for TearDown to put back.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& m) { messages.push_back(m); });
        Attach(25e6);
        m.ResetSettings();
        m.ListPage().Reset();
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        // The module is a single instance shared by the tests, so a setting left here would leak
        // into whichever test runs next.
        m.ResetSettings();
        m.ListPage().Reset();
    }
    // Builds a fresh two-channel record and hands the module a pointer to it. The fixture owns the
    // record, which lives until the next Attach replaces it. The rate matters most here, because
    // the bit clock limits follow from it.
    void Attach(double rate, int language = 0)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = rate;
        t.channels = {{0, 100}, {0, 200}};
        record = std::make_unique<testsignals::TraceRecord>(t);
        record->Channel(0).m_strName = "A0";
        record->Channel(1).m_strName = "A1";
        // Channel number 5 differs from list position 1, so a test can tell whether a window
        // stored the channel's number or the index picked in the box.
        record->Channel(1).m_nChannel = 5;
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    // Copies the raw settings bytes. Comparing copies from before and after an action shows that a
    // refused or cancelled window changed no setting at all, not just the edited one.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    template <class W>
    W* Child(QWidget& parent, int id)
    {
        return busui::testing::Child<W>(parent, id);
    }
    // Gives an empty string when nothing was reported, since calling back() on an empty vector is
    // undefined.
    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

    ManchesterModule& m = ManchesterModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

using busui::testing::RunModal;

} // namespace

TEST_F(ManchesterSetup, SheetPagesRangeAndTheBitClockCheck)
{
    // Captions and page titles must come out the same for both languages; only the wording of the
    // correction message differs.
    for (int language : {0, 3}) {
        SCOPED_TRACE(language);
        Attach(25e6, language);
        messages.clear();
        CManchesterSheet sheet(m);
        sheet.show();
        ASSERT_EQ(sheet.PageCount(), 3);
        EXPECT_EQ(sheet.Page(0)->Caption(), "Configuration");
        EXPECT_EQ(sheet.Page(1)->Caption(), "Packet");
        EXPECT_EQ(sheet.Page(2)->Caption(), "Data Format");
        EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER MANCHESTER");
        // The limits are 1 and 65535 samples: at 25 MHz a sample lasts 40ns, and 65535 × 40ns =
        // 2.6214ms, shown as 2.621ms.
        EXPECT_EQ(Child<QLabel>(sheet, 17022)->text(), "(Min:40ns,Max:2.621ms)");
        auto* clock = Child<QLineEdit>(sheet, 17105);
        EXPECT_EQ(clock->text(), "1us");
        // Half a sample at 25 MHz, so below the lower limit.
        clock->setText("20ns");
        const auto before = Block();
        // A refused OK does four things: the window stays open, one message appears, the edit
        // receives the nearest allowed value, and the settings block stays untouched.
        sheet.OnOk();
        EXPECT_TRUE(sheet.isVisible());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "DuveZIVIZODERI");
        EXPECT_EQ(messages[0].text, language == 3 ? "The best setting is 40ns after transforming by the system!"
                                                  : "The best setting is 40ns!");
        EXPECT_EQ(clock->text(), "40ns");
        EXPECT_EQ(Block(), before);
        sheet.reject();
    }
}

TEST_F(ManchesterSetup, SheetDataLengthDefaultAndOkOfTheOpenedPages)
{
    {
        CManchesterSheet sheet(m);
        sheet.show();
        auto* length = Child<QLineEdit>(sheet, 17006);
        // One value under the range and one over it. Unlike the bit clock, a bad length is not
        // moved to the nearest bound: both cases return to the default of 16.
        for (const char* bad : {"0", "70000"}) {
            messages.clear();
            length->setText(bad);
            sheet.OnOk();
            ASSERT_EQ(messages.size(), 1u) << bad;
            EXPECT_EQ(messages[0].text, "The number must be between 1 and 65535!");
            EXPECT_EQ(length->text(), "16");
        }
        // Default changes the page only: Cancel leaves the block as it was.
        length->setText("12");
        // Stores 12, which is neither the default nor the 9 typed below, so the last check of this
        // block can tell which value survived.
        sheet.OnOk();
        EXPECT_EQ(m.Setting(DataLength), 12);
        CManchesterSheet again(m);
        again.show();
        Child<QLineEdit>(again, 17006)->setText("9");
        again.OnDefault();
        EXPECT_EQ(Child<QLineEdit>(again, 17006)->text(), "16");
        EXPECT_EQ(Child<QComboBox>(again, 17007)->currentIndex(), 1);
        again.reject();
        EXPECT_EQ(m.Setting(DataLength), 12);
    }
    {
        // Only the settings page was opened: the packet options and the number base stay.
        m.ListPage().ShownOf(1) = 0;
        // Values set by hand on pages that this sheet never opens. If OK also wrote unopened
        // pages, these could be overwritten from their controls.
        m.SetSetting(RadixActive, 1);
        m.SetSetting(DataRadix, 0);
        Attach(100e6);
        CManchesterSheet sheet(m);
        sheet.show();
        Child<QLineEdit>(sheet, 17105)->setText("2us");
        // Entry 4 must store two settings that belong together, the index 4 and its offset of 1.5
        // bits.
        Child<QComboBox>(sheet, 17007)->setCurrentIndex(4);
        Child<QComboBox>(sheet, 17004)->setCurrentIndex(1);
        Child<QComboBox>(sheet, 17073)->setCurrentIndex(1);
        Child<QComboBox>(sheet, 17015)->setCurrentIndex(1);
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_DOUBLE_EQ(m.Number(BitClock), 2e-6);
        EXPECT_EQ(m.Setting(PositionIndex), 4);
        EXPECT_EQ(m.Number(PositionOffset), 1.5);
        // The channel's own number is stored, not its position 1 in the list.
        EXPECT_EQ(m.Setting(Channel), 5);
        // The two flags are a pair: choosing one edge as zero must clear the other.
        EXPECT_EQ(m.Setting(RisingIsZero), 0);
        EXPECT_EQ(m.Setting(FallingIsZero), 1);
        EXPECT_EQ(m.Number(Tolerance), 0.15);
        EXPECT_EQ(m.ListPage().ShownOf(1), 0);
        EXPECT_EQ(m.Setting(DataRadix), 0);
        CManchesterSheet bare(m);
        bare.show();
        // A number without a unit is read as nanoseconds: 200 becomes 2e-7 s, which is 20 samples
        // at 100 MHz and so is accepted.
        Child<QLineEdit>(bare, 17105)->setText("200");
        bare.OnOk();
        EXPECT_DOUBLE_EQ(m.Number(BitClock), 2e-7);
    }
}

// Under a German desktop (its decimal comma applied to the whole process, as a host program's
// QApplication applies it) the sheet shows and reads its times with ".".
TEST_F(ManchesterSetup, GermanDesktopTimesKeepTheirPoint)
{
    // Declared before the sheets, so they are built, used and destroyed while the German locale is
    // in force.
    const velmora_test::GermanLocale german;
    ASSERT_TRUE(german.Applied()) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    CManchesterSheet sheet(m);
    sheet.show();
    EXPECT_EQ(Child<QLabel>(sheet, 17022)->text(), "(Min:40ns,Max:2.621ms)");
    auto* clock = Child<QLineEdit>(sheet, 17105);
    clock->setText("20ns");
    sheet.OnOk();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The best setting is 40ns!");
    EXPECT_EQ(clock->text(), "40ns");
    // A fraction is needed to test the reading: a parser that follows the locale, as strtod does,
    // would stop at the point and take 1 for 1.5.
    clock->setText("1.5us");
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_DOUBLE_EQ(m.Number(BitClock), 1.5e-6);
    // A second sheet formats the stored number afresh, which checks the writing direction as well
    // as the reading.
    CManchesterSheet again(m);
    again.show();
    EXPECT_EQ(Child<QLineEdit>(again, 17105)->text(), "1.5us");
}

TEST_F(ManchesterSetup, PacketAndDataFormatPages)
{
    CManchesterSheet sheet(m);
    sheet.show();
    sheet.SetActivePage(1);
    EXPECT_FALSE(Child<QCheckBox>(sheet, 17018)->isVisible()); // START hidden
    auto* data = Child<QCheckBox>(sheet, 9015);
    EXPECT_TRUE(data->isChecked());
    data->setChecked(false);
    // OK stores only pages that were opened, so both pages must be activated for the checks at the
    // end to hold.
    sheet.SetActivePage(2);
    auto* activate = Child<QCheckBox>(sheet, 17029);
    EXPECT_FALSE(Child<QRadioButton>(sheet, 17069)->isEnabled());
    // A real click emits clicked() as well as toggled(), while setChecked() would emit only
    // toggled(), so the button is enabled whichever signal the page listens to.
    QTest::mouseClick(activate, Qt::LeftButton);
    EXPECT_TRUE(Child<QRadioButton>(sheet, 17069)->isEnabled());
    Child<QRadioButton>(sheet, 17069)->setChecked(true);
    sheet.OnOk();
    EXPECT_EQ(m.ListPage().ShownOf(1), 0);
    EXPECT_FALSE(BusIsTrue(m.IsPacketItemShown(4012)));
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(DataRadix), 3);
}

TEST_F(ManchesterSetup, DiagramPerDecodingPosition)
{
    std::vector<QImage> seen;
    for (int i = 0; i < kPositionCount; ++i) {
        const QImage img = PositionDiagram(i);
        // Each picture is compared with all earlier ones, so in the end no two positions share a
        // diagram.
        for (const QImage& other : seen)
            EXPECT_NE(img, other) << i;
        seen.push_back(img);
    }
    // An index outside the table falls back to the picture of position 1.
    EXPECT_EQ(PositionDiagram(9), PositionDiagram(1));
}

TEST_F(ManchesterSetup, KeyFiltersOnRealEdits)
{
    CManchesterSheet sheet(m);
    sheet.show();
    auto* clock = Child<QLineEdit>(sheet, 17105);
    clock->clear();
    // Typed as key events, because setText would not pass through a key filter. The second point,
    // the x and the second small u are dropped, while the capital U passes although a u is already
    // there.
    QTest::keyClicks(clock, "1.2.5xuUus");
    EXPECT_EQ(clock->text(), "1.25uUs");
    CSetupWizardDlg dialog(m);
    auto* ex = Child<QLineEdit>(dialog, 17036);
    ex->clear();
    QTest::keyClicks(ex, "10uUs");
    EXPECT_EQ(ex->text(), "10uUs"); // the lower-cased text decides, an upper-case key passes
    ex->clear();
    QTest::keyClicks(ex, "1x0US");
    EXPECT_EQ(ex->text(), "10US");
}

TEST_F(ManchesterSetup, DialogLayoutsButtonsAndResults)
{
    {
        SCOPED_TRACE("wizard step");
        // The flag is set before the dialog is built. With 0 it shows four buttons and hides
        // 17043; with 1 it hides 17045 and 17046 and sets the remaining three in one row, 100
        // pixels apart.
        m.SetSetting(WizardFlag, 0);
        CSetupWizardDlg d(m);
        d.show();
        EXPECT_FALSE(d.Button(17043)->isVisible());
        for (int id : {17044, 17045, 17046, 17047})
            EXPECT_TRUE(d.Button(id)->isVisible()) << id;
    }
    {
        SCOPED_TRACE("alone");
        m.SetSetting(WizardFlag, 1);
        CSetupWizardDlg d(m);
        d.show();
        EXPECT_FALSE(d.Button(17045)->isVisible());
        EXPECT_FALSE(d.Button(17046)->isVisible());
        EXPECT_EQ(d.Button(17043)->pos(), QPoint(293, 380));
        EXPECT_EQ(d.Button(17047)->pos(), QPoint(393, 380));
        EXPECT_EQ(d.Button(17044)->pos(), QPoint(493, 380));
    }
    // Through the slot: Next 1 with the list rebuilt, Back 0, OK 3, the close box 2.
    m.Signals().RemoveAll();
    // Written straight into the settings, with no window involved. The entry that Next builds in
    // the emptied signal list must carry this channel.
    kCodec.SetInt(m.Settings(), Channel, 5);
    // The first function opens the window and blocks until it closes; the second acts on the
    // window meanwhile. The value compared is what the slot returns to its caller.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(0); },
                       [](QWidget& w) { static_cast<CSetupWizardDlg&>(w).OnNext(); }),
              1);
    ASSERT_EQ(m.Signals().GetCount(), 1);
    EXPECT_STREQ(m.Signals().GetAt(0)->m_szName, "MANCHESTER");
    EXPECT_EQ(m.Signals().GetAt(0)->m_items[0]->m_nChannel, 5);
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(0); },
                       [](QWidget& w) { static_cast<CSetupWizardDlg&>(w).OnBack(); }),
              0);
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           auto& d = static_cast<CSetupWizardDlg&>(w);
                           // The controls carry their numeric ids as object names. Capital unit
                           // letters are accepted too: 10US is stored as 1e-5 s.
                           d.findChild<QLineEdit*>("17036")->setText("10US");
                           d.findChild<QComboBox*>("17040")->setCurrentIndex(3);
                           d.OnOk();
                       }),
              3);
    EXPECT_DOUBLE_EQ(m.Number(BitClock), 1e-5);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(DataRadix), 3);
    const auto before = Block();
    // Closing the window must discard the typed 99 and give the same result code as reject().
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           w.findChild<QLineEdit*>("17034")->setText("99");
                           w.close();
                       }),
              2);
    EXPECT_EQ(Block(), before);
    // "Default" in the number base clears "Activate"; the Default button stores nothing.
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           auto& d = static_cast<CSetupWizardDlg&>(w);
                           w.findChild<QLineEdit*>("17034")->setText("9");
                           d.OnDefault();
                           EXPECT_EQ(w.findChild<QComboBox*>("17040")->currentIndex(), 4);
                           d.reject();
                       }),
              2);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(RunModal([&] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           // This run depends on the earlier OK, which left RadixActive at 1; only
                           // then does the 0 at the end show that entry 4 cleared it.
                           w.findChild<QComboBox*>("17040")->setCurrentIndex(4);
                           static_cast<CSetupWizardDlg&>(w).OnOk();
                       }),
              3);
    EXPECT_EQ(m.Setting(RadixActive), 0);
}

TEST_F(ManchesterSetup, DialogRefusesA20nsBitClockAt25MHz)
{
    CSetupWizardDlg d(m);
    d.show();
    EXPECT_EQ(Child<QLabel>(d, 17057)->text(), "(Min:40ns,Max:2.621ms)");
    Child<QLineEdit>(d, 17036)->setText("20ns");
    const auto before = Block();
    // Next runs the same bit clock check as OK and must not leave the dialog while the value is
    // out of range.
    d.OnNext();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(LastMessage(), "The best setting is 40ns!");
    EXPECT_EQ(Child<QLineEdit>(d, 17036)->text(), "40ns");
    EXPECT_EQ(Block(), before);
}

TEST_F(ManchesterSetup, HelpOpensFromTheModulesOwnFolder)
{
    // The address of one of the module's own functions is passed, so the folder found is that of
    // the binary containing it.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunManchesterSetupSheet));
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(ManchesterHelpPath(m, "Manchester Module.chm"),
              busui::HelpFilePath(folder, 0, "Manchester Module.chm"));
    std::vector<std::string> pages;
    auto old = busui::SetHelpOpener([&](const std::string& p) { pages.push_back(p); });
    CManchesterSheet sheet(m);
    sheet.OnHelp();
    busui::SetHelpOpener(old);
    // No page at all is allowed too, because the opener is not called where the help file is
    // absent.
    ASSERT_LE(pages.size(), 1u);
    for (const std::string& p : pages)
        EXPECT_EQ(p.find("DuveZivizoderi"), std::string::npos);
}

// The dialog's groups hold the controls its form lays out in them, the format
// group with its column heads; F1 (in the dialog or in one of its boxes) and
// the caption's help command open the dialog's own help file.
TEST_F(ManchesterSetup, DialogGroupsAndItsHelp)
{
    CSetupWizardDlg d(m);
    d.show();
    // Qt shows the caption's help button only with this flag.
    EXPECT_TRUE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    const std::vector<busui::testing::GroupBoxLayout> groups = {
        {"Pin Assignment", {17071}, {"Channel:"}},
        {"Protocol Analyzer Format", {17039, 17040, 17041, 17042}, {"Item", "Color", "Data Format", "Data", "Parity"}},
        {"Protocol Analyzer Property", {17032, 17036, 17057, 17072, 17037, 17038, 17034, 17029}, {"Bit Clock:"}},
        {"Diagram", {17059}, {}},
    };
    busui::testing::ExpectGroupBoxes(d, groups);

    std::vector<std::string> pages;
    auto old = busui::SetHelpOpener([&](const std::string& p) { pages.push_back(p); });
    messages.clear();
    QTest::keyClick(&d, Qt::Key_F1);
    // The key goes to the edit, which has no use for F1, so the event must travel up to the
    // dialog.
    QTest::keyClick(Child<QLineEdit>(d, 17036), Qt::Key_F1);
    // Qt sends this event when the caption's help button is pressed; sending it directly stands
    // for that click, as there is no caption to click offscreen.
    QEvent caption(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&d, &caption);
    busui::SetHelpOpener(old);
    // Each request opens the page, or (where the help set is not staged beside this program) names it.
    std::vector<std::string> asked = pages;
    for (const busui::SetupMessage& msg : messages)
        asked.push_back(msg.text);
    // Three requests must leave exactly three traces, whether as opened pages or as messages, so
    // none is lost or handled twice.
    ASSERT_EQ(asked.size(), 3u);
    for (const std::string& a : asked)
        EXPECT_NE(a.find("Manchester ModuleEx/index.htm"), std::string::npos) << a;
}

// At every sampling frequency the program offers, on the sheet and on the
// dialog: OK on the unchanged window closes it; a typed bit clock of one to
// 65535 whole samples is taken at once (10us at 100 kHz is one sample,
// although 10 × 1e-6 × 100000 comes out a hair below 1); one outside is
// corrected to the bound the window proposes, and the next OK takes that.
TEST_F(ManchesterSetup, EverySamplingRateTakesItsOwnBitClock)
{
    const struct {
        const char* text; // nullptr: the window as it opens
        double ns;        // the typed time in nanoseconds (0: out of range at every rate)
    } typed[] = {{nullptr, 0}, {"1us", 1000}, {"10us", 10000}, {"2.5us", 2500}, {"40ns", 40}, {"0.1ns", 0},
                 {"100000s", 0}};
    for (const double rate : testsignals::kSamplingRates)
        for (const auto& t : typed)
            for (const bool dialog : {false, true}) {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << (t.text ? t.text : "unchanged")
                                                  << (dialog ? ", dialog" : ", sheet"));
                // Earlier passes stored their own bit clock, so each one starts again from the
                // defaults.
                m.ResetSettings();
                Attach(rate);
                messages.clear();
                // Both owners are declared outside the branch to keep the chosen window alive for
                // the whole pass; w points to whichever was built.
                std::unique_ptr<CManchesterSheet> sheet;
                std::unique_ptr<CSetupWizardDlg> d;
                QWidget* w;
                if (dialog) {
                    m.SetSetting(WizardFlag, 1);
                    d = std::make_unique<CSetupWizardDlg>(m);
                    w = d.get();
                } else {
                    sheet = std::make_unique<CManchesterSheet>(m);
                    w = sheet.get();
                }
                w->show();
                auto* clock = Child<QLineEdit>(*w, dialog ? 17036 : 17105);
                if (t.text)
                    clock->setText(t.text);
                const auto ok = [&] { dialog ? d->OnOk() : sheet->OnOk(); };
                // Multiplying before dividing keeps the result whole: 10000 × 100000 / 1e9 is
                // exactly 1, so the limit comparison below is not upset by rounding.
                const double samples = t.ns * rate / 1e9; // exact for these values and rates
                // The unchanged window must pass at every rate, even at 100 kHz, where the default
                // 1us is only a tenth of a sample. So it has to open with a value its own check
                // accepts.
                const bool atOnce = !t.text || (samples >= 1 && samples <= 65535);
                ok();
                EXPECT_EQ(w->isVisible(), !atOnce) << clock->text().toStdString();
                if (w->isVisible()) {
                    ASSERT_EQ(messages.size(), 1u);
                    const QString proposed = clock->text();
                    EXPECT_EQ(messages[0].text, "The best setting is " + proposed.toStdString() + "!");
                    // The proposed text is read back by the same check, so it must survive its own
                    // formatting and rounding. The message count staying at 1 shows the second OK
                    // raised no new complaint.
                    ok();
                    EXPECT_FALSE(w->isVisible()) << proposed.toStdString();
                    EXPECT_EQ(messages.size(), 1u);
                } else {
                    EXPECT_TRUE(messages.empty()) << LastMessage();
                }
            }
}
