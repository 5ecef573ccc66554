// The main window around a run on the simulated unit: what a run greys, the
// Compression button, the close request, the status texts, the "Loading..."
// indicator of 0x413 and 0x414, the pending Single Run, the routing of
// commands nobody handles, the run clock and the version tip.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <thread>

#include "modal_answer.h"
#include "frame_fixture.h"
#include "frame_states.h"
#include "main_toolbars.h"
#include "modal_run.h"
#include "notice_dialogs.h"
#include "packet_list_dlg.h"
#include "run_clock_dlg.h"
#include "version_tip_dlg.h"
#include "warning_dialogs.h"

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// The handlers below compare the full text with this to tell the save question from other message
// boxes.
constexpr const char* kFileChangedText = "The file has changed!\r\nDo you want to save it before exiting?";

// An indicator that records what the frame does with it.
struct IndicatorLog {
    // Counted by the factory, while parents is filled by the indicator's constructor. The log
    // lives in the fixture, so it can still be read after the frame has dropped an indicator.
    int made = 0;
    std::vector<QWidget*> parents;
    std::vector<std::string> calls;
    QPoint lastMove;
};

class FakeIndicator : public ILoadingIndicator {
public:
    FakeIndicator(IndicatorLog& log, QWidget* parent) : m_log(log) { m_log.parents.push_back(parent); }
    void SetDocument(CVelmoraDoc* doc) override { m_log.calls.push_back(doc ? "document" : "no document"); }
    // A fixed size lets the tests compute the exact position the frame should choose.
    QSize WindowSize() const override { return {100, 60}; }
    void MoveTo(const QPoint& p) override
    {
        m_log.lastMove = p;
        m_log.calls.push_back("move");
    }
    void Show(bool show) override { m_log.calls.push_back(show ? "show" : "hide"); }
    void RestartTimer() override { m_log.calls.push_back("timer"); }
    // Blocks in a nested event loop, so requests posted to the frame are delivered while the
    // caller still waits. "modal ended" is logged after "end" because exec() returns only once
    // End() has called quit().
    void RunModal() override
    {
        m_log.calls.push_back("modal");
        m_loop.exec();
        m_log.calls.push_back("modal ended");
    }
    // For a modeless indicator the loop is not running, so only the log entry matters.
    void End() override
    {
        m_log.calls.push_back("end");
        m_loop.quit();
    }

private:
    IndicatorLog& m_log;
    QEventLoop m_loop;
};

class RunStateTest : public MainFrameTest {
protected:
    void UseFakeIndicator(CMainFrame& f)
    {
        // The frame calls this each time it needs a new indicator, so made tells a reused one from
        // a fresh one.
        f.SetLoadingIndicatorFactory([this](QWidget* parent) {
            ++m_log.made;
            return std::make_unique<FakeIndicator>(m_log, parent);
        });
    }
    // Asks the command's rule directly; what the toolbar shows is a separate matter and is checked
    // through ActionOf.
    bool Enabled(CMainFrame& f, unsigned id) { return f.UpdateCommand(id).IsEnabled(); }
    IndicatorLog m_log;
};

TEST_F(RunStateTest, ARunGreysTheFileWindowDisplayExportZoomAndCompressionCommands)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // The exports depend on a bus, so without this one they would be grey before the run and the
    // comparison would prove nothing.
    AddPlainBus(doc->GetDoc(), "BUS1", 2);
    const unsigned greyed[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                               ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_WINDOW_CASCADE,
                               ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WAVEFORM_DISPLAY, ID_LISTING_DISPLAY,
                               ID_EXPORT_WAVEFORM, ID_EXPORT_PACKET_LIST, ID_ZOOM_BOX, ID_COMPRESSION};
    for (unsigned id : greyed)  // the waveform window's own rule asks data of the zoom box
        EXPECT_TRUE(Enabled(f, id) || id == ID_ZOOM_BOX) << id << " before the run";

    // F6 starts a run that goes on until F7 stops it, which leaves time to look at the commands.
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(doc->IsRunning());
    // Brings the toolbar's action and zoom box up to date; the checks on them below read the
    // widgets, not the rules.
    f.UpdateCommandStates();
    for (unsigned id : greyed)
        EXPECT_FALSE(Enabled(f, id)) << id << " during the run";
    // What a person sees: the Compression button and the zoom box are grey.
    ASSERT_NE(ActionOf(ID_COMPRESSION), nullptr);
    EXPECT_FALSE(ActionOf(ID_COMPRESSION)->isEnabled());
    EXPECT_FALSE(f.Toolbars().ZoomBox()->isEnabled());

    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_TRUE(WaitIdle(*doc));
    // Delivers what the end of the run has left in the event queue before the states are read
    // again.
    QCoreApplication::processEvents();
    f.UpdateCommandStates();
    const unsigned after[] = {ID_FILE_NEW, ID_FILE_SAVE, ID_WAVEFORM_DISPLAY, ID_COMPRESSION};
    for (unsigned id : after)
        EXPECT_TRUE(Enabled(f, id)) << id << " after the run";
    EXPECT_TRUE(ActionOf(ID_COMPRESSION)->isEnabled());
}

