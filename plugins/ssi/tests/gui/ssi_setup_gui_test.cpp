// The SSI setup sheet and setup dialog on real widgets, offscreen: the channel
// fall-back, the idle-time range and texts, the word length, the channel
// check with and without frame sync, the pages' Default, the dialog's modes,
// result codes (the close box after a refused press too) and number bases.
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

#include "ssi_setup.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace ssimod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Both texts are compared in full with what the message handler receives, so a change to the
// wording in the module has to be made here as well.
const std::string kSameChannel = "The selected channel can't be the same, please reselect!";
const std::string kLength = "Data bits must be between 4 and 32";

// The module is a single shared instance, so settings left by one test would reach the next. SetUp
// and TearDown therefore both reset the settings block and the list page, which keeps its shown
// flags outside that block.
class SsiSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSsiSetup();
        // The handler collects the texts in messages for the tests to compare. It captures this,
        // so TearDown has to put the previous handler back before the fixture is destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        m.ResetSettings();
        m.ListPage().Reset();
        Attach({0, 1, 2});
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
    }
    // Builds a bus with one channel per entry of numbers and hands it to the module. List position
    // and channel number are separate: {4, 5} gives D4 at index 0 and D5 at index 1. The rate sets
    // the idle-time range: at 50 MHz one sample is 20 ns, and 65535 samples are 1.3107 ms, shown
    // as 1.311ms.
    void Attach(const std::vector<int>& numbers, double rate = 50e6)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = rate;
        for (size_t i = 0; i < numbers.size(); ++i)
            t.channels.push_back({0, 100});
        // The module gets a pointer into this object, so it is held in a member and not in a
        // local. A second Attach destroys the former record here, so the module must not be used
        // again until AttachBusRecord below has run.
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        record->Record().m_dSampleFreq = rate;
        m.AttachBusRecord(&record->Record());
    }
    // Returns a copy of the whole settings block, so a test can compare the bytes before and after
    // an action and catch a write to a field it does not name.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    // Enters a word length as if the user had typed it. QLineEdit::setText does not emit
    // textEdited, so the signal is sent by hand for slots that listen for typing.
    static void SetLength(QWidget& w, int id, const char* text)
    {
        auto* edit = Child<QComboBox>(w, id)->lineEdit();
        edit->setText(QString::fromLatin1(text));
        emit edit->textEdited(edit->text());
    }

    SsiModule& m = SsiModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    busui::SetupMessageHandler previous;
};

} // namespace

