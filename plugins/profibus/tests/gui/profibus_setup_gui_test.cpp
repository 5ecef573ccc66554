// profibusmod's setup sheet, setup dialog and format dialog on real widgets,
// offscreen: the baud edit's keys and range, "Auto", the pages' OK and
// Default, the two radix arrays' element orders, the dialog's button sets
// and result codes, and the signal list after every run.
#include <gtest/gtest.h>

#include "setup_gui_fixture.h"
#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "profibus_setup.h"
#include "testsignals/profibus_signal.h"
#include "testsignals/trace_record.h"

using namespace profibus;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Telegrams at 9600 bit/s sampled at 1 MHz on channel 0 ("TX"); channel 1 ("RX") idles.
testsignals::SignalTrace Capture()
{
    testsignals::ProfibusSignal g({1e6, 9600, false, false});
    g.IdleBits(40);
    for (int i = 0; i < 6; ++i) {
        g.Telegram(testsignals::ProfibusSd1(0x02, 0x01, 0x49));
        g.IdleBits(40);
    }
    testsignals::SignalTrace trace = g.Finish(g.Position() + 300);
    trace.channels.push_back(testsignals::ChannelLine(true).Transitions());
    return trace;
}

int16_t RawI16(const uint8_t* block, int offset)
{
    int16_t v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

class ProfibusSetup : public busui::testing::SetupWindowTest<ProfibusModule> {
protected:
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        InstallProfibusSetup();
        Attach(Capture(), {"TX", "RX"});
    }
    QWidget& Page(CPROFIBUSSetupSheet& sheet, int i) { return *sheet.Page(i); }
};

} // namespace

TEST_F(ProfibusSetup, BaudEditKeysAndRange)
{
    struct Case {
        const char* start;   // the text before the keys
        const char* typed;   // "\b" is backspace
        const char* shown;
        bool message;
    };
    const Case cases[] = {
        {"9600", "x", "9600", false},  {"9600", "1a", "96001", false}, {"9", "\b", "9600", true},
        {"", "0", "9600", true},        {"1200000", "0", "12000000", false},
        {"12000000", "1", "9600", true},     {"9999999999999999999", "9", "9600", true},
    };
    for (const Case& c : cases) {
        messages.clear();
        CPROFIBUSSetupSheet sheet(module);
        Open(sheet, 0);
        auto* baud = Child<QComboBox>(Page(sheet, 0), 20004);
        baud->lineEdit()->setText(QString::fromLatin1(c.start));
        baud->lineEdit()->setFocus();
        baud->lineEdit()->end(false);
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(baud->lineEdit(), Qt::Key_Backspace);
            else
                QTest::keyClicks(baud->lineEdit(), QString(QChar(*k)));
        }
        EXPECT_EQ(baud->currentText().toStdString(), c.shown) << c.start << "+" << c.typed;
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u) << c.start << "+" << c.typed;
        if (c.message) {
            EXPECT_EQ(messages[0].text, "Please enter a number between 1 and 12000000!");
            EXPECT_EQ(baud->lineEdit()->selectedText(), "9600");
        }
    }
}

TEST_F(ProfibusSetup, AutoShowsTheRateAndStoresTheListText)
{
    struct Case {
        int channel;
        bool measured;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        module.SetSetting(Channel, c.channel);
        module.SetSetting(BaudRate, 19200);
        CPROFIBUSSetupSheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        Child<QCheckBox>(page, 20006)->click();
        auto* shown = Child<QLabel>(page, 20014);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(Child<QComboBox>(page, 20004)->isVisible());
        if (c.measured)
            EXPECT_NEAR(shown->text().toInt(), 9600, 500) << shown->text().toStdString();
        else
            EXPECT_EQ(shown->text(), "1");
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        // The hidden list's text is what is stored; the measured rate is not.
        EXPECT_EQ(module.Setting(BaudRate), 19200);
        EXPECT_EQ(module.Setting(AutoBaud), 1);
        // Opened with "Auto" set, the page measures at once.
        CPROFIBUSSetupSheet again(module);
        Open(again, 0);
        EXPECT_TRUE(Child<QLabel>(Page(again, 0), 20014)->isVisible());
        EXPECT_EQ(Child<QLabel>(Page(again, 0), 20014)->text(), shown->text());
        module.SetSetting(AutoBaud, 0);
    }
}

