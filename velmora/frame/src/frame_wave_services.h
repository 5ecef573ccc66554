// What the waveform windows ask of the main frame: its bars (packet list, memory analyzer,
// navigator, statistics), the data contrast, the zoom read-out, the shortcut texts, the
// dialogs the windows open through it and the application's Ds-Dp display flag.
#pragma once
#include "list_pos_view.h"
#include "wave_services.h"

#include <functional>

namespace velmora {

class CMainFrame;

// The listing windows' bars keep the memory analyzer in step through the same calls.
class CFrameWaveServices : public IWaveMainServices, public IListMemoryAnalyzer {
public:
    explicit CFrameWaveServices(CMainFrame& frame) : m_frame(frame) {}

    // IListMemoryAnalyzer
    bool IsShown() const override { return IsMemoryAnalyzerVisible(); }
    void ValidateTrackedBar() override { MemoryAnalyzerValidateTrackedBar(); }
    bool IsTrackedBar(int bar) const override { return MemoryAnalyzerIsTrackedBar(bar); }
    void GoToPosition(double position) override { MemoryAnalyzerGoToPosition(position); }

    bool IsPacketListFollowing() const override;
    void PacketListSyncToPosition(double position) override;
    void PacketListUpdateScrollBar() override;
    bool IsMemoryAnalyzerVisible() const override;
    void MemoryAnalyzerValidateTrackedBar() override;
    bool MemoryAnalyzerIsTrackedBar(int bar) const override;
    void MemoryAnalyzerGoToPosition(double position) override;
    void SyncContrastPartner(CVelmoraDoc* doc) override;
    void UpdateZoomText() override;
    void UpdateStatistics(CVelmoraDoc* doc) override;
    bool IsRangeDisplay() const override { return m_rangeDisplay; }
    void SetRangeDisplay(bool on) override { m_rangeDisplay = on; }
    int RunSelectBarDialog(CVelmoraDoc* doc) override;
    int RunBarChoiceDialog(CVelmoraDoc* doc, bool place) override;
    std::string GetShortcutText(unsigned command) const override;
    std::unique_ptr<IWaveSearchWindow> CreateSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind) override;
    bool RunBusDataColorDialog(CVelmoraDoc* doc, WaveColorRule& rule) override;
    void ResetContrast(bool all) override;
    void RefreshHeaderModule(bool full) override;
    void NotifyBarsMoved(CVelmoraDoc* doc) override;
    void NavigatorRedraw() override;
    CNavigatorDlg* GetNavigator() const override;
    void ShowNavigatorBar(bool show) override;
    void CancelExport(CVelmoraDoc* doc) override;
    bool CanStepDifference() const override;
    void StepDifference(bool next) override;
    bool ActivateCaptureTool() override;

private:
    CMainFrame& m_frame;
    // One flag for the whole program: set by "Adjust display to Ds-Dp range", cleared by the
    // "Show all" commands.
    bool m_rangeDisplay = false;
    // The partner's move must not move this view back.
    bool m_syncingPartner = false;
};

}  // namespace velmora
