// The waveform window as the program builds it: each command, double-click and box opens the
// dialog it names, and what the dialog gives changes what the window shows.
#include "program_road.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bar_dialogs.h"
#include "bar_list.h"
#include "bi_splitter.h"
#include "bus_data_color_dlg.h"
#include "bus_data_item.h"
#include "contrast_records.h"
#include "doc_view.h"
#include "button_pane.h"
#include "frame_document.h"
#include "list_split_frame.h"
#include "list_top_pane.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "frame_contrast.h"
#include "modal_answer.h"
#include "own_x_server.h"
#include "position_edit.h"
#include "tool_names.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "select_bar_dialog.h"
#include "select_bar_pair_dialog.h"
#include "signal_tree.h"
#include "tool_pipe.h"
#include "top_pane.h"
#include "tree_form.h"
#include "view_hints.h"
#include "velmora_doc.h"
#include "velmora_app.h"
#include "velmora_program.h"
#include "view_item.h"
#include "wave_commands.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"
#include "wave_view.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kAddBarCommand = 33063;  // Add Bar...

uint32_t Ref(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// A waveform window with a capture of the simulated unit, its first channel row selected.
class WaveWindowRoad : public ProgramRoad {
protected:
    void SetUp() override
    {
        ProgramRoad::SetUp();
        if (HasFatalFailure())
            return;
        Frame().resize(1400, 900);
        QApplication::processEvents();
        ASSERT_TRUE(RunOnce());
        ASSERT_TRUE(Doc().HasWaveData());
        m_row = RowOfChannel(Doc(), 0);
        ASSERT_GE(m_row, 0);
        SelectRow(m_row);
    }

    CVelmoraDoc& Doc() { return ActiveDocument()->GetDoc(); }
    // Run > Single Run from the menu; true when the capture and its decoding ended.
    bool RunOnce()
    {
        CFrameDocument* doc = ActiveDocument();
        return doc && SingleRunFromMenu(*doc);
    }
    CWaveView& View() { return *WaveViewOf(); }
    void SelectRow(int row)
    {
        const QPoint at = WaveRowPoint(row);
        ASSERT_GE(at.y(), 0) << "row " << row << " is not shown";
        ClickWave(at);
        ASSERT_EQ(Doc().GetSelectedRow(), row);
    }
    // Answers the colour dialog with a colour.
    velmora_test::ModalAnswer AnswerColour(QColor colour)
    {
        return velmora_test::AnswerModal<QColorDialog>([colour](QColorDialog& dlg) {
            dlg.setCurrentColor(colour);
            dlg.accept();
        });
    }
    // Answers the Select Bar dialog with the bar of this name.
    static velmora_test::ModalAnswer AnswerBar(const std::string& name)
    {
        return velmora_test::AnswerModal<CSelectBarDlg>([name](CSelectBarDlg& dlg) {
            QListWidget* list = dlg.List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().toStdString() == name) {
                    list->setCurrentRow(i);
                    dlg.accept();
                    return;
                }
            ADD_FAILURE() << "the Select Bar dialog does not list " << name;
        });
    }
    int BarNamed(const std::string& name)
    {
        const CBarList& bars = Doc().GetBars();
        for (int i = 0; i < bars.GetBarCount(); ++i)
            if (bars.GetBarName(i) == name)
                return i;
        return -1;
    }
    // The rows of channels 0..3 grouped into a bus and a new capture decoded into i
    int MakeBus()
    {
        CBusDataItem* bus = GroupChannels({0, 1, 2, 3});
        if (!bus) {
            ADD_FAILURE() << "no bus was grouped";
            return -1;
        }
        const int32_t id = bus->GetId();
        if (!RunOnce())
            ADD_FAILURE() << "the capture did not end";
        for (int i = 0; i < Doc().GetViewItemCount(); ++i)
            if (Doc().GetViewItem(i)->IsBus() && Doc().GetViewItem(i)->GetId() == id)
                return i;
        ADD_FAILURE() << "the bus has no row";
        return -1;
    }

    int m_row = -1;
};

// Every way to the colour dialog of the selected row: the dialog comes, and its colour becomes
// the row's colour.
TEST_F(WaveWindowRoad, EveryRowColourCommandOpensTheColourDialogAndColoursTheRow)
{
    struct Case {
        const char* name;
        std::function<void()> invoke;
    };
    const Case cases[] = {
        {"double-click on the row", [this] { DoubleClickWave(WaveRowPoint(m_row)); }},
        {"rows menu Color ...",
         [this] { RowsMenuAt(WaveRowPoint(m_row), kViewCmdRowColor); }},
        {"the frame's Color command", [this] { EXPECT_TRUE(Trigger(kFrameCmdColor)); }},
        {"the signal tree's Color",
         [this] {
             CSignalTreeCtrl* tree = SignalTree();
             ASSERT_NE(tree, nullptr);
             CViewItem* row = Doc().GetViewItem(m_row);
             QRect rc;
             ASSERT_TRUE(tree->GetItemRect(row->GetTreeItem(), rc, true));
             auto before = CSignalTreeCtrl::SetMenuRunner(
                 [](QMenu&, const std::map<unsigned, TreeMenuState>&) { return unsigned(kCmdColor); });
             QTest::mouseClick(tree, Qt::RightButton, Qt::NoModifier, rc.center());
             CSignalTreeCtrl::SetMenuRunner(std::move(before));
         }},
        {"the Trigger pane's Color ...",
         [this] {
             CButtonView* pane = WaveWindow()->TriggerPane();
             ASSERT_NE(pane, nullptr);
             const QPoint at(pane->width() / 2, WaveRowPoint(m_row).y());
             PickNextPopupItem("Color ...");
             QTest::mouseClick(pane, Qt::RightButton, Qt::NoModifier, at);
         }},
    };
    int shade = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRow(m_row);
        const QColor colour(shade, 200 - shade, 90);
        shade += 30;
        auto answered = AnswerColour(colour);
        c.invoke();
        EXPECT_TRUE(plat::WaitPumping([&] { return answered.Answered(); }, 3000));
        QApplication::processEvents();
        EXPECT_EQ(Doc().GetViewItem(m_row)->GetColor(), Ref(colour));
    }
}

