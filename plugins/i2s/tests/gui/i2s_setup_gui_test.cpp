// The I2S setup sheet and setup dialog on real widgets, offscreen: the typed
// data length and its range, the data-format page locked by long words, the
// three channel checks, the pages' Default, the dialog's modes, Back with its
// partial store, the close box and the transparent picture.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "i2s_setup.h"
#include "testsignals/trace_record.h"

using namespace i2smod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

const std::string kSameChannel = "The selected channel can't be the same, please reselect!";
const std::string kLength = "Please enter a number between 1 and 256!";

class I2sSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallI2sSetup();
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        m.ResetSettings();
        m.ListPage().Reset();
        Attach({0, 1, 2});
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
    }
    void Attach(const std::vector<int>& numbers)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = 10e6;
        for (size_t i = 0; i < numbers.size(); ++i)
            t.channels.push_back({0, 100});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            record->Channel(static_cast<int>(i)).m_strName = "D" + std::to_string(numbers[i]);
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
        }
        m.AttachBusRecord(&record->Record());
    }
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    // Types into the data-length combo as a person does.
    static void Type(QWidget& w, int id, const char* keys)
    {
        QLineEdit* e = Child<QComboBox>(w, id)->lineEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }

    I2sModule& m = I2sModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    busui::SetupMessageHandler previous;
};

} // namespace

TEST_F(I2sSetup, TypedLengthKeepsOnlyItsDigits)
{
    CIISSetupSheet sheet(m);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER I2S");
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    Type(sheet, 12019, "2a4");
    EXPECT_EQ(Child<QComboBox>(sheet, 12019)->currentText(), "24");
    EXPECT_EQ(m.Setting(CustomDataLengthText), 24);  // while the page is open
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.Setting(DataLengthIndex), -1);
    EXPECT_EQ(m.Setting(CustomDataLength), 24);
    EXPECT_EQ(m.DataBits(), 24);
}

TEST_F(I2sSetup, LengthOutsideOneTo256ShowsSixteenAgain)
{
    for (const char* typed : {"300", "0"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        CIISSetupSheet sheet(m);
        sheet.show();
        Type(sheet, 12019, typed);
        sheet.OnOk();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(messages, std::vector<std::string>{kLength});
        EXPECT_EQ(Child<QComboBox>(sheet, 12019)->currentText(), "16");
        EXPECT_EQ(m.Setting(CustomDataLengthText), 16);
        // the list item now passes
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(m.Setting(DataLengthIndex), 0);
    }
}

TEST_F(I2sSetup, LongWordsLockTheDataFormatPage)
{
    m.SetSetting(RadixActive, 1);
    m.SetSetting(LeftRadix, 0);
    m.SetSetting(RightRadix, 3);
    CIISSetupSheet sheet(m);
    sheet.show();
    Type(sheet, 12019, "100");
    sheet.SetActivePage(2);
    EXPECT_FALSE(Child<QCheckBox>(sheet, 12029)->isEnabled());
    for (int id : {12032, 12036}) {
        EXPECT_TRUE(Child<QRadioButton>(sheet, id)->isChecked()) << id;
        EXPECT_FALSE(Child<QRadioButton>(sheet, id)->isEnabled()) << id;
    }
    // a shorter word gives the page back
    sheet.SetActivePage(0);
    Type(sheet, 12019, "20");
    sheet.SetActivePage(2);
    EXPECT_TRUE(Child<QCheckBox>(sheet, 12029)->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(sheet, 12030)->isEnabled());
    sheet.OnOk();
    EXPECT_EQ(m.Setting(LeftRadix), 2);
    EXPECT_EQ(m.Setting(RightRadix), 2);
    EXPECT_EQ(m.Setting(RadixActive), 1);
}

TEST_F(I2sSetup, ThreeChannelChecks)
{
    const struct {
        int lrck, sclk, sd;
        bool refused;
    } cases[] = {{0, 0, 2, true}, {0, 1, 0, true}, {0, 1, 1, true}, {2, 0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lrck << c.sclk << c.sd);
        m.ResetSettings();
        messages.clear();
        CIISSetupSheet sheet(m);
        sheet.show();
        Child<QComboBox>(sheet, 1018)->setCurrentIndex(c.lrck);
        Child<QComboBox>(sheet, 1019)->setCurrentIndex(c.sclk);
        Child<QComboBox>(sheet, 1010)->setCurrentIndex(c.sd);
        sheet.OnOk();
        EXPECT_EQ(sheet.isVisible(), c.refused);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kSameChannel} : std::vector<std::string>{});
        EXPECT_EQ(m.Setting(WordSelectChannel), c.refused ? 0 : c.lrck);
        sheet.reject();
    }
}

