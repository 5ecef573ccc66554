// HDQ's setup sheet, setup dialog and format dialog on real widgets,
// offscreen: the thirty ordered timing checks with their messages and put-back
// texts, what a refused press stores (nothing), the pages' OK, Default and
// Cancel, the dialog's modes, end codes and signal list, the format dialog's
// override flags, the texts by language and the help paths.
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
#include <QTabWidget>
#include <QTest>
#include <map>
#include <memory>
#include <vector>

#include "hdq_setup.h"
#include "testsignals/trace_record.h"

using namespace hdq;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// The module's own texts of the checks' messages.
const std::map<int, std::string> kMessages = {
    {47, "The min must be less than the max"},
    {59, "The maximum value of Host 1 should be less than the minimum value of Host 0"},
    {62, "The maximum value of Host 0 should be less than the minimum value of Break"},
    {65, "The minimum value of Host Bit is more than the maximum value of Host 0"},
    {68, "The minimum value of Response is not less than the minimum value of Host Bit"},
    {71, "Please enter a number between 0 and 1000000!"},
    {74, "The maximum value of Device 1 should be less than the minimum value of Device 0."},
    {77, "The maximum value of Device 0 should be less than the minimum value of Device Bit."},
    {80, "The maximum value of Device 0 should be less than the minimum value of Break."},
};

// The ids of the eighteen edits on the page and in the dialog, in field order.
constexpr int kPageEdits[18] = {6007, 6009, 6010, 6012, 6013, 6015, 6016, 6018, 6019,
                                6021, 6027, 6029, 6030, 6032, 6033, 6035, 6036, 6038};
// The ids are not continuous: 6064 is left out, so ResponseMin at index 8 is 6065. Index with
// field - BreakMin, as for the page.
constexpr int kDialogEdits[18] = {6056, 6057, 6058, 6059, 6060, 6061, 6062, 6063, 6065,
                                  6066, 6067, 6068, 6069, 6070, 6071, 6072, 6073, 6074};

// Every test starts with the setup windows installed and a record with two channels attached.
class HdqSetup : public busui::testing::SetupWindowTest<HdqModule> {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below work on what it prepares.
        SetupWindowTest::SetUp();
        // ShowSetupSheet and RunSetupWizard reach their windows through this installation.
        InstallHdqSetup();
        // Two channels are needed so that choosing list index 1 stores something other than the
        // default channel 0.
        Attach(testsignals::SignalTrace{100, 1e6, {{0}, {0}}}, {"A", "B"});
    }
    // The cast holds because the configuration page is the sheet's page 0; reordering the pages
    // would break it.
    CHdqSetupPage1& ConfigPage(CHdqSetupSheet& sheet) { return static_cast<CHdqSetupPage1&>(*sheet.Page(0)); }
};

// Edits put to a text before OK: the field and its text.
struct Put {
    // A Field value such as Host0Max, not an index; subtract BreakMin to reach the edit.
    int field;
    const char* text;
};
// One entry serves two tests: one types it into the sheet and presses OK, the other passes the
// values straight to FirstFailingHdqCheck.
struct CheckCase {
    const char* name;
    std::vector<Put> puts;
    // State of the response box, which decides whether checks 11 to 13 run at all.
    bool response;
    int message;  // 0: passes
    int edit;     // the field whose edit is put back
    // The default expected back in the edit; null when the case passes.
    const char* text;
};

