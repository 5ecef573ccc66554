// The statistics panel's smaller dialogs offscreen: Bus Width Filter's width
// rules and notice, the channel and column choices and the pair of bars.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "bus_width_filter_dlg.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "modal_run.h"
#include "param_class.h"
#include "param_tables.h"
#include "platform/command_router.h"
#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "select_bar_pair_dialog.h"
#include "stat_select_dialogs.h"
#include "temp_profile.h"
#include "velmora_doc.h"
#include "warning_dialogs.h"

namespace velmora {
namespace {

class StatDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler writes to this fixture, so it must not outlive the test; the old one is kept
        // for TearDown.
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        doc.GetParam().SetClockMode(0);
        doc.GetParam().SetInternalFrequency(100000000);
        doc.GetBars().CreateDefaultBars();
    }
    void TearDown() override
    {
        // Runners set by the tests capture their local variables, which are gone by now.
        SetModalRunner({});
        plat::SetMessageBoxHandler(previousBox);
    }
    // Declared before doc, so the temporary profile is there before the document is built and goes
    // after it.
    TempProfile profile{"velmora_stat_dialogs"};
    CVelmoraDoc doc;
    std::vector<std::string> messages;
    plat::MessageBoxHandler previousBox;
};

TEST_F(StatDialogsTest, BusWidthInTimeIsRoundedWithANotice)
{
    // At 10 ns a sample, 25ns is 2.5 samples and becomes 3, with a notice for 30ns. The 29.95ns
    // row also gives 3 but is too close for a notice. 1ms would be 100000 samples and stops at
    // 65535, which is 655.35us.
    struct Case {
        const char* text;
        int width;
        const char* notice;  // empty: none
    } cases[] = {
        {"25ns", 3, "Perfect value is:30ns!"},
        {"30ns", 3, ""},
        {"29.95ns", 3, ""},
        {"5ns", 1, "Perfect value is:10ns!"},
        {"1ms", 65535, "Perfect value is:655.35us!"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> notices;
        SetModalRunner([&](QDialog& d) {
            // The cast to a reference throws if a dialog of another type is run, so such a dialog
            // cannot pass as the notice.
            auto& warning = dynamic_cast<CWarningDlg&>(d);
            notices.push_back(warning.Text().toStdString());
            warning.accept();
            return int(QDialog::Accepted);
        });
        CBusWidthFilterDlg dlg;
        dlg.SetDocument(&doc);
        dlg.SetWidth(1);
        dlg.SetEnabled(true);
        // Mode 1 shows and reads the width as a time, which is why a width of 1 appears as 10ns.
        dlg.SetIndexMode(1);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.WidthEdit()->text().toStdString(), "10ns");
        dlg.WidthEdit()->setText(k.text);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << k.text;
        EXPECT_EQ(dlg.GetWidth(), k.width) << k.text;
        // An empty notice text stands for an empty list, so the rows without one also check that
        // no dialog was opened.
        EXPECT_EQ(notices, *k.notice ? std::vector<std::string>{k.notice} : std::vector<std::string>{}) << k.text;
    }
    // The notice's OK wrote "MESSAGEEWFILTER" (unticked); tick it once and later notices are skipped.
    EXPECT_EQ(profile.profile->GetInt("WARNING", "MESSAGEEWFILTER", -1), 0);
    profile.profile->WriteInt("WARNING", "MESSAGEEWFILTER", 1);
    int shown = 0;
    // This runner would refuse the notice. The width is still rounded to 3 and accepted, so the
    // skipped notice does not stop the rounding.
    SetModalRunner([&](QDialog&) { return ++shown, int(QDialog::Rejected); });
    CBusWidthFilterDlg dlg;
    dlg.SetDocument(&doc);
    dlg.SetEnabled(true);
    dlg.SetIndexMode(1);
    dlg.OnInitDialog();
    dlg.WidthEdit()->setText("25ns");
    dlg.accept();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dlg.GetWidth(), 3);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(StatDialogsTest, BusWidthRefusalsKeepTheDialogOpen)
{
    // A number out of range is replaced by 1 in the edit, while a text that does not read stays
    // for the user to correct. Width 5 from the setup appears in neither case.
    struct Case {
        int mode;
        const char* text;
        bool accepted;
        const char* message;
        const char* editAfter;
    } cases[] = {
        {2, "0", false, "Please enter the data between 1 and 65535!", "1"},
        {2, "70000", false, "Please enter the data between 1 and 65535!", "1"},
        {2, "65535", true, "", "65535"},
        {1, "abc", false, "Please check the characters you enter", "abc"},
    };
    for (const Case& k : cases) {
        messages.clear();
        CBusWidthFilterDlg dlg;
        dlg.SetDocument(&doc);
        dlg.SetWidth(5);
        dlg.SetEnabled(true);
        dlg.SetIndexMode(k.mode);
        dlg.OnInitDialog();
        // This value is neither Accepted nor Rejected, so an Accepted found below comes from this
        // call of accept.
        dlg.setResult(-1);
        dlg.WidthEdit()->setText(k.text);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, k.accepted) << k.text;
        EXPECT_EQ(messages, *k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{}) << k.text;
        EXPECT_EQ(dlg.WidthEdit()->text().toStdString(), k.editAfter) << k.text;
    }
    // With the filter off OK keeps the width, and the box toggles the edit.
    CBusWidthFilterDlg off;
    off.SetDocument(&doc);
    off.SetWidth(7);
    off.SetIndexMode(2);
    off.OnInitDialog();
    EXPECT_FALSE(off.WidthEdit()->isEnabled());
    off.FilterBox()->click();
    EXPECT_TRUE(off.IsEnabled());
    EXPECT_TRUE(off.WidthEdit()->isEnabled());
    // The second click turns the filter off again. The 99 is set from code, which works on a
    // disabled edit, and accept must ignore it.
    off.FilterBox()->click();
    off.WidthEdit()->setText("99");
    off.accept();
    EXPECT_EQ(off.GetWidth(), 7);
    EXPECT_FALSE(off.IsEnabled());
}

