// The statistics panel offscreen: its cells for a known channel, the filter,
// the channel flags, the radix commands, "STAT Area", the condition and warning
// dialogs with their re-open loop, red warning rows and the busy document.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bc_menu.h"
#include "modal_run.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "stat_param_dialogs.h"
#include "statistics_dlg.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {
namespace {

// Checks the statistics panel against a small document built by hand, whose cell values can be
// worked out on paper. SetUp fills three channels, places the bars, switches every column on and
// then builds the panel. The tests change bars, flags or parameters, refresh the panel or run one
// of its commands, and read the table back by column caption. Context menus and dialogs never wait
// for a user: BCMenu's track runner picks the command and the modal runner fills in the dialog.
// Message boxes are collected in messages.
class StatisticsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        doc = std::make_unique<CVelmoraDoc>();
        doc->GetBars().CreateDefaultBars();
        // One sample is 10 ns, the basis for the times in the cells and for the limits typed into
        // the dialogs.
        doc->m_dSamplingFrequency = 100e6;
        doc->SetRecordLength(40);
        doc->SetChannelCount(32);
        // Channel 0: low 3, high 5, low 4, high 2 from sample 10 on.
        doc->GetChannelAry(0) = {0, 10, 13, 18, 22, 30};
        // Channel 1: levels 1,0,1,0,0,0,0,1 from sample 0.
        doc->GetChannelAry(1) = {0, 1, 2, 3, 7, 8};
        // Channel 2: a clock of period 4.
        doc->GetChannelAry(2) = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
        AddRow("CH0", 0, 100);
        AddRow("CH1", 1, 101);
        AddRow("CH2", 2, 102);
        // Bars 3 and 4 are the ones shown as Ds and Dp, the range a row uses until a test gives it
        // other bars.
        doc->SetBarPos(3, 10);
        doc->SetBarPos(4, 25);  // the range ends inside the last high span of channel 0
        doc->SetHasData(true);
        CParamClass& p = doc->GetParam();
        // Cell fails the test for a caption it cannot find, so all columns are switched on before
        // BuildColumns runs.
        for (int& flag : p.m_nStatColumn)
            flag = 1;
        panel = std::make_unique<CStatisticsDlg>();
        panel->resize(900, 200);
        ASSERT_TRUE(panel->SetDocument(doc.get()));
        panel->BuildColumns();
        panel->Refresh();
    }
    void TearDown() override
    {
        // The panel holds a plain pointer to the document and goes first.
        panel.reset();
        SetModalRunner({});
        // The menu runners capture local variables of the tests and must not stay behind.
        BCMenu::SetTrackRunner({});
        plat::SetMessageBoxHandler(previousBox);
    }
    // Rows are listed in the order they are added. The channel picks the data, while the id is
    // what the tests use later to find the row again. The document takes ownership.
    void AddRow(const char* name, int channel, int id)
    {
        auto row = std::make_unique<CViewItem>(name);
        row->SetChannel(channel);
        row->SetId(id);
        doc->AppendViewItem(std::move(row));
    }
    // The text in a listed row under a column caption.
    std::string Cell(int row, const std::string& caption) const
    {
        // Searching by caption keeps the tests independent of the column order. A cell without an
        // item reads as empty, whereas a missing column is reported as a failure.
        QTableWidget* list = panel->List();
        for (int c = 0; c < list->columnCount(); ++c) {
            if (list->horizontalHeaderItem(c)->text().toStdString() != caption)
                continue;
            QTableWidgetItem* item = list->item(row, c);
            return item ? item->text().toStdString() : std::string();
        }
        ADD_FAILURE() << "no column " << caption;
        return {};
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < panel->List()->rowCount(); ++r)
            names.push_back(panel->List()->item(r, 0)->text().toStdString());
        return names;
    }
    // Counts the clearly red pixels in the painted row. The list must be visible and its events
    // handled before the grab.
    int RedPixels(int row)
    {
        QTableWidget* list = panel->List();
        panel->show();
        QApplication::processEvents();
        const QImage image = list->viewport()->grab().toImage();
        // The first and last cell joined give the rectangle of the whole row in viewport
        // coordinates, the same ones the image uses.
        const QRect rect = list->visualRect(list->model()->index(row, 0)).united(
            list->visualRect(list->model()->index(row, list->columnCount() - 1)));
        int red = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The wide thresholds accept slightly different reds, such as the edges of
                // smoothed text.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        return red;
    }

    // Declared before panel, so the document is also destroyed after it.
    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<CStatisticsDlg> panel;
    std::vector<std::string> messages;
    plat::MessageBoxHandler previousBox;
};

