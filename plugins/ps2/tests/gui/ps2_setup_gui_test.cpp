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

const std::string kSame = "The selected channel can't be the same, please reselect!";
const std::string kWidth = "Please enter a number between 20 and 100!";
const std::string kLimit =
    "Please enter a number between 0.01 and 65535.00.The min. value must be  less than the max. value!";
const std::string kEmpty = "The input cannot be empty";

class Ps2Setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPs2Setup();
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) {
            messages.push_back(s.text);
            captions.push_back(s.caption);
        });
        m.ResetSettings();
        m.ListPage().Reset();
        m.Toolbar() = {};  // a toolbar choice of an earlier test would reach the settings
        Attach({0, 3, 5});
    }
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
        t.channels.assign(numbers.size(), {});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    int Sheet(const std::function<void(CPS2SetupSheet&)>& step)
    {
        return RunModal([this] { return m.ShowSetupSheet(); },
                        [step](QWidget& w) { step(static_cast<CPS2SetupSheet&>(w)); });
    }
    int Wizard(int mode, const std::function<void(CSetupWizardDlg&)>& step)
    {
        return RunModal([this, mode] { return m.RunSetupWizard(mode); },
                        [step](QWidget& w) { step(static_cast<CSetupWizardDlg&>(w)); });
    }
    static QComboBox* Combo(QWidget& w, int id) { return Child<QComboBox>(w, id); }
    // Types text into an edit key by key (backspace as '\b').
    static void Type(QWidget* w, const char* text)
    {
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
    const char* titles[3][4] = {{"Configuration", "Timing", "Packet", "Data Format"},
                                {"配置", "时序", "数据包", "数据格式"},
                                {"配置", "時序", "封包", "資料格式"}};
    const char* buttons[3][4] = {{"OK", "Cancel", "Help", "Default"},
                                 {"确定", "取消", "帮助", "默认"},
                                 {"確定", "取消", "說明", "預設"}};
    const char* captionsByLanguage[3] = {"PROTOCOL ANALYZER PS/2", "协议分析仪 PS/2", "協議分析儀 PS/2"};
    for (int language = 0; language < 3; ++language) {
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
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        EXPECT_TRUE(Combo(page, ids::DeviceKind)->isEnabled());
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        EXPECT_FALSE(Combo(page, ids::DeviceKind)->isEnabled());
    }
}

TEST_F(Ps2Setup, OkAtOnceStoresOnlyTheConfigurationPageUnchanged)
{
    m.SetSetting(ClockChannel, 5);
    m.SetSetting(DataChannel, 0);
    m.SetSetting(DeviceDecoding, 1);
    m.SetSetting(DeviceKind, 1);
    m.SetSetting(TimingCheck, 1);
    m.SetSetting(T1MinUs, 0);  // a limit the Timing page would refuse: that page was never shown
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
        Combo(page, ids::Clock)->setCurrentIndex(2);
        Combo(page, ids::Data)->setCurrentIndex(0);
        Combo(page, ids::HostToDeviceEdge)->setCurrentIndex(1);
        Combo(page, ids::DeviceToHostEdge)->setCurrentIndex(1);
        Combo(page, ids::ClockWidth)->setEditText(QStringLiteral("100"));
        Combo(page, ids::BitOrder)->setCurrentIndex(0);
        Child<QCheckBox>(page, ids::DeviceDecoding)->click();
        Combo(page, ids::DeviceKind)->setCurrentIndex(1);
        Child<busui::CColorButton>(page, 11009)->SetColor(0x010203);
        Child<busui::CColorButton>(page, 11030)->SetColor(0x040506);
        s.OnOk();
    });
    EXPECT_TRUE(messages.empty());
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
    EXPECT_TRUE(messages.empty());
}

