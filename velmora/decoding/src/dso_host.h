// The oscilloscope beside a capture document: binds "DSO.so" from the
// program's folder, arms the scope with the analyzer units and reads its
// record into the document's four analog channels "DSO_CH1".."DSO_CH4".
// The channels live in the document's DSO block (saved with the project);
// the host guards them with one lock, since a read-out on the capture
// thread replaces their arrays while the displays read them.
#pragma once
#include "dso_module.h"
#include "dso_scope_hooks.h"
#include "project_file_state.h"

#include <functional>
#include <mutex>
#include <string>

namespace velmora::decoding {

class CDsoModuleHost : public IDsoScopeHooks {
public:
    static constexpr int kChannels = CDsoHostState::kChannels;
    // Shows a message on the UI thread; the default goes through the main frame's call.
    using MessageSink = std::function<void(const std::string&)>;

    // Binds the module in programDir; the state (a new or a loaded document's) is kept.
    CDsoModuleHost(CDsoHostState& state, const std::string& programDir, MessageSink message = {});
    // The host's and the four channels' values of a new document.
    static void ApplyCreationValues(CDsoHostState& state);
    ~CDsoModuleHost() override;
    CDsoModuleHost(const CDsoModuleHost&) = delete;
    CDsoModuleHost& operator=(const CDsoModuleHost&) = delete;

    // True when the module is missing (analog support off) or bound; false for a library
    // without the export (freed at once).
    bool LoadDsoModule(const std::string& programDir);
    bool IsBound() const { return m_pFunctions != nullptr; }
    DsoFunctionTable* GetFunctionTable() const { return m_pFunctions; }
    void* GetLibraryHandle() const { return m_hLibrary; }

    // ---- capture (capture thread) ----
    void SetSampleRate(int hz) override;
    bool IsConnected() override;
    int GetBrand() override;
    void BeginRun() override;
    bool ArmScope() override;
    bool ReadCapture() override;

    // ---- displays ----
    int GetRecordLength() const;
    int GetTriggerIndex() const;
    double GetSampleRatio() const;
    int GetLevelCount() const;
    // Sample i of channel c; 0 for a channel outside 0..3 or a point past the record.
    int GetSample(int c, int i) const;
    int GetGridLabel(int c, int level) const;
    uint32_t GetChannelColor(int i) const;
    // The channel's name ("DSO_CH1" unless the module named it); empty outside 0..3.
    std::string GetChannelName(int i) const;
    void SetChannelColor(int i, uint32_t color);
    int GetChannelHeight(int i) const;
    void SetChannelHeight(int i, int height);
    int GetChannelVdivIndex(int i) const;
    void SetChannelVdivIndex(int i, int index);
    int GetChannelScale(int i) const;
    void SetChannelScale(int i, int milliVolts);
    int GetChannelLevel(int i) const;
    bool IsChannelValid(int i) const;
    bool IsChannelEnabled(int i) const;   // enabled and available
    void SetChannelEnabled(int i, bool on);
    bool IsChannelExpanded(int i) const;
    void SetChannelExpanded(int i, bool on);
    int GetVisibleChannelCount() const;
    bool HasVisibleChannel() const;
    int GetShownHeight() const;
    int GetExpandedHeight() const;
    void SetAllExpanded(bool on);
    int GetStackingDelayPs() const;
    bool IsOnlyDso() const;
    void SetOnlyDso(bool on);
    bool IsFirstUse() const;
    void ClearFirstUse();

    CDsoHostState& State() { return m_s; }

private:
    bool CheckConnection();
    // Hides the channels' record when it is not the connected scope's.
    void HideOtherScopesRecord();
    // The connected scope as its maker and model name it ("" without a connection).
    std::string ScopeIdentity();
    void ReadChannelLevel(int i, int count);
    void FailRead();
    CDsoChannelState* Ch(int i) { return i >= 0 && i < kChannels ? &m_s.m_channels[size_t(i)] : nullptr; }
    const CDsoChannelState* Ch(int i) const
    {
        return i >= 0 && i < kChannels ? &m_s.m_channels[size_t(i)] : nullptr;
    }

    CDsoHostState& m_s;
    MessageSink m_message;
    mutable std::mutex m_mutex;
    DsoFunctionTable* m_pFunctions = nullptr;
    void* m_hLibrary = nullptr;
    DsoModuleTable* m_pModule = nullptr;
    // The scope whose record the channels hold, and the one a read in progress reads (both under
    // m_mutex): a record of another scope is no trace of the one armed or read.
    std::string m_recordScope, m_readingScope;
};

} // namespace velmora::decoding
