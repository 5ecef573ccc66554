// modbusmod's setup sheet and setup dialog on real widgets, offscreen: the
// baud range, the mode and parity rules, "Auto" on generated captures, the
// pages' OK and Default, the dialog's button sets, result codes and group
// lists, and the signal list after every run.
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

#include "modbus_setup.h"
#include "testsignals/modbus_signal.h"
#include "testsignals/trace_record.h"

using namespace modbusmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// A Modbus ASCII line at 9600 baud sampled at 1.92 MHz on channels 0 and 1
// ("A" carries characters, "B" stays idle); characters 0 leaves both idle.
testsignals::SignalTrace Capture(int characters)
{
    // 1.92 MHz over 9600 baud gives 200 samples per bit, the bit time the "Auto" test expects to
    // be measured.
    testsignals::ModbusSignal gen({1.92e6, 9600, false, 0, true, false});
    gen.IdleBits(20);
    if (characters)
        gen.Characters(std::string(static_cast<size_t>(characters), 'U'), 1);
    gen.IdleBits(20);
    testsignals::SignalTrace trace = gen.Finish(gen.Position() + 100);
    // No edge is added to this line, so channel 1 has nothing to measure even when channel 0
    // carries characters.
    trace.channels.push_back(testsignals::ChannelLine(true).Transitions());
    return trace;
}

// Runs each test against the library's single module instance. Its settings, list page and signals
// outlive a test, so TearDown has to put them back or the next test starts from changed values.
class ModbusSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages go into a vector, where a test can count them and read their text. The handler
        // that was installed before is kept for TearDown.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& m) { messages.push_back(m); });
        previousHelp = busui::SetHelpOpener([](const std::string&) {});
        InstallModbusSetup();
        Attach(Capture(40));
    }
    void TearDown() override
    {
        // ResetSettings keeps WizardMode, so a test that depends on the dialog's buttons sets the
        // mode itself.
        module.ResetSettings();
        module.ListPage().Reset();
        module.Signals().RemoveAll();
        // The installed handler captures this fixture and must not stay behind once the fixture is
        // destroyed.
        busui::SetSetupMessageHandler(previous);
        busui::SetHelpOpener(previousHelp);
    }
    // Replaces the capture. The assignment frees the previous record, so the new one has to be
    // attached before the module is used again. The module reads through this pointer: the
    // language test changes the record after attaching and expects the change to be seen.
    void Attach(const testsignals::SignalTrace& trace)
    {
        record = std::make_unique<testsignals::TraceRecord>(trace);
        record->Channel(0).m_strName = "A";
        record->Channel(1).m_strName = "B";
        // The range end is set to the trace length, so the range reaches the end of the capture.
        record->Record().m_nRangeEnd = static_cast<uint32_t>(trace.length);
        module.AttachBusRecord(&record->Record());
    }
    // A copy of all 448 bytes, gaps between fields included, so comparing two copies also shows a
    // write outside the known fields.
    std::vector<uint8_t> Block() const { return {module.settingsBlock, module.settingsBlock + kSettingsSize}; }
    // The sheet with page index shown (the pages before it stay unopened).
    void Open(CMODSheet& sheet, int page)
    {
        // The page is chosen before show(), otherwise page 0 would be opened as well and its
        // values applied on OK.
        sheet.SetActivePage(page);
        sheet.show();
    }
    busui::CSetupPage& Page(CMODSheet& sheet, int i) { return *sheet.Page(i); }

    // The slots answer for the module of the library.
    ModbusModule& module = ModbusModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
    busui::HelpOpener previousHelp;
};

} // namespace

TEST_F(ModbusSetup, SheetCaptionPagesAndButtons)
{
    CMODSheet sheet(module);
    Open(sheet, 0);
    EXPECT_EQ(sheet.windowTitle().toStdString(), "PROTOCOL ANALYZER ModBus");
    ASSERT_EQ(sheet.PageCount(), 3);
    EXPECT_EQ(Page(sheet, 0).Caption(), "Configuration");
    EXPECT_EQ(Page(sheet, 1).Caption(), "Packet");
    EXPECT_EQ(Page(sheet, 2).Caption(), "Data Format");
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    EXPECT_TRUE(sheet.Button(busui::kIdDefault)->isEnabled());
    EXPECT_EQ(sheet.Button(busui::kIdHelp)->text(), "Help");
}

