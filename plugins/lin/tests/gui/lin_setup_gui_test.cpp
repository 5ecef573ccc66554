// linmod's setup sheet, setup dialog and format dialog on real widgets,
// offscreen: the sample-point and baud-rate checks with their messages, the
// baud edit's keys, what is written at once and what only on OK, a refusal
// that writes nothing, every channel listed, the pages' OK and Default, the
// dialog's modes and results, the format dialog and the help paths.
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "lin_setup.h"
#include "testsignals/trace_record.h"

using namespace linmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// The tests compare these texts whole, so spelling, spacing and the line break must match what
// linmod shows, character for character.
const std::string kSampleRange = "Please enter a number between 20% and 80%";
const std::string kRateRange = "Please enter the value of Baud Rate between 100 and 10000000bps";
const std::string kRateTooHigh = "Buat Rate cannot match whit Sampling Frequency,\r\n so the LIN analyse will stop";

// Copies the bytes out instead of casting the pointer, so any offset works whatever its alignment.
// Reading at a fixed offset pins the layout of the settings block itself, which a check through
// Setting() would not do.
template <class T>
T Raw(const uint8_t* block, int offset)
{
    T v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

// Fixture around the one shared LinModule. Because that instance outlives each test, settings,
// list page, signals and bus record are put back on both sides of a test, and setup messages are
// collected rather than shown.
class LinSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallLinSetup();
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) {
            messages.push_back(s.text);
            captions.push_back(s.caption);
        });
        m.ConstructSettings();
        m.ListPage().Reset();
        // Default bench for tests that do not attach their own: channels 0 and 1 sampled at 1 MHz,
        // which makes 1000000 the highest baud rate accepted at OK.
        Attach({0, 1}, 1e6);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ConstructSettings();
        m.ListPage().Reset();
        m.Signals().RemoveAll();
        // The record belongs to the fixture and dies with it, while the module lives on, so the
        // module is detached here.
        m.AttachBusRecord(nullptr);
    }
    // One channel per number, named "CH<number>".
    void Attach(const std::vector<int>& numbers, double frequency, int language = 0)
    {
        // The channels carry no transitions. These tests depend on the channel numbers and names,
        // the sampling frequency and the language, not on a signal.
        testsignals::SignalTrace t{1000, frequency, std::vector<std::vector<uint32_t>>(numbers.size())};
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
            record->Channel(static_cast<int>(i)).m_strName = "CH" + std::to_string(numbers[i]);
        }
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    // A copy of the whole block, so that comparing two of them catches a write to any setting,
    // including ones the test does not name.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    void Open(CLINSetupSheet& sheet, int page)
    {
        sheet.SetActivePage(page);
        sheet.show();
    }
    // The sample point is stored as a fraction in a float: 60% in the list is 0.6 here.
    float Sample() const { return Raw<float>(m.settingsBlock, 0x60); }

    LinModule& m = LinModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    // Filled together by the handler, so the same index in both gives one message's text and
    // caption.
    std::vector<std::string> messages, captions;
    busui::SetupMessageHandler previous;
};

} // namespace

// ---------------------------------------------------------------- the setup page

TEST_F(LinSetup, SheetTextsAndHelpOnTheFirstTwoPages)
{
    CLINSetupSheet sheet(m);
    Open(sheet, 0);
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER LIN 2.1");
    EXPECT_EQ(sheet.Page(0)->Caption(), "Configuration");
    EXPECT_EQ(sheet.Page(1)->Caption(), "Packet");
    EXPECT_EQ(sheet.Page(2)->Caption(), "Data Format");
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    QWidget& page = *sheet.Page(0);
    auto* sample = Child<QComboBox>(page, 1021);
    ASSERT_EQ(sample->count(), 7);
    EXPECT_EQ(sample->itemText(0), "20%");
    EXPECT_EQ(sample->itemText(6), "80%");
    EXPECT_EQ(sample->currentText(), "60%");
    EXPECT_EQ(Child<QComboBox>(page, 1022)->currentText(), "LSB->MSB");
    EXPECT_EQ(Child<QLineEdit>(page, 6003)->text(), "19200");
    // Page 1 comes a second time, after page 2, to show that Help is enabled again once it has
    // been disabled.
    for (int index : {0, 1, 2, 1}) {
        sheet.SetActivePage(index);
        EXPECT_EQ(sheet.Button(busui::kIdHelp)->isEnabled(), index < 2) << index;
    }
}

