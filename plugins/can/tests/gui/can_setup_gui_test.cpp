// The CAN setup sheet, the setup wizard and its format dialog on real widgets,
// offscreen: texts and lists, the checks of an OK and what a refusal leaves,
// "Auto", the packet options, the wizard's modes and results, the sampling
// request, the format dialog and the help paths.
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
#include <QTimer>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "can_setup.h"
#include "testsignals/sampling_rates.h"
#include "testsignals/trace_record.h"

using namespace canmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

const std::string kSampleRange = "Please enter a number between 25% and 75%.";
// The two spaces before "Sampling Rate" belong to the text, which is compared character for
// character.
const std::string kAdjusted =
    "The Baud Rate can't match with the Sampling Rate, the system will adjust for the appropriate  Sampling Rate "
    "automatically.";

class CanSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallCanSetup();
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        m.ResetSettings();
        m.ListPage().Reset();
        Attach(100e6, {});
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
        m.AttachBusRecord(nullptr);
    }
    // Three channels numbered 0, 3 and 5; the second carries the transitions, the third none.
    void Attach(double frequency, std::vector<uint32_t> transitions, int language = 0, uint32_t length = 100000)
    {
        testsignals::SignalTrace t;
        t.length = length;
        t.sampleRate = frequency;
        t.channels = {{0, 50}, std::move(transitions), {}};
        record = std::make_unique<testsignals::TraceRecord>(t);
        const int numbers[3] = {0, 3, 5};
        for (int i = 0; i < 3; ++i) {
            record->Channel(i).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(i).m_nChannel = numbers[i];
        }
        record->Record().m_dSampleFreq = frequency;
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(&record->Record());
    }
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    int Sheet(const std::function<void(CCanbusSetupSheet&)>& step)
    {
        return RunModal([this] { return m.ShowSetupSheet(); },
                        [step](QWidget& w) { step(static_cast<CCanbusSetupSheet&>(w)); });
    }
    int Wizard(int mode, const std::function<void(QWidget&)>& step)
    {
        return RunModal([this, mode] { return m.RunSetupWizard(mode); }, step);
    }
    static QComboBox* Combo(QWidget& w, int id) { return Child<QComboBox>(w, id); }

    CanModule& m = CanModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    busui::SetupMessageHandler previous;
};

std::vector<uint32_t> EdgesEvery(uint32_t step, int count)
{
    // The edges start at one step, not at sample 0: EdgesEvery(10, 40) gives 10, 20 and so on up
    // to 400.
    std::vector<uint32_t> edges;
    for (int i = 1; i <= count; ++i)
        edges.push_back(static_cast<uint32_t>(i) * step);
    return edges;
}

} // namespace

// ---------------------------------------------------------------- sheet