// Bar A dragged in the waveform where a pixel holds several samples: the bar stands on one
// sample, and the waveform's and the listing's read-outs give that one position, whichever
// window is in front.
TEST_F(WaveWindowRoad, ADraggedBarReadsOnePositionInTheWaveformAndTheListing)
{
    plat::CProfile().WriteInt("WaveAutoClose", "auto", 0);  // no snap to an edge
    CWaveView& view = View();
    for (int i = 0; i < 8 && view.PixelToPosition(1) - view.PixelToPosition(0) < 2.5; ++i)
        ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    ASSERT_GE(view.PixelToPosition(1) - view.PixelToPosition(0), 2.5);
    const int a = BarNamed("A");
    ASSERT_GT(a, 0);
    const int x = static_cast<int>(view.PositionToPixel(Doc().GetBars().GetBarPosition(a)));
    ASSERT_GT(x, 40);
    ASSERT_LT(x, view.GetClientWidth());
    const int y = WaveRowPoint(m_row).y();
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    for (int dx = 5; dx <= 33; dx += 7)  // 33 pixels: not a whole number of samples
        QTest::mouseMove(port, QPoint(x - dx, y));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(x - 33, y));
    QApplication::processEvents();
    const double p = Doc().GetBars().GetBarPosition(a);
    EXPECT_LT(p, view.PixelToPosition(x - 30));  // the bar moved
    EXPECT_EQ(p, std::floor(p)) << "bar A stands between two samples";

    auto waveText = [&] {
        for (const TopPaneReadout& r : WaveWindow()->TopPane()->Readouts())
            if (r.text.rfind("A Pos:", 0) == 0)
                return r.text;
        return std::string("(no A Pos)");
    };
    auto listText = [&] {
        for (const ListTopText& t : ListWindow()->TopPane()->Texts())
            if (t.text.rfind("A Pos:", 0) == 0)
                return t.text;
        return std::string("(no A Pos)");
    };
    const std::string shown = waveText();
    ASSERT_NE(OpenListing(), nullptr);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(listText(), shown);
        ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
        QApplication::processEvents();
        EXPECT_EQ(waveText(), shown);
        EXPECT_EQ(Doc().GetBars().GetBarPosition(a), p);
        ASSERT_TRUE(Trigger(ID_LISTING_DISPLAY));
        QApplication::processEvents();
    }
}

// Counts the paints of a widget while it lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& w) : m_widget(w) { w.installEventFilter(this); }
    ~PaintCount() override { m_widget.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget& m_widget;
};

// The top pane's read-out that starts with a label, "(no <label>)" when none does.
std::string WaveReadout(CWaveSplitFrame& w, const std::string& label)
{
    for (const TopPaneReadout& r : w.TopPane()->Readouts())
        if (r.text.rfind(label, 0) == 0)
            return r.text;
    return "(no " + label + ")";
}

std::string ListReadout(CListSplitFrame& w, const std::string& label)
{
    for (const ListTopText& t : w.TopPane()->Texts())
        if (t.text.rfind(label, 0) == 0)
            return t.text;
    return "(no " + label + ")";
}

// Every way of placing a bar puts it on one whole sample, and every window reads that number:
// the waveform's read-out, the listing's, the document's (which the navigator, the statistics
// and the exports draw from) and the saved project file.
TEST_F(WaveWindowRoad, EveryWayOfPlacingABarGivesOneWholePositionInEveryWindowAndTheFile)
{
    plat::CProfile().WriteInt("WaveAutoClose", "auto", 0);  // no snap to an edge
    ASSERT_NE(OpenListing(), nullptr);
    ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
    QApplication::processEvents();
    CWaveView& view = View();
    const int a = BarNamed("A");
    ASSERT_GT(a, 0);
    auto drag = [&](int zoomOutSteps) {
        return [&, zoomOutSteps]() {
            for (int i = 0; i < zoomOutSteps; ++i)
                EXPECT_TRUE(Trigger(kFrameCmdZoomOut));
            QApplication::processEvents();
            view.SetCenterPosition(Doc().GetBars().GetBarPosition(a));
            const int x = static_cast<int>(view.PositionToPixel(Doc().GetBars().GetBarPosition(a)));
            const int y = WaveRowPoint(m_row).y();
            QWidget* port = view.viewport();
            QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            for (int dx = 5; dx <= 33; dx += 7)
                QTest::mouseMove(port, QPoint(x - dx, y));
            QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(x - 33, y));
            return a;
        };
    };
    auto atCentreAfterScrolling = [&](int steps) {
        return [&, steps]() {
            for (int i = 0; i < steps; ++i)
                view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QApplication::processEvents();
            EXPECT_NE(View().GetCenterPosition(), std::floor(View().GetCenterPosition())) << "a centre on a sample";
            PaintCount painted(*WaveWindow()->TopPane());
            Key(Qt::Key_A, Qt::ControlModifier);  // Place A at the centre
            QApplication::processEvents();
            EXPECT_GT(painted.count, 0) << "the read-outs still show where A was";
            return a;
        };
    };
    struct Writer {
        const char* what;
        std::function<int()> place;  // places a bar; its index
    };
    const Writer writers[] = {
        {"a drag, a pixel under a sample", drag(0)},
        {"a drag, a pixel over several samples", drag(4)},
        {"the keys: A, then Right", [&] {
             EXPECT_TRUE(Trigger(kFrameCmdGoToA));
             const double before = Doc().GetBars().GetBarPosition(a);
             view.setFocus();
             QTest::keyClick(view.viewport(), Qt::Key_Right);
             EXPECT_NE(Doc().GetBars().GetBarPosition(a), before) << "Right did not move bar A";
             return a;
         }},
        {"Place A at the centre after F5, F10 and eleven scroll arrows", [&] {
             EXPECT_TRUE(RunOnce());
             Key(Qt::Key_F10);
             QApplication::processEvents();
             return atCentreAfterScrolling(11)();
         }},
        {"Place A at the centre after three scroll arrows, zoomed in", [&] {
             for (int i = 0; i < 6; ++i)
                 EXPECT_TRUE(Trigger(kFrameCmdZoomIn));
             return atCentreAfterScrolling(3)();
         }},
        {"the Add Bar dialog with a time between two samples", [&] {
             plat::CProfile().WriteInt("AreaDataMode", "IndexMode", 1);  // positions typed as times
             const double period = Doc().ComputeSamplePeriod();
             const std::string typed = std::to_string(static_cast<int>(std::lround(12.5 * period * 1e9))) + ".0ns";
             auto answered = velmora_test::AnswerModal<CAddBarDlg>([typed](CAddBarDlg& dlg) {
                 dlg.NameBox()->setText("Q");
                 dlg.PositionBox()->setText(QString::fromStdString(typed));
                 dlg.accept();
             });
             EXPECT_TRUE(Trigger(kAddBarCommand));
             EXPECT_TRUE(answered.Answered());
             plat::CProfile().WriteInt("AreaDataMode", "IndexMode", CBarList::kIndexModeSamples);
             return BarNamed("Q");
         }},
        {"a capture of another depth moves A and B with T", [&] {
             // A bar a project of elsewhere left between two samples.
             Doc().GetBars().SetBarPosition(a, Doc().GetBars().GetBarPosition(a) + 0.5);
             QComboBox* box = Frame().Toolbars().RamSizeBox();
             const int index = box->currentIndex() == 1 ? 0 : 1;
             box->setCurrentIndex(index);
             emit box->activated(index);
             EXPECT_TRUE(RunOnce());
             return a;
         }},
    };
    int n = 0;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        ActivateFrame();
        ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
        QApplication::processEvents();
        const int bar = w.place();
        QApplication::processEvents();
        ASSERT_GT(bar, 0);
        const double p = Doc().GetBars().GetBarPosition(bar);
        EXPECT_EQ(p, std::floor(p)) << "the bar stands between two samples: " << p;
        // Box 1 of both windows shows the placed bar.
        const std::string name = Doc().GetBars().GetBarName(bar);
        if (WaveWindow()->TopPane()->GetBoxBar(1) != bar) {
            auto chosen = AnswerBar(name);
            ClickTopPane(TopPaneBoxPoint(1));
            EXPECT_TRUE(chosen.Answered());
        }
        const std::string shown = WaveReadout(*WaveWindow(), name + " Pos:");
        ASSERT_TRUE(Trigger(ID_LISTING_DISPLAY));
        QApplication::processEvents();
        if (ListWindow()->TopPane()->GetBoxBar(1) != bar) {
            auto chosen = AnswerBar(name);
            ClickListTop(ListTopBoxPoint(1));
            EXPECT_TRUE(chosen.Answered());
        }
        EXPECT_EQ(ListReadout(*ListWindow(), name + " Pos:"), shown);
        const std::string path = Folder() + "/bars" + std::to_string(n++) + ".qvs";
        ASSERT_TRUE(Doc().OnSaveDocument(path));
        CVelmoraDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(path));
        EXPECT_EQ(saved.GetBars().GetBarPosition(bar), p);
    }
}