// Each case starts from the default times; its first failing check is the one named.
const std::vector<CheckCase>& CheckCases()
{
    // The number in a name is the check's place in the order, so the puts must let all earlier
    // checks pass. Case 30 needs two: Device0Max 200 alone is not below DeviceBitMin 190 and would
    // stop at check 29, so the bit minimum moves to 210 and the failure becomes 200 against
    // BreakMin 190. Equal limits fail too, as in case 4 with 70 and 70. With the box clear,
    // 300-200 passes, yet a minimum of 100 still fails check 27 against HostBitMin 190.
    static const std::vector<CheckCase> cases = {
        {"1 break lower over", {{BreakMin, "1000001"}}, true, 71, BreakMin, "190"},
        {"2 break upper over", {{BreakMax, "1000001"}}, true, 71, BreakMax, "1000000"},
        {"3 break order", {{BreakMin, "1000000"}}, true, 47, BreakMin, "190"},
        {"4 host 1 order", {{Host1Min, "70"}}, true, 47, Host1Min, "0"},
        {"5 host 0 lower over", {{Host0Min, "1000001"}}, true, 71, Host0Min, "80"},
        {"6 host 0 upper over", {{Host0Max, "1000001"}}, true, 71, Host0Max, "180"},
        {"7 host 0 order", {{Host0Min, "180"}}, true, 47, Host0Min, "80"},
        {"8 host bit lower over", {{HostBitMin, "1000001"}}, true, 71, HostBitMin, "190"},
        {"9 host bit upper over", {{HostBitMax, "1000001"}}, true, 71, HostBitMax, "260"},
        {"10 host bit order", {{HostBitMin, "260"}}, true, 47, HostBitMin, "190"},
        {"11 response lower over", {{ResponseMin, "1000001"}}, true, 71, ResponseMin, "190"},
        {"12 response upper over", {{ResponseMax, "1000001"}}, true, 71, ResponseMax, "320"},
        {"13 response order", {{ResponseMin, "320"}}, true, 47, ResponseMin, "190"},
        {"14 recovery lower over", {{RecoveryMin, "1000001"}}, true, 71, RecoveryMin, "40"},
        {"15 recovery upper over", {{RecoveryMax, "1000001"}}, true, 71, RecoveryMax, "1000000"},
        {"16 recovery order", {{RecoveryMin, "1000000"}}, true, 47, RecoveryMin, "40"},
        {"17 device 1 order", {{Device1Min, "70"}}, true, 47, Device1Min, "0"},
        {"18 device 0 lower over", {{Device0Min, "1000001"}}, true, 71, Device0Min, "80"},
        {"19 device 0 upper over", {{Device0Max, "1000001"}}, true, 71, Device0Max, "180"},
        {"20 device 0 order", {{Device0Min, "180"}}, true, 47, Device0Min, "80"},
        {"21 device bit lower over", {{DeviceBitMin, "1000001"}}, true, 71, DeviceBitMin, "190"},
        {"22 device bit upper over", {{DeviceBitMax, "1000001"}}, true, 71, DeviceBitMax, "260"},
        {"23 device bit order", {{DeviceBitMin, "260"}}, true, 47, DeviceBitMin, "190"},
        {"24 host 1 below host 0", {{Host1Max, "80"}}, true, 59, Host1Max, "70"},
        {"25 host 0 below break", {{Host0Max, "190"}}, true, 62, Host0Max, "180"},
        {"26 host bit above host 0", {{HostBitMin, "180"}}, true, 65, HostBitMin, "190"},
        {"27 response below host bit", {{ResponseMin, "189"}}, true, 68, ResponseMin, "190"},
        {"28 device 0 above device 1", {{Device0Min, "70"}}, true, 74, Device0Min, "80"},
        {"29 device bit above device 0", {{DeviceBitMin, "180"}}, true, 77, DeviceBitMin, "190"},
        {"30 device 0 below break", {{Device0Max, "200"}, {DeviceBitMin, "210"}}, true, 80, Device0Max, "180"},
        // The edge cases people meet.
        {"break 1000001 to 1000000", {{BreakMin, "1000001"}, {BreakMax, "1000000"}}, true, 71, BreakMin, "190"},
        {"host 1 0-80, host 0 80-180", {{Host1Min, "0"}, {Host1Max, "80"}}, true, 59, Host1Max, "70"},
        {"response clear, 100-320", {{ResponseMin, "100"}}, false, 68, ResponseMin, "190"},
        {"response clear, 300-200", {{ResponseMin, "300"}, {ResponseMax, "200"}}, false, 0, 0, nullptr},
        {"response clear, 9999999 over", {{ResponseMin, "9999999"}}, false, 0, 0, nullptr},
        {"empty edits read 0", {{Host1Min, ""}, {Device1Min, ""}}, true, 0, 0, nullptr},
        {"device 0 80-200, bit 210-260", {{Device0Min, "80"}, {Device0Max, "200"}, {DeviceBitMin, "210"}}, true,
         80, Device0Max, "180"},
    };
    return cases;
}

} // namespace

// Each case gets default settings and a new sheet, so no edit or stored value carries over from
// the case before.
TEST_F(HdqSetup, SheetOkRunsTheThirtyChecksInOrder)
{
    for (const CheckCase& c : CheckCases()) {
        messages.clear();
        module.ResetSettings();
        // Set before the snapshot below, so that the comparison after a refused OK covers what the
        // press did and nothing else.
        module.SetSetting(ResponseCheck, c.response ? 1 : 0);
        const std::vector<uint8_t> before = Block();
        CHdqSetupSheet sheet(module);
        Open(sheet, 0);
        CHdqSetupPage1& page = ConfigPage(sheet);
        // The channel and a colour are changed in every case, including the refused ones, so that
        // a partial store would show up in the block.
        Child<QComboBox>(page, 1010)->setCurrentIndex(1);
        page.Colour(0)->SetColor(0x010203);
        for (const Put& p : c.puts)
            Child<QLineEdit>(page, kPageEdits[p.field - BreakMin])->setText(QString::fromLatin1(p.text));
        // A passing case stores and closes the sheet; a failing one leaves it open with a message.
        sheet.OnOk();
        if (c.message == 0) {
            EXPECT_TRUE(messages.empty()) << c.name;
            EXPECT_FALSE(sheet.isVisible()) << c.name;
            EXPECT_EQ(module.Setting(Channel), 1) << c.name;
            EXPECT_EQ(module.Setting(BreakColor), 0x010203) << c.name;
            // atoll turns the empty text into 0, which is also what an empty edit reads as.
            for (const Put& p : c.puts)
                EXPECT_EQ(module.Setting(p.field), std::atoll(p.text)) << c.name;
            continue;
        }
        // Comparing the whole list proves that exactly one message came up, even where the values
        // break several checks. Host0Max 190 in case 25 breaks check 26 as well.
        EXPECT_EQ(Texts(), std::vector<std::string>{kMessages.at(c.message)}) << c.name;
        EXPECT_EQ(messages.at(0).caption, "HDQ") << c.name;
        auto* edit = Child<QLineEdit>(page, kPageEdits[c.edit - BreakMin]);
        EXPECT_EQ(edit->text().toStdString(), c.text) << c.name;
        // The text put back has to be selected in full, so that typing replaces it.
        EXPECT_EQ(edit->selectedText().toStdString(), c.text) << c.name;
        // A disabled edit (the response edits with the box clear) cannot take the focus.
        if (edit->isEnabled()) {
            EXPECT_EQ(sheet.focusWidget(), edit) << c.name;
        }
        EXPECT_TRUE(sheet.isVisible()) << c.name;
        // A refused OK writes nothing: not the colours, the channel or the response check either.
        EXPECT_EQ(Block(), before) << c.name;
    }
}

