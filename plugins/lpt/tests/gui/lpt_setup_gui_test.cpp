// The parallel-port setup sheet, the setup dialog and its format dialog on
// real widgets, offscreen: the mode groups and the channel-count rules, the
// bus-order fill with "NULL", DB7 following DB0, the checks of an OK by
// channel number (a bus with scattered numbers decodes with the lines
// chosen), the pages' OK and Default, the dialog's modes and codes, slot 62
// and the help paths.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <numeric>
#include <vector>

#include "lpt_setup.h"
#include "message_hook.h"
#include "testsignals/lpt_signal.h"
#include "testsignals/trace_record.h"

using namespace lpt;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Expected for duplicates, for a checked line left on "NULL" and for data lines whose channel
// numbers the bus lacks.
const std::string kSame = "The selected channel can't be the same, please reselect!";
const std::string kOnly11 =
    "When the selected channels are 11 for the Protocol Analyzer, it only can support the SPP/PS2 Mode.";
const std::string kOnly12 =
    "When the selected channels are 12 for the Protocol Analyzer, it only can support the SPP/PS2 and EPP Modes.";

// SPP list ids.
constexpr int kDb0 = 4023, kDb7 = 4024, kStrobe = 2049, kAck = 2053, kBusy = 2051, kPe = 2059, kPeBox = 4030;
// The check boxes that switch on the six optional SPP lines; the first is kPeBox.
constexpr int kSppBoxes[6] = {4030, 4035, 4019, 4033, 4031, 4032};

// The tests share one module instance, so the fixture clears the settings, the packet list, the
// signals and the attached record around each test. Messages are collected in vectors instead of
// being shown, which lets a test compare the exact texts.
class LptSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module's setup slots open the windows installed here, so this has to come before a
        // sheet or dialog is requested through them.
        InstallLptSetup();
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) {
            messages.push_back(s.text);
            captions.push_back(s.caption);
        });
        // Settings and packet list are reset separately because an earlier test may have changed
        // either of them in the shared instance.
        m.ResetSettings();
        m.ListPage().Reset();
        // Seventeen channels give positions 0 to 16, enough for the three modes and for the
        // optional lines.
        Attach(Numbers(17));
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
        m.Signals().RemoveAll();
        // Detaches the module while the record still exists; the fixture's unique_ptr destroys it
        // afterwards, and the module outlives both.
        m.AttachBusRecord(nullptr);
    }
    // Consecutive numbers from 0: Numbers(12) gives 0 to 11, so position and channel number are
    // equal. The scattered-number test builds its own list to separate the two.
    static std::vector<int> Numbers(int n)
    {
        std::vector<int> v(static_cast<size_t>(n));
        std::iota(v.begin(), v.end(), 0);
        return v;
    }
    // A bus with channels of these numbers (named "CH<number>"), or the trace given.
    void Attach(const std::vector<int>& numbers, int language = 0, const testsignals::SignalTrace* trace = nullptr)
    {
        // The default trace has empty channels, which is enough for the window tests: they need
        // the channel count, names and numbers, but no signal.
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = 1e6;
        t.channels.assign(numbers.size(), {});
        // Assigning here destroys the previous record, so the module has to be attached to the new
        // one below before it is used again. A trace passed in needs at least as many channels as
        // there are numbers, because the loop indexes them one by one.
        record = std::make_unique<testsignals::TraceRecord>(trace ? *trace : t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "CH" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    // A copy of the whole block, so a later comparison also catches a change in a field that the
    // test doesn't name.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    static QComboBox* Combo(QWidget& w, int id) { return Child<QComboBox>(w, id); }
    // Runs the wizard through the module's slot and returns the slot's code: 0 for Back, 1 for OK
    // or Next, 2 for a dismissed dialog. The cast is unchecked, so the modal window handed to the
    // step has to be the wizard itself.
    int Dialog(int arg, const std::function<void(CSetupWizardDlg&)>& step)
    {
        return RunModal([this, arg] { return m.RunSetupWizard(arg); },
                        [step](QWidget& w) { step(static_cast<CSetupWizardDlg&>(w)); });
    }

    LptModule& m = LptModule::Instance();
    // Owned by the fixture, while the module works on the record inside it; it has to live as long
    // as it is attached.
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages, captions;
    busui::SetupMessageHandler previous;
};

} // namespace

// ---------------------------------------------------------------- sheet

