// The PS/2 setup sheet, the setup wizard and its timing and format dialogs on
// real widgets, offscreen: what the pages show and store, the checks of an OK
// and that a refusal stores nothing, the pages' Default, the wizard's modes and
// exit codes, the time-limit edit's key rules, the limits as text and the help
// paths.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "ps2_setup.h"
#include "testsignals/trace_record.h"

using namespace ps2mod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Drives real widgets by control id and judges them by the texts they show, the messages they
// raise and the bytes of the settings block before and after. The fixture works on the one shared
// Ps2Module, so it resets settings and packet options around each test and attaches a small record
// with channels D0, D3 and D5. Sheet and Wizard open a window modally, run a step inside it and
// return its exit code. Other tests build the window directly, so that it can still be examined
// after a refused OK or beside the stored values.
const std::string kSame = "The selected channel can't be the same, please reselect!";
const std::string kWidth = "Please enter a number between 20 and 100!";
// The messages are compared character by character, so the two spaces before "less" are part of
// the expected text.
const std::string kLimit =
    "Please enter a number between 0.01 and 65535.00.The min. value must be  less than the max. value!";
// Raised when a backspace would leave a time-limit edit with no text, as in the "7" plus backspace
// case of TimeLimitEditKeyRules.
const std::string kEmpty = "The input cannot be empty";

class Ps2Setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPs2Setup();
        // Collects each message instead of showing a box, which would wait for a user. The handler
        // captures this fixture, so TearDown has to put the previous one back before the fixture
        // goes away.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) {
            messages.push_back(s.text);
            captions.push_back(s.caption);
        });
        m.ResetSettings();
        // The packet options live beside the settings block, so ResetSettings alone is not relied
        // on to restore them.
        m.ListPage().Reset();
        m.Toolbar() = {};  // a toolbar choice of an earlier test would reach the settings
        // List position and channel number differ on purpose: positions 0, 1 and 2 are channels 0,
        // 3 and 5. A test that picks index 2 must therefore find 5 in the settings, which shows
        // that the number is stored and not the index.
        Attach({0, 3, 5});
    }
    // The module outlives the fixture, so it is detached from the record here, before the record
    // member is destroyed.
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
        m.AttachBusRecord(nullptr);
    }
    // Channels with these numbers, named "D<number>".
    void Attach(std::vector<int> numbers, int language = 0)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = 1e6;
        // One empty sample list per number is enough to give the record its channels; the setup
        // windows are tested on names and numbers, not on samples.
        t.channels.assign(numbers.size(), {});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        // The language word goes into the record before the attach, so that whatever reads it
        // during or after the attach finds the wanted language.
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    // Copies the whole 480-byte block, so that comparing two copies also reveals a change in a
    // field the test did not think of, or in bytes between the fields.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    // Opens the sheet through the module's own entry point, so the work done after the window
    // closes, such as refreshing colours and the toolbar, is tested too. The result is the sheet's
    // exit code: 1 after OK and 2 after Cancel in the tests below.
    int Sheet(const std::function<void(CPS2SetupSheet&)>& step)
    {
        return RunModal([this] { return m.ShowSetupSheet(); },
                        [step](QWidget& w) { step(static_cast<CPS2SetupSheet&>(w)); });
    }
    // The wizard has a third exit code: 0 for Back, besides 1 for Next or Ok and 2 for Cancel or
    // the close box. Mode 0 gives the Back and Next buttons, other tested modes give Ok.
    int Wizard(int mode, const std::function<void(CSetupWizardDlg&)>& step)
    {
        return RunModal([this, mode] { return m.RunSetupWizard(mode); },
                        [step](QWidget& w) { step(static_cast<CSetupWizardDlg&>(w)); });
    }
    static QComboBox* Combo(QWidget& w, int id) { return Child<QComboBox>(w, id); }
    // Types text into an edit key by key (backspace as '\b').
    static void Type(QWidget* w, const char* text)
    {
        // Real key events pass through the edit's key handling, which a plain setText does not
        // use, so each character is checked against the text typed so far.
        for (const char* c = text; *c; ++c) {
            if (*c == '\b')
                QTest::keyClick(w, Qt::Key_Backspace);
            else
                QTest::keyClick(w, *c);
        }
    }

    Ps2Module& m = Ps2Module::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages, captions;
    busui::SetupMessageHandler previous;
};

} // namespace

// ---------------------------------------------------------------- sheet

TEST_F(Ps2Setup, SheetTextsButtonsAndFirstPage)
{
    // The first index of these tables is the language word: 0 English, 1 Simplified Chinese, 2
    // Traditional Chinese.
    const char* titles[3][4] = {{"Configuration", "Timing", "Packet", "Data Format"},
                                {"配置", "时序", "数据包", "数据格式"},
                                {"配置", "時序", "封包", "資料格式"}};
    const char* buttons[3][4] = {{"OK", "Cancel", "Help", "Default"},
                                 {"确定", "取消", "帮助", "默认"},
                                 {"確定", "取消", "說明", "預設"}};
    const char* captionsByLanguage[3] = {"PROTOCOL ANALYZER PS/2", "协议分析仪 PS/2", "協議分析儀 PS/2"};
    for (int language = 0; language < 3; ++language) {
        // A new sheet is built for each language after the word is changed in the attached record.
        // The record itself stays attached throughout.
        record->Record().m_nLanguage = language;
        CPS2SetupSheet sheet(m);
        sheet.show();
        EXPECT_EQ(sheet.windowTitle().toStdString(), captionsByLanguage[language]);
        ASSERT_EQ(sheet.PageCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.Page(i)->Caption().toStdString(), titles[language][i]) << language << " " << i;
        const int ids[4] = {busui::kIdOk, busui::kIdCancel, busui::kIdHelp, busui::kIdDefault};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.Button(ids[i])->text().toStdString(), buttons[language][i]);
        EXPECT_TRUE(sheet.Button(busui::kIdDefault)->isEnabled());
        // Only the first page was shown.
        EXPECT_TRUE(sheet.Page(0)->IsInitialised());
        // Pages are set up when first shown. Several later tests depend on this, since an OK
        // leaves out the checks and the storing of a page that was not opened.
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(sheet.Page(i)->IsInitialised());
        QWidget& page = *sheet.Page(0);
        EXPECT_EQ(Combo(page, ids::Clock)->currentText(), "D0");
        EXPECT_EQ(Combo(page, ids::Data)->currentText(), "D3");
        EXPECT_EQ(Combo(page, ids::ClockWidth)->currentText(), "50");
        EXPECT_EQ(Combo(page, ids::BitOrder)->currentText(), "LSB->MSB");
        EXPECT_EQ(Combo(page, ids::DeviceKind)->count(), 2);
        if (language == 0) {
            EXPECT_EQ(Combo(page, ids::DeviceKind)->itemText(0), "Mouse ");
            EXPECT_EQ(Combo(page, ids::DeviceKind)->itemText(1), "Keyboard");
            EXPECT_EQ(Child<QLabel>(page, 11078)->text(), "Sampling Mode of  PC To Device:");
            EXPECT_EQ(Combo(page, ids::HostToDeviceEdge)->itemText(0), "Rising");
            EXPECT_EQ(Combo(page, ids::DeviceToHostEdge)->itemText(0), "Falling");
        }
        // The device-kind list follows "Device Decoding:", also right after opening.
        EXPECT_FALSE(Combo(page, ids::DeviceKind)->isEnabled());
        // Two clicks bring the box back to unchecked. The list must follow both ways, and the
        // sheet is then dropped without an OK, so the next language starts from the same settings.
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        EXPECT_TRUE(Combo(page, ids::DeviceKind)->isEnabled());
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        EXPECT_FALSE(Combo(page, ids::DeviceKind)->isEnabled());
    }
}