TEST_F(HdqSetup, TheCheckTableFindsEachCheckFirst)
{
    // The same table straight through the check, with the dialog's edits.
    for (const CheckCase& c : CheckCases()) {
        // The default times in field order, matching the limits in kFields. A put replaces the
        // value at field - BreakMin, so Host0Max goes to index 5.
        int64_t values[18] = {190, 1000000, 0, 70, 80, 180, 190, 260, 190, 320, 40, 1000000, 0, 70, 80, 180, 190, 260};
        for (const Put& p : c.puts)
            values[p.field - BreakMin] = std::atoll(p.text);
        const HdqCheckFailure* failed = FirstFailingHdqCheck(values, c.response);
        if (c.message == 0) {
            EXPECT_EQ(failed, nullptr) << c.name;
            continue;
        }
        // An ASSERT, since the lines below dereference the pointer.
        ASSERT_NE(failed, nullptr) << c.name;
        EXPECT_EQ(failed->message, c.message) << c.name;
        EXPECT_EQ(failed->field, c.edit) << c.name;
        EXPECT_STREQ(failed->text, c.text) << c.name;
    }
}

// Compares the block byte for byte, so a write to a field the page does not own fails as well as a
// missing one.
TEST_F(HdqSetup, SheetOkStoresThePageExactly)
{
    module.SetSetting(ResponseCheck, 1);
    // Taken after ResponseCheck is set. The expected changes are later applied to this copy with
    // the codec, independently of the page.
    std::vector<uint8_t> expected = Block();
    CHdqSetupSheet sheet(module);
    Open(sheet, 0);
    CHdqSetupPage1& page = ConfigPage(sheet);
    // What the page shows of the block.
    EXPECT_EQ(Child<QComboBox>(page, 1010)->currentText(), "A");
    EXPECT_EQ(Child<QLineEdit>(page, 6009)->text(), "1000000");
    EXPECT_TRUE(Child<QCheckBox>(page, 6022)->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(page, 6019)->isEnabled());
    // Clicking "Response:" clears it and disables the two response edits.
    Child<QCheckBox>(page, 6022)->click();
    EXPECT_FALSE(Child<QLineEdit>(page, 6019)->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(page, 6021)->isEnabled());
    Child<QComboBox>(page, 1010)->setCurrentIndex(1);
    // Each value differs from its default, so a time that was not stored would be noticed.
    // Together they pass the checks: Host0Max 170 lies below BreakMin 200 and HostBitMin 200,
    // ResponseMin 200 equals HostBitMin, which is allowed, and Device0Max 175 lies below
    // DeviceBitMin 195.
    const char* times[18] = {"200", "999999", "1", "60", "81", "170", "200", "250", "200",
                             "300", "41",  "999998", "2", "65", "90", "175", "195", "255"};
    // The two response edits are disabled by now but still take the text, and their values are
    // expected in the block too.
    for (int i = 0; i < 18; ++i)
        Child<QLineEdit>(page, kPageEdits[i])->setText(QString::fromLatin1(times[i]));
    // A different colour for each button, so that two swapped buttons cannot pass.
    for (int i = 0; i < 6; ++i)
        page.Colour(i)->SetColor(0x100000u + static_cast<uint32_t>(i));
    sheet.OnOk();
    // The streamed text is evaluated only when the assertion fails, so at(0) is not reached on an
    // empty list.
    ASSERT_TRUE(messages.empty()) << messages.at(0).text;
    EXPECT_FALSE(sheet.isVisible());
    kCodec.SetInt(expected.data(), Channel, 1);
    kCodec.SetInt(expected.data(), ResponseCheck, 0);
    for (int i = 0; i < 18; ++i)
        kCodec.SetInt(expected.data(), BreakMin + i, std::atoll(times[i]));
    // The order of the page's colour buttons, which is not the block's: Recovery is button 1 but
    // settings field 7.
    const int colourFields[6] = {BreakColor, RecoveryColor, AddressColor, ReadColor, WriteColor, DataColor};
    for (int i = 0; i < 6; ++i)
        kCodec.SetInt(expected.data(), colourFields[i], 0x100000 + i);
    EXPECT_EQ(Block(), expected);
}

// Keys are sent one by one because setText does not go through the input check that typing does.
TEST_F(HdqSetup, AnEighthDigitIsRefused)
{
    CHdqSetupSheet sheet(module);
    Open(sheet, 0);
    auto* edit = Child<QLineEdit>(*sheet.Page(0), 6007);
    // The edit opens with the default 190, which would take up three of the seven places.
    edit->clear();
    QTest::keyClicks(edit, "12345678");
    EXPECT_EQ(edit->text(), "1234567");
    QTest::keyClicks(edit, "x-");
    EXPECT_EQ(edit->text(), "1234567");
    // Backspace has to work on a full edit as well, or a seven-digit entry could not be corrected.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "123456");
}

