// Single Run, Repetitive Run and Stop: the guard before a run starts and the
// rules that enable the three commands.
#pragma once
#include <string>

namespace velmora {

// What the run commands need of the active document.
class IRunDocument {
public:
    virtual ~IRunDocument() = default;
    virtual bool IsRunning() const = 0;
    // With a unit open, channels from the channel count up to 31 get trigger and filter state 0.
    virtual void ClearUnusedChannelStates() = 0;
    virtual bool IsSettingsChanged() const = 0;
    virtual void SetSettingsChanged(bool on) = 0;
    // Sends the sampling settings to the unit-access layer.
    virtual void ApplySamplingSettings() = 0;
    // Clears the top-RAM-size flag and the compression switch of the sampling parameters.
    virtual void ClearTopRamSizeAndCompression() = 0;
    virtual int GetRamSizeIndex() const = 0;
    virtual void CopyStackedUnitsToIoControl() = 0;
    virtual void SetProcessingLoadedData(bool on) = 0;
    // Start a run; the document reports its own failures.
    virtual void StartSingleRun() = 0;
    virtual void StartRepetitiveRun() = 0;
    // Asks a running capture to stop.
    virtual void StopRun() = 0;
    // Its Find windows start their next search afresh.
    virtual void SetSearchRestart() = 0;
    virtual int GetTriggerPage() const = 0;
    virtual int GetTriggerCount() const = 0;
    virtual std::string GetFrequencyText() const = 0;
    virtual int GetViewItemCount() const = 0;
    // False when the stacked units need more units than were found.
    virtual bool AreUnitsPresent() const = 0;
    virtual bool AreAllViewItemsHidden() const = 0;
    // True when the document's oscilloscope host shows a channel.
    virtual bool HasVisibleDsoChannel() const = 0;
};

// What the run commands need of the frame and the program.
class IRunFrame {
public:
    virtual ~IRunFrame() = default;
    virtual bool IsContrastIdle() const = 0;
    // Shows a message box by string id.
    virtual void ShowMessage(unsigned stringId) = 0;
    // Profile "setting"/"sycrun".
    virtual int ReadSycrun() const = 0;
    virtual bool HasMainWindow() const = 0;
    virtual int GetModelId() const = 0;
    virtual bool RamSizeBoxHasSelection() const = 0;
    virtual void SelectRamSize(int index) = 0;
    virtual void ClearContrastResults() = 0;
    // Toolbar boxes from the document after a start.
    virtual void ShowTriggerSettings() = 0;
    virtual void ShowItemHeight() = 0;
    virtual void ShowFontSize() = 0;
    virtual void SetTriggerPageText(const std::string& text) = 0;
    virtual void SetTriggerCountText(const std::string& text) = 0;
    virtual void SetRateText(const std::string& text) = 0;
};

// Models whose RAM size is applied again when the RAM-size box has no selection.
inline constexpr int kRamResetModels[] = {28681, 28686};

class CRunCommands {
public:
    explicit CRunCommands(IRunFrame& frame) : m_frame(frame) {}
    // Single Run on the active document (null: none); refusals are silent but for a contrast.
    void OnSingleRun(IRunDocument* doc) { Run(doc, false); }
    void OnRepetitiveRun(IRunDocument* doc) { Run(doc, true); }
    // Asks the active document to stop.
    void OnStop(IRunDocument* doc);
    // Whether Single Run and Repetitive Run are enabled.
    static bool CanRun(const IRunDocument* doc);
    // Whether Stop is enabled.
    static bool CanStop(const IRunDocument* doc);

private:
    void Run(IRunDocument* doc, bool repetitive);

    IRunFrame& m_frame;
};

} // namespace velmora