TEST_F(LptSetup, SheetTextsAndTheModeGroups)
{
    // Indexed by language first and page second, so titles[1][2] is the Data Format page in
    // language 1.
    const char* titles[3][3] = {{"Configuration", "Packet", "Data Format"},
                                {"配置", "数据包", "数据格式"},
                                {"配置", "封包", "資料格式"}};
    for (int language = 0; language < 3; ++language) {
        // The language is changed on the attached record and a new sheet is built for each round,
        // so the texts are taken from the record as it stands at that moment.
        record->Record().m_nLanguage = language;
        CLPTSheet sheet(m);
        sheet.show();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sheet.Page(i)->Caption().toStdString(), titles[language][i]);
        if (language == 0) {
            // The sheet's title ends in a space; the dialog's title, checked further down,
            // doesn't.
            EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER LPT ");
            EXPECT_EQ(sheet.Button(busui::kIdOk)->text(), "OK");
            EXPECT_EQ(sheet.Button(busui::kIdCancel)->text(), "Cancel");
            EXPECT_EQ(sheet.Button(busui::kIdHelp)->text(), "Help");
            EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
        }
    }
    record->Record().m_nLanguage = 0;
    // Set before the sheet is built, so the sheet has to open on EPP from the stored mode and not
    // from a click in the list.
    m.SetSetting(Mode, 1);
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    EXPECT_EQ(Combo(page, kModeList)->currentText(), "EPP");
    // Only the current mode's group is shown.
    EXPECT_FALSE(Combo(page, kDb0)->isVisible());
    // 4018 is the DB0 list of the EPP group and 4025 that of the ECP group; their visibility
    // stands for the whole group.
    EXPECT_TRUE(Combo(page, 4018)->isVisible());
    EXPECT_FALSE(Combo(page, 4025)->isVisible());
    // The group switches as soon as the list changes, with no OK in between.
    Combo(page, kModeList)->setCurrentIndex(2);
    EXPECT_TRUE(Combo(page, 4025)->isVisible());
    EXPECT_FALSE(Combo(page, 4018)->isVisible());
    EXPECT_TRUE(Child<QCheckBox>(page, 4000)->isVisible());
    // DB7 is never for the user; optional lists follow their boxes.
    EXPECT_FALSE(Combo(page, 4026)->isEnabled());
    EXPECT_FALSE(Combo(page, 2026)->isEnabled());
    // Box 4000 belongs to list 2026: the list is disabled while the box is clear and becomes
    // usable with this click.
    Child<QCheckBox>(page, 4000)->click();
    EXPECT_TRUE(Combo(page, 2026)->isEnabled());
    EXPECT_TRUE(messages.empty());
}

// Checks the limits on both sides: 11 channels allow SPP, 12 add EPP and 13 add ECP. A refused
// choice gives one message and puts the list and the visible group back to SPP; an accepted one
// gives no message.
TEST_F(LptSetup, ChannelCountLimitsTheModes)
{
    const struct {
        int channels;
        int chosen;
        std::vector<std::string> messages;
        int listShows;
        int groupShown;  // DB0 list of the group that is visible
    } cases[] = {{12, 2, {kOnly12}, 0, kDb0}, {12, 1, {}, 1, 4018}, {11, 1, {kOnly11}, 0, kDb0},
                 {11, 2, {kOnly11}, 0, kDb0}, {13, 2, {}, 2, 4025}};
    for (const auto& c : cases) {
        Attach(Numbers(c.channels));
        // Cleared for each case, because the comparison below is with the full list of messages.
        messages.clear();
        CLPTSheet sheet(m);
        sheet.show();
        QWidget& page = *sheet.Page(0);
        // The check runs during this call, so the message and the corrected index can be tested on
        // the next lines.
        Combo(page, kModeList)->setCurrentIndex(c.chosen);
        EXPECT_EQ(messages, c.messages) << c.channels << " " << c.chosen;
        EXPECT_EQ(Combo(page, kModeList)->currentIndex(), c.listShows);
        EXPECT_TRUE(Combo(page, c.groupShown)->isVisible()) << c.channels << " " << c.chosen;
        if (!c.messages.empty()) {
            // The caption is looked at only where a message is expected, since captions is not
            // cleared between cases and may be empty.
            EXPECT_EQ(captions.back(), "lptmod");
        }
    }
}

// Covers what the lists show when nothing usable is stored: each line takes its bus-order
// position, and a position past the end of the bus shows "NULL" for optional lines. On 12 channels
// the last position is 11, so PE still gets CH11 while Select, at 12, gets "NULL".
TEST_F(LptSetup, BusOrderFillWithNull)
{
    // Nothing stored: bus-order positions; on 12 channels PE takes 11 and the
    // later optional lines "NULL".
    Attach(Numbers(12));
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    const struct {
        int id;
        const char* text;
    } shown[] = {{kDb0, "CH0"}, {kDb7, "CH7"}, {kStrobe, "CH8"}, {kAck, "CH9"}, {kBusy, "CH10"}, {kPe, "CH11"},
                 {2062, "NULL"}, {2064, "NULL"}, {4018, "CH0"}, {2007, "CH8"}, {2065, "NULL"}, {2029, "NULL"}};
    for (const auto& s : shown)
        EXPECT_EQ(Combo(page, s.id)->currentText().toStdString(), s.text) << s.id;
    // EPP's fixed /Addstb at 11 is on the bus; ECP's fixed lines beyond it get no "NULL".
    EXPECT_EQ(Combo(page, 2023)->currentText(), "CH11");
    EXPECT_EQ(Combo(page, 2012)->currentText(), "CH8");
    EXPECT_EQ(Combo(page, 2008)->currentText(), "CH10");
    // A checked line on "NULL" is refused with text 90: Select here, PE on an 11-channel bus.
    Child<QCheckBox>(page, 4033)->click();
    // Taken after the box was clicked but before OK, so the later comparison covers the refused
    // OK.
    const std::vector<uint8_t> before = Block();
    sheet.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    // One channel fewer moves the limit to position 10, and now PE, at 11, is the first optional
    // line without a channel.
    Attach(Numbers(11));
    messages.clear();
    CLPTSheet eleven(m);
    eleven.show();
    EXPECT_EQ(Combo(*eleven.Page(0), kPe)->currentText(), "NULL");
    Child<QCheckBox>(*eleven.Page(0), kPeBox)->click();
    eleven.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_TRUE(eleven.isVisible());
    // Still compared with the first snapshot: neither of the two refused sheets may have written
    // to the block.
    EXPECT_EQ(Block(), before);
}

