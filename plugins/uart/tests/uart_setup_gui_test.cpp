// uartmod's setup sheet and setup dialog on real widgets, offscreen: typed
// values, "Auto" on generated captures, the idle-time rules, the pages' OK and
// Default, the dialog's buttons and result codes and the refused press.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <vector>

#include "testsignals/trace_record.h"
#include "testsignals/uart_signal.h"
#include "uart_setup.h"

using namespace uartmod;

namespace {

// A capture of a 9600-baud line at 1 MHz on channel 0 ("RX"); an empty
// capture when characters is 0.
testsignals::SignalTrace Capture(int characters, double sampleRate = 1e6)
{
    // Apart from the sample rate, the line keeps the defaults of UartLine. The characters count up
    // from 0x55, so 20 of them run from 0x55 to 0x68.
    testsignals::UartLine line;
    line.sampleRate = sampleRate;
    testsignals::UartSignal gen(line);
    gen.Idle(500);
    for (int i = 0; i < characters; ++i)
        gen.Character(static_cast<uint64_t>(0x55 + i));
    gen.Idle(500);
    return gen.Finish(gen.Position() + 100);
}

// Holds a module attached to a generated capture and collects the setup messages, so that a test
// can read them instead of facing a message box.
class UartSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is shared by the whole process and captures this fixture, so TearDown must
        // put the previous one back before the fixture is gone.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& m) { messages.push_back(m); });
        Attach(Capture(20));
    }
    void TearDown() override { busui::SetSetupMessageHandler(previous); }

    void Attach(const testsignals::SignalTrace& trace)
    {
        // The old record dies at this assignment while the module is still attached to it, so the
        // new one must be attached before the module is used again.
        record = std::make_unique<testsignals::TraceRecord>(trace);
        record->Channel(0).m_strName = "RX";
        module.AttachBusRecord(&record->Record());
        module.SetSetting(Channel, 0);
    }
    // Returns a copy, so a block taken before a dialog opens can be compared with the module's
    // block afterwards.
    std::vector<uint8_t> Block() const
    {
        return {module.settingsBlock, module.settingsBlock + kSettingsSize};
    }
    template <class W>
    W* Child(QWidget& parent, int id)
    {
        return busui::testing::Child<W>(parent, id);
    }
    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

    UartModule module;
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

using busui::testing::RunModal;

} // namespace

// The keys arrive one at a time and the check runs on the text so far. With "57" the 5 passes and
// the 7 makes 57, above the limit of 56, so the field falls back to 8. With "10000001" the first
// seven digits pass and the eighth exceeds 10000000.
TEST_F(UartSetup, TypedValuesAreCheckedAfterEveryKey)
{
    struct Case {
        int id;
        const char* typed;
        int message;
        const char* shown;
    };
    // Message 0 means that no message may appear: in "x5" the letter is dropped silently and the 5
    // stays.
    const Case cases[] = {
        {1009, "0", 14, "9600"}, {1009, "10000001", 14, "9600"}, {1010, "57", 50, "8"},
        {1010, "0", 50, "8"},    {1004, "101", 11, "70%"},      {1010, "x5", 0, "5"},
        // a decimal mark in a whole number ("12,5" as a German keyboard types it) is refused
        // with the field's message, never dropped to leave 125
        {1009, "12,", 14, "9600"}, {1010, "1.", 50, "8"},       {1004, "12,", 11, "70%"},
    };
    for (const Case& c : cases) {
        messages.clear();
        // A new sheet for each case starts from the module's stored values, so a refused text
        // can't carry over into the next case.
        CUARTSetupSheet sheet(module);
        sheet.show();
        auto* combo = Child<QComboBox>(sheet, c.id);
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), c.typed);
        EXPECT_EQ(combo->currentText().toStdString(), c.shown) << c.typed;
        if (c.message) {
            ASSERT_FALSE(messages.empty()) << c.typed;
            EXPECT_EQ(messages.front().text, module.LoadStringById(c.message));
            EXPECT_EQ(messages.front().caption, module.App().GetAppName());
            // After a refusal the restored text is selected as a whole, so the next key replaces
            // it instead of adding to it.
            EXPECT_EQ(combo->lineEdit()->selectedText(), combo->currentText());
        } else {
            EXPECT_TRUE(messages.empty()) << c.typed;
        }
    }
    EXPECT_EQ(module.LoadStringById(14), "Please enter a number between 1 and 10000000!");
}

