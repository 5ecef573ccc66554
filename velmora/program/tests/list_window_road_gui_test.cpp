// The listing window as the program builds it: its header boxes, its menu commands, its rows
// and column menus, its keys and the toolbar boxes it leaves to the waveform window.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QKeySequence>
#include <QTest>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bar_list.h"
#include "bc_menu.h"
#include "find_dlg.h"
#include "frame_document.h"
#include "list_split_frame.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "mem_table.h"
#include "memory_analyzer_dlg.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "model_options_image.h"
#include "select_bar_pair_dialog.h"
#include "signal_tree.h"
#include "velmora_app.h"
#include "velmora_doc.h"
#include "velmora_program.h"
#include "view_item.h"

namespace velmora_road {
namespace {

using namespace velmora;

// The document's "Select Analytic Range" command.
constexpr unsigned kListRoadAnalyticRange = 33087;
// Bus/Signal > Rename.
constexpr unsigned kListRoadRename = 32778;

// A capture of the simulated unit with channels 0 and 1 grouped into a bus, shown in the
// listing window.
class ListWindowRoad : public ProgramRoad {
protected:
    void SetUp() override
    {
        ProgramRoad::SetUp();
        if (HasFatalFailure())
            return;
        Frame().resize(1400, 900);
        QApplication::processEvents();
        ASSERT_TRUE(RunSingle());
        ASSERT_TRUE(Doc().HasWaveData());
        ASSERT_NE(GroupChannels({0, 1}), nullptr);
        m_list = OpenListing();
        ASSERT_NE(m_list, nullptr);
        QApplication::processEvents();
        ASSERT_NE(m_list->DataView(), nullptr);
    }

    CVelmoraDoc& Doc() { return ActiveDocument()->GetDoc(); }
    CListDataView& View() { return *m_list->DataView(); }
    int BusRow()
    {
        const CVelmoraDoc& doc = Doc();
        for (int i = 0; i < doc.GetViewItemCount(); ++i)
            if (doc.GetViewItem(i)->IsBus())
                return i;
        return -1;
    }
    // Right-click at a point of the rows: the rows menu that opens is read (text and enabled
    // state by text), then the item with text `pick` is chosen (empty: none).
    std::map<std::string, bool> RowsMenuAt(QPoint at, const std::string& pick)
    {
        std::map<std::string, bool> items;
        ClickList(at, Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no rows menu";
            return items;
        }
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            items[a->text().toStdString()] = a->isEnabled();
            if (a->text().toStdString() == pick)
                chosen = a;
        }
        menu->close();
        if (!pick.empty()) {
            EXPECT_NE(chosen, nullptr) << pick;
            if (chosen && chosen->isEnabled())
                chosen->trigger();
        }
        QApplication::processEvents();
        return items;
    }

    CListSplitFrame* m_list = nullptr;
};

// The listing's Print Preview: its Print closes the preview and prints as the listing's Print does,
// through the listing's print dialog, into the file named there.
TEST_F(ListWindowRoad, PrintPreviewsPrintClosesThePreviewAndAsksThePrintDialog)
{
    const QString file = QString::fromStdString(Folder()) + "/listing.pdf";
    bool previewOpen = true;
    auto previewed = velmora_test::AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& dlg) {
        for (QAction* a : dlg.findChildren<QAction*>())
            if (a->text() == QPrintPreviewDialog::tr("Print")) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "the preview has no Print";
    });
    auto printed = velmora_test::AnswerModal<QPrintDialog>([&](QPrintDialog& dlg) {
        previewOpen = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog*>(w) && w->isVisible())
                previewOpen = true;
        if (auto* name = dlg.findChild<QLineEdit*>("filename"))
            name->setText(file);
        dlg.printer()->setOutputFileName(file);
        dlg.accept();
    });
    ASSERT_TRUE(Trigger(ID_LIST_PRINT_PREVIEW));
    EXPECT_TRUE(previewed.Answered());
    EXPECT_TRUE(printed.Answered());
    EXPECT_FALSE(previewOpen) << "the print dialog came over the preview";
    EXPECT_TRUE(QFile::exists(file));
}