TEST_F(LinSetup, SamplePointChecksAtOk)
{
    struct Case {
        const char* text;
        bool accepted;
        // Looked at for accepted texts alone; the refused rows leave it 0.
        float stored;
    };
    // The percent sign is optional and fractions are kept: "45.5%" is stored as 0.455. At the
    // edges, 20 and 80 pass, 19 and 85 do not, and 80.9 passes and is stored as 0.809. An empty
    // text is refused like a number out of range.
    const Case cases[] = {
        {"85", false, 0}, {"19", false, 0},       {"", false, 0},         {"20", true, 0.20f},
        {"80", true, 0.80f}, {"45.5%", true, 0.455f}, {"70%", true, 0.70f}, {"80.9", true, 0.809f},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, which is why a refused text is expected to return to
        // "60%".
        m.ConstructSettings();
        messages.clear();
        CLINSetupSheet sheet(m);
        Open(sheet, 0);
        auto* sample = Child<QComboBox>(*sheet.Page(0), 1021);
        sample->setEditText(QString::fromLatin1(c.text));
        // A second, valid edit beside the sample point. It must be stored when the text is
        // accepted and held back when it is refused.
        Child<busui::CColorButton>(*sheet.Page(0), 1012)->SetColor(0x010203);
        // Taken after the widgets are edited, so the later comparison isolates what OK itself
        // writes.
        const std::vector<uint8_t> before = Block();
        sheet.OnOk();
        // An accepted OK closes the sheet and a refused one leaves it open, hence the negation.
        EXPECT_EQ(sheet.isVisible(), !c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(messages.empty()) << c.text;
            EXPECT_FLOAT_EQ(Sample(), c.stored) << c.text;
            EXPECT_EQ(m.Setting(BreakColor), 0x010203);
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{kSampleRange}) << c.text;
            EXPECT_EQ(captions.back(), "linmod2.1");
            EXPECT_EQ(sample->currentText(), "60%") << c.text;
            EXPECT_EQ(Block(), before) << c.text;  // nothing written, not even the colour
        }
    }
}

TEST_F(LinSetup, SamplePointListTakesALeadingZero)
{
    CLINSetupSheet sheet(m);
    Open(sheet, 0);
    auto* sample = Child<QComboBox>(*sheet.Page(0), 1021);
    sample->lineEdit()->clear();
    sample->lineEdit()->setFocus();
    // Typed keys are filtered: "a" and "%" are dropped and "050" remains, which OK reads as 50
    // percent. A text put in by setEditText, as in the test above, may still carry a percent sign.
    QTest::keyClicks(sample->lineEdit(), QStringLiteral("0a5%0"));
    EXPECT_EQ(sample->currentText(), "050");
    sheet.OnOk();
    EXPECT_FLOAT_EQ(Sample(), 0.5f);
}