// Changes something on each of the three pages, so that a refusal caused by the first page is
// shown to hold back the other two as well. The same sheet is then corrected and accepted, which
// proves that the pending changes were kept and not lost.
TEST_F(LptSetup, EqualLinesAreRefusedAndARefusalStoresNothing)
{
    const std::vector<uint8_t> before = Block();
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    // Puts Ack on the strobe's channel, the duplicate that causes the refusal.
    Combo(page, kAck)->setCurrentIndex(Combo(page, kStrobe)->currentIndex());
    Child<busui::CColorButton>(page, 4012)->SetColor(0x010203);
    // The other pages are activated before they are changed, as a user would do; the final OK
    // stores the pages that were opened.
    sheet.SetActivePage(1);
    Child<QCheckBox>(*sheet.Page(1), 4019)->setChecked(false);
    sheet.SetActivePage(2);
    Child<QCheckBox>(*sheet.Page(2), 10002)->click();
    sheet.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(Block(), before);
    // Row 1 is "Read". Its box is already clear on the page, but the packet list must still show
    // it after the refusal.
    EXPECT_EQ(m.ListPage().ShownOf(1), 1);
    // An optional line on a data line's channel is refused as well.
    Combo(page, kAck)->setCurrentIndex(9);
    Child<QCheckBox>(page, kPeBox)->click();
    // Position 3 lies inside DB0 to DB7 (0 to 7). The user picks only the DB0 list, so a
    // comparison of the visible choices alone would miss this clash.
    Combo(page, kPe)->setCurrentIndex(3);
    messages.clear();
    sheet.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_EQ(Block(), before);
    // Mended: every opened page is stored.
    Combo(page, kPe)->setCurrentIndex(11);
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.Setting(WriteColor), 0x010203);
    EXPECT_EQ(m.Setting(SppPaperEndChannel), 11);
    EXPECT_EQ(m.Setting(UsePaperEnd), 1);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.ListPage().ShownOf(1), 0);
    // "Read" off: its three kinds are no longer listed.
    for (uint16_t k : {4001, 4003, 4005})
        EXPECT_FALSE(m.IsPacketItemShown(k)) << k;
    EXPECT_TRUE(m.IsPacketItemShown(4000));
}