// The Display Range's end counts the view's extra divisions at its right edge as samples, with
// w the client width: none below 100 pixels, else (w mod 50) / (w / 50).
TEST_F(WaveWindowRoad, TheDisplayRangeEndsWithTheExtraDivisionsOfTheClientWidth)
{
    CWaveView& view = View();
    // A whole number of samples per division, so that the read-out's numbers are whole.
    ASSERT_EQ(view.GetSamplesPerTick(), std::floor(view.GetSamplesPerTick()));
    view.SetCenterPosition(static_cast<double>(Doc().GetRecordLength()) / 2);
    struct Case {
        int width;
        int extra;
    };
    const Case cases[] = {{99, 0}, {100, 0}, {149, 24}, {150, 0}, {1023, 1}, {1049, 2}, {1366, 0}, {1920, 0}};
    Frame().resize(2300, 900);
    QApplication::processEvents();
    // The split between the signal tree and the waveform moved as a person drags it.
    CBiSplitterWnd* split = WaveWindow()->TreeSplitter();
    ASSERT_NE(split, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        for (int i = 0; i < 6 && view.GetClientWidth() != c.width; ++i) {
            split->SetSplitPos(split->GetSplitPos() + view.GetClientWidth() - c.width);
            QApplication::processEvents();
        }
        ASSERT_EQ(view.GetClientWidth(), c.width);
        EXPECT_EQ(view.GetExtraTicks(), c.extra);
        WaveWindow()->TopPane()->Layout();
        const std::string text = WaveReadout(*WaveWindow(), "Display Range:");
        const size_t tilde = text.find(" ~ ");
        ASSERT_NE(tilde, std::string::npos) << text;
        const double start = QString::fromStdString(text.substr(14, tilde - 14)).toDouble();
        const double end = QString::fromStdString(text.substr(tilde + 3)).toDouble();
        const double s = view.GetSamplesPerTick();
        EXPECT_DOUBLE_EQ(end - start, view.GetDivisionCount() * s + c.extra) << text;
    }
}

