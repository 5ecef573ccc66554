// What a capture child window (waveform or listing) asks of the main frame
// and its navigator; the main frame implements it.
#pragma once
#include <string>

namespace velmora {

class CVelmoraDoc;
class CWaveView;

// What the frame asks of the main frame and its navigator; the main frame serves every call.
class IWaveFrameHost {
public:
    virtual ~IWaveFrameHost() = default;
    virtual void SetTriggerPageMode(CVelmoraDoc* doc) = 0;
    virtual void SyncStatisticsDoc(CVelmoraDoc* doc) = 0;
    // The statistics panel takes the document as it is (the listing window's activation).
    virtual void AttachStatisticsDoc(CVelmoraDoc* doc) = 0;
    virtual void SetPacketListDoc(CVelmoraDoc* doc) = 0;
    virtual void SetMemoryAnalyzerDoc(CVelmoraDoc* doc) = 0;
    virtual void AttachNavigator(CVelmoraDoc* doc) = 0;
    virtual void UpdateRateList() = 0;
    // The zoom list and the trigger-delay box show the document's values.
    virtual void RefreshZoomBox(CVelmoraDoc* doc) = 0;
    virtual void RefreshTriggerDelayBox(CVelmoraDoc* doc) = 0;
    // Toolbar fields.
    virtual void SetFrequencyText(const std::string& text) = 0;
    virtual void SetRamSizeIndex(int index) = 0;
    virtual void SetTriggerPositionText(const std::string& text) = 0;
    // A combo box choice: the list index, or -1 with the text for its edit field.
    virtual void SetTriggerCountChoice(int index, const std::string& editText) = 0;
    virtual void SetTriggerPageChoice(int index, const std::string& editText) = 0;
    virtual void SetIndexMode(int mode) = 0;
    // The pending Single Run (set by the main frame before the window opens).
    virtual bool IsRunPending() const = 0;
    // Starts the pending Single Run and clears the flag.
    virtual void StartPendingRun() = 0;
    // The navigator window, when it exists.
    virtual bool HasNavigator() const = 0;
    // True while the navigator's bar is shown.
    virtual bool IsNavigatorVisible() const = 0;
    virtual void NavigatorSetDocument(CVelmoraDoc* doc) = 0;
    virtual void NavigatorSetWaveView(CWaveView* view) = 0;
    // Redraw request to the navigator.
    virtual void NavigatorRedraw() = 0;
    // A capture file the window opened into its document (Prior/Next File): the document takes
    // the file's name in its windows and the recent-file list, and its samples are decoded as
    // File > Open decodes an opened file, so it ends idle.
    virtual void OnCaptureFileOpened(CVelmoraDoc* doc) = 0;
    // The current keyboard shortcut of a main-frame command as menu text ("Ctrl+F"); empty for none.
    virtual std::string GetShortcutText(unsigned command) const = 0;
};

// The main frame's panels follow the document: trigger-page mode, statistics, packet list,
// memory analyzer, navigator and the rate list. A listing window (listing true) hands the
// statistics panel the document without recomputing it.
void SyncHostPanels(IWaveFrameHost& host, CVelmoraDoc* doc, bool listing = false);
// The trigger position, count and page fields show the document's values.
void SyncHostTriggerFields(IWaveFrameHost& host, const CVelmoraDoc& doc);

// List index of a trigger count or page in the main frame's combo boxes
// (1..5, 10, 15, 20 give 0..7), -1 for other values.
int TriggerCountToIndex(int value);

}  // namespace velmora