TEST_F(LinSetup, BaudRateChecksAtOk)
{
    struct Case {
        bool ticked;
        const char* text;
        double frequency;
        std::string message;  // empty: accepted
        const char* shown;
    };
    // The two refusals differ in what they leave in the edit: a rate below 100 goes back to 19200,
    // while one above the sampling frequency stays as typed. A rate equal to the sampling
    // frequency passes (1000000 at 1 MHz), and so does the upper limit 10000000 once sampling is
    // at 20 MHz. With the box unticked, 50 is not checked at all.
    const Case cases[] = {
        {true, "50", 1e6, kRateRange, "19200"},       {true, "99", 1e6, kRateRange, "19200"},
        {true, "100", 1e6, "", "100"},                {true, "2000000", 1e6, kRateTooHigh, "2000000"},
        {true, "1000000", 1e6, "", "1000000"},         {true, "10000000", 20e6, "", "10000000"},
        {false, "50", 1e6, "", "50"},
    };
    for (const Case& c : cases) {
        Attach({0, 1}, c.frequency);
        m.ConstructSettings();
        // Set before the sheet is built, because the sheet takes the edit's enabled state from it.
        m.SetSetting(UseBaudRate, c.ticked ? 1 : 0);
        messages.clear();
        CLINSetupSheet sheet(m);
        Open(sheet, 0);
        auto* edit = Child<QLineEdit>(*sheet.Page(0), 6003);
        EXPECT_EQ(edit->isEnabled(), c.ticked);
        edit->setText(QString::fromLatin1(c.text));
        // Another pending change, the bit order, to show that a refused rate holds back the other
        // fields too.
        Child<QComboBox>(*sheet.Page(0), 1022)->setCurrentIndex(1);
        const std::vector<uint8_t> before = Block();
        sheet.OnOk();
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.text;
        if (c.message.empty()) {
            EXPECT_FALSE(sheet.isVisible()) << c.text;
            EXPECT_TRUE(messages.empty()) << c.text;
            // With the box unticked the edit still shows 50, but the stored rate remains the
            // default 19200.
            EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0x68), c.ticked ? std::atoi(c.text) : 19200) << c.text;
            EXPECT_EQ(m.Setting(MsbFirst), 1);
        } else {
            EXPECT_TRUE(sheet.isVisible()) << c.text;
            // The list was last cleared before the text was set, so one entry also means that
            // setting the text raised no message of its own.
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.text;
            EXPECT_EQ(Block(), before) << c.text;
        }
    }
}

TEST_F(LinSetup, BaudEditKeys)
{
    struct Case {
        const char* start;
        const char* typed;  // "\b" is backspace
        const char* shown;
        bool message;
    };
    // Keys are judged by the text they would produce. A "0" after 1000000 gives 10000000, the
    // limit, and stays; a "1" gives 10000001 and brings the message and 19200. The lower limit is
    // not enforced while typing, or no rate could be entered digit by digit: "0" and "99" stand
    // without a message. A letter is dropped silently, while deleting the last digit counts as out
    // of range.
    const Case cases[] = {
        {"1000000", "0", "10000000", false}, {"1000000", "1", "19200", true}, {"10000000", "0", "19200", true},
        {"5", "\b", "19200", true},          {"19200", "x", "19200", false},  {"", "0", "0", false},
        {"9", "9", "99", false},
        // A decimal mark in the rate, as either keyboard types it: the range message, never
        // "12,5" run together into 125.
        {"12", ",", "19200", true},         {"12", ".", "19200", true},
    };
    for (const Case& c : cases) {
        CLINSetupSheet sheet(m);
        Open(sheet, 0);
        auto* edit = Child<QLineEdit>(*sheet.Page(0), 6003);
        // Signals are blocked while the start text goes in; otherwise the edit would react to it,
        // and the empty start would already be replaced by 19200.
        edit->blockSignals(true);
        edit->setText(QString::fromLatin1(c.start));
        edit->blockSignals(false);
        messages.clear();
        edit->setFocus();
        // Puts the cursor at the end with nothing selected, so the key is appended rather than
        // replacing the start text.
        edit->end(false);
        // One key event per character, since a backspace has to be sent as a key and not as text.
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(QChar(*k)));
        }
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.start << "+" << c.typed;
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << c.start << "+" << c.typed;
        if (c.message) {
            EXPECT_EQ(messages[0], kRateRange);
            // The restored rate is left selected, so the next digit typed replaces it.
            EXPECT_EQ(edit->selectedText(), "19200");
        }
    }
    // Emptied by other means than a key: the same message.
    CLINSetupSheet sheet(m);
    Open(sheet, 0);
    auto* edit = Child<QLineEdit>(*sheet.Page(0), 6003);
    messages.clear();
    edit->clear();
    EXPECT_EQ(messages, std::vector<std::string>{kRateRange});
    EXPECT_EQ(edit->text(), "19200");
}