// The selected row dragged in the signal tree moves below the row it is dropped on, also when
// the drag's moves came as one (they queue up while the windows redraw). A drag begins only on
// the row already selected: the first click selects it.
TEST_F(WaveWindowRoad, TheSelectedRowDraggedWithMovesThatCameAsOneMoves)
{
    CSignalTreeCtrl* tree = SignalTree();
    ASSERT_NE(tree, nullptr);
    auto send = [tree](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, tree->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(tree, &e);
    };
    for (const bool oneMove : {false, true}) {
        SCOPED_TRACE(oneMove ? "one move" : "two moves");
        const int from = RowOfChannel(Doc(), oneMove ? 1 : 3), onto = RowOfChannel(Doc(), 6);
        ASSERT_GE(from, 0);
        ASSERT_GT(onto, from);
        CViewItem* dragged = Doc().GetViewItem(from);
        QRect start, target;
        ASSERT_TRUE(tree->GetItemRect(dragged->GetTreeItem(), start, true));
        ASSERT_TRUE(tree->GetItemRect(Doc().GetViewItem(onto)->GetTreeItem(), target, false));
        const QPoint drop(target.left() + 30, target.bottom() - 2);  // the lower half: after that row
        send(QEvent::MouseButtonPress, start.center(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start.center(), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_EQ(Doc().GetSelectedRow(), from);
        send(QEvent::MouseButtonPress, start.center(), Qt::LeftButton, Qt::LeftButton);
        if (!oneMove)
            send(QEvent::MouseMove, start.center() + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(Doc().GetViewItem(onto), dragged) << "the row did not move";
        EXPECT_EQ(Doc().GetSelectedRow(), onto);
    }
}

// The rows menu's colours of a bus: one record's colour, and a colour rule.
TEST_F(WaveWindowRoad, TheRowsMenuColoursABusRecordAndAddsAColourRule)
{
    const int busRow = MakeBus();
    ASSERT_GE(busRow, 0);
    CBusDataItem* bus = BusOfRow(busRow);
    ASSERT_NE(bus, nullptr);
    SelectRow(busRow);
    const QPoint at = WaveRowPoint(busRow);

    const int marks = bus->GetDataMarkCount();
    {
        auto answered = AnswerColour(QColor(250, 10, 10));
        RowsMenuAt(at, kViewCmdBusSingleDataColor);
        EXPECT_TRUE(answered.Answered());
    }
    EXPECT_EQ(bus->GetDataMarkCount(), marks + 1);

    const int rules = bus->GetFlagRuleCount();
    {
        auto answered = velmora_test::AnswerModal<CBusDataColorDlg>([](CBusDataColorDlg& dlg) {
            dlg.ConditionBox()->setCurrentIndex(0);
            dlg.MinimumEdit()->setText("3");
            dlg.accept();
        });
        RowsMenuAt(at, kViewCmdBusDataColor);
        EXPECT_TRUE(answered.Answered());
    }
    ASSERT_EQ(bus->GetFlagRuleCount(), rules + 1);
    int condition = -1;
    int64_t minimum = 0, maximum = 0;
    uint32_t colour = 0;
    ASSERT_TRUE(bus->GetFlagRule(rules, condition, minimum, maximum, colour));
    EXPECT_EQ(condition, 0);
    EXPECT_EQ(minimum, 3);
}

// The three ways to the Select Bar dialog: the label strip's double-click selects the bar,
// Go To More centres on it, Place More moves it to the clicked poin
TEST_F(WaveWindowRoad, TheSelectBarDialogOpensFromTheLabelsGoToMoreAndPlaceMore)
{
    const int a = BarNamed("A"), b = BarNamed("B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    {
        auto answered = AnswerBar("B");
        DoubleClickWave(QPoint(View().viewport()->width() / 3, 10));
        EXPECT_TRUE(answered.Answered());
        EXPECT_EQ(View().GetSelectedBar(), b);
    }
    {
        Doc().GetBars().SetBarPosition(b, Doc().GetRecordLength() / 5);
        auto answered = AnswerBar("B");
        EXPECT_TRUE(Trigger(kFrameCmdGoToMore));
        EXPECT_TRUE(answered.Answered());
        EXPECT_NEAR(View().GetCenterPosition(), Doc().GetBars().GetBarPosition(b), 2.0);
    }
    {
        QPoint at = WaveRowPoint(m_row);
        at.setX(View().viewport()->width() / 4);
        const double target = View().PixelToPosition(at.x());
        auto answered = AnswerBar("A");
        RowsMenuAt(at, kViewCmdPlaceMore);
        EXPECT_TRUE(answered.Answered());
        EXPECT_NEAR(Doc().GetBars().GetBarPosition(a), target, View().PixelToPosition(at.x() + 2) - target + 1);
    }
}

// The top pane's five boxes: the first two choose one bar, the other three a pair.
TEST_F(WaveWindowRoad, TheTopPaneBoxesChooseTheirBarsInTheSelectBarDialogs)
{
    CCTopPaneView* top = WaveWindow()->TopPane();
    ASSERT_NE(top, nullptr);
    const int b = BarNamed("B"), a = BarNamed("A");
    for (int box = 1; box <= 2; ++box) {
        SCOPED_TRACE(box);
        const QPoint at = TopPaneBoxPoint(box);
        ASSERT_GE(at.x(), 0);
        const int chosen = box == 1 ? b : a;
        auto answered = AnswerBar(box == 1 ? "B" : "A");
        ClickTopPane(at);
        EXPECT_TRUE(answered.Answered());
        EXPECT_EQ(top->GetBoxBar(box), chosen);
    }
    for (int box = 3; box <= 5; ++box) {
        SCOPED_TRACE(box);
        const QPoint at = TopPaneBoxPoint(box);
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
        ClickTopPane(at);
        EXPECT_TRUE(answered.Answered());
        int shownFirst = -1, shownSecond = -1;
        top->GetBoxPair(box, shownFirst, shownSecond);
        EXPECT_EQ(shownFirst, b);
        EXPECT_EQ(shownFirst, first);
        EXPECT_EQ(shownSecond, second);
        EXPECT_NE(shownSecond, b);
    }
}

// The rows menu shows the main frame's shortcuts of Find, Normal, Show all Data and Previous Zoom.
TEST_F(WaveWindowRoad, TheRowsMenuShowsTheFramesShortcutTexts)
{
    const std::pair<unsigned, unsigned> entries[] = {{kViewCmdFindData, kFrameFindCommand},
                                                     {kViewCmdNormalMode, kFrameNormalCommand},
                                                     {kViewCmdShowAllData, kFrameShowAllCommand},
                                                     {kViewCmdPreviousZoom, kFramePreviousZoomCommand}};
    const std::map<unsigned, std::string> texts = RowsMenuAt(WaveRowPoint(m_row), 0);
    for (const auto& [entry, command] : entries) {
        SCOPED_TRACE(entry);
        const std::string key = Frame().GetShortcutText(command);
        ASSERT_FALSE(key.empty());
        ASSERT_TRUE(texts.count(entry));
        const std::string& text = texts.at(entry);
        EXPECT_EQ(text.substr(text.find('\t') == std::string::npos ? text.size() : text.find('\t')), "\t" + key);
    }
}

// Enter in a toolbar box takes the text a person typed there. The box holds the keyboard focus
// itself (its edit part hands the focus on to it) and passes the keys on to its edit, so the keys
// arrive at the box; each text is one the box's list does not hold.
TEST_F(WaveWindowRoad, EnterInAToolbarBoxTakesTheTypedText)
{
    plat::CProfile().WriteInt("Setting", "UseFontSize", 1);  // the font size box takes sizes
    CMainToolbars& bars = Frame().Toolbars();
    CVelmoraDoc& d = Doc();
    struct Case {
        const char* what;
        QComboBox* box;
        const char* typed;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the zoom box, a percentage", bars.ZoomBox(), "50",
         [&] { EXPECT_DOUBLE_EQ(d.GetParam().GetZoomScale(), 2.0); }},
        {"the rate box", bars.RateBox(), "30MHz",
         [&] { EXPECT_EQ(d.GetParam().GetSamplingFrequency(), 30000000.0); }},
        {"the trigger position box", bars.TriggerPosBox(), "35",
         [&] { EXPECT_EQ(bars.TriggerPosBox()->currentText().toStdString(), "35%"); }},
        {"the page box", bars.TriggerPageBox(), "6", [&] { EXPECT_EQ(d.GetParam().GetTriggerPage(), 6); }},
        {"the count box", bars.TriggerCountBox(), "6", [&] { EXPECT_EQ(d.GetParam().GetTriggerCount(), 6); }},
        {"the height box", bars.HeightBox(), "33",
         [&] { EXPECT_EQ(plat::CProfile().GetInt("Setting", "ItemHeight", 0), 33); }},
        {"the font size box", bars.FontSizeBox(), "13", [&] { EXPECT_EQ(d.GetFontSize(), 13); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.box, nullptr);
        Frame().UpdateCommandStates();
        ASSERT_TRUE(c.box->isEnabled());
        ASSERT_EQ(c.box->findText(QString::fromLatin1(c.typed)), -1) << "a text of the list";
        ASSERT_EQ(c.box->lineEdit()->focusProxy(), c.box) << "the box keeps the focus";
        c.box->lineEdit()->selectAll();
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        ASSERT_EQ(c.box->currentText().toStdString(), c.typed);
        QTest::keyClick(c.box, Qt::Key_Return);
        QApplication::processEvents();
        c.check();
    }
}

// A zoom picked from the toolbar's list is kept for Previous Zoom, which then brings the former back.
TEST_F(WaveWindowRoad, PreviousZoomFollowsAZoomPickedFromTheToolbarList)
{
    QComboBox* box = nullptr;
    for (QComboBox* c : Frame().findChildren<QComboBox*>())
        if (c->count() == 28)
            box = c;
    ASSERT_NE(box, nullptr);
    const double before = Doc().GetParam().GetZoomScale();
    const int index = before == 1000 ? 17 : 18;  // 500 or 1000 samples per division
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Doc().GetParam().GetZoomScale(), index == 17 ? 500 : 1000);
    Frame().UpdateCommandStates();
    QAction* previous = ActionOf(kFrameCmdPreviousZoom);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_TRUE(Trigger(kFrameCmdPreviousZoom));
    EXPECT_DOUBLE_EQ(Doc().GetParam().GetZoomScale(), before);
}

// "Adjust display to Ds-Dp range" is remembered: Show all Data then fits Ds to Dp, until the
// toolbar's "Show all wave" shows the whole record again.
TEST_F(WaveWindowRoad, ShowAllDataKeepsTheDsDpRangeModeUntilShowAllWave)
{
    const double length = static_cast<double>(Doc().GetRecordLength());
    Doc().GetBars().SetBarPosition(3, length / 10);
    Doc().GetBars().SetBarPosition(4, length / 5);
    ASSERT_TRUE(Trigger(kFrameCmdDsDpRange));
    const double rangeZoom = Doc().GetParam().GetZoomScale();
    ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    ASSERT_NE(Doc().GetParam().GetZoomScale(), rangeZoom);
    ASSERT_TRUE(Trigger(kFrameCmdShowAllData));
    EXPECT_DOUBLE_EQ(Doc().GetParam().GetZoomScale(), rangeZoom);
    ASSERT_TRUE(Trigger(kFrameCmdShowAllWave));
    EXPECT_GT(Doc().GetParam().GetZoomScale(), rangeZoom * 2);
}

// Esc in the waveform window asks a running export of its document to stop.
TEST_F(WaveWindowRoad, EscAsksTheExportToStop)
{
    Doc().m_bExportCancel = false;
    View().setFocus();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Doc().m_bExportCancel.load());
}

// Capture Window with the screen-capture tool running: the tool comes to the front, no second
// one starts.
TEST_F(WaveWindowRoad, CaptureWindowBringsARunningToolToTheFront)
{
    const velmora_test::ToolNamesTurn turn;
    const QString tool = QString::fromStdString(Folder()) + "/Grabwell";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(velmora_test::ToolStandIn()), tool));
    QProcess running;
    running.start(tool, {"30"});
    ASSERT_TRUE(running.waitForStarted(3000));
    std::vector<int64_t> raised;
    Program().App().SetWindowRaiser([&raised](int64_t pid) {
        raised.push_back(pid);
        return true;
    });
    EXPECT_TRUE(Trigger(kFrameCmdCaptureWindow));
    EXPECT_EQ(raised, std::vector<int64_t>{running.processId()});
    EXPECT_FALSE(CCaptureTool::IsRunning());
    running.kill();
    running.waitForFinished(3000);
}

