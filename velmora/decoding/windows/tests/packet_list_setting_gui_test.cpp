// The packet list's "Setting" dialog offscreen: the packet length check with
// its corrections and warnings, "Default", Cancel, and OK through the list.
#include <QTest>
#include "platform/number_typing.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>

#include "beep.h"
#include "fake_packet_source.h"
#include "modal_run.h"
#include "packet_list_dlg.h"
#include "packet_list_setting_dlg.h"
#include "param_tables.h"
#include "platform/message_box.h"
#include "temp_profile.h"
#include "warning_dialogs.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Drives the packet list's settings dialog without a user. The fixture replaces the message box,
// the beep and the modal runner with recorders, so a warning is answered at once and a settings
// dialog is handed to the test's script. Some tests build the dialog themselves and call
// CheckPacketLength after OnInitDialog; others go through CPacketListDlg::OnSetting, where the
// script's accept or reject decides whether the fake document, the buses and the profile change.
// PositionMode is called before a dialog is built, because it settles whether lengths are read as
// samples or times.
struct SettingFixture : ::testing::Test {
    TempProfile profile{"velmora_packet_setting"};
    FakePacketSource doc;
    FakePacketBus a, b;
    std::vector<std::string> warnings;  // texts of the "Warning" dialogs
    std::vector<std::string> messages;  // message boxes
    std::vector<std::pair<int, int>> beeps;
    bool silence = false;               // the warning's "Don't show me this warning again."
    std::function<void(CPacketListSettingDlg&)> script;
    plat::MessageBoxHandler previousBox;
    BeepHandler previousBeep;

    void SetUp() override
    {
        a.name = "Bus1(UART)";
        b.name = "Bus2(Bus)";
        a.listed = true;
        b.listed = false;
        FillSteps(a, 100, 1000);
        FillSteps(b, 100, 1000);
        doc.buses = {&a, &b};
        doc.recordLength = 4096;
        // At 1 MHz one sample lasts 1 us, so the 4096 samples of the record span 4.096ms; the time
        // cases below rest on this pair.
        doc.frequency = 1e6;
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        previousBeep = SetBeepHandler([this](int hz, int ms) { beeps.emplace_back(hz, ms); });
        SetModalRunner([this](QDialog& d) {
            // Warnings are sorted out first, because they can open while a settings script is
            // still running: accept() on a bad length calls this runner again from inside
            // script(s).
            if (auto* w = dynamic_cast<CWarningDlg*>(&d)) {
                warnings.push_back(w->Text().toStdString());
                w->SilenceBox()->setChecked(silence);
                w->accept();
                return static_cast<int>(QDialog::Accepted);
            }
            // A cast to a reference throws std::bad_cast for some other dialog, so an unexpected
            // one can't pass as a settings dialog.
            auto& s = dynamic_cast<CPacketListSettingDlg&>(d);
            if (script)
                script(s);
            // Whatever the script left by accept() or reject(); with no script a fresh dialog's
            // result is 0, which is Rejected.
            return s.result();
        });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they have to be taken out before it is destroyed.
        SetModalRunner({});
        SetBeepHandler(previousBeep);
        plat::SetMessageBoxHandler(previousBox);
    }
    void PositionMode(int mode) { profile.profile->WriteInt("AreaDataMode", "IndexMode", mode); }
};

