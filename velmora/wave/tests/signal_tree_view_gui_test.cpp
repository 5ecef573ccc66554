// What a person sees of the signal tree and does with the mouse: the label
// texts, the painted bands and drop marker, the clicks that build the
// selection, dragging rows, renaming, and scrolling in step with the
// waveform view.
#include "tree_fixture.h"

#include "wave_view.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace velmora;
using treetest::TreeFixture;

namespace {

// The trigger module's rows: input on unit channel 3, output on unit channel 4.
void SetTriggerModule(TreeFixture& f, bool on)
{
    // Rows 3 and 4 must already exist, because their ids are what gets stored. The ids are written
    // even when the module is off, so an off case shows that the flag alone decides whether the
    // tags appear.
    CParamClass& p = f.doc->GetParam();
    p.SetTriggerModuleActive(on);
    p.SetTcInItemId(f.Row(3)->GetId());
    p.SetTcOutItemId(f.Row(4)->GetId());
}

// Just the enable flag follows the argument. Mode, sync channel and the two used units are written
// either way, so a case without stacking still has the settings in place. Sync channel 5 is why
// row 5 is the one expected to show (SYNC).
void SetStacking(TreeFixture& f, bool on)
{
    CStackedUnits& s = f.doc->GetParam().GetStackedUnits();
    s.m_bEnabled = on ? 1 : 0;
    s.m_nMode = 2;
    s.m_nSyncChannel = 5;
    s.m_Units[0].m_bUsed = 1;
    s.m_Units[1].m_bUsed = 1;
}

plat::COLORREF PixelAt(const QImage& img, QPoint p)
{
    return wavetest::Pixel(img, p.x(), p.y());
}

// Delivers the event straight to the widget and returns after its handler has run, so a test can
// check the result on the next line. Because no window system is involved, the point may lie
// outside the widget, which the auto-scroll test uses.
void Send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, p, w.mapToGlobal(p), button, held, mods);
    QApplication::sendEvent(&w, &e);
}