TEST_F(Ps2Setup, EqualChannelsAtOnceAndOnOk)
{
    const std::vector<uint8_t> before = Block();
    CPS2SetupSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    Combo(page, ids::Clock)->setCurrentIndex(1);
    ASSERT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_EQ(Combo(page, ids::Clock)->currentIndex(), 1);  // the choice stays
    Child<busui::CColorButton>(page, 11005)->SetColor(0x111111);
    sheet.OnOk();
    EXPECT_EQ(messages, (std::vector<std::string>{kSame, kSame}));
    EXPECT_EQ(captions.back(), "ps2mod");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    // A DATA change gives the same text.
    Combo(page, ids::Clock)->setCurrentIndex(0);
    messages.clear();
    Combo(page, ids::Data)->setCurrentIndex(0);
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
}

TEST_F(Ps2Setup, ClockWidthOutsideTheRangeIsRefusedAndPutBack)
{
    const struct {
        const char* text;
        bool accepted;
        int64_t stored;
    } cases[] = {{"15", false, 0}, {"", false, 0}, {"101", false, 0}, {"20", true, 20}, {"100", true, 100}, {"70", true, 70}};
    for (const auto& c : cases) {
        messages.clear();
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

TEST_F(Ps2Setup, ARefusedOkLeavesTheBlockAndTheOptionsUnchanged)
{
    // Configuration and Packet changed, the Timing page refuses: nothing is stored.
    const std::vector<uint8_t> before = Block();
    CPS2SetupSheet sheet(m);
    sheet.show();
    Combo(*sheet.Page(0), ids::Clock)->setCurrentIndex(2);
    Child<busui::CColorButton>(*sheet.Page(0), 11005)->SetColor(0x222222);
    sheet.SetActivePage(2);
    Child<QCheckBox>(*sheet.Page(2), 1013)->setChecked(false);
    Child<busui::CColorButton>(*sheet.Page(2), 1012)->SetColor(0x333333);
    sheet.SetActivePage(1);
    QWidget& timing = *sheet.Page(1);
    Child<QCheckBox>(timing, timing_ids::Activate)->click();
    Child<QLineEdit>(timing, timing_ids::Edits[2])->setText(QStringLiteral("25.00"));
    sheet.SetActivePage(3);
    Child<QCheckBox>(*sheet.Page(3), 10002)->click();
    sheet.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kLimit});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(m.ListPage().ShownOf(0), 1);
    EXPECT_EQ(m.ListPage().ColourOf(0), 0x33CC33u);
    // Mended, the same OK stores every page.
    Child<QLineEdit>(timing, timing_ids::Edits[2])->setText(QStringLiteral("5.00"));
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
    EXPECT_TRUE(Child<QRadioButton>(format, 10003)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(format, 10008)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(format, 10014)->isChecked());
    sheet.OnDefault();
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
    sheet.OnOk();
    EXPECT_EQ(m.ListPage().ShownOf(7), 1);
    EXPECT_EQ(m.ListPage().ColourOf(7), 0x93A1EAu);
    EXPECT_EQ(m.Setting(RadixActive), 0);
    for (int f : {DataRadix, PressRadix, ReleaseRadix})
        EXPECT_EQ(m.Setting(f), 2) << f;
    EXPECT_EQ(m.Setting(ClockChannel), 0);
    EXPECT_EQ(m.Setting(DataChannel), 3);
    EXPECT_EQ(m.Setting(StartColor), 0xCCCC66);
    EXPECT_EQ(m.Setting(DeviceDecoding), 0);
}

TEST_F(Ps2Setup, ChannelDefaultsNeedDistinctChannelNumbers)
{
    EXPECT_TRUE(HasDistinctChannels(&record->Record()));
    EXPECT_FALSE(HasDistinctChannels(nullptr));
    Attach({4, 4, 4});
    EXPECT_FALSE(HasDistinctChannels(&record->Record()));
    CPS2SetupSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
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
    m.SetSetting(HostToDeviceColor, 0x445566);
    const std::vector<uint8_t> before = Block();
    const int result = Sheet([](CPS2SetupSheet& s) {
        Combo(*s.Page(0), ids::Clock)->setCurrentIndex(2);
        s.reject();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Block(), before);
    // Rows 244 and 245 and the toolbar follow the settings after Cancel too.
    EXPECT_EQ(m.GetFieldKindColour(3100), 0x445566u);
    EXPECT_EQ(m.Toolbar().stateValid, 1);
}