TEST_F(UartSetup, AutoMeasuresTheCaptureOrShowsZero)
{
    // The empty capture has no characters to measure, so the label must read 0 instead of a
    // leftover or invented rate.
    for (bool empty : {false, true}) {
        Attach(Capture(empty ? 0 : 20));
        CUARTSetupSheet sheet(module);
        sheet.show();
        auto* autoBox = Child<QCheckBox>(sheet, 1132);
        // Ticking the box swaps the baud combo for a label with the measured rate; the second
        // click further down swaps them back.
        autoBox->click();
        auto* shown = Child<QLabel>(sheet, 1021);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(Child<QComboBox>(sheet, 1009)->isVisible());
        const int baud = shown->text().toInt();
        if (empty)
            EXPECT_EQ(shown->text(), QStringLiteral("0"));
        else
            EXPECT_NEAR(baud, 9600, 200) << shown->text().toStdString();
        autoBox->click();
        EXPECT_FALSE(shown->isVisible());
        EXPECT_TRUE(Child<QComboBox>(sheet, 1009)->isEnabled());
    }
}

TEST_F(UartSetup, IdleTimeRulesOnThePacketPage)
{
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    };
    // The case table keeps only the c_str() pointers of these two strings, so both must outlive
    // it.
    const std::string tooLong = std::string(46, '0').append("5ms");  // 49 characters: fits
    const std::string longer = std::string(47, '0').append("5ms");   // 50: does not
    // A bare number gets the unit ms, and a point without decimals is dropped: "5" and "5.ms" are
    // both stored as "5ms". Units are case-sensitive, and 20s lies above the 10s limit.
    const Case cases[] = {
        {"5", true, "5ms"},   {"2.5us", true, "2.5us"}, {"5.ms", true, "5ms"}, {"5MS", false, nullptr},
        {"20s", false, nullptr}, {"1ks", false, nullptr}, {"5ps", false, nullptr}, {"10ns", true, "10ns"},
        {tooLong.c_str(), true, tooLong.c_str()}, {longer.c_str(), false, nullptr},
    };
    for (const Case& c : cases) {
        messages.clear();
        // An accepted case stores 1 here. Without this reset the click below would untick the box
        // in the next case and leave the edit disabled.
        module.SetSetting(PacketMode, 0);
        CUARTSetupSheet sheet(module);
        sheet.SetActivePage(1);
        sheet.show();
        Child<QCheckBox>(sheet, 1023)->click();
        auto* edit = Child<QLineEdit>(sheet, 7020);
        EXPECT_TRUE(edit->isEnabled());
        // setText bypasses the filter for typed keys. Typed, "5ps" would lose its p and become the
        // valid "5s"; set this way, it reaches the check on OK as it stands.
        edit->setText(QString::fromLatin1(c.typed));
        sheet.Button(busui::kIdOk)->click();
        if (c.accepted) {
            EXPECT_FALSE(sheet.isVisible()) << c.typed;
            EXPECT_EQ(module.Codec().Text(module.Settings(), IdleTime), c.stored) << c.typed;
            EXPECT_EQ(module.Setting(PacketMode), 1);
            EXPECT_TRUE(messages.empty()) << c.typed;
        } else {
            EXPECT_TRUE(sheet.isVisible()) << c.typed;
            EXPECT_EQ(LastMessage(), "Please enter a number between 10ns and 10s") << c.typed;
            // The fallback is the fixed text 5ms, not the stored one: in the last case the block
            // still holds the 49-character text of the case before.
            EXPECT_EQ(edit->text(), QStringLiteral("5ms"));
            sheet.reject();
        }
    }
    // The edit lets only its characters through.
    CIdleTimeEdit edit;
    QTest::keyClicks(&edit, "1k.5pUsx");
    EXPECT_EQ(edit.text(), QStringLiteral("1.5Us"));
}

