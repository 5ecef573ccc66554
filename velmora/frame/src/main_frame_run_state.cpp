// The main frame around a run: the commands a running capture greys, the
// Compression button, the two exports, the delay text of the status bar, the
// "Loading..." indicator of messages 0x413 and 0x414, the run state the workers
// report, the routing of commands nobody handles, the run clock and the
// version tip.
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMoveEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <atomic>

#include "doc_host.h"
#include "frame_states.h"
#include "frame_strings.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "modal_run.h"
#include "packet_list_dlg.h"
#include "platform/help_path.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/ui_call.h"
#include "run_clock_dlg.h"
#include "toolbar_edits.h"
#include "velmora_doc.h"
#include "version_tip_dlg.h"
#include "warning_dialogs.h"
#include "wave_export_dlg.h"
#include "export_road.h"
#include "wave_export_thread.h"

namespace velmora {

namespace {

// Drives the frame around a capture run: which commands are enabled, the loading indicator, the
// run clock, the status text and the exports. State sits in one CRunState, which must exist before
// the commands are registered. Workers report through NotifyRunState and the Post methods, which
// queue the widget work on the UI thread; there OnShowLoading and End act on the indicator held as
// current. Commands nobody took end at the packet list's buttons, unless an application-wide key
// watch has marked them as coming from Enter.
constexpr const char* kWarningSection = "WARNING";
constexpr const char* kMessageKey = "MESSAGE";
constexpr const char* kAreaDataModeSection = "AreaDataMode";
constexpr const char* kIndexModeKey = "IndexMode";
// Kind of the mode-change warning that explains compression.
constexpr int kCompressionWarningKind = 3;

// Notes an Enter key while it is handled; the mark goes once its handling is over.
class CEnterKeyWatch : public QObject {
public:
    explicit CEnterKeyWatch(CMainFrame& frame) : m_frame(frame) {}
    // Sees events of the whole application. Enter sets the mark, and another key or a mouse press
    // clears it; the base call returns false, so the event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            m_frame.SetEnterKeyFlag(enter);
            // A zero timer fires once control is back in the event loop, after the commands
            // handled directly by this key press; with the watch as its context it can't fire once
            // the watch is gone.
            if (enter)
                QTimer::singleShot(0, this, [this] { m_frame.SetEnterKeyFlag(false); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_frame.SetEnterKeyFlag(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& m_frame;
};

// The compression switch's view of the frame.
class CFrameCompressionHost : public ICompressionHost {
public:
    explicit CFrameCompressionHost(CMainFrame& frame) : m_frame(frame) {}
    bool RunCompressionWarning() override
    {
        CWarningTipDlg dlg(nullptr, 0, kCompressionWarningKind);
        return RunModal(dlg) == QDialog::Accepted;
    }
    void RefillRamSizeList() override { m_frame.UpdateRateList(); }
    void UpdateStatistics(CVelmoraDoc& doc) override
    {
        if (IDocumentHost* host = GetDocumentHost())
            host->UpdateStatistics(doc);
    }

private:
    CMainFrame& m_frame;
};

}  // namespace

// The current pointer owns nothing: it refers to the modeless indicator or to one local to
// RunModalIndicator, so it must be cleared before either goes. The clock and tip are QPointers and
// turn null when Qt deletes the widgets.
struct CMainFrame::CRunState {
    LoadingIndicatorFactory factory;
    std::unique_ptr<ILoadingIndicator> modeless;  // the kept modeless indicator
    ILoadingIndicator* current = nullptr;         // what 0x414 ends (the modal one while it runs)
    FrameContrastHooks hooks;
    std::function<void()> exporter;
    CExportRequest exportRequest;  // the last waveform export's choices
    QPointer<CRunClockDlg> clock;
    QPointer<CVersionTipDlg> tip;
    QLabel* messagePane = nullptr;
    std::atomic<bool> enterKey{false};
    bool tipShown = false;
    std::unique_ptr<QObject> enterWatch;  // goes first, so no event reaches a half-gone frame
};

CMainFrame::CRunState* CMainFrame::MakeRunState()
{
    return new CRunState;
}

void CMainFrame::CRunStateDeleter::operator()(CRunState* state) const
{
    delete state;
}

// Needs m_runState, and has to follow the registrations whose rules it replaces as well as the
// toolbars' creation, or the zoom box action isn't found.
void CMainFrame::RegisterRunStateCommands()
{
    m_frameTarget.OnCommand(ID_EXPORT_WAVEFORM, [this] { OnExportWaveform(); });
    m_frameTarget.OnCommand(ID_EXPORT_PACKET_LIST, [this] { OnExportPacketList(); });
    // Every command a running capture greys follows one table of rules (these replace the plain
    // "not running" rules given with the commands).
    const unsigned ruled[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                              ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_WINDOW_CASCADE,
                              ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WAVEFORM_DISPLAY, ID_LISTING_DISPLAY,
                              ID_ZOOM_BOX, ID_EXPORT_WAVEFORM, ID_EXPORT_PACKET_LIST};
    for (unsigned id : ruled) {
        m_frameTarget.OnUpdate(id, [this, id](plat::CCmdUI& ui) {
            FrameCommandInputs in;
            in.hasChild = m_mdi && m_mdi->currentSubWindow();
            if (CFrameDocument* doc = GetActiveDocument()) {
                const CVelmoraDoc& d = doc->GetDoc();
                in.hasDoc = true;
                in.running = doc->IsRunning();
                in.readOnlyFile = d.IsReadOnlyFile();
                in.saveOverride = d.IsSaveOverride();
                in.busCount = d.GetBusCount();
                in.hasWaveData = d.HasWaveData();
            }
            // An empty answer leaves the state untouched, unlike false, which greys the command.
            if (const std::optional<bool> on = FrameCommandEnabled(id, in))
                ui.Enable(*on);
        });
    }
    m_frameTarget.OnCommand(ID_COMPRESSION, [this] { OnCompression(); }, [this](plat::CCmdUI& ui) {
        CompressionInputs in;
        in.hasChild = m_mdi && m_mdi->currentSubWindow();
        if (CFrameDocument* doc = GetActiveDocument()) {
            const CParamClass& p = doc->GetDoc().GetParam();
            in.hasDoc = true;
            in.running = doc->IsRunning();
            in.rowCount = doc->GetDoc().GetViewItemCount();
            in.scopeChannelShown = doc->HasVisibleDsoChannel();
            in.compression = p.GetCompression() != 0;
            in.compressionType = p.GetCompressionType();
            if (const CModelOptions* options = LoadedModelOptions()) {
                in.optionsLoaded = true;
                in.option4 = options->GetOption(4);
            }
        }
        const CompressionButtonState state = CompressionButton(in);
        if (state.enabled)
            ui.Enable(*state.enabled);
        if (state.checked)
            ui.SetCheck(*state.checked);
    });
    if (QAction* zoom = m_toolbars ? m_toolbars->ControlAction(ID_ZOOM_BOX) : nullptr)
        m_actions.emplace_back(zoom, ID_ZOOM_BOX);

    // Status pane 0 holds the delay text; the Enter key is watched for the command routing.
    m_runState->messagePane = new QLabel(statusBar());
    m_runState->messagePane->setObjectName("StatusPane0");
    statusBar()->insertWidget(0, m_runState->messagePane, 1);
    m_runState->enterWatch = std::make_unique<CEnterKeyWatch>(*this);
    qApp->installEventFilter(m_runState->enterWatch.get());
}

// ---- commands ----

void CMainFrame::OnCompression()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    CFrameCompressionHost host(*this);
    ToggleCompression(doc->GetDoc(), m_setup.profile->GetInt(kWarningSection, kMessageKey, 1), host);
    UpdateCommandStates();
}

void CMainFrame::SetWaveformExporter(std::function<void()> exporter)
{
    m_runState->exporter = std::move(exporter);
}

void CMainFrame::OnExportWaveform()
{
    if (m_runState->exporter)
        m_runState->exporter();
    else
        ExportWaveform();
}

void CMainFrame::ExportWaveform()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc || !m_mdi || !m_mdi->currentSubWindow())
        return;
    WaveExportCommandHooks hooks;
    // False tells the caller that no export started, and then no indicator appears. On success the
    // indicator is run right after the start, so the hook returns when that run is over and not
    // when the export begins.
    hooks.start = [this](const CExportRequest& request, bool openWhenDone) {
        // The modal indicator of message 0x413 stays up while the export runs.
        if (!request.document || !StartWaveExport(request, openWhenDone))
            return false;
        RunExportIndicator(*request.document);
        return true;
    };
    RunExportWaveform(&doc->GetDoc(), m_runState->exportRequest, hooks);
}

void CMainFrame::OnExportPacketList()
{
    CPacketListDlg* list = GetPacketList();
    CFrameDocument* doc = GetActiveDocument();
    if (!list || !doc)
        return;
    if (list->GetDocument() != &doc->GetDoc())
        list->SetDocument(&doc->GetDoc());
    // The packets are rebuilt for the active document before the click, so the export doesn't use
    // an older list. click() does nothing on a disabled button.
    list->BuildPackets();
    // The list's own export.
    if (QPushButton* button = list->Button(CPacketListDlg::kIdExport))
        button->click();
}

bool CMainFrame::IsEnterKeyFlag() const
{
    return m_runState->enterKey.load();
}

void CMainFrame::SetEnterKeyFlag(bool on)
{
    if (m_runState)
        m_runState->enterKey = on;
}

// True means handled and ends the routing. A missing list, an id other than the four buttons
// below, or a missing or disabled button gives false.
bool CMainFrame::RouteUnhandledCommand(unsigned id)
{
    if (IsEnterKeyFlag())
        return true;  // the command an Enter key produced goes no further
    CPacketListDlg* list = GetPacketList();
    if (!list)
        return false;
    QDockWidget* bar = nullptr;
    // Climbs the parents to the nearest dock widget; the flag set below is true for a docked bar
    // and false for a floating one or none.
    for (QWidget* w = list->parentWidget(); w && !bar; w = w->parentWidget())
        bar = qobject_cast<QDockWidget*>(w);
    list->SetHostBarFlag(bar && !bar->isFloating());
    // The list's own commands are its buttons.
    for (int button : {CPacketListDlg::kIdSetting, CPacketListDlg::kIdRefresh, CPacketListDlg::kIdExport,
                       CPacketListDlg::kIdSynch}) {
        if (static_cast<unsigned>(button) != id)
            continue;
        QPushButton* b = list->Button(button);
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
    return false;
}

// ---- status bar ----

void CMainFrame::ShowDelayTimeText()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc || !m_runState->messagePane)
        return;
    const int indexMode = m_setup.profile->GetInt(kAreaDataModeSection, kIndexModeKey, 2);
    const std::string text =
        DelayTimeText(plat::LoadString(kIdsDelayTime), doc->GetDoc().GetParam().GetWarningText(), indexMode);
    m_runState->messagePane->setText(QString::fromStdString(text));
    // repaint() draws at once, where update() would wait for the event loop.
    m_runState->messagePane->repaint();
}