// The number comes back as the text without its unit, and Seconds() applies the scale. A text with
// no unit counts as nanoseconds, so "20" gives 20e-9.
TEST(SsiTimeText, IdleTextsAreReadByTheirUnit)
{
    const struct {
        const char* text;
        const char* number;
        double seconds;
    } cases[] = {
        {"1.5s", "1.5", 1.5}, {"20", "20", 20e-9}, {"5us", "5", 5e-6}, {"3ms", "3", 3e-3}, {"7ns", "7", 7e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SsiTime t = ReadIdleTimeText(QString::fromLatin1(c.text));
        EXPECT_EQ(t.number.toStdString(), c.number);
        EXPECT_DOUBLE_EQ(t.Seconds(), c.seconds);
    }
}

// Neither bus has the channel numbers 0 to 2, so the stored defaults match nothing and the windows
// must choose. With three channels they take FS, SLK and data in list order. With two, FS and SLK
// share the first channel, which is allowed only because virtual frame sync is switched on too.
TEST_F(SsiSetup, ChannelFallbackBySizeOfTheBus)
{
    const struct {
        std::vector<int> numbers;
        const char *fs, *slk, *data;
        bool virtualFs;
    } cases[] = {
        {{4, 5}, "D4", "D4", "D5", true},
        {{4, 5, 6}, "D4", "D5", "D6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers.size());
        Attach(c.numbers);
        CSSISheet sheet(m);
        sheet.show();
        SsiSetupDialog dialog(m, 1);
        dialog.show();
        // Sheet and dialog carry the same controls under different ids. Both are built before OK
        // is pressed, so the dialog's values come from its own fall-back and not from what the
        // sheet stores.
        const struct {
            QWidget* w;
            int fs, slk, data, virtualRadio;
        } windows[] = {{&sheet, 12011, 9008, 10039, 12077}, {&dialog, 12037, 12038, 12039, 12076}};
        for (const auto& w : windows) {
            EXPECT_EQ(Child<QComboBox>(*w.w, w.fs)->currentText(), c.fs);
            EXPECT_EQ(Child<QComboBox>(*w.w, w.slk)->currentText(), c.slk);
            EXPECT_EQ(Child<QComboBox>(*w.w, w.data)->currentText(), c.data);
            EXPECT_EQ(Child<QRadioButton>(*w.w, w.virtualRadio)->isChecked(), c.virtualFs);
        }
        // the two-channel bus passes OK on virtual frame sync
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(m.Setting(UseFrameSyncLine), c.virtualFs ? 0 : 1);
        // The setting holds the channel number, not the list index: 4 on the two-channel bus,
        // where the clock is the first entry, and 5 on the three-channel one.
        EXPECT_EQ(m.Setting(ClockChannel), c.numbers[c.virtualFs ? 0 : 1]);
        // OK has just stored channels of this bus. Without the reset the next case would start
        // from those and not from the defaults.
        m.ResetSettings();
    }
}

// A refused OK corrects the edit and keeps the sheet open, so the user sees the new value and
// confirms it with a second OK. Here 5ns is a quarter of the 20 ns sample period.
TEST_F(SsiSetup, IdleTimeBelowOnePeriodPutsTheBoundIntoTheEdit)
{
    CSSISheet sheet(m);
    sheet.show();
    EXPECT_EQ(Child<QLabel>(sheet, 12025)->text(), "(Min:20ns,Max:1.311ms)");
    Child<QRadioButton>(sheet, 12077)->click();
    auto* idle = Child<QLineEdit>(sheet, 12009);
    EXPECT_EQ(idle->text(), "20ns");  // the default 5ns clamped
    idle->setText("5ns");
    sheet.OnOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{"Perfect value is 20ns"});
    EXPECT_EQ(idle->text(), "20ns");
    // The virtual radio button was clicked before the refused OK, so a partial store would show up
    // here as 0.
    EXPECT_EQ(m.Setting(UseFrameSyncLine), 1);  // nothing stored
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    // Still one message: the second OK accepts the text that the sheet itself wrote.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(m.Setting(UseFrameSyncLine), 0);
    EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), 20e-9, 1e-18);
}

// The proposed maximum is a rounded text. 1.311 ms is 65550 samples at 50 MHz, a little over the
// 65535 behind it, so the check has to accept the shown bound or the user could never get past it.
TEST_F(SsiSetup, IdleTimeAboveTheRangeTakesTheShownMaximum)
{
    SsiSetupDialog d(m, 1);
    d.show();
    Child<QRadioButton>(d, 12076)->click();
    auto* idle = Child<QLineEdit>(d, 12047);
    idle->setText("2ms");
    d.OnOk();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{"Perfect value is 1.311ms"});
    EXPECT_EQ(idle->text(), "1.311ms");
    // the bound it wrote passes the next OK
    d.OnOk();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Result(), 3);
    EXPECT_EQ(messages.size(), 1u);
    // The tolerance is far below the 0.3 us between 1.311 ms and the exact 1.3107 ms, so this
    // proves that the shown value is stored as it stands.
    EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), 1.311e-3, 1e-12);
}

// Valid texts are stored in seconds whatever their unit, and "100" counts as nanoseconds. The
// letter inside "1a5us" gets into the edit because setText sends no key presses, so it is the
// check on OK that has to find it.
TEST_F(SsiSetup, PageStoresIdleTextsAndChecksTheirCharacters)
{
    const struct {
        const char* typed;
        const char* message;  // empty: accepted
        double stored;
    } cases[] = {
        {"5us", "", 5e-6},
        {"100", "", 100e-9},
        {"0.5ms", "", 0.5e-3},
        {"1a5us", "Please check you input the word", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m.ResetSettings();
        messages.clear();
        CSSISheet sheet(m);
        sheet.show();
        Child<QRadioButton>(sheet, 12077)->click();
        Child<QLineEdit>(sheet, 12009)->setText(QString::fromLatin1(c.typed));
        sheet.OnOk();
        // An empty message marks an accepted case, so the first character alone decides what is
        // expected of the window and of the message list.
        const bool refused = *c.message != 0;
        EXPECT_EQ(sheet.isVisible(), refused);
        EXPECT_EQ(messages, refused ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (!refused) {
            EXPECT_NEAR(kCodec.Number(m.settingsBlock, IdleTime), c.stored, c.stored * 1e-12);
        }
        sheet.reject();
    }
}

// Typing filters characters but not the range: the x is dropped and 40 stays in the edit until OK.
// OK then refuses, puts back 8 and keeps the sheet open for another try.
TEST_F(SsiSetup, DataLengthOutsideFourToThirtyTwoPutsBackEight)
{
    CSSISheet sheet(m);
    sheet.show();
    auto* length = Child<QComboBox>(sheet, 12007);
    EXPECT_EQ(length->currentText(), "8");
    length->lineEdit()->setFocus();
    // With the old "8" selected, the first key replaces it; otherwise the digits would be added to
    // it.
    length->lineEdit()->selectAll();
    QTest::keyClicks(length->lineEdit(), "4x0");
    EXPECT_EQ(length->currentText(), "40");
    sheet.OnOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{kLength});
    EXPECT_EQ(length->currentText(), "8");
    SetLength(sheet, 12007, "20");
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.Setting(DataLength), 20);
}