// Capture Window with the tool running but none of its windows found (a tool without any): the
// window system's answer (an X server of the case's own) is not taken for a success, the
// command says so.
TEST_F(WaveWindowRoad, CaptureWindowSaysSoWhenNoWindowOfTheToolCameForward)
{
    const velmora_test::OwnXServer x;
    ASSERT_TRUE(x.Started()) << x.Error();
    const velmora_test::ToolNamesTurn turn;
    const QString tool = QString::fromStdString(Folder()) + "/Grabwell";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(velmora_test::ToolStandIn()), tool));
    QProcess running;
    running.start(tool, {"30"});
    ASSERT_TRUE(running.waitForStarted(3000));
    Trigger(kFrameCmdCaptureWindow);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Find Window Error");
    running.kill();
    running.waitForFinished(3000);
}

// Every hook of the window's panes is served by the program.
TEST_F(WaveWindowRoad, ThePanesOfTheProgramsWindowHaveEveryHook)
{
    const WaveFramePanes& p = WaveWindow()->Panes();
    EXPECT_NE(p.sources.main, nullptr);
    EXPECT_NE(p.sources.contrast, nullptr);
    EXPECT_NE(p.sources.dso, nullptr);
    const std::pair<const char*, bool> hooks[] = {
        {"chooseBar", bool(p.choosers.chooseBar)},
        {"chooseBarPair", bool(p.choosers.chooseBarPair)},
        {"saveModified", bool(p.saveModified)},
        {"addChannelDialog", bool(p.treeServices.addChannelDialog)},
        {"busPropertyDialog", bool(p.treeServices.busPropertyDialog)},
        {"showBusModuleView", bool(p.treeServices.showBusModuleView)},
        {"contrastChannelsChanged", bool(p.treeServices.contrastChannelsChanged)},
        {"contrastRowsRemoved", bool(p.treeServices.contrastRowsRemoved)},
        {"refreshContrast", bool(p.treeServices.refreshContrast)},
        {"dsoCommand", bool(p.treeServices.dsoCommand)},
        {"shortcutText", bool(p.treeServices.shortcutText)},
        {"inRunningContrast", bool(p.buttonServices.inRunningContrast)},
        {"busChannelsOk", bool(p.buttonServices.busChannelsOk)},
        {"busFilterDialog", bool(p.buttonServices.busFilterDialog)},
        {"signalFilterDialog", bool(p.buttonServices.signalFilterDialog)},
        {"channelTriggerDialog", bool(p.buttonServices.channelTriggerDialog)},
        {"busTriggerSheet", bool(p.buttonServices.busTriggerSheet)},
        {"triggerPropertyDialog", bool(p.buttonServices.triggerPropertyDialog)},
        {"chooseRowColor", bool(p.buttonServices.chooseRowColor)},
        {"frameKey", bool(p.buttonServices.frameKey)},
    };
    for (const auto& [name, set] : hooks)
        EXPECT_TRUE(set) << name << " is not served";
}