TEST_F(LinSetup, BaudRateBoxWritesAtOnceEvenWhenCancelled)
{
    CLINSetupSheet sheet(m);
    Open(sheet, 0);
    auto* box = Child<QCheckBox>(*sheet.Page(0), 6002);
    ASSERT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(Child<QLineEdit>(*sheet.Page(0), 6003)->isEnabled());
    // Read straight from the block while the sheet is still open, before OK or Cancel has had a
    // chance to run.
    EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0x5C), 0);
    // Cancel does not roll the click back: the setting stays 0.
    sheet.reject();
    EXPECT_EQ(m.Setting(UseBaudRate), 0);
}

TEST_F(LinSetup, SetupPageDefaultWritesAtOnce)
{
    // Nearly every setting here is moved off its default first, so Default has to write it for the
    // checks below to pass. They run before any OK.
    m.SetSetting(MsbFirst, 1);
    m.SetSetting(LengthFromId, 0);
    m.SetSetting(UseBaudRate, 0);
    m.SetSetting(ChecksumIncludesId, 1);
    m.SetSetting(BaudRate, 500);
    m.SetSetting(Channel, 1);
    m.SetSetting(DataColor, 0x111111);
    m.SetSetting(DataRadix, 0);  // the bases are kept
    // The sample point is a float, so it goes through the codec's float setter instead of
    // SetSetting.
    kCodec.SetFloat(m.settingsBlock, SamplePoint, 0.3f);
    CLINSetupSheet sheet(m);
    Open(sheet, 0);
    QWidget& page = *sheet.Page(0);
    sheet.OnDefault();
    EXPECT_EQ(m.Setting(MsbFirst), 0);
    EXPECT_EQ(m.Setting(LengthFromId), 1);
    EXPECT_EQ(m.Setting(UseBaudRate), 1);
    EXPECT_EQ(m.Setting(ChecksumIncludesId), 0);
    EXPECT_EQ(m.Setting(BaudRate), 19200);
    EXPECT_EQ(m.Setting(Channel), 0);
    EXPECT_EQ(m.Setting(DataColor), 0x33CC33);
    EXPECT_EQ(m.Setting(DataRadix), 0);
    EXPECT_FLOAT_EQ(Sample(), 0.6f);
    // The widgets must follow the block as well; a stale edit or list would write its old value
    // back at the next OK.
    EXPECT_EQ(Child<QLineEdit>(page, 6003)->text(), "19200");
    EXPECT_TRUE(Child<QLineEdit>(page, 6003)->isEnabled());
    EXPECT_EQ(Child<QComboBox>(page, 1021)->currentText(), "60%");
    EXPECT_EQ(Child<QComboBox>(page, 1022)->currentIndex(), 0);
    EXPECT_TRUE(Child<QCheckBox>(page, 6001)->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, 6002)->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(page, 6023)->isChecked());
    EXPECT_EQ(Child<QComboBox>(page, 1010)->currentIndex(), 0);
    EXPECT_EQ(Child<busui::CColorButton>(page, 1016)->GetColor(), 0x33CC33u);
    EXPECT_EQ(Child<busui::CColorButton>(page, 1023)->GetColor(), 0xCCCC66u);
    sheet.reject();
    EXPECT_EQ(m.Setting(BaudRate), 19200);  // stays after Cancel
}