// Seeds settings that differ from the defaults, opens the sheet and presses OK without touching a
// control. Equal blocks before and after show that the first page reads and writes its values
// without loss.
TEST_F(Ps2Setup, OkAtOnceStoresOnlyTheConfigurationPageUnchanged)
{
    m.SetSetting(ClockChannel, 5);
    m.SetSetting(DataChannel, 0);
    m.SetSetting(DeviceDecoding, 1);
    m.SetSetting(DeviceKind, 1);
    m.SetSetting(TimingCheck, 1);
    m.SetSetting(T1MinUs, 0);  // a limit the Timing page would refuse: that page was never shown
    // Taken after the seeding above, so the comparison measures what the OK does and not the
    // test's own changes.
    const std::vector<uint8_t> before = Block();
    const int result = Sheet([](CPS2SetupSheet& s) {
        QWidget& page = *s.Page(0);
        EXPECT_EQ(Combo(page, ids::Clock)->currentText(), "D5");
        EXPECT_EQ(Combo(page, ids::Data)->currentText(), "D0");
        EXPECT_TRUE(Combo(page, ids::DeviceKind)->isEnabled());
        s.OnOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Block(), before);
    // The toolbar follows the settings.
    EXPECT_EQ(m.Toolbar().keyboardChecked, 1);
    EXPECT_EQ(m.Toolbar().decodingOn, 1);
}

TEST_F(Ps2Setup, ConfigurationPageStoresEveryControl)
{
    Sheet([](CPS2SetupSheet& s) {
        QWidget& page = *s.Page(0);
        // Clock moves to D5 before Data moves to D0. In the other order both lists would stand on
        // D0 for a moment and raise the equal-channels message, which this test expects not to
        // see.
        Combo(page, ids::Clock)->setCurrentIndex(2);
        Combo(page, ids::Data)->setCurrentIndex(0);
        Combo(page, ids::HostToDeviceEdge)->setCurrentIndex(1);
        Combo(page, ids::DeviceToHostEdge)->setCurrentIndex(1);
        Combo(page, ids::ClockWidth)->setEditText(QStringLiteral("100"));
        Combo(page, ids::BitOrder)->setCurrentIndex(0);
        // Decoding is off by default, so this one click switches it on and enables the device list
        // used on the next line.
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        Combo(page, ids::DeviceKind)->setCurrentIndex(1);
        Child<busui::CColorButton>(page, 11009)->SetColor(0x010203);
        Child<busui::CColorButton>(page, 11030)->SetColor(0x040506);
        s.OnOk();
    });
    EXPECT_TRUE(messages.empty());
    // StartColor was not touched and is expected at its default, which shows that storing the two
    // changed colours did not disturb a neighbour.
    const struct {
        int field;
        int64_t value;
    } expected[] = {{ClockChannel, 5},     {DataChannel, 0},     {HostToDeviceEdge, 1}, {DeviceToHostEdge, 1},
                    {MaxClockWidthUs, 100}, {LsbFirst, 0},        {DeviceDecoding, 1},   {DeviceKind, 1},
                    {ParityColor, 0x010203}, {ReleaseColor, 0x040506}, {StartColor, 0xCCCC66}};
    for (const auto& e : expected)
        EXPECT_EQ(m.Setting(e.field), e.value) << e.field;
    // After OK the parity rows take the new colour.
    for (uint16_t kind : {3002, 3003, 3004, 3008})
        EXPECT_EQ(m.GetFieldKindColour(kind), 0x010203u) << kind;
}

TEST_F(Ps2Setup, MissingClockChannelOpensOnTheFirstAndSecond)
{
    // One missing channel resets both lists, not just its own. In the second case clock 5 exists
    // but data 9 does not, and the page shows D0 and D3 instead of D5 and D3. The third case has
    // both channels and keeps them.
    const struct {
        int clock, data;
        const char* shownClock;
        const char* shownData;
    } cases[] = {{7, 3, "D0", "D3"}, {5, 9, "D0", "D3"}, {5, 3, "D5", "D3"}};
    for (const auto& c : cases) {
        m.SetSetting(ClockChannel, c.clock);
        m.SetSetting(DataChannel, c.data);
        CPS2SetupSheet sheet(m);
        sheet.show();
        EXPECT_EQ(Combo(*sheet.Page(0), ids::Clock)->currentText().toStdString(), c.shownClock) << c.clock;
        EXPECT_EQ(Combo(*sheet.Page(0), ids::Data)->currentText().toStdString(), c.shownData) << c.data;
        // The wizard opens the same way.
        CSetupWizardDlg wizard(m, 1);
        EXPECT_EQ(Combo(wizard, ids::Clock)->currentText().toStdString(), c.shownClock);
        EXPECT_EQ(Combo(wizard, ids::Data)->currentText().toStdString(), c.shownData);
    }
    // Falling back to the first two channels is silent; the message is for equal channels.
    EXPECT_TRUE(messages.empty());
}

// The channel check runs twice: at once when a list changes, where it only warns, and again on OK,
// where it refuses to store.
TEST_F(Ps2Setup, EqualChannelsAtOnceAndOnOk)
{
    const std::vector<uint8_t> before = Block();
    CPS2SetupSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    // Index 1 is D3, which Data already shows, so the change itself raises the message.
    Combo(page, ids::Clock)->setCurrentIndex(1);
    ASSERT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_EQ(Combo(page, ids::Clock)->currentIndex(), 1);  // the choice stays
    // A further change, on a control that is valid by itself, which the refused OK must not store
    // either.
    Child<busui::CColorButton>(page, 11005)->SetColor(0x111111);
    sheet.OnOk();
    // The first entry comes from the list change and the second from the OK, so one refusal gives
    // one message.
    EXPECT_EQ(messages, (std::vector<std::string>{kSame, kSame}));
    EXPECT_EQ(captions.back(), "ps2mod");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    // A DATA change gives the same text.
    Combo(page, ids::Clock)->setCurrentIndex(0);
    // Drops the two earlier messages, so that the next check sees just the one raised by moving
    // Data onto D0.
    messages.clear();
    Combo(page, ids::Data)->setCurrentIndex(0);
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
}

TEST_F(Ps2Setup, ClockWidthOutsideTheRangeIsRefusedAndPutBack)
{
    // Both ends of the range are accepted: 20 and 100 pass, while 15, 101 and an empty text are
    // refused. The stored column is unused for refused rows.
    const struct {
        const char* text;
        bool accepted;
        int64_t stored;
    } cases[] = {{"15", false, 0}, {"", false, 0}, {"101", false, 0}, {"20", true, 20}, {"100", true, 100}, {"70", true, 70}};
    for (const auto& c : cases) {
        messages.clear();
        // Puts the width back to 50 on each pass. Without this, a value stored by an accepted row
        // would be the one shown in the next.
        m.ResetSettings();
        const std::vector<uint8_t> before = Block();
        CPS2SetupSheet sheet(m);
        sheet.show();
        QWidget& page = *sheet.Page(0);
        Combo(page, ids::Clock)->setCurrentIndex(2);  // a change that a refusal must not store
        Combo(page, ids::ClockWidth)->setEditText(QString::fromLatin1(c.text));
        sheet.OnOk();
        if (c.accepted) {
            EXPECT_TRUE(messages.empty()) << c.text;
            EXPECT_EQ(m.Setting(MaxClockWidthUs), c.stored);
            EXPECT_EQ(m.Setting(ClockChannel), 5);
            continue;
        }
        EXPECT_EQ(messages, std::vector<std::string>{kWidth}) << c.text;
        // The refusal replaces the bad text with 50, which is why the second OK below succeeds
        // without any edit and then also stores the clock channel chosen earlier.
        EXPECT_EQ(Combo(page, ids::ClockWidth)->currentText(), "50") << c.text;
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(Block(), before) << c.text;
        // A second OK passes with 50.
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible()) << c.text;
        EXPECT_EQ(m.Setting(MaxClockWidthUs), 50);
        EXPECT_EQ(m.Setting(ClockChannel), 5);
    }
}

