/*
 * Runs the main window: its commands, its documents and its side of a capture. An action or key
 * calls ExecuteCommand, which sends the number along a chain of targets that starts at the current
 * child window; UpdateCommandStates asks that chain what is enabled. The frame owns the documents
 * in m_docs and finds the active one through its window, so a document is removed only after its
 * window has gone. Capture code calls the frame through a forwarder that outlasts it. Closing ends
 * exports and runs first, then asks about unsaved captures.
 */
#include "main_frame.h"

#include <algorithm>
#include "select_bar_dialog.h"
#include "tree_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QCheckBox>

#include "bus_property_dlg.h"
#include "doc_window.h"
#include "file_dialogs.h"
#include "frame_dialogs.h"
#include "frame_strings.h"
#include "io_control.h"
#include "list_split_frame.h"
#include "frame_boxes.h"
#include "main_toolbars.h"
#include "modal_run.h"
#include "notice_dialogs.h"
#include "tool_pipe.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "progress_display.h"
#include "setup_openers.h"
#include "startup_splash.h"
#include "unit_poll.h"
#include "velmora_doc.h"
#include "frame_contrast.h"
#include "wave_view.h"

namespace velmora {

namespace {

constexpr const char* kSettingSection = "setting";
constexpr const char* kSycrunKey = "sycrun";
// The installed capture host: it outlives every frame, because the capture thread's last
// call (the end of a run) is queued and may arrive after a frame has gone.
// Installed as the capture host for the frame's lifetime and beyond: every call goes to the
// frame while it exists; once it is gone the calls answer as a program without a main frame.
class CCaptureHostForwarder : public ICaptureHost {
public:
    // The pointer clears itself when the frame is destroyed, and the frame's destructor also
    // clears it by hand while its members still exist.
    QPointer<CMainFrame> frame;
    CIoControl* GetIoControl() override { return frame ? Host().GetIoControl() : nullptr; }
    bool HasMainFrame() const override { return frame != nullptr; }
    // Without a frame no contrast can be running, so the answer is idle; a plain false would make
    // callers wait for something that never ends.
    bool IsContrastIdle() const override { return !frame || Host().IsContrastIdle(); }
    void OnProgress(int code) override { Call([&](ICaptureHost& h) { h.OnProgress(code); }); }
    void OnRunEnd() override { Call([](ICaptureHost& h) { h.OnRunEnd(); }); }
    void SetCaptureDoc(CVelmoraDoc* doc) override { Call([&](ICaptureHost& h) { h.SetCaptureDoc(doc); }); }
    void NotifyRunState(int code) override { Call([&](ICaptureHost& h) { h.NotifyRunState(code); }); }
    void RefreshPacketList() override { Call([](ICaptureHost& h) { h.RefreshPacketList(); }); }
    void UpdateStatistics(CVelmoraDoc* doc) override { Call([&](ICaptureHost& h) { h.UpdateStatistics(doc); }); }
    void RefreshMemoryAnalyzer() override { Call([](ICaptureHost& h) { h.RefreshMemoryAnalyzer(); }); }
    void RefreshContrast() override { Call([](ICaptureHost& h) { h.RefreshContrast(); }); }
    void RunModuleContrast(int flag) override { Call([&](ICaptureHost& h) { h.RunModuleContrast(flag); }); }
    void ShowDisconnectedStatus() override { Call([](ICaptureHost& h) { h.ShowDisconnectedStatus(); }); }
    void SetLoadingStage(int stage) override { Call([&](ICaptureHost& h) { h.SetLoadingStage(stage); }); }
    void ShowLoadingIndicator(bool show) override { Call([&](ICaptureHost& h) { h.ShowLoadingIndicator(show); }); }
    void InvalidateLoadingIndicator() override { Call([](ICaptureHost& h) { h.InvalidateLoadingIndicator(); }); }
    void RefreshZoomDisplay(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.RefreshZoomDisplay(doc); }); }
    void RefreshDelayDisplay(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.RefreshDelayDisplay(doc); }); }
    void FillZoomPercentList() override { Call([](ICaptureHost& h) { h.FillZoomPercentList(); }); }
    void FillZoomTimeList() override { Call([](ICaptureHost& h) { h.FillZoomTimeList(); }); }
    void UpdateZoomText(double zoom) override { Call([&](ICaptureHost& h) { h.UpdateZoomText(zoom); }); }
    void ShowTriggerDelay(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.ShowTriggerDelay(doc); }); }
    void RefreshTriggerBoxes(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.RefreshTriggerBoxes(doc); }); }
    void RefreshDelayBox(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.RefreshDelayBox(doc); }); }
    void SetTriggerCountText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetTriggerCountText(text); });
    }
    void SetTriggerPositionText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetTriggerPositionText(text); });
    }
    void SetTriggerPageText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetTriggerPageText(text); });
    }
    void SetTriggerDelayText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetTriggerDelayText(text); });
    }
    void UpdateStatusBar(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.UpdateStatusBar(doc); }); }
    void UpdateIndexModeButton() override { Call([](ICaptureHost& h) { h.UpdateIndexModeButton(); }); }
    void LoadToolbarState() override { Call([](ICaptureHost& h) { h.LoadToolbarState(); }); }
    void EnableFontSizeBox(bool on) override { Call([&](ICaptureHost& h) { h.EnableFontSizeBox(on); }); }
    void SetItemHeightText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetItemHeightText(text); });
    }
    void SetFontSizeText(const std::string& text) override { Call([&](ICaptureHost& h) { h.SetFontSizeText(text); }); }
    void SetFrequencyText(const std::string& text) override
    {
        Call([&](ICaptureHost& h) { h.SetFrequencyText(text); });
    }
    void RefreshSamplingBoxes(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.RefreshSamplingBoxes(doc); }); }
    bool RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain) override
    {
        return frame ? Host().RunTriggerModuleWarning(text, dontShowAgain)
                     : ICaptureHost::RunTriggerModuleWarning(text, dontShowAgain);
    }
    void SetPacketListDoc(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.SetPacketListDoc(doc); }); }
    void SyncPartnerView(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.SyncPartnerView(doc); }); }
    IDocContrast* GetContrast() override { return frame ? Host().GetContrast() : nullptr; }
    void LeaveContrastList(CVelmoraDoc& doc) override { Call([&](ICaptureHost& h) { h.LeaveContrastList(doc); }); }
    bool IsListingFrameActive() const override { return frame && Host().IsListingFrameActive(); }
    std::string GetDocumentTitle(const CVelmoraDoc& doc) const override
    {
        return frame ? Host().GetDocumentTitle(doc) : std::string();
    }
    int TakeCopyNumber() override { return frame ? Host().TakeCopyNumber() : 2; }
    void SetRunAgain() override { Call([](ICaptureHost& h) { h.SetRunAgain(); }); }
    bool OpenDocumentWindow(const std::string& path) override { return frame && Host().OpenDocumentWindow(path); }
    void AddRecentFile(const std::string& path) override { Call([&](ICaptureHost& h) { h.AddRecentFile(path); }); }
    void* GetMainWindowHandle() const override { return frame ? Host().GetMainWindowHandle() : nullptr; }
    bool IsScopeConnected() override { return frame && Host().IsScopeConnected(); }
    int GetScopeBrand() override { return frame ? Host().GetScopeBrand() : 0; }
    void ArmScope() override { Call([](ICaptureHost& h) { h.ArmScope(); }); }
    void ReadScopeCapture() override { Call([](ICaptureHost& h) { h.ReadScopeCapture(); }); }
    void SetScopeSampleRate(int hz) override { Call([&](ICaptureHost& h) { h.SetScopeSampleRate(hz); }); }