// The keys A and B in the Trigger and Filter panes go to the bars as in the waveform.
TEST_F(WaveWindowRoad, TheButtonPanesKeysGoToTheBars)
{
    const double length = static_cast<double>(Doc().GetRecordLength());
    Doc().GetBars().SetBarPosition(BarNamed("A"), length / 5);
    Doc().GetBars().SetBarPosition(BarNamed("B"), length * 3 / 5);
    QWidget* panes[] = {WaveWindow()->TriggerPane(), WaveWindow()->FilterPane()};
    for (QWidget* pane : panes) {
        ASSERT_NE(pane, nullptr);
        QTest::keyClick(pane, Qt::Key_A);
        EXPECT_NEAR(View().GetCenterPosition(), length / 5, 2.0);
        QTest::keyClick(pane, Qt::Key_B);
        EXPECT_NEAR(View().GetCenterPosition(), length * 3 / 5, 2.0);
    }
}

// The Waveform Display Mode command is known to the panes while it runs (the tree form keeps
// its layout for the hints it sends).
TEST_F(WaveWindowRoad, TheDisplayModeCommandIsKnownToThePanesWhileItRuns)
{
    struct Probe : CDocView {
        std::vector<unsigned> commands;
        DocViewKind GetViewKind() const override { return DocViewKind::Other; }
        void OnUpdate(CDocView*, int, const CViewHint*) override { commands.push_back(CTreeForm::CurrentCommand()); }
    } probe;
    Doc().AddView(&probe);
    EXPECT_TRUE(Trigger(ID_DISPLAY_MODE_BUTTON));
    Doc().RemoveView(&probe);
    ASSERT_FALSE(probe.commands.empty());
    for (unsigned id : probe.commands)
        EXPECT_EQ(id, CTreeForm::kDisplayModeCommand);
    EXPECT_EQ(CTreeForm::CurrentCommand(), 0u);
}

// File > Print as the program prints: the page's read-out block, waveform and signal table do
// not overlap.
TEST_F(WaveWindowRoad, APrintedPageKeepsItsBlocksApart)
{
    const QString file = QString::fromStdString(Folder()) + "/page.pdf";
    auto answered = velmora_test::AnswerModal<QPrintDialog>([file](QPrintDialog& dlg) {
        if (auto* name = dlg.findChild<QLineEdit*>("filename"))
            name->setText(file);
        dlg.printer()->setOutputFileName(file);
        dlg.accept();
    });
    ASSERT_TRUE(Trigger(kFrameCmdPrint));
    EXPECT_TRUE(answered.Answered());
    ASSERT_TRUE(QFile::exists(file));
    QProcess text;
    text.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // Word boxes of the page ("<word xMin=... yMin=... xMax=... yMax=...>text</word>").
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    double readoutBottom = 0, tableTop = 1e9, rulerTop = 1e9;
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured(5);
        const double top = m.captured(2).toDouble(), bottom = m.captured(4).toDouble();
        if (w.startsWith("Total:") || w.startsWith("Compr-Rate:") || w.startsWith("Scale:"))
            readoutBottom = std::max(readoutBottom, bottom);
        if (w == "Bus/Signal" || w.startsWith("--"))
            tableTop = std::min(tableTop, top);
        if (w.endsWith("ms") && w.startsWith("-"))
            rulerTop = std::min(rulerTop, top);
    }
    ASSERT_GT(readoutBottom, 0) << out.toStdString();
    ASSERT_LT(tableTop, 1e9) << out.toStdString();
    EXPECT_LT(readoutBottom, tableTop);
    // The time ruler's texts, when they are apart enough to be read as words.
    if (rulerTop < 1e9) {
        EXPECT_LT(readoutBottom, rulerTop);
    }
}