// An OK must check all opened pages before it stores any of them. If Configuration stored first
// and Timing refused afterwards, the block would be left half changed.
TEST_F(Ps2Setup, ARefusedOkLeavesTheBlockAndTheOptionsUnchanged)
{
    // Configuration and Packet changed, the Timing page refuses: nothing is stored.
    const std::vector<uint8_t> before = Block();
    CPS2SetupSheet sheet(m);
    sheet.show();
    Combo(*sheet.Page(0), ids::Clock)->setCurrentIndex(2);
    Child<busui::CColorButton>(*sheet.Page(0), 11005)->SetColor(0x222222);
    // Pages are visited out of order, with Timing before Data Format, so changes lie on both sides
    // of the page that refuses.
    sheet.SetActivePage(2);
    Child<QCheckBox>(*sheet.Page(2), 1013)->setChecked(false);
    Child<busui::CColorButton>(*sheet.Page(2), 1012)->SetColor(0x333333);
    sheet.SetActivePage(1);
    QWidget& timing = *sheet.Page(1);
    // The limits are checked only while the time settings are active, so without this click the
    // equal values below would pass.
    Child<QCheckBox>(timing, timing_ids::Activate)->click();
    // The edits run in pairs of minimum and maximum, so index 2 is the minimum of the second
    // interval. Its maximum is 25.00 by default, and a minimum equal to the maximum is refused.
    Child<QLineEdit>(timing, timing_ids::Edits[2])->setText(QStringLiteral("25.00"));
    sheet.SetActivePage(3);
    Child<QCheckBox>(*sheet.Page(3), 10002)->click();
    sheet.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kLimit});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    // The packet options lie outside the settings block, so comparing blocks would not notice a
    // change to them. Row 0 must still be shown, in its default colour.
    EXPECT_EQ(m.ListPage().ShownOf(0), 1);
    EXPECT_EQ(m.ListPage().ColourOf(0), 0x33CC33u);
    // Mended, the same OK stores every page.
    Child<QLineEdit>(timing, timing_ids::Edits[2])->setText(QStringLiteral("5.00"));
    // The sheet kept the other edits while it stayed open, so mending one text is enough for all
    // four pages to be stored.
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.Setting(ClockChannel), 5);
    EXPECT_EQ(m.Setting(StartColor), 0x222222);
    EXPECT_EQ(m.Setting(TimingCheck), 1);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.ListPage().ShownOf(0), 0);
    EXPECT_EQ(m.ListPage().ColourOf(0), 0x333333u);
}

