// The I2C setup sheet, the setup dialog and its timing and format dialogs on
// real widgets, offscreen: the name, channel, width and limit checks with
// their messages, OK into the settings and the packet table, the pages'
// Default, the dialog's modes and result codes, and the help files.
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

#include "i2c_setup.h"
#include "testsignals/trace_record.h"

using namespace i2cmod;
using busui::testing::RunModal;

namespace {

// Each test drives the one shared module instance, so the fixture resets its settings and list
// page before and after. Messages are collected, which lets a refused input be checked by its
// text. Some tests go through m.ShowSetupSheet or m.RunSetupWizard; the others build the window
// directly and so skip what those slots do afterwards.
class I2cSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this the module's window pointers could be null, and both slots would then
        // answer 2 at once.
        InstallI2cSetup();
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s); });
        m.ResetSettings();
        m.ListPage().Reset();
        Attach(3);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
    }
    void Attach(int channels)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = 1e6;
        for (int i = 0; i < channels; ++i)
            t.channels.push_back({0, 100});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (int i = 0; i < channels; ++i)
            record->Channel(i).m_strName = "D" + std::to_string(i);
        m.AttachBusRecord(&record->Record());
    }
    template <class W>
    W* Child(QWidget& parent, int id)
    {
        return busui::testing::Child<W>(parent, id);
    }
    // Reads the stored setting, not the edit box, so a test can tell typed text from saved text.
    std::string Name(int f) const { return kCodec.Text(m.settingsBlock, f); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& s : messages)
            t.push_back(s.text);
        return t;
    }

    I2cModule& m = I2cModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

// These texts are spelled out rather than taken from the module's string table, so a changed entry
// there makes the tests fail.
const std::string kEmptyName = "Name can't be established as the empty";
const std::string kSameChannel = "The selected channel can't be the same, please reselect!";
const std::string kWidthRange = "Please enter a number between 1 and 28";
const std::string kLimitRange =
    "Please enter a number between 0.01 and 65535.00.\nThe Min. Value should be less than the Max. Value, please re-enter!";

} // namespace

TEST_F(I2cSetup, SheetPagesAndOkIntoTheSettingsAndThePacketTable)
{
    // 0 lies outside 1 to 28; opening the sheet must bring it back to the default 8, with no OK.
    m.SetSetting(RegAddrBits, 0);
    CIICSetupSheet sheet(m);
    sheet.show();
    ASSERT_EQ(sheet.PageCount(), 4);
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER I2C");
    const char* captions[] = {"Configuration", "Timing", "Packet", "Data Format"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet.Page(i)->Caption(), captions[i]);
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    // the register width outside 1..28 is repaired on opening, at once
    EXPECT_EQ(m.Setting(RegAddrBits), 8);
    EXPECT_EQ(Child<QComboBox>(sheet, 1085)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(sheet, 1086)->currentIndex(), 1);

    Child<QLineEdit>(sheet, 1077)->setText("Slave");
    Child<QLineEdit>(sheet, 1081)->setText("10");
    Child<QLineEdit>(sheet, 1080)->setText("Payload");
    Child<QLineEdit>(sheet, 1083)->setText("12");
    Child<QComboBox>(sheet, 1086)->setCurrentIndex(2);
    Child<busui::CColorButton>(sheet, 1047)->SetColor(0x123456);
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(m.Setting(SclChannel), 2);
    EXPECT_EQ(m.Setting(AddressBits), 10);
    EXPECT_EQ(Name(AddressName), "Slave");
    EXPECT_EQ(Name(DataName), "Payload");
    EXPECT_EQ(m.Setting(DataColor), 0x123456);

    // through slot 15 the names, widths and colours reach the packet table
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) { static_cast<CIICSetupSheet&>(w).OnOk(); }),
              1);
    // The first OK went to a sheet built by hand and only changed the settings. The table follows
    // here because ShowSetupSheet calls SyncItemTable on result 1.
    EXPECT_EQ(m.Items()[kAddressRow].bits, 10);
    EXPECT_STREQ(m.Items()[kDataRow].name, "Payload");
    EXPECT_EQ(m.Items()[kDataRow].bits, 12);
    EXPECT_EQ(static_cast<uint32_t>(m.Items()[kDataRow].colour), 0x123456u);
}

