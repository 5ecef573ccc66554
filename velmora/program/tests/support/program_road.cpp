// The program-road fixture: the program's own composition over the simulated unit.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>

#include "bc_menu.h"
#include "bus_data_item.h"
#include "bus_property_dlg.h"
#include "capture_host.h"
#include "doc_dialogs.h"
#include "doc_bus_binding.h"
#include "frame_document.h"
#include "hwproc_sim.h"
#include "io_control.h"
#include "list_split_frame.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "packet_list_dlg.h"
#include "packet_rows.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "signal_tree.h"
#include "sim_unit.h"
#include "tip_list_box.h"
#include "startup_splash.h"
#include "top_pane.h"
#include "tree_form.h"
#include "velmora_app.h"
#include "velmora_doc.h"
#include "velmora_program.h"
#include "version_tip_dlg.h"
#include "view_item.h"
#include "wave_split_frame.h"
#include "wave_view.h"

#ifndef VELMORA_BIN_DIR
#error "the program-road fixture needs the staged program folder"
#endif

namespace velmora_road {

using namespace velmora;

// Shared between the fixture's thread and the watchdog's own thread through a shared_ptr. The
// mutex guards disarmed; done wakes the waiting thread when the guarded step has ended. The thread
// member is touched from the owning side alone.
struct RoadWatchdog::State {
    std::mutex mutex;
    std::condition_variable done;
    bool disarmed = false;
    std::thread thread;
};

// Starts a second thread that sleeps until it is disarmed or the time is up. A separate thread is
// needed because a frozen program thread could no longer run a timer of its own. The lambda holds
// its own copy of the state pointer, so the state outlives every use the thread makes of it.
RoadWatchdog::RoadWatchdog(int timeoutMs, std::string what) : m_state(std::make_shared<State>())
{
    m_state->thread = std::thread([state = m_state, timeoutMs, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // wait_for returns the predicate's value, so false means the time ran out with nobody
        // disarming. The predicate is also looked at before the first sleep, so a step that ends
        // before this thread gets here is not missed, and a spurious wake-up just waits on.
        if (!state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->disarmed; })) {
            std::fprintf(stderr, "\n*** %s did not finish within %d ms: the program froze ***\n", what.c_str(), timeoutMs);
            std::fflush(stderr);
            // Ends the whole process: a test thread that hangs cannot be made to return, so
            // failing the one case would not be possible. The message is flushed first because
            // abort does not flush streams.
            std::abort();
        }
    });
}

// Disarms and then waits for the thread to end. The join is required: destroying a std::thread
// that is still joinable terminates the process.
RoadWatchdog::~RoadWatchdog()
{
    {
        // The flag changes under the mutex, so the change cannot fall between the thread's look at
        // the predicate and its sleep, where the notification would be lost. The block releases
        // the lock before the notify and the join, since the thread needs the mutex to wake.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->disarmed = true;
    }
    m_state->done.notify_all();
    m_state->thread.join();
}

ProgramRoad::ProgramRoad() = default;
ProgramRoad::~ProgramRoad() = default;

void ProgramRoad::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    velmora_test::ClearSimulatorEnvironment();
    velmora_test::ResetSimulatedUnit();
    // The program's per-user folders, inside the test's own (the sandbox gives the runtime
    // and config folders).
    const std::string home = Folder() + "/home";
    std::filesystem::create_directories(home + "/Documents");
    ::setenv("VELMORA_DATA_DIR", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
        {
            std::lock_guard<std::mutex> lock(m_boxMutex);
            m_boxes.push_back(r.text);
        }
        if (m_answerBox)
            return m_answerBox(r);
        switch (r.flags & plat::MB_TYPEMASK) {
        case plat::MB_YESNO:
        case plat::MB_YESNOCANCEL: return plat::IDYES;
        default: return plat::IDOK;
        }
    });
    // A document dialog that nobody serves fails the case.
    SetUnservedDialogHandler([](const std::string& dialog) { ADD_FAILURE() << "no dialog serves " << dialog; });
    CaptureTimings::preRunDelayMs = 0;
    CaptureTimings::drawDelayMs = 0;
    // The start-up picture shows for a moment (every case starts the program; the picture's
    // own times have cases of their own) and is still waited for.
    CStartupSplash::SetTimings(kRoadSplashShowMs, 0);
    // The version tip opens over the main window a second after a start and takes the keys; a
    // person who has seen it turns it off, and the road's keys then reach the main window as
    // theirs do.
    plat::CProfile::Default()->WriteInt(kVerTipSection, kVerTipKey, 0);

    ASSERT_TRUE(StartProgram());
}

