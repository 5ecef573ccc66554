#include "program_hosts.h"

#include "capture_host.h"
#include "io_control.h"

namespace velmora {

const CDeviceIdentity& CProgramDocumentHost::GetIdentity() const
{
    return m_io.GetIdentity();
}

bool CProgramDocumentHost::IsUnitConnected() const
{
    return m_io.GetState() == 1;
}

void CProgramDocumentHost::SetChannelTriggerState(int channel, int condition)
{
    m_io.SetChannelTriggerState(channel, condition);
}

void CProgramDocumentHost::UpdateStatusBar(CVelmoraDoc& doc)
{
    if (ICaptureHost* host = GetCaptureHost(); host && host->HasMainFrame())
        host->UpdateStatusBar(doc);
}

void CProgramDocumentHost::UpdateStatistics(CVelmoraDoc& doc)
{
    if (ICaptureHost* host = GetCaptureHost())
        host->UpdateStatistics(&doc);
}

void CProgramDocumentHost::RefreshSamplingBoxes(CVelmoraDoc& doc)
{
    if (ICaptureHost* host = GetCaptureHost(); host && host->HasMainFrame())
        host->RefreshSamplingBoxes(doc);
}

} // namespace velmora