TEST_F(I2cSetup, ConfigurationChecksRefuseAndKeepTheSheetOpen)
{
    const struct {
        const char* what;
        int edit;
        const char* text;
        int scl;
        std::string message;
        const char* restored;
    } cases[] = {
        {"blank data name", 1080, "   ", 1, kEmptyName, "Data"},
        {"empty address name", 1077, "", 1, kEmptyName, "Address"},
        {"SDA = SCL", 1080, "Data", 0, kSameChannel, "Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Compared byte by byte after the refused OK, so a partial save of another field would
        // show as well.
        const std::vector<uint8_t> before(m.settingsBlock, m.settingsBlock + kSettingsSize);
        CIICSetupSheet sheet(m);
        sheet.show();
        Child<QLineEdit>(sheet, c.edit)->setText(c.text);
        // SDA stays on channel 0, so an scl of 0 makes the two equal, while 1 leaves only the name
        // at fault.
        Child<QComboBox>(sheet, 1086)->setCurrentIndex(c.scl);
        sheet.OnOk();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Child<QLineEdit>(sheet, c.edit)->text(), c.restored);
        EXPECT_EQ(std::vector<uint8_t>(m.settingsBlock, m.settingsBlock + kSettingsSize), before);
    }
}

TEST_F(I2cSetup, WidthEditsRefuseOutOfRangeAndPutTheirResetTextBack)
{
    // The reset texts are the defaults of AddressBits, DataBits and RegAddrBits in kFields.
    const struct {
        int id;
        const char* reset;
    } cases[] = {{1081, "7"}, {1083, "8"}, {1082, "8"}};
    CIICSetupSheet sheet(m);
    sheet.show();
    Child<QCheckBox>(sheet, 1084)->click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        messages.clear();
        auto* e = Child<QLineEdit>(sheet, c.id);
        e->clear();
        QTest::keyClicks(e, "29");
        EXPECT_EQ(e->text(), c.reset);
        EXPECT_EQ(e->selectedText(), c.reset);
        EXPECT_EQ(Texts(), std::vector<std::string>{kWidthRange});  // "2" passes, "29" is refused
        messages.clear();
        // The reset text is still selected, so an accepted "x" would have replaced it.
        QTest::keyClicks(e, "x");
        EXPECT_EQ(e->text(), c.reset);
        // A decimal mark is no width ("1,5" as a German keyboard types it): refused the same
        // way, never dropped to leave 15.
        for (const char* typed : {"1,", "1."}) {
            messages.clear();
            e->clear();
            QTest::keyClicks(e, typed);
            EXPECT_EQ(e->text(), c.reset) << typed;
            EXPECT_EQ(e->selectedText(), c.reset) << typed;
            EXPECT_EQ(Texts(), std::vector<std::string>{kWidthRange}) << typed;
        }
    }
}

TEST_F(I2cSetup, TimingLimitsAreCheckedOnlyWhileActivated)
{
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        messages.clear();
        // The first pass stores the check and new limits, which the second must not inherit.
        m.ResetSettings();
        CIICSetupSheet sheet(m);
        sheet.show();
        sheet.SetActivePage(1);
        if (active)
            Child<QCheckBox>(sheet, 17010)->click();
        auto* min = Child<QLineEdit>(sheet, 17016);
        // Minimum and maximum are both 50: the sheet wants the minimum strictly below, although
        // I2cModule::Limit would accept equal bounds.
        min->setText("50");
        Child<QLineEdit>(sheet, 17017)->setText("50");
        Child<QLineEdit>(sheet, 17020)->setText("1.239");
        sheet.OnOk();
        EXPECT_EQ(sheet.isVisible(), active);
        // The text is cut after two decimals, not rounded, which would give 1.24. It happens
        // whether or not the OK is accepted.
        EXPECT_EQ(Child<QLineEdit>(sheet, 17020)->text(), "1.23");
        // The switch is already stored by the OK that refused the limits, while StartHoldMin below
        // still holds its old 0.5.
        EXPECT_EQ(m.Setting(TimingCheckEnabled), active ? 1 : 0);
        if (active) {
            EXPECT_EQ(Texts(), std::vector<std::string>{kLimitRange});
            EXPECT_EQ(min->selectedText(), "50.00");
            EXPECT_FLOAT_EQ(kCodec.Float(m.settingsBlock, StartHoldMin), 0.5f);
            min->setText("1");
            sheet.OnOk();
            EXPECT_FALSE(sheet.isVisible());
            EXPECT_FLOAT_EQ(kCodec.Float(m.settingsBlock, StartHoldMin), 1.0f);
            EXPECT_FLOAT_EQ(kCodec.Float(m.settingsBlock, DataHoldMin), 1.23f);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(I2cSetup, CancelAfterARefusedOkPutsTheBlockBack)
{
    const std::vector<uint8_t> before(m.settingsBlock, m.settingsBlock + kSettingsSize);
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [this](QWidget& w) {
                           auto& sheet = static_cast<CIICSetupSheet&>(w);
                           Child<QLineEdit>(sheet, 1080)->setText("Payload");
                           sheet.SetActivePage(1);
                           Child<QCheckBox>(sheet, 17010)->click();
                           // 70000 is above the upper limit of 65535, so the second page refuses
                           // while the first has already been stored.
                           Child<QLineEdit>(sheet, 17016)->setText("70000");
                           sheet.OnOk();
                           EXPECT_EQ(Texts(), std::vector<std::string>{kLimitRange});
                           EXPECT_EQ(Name(DataName), "Payload");  // the page before stays stored
                       }),
              2);
    // Leaving with 2 restores the whole block, including the "Payload" that the refused OK had
    // stored.
    EXPECT_EQ(std::vector<uint8_t>(m.settingsBlock, m.settingsBlock + kSettingsSize), before);
}