// Goes through the module's slot rather than a sheet built by the test, because the colour table
// is brought up to date after the sheet closes. It also separates the two sets of colours: those
// of the first page reach decoded records, those of the Packet page reach the packet list.
TEST_F(LptSetup, OkStoresTheModesLinesAndTheSlotSyncsTheColours)
{
    const int result = RunModal([this] { return m.ShowSetupSheet(); }, [](QWidget& w) {
        auto& sheet = static_cast<CLPTSheet&>(w);
        QWidget& page = *sheet.Page(0);
        Combo(page, kModeList)->setCurrentIndex(1);
        // Box 4022 switches on the EPP interrupt line, whose bus-order position is 12.
        Child<QCheckBox>(page, 4022)->click();
        Child<busui::CColorButton>(page, 4011)->SetColor(0x445566);
        sheet.OnOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(messages.empty());
    // The checked interrupt line is stored with its channel, the unchecked init line as -1.
    // SppDataChannel is still -1 because the lines of a mode that isn't selected are not written.
    const struct {
        int field;
        int64_t value;
    } stored[] = {{Mode, 1},           {EppDataChannel, 0},    {EppDataEndChannel, 7}, {EppWriteChannel, 8},
                  {EppWaitChannel, 9}, {EppDataStrobeChannel, 10}, {EppAddrStrobeChannel, 11},
                  {EppInterruptChannel, 12}, {UseInterrupt, 1}, {EppInitChannel, -1}, {UseEppInit, 0},
                  {SppDataChannel, -1}, {ReadColor, 0x445566}};
    for (const auto& s : stored)
        EXPECT_EQ(m.Setting(s.field), s.value) << s.field;
    // Decoded records take the new colour; the packet list's colour stays.
    EXPECT_EQ(m.GetFieldKindColour(kind::ReadData), 0x445566u);
    // The same colour family read from the packet list, which must still give the default for
    // Read.
    int32_t colour = 0;
    m.GetPacketItemColor(kind::Read, &colour, 0);
    EXPECT_EQ(static_cast<uint32_t>(colour), 0x00FD7D50u);
    // A colour of the Packet page goes to the packet list only.
    RunModal([this] { return m.ShowSetupSheet(); }, [](QWidget& w) {
        auto& sheet = static_cast<CLPTSheet&>(w);
        sheet.SetActivePage(1);
        Child<busui::CColorButton>(*sheet.Page(1), 2045)->SetColor(0x778899);
        sheet.OnOk();
    });
    // The reverse direction: the new colour shows in the packet list, while the record colour and
    // the settings field keep their default.
    m.GetPacketItemColor(kind::Reverse, &colour, 0);
    EXPECT_EQ(static_cast<uint32_t>(colour), 0x778899u);
    EXPECT_EQ(m.GetFieldKindColour(kind::Reverse), 0x0035AC91u);
    EXPECT_EQ(m.Setting(ReverseColor), 0x0035AC91);
}

// The stored SPP lines are used only when the optional ones are on the bus too. Since an unchecked
// line is stored as -1, a sheet saved without optional lines reopens on bus-order positions, even
// though its fixed lines were stored correctly.
TEST_F(LptSetup, UncheckedOptionalLinesReopenOnBusOrderPositions)
{
    // A complete and valid set of fixed lines, 1 to 8 and 12 to 14, so the fallback below can't
    // come from them.
    m.SetSetting(SppDataChannel, 1);
    m.SetSetting(SppDataEndChannel, 8);
    m.SetSetting(SppStrobeChannel, 12);
    m.SetSetting(SppAckChannel, 13);
    m.SetSetting(SppBusyChannel, 14);
    {
        CLPTSheet sheet(m);
        sheet.show();
        for (int box : kSppBoxes)
            EXPECT_FALSE(Child<QCheckBox>(*sheet.Page(0), box)->isChecked());
        // Opened on the bus-order positions already: every optional field is -1.
        EXPECT_EQ(Combo(*sheet.Page(0), kStrobe)->currentText(), "CH8");
        // Stored as 16 by the OK, yet the next sheet shows CH8 again: Select and the other
        // optional lines are still -1.
        Combo(*sheet.Page(0), kStrobe)->setCurrentIndex(16);
        sheet.OnOk();
    }
    EXPECT_EQ(m.Setting(SppStrobeChannel), 16);
    EXPECT_EQ(m.Setting(SppSelectChannel), -1);
    CLPTSheet again(m);
    again.show();
    EXPECT_EQ(Combo(*again.Page(0), kStrobe)->currentText(), "CH8");
    EXPECT_EQ(Combo(*again.Page(0), kPe)->currentText(), "CH11");
    // With every optional line stored on the bus, the stored channels are shown.
    m.SetSetting(UseSelect, 1);
    const int optional[6] = {SppPaperEndChannel, SppSelectChannel, SppAutofeedChannel, SppErrorChannel,
                             SppInitChannel,     SppSelinChannel};
    for (int i = 0; i < 6; ++i)
        m.SetSetting(optional[i], 10 - i);
    CLPTSheet third(m);
    third.show();
    EXPECT_EQ(Combo(*third.Page(0), kStrobe)->currentText(), "CH16");
    // List 2062 is Select, the second entry above: 10 - 1 = 9.
    EXPECT_EQ(Combo(*third.Page(0), 2062)->currentText(), "CH9");
    EXPECT_TRUE(Child<QCheckBox>(*third.Page(0), 4033)->isChecked());
    EXPECT_TRUE(Combo(*third.Page(0), 2062)->isEnabled());
}

// DB7 is DB0 plus 7 in bus positions. On 12 channels the highest DB0 that fits is 4, with DB7 at
// 11; choosing 5 would need position 12, so the pair returns to 0 and 7.
TEST_F(LptSetup, Db7FollowsDb0)
{
    Attach(Numbers(12));
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    const struct {
        int chosen;
        int db0, db7;
    } cases[] = {{5, 0, 7}, {4, 4, 11}, {2, 2, 9}, {11, 0, 7}};
    for (const auto& c : cases) {
        Combo(page, kDb0)->setCurrentIndex(c.chosen);
        EXPECT_EQ(Combo(page, kDb0)->currentIndex(), c.db0) << c.chosen;
        EXPECT_EQ(Combo(page, kDb7)->currentIndex(), c.db7) << c.chosen;
    }
}

// Presses Default on one page after another and checks each time that the controls change while
// the stored values stay. A single OK at the end then writes the defaults of the three pages.
TEST_F(LptSetup, DefaultResetsOnlyTheActivePage)
{
    // Non-default values to start from, so that a Default that did nothing would be noticed. Row 4
    // of the packet list is the one behind box 4033 and colour button 2032 on the Packet page.
    m.SetSetting(RadixActive, 1);
    m.SetSetting(ReadRadix, 0);
    m.ListPage().ColourOf(4) = 0x010101;
    m.ListPage().ShownOf(4) = 0;
    const std::vector<uint8_t> before = Block();
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    Combo(page, kModeList)->setCurrentIndex(2);
    // An ECP list is changed first and has to survive: Default sets the mode back to SPP and
    // resets that group's lines, but leaves this one at 15.
    Combo(page, 2012)->setCurrentIndex(15);
    Child<QCheckBox>(page, 4033)->click();
    Combo(page, kStrobe)->setCurrentIndex(3);
    Child<busui::CColorButton>(page, 2040)->SetColor(0x0F0F0F);
    sheet.OnDefault();
    EXPECT_EQ(Combo(page, kModeList)->currentIndex(), 0);
    EXPECT_TRUE(Combo(page, kDb0)->isVisible());
    EXPECT_EQ(Combo(page, kStrobe)->currentIndex(), 8);
    EXPECT_FALSE(Child<QCheckBox>(page, 4033)->isChecked());
    EXPECT_FALSE(Combo(page, 2062)->isEnabled());
    // Select's bus-order position: data 0 to 7, strobe 8, Ack 9, Busy 10, PE 11, then Select at
    // 12.
    EXPECT_EQ(Combo(page, 2062)->currentIndex(), 12);
    EXPECT_EQ(Child<busui::CColorButton>(page, 2040)->GetColor(), 0x00B8B747u);
    EXPECT_EQ(Combo(page, 2012)->currentIndex(), 15);  // the ECP controls stay
    // Packet page: boxes and default colours, the options until OK.
    sheet.SetActivePage(1);
    sheet.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(*sheet.Page(1), 4033)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(*sheet.Page(1), 2032)->GetColor(), 0x00EE687Bu);
    // The button already shows the default while the packet list still holds the 0 written at the
    // start.
    EXPECT_EQ(m.ListPage().ShownOf(4), 0);
    // Data Format page.
    sheet.SetActivePage(2);
    sheet.OnDefault();
    // With RadixActive back to off the radix buttons are disabled, but they still display the
    // default choice.
    EXPECT_FALSE(Child<QRadioButton>(*sheet.Page(2), 10009)->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*sheet.Page(2), 10009)->isChecked());
    // Three Defaults have been pressed by now and the block is still as it was before the sheet
    // opened.
    EXPECT_EQ(Block(), before);
    sheet.OnOk();
    EXPECT_EQ(m.Setting(RadixActive), 0);
    // Only ReadRadix was changed beforehand; the other four are checked to show that the page
    // writes its whole group.
    for (int f : {WriteRadix, ReadRadix, EcpActiveRadix, ForwardRadix, ReverseRadix})
        EXPECT_EQ(m.Setting(f), 2) << f;
    EXPECT_EQ(m.ListPage().ShownOf(4), 1);
    EXPECT_EQ(m.ListPage().ColourOf(4), 0x00EE687Bu);
    EXPECT_EQ(m.Setting(EcpActiveColor), 0x00B8B747);
    EXPECT_EQ(m.Setting(Mode), 0);
}