// The pages of a printed PDF file, -1 when it cannot be read.
int PdfPageCount(const QString& file)
{
    QProcess info;
    info.start("pdfinfo", {file});
    if (!info.waitForFinished(30000))
        return -1;
    const QRegularExpression pages(R"(Pages:\s+(\d+))");
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Print chooses its range in the dialog, and the file holds those pages: all of them (the
// record's pages at the view's zoom), the current page alone, or the typed pages; a record that
// fits one page prints one.
TEST_F(WaveWindowRoad, APrintHoldsThePagesOfTheChosenRange)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    const int pages = View().GetPrintPageCount();
    ASSERT_GE(pages, 4);
    struct Case {
        const char* what;
        const char* button;  // the range's choice in the dialog
        int from, to;
        int zoomOut;  // zoom-out steps before the print
        int expected;
    };
    const Case cases[] = {
        {"all pages", "printAll", 0, 0, 0, pages},
        {"the current page", "printCurrentPage", 0, 0, 0, 1},
        {"the current page as the dialog offers it again", nullptr, 0, 0, 0, 1},
        {"pages 2 to 3", "printRange", 2, 3, 0, 2},
        {"all pages again after the current page", "printAll", 0, 0, 0, pages},
        {"a record that fits one page", "printCurrentPage", 0, 0, 8, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.zoomOut; ++i)
            ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
        const QString file = QString::fromStdString(Folder()) + QString("/range%1.pdf").arg(n++);
        std::string shownChoice;
        auto answered = velmora_test::AnswerModal<QPrintDialog>([&](QPrintDialog& dlg) {
            if (auto* name = dlg.findChild<QLineEdit*>("filename"))
                name->setText(file);
            dlg.printer()->setOutputFileName(file);
            if (c.button) {
                auto* choice = dlg.findChild<QAbstractButton*>(c.button);
                ASSERT_NE(choice, nullptr);
                if (choice->isEnabled())
                    choice->click();
            }
            if (c.from > 0) {
                dlg.findChild<QSpinBox*>("from")->setValue(c.from);
                dlg.findChild<QSpinBox*>("to")->setValue(c.to);
            }
            for (const char* b : {"printAll", "printRange", "printCurrentPage"})
                if (auto* r = dlg.findChild<QAbstractButton*>(b); r && r->isChecked())
                    shownChoice = b;
            dlg.accept();
        });
        ASSERT_TRUE(Trigger(kFrameCmdPrint));
        EXPECT_TRUE(answered.Answered());
        EXPECT_EQ(shownChoice, c.button ? c.button : "printCurrentPage");
        EXPECT_EQ(PdfPageCount(file), c.expected);
    }
}

// A printed page carries its Display Range whole, also where its text is longer than the column
// it stands in (times with their units, pages far from the record's start).
TEST_F(WaveWindowRoad, PrintedPagesCarryTheirReadOutsWhole)
{
    plat::CProfile().WriteInt("AreaDataMode", "IndexMode", 1);  // times
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    const QString file = QString::fromStdString(Folder()) + "/whole.pdf";
    auto answered = velmora_test::AnswerModal<QPrintDialog>([&](QPrintDialog& dlg) {
        if (auto* name = dlg.findChild<QLineEdit*>("filename"))
            name->setText(file);
        dlg.printer()->setOutputFileName(file);
        dlg.findChild<QAbstractButton*>("printAll")->click();
        dlg.accept();
    });
    ASSERT_TRUE(Trigger(kFrameCmdPrint));
    ASSERT_TRUE(answered.Answered());
    QProcess text;
    text.start("pdftotext", {"-layout", file, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpression range(R"(Display Range:(\S+) ~ (\S+))");
    int found = 0;
    for (auto it = range.globalMatch(out); it.hasNext(); ++found) {
        const QRegularExpressionMatch m = it.next();
        SCOPED_TRACE(m.captured(0).toStdString());
        EXPECT_FALSE(m.captured(0).contains("..."));
        EXPECT_TRUE(m.captured(2).endsWith("s")) << "the end is cut";
    }
    EXPECT_EQ(found, PdfPageCount(file)) << out.toStdString();
}

// Print Preview shows the pages of the range the last print chose; its Print closes it and prints
// as Print does: through the print dialog with "Current Page", in the range chosen there.
TEST_F(WaveWindowRoad, PrintPreviewShowsTheChosenRangeAndItsPrintAsksForTheRange)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    const int pages = View().GetPrintPageCount();
    ASSERT_GE(pages, 4);
    struct Case {
        const char* what;
        const char* last;  // the range the print before chose
        int shown;         // the pages the preview shows
        const char* then;  // the range chosen after the preview's Print
        int printed;
    };
    const Case cases[] = {
        {"the current page, then all pages", "printCurrentPage", 1, "printAll", pages},
        {"all pages, then the current page", "printAll", pages, "printCurrentPage", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printTo = [](const QString& file, const char* choice) {
            return velmora_test::AnswerModal<QPrintDialog>([file, choice](QPrintDialog& dlg) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    EXPECT_FALSE(qobject_cast<QPrintPreviewDialog*>(w) && w->isVisible())
                        << "the print dialog came over the preview";
                auto* current = dlg.findChild<QAbstractButton*>("printCurrentPage");
                ASSERT_TRUE(current && !current->isHidden()) << "not the print dialog with Current Page";
                if (auto* name = dlg.findChild<QLineEdit*>("filename"))
                    name->setText(file);
                dlg.printer()->setOutputFileName(file);
                dlg.findChild<QAbstractButton*>(choice)->click();
                dlg.accept();
            });
        };
        const QString before = QString::fromStdString(Folder()) + QString("/before%1.pdf").arg(n);
        {
            auto chosen = printTo(before, c.last);
            ASSERT_TRUE(Trigger(kFrameCmdPrint));
            ASSERT_TRUE(chosen.Answered());
        }
        const QString file = QString::fromStdString(Folder()) + QString("/preview%1.pdf").arg(n++);
        int shown = -1;
        auto previewed = velmora_test::AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& dlg) {
            auto* widget = dlg.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(widget, nullptr);
            shown = widget->pageCount();
            for (QAction* a : dlg.findChildren<QAction*>())
                if (a->text() == QPrintPreviewDialog::tr("Print")) {
                    a->trigger();
                    return;
                }
            ADD_FAILURE() << "the preview has no Print";
        });
        auto chosen = printTo(file, c.then);
        ASSERT_TRUE(Trigger(kFrameCmdPrintPreview));
        EXPECT_TRUE(previewed.Answered());
        EXPECT_TRUE(chosen.Answered());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(PdfPageCount(file), c.printed);
    }
}