TEST_F(CanSetup, SheetTextsListsAndTheLoadedValues)
{
    // The setting holds the channel's number, not its place in the list, so 3 has to select the
    // entry "D3", which is the second one.
    m.SetSetting(Channel, 3);
    m.SetSetting(BitRate, 250000);
    const int result = Sheet([](CCanbusSetupSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("PROTOCOL ANALYZER CAN 2.0B"));
        ASSERT_EQ(s.PageCount(), 3);
        EXPECT_EQ(s.Page(0)->Caption(), QStringLiteral("Configuration"));
        EXPECT_EQ(s.Page(1)->Caption(), QStringLiteral("Packet"));
        EXPECT_EQ(s.Page(2)->Caption(), QStringLiteral("Data Format"));
        EXPECT_EQ(s.ActiveIndex(), 0);
        EXPECT_EQ(s.Button(busui::kIdOk)->text(), QStringLiteral("OK"));
        EXPECT_EQ(s.Button(busui::kIdCancel)->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(s.Button(busui::kIdHelp)->text(), QStringLiteral("Help"));
        EXPECT_EQ(s.Button(busui::kIdDefault)->text(), QStringLiteral("Default"));
        EXPECT_TRUE(s.Button(busui::kIdDefault)->isEnabled());

        QComboBox* sample = Combo(s, ids::SamplePoint);
        QComboBox* rate = Combo(s, ids::BitRate);
        ASSERT_EQ(sample->count(), 11);
        EXPECT_EQ(sample->itemText(0), QStringLiteral("25%"));
        EXPECT_EQ(sample->itemText(10), QStringLiteral("75%"));
        EXPECT_EQ(sample->currentText(), QStringLiteral("60%"));
        ASSERT_EQ(rate->count(), 14);
        EXPECT_EQ(rate->itemText(0), QStringLiteral("10000"));
        EXPECT_EQ(rate->itemText(11), QStringLiteral("666000"));
        EXPECT_EQ(rate->itemText(13), QStringLiteral("1000000"));
        EXPECT_EQ(rate->currentText(), QStringLiteral("250000"));
        EXPECT_EQ(Combo(s, ids::Channel)->currentText(), QStringLiteral("D3"));
        EXPECT_TRUE(Child<QCheckBox>(s, ids::CrcDelimiter)->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(s, ids::Idle111)->isChecked());
        EXPECT_FALSE(Child<QLabel>(s, ids::Measured)->isVisible());

        // The right button neither opens the list nor reaches the edit.
        QTest::mouseClick(rate, Qt::RightButton, {}, QPoint(rate->width() - 6, rate->height() / 2));
        EXPECT_FALSE(rate->view()->isVisible());

        // A typed ninth digit: message 14, "125000" back and selected.
        rate->lineEdit()->setText(QStringLiteral("10000000"));
        // The cursor goes behind the eight digits, so the key press appends: 10000000 is still the
        // upper limit named in the message, and another 0 would exceed it.
        rate->lineEdit()->setCursorPosition(8);
        QTest::keyClick(rate->lineEdit(), Qt::Key_0);
        EXPECT_EQ(rate->currentText(), QStringLiteral("125000"));
        EXPECT_EQ(rate->lineEdit()->selectedText(), QStringLiteral("125000"));
    });
    // The step never presses OK, so the run ends as cancelled. The single message comes from the
    // refused digit.
    EXPECT_EQ(result, busui::kIdCancel);
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number between 1 and 10000000."});
}

TEST_F(CanSetup, SheetInTheRecordsLanguage)
{
    // The third argument sets the record's language. The sheet is opened after the record is
    // attached, so its texts have to come out in that language: 1 gives simplified Chinese, 2
    // below gives traditional Chinese.
    Attach(100e6, {}, 1);
    Sheet([](CCanbusSetupSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("协议分析仪 CAN 2.0B"));
        EXPECT_EQ(s.Button(busui::kIdOk)->text(), QStringLiteral("确定"));
        EXPECT_EQ(s.Button(busui::kIdDefault)->text(), QStringLiteral("默认"));
        EXPECT_EQ(s.Page(0)->Caption(), QStringLiteral("配置"));
    });
    Attach(100e6, {}, 2);
    Sheet([](CCanbusSetupSheet& s) {
        EXPECT_EQ(s.Button(busui::kIdCancel)->text(), QStringLiteral("取消"));
        EXPECT_EQ(s.Button(busui::kIdHelp)->text(), QStringLiteral("說明"));
    });
}

TEST_F(CanSetup, SamplePointRangeOnOk)
{
    struct Case {
        const char* typed;
        bool accepted;
        float stored;
    };
    // The limits belong to the range: 25 and 75 are stored, 24 is refused. Empty text is refused
    // with the same message as a number out of range.
    const Case cases[] = {{"80", false, 0.6f}, {"24", false, 0.6f}, {"", false, 0.6f},
                          {"25", true, 0.25f}, {"75", true, 0.75f}};
    for (const Case& c : cases) {
        // Each case starts from the default of 0.6 again, since an accepted case before it has
        // stored its own value.
        m.ResetSettings();
        messages.clear();
        // The text is copied out inside the step, because the sheet's widgets are only at hand
        // while it runs.
        QString shownAfter;
        const int result = Sheet([&](CCanbusSetupSheet& s) {
            Combo(s, ids::SamplePoint)->setEditText(QString::fromLatin1(c.typed));
            s.OnOk();
            shownAfter = Combo(s, ids::SamplePoint)->currentText();
        });
        EXPECT_EQ(result, c.accepted ? busui::kIdOk : busui::kIdCancel) << c.typed;
        // Compared as float, because 0.6 has no exact binary form and its float and double values
        // differ.
        EXPECT_FLOAT_EQ(static_cast<float>(kCodec.Number(m.settingsBlock, SamplePoint)), c.stored) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(messages, std::vector<std::string>{kSampleRange}) << c.typed;
            EXPECT_EQ(shownAfter, QStringLiteral("60%")) << c.typed;
        } else {
            EXPECT_TRUE(messages.empty()) << c.typed;
        }
    }
}

