// The waveform window after a capture as a person meets it on the simulated
// unit: the view centred on the trigger bar with a range that fits the record,
// no widget touched by the capture thread, a close refused during a run, keys
// that no command takes reaching the focused pane, and the Window menu.
#include <QMenu>
#include "file_dialogs.h"
#include <QScrollBar>
#include <QThread>
#include <QToolBar>

#include "bus_property_dlg.h"
#include "button_pane.h"
#include "modal_run.h"
#include "signal_tree.h"
#include "frame_fixture.h"
#include "platform/painter.h"
#include "ui_thread_check.h"
#include "wave_view.h"

#include <atomic>
#include <cmath>

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// Drives the main frame through keys, mouse clicks, commands and menu actions, and checks the
// document, the widgets and the painted pixels. The capture tests start a run and wait for the
// document to become idle before they read the record. Shown grabs the waveform view after pending
// events have run, and Pixel turns a picture's pixel into the colour type that the views use.
// UiThreadWatch listens through hooks shared by the whole process, so only the latest watch
// receives reports. Tests that record dialogs swap the modal runner and put the earlier one back.
plat::COLORREF Pixel(const QImage& img, int x, int y)
{
    const QRgb v = img.pixel(x, y);
    return plat::Rgb(qRed(v), qGreen(v), qBlue(v));
}

// What a person sees in the waveform view (its viewport, as painted).
QImage Shown(CWaveView& v)
{
    // Queued layout and scroll updates have to reach the view before it is grabbed, or the picture
    // could show an earlier state.
    QCoreApplication::processEvents();
    return v.viewport()->grab().toImage();
}

// Records every widget touched off the UI thread: the views' own checks and every event
// sent to a widget from another thread.
class UiThreadWatch {
public:
    UiThreadWatch()
    {
        // Set before the callback is registered, because OnNotify is given no object and finds the
        // watch through this pointer. A second watch takes over both the pointer and the hook.
        s_self = this;
        SetUiThreadViolationHook([this](const char* where) { Add(where); });
        QInternal::registerCallback(QInternal::EventNotifyCallback, &UiThreadWatch::OnNotify);
    }
    ~UiThreadWatch()
    {
        // Both ways in are closed before the pointer is cleared. The hook's lambda holds this
        // object, so it must not stay behind.
        QInternal::unregisterCallback(QInternal::EventNotifyCallback, &UiThreadWatch::OnNotify);
        SetUiThreadViolationHook(nullptr);
        s_self = nullptr;
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still add entries.
    std::vector<std::string> Violations()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    // Qt calls this before it delivers an event, with the receiver in data[0], on the thread that
    // sends it.
    static bool OnNotify(void** data)
    {
        auto* receiver = static_cast<QObject*>(data[0]);
        UiThreadWatch* self = s_self.load();
        // The sending thread is compared with the thread the widget belongs to. Receivers that
        // aren't widgets are passed over, as worker objects may get events on their own threads.
        if (self && receiver && receiver->isWidgetType() && QThread::currentThread() != receiver->thread())
            self->Add(receiver->metaObject()->className());
        // False lets Qt go on and deliver the event; true would end the delivery here.
        return false;
    }
    void Add(const char* where)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.emplace_back(where);
    }
    // Atomic, because events sent from other threads read it while the UI thread sets or clears
    // it.
    static inline std::atomic<UiThreadWatch*> s_self{nullptr};
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

}  // namespace