// The setting holds a channel number, not a position in the list. With the channels attached as
// 70, 3, a stored 3 selects index 1 and a stored 70 index 0. The stored 127 matches no channel, so
// the first entry is selected and OK replaces 127 by 70.
TEST_F(LinSetup, EveryChannelIsListedAndKept)
{
    struct Case {
        int stored;
        int selected;
    };
    for (const Case& c : {Case{3, 1}, Case{70, 0}, Case{127, 0}}) {
        Attach({70, 3}, 1e6);
        m.SetSetting(Channel, c.stored);
        CLINSetupSheet sheet(m);
        Open(sheet, 0);
        auto* list = Child<QComboBox>(*sheet.Page(0), 1010);
        ASSERT_EQ(list->count(), 2);
        // The list keeps the order of the record; sorting by number would put CH3 first.
        EXPECT_EQ(list->itemText(0), "CH70");
        EXPECT_EQ(list->currentIndex(), c.selected) << c.stored;
        sheet.OnOk();
        EXPECT_EQ(m.Setting(Channel), c.stored == 3 ? 3 : 70) << c.stored;
    }
}

TEST_F(LinSetup, PacketAndDataFormatPages)
{
    CLINSetupSheet sheet(m);
    Open(sheet, 1);
    QWidget& packet = *sheet.Page(1);
    Child<QCheckBox>(packet, 6019)->setChecked(false);           // ID Bit
    Child<busui::CColorButton>(packet, 1016)->SetColor(0x0A0A0A);  // Describe
    sheet.SetActivePage(2);
    QWidget& format = *sheet.Page(2);
    // The base buttons are disabled until box 6036 is ticked, so the click on the box has to come
    // before the clicks on the buttons.
    EXPECT_FALSE(Child<QRadioButton>(format, 6042)->isEnabled());
    Child<QCheckBox>(format, 6036)->click();
    Child<QRadioButton>(format, 6042)->click();  // Data: Binary
    Child<QRadioButton>(format, 6065)->click();  // Checksum: ASCII
    // The ID box was unticked on the other page, yet the module still shows the item: the edit
    // waits in the page until OK.
    EXPECT_TRUE(m.IsPacketItemShown(kind::Id));
    // Pressed on page 2, but it also stores what was changed on page 1.
    sheet.OnOk();
    EXPECT_FALSE(m.IsPacketItemShown(kind::Id));
    EXPECT_TRUE(m.IsPacketItemShown(kind::Data));
    int32_t colour = 0;
    m.GetPacketItemColor(0, &colour, 0);
    EXPECT_EQ(colour, 0x0A0A0A);
    // The tick is read as a single byte and the bases as 32-bit integers. Binary is stored as 0
    // and ASCII as 3; the 2 at 0x1B8 was not chosen by any click above.
    EXPECT_EQ(Raw<uint8_t>(m.settingsBlock, 0x1C8), 1);
    EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0x1BC), 0);
    EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0x1C4), 3);
    EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0x1B8), 2);

    CLINSetupSheet again(m);
    Open(again, 1);
    // Default acts on the active page, so it is called once here and again after switching to page
    // 2.
    again.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(*again.Page(1), 6019)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(*again.Page(1), 1016)->GetColor(), 0xFF0505u);
    again.SetActivePage(2);
    again.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(*again.Page(2), 6036)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*again.Page(2), 6057)->isChecked());
    // Default selects this button and unticks the box that enables the bases, so the button ends
    // up checked but disabled.
    EXPECT_FALSE(Child<QRadioButton>(*again.Page(2), 6057)->isEnabled());
}