TEST_F(SettingFixture, PacketLengthsAreCorrectedWithTheWarning)
{
    // A corrected length makes the check fail, yet the corrected value is already stored and
    // shown, so length and shown hold for failing rows too. At 1 MHz "2.5us" is 2.5 samples and
    // falls to 2, "2.999us" counts as 3, "3000" is 3000 ns or 3 samples, and "1s" is 1000000
    // samples, cut to 4096. A negative number ends at the upper limit, not at 1.
    struct Case {
        int mode;
        const char* text;
        bool passes;
        int length;
        const char* warning;  // null: none
        const char* shown;    // the edit afterwards
    } cases[] = {
        {2, "0", false, 1, "Perfect value is:1", "1"},
        {2, "5000", false, 4096, "Perfect value is:4096", "4096"},
        {2, "-3", false, 4096, "Perfect value is:4096", "4096"},
        {2, "99999999999999999999", false, 4096, "Perfect value is:4096", "4096"},
        {2, "abc", false, 1, "Perfect value is:1", "1"},  // no leading digits read as 0
        {2, "250", true, 250, nullptr, "250"},
        {1, "2.999us", true, 3, nullptr, "2.999us"},  // fraction 0.999: three samples, silently
        {1, "2.5us", false, 2, "Perfect value is:2us", "2us"},
        {1, "3000", true, 3, nullptr, "3000"},  // no unit: nanoseconds
        {1, "1s", false, 4096, "Perfect value is:4.096ms", "4.096ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PositionMode(c.mode);
        warnings.clear();
        CPacketListSettingDlg dlg(&doc);
        dlg.OnInitDialog();
        dlg.LengthEdit()->setText(c.text);
        EXPECT_EQ(dlg.CheckPacketLength(), c.passes);
        EXPECT_EQ(dlg.GetSettings().packetLength, c.length);
        EXPECT_EQ(dlg.LengthEdit()->text().toStdString(), c.shown);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(beeps.empty());
}

// An unchanged dialog's OK takes the length it shows, at every rate the Sampling Setup offers, in
// the longest record, for lengths of every unit and digit class (all up to 2047, then strides
// through 65535 and through the record).
TEST_F(SettingFixture, AnUnchangedLengthIsTakenAtEveryRate)
{
    PositionMode(1);
    const int longest = param_tables::kRamSizes[param_tables::kRamSizeCount - 1].samples;
    doc.recordLength = static_cast<uint32_t>(longest);
    std::vector<int> lengths;
    for (int n = 1; n <= longest; n += n < 2048 ? 1 : n < 65536 ? 97 : 4099)
        lengths.insert(lengths.end(), {n, 65536 - n, longest - n + 1});
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        doc.frequency = rate.hz;
        CPacketListSettingDlg dlg(&doc);
        dlg.OnInitDialog();
        int wrong = 0;
        for (size_t i = 0; i < lengths.size() && wrong < 5; ++i) {
            const int length = lengths[i];
            if (length < 1)
                continue;
            PacketListSettings settings = dlg.GetSettings();
            settings.packetLength = length;
            dlg.SetSettings(settings);
            dlg.OnInitDialog();
            warnings.clear();
            const std::string shown = dlg.LengthEdit()->text().toStdString();
            if (!dlg.CheckPacketLength() || dlg.GetSettings().packetLength != length || !warnings.empty()) {
                ADD_FAILURE() << length << " shown as " << shown << " became " << dlg.GetSettings().packetLength;
                ++wrong;
            }
        }
    }
    // A correction shows the text of its length, which the next OK takes.
    doc.frequency = 400000;
    CPacketListSettingDlg dlg(&doc);
    dlg.OnInitDialog();
    dlg.LengthEdit()->setText("1.0021ms");
    warnings.clear();
    EXPECT_FALSE(dlg.CheckPacketLength());
    EXPECT_EQ(warnings, std::vector<std::string>{"Perfect value is:1ms"});
    EXPECT_EQ(dlg.LengthEdit()->text().toStdString(), "1ms");
    warnings.clear();
    EXPECT_TRUE(dlg.CheckPacketLength());
    EXPECT_EQ(dlg.GetSettings().packetLength, 400);
    EXPECT_TRUE(warnings.empty());
}

// The length as a person types it: in samples a decimal mark is refused with the number-only
// balloon ("12,5" never 12 or 125 unnoticed); in times "," is the point.
TEST_F(SettingFixture, TheLengthTakesATypedMarkAsWhatItShows)
{
    struct Case {
        int mode;
        const char* typed;
        const char* shown;
        bool balloon;
    };
    const Case cases[] = {{2, "12,", "12", true}, {2, "2.", "2", true}, {1, "12,5us", "12.5us", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PositionMode(c.mode);
        CPacketListSettingDlg dlg(&doc);
        dlg.OnInitDialog();
        dlg.show();
        // A disabled widget drops key events, so the edit is enabled whatever the dialog's current
        // choice is.
        dlg.LengthEdit()->setEnabled(true);
        dlg.LengthEdit()->clear();
        // Keys go in one by one, so the edit's handling of each character runs; setText would skip
        // it.
        QTest::keyClicks(dlg.LengthEdit(), c.typed);
        EXPECT_EQ(dlg.LengthEdit()->text().toStdString(), c.shown);
        EXPECT_EQ(!plat::FieldBalloonText(dlg.LengthEdit()).isEmpty(), c.balloon);
    }
}

TEST_F(SettingFixture, LimitsShowSamplesOrTimes)
{
    PositionMode(2);
    CPacketListSettingDlg samples(&doc);
    samples.OnInitDialog();
    EXPECT_EQ(static_cast<QLabel*>(samples.Control(CPacketListSettingDlg::kIdMin))->text(), "Min: 1");
    EXPECT_EQ(static_cast<QLabel*>(samples.Control(CPacketListSettingDlg::kIdMax))->text(), "Max: 4096");
    EXPECT_EQ(samples.LengthEdit()->text(), "10");
    PositionMode(1);
    CPacketListSettingDlg times(&doc);
    times.OnInitDialog();
    EXPECT_EQ(static_cast<QLabel*>(times.Control(CPacketListSettingDlg::kIdMin))->text(), "Min: 1us");
    EXPECT_EQ(static_cast<QLabel*>(times.Control(CPacketListSettingDlg::kIdMax))->text(), "Max: 4.096ms");
    EXPECT_EQ(times.LengthEdit()->text(), "10us");
}

TEST_F(SettingFixture, ASilencedWarningBeepsAndGoesToTheStatusBar)
{
    PositionMode(2);
    silence = true;
    CPacketListSettingDlg dlg(&doc);
    dlg.OnInitDialog();
    dlg.LengthEdit()->setText("0");
    EXPECT_FALSE(dlg.CheckPacketLength());  // the dialog, and its box ticked
    // Despite the key's name, 1 here means the warning is silenced; the default of 0 makes a
    // missing entry fail.
    EXPECT_EQ(profile.profile->GetInt("WARNING", "MESSAGEENABLE", 0), 1);
    dlg.LengthEdit()->setText("5000");
    EXPECT_FALSE(dlg.CheckPacketLength());
    EXPECT_EQ(warnings.size(), 1u);
    ASSERT_EQ(doc.warnings.size(), 1u);
    EXPECT_EQ(doc.warnings[0], "Perfect value is:4096");
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], std::make_pair(293, 100));
}