TEST_F(MainFrameTest, F5CentresTheViewOnTheTriggerWithARangeForTheRecord)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* w = f.FindDocumentWindow(doc);
    ASSERT_NE(w, nullptr);
    CWaveView* v = w->WaveView();
    CVelmoraDoc& d = doc->GetDoc();

    // No record has this length, so the first pass meets the comparison below.
    int lastLength = -1;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // Another memory size gives the next capture another record length.
            CParamClass& p = d.GetParam();
            // One step down, or up from the lowest, so the index changes from any start: 3 becomes
            // 2 and 0 becomes 1.
            p.SetRamSizeIndex(p.GetRamSizeIndex() > 0 ? p.GetRamSizeIndex() - 1 : p.GetRamSizeIndex() + 1);
        }
        QTest::keyClick(&f, Qt::Key_F5);
        ASSERT_TRUE(WaitIdle(*doc)) << pass;
        ASSERT_TRUE(d.HasWaveData()) << pass;
        const int length = static_cast<int>(d.GetRecordLength());
        EXPECT_NE(length, lastLength) << "each pass has its own record length";
        lastLength = length;

        const double trigger = d.GetBars().GetBarPosition(0);
        EXPECT_DOUBLE_EQ(v->GetCenterPosition(), trigger) << pass;
        const double perDivision = d.GetParam().GetZoomScale();
        // The range counts whole divisions plus four. A record of 1000 samples at 30 per division
        // gives trunc(33.3) + 4 = 37.
        const int max = static_cast<int>(std::trunc(length / perDivision)) + 4;
        EXPECT_EQ(v->HorzScroll().max, max) << pass;
        // HorzScroll().max includes the page, while Qt's maximum is the last position the slider
        // can take, hence the page less one is subtracted.
        EXPECT_EQ(v->horizontalScrollBar()->maximum(), max - CWaveView::kScrollPage + 1) << pass;
        // The position is in divisions as well: a trigger at 500 with 30 per division gives 16.
        EXPECT_EQ(v->horizontalScrollBar()->value(), static_cast<int>(std::trunc(trigger / perDivision))) << pass;

        // The trigger bar's line runs down the middle of the rows.
        const QImage img = Shown(*v);
        plat::PRect row;
        ASSERT_TRUE(v->GetRowRect(d.GetCurrentRow(), row));
        const int xc = v->GetCentreX();
        const plat::COLORREF t = d.GetBars().GetBar(0)->GetColor();
        EXPECT_EQ(Pixel(img, xc, row.top + row.Height() / 2), t) << pass;
        // Seven pixels beside the line the colour must differ, or a row filled with the bar's
        // colour would pass as well.
        EXPECT_NE(Pixel(img, xc + 7, row.top + row.Height() / 2), t) << pass;
    }
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, CapturesNeverTouchAWidgetOffTheUiThread)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    UiThreadWatch watch;
    // The watch itself sees a widget touched from a worker.
    std::thread probe([&] {
        QEvent e(QEvent::User);
        // Seen by the event callback, while CheckUiThread below reports through the violation
        // hook. That makes the two entries expected after the join.
        QCoreApplication::sendEvent(f.FindDocumentWindow(doc)->TopPane(), &e);
        CheckUiThread("probe");
    });
    probe.join();
    ASSERT_EQ(watch.Violations().size(), 2u);

    // Takes the reports over from the first watch and starts empty, so the probe's two entries
    // don't count against the captures.
    UiThreadWatch clean;
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(doc->IsRunning());
    // The condition never holds, so this just keeps the event loop going for 300 ms while the run
    // started by F6 captures.
    plat::WaitPumping([] { return false; }, 300);
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_TRUE(WaitIdle(*doc));
    const std::vector<std::string> seen = clean.Violations();
    EXPECT_TRUE(seen.empty()) << seen.size() << " touches, first: " << (seen.empty() ? "" : seen.front());
}

TEST_F(MainFrameTest, ClosingTheWindowDuringARunDoesNothing)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // The pointer turns null when the window is deleted, which lets the test tell a refused close
    // from a window that is gone.
    QPointer<CWaveSplitFrame> w = f.FindDocumentWindow(doc);
    // The F6 run lasts until F7 stops it below; the F5 run ends by itself.
    for (Qt::Key run : {Qt::Key_F6, Qt::Key_F5}) {
        QTest::keyClick(&f, run);
        ASSERT_TRUE(doc->IsRunning());
        EXPECT_FALSE(w->close()) << "refused while capturing";
        EXPECT_TRUE(doc->IsRunning()) << "the close request does not stop the run";
        // Carries out any deletion that the close request may have queued, so that a wrongly
        // accepted close shows in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        if (run == Qt::Key_F6)
            QTest::keyClick(&f, Qt::Key_F7);
        ASSERT_TRUE(WaitIdle(*doc));
    }
    // After the run it closes.
    EXPECT_TRUE(w->close());
    // The window is deleted by a deferred event, so such events are sent in each round until the
    // window and its document are gone, for at most two seconds.
    EXPECT_TRUE(plat::WaitPumping([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !w && f.GetDocumentCount() == 0;
    }, 2000));
}

