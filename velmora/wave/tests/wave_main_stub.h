// A stand-in for the main frame's services in window tests that build panes without a main
// frame: every call does nothing. A test overrides the calls it watches; the program's own
// services are checked on the program road.
#pragma once
#include "wave_services.h"

namespace wavetest {

struct WaveMainStub : velmora::IWaveMainServices {
    bool IsPacketListFollowing() const override { return false; }
    void PacketListSyncToPosition(double) override {}
    void PacketListUpdateScrollBar() override {}
    bool IsMemoryAnalyzerVisible() const override { return false; }
    void MemoryAnalyzerValidateTrackedBar() override {}
    bool MemoryAnalyzerIsTrackedBar(int) const override { return false; }
    void MemoryAnalyzerGoToPosition(double) override {}
    void SyncContrastPartner(velmora::CVelmoraDoc*) override {}
    void UpdateZoomText() override {}
    void UpdateStatistics(velmora::CVelmoraDoc*) override {}
    bool IsRangeDisplay() const override { return false; }
    void SetRangeDisplay(bool) override {}
    int RunSelectBarDialog(velmora::CVelmoraDoc*) override { return -1; }
    int RunBarChoiceDialog(velmora::CVelmoraDoc*, bool) override { return -1; }
    std::string GetShortcutText(unsigned) const override { return {}; }
    std::unique_ptr<velmora::IWaveSearchWindow> CreateSearchWindow(velmora::CVelmoraDoc*, velmora::CWaveView*,
                                                                   int) override
    {
        return nullptr;
    }
    bool RunBusDataColorDialog(velmora::CVelmoraDoc*, velmora::WaveColorRule&) override { return false; }
    void ResetContrast(bool) override {}
    void RefreshHeaderModule(bool) override {}
    void NotifyBarsMoved(velmora::CVelmoraDoc*) override {}
    void NavigatorRedraw() override {}
    velmora::CNavigatorDlg* GetNavigator() const override { return nullptr; }
    void ShowNavigatorBar(bool) override {}
    void CancelExport(velmora::CVelmoraDoc*) override {}
    bool CanStepDifference() const override { return false; }
    void StepDifference(bool) override {}
    bool ActivateCaptureTool() override { return false; }
};

}  // namespace wavetest