// The pair boxes "A - T", "B - T" and "A - B" open the pair dialog and show what it gives.
TEST_F(ListWindowRoad, TheHeaderPairBoxesChooseTheirBarsInThePairDialog)
{
    CListTopPane* top = m_list->TopPane();
    ASSERT_NE(top, nullptr);
    for (int box = 3; box <= 5; ++box) {
        SCOPED_TRACE(box);
        const QPoint at = ListTopBoxPoint(box);
        ASSERT_GE(at.x(), 0);
        int first = -1, second = -1;
        auto answered = velmora_test::AnswerModal<CSelectBarPairDlg>([&](CSelectBarPairDlg& dlg) {
            QComboBox* firsts = dlg.FirstBarList();
            const int index = firsts->findText("B");
            ASSERT_GE(index, 0);
            firsts->setCurrentIndex(index);
            ASSERT_GT(dlg.PairList()->count(), box - 3);
            dlg.PairList()->setCurrentRow(box - 3);
            dlg.accept();
            first = dlg.GetFirstBar();
            second = dlg.GetSecondBar();
        });
        ClickListTop(at);
        EXPECT_TRUE(answered.Answered());
        int shownFirst = -1, shownSecond = -1;
        top->GetBoxPair(box, shownFirst, shownSecond);
        EXPECT_EQ(shownFirst, first);
        EXPECT_EQ(shownSecond, second);
        EXPECT_EQ(Doc().GetBars().GetBar(shownFirst)->GetName(), std::string("B"));
    }
}

// Bus/Signal > Collapse and Expand, Format Row > Move Right/Down, Move Left/Up and Auto Size
// work on the column selected in the listing.
TEST_F(ListWindowRoad, TheMenuCommandsWorkOnTheSelectedColumn)
{
    const int bus = BusRow();
    ASSERT_GE(bus, 0);
    const int column = View().GetColumnOfRow(bus);
    ASSERT_GE(column, 0);
    ClickList(ListHeaderPoint(column));
    ASSERT_EQ(View().GetSelColumn(), column);
    ASSERT_EQ(Doc().GetSelectedRow(), bus);
    CViewItem* item = Doc().GetViewItem(bus);
    ASSERT_TRUE(item->IsExpanded());
    EXPECT_FALSE(Trigger(ID_LIST_EXPAND));
    ASSERT_TRUE(Trigger(ID_LIST_COLLAPSE));
    EXPECT_FALSE(item->IsExpanded());
    EXPECT_EQ(View().Columns()[static_cast<size_t>(column)].width, CListDataView::kMinColumnWidth);
    EXPECT_EQ(Doc().GetSelectedRow(), bus);
    EXPECT_FALSE(Trigger(ID_LIST_COLLAPSE));
    ASSERT_TRUE(Trigger(ID_LIST_EXPAND));
    EXPECT_TRUE(item->IsExpanded());
    EXPECT_GT(View().Columns()[static_cast<size_t>(column)].width, CListDataView::kMinColumnWidth);

    ASSERT_GE(View().GetColumnCount(), column + 2);
    ASSERT_TRUE(Trigger(ID_LIST_MOVE_RIGHT));
    EXPECT_EQ(View().GetColumnOfRow(Doc().FindViewItemIndex(item->GetId())), column + 1);
    ASSERT_TRUE(Trigger(ID_LIST_MOVE_LEFT));
    EXPECT_EQ(View().GetColumnOfRow(Doc().FindViewItemIndex(item->GetId())), column);

    const int autoWidth = View().Columns()[static_cast<size_t>(column)].width;
    View().SetColumnWidth(column, autoWidth + 150);
    ASSERT_TRUE(Trigger(ID_LIST_AUTO_SIZE));
    EXPECT_EQ(View().Columns()[static_cast<size_t>(column)].width, autoWidth);
}