// The columns are list indices, which equal the channel numbers on the D0 to D2 bus. Virtual frame
// sync takes the FS list out of the comparison, but SLK and RD/TD must still differ, as the last
// case shows.
TEST_F(SsiSetup, FsMayEqualAChannelOnlyWithVirtualFs)
{
    const struct {
        const char* what;
        bool virtualFs;
        int fs, slk, data;
        bool refused;
    } cases[] = {
        {"FS equal to SLK", false, 1, 1, 2, true},
        {"FS equal to RD/TD", false, 2, 0, 2, true},
        {"virtual FS, FS equal to SLK", true, 1, 1, 2, false},
        {"virtual FS, SLK equal to RD/TD", true, 0, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.ResetSettings();
        messages.clear();
        CSSISheet sheet(m);
        sheet.show();
        if (c.virtualFs)
            Child<QRadioButton>(sheet, 12077)->click();
        Child<QComboBox>(sheet, 12011)->setCurrentIndex(c.fs);
        Child<QComboBox>(sheet, 9008)->setCurrentIndex(c.slk);
        Child<QComboBox>(sheet, 10039)->setCurrentIndex(c.data);
        sheet.OnOk();
        EXPECT_EQ(sheet.isVisible(), c.refused);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kSameChannel} : std::vector<std::string>{});
        // A refused sheet is still open at this point, so it is closed before the next case builds
        // its own.
        sheet.reject();
    }
}

// The stored values are set away from their defaults first, so that each page's Default has
// something to change. Default acts on the controls of the active page, and leaving through reject
// must store nothing: the block is compared byte by byte and the list page's flag separately.
TEST_F(SsiSetup, PageDefaultsTouchOnlyTheirControls)
{
    m.SetSetting(CustomFormat, 1);
    m.SetSetting(RdRadix, 0);
    m.SetSetting(TdRadix, 3);
    m.SetSetting(NetworkMode, 1);
    m.ListPage().ShownOf(0) = 0;
    const auto before = Block();
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           auto& sheet = static_cast<CSSISheet&>(w);
                           EXPECT_EQ(Child<QComboBox>(w, 12078)->currentText(), "Network");
                           sheet.OnDefault();
                           EXPECT_EQ(Child<QComboBox>(w, 12078)->currentText(), "Normal");
                           EXPECT_EQ(Child<QComboBox>(w, 12016)->currentText(), "RD(Receive Data)");
                           EXPECT_EQ(Child<QComboBox>(w, 12010)->currentText(), "Falling Edge");
                           // The default FS channel is number 1, found at index 1 on this bus.
                           // That differs from the fall-back for a bus without the default
                           // numbers, which puts FS on the first channel.
                           EXPECT_EQ(Child<QComboBox>(w, 12011)->currentIndex(), 1);
                           EXPECT_EQ(Child<QLineEdit>(w, 12009)->text(), "20ns");
                           sheet.SetActivePage(2);
                           // These buttons show the stored bases 0 for RD and 3 for TD, so the
                           // first page's Default has not reached this page.
                           EXPECT_TRUE(Child<QRadioButton>(w, 12031)->isChecked());
                           EXPECT_TRUE(Child<QRadioButton>(w, 12039)->isChecked());
                           sheet.OnDefault();
                           EXPECT_FALSE(Child<QCheckBox>(w, 12029)->isChecked());
                           // Both buttons stand for base 2, the default. They are checked but
                           // disabled, because Default has also cleared the custom-format box that
                           // enables them.
                           for (int id : {12033, 12038}) {
                               EXPECT_TRUE(Child<QRadioButton>(w, id)->isChecked()) << id;
                               EXPECT_FALSE(Child<QRadioButton>(w, id)->isEnabled()) << id;
                           }
                           sheet.SetActivePage(1);
                           sheet.OnDefault();
                           // The flag of row 0 was cleared above, and the list page's Default
                           // ticks its box again. The stored flag stays 0, since the sheet is
                           // rejected next.
                           EXPECT_TRUE(Child<QCheckBox>(w, 9015)->isChecked());
                           sheet.reject();
                       }),
              2);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(m.ListPage().ShownOf(0), 0);
}

