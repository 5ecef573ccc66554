// onewiremod's setup sheet and setup dialog on real widgets, offscreen: the
// speed list's fields and pictures, the three range edits with the module's
// messages, the empty-field rules (a refused press writes nothing), the pages'
// OK, Default and Cancel, the dialog's modes, end codes, base list and signal
// list, the texts by language and the help paths.
#include <gtest/gtest.h>

#include "setup_gui_fixture.h"
#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "onewire_setup.h"
#include "testsignals/trace_record.h"

using namespace onewire;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Each test starts from a module attached to a two-channel trace with its settings reset. The
// channels are named A and B, so the tests that pick channel index 1 have a second channel to
// pick.
class OneWireSetup : public busui::testing::SetupWindowTest<OneWireModule> {
protected:
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        InstallOneWireSetup();
        Attach(testsignals::SignalTrace{100, 1e6, {{0}, {0}}}, {"A", "B"});
        module.ResetSettings();
    }
    void TearDown() override
    {
        // The settings table marks IgnorePresenceHigh and WizardMode as kept on reset, so the
        // ResetSettings call in SetUp does not bring them back. They are zeroed by hand here;
        // otherwise a test that ticks the box or runs the dialog in mode 1 could hand its value on
        // to the next test.
        SetupWindowTest::TearDown();
        module.SetSetting(IgnorePresenceHigh, 0);
        module.SetSetting(WizardMode, 0);
    }
    // The cast is unchecked: it holds only while page 0 of the sheet is the configuration page,
    // C1WireSetupPage1.
    OneWireLineControls& Page(C1WireSetupSheet& sheet) { return static_cast<C1WireSetupPage1&>(*sheet.Page(0)).Controls(); }
};

} // namespace

TEST_F(OneWireSetup, SpeedListSwitchesFieldsAndPictures)
{
    struct Case {
        const char* speed;
        bool standardOn, highOn;
        int picture;
    };
    // The order matters. The sheet opens on Standard, and a QComboBox reports a change only when
    // its index really changes, so the table starts with High and comes back to Standard last.
    // With Standard first, that step would show the opening state and not a switch.
    const Case cases[] = {
        {"High(0.2 us)", false, true, kHighPicture},
        {"Auto", true, true, kAutoPicture},
        {"Standard(1 us)", true, false, kStandardPicture},
    };
    C1WireSetupSheet sheet(module);
    Open(sheet, 0);
    QWidget& page = *sheet.Page(0);
    OneWireLineControls& c = Page(sheet);
    auto* speed = Child<QComboBox>(page, 1272);
    ASSERT_EQ(speed->count(), 3);
    EXPECT_EQ(c.shownPicture, kStandardPicture);
    // The static keeps the size of the Auto picture it was first given.
    const QSize size = SamplePointPicture(kAutoPicture).size();
    // One grab for each case in table order: seen[0] is High, seen[1] is Auto and seen[2] is
    // Standard.
    std::vector<QImage> seen;
    for (const Case& k : cases) {
        speed->setCurrentIndex(speed->findText(QString::fromLatin1(k.speed)));
        // These three ids belong to the standard sample point and the three in the next loop to
        // the high one. Auto uses both groups, so it is the one case where all six widgets are
        // enabled.
        for (int id : {1065, 1073, 1069})
            EXPECT_EQ(Child<QWidget>(page, id)->isEnabled(), k.standardOn) << k.speed << " " << id;
        for (int id : {1074, 1078, 1079})
            EXPECT_EQ(Child<QWidget>(page, id)->isEnabled(), k.highOn) << k.speed << " " << id;
        EXPECT_EQ(c.shownPicture, k.picture) << k.speed;
        // The size must hold for the wider Standard picture too. As the grabs then share one size,
        // a difference between two of them further down comes from what is drawn and not from the
        // dimensions.
        EXPECT_EQ(Child<busui::CBitmapStatic>(page, 1671)->size(), size);
        seen.push_back(Child<busui::CBitmapStatic>(page, 1671)->grab().toImage());
    }
    // On screen the three speeds look different.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    // The pictures are ours: white around a drawn slot; the Auto one is the narrower.
    EXPECT_LT(SamplePointPicture(kAutoPicture).width(), SamplePointPicture(kStandardPicture).width());
    EXPECT_NE(SamplePointPicture(kStandardPicture), SamplePointPicture(kHighPicture));
    EXPECT_EQ(SamplePointPicture(kHighPicture).pixelColor(0, 0), QColor(Qt::white));
}