TEST_F(I2cSetup, DefaultResetsOnlyTheActivePage)
{
    CIICSetupSheet sheet(m);
    sheet.show();
    Child<QLineEdit>(sheet, 1080)->setText("Payload");
    sheet.SetActivePage(1);
    Child<QCheckBox>(sheet, 17010)->click();
    Child<QLineEdit>(sheet, 17016)->setText("3");
    sheet.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(sheet, 17010)->isChecked());
    EXPECT_EQ(Child<QLineEdit>(sheet, 17016)->text(), "0.50");
    EXPECT_EQ(Child<QLineEdit>(sheet, 17020)->text(), "0.20");
    // The limit boxes are usable only while the check is on, so switching it off by Default
    // disables them too.
    EXPECT_FALSE(Child<QLineEdit>(sheet, 17016)->isEnabled());
    // The name typed on the first page is unsaved and must survive a Default on the second.
    EXPECT_EQ(Child<QLineEdit>(sheet, 1080)->text(), "Payload");

    sheet.SetActivePage(3);
    Child<QCheckBox>(sheet, 10002)->click();
    Child<QRadioButton>(sheet, 10003)->click();
    sheet.OnDefault();
    EXPECT_TRUE(Child<QRadioButton>(sheet, 10005)->isChecked());
    // RadixEnabled defaults to 0, so the radio buttons go back to disabled.
    EXPECT_FALSE(Child<QRadioButton>(sheet, 10005)->isEnabled());

    sheet.SetActivePage(0);
    sheet.OnDefault();
    EXPECT_EQ(Child<QLineEdit>(sheet, 1080)->text(), "Data");
    EXPECT_EQ(Child<QLineEdit>(sheet, 1077)->text(), "Address");
    // nothing is stored until OK
    EXPECT_EQ(m.Setting(TimingCheckEnabled), 0);
}

TEST_F(I2cSetup, NamesAreCutToTheirFields)
{
    {
        // a full box refuses the next character with its message
        CNameEdit edit(m, kFields[DataName].width);
        // At 60 pixels a dozen wide letters cannot fit, though they are far below the field's 50
        // bytes, so the refusal comes from the visible width.
        edit.setFixedWidth(60);
        edit.show();
        QTest::keyClicks(&edit, "WWWWWWWWWWWW");
        EXPECT_LT(edit.text().size(), 12);
        EXPECT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().text, "Max input characters");
    }
    CIICSetupSheet sheet(m);
    sheet.show();
    const std::string longName(80, 'n');
    Child<QLineEdit>(sheet, 1080)->setText(QString::fromStdString(longName));
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    // DataName has 50 bytes and one is needed for the closing zero, which leaves 49 of the 80
    // letters.
    EXPECT_EQ(Name(DataName), std::string(49, 'n'));
    // BusCaption starts right after DataName, at 110 + 50 = 160, so a name written too long would
    // spill into it.
    EXPECT_EQ(Name(BusCaption), "I2C Data");
}

TEST_F(I2cSetup, DialogModesButtonsAndResultCodes)
{
    const struct {
        int mode;
        std::vector<int> shown, hidden;
    } layouts[] = {{0, {2009, 2008, 2007, 2006}, {2014, 2042, 2043}}, {1, {2014, 2042, 2043}, {2009, 2008, 2007, 2006}}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.mode);
        CIICSetupDlg dialog(m, l.mode);
        dialog.show();
        for (int id : l.shown)
            EXPECT_TRUE(dialog.Button(id)->isVisible()) << id;
        for (int id : l.hidden)
            EXPECT_FALSE(dialog.Button(id)->isVisible()) << id;
    }
    EXPECT_EQ(RunModal([this] { return m.RunSetupWizard(1); },
                       [](QWidget& w) { static_cast<CIICSetupDlg&>(w).Button(2043)->click(); }),
              1);
    // Closed without a button, the dialog gives 2, the same answer as when no setup windows are
    // installed.
    EXPECT_EQ(RunModal([this] { return m.RunSetupWizard(0); }, [](QWidget&) {}), 2);
    // the signal list is rebuilt after the run from the current channels
    EXPECT_EQ(RunModal([this] { return m.RunSetupWizard(0); },
                       [](QWidget& w) {
                           static_cast<CIICSetupDlg&>(w).Controls().scl->setCurrentIndex(2);
                           static_cast<CIICSetupDlg&>(w).Button(2008)->click();
                       }),
              0);
    // 2008 answers 0 yet still stores the controls, so the signal list built after it takes SCL
    // from channel 2.
    EXPECT_EQ(m.Setting(SclChannel), 2);
}