TEST_F(Ps2Setup, DefaultChangesOnlyTheActivePageUntilOk)
{
    // Row 7 gets values that differ from its defaults. They must survive the page's Default and
    // change only when OK is pressed at the end.
    m.ListPage().ShownOf(7) = 0;
    m.ListPage().ColourOf(7) = 0x010101;
    m.SetSetting(RadixActive, 1);
    m.SetSetting(DataRadix, 0);
    m.SetSetting(PressRadix, 1);
    m.SetSetting(ReleaseRadix, 3);
    m.SetSetting(ClockChannel, 5);
    m.SetSetting(DataChannel, 3);
    m.SetSetting(DeviceDecoding, 1);
    m.SetSetting(StartColor, 0x121212);
    const std::vector<uint8_t> before = Block();
    CPS2SetupSheet sheet(m);
    sheet.show();
    // Packet page: every box and the twelve default colours, the options as they were.
    sheet.SetActivePage(2);
    // Default changes the controls of the open page. The box and colours show their defaults at
    // once, while the module's options and the settings block keep the old values.
    sheet.OnDefault();
    QWidget& packet = *sheet.Page(2);
    EXPECT_TRUE(Child<QCheckBox>(packet, 1021)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1020)->GetColor(), 0x93A1EAu);
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1016)->GetColor(), 0xFF0505u);
    EXPECT_EQ(m.ListPage().ShownOf(7), 0);
    EXPECT_EQ(m.ListPage().ColourOf(7), 0x010101u);
    // Data Format page: hexadecimal three times, the radio buttons disabled.
    sheet.SetActivePage(3);
    QWidget& format = *sheet.Page(3);
    // The checked buttons follow the seeded bases: DataRadix 0 checks 10003, PressRadix 1 checks
    // 10008 and ReleaseRadix 3 checks 10014.
    EXPECT_TRUE(Child<QRadioButton>(format, 10003)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(format, 10008)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(format, 10014)->isChecked());
    sheet.OnDefault();
    // Each group is back on base 2, hexadecimal. The buttons are also disabled, because Default
    // clears the box 10002 that switches them on.
    for (int id : {10005, 10009, 10013}) {
        EXPECT_TRUE(Child<QRadioButton>(format, id)->isChecked()) << id;
        EXPECT_FALSE(Child<QRadioButton>(format, id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Child<QLabel>(format, 11027)->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(format, 10002)->isEnabled());
    EXPECT_EQ(Block(), before);
    // Configuration page: channels, edges, colours, width and order.
    sheet.SetActivePage(0);
    sheet.OnDefault();
    QWidget& page = *sheet.Page(0);
    EXPECT_EQ(Combo(page, ids::Clock)->currentIndex(), 0);
    EXPECT_EQ(Combo(page, ids::Data)->currentIndex(), 1);
    EXPECT_EQ(Child<busui::CColorButton>(page, 11005)->GetColor(), 0xCCCC66u);
    EXPECT_FALSE(Child<QCheckBox>(page, ids::DeviceDecoding)->isChecked());
    EXPECT_FALSE(Combo(page, ids::DeviceKind)->isEnabled());
    EXPECT_EQ(Block(), before);
    EXPECT_TRUE(messages.empty());
    // Default was pressed on three pages and the results were held in the controls. This single OK
    // stores them together.
    sheet.OnOk();
    EXPECT_EQ(m.ListPage().ShownOf(7), 1);
    EXPECT_EQ(m.ListPage().ColourOf(7), 0x93A1EAu);
    EXPECT_EQ(m.Setting(RadixActive), 0);
    for (int f : {DataRadix, PressRadix, ReleaseRadix})
        EXPECT_EQ(m.Setting(f), 2) << f;
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    // Index 1 was selected, and the second channel carries the number 3.
    EXPECT_EQ(m.Setting(DataChannel), 3);
    EXPECT_EQ(m.Setting(StartColor), 0xCCCC66);
    EXPECT_EQ(m.Setting(DeviceDecoding), 0);
}

// Default can offer the first two channels only where their numbers differ; otherwise it would
// itself create the equal-channels error.
TEST_F(Ps2Setup, ChannelDefaultsNeedDistinctChannelNumbers)
{
    EXPECT_TRUE(HasDistinctChannels(&record->Record()));
    EXPECT_FALSE(HasDistinctChannels(nullptr));
    Attach({4, 4, 4});
    EXPECT_FALSE(HasDistinctChannels(&record->Record()));
    CPS2SetupSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    // Moves off the first entry, so that a Default which did touch the channels would be seen to
    // set the list back to 0.
    Combo(page, ids::Clock)->setCurrentIndex(2);
    sheet.OnDefault();
    EXPECT_EQ(Combo(page, ids::Clock)->currentIndex(), 2);  // kept
    Attach({4});
    EXPECT_FALSE(HasDistinctChannels(&record->Record()));
    Attach({4, 6});
    EXPECT_TRUE(HasDistinctChannels(&record->Record()));
}

TEST_F(Ps2Setup, SheetCancelAndTheDirectionRows)
{
    // Written straight into the settings, so the row colours have not yet been told. The check
    // after Cancel shows that closing the sheet refreshes them even when nothing is stored.
    m.SetSetting(HostToDeviceColor, 0x445566);
    const std::vector<uint8_t> before = Block();
    const int result = Sheet([](CPS2SetupSheet& s) {
        Combo(*s.Page(0), ids::Clock)->setCurrentIndex(2);
        s.reject();
    });
    // Cancel reports 2, and the changed clock list leaves no trace in the block.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Block(), before);
    // Rows 244 and 245 and the toolbar follow the settings after Cancel too.
    EXPECT_EQ(m.GetFieldKindColour(3100), 0x445566u);
    EXPECT_EQ(m.Toolbar().stateValid, 1);
}

// ---------------------------------------------------------------- wizard

TEST_F(Ps2Setup, WizardButtonsByMode)
{
    // Mode 5 gets the same buttons as mode 1, so anything but 0 in these cases means the Ok,
    // Cancel and Default set.
    const struct {
        int mode;
        std::vector<int> shown, hidden;
        int defaultButton;
    } cases[] = {{0, {11082, 11083, 11084, 11085}, {11086, 11087, 11088}, 11084},
                 {1, {11086, 11087, 11088}, {11082, 11083, 11084, 11085}, 11086},
                 {5, {11086, 11087, 11088}, {11082, 11083, 11084, 11085}, 11086}};
    const char* texts[7][2] = {{"11082", "Default"}, {"11083", "Back"}, {"11084", "Next"}, {"11085", "Cancel"},
                               {"11086", "Ok"},      {"11087", "Cancel"}, {"11088", "Default"}};
    for (const auto& c : cases) {
        CSetupWizardDlg w(m, c.mode);
        // Qt reports a child as not visible while its window is hidden, so the window must be
        // shown before the buttons are checked.
        w.show();
        EXPECT_EQ(w.windowTitle(), "PROTOCOL ANALYZER PS/2");
        for (int id : c.shown)
            EXPECT_TRUE(w.Button(id)->isVisible()) << c.mode << " " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(w.Button(id)->isVisible()) << c.mode << " " << id;
        EXPECT_TRUE(w.Button(c.defaultButton)->isDefault());
        // Texts are checked for the hidden buttons as well, since all seven exist in each mode.
        for (const auto& t : texts)
            EXPECT_EQ(w.Button(QString::fromLatin1(t[0]).toInt())->text(), t[1]);
        // The two sets share the bottom-right place.
        EXPECT_EQ(w.Button(11088)->geometry(), w.Button(11085)->geometry());
    }
}

TEST_F(Ps2Setup, WizardExitCodesAndWhatEachStores)
{
    const std::vector<uint8_t> before = Block();
    // Changes controls of several kinds to values other than their defaults, so that a wrongly
    // stored one alters the block. Clock goes to D5 while Data stays on D3, which raises no
    // message.
    auto changeEverything = [](CSetupWizardDlg& w) {
        Combo(w, ids::Clock)->setCurrentIndex(2);
        Combo(w, ids::HostToDeviceEdge)->setCurrentIndex(1);
        Combo(w, ids::ClockWidth)->setEditText(QStringLiteral("80"));
        Combo(w, ids::BitOrder)->setCurrentIndex(0);
        Child<QCheckBox>(w, ids::DeviceDecoding)->click();
        Combo(w, ids::DeviceKind)->setCurrentIndex(1);
    };
    // Back after changing everything: code 0, nothing stored.
    EXPECT_EQ(Wizard(0, [&](CSetupWizardDlg& w) {
                  changeEverything(w);
                  w.Button(11083)->click();
              }),
              0);
    EXPECT_EQ(Block(), before);
    // The close box and Cancel: code 2, nothing stored.
    EXPECT_EQ(Wizard(0, [&](CSetupWizardDlg& w) {
                  changeEverything(w);
                  w.close();
              }),
              2);
    EXPECT_EQ(Wizard(1, [&](CSetupWizardDlg& w) {
                  changeEverything(w);
                  w.Button(11087)->click();
              }),
              2);
    EXPECT_EQ(Block(), before);
    // Next and Ok: code 1, the values stored, the toolbar follows.
    for (int button : {11084, 11086}) {
        // Without the reset, the values stored through Next would already be in place and the pass
        // with Ok would prove nothing.
        m.ResetSettings();
        EXPECT_EQ(Wizard(button == 11084 ? 0 : 1, [&](CSetupWizardDlg& w) {
                      changeEverything(w);
                      w.Button(button)->click();
                  }),
                  1);
        EXPECT_EQ(m.Setting(ClockChannel), 5);
        EXPECT_EQ(m.Setting(HostToDeviceEdge), 1);
        EXPECT_EQ(m.Setting(MaxClockWidthUs), 80);
        EXPECT_EQ(m.Setting(LsbFirst), 0);
        EXPECT_EQ(m.Setting(DeviceDecoding), 1);
        EXPECT_EQ(m.Setting(DeviceKind), 1);
        EXPECT_EQ(m.Toolbar().keyboardChecked, 1);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Ps2Setup, WizardRefusalsStoreNothingAndStayOpen)
{
    const std::vector<uint8_t> before = Block();
    // In the first row both lists stand on D3, and the width 70 is valid and stays. In the other
    // rows the channels differ and the width is refused, so it goes back to 50.
    const struct {
        int clock;
        const char* width;
        std::string message;
        const char* widthShown;
    } cases[] = {{1, "70", kSame, "70"}, {2, "19", kWidth, "50"}, {2, "", kWidth, "50"}};
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_EQ(Wizard(1, [&](CSetupWizardDlg& w) {
                      Combo(w, ids::Data)->setCurrentIndex(1);
                      messages.clear();
                      Combo(w, ids::Clock)->setCurrentIndex(c.clock);
                      Combo(w, ids::ClockWidth)->setEditText(QString::fromLatin1(c.width));
                      // Picking the clock may already have raised the immediate warning. Clearing
                      // here leaves just the message that OnNext gives.
                      messages.clear();
                      // The refusal leaves the wizard open, so the step ends without a stored
                      // result and the run reports 2, as for a cancelled wizard.
                      w.OnNext();
                      EXPECT_TRUE(w.isVisible());
                      EXPECT_EQ(messages, std::vector<std::string>{c.message});
                      EXPECT_EQ(Combo(w, ids::ClockWidth)->currentText().toStdString(), c.widthShown);
                  }),
                  2);
        EXPECT_EQ(Block(), before) << c.width;
    }
}

TEST_F(Ps2Setup, WizardDefaultLeavesTheColours)
{
    // The wizard has no colour controls of its own, so its Default followed by Ok must keep this
    // colour. The sheet's Default on the Configuration page does reset it.
    m.SetSetting(StartColor, 0x123456);
    m.SetSetting(DeviceDecoding, 1);
    m.SetSetting(MaxClockWidthUs, 90);
    m.SetSetting(LsbFirst, 0);
    m.SetSetting(ClockChannel, 5);
    EXPECT_EQ(Wizard(1, [](CSetupWizardDlg& w) {
                  w.Button(11088)->click();
                  EXPECT_EQ(Combo(w, ids::Clock)->currentIndex(), 0);
                  EXPECT_EQ(Combo(w, ids::Data)->currentIndex(), 1);
                  EXPECT_EQ(Combo(w, ids::ClockWidth)->currentText(), "50");
                  // Index 1 is the order with the lowest bit first, the default; index 0 stores
                  // LsbFirst as 0.
                  EXPECT_EQ(Combo(w, ids::BitOrder)->currentIndex(), 1);
                  EXPECT_FALSE(Combo(w, ids::DeviceKind)->isEnabled());
                  w.Button(11086)->click();
              }),
              1);
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(DeviceDecoding), 0);
    EXPECT_EQ(m.Setting(MaxClockWidthUs), 50);
    EXPECT_EQ(m.Setting(StartColor), 0x123456);
}