// Types each value key by key and checks the text left in the edit. For "121" the keys give 1, 12
// and then 121, which is above 120, so the message comes at the third key and the default 30
// replaces the text. In "3a2" the letter is dropped without a message, which leaves 32, still
// within 1 to 32.
TEST_F(OneWireSetup, RangeEditsRefuseWithTheModulesMessages)
{
    struct Case {
        int id;
        const char* typed;
        const char* message;  // nullptr: accepted
        const char* shown;
    };
    // The texts are compared exactly: the two sample point messages have a blank before the
    // exclamation mark and the length message has none.
    const Case cases[] = {
        {1065, "121", "Please enter a number between 1 and 120 !", "30"},
        {1065, "120", nullptr, "120"},
        {1065, "0", "Please enter a number between 1 and 120 !", "30"},
        {1074, "17", "Please enter a number between 1 and 16 !", "4"},
        {1074, "16", nullptr, "16"},
        {1063, "33", "Please enter a number between 1 and 32!", "8"},
        {1063, "32", nullptr, "32"},
        {1063, "3a2", nullptr, "32"},
    };
    // Speed 2 is Auto, which enables both sample point edits. At any other speed one of 1065 and
    // 1074 would be disabled and its rows could not be typed.
    module.SetSetting(Speed, 2);
    C1WireSetupSheet sheet(module);
    Open(sheet, 0);
    QWidget& page = *sheet.Page(0);
    for (const Case& c : cases) {
        messages.clear();
        auto* edit = Child<QLineEdit>(page, c.id);
        // Emptying the edit from code raises no message, so whatever is collected afterwards comes
        // from the keys. Erasing by Backspace, at the end of this test, is different: there the
        // empty edit counts as 0 and is refused.
        edit->clear();
        const std::string typed = c.typed;
        for (size_t i = 0; i < typed.size(); ++i) {
            QTest::keyClick(edit, typed[i]);
            // The message comes at the key that made the value wrong, not before.
            if (c.message && i + 1 < typed.size()) {
                EXPECT_TRUE(messages.empty()) << c.id << " " << c.typed << " at " << i;
            }
        }
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.id << " " << c.typed;
        if (c.message) {
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.id;
            EXPECT_EQ(messages[0].caption, "onewiremod");
            // The default that was put back is left selected and focused, so the next key replaces
            // it instead of adding a digit to it.
            EXPECT_EQ(edit->selectedText().toStdString(), c.shown);
            EXPECT_EQ(sheet.focusWidget(), edit);
        } else {
            EXPECT_TRUE(messages.empty()) << c.id << " " << c.typed;
        }
    }
    // Erasing the last digit is the value 0: the message and the default at once.
    messages.clear();
    auto* length = Child<QLineEdit>(page, 1063);
    length->setText(QStringLiteral("5"));
    length->end(false);
    QTest::keyClick(length, Qt::Key_Backspace);
    EXPECT_EQ(length->text(), "8");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please enter a number between 1 and 32!"});
}