TEST_F(MainFrameTest, UpAndDownMoveTheSelectionOnceFromAnyPane)
{
    CMainFrame& f = MakeFrame();
    // Up and Down are default keys the waveform window handles as its commands.
    f.SetAccelerators({{QKeySequence(Qt::Key_F5), ID_SINGLE_RUN},
                       {QKeySequence(Qt::Key_Up), 32884},
                       {QKeySequence(Qt::Key_Down), 32885}});
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* w = f.FindDocumentWindow(doc);
    CVelmoraDoc& d = doc->GetDoc();
    EXPECT_TRUE(f.HasCommandHandler(32885));
    EXPECT_TRUE(f.HasCommandHandler(ID_SINGLE_RUN));

    CButtonView* pane = w->TriggerPane();
    // Drawn before the buttons are read. Two steps down from the first button need at least three
    // of them.
    pane->Render();
    ASSERT_GE(pane->Buttons().size(), 3u);
    const plat::PRect first = pane->Buttons()[0].rect;
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(first.left + 5, first.top + 5));
    ASSERT_EQ(d.GetSelectedRow(), pane->Buttons()[0].row);
    pane->setFocus();
    ASSERT_TRUE(pane->hasFocus());
    QTest::keyClick(pane, Qt::Key_Down);
    QTest::keyClick(pane, Qt::Key_Down);
    // Two presses must move two rows. If the pane and the window both handled a key, the selection
    // would go further than button 2.
    EXPECT_EQ(d.GetSelectedRow(), pane->Buttons()[2].row);
    QTest::keyClick(pane, Qt::Key_Up);
    EXPECT_EQ(d.GetSelectedRow(), pane->Buttons()[1].row);
    // The sunken button a person sees moved with the selection.
    const QImage img = pane->Render();
    const plat::PRect second = pane->Buttons()[1].rect;
    EXPECT_EQ(Pixel(img, second.left, second.top + 3), 0x000000u) << "dark left edge of the selected button";

    // A key with a handler still runs its command.
    QTest::keyClick(pane, Qt::Key_F5);
    EXPECT_TRUE(doc->IsRunning());
    ASSERT_TRUE(WaitIdle(*doc));
}