// Ten channels are one short of kMinChannels, so the slot has to return 0 with a message and
// without opening a window or touching the settings.
TEST_F(LptSetup, SlotRefusesTenChannels)
{
    Attach(Numbers(10));
    // This refusal is recorded by the message hook and not by the fixture's handler, so its list
    // has to be emptied here to make the count below exact.
    RecordedMessages().clear();
    const std::vector<uint8_t> before = Block();
    EXPECT_EQ(m.ShowSetupSheet(), 0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 10!");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Block(), before);
}

// ---------------------------------------------------------------- scattered channel numbers

TEST_F(LptSetup, DataLinesAreCheckedByChannelNumber)
{
    // Bus order 20..26, then 0..7: DB0 on channel 20 takes 21..26 as DB1..DB6,
    // DB7 lands on channel 0 and the fixed lines on 1, 2 and 3.
    const auto map = testsignals::ConsecutiveLptChannels(
        0, {testsignals::LptLine::Strobe, testsignals::LptLine::Ack, testsignals::LptLine::Busy});
    // Fifteen channels, with the signal laid out by position: data first, then strobe, Ack and
    // Busy. The numbers given to the channels later don't move it.
    testsignals::LptSignal g(15, map);
    g.Idle(10);
    g.SppWrite(0xA5, 10);
    g.Idle(10);
    g.SppWrite(0x3C, 10);
    g.Idle(10);
    const testsignals::SignalTrace trace = g.Finish(g.Position() + 5, 10e6);
    std::vector<int> numbers;
    // Positions 0 to 6 become channels 20 to 26 and positions 7 to 14 become 0 to 7, so DB7 at
    // position 7 is channel 0.
    for (int i = 0; i < 15; ++i)
        numbers.push_back(i < 7 ? 20 + i : i - 7);
    Attach(numbers, 0, &trace);
    CLPTSheet sheet(m);
    sheet.show();
    QWidget& page = *sheet.Page(0);
    EXPECT_EQ(Combo(page, kDb0)->currentText(), "CH20");
    EXPECT_EQ(Combo(page, kDb7)->currentText(), "CH0");
    sheet.OnOk();
    ASSERT_TRUE(messages.empty());
    // Taken after the OK, so the comparison at the end of this part can show whether the decode
    // itself changed a setting.
    const std::vector<uint8_t> stored = Block();
    EXPECT_EQ(m.Setting(SppDataChannel), 20);
    // The end of the data range is smaller than its start. Both are channel numbers, so code that
    // uses them may not assume that they ascend.
    EXPECT_EQ(m.Setting(SppDataEndChannel), 0);
    EXPECT_EQ(m.Setting(SppStrobeChannel), 1);
    // The decode binds the lines chosen: the bytes come out and the settings stay.
    ASSERT_TRUE(DecodeLpt(m, record->Record()));
    std::vector<int64_t> bytes;
    // The store also holds records of other kinds, so only the Write ones are collected; their
    // order has to match the order in which the bytes were sent.
    for (const auto& r : testsignals::Records(m.MainStore()))
        if (r.kind == kind::Write)
            bytes.push_back(r.value);
    EXPECT_EQ(bytes, (std::vector<int64_t>{0xA5, 0x3C}));
    EXPECT_EQ(Block(), stored);

    // Bus order 0..7, then 20..26, the fixed lines on 0..2: DB0 on channel 5
    // would need 6..11, which this bus does not have.
    numbers.clear();
    for (int i = 0; i < 15; ++i)
        numbers.push_back(i < 8 ? i : 12 + i);
    Attach(numbers);
    CLPTSheet second(m);
    second.show();
    QWidget& p2 = *second.Page(0);
    // The fixed lines move out of the way first. DB0 at position 5 then spans 5 to 12, which
    // overlaps none of them and fits the 15 positions, so the missing numbers are the one reason
    // left for a refusal.
    Combo(p2, kStrobe)->setCurrentIndex(0);
    Combo(p2, kAck)->setCurrentIndex(1);
    Combo(p2, kBusy)->setCurrentIndex(2);
    Combo(p2, kDb0)->setCurrentIndex(5);
    EXPECT_EQ(Combo(p2, kDb0)->currentText(), "CH5");
    const std::vector<uint8_t> before = Block();
    second.OnOk();
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(Block(), before);
    // The dialog checks the same way.
    messages.clear();
    // The refused Next leaves the dialog open, so the run ends with 2, the code of a dismissed
    // dialog, and not with Next's 1.
    EXPECT_EQ(Dialog(1, [](CSetupWizardDlg& d) {
                  Combo(d, kStrobe)->setCurrentIndex(0);
                  Combo(d, kAck)->setCurrentIndex(1);
                  Combo(d, kBusy)->setCurrentIndex(2);
                  Combo(d, kDb0)->setCurrentIndex(5);
                  d.OnNext();
                  EXPECT_TRUE(d.isVisible());
              }),
              2);
    EXPECT_EQ(messages, std::vector<std::string>{kSame});
}

// ---------------------------------------------------------------- dialog

TEST_F(LptSetup, DialogButtonsByArgument)
{
    const struct {
        int arg;
        std::vector<int> shown, hidden;
    } cases[] = {{0, {4034, 4037, 4038, 4039}, {4029}}, {1, {4029, 4034, 4039}, {4037, 4038}}};
    for (const auto& c : cases) {
        // Capturing by reference is fine here: Dialog returns after the modal run, so the case
        // outlives the step.
        Dialog(c.arg, [&](CSetupWizardDlg& d) {
            EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER LPT");
            for (int id : c.shown)
                EXPECT_TRUE(d.Button(id)->isVisible()) << c.arg << " " << id;
            for (int id : c.hidden)
                EXPECT_FALSE(d.Button(id)->isVisible()) << c.arg << " " << id;
            if (c.arg != 0) {
                EXPECT_EQ(d.Button(4029)->pos(), QPoint(335, 380));
                EXPECT_EQ(d.Button(4039)->pos(), QPoint(415, 380));
                EXPECT_EQ(d.Button(4034)->pos(), QPoint(500, 380));
            }
        });
        // The argument is stored on each run, even though no button was pressed to accept
        // anything.
        EXPECT_EQ(m.Setting(WizardArgument), c.arg);
    }
}

// Follows the three ways out of the dialog. Back and Next both check and store the lines but
// return different codes, while the close box returns 2 and leaves the lines as they were.
TEST_F(LptSetup, DialogBackNextCloseAndTheSignalList)
{
    const std::vector<uint8_t> before = Block();
    // Back with a duplicate stays with text 72.
    EXPECT_EQ(Dialog(0, [this](CSetupWizardDlg& d) {
                  Combo(d, kBusy)->setCurrentIndex(Combo(d, kAck)->currentIndex());
                  d.Button(4037)->click();
                  EXPECT_TRUE(d.isVisible());
                  EXPECT_EQ(messages, std::vector<std::string>{kSame});
                  d.close();
              }),
              2);
    EXPECT_EQ(m.Setting(SppDataChannel), -1);
    const std::vector<uint8_t> after = Block();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 0x250, before.begin()));  // all but WizardArgument
    // A valid Back stores and gives 0; the "3-WIRE" list follows.
    EXPECT_EQ(Dialog(0, [](CSetupWizardDlg& d) {
                  // Box 4019 switches on the init line and list 4020 chooses its channel; 15
                  // differs from the bus-order position, so the stored value must come from the
                  // list.
                  Child<QCheckBox>(d, 4019)->click();
                  Combo(d, 4020)->setCurrentIndex(15);
                  d.Button(4037)->click();
              }),
              0);
    EXPECT_EQ(m.Setting(SppDataChannel), 0);
    EXPECT_EQ(m.Setting(SppInitChannel), 15);
    EXPECT_EQ(m.Setting(UseSppInit), 1);
    EXPECT_EQ(m.Setting(SppSelectChannel), -1);
    // The list pointer starts as null, so the check after the call proves that the module filled
    // it in.
    BusSignalExchange object{nullptr, nullptr, 8, 12};
    m.ExchangeSignalList(&object);
    ASSERT_NE(object.signalList, nullptr);
    EXPECT_EQ(object.signalList->GetCount(), 1);
    // Next stores and gives 1; the close box gives 2 and stores nothing.
    EXPECT_EQ(Dialog(0, [](CSetupWizardDlg& d) { d.Button(4038)->click(); }), 1);
    const std::vector<uint8_t> kept = Block();
    EXPECT_EQ(Dialog(1, [](CSetupWizardDlg& d) {
                  // A valid choice that would be stored by OK; closing the window has to discard
                  // it.
                  Combo(d, kStrobe)->setCurrentIndex(16);
                  d.close();
              }),
              2);
    // Reads the field straight from the block at offset 0x10, low byte first: 0x08 | (0x00 << 8) =
    // 8. This ties the accessor to the byte layout.
    EXPECT_EQ(m.Setting(SppStrobeChannel), kept[0x10] | (kept[0x11] << 8));
    EXPECT_EQ(m.Setting(SppStrobeChannel), 8);
}