TEST_F(Ps2Setup, FormatDialogRepairsStoresOnItsOwnOkAndDefaults)
{
    // 9 lies outside the range 0 to 4 and is to be repaired to 4, "Default". The 1 below is within
    // the range and must be kept.
    m.SetSetting(PressRadixEx, 9);
    m.SetSetting(DataRadixEx, 1);
    // Cancelled: the repair of Press stays.
    {
        // Each dialog sits in its own block, so the next one is built afresh and reads the
        // settings as they are by then.
        CWizardFormatDlg d(m);
        EXPECT_EQ(d.windowTitle(), "Protocol Analyzer Format");
        EXPECT_EQ(Combo(d, 11111)->currentText(), "Default");
        EXPECT_EQ(Combo(d, 2003)->currentText(), "Decimal");
        // The four bases and "Default" as the fifth entry, which matches the stored range 0 to 4.
        EXPECT_EQ(Combo(d, 2003)->count(), 5);
        EXPECT_EQ(Child<QPushButton>(d, 11086)->text(), "Ok");
        // These seven lists are fixed on "Default" and cannot be changed; the three bases 2003,
        // 11111 and 11112 are the ones in use.
        for (int id : {11103, 11104, 11105, 11106, 11107, 11109, 11110}) {
            EXPECT_EQ(Combo(d, id)->currentText(), "Default") << id;
            EXPECT_FALSE(Combo(d, id)->isEnabled()) << id;
        }
        d.reject();
    }
    // Opening the dialog writes the repaired value into the settings, so it remains although the
    // dialog was cancelled.
    EXPECT_EQ(m.Setting(PressRadixEx), 4);
    EXPECT_EQ(m.Setting(DataRadixEx), 1);
    // Default, then Ok: the ten default colours and "Default" for the three bases.
    m.SetSetting(StartColor, 0x010101);
    m.SetSetting(ReleaseColor, 0x020202);
    m.SetSetting(ReleaseRadixEx, 3);
    {
        CWizardFormatDlg d(m);
        EXPECT_EQ(Child<busui::CColorButton>(d, 11005)->GetColor(), 0x010101u);
        Child<QPushButton>(d, 11082)->click();
        for (int id : {11103, 11104, 11105, 11106, 11107, 11109, 11110})
            EXPECT_FALSE(Combo(d, id)->isEnabled()) << id;
        // Byte 8 is the first byte of StartColor. The seeded 0x010101 has 0x01 in all three colour
        // bytes, so the check does not depend on byte order, and the default 0xCCCC66 contains no
        // 0x01.
        EXPECT_EQ(Block()[8], 0x01);  // Default alone stores nothing
        Child<QPushButton>(d, 11086)->click();
    }
    EXPECT_EQ(m.Setting(StartColor), 0xCCCC66);
    EXPECT_EQ(m.Setting(ReleaseColor), 0xC998C0);
    for (int f : {DataRadixEx, PressRadixEx, ReleaseRadixEx})
        EXPECT_EQ(m.Setting(f), 4) << f;
    // A chosen base and colour are stored by Ok.
    {
        CWizardFormatDlg d(m);
        // The list position is the stored value: entry 0 gives ReleaseRadixEx 0, while "Default"
        // at position 4 gives 4.
        Combo(d, 11112)->setCurrentIndex(0);
        Child<busui::CColorButton>(d, 11028)->SetColor(0x030303);
        Child<QPushButton>(d, 11086)->click();
    }
    EXPECT_EQ(m.Setting(ReleaseRadixEx), 0);
    EXPECT_EQ(m.Setting(PressColor), 0x030303);
}