// Both limits are inclusive: 1200 and 19200000 pass, one below or above is refused, and so is an
// empty text.
TEST_F(ModbusSetup, SheetBaudRangeOnOk)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"1199", false}, {"1200", true}, {"19200000", true}, {"19200001", false}, {"", false}};
    for (const Case& c : cases) {
        messages.clear();
        // 9600 is neither a typed value nor the 19200 shown after a refusal, so the stored rate
        // tells whether OK wrote it.
        module.SetSetting(BaudRate, 9600);
        module.SetSetting(ParityMode, 0);
        module.SetSetting(InvertedLine, 0);
        CMODSheet sheet(module);
        Open(sheet, 0);
        auto* baud = Child<QComboBox>(Page(sheet, 0), 6007);
        // Parity and line inversion are changed along with the rate to show how far a refused OK
        // got. InvertedLine must still be 0 right after the refusal, while ParityMode is checked
        // only after Cancel.
        Child<QComboBox>(Page(sheet, 0), 1007)->setCurrentIndex(1);
        Child<QCheckBox>(Page(sheet, 0), 1012)->setChecked(true);
        baud->lineEdit()->clear();
        // Real key events go through the edit as a user's typing does; for the empty case nothing
        // is typed and the cleared edit stays empty.
        QTest::keyClicks(baud->lineEdit(), c.typed);
        sheet.OnOk();
        EXPECT_EQ(sheet.isVisible(), !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(messages.empty()) << c.typed;
            EXPECT_EQ(module.Setting(BaudRate), std::atol(c.typed));
            EXPECT_EQ(module.Setting(InvertedLine), 1);
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0].text, "Please enter a number between 1200 and 19200000!");
            EXPECT_EQ(messages[0].caption, module.App().GetAppName());
            // The refused text gives way to the default rate, not to the stored 9600.
            EXPECT_EQ(baud->currentText(), "19200");
            // Nothing after the baud rate was stored; Cancel then puts back what was.
            EXPECT_EQ(module.Setting(BaudRate), 9600);
            EXPECT_EQ(module.Setting(InvertedLine), 0);
            sheet.reject();
            EXPECT_EQ(module.Setting(ParityMode), 0) << c.typed;
        }
    }
}

// The mode decides the check boxes: ASCII (0) has the LRC box and the fixed end format, RTU (1)
// the CRC box. Parity alone decides the stop-bit list, which is visible for none (2). So mode 1
// with parity 2 shows the CRC box and the stop bits.
TEST_F(ModbusSetup, ModeAndParityRules)
{
    struct Case {
        int mode;
        int parity;
        bool lrc, crc, fixedEnd, stop;
    };
    const Case cases[] = {
        {0, 0, true, false, true, false},  {1, 0, false, true, false, false},
        {0, 2, true, false, true, true},   {1, 1, false, true, false, false},
        {1, 2, false, true, false, true},
    };
    for (const Case& c : cases) {
        CMODSheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        Child<QComboBox>(page, 1009)->setCurrentIndex(c.mode);
        Child<QComboBox>(page, 1007)->setCurrentIndex(c.parity);
        EXPECT_EQ(Child<QCheckBox>(page, 7017)->isVisible(), c.lrc) << c.mode << c.parity;
        // Visibility and enabling are checked separately, since the box that does not apply must
        // be both hidden and disabled.
        EXPECT_EQ(Child<QCheckBox>(page, 7017)->isEnabled(), c.lrc);
        EXPECT_EQ(Child<QCheckBox>(page, 1010)->isVisible(), c.crc);
        EXPECT_EQ(Child<QCheckBox>(page, 1010)->isEnabled(), c.crc);
        EXPECT_EQ(Child<QCheckBox>(page, 7019)->isEnabled(), c.fixedEnd);
        EXPECT_EQ(Child<QComboBox>(page, 1105)->isVisible(), c.stop);
        // "CRC Parity" takes the place of "LRC Parity".
        EXPECT_EQ(Child<QCheckBox>(page, 1010)->geometry(), Child<QCheckBox>(page, 7017)->geometry());
    }
}