// Ctrl+P, "Current Page", Cancel: the next Print Preview shows every page, and the next print
// dialog opens on "Current Page" again.
TEST_F(WaveWindowRoad, ACancelledPrintLeavesThePreviewsRange)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    const int pages = View().GetPrintPageCount();
    ASSERT_GE(pages, 4);
    auto cancelled = velmora_test::AnswerModal<QPrintDialog>([](QPrintDialog& dlg) {
        dlg.findChild<QAbstractButton*>("printCurrentPage")->click();
        dlg.reject();
    });
    Trigger(kFrameCmdPrint);
    ASSERT_TRUE(cancelled.Answered());
    int shown = -1;
    auto previewed = velmora_test::AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& dlg) {
        if (auto* widget = dlg.findChild<QPrintPreviewWidget*>())
            shown = widget->pageCount();
        dlg.reject();
    });
    ASSERT_TRUE(Trigger(kFrameCmdPrintPreview));
    ASSERT_TRUE(previewed.Answered());
    EXPECT_EQ(shown, pages);
    bool currentAgain = false;
    auto reopened = velmora_test::AnswerModal<QPrintDialog>([&](QPrintDialog& dlg) {
        auto* current = dlg.findChild<QAbstractButton*>("printCurrentPage");
        currentAgain = current && current->isChecked();
        dlg.reject();
    });
    Trigger(kFrameCmdPrint);
    ASSERT_TRUE(reopened.Answered());
    EXPECT_TRUE(currentAgain);
}

// "Hide time of waveform" turned off on the captured channels: every span label lies where
// neither level line of its row runs (its glyphs clear of the line by a pixel), on rows of the
// program's own height.
TEST_F(WaveWindowRoad, SpanLabelsStayClearOfTheirTrace)
{
    const bool shown = View().IsIndexModeShow();
    ASSERT_TRUE(Trigger(ID_HIDE_TIME));
    ASSERT_NE(View().IsIndexModeShow(), shown);
    if (!View().IsIndexModeShow()) {
        ASSERT_TRUE(Trigger(ID_HIDE_TIME));
    }
    const QImage img = View().Render();
    int labelled = 0, crossed = 0;
    for (int r = 0; r < Doc().GetViewItemCount(); ++r) {
        const CViewItem* item = Doc().GetViewItem(r);
        plat::PRect rc;
        if (!item || item->IsBus() || !item->IsShown() || !View().GetRowRect(r, rc) || rc.bottom > img.height())
            continue;
        const QRgb line = qRgb(item->GetColor() & 0xFF, (item->GetColor() >> 8) & 0xFF, (item->GetColor() >> 16) & 0xFF);
        for (int x = 1; x + 1 < img.width(); ++x) {
            // A column where a level line runs (an edge column is left out: it crosses the row).
            const bool high = img.pixel(x, rc.top + 3) == line && img.pixel(x - 1, rc.top + 3) == line &&
                              img.pixel(x + 1, rc.top + 3) == line;
            const bool low = img.pixel(x, rc.bottom - 3) == line && img.pixel(x - 1, rc.bottom - 3) == line &&
                             img.pixel(x + 1, rc.bottom - 3) == line;
            if (high == low)
                continue;
            for (int y = rc.top; y < rc.bottom; ++y) {
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    continue;
                ++labelled;
                crossed += high ? (y >= rc.top + 2 && y <= rc.top + 5) : (y >= rc.bottom - 4 && y <= rc.bottom - 2);
            }
        }
    }
    EXPECT_GT(labelled, 0) << "no span label on the captured rows";
    EXPECT_EQ(crossed, 0);
}

// Two captures compared with synchronised scrolling: the compared one follows the moves and
// the zoom of the other.
TEST_F(WaveWindowRoad, TheComparedCaptureFollowsTheWaveformsMovesAndZoom)
{
    CFrameDocument* first = ActiveDocument();
    CFrameDocument* second = NewDocument();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(RunOnce());
    CContrastDocList& list = Frame().Contrast().DocList();
    list.SetBasicDoc(&first->GetDoc());
    list.SetContrastDoc(&second->GetDoc());
    list.SetSyncScroll(true);
    Frame().findChild<QMdiArea*>()->setActiveSubWindow(WaveWindow(first));
    QApplication::processEvents();
    ASSERT_EQ(ActiveDocument(), first);
    CWaveView* moved = WaveViewOf(first);
    CWaveView* partner = WaveViewOf(second);
    moved->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(moved, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_NE(moved->GetCenterPosition(), 0);
    EXPECT_EQ(partner->GetCenterPosition(), std::trunc(moved->GetCenterPosition()));
    ASSERT_TRUE(Trigger(kFrameCmdZoomIn));
    EXPECT_EQ(second->GetDoc().GetParam().GetZoomScale(), first->GetDoc().GetParam().GetZoomScale());
}

// During a repetitive run the frame's moving keys leave the waveform alone: Down and Up select
// no other row, Home and End do not jump to the ends of the record; after the run they do.
TEST_F(WaveWindowRoad, TheMovingKeysMoveNothingDuringARun)
{
    CFrameDocument* doc = ActiveDocument();
    const int selected = Doc().GetSelectedRow();
    ASSERT_GE(selected, 0);
    const double length = Doc().GetRecordLength();
    View().setFocus();
    ASSERT_TRUE(Trigger(ID_REPETITIVE_RUN));
    ASSERT_TRUE(plat::WaitPumping([&] { return doc->IsRunning(); }, 5000));
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Home, Qt::Key_End}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Key(key);
        QApplication::processEvents();
        EXPECT_EQ(Doc().GetSelectedRow(), selected);
        const double half = View().GetHalfScreenSamples();
        EXPECT_GT(View().GetCenterPosition(), half + 1) << "at the start";
        EXPECT_LT(View().GetCenterPosition(), length - half - 1) << "at the end";
    }
    ASSERT_TRUE(Trigger(ID_STOP));
    ASSERT_TRUE(WaitIdle(*doc));

    View().setFocus();
    Key(Qt::Key_Home);
    QApplication::processEvents();
    EXPECT_LT(View().GetCenterPosition(), View().GetHalfScreenSamples() + 1) << "Home goes to the start after the run";
}

}  // namespace
}  // namespace velmora_road