TEST_F(Ps2Setup, SubDialogsStoreOnTheirOwnOkWhateverTheWizardDoes)
{
    // The format dialog's Ok, then the wizard's Cancel: the colour stays.
    EXPECT_EQ(Wizard(0, [](CSetupWizardDlg& w) {
                  // The hook receives the dialog that the button would open, so the test can work
                  // on it directly without a second modal loop inside the wizard's.
                  w.runFormat = [](CWizardFormatDlg& d) {
                      Child<busui::CColorButton>(d, 11009)->SetColor(0x0A0B0C);
                      d.OnOk();
                  };
                  w.Button(11081)->click();
                  w.Button(11085)->click();
              }),
              2);
    // The wizard ended with Cancel, yet the colour is stored, because the format dialog writes to
    // the settings on its own Ok. The wizard holds no copy that its Cancel could throw away.
    EXPECT_EQ(m.Setting(ParityColor), 0x0A0B0C);
    // A timing error keeps only the timing dialog open; a mended Ok stores it.
    EXPECT_EQ(Wizard(1, [this](CSetupWizardDlg& w) {
                  w.runTiming = [this, &w](CWizardTimingDlg& d) {
                      d.show();
                      EXPECT_EQ(d.windowTitle(), "Timing");
                      Child<QCheckBox>(d, timing_ids::Activate)->click();
                      // Index 5 is the maximum of the third interval. Its minimum is 1.00 by
                      // default, so 0.50 breaks the order and the Ok is refused.
                      Child<QLineEdit>(d, timing_ids::Edits[5])->setText(QStringLiteral("0.50"));
                      Child<QPushButton>(d, 11086)->click();
                      EXPECT_TRUE(d.isVisible());
                      EXPECT_TRUE(w.isVisible());
                      EXPECT_EQ(messages, std::vector<std::string>{kLimit});
                      // The refusal must not store the activation box either, although that box is
                      // valid by itself.
                      EXPECT_EQ(m.Setting(TimingCheck), 0);
                      Child<QLineEdit>(d, timing_ids::Edits[5])->setText(QStringLiteral("30.00"));
                      Child<QPushButton>(d, 11086)->click();
                      EXPECT_FALSE(d.isVisible());
                  };
                  w.Button(11080)->click();
                  w.Button(11087)->click();
              }),
              2);
    EXPECT_EQ(m.Setting(TimingCheck), 1);
    EXPECT_EQ(kCodec.Double(m.Settings(), T3MaxUs), 30.0);
}

TEST_F(Ps2Setup, RunSetupWizardRebuildsTheSignalListInMode0Only)
{
    m.SetSetting(ClockChannel, 3);
    m.SetSetting(DataChannel, 5);
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    // Starts from an empty list, so that a count above 0 later can only come from a rebuild.
    m.Signals().RemoveAll();
    EXPECT_EQ(Wizard(1, [](CSetupWizardDlg& w) { w.Button(11086)->click(); }), 1);
    // The exchange hands out a pointer to the module's list. The same pointer is read again after
    // the second wizard, so it shows the later content without another exchange.
    m.ExchangeSignalList(&object);
    ASSERT_NE(object.signalList, nullptr);
    EXPECT_EQ(object.signalList->GetCount(), 0);
    // Mode 0 rebuilds the list even when left with Back, so the rebuild does not depend on exit
    // code 1.
    EXPECT_EQ(Wizard(0, [](CSetupWizardDlg& w) { w.Button(11083)->click(); }), 0);
    EXPECT_GT(object.signalList->GetCount(), 0);
}

// ---------------------------------------------------------------- timing

TEST_F(Ps2Setup, TimingPageAtFirstUse)
{
    CPS2SetupSheet sheet(m);
    sheet.show();
    // Showing the page is what fills its controls from the settings.
    sheet.SetActivePage(1);
    QWidget& page = *sheet.Page(1);
    // Minimum and maximum in turn for the four intervals, so edits 2 and 3 belong to the second
    // one, whose box is Flags[1].
    const char* texts[8] = {"5.00", "25.00", "5.00", "25.00", "1.00", "25.00", "1.00", "25.00"};
    for (int i = 0; i < 8; ++i) {
        auto* e = Child<QLineEdit>(page, timing_ids::Edits[i]);
        EXPECT_EQ(e->text().toStdString(), texts[i]) << i;
        EXPECT_FALSE(e->isEnabled()) << i;
    }
    for (int id : timing_ids::Flags) {
        EXPECT_TRUE(Child<QCheckBox>(page, id)->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(page, id)->isEnabled());
    }
    EXPECT_FALSE(Child<QCheckBox>(page, timing_ids::Activate)->isChecked());
    EXPECT_EQ(Child<QCheckBox>(page, timing_ids::Activate)->text(), "Activate Time Settings");
    // Activated, each interval's edits follow its box.
    Child<QCheckBox>(page, timing_ids::Activate)->click();
    EXPECT_TRUE(Child<QLineEdit>(page, timing_ids::Edits[3])->isEnabled());
    // Clearing the second interval's box disables its two edits and leaves the third interval's
    // minimum, edit 4, enabled.
    Child<QCheckBox>(page, timing_ids::Flags[1])->click();
    EXPECT_FALSE(Child<QLineEdit>(page, timing_ids::Edits[2])->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(page, timing_ids::Edits[3])->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(page, timing_ids::Edits[4])->isEnabled());
    // Default: everything back and disabled.
    sheet.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(page, timing_ids::Activate)->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, timing_ids::Flags[1])->isChecked());
    EXPECT_FALSE(Child<QLineEdit>(page, timing_ids::Edits[4])->isEnabled());
    // The picture: white drawn transparent.
    auto* picture = Child<CTransparentStatic>(page, timing_ids::Picture);
    EXPECT_TRUE(picture->HasBitmap());
    EXPECT_EQ(picture->size(), QSize(436, 133));
    // The picture is drawn into an image to read back its last pixel, at 435, 132 of 436 by 133.
    // It is white in the bitmap, so the button colour must show through.
    const QImage shown = picture->grab().toImage();
    EXPECT_EQ(shown.pixelColor(435, 132), picture->palette().color(QPalette::Button));
}