// Used by both SetUp() and Restart(), so each new program object gets the same folders and hooks.
// Returns false when the program does not start, has no frame, keeps its start-up picture for more
// than 5 s, or its window does not become active.
bool ProgramRoad::StartProgram()
{
    CProgramSetup setup = ProcessProgramSetup();
    setup.arguments = QStringList{QString(VELMORA_BIN_DIR) + "/velmora"};
    setup.programFolder = VELMORA_BIN_DIR;
    setup.programPath = std::string(VELMORA_BIN_DIR).append("/velmora");
    // A restart or an exit of the program is a failure of the test, not of its process.
    setup.terminate = [this](int code) {
        // The member is looked up when the program asks, not when the hook is set, so a case may
        // assign m_terminate after the start. The call returns here, so the program object lives
        // on until Restart() or TearDown() stops it.
        if (m_terminate)
            m_terminate(code);
        else
            ADD_FAILURE() << "the program asked to end the process with " << code;
    };
    // Works like the terminate hook: the case's m_startProcess gets the program's path and decides
    // whether the start counts as successful. No process is started here; a case that wants the
    // successor calls Restart().
    setup.startProcess = [this](const CRestartCommand& command) {
        if (m_startProcess)
            return m_startProcess(command.program);
        ADD_FAILURE() << "the program asked to start another program";
        return false;
    };
    // The object is stored before it starts, so a start that fails leaves it in m_program for
    // TearDown() to stop.
    m_program = std::make_unique<CVelmoraProgram>(setup);
    if (!m_program->Start() || !m_program->Frame())
        return false;
    // A person waits for the start-up picture to go: a key while it shows only closes it.
    if (!plat::WaitPumping([] { return CStartupSplash::Instance() == nullptr; }, 5000))
        return false;
    Frame().activateWindow();
    return QTest::qWaitForWindowActive(&Frame());
}

// Ends the running program and starts a new one in the same process, with the same folders and
// message box handler, so settings and files that were saved are found again. Pointers and
// references to the old frame, documents and windows are dead afterwards and must be fetched anew.
bool ProgramRoad::Restart()
{
    if (CMainFrame* frame = m_program->Frame())
        frame->ExecuteCommand(ID_STOP);
    m_program->Stop();
    // The old object goes before StartProgram() makes its successor; otherwise the assignment
    // there would destroy the old one while the new one already exists.
    m_program.reset();
    return StartProgram();
}

void ProgramRoad::TearDown()
{
    if (m_program) {
        // A run still going ends before the window and its documents go.
        if (CMainFrame* frame = m_program->Frame())
            frame->ExecuteCommand(ID_STOP);
        m_program->Stop();
        m_program.reset();
    }
    plat::SetMessageBoxHandler(nullptr);
    SetUnservedDialogHandler(nullptr);
    CStartupSplash::SetTimings(CStartupSplash::kShowMs, CStartupSplash::kPauseMs);
    hwproc::SimReset();
}

// Needs a program with a frame; nothing is checked here. The reference is good until the next
// Restart() or TearDown().
CMainFrame& ProgramRoad::Frame()
{
    return *m_program->Frame();
}

std::string ProgramRoad::Folder() const
{
    return m_dir.path().toStdString();
}