TEST_F(CanSetup, ARefusedOkWritesNothing)
{
    // Colours, channel and options changed, then each refusal in turn.
    struct Case {
        const char* sample;
        const char* rate;
        const char* message;  // null: silent
        const char* rateAfter;
    };
    // A sample point out of range is reported, and an empty rate is silently replaced by the
    // stored 125000. A rate above the sampling rate is reported but stays in the edit for
    // correction.
    const Case cases[] = {
        {"80", "500000", "Please enter a number between 25% and 75%.", "500000"},
        {"50", "", nullptr, "125000"},
        {"50", "666000",
         "The Baud Rate can't match with the Sampling Rate, please set the Sampling Rate to 2.664MHz above.", "666000"},
    };
    // 500 kHz lies below 666000, hence the refusal, while 500000 just equals it and passes further
    // down. The frequency named in the message is four times the bit rate: 4 * 666000 = 2.664 MHz.
    Attach(500e3, {});
    for (const Case& c : cases) {
        messages.clear();
        const std::vector<uint8_t> before = Block();
        QString rateAfter;
        const int result = Sheet([&](CCanbusSetupSheet& s) {
            // Fields that are valid by themselves are edited before the bad one, so that storing
            // them ahead of the checks would show up in the block.
            Child<busui::CColorButton>(s, 1017)->SetColor(0x010203);
            Combo(s, ids::Channel)->setCurrentIndex(2);
            Child<QCheckBox>(s, ids::Reverse)->setChecked(true);
            Child<QCheckBox>(s, ids::CrcDelimiter)->setChecked(false);
            Child<QRadioButton>(s, ids::Idle0)->setChecked(true);
            Combo(s, ids::SamplePoint)->setEditText(QString::fromLatin1(c.sample));
            Combo(s, ids::BitRate)->setEditText(QString::fromLatin1(c.rate));
            s.OnOk();
            // A refused OK keeps the sheet open; the kIdCancel below comes from ending the run
            // afterwards.
            EXPECT_TRUE(s.isVisible()) << c.rate;
            rateAfter = Combo(s, ids::BitRate)->currentText();
        });
        EXPECT_EQ(result, busui::kIdCancel);
        // The rule is all or nothing: a single refused field has to leave the whole settings block
        // byte for byte as it was.
        EXPECT_EQ(Block(), before) << c.sample << " " << c.rate;
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(rateAfter, QString::fromLatin1(c.rateAfter));
    }
    // The same edits with a rate the capture resolves are all stored.
    const int result = Sheet([&](CCanbusSetupSheet& s) {
        Child<busui::CColorButton>(s, 1017)->SetColor(0x010203);
        Combo(s, ids::Channel)->setCurrentIndex(2);
        Child<QCheckBox>(s, ids::Reverse)->setChecked(true);
        Child<QRadioButton>(s, ids::Idle0)->setChecked(true);
        // The sample point is left at its valid default here, so the rate is the only field with a
        // limit in play.
        Combo(s, ids::BitRate)->setEditText(QStringLiteral("500000"));
        s.OnOk();
    });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_EQ(m.Setting(StartColor), 0x010203);
    // The third list entry, index 2, is channel number 5.
    EXPECT_EQ(m.Setting(Channel), 5);
    EXPECT_EQ(m.Setting(ReverseDecoding), 1);
    EXPECT_EQ(m.Setting(IdleBitsStart), 0);
    EXPECT_EQ(m.Setting(BitRate), 500000);
}

TEST_F(CanSetup, OkOverTheOpenedPagesOnly)
{
    // These values belong to the packet and data format pages, which this run never opens. OK on
    // the first page has to leave them alone and must not write defaults from pages that were not
    // shown.
    m.ListPage().ShownOf(0) = 0;
    m.ListPage().ColourOf(2) = 0x112233;
    m.SetSetting(RadixActive, 1);
    m.SetSetting(IdRadix, 3);
    const int result = Sheet([](CCanbusSetupSheet& s) { s.OnOk(); });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_EQ(m.ListPage().ShownOf(0), 0);
    EXPECT_EQ(m.ListPage().ColourOf(2), 0x112233u);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(IdRadix), 3);
}

