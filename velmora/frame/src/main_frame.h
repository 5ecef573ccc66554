// The program's main window: a multiple-document frame with the run menu and
// toolbar, the four-pane status bar with its progress bar, the unit poll and
// the window placement kept in the profile.
#pragma once
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc_export.h"
#include "capture_host.h"
#include "caption_button.h"
#include "frame_document.h"
#include "loading_indicator.h"
#include "frame_menus.h"
#include "platform/command_router.h"
#include "project_file.h"
#include "recent_files.h"
#include "run_commands.h"
#include "status_progress.h"
#include "wave_split_frame.h"

class QLabel;
class QContextMenuEvent;
class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace plat {
class CProfile;
}

namespace velmora {

class CIoControl;
class CMainToolbars;
class CBoxCommands;
class CPacketListDlg;
class CNavigatorDlg;
class IWaveMainServices;
class IListMemoryAnalyzer;
class CRunClockDlg;
class CVersionTipDlg;
class CCoolBar;
class IDockPanelHost;
class IStatisticsPanel;
class IMemoryAnalyzerPanel;
class CFrameContrast;
class CDataContrastDlg;

// Command ids of the frame's menus and toolbar.
enum FrameCommand : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_MRU_FIRST = 57616,  // recent files 57616-57619
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_TILE_VERT = 57652,
    ID_WAVEFORM_DISPLAY = 32771,
    ID_LISTING_DISPLAY = 32772,
    ID_APP_EXIT = 57665,
    ID_SINGLE_RUN = 32795,
    ID_REPETITIVE_RUN = 32796,
    ID_STOP = 32797,
    ID_SINGLE_ANALOG = 33179,
    ID_MIXED_ANALOG = 33180,
    // The document's stacking and display-mode commands on the Tools menu.
    ID_MULTI_STACKED_SETTINGS = 33166,
    ID_BUS_WIDTH_FILTER_DIALOG = 33172,
    ID_LOGIC_MODE_WINDOW = 33212,
    ID_FREQUENCY_MODE_WINDOW = 33213,
    ID_DSO_STACKED_MENU = 33216,
    ID_BUS_PACKET_LIST = 33126,
    ID_NAVIGATOR = 33170,
    ID_STATISTICS_WINDOW = 33088,
    ID_MEMORY_ANALYZER = 33161,
};

// The frame's four docking bars, in the order the frame makes them.
enum FrameDockBar : int { kStatisticsBar = 0, kPacketListBar = 1, kMemoryAnalyzerBar = 2, kNavigatorBar = 3 };

// Private message 0x43C: wParam 0 asks for a Single Run.
inline constexpr int kAutoRunMessage = 0x43C;

// Intervals of the frame; tests shorten them before a frame is made.
struct FrameTimings {
    static inline int unitPollMs = 1000;      // timer 1
    static inline int versionTipMs = 1000;    // timer 2
    static inline int commandUpdateMs = 200;  // idle update of menu and toolbar states
    static inline int closeWaitMs = 10000;    // longest wait for a capture thread at a close request
};

// Status bar layout: widths of panes 1 to 3 and the part of pane 0 the progress bar covers.
inline constexpr int kPane1Width = 100;
inline constexpr int kPane2Width = 60;
inline constexpr int kPane3Width = 80;
inline constexpr int kProgressExtraWidth = 283;

// The least height the document windows and each docked panel keep when several panels are
// docked together: a listing's header band and column heads with a few rows, a panel's caption
// with a few lines.
inline constexpr int kUsableDocumentHeight = 160;
inline constexpr int kUsablePanelHeight = 80;

// Profile section and keys of the window placement: the frame's top-left corner (title bar
// included) and the size of its window.
inline constexpr const char* kWindowSizeSection = "Window Size";
// The first start's rectangle: most of the screen's available area, centred in it.
QRect FirstStartWindowRect(const QRect& available);
// The saved rectangle kept inside the available area (moved in, and made smaller when it does
// not fit), or the first start's for none or one that a minimised window leaves behind.
QRect RestoredWindowRect(int left, int top, int width, int height, const QRect& available);