// Finds the first action under the frame whose data is the command number and which has a text, so
// an action without text that carries the same number is passed over. An action without data reads
// as 0, so 0 is no usable id. Returns null when nothing matches.
QAction* ProgramRoad::ActionOf(unsigned id) const
{
    for (QAction* a : m_program->Frame()->findChildren<QAction*>())
        if (a->data().toUInt() == id && !a->text().isEmpty())
            return a;
    return nullptr;
}

bool ProgramRoad::Trigger(unsigned id)
{
    // The menus' states come from the frame's own update, as when a menu opens.
    ActivateFrame();
    Frame().UpdateCommandStates();
    QAction* a = ActionOf(id);
    if (!a || !a->isEnabled())
        return false;
    // Slots connected directly run before trigger() returns. A command that runs a modal dialog
    // therefore holds this call until the dialog closes, so its answer must be arranged before
    // Trigger(), as BindDecoder() does.
    a->trigger();
    return true;
}

void ProgramRoad::ActivateFrame()
{
    // The window manager gives the main window back its activation when a modal window
    // closes; the offscreen platform has none, so the test does it.
    if (!QApplication::activeModalWidget() && QApplication::activeWindow() != &Frame()) {
        Frame().activateWindow();
        // A frame that does not come active shows in what the case's key or click then does.
        static_cast<void>(QTest::qWaitForWindowActive(&Frame(), 2000));
    }
}

// Sends the key where a person's key would go: to the widget with the focus, else to the active
// window, else to the frame. While a modal dialog is open ActivateFrame() leaves the activation
// alone, so the key can reach the dialog.
void ProgramRoad::Key(int key, Qt::KeyboardModifiers mods)
{
    ActivateFrame();
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = &Frame();
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
}

// Makes a document by the menu command and waits in two steps, up to 5 s each: first for the
// frame's document count to grow, then for the signal tree to have a visible size. Null means the
// command was not offered or a wait ran out.
CFrameDocument* ProgramRoad::NewDocument()
{
    const int before = Frame().GetDocumentCount();
    if (!Trigger(ID_FILE_NEW))
        return nullptr;
    if (!plat::WaitPumping([&] { return Frame().GetDocumentCount() > before; }, 5000))
        return nullptr;
    // The window is laid out before a person can click into it.
    if (!plat::WaitPumping([&] {
            CSignalTreeCtrl* tree = SignalTree();
            return tree && tree->isVisible() && tree->height() > 0 && tree->width() > 0;
        }, 5000))
        return nullptr;
    QTest::qWait(50);
    return ActiveDocument();
}

// Closes by the menu command and takes a fallen document count as the proof. False means the
// command was not offered or the count did not fall within 10 s.
bool ProgramRoad::CloseActiveDocument()
{
    const int before = Frame().GetDocumentCount();
    if (!Trigger(ID_FILE_CLOSE))
        return false;
    // The closed window is deleted later; outside the program's event loop that takes a
    // pass over the deferred deletions, which the program's loop makes by itself.
    return plat::WaitPumping([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Frame().GetDocumentCount() < before;
    }, 10000);
}

CFrameDocument* ProgramRoad::ActiveDocument() const
{
    return m_program->Frame()->GetActiveDocument();
}

// A null document stands for the active one. The result is null when there is no document, and the
// helpers built on this pass that on.
CWaveSplitFrame* ProgramRoad::WaveWindow(const CFrameDocument* doc) const
{
    if (!doc)
        doc = ActiveDocument();
    return doc ? m_program->Frame()->FindDocumentWindow(doc) : nullptr;
}

CSignalTreeCtrl* ProgramRoad::SignalTree(const CFrameDocument* doc) const
{
    CWaveSplitFrame* w = WaveWindow(doc);
    return w && w->TreeForm() ? w->TreeForm()->Tree() : nullptr;
}

// Finds the row a channel has of its own. Bus rows are skipped, and so are rows with a positive
// bus id, so a channel whose rows all carry such an id gives -1.
int ProgramRoad::RowOfChannel(const CVelmoraDoc& doc, int channel)
{
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (row && !row->IsBus() && row->GetBusId() <= 0 && row->GetChannel() == channel)
            return i;
    }
    return -1;
}