// The rows menu has Find, Ds, Dp, Hand and Normal with their keys; Place Ds and Place Dp put
// the analysis range's bars on the clicked rows.
TEST_F(ListWindowRoad, TheRowsMenuPlacesDsAndDpAtTheClickedRows)
{
    if (!Doc().IsAnalyticRange()) {
        ASSERT_TRUE(Trigger(kListRoadAnalyticRange));
    }
    ASSERT_TRUE(Doc().IsAnalyticRange());
    const int first = View().GetFirstSample();
    const std::map<std::string, bool> items = RowsMenuAt(ListCellPoint(4, 0), "Place Ds Bar");
    for (const char* text : {"Find Data Value ...\tCtrl+F", "Place Ds Bar", "Place Dp Bar", "Hand\tH", "Normal\tEsc"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(items.count(text), 1u);
        EXPECT_TRUE(items.at(text));
    }
    EXPECT_EQ(Doc().GetBars().GetBarPosition(CBarList::kDataStartBar), first + 4);
    RowsMenuAt(ListCellPoint(20, 0), "Place Dp Bar");
    EXPECT_EQ(Doc().GetBars().GetBarPosition(CBarList::kDataStopBar), first + 20);
    // Ds never goes past Dp.
    RowsMenuAt(ListCellPoint(30, 0), "Place Ds Bar");
    EXPECT_EQ(Doc().GetBars().GetBarPosition(CBarList::kDataStartBar), first + 4);
    // Hand from the menu turns the hand tool on; Normal turns it off.
    RowsMenuAt(ListCellPoint(2, 0), "Hand\tH");
    EXPECT_TRUE(View().IsHandMode());
    RowsMenuAt(ListCellPoint(2, 0), "Normal\tEsc");
    EXPECT_FALSE(View().IsHandMode());
}

// Find Data Value (Ctrl+F) in the listing: greyed with every row hidden and without model
// option 8, and then the key opens no Find window; enabled otherwise.
TEST_F(ListWindowRoad, FindIsGreyedWithEveryRowHiddenOrWithoutItsOption)
{
    constexpr unsigned kFind = 32799;
    CVelmoraApp& app = Program().App();
    const CModelOptions kept = app.GetModelOptions();
    const auto findOpened = [&] {
        View().setFocus();
        Key(Qt::Key_F, Qt::ControlModifier);
        QApplication::processEvents();
        const bool shown = m_list->FindWindow() && m_list->FindWindow()->isVisible();
        if (shown)
            m_list->FindWindow()->close();
        QApplication::processEvents();
        return shown;
    };
    app.GetModelOptions() = velmora_test::MakeOptions({{8, 1}});
    EXPECT_TRUE(Frame().UpdateCommand(kFind).IsEnabled());

    std::vector<CViewItem*> shown;
    for (int i = 0; i < Doc().GetViewItemCount(); ++i)
        if (Doc().GetViewItem(i)->IsShown()) {
            shown.push_back(Doc().GetViewItem(i));
            shown.back()->SetShown(0);
        }
    ASSERT_TRUE(Doc().AreAllViewItemsHidden());
    EXPECT_FALSE(Frame().UpdateCommand(kFind).IsEnabled()) << "every row hidden";
    EXPECT_FALSE(findOpened()) << "every row hidden";
    for (CViewItem* row : shown)
        row->SetShown(1);

    app.GetModelOptions() = velmora_test::MakeOptions({{8, 0}});
    EXPECT_FALSE(Frame().UpdateCommand(kFind).IsEnabled()) << "option 8 off";
    EXPECT_FALSE(findOpened()) << "option 8 off";

    app.GetModelOptions() = velmora_test::MakeOptions({{8, 1}});
    EXPECT_TRUE(findOpened());
    app.GetModelOptions() = kept;
}

// The listing's "Go To A Bar" takes the main frame's memory analyzer, which shows the
// transaction at A, to the I2C frame the unit sent there: the frame's data byte is the value
// the analyzer shows, and it changes with the frame.
TEST_F(ListWindowRoad, GoToABarInTheListingShowsTheI2cFrameAtAInTheMemoryAnalyzer)
{
    using hwproc::SimSignalPlan;
    ::CBusDataItem* i2c = GroupChannels({SimSignalPlan::kI2cSdaChannel, SimSignalPlan::kI2cSclChannel});
    ASSERT_NE(i2c, nullptr);
    ASSERT_NO_FATAL_FAILURE(BindDecoder(RowOfBus(Doc(), i2c), "i2c"));
    ASSERT_TRUE(RunSingle());
    const hwproc::SimCaptureInfo info = LastCapture();
    ASSERT_TRUE(info.complete);
    ASSERT_TRUE(Trigger(ID_MEMORY_ANALYZER));
    auto* memory = dynamic_cast<CMemoryAnalyzerDlg*>(Frame().GetMemoryAnalyzer());
    ASSERT_NE(memory, nullptr);
    ASSERT_TRUE(Frame().IsMemoryAnalyzerVisible());
    // The transaction at the bar, not every one between Ds and Dp (the box is greyed while the
    // document runs; the window's timer brings it back).
    ASSERT_TRUE(plat::WaitPumping([&] { return memory->AlterationBox()->isEnabled(); }, 5000));
    if (memory->AlterationBox()->isChecked()) {
        memory->AlterationBox()->click();
    }
    ASSERT_FALSE(memory->AlterationBox()->isChecked());
    // The cells the analyzer shows a value in, each as its address label and value.
    auto shown = [memory] {
        std::vector<std::string> values;
        const CMemGroupTable* t = memory->Model().GetCurrentTable();
        for (int r = 0; t && r < t->GetRowCount(); ++r)
            for (const CMemCell& cell : t->GetRow(r)->cells)
                if (cell.dataSlot.hasData)
                    values.push_back(cell.addressSlot.text + " " + cell.dataSlot.text);
        return values;
    };
    const SimSignalPlan plan = hwproc::SimGetSignalPlan();
    auto frameAt = [&](double position) {
        return SimSignalPlan::FrameAt(hwproc::SimBus::I2c, SimSignalPlan::SampleTimeNs(info.armTimeNs,
            info.firstSample + static_cast<int64_t>(position), info.rateHz));
    };
    // Two places of A a few frames apart; the bar is moved where nothing tells the analyzer.
    const double length = static_cast<double>(Doc().GetRecordLength());
    const double places[] = {length / 3, length * 2 / 3};
    ASSERT_NE(frameAt(places[0]), frameAt(places[1]));
    for (double position : places) {
        SCOPED_TRACE(position);
        Doc().GetBars().SetBarPosition(1, position);
        RowsMenuAt(ListCellPoint(2, 0), "Go To A Bar\tA");
        // Frame k writes its byte to the device at 0x50.
        char expected[16];
        std::snprintf(expected, sizeof expected, "0X%02X 0X%02X", SimSignalPlan::kI2cAddress,
                      plan.StreamByte(hwproc::SimStream::I2c, frameAt(position)));
        EXPECT_EQ(shown(), std::vector<std::string>{expected}) << "frame " << frameAt(position);
    }
}

// Esc asks a running export to stop; the zoom, height and font size boxes are greyed while the
// listing is the active window and come back with the waveform window.
TEST_F(ListWindowRoad, EscStopsTheExportAndTheWaveformsBoxesAreGreyed)
{
    Doc().m_bExportCancel = false;
    View().setFocus();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Doc().m_bExportCancel.load());

    const unsigned boxes[] = {ID_ZOOM_BOX, ID_HEIGHT_BOX, ID_FONT_SIZE_BOX};
    Frame().UpdateCommandStates();
    for (unsigned id : boxes) {
        SCOPED_TRACE(id);
        QAction* box = Frame().Toolbars().ControlAction(id);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEnabled());
    }
    ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
    QApplication::processEvents();
    Frame().UpdateCommandStates();
    EXPECT_TRUE(Frame().Toolbars().ControlAction(ID_ZOOM_BOX)->isEnabled());
    EXPECT_TRUE(Frame().Toolbars().ControlAction(ID_HEIGHT_BOX)->isEnabled());
}