// A page is initialised when it is first shown, and OK must not store from a page that never was.
// The values set here are ones that the setup page could change if its fields were written back.
TEST_F(UartSetup, OkAfterOnlyThePacketPageLeavesTheLineSettings)
{
    module.SetSetting(CustomLength, 0);
    module.SetSetting(DataLength, 2);
    module.SetSetting(Channel, 7);  // no such channel in the capture
    module.SetSetting(BaudRate, 1200);
    const std::vector<uint8_t> before = Block();
    CUARTSetupSheet sheet(module);
    // The packet page has to be chosen before show(), otherwise the setup page would be shown and
    // initialised first.
    sheet.SetActivePage(1);
    sheet.show();
    EXPECT_FALSE(sheet.Page(0)->IsInitialised());
    Child<QCheckBox>(sheet, 1015)->click();
    sheet.Button(busui::kIdOk)->click();
    EXPECT_EQ(sheet.result(), busui::kIdOk);
    const std::vector<uint8_t> after = Block();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 136, after.begin()));  // every setup-page field
    // The click on 1015 cleared this item, which shows that OK did store the page that was open.
    EXPECT_EQ(module.ListPage().ShownOf(1), 0);
}

// The first three cases each break one rule: the baud rate, the data length or the sample point.
// The last passes them all, with 500000 / 19200, about 26 samples a bit.
TEST_F(UartSetup, SetupPageOkChecksInOrderAndStores)
{
    struct Case {
        const char* baud;
        const char* length;
        const char* sample;
        std::string message;  // empty: accepted
    };
    // The rate named in the first message is four times the baud rate: 4 * 921600 = 3686400, shown
    // as 3.686MHz.
    const Case cases[] = {
        {"921600", "8", "70%",
         "The Baud Rate can't match with the Sampling Rate, \nplease set the Sampling Rate to 3.686MHz above."},
        {"9600", "60", "70%", "Please enter a number between 1 and 56!"},
        {"9600", "8", "95%", "Please enter a number between 50% and 90% "},
        {"19200", "9", "80%", ""},
    };
    // A bit of 921600 baud is shorter than a sample at 500 kHz.
    Attach(Capture(5, 5e5));
    for (const Case& c : cases) {
        messages.clear();
        // No valid channel is selected beforehand, so a 0 found after OK must have been stored by
        // the sheet. The snapshot on the next line holds the -1, which cancel has to bring back.
        module.SetSetting(Channel, -1);
        const std::vector<uint8_t> opened = Block();
        CUARTSetupSheet sheet(module);
        sheet.show();
        Child<QComboBox>(sheet, 1009)->setEditText(c.baud);
        Child<QComboBox>(sheet, 1010)->setEditText(c.length);
        Child<QComboBox>(sheet, 1004)->setEditText(c.sample);
        // The colour serves as a marker: it may reach the block only when the checks have passed.
        Child<busui::CColorButton>(sheet, 1093)->SetColor(0x010203);
        sheet.Button(busui::kIdOk)->click();
        if (c.message.empty()) {
            EXPECT_EQ(sheet.result(), busui::kIdOk);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(module.Setting(BaudRate), 19200);
            EXPECT_EQ(module.Setting(DataLength), 9);
            // Storing a length from this page also sets CustomLength, and the percentage is kept
            // as a fraction, 80% as 0.8.
            EXPECT_EQ(module.Setting(CustomLength), 1);
            EXPECT_FLOAT_EQ(module.Codec().Float(module.Settings(), SamplePoint), 0.8f);
            EXPECT_EQ(module.Setting(DataColor), 0x010203);
            EXPECT_EQ(module.Setting(Channel), 0);
        } else {
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(LastMessage(), c.message);
            EXPECT_EQ(module.Setting(Channel), 0);  // stored before the checks
            EXPECT_NE(module.Setting(DataColor), 0x010203);
            sheet.Button(busui::kIdCancel)->click();
            EXPECT_EQ(sheet.result(), busui::kIdCancel);
            EXPECT_EQ(Block(), opened);  // cancel puts the block back
        }
    }
}