// All three pages are changed first. Default is then pressed on one page at a time, and the other
// pages are checked for their own values.
TEST_F(HdqSetup, DefaultResetsOnlyTheActivePage)
{
    module.SetSetting(RadixActive, 1);
    module.SetSetting(AddressRadix, 0);
    module.SetSetting(DataRadix, 3);
    // Option 0 is Address and option 1 is Data, in the order of kPageItems.
    module.ListPage().ColourOf(0) = 0x0A0A0A;
    module.ListPage().ShownOf(1) = 0;
    CHdqSetupSheet sheet(module);
    // Opens on the last page and then visits the other two, so that all three are loaded and take
    // part in the final OK.
    Open(sheet, 2);
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    CHdqSetupPage1& page = ConfigPage(sheet);
    Child<QLineEdit>(page, 6007)->setText(QStringLiteral("500"));
    Child<QComboBox>(page, 1010)->setCurrentIndex(1);
    Child<QCheckBox>(page, 6022)->click();
    page.Colour(2)->SetColor(0x123456);

    // Default on the packet page leaves the configuration page as it was.
    sheet.SetActivePage(1);
    sheet.OnDefault();
    QWidget& packet = *sheet.Page(1);
    // The Address colour, which was 0x0A0A0A when the sheet opened, is back at its default.
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1030)->GetColor(), 0x1D72F9u);
    EXPECT_TRUE(Child<QCheckBox>(packet, 1025)->isChecked());
    // The configuration page still holds the unsaved entries from above, so Default did not reach
    // beyond the packet page.
    EXPECT_EQ(Child<QLineEdit>(page, 6007)->text(), "500");
    EXPECT_EQ(page.Colour(2)->GetColor(), 0x123456u);

    // And the other way round.
    Child<QCheckBox>(packet, 6045)->setChecked(false);
    sheet.SetActivePage(0);
    sheet.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(packet, 6045)->isChecked());
    // The defaults of kFields in field order, written out here so that a changed default makes the
    // test fail.
    const char* defaults[18] = {"190", "1000000", "0", "70", "80", "180", "190", "260", "190",
                                "320", "40",      "1000000", "0", "70", "80", "180", "190", "260"};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Child<QLineEdit>(page, kPageEdits[i])->text().toStdString(), defaults[i]) << i;
    // The channel goes back to the first list entry, and the cleared response box is checked
    // again.
    EXPECT_EQ(Child<QComboBox>(page, 1010)->currentIndex(), 0);
    EXPECT_TRUE(Child<QCheckBox>(page, 6022)->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(page, 6021)->isEnabled());
    // In button order: Break, Recovery, Address, Read, Write, Data.
    const uint32_t colours[6] = {0x75AF4C, 0x98A839, 0x1D72F9, 0xFD7D3C, 0x5949E6, 0x33CC33};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(page.Colour(i)->GetColor(), colours[i]) << i;

    // Data Format: both groups hexadecimal, "Activate" clear, the rows disabled.
    QWidget& format = *sheet.Page(2);
    // Default has not been pressed on this page yet, so it shows the stored bases: 6053 is base 0
    // of Address and 6060 is base 3 of Data.
    EXPECT_TRUE(Child<QRadioButton>(format, 6053)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(format, 6060)->isChecked());
    sheet.SetActivePage(2);
    sheet.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(format, 6051)->isChecked());
    // Base 2 in each group: the Address buttons start at 6053 and the Data buttons at 6057.
    for (int id : {6055, 6059})
        EXPECT_TRUE(Child<QRadioButton>(format, id)->isChecked()) << id;
    for (int id : {6052, 1017, 6053, 6056, 6057, 6060})
        EXPECT_FALSE(Child<QWidget>(format, id)->isEnabled()) << id;
    // One OK stores all three pages, since each has been opened.
    sheet.OnOk();
    EXPECT_EQ(module.Setting(RadixActive), 0);
    EXPECT_EQ(module.Setting(AddressRadix), 2);
    EXPECT_EQ(module.Setting(DataRadix), 2);
    EXPECT_EQ(module.ListPage().ColourOf(0), 0x1D72F9u);
    EXPECT_EQ(module.ListPage().ShownOf(1), 1);
    EXPECT_EQ(module.ListPage().ShownOf(2), 0);  // Read, unchecked on the packet page
    // The 500 typed earlier was replaced by Default before OK, so it does not reach the block.
    EXPECT_EQ(module.Setting(BreakMin), 190);
}

// A page that was not opened must take no part in OK: it neither checks nor stores its values.
TEST_F(HdqSetup, PagesNeverOpenedKeepTheirValues)
{
    module.SetSetting(RadixActive, 1);
    module.SetSetting(DataRadix, 0);
    module.SetSetting(Channel, 1);
    module.ListPage().ColourOf(5) = 0x0B0B0B;
    // Only the data-format page is opened: the times, colours and list options stay.
    module.SetSetting(BreakMin, 5);  // a value the configuration page would refuse
    const std::vector<uint8_t> before = Block();
    CHdqSetupSheet sheet(module);
    Open(sheet, 2);
    // The second button of the Data group, base 1; the stored base was 0.
    Child<QRadioButton>(*sheet.Page(2), 6058)->click();
    sheet.OnOk();
    // With BreakMin at 5, Host0Max 180 is no longer below it, so running the configuration page's
    // checks would have brought up message 62.
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(module.Setting(DataRadix), 1);
    // The data base is the one field allowed to differ from the block as it was before the sheet
    // opened.
    std::vector<uint8_t> expected = before;
    kCodec.SetInt(expected.data(), DataRadix, 1);
    EXPECT_EQ(Block(), expected);
    EXPECT_EQ(module.ListPage().ColourOf(5), 0x0B0B0Bu);
}