// The name must match exactly; when several bus rows share it, the topmost one is returned, and -1
// when there is none.
int ProgramRoad::BusRowNamed(const CVelmoraDoc& doc, const std::string& name)
{
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (row && row->IsBus() && name == row->GetName())
            return i;
    }
    return -1;
}

// A null bus ends the loop before its first pass and gives -1. The id is compared on bus rows
// alone, so another kind of row with an equal number is not taken for the bus.
int ProgramRoad::RowOfBus(const CVelmoraDoc& doc, const CBusDataItem* bus)
{
    for (int i = 0; bus && i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (row && row->IsBus() && row->GetId() == bus->GetId())
            return i;
    }
    return -1;
}

bool ProgramRoad::ClickRow(int rowIndex, Qt::KeyboardModifiers mods)
{
    CFrameDocument* doc = ActiveDocument();
    CSignalTreeCtrl* tree = SignalTree(doc);
    CViewItem* row = doc ? doc->GetDoc().GetViewItem(rowIndex) : nullptr;
    if (!tree || !row)
        return false;
    // Scrolling comes before the rectangle is asked for, because scrolling moves the row.
    tree->EnsureVisible(row->GetTreeItem());
    QRect rc;
    if (!tree->GetItemRect(row->GetTreeItem(), rc, true))
        return false;
    // A centre outside the tree would send the click to a place where no person could click, so
    // the call reports failure instead.
    if (!tree->rect().contains(rc.center()))
        return false;
    QTest::mouseClick(tree, Qt::LeftButton, mods, rc.center());
    QApplication::processEvents();
    return true;
}

// Groups channels as a person does: click the rows, check the selection, press Ctrl+G, then look
// for the bus that was not there before. For {0, 1, 2, 3} row 0 gets a plain click, which starts a
// new selection, and rows 1 to 3 get Ctrl+click, which adds to it. Each failure past the first
// check is reported with its cause, and null is returned.
CBusDataItem* ProgramRoad::GroupChannels(const std::vector<int>& channels)
{
    CFrameDocument* doc = ActiveDocument();
    CSignalTreeCtrl* tree = SignalTree(doc);
    if (!doc || !tree)
        return nullptr;
    CVelmoraDoc& d = doc->GetDoc();
    // The ids are kept, not the pointers, so that the new bus can be told from the old ones after
    // the command has changed the document's list.
    std::vector<int32_t> busesBefore;
    for (int i = 0; i < d.GetBusCount(); ++i)
        busesBefore.push_back(d.GetBusAt(i)->GetId());
    bool first = true;
    for (int channel : channels) {
        const int index = RowOfChannel(d, channel);
        if (index < 0 || !ClickRow(index, first ? Qt::NoModifier : Qt::ControlModifier)) {
            ADD_FAILURE() << "no row of channel " << channel << " in the tree";
            return nullptr;
        }
        first = false;
    }
    // The clicks selected these rows and no others.
    std::vector<int> selected;
    for (int i = 0; i < tree->GetSelectedCount(); ++i)
        if (const CViewItem* row = tree->GetSelectedRow(i))
            selected.push_back(row->GetChannel());
    std::vector<int> wanted = channels;
    // Both lists are sorted because the tree may give its selection in another order than the
    // clicks: channels {3, 1} and a selection of {1, 3} count as equal.
    std::sort(selected.begin(), selected.end());
    std::sort(wanted.begin(), wanted.end());
    if (selected != wanted) {
        std::string got;
        for (int c : selected)
            got += std::to_string(c) + " ";
        ADD_FAILURE() << "the clicks selected the rows of channels " << got;
        return nullptr;
    }
    ActivateFrame();
    // The shortcut goes to the tree itself, with the focus set there first, so it does not depend
    // on where the clicks left the focus.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_G, Qt::ControlModifier);
    QApplication::processEvents();
    for (int i = 0; i < d.GetBusCount(); ++i) {
        IDocBus* bus = d.GetBusAt(i);
        if (std::find(busesBefore.begin(), busesBefore.end(), bus->GetId()) == busesBefore.end())
            return AsBusItem(bus);
    }
    ADD_FAILURE() << "Ctrl+G made no bus of " << tree->GetSelectedCount() << " selected rows (focus: "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                  << ")";
    return nullptr;
}