// An unchanged dialog's OK takes the width it shows, at every rate the Sampling Setup offers and
// for widths of every unit and digit class (all up to 2047, then a stride through 65535); and a
// corrected width is taken at the second OK.
TEST_F(StatDialogsTest, BusWidthTakesTheTimeItShowsAtEveryRate)
{
    int notices = 0;
    SetModalRunner([&](QDialog& d) {
        ++notices;
        d.accept();
        return int(QDialog::Accepted);
    });
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        doc.GetParam().SetInternalFrequency(rate.hz);
        CBusWidthFilterDlg dlg;
        dlg.SetDocument(&doc);
        dlg.SetEnabled(true);
        dlg.SetIndexMode(1);
        int wrong = 0;
        for (int w = 1; w <= CBusWidthFilterDlg::kMaxWidth && wrong < 5; w += w < 2048 ? 1 : 97) {
            for (const int width : {w, CBusWidthFilterDlg::kMaxWidth - w + 1}) {
                dlg.SetWidth(width);
                dlg.OnInitDialog();
                dlg.setResult(-1);
                notices = 0;
                dlg.accept();
                if (dlg.result() != QDialog::Accepted || dlg.GetWidth() != width || notices != 0) {
                    ADD_FAILURE() << width << " shown as " << dlg.WidthEdit()->text().toStdString() << " became "
                                  << dlg.GetWidth() << " with " << notices << " notices";
                    ++wrong;
                }
            }
        }
    }
    // A typed time between two widths: corrected with the notice, and that text is then taken.
    doc.GetParam().SetInternalFrequency(400000);
    CBusWidthFilterDlg dlg;
    dlg.SetDocument(&doc);
    dlg.SetWidth(1);
    dlg.SetEnabled(true);
    dlg.SetIndexMode(1);
    dlg.OnInitDialog();
    std::string notice;
    SetModalRunner([&](QDialog& d) {
        notice = dynamic_cast<CWarningDlg&>(d).Text().toStdString();
        d.reject();
        return int(QDialog::Rejected);
    });
    dlg.WidthEdit()->setText("1.0021ms");
    dlg.setResult(-1);
    dlg.accept();
    EXPECT_EQ(notice, "Perfect value is:1.002ms!");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.WidthEdit()->setText("1.002ms");
    notice.clear();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetWidth(), 401);
    EXPECT_EQ(notice, "");
}