// The flag follows the mode list and not the outcome of the dialog: it is 0 after an OK without a
// change, 1 after a change, and still 1 when that change is cancelled.
TEST_F(LptSetup, Slot62ReportsAChangedModeList)
{
    Dialog(1, [](CSetupWizardDlg& d) { d.Button(4029)->click(); });
    EXPECT_EQ(m.ReservedFlag(), 0);
    Dialog(1, [](CSetupWizardDlg& d) {
        Combo(d, kModeList)->setCurrentIndex(1);
        d.Button(4029)->click();
    });
    EXPECT_EQ(m.ReservedFlag(), 1);
    EXPECT_EQ(m.Setting(Mode), 1);
    // A Cancelled change counts too; the next run starts clear.
    Dialog(1, [](CSetupWizardDlg& d) {
        // The mode was stored as 1 just before, so choosing 0 is a real change and raises the
        // signal.
        Combo(d, kModeList)->setCurrentIndex(0);
        d.reject();
    });
    EXPECT_EQ(m.ReservedFlag(), 1);
    Dialog(1, [](CSetupWizardDlg& d) { d.reject(); });
    EXPECT_EQ(m.ReservedFlag(), 0);
}

// The dialog differs from the sheet on a short bus: an optional line without a channel is left
// with no selection instead of "NULL". Its Default button then undoes changes to the mode, a fixed
// line and an optional line before OK stores them.
TEST_F(LptSetup, DialogDefaultAndItsFill)
{
    // The dialog falls back when any line is off the bus and adds no "NULL".
    Attach(Numbers(12));
    // DB0 at 2 is valid alone, but the other lines are still -1, so the dialog ignores it and
    // opens with DB0 on position 0.
    m.SetSetting(SppDataChannel, 2);
    EXPECT_EQ(Dialog(1, [](CSetupWizardDlg& d) {
                  EXPECT_EQ(Combo(d, kDb0)->currentIndex(), 0);
                  // Select would be position 12, one past the end of a 12-channel bus, hence the
                  // index -1.
                  EXPECT_EQ(Combo(d, 2062)->currentIndex(), -1);
                  EXPECT_EQ(Combo(d, 2062)->findText(QStringLiteral("NULL")), -1);
                  Combo(d, kModeList)->setCurrentIndex(1);
                  Combo(d, kStrobe)->setCurrentIndex(11);
                  Child<QCheckBox>(d, kPeBox)->click();
                  d.Button(4034)->click();
                  EXPECT_EQ(Combo(d, kModeList)->currentIndex(), 0);
                  EXPECT_EQ(Combo(d, kStrobe)->currentIndex(), 8);
                  EXPECT_FALSE(Child<QCheckBox>(d, kPeBox)->isChecked());
                  EXPECT_FALSE(Combo(d, kPe)->isEnabled());
                  // OK after Default, so the stored values checked below are the defaults and not
                  // the choices made above.
                  d.Button(4029)->click();
              }),
              1);
    EXPECT_EQ(m.Setting(Mode), 0);
    EXPECT_EQ(m.Setting(SppStrobeChannel), 8);
    EXPECT_EQ(m.Setting(UsePaperEnd), 0);
}