// Looks the bus up by the row's id. The row's kind is not checked, so the caller has to pass the
// index of a bus row; a negative index or a missing row gives null.
CBusDataItem* ProgramRoad::BusOfRow(int busRow) const
{
    CFrameDocument* doc = ActiveDocument();
    if (!doc || busRow < 0)
        return nullptr;
    const CViewItem* row = doc->GetDoc().GetViewItem(busRow);
    return row ? AsBusItem(doc->GetDoc().GetBusById(row->GetId())) : nullptr;
}

namespace {

// Bus/Signal > Bus Property ...
constexpr unsigned kRoadBusProperty = 33075;

}  // namespace

// Compares the whole text, including any mnemonic mark: "OK" does not match a button whose text is
// "&OK". The first match among the children is returned, or null.
QPushButton* ButtonWithText(QWidget& w, const char* text)
{
    for (QPushButton* button : w.findChildren<QPushButton*>())
        if (button->text() == QString::fromLatin1(text))
            return button;
    return nullptr;
}

// Gives a bus its decoder through the Bus Property dialog: choose the protocol kind, filter the
// module list down to one, fill the module's own sheet if one is asked for, and press OK. The
// answers are registered from the outside in, each before the click or command that opens its
// dialog. An empty sheet function leaves the setup button untouched, and beforeOk runs with the
// property dialog still open.
void ProgramRoad::BindDecoder(int busRow, const char* filter, const std::function<void(QDialog&)>& sheet,
                              const std::function<void()>& beforeOk)
{
    ASSERT_TRUE(ClickRow(busRow));
    bool sheetShown = false;
    auto property = velmora_test::AnswerModal<CBusPropertyDlg>([&](CBusPropertyDlg& dlg) {
        dlg.ProtocolRadio()->click();
        QTest::keyClicks(dlg.FilterEdit(), filter);
        // The filter text has to single out one module, since the next step takes row 0 without
        // looking at its name.
        ASSERT_EQ(dlg.ModuleList()->count(), 1) << filter;
        dlg.ModuleList()->setCurrentRow(0);
        QApplication::processEvents();
        if (sheet) {
            // Registered inside the outer answer, because the sheet opens over the property dialog
            // while that dialog is still being served.
            auto setup = velmora_test::AnswerModal<QDialog>([&](QDialog& s) {
                sheetShown = true;
                sheet(s);
                QPushButton* ok = ButtonWithText(s, "OK");
                ASSERT_NE(ok, nullptr);
                ok->click();
                EXPECT_FALSE(s.isVisible()) << filter << ": the sheet refused its settings";
            });
            dlg.SetupButton()->click();
            ASSERT_TRUE(setup.Answered());
        }
        QPushButton* ok = ButtonWithText(dlg, "OK");
        ASSERT_NE(ok, nullptr);
        if (beforeOk)
            beforeOk();
        ok->click();
    });
    ASSERT_TRUE(Trigger(kRoadBusProperty));
    ASSERT_TRUE(plat::WaitPumping([&] { return property.Answered() && !QApplication::activeModalWidget(); }, 20000));
    // Holds in both directions: with a sheet function the sheet must have opened, and without one
    // the flag stays false, which equals the empty function.
    EXPECT_EQ(sheetShown, static_cast<bool>(sheet)) << filter;
}

// Waits for both signs, since the document's running state and the end of its capture thread are
// separate things and either may come last.
bool ProgramRoad::WaitIdle(CFrameDocument& doc, int timeoutMs)
{
    return plat::WaitPumping([&] { return !doc.IsRunning() && !doc.GetDoc().IsCaptureThreadAlive(); }, timeoutMs);
}