private:
    // Dereferences the pointer, so callers must have tested frame first, as Call and the methods
    // with a result do.
    ICaptureHost& Host() const { return *frame; }
    // For calls without a result: they are dropped when the frame has gone. A method that returns
    // something cannot use this and names its own fallback instead.
    template <class F>
    void Call(F&& fn)
    {
        if (frame)
            fn(Host());
    }
};

CCaptureHostForwarder& Forwarder()
{
    static CCaptureHostForwarder* forwarder = new CCaptureHostForwarder;  // never destroyed
    return *forwarder;
}

}  // namespace

bool CMainFrame::RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain)
{
    // Without a profile the dialog cannot be built, and the base class gives the answer instead.
    auto profile = m_setup.profile ? m_setup.profile : plat::CProfile::Default();
    if (!profile)
        return ICaptureHost::RunTriggerModuleWarning(text, dontShowAgain);
    CTriggerModuleWarningDlg dlg(*profile, this);
    const bool yes = RunModal(dlg) == QDialog::Accepted;
    // Read whatever the answer was, so the tick in the box counts after a refusal too. The dialog
    // object is still alive here, though its window has closed.
    dontShowAgain = dlg.SilenceBox()->isChecked();
    return yes;
}

// 85% of each side, centred: an available area of 1920 x 1080 at 0,0 gives 1632 x 918 at 144,81.
// Adding the area's own corner keeps the result on the right screen when that screen does not
// start at 0,0.
QRect FirstStartWindowRect(const QRect& available)
{
    const QSize size(available.width() * 85 / 100, available.height() * 85 / 100);
    return QRect(available.left() + (available.width() - size.width()) / 2,
                 available.top() + (available.height() - size.height()) / 2, size.width(), size.height());
}

// A corner a few pixels outside (down to -10) is accepted and pulled in, while one further out or
// a side under 100 drops the whole saved placement. The size is limited before the corner, which
// keeps the upper bound of clamp from falling below the lower one. With 1920 pixels available,
// left 1800 and width 800 become left 1120.
QRect RestoredWindowRect(int left, int top, int width, int height, const QRect& available)
{
    if (left < -10 || top < -10 || width < 100 || height < 100)
        return FirstStartWindowRect(available);
    const int w = std::min(width, available.width());
    const int h = std::min(height, available.height());
    const int x = std::clamp(left, available.left(), available.left() + available.width() - w);
    const int y = std::clamp(top, available.top(), available.top() + available.height() - h);
    return QRect(x, y, w, h);
}

// Timer 1's view of the frame, the active document and the unit.
class CMainFrame::CPollTarget : public IUnitPollTarget {
public:
    // Made anew for each tick, so the active document is looked up once and stays the same for the
    // whole tick.
    explicit CPollTarget(CMainFrame& f) : m_f(f), m_doc(f.GetActiveDocument()) {}
    bool HasActiveDocument() const override { return m_doc != nullptr; }
    bool IsDocumentRunning() const override { return m_doc && m_doc->IsRunning(); }
    int GetDocumentRowCount() const override { return m_doc ? m_doc->GetViewItemCount() : 0; }
    int GetIoState() const override { return m_f.m_setup.io ? m_f.m_setup.io->GetState() : 0; }
    bool IsLinkLost() const override { return m_f.m_setup.io && m_f.m_setup.io->IsLinkLost(); }
    // This call, CheckUnitBusy and GetUnitStatus use the unit without a test, and ReportUnitLost
    // uses the document the same way. They may be called only when the queries above have shown
    // that these exist.
    void SetLinkLost() override { m_f.m_setup.io->SetLinkLost(true); }
    int CheckUnitBusy() override { return m_f.m_setup.io->CheckUnitBusy(); }
    int GetUnitStatus() override { return m_f.m_setup.io->GetUnitStatus(); }
    void KillPollTimer() override { m_f.m_pollTimer.stop(); }
    void ShowDisconnected() override { m_f.ShowDisconnected(); }
    void ReportUnitLost() override { m_doc->GetDoc().ReportUnitLost(); }
    void StartSingleRun() override { m_f.OnSingleRun(); }

private:
    CMainFrame& m_f;
    CFrameDocument* m_doc;
};