// The format dialog opens from within the setup dialog but stores by itself: its OK takes effect
// even though the outer dialog is rejected afterwards. Cancel in the format dialog leaves both
// radix and colour unchanged.
TEST_F(LptSetup, FormatDialogStoresOnItsOwnOk)
{
    m.SetSetting(WriteRadixEx, 1);
    m.SetSetting(ReverseColor, 0x111111);
    // Default then OK: the five format fields 4 and the default colours.
    EXPECT_EQ(Dialog(1, [](CSetupWizardDlg& d) {
                  // Stands in for the nested modal run, so the step can work on the format dialog
                  // directly. It has to be set before button 4056 is clicked.
                  d.runFormat = [](CWizardFormatDlg& f) {
                      EXPECT_EQ(f.windowTitle(), "Protocol Analyzer Format");
                      // Shows that the stored value 1 selects "Decimal" in the Write list; list
                      // 4055, used below, belongs to Forward.
                      EXPECT_EQ(Combo(f, 4044)->currentText(), "Decimal");
                      EXPECT_EQ(Child<busui::CColorButton>(f, 2045)->GetColor(), 0x111111u);
                      // These six lists offer no choice: they stay on "Default" and are disabled,
                      // unlike the five that have a radix field.
                      for (int id : {4047, 4048, 4049, 4051, 4052, 4053}) {
                          EXPECT_EQ(Combo(f, id)->currentText(), "Default") << id;
                          EXPECT_FALSE(Combo(f, id)->isEnabled()) << id;
                      }
                      for (int id : {4044, 4046, 4050, 4054, 4055})
                          EXPECT_TRUE(Combo(f, id)->isEnabled()) << id;
                      Child<QPushButton>(f, 4045)->click();
                      // Id 1 is the OK button and id 2, used at the end of this test, is Cancel.
                      Child<QPushButton>(f, 1)->click();
                  };
                  d.Button(4056)->click();
                  d.reject();
              }),
              2);
    for (int fld : {WriteRadixEx, ReadRadixEx, EcpActiveRadixEx, ForwardRadixEx, ReverseRadixEx})
        EXPECT_EQ(m.Setting(fld), 4) << fld;
    EXPECT_EQ(m.Setting(ReverseColor), 0x0035AC91);
    // A chosen base is stored; Cancel stores nothing.
    {
        // Built directly on the module, since the format dialog doesn't need the setup dialog
        // around it.
        CWizardFormatDlg f(m);
        Combo(f, 4055)->setCurrentIndex(3);
        Child<QPushButton>(f, 1)->click();
    }
    EXPECT_EQ(m.Setting(ForwardRadixEx), 3);
    {
        CWizardFormatDlg f(m);
        Combo(f, 4055)->setCurrentIndex(0);
        Child<busui::CColorButton>(f, 4012)->SetColor(0x020202);
        Child<QPushButton>(f, 2)->click();
    }
    // Still the 3 stored by the previous block: the index 0 chosen before Cancel was dropped, and
    // so was the colour.
    EXPECT_EQ(m.Setting(ForwardRadixEx), 3);
    EXPECT_EQ(m.Setting(WriteColor), 0x005949E6);
}

