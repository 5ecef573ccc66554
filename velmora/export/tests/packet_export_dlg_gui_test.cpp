// The "Export Packet List" dialog offscreen: its title by language, the
// packets-per-file value from the profile, the refusals that keep it open,
// "Option..." for the pure data form, and what it gives back after OK.
#include <QTest>
#include <cstring>
#include "platform/number_typing.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

#include "modal_run.h"
#include "packet_export_dlg.h"
#include "platform/message_box.h"
#include "temp_profile.h"

namespace velmora {
namespace {

// Gives the tests a temporary profile and records message texts in place of showing boxes,
// answering each with OK. Make() builds an initialised dialog, and C() and Choose() work its
// controls the way a user would.
struct DialogFixture : ::testing::Test {
    TempProfile profile{"velmora_packet_export_dlg"};
    std::vector<std::string> messages;
    plat::MessageBoxHandler previousBox;
    void SetUp() override
    {
        // The handler holds this fixture's address, so TearDown() has to put the previous one back
        // before the fixture goes.
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        // A runner set by a test may hold references to that test's locals, so none may stay
        // behind.
        SetModalRunner({});
        plat::SetMessageBoxHandler(previousBox);
    }
    std::unique_ptr<CPacketExportDlg> Make(int packets)
    {
        auto d = std::make_unique<CPacketExportDlg>(PacketExportDialogSetup{});
        d->SetPacketCount(packets);
        // Count and range go in before OnInitDialog(), which then finds them in place. With no
        // packets the range is 0 to 0, otherwise it starts at 1.
        d->SetRange(packets > 0 ? 1 : 0, packets);
        d->OnInitDialog();
        return d;
    }
    template <class T>
    static T* C(CPacketExportDlg& d, int id)
    {
        // The cast is unchecked: the caller must name the type the control with this id really
        // has.
        return static_cast<T*>(d.Control(id));
    }
    static void Choose(CPacketExportDlg& d, int combo, int index)
    {
        auto* c = C<QComboBox>(d, combo);
        c->setCurrentIndex(index);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the signal
        // is sent by hand.
        emit c->activated(index);
    }
};

TEST_F(DialogFixture, TitleByTheProfilesLanguage)
{
    const std::pair<int, const char*> cases[] = {
        {1, "封包列表导出"}, {3, "Export Packet List"}, {0, "Export Packet List"}};  // 0: the system's
    // The system's language is English under the C or an English locale; under another
    // (a German desktop) the dialog keeps no title of ours.
    const QLocale::Language system = QLocale::system().language();
    const bool englishSystem = system == QLocale::English || system == QLocale::C;
    for (auto [language, title] : cases) {
        // The language is written before the dialog is built, since the title is read straight
        // after construction, without OnInitDialog().
        profile.profile->WriteInt("Languages", "Language", language);
        CPacketExportDlg d(PacketExportDialogSetup{});
        EXPECT_EQ(d.windowTitle().toStdString(), language == 0 && !englishSystem ? "" : title) << language;
    }
}

TEST_F(DialogFixture, PacketsPerFileFromTheProfile)
{
    // A stored count outside 100 to 5000 shows as 5000 on either side: 99 is not raised to 100.
    // The value 100 itself is kept.
    const std::pair<int, const char*> cases[] = {{99, "5000"}, {5001, "5000"}, {100, "100"}, {2500, "2500"}};
    for (auto [stored, shown] : cases) {
        profile.profile->WriteInt("PacketExoprt", "Max", stored);
        auto d = Make(10);
        EXPECT_EQ(C<QLineEdit>(*d, CPacketExportDlg::kIdPerFile)->text().toStdString(), shown) << stored;
    }
    // Closing stores the values.
    profile.profile->WriteInt("PacketExoprt", "Max", 300);
    auto d = Make(10);
    C<QCheckBox>(*d, CPacketExportDlg::kIdAutoOpen)->setChecked(false);
    // Cancelling is enough to store the values. The default of -1 in the reads below tells a
    // missing key from a stored 0.
    d->reject();
    EXPECT_EQ(profile.profile->GetInt("PacketExoprt", "AUTO", -1), 0);
    EXPECT_EQ(profile.profile->GetInt("PacketExoprt", "Max", -1), 300);
}

// Packet numbers and the count per file are whole numbers: a typed decimal mark is refused with
// the number-only balloon, never run together into another number.
TEST_F(DialogFixture, WholeNumberFieldsRefuseATypedDecimalMark)
{
    auto d = Make(10);
    d->show();
    for (int id : {int(CPacketExportDlg::kIdFromEdit), int(CPacketExportDlg::kIdToEdit), int(CPacketExportDlg::kIdPerFile)}) {
        for (const char* typed : {"12,", "2."}) {
            SCOPED_TRACE(std::to_string(id) + " " + typed);
            auto* edit = C<QLineEdit>(*d, id);
            // A disabled widget gets no typed keys, so the field is enabled directly instead of
            // through its combo box.
            edit->setEnabled(true);
            // Hides the balloon of the round before, so that the text checked below comes from
            // this typing.
            plat::HideFieldBalloon(edit);
            edit->clear();
            QTest::keyClicks(edit, typed);
            // The digits stay and only the mark is dropped: "12," leaves "12".
            EXPECT_EQ(edit->text().toStdString(), std::string(typed).substr(0, std::strlen(typed) - 1));
            EXPECT_EQ(plat::FieldBalloonText(edit).toStdString(), "Only a number can be typed here.");
        }
    }
}

TEST_F(DialogFixture, RefusalsKeepTheDialogOpenWithTheFieldSelected)
{
    // The first rows try the first packet, the last four the count per file. Text that is no
    // number gets its own message, but an empty first packet counts as out of range. The long row
    // of nines exceeds any 64-bit integer and must not wrap into the range. With no packets, 0 is
    // the accepted number and 1 is refused.
    struct Case {
        int packets;
        const char* from;     // null: "First Packet"
        const char* perFile;
        const char* message;  // null: accepted
        int focus;            // the field then holding the focus and selection
    } cases[] = {
        {10, "3x", "5000", "The data you input is error!", CPacketExportDlg::kIdFromEdit},
        {10, "0", "5000", "The input value is over the range!", CPacketExportDlg::kIdFromEdit},
        {10, "", "5000", "The input value is over the range!", CPacketExportDlg::kIdFromEdit},
        {10, "11", "5000", "The input value is over the range!", CPacketExportDlg::kIdFromEdit},
        {10, "99999999999999999999999", "5000", "The input value is over the range!", CPacketExportDlg::kIdFromEdit},
        {0, "1", "5000", "The input value is over the range!", CPacketExportDlg::kIdFromEdit},
        {0, "0", "5000", nullptr, 0},
        {10, "10", "5000", nullptr, 0},
        {10, nullptr, "", "The value cannot be empty!", CPacketExportDlg::kIdPerFile},
        {10, nullptr, "5001", "The input value is over the range! 100 ~ 5000", CPacketExportDlg::kIdPerFile},
        {10, nullptr, "99", "The input value is over the range! 100 ~ 5000", CPacketExportDlg::kIdPerFile},
        {10, nullptr, "100", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from ? c.from : "-") + " / " + c.perFile);
        messages.clear();
        auto d = Make(c.packets);
        d->show();
        // A file name is filled in so that the outcome rests on the field under test.
        C<QLineEdit>(*d, CPacketExportDlg::kIdFileName)->setText("/tmp/x.csv");
        if (c.from) {
            // Choice 2 is the typed number, which enables the edit beside the combo box.
            Choose(*d, CPacketExportDlg::kIdFrom, 2);
            auto* edit = C<QLineEdit>(*d, CPacketExportDlg::kIdFromEdit);
            EXPECT_TRUE(edit->isEnabled());
            edit->setText(c.from);
            // setText() does not emit textEdited(), so the test sends it as typing would.
            emit edit->textEdited(c.from);
        }
        C<QLineEdit>(*d, CPacketExportDlg::kIdPerFile)->setText(c.perFile);
        C<QPushButton>(*d, 1)->click();
        // Lets pending events run before the result, focus and selection are looked at.
        QApplication::processEvents();
        if (!c.message) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d->result(), QDialog::Accepted);
            continue;
        }
        // Stops the test here when the count is wrong, as the next line reads messages[0].
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_TRUE(d->isVisible());
        auto* field = C<QLineEdit>(*d, c.focus);
        EXPECT_TRUE(field->hasFocus());
        // The whole text is selected, so the next typing replaces it. For the empty field both
        // sides are empty.
        EXPECT_EQ(field->selectedText(), field->text());
    }
}