// Starts a run with F5 while the waveform view has the focus, and waits for its end. The key gives
// no answer of its own, so the lambda returns true and AskedRunEnds() finds out whether a run
// really came.
bool ProgramRoad::RunSingle()
{
    CFrameDocument* doc = ActiveDocument();
    if (!doc)
        return false;
    CWaveSplitFrame* w = WaveWindow(doc);
    ActivateFrame();
    if (w && w->WaveView())
        w->WaveView()->setFocus();
    return AskedRunEnds(*doc, [this] {
        Key(Qt::Key_F5);
        return true;
    });
}

// Here Trigger() can refuse, and a command that is not offered gives false at once without any
// waiting. The command names no document, so doc must be the one it acts on.
bool ProgramRoad::SingleRunFromMenu(CFrameDocument& doc)
{
    return AskedRunEnds(doc, [this] { return Trigger(ID_SINGLE_RUN); });
}

bool ProgramRoad::AskedRunEnds(CFrameDocument& doc, const std::function<bool()>& ask)
{
    // A run that started shows as the document running, or as the unit armed anew (a short run
    // may have armed and finished between two looks: the simulator keeps the latest capture's
    // record past the reset at the run's end).
    m_lastCapture = hwproc::SimCaptureInfo();
    const hwproc::SimCaptureInfo before = hwproc::SimGetLastCaptureInfo(0);
    bool armed = false;
    auto watchUnit = [&] {
        const hwproc::SimCaptureInfo info = hwproc::SimGetLastCaptureInfo(0);
        if (!info.armed || (before.armed && info.armTimeNs == before.armTimeNs))
            return;
        armed = true;
        if (info.complete)
            m_lastCapture = info;
    };
    if (!ask())
        return false;
    // A loaded machine may take a while to start the run: the asked run is waited for, so the
    // case never goes on with a run that starts under it later.
    if (!plat::WaitPumping([&] {
            watchUnit();
            return armed || doc.IsRunning() || doc.GetDoc().IsCaptureThreadAlive();
        }, kRoadRunTimeoutMs))
        return false;
    if (!plat::WaitPumping([&] {
            watchUnit();
            return !doc.IsRunning() && !doc.GetDoc().IsCaptureThreadAlive();
        }, kRoadRunTimeoutMs))
        return false;
    QApplication::processEvents();
    return true;
}

// Reads the values from the provider the waveform view draws from, not from the document. An empty
// result can mean a bus without values as well as a missing window, row or bus, so a case that
// expects values should check the count first.
std::vector<TraceValue> ProgramRoad::TraceValues(int busRow) const
{
    std::vector<TraceValue> out;
    CFrameDocument* doc = ActiveDocument();
    CWaveSplitFrame* w = WaveWindow(doc);
    if (!doc || !w || !w->WaveView() || busRow < 0)
        return out;
    const CViewItem* row = doc->GetDoc().GetViewItem(busRow);
    const IWaveBusProvider* buses = w->WaveView()->GetSources().buses;
    const IWaveBusData* bus = row && buses ? buses->GetBusById(row->GetId()) : nullptr;
    if (!bus)
        return out;
    for (int i = 0; i < bus->GetValueCount(); ++i) {
        TraceValue v;
        v.start = bus->GetValueStart(i);
        v.kind = bus->GetKind(i);
        v.value = bus->GetValue(i);
        bus->GetValueText(i, v.text);
        out.push_back(v);
    }
    return out;
}

CPacketListDlg* ProgramRoad::PacketList() const
{
    return m_program->Frame()->GetPacketList();
}