TEST_F(Ps2Setup, TimeLimitEditKeyRules)
{
    CTimingPanel panel(m, nullptr);
    // Gives the edits their default texts. The rules below fall back to that text after a refusal,
    // here "5.00" for the first edit.
    panel.SetEditDefaults();
    panel.show();
    CTimeLimitEdit* e = panel.edits[0];  // default text "5.00"
    struct Case {
        const char* start;   // the text before typing (caret at the end); empty: the default text selected
        bool selectAll;
        const char* typed;
        const char* shown;
        std::vector<std::string> messages;
    };
    // A key is judged by the text it would produce. "0.0" stays because 0.05 may follow, but
    // "0.00" is below 0.01 and brings back the default with a message. "65535.0" plus 1 exceeds
    // the upper limit and is treated the same. A third decimal and characters such as x, - and +
    // are dropped silently, so "12.34" plus 5 stays "12.34", unless the text is selected and the
    // key replaces it.
    const Case cases[] = {
        {"", false, "65535", "65535", {}},
        {"65535.0", false, "1", "5.00", {kLimit}},
        {"", false, "0.0", "0.0", {}},
        {"", false, "0.00", "5.00", {kLimit}},
        {"", false, "0.05", "0.05", {}},
        {"", false, "00", "5.00", {kLimit}},
        {"", false, ".", ".", {}},
        {"", false, ".5", ".5", {}},
        {"12.34", false, "5", "12.34", {}},
        {"12.34", true, "7", "7", {}},
        {"12", false, "..", "5.00", {kLimit}},
        {"12", false, "x-+", "12", {}},
        {"7", false, "\b", "5.00", {kEmpty}},
        {"12.3", false, "\b\b\b", "1", {}},
    };
    for (const Case& c : cases) {
        // An empty start stands for the default text with everything selected, so the first typed
        // key replaces it and typing begins with no older text.
        e->setText(*c.start ? QString::fromLatin1(c.start) : e->DefaultText());
        messages.clear();
        e->setFocus();
        e->end(false);
        // Selecting comes after the caret is moved to the end, because moving it without marking
        // clears a selection.
        if (c.selectAll || !*c.start)
            e->selectAll();
        Type(e, c.typed);
        EXPECT_EQ(e->text().toStdString(), c.shown) << c.start << " + " << c.typed;
        EXPECT_EQ(messages, c.messages) << c.start << " + " << c.typed;
    }
    // Copy, cut and paste keys are dropped.
    e->setText(QStringLiteral("12"));
    e->selectAll();
    QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "12");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "12");

    // The context menu's Paste types the clipboard's text through the same rules.
    QApplication::clipboard()->setText("3x4.567");
    // The clipboard may not hand back the text on each platform the tests run on. The paste cases
    // are then left out, since they could not tell a wrong rule from an empty clipboard.
    if (QApplication::clipboard()->text() == QStringLiteral("3x4.567")) {
        // "3x4.567" loses the x and the third decimal and becomes "34.56". In "1..2" the second
        // point is refused, the default comes back, and the remaining 2 does not alter it or raise
        // another message.
        const struct {
            const char* pasted;
            const char* shown;
            std::vector<std::string> messages;
        } pastes[] = {{"3x4.567", "34.56", {}}, {"0.00", "5.00", {kLimit}}, {"1..2", "5.00", {kLimit}}};
        for (const auto& p : pastes) {
            QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
            e->setText(e->DefaultText());
            e->selectAll();
            messages.clear();
            // The caller owns the menu, so it is held here and deleted at the end of the pass.
            std::unique_ptr<QMenu> menu(e->CreateTypingContextMenu());
            // Qt may add the shortcut after the action's name, so the entry is found by how its
            // text begins.
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QLineEdit::tr("&Paste")))
                    a->trigger();
            EXPECT_EQ(e->text().toStdString(), p.shown) << p.pasted;
            EXPECT_EQ(messages, p.messages) << p.pasted;
        }
    }
}

// The checks run in two rounds: limits of zero in all intervals with a set box first, then the
// order of each pair. The first failure stops the OK and decides which edit gets the focus.
TEST_F(Ps2Setup, TimingChecksOfAnOk)
{
    struct Case {
        const char* name;
        bool activate;
        int flags[4];
        const char* texts[8];
        int focused;  // -1: stored
    };
    // In "zero before order" the first interval has 9 above 3, but the focus goes to edit 6
    // because its "0." is found in the earlier round. In "t1 zero clear, t2 zero" the zero in edit
    // 0 is ignored since its box is clear, and edit 3 is reported. A wrong order is reported on
    // the minimum, as with 25.00 and 25.00 at edit 2.
    const Case cases[] = {
        {"t2 equal, t2 set", true, {1, 1, 1, 1}, {"5", "25", "25.00", "25.00", "1", "25", "1", "25"}, 2},
        {"t2 equal, t2 clear", true, {1, 0, 1, 1}, {"5", "25", "25.00", "25.00", "1", "25", "1", "25"}, -1},
        {"t1 zero clear, t2 zero", true, {0, 1, 1, 1}, {"0", "25", "5", "0.0", "1", "25", "1", "25"}, 3},
        {"zero before order", true, {1, 1, 1, 1}, {"9", "3", "5", "25", "1", "25", "0.", "25"}, 6},
        {"not activated", false, {1, 1, 1, 1}, {"9", "3", "0", "25", "1", "25", "1", "25"}, -1},
        {"t4 order", true, {1, 1, 1, 1}, {"5", "25", "5", "25", "1", "25", "30", "25.001"}, 6},
    };
    const char* defaults[8] = {"5.00", "25.00", "5.00", "25.00", "1.00", "25.00", "1.00", "25.00"};
    for (const Case& c : cases) {
        messages.clear();
        m.ResetSettings();
        const std::vector<uint8_t> before = Block();
        CWizardTimingDlg d(m);
        d.show();
        // Qt names a focus widget only while one of the application's windows is active, so the
        // focus check below needs this window to be active first.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        CTimingPanel& p = d.Panel();
        p.activate->setChecked(c.activate);
        for (int i = 0; i < 4; ++i)
            p.flags[i]->setChecked(c.flags[i] != 0);
        // setChecked does not send the clicked signal, so the handler that follows a user's click
        // is called by hand.
        p.OnActivateTimeSettings();
        for (int i = 0; i < 8; ++i)
            p.edits[i]->setText(QString::fromLatin1(c.texts[i]));
        d.OnOk();
        if (c.focused < 0) {
            EXPECT_TRUE(messages.empty()) << c.name;
            EXPECT_FALSE(d.isVisible()) << c.name;
            EXPECT_EQ(m.Setting(TimingCheck), c.activate ? 1 : 0);
            EXPECT_EQ(m.Setting(T2Check), c.flags[1]);
            // The second interval is stored although its box may be clear: a clear box skips the
            // check, not the storing. In the second case both limits end as 25.0.
            EXPECT_EQ(kCodec.Double(m.Settings(), T2MinUs), ParseTimeLimit(QString::fromLatin1(c.texts[2]))) << c.name;
            EXPECT_EQ(kCodec.Double(m.Settings(), T2MaxUs), ParseTimeLimit(QString::fromLatin1(c.texts[3]))) << c.name;
            continue;
        }
        EXPECT_EQ(messages, std::vector<std::string>{kLimit}) << c.name;
        EXPECT_EQ(captions.back(), "ps2mod");
        EXPECT_TRUE(d.isVisible()) << c.name;
        // The dialog stays open and nothing was written, not even limits of intervals that passed.
        EXPECT_EQ(Block(), before) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), p.edits[c.focused]) << c.name;
        // The refused edit returns to its own default, for example edit 6 to "1.00", so the text
        // to be corrected starts from a valid value.
        EXPECT_EQ(p.edits[c.focused]->text().toStdString(), defaults[c.focused]) << c.name;
        // The other texts were rewritten with two decimals.
        EXPECT_EQ(p.edits[1]->text().toStdString(), FormatTimeLimit(ParseTimeLimit(QString::fromLatin1(c.texts[1]))).toStdString());
    }
}