QString CMainFrame::GetMessagePaneText() const
{
    return m_runState->messagePane ? m_runState->messagePane->text() : QString();
}

// ---- the loading indicator ----

void CMainFrame::SetLoadingIndicatorFactory(LoadingIndicatorFactory factory)
{
    m_runState->factory = std::move(factory);
}

ILoadingIndicator* CMainFrame::GetLoadingIndicator() const
{
    return m_runState->current;
}

// Owns the indicator for the length of run and publishes it as current, so GetLoadingIndicator and
// a posted End reach it while run processes events. The callback must not keep the reference, as
// the indicator is destroyed on return.
void CMainFrame::RunModalIndicator(CVelmoraDoc* doc, const std::function<void(ILoadingIndicator&)>& run)
{
    CRunState& rs = *m_runState;
    std::unique_ptr<ILoadingIndicator> indicator =
        rs.factory ? rs.factory(nullptr) : std::make_unique<CLoadingIndicatorDlg>(nullptr);
    indicator->SetDocument(doc);
    ILoadingIndicator* before = rs.current;
    rs.current = indicator.get();
    run(*indicator);
    // The next modeless request makes a new indicator.
    rs.current = nullptr;
    // A modeless indicator that was current before is freed too: current is null by now, so a
    // posted End would no longer reach it.
    if (before && before == rs.modeless.get())
        rs.modeless.reset();
}