TEST_F(UartSetup, DefaultResetsOnlyTheActivePage)
{
    // These two values differ from the page's defaults, so a Default press makes a visible change:
    // the choice moves from 1067 to 1069 and the box 1064 is cleared, which disables the choices.
    module.SetSetting(RadixActive, 1);
    module.SetSetting(Field::Radix, 0);
    CUARTSetupSheet sheet(module);
    sheet.show();
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), QStringLiteral("Default"));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("PROTOCOL ANALYZER UART"));
    sheet.SetActivePage(2);
    EXPECT_TRUE(Child<QRadioButton>(sheet, 1067)->isChecked());
    sheet.Button(busui::kIdDefault)->click();
    EXPECT_TRUE(Child<QRadioButton>(sheet, 1069)->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, 1064)->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(sheet, 1069)->isEnabled());
    EXPECT_EQ(module.Setting(RadixActive), 1);  // nothing stored until OK

    // The same button now acts on the setup page: the typed 300 goes back to 9600.
    sheet.SetActivePage(0);
    Child<QComboBox>(sheet, 1009)->setEditText("300");
    sheet.Button(busui::kIdDefault)->click();
    EXPECT_EQ(Child<QComboBox>(sheet, 1009)->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(Child<QComboBox>(sheet, 1013)->currentText(), QStringLiteral("LSB->MSB"));
    EXPECT_EQ(Child<busui::CColorButton>(sheet, 1092)->GetColor(), 0xCCCC66u);
    EXPECT_EQ(Child<QComboBox>(sheet, 1004)->currentText(), QStringLiteral("70%"));
}

TEST_F(UartSetup, HelpOpensTheProgramsHelpAtItsTopic)
{
    CUARTSetupSheet sheet(module);
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    // The doubled slashes are part of the expected text, and the two languages differ in both
    // separators and topic, so the paths are compared whole.
    EXPECT_EQ(sheet.HelpPath(), folder + "//Help//Eng//Velmora.chm::/Seting/SpecBus.htm");
    record->Record().m_nLanguage = 3;
    EXPECT_EQ(sheet.HelpPath(),
              folder + "//Help/Eng//Velmora.chm::/Introduction to Logic Analysis/UART Analysis/UART Analysis.htm");
    // The sheet reads the language at each call, so it must be back at 0 for the button to look
    // for the first topic.
    record->Record().m_nLanguage = 0;
    sheet.show();
    sheet.Button(busui::kIdHelp)->click();
    ASSERT_EQ(messages.size(), 1u);
    // The help page is absent beside the test program, so the press ends in a message. It names
    // the page as a file in an unpacked folder, not the .chm path checked above.
    EXPECT_NE(messages[0].text.find(folder + "/help/Eng/Velmora/Seting/SpecBus.htm"), std::string::npos);
}

// ShowSetupSheet blocks until the sheet closes, so the second function passed to RunModal works on
// the open sheet. The new colour must arrive twice: in the settings block and in the packet item
// from which the field kind takes its colour.
TEST_F(UartSetup, SheetSlotStoresAndCopiesColoursIntoTheItems)
{
    InstallUartSetup();
    const int result = RunModal([&] { return module.ShowSetupSheet(); }, [](QWidget& w) {
        // The children carry their control number as object name, so findChild looks them up by
        // its decimal text.
        w.findChild<busui::CColorButton*>("1090")->SetColor(0x0A0B0C);
        static_cast<busui::CSetupSheet&>(w).OnOk();
    });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_EQ(module.Setting(ParityColor), 0x0A0B0C);
    EXPECT_EQ(module.GetFieldKindColour(kind::OddParity), 0x0A0B0Cu);
    // The installed windows outlive the fixture's module, so they are removed again for the tests
    // that follow.
    SetUartSetupWindows({});
}