TEST_F(CanSetup, AutoShowsTheMeasuredRateAndKeepsBitRate)
{
    // An edge every 10 samples at 1 MHz: 100000 bit/s measured on channel 3.
    Attach(1e6, EdgesEvery(10, 40));
    // Channel 3 is the one that Attach gives the transitions; the third channel has none. The
    // stored rate of 250000 differs from both the measured and the typed rate, so each can be told
    // apart.
    m.SetSetting(Channel, 3);
    m.SetSetting(BitRate, 250000);
    const int result = Sheet([](CCanbusSetupSheet& s) {
        auto* measured = Child<QLabel>(s, ids::Measured);
        QCheckBox* autoRate = Child<QCheckBox>(s, ids::Auto);
        // click() acts like a user's press and also emits clicked, which setChecked does not do.
        autoRate->click();
        EXPECT_TRUE(measured->isVisible());
        EXPECT_FALSE(Combo(s, ids::BitRate)->isVisible());
        EXPECT_EQ(measured->text(), QStringLiteral("100000"));
        // Another channel chosen while "Auto" is on: measured again.
        QComboBox* channel = Combo(s, ids::Channel);
        channel->setCurrentIndex(2);
        // Qt emits activated only when the user picks an entry, so after setCurrentIndex the test
        // has to emit it itself.
        emit channel->activated(2);
        // Index 2 is the channel without transitions, for which the measurement shows 0.
        EXPECT_EQ(measured->text(), QStringLiteral("0"));
        // This rate is typed into the hidden list. With "Auto" on, OK must store neither it nor
        // the measured value, so BitRate stays at 250000.
        Combo(s, ids::BitRate)->setEditText(QStringLiteral("800000"));
        s.OnOk();
    });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_EQ(m.Setting(AutoBitRate), 1);
    EXPECT_EQ(m.Setting(BitRate), 250000);

    // Opened with "Auto": measured at once; unticked, the bit-rate list is back.
    m.SetSetting(Channel, 3);
    Sheet([](CCanbusSetupSheet& s) {
        EXPECT_EQ(Child<QLabel>(s, ids::Measured)->text(), QStringLiteral("100000"));
        // "Auto" is switched off in the widgets only, as this step presses no OK.
        Child<QCheckBox>(s, ids::Auto)->click();
        EXPECT_TRUE(Combo(s, ids::BitRate)->isVisible());
        EXPECT_TRUE(Combo(s, ids::BitRate)->isEnabled());
        EXPECT_FALSE(Child<QLabel>(s, ids::Measured)->isVisible());
    });
}

// Every rate of the Sampling Setup list with every standard bit rate whose
// bit is a whole number of sample periods: "Auto" shows the bus's rate (at
// 100 MHz a 100 kbit/s bus read "99999", and so did 41 other pairs).
TEST_F(CanSetup, AutoShowsTheBusRateAtEverySamplingRate)
{
    static const int64_t kBitRates[] = {10000,  20000,  40000,  50000,  80000,  100000, 125000,
                                        200000, 250000, 400000, 500000, 666000, 800000, 1000000};
    m.SetSetting(Channel, 3);
    int pairs = 0;
    Sheet([&](CCanbusSetupSheet& s) {
        QCheckBox* autoRate = Child<QCheckBox>(s, ids::Auto);
        for (const double f : testsignals::kSamplingRates)
            for (const int64_t rate : kBitRates) {
                const double n = f / static_cast<double>(rate);
                if (n < 1 || n != std::floor(n))
                    continue;
                SCOPED_TRACE(::testing::Message() << f << " Hz, " << rate << " bit/s");
                const auto step = static_cast<uint32_t>(n);
                Attach(f, EdgesEvery(step, 12), 0, 13 * step);
                if (autoRate->isChecked())
                    autoRate->click();
                autoRate->click();
                EXPECT_EQ(Child<QLabel>(s, ids::Measured)->text(), QString::number(rate));
                ++pairs;
            }
    });
    EXPECT_GT(pairs, 0);
}