TEST_F(ModbusSetup, AutoShowsTheMeasuredRateOrZero)
{
    struct Case {
        int characters;
        int channel;
        bool measured;
    };
    // Channel 1 is idle: no transitions in the window.
    const Case cases[] = {{40, 0, true}, {0, 0, false}, {40, 1, false}};
    for (const Case& c : cases) {
        Attach(Capture(c.characters));
        // Set before the sheet is built, so that the setup page starts on this channel.
        module.SetSetting(Channel, c.channel);
        CMODSheet sheet(module);
        Open(sheet, 0);
        QWidget& page = Page(sheet, 0);
        // click() emits clicked as a user's click does, while setChecked() would emit toggled
        // alone.
        Child<QCheckBox>(page, 1017)->click();
        auto* shown = Child<QLabel>(page, 1015);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(Child<QComboBox>(page, 6007)->isVisible());
        const long rate = shown->text().toLong();
        if (c.measured) {
            // A margin of 200 baud accepts a measured bit time of roughly 196 to 204 samples
            // around the true 200.
            EXPECT_NEAR(rate, 9600, 200) << shown->text().toStdString();
        } else {
            EXPECT_EQ(shown->text(), "0") << c.characters << " " << c.channel;
        }
        sheet.OnOk();
        EXPECT_EQ(module.Setting(AutoBaud), 1);
        // The number on the label is what gets stored, a 0 for a failed measurement included.
        EXPECT_EQ(module.Setting(DetectedBaudRate), rate);
        // Unchecked again: the list is back.
        CMODSheet again(module);
        Open(again, 0);
        // This sheet opens with AutoBaud stored as 1, so the same click now unchecks the box.
        Child<QCheckBox>(Page(again, 0), 1017)->click();
        EXPECT_TRUE(Child<QComboBox>(Page(again, 0), 6007)->isVisible());
        EXPECT_FALSE(Child<QLabel>(Page(again, 0), 1015)->isVisible());
        // The second sheet was not confirmed, so the setting is still 1. Left that way, the next
        // case's click would turn "Auto" off instead of on.
        module.SetSetting(AutoBaud, 0);
    }
}

TEST_F(ModbusSetup, DefaultResetsOnlyTheActivePage)
{
    // Entry 4 of the page table is the data field. Hiding it and giving it an odd colour makes the
    // effect of Default visible.
    module.ListPage().ShownOf(4) = 0;
    module.ListPage().ColourOf(4) = 0x123456;
    CMODSheet sheet(module);
    Open(sheet, 0);
    QWidget& setup = Page(sheet, 0);
    Child<QComboBox>(setup, 1009)->setCurrentIndex(1);
    Child<QCheckBox>(setup, 1012)->setChecked(true);
    // Opens the second page while the first holds unsaved changes, so both pages take part in the
    // later OK.
    sheet.SetActivePage(1);
    QWidget& packet = Page(sheet, 1);
    EXPECT_FALSE(Child<QCheckBox>(packet, 7003)->isChecked());
    sheet.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(packet, 7003)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1003)->GetColor(), 0x33CC33u);
    // The setup page kept its changes and the page's Default changes the controls only.
    EXPECT_EQ(Child<QComboBox>(setup, 1009)->currentIndex(), 1);
    EXPECT_EQ(module.ListPage().ShownOf(4), 0);
    sheet.OnOk();
    EXPECT_EQ(module.Setting(TransmissionMode), 1);
    EXPECT_EQ(module.Setting(InvertedLine), 1);
    EXPECT_EQ(module.ListPage().ShownOf(4), 1);
    EXPECT_EQ(module.ListPage().ColourOf(4), 0x33CC33u);

    // Default on the setup page.
    CMODSheet second(module);
    Open(second, 0);
    second.OnDefault();
    QWidget& page = Page(second, 0);
    EXPECT_EQ(Child<QComboBox>(page, 1009)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(page, 6007)->currentText(), "19200");
    EXPECT_FALSE(Child<QCheckBox>(page, 1012)->isChecked());
    // Going back to mode 0 must also apply the mode rule that brings the LRC box back.
    EXPECT_TRUE(Child<QCheckBox>(page, 7017)->isVisible());
    EXPECT_EQ(Child<busui::CColorButton>(page, 7010)->GetColor(), 0x2DBE73u);
}

