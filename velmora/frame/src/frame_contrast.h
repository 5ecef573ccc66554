// The main frame's part of the data contrast: the engine, the document list and
// the built-in Data Contrast window it drives, and the optional header module
// "GUI.so" beside the program with its two shared records and its requests.
// Every call into the module and every message box of these paths runs on the UI
// thread: the capture thread's automatic contrast goes through the blocking UI
// call, the workers' run states are queued.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "contrast_engine.h"
#include "contrast_records.h"
#include "data_contrast_dlg.h"
#include "header_module.h"
#include "platform/ui_call.h"
#include "wave_sources.h"

namespace velmora {

class CVelmoraDoc;

// What the contrast asks of the main frame beyond the Data Contrast window's needs.
class IFrameContrastOps : public IContrastWindows {
public:
    // The pending Single Run flag (0x660 sets it; the automatic contrast waits while it is set).
    virtual bool IsSingleRunPending() const = 0;
    virtual void SetSingleRunPending() = 0;
    // The busy indicator: 0x413 to the frame, 0x414 to the indicator.
    virtual void PostShowLoading(int show, int modal) = 0;
    virtual void PostEndLoading() = 0;
    // The frame's child windows tiled horizontally.
    virtual void TileHorizontally() = 0;
    // A run state for the frame's own handling (indicator, window, module); false: not taken.
    virtual bool NotifyFrameRunState(int state) = 0;
};

class CFrameContrast : public IContrastHost, public IWaveContrast {
public:
    explicit CFrameContrast(IFrameContrastOps& ops);
    ~CFrameContrast() override;
    CFrameContrast(const CFrameContrast&) = delete;
    CFrameContrast& operator=(const CFrameContrast&) = delete;

    CContrastEngine& Engine() { return m_engine; }
    CContrastDocList& DocList() { return m_list; }
    VmContrastSetup& Setup() { return m_setup; }
    VmContrastResultTable& Results() { return m_results; }

    // ---- the header module ----
    // Binds folder/"GUI.so" (opened by its full path); false when the library cannot be opened.
    // A missing export, table, entry 8 result or slot leaves the frame without a module.
    bool LoadHeaderModule(const std::string& folder, int language);
    // Release, then the library closed.
    void UnloadHeaderModule();
    bool HasModule() const { return m_module != nullptr; }
    bool HasLibrary() const { return m_library != nullptr; }
    // "Data Contrast..." with the module: titles and bar names, Show(1), the stop flag cleared.
    bool ShowModule();
    bool IsModuleShown() const;
    void FillBarNames();
    void FillDocTitles();
    void RefreshHeaderModule(bool force);
    void HideHeaderModuleWhenEmpty();
    void OnBarMoved(CVelmoraDoc* doc);
    // The waveform window's Next (33160) and Up (33159): the Data Contrast window's steps when it
    // exists, else the module's; allowed as the window or else the module says.
    bool CanStepDifference() const;
    void StepDifference(bool next);
    void ClearContrastResultTable();
    // Rows of a compared document were deleted: the module's result line `row` (all for -1)
    // goes and the module shows it, or else the contrast of the pair starts over.
    void OnRowsRemoved(CVelmoraDoc& doc, int row);
    // A request of the module, carried out on the UI thread (0 always).
    int HandleRequest(uint32_t message, intptr_t wParam, intptr_t lParam);
    // The post function handed to the module: queues the request to the UI thread.
    static void PostRequest(void* frame, uint32_t message, intptr_t wParam, intptr_t lParam);

    // ---- the frame's contrast operations ----
    // After a capture (any thread): the module's automatic contrast, on the UI thread.
    bool AutoContrast(bool quiet);
    // After a capture (any thread): the window's contrast again when the capture is one of its pair.
    void RefreshContrast();
    void ResetContrast();
    // The active document's results go (65096 while the engine works).
    void ClearContrastForActiveDoc(CVelmoraDoc* active);
    void BuildContrastResults();
    void GoToDifference(bool forward);
    void ArrangeContrastWindows(int arrange);
    void SetCaptureDoc(CVelmoraDoc* doc) { m_captureDoc = doc; }
    CVelmoraDoc* GetCaptureDoc() const { return m_captureDoc; }
    void SetDialog(CDataContrastDlg* dlg) { m_dialog = dlg; }
    // The rows 0x4C9 listed, by id, in the set-up's order.
    const std::vector<int32_t>& ListedRowIds() const { return m_listedRows; }

    // The module's OnRunState, queued to the UI thread (from any thread).
    void PostModuleRunState(bool done);

    // IWaveContrast: the engine's lists as the waveform views mark them.
    bool HasBothDocuments() const override { return m_engine.GetBasicDoc() && m_engine.GetContrastDoc(); }
    const std::vector<uint32_t>* GetDifferences(int channel) const override { return m_engine.GetDifferences(channel); }

    // IContrastHost
    bool IsContrastStopRequested() const override { return m_stop.load(); }
    void SetContrastStopRequest(bool on) override { m_stop = on; }
    void NotifyRunState(int state) override;
    void OnDialogRunEnd() override;
    void OnContrastResult(int wParam) override;
    void PostShowLoading(int show, int modal) override { m_ops.PostShowLoading(show, modal); }
    void PostEndLoading() override { m_ops.PostEndLoading(); }

private:
    struct StringStore {
        std::vector<std::string> text;
        std::vector<const char*> pointers;
    };
    static void Publish(StringStore& store, VmStringList& list);
    void PublishFlags();
    bool ModuleDocs(CVelmoraDoc*& basic, CVelmoraDoc*& contrast) const;
    void ChooseRows(CVelmoraDoc& basic, CVelmoraDoc& contrast);
    void MarkContrastChannels();
    bool HasMarkedContrastChannel() const;
    void Refuse();
    bool ReadModuleRange(CVelmoraDoc& basic, int64_t& start, int64_t& end) const;
    void Warn(unsigned id) const;
    void StartModuleContrast();
    void FillChannels();
    void StoreChannelFlags();
    void StopModuleContrast();
    void CaptureAgain();
    bool AutoContrastOnUi(bool quiet);

    IFrameContrastOps& m_ops;
    CContrastEngine m_engine;
    CContrastDocList m_list;
    VmContrastSetup m_setup{};
    VmContrastResultTable m_results{};
    StringStore m_titles, m_names, m_bars, m_resultLines, m_counts;
    std::vector<uint8_t> m_flags;
    std::vector<int32_t> m_listedRows;
    void* m_library = nullptr;
    const VmHeaderEntryTable* m_entries = nullptr;
    VmHeaderModule* m_module = nullptr;
    CDataContrastDlg* m_dialog = nullptr;
    CVelmoraDoc* m_captureDoc = nullptr;
    std::atomic<bool> m_stop{false};
    plat::UiCallReceiver m_calls;
};

}  // namespace velmora