TEST_F(I2sSetup, DefaultThenCancelChangesOnlyTheShownLength)
{
    m.SetSetting(DataLengthIndex, -1);
    m.SetSetting(CustomDataLength, 40);
    m.SetSetting(CustomDataLengthText, 40);
    m.SetSetting(Format, 3);
    m.SetSetting(LeftColor, 0x010203);
    const auto before = Block();
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           auto& sheet = static_cast<CIISSetupSheet&>(w);
                           EXPECT_EQ(Child<QComboBox>(w, 12019)->currentText(), "40");
                           EXPECT_EQ(Child<QComboBox>(w, 1011)->currentText(), "DSP");
                           sheet.OnDefault();
                           EXPECT_EQ(Child<QComboBox>(w, 12019)->currentText(), "16");
                           EXPECT_EQ(Child<QComboBox>(w, 1011)->currentText(), "I2S");
                           EXPECT_EQ(Child<QComboBox>(w, 1012)->currentText(), "Rising");
                           EXPECT_EQ(Child<busui::CColorButton>(w, 1022)->GetColor(), 0xBE8AC5u);
                           sheet.reject();
                       }),
              2);
    auto expected = before;
    expected[388] = 16;  // I2sCustomDataLengthText
    EXPECT_EQ(Block(), expected);
}

TEST_F(I2sSetup, LongCustomLengthShowsTheTextKindsAfterOk)
{
    m.SetSetting(DataLengthIndex, 4);
    m.SetSetting(CustomDataLength, 64);
    EXPECT_EQ(RunModal([this] { return m.ShowSetupSheet(); },
                       [](QWidget& w) {
                           EXPECT_EQ(Child<QComboBox>(w, 12019)->currentText(), "64");
                           static_cast<CIISSetupSheet&>(w).OnOk();
                       }),
              1);
    EXPECT_EQ(m.Items()[kLeftRow].bits, 64);
    for (int r : {kLeftRow, kRightRow})
        EXPECT_EQ(m.Items()[r].shown, 0) << r;
    for (int r : {kLeftTextRow, kRightTextRow})
        EXPECT_EQ(m.Items()[r].shown, 1) << r;
}

TEST_F(I2sSetup, EqualSettingsChannelsFallBackAndPacketPage)
{
    Attach({5, 6, 7});
    m.SetSetting(WordSelectChannel, 6);
    m.SetSetting(ClockChannel, 6);
    m.SetSetting(DataChannel, 7);
    m.ListPage().ColourOf(1) = 0x111111;
    CIISSetupSheet sheet(m);
    sheet.show();
    EXPECT_EQ(Child<QComboBox>(sheet, 1018)->currentText(), "D5");
    EXPECT_EQ(Child<QComboBox>(sheet, 1019)->currentText(), "D6");
    EXPECT_EQ(Child<QComboBox>(sheet, 1010)->currentText(), "D7");
    sheet.SetActivePage(1);
    EXPECT_EQ(Child<busui::CColorButton>(sheet, 1029)->GetColor(), 0x111111u);
    Child<QCheckBox>(sheet, 1026)->setChecked(false);
    sheet.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(sheet, 1026)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(sheet, 1029)->GetColor(), 0xCAA758u);
    Child<QCheckBox>(sheet, 1027)->setChecked(false);
    sheet.OnOk();
    EXPECT_EQ(m.ListPage().ShownOf(1), 0);
    EXPECT_EQ(m.ListPage().ColourOf(1), 0xCAA758u);
    EXPECT_EQ(m.Setting(WordSelectChannel), 5);
}

