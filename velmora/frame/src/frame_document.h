// One open capture document as the main frame sees it: the document itself,
// its title and the frame-level marks the run commands use.
#pragma once
#include <memory>
#include <string>

#include "platform/command_router.h"
#include "project_file.h"
#include "run_commands.h"

namespace velmora {

class CDocWaveBuses;
class CIoControl;
class CVelmoraDoc;
class CWaveDsoSource;
namespace decoding {
class CDsoModuleHost;
}

class CFrameDocument : public IRunDocument {
public:
    // A document with its title; io is the unit-access layer (null: none).
    CFrameDocument(std::unique_ptr<CVelmoraDoc> doc, std::string title, CIoControl* io);
    ~CFrameDocument() override;

    // A new empty document; null when its initialisation fails.
    static std::unique_ptr<CFrameDocument> CreateNew(const std::string& title, CIoControl* io);
    // A document read from a project file; null (after the document's own message) when refused.
    static std::unique_ptr<CFrameDocument> Open(const std::string& path, CIoControl* io);

    CVelmoraDoc& GetDoc() { return *m_doc; }
    const CVelmoraDoc& GetDoc() const { return *m_doc; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    // The bus sources of the document's waveform view (made on first use, kept with the document).
    CDocWaveBuses& GetWaveBuses();
    // The document's oscilloscope host ("DSO.so" from the program's folder, bound or not) and
    // its face for the waveform view.
    decoding::CDsoModuleHost& GetDsoHost() { return *m_dso; }
    CWaveDsoSource& GetWaveDso() { return *m_waveDso; }
    // The document's own commands (routed after the view).
    plat::CCommandTarget& GetCommandTarget() { return m_commands; }
    // The save dialog the close prompt's Save uses.
    void SetSaveDialog(SaveDialogRunner run) { m_saveDialog = std::move(run); }
    // The close prompt of a modified document; false keeps it open.
    bool SaveModified();
    // Stops a running capture and waits (pumping events) up to timeoutMs; true when no thread is left.
    bool StopAndWait(int timeoutMs);
    bool IsSearchRestartSet() const { return m_searchRestart; }
    bool IsProcessingLoadedData() const { return m_processingLoadedData; }
    // True when a loaded capture waits for its replay run (taken once).
    bool TakePendingReplay();

    // IRunDocument
    bool IsRunning() const override;
    void ClearUnusedChannelStates() override;
    bool IsSettingsChanged() const override;
    void SetSettingsChanged(bool on) override;
    void ApplySamplingSettings() override;
    void ClearTopRamSizeAndCompression() override;
    int GetRamSizeIndex() const override;
    void CopyStackedUnitsToIoControl() override;
    void SetProcessingLoadedData(bool on) override { m_processingLoadedData = on; }
    void StartSingleRun() override;
    void StartRepetitiveRun() override;
    void StopRun() override;
    void SetSearchRestart() override;
    int GetTriggerPage() const override;
    int GetTriggerCount() const override;
    std::string GetFrequencyText() const override;
    int GetViewItemCount() const override;
    bool AreUnitsPresent() const override;
    bool AreAllViewItemsHidden() const override;
    bool HasVisibleDsoChannel() const override;

private:
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<CDocWaveBuses> m_waveBuses;  // after the document: it goes first
    std::unique_ptr<decoding::CDsoModuleHost> m_dso;  // over the document's DSO block
    std::unique_ptr<CWaveDsoSource> m_waveDso;
    std::string m_title;
    CIoControl* m_io;
    plat::CCommandTarget m_commands;
    SaveDialogRunner m_saveDialog;
    bool m_searchRestart = false;
    bool m_processingLoadedData = false;
};

} // namespace velmora