// The router receives a function instead of a fixed list, so the chain can follow the child window
// that is current when a command is handled.
CMainFrame::CMainFrame(CMainFrameSetup setup, QWidget* parent)
    : QMainWindow(parent),
      m_setup(std::move(setup)),
      m_router([this] { return CommandChain(); }),
      m_run(*this),
      m_runState(MakeRunState())
{
    RegisterFrameStrings();
    InstallFrameDialogs();  // with the set-up dialogs behind them
    if (!m_setup.profile)
        m_setup.profile = plat::CProfile::Default();
    setObjectName("QDMainFrame");
    // The frame is entered before the forwarder is installed, so the first call through the
    // capture host already finds it.
    Forwarder().frame = this;
    SetCaptureHost(&Forwarder());
    SetExportIndicatorHost(this);
}

// Takes things down from the users to the used: timers and runs first, then exports and the
// contrast, then the windows, and the documents last. Moving the documents forward would leave
// windows or workers with pointers to freed objects.
CMainFrame::~CMainFrame()
{
    // The child windows that go with the frame send no more activation notices to it.
    if (m_mdi)
        m_mdi->disconnect(this);
    m_pollTimer.stop();
    m_tipTimer.stop();
    m_updateTimer.stop();
    StopAllRuns(-1);
    // An export still writing stops and lets its document go before anything goes.
    for (const auto& doc : m_docs)
        doc->GetDoc().StopExport();
    // A running contrast ends and the header module is released while the documents are here.
    m_contrast.reset();
    // The child windows go first, then the documents, their threads ended.
    for (CListSplitFrame* w : findChildren<CListSplitFrame*>())
        delete w;
    for (CWaveSplitFrame* w : findChildren<CWaveSplitFrame*>()) {
        // Cuts the handlers that AddDocumentWindow attached to the window's destroyed signal. They
        // would delete the listing window and queue a RemoveDocument call, but here the listing
        // windows are already gone and the documents are cleared in one go below.
        w->disconnect(this);
        delete w;
    }
    m_docs.clear();
    // Compared with this first, so that a frame does not remove the registration of another one
    // that has taken its place.
    if (Forwarder().frame == this)
        Forwarder().frame = nullptr;
    if (GetExportIndicatorHost() == this)
        SetExportIndicatorHost(nullptr);
}

bool CMainFrame::Create(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
    // Made before the commands are registered, because handlers such as the one for closing a file
    // use m_mdi without testing it.
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("MdiClient");
    m_mdi->setMinimumHeight(kUsableDocumentHeight);
    setCentralWidget(m_mdi);
    RegisterCommands();
    RegisterToolbarCommands();
    RegisterFileCommands();
    RegisterMenuCommands();
    RegisterDisplayCommands();
    m_recent.Load(*m_setup.profile);
    // The four docking bars: statistics, packet list, memory analyzer, navigator.
    CreateStatistics();
    CreatePacketList();
    CreateMemoryAnalyzer();
    CreateNavigator();
    BuildMenus();
    RebuildRecentMenu();
    BuildStatusBar();
    // A failure here leaves before any timer has been started or connected; the caller gets false
    // and a frame that is only partly built.
    if (!m_progress.Create(statusBar(), kPane1Width + kProgressExtraWidth))
        return false;
    // The progress bar stands in pane 1's place; panes 2 and 3 follow it.
    statusBar()->addPermanentWidget(m_panes[2]);
    statusBar()->addPermanentWidget(m_panes[3]);
    ShowConnectionState();
    LoadToolbarState();
    RegisterRunStateCommands();
    ShowRunClock(false);

    connect(&m_pollTimer, &QTimer::timeout, this, [this] { OnTimer(1); });
    m_pollTimer.start(FrameTimings::unitPollMs);
    RestoreWindowPlacement();
    connect(&m_tipTimer, &QTimer::timeout, this, [this] { OnTimer(2); });
    m_tipTimer.start(FrameTimings::versionTipMs);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    // States are polled as well as refreshed after commands and window changes, because a run can
    // start or end without a command of this frame.
    m_updateTimer.start(FrameTimings::commandUpdateMs);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
    UpdateCommandStates();
    CreateScreenButtons();
    CreateContrast();
    // The start-up picture shows while the rest of the program comes up.
    CStartupSplash::ShowSplashScreen(nullptr);
    return true;
}