TEST_F(LinSetup, SlotFifteenCopiesTheColoursAfterOk)
{
    // ShowSetupSheet blocks until the sheet closes, so the steps are handed to RunModal to run on
    // the open sheet. The cast relies on that window being the setup sheet.
    const int result = RunModal([&] { return m.ShowSetupSheet(); }, [](QWidget& w) {
        auto& sheet = static_cast<CLINSetupSheet&>(w);
        Child<busui::CColorButton>(*sheet.Page(0), 6016)->SetColor(0x0B0B0B);  // Wake Up
        sheet.OnOk();
    });
    EXPECT_EQ(result, 1);
    int32_t kindCode = 0, colour = 0, bits = 0;
    char name[kPacketItemTextSize] = {};
    // Asks for the packet item instead of the setting, because the colour has to have been copied
    // there by the time ShowSetupSheet returns.
    m.GetPacketItem(12, &kindCode, &colour, name, &bits);
    EXPECT_EQ(kindCode, kind::WakeUp);
    EXPECT_EQ(colour, 0x0B0B0B);
}

TEST_F(LinSetup, HelpPathsByLanguage)
{
    // The address of a function in the module identifies the binary whose folder is wanted.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunLinSetupSheet));
    ASSERT_FALSE(folder.empty());
    // Indexed by language. The paths are compared as plain strings, so the single slash in the
    // entry for 3 matters; 4 gives the same folder as 0.
    const char* parts[5] = {"//Help//Eng//", "//Help//Si//", "//Help//Tr//", "//Help/Eng//", "//Help//Eng//"};
    for (int language = 0; language < 5; ++language) {
        Attach({0}, 1e6, language);
        EXPECT_EQ(LinHelpPath(m, false), folder + parts[language] + "LINModule.chm");
        EXPECT_EQ(LinHelpPath(m, true), folder + parts[language] + "LINModuleEx.chm");
    }
    // The sheet's Help and the dialog's F1 open their own files (missing here: one message naming the page).
    Attach({0}, 1e6, 1);
    {
        CLINSetupSheet sheet(m);
        sheet.OnHelp();
        CSetupWizardDlg d(m, 0);
        d.show();
        QTest::keyClick(&d, Qt::Key_F1);
        // Index 0 comes from the sheet's Help and index 1 from the dialog's F1, in the order they
        // were triggered.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("/help/Si/LINModule/index.htm"), std::string::npos) << messages[0];
        EXPECT_NE(messages[1].find("/help/Si/LINModuleEx/index.htm"), std::string::npos) << messages[1];
        // The program's help helper speaks, with the program's caption.
        EXPECT_EQ(captions[1], plat::kMessageBoxCaption);
    }
    Attach({0}, 1e6, 2);
    // Built after Attach has set the language, because the texts are expected in that language
    // from the start.
    CLINSetupSheet sheet(m);
    EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8("協議分析儀 LIN 2.1"));
    EXPECT_EQ(sheet.Button(busui::kIdCancel)->text(), QString::fromUtf8("取消"));
}

// ---------------------------------------------------------------- the dialog