// Makes one line for each shown row, the parts joined by a bar: packet "1", name "Data" and fields
// "A0" and "5" give "1|Data|A0|5". Without a packet list the result is empty, as it is for a list
// with no rows.
std::vector<std::string> ProgramRoad::PacketListRows()
{
    std::vector<std::string> out;
    CPacketListDlg* list = PacketList();
    if (!list)
        return out;
    const CPacketRowList& shown = list->Model().ShownRows();
    for (int r = 0; r < shown.GetCount(); ++r) {
        const CPacketRow* row = shown.GetRow(r);
        std::string line = std::string(row->m_packet.GetText()) + "|" + row->m_name.GetText();
        for (int i = 0; i < row->GetFieldCount(); ++i)
            line += std::string("|") + row->GetField(i)->GetText();
        out.push_back(line);
    }
    return out;
}

// Returns a copy made under the lock, so the caller can go through it while further boxes are
// recorded. Restart() does not empty the list, so it covers the whole case.
std::vector<std::string> ProgramRoad::Boxes()
{
    std::lock_guard<std::mutex> lock(m_boxMutex);
    return m_boxes;
}

// ---- the waveform window's panes

CWaveView* ProgramRoad::WaveViewOf(const CFrameDocument* doc) const
{
    CWaveSplitFrame* w = WaveWindow(doc);
    return w ? w->WaveView() : nullptr;
}

// The middle of the view's width and of the row's height: a view 800 wide and a row from 40 to 60
// give (400, 50). (-1, -1) says there is no view or no rectangle for the row, and callers should
// test for it before clicking.
QPoint ProgramRoad::WaveRowPoint(int row) const
{
    CWaveView* view = WaveViewOf();
    plat::PRect rc;
    if (!view || !view->GetRowRect(row, rc))
        return {-1, -1};
    return {view->viewport()->width() / 2, (rc.top + rc.bottom) / 2};
}

void ProgramRoad::ClickWave(QPoint at, Qt::MouseButton button)
{
    if (CWaveView* view = WaveViewOf())
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, at);
}

void ProgramRoad::DoubleClickWave(QPoint at)
{
    if (CWaveView* view = WaveViewOf()) {
        // Press, release, the second press, its release: QTest's double click alone leaves the
        // button held for every later mouse event of the process.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

// Right-clicks and returns the menu's texts by command number, with the given command as the
// menu's choice. The runner put in place stands in for showing the menu, so nothing blocks.
// Separators are left out, and the map stays empty if the click brought no menu.
std::map<unsigned, std::string> ProgramRoad::RowsMenuAt(QPoint at, unsigned command)
{
    std::map<unsigned, std::string> texts;
    BCMenu::TrackRunner before = BCMenu::SetTrackRunner([&](BCMenu& menu) -> unsigned {
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                texts[a->data().toUInt()] = a->text().toStdString();
        return command;
    });
    ClickWave(at, Qt::RightButton);
    // The earlier runner has to come back before the return, because the one set here refers to
    // the local map and the command argument.
    BCMenu::SetTrackRunner(std::move(before));
    return texts;
}

// Returns at once and must be called before the step that opens the menu. The item's text has to
// match in full, mnemonic mark included.
void ProgramRoad::PickNextPopupItem(const std::string& text)
{
    // The menu runs its own loop; a timer of the test's loop looks for it until it is shown.
    auto* poll = new QTimer(&Frame());
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            // At one look every 20 ms, 400 looks without a menu are about 8 s; the next one
            // reports the failure and retires the timer.
            if (++*tries > 400) {
                ADD_FAILURE() << "no popup menu came for \"" << text << "\"";
                poll->deleteLater();
            }
            return;
        }
        // deleteLater, not delete, because this code runs inside the timer's own signal.
        poll->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == text) {
                // The item is made the active one and taken with Return, so the choice passes
                // through the menu's own key handling.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "the popup menu has no item \"" << text << "\"";
        // The menu is closed even though the item is missing, since its loop would otherwise go on
        // holding the step that opened it.
        menu->close();
    });
    poll->start(20);
}