TEST_F(DialogFixture, OptionOnlyForThePureDataFormAndItsColumnsComeBack)
{
    auto d = Make(10);
    auto* option = C<QPushButton>(*d, CPacketExportDlg::kIdOption);
    EXPECT_FALSE(option->isEnabled());
    Choose(*d, CPacketExportDlg::kIdLayout, 1);
    EXPECT_TRUE(option->isEnabled());
    // Takes the place of the modal loop when the button is clicked. The reference cast throws if
    // another kind of dialog is opened.
    SetModalRunner([](QDialog& dlg) {
        auto& o = dynamic_cast<CPacketOptionDlg&>(dlg);
        o.Box(1)->setChecked(false);  // "Name"
        o.Box(4)->setChecked(false);  // "DESCRIBE"
        o.accept();
        return static_cast<int>(QDialog::Accepted);
    });
    option->click();
    uint8_t columns[5];
    bool custom = false;
    d->GetColumns(columns, custom);
    EXPECT_TRUE(custom);
    // Box numbers and column positions match: clearing boxes 1 and 4 zeroes just those two
    // entries.
    EXPECT_EQ(std::vector<uint8_t>(columns, columns + 5), (std::vector<uint8_t>{1, 0, 1, 1, 0}));
    // Going back to layout 0 disables the button and ends the custom columns, although the option
    // dialog was accepted before.
    Choose(*d, CPacketExportDlg::kIdLayout, 0);
    EXPECT_FALSE(option->isEnabled());
    d->GetColumns(columns, custom);
    EXPECT_FALSE(custom);
}