TEST_F(LinSetup, DialogModesResultsAndTheSignalList)
{
    struct Case {
        int mode;
        int button;
        int result;
        bool stored;
        bool listBuilt;
    };
    // In mode 0, buttons 6030 and 6032 both store and return 0 and 1; in modes 1 and 2, 6028
    // stores and returns 3. Button 6033 returns 2 and stores nothing in either layout. The signal
    // list depends on the mode alone: mode 0 builds it even when the dialog is left by 6033.
    const Case cases[] = {
        {0, 6030, 0, true, true},  {0, 6032, 1, true, true},  {0, 6033, 2, false, true},
        {1, 6028, 3, true, false}, {1, 6033, 2, false, false}, {2, 6028, 3, true, false},
    };
    for (const Case& c : cases) {
        m.ConstructSettings();
        // Emptied for each case, so the count checked at the end comes from this run and not from
        // an earlier one.
        m.Signals().RemoveAll();
        Attach({0, 5}, 1e6);
        const int result = RunModal([&] { return m.RunSetupWizard(c.mode); }, [&](QWidget& w) {
            auto& d = static_cast<CSetupWizardDlg&>(w);
            EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER LIN 2.1");
            const bool step = c.mode == 0;
            EXPECT_EQ(d.Button(6030)->isVisible(), step);
            EXPECT_EQ(d.Button(6032)->isVisible(), step);
            EXPECT_EQ(d.Button(6028)->isVisible(), !step);
            EXPECT_TRUE(d.Button(6033)->isVisible());
            EXPECT_TRUE(d.Button(6029)->isVisible());
            if (!step) {
                // Without the step buttons, the remaining three have fixed places in one row.
                EXPECT_EQ(d.Button(6028)->pos(), QPoint(323, 380));
                EXPECT_EQ(d.Button(6033)->pos(), QPoint(409, 380));
                EXPECT_EQ(d.Button(6029)->pos(), QPoint(493, 380));
            }
            // Index 1 is channel 5 of the attached 0 and 5, which is why 5 and not 1 is expected
            // in the setting.
            Child<QComboBox>(d, 1010)->setCurrentIndex(1);
            Child<QLineEdit>(d, 6003)->setText(QStringLiteral("9600"));
            d.Button(c.button)->click();
        });
        EXPECT_EQ(result, c.result) << c.mode << " " << c.button;
        // The mode is recorded even when the dialog is left by 6033, unlike the fields.
        EXPECT_EQ(m.Setting(WizardMode), c.mode);
        EXPECT_EQ(m.Setting(Channel), c.stored ? 5 : 0) << c.button;
        EXPECT_EQ(m.Setting(BaudRate), c.stored ? 9600 : 19200) << c.button;
        EXPECT_EQ(m.Signals().GetCount(), c.listBuilt ? 1 : 0) << c.mode;
    }
}

TEST_F(LinSetup, DialogRefusalsKeepItOpenAndWriteNothing)
{
    Attach({0, 1}, 1e6);
    // Shown without a modal loop, so the test can press buttons and look at the dialog in between.
    CSetupWizardDlg d(m, 1);
    d.show();
    const std::vector<uint8_t> before = Block();
    struct Case {
        const char* sample;
        const char* rate;
        std::string message;
    };
    // Each row breaks one rule. The first has a valid rate, so its message can only be about the
    // sample point; the other two have a valid sample point and fail on the rate, below 100 and
    // above the 1 MHz sampling frequency.
    for (const Case& c : {Case{"85", "9600", kSampleRange}, Case{"50", "50", kRateRange},
                          Case{"50", "2000000", kRateTooHigh}}) {
        messages.clear();
        Child<QComboBox>(d, 1021)->setEditText(QString::fromLatin1(c.sample));
        Child<QLineEdit>(d, 6003)->setText(QString::fromLatin1(c.rate));
        Child<QComboBox>(d, 1022)->setCurrentIndex(1);
        d.Button(6028)->click();
        EXPECT_TRUE(d.isVisible()) << c.sample << " " << c.rate;
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        // Compared with the one snapshot taken before the loop, so a write in an earlier row would
        // show as well.
        EXPECT_EQ(Block(), before);
    }
    d.Button(6033)->click();
    EXPECT_EQ(d.Result(), 2);
}