// Both halves type the same blank name. Button 2007 (Next) checks it, puts "Data" back and stays
// open; 2008 (Back) saves without checking and closes with 0, so two spaces end up in the
// settings.
TEST_F(I2cSetup, DialogBackStoresBlankNamesNextRefusesThem)
{
    {
        CIICSetupDlg dialog(m, 0);
        dialog.show();
        dialog.Controls().dataName->setText("  ");
        dialog.Button(2007)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Texts(), std::vector<std::string>{kEmptyName});
        EXPECT_EQ(dialog.Controls().dataName->text(), "Data");
    }
    messages.clear();
    CIICSetupDlg dialog(m, 0);
    dialog.show();
    dialog.Controls().dataName->setText("  ");
    dialog.Button(2008)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Name(DataName), "  ");

    // Default puts the controls back, SDA and SCL on the first two channels
    CIICSetupDlg again(m, 0);
    again.Controls().scl->setCurrentIndex(2);
    again.Button(2009)->click();
    // The settings still hold the two spaces from the Back above, so "Data" can only come from the
    // field's default.
    EXPECT_EQ(again.Controls().dataName->text(), "Data");
    EXPECT_EQ(again.Controls().scl->currentIndex(), 1);
    EXPECT_EQ(again.Controls().addressBits->text(), "7");
}

TEST_F(I2cSetup, TimingAndFormatDialogsWriteOnTheirOwnOk)
{
    // A minimum above the maximum is written straight into the settings, past the dialogs' checks.
    // The timing dialog must then open with the defaults 0.50 and 50.00, the rule I2cModule::Limit
    // also keeps.
    kCodec.SetFloat(m.settingsBlock, StartHoldMin, 60);
    kCodec.SetFloat(m.settingsBlock, StartHoldMax, 50);
    RunModal([this] { return m.RunSetupWizard(0); },
             [this](QWidget& w) {
                 // The click blocks inside the timing dialog's own modal loop, so it needs a
                 // nested RunModal to operate that window. The returned 0 only gives RunModal a
                 // value; its result is not used.
                 RunModal([&w] { static_cast<CIICSetupDlg&>(w).Button(2011)->click(); return 0; },
                          [this](QWidget& t) {
                              EXPECT_EQ(Child<QLineEdit>(t, 17016)->text(), "0.50");
                              EXPECT_EQ(Child<QLineEdit>(t, 17017)->text(), "50.00");
                              Child<QCheckBox>(t, 17010)->click();
                              Child<QPushButton>(t, 2016)->click();
                          });
                 RunModal([&w] { static_cast<CIICSetupDlg&>(w).Button(2010)->click(); return 0; },
                          [this](QWidget& f) {
                              EXPECT_FALSE(Child<QComboBox>(f, 2028)->isEnabled());
                              EXPECT_EQ(Child<QComboBox>(f, 2028)->currentText(), "Default");
                              Child<QComboBox>(f, 2029)->setCurrentIndex(1);
                              Child<busui::CColorButton>(f, 2027)->SetColor(0x010203);
                              Child<QPushButton>(f, 2041)->click();
                          });
             });  // the main dialog is then cancelled
    // The main dialog ended as cancelled, so these values can only have been written by the OK of
    // each smaller dialog.
    EXPECT_EQ(m.Setting(TimingCheckEnabled), 1);
    EXPECT_EQ(m.Setting(DataRadixEx), 1);
    EXPECT_EQ(m.Setting(StopColor), 0x010203);
}

TEST_F(I2cSetup, HelpFilesByTheKitsPathRule)
{
    std::vector<std::string> pages;
    // The opener captures the local pages, so the earlier one is put back before the test ends.
    const busui::HelpOpener before = busui::SetHelpOpener([&pages](const std::string& p) { pages.push_back(p); });
    // The separators are matched exactly: there is a double slash before Eng but a single one
    // before Tr in the second path.
    EXPECT_NE(I2cHelpPath(m, "IICModule.chm").find("//Help//Eng//IICModule.chm"), std::string::npos);
    // The language is changed on the attached record after the first path was built, so the path
    // has to be worked out at each call.
    record->Record().m_nLanguage = 2;
    EXPECT_NE(I2cHelpPath(m, "IICModuleEx.chm").find("//Help/Tr//IICModuleEx.chm"), std::string::npos);
    busui::SetHelpOpener(before);
}
