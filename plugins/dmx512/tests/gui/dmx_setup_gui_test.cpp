// dmxmod's setup sheet, setup dialog and format dialog on real widgets,
// offscreen: the number checks and their last-focus order, the format rule
// and the extension counter, "Auto", the pages' OK and Default, the dialog's
// modes and end codes, and the format dialog's set flags.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <vector>

#include "dmx_setup.h"
#include "testsignals/dmx_signal.h"
#include "testsignals/trace_record.h"

using namespace dmxmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Two packets at 250 kbit/s sampled at 10 MHz on channel 0 ("D"); channel 1 ("E") idles.
testsignals::SignalTrace Capture()
{
    // 10 MHz over 250 kbit/s gives 40 samples a bit.
    testsignals::DmxSignal g({10e6, 250e3, 2, false});
    g.IdleBits(20);
    for (int p = 0; p < 2; ++p) {
        // 0x55 is sent lowest bit first, so with its start and stop bits the line changes at every
        // bit, which gives the rate measurement plenty of one-bit pulses.
        g.Packet(0x00, std::vector<uint8_t>(24, 0x55));
        g.IdleBits(20);
    }
    testsignals::SignalTrace trace = g.Finish(g.Position() + 100);
    // Appended after the generated line, so it becomes channel 1. It has no edges, and the "Auto"
    // test relies on that for its zero.
    trace.channels.push_back(testsignals::ChannelLine(true).Transitions());
    return trace;
}

// All tests here work on the one module instance, so whatever a test stores has to be undone in
// TearDown. Messages are collected in a vector instead of being shown, which lets a test compare
// their text and number without a box waiting for input.
class DmxSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& m) { messages.push_back(m); });
        InstallDmxSetup();
        record = std::make_unique<testsignals::TraceRecord>(Capture());
        record->Channel(0).m_strName = "D";
        record->Channel(1).m_strName = "E";
        // The range covers the whole capture; it is set before the module is attached to the
        // record.
        record->Record().m_nRangeEnd = static_cast<uint32_t>(record->Trace().length);
        module.AttachBusRecord(&record->Record());
    }
    void TearDown() override
    {
        // Settings, list page and signal list are reset one by one because they are separate state
        // in the module; resetting the settings does not stand in for the other two.
        module.ResetSettings();
        module.ListPage().Reset();
        module.Signals().RemoveAll();
        // The installed handler captures this fixture, so it must not stay in place after the
        // fixture is gone.
        busui::SetSetupMessageHandler(previous);
    }
    // A copy of the bytes, not a view, so a block taken before an action can be compared with the
    // one after it.
    std::vector<uint8_t> Block() const { return {module.settingsBlock, module.settingsBlock + kSettingsSize}; }
    QWidget& Page(CDMX512Sheet& sheet, int i) { return *sheet.Page(i); }
    // The sheet is really shown because Qt reports a child as not visible while its window is
    // hidden, and the tests ask for visibility.
    void Open(CDMX512Sheet& sheet, int page)
    {
        sheet.SetActivePage(page);
        sheet.show();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages)
            t.push_back(m.text);
        return t;
    }

    DmxModule& module = DmxModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

const char* const kRateMessage = "Please enter a number between 50 and 1000!";
const char* const kLengthMessage = "Please enter a number between 128 and 2048!";

} // namespace