TEST_F(ModbusSetup, OkAppliesOnlyOpenedPages)
{
    // None of these four values is a default, so a page that wrote its defaults without having
    // been opened would be noticed.
    module.SetSetting(CustomFormat, 1);
    module.SetSetting(FunctionRadix, 1);
    module.SetSetting(BaudRate, 4800);
    module.SetSetting(AddressColor, 0x010203);
    std::vector<uint8_t> before = Block();
    {
        // Only the packet page opened: the block stays as it was.
        CMODSheet sheet(module);
        Open(sheet, 1);
        // Clears the address entry, index 2. The packet page lives outside the settings block, so
        // this change shows in ListPage() while the block stays equal byte for byte.
        Child<QCheckBox>(Page(sheet, 1), 7013)->setChecked(false);
        sheet.OnOk();
        EXPECT_EQ(Block(), before);
        EXPECT_EQ(module.ListPage().ShownOf(2), 0);
    }
    {
        // Setup page too, the data-format page never shown.
        CMODSheet sheet(module);
        Open(sheet, 0);
        // The setup page has been opened and writes its controls back on OK, which must give the
        // same 4800; CustomFormat and FunctionRadix belong to the page left unopened.
        sheet.SetActivePage(1);
        sheet.OnOk();
        EXPECT_EQ(module.Setting(CustomFormat), 1);
        EXPECT_EQ(module.Setting(FunctionRadix), 1);
        EXPECT_EQ(module.Setting(BaudRate), 4800);
    }
    {
        // The data-format page: Default, then one base clicked.
        CMODSheet sheet(module);
        Open(sheet, 2);
        QWidget& page = Page(sheet, 2);
        EXPECT_TRUE(Child<QRadioButton>(page, 1020)->isChecked());  // Function: Decimal
        sheet.OnDefault();
        EXPECT_FALSE(Child<QCheckBox>(page, 1017)->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(page, 1014)->isEnabled());
        // Default cleared the custom-format box and so disabled the radio buttons. A disabled
        // button ignores click(), so the box has to be ticked before a base is chosen.
        Child<QCheckBox>(page, 1017)->click();
        Child<QRadioButton>(page, 1026)->click();  // Data: ASCII
        sheet.OnOk();
        EXPECT_EQ(module.Setting(CustomFormat), 1);
        EXPECT_EQ(module.Setting(DataRadix), 3);
        // Function was decimal (1) before; Default moved it to hex (2) and OK stored that along
        // with the one base clicked.
        EXPECT_EQ(module.Setting(FunctionRadix), 2);
    }
}

// Mode 1 is the dialog on its own with OK, mode 0 a step in a sequence with Back and Next. Default
// and Cancel appear in both.
TEST_F(ModbusSetup, DialogButtonSetsByMode)
{
    for (int mode : {0, 1}) {
        module.SetSetting(WizardMode, mode);
        CSetupWizardDlg dialog(module);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "PROTOCOL ANALYZER ModBus");
        EXPECT_EQ(dialog.Button(1028)->isVisible(), mode == 1);  // OK
        EXPECT_TRUE(dialog.Button(1029)->isVisible());          // Default
        EXPECT_EQ(dialog.Button(1030)->isVisible(), mode == 0);  // Back
        EXPECT_EQ(dialog.Button(1031)->isVisible(), mode == 0);  // Next
        EXPECT_TRUE(dialog.Button(1032)->isVisible());          // Cancel
        if (mode == 1) {
            EXPECT_EQ(dialog.Button(1028)->pos(), QPoint(290, 385));
            EXPECT_EQ(dialog.Button(1032)->pos(), QPoint(390, 385));
            EXPECT_EQ(dialog.Button(1029)->pos(), QPoint(490, 385));
        }
    }
}

// The result codes are 0 for Back, 1 for Next, 2 for Cancel or the close box and 3 for OK.
TEST_F(ModbusSetup, DialogResultsAndTheSignalListAfterEveryRun)
{
    struct Case {
        int mode;
        int button;  // 0: the close box
        const char* baud;
        int result;
        int64_t stored;
    };
    // Back stores a valid rate such as 9600, but with "500" it closes without a message and leaves
    // 19200 in place. Cancel and the close box store nothing.
    const Case cases[] = {
        {1, 1028, "4800", 3, 4800}, {0, 1031, "2400", 1, 2400}, {0, 1030, "500", 0, 19200},
        {0, 1030, "9600", 0, 9600}, {1, 1032, "4800", 2, 19200}, {1, 0, "4800", 2, 19200},
    };
    for (const Case& c : cases) {
        module.SetSetting(BaudRate, 19200);
        module.SetSetting(Channel, 0);
        module.Signals().RemoveAll();
        // The first function runs the dialog modally and blocks; the second acts on the open
        // dialog and has to close it, or the run would not return.
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CSetupWizardDlg&>(w);
                                        // The channel is changed in every case, so the rebuilt
                                        // signal list shows whether the dialog's choices were
                                        // taken.
                                        dialog.Controls().channel->setCurrentIndex(1);
                                        dialog.Controls().baud->setEditText(QString::fromLatin1(c.baud));
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            dialog.close();
                                    });
        EXPECT_EQ(result, c.result) << c.button << " " << c.baud;
        EXPECT_EQ(module.Setting(BaudRate), c.stored) << c.button << " " << c.baud;
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(module.Signals().GetCount(), 1);
        EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "ModBus");
        ASSERT_EQ(module.Signals().GetAt(0)->m_items.GetSize(), 1);
        // After result 2 the list is rebuilt with the old channel 0, otherwise with the chosen
        // channel 1.
        EXPECT_EQ(module.Signals().GetAt(0)->m_items[0]->m_nChannel, c.result == 2 ? 0 : 1);
    }
    // OK with a baud text out of range keeps the dialog open.
    module.SetSetting(WizardMode, 1);
    CSetupWizardDlg dialog(module);
    dialog.show();
    dialog.Controls().baud->setEditText(QStringLiteral("500"));
    dialog.Button(1028)->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please enter a number between 1200 and 19200000!");
    EXPECT_EQ(dialog.Controls().baud->currentText(), "19200");
}

