// What a capture child window (waveform or listing) asks of the main frame
// and its navigator; the main frame implements it.
#pragma once
#include <string>

namespace velmora {

class CVelmoraDoc;
class CWaveView;

// What the frame asks of the main frame and its navigator; the main frame implements it.
class IWaveFrameHost {
public:
    virtual ~IWaveFrameHost() = default;
    virtual void SetTriggerPageMode(CVelmoraDoc* doc) {}
    virtual void SyncStatisticsDoc(CVelmoraDoc* doc) {}
    // The statistics panel takes the document as it is (the listing window's activation).
    virtual void AttachStatisticsDoc(CVelmoraDoc* doc) {}
    virtual void SetPacketListDoc(CVelmoraDoc* doc) {}
    virtual void SetMemoryAnalyzerDoc(CVelmoraDoc* doc) {}
    virtual void AttachNavigator(CVelmoraDoc* doc) {}
    virtual void UpdateRateList() {}
    // The zoom list and the trigger-delay box show the document's values.
    virtual void RefreshZoomBox(CVelmoraDoc* doc) {}
    virtual void RefreshTriggerDelayBox(CVelmoraDoc* doc) {}
    // Toolbar fields.
    virtual void SetFrequencyText(const std::string& text) {}
    virtual void SetRamSizeIndex(int index) {}
    virtual void SetTriggerPositionText(const std::string& text) {}
    // A combo box choice: the list index, or -1 with the text for its edit field.
    virtual void SetTriggerCountChoice(int index, const std::string& editText) {}
    virtual void SetTriggerPageChoice(int index, const std::string& editText) {}
    virtual void SetIndexMode(int mode) {}
    // The pending Single Run (set by the main frame before the window opens).
    virtual bool IsRunPending() const { return false; }
    // Starts the pending Single Run and clears the flag.
    virtual void StartPendingRun() {}
    // The navigator window, when it exists.
    virtual bool HasNavigator() const { return false; }
    // True while the navigator's bar is shown.
    virtual bool IsNavigatorVisible() const { return false; }
    virtual void NavigatorSetDocument(CVelmoraDoc* doc) {}
    virtual void NavigatorSetWaveView(CWaveView* view) {}
    // Redraw request to the navigator.
    virtual void NavigatorRedraw() {}
    // A file the window opened goes to the recent-file list.
    virtual void AddRecentFile(const std::string& /*path*/) {}
    // The current keyboard shortcut of a main-frame command as menu text ("Ctrl+F"); empty for none.
    virtual std::string GetShortcutText(unsigned /*command*/) const { return {}; }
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