void CMainFrame::RunExportIndicator(CVelmoraDoc& doc)
{
    RunModalIndicator(&doc, [&doc](ILoadingIndicator& indicator) { RunIndicatorUntilExportEnds(doc, indicator); });
}

// For modal 1 it runs a modal indicator, without regard to show; values other than 0 and 1 are
// ignored. For 0 it makes or reuses an indicator, places it, and shows or hides it. The result is
// 0 on each path.
int CMainFrame::OnShowLoading(int show, int modal)
{
    CFrameDocument* doc = GetActiveDocument();
    if (!doc || !m_mdi->currentSubWindow())
        return 0;
    CRunState& rs = *m_runState;
    auto make = [&rs](QWidget* parent) -> std::unique_ptr<ILoadingIndicator> {
        if (rs.factory)
            return rs.factory(parent);
        return std::make_unique<CLoadingIndicatorDlg>(parent);
    };
    if (modal == 1) {
        RunModalIndicator(&doc->GetDoc(), [](ILoadingIndicator& indicator) { indicator.RunModal(); });
        return 0;
    }
    if (modal != 0)
        return 0;
    // A reused indicator, possibly the modal one now running, keeps its document; a new one is
    // given the active document before first use.
    if (!rs.current) {
        rs.modeless = make(this);
        rs.current = rs.modeless.get();
        rs.current->SetDocument(&doc->GetDoc());
    }
    ILoadingIndicator* indicator = rs.current;
    const QSize size = indicator->WindowSize();
    const QRect frame = frameGeometry();
    const int right = frame.left() + frame.width();
    const int bottom = frame.top() + frame.height();
    // Halves the edge coordinates, then steps back by the indicator's size and 25 pixels. For a
    // 1000 x 800 frame at 0, 0 and a 200 x 100 indicator, x = 500 - 200 - 25 = 275 and y = 400 -
    // 100 - 25 = 275.
    indicator->MoveTo(QPoint(right / 2 - size.width() - 25, bottom / 2 - size.height() - 25));
    indicator->Show(show != 0);
    indicator->RestartTimer();
    return 0;
}