// Changes controls on all three pages and presses OK once, from the last page. Each page must keep
// its edits while another is active, and OK must store them together. The sheet returns 1 for OK
// and 2 when rejected.
TEST_F(SsiSetup, SheetOkStoresEveryPageAndTheRowColours)
{
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           auto& sheet = static_cast<CSSISheet&>(w);
                           Child<busui::CColorButton>(w, 12012)->SetColor(0x010203);
                           Child<QComboBox>(w, 12006)->setCurrentIndex(3);
                           Child<QComboBox>(w, 12010)->setCurrentIndex(1);
                           Child<QComboBox>(w, 12007)->setCurrentIndex(2);
                           sheet.SetActivePage(1);
                           Child<QCheckBox>(w, 9016)->setChecked(false);
                           sheet.SetActivePage(2);
                           // The box comes before the radio button: the base buttons are disabled
                           // while it is clear, and click() does nothing on a disabled button.
                           Child<QCheckBox>(w, 12029)->click();
                           Child<QRadioButton>(w, 12034)->click();
                           sheet.OnOk();
                       }),
              1);
    EXPECT_EQ(m.Setting(RdColour), 0x010203);
    // The colour is held twice, in the settings block and in the row, and OK has to update both.
    EXPECT_EQ(m.Items()[kRdRow].colour, 0x010203u);
    EXPECT_EQ(m.Setting(FslSetting), 3);
    EXPECT_EQ(m.Setting(SamplingEdge), 1);
    // One choice in the length list fills two fields, the list index and the length itself: index
    // 2 is 16 bits.
    EXPECT_EQ(m.Setting(DataLengthIndex), 2);
    EXPECT_EQ(m.Setting(DataLength), 16);
    EXPECT_EQ(m.ListPage().ShownOf(1), 0);
    EXPECT_EQ(m.Setting(CustomFormat), 1);
    EXPECT_EQ(m.Setting(RdRadix), 3);
    // The TD base was not touched and keeps its default of 2, so choosing an RD base does not
    // spill over to TD.
    EXPECT_EQ(m.Setting(TdRadix), 2);
}