// ---------------------------------------------------------------- help

TEST_F(LptSetup, HelpPathsByLanguageWithAndWithoutTheTopic)
{
    // The folder is found from the address of a function in the setup code, so the expected paths
    // follow wherever the test is built or installed.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunLptSetupSheet));
    ASSERT_FALSE(folder.empty());
    // Language 3 shares the English folder with language 0, but its path is written with different
    // slashes. The comparison is by exact text, so the two entries can't be merged.
    const char* parts[4] = {"//Help//Eng//", "//Help/Si//", "//Help/Tr//", "//Help/Eng//"};
    for (int language = 0; language < 4; ++language) {
        record->Record().m_nLanguage = language;
        EXPECT_EQ(LptHelpPath(m, false), folder + parts[language] + "LPTModule.chm") << language;
        EXPECT_EQ(LptHelpPath(m, true), folder + parts[language] + "LPTModuleEx.chm::/Seting/SpecBus.htm") << language;
    }
    std::vector<std::string> opened;
    // The opener refers to a local vector, so the previous one has to be restored before this test
    // returns.
    auto previousOpener = busui::SetHelpOpener([&](const std::string& p) { opened.push_back(p); });
    record->Record().m_nLanguage = 0;
    RunModal([this] { return m.ShowSetupSheet(); }, [](QWidget& w) {
        auto& sheet = static_cast<CLPTSheet&>(w);
        for (int i = 0; i < 3; ++i) {
            sheet.SetActivePage(i);
            sheet.Button(busui::kIdHelp)->click();
        }
    });
    Dialog(1, [](CSetupWizardDlg& d) { QTest::keyClick(&d, Qt::Key_F1); });
    busui::SetHelpOpener(previousOpener);
    // Three clicks on the sheet's Help button, one for each page, and one F1 in the dialog. Each
    // gives a message naming the path, the first three for the sheet's help and the last for the
    // dialog's.
    ASSERT_EQ(messages.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(messages[i].find("/help/Eng/LPTModule/index.htm"), std::string::npos) << messages[i];
    EXPECT_NE(messages[3].find("/help/Eng/LPTModuleEx/Seting/SpecBus.htm"), std::string::npos) << messages[3];
}