TEST_F(CanSetup, CrcBoxGivesFifteenBitsAfterOk)
{
    ASSERT_EQ(Sheet([](CCanbusSetupSheet& s) {
                  // The box and the setting are opposites: unticking the delimiter box stores
                  // CrcWithoutDelimiter as 1.
                  Child<QCheckBox>(s, ids::CrcDelimiter)->setChecked(false);
                  s.OnOk();
              }),
              busui::kIdOk);
    EXPECT_EQ(m.Setting(CrcWithoutDelimiter), 1);
    int32_t k = 0, colour = 0, bits = 0;
    char name[kPacketItemTextSize] = {}, shortName[kPacketItemTextSize] = {}, flag[kPacketItemTextSize] = {};
    m.GetPacketItemEx(kCrcRow, &k, &colour, name, &bits, shortName, flag);
    EXPECT_EQ(k, kind::Crc);
    // CAN's CRC sequence has 15 bits, and the delimiter would be one more.
    EXPECT_EQ(bits, 15);
}

TEST_F(CanSetup, PacketPageStoresNackApartFromAck)
{
    const int result = Sheet([](CCanbusSetupSheet& s) {
        s.SetActivePage(1);
        // Box 1047 and colour 1048 belong to Nack, 1046 is the colour of Ack and box 1037 the
        // description. Ack and Nack get different colours, so a mix-up between the two rows would
        // show.
        Child<QCheckBox>(s, 1047)->setChecked(false);
        Child<busui::CColorButton>(s, 1048)->SetColor(0x445566);
        Child<busui::CColorButton>(s, 1046)->SetColor(0x778899);
        Child<QCheckBox>(s, 1037)->setChecked(false);
        s.OnOk();
    });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_FALSE(BusIsTrue(m.IsPacketItemShown(kind::Nack)));
    // Hiding Nack must not hide Ack, although both describe the same slot of a frame.
    EXPECT_TRUE(BusIsTrue(m.IsPacketItemShown(kind::Ack)));
    EXPECT_FALSE(BusIsTrue(m.IsDescribeShown()));
    int32_t colour = 0;
    m.GetPacketItemColor(kind::Nack, &colour, 0);
    EXPECT_EQ(colour, 0x445566);
    m.GetPacketItemColor(kind::Ack, &colour, 0);
    EXPECT_EQ(colour, 0x778899);

    // Opened again the page shows what was stored.
    Sheet([](CCanbusSetupSheet& s) {
        s.SetActivePage(1);
        EXPECT_FALSE(Child<QCheckBox>(s, 1047)->isChecked());
        EXPECT_EQ(Child<busui::CColorButton>(s, 1048)->GetColor(), 0x445566u);
    });
}

TEST_F(CanSetup, DefaultResetsTheActivePageOnly)
{
    const int result = Sheet([](CCanbusSetupSheet& s) {
        Combo(s, ids::BitRate)->setEditText(QStringLiteral("500000"));
        Child<busui::CColorButton>(s, 1019)->SetColor(0x000001);
        s.SetActivePage(1);
        Child<QCheckBox>(s, 1039)->setChecked(false);
        Child<busui::CColorButton>(s, 1040)->SetColor(0x000002);
        // Page 1 is active here, so its box and colour go back to their defaults while the 500000
        // typed on page 0 survives.
        s.OnDefault();
        EXPECT_TRUE(Child<QCheckBox>(s, 1039)->isChecked());
        EXPECT_EQ(Child<busui::CColorButton>(s, 1040)->GetColor(), 0xFF8000u);
        EXPECT_EQ(Combo(s, ids::BitRate)->currentText(), QStringLiteral("500000"));
        s.SetActivePage(0);
        Child<QCheckBox>(s, ids::Reverse)->setChecked(true);
        Child<QCheckBox>(s, ids::Auto)->setChecked(true);
        // With page 0 active the same call now resets the line settings. "Auto" is switched off as
        // well, so the bit-rate list has to be visible again.
        s.OnDefault();
        EXPECT_EQ(Combo(s, ids::BitRate)->currentText(), QStringLiteral("125000"));
        EXPECT_EQ(Combo(s, ids::SamplePoint)->currentText(), QStringLiteral("60%"));
        EXPECT_FALSE(Child<QCheckBox>(s, ids::Reverse)->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(s, ids::Auto)->isChecked());
        EXPECT_TRUE(Combo(s, ids::BitRate)->isVisible());
        EXPECT_EQ(Child<busui::CColorButton>(s, 1019)->GetColor(), 0xFF8000u);
    });
    EXPECT_EQ(result, busui::kIdCancel);  // nothing stored
    EXPECT_EQ(m.Setting(BitRate), 125000);
    EXPECT_EQ(m.Setting(IdColor), 0xFF8000);
}