// An empty sample point stops OK only when the chosen speed uses it: Standard needs the first,
// High the second and Auto both. An empty length stops it at each speed tried here. A refusal
// shows no message; it puts the default into the needed field that was empty and keeps the sheet
// open.
TEST_F(OneWireSetup, EmptyFieldsAtOk)
{
    struct Case {
        int speed;
        const char* standard;
        const char* high;
        const char* length;
        bool accepted;
        const char* standardShown;
        const char* highShown;
        const char* lengthShown;
        // Read only for accepted rows, since a refused row compares the whole block instead. An
        // empty field that the speed does not use is stored as 0, below its range of at least 1;
        // Checked answers such a value with the field's default, while Setting returns the 0
        // itself.
        int standardStored, highStored;
    };
    // In the third row Auto finds both sample points empty and fills both in one press, with 30
    // and 4. In the fourth row High accepts an empty standard point, so its edit stays empty and 0
    // is stored beside the 5.
    const Case cases[] = {
        {0, "31", "", "9", true, "31", "", "9", 31, 0},
        {2, "31", "", "9", false, "31", "4", "9", 0, 0},
        {2, "", "", "9", false, "30", "4", "9", 0, 0},
        {1, "", "5", "9", true, "", "5", "9", 0, 5},
        {0, "", "5", "9", false, "30", "5", "9", 0, 0},
        {0, "31", "5", "", false, "31", "5", "8", 0, 0},
        // The sample points are looked at first: the length is not refilled yet.
        {1, "31", "", "", false, "31", "4", "", 0, 0},
    };
    for (const Case& c : cases) {
        messages.clear();
        // An accepted row writes the block, so each row begins from the defaults again, and the
        // snapshot is taken after the reset and before the sheet can write anything.
        module.ResetSettings();
        const std::vector<uint8_t> before = Block();
        C1WireSetupSheet sheet(module);
        Open(sheet, 0);
        OneWireLineControls& p = Page(sheet);
        p.channel->setCurrentIndex(1);
        // The list index is also the stored value: 0 Standard, 1 High, 2 Auto. That is why the
        // same number is compared with the Speed setting below.
        p.speed->setCurrentIndex(c.speed);
        p.colour[2]->SetColor(0x0A0B0C);
        // Setting the text from code does not run the checks made on typed keys, so an empty or
        // unusual field reaches OK just as the row gives it.
        p.standard->setText(QString::fromLatin1(c.standard));
        p.high->setText(QString::fromLatin1(c.high));
        p.length->setText(QString::fromLatin1(c.length));
        sheet.OnOk();
        const std::string label = std::to_string(c.speed) + " '" + c.standard + "' '" + c.high + "' '" + c.length + "'";
        EXPECT_TRUE(messages.empty()) << label;
        EXPECT_EQ(p.standard->text().toStdString(), c.standardShown) << label;
        EXPECT_EQ(p.high->text().toStdString(), c.highShown) << label;
        EXPECT_EQ(p.length->text().toStdString(), c.lengthShown) << label;
        EXPECT_EQ(sheet.isVisible(), !c.accepted) << label;
        if (!c.accepted) {
            // A refused OK writes nothing: not the channel, speed or colours either.
            EXPECT_EQ(Block(), before) << label;
            continue;
        }
        EXPECT_EQ(module.Setting(StandardSamplePoint), c.standardStored) << label;
        EXPECT_EQ(module.Setting(HighSamplePoint), c.highStored) << label;
        EXPECT_EQ(module.Setting(DataLength), 9) << label;
        EXPECT_EQ(module.Setting(Channel), 1) << label;
        EXPECT_EQ(module.Setting(Speed), c.speed) << label;
        EXPECT_EQ(module.Setting(DataColor), 0x0A0B0C) << label;
    }
}