// Each entry ties a command number to its action and, where given, to a function that sets its
// state. The state functions look up the active document at each call, so nothing has to be
// registered again when the user changes windows.
void CMainFrame::RegisterCommands()
{
    // "With a document: enabled exactly when not running; else as the framework sets it."
    auto notRunning = [this](plat::CCmdUI& ui) {
        if (CFrameDocument* doc = GetActiveDocument())
            ui.Enable(!doc->IsRunning());
    };
    m_frameTarget.OnCommand(ID_FILE_NEW, [this] { NewDocument(); }, notRunning);
    m_frameTarget.OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); }, notRunning);
    m_frameTarget.OnCommand(ID_FILE_CLOSE, [this] {
        if (QMdiSubWindow* w = m_mdi->currentSubWindow())
            w->close();
    }, notRunning);
    m_frameTarget.OnCommand(ID_WINDOW_CASCADE, [this] { ArrangeChildWindows(MdiArrangement::Cascade); }, notRunning);
    m_frameTarget.OnCommand(ID_WINDOW_TILE_HORZ, [this] { ArrangeChildWindows(MdiArrangement::TileHorizontal); },
                            notRunning);
    m_frameTarget.OnCommand(ID_WINDOW_TILE_VERT, [this] { ArrangeChildWindows(MdiArrangement::TileVertical); },
                            notRunning);
    m_frameTarget.OnCommand(ID_APP_EXIT, [this] { close(); });
    m_frameTarget.OnCommand(kIdBusProperty, [this] {
        if (CFrameDocument* d = GetActiveDocument())
            RunBusPropertyDialog(d->GetDoc(), this);
    }, [this](plat::CCmdUI& ui) {
        const CFrameDocument* d = GetActiveDocument();
        // Without a document this command is disabled, whereas notRunning leaves the state alone
        // in that case.
        ui.Enable(d && !d->IsRunning() && CanRunBusProperty(d->GetDoc()));
    });
    m_frameTarget.OnCommand(ID_WAVEFORM_DISPLAY, [this] { OpenDisplay(0); }, notRunning);
    m_frameTarget.OnCommand(ID_LISTING_DISPLAY, [this] { OpenDisplay(1); }, notRunning);
    m_frameTarget.OnCommand(ID_SINGLE_RUN, [this] { OnSingleRun(); },
                            [this](plat::CCmdUI& ui) { ui.Enable(CRunCommands::CanRun(GetActiveDocument())); });
    m_frameTarget.OnCommand(ID_REPETITIVE_RUN, [this] { OnRepetitiveRun(); },
                            [this](plat::CCmdUI& ui) { ui.Enable(CRunCommands::CanRun(GetActiveDocument())); });
    m_frameTarget.OnCommand(ID_STOP, [this] { OnStop(); },
                            [this](plat::CCmdUI& ui) { ui.Enable(CRunCommands::CanStop(GetActiveDocument())); });
}

// The number is kept twice: in the action's data and in m_actions, the list UpdateCommandStates
// goes through. That list holds plain pointers while the owner holds the action itself, so an
// owner must not be deleted as long as its entries are in the list.
QAction* CMainFrame::AddCommandAction(QWidget* owner, const QString& text, unsigned id)
{
    auto* action = new QAction(text, owner);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    owner->addAction(action);
    m_actions.emplace_back(action, id);
    return action;
}

void CMainFrame::BuildStatusBar()
{
    // Slot 0 is a placeholder, so that the index equals the pane number 1 to 3 used by SetPaneText
    // and GetPaneText.
    const int widths[4] = {0, kPane1Width, kPane2Width, kPane3Width};
    const char* texts[4] = {"", kPane1InitialText, kPane2InitialText, "    DEMO   "};
    for (int i = 1; i < 4; ++i) {
        m_panes[i] = new QLabel(QString::fromUtf8(texts[i]), statusBar());
        m_panes[i]->setObjectName(QString("StatusPane%1").arg(i));
        m_panes[i]->setMinimumWidth(widths[i]);
    }
    statusBar()->setObjectName("StatusBar");
    m_panes[1]->hide();  // covered by the progress bar
}

void CMainFrame::SetPaneText(int pane, const std::string& text)
{
    // A number outside 1..3, or a pane that has not been made yet, is ignored, so progress code
    // can call this at any time after construction.
    if (pane > 0 && pane < 4 && m_panes[pane]) {
        m_panes[pane]->setText(QString::fromStdString(text));
        // Draws at once, so that a text set during long work on this thread is seen before the
        // event loop runs again.
        m_panes[pane]->repaint();
    }
}

QString CMainFrame::GetPaneText(int pane) const
{
    return pane > 0 && pane < 4 && m_panes[pane] ? m_panes[pane]->text() : QString();
}

// Runs one command from start to end. The active document is marked before the command runs, since
// the command itself may change which document is active, and the states are refreshed afterwards
// whether or not it was handled.
bool CMainFrame::ExecuteCommand(unsigned id)
{
    MarkSettingsChanged();
    // The tree forms see which command is being handled (the display mode keeps their layout).
    const unsigned outer = CTreeForm::CurrentCommand();
    // The previous number is put back after the command, so a command that runs another one sees
    // its own number again once the inner one has returned.
    CTreeForm::SetCurrentCommand(id);
    bool done = m_router.Execute(id);
    // The fallback is meant for numbers that no target knows. A command that has a handler but was
    // not carried out stays undone and is not passed on.
    if (!done && !HasCommandHandler(id))
        done = RouteUnhandledCommand(id);
    CTreeForm::SetCurrentCommand(outer);
    UpdateCommandStates();
    return done;
}

plat::CCmdUI CMainFrame::UpdateCommand(unsigned id) const
{
    return m_router.Update(id);
}

// Every action is set from the router's answer, so a handler needs to change only its document or
// window and not the menu entries that depend on it.
void CMainFrame::UpdateCommandStates()
{
    ShowMenusOfState();
    for (const auto& [action, id] : m_actions) {
        const plat::CCmdUI ui = m_router.Update(id);
        action->setEnabled(ui.IsEnabled());
        // An action becomes checkable only once its state function has set a check, so plain
        // commands do not get a check mark.
        if (ui.WasCheckSet()) {
            action->setCheckable(true);
            action->setChecked(ui.IsChecked());
        }
    }
    for (QAction* action : m_recentActions)
        action->setEnabled(m_router.Update(action->data().toUInt()).IsEnabled());
    // A key whose command nobody handles here goes on to the focused window.
    for (QAction* action : m_accelActions)
        action->setEnabled(HasCommandHandler(action->data().toUInt()));
}