TEST_F(DmxSetup, SheetNumberChecks)
{
    // Typed length and rate, the "Auto" state, the expected message, and the texts the edits hold
    // after OK.
    struct Case {
        const char* length;
        const char* rate;
        bool autoRate;
        const char* message;  // nullptr: accepted
        const char* lengthShown;
        const char* rateShown;
    };
    // The values lie on each limit and one step outside it. A refused rate goes back to "250", a
    // refused length to "1024" and not to the 512 of before. With "Auto" on the rate is not
    // checked, so 49 and 1001 are stored as typed.
    const Case cases[] = {
        {"512", "49", false, kRateMessage, "512", "250"},  {"512", "1001", false, kRateMessage, "512", "250"},
        {"512", "49", true, nullptr, "512", "49"},         {"512", "1001", true, nullptr, "512", "1001"},
        {"127", "250", false, kLengthMessage, "1024", "250"}, {"2049", "250", false, kLengthMessage, "1024", "250"},
        {"128", "50", false, nullptr, "128", "50"},        {"2048", "1000", false, nullptr, "2048", "1000"},
    };
    for (const Case& c : cases) {
        messages.clear();
        module.ResetSettings();
        // Set before the sheet is built: in format 0 the length is fixed and its edit disabled.
        module.SetSetting(Format, 1);
        module.SetSetting(AutoRate, c.autoRate ? 1 : 0);
        CDMX512Sheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        auto* length = Child<QLineEdit>(page, 1009);
        auto* rate = Child<QLineEdit>(page, 1006);
        length->setText(QString::fromLatin1(c.length));
        rate->setText(QString::fromLatin1(c.rate));
        sheet.OnOk();
        const std::string label = std::string(c.length) + "/" + c.rate + (c.autoRate ? " auto" : "");
        EXPECT_EQ(length->text().toStdString(), c.lengthShown) << label;
        EXPECT_EQ(rate->text().toStdString(), c.rateShown) << label;
        if (c.message) {
            // Exactly one message, and the sheet stays open for another try.
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << label;
            EXPECT_TRUE(sheet.isVisible());
        } else {
            EXPECT_TRUE(messages.empty()) << label;
            // An accepted OK closes the sheet and stores both numbers.
            EXPECT_FALSE(sheet.isVisible());
            EXPECT_EQ(module.Setting(SlotCount), std::atoi(c.length));
            EXPECT_EQ(module.Setting(BitRate), std::atoi(c.rate));
        }
    }
}

TEST_F(DmxSetup, TheEditFocusedLastIsCheckedFirst)
{
    // 0 means the length edit gets the focus last, 1 the rate edit.
    for (int last : {0, 1}) {
        messages.clear();
        module.SetSetting(Format, 1);
        CDMX512Sheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        auto* length = Child<QLineEdit>(page, 1009);
        auto* rate = Child<QLineEdit>(page, 1006);
        // The focus entering one edit, then the other.
        QFocusEvent in(QEvent::FocusIn);
        // The events are sent straight to the edits, so the order does not depend on the window
        // being active, as it would with setFocus.
        QApplication::sendEvent(last == 1 ? length : rate, &in);
        QApplication::sendEvent(last == 1 ? rate : length, &in);
        // 5 is out of range for both edits, so the message tells which check ran first. With last
        // at 1 the rate is refused and the length still reads "5".
        length->setText(QStringLiteral("5"));
        rate->setText(QStringLiteral("5"));
        sheet.OnOk();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, last == 1 ? kRateMessage : kLengthMessage);
        // The other check has not run: its text stays.
        EXPECT_EQ((last == 1 ? length : rate)->text(), "5");
    }
}

TEST_F(DmxSetup, FormatRuleAndTheExtensionCounter)
{
    CDMX512Sheet sheet(module);
    Open(sheet, 0);
    QWidget& page = Page(sheet, 0);
    auto* format = Child<QComboBox>(page, 6004);
    auto* length = Child<QLineEdit>(page, 1009);
    auto* rate = Child<QLineEdit>(page, 1006);
    auto* autoBox = Child<QCheckBox>(page, 1017);
    // The module starts in format 0, where length and "Auto" cannot be changed.
    EXPECT_FALSE(length->isEnabled());
    EXPECT_FALSE(autoBox->isEnabled());
    // The first switch to the extension format fills in 1024 and enables the edits.
    format->setCurrentIndex(1);
    EXPECT_EQ(length->text(), "1024");
    EXPECT_TRUE(length->isEnabled() && rate->isEnabled() && autoBox->isEnabled());
    length->setText(QStringLiteral("300"));
    rate->setText(QStringLiteral("100"));
    // Going back to the standard format discards the typed 300 and 100 for its fixed 512 and 250.
    format->setCurrentIndex(0);
    EXPECT_EQ(length->text(), "512");
    EXPECT_EQ(rate->text(), "250");
    EXPECT_FALSE(rate->isEnabled());
    format->setCurrentIndex(1);
    EXPECT_EQ(length->text(), "1024");  // the counter went back to 0
    sheet.OnOk();
    EXPECT_EQ(module.Setting(Format), 1);
    // The counter is stored with OK, so the next sheet starts from 1 and not from 0.
    EXPECT_EQ(module.Setting(ExtensionSeen), 1);
    EXPECT_EQ(module.Setting(SlotCount), 1024);

    // A page opened later: Standard, then Extension gives "1024" again.
    CDMX512Sheet again(module);
    Open(again, 0);
    auto* f2 = Child<QComboBox>(Page(again, 0), 6004);
    f2->setCurrentIndex(0);
    f2->setCurrentIndex(1);
    EXPECT_EQ(Child<QLineEdit>(Page(again, 0), 1009)->text(), "1024");

    // The dialog puts "1024" at every switch.
    CSetupWizardDlg dialog(module, 1);
    dialog.show();
    dialog.Controls().format->setCurrentIndex(0);
    dialog.Controls().format->setCurrentIndex(1);
    EXPECT_EQ(dialog.Controls().length->text(), "1024");
    // Unlike the typed 300 above, 600 is still in the edit when the format goes away and comes
    // back; the dialog must overwrite it.
    dialog.Controls().length->setText(QStringLiteral("600"));
    dialog.Controls().format->setCurrentIndex(0);
    dialog.Controls().format->setCurrentIndex(1);
    EXPECT_EQ(dialog.Controls().length->text(), "1024");
}