// The filter works key by key on what is already in the edit. In "5msu" the m is refused, the s
// taken and the u refused after it, which leaves "5s". In "1.2.3nu" the second point is dropped.
// Milliseconds can't be typed this way, so tests that need them use setText.
TEST_F(SsiSetup, TimeEditRefusesMAndAnyUnitAfterAnS)
{
    SsiSetupDialog d(m, 1);
    d.show();
    Child<QRadioButton>(d, 12076)->click();
    auto* idle = Child<QLineEdit>(d, 12047);
    const struct {
        const char* keys;
        const char* text;
    } cases[] = {{"5m", "5"}, {"5msu", "5s"}, {"5snu", "5s"}, {"1.2.3nu", "1.23nu"}, {"4uus", "4us"}, {"3N", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        idle->clear();
        idle->setFocus();
        QTest::keyClicks(idle, c.keys);
        EXPECT_EQ(idle->text(), c.text);
    }
}

// Mode 0 is a wizard step with Back and Next but no OK; mode 2 has OK in their place. The other
// two buttons are visible in both.
TEST_F(SsiSetup, DialogButtonsByMode)
{
    const struct {
        int mode;
        std::vector<int> shown, hidden;
    } cases[] = {
        {0, {12055, 12056, 12054, 12057}, {12053}},
        {2, {12053, 12054, 12057}, {12055, 12056}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SsiSetupDialog d(m, c.mode);
        d.show();
        EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER ssimod");
        EXPECT_EQ(Child<QLabel>(d, 12069)->text(), "(Min:20ns,Max:1.311ms)");
        for (int id : c.shown)
            EXPECT_TRUE(d.Button(id)->isVisible()) << id;
        for (int id : c.hidden)
            EXPECT_FALSE(d.Button(id)->isVisible()) << id;
        // Without Back and Next the remaining buttons take fixed places 100 pixels apart: OK, then
        // Cancel, then the last one.
        if (c.mode != 0) {
            EXPECT_EQ(d.Button(12053)->pos(), QPoint(293, 385));
            EXPECT_EQ(d.Button(12057)->pos(), QPoint(393, 385));
            EXPECT_EQ(d.Button(12054)->pos(), QPoint(493, 385));
        }
    }
}

// The codes are 0 for Back, 1 for Next, 2 for Cancel and 3 for OK. Back stores the controls just
// as Next does, so Cancel is the one button here that drops the edits.
TEST_F(SsiSetup, DialogResultCodesAndWhatTheyStore)
{
    const struct {
        const char* what;
        int mode;
        int button;
        int result;
        bool stored;
    } cases[] = {
        {"Next", 0, 12056, 1, true},
        {"Back", 0, 12055, 0, true},
        {"Cancel", 0, 12057, 2, false},
        {"OK", 1, 12053, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.ResetSettings();
        const int result = RunModal([&] { return m.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        Child<QComboBox>(w, 12044)->setCurrentIndex(1);
                                        // Index 3 is stored as base 3 and also sets the flag that
                                        // a TD base was chosen. After Cancel the flag stays 0 and
                                        // the base stays at its default of 2.
                                        Child<QComboBox>(w, 12052)->setCurrentIndex(3);
                                        Child<QPushButton>(w, c.button)->click();
                                    });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m.Setting(BitOrder), c.stored ? 1 : 0);
        EXPECT_EQ(m.Setting(TdFormatSet), c.stored ? 1 : 0);
        EXPECT_EQ(m.Setting(TdRadix), c.stored ? 3 : 2);
        // the RD list left on "Default" keeps the RD base unset
        EXPECT_EQ(m.Setting(RdFormatSet), 0);
        EXPECT_EQ(m.Setting(WizardMode), c.mode);
    }
}

// Back does not hold the user on a bad length as Next and OK do. It shows the same message but
// still closes with code 0 and stores the 8 that was put back. The stored length starts at 12 so
// that this 8 can't be mistaken for an untouched value.
TEST_F(SsiSetup, DialogBackWithFortyStillClosesAndStoresEight)
{
    m.SetSetting(DataLength, 12);
    m.SetSetting(DataLengthIndex, 1);
    const int result = RunModal([this] { return m.RunSetupWizard(0); },
                                [](QWidget& w) {
                                    SetLength(w, 12043, "40");
                                    static_cast<SsiSetupDialog&>(w).OnBack();
                                });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(messages, std::vector<std::string>{kLength});
    EXPECT_EQ(m.Setting(DataLength), 8);
}

TEST_F(SsiSetup, CloseBoxAfterARefusedPressKeepsItsCodeWithNothingStored)
{
    // The code is set when the button is pressed, before its checks: Next 1, OK 3.
    const struct {
        int button, result;
    } presses[] = {{12056, 1}, {12053, 3}};
    for (const auto& [button, code] : presses) {
        SCOPED_TRACE(button);
        messages.clear();
        const auto before = Block();
        // The mode follows the button, because OK is hidden in mode 0 and Next belongs to that
        // mode.
        const int result = RunModal([&] { return m.RunSetupWizard(button == 12056 ? 0 : 1); },
                                    [&](QWidget& w) {
                                        SetLength(w, 12043, "40");
                                        Child<QPushButton>(w, button)->click();
                                        EXPECT_TRUE(w.isVisible());
                                        EXPECT_EQ(Child<QComboBox>(w, 12043)->currentText(), "8");
                                        // Closing the window must not turn the code into Cancel's
                                        // 2: the code left by the refused press is what the caller
                                        // gets.
                                        w.close();
                                    });
        EXPECT_EQ(result, code);
        EXPECT_EQ(messages, std::vector<std::string>{kLength});
        // the wizard mode is the only field the slot writes
        auto after = Block();
        // The four bytes of the wizard mode, 440 to 443, are taken from the earlier copy, so the
        // comparison covers the rest of the block.
        std::copy(before.begin() + 440, before.begin() + 444, after.begin() + 440);
        EXPECT_EQ(after, before);
    }
}

// The RD list shows a base only while RdFormatSet is 1, here "Decimal" for base 1. Default sets
// the list to "Default" and goes back to the frame-sync line, but it changes the controls alone.
TEST_F(SsiSetup, DialogDefaultAndHelpFiles)
{
    m.SetSetting(RdFormatSet, 1);
    m.SetSetting(RdRadix, 1);
    SsiSetupDialog d(m, 1);
    d.show();
    EXPECT_EQ(Child<QComboBox>(d, 12050)->currentText(), "Decimal");
    Child<QRadioButton>(d, 12076)->click();
    d.OnDefault();
    EXPECT_EQ(Child<QComboBox>(d, 12050)->currentText(), "Default");
    EXPECT_TRUE(Child<QRadioButton>(d, 12075)->isChecked());
    EXPECT_EQ(Child<QComboBox>(d, 12034)->currentText(), "Normal Mode");
    EXPECT_EQ(m.Setting(RdFormatSet), 1);  // nothing stored
    d.reject();
    EXPECT_EQ(d.Result(), 2);
    // Only the tail of the path is checked, because the folder in front of it depends on where the
    // module is installed. The doubled slashes are part of the expected text.
    EXPECT_NE(SsiHelpPath(m, "SSI Module.chm").find("//Help//Eng//SSI Module.chm"), std::string::npos);
    EXPECT_NE(SsiHelpPath(m, "SSI ModuleEx.chm").find("//Help//Eng//SSI ModuleEx.chm"), std::string::npos);
}

// At every sampling frequency the program offers, without the frame-sync
// line, on the sheet and on the dialog: OK on the idle time as the window
// shows it is taken; a typed time of one to 65535 whole samples is taken at
// once; one outside is corrected to the bound the window proposes, and the
// next OK takes that.
TEST_F(SsiSetup, EverySamplingRateTakesItsOwnIdleTime)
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
                // The rate has to be attached before the window is built, since the window takes
                // its idle-time range from the attached record.
                Attach({0, 1, 2}, rate);
                messages.clear();
                // Both owners are declared outside the branch so that the window lives until the
                // end of the pass; w then gives the shared steps one way to reach either kind.
                std::unique_ptr<CSSISheet> sheet;
                std::unique_ptr<SsiSetupDialog> d;
                QWidget* w;
                if (dialog) {
                    d = std::make_unique<SsiSetupDialog>(m, 1);
                    w = d.get();
                } else {
                    sheet = std::make_unique<CSSISheet>(m);
                    w = sheet.get();
                }
                w->show();
                Child<QRadioButton>(*w, dialog ? 12076 : 12077)->click();
                auto* idle = Child<QLineEdit>(*w, dialog ? 12047 : 12009);
                if (t.text)
                    idle->setText(QString::fromLatin1(t.text));
                const auto ok = [&] { dialog ? d->OnOk() : sheet->OnOk(); };
                // Converts the typed time to samples: 10us at 50 MHz is 10000 * 50e6 / 1e9 = 500
                // and is taken at once, while 5ns is 0.25 and is corrected first.
                const double samples = t.ns * rate / 1e9; // exact for these values and rates
                // An unchanged text must pass at every rate, so it is tested before the sample
                // count. The 0 given for "0.1ns" and "100000s" fails samples >= 1, which marks
                // both as refused although one is too short and the other too long.
                const bool atOnce = !t.text || (samples >= 1 && samples <= 65535);
                ok();
                EXPECT_EQ(w->isVisible(), !atOnce) << idle->text().toStdString();
                if (w->isVisible()) {
                    // This has to be an ASSERT: with no message, reading messages[0] on the next
                    // line would run past the end of the vector.
                    ASSERT_EQ(messages.size(), 1u);
                    // The message and the edit must name the same bound, since the edit's text is
                    // what the second OK reads.
                    EXPECT_EQ(messages[0], "Perfect value is " + idle->text().toStdString());
                    ok();
                    EXPECT_FALSE(w->isVisible()) << idle->text().toStdString();
                    EXPECT_EQ(messages.size(), 1u);
                } else {
                    // The failure text is built from the last message only if there is one,
                    // because back() on an empty vector is undefined.
                    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.back());
                }
            }
}