// Queues the request for the UI thread; the QPointer turns it into nothing if the frame has gone
// meanwhile.
void CMainFrame::PostShowLoading(int show, int modal)
{
    QPointer<CMainFrame> self(this);
    plat::UiCall::Post([self, show, modal] {
        if (self)
            self->OnShowLoading(show, modal);
    });
}

void CMainFrame::PostEndLoading()
{
    QPointer<CMainFrame> self(this);
    plat::UiCall::Post([self] {
        // Looks at current when the call runs, not when it was posted, so an indicator gone in
        // between is skipped.
        if (self && self->m_runState->current)
            self->m_runState->current->End();
    });
}

void CMainFrame::SetContrastHooks(FrameContrastHooks hooks)
{
    m_runState->hooks = std::move(hooks);
}

// A done of 0 reports a start, other values an end. The module hook runs right here on the
// caller's thread, while the dialog hook is posted. Either active contrast posts the indicator
// change, both active post it twice, and the command states are refreshed in each case.
void CMainFrame::NotifyRunState(int done)
{
    const FrameContrastHooks& hooks = m_runState->hooks;
    auto postIndicator = [this, done] {
        // With done 0 this posts OnShowLoading(1, 0). With done 1 it posts OnShowLoading(0, 0) and
        // then the End call.
        PostShowLoading(done ? 0 : 1, 0);
        if (done)
            PostEndLoading();
    };
    if (hooks.moduleContrastActive && hooks.moduleContrastActive()) {
        if (hooks.moduleRunState)
            hooks.moduleRunState(done != 0);
        postIndicator();
    }
    QPointer<CMainFrame> self(this);
    if (hooks.dialogContrastActive && hooks.dialogContrastActive()) {
        // The window's controls change on the UI thread, whichever worker reports.
        plat::UiCall::Post([self, done] {
            if (self && self->m_runState->hooks.enableDialogControls)
                self->m_runState->hooks.enableDialogControls(done != 0);
        });
        postIndicator();
    }
    plat::UiCall::Post([self] {
        if (self)
            self->UpdateCommandStates();
    });
}

