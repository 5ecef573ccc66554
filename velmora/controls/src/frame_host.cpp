/*
 * Copies a document's state into the main frame's panels and toolbar fields, through the host
 * interface alone. The document pointer is handed on unchecked to the panels, while the trigger
 * fields need a real document.
 */
#include "frame_host.h"

#include "velmora_doc.h"

#include <cstdio>

namespace velmora {

namespace {

std::string IntText(int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

}  // namespace

void SyncHostPanels(IWaveFrameHost& host, CVelmoraDoc* doc, bool listing)
{
    host.SetTriggerPageMode(doc);
    if (listing)
        host.AttachStatisticsDoc(doc);
    else
        host.SyncStatisticsDoc(doc);
    host.SetPacketListDoc(doc);
    host.SetMemoryAnalyzerDoc(doc);
    host.AttachNavigator(doc);
    host.UpdateRateList();
}

void SyncHostTriggerFields(IWaveFrameHost& host, const CVelmoraDoc& doc)
{
    const CParamClass& p = doc.GetParam();
    host.SetTriggerPositionText(IntText(p.GetTriggerPercent()) + "%");
    const int count = TriggerCountToIndex(p.GetTriggerCount());
    // A listed count goes by index with an empty text, any other by its text: 10 gives 5 and "",
    // while 7 gives -1 and "7".
    host.SetTriggerCountChoice(count, count < 0 ? IntText(p.GetTriggerCount()) : std::string());
    const int page = TriggerCountToIndex(p.GetTriggerPage());
    host.SetTriggerPageChoice(page, page < 0 ? IntText(p.GetTriggerPage()) : std::string());
}

int TriggerCountToIndex(int value)
{
    // The order must match the entries of the combo boxes, since the position found here is used
    // as their list index.
    static const int kValues[] = {1, 2, 3, 4, 5, 10, 15, 20};
    for (int i = 0; i < 8; ++i)
        if (kValues[i] == value)
            return i;
    return -1;
}

}  // namespace velmora