TEST_F(CanSetup, DataFormatPageRepairsAndStores)
{
    // 7 is no valid radix. Opening the page repairs it, which also switches off RadixActive even
    // though it was set to 1.
    m.SetSetting(DataRadix, 7);
    m.SetSetting(RadixActive, 1);
    const int result = Sheet([](CCanbusSetupSheet& s) {
        s.SetActivePage(2);
        EXPECT_FALSE(Child<QCheckBox>(s, 10002)->isChecked());  // the repair turned it off
        EXPECT_TRUE(Child<QRadioButton>(s, 10013)->isChecked());
        // The radix buttons follow the box: disabled while it is off, usable once it has been
        // clicked.
        EXPECT_FALSE(Child<QRadioButton>(s, 10010)->isEnabled());
        Child<QCheckBox>(s, 10002)->click();
        EXPECT_TRUE(Child<QRadioButton>(s, 10010)->isEnabled());
        Child<QRadioButton>(s, 10010)->click();
        s.OnOk();
    });
    EXPECT_EQ(result, busui::kIdOk);
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(IdRadix), 3);
    // The invalid 7 does not survive the OK; the repaired value 2 is stored in its place.
    EXPECT_EQ(m.Setting(DataRadix), 2);
}

TEST_F(CanSetup, HelpPathsByLanguageFromTheModulesFolder)
{
    // The folder is looked up from the address of a function in the module, so the help paths do
    // not depend on the working directory.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunCanSetupSheet));
    ASSERT_FALSE(folder.empty());
    // The paths are compared as whole strings, so the mix of single and double slashes matters.
    // Language 3 has no folder of its own and falls back to Eng, though with different slashes
    // from language 0.
    const char* parts[4] = {"//Help//Eng//", "//Help/Si//", "//Help/Tr//", "//Help/Eng//"};
    for (int language = 0; language < 4; ++language) {
        // The language is changed on the attached record itself, so CanHelpPath has to read it
        // anew on each call.
        record->Record().m_nLanguage = language;
        EXPECT_EQ(CanHelpPath(m, "CANBusModule.chm"), folder + parts[language] + "CANBusModule.chm") << language;
        EXPECT_EQ(CanHelpPath(m, "CANBusModuleEx.chm"), folder + parts[language] + "CANBusModuleEx.chm") << language;
    }
    // The buttons open them.
    std::vector<std::string> opened;
    // The previous opener is kept and put back right after both runs, because the lambda refers to
    // the local vector.
    auto previousOpener = busui::SetHelpOpener([&](const std::string& p) { opened.push_back(p); });
    record->Record().m_nLanguage = 0;
    Sheet([](CCanbusSetupSheet& s) { s.OnHelp(); });
    // F1 in the wizard asks for the Ex help file, while the sheet's Help button asks for the plain
    // one, so the two messages below name different pages in this order.
    Wizard(1, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_F1); });
    busui::SetHelpOpener(previousOpener);
    // No help files lie beside the tests: each press names the page it looked for.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("/help/Eng/CANBusModule/index.htm"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("/help/Eng/CANBusModuleEx/index.htm"), std::string::npos) << messages[1];
}

// ---------------------------------------------------------------- wizard

TEST_F(CanSetup, WizardButtonsByMode)
{
    struct Case {
        int mode;
        std::vector<int> shown, hidden;
        int defaultButton;
    };
    // Each mode has its own set of buttons, and the sets repeat captions under different ids:
    // Cancel is 1068 in mode 0 but 1071 in mode 1. A test has to press the id that belongs to its
    // mode.
    const Case cases[] = {{0, {1070, 1069, 1066, 1068}, {1071, 1072, 1067}, 1066},
                          {1, {1071, 1072, 1067}, {1070, 1069, 1066, 1068}, 1067}};
    for (const Case& c : cases) {
        Wizard(c.mode, [&](QWidget& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("PROTOCOL ANALYZER CAN 2.0B"));
            for (int id : c.shown)
                EXPECT_TRUE(Child<QPushButton>(w, id)->isVisible()) << c.mode << " " << id;
            for (int id : c.hidden)
                EXPECT_FALSE(Child<QPushButton>(w, id)->isVisible()) << c.mode << " " << id;
            EXPECT_TRUE(Child<QPushButton>(w, c.defaultButton)->isDefault());
            const char* texts[][2] = {{"1070", "Default"}, {"1069", "Back"}, {"1066", "Next"}, {"1068", "Cancel"},
                                      {"1071", "Cancel"},  {"1072", "Default"}, {"1067", "OK"}};
            // Here the captions of all seven buttons are checked, the hidden ones too. They are
            // looked up by object name, which is the id written as text.
            for (const auto& t : texts)
                EXPECT_EQ(w.findChild<QPushButton*>(QString::fromLatin1(t[0]))->text(), QString::fromLatin1(t[1]));
            // The banner: our image at its own size.
            auto* banner = Child<busui::CBitmapStatic>(w, 84);
            EXPECT_TRUE(banner->HasBitmap());
            EXPECT_EQ(banner->size(), CanBanner().size());
        });
    }
}