// The column menu shows the program's keys beside Group into Bus and Ungroup from Bus.
TEST_F(ListWindowRoad, TheColumnMenuShowsTheGroupKeys)
{
    std::map<unsigned, std::string> texts;
    BCMenu::TrackRunner before = BCMenu::SetTrackRunner([&](BCMenu& menu) -> unsigned {
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                texts[a->data().toUInt()] = a->text().toStdString();
        return 0;
    });
    ClickList(ListHeaderPoint(0), Qt::RightButton);
    BCMenu::SetTrackRunner(std::move(before));
    EXPECT_EQ(texts[32939], "Group into Bus\tCtrl+G");
    EXPECT_EQ(texts[32940], "Ungroup from Bus\tCtrl+U");
}

// A row renamed in the waveform window's signal tree gets a column as wide as its new name at
// the listing's next drawing.
TEST_F(ListWindowRoad, ARenamedRowsColumnTakesTheNewNamesWidth)
{
    const int row = RowOfChannel(Doc(), 5);
    ASSERT_GE(row, 0);
    const int column = View().GetColumnOfRow(row);
    ASSERT_GE(column, 0);
    const std::string name = "A much longer channel name";
    const int wanted = static_cast<int>(name.size()) * View().CharWidth() + 6;
    ASSERT_LT(View().Columns()[static_cast<size_t>(column)].width, wanted);

    ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
    QApplication::processEvents();
    ClickWave(WaveRowPoint(row));
    ASSERT_EQ(Doc().GetSelectedRow(), row);
    ASSERT_TRUE(Trigger(kListRoadRename));
    auto* edit = SignalTree()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(name));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(std::string(Doc().GetViewItem(row)->GetName()), name);

    ASSERT_TRUE(Trigger(ID_LISTING_DISPLAY));
    QApplication::processEvents();
    View().setFocus();
    Key(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(View().Columns()[static_cast<size_t>(column)].width, wanted);
}