TEST_F(MainFrameTest, WindowMenuCascadesTilesAndListsTheWindows)
{
    CMainFrame& f = MakeFrame();
    // A fixed size leaves the area room for two windows in each arrangement.
    f.resize(1000, 760);
    CFrameDocument* a = f.NewDocument();
    CFrameDocument* b = f.NewDocument();
    ASSERT_TRUE(a && b);
    QCoreApplication::processEvents();
    CWaveSplitFrame* wa = f.FindDocumentWindow(a);
    CWaveSplitFrame* wb = f.FindDocumentWindow(b);
    const QRect area = f.GetMdiArea()->viewport()->rect();

    ASSERT_TRUE(f.ExecuteCommand(ID_WINDOW_CASCADE));
    QCoreApplication::processEvents();
    for (CWaveSplitFrame* w : {wa, wb}) {
        EXPECT_FALSE(w->isMaximized());
        EXPECT_GE(w->width(), area.width() / 2) << "a usable width";
        EXPECT_GE(w->height(), area.height() / 2) << "a usable height";
        EXPECT_GT(w->WaveView()->viewport()->height(), 100) << "rows to look at";
    }
    // The sum of x and y grows with a step to the right or down, so the second window has to stand
    // further along the cascade.
    EXPECT_GT(wb->x() + wb->y(), wa->x() + wa->y()) << "each window one step further";
    // The area shows the windows: the later window's top pane is painted where it now stands,
    // and the area's own background where no window is.
    const QImage shot = f.GetMdiArea()->viewport()->grab().toImage();
    // Turns a point of the top pane into the area's coordinates, so the same pixel can be read
    // from the area's picture and from the pane's own. The mask drops the alpha byte, which may
    // differ between the two.
    const QPoint inB = wb->TopPane()->mapTo(f.GetMdiArea()->viewport(), QPoint(5, 5));
    EXPECT_EQ(shot.pixel(inB) & 0xFFFFFF, wb->TopPane()->Render().pixel(5, 5) & 0xFFFFFF) << "the top pane's picture";
    // Near the top right corner, which the cascade leaves free. The next check makes sure of that
    // before the background is compared.
    const QPoint outside(area.right() - 3, area.top() + 3);
    EXPECT_FALSE(wa->geometry().contains(outside) || wb->geometry().contains(outside));
    EXPECT_EQ(shot.pixel(outside), f.GetMdiArea()->background().color().rgb());

    ASSERT_TRUE(f.ExecuteCommand(ID_WINDOW_TILE_HORZ));
    QCoreApplication::processEvents();
    EXPECT_EQ(wa->width(), area.width());
    EXPECT_EQ(wb->width(), area.width());
    // The heights add up to the whole area, so tiling leaves neither a gap nor an overlap.
    EXPECT_EQ(wa->height() + wb->height(), area.height());
    EXPECT_NE(wa->y(), wb->y()) << "one above the other";

    ASSERT_TRUE(f.ExecuteCommand(ID_WINDOW_TILE_VERT));
    QCoreApplication::processEvents();
    EXPECT_EQ(wa->height(), area.height());
    EXPECT_EQ(wa->width() + wb->width(), area.width());
    EXPECT_NE(wa->x(), wb->x()) << "side by side";

    // The menu lists both windows; choosing one brings it in front.
    f.RebuildWindowList();
    QStringList titles;
    QAction* first = nullptr;
    // Entries that carry a command id are passed over, which leaves the window entries in menu
    // order.
    for (QAction* act : f.GetWindowMenu()->actions())
        if (act->isCheckable() && act->data().isNull()) {  // the window list only (no command id)
            titles << act->text();
            if (!first)
                first = act;
        }
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0], "&1 " + wa->windowTitle());
    EXPECT_EQ(titles[1], "&2 " + wb->windowTitle());
    first->trigger();
    EXPECT_EQ(f.GetMdiArea()->activeSubWindow(), wa);
}