TEST_F(HdqSetup, SheetCancelAndTheSlot)
{
    // Cancel after a refused OK: the block is as it was, the sheet's result 2.
    const std::vector<uint8_t> before = Block();
    // The first function opens the modal window and gives its result; the second acts on the
    // window while it is open.
    const int result = RunModal([&] { return module.ShowSetupSheet(); },
                                [&](QWidget& w) {
                                    auto& sheet = static_cast<CHdqSetupSheet&>(w);
                                    CHdqSetupPage1& page = ConfigPage(sheet);
                                    page.Colour(0)->SetColor(0x777777);
                                    // Break 0 to 0 fails the order check, since the minimum has to
                                    // be strictly below the maximum. OK is refused and the sheet
                                    // stays open for Cancel.
                                    Child<QLineEdit>(page, 6007)->setText(QStringLiteral("0"));
                                    Child<QLineEdit>(page, 6009)->setText(QStringLiteral("0"));
                                    sheet.OnOk();
                                    sheet.Button(busui::kIdCancel)->click();
                                });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Texts(), std::vector<std::string>{kMessages.at(47)});
    // Even the colour changed before the refused OK is missing from the block, because the page
    // stores nothing until its checks pass.
    EXPECT_EQ(Block(), before);
    // OK through the slot refreshes the field-kind colours.
    const int ok = RunModal([&] { return module.ShowSetupSheet(); },
                            [&](QWidget& w) {
                                auto& sheet = static_cast<CHdqSetupSheet&>(w);
                                // Button 5 is Data, whose row in the item table is 6;
                                // ShowSetupSheet copies the colour there because the result is 1.
                                ConfigPage(sheet).Colour(5)->SetColor(0x445566);
                                sheet.OnOk();
                            });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(module.Items()[6].colour, 0x445566u);
}

TEST_F(HdqSetup, SheetTextsByLanguage)
{
    struct Case {
        int language;
        const char* title;
        const char* pages[3];
        const char* buttons[4];
    };
    // Language 0 gives the sheet English texts, as 3 does. The setup dialog differs: there 0 takes
    // the Simplified template.
    const Case cases[] = {
        {0, "PROTOCOL ANALYZER HDQ", {"Configuration", "Packet", "Data Format"}, {"OK", "Cancel", "Help", "Default"}},
        {3, "PROTOCOL ANALYZER HDQ", {"Configuration", "Packet", "Data Format"}, {"OK", "Cancel", "Help", "Default"}},
        {1, "协议分析仪 HDQ", {"配置", "数据包", "数据格式"}, {"确定", "取消", "帮助", "默认"}},
        {2, "協議分析儀 HDQ", {"配置", "數據包", "數據格式"}, {"確定", "取消", "說明", "預設"}},
    };
    for (const Case& c : cases) {
        // Set before the sheet is built; every language gets a sheet of its own.
        record->Record().m_nLanguage = c.language;
        CHdqSetupSheet sheet(module);
        Open(sheet, 0);
        EXPECT_EQ(sheet.windowTitle().toStdString(), c.title);
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->tabText(i).toStdString(), c.pages[i]) << c.language;
        // In the same order as the buttons column of the cases.
        const int ids[4] = {busui::kIdOk, busui::kIdCancel, busui::kIdHelp, busui::kIdDefault};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.Button(ids[i])->text().toStdString(), c.buttons[i]) << c.language;
        EXPECT_TRUE(sheet.Button(busui::kIdDefault)->isEnabled());
    }
}

// ---------------------------------------------------------------- the dialog

TEST_F(HdqSetup, DialogButtonsByMode)
{
    // Mode 0 is a step of the host's sequence and shows Back (6076) and Next (6077). Mode 1 shows
    // OK (6100) in their place; 6078 and 6075 appear in both.
    for (int mode : {0, 1}) {
        // A value no press gives, so that the check after the run proves a result was returned.
        int result = -1;
        RunModal([&] { return result = module.RunSetupWizard(mode); },
                 [&](QWidget& w) {
                     auto& dialog = static_cast<CHdqSetupDialog&>(w);
                     EXPECT_EQ(dialog.Button(6076)->isVisible(), mode == 0);
                     EXPECT_EQ(dialog.Button(6077)->isVisible(), mode == 0);
                     EXPECT_EQ(dialog.Button(6100)->isVisible(), mode != 0);
                     EXPECT_TRUE(dialog.Button(6078)->isVisible());
                     EXPECT_TRUE(dialog.Button(6075)->isVisible());
                     // Without Back and Next the remaining three buttons stand in one row, 100
                     // pixels apart.
                     if (mode != 0) {
                         EXPECT_EQ(dialog.Button(6100)->pos(), QPoint(293, 380));
                         EXPECT_EQ(dialog.Button(6078)->pos(), QPoint(393, 380));
                         EXPECT_EQ(dialog.Button(6075)->pos(), QPoint(493, 380));
                     }
                     auto* banner = Child<busui::CBitmapStatic>(w, 6117);
                     EXPECT_TRUE(banner->HasBitmap());
                     EXPECT_EQ(banner->size(), QSize(390, 71));
                 });
        // No button was pressed, so the dialog gives the code it starts with, which is Cancel's.
        EXPECT_EQ(result, 2);
        // RunSetupWizard stores the mode before it opens the dialog, so it is there although
        // nothing was accepted.
        EXPECT_EQ(module.Setting(WizardMode), mode);
    }
}