TEST_F(RunStateTest, AnOldFormatProjectKeepsSaveGreyUntilTheOverride)
{
    CMainFrame& f = MakeFrame();
    EXPECT_FALSE(Enabled(f, ID_WAVEFORM_DISPLAY)) << "no capture window";
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // The mark greys Save and Save As only; New stays available. The override then lifts it while
    // the mark itself remains set.
    doc->GetDoc().SetReadOnlyFile(1);
    EXPECT_FALSE(Enabled(f, ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(f, ID_FILE_SAVE_AS));
    EXPECT_TRUE(Enabled(f, ID_FILE_NEW));
    doc->GetDoc().SetSaveOverride(1);
    EXPECT_TRUE(Enabled(f, ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(f, ID_FILE_SAVE_AS));
    // Exports: the packet list needs a bus; the waveform a bus or decoded data.
    EXPECT_FALSE(Enabled(f, ID_EXPORT_PACKET_LIST));
    EXPECT_FALSE(Enabled(f, ID_EXPORT_WAVEFORM));
    // Data alone is enough for the waveform export. No bus was added, so the packet list export
    // stays grey, which separates the two rules.
    doc->GetDoc().SetHasData(true);
    EXPECT_TRUE(Enabled(f, ID_EXPORT_WAVEFORM));
    EXPECT_FALSE(Enabled(f, ID_EXPORT_PACKET_LIST));
}

TEST_F(RunStateTest, CompressionButtonSwitchesTheCaptureAndItsRamList)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CParamClass& p = doc->GetDoc().GetParam();
    QComboBox* ram = f.Toolbars().RamSizeBox();
    f.UpdateRateList();
    const int sizes = ram->count();
    // With compression the list loses its last entry, so there must be at least two for a choice
    // to remain.
    ASSERT_GT(sizes, 1);
    const QString top = ram->itemText(sizes - 1);
    // A filter that is on, with a known state, shows both halves of the rule: compression switches
    // it off, and switching compression off brings it back.
    p.SetFilterOn(true);
    p.SetFilterState(1);

    // "MESSAGE" 0: the warning comes first; its Cancel changes nothing.
    m_profile->WriteInt("WARNING", "MESSAGE", 0);
    int warnings = 0;
    int answer = QDialog::Rejected;
    // Replaces the modal loop of dialogs and returns the answer at once. answer is captured by
    // reference, so assigning it later changes the reply to the next dialog; only warning dialogs
    // are counted.
    SetModalRunner([&](QDialog& d) {
        warnings += dynamic_cast<CWarningTipDlg*>(&d) != nullptr;
        return answer;
    });
    // Gives the capture something to lose: Cancel must keep the data, and accepting must drop it.
    doc->GetDoc().SetHasData(true);
    // True means that the command was handled, even though Cancel then leaves the compression, the
    // filter, the data and the RAM list as they were.
    ASSERT_TRUE(f.ExecuteCommand(ID_COMPRESSION));
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(p.GetCompression(), 0);
    EXPECT_TRUE(p.IsFilterOn());
    EXPECT_TRUE(doc->GetDoc().HasWaveData());
    EXPECT_FALSE(ActionOf(ID_COMPRESSION)->isChecked());
    EXPECT_EQ(ram->count(), sizes);

    answer = QDialog::Accepted;
    ASSERT_TRUE(f.ExecuteCommand(ID_COMPRESSION));
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(p.GetCompression(), 1);
    EXPECT_EQ(p.GetCompressionType(), 1);
    EXPECT_TRUE(p.IsTriggerPageMode());
    EXPECT_FALSE(p.IsFilterOn());
    EXPECT_FALSE(doc->GetDoc().HasWaveData());
    EXPECT_TRUE(ActionOf(ID_COMPRESSION)->isChecked());
    // With sizes at 4, for example, the list would now hold 3 entries, and it is the former last
    // one that is gone, not just any one.
    EXPECT_EQ(ram->count(), sizes - 1);
    EXPECT_EQ(ram->findText(top), -1) << "the top size is not offered with compression";

    ASSERT_TRUE(f.ExecuteCommand(ID_COMPRESSION));
    EXPECT_EQ(warnings, 2) << "switching off never warns";
    EXPECT_EQ(p.GetCompression(), 0);
    EXPECT_TRUE(p.IsFilterOn()) << "the kept filter state is back";
    EXPECT_FALSE(ActionOf(ID_COMPRESSION)->isChecked());
    EXPECT_EQ(ram->count(), sizes);
    // The runner holds references to locals of this test, so it must be removed before they go out
    // of scope.
    SetModalRunner(nullptr);
}

TEST_F(RunStateTest, CloseAsksTheActiveCaptureAndStopsRunsFirst)
{
    // answer is the reply to the save question, closes the expected result of close(), and asked
    // how often the question may appear.
    struct Case {
        const char* what;
        bool document, modified;
        int answer;
        bool running, failedRead;
        bool closes;
        int asked;
    };
    // The unmodified rows carry IDCANCEL on purpose: if the question were asked there after all,
    // the window would stay open and the row would fail twice.
    const Case cases[] = {
        {"no capture window", false, false, plat::IDCANCEL, false, false, true, 0},
        {"unmodified", true, false, plat::IDCANCEL, false, false, true, 0},
        {"modified, Cancel", true, true, plat::IDCANCEL, false, false, false, 1},
        {"modified, No", true, true, plat::IDNO, false, false, true, 1},
        {"running, modified, No", true, true, plat::IDNO, true, false, true, 1},
        {"running, modified, Cancel", true, true, plat::IDCANCEL, true, false, false, 1},
        {"after a failed read", true, false, plat::IDCANCEL, false, true, true, 0},
        {"after a failed read, modified, Cancel", true, true, plat::IDCANCEL, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroys the frame of the previous row first, so no document or run carries over.
        m_frame.reset();
        CMainFrame& f = MakeFrame();
        CFrameDocument* doc = c.document ? f.NewDocument() : nullptr;
        int asked = 0;
        // Counts only the save question; other boxes are answered with OK so that they cannot hold
        // up the close.
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
            asked += r.text == kFileChangedText;
            return r.text == kFileChangedText ? c.answer : plat::IDOK;
        });
        if (doc) {
            if (c.running) {
                QTest::keyClick(&f, Qt::Key_F6);
                ASSERT_TRUE(doc->IsRunning());
            }
            if (c.failedRead)
                doc->GetDoc().m_bReadDone = false;  // as a read that failed leaves it
            doc->GetDoc().SetModifiedFlag(c.modified);
        }
        // close() returns true only if the window accepted the close event, so false means that
        // the frame is still open.
        EXPECT_EQ(f.close(), c.closes);
        EXPECT_EQ(asked, c.asked);
        if (doc) {
            // This holds for the Cancel row too: the window stays open, but its run has already
            // been stopped and is not resumed.
            EXPECT_FALSE(doc->IsRunning()) << "runs end before the question";
            EXPECT_FALSE(doc->GetDoc().IsCaptureThreadAlive());
        }
    }
}

