// What the capture engine asks of the program around it: the unit-access
// layer, the main frame's panels and progress display, the oscilloscope and
// the data contrast. Start-up installs the program's host; tests install a
// recording one. Main-frame calls made by the capture thread go through the
// blocking UI call, so the host runs them on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CIoControl;
class CVelmoraDoc;

// The data contrast as a capture document sees it: the engine that compares two
// documents and the list it chooses them from. The main frame owns both.
class IDocContrast {
public:
    virtual ~IDocContrast() = default;
    // True when the contrast worker does not exist or has ended.
    virtual bool IsIdle() const = 0;
    // Stops the contrast worker.
    virtual void Abort() = 0;
    // The two documents of a contrast chosen through the header module, as indexes of the
    // document list; false when the frame has no such selection.
    virtual bool GetModuleSelection(int& basic, int& contrast) const { return false; }
    // Document i of the contrast list (null outside it).
    virtual CVelmoraDoc* GetDocAt(int i) const { return nullptr; }
    // The compared documents (null when unset).
    virtual CVelmoraDoc* GetBasicDoc() const { return nullptr; }
    virtual CVelmoraDoc* GetContrastDoc() const { return nullptr; }
    // Number of difference positions the engine holds for a channel.
    virtual int GetDiffCount(int channel) const { return 0; }
    // The engine's result byte of a channel (0..127).
    virtual uint8_t GetChannelFlag(int channel) const { return 0; }
};

// Message the thread sends the main frame as its last act (a run has ended).
inline constexpr int kRunEndMessage = 0x77D;

// Progress codes sent to the main frame (WM_USER + 1, code in wParam).
enum CaptureProgressCode : int {
    kProgressIdle = 0,
    kProgressStep = 1,
    kProgressWait1 = 2,
    kProgressWait2 = 3,
    kProgressWait3 = 4,
    kProgressReading = 5,
    kProgressProcessing = 6,
    kProgressBusDecoding = 7,
    kProgressDrawing = 8,
    kProgressAutoSaved = 11,   // an auto-save wrote a file: it becomes the path name
    kProgressAutoSaveEnd = 12, // a renewal-mode-3 run reopened its first file
};

// Stages of the main frame's loading indicator.
enum LoadingStage : int { kStageWait = 0, kStageRead = 1, kStageTransmit = 2, kStageBusDecoding = 3 };

class ICaptureHost {
public:
    virtual ~ICaptureHost() = default;
    // The unit-access layer; null when the program has none.
    virtual CIoControl* GetIoControl() = 0;
    // False while there is no main frame (runs then start nothing).
    virtual bool HasMainFrame() const = 0;
    // False while the data contrast is busy.
    virtual bool IsContrastIdle() const = 0;