// Runs each way of closing the dialog and checks the result, what was stored and whether the
// signal list was rebuilt.
TEST_F(HdqSetup, DialogCodesAndTheSignalList)
{
    struct Case {
        int mode;
        int button;     // 0: Escape
        bool badTimes;  // Break 0 to 0
        int result;
        // Kept apart because Back with bad times stores the channel but not the times.
        bool channelStored, timesStored;
        // Groups in the signal list afterwards: 1 in mode 0 however the dialog closes, 0 in mode
        // 1, where RunSetupWizard leaves the list alone.
        int listGroups;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> none, order{kMessages.at(47)};
    // The results are 0 for Back, 1 for Next, 2 for Cancel and 3 for OK. Back with Break 0 to 0
    // shows the order message and still closes with 0, unlike a refused Next or OK, which keeps
    // the dialog open.
    const Case cases[] = {
        {1, 6100, false, 3, true, true, 0, none},   {0, 6077, false, 1, true, true, 1, none},
        {0, 6076, false, 0, true, true, 1, none},   {0, 6076, true, 0, true, false, 1, order},
        {1, 6078, false, 2, false, false, 0, none}, {0, 6078, false, 2, false, false, 1, none},
        {0, 0, false, 2, false, false, 1, none},    {1, 0, false, 2, false, false, 0, none},
    };
    for (const Case& c : cases) {
        messages.clear();
        module.ResetSettings();
        // Resetting the settings does not empty the list, so a group from the previous case would
        // be counted again.
        module.Signals().RemoveAll();
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CHdqSetupDialog&>(w);
                                        dialog.Controls().channel->setCurrentIndex(1);
                                        // 191 passes the checks, as Host0Max is 180, and it
                                        // differs from the default 190, so a stored time can be
                                        // told from an untouched one.
                                        dialog.Controls().edit[0]->setText(c.badTimes ? "0" : "191");
                                        if (c.badTimes)
                                            dialog.Controls().edit[1]->setText(QStringLiteral("0"));
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            QTest::keyClick(&dialog, Qt::Key_Escape);
                                        EXPECT_FALSE(dialog.isVisible());
                                    });
        const std::string label = std::to_string(c.mode) + "/" + std::to_string(c.button);
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(Texts(), c.messages) << label;
        EXPECT_EQ(module.Setting(Channel), c.channelStored ? 1 : 0) << label;
        EXPECT_EQ(module.Setting(BreakMin), c.timesStored ? 191 : 190) << label;
        EXPECT_EQ(module.Signals().GetCount(), c.listGroups) << label;
        // GetAt(0) is read only when a group is expected.
        if (c.listGroups) {
            EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "HDQ");
            // The list is built from the stored setting, so after Cancel it names channel 0
            // although the dialog showed channel 1.
            EXPECT_EQ(module.Signals().GetAt(0)->m_items[0]->m_nChannel, c.channelStored ? 1 : 0) << label;
        }
    }
}