TEST_F(RunStateTest, CloseAsksEachModifiedCaptureOnceActiveFirst)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    CFrameDocument* second = f.NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(f.GetActiveDocument(), second);
    first->GetDoc().SetModifiedFlag(true);
    second->GetDoc().SetModifiedFlag(true);
    std::vector<bool> secondModifiedWhenAsked;
    // Both captures ask with the same text, so the order is read from the second one's modified
    // flag at the moment of each question. True then false means that the second was asked first
    // and its flag cleared by the answer; the reverse order would give true twice.
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        if (r.text == kFileChangedText)
            secondModifiedWhenAsked.push_back(second->GetDoc().IsModified());
        return plat::IDNO;
    });
    EXPECT_TRUE(f.close());
    // The active one first; after its answer it is no longer modified, so it is not asked again.
    EXPECT_EQ(secondModifiedWhenAsked, (std::vector<bool>{true, false}));
}

TEST_F(RunStateTest, StatusPanesShowTheDelayTextAndALostUnit)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    doc->GetDoc().GetParam().SetWarningText("Perfect value is:10us");
    // Index mode 2 drops the last two characters, the unit: "10us" becomes "10". Mode 1 below
    // shows the text whole.
    m_profile->WriteInt("AreaDataMode", "IndexMode", 2);
    ASSERT_NE(GetDocumentHost(), nullptr);
    GetDocumentHost()->UpdateStatusBar(doc->GetDoc());  // as the Signal Filter dialog reports it
    EXPECT_EQ(f.GetMessagePaneText(), "[DelayTime]Perfect value is:10");
    m_profile->WriteInt("AreaDataMode", "IndexMode", 1);
    // Picks up the new index mode from the profile without a new warning text having been set.
    f.ShowDelayTimeText();
    EXPECT_EQ(f.GetMessagePaneText(), "[DelayTime]Perfect value is:10us");
    QLabel* pane0 = f.findChild<QLabel*>("StatusPane0");
    ASSERT_NE(pane0, nullptr);
    EXPECT_TRUE(pane0->isVisible());

    f.ShowDisconnected();
    EXPECT_EQ(f.GetPaneText(2), "DisConnected");
    EXPECT_EQ(f.GetPaneText(3), "End!");
}