TEST_F(LinSetup, DialogDefaultWritesTheLineDefaultsAtOnce)
{
    // Every value here differs from its default, including the checksum option and the colour,
    // which this Default must not reset although the sheet's does.
    m.SetSetting(UseBaudRate, 0);
    m.SetSetting(LengthFromId, 0);
    m.SetSetting(BaudRate, 4800);
    m.SetSetting(MsbFirst, 1);
    m.SetSetting(Channel, 1);
    m.SetSetting(ChecksumIncludesId, 1);
    m.SetSetting(BreakColor, 0x222222);
    kCodec.SetFloat(m.settingsBlock, SamplePoint, 0.3f);
    CSetupWizardDlg d(m, 0);
    d.show();
    d.Button(6029)->click();
    EXPECT_EQ(m.Setting(UseBaudRate), 1);
    EXPECT_EQ(m.Setting(LengthFromId), 1);
    EXPECT_EQ(m.Setting(BaudRate), 19200);
    EXPECT_EQ(m.Setting(MsbFirst), 0);
    EXPECT_EQ(m.Setting(Channel), 0);
    EXPECT_FLOAT_EQ(Sample(), 0.6f);
    EXPECT_EQ(m.Setting(ChecksumIncludesId), 1);  // left alone
    EXPECT_EQ(m.Setting(BreakColor), 0x222222);
    // The box is unticked even though the stored option is still 1, so this widget does not mirror
    // the block after Default.
    EXPECT_FALSE(Child<QCheckBox>(d, 6023)->isChecked());
    EXPECT_EQ(Child<QComboBox>(d, 1021)->currentText(), "60%");
    EXPECT_EQ(Child<QLineEdit>(d, 6003)->text(), "19200");
    EXPECT_TRUE(Child<QLineEdit>(d, 6003)->isEnabled());
    EXPECT_EQ(Child<QComboBox>(d, 1010)->currentIndex(), 0);
}

TEST_F(LinSetup, FormatDialog)
{
    m.SetSetting(IdRadixEx, 1);
    m.SetSetting(StopColor, 0x030303);
    const int result = RunModal([&] { return m.RunSetupWizard(1); }, [&](QWidget& w) {
        auto& d = static_cast<CSetupWizardDlg&>(w);
        // Stands in for running the format dialog: pressing 6076 calls this function with the
        // dialog, so the test can work on it while the setup dialog is still open.
        d.runFormat = [&](CWizardFormatDlg& f) {
            f.show();
            EXPECT_EQ(f.windowTitle(), "Protocol Analyzer Format");
            // These six lists are fixed: disabled, and showing "Default".
            for (int id : {6071, 6075, 6067, 6068, 6070, 6066}) {
                EXPECT_FALSE(Child<QComboBox>(f, id)->isEnabled()) << id;
                EXPECT_EQ(Child<QComboBox>(f, id)->currentText(), "Default") << id;
            }
            EXPECT_EQ(Child<QComboBox>(f, 6072)->currentIndex(), 1);
            // Index 4 is the untouched state of a base list; 6072 above shows 1 because IdRadixEx
            // was set to 1.
            EXPECT_EQ(Child<QComboBox>(f, 6073)->currentIndex(), 4);
            EXPECT_EQ(Child<busui::CColorButton>(f, 1025)->GetColor(), 0x030303u);
            Child<QComboBox>(f, 6074)->setCurrentIndex(3);  // Checksum: ASCII
            Child<busui::CColorButton>(f, 6007)->SetColor(0x040404);
            f.Button(6045)->click();
        };
        d.Button(6076)->click();
        // The setup dialog is left without storing, yet the format choices must survive, because
        // button 6045 has already written them.
        d.Button(6033)->click();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(m.Setting(ChecksumRadixEx), 3);
    EXPECT_EQ(m.Setting(IdRadixEx), 1);
    EXPECT_EQ(m.Setting(ChecksumColor), 0x040404);

    // Default, then Cancel: nothing changes.
    const std::vector<uint8_t> before = Block();
    CWizardFormatDlg f(m);
    f.show();
    // Changes the widgets alone. The base list goes from 1 back to index 4 and the colour from
    // 0x030303 to 0x0000CC, while the block keeps the values set earlier.
    f.Button(6047)->click();
    EXPECT_EQ(Child<QComboBox>(f, 6072)->currentIndex(), 4);
    EXPECT_EQ(Child<busui::CColorButton>(f, 1025)->GetColor(), 0x0000CCu);
    EXPECT_EQ(Child<busui::CColorButton>(f, 1023)->GetColor(), 0xCCCC66u);
    f.Button(6046)->click();
    EXPECT_EQ(Block(), before);
}