// A paste is handled like a row of key presses, so it can neither bring in a letter nor leave a
// number outside the range in the edit.
TEST_F(OneWireSetup, PastedTextMeetsTheChecksOfTypedText)
{
    QApplication::clipboard()->setText("999");
    // Reads the text back because a platform may offer no working clipboard; the test is then
    // skipped and does not fail.
    if (QApplication::clipboard()->text() != QStringLiteral("999"))
        GTEST_SKIP() << "no clipboard on this platform";
    module.ResetSettings();
    C1WireSetupSheet sheet(module);
    Open(sheet, 0);
    OneWireLineControls& p = Page(sheet);
    // "999" over the length: 9 passes, 99 is above 32 and puts back 8
    p.length->setFocus();
    p.length->selectAll();
    QTest::keyClick(p.length, Qt::Key_V, Qt::ControlModifier);
    // The paste ends at the refused digit. Had the last 9 still been entered, the edit would show
    // 9 or 89 and not the default 8.
    EXPECT_EQ(p.length->text(), "8");
    EXPECT_EQ(messages.size(), 1u);
    // "x7" over a sample point: the letter is refused as its key would be
    QApplication::clipboard()->setText("x7");
    p.standard->setFocus();
    p.standard->selectAll();
    QTest::keyClick(p.standard, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(p.standard->text(), "7");
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(module.Setting(DataLength), 8);
    EXPECT_EQ(module.Setting(StandardSamplePoint), 7);
}

// Visits the three pages, changes values on each and compares the whole block afterwards. The
// pages must be opened first, because OK leaves the values of an unopened page alone.
TEST_F(OneWireSetup, SheetOkStoresEveryPageExactly)
{
    // Hiding row 1 first makes its box on the packet page start unticked, so ticking it below is a
    // real change that OK has to store.
    module.ListPage().ShownOf(1) = 0;
    // A copy of the block from before the sheet. The fields listed in the stored table are patched
    // into it later, so the final comparison also catches a write to a byte that no listed field
    // covers.
    std::vector<uint8_t> expected = Block();
    C1WireSetupSheet sheet(module);
    Open(sheet, 2);
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    OneWireLineControls& p = Page(sheet);
    // What the page shows of the block.
    EXPECT_EQ(p.channel->currentText(), "A");
    EXPECT_EQ(p.speed->currentText(), "Standard(1 us)");
    EXPECT_EQ(p.order->currentText(), "MSB->LSB");
    EXPECT_EQ(p.standard->text(), "30");
    EXPECT_EQ(p.high->text(), "4");
    EXPECT_EQ(p.length->text(), "8");
    EXPECT_EQ(p.colour[0]->GetColor(), 0xB074D9u);
    p.channel->setCurrentIndex(1);
    p.speed->setCurrentIndex(2);
    p.order->setCurrentIndex(1);
    p.standard->setText(QStringLiteral("45"));
    p.high->setText(QStringLiteral("7"));
    p.length->setText(QStringLiteral("12"));
    p.ignorePresence->setChecked(true);
    // Three different colours, so two swapped buttons would show up: 0x200000 belongs to the reset
    // pulse, 0x200001 to the presence pulse and 0x200002 to the data.
    for (int i = 0; i < 3; ++i)
        p.colour[i]->SetColor(0x200000u + static_cast<uint32_t>(i));
    QWidget& packet = *sheet.Page(1);
    EXPECT_FALSE(Child<QCheckBox>(packet, 1481)->isChecked());
    Child<QCheckBox>(packet, 1481)->setChecked(true);
    Child<QCheckBox>(packet, 1478)->setChecked(false);
    Child<busui::CColorButton>(packet, 1482)->SetColor(0x030303);
    QWidget& format = *sheet.Page(2);
    // This box must be clicked before the base is chosen: the radio buttons are disabled until it
    // is ticked, and click() on a disabled button does nothing. Button 1192 then stands for
    // DataRadix 3.
    Child<QCheckBox>(format, 1179)->click();
    EXPECT_TRUE(Child<QRadioButton>(format, 1183)->isEnabled());
    Child<QRadioButton>(format, 1192)->click();
    sheet.OnOk();
    ASSERT_FALSE(sheet.isVisible());
    const struct {
        int field;
        int64_t value;
    } stored[] = {{Channel, 1},          {Speed, 2},           {BitOrder, 1},        {StandardSamplePoint, 45},
                  {HighSamplePoint, 7},  {DataLength, 12},     {IgnorePresenceHigh, 1}, {ResetPulseColor, 0x200000},
                  {PresencePulseColor, 0x200001}, {DataColor, 0x200002}, {RadixActive, 1}, {DataRadix, 3}};
    for (const auto& s : stored)
        kCodec.SetInt(expected.data(), s.field, s.value);
    EXPECT_EQ(Block(), expected);
    EXPECT_EQ(module.ListPage().ShownOf(0), 0);
    EXPECT_EQ(module.ListPage().ShownOf(1), 1);
    EXPECT_EQ(module.ListPage().ColourOf(1), 0x030303u);
}

// Default acts on the open page's controls and leaves the block alone until OK. The first sheet
// opens only the data format page, so the sample point of 50 survives its Default and its OK.
TEST_F(OneWireSetup, DefaultPerPageAndUnopenedPages)
{
    module.SetSetting(RadixActive, 1);
    module.SetSetting(DataRadix, 0);
    module.SetSetting(StandardSamplePoint, 50);
    C1WireSetupSheet sheet(module);
    Open(sheet, 2);
    QWidget& format = *sheet.Page(2);
    EXPECT_TRUE(Child<QRadioButton>(format, 1183)->isChecked());
    // Default turns the base choice off as well as moving it from 0 back to 2, so button 1190 is
    // checked while the four radio buttons are disabled.
    sheet.OnDefault();
    EXPECT_TRUE(Child<QRadioButton>(format, 1190)->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(format, 1179)->isChecked());
    for (int id : {1183, 1188, 1190, 1192})
        EXPECT_FALSE(Child<QRadioButton>(format, id)->isEnabled()) << id;
    // The configuration page was never opened: OK leaves its values as they were.
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(module.Setting(RadixActive), 0);
    EXPECT_EQ(module.Setting(DataRadix), 2);
    EXPECT_EQ(module.Setting(StandardSamplePoint), 50);

    // Default on the configuration page.
    C1WireSetupSheet again(module);
    Open(again, 0);
    OneWireLineControls& p = Page(again);
    // Moves the controls away from their defaults first, so that the checks after Default cannot
    // pass on values that were there from the start.
    p.channel->setCurrentIndex(1);
    p.speed->setCurrentIndex(1);
    p.length->setText(QStringLiteral("20"));
    p.ignorePresence->setChecked(true);
    p.colour[1]->SetColor(0x111111);
    again.OnDefault();
    EXPECT_EQ(p.channel->currentIndex(), 0);
    EXPECT_EQ(p.speed->currentIndex(), 0);
    EXPECT_EQ(p.standard->text(), "30");
    EXPECT_EQ(p.high->text(), "4");
    EXPECT_EQ(p.length->text(), "8");
    EXPECT_FALSE(p.ignorePresence->isChecked());
    // Follows from the speed going back to Standard, which does not use the high sample point:
    // Default has to refresh the enabled fields and the picture too, not just the values.
    EXPECT_FALSE(p.high->isEnabled());
    EXPECT_EQ(p.shownPicture, kStandardPicture);
    EXPECT_EQ(p.colour[1]->GetColor(), 0xCC33CCu);
    // Nothing stored until OK.
    EXPECT_EQ(module.Setting(StandardSamplePoint), 50);
}

TEST_F(OneWireSetup, SheetSlotCancelAndOk)
{
    const std::vector<uint8_t> before = Block();
    // ShowSetupSheet blocks until the sheet closes, so the second function works on the open
    // window from inside the modal run. The refused OK before Cancel shows that neither press
    // leaves a trace: the result is 2 and the block is unchanged.
    const int cancelled = RunModal([&] { return module.ShowSetupSheet(); },
                                   [&](QWidget& w) {
                                       auto& sheet = static_cast<C1WireSetupSheet&>(w);
                                       Page(sheet).channel->setCurrentIndex(1);
                                       Page(sheet).length->clear();
                                       sheet.OnOk();  // refused: the length is refilled
                                       sheet.Button(busui::kIdCancel)->click();
                                   });
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(Block(), before);
    const int ok = RunModal([&] { return module.ShowSetupSheet(); },
                            [&](QWidget& w) {
                                auto& sheet = static_cast<C1WireSetupSheet&>(w);
                                Page(sheet).length->setText(QStringLiteral("12"));
                                sheet.OnOk();
                            });
    EXPECT_EQ(ok, 1);
    // The full propagation: the Data row takes the length.
    EXPECT_EQ(module.Items()[4].bits, 12);
}

TEST_F(OneWireSetup, SheetTextsByLanguage)
{
    struct Case {
        int language;
        const char* title;
        const char* pages[3];
        const char* buttons[4];
        const char* speed;
    };
    const Case cases[] = {
        {0, "PROTOCOL ANALYZER 1-WIRE ", {"Configuration", "Packet", "Data Format"}, {"OK", "Cancel", "Help", "Default"},
         "Standard(1 us)"},
        {1, "协议分析仪 1-WIRE ", {"配置", "数据包", "数据格式"}, {"确定", "取消", "帮助", "默认"}, "标准(1 us)"},
        {2, "協議分析儀 1-WIRE ", {"配置", "數據包", "數據格式"}, {"確定", "取消", "說明", "預設"}, "標準(1 us)"},
    };
    for (const Case& c : cases) {
        // The language is set before the sheet is built, and a new sheet is made for each case, so
        // that its titles, tabs and buttons are loaded in that language.
        record->Record().m_nLanguage = c.language;
        C1WireSetupSheet sheet(module);
        Open(sheet, 0);
        EXPECT_EQ(sheet.windowTitle().toStdString(), c.title);
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->tabText(i).toStdString(), c.pages[i]);
        const int ids[4] = {busui::kIdOk, busui::kIdCancel, busui::kIdHelp, busui::kIdDefault};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.Button(ids[i])->text().toStdString(), c.buttons[i]);
        EXPECT_EQ(Page(sheet).speed->itemText(0).toStdString(), c.speed);
        // The range messages in the same language.
        messages.clear();
        Page(sheet).length->clear();
        // The 4 is within range and passes; 40 is above 32 and raises the single message, which
        // must equal string 29 as the module loads it in the current language.
        QTest::keyClicks(Page(sheet).length, "40");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, module.LoadStringById(29));
    }
}