TEST_F(RunStateTest, ShowLoadingKeepsOneModelessIndicatorAndRunsModalOnes)
{
    CMainFrame& f = MakeFrame();
    UseFakeIndicator(f);
    // The first argument is show or hide, the second the kind: 0 is modeless, 1 modal, and other
    // values are ignored.
    EXPECT_EQ(f.OnShowLoading(1, 0), 0);
    EXPECT_EQ(m_log.made, 0) << "no capture window: ignored";
    ASSERT_NE(f.NewDocument(), nullptr);
    f.move(300, 120);  // a frame whose left edge is not at 0
    QCoreApplication::processEvents();

    f.OnShowLoading(1, 0);
    ASSERT_EQ(m_log.made, 1);
    EXPECT_EQ(m_log.parents.back(), &f);
    const QRect r = f.frameGeometry();
    // The left edge is added before halving, so this is not the middle of the frame. With left 300
    // and width 1000, x is 1300 / 2 - 100 - 25 = 525, where a true centre would give 800 - 125 =
    // 675. The move to 300 above makes the two differ.
    const QPoint expected((r.left() + r.width()) / 2 - 100 - 25, (r.top() + r.height()) / 2 - 60 - 25);
    EXPECT_EQ(m_log.lastMove, expected);
    // The document is handed over only when an indicator is made; the reuse below starts straight
    // with "move".
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"document", "move", "show", "timer"}));
    ILoadingIndicator* modeless = f.GetLoadingIndicator();
    ASSERT_NE(modeless, nullptr);

    m_log.calls.clear();
    f.OnShowLoading(1, 0);
    f.OnShowLoading(0, 0);
    EXPECT_EQ(m_log.made, 1) << "the same indicator again";
    // Hiding goes through the same three steps as showing, so it too moves the window and restarts
    // the timer.
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"move", "show", "timer", "move", "hide", "timer"}));
    f.OnShowLoading(1, 5);
    EXPECT_EQ(m_log.made, 1) << "other modal values do nothing";

    // An export while the modeless one is hidden: a modal indicator until 0x414.
    m_log.calls.clear();
    ILoadingIndicator* duringModal = nullptr;
    // Runs inside the indicator's modal loop, which the call below enters at once.
    QTimer::singleShot(0, &f, [&] {
        duringModal = f.GetLoadingIndicator();
        // Both requests are only posted here and are delivered in this order by the modal loop.
        // The end must come last, since it is what lets OnShowLoading return.
        f.PostShowLoading(1, 0);  // a modeless request reuses the modal one
        f.PostEndLoading();
    });
    f.OnShowLoading(0, 1);
    EXPECT_EQ(m_log.made, 2);
    // The modal indicator has no parent, whereas the modeless one belongs to the frame.
    EXPECT_EQ(m_log.parents.back(), nullptr);
    ASSERT_NE(duringModal, nullptr);
    EXPECT_NE(duringModal, modeless);
    // There is no second "document": the modeless request moved and showed the modal indicator
    // instead of making another.
    EXPECT_EQ(m_log.calls,
              (std::vector<std::string>{"document", "modal", "move", "show", "timer", "end", "modal ended"}));
    // The modal indicator took the place of the hidden modeless one, and nothing is put back after
    // it ends, so the next request must start afresh.
    EXPECT_EQ(f.GetLoadingIndicator(), nullptr);
    f.PostEndLoading();  // no indicator: nothing to end
    QCoreApplication::processEvents();
    f.OnShowLoading(1, 0);
    EXPECT_EQ(m_log.made, 3) << "the next modeless request makes a new indicator";
}