TEST_F(ProfibusSetup, PacketPageDefaultAndOkAfterOnlyThatPage)
{
    for (int e = 0; e < 14; ++e) {
        module.ListPage().ShownOf(e) = 0;
        module.ListPage().ColourOf(e) = 0x010101;
    }
    module.SetSetting(BaudRate, 4800);
    const std::vector<uint8_t> before = Block();
    CPROFIBUSSetupSheet sheet(module);
    Open(sheet, 1);
    QWidget& packet = Page(sheet, 1);
    EXPECT_FALSE(Child<QCheckBox>(packet, 19038)->isChecked());
    sheet.OnDefault();
    const uint32_t defaults[14] = {0xAB6EDD, 0xCCCC66, 0x2DBE73, 0xCC3299, 0x0000CC, 0x1D72F9, 0xDBB600,
                                   0x7F7FFF, 0x868686, 0xB13DFF, 0x75AF4C, 0xFFCC33, 0x33CC33, 0xFF0202};
    const int boxes[14] = {19014, 19015, 19016, 19017, 19030, 19034, 19038, 19018, 19019, 19020, 19028, 19032, 19036, 1065};
    const int buttons[14] = {19021, 19022, 19023, 19024, 19031, 19035, 19039, 19025, 19026, 19027, 19029, 19033, 19037, 1068};
    for (int e = 0; e < 14; ++e) {
        EXPECT_TRUE(Child<QCheckBox>(packet, boxes[e])->isChecked()) << e;
        EXPECT_EQ(Child<busui::CColorButton>(packet, buttons[e])->GetColor(), defaults[e]) << e;
    }
    // Nothing reaches the list before OK.
    EXPECT_EQ(module.ListPage().ShownOf(6), 0);
    Child<QCheckBox>(packet, 19038)->setChecked(false);  // SA
    sheet.OnOk();
    EXPECT_EQ(Block(), before);
    for (int e = 0; e < 14; ++e) {
        EXPECT_EQ(module.ListPage().ShownOf(e), e == 6 ? 0 : 1) << e;
        EXPECT_EQ(module.ListPage().ColourOf(e), defaults[e]) << e;
    }
}

TEST_F(ProfibusSetup, SetupPageDefaultAndOk)
{
    module.SetSetting(BitOrder, 1);
    module.SetSetting(Inverted, 1);
    module.SetSetting(DaColor, 0x111111);
    CPROFIBUSSetupSheet sheet(module);
    Open(sheet, 0);
    QWidget& page = Page(sheet, 0);
    EXPECT_EQ(Child<QComboBox>(page, 20008)->currentText(), "MSB->LSB");
    EXPECT_EQ(Child<busui::CColorButton>(page, 19013)->GetColor(), 0x111111u);
    Child<QComboBox>(page, 20001)->setCurrentIndex(1);
    sheet.OnDefault();
    EXPECT_EQ(Child<QComboBox>(page, 20001)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(page, 20004)->currentText(), "9600");
    EXPECT_EQ(Child<busui::CColorButton>(page, 19013)->GetColor(), 0x1D72F9u);
    EXPECT_EQ(module.Setting(DaColor), 0x111111);  // Default stores nothing
    Child<QComboBox>(page, 20001)->setCurrentIndex(1);
    sheet.OnOk();
    EXPECT_EQ(module.Setting(Channel), 1);
    EXPECT_EQ(module.Setting(BitOrder), 0);
    EXPECT_EQ(module.Setting(Inverted), 0);
    EXPECT_EQ(module.Setting(DaColor), 0x1D72F9);
}