// Asks the pane's own hit test pixel by pixel, row after row, so the point follows the layout the
// pane really has. The first hit is on the box's top edge, and 2 pixels are added each way to step
// inside: a hit at (120, 4) gives (122, 6). (-1, -1) means that no pixel belongs to the box.
QPoint ProgramRoad::TopPaneBoxPoint(int box) const
{
    CWaveSplitFrame* w = WaveWindow();
    CCTopPaneView* top = w ? w->TopPane() : nullptr;
    if (!top)
        return {-1, -1};
    for (int y = 0; y < top->height(); ++y)
        for (int x = 0; x < top->width(); ++x)
            if (top->BoxAt(x, y) == box)
                return {x + 2, y + 2};
    return {-1, -1};
}

void ProgramRoad::ClickTopPane(QPoint at)
{
    if (CWaveSplitFrame* w = WaveWindow(); w && w->TopPane())
        QTest::mouseClick(w->TopPane(), Qt::LeftButton, Qt::NoModifier, at);
}

// Null means there is no active document, the command was not offered, or the document has no list
// window after the command.
CListSplitFrame* ProgramRoad::OpenListing()
{
    CFrameDocument* doc = ActiveDocument();
    if (!doc || !Trigger(ID_LISTING_DISPLAY))
        return nullptr;
    QApplication::processEvents();
    return ListWindow(doc);
}

CListSplitFrame* ProgramRoad::ListWindow(const CFrameDocument* doc) const
{
    if (!doc)
        doc = ActiveDocument();
    // The cast is not checked at run time, so it relies on the document's list frame being a
    // CListSplitFrame.
    return doc ? static_cast<CListSplitFrame*>(doc->GetDoc().GetListFrame()) : nullptr;
}

// Gives the middle of a cell in viewport coordinates: a column starting at 80 and 60 wide gives x
// = 110, and a row top of 84 with height 20 gives y = 94. A centre beyond the right or lower edge
// gives (-1, -1). The row is not checked against the number of rows.
QPoint ProgramRoad::ListCellPoint(int row, int column) const
{
    CListSplitFrame* list = ListWindow();
    CListDataView* view = list ? list->DataView() : nullptr;
    if (!view || column < 0 || column >= view->GetColumnCount())
        return {-1, -1};
    const ListGeometry& g = view->Geometry();
    const int x = view->ColumnLeft(column) + view->Columns()[static_cast<size_t>(column)].width / 2;
    const int y = g.RowTop(row, 0) + g.rowHeight / 2;
    if (y >= view->viewport()->height() || x >= view->viewport()->width())
        return {-1, -1};
    return {x, y};
}

// Takes the x of the cell in row 0 and puts y in the middle of the header. A column that
// ListCellPoint() refuses is refused here too, with the same (-1, -1).
QPoint ProgramRoad::ListHeaderPoint(int column) const
{
    const QPoint cell = ListCellPoint(0, column);
    if (cell.x() < 0)
        return cell;
    return {cell.x(), ListWindow()->DataView()->Geometry().headerHeight / 2};
}

void ProgramRoad::ClickList(QPoint at, Qt::MouseButton button)
{
    CListSplitFrame* list = ListWindow();
    if (list && list->DataView())
        QTest::mouseClick(list->DataView()->viewport(), button, Qt::NoModifier, at);
}

// The same search as TopPaneBoxPoint(), over the listing's top pane. The point lies near the box's
// upper left corner, so a case that needs another part of the box has to move on from there.
QPoint ProgramRoad::ListTopBoxPoint(int box) const
{
    CListSplitFrame* list = ListWindow();
    CListTopPane* top = list ? list->TopPane() : nullptr;
    if (!top)
        return {-1, -1};
    for (int y = 0; y < top->height(); ++y)
        for (int x = 0; x < top->width(); ++x)
            if (top->BoxAt(x, y) == box)
                return {x + 2, y + 2};
    return {-1, -1};
}

void ProgramRoad::ClickListTop(QPoint at)
{
    if (CListSplitFrame* list = ListWindow(); list && list->TopPane())
        QTest::mouseClick(list->TopPane(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace velmora_road
