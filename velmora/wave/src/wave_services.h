// Main-frame services the waveform view keeps in step with it: the packet
// list, the memory analyzer, the contrast partner, the zoom read-out, the
// statistics and the dialogs the window opens through the frame. A view
// without a main frame (a test's pane on its own) works without them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CNavigatorDlg;
class CVelmoraDoc;
class CWaveView;

// A modeless search window of the waveform (Find or Find Pulse Width) as the view drives it.
class IWaveSearchWindow {
public:
    virtual ~IWaveSearchWindow() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Moves the window, keeping its size.
    virtual void Move(int x, int y) = 0;
    // Takes the view's value format.
    virtual void SetValueFormat(int format) = 0;
    // Starts afresh on a later opening.
    virtual void Reinitialize() = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
};

// What the Bus Data Color dialog gives on OK: a colour rule of a bus.
struct WaveColorRule {
    int condition = 0;  // 0 equal, 1 not equal, 2 in range, 3 not in range
    int64_t minimum = 0;
    int64_t maximum = 0;
    uint32_t colour = 0;
};

// What a waveform window asks of the main frame. The program serves every call (one class
// of the main frame); nothing here has a default, so a call nobody serves does not build.
class IWaveMainServices {
public:
    virtual ~IWaveMainServices() = default;
    // The packet list: shown and following the waveform, then moved to a position.
    virtual bool IsPacketListFollowing() const = 0;
    virtual void PacketListSyncToPosition(double position) = 0;
    virtual void PacketListUpdateScrollBar() = 0;
    // The memory analyzer: shown, the bar it follows, moved to a bar's position.
    virtual bool IsMemoryAnalyzerVisible() const = 0;
    virtual void MemoryAnalyzerValidateTrackedBar() = 0;
    virtual bool MemoryAnalyzerIsTrackedBar(int bar) const = 0;
    virtual void MemoryAnalyzerGoToPosition(double position) = 0;
    // The contrast partner's wave view takes this document's position.
    virtual void SyncContrastPartner(CVelmoraDoc* doc) = 0;
    // The zoom read-out of the toolbar and the statistics window.
    virtual void UpdateZoomText() = 0;
    virtual void UpdateStatistics(CVelmoraDoc* doc) = 0;
    // The application's "show Ds to Dp" flag that Show all Data honours.
    virtual bool IsRangeDisplay() const = 0;
    virtual void SetRangeDisplay(bool on) = 0;
    // The Select Bar dialog over the document's bars that are not automatic: the chosen bar,
    // -1 for none or Cancel.
    virtual int RunSelectBarDialog(CVelmoraDoc* doc) = 0;
    // The same for "Go To More..." (place false: every bar) and "Place More..." (place true: every
    // bar but Ds, Dp and the automatic bars).
    virtual int RunBarChoiceDialog(CVelmoraDoc* doc, bool place) = 0;

    // ---- what the rows menu reaches besides
    // The current keyboard shortcut of a main-frame command as menu text ("Ctrl+F"); empty for none.
    virtual std::string GetShortcutText(unsigned command) const = 0;
    // Makes the Find (kind 0) or Find Pulse Width (kind 1) window of the document in waveform mode.
    virtual std::unique_ptr<IWaveSearchWindow> CreateSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind) = 0;
    // The Bus Data Color dialog on the document: true on OK with the rule.
    virtual bool RunBusDataColorDialog(CVelmoraDoc* doc, WaveColorRule& rule) = 0;
    // An open data contrast starts over; the header module shows the document again.
    virtual void ResetContrast(bool all) = 0;
    virtual void RefreshHeaderModule(bool full) = 0;
    // The document's bars were moved: the header module showing it, or the Data Contrast window,
    // reads them again.
    virtual void NotifyBarsMoved(CVelmoraDoc* doc) = 0;
    // The navigator repaints the document.
    virtual void NavigatorRedraw() = 0;
    // The main frame's navigator window (null when none) and its bar shown or hidden.
    virtual CNavigatorDlg* GetNavigator() const = 0;
    virtual void ShowNavigatorBar(bool show) = 0;
    // A running export of the document stops (Esc).
    virtual void CancelExport(CVelmoraDoc* doc) = 0;
    // The data contrast's (or else the header module's) step to the next or previous difference.
    virtual bool CanStepDifference() const = 0;
    virtual void StepDifference(bool next) = 0;
    // Capture Window: a screen-capture tool that runs already comes to the front; false when none runs.
    virtual bool ActivateCaptureTool() = 0;
};

}  // namespace velmora