// The width as a person types it: in samples a decimal mark is refused where it is typed, with
// the number-only balloon, so "12,5" never becomes 125; in time "," is the decimal point.
TEST_F(StatDialogsTest, BusWidthTypedWithADecimalMarkIsNeverAnotherNumber)
{
    struct Case {
        int mode;
        const char* typed;
        const char* atMark;  // the text right after the mark
        bool balloon;
        const char* shown;
    };
    const Case cases[] = {
        {CBusWidthFilterDlg::kIndexMode, "12,", "12", true, "12"},
        {CBusWidthFilterDlg::kIndexMode, "2.", "2", true, "2"},
        {1, "12,", "12.", false, "12.5us"},
        {1, "2.", "2.", false, "2.8us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in mode " + std::to_string(c.mode));
        CBusWidthFilterDlg dlg;
        dlg.SetDocument(&doc);
        dlg.SetWidth(1);
        dlg.SetEnabled(true);
        dlg.SetIndexMode(c.mode);
        dlg.OnInitDialog();
        dlg.show();
        dlg.WidthEdit()->clear();
        // Typed as single keys, because the mark is refused as it arrives; setText would put the
        // whole text in at once.
        QTest::keyClicks(dlg.WidthEdit(), c.typed);
        EXPECT_EQ(dlg.WidthEdit()->text().toStdString(), c.atMark);
        EXPECT_EQ(!plat::FieldBalloonText(dlg.WidthEdit()).isEmpty(), c.balloon);
        // The time rows go on typing after the mark, so 12. becomes 12.5us and 2. becomes 2.8us.
        if (c.mode != CBusWidthFilterDlg::kIndexMode)
            QTest::keyClicks(dlg.WidthEdit(), c.typed[0] == '1' ? "5us" : "8us");
        EXPECT_EQ(dlg.WidthEdit()->text().toStdString(), c.shown);
    }
}

TEST_F(StatDialogsTest, ChannelBoxesFollowTheChannelsAndTheCompression)
{
    // The ids are not in step with the channels. Channel 11 has 1144, so channel 12 continues at
    // 1211, and 32 to 39 run backwards from 1238 to 1231.
    struct IdCase {
        int channel;
        int id;
    } ids[] = {{0, 1200}, {10, 1210}, {11, 1144}, {12, 1211}, {31, 1230}, {32, 1238}, {39, 1231}, {40, 1246},
               {127, 1319}};
    for (const IdCase& k : ids)
        EXPECT_EQ(CChannelSelectDlg::BoxId(k.channel), k.id) << k.channel;

    // With 32 channels and this compression the first 24 boxes can be used: 23 is the last one
    // enabled, 24 is cut off by the compression and 40 is beyond the channel count.
    doc.SetChannelCount(32);
    doc.GetParam().SetCompression(1);
    doc.GetParam().SetCompressionType(1);
    std::array<int, 128> flags;
    // All 128 flags go in set, so each 0 read back later was made by the dialog.
    flags.fill(1);
    CChannelSelectDlg dlg;
    dlg.SetDocument(&doc);
    dlg.SetFlags(flags);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Box(23)->isChecked());
    EXPECT_FALSE(dlg.Box(24)->isEnabled());
    EXPECT_FALSE(dlg.Box(24)->isChecked());
    EXPECT_FALSE(dlg.Box(40)->isEnabled());
    dlg.OnClearAll();
    dlg.Box(3)->setChecked(true);
    dlg.OnSelectAll();
    EXPECT_FALSE(dlg.Box(30)->isChecked());  // disabled boxes stay unticked
    dlg.Box(5)->setChecked(false);
    dlg.accept();
    // Channel 5 was unticked by hand. Channels 24 and 100 went in as 1 and come back as 0, because
    // their boxes are disabled.
    EXPECT_EQ(dlg.Flags()[5], 0);
    EXPECT_EQ(dlg.Flags()[6], 1);
    EXPECT_EQ(dlg.Flags()[24], 0);
    EXPECT_EQ(dlg.Flags()[100], 0);
}