TEST_F(StatisticsPanelTest, CellsOfAKnownChannel)
{
    // Row bars default to Ds and Dp.
    struct Case {
        // The averages agree with each other: 35ns high and 35ns low make 70ns, and the reciprocal
        // of 70ns is 14.286MHz.
        const char* caption;
        const char* text;
    } cases[] = {
        {"CHANNEL", "CH0"},
        {"Probe", "A[00]"},
        {"Full Period", "2"},
        {"Positive Period", "2"},
        {"Negative Period", "2"},
        {"Conditional Full Period", "0"},
        {"Conditional Positive Period", "0"},
        {"Conditional Negative Period", "0"},
        {"Average period", "70ns"},
        {"Average frequency", "14.286MHz"},
        {"Average positive period", "35ns"},
        {"Average negative period", "35ns"},
        {"Start Pos", "Ds"},
        {"End Pos", "Dp"},
    };
    ASSERT_EQ(panel->List()->rowCount(), 3);
    for (const Case& k : cases)
        EXPECT_EQ(Cell(0, k.caption), k.text) << k.caption;

    // The filter drops the spans that hold the range start and end.
    panel->FilterBox()->click();
    EXPECT_EQ(doc->GetParam().m_bPanelOption, 1);
    // Without the low span at the start and the high one at the end, the high of 5 and the low of
    // 4 remain, which form one full period.
    EXPECT_EQ(Cell(0, "Positive Period"), "1");
    EXPECT_EQ(Cell(0, "Negative Period"), "1");
    EXPECT_EQ(Cell(0, "Full Period"), "1");
}

TEST_F(StatisticsPanelTest, ChannelFlagsAndRadixCommands)
{
    // With channel 0 switched off CH1 moves up to row 0, which is the row the radix checks below
    // read.
    doc->GetParam().m_nStatChannel[0] = 0;
    panel->OnRefresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{"CH1", "CH2"}));

    // Bars A and B over the eight samples of channel 1.
    doc->SetBarPos(3, 0);
    doc->SetBarPos(1, 0);
    // Bars 1 and 2 are A and B. With B at 8 the range covers samples 0 to 7, the levels 10100001.
    doc->SetBarPos(2, 8);
    doc->FindViewItemById(101)->SetStatStartBar(1);
    doc->FindViewItemById(101)->SetStatEndBar(2);
    struct Case {
        unsigned command;
        const char* text;
    } cases[] = {{CStatisticsDlg::ID_STAT_DECIMAL, "161"},
                 {CStatisticsDlg::ID_STAT_BINARY, "10100001"},
                 {CStatisticsDlg::ID_STAT_HEXADECIMAL, "0XA1"}};
    for (const Case& k : cases) {
        // The runner answers for the user when the right click opens the menu, so each pass runs
        // one radix command.
        BCMenu::SetTrackRunner([&](BCMenu&) { return k.command; });
        panel->OnRightClickList(QPoint(0, 0));
        EXPECT_EQ(Cell(0, "Selected Data"), k.text);
        EXPECT_EQ(Cell(0, "Start Pos"), "A");
        EXPECT_EQ(Cell(0, "Full Period"), "3");  // 1,1,1,4,1 and the empty span at B
    }
    // Equal bar positions give an empty cell.
    doc->SetBarPos(2, 0);
    panel->Refresh();
    EXPECT_EQ(Cell(0, "Selected Data"), "");
}

TEST_F(StatisticsPanelTest, StatAreaNeedsASelectionAndStoresTheEarlierBarFirst)
{
    int asked = 0;
    // The chooser gives the bars in the wrong order on purpose. The panel has to compare their
    // positions, 12 for A and 20 for B, and swap them.
    panel->SetBarPairChooser([&](CVelmoraDoc&, int& a, int& b) {
        ++asked;
        a = 2;  // B, later than A
        b = 1;
        return true;
    });
    doc->SetBarPos(1, 12);
    doc->SetBarPos(2, 20);
    BCMenu::SetTrackRunner([](BCMenu&) { return CStatisticsDlg::ID_STAT_AREA; });
    // With no row selected the command must stop at the message, before the chooser is asked.
    panel->List()->clearSelection();
    panel->OnRightClickList(QPoint(0, 0));
    ASSERT_EQ(messages, (std::vector<std::string>{"You must select an item first!"}));
    EXPECT_EQ(asked, 0);

    panel->List()->selectRow(2);
    panel->OnRightClickList(QPoint(0, 0));
    EXPECT_EQ(asked, 1);
    const CViewItem* row = doc->FindViewItemById(102);
    EXPECT_EQ(row->GetStatStartBar(), 1);
    EXPECT_EQ(row->GetStatEndBar(), 2);
    EXPECT_EQ(Cell(2, "Start Pos"), "A");
    EXPECT_EQ(Cell(2, "End Pos"), "B");
    // Channel 2 changes every 2 samples, so 12 to 20 holds four spans of 2 and an empty one at 20:
    // two full periods, with the empty span left over.
    EXPECT_EQ(Cell(2, "Full Period"), "2");
}