TEST_F(RunStateTest, RunStateFromAWorkerDrivesTheIndicatorAndTheContrastWindowOnTheUiThread)
{
    CMainFrame& f = MakeFrame();
    UseFakeIndicator(f);
    ASSERT_NE(f.NewDocument(), nullptr);
    std::vector<std::pair<bool, bool>> enables;  // (enable, on the UI thread)
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<bool> moduleStates;
    // The hooks capture this by reference, so changing it later switches the module's contrast on
    // between the two notifications.
    bool moduleActive = false;
    FrameContrastHooks hooks;
    hooks.moduleContrastActive = [&] { return moduleActive; };
    hooks.moduleRunState = [&](bool done) { moduleStates.push_back(done); };
    hooks.dialogContrastActive = [] { return true; };
    // Records the calling thread as well, since widgets may be touched only on the UI thread.
    hooks.enableDialogControls = [&](bool on) { enables.emplace_back(on, std::this_thread::get_id() == ui); };
    f.SetContrastHooks(hooks);

    // The worker has finished when join() returns, yet this thread has processed no events, so a
    // recorded call could only have been made directly on the worker.
    std::thread([&] { f.NotifyRunState(0); }).join();
    EXPECT_TRUE(enables.empty()) << "nothing runs on the worker";
    QCoreApplication::processEvents();
    // State 0, a run starting, disables the dialog's controls once. moduleStates gets no entry,
    // because the module is not active yet.
    EXPECT_EQ(enables, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(m_log.made, 1);
    EXPECT_EQ(m_log.calls.back(), "timer");
    EXPECT_NE(std::find(m_log.calls.begin(), m_log.calls.end(), "show"), m_log.calls.end());

    m_log.calls.clear();
    moduleActive = true;
    std::thread([&] { f.NotifyRunState(1); }).join();
    QCoreApplication::processEvents();
    // Exactly one entry, and it is true: the module heard of the end of the run but not of its
    // start.
    EXPECT_EQ(moduleStates, std::vector<bool>{true});
    EXPECT_EQ(enables.back(), std::make_pair(true, true));
    // Both qualify: hide and end are posted twice.
    EXPECT_EQ(std::count(m_log.calls.begin(), m_log.calls.end(), "hide"), 2);
    EXPECT_EQ(std::count(m_log.calls.begin(), m_log.calls.end(), "end"), 2);
}

TEST_F(RunStateTest, RunEndStartsAPendingSingleRunOnce)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    f.OnRunEnd();
    EXPECT_FALSE(doc->IsRunning()) << "0x77D with the flag clear does nothing";
    f.SetPendingSingleRun(true);
    f.OnRunEnd();
    // The simulated capture may already be over when this line is reached, so finished data counts
    // as a start as well.
    EXPECT_TRUE(doc->IsRunning() || doc->GetDoc().HasWaveData());
    EXPECT_FALSE(f.IsRunPending());
    ASSERT_TRUE(WaitIdle(*doc));
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc->GetDoc().HasWaveData());
    // The data from the first run is still there; only the cleared flag keeps the end of one run
    // from starting the next without end.
    f.OnRunEnd();
    EXPECT_FALSE(doc->IsRunning()) << "started once";
}

TEST_F(RunStateTest, CommandsNobodyHandlesAreSwallowedAfterEnterElseGoToThePacketList)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    constexpr unsigned kNobodys = 4242;
    EXPECT_FALSE(f.ExecuteCommand(kNobodys));
    // While the flag is set, an id that no handler takes counts as handled and goes no further.
    f.SetEnterKeyFlag(true);
    EXPECT_TRUE(f.ExecuteCommand(kNobodys)) << "swallowed";
    EXPECT_TRUE(f.ExecuteCommand(CPacketListDlg::kIdRefresh)) << "swallowed too, the list does not see it";
    f.SetEnterKeyFlag(false);

    // Without Enter the packet list's own buttons take their ids.
    CPacketListDlg* list = f.GetPacketList();
    ASSERT_NE(list, nullptr);
    QPushButton* refresh = list->Button(CPacketListDlg::kIdRefresh);
    ASSERT_NE(refresh, nullptr);
    int clicks = 0;
    QObject::connect(refresh, &QPushButton::clicked, [&] { ++clicks; });
    // Sets the button's enabled state first. The test accepts either state but requires the result
    // and the click to agree with it: a disabled button gives false and no click.
    list->UpdateButtons();
    const bool enabled = refresh->isEnabled();
    EXPECT_EQ(f.ExecuteCommand(CPacketListDlg::kIdRefresh), enabled);
    EXPECT_EQ(clicks, enabled ? 1 : 0);

    // An Enter key anywhere marks its own handling only.
    QTest::keyClick(f.GetMdiArea(), Qt::Key_Return);
    // The flag is still set when keyClick returns and is cleared only by the events processed
    // next, so it covers commands sent while the key is being handled.
    EXPECT_TRUE(f.IsEnterKeyFlag());
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.IsEnterKeyFlag());
    QTest::keyClick(f.GetMdiArea(), Qt::Key_A);
    EXPECT_FALSE(f.IsEnterKeyFlag());
}