// ---------------------------------------------------------------- the dialog

TEST_F(OneWireSetup, DialogButtonsByMode)
{
    // Mode 0 shows buttons 1170 and 1172 and hides 1180; mode 1 does the reverse and has its
    // visible buttons in a row at height 430.
    for (int mode : {0, 1}) {
        RunModal([&] { return module.RunSetupWizard(mode); },
                 [&](QWidget& w) {
                     auto& dialog = static_cast<COneWireSetupDialog&>(w);
                     EXPECT_EQ(dialog.windowTitle(), "PROTOCOL ANALYZER 1-WIRE");
                     EXPECT_EQ(dialog.Button(1170)->isVisible(), mode == 0);
                     EXPECT_EQ(dialog.Button(1172)->isVisible(), mode == 0);
                     EXPECT_EQ(dialog.Button(1180)->isVisible(), mode != 0);
                     if (mode != 0) {
                         EXPECT_EQ(dialog.Button(1180)->pos(), QPoint(310, 430));
                         EXPECT_EQ(dialog.Button(1176)->pos(), QPoint(395, 430));
                         EXPECT_EQ(dialog.Button(1174)->pos(), QPoint(485, 430));
                     }
                     EXPECT_TRUE(Child<busui::CBitmapStatic>(w, 1193)->HasBitmap());
                     for (int id : {1086, 1088}) {
                         EXPECT_EQ(Child<QComboBox>(w, id)->currentText(), "Default");
                         EXPECT_FALSE(Child<QComboBox>(w, id)->isEnabled());
                     }
                 });
        // The run itself writes the mode into the settings, even though no button was pressed. The
        // next test has to allow for this when it compares blocks.
        EXPECT_EQ(module.Setting(WizardMode), mode);
    }
}