// The rectangles are worked out from an area of 900 by 600 with a step of 20. Three rows are 600 /
// 3 = 200 high and three columns 900 / 3 = 300 wide. A cascaded window takes two thirds of each
// side, 600 by 400, and the second one starts at (20, 20). A count of zero gives an empty list.
TEST(MdiArrangement, RectanglesByLayout)
{
    const QRect area(0, 0, 900, 600);
    struct Case {
        MdiArrangement how;
        int count;
        std::vector<QRect> rects;
    } cases[] = {
        {MdiArrangement::TileHorizontal, 3, {{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}},
        {MdiArrangement::TileVertical, 2, {{0, 0, 450, 600}, {450, 0, 450, 600}}},
        {MdiArrangement::TileVertical, 3, {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}},
        {MdiArrangement::Cascade, 2, {{0, 0, 600, 400}, {20, 20, 600, 400}}},
        {MdiArrangement::TileHorizontal, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrangeMdiRects(c.how, area, c.count, 20), c.rects) << int(c.how) << " " << c.count;
    // A cascade longer than the room starts again at the top.
    const std::vector<QRect> many = ArrangeMdiRects(MdiArrangement::Cascade, area, 40, 20);
    // Without starting again, the last of the 40 windows would begin at 39 * 20 = 780, below the
    // area. A height of 400 leaves room for offsets up to 200 only.
    for (const QRect& r : many)
        EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y();
}

TEST_F(MainFrameTest, ASavedCaptureLooksTheSameWhenOpenedAgain)
{
    CMainFrame& f = MakeFrame();
    // Low enough that the rows don't all fit, which the scroll step below needs.
    f.resize(900, 420);
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    CWaveView* before = f.FindDocumentWindow(doc)->WaveView();
    // A person scrolls the rows a little before saving (the file keeps the top row and the zoom;
    // the centre comes back on the trigger, as after the capture).
    before->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const double centre = before->GetCenterPosition();
    const int top = doc->GetDoc().GetCurrentRow();
    ASSERT_GT(top, 0) << "more rows than fit";

    const QString base = m_dir.filePath("look");
    FrameFileDialogs dialogs;
    // Stands in for the save dialog. The path is given without an extension and the open road adds
    // ".qvs", so the test also relies on saving under that extension.
    dialogs.runSaveDialog = [&](CSaveProjectDlgData& data) {
        data.chosenPath = base.toStdString();
        return true;
    };
    dialogs.chooseOpenFile = [&] { return (base + ".qvs").toStdString(); };
    f.SetFileDialogs(dialogs);
    ASSERT_TRUE(f.ExecuteCommand(ID_FILE_SAVE));
    ASSERT_TRUE(f.ExecuteCommand(ID_FILE_OPEN));
    CFrameDocument* opened = f.GetActiveDocument();
    // Opening has to make a document of its own; otherwise the view would be compared with itself.
    ASSERT_NE(opened, doc);
    ASSERT_TRUE(WaitIdle(*opened));
    CWaveView* after = f.FindDocumentWindow(opened)->WaveView();
    // The pixel loop uses one picture's size for both, so the two viewports have to be equally
    // large.
    ASSERT_EQ(after->viewport()->size(), before->viewport()->size());

    EXPECT_EQ(after->GetRowHeight(), before->GetRowHeight());
    EXPECT_EQ(opened->GetDoc().GetFontSize(), doc->GetDoc().GetFontSize());
    EXPECT_EQ(opened->GetDoc().IsUseFontSize(), doc->GetDoc().IsUseFontSize());
    EXPECT_DOUBLE_EQ(after->GetCenterPosition(), centre);
    EXPECT_EQ(opened->GetDoc().GetCurrentRow(), top);
    const QImage a = Shown(*before), b = Shown(*after);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0) << "pixels that differ between the saved and the reopened capture";
    if (differ)
        a.save(m_dir.filePath("before.png")), b.save(m_dir.filePath("after.png"));
}

TEST_F(MainFrameTest, ToolsAnalogWaveformDrawsTheSelectedBusAsACurve)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    // A plain bus over the counter's first four channels, on top.
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "CNT", 4));
    // With the bus as the top row, row 1 is its first member, which is the row that fillShown
    // looks at.
    d.SetCurrentRow(0);
    d.SetSelectedRow(0);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    CWaveView* v = f.FindDocumentWindow(doc)->WaveView();
    const plat::COLORREF fill = plat::Rgb(57, 128, 244);
    // Probes every seventh pixel along a line two pixels below the top of row 1 and counts those
    // in the fill colour. A view 900 pixels wide gives 129 probes, so more than 20 hits mean a
    // band and not a few stray pixels.
    auto fillShown = [&] {
        const QImage img = Shown(*v);
        plat::PRect member;
        EXPECT_TRUE(v->GetRowRect(1, member));
        int n = 0;
        for (int x = 0; x < img.width(); x += 7)
            n += Pixel(img, x, member.top + 2) == fill ? 1 : 0;
        return n;
    };
    // Shows that the colour is absent before the command, so later hits come from the curve.
    EXPECT_EQ(fillShown(), 0);

    ASSERT_TRUE(f.ExecuteCommand(ID_SINGLE_ANALOG));
    // The two styles exclude each other: choosing one has to clear the other's check mark.
    EXPECT_TRUE(f.UpdateCommand(ID_SINGLE_ANALOG).IsChecked());
    EXPECT_FALSE(f.UpdateCommand(ID_MIXED_ANALOG).IsChecked());
    EXPECT_GT(fillShown(), 20) << "the band over the member rows is filled";

    ASSERT_TRUE(f.ExecuteCommand(ID_MIXED_ANALOG));
    EXPECT_FALSE(f.UpdateCommand(ID_SINGLE_ANALOG).IsChecked());
    EXPECT_TRUE(f.UpdateCommand(ID_MIXED_ANALOG).IsChecked());
    EXPECT_EQ(fillShown(), 0) << "the mixed style draws over the rows";
}