TEST_F(ProfibusSetup, RadixElementOrdersThroughThePageAndTheFormatDialog)
{
    // The page: SA is the last row and ProfibusRadix element 8 (offset 418).
    {
        CPROFIBUSSetupSheet sheet(module);
        Open(sheet, 2);
        QWidget& page = Page(sheet, 2);
        EXPECT_FALSE(Child<QRadioButton>(page, 10039)->isEnabled());
        Child<QCheckBox>(page, 10002)->click();
        Child<QRadioButton>(page, 10040)->click();  // SA: Decimal
        Child<QRadioButton>(page, 10015)->click();  // FC: Binary
        sheet.OnOk();
    }
    EXPECT_EQ(RawI16(module.Settings(), 418), 1);
    EXPECT_EQ(module.Setting(RadixSa), 1);
    EXPECT_EQ(module.Setting(RadixFc), 0);
    EXPECT_EQ(module.Setting(RadixActive), 1);
    const auto lists = testsignals::RadixKindLists(module.Interface(), false);
    EXPECT_EQ(lists[1], std::vector<uint16_t>{kind::Sa});
    EXPECT_EQ(lists[0], std::vector<uint16_t>{kind::Fc});

    // The format dialog: SA is ProfibusFormat element 2 (offset 428).
    CFormatSettingsDlg dialog(module);
    EXPECT_FALSE(Child<QComboBox>(dialog, 20042)->isEnabled());
    EXPECT_EQ(Child<QComboBox>(dialog, 20042)->currentText(), "Default");
    EXPECT_EQ(Child<QComboBox>(dialog, 20048)->currentIndex(), 4);
    Child<QComboBox>(dialog, 20048)->setCurrentIndex(3);
    Child<busui::CColorButton>(dialog, 19014)->SetColor(0x445566);
    dialog.Button(20031)->click();
    EXPECT_EQ(module.Setting(FormatSa), 3);
    int32_t raw;
    std::memcpy(&raw, module.Settings() + 428, sizeof raw);
    EXPECT_EQ(raw, 3);
    EXPECT_EQ(module.Setting(SaColor), 0x445566);
    EXPECT_EQ(testsignals::RadixKindLists(module.Interface(), true)[3], std::vector<uint16_t>{kind::Sa});
}

TEST_F(ProfibusSetup, DialogButtonSetsByMode)
{
    const int all[7] = {20027, 20028, 20029, 20030, 20031, 20032, 20033};
    for (int mode : {0, 1, 5}) {
        CSetupWizardDlg dialog(module, mode);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "PROTOCOL ANALYZER PROFIBUS");
        std::vector<std::string> shown;
        for (int id : all)
            if (dialog.Button(id)->isVisible())
                shown.push_back(dialog.Button(id)->text().toStdString());
        if (mode == 0)
            EXPECT_EQ(shown, (std::vector<std::string>{"Default", "Back", "Next", "Cancel"}));
        else if (mode == 1)
            EXPECT_EQ(shown, (std::vector<std::string>{"OK", "Cancel", "Default"}));
        else
            EXPECT_EQ(shown.size(), 7u);
    }
}

TEST_F(ProfibusSetup, DialogResultsFormatDialogAndTheSignalList)
{
    struct Case {
        int mode;
        int button;  // 0: the close box
        int result;
        bool lineStored;
    };
    const Case cases[] = {{0, 20029, 1, true}, {1, 20031, 1, true}, {0, 20028, 0, false},
                          {0, 20030, 2, false}, {1, 20032, 2, false}, {1, 0, 2, false}};
    for (const Case& c : cases) {
        module.ResetSettings();
        module.Signals().RemoveAll();
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CSetupWizardDlg&>(w);
                                        dialog.Controls().channel->setCurrentIndex(1);
                                        dialog.Controls().inverted->setChecked(true);
                                        // The format dialog's OK writes at once.
                                        dialog.runFormat = [](CFormatSettingsDlg& f) {
                                            Child<QComboBox>(f, 20040)->setCurrentIndex(0);  // Data: Binary
                                            f.Colour(12)->SetColor(0x0A0B0C);
                                            f.OnOk();
                                        };
                                        dialog.OnSettings();
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            dialog.close();
                                    });
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(module.Setting(Channel), c.lineStored ? 1 : 0) << c.button;
        EXPECT_EQ(module.Setting(Inverted), c.lineStored ? 1 : 0) << c.button;
        EXPECT_EQ(module.Setting(FormatData), 0) << c.button;
        EXPECT_EQ(module.Setting(DataColor), 0x0A0B0C) << c.button;
        ASSERT_EQ(module.Signals().GetCount(), 1);
        EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "PROFIBUS");
        EXPECT_EQ(module.Signals().GetAt(0)->m_items[0]->m_nChannel, c.lineStored ? 1 : 0);
    }
}