TEST_F(DialogFixture, OptionHandsItsFiveSwitchesOnOkAndNothingOnCancel)
{
    auto d = Make(10);
    const uint8_t none[5] = {0, 0, 0, 0, 0};
    // Starts with all five columns off, so that one click on each box below turns it on and the
    // result must be all ones.
    d->SetColumns(none, true);
    Choose(*d, CPacketExportDlg::kIdLayout, 1);
    auto* option = C<QPushButton>(*d, CPacketExportDlg::kIdOption);
    QStringList texts;
    SetModalRunner([&](QDialog& dlg) {
        auto& o = dynamic_cast<CPacketOptionDlg&>(dlg);
        for (int i = 0; i < 5; ++i) {
            texts << o.Box(i)->text();
            EXPECT_FALSE(o.Box(i)->isChecked());
            o.Box(i)->click();
        }
        o.accept();
        return static_cast<int>(QDialog::Accepted);
    });
    option->click();
    EXPECT_EQ(texts, QStringList({"Packet#", "Name", "TimeStamp", "Length", "DESCRIBE"}));
    uint8_t columns[5];
    bool custom = false;
    d->GetColumns(columns, custom);
    EXPECT_EQ(std::vector<uint8_t>(columns, columns + 5), (std::vector<uint8_t>{1, 1, 1, 1, 1}));

    SetModalRunner([](QDialog& dlg) {
        auto& o = dynamic_cast<CPacketOptionDlg&>(dlg);
        // Clears the boxes before cancelling. The ones from the OK above must survive, which shows
        // that the boxes don't write through to the columns.
        for (int i = 0; i < 5; ++i)
            o.Box(i)->setChecked(false);
        o.reject();
        return static_cast<int>(QDialog::Rejected);
    });
    option->click();
    d->GetColumns(columns, custom);
    EXPECT_EQ(std::vector<uint8_t>(columns, columns + 5), (std::vector<uint8_t>{1, 1, 1, 1, 1})) << "Cancel hands nothing";
}

TEST_F(DialogFixture, TheChoicesAfterOk)
{
    auto d = Make(40);
    EXPECT_EQ(C<QLineEdit>(*d, CPacketExportDlg::kIdFromEdit)->text(), "1");
    EXPECT_EQ(C<QLineEdit>(*d, CPacketExportDlg::kIdToEdit)->text(), "40");
    EXPECT_EQ(C<QComboBox>(*d, CPacketExportDlg::kIdFormat)->currentText(), "Hexadecimal");
    C<QLineEdit>(*d, CPacketExportDlg::kIdFileName)->setText("/tmp/run");
    Choose(*d, CPacketExportDlg::kIdFilter, 0);
    // Index 1 in the list comes back from GetDataFormat() as 2.
    Choose(*d, CPacketExportDlg::kIdFormat, 1);  // "Decimal"
    // Only the last packet gets a typed number. The first keeps choice 0, which is checked below.
    Choose(*d, CPacketExportDlg::kIdTo, 2);
    auto* to = C<QLineEdit>(*d, CPacketExportDlg::kIdToEdit);
    to->setText("7");
    emit to->textEdited("7");
    C<QPushButton>(*d, CPacketExportDlg::kIdNo)->click();
    C<QLineEdit>(*d, CPacketExportDlg::kIdPerFile)->setText("250");
    SetModalRunner([](QDialog& dlg) {
        dlg.accept();
        // Returns the dialog's own result rather than a fixed Accepted, so that a refused OK is
        // not passed off as accepted.
        return dlg.result();
    });
    // Run() goes through the modal runner, which presses OK.
    ASSERT_TRUE(d->Run());
    // The path comes back as typed, with no extension added for the chosen filter.
    EXPECT_EQ(d->GetPathName(), "/tmp/run");
    EXPECT_EQ(d->GetFilterIndex(), 0);
    EXPECT_EQ(d->GetDataFormat(), 2);
    EXPECT_FALSE(d->GetBusOutput());
    EXPECT_EQ(d->GetFromChoice(), 0);
    EXPECT_EQ(d->GetToChoice(), 2);
    EXPECT_EQ(d->GetToText(), "7");
    EXPECT_EQ(d->GetPacketsPerFile(), 250);
    // Nothing above touches this switch, so true is the value the dialog started with.
    EXPECT_TRUE(d->GetPopUp());
}

}  // namespace
}  // namespace velmora
