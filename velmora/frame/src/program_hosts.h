// The document host of the running program: the unit-access layer's identity
// and state and the model options, as the capture documents ask for them.
#pragma once
#include "doc_host.h"

namespace velmora {

class CIoControl;

class CProgramDocumentHost : public IDocumentHost {
public:
    CProgramDocumentHost(CIoControl& io, const CModelOptions& options) : m_io(io), m_options(options) {}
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

private:
    CIoControl& m_io;
    const CModelOptions& m_options;
};

} // namespace velmora