int CMainFrame::ToDisplayIndex(int sample, const CVelmoraDoc* doc)
{
    if (!doc)
        return 0;
    // The velmora:: prefix is needed: the member of the same name hides the free function here.
    return velmora::ToDisplayIndex(sample, DisplayIndexBasisOf(*doc));
}

// ---- the run clock ----

bool CMainFrame::ShowRunClock(bool show)
{
    CRunState& rs = *m_runState;
    if (!rs.clock)
        rs.clock = new CRunClockDlg(this);
    const QRect frame = frameGeometry();
    const QSize size = rs.clock->frameGeometry().size();
    // Puts the clock 25 pixels inside the frame's bottom right corner: a 1000 x 800 frame at 0, 0
    // and a 200 x 100 clock give 775, 675.
    rs.clock->move(frame.left() + frame.width() - size.width() - 25, frame.top() + frame.height() - size.height() - 25);
    rs.clock->setVisible(show);
    if (show)
        rs.clock->repaint();
    return true;
}

bool CMainFrame::SetRunClockPhase(int code)
{
    // ShowRunClock(false) is called just to create and place the clock; a clock that exists keeps
    // its visibility.
    if (!m_runState->clock)
        ShowRunClock(false);
    m_runState->clock->SetPhaseText(QString::fromStdString(RunClockPhaseText(code)));
    return true;
}

bool CMainFrame::ResetRunClock()
{
    if (!m_runState->clock)
        ShowRunClock(false);
    m_runState->clock->Reset();
    return true;
}

CRunClockDlg* CMainFrame::GetRunClock() const
{
    return m_runState->clock;
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RepaintAfterMove();
}

// ---- the version tip ----

void CMainFrame::ShowVersionTip()
{
    m_tipTimer.stop();
    CRunState& rs = *m_runState;
    if (rs.tipShown)
        return;
    // A Chinese folder without the page shows the English one.
    const std::string page = plat::ResolveHelpPage(HelpFolder() + kVersionInfoPage);
    QFile file(QString::fromStdString(page));
    // Opened merely to learn that the page can be read; the dialog gets the path.
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.close();
    if (m_setup.profile->GetInt(kVerTipSection, kVerTipKey, 1) != 1)
        return;
    // Set after the checks, so a missing page or a switched-off tip leaves a later call free to
    // try again.
    rs.tipShown = true;
    rs.tip = new CVersionTipDlg(page, *m_setup.profile, this);
    rs.tip->setWindowFlag(Qt::Window);
    rs.tip->show();
    // Centred on the middle of the frame's client size, taken as a screen point.
    const QSize client = size();
    const QSize tip = rs.tip->frameGeometry().size();
    // For a frame size of 1000 x 700 and a 400 x 300 tip this gives 500 - 200 = 300 and 350 - 150
    // = 200.
    rs.tip->move(client.width() / 2 - tip.width() / 2, client.height() / 2 - tip.height() / 2);
}

CVersionTipDlg* CMainFrame::GetVersionTip() const
{
    return m_runState->tip;
}

}  // namespace velmora