TEST_F(RunStateTest, RunClockShowsThePhasesOfACaptureAndFollowsTheFrame)
{
    CMainFrame& f = MakeFrame();
    CRunClockDlg* clock = f.GetRunClock();
    ASSERT_NE(clock, nullptr) << "made hidden with the frame";
    EXPECT_FALSE(clock->isVisible());
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);

    // Each time the clock appears during a capture, what it says.
    std::vector<QString> shown;
    // Sees the clock's events before the clock does and returns false, so each is still delivered.
    // Because it reads the text at the moment of showing, the phase has to be set before the
    // window appears.
    struct ShowWatch : QObject {
        std::vector<QString>* out;
        CRunClockDlg* clock;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                out->push_back(clock->PhaseText());
            return false;
        }
    } watch;
    watch.out = &shown;
    watch.clock = clock;
    clock->installEventFilter(&watch);
    // F5 starts a single run, which ends by itself, so no stop is needed before WaitIdle.
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    QCoreApplication::processEvents();
    // Without this the ShowRunClock call below would add another entry to shown.
    clock->removeEventFilter(&watch);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Wait");
    EXPECT_FALSE(clock->isVisible()) << "hidden at the end";

    // Placement: 25 pixels inside the frame's lower right corner; while shown it follows the frame.
    f.ShowRunClock(true);
    const QRect r = f.frameGeometry();
    const QSize s = clock->frameGeometry().size();
    // With a frame at left 100, 1000 wide, and a clock 200 wide, x is 100 + 1000 - 200 - 25 = 875.
    EXPECT_EQ(clock->pos(), QPoint(r.left() + r.width() - s.width() - 25, r.top() + r.height() - s.height() - 25));
    f.move(f.pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    const QRect c = f.geometry();
    // Following a move uses other numbers than showing: geometry(), which leaves out the window's
    // border and title bar, and margins of 20 and 30 instead of 25 each.
    EXPECT_EQ(clock->pos(), QPoint(c.left() + c.width() - s.width() - 20, c.top() + c.height() - s.height() - 30));
    f.ShowRunClock(false);
    const QPoint hiddenAt = clock->pos();
    f.move(f.pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(clock->pos(), hiddenAt) << "a hidden clock stays";

    f.SetRunClockPhase(3);
    EXPECT_EQ(clock->PhaseText(), "Bus Decoding");
    // A phase number without a text gives an empty line, not the previous phase's text.
    f.SetRunClockPhase(9);
    EXPECT_EQ(clock->PhaseText(), "");
    // Moves the clock off zero, so that the reset has something to undo.
    clock->Tick();
    f.ResetRunClock();
    EXPECT_EQ(clock->Time().seconds, 0);
}

// The pixel at the middle of segment n of the digit at position pos (0..5) of a drawing area.
QPoint SegmentMiddle(int pos, int segment, int w, int h)
{
    // Averages the corner points of the segment; the division by 6 relies on each segment having
    // exactly six.
    const auto& pts = SegmentPoints(segment);
    double x = 0, y = 0;
    for (const auto& p : pts) {
        x += p[0];
        y += p[1];
    }
    // The integer division counts the colons to the left of the digit: 0 for positions 0 and 1, 1
    // for 2 and 3, 2 for 4 and 5.
    const int origin = pos * kDigitAdvance + (pos / 2) * kColonAdvance;
    return ClockToDevice(origin + x / 6, y / 6, w, h).toPoint();
}

TEST(RunClockPixels, EachLitSegmentIsBlackAndEachDarkOneIsNot)
{
    // 01:23:45 drawn by the window itself, 67:08:59 by the painter alone: every digit once or more.
    CRunClockDlg clock(nullptr);
    // The text strip is added to the height so that the digits keep exactly 552 by 204, the size
    // that SegmentMiddle is given below.
    clock.setFixedSize(552, 204 + CRunClockDlg::kTextStrip);  // twice the logical size
    // One tick is one second: 3600 + 1380 + 45 = 5025 ticks bring the clock from zero to 01:23:45.
    for (int i = 0; i < 1 * 3600 + 23 * 60 + 45; ++i)
        clock.Tick();
    const QImage window = clock.grab().toImage();
    QImage painted(552, 204, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and stray black ones would pass for lit segments.
    painted.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&painted);
        PaintStopwatch(p, 552, 204, CStopwatch{67, 8, 59});
    }
    struct Drawing {
        const QImage& image;
        int digits[6];
    };
    // Together the two times contain all ten digits, with 0 and 5 twice. The digits are written
    // out by hand, so a wrong conversion from ticks to digits fails as well.
    const Drawing drawings[] = {{window, {0, 1, 2, 3, 4, 5}}, {painted, {6, 7, 0, 8, 5, 9}}};
    for (const Drawing& d : drawings) {
        for (int pos = 0; pos < 6; ++pos) {
            for (int n = 0; n < kSegments; ++n) {
                const QPoint at = SegmentMiddle(pos, n, 552, 204);
                const bool black = d.image.pixelColor(at) == QColor(Qt::black);
                EXPECT_EQ(black, IsSegmentLit(d.digits[pos], n))
                    << "digit " << d.digits[pos] << " at " << pos << " segment " << n;
            }
        }
        // The colons' dots.
        for (int colon = 0; colon < 2; ++colon) {
            // The first colon follows two digits, the second four digits and one colon.
            const int origin = (colon + 1) * 2 * kDigitAdvance + colon * kColonAdvance;
            EXPECT_EQ(d.image.pixelColor(ClockToDevice(origin + 6, 21, 552, 204).toPoint()), QColor(Qt::black));
            EXPECT_EQ(d.image.pixelColor(ClockToDevice(origin + 6, 51, 552, 204).toPoint()), QColor(Qt::black));
            // 36 lies halfway between the dots at 21 and 51, so a solid bar in place of two dots
            // would fail here.
            EXPECT_NE(d.image.pixelColor(ClockToDevice(origin + 6, 36, 552, 204).toPoint()), QColor(Qt::black));
        }
    }
}