TEST_F(SettingFixture, TwoDecimalPointsOrABadTimeAreRefused)
{
    // These can't be read as a length at all: two points, or an unknown unit. Unlike an
    // out-of-range number they get a message box instead of a corrected value, and both the stored
    // length and the typed text stay.
    for (auto [mode, text] : {std::pair{2, "1.2.3"}, std::pair{1, "1.5.us"}, std::pair{1, "5 parsecs"}}) {
        SCOPED_TRACE(text);
        PositionMode(mode);
        messages.clear();
        CPacketListSettingDlg dlg(&doc);
        dlg.OnInitDialog();
        dlg.LengthEdit()->setText(text);
        EXPECT_FALSE(dlg.CheckPacketLength());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Please check the characters you enter");
        EXPECT_EQ(dlg.GetSettings().packetLength, 10);  // nothing stored
        EXPECT_EQ(dlg.LengthEdit()->text().toStdString(), text);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingFixture, OkStoresEverySettingAndRefreshesTheList)
{
    PositionMode(2);
    CPacketListDlg list;
    list.resize(800, 300);
    list.SetSource(&doc);
    script = [](CPacketListSettingDlg& d) {
        EXPECT_EQ(d.BusList()->count(), 2);
        EXPECT_EQ(d.BusList()->item(0)->text(), "Bus1(UART)");
        EXPECT_EQ(d.BusList()->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(d.BusList()->item(1)->checkState(), Qt::Unchecked);
        d.BusList()->item(0)->setCheckState(Qt::Unchecked);
        d.BusList()->item(1)->setCheckState(Qt::Checked);
        static_cast<QRadioButton*>(d.Control(1346))->click();  // "Binary"
        static_cast<QCheckBox*>(d.Control(CPacketListSettingDlg::kIdShowName))->click();
        static_cast<QRadioButton*>(d.Control(CPacketListSettingDlg::kIdTextAuto))->click();
        d.LengthEdit()->setText("5000");
        // 5000 exceeds the 4096-sample record, so this accept() opens the nested warning and
        // returns without closing; the result is still the initial Rejected.
        d.accept();  // corrected to 4096 and kept open
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(d.LengthEdit()->text(), "4096");
        d.accept();  // the corrected value passes
    };
    ASSERT_TRUE(list.OnSetting());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(doc.settings.radix, 3);
    EXPECT_EQ(doc.settings.packetLength, 4096);
    EXPECT_EQ(doc.settings.textColorMode, 2);
    EXPECT_EQ(doc.settings.dataColor, 0x33CC33u);
    EXPECT_FALSE(a.listed);
    EXPECT_TRUE(b.listed);
    // The default of -1 marks an entry that was never written, so these prove OK wrote the
    // untouched boxes as well as the clicked one.
    EXPECT_EQ(profile.profile->GetInt("Setting", "DispPacket", -1), 1);
    EXPECT_EQ(profile.profile->GetInt("Setting", "DispName", -1), 0);
    EXPECT_EQ(profile.profile->GetInt("Setting", "DispTimeStamp", -1), 1);
    EXPECT_FALSE(list.Model().m_bShowName);
    // The refresh listed bus 2 only.
    ASSERT_GT(list.Model().GetRowCount(), 0);
    EXPECT_STREQ(list.Model().ShownRows().GetRow(0)->m_name.GetText(), "Bus2(Bus)");
}

TEST_F(SettingFixture, DefaultTicksEveryBusAndCancelKeepsEverything)
{
    PositionMode(2);
    // Values unlike the defaults, so that a leak from the dialog's "Default" into the document
    // would show after Cancel.
    doc.settings.radix = 5;
    doc.settings.packetLength = 77;
    doc.settings.dataColor = 0x010203;
    CPacketListDlg list;
    list.SetSource(&doc);
    script = [](CPacketListSettingDlg& d) {
        d.findChild<QPushButton*>("Ctrl1087")->click();  // "Default"
        EXPECT_EQ(d.BusList()->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(d.BusList()->item(1)->checkState(), Qt::Checked);
        EXPECT_TRUE(static_cast<QRadioButton*>(d.Control(1009))->isChecked());  // "Hexadecimal"
        EXPECT_EQ(d.LengthEdit()->text(), "10");
        // The dialog works on its own copy: the default colour is here while the document still
        // holds 0x010203, as the checks after reject() confirm.
        EXPECT_EQ(d.GetSettings().dataColor, 0x33CC33u);
        d.reject();
    };
    EXPECT_FALSE(list.OnSetting());
    EXPECT_TRUE(a.listed);
    EXPECT_FALSE(b.listed);
    EXPECT_EQ(doc.settings.radix, 5);
    EXPECT_EQ(doc.settings.packetLength, 77);
    EXPECT_EQ(doc.settings.dataColor, 0x010203u);
    EXPECT_EQ(profile.profile->GetInt("Setting", "DispName", -1), -1);
}

TEST_F(SettingFixture, NothingOpensWhileTheDocumentRuns)
{
    doc.running = true;
    CPacketListDlg list;
    list.SetSource(&doc);
    bool opened = false;
    script = [&](CPacketListSettingDlg& d) {
        opened = true;
        d.reject();
    };
    EXPECT_FALSE(list.OnSetting());
    // OnSetting would return false after the script's reject() too, so this flag is what tells a
    // dialog that never opened from one that was cancelled.
    EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace velmora