// Ties each way of leaving the dialog to its end code and to what it stores: 1170 gives 0, 1172
// gives 1, 1180 gives 3, and 1176 or the close box gives 2 and stores none of the page's values.
TEST_F(OneWireSetup, DialogPressesCodesAndTheSignalList)
{
    struct Case {
        int mode;
        int button;  // 0: the close box
        bool emptyLength;
        int result;
        bool closed;
        bool lineStored;    // channel, colours
        bool lengthStored;  // 20 or kept 8
    };
    const Case cases[] = {
        {0, 1170, true, 0, true, true, false},    // Back with an empty length still writes the rest
        {0, 1172, true, 1, false, false, false},  // Next refuses, puts "8" back, writes nothing
        {0, 1172, false, 1, true, true, true},
        {1, 1180, false, 3, true, true, true},
        {1, 1180, true, 3, false, false, false},
        {1, 1176, false, 2, true, false, false},
        {1, 0, false, 2, true, false, false},
        {0, 0, false, 2, true, false, false},
    };
    for (const Case& c : cases) {
        module.ResetSettings();
        // Emptied so that the single signal found after the run can only have been put there by
        // the run.
        module.Signals().RemoveAll();
        std::vector<uint8_t> before = Block();
        // The run stores its mode before any press, and a reset does not clear that field, so the
        // expected block must carry the mode of this case.
        kCodec.SetInt(before.data(), WizardMode, c.mode);
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<COneWireSetupDialog&>(w);
                                        OneWireLineControls& p = dialog.Controls();
                                        p.channel->setCurrentIndex(1);
                                        p.colour[0]->SetColor(0x050505);
                                        if (c.emptyLength) {
                                            p.length->selectAll();
                                            // Delete over the selection empties the edit without a
                                            // message, unlike Backspace on the last digit, so it
                                            // is the button press that has to deal with the empty
                                            // field.
                                            QTest::keyClick(p.length, Qt::Key_Delete);
                                        } else {
                                            p.length->setText(QStringLiteral("20"));
                                        }
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            dialog.close();
                                        EXPECT_EQ(dialog.isVisible(), !c.closed);
                                        // A refused press leaves the dialog open, so it is closed
                                        // by hand to end the modal run. The end code is then 2 and
                                        // not the one in the row.
                                        if (!c.closed) {
                                            EXPECT_EQ(p.length->text(), "8");
                                            EXPECT_EQ(Block(), before);
                                            dialog.close();
                                        }
                                    });
        const std::string label = std::to_string(c.mode) + "/" + std::to_string(c.button);
        EXPECT_TRUE(messages.empty()) << label;
        EXPECT_EQ(result, c.closed ? c.result : 2) << label;
        EXPECT_EQ(module.Setting(Channel), c.lineStored ? 1 : 0) << label;
        EXPECT_EQ(module.Setting(ResetPulseColor), c.lineStored ? 0x050505 : 0xB074D9) << label;
        EXPECT_EQ(module.Setting(DataLength), c.lengthStored ? 20 : 8) << label;
        // The list is rebuilt after every run.
        ASSERT_EQ(module.Signals().GetCount(), 1) << label;
        EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "1-WIRE");
        EXPECT_STREQ(module.Signals().GetAt(0)->m_items[0]->m_szName, "OWIO");
        // The rebuilt list takes its channel from the stored setting: 1 after a press that wrote
        // the page, 0 after a cancelled or refused one.
        EXPECT_EQ(module.Signals().GetAt(0)->m_items[0]->m_nChannel, c.lineStored ? 1 : 0) << label;
    }
}