// A refused Next or OK leaves its code behind, and Escape then closes the dialog with that code
// instead of Cancel's 2.
TEST_F(HdqSetup, EscapeKeepsTheCodeOfTheLastPress)
{
    for (int button : {6077, 6100}) {
        messages.clear();
        // Next exists in mode 0, OK in mode 1.
        const int mode = button == 6077 ? 0 : 1;
        module.ResetSettings();
        // The expected block is the defaults plus the mode, which RunSetupWizard writes before the
        // dialog opens. ResetSettings keeps WizardMode, so it has to be set here for each round.
        const std::vector<uint8_t> before = [&] {
            std::vector<uint8_t> b = Block();
            kCodec.SetInt(b.data(), WizardMode, mode);
            return b;
        }();
        const int result = RunModal([&] { return module.RunSetupWizard(mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CHdqSetupDialog&>(w);
                                        dialog.Controls().channel->setCurrentIndex(1);
                                        dialog.Controls().response->click();
                                        // 190 keeps Host 0 in order (80 to 190) but is not below
                                        // BreakMin 190, so check 25 refuses with message 62.
                                        dialog.Controls().edit[Host0Max - BreakMin]->setText("190");
                                        dialog.Button(button)->click();
                                        EXPECT_TRUE(dialog.isVisible());
                                        // 6061 is the dialog's edit at index 5, Host0Max; it has
                                        // its default back and holds the focus.
                                        auto* edit = Child<QLineEdit>(dialog, 6061);
                                        EXPECT_EQ(edit->text(), "180");
                                        EXPECT_EQ(dialog.focusWidget(), edit);
                                        QTest::keyClick(&dialog, Qt::Key_Escape);
                                    });
        // Next leaves 1 and OK leaves 3. Escape without an earlier press gives 2, as the codes
        // test shows.
        EXPECT_EQ(result, button == 6077 ? 1 : 3);
        EXPECT_EQ(Texts(), std::vector<std::string>{kMessages.at(62)});
        // The refused press stored nothing: neither the channel nor the response check.
        EXPECT_EQ(Block(), before);
    }
}

TEST_F(HdqSetup, DialogLoadAndDefault)
{
    // A value other than 0 or 1: the box opens checked, and OK later writes a plain 1.
    module.SetSetting(ResponseCheck, 200);
    module.SetSetting(Channel, 1);
    module.SetSetting(Host1Max, 75);
    module.SetSetting(BreakColor, 0x010101);
    // Built directly instead of through RunSetupWizard, so it is not modal and the test can call
    // its handlers itself.
    CHdqSetupDialog dialog(module, 1);
    dialog.show();
    EXPECT_TRUE(Child<QCheckBox>(dialog, 6116)->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(dialog, 6065)->isEnabled());
    EXPECT_EQ(Child<QComboBox>(dialog, 6115)->currentText(), "B");
    EXPECT_EQ(Child<QLineEdit>(dialog, 6059)->text(), "75");
    // Clears the box, so that Default has to check it again and enable the two response edits.
    Child<QCheckBox>(dialog, 6116)->click();
    EXPECT_FALSE(Child<QLineEdit>(dialog, 6065)->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dialog, 6066)->isEnabled());
    dialog.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(dialog, 6116)->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(dialog, 6066)->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(dialog, 6059)->text(), "70");
    EXPECT_EQ(Child<QComboBox>(dialog, 6115)->currentIndex(), 0);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Child<QLineEdit>(dialog, kDialogEdits[i])->maxLength(), 7);
    // Nothing is stored until a closing press validates; the colours are not touched.
    EXPECT_EQ(module.Setting(Host1Max), 75);
    // Now the values put in by Default are stored: Host1Max goes from 75 to 70 and the channel
    // from 1 to 0.
    dialog.OnOk();
    EXPECT_EQ(module.Setting(Host1Max), 70);
    EXPECT_EQ(module.Setting(Channel), 0);
    EXPECT_EQ(module.Setting(ResponseCheck), 1);
    // This dialog has no colour controls of its own; they are in the format dialog, so the changed
    // Break colour survives both Default and OK.
    EXPECT_EQ(module.Setting(BreakColor), 0x010101);
    EXPECT_EQ(dialog.Result(), 3);
}

// A list set to a base stores that base and sets the flag; "Default" clears the flag. The blocks
// build on one another through the module's settings.
TEST_F(HdqSetup, FormatDialogOverrideFlags)
{
    // "Decimal" for Address and OK: the flag and the base.
    {
        CHdqFormatDialog dialog(module);
        // These four lists offer nothing but "Default" and are disabled; the bases of Address
        // (6061) and Data (6062) can be chosen.
        for (int id : {6113, 6060, 6063, 6064}) {
            auto* list = Child<QComboBox>(dialog, id);
            EXPECT_EQ(list->count(), 1);
            EXPECT_EQ(list->currentText(), "Default");
            EXPECT_FALSE(list->isEnabled());
        }
        auto* address = Child<QComboBox>(dialog, 6061);
        // The four bases and "Default", which is selected because no override flag is set yet.
        EXPECT_EQ(address->count(), 5);
        EXPECT_EQ(address->currentText(), "Default");
        address->setCurrentIndex(1);
        dialog.Colour(0)->SetColor(0x0C0C0C);
        dialog.Button(6114)->click();
        EXPECT_EQ(module.Setting(AddressRadixOverride), 1);
        EXPECT_EQ(module.Setting(AddressRadix), 1);
        // The Data list was left on "Default", so its flag stays clear while Address gets its own.
        EXPECT_EQ(module.Setting(DataRadixOverride), 0);
        EXPECT_EQ(module.Setting(BreakColor), 0x0C0C0C);
    }
    // "Default" afterwards clears the flag and keeps the base.
    {
        CHdqFormatDialog dialog(module);
        auto* address = Child<QComboBox>(dialog, 6061);
        // The flag and base stored by the block above decide what the list opens on.
        EXPECT_EQ(address->currentText(), "Decimal");
        address->setCurrentIndex(busui::kBaseDefault);
        dialog.Button(6114)->click();
        EXPECT_EQ(module.Setting(AddressRadixOverride), 0);
        // Only the flag is cleared; base 1 remains in the setting.
        EXPECT_EQ(module.Setting(AddressRadix), 1);
    }
    // A stored base 7 with its flag opens on "Hexadecimal" and is stored as 2.
    module.SetSetting(DataRadix, 7);
    module.SetSetting(DataRadixOverride, 1);
    {
        CHdqFormatDialog dialog(module);
        EXPECT_EQ(dialog.windowTitle(), "Protocol Analyzer Format ");
        EXPECT_EQ(Child<QComboBox>(dialog, 6062)->currentText(), "Hexadecimal");
        // Checked before any button is pressed: opening the dialog already writes the corrected
        // base into the settings.
        EXPECT_EQ(module.Setting(DataRadix), 2);
        // Default: the colours and "Default" in both lists; Cancel stores nothing.
        dialog.Button(6116)->click();
        EXPECT_EQ(dialog.Colour(0)->GetColor(), 0x75AF4Cu);
        EXPECT_EQ(dialog.Colour(1)->GetColor(), 0x98A839u);
        EXPECT_EQ(Child<QComboBox>(dialog, 6062)->currentIndex(), busui::kBaseDefault);
        dialog.Button(6115)->click();
        // Default changed the controls alone, so after Cancel the flag is still set and the Break
        // colour is the one stored in the first block.
        EXPECT_EQ(module.Setting(DataRadixOverride), 1);
        EXPECT_EQ(module.Setting(BreakColor), 0x0C0C0C);
    }
    // Stored at once, even when the setup dialog is cancelled afterwards.
    const int result = RunModal([&] { return module.RunSetupWizard(1); },
                                [&](QWidget& w) {
                                    auto& dialog = static_cast<CHdqSetupDialog&>(w);
                                    // Replaces the modal run of the format dialog, so the test can
                                    // act on it without a second modal loop.
                                    dialog.runFormat = [](CHdqFormatDialog& f) {
                                        // Button 5 is Write in this dialog, whereas button 5 of
                                        // the configuration page is Data.
                                        f.Colour(5)->SetColor(0x0D0D0D);
                                        f.Button(6114)->click();
                                    };
                                    // Opens the format dialog, whose OK stores directly into the
                                    // module. The Cancel that follows therefore cannot take the
                                    // colour back.
                                    Child<QPushButton>(dialog, 6055)->click();
                                    dialog.Button(6078)->click();
                                });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(module.Setting(WriteColor), 0x0D0D0D);
}