TEST_F(RunStateTest, TheProgramsIndicatorRunsModallyUntilItsWorkerEndsIt)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    bool sawModal = false, stayedAfterEsc = false, animating = false;
    QString title;
    // Must be set up before OnShowLoading, which does not return while the dialog is open. The
    // results go into locals because the dialog is gone by the time they are checked.
    velmora_test::AnswerModalOf<CLoadingIndicatorDlg>([&](CLoadingIndicatorDlg& dlg) {
        EXPECT_EQ(&dlg, dynamic_cast<CLoadingIndicatorDlg*>(f.GetLoadingIndicator()));
        sawModal = dlg.isVisible() && dlg.isModal();
        title = dlg.windowTitle();
        animating = dlg.IsAnimating();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Return);
        stayedAfterEsc = dlg.isVisible();
        // The only way out of the modal loop; without it the call below would not return.
        f.PostEndLoading();
    });
    f.OnShowLoading(0, 1);
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(title, "Loading...");
    EXPECT_TRUE(animating);
    EXPECT_TRUE(stayedAfterEsc) << "Esc and Enter never end it";
    EXPECT_EQ(f.GetLoadingIndicator(), nullptr);
}

TEST_F(RunStateTest, TriggerModuleWarningIsSilencedByItsBoxOnYes)
{
    struct Case {
        const char* what;
        int tmInfo;      // stored before
        bool tick;       // the box ticked
        bool yes;        // "Yes" or "No"
        bool asked, goesOn;
        int tmInfoAfter;
    };
    // The box counts only together with Yes: "no, ticked" leaves TMInfo at 0, so the next change
    // asks again. A stored 1 skips the dialog and goes on as if Yes had been given.
    const Case cases[] = {
        {"silenced", 1, false, false, false, true, 1},
        {"yes", 0, false, true, true, true, 0},
        {"yes, ticked", 0, true, true, true, true, 1},
        {"no, ticked", 0, true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        m_profile->WriteInt("WARNING", "TMInfo", c.tmInfo);
        bool asked = false;
        QString text, title;
        // The dialog is never really run: clicking its button sets the result, which is returned
        // as if the modal loop had ended. The cast to a reference throws if any other dialog turns
        // up.
        SetModalRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CTriggerModuleWarningDlg&>(d);
            asked = true;
            text = dlg.TextLabel()->text();
            title = dlg.windowTitle();
            dlg.SilenceBox()->setChecked(c.tick);
            dlg.findChild<QPushButton*>(c.yes ? "Yes" : "No")->click();
            return dlg.result();
        });
        EXPECT_EQ(ConfirmTriggerModuleChange(*m_profile), c.goesOn) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(m_profile->GetInt("WARNING", "TMInfo", 0), c.tmInfoAfter) << c.what;
        if (asked) {
            EXPECT_TRUE(text.startsWith("This operation will change the Internal Sampling Frequency to 100MHz"));
            EXPECT_EQ(title, "Quandrel Logic Analyzer");
        }
    }
    SetModalRunner(nullptr);
}