// Argument 0 offers 1028 and 1029, argument 1 offers 1047 in their place. The results are 0 for
// back, 1 for next, 2 for cancel and 3 for 1047; the close box counts as cancel.
TEST_F(UartSetup, DialogButtonsByArgumentAndTheirResultCodes)
{
    InstallUartSetup();
    struct Case {
        int arg;
        int button;  // 0: the close box
        int result;
    };
    const Case cases[] = {{0, 1028, 0}, {0, 1029, 1}, {0, 2, 2}, {0, 0, 2}, {1, 1047, 3}, {1, 2, 2}, {1, 0, 2}};
    for (const Case& c : cases) {
        module.SetSetting(Channel, 0);
        std::vector<bool> shown;
        std::vector<QPoint> places;
        const int result = RunModal([&] { return module.RunSetupWizard(c.arg); }, [&](QWidget& w) {
            // Visibility has to be read while the dialog is open, since the press below closes it.
            // The order of this list sets the indices used later: places[2] is 1047, places[3] is
            // 2 and places[4] is 1041.
            for (int id : {1028, 1029, 1047, 2, 1041}) {
                QWidget* b = w.findChild<QPushButton*>(QString::number(id));
                shown.push_back(b->isVisible());
                places.push_back(b->pos());
            }
            if (c.button)
                w.findChild<QPushButton*>(QString::number(c.button))->click();
            else
                w.close();
        });
        EXPECT_EQ(result, c.result) << c.arg << " " << c.button;
        if (c.arg == 0) {
            EXPECT_EQ(shown, (std::vector<bool>{true, true, false, true, true}));
        } else {
            EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true}));
            EXPECT_EQ(places[2], QPoint(293, 380));
            EXPECT_EQ(places[3], QPoint(393, 380));
            EXPECT_EQ(places[4], QPoint(493, 380));
        }
        // The signal list is rebuilt after every run.
        ASSERT_EQ(module.Signals().GetCount(), 1);
        EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "UART");
        EXPECT_EQ(module.Setting(WizardArg), c.arg);
    }
    SetUartSetupWindows({});
}

// Unlike OK on the sheet, Next does not refuse a baud rate that is too high for the capture. It
// reports it once, leaves the sampling rate it needs in the record with a flag, and stores the
// settings.
TEST_F(UartSetup, DialogNextAdjustsTheSamplingRateAndStores)
{
    Attach(Capture(5, 5e5));
    CSetupWizardDlg dialog(module);
    dialog.show();
    Child<QComboBox>(dialog, 1031)->setEditText("921600");
    // Entry 1 both switches the radix on and selects base 1, as the two checks on the stored
    // settings show.
    Child<QComboBox>(dialog, 1061)->setCurrentIndex(1);
    Child<QPushButton>(dialog, 1029)->click();
    EXPECT_EQ(dialog.result(), busui::kResultNext);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, module.LoadStringById(65));
    // Four samples for each bit: 4 * 921600 = 3686400.
    EXPECT_EQ(record->Record().m_nModuleValue, 3686400);
    EXPECT_EQ(record->Record().m_bModuleFlag, 1);
    EXPECT_EQ(module.Setting(BaudRate), 921600);
    EXPECT_EQ(module.Setting(RadixActive), 1);
    EXPECT_EQ(module.Setting(Field::Radix), 1);

    // A rate that fits clears the flag.
    CSetupWizardDlg again(module);
    again.show();
    // The block now holds 921600, so the new dialog needs the lower rate typed in. 4 * 9600 =
    // 38400 lies well below the 500 kHz of the capture.
    Child<QComboBox>(again, 1031)->setEditText("9600");
    Child<QPushButton>(again, 1029)->click();
    EXPECT_EQ(record->Record().m_bModuleFlag, 0);
}