TEST_F(ProfibusSetup, DialogDefaultLeavesColoursAndBases)
{
    module.SetSetting(FormatDa, 1);
    module.SetSetting(FcColor, 0x123456);
    module.SetSetting(BaudRate, 4800);
    module.SetSetting(AutoBaud, 1);
    CSetupWizardDlg dialog(module, 1);
    dialog.show();
    EXPECT_TRUE(dialog.Controls().measured->isVisible());
    dialog.Button(20033)->click();
    EXPECT_FALSE(dialog.Controls().measured->isVisible());
    EXPECT_EQ(dialog.Controls().baud->currentText(), "9600");
    dialog.Button(20031)->click();
    EXPECT_EQ(dialog.Result(), 1);
    EXPECT_EQ(module.Setting(BaudRate), 9600);
    EXPECT_EQ(module.Setting(AutoBaud), 0);
    EXPECT_EQ(module.Setting(FormatDa), 1);
    EXPECT_EQ(module.Setting(FcColor), 0x123456);

    // The format dialog's own Default and Cancel.
    CFormatSettingsDlg format(module);
    EXPECT_EQ(Child<QComboBox>(format, 20047)->currentText(), "Decimal");
    format.OnDefault();
    EXPECT_EQ(Child<QComboBox>(format, 20047)->currentText(), "Default");
    EXPECT_EQ(format.Colour(7)->GetColor(), 0x7F7FFFu);
    format.Button(20049)->click();
    EXPECT_EQ(module.Setting(FormatDa), 1);
    EXPECT_EQ(module.Setting(FcColor), 0x123456);
}

TEST_F(ProfibusSetup, HelpFilesByLanguage)
{
    const struct {
        int language;
        const char* part;
    } cases[] = {{0, "//Help//Eng//"}, {1, "//Help/Si//"}, {2, "//Help/Tr//"}, {3, "//Help/Eng//"}};
    for (const auto& c : cases) {
        record->Record().m_nLanguage = c.language;
        EXPECT_TRUE(ProfibusHelpPath(module, false).ends_with(std::string(c.part) + "PROFIBUSModule.chm"));
        EXPECT_TRUE(ProfibusHelpPath(module, true).ends_with(std::string(c.part) + "PROFIBUSModuleEx.chm"));
    }
}
TEST_F(ProfibusSetup, DamagedBaseShowsHexadecimalAndStaysUntilClicked)
{
    module.SetSetting(RadixDa, 9);
    module.SetSetting(RadixFcs, 7);
    CPROFIBUSSetupSheet sheet(module);
    Open(sheet, 2);
    QWidget& page = Page(sheet, 2);
    EXPECT_TRUE(Child<QRadioButton>(page, 10013)->isChecked());  // DA: Hexadecimal shown
    Child<QCheckBox>(page, 10002)->click();
    Child<QRadioButton>(page, 10019)->click();  // FCS: Binary
    EXPECT_FALSE(Child<QRadioButton>(page, 10022)->isChecked());
    sheet.OnOk();
    EXPECT_EQ(module.Setting(RadixDa), 9);
    EXPECT_EQ(module.Setting(RadixFcs), 0);
}
