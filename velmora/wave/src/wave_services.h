// Main-frame services the waveform view keeps in step with it: the packet
// list, the memory analyzer, the contrast partner, the zoom read-out and the
// statistics. Every call does nothing by default, so a view without a main
// frame (or a test with a recording fake) works the same way.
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

class IWaveMainServices {
public:
    virtual ~IWaveMainServices() = default;
    // The packet list: shown and following the waveform, then moved to a position.
    virtual bool IsPacketListFollowing() const { return false; }
    virtual void PacketListSyncToPosition(double /*position*/) {}
    virtual void PacketListUpdateScrollBar() {}
    // The memory analyzer: shown, the bar it follows, moved to a bar's position.
    virtual bool IsMemoryAnalyzerVisible() const { return false; }
    virtual void MemoryAnalyzerValidateTrackedBar() {}
    virtual bool MemoryAnalyzerIsTrackedBar(int /*bar*/) const { return false; }
    virtual void MemoryAnalyzerGoToPosition(double /*position*/) {}
    // The contrast partner's wave view takes this document's position.
    virtual void SyncContrastPartner(CVelmoraDoc* /*doc*/) {}
    // The zoom read-out of the toolbar and the statistics window.
    virtual void UpdateZoomText() {}
    virtual void UpdateStatistics(CVelmoraDoc* /*doc*/) {}
    // The application's "show Ds to Dp" flag that Show all Data honours.
    virtual bool IsRangeDisplay() const { return false; }
    virtual void SetRangeDisplay(bool /*on*/) {}
    // The Select Bar dialog over the document's bars that are not automatic: the chosen bar,
    // -1 for none or Cancel.
    virtual int RunSelectBarDialog(CVelmoraDoc* /*doc*/) { return -1; }
    // The same for "Go To More..." (place false: every bar) and "Place More..." (place true: every
    // bar but Ds, Dp and the automatic bars).
    virtual int RunBarChoiceDialog(CVelmoraDoc* /*doc*/, bool /*place*/) { return -1; }

    // ---- what the rows menu reaches besides
    // The current keyboard shortcut of a main-frame command as menu text ("Ctrl+F"); empty for none.
    virtual std::string GetShortcutText(unsigned /*command*/) const { return {}; }
    // Makes the Find (kind 0) or Find Pulse Width (kind 1) window of the document in waveform mode.
    virtual std::unique_ptr<IWaveSearchWindow> CreateSearchWindow(CVelmoraDoc* /*doc*/, CWaveView* /*view*/,
                                                                  int /*kind*/)
    {
        return nullptr;
    }
    // The Bus Data Color dialog on the document: true on OK with the rule.
    virtual bool RunBusDataColorDialog(CVelmoraDoc* /*doc*/, WaveColorRule& /*rule*/) { return false; }
    // An open data contrast starts over; the header module shows the document again.
    virtual void ResetContrast(bool /*all*/) {}
    virtual void RefreshHeaderModule(bool /*full*/) {}
    // The document's bars were moved: the header module showing it, or the Data Contrast window,
    // reads them again.
    virtual void NotifyBarsMoved(CVelmoraDoc* /*doc*/) {}
    // The navigator repaints the document.
    virtual void NavigatorRedraw() {}
    // The main frame's navigator window (null when none) and its bar shown or hidden.
    virtual CNavigatorDlg* GetNavigator() const { return nullptr; }
    virtual void ShowNavigatorBar(bool /*show*/) {}
    // A running export stops (Esc).
    virtual void CancelExport() {}
    // The data contrast's (or else the header module's) step to the next or previous difference.
    virtual bool CanStepDifference() const { return false; }
    virtual void StepDifference(bool /*next*/) {}
};

class IWaveFrameHost;

// The services of a waveform window in the running program: the Select Bar dialog and the
// shortcut texts of the main frame's keys; the rest as the defaults above.
class CWaveDialogServices : public IWaveMainServices {
public:
    explicit CWaveDialogServices(IWaveFrameHost* host = nullptr) : m_host(host) {}
    int RunSelectBarDialog(CVelmoraDoc* doc) override;
    int RunBarChoiceDialog(CVelmoraDoc* doc, bool place) override;
    std::string GetShortcutText(unsigned command) const override;
    void NavigatorRedraw() override;

private:
    IWaveFrameHost* m_host;
};

}  // namespace velmora