void MousePress(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Send(*w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
}

// The held buttons are empty here because Qt reports the state after the release, while a press
// already counts its own button as held.
void MouseRelease(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Send(*w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
}

// The text travels beside the key code because a line edit inserts the event's text. A key such as
// Escape is sent with the empty default.
void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Qt's codes for Latin letters are those of the upper-case characters, so 'x' is sent as key code
// 0x58 with the text "x".
void Type(QWidget* w, const std::string& text)
{
    for (char c : text)
        Key(w, QChar(c).toUpper().unicode(), QString(QChar(c)));
}

// Runs the event loop instead of sleeping, so timers due in this time do fire.
void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Press(QWidget& w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    MousePress(&w, p, mods);
    MouseRelease(&w, p, mods);
}

// A move names no button of its own. The buttons still down go in the held argument, and that is
// how the tree can tell a drag from plain hovering.
void Move(QWidget& w, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A waveform view of the fixture's document, height h; the tree gets 200 pixels of lines.
std::unique_ptr<CWaveView> OpenWave(TreeFixture& f, int h)
{
    // The fixture must be opened first, since its form and tree are used below. The view is given
    // the fixture's document by raw pointer, so callers declare the view after the fixture and it
    // is destroyed first.
    auto wave = std::make_unique<CWaveView>();
    wave->resize(400, h);
    wave->SetDocument(f.doc.get());
    wave->OnSize(400, h);
    wave->OnInitialUpdate();
    // The height the tree loses to its non-client area is measured and added back, so the lines
    // get exactly 200 pixels whatever that area takes.
    const int bar = f.Tree().height() - f.Tree().ClientHeight();
    f.form->resize(160, CTreeForm::kHeaderHeight + 200 + bar);
    QApplication::processEvents();
    return wave;
}

// Presses on the selected row, moves far enough to start a drag, then to a point (held).
void DragTo(CSignalTreeCtrl& t, QPoint start, QPoint at)
{
    // The button stays down at the end, so the caller can look at the drop mode, index and marker
    // before sending the release that carries out the move.
    MousePress(&t, start);
    Move(t, start + QPoint(0, 12), Qt::LeftButton);
    Move(t, at, Qt::LeftButton);
}


}  // namespace

// With one feature on, both passes give the same text. With both on, pass 1 shows the trigger
// module tags and leaves stacking out, and pass 2 adds the unit and sync marks: row 3 goes from
// "CH3  (OSTM)" to "CH3  M1(OSTM)".
TEST(SignalTreeLabels, BothPassesWithTriggerModuleAndStacking)
{
    struct Case {
        bool tm, stack;
        int row;  // rows 0..7 are unit channels 0..7; row 8 is data channel 40 (unit channel 8)
        std::string pass1, pass2;
        // Compared with pass 1's result. In the case with both features on and row 5 it is true
        // although the text of pass 1 has no tag.
        bool blue;
    };
    const Case cases[] = {
        {false, false, 0, "CH0   A0", "CH0   A0", false},
        {true, false, 3, "CH3  (OSTM)", "CH3  (OSTM)", true},
        {true, false, 4, "CH4  (DUT)", "CH4  (DUT)", true},
        {true, false, 1, "CH1   A1", "CH1   A1", false},
        {false, true, 5, "CH5  (SYNC)", "CH5  (SYNC)", true},
        {false, true, 1, "CH1 M1 A1", "CH1 M1 A1", false},
        {false, true, 8, "CH40 M2 B0", "CH40 M2 B0", false},
        {true, true, 5, "CH5   A5", "CH5  (SYNC)", true},
        {true, true, 3, "CH3  (OSTM)", "CH3  M1(OSTM)", true},
        {true, true, 1, "CH1   A1", "CH1 M1 A1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tm) + std::to_string(c.stack) + " row " + std::to_string(c.row));
        TreeFixture f;
        f.doc->SetChannelCount(64);
        for (int i = 0; i < 8; ++i)
            f.AddChannel(i);
        f.AddChannel(8);
        // Data channel 40 is 32 + 8: channel 8 of the second unit. The label takes its number from
        // the data channel and its port from the unit channel, hence "CH40 M2 B0".
        f.Row(8)->SetDataChannel(40);
        // The row's own name is passed to the label maker below, so the rename has to follow the
        // change of data channel for the text to start with CH40.
        f.RenameRows();
        SetTriggerModule(f, c.tm);
        SetStacking(f, c.stack);
        const CViewItem& row = *f.Row(c.row);
        const TreeRowLabel one = MakeChannelLabel(*f.doc, row, row.GetName(), 1);
        const TreeRowLabel two = MakeChannelLabel(*f.doc, row, row.GetName(), 2);
        EXPECT_EQ(one.text, c.pass1);
        EXPECT_EQ(two.text, c.pass2);
        EXPECT_EQ(one.blueTail, c.blue);
    }
    // Eight channels share a port letter: 31 = 3 x 8 + 7 gives D7, with a leading space. Number 32
    // is past the last port and gives an empty name.
    EXPECT_EQ(CChannelTreeCtrl::GetPortName(31), " D7");
    EXPECT_EQ(CChannelTreeCtrl::GetPortName(32), "");
}

TEST(SignalTreeLabels, MissingModuleRowSwitchesTheModuleOff)
{
    TreeFixture f;
    f.AddChannels(5);
    SetTriggerModule(f, true);
    f.Open();
    // Painting with both rows present must leave the module on; otherwise the check after the
    // removal would prove nothing.
    f.Tree().Render();
    EXPECT_TRUE(f.doc->GetParam().IsTriggerModuleActive());
    // The output row goes: the next paint switches the module off and the tags go.
    f.doc->RemoveViewItemNoUpdate(4);
    // The removal above sends no notice itself, so the views are told here, before the next paint.
    f.doc->UpdateAllViews(nullptr, HintRowsChanged);
    f.Tree().Render();
    EXPECT_FALSE(f.doc->GetParam().IsTriggerModuleActive());
    EXPECT_EQ(MakeChannelLabel(*f.doc, *f.Row(3), "CH3", 1).text, "CH3   A3");
}

TEST(SignalTreePaint, BandsMarksAndEmptyPane)
{
    TreeFixture f;
    f.AddChannel(0);
    const int b = f.AddBus({1, 2});
    f.Open(b + 1);
    QImage img = f.Tree().Render();
    QRect line0, line2, text2, textBus;
    // The last argument picks the rectangle: false gives the whole line, true just the text. Band
    // colours are probed through the first, the disc and triangle through the second.
    f.Tree().GetItemRect(f.Row(0)->GetTreeItem(), line0, false);
    f.Tree().GetItemRect(f.Row(b + 1)->GetTreeItem(), line2, false);
    f.Tree().GetItemRect(f.Row(b + 1)->GetTreeItem(), text2, true);
    f.Tree().GetItemRect(f.Row(b)->GetTreeItem(), textBus, true);
    // A plain row band and the selected band, at the right edge where no text is.
    EXPECT_EQ(PixelAt(img, QPoint(line0.right() - 30, line0.center().y())), CChannelTreeCtrl::kRowBand);
    EXPECT_EQ(PixelAt(img, QPoint(line2.right() - 30, line2.center().y())), CChannelTreeCtrl::kSelectedBand);
    // The selected band does not fill its line: the topmost pixel row still has the plain band
    // colour.
    EXPECT_EQ(PixelAt(img, QPoint(line2.right() - 30, line2.top())), CChannelTreeCtrl::kRowBand);
    // The member's disc in the row colour, the bus's expanded triangle in black.
    f.Row(b + 1)->SetColor(0x0000FF);
    img = f.Tree().Render();
    EXPECT_EQ(PixelAt(img, QPoint(text2.left() - 5, text2.top() + 11)), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, QPoint(textBus.left() - 30, textBus.top() + 8)), 0x000000u);
    // Below the rows the grey pane shows.
    EXPECT_EQ(PixelAt(img, QPoint(5, img.height() - 3)), CChannelTreeCtrl::kPaneBackground);

    TreeFixture empty;
    empty.Open(-1);
    const QImage none = empty.Tree().Render();
    // With no rows the pane is not grey. Two points of equal colour show that it is painted
    // evenly.
    EXPECT_NE(PixelAt(none, QPoint(5, 5)), CChannelTreeCtrl::kPaneBackground);
    EXPECT_EQ(PixelAt(none, QPoint(5, 5)), PixelAt(none, QPoint(50, 50)));
}

TEST(SignalTreeClicks, PlainCtrlAndShift)
{
    TreeFixture f;
    f.AddChannels(6);
    const int b = f.AddBus({10, 11});
    f.Open(0);
    CSignalTreeCtrl& t = f.Tree();
    // A plain click on another row selects it in the document.
    Press(t, f.LineOf(2));
    EXPECT_EQ(f.doc->GetSelectedRow(), 2);
    EXPECT_EQ(t.GetSelectedCount(), 1);
    // Ctrl adds, a Ctrl click on a selected row keeps it, on a bus row does nothing.
    Press(t, f.LineOf(4), Qt::ControlModifier);
    Press(t, f.LineOf(4), Qt::ControlModifier);
    Press(t, f.LineOf(b), Qt::ControlModifier);
    // These are rows 2 and 4. The second Ctrl click on row 4 did not take it out again, and the
    // bus row was not added.
    EXPECT_EQ(t.GetSelectedCount(), 2);
    EXPECT_TRUE(f.doc->IsMultiRowSelection());
    // Shift selects the free rows from the anchor (row 2) to the clicked one.
    Press(t, f.LineOf(5), Qt::ShiftModifier);
    // Rows 2, 3, 4 and 5. The Ctrl clicks on row 4 did not move the anchor, as a range starting
    // there would leave row 3 out.
    EXPECT_EQ(t.GetSelectedCount(), 4);
    EXPECT_EQ(t.GetSelectedRow(3), f.Row(5));
    // The multi-selection is painted: row 3 shows the selected band.
    const QImage img = t.Render();
    QRect line3;
    t.GetItemRect(f.Row(3)->GetTreeItem(), line3, false);
    EXPECT_EQ(PixelAt(img, QPoint(line3.right() - 30, line3.center().y())), CChannelTreeCtrl::kSelectedBand);
    // A wheel over the tree scrolls nothing.
    f.form->resize(160, 80);
    QApplication::processEvents();
    QWheelEvent wheel(QPointF(10, 10), t.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&t, &wheel);
    EXPECT_EQ(t.GetScrollPos(), 0);
}

TEST(SignalTreeDrag, DropTargetsAndMoves)
{
    // Mode 1 places the row outside a bus, 2 puts it into another bus, 3 moves it within its own.
    // Indexes count rows with the dragged ones taken out. In modes 1 and 3 the index is where the
    // row lands. In mode 2 it is the bus row: dragging row 3 onto row 6 gives 4, since the second
    // bus moves up from 5. Dragging the first bus takes out three rows, so the same bus is then at
    // 2.
    struct Case {
        const char* name;
        int dragged;
        int target;
        bool lower;
        int mode;
        int index;
        std::vector<std::string> after;
        std::string message;
    };
    // Rows: CH0, CH1, BUS(CH3, CH4), BUS(CH5, CH1 again), CH6.
    const Case cases[] = {
        {"free row below a free row", 0, 1, true, 1, 1, {"CH1", "CH0", "BUS", "CH3", "CH4", "BUS", "CH5", "CH1", "CH6"}, ""},
        {"free row into a bus", 0, 2, true, 2, 1, {"CH1", "BUS", "CH0", "CH3", "CH4", "BUS", "CH5", "CH1", "CH6"}, ""},
        {"free row above a bus", 8, 2, false, 1, 2, {"CH0", "CH1", "CH6", "BUS", "CH3", "CH4", "BUS", "CH5", "CH1"}, ""},
        {"member within its bus", 3, 4, true, 3, 4, {"CH0", "CH1", "BUS", "CH4", "CH3", "BUS", "CH5", "CH1", "CH6"}, ""},
        {"member onto another bus's member", 3, 6, false, 2, 4, {"CH0", "CH1", "BUS", "CH4", "BUS", "CH3", "CH5", "CH1", "CH6"}, ""},
        {"duplicate data channel", 1, 5, true, 2, 4, {"CH0", "CH1", "BUS", "CH3", "CH4", "BUS", "CH5", "CH1", "CH6"},
         "In a bus, you cannot set two channels which represent the same channel in the hardware!"},
        {"bus onto a member stays", 2, 6, true, 2, 2, {"CH0", "CH1", "BUS", "CH3", "CH4", "BUS", "CH5", "CH1", "CH6"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f;
        f.AddChannel(0);
        f.AddChannel(1);
        f.AddBus({3, 4});
        f.AddBus({5, 1});
        f.AddChannel(6);
        f.Open(c.dragged);
        CSignalTreeCtrl& t = f.Tree();
        QRect line;
        t.GetItemRect(f.Row(c.target)->GetTreeItem(), line, false);
        // Two pixels from the top or bottom edge puts the pointer clearly in one half of the line,
        // which decides between dropping above and below.
        const QPoint at(60, c.lower ? line.top() + line.height() - 2 : line.top() + 2);
        const QPoint start = f.LineOf(c.dragged);
        DragTo(t, start, at);
        ASSERT_TRUE(t.IsDragging());
        // Mode and index are read while the button is still held, because the release ends the
        // drag.
        EXPECT_EQ(t.GetDropMode(), c.mode);
        EXPECT_EQ(t.GetDropIndex(), c.index);
        MouseRelease(&t, at);
        EXPECT_FALSE(t.IsDragging());
        EXPECT_EQ(f.Names(), c.after);
        EXPECT_EQ(c.message.empty() ? std::string() : f.boxes.empty() ? "<none>" : f.boxes[0].text, c.message);
    }
}

TEST(SignalTreeDrag, OnlyMemberLeavesWithItsBusAndFewRowsAcceptNothing)
{
    TreeFixture f;
    f.AddChannel(0);
    f.AddBus({3});
    f.AddChannel(1);
    f.Open(2);
    CSignalTreeCtrl& t = f.Tree();
    const QPoint start = f.LineOf(2);
    const QPoint at = f.LineOf(3, f.Tree().GetItemHeight() - 2);
    DragTo(t, start, at);
    MouseRelease(&t, at);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0", "CH1", "CH3"}));
    // CH3 was the bus's one member, so the move takes the empty bus out of the document as well.
    EXPECT_EQ(f.doc->GetBusCount(), 0);

    TreeFixture one;
    one.AddChannels(1);
    one.Open(0);
    // The drop is called directly, without a drag. With a single row there is nowhere to move it,
    // so it reports false.
    EXPECT_FALSE(one.Tree().DropRow());
}

TEST(SignalTreeDrag, MarkerAndAutoScrollTimer)
{
    TreeFixture f;
    f.AddChannels(20);
    f.Open(0);
    auto wavePtr = OpenWave(f, 200);
    CWaveView& wave = *wavePtr;
    CSignalTreeCtrl& t = f.Tree();
    const QPoint start = f.LineOf(0);
    DragTo(t, start, f.LineOf(2, t.GetItemHeight() - 2));
    // The triangle's tip at (25, bottom of row 2), in 0xDC5050.
    const QImage img = t.Render();
    const QPoint m = t.GetDropMarker();
    EXPECT_EQ(m.x(), CSignalTreeCtrl::kDropMarkerOffset);
    // The triangle points right: four pixels left of the tip is inside it, and seven pixels
    // further down is already outside.
    EXPECT_EQ(PixelAt(img, m + QPoint(-4, 0)), CSignalTreeCtrl::kDropMarkerColour);
    EXPECT_NE(PixelAt(img, m + QPoint(-4, 7)), CSignalTreeCtrl::kDropMarkerColour);
    // Below the tree the timer scrolls the waveform view (and with it the tree) a line a tick.
    CSignalTreeCtrl::s_autoScrollIntervalMs = 5;
    Move(t, QPoint(60, t.height() + 20), Qt::LeftButton);
    EXPECT_TRUE(t.IsAutoScrolling());
    Wait(60);
    EXPECT_GT(f.doc->GetCurrentRow(), 0);
    EXPECT_GT(t.GetScrollPos(), 0);
    EXPECT_GT(wave.VertScroll().pos, 0);
    MouseRelease(&t, QPoint(60, t.height() + 20));
    EXPECT_FALSE(t.IsAutoScrolling());
    CSignalTreeCtrl::s_autoScrollIntervalMs = 30;
}

TEST(SignalTreeDrag, MemberOntoAnotherBusChangesTreeAndWaveform)
{
    TreeFixture f;
    f.AddBus({1, 2});
    f.AddBus({3, 4});
    // CH1, at row 1, alone gets 0x0000FF. Finding that colour in the waveform later can then come
    // from no other row.
    for (int i = 0; i < 6; ++i)
        f.Row(i)->SetColor(i == 1 ? 0x0000FF : 0x00FF00);
    f.doc->m_dSamplingFrequency = 1e6;
    f.doc->m_dSamplePeriod = 1e-6;
    f.doc->SetRecordLength(1000);
    f.doc->SetMemoryDepth(1000);
    f.doc->GetBars().CreateDefaultBars();
    f.doc->GetBars().SetBarPosition(4, 1000);
    f.doc->GetParam().SetZoomScale(16.0);
    // A single transition at sample 0 keeps channel 1 high for the whole record, so its line runs
    // across the view without an edge.
    f.doc->GetTransitionList(1)->assign({0});
    f.doc->SetHasData(true);
    f.Open(1);
    auto wavePtr = OpenWave(f, 300);
    CWaveView& wave = *wavePtr;
    CSignalTreeCtrl& t = f.Tree();
    const QPoint start = f.LineOf(1);
    const QPoint at = f.LineOf(5, 3);
    DragTo(t, start, at);
    MouseRelease(&t, at);
    // The drop was on CH4's line, yet CH1 becomes the first member: a row coming from elsewhere
    // goes to the head of the bus.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"BUS", "CH2", "BUS", "CH1", "CH3", "CH4"}));
    // The tree's line 3 is now CH1, under the second bus.
    HTREEITEM item = t.HitTest(f.LineOf(3));
    EXPECT_EQ(t.GetItemText(item), "CH1");
    EXPECT_EQ(t.GetParentItem(item), f.Row(2)->GetTreeItem());
    // The waveform draws CH1's blue high line in row 3.
    const QImage img = wave.Render();
    plat::PRect rc;
    ASSERT_TRUE(wave.GetRowRect(3, rc));
    // Each pixel row is looked at because the line may be one pixel thick. Every third column is
    // enough, since the line is long horizontally.
    bool blue = false;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = 0; x < img.width(); x += 3)
            blue = blue || PixelAt(img, QPoint(x, y)) == 0x0000FFu;
    EXPECT_TRUE(blue);
}

TEST(SignalTreeScroll, ViewAndTreeFollowEachOtherWithoutEcho)
{
    TreeFixture f;
    f.AddChannels(30);
    f.Open(0);
    auto wavePtr = OpenWave(f, 200);
    CWaveView& wave = *wavePtr;
    // The view's own scroll request moves the tree.
    wave.OnVScroll(kLineDown);
    wave.OnVScroll(kLineDown);
    // Two requests give exactly two lines. If the tree sent the movement back to the view, the
    // position would run past 2.
    EXPECT_EQ(wave.VertScroll().pos, 2);
    EXPECT_EQ(f.Tree().GetScrollPos(), 2);
    // The form's scroll moves both once; the view does not send it back.
    f.form->ScrollViews(kThumbPosition, 5);
    EXPECT_EQ(wave.VertScroll().pos, 5);
    EXPECT_EQ(f.Tree().GetScrollPos(), 5);
    EXPECT_EQ(f.doc->GetCurrentRow(), 5);
}

TEST(SignalTreeScroll, FollowSelectionBelowAndAbovePage)
{
    // Row 3 is hidden, so rows after it have a shown position one less than their index. From top
    // 0, row 12 is at position 11, one past the page end of 10, so the top becomes 1. Row 10 is at
    // 9 and nothing moves. From top 10, row 4 is at 3, above the page, so it becomes the top
    // itself. Row 15 is at 14 and stays in view.
    struct Case {
        int top;       // shown-row position of the top row
        int select;    // row index chosen by mouse
        int topAfter;  // shown-row position of the top row after
    };
    // The tree shows 200 / 18 = 11 lines; the page ends 10 shown rows after the top row. Row 3 is hidden.
    const Case cases[] = {{0, 12, 1}, {0, 10, 0}, {10, 4, 3}, {10, 15, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " -> " + std::to_string(c.select));
        TreeFixture f;
        f.AddChannels(40);
        f.Row(3)->SetShown(0);  // hidden rows between are not counted
        f.Open(0);
        auto wavePtr = OpenWave(f, 260);
        CWaveView& wave = *wavePtr;
        f.form->ScrollViews(kThumbPosition, c.top);
        const int topRow = f.doc->GetCurrentRow();
        f.Tree().SelectCaret(f.Row(c.select)->GetTreeItem(), kTreeByMouse);
        EXPECT_EQ(f.doc->GetSelectedRow(), c.select);
        // Makes sure the scroll before the selection really reached the wanted top: position 10 is
        // row 11 here, because of the hidden row.
        EXPECT_EQ(topRow, f.doc->GetShownRowIndex(c.top));
        EXPECT_EQ(f.doc->GetCurrentRow(), f.doc->GetShownRowIndex(c.topAfter));
        EXPECT_EQ(wave.VertScroll().pos, f.Tree().GetScrollPos());
    }
}

TEST(SignalTreeRename, EscapeKeepsEnterStoresFortyNine)
{
    TreeFixture f;
    f.AddChannels(3);
    f.Open(1);
    CSignalTreeCtrl& t = f.Tree();
    ASSERT_TRUE(f.form->EditRowLabel(f.Row(1)->GetTreeItem()));
    QLineEdit* edit = t.GetEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 50);
    edit->setText("Typed");
    Key(edit, Qt::Key_Escape);
    EXPECT_STREQ(f.Row(1)->GetName(), "CH1");
    EXPECT_FALSE(t.IsEditing());

    ASSERT_TRUE(f.form->EditRowLabel(f.Row(1)->GetTreeItem()));
    edit = t.GetEditControl();
    // The typing starts over the old name. Of 55 characters the editor takes 50, and the row
    // stores 49 of them. That no "CH1" is left in front shows that the old text was selected when
    // editing began.
    Type(edit, std::string(55, 'x'));
    EXPECT_EQ(edit->text().size(), 50);
    Key(edit, Qt::Key_Down);  // swallowed
    EXPECT_EQ(f.doc->GetSelectedRow(), 1);
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(std::string(f.Row(1)->GetName()), std::string(49, 'x'));
    EXPECT_EQ(t.GetItemText(f.Row(1)->GetTreeItem()), std::string(49, 'x'));

    // An empty label gives an empty name; without a selected row no edit starts.
    ASSERT_TRUE(f.form->EditRowLabel(f.Row(1)->GetTreeItem()));
    t.GetEditControl()->clear();
    Key(t.GetEditControl(), Qt::Key_Return);
    EXPECT_STREQ(f.Row(1)->GetName(), "");
    f.doc->SetSelectedRow(-1);
    EXPECT_FALSE(f.form->EditRowLabel(f.Row(1)->GetTreeItem()));
}

TEST(TreeForm, CollapseHidesMembersEverywhereAndHeaderShows)
{
    TreeFixture f;
    f.AddChannel(0);
    const int b = f.AddBus({1, 2});
    f.Open(0);
    CSignalTreeCtrl& t = f.Tree();
    // Forgets the hints sent while opening, because the log is compared as a whole after each
    // click.
    f.log.hints.clear();
    // The expand button left of the bus's image slot.
    QRect text;
    t.GetItemRect(f.Row(b)->GetTreeItem(), text, true);
    const QPoint button(text.left() - 33, text.center().y());
    ASSERT_TRUE(t.IsOnButton(f.Row(b)->GetTreeItem(), button));
    f.doc->SetSelectedRow(b);
    Press(t, button);
    EXPECT_FALSE(f.Row(b + 1)->IsShown());
    EXPECT_FALSE(f.Row(b)->IsExpanded());
    EXPECT_EQ(f.log.hints, (std::vector<int>{HintBusCollapsed}));
    // CH0 and the bus itself are left of the four lines.
    EXPECT_EQ(t.GetVisibleLineCount(), 2);
    // Hidden members of a collapsed bus keep their items under the bus item.
    EXPECT_EQ(t.GetParentItem(f.Row(b + 1)->GetTreeItem()), f.Row(b)->GetTreeItem());
    f.doc->UpdateAllViews(nullptr, HintRowsChanged);
    EXPECT_NE(f.Row(b + 1)->GetTreeItem(), nullptr);
    f.log.hints.clear();
    // The same point still hits the button, as collapsing only took away lines below the bus.
    Press(t, button);
    EXPECT_TRUE(f.Row(b + 1)->IsShown());
    // Expanding sends two hints in this order, where collapsing sent one.
    EXPECT_EQ(f.log.hints, (std::vector<int>{HintBusExpanded, HintDisplayChanged}));
    // The header: "Bus/Signal" over the tree, 28 pixels high.
    EXPECT_EQ(t.geometry().top(), CTreeForm::kHeaderHeight);
    EXPECT_EQ(t.width(), f.form->width() + CTreeForm::kTreeOverhang);
    const QImage head = f.form->Render();
    // Any dark pixel between y 4 and 23 counts as header text, so the check does not depend on the
    // font's exact shapes.
    bool dark = false;
    for (int x = 0; x < head.width(); ++x)
        for (int y = 4; y < 24; ++y)
            dark = dark || qGray(head.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

TEST(TreeForm, DsoPanelResizeIsClamped)
{
    TreeFixture f;
    f.AddChannels(3);
    // Stores the height the form asks for, so that the next drag in the loop starts from the
    // result of the one before.
    struct Dso : wavetest::FakeDso {
        void SetChannelHeight(int i, int h) override { ch[i].height = h; }
    } dso;
    dso.ch[0].shown = true;
    dso.ch[0].height = 80;
    SignalTreeServices services;
    services.dso = &dso;
    f.Open(0, services);
    EXPECT_EQ(f.Tree().geometry().top(), CTreeForm::kHeaderHeight + 80);
    const int edge = CTreeForm::kHeaderHeight + 80 - 1;
    EXPECT_EQ(f.form->HitDsoPanelEdge(10, edge), 0);
    EXPECT_EQ(f.form->HitDsoPanelEdge(10, edge - 10), -1);
    // The heights build on each other: 80 + 500 is held at 400, 400 - 500 is held at 30, and 30 +
    // 20 gives 50 with no limit reached. The edge to press on is therefore worked out afresh each
    // time.
    for (auto [dy, expected] : {std::pair{500, 400}, std::pair{-500, 30}, std::pair{20, 50}}) {
        MousePress(f.form.get(), QPoint(10, CTreeForm::kHeaderHeight + dso.ch[0].height - 1));
        MouseRelease(f.form.get(), QPoint(10, CTreeForm::kHeaderHeight + dso.ch[0].height - 1 + dy));
        EXPECT_EQ(dso.ch[0].height, expected);
    }
}

TEST(SignalTreeDrag, NoTargetNoDragWhileRunningOrAfterCtrl)
{
    {
        // Released over the dragged row before the pointer left it: nothing moves.
        TreeFixture f;
        f.AddChannels(4);
        f.Open(1);
        CSignalTreeCtrl& t = f.Tree();
        const QPoint start = f.LineOf(1, 2);
        // Start, the 12-pixel step and the end all lie within row 1's line, so a drag begins but
        // never gets a target.
        DragTo(t, start, f.LineOf(1, t.GetItemHeight() - 2));
        EXPECT_TRUE(t.IsDragging());
        EXPECT_EQ(t.GetDropMode(), CSignalTreeCtrl::kDropNone);
        MouseRelease(&t, f.LineOf(1));
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0", "CH1", "CH2", "CH3"}));
    }
    for (bool running : {true, false}) {
        TreeFixture f;
        f.AddChannels(4);
        f.Open(1);
        CSignalTreeCtrl& t = f.Tree();
        f.doc->m_bRunning = running;
        if (!running)
            Press(t, f.LineOf(2), Qt::ControlModifier);  // a Ctrl click marks the next press as a gesture
        // While running, a plain press on the selected row must not start a drag. When stopped, it
        // is the Ctrl press that must not.
        MousePress(&t, f.LineOf(running ? 1 : 2), running ? Qt::NoModifier : Qt::ControlModifier);
        Move(t, f.LineOf(3), Qt::LeftButton);
        EXPECT_FALSE(t.IsDragging());
        MouseRelease(&t, f.LineOf(3));
        f.doc->m_bRunning = false;
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"CH0", "CH1", "CH2", "CH3"}));
    }
}

TEST(SignalTreePaint, ReverseOverlineOnTheRowsOwnDataChannel)
{
    TreeFixture f;
    f.doc->SetChannelCount(96);
    f.AddChannel(3);
    f.AddChannel(3);
    // 67 = 2 x 32 + 3, so both rows share unit channel 3, and the channel count of 96 covers three
    // units. Inversion is set for data channel 67 alone, so an overline on the first row would
    // mean that the unit channel was looked up instead.
    f.Row(1)->SetDataChannel(67);  // the same unit channel in the third unit
    f.doc->m_invert[67] = 1;
    f.Open(-1);
    const QImage img = f.Tree().Render();
    QRect first, third;
    f.Tree().GetItemRect(f.Row(0)->GetTreeItem(), first, true);
    f.Tree().GetItemRect(f.Row(1)->GetTreeItem(), third, true);
    EXPECT_EQ(PixelAt(img, QPoint(third.left() + 3, third.top() + 4)), CChannelTreeCtrl::kBlue);
    EXPECT_NE(PixelAt(img, QPoint(first.left() + 3, first.top() + 4)), CChannelTreeCtrl::kBlue);
}

TEST(TreeForm, DisplayModeCommandLeavesTheLayout)
{
    TreeFixture f;
    f.AddChannels(3);
    struct Dso : wavetest::FakeDso {} dso;
    dso.ch[1].shown = true;
    dso.ch[1].height = 60;
    SignalTreeServices services;
    services.dso = &dso;
    f.Open(0, services);
    ASSERT_EQ(f.Tree().geometry().top(), CTreeForm::kHeaderHeight + 60);
    // Collapsing the panel would free its 60 pixels at the next layout. The update sent under the
    // display mode command must not do that, and the one after the command is cleared must.
    dso.ch[1].expanded = false;
    CTreeForm::SetCurrentCommand(CTreeForm::kDisplayModeCommand);
    f.doc->UpdateAllViews(nullptr, HintDisplayChanged);
    EXPECT_EQ(f.Tree().geometry().top(), CTreeForm::kHeaderHeight + 60);
    // The command is static, so clearing it also keeps it from reaching later tests.
    CTreeForm::SetCurrentCommand(0);
    f.doc->UpdateAllViews(nullptr, HintTopRowChanged);
    EXPECT_EQ(f.Tree().geometry().top(), CTreeForm::kHeaderHeight);
}