TEST_F(I2sSetup, DialogButtonsByModeAndTheCloseBox)
{
    const struct {
        int mode;
        std::vector<int> shown, hidden;
    } cases[] = {
        {0, {12065, 12066, 12064, 12068}, {12063}},
        {1, {12063, 12064, 12068}, {12065, 12066}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CI2sSetupDialog d(m, c.mode);
        d.show();
        EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER I2S");
        for (int id : c.shown)
            EXPECT_TRUE(d.Button(id)->isVisible()) << id;
        for (int id : c.hidden)
            EXPECT_FALSE(d.Button(id)->isVisible()) << id;
        if (c.mode == 1) {
            for (int id : {12063, 12068, 12064})
                EXPECT_EQ(d.Button(id)->x(), id == 12063 ? 293 : id == 12068 ? 393 : 493) << id;
        }
    }
    const auto before = Block();
    EXPECT_EQ(RunModal([this] { return m.RunSetupWizard(1); },
                       [](QWidget& w) {
                           Type(w, 12059, "300");
                           Child<QPushButton>(w, 12063)->click();
                           EXPECT_TRUE(w.isVisible());  // refused
                           w.close();
                       }),
              2);
    EXPECT_EQ(messages, std::vector<std::string>{kLength});
    auto after = Block();
    after[360] = before[360];  // I2sWizardMode
    EXPECT_EQ(after, before);
}

TEST_F(I2sSetup, DialogNextAndOkStoreEverything)
{
    for (int button : {12066, 12063}) {
        SCOPED_TRACE(button);
        m.ResetSettings();
        const int result = RunModal([&] { return m.RunSetupWizard(button == 12066 ? 0 : 1); },
                                    [](QWidget& w) {
                                        Child<QComboBox>(w, 12043)->setCurrentIndex(2);
                                        Child<QComboBox>(w, 12045)->setCurrentIndex(0);
                                        Child<QComboBox>(w, 12058)->setCurrentIndex(2);
                                        Child<QComboBox>(w, 12053)->setCurrentIndex(1);
                                        Child<QComboBox>(w, 12059)->setCurrentIndex(3);
                                        Child<QPushButton>(w, 12066)->isVisible()
                                            ? Child<QPushButton>(w, 12066)->click()
                                            : Child<QPushButton>(w, 12063)->click();
                                    });
        EXPECT_EQ(result, button == 12066 ? 1 : 3);
        EXPECT_EQ(m.Setting(WordSelectChannel), 2);
        EXPECT_EQ(m.Setting(DataChannel), 0);
        EXPECT_EQ(m.Setting(Format), 2);
        EXPECT_EQ(m.Setting(LeftFormat), 1);
        EXPECT_EQ(m.Setting(RightFormat), 4);
        EXPECT_EQ(m.Setting(DataLengthIndex), 3);
    }
}

TEST_F(I2sSetup, DialogBackStoresAllButTheChannelsWhenTheLengthFails)
{
    const struct {
        const char* typed;
        int64_t lrck;       // stored word-select channel
        int64_t index;      // stored length choice
        size_t messageCount;
    } cases[] = {
        {"", 1, 2, 0},     // equal channels stored: Back runs no channel check
        {"300", 0, 2, 1},  // the length fails: the channels stay, the previous item comes back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m.ResetSettings();
        messages.clear();
        const int result = RunModal([&] { return m.RunSetupWizard(0); },
                                    [&](QWidget& w) {
                                        Child<QComboBox>(w, 12059)->setCurrentIndex(2);
                                        if (*c.typed)
                                            Type(w, 12059, c.typed);
                                        Child<QComboBox>(w, 12043)->setCurrentIndex(1);
                                        Child<QComboBox>(w, 12062)->setCurrentIndex(3);
                                        Child<QComboBox>(w, 12060)->setCurrentIndex(1);
                                        Child<QPushButton>(w, 12065)->click();
                                    });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages.size(), c.messageCount);
        EXPECT_EQ(m.Setting(WordSelectChannel), c.lrck);
        EXPECT_EQ(m.Setting(DataLengthIndex), c.index);
        EXPECT_EQ(m.Setting(RightFormat), 3);
        EXPECT_EQ(m.Setting(SamplingEdge), 1);
    }
    // mode 0 rebuilds the signal list
    ASSERT_EQ(m.Signals().GetCount(), 1);
    EXPECT_STREQ(m.Signals().GetAt(0)->m_szName, "IIS");
}

TEST_F(I2sSetup, DialogFormatListsFollowTheLength)
{
    m.SetSetting(DataLengthIndex, -1);
    m.SetSetting(CustomDataLength, 80);
    m.SetSetting(LeftFormat, 9);
    CI2sSetupDialog d(m, 1);
    d.show();
    EXPECT_EQ(Child<QComboBox>(d, 12053)->currentText(), "Default");
    for (int id : {12053, 12062})
        EXPECT_FALSE(Child<QComboBox>(d, id)->isEnabled()) << id;
    Type(d, 12059, "6x3");
    EXPECT_EQ(Child<QComboBox>(d, 12059)->currentText(), "63");
    for (int id : {12053, 12062})
        EXPECT_TRUE(Child<QComboBox>(d, id)->isEnabled()) << id;
    Type(d, 12059, "64");
    EXPECT_FALSE(Child<QComboBox>(d, 12053)->isEnabled());
    d.OnDefault();
    EXPECT_EQ(Child<QComboBox>(d, 12059)->currentText(), "16");
    EXPECT_TRUE(Child<QComboBox>(d, 12053)->isEnabled());
    EXPECT_EQ(m.Setting(CustomDataLength), 80);  // nothing stored
}

TEST_F(I2sSetup, DialogPictureShowsWhiteAsTheButtonFace)
{
    CI2sSetupDialog d(m, 1);
    d.show();
    auto* picture = Child<busui::CBitmapStatic>(d, 12069);
    ASSERT_TRUE(picture->HasBitmap());
    const QImage shot = picture->grab().toImage();
    const QRgb face = picture->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    ASSERT_NE(face, 0xFFFFFFu);
    // inside the frame, away from the wave: white in the bitmap
    EXPECT_EQ(shot.pixel(20, 6) & 0xFFFFFF, face);
    // the frame itself stays
    EXPECT_NE(shot.pixel(1, 20) & 0xFFFFFF, face);
}

TEST_F(I2sSetup, HelpFiles)
{
    EXPECT_NE(I2sHelpPath(m, "IISModule.chm").find("//Help//Eng//IISModule.chm"), std::string::npos);
    EXPECT_NE(I2sHelpPath(m, "IISModuleEx.chm").find("//Help//Eng//IISModuleEx.chm"), std::string::npos);
}
