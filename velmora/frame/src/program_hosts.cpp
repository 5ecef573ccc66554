/*
 * Answers what capture documents ask of their host by forwarding. Identity, connection state and
 * trigger conditions go to the unit-access object, status and statistics refreshes to the capture
 * host, row and trigger-list updates to the main frame. Host and frame are looked up on each call,
 * so a refresh that arrives while its target is absent is dropped.
 */
#include "program_hosts.h"

#include "capture_host.h"
#include "io_control.h"
#include "main_frame.h"

#include <fstream>
#include <sstream>
#include <string>

namespace velmora {

const CDeviceIdentity& CProgramDocumentHost::GetIdentity() const
{
    return m_io.GetIdentity();
}

bool CProgramDocumentHost::IsUnitConnected() const
{
    // State 1 alone counts as connected; every other value reads as not connected.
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

void CProgramDocumentHost::MarkMainFrameRefresh()
{
    if (CMainFrame* frame = Frame())
        frame->MarkRowsRefresh();
}

uint64_t CProgramDocumentHost::GetFreePhysicalMemory() const
{
    return FreeMemoryOf(ReadMemInfo());
}

void CProgramDocumentHost::RefillTriggerCountList()
{
    if (CMainFrame* frame = Frame())
        frame->RefillTriggerCountList();
}

void CProgramDocumentHost::BoundTriggerPageCount()
{
    if (CMainFrame* frame = Frame())
        frame->BoundTriggerPageCount();
}

std::string ReadMemInfo()
{
    std::ifstream in("/proc/meminfo");
    std::ostringstream text;
    // If the file cannot be opened nothing is inserted, and the empty text makes FreeMemoryOf
    // return 0.
    text << in.rdbuf();
    return text.str();
}

uint64_t FreeMemoryOf(const std::string& meminfo)
{
    std::istringstream in(meminfo);
    std::string key;
    uint64_t kilobytes = 0;
    std::string unit;
    // A line whose second word is not a number ends the loop, so later lines are not searched.
    while (in >> key >> kilobytes) {
        std::getline(in, unit);
        // The figure is in kB: 2048 gives 2097152 bytes.
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return 0;
}

} // namespace velmora