// Answers each run of a dialog in turn; counts the runs.
template <class Dlg>
struct DialogScript {
    std::vector<std::function<int(Dlg&)>> steps;
    size_t runs = 0;
    std::vector<std::vector<std::string>> shown;
    // The returned runner points back to this script, so the script must stay in place for as long
    // as the runner is set.
    ModalRunner Runner()
    {
        return [this](QDialog& d) {
            auto& dlg = dynamic_cast<Dlg&>(d);
            // Runs beyond the last step are counted and answered with Rejected. A panel that keeps
            // opening its dialog again therefore stops instead of looping for ever.
            return runs < steps.size() ? steps[runs++](dlg) : (++runs, int(QDialog::Rejected));
        };
    }
};

TEST_F(StatisticsPanelTest, ConditionTextsAreCheckedAndReopened)
{
    std::vector<std::array<std::string, 6>> shown;
    DialogScript<CConditionParamDlg> script;
    script.steps = {
        [&](CConditionParamDlg& dlg) {
            shown.push_back(dlg.Texts());
            dlg.ActivateBox()->click();
            EXPECT_TRUE(dlg.Edit(0)->isEnabled());
            // Edit 0 is the maximum of the full period and edit 3 its minimum, so 10ns against
            // 30ns is a reversed range.
            dlg.Edit(0)->setText("10ns");  // full max below full min
            dlg.Edit(3)->setText("30ns");
            // The dialog itself reports Accepted; the panel checks the texts afterwards and opens
            // it again if they fail.
            return int(QDialog::Accepted);
        },
        [&](CConditionParamDlg& dlg) {
            shown.push_back(dlg.Texts());
            dlg.Edit(0)->setText("80ns");
            dlg.Edit(3)->setText("80ns");  // equal ends pass
            return int(QDialog::Accepted);
        },
    };
    SetModalRunner(script.Runner());
    panel->OnConditionParameter();
    EXPECT_EQ(script.runs, 2u);
    ASSERT_EQ(messages, (std::vector<std::string>{"The input value is over the range!"}));
    // The dialog re-opened with the accepted texts (two and one sample periods at 100 MHz).
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0][0], "20ns");
    // The 10ns and 30ns of the first run are gone: a refused set of texts is not offered again.
    EXPECT_EQ(shown[1][0], "20ns");
    EXPECT_EQ(shown[1][3], "20ns");
    EXPECT_TRUE(panel->Conditions().on);
    // 80ns is 8 samples, held in hundred-thousandths of a sample.
    EXPECT_EQ(panel->Conditions().fullMax, 8u * 100000);
    // Channel 2's periods are 4 samples: none is 8 long; spans of 1 sample: none either.
    EXPECT_EQ(Cell(2, "Conditional Full Period"), "0");
    // The accepted text of the full period's maximum is kept in the document under this field.
    EXPECT_EQ(std::string(doc->GetParam().m_szStatName[0]), "80ns");
}