// The template follows HdqSetupDialogTemplate while the messages come from the module's strings,
// and the two treat an unknown language differently.
TEST_F(HdqSetup, DialogTextsByLanguage)
{
    struct Case {
        int language;
        int templateId;
        const char* title;
        const char* next;
        const char* remark;
    };
    const Case cases[] = {
        {3, 6009, "PROTOCOL ANALYZER HDQ", "Next", "Remark:1000000 is infinite"},
        {1, 6007, "协议分析仪 HDQ", "下一步", "备注:1000000 表示无穷大"},
        {2, 6008, "協議分析儀 HDQ", "下一步", "備註:1000000 表示無窮大"},
        // any other language takes the Simplified template
        {0, 6007, "协议分析仪 HDQ", "下一步", "备注:1000000 表示无穷大"},
        {7, 6007, "协议分析仪 HDQ", "下一步", "备注:1000000 表示无穷大"},
    };
    for (const Case& c : cases) {
        record->Record().m_nLanguage = c.language;
        EXPECT_EQ(HdqSetupDialogTemplate(c.language), c.templateId);
        // Mode 0, because the Next button is among the texts compared.
        CHdqSetupDialog dialog(module, 0);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dialog.Button(6077)->text().toStdString(), c.next);
        EXPECT_EQ(Child<QLabel>(dialog, 6118)->text().toStdString(), c.remark);
        // The messages come in the host's language.
        dialog.Controls().edit[0]->setText(QStringLiteral("0"));
        // Break 0 to 0 makes Next fail with the order message, whose text is then compared.
        dialog.Controls().edit[1]->setText(QStringLiteral("0"));
        messages.clear();
        dialog.OnNext();
        // An ASSERT, as messages[0] is read below.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, module.LoadStringById(47));
        // For 0 and 7 the message is English although the dialog's own texts are Simplified; 1 and
        // 2 get their translations.
        if (c.language != 1 && c.language != 2)
            EXPECT_EQ(messages[0].text, kMessages.at(47));
        else
            EXPECT_NE(messages[0].text, kMessages.at(47));
    }
}

// Checks the folder and the topic chosen for each language, then that both windows ask for that
// page.
TEST_F(HdqSetup, HelpPathsByLanguage)
{
    for (int language : {0, 1, 2, 3}) {
        record->Record().m_nLanguage = language;
        const char* part = language == 0 ? "//Help//Eng//" : language == 1 ? "//Help/Si//"
                         : language == 2 ? "//Help/Tr//" : "//Help/Eng//";
        // Language 3 has a topic of its own; the others share one. Its folder also differs from
        // that of language 0 in its separators.
        const std::string topic = language == 3 ? "::/Introduction to Logic Analysis/HDQ Analysis/HDQ Analysis.htm"
                                                : "::/Seting/SpecBus.htm";
        EXPECT_EQ(HdqHelpPath(module), QCoreApplication::applicationDirPath().toStdString() + part +
                                           "Velmora.chm" + topic);
    }
    // The sheet's Help and the dialog's F1 ask for its page (none is installed here: the message names it).
    record->Record().m_nLanguage = 3;
    CHdqSetupSheet sheet(module);
    Open(sheet, 0);
    messages.clear();
    sheet.Button(busui::kIdHelp)->click();
    CHdqSetupDialog dialog(module, 1);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    // The page's path is derived the same way for both windows, so one expected text serves both
    // messages.
    const std::string page = busui::HelpPagePath(HdqHelpPath(module));
    // One message from the sheet's Help button and one from F1 in the dialog.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages)
        EXPECT_NE(m.text.find(page), std::string::npos) << m.text;
    // No page may count as opened, since both requests ended in a message.
    EXPECT_TRUE(pages.empty());
}