// During a repetitive run the frame's moving keys (Down, Up, PageDown, PageUp, End, Home) step
// no bar and scroll no listing; after the run Down works again.
TEST_F(ListWindowRoad, TheMovingKeysStepNoBarDuringARun)
{
    CFrameDocument* doc = ActiveDocument();
    View().setFocus();
    Key(Qt::Key_B);  // bar B becomes the bar the Up and Down keys step
    Key(Qt::Key_PageDown);
    QApplication::processEvents();
    const double barB = Doc().GetBars().GetBarPosition(2);
    const int first = View().GetFirstSample();
    ASSERT_GT(first, 0);

    ASSERT_TRUE(Trigger(ID_REPETITIVE_RUN));
    ASSERT_TRUE(plat::WaitPumping([&] { return doc->IsRunning(); }, 5000));
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Key(key);
        QApplication::processEvents();
        EXPECT_EQ(Doc().GetBars().GetBarPosition(2), barB);
        EXPECT_EQ(View().GetFirstSample(), first);
    }
    ASSERT_TRUE(Trigger(ID_STOP));
    ASSERT_TRUE(WaitIdle(*doc));

    // After the run Down steps bar B again, or scrolls the listing when the bar is at its end.
    View().setFocus();
    Key(Qt::Key_B);
    QApplication::processEvents();
    const double before = Doc().GetBars().GetBarPosition(2);
    const int firstBefore = View().GetFirstSample();
    Key(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(Doc().GetBars().GetBarPosition(2) != before || View().GetFirstSample() != firstBefore)
        << "Down did nothing after the run";
}

}  // namespace
}  // namespace velmora_road