// One list stands for two settings. "Default" means RadixActive is 0, whatever DataRadix holds;
// another entry sets RadixActive to 1 and stores its own base. In the first row the base 2 is
// hidden behind "Default", and choosing entry 1 stores 1 and 1.
TEST_F(OneWireSetup, DialogDataBase)
{
    struct Case {
        int active, radix;
        const char* shown;
        int chosen;  // -1: keep
        int activeStored, radixStored;
    };
    const Case cases[] = {
        {0, 2, "Default", 1, 1, 1},       // "Decimal" then OK
        {1, 3, "ASCII", -1, 1, 3},
        {1, 9, "Binary", -1, 1, 0},       // a base outside 0..4 shows as "Binary"
        {1, 1, "Decimal", busui::kBaseDefault, 0, 1},  // "Default" keeps the base
    };
    for (const Case& c : cases) {
        module.SetSetting(RadixActive, c.active);
        module.SetSetting(DataRadix, c.radix);
        // Built directly in mode 1, where button 1180 is the one that stores, so the end code is
        // read from Result instead of from RunSetupWizard.
        COneWireSetupDialog dialog(module, 1);
        dialog.show();
        ASSERT_EQ(dialog.DataBase()->count(), 5);
        EXPECT_EQ(dialog.DataBase()->currentText().toStdString(), c.shown);
        if (c.chosen >= 0)
            dialog.DataBase()->setCurrentIndex(c.chosen);
        dialog.Button(1180)->click();
        EXPECT_EQ(dialog.Result(), 3);
        EXPECT_EQ(module.Setting(RadixActive), c.activeStored) << c.shown;
        EXPECT_EQ(module.Setting(DataRadix), c.radixStored) << c.shown;
    }
}