// The order decides who wins when two targets know the same number: the current window comes
// before its document, the document before the frame, and the frame before the program. The
// current window is of one kind at most, so at least one of the first two entries is null. Users
// of the chain must skip nulls and must not keep the pointers, which end with their window or
// document.
std::vector<const plat::CCommandTarget*> CMainFrame::CommandChain() const
{
    CFrameDocument* doc = GetActiveDocument();
    auto* list = m_mdi ? dynamic_cast<CListSplitFrame*>(m_mdi->currentSubWindow()) : nullptr;
    auto* wave = m_mdi ? dynamic_cast<CWaveSplitFrame*>(m_mdi->currentSubWindow()) : nullptr;
    return {list ? &list->GetCommandTarget() : nullptr, wave ? &wave->GetCommandTarget() : nullptr,
            doc ? &doc->GetCommandTarget() : nullptr, &m_frameTarget, m_appTarget};
}

// Gives the first key set for the command, in portable form such as "Ctrl+S", or an empty text
// when it has none.
std::string CMainFrame::GetShortcutText(unsigned command) const
{
    for (const QAction* action : m_accelActions)
        if (action->data().toUInt() == command && !action->shortcut().isEmpty())
            return action->shortcut().toString(QKeySequence::PortableText).toStdString();
    return std::string();
}

// Tells whether a target knows the command at all, enabled or not. A command that is only disabled
// at the moment therefore keeps its key and does not reach the fallback in ExecuteCommand.
bool CMainFrame::HasCommandHandler(unsigned id) const
{
    for (const plat::CCommandTarget* target : CommandChain())
        if (target && target->HasCommand(id))
            return true;
    return false;
}

void CMainFrame::RebuildWindowList()
{
    if (!m_windowMenu || !m_mdi)
        return;
    // The old entries, separator included, are taken out and deleted first; otherwise each rebuild
    // would add the list once more.
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        delete a;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(m_windowMenu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // The ampersand makes the first digit the entry's access key: the first window reads "1
        // title" with the 1 underlined.
        auto* action = m_windowMenu->addAction(QString("&%1 %2").arg(++n).arg(w->windowTitle()));
        action->setCheckable(true);
        action->setChecked(w == m_mdi->activeSubWindow());
        // The window may close while its entry is still in the menu. The guarded pointer is then
        // null and choosing the entry does nothing.
        QPointer<QMdiSubWindow> target = w;
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdi->setActiveSubWindow(target);
        });
        m_windowListActions.push_back(action);
    }
}

void CMainFrame::ArrangeChildWindows(MdiArrangement how)
{
    if (!m_mdi)
        return;
    QList<QMdiSubWindow*> windows;
    // Minimised and hidden windows keep their place and do not count, so the others share the
    // whole area.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows.push_back(w);
    const QRect area = m_mdi->viewport()->rect();
    const std::vector<QRect> places = ArrangeMdiRects(how, area, static_cast<int>(windows.size()),
                                                      m_mdi->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        // A maximised window is brought back to normal first, since it would otherwise go on
        // filling the area instead of taking its place.
        if (w->isMaximized())
            w->showNormal();
        w->setGeometry(places[static_cast<size_t>(i)]);
        w->raise();
    }
    // Raising the windows one by one leaves the last of them on top, so the active one is raised
    // again at the end.
    if (QMdiSubWindow* active = m_mdi->activeSubWindow())
        active->raise();
    m_mdi->viewport()->update();
}

std::vector<QRect> ArrangeMdiRects(MdiArrangement how, const QRect& area, int count, int titleHeight)
{
    std::vector<QRect> out;
    // No windows or an empty area gives an empty list, which also keeps count out of the divisions
    // below when it is 0.
    if (count <= 0 || area.isEmpty())
        return out;
    switch (how) {
    case MdiArrangement::Cascade: {
        // Each window two thirds of the area (never below a third), one title bar further down and right.
        const int step = std::max(titleHeight, 16);
        const int w = std::max(area.width() / 3, area.width() * 2 / 3);
        const int h = std::max(area.height() / 3, area.height() * 2 / 3);
        // Counts the steps that fit before a window would leave the area; after that the cascade
        // starts again at the corner. An area of 900 x 600 with step 24 gives windows of 600 x 400
        // and min(300 / 24, 200 / 24) + 1 = 9 places, so the tenth window lies on the first. The
        // step is at least 16, so it is never a zero divisor.
        const int fit = std::max(1, std::min((area.width() - w) / step, (area.height() - h) / step) + 1);
        for (int i = 0; i < count; ++i) {
            const int k = i % fit;
            out.emplace_back(area.left() + k * step, area.top() + k * step, w, h);
        }
        break;
    }
    case MdiArrangement::TileHorizontal:
    case MdiArrangement::TileVertical: {
        // Horizontal: full-width windows one above the other; vertical: full-height windows side by side.
        const bool stacked = how == MdiArrangement::TileHorizontal;
        const int total = stacked ? area.height() : area.width();
        for (int i = 0; i < count; ++i) {
            // Each edge is computed from the total, so a window starts exactly where the one
            // before ends and the remainder is spread without gaps: 100 pixels for three windows
            // give 0-33, 33-66 and 66-100.
            const int from = total * i / count, to = total * (i + 1) / count;
            if (stacked)
                out.emplace_back(area.left(), area.top() + from, area.width(), to - from);
            else
                out.emplace_back(area.left() + from, area.top(), to - from, area.height());
        }
        break;
    }
    }
    return out;
}

// Replaces the whole key table: a key missing from the new list no longer works. The old actions
// are removed and deleted before the new ones are added, because two actions with the same key
// would make it ambiguous.
void CMainFrame::SetAccelerators(const std::vector<std::pair<QKeySequence, unsigned>>& keys)
{
    for (QAction* a : m_accelActions) {
        removeAction(a);
        delete a;
    }
    m_accelActions.clear();
    for (const auto& [sequence, id] : keys) {
        auto* action = new QAction(this);
        action->setData(id);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        const unsigned command = id;
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
        addAction(action);
        m_accelActions.push_back(action);
    }
    // The new keys must all be in m_accelActions by now, since GetShortcutText searches that list.
    // The state update that follows then disables the keys whose command has no handler.
    RebuildMenuTexts();
    UpdateCommandStates();
}