TEST_F(DmxSetup, AutoShowsTheMeasuredRateOrZero)
{
    for (int channel : {0, 1}) {
        module.SetSetting(Format, 1);
        // 200 differs from the signal's 250, so a rate near 250 can only come from the
        // measurement, not from the stored setting.
        module.SetSetting(BitRate, 200);
        module.SetSetting(Channel, channel);
        CDMX512Sheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        // click() emits clicked as a user's press does; setChecked would emit only toggled.
        Child<QCheckBox>(page, 1017)->click();
        auto* shown = Child<QLabel>(page, 1019);
        // The measured rate's label takes the place of the edit.
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(Child<QLineEdit>(page, 1006)->isVisible());
        if (channel == 0) {
            EXPECT_NEAR(shown->text().toDouble(), 250.0, 5.0) << shown->text().toStdString();
            // The part after the point has three digits, as in "250.000"; the zero for the idle
            // channel is shown without decimals.
            EXPECT_EQ(shown->text().section('.', 1).size(), 3);
        } else {
            EXPECT_EQ(shown->text(), "0");
        }
        sheet.OnOk();
        EXPECT_EQ(module.Setting(AutoRate), 1);
        // OK stores the measurement as a double in kbit/s: 10 MHz over 40 samples is exactly
        // 250.0, and the line without edges gives 0.0.
        EXPECT_EQ(kCodec.Double(module.Settings(), MeasuredRate), channel == 0 ? 250.0 : 0.0);
        // The next pass clicks the box again, and with "Auto" still on that click would switch it
        // off.
        module.SetSetting(AutoRate, 0);
    }
}

TEST_F(DmxSetup, ToleranceCheckAndCancelAfterARefusedOk)
{
    module.SetSetting(Tolerance, 15);
    module.SetSetting(Parity, 0);
    // Taken before the sheet exists, so it holds parity 0 and tolerance 15 for the comparison
    // after the cancel.
    const std::vector<uint8_t> before = Block();
    CDMX512Sheet sheet(module);
    Open(sheet, 0);
    QWidget& page = Page(sheet, 0);
    auto* tolerance = Child<QComboBox>(page, 6002);
    // The tolerance list is hidden, yet its text is still checked at OK.
    EXPECT_FALSE(tolerance->isVisible());
    EXPECT_EQ(tolerance->currentText(), "15%");
    // One above the limit of 60. The refused text gives way to the 15% it had before.
    tolerance->setEditText(QStringLiteral("61%"));
    Child<QComboBox>(page, 6003)->setCurrentIndex(1);
    sheet.OnOk();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please  input a error range value between 0 and  60%");
    EXPECT_EQ(tolerance->currentText(), "15%");
    EXPECT_EQ(module.Setting(Parity), 1);  // stored before the check
    // Cancel has to undo what the refused OK had already written: parity goes from 1 back to 0,
    // and the whole block equals the earlier copy.
    sheet.reject();
    EXPECT_EQ(Block(), before);
}