// An item of a menu the program gives the frame (the language menu).
struct FrameMenuItem {
    std::string text;
    unsigned id = 0;
    bool checked = false;
};
// How the Window menu lays out the child windows.
enum class MdiArrangement { Cascade, TileHorizontal, TileVertical };
// The rectangles of count child windows in an area (titleHeight: the cascade's step).
std::vector<QRect> ArrangeMdiRects(MdiArrangement how, const QRect& area, int count, int titleHeight);

// What the menus are built from besides the model options.
struct FrameMenuSetup {
    bool singleLanguage = false;  // "Config.ini": "LanguageInfo"/"bSing" is "YES"
    int configuredLanguage = 0;   // "Config.ini": "LanguageInfo"/"Language"
    int language = 0;             // the interface language, 0: the string table's
    MenuLanguages languages;      // the installed languages
};

// What the frame is given by the program.
struct CMainFrameSetup {
    std::shared_ptr<plat::CProfile> profile;  // null: the default profile
    CIoControl* io = nullptr;                 // the unit-access layer, null: none
    int modelId = 0;                          // the current unit model
    FrameMenuSetup menus;
    std::vector<QRect> monitors;  // in the system's order; empty: the screens of the display
    std::string helpFolder;       // empty: the help folder of the language beside the program
    // The statistics and memory-analyzer panels, made as children of their bars; unset: empty panels.
    std::function<IStatisticsPanel*(QWidget* parent)> makeStatisticsPanel;
    std::function<IMemoryAnalyzerPanel*(QWidget* parent, IDockPanelHost& host)> makeMemoryAnalyzerPanel;
    // Capture Window: brings a running screen-capture tool to the front; false when none runs.
    std::function<bool()> activateCaptureTool;
};

// What the frame asks of the data contrast around a run (the header module's and the Data
// Contrast window's parts; unset members: not there).
struct FrameContrastHooks {
    std::function<bool()> moduleContrastActive;      // module loaded and its contrast option set
    std::function<void(bool done)> moduleRunState;   // the module's OnRunState (caller's thread)
    std::function<bool()> dialogContrastActive;      // window open and "Activate Data Contrast" set
    std::function<void(bool enable)> enableDialogControls;  // run on the UI thread
};

// The file dialogs the frame runs; empty members use the frame's own dialogs.
struct FrameFileDialogs {
    std::function<std::string()> chooseOpenFile;  // the chosen path, empty on Cancel
    SaveDialogRunner runSaveDialog;
};

// The values the waveform window hands to the frame's toolbar fields when it gets the focus.
struct FrameToolbarFields {
    std::string frequencyText;
    int ramSizeIndex = -1;
    std::string triggerPositionText;
    int triggerCountIndex = -1;
    std::string triggerCountText;
    int triggerPageIndex = -1;
    std::string triggerPageText;
    int indexMode = 2;
};