TEST(Ps2TimeText, LimitsAsText)
{
    // Extra decimals are cut off, not rounded: 12.3456 gives "12.34". A value within a tiny
    // distance of the next hundredth counts as having reached it, so 3.9999999 gives "4.00" while
    // 3.999999, ten times further away, gives "3.99". This keeps a binary value just below a limit
    // from losing a hundredth.
    const struct {
        double value;
        const char* text;
    } shown[] = {{10.0, "10.00"}, {5.0, "5.00"}, {3.999999, "3.99"}, {3.9999999, "4.00"}, {12.3456, "12.34"},
                 {65535.0, "65535.00"}, {0.0, "0.00"}};
    for (const auto& s : shown)
        EXPECT_EQ(FormatTimeLimit(s.value).toStdString(), s.text) << s.value;
    // Reading stops at the first character that cannot continue the number, so "3.1.4" gives 3.1
    // and "12.3x" gives 12.3. Text without a number gives 0.0, which an active time check then
    // refuses as too small. Extra decimals are cut here as well: "7.899" gives 7.89.
    const struct {
        const char* text;
        double value;
    } parsed[] = {{"7.899", 7.89}, {"25", 25.0}, {"0.", 0.0}, {".", 0.0}, {".5", 0.5}, {"", 0.0}, {"abc", 0.0},
                  {"12.3x", 12.3}, {"3.1.4", 3.1}};
    for (const auto& p : parsed)
        EXPECT_DOUBLE_EQ(ParseTimeLimit(QString::fromLatin1(p.text)), p.value) << p.text;
}

TEST_F(Ps2Setup, TimingPageStoresThroughTheSheet)
{
    // With the time settings already active, the page must open with its edits enabled and without
    // a click.
    m.SetSetting(TimingCheck, 1);
    kCodec.SetDouble(m.Settings(), T1MaxUs, 10.0);
    Sheet([](CPS2SetupSheet& s) {
        s.SetActivePage(1);
        QWidget& page = *s.Page(1);
        EXPECT_EQ(Child<QLineEdit>(page, timing_ids::Edits[1])->text(), "10.00");
        EXPECT_TRUE(Child<QLineEdit>(page, timing_ids::Edits[1])->isEnabled());
        // Clears the fourth interval's box. Its maximum is changed on the next line and must be
        // stored all the same.
        Child<QCheckBox>(page, timing_ids::Flags[3])->click();
        Child<QLineEdit>(page, timing_ids::Edits[7])->setText(QStringLiteral("40.129"));
        s.OnOk();
    });
    EXPECT_EQ(m.Setting(T4Check), 0);
    // 40.129 is cut to two decimals before it is stored. The comparison is exact, so the stored
    // value must be the same double as the literal 40.12.
    EXPECT_EQ(kCodec.Double(m.Settings(), T4MaxUs), 40.12);
}

// ---------------------------------------------------------------- help

TEST_F(Ps2Setup, HelpPathsByLanguageFromTheModulesFolder)
{
    // The address of a function inside the setup library tells which loaded binary to look for, so
    // the folder is that of the module and not of the test's working directory.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunPs2SetupSheet));
    ASSERT_FALSE(folder.empty());
    // Language 3 has no folder of its own and gets the English one. The paths are compared as
    // text, so the differing slashes between the first and last entry matter.
    const char* parts[4] = {"//Help//Eng//", "//Help/Si//", "//Help/Tr//", "//Help/Eng//"};
    for (int language = 0; language < 4; ++language) {
        record->Record().m_nLanguage = language;
        EXPECT_EQ(Ps2HelpPath(m, false), folder + parts[language] + "PS2Module.chm") << language;
        EXPECT_EQ(Ps2HelpPath(m, true), folder + parts[language] + "PS2ModuleEx.chm") << language;
    }
    std::vector<std::string> opened;
    // Replaced so that a help press cannot open a viewer. The function holds a reference to a
    // local list, so the previous one must be put back before the test ends.
    auto previousOpener = busui::SetHelpOpener([&](const std::string& p) { opened.push_back(p); });
    record->Record().m_nLanguage = 0;
    Sheet([](CPS2SetupSheet& s) {
        for (int i = 0; i < 4; ++i) {
            s.SetActivePage(i);
            s.Button(busui::kIdHelp)->click();
        }
    });
    Wizard(1, [](CSetupWizardDlg& w) { QTest::keyClick(&w, Qt::Key_F1); });
    busui::SetHelpOpener(previousOpener);
    // No help files lie beside the tests: each press names the page it looked for.
    ASSERT_EQ(messages.size(), 5u);
    // Four messages come from the sheet, one per page, and the fifth from F1 in the wizard. The
    // wizard looks for the PS2ModuleEx page, the sheet for the PS2Module one.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(messages[i].find("/help/Eng/PS2Module/index.htm"), std::string::npos) << messages[i];
    EXPECT_NE(messages[4].find("/help/Eng/PS2ModuleEx/index.htm"), std::string::npos) << messages[4];
}
