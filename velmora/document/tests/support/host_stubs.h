// Stand-ins for the program's capture host and document host in tests that build documents
// without a main frame: every call answers as if there were no frame, no scope and no
// application. A test overrides the calls it watches; the program's own hosts are checked on
// the program road.
#pragma once
#include "capture_host.h"
#include "doc_host.h"
#include "project_file.h"

#include <cstdint>
#include <string>

namespace velmora_test {

struct CaptureHostStub : velmora::ICaptureHost {
    velmora::CIoControl* GetIoControl() override { return nullptr; }
    bool HasMainFrame() const override { return true; }
    bool IsContrastIdle() const override { return true; }
    void OnProgress(int) override {}
    void OnRunEnd() override {}
    void SetCaptureDoc(velmora::CVelmoraDoc*) override {}
    void NotifyRunState(int) override {}
    void RefreshPacketList() override {}
    void UpdateStatistics(velmora::CVelmoraDoc*) override {}
    void RefreshMemoryAnalyzer() override {}
    void RefreshContrast() override {}
    void RunModuleContrast(int) override {}
    void ShowDisconnectedStatus() override {}
    void SetLoadingStage(int) override {}
    void ShowLoadingIndicator(bool) override {}
    void InvalidateLoadingIndicator() override {}
    void RefreshZoomDisplay(velmora::CVelmoraDoc&) override {}
    void RefreshDelayDisplay(velmora::CVelmoraDoc&) override {}
    void FillZoomPercentList() override {}
    void FillZoomTimeList() override {}
    void UpdateZoomText(double) override {}
    void ShowTriggerDelay(velmora::CVelmoraDoc&) override {}
    void RefreshTriggerBoxes(velmora::CVelmoraDoc&) override {}
    void RefreshDelayBox(velmora::CVelmoraDoc&) override {}
    void SetTriggerCountText(const std::string&) override {}
    void SetTriggerPositionText(const std::string&) override {}
    void SetTriggerPageText(const std::string&) override {}
    void SetTriggerDelayText(const std::string&) override {}
    void UpdateStatusBar(velmora::CVelmoraDoc&) override {}
    void UpdateIndexModeButton() override {}
    void LoadToolbarState() override {}
    void EnableFontSizeBox(bool) override {}
    void SetItemHeightText(const std::string&) override {}
    void SetFontSizeText(const std::string&) override {}
    void SetFrequencyText(const std::string&) override {}
    void RefreshSamplingBoxes(velmora::CVelmoraDoc&) override {}
    bool RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain) override
    {
        return ICaptureHost::RunTriggerModuleWarning(text, dontShowAgain);
    }
    void SetPacketListDoc(velmora::CVelmoraDoc&) override {}
    void SyncPartnerView(velmora::CVelmoraDoc&) override {}
    velmora::IDocContrast* GetContrast() override { return nullptr; }
    void LeaveContrastList(velmora::CVelmoraDoc&) override {}
    bool IsListingFrameActive() const override { return false; }
    std::string GetDocumentTitle(const velmora::CVelmoraDoc&) const override { return std::string(); }
    int TakeCopyNumber() override { return 2; }
    void SetRunAgain() override {}
    bool OpenDocumentWindow(const std::string&) override { return false; }
    void AddRecentFile(const std::string&) override {}
    void* GetMainWindowHandle() const override { return nullptr; }
    bool IsScopeConnected() override { return false; }
    int GetScopeBrand() override { return 0; }
    void ArmScope() override {}
    void ReadScopeCapture() override {}
    void SetScopeSampleRate(int) override {}
};

// The document host's calls the application answers in the program, answered as without one:
// disk space unknown (enough), the process's own bar-name list and the project file's host
// for bar shortcuts.
template <class Base = velmora::IDocumentHost>
struct WithoutApplication : Base {
    using Base::Base;
    uint32_t EstimateAutoSaveSpace(velmora::CVelmoraDoc&) const override { return 4096; }
    bool HasEnoughDiskSpace(uint64_t, const std::string&) const override { return true; }
    bool LookupBarShortcutName(const std::string& name, int& position) override
    {
        return velmora::LookupLocalBarShortcutName(name, position);
    }
    void AddBarAccelerator(uint32_t commandId, const std::string& barName) override
    {
        velmora::GetProjectFileHost().AddBarAccelerator(commandId, barName);
    }
    bool HasBarAccelerator(uint32_t) const override { return false; }
};

// The document host's calls beyond the unit's identity and state, answered as without a
// program: no frame to refresh, free memory unknown. Base gives the identity and the unit.
template <class Base = velmora::IDocumentHost>
struct WithoutProgram : WithoutApplication<Base> {
    using WithoutApplication<Base>::WithoutApplication;
    void MarkMainFrameRefresh() override {}
    uint64_t GetFreePhysicalMemory() const override { return 0; }
    void UpdateStatistics(velmora::CVelmoraDoc&) override {}
    void RefillTriggerCountList() override {}
    void BoundTriggerPageCount() override {}
    void RefreshSamplingBoxes(velmora::CVelmoraDoc&) override {}
    void UpdateStatusBar(velmora::CVelmoraDoc&) override {}
};

}  // namespace velmora_test