TEST_F(DmxSetup, DefaultOnEachPageAndOkAfterOnlyThePacketPage)
{
    module.SetSetting(Format, 1);
    module.SetSetting(Parity, 0);
    module.SetSetting(RadixActive, 1);
    module.SetSetting(DataRadix, 0);
    // Gives all nine list entries values that differ from the defaults, so that an entry Default
    // has touched can be told from one it has not.
    for (int e = 0; e < 9; ++e) {
        module.ListPage().ShownOf(e) = 0;
        module.ListPage().ColourOf(e) = 0x010101;
    }
    const std::vector<uint8_t> before = Block();
    {
        CDMX512Sheet sheet(module);
        Open(sheet, 1);
        sheet.OnDefault();
        EXPECT_EQ(Child<busui::CColorButton>(Page(sheet, 1), 1013)->GetColor(), 0xB880FFu);  // MAB
        EXPECT_TRUE(Child<QCheckBox>(Page(sheet, 1), 7028)->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(Page(sheet, 1), 7021)->isVisible());
        sheet.OnOk();
        // Only the packet page was opened, so OK changes the list page's entries and leaves every
        // byte of the settings block as it was.
        EXPECT_EQ(Block(), before);
        EXPECT_EQ(module.ListPage().ColourOf(5), 0xB880FFu);
        EXPECT_EQ(module.ListPage().ShownOf(8), 1);
        EXPECT_EQ(module.ListPage().ShownOf(0), 0);  // Start is not on the page
    }
    {
        CDMX512Sheet sheet(module);
        Open(sheet, 0);
        sheet.OnDefault();
        QWidget& page = Page(sheet, 0);
        // This list entry is stored as 2, the value checked after OK.
        EXPECT_EQ(Child<QComboBox>(page, 6003)->currentText(), "None Parity");
        EXPECT_EQ(Child<QComboBox>(page, 6004)->currentText(), "Standard Format");
        EXPECT_EQ(Child<QLineEdit>(page, 1009)->text(), "512");
        // Default also brings back the standard format, and with it the disabled length edit.
        EXPECT_FALSE(Child<QLineEdit>(page, 1009)->isEnabled());
        EXPECT_EQ(Child<QComboBox>(page, 6002)->currentText(), "10%");
        EXPECT_EQ(Child<busui::CColorButton>(page, 1015)->GetColor(), 0x75AF4Cu);
        // The radix choice is on another page, so Default is pressed again with that page in
        // front.
        sheet.SetActivePage(2);
        sheet.OnDefault();
        EXPECT_TRUE(Child<QRadioButton>(Page(sheet, 2), 1027)->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(Page(sheet, 2), 1027)->isEnabled());
        EXPECT_EQ(Block(), before);  // nothing before OK
        sheet.OnOk();
        // All four settings move from the values set at the top: format 1 to 0, parity 0 to 2,
        // RadixActive 1 to 0 and the data radix 0 to 2.
        EXPECT_EQ(module.Setting(Format), 0);
        EXPECT_EQ(module.Setting(Parity), 2);
        EXPECT_EQ(module.Setting(RadixActive), 0);
        EXPECT_EQ(module.Setting(DataRadix), 2);
    }
}

TEST_F(DmxSetup, DialogModesEndCodesAndTheSignalList)
{
    struct Case {
        int mode;
        int button;  // 0: the close box
        int result;
        bool stored;
        bool rebuilt;
    };
    // Whether settings are stored depends on the button, but the signal list follows the mode:
    // mode 0 rebuilds it even when the dialog is just closed, and mode 1 never does here. Cancel
    // and the close box both give 2.
    const Case cases[] = {{0, 1045, 1, true, true},  {0, 1044, 0, true, true}, {1, 1042, 3, true, false},
                          {1, 1046, 2, false, false}, {0, 0, 2, false, true}};
    for (const Case& c : cases) {
        module.ResetSettings();
        // Emptied before each run, so a count of 1 can only come from this run's rebuild.
        module.Signals().RemoveAll();
        // The first function blocks in the modal dialog; the second works on that dialog while it
        // is open and has to end it.
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CSetupWizardDlg&>(w);
                                        EXPECT_EQ(dialog.Button(1042)->isVisible(), c.mode != 0);
                                        EXPECT_EQ(dialog.Button(1044)->isVisible(), c.mode == 0);
                                        EXPECT_EQ(dialog.Button(1045)->isVisible(), c.mode == 0);
                                        // Index 1 in both lists differs from the reset value 0, so
                                        // the settings show whether the button stored them.
                                        dialog.Controls().channel->setCurrentIndex(1);
                                        dialog.Controls().decoding->setCurrentIndex(1);
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            dialog.close();
                                    });
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(module.Setting(Channel), c.stored ? 1 : 0) << c.button;
        EXPECT_EQ(module.Setting(Decoding), c.stored ? 1 : 0) << c.button;
        EXPECT_EQ(module.Signals().GetCount(), c.rebuilt ? 1 : 0) << c.button;
    }
    // A refused Next keeps the dialog open; Cancel then stores nothing.
    module.ResetSettings();
    CSetupWizardDlg dialog(module, 0);
    dialog.show();
    // The format goes first, because switching to it writes 1024 into the length and would replace
    // the 100 typed below.
    dialog.Controls().format->setCurrentIndex(1);
    dialog.Controls().channel->setCurrentIndex(1);
    dialog.Controls().length->setText(QStringLiteral("100"));
    dialog.Button(1045)->click();
    EXPECT_TRUE(dialog.isVisible());
    // The message list is not cleared in this test, so a single entry also shows that the five
    // runs above raised none.
    EXPECT_EQ(Texts(), std::vector<std::string>{kLengthMessage});
    dialog.Button(1046)->click();
    EXPECT_EQ(dialog.Result(), 2);
    EXPECT_EQ(module.Setting(Channel), 0);
}