TEST_F(ModbusSetup, DialogGroupListsAndTheirFormatBytes)
{
    module.SetSetting(FunctionRadix, 1);
    module.SetSetting(FunctionFormatSet, 1);
    module.SetSetting(DataRadix, 0);
    module.SetSetting(DataFormatSet, 1);
    // The radix is 0 (binary) for both LRC and Data, but LRC's format byte is clear. The dialog
    // must go by that byte first and show "Default" for LRC, "Binary" for Data.
    module.SetSetting(LrcRadix, 0);
    module.SetSetting(LrcFormatSet, 0);
    module.SetSetting(WizardMode, 1);
    CSetupWizardDlg dialog(module);
    dialog.show();
    EXPECT_EQ(Child<QComboBox>(dialog, 1024)->currentText(), "Decimal");  // Function
    EXPECT_EQ(Child<QComboBox>(dialog, 1027)->currentText(), "Binary");   // Data
    EXPECT_EQ(Child<QComboBox>(dialog, 1022)->currentText(), "Default");  // LRC: its byte clear
    // These lists offer a single entry and are disabled, so they cannot change a setting.
    for (int fixed : {1018, 1023, 1021, 1026}) {
        EXPECT_FALSE(Child<QComboBox>(dialog, fixed)->isEnabled());
        EXPECT_EQ(Child<QComboBox>(dialog, fixed)->count(), 1);
    }
    // Entries 0 to 3 are the radix values themselves and 4 is "Default", which clears the format
    // byte without touching the radix.
    Child<QComboBox>(dialog, 1027)->setCurrentIndex(4);  // Data: "Default"
    Child<QComboBox>(dialog, 1025)->setCurrentIndex(3);  // End: ASCII
    dialog.OnOk();
    EXPECT_EQ(dialog.Result(), 3);
    EXPECT_EQ(module.Setting(DataFormatSet), 0);
    EXPECT_EQ(module.Setting(DataRadix), 0);  // the radix stays
    EXPECT_EQ(module.Setting(EndFormatSet), 1);
    EXPECT_EQ(module.Setting(EndRadix), 3);
    // The second form leaves the data kinds out of every list.
    const auto lists = testsignals::RadixKindLists(module.Interface(), true);
    for (const auto& list : lists)
        for (uint16_t k : list)
            EXPECT_TRUE(k != kind::Data7 && k != kind::Data8) << k;
    EXPECT_EQ(lists[3], std::vector<uint16_t>{kind::End});
    EXPECT_EQ(lists[1], (std::vector<uint16_t>{kind::Function7, kind::Function8}));

    // Default in the dialog: every group list on "Default".
    CSetupWizardDlg again(module);
    again.OnDefault();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(again.GroupList(i)->currentIndex(), busui::kBaseDefault);
}

TEST_F(ModbusSetup, HelpFilesByLanguage)
{
    // Language 3 has no folder of its own and falls back to English, with a single slash before
    // "Eng" where language 0 has two.
    for (int language : {0, 1, 2, 3}) {
        record->Record().m_nLanguage = language;
        // The flag picks the help file: false for the sheet's, true for the dialog's. The folder
        // part is the same for both.
        const std::string sheet = ModbusHelpPath(module, false), dialog = ModbusHelpPath(module, true);
        const char* part = language == 0 ? "//Help//Eng//" : language == 1 ? "//Help/Si//"
                         : language == 2 ? "//Help/Tr//" : "//Help/Eng//";
        EXPECT_TRUE(sheet.ends_with(std::string(part) + "ModModule.chm")) << sheet;
        EXPECT_TRUE(dialog.ends_with(std::string(part) + "ModModuleEx.chm")) << dialog;
    }
}