    // ---- main frame (UI thread) ----
    // Handles a progress code (the WM_USER + 1 handler).
    virtual void OnProgress(int code) = 0;
    // Handles the end of a run (message 0x77D).
    virtual void OnRunEnd() = 0;
    // Keeps the document whose capture thread runs.
    virtual void SetCaptureDoc(CVelmoraDoc* doc) = 0;
    // 0 a run starts, 1 a run ended.
    virtual void NotifyRunState(int code) = 0;
    virtual void RefreshPacketList() = 0;
    virtual void UpdateStatistics(CVelmoraDoc* doc) = 0;
    virtual void RefreshMemoryAnalyzer() = 0;
    virtual void RefreshContrast() = 0;
    virtual void RunModuleContrast(int flag) = 0;
    // Status panes "DisConnected" and "End!".
    virtual void ShowDisconnectedStatus() = 0;
    virtual void SetLoadingStage(int stage) = 0;
    virtual void ShowLoadingIndicator(bool show) = 0;
    virtual void InvalidateLoadingIndicator() = 0;
    // The main frame's zoom and trigger-delay displays follow the document's record.
    virtual void RefreshZoomDisplay(CVelmoraDoc& doc) = 0;
    virtual void RefreshDelayDisplay(CVelmoraDoc& doc) = 0;
    // The zoom list (percentages in index mode 2, else times per division) and the zoom text.
    virtual void FillZoomPercentList() = 0;
    virtual void FillZoomTimeList() = 0;
    virtual void UpdateZoomText(double zoomScale) = 0;
    // The trigger-delay box: clocks in index mode 2, else a time.
    virtual void ShowTriggerDelay(CVelmoraDoc& doc) = 0;
    // The trigger boxes from the parameter block (count, page, percent; delay).
    virtual void RefreshTriggerBoxes(CVelmoraDoc& doc) = 0;
    virtual void RefreshDelayBox(CVelmoraDoc& doc) = 0;
    // The trigger toolbar's boxes take a text.
    virtual void SetTriggerCountText(const std::string& text) = 0;
    virtual void SetTriggerPositionText(const std::string& text) = 0;
    virtual void SetTriggerPageText(const std::string& text) = 0;
    virtual void SetTriggerDelayText(const std::string& text) = 0;
    // The status-bar panes of the document.
    virtual void UpdateStatusBar(CVelmoraDoc& doc) = 0;
    // After Customize: the index-mode button, the toolbars, the item-height and font-size boxes.
    virtual void UpdateIndexModeButton() = 0;
    virtual void LoadToolbarState() = 0;
    virtual void EnableFontSizeBox(bool on) = 0;
    virtual void SetItemHeightText(const std::string& text) = 0;
    virtual void SetFontSizeText(const std::string& text) = 0;
    // The main frame's frequency box shows a rate text.
    virtual void SetFrequencyText(const std::string& text) = 0;
    // The RAM-size list for the document with its size selected, and its rate in the rate box.
    virtual void RefreshSamplingBoxes(CVelmoraDoc& doc) = 0;
    // The trigger-module warning with its "Don't show me this warning again." box; true on Yes.
    // ICaptureHost::RunTriggerModuleWarning is the plain Yes/No box for a host without the dialog.
    virtual bool RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain) = 0;
    // The bus packet list shows this document.
    virtual void SetPacketListDoc(CVelmoraDoc& doc) = 0;
    // The data contrast carries the document's position and zoom to its partner document.
    virtual void SyncPartnerView(CVelmoraDoc& doc) = 0;
    // The data contrast's engine and document list; null when the frame has none.
    virtual IDocContrast* GetContrast() = 0;
    // The document leaves the data contrast's document list (a run that ends on a reopened file).
    virtual void LeaveContrastList(CVelmoraDoc& doc) = 0;
    // True while the active child window is a listing window.
    virtual bool IsListingFrameActive() const = 0;
    // The title the frame shows for the document (its file name, or the name of a new document).
    virtual std::string GetDocumentTitle(const CVelmoraDoc& doc) const = 0;
    // The copy counter: its value, raised by one for the next copy.
    virtual int TakeCopyNumber() = 0;
    // The run-again flag: a Single Run starts when the running capture ends.
    virtual void SetRunAgain() = 0;
    // Opens a project file in a window of its own; false when it was not opened.
    virtual bool OpenDocumentWindow(const std::string& path) = 0;
    // Adds a path to the recent-file list.
    virtual void AddRecentFile(const std::string& path) = 0;
    // The main window's handle as a decoder module's own window takes it (null: none).
    virtual void* GetMainWindowHandle() const = 0;

    // ---- oscilloscope (capture thread) ----
    virtual bool IsScopeConnected() = 0;
    // The scope's brand code (2: arm the analyzer first).
    virtual int GetScopeBrand() = 0;
    virtual void ArmScope() = 0;
    virtual void ReadScopeCapture() = 0;
    virtual void SetScopeSampleRate(int hz) = 0;
};

// What the capture side asks of the waveform view beyond CDocView (a view implements it too).
class IWaveViewOps {
public:
    virtual ~IWaveViewOps() = default;
    virtual void UpdateHorzScrollRange() {}
    // Scrolls so that a sample position shows (mode 0 centres it).
    virtual void ScrollToPosition(double position, int mode) {}
    virtual void PlaceAllBarLabels() {}
    // The sample at the centre of the view.
    virtual double GetCenterPosition() const { return 0.0; }
    // Makes a sample position the centre (clamped into the record).
    virtual bool SetCenterPosition(double position) { return false; }
    // Half the number of samples the view shows.
    virtual double GetHalfScreenSamples() const { return 0.0; }
    // Rebuilds the bar labels from the document's bars and updates all views with hint 11.
    virtual void RebuildBarLabels() {}
    // Repaints the whole waveform.
    virtual void RefreshWave() {}
    // Single (0) or mixed (1) analog display of the selected bus, switched on or off.
    virtual void ToggleAnalogDisplay(int style) {}
};

// What the run preparation asks of the listing views (a view implements it too).
class IListViewOps {
public:
    virtual ~IListViewOps() = default;
    virtual void CenterOnSample(double position) {}
    // Redraws the listing's buffer from the document.
    virtual void RedrawBuffer() {}
};

// The installed host, or null.
ICaptureHost* GetCaptureHost();
// Installs the host (null removes it); gives the previous one.
ICaptureHost* SetCaptureHost(ICaptureHost* host);
// Runs a main-frame call on the UI thread and waits for it (at once on the UI thread).
void MainFrameCall(const std::function<void(ICaptureHost&)>& fn);

// The step of the pause between auto-saved passes: a Stop ends the pause within one step.
inline constexpr int kAutoSavePauseStepMs = 1000;

// Pauses and poll intervals of the capture engine; tests shorten them.
struct CaptureTimings {
    static inline std::atomic<int> preRunDelayMs{100};      // before the thread starts
    static inline std::atomic<int> scopeArmGapMs{200};      // between arming the scope and the analyzer
    static inline std::atomic<int> viewsBusyPollMs{10};     // steps while the views are busy
    static inline std::atomic<int> viewsBusyPolls{1002};    // pauses before busy views end the run
    static inline std::atomic<int> triggerPollPauseMs{1};   // between two busy polls of the trigger wait
    static inline std::atomic<int> triggerCodeRepeatMs{100}; // an unchanged wait code is sent again after this
    static inline std::atomic<int> drawDelayMs{50};         // before the views are redrawn
};

} // namespace velmora
