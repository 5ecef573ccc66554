// The document host of the running program: the unit-access layer's identity
// and state and the model options, as the capture documents ask for them.
#pragma once
#include "doc_host.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace velmora {

class CIoControl;
class CMainFrame;

class CProgramDocumentHost : public IDocumentHost {
public:
    CProgramDocumentHost(CIoControl& io, const CModelOptions& options) : m_io(io), m_options(options) {}
    // The main frame the refreshes go to (null while there is none).
    void SetFrame(std::function<CMainFrame*()> frame) { m_frame = std::move(frame); }
    const CDeviceIdentity& GetIdentity() const override;
    const CModelOptions& GetModelOptions() const override { return m_options; }
    bool IsUnitConnected() const override;
    void SetChannelTriggerState(int channel, int condition) override;
    // The main frame's status bar shows the warning text.
    void UpdateStatusBar(CVelmoraDoc& doc) override;
    // The main frame's statistics panel follows the document's new settings.
    void UpdateStatistics(CVelmoraDoc& doc) override;
    // The main frame's sampling boxes show the document's new depth and rate.
    void RefreshSamplingBoxes(CVelmoraDoc& doc) override;
    // The main frame refreshes its row panels after a document lost its rows.
    void MarkMainFrameRefresh() override;
    // The memory the system can still give (MemAvailable), 0 when it cannot be read.
    uint64_t GetFreePhysicalMemory() const override;
    // The toolbar's trigger-count list and trigger-page bound after Sampling Setup.
    void RefillTriggerCountList() override;
    void BoundTriggerPageCount() override;

private:
    CIoControl& m_io;
    const CModelOptions& m_options;
    std::function<CMainFrame*()> m_frame;
    CMainFrame* Frame() const { return m_frame ? m_frame() : nullptr; }
};

// /proc/meminfo's text, and the bytes its "MemAvailable:" line gives (0 without it).
std::string ReadMemInfo();
uint64_t FreeMemoryOf(const std::string& meminfo);

} // namespace velmora