TEST_F(DmxSetup, FormatDialogSetFlags)
{
    // SC has its flag set and Data does not, so one list opens on a radix and the other on
    // "Default".
    module.SetSetting(ScRadixSet, 1);
    module.SetSetting(ScRadix, 9);  // damaged: shown and kept as hexadecimal
    module.SetSetting(DataRadixSet, 0);
    CDmxFormatDlg dialog(module);
    EXPECT_EQ(Child<QComboBox>(dialog, 1073)->currentText(), "Hexadecimal");
    // The damaged value is already replaced when the dialog is built, before any OK.
    EXPECT_EQ(module.Setting(ScRadix), 2);
    EXPECT_EQ(Child<QComboBox>(dialog, 1075)->currentText(), "Default");
    for (int fixed : {1064, 1065, 1066, 1067, 1072, 1074})
        EXPECT_FALSE(Child<QComboBox>(dialog, fixed)->isEnabled()) << fixed;
    // Choosing an entry other than "Default" has to set the Data flag as well as the radix.
    Child<QComboBox>(dialog, 1075)->setCurrentIndex(1);
    dialog.Colour(0)->SetColor(0x102030);
    dialog.OnOk();
    EXPECT_EQ(module.Setting(DataRadixSet), 1);
    EXPECT_EQ(module.Setting(DataRadix), 1);
    EXPECT_EQ(module.Setting(BreakColor), 0x102030);
    CBusCodeQuery q;
    module.Interface().GetDisplayRadixEx(&q);
    // The index is the radix: SC counts under 2, the corrected value, and Data under 1, the one
    // just chosen.
    EXPECT_EQ(q.m_nCount[2], 1);  // SC
    EXPECT_EQ(q.m_nCount[1], 1);  // Data

    // "Default" in the SC list clears its flag: the second form no longer counts SC.
    CDmxFormatDlg second(module);
    second.OnDefault();
    EXPECT_EQ(second.Colour(0)->GetColor(), 0x75AF4Cu);
    // Data is chosen again after Default, so that only SC ends up without its flag.
    Child<QComboBox>(second, 1075)->setCurrentIndex(1);
    second.OnOk();
    EXPECT_EQ(module.Setting(ScRadixSet), 0);
    // A new query object, so the counts of the first one cannot carry over.
    CBusCodeQuery q2;
    module.Interface().GetDisplayRadixEx(&q2);
    EXPECT_EQ(q2.m_nCount[2], 0);
    EXPECT_EQ(q2.m_nCount[1], 1);
    // The counts alone do not say which kind is meant; the list shows that the one left is Data.
    EXPECT_EQ(testsignals::RadixKindLists(module.Interface(), true)[1], std::vector<uint16_t>{kind::Data});
}

TEST_F(DmxSetup, HelpFilesByLanguage)
{
    // The separators differ between the languages and are compared as they are. Language 3 has no
    // folder of its own here and gets the English one.
    const struct {
        int language;
        const char* part;
    } cases[] = {{0, "//Help//Eng//"}, {1, "//Help/Si//"}, {2, "//Help/Tr//"}, {3, "//Help//Eng//"}};
    for (const auto& c : cases) {
        // Changed after the module was attached, so the path has to follow the record's current
        // language at each call.
        record->Record().m_nLanguage = c.language;
        // Only the end is compared, which leaves the folder in front of it open; the flag chooses
        // between the two file names.
        EXPECT_TRUE(DmxHelpPath(module, false).ends_with(std::string(c.part) + "DMX512Module.chm")) << c.language;
        EXPECT_TRUE(DmxHelpPath(module, true).ends_with(std::string(c.part) + "DMX512ModuleEx.chm")) << c.language;
    }
}