TEST_F(CanSetup, WizardBackStoresNothingAndCancelReturnsTwo)
{
    // One copy serves both runs, since neither Back nor Cancel may change a byte of the settings.
    const std::vector<uint8_t> before = Block();
    EXPECT_EQ(Wizard(0,
                     [](QWidget& w) {
                         Combo(w, ids::BitRate)->setEditText(QStringLiteral("250000"));
                         Child<QCheckBox>(w, ids::Reverse)->setChecked(true);
                         // Back closes the wizard with a result of its own, so a caller can tell
                         // it from Cancel, but the edits are dropped in the same way.
                         Child<QPushButton>(w, 1069)->click();
                     }),
              busui::kResultBack);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(Wizard(1,
                     [](QWidget& w) {
                         Combo(w, ids::BitRate)->setEditText(QStringLiteral("250000"));
                         Child<QPushButton>(w, 1071)->click();
                     }),
              busui::kResultCancel);
    EXPECT_EQ(Block(), before);
}

TEST_F(CanSetup, WizardAsksForAFasterSamplingAndKeepsTheTypedRate)
{
    struct Case {
        int mode;
        int button;
        const char* rate;
        bool asked;
    };
    // At 100 kHz the rate 125000 lies above the sampling rate and brings up the message; 100000
    // just equals it and passes without one.
    const Case cases[] = {{0, 1066, "125000", true}, {1, 1067, "125000", true}, {0, 1066, "100000", false}};
    for (const Case& c : cases) {
        // A new record per case also gives a fresh m_bModuleFlag, so a request from the case
        // before cannot carry over.
        Attach(100e3, {});
        // The stored rate differs from every typed one, so finding the typed rate afterwards
        // proves that it was written.
        m.SetSetting(BitRate, 50000);
        messages.clear();
        const int result = Wizard(c.mode, [&](QWidget& w) {
            Combo(w, ids::BitRate)->setEditText(QString::fromLatin1(c.rate));
            Combo(w, ids::Channel)->setCurrentIndex(1);
            Child<QPushButton>(w, c.button)->click();
            // Unlike the sheet, which refuses such a rate and stays open, the wizard closes and
            // stores it.
            EXPECT_FALSE(w.isVisible()) << c.rate;
        });
        // OK in mode 1 returns the same result as Next in mode 0.
        EXPECT_EQ(result, busui::kResultNext) << c.mode << " " << c.rate;
        EXPECT_EQ(m.Setting(BitRate), std::atoi(c.rate));
        EXPECT_EQ(m.Setting(Channel), 3);
        if (c.asked) {
            EXPECT_EQ(messages, std::vector<std::string>{kAdjusted});
            EXPECT_EQ(record->Record().m_bModuleFlag, 1);
            // The requested sampling rate is four times the bit rate: 4 * 125000 = 500000.
            EXPECT_EQ(record->Record().m_nModuleValue, 500000);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(record->Record().m_bModuleFlag, 0);
        }
        // The signal list follows the channel after the run.
        BusSignalList& list = m.Signals();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_STREQ(list.GetAt(0)->m_szName, "CAN BUS2.0");
    }
}