void CMainFrame::MarkSettingsChanged()
{
    if (CFrameDocument* doc = GetActiveDocument())
        doc->SetSettingsChanged(true);
}

// ---- documents ----

CFrameDocument* CMainFrame::GetActiveDocument() const
{
    // The current window remains known while another program is in front, when the area may report
    // no active window; commands and timers thus keep their document.
    QMdiSubWindow* current = m_mdi ? m_mdi->currentSubWindow() : nullptr;
    const CVelmoraDoc* active = nullptr;
    if (auto* wave = dynamic_cast<CWaveSplitFrame*>(current))
        active = wave->GetActiveDocument();
    else if (auto* list = dynamic_cast<CListSplitFrame*>(current))
        active = list->GetActiveDocument();
    if (!active)
        return nullptr;
    // The window knows only the inner document, so the owning entry is found by comparing
    // addresses. A document that is not in m_docs gives null, as having no window does.
    for (const auto& doc : m_docs)
        if (&doc->GetDoc() == active)
            return doc.get();
    return nullptr;
}

// Display 0 is the waveform and 1 the listing. If the document already has the wanted window the
// method only switches to it; otherwise it creates one, which can happen for the listing alone.
void CMainFrame::OpenDisplay(int display)
{
    QMdiSubWindow* child = m_mdi ? m_mdi->currentSubWindow() : nullptr;
    CFrameDocument* doc = GetActiveDocument();
    if (!child || !doc) {
        ShowMessage(kIdsCommandFailed);
        return;
    }
    CVelmoraDoc& d = doc->GetDoc();
    if (d.GetFrameId(display) == 1) {
        QMdiSubWindow* other = nullptr;
        if (display == 0 && dynamic_cast<CListSplitFrame*>(child))
            other = FindDocumentWindow(doc);
        else if (display == 1 && dynamic_cast<CWaveSplitFrame*>(child))
            other = static_cast<CListSplitFrame*>(d.GetListFrame());
        else
            return;  // the active window is already of that kind
        // When no window of the wanted kind is found, the next child window is activated instead,
        // so the command still has a visible effect.
        if (other)
            m_mdi->setActiveSubWindow(other);
        else
            m_mdi->activateNextSubWindow();
        return;
    }
    if (display == 0)
        return;  // a document's waveform window lives as long as the document
    // The header pane's boxes choose their bars in the Select Bar dialogs; the listing's bars
    // move the memory analyzer.
    CListSplitFrame* list = CreateListSplitFrame(m_mdi, &d, this, MakeSelectBarChoosers(), ListMemoryAnalyzer());
    if (!list) {
        ShowMessage(kIdsNotEnoughMemoryWindow);
        return;
    }
    list->setWindowTitle(QString::fromStdString(doc->GetTitle()));
    UpdateCommandStates();
}

CWaveSplitFrame* CMainFrame::FindDocumentWindow(const CFrameDocument* doc) const
{
    if (!m_mdi || !doc)
        return nullptr;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* frame = dynamic_cast<CWaveSplitFrame*>(w); frame && frame->GetActiveDocument() == &doc->GetDoc())
            return frame;
    return nullptr;
}

CFrameDocument* CMainFrame::NewDocument()
{
    // The number goes up before the document is made, so the first is "LaDoc1" and a failed
    // attempt uses up its number.
    auto doc = CFrameDocument::CreateNew("LaDoc" + std::to_string(++m_newDocCounter), m_setup.io);
    if (!doc)
        return nullptr;
    // Taken before the move, after which doc is empty. The plain pointer is valid only if
    // AddDocumentWindow succeeds, since a failure destroys the document.
    CFrameDocument* raw = doc.get();
    return AddDocumentWindow(std::move(doc)) ? raw : nullptr;
}

CFrameDocument* CMainFrame::OpenDocumentFile(const std::string& path)
{
    auto doc = CFrameDocument::Open(path, m_setup.io);
    if (!doc)
        return nullptr;
    CFrameDocument* raw = doc.get();
    if (!AddDocumentWindow(std::move(doc)))
        return nullptr;
    // The file enters the recent list only after its window exists, so a file that could not be
    // opened is not offered again. The capture starts last, when the document has a window to show
    // it.
    AddRecentFile(raw->GetDoc().GetPathName());
    StartLoadedCapture(*raw);
    return raw;
}

bool CMainFrame::AddDocumentWindow(std::unique_ptr<CFrameDocument> doc)
{
    CFrameDocument* raw = doc.get();
    raw->SetSaveDialog([this](CSaveProjectDlgData& data) {
        return m_dialogs.runSaveDialog ? m_dialogs.runSaveDialog(data) : RunSaveDialog(this, data);
    });
    // The document is listed before its window is made, so GetActiveDocument can already find it
    // if the window becomes active during creation.
    m_docs.push_back(std::move(doc));
    CWaveSplitFrame* child = CreateDocumentChild(m_mdi, *raw, this, FrameTimings::closeWaitMs, WaveServices(),
                                                 m_contrast ? &Contrast() : nullptr, [this] { RefreshContrast(); });
    if (!child) {
        // Removing the last entry destroys the document just added, so raw must not be used after
        // this.
        m_docs.pop_back();
        return false;
    }
    // The contrast learns of the document only after the window has been created, so the failure
    // path above has nothing to undo there.
    if (m_contrast) {
        Contrast().DocList().AddDoc(&raw->GetDoc());
        Contrast().ResetContrast();
        Contrast().RefreshHeaderModule(false);
    }
    // The document goes after the window's views have left it (they unregister as they go);
    // its listing window closes with the waveform window.
    connect(child, &QObject::destroyed, this, [raw] {
        delete static_cast<CListSplitFrame*>(raw->GetDoc().GetListFrame());
    });
    // Queued, so the removal runs from the event loop after the window has been destroyed. Until
    // then m_docs still owns the document, which keeps raw valid for the direct handler above.
    connect(child, &QObject::destroyed, this, [this, raw] { RemoveDocument(raw); }, Qt::QueuedConnection);
    m_mdi->setActiveSubWindow(child);
    UpdateCommandStates();
    return true;
}