// The dialog checks before it stores anything, while the sheet stores the channel first. Three
// fields are changed, but only the length of 60 is invalid, so a changed block would mean that a
// valid field was written early.
TEST_F(UartSetup, ARefusedDialogPressWritesNothing)
{
    module.SetSetting(WizardArg, 1);
    const std::vector<uint8_t> opened = Block();
    for (int press : {1047, 1029}) {
        messages.clear();
        CSetupWizardDlg dialog(module);
        dialog.show();
        Child<QComboBox>(dialog, 1027)->setEditText("60");
        Child<busui::CColorButton>(dialog, 1063)->SetColor(0x010101);
        Child<QComboBox>(dialog, 1061)->setCurrentIndex(0);
        // click() acts on an enabled button even if it is not visible, so both storing buttons can
        // be pressed under one argument.
        Child<QPushButton>(dialog, press)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(LastMessage(), "Please enter a number between 1 and 56!");
        EXPECT_EQ(Child<QComboBox>(dialog, 1027)->currentText(), QStringLiteral("8"));
        // Compared before the cancel press, because cancel restores the block and would hide an
        // early write.
        EXPECT_EQ(Block(), opened) << press;
        Child<QPushButton>(dialog, 2)->click();
        EXPECT_EQ(dialog.result(), busui::kResultCancel);
        EXPECT_EQ(module.Setting(DataLength), 8);
    }
}

// The interval dialog writes to the module at its own OK, before the outer dialog has been
// decided. Back and cancel must therefore restore the block taken at opening, not merely skip
// their own store.
TEST_F(UartSetup, BackAndCancelPutBackWhatThePacketIntervalDialogStored)
{
    const std::vector<uint8_t> opened = Block();
    for (int press : {1028, 2}) {
        CSetupWizardDlg dialog(module);
        // This hook stands in for the modal run of the interval dialog: it fills in the fields and
        // confirms at once, so the click on 1033 returns without waiting.
        dialog.runInterval = [](CPacketIntervalDlg& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Packet Interval Setting"));
            d.findChild<QCheckBox*>("1059")->click();
            d.findChild<QLineEdit*>("1060")->setText("2.5us");
            d.OnOk();
        };
        dialog.show();
        Child<QComboBox>(dialog, 1031)->setEditText("300");
        Child<QPushButton>(dialog, 1033)->click();
        // These two checks show that the values really reached the block; otherwise the comparison
        // after the press would prove nothing.
        EXPECT_EQ(module.Setting(PacketMode), 1);
        EXPECT_EQ(module.Codec().Text(module.Settings(), IdleTime), "2.5us");
        Child<QPushButton>(dialog, press)->click();
        EXPECT_EQ(dialog.result(), press == 2 ? busui::kResultCancel : busui::kResultBack);
        // The second pass relies on this too: the interval box is unticked again, so the click in
        // the hook ticks it once more.
        EXPECT_EQ(Block(), opened);
    }
}

TEST_F(UartSetup, DialogDefaultAndHelpPath)
{
    CSetupWizardDlg dialog(module);
    dialog.show();
    // Automatic rate is switched on first, so that Default has something to undo: it must bring
    // back the combo and hide the label.
    Child<QCheckBox>(dialog, 1048)->click();
    EXPECT_FALSE(Child<QComboBox>(dialog, 1031)->isVisible());
    EXPECT_NEAR(Child<QLabel>(dialog, 1049)->text().toInt(), 9600, 200);
    Child<QPushButton>(dialog, 1041)->click();
    EXPECT_TRUE(Child<QComboBox>(dialog, 1031)->isVisible());
    EXPECT_FALSE(Child<QLabel>(dialog, 1049)->isVisible());
    EXPECT_EQ(Child<QComboBox>(dialog, 1061)->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(Child<QComboBox>(dialog, 1027)->currentText(), QStringLiteral("8"));
    for (int language : {0, 1, 2, 3}) {
        record->Record().m_nLanguage = language;
        // Indexed by language. Languages 1 and 2 have folders of their own, while 3 shares Eng
        // with 0 but is spelled with other separators.
        const char* part[] = {"//Help//Eng//", "//Help/Si//", "//Help/Tr//", "//Help/Eng//"};
        const std::string path = dialog.HelpPath();
        EXPECT_NE(path.find(std::string(part[language]) + "Protocol Analyzer UART ModuleEx.chm"), std::string::npos)
            << path;
    }
    // F1 opens the module's help file; without the page, one message names it.
    record->Record().m_nLanguage = 0;
    messages.clear();
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("/help/Eng/Protocol Analyzer UART ModuleEx/index.htm"), std::string::npos)
        << messages[0].text;
}