TEST_F(StatDialogsTest, ColumnBoxesAndBarPairs)
{
    CColumnSelectDlg columns;
    // Boxes count from 1 and flags from 0, so Box(8) belongs to flags[7] and Box(14) to flags[13].
    std::array<int, 14> flags{0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    columns.SetFlags(flags);
    EXPECT_FALSE(columns.Box(8)->isEnabled());
    columns.Box(1)->click();
    columns.Box(14)->click();
    EXPECT_EQ(columns.Flags()[0], 1);
    EXPECT_EQ(columns.Flags()[13], 0);
    EXPECT_EQ(columns.Flags()[8], 1);  // a hidden average passes through

    CSelectBarPairDlg pair(true);
    pair.SetDocument(&doc);
    pair.OnInitDialog();
    ASSERT_EQ(pair.FirstBarList()->count(), 5);
    pair.FirstBarList()->setCurrentIndex(1);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test sends
    // it to have the pair list filled.
    emit pair.FirstBarList()->activated(1);
    std::vector<std::string> lines;
    for (int i = 0; i < pair.PairList()->count(); ++i)
        lines.push_back(pair.PairList()->item(i)->text().toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"A-T", "A-B", "A-Ds", "A-Dp"}));
    // The first bar is left out of its own list, so row 1 is A-B and names bar 2.
    pair.PairList()->setCurrentRow(1);
    pair.accept();
    EXPECT_EQ(pair.GetFirstBar(), 1);
    EXPECT_EQ(pair.GetSecondBar(), 2);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The document's "Bus Width Filter..." command through the document's dialogs.
struct WidthFilterDialogs : IDocumentDialogs {
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    // Hands over to the real dialog function, whose parameters come in another order. The full
    // name is needed because this method hides the function of the same name.
    bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int32_t& width, bool& on, int mode) override
    {
        shownMode = mode;
        return ::velmora::RunBusWidthFilterDialog(doc, mode, width, on);
    }
    int shownMode = -1;
};

TEST_F(StatDialogsTest, BusWidthFilterCommandTakesTheDialogsValuesOnlyOnOk)
{
    WidthFilterDialogs dialogs;
    IDocumentDialogs* previous = SetDocumentDialogs(&dialogs);
    plat::CCommandTarget target;
    doc.RegisterCommands(target);
    // The refused run comes first. It must leave the width at 1 and the filter off, or the
    // accepted run would not start from the text 1 and switch the filter on with one click.
    for (bool ok : {false, true}) {
        SetModalRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CBusWidthFilterDlg&>(d);
            EXPECT_EQ(dlg.WidthEdit()->text().toStdString(), "1");
            dlg.FilterBox()->click();
            dlg.WidthEdit()->setText("4");
            // The edits were made before the refusal, so values leaking past it would show in the
            // project state.
            if (!ok)
                return int(QDialog::Rejected);
            dlg.accept();
            return dlg.result();
        });
        EXPECT_TRUE(target.Execute(ID_BUS_WIDTH_FILTER));
        EXPECT_EQ(dialogs.shownMode, 2);
        EXPECT_EQ(doc.GetProjectState().m_bBusWidthFilter, ok ? 1 : 0);
        EXPECT_EQ(doc.GetProjectState().m_nBusWidthFilterWidth, ok ? 4 : 1);
    }
    // Not while the document runs.
    doc.m_bRunning = true;
    int runs = 0;
    SetModalRunner([&](QDialog&) { return ++runs, int(QDialog::Rejected); });
    // The result is not checked here; what counts is that no dialog was run.
    target.Execute(ID_BUS_WIDTH_FILTER);
    EXPECT_EQ(runs, 0);
    doc.m_bRunning = false;
    SetDocumentDialogs(previous);
}

}  // namespace
}  // namespace velmora