class CMainFrame : public QMainWindow,
                   public IRunFrame,
                   public ICaptureHost,
                   public IWaveFrameHost,
                   public IExportIndicatorHost {
public:
    explicit CMainFrame(CMainFrameSetup setup, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds menus, toolbar, status bar and timers and restores the placement; false when a part fails.
    bool Create(const std::string& title);

    // ---- commands ----
    // Runs a command through the chain (document, frame, application); false when disabled or unhandled.
    bool ExecuteCommand(unsigned id);
    // The state a command would show now.
    plat::CCmdUI UpdateCommand(unsigned id) const;
    // Brings every menu item and toolbar button up to date.
    void UpdateCommandStates();
    // The keyboard map's keys as window shortcuts (replacing the earlier ones).
    void SetAccelerators(const std::vector<std::pair<QKeySequence, unsigned>>& keys);
    // The application's commands, routed last.
    void SetApplicationTarget(const plat::CCommandTarget* target) { m_appTarget = target; }
    // True when a member of the command chain handles id.
    bool HasCommandHandler(unsigned id) const;
    // Cascade, Tile Horizontal or Tile Vertical of the child windows.
    void ArrangeChildWindows(MdiArrangement how);
    // The Window menu's list of open windows (rebuilt each time the menu opens).
    void RebuildWindowList();
    QMenu* GetWindowMenu() const { return m_windowMenu; }

    // ---- documents ----
    // A new empty document in its own window; null when it cannot be made.
    CFrameDocument* NewDocument();
    // Opens a project file in its own window; null when refused.
    CFrameDocument* OpenDocumentFile(const std::string& path);
    // The document of the active child window, null when none.
    CFrameDocument* GetActiveDocument() const;
    // The waveform window of a document, null when it has none.
    CWaveSplitFrame* FindDocumentWindow(const CFrameDocument* doc) const;
    // Waveform Display (0) and Listing Display (1): brings the active document's window of that
    // kind forward, or opens it.
    void OpenDisplay(int display);
    int GetDocumentCount() const { return static_cast<int>(m_docs.size()); }
    QMdiArea* GetMdiArea() const { return m_mdi; }

    // ---- file commands ----
    // File Open: the open dialog, then the file; false when nothing was opened.
    bool OnFileOpen();
    // Save and Save As of the active document; false when nothing was saved.
    bool OnFileSave();
    bool OnFileSaveAs();
    // Opens recent-file entry i; a file that is gone leaves the list without a message.
    bool OpenRecentFile(int i);
    const CRecentFileList& GetRecentFiles() const { return m_recent; }
    void SetFileDialogs(FrameFileDialogs dialogs) { m_dialogs = std::move(dialogs); }
    // The program's File Open (memory check, then the chooser, then the file); unset: the frame's own.
    using FileOpenHandler = std::function<bool(const std::function<std::string()>& chooseFile)>;
    void SetFileOpenHandler(FileOpenHandler handler) { m_fileOpenHandler = std::move(handler); }
    // What the toolbar boxes show now.
    FrameToolbarFields GetToolbarFields() const;
    // Files dropped on the window open through the handler (unset: the frame's own opening).
    using DropHandler = std::function<bool(const std::string& path)>;
    void SetDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    // Opens the local files among dropped links; the number of links that were files.
    int OpenDroppedFiles(const QList<QUrl>& urls);

    // ---- menus ----
    // The "Language" sub-menu of the File menu, before Print Setup (replacing an earlier one).
    void SetLanguageMenu(const std::vector<FrameMenuItem>& items);
    // The text of a command's item in the menus (without its mnemonic marks), empty when none.
    std::string MenuItemText(unsigned id) const;
    // The document menu as built, and the no-document menu (main_frame_menus.cpp).
    const CIconMenu& DocumentMenu() const { return m_documentMenu; }
    const CIconMenu& DefaultMenu() const { return m_defaultMenu; }
    // True while the document menu is the one shown (some child window is open).
    bool IsDocumentMenuShown() const;
    // The item texts with the keyboard map's shortcuts and the icons, again.
    void RebuildMenuTexts();
    // Help: the analyzer help (menu and F1) and the keyboard map; false when the page is missing.
    bool OnAnalyzerHelp();
    bool OnKeyboardMap();
    std::string HelpFolder() const;

    // ---- display modes and zoom (main_frame_display.cpp) ----
    // The index-mode flag: true exactly in sampling-site display.
    bool IsIndexModeFlag() const { return m_indexModeFlag; }
    // The display commands: time (1), sampling site (2), frequency (3).
    void OnDisplayCommand(int mode);
    void OnHideTime();
    // The Display Mode button: time, sampling site, frequency, hidden column, time.
    void OnDisplayModeButton();
    void UpdateDisplayModeButton();
    // The drop-down of a toolbar button (menu 352 or 501 tracked below it); the chosen command
    // runs and is given, 0 for none.
    unsigned OnToolbarDropDown(unsigned buttonId);
    // The zoom box: the scale's text, the guarded setter, its two lists and typed entries.
    void UpdateZoomText(double zoom) override;
    bool SetZoom(double zoom);
    void FillZoomPercentList() override;
    void FillZoomTimeList() override;
    bool ApplyZoomPercentText();
    bool ApplyZoomTimeText();

    // ---- screens (main_frame_display.cpp) ----
    std::vector<QRect> Monitors() const;
    void OnDoubleScreen();
    void OnFirstScreen();
    void OnSecondScreen();
    // The next MDI child window, null after the last (the walk then starts again).
    QMdiSubWindow* NextMdiChild();
    // With more than one monitor: the two screen buttons in the menu bar's corner (command 100
    // fills all screens, 101 moves the window to the next screen), null otherwise.
    CCaptionButtonStrip* ScreenButtonStrip() const { return m_screenStrip; }
    const CCaptionButton& SwitchScreenButton() const { return m_switchScreenButton; }

    // ---- run commands and progress ----
    void OnSingleRun();
    void OnRepetitiveRun();
    void OnStop();
    // Message 0x43C: wParam 0 runs a Single Run; gives wParam.
    int OnAutoRun(int wParam);
    // A progress code of the capture thread or of the automatic save.
    void OnProgressMessage(int code);
    // Timer 1 (unit poll) or timer 2 (version tip).
    void OnTimer(int id);
    bool IsPollTimerActive() const { return m_pollTimer.isActive(); }
    bool IsVersionTipTimerActive() const { return m_tipTimer.isActive(); }
    // Writes the unit state into pane 3.
    void ShowConnectionState();
    // Panes 2 and 3 for a lost unit.
    void ShowDisconnected();
    // Text of status pane 1 to 3.
    QString GetPaneText(int pane) const;
    CStatusProgress& GetProgress() { return m_progress; }
    // Saves the window rectangle into the profile.
    void SaveWindowPlacement();
    // Asks a pending Single Run after the current run ends (message 0x77D).
    void SetPendingSingleRun(bool on) { m_pendingSingleRun = on; }

    // IRunFrame
    bool IsContrastIdle() const override;
    void ShowMessage(unsigned stringId) override;
    int ReadSycrun() const override;
    bool HasMainWindow() const override { return true; }
    int GetModelId() const override { return m_setup.modelId; }
    bool RamSizeBoxHasSelection() const override;
    void SelectRamSize(int index) override;
    void ClearContrastResults() override;
    void ShowTriggerSettings() override;
    void ShowItemHeight() override;
    void ShowFontSize() override;
    void SetTriggerPageText(const std::string& text) override;
    void SetTriggerCountText(const std::string& text) override;
    void SetRateText(const std::string& text) override;

    // ---- toolbars ----
    // True when the document is the active child window's.
    bool IsActiveDoc(const CVelmoraDoc& doc) const;
    CMainToolbars& Toolbars() const { return *m_toolbars; }
    // What the value boxes do to the active document.
    CBoxCommands& BoxCommands() const;
    // Refills the RAM-size box (one fewer size without the top one).
    void FillRamSizeList(bool withoutTop);
    // Pages the active document's RAM size allows (1 without a document).
    int GetMaxTriggerPages() const;
    // Refills the trigger-page box for the active document; false without one.
    bool FillTriggerPageList();
    int GetHeightChoiceCount() const;
    int GetPageChoiceCount() const;
    // Shows and hides the toolbars by the profile.
    void LoadToolbarState();

    // IWaveFrameHost (the navigator, statistics and list windows do not exist in this frame)
    void SetTriggerPageMode(CVelmoraDoc* doc) override;
    void UpdateRateList() override;
    void RefreshTriggerDelayBox(CVelmoraDoc* doc) override;
    void SetFrequencyText(const std::string& text) override { SetRateText(text); }
    // After Sampling Setup: the RAM-size and rate boxes show the active document's new settings.
    void RefreshSamplingBoxes(CVelmoraDoc& doc) override;
    void SetRamSizeIndex(int index) override;
    void SetTriggerPositionText(const std::string& text) override;
    void SetTriggerCountChoice(int index, const std::string& editText) override;
    void SetTriggerPageChoice(int index, const std::string& editText) override;
    void SetIndexMode(int mode) override;
    void RefreshZoomBox(CVelmoraDoc* doc) override;
    bool IsRunPending() const override { return m_pendingSingleRun; }
    void StartPendingRun() override;
    void OnCaptureFileOpened(CVelmoraDoc* doc) override;
    // The key the keyboard map gives a command ("Ctrl+F"), empty for none.
    std::string GetShortcutText(unsigned command) const override;

    // ICaptureHost
    CIoControl* GetIoControl() override { return m_setup.io; }
    bool HasMainFrame() const override { return true; }
    // The capture's stages show on the frame's run clock.
    void SetLoadingStage(int stage) override { SetRunClockPhase(stage); }
    void ShowLoadingIndicator(bool show) override { ShowRunClock(show); }
    void InvalidateLoadingIndicator() override { ResetRunClock(); }
    void UpdateStatusBar(CVelmoraDoc&) override { ShowDelayTimeText(); }
    // The warning dialog with its "Don't show me this warning again." box.
    bool RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain) override;
    // The trigger toolbar's boxes for the document when it is the active one: count, page and
    // position, the delay (clocks in sampling-site mode, else a time), and texts the document gives.
    void RefreshTriggerBoxes(CVelmoraDoc& doc) override;
    void RefreshDelayBox(CVelmoraDoc& doc) override;
    void ShowTriggerDelay(CVelmoraDoc& doc) override;
    void RefreshDelayDisplay(CVelmoraDoc& doc) override { ShowTriggerDelay(doc); }
    void SetTriggerDelayText(const std::string& text) override;
    // The Height and Font Size boxes after Customize.
    void EnableFontSizeBox(bool on) override;
    void SetItemHeightText(const std::string& text) override;
    void SetFontSizeText(const std::string& text) override;
    // The frame holds no oscilloscope of its own: a document reaches its scope through its DSO
    // module's hooks, so without them there is no scope to arm, read or clock.
    bool IsScopeConnected() override { return false; }
    int GetScopeBrand() override { return 0; }
    void ArmScope() override {}
    void ReadScopeCapture() override {}
    void SetScopeSampleRate(int) override {}
    void OnProgress(int code) override { OnProgressMessage(code); }
    void OnRunEnd() override;
    void SetCaptureDoc(CVelmoraDoc* doc) override { m_captureDoc = doc; }
    // The capture thread and the contrast worker at the start (0) and end (1) of a pass; any thread.
    void NotifyRunState(int done) override;
    void UpdateIndexModeButton() override { UpdateDisplayModeButton(); }
    void RefreshZoomDisplay(CVelmoraDoc& doc) override { RefreshZoomBox(&doc); }
    void ShowDisconnectedStatus() override { ShowDisconnected(); }
    // What a document's copy for a data contrast and its display-mode rules ask of the frame.
    bool IsListingFrameActive() const override;
    std::string GetDocumentTitle(const CVelmoraDoc& doc) const override;
    int TakeCopyNumber() override { return m_copyCounter++; }
    void SetRunAgain() override { m_pendingSingleRun = true; }
    bool OpenDocumentWindow(const std::string& path) override { return OpenDocumentFile(path) != nullptr; }
    void* GetMainWindowHandle() const override { return const_cast<CMainFrame*>(this); }
    // The data contrast as the documents and the capture thread reach it (main_frame_contrast.cpp).
    IDocContrast* GetContrast() override;
    void LeaveContrastList(CVelmoraDoc& doc) override;
    void RefreshContrast() override;
    void RunModuleContrast(int flag) override;

    // ---- the data contrast (main_frame_contrast.cpp) ----
    // "Data Contrast...": the header module's window when one is bound, else the built-in window.
    void OnDataContrast();
    // The frame's part of the data contrast: engine, document list, header module.
    CFrameContrast& Contrast() const;
    // The same, null before the frame's creation made it and after the frame began to go.
    CFrameContrast* FindContrast() const;
    // The built-in Data Contrast window, null until the command first made it.
    CDataContrastDlg* GetDataContrastDlg() const;

    // ---- around a run (main_frame_run_state.cpp) ----
    // The Compression button: compression type 1 on or off for the active document.
    void OnCompression();
    // "Export Waveform..." and "Export Packet List...".
    void OnExportWaveform();
    void OnExportPacketList();
    // The waveform export of the active document (unset: none in this program).
    void SetWaveformExporter(std::function<void()> exporter);
    // Command 33030: the Export Waveform dialog on the active document, then the export under
    // the modal busy indicator.
    void ExportWaveform();
    // Status pane 0: "[DelayTime]" and the active document's warning text.
    void ShowDelayTimeText();
    QString GetMessagePaneText() const;
    // Message 0x413: shows or hides the modeless indicator (modal 0) or runs a modal one (modal 1).
    int OnShowLoading(int show, int modal);
    // Posts 0x413 to the frame, and 0x414 to the indicator there is when it arrives; any thread.
    void PostShowLoading(int show, int modal);
    void PostEndLoading();
    // The indicator the frame knows now (the modal one while it runs), null when none.
    ILoadingIndicator* GetLoadingIndicator() const;
    void SetLoadingIndicatorFactory(LoadingIndicatorFactory factory);
    // Runs a new modal indicator bound to doc: run brings it up and returns once it is down.
    void RunModalIndicator(CVelmoraDoc* doc, const std::function<void(ILoadingIndicator&)>& run);
    // The modal indicator of both exports, up until the document's export has ended.
    void RunExportIndicator(CVelmoraDoc& doc) override;
    void SetContrastHooks(FrameContrastHooks hooks);
    // The index of a sample as shown to the user (0 without a document).
    static int ToDisplayIndex(int sample, const CVelmoraDoc* doc);
    // Set while an Enter key is being handled: a command nobody takes is then swallowed.
    bool IsEnterKeyFlag() const;
    void SetEnterKeyFlag(bool on);
    // The run clock: shown or hidden at the frame's lower right corner, its phase, its reset.
    bool ShowRunClock(bool show);
    bool SetRunClockPhase(int code);
    bool ResetRunClock();
    CRunClockDlg* GetRunClock() const;
    // Timer 2: the version tip, once.
    void ShowVersionTip();
    CVersionTipDlg* GetVersionTip() const;

    // ---- the bus packet list (main_frame_packets.cpp) ----
    // "Bus Packet List...": the active document's packets, and the bar shown or hidden.
    void OnBusPacketList();
    CPacketListDlg* GetPacketList() const;
    bool IsPacketListVisible() const;
    // After a capture: the shown list rebuilt (in step with the waveform while synch is on).
    void RefreshPacketList() override;
    void SetPacketListDoc(CVelmoraDoc& doc) override { SetPacketListDoc(&doc); }
    // The compared capture takes the document's position and zoom (a zoom of the document).
    void SyncPartnerView(CVelmoraDoc& doc) override;
    void SetPacketListDoc(CVelmoraDoc* doc) override;
    // What the waveform views ask of the packet list.
    IWaveMainServices* WaveServices() const;
    // What the listing windows' bars ask of the memory analyzer.
    IListMemoryAnalyzer* ListMemoryAnalyzer() const;
    // The program's answer to Capture Window while the tool may run already (false: none runs).
    bool ActivateCaptureTool() const { return m_setup.activateCaptureTool && m_setup.activateCaptureTool(); }

    // ---- the navigator (main_frame_navigator.cpp) ----
    // "Navigator": the active document handed over, the bar shown or hidden.
    void OnNavigator();
    CNavigatorDlg* GetNavigator() const;
    bool IsNavigatorVisible() const override;
    // Shows or hides the bar; with reset the navigator ignores its notices until it starts again.
    void ShowNavigator(bool show, bool reset);
    void AttachNavigator(CVelmoraDoc* doc) override;
    bool HasNavigator() const override;
    void NavigatorSetDocument(CVelmoraDoc* doc) override;
    void NavigatorSetWaveView(CWaveView* view) override;
    void NavigatorRedraw() override;

    // ---- the statistics and memory-analyzer bars (main_frame_panels.cpp) ----
    // One of the four docking bars.
    CCoolBar* GetDockBar(int which) const;
    // "Statistics Window...": the panel rebuilt for the active document, the bar shown or hidden.
    void OnStatisticsWindow();
    IStatisticsPanel* GetStatistics() const;
    bool IsStatisticsVisible() const;
    bool ShowStatistics(bool show);
    // The statistics panel takes the active document; false without one.
    bool AttachStatistics();
    // While the bar is shown: the panel rebuilt and recomputed for the document.
    void UpdateStatistics(CVelmoraDoc* doc) override;
    // The same, only when the panel shows another document.
    bool UpdateStatisticsIfOtherDoc(CVelmoraDoc* doc);
    void SyncStatisticsDoc(CVelmoraDoc* doc) override { UpdateStatisticsIfOtherDoc(doc); }
    // The listing window's activation: the panel takes the document of the window becoming
    // active, not recomputed.
    void AttachStatisticsDoc(CVelmoraDoc* doc) override;
    // "Memory Analyzer ...": a hidden bar is shown when the document has buses to analyse; a shown one hides.
    void OnMemoryAnalyzer();
    IMemoryAnalyzerPanel* GetMemoryAnalyzer() const;
    bool IsMemoryAnalyzerVisible() const;
    bool ShowMemoryAnalyzer(bool show);
    void SetMemoryAnalyzerDoc(CVelmoraDoc* doc) override;
    // After a capture: the shown analyzer refreshed.
    void RefreshMemoryAnalyzer() override;
    // A document deleted all its rows (any thread): the panels that show rows of the active
    // document, statistics and memory analyzer, are refreshed once the UI thread sees the mark.
    void MarkRowsRefresh();
    // After Sampling Setup: the trigger-count box shows the active document's count (1 when out of
    // range) over its eight counts, and the trigger-page list is bounded by the document's depth.
    void RefillTriggerCountList();
    void BoundTriggerPageCount();
    // Shows or hides the packet list's bar; a shown list is refreshed.
    bool ShowPacketList(bool show);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // After a move: across several monitors the whole client area is painted again, and the run
    // clock keeps its corner.
    void RepaintAfterMove();

private:
    class CPollTarget;
    // The menus of both kinds in the menu bar, their actions and the drop-down menus.
    void CreateMenuBar();
    void RegisterMenuCommands();
    void RegisterDisplayCommands();
    void CreateDropMenus();
    void ShowMenusOfState();
    // Pulls the MDI children back inside the client area after a screen placement.
    void PullChildrenInside();
    void BuildMenus();
    void BuildStatusBar();
    void RegisterCommands();
    void RegisterToolbarCommands();
    // The boxes' commands, update rules, choices and Enter keys.
    void WireBoxes();
    std::vector<const plat::CCommandTarget*> CommandChain() const;
    void RestoreWindowPlacement();
    QAction* AddCommandAction(QWidget* owner, const QString& text, unsigned id);
    // Gives the document its window; false (document dropped) when the window cannot be built.
    bool AddDocumentWindow(std::unique_ptr<CFrameDocument> doc);
    void RegisterFileCommands();
    // Save or Save As through the dialog runner, then the new path's title and recent entry.
    bool SaveActiveDocument(bool saveAs);
    // The document's title, and its windows', become the file name of its path.
    void RetitleDocument(CFrameDocument& doc);
    // An opened capture file is decoded by a replay run once its window exists; without samples
    // to decode it is idle at once (a file auto-saved during a run keeps that run's flag).
    void StartLoadedCapture(CFrameDocument& doc);
    void AddRecentFile(const std::string& path) override;
    void RebuildRecentMenu();
    bool IsAnyDocumentRunning() const;
    void RemoveDocument(CFrameDocument* doc);
    // Stops every running capture and waits for its thread; false when one is still running.
    bool StopAllRuns(int timeoutMs);
    // The active document's settings are marked changed by every event that reaches the frame.
    void MarkSettingsChanged();
    void SetPaneText(int pane, const std::string& text);
    // The packet list's bar, its command and menu item.
    void CreatePacketList();
    // A document goes: the list forgets its rows, and the bar hides when no document remains.
    void ReleasePacketListDoc(CFrameDocument* doc);
    void CreateNavigator();
    // A document goes: the navigator forgets it; the bar hides when no document remains.
    void ReleaseNavigatorDoc(CFrameDocument* doc);
    struct CRunState;
    static CRunState* MakeRunState();
    // The rules and handlers of the commands a run greys, the exports and Compression.
    void RegisterRunStateCommands();
    // A command nobody in the chain handles: swallowed after Enter, else the packet list's.
    bool RouteUnhandledCommand(unsigned id);
    // The close request: the active document's save prompt; false keeps the program.
    bool AskActiveDocumentToClose();
    void CreateStatistics();
    void CreateMemoryAnalyzer();
    // A document goes: the statistics panel and the analyzer forget it; both bars hide when no
    // document remains.
    void ReleasePanelDocs(CFrameDocument* doc);
    // True when the frame has an active child window.
    bool HasActiveChild() const;
    CCoolBar* PacketListDockBar() const;
    CCoolBar* NavigatorDockBar() const;

    CMainFrameSetup m_setup;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<QAction*, unsigned>> m_actions;
    std::vector<QAction*> m_accelActions;
    QLabel* m_panes[4] = {};
    CStatusProgress m_progress;
    QTimer m_pollTimer;
    QTimer m_tipTimer;
    QTimer m_updateTimer;
    CCaptionButtonHost m_screenButtonHost;
    CCaptionButton m_fullScreenButton;
    CCaptionButton m_switchScreenButton;
    CCaptionButtonStrip* m_screenStrip = nullptr;
    void CreateScreenButtons();
    void OnSwitchScreenButton();
    plat::CCommandTarget m_frameTarget;
    const plat::CCommandTarget* m_appTarget = nullptr;
    plat::CCommandRouter m_router;
    CRunCommands m_run;
    std::vector<std::unique_ptr<CFrameDocument>> m_docs;
    int m_newDocCounter = 0;
    bool m_pendingSingleRun = false;
    std::atomic<bool> m_rowsRefreshMark{false};
    int m_copyCounter = 2;  // numbers the copies a data contrast keeps
    CVelmoraDoc* m_captureDoc = nullptr;
    FrameFileDialogs m_dialogs;
    FileOpenHandler m_fileOpenHandler;
    std::unique_ptr<CMainToolbars> m_toolbars;
    struct CBoxWiring;
    std::unique_ptr<CBoxWiring> m_boxWiring;
    int m_indexMode = 2;
    bool m_indexModeFlag = false;
    CIconMenu m_documentMenu;
    CIconMenu m_defaultMenu;
    std::vector<std::pair<unsigned, QAction*>> m_documentItems;  // the document menu's command items
    std::vector<QPointer<QAction>> m_documentMenuActions;  // the top-level pop-ups of each menu
    std::vector<QPointer<QAction>> m_defaultMenuActions;
    QMenu* m_defaultFileMenu = nullptr;
    QAction* m_defaultRecentAnchor = nullptr;
    struct CDropMenus;
    struct CDropMenusDeleter {
        void operator()(CDropMenus* menus) const;
    };
    std::unique_ptr<CDropMenus, CDropMenusDeleter> m_dropMenus;
    QPointer<QMdiSubWindow> m_mdiCursor;
    bool m_mdiWalkStarted = false;
    CRecentFileList m_recent;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;  // the separator before Exit
    std::vector<QAction*> m_recentActions;
    DropHandler m_dropHandler;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    struct CPacketListBar;
    struct CPacketListBarDeleter {
        void operator()(CPacketListBar* bar) const;
    };
    std::unique_ptr<CPacketListBar, CPacketListBarDeleter> m_packets;
    struct CNavigatorBar;
    struct CNavigatorBarDeleter {
        void operator()(CNavigatorBar* bar) const;
    };
    std::unique_ptr<CNavigatorBar, CNavigatorBarDeleter> m_navigator;
    struct CRunStateDeleter {
        void operator()(CRunState* state) const;
    };
    std::unique_ptr<CRunState, CRunStateDeleter> m_runState;
    struct CContrastPart;
    struct CContrastPartDeleter {
        void operator()(CContrastPart* part) const;
    };
    std::unique_ptr<CContrastPart, CContrastPartDeleter> m_contrast;
    // The contrast's part at the end of Create: the header module bound beside the program.
    void CreateContrast();
    struct CPanelBars;
    struct CPanelBarsDeleter {
        void operator()(CPanelBars* bars) const;
    };
    std::unique_ptr<CPanelBars, CPanelBarsDeleter> m_panels;
};

}  // namespace velmora