TEST_F(CanSetup, WizardRefusalsKeepItOpen)
{
    const int result = Wizard(0, [this](QWidget& w) {
        Combo(w, ids::SamplePoint)->setEditText(QStringLiteral("80"));
        Child<QPushButton>(w, 1066)->click();
        EXPECT_TRUE(w.isVisible());
        // The refusal has put a valid 60% back, so the next press gets past the sample point and
        // reaches the empty bit rate.
        EXPECT_EQ(Combo(w, ids::SamplePoint)->currentText(), QStringLiteral("60%"));
        Combo(w, ids::BitRate)->setEditText(QString());
        Child<QPushButton>(w, 1066)->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Combo(w, ids::BitRate)->currentText(), QStringLiteral("125000"));
        // Still a single message after two refusals, because an empty rate is replaced without
        // one.
        EXPECT_EQ(messages, std::vector<std::string>{kSampleRange});
        // Default leaves the colours alone and resets the line.
        Child<QCheckBox>(w, ids::CombineIds)->setChecked(true);
        Child<QPushButton>(w, 1070)->click();
        EXPECT_FALSE(Child<QCheckBox>(w, ids::CombineIds)->isChecked());
    });
    EXPECT_EQ(result, busui::kResultCancel);
}

TEST_F(CanSetup, FormatDialogListsAndItsOkKeptAfterACancelledWizard)
{
    // The lists have the indexes 0 to 4, where 4 is "Default", so 9 has no entry to select.
    m.SetSetting(IdRadixEx, 9);
    {
        // The constructor alone repairs the setting, before the dialog is ever shown. The block
        // ends this dialog's life before the wizard opens another.
        CCanFormatDialog dialog(m);
        EXPECT_EQ(m.Setting(IdRadixEx), 4);  // repaired
        for (int list : {1074, 5010, 5012, 5013, 5014, 5016, 5017})
            EXPECT_FALSE(Child<QComboBox>(dialog, list)->isEnabled()) << list;
        for (int list : {5011, 5015, 1075}) {
            EXPECT_TRUE(Child<QComboBox>(dialog, list)->isEnabled()) << list;
            EXPECT_EQ(Child<QComboBox>(dialog, list)->currentIndex(), 4) << list;
            EXPECT_EQ(Child<QComboBox>(dialog, list)->currentText(), QStringLiteral("Default"));
        }
        EXPECT_EQ(Child<busui::CColorButton>(dialog, 1036)->GetColor(), 0x8E75F9u);
    }

    const int result = Wizard(0, [](QWidget& w) {
        // The answer has to be set up before button 1073 is clicked, because that click opens the
        // modal dialog and does not return until it has been closed.
        velmora_test::AnswerModal<QWidget>([](QWidget& format) {
            EXPECT_EQ(format.windowTitle(), QStringLiteral("Protocol Analyzer Format"));
            Child<QComboBox>(format, 5015)->setCurrentIndex(3);  // ID: ASCII
            Child<busui::CColorButton>(format, 1035)->SetColor(0x123456);
            Child<QPushButton>(format, 1078)->click();
        });
        Child<QPushButton>(w, 1073)->click();
        Child<QPushButton>(w, 1068)->click();  // the wizard itself cancelled
    });
    EXPECT_EQ(result, busui::kResultCancel);
    // The format dialog's own OK writes to the settings, and cancelling the wizard afterwards does
    // not take that back. The CRC list was not touched and keeps 4.
    EXPECT_EQ(m.Setting(IdRadixEx), 3);
    EXPECT_EQ(m.Setting(CrcRadixEx), 4);
    EXPECT_EQ(m.Setting(AckColor), 0x123456);
    CBusCodeQuery query;
    m.GetDisplayRadix(&query, true);
    EXPECT_EQ(query.m_bOverride, 1);
    EXPECT_EQ(query.m_nCount[3], 3);

    // Default puts the lists in use back to "Default" and the colours back; Cancel keeps all.
    CCanFormatDialog dialog(m);
    Child<QPushButton>(dialog, 1076)->click();
    EXPECT_EQ(Child<QComboBox>(dialog, 5015)->currentIndex(), 4);
    EXPECT_EQ(Child<busui::CColorButton>(dialog, 1035)->GetColor(), 0x8000FFu);
    // Default has changed the widgets only. Cancelling now has to leave the stored 3 and 0x123456
    // in place.
    Child<QPushButton>(dialog, 1077)->click();
    EXPECT_EQ(m.Setting(IdRadixEx), 3);
    EXPECT_EQ(m.Setting(AckColor), 0x123456);
}