TEST_F(OneWireSetup, DialogDefaultAndSpeed)
{
    module.SetSetting(Speed, 1);
    module.SetSetting(HighSamplePoint, 9);
    module.SetSetting(RadixActive, 1);
    module.SetSetting(DataRadix, 1);
    COneWireSetupDialog dialog(module, 1);
    dialog.show();
    OneWireLineControls& p = dialog.Controls();
    EXPECT_EQ(p.speed->currentText(), "High(0.2 us)");
    EXPECT_EQ(p.high->text(), "9");
    EXPECT_EQ(p.shownPicture, kHighPicture);
    // The dialog has its own ids for the two groups: these three are the standard sample point's,
    // disabled at High, and 1081, 1085 and 1091 are the high one's, disabled once Default returns
    // to Standard.
    for (int id : {1092, 1152, 1154})
        EXPECT_FALSE(Child<QWidget>(dialog, id)->isEnabled()) << id;
    dialog.OnDefault();
    EXPECT_EQ(p.speed->currentIndex(), 0);
    EXPECT_EQ(p.shownPicture, kStandardPicture);
    for (int id : {1092, 1152, 1154})
        EXPECT_TRUE(Child<QWidget>(dialog, id)->isEnabled()) << id;
    for (int id : {1081, 1085, 1091})
        EXPECT_FALSE(Child<QWidget>(dialog, id)->isEnabled()) << id;
    EXPECT_EQ(p.high->text(), "4");
    EXPECT_EQ(Child<QLabel>(dialog, 1154)->text(), "(Min:1,Max:120)");
    EXPECT_EQ(dialog.DataBase()->currentIndex(), busui::kBaseDefault);
    EXPECT_EQ(p.colour[2]->GetColor(), 0x33CC33u);
    // Stored only by a closing press.
    EXPECT_EQ(module.Setting(HighSamplePoint), 9);
    dialog.OnOk();
    EXPECT_EQ(module.Setting(Speed), 0);
    EXPECT_EQ(module.Setting(HighSamplePoint), 4);
    EXPECT_EQ(module.Setting(RadixActive), 0);
    // DataRadix stays 1 and does not go to its table default of 2, because the "Default" entry
    // only switches RadixActive off.
    EXPECT_EQ(module.Setting(DataRadix), 1);
}

TEST_F(OneWireSetup, HelpPathsByLanguage)
{
    // The help paths start at the folder of the binary that holds RunOneWireSetupSheet, found here
    // through that function's address.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunOneWireSetupSheet));
    // Language 3 stands for a value with no folder of its own: it falls back to the English one,
    // with single slashes and another topic than language 0. The paths are compared character by
    // character, so the doubled slashes count.
    for (int language : {0, 1, 2, 3}) {
        record->Record().m_nLanguage = language;
        const char* part = language == 0 ? "//Help//Eng//" : language == 1 ? "//Help/Si//"
                         : language == 2 ? "//Help/Tr//" : "//Help/Eng//";
        const std::string topic = language == 3
                                      ? "::/Introduction to Logic Analysis/1-Wire Analysis/1-Wire Analysis.htm"
                                      : "::/Seting/SpecBus.htm";
        EXPECT_EQ(OneWireSheetHelpPath(module), folder + part + "Velmora.chm" + topic);
        EXPECT_EQ(OneWireDialogHelpPath(module), folder + part + "Protocol Analyzer 1WIRE ModuleEx.chm");
    }
    // F1 in the dialog asks for the dialog's own file.
    record->Record().m_nLanguage = 0;
    COneWireSetupDialog dialog(module, 1);
    dialog.show();
    messages.clear();
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find(busui::HelpPagePath(OneWireDialogHelpPath(module))), std::string::npos);
}