// Bus Property on the selected bus with the waveform window active: the Tools menu, the toolbar's
// button and the signal tree's menu entry all open the dialog over the main window.
TEST_F(MainFrameTest, BusPropertyOpensFromTheMenuTheToolbarAndTheSignalTree)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "New0", 1));
    d.SetCurrentRow(0);
    d.SetSelectedRow(0);
    CWaveSplitFrame* w = f.FindDocumentWindow(doc);
    ASSERT_NE(w, nullptr);
    auto* tree = w->findChild<CSignalTreeCtrl*>();
    ASSERT_NE(tree, nullptr);
    // Brings the actions' enabled state up to date with the selected bus, because triggering a
    // disabled QAction does nothing.
    f.UpdateCommandStates();

    QAction* menuItem = nullptr;
    QAction* button = nullptr;
    for (QAction* a : f.findChildren<QAction*>()) {
        if (a->data().toUInt() != kIdBusProperty)
            continue;
        // The menu and the toolbar each have an action with this id, and the type of the parent
        // tells them apart.
        if (qobject_cast<QMenu*>(a->parent()))
            menuItem = a;
        else if (qobject_cast<QToolBar*>(a->parent()))
            button = a;
    }
    ASSERT_NE(menuItem, nullptr);
    ASSERT_NE(button, nullptr);

    std::vector<std::string> opened;
    // Takes the place of the dialog's own loop: it notes the class and answers Rejected at once,
    // so the test doesn't wait for a user.
    const ModalRunner previous = SetModalRunner([&](QDialog& dlg) {
        opened.push_back(dlg.metaObject()->className());
        EXPECT_EQ(dlg.parentWidget(), &f) << "the dialog stands over the main window";
        return static_cast<int>(QDialog::Rejected);
    });
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Tools menu", [&] { menuItem->trigger(); }},
        {"toolbar button", [&] { button->trigger(); }},
        {"signal tree menu", [&] { EXPECT_TRUE(tree->OnCommand(kCmdBusProperty)); }},
    };
    for (const auto& [name, run] : roads) {
        // Emptied for each road, so that each has to open exactly one dialog itself.
        opened.clear();
        EXPECT_TRUE(f.UpdateCommand(kIdBusProperty).IsEnabled()) << name;
        run();
        EXPECT_EQ(opened, std::vector<std::string>{"velmora::CBusPropertyDlg"}) << name;
    }
    SetModalRunner(previous);
}

// "Bus Trigger Setup ..." of the T&rigger menu and of the trigger pane open the "Bus Trigger" sheet;
// the filter pane's "Bus Filter Setup..." opens its dialog.
TEST_F(MainFrameTest, BusTriggerAndBusFilterOpenFromTheMenuAndThePanes)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "New0", 4));
    d.SetCurrentRow(0);
    d.SetSelectedRow(0);
    CWaveSplitFrame* w = f.FindDocumentWindow(doc);
    ASSERT_NE(w, nullptr);
    f.UpdateCommandStates();
    QAction* menuItem = nullptr;
    // The id alone isn't enough, as other actions may carry it; only one whose parent is a menu is
    // taken.
    for (QAction* a : f.findChildren<QAction*>())
        if (a->data().toUInt() == 32810 && qobject_cast<QMenu*>(a->parent()))
            menuItem = a;
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), QStringLiteral("Bus Trigger Setup ..."));
    EXPECT_TRUE(f.UpdateCommand(32810).IsEnabled());

    std::vector<std::string> opened;
    // Titles are noted here instead of class names, since the sheet and the dialog are told apart
    // by what the user reads.
    const ModalRunner previous = SetModalRunner([&](QDialog& dlg) {
        opened.push_back(dlg.windowTitle().toStdString());
        return static_cast<int>(QDialog::Rejected);
    });
    menuItem->trigger();
    w->TriggerPane()->RunCommand(kCmdBusTriggerSetup);
    w->FilterPane()->RunCommand(kCmdBusFilterSetup);
    // Put back before the check, so the later tests get the earlier runner whatever the outcome.
    SetModalRunner(previous);
    // The order is that of the three calls above: the menu, the trigger pane, then the filter
    // pane.
    EXPECT_EQ(opened, (std::vector<std::string>{"Bus Trigger", "Bus Trigger", "Bus Filter Setup"}));
}