// The document closes first, then everything that holds a pointer to it lets go, and its entry is
// erased last. A new holder of document pointers has to be released in here before the erase.
void CMainFrame::RemoveDocument(CFrameDocument* doc)
{
    doc->GetDoc().OnCloseDocument();
    if (&doc->GetDoc() == m_captureDoc)
        m_captureDoc = nullptr;
    if (m_contrast) {
        CContrastDocList& list = Contrast().DocList();
        // Asked before the document leaves the list, because afterwards the list can no longer
        // tell whether it was one of the pair.
        const bool paired = list.GetBasicDoc() == &doc->GetDoc() || list.GetContrastDoc() == &doc->GetDoc();
        list.RemoveDoc(&doc->GetDoc());
        // The engine forgets the document (its worker ended in OnCloseDocument).
        CContrastEngine& engine = Contrast().Engine();
        // Both sides are cleared even if only one of them goes, as a comparison needs two
        // documents and the channels belong to the pair.
        if (engine.GetBasicDoc() == &doc->GetDoc() || engine.GetContrastDoc() == &doc->GetDoc()) {
            engine.SetBasicDoc(nullptr);
            engine.SetContrastDoc(nullptr);
            engine.ClearChannels();
        }
        if (Contrast().GetCaptureDoc() == &doc->GetDoc())
            Contrast().SetCaptureDoc(nullptr);
        Contrast().ResetContrast();
        Contrast().RefreshHeaderModule(paired);
    }
    ReleasePacketListDoc(doc);
    ReleasePanelDocs(doc);
    ReleaseNavigatorDoc(doc);
    // Erasing the entry destroys the document, so doc dangles from here on.
    std::erase_if(m_docs, [doc](const auto& d) { return d.get() == doc; });
    UpdateCommandStates();
}

bool CMainFrame::IsListingFrameActive() const
{
    return m_mdi && dynamic_cast<CListSplitFrame*>(m_mdi->currentSubWindow()) != nullptr;
}

std::string CMainFrame::GetDocumentTitle(const CVelmoraDoc& doc) const
{
    for (const auto& d : m_docs)
        if (&d->GetDoc() == &doc)
            return d->GetTitle();
    return std::string();
}

bool CMainFrame::StopAllRuns(int timeoutMs)
{
    // StopAndWait stands to the left of &&, so every document is stopped even after an earlier one
    // has failed; the other way round, the first failure would skip the rest. With no documents
    // the result is true.
    bool all = true;
    for (const auto& doc : m_docs)
        all = doc->StopAndWait(timeoutMs) && all;
    return all;
}

// ---- run commands ----

void CMainFrame::OnSingleRun()
{
    m_run.OnSingleRun(GetActiveDocument());
    UpdateCommandStates();
}

void CMainFrame::OnRepetitiveRun()
{
    m_run.OnRepetitiveRun(GetActiveDocument());
    UpdateCommandStates();
}

void CMainFrame::OnStop()
{
    m_run.OnStop(GetActiveDocument());
    UpdateCommandStates();
}

// Only 0 starts a run; the value is returned unchanged in either case.
int CMainFrame::OnAutoRun(int wParam)
{
    if (wParam == 0)
        OnSingleRun();
    return wParam;
}

void CMainFrame::StartPendingRun()
{
    // Message 0x77D: after the window that asked for it has finished its activation.
    QTimer::singleShot(0, this, [this] {
        OnSingleRun();
        m_pendingSingleRun = false;
    });
}

// The replay is considered after the pending run, which may have set the same document running
// again. Since the running test comes first, the replay mark is not taken from a document that is
// still busy.
void CMainFrame::OnRunEnd()
{
    // The pending Single Run is started once; the flag goes after the command, whatever it did.
    if (m_pendingSingleRun) {
        OnSingleRun();
        m_pendingSingleRun = false;
    }
    // A run that reopened its first auto-saved file decodes it by a replay, as any opened file.
    if (m_captureDoc && !m_captureDoc->IsRunning() && m_captureDoc->TakePendingReplay())
        m_captureDoc->StartSingleRun();
    UpdateCommandStates();
}

void CMainFrame::ShowMessage(unsigned stringId)
{
    plat::MessageBox(plat::LoadString(stringId));
}

int CMainFrame::ReadSycrun() const
{
    // Read from the profile at each call, so a changed setting counts at once; a missing key gives
    // 0.
    return m_setup.profile->GetInt(kSettingSection, kSycrunKey, 0);
}

void CMainFrame::OnProgressMessage(int code)
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    const CParamClass& param = doc->GetDoc().GetParam();
    // The rules for a progress code live in ApplyProgressCode, which sees the document only
    // through these plain values. It moves the progress display itself and returns what the frame
    // has to do, such as a new pane text or path.
    ProgressDocState state;
    state.processingLoadedData = doc->IsProcessingLoadedData();
    state.compressionOn = param.GetCompression() != 0;
    state.compressionType = param.GetCompressionType();
    state.autoSaveOn = doc->GetDoc().GetAutoSave().enabled;
    const ProgressOutcome out = ApplyProgressCode(code, state, m_progress);
    if (out.paneText)
        SetPaneText(2, *out.paneText);
    if (out.takeAutoSavePath) {
        // The document takes over the name of the file that was saved last. The path is copied
        // first, so the text stays the same through the calls that change the document and its
        // title.
        const std::string path = doc->GetDoc().GetAutoSave().lastPath;
        doc->GetDoc().SetPathName(path);
        RetitleDocument(*doc);
        AddRecentFile(path);
    }
    if (out.refreshSamplingBoxes) {
        SetRateText(doc->GetFrequencyText());
        UpdateRateList();
    }
    // The idle code marks the end of some work, so the commands are enabled again now and not at
    // the next timer tick.
    if (code == kProgressIdle)
        UpdateCommandStates();
}