TEST_F(StatisticsPanelTest, WarningTextsReachTheDocumentOnlyOnceAccepted)
{
    DialogScript<CWarningParamDlg> script;
    std::vector<CWarningParamDlg::Values> shown;
    script.steps = {
        [&](CWarningParamDlg& dlg) {
            shown.push_back(dlg.GetValues());
            dlg.ActivateBox()->click();
            // Switching the warning on enables the period edits, while the frequency edits stay
            // disabled in period mode.
            EXPECT_TRUE(dlg.Edit(0)->isEnabled());
            EXPECT_FALSE(dlg.Edit(2)->isEnabled());
            dlg.Edit(0)->setText("10us");  // max period equal to min period fails
            return int(QDialog::Accepted);
        },
        [&](CWarningParamDlg& dlg) {
            shown.push_back(dlg.GetValues());
            dlg.Edit(0)->setText("30ns");  // 3 samples: channel 2's period of 4 breaks it
            dlg.Edit(1)->setText("10ns");
            return int(QDialog::Accepted);
        },
    };
    // Before the second run the document still holds the old texts.
    SetModalRunner(script.Runner());
    panel->OnWarningParameter();
    ASSERT_EQ(messages, (std::vector<std::string>{"The input value is over the range!"}));
    ASSERT_EQ(shown.size(), 2u);
    // The refused 10us is not kept; the dialog shows the document's text again.
    EXPECT_EQ(shown[1].texts[0], "100us");
    EXPECT_EQ(std::string(doc->GetParam().m_szConditionText[0]), "30ns");
    EXPECT_EQ(std::string(doc->GetParam().m_szConditionText[1]), "10ns");
    EXPECT_TRUE(panel->Warning().on);
    EXPECT_DOUBLE_EQ(panel->Warning().boundA, 3);
    // Channel 2 has periods of 4 samples, above the bound of 3. Channel 1 does not change after
    // sample 8, so it has no full period between the bars that could break a limit.
    EXPECT_EQ(doc->FindViewItemById(102)->GetStatWarning(), 1);
    EXPECT_EQ(doc->FindViewItemById(101)->GetStatWarning(), 0);

    // A rejected text then cancel: the document never sees it, and a refresh keeps the accepted one.
    DialogScript<CWarningParamDlg> reject;
    // Only one step is given, so the second run gets the script's Rejected, which plays the user's
    // cancel.
    reject.steps = {[&](CWarningParamDlg& dlg) {
        dlg.Edit(0)->setText("5ns");  // below the minimum
        return int(QDialog::Accepted);
    }};
    SetModalRunner(reject.Runner());
    panel->OnWarningParameter();
    EXPECT_EQ(reject.runs, 2u);
    EXPECT_EQ(std::string(doc->GetParam().m_szConditionText[0]), "30ns");
    panel->OnRefresh();
    EXPECT_EQ(panel->WarningTextsShown()[0], "30ns");
}

TEST_F(StatisticsPanelTest, WarningRowsAreDrawnRed)
{
    CParamClass& p = doc->GetParam();
    p.m_nConditionValue[0] = 1;  // warning on, period mode, both period checks
    // The texts go straight into the document, so this test needs no dialog; OnRefresh has to read
    // them from there.
    std::snprintf(p.m_szConditionText[0], CParamClass::kTextSize, "%s", "30ns");
    std::snprintf(p.m_szConditionText[1], CParamClass::kTextSize, "%s", "10ns");
    panel->OnRefresh();
    EXPECT_EQ(doc->FindViewItemById(102)->GetStatWarning(), 1);
    // A selected row is painted in the highlight colour, which would hide the red.
    panel->List()->clearSelection();
    EXPECT_GT(RedPixels(2), 10);
    EXPECT_EQ(RedPixels(1), 0);
}

TEST_F(StatisticsPanelTest, ButtonsDoNothingWhileTheDocumentRunsOrDecodes)
{
    int runs = 0;
    SetModalRunner([&](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    // One pass for a running document and one for a decoding one. Each flag is cleared again, so
    // the second pass tests decoding alone.
    for (int mode = 0; mode < 2; ++mode) {
        (mode == 0 ? doc->m_bRunning : doc->m_bDecoding) = true;
        panel->UpdateControls();
        for (int id : {1087, 1088, 1090, 1269, 1091})
            EXPECT_FALSE(panel->Button(id)->isEnabled()) << id;
        EXPECT_FALSE(panel->FilterBox()->isEnabled());
        // The handlers are called directly, past the disabled buttons, so they must check the
        // document's state themselves.
        panel->OnConditionParameter();
        panel->OnWarningParameter();
        EXPECT_EQ(runs, 0);
        (mode == 0 ? doc->m_bRunning : doc->m_bDecoding) = false;
    }
    panel->UpdateControls();
    EXPECT_TRUE(panel->Button(1090)->isEnabled());
    // Once the document is idle the same call opens its dialog, which shows that the zero above
    // came from the busy state.
    panel->OnConditionParameter();
    EXPECT_EQ(runs, 1);
}

TEST_F(StatisticsPanelTest, WithoutWaveDataOnlyNamesAndAClosedDocumentIsDropped)
{
    doc->SetHasData(false);
    // Without data the rows still appear with their names, but no measurement is shown.
    panel->Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{"CH0", "CH1", "CH2"}));
    EXPECT_EQ(Cell(0, "Full Period"), "");
    // The document still exists here; the panel only has to let go of its pointer and empty the
    // list.
    panel->ForgetDocument(doc.get());
    EXPECT_EQ(panel->GetDocument(), nullptr);
    EXPECT_EQ(panel->List()->rowCount(), 0);
    BCMenu::SetTrackRunner([](BCMenu&) { return CStatisticsDlg::ID_STAT_AREA; });
    // With no document even the message about selecting an item must not appear, and a refresh
    // must do nothing.
    panel->OnRightClickList(QPoint(0, 0));
    panel->OnRefresh();
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace velmora