class VersionTipTest : public RunStateTest {
protected:
    // Counts the windows themselves, since GetVersionTip returns one pointer and could not reveal
    // a second.
    int TipWindows()
    {
        int n = 0;
        for (QDialog* d : m_frame->findChildren<QDialog*>())
            n += dynamic_cast<CVersionTipDlg*>(d) != nullptr;
        return n;
    }
    // Creates the help folder but not the page, so a test can decide about the page before the
    // timer looks for it.
    CMainFrame& MakeFrameWithHelp()
    {
        CMainFrameSetup setup;
        setup.profile = m_profile;
        setup.io = &m_io;
        setup.modelId = kKnownModelId;
        const std::string help = m_dir.filePath("Help/Eng/").toStdString();
        QDir().mkpath(QString::fromStdString(help));
        setup.helpFolder = help;
        m_frame = std::make_unique<CMainFrame>(setup);
        EXPECT_TRUE(m_frame->Create("Vexora-KV2900-PC"));
        m_frame->show();
        return *m_frame;
    }
    void WritePage(const char* html)
    {
        QFile page(m_dir.filePath("Help/Eng/VersionInfo.htm"));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(html);
    }
};

TEST_F(VersionTipTest, NoWindowWithoutThePageOrWithVerTipZero)
{
    struct Case {
        const char* what;
        bool page;
        int verTip;
    };
    // Each case lacks exactly one condition: the first has VerTip 1 but no page, the second a page
    // but VerTip 0.
    for (const Case& c : {Case{"no page", false, 1}, Case{"VerTip 0", true, 0}}) {
        SCOPED_TRACE(c.what);
        m_frame.reset();
        QFile::remove(m_dir.filePath("Help/Eng/VersionInfo.htm"));
        m_profile->WriteInt("Setting", "VerTip", c.verTip);
        CMainFrame& f = MakeFrameWithHelp();
        if (c.page)
            WritePage("<html><body>Release 1</body></html>");
        ASSERT_NE(f.NewDocument(), nullptr);  // timer 2 waits for an active capture
        // Waiting for the timer to finish gives the missing window its meaning: the moment for the
        // tip has come and passed, and has not merely not arrived yet.
        EXPECT_TRUE(plat::WaitPumping([&] { return !f.IsVersionTipTimerActive(); }, 5000));
        EXPECT_EQ(f.GetVersionTip(), nullptr);
        EXPECT_EQ(TipWindows(), 0);
    }
}

TEST_F(VersionTipTest, OneSecondAfterStartTheLocalPageShowsOnceAndUntickingWritesZero)
{
    CMainFrame& f = MakeFrameWithHelp();
    // The script and the remote image are bait: neither may have an effect, while the plain
    // paragraph must show.
    WritePage("<html><head><script>document.write('scripted')</script></head>"
              "<body><p>Release notes 4.2</p><img src=\"http://127.0.0.1:9/x.png\"></body></html>");
    ASSERT_NE(f.NewDocument(), nullptr);
    ASSERT_TRUE(plat::WaitPumping([&] { return f.GetVersionTip() != nullptr; }, 5000));
    CVersionTipDlg* tip = f.GetVersionTip();
    EXPECT_EQ(tip->windowTitle(), "Vexora Logic Analyzer");
    EXPECT_TRUE(tip->isVisible());
    const QString text = tip->Browser()->toPlainText();
    EXPECT_TRUE(text.contains("Release notes 4.2"));
    EXPECT_FALSE(text.contains("scripted"));
    EXPECT_FALSE(tip->Browser()->loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:9/x.png")).isValid())
        << "nothing is fetched from a network";
    EXPECT_FALSE(tip->Browser()->openLinks());

    ASSERT_TRUE(tip->ShowAtStartup()->isChecked());
    tip->ShowAtStartup()->click();
    // The default passed to GetInt is the opposite of the expected value here and below, so a key
    // that was never written fails the check.
    EXPECT_EQ(m_profile->GetInt("Setting", "VerTip", 1), 0) << "written at once";
    tip->ShowAtStartup()->click();
    EXPECT_EQ(m_profile->GetInt("Setting", "VerTip", 0), 1);

    // Asking again while the tip is still open must not make a second window.
    f.ShowVersionTip();
    EXPECT_EQ(TipWindows(), 1) << "once per start";
}

}  // namespace