void CMainFrame::OnTimer(int id)
{
    CFrameDocument* doc = GetActiveDocument();
    // Neither the unit poll nor the version tip does anything without a document or while it is
    // running; a later tick looks again.
    if (!doc || doc->IsRunning())
        return;
    MarkSettingsChanged();
    if (id == 2) {
        ShowVersionTip();
        return;
    }
    if (id == 1) {
        CPollTarget target(*this);
        UnitPollTick(target);
    }
}

void CMainFrame::ShowConnectionState()
{
    // A missing unit counts as -1, the demonstration state. For states other than -1 and 1 the
    // pane keeps the text it has.
    const int state = m_setup.io ? m_setup.io->GetState() : -1;
    if (state == -1)
        SetPaneText(3, plat::LoadString(kIdsPaneDemo));
    else if (state == 1)
        SetPaneText(3, plat::LoadString(kIdsConnected));
}

void CMainFrame::ShowDisconnected()
{
    SetPaneText(2, plat::LoadString(kIdsDisconnected));
    SetPaneText(3, plat::LoadString(kIdsEnd));
}

// ---- placement and close ----

bool CMainFrame::AskActiveDocumentToClose()
{
    // Without a child window there is nothing to ask, so closing may go on.
    if (!m_mdi || !m_mdi->currentSubWindow())
        return true;
    CFrameDocument* doc = GetActiveDocument();
    // A current window whose document cannot be found is treated as a refusal, unlike having no
    // window at all.
    if (!doc)
        return false;
    // A failed read leaves the read-complete mark clear for good: only a capture still reading keeps
    // the program open.
    CVelmoraDoc& d = doc->GetDoc();
    if (!d.IsMemoryReadComplete() && d.IsCaptureThreadAlive())
        return false;
    if (!doc->SaveModified())
        return false;
    // Clears the mark even if the user chose not to save, so the loop over all documents in
    // closeEvent does not ask about this one a second time.
    d.SetModifiedFlag(false);
    return true;
}

void CMainFrame::RestoreWindowPlacement()
{
    // No placement yet (a first start) counts as one a minimised window leaves behind.
    constexpr int kNone = -32000;
    const plat::CProfile& p = *m_setup.profile;
    // The default of -32000 lies far below the limit of -10 in RestoredWindowRect, so a profile
    // without these keys leads to the first-start rectangle.
    const int left = p.GetInt(kWindowSizeSection, "Left", kNone), top = p.GetInt(kWindowSizeSection, "Top", kNone);
    const int width = p.GetInt(kWindowSizeSection, "Width", 0), height = p.GetInt(kWindowSizeSection, "Height", 0);
    // The screen the saved window was on, else the main one.
    QScreen* screen = QGuiApplication::screenAt(QRect(left, top, std::max(width, 1), std::max(height, 1)).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen reported at all, a fixed 800 x 600 area keeps the size calculation from
    // working on an empty rectangle.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect r = RestoredWindowRect(left, top, width, height, available);
    // The corner is the frame's own (its title bar on the screen), the size the window's.
    resize(r.size());
    move(r.topLeft());
}

void CMainFrame::SaveWindowPlacement()
{
    // The frame's top-left corner and the window's size, as the next start puts them back.
    const QPoint frameOffset = pos() - geometry().topLeft();
    // normalGeometry gives the inner area without the window frame, while pos() gives the outer
    // corner. With pos() at 100,100 and the inner area at 108,131 the offset is -8,-31, and
    // shifting by it turns the inner corner into the outer one that move() expects at the next
    // start.
    const QRect r = isMaximized() || isMinimized() ? normalGeometry().translated(frameOffset) : QRect(pos(), size());
    plat::CProfile& p = *m_setup.profile;
    p.WriteInt(kWindowSizeSection, "Left", r.left());
    p.WriteInt(kWindowSizeSection, "Top", r.top());
    p.WriteInt(kWindowSizeSection, "Width", r.width());
    p.WriteInt(kWindowSizeSection, "Height", r.height());
    // Written out at once, so the placement does not depend on how the rest of the shutdown goes.
    p.Flush();
}

// The steps that can refuse come first, and nothing is saved or shut down for good until all have
// agreed. Exports and runs are stopped before the questions, however, so they stay stopped even if
// the user then cancels.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A running export is stopped (as Escape does) before anything is asked.
    for (const auto& doc : m_docs)
        doc->GetDoc().StopExport();
    // A running capture is stopped and its thread ended before the frame goes; a thread
    // that does not end in time keeps the frame open.
    if (!StopAllRuns(FrameTimings::closeWaitMs)) {
        event->ignore();
        return;
    }
    // The active capture asks first and is not asked again; then each other modified capture.
    // Cancel keeps everything open.
    if (!AskActiveDocumentToClose()) {
        event->ignore();
        return;
    }
    for (const auto& doc : m_docs)
        if (!doc->SaveModified()) {
            event->ignore();
            return;
        }
    // From here on the close can no longer be refused. The timers stop first, so that no poll or
    // version tip comes up while the program is ending.
    m_pollTimer.stop();
    m_tipTimer.stop();
    SaveWindowPlacement();
    // The screen-capture tool and the news tool end with the program.
    EndHelperTools();
    event->accept();
}

}  // namespace velmora
